#include "geodesy/terrain/profile.h"

#include "platform/text/text.h"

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
    for (qint64 i = 0; double(i) * step <= length; ++i)
        d.append(double(i) * step);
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
    run.samples.reserve(size_t(distances.size()));
    for (double d : distances) {
        const result<eov_point> p = walk->at(d);
        if (!p) {
            run.status = {code::bad_point, QStringLiteral("!Hiba! ") + p.error()};
            return run;
        }
        const point_read r = model.read(*p);
        if (!r.ok()) {
            run.status = r.status;
            return run;
        }
        run.samples.push_back({d, *p, r.values});
    }
    return run;
}

}  // namespace qaltin::geodesy::terrain
