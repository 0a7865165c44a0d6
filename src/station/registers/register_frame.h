#pragma once
// What the partner, equipment and antenna registers share without widgets: the call modes
// of a modal call, the registry tables opened under the register's alias prefix, stepping in
// one index order, work tables of the work directory, and the pick lists the registers ask
// for a row (the registry's own pick lists plug in here).

#include "shell/environment.h"
#include "shell/user.h"

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qaltin::station {

// ---- call modes

enum class call_mode { normal, new_record, modify };

// "NEWCEG"/"MODCEG", "NEWBER"/"MODBER": the mode the text names; anything else is normal.
call_mode parse_call_mode(const QVariant& mode, const QString& new_text, const QString& mod_text);

// A number given with the call, 0 when it is not one.
qint64 call_key(const QVariant& key);

// ---- the registry tables under a prefix

struct pick_request;

class registry_session {
public:
    explicit registry_session(QString prefix);
    ~registry_session();
    registry_session(const registry_session&) = delete;
    registry_session& operator=(const registry_session&) = delete;

    // Opens the registry through the routine library; false when it answered a failure
    // (it has told the user why).
    bool open(const shell::radiokornyezet& env);
    // Closes the tables of the prefix and makes the database current again that was
    // current before the opening.
    void close();

    bool is_open() const { return db_.is_open(); }
    const QString& prefix() const { return prefix_; }
    // The registry's file as the workspace holds it.
    const QString& container_path() const { return container_path_; }
    const db::database& db() const { return db_; }
    // The catalogue entry of a registry table; it exists for every table the registry has.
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
    // A pick list over a registry table (held under the prefix): answers its key field, in
    // the index order of order_field.
    pick_request pick_in(const QString& table, const QString& key_field, const QString& order_field) const;

private:
    QString prefix_;
    db::database db_;
    db::catalogue catalogue_;
    QString container_path_;
    QString previous_path_;
    bool had_previous_ = false;
};

// ---- stepping

inline const QString msg_first_reached = QStringLiteral("Legelső rekordra léptem.");
inline const QString msg_last_reached = QStringLiteral("Legutolsó rekordra léptem.");
inline const QString msg_at_first = QStringLiteral("Legelső rekordon állok.");
inline const QString msg_at_last = QStringLiteral("Legutolsó rekordon állok.");
inline const QString msg_unknown_id = QStringLiteral("Ismeretlen azonosító, ezért a legutolsó rekordra lépek.");

struct step_order {
    QString table;
    QString key_field;
    QString order_field;  // the index order; ties follow the key
    QString then_field{};  // for an order of two fields (name, then type), the second
};

struct step_outcome {
    // The key of the row to read (0: an empty register, read an empty record); nullopt
    // when the shown row stays as it is.
    std::optional<qint64> read_key;
    QString status;  // the transient status text, empty when none
};

// Steps -10 and 10 jump to the first and the last row, -1 and 1 move one row and stop at
// the ends; a key no longer in the table leads to the last row. 0 does nothing. A table
// that cannot be read is a failure naming it (no step is made).
result<step_outcome> step_in_order(const db::database& db, const step_order& order, qint64 current_key, int step);

// The key of the last row in stored order, 0 for an empty table; a failure naming the table
// when it cannot be read.
result<qint64> last_stored_key(const db::database& db, const QString& table, const QString& key_field);

// A read of the registry that failed, with its error (which names the table): tells the user,
// adding that the step was not done and nothing was written. Answers false, for the caller
// that stops there.
bool tell_read_failure(const QString& error);
// The same after a write that landed: tells the error, and that the write is in the
// registry, only the window cannot show all of it.
void tell_read_failure_after_write(const QString& error);

// ---- the rules of a register

// What a register window asks of its register's rules, whatever the record holds.
class register_rules {
public:
    virtual ~register_rules() = default;
    // Creates the register's work table; false with the message shown.
    virtual bool create_work_table(const shell::radiokornyezet& env) = 0;
    // The record of the key (an empty one when the key is not stored), the last stored
    // record, an empty record. A read that failed is told naming the table and answers
    // false; the record on screen then stays as it was.
    virtual bool read(qint64 key) = 0;
    virtual bool read_last() = 0;
    virtual void new_record() = 0;
    // True when the record was deleted (the window then shows the record stepped on to).
    virtual bool remove(const shell::dolgozo& worker) = 0;
    // Steps in the register's index order and reads the row reached.
    virtual void step(int step) = 0;
    // The key of the record on screen, 0 for one not yet saved.
    virtual qint64 key() const = 0;

protected:
    // A step in the order from the record on screen: reads the row reached and shows the
    // step's status text; a failed read is told, and the record stays.
    void step_in(const db::database& db, const step_order& order, int step);
};

// ---- pick lists

struct pick_request {
    const db::database* db = nullptr;
    QString table;        // the registry table the list shows
    QString alias;        // the alias the register holds it under
    QString key_field;    // the answer is this field of the chosen row
    QString order_field;  // the index order the list follows
    QString then_field;   // its second field, when the index has one (empty: none)
    QString search;       // the list starts on the first row whose order key begins with this
    QStringList shown;    // the fields shown in the search box, joined
    QVariantMap roles;    // partner pick list: the record whose role flags preset its ticks
    // The caller's filter over a row (field → value); the list shows and seeks only the
    // rows it lets through. Empty: every row.
    std::function<bool(const QVariantMap&)> filter;
};

// Answers the chosen row's key, or -1 when the user closed the list without choosing.
using pick_list = std::function<qint64(const pick_request&)>;

// The rows a plain pick list shows: each row's key and its shown fields joined, in the
// list's order (order field, then key).
struct pick_list_row {
    qint64 key = 0;
    QStringList shown;
    QString text() const { return shown.join(QString()); }
};
result<QList<pick_list_row>> read_pick_rows(const pick_request& request);
// The first row whose shown text begins with `text` (case ignored), -1 when none.
int find_pick_row(const QList<pick_list_row>& rows, const QString& text);

// The key of the row the user picks, -1 (with the status "Nem történt választás!") when none.
qint64 pick_row(const pick_list& pick, const pick_request& request);

// The generic pick list and the partner pick list of the registry. Until the registry
// installs its own, a plain list stands in (register_frame_ui.h).
void set_generic_pick_list(pick_list list);
void set_partner_pick_list(pick_list list);
pick_list generic_pick_list();
pick_list partner_pick_list();

// ---- work tables

// Creates the work table anew in the work directory's file (an old one is dropped) and
// answers the connection; fails with the reason.
result<db::database> create_work_table(const shell::radiokornyezet& env, const db::table_def& def);
// The same into `work` for a register that needs all its work tables: false, with the
// message that it leaves, when the table could not be made.
bool open_work_table(const shell::radiokornyezet& env, const db::table_def& def, db::database& work);
// A table definition from the catalogue's text form (one table).
db::table_def parse_table_def(const QString& text);

// What a register knows of the work table whose rows its next save writes into the registry.
// A write to it that failed (or a filling whose source could not be read) leaves it
// incomplete, and the message names the table; from then on a save refuses to build a record
// from it, and the stored one stays as it was, until the record is read again whole.
class work_table_state {
public:
    explicit work_table_state(QString table) : table_(std::move(table)) {}
    const QString& table() const { return table_; }
    bool complete() const { return complete_; }
    // The table holds exactly the record just read or laid down.
    void mark_complete() { complete_ = true; }
    // A write that failed: says which table and why; the table is incomplete. Answers false.
    bool failed(const QString& error);
    template <class T>
    bool check(const result<T>& r)
    {
        return r ? true : failed(r.error());
    }
    bool check(const outcome& o) { return o ? true : failed(o.error()); }
    // Before a save: true when the table is complete; otherwise says that `what` (e.g. "az
    // antenna adatait") was not saved and why.
    bool ready_for_save(const QString& what) const;
    // The error of a read of the table that a save depends on, naming the table.
    QString read_error(const QString& error) const;
    // One statement that changes a single row failed: the row is as it was and the table
    // stays complete; says so.
    void tell_unchanged(const QString& error) const;
    // After a save that landed, the table did not take the saved keys: says so; the caller
    // reads the saved record again.
    void tell_not_followed(const QString& error) const;

private:
    QString table_;
    bool complete_ = true;
};

// Trimmed text of a record field.
QString field_text(const QVariantMap& record, const QString& field);

}  // namespace qaltin::station
