#pragma once
// The partners and employees of the identifier database without widgets: the record on
// screen, its stepping in name order, the save with its required fields, and the delete that
// first moves every reference to a replacement chosen by the user. The partner and the
// employee differ only in their fields, their checks and the references they have.

#include "shell/record_frame.h"
#include "shell/user.h"

#include "platform/db/pick_rows.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qaltin::ident {

inline const QString t_partner = QStringLiteral("qub_partner");
inline const QString t_dolgozo = QStringLiteral("qub_dolgozo");
inline const QString t_kerelem = QStringLiteral("qub_kerelem");

// The identifier database's tables, under their own names; an opening finds them open when a
// caller's window holds them, and then leaves them open.
class qub_session : public shell::table_session {
public:
    qub_session();
};

// A pick list over a table of the identifier database, its columns headed by the captions
// the forms give the fields.
db::pick_request qub_pick_in(const qub_session& session, const QString& table, const QString& key_field,
                             const QString& order_field);

// The stepping texts of the identifier forms: each step moves that many rows in name order.
const shell::step_texts& qub_step_texts();

// How one kind of record is named in its table and in the texts.
struct record_kind {
    QString table;
    QString key_field;
    QString word;        // "partner"
    QString capital;     // "Partner"
    QString accusative;  // "partnert"
    QString order_field = QStringLiteral("nev");  // the order of stepping and of the pick list
};

// A required field left empty: its message and the field the focus goes to.
struct refusal {
    QString message;
    QString focus;
};

struct save_outcome {
    qint64 code = 0;     // the saved key; 0 refused or declined, -1 insert failed, -2 update failed
    QString focus;       // the field to put the focus on after a refusal
};

class qub_register {
public:
    qub_register(qub_session& session, record_kind kind, db::pick_list pick = db::generic_pick_list());
    virtual ~qub_register() = default;

    const record_kind& kind() const { return kind_; }
    QVariantMap record;  // the record on screen; the boxes edit it
    qint64 key() const { return record.value(kind_.key_field).toLongLong(); }
    const db::database& db() const { return session_.db(); }

    // The row of the key, a blank one for 0 or a key no row holds. A read that failed is
    // told (naming the table) and answers false; the record stays.
    bool read(qint64 key);
    // Whether a row holds the key (a failed read is told and answers false).
    bool stored(qint64 key) const;
    bool read_last_stored();
    // A blank record (id 0); the table keeps its rows.
    virtual void new_record();
    // Steps n rows in name order from the record on screen and reads the row reached; the
    // status texts say where the step ended.
    void step(int n);
    // The row the user picks from the list over the table in name order, starting on the
    // shown name; false when none was chosen.
    bool jump_by_name();

    // Writes the record: the checks first, then a new row (key 0, or a key no longer stored
    // when the user agrees) or the stored one. Without the right to change nothing is written.
    save_outcome save(const shell::dolgozo& worker);
    // Deletes the record on screen after moving its references to a replacement; answers true
    // when it was deleted (the next row in name order is then on screen).
    bool remove(const shell::dolgozo& worker);

protected:
    // The first empty required field, nullopt when all is given.
    virtual std::optional<refusal> check() const = 0;
    // The rows that point to the key.
    virtual result<qint64> count_references(qint64 key) const = 0;
    // Points every reference of `from` to `to`, inside the delete's transaction.
    virtual outcome move_references(qint64 from, qint64 to) const = 0;
    // After a read: what the record brings along (the employee's partner).
    virtual bool after_read() { return true; }
    // Inside the save's transaction, after the record's row: the rows that belong to it
    // (`key` is the record's key, `now` the save's time). A failure's text is the whole
    // message the user is told; nothing of the save is then stored.
    virtual outcome save_children(qint64 key, const QDateTime& now)
    {
        (void)key;
        (void)now;
        return outcome{};
    }
    // After the save landed.
    virtual void saved() {}
    // Inside the delete's transaction, before the record's row goes: the rows that belong
    // to it.
    virtual outcome delete_children(qint64 key) const
    {
        (void)key;
        return outcome{};
    }
    // The status after a delete, `name` the deleted record's order text.
    virtual QString deleted_status(const QString& name) const;

    qub_session& session_;
    db::pick_list pick_;

private:
    void tell_missing() const;
    result<qint64> next_in_name_order(qint64 key) const;

    record_kind kind_;
};

// ---- partners

class partner_register : public qub_register {
public:
    explicit partner_register(qub_session& session, db::pick_list pick = db::generic_pick_list());
    // The employees of a partner as the list shows them, by name: nev, telefon, email,
    // tip_ugyintezo, tip_kepviselo, dolgozoid; partner 0 lists the employees of no partner.
    result<QList<QVariantMap>> employees(qint64 partnerid) const;

protected:
    std::optional<refusal> check() const override;
    result<qint64> count_references(qint64 key) const override;
    outcome move_references(qint64 from, qint64 to) const override;
};

// ---- employees

class dolgozo_register : public qub_register {
public:
    explicit dolgozo_register(qub_session& session, db::pick_list pick = db::generic_pick_list());

    // The employee's partner, shown read-only: a blank one (id 0) when there is none.
    QVariantMap opartner;
    qint64 partner_key() const { return record.value(QStringLiteral("partnerid")).toLongLong(); }
    // The partner of the key into the partner section and the employee's partner id (0 and a
    // blank partner when no row holds it); false when the read failed (told).
    bool take_partner(qint64 partnerid);
    // The partner the user picks from the list of partners; false when none was chosen.
    bool choose_partner();
    // A blank employee of the partner shown, officer ticked.
    void new_record() override;

protected:
    std::optional<refusal> check() const override;
    result<qint64> count_references(qint64 key) const override;
    outcome move_references(qint64 from, qint64 to) const override;
    bool after_read() override;
};

}  // namespace qaltin::ident
