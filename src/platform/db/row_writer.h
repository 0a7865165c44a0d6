#pragma once
// Whole rows of a database written on a thread of their own, in the order they are given,
// while the caller goes on: for a reading that makes many rows in a file of the program's own
// that no one else uses meanwhile (the postal import's working copy).
// A row is checked through the field rules on the caller's thread, when it is given: a value
// the rules refuse is answered at once and nothing is written. An insert into a table with an
// autoincrement key takes its key from the writer, one above the largest the table has or ever
// handed out (read once, when the table's first row is given), the key the table itself would
// give; the engine keeps its counter of handed-out keys right for a key given. So the caller
// has the new row's key, and the row as it is stored, at once. A table without such a key is
// written on the caller's thread, after every row given before it.
// The caller uses the connection for nothing else (reads included) before `settle` has
// answered: only then do the rows given stand in the file, and the writer's thread keeps out
// of the connection until the next row is given. A write the engine refuses (a full disk)
// is answered by the next `settle` and every one after it, or by the call that waits for the
// writer for its own sake (a table's first row, a row read back, a row rewritten that the
// writer did not give); no row given after it is written. New rows of one table given one
// after another are written by one statement, up to 16 of them: the rows given just before a
// refused one may go with it. At most `queue_limit` rows wait: the caller waits for the writer beyond that.
// A file that holds a trigger when the writer is made (the program puts none on its tables) has
// every row written at once on the caller's thread, under the key the table gives, as
// database::insert_row and update_row write it: a trigger may refuse a row by what it holds,
// and its refusal is then told with the row; it may add rows of its own.

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace qaltin::db {

class row_writer {
public:
    static constexpr int queue_limit = 2048;
    explicit row_writer(const database& db);
    // Writes the rows still waiting and stops the thread.
    ~row_writer();
    row_writer(const row_writer&) = delete;
    row_writer& operator=(const row_writer&) = delete;

    // A new row of the whole values (the table's order, the key's value ignored), as
    // database::insert_row: answers its key; `stored`, when given, then holds the row as a
    // read of it would answer.
    result<qint64> insert_row(const table_def& def, const QVariantList& values, QVariantList* stored = nullptr);
    // The row of `rowid` rewritten with the whole values, as database::update_row: a row this
    // writer gave the key of is there (1 row changed) and waits its turn; any other is
    // rewritten after the rows given, on the caller's thread, answering how many rows changed.
    result<int> update_row(const table_def& def, const QVariantList& values, qint64 rowid);
    // Waits until every row given stands in the file; the first write that failed when one did.
    [[nodiscard]] outcome settle();

    // A new row of the whole values of a table without an autoincrement key, written in its
    // turn as insert_row's rows are (its values checked now); nothing is answered of it but
    // a refusal of its values, or of an earlier write found while it waited.
    [[nodiscard]] outcome insert_unkeyed(const table_def& def, const QVariantList& values);
    // A statement of the caller's own (a delete, an insert of several rows) run in its turn
    // among the rows, its values already checked by the caller; its failure is answered as a
    // row's is, in the words of `refused` (%1: the engine's), under the table named.
    void change(const QString& table, const QString& statement, const QVariantList& binds, const QString& refused);
    // The key the next insert_row of the table gives; a failure when the table gives its own
    // (no autoincrement key, or every row written at once).
    result<qint64> next_key(const table_def& def);
    // Hands the rows given so far to the writer's thread now, without waiting for them.
    void flush();
    // The table of the write that failed, once settle has answered the failure.
    QString failed_table() const;
    // Whether every row is written at once, under the table's own key (the file held a
    // trigger when the writer was made).
    bool writes_at_once() const;
    // How many rows and statements of the caller's own this writer has been given for the
    // table (by its name, in any case), written or not: a caller that keeps what it read of
    // the table knows by it whether the writer may have changed the table since.
    qint64 writes_to(const table_def& def) const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace qaltin::db
