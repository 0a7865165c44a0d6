// The ready-made datasheet texts as golden strings: partner roles, the effective-height
// grid, the link table, filter curves, safety distances and the code patterns.

#include "station/reports/report_texts.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;

namespace {

const QString crlf = QStringLiteral("\r\n");

}  // namespace

TEST(ReportRoles, OnePartnerWithAllItsRolesAndTheCaseOfficerOnTheSenderRow)
{
    // The six numbers of n are, in order, holder, operator, payer, sender, designer and case
    // officer; 0 means the role is not filled. An expected row holds the partner, its role bits,
    // the role names joined by CRLF, and the officer.
    struct row_case {
        const char* what;
        network_partners n;
        QList<role_row> expected;
    };
    // The role bits add up: holder 2, operator 4, payer 8, sender 16, designer 64. A partner that
    // is holder, operator and payer gets 2 + 4 + 8 = 14, one that is operator and designer 4 + 64
    // = 68.
    const QList<row_case> cases{
        {"holder is also operator and payer; separate sender carries the case officer",
         {1, 1, 1, 2, 0, 5},
         {{1, 14, QStringLiteral("Tulajdonos\r\nÜzemeltető\r\nFizető"), 0}, {2, 16, QStringLiteral("Beküldő"), 5}}},
        {"sender is the holder: the officer goes on the holder's earlier row; designer is the operator",
         {1, 3, 0, 1, 3, 9},
         {{1, 18, QStringLiteral("Tulajdonos\r\nBeküldő"), 9}, {3, 68, QStringLiteral("Üzemeltető\r\nTervező"), 0}}},
        {"no holder: the roles above 0 still get rows, an officer without a sender none",
         {0, 0, 4, 0, 6, 9},
         {{4, 8, QStringLiteral("Fizető"), 0}, {6, 64, QStringLiteral("Tervező"), 0}}},
    };
    for (const row_case& c : cases)
        EXPECT_EQ(fill_tmprep_halpid(c.n), c.expected) << c.what;
    // The designer is 0 here, so comparing ids alone would find a role for partner 0. An unfilled
    // role must not count as a match.
    EXPECT_EQ(bitset_pidtipus({1, 1, 1, 2, 0, 5}, 0), 0);
}

TEST(ReportHeff, TwentyDirectionsGiveBlocksOfEighteenAndTwo)
{
    QList<heff_point> points;
    for (int i = 19; i >= 0; --i)  // stored out of order: the grid sorts them
        points.append({i * 18.0, 100.0 + i + 0.4});
    const QString text = fill_tmprep_siteheff(points);
    // The blocks are parted by CRLF and a lone LF, unlike the filter curves, which use two CRLFs.
    // Splitting on the wrong separator would give a single block.
    const QStringList blocks = text.split(QStringLiteral("\r\n\n"));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_TRUE(blocks[0].startsWith(QStringLiteral("Irány|   0|  18|  36|")));
    // One bar closes the row label and one each of the 18 directions, hence 19.
    EXPECT_EQ(blocks[0].split(crlf)[0].count(u'|'), 19);
    EXPECT_TRUE(blocks[0].split(crlf)[1].startsWith(QStringLiteral(" heff| 100| 101| 102|")));
    // The last two points are 18 * 18 = 324 and 19 * 18 = 342 degrees, with heights 118.4 and
    // 119.4 shown without decimals. The exact comparison also shows that no line break follows the
    // last block.
    EXPECT_EQ(blocks[1], QStringLiteral("Irány| 324| 342|\r\n heff| 118| 119|"));
    EXPECT_EQ(fill_tmprep_siteheff({}), QString());
    // More than 50 directions: the first 50 by direction.
    QList<heff_point> many;
    for (int i = 0; i < 60; ++i)
        many.append({double(i), 10});
    EXPECT_EQ(fill_tmprep_siteheff(many).count(QStringLiteral("|  49|")), 1);
    EXPECT_FALSE(fill_tmprep_siteheff(many).contains(QStringLiteral("|  50|")));
}

TEST(ReportLinks, HeadAndOneEntryPerMatchingPair)
{
    counter_station cs;
    cs.siteid = 42;
    cs.partnerkod = QStringLiteral("0001");
    cs.halozatkod = QStringLiteral("HAL-1");
    cs.okiratszam = QStringLiteral("OK/1");
    cs.allomaskod = QStringLiteral("B");
    cs.allomasnev = QStringLiteral("Kékes  ");
    cs.varos = QStringLiteral("Gyöngyös");
    cs.utca = QStringLiteral("Fő u. 1");
    // Pairs match crosswise: the own first value 450 meets the counter-station's second, the own
    // second value 460 its first. One agreeing half is enough, as the own row {450, 0} shows.
    // Zeros never pair up, otherwise the {0, 0} rows would add entries.
    cs.frequencies = {{460.0, 450.0}, {0, 0}, {999, 998}};
    // Two own rows match the counter-station's one frequency row: it is listed twice.
    const QString text = fill_tmprep_sitekapcsolat({{450.0, 460.0}, {450.0, 0}, {0, 0}}, {cs});
    const QStringList lines = text.split(crlf);
    // Three head lines, two entries of three lines each, and the empty piece that split leaves
    // after the closing CRLF: 10 in all.
    ASSERT_EQ(lines.size(), 3 + 2 * 3 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("Állomás Tx/Rx csatorna     | Pkód | Hkód                          | Okiratszám         "
                                       "|Ákód| Ellensid.|"));
    EXPECT_EQ(lines[1], QStringLiteral("                           | Állomás neve, telephelye"));
    EXPECT_EQ(lines[2], QString(103, u'_'));
    EXPECT_EQ(lines[3], QStringLiteral("  460.000000 /  450.000000 |0001  |HAL-1                          |OK/1                "
                                       "|B   |        42"));
    // The blanks stored after the station name are trimmed before the comma is added.
    EXPECT_EQ(lines[4], QStringLiteral("                           | Kékes, Gyöngyös, Fő u. 1"));
    EXPECT_EQ(lines[0].indexOf(u'|'), lines[3].indexOf(u'|'));
    EXPECT_EQ(lines[6], lines[3]);
    EXPECT_EQ(lines.last(), QString());

    // Without an entry the head is dropped too, so the result is wholly empty.
    EXPECT_EQ(fill_tmprep_sitekapcsolat({{0, 0}}, {cs}), QString()) << "no own frequency";
    EXPECT_EQ(fill_tmprep_sitekapcsolat({{100, 200}}, {cs}), QString()) << "nothing matches";
}

TEST(ReportFilter, FifteenPointsGiveBlocksOfTenAndFiveInOffsetOrder)
{
    QList<filter_point> points;
    // The points go in from the highest offset down, so the ascending columns below prove the
    // sorting. The first block then runs from -700 to 200 and the second from 300 to 700.
    for (int i = 7; i >= -7; --i)
        points.append({i * 100LL, i * 1.5});
    const QStringList blocks = get_char_szurokarakterisztika(points).split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_TRUE(blocks[0].startsWith(QStringLiteral("Rel.fr.|      -700|      -600|")));
    EXPECT_TRUE(blocks[0].contains(QStringLiteral("      -100|         0|       100|")));
    EXPECT_TRUE(blocks[0].split(crlf)[1].startsWith(QStringLiteral(" Csill.|    -10.50|     -9.00|")));
    EXPECT_EQ(blocks[1], QStringLiteral("Rel.fr.|       300|       400|       500|       600|       700|\r\n"
                                        " Csill.|      4.50|      6.00|      7.50|      9.00|     10.50|"));
}

TEST(ReportSafety, TextOfEveryKindOfCell)
{
    // The azimuth and the dBd flag keep their defaults, and no case below passes points, so the
    // cases differ only in power, frequency and pattern ids.
    const auto cell = [](double erp, double afr, qint64 hor, qint64 ver, QList<pattern_point> points = {}) {
        safety_cell c;
        c.erp = erp;
        c.afr = afr;
        c.irkarid_hor = hor;
        c.irkarid_ver = ver;
        c.horizontal = points;
        return c;
    };
    struct safety_case {
        const char* what;
        safety_cell c;
        QString expected;
    };
    const QString none = QStringLiteral("  Antenna karakterisztika nincs megadva.");
    // The receive-only and low-power texts stand alone, even with a horizontal pattern id set. The
    // distance grows with the square root of the power: 30 dB more is a factor of about 31.6,
    // which takes 0.15 m to 4.64 m.
    const QList<safety_case> cases{
        {"receive only", cell(-100, 450, 1, 0), QStringLiteral("Vevőre nincs értelmezve eü távolság.")},
        {"low power", cell(-20, 450, 1, 0), QStringLiteral("< 0.3m")},
        {"no pattern: the full power in every direction", cell(0, 450, 0, 0), QStringLiteral("< 0.15m.") + none},
        {"vertical pattern only: not left without a text", cell(30, 450, 0, 7), QStringLiteral("< 4.64m.") + none},
        {"horizontal id without points", cell(0, 450, 7, 0), QStringLiteral("< 0.15m.") + none},
        {"no frequency: the distance is not available", cell(0, 0, 0, 0), QStringLiteral("n/a.") + none},
    };
    for (const safety_case& c : cases)
        EXPECT_EQ(safety_text(c.c), c.expected) << c.what;
}

TEST(ReportSafety, DirectionGridLinesOfThreeEntries)
{
    safety_cell c;
    c.erp = 30;
    c.afr = 450;
    c.azimut = 350;
    c.rel_dbd = true;
    c.irkarid_hor = 1;
    const QString head1 = QStringLiteral(" Irány |  EIRP | Min.Táv|");
    const QString gap(10, u' ');
    // 36 points fill 12 lines of three, 13 with the head. The 37th opens one more line, which
    // holds a single entry.
    for (const int n : {36, 37}) {
        c.horizontal.clear();
        for (int i = 0; i < n; ++i)
            c.horizontal.append({i * 360.0 / n, 0});
        const QStringList lines = fill_tmprep_eutavolsag(c).split(crlf);
        ASSERT_EQ(lines.size(), n == 36 ? 13 : 14) << n;
        EXPECT_EQ(lines[0], head1 + gap + head1 + gap + head1);
        EXPECT_EQ(lines[1].size(), lines[0].size()) << "a full line has no trailing blanks";
        if (n == 37) {
            // A lone entry keeps the ten-blank gap after it, whereas a full line ends right at its
            // last bar.
            EXPECT_EQ(lines.last().size(), head1.size() + 10);
            EXPECT_TRUE(lines.last().endsWith(u'|' + gap));
        }
    }
    // Azimuth 350 and a point at 20 degrees face 10 degrees; EIRP 30 + 2.15 - 3.
    c.horizontal = {{20, 3}};
    const QString one = fill_tmprep_eutavolsag(c).split(crlf)[1];
    EXPECT_TRUE(one.startsWith(QStringLiteral("  10.00|  29.15|")));
    // The distance comes from safety_distance_text with the same frequency and EIRP, so this
    // checks the layout and the inputs, not the distance itself. The 2.15 dB is the step from
    // dipole to isotropic gain, asked for by rel_dbd.
    EXPECT_EQ(one, QStringLiteral("  10.00|  29.15|    ") + safety_distance_text(450, 29.15) + u'|' + gap);
    c.afr = 0;
    EXPECT_TRUE(fill_tmprep_eutavolsag(c).endsWith(QStringLiteral("     n/a|") + gap));
}

TEST(ReportFilters, CompletionAndPatternsBoundAsGlob)
{
    struct filter_case {
        QString typed;
        bool complete;
        QString filter;
        QString glob;
    };
    // Completion drops trailing blanks, keeps leading ones and adds a star unless one already ends
    // the text; with the flag off the text stays as typed. For GLOB each square bracket is wrapped
    // in a class of its own, so [ becomes [[] and ] becomes []]. The characters % and _ are
    // ordinary there and need no escape.
    const QList<filter_case> cases{
        {QString(), true, QStringLiteral("*"), QStringLiteral("*")},
        {QStringLiteral("12  "), true, QStringLiteral("12*"), QStringLiteral("12*")},
        {QStringLiteral("1?4*"), true, QStringLiteral("1?4*"), QStringLiteral("1?4*")},
        {QStringLiteral("  A"), false, QStringLiteral("  A"), QStringLiteral("  A")},
        {QStringLiteral("a%_[b]"), true, QStringLiteral("a%_[b]*"), QStringLiteral("a%_[[]b[]]*")},
    };
    for (const filter_case& c : cases) {
        EXPECT_EQ(complete_filter(c.typed, c.complete), c.filter) << c.typed.toStdString();
        // The input is the expected filter, not the result of the line above, so a failure in
        // completion does not spread to this check.
        EXPECT_EQ(filter_glob(c.filter), c.glob) << c.typed.toStdString();
    }
}
