#pragma once
// File names of xBase files: the memo file beside a table and names whose case differs
// (tables written on systems that ignore case).

#include <QString>

namespace qaltin::dbf {

// The existing file of that name in dir, ignoring case; empty when there is none.
QString find_file_nocase(const QString& dir, const QString& name);
// The path of a table's sibling with another suffix ("fpt", "dbt", "dct"), in the case of the
// table's own suffix (MIKRO.DBF → MIKRO.FPT); an existing file of another case is preferred.
QString sibling_path(const QString& table_path, const QString& suffix);

}  // namespace qaltin::dbf
