// The number and code texts the exchange files and fixed-width outputs share: the numeric
// value of a text with its decimal mark, STR(n, w, d) and zero-padded codes.

#include "platform/text/text.h"

#include "common/qstring_print.h"
#include "common/xorshift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>

using namespace qaltin;

TEST(NumericValue, TheLeadingCharactersMakeTheNumber)
{
    struct value_case {
        const char* text;
        QChar mark;
        double value;
    };
    const QList<value_case> cases = {
        {"  12.5 dBW", u'.', 12.5},
        {"12,5", u'.', 12.0},
        {"12,5", u',', 12.5},
        {"12.5", u',', 12.0},
        {"-3.25", u'.', -3.25},
        {"+7", u'.', 7.0},
        {".5", u'.', 0.5},
        {"1.500000E+01", u'.', 15.0},
        {"2.5e-3W", u'.', 0.0025},
        {"4E", u'.', 4.0},
        {"000123", u'.', 123.0},
        {"abc", u'.', 0.0},
        {"", u'.', 0.0},
        {"-", u'.', 0.0},
        {". 5", u'.', 0.0},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(text::numeric_value(QString::fromLatin1(c.text), c.mark), c.value);
    }
}

TEST(StrText, RightAlignedWithItsDecimals)
{
    EXPECT_EQ(text::str(12.345, 8, 2), QStringLiteral("   12.35"));
    EXPECT_EQ(text::str(7), QStringLiteral("         7"));
    EXPECT_EQ(text::str(-2.5, 5, 0), QStringLiteral("   -3"));
    // Decimals go first when the number does not fit, then the whole part stands in full.
    EXPECT_EQ(text::str(1234.567, 6, 3), QStringLiteral("1234.6"));
    EXPECT_EQ(text::str(12345678901.0, 10, 0), QStringLiteral("12345678901"));
}

TEST(RightTrim, StoredTextsLoseTrailingBlanksOnlyWhileReadTextsLoseAnyWhitespace)
{
    const QString read = QStringLiteral("  Szeged \t\r\n ");
    EXPECT_EQ(text::rtrim(read), QStringLiteral("  Szeged \t\r\n"));
    EXPECT_EQ(text::rtrim_space(read), QStringLiteral("  Szeged"));
    EXPECT_EQ(text::rtrim_space(QStringLiteral(" \t")), QString());
}

TEST(ZeroPad, CodesKeepTheirLengthOrGrowToIt)
{
    EXPECT_EQ(text::zero_pad(QStringLiteral("42"), 6), QStringLiteral("000042"));
    EXPECT_EQ(text::zero_pad(QStringLiteral(" 7 "), 4), QStringLiteral("0007"));
    EXPECT_EQ(text::zero_pad(QStringLiteral("1234567"), 4), QStringLiteral("1234567"));
    EXPECT_EQ(text::zero_pad(qint64(1234), 7), QStringLiteral("0001234"));
    EXPECT_EQ(text::zero_pad(qint64(-12), 4), QStringLiteral("-012"));
    EXPECT_EQ(text::code_number(QStringLiteral("000123")), 123);
    EXPECT_EQ(text::code_number(QStringLiteral("000000")), 0);
    EXPECT_EQ(text::code_number(QStringLiteral("AB12")), 0);
}

// Numbers are written from their own digits where they fit: the text must be the one the
// toolkit's fixed form gives the rounded value, sign, carries and long fractions included.
TEST(FormatNumber, DigitsMatchTheFixedFormOfTheRoundedValue)
{
    struct number_case {
        double value;
        int decimals;
        const char* text;
    };
    const QList<number_case> cases = {
        {0.0, 0, "0"},           {-0.0, 2, "0.00"},          {-0.004, 2, "0.00"},       {2.675, 2, "2.68"},
        {-2.675, 2, "-2.68"},    {0.5, 0, "1"},              {-0.5, 0, "-1"},           {9.9999, 3, "10.000"},
        {0.05, 1, "0.1"},        {123456.0, 0, "123456"},    {450100000.0, 0, "450100000"}, {1e10, 0, "10000000000"},
        {12.220677298947, 12, "12.220677298947"}, {-0.000001, 6, "-0.000001"}, {35.0, 3, "35.000"},
        {123456789012.5, 0, "123456789013"}, {-45.125, 2, "-45.13"},
    };
    for (const number_case& c : cases)
        EXPECT_EQ(text::format_number(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value << " " << c.decimals;

    // Spread over magnitudes and decimals, against the general path.
    qaltin::test::xorshift next;
    for (int i = 0; i < 100000; ++i) {
        const int decimals = int(next() % 16);
        const double magnitude = std::pow(10.0, double(next() % 19) - 3);
        const double value = (double(next() % 2000001) - 1000000.0) / 1000000.0 * magnitude;
        const double rounded = text::round_to(value, decimals);
        ASSERT_EQ(text::format_number(value, decimals), QString::number(rounded, 'f', decimals)) << value << " " << decimals;
    }
}

// Rounding halves away from zero on the decimal digits; a value with no more decimals than
// asked (or too large to hold them) comes back with every digit it went in with, which the
// product with a power of ten used to lose (999999999999999 became 10^15).
TEST(RoundTo, HalvesGoAwayFromZeroAndAValueWithoutExtraDecimalsStays)
{
    struct round_case {
        double value;
        int decimals;
        double rounded;
        const char* text;
    };
    const QList<round_case> cases = {
        {0.5, 0, 1.0, "1"},
        {-0.5, 0, -1.0, "-1"},
        {2.675, 2, 2.68, "2.68"},
        {-1.005, 2, -1.01, "-1.01"},
        // a sum that missed the half by the binary error still counts as the half
        {std::nextafter(1.005, 0.0), 2, 1.01, "1.01"},
        {0.1 + 0.2, 1, 0.3, "0.3"},
        {999999999999999.0, 0, 999999999999999.0, "999999999999999"},
        {-999999999999999.0, 0, -999999999999999.0, "-999999999999999"},
        {999999999999999.0, 2, 999999999999999.0, "999999999999999.00"},
        {999999999999999.4, 0, 999999999999999.0, "999999999999999"},
        {99999999999999.94, 1, 99999999999999.9, "99999999999999.9"},
        {99999999999999.5, 0, 100000000000000.0, "100000000000000"},
        {123456789012.345, 2, 123456789012.35, "123456789012.35"},
        {123456789012.345, 3, 123456789012.345, "123456789012.345"},
        {123456789012.345, 5, 123456789012.345, "123456789012.34500"},
        {123456789012.345, 0, 123456789012.0, "123456789012"},
        // 9007199254740993 has no double of its own: the nearest stays as it is
        {double(9007199254740993LL), 0, 9007199254740992.0, "9007199254740992"},
        {double(9007199254740993LL), 2, 9007199254740992.0, "9007199254740992.00"},
        {1e300, 2, 1e300, nullptr},
        {1250.0, -2, 1300.0, nullptr},
        {1200.0, -2, 1200.0, nullptr},
        {12.5, -1, 10.0, nullptr},
    };
    for (const round_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.value << " " << c.decimals);
        EXPECT_EQ(text::round_to(c.value, c.decimals), c.rounded);
        if (c.text) {
            EXPECT_EQ(text::format_number(c.value, c.decimals), QString::fromLatin1(c.text));
        }
    }
    // Negative zero keeps its sign and is written without it.
    EXPECT_TRUE(std::signbit(text::round_to(-0.0, 2)));
    EXPECT_EQ(text::format_number(-0.0, 0), QStringLiteral("0"));
    // Each value of up to 15 digits comes back as it went in when asked for its own decimals.
    qaltin::test::xorshift next;
    for (int i = 0; i < 100000; ++i) {
        const int decimals = int(next() % 8);
        const qint64 digits = qint64(next() % 1000000000000000ULL);
        const double value = double(digits) / std::pow(10.0, decimals) * (next() % 2 ? 1 : -1);
        ASSERT_EQ(text::round_to(value, decimals), value) << std::setprecision(17) << value << " " << decimals;
    }
}

// The older map's labels: each listed Hungarian letter of code page 1250 takes its PC-852
// byte, ô and Ô share ő and Ő's, ű keeps its byte, and bytes outside the list stay.
TEST(Winpc852, TheListedLettersTakeTheirPc852BytesAndOthersStay)
{
    const struct {
        const char16_t* letter;
        unsigned char byte;
    } letters[] = {{u"á", 160}, {u"Á", 181}, {u"é", 130}, {u"É", 144}, {u"í", 161}, {u"Í", 214}, {u"ó", 162},
                   {u"Ó", 224}, {u"ö", 148}, {u"Ö", 153}, {u"ő", 139}, {u"Ő", 138}, {u"ú", 163}, {u"Ú", 233},
                   {u"ü", 129}, {u"Ü", 154}, {u"Ű", 235}, {u"ô", 139}, {u"Ô", 138}, {u"ű", 251}};
    for (const auto& l : letters) {
        const QByteArray b = text::winpc852(text::encode(QString::fromUtf16(l.letter), 1250));
        ASSERT_EQ(b.size(), 1) << QString::fromUtf16(l.letter).toStdString();
        EXPECT_EQ(static_cast<unsigned char>(b[0]), l.byte) << QString::fromUtf16(l.letter).toStdString();
    }
    // Unlike a conversion to 852, other bytes of 1250 are kept: "ä" (228) stays 228 where
    // PC-852 has it at 132, and "Č" (200) stays 200.
    EXPECT_EQ(text::winpc852(QByteArray("\xE4\xC8 Gy\xF5r 1:2000000", 15)), QByteArray("\xE4\xC8 Gy\x8Br 1:2000000", 15));
    EXPECT_NE(text::winpc852(text::encode(QStringLiteral("ä"), 1250)), text::encode(QStringLiteral("ä"), 852));
}

// A field's width is checked against the length of the rounded value's text without writing
// it: the length must be that of the text, sign, carries and the general path included.
TEST(FormatNumber, TheTextsLengthIsKnownWithoutWritingIt)
{
    const QList<std::pair<double, int>> cases = {
        {0.0, 0},  {-0.0, 2},     {-0.004, 2}, {9.9999, 3}, {-9.9999, 3}, {99.995, 2}, {-0.5, 0},   {1e15, 0},
        {-1e15, 2}, {1e300, 2},   {12.5, 16},  {12.5, -1},  {std::nan(""), 2},         {HUGE_VAL, 1}, {-HUGE_VAL, 0},
    };
    for (const auto& [value, decimals] : cases) {
        const double rounded = text::round_to(value, decimals);
        EXPECT_EQ(text::format_rounded_size(rounded, decimals), text::format_rounded(rounded, decimals).size()) << value << " " << decimals;
    }
    qaltin::test::xorshift next;
    for (int i = 0; i < 100000; ++i) {
        const int decimals = int(next() % 16);
        const double magnitude = std::pow(10.0, double(next() % 19) - 3);
        const double rounded = text::round_to((double(next() % 2000001) - 1000000.0) / 1000000.0 * magnitude, decimals);
        ASSERT_EQ(text::format_rounded_size(rounded, decimals), text::format_rounded(rounded, decimals).size()) << rounded << " " << decimals;
    }
}
