// The Okumura field strength of the terrain sections: the choice of curves and height
// classes, the corrections, the base value read along synthetic curves, the final sum, the
// refusals, and the shipped reference curves against the published Hata formula.

#include "planning/coverage/input_para.h"
#include "planning/coverage/okumura.h"
#include "planning/coverage/sections.h"
#include "coverage_test_support.h"

#include "geodesy/terrain/work_tables.h"
#include "platform/db/alias_registry.h"
#include "platform/message.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace qaltin::planning::coverage {
namespace {

namespace terrain = geodesy::terrain;

// The antenna heights, in metres, for which a curve table holds a curve. The synthetic tables are
// filled for all 13, and the shipped ones are counted against the same number below.
const int classes[] = {10, 20, 30, 60, 70, 100, 150, 200, 300, 450, 600, 800, 1000};

// Synthetic curves: E = h / 10 − d² / 10 (d in km, 1 to 30 km at 1 km): straight in the
// height, bent in the distance, so that only the right pair of rows gives the chord.
double synthetic_e(double h, double d_km) { return h / 10 - d_km * d_km / 10; }

// The base class is built first, so its folders exist when the tables are opened. work holds the
// section heads and samples, ref the curves and corrections. A test adds its rows, runs
// okumura_maincalcul on in and reads the stored results back with sample and head.
struct okumura_fixture : coverage_environment {
    qupla_fbterv_inputpara in;
    db::database work, ref;
    okumura_fixture()
    {
        work = *terrain::open_directory_tables(dir("tmp"));
        ref = *terrain::open_directory_tables(dir("ref"));
        // The section tables are taken into use and released at once, so that okumura_maincalcul
        // starts with their names free.
        EXPECT_TRUE(in.use_metszetx_alias_prox());
        in.close_prox();
        const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/okumura.schema"));
        // 3 tables of 13 heights and 30 distances make 1170 rows; one transaction spares a commit
        // for each of them.
        db::transaction tx(ref);
        // All three tables get the same values, so a base value does not tell which table was
        // read. The choice of table is tested by itself through okumura_curve_table.
        for (const char* t : {"jkoz080", "jkoz160", "jkoz450"}) {
            EXPECT_TRUE(ref.create_table(*cat.table(QLatin1String(t))).ok());
            for (int h : classes)
                for (int d = 1; d <= 30; ++d)
                    EXPECT_TRUE(ref.insert(*cat.table(QLatin1String(t)),
                                           {{"h1", h}, {"tav", d * 1000}, {"e", synthetic_e(h, d)}})
                                    .ok());
        }
        // Δh corrections: −Δh / 10 dB, fine factor Δh / 20 dB.
        EXPECT_TRUE(ref.create_table(*cat.table("jkdh")).ok());
        EXPECT_TRUE(ref.create_table(*cat.table("jkfdh")).ok());
        // Two points are enough, as the tables are read as straight lines: Δh 40 gives a
        // correction of -4 dB and a factor of 2.
        for (double dh : {0.0, 100.0}) {
            EXPECT_TRUE(ref.insert(*cat.table("jkdh"), {{"dh", dh}, {"korr", -dh / 10}}).ok());
            EXPECT_TRUE(ref.insert(*cat.table("jkfdh"), {{"dh", dh}, {"tenyezo", dh / 20}}).ok());
        }
        EXPECT_TRUE(tx.commit());
    }

    // kod is four characters wide with leading blanks, and the samples must carry exactly the same
    // text to belong to the head. A failed ASSERT leaves this helper, not the test that called it.
    void add_head(const char* kod, double freki, double heff, double vantmag, double pant = 10, double agazi = 0)
    {
        ASSERT_TRUE(work.insert(head_table(), {{"kod", kod}, {"freki", freki}, {"heff", heff}, {"vantmag", vantmag},
                                               {"pant", pant}, {"agazi", agazi}})
                        .ok());
    }
    // The default atlatas of 99.9 lies far above the clearance threshold, so no terrain correction
    // applies unless a test passes a smaller one. Entries in more replace the defaults of the same
    // name. A tfmag of 0 stands for a sample without terrain.
    void add_sample(const char* kod, double tav, double tfmag, const QVariantMap& more = {})
    {
        QVariantMap row{{"kod", kod}, {"tav", tav}, {"tfmag", tfmag}, {"atlatas", 99.9}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            row.insert(it.key(), it.value());
        ASSERT_TRUE(work.insert(sample_table(), row).ok());
    }
    // Reads one stored field back. A missing row or a failed query gives -12345, which no test
    // expects. The column name is put into the text because SQL cannot bind one; the key and the
    // distance are bound.
    double sample(const char* kod, double tav, const char* field) const
    {
        auto q = work.exec(QStringLiteral("SELECT %1 FROM metszet WHERE kod = ? AND tav = ?").arg(QLatin1String(field)),
                           {QString::fromLatin1(kod), tav});
        return q && q->next() ? q->value(0).toDouble() : -12345;
    }
    double head(const char* kod, const char* field) const
    {
        auto q = work.exec(QStringLiteral("SELECT %1 FROM metszeth WHERE kod = ?").arg(QLatin1String(field)),
                           {QString::fromLatin1(kod)});
        return q && q->next() ? q->value(0).toDouble() : -12345;
    }
};

// The pure functions behind the pass, tried without any database. The cases sit mostly at the
// edges, where one table, class or row gives way to the next.
TEST(coverage_okumura, curve_table_height_classes_mobile_gain_and_land_cover)
{
    EXPECT_EQ(okumura_curve_table(80), QStringLiteral("jkoz080"));
    EXPECT_EQ(okumura_curve_table(99.9), QStringLiteral("jkoz080"));
    // 100 already belongs to the next table, while 99.9 still takes the lowest one.
    EXPECT_EQ(okumura_curve_table(100), QStringLiteral("jkoz160"));
    EXPECT_EQ(okumura_curve_table(160), QStringLiteral("jkoz160"));
    EXPECT_EQ(okumura_curve_table(450), QStringLiteral("jkoz450"));
    EXPECT_EQ(okumura_curve_table(900), QStringLiteral("jkoz450"));
    // An empty name means that no curves cover the frequency; the pass refuses a head with 1500
    // for this reason.
    EXPECT_EQ(okumura_curve_table(1500), QString());

    struct class_case {
        double heff;
        int lower, upper;
    };
    // A height equal to a class is the upper end of its pair: 20 gives 10 and 20, while 20.1 gives
    // 20 and 30. Outside the classes the nearest pair is used, so there are two curves for any
    // height: -5 gives 10 and 20, 2000 gives 800 and 1000.
    for (const class_case& c : {class_case{-5, 10, 20}, class_case{0, 10, 20}, class_case{20, 10, 20},
                                class_case{20.1, 20, 30}, class_case{45, 30, 60}, class_case{800, 600, 800},
                                class_case{801, 800, 1000}, class_case{2000, 800, 1000}})
        EXPECT_EQ(okumura_height_classes(c.heff), std::make_pair(c.lower, c.upper)) << c.heff;

    struct gain_case {
        double vantmag, db;
    };
    // 1.5 is the height the curves are meant for and gives 0; a lower mobile antenna loses. With
    // the second argument false the gain is 0 at any height.
    for (const gain_case& c : {gain_case{1.5, 0}, gain_case{3, 3}, gain_case{10, 13}, gain_case{1, -1}})
        EXPECT_DOUBLE_EQ(okumura_mobile_height_gain(c.vantmag, true), c.db) << c.vantmag;
    EXPECT_DOUBLE_EQ(okumura_mobile_height_gain(10, false), 0);

    struct cover_case {
        double fc, fr;
        int variant;
        double db;
    };
    // The correction falls as fc grows, in rows with a line inside each. 3.4 lies halfway through
    // a row 3.2 wide, hence 4 + 1.6 / 3.2 * 7 = 7.5. The value jumps at a row's edge: 1.8 itself
    // still gives 13, a hair above it 15. The tolerance of 1e-6 leaves room for that hair.
    for (const cover_case& c : {cover_case{1, 450, 2, 18}, cover_case{1.8000001, 350, 2, 15}, cover_case{1.8, 350, 2, 13},
                                cover_case{7.5, 450, 2, 0}, cover_case{8, 100, 1, 0}, cover_case{6, 900, 2, 3.5},
                                cover_case{3.4, 100, 2, 4 + 1.6 / 3.2 * 7}, cover_case{1, 900, 1, 27},
                                cover_case{6, 300, 1, 3.9}, cover_case{3.4, 200, 1, 6.5 + 0.5 * 12.2}})
        EXPECT_NEAR(okumura_land_cover_correction(c.fc, c.fr, c.variant), c.db, 1e-6) << c.fc << " " << c.fr;

    // The correction tables read as lines, carried on beyond their ends; Δh 0 gives no fine
    // correction.
    const std::vector<std::pair<double, double>> t{{10, 0}, {20, -2}, {50, -5}};
    // 15 lies halfway between 10 and 20, so the result is halfway between 0 and -2.
    EXPECT_DOUBLE_EQ(okumura_table_value(t, 15), -1);
    EXPECT_DOUBLE_EQ(okumura_table_value(t, 35), -3.5);
    // Beyond the last point the last line goes on: it falls 3 over 30, so 30 further on -5 becomes
    // -8. Before the first point the first line runs back in the same way, from 0 at 10 up to 2 at
    // 0.
    EXPECT_DOUBLE_EQ(okumura_table_value(t, 80), -8);
    EXPECT_DOUBLE_EQ(okumura_table_value(t, 0), 2);
    EXPECT_DOUBLE_EQ(okumura_fine_correction(120, 100, 0, 3), 0);
    // The crest stands 20 above the mean, half of Δh 40, and takes the factor of 3 in full. The
    // line before has the same crest and factor with Δh 0 and must still give 0.
    EXPECT_DOUBLE_EQ(okumura_fine_correction(120, 100, 40, 3), 3);
    EXPECT_DOUBLE_EQ(okumura_fine_correction(80, 100, 40, 0), 0);
}

// Two heads with the same samples, one between two curves and one without an effective height,
// follow the pass from base value to final sum. The expected base value is worked out from the two
// curve rows around each distance.
TEST(coverage_okumura, the_base_value_follows_the_curves_between_the_right_rows)
{
    okumura_fixture f;
    ui::message_recorder rec;
    // 450 MHz, heff 45 m (between the 30 and 60 m curves), samples every 5 km from 1.5 km.
    f.add_head("   1", 450, 45, 3, 10, 4);
    f.add_head("   2", 450, 0, 1.5);  // no effective height: the 10 m curve less 10 dB
    for (const char* kod : {"   1", "   2"}) {
        f.add_sample(kod, 0, 100);
        f.add_sample(kod, 1000, 100, {{"jb0", 55}});
        // Samples at 1500, 6500 and so on up to 26500 fall midway between the curves' whole
        // kilometres, so each base value must be interpolated in distance.
        for (double t = 1500; t < 30000; t += 5000)
            f.add_sample(kod, t, 100, {{"galfa", 1.5}});
        f.add_sample(kod, 100000, 100);
    }
    ASSERT_TRUE(f.in.okumura_maincalcul());
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("proh")));
    // The gain for a mobile antenna at 3 m is stored in the head once and then enters the sum of
    // each sample.
    EXPECT_DOUBLE_EQ(f.head("   1", "jkvantmag"), 3);
    // The straight line between the two rows around tav. For h 0 at 1500 m it runs from -0.1 to
    // -0.4 and gives -0.25. Carrying on the line of the next pair, 2 and 3 km, would give -0.15,
    // which is more than the tolerance allows.
    const auto chord = [](double h, double tav) {
        const double d = tav / 1000, d0 = std::floor(d);
        return synthetic_e(h, d0) + (synthetic_e(h, d0 + 1) - synthetic_e(h, d0)) * (d - d0);
    };
    for (double t = 1500; t < 30000; t += 5000) {
        // For 45 m at 1500 m this is 4.5 - 0.25 = 4.25; the head without effective height gets 1 -
        // 0.25 - 10 = -9.25. The tolerance of 0.051 is just over half a tenth, so a value kept to
        // one decimal passes.
        EXPECT_NEAR(f.sample("   1", t, "jb0"), chord(45, t), 0.051) << t;
        EXPECT_NEAR(f.sample("   2", t, "jb0"), chord(10, t) - 10, 0.051) << t;
        // Land cover 0 lies in the densest row: 15 dB at 450 MHz and 3 dB more per 0.8 below 1.8.
        EXPECT_NEAR(f.sample("   1", t, "jkfed"), 15 + 1.8 / 0.8 * 3, 0.051) << t;
        // Base value, less 30, plus pant 10, land cover, mobile gain 3 and agazi 4, less galfa
        // 1.5. At 1500 m this is 4.25 - 30 + 10 + 21.75 + 3 + 4 - 1.5 = 11.5. It starts from the
        // stored parts, so their rounding is not counted twice.
        const double je = f.sample("   1", t, "jb0") - 30 + 10 + f.sample("   1", t, "jkfed") + 3 + 4 - 1.5;
        EXPECT_NEAR(f.sample("   1", t, "je"), je, 0.051) << t;
    }
    // Up to 1000 m: 90, its earlier base value kept; from 100 km: −50.
    EXPECT_EQ(f.sample("   1", 1000, "je"), 90);
    EXPECT_EQ(f.sample("   1", 0, "je"), 90);
    EXPECT_EQ(f.sample("   1", 1000, "jb0"), 55);
    EXPECT_EQ(f.sample("   1", 100000, "je"), -50);
    // saw also finds progress texts, while messages holds the boxes. The pass reports what it is
    // doing but puts up no box.
    EXPECT_TRUE(rec.saw(QStringLiteral("   1 kódú bázis közép térerősség")));
    EXPECT_TRUE(rec.saw(QStringLiteral("Okumura eredő térerősség számítása ...")));
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(coverage_okumura, terrain_corrections_apply_below_the_clearance_threshold)
{
    okumura_fixture f;
    // Turned off before the pass: the antenna at 10 m would otherwise add 13 dB, and the head must
    // show 0.
    f.in.besugpara_okumura_vhantg = false;
    f.add_head("   1", 160, 100, 10);
    f.add_sample("   1", 0, 100);
    // Δh 40: −4 dB; crest 20 m above the mean: (20 / 20) × 2 dB.
    f.add_sample("   1", 2000, 120, {{"atlatas", 0.5}, {"jdh", 40}, {"hatlag", 100}, {"fedconst", 8}});
    // Exactly at the threshold of 0.6 the terrain corrections no longer apply. The earlier 7 has
    // to be replaced by 0, not left standing.
    f.add_sample("   1", 3000, 120, {{"atlatas", 0.6}, {"jdh", 40}, {"hatlag", 100}, {"jkdh", 7}});
    f.add_sample("   1", 4000, 90, {{"atlatas", 0.1}, {"jdh", 0}, {"hatlag", 100}});
    f.add_sample("   1", 5000, 0, {{"jb0", 33}, {"jkdh", -2}});  // no terrain: the walk ends here
    // This sample has terrain again, but it lies beyond the end of the walk, so its base value
    // must stay at 44.
    f.add_sample("   1", 6000, 100, {{"jb0", 44}});
    ASSERT_TRUE(f.in.okumura_maincalcul());
    EXPECT_EQ(f.head("   1", "jkvantmag"), 0);
    EXPECT_DOUBLE_EQ(f.sample("   1", 2000, "jkdh"), -4);
    EXPECT_DOUBLE_EQ(f.sample("   1", 2000, "jkfdh"), 2);
    EXPECT_DOUBLE_EQ(f.sample("   1", 2000, "jkfed"), 0);  // land cover above 7
    EXPECT_DOUBLE_EQ(f.sample("   1", 3000, "jkdh"), 0);   // clearance at the threshold
    EXPECT_DOUBLE_EQ(f.sample("   1", 3000, "jkfdh"), 0);
    EXPECT_DOUBLE_EQ(f.sample("   1", 4000, "jkdh"), 0);
    EXPECT_DOUBLE_EQ(f.sample("   1", 4000, "jkfdh"), 0);   // Δh 0: no fine correction
    // Past the sample without terrain the earlier values stay, and the sum uses them.
    EXPECT_DOUBLE_EQ(f.sample("   1", 5000, "jb0"), 33);
    EXPECT_DOUBLE_EQ(f.sample("   1", 6000, "jb0"), 44);
    // 33 - 30 + 10 - 2 = 11. The final sum runs over samples the base value walk did not reach and
    // takes whatever values they hold.
    EXPECT_NEAR(f.sample("   1", 5000, "je"), 33 - 30 + 10 - 2 + 0, 0.051);
}

// The causes are set up one after another on the same section, each removed before the next. The
// sample's 7 and 8 are earlier results that must outlast each refusal.
TEST(coverage_okumura, refusals_and_interruptions_change_nothing)
{
    okumura_fixture f;
    ui::message_recorder rec;
    f.add_head("   1", 1500, 45, 1.5);
    f.add_sample("   1", 0, 100);
    f.add_sample("   1", 2000, 100, {{"jb0", 7}, {"je", 8}});
    {
        db::alias_guard other(QStringLiteral("valami"));
        EXPECT_FALSE(f.in.okumura_maincalcul());
        EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("valami")));  // not the pass's to close
    }
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem értelmezhető a frekisáv!")));
    // A refused pass must give back its own two names, or the runs below could not take them
    // again.
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("proh")));
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("pro")));
    EXPECT_EQ(f.sample("   1", 2000, "jb0"), 7);
    EXPECT_EQ(f.sample("   1", 2000, "je"), 8);

    // The frequency is made valid, so that the interruption is the one thing left to stop the
    // pass.
    ASSERT_TRUE(f.work.exec(QStringLiteral("UPDATE metszeth SET freki = 450")).ok());
    // The pass asks this function whether to stop. It says yes at the first question, and the sum
    // of the earlier run has to stay.
    f.in.interrupted = [] { return true; };
    EXPECT_FALSE(f.in.okumura_maincalcul());
    EXPECT_EQ(f.sample("   1", 2000, "je"), 8);
    f.in.interrupted = {};

    // A correction table that holds no rows gives the curve message.
    ASSERT_TRUE(f.ref.exec(QStringLiteral("DELETE FROM jkfdh")).ok());
    rec.clear();
    EXPECT_FALSE(f.in.okumura_maincalcul());
    // Exactly one box, and ASSERT because it is read by index below. The text is compared at its
    // end, where the empty table is named.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.endsWith(QStringLiteral("jkfdh.dbf file nem található!")));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Bajban vagyok!!!"));
    EXPECT_EQ(f.sample("   1", 2000, "je"), 8);
}

TEST(coverage_okumura, a_failed_write_keeps_the_earlier_values)
{
    okumura_fixture f;
    ui::message_recorder rec;
    f.add_head("   1", 450, 45, 1.5);
    f.add_sample("   1", 0, 100);
    f.add_sample("   1", 2000, 100, {{"jb0", 7}, {"je", 8}});
    // The trigger refuses an update that sets je and lets other fields through. jb0 must be 7
    // again afterwards, so a new base value is never kept without the sum that belongs to it.
    ASSERT_TRUE(f.work.exec(QStringLiteral("CREATE TRIGGER no_je BEFORE UPDATE OF je ON metszet "
                                           "BEGIN SELECT RAISE(ABORT, 'a lemez megtelt'); END"))
                    .ok());
    EXPECT_FALSE(f.in.okumura_maincalcul());
    EXPECT_TRUE(rec.saw(QStringLiteral("A(z) metszet táblába nem írható")));
    EXPECT_EQ(f.sample("   1", 2000, "jb0"), 7);
    EXPECT_EQ(f.sample("   1", 2000, "je"), 8);
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("proh")));
}

// The published formula, written out here: Hata's urban loss of a medium city, with the
// exponent of Recommendation ITU-R P.529 beyond 20 km.
double hata_e(double f, double hb, double d_km)
{
    // f is in MHz, hb in metres and d_km in kilometres; the mobile antenna is fixed at 1.5 m.
    const double lf = std::log10(f), hm = 1.5;
    const double a = (1.1 * lf - 0.7) * hm - (1.56 * lf - 0.8);
    double b = 1;
    // At 20 km the logarithm is 0 and the exponent 1, so the two branches meet there without a
    // step.
    if (d_km > 20)
        b = 1 + (0.14 + 1.87e-4 * f + 1.07e-3 * hb / std::sqrt(1 + 7e-6 * hb * hb)) * std::pow(std::log10(d_km / 20), 0.8);
    const double loss = 69.55 + 26.16 * lf - 13.82 * std::log10(hb) - a
                        + (44.9 - 6.55 * std::log10(hb)) * std::pow(std::log10(d_km), b);
    // Turns the loss into a field strength. At 450 MHz, 30 m and 10 km this is 139.37 + 53.06 -
    // 153.78 = 38.65, the value looked for in the test below.
    return 139.37 + 20 * lf - loss;
}

TEST(coverage_okumura, the_shipped_curves_are_the_published_formula)
{
    // The plain environment and not okumura_fixture, which would fill the reference folder with
    // the synthetic curves.
    coverage_environment env;
    auto t = load_okumura_tables(env.dir("ref"), QStringLiteral("jkoz450"));
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    // 450 MHz, 30 m, 10 km: L = 153.78 dB with a(hm) = −0.011 dB.
    bool found = false;
    // Distances are stored in metres. Without the found flag the test would pass if the row were
    // not in the table at all.
    for (const curve_row& r : t->all_curves)
        if (r.h == 30 && r.d == 10000) {
            EXPECT_NEAR(r.e, 38.65, 0.005);
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_FALSE(t->jkdh.empty());
    EXPECT_EQ(t->jkdh.size(), t->jkfdh.size());

    auto ref = *terrain::open_directory_tables(env.dir("ref"));
    for (const auto& [table, f] : {std::pair{"jkoz080", 80.0}, std::pair{"jkoz160", 160.0}, std::pair{"jkoz450", 450.0}}) {
        ASSERT_TRUE(load_okumura_tables(env.dir("ref"), QLatin1String(table)).ok()) << table;
        // Read in the order the rows were laid down, because the check at each 30th row relies on
        // the rows of one class standing together.
        auto q = ref.exec(QStringLiteral("SELECT h1, tav, e, kiterj FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
        ASSERT_TRUE(q.ok());
        std::set<int> heights;
        int rows = 0, in_range = 0;
        while (q->next()) {
            const double h = q->value(0).toDouble(), d = q->value(1).toDouble() / 1000;
            heights.insert(int(h));
            ++rows;
            // The formula is taken to hold for 150 MHz and above, 30 to 200 m and 1 to 20 km. Rows
            // inside carry kiterj 0 and are compared with it; the others must be marked 1 and
            // their values are not compared.
            const bool inside = f >= 150 && h >= 30 && h <= 200 && d >= 1 && d <= 20;
            EXPECT_EQ(q->value(3).toInt(), inside ? 0 : 1) << table << " " << h << " " << d;
            if (inside) {
                ++in_range;
                EXPECT_NEAR(q->value(2).toDouble(), hata_e(f, h, d), 0.05) << table << " " << h << " " << d;
            }
            // Each class holds 30 distances to 100 km.
            if (rows % 30 == 0) {
                // The last row of each class must be the one at 100 km, which also catches a class
                // with a distance too many or too few.
                EXPECT_EQ(d, 100) << table << " " << h;
            }
        }
        EXPECT_EQ(rows, 13 * 30) << table;
        EXPECT_EQ(heights.size(), 13u) << table;
        // The table for 80 MHz lies wholly outside the formula's range and must have no row
        // inside. For 160 and 450 at least one is required, so the comparison above cannot pass by
        // never running.
        EXPECT_EQ(in_range > 0, f >= 150) << table;
    }
}

}  // namespace
}  // namespace qaltin::planning::coverage
