#include "maps/map_canvas.h"

#include <QFontMetricsF>
#include <QPainter>

#include <memory>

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
    end_painting();
    image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(Qt::white);
    if (changed && !locked_)
        changed();
}

image_canvas::~image_canvas() = default;

void image_canvas::end_painting() const
{
    painter_.reset();
}

const QImage& image_canvas::image() const
{
    end_painting();
    return image_;
}

QPainter& image_canvas::painter_for_drawing()
{
    // One painter draws until the picture is read, cleared or resized (image() ends it), so
    // that a redraw does not open one for each of its lines.
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
    }
    QPainter& p = *painter_;
    QColor colour = pen.color;
    if (pen.mode == draw_mode::xor_pen) {
        // The negated pen XOR-ed into the picture: ~(picture ^ pen), its own inverse.
        colour = QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    } else {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    QPen qpen(colour, pen.width < 1 ? 1 : pen.width, pen.style == pen_style::dotted ? Qt::DotLine : Qt::SolidLine,
              Qt::FlatCap, Qt::MiterJoin);
    // Width 1 is a cosmetic one-pixel pen, so that a dotted line keeps one-pixel dots.
    if (pen.width <= 1)
        qpen.setWidth(0);
    if (p.pen() != qpen)
        p.setPen(qpen);
    painter_pen_ = pen;
    const QBrush brush = fill ? QBrush(*fill) : QBrush(Qt::NoBrush);
    if (p.brush() != brush)
        p.setBrush(brush);
    if (p.font() != font)
        p.setFont(font);
    return p;
}

void image_canvas::drawn()
{
    if (!locked_ && changed)
        changed();
}

template <class Draw>
void image_canvas::paint(Draw&& draw)
{
    draw(painter_for_drawing());
    drawn();
}

void image_canvas::line(QPointF from, QPointF to)
{
    // The lines of a layer come one after another with one pen: the painter is set only
    // when the pen changed (a line draws with no brush or font).
    if (!painter_ || pen != painter_pen_)
        (void)painter_for_drawing();
    painter_->drawLine(from, to);
    drawn();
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
    end_painting();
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
