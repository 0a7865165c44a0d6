// Gains from stored antenna patterns: the interpolation walk over a small pattern, the
// gain and attenuation kinds, the combined gain, the reference receiving antenna, and what
// a caller gets when a pattern or the whole store is missing.

#include "geodesy/antenna_pattern.h"
#include "common/test_support.h"
#include "platform/db/alias_registry.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qaltin::geodesy {
namespace {

struct point_row {
    double irany, nyereseg;
};

void add_pattern(const antenna_store& s, const QString& akod, const QString& sik, const QString& pol, double fo_g,
                 int a_nyereseg, const QList<point_row>& points)
{
    const auto& cat = reference_catalogue();
    ASSERT_TRUE(s.database()
                    .insert(*cat.table("antenna"), {{"akod", akod}, {"sik", sik}, {"pol", pol}, {"fo_g", fo_g},
                                                    {"a_nyereseg", a_nyereseg}, {"anev", QString(akod + QStringLiteral(" név"))}})
                    .ok());
    for (const auto& p : points)
        ASSERT_TRUE(s.database()
                        .insert(*cat.table("antenna_irkar"),
                                {{"aksp", aksp_key(akod, sik, pol)}, {"irany", p.irany}, {"nyereseg", p.nyereseg}})
                        .ok());
}

// A reference directory with a gain pattern G1 (horizontal, vertical polarisation) and an
// attenuation pattern A1 of main gain 12 dB; the point rows are stored out of order.
struct store_fixture {
    qaltin::testing::temp_dir dir;
    antenna_store store;
    store_fixture()
    {
        auto o = antenna_store::open(dir.path());
        EXPECT_EQ(o.code, antenna_store_created);
        store = *o.store;
        add_pattern(store, "G1", "0", "1", 0, 0, {{180, -2}, {0, 10}, {350, 8}, {90, 4}});
        add_pattern(store, "A1", "0", "1", 12, 1, {{0, 0}, {90, 3}, {180, 20}, {350, 3}});
        add_pattern(store, "A1", "1", "1", 12, 1, {{0, 0}, {10, 2}, {180, 30}, {350, 2}});
    }
};

TEST(antenna_pattern, gain_toward_a_direction_follows_the_walk_over_the_stored_points)
{
    store_fixture f;
    struct gain_case {
        const char* akod;
        double main, wanted, expected;
        const char* why;
    };
    for (const gain_case& c : {
             gain_case{"G1", 100, 100, 10, "wanted = main beam: the point at 0"},
             gain_case{"G1", 350, 10, 10 - 6.0 / 90 * 20, "R = 20 between the first two points"},
             gain_case{"G1", 0, 90, 4, "a stored direction answers its value"},
             gain_case{"G1", 0, 180, -2, "a stored direction answers its value"},
             gain_case{"G1", 0, 265, 3, "R = 265 between 180 and 350"},
             gain_case{"G1", 10, 5, -2 + 10.0 / 170 * 175, "R = 360 - (M - A) = 355 continues the last two points"},
             gain_case{"A1", 0, 90, 9, "attenuation 3 below a main gain of 12"},
             gain_case{"A1", 45, 45, 12, "no attenuation on the main beam"},
         }) {
        const gain_answer g = ant_getantg(f.store, c.akod, "0", "1", c.main, c.wanted);
        EXPECT_TRUE(g.found) << c.why;
        EXPECT_NEAR(g.db, c.expected, 1e-9) << c.why;
    }
}

TEST(antenna_pattern, relative_direction_and_the_walk_at_the_edges)
{
    EXPECT_DOUBLE_EQ(relative_direction(350, 10), 20);
    EXPECT_DOUBLE_EQ(relative_direction(10, 5), 355);
    EXPECT_DOUBLE_EQ(relative_direction(30, 30), 0);
    EXPECT_FALSE(pattern_value({}, 10).has_value());
    EXPECT_DOUBLE_EQ(*pattern_value({{0, -3}}, 200), -3);
    // Two points of the same direction give no line: the later point's value.
    EXPECT_DOUBLE_EQ(*pattern_value({{0, 1}, {90, 2}, {90, 5}}, 120), 5);
    // Before the second point the line through the first two.
    EXPECT_DOUBLE_EQ(*pattern_value({{10, 0}, {20, 10}}, 0), -10);
}

TEST(antenna_pattern, a_missing_pattern_is_not_a_gain_of_zero)
{
    store_fixture f;
    struct notice_case {
        const char* pol;
        const char* letter;
    };
    for (const notice_case& c : {notice_case{"0", "V"}, notice_case{"1", "F"}, notice_case{"2", "Cross"}}) {
        const gain_answer g = ant_getantg(f.store, "X9", "0", c.pol, 0, 0);
        EXPECT_FALSE(g.found);
        EXPECT_EQ(g.notice, QStringLiteral("X9 kódú antennának nincs %1 polarizációs karakterisztikája")
                                .arg(QString::fromLatin1(c.letter)));
    }
    EXPECT_EQ(ant_getantg(f.store, "", "0", "1", 0, 0).notice.left(10), QStringLiteral("         0"));

    // Through the entry point: a null answer after the one-second notice with a bell.
    ui::message_recorder rec;
    const auto missing = antenna(QStringLiteral("ANTG_EIR"), {"X9", "0", "1", 0, 0}, &f.store);
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing->isNull());
    EXPECT_TRUE(rec.saw(QStringLiteral("X9 kódú antennának nincs F polarizációs karakterisztikája")));
    const auto real = antenna(QStringLiteral("ANTG_EIR"), {"G1", "0", "1", 0, 90}, &f.store);
    EXPECT_DOUBLE_EQ(real->toDouble(), 4);
}

TEST(antenna_pattern, a_store_that_cannot_be_opened_fails_the_lookup)
{
    qaltin::testing::temp_dir start;
    ASSERT_TRUE(QDir(start.path()).mkpath(QStringLiteral("ref/tables.db")));  // a directory, not a database
    const auto o = antenna_store::open(start.file("ref"));
    EXPECT_FALSE(o.store.has_value());
    EXPECT_EQ(o.code, antenna_header_unreadable);
    EXPECT_TRUE(o.error.endsWith(QStringLiteral("antenna.dbf táblát nem tudtam megnyitni! Bill...")));

    shell::app_context ctx;
    ctx.radioenv.start_dir = start.path();
    ctx.radioenv.refdir = QStringLiteral(".\\ref\\");
    ui::message_recorder rec;
    const auto answer = antenna(QStringLiteral("ANTG_EIR"), {"G1", "0", "1", 0, 90});
    EXPECT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), o.error);
    EXPECT_TRUE(rec.saw(QStringLiteral("táblát nem tudtam megnyitni")));
}

TEST(antenna_pattern, opening_makes_only_the_missing_table_and_keeps_the_other)
{
    store_fixture f;
    ASSERT_TRUE(f.store.database().drop_table(QStringLiteral("antenna_irkar")).ok());
    const auto o = antenna_store::open(f.dir.path());
    EXPECT_EQ(o.code, antenna_store_created);
    EXPECT_EQ(o.store->database().row_count(QStringLiteral("antenna")), 3);
    EXPECT_EQ(antenna_store::open(f.dir.path()).code, antenna_store_opened);
    EXPECT_TRUE(o.store->database().tags(QStringLiteral("antenna_irkar")).contains(QStringLiteral("akspi")));
}

TEST(antenna_pattern, combined_gain_takes_both_planes)
{
    store_fixture f;
    // Forward (Rv = 60): horizontal attenuation 2; vertical at (360 + T - E) mod 360 = 10: 2.
    gain_answer g = ant_getnyereseg(f.store, "A1", "1", 0, 60, 15, 5);
    EXPECT_TRUE(g.found);
    EXPECT_DOUBLE_EQ(g.db, 12 - 2 - 2);
    // Rv = 90 already counts as backward: vertical at 180 + E + T = 200.
    g = ant_getnyereseg(f.store, "A1", "1", 0, 90, 15, 5);
    EXPECT_NEAR(g.db, 12 - 3 - (30 - 28.0 / 170 * 20), 1e-9);
    // Backward (Rv = 180): horizontal 20; vertical at 180 + E + T = 180: 30.
    g = ant_getnyereseg(f.store, "A1", "1", 0, 180, 0, 0);
    EXPECT_DOUBLE_EQ(g.db, 12 - 20 - 30);
    // Only a horizontal gain pattern: its attenuation is fo_g less the value, G at least 0.
    g = ant_getnyereseg(f.store, "G1", "1", 0, 90, 0, 0);
    EXPECT_DOUBLE_EQ(g.db, 0 - (0 - 4));
    EXPECT_FALSE(ant_getnyereseg(f.store, "X9", "1", 0, 0, 0, 0).found);
}

TEST(antenna_pattern, reference_receiving_antenna)
{
    struct ccir_case {
        double r, expected;
    };
    for (const ccir_case& c : {ccir_case{0, 0}, ccir_case{30, 0}, ccir_case{45, -6.5}, ccir_case{60, -13},
                               ccir_case{180, -13}, ccir_case{300, -13}, ccir_case{315, -6.5}, ccir_case{330, 0}}) {
        EXPECT_DOUBLE_EQ(ant_getccirurh_vevoantg(100, 100 + c.r - (100 + c.r >= 360 ? 360 : 0)), c.expected) << c.r;
        const auto via_entry = antenna(QStringLiteral("CCIRURHVEVOANTG_EIR"), {0, c.r});
        EXPECT_DOUBLE_EQ(via_entry->toDouble(), c.expected) << c.r;
    }
}

TEST(antenna_pattern, entry_point_answers_names_and_refuses_other_calls)
{
    store_fixture f;
    EXPECT_EQ(antenna(QStringLiteral("GET_ANEV"), {"A1"}, &f.store)->toString(), QStringLiteral("A1 név"));
    EXPECT_EQ(antenna(QStringLiteral("GET_ANEV"), {"ZZ"}, &f.store)->toString(), QString());
    ui::message_recorder rec;
    EXPECT_EQ(antenna(QStringLiteral("VALAMI"), {}, &f.store)->toInt(), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("A kért művelet fejlesztés alatt!")));
    EXPECT_EQ(antenna(QVariant(5), {}, &f.store)->toInt(), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Rosszul paraméterezett antenna hívás!  Bill...")));
}

TEST(antenna_pattern, get_akod_asks_the_pick_list_registered_by_name)
{
    // The pick list is a form: the routine reaches it through the form registry, and
    // answers an empty code while none is registered.
    EXPECT_EQ(antenna(QStringLiteral("GET_AKOD"), {})->toString(), QString());
    shell::form_registry::instance().add_call(QStringLiteral("get_akod"),
                                              [](QWidget*, const QVariantList&) { return QVariant(QStringLiteral("A12")); });
    EXPECT_EQ(antenna(QStringLiteral("get_akod"), {})->toString(), QStringLiteral("A12"));
}

// Section tables of a work directory with a forward head (90 degrees off a main beam of
// 0) and a backward one (180 degrees off), each with samples on terrain and one without.
struct section_fixture {
    qaltin::testing::temp_dir work;
    db::database db;
    db::catalogue schema = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/work.schema"));
    section_fixture()
    {
        db = *db::database::open(db::directory_tables_path(work.path()));
        for (const char* t : {"metszeth", "metszet"})
            EXPECT_TRUE(db.create_table(*schema.table(QLatin1String(t))).ok());
        for (const auto& [kod, okirany] : {std::pair{"   1", 90.0}, std::pair{"   2", 180.0}}) {
            EXPECT_TRUE(db.insert(*schema.table("metszeth"), {{"kod", kod}, {"okirany", okirany}, {"aantkod", "A1"},
                                                              {"aantir", 0}, {"vantkod", "G1"}, {"vantir", 0},
                                                              {"pant", 10}})
                            .ok());
            for (const auto& [tav, tfmag, alfa] : {std::tuple{0.0, 100.0, 10.0}, std::tuple{200.0, 100.0, -5.0},
                                                   std::tuple{400.0, 0.0, 10.0}})
                EXPECT_TRUE(db.insert(*schema.table("metszet"), {{"kod", kod}, {"tav", tav}, {"tfmag", tfmag},
                                                                 {"alfa", alfa}, {"galfa", 7}})
                                .ok());
        }
    }
    double value(const char* table, const char* kod, const char* field, double tav = -1) const
    {
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE kod = ?%3")
                                .arg(QLatin1String(field), QLatin1String(table),
                                     tav < 0 ? QString() : QStringLiteral(" AND tav = ?"));
        QVariantList binds{QString::fromLatin1(kod)};
        if (tav >= 0)
            binds.append(tav);
        auto q = db.exec(sql, binds);
        return q && q->next() ? q->value(0).toDouble() : -12345;
    }
};

TEST(antenna_pattern, section_gains_are_filled_forward_and_backward)
{
    store_fixture f;
    section_fixture s;
    ASSERT_TRUE(meh_fill_antg(f.store, s.work.path(), {}).ok());
    // Forward (90 degrees off the beam): A1 is an attenuation pattern of main gain 12 dB.
    EXPECT_DOUBLE_EQ(s.value("metszeth", "   1", "agazi"), 12 - 3);
    EXPECT_DOUBLE_EQ(s.value("metszeth", "   1", "aantg"), 9);
    EXPECT_DOUBLE_EQ(s.value("metszeth", "   1", "erp"), 10 + 9);
    // The mobile antenna G1 toward 270: on the line from (180, -2) to (350, 8).
    EXPECT_NEAR(s.value("metszeth", "   1", "vgazi"), -2 + 10.0 / 170 * 90, 0.005);
    // Vertical plane at the path angle; a negative angle is taken from 360 (past the last
    // point, the line through the last two).
    EXPECT_DOUBLE_EQ(s.value("metszet", "   1", "galfa", 0), 12 - 2);
    EXPECT_NEAR(s.value("metszet", "   1", "galfa", 200), 12 - (2 - 28.0 / 170 * 5), 0.05);
    EXPECT_DOUBLE_EQ(s.value("metszet", "   1", "galfa", 400), 0);  // no terrain
    // Backward (180 degrees off): the vertical pattern is read at 180 - alfa.
    EXPECT_DOUBLE_EQ(s.value("metszeth", "   2", "agazi"), 12 - 20);
    EXPECT_DOUBLE_EQ(s.value("metszeth", "   2", "erp"), 10 - 8);
    EXPECT_NEAR(s.value("metszet", "   2", "galfa", 0), 12 - (2 + 28.0 / 170 * 160), 0.05);
    EXPECT_NEAR(s.value("metszet", "   2", "galfa", 200), 12 - (30 - 28.0 / 170 * 5), 0.05);
    EXPECT_DOUBLE_EQ(s.value("metszet", "   2", "galfa", 400), 0);
}

TEST(antenna_pattern, section_gains_that_cannot_be_written_are_all_left_as_they_were)
{
    store_fixture f;
    section_fixture s;
    ASSERT_TRUE(s.db.exec(QStringLiteral("CREATE TRIGGER no_galfa BEFORE UPDATE OF galfa ON metszet "
                                         "BEGIN SELECT RAISE(ABORT, 'a lemez megtelt'); END"))
                    .ok());
    const outcome o = meh_fill_antg(f.store, s.work.path(), {});
    EXPECT_FALSE(o.ok());
    EXPECT_TRUE(o.error().startsWith(QStringLiteral("A(z) metszet táblába nem írható"))) << o.error().toStdString();
    EXPECT_DOUBLE_EQ(s.value("metszeth", "   1", "agazi"), 0);
}

TEST(antenna_pattern, section_gains_need_both_section_tables_open)
{
    section_fixture s;
    qaltin::testing::temp_dir start;
    shell::app_context ctx;
    ctx.radioenv.start_dir = start.path();
    ctx.radioenv.refdir = QStringLiteral(".\\ref\\");
    ctx.radioenv.tmpdir = QDir::toNativeSeparators(s.work.path()) + u'/';
    ASSERT_TRUE(QDir(start.path()).mkpath(QStringLiteral("ref")));
    ui::message_recorder rec;
    {
        db::alias_guard only_heads(QStringLiteral("proh"));
        EXPECT_EQ(antenna(QStringLiteral("MEH_FILL_ANTG"))->toInt(), -1);
    }
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs megnyitva a PROH vagy/és PRO munkaterület!   Bill...")));
    EXPECT_DOUBLE_EQ(s.value("metszet", "   1", "galfa", 400), 7);  // untouched
    db::alias_guard heads(QStringLiteral("proh")), samples(QStringLiteral("pro"));
    EXPECT_EQ(antenna(QStringLiteral("MEH_FILL_ANTG"))->toInt(), 0);
    // No pattern A1 in this store: every gain is 0, and the missing pattern is told.
    EXPECT_DOUBLE_EQ(s.value("metszet", "   1", "galfa", 400), 0);
    EXPECT_DOUBLE_EQ(s.value("metszeth", "   1", "erp"), 10);
    EXPECT_TRUE(rec.saw(QStringLiteral("A1 kódú antennának nincs F polarizációs karakterisztikája")));
}

// A broadcast head of a work directory: antenna G1 (gains) with its main beam toward 90.
struct broadcast_fixture {
    qaltin::testing::temp_dir work;
    db::database db;
    db::catalogue schema = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/work.schema"));
    broadcast_fixture()
    {
        db = *db::database::open(db::directory_tables_path(work.path()));
        EXPECT_TRUE(db.create_table(*schema.table("musorh")).ok());
        for (const char* kod : {"   2", "   1"})
            EXPECT_TRUE(db.insert(*schema.table("musorh"), {{"kod", kod}, {"aantkod", "G1"}, {"aantpolar", "1"}, {"aantir", 90},
                                                            {"pant", 20}})
                            .ok());
    }
    double value(const char* kod, const QString& field) const
    {
        auto q = db.exec(QStringLiteral("SELECT %1 FROM musorh WHERE kod = ?").arg(field), {QString::fromLatin1(kod)});
        return q && q->next() ? q->value(0).toDouble() : -12345;
    }
};

TEST(antenna_pattern, broadcast_gains_fill_the_head_of_the_code)
{
    store_fixture f;
    broadcast_fixture b;
    ASSERT_TRUE(musorh_fill_antg(f.store, b.work.path(), QStringLiteral("   1")).ok());
    // G1 toward its own main beam reads its point at 0: 10 dB.
    EXPECT_DOUBLE_EQ(b.value("   1", QStringLiteral("aantfog")), 10);
    EXPECT_DOUBLE_EQ(b.value("   1", QStringLiteral("erp")), 30);
    EXPECT_DOUBLE_EQ(b.value("   1", QStringLiteral("mr_anta_f")), 1);
    struct direction {
        int d;
        double expected;  // the main gain less the gain toward d
    };
    for (const direction& c : {direction{90, 0}, direction{180, 10 - 4}, direction{270, 10 - -2}, direction{0, 10 - (-2 + 10.0 / 170 * 90)}})
        EXPECT_NEAR(b.value("   1", QStringLiteral("mr_aa%1").arg(c.d, 3, 10, QLatin1Char('0'))), c.expected, 0.05) << c.d;
    EXPECT_DOUBLE_EQ(b.value("   2", QStringLiteral("aantfog")), 0) << "another head is not touched";
    // Without a code the first head in code order; a code without a head is a failure.
    ASSERT_TRUE(musorh_fill_antg(f.store, b.work.path()).ok());
    EXPECT_DOUBLE_EQ(b.value("   1", QStringLiteral("aantfog")), 10);
    const outcome none = musorh_fill_antg(f.store, b.work.path(), QStringLiteral("   9"));
    EXPECT_FALSE(none.ok());
    EXPECT_TRUE(none.error().contains(QStringLiteral("   9"))) << none.error().toStdString();

    // A write that fails leaves every value of the head as it was.
    ASSERT_TRUE(b.db.exec(QStringLiteral("UPDATE musorh SET erp = 0, aantfog = 0, mr_anta_f = 0")).ok());
    ASSERT_TRUE(b.db.exec(QStringLiteral("CREATE TRIGGER no_erp BEFORE UPDATE ON musorh BEGIN SELECT RAISE(ABORT, 'a lemez megtelt'); END"))
                    .ok());
    const outcome refused = musorh_fill_antg(f.store, b.work.path(), QStringLiteral("   1"));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("a lemez megtelt")));
    EXPECT_DOUBLE_EQ(b.value("   1", QStringLiteral("mr_anta_f")), 0);
}

TEST(antenna_pattern, broadcast_gains_need_the_head_table_open)
{
    ui::message_recorder rec;
    EXPECT_EQ(antenna(QStringLiteral("MUSORH_FILL_ANTG"))->toInt(), -1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs megnyitva a MUSORH munkaterület!   Bill...")));
    EXPECT_FALSE(rec.saw(QStringLiteral("A kért művelet fejlesztés alatt!")));
}

TEST(antenna_pattern, the_scratch_copy_takes_one_pattern_over_its_rows)
{
    store_fixture f;
    qaltin::testing::temp_dir tmp;
    auto rows = [&](const QString& sql) {
        QStringList out;
        auto db = db::database::open(db::directory_tables_path(tmp.path()), db::database::mode::existing);
        auto q = db ? db->exec(sql) : result<QSqlQuery>::failure(QString());
        while (q && q->next())
            out.append(q->value(0).toString());
        return out;
    };
    ui::message_recorder rec;
    EXPECT_EQ(tmpant_creat(tmp.path()), tmpant_created);
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM tmpantenna")), QStringList{QStringLiteral("1")}) << "one empty header row";
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM tmpantenna_irkar")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tmpantenna_irkar'")).size(), 1);

    // Four points over no rows, then three over four: the left-over row goes, the rowids stay.
    ASSERT_TRUE(tmpant_fill(f.store, tmp.path(), QStringLiteral("G1"), QStringLiteral("0"), QStringLiteral("1")).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT akod || '/' || fo_g || '/' || anev FROM tmpantenna")), QStringList{QStringLiteral("G1/0/G1 név")});
    EXPECT_EQ(rows(QStringLiteral("SELECT irany || ':' || nyereseg FROM tmpantenna_irkar ORDER BY rowid")),
              (QStringList{"0:10", "90:4", "180:-2", "350:8"}));
    add_pattern(f.store, "T3", "0", "0", 5, 0, {{0, 1.25}, {120, 2.5}, {240, 3.75}});
    ASSERT_TRUE(tmpant_fill(f.store, tmp.path(), QStringLiteral("T3"), QStringLiteral("0"), QStringLiteral("0")).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT rowid || '=' || irany || ':' || nyereseg FROM tmpantenna_irkar ORDER BY rowid")),
              (QStringList{"1=0:1.25", "2=120:2.5", "3=240:3.75"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT akod || '/' || fo_g FROM tmpantenna")), QStringList{QStringLiteral("T3/5")});
    // A pattern the store does not hold: a blank header and no points.
    ASSERT_TRUE(tmpant_fill(f.store, tmp.path(), QStringLiteral("NINCS"), QStringLiteral("0"), QStringLiteral("0")).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM tmpantenna_irkar")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT coalesce(akod, '') FROM tmpantenna")), QStringList{QString()});
    // Laid down again, the copy starts empty.
    EXPECT_EQ(tmpant_creat(tmp.path()), tmpant_created);
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM tmpantenna")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(rec.messages().isEmpty());
    // Without the copy the fill says so.
    qaltin::testing::temp_dir none;
    EXPECT_FALSE(tmpant_fill(f.store, none.path(), QStringLiteral("G1"), QStringLiteral("0"), QStringLiteral("1")).ok());
}

TEST(antenna_pattern, the_scratch_copy_through_the_entry_point_and_its_failure)
{
    qaltin::testing::temp_dir start;
    shell::app_context ctx;
    ctx.radioenv.start_dir = start.path();
    ctx.radioenv.tmpdir = QStringLiteral(".\\tmp\\");
    ui::message_recorder rec;
    EXPECT_EQ(antenna(QStringLiteral("TMPANT_CREAT"))->toInt(), tmpant_created);
    EXPECT_TRUE(QFile::exists(db::directory_tables_path(QDir(start.path()).filePath(QStringLiteral("tmp")))));
    EXPECT_FALSE(rec.saw(QStringLiteral("A kért művelet fejlesztés alatt!")));
    // A temporary directory that cannot be made: the copy's message and -122.
    QFile blocker(QDir(start.path()).filePath(QStringLiteral("fajl")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(tmpant_creat(QDir(start.path()).filePath(QStringLiteral("fajl/tmp"))), tmpant_copy_failed);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem tudtam átmásolni a minták közül az antenna adatbázisokat!")));
}

}  // namespace
}  // namespace qaltin::geodesy
