// The microwave DBF exchange: the keys the import takes and their fallbacks, the override and
// the renumbering, the document kinds, generated networks, a second run, stored fields the
// file lacks; the export's years, document numbers, coordinates, types and an unknown partner,
// read back by independent readers; the save right; a child killed in the middle.

#include "dat_exchange_support.h"

#include "oldreg/free_tables.h"
#include "oldreg/microwave/exchange/mikro_exchange.h"
#include "oldreg/records.h"
#include "oldreg/table_transaction.h"
#include "oldreg/work_areas.h"

#include "change_fault_support.h"
#include "common/test_support.h"
#include "platform/dbf/reader.h"
#include "platform/file_sync.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>


using namespace qaltin;
using namespace qaltin::oldreg;
using qaltin::testing::number_field;
using qaltin::testing::table_rows;
using qaltin::testing::text_field;

namespace {

// The fixture gives a test a temporary directory with two folders: qordir for the exchange DBF
// files and mikrodir for the microwave tables. Import tests write small files into the first, call
// import() and read the tables back with rows(). Export tests fill the tables through
// write_mikro_fixture, call mikro_export and read the files with file_rows, which bypasses the
// table code. Tests that look at messages create a ui::message_recorder before the run, and queue
// an answer before the call that asks. The later tests break a run at a chosen point and compare
// whole tables or file bytes from before and after, so that a half-finished change shows.
class mikro_exchange : public ::testing::Test {
protected:
    // Only qordir is made here, because tests write files into it. mikrodir is just a name: the
    // first open of the tables has to create it, and the test of the refused import checks that it
    // does not exist.
    void SetUp() override
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        // With 63 the import is let through; the test of the save right sets 1 and is refused.
        ctx.cur_user.jog = 63;
        qordir = dir.file(QStringLiteral("qor"));
        mikrodir = dir.file(QStringLiteral("mikrodbf"));
        ASSERT_TRUE(QDir().mkpath(qordir));
    }
    // The work areas belong to one instance shared by the whole process. A table left open, as the
    // "mny" set is on purpose in one test, would otherwise still be open when the next test
    // starts.
    void TearDown() override { workspace::instance().close_all(); }
    QString in_qor(const char* name) const { return QDir(qordir).filePath(QLatin1String(name)); }
    // The two directories are set after the copy, so whatever the caller left in them is replaced.
    // Both are read at the time of the call: a test that assigns another path to mikrodir sends
    // the next import there, and rows() follows it.
    mikro_import_result import(const mikro_import_settings& extra = {})
    {
        mikro_import_settings s = extra;
        s.qordir = qordir;
        s.mikrodir = mikrodir;
        return mikro_import(s, ctx.radioenv, ctx.cur_user);
    }
    QList<QVariantMap> rows(const char* table) const { return table_rows(mikrodir, QLatin1String(table)); }

    qaltin::testing::temp_dir dir;
    shell::app_context ctx;
    QString qordir, mikrodir;
};

// Gives one string for each row, in row order, so a comparison checks the count and the order as
// well as the values. A field the row does not have gives an empty string, not an error: a
// misspelt field name shows up as a list of empty strings.
QStringList values_of(const QList<QVariantMap>& rows, const char* field)
{
    QStringList out;
    for (const QVariantMap& r : rows)
        out.append(r.value(QLatin1String(field)).toString());
    return out;
}

}  // namespace

TEST_F(mikro_exchange, the_import_takes_its_keys_and_their_fallbacks)
{
    ui::message_recorder rec;
    // Partners: a numeric code 0 and one of 12; networks without a network code; stations
    // without a station code, of a network file's document kinds.
    qaltin::testing::write_dbf(in_qor("engfile.dbf"), {number_field("eng_kod", 4), text_field("eng_neve", 40), text_field("ksh_szam", 19), text_field("tel_haz", 20)},
                               {{0.0, QString::fromUtf8("Nulla Kft."), "", ""}, {12.0, QString::fromUtf8("Győri Mikró"), "123", "5"}});
    // There is no hal_kod column here, so the network's code has to come from the settings'
    // fill_hkod, whose default gives "  1".
    qaltin::testing::write_dbf(in_qor("halfile.dbf"),
                               {text_field("eng_kod", 4), text_field("okirat_sza", 14), text_field("okirat_eve", 4), text_field("a_bj", 1),
                                text_field("el_okir_sz", 14), text_field("el_okir_ev", 4)},
                               {{"12", "E01", "2002", "2", "123", "1998"}});
    // No all_kod column, and the numbers are in numeric columns this time. Network 5 is not in
    // halfile.dbf, so the stations' network has to be generated. The two records differ in every
    // field but the codes, which lets the checks below tell which of them was kept.
    qaltin::testing::write_dbf(in_qor("allfile.dbf"),
                               {number_field("eng_kod", 4), number_field("hal_kod", 3), number_field("a_bj", 1), text_field("adoallomas", 21),
                                number_field("adofreki", 11, 5), text_field("kozponti", 1), text_field("polarizaci", 4)},
                               {{12.0, 5.0, 0.0, QString::fromUtf8("Győr"), 7425.0, "I", "V"}, {12.0, 5.0, 7.0, "Sopron", 7500.0, "N", "X"}});
    const mikro_import_result r = import();
    ASSERT_TRUE(r.committed);
    EXPECT_EQ(values_of(rows("mikropar"), "ekod"), (QStringList{"   0", "  12"}));
    EXPECT_EQ(values_of(rows("mikropar"), "nev"), (QStringList{"Nulla Kft.", QString::fromUtf8("Győri Mikró")}));
    const QList<QVariantMap> hal = rows("mikrohal");
    ASSERT_EQ(hal.size(), 2) << "the file's network and one generated for the stations' network 5";
    EXPECT_EQ(hal[0].value("hkod").toString(), QStringLiteral("  1")) << "no network code: the fill box";
    // The registry was empty, so there is no stored form to keep and the year is shortened: "E01"
    // and "2002" become "E01/02". The generated network below gets its number from the settings as
    // it stands there, with the year whole.
    EXPECT_EQ(hal[0].value("eszam").toString(), QStringLiteral("E01/02"));
    EXPECT_EQ(hal[0].value("okiratjel").toString(), QStringLiteral("K"));
    EXPECT_EQ(hal[0].value("elozoszam").toString(), QStringLiteral("123/98"));
    EXPECT_EQ(hal[1].value("hkod").toString(), QStringLiteral("  5"));
    EXPECT_EQ(hal[1].value("eszam").toString(), QStringLiteral("E01/2002")) << "the fill box's document number";
    const QList<QVariantMap> all = rows("mikroall");
    ASSERT_EQ(all.size(), 1) << "both stations have the code   1: the second overwrites the first";
    EXPECT_EQ(all[0].value("akod").toString(), QStringLiteral("   1"));
    // These values come from the second record: a_bj 7 gives "E" where the first record had 0, "N"
    // gives 0 where the first had "I", and the polarisation "X" is stored as "0" where the first
    // had "V".
    EXPECT_EQ(all[0].value("okiratjel").toString(), QStringLiteral("E")) << "numeric 7";
    EXPECT_EQ(all[0].value("allomas").toString(), QStringLiteral("Sopron"));
    EXPECT_EQ(all[0].value("kozponti").toDouble(), 0.0);
    EXPECT_EQ(all[0].value("pol").toString(), QStringLiteral("0"));
    EXPECT_EQ(all[0].value("okjellege").toString(), QStringLiteral("PP"));
    // No antfile.dbf was written for this test. The run reports the missing file but goes on to
    // the end and commits what the other files hold.
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem található az antenna adatokat tartalmazó file, amely az alábbi:")));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Konvertálások vége!")));

    // Without an eng_kod the partner is 8499; with fill_hkod empty a missing network is 990.
    qaltin::testing::write_dbf(in_qor("engfile.dbf"), {text_field("eng_neve", 40), text_field("ksh_szam", 19), text_field("tel_haz", 20)},
                               {{"Fallback", "", ""}});
    // Again without hal_kod, and with the document number in a numeric column.
    qaltin::testing::write_dbf(in_qor("halfile.dbf"), {text_field("eng_kod", 4), number_field("okirat_sza", 3)}, {{"12", 1.0}});
    // Stations would bring networks of their own into mikrohal; without the file, the network
    // looked for below can only come from halfile.dbf.
    QFile::remove(in_qor("allfile.dbf"));
    mikro_import_settings s;
    s.fill_hkod.clear();
    ASSERT_TRUE(import(s).committed);
    // The rows of the first import are still in the tables, so the new codes are looked for among
    // them instead of comparing whole lists.
    EXPECT_TRUE(values_of(rows("mikropar"), "ekod").contains(QStringLiteral("8499")));
    EXPECT_TRUE(values_of(rows("mikrohal"), "hkod").contains(QStringLiteral("990")));
}

TEST_F(mikro_exchange, document_kinds_override_renumbering_and_generation)
{
    ui::message_recorder rec;
    // a_bj of the network file: "2" K, " " and "1" T, "3" E.
    qaltin::testing::write_dbf(in_qor("halfile.dbf"),
                               {text_field("eng_kod", 4), text_field("hal_kod", 3), text_field("okirat_sza", 14), text_field("okirat_eve", 4),
                                text_field("a_bj", 1), text_field("el_okir_sz", 14), text_field("el_okir_ev", 4)},
                               {{"1", "1", "1", "2001", "2", "", ""}, {"1", "2", "2", "2001", " ", "", ""},
                                {"1", "3", "3", "2001", "1", "", ""}, {"1", "4", "4", "2001", "3", "", ""}});
    // The three stations share the code 7 in the file and lie in networks 1, 2 and 9. Network 9 is
    // not in halfile.dbf; with generation off, its station is still stored and still gets a
    // number.
    qaltin::testing::write_dbf(in_qor("allfile.dbf"), {text_field("eng_kod", 4), text_field("hal_kod", 3), text_field("all_kod", 4)},
                               {{"1", "1", "7"}, {"1", "2", "7"}, {"1", "9", "7"}});
    mikro_import_settings s;
    s.renumber = true;
    s.generate_networks = false;
    ASSERT_TRUE(import(s).committed);
    EXPECT_EQ(values_of(rows("mikrohal"), "okiratjel"), (QStringList{"K", "T", "T", "E"}));
    EXPECT_EQ(values_of(rows("mikroall"), "akod"), (QStringList{"   1", "   2", "   3"})) << "across networks";
    EXPECT_EQ(rows("mikrohal").size(), 4) << "no network made for network 9";
    // The counter starts from 1 in each run and does not go on from the stored codes, so the same
    // stations get the same keys and overwrite their own rows. Counting on would have given 4, 5
    // and 6 next to the old rows.
    ASSERT_TRUE(import(s).committed);
    EXPECT_EQ(values_of(rows("mikroall"), "akod"), (QStringList{"   1", "   2", "   3"})) << "again from 1";

    // The override puts every partner record on one row, the last one winning.
    qaltin::testing::write_dbf(in_qor("engfile.dbf"), {number_field("eng_kod", 4), text_field("eng_neve", 40), text_field("ksh_szam", 19), text_field("tel_haz", 20)},
                               {{1.0, "Első", "", ""}, {2.0, "Második", "", ""}});
    // With these two gone the override run has only partners to bring in. The earlier runs had no
    // engfile.dbf, so mikropar holds just what this run writes and the size of 1 below is exact.
    QFile::remove(in_qor("halfile.dbf"));
    QFile::remove(in_qor("allfile.dbf"));
    s.override_codes = true;
    s.fill_pkod = QStringLiteral("77");
    ASSERT_TRUE(import(s).committed);
    const QList<QVariantMap> par = rows("mikropar");
    ASSERT_EQ(par.size(), 1);
    // The fill code is padded on the left to the four characters of the key, "77" to "  77", in
    // the same way as a code read from a file.
    EXPECT_EQ(par[0].value("ekod").toString(), QStringLiteral("  77"));
    EXPECT_EQ(par[0].value("nev").toString(), QString::fromUtf8("Második"));
}

TEST_F(mikro_exchange, a_second_run_and_a_column_the_file_lacks_leave_the_rows)
{
    ui::message_recorder rec;
    qaltin::testing::write_dbf(in_qor("engfile.dbf"),
                               {number_field("eng_kod", 4), text_field("eng_neve", 40), text_field("ksh_szam", 19), text_field("tel_haz", 20),
                                text_field("lev_hely", 30)},
                               {{5.0, "Partner", "111", "2", QString::fromUtf8("Pécs")}});
    ASSERT_TRUE(import().committed);
    const QList<QVariantMap> first = rows("mikropar");
    ASSERT_TRUE(import().committed);
    // Whole rows are compared, so a second run that added a row or altered any column would fail
    // here.
    EXPECT_EQ(rows("mikropar"), first);
    // A file without the mailing address keeps the stored one.
    qaltin::testing::write_dbf(in_qor("engfile.dbf"), {number_field("eng_kod", 4), text_field("eng_neve", 40), text_field("ksh_szam", 19), text_field("tel_haz", 20)},
                               {{5.0, "Partner Kft.", "111", "2"}});
    ASSERT_TRUE(import().committed);
    // The stored address is kept although the row itself was rewritten: the name below has
    // changed. A column missing from the file must be told apart from an empty one.
    EXPECT_EQ(rows("mikropar").value(0).value("lev_hely").toString(), QString::fromUtf8("Pécs"));
    EXPECT_EQ(rows("mikropar").value(0).value("nev").toString(), QStringLiteral("Partner Kft."));
}

TEST_F(mikro_exchange, without_the_save_right_the_import_refuses)
{
    ui::message_recorder rec;
    qaltin::testing::write_dbf(in_qor("engfile.dbf"), {number_field("eng_kod", 4), text_field("eng_neve", 40), text_field("ksh_szam", 19), text_field("tel_haz", 20)},
                               {{5.0, "Partner", "", ""}});
    ctx.cur_user.jog = 1;
    // The right is checked before the tables are opened; the directory, which opening would have
    // created, is still missing below.
    EXPECT_FALSE(import().committed);
    EXPECT_EQ(rec.messages().value(0).title, QStringLiteral("Bocsi"));
    EXPECT_FALSE(QFileInfo::exists(mikrodir));
    // The maintenance window's tables: the import refuses, the export runs.
    ctx.cur_user.jog = 63;
    // The second argument is the prefix of the work areas' names. The set is left open until
    // TearDown, since tables in use are what makes the next import refuse.
    ASSERT_GT(mikro_dbf_open(mikrodir, QStringLiteral("mny"), ctx.radioenv), 0);
    rec.clear();
    EXPECT_FALSE(import().committed);
    EXPECT_TRUE(rec.saw(QStringLiteral("Használja a mikrohullámú adatbázist!")));
    rec.answer_next(ui::id_yes);  // engfile.dbf is there: it may be replaced
    // The registry has no partner 5, and its tables are still open under "mny". Neither keeps the
    // export from writing its files.
    EXPECT_TRUE(mikro_export({qordir, mikrodir, QStringLiteral("5"), QString()}, ctx.radioenv).written);
}

namespace {

// The registry of the export: partner 12 with networks 1 and 2 and three stations.
void write_mikro_fixture(const QString& mikrodir, const shell::radiokornyezet& env)
{
    // This recorder is gone when the function returns. Callers create their own only afterwards,
    // so that their message counts start at zero and hold nothing from the set-up.
    ui::message_recorder rec;
    ASSERT_GT(mikro_dbf_open(mikrodir, QStringLiteral("fx"), env), 0);
    // The rows written below go through one transaction and count only with the commit at the end.
    // A failed ASSERT returns before it, and then the tables get none of them.
    table_transaction tx;
    mikropartner p;
    p.set(QStringLiteral("ekod"), QStringLiteral("  12"));
    p.set(QStringLiteral("nev"), QString::fromUtf8("Győri Mikró Kft."));
    p.set(QStringLiteral("tel_hsz"), QStringLiteral("5/A"));
    // The area's name is the prefix given to mikro_dbf_open followed by the table's short name:
    // "fx" and "par". The prefix has to be the same in the open, in the writes and in the close.
    // The answer is the number of rows written.
    ASSERT_EQ(p.write_to_dbf(tx, QStringLiteral("fxpar")), 1);
    // The years 51 and 50 lie on the two sides of the century limit and are exported as 1951 and
    // 2050. The kinds "K" and "T" come out as "2" and "1". The second network has no earlier
    // document number.
    const struct {
        const char* hkod;
        const char* eszam;
        const char* elozo;
        const char* jel;
    } nets[] = {{"  1", "E01/51", "123/98", "K"}, {"  2", "E02/50", "", "T"}};
    for (const auto& n : nets) {
        mikrohalozat h;
        h.set(QStringLiteral("ekod"), QStringLiteral("  12"));
        h.set(QStringLiteral("hkod"), QLatin1String(n.hkod));
        h.set(QStringLiteral("eszam"), QLatin1String(n.eszam));
        h.set(QStringLiteral("elozoszam"), QLatin1String(n.elozo));
        h.set(QStringLiteral("okiratjel"), QLatin1String(n.jel));
        ASSERT_EQ(h.write_to_dbf(tx, QStringLiteral("fxhal")), 1);
    }
    // Two stations share an antenna type and one names a type that gets no row in mikroant below,
    // so the export has two distinct types to list and details for one of them. The station
    // without an antenna row also has zero coordinates.
    const struct {
        const char* hkod;
        const char* akod;
        const char* ant;
        double eovx, eovy;
    } stations[] = {{"  1", "   1", "PARABOLA 1.2", 200000, 650000}, {"  1", "   2", "NINCS ILYEN", 0, 0}, {"  2", "   1", "PARABOLA 1.2", 200000, 650000}};
    for (const auto& s : stations) {
        mikroallomas a;
        a.set(QStringLiteral("ekod"), QStringLiteral("  12"));
        a.set(QStringLiteral("hkod"), QLatin1String(s.hkod));
        a.set(QStringLiteral("akod"), QLatin1String(s.akod));
        a.set(QStringLiteral("eszam"), QStringLiteral("E01/51"));
        a.set(QStringLiteral("okiratjel"), QStringLiteral("K"));
        a.set(QStringLiteral("allomas"), QString::fromUtf8("Győr adó"));
        a.set(QStringLiteral("anttipus"), QLatin1String(s.ant));
        a.set(QStringLiteral("bertipus"), QStringLiteral("MINI-LINK"));
        a.set(QStringLiteral("eovx"), s.eovx);
        a.set(QStringLiteral("eovy"), s.eovy);
        a.set(QStringLiteral("v_eovx"), s.eovx);
        a.set(QStringLiteral("v_eovy"), s.eovy);
        a.set(QStringLiteral("kozponti"), 1.0);
        a.set(QStringLiteral("afr"), 7425.0);
        ASSERT_EQ(a.write_to_dbf(tx, QStringLiteral("fxall")), 1);
    }
    mikroantenna ant;
    ant.set(QStringLiteral("anttipus"), QStringLiteral("PARABOLA 1.2"));
    ant.set(QStringLiteral("ant_gyarto"), QString::fromUtf8("Rádiótechnika"));
    ant.set(QStringLiteral("nyereseg"), 38.5);
    ASSERT_EQ(ant.write_to_dbf(tx, QStringLiteral("fxant")), 1);
    mikroberendezes ber;
    ber.set(QStringLiteral("bertipus"), QStringLiteral("MINI-LINK"));
    ber.set(QStringLiteral("gyarto"), QStringLiteral("Ericsson"));
    ASSERT_EQ(ber.write_to_dbf(tx, QStringLiteral("fxber")), 1);
    // The commit must come before the close, while the areas the rows were written through are
    // still open.
    ASSERT_TRUE(tx.commit());
    (void)mikro_dbf_close(QStringLiteral("fx"));  // answers 0 in every case
}

// Reads an exchange file straight through dbf::reader, not through the work areas the export uses,
// so an error shared by writing and reading tables cannot hide. Field names become lower case to
// match the names in the checks. A file that does not open fails the test and gives an empty list;
// the function returns a value, so it cannot use ASSERT.
QList<QVariantMap> file_rows(const QString& path)
{
    QList<QVariantMap> out;
    auto r = dbf::reader::open(path);
    EXPECT_TRUE(r) << path.toStdString();
    if (!r)
        return out;
    for (quint32 i = 0; i < (*r)->record_count(); ++i) {
        auto rec = (*r)->read(i);
        QVariantMap m;
        for (int f = 0; f < (*r)->fields().size(); ++f)
            m.insert((*r)->fields()[f].def.name.toLower(), rec->values[f]);
        out.append(m);
    }
    return out;
}

}  // namespace

TEST_F(mikro_exchange, the_export_writes_years_numbers_coordinates_and_types)
{
    write_mikro_fixture(mikrodir, ctx.radioenv);
    ui::message_recorder rec;
    // An empty network code stands for all the partner's networks. Further down "2" limits the run
    // to one.
    const mikro_export_result r = mikro_export({qordir, mikrodir, QStringLiteral("12"), QString()}, ctx.radioenv);
    ASSERT_TRUE(r.written);
    EXPECT_EQ(r.files.size(), 5);
    // The run names the five files it wrote.
    ASSERT_FALSE(rec.messages().isEmpty());
    for (const QString& f : r.files)
        EXPECT_TRUE(rec.messages().last().text.contains(QDir::toNativeSeparators(f))) << rec.messages().last().text.toStdString();
    const QList<QVariantMap> eng = file_rows(in_qor("engfile.dbf"));
    ASSERT_EQ(eng.size(), 1);
    EXPECT_EQ(eng[0].value("eng_kod").toDouble(), 12.0);
    EXPECT_EQ(eng[0].value("eng_neve").toString(), QString::fromUtf8("Győri Mikró Kft."));
    EXPECT_EQ(eng[0].value("tel_haz").toString(), QStringLiteral("5/A"));
    const QList<QVariantMap> hal = file_rows(in_qor("halfile.dbf"));
    ASSERT_EQ(hal.size(), 2);
    // "E01/51" is divided at its slash into "E01" and the year, which is written out with its
    // century. In the same way "123/98" becomes "123" and "1998".
    EXPECT_EQ(hal[0].value("okirat_sza").toString(), QStringLiteral("E01"));
    EXPECT_EQ(hal[0].value("okirat_eve").toString(), QStringLiteral("1951"));
    EXPECT_EQ(hal[1].value("okirat_eve").toString(), QStringLiteral("2050"));
    EXPECT_EQ(hal[0].value("el_okir_sz").toString(), QStringLiteral("123"));
    EXPECT_EQ(hal[0].value("el_okir_ev").toString(), QStringLiteral("1998"));
    EXPECT_EQ(hal[0].value("a_bj").toString(), QStringLiteral("2"));
    EXPECT_EQ(hal[1].value("a_bj").toString(), QStringLiteral("1"));
    EXPECT_EQ(hal[0].value("hal_kod").toString(), QStringLiteral("  1"));
    const QList<QVariantMap> all = file_rows(in_qor("allfile.dbf"));
    ASSERT_EQ(all.size(), 3);
    // The station file holds the year, the station code and the kind as numbers, where halfile.dbf
    // has the year and the kind as text.
    EXPECT_EQ(all[0].value("okirat_eve").toDouble(), 1951.0);
    EXPECT_EQ(all[0].value("all_kod").toDouble(), 1.0);
    EXPECT_EQ(all[0].value("a_bj").toDouble(), 2.0);
    EXPECT_EQ(all[0].value("kozponti").toString(), QStringLiteral("I"));
    EXPECT_EQ(all[0].value("adoallomas").toString(), QString::fromUtf8("Győr adó"));
    EXPECT_DOUBLE_EQ(all[0].value("adofreki").toDouble(), 7425.0);
    // The fixture's 200000 and 650000 are the origin of the EOV grid, near 47° 8' 39.8" north and
    // 19° 2' 54.9" east, so the seconds are rounded to 40 and 55; cutting them would give 39 and
    // 54. The latitude goes into the fields with "_e" and the longitude into those with "_n",
    // whatever the letters suggest.
    const double dms[] = {47, 8, 40, 19, 2, 55};
    const char* ado[] = {"ado_koo_e1", "ado_koo_e2", "ado_koo_e3", "ado_koo_n1", "ado_koo_n2", "ado_koo_n3"};
    const char* vevo[] = {"vevo_ko_e1", "vevo_ko_e2", "vevo_ko_e3", "vevo_ko_n1", "vevo_ko_n2", "vevo_ko_n3"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(all[0].value(ado[i]).toDouble(), dms[i]) << ado[i];
        EXPECT_EQ(all[0].value(vevo[i]).toDouble(), dms[i]) << vevo[i];
    }
    // Two distinct antenna types, one of them without its row: one blank record.
    const QList<QVariantMap> ant = file_rows(in_qor("antfile.dbf"));
    // The three stations name two types, and each type is written once, in the order of the names.
    ASSERT_EQ(ant.size(), 2);
    EXPECT_EQ(ant[0].value("ant_tipus").toString(), QString()) << "NINCS ILYEN sorts first and has no row";
    EXPECT_EQ(ant[1].value("ant_tipus").toString(), QStringLiteral("PARABOLA 1.2"));
    EXPECT_EQ(ant[1].value("ant_gyarto").toString(), QString::fromUtf8("Rádiótechnika"));
    EXPECT_EQ(file_rows(in_qor("berfile.dbf")).value(0).value("berend_tip").toString(), QStringLiteral("MINI-LINK"));
    EXPECT_TRUE(QFileInfo::exists(QDir(dir.file("refdbf")).filePath("mintadbf/allfile.dbf"))) << "the template made once";

    // Independent readers read every file, accents included.
    for (const char* f : {"engfile.dbf", "halfile.dbf", "allfile.dbf", "antfile.dbf", "berfile.dbf"}) {
        // Both programs are optional: where one is not installed its check is left out and the
        // test can still pass.
        if (qaltin::testing::have_program(QStringLiteral("dbview"))) {
            QByteArray out;
            EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("dbview"), {QStringLiteral("-b"), in_qor(f)}, &out), 0) << f;
        }
        if (qaltin::testing::have_program(QStringLiteral("pgdbf"))) {
            QByteArray out;
            EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("pgdbf"), {QStringLiteral("-s"), QStringLiteral("cp1250"), in_qor(f)}, &out), 0) << f;
            if (QLatin1String(f) == u"engfile.dbf") {
                // The output is compared as UTF-8, so this passes only if the bytes in the file
                // really are cp1250 and the accented letters can be converted from it.
                EXPECT_TRUE(QString::fromUtf8(out).contains(QString::fromUtf8("Győri Mikró Kft."))) << out.toStdString();
            }
        }
    }

    // A second run asks before it replaces the five files, "Nem" preselected; answered so,
    // it writes nothing and the files stay as they were.
    QList<QByteArray> before;
    for (const QString& f : r.files)
        before << qaltin::testing::read_file(f);
    rec.clear();
    rec.answer_next(ui::id_no);
    // This run asks for network 2 alone, while the files hold both networks. Had it written
    // anything despite the answer, the bytes compared below would differ.
    EXPECT_FALSE(mikro_export({qordir, mikrodir, QStringLiteral("12"), QStringLiteral("2")}, ctx.radioenv).written);
    // The question is the only message: after "no" the run ends without reporting an error.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question_no);
    for (int i = 0; i < r.files.size(); ++i) {
        EXPECT_TRUE(rec.messages()[0].text.contains(QDir::toNativeSeparators(r.files[i]))) << rec.messages()[0].text.toStdString();
        EXPECT_EQ(qaltin::testing::read_file(r.files[i]), before[i]) << r.files[i].toStdString();
    }

    // An unknown partner: the message, an empty engfile.dbf, the networks still written.
    rec.clear();
    rec.answer_next(ui::id_yes);
    ASSERT_TRUE(mikro_export({qordir, mikrodir, QStringLiteral("12"), QStringLiteral("2")}, ctx.radioenv).written);
    EXPECT_EQ(file_rows(in_qor("halfile.dbf")).size(), 1) << "network 2 only";
    rec.clear();
    rec.answer_next(ui::id_yes);
    ASSERT_TRUE(mikro_export({qordir, mikrodir, QStringLiteral("99"), QString()}, ctx.radioenv).written);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs ilyen kódú partner rögzítve!!!")));
    EXPECT_TRUE(file_rows(in_qor("engfile.dbf")).isEmpty());
}

TEST(mikro_exchange_texts, years_and_document_numbers)
{
    // Two digits from 51 on belong to the 1900s and those up to 50 to the 2000s. A year written
    // with four digits is taken as it is, and spaces at the end do not count.
    EXPECT_EQ(mikro_year(QStringLiteral("E01/51")), QStringLiteral("1951"));
    EXPECT_EQ(mikro_year(QStringLiteral("E01/50  ")), QStringLiteral("2050"));
    EXPECT_EQ(mikro_year(QStringLiteral("E01/2002")), QStringLiteral("2002"));
    EXPECT_EQ(mikro_year(QStringLiteral("")), QString());
    EXPECT_EQ(mikro_number_part(QStringLiteral("123/98")), QStringLiteral("123"));
    EXPECT_EQ(mikro_number_part(QStringLiteral("E01/2002")), QStringLiteral("E01")) << "at the last slash";
    EXPECT_EQ(mikro_number_part(QStringLiteral("A/B/99")), QStringLiteral("A/B"));
    // A code is a number set to the right of its width, "7" in four places being "   7". Text that
    // is no number counts as 0, but a blank gives an empty string, so a code that was left out can
    // be told from a bad one.
    EXPECT_EQ(mikro_code(QStringLiteral("7"), 4), QStringLiteral("   7"));
    EXPECT_EQ(mikro_code(QStringLiteral("abc"), 3), QStringLiteral("  0"));
    EXPECT_EQ(mikro_code(QStringLiteral(" "), 3), QString());
}

// The year of a document number, its two digits and its whole form.
TEST(mikro_exchange_texts, a_year_written_whole_keeps_every_digit)
{
    // A year is shortened only if its two digits read back as the same year, which holds from 1951
    // to 2050. 1948 would become 48 and be read as 2048, so it stays whole, and so does 2051.
    // Spaces and leading zeros are dropped first, so "0098" and " 98 " both give "98".
    const struct {
        const char* year;
        const char* composed;  // the year the import writes after the slash
    } years[] = {{"2002", "02"}, {"1998", "98"}, {"1951", "51"}, {"2050", "50"}, {"1948", "1948"}, {"2051", "2051"},
                 {" 98 ", "98"}, {"0098", "98"}, {"98", "98"}, {"", ""}};
    for (const auto& y : years)
        EXPECT_EQ(mikro_document_year(QLatin1String(y.year)), QLatin1String(y.composed)) << y.year;
    EXPECT_EQ(mikro_year(QStringLiteral("E02/1948")), QStringLiteral("1948")) << "not 2048";
    EXPECT_EQ(mikro_year(QStringLiteral("E02/2051 ")), QStringLiteral("2051"));
    // The stored text wins only when it is the same number with the same year in its other
    // spelling: "E01/2002" is kept over "E01/02". With "E01/1902" the year differs, with
    // "E02/2002" the number, and in " E01/2002" the leading space is enough of a difference; there
    // the composed text is used.
    const struct {
        const char* composed;
        const char* stored;
        const char* kept;
    } kept[] = {{"E01/02", "E01/2002", "E01/2002"}, {"E01/02", "E01/02", "E01/02"},   {"E01/02", "E01/1902", "E01/02"},
                {"E01/02", "E02/2002", "E01/02"},   {"E01/02", "", "E01/02"},         {"E01/02", " E01/2002", "E01/02"},
                {"E01/2051", "E01/2051", "E01/2051"}, {"E01/98", "E01/1998", "E01/1998"}};
    for (const auto& k : kept)
        EXPECT_EQ(mikro_document_as_stored(QLatin1String(k.composed), QLatin1String(k.stored)), QLatin1String(k.kept))
            << k.composed << " over " << k.stored;
}

// A registry's document numbers exported and imported again come back with every digit, the
// year written whole or in two digits; into an empty registry a year the two digits cannot
// tell stays whole, and one whole number too long for its field is refused, not cut.
TEST_F(mikro_exchange, document_numbers_come_back_with_every_digit)
{
    ui::message_recorder rec;
    {
        ASSERT_GT(mikro_dbf_open(mikrodir, QStringLiteral("fx"), ctx.radioenv), 0);
        table_transaction tx;
        mikropartner p;
        p.set(QStringLiteral("ekod"), QStringLiteral("  12"));
        ASSERT_EQ(p.write_to_dbf(tx, QStringLiteral("fxpar")), 1);
        // The numbers mix both spellings. "7/1948" has a year that cannot be shortened, and
        // "E_QELMO2/2002" is 13 characters long, just within the 14 its field holds.
        const char* const nets[][3] = {{"  1", "E01/2002", "123/98"}, {"  2", "E02/98", "7/1948"}, {"  3", "E_QELMO2/2002", "8/2010"}};
        for (const auto& n : nets) {
            mikrohalozat h;
            h.set(QStringLiteral("ekod"), QStringLiteral("  12"));
            h.set(QStringLiteral("hkod"), QLatin1String(n[0]));
            h.set(QStringLiteral("eszam"), QLatin1String(n[1]));
            h.set(QStringLiteral("elozoszam"), QLatin1String(n[2]));
            h.set(QStringLiteral("okiratjel"), QStringLiteral("K"));
            ASSERT_EQ(h.write_to_dbf(tx, QStringLiteral("fxhal")), 1);
            // Each network gets a station with the same document number, so the way through
            // allfile.dbf, where the year is numeric, is tested as well as the one through
            // halfile.dbf.
            mikroallomas a;
            a.set(QStringLiteral("ekod"), QStringLiteral("  12"));
            a.set(QStringLiteral("hkod"), QLatin1String(n[0]));
            a.set(QStringLiteral("akod"), QStringLiteral("   1"));
            a.set(QStringLiteral("eszam"), QLatin1String(n[1]));
            ASSERT_EQ(a.write_to_dbf(tx, QStringLiteral("fxall")), 1);
        }
        ASSERT_TRUE(tx.commit());
        (void)mikro_dbf_close(QStringLiteral("fx"));  // answers 0 in every case
    }
    const QStringList eszam = values_of(rows("mikrohal"), "eszam");
    const QStringList elozo = values_of(rows("mikrohal"), "elozoszam");
    const QStringList stations = values_of(rows("mikroall"), "eszam");
    // Makes sure the registry really holds the long forms before the export. If they had been cut
    // while being stored, the comparison after the import would only match one cut value with
    // another.
    ASSERT_EQ(eszam, (QStringList{"E01/2002", "E02/98", "E_QELMO2/2002"}));
    ASSERT_TRUE(mikro_export({qordir, mikrodir, QStringLiteral("12"), QString()}, ctx.radioenv).written);
    EXPECT_EQ(values_of(file_rows(in_qor("halfile.dbf")), "el_okir_ev"), (QStringList{"1998", "1948", "2010"}));
    mikro_import_settings s;
    s.fill_pkod = QStringLiteral("12");
    ASSERT_TRUE(import(s).committed);
    // The files hold "E01" and "2002" apart, and the import composes "E01/02" from them. The
    // digits come back because the row still there has the same number written whole, and that
    // form is kept.
    EXPECT_EQ(values_of(rows("mikrohal"), "eszam"), eszam);
    EXPECT_EQ(values_of(rows("mikrohal"), "elozoszam"), elozo);
    EXPECT_EQ(values_of(rows("mikroall"), "eszam"), stations);

    // Into an empty registry: the two digits where they tell the year, else the year whole.
    mikrodir = dir.file(QStringLiteral("empty"));
    // import() and rows() both use mikrodir, so from here on they work on the new registry, while
    // the exported files are still read from qordir.
    ASSERT_TRUE(import(s).committed);
    EXPECT_EQ(values_of(rows("mikrohal"), "eszam"), (QStringList{"E01/02", "E02/98", "E_QELMO2/02"}));
    EXPECT_EQ(values_of(rows("mikrohal"), "elozoszam"), (QStringList{"123/98", "7/1948", "8/10"}));

    // A number whose whole year its field cannot hold: the run stops and names the number
    // and its field.
    qaltin::testing::write_dbf(in_qor("halfile.dbf"), {text_field("eng_kod", 4), text_field("hal_kod", 3), text_field("okirat_sza", 14),
                                                       text_field("okirat_eve", 4)},
                               {{"12", "9", "E_QELMO2_1", "1948"}});
    // With the other files gone, the long number is the only thing that can stop the run.
    // "E_QELMO2_1/1948" has 15 characters for a field of 14; "E_QELMO2_1/48" would fit but would
    // be read as 2048.
    for (const char* f : {"engfile.dbf", "allfile.dbf", "antfile.dbf", "berfile.dbf"})
        QFile::remove(in_qor(f));
    const QList<QVariantMap> before = rows("mikrohal");
    rec.clear();
    EXPECT_FALSE(import(s).committed);
    // The registry still has the three networks of the last import, and a refused run must leave
    // them exactly as they were.
    EXPECT_EQ(rows("mikrohal"), before);
    ASSERT_FALSE(rec.messages().isEmpty());
    const QString told = rec.messages().last().text;
    EXPECT_EQ(told, QStringLiteral("A(z) „E_QELMO2_1/1948” okiratszám nem fér el a(z) mikrohal.dbf tábla eszam mezőjében "
                                   "(legfeljebb 14 karakter).\r\nA beolvasás leállt. A mikrohullámú adatbázis nem változott."));
}

// This is the process that gets killed. The test below starts it through its suite name and passes
// the directory in the environment variable, so renaming the suite or the variable means changing
// both places.
TEST(mikro_import_child, imports_in_a_loop)
{
    qaltin::testing::killed_import_child("QALTIN_MIKRO_KILL_DIR", [](const QString& root, shell::app_context& ctx) {
        mikro_import_settings s;
        // The folder names have to match those in the fixture's SetUp, since the parent test
        // prepares and checks the same two directories.
        s.qordir = root + QStringLiteral("/qor");
        s.mikrodir = root + QStringLiteral("/mikrodbf");
        // The exported set comes back as partner 13.
        s.override_codes = true;
        // The registry already holds this set as partner 12, and importing it under that code
        // could leave the tables as they were. A new code makes the finished state differ from the
        // starting one, which the parent test requires.
        s.fill_pkod = QStringLiteral("13");
        return mikro_import(s, ctx.radioenv, ctx.cur_user).committed;
    });
}

TEST_F(mikro_exchange, a_killed_import_leaves_the_tables_as_before_or_whole)
{
    write_mikro_fixture(mikrodir, ctx.radioenv);
    ui::message_recorder rec;
    ASSERT_TRUE(mikro_export({qordir, mikrodir, QStringLiteral("12"), QString()}, ctx.radioenv).written);
    const QStringList tables = {"mikropar", "mikrohal", "mikroall", "mikroant", "mikrober"};
    const QString keep = dir.file(QStringLiteral("keep"));
    ASSERT_TRUE(QDir().mkpath(keep));
    // The copies lie outside mikrodir, where the child's import does not reach them. Each round
    // starts again from these files.
    for (const QString& t : tables)
        ASSERT_TRUE(QFile::copy(QDir(mikrodir).filePath(t + ".dbf"), QDir(keep).filePath(t + ".dbf")));
    // Takes the rows of all five tables as one value. Comparing it as a whole is what catches a
    // mixture, such as new partners beside old networks.
    auto state = [&] {
        QList<QList<QVariantMap>> out;
        for (const QString& t : tables)
            out.append(table_rows(mikrodir, t));
        return out;
    };
    const auto before = state();
    QList<QList<QVariantMap>> whole;
    // The first callback records what a completed import leaves, the second puts the saved tables
    // back, and the third judges the tables after a kill. The third compares with "whole", so the
    // first must have run before it.
    qaltin::testing::kill_at_every_change(
        QStringLiteral("mikro_import_child.*"), {QStringLiteral("QALTIN_MIKRO_KILL_DIR=") + dir.path()},
        [&] {
            whole = state();
            // If the import changed nothing, every kill would seem to leave a good state and the
            // test would prove nothing.
            ASSERT_NE(before, whole);
        },
        [&] {
            for (const QString& t : tables) {
                // QFile::copy does not overwrite, so the old table has to be removed first.
                QFile::remove(QDir(mikrodir).filePath(t + ".dbf"));
                ASSERT_TRUE(QFile::copy(QDir(keep).filePath(t + ".dbf"), QDir(mikrodir).filePath(t + ".dbf")));
            }
        },
        [&] {
            // A killed run may leave a change half done on the disk, and opening the tables
            // settles it. The rows are therefore read only after this open and the close that
            // follows.
            ASSERT_GT(mikro_dbf_open(mikrodir, QStringLiteral("c"), ctx.radioenv), 0);  // puts back a cut-off change
            (void)mikro_dbf_close(QStringLiteral("c"));  // answers 0 in every case
            const auto now = state();
            EXPECT_TRUE(now == before || now == whole) << "a part of the import is there";
        });
}

// The import into an empty registry with a table of it that cannot be written.
TEST_F(mikro_exchange, an_import_with_a_table_that_cannot_be_written_is_told_truly)
{
    // One record in each of three files, with a station in a network that halfile.dbf does not
    // have, makes a short run that still writes to several tables. A fault in a later table then
    // comes after rows for an earlier one were already handed over.
    qaltin::testing::write_dbf(in_qor("engfile.dbf"), {number_field("eng_kod", 4), text_field("eng_neve", 40)},
                               {{12.0, QString::fromUtf8("Győri Mikró")}});
    qaltin::testing::write_dbf(in_qor("halfile.dbf"), {text_field("eng_kod", 4), text_field("okirat_sza", 14), text_field("okirat_eve", 4)},
                               {{"12", "E01", "2002"}});
    qaltin::testing::write_dbf(in_qor("allfile.dbf"),
                               {number_field("eng_kod", 4), number_field("hal_kod", 3), text_field("adoallomas", 21), number_field("adofreki", 11, 5)},
                               {{12.0, 5.0, QString::fromUtf8("Győr"), 7425.0}});
    qaltin::testing::change_under_fault c;
    c.dir = [&] { return mikrodir; };
    // Each trial starts from an empty set of tables, so that whatever one fault left behind cannot
    // affect the next.
    c.reset = qaltin::testing::empty_set_in(mikrodir, ctx.radioenv, mikro_dbf_open, mikro_dbf_close);
    // The result is dropped on purpose: the trial is judged by what the user is told and by what
    // the tables hold, and the two must agree.
    c.run = [&] { (void)import(); };
    c.reopen = qaltin::testing::opening_of(mikrodir, ctx.radioenv, mikro_dbf_open, mikro_dbf_close);
    c.nothing_written = QStringLiteral("A mikrohullámú adatbázis nem változott.");
    qaltin::testing::expect_faults_told_truly(c);
}

namespace {

// The file the export's run takes away just before it would take its name.
QString taken_away;

// In name order, because the list is compared directly with a directory listing sorted by name.
// The byte lists below use the same order, so an index means the same file in both.
const QStringList exchange_names = {"allfile.dbf", "antfile.dbf", "berfile.dbf", "engfile.dbf", "halfile.dbf"};

// The set of an export of partner 12's network 1 in the exchange directory: its files' bytes.
QList<QByteArray> exported_set(const QString& qordir, const QString& mikrodir, const shell::radiokornyezet& env)
{
    // Only network 1 is exported here, while the tests that follow export both. The old
    // halfile.dbf thus has one record and a new one two, and an old set cannot be mistaken for a
    // new one.
    write_mikro_fixture(mikrodir, env);
    ui::message_recorder rec;
    EXPECT_TRUE(mikro_export({qordir, mikrodir, QStringLiteral("12"), QStringLiteral("1")}, env).written);
    QList<QByteArray> bytes;
    for (const QString& n : exchange_names)
        bytes << qaltin::testing::read_file(QDir(qordir).filePath(n));
    return bytes;
}

// The directory holds that set and nothing else.
void expect_set(const QString& qordir, const QList<QByteArray>& bytes)
{
    // Hidden files are listed too, so a temporary or set-aside file left by the run makes the
    // comparison fail.
    EXPECT_EQ(QDir(qordir).entryList(QDir::Files | QDir::Hidden), exchange_names);
    for (qsizetype i = 0; i < exchange_names.size(); ++i)
        EXPECT_TRUE(qaltin::testing::read_file(QDir(qordir).filePath(exchange_names[i])) == bytes.value(i)) << exchange_names[i].toStdString();
}

}  // namespace

// An export whose last file cannot take its name (taken away just before it would): the set an
// earlier export left in the directory stays whole, every file byte for byte, nothing of the
// run is left beside it, and the message names the file.
TEST_F(mikro_exchange, an_export_failing_at_its_last_file_leaves_the_earlier_set_whole)
{
    const QList<QByteArray> before = exported_set(qordir, mikrodir, ctx.radioenv);
    ui::message_recorder rec;
    // While it is being written a new file has ".part" after its name. The observer captures
    // nothing and finds the path in the variable above, which must be set before the export
    // starts.
    taken_away = in_qor("berfile.dbf") + QStringLiteral(".part");
    platform::set_file_change_path_observer([](const QString& path) {
        if (path == taken_away)
            QFile::remove(path);
    });
    rec.answer_next(ui::id_yes);  // the earlier set may be replaced
    const mikro_export_result r = mikro_export({qordir, mikrodir, QStringLiteral("12"), QString()}, ctx.radioenv);
    // The observer is set for the whole process. Left in place, it would also make the second
    // export below fail, and any later test that writes this path.
    platform::set_file_change_path_observer(nullptr);
    EXPECT_FALSE(r.written);
    // The question about replacing the set comes first and the report of the failure second. The
    // report must say that the directory's files are unchanged and must not say that the export
    // was made.
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.messages()[1].text.contains(QDir::toNativeSeparators(in_qor("berfile.dbf")))) << rec.messages()[1].text.toStdString();
    EXPECT_TRUE(rec.messages()[1].text.contains(QStringLiteral("könyvtár állományai változatlanok."))) << rec.messages()[1].text.toStdString();
    EXPECT_FALSE(rec.messages()[1].text.contains(QStringLiteral("elkészült")));
    expect_set(qordir, before);
    // Taken away no more, the whole set is written.
    rec.answer_next(ui::id_yes);
    // Shows that the failed run left nothing that hinders the next one. Two networks in
    // halfile.dbf prove that this is the new set.
    ASSERT_TRUE(mikro_export({qordir, mikrodir, QStringLiteral("12"), QString()}, ctx.radioenv).written);
    EXPECT_EQ(file_rows(in_qor("halfile.dbf")).size(), 2);
    EXPECT_EQ(QDir(qordir).entryList(QDir::Files | QDir::Hidden), exchange_names);
}

// An export cut off while it gave its files their names (a killed program): two old files
// stand aside, one of them with the new file in its place, and a new file waits under its
// temporary name. The next export puts the earlier set back before it asks anything; told
// not to replace it, it leaves that set whole.
TEST_F(mikro_exchange, an_export_cut_off_while_naming_its_files_is_settled_by_the_next_one)
{
    const QList<QByteArray> before = exported_set(qordir, mikrodir, ctx.radioenv);
    ui::message_recorder rec;
    // The three files stand for three moments of the renaming: engfile.dbf already has its new
    // file and the old one is aside as ".regi", allfile.dbf is aside with nothing in its place,
    // and halfile.dbf is still the old one with the new one waiting as ".part".
    ASSERT_TRUE(QFile::rename(in_qor("engfile.dbf"), in_qor("engfile.dbf.regi")));
    ASSERT_TRUE(qaltin::testing::write_file(in_qor("engfile.dbf"), "new"));
    ASSERT_TRUE(QFile::rename(in_qor("allfile.dbf"), in_qor("allfile.dbf.regi")));
    ASSERT_TRUE(qaltin::testing::write_file(in_qor("halfile.dbf.part"), "new"));
    // Refusing the replacement means that any change to the directory comes from settling the
    // earlier run, not from a new export.
    rec.answer_next(ui::id_no);
    EXPECT_FALSE(mikro_export({qordir, mikrodir, QStringLiteral("12"), QString()}, ctx.radioenv).written);
    ASSERT_EQ(rec.messages().size(), 1);
    // When the run started there was no file called allfile.dbf, only its set-aside copy. Its name
    // in the question shows that the old files were put back first.
    EXPECT_TRUE(rec.messages()[0].text.contains(QDir::toNativeSeparators(in_qor("allfile.dbf")))) << "the question names the set put back";
    expect_set(qordir, before);
}

// An earlier set whose files another program named in upper case ("ENGFILE.DBF"): the export
// asks about those very files and replaces them, so that the directory holds one set under the
// fixed lower-case names. A failure at the last file, or a run cut off while the old files
// stood aside, leaves them under their own names, byte for byte.
TEST_F(mikro_exchange, an_export_replaces_the_earlier_files_whatever_their_case)
{
    const QList<QByteArray> before = exported_set(qordir, mikrodir, ctx.radioenv);
    // The names are in the same order as in exchange_names, so the bytes saved in "before" can be
    // compared by index although two names are now in upper case.
    const QStringList upper = {"ALLFILE.DBF", "antfile.dbf", "berfile.dbf", "ENGFILE.DBF", "halfile.dbf"};
    // Turns a lower-case set into the mixed one. QFile::rename does not replace an existing file,
    // so any upper-case file is removed first; on the first call there is none.
    const auto upper_set = [&] {
        for (const char* n : {"ALLFILE.DBF", "ENGFILE.DBF"}) {
            const QString name = QString::fromLatin1(n);
            QFile::remove(in_qor(n));
            ASSERT_TRUE(QFile::rename(QDir(qordir).filePath(name.toLower()), in_qor(n)));
        }
        // Sorting without regard to case keeps the order of "upper". By plain character codes both
        // upper-case names would come before the others.
        ASSERT_EQ(QDir(qordir).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase), upper);
    };
    const auto expect_upper_set = [&](const char* when) {
        EXPECT_EQ(QDir(qordir).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase), upper) << when;
        for (qsizetype i = 0; i < upper.size(); ++i)
            EXPECT_TRUE(qaltin::testing::read_file(QDir(qordir).filePath(upper[i])) == before.value(i)) << when << ' ' << upper[i].toStdString();
    };
    ui::message_recorder rec;

    // The last file cannot take its name: the old files stay under their own names.
    upper_set();
    taken_away = in_qor("berfile.dbf") + QStringLiteral(".part");
    platform::set_file_change_path_observer([](const QString& path) {
        if (path == taken_away)
            QFile::remove(path);
    });
    rec.answer_next(ui::id_yes);
    EXPECT_FALSE(mikro_export({qordir, mikrodir, QStringLiteral("12"), QString()}, ctx.radioenv).written);
    platform::set_file_change_path_observer(nullptr);
    // The files set aside must return under the names they had, "ENGFILE.DBF" and not the fixed
    // lower-case name the new file would have taken.
    expect_upper_set("after a failure at the last file");

    // Cut off while the old partner file stood aside and the new one had taken its name: the
    // next run puts the old one back under its own name before it asks, and asks about it.
    ASSERT_TRUE(QFile::rename(in_qor("ENGFILE.DBF"), in_qor("ENGFILE.DBF.regi")));
    // The new file has the lower-case name and the old one is aside as "ENGFILE.DBF.regi". The
    // next run has to see the two as one file despite the case, or both would remain in the
    // directory.
    ASSERT_TRUE(qaltin::testing::write_file(in_qor("engfile.dbf"), "new"));
    ASSERT_TRUE(QFile::rename(in_qor("ALLFILE.DBF"), in_qor("ALLFILE.DBF.regi")));
    rec.clear();
    rec.answer_next(ui::id_no);
    EXPECT_FALSE(mikro_export({qordir, mikrodir, QStringLiteral("12"), QString()}, ctx.radioenv).written);
    ASSERT_EQ(rec.messages().size(), 1);
    // The question must show the names as they are on the disk, the upper-case ones and the
    // lower-case one alike, so that the user sees which files would be replaced.
    for (const char* n : {"ENGFILE.DBF", "ALLFILE.DBF", "halfile.dbf"})
        EXPECT_TRUE(rec.messages()[0].text.contains(QDir::toNativeSeparators(in_qor(n)))) << n << ": " << rec.messages()[0].text.toStdString();
    expect_upper_set("after a run cut off");

    // Replaced: one set, lower case, the question having named the files it replaced.
    rec.clear();
    rec.answer_next(ui::id_yes);
    const mikro_export_result r = mikro_export({qordir, mikrodir, QStringLiteral("12"), QString()}, ctx.radioenv);
    ASSERT_TRUE(r.written);
    // A successful run also reports the files it wrote, so there may be more than one message. The
    // question is the first of them.
    ASSERT_GE(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QDir::toNativeSeparators(in_qor("ENGFILE.DBF")))) << rec.messages()[0].text.toStdString();
    // No upper-case name is left beside the new files, so another program cannot pick up an old
    // partner file together with new networks.
    EXPECT_EQ(QDir(qordir).entryList(QDir::Files | QDir::Hidden), exchange_names);
    EXPECT_EQ(file_rows(in_qor("halfile.dbf")).size(), 2) << "the new set: both networks";
    EXPECT_FALSE(file_rows(in_qor("engfile.dbf")).isEmpty());
}
