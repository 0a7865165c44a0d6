#pragma once
// What the record windows of the registers and of the identifier database share without
// widgets: the call modes of a modal call, the tables of a database opened under an alias
// prefix through the routine library, stepping in one index order with the window's own
// status texts, and the reading of rows as field → value records.

#include "shell/environment.h"

#include "platform/db/database.h"
#include "platform/db/pick_rows.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace qaltin::shell {

// ---- call modes

enum class call_mode { normal, new_record, modify };

// "NEWCEG"/"MODCEG", "NEW"/"MOD": the mode the text names; anything else is normal.
call_mode parse_call_mode(const QVariant& mode, const QString& new_text, const QString& mod_text);

// A number given with the call, 0 when it is not one.
qint64 call_key(const QVariant& key);

// The question before edits on screen are dropped (a step, a new record, a close).
QString unsaved_edits_question();

// ---- the tables of a database under a prefix

class table_session {
public:
    // `routine` names the routine library's pair ("QEV_DBC" opens with "QEV_DBC_OPEN" and
    // closes with "QEV_DBC_CLOSE"); `probe_table` is a table of the database, whose alias
    // tells which container the opening made current.
    table_session(QString prefix, QString routine, QString probe_table);
    ~table_session();
    table_session(const table_session&) = delete;
    table_session& operator=(const table_session&) = delete;

    // Opens the database through the routine library; false when it answered a failure
    // (it has told the user why).
    bool open(const radiokornyezet& env);
    // From now on an opening finds the tables already open under the prefix (a caller's
    // window holds them) and works on them; the closing then leaves them open. Tables whose
    // file was removed or replaced since the window opened it are not borrowed: the opening
    // says so and answers false.
    void reuse_open_tables() { reuse_open_ = true; }
    // True when the opening found the tables open.
    bool borrowed() const { return borrowed_; }
    // Closes the tables of the prefix and makes the database current again that was
    // current before the opening.
    void close();

    bool is_open() const { return db_.is_open(); }
    const QString& prefix() const { return prefix_; }
    // The database's file as the workspace holds it.
    const QString& container_path() const { return container_path_; }
    const db::database& db() const { return db_; }
    // The catalogue entry of a table; it exists for every table the database has.
    const db::table_def& def(const QString& table) const;
    // A blank row of the table: every field with its blank value.
    QVariantMap blank(const QString& table) const;
    // The row whose key field holds key, as field → value; nullopt when there is none. A
    // table that cannot be read is a failure naming it, never a missing row.
    result<std::optional<QVariantMap>> read_row(const QString& table, const QString& key_field, qint64 key) const;
    // The row of the key, a blank row for a key below 1 or one no row holds; a failure as
    // read_row's.
    result<QVariantMap> row_or_blank(const QString& table, const QString& key_field, qint64 key) const;
    // Whether a row holds the key; a failure as read_row's.
    result<bool> has_row(const QString& table, const QString& key_field, qint64 key) const;
    // A pick list over a table (held under the prefix): answers its key field, in the index
    // order of order_field.
    db::pick_request pick_in(const QString& table, const QString& key_field, const QString& order_field) const;

private:
    QString prefix_;
    QString routine_;
    QString probe_table_;
    db::database db_;
    db::catalogue catalogue_;
    QString container_path_;
    QString previous_path_;
    bool had_previous_ = false;
    bool reuse_open_ = false;
    bool borrowed_ = false;
};

// ---- stepping

struct step_order {
    QString table;
    QString key_field;
    QString order_field;  // the index order; ties follow the key
    QString then_field{};  // for an order of two fields (name, then type), the second
};

// How a window steps and what it says at the ends.
struct step_texts {
    QString first_reached;  // a step ran to the first row
    QString last_reached;   // a step ran to the last row
    QString at_first;       // no step back is possible
    QString at_last;        // no step forward is possible
    QString unknown_id;     // the row on screen is not stored: the step goes to the last one
    // True: -10 and 10 jump to the first and the last row, and -1 and 1 stop at the ends
    // with at_first/at_last; a row no longer stored leads to the last row in the order.
    // False: every step moves that many rows; one that runs past an end stops on that end
    // with first_reached/last_reached, at_first/at_last are for an empty table, and a row
    // no longer stored leads to the row stored last.
    bool tens_jump_to_ends = true;
};

// The registers' texts: "Legelső rekordra léptem." …, tens jump to the ends.
const step_texts& register_step_texts();

struct step_outcome {
    // The key of the row to read (0: an empty table, read an empty record); nullopt when
    // the shown row stays as it is.
    std::optional<qint64> read_key;
    QString status;  // the transient status text, empty when none
    bool bell = false;  // the step ran into an end
};

// Steps from the row of current_key by `step` rows in the order, as `texts` says. 0 does
// nothing. A table that cannot be read is a failure naming it (no step is made).
result<step_outcome> step_in_order(const db::database& db, const step_order& order, qint64 current_key, int step,
                                   const step_texts& texts = register_step_texts());

// The key of the last row in stored order, 0 for an empty table; a failure naming the table
// when it cannot be read.
result<qint64> last_stored_key(const db::database& db, const QString& table, const QString& key_field);

// A read that failed, with its error (which names the table): tells the user, adding that
// the step was not done and nothing was written. Answers false, for the caller that stops
// there.
bool tell_read_failure(const QString& error);
// The same after a write that landed: tells the error, and that the write is in the
// database, only the window cannot show all of it.
void tell_read_failure_after_write(const QString& error);

// Trimmed text of a record field.
QString field_text(const QVariantMap& record, const QString& field);

}  // namespace qaltin::shell
