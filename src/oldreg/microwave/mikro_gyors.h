#pragma once
// The quick-modify grid of the microwave window ("!Gyors mód.!") without its widget: every
// field of one registry table, its rows in the table's current order, and the write of one
// edited cell. A cell is written only with the save right, never into a key column, after
// the field rules (a too long text or too wide number refused with its message), as one
// journaled change of the table; a refused write leaves the row as stored.

#include "platform/db/schema.h"
#include "shell/user.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qaltin::oldreg {

class work_area;

class mikro_gyors {
public:
    mikro_gyors(work_area& area, const shell::dolgozo& user);

    const QString& table() const { return table_; }
    // The table's fields in file order.
    const QStringList& fields() const { return fields_; }
    // The fields as the file lays them down (width and decimals), in file order.
    QList<db::field_def> field_defs() const;
    // The visible rows in the table's current order, and the index of the current one (0
    // when the table stood past its end).
    const QList<int>& rows() const { return rows_; }
    int start() const { return start_; }
    QVariant value(int row, int column) const;
    bool may_write() const { return user_.may_modify(); }
    bool read_only(int column) const;
    // A column the grid never changes, whatever the user's right: a key.
    bool key_column(int column) const { return keys_.contains(fields_.value(column)); }
    // Writes one cell; false when refused (its message shown, the row as stored).
    bool write(int row, int column, const QVariant& value);
    // Whether any cell was written.
    bool changed() const { return changed_; }

private:
    work_area& area_;
    shell::dolgozo user_;
    QString table_;
    QStringList fields_;
    QStringList keys_;
    QList<int> rows_;
    int start_ = 0;
    bool changed_ = false;
};

}  // namespace qaltin::oldreg
