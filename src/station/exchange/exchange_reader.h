#pragma once
// The streaming reader of SPECTRAexchange files (xml_to_xmldbc): a file of any size and any
// schema version is fed in blocks to libxml2's SAX parser, which holds only the open element
// path and one record per open record element, and every record element becomes a row of
// the exchange database with the keys that tie parents and children together and the
// address roles of its version. The whole file is stored in one transaction: a file that is
// not well-formed, not an exchange file, or that cannot be stored leaves the tables as the
// reader found them and says why in Hungarian.

#include "station/exchange/exchange_files.h"

#include "platform/db/database.h"
#include "platform/xml/xml_stream.h"

#include <QString>

namespace qaltin::station::exchange {

using platform::xml::msg_read_failed;
using platform::xml::msg_unterminated_comment;
using platform::xml::msg_xml_problem_title;
inline const QString msg_missing_field = QStringLiteral("Nem létezik az alábbi mező az adatbázisban:>");
inline const QString msg_value_cut = QStringLiteral("Az alábbi mező értéke hosszabb a mezőnél, levágva %1 karakterre:>");

// What one file may hold, so that a damaged or hostile file costs bounded time and memory:
// the deepest nesting of elements (the format itself nests fewer than twenty), the bytes of
// one leaf's text or attribute value (memo values included) and the attributes of one
// element. A file beyond any of them is refused, naming the limit.
struct exchange_limits {
    int max_depth = 64;
    qint64 max_text = 16 * 1024 * 1024;
    int max_attributes = 256;
};
// The limits with the text's bound from the setting "spectraexchange/szoveg_korlat_mb"
// (megabytes, 1 to 1024; the default without one).
exchange_limits exchange_limits_setting();

struct exchange_read {
    bool ok = false;
    QString error;     // the Hungarian text of a failure, ended by msg_read_failed
    QString version;   // the root's `version`, whole
    qint64 rows = 0;   // rows stored, all tables
};

// Reads the file into the exchange tables of the database (laid down by
// qev_create_spexch_dbc) in one transaction. Leaves that are no field of their record are
// logged with msg_missing_field, values cut to their field's width with msg_value_cut. The
// status text shows the percent read under the shown name. A zero-byte file reads as empty.
// A refusal names the file on its first line, the line, column and fault after it.
exchange_read read_exchange_file(const db::database& db, const QString& file_path, exchange_log_sink& log,
                                 const QString& shown_name = QString(), const exchange_limits& limits = {});

// xml_to_xmldbc: lays the exchange database down anew in the work directory's "spexch_dbc"
// (made when missing) and reads the file into it. A failure is shown in the message box
// "XML probléma" and written to the event log, and answers false; nothing of the file is
// then in the tables.
bool xml_to_xmldbc(const QString& file_path, const QString& tmpdir, exchange_log_sink& log,
                   const QString& shown_name = QString());

}  // namespace qaltin::station::exchange
