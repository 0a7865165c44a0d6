/*
 * Copies the stations matching four text patterns from the setup's registry through a work table
 * into one sheet. The constructor takes the patterns from its arguments, and the caller may change
 * them and the target name before sitetoexcel_main. That method makes the table, opens the
 * registry, fills the table and writes the sheet; the first step that fails ends the run with its
 * own negative code.
 */
#include "station/exports/sitetoexcel.h"

#include "station/exports/station_rows.h"
#include "station/registers/register_frame.h"

#include "shell/app_context.h"

#include "platform/message.h"
#include "platform/text/text.h"

#include <QDir>

#include <cmath>

namespace qaltin::station {

namespace {

const QString result_schema = QStringLiteral(
    "table xlsoktabla\n"
    "  parkod C 6\n  halkod C 6\n  okiratszam C 20\n  allkod C 4\n  allnev C 30\n  cim C 60\n"
    "  eovx I\n  eovy I\n  freq_tx N 11.5 null\n  freq_rx N 11.5 null\n  bertipus C 30\n"
    "  pado N 7.2 null\n  rxlevel N 7.2 null\n  anttipus C 30\n  antg N 6.2 null\n  hant N 5.1 null\n"
    "  azimut N 6.2 null\n  elevacio N 6.2 null\n  polar C 2\n  eirp N 6.2 null\n  oktav I\n"
    "  dij_all C 2\n  dij_ber C 2\n  vp_allkod C 4\n  vp_allnev C 30\n"
    "  halid I\n  allid I\n  berid I\n  antid I\n  vp_allid I\n");

}  // namespace

qev_sitetoexcel::qev_sitetoexcel(const QVariantList& args)
{
    shell::load_form_environment(oenv, worker);
    xlsfilename = QDir(oenv.dir_path(oenv.tmpdir)).filePath(QStringLiteral("sitetoxls.xls"));
    QString* boxes[] = {&partnerkod, &halozatkod, &okiratszam, &allomaskod};
    // Arguments go by position: one that is not a text leaves its own pattern empty without
    // shifting the next, and those past the fourth are ignored.
    for (int i = 0; i < 4 && i < args.size(); ++i) {
        if (args[i].typeId() == QMetaType::QString)
            *boxes[i] = args[i].toString();
    }
}

int qev_sitetoexcel::sitetoexcel_main()
{
    replaced.clear();
    // The station code is not asked about: alone it does not count as a condition, and the run
    // ends with -1.
    if (text::rtrim(partnerkod).isEmpty() && text::rtrim(halozatkod).isEmpty() && text::rtrim(okiratszam).isEmpty()) {
        ui::status(QStringLiteral("Legalább egy szűrőfeltételt meg kell adni!"), 2000, true);
        return -1;
    }
    const db::table_def def = work_table(result_schema);
    const std::optional<db::database> work = new_result_table(oenv.dir_path(oenv.tmpdir), def);
    if (!work)
        return -90;
    registry_session session{QString()};
    if (!session.open(oenv))
        return -2;
    qint64 rows = 0;
    const auto row_of = [](const export_combination& c) -> std::optional<QVariantMap> {
        // The name given here must match the station name column in result_schema.
        return export_row(c, QStringLiteral("allnev"), true);
    };
    if (!insert_combinations(*work, def, session.db(), {partnerkod, halozatkod, okiratszam, allomaskod}, row_of, rows))
        return -91;
    // Excel 2 format, one file, no splitting; replaced collects the characters for the caller's
    // note.
    if (outcome ok = write_table_sheet(*work, def, xlsfilename, xls::format::biff2, replaced); !ok) {
        ui::message(ok.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return -93;
    }
    return int(rows);
}

}  // namespace qaltin::station
