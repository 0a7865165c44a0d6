#pragma once
// The channel-name table `csatornanev.dbf` of the reference directory, which both old
// registries share, without its widgets: opened once more under `nycsatnev` (made from the
// template when missing), its rows in the order of one of its two tags, every edit written at
// once through the field rules as one journaled change in place in the DBF, a blank row added
// at the end that is stored only once it holds something, and the deletion of a marked row.
// Storing, adding and deleting need the save right.

#include "oldreg/work_areas.h"
#include "shell/environment.h"
#include "shell/user.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace qaltin::oldreg {

inline const QString csatnev_alias = QStringLiteral("nycsatnev");
// The grid's columns, in their order.
inline const QStringList csatnev_columns{QStringLiteral("csatnev"), QStringLiteral("afr"),   QStringLiteral("vfr"),
                                         QStringLiteral("frhj"),    QStringLiteral("savszel"), QStringLiteral("sav"),
                                         QStringLiteral("cegnev")};
inline const QStringList csatnev_headers{QStringLiteral("Csat.Név"), QStringLiteral("Adófreki"),  QStringLiteral("Vevőfreki"),
                                         QStringLiteral("Jelleg"),   QStringLiteral("Sáv.szél."), QStringLiteral("Sáv"),
                                         QStringLiteral("Felhasználó cég")};

// The table open under `nycsatnev` while it lives; at its end the alias is closed and the
// work area that was selected before is selected again.
class csatnev_session {
public:
    // Opens the table: refused with its message when `nycsatnev` is open already, when the
    // table is missing and cannot be copied from the template directory, or when it does
    // not open; nullptr then.
    static std::unique_ptr<csatnev_session> open(const shell::radiokornyezet& env);
    ~csatnev_session();
    csatnev_session(const csatnev_session&) = delete;
    csatnev_session& operator=(const csatnev_session&) = delete;

    work_area& area() const { return *area_; }

private:
    csatnev_session(work_area* area, QString selected) : area_(area), selected_(std::move(selected)) {}
    work_area* area_;
    QString selected_;
};

class csatnev_table {
public:
    enum class order { csatnev, avfr };

    csatnev_table(work_area& area, shell::dolgozo worker);

    // Sets the order and reads the rows in it; a blank row at the end is dropped.
    void set_order(order o);
    order current_order() const { return order_; }
    // Whether a header was clicked (the headers keep their normal colour until then).
    bool ordered_by_user() const { return by_user_; }
    void set_order_by_user(order o);

    bool may_modify() const { return worker_.may_modify(); }
    // The stored rows in the order read, then the blank row when one was added.
    int row_count() const { return int(rows_.size()) + (pending_ ? 1 : 0); }
    bool is_blank_row(int row) const { return pending_ && row == rows_.size(); }
    // The value of a column's field: a text as stored (trailing blanks cut), a number.
    QVariant value(int row, const QString& field) const;
    // The field of a column as the file lays it down (an empty one for an unknown name).
    db::field_def field_def(const QString& field) const;
    // A frequency as its mask "99999.99999" shows it.
    static QString frequency_text(double v);

    // Writes one field of a row through the field rules (capitals for the bandwidth and the
    // band); the blank row is stored when it holds something. Refused with the message shown
    // without the right or when the value breaks the rules; nothing is written then.
    bool set_value(int row, const QString& field, const QVariant& value);
    // Adds the blank row at the end (once); answers its row.
    int append_blank();
    // Marks a stored row deleted (the blank row is just dropped); false when refused.
    bool remove(int row);

private:
    QVariantList values_of(int row) const;
    // With the right, an empty table gets its blank row.
    void offer_first_row();
    bool write(int row, const QVariantList& values);

    work_area& area_;
    shell::dolgozo worker_;
    order order_ = order::csatnev;
    bool by_user_ = false;
    QList<int> rows_;  // rows of the table image
    bool pending_ = false;
    QVariantList pending_values_;
};

}  // namespace qaltin::oldreg
