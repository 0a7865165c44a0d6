// The channel names of the channel-name editor: the next channel's name and frequencies.

#include "station/reports/csatornanev_logic.h"

#include "common/qstring_print.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;

TEST(ChannelNames, NextNameCountsTheDigitsAtTheEnd)
{
    // A digit run at the end is raised by one with its zero padding kept, so 0009 gives 0010, and
    // it grows when full, so 99 gives 100. Trailing spaces are dropped first. C1 gets a question
    // mark despite its digit, while CH1 counts on. In 19999999 only the last seven digits count:
    // 9999999 becomes 10000000 behind the kept 1.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("CH07"), QStringLiteral("CH08")},     {QStringLiteral("K0009"), QStringLiteral("K0010")},
        {QStringLiteral("K123"), QStringLiteral("K124")},     {QString(), QStringLiteral("?Ch0001")},
        {QStringLiteral("   "), QStringLiteral("?Ch0001")},   {QStringLiteral("AB"), QStringLiteral("AB?")},
        {QStringLiteral("C1"), QStringLiteral("C1?")},        {QStringLiteral("CHX"), QStringLiteral("CHX?")},
        {QStringLiteral("CH1  "), QStringLiteral("CH2")},     {QStringLiteral("CH99"), QStringLiteral("CH100")},
        {QStringLiteral("123"), QStringLiteral("124")},       {QStringLiteral("A12345678"), QStringLiteral("A12345679")},
        {QStringLiteral("19999999"), QStringLiteral("110000000")},  // the first of eight digits is kept
    };
    // The input name is printed on failure because all rows share this one check.
    for (const auto& [name, next] : cases)
        EXPECT_EQ(next_channel_name(name), next) << name.toStdString();
}

TEST(ChannelNames, NextChannelMovesBothFrequenciesByTheTransmitBandwidth)
{
    // The bandwidth is a million times finer in unit than the frequencies: 25000 adds 0.025 to
    // both.
    const QVariantMap ch1{{QStringLiteral("csatnev"), QStringLiteral("CH1")}, {QStringLiteral("afr"), 450.0},
                          {QStringLiteral("vfr"), 460.0}, {QStringLiteral("txsavsz"), 25000},
                          {QStringLiteral("cegnev"), QStringLiteral("Alfa")}, {QStringLiteral("rowid"), 3}};
    const QVariantMap ch2 = next_channel(ch1);
    EXPECT_EQ(ch2.value(QStringLiteral("csatnev")).toString(), QStringLiteral("CH2"));
    EXPECT_DOUBLE_EQ(ch2.value(QStringLiteral("afr")).toDouble(), 450.025);
    EXPECT_DOUBLE_EQ(ch2.value(QStringLiteral("vfr")).toDouble(), 460.025);
    EXPECT_EQ(ch2.value(QStringLiteral("cegnev")).toString(), QStringLiteral("Alfa"));
    // The other fields are carried over, but the copy must not keep the source row's identity.
    EXPECT_FALSE(ch2.contains(QStringLiteral("rowid")));
    // With zero bandwidth the step is zero, so the frequency stays put.
    QVariantMap still = ch1;
    still.insert(QStringLiteral("txsavsz"), 0);
    EXPECT_DOUBLE_EQ(next_channel(still).value(QStringLiteral("afr")).toDouble(), 450.0);
}
