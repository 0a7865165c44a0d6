#pragma once
// What the station exports share: the walk over the stations of one registry that match
// the code patterns, expanded to their cells and frequency rows with their equipment,
// antenna and first link; and the writing of a result table of the work directory as
// spreadsheets. A value that stands for "none" (a power or level of -999.99) is no number
// of the sheet: it stays an empty cell.

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"
#include "platform/xls/workbook.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qaltin::station {

// The patterns as the user typed them; an empty one stands for every code.
struct export_patterns {
    QString partnerkod, halozatkod, okiratszam, allomaskod;
};

// One station, cell and frequency row. Values of a missing cell, antenna or frequency row
// are null.
struct export_combination {
    QString parkod, halkod, okiratszam, allkod, allomasnev, cim;
    double eovx = 0, eovy = 0;
    QVariant afr, vfr, txsavsz, rxsavsz;
    QString bertipus;
    QVariant pado, reclev_atlag;
    QString anttipus;
    QVariant antg, hant, azimut, elevacio, eirp;
    QString polar;
    qint64 oktav = 0;  // whole metres to the counter station of the first link; 0 without
    QString dij_all, dij_ber, vp_allkod, vp_allnev;
    qint64 halid = 0, allid = 0, berid = 0, antid = 0, vp_allid = 0;
};

// An empty pattern is "*", else the text without its trailing blanks.
QString export_pattern(const QString& typed);

// True for the value the registry keeps for "no power" or "no level".
bool no_level(const QVariant& v);

// Walks the combinations in partner-code, network-code and station-code order, cells and
// frequency rows in their stored order; stops when each answers false. Answers an error
// text when the registry could not be read.
outcome walk_combinations(const db::database& registry, const export_patterns& patterns,
                          const std::function<bool(const export_combination&)>& each);

// The result row of a combination under the field names both exports share; the station
// name goes under name_field; in_dbm gives the power and the level + 30 (dBW as dBm).
QVariantMap export_row(const export_combination& c, const QString& name_field, bool in_dbm);

// The free tables of the setup's work directory (made when it is missing).
result<db::database> work_tables(const QString& work_dir);

// The result table of an export, made anew in the work directory; nullopt after the
// message that it could not be made.
std::optional<db::database> new_result_table(const QString& work_dir, const db::table_def& def);

// Inserts the row of every combination that gives one (nullopt leaves it out) into the
// result table, in one transaction, counting them in rows; false, with nothing inserted,
// after the message of the failed insert.
bool insert_combinations(const db::database& work, const db::table_def& def, const db::database& registry,
                         const export_patterns& patterns,
                         const std::function<std::optional<QVariantMap>(const export_combination&)>& row_of, qint64& rows);

// The catalogue entry of a work table from its text form ("table NAME" and field lines).
db::table_def work_table(const QString& schema_text);

// Creates the table anew (an existing one is replaced).
outcome recreate_table(const db::database& db, const db::table_def& def);

// A text cut to its field's width, the way the export cuts it.
QString cut(const QString& text, int width);

// The rows [first, first + count) of the table in storage order as one sheet, the field
// names in the first row (count < 0: every row from first). The characters the format kept
// as '?' are added to `replaced`, each once.
outcome write_table_sheet(const db::database& db, const db::table_def& def, const QString& path, xls::format kind,
                          QString& replaced, qint64 first = 0, qint64 count = -1);

}  // namespace qaltin::station
