/*
 * Computes the polar diagram from a pattern's points and reads those points from the work table.
 * The layout fixes centre, radius and dB scale first, then derives the rings and the curve from
 * them; the mouse reading reuses the same scale, so it needs the geometry the layout returned.
 */
#include "station/antenna/polar_geometry.h"

#include "platform/db/statement_error.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace qaltin::station {

QPointF polar_point(const polar_geometry& g, double direction, double distance)
{
    const double rad = qDegreesToRadians(direction);
    return {g.centerx + distance * std::cos(rad), g.centery + distance * std::sin(rad)};
}

polar_geometry polar_layout(int width, int height, const QList<std::pair<double, double>>& input)
{
    polar_geometry g;
    g.centerx = (width - 6) / 2.0;
    g.centery = (height - 16) / 2.0;
    g.sugar = std::min(g.centerx, g.centery) - 5;
    if (input.size() < 2 || g.sugar <= 5)
        return g;
    QList<std::pair<double, double>> pairs = input;
    // The closing point takes the first pair's attenuation, so it must be added before the sort
    // can change which pair is first.
    if (pairs.last().first < 360)
        pairs.append({360.0, pairs.first().second});
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const double a1 = pairs.first().second;
    // Starting 15 above the first value keeps top above bottom even for a constant pattern, so the
    // divisions by their difference are never by zero.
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
    // With top 30, bottom 0 and a radius of 150, a pixel is 0.2 dB and the rings 0, 5 to 25 lie at
    // 150, 125 down to 25.
    for (double n = 0; n < top; n += step) {
        const double r = g.sugar - n / g.db_per_pixel;
        if (r <= 0)
            continue;
        g.ring_values.append(n);
        g.ring_radii.append(r);
    }

    auto distance = [&](double a) { return (top - a) / (top - bottom) * (g.sugar - 5) + 5; };
    g.curve.append(polar_point(g, pairs.first().first, distance(pairs.first().second)));
    for (qsizetype i = 1; i < pairs.size(); ++i) {
        const auto [d1, v1] = pairs[i - 1];
        const auto [d2, v2] = pairs[i];
        // Two points at one direction make a jump in the curve; interpolating between them would
        // divide by zero.
        if (d2 == d1)
            continue;
        for (double t = d1; t <= d2; t += 1)
            g.curve.append(polar_point(g, t, distance(v1 + (v2 - v1) * (t - d1) / (d2 - d1))));
    }
    return g;
}

QString polar_reading(const polar_geometry& g, double x, double y)
{
    const double r = std::hypot(x - g.centerx, y - g.centery);
    return QStringLiteral("%1dB").arg((g.sugar - r) * g.db_per_pixel, 7, 'f', 1);
}

result<QList<std::pair<double, double>>> polar_pairs(const db::database& work, qint64 irkarid)
{
    const auto rows = db::read_all(work, QStringLiteral("SELECT irany, csill FROM tmpscxantirkar WHERE irkarid = ? ORDER BY irany, rid"),
                                   {irkarid});
    if (!rows)
        return result<QList<std::pair<double, double>>>::failure(rows.error());
    QList<std::pair<double, double>> out;
    for (const QVariantList& row : *rows)
        out.append({row.value(0).toDouble(), row.value(1).toDouble()});
    return out;
}

}  // namespace qaltin::station
