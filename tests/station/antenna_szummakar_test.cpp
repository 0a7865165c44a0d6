// The composite horizontal pattern: closing a stored pattern, the directions of the result,
// interpolation, the power sum with its normalisation against hand-computed values, the
// failure codes with their messages, and the install into the antenna register's horizontal
// slot (and a work table that refuses it).

#include "station/dialogs/antenna_szummakar.h"

#include "antenna_logic_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace antenna_testing {
namespace {

using points = QList<pattern_point>;

// Pairs compare with ==, so a whole pattern can be checked in one EXPECT_EQ.
QList<std::pair<double, double>> as_pairs(const points& p)
{
    QList<std::pair<double, double>> out;
    for (const pattern_point& x : p)
        out.append({x.irany, x.csill});
    return out;
}

// Antennas and their patterns are stored through the registry session, while the composite is read
// back from the register's work table, so the tests cover the path from stored rows to installed
// slot.
class Szummakar : public AntennaRegister {
protected:
    // A stored antenna with its horizontal pattern (id irkarid, none when 0).
    qint64 antenna(const char* nev, double gain, qint64 irkarid, const points& pattern, bool dbd = false)
    {
        const qint64 id = qaltin::testing::put_row(*session_, "antenna",
                                                   {{"nev", QString::fromLatin1(nev)},
                                                    {"tipus", QStringLiteral("T")},
                                                    {"nyereseg", gain},
                                                    {"rel_dbd", dbd},
                                                    {"irkarid_hor", irkarid}});
        // Points belong to an antenna only through irkarid. Each antenna with points needs an id
        // of its own within a test, or their patterns would mix.
        for (const pattern_point& p : pattern)
            qaltin::testing::put_row(*session_, "antennairkar", {{"irkarid", irkarid}, {"irany", p.irany}, {"csill", p.csill}});
        return id;
    }
    // Both the result and the row inside it are dereferenced unchecked, so the id must be stored.
    // The failure test builds its missing antenna as a bare map for that reason.
    QVariantMap record(qint64 id) { return **session_->read_row(QStringLiteral("antenna"), QStringLiteral("antid"), id); }
    // The built pattern as the register's work table holds it.
    QList<std::pair<double, double>> built()
    {
        QList<std::pair<double, double>> out;
        // A built pattern is held under id -3, whatever id the antenna's stored pattern has. The
        // local name hides the points alias from here on.
        const auto points = logic_->points(-3);
        for (const antenna_point& p : *points)
            out.append({p.irany, p.csill});
        return out;
    }
    // Twelve points from 0 to 330; closing the pattern adds the thirteenth at 360.
    points omni(double csill = 0)
    {
        points p;
        for (int d = 0; d < 360; d += 30)
            p.append({double(d), csill});
        return p;
    }
};

TEST_F(Szummakar, StoredPatternsCloseTheirCircle)
{
    // The input is out of order: closing sorts it and repeats the value of the first point at 360.
    EXPECT_EQ(as_pairs(closed_pattern({{90, 3}, {0, 1}, {180, 5}})),
              (QList<std::pair<double, double>>{{0, 1}, {90, 3}, {180, 5}, {360, 1}}));
    // A last direction beyond 360 is brought back to 360 with its own value 4, not the 1 found at
    // 0. The next case keeps an existing 360 point even though it differs from 0.
    EXPECT_EQ(as_pairs(closed_pattern({{0, 1}, {370, 4}})), (QList<std::pair<double, double>>{{0, 1}, {360, 4}}));
    EXPECT_EQ(as_pairs(closed_pattern({{0, 1}, {360, 2}})), (QList<std::pair<double, double>>{{0, 1}, {360, 2}}));
    // A direction stored twice keeps its first point.
    EXPECT_EQ(as_pairs(closed_pattern({{0, 1}, {90, 3}, {90, 7}, {360, 1}})),
              (QList<std::pair<double, double>>{{0, 1}, {90, 3}, {360, 1}}));
}

TEST_F(Szummakar, ResultDirections)
{
    const QList<double> ten = spaced_directions(10);
    ASSERT_EQ(ten.size(), 37);
    EXPECT_EQ(ten.first(), 0);
    EXPECT_EQ(ten.at(1), 10);
    EXPECT_EQ(ten.last(), 360);
    // 360 is not a multiple of 7: the steps end at 51 * 7 = 357, and 360 is added after a shorter
    // step, giving 52 + 1 directions.
    const QList<double> seven = spaced_directions(7);
    ASSERT_EQ(seven.size(), 53);
    EXPECT_EQ(seven.at(51), 357);
    EXPECT_EQ(seven.last(), 360);
    EXPECT_EQ(spaced_directions(60), (QList<double>{0, 60, 120, 180, 240, 300, 360}));

    const points p1 = closed_pattern({{0, 0}, {90, 0}, {180, 0}});
    const points p2 = closed_pattern({{0, 0}, {100, 0}});
    EXPECT_EQ(inherited_directions(p1, p2, 45), (QList<double>{0, 45, 90, 145, 180, 360}));
    EXPECT_EQ(inherited_directions(p1, p2, 270), (QList<double>{0, 10, 90, 180, 270, 360}));
}

TEST_F(Szummakar, InterpolationBetweenTheEnclosingPoints)
{
    // Closing copies the 2 of the first point to 360, so 280, halfway between 200 and 360, gives
    // (24 + 2) / 2 = 13. Nothing encloses directions below 10, hence the empty results for 5 and
    // 0.
    const points p = closed_pattern({{10, 2}, {20, 6}, {200, 24}});
    const struct {
        double d;
        std::optional<double> a;
    } cases[] = {{10, 2}, {15, 4}, {20, 6}, {110, 15}, {200, 24}, {280, 13}, {360, 2}, {5, std::nullopt}, {0, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(interpolate(p, c.d), c.a) << c.d;
}

TEST_F(Szummakar, PowerSumAndNormalisation)
{
    composite_input in;
    in.pattern1 = closed_pattern(omni());
    // Only 0 and 180 are given, so the 10 dB at 90 degrees comes from interpolation.
    in.pattern2 = closed_pattern({{0, 0}, {180, 20}});
    in.gain1 = in.gain2 = 2.15;
    in.directions = {0, 90, 180};
    // A(d) = -10 log10(10^((2.15 - a1) / 10) + 10^((2.15 - a2) / 10)), less its smallest:
    // a2 = 0, 10, 20 gives 0, 2.6 and 3.0 dB.
    EXPECT_EQ(as_pairs(compose(in).points), (QList<std::pair<double, double>>{{0, 0}, {90, 2.6}, {180, 3.0}}));
    // Antenna II turned by 180 and fed 10 dB more: it leads at 180.
    in.irany2 = 180;
    in.pant2 = 10;
    // At 0 degrees antenna II is now read at its 180 point: 2.15 + 10 - 20 = -7.85 dB, the
    // exponent -0.785 below. At 180 it is read at its 0 point with 12.15 dB. The ratio of the two
    // sums is 10, so direction 0 lies 10 dB down; the tolerance leaves room for rounding to
    // tenths.
    const points turned = compose(in).points;
    EXPECT_EQ(turned.at(2).csill, 0);
    EXPECT_NEAR(turned.at(0).csill, 10 * std::log10((std::pow(10, 1.215) + std::pow(10, 0.215)) / (std::pow(10, 0.215) + std::pow(10, -0.785))), 0.05);
}

TEST_F(Szummakar, TwoOmnidirectionalAntennasGiveZeroEverywhere)
{
    const qint64 a = antenna("OMNI A", 5, 11, omni());
    const qint64 b = antenna("OMNI B", 0, 12, omni(3));
    qev_antenna_szummakar s(*logic_);
    s.take(1, record(a));
    s.take(2, record(b));
    // The turn and the power are arbitrary: the sum of two constant patterns is constant, and
    // subtracting its smallest value leaves 0 whatever the gains.
    s.get_irany2 = 77;
    s.get_pant2 = -20;
    ASSERT_EQ(s.szerkesztes(), 1);
    const auto rows = built();
    // An empty result would pass the loop below without checking anything.
    ASSERT_FALSE(rows.isEmpty());
    for (const auto& [irany, csill] : rows)
        EXPECT_EQ(csill, 0) << irany;
    EXPECT_EQ(logic_->slot_id(slot_hor), -3);
}

TEST_F(Szummakar, OneAntennaTwiceAtHalfACircleIsSymmetric)
{
    points p;
    // Rounded to tenths, running from 0 dB at 0 to 20 dB at 180; 60 degrees gives 10.
    for (int d = 0; d < 360; d += 10)
        p.append({double(d), std::round(20.0 * std::sin(d * M_PI / 360.0) * 10) / 10});
    const qint64 a = antenna("DIR", 8, 21, p);
    qev_antenna_szummakar s(*logic_);
    s.take(1, record(a));
    EXPECT_EQ(s.antid(2), a) << "antenna I chosen first is antenna II as well";
    // With half a turn, directions d and d + 180 add the same two attenuations in swapped order,
    // which is why the halves must match.
    s.get_irany2 = 180;
    ASSERT_EQ(s.szerkesztes(), 1);
    QMap<int, double> at;
    for (const auto& [irany, csill] : built())
        at.insert(int(irany), csill);
    // Must hold before the loop, since QMap::value gives 0 for a missing direction and two missing
    // ones would compare equal.
    ASSERT_EQ(at.size(), 37);
    for (int d = 0; d < 180; d += 10)
        EXPECT_EQ(at.value(d), at.value(d + 180)) << d;

    // The same antenna with no turn: pattern I less its smallest attenuation.
    s.get_irany2 = 0;
    ASSERT_EQ(s.szerkesztes(), 1);
    // Two equal contributions raise every direction by the same 3 dB, which the normalisation
    // removes, so the 20 dB at 180 comes back unchanged. Index 18 is 180 degrees at steps of 10.
    EXPECT_EQ(built().at(18), (std::pair<double, double>{180, 20}));
    EXPECT_EQ(built().size(), 37);
}

TEST_F(Szummakar, ADbdGainIsTurnedToDbiBeforeTheSum)
{
    // 0 dBd is 2.15 dBi: the two antennas weigh alike, as in the hand computation above.
    const qint64 a = antenna("DIPOL", 0, 31, omni(), true);
    const qint64 b = antenna("YAGI", 2.15, 32, {{0, 0}, {180, 20}});
    qev_antenna_szummakar s(*logic_);
    s.take(1, record(a));
    s.take(2, record(b));
    // Option 2 takes evenly spaced directions from get_irkoz instead of those of the patterns.
    s.rb_iranykoz = 2;
    s.get_irkoz = 90;
    ASSERT_EQ(s.szerkesztes(), 1);
    // Closing the YAGI pattern puts 0 dB at 360, so 270 interpolates to 10 dB and gives the same
    // 2.6 as 90.
    EXPECT_EQ(built(), (QList<std::pair<double, double>>{{0, 0}, {90, 2.6}, {180, 3.0}, {270, 2.6}, {360, 0}}));
}

TEST_F(Szummakar, FailuresSayWhyAndChangeNothing)
{
    qaltin::ui::message_recorder messages;
    const qint64 good = antenna("JO", 0, 41, omni());
    // Three unusable patterns: NINCS has no pattern id, URES has an id without points, and KESO
    // starts at 10 degrees, so direction 0 has nothing to interpolate from.
    const qint64 none = antenna("NINCS", 0, 0, {});
    const qint64 empty = antenna("URES", 0, 42, {});
    const qint64 late = antenna("KESO", 0, 43, {{10, 0}, {180, 3}});
    const QVariantMap gone{{QStringLiteral("antid"), 999}};
    const struct {
        QVariantMap one, two;
        double pant2;
        int option;
        int code;
        QString text;
    } cases[] = {
        {{}, record(good), 0, 1, -1, QStringLiteral("Az összeszerkesztéshez előbb ki kell választani mind a két antennát!")},
        {record(good), record(good), -99.9, 1, -2, QStringLiteral("Nincs rögzítve a második antennába táplált teljesítmény!")},
        {gone, record(good), 0, 1, -3, QStringLiteral("Nem található a(z) 999 azonosítóval rendelkező antenna!")},
        {record(none), record(good), 0, 1, -4, QStringLiteral("Nincs az I. antennának vízszintes karakterisztikája!")},
        {record(empty), record(good), 0, 1, -4, QStringLiteral("Nincs az I. antennának vízszintes karakterisztikája!")},
        {record(good), gone, 0, 1, -5, QStringLiteral("Nem található a(z) 999 azonosítóval rendelkező antenna!")},
        {record(good), record(none), 0, 1, -6, QStringLiteral("Nincs az II. antennának vízszintes karakterisztikája!")},
        {record(late), record(good), 0, 2, -10, QStringLiteral("Helytelen irányköz az I. antennánál")},
        {record(late), record(good), 0, 1, -10, QStringLiteral("Helytelen irányköz az I. antennánál")},
        {record(good), record(late), 0, 2, -11, QStringLiteral("Helytelen irányköz az II. antennánál")},
    };
    // Starts from 0 so that an install by mistake would show as -3.
    logic_->set_slot_id(slot_hor, 0);
    for (const auto& c : cases) {
        messages.clear();
        qev_antenna_szummakar s(*logic_);
        // The fields are set directly because take(1, ...) also fills an unset antenna II, which
        // would blur which side is at fault.
        s.oant1 = c.one;
        s.oant2 = c.two;
        s.get_pant2 = c.pant2;
        s.rb_iranykoz = c.option;
        EXPECT_EQ(s.szerkesztes(), c.code) << c.text.toStdString();
        ASSERT_EQ(messages.messages().size(), 1) << c.code;
        EXPECT_EQ(messages.messages().first().text, c.text);
        EXPECT_EQ(messages.messages().first().title, QStringLiteral("Figyelem"));
        EXPECT_EQ(messages.messages().first().code, qaltin::ui::msg_warning);
        EXPECT_EQ(logic_->slot_id(slot_hor), 0);
        EXPECT_TRUE(built().isEmpty());
    }
}

TEST_F(Szummakar, InstallReplacesTheHorizontalSlotAndSparesAPatternTheVerticalShares)
{
    const qint64 a = antenna("OMNI", 0, 51, omni());
    // The antenna on screen holds stored pattern 51 in both planes.
    logic_->oantenna.insert(QStringLiteral("irkarid_hor"), 51);
    logic_->oantenna.insert(QStringLiteral("irkarid_ver"), 51);
    logic_->replace_with_rows(slot_ver, {});
    logic_->set_slot_id(slot_ver, 51);
    logic_->add_rows(slot_ver, {{0, 1}, {180, 2}});
    // Points the slot at 51 again after the rows are added, to match the id the next statement
    // gives those rows.
    logic_->set_slot_id(slot_ver, 51);
    // The added rows carry the vertical slot's own id -4; renumbered to 51 they stand for a loaded
    // stored pattern that both planes share.
    ASSERT_TRUE(logic_->work().exec(QStringLiteral("UPDATE tmpscxantirkar SET irkarid = 51 WHERE irkarid = -4")));
    qev_antenna_szummakar s(*logic_);
    s.take(1, record(a));
    ASSERT_EQ(s.szerkesztes(), 1);
    EXPECT_EQ(logic_->slot_id(slot_hor), -3);
    EXPECT_EQ(logic_->slot_id(slot_ver), 51);
    // Replacing the horizontal pattern must not delete the rows of 51 while the vertical slot
    // still uses them.
    EXPECT_EQ(logic_->points(51)->size(), 2);
    const QList<antenna_point> rows = *logic_->points(-3);
    // The twelve stored directions plus the closing 360.
    ASSERT_EQ(rows.size(), 13);
    for (const antenna_point& p : rows)
        EXPECT_EQ(p.rgbhatter, antenna_slots()[slot_hor].rgb);
    // A second build replaces the first one's rows.
    s.rb_iranykoz = 2;
    s.get_irkoz = 60;
    ASSERT_EQ(s.szerkesztes(), 1);
    // Steps of 60 give 0 to 360 in seven rows; leftovers of the first build would raise the count
    // above that.
    EXPECT_EQ(logic_->points(-3)->size(), 7);
}

TEST_F(Szummakar, AWorkTableThatRefusesTheRowsLeavesTheSlotAlone)
{
    qaltin::ui::message_recorder messages;
    const qint64 a = antenna("OMNI", 0, 61, omni());
    logic_->set_slot_id(slot_hor, -3);
    logic_->add_rows(slot_hor, {{0, 0}, {360, 0}});
    logic_->set_slot_id(slot_hor, 0);
    // Renumbers the two rows just added from -3 to 61, so the horizontal slot holds a stored
    // pattern and -3 is free for the build.
    ASSERT_TRUE(logic_->work().exec(QStringLiteral("UPDATE tmpscxantirkar SET irkarid = 61 WHERE irkarid = -3")));
    logic_->set_slot_id(slot_hor, 61);
    // Rows up to 100 degrees are accepted, so an install that inserts in direction order has
    // already written some when 120 is refused. The failure therefore comes midway and there is
    // something to undo.
    ASSERT_TRUE(logic_->work().exec(
        QStringLiteral("CREATE TRIGGER spoil BEFORE INSERT ON tmpscxantirkar WHEN new.irany > 100 BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    qev_antenna_szummakar s(*logic_);
    s.take(1, record(a));
    EXPECT_EQ(s.szerkesztes(), szummakar::install_failed);
    EXPECT_TRUE(messages.saw(QStringLiteral("Nem sikerült az összetett karakterisztika átvétele!")));
    EXPECT_EQ(logic_->slot_id(slot_hor), 61);
    // The old pattern is back with both rows, and the next check shows that none of the new rows
    // stayed behind under -3.
    EXPECT_EQ(logic_->points(61)->size(), 2);
    EXPECT_TRUE(logic_->points(-3)->isEmpty());
}

}  // namespace
}  // namespace antenna_testing
