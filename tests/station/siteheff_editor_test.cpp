// The effective-height editor's rules on its work table: the empty-list row, adding, the
// fixed directions, the shift, the mean, the EOV gate and the terrain calculation (on a tiny
// synthetic model and through a stand-in), OK and Cancel, and writes that fail.

#include "station/dialogs/siteheff_editor.h"

#include "geodesy/terrain/work_tables.h"

#include "../geodesy/terrain_test_support.h"
#include "registry_test_env.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace qaltin;
using namespace qaltin::station;
using registry::heff_row;
namespace fx = qaltin::testing::terrain_fixture;
namespace t = qaltin::geodesy::terrain;

using pairs = QList<std::pair<int, double>>;

// Flattens the editor's current list into (direction, height) pairs, so a test compares content
// and order in one expectation. The result of rows() is dereferenced unchecked, so call this only
// while the work table can be read.
pairs shown(const qev_siteheff& e)
{
    pairs out;
    const auto rows = e.rows();
    for (const qev_siteheff::row& r : *rows)
        out.append({r.irany, r.heff});
    return out;
}

// Does the same for a list handed back by OK. Nothing is sorted here, so a comparison also proves
// the order the editor chose.
pairs returned(const QList<heff_row>& rows)
{
    pairs out;
    for (const heff_row& r : rows)
        out.append({r.irany, r.heff});
    return out;
}

// A station inside the country, well within the gate.
constexpr geodesy::eov_point station{240050, 648050};

class SiteHeff : public qaltin::testing::registry_env {
protected:
    // Gives a started editor with a known call kind and a station the gate accepts. The closing
    // flag is checked before start(), so a later true value can only come from the load. EXPECT is
    // used because ASSERT cannot return from a function that has a result.
    std::unique_ptr<qev_siteheff> open(const QList<heff_row>& heights = {})
    {
        auto e = std::make_unique<qev_siteheff>();
        EXPECT_FALSE(e->kileptetes());
        e->start(heff_call_kind, heights, station);
        return e;
    }
};

TEST_F(SiteHeff, AnEmptyStationShowsTheEmptyRowAndOkHandsBackNothing)
{
    auto e = open();
    // With no heights the list still shows one placeholder row, direction -1 with height -1. It
    // must not count as data: the mean is 0, not -1, and OK returns an empty list with -999 in
    // place of a mean.
    EXPECT_EQ(shown(*e), (pairs{{-1, -1.0}}));
    EXPECT_EQ(e->heffatlag(), 0);
    const qev_siteheff::ok_answer a = e->ok();
    EXPECT_EQ(a.win_return, -999);
    EXPECT_TRUE(a.a_siteheff.isEmpty());
}

TEST_F(SiteHeff, CallersHeightsLoadAsTheyAreAndReturnAscending)
{
    // One direction twice, 0 and 360 apart, out of order.
    auto e = open({{360, 12.5}, {90, 40}, {0, 10}, {90, 41}});
    // Rows are ordered by direction, and the two rows for 90 keep the order they were given in.
    // Loading merges nothing, so 0 and 360 stay separate as well.
    EXPECT_EQ(shown(*e), (pairs{{0, 10.0}, {90, 40.0}, {90, 41.0}, {360, 12.5}}));
    EXPECT_EQ(e->heffatlag(), 25.88);  // 103.5 / 4 = 25.875
    const qev_siteheff::ok_answer a = e->ok();
    EXPECT_EQ(a.win_return, 25.88);
    EXPECT_EQ(returned(a.a_siteheff), (pairs{{0, 10.0}, {90, 40.0}, {90, 41.0}, {360, 12.5}}));
}

TEST_F(SiteHeff, AddTakesTheEmptyRowFirstThenReplacesOrAppends)
{
    auto e = open();
    // The first added height takes over the placeholder, so one row is left, not two.
    ASSERT_TRUE(e->add(360, 20));
    EXPECT_EQ(shown(*e), (pairs{{360, 20.0}}));
    ASSERT_TRUE(e->add(0, 10));
    // Direction 360 is already listed, so its 20 is replaced by 30.25. The 0 added just before is
    // a different direction and had to be appended.
    ASSERT_TRUE(e->add(360, 30.25));
    EXPECT_EQ(shown(*e), (pairs{{0, 10.0}, {360, 30.25}}));
    // The exact half 20.125 goes up to 20.13; rounding halves to the even digit would give 20.12.
    EXPECT_EQ(e->heffatlag(), 20.13);  // 40.25 / 2 = 20.125
}

TEST_F(SiteHeff, FixedDirectionsAddOnlyWhatIsMissing)
{
    qaltin::ui::message_recorder messages;
    auto e = open();
    // A step of 30 yields 0, 30 … 330, which is 12 directions; 360 is left out because it would
    // repeat 0. The placeholder has gone too, or there would be 13 rows.
    ASSERT_TRUE(e->fill_nirany(30));
    ASSERT_EQ(e->rows()->size(), 12);
    EXPECT_EQ(e->rows()->first().irany, 0);
    EXPECT_EQ(e->rows()->last().irany, 330);
    EXPECT_EQ(e->heffatlag(), 0);
    ASSERT_TRUE(e->fill_nirany(30));
    EXPECT_EQ(e->rows()->size(), 12);

    ASSERT_TRUE(e->add(30, 45));
    ASSERT_TRUE(e->add(7, 5));  // a direction neither fill reaches
    ASSERT_TRUE(e->fill_nirany(10));
    // The step of 10 gives 36 directions, 12 of them already present, and the odd 7 makes 37. The
    // filled rows hold height 0 and do count in the mean, which is why 45 + 5 is divided by 37 and
    // not by 2.
    EXPECT_EQ(e->rows()->size(), 37);
    EXPECT_TRUE(shown(*e).contains(std::pair{30, 45.0}));
    EXPECT_TRUE(shown(*e).contains(std::pair{7, 5.0}));
    EXPECT_EQ(e->heffatlag(), 1.35);  // 50 / 37

    // A zero step would never get round the circle, so it is refused with a message before the
    // list is touched.
    EXPECT_FALSE(e->fill_nirany(0));
    EXPECT_TRUE(messages.saw(QStringLiteral("Az irányköz nem lehet kisebb, mint 1")));
    EXPECT_EQ(e->rows()->size(), 37);
}

TEST_F(SiteHeff, ShiftCountsTheValuesAndAValueAtMinus999NoLongerCounts)
{
    qaltin::ui::message_recorder messages;
    auto e = open({{0, 100}, {120, -899}, {240, 50}});
    // The given amount is subtracted: 100 becomes 0, -899 becomes -999 and 50 becomes -50. The
    // count covers the rows that held a value before the shift, so 120 is still among the 3. The
    // mean afterwards is (0 - 50) / 2 = -25.
    ASSERT_EQ(e->shift(100), 3);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages().first().text, QStringLiteral("3darab heff érték módosítva."));
    EXPECT_EQ(messages.messages().first().title, QStringLiteral("Visszajelzés"));
    EXPECT_EQ(shown(*e), (pairs{{0, 0.0}, {120, -999.0}, {240, -50.0}}));
    EXPECT_EQ(e->heffatlag(), -25);  // 120 no longer counts

    ASSERT_EQ(e->shift(-10), 2);  // the row below -999 is not shifted again
    EXPECT_EQ(shown(*e), (pairs{{0, 10.0}, {120, -999.0}, {240, -40.0}}));
    // A row at -999 stays visible in the editor but is left out of the list OK hands back.
    EXPECT_EQ(returned(e->ok().a_siteheff), (pairs{{0, 10.0}, {240, -40.0}}));
}

TEST_F(SiteHeff, AHeightTypedIntoTheGridCountsOrDropsOut)
{
    auto e = open({{0, 10}, {180, 30}});
    // Rows are addressed by their rid, not by direction, since a direction may occur twice. Index
    // 1 is direction 180, and dropping its 30 moves the mean from 20 to 10.
    ASSERT_TRUE(e->set_heff(e->rows()->at(1).rid, -999));
    EXPECT_EQ(e->heffatlag(), 10);
    const qev_siteheff::ok_answer a = e->ok();
    EXPECT_EQ(a.win_return, 10);
    EXPECT_EQ(returned(a.a_siteheff), (pairs{{0, 10.0}}));
}

TEST_F(SiteHeff, MeanOfTheRowsHoldingAValueRoundedToTwoDecimals)
{
    // The placeholder is skipped, yet a height of -1 at direction 0 counts, so the height alone
    // does not mark the empty row. Values at or below -999 are skipped, as -1200 shows. Halves go
    // away from zero: 0.03 / 2 = 0.015 becomes 0.02.
    const struct {
        QList<heff_row> rows;
        double mean;
    } cases[] = {
        {{}, 0},
        {{{-1, -1}}, 0},
        {{{0, 1}, {10, 2}, {20, 2}}, 1.67},
        {{{0, -1}, {10, -2}, {20, -2}}, -1.67},
        {{{0, 10}, {10, -999}, {20, -1200}}, 10},
        {{{0, 0.01}, {10, 0.02}}, 0.02},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(heff_mean(c.rows), c.mean) << c.rows.size();
}

TEST_F(SiteHeff, CancelHandsBackNothing)
{
    auto e = open({{0, 10}});
    ASSERT_TRUE(e->add(90, 20));
    // The code differs from the -999 that OK gives for an empty list, so a caller can tell a
    // cancelled edit from a list with no heights.
    EXPECT_EQ(e->cancel(), -2002);
}

TEST_F(SiteHeff, AnUnknownCallKindWarnsForTwentyFiveSecondsAndServesNobody)
{
    qaltin::ui::message_recorder messages;
    qev_siteheff e;
    e.start(QStringLiteral("NORMAL"), {{0, 10}}, station);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages().first().text, QStringLiteral("Ismeretlen hívást kapott a heff számító!"));
    EXPECT_EQ(messages.messages().first().timeout_ms, 25000);
    // Neither the heights nor the station of an unknown caller are taken over. The list shows the
    // placeholder, and the terrain calculation below is refused for its coordinates although the
    // station passed in was a good one.
    EXPECT_EQ(shown(e), (pairs{{-1, -1.0}}));
    e.dtmszamit({});
    EXPECT_TRUE(messages.saw(QStringLiteral("Helytelen Eov koordináták!")));
    EXPECT_EQ(e.ok().win_return, 0);

    qev_siteheff silent;
    messages.clear();
    // A call kind that is not text is ignored without a message, but it leaves the editor without
    // a caller just the same.
    silent.start(QVariant(5), {{0, 10}}, station);
    EXPECT_TRUE(messages.messages().isEmpty());
    EXPECT_FALSE(silent.has_caller());
}

TEST_F(SiteHeff, TheEovGateIncludesItsBounds)
{
    // X may run from 0 to 400000 and Y from 400000 to 990000. Each refused point breaks one bound
    // by 1 while its other coordinate is good.
    const struct {
        geodesy::eov_point p;
        bool in;
    } cases[] = {
        {{0, 400000}, true},       {{400000, 990000}, true}, {{-1, 650000}, false},
        {{400001, 650000}, false}, {{200000, 399999}, false}, {{200000, 990001}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(heff_eov_in_range(c.p), c.in) << c.p.x << " " << c.p.y;

    qaltin::ui::message_recorder messages;
    qev_siteheff e;
    e.start(heff_call_kind, {{0, 10}}, {400001, 650000});
    bool asked = false;
    // Records whether the routine is reached at all: the gate has to refuse the point before any
    // terrain work starts.
    e.terrain = [&](const QVariantList&, const t::dtm_vez_options&) {
        asked = true;
        return t::dtm_vez_result{};
    };
    EXPECT_EQ(e.dtmszamit({}), qev_siteheff::calculation::refused);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(messages.saw(QStringLiteral("Helytelen Eov koordináták!")));
    EXPECT_EQ(shown(e), (pairs{{0, 10.0}}));
}

TEST_F(SiteHeff, TerrainModelFanMergesIntoTheList)
{
    // The station's node stands 50 m above level ground.
    fx::model_dirs model;
    model.table_model({{97, QStringLiteral("t97")}},
                      [](double x, double y) { return fx::point_values{3, x == 240100 && y == 648000 ? 150 : 100, true}; });
    qaltin::ui::message_recorder messages;
    auto e = open({{0, 7}, {45, 20}});
    e->dtm_options = {model.dtm(), model.ref(), e->work_dir(), {}};
    heff_terrain_input in;
    in.iranykoz = 360;  // the single direction 0
    ASSERT_EQ(e->dtmszamit(in), qev_siteheff::calculation::merged) << messages.statuses().join(u'|').toStdString();
    // The calculated 50 replaces the 7 typed for direction 0, while 45 is not in the fan and keeps
    // its 20. The mean is (50 + 20) / 2 = 35.
    EXPECT_EQ(shown(*e), (pairs{{0, 50.0}, {45, 20.0}}));
    EXPECT_EQ(e->heffatlag(), 35);
    EXPECT_TRUE(messages.statuses().contains(QStringLiteral("Számítás befejezve.")));
}

TEST_F(SiteHeff, TerrainArgumentsFailuresAndInterruptions)
{
    heff_terrain_input in;
    in.iranykoz = 7;
    in.negativertek = false;
    // The last direction is 360 less the step, here 353. Steps of 7 from 0 therefore end at 350,
    // as the next one, 357, lies past the limit.
    const QVariantList args = heff_terrain_arguments(station, in);
    EXPECT_EQ(args, (QVariantList{10, station.x, station.y, 15000.0, 500.0, 0.0, 353.0, 7.0, 0.0, QStringLiteral("CCIR"), 3000.0, 0}));

    // A stand-in that writes a row per direction of the fan, as the routine does.
    qaltin::ui::message_recorder messages;
    auto e = open({{3, 33}});
    QString status = QStringLiteral("   12");
    bool stop = false;
    e->terrain = [&](const QVariantList& a, const t::dtm_vez_options& o) {
        t::dtm_vez_result r;
        r.dtmret.status = status;
        r.ok = !status.startsWith(u'!');
        if (stop)
            o.interrupted();
        auto db = t::open_directory_tables(o.workdir);
        EXPECT_TRUE(t::recreate_table(*db, t::work_table(QStringLiteral("tmpheff"))));
        // The rows must be committed before the routine returns, since the editor reads them from
        // the table and not from the result.
        db::transaction tx(*db);
        for (double d = a.at(5).toDouble(); d <= a.at(6).toDouble(); d += a.at(7).toDouble())
            EXPECT_TRUE(db->insert(t::work_table(QStringLiteral("tmpheff")), {{QStringLiteral("mhirany"), d}, {QStringLiteral("heffektiv"), 12.0}}));
        EXPECT_TRUE(tx.commit());
        return r;
    };
    e->dtm_options.interrupted = [&] { return stop; };
    ASSERT_EQ(e->dtmszamit(in), qev_siteheff::calculation::merged);
    // The fan has 51 directions, 350 / 7 + 1, and the typed 3 is kept beside them.
    ASSERT_EQ(e->rows()->size(), 52);  // 0, 7 … 350 and the typed 3
    EXPECT_EQ(e->rows()->at(1).irany, 3);
    EXPECT_EQ(e->rows()->last().irany, 350);

    auto f = open({{3, 33}});
    f->terrain = e->terrain;
    f->dtm_options.interrupted = e->dtm_options.interrupted;
    status = QStringLiteral("!Hiba! Nincs terepmodell");
    EXPECT_EQ(f->dtmszamit(in), qev_siteheff::calculation::failed);
    EXPECT_TRUE(messages.statuses().contains(QStringLiteral("Számítási hiba !Hiba! Nincs terepmodell")));
    status = QStringLiteral("   12");
    stop = true;
    messages.clear();
    // The routine reports success this time, but the interruption it was told about wins: nothing
    // is merged and no message box appears.
    EXPECT_EQ(f->dtmszamit(in), qev_siteheff::calculation::interrupted);
    EXPECT_TRUE(messages.messages().isEmpty());
    EXPECT_EQ(shown(*f), (pairs{{3, 33.0}}));
}

TEST_F(SiteHeff, AFailingWriteLeavesTheListAsItWasAndSaysSo)
{
    qaltin::ui::message_recorder messages;
    auto e = open({{0, 100}, {60, 50}, {120, 20}});
    // Set after the list is loaded, because the load itself inserts rows. From here on both adding
    // a direction and filling fixed directions must fail.
    ASSERT_TRUE(e->work().exec(QStringLiteral("CREATE TRIGGER spoil_insert BEFORE INSERT ON tmpscxsiteheff "
                                              "BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    // 120 is updated after 0 and 60, which must not keep their change.
    ASSERT_TRUE(e->work().exec(QStringLiteral("CREATE TRIGGER spoil_update BEFORE UPDATE ON tmpscxsiteheff WHEN old.irany = 120 "
                                              "BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    const pairs before = shown(*e);
    EXPECT_FALSE(e->add(90, 1));
    EXPECT_FALSE(e->fill_nirany(30));
    // An empty optional stands for a failed write, which a count of 0 could not express.
    EXPECT_EQ(e->shift(10), std::nullopt);
    EXPECT_EQ(shown(*e), before);
    EXPECT_EQ(e->heffatlag(), 56.67);
    // One message for each of the three refused changes.
    EXPECT_EQ(messages.messages().size(), 3);
    EXPECT_TRUE(messages.saw(QStringLiteral("Nem sikerült a heff értékek módosítása, a lista változatlan maradt.")));
    EXPECT_FALSE(messages.saw(QStringLiteral("darab heff érték módosítva.")));
    EXPECT_EQ(returned(e->ok().a_siteheff), (pairs{{0, 100.0}, {60, 50.0}, {120, 20.0}}));
}

// The work table renamed by another program: the list cannot be read, which is no empty
// list. A shift shifts nothing and says so; OK hands back nothing and the editor stays, so
// the station keeps its heights.
TEST_F(SiteHeff, AListThatCannotBeReadIsNeverHandedBackOrShiftedAsEmpty)
{
    const struct {
        const char* step;
        std::function<void(qev_siteheff&)> run;
    } cases[] = {
        {"shift", [](qev_siteheff& e) { EXPECT_EQ(e.shift(10), std::nullopt); }},
        {"ok",
         [](qev_siteheff& e) {
             const qev_siteheff::ok_answer a = e.ok();
             // The flag is what separates this answer from a station that has no heights; the
             // empty list looks the same in both cases.
             EXPECT_TRUE(a.failed);
             EXPECT_TRUE(a.a_siteheff.isEmpty());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        qaltin::ui::message_recorder messages;
        auto e = open({{0, 100}, {60, 50}});
        const pairs before = shown(*e);
        ASSERT_TRUE(e->work().exec(QStringLiteral("ALTER TABLE tmpscxsiteheff RENAME TO tmpscxsiteheff_el")));
        c.run(*e);
        EXPECT_TRUE(messages.saw(QStringLiteral("A(z) tmpscxsiteheff tábla nem olvasható"))) << "no message names the table";
        EXPECT_FALSE(messages.saw(QStringLiteral("darab heff érték módosítva.")));
        // Renaming the table back shows that the rows survived and that the editor still works
        // after the failed step, since OK now returns the full list.
        ASSERT_TRUE(e->work().exec(QStringLiteral("ALTER TABLE tmpscxsiteheff_el RENAME TO tmpscxsiteheff")));
        EXPECT_EQ(shown(*e), before);
        EXPECT_EQ(returned(e->ok().a_siteheff), before);
    }
}

TEST_F(SiteHeff, AFailedLoadClosesTheEditorRatherThanHandBackAPart)
{
    qaltin::ui::message_recorder messages;
    qev_siteheff e;
    // The trigger has to exist before start(), so that the load itself is what fails.
    ASSERT_TRUE(e.work().exec(QStringLiteral("CREATE TRIGGER spoil BEFORE INSERT ON tmpscxsiteheff "
                                             "BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    e.start(heff_call_kind, {{0, 10}, {90, 20}}, station);
    EXPECT_TRUE(e.kileptetes());
    EXPECT_TRUE(messages.saw(QStringLiteral("Nem sikerült a heff értékek módosítása")));
}

}  // namespace
