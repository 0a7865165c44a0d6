/*
 * Splits an angle in decimal degrees into sign, whole degrees, minutes and seconds, builds display
 * text from those parts, and reads one typed number back. The last part is held as an integer
 * count of its smallest shown decimal, so carrying happens on exact integers before any text is
 * made. The formatters only pad and join what the split functions return.
 */
#include "geodesy/angle_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qaltin::geodesy {

namespace {

// Ten to the power of decimals; zero or less gives 1. Callers multiply the result by 60, which
// must still fit a long long.
long long scale_of(int decimals)
{
    long long s = 1;
    for (int i = 0; i < decimals; ++i)
        s *= 10;
    return s;
}

// Whole parts are taken with a tolerance far below what any text shows, so that 47.55
// degrees reads 47°33' and not 47°32'59.999".
long long whole(double v, double tolerance)
{
    return std::max(0LL, static_cast<long long>(std::floor(v + tolerance)));
}

long long to_units(double v, long long scale, last_part mode)
{
    const double scaled = v * static_cast<double>(scale);
    // The remainder can be a hair below zero when the tolerance lifted the previous part to the
    // next whole number, hence the clamp.
    if (mode == last_part::round)
        return std::max(0LL, std::llround(scaled));
    return whole(scaled, 1e-6);
}

}  // namespace

namespace {

// Sign, whole degrees and the minutes left over.
struct degree_head {
    // Kept apart from deg because -0.5 has zero whole degrees and would lose its sign.
    bool negative;
    long long deg;
    double minutes;
};

degree_head head_of(double value)
{
    const double a = std::fabs(value);
    const long long deg = whole(a, 1e-11);
    return {value < 0, deg, (a - static_cast<double>(deg)) * 60.0};
}

}  // namespace

dms_parts split_dms(double value, int sec_decimals, last_part mode)
{
    const degree_head h = head_of(value);
    dms_parts p{h.negative, h.deg, whole(h.minutes, 1e-9), 0, sec_decimals};
    const long long scale = scale_of(sec_decimals);
    p.sec_units = to_units((h.minutes - static_cast<double>(p.min)) * 60.0, scale, mode);
    // Rounding can fill the minute: 59.9996 seconds at 3 decimals become 60000 units, so they turn
    // into 0 and one more minute. Seconds must carry first, since that may bring the minutes to
    // 60.
    if (p.sec_units >= 60 * scale) {
        p.sec_units -= 60 * scale;
        ++p.min;
    }
    if (p.min >= 60) {
        p.min -= 60;
        ++p.deg;
    }
    return p;
}

dm_parts split_dm(double value, int min_decimals, last_part mode)
{
    const degree_head h = head_of(value);
    const long long scale = scale_of(min_decimals);
    dm_parts p{h.negative, h.deg, to_units(h.minutes, scale, mode), min_decimals};
    if (p.min_units >= 60 * scale) {
        p.min_units -= 60 * scale;
        ++p.deg;
    }
    return p;
}

// With 3 decimals and width 2, 5250 units give 05.250; padding the remainder keeps its leading
// zeros.
QString units_text(long long units, int decimals, int whole_width)
{
    const long long scale = scale_of(decimals);
    QString s = QString::number(units / scale).rightJustified(whole_width, u'0');
    if (decimals > 0)
        s += u'.' + QString::number(units % scale).rightJustified(decimals, u'0');
    return s;
}

// The width includes the minus sign.
QString degree_text(bool negative, long long deg, int width)
{
    const QString s = (negative ? QStringLiteral("-") : QString()) + QString::number(deg);
    return s.rightJustified(width, u' ');
}

QString dms_letter_text(double value, QChar letter)
{
    const dms_parts p = split_dms(value, 3);
    return degree_text(p.negative, p.deg, 1) + letter + QString::number(p.min) + u'\''
           + units_text(p.sec_units, 3) + u'"';
}

QString dm_sign_text(double value)
{
    const dm_parts p = split_dm(value, 6);
    return degree_text(p.negative, p.deg, 2) + u'°' + units_text(p.min_units, 6, 2) + u'\'';
}

QString dms_sign_text(double value)
{
    const dms_parts p = split_dms(value, 4);
    return degree_text(p.negative, p.deg, 2) + u'°' + QString::number(p.min).rightJustified(2, u'0')
           + u'\'' + units_text(p.sec_units, 4) + u'"';
}

std::optional<double> text_part_value(const QString& part)
{
    const QString t = part.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace qaltin::geodesy
