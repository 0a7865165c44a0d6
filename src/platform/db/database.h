#pragma once
// SQLite files that stand in for xBase containers and directories of free tables:
// a container NAME.dbc of directory D is D/NAME.db, the free tables of D live in
// D/tables.db. One connection per file is shared by every handle that opens it and
// closed when the last handle goes. The statements of reads and inserts, which run again
// and again, are kept prepared on the connection, reset between runs, and go with it.

#include "platform/db/engine_text.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace qaltin::db {

// File of the free tables of a directory, and of a container in a directory.
QString directory_tables_path(const QString& dir);
QString container_path(const QString& dir, const QString& name);

// The name a new database file is built under before it takes its own (see create_file).
QString new_file_path(const QString& path);

// Name of the SQLite index that holds a table's tag.
QString index_name(const QString& table, const QString& tag);

// A table, field or index name as it goes into an SQL text: in double quotes, with any
// quote inside doubled, so a name read from a file can never end the identifier early.
QString quote_identifier(const QString& name);

// The query's current row as field name → value.
QVariantMap row_map(const QSqlQuery& query);

// How long a statement waits for another program's lock before it reports "busy".
inline constexpr int default_busy_timeout_ms = 5000;

// One row of a read, its fields by position: named and valued as a query of the toolkit
// names and values them (a whole number as qlonglong, a real as double, a text as QString,
// a blob as QByteArray, NULL as a null QString).
class row_view {
public:
    int count() const;
    QString name(int i) const;
    // The names of all columns; the same shared list for every row of a statement for as
    // long as its columns stay as they are.
    const QStringList& names() const { return names_; }
    QVariant value(int i) const;
    // What value(i) would give, told without making it: NULL or a text of no characters (a
    // wide row holds many, and a reader of many rows can keep one of each for all of them).
    enum class kind { other, null, empty_text };
    kind kind_of(int i) const;
    // The column's whole number when it holds one (value(i) a qlonglong), read without a
    // QVariant; nullopt for any other kind, which is not converted.
    std::optional<qint64> integer(int i) const;

private:
    friend class database;
    row_view(sqlite3_stmt* statement, const QStringList& names) : statement_(statement), names_(names) {}
    sqlite3_stmt* statement_;
    const QStringList& names_;
};

struct structure_report {
    QStringList missing_fields;
    QStringList wrong_fields;   // "name: stored X, expected Y"
    QStringList missing_tags;
    bool table_missing = false;
    bool ok() const { return !table_missing && missing_fields.isEmpty() && wrong_fields.isEmpty() && missing_tags.isEmpty(); }
    QString describe() const;
    // The report of an existing table against its definition: `column` answers the stored
    // column of a field's name (nullptr when there is none), `tags` the table's stored tags.
    static structure_report of_columns(const table_def& def, const std::function<const field_def*(const QString&)>& column,
                                       const QStringList& tags);
};

class database {
public:
    enum class mode { create, existing };

    database() = default;
    // Opens (or creates) the SQLite file. An unreadable or corrupt file fails here with a
    // Hungarian text (fault_text's, from the engine's code; the engine's own words go to the
    // log) and, when asked, its fault; nothing in the file is changed by a failed open.
    static result<database> open(const QString& file_path, mode m = mode::create, file_fault* fault = nullptr);
    // A connection of its own to an existing file, shared with no other handle, for a reader
    // on another thread: opened, used and closed on that thread alone. Nothing else of the
    // program finds it, and the exit sequence leaves it to its thread.
    static result<database> open_apart(const QString& file_path);
    // How a file laid down by create_file reaches the disk, and what became of it.
    enum class flush { once, never };
    enum class new_file { made, made_elsewhere };
    // Lays down a database file that does not exist yet. `fill` builds it under the name
    // new_file_path(path) in one transaction, without a journal and without waiting for the
    // disk; the finished file goes to the disk in one flush (never, for a file whose tables are
    // laid down again on every run) and then takes its own name in one step, the directory
    // flushed after it (a failure of that flush is answered, the file has its name). A program killed
    // meanwhile leaves no file under that name, never a half-made one, and the next call
    // removes what it left under the other. made_elsewhere: another program made the file in
    // the meantime, and it is left as that program made it. A fill that fails leaves no file,
    // and its error is the answer.
    static result<new_file> create_file(const QString& path, const std::function<outcome(const database&)>& fill,
                                        flush f = flush::once);
    // The same for a file whose whole content is known beforehand (a database laid down by
    // an earlier create_file, compiled into the program): its bytes are written under
    // new_file_path(path) and take the name as above, with the same flush, the same answers
    // and nothing left behind by a failure. Bytes that are no database file are refused.
    static result<new_file> create_file_from_image(const QString& path, QByteArrayView image, flush f = flush::once);
    // Closes every connection that is still open (the exit sequence).
    static void close_all();
    static int open_connection_count();

    bool is_open() const;
    QString path() const;
    QSqlDatabase sql() const;
    QSqlQuery query() const { return QSqlQuery(sql()); }
    // The connection's SQLite handle, for statements prepared once and run for many rows;
    // nullptr when the file is not open.
    sqlite3* handle() const;
    // Runs a statement with bound values; on failure answers the error.
    [[nodiscard]] result<QSqlQuery> exec(const QString& statement, const QVariantList& binds = {}) const;
    // Runs a query and hands its rows to on_row one by one, to the last. The statement is
    // prepared once per connection and text and kept for the next call; a call made while the
    // same text is still being read (from on_row) gets a statement of its own. Values are
    // bound as exec binds them. On failure answers the error, with the rows read until then
    // handed over.
    [[nodiscard]] outcome read(const QString& statement, const QVariantList& binds,
                 const std::function<void(const row_view&)>& on_row) const;
    // How long the connection's statements wait for another program's lock from now on, as
    // "PRAGMA busy_timeout" sets it; false when the file is not open.
    [[nodiscard]] bool set_busy_timeout(int ms) const;
    // How many statements the connection keeps prepared.
    int kept_statement_count() const;
    QString last_error() const { return last_error_; }
    // Whether the path still names the file the connection opened (the same device and inode
    // as at the opening); a failure with the Hungarian text when the file was removed or
    // another took its name since. Each commit through the connection asks the same (one stat
    // per commit): a commit into a file no name leads to any more is rolled back, a begin() is
    // refused, and the failure (last_error()) says so and that nothing was saved.
    [[nodiscard]] outcome same_file() const;
    // What keeps the file from being changed now: another program's lock (the check waits
    // the busy time as a write would), a read-only file or disk; none when a write could
    // start. Inside a transaction of this connection: none. Changes nothing.
    file_fault write_fault() const;

    bool table_exists(const QString& table) const;
    QStringList tables() const;
    // Columns of an existing table, with their declared types.
    QList<field_def> columns(const QString& table) const;
    bool has_column(const QString& table, const QString& column) const;
    // Tags of a table (its indexes made from the catalogue), in creation order.
    QStringList tags(const QString& table) const;
    qint64 row_count(const QString& table) const;

    outcome create_table(const table_def& def) const;
    outcome create_tag(const table_def& def, const index_def& tag) const;
    // Adds every tag of the catalogue that the table lacks.
    outcome create_missing_tags(const table_def& def) const;
    // Adds missing fields and tags without touching rows.
    outcome repair_table(const table_def& def) const;
    structure_report check_table(const table_def& def) const;
    // The key the autoincrement counter of a table hands out next (1 for a table that never
    // had a row), and setting it; keys already in the table are never handed out again.
    qint64 next_key(const QString& table) const;
    outcome set_next_key(const QString& table, qint64 next) const;
    // Renames a table together with its tags.
    outcome rename_table(const QString& from, const QString& to) const;
    outcome drop_table(const QString& table) const;
    // Copies every row of `from` into `to`, field by field by name; fields `to` lacks
    // are dropped, fields `from` lacks keep their defaults.
    outcome copy_rows(const QString& from, const QString& to) const;

    // Checks and writes one row through the field rules; answers the new rowid (the
    // autoincrement key where the table has one). Its statement is kept as a read's is.
    [[nodiscard]] result<qint64> insert(const table_def& def, const QVariantMap& values) const;
    // Runs an UPDATE or DELETE with bound values on a statement kept as a read's is (for
    // changes made again and again); answers how many rows it changed.
    [[nodiscard]] result<int> change(const QString& statement, const QVariantList& binds = {}) const;
    // Updates the fields given of the rows matching `where` (an SQL condition with
    // positional ? placeholders bound from where_binds). Its statement is kept.
    result<int> update(const table_def& def, const QVariantMap& values, const QString& where,
                       const QVariantList& where_binds = {}) const;

    // Transactions nest as savepoints. A commit that fails (a file gone, see same_file) rolls
    // back the whole transaction (the outermost one included) and answers false with the
    // reason in last_error(): the caller reports that nothing was saved, and the connection
    // is never left inside a transaction that a later commit would seem to close.
    [[nodiscard]] bool begin() const;
    [[nodiscard]] bool commit() const;
    [[nodiscard]] bool rollback() const;
    // True while a transaction is open on the connection, as SQLite itself sees it.
    bool in_transaction() const;

    // For a file whose tables are laid down again on every run (the work directory's): its
    // writes no longer wait for the disk, for as long as this connection stays open. Never
    // for a file that holds user data.
    outcome write_without_disk_sync() const;

    // A whole row given as the value of every field in the table's order, for a caller that
    // writes many rows of one table: each value checked as insert() and update() check
    // theirs, the statement made once for the table's layout and kept with the connection.
    // insert_row answers the new rowid; update_row rewrites the row of that rowid and
    // answers how many rows changed.
    result<qint64> insert_row(const table_def& def, const QVariantList& values) const;
    // The same insert; `stored` then holds the new row as a read of it would answer (each
    // field's value in the table's order, as row_view::value gives it, the key the table gave
    // included). It is worked out from the values written and the affinity of each field's
    // column, as the engine stores them, and read only where that is not followed here (a text
    // that reads as a number in a numeric column). The program puts no trigger on a table
    // that could change the row.
    result<qint64> insert_row(const table_def& def, const QVariantList& values, QVariantList& stored) const;
    result<int> update_row(const table_def& def, const QVariantList& values, qint64 rowid) const;

    struct shared_state;

private:
    friend class row_writer;
    // The statement text that writes a whole row of the table (an insert or, with the rowid
    // bound last, an update), kept with the connection.
    QString row_statement_text(const table_def& def, bool update) const;
    // The affinity of each of the table's fields' columns, read of the table's layout; empty
    // when it cannot be read.
    QByteArray column_affinities(const table_def& def) const;
    // The row of `checked` values (as checked_row answers them) under the key `id` as a read
    // of it would answer, worked out from the columns' `affinities`; false where that is not
    // followed here and the row must be read back (read_back_row).
    static bool stored_from(const table_def& def, const QVariantList& checked, qint64 id, const QByteArray& affinities,
                            QVariantList& stored);
    outcome read_back_row(const table_def& def, qint64 id, QVariantList& stored) const;
    static result<database> open_file(const QString& file_path, mode m, file_fault* fault, bool apart);
    // Runs an INSERT or UPDATE with its values on a kept statement; answers the rowid of the
    // last insert.
    result<qint64> write_row(const QString& statement, const QVariantList& binds) const;
    // Runs a statement that answers no rows on its kept statement.
    outcome run_kept(const QString& statement, const QVariantList& binds) const;
    // The same with the values of `count` rows bound one after the other (a statement that
    // writes them all, each row's values in its place).
    outcome run_kept(const QString& statement, const QVariantList* const* rows, int count) const;
    // The values of a whole row checked against the table's fields.
    result<QVariantList> checked_row(const table_def& def, const QVariantList& values, bool inserting) const;
    // The same for an insert under the key `key` of the autoincrement field, whatever the
    // values hold for it.
    result<QVariantList> checked_row_keyed(const table_def& def, const QVariantList& values, qint64 key) const;
    // Both into `out`, whose room is used again (whatever it held is gone): a caller that
    // keeps the lists of rows written makes a row without an allocation. `room` places at
    // least are made (an update's rowid goes after the values).
    outcome checked_row_into(const table_def& def, const QVariantList& values, bool inserting, QVariantList& out,
                             qsizetype room = 0) const;
    outcome checked_row_keyed_into(const table_def& def, const QVariantList& values, qint64 key, QVariantList& out) const;

    std::shared_ptr<shared_state> state_;
    mutable QString last_error_;
};

// Runs a multi-table change as one unit: rolls back unless commit() was called.
class transaction {
public:
    explicit transaction(const database& db);
    ~transaction();
    transaction(const transaction&) = delete;
    transaction& operator=(const transaction&) = delete;
    bool active() const { return active_; }
    // False when the transaction was not open or its commit failed; a failed commit has
    // already rolled everything back. error() then says why.
    [[nodiscard]] bool commit();
    void rollback();
    QString error() const;

private:
    const database& db_;
    bool active_ = false;
};

}  // namespace qaltin::db
