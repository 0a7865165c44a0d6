#pragma once
// File names of xBase files: the memo file beside a table and names whose case differs
// (tables written on systems that ignore case).

#include <QDir>
#include <QHash>
#include <QSet>
#include <QString>

namespace qaltin::dbf {

// Whether something stands at the path, as QFileInfo::exists answers (a link by what it leads
// to); asked of the system directly for a path of the disk, of Qt for one of the program's
// resources. A set's opening asks this of many names.
bool path_exists(const QString& path);

// The existing file of that name in dir, ignoring case; empty when there is none, and for
// a name that is a path (separators, ".."). The answer always lies in dir.
QString find_file_nocase(const QString& dir, const QString& name);
// The path of a table's sibling with another suffix ("fpt", "dbt", "dct"), in the case of the
// table's own suffix (MIKRO.DBF → MIKRO.FPT); an existing file of another case is preferred.
QString sibling_path(const QString& table_path, const QString& suffix);

// The files of one directory, listed once for many look-ups of names in any case: a reader
// that opens file after file of a directory (terrain tiles) does not list it at each one.
// Files that appear later are not seen until the directory is listed again.
class directory_names {
public:
    directory_names() = default;
    explicit directory_names(const QString& dir);
    // The path of the file of that name, ignoring case (the name as given first); empty when
    // the listing has none.
    QString find(const QString& name) const;

private:
    QDir dir_;
    QSet<QString> exact_;
    QHash<QString, QString> folded_;  // case-folded name → the first name of that fold
};

}  // namespace qaltin::dbf
