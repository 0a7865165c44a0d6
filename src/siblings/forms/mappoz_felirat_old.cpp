/*
 * Places a line of text on a holding widget. The constructors, set_felirat and move_to store the
 * text or the point and then call refresh, which measures, clips and shows or hides the widget;
 * paintEvent draws from the same fields. A new font or holder size takes effect on the box at the
 * next refresh.
 */
#include "siblings/forms/mappoz_felirat_old.h"

#include <QFontMetrics>
#include <QPainter>

namespace qaltin::siblings {

mappoz_felirat_old::mappoz_felirat_old(QWidget* holder) : mappoz_felirat_old(holder, QStringLiteral("Üres")) {}

mappoz_felirat_old::mappoz_felirat_old(QWidget* holder, const QString& text, int x, int y)
    : QWidget(holder), felirat_(text.isEmpty() ? QStringLiteral("Üres felirat") : text), currentx_(x), currenty_(y)
{
    setObjectName(QStringLiteral("mappoz_felirat_old"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);  // the holder shows through around the characters
    refresh();
}

void mappoz_felirat_old::set_felirat(const QString& text)
{
    felirat_ = text;
    refresh();
}

void mappoz_felirat_old::move_to(int x, int y)
{
    currentx_ = x;
    currenty_ = y;
    refresh();
}

void mappoz_felirat_old::refresh()
{
    const QFontMetrics fm(font());
    const QRect box(currentx_ - offset_x, currenty_ - offset_y, fm.horizontalAdvance(shown()), fm.height());
    const QRect visible = parentWidget() ? box.intersected(parentWidget()->rect()) : box;
    if (visible.width() < 2 || visible.height() < 2) {
        hide();
        return;
    }
    setGeometry(visible);
    show();
    update();
}

// With the point at x = 1 the uncut box starts at -2 and the widget at 0, so the text is drawn
// from 1 - 3 - 0 = -2.
void mappoz_felirat_old::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The box may be cut at the holder's left or top edge: the text keeps its place.
    const QPoint origin(currentx_ - offset_x - x(), currenty_ - offset_y - y());
    p.drawText(origin + QPoint(0, QFontMetrics(font()).ascent()), shown());
}

}  // namespace qaltin::siblings
