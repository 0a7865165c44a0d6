#include "maps/map_canvas.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qaltin::maps {

double map_canvas::text_width(const QString& text) const
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

double map_canvas::text_ascent() const
{
    return QFontMetricsF(font).ascent();
}

double map_canvas::average_char_width() const
{
    return QFontMetricsF(font).averageCharWidth();
}

image_canvas::image_canvas(QSize size) : image_(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32)
{
    image_.fill(Qt::white);
}

void image_canvas::resize(QSize size)
{
    image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(Qt::white);
    if (changed && !locked_)
        changed();
}

template <class Draw>
void image_canvas::paint(Draw&& draw)
{
    {
        QPainter p(&image_);
        p.setRenderHint(QPainter::Antialiasing, false);
        QColor colour = pen.color;
        if (pen.mode == draw_mode::xor_pen) {
            // The negated pen XOR-ed into the picture: ~(picture ^ pen), its own inverse.
            colour = QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        }
        QPen qpen(colour, pen.width < 1 ? 1 : pen.width, pen.style == pen_style::dotted ? Qt::DotLine : Qt::SolidLine,
                  Qt::FlatCap, Qt::MiterJoin);
        // Width 1 is a cosmetic one-pixel pen, so that a dotted line keeps one-pixel dots.
        if (pen.width <= 1)
            qpen.setWidth(0);
        p.setPen(qpen);
        if (fill)
            p.setBrush(*fill);
        else
            p.setBrush(Qt::NoBrush);
        p.setFont(font);
        draw(p);
    }
    if (changed && !locked_)
        changed();
}

void image_canvas::line(QPointF from, QPointF to)
{
    paint([&](QPainter& p) { p.drawLine(from, to); });
}

void image_canvas::box(QRectF corners)
{
    paint([&](QPainter& p) { p.drawRect(corners.normalized()); });
}

void image_canvas::circle(QPointF centre, double radius)
{
    paint([&](QPainter& p) { p.drawEllipse(centre, radius, radius); });
}

void image_canvas::point(QPointF at)
{
    paint([&](QPainter& p) { p.drawPoint(at); });
}

void image_canvas::text(QPointF at, const QString& t)
{
    paint([&](QPainter& p) { p.drawText(at, t); });
}

void image_canvas::picture(const QRectF& box, const QImage& picture)
{
    paint([&](QPainter& p) { p.drawImage(box, picture); });
}

void image_canvas::clear()
{
    image_.fill(Qt::white);
    if (changed && !locked_)
        changed();
}

void image_canvas::lock_updates(bool locked)
{
    locked_ = locked;
    if (!locked_ && changed)
        changed();
}

}  // namespace qaltin::maps
