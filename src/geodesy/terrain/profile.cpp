#include "geodesy/terrain/profile.h"

#include "platform/text/text.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace qaltin::geodesy::terrain {

result<distance_bearing> tav_irany(eov_point from, eov_point to)
{
    const result<geo_point> a = eovxy_to_latlon_fok(from);
    const result<geo_point> b = eovxy_to_latlon_fok(to);
    if (!a)
        return result<distance_bearing>::failure(a.error());
    if (!b)
        return result<distance_bearing>::failure(b.error());
    distance_bearing db = great_circle(*a, *b);
    db.azimut = text::round_to(db.azimut, 4);
    return db;
}

QList<double> profile_distances(double length, double step)
{
    QList<double> d;
    if (!(step > 0))
        return d;
    // Counted first, then filled: a profile's distances are made for every profile.
    qint64 n = 0;
    while (double(n) * step <= length)
        ++n;
    d.resize(n);
    double* out = d.data();
    for (qint64 i = 0; i < n; ++i)
        out[i] = double(i) * step;
    if (!d.isEmpty() && d.last() < length - 1)
        d.append(length);
    return d;
}

result<bearing_walk> bearing_walk::from(eov_point start, double bearing_deg)
{
    const result<geo_point> g = eovxy_to_latlon_fok(start);
    if (!g)
        return result<bearing_walk>::failure(g.error());
    bearing_walk w;
    w.course_ = course_from(*g, bearing_deg);
    return w;
}

result<eov_point> bearing_walk::at(double distance_m) const
{
    return end_point_eov(course_, distance_m);
}

namespace {

// The polynomial: Chebyshev nodes over the walk's distances, and the points that check it.
constexpr int walk_nodes = 6;
static_assert(walk_nodes >= 2);
constexpr double checks_at[] = {0.23, 0.77};
// Fewer points than this are computed one by one: the nodes would cost as much.
constexpr qsizetype fewest_for_polynomial = 4 * walk_nodes;
// The polynomial meets every check point within this (metres; the exact points themselves
// carry about 1e-9 m of rounding noise), and a coordinate this close to a half metre is
// computed exactly: a hundred times the checked error.
constexpr double checked_within = 1e-6;
constexpr double doubt = 1e-4;

// The nodes' angles and the cosines of their multiples, the same for every walk.
struct node_table {
    double angle[walk_nodes];
    double cosine[walk_nodes][walk_nodes];  // [k][j]: cos(k · angle j)
    node_table()
    {
        for (int j = 0; j < walk_nodes; ++j)
            angle[j] = std::numbers::pi * (j + 0.5) / walk_nodes;
        for (int k = 0; k < walk_nodes; ++k)
            for (int j = 0; j < walk_nodes; ++j)
                cosine[k][j] = std::cos(k * angle[j]);
    }
};

const node_table& nodes()
{
    static const node_table t;
    return t;
}

// The polynomial of both coordinates over [from, to], in powers of t (−1 at `from`, 1 at `to`).
struct series {
    double from = 0, to = 0;
    double scale = 0;  // 1 / (to - from)
    double cx[walk_nodes] = {};
    double cy[walk_nodes] = {};
    // From the coefficients of the Chebyshev series: T_k expanded in powers of t.
    void from_chebyshev(const double (&chx)[walk_nodes], const double (&chy)[walk_nodes])
    {
        double prev[walk_nodes] = {1}, cur[walk_nodes] = {0, 1};
        for (int i = 0; i < walk_nodes; ++i) {
            cx[i] = chx[0] * prev[i] + chx[1] * cur[i];
            cy[i] = chy[0] * prev[i] + chy[1] * cur[i];
        }
        for (int k = 2; k < walk_nodes; ++k) {
            // T_k = 2 t T_(k-1) − T_(k-2)
            double next[walk_nodes] = {};
            for (int i = 0; i < walk_nodes; ++i)
                next[i] = (i > 0 ? 2 * cur[i - 1] : 0) - prev[i];
            for (int i = 0; i < walk_nodes; ++i) {
                cx[i] += chx[k] * next[i];
                cy[i] += chy[k] * next[i];
                prev[i] = cur[i];
                cur[i] = next[i];
            }
        }
    }
    eov_point at(double d) const
    {
        const double t = (2 * d - from - to) * scale;
        double x = cx[walk_nodes - 1], y = cy[walk_nodes - 1];
        for (int k = walk_nodes - 2; k >= 0; --k) {
            x = x * t + cx[k];
            y = y * t + cy[k];
        }
        return {x, y};
    }
};

// The whole metres a coordinate rounds to as round_to(v, 0) rounds it, set in `metres`; false
// when a value within `doubt` of it might round otherwise (or for a value near 0, whose sign
// of zero the rounding keeps). Without a branch on the half: its side is as likely as not.
bool settled_metres(double v, double& metres)
{
    const double below = std::floor(v);
    const double fraction = v - below;
    metres = below + double(fraction > 0.5);
    const double size = std::fabs(v);
    return (std::fabs(fraction - 0.5) > doubt) & (size >= 1) & (size < 1e12);
}

}  // namespace

QString bearing_walk::points(const QList<double>& distances, std::vector<eov_point>& points) const
{
    points.reserve(points.size() + size_t(distances.size()));
    const auto one_by_one = [&] {
        for (qsizetype i = 0; i < distances.size(); ++i) {
            const result<eov_point> p = at(distances[i]);
            if (!p)
                return p.error();
            points.push_back(*p);
        }
        return QString();
    };
    if (distances.size() < fewest_for_polynomial)
        return one_by_one();
    // The polynomial answers only between its ends.
    const auto [lowest, highest] = std::minmax_element(distances.begin(), distances.end());
    if (!(*highest > *lowest) || !std::isfinite(*highest - *lowest))
        return one_by_one();
    // The exact, unrounded point at a distance.
    const auto exact = [this](double d) -> std::optional<eov_point> {
        const result<geo_point> g = sphere_end_point(course_, d);
        if (!g)
            return std::nullopt;
        const result<eov_point> p = latlon_to_eov_exact(*g);
        return p ? std::optional<eov_point>(*p) : std::nullopt;
    };
    const node_table& table = nodes();
    series w{*lowest, *highest, 1 / (*highest - *lowest)};
    double fx[walk_nodes], fy[walk_nodes];
    for (int j = 0; j < walk_nodes; ++j) {
        const std::optional<eov_point> p = exact((w.from + w.to) / 2 + (w.to - w.from) / 2 * table.cosine[1][j]);
        if (!p)
            return one_by_one();
        fx[j] = p->x;
        fy[j] = p->y;
    }
    double chx[walk_nodes], chy[walk_nodes];
    for (int k = 0; k < walk_nodes; ++k) {
        double sx = 0, sy = 0;
        for (int j = 0; j < walk_nodes; ++j) {
            sx += fx[j] * table.cosine[k][j];
            sy += fy[j] * table.cosine[k][j];
        }
        chx[k] = sx * (k == 0 ? 1.0 : 2.0) / walk_nodes;
        chy[k] = sy * (k == 0 ? 1.0 : 2.0) / walk_nodes;
    }
    w.from_chebyshev(chx, chy);
    for (const double share : checks_at) {
        const double d = w.from + (w.to - w.from) * share;
        const std::optional<eov_point> p = exact(d);
        const eov_point q = w.at(d);
        if (!p || !(std::fabs(q.x - p->x) <= checked_within) || !(std::fabs(q.y - p->y) <= checked_within))
            return one_by_one();
    }
    // The polynomial at every distance first, in a loop of nothing else; then each point
    // whose rounding it settles, the others computed exactly.
    const size_t first = points.size();
    points.resize(first + size_t(distances.size()));
    eov_point* out = points.data() + first;
    for (qsizetype i = 0; i < distances.size(); ++i)
        out[i] = w.at(distances[i]);
    for (qsizetype i = 0; i < distances.size(); ++i) {
        eov_point settled;
        if (settled_metres(out[i].x, settled.x) & settled_metres(out[i].y, settled.y)) {
            out[i] = settled;
            continue;
        }
        const result<eov_point> p = at(distances[i]);
        if (!p) {
            points.resize(first + size_t(i));
            return p.error();
        }
        out[i] = *p;
    }
    return QString();
}

profile_run sample_profile(terrain_model& model, eov_point start, double bearing_deg, double length_m,
                           double step_m)
{
    profile_run run;
    const result<bearing_walk> walk = bearing_walk::from(start, bearing_deg);
    if (!walk) {
        run.status = {code::bad_point, QStringLiteral("!Hiba! ") + walk.error()};
        return run;
    }
    const QList<double> distances = profile_distances(length_m, step_m);
    // The points first, then their reads: a read that fails ends the profile before a point
    // that could not be computed would have.
    std::vector<eov_point> points;
    const QString unreached = walk->points(distances, points);
    std::vector<point_values> values;
    run.status = model.read_all(points, values);
    run.samples.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        run.samples.push_back({distances[qsizetype(i)], points[i], values[i]});
    if (run.status.ok() && points.size() < size_t(distances.size()))
        run.status = {code::bad_point, QStringLiteral("!Hiba! ") + unreached};
    return run;
}

}  // namespace qaltin::geodesy::terrain
