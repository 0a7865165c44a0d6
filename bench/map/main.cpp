// Speed of the map window "Térkép_2" drawing the whole country with every shipped layer.
//   bench_map [pairs] [redraws]  lays the shipped map data down in a map directory of its own,
//                                 draws the map of the country at 1366×768 (offscreen) with every
//                                 layer switched on (borders, waters, settlements above the
//                                 population limit with their names, the EOV grid) `redraws`
//                                 times (default 20), and beside it the same picture drawn by a
//                                 plain QPainter loop, `pairs` times in turn (default 5); prints
//                                 both medians and the ratio
//   bench_map --save PNG             draws once and saves the map's picture and the anchor's
//                                 beside it (PNG and PNG.anchor.png), to look at both
// The anchor draws exactly what the map drew: every line, circle, box, point and text of one
// redraw is recorded with its pen and font, in screen coordinates, and replayed onto an image
// of the same size with one QPainter, consecutive lines of one pen as one polyline. So both
// sides paint the same pixels; the map alone reads its layer tables and the vector database,
// projects the points into the view and decides what is visible.

#include "../bench_support.h"

#include "maps/layers/pictures.h"
#include "maps/layers/shipped_map.h"
#include "maps/layers/terkep2_layers.h"
#include "maps/map_canvas.h"
#include "maps/terkep2_map.h"

#include "platform/message.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>

#include <cstdio>
#include <variant>
#include <vector>

using namespace qaltin;
using namespace qaltin::maps;

namespace {

struct line_op {
    QPolygonF points;
};
struct circle_op {
    QPointF centre;
    double radius;
};
struct box_op {
    QRectF corners;
};
struct text_op {
    QPointF at;
    QString text;
};
struct point_op {
    QPointF at;
};
using shape = std::variant<line_op, circle_op, box_op, text_op, point_op>;
struct op {
    map_pen pen;
    QFont font;
    std::optional<QColor> fill;
    shape what;
};

// The map's own canvas, which also writes down what it was asked to draw.
class recording_canvas : public image_canvas {
public:
    using image_canvas::image_canvas;
    bool recording = false;
    std::vector<op> ops;

    void line(QPointF from, QPointF to) override
    {
        image_canvas::line(from, to);
        if (!recording)
            return;
        if (!ops.empty() && ops.back().pen == pen) {
            if (auto* l = std::get_if<line_op>(&ops.back().what); l && l->points.last() == from) {
                l->points << to;
                return;
            }
        }
        add(line_op{QPolygonF{from, to}});
    }
    void box(QRectF corners) override
    {
        image_canvas::box(corners);
        if (recording)
            add(box_op{corners});
    }
    void circle(QPointF centre, double radius) override
    {
        image_canvas::circle(centre, radius);
        if (recording)
            add(circle_op{centre, radius});
    }
    void point(QPointF at) override
    {
        image_canvas::point(at);
        if (recording)
            add(point_op{at});
    }
    void text(QPointF at, const QString& t) override
    {
        image_canvas::text(at, t);
        if (recording)
            add(text_op{at, t});
    }

private:
    void add(shape s) { ops.push_back(op{pen, font, fill, std::move(s)}); }
};

QPen qpen(const map_pen& p)
{
    QPen q(p.color, p.width);
    q.setStyle(p.style == pen_style::dotted ? Qt::DotLine : Qt::SolidLine);
    return q;
}

// The anchor: the recorded picture drawn by one painter.
void replay(const std::vector<op>& ops, QImage& image)
{
    image.fill(Qt::white);
    QPainter p(&image);
    for (const op& o : ops) {
        p.setPen(qpen(o.pen));
        p.setFont(o.font);
        p.setBrush(o.fill ? QBrush(*o.fill) : QBrush(Qt::NoBrush));
        std::visit(
            [&p](const auto& s) {
                using T = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<T, line_op>)
                    p.drawPolyline(s.points);
                else if constexpr (std::is_same_v<T, circle_op>)
                    p.drawEllipse(s.centre, s.radius, s.radius);
                else if constexpr (std::is_same_v<T, box_op>)
                    p.drawRect(s.corners.normalized());
                else if constexpr (std::is_same_v<T, text_op>)
                    p.drawText(s.at, s.text);
                else
                    p.drawPoint(s.at);
            },
            o.what);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bench::offscreen_unless_set();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString save = args.value(0) == u"--save" ? QFileInfo(args.value(1)).absoluteFilePath() : QString();
    const int pairs = save.isEmpty() ? args.value(0, QStringLiteral("5")).toInt() : 0;
    const int redraws = qMax(1, args.value(1, QStringLiteral("20")).toInt());
    ui::message_recorder quiet(ui::id_no);

    QTemporaryDir tmp;
    const QString work = tmp.filePath(QStringLiteral("tmp")), mapdir = tmp.filePath(QStringLiteral("terkep")),
                  picdir = tmp.filePath(QStringLiteral("kepek"));
    for (const QString& d : {work, mapdir, picdir})
        QDir().mkpath(d);
    if (!layers::lay_down_shipped_map(mapdir)) {
        std::fprintf(stderr, "the shipped map data were not laid down\n");
        return 1;
    }
    layers::prepare_map_dirs(mapdir, picdir);
    // A map started without a caller reads the program's settings from the working directory
    // (and lays them down there): the benchmark's own.
    QDir::setCurrent(tmp.path());

    const QSize size(1366, 768);
    recording_canvas canvas{size};
    terkep2_map map;
    map.set_canvas(&canvas);
    map.set_layers(layers::terkep2_layers(std::make_shared<layers::picture_slots>()));
    mapsetup every;
    every.maporszag = every.mapmegye = every.mapkozigh = every.mapviz = every.mappalya = every.mapfout = 1;
    every.citydbf = every.ukonthdbf = every.allolap = 1;
    terkep_startparameter start;
    start.maximised = false;
    start.width = size.width();
    start.height = size.height();
    start.mapset = every;
    (void)map.start(nullptr, &start, size, [&] { return every; });
    map.workdir = work;
    map.mapdir = mapdir;
    map.mappicdir = picdir;

    // One redraw recorded: what both sides draw.
    canvas.recording = true;
    map.clear_and_redraw();
    canvas.recording = false;
    qsizetype lines = 0, points = 0, texts = 0;
    for (const op& o : canvas.ops) {
        if (const auto* l = std::get_if<line_op>(&o.what)) {
            ++lines;
            points += l->points.size();
        } else if (std::holds_alternative<text_op>(o.what)) {
            ++texts;
        }
    }
    if (lines < 10) {
        std::fprintf(stderr, "the map drew almost nothing (%lld polylines): the layers are missing\n", static_cast<long long>(lines));
        return 1;
    }
    std::printf("one redraw: %lld polylines of %lld points, %lld texts, %zu drawing calls in all\n",
                static_cast<long long>(lines), static_cast<long long>(points), static_cast<long long>(texts), canvas.ops.size());

    QImage anchor_image(size, QImage::Format_ARGB32_Premultiplied);
    if (!save.isEmpty()) {
        replay(canvas.ops, anchor_image);
        return canvas.image().save(save) && anchor_image.save(save + QStringLiteral(".anchor.png")) ? 0 : 1;
    }
    const bench::paired_times t = bench::run_paired(
        pairs,
        [&] {
            const auto begin = bench::clock_type::now();
            for (int i = 0; i < redraws; ++i)
                map.clear_and_redraw();
            return bench::seconds_since(begin) / redraws;
        },
        [&] {
            const auto begin = bench::clock_type::now();
            for (int i = 0; i < redraws; ++i)
                replay(canvas.ops, anchor_image);
            return bench::seconds_since(begin) / redraws;
        });
    if (!t.ok)
        return 1;
    bench::report("Drawing the map Térkép_2 of the country with every shipped layer, 1366×768, a redraw",
                  QStringLiteral("the same drawing calls replayed by one QPainter"), t);
    return 0;
}
