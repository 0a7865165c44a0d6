#pragma once
// What the runs that change the VHF/UHF set as a whole (the floppy import, the emptying, the
// import of the MS-DOS program's tables) share: the in-use test of their prefix, the opening
// of all five tables, rows found by a tag's key, and values written by field name.

#include "oldreg/table_transaction.h"
#include "oldreg/work_areas.h"
#include "shell/environment.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

namespace qaltin::oldreg {

extern const QString msg_urh_in_use;
extern const QString msg_urh_unchanged;

// The suffixes of the five tables under a prefix: par, hal, all, fr, tor.
const QStringList& urh_set_suffixes();
bool urh_set_in_use(const QString& prefix);
// True, after the in-use message, when a table of the prefix is open.
bool refuse_when_in_use(const QString& prefix);
// Opens the five tables of the directory under the prefix (missing ones made); false, after
// the message and with none left open, when not all of them opened.
bool open_urh_set(const QString& urhdir, const QString& prefix, const shell::radiokornyezet& env);

// The key under a tag of values given by field name (the others blank).
QString key_of_values(table_image& img, const tag& t, const QVariantMap& values);
// The visible rows by their key under a tag; of equal keys the first in file order.
QHash<QString, int> rows_by_key(table_image& img, const tag& t);
QVariantMap row_values(const table_image& img, int row);
// The values into the row (-1: a new one at the end); fields the values do not name keep
// theirs, or are blank in a new row. The error names the table.
outcome write_fields(table_transaction& tx, work_area& area, int row, const QVariantMap& values);
// A value another program's table holds, in the type of a registry field: a number for a text
// field right-aligned in its width (codes are stored so), a text for a number field read as
// a number; other values as they are.
QVariant value_for_field(const QVariant& v, const db::field_def& f);

}  // namespace qaltin::oldreg
