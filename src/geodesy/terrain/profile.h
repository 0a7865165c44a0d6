#pragma once
// Terrain profiles: the samples along a bearing from a start point, read from an open
// terrain model, and the great-circle distance and direction between two EOV points that a
// two-point profile runs along.

#include "geodesy/dtmszam.h"
#include "geodesy/geo_types.h"
#include "geodesy/terrain/terrain_model.h"
#include "platform/result.h"

#include <QList>

#include <vector>

namespace qaltin::geodesy::terrain {

namespace code {
inline constexpr int bad_point = -12;  // a profile point the projection cannot reach
}

// Distance in metres (not rounded) and azimuth in degrees rounded to 4 decimals, clockwise
// from north and not folded: an azimuth that rounds to 360 stays 360. Coinciding points
// give distance 0 and azimuth 0.
result<distance_bearing> tav_irany(eov_point from, eov_point to);

// The distances a profile samples: 0, s, 2s, … up to L, and L itself when the last of them
// lies more than 1 m short of it. Empty for a step that is not positive.
QList<double> profile_distances(double length, double step);

// End points along one bearing from one start point, each rounded to whole metres, the way
// "KPEOV_IRTAV_TO_VP" computes them (the start point is converted once).
class bearing_walk {
public:
    static result<bearing_walk> from(eov_point start, double bearing_deg);
    result<eov_point> at(double distance_m) const;
    // The points at ascending distances, each the very point at() gives: appended to `points`
    // up to the first that fails, whose error it answers (empty when none does). Along a
    // profile the projection changes smoothly, so the points come from a polynomial through
    // a few exactly computed ones, checked against more of them; a point whose rounding to
    // whole metres the polynomial cannot settle beyond doubt, and every point of a walk the
    // check does not pass, is computed as at() computes it.
    QString points(const QList<double>& distances, std::vector<eov_point>& points) const;

private:
    sphere_course course_;
};

struct profile_sample {
    double distance = 0;
    eov_point point;
    point_values values;
};

struct profile_run {
    std::vector<profile_sample> samples;  // those read before a failure
    terrain_status status;
    bool ok() const { return status.ok(); }
};

// Reads the samples of a profile; a failed read ends it with the read's status.
profile_run sample_profile(terrain_model& model, eov_point start, double bearing_deg, double length_m,
                           double step_m);

}  // namespace qaltin::geodesy::terrain
