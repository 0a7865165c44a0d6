#pragma once
// The polar diagram of one radiation pattern of the antenna register
// (`qupla_grafview_antdiagram`): twelve spokes, rings of equal attenuation steps and the
// pattern as a curve interpolated degree by degree. The geometry is plain computation; the
// window reads the pattern work table and draws it.

#include "platform/db/database.h"

#include <QLabel>
#include <QList>
#include <QPointF>
#include <QWidget>

namespace qaltin::station {

struct polar_geometry {
    double centerx = 20, centery = 20;
    double sugar = 10;
    double db_per_pixel = 2;
    double top = 0, bottom = 0;
    bool empty = true;           // fewer than two points: nothing is drawn
    QList<double> ring_values;   // dB below the outer ring of each ring drawn
    QList<double> ring_radii;
    QList<QPointF> curve;        // the pen's path, from the first point on
};

// The drawing for a surface of width × height pixels; pairs are (direction, attenuation)
// in the work table's order. A direction d lies at the angle d clockwise from the axis that
// points right.
polar_geometry polar_layout(int width, int height, const QList<std::pair<double, double>>& pairs);

// The reading under the mouse at (x, y): the dB below the outer ring, as "%7.1f" + "dB".
QString polar_reading(const polar_geometry& g, double x, double y);

class qupla_grafview_antdiagram : public QWidget {
    Q_OBJECT
public:
    // source: only "tmpscxantirkar" can be drawn, from the work table `work`.
    qupla_grafview_antdiagram(const QString& source, qint64 irkarid, const QString& title, int left, int top,
                              db::database work, QWidget* parent = nullptr);

    qint64 irkarid() const { return irkarid_; }
    void set_irkarid(qint64 id) { irkarid_ = id; }
    void refresh();
    const polar_geometry& geometry_now() const { return geometry_; }
    QList<std::pair<double, double>> pairs() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString typeofinput_;
    qint64 irkarid_ = 0;
    db::database work_;
    polar_geometry geometry_;
    bool known_ = true;
    QLabel* lb_fok_db_ = nullptr;
};

}  // namespace qaltin::station
