// The terrain-profile drawing's profiles: the single-profile check, the object's own
// profile tables and what their closing deletes, the copy of the terrain model's profile,
// and the profiles made from a saved coverage calculation (a .meh/.me pair of real DBF files).

#include "planning/coverage/dtmview_para.h"
#include "planning/coverage/sections.h"
#include "coverage_test_support.h"
#include "../geodesy/terrain_test_support.h"

#include "geodesy/fedinfo.h"
#include "geodesy/terrain/work_tables.h"
#include "platform/db/alias_registry.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qaltin::planning::coverage {
namespace {

namespace terrain = geodesy::terrain;

// Each step mends just the field that was last refused, so the next check in line becomes the one
// that answers: -11 for the start point, -12 for the end point, -13 for the frequency, -14 for the
// step. An object left at its defaults passes with 1 and shows no message.
TEST(coverage_profile_view, single_profile_parameters_are_checked_in_order)
{
    coverage_environment env;
    ui::message_recorder rec;
    dtmview_para p;
    EXPECT_EQ(p.ppc_adatellenorzes(), 1);
    EXPECT_TRUE(rec.messages().isEmpty());
    // Both points are wrong here, yet the answer is -11 with a single message: the check stops at
    // the first fault and does not go on to the end point, which is refused only after the start
    // is mended.
    p.e_kpeovx = 100;
    p.e_kpeovy = 650000;
    p.e_vpeovx = 0;
    p.e_vpeovy = 0;
    EXPECT_EQ(p.ppc_adatellenorzes(), -11);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Helytelenül megadott kezdőpont koordináta!"));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Paraméter probléma"));
    // make_kpvpmetszet answers the check's code and reads no terrain.
    rec.clear();
    EXPECT_EQ(p.make_kpvpmetszet(), -11);
    EXPECT_EQ(rec.messages().size(), 1);
    p.e_kpeovx = 245800;
    EXPECT_EQ(p.ppc_adatellenorzes(), -12);
    p.e_vpeovx = 248000;
    p.e_vpeovy = 656000;
    // The limits are probed from both sides: 49.9 is refused and 50 passes, as the next answer is
    // already -14; in the same way a step of 49 is refused and 50 is accepted. Both lower bounds
    // are inclusive.
    p.e_frekvencia = 49.9;
    EXPECT_EQ(p.ppc_adatellenorzes(), -13);
    p.e_frekvencia = 50;
    p.e_lepeskoz = 49;
    EXPECT_EQ(p.ppc_adatellenorzes(), -14);
    EXPECT_TRUE(rec.saw(QStringLiteral("Helytelenül megadott lépésköz!")));
    p.e_lepeskoz = 50;
    EXPECT_EQ(p.ppc_adatellenorzes(), 1);
}

// The object's results are read back through a second handle on the work directory, so what counts
// is what stands in the database, not what the object reports of itself.
TEST(coverage_profile_view, the_tables_are_the_objects_own_and_closing_deletes_only_its_drawings)
{
    coverage_environment env;
    ui::message_recorder rec;
    dtmview_para p;
    EXPECT_TRUE(p.close_dtmprofilx());  // nothing open: nothing to delete
    EXPECT_EQ(p.dtmprofilx_sys3.size(), 8);
    ASSERT_TRUE(p.create_dtmprofilx());
    auto work = *terrain::open_directory_tables(env.dir("tmp"));
    EXPECT_TRUE(work.table_exists(p.head_table_name()));
    EXPECT_TRUE(work.tags(p.sample_table_name()).contains(QStringLiteral("idtav")));

    // A second drawing while these are open is told so and changes nothing.
    dtmview_para other;
    // The object's eight-character mark differs between the two drawings and their table names
    // differ too, so a missing table of the second cannot be mistaken for the first one's.
    EXPECT_NE(other.dtmprofilx_sys3, p.dtmprofilx_sys3);
    // The refused opening also answers true. Only the message and the absent head table tell it
    // from a real one, so a caller cannot rely on the return value alone.
    EXPECT_TRUE(other.create_dtmprofilx());
    EXPECT_TRUE(rec.saw(QStringLiteral("Valami még rajzol terepmetszetet! Először azt zárd le, ha újat szeretnél!")));
    EXPECT_FALSE(work.table_exists(other.head_table_name()));

    // Drawings named in the heads: the one in the work directory goes, the others stay.
    const QString own = env.dir("tmp") + QStringLiteral("/abra1.bmp");
    const QString outside = env.dir("meh") + QStringLiteral("/abra2.bmp");
    for (const QString& f : {own, outside})
        ASSERT_TRUE(qaltin::testing::write_file(f, "BM"));
    const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/dtmprofil.schema"));
    // The schema's definition is copied and renamed, because the rows have to go into this
    // object's own head table and not into one named dtmprofilh.
    db::table_def heads = *cat.table("dtmprofilh");
    heads.name = p.head_table_name();
    // The drawing outside is named twice, once by a relative path with backslashes that climbs out
    // of the directory and once by its full path. Neither spelling may lead to its deletion.
    for (const QString& name : {QStringLiteral("abra1.bmp"), QStringLiteral("..\\meh\\abra2.bmp"), outside})
        ASSERT_TRUE(work.insert(heads, {{"bmpfilenev", name}}).ok());
    // The file names stand only in the head table, so closing has to read them before it drops
    // that table.
    EXPECT_TRUE(p.close_dtmprofilx());
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_FALSE(work.table_exists(p.head_table_name()));
    EXPECT_FALSE(work.table_exists(p.sample_table_name()));
    // The alias is common to all drawings, unlike the table names. Once it is released, the same
    // call that was refused above really creates the second object's tables.
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("dtmprofilh")));
    EXPECT_TRUE(other.create_dtmprofilx());
    EXPECT_TRUE(work.table_exists(other.head_table_name()));
}

TEST(coverage_profile_view, the_terrain_models_profile_is_copied_with_blank_unnamed_fields)
{
    coverage_environment env;
    dtmview_para p;
    ASSERT_TRUE(p.create_dtmprofilx());
    auto work = *terrain::open_directory_tables(env.dir("tmp"));
    // The copy reads its input from the terrain model's own two tables in the work directory, so
    // they are laid down empty here and filled by hand with one section of three samples.
    for (const char* t : {"dtmmetszeth", "dtmmetszet"})
        ASSERT_TRUE(terrain::recreate_table(work, terrain::work_table(QLatin1String(t))).ok());
    ASSERT_TRUE(work.insert(terrain::work_table("dtmmetszeth"),
                            {{"dtmmethid", 1}, {"irany", 77.5}, {"tavolsag", 1000}, {"lepeskoz", 500}})
                    .ok());
    for (const auto& [d, h, fed] : {std::tuple{0, 120, 4096}, std::tuple{500, 130, 0}, std::tuple{1000, 140, 256}})
        ASSERT_TRUE(work.insert(terrain::work_table("dtmmetszet"),
                                {{"dtmmethid", 1}, {"tavolsag", d}, {"tfmag", h}, {"fedettseg", fed}, {"hun", true}})
                        .ok());
    // A row already there does not lend its values to the new head.
    const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/dtmprofil.schema"));
    db::table_def heads = *cat.table("dtmprofilh");
    heads.name = p.head_table_name();
    // This row is written first and keeps the lower rowid, so the query below takes the last row
    // to reach the new head. Were values carried over, 5 and regi.bmp would turn up there instead
    // of 0 and an empty text.
    ASSERT_TRUE(work.insert(heads, {{"kpallid", 5}, {"bmpfilenev", "regi.bmp"}}).ok());

    EXPECT_EQ(p.ppc_dtmmetszetx_fill_dtmprofilx(), profile_made);
    auto h = work.exec(QStringLiteral("SELECT oknev, kpallnev, okirany, oktav, kptfmag, vptfmag, kphant, freki, "
                                      "projektnev, profilid, kpallid, bmpfilenev FROM %1 ORDER BY rowid DESC LIMIT 1")
                           .arg(p.head_table_name()));
    ASSERT_TRUE(h && h->next());
    EXPECT_EQ(h->value(0).toString(), QStringLiteral("Egyedi Kp<=>Vp"));
    EXPECT_EQ(h->value(1).toString(), QStringLiteral("Kp."));
    EXPECT_EQ(h->value(2).toDouble(), 77.5);
    EXPECT_EQ(h->value(3).toInt(), 1000);
    // The end heights are taken from the first and the last sample, 120 at 0 m and 140 at 1000 m;
    // the model's head row holds no heights.
    EXPECT_EQ(h->value(4).toInt(), 120);
    EXPECT_EQ(h->value(5).toInt(), 140);
    // Neither 20 nor 450 stands in the rows inserted above, so the copy does not take them from
    // the terrain model's tables.
    EXPECT_EQ(h->value(6).toDouble(), 20);
    EXPECT_EQ(h->value(7).toDouble(), 450);
    EXPECT_EQ(h->value(8).toString(), QStringLiteral("Egyedi metszet"));
    EXPECT_EQ(h->value(9).toInt(), 1);
    EXPECT_EQ(h->value(10).toInt(), 0);
    EXPECT_EQ(h->value(11).toString(), QString());
    auto s = work.exec(QStringLiteral("SELECT tavolsag, tfmag, felmag, fed, fed_meter FROM %1 ORDER BY tavolsag")
                           .arg(p.sample_table_name()));
    // Two steps forward pass the sample at 0 m and stop at the one at 500 m. Its bulge works out
    // at about 0.015 m, which is lost in a field of one decimal.
    ASSERT_TRUE(s && s->next() && s->next());
    EXPECT_EQ(s->value(1).toInt(), 130);
    EXPECT_DOUBLE_EQ(s->value(2).toDouble(), 0.0);  // 500 × 500 / (4/3) / 12756000 rounds to 0.0
    ASSERT_TRUE(s->next());
    EXPECT_EQ(s->value(4).toInt(), geodesy::fedinfo_to_fedmag(256));

    // A copy the work database refuses says why under its own line and leaves no head: a
    // sample refused by the table, then the file removed under the open tables.
    const auto heads_now = [&] {
        // A failed query gives -1, which no count can be, so an unreadable table is not taken for
        // one with an unchanged number of heads.
        auto c = work.exec(QStringLiteral("SELECT count(*) FROM %1").arg(p.head_table_name()));
        return c && c->next() ? c->value(0).toInt() : -1;
    };
    const int heads_before = heads_now();
    // The trigger sits on the sample table alone, so the head itself is not refused. It has to
    // disappear all the same, since a head without its samples would be half a profile.
    ASSERT_TRUE(work.exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END")
                              .arg(p.sample_table_name())));
    const QString first = QStringLiteral("Sikertelen mentési kísérlet dtmprofilh területen!\n");
    {
        ui::message_recorder rec;
        EXPECT_EQ(p.ppc_dtmmetszetx_fill_dtmprofilx(), profile_head_not_saved);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text, first + QStringLiteral("A(z) %1 táblába nem írható sor: Adatbázis-hiba: kényszerített hiba")
                                                      .arg(p.sample_table_name()));
        EXPECT_EQ(heads_now(), heads_before) << "the head of the refused copy stayed";
    }
    ASSERT_TRUE(work.exec(QStringLiteral("DROP TRIGGER t_fail")));
    const QString path = QFileInfo(work.path()).absoluteFilePath();
    // Where the system lets an open file be removed, SQLite could go on writing into the nameless
    // file and report success. The copy must notice the loss instead, and must not create an empty
    // database in its place.
    ASSERT_TRUE(QFile::remove(path));
    {
        ui::message_recorder rec;
        EXPECT_EQ(p.ppc_dtmmetszetx_fill_dtmprofilx(), profile_head_not_saved);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages()[0].text.startsWith(first + QStringLiteral("Az adatbázis fájl eltűnt, amióta a program megnyitotta: ")
                                                      + QDir::toNativeSeparators(path)))
            << rec.messages()[0].text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path)) << "the removed file was laid down again";
    }
    p.close_dtmprofilx();
}

TEST(coverage_profile_view, a_single_profile_is_read_from_the_terrain_model)
{
    namespace fx = qaltin::testing::terrain_fixture;
    fx::model_dirs model;
    model.table_model({{97, QStringLiteral("t97")}},
                      [](double x, double) { return fx::point_values{4096, x >= 242000 ? 180 : 100, true}; });
    coverage_environment env;
    // The directories are turned to the model's before the tables are created, because the object
    // opens its work tables in tmpdir; the queries below look for them in model.work().
    env.ctx.radioenv.tmpdir = model.work();
    env.ctx.radioenv.dtmdir = model.dtm();
    env.ctx.radioenv.refdir = model.ref();
    ui::message_recorder rec;
    dtmview_para p;
    ASSERT_TRUE(p.create_dtmprofilx());
    // The line runs 4000 m along x with y unchanged and crosses 242000, where the model's height
    // jumps from 100 to 180, so the two ends must show different heights. At 200 m a step it needs
    // at least 20 samples.
    p.e_kpeovx = 240050;
    p.e_kpeovy = 648050;
    p.e_vpeovx = 244050;
    p.e_vpeovy = 648050;
    p.e_lepeskoz = 200;
    EXPECT_EQ(p.make_kpvpmetszet(), profile_made) << rec.statuses().join(u'|').toStdString();
    EXPECT_TRUE(rec.saw(QStringLiteral("Terepmetszet generálása ...")));
    auto work = *terrain::open_directory_tables(model.work());
    auto h = work.exec(QStringLiteral("SELECT oktav, kptfmag, vptfmag, lepeskoz, profilid FROM %1").arg(p.head_table_name()));
    ASSERT_TRUE(h && h->next());
    EXPECT_NEAR(h->value(0).toDouble(), 4004, 4);
    EXPECT_EQ(h->value(1).toInt(), 100);
    EXPECT_EQ(h->value(2).toInt(), 180);
    EXPECT_EQ(h->value(3).toInt(), 200);
    EXPECT_EQ(h->value(4).toInt(), 1);
    auto s = work.exec(QStringLiteral("SELECT count(*), min(fed_meter), max(tfmag) FROM %1").arg(p.sample_table_name()));
    ASSERT_TRUE(s && s->next());
    EXPECT_GE(s->value(0).toInt(), 20);
    EXPECT_EQ(s->value(1).toInt(), geodesy::fedinfo_to_fedmag(4096));
    EXPECT_EQ(s->value(2).toInt(), 180);
    p.close_dtmprofilx();
}

// A saved calculation: heads at 5, 10, 350 and 360 degrees, sections of 20 km at 100 m with
// the bulge of k = 2 in their terrain (4 m in the middle, where k = 4/3 would give 5.9 m).
struct saved_calculation {
    QString meh;
    // The checks here are EXPECT ones because a googletest ASSERT returns from the function, which
    // a constructor does not allow.
    saved_calculation(const QString& dir)
    {
        meh = dir + QStringLiteral("/kekes.meh");
        QList<QVariantList> heads, samples;
        const db::table_def& hdef = head_table();
        const db::table_def& sdef = sample_table();
        const double angles[] = {5, 10, 350, 360};
        for (int n = 1; n <= 4; ++n) {
            // The writer takes a row's values by position, so every field first gets a blank or a
            // zero, and the ones that matter are then set by name. A name must exist in the table,
            // as indexOf gives -1 otherwise.
            QVariantList h;
            for (const db::field_def& f : hdef.fields)
                h.append(f.is_text() ? QVariant(QString()) : QVariant(0));
            const auto set = [&](const char* name, const QVariant& v) { h[hdef.field_names().indexOf(QLatin1String(name))] = v; };
            set("kod", terrain::profile_code(n));
            set("kpnev", QStringLiteral("Kékes "));
            set("vpnev", QStringLiteral("Mobil"));
            set("okirany", angles[n - 1]);
            set("oktav", 20000);
            set("kpeovx", 276500);
            set("kpeovy", 726400);
            set("aantmag", 35);
            set("vantmag", 1.5);
            set("freki", 450);
            set("fstenyezo", 2);
            heads.append(h);
            for (int t = 0; t <= 20000; t += 100) {
                QVariantList s;
                for (const db::field_def& f : sdef.fields)
                    s.append(f.is_text() ? QVariant(QString()) : QVariant(0));
                const double bulge = earth_bulge(t, 20000, 2);
                s[sdef.field_names().indexOf(QStringLiteral("kod"))] = terrain::profile_code(n);
                s[sdef.field_names().indexOf(QStringLiteral("tav"))] = t;
                s[sdef.field_names().indexOf(QStringLiteral("felmag"))] = bulge;
                // The saved terrain height already contains the bulge. Section 1 at 200 m has 500
                // + 2 + 0.155, which the file holds as 502.2.
                s[sdef.field_names().indexOf(QStringLiteral("tfmag"))] = 500 + t / 100 + bulge;
                s[sdef.field_names().indexOf(QStringLiteral("fed"))] = 2048;
                samples.append(s);
            }
        }
        EXPECT_TRUE(dbf::write_table(meh, hdef, heads).ok());
        // The samples have no field a dBase III table cannot hold: written so, an independent
        // reader that knows no Visual FoxPro table can check them.
        dbf::write_options dbase3;
        dbase3.kind = dbf::dialect::dbase3;
        EXPECT_TRUE(dbf::write_table(meh.chopped(1), sdef, samples, dbase3).ok());
    }
};

TEST(coverage_profile_view, a_saved_calculation_gives_one_profile_per_chosen_direction)
{
    coverage_environment env;
    ui::message_recorder rec;
    saved_calculation calc(env.dir("meh"));
    if (qaltin::testing::have_program(QStringLiteral("dbview"))) {
        QByteArray text;
        EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("dbview"), {QStringLiteral("-b"), QStringLiteral("-t"),
                                                                          QStringLiteral("-d"), QStringLiteral(";"),
                                                                          calc.meh.chopped(1)},
                                               &text),
                  0)
            << text.toStdString();
        // Lines that mention QStandardPaths are Qt's own warnings mixed into the output and are
        // taken off. The rest must be the 4 sections of 201 samples, both ends included.
        EXPECT_EQ(text.count("\n") - text.count("QStandardPaths"), 4 * 201);
        EXPECT_TRUE(text.contains("\n1;200.0;0.2;502.2;2048;")) << text.left(400).toStdString();
        EXPECT_TRUE(text.contains("\n2;10000.0;3.9;603.9;2048;"));
    }

    dtmview_para p;
    p.fb_filename = calc.meh;
    EXPECT_FALSE(p.fbmeh_to_dtmprofilx());  // the profile tables are not open yet
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.messages().last().text,
              QStringLiteral("Sikertelen metszetx tábla nyitás!\r\nA metszet táblái nincsenek megnyitva."));
    // A calculation whose sample file is gone says so under the same message.
    {
        // No close is called on q: leaving the scope has to release the tables, or p's opening
        // below would be refused and its profiles could not be made.
        dtmview_para q;
        ASSERT_TRUE(q.create_dtmprofilx());
        q.fb_filename = env.dir("tmp") + QStringLiteral("/nincs.meh");
        EXPECT_FALSE(q.fbmeh_to_dtmprofilx());
        const QStringList lines = rec.messages().last().text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 2) << rec.messages().last().text.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Sikertelen metszetx tábla nyitás!"));
        EXPECT_TRUE(lines[1].contains(QStringLiteral("nincs.meh"))) << lines[1].toStdString();
    }
    ASSERT_TRUE(p.create_dtmprofilx());
    p.fb_lepeskoz = 200;
    ASSERT_TRUE(p.fbmeh_to_dtmprofilx());
    auto work = *terrain::open_directory_tables(env.dir("tmp"));
    auto h = work.exec(QStringLiteral("SELECT oknev, okirany, profilid, kpallnev, projektnev, vpeovx, lepeskoz, kptfmag, "
                                      "vptfmag FROM %1 ORDER BY rowid")
                           .arg(p.head_table_name()));
    ASSERT_TRUE(h && h->next());
    // 5 is no multiple of 10, and 360 lies past 355: only 10 and 350 are drawn.
    EXPECT_EQ(h->value(0).toString(), QStringLiteral("Kékes metszete  10°-os irányba."));
    // The profile keeps the number of its section in the calculation, where 10 degrees is the
    // second; it is not renumbered among the drawn ones. The sample query below relies on this.
    EXPECT_EQ(h->value(2).toInt(), 2);
    // The saved name ends in a space, which must be gone here and in the titles.
    EXPECT_EQ(h->value(3).toString(), QStringLiteral("Kékes"));
    EXPECT_EQ(h->value(4).toString(), QStringLiteral("Kékes terepmetszetei"));
    EXPECT_EQ(h->value(5).toInt(), 0);
    EXPECT_EQ(h->value(6).toInt(), 200);
    EXPECT_EQ(h->value(7).toInt(), 500);
    EXPECT_EQ(h->value(8).toInt(), 700);
    ASSERT_TRUE(h->next());
    EXPECT_EQ(h->value(1).toDouble(), 350);
    // The direction is padded to three places, hence one space before 350 and two before 10.
    EXPECT_EQ(h->value(0).toString(), QStringLiteral("Kékes metszete 350°-os irányba."));
    EXPECT_FALSE(h->next());

    // Every other sample of the 100 m sections; the terrain less the section's own bulge.
    auto s = work.exec(QStringLiteral("SELECT tavolsag, tfmag, felmag, fed_meter FROM %1 WHERE profilid = 2 ORDER BY tavolsag")
                           .arg(p.sample_table_name()));
    int n = 0;
    while (s && s->next()) {
        const int t = s->value(0).toInt();
        EXPECT_EQ(t, 200 * n) << t;
        // The saved bulge is taken off and a new one for k = 4/3 is stored apart: at 10000 m,
        // 603.9 less 3.9 gives 600, and felmag becomes 5.9.
        EXPECT_EQ(s->value(1).toInt(), 500 + t / 100) << t;
        EXPECT_NEAR(s->value(2).toDouble(), t * (20000.0 - t) / (4.0 / 3.0) / 12756000, 0.051) << t;
        EXPECT_EQ(s->value(3).toInt(), geodesy::fedinfo_to_fedmag(2048));
        ++n;
    }
    // 20000 / 200 steps and the starting sample make 101. This also catches a failed query, after
    // which the loop would have checked nothing.
    EXPECT_EQ(n, 101);
    p.close_dtmprofilx();
}

}  // namespace
}  // namespace qaltin::planning::coverage
