#pragma once
// The polar diagram of one radiation pattern of the antenna register
// (`qupla_grafview_antdiagram`): twelve spokes, rings of equal attenuation steps and the
// pattern as a curve interpolated degree by degree. The geometry and the reading of the
// pattern work table are logic (polar_geometry.h); the window draws them.

#include "station/antenna/polar_geometry.h"

#include <QLabel>
#include <QList>
#include <QWidget>

namespace qaltin::station {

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
    // The pattern's pairs; a failure naming the work table when it cannot be read (the
    // diagram then draws nothing and its reading line says why).
    result<QList<std::pair<double, double>>> pairs() const;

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
