/*
 * Reads and checks what the user types for a product's weight bands. Typed text is first reduced
 * to digits and points, then turned into a number; the limit checks work on finished integers and
 * answer with a refusal or with nothing. No state is kept between calls.
 */
#include "postal/prices/qav_termek_sav.h"

namespace qaltin::postal {

namespace {

const QString outside = QStringLiteral("A megadott érték sávon kívüli !");

}  // namespace

QString qav_sav_unit(int fixar)
{
    return fixar == 2 ? QStringLiteral("Ft/km") : QStringLiteral("Ft");
}

// Blanks inside the number, signs and letters are dropped, and the first comma becomes a point: "1
// 250,50 Ft" gives "1250.50".
QString qav_sav_clean(const QString& text)
{
    QString t = text.trimmed();
    if (const qsizetype comma = t.indexOf(u','); comma >= 0)
        t[comma] = u'.';
    QString out;
    for (const QChar c : t)
        if ((c >= u'0' && c <= u'9') || c == u'.')
            out += c;
    return out;
}

std::optional<QString> qav_decimals_refusal(const QString& text, const QString& what)
{
    const QString clean = qav_sav_clean(text);
    const qsizetype point = clean.indexOf(u'.');
    if (point < 0)
        return std::nullopt;
    // Only the digits after the first point count, without their trailing zeros: "12,3400" has two
    // decimals, not four, so padding with zeros never causes a refusal.
    qsizetype end = point + 1;
    while (end < clean.size() && clean.at(end).isDigit())
        ++end;
    qsizetype last = end;
    while (last > point + 1 && clean.at(last - 1) == u'0')
        --last;
    if (last - point - 1 <= qav_price_decimals)
        return std::nullopt;
    return QStringLiteral("A(z) %1 legfeljebb %2 tizedesjeggyel tárolható, a megadott érték (%3) több tizedesjegyet tartalmaz. "
                          "Kérem, adja meg legfeljebb %2 tizedesjeggyel!")
        .arg(what)
        .arg(qav_price_decimals)
        .arg(text.trimmed());
}

// Reading stops at the first character that does not fit, including a second point: "12.5.7" gives
// 12.5. A comma stops it too, so the text should have gone through `qav_sav_clean` first. Text
// without a leading number gives 0.
double qav_sav_number(const QString& text)
{
    QString digits;
    bool point = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
        else if (c == u'.' && !point) {
            point = true;
            digits += c;
        } else
            break;
    }
    return digits.isEmpty() || digits == u"." ? 0.0 : digits.toDouble();
}

// The first broken rule wins and names the field to return to. Both ends of the allowed range are
// inside it, and a negative `ar` marks a call that checks the limits only.
std::optional<qav_sav_refusal> qav_sav_check(int limit_min, int limit_max, const qav_sav_values& v)
{
    const auto inside = [&](int x) { return x >= limit_min && x <= limit_max; };
    if (!inside(v.also))
        return qav_sav_refusal{outside, qav_sav_focus::also};
    if (!inside(v.felso))
        return qav_sav_refusal{outside, qav_sav_focus::felso};
    if (v.also == v.felso)
        return qav_sav_refusal{QStringLiteral("A két határérték nem egyezhet meg!"), qav_sav_focus::also};
    if (v.also > v.felso)
        return qav_sav_refusal{QStringLiteral("A felső határértéknek nagyobbnak kell lennie az alsónál!"), qav_sav_focus::also};
    // A limits-only call hands its VAT rate back untouched, whatever it is.
    if (v.ar >= 0 && v.afakulcs < 0)
        return qav_sav_refusal{QStringLiteral("Az ÁFA kulcs nem lehet negatív!"), qav_sav_focus::afakulcs};
    return std::nullopt;
}

// The middle of the range, rounded down by the integer division: 1001 and 5000 give 3000.
int qav_sav_ujhatar_proposal(int lower, int maximum)
{
    return (lower + maximum) / 2;
}

std::optional<QString> qav_sav_ujhatar_check(int lower, int maximum, int value)
{
    // The new limit must lie above the lower one but may equal the maximum: for 1001 and 5000,
    // anything from 1002 to 5000 is taken.
    if (value < lower + 1 || value > maximum)
        return outside;
    return std::nullopt;
}

}  // namespace qaltin::postal
