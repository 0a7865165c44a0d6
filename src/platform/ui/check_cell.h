#pragma once
// A grid cell that holds a tick box: the box drawn in the middle of the cell, without text,
// and, when the cell is checkable, ticked or unticked by a click anywhere in it or by the
// space key.

#include <QStyledItemDelegate>

namespace qaltin::ui {

// Draws the cell's tick (its check state) in the middle of the cell.
void paint_centred_check(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);

class check_cell : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

}  // namespace qaltin::ui
