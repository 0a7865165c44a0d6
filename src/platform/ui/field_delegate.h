#pragma once
// Grid cells shown and edited under their field's rules. A number cell shows every decimal
// its field holds ("7425.12345" for N 11.5, never a rounded six-digit form) and is edited as
// that text, letters and places before the point beyond the field's width refused as they
// are typed; a text cell takes at most the field's width. Leaving an editor whose text was
// not changed hands nothing to the model, so nothing is written. A typed number with more
// decimals than its field holds, or too wide for it, is refused with the field rule's text
// (naming the column by its header) and the cell keeps its stored value: nothing is rounded.

#include "platform/db/schema.h"

#include <QList>
#include <QStyledItemDelegate>

namespace qaltin::ui {

class field_delegate : public QStyledItemDelegate {
public:
    // fields[c]: the field of column c; a column without one (an empty name) edits freely.
    field_delegate(QList<db::field_def> fields, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The text a cell shows: a number with every decimal of its field.
    QString cell_text(const QModelIndex& index) const;
    // The field of a column; an empty one when the column has none.
    db::field_def field(int column) const { return fields_.value(column); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool is_number(int column) const;
    QList<db::field_def> fields_;
};

// The fields of the given names in a table of the catalogue, one a column; a name the table
// lacks (or an empty one) leaves its column free.
QList<db::field_def> column_fields(const db::table_def* table, const QStringList& names);

}  // namespace qaltin::ui
