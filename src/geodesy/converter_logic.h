#pragma once
// What the coordinate converter dialogs compute, without their widgets: the stored
// characters of the geographic texts and their masks, the general converter's three panes,
// the postal converter's cleaned free texts with the country's extent, and the answers
// handed back to the caller.

#include "geodesy/angle_text.h"
#include "geodesy/geo_types.h"
#include "platform/result.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace qaltin::geodesy {

// Mask patterns: '9' is a stored position, every other character is shown only.
inline const QString dms_mask_general = QStringLiteral("99°99'99.999\"");
inline const QString dms_mask_postal = QStringLiteral("99°99'99.9999\"");
inline const QString dm_mask = QStringLiteral("99°99.99999'");

// The Qt input mask of a pattern (digits or signs permitted, blanks allowed).
QString qt_input_mask(const QString& pattern);
QString stored_from_display(const QString& display, const QString& pattern);
QString display_from_stored(const QString& stored, const QString& pattern);

// Degrees right-aligned in two places, minutes in two digits, seconds times 1000 cut to
// five digits: nine characters. Empty when the degrees do not fit two places.
QString dms_stored(double value_deg);
// Degrees in two places, minutes in two digits, the minute's fraction times 100000 in five
// digits (cut or rounded): nine characters. Empty when the degrees do not fit.
QString dm_stored(double value_deg, last_part fraction);
// Reads the stored characters back; nullopt when a part is not a number.
std::optional<double> read_dms_stored(const QString& stored);
std::optional<double> read_dm_stored(const QString& stored);

// The call of a converter: mode and its two arguments.
struct converter_call {
    QString mode;
    QVariant arg2;
    QVariant arg3;
};

// A call argument that is a number above 0.
std::optional<double> positive_number(const QVariant& v);

// The box an answer of mode "EOV" must lie in for the callers to take it (bounds included).
inline constexpr double eov_answer_x_min = 32000;
inline constexpr double eov_answer_x_max = 400000;
inline constexpr double eov_answer_y_min = 400000;
inline constexpr double eov_answer_y_max = 999000;
// An answer of mode "EOV" as the callers take it: split at the first comma, both numbers,
// within the answer's box.
std::optional<eov_point> parse_eov_answer(const QString& answer);
// "lat, lon" in decimal degrees.
std::optional<geo_point> parse_degrees_answer(const QString& answer);

// The general converter (EOV, IUGG and WGS84 panes). Each conversion either updates every
// pane or, when it fails, leaves all of them as they were.
class general_converter {
public:
    eov_point eov{246000, 646000};
    geo_point iugg{47, 19};
    geo_point wgs{47, 19};

    outcome from_eov();   // IUGG from the dispatcher, WGS84 from the geographic point
    outcome from_iugg();  // EOV by "LALO_TO_EOV", then WGS84 from the new EOV point
    outcome from_wgs();   // EOV from the geographic point, then IUGG from it

    // The stored texts of a pane (the IUGG minute fraction is cut, the WGS84 one rounded).
    QString iugg_dms(bool latitude) const;
    QString iugg_dm(bool latitude) const;
    QString wgs_dms(bool latitude) const;
    QString wgs_dm(bool latitude) const;

    // What the form answers on "OK" in the mode; wgs_dms_lat/lon are the shown texts.
    static QString answer(const QString& mode, eov_point eov, const QString& wgs_dms_lat,
                          const QString& wgs_dms_lon);
};

// The boxes of the postal converter that are typed as free numbers.
enum class postal_box { eov_x, eov_y, fi, lambda };

struct extent {
    double low;
    double high;
};
extent postal_extent(postal_box box);
// The first comma becomes a decimal point; everything but digits and points is dropped.
QString clean_number_text(const QString& typed);
// The warning of a value outside the country's extent (ends included), or empty.
QString postal_range_warning(postal_box box, double value);

// The postal converter (EOV and WGS84 as texts).
class postal_converter {
public:
    QString eovx = QStringLiteral("246000");
    QString eovy = QStringLiteral("646000");
    QString fi = QStringLiteral("47.5000");
    QString lambda = QStringLiteral("19.0000");
    QString dms_lat, dms_lon, dm_lat, dm_lon;  // stored characters

    struct left_box {
        QString warning;    // range warning, shown without refusing the value
        outcome converted;  // failure: nothing changed but the cleaned box
    };
    // A number box was left with the typed text: cleaned, checked against the extent and
    // converted.
    left_box leave_number(postal_box box, const QString& typed);
    // A degree-minute-second or degree-minute box was left with its stored characters.
    outcome leave_dms(bool latitude, const QString& stored);
    outcome leave_dm(bool latitude, const QString& stored);

    outcome from_eov();
    outcome from_wgs();

    static QString answer(const QString& mode, const postal_converter& c);

private:
    outcome leave_degrees(bool latitude, std::optional<double> value);
    void write_texts();
};

}  // namespace qaltin::geodesy
