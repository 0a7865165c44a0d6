// The terrain sections of a coverage calculation: the tables rebuilt from the terrain
// model's raw sections with the earth bulge, the upgrade of the older head table, and the
// section figures (clearance, CCIR Δh and effective height, the Okumura window figures and
// land cover, the path angle), each checked against its formula worked here.

#include "planning/coverage/input_para.h"
#include "planning/coverage/sections.h"
#include "coverage_test_support.h"

#include "geodesy/terrain/work_tables.h"
#include "platform/db/alias_registry.h"
#include "platform/message.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace qaltin::planning::coverage {
namespace {

namespace terrain = geodesy::terrain;

struct section_fixture : coverage_environment {
    db::database work;
    qupla_fbterv_inputpara in;
    head_record head;

    section_fixture()
    {
        work = *terrain::open_directory_tables(dir("tmp"));
        for (const char* t : {"meth", "met"})
            EXPECT_TRUE(terrain::recreate_table(work, terrain::work_table(QLatin1String(t))).ok());
        in.fb_antmag = 20;
        in.ml_antmag = 1.5;
        in.fb_freki_tx = 450;
        in.fb_freki_rx = 440;
        in.calc_fstenyezo = 4.0 / 3.0;
        in.fb_antkod = QString();
        in.fill_to_proh_memvar(head);
    }

    void add_section(int n, double okirany, double oktav, double step, const std::function<double(double)>& height,
                     const std::function<int(double)>& fed = [](double) { return 0; })
    {
        const QString kod = QString::number(n);  // the raw files need not align their codes
        db::transaction tx(work);
        ASSERT_TRUE(work.insert(terrain::work_table("meth"), {{"mhkod", kod}, {"mhkpeovx", 245800}, {"mhkpeovy", 646000},
                                                              {"mhoktav", oktav}, {"mhirany", okirany},
                                                              {"mhlepkoz", step}})
                        .ok());
        for (double t = 0; t <= oktav + 1e-6; t += step)
            ASSERT_TRUE(work.insert(terrain::work_table("met"), {{"mkod", kod}, {"mtav", t}, {"mfed", fed(t)},
                                                                 {"mmag", height(t)}})
                            .ok());
        ASSERT_TRUE(tx.commit());
    }

    double head_value(const char* field, const char* kod = "   1") const
    {
        auto q = work.exec(QStringLiteral("SELECT %1 FROM metszeth WHERE kod = ?").arg(QLatin1String(field)),
                           {QString::fromLatin1(kod)});
        return q && q->next() ? q->value(0).toDouble() : -12345;
    }
    // tav → value of a field, in distance order, for one section.
    std::vector<std::pair<double, double>> samples(const char* field, const char* kod = "   1") const
    {
        std::vector<std::pair<double, double>> out;
        auto q = work.exec(QStringLiteral("SELECT tav, %1 FROM metszet WHERE kod = ? ORDER BY tav").arg(QLatin1String(field)),
                           {QString::fromLatin1(kod)});
        while (q && q->next())
            out.emplace_back(q->value(0).toDouble(), q->value(1).toDouble());
        return out;
    }
    double sample(const char* field, double tav, const char* kod = "   1") const
    {
        for (const auto& [t, v] : samples(field, kod))
            if (t == tav)
                return v;
        return -12345;
    }
};

TEST(coverage_sections, a_flat_section_gets_its_bulge_clearance_and_effective_height)
{
    section_fixture f;
    ui::message_recorder rec;
    f.add_section(1, 30, 50000, 200, [](double) { return 100.0; });
    ASSERT_TRUE(f.in.metxdbf_to_metszetxdbf(f.head));
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("proh")));
    EXPECT_EQ(f.head_value("freki"), 450);  // the higher frequency
    EXPECT_EQ(f.head_value("freki_rx"), 440);
    EXPECT_EQ(f.head_value("aantmag"), 20);
    EXPECT_EQ(f.head_value("erp"), 6);  // the power, before any gain is known
    EXPECT_EQ(f.head_value("okirany"), 30);
    auto code = f.work.exec(QStringLiteral("SELECT aantkod, vantkod FROM metszeth"));
    ASSERT_TRUE(code && code->next());
    EXPECT_EQ(code->value(0).toString(), QStringLiteral("  0"));
    EXPECT_EQ(code->value(1).toString(), QStringLiteral("  0"));
    ASSERT_EQ(f.samples("tav").size(), 251u);
    // Bulge t (L − t) / k / 12756000: 36.7 m in the middle at k = 4/3.
    EXPECT_DOUBLE_EQ(f.sample("felmag", 25000), 36.7);
    EXPECT_DOUBLE_EQ(f.sample("tfmag", 25000), 136.7);
    EXPECT_DOUBLE_EQ(f.sample("felmag", 0), 0);

    ASSERT_TRUE(f.in.metszetx_szamitasok());
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("pro")));
    EXPECT_DOUBLE_EQ(f.sample("atlatas", 0), 99.9);
    EXPECT_DOUBLE_EQ(f.sample("atlatas", 200), 99.9);
    EXPECT_DOUBLE_EQ(f.sample("cdh", 0), 50);
    EXPECT_DOUBLE_EQ(f.sample("cdh", 200), 50);
    // Δh is 50 below 20 km, then 0.8 × the spread of the terrain from 20 km to the sample
    // (up to 50 km).
    const auto tf = f.samples("tfmag");
    for (const auto& [t, cdh] : f.samples("cdh")) {
        if (t < 20000) {
            EXPECT_DOUBLE_EQ(cdh, 50) << t;
            continue;
        }
        double hi = 10, lo = 5000;
        for (const auto& [u, h] : tf)
            if (u > 10000 && u <= std::min(t, 50000.0)) {
                hi = std::max(hi, h);
                lo = std::min(lo, h);
            }
        EXPECT_NEAR(cdh, 0.8 * (hi - lo), 0.051) << t;
    }
    // The effective height over the terrain without bulge: the antenna's own 20 m.
    EXPECT_NEAR(f.head_value("heff"), 20, 0.051);
    // The path angle: 89 at the base, then atan((ha − mobile − H) / t).
    EXPECT_DOUBLE_EQ(f.sample("alfa", 0), 89);
    for (const auto& [t, h] : tf) {
        if (t > 0) {
            EXPECT_NEAR(f.sample("alfa", t), std::atan((120 - 1.5 - h) / t) * 180 / std::numbers::pi, 0.051) << t;
        }
    }
    EXPECT_TRUE(rec.saw(QStringLiteral(" 30 irányban CCIR heff számítása")));
    EXPECT_TRUE(rec.saw(QStringLiteral(" 30 irányban japán dh számítása")));
    EXPECT_TRUE(rec.saw(QStringLiteral("Alfa szög számítása  30 irányban.")));
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(coverage_sections, a_ridge_clearance_and_a_short_section_follow_their_formulas)
{
    section_fixture f;
    // 10 km at 500 m with a ridge of 300 m at 5 km; a section of 800 m rising 1 m in 10.
    f.add_section(1, 0, 10000, 500, [](double t) { return t == 5000 ? 300.0 : 100.0; });
    f.add_section(2, 10, 800, 200, [](double t) { return 100 + t / 10; });
    ASSERT_TRUE(f.in.metxdbf_to_metszetxdbf(f.head));
    ASSERT_TRUE(f.in.metszetx_szamitasok());
    const double lambda = 300.0 / 450;
    const auto tf = f.samples("tfmag");
    const double hs = 20 + tf[0].second;
    for (size_t m = 2; m < tf.size(); ++m) {
        const double tm = tf[m].first;
        const double slope = (1.5 + tf[m].second - hs) / (tm - tf[0].first);
        double clearance = 99.9;
        for (size_t n = 1; n < m; ++n) {
            const double tn = tf[n].first;
            clearance = std::min(clearance, (slope * tn + hs - tf[n].second) / std::sqrt(lambda * tn * (tm - tn) / tm));
        }
        // The field holds −9.9 at the least.
        EXPECT_NEAR(f.sample("atlatas", tm), std::max(clearance, -9.9), 0.051) << tm;
    }
    EXPECT_LT(f.sample("atlatas", 10000), 0);  // the ridge stands in the way
    EXPECT_GT(f.sample("atlatas", 4500), 0);

    // 800 m: every sample from the third (400 m) on counts for the effective height.
    EXPECT_NEAR(f.head_value("heff", "   2"), (20 + 100) - (140 + 160 + 180) / 3.0, 0.051);
}

TEST(coverage_sections, a_frequency_below_30_mhz_changes_nothing)
{
    section_fixture f;
    ui::message_recorder rec;
    f.add_section(1, 0, 5000, 500, [](double) { return 100.0; });
    f.add_section(2, 10, 5000, 500, [](double) { return 100.0; });
    f.head[QStringLiteral("freki")] = 29;
    ASSERT_TRUE(f.in.metxdbf_to_metszetxdbf(f.head));
    EXPECT_FALSE(f.in.metszetx_szamitasok());
    EXPECT_TRUE(rec.saw(QStringLiteral("Rossz a megadott frekvencia, kisebb 30 MHz-nél!!!")));
    EXPECT_EQ(f.head_value("heff"), 0);
    for (const auto& [t, v] : f.samples("atlatas"))
        EXPECT_EQ(v, 0) << t;
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("proh")));
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("pro")));
}

TEST(coverage_sections, a_failed_write_names_its_table_and_keeps_every_figure)
{
    section_fixture f;
    ui::message_recorder rec;
    f.add_section(1, 0, 5000, 500, [](double) { return 100.0; });
    ASSERT_TRUE(f.in.metxdbf_to_metszetxdbf(f.head));
    // The last pass's writes fail, as on a full disk.
    ASSERT_TRUE(f.work.exec(QStringLiteral("CREATE TRIGGER no_alfa BEFORE UPDATE OF alfa ON metszet "
                                           "BEGIN SELECT RAISE(ABORT, 'a lemez megtelt'); END"))
                    .ok());
    EXPECT_FALSE(f.in.metszetx_szamitasok());
    EXPECT_TRUE(rec.saw(QStringLiteral("A terepmetszetek jellemzői nem menthetők: A(z) metszet táblába nem írható")));
    EXPECT_EQ(f.head_value("heff"), 0);  // the first pass's figures went back too
    EXPECT_EQ(f.sample("atlatas", 0), 0);
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("pro")));
}

TEST(coverage_sections, the_older_head_table_is_upgraded_once)
{
    section_fixture f;
    ui::message_recorder rec;
    const db::catalogue old = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/work.schema"));
    ASSERT_TRUE(f.work.create_table(*old.table("metszeth")).ok());
    ASSERT_TRUE(f.work.insert(*old.table("metszeth"), {{"kod", "   7"}, {"kpnev", "Régi"}, {"freki", 160.5}}).ok());
    ASSERT_TRUE(f.in.use_metszetx_alias_prox());
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("proh")));
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("pro")));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text,
              QStringLiteral("A Te régi verziós számítási táblád átkonvertálom az új formára a bill. után"));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Verzió váltás"));
    EXPECT_EQ(f.head_value("freki", "   7"), 160.5);
    EXPECT_EQ(f.head_value("freki_rx", "   7"), 0);
    EXPECT_TRUE(f.work.table_exists(QStringLiteral("metszeth_old")));
    EXPECT_EQ(f.work.row_count(QStringLiteral("metszeth_old")), 1);
    EXPECT_TRUE(f.work.tags(QStringLiteral("metszeth")).contains(QStringLiteral("okirany")));
    f.in.close_prox();
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("proh")));
    rec.clear();
    ASSERT_TRUE(f.in.use_metszetx_alias_prox());
    EXPECT_TRUE(rec.messages().isEmpty());
    f.in.close_prox();

    // Only one of the two open is not enough: the other is opened too.
    {
        db::alias_guard heads(QStringLiteral("proh"));
        ASSERT_TRUE(f.in.use_metszetx_alias_prox());
        EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("pro")));
        f.in.close_prox();
        EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("proh")));  // not this object's to close
    }
}

// The start-up lays the head table down empty in its older layout: it is upgraded all the
// same, without a word about converting the user's calculations.
TEST(coverage_sections, an_empty_older_head_table_is_upgraded_without_a_word)
{
    section_fixture f;
    ui::message_recorder rec;
    const db::catalogue old = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/work.schema"));
    ASSERT_TRUE(f.work.create_table(*old.table("metszeth")).ok());
    ASSERT_TRUE(f.in.use_metszetx_alias_prox());
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages()[0].text.toStdString();
    EXPECT_TRUE(f.work.has_column(QStringLiteral("metszeth"), QStringLiteral("freki_rx")));
    EXPECT_TRUE(f.work.table_exists(QStringLiteral("metszeth_old")));
    EXPECT_EQ(f.work.row_count(QStringLiteral("metszeth_old")), 0);
    EXPECT_TRUE(f.work.tags(QStringLiteral("metszeth")).contains(QStringLiteral("okirany")));
    f.in.close_prox();
}

TEST(coverage_sections, raw_sections_missing_or_out_of_step_leave_the_tables_as_they_were)
{
    section_fixture f;
    ui::message_recorder rec;
    f.add_section(1, 0, 1000, 500, [](double) { return 100.0; });
    ASSERT_TRUE(f.in.metxdbf_to_metszetxdbf(f.head));
    ASSERT_EQ(f.samples("tav").size(), 3u);

    // The samples of section 3 stand before those of section 2.
    ASSERT_TRUE(f.work.exec(QStringLiteral("DELETE FROM meth")).ok());
    ASSERT_TRUE(f.work.exec(QStringLiteral("DELETE FROM met")).ok());
    for (const char* kod : {"2", "3"})
        ASSERT_TRUE(f.work.insert(terrain::work_table("meth"), {{"mhkod", kod}, {"mhoktav", 500}, {"mhlepkoz", 500}}).ok());
    for (const char* kod : {"3", "3", "2", "2"})
        ASSERT_TRUE(f.work.insert(terrain::work_table("met"), {{"mkod", kod}, {"mtav", 0}, {"mmag", 50}}).ok());
    EXPECT_FALSE(f.in.metxdbf_to_metszetxdbf(f.head));
    EXPECT_TRUE(rec.saw(QStringLiteral("A MET állomány mintái nem a METH metszeteinek sorrendjében követik egymást "
                                       "(minta nélküli metszet: 2; fel nem dolgozott minta: 2 db)")));
    EXPECT_EQ(f.samples("tav").size(), 3u);
    EXPECT_EQ(f.work.row_count(QStringLiteral("metszeth")), 1);

    // Interrupted while reading the sections, or while computing them: nothing changes.
    ASSERT_TRUE(f.work.exec(QStringLiteral("DELETE FROM met WHERE mkod = '3'")).ok());
    int asked = 0;
    f.in.interrupted = [&] { return ++asked > 1; };
    EXPECT_FALSE(f.in.metxdbf_to_metszetxdbf(f.head));
    EXPECT_TRUE(rec.saw(QStringLiteral("A terepmetszetek beolvasása megszakítva, a metszettáblák nem változtak.")));
    EXPECT_EQ(f.work.row_count(QStringLiteral("metszeth")), 1);
    asked = 0;
    f.in.interrupted = [&] { return ++asked > 1; };
    EXPECT_FALSE(f.in.metszetx_szamitasok());
    EXPECT_EQ(f.sample("atlatas", 0), 0);
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("proh")));
    f.in.interrupted = {};

    // An empty METH makes both tables empty.
    ASSERT_TRUE(f.work.exec(QStringLiteral("DELETE FROM meth")).ok());
    ASSERT_TRUE(f.work.exec(QStringLiteral("DELETE FROM met")).ok());
    EXPECT_TRUE(f.in.metxdbf_to_metszetxdbf(f.head));
    EXPECT_EQ(f.work.row_count(QStringLiteral("metszeth")), 0);
    EXPECT_EQ(f.work.row_count(QStringLiteral("metszet")), 0);

    ASSERT_TRUE(f.work.drop_table(QStringLiteral("met")).ok());
    EXPECT_FALSE(f.in.metxdbf_to_metszetxdbf(f.head));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem találom a METH vagy a MET állományokat")));
}

TEST(coverage_sections, okumura_window_starts_by_distance)
{
    struct start_case {
        int i;
        double t, s;
        int j;
    };
    // Window 10 km: below 1 km from the first sample; below 3 km one sample short of 1 km
    // (when 1 km is more than two steps); then back by d, 0.8 d, 0.3 d or 0.2 d.
    for (const start_case& c : {start_case{3, 400, 200, 1}, start_case{11, 2000, 200, 4}, start_case{5, 2000, 500, 2},
                                start_case{81, 16000, 200, 31}, start_case{66, 13000, 200, 26},
                                start_case{46, 9000, 200, 31}, start_case{26, 5000, 200, 16},
                                start_case{16, 3000, 200, 6}})
        EXPECT_EQ(okumura_window_start(c.i, c.t, 10000, c.s), c.j) << c.t << " " << c.s;
}

TEST(coverage_sections, okumura_window_heights_land_cover_and_slope)
{
    const auto profile = [](double oktav, double s, const std::function<double(double)>& h,
                            const std::function<int(double)>& fed) {
        std::vector<terrain::section_sample> out;
        for (double t = 0; t <= oktav; t += s)
            out.push_back({t, h(t), 0, fed(t)});
        return out;
    };
    // Equal heights: Δh 0; heights below 10 m: the highest is 10.
    auto same = okumura_terrain_pass(profile(5000, 200, [](double) { return 100.0; }, [](double) { return 5000; }),
                                     5000, 200, 10000, 1600);
    ASSERT_EQ(same.size(), 26u);
    for (const okumura_terrain& o : same) {
        EXPECT_EQ(o.jdh, 0);
        EXPECT_EQ(o.jhmax, 100);
        EXPECT_EQ(o.hatlag, 100);
    }
    EXPECT_EQ(same[0].fedconst, 7);  // the weight of the first sample's code
    auto low = okumura_terrain_pass(profile(2000, 200, [](double) { return 5.0; }, [](double) { return 0; }), 2000,
                                    200, 10000, 1600);
    EXPECT_EQ(low[4].jhmax, 10);
    EXPECT_EQ(low[4].jhmin, 5);
    EXPECT_DOUBLE_EQ(low[4].jdh, 0.8 * (10 - 5));

    // Land cover over 1600 m = 8 samples of 200 m: codes 16384 (10) up to 1 km, then 0 (1).
    auto cover = okumura_terrain_pass(
        profile(4000, 200, [](double) { return 100.0; }, [](double t) { return t < 1000 ? 16384 : 0; }), 4000, 200,
        10000, 1600);
    EXPECT_DOUBLE_EQ(cover[2].fedconst, 10);         // three samples so far, all 10
    EXPECT_DOUBLE_EQ(cover[6].fedconst, (5 * 10 + 2) / 7.0);
    EXPECT_DOUBLE_EQ(cover[9].fedconst, (3 * 10 + 5) / 8.0);  // samples 3 … 10 of the window
    // An averaging length below the step: each sample's own weight.
    auto single = okumura_terrain_pass(
        profile(2000, 200, [](double) { return 100.0; }, [](double t) { return t < 1000 ? 2048 : 8192; }), 2000, 200,
        10000, 100);
    EXPECT_DOUBLE_EQ(single[4].fedconst, 5);
    EXPECT_DOUBLE_EQ(single[5].fedconst, 9);

    // Slope beyond 10 km at 1 km steps: the mean of the last 4 samples against the mean of 4
    // samples 10 km back, per 10: heights rising 10 m a sample give (195 − 125) / 10.
    auto rising = okumura_terrain_pass(profile(20000, 1000, [](double t) { return 100 + t / 100; },
                                               [](double) { return 0; }),
                                       20000, 1000, 10000, 1600);
    EXPECT_DOUBLE_EQ(rising[9].jteta, 0);  // sample 10: not yet beyond 10 km of samples
    EXPECT_DOUBLE_EQ(rising[11].jteta, 7);
    // A sample without terrain ends the walk.
    auto gap = okumura_terrain_pass(profile(2000, 200, [](double t) { return t == 1000 ? 0.0 : 50.0; },
                                            [](double) { return 0; }),
                                    2000, 200, 10000, 1600);
    EXPECT_EQ(gap.size(), 5u);
}

}  // namespace
}  // namespace qaltin::planning::coverage
