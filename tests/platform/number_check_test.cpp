/*
 * Checks which texts count as a number under a given decimal separator, and which doubles can be
 * turned into a qint64, by rounding or by cutting.
 */
#include "platform/text/number_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qaltin::text;

TEST(NumberCheck, ATextIsANumberOnlyWhole)
{
    struct c {
        const char* text;
        bool number;
    };
    const c cases[] = {{"12", true},      {" -1.5 ", true}, {"1,5", true},   {"+.5", true},   {"1e300", true}, {"2E-3", true},
                       {"abc", false},    {"12abc", false}, {"1e", false},   {"", false},     {".", false},    {"1.2.3", false},
                       {"NaN", false},    {"inf", false},   {"1 2", false},  {"0x10", false}, {"١٢", false}};
    // With a comma as separator the point is accepted too.
    for (const c& x : cases)
        EXPECT_EQ(is_number(QString::fromUtf8(x.text), u','), x.number) << x.text;
    EXPECT_FALSE(is_number(QStringLiteral("1;5"), u'.'));
}

TEST(NumberCheck, NoIntegerIsMadeOfWhatNoneHolds)
{
    // Halves round away from zero, while truncation drops the fraction.
    EXPECT_EQ(rounded_integer(2.5), 3);
    EXPECT_EQ(rounded_integer(-2.5), -3);
    EXPECT_EQ(truncated_integer(-2.7), -2);
    EXPECT_EQ(rounded_integer(-9223372036854775808.0), std::numeric_limits<qint64>::min());
    // -2^63 is the smallest qint64, but 2^63 is one above the largest, so it gives no value.
    for (const double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, 9223372036854775808.0, 1.2345678901234567e24}) {
        EXPECT_FALSE(rounded_integer(v).has_value()) << v;
        EXPECT_FALSE(truncated_integer(v).has_value()) << v;
    }
}
