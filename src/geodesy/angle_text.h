#pragma once
// Splitting decimal degrees into degrees, minutes and seconds for the texts the program
// shows. The last part is rounded or cut to a fixed number of decimals; a rounded part that
// reaches 60 is carried into the next one, so no text ever reads 60 minutes or seconds.

#include <QString>

#include <optional>

namespace qaltin::geodesy {

enum class last_part { round, cut };

// value = ±(deg + min/60 + sec/3600), sec = sec_units / 10^decimals.
struct dms_parts {
    bool negative = false;
    long long deg = 0;
    long long min = 0;
    long long sec_units = 0;
    int decimals = 0;
};

// value = ±(deg + min/60), min = min_units / 10^decimals.
struct dm_parts {
    bool negative = false;
    long long deg = 0;
    long long min_units = 0;
    int decimals = 0;
};

dms_parts split_dms(double value, int sec_decimals, last_part mode = last_part::round);
dm_parts split_dm(double value, int min_decimals, last_part mode = last_part::round);

// A fixed-decimal number held as units of 10^-decimals: the whole part zero-padded to
// whole_width digits ("08.500000" for 8500000, 6 decimals, width 2).
QString units_text(long long units, int decimals, int whole_width = 1);

// The degree part with its sign, right-aligned in width characters.
QString degree_text(bool negative, long long deg, int width);

// 47N8'39.123" — degrees, the hemisphere letter, minutes, seconds with three decimals.
QString dms_letter_text(double value, QChar letter);
// 47°08.500000' — degrees in two places, minutes with six decimals.
QString dm_sign_text(double value);
// 47°08'5.0000" — degrees in two places, whole minutes, seconds with four decimals.
QString dms_sign_text(double value);

// A numeric part of a coordinate text: blanks around are ignored and a blank part reads 0;
// nullopt when the part holds anything that is not a number.
std::optional<double> text_part_value(const QString& part);

}  // namespace qaltin::geodesy
