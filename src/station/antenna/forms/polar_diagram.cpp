#include "station/antenna/forms/polar_diagram.h"

#include "platform/message.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace qaltin::station {

namespace {

QPointF at(const polar_geometry& g, double direction, double distance)
{
    const double rad = qDegreesToRadians(direction);
    return {g.centerx + distance * std::cos(rad), g.centery + distance * std::sin(rad)};
}

}  // namespace

polar_geometry polar_layout(int width, int height, const QList<std::pair<double, double>>& input)
{
    polar_geometry g;
    g.centerx = (width - 6) / 2.0;
    g.centery = (height - 16) / 2.0;
    g.sugar = std::min(g.centerx, g.centery) - 5;
    if (input.size() < 2 || g.sugar <= 5)
        return g;
    QList<std::pair<double, double>> pairs = input;
    if (pairs.last().first < 360)
        pairs.append({360.0, pairs.first().second});
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const double a1 = pairs.first().second;
    double top = a1 + 15;
    double bottom = a1;
    for (qsizetype i = 1; i < pairs.size(); ++i)
        top = std::max(top, pairs[i].second);
    for (const auto& p : pairs)
        bottom = std::min(bottom, p.second);
    top = top > -3 ? top + 5 : 5;
    g.top = top;
    g.bottom = bottom;
    g.db_per_pixel = std::abs(top - bottom) / g.sugar;
    g.empty = false;

    const double step = std::abs(top - bottom) > 30 ? 10 : 5;
    for (double n = 0; n < top; n += step) {
        const double r = g.sugar - n / g.db_per_pixel;
        if (r <= 0)
            continue;
        g.ring_values.append(n);
        g.ring_radii.append(r);
    }

    auto distance = [&](double a) { return (top - a) / (top - bottom) * (g.sugar - 5) + 5; };
    g.curve.append(at(g, pairs.first().first, distance(pairs.first().second)));
    for (qsizetype i = 1; i < pairs.size(); ++i) {
        const auto [d1, v1] = pairs[i - 1];
        const auto [d2, v2] = pairs[i];
        if (d2 == d1)
            continue;
        for (double t = d1; t <= d2; t += 1)
            g.curve.append(at(g, t, distance(v1 + (v2 - v1) * (t - d1) / (d2 - d1))));
    }
    return g;
}

QString polar_reading(const polar_geometry& g, double x, double y)
{
    const double r = std::hypot(x - g.centerx, y - g.centery);
    return QStringLiteral("%1dB").arg((g.sugar - r) * g.db_per_pixel, 7, 'f', 1);
}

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
    move(left, top);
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

QList<std::pair<double, double>> qupla_grafview_antdiagram::pairs() const
{
    QList<std::pair<double, double>> out;
    auto q = work_.exec(QStringLiteral("SELECT irany, csill FROM tmpscxantirkar WHERE irkarid = ? ORDER BY irany, rid"),
                        {irkarid_});
    while (q && q->next())
        out.append({q->value(0).toDouble(), q->value(1).toDouble()});
    return out;
}

void qupla_grafview_antdiagram::refresh()
{
    known_ = typeofinput_ == QStringLiteral("tmpscxantirkar");
    if (!known_) {
        ui::message(QStringLiteral("Ismeretlen megjelenítendő típus!"), ui::msg_warning, QStringLiteral("Figyelem"));
        geometry_ = polar_geometry{};
    } else {
        geometry_ = polar_layout(width(), height(), pairs());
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
    for (int d = 0; d < 360; d += 30)
        p.drawLine(QPointF(g.centerx, g.centery), at(g, d, g.sugar));
    for (double r : g.ring_radii)
        p.drawEllipse(QPointF(g.centerx, g.centery), r, r);
    p.setPen(QPen(QColor(0, 0, 255), 2));
    for (qsizetype i = 1; i < g.curve.size(); ++i)
        p.drawLine(g.curve[i - 1], g.curve[i]);
}

void qupla_grafview_antdiagram::resizeEvent(QResizeEvent*)
{
    lb_fok_db_->setGeometry(4, height() - 18, width() - 8, 16);
    refresh();
}

void qupla_grafview_antdiagram::mouseMoveEvent(QMouseEvent* event)
{
    lb_fok_db_->setText(polar_reading(geometry_, event->position().x(), event->position().y()));
}

void qupla_grafview_antdiagram::mousePressEvent(QMouseEvent*)
{
    refresh();
}

}  // namespace qaltin::station
