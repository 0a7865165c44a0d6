// The coverage-calculation input: its fill from a registry cell or station, the exchange
// with a section head, and the recording of a new input in the planning input database.

#include "planning/coverage/input_para.h"
#include "coverage_test_support.h"

#include "common/orphans.h"
#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/message.h"
#include "shell/dbctable.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qaltin::planning::coverage {
namespace {

// A station registry with one station of two cells: the first with a frequency pair and an
// antenna of 12 dB gain, the second with neither.
struct registry_fixture {
    // Members are destroyed in reverse order, so the handle on the registry goes before the folder
    // its file lies in. Keep db below dir.
    qaltin::testing::temp_dir dir;
    db::database db;
    db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/qorqev.schema"));
    // The rows below refer to each other by plain 1s, so the constructor counts on the first row
    // of a fresh table getting key 1. A row put in ahead of them would shift the station 1 and the
    // cells 1 and 2 that the tests ask for. Other station names are passed in to see what the fill
    // derives from them.
    registry_fixture(const QString& station_name = QStringLiteral("Kékestető adó"))
    {
        db = *db::database::open(db::container_path(dir.path(), QStringLiteral("qorqev")));
        // EXPECT and not ASSERT throughout: ASSERT returns from the function it stands in, which a
        // constructor does not allow.
        for (const char* t : {"site", "cella", "antenna", "frekvencia"})
            EXPECT_TRUE(db.create_table(*cat.table(QLatin1String(t))).ok()) << t;
        // The town ends in two blanks, and the first test expects it back without them. The
        // coordinates end in .5 and .25, which a double holds exactly.
        EXPECT_TRUE(db.insert(*cat.table("site"), {{"allomasnev", station_name}, {"varos", "Mátraháza  "},
                                                   {"utca", "Kékes"}, {"hazszam", "1"}, {"eovx", 276500.5},
                                                   {"eovy", 726400.25}})
                        .ok());
        EXPECT_TRUE(db.insert(*cat.table("antenna"), {{"nyereseg", 12}}).ok());
        EXPECT_TRUE(db.insert(*cat.table("cella"), {{"siteid", 1}, {"antid", 1}, {"hant", 35}, {"azimut", 120},
                                                    {"elevacio", -2}, {"erp", 20}})
                        .ok());
        // No antid and no erp here, so both are missing values for the fill. The hant of 10 tells
        // this cell from the first one with 35.
        EXPECT_TRUE(db.insert(*cat.table("cella"), {{"siteid", 1}, {"hant", 10}}).ok());
        EXPECT_TRUE(db.insert(*cat.table("frekvencia"), {{"cellaid", 1}, {"afr", 462}, {"vfr", 452}}).ok());
        // A second pair on the same cell. The tests expect 462 and 452, so the fill has to stay
        // with the pair inserted first; 470 or 460 in the input would mean that it took a later
        // row.
        EXPECT_TRUE(db.insert(*cat.table("frekvencia"), {{"cellaid", 1}, {"afr", 470}, {"vfr", 460}}).ok());
    }
};

TEST(coverage_input, a_registry_cell_fills_the_input_with_the_fixed_settings)
{
    coverage_environment env;
    registry_fixture reg;
    qupla_fbterv_inputpara in;
    // These three are set before the fill for two reasons. calc_sugar starts at 1, so the 50000
    // below must come from the fill. fb_antkod and id_cella have to be left alone, id_cella even
    // though a cell's key is passed in.
    in.calc_sugar = 1;
    in.fb_antkod = QStringLiteral("K12");
    in.id_cella = 77;
    ASSERT_TRUE(in.fill_from_qorqev_cella(reg.db, QStringLiteral("qorqev"), QStringLiteral("fb_"), 1).ok());
    EXPECT_EQ(in.calc_sugar, 50000);
    // From 0 to 350 by 10 there are 36 directions; 360 would be direction 0 again.
    EXPECT_EQ(in.calc_irany_stop, 350);
    EXPECT_EQ(in.calc_irany_start, 0);
    EXPECT_EQ(in.calc_irany_lepeskoz, 10);
    EXPECT_EQ(in.calc_lepeskoz, 200);
    // The quotient is written in doubles, because 4 / 3 in integers is 1.
    EXPECT_DOUBLE_EQ(in.calc_fstenyezo, 4.0 / 3.0);
    EXPECT_EQ(in.ml_antmag, 2);
    EXPECT_EQ(in.ml_nev, QStringLiteral("Mobil"));
    EXPECT_EQ(in.fb_projekt_jellege, QStringLiteral("13"));
    // The power fed to the antenna: the cell's ERP less the antenna's gain.
    EXPECT_DOUBLE_EQ(in.fb_pant, 20 - 12);
    EXPECT_EQ(in.fb_antmag, 35);
    EXPECT_EQ(in.fb_antazimut, 120);
    EXPECT_EQ(in.fb_antelevacio, -2);
    EXPECT_EQ(in.fb_antid, 1);
    EXPECT_EQ(in.fb_freki_tx, 462);  // the cell's first frequency
    EXPECT_EQ(in.fb_freki_rx, 452);
    EXPECT_EQ(in.fb_nev, QStringLiteral("Kékestető adó"));
    EXPECT_EQ(in.fb_cim_varos, QStringLiteral("Mátraháza"));
    EXPECT_DOUBLE_EQ(in.fb_eovx, 276500.5);
    // The project name is the station name with a word added, and meh_filenev below is built from
    // the same name as a relative path with backslashes.
    EXPECT_EQ(in.fb_projekt_nev, QStringLiteral("Kékestető adó számítása"));
    EXPECT_EQ(in.id_allomasid, 1);
    EXPECT_EQ(in.id_projektid, 1);
    EXPECT_EQ(in.meh_filenev, QStringLiteral(".\\meh\\Kékestető adó.meh"));
    EXPECT_EQ(in.id_forrastipus, QStringLiteral("QORQEV_CELLA"));
    EXPECT_EQ(in.id_forrasdbfnevelo, QStringLiteral("fb_"));
    EXPECT_EQ(in.id_forrasdbcname, QStringLiteral("qorqev"));
    // What the fill does not name keeps its value.
    EXPECT_EQ(in.fb_antkod, QStringLiteral("K12"));
    EXPECT_EQ(in.id_cella, 77);

    // The second cell has no frequency and no antenna: 0 for both, the whole ERP as power.
    ASSERT_TRUE(in.fill_from_qorqev_cella(reg.db, QStringLiteral("qorqev"), QStringLiteral("fb_"), 2).ok());
    // The object still held 462 and 452 from the first cell, so the zeros show that a missing
    // frequency row clears the fields and does not just skip them.
    EXPECT_EQ(in.fb_freki_tx, 0);
    EXPECT_EQ(in.fb_freki_rx, 0);
    EXPECT_EQ(in.fb_antmag, 10);
}

// The overloads without a database argument look the registry up in the workspace by container
// name and table prefix. The same call is made before and after the container is opened, so its
// success can come from nothing but the lookup.
TEST(coverage_input, the_registry_is_found_by_the_prefix_its_tables_are_open_under)
{
    coverage_environment env;
    registry_fixture reg;
    qupla_fbterv_inputpara in;
    EXPECT_FALSE(in.fill_from_qorqev_cella(QStringLiteral("qorqev"), QStringLiteral("fb_"), 1).ok());
    shell::dbc_container& c = shell::dbc_workspace::instance().open(QStringLiteral("qorqev"), reg.db, reg.cat);
    // The alias joins the prefix fb_ to the table name cella. This one entry is enough for the
    // station fill below as well; no alias for the site table is needed.
    c.aliases.insert(QStringLiteral("fb_cella"), QStringLiteral("cella"));
    ASSERT_TRUE(in.fill_from_qorqev_cella(QStringLiteral("qorqev"), QStringLiteral("fb_"), 1).ok());
    EXPECT_EQ(in.fb_pant, 8);
    // Cleared so that the 8 (20 less 12) checked next has to come from the station fill and not
    // from the cell fill before it.
    in.fb_pant = 0;
    ASSERT_TRUE(in.fill_from_qorqev_site(QStringLiteral("qorqev"), QStringLiteral("fb_"), 1).ok());
    EXPECT_EQ(in.fb_pant, 8);
    // The workspace is a single shared instance that outlives the test, so the container is taken
    // out again before reg goes; otherwise a later test would find it open.
    shell::dbc_workspace::instance().close(c.path);
}

// The station fill is run with awkward names, then on a station without cells, then on a registry
// without its site table. The file name derived from the station must stay one plain name inside
// the meh folder, while the project name keeps the name's characters.
TEST(coverage_input, a_station_fills_from_its_first_cell_and_an_odd_name_stays_in_the_directory)
{
    struct name_case {
        const char* name;
        const char* meh;
        const char* projekt;
    };
    // An empty or all-blank name falls back to default.meh. Otherwise each backslash, slash and
    // colon becomes one underscore and dots stay: ..\..\x/y:z turns into .._.._x_y_z. A bare ..
    // would still mean the parent folder, so there the dots are replaced too, giving __.
    for (const name_case& c : {name_case{"", ".\\meh\\default.meh", " számítása"},
                               name_case{"   ", ".\\meh\\default.meh", " számítása"},
                               name_case{"..\\..\\x/y:z", ".\\meh\\.._.._x_y_z.meh", "..\\..\\x/y:z számítása"},
                               name_case{"..", ".\\meh\\__.meh", ".. számítása"}}) {
        // Environment and registry are built anew for each name, so no value can come from the
        // case before.
        coverage_environment env;
        registry_fixture reg(QString::fromUtf8(c.name));
        qupla_fbterv_inputpara in;
        ASSERT_TRUE(in.fill_from_qorqev_site(reg.db, QStringLiteral("qorqev"), QStringLiteral("fb_"), 1).ok());
        EXPECT_EQ(in.meh_filenev, QString::fromUtf8(c.meh)) << c.name;
        EXPECT_EQ(in.fb_projekt_nev, QString::fromUtf8(c.projekt)) << c.name;
        EXPECT_EQ(in.id_forrastipus, QStringLiteral("QORQEV_SITE"));
        EXPECT_EQ(in.fb_antmag, 35);  // the station's first cell
        EXPECT_EQ(in.fb_freki_tx, 462);
    }
    // A station without cells: the blank values of cell, frequency and antenna.
    coverage_environment env;
    registry_fixture reg;
    // The antenna and frequency rows stay in place. The zeros below therefore show that both are
    // reached through a cell and not picked up as the first row of their table.
    ASSERT_TRUE(reg.db.exec(QStringLiteral("DELETE FROM cella")).ok());
    qupla_fbterv_inputpara in;
    ASSERT_TRUE(in.fill_from_qorqev_site(reg.db, QStringLiteral("qorqev"), QStringLiteral("fb_"), 1).ok());
    EXPECT_EQ(in.fb_antmag, 0);
    // 0 and not -12: without a cell no antenna gain is taken off.
    EXPECT_EQ(in.fb_pant, 0);
    EXPECT_EQ(in.fb_antazimut, 0);
    EXPECT_EQ(in.fb_freki_tx, 0);
    // A registry that cannot be read is an error, and the object is as it was.
    ASSERT_TRUE(reg.db.drop_table(QStringLiteral("site")).ok());
    // A marker put in after the successful fill. A fill that wrote fields before it had finished
    // reading would overwrite it with the station's name.
    in.fb_nev = QStringLiteral("marad");
    EXPECT_FALSE(in.fill_from_qorqev_site(reg.db, QStringLiteral("qorqev"), QStringLiteral("fb_"), 1).ok());
    EXPECT_EQ(in.fb_nev, QStringLiteral("marad"));
}

// Each exchange goes from an input to a head and back into a fresh input, so what the head cannot
// carry shows up as a difference. The second half follows which head fields depend on kezdir being
// there.
TEST(coverage_input, the_head_takes_the_higher_frequency_outwards)
{
    coverage_environment env;
    struct freq_case {
        double tx, rx, head, back;
    };
    // The head's freki takes the larger of the two frequencies. With 450 and 460 it becomes 460,
    // and the way back gives 460 as the sending frequency, so the 450 is lost; freki_rx passes
    // unchanged in both directions.
    for (const freq_case& c : {freq_case{462, 452, 462, 462}, freq_case{450, 460, 460, 460}}) {
        qupla_fbterv_inputpara in;
        in.fb_freki_tx = c.tx;
        in.fb_freki_rx = c.rx;
        head_record head;
        in.fill_to_proh_memvar(head);
        EXPECT_EQ(head.value(QStringLiteral("freki")).toDouble(), c.head);
        EXPECT_EQ(head.value(QStringLiteral("freki_rx")).toDouble(), c.rx);
        qupla_fbterv_inputpara back;
        back.fill_from_proh_memvar(head);
        EXPECT_EQ(back.fb_freki_tx, c.back);
        EXPECT_EQ(back.fb_freki_rx, c.rx);
    }
    qupla_fbterv_inputpara in;
    in.fb_nev = QStringLiteral("Bázis");
    // The leading blanks belong to the code and must survive the round trip; the last checks
    // expect them untrimmed.
    in.fb_antkod = QStringLiteral("  0");
    in.calc_sugar = 30000;
    in.calc_irany_stop = 180;
    // The one switch turned off, and below cbjapan is the one switch that arrives as 0. The other
    // three arrive as 1 from their defaults.
    in.make_besugcalcul = false;
    head_record head;
    in.fill_to_proh_memvar(head);
    // Without the dialog's `kezdir` no direction or switch value is set.
    EXPECT_FALSE(head.contains(QStringLiteral("vegir")));
    EXPECT_FALSE(head.contains(QStringLiteral("cbjapan")));
    // The radius goes into oktav even without kezdir; the missing field holds back just the
    // directions, steps and switches.
    EXPECT_EQ(head.value(QStringLiteral("oktav")).toDouble(), 30000);
    // A kezdir that is present but is no number counts as missing, so vegir must still not appear.
    head[QStringLiteral("kezdir")] = QStringLiteral("nem szám");
    in.fill_to_proh_memvar(head);
    EXPECT_FALSE(head.contains(QStringLiteral("vegir")));
    // Any number will do as the sign that the dialog's fields are there. The 5 itself is not kept:
    // the fill puts the input's own start direction, 0, in its place.
    head[QStringLiteral("kezdir")] = 5;
    in.fill_to_proh_memvar(head);
    EXPECT_EQ(head.value(QStringLiteral("kezdir")).toDouble(), 0);
    EXPECT_EQ(head.value(QStringLiteral("vegir")).toDouble(), 180);
    EXPECT_EQ(head.value(QStringLiteral("irkoz")).toDouble(), 10);
    EXPECT_EQ(head.value(QStringLiteral("lepkoz")).toDouble(), 200);
    EXPECT_EQ(head.value(QStringLiteral("cbmetszet")).toInt(), 1);
    EXPECT_EQ(head.value(QStringLiteral("cbjapan")).toInt(), 0);
    EXPECT_EQ(head.value(QStringLiteral("cbccir")).toInt(), 1);
    EXPECT_EQ(head.value(QStringLiteral("cb_prodel")).toInt(), 1);
    qupla_fbterv_inputpara back;
    back.fill_from_proh_memvar(head);
    EXPECT_EQ(back.fb_nev, QStringLiteral("Bázis"));
    EXPECT_EQ(back.fb_antkod, QStringLiteral("  0"));
    EXPECT_EQ(back.calc_sugar, 30000);
    // Never set in this test: 1.5 is what a new input starts with, where the registry fill sets 2.
    EXPECT_EQ(back.ml_antmag, 1.5);
}

// One object records two inputs through main_bsecalcul, which opens the database, writes the input
// row and then its site row, and closes again. The rows are then read back through a separate
// handle, and at the end a cell is added by calling the single steps by hand.
TEST(coverage_input, a_new_input_is_recorded_with_its_station_and_read_back_keys)
{
    coverage_environment env;
    ui::message_recorder rec;
    const QString bse = db::container_path(env.dir("meh"), QStringLiteral("bse"));
    // The file must be absent at the start, or the check after the first recording would not show
    // that the chain made it.
    ASSERT_FALSE(QFile::exists(bse));
    qupla_fbterv_inputpara in;
    in.fb_eovx = 200000;
    in.fb_eovy = 600000;
    in.calc_sugar = 50000;
    in.fb_nev = QStringLiteral("Bázis");
    in.fb_projekt_nev = QStringLiteral("Próba számítása");
    in.id_allomasid = 17;
    in.id_forrasdbcname = QStringLiteral("qorqev");
    EXPECT_TRUE(in.main_bsecalcul(QStringLiteral("NEWINPUT")).toBool());
    // Made from the reference copy, which is laid down from the shipped catalogue.
    EXPECT_TRUE(QFile::exists(bse));
    EXPECT_TRUE(QFile::exists(db::container_path(env.dir("ref"), QStringLiteral("bse"))));
    // The chain gives back what it opened: neither the object nor the alias registry still holds
    // the input database.
    EXPECT_FALSE(in.bse_is_open());
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("bse_input")));
    // The object keeps the rows it wrote last, with the keys the database gave them. The test for
    // presence comes first because both are dereferenced below.
    ASSERT_TRUE(in.obse_input && in.obse_site);
    EXPECT_EQ(in.obse_input->value(QStringLiteral("inputid")).toLongLong(), 1);
    EXPECT_EQ(in.obse_site->value(QStringLiteral("bsesiteid")).toLongLong(), 1);
    EXPECT_TRUE(in.obse_input->contains(QStringLiteral("megjegyzes")));  // every field, blank

    // The same object records again with another name. Both keys must move to 2, so a second call
    // adds rows and does not update the earlier ones.
    in.make_terepmetszet = false;
    in.fb_nev = QStringLiteral("Második");
    EXPECT_TRUE(in.main_bsecalcul(QStringLiteral("NEWINPUT")).toBool());
    EXPECT_EQ(in.obse_input->value(QStringLiteral("inputid")).toLongLong(), 2);
    EXPECT_EQ(in.obse_site->value(QStringLiteral("bsesiteid")).toLongLong(), 2);

    auto db = *db::database::open(bse, db::database::mode::existing);
    // The checks below read the columns by position, so the order of this list and the indexes
    // have to change together.
    auto q = db.exec(QStringLiteral("SELECT inputid, inputnev, baeovx, baeovy, jfeovx, jfeovy, calc_sugar, ml_antmag, "
                                    "inputdbcname, rog_datetime FROM bse_input ORDER BY inputid"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(1).toString(), QStringLiteral("Próba számítása"));
    // The area is a square around the station, its coordinates less and plus calc_sugar: 200000
    // gives 150000 and 250000, 600000 gives 550000 and 650000.
    EXPECT_EQ(q->value(2).toDouble(), 150000);
    EXPECT_EQ(q->value(3).toDouble(), 550000);
    EXPECT_EQ(q->value(4).toDouble(), 250000);
    EXPECT_EQ(q->value(5).toDouble(), 650000);
    EXPECT_EQ(q->value(6).toDouble(), 50000);
    EXPECT_EQ(q->value(7).toDouble(), 1.5);
    EXPECT_EQ(q->value(8).toString(), QStringLiteral("qorqev"));
    EXPECT_FALSE(q->value(9).isNull());
    auto s = db.exec(QStringLiteral("SELECT bsesiteid, inputid, bsesitenev, eovx, hant, outsiteid FROM bse_site "
                                    "ORDER BY bsesiteid"));
    ASSERT_TRUE(s && s->next());
    EXPECT_EQ(s->value(1).toLongLong(), 1);
    EXPECT_EQ(s->value(2).toString(), QStringLiteral("Bázis"));
    EXPECT_EQ(s->value(3).toDouble(), 200000);
    // hant is not set in this test, so 20 is a default. outsiteid below is the station's key in
    // the registry, 17, apart from the site's own key here.
    EXPECT_EQ(s->value(4).toDouble(), 20);
    EXPECT_EQ(s->value(5).toLongLong(), 17);
    ASSERT_TRUE(s->next());
    // The second site hangs on input 2, the key read back from the input row written just before
    // it.
    EXPECT_EQ(s->value(1).toLongLong(), 2);
    EXPECT_EQ(s->value(2).toString(), QStringLiteral("Második"));
    EXPECT_EQ(db.row_count(QStringLiteral("bse_cella")), 0);  // the chain writes no cell

    // A cell hangs on the site last written.
    in.id_cella = 9;
    // bse_createnewcella is called outside the chain here, so the database has to be opened first
    // and closed afterwards. A second close finds nothing open and says so with false.
    ASSERT_TRUE(in.bsedbc_open());
    EXPECT_TRUE(in.bse_createnewcella());
    EXPECT_TRUE(in.bsedbc_close());
    EXPECT_FALSE(in.bsedbc_close());
    auto c = db.exec(QStringLiteral("SELECT bsesiteid, outcellaid, pant FROM bse_cella"));
    ASSERT_TRUE(c && c->next());
    // The site key comes from the last recording, although the database was closed and opened
    // again in between: the object carried it.
    EXPECT_EQ(c->value(0).toLongLong(), 2);
    EXPECT_EQ(c->value(1).toLongLong(), 9);
    EXPECT_EQ(c->value(2).toDouble(), 6);
    qaltin::testing::expect_no_orphans(db, db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/bse.schema")));
    EXPECT_TRUE(rec.messages().isEmpty());
}

// A first input is recorded by a user who may save, so that there is a database whose rows can be
// counted. For each user without the right, the whole chain and then each row writer alone must
// refuse and leave the counts as they were.
TEST(coverage_input, without_the_save_right_no_input_row_is_written)
{
    coverage_environment env;
    ui::message_recorder rec;
    qupla_fbterv_inputpara first;
    first.fb_nev = QStringLiteral("Bázis");
    ASSERT_TRUE(first.main_bsecalcul(QStringLiteral("NEWINPUT")).toBool());  // the input database is there
    const QString bse = db::container_path(env.dir("meh"), QStringLiteral("bse"));
    // Joins the three row counts into one text, so a single comparison covers all tables; after
    // the first recording it is 1/1/0. The database is opened anew at each call.
    const auto rows = [&] {
        auto db = *db::database::open(bse, db::database::mode::existing);
        return QStringLiteral("%1/%2/%3").arg(db.row_count(QStringLiteral("bse_input"))).arg(db.row_count(QStringLiteral("bse_site")))
            .arg(db.row_count(QStringLiteral("bse_cella")));
    };
    const QString before = rows();
    for (int jog : {0, 1, 8}) {
        // Set before the input is made, because the object takes over the running program's user
        // when it is constructed, as the check on worker shows.
        env.ctx.cur_user.jog = jog;
        qupla_fbterv_inputpara in;
        EXPECT_EQ(in.worker.jog, jog) << "the running program's user";
        rec.clear();
        EXPECT_FALSE(in.main_bsecalcul(QStringLiteral("NEWINPUT")).toBool()) << jog;
        // Opening is allowed without the right. The three writers are called directly to show that
        // each refuses by itself and does not lean on the check in main_bsecalcul.
        ASSERT_TRUE(in.bsedbc_open());
        EXPECT_FALSE(in.bse_createnewinput());
        EXPECT_FALSE(in.bse_createnewsite());
        EXPECT_FALSE(in.bse_createnewcella());
        EXPECT_TRUE(in.bsedbc_close());
        EXPECT_TRUE(rec.saw(shell::modify_right_text)) << jog;
    }
    EXPECT_EQ(rows(), before);
}

TEST(coverage_input, a_busy_name_a_wrong_operation_or_a_failed_row_writes_nothing)
{
    coverage_environment env;
    ui::message_recorder rec;
    qupla_fbterv_inputpara in;
    {
        // Holds one of the names the chain needs for its work areas. The guard lives to the end of
        // the block, so the calls after it find the name free again.
        db::alias_guard busy(QStringLiteral("terepp"));
        EXPECT_FALSE(in.main_bsecalcul(QStringLiteral("NEWINPUT")).toBool());
    }
    EXPECT_TRUE(rec.saw(QStringLiteral("A számítási táblázatok munkaterületei foglaltak")));
    EXPECT_FALSE(QFile::exists(db::container_path(env.dir("meh"), QStringLiteral("bse"))));

    // An unknown operation answers -1 and not false. As a number other than 0 it would read as
    // true through toBool, hence toInt.
    EXPECT_EQ(in.main_bsecalcul(QStringLiteral("DELINPUT")).toInt(), -1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Még nem oktatott ki erre a műveletre e Gazdám!")));

    // A site row that does not fit takes its input row with it.
    in.fb_nev = QString(60, u'x');
    // A name of 60 characters is refused at the site row, when the input row is already written.
    // The count of 0 below shows that both rows stand or fall together; the database file itself
    // stays.
    EXPECT_FALSE(in.main_bsecalcul(QStringLiteral("NEWINPUT")).toBool());
    EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen Bse_site.Insert művelet miatt megállok!")));
    auto db = *db::database::open(db::container_path(env.dir("meh"), QStringLiteral("bse")), db::database::mode::existing);
    EXPECT_EQ(db.row_count(QStringLiteral("bse_input")), 0);
    EXPECT_FALSE(in.bse_is_open());

    // A reference copy without its tables makes no input database.
    db = db::database();
    // The handle is let go and all connections are closed before the files are removed, as an open
    // file cannot be deleted on Windows. Both files have to go: an input database still in place
    // would be used as it is.
    db::database::close_all();
    for (const char* d : {"meh", "ref"})
        ASSERT_TRUE(QFile::remove(db::container_path(env.dir(d), QStringLiteral("bse"))));
    // Opening without the existing mode makes the file, so the reference copy is there but has no
    // tables.
    ASSERT_TRUE(db::database::open(db::container_path(env.dir("ref"), QStringLiteral("bse"))).ok());
    qupla_fbterv_inputpara fresh;
    EXPECT_FALSE(fresh.main_bsecalcul(QStringLiteral("NEWINPUT")).toBool());
    // The table the copy lacks is named under the program's words.
    EXPECT_TRUE(rec.saw(QStringLiteral("Hiányos a minta adatbázis, ezért nem tudom léltrehozni a másikat sem!\nbse_input: a tábla hiányzik")))
        << (rec.messages().isEmpty() ? std::string("no box") : rec.messages().last().text.toStdString());
    EXPECT_FALSE(QFile::exists(db::container_path(env.dir("meh"), QStringLiteral("bse"))));
}

// The reference copy's folder or the input database's folder that cannot be made (a file
// stands under its name): the box says which and why, and no input database is made.
TEST(coverage_input, a_folder_that_cannot_be_made_says_why)
{
    const struct {
        const char* what;
        // A pointer to member picks which folder setting is spoiled, so both cases run through the
        // same steps.
        QString shell::radiokornyezet::*member;
        const char* first_line;
    } cases[] = {
        {"the reference folder", &shell::radiokornyezet::refdir, "Hiányos a minta adatbázis, ezért nem tudom léltrehozni a másikat sem!\n"},
        {"the input database's folder", &shell::radiokornyezet::mehdir, "Nem hozható létre: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        coverage_environment env;
        const QString in_the_way = env.start.file(QStringLiteral("fajl"));
        ASSERT_TRUE(qaltin::testing::write_file(in_the_way, "x"));
        // The folder asked for lies below a plain file, so no system can create it. The path is
        // changed before the input is made and before the chain runs.
        env.ctx.radioenv.*c.member = in_the_way + QStringLiteral("/alatta/");
        ui::message_recorder rec;
        qupla_fbterv_inputpara in;
        in.fb_nev = QStringLiteral("Bázis");
        EXPECT_FALSE(in.main_bsecalcul(QStringLiteral("NEWINPUT")).toBool());
        // ASSERT, because the first message is read by index on the next line.
        ASSERT_FALSE(rec.messages().isEmpty());
        const QString text = rec.messages()[0].text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.first_line))) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(in_the_way))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("Az útvonal egyik tagja nem könyvtár."))) << text.toStdString();
        EXPECT_FALSE(QFile::exists(db::container_path(env.dir("meh"), QStringLiteral("bse"))));
        // The file in the way must not be removed or overwritten to make room for the folder.
        EXPECT_EQ(qaltin::testing::read_file(in_the_way), QByteArray("x"));
    }
}

}  // namespace
}  // namespace qaltin::planning::coverage
