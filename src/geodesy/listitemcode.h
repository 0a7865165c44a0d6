#pragma once
// The code-list table `listitemcode` of the start directory: the shipped rows, opening the
// table and reading one list, for the code-list combo boxes (platform/codelist.h holds their
// rules, platform/ui/codelist_combo.h their widget).

#include "platform/codelist.h"
#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace qaltin::geodesy {

using ui::code_binding;
using ui::codelist_logic;
using ui::list_item;
using ui::listitemcode_open_error;
using ui::numeric_code_text;

const db::table_def& listitemcode_def();

// The rows the program ships (refdata/listitemcode/<list id>.csv), every list in text order.
// A numeric code (char_num) is kept right-aligned in ten characters, the way the refresh
// search finds it again.
result<QList<list_item>> shipped_list_items();

// Opens the code-list table of the directory (its tables.db). A missing table is created
// and filled with the shipped rows, so that a new user has usable lists; missing tags are
// rebuilt and the rows kept.
result<db::database> open_listitemcode(const QString& start_dir);

// The rows of a list (those whose list id begins with tag) in text order.
result<QList<list_item>> read_code_list(const db::database& db, const QString& tag);

// The start directory of the run: the running environment's, else the current directory.
QString code_list_start_dir();

// What a code-list combo reads: the list of the tag from the directory's table, the
// running program's start directory when start_dir is empty.
ui::codelist_rows read_listitemcode(const QString& tag, const QString& start_dir);

}  // namespace qaltin::geodesy
