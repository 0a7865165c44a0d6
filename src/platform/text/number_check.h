#pragma once
// Checks of numbers read from outside files before they are used: a text that should hold a
// number and holds letters, and a floating value that an integer cannot hold (not a number,
// an infinity, beyond the range), are told apart from real values, so that no conversion
// from floating to integer is ever made out of range.

#include <QChar>
#include <QString>

#include <optional>

namespace qaltin::text {

// The whole text (blanks around it aside) is one number: a sign, digits with "." or the
// decimal mark and digits, an exponent "E" with its sign and digits. An empty text is none.
bool is_number(const QString& text, QChar decimal_mark = u'.');

// The value rounded (half away from zero) or truncated to an integer; nullopt when it does
// not fit a 64-bit integer (NaN, infinities, out of range).
std::optional<qint64> rounded_integer(double value);
std::optional<qint64> truncated_integer(double value);

}  // namespace qaltin::text
