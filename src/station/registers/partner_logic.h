#pragma once
// The partner register without its widgets: the partner on screen as an in-memory record,
// its employees in the work table `tmpdolgozo` (new ones under negative temporary keys),
// the field rules, and the save, delete and stepping of `qev_partner`. A save writes the
// partner and all its employees in one transaction, never from an employees work table that
// missed a write.

#include "station/registers/register_frame.h"

#include "shell/user.h"

#include <QString>
#include <QVariantMap>

namespace qaltin::station {

// The e-mail test: a character before the first at sign, a full stop after it with a
// character between, and two characters after that full stop.
bool email_format_ok(const QString& address);

inline const QString msg_email_bad = QStringLiteral("A megadott e-mail cím formátuma nem megfelelő.\r\nKérem a javítását!");

struct partner_save_result {
    bool saved = false;
    QString focus_field;  // the field to put the focus on after a refusal
};

class partner_register : public register_rules {
public:
    explicit partner_register(registry_session& session);

    // Creates the employees work table in the work directory; false with the message shown.
    bool create_work_table(const shell::radiokornyezet& env) override;
    const db::database& work_db() const { return work_; }
    static const db::table_def& work_def();
    static QString work_table() { return QStringLiteral("tmpdolgozo"); }

    // database_read: the partner of the key with its employees; an empty partner when the
    // key is not stored.
    bool read(qint64 partnerid) override;
    // The partner stored last.
    bool read_last() override;
    // An empty partner with "HNG" as seat country and no employees.
    void new_record() override;

    // Appends a blank employee under the next temporary key and answers that key; 0 (told)
    // when the work table did not take it.
    qint64 add_employee();
    // The delete mark, put on and taken back: a marked employee is no longer the partner's
    // once the partner is saved (its stored row goes then). False (told) when the work table
    // did not take the mark.
    bool mark_employee(qint64 dolgozoid);
    // False after a write of the work table failed, until the partner is read again whole:
    // a save then refuses.
    bool work_complete() const { return work_state_.complete(); }
    // Reads of the work table; one that failed names the table.
    result<bool> employee_marked(qint64 dolgozoid) const;
    // The employees without the mark.
    result<int> employee_count() const;
    // The employees as the grid shows them, by name, each row as field → value.
    result<QList<QVariantMap>> employees() const;
    // An edit in the employees grid: one field of the employee in work-table row rid,
    // through the field rules; a refused or failed write leaves the row as it was.
    outcome set_employee_field(qint64 rid, const QString& field, const QVariant& value);

    // Rules run when a box is left; answer whether the record changed.
    bool partnerkod_left();
    bool address_left(const QString& field);
    bool tel_ir_left();
    // The copy buttons: into "sz_", "er_" or both.
    void copy_seat_address(bool billing, bool notice);

    partner_save_result save(const shell::dolgozo& worker);
    // True when the partner was deleted (the caller then steps on).
    bool remove(const shell::dolgozo& worker) override;
    // Steps in name order and reads the row reached; the status is shown.
    void step(int step) override;

    QVariantMap opartner;
    qint64 key() const override { return opartner.value(QStringLiteral("partnerid")).toLongLong(); }

private:
    bool empty_work_table();
    // What still names the partner or its employees, as "hálózat: 2" lines; empty when
    // nothing does, a failure when a count cannot be read.
    result<QStringList> references(qint64 partnerid) const;

    registry_session& session_;
    db::database work_;
    work_table_state work_state_;
};

}  // namespace qaltin::station
