#pragma once
// The composite horizontal pattern `qev_antenna_szummakar` without its widgets: two antennas
// of the register radiating together, antenna II turned by a chosen angle and fed with its
// own power. Their stored horizontal patterns are interpolated onto the directions of the
// result, the radiated powers added, and the sum normalised so that the strongest direction
// has attenuation 0. The result becomes the new, unsaved horizontal pattern (id -3) of the
// antenna on screen in the antenna register; it is stored only when that antenna is saved.

#include "station/antenna/antenna_register.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qaltin::station {

// One point of a pattern: direction in degrees, attenuation in dB below the maximum.
struct pattern_point {
    double irany = 0;
    double csill = 0;
};

// The answers of `szerkesztes`.
namespace szummakar {
inline constexpr int ok = 1;
inline constexpr int no_antenna = -1;
inline constexpr int no_power = -2;
inline constexpr int antenna1_missing = -3;
inline constexpr int pattern1_missing = -4;
inline constexpr int antenna2_missing = -5;
inline constexpr int pattern2_missing = -6;
inline constexpr int outside_pattern1 = -10;
inline constexpr int outside_pattern2 = -11;
// The antenna register's work table refused the rows (nothing changed there).
inline constexpr int install_failed = -20;
// A registry table or the work table could not be read (nothing changed).
inline constexpr int read_failed = -21;
}  // namespace szummakar

// A stored pattern as the composite uses it: the points by increasing direction, a direction
// listed more than once taken at its first point, and the circle closed at 360 (a point at
// 360 with the first point's attenuation added, or the point beyond 360 brought to 360).
QList<pattern_point> closed_pattern(QList<pattern_point> points);

// The attenuation at d by linear interpolation between the first pair of points that
// encloses it, ends included; nullopt when no pair does.
std::optional<double> interpolate(const QList<pattern_point>& pattern, double d);

// The directions of the result: those of pattern I and of pattern II turned by the
// direction of antenna II (option 1), or 0, s, 2s … closed by 360 (option 2).
QList<double> inherited_directions(const QList<pattern_point>& pattern1, const QList<pattern_point>& pattern2,
                                   double irany2);
QList<double> spaced_directions(int spacing);

// The gain of an antenna record in dBi: one relative to the half-wave dipole gains 2.15 dB.
double gain_dbi(const QVariantMap& antenna);

struct composite_input {
    QList<pattern_point> pattern1, pattern2;  // closed
    double gain1 = 0, gain2 = 0;              // dBi
    double irany2 = 0;                        // direction of antenna II from antenna I
    double pant2 = 0;                         // power into antenna II, dBW (antenna I: 0 dBW)
    QList<double> directions;
};
struct composite_result {
    int code = szummakar::ok;
    QList<pattern_point> points;  // normalised, attenuation with one decimal
};
composite_result compose(const composite_input& in);

class qev_antenna_szummakar {
public:
    // The antenna register form's rules: its registry tables, work table and slots.
    explicit qev_antenna_szummakar(antenna_register& caller);

    // The choice of antenna I (1) or II (2) through the pick list over the caller's
    // antennas; false (with "Nem történt választás!") when nothing was chosen. Choosing
    // antenna I while antenna II is not chosen makes it antenna II as well.
    bool choose(int which);
    // Takes the chosen antenna record.
    void take(int which, const QVariantMap& record);

    // "Irányköz": 1 … 60, refused with its message otherwise.
    bool set_irkoz(int spacing);

    // Builds and installs the pattern; 1 or a failure code (after its message).
    int szerkesztes();

    QVariantMap oant1, oant2;
    double get_irany2 = 0;
    double get_pant2 = 0;      // -99.9: not given
    int rb_iranykoz = 1;       // 1 inherited directions, 2 fixed spacing
    int get_irkoz = 10;
    pick_list pick;

    qint64 antid(int which) const;
    // The name and type as shown: upper case, at most 25 characters.
    QString shown_name(int which) const;
    QString shown_type(int which) const;

private:
    // The closed horizontal pattern of the antenna of this id, with its failure code.
    int load(qint64 id, int missing_code, int no_pattern_code, QList<pattern_point>& out) const;

    antenna_register& caller_;
};

}  // namespace qaltin::station
