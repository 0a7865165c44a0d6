#pragma once
// The identifier requests without widgets: the request on screen with its partner, officer
// and representative, the rows of its identifier grid (labels, not codes), stepping in
// document-number order, the pick lists (employees of the shown partner in one role), and
// the save that writes the request and every identifier in one transaction: a failure at
// any row stores nothing.

#include "ident/qub_codes.h"
#include "ident/qub_records.h"

#include <QList>
#include <QVariantMap>

namespace qaltin::ident {

inline const QString t_azonosito = QStringLiteral("qub_azonosito");

// The two roles of an employee on a request.
enum class person_role { ugyintezo, kepviselo };

class kerelem_register : public qub_register {
public:
    kerelem_register(qub_session& session, qub_codes codes, db::pick_list pick = db::generic_pick_list());

    QVariantMap opartner;
    QVariantMap ougyintezo;
    QVariantMap okepviselo;
    // The identifier grid's rows, in stored order; marked rows go at the next save.
    QList<azon_row> rows;

    const qub_codes& codes() const { return codes_; }
    const grid_rules& rules() const { return rules_; }
    qint64 partner_key() const { return record.value(QStringLiteral("partnerid")).toLongLong(); }
    qint64 person_key(person_role role) const;
    QVariantMap& person(person_role role) { return role == person_role::ugyintezo ? ougyintezo : okepviselo; }

    // A blank request that keeps the partner, officer and representative on screen.
    void new_record() override;
    // The partner or the person of the key on the request (blank for 0 or a key no row
    // holds); false when the read failed (told).
    bool take_partner(qint64 partnerid);
    bool take_person(person_role role, qint64 dolgozoid);
    // The pick lists: partners in name order; employees of the shown partner (of no
    // partner when none is shown) that may act in the role, in name order. False when none
    // was chosen.
    bool choose_partner();
    bool choose_person(person_role role);
    // A new grid row, dated today + 15 days.
    void add_row(const QDate& today);

protected:
    std::optional<refusal> check() const override;
    result<qint64> count_references(qint64 key) const override;
    outcome move_references(qint64 from, qint64 to) const override;
    bool after_read() override;
    outcome save_children(qint64 key, const QDateTime& now) override;
    void saved() override;
    outcome delete_children(qint64 key) const override;
    QString deleted_status(const QString& name) const override;

private:
    bool read_rows();

    qub_codes codes_;
    grid_rules rules_;
    // The rows as the save leaves them, kept until its transaction has landed.
    QList<azon_row> saved_rows_;
};

}  // namespace qaltin::ident
