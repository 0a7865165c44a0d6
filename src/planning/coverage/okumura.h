#pragma once
// The pieces of the Okumura field-strength pass (the pass itself is `okumura_maincalcul` of
// `qupla_fbterv_inputpara`): the choice of the reference curves, the height classes around
// an effective height, the base median field strength read from two curves, the correction
// tables' interpolation, the mobile antenna height gain and the land-cover correction.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>

#include <utility>
#include <vector>

namespace qaltin::planning::coverage {

// The curve table of a frequency (MHz): "jkoz080" below 100, "jkoz160" below 300, "jkoz450"
// below 1500; empty from 1500 on, where the method has no curves.
QString okumura_curve_table(double freki);

// The two height classes (m) whose curves bracket the effective height.
std::pair<int, int> okumura_height_classes(double heff);

// The mobile antenna height gain, dB (0 when the switch is off).
double okumura_mobile_height_gain(double vantmag, bool apply);

// The land-cover correction (dB) for the mean land-cover weight fc at fr MHz, variant 1 or 2.
double okumura_land_cover_correction(double fc, double fr, int variant);

// One row of a reference curve: its height class, distance (m) and field strength
// (dBµV/m for 1 kW radiated).
struct curve_row {
    double h = 0, d = 0, e = 0;
};
using curve = std::vector<curve_row>;

// The base median field strength along one section, read from the curves of the classes
// below (a) and above (b) the effective height. Samples come in growing distance; the
// bracket of two rows moves on while the distance lies beyond its upper row (past the last
// row the last two rows' line goes on). Both curves list the same distances, at least two.
class base_field_walk {
public:
    base_field_walk(const curve& a, const curve& b, double heff) : a_(a), b_(b), heff_(heff) {}
    double at(double tav);

private:
    double height_interpolated(size_t q) const;
    const curve& a_;
    const curve& b_;
    double heff_;
    size_t r_ = 0;
};

// A correction table (Δh → value) in growing Δh, read as the line through the two rows
// around x (the first two below, the last two beyond); 0 for an empty table, the single
// value of a one-row table.
double okumura_table_value(const std::vector<std::pair<double, double>>& table, double x);

// The fine terrain correction of a sample: its height above the window's mean against half
// the window's Δh, times the factor; 0 where Δh or the factor is 0.
double okumura_fine_correction(double tfmag, double hatlag, double jdh, double factor);

// The reference tables of the reference directory's file, each laid down from the shipped
// rows when it is missing; the error names the table's path when one cannot be had.
struct okumura_tables {
    curve all_curves;  // every row of the curve table, in stored order
    std::vector<std::pair<double, double>> jkdh, jkfdh;
    // The rows of one height class.
    curve of_class(int h) const;
};
result<okumura_tables> load_okumura_tables(const QString& refdir, const QString& curve_table);

}  // namespace qaltin::planning::coverage
