#pragma once
// The terrain reader procedure `dtm_vez`: one call opens the terrain model, does the work
// of its type — a point read, profiles, a fan of profiles, a height grid, effective antenna
// heights — into the work tables of the work directory, and closes the model again.
//
// Its answer keeps the protocol the callers know: the four values of `dtmret`, the last of
// them a status text that is "OK", a number, "MEGSZAKIT", or an error text beginning with
// "!"; the call fails exactly when the status begins with "!".

#include "geodesy/geo_types.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace qaltin::geodesy::terrain {

struct dtmret_values {
    int fedettseg = 0;  // land cover of the point (type 1)
    int magassag = 0;   // ground height, m (type 1)
    bool hun = false;   // in-country flag (type 1)
    QString status = QStringLiteral("OK");
};

struct dtm_vez_result {
    bool ok = false;
    dtmret_values dtmret;
    std::optional<double> heff;  // types 10 (the mean) and 11, when computed
};

struct dtm_vez_options {
    // Absolute directories; an empty one comes from the running program's `path_dtmdir`,
    // `path_refdir` and `path_workdir`.
    QString dtmdir, refdir, workdir;
    // Asked after each direction, table row, grid row and effective-height row; by default
    // the program-wide `megszakitas` (after the pending key presses are handled).
    std::function<bool()> interrupted;
};

namespace dtm_type {
inline constexpr int point = 1;
inline constexpr int two_points = 2;
inline constexpr int one_direction = 3;
inline constexpr int fan = 4;
inline constexpr int tables_only = 5;
inline constexpr int grid = 6;
inline constexpr int from_table = 7;
inline constexpr int heff_fan = 10;
inline constexpr int heff_direction = 11;
}  // namespace dtm_type

// The answer of the last call; 0, 0, false and "OK" before the first.
const dtmret_values& dtmret();

// args: type, x, y, then the type's arguments p3 … p11:
//   1 –; 2 end x, end y, step; 3 length, step, direction;
//   4 length, step, first direction, last direction, direction step;
//   5 –; 6 side, spacing; 7 the name of a table of the work directory with kpeovx, kpeovy,
//   vpeovx, vpeovy, lepeskoz, kod;
//   10 as 4, then antenna height, method name ("CCIR"), start distance, negative heights
//   allowed (0 or another number; both left out: 3000 m, not allowed);
//   11 length, step, direction, antenna height, method name.
dtm_vez_result dtm_vez(const QVariantList& args, const dtm_vez_options& options = {});

// The calls the forms make.
dtm_vez_result dtm_pont(eov_point p, const dtm_vez_options& options = {});
dtm_vez_result dtm_heff(eov_point p, double length, double step, double direction, double antenna_height,
                        const dtm_vez_options& options = {});

}  // namespace qaltin::geodesy::terrain
