#pragma once
// Effective antenna height: the antenna's height above the mean terrain between 3 and 15 km
// from the station in one direction (the CCIR definition), by the two rules the terrain
// reader keeps — one for a single direction, one for each direction of a fan — and the
// text the reader reports it in.

#include "geodesy/terrain/profile.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace qaltin::geodesy::terrain {

// The fixed window of the single-direction rule, both ends included.
inline constexpr double heff_window_from = 2999;
inline constexpr double heff_window_to = 15001;
inline constexpr double heff_default_start = 3000;
// The mean of a fan that has no direction.
inline constexpr double heff_no_rows = -9999;

// Single direction: the samples in the window up to the first one whose height is 0 or
// less; nothing when fewer than 3 were taken. A negative height becomes 0.
std::optional<double> heff_one_direction(const std::vector<profile_sample>& samples, double antenna_height);

// One direction of a fan: every sample after the first from the start distance to the end.
// A profile without such a sample counts as level ground (the antenna height).
double heff_fan_direction(const std::vector<profile_sample>& samples, double antenna_height,
                          double start_distance, bool allow_negative);

// The fan's mean: 0 when the sum is not positive, heff_no_rows without directions.
double heff_mean(const QList<double>& heffs);

// Rounded to a whole number, right-aligned in `width` characters.
QString whole_number_text(double value, int width);
// The effective height as the reader reports it: whole metres in 5 characters.
inline QString heff_text(double value) { return whole_number_text(value, 5); }

}  // namespace qaltin::geodesy::terrain
