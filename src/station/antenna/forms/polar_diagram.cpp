/*
 * Draws one antenna pattern as a polar diagram and shows a reading for the mouse position in a
 * line at the bottom. refresh reads the pattern's pairs from the work table and has polar_layout
 * turn them into geometry_ for the current window size. Painting and mouse movement use only that
 * stored geometry and never touch the table, so a changed pattern or irkarid appears after the
 * next refresh, which a resize or a mouse press also triggers.
 */
#include "station/antenna/forms/polar_diagram.h"

#include "platform/message.h"

#include <QMouseEvent>
#include <QPainter>

namespace qaltin::station {

qupla_grafview_antdiagram::qupla_grafview_antdiagram(const QString& source, qint64 irkarid, const QString& title, int left,
                                                     int top, db::database work, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMaximizeButtonHint),
      typeofinput_(source),
      irkarid_(irkarid),
      work_(std::move(work))
{
    setObjectName(QStringLiteral("qupla_grafview_antdiagram"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Antenna karakterisztika") : title);
    setMinimumSize(250, 250);
    resize(300, 316);
    // A window still hidden gets its resize event when it is first shown, so resizeEvent finds the
    // label that is created further down.
    move(left, top);
    // Without tracking, move events would arrive only while a button is held; the label covers
    // part of the window and needs it too.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    lb_fok_db_ = new QLabel(QStringLiteral("fok / dB"), this);
    lb_fok_db_->setObjectName(QStringLiteral("lb_fok_db"));
    lb_fok_db_->setMouseTracking(true);
    refresh();
}

result<QList<std::pair<double, double>>> qupla_grafview_antdiagram::pairs() const
{
    return polar_pairs(work_, irkarid_);
}

void qupla_grafview_antdiagram::refresh()
{
    known_ = typeofinput_ == QStringLiteral("tmpscxantirkar");
    if (!known_) {
        ui::message(QStringLiteral("Ismeretlen megjelenítendő típus!"), ui::msg_warning, QStringLiteral("Figyelem"));
        geometry_ = polar_geometry{};
    } else {
        // Redrawn on every resize: the failure shows in the reading line, not in a box each time.
        const auto read = pairs();
        geometry_ = polar_layout(width(), height(), read ? *read : QList<std::pair<double, double>>());
        if (!read) {
            lb_fok_db_->setText(read.error());
            // The tooltip also marks that the last read failed. The branch below resets the line
            // only when that mark is set, so a normal refresh leaves the current mouse reading in
            // place.
            lb_fok_db_->setToolTip(read.error());
        } else if (!lb_fok_db_->toolTip().isEmpty()) {
            lb_fok_db_->setText(QStringLiteral("fok / dB"));
            lb_fok_db_->setToolTip(QString());
        }
    }
    update();
}

void qupla_grafview_antdiagram::paintEvent(QPaintEvent*)
{
    if (!known_ || geometry_.empty)
        return;
    const polar_geometry& g = geometry_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    // Runs from 0 to 330 in steps of 30; 360 would draw the first spoke again.
    for (int d = 0; d < 360; d += 30)
        p.drawLine(QPointF(g.centerx, g.centery), polar_point(g, d, g.sugar));
    for (double r : g.ring_radii)
        p.drawEllipse(QPointF(g.centerx, g.centery), r, r);
    p.setPen(QPen(QColor(0, 0, 255), 2));
    // Each segment joins a point to the one before it, so a curve with no point or a single one
    // draws nothing.
    for (qsizetype i = 1; i < g.curve.size(); ++i)
        p.drawLine(g.curve[i - 1], g.curve[i]);
}

void qupla_grafview_antdiagram::resizeEvent(QResizeEvent*)
{
    // At the initial size of 300 by 316 the line sits at y 298, 292 wide and 16 high, leaving 2
    // pixels below it.
    lb_fok_db_->setGeometry(4, height() - 18, width() - 8, 16);
    refresh();
}

void qupla_grafview_antdiagram::mouseMoveEvent(QMouseEvent* event)
{
    // Only the text changes; after a failed read the error can still be seen in the tooltip.
    lb_fok_db_->setText(polar_reading(geometry_, event->position().x(), event->position().y()));
}

void qupla_grafview_antdiagram::mousePressEvent(QMouseEvent*)
{
    refresh();
}

}  // namespace qaltin::station
