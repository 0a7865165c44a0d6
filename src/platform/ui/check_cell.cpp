/*
 * Paints a tick cell in two passes, first the style's item without its own indicator and text,
 * then a lone indicator centred over it. Mouse and key events become writes of Qt::CheckStateRole
 * to the model. No tick state is kept here: painting and toggling each read it afresh from the
 * index.
 */
#include "platform/ui/check_cell.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace qaltin::ui {

void paint_centred_check(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QStyleOptionViewItem o(option);
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    // A missing value reads as 0, which is unticked; a partial tick is also drawn unticked.
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    o.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    o.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
    QStyleOptionViewItem box(o);
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &o, w), style->pixelMetric(QStyle::PM_IndicatorHeight, &o, w));
    // In a 100 by 20 cell at (0, 0) the centre is (49, 9), so a 13 by 13 box starts at (43, 3).
    box.rect = QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
    // Both bits are cleared first, so exactly one is set whatever the option carried.
    box.state = (o.state & ~(QStyle::State_On | QStyle::State_Off)) | (on ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
}

void check_cell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    paint_centred_check(painter, o, index);
}

bool check_cell::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* e = static_cast<QMouseEvent*>(event);
        // Dragging out of the cell before releasing leaves the tick unchanged.
        toggle = e->button() == Qt::LeftButton && option.rect.contains(e->position().toPoint());
        break;
    }
    // A double click is two clicks on the box, not a call of the grid's own action.
    case QEvent::MouseButtonDblClick: return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::KeyPress: toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space; break;
    default: break;
    }
    if (!toggle)
        return false;
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // A partial tick becomes ticked; if the model refuses the write, the event is reported as
    // unhandled.
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace qaltin::ui
