#pragma once
// The surface the map and its callers draw on: immediate drawing in window pixels with the
// window's current pen (colour, width, solid or dotted, copy or XOR), clearing, and a lock
// that holds back showing the picture while a redraw runs. Nothing drawn is remembered.
// XOR drawing inverts what lies under the pen's strokes (the pen's colour XOR-ed with the
// picture, then negated, so that even a black pen shows on white); drawing the same figure
// twice gives the picture back, which is how rubber bands and the reference marker move.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qaltin::maps {

enum class pen_style { solid, dotted };
enum class draw_mode { copy, xor_pen };

struct map_pen {
    QColor color = Qt::black;
    double width = 1;
    pen_style style = pen_style::solid;
    draw_mode mode = draw_mode::copy;
    bool operator==(const map_pen&) const = default;
};

class map_canvas {
public:
    virtual ~map_canvas() = default;

    map_pen pen;
    QFont font;
    // The fill of boxes and circles; none: transparent.
    std::optional<QColor> fill;

    virtual void line(QPointF from, QPointF to) = 0;
    virtual void box(QRectF corners) = 0;
    virtual void circle(QPointF centre, double radius) = 0;
    virtual void point(QPointF at) = 0;
    virtual void text(QPointF at, const QString& text) = 0;
    // An image stretched over a box.
    virtual void picture(const QRectF& box, const QImage& image) = 0;
    // Clears the drawn picture (the window's controls and markers stay).
    virtual void clear() = 0;
    // While locked, the picture is drawn but not shown.
    virtual void lock_updates(bool locked) = 0;
    // The measures of `font` in pixels: for texts placed by their upper-left corner (text()
    // takes the baseline) and for texts cut to the room left.
    virtual double text_width(const QString& text) const;
    virtual double text_ascent() const;
    virtual double average_char_width() const;

    // The drawing position: moved by move_to and by every line_to.
    void move_to(QPointF at) { position_ = at; }
    void line_to(QPointF to)
    {
        line(position_, to);
        position_ = to;
    }
    QPointF position() const { return position_; }

private:
    QPointF position_;
};

// The canvas of a map window: an off-screen picture in window pixels, shown by its window.
class image_canvas : public map_canvas {
public:
    explicit image_canvas(QSize size = QSize(1, 1));
    ~image_canvas() override;
    image_canvas(const image_canvas&) = delete;
    image_canvas& operator=(const image_canvas&) = delete;
    // A new size clears the picture.
    void resize(QSize size);
    // The picture as drawn so far (a redraw's painter is finished first).
    const QImage& image() const;
    // Called whenever the picture should be shown again (not while locked).
    std::function<void()> changed;

    void line(QPointF from, QPointF to) override;
    void box(QRectF corners) override;
    void circle(QPointF centre, double radius) override;
    void point(QPointF at) override;
    void text(QPointF at, const QString& text) override;
    void picture(const QRectF& box, const QImage& image) override;
    void clear() override;
    void lock_updates(bool locked) override;

private:
    // The painter set to the current pen, fill and font.
    QPainter& painter_for_drawing();
    template <class Draw>
    void paint(Draw&& draw);
    void drawn();
    void end_painting() const;
    QImage image_;
    bool locked_ = false;
    // The painter of the drawing in progress, ended before the picture is read or cleared;
    // the pen it was last set to.
    mutable std::unique_ptr<QPainter> painter_;
    map_pen painter_pen_;
};

}  // namespace qaltin::maps
