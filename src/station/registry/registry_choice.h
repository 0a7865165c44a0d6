#pragma once
// The choice tables of the registry window's network and station choice (and of the
// network merge): a temporary database in the temporary directory, made for one choice
// and deleted after it, that the search window lists.

#include "station/registry/registry_navigation.h"
#include "station/registry/registry_sheet.h"

#include "platform/db/database.h"
#include "platform/result.h"

#include <QMap>

namespace qaltin::station::registry {

// A suffix no two temporary databases of the directory share: the clock, this program and a
// counter, checked against the file stem + suffix there.
QString unique_suffix(const QString& dir, const QString& stem = QStringLiteral("xfdbc"));

struct choice_table {
    db::database db;
    QString file;   // the temporary database's file
    QString table;  // "xfdbf" with the choice's own suffix
    QMap<QString, QString> captions;
};

// `xf_select_halozat`: one row per network with its lowest station code, by partner code,
// network code and station code. The plain choice lists networks without stations too;
// "HOF" (the merge) lists only networks with stations and carries the `aktiv` column.
result<choice_table> xf_select_halozat(const registry_sheet& sheet, const QString& tmpdir, bool hof = false);
// `xf_select_site`: one row per station, with the first frequency and polarisation of its
// first cell.
result<choice_table> xf_select_site(const registry_sheet& sheet, const QString& tmpdir);
// `xf_dbc_close`: closes the temporary database and deletes its file.
void xf_dbc_close(choice_table& choice);
// The value of a field of the choice table's row (by rowid); 0 also after a read that failed,
// which is told naming the table.
qint64 choice_value(const choice_table& choice, qint64 rowid, const QString& field);
// The rowid of the row whose field holds the value, 0 when none (and, told, when the table
// cannot be read).
qint64 choice_row_of(const choice_table& choice, const QString& field, qint64 value);

// The sheet a choice leads to: the network with its first station, the station with its
// network; an empty sheet when the chosen row is no longer stored; nullopt (told, naming
// the table) when it cannot be read.
std::optional<sheet_target> chosen_network(const registry_sheet& sheet, qint64 halozatid);
std::optional<sheet_target> chosen_station(const registry_sheet& sheet, qint64 siteid);

// `del_rightclick_main`'s table `delpreselect` in the temporary directory's tables, made
// anew: one row per network of the register (network page) or per station of the network
// on screen, each with its first station, cell and frequency, ticks off, values cut to the
// table's widths. Answers the number of rows; a failure shows its message.
result<int> del_fill_preselect(const registry_sheet& sheet, const QString& tmpdir, bool network_page);
inline const QString delpreselect_table = QStringLiteral("delpreselect");

}  // namespace qaltin::station::registry
