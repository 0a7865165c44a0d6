#pragma once
// What the partner, equipment and antenna registers share without widgets: the call modes
// of a modal call, the registry tables opened under the register's alias prefix, stepping in
// one index order, work tables of the work directory, and the pick lists the registers ask
// for a row (the registry's own pick lists plug in here).

#include "shell/environment.h"
#include "shell/record_frame.h"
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

// ---- call modes, the registry tables under a prefix (the shell's)

using shell::call_key;
using shell::call_mode;
using shell::parse_call_mode;
// The registry's tables: opened with "QEV_DBC_OPEN", probed by their partner table.
class registry_session : public shell::table_session {
public:
    explicit registry_session(QString prefix)
        : table_session(std::move(prefix), QStringLiteral("QEV_DBC"), QStringLiteral("partner"))
    {
    }
};

// ---- stepping

inline const QString msg_first_reached = shell::register_step_texts().first_reached;
inline const QString msg_last_reached = shell::register_step_texts().last_reached;
inline const QString msg_at_first = shell::register_step_texts().at_first;
inline const QString msg_at_last = shell::register_step_texts().at_last;
inline const QString msg_unknown_id = shell::register_step_texts().unknown_id;

using shell::last_stored_key;
using shell::step_in_order;
using shell::step_order;
using shell::step_outcome;
using shell::tell_read_failure;
using shell::tell_read_failure_after_write;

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

using db::find_pick_row;
using db::generic_pick_list;
using db::pick_list;
using db::pick_list_row;
using db::pick_request;
using db::pick_row;
using db::read_pick_rows;
using db::set_generic_pick_list;

// The partner pick list of the registry; until the registry installs its own, the generic
// list stands in.
void set_partner_pick_list(pick_list list);
pick_list partner_pick_list();

// ---- work tables

// Creates the work table anew in the work directory's file (an old one is dropped) and
// answers the connection, whose writes do not wait for the disk; fails with the reason.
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

using shell::field_text;

}  // namespace qaltin::station
