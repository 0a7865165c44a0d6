#pragma once
// `xfind_para`: the settings of the search and list window, filled by its caller before
// each use. The temporary directories default to the running setup's temporary directory,
// never the current directory.

#include "platform/db/database.h"
#include "shell/app_context.h"

#include <QString>

#include <optional>

namespace qaltin::station {

inline const QString xfind_kereso = QStringLiteral("Kereso");
inline const QString xfind_kijelzo = QStringLiteral("Kijelzo");

struct xfind_para {
    QString xf_dbc_name = QStringLiteral("xfdbc");
    QString xf_dbf_name = QStringLiteral("xfdbf");
    QString xf_path;    // directory of the temporary database of the listed table
    QString xf_tmpdir;  // directory that receives the export files
    QString xf_export_file = QStringLiteral("data_from_xfind.xls");  // the export's file there
    QString xfw_title = QStringLiteral("Keresés, választás");
    int xfw_windowtype = 1;  // 1 modal, 0 modeless
    int xfw_left = 0;
    int xfw_top = 0;
    QString xfw_jellege = xfind_kereso;
    QString forras_dbfnevelo;
    int xfgr_maxcolumnwidth = 0;  // pixels; 0 no limit
    // The registry database whose `berendezes` and `antenna` rows the export names.
    std::optional<db::database> forras;

    xfind_para()
    {
        if (const auto* ctx = shell::app_context::current())
            xf_path = xf_tmpdir = ctx->radioenv.dir_path(ctx->radioenv.tmpdir);
    }
};

}  // namespace qaltin::station
