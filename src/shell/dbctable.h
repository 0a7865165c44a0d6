#pragma once
// The database containers open in the program and the helpers that act on every table of
// the current one: compare it with its template and restore what is missing, open its
// tables shared under an alias prefix, clear their relations and close them again.
//
// A container NAME of directory D is the SQLite file D/NAME.db. Its table list is the tables
// the file holds, in the order of its catalogue (tables the catalogue does not know follow
// by name). "Opening a table under an alias" records the alias in the workspace of open
// aliases, so the menu and the forms see which tables are held.

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <list>
#include <optional>

namespace qaltin::shell {

struct dbc_container {
    QString name;  // the container's name, e.g. "qorqev"
    QString path;  // absolute path of its file
    db::database db;
    db::catalogue catalogue;
    QHash<QString, QString> aliases;  // alias (lower case) → table, as opened by dbctable_useshared

    QStringList table_list() const;
    const db::table_def* def(const QString& table) const { return catalogue.table(table); }
};

// The open containers of the program and the current one.
class dbc_workspace {
public:
    static dbc_workspace& instance();

    // Registers the container of the file (or finds the one already registered) and makes it
    // current.
    dbc_container& open(const QString& name, const db::database& db, const db::catalogue& cat);
    dbc_container* current();
    dbc_container* find(const QString& path);
    // The open container whose path contains the name (case does not matter); the current one
    // first.
    dbc_container* find_named(const QString& name);
    void set_current(const dbc_container* c);
    // Closes the container's tables under every prefix and lets go of its connection.
    void close(const QString& path);
    void close_all();
    // The container that opened an alias, with the alias's table.
    std::pair<dbc_container*, QString> alias_owner(const QString& alias);

private:
    std::list<dbc_container> containers_;
    QString current_;
};

// The reads of one step under one read lock of the file: the engine takes its lock (and looks
// for a journal left behind, and at the file's change counter) once for all of them, not once
// for each statement. Only outside a transaction of the connection's own, and for reads alone
// (a transaction of the connection's cannot begin under it); the lock goes with this object,
// so it lasts one step, never a wait for the user.
class dbc_read_lock {
public:
    explicit dbc_read_lock(const db::database& db);
    ~dbc_read_lock();
    dbc_read_lock(const dbc_read_lock&) = delete;
    dbc_read_lock& operator=(const dbc_read_lock&) = delete;

private:
    ::sqlite3* handle_;
};

// The connection of an open container by name ("qorqev", "azongazd").
std::optional<db::database> dbc_database(const QString& name);

// Closes every table of the current container open under prefix + table name; true.
bool dbctable_close(const QString& prefix);

// A database file's tables as one read of its catalogue finds them: each table with its
// columns and its indexes. Read afresh for every check (a file may change between two
// openings); it answers what the file's connection answers table by table
// (database::table_exists, columns, tags and check_table), with one statement for the whole file.
class dbc_structure {
public:
    struct table {
        QString name;                  // as the file holds it
        QString sql;                   // the statement that declares it
        QList<db::field_def> columns;  // with their declared types, as database::columns reads them
        QStringList indexes;           // the names of the indexes made by a statement
        QHash<QString, qsizetype> by_name;  // a column's place by its case-folded name
    };
    // nullopt when the file's catalogue does not read in one statement; the caller then asks
    // the connection table by table. `like`: a file read before (the template), whose
    // columns a table declared by the same statement has; the columns of the others are read.
    static std::optional<dbc_structure> read(const db::database& db, const dbc_structure* like = nullptr);

    // The table of that name, case folded as the engine folds names; nullptr when the file
    // has none.
    const table* find(const QString& name) const;
    // The file's tables, by name.
    QStringList table_names() const;
    // The table compared with its definition: missing table, missing and wrong fields,
    // missing tags, as database::check_table reports them.
    db::structure_report check(const db::table_def& def) const;

private:
    QHash<QString, table> tables_;  // by the folded name
};

// A template opened for the checks of one opening: its connection, the tables of the
// catalogue it holds, in catalogue order, and its structure as that opening read it (none
// when its catalogue did not read in one statement). Held only as long as that opening
// runs; a later opening takes the tables and structure again only from the same bytes of
// the file (see qev_lifecycle.cpp), the connection then closed until its rows are wanted.
struct dbc_template_file {
    db::database db;
    QStringList tables;
    std::optional<dbc_structure> structure;
};
// The template file of an open connection, its tables and their columns read from the file
// once.
dbc_template_file dbc_template_of(const db::database& tmpl, const db::catalogue& cat);

// False as soon as one table of the template misses from the current container's file, or
// lacks a field or an index tag that the template has; true otherwise.
bool dbctable_chkexist(const QString& data_dir, const QString& template_dir);
bool dbctable_chkexist(const dbc_template_file& tmpl);
// Restores from the template what dbctable_chkexist misses: a missing table with the
// template's rows, missing fields and tags. Rows that exist are never touched; all of it
// lands in one transaction. False (with the reason in *error) when it could not be done.
bool dbctable_creatfromminta(const QString& data_dir, const QString& template_dir, QString* error = nullptr);
bool dbctable_creatfromminta(const dbc_template_file& tmpl, QString* error = nullptr);
// Opens every table of the current container under prefix + table name; an alias already
// in use is left as it is. False when a table cannot be read; those opened before stay open.
bool dbctable_useshared(const QString& data_dir, const QString& prefix);
// The tables keep no relations here; false when a table of the current container is not
// open under the prefix.
bool dbctable_relationoff(const QString& prefix);

// Reads a table's rows in stored order as field → value (field names in lower case, values
// as the field's type reads them); stops at the first failure of fn.
outcome dbctable_each_row(const db::database& db, const QString& table,
                          const std::function<outcome(const QVariantMap&)>& fn);

}  // namespace qaltin::shell
