/*
 * Pins what a database field accepts, stores and shows, mainly through tables of declaration,
 * input and expected answer. A declaration such as "N 5.1" goes through the field() helper into a
 * field_def, and that field is handed with a value to coerce(), number_from_text() or
 * number_text(). The first two give a result to be asked ok() before its value or its error is
 * read, the last gives plain text. The later tests hold shortcuts to coerce(): a whole number must
 * end as the same real does, and a value let through unchanged must be what coerce() would have
 * stored.
 */
#include "platform/db/field_rules.h"

#include <QDate>

#include <gtest/gtest.h>

#include <limits>

using namespace qaltin::db;

namespace {

// The declaration must parse, as the result is dereferenced either way: GoogleTest's ASSERT macros
// need a function returning void, so EXPECT only reports a bad one. The fixed name "mezo" is what
// the tests look for in error texts.
field_def field(const char* decl)
{
    auto f = parse_field_type(QStringLiteral("mezo"), QString::fromLatin1(decl));
    EXPECT_TRUE(f.ok()) << decl;
    return *f;
}

}  // namespace

TEST(field_rules, writes_follow_the_field_types)
{
    // The expected value also picks the comparison: invalid for a refusal, a double for a numeric
    // comparison, anything else as text.
    struct row {
        const char* decl;
        QVariant in;
        QVariant stored;  // invalid QVariant: the write is refused
    };
    // Default-built, so isValid() is false. A QVariant holding QString() is valid though null,
    // which keeps a blank input apart from a refusal.
    const QVariant refused;
    // A number's width counts its sign and its point: -99.9 takes five places and fits N 5.1,
    // -999.9 takes six and is refused. Halves go away from zero, 12.35 to 12.4 and -12.35 to
    // -12.4. A text's width counts characters and not UTF-8 bytes, so the three accented letters
    // fit C 3.
    const row rows[] = {
        // texts: trailing blanks go, leading blanks stay, too long is refused (never cut)
        {"C 4", QStringLiteral("   1"), QStringLiteral("   1")},
        {"C 4", QStringLiteral("ab  "), QStringLiteral("ab")},
        {"C 4", QStringLiteral("abcd   "), QStringLiteral("abcd")},
        {"C 4", QStringLiteral("abcde"), refused},
        {"C 3", QStringLiteral("őűá"), QStringLiteral("őűá")},
        // numbers: rounded to the decimals, too wide is an error
        {"N 5.1", 12.34, 12.3},
        {"N 5.1", 12.35, 12.4},
        {"N 5.1", -12.35, -12.4},
        {"N 5.1", 999.94, 999.9},
        {"N 5.1", 999.96, refused},   // 1000.0 needs six places
        {"N 5.1", -99.9, -99.9},
        {"N 5.1", -999.9, refused},
        {"N 8.1", QStringLiteral("1234,5"), 1234.5},
        {"N 5.1", QStringLiteral("abc"), refused},
        {"N 5", 123.6, qlonglong(124)},
        {"N 11.5", 145.123456, 145.12346},
        {"N 10.7", 4.0 / 3.0, 1.3333333},
        {"N 5.1", QString(), 0.0},
        // a real with no more decimals than its field keeps every digit, the largest included
        {"N 15", 999999999999999.0, qlonglong(999999999999999)},
        {"N 18.2", 999999999999999.0, 999999999999999.0},
        {"N 15.2", 123456789012.345, 123456789012.35},
        // integers
        {"I", 2147483647.0, qlonglong(2147483647)},
        {"I", 2147483648.0, refused},
        {"I", -7.6, qlonglong(-8)},
        // logicals
        {"L", true, 1},
        {"L", QStringLiteral(".T."), 1},
        {"L", QStringLiteral("F"), 0},
        {"L", QStringLiteral("talán"), refused},
        // dates and times
        {"D", QDate(2026, 12, 26), QStringLiteral("2026-12-26")},
        {"D", QStringLiteral("2026.02.03"), QStringLiteral("2026-02-03")},
        {"D", QStringLiteral("2026.02.30"), refused},
        {"T", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), QStringLiteral("2026-01-02T03:04:05")},
        // memos keep their length
        {"M", QString(300, u'x'), QString(300, u'x')},
        // doubles keep their precision
        {"B 6", 0.1234567891, 0.1234567891},
    };
    for (const row& r : rows) {
        const auto got = coerce(field(r.decl), r.in);
        const std::string label = std::string(r.decl) + " <- " + r.in.toString().toStdString();
        if (!r.stored.isValid()) {
            EXPECT_FALSE(got.ok()) << label;
            // EXPECT_FALSE lets the test run on, so the error is read only when there is one.
            if (!got.ok()) {
                EXPECT_TRUE(got.error().contains(QStringLiteral("mezo"))) << label;
            }
            continue;
        }
        // The value is dereferenced below, so a wrong refusal has to end the test here.
        ASSERT_TRUE(got.ok()) << label << ": " << got.error().toStdString();
        // Reals may differ by the few last-place units EXPECT_DOUBLE_EQ allows. The rest compare
        // as text, so a logical has to be stored as 1 or 0: a bool would read "true".
        if (r.stored.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(got->toDouble(), r.stored.toDouble()) << label;
        else
            EXPECT_EQ(got->toString(), r.stored.toString()) << label;
    }
}

TEST(field_rules, a_point_in_time_is_stored_as_its_format_writes_it)
{
    // Written digit by digit for four-digit years; every year and time the same text as the
    // format gives, the milliseconds left out.
    const QList<QDateTime> times = {
        QDateTime(QDate(2026, 12, 28), QTime(0, 0)),          QDateTime(QDate(1, 1, 1), QTime(0, 0, 1)),
        QDateTime(QDate(999, 9, 9), QTime(9, 9, 9, 999)),     QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(10000, 1, 1), QTime(12, 0)),          QDateTime(QDate(-44, 3, 15), QTime(11, 30)),
        QDateTime(QDate(2024, 2, 29), QTime(7, 5, 3), Qt::UTC),
    };
    for (const QDateTime& t : times) {
        const auto got = coerce(field("T"), t);
        ASSERT_TRUE(got.ok()) << t.toString().toStdString();
        // The expected text comes from Qt's own formatting, so the years outside four digits need
        // no texts written out here.
        EXPECT_EQ(got->toString(), t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))) << t.toString().toStdString();
    }
    // A date without a time is stored as its midnight.
    EXPECT_EQ(coerce(field("T"), QDate(2026, 3, 1))->toString(), QStringLiteral("2026-03-01T00:00:00"));
}

TEST(field_rules, blank_and_invalid_dates)
{
    // A blank date is accepted and stored as null, while a blank number in the first table becomes
    // 0.0.
    const auto blank = coerce(field("D"), QString());
    ASSERT_TRUE(blank.ok());
    EXPECT_TRUE(blank->isNull());
    EXPECT_FALSE(coerce(field("D"), QStringLiteral("2026.13.01")).ok());
    EXPECT_FALSE(coerce(field("T"), QStringLiteral("tegnap")).ok());
}

// Typed text is held to stricter rules than coerce(): 12.35 for N 5.1 is rounded to 12.4 there and
// refused here, so that a typed digit isn't dropped unnoticed.
TEST(field_rules, a_typed_number_keeps_its_digits_or_is_refused)
{
    struct row {
        const char* decl;
        const char* typed;
        QVariant stored;   // invalid: refused
        const char* why;   // a part of the refusal
    };
    const QVariant refused;
    const row rows[] = {
        {"N 11.5", "7425.12345", 7425.12345, ""},
        {"N 11.5", " 7425,12345 ", 7425.12345, ""},
        {"N 11.5", "7425.1234500", 7425.12345, ""},  // zeros at the end carry nothing
        {"N 11.5", "7425.123451", refused, "legfeljebb 5 tizedesjegyet tartalmazhat, a(z) „7425.123451” 6 tizedesjegyet"},
        {"N 5.1", "12.35", refused, "legfeljebb 1 tizedesjegyet"},
        {"N 5.1", "1234.5", refused, "nem fér el a mezőben"},
        {"N 5", "12.5", refused, "egész számot vár"},
        {"N 5", "12.0", qlonglong(12), ""},
        {"I", "-7", qlonglong(-7), ""},
        {"I", "7.5", refused, "egész számot vár"},
        {"Y", "1.23456", refused, "legfeljebb 4 tizedesjegyet"},
        {"N 11.5", "1e5", refused, "„1e5” nem szám."},
        {"N 11.5", ".", refused, "nem szám"},
        {"N 11.5", "", 0.0, ""},
    };
    for (const row& r : rows) {
        const field_def f = field(r.decl);
        const auto got = number_from_text(f, QString::fromUtf8(r.typed));
        if (!r.stored.isValid()) {
            ASSERT_FALSE(got.ok()) << r.decl << " " << r.typed;
            // Each refusal opens with the field's name; the reason is then sought anywhere in the
            // text, so a row may give just a part of it.
            EXPECT_TRUE(got.error().startsWith(QStringLiteral("A(z) „mezo” mező: "))) << got.error().toStdString();
            EXPECT_TRUE(got.error().contains(QString::fromUtf8(r.why))) << got.error().toStdString();
            continue;
        }
        ASSERT_TRUE(got.ok()) << r.decl << " " << r.typed << ": " << got.error().toStdString();
        EXPECT_EQ(*got, r.stored) << r.decl << " " << r.typed;
    }
}

TEST(field_rules, a_number_is_shown_with_every_decimal_of_its_field)
{
    EXPECT_EQ(number_text(field("N 11.5"), 7425.12345), QStringLiteral("7425.12345"));
    EXPECT_EQ(number_text(field("N 11.5"), 7000.5), QStringLiteral("7000.50000"));
    // Rounded to one decimal this is zero, and the minus sign must go with the digits.
    EXPECT_EQ(number_text(field("N 6.1"), -0.04), QStringLiteral("0.0"));
    EXPECT_EQ(number_text(field("N 5"), qlonglong(12345)), QStringLiteral("12345"));
    EXPECT_EQ(number_text(field("I"), 2147483647.0), QStringLiteral("2147483647"));
    // No value shows as empty text, not as a zero.
    EXPECT_EQ(number_text(field("N 11.5"), QVariant()), QString());
    EXPECT_EQ(number_text(field("N 11.5"), QStringLiteral(" 99999.99999")), QStringLiteral("99999.99999"));
    EXPECT_EQ(number_text(field("N 12.6"), QStringLiteral("7425.1")), QStringLiteral("7425.100000"));
    // Text that is no number comes back unchanged.
    EXPECT_EQ(number_text(field("N 12.6"), QStringLiteral("s")), QStringLiteral("s"));
}

// A whole number keeps every digit when they fit its field and is refused when they do not, as
// the same number written as a real is below 2^48; above it a real has lost digits, or its
// rounding carries a last 9 over, and a whole number of 10^15 or more took a real's way (and its
// lost digits) before.
TEST(field_rules, a_whole_number_keeps_its_digits_as_the_same_real_does)
{
    // The lowest 64-bit value is written as a subtraction because its digits without the sign
    // don't fit a long long literal. With its sign it has 20 characters, just enough for N 20.
    const struct {
        const char* decl;
        std::vector<qlonglong> values;
    } cases[] = {
        {"N 1", {0, 9, 10, -1}},
        {"N 5", {99999, 100000, -9999, -10000, 0, 12345}},
        {"N 10", {9999999999LL, 10000000000LL, -999999999LL, -1000000000LL}},
        {"N 16", {999999999999999LL, -999999999999999LL, 281474976710655LL, -281474976710655LL}},
        {"N 20", {1000000000000000LL, 123456789012345678LL, -9223372036854775807LL - 1, 9223372036854775807LL}},
        {"F 6", {999999, 1000000, -99999, -100000}},
        {"I", {2147483647LL, 2147483648LL, -2147483648LL, -2147483649LL, 0, 7}},
    };
    for (const auto& c : cases) {
        const field_def f = field(c.decl);
        for (const qlonglong n : c.values) {
            const auto whole = coerce(f, QVariant(n));
            const std::string where = std::string(c.decl) + " " + std::to_string(n);
            // The expected answer is worked out apart from coerce(): an integer field goes by the
            // 32-bit range, the others by the length of the number with its sign. For N 5, -9999
            // has five characters and fits, -10000 has six and doesn't.
            const bool fits = f.type == field_type::integer ? n >= -2147483648LL && n <= 2147483647LL
                                                            : qsizetype(std::to_string(n).size()) <= f.width;
            ASSERT_EQ(whole.ok(), fits) << where;
            if (fits) {
                EXPECT_EQ(whole->typeId(), QMetaType::LongLong) << where;
                EXPECT_EQ(whole->toLongLong(), n) << where;
            }
            // Held as an int, the same.
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                const auto small = coerce(f, QVariant(int(n)));
                ASSERT_EQ(small.ok(), whole.ok()) << where;
                if (small.ok()) {
                    EXPECT_EQ(small->typeId(), QMetaType::LongLong) << where;
                    EXPECT_EQ(*small, *whole) << where;
                } else {
                    // A refusal must read the same whichever type held the number.
                    EXPECT_EQ(small.error(), whole.error()) << where;
                }
            }
            // Only numbers from -2^48 up to but not including 2^48 are compared with their real.
            // 281474976710655 is 2^48 - 1 and still takes part, 999999999999999 does not.
            if (n >= -(qlonglong(1) << 48) && n < (qlonglong(1) << 48)) {
                const auto real = coerce(f, QVariant(double(n)));
                ASSERT_EQ(whole.ok(), real.ok()) << where;
                if (whole.ok())
                    EXPECT_EQ(*whole, *real) << where;
                else
                    EXPECT_EQ(whole.error(), real.error()) << where;
            }
        }
    }
}

// A value a row's check lets through as it stands (or as the whole number an int holds) is
// exactly what coerce() answers for it, type and all; every other value is left to coerce().
TEST(field_rules, a_value_let_through_as_it_stands_is_what_coerce_stores)
{
    const char* decls[] = {"C 4", "C 1", "M", "N 3", "N 8.2", "N 1", "I", "L", "D", "T", "B 2", "Y", "F 6.2"};
    // The same declaration as the plain "N 3" in the list, with null allowed by hand, so that null
    // values meet both kinds of field.
    field_def nullable = field("N 3");
    nullable.nullable = true;
    // Values on both sides of the limits: for N 3, 999 and -99 fit while 1000 and -999 are too
    // wide. Null and empty strings stand apart, and so do numbers held as int and as qlonglong.
    const QVariant values[] = {QStringLiteral("abcd"), QStringLiteral("abcde"), QStringLiteral("ab "), QStringLiteral(" ab"), QString(),
                               QStringLiteral(""), qlonglong(999), qlonglong(-99), qlonglong(-999), qlonglong(1000),
                               qlonglong(std::numeric_limits<qint32>::max()) + 1, 7, -7, 1234, std::numeric_limits<int>::min(), 2.5, 0.0,
                               true, QVariant(), QDate(2024, 2, 29)};
    std::vector<field_def> fields;
    for (const char* d : decls)
        fields.push_back(field(d));
    fields.push_back(nullable);
    int let_through = 0;
    for (const field_def& f : fields)
        for (const QVariant& v : values) {
            const bool stands = stored_as_it_stands(f, v), whole = stored_as_whole_number(f, v);
            if (!stands && !whole)
                continue;
            ++let_through;
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(int(f.type)).arg(f.width).arg(v.toString()).toStdString());
            // The two answers exclude each other, as they promise different stored types: the
            // value's own, or a qlonglong made from an int.
            EXPECT_FALSE(stands && whole);
            const auto c = coerce(f, v);
            ASSERT_TRUE(c.ok());
            const QVariant expected = stands ? v : QVariant(qlonglong(v.toInt()));
            // The types are compared on their own because QVariant's equality converts between
            // numeric types, so an int 7 equals a qlonglong 7.
            EXPECT_EQ(c->typeId(), expected.typeId());
            EXPECT_EQ(*c, expected);
        }
    // Pairs that neither check lets through are skipped, so without this floor the test would pass
    // even if both checks refused everything.
    EXPECT_GE(let_through, 15);
}
