/*
 * Decides what a value becomes on its way into a field and back out. coerce() turns a QVariant
 * into the stored form for the field's type or fails with a Hungarian message, and from_stored()
 * reads that form back. coerce() first tries two cheap checks, stored_as_it_stands() and
 * stored_as_whole_number(), and converts by type when both say no, so checks and conversion must
 * agree on what fits. Typed numbers enter through number_from_text(), which is stricter and then
 * hands over to coerce(). Refusals begin with the prefix built by field_named(), which
 * with_caption() later searches for.
 */
#include "platform/db/field_rules.h"

#include "platform/text/text.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace qaltin::db {

namespace {

// fail() and with_caption() both build the prefix here; if the two ever differed, with_caption()
// would find nothing to replace and the raw field name would stay in the message.
QString field_named(const QString& name)
{
    return QStringLiteral("A(z) „%1” mező: ").arg(name);
}

result<QVariant> fail(const field_def& f, const QString& why)
{
    return result<QVariant>::failure(field_named(f.name) + why);
}

// Empty when the value is a text that parse_number() cannot read; callers turn that into their own
// error. Types not named in the switch are read by way of their text.
std::optional<double> to_double(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:  // the common ones read in place
        return *static_cast<const double*>(v.constData());
    case QMetaType::LongLong:
        return double(*static_cast<const qlonglong*>(v.constData()));
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool() ? 1.0 : 0.0;
    default:
        return text::parse_number(v.toString());
    }
}

bool is_blank(const QVariant& v)
{
    // The numbers a row is made of are never blank.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        return false;
    // A text of blanks alone counts as blank, so "   " in a number field becomes 0 instead of an
    // error.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

}  // namespace

int field_decimals(const field_def& f)
{
    switch (f.type) {
    case field_type::numeric:
    case field_type::floating:
        return f.decimals;
    case field_type::integer:
        return 0;
    case field_type::currency:
        return 4;
    case field_type::double_:
        // A double field with 0 decimals means "no limit set", hence -1, whereas a numeric field
        // with 0 decimals holds whole numbers and answers 0 above.
        return f.decimals > 0 ? f.decimals : -1;
    default:
        return -1;
    }
}

result<QVariant> number_from_text(const field_def& f, const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return coerce(f, QString());
    static const QRegularExpression shape(QStringLiteral(R"(^[+-]?(\d*)(?:[.,](\d*))?$)"));
    const QRegularExpressionMatch m = shape.match(typed);
    // Both digit groups may be empty in the pattern, so a lone "+" or "," matches it and has to be
    // refused here; ",5" and "5," pass.
    if (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(2) == 0))
        return fail(f, QStringLiteral("„%1” nem szám.").arg(typed));
    QString digits = m.captured(2);
    // With two decimals allowed, "1,500" leaves "5" and passes, while "1,505" keeps three digits
    // and is refused. This must come before the counts below.
    while (digits.endsWith(u'0'))
        digits.chop(1);
    const int allowed = field_decimals(f);
    if (allowed == 0 && !digits.isEmpty())
        return fail(f, QStringLiteral("egész számot vár, a(z) „%1” tizedesjegyet is tartalmaz.").arg(typed));
    if (allowed > 0 && digits.size() > allowed)
        return fail(f, QStringLiteral("legfeljebb %1 tizedesjegyet tartalmazhat, a(z) „%2” %3 tizedesjegyet tartalmaz.")
                           .arg(allowed).arg(typed).arg(digits.size()));
    // Fields that answered -1 skip both limits and arrive here with all their digits. Width and
    // range are still checked by coerce().
    return coerce(f, QString(typed).replace(u',', u'.'));
}

QString number_text(const field_def& f, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const auto d = to_double(value);
    if (!d)
        return value.toString().trimmed();
    const int decimals = field_decimals(f);
    if (decimals > 0)
        return text::format_number(*d, decimals);
    // Below 9.0e15 a double holds each whole number exactly, so the digits shown are the true
    // ones. Larger values, and fields without a decimal limit, take the shortest text that reads
    // back as the same double.
    if (decimals == 0 && std::fabs(*d) < 9.0e15)
        return QString::number(qlonglong(std::llround(*d)));
    return QString::number(*d, 'g', QLocale::FloatingPointShortest);
}

QString with_caption(const QString& error, const QString& field, const QString& caption)
{
    // The blanks are trimmed again after the colons go: "Név :" becomes "Név " and then "Név".
    QString shown = caption.trimmed();
    while (shown.endsWith(u':'))
        shown.chop(1);
    QString text = error;
    // The whole prefix is replaced, not the bare name, so the same word inside a quoted value
    // further on in the message stays as typed.
    return text.replace(field_named(field), field_named(shown.trimmed()));
}

QVariant blank_value(const field_def& f)
{
    switch (f.type) {
    case field_type::character:
    case field_type::memo:
        return QString();
    case field_type::date:
    case field_type::datetime:
    case field_type::general:
        return QVariant();
    case field_type::logical:
    case field_type::integer:
        return 0;
    case field_type::numeric:
    case field_type::floating:
        // The QVariant's type follows the decimals just as in coerce() and from_stored(): double
        // with decimals, qlonglong without.
        return f.decimals ? QVariant(0.0) : QVariant(qlonglong(0));
    case field_type::double_:
    case field_type::currency:
        return 0.0;
    }
    return QVariant();
}

namespace {

// A point in time as a datetime field stores it, "yyyy-MM-ddTHH:mm:ss": the years of four
// digits written digit by digit (a row of many rows takes the same stamp), others by the format.
QString stored_datetime(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (d.year() < 1 || d.year() > 9999)
        return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    char16_t text[19];
    // Writes the value right to left and pads with zeros: put(5, 3, 2) sets '3' at position 6,
    // then '0' at position 5. A value with more digits than asked for would lose its leading ones,
    // which is why the year is checked first.
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, d.year(), 4);
    text[4] = u'-';
    put(5, d.month(), 2);
    text[7] = u'-';
    put(8, d.day(), 2);
    text[10] = u'T';
    put(11, t.hour(), 2);
    text[13] = u':';
    put(14, t.minute(), 2);
    text[16] = u':';
    put(17, t.second(), 2);
    // The buffer has no terminating zero, so the length must be given; it fills all 19 places.
    // Milliseconds and time zone are not part of the stored text.
    return QString(reinterpret_cast<const QChar*>(text), 19);
}

}  // namespace

namespace {

// The digits of a whole number, its sign counted as one.
int digits_of(qlonglong n)
{
    int size = n < 0 ? 2 : 1;
    // Negating in unsigned arithmetic keeps the smallest qlonglong, which has no positive
    // counterpart, from overflowing. For -120 the size starts at 2 and grows for 120 and 12,
    // giving 4, the length of the text "-120".
    for (unsigned long long u = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n); u >= 10; u /= 10)
        ++size;
    return size;
}

}  // namespace

// False is no refusal: it sends the value through the full conversion in coerce(), which may still
// accept it. A null for a nullable field is left to coerce() too, as the answer there is a plain
// empty QVariant.
bool stored_as_it_stands(const field_def& f, const QVariant& value)
{
    if (f.nullable && (!value.isValid() || value.isNull()))
        return false;
    switch (f.type) {
    case field_type::character:
        if (type_of(value) == QMetaType::QString) {
            const QString& t = *static_cast<const QString*>(value.constData());
            return (t.isEmpty() || t.back() != u' ') && t.size() <= f.width;
        }
        return false;
    case field_type::numeric:
    case field_type::floating:
        return f.decimals == 0 && type_of(value) == QMetaType::LongLong && digits_of(*static_cast<const qlonglong*>(value.constData())) <= f.width;
    case field_type::integer:
        if (type_of(value) == QMetaType::LongLong) {
            const qlonglong n = *static_cast<const qlonglong*>(value.constData());
            return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
        }
        return false;
    default:
        return false;
    }
}

bool stored_as_whole_number(const field_def& f, const QVariant& value)
{
    if (type_of(value) != QMetaType::Int)
        return false;
    const int n = *static_cast<const int*>(value.constData());
    // An int always lies in the range of an integer field, so width matters for numeric and
    // floating fields alone: 12345 in a field of width 4 answers false and coerce() then reports
    // the error.
    return f.type == field_type::integer || ((f.type == field_type::numeric || f.type == field_type::floating) && f.decimals == 0 && digits_of(n) <= f.width);
}

result<QVariant> coerce(const field_def& f, const QVariant& value)
{
    if (f.nullable && (!value.isValid() || value.isNull()))
        return QVariant();
    // A text with no blank at its end that fits, and a whole number whose digits fit a field of
    // no decimals, are their own values: a whole number keeps every digit (the way through a
    // real below would round one of 10^15 or more).
    if (stored_as_it_stands(f, value))
        return value;
    if (stored_as_whole_number(f, value))
        return QVariant(qlonglong(*static_cast<const int*>(value.constData())));
    switch (f.type) {
    case field_type::character: {
        // Trailing blanks go before the length is measured, so "abc  " fits a field of width 3.
        const QString s = text::rtrim(value.isNull() ? QString() : value.toString());
        if (s.size() > f.width)
            return fail(f, QStringLiteral("legfeljebb %1 karakter lehet, a megadott szöveg %2 karakter.")
                               .arg(f.width).arg(s.size()));
        return s;
    }
    case field_type::memo:
        return text::rtrim(value.isNull() ? QString() : value.toString());
    case field_type::numeric:
    case field_type::floating: {
        if (is_blank(value))
            return blank_value(f);
        const auto d = to_double(value);
        if (!d)
            return fail(f, QStringLiteral("„%1” nem szám.").arg(value.toString()));
        // The width is checked on the rounded number, since rounding can add a digit: 9.996 with
        // two decimals becomes 10.00, five characters, and no longer fits a width of 4.
        const double r = text::round_to(*d, f.decimals);
        if (text::format_rounded_size(r, f.decimals) > f.width)
            return fail(f, QStringLiteral("a(z) %1 érték nem fér el a mezőben (%2 jegy, %3 tizedes).")
                               .arg(text::format_rounded(r, f.decimals)).arg(f.width).arg(f.decimals));
        return f.decimals ? QVariant(r) : QVariant(qlonglong(r));
    }
    case field_type::integer: {
        if (is_blank(value))
            return 0;
        const auto d = to_double(value);
        if (!d)
            return fail(f, QStringLiteral("„%1” nem egész szám.").arg(value.toString()));
        // Halves round away from zero, 2.5 to 3 and -2.5 to -3. The range is tested afterwards, so
        // 2147483647.4 is still accepted.
        const double r = std::round(*d);
        if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
            return fail(f, QStringLiteral("a(z) %1 érték kívül esik az egész számok tartományán.")
                               .arg(QString::number(r, 'f', 0)));
        return qlonglong(r);
    }
    case field_type::double_:
    case field_type::currency: {
        if (is_blank(value))
            return 0.0;
        const auto d = to_double(value);
        if (!d)
            return fail(f, QStringLiteral("„%1” nem szám.").arg(value.toString()));
        // A double is stored unrounded even when the field has decimals; those matter for showing
        // and typing it. Currency is rounded to four places below.
        if (f.type == field_type::double_)
            return *d;
        const double r = text::round_to(*d, 4);
        if (std::fabs(r) > 922337203685477.0)
            return fail(f, QStringLiteral("az érték túl nagy."));
        return r;
    }
    case field_type::logical: {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        if (is_blank(value))
            return 0;
        // Numbers are tried before words, so the text "0" is false and "2" is true.
        if (const auto d = to_double(value))
            return *d != 0 ? 1 : 0;
        // Removing the points lets ".T." and ".F." match the same single letters as "T" and "F".
        const QString s = value.toString().trimmed().toUpper().remove(u'.');
        if (s == u"T" || s == u"Y" || s == u"I" || s == u"IGAZ" || s == u"TRUE")
            return 1;
        if (s == u"F" || s == u"N" || s == u"H" || s == u"HAMIS" || s == u"FALSE")
            return 0;
        return fail(f, QStringLiteral("„%1” nem logikai érték.").arg(value.toString()));
    }
    case field_type::date: {
        if (is_blank(value))
            return QVariant();
        QDate d;
        if (value.typeId() == QMetaType::QDate)
            d = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else if (const auto p = text::parse_date(value.toString()))
            d = *p;
        // A text that could not be parsed leaves d at its default, which is invalid, so this one
        // test covers all three sources.
        if (!d.isValid())
            return fail(f, QStringLiteral("„%1” nem dátum.").arg(value.toString()));
        return d.toString(Qt::ISODate);
    }
    case field_type::datetime: {
        if (is_blank(value))
            return QVariant();
        QDateTime dt;
        if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else {
            const QString s = value.toString().trimmed();
            // The formats are tried in turn, each only if the one before failed: ISO first, then
            // the dotted form with seconds, then without, as in "2024.03.05 09:07".
            dt = QDateTime::fromString(s, Qt::ISODate);
            if (!dt.isValid())
                dt = QDateTime::fromString(s, QStringLiteral("yyyy.MM.dd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime::fromString(s, QStringLiteral("yyyy.MM.dd HH:mm"));
        }
        if (!dt.isValid())
            return fail(f, QStringLiteral("„%1” nem időpont.").arg(value.toString()));
        return stored_datetime(dt);
    }
    case field_type::general:
        return value.toByteArray();
    }
    return fail(f, QStringLiteral("ismeretlen mezőtípus."));
}

// The counterpart of coerce(): the ISO texts become QDate and QDateTime again, and the 0 or 1 of a
// logical becomes a bool. A null reads as the blank value in text and number fields, but stays
// null in dates.
QVariant from_stored(const field_def& f, const QVariant& v)
{
    switch (f.type) {
    case field_type::character:
    case field_type::memo:
        return v.isNull() ? QString() : v.toString();
    case field_type::numeric:
    case field_type::floating:
        if (v.isNull())
            return blank_value(f);
        return f.decimals ? QVariant(v.toDouble()) : QVariant(v.toLongLong());
    case field_type::integer:
        return v.isNull() ? QVariant(qlonglong(0)) : QVariant(v.toLongLong());
    case field_type::double_:
    case field_type::currency:
        return v.toDouble();
    case field_type::logical:
        return v.toInt() != 0;
    case field_type::date:
        return v.isNull() ? QVariant() : QVariant(QDate::fromString(v.toString(), Qt::ISODate));
    case field_type::datetime:
        return v.isNull() ? QVariant() : QVariant(QDateTime::fromString(v.toString(), Qt::ISODate));
    case field_type::general:
        return v.toByteArray();
    }
    return v;
}

}  // namespace qaltin::db
