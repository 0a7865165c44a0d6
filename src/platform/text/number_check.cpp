/*
 * Scans a text by hand to tell whether it is one number, and converts doubles to 64-bit integers
 * behind a range check made after the fraction is dropped.
 */
#include "platform/text/number_check.h"

#include <cmath>

namespace qaltin::text {

bool is_number(const QString& text, QChar decimal_mark)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto digit = [&](qsizetype at) { return at < n && s.at(at).unicode() >= u'0' && s.at(at).unicode() <= u'9'; };
    if (i < n && (s.at(i) == u'+' || s.at(i) == u'-'))
        ++i;
    qsizetype digits = 0;
    while (digit(i)) {
        ++i;
        ++digits;
    }
    // Only one mark is taken: with a decimal comma, "1.234,5" stops at the comma and fails the
    // final end test.
    if (i < n && (s.at(i) == u'.' || s.at(i) == decimal_mark)) {
        ++i;
        while (digit(i)) {
            ++i;
            ++digits;
        }
    }
    // Digits on either side of the mark count, so "5." and ".5" pass while "." and "+" fail.
    if (digits == 0)
        return false;
    if (i < n && (s.at(i) == u'E' || s.at(i) == u'e')) {
        ++i;
        if (i < n && (s.at(i) == u'+' || s.at(i) == u'-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == n;
}

namespace {
// 2^63: the first value above the range; every double below it converts exactly.
constexpr double beyond = 9223372036854775808.0;

std::optional<qint64> fitting(double whole)
{
    // -2^63 itself fits and passes, 2^63 does not; casting a double out of range is undefined.
    if (!std::isfinite(whole) || whole >= beyond || whole < -beyond)
        return std::nullopt;
    return static_cast<qint64>(whole);
}
}  // namespace

std::optional<qint64> rounded_integer(double value)
{
    return std::isfinite(value) ? fitting(std::round(value)) : std::nullopt;
}

std::optional<qint64> truncated_integer(double value)
{
    return std::isfinite(value) ? fitting(std::trunc(value)) : std::nullopt;
}

}  // namespace qaltin::text
