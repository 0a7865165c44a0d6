#pragma once
// What the map tests share: a canvas that records what is drawn on it, a caller that
// records the events it gets and answers "BeforeCloseMap" as told, and a map opened on an
// off-screen picture of a given size with a view of whole metres per pixel.

#include "maps/map_caller.h"
#include "maps/map_canvas.h"
#include "maps/terkep2_map.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace qaltin::maps::testing {

struct recorded_line {
    QPointF from, to;
    map_pen pen;
};

struct recorded_text {
    QPointF at;
    QString text;
};

class recording_canvas : public map_canvas {
public:
    QList<recorded_line> lines;
    QList<QPair<QPointF, double>> circles;
    QList<QPointF> points;
    QList<QPair<QRectF, map_pen>> boxes;
    QList<recorded_text> texts;
    QList<QRectF> pictures;
    int clears = 0;
    // Called on each line drawn (e.g. to press a key meanwhile).
    std::function<void()> on_line;
    void line(QPointF from, QPointF to) override
    {
        lines.append({from, to, pen});
        if (on_line)
            on_line();
    }
    void box(QRectF corners) override { boxes.append({corners, pen}); }
    void circle(QPointF centre, double radius) override { circles.append({centre, radius}); }
    void point(QPointF at) override { points.append(at); }
    void text(QPointF at, const QString& t) override { texts.append({at, t}); }
    void picture(const QRectF& box, const QImage&) override { pictures.append(box); }
    // Without a font database: every character 5 px wide, 8 px above the baseline.
    double text_width(const QString& t) const override { return 5.0 * t.size(); }
    double text_ascent() const override { return 8; }
    double average_char_width() const override { return 5; }
    void clear() override { ++clears; }
    void lock_updates(bool) override {}
};

class fake_caller : public map_caller {
public:
    bool takes_events = true;
    QVariant before_close_answer = true;
    QStringList events;
    QList<QList<double>> values;  // para3 … para5 of each event
    bool mapview = true;
    bool mapwindow = true;
    std::function<void(const QString&)> on_event;

    bool vaneventinterface() const override { return takes_events; }
    QVariant eventinterface(const QString& ob, const QString& eventid, double p3, double p4, double p5) override
    {
        events << ob + u':' + eventid;
        values.append({p3, p4, p5});
        if (on_event)
            on_event(eventid);
        return eventid == u"BeforeCloseMap" ? before_close_answer : QVariant(true);
    }
    void set_mapview(bool on) override { mapview = on; }
    void forget_mapwindow() override { mapwindow = false; }
};

// A map of 720 × 520 pixels on an image canvas, started without a caller, its settings the
// class's, its view `dey` metres wide (1400: 2 m a pixel) and centred at 200000, 680000.
struct image_map {
    explicit image_map(double dey = 1400, map_caller* caller = nullptr)
    {
        terkep_startparameter start;
        start.maximised = false;
        start.width = 720;
        start.height = 520;
        map.set_canvas(&canvas);
        map.start(caller, &start, QSize(1366, 700), [] { return mapsetup{}; });
        map.view.set_dey(dey);
        map.clear_and_redraw();
    }
    image_canvas canvas{QSize(720, 520)};
    terkep2_map map;
};

}  // namespace qaltin::maps::testing
