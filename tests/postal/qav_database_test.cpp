/*
 * Runs the postal database through its life on real files: creation from a template, the version
 * precheck, opening under an alias prefix, repair, upgrade and refusal. A test takes its own start
 * directory, may lay down an older or damaged database in it, calls dbc_qav_precheck_version or
 * dbc_qav_open, and then compares the return code, the recorded messages and what is left on disk.
 * The open state outlives a single call, so reset_workspace has to stand between preparing a file
 * and having it examined again. Success is a positive code, 0 means the database was already open,
 * and a failure is negative. The upgrade tests share old_catalogue and make_old_database, whose
 * rows are chosen so that each rule of the conversion leaves a visible trace.
 */
#include "qav_test_env.h"

#include "common/legacy_container.h"
#include "common/orphans.h"
#include "common/test_support.h"

#include "postal/base/qav_database.h"

#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_catalogue;
using qaltin::testing::qav_put;
using qaltin::testing::qav_start_dir;
using qaltin::testing::qav_value;

namespace {

// Gives the first column of the result as text, in row order. A file that does not open is turned
// into a failed query result, so the loop ends at once and the list is empty, just as for a query
// without rows.
QStringList column(const QString& file, const QString& sql)
{
    QStringList out;
    auto db = db::database::open(file, db::database::mode::existing);
    auto q = db ? db->exec(sql) : result<QSqlQuery>::failure(QString());
    while (q && q->next())
        out << q->value(0).toString();
    return out;
}

// Asks the process-wide alias registry, not the file. An alias is the prefix given at the open
// followed by the table name, so "chk_" and ceg make "chk_ceg".
bool is_open(const QString& alias)
{
    return db::alias_registry::instance().is_open(alias);
}

// The upgrade question in full, line ends included; the upgrade test compares it as a whole, so a
// change of wording in the program has to be made here too.
const QString question = QStringLiteral(
    "A program jelenlegi verziója már újabb adatbázisra épül, mint a kijelölt könyvtárban szereplő.\r\n"
    "Kívánja frissíteni most?\r\n"
    "Igen- Történjen meg a konverzió.\r\n"
    "Nem- Változatlan marad az adatbázis, és nem folytatódik a megkezdett művelet.");

}  // namespace

// Follows one directory through the success codes: 1210 when the precheck creates the database,
// 1214 when it finds a current one, 10505 for the open, and 0 once the database is open.
TEST(qav_database, empty_directory_gets_every_table_field_tag_and_the_reference_rows)
{
    qav_start_dir s;
    ui::message_recorder rec;
    ASSERT_EQ(dbc_qav_precheck_version(&s.env), 1210);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_FALSE(qav_dbc_is_open(s.env));  // the precheck closes what it opened

    const QString f = s.qav_file();
    auto db = db::database::open(f, db::database::mode::existing);
    ASSERT_TRUE(db.ok());
    const db::catalogue cat = qav_catalogue();
    // The structure check runs from the catalogue's side. The counts of columns, tags and tables
    // are compared as well, so something in the file that the catalogue does not know fails the
    // test too.
    for (const auto& t : cat.tables()) {
        const db::structure_report rep = db->check_table(t);
        EXPECT_TRUE(rep.ok()) << t.name.toStdString() << ": " << rep.describe().toStdString();
        EXPECT_EQ(db->columns(t.name).size(), t.fields.size()) << t.name.toStdString();
        EXPECT_EQ(db->tags(t.name).size(), t.indexes.size()) << t.name.toStdString();
    }
    EXPECT_EQ(db->tables().size(), cat.tables().size());

    // Codes and names the postal windows rely on.
    const auto v = [&f](const char* sql) { return qav_value(f, QString::fromUtf8(sql)); };
    // Joins the rows with '|' so that one comparison covers values, order and number of rows. The
    // codes are sorted as text, which puts the element types 'A' and 'B' after '9'.
    const auto list = [&f](const char* sql) { return column(f, QString::fromUtf8(sql)).join(u'|'); };
    EXPECT_EQ(v("SELECT dbc_verzioszam_qav FROM lastkeydbf").toString(), QStringLiteral("6.2.3"));
    EXPECT_EQ(list("SELECT hsztipkod FROM halszolgtip ORDER BY 1"), QStringLiteral("1|2|3"));
    EXPECT_EQ(list("SELECT heltipkod || '=' || halelem_table FROM halelemtip ORDER BY 1"),
              QStringLiteral("1=hal_telepules|2=hal_allandohely|3=hal_tampont|4=hal_mobilposta|5=hal_levelgyujto|"
                             "6=hal_kozremukodo|7=hal_csomagautomata|8=hal_tajekoztatas|9=hal_feldolgozopont|"
                             "A=hal_ugyfelszolgalat|B=hal_telepules"));
    EXPECT_EQ(list("SELECT napkod || nap FROM hetnap ORDER BY 1"),
              QStringLiteral("1Hétfő|2Kedd|3Szerda|4Csütörtök|5Péntek|6Szombat|7Vasárnap"));
    // The names must be usable as XML element names, and in plain ASCII: a letter or underscore
    // first, then letters, digits, '_', '.' or '-'. The display name "Hétfő" would fail at its
    // second letter.
    for (const QString& name : column(f, QStringLiteral("SELECT nap_xml FROM hetnap")))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$")).match(name).hasMatch()) << name.toStdString();
    // The inner join drops a county whose region is missing, so 20 here together with 20 in the
    // plain count below shows that each county finds its region.
    EXPECT_EQ(v("SELECT count(*) FROM megye m JOIN regio r ON r.regioid = m.id_regio").toInt(), 20);
    EXPECT_EQ(v("SELECT count(*) FROM megye").toInt(), 20);
    EXPECT_EQ(v("SELECT orszagnev FROM orszag WHERE orszagid = 2000").toString(), QStringLiteral("Magyarország"));
    EXPECT_GE(v("SELECT count(*) FROM orszag").toInt(), 4);
    // Every postcode's settlement is a valid name, in a county; Budapest's names its district.
    EXPECT_EQ(v("SELECT count(*) FROM irszam i LEFT JOIN telepuleshu_nev t ON t.telephunev = i.varos AND t.statusz = 'A' "
                "LEFT JOIN megye m ON m.megyeid = i.id_megye WHERE t.telephunev IS NULL OR m.megyeid IS NULL OR i.id_orszag <> 2000")
                  .toInt(),
              0);
    EXPECT_EQ(v("SELECT irszam || ' ' || varosresz FROM irszam WHERE varos = 'Budapest'").toString(), QStringLiteral("1011 I. kerület"));
    EXPECT_GE(v("SELECT count(*) FROM irszam").toInt(), 5);
    // Services of every kind, the three universal services a post office must offer one of,
    // and a served-area service that is not in force.
    EXPECT_EQ(list("SELECT DISTINCT kod_sztip FROM szolgaltatas ORDER BY 1"), QStringLiteral("B|E|H|M"));
    EXPECT_EQ(list("SELECT DISTINCT kod_hsztip FROM szolgaltatas WHERE kod_sztip = 'B' ORDER BY 1"), QStringLiteral("1|2|3"));
    // The order by id is part of the expectation: the three services must be numbered in this
    // sequence, not merely exist.
    EXPECT_EQ(list("SELECT szolgnev FROM szolgaltatas WHERE kod_hsztip = '1' AND kod_hetip = '2' AND kod_sztip = 'E' ORDER BY id"),
              QStringLiteral("Levélfeladás|Postacsomag feladás|Értesített küldemények átvétele"));
    EXPECT_EQ(v("SELECT count(*) FROM szolgaltatas WHERE kod_sztip = 'B' AND statusz <> 'A'").toInt(), 1);
    EXPECT_GE(v("SELECT count(*) FROM hal_kozremukodo_tipus").toInt(), 1);
    EXPECT_GE(v("SELECT count(*) FROM ardef_termekcsoport").toInt(), 1);
    // The kinds the template has to offer at least. The test asks whether the stored names contain
    // this set, so further kinds may be added without touching it.
    const QSet<QString> kinds = {QStringLiteral("utanvetel_cimzett_fizet"), QStringLiteral("ertekbiztositas_erteknyilvanitas_dija"),
                                 QStringLiteral("idogarancia"),             QStringLiteral("ugyintezesi_dij"),
                                 QStringLiteral("korfuvar"),                QStringLiteral("varakozasi_dij"),
                                 QStringLiteral("raktarozasi_dij"),         QStringLiteral("tobbletszolg_egyeb")};
    const QStringList xmlnames = column(f, QStringLiteral("SELECT xmlname FROM ardef_tobbletszolgtip"));
    EXPECT_TRUE(QSet<QString>(xmlnames.begin(), xmlnames.end()).contains(kinds));
    // Every reference table the upgrade takes from the template exists.
    for (const QString& t : shell::dbc_reference_tables(v("SELECT progadminreftable FROM lastkeydbf").toString()))
        EXPECT_TRUE(cat.table(t)) << t.toStdString();
    // User tables are empty; addresses, intervals and stops are numbered from 10000 on.
    for (const char* t : {"ceg", "halozat", "cim", "idokoz", "hal_mobilposta_tartozkodas", "telcsop", "zonadef", "ar_termek"})
        EXPECT_EQ(db->row_count(QString::fromLatin1(t)), 0) << t;
    // Asks for the next key while the tables are still empty, so the value can only come from the
    // counter's starting point and not from a row.
    for (const char* t : {"cim", "idokoz", "hal_mobilposta_tartozkodas"})
        EXPECT_GT(db->next_key(QString::fromLatin1(t)), 9999) << t;
    // The reference rows of the new database and of its template meet the catalogue's relations.
    qaltin::testing::expect_no_orphans(*db);
    auto minta = db::database::open(s.template_file(), db::database::mode::existing);
    ASSERT_TRUE(minta.ok()) << minta.error().toStdString();
    qaltin::testing::expect_no_orphans(*minta);

    EXPECT_EQ(dbc_qav_precheck_version(&s.env), 1214);
    // The prefix becomes part of the aliases, as the next check shows. The calls after it must not
    // change the prefix or reach the version test again, which is why they answer with other codes
    // than this first open.
    EXPECT_EQ(dbc_qav_open(&s.env, QStringLiteral("chk_")), 10505);
    EXPECT_TRUE(is_open(QStringLiteral("chk_hal_ugyfelszolgalat")));
    // Open while open: no test at all, and the staged open says it was open.
    EXPECT_EQ(dbc_qav_open(&s.env, QStringLiteral("chk_")), 0);
    EXPECT_EQ(dbc_qav_precheck_version(&s.env), 0);
    EXPECT_EQ(qav_dbc_open(s.env, QStringLiteral("chk_")), 10501);
    EXPECT_TRUE(rec.messages().isEmpty());

    // A new address gets a key above 9999.
    EXPECT_GE(qav_put(*db, cat, QStringLiteral("cim"), {{"uhsz", "Fő utca 1."}}), 10000);
}

// A database open while another file is laid down under its name is not handed out as the
// open one: what a window wrote through it would go into a file no name leads to.
TEST(qav_database, an_open_database_whose_file_was_replaced_is_not_handed_out_again)
{
    // The database is opened first and its file swapped afterwards. The open connection then still
    // belongs to the old file while the name leads to the new one, and this is the state the
    // second open has to notice.
    qav_start_dir s;
    ui::message_recorder rec;
    ASSERT_EQ(dbc_qav_open(&s.env, QStringLiteral("rep_")), 10505);
    // The copy is laid beside the live file, in the same directory, so that the rename below can
    // put it in place in a single step without leaving the name empty in between.
    const QString laid = s.qav_file() + QStringLiteral(".new");
    ASSERT_TRUE(QFile::copy(s.template_file(), laid));
    // Uses the C library's rename because QFile::rename refuses to overwrite an existing file,
    // while here the replacement of the live file is the whole point.
    ASSERT_EQ(::rename(QFile::encodeName(laid).constData(), QFile::encodeName(s.qav_file()).constData()), 0);
    // Read after the swap, so the comparison further down shows that the refused open wrote
    // nothing into the file that now stands under the name.
    const QByteArray bytes = qaltin::testing::read_file(s.qav_file());
    EXPECT_LT(qav_dbc_open(s.env, QStringLiteral("rep_")), 0);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Az adatbázis fájl eltűnt, amióta a program megnyitotta: ")
                                          + QDir::toNativeSeparators(s.qav_file())
                                          + QStringLiteral("\nA helyén most egy másik fájl áll, abba sem írtam semmit.\r\n"
                                                           "A régi fájlon nem dolgozom tovább. Zárja be az adatbázist használó "
                                                           "ablakokat, majd nyissa meg újra."));
    EXPECT_EQ(qaltin::testing::read_file(s.qav_file()), bytes);
    qav_dbc_close(s.env);
}

// Damages a database in three ways, a changed reference table, a dropped table and a dropped
// index, and expects the next open to put back only what is structurally missing. Rows that were
// added or deleted by the user must stay as they were left.
TEST(qav_database, missing_table_returns_with_its_template_rows_and_lost_tags_are_rebuilt)
{
    qav_start_dir s;
    ui::message_recorder rec;
    ASSERT_EQ(dbc_qav_open(&s.env), 10505);
    const db::catalogue cat = qav_catalogue();
    {
        // The inner block ends the test's own connection before the workspace is reset and the
        // program opens the file again.
        auto db = db::database::open(s.qav_file());
        qav_put(*db, cat, QStringLiteral("ceg"), {{"cegnev", "Megmaradó Kft."}, {"quva_cegid", 5}});
        // This row is in the table before its index is dropped, so the rebuilt index has to cover
        // existing data and not just start out empty.
        qav_put(*db, cat, QStringLiteral("idokoz"), {{"id_cim", 10000}, {"kod_hetnap", "1"}});
        qav_put(*db, cat, QStringLiteral("irszam"), {{"irszam", "9999"}, {"varos", "Sopron"}});
        ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM orszag WHERE orszagid <> 2000")).ok());  // a user's change stays
        ASSERT_TRUE(db->exec(QStringLiteral("DROP TABLE megye")).ok());
        // Index names are made of the table name, two underscores and the tag name; the query at
        // the end of the test names the index the same way.
        ASSERT_TRUE(db->exec(QStringLiteral("DROP INDEX \"idokoz__id_cim\"")).ok());
    }
    // Makes the program forget the open database. Without this the next open would answer 0 for a
    // database already open and would not look at the structure at all.
    qav_start_dir::reset_workspace();

    // A repaired database gives the same 10505 as an undamaged one, and no message. That a repair
    // took place can only be seen from the contents checked below.
    ASSERT_EQ(dbc_qav_open(&s.env), 10505);
    EXPECT_TRUE(rec.messages().isEmpty());
    const QString f = s.qav_file();
    EXPECT_EQ(qav_value(f, QStringLiteral("SELECT count(*) FROM megye")).toInt(), 20);
    // Only the row 2000 was left by the DELETE, and 1 shows that the template's rows were not
    // merged back. They fill a table that was missing, such as megye with its 20 rows, not one
    // that merely lost rows.
    EXPECT_EQ(qav_value(f, QStringLiteral("SELECT count(*) FROM orszag")).toInt(), 1);
    EXPECT_EQ(qav_value(f, QStringLiteral("SELECT cegnev FROM ceg")).toString(), QStringLiteral("Megmaradó Kft."));
    EXPECT_EQ(qav_value(f, QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim = 10000")).toInt(), 1);
    EXPECT_EQ(qav_value(f, QStringLiteral("SELECT count(*) FROM irszam WHERE irszam = '9999'")).toInt(), 1);
    auto db = db::database::open(f);
    for (const auto& t : cat.tables())
        EXPECT_TRUE(db->check_table(t).ok()) << t.name.toStdString() << ": " << db->check_table(t).describe().toStdString();
    // INDEXED BY makes SQLite reject the statement when the named index does not exist, so the
    // count proves both that the index is back and that it finds the old row.
    EXPECT_EQ(qav_value(f, QStringLiteral("SELECT count(*) FROM idokoz INDEXED BY \"idokoz__id_cim\" WHERE id_cim = 10000")).toInt(), 1);
}

TEST(qav_database, unreadable_database_or_version_table_fails_with_its_code_and_message)
{
    {  // Damaged file: the precheck cannot open it, the open cannot repair it; the file stays.
        qav_start_dir s;
        ASSERT_TRUE(QDir().mkpath(s.qav_dir()));
        // The content has no SQLite header, so the engine cannot take it for a database. The same
        // bytes are compared at the end of the block, because a failed repair must not lay a fresh
        // template over a file that might still be rescued.
        ASSERT_TRUE(qaltin::testing::write_file(s.qav_file(), QByteArray(4096, 'x')));
        ui::message_recorder rec;
        EXPECT_EQ(dbc_qav_precheck_version(&s.env), -1211);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text,
                  QStringLiteral("Nem lehet megnyitni az QUVA_QAV adatbázist a környezeti változóban megadott könyvtárban!\r\n"
                                 "Az adatbázis sérült vagy nem adatbázis: ")
                      + QDir::toNativeSeparators(s.qav_file()));
        EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Probléma"));
        // The open goes on to the repair stage and so fails with another code and text than the
        // precheck did. Its message comes in addition to the first, hence two in the recorder.
        EXPECT_EQ(dbc_qav_open(&s.env), -10502);
        ASSERT_EQ(rec.messages().size(), 2);
        // The file's reason after the message, in Hungarian only (the engine's words go to the log).
        EXPECT_EQ(rec.messages()[1].text, QStringLiteral(" Nem tudtam létrehozni/kijavítani a sérült adatbázis szerkezetet!\n\r"
                                                         "Nem lehet a munkát folytatni!\r\nAz adatbázis sérült vagy nem adatbázis: ")
                                              + QDir::toNativeSeparators(s.qav_file()));
        EXPECT_EQ(qaltin::testing::read_file(s.qav_file()), QByteArray(4096, 'x'));
    }
    {  // No version table: the precheck says so; so does the open when the template lacks it too.
        qav_start_dir s;
        ui::message_recorder rec;
        // This first open is here to put a complete database and its template on disk; both are
        // needed before the version table can be taken out of them.
        ASSERT_EQ(dbc_qav_open(&s.env), 10505);
        qav_start_dir::reset_workspace();
        // The table has to go from both files. If the template still had it, the open would
        // restore it like any other missing table and the failure could not be reached.
        for (const QString& file : {s.qav_file(), s.template_file()})
            ASSERT_TRUE(db::database::open(file)->exec(QStringLiteral("DROP TABLE lastkeydbf")).ok());
        qav_start_dir::reset_workspace();
        EXPECT_EQ(dbc_qav_precheck_version(&s.env), -1212);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text,
                  QStringLiteral("Nem lehet megnyitni az adatbázis verzió ellenőrzéshez a lastkeydbf.dbf táblát!"));
        // The open answers the missing version table without a word and leaves the database open.
        EXPECT_EQ(dbc_qav_open(&s.env, QStringLiteral("chk_")), -10504);
        // Still 1, the message of the precheck: the open reports the missing version table by its
        // code alone.
        EXPECT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(qav_dbc_is_open(s.env));
        EXPECT_TRUE(is_open(QStringLiteral("chk_ceg")));
        // Closed by hand because this particular failure leaves the database and its aliases open.
        qav_dbc_close(s.env);
    }
}

// Two different obstacles end in the same code, -10501. Only the message tells them apart, so its
// text, its kind and its timeout are compared for each case.
TEST(qav_database, database_that_cannot_be_made_fails_at_the_first_stage)
{
    struct case_ {
        bool data_blocked;  // a file stands where the data directory should be
        const char* text;
        int code;
        int timeout_ms;
    };
    // The blocked data directory gives a warning with timeout 0, the missing template a plain
    // message with a timeout of 15000 ms.
    for (const case_ c : {case_{true, "Nem tudtam létrehozni az adatbázist tartalmazó könyvtárat!\r\n", ui::msg_warning, 0},
                          case_{false, "Nincs a referencia könyvtárban a kiinduló\r\nminta adatbázis, ezért nem lehet tudok indulni!",
                                ui::mb_ok, 15000}}) {
        qav_start_dir s;
        // The obstacle is an ordinary file under the directory's own name. Its parent is created
        // first so that the file can be written; after that no directory can be made at that path.
        const QString blocked = c.data_blocked ? s.qav_dir() : s.env.dir_path(s.env.qav_dir_ref);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(blocked).absolutePath()));
        ASSERT_TRUE(qaltin::testing::write_file(blocked, QByteArray("x")));
        ui::message_recorder rec;
        EXPECT_EQ(dbc_qav_precheck_version(&s.env), -10501);
        ASSERT_EQ(rec.messages().size(), 1);
        // Only the beginning is compared, since the program may add a reason or a path after the
        // fixed text.
        EXPECT_TRUE(rec.messages()[0].text.startsWith(QString::fromUtf8(c.text))) << rec.messages()[0].text.toStdString();
        EXPECT_EQ(rec.messages()[0].code, c.code);
        EXPECT_EQ(rec.messages()[0].timeout_ms, c.timeout_ms);
        EXPECT_FALSE(qav_dbc_is_open(s.env));
    }
}

TEST(qav_database, missing_postal_directories_get_their_defaults_with_a_message)
{
    qav_start_dir s;
    // One setting is emptied and the other holds only blanks. Both must count as missing, and the
    // two defaults are announced together in a single message.
    s.env.qav_dir_data.clear();
    s.env.qav_dir_ref = QStringLiteral("  ");
    ui::message_recorder rec;
    EXPECT_EQ(dbc_qav_open(&s.env), 10505);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Beállítási problémák"));
    EXPECT_EQ(s.env.qav_dir_data, QStringLiteral(".\\dbc_qav\\"));
    EXPECT_EQ(s.env.qav_dir_ref, QStringLiteral(".\\refdbf\\minta_qav\\"));
    // The defaults are kept with backslashes and relative to the start directory. This check shows
    // that such a value still leads to the right place on disk, with the backslashes read as
    // directory separators.
    EXPECT_TRUE(QFileInfo::exists(QDir(s.dir.path()).filePath(QStringLiteral("dbc_qav/quva_qav.db"))));
}

namespace {

// The structure of an earlier version: a company field that is gone since, no processing
// points yet, counters that started at 1.
db::catalogue old_catalogue()
{
    return qaltin::testing::edited_catalogue(QStringLiteral(":/refdata/schema/quva_qav.schema"), [](QString& text) {
        text.replace(QStringLiteral("autoinc 10000"), QStringLiteral("autoinc"));
        text.replace(QStringLiteral("table ceg\n"), QStringLiteral("table ceg\n  regi_mezo C 10\n"));
        // Cuts from the heading of one table up to the heading of the other. This relies on
        // hal_tajekoztatas standing directly after hal_feldolgozopont in the schema; a table
        // placed between them would disappear too.
        const qsizetype from = text.indexOf(QStringLiteral("table hal_feldolgozopont\n"));
        text.remove(from, text.indexOf(QStringLiteral("table hal_tajekoztatas\n")) - from);
    });
}

// A database of `version`: company 17 ticked for categories '1' and '2' with two
// category-'1' networks, a customer service with its address and interval, reference rows
// of its own and an element-type row without its table name.
void make_old_database(const qav_start_dir& s, const QString& version)
{
    const db::catalogue cat = old_catalogue();
    const db::database db = qaltin::testing::create_tables(s.qav_file(), cat);
    ASSERT_TRUE(db.is_open());
    const auto put = [&](const char* table, const QVariantMap& values) { qav_put(db, cat, QString::fromLatin1(table), values); };
    put("lastkeydbf", {{"dbc_verzioszam_qav", version}});
    // Flags for the first two categories are set, but the networks below are both of category '1'.
    // The flag fix-up must therefore clear jel_epszh and keep jel_epsz, turning "110" into "100".
    put("ceg", {{"cegid", 17}, {"cegnev", "Régi Posta Kft."}, {"quva_cegid", 123}, {"jel_epsz", 1}, {"jel_epszh", 1}, {"regi_mezo", "x"}});
    // No network at all, so the fix-up has to clear its single flag, "001" to "000". Its key 20 is
    // also the highest in the table, which makes 21 the next one after the upgrade.
    put("ceg", {{"cegid", 20}, {"cegnev", "Hálózat nélküli Bt."}, {"quva_cegid", 124}, {"jel_epsznh", 1}});
    put("halozat", {{"halozatid", 40}, {"id_ceg", 17}, {"kod_hsztip", "1"}, {"kod_heltip", "A"}});
    put("halozat", {{"halozatid", 41}, {"id_ceg", 17}, {"kod_hsztip", "1"}, {"kod_heltip", "2"}});
    // Key 12000 lies above the new counter start of 10000, while the interval below has key 50,
    // far under it. The upgrade must keep both and still hand out free keys afterwards.
    put("cim", {{"cimid", 12000}, {"id_irszam", 1}, {"uhsz", "Fő utca 1."}});
    put("idokoz", {{"idokozid", 50}, {"id_cim", 12000}, {"kod_hetnap", "1"}, {"start_oo", 8}, {"stop_oo", 16}});
    put("hal_ugyfelszolgalat", {{"id", 5}, {"id_halozat", 40}, {"id_cim", 12000}, {"telefon", "+36 1 111 1111"}});
    // A row that differs from the template's on purpose: if its text is still there after the
    // upgrade, the reference table was not replaced.
    put("halszolgtip", {{"hsztipkod", "1"}, {"tipus", "régi kategória"}});
    put("halelemtip", {{"heltipkod", "A"}, {"halelem", "Ügyfélszolgálat"}, {"halelem_table", "hal_ugyfelszolgalat"}});
    // The empty table name is what the fix-up for versions below 6.0.0 has to fill in with
    // hal_telepules.
    put("halelemtip", {{"heltipkod", "B"}, {"halelem", "Terület"}, {"halelem_table", ""}});
}

}  // namespace

// Runs the same database through the upgrade as 5.2.0 and as 6.1.0. Copying, key counters and
// backup must come out alike; only the older one gets the data fix-ups and the extra note about
// them.
TEST(qav_database, upgrade_after_yes_keeps_every_key_takes_the_reference_tables_and_leaves_a_backup)
{
    struct case_ {
        const char* version;
        bool fixups;  // below 6.0.0
    };
    for (const case_ c : {case_{"5.2.0", true}, case_{"6.1.0", false}}) {
        SCOPED_TRACE(c.version);
        qav_start_dir s;
        make_old_database(s, QString::fromLatin1(c.version));
        // A template that leaves the element types to the database: its 'B' row is then the
        // old one, which the fix-up below 6.0.0 corrects.
        ASSERT_FALSE(shell::dbc_template(qav_family(), s.env).isEmpty());
        // Takes halelemtip out of the list of tables to be replaced from the template. The list is
        // kept as text in the template's version row, so removing the name is enough to make the
        // upgrade carry over the database's own rows.
        ASSERT_TRUE(db::database::open(s.template_file())
                        ->exec(QStringLiteral("UPDATE lastkeydbf SET progadminreftable = replace(progadminreftable, "
                                              "'halelemtip.dbf', '')"))
                        .ok());
        // Drops what is open after the edit, so that the precheck reads both files afresh.
        qav_start_dir::reset_workspace();

        ui::message_recorder rec;
        rec.answer_next(ui::id_yes);
        ASSERT_EQ(dbc_qav_precheck_version(&s.env), 1213) << rec.messages().last().text.toStdString();
        // The question is always there; the second message is the note on the settings changed by
        // the fix-ups, and so it appears for 5.2.0 only.
        ASSERT_EQ(rec.messages().size(), c.fixups ? 2 : 1);
        EXPECT_EQ(rec.messages()[0].text, question);
        EXPECT_EQ(rec.messages()[0].code, ui::msg_question);
        EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem"));
        EXPECT_EQ(rec.messages()[0].timeout_ms, 25000);
        if (c.fixups) {
            EXPECT_EQ(rec.messages()[1].title, QStringLiteral("Tájékoztatás"));
            EXPECT_TRUE(rec.messages()[1].text.startsWith(QStringLiteral("Az új adatbázis szerkezetben a rendszer beállításokat végzett")));
        }
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("ceg tábla átmásolása az új szerkezetbe ...")));
        EXPECT_FALSE(qav_dbc_is_open(s.env));

        const QString f = s.qav_file();
        const auto v = [&f](const char* sql) { return qav_value(f, QString::fromUtf8(sql)); };
        EXPECT_EQ(v("SELECT dbc_verzioszam_qav FROM lastkeydbf").toString(), QStringLiteral("6.2.3"));
        // The old version row was written without this list, so a filled field shows that the
        // upgrade brought it from the template.
        EXPECT_FALSE(v("SELECT progadminreftable FROM lastkeydbf").toString().isEmpty());
        // Keys and the references between them as they were.
        EXPECT_EQ(column(f, QStringLiteral("SELECT cegid || ':' || cegnev FROM ceg ORDER BY cegid")).join(u'|'),
                  QStringLiteral("17:Régi Posta Kft.|20:Hálózat nélküli Bt."));
        EXPECT_EQ(column(f, QStringLiteral("SELECT halozatid FROM halozat WHERE id_ceg = 17 ORDER BY 1")).join(u'|'),
                  QStringLiteral("40|41"));
        EXPECT_EQ(v("SELECT id || '/' || id_halozat || '/' || id_cim FROM hal_ugyfelszolgalat").toString(), QStringLiteral("5/40/12000"));
        EXPECT_EQ(v("SELECT idokozid || '/' || id_cim FROM idokoz").toString(), QStringLiteral("50/12000"));
        // Reference tables come from the template; the element types are the database's own.
        EXPECT_EQ(v("SELECT count(*) FROM halszolgtip").toInt(), 3);
        EXPECT_EQ(v("SELECT count(*) FROM halszolgtip WHERE tipus = 'régi kategória'").toInt(), 0);
        EXPECT_EQ(v("SELECT count(*) FROM megye").toInt(), 20);
        // Without the fix-up the field keeps its empty text. QString() is a null string, but Qt
        // compares it equal to an empty one.
        EXPECT_EQ(v("SELECT halelem_table FROM halelemtip WHERE heltipkod = 'B'").toString(),
                  c.fixups ? QStringLiteral("hal_telepules") : QString());
        // Below 6.0.0 the flags follow the networks: '2' without a network is unticked.
        EXPECT_EQ(v("SELECT jel_epsz || jel_epszh || jel_epsznh FROM ceg WHERE cegid = 17").toString(),
                  c.fixups ? QStringLiteral("100") : QStringLiteral("110"));
        EXPECT_EQ(v("SELECT jel_epsz || jel_epszh || jel_epsznh FROM ceg WHERE cegid = 20").toString(),
                  c.fixups ? QStringLiteral("000") : QStringLiteral("001"));

        // New rows land above every copied key and above the template's counter.
        {
            auto db = db::database::open(f);
            const db::catalogue cat = qav_catalogue();
            // Exactly 21: the highest copied key is 20 and this table's counter has no higher
            // start, so the number follows on directly.
            EXPECT_EQ(qav_put(*db, cat, QStringLiteral("ceg"), {{"cegnev", "Új Kft."}}), 21);
            EXPECT_GT(qav_put(*db, cat, QStringLiteral("cim"), {{"uhsz", "Új utca 2."}}), 12000);
            // The only copied key here is 50, yet the new one must lie above 10000. The counter
            // continues from the larger of the highest copied key and the start given by the
            // template, not from the copied rows alone.
            EXPECT_GT(qav_put(*db, cat, QStringLiteral("idokoz"), {{"id_cim", 1}}), 10000);
            EXPECT_GT(qav_put(*db, cat, QStringLiteral("hal_mobilposta_tartozkodas"), {{"id_mobilposta", 1}}), 9999);
            EXPECT_GT(qav_put(*db, cat, QStringLiteral("hal_feldolgozopont"), {{"id_halozat", 40}}), 0);  // new in this version
        }

        // Exactly one backup directory, holding the database in its old version. The working
        // directory of the conversion, whose name begins with "new", must be gone once the upgrade
        // has succeeded.
        const QStringList baks = QDir(s.qav_dir()).entryList({QStringLiteral("bak_*")}, QDir::Dirs);
        ASSERT_EQ(baks.size(), 1);
        const QString bak = db::container_path(QDir(s.qav_dir()).filePath(baks[0]), QStringLiteral("quva_qav"));
        EXPECT_EQ(qav_value(bak, QStringLiteral("SELECT dbc_verzioszam_qav FROM lastkeydbf")).toString(), QString::fromLatin1(c.version));
        EXPECT_TRUE(QDir(s.qav_dir()).entryList({QStringLiteral("new*")}, QDir::Dirs).isEmpty());

        qav_start_dir::reset_workspace();
        rec.clear();
        // A second look finds a current database and asks nothing, so the upgrade has recorded its
        // new version and does not run twice.
        EXPECT_EQ(dbc_qav_precheck_version(&s.env), 1214);
        EXPECT_TRUE(rec.messages().isEmpty());
    }
}

// What the windows store, field by field: the widths their boxes, masks and stored texts
// take. A narrower field would make the database refuse what a clerk typed.
TEST(qav_database, catalogue_holds_the_widths_the_windows_store)
{
    // One expectation about a stored field. The type must match exactly but the width is a lower
    // bound, so widening a field does not break the test.
    struct width {
        const char *table, *field;
        char type;
        int width;  // the least width; 0 for a memo
    };
    const width widths[] = {
        {"ceg", "cegnev", 'C', 250},                      // company name, at most 250 typed
        {"ceg", "adoszam", 'C', 13},                      // tax number mask 99999999-9-99
        {"cim", "varosresz", 'C', 30},                    // settlement part of an element's address
        {"cim", "uhsz", 'C', 100},                        // street and house number
        {"cim", "hrsz", 'C', 100},                        // land-registry number
        {"irszam", "irszam", 'C', 4},                     // four digits
        {"irszam", "varos", 'C', 50},                     // settlement name
        {"irszam", "varosresz", 'C', 30},                 // the postcode's settlement part
        {"telcsop", "telcsopnev", 'C', 50},               // settlement group name
        {"hal_allandohely", "hely_neve", 'C', 50},        // post office name
        {"hal_tampont", "jaratszam", 'C', 30},            // support point's route number
        {"hal_mobilposta", "jaratszam", 'C', 30},         // mobile post route number
        {"hal_kozremukodo", "kmadoszam", 'C', 13},        // contributor's tax number mask
        {"hal_tajekoztatas", "ido_tol", 'C', 8},          // hh:mm:ss
        {"hal_tajekoztatas", "ido_ig", 'C', 8},           // hh:mm:ss
        {"hal_tajekoztatas_helyettes", "tipus", 'C', 50}, // an element's table name or "cim"
        {"zonadef", "zonadefnev", 'C', 50},               // price zone name
        {"ar_termek", "termeknev", 'C', 128},             // product name
        {"ar_tobbletszolg", "leiras", 'M', 0},            // extra service description, 512 typed
    };
    for (const width& w : widths) {
        SCOPED_TRACE(std::string(w.table) + '.' + w.field);
        const db::table_def* t = qav_table_def(QString::fromLatin1(w.table));
        // Both lookups give a pointer that is null for an unknown name. The ASSERT ends the test
        // there, before the pointer is used.
        ASSERT_NE(t, nullptr);
        const db::field_def* f = t->field(QString::fromLatin1(w.field));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(char(f->type), w.type);
        // A memo has no width to compare. For text the figure is the full typed length with its
        // separators: the mask 99999999-9-99 takes 8 + 1 + 2 digits and two hyphens, 13 in all.
        if (w.type == 'C') {
            EXPECT_GE(f->width, w.width);
        }
    }
}

// The version check of the start directory's database, its upgrade question answered yes.
static void upgrade_with_yes(qav_start_dir& s, ui::message_recorder& rec)
{
    qav_start_dir::reset_workspace();
    rec.answer_next(ui::id_yes);
    // The recorder may be empty when the code is wrong, and last() must not be called on an empty
    // list, hence the test before it.
    ASSERT_EQ(dbc_qav_precheck_version(&s.env), 1213) << (rec.messages().isEmpty() ? "" : rec.messages().last().text.toStdString());
    qav_start_dir::reset_workspace();
}

// A database of the previous version gets the wider fields by the upgrade, keeps its rows,
// and then takes the longer texts; a template laid down by the previous program is built
// again first, with today's reference rows.
TEST(qav_database, upgrade_from_the_previous_version_widens_the_fields)
{
    qav_start_dir s;
    // Only two fields are narrowed, 250 to 100 and 8 to 5. One lies in a table with a row to carry
    // over, the other in an empty table, and both must come out at today's width.
    const db::catalogue narrow = qaltin::testing::edited_catalogue(QStringLiteral(":/refdata/schema/quva_qav.schema"),
                                                                   [](QString& text) {
                                                                       text.replace(QStringLiteral("cegnev C 250"), QStringLiteral("cegnev C 100"));
                                                                       text.replace(QStringLiteral("ido_tol C 8"), QStringLiteral("ido_tol C 5"));
                                                                   });
    {
        const db::database db = qaltin::testing::create_tables(s.qav_file(), narrow);
        ASSERT_TRUE(db.is_open());
        // 6.2.1 differs from the current 6.2.3 in the last part only, and that is already enough
        // for the upgrade question to be asked.
        qav_put(db, narrow, QStringLiteral("lastkeydbf"), {{"dbc_verzioszam_qav", "6.2.1"}});
        qav_put(db, narrow, QStringLiteral("ceg"), {{"cegid", 17}, {"cegnev", "Régi Posta Kft."}, {"quva_cegid", 123}});
        // The template of the previous program: its version and its ten postcodes.
        const db::database old_template = qaltin::testing::create_tables(s.template_file(), narrow);
        qav_put(old_template, narrow, QStringLiteral("lastkeydbf"), {{"dbc_verzioszam_qav", "6.2.1"}});
        // With this single postcode in the old template, the full count of 3646 after the upgrade
        // can only come from a template that was built again.
        qav_put(old_template, narrow, QStringLiteral("irszam"), {{"irszamid", 1}, {"irszam", "1011"}, {"varos", "Budapest"}});
    }
    ui::message_recorder rec;
    upgrade_with_yes(s, rec);
    const QString f = s.qav_file();
    EXPECT_EQ(qav_value(f, QStringLiteral("SELECT dbc_verzioszam_qav FROM lastkeydbf")).toString(), QStringLiteral("6.2.3"));
    EXPECT_EQ(qav_value(f, QStringLiteral("SELECT cegnev FROM ceg WHERE cegid = 17")).toString(), QStringLiteral("Régi Posta Kft."));
    EXPECT_EQ(qav_value(f, QStringLiteral("SELECT count(*) FROM telepuleshu_nev")).toInt(), 3164);
    EXPECT_EQ(qav_value(s.template_file(), QStringLiteral("SELECT count(*) FROM irszam")).toInt(), 3646);
    auto db = db::database::open(f);
    ASSERT_TRUE(db.ok());
    for (const auto& c : db->columns(QStringLiteral("ceg")))
        if (c.name == u"cegnev") {
            EXPECT_EQ(c.width, 250);
        }
    for (const auto& c : db->columns(QStringLiteral("hal_tajekoztatas")))
        if (c.name == u"ido_tol") {
            EXPECT_EQ(c.width, 8);
        }
    // 249 + 1 = 250 characters, the full width of the field. 'ő' takes two bytes in UTF-8, so a
    // limit counted in bytes would refuse the text, and the 'Z' at the end shows whether the last
    // character was cut.
    const QString long_name = QString(249, u'ő') + u'Z';
    const auto written = db->update(*qav_table_def(QStringLiteral("ceg")), {{QStringLiteral("cegnev"), long_name}},
                                    QStringLiteral("cegid = ?"), {17});
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_EQ(qav_value(f, QStringLiteral("SELECT cegnev FROM ceg WHERE cegid = 17")).toString(), long_name);
}

// Prices, fees, VAT rates and the hours of a time guarantee keep the five decimals the XML
// documents carry: a database of 6.2.2 (two decimals, whole hours) is upgraded, keeps its rows,
// and then stores every digit of each value.
TEST(qav_database, upgrade_to_the_five_decimals_of_prices_fees_and_hours)
{
    qav_start_dir s;
    // Rebuilds the older number formats from today's schema. The first pattern includes the line
    // end, so it touches only the fields whose line stops right after N 15.5; afakulcs and
    // idogar_ora have formats of their own and are replaced by name.
    const db::catalogue narrow = qaltin::testing::edited_catalogue(QStringLiteral(":/refdata/schema/quva_qav.schema"), [](QString& text) {
        text.replace(QStringLiteral(" N 15.5\n"), QStringLiteral(" N 12.2\n"));
        text.replace(QStringLiteral("afakulcs N 8.5"), QStringLiteral("afakulcs N 5.2"));
        text.replace(QStringLiteral("idogar_ora N 9.5"), QStringLiteral("idogar_ora N 3"));
    });
    {
        const db::database db = qaltin::testing::create_tables(s.qav_file(), narrow);
        ASSERT_TRUE(db.is_open());
        qav_put(db, narrow, QStringLiteral("lastkeydbf"), {{"dbc_verzioszam_qav", "6.2.2"}});
        // The values fit the old two decimals, so they must come through the upgrade unchanged;
        // 2.12 is compared exactly below.
        qav_put(db, narrow, QStringLiteral("ar_szolgar_km"), {{"id", 5}, {"id_szolgar", 0}, {"ar", 2.12}, {"afakulcs", 27.0}});
    }
    ui::message_recorder rec;
    upgrade_with_yes(s, rec);
    const QString f = s.qav_file();
    EXPECT_EQ(qav_value(f, QStringLiteral("SELECT ar FROM ar_szolgar_km WHERE id = 5")).toDouble(), 2.12);
    auto db = db::database::open(f);
    ASSERT_TRUE(db.ok());
    // Several values fill their field to the last place, counting the decimal point:
    // 123456789.12345 has 9 + 1 + 5 = 15 characters for N 15.5, 27.12345 has 8 for N 8.5 and
    // 999.99999 has 9 for N 9.5. Others, such as 0.00001, carry a digit only in the fifth decimal.
    const struct {
        const char* table;
        const char* field;
        double value;
    } cases[] = {
        {"ar_szolgar_km", "ar", 2.12345},        {"ar_szolgar_km", "afakulcs", 27.12345},  {"ar_szolgar_zona", "ar", 123456789.12345},
        {"ar_szolgar_zona", "afakulcs", 5.00001}, {"ar_tobbletszolg", "alapdij", 99.999},    {"ar_tobbletszolg", "fd_alapter", 0.00001},
        {"ar_tobbletszolg", "fd_targyer", 1.5},   {"ar_tobbletszolg", "afakulcs", 18.00005}, {"ar_tobbletszolg", "idogar_ora", 12.5},
        {"ar_tobbletszolg", "idogar_ora", 999.99999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + '.' + c.field);
        const db::table_def* t = qav_table_def(QString::fromLatin1(c.table));
        ASSERT_NE(t, nullptr);
        // The decimals are checked in the catalogue and then in the upgraded file, because the
        // file could have kept its old format although the catalogue had moved on.
        EXPECT_EQ(t->field(QString::fromLatin1(c.field))->decimals, 5);
        for (const auto& col : db->columns(QString::fromLatin1(c.table)))
            if (col.name == QLatin1String(c.field)) {
                EXPECT_EQ(col.decimals, 5);
            }
        // Each case gets a row of its own with just this one field set. The insert returns the new
        // key, by which the value is read back.
        auto id = db->insert(*t, {{QString::fromLatin1(c.field), c.value}});
        ASSERT_TRUE(id.ok()) << id.error().toStdString();
        const QString key = t->autoinc_field()->name;
        // The comparison is exact, without a tolerance. A value rounded to fewer decimals on its
        // way into the file or out of it would fail here.
        EXPECT_EQ(qav_value(f, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(QLatin1String(c.field), QLatin1String(c.table), key), {*id})
                      .toDouble(),
                  c.value);
    }
}

// The service catalogue of the template offers a category-'3' provider every service the
// category's windows name: courier post, express, international EMS and the other services.
TEST(qav_database, the_catalogue_offers_the_category_three_services)
{
    qav_start_dir s;
    ui::message_recorder rec;
    ASSERT_EQ(dbc_qav_open(&s.env), 10505);
    qav_start_dir::reset_workspace();
    const QStringList names = column(s.qav_file(), QStringLiteral("SELECT szolgnev FROM szolgaltatas WHERE kod_hsztip = '3' AND "
                                                                 "kod_sztip = 'B' AND statusz = 'A' ORDER BY id"));
    // The list stands in an extra pair of parentheses because the preprocessor does not see braces
    // as grouping and would split the macro's arguments at the commas.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Futárposta"), QStringLiteral("Expressz küldemény kézbesítése"),
                                  QStringLiteral("Nemzetközi EMS-szolgáltatás"),
                                  QStringLiteral("Egyéb egyetemes postai szolgáltatást nem helyettesítő postai szolgáltatás")}));
    // Counts over all rows of the category, whatever their kind or status, while the names above
    // were limited to active ones of kind 'B'. The four services must not share an XML name.
    EXPECT_EQ(qav_value(s.qav_file(), QStringLiteral("SELECT count(DISTINCT szolgnev_xml) FROM szolgaltatas WHERE kod_hsztip = '3'"))
                  .toInt(),
              4);
}

// A question that times out has to count as a refusal: both answers give the same code, the same
// explanation and an untouched file.
TEST(qav_database, declined_or_unanswered_upgrade_leaves_the_file_byte_identical)
{
    for (const int answer : {ui::id_no, ui::id_timeout}) {
        qav_start_dir s;
        make_old_database(s, QStringLiteral("5.2.0"));
        qav_start_dir::reset_workspace();
        // Taken after the old database is complete and its connections are gone, so a later
        // difference can only come from the open under test.
        const QByteArray before = qaltin::testing::read_file(s.qav_file());

        ui::message_recorder rec;
        rec.answer_next(answer);
        EXPECT_EQ(dbc_qav_open(&s.env, QStringLiteral("chk_")), -10505);
        ASSERT_EQ(rec.messages().size(), 2);
        EXPECT_EQ(rec.messages()[1].text,
                  QStringLiteral("Kérése szerint nem konvertáltam át az adatbázist, de így a program sem tud működni megfelelően!\r\n"
                                 "Javaslom végezze el az Ön számára szükséges műveleteket (pl. mentés)\r\n"
                                 "és utána ismét próbálja megnyitni az adatbázist a konverzióval!"));
        EXPECT_FALSE(qav_dbc_is_open(s.env));
        EXPECT_FALSE(is_open(QStringLiteral("chk_ceg")));
        qav_start_dir::reset_workspace();
        EXPECT_EQ(qaltin::testing::read_file(s.qav_file()), before);
        // No directory at all may remain, neither a backup nor a working copy, since nothing was
        // converted.
        EXPECT_EQ(QDir(s.qav_dir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);

        // The next open asks again.
        rec.clear();
        // The refusal is not remembered. The precheck puts the question again, and declining it
        // gives -10505 here just as it did from the open.
        rec.answer_next(ui::id_no);
        EXPECT_EQ(dbc_qav_precheck_version(&s.env), -10505);
        EXPECT_EQ(rec.messages().size(), 2);
    }
}

TEST(qav_database, failed_copy_reports_and_leaves_the_old_database)
{
    qav_start_dir s;
    make_old_database(s, QStringLiteral("5.2.0"));
    // A company name longer than its field: the copy refuses it rather than cut it.
    ASSERT_TRUE(db::database::open(s.qav_file())
                    ->exec(QStringLiteral("UPDATE ceg SET cegnev = ? WHERE cegid = 20"), {QString(260, u'x')})
                    .ok());
    qav_start_dir::reset_workspace();
    // Read after the overlong name was stored, because this state is the one the failed upgrade
    // has to leave behind.
    const QByteArray before = qaltin::testing::read_file(s.qav_file());
    ui::message_recorder rec;
    rec.answer_next(ui::id_yes);
    EXPECT_EQ(dbc_qav_precheck_version(&s.env), -10505);
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.messages()[1].text.startsWith(QStringLiteral("Az adatbázis átalakítása nem sikerült")));
    // The message must name the field, so that the user can find the value that stopped the
    // conversion.
    EXPECT_TRUE(rec.messages()[1].text.contains(QStringLiteral("cegnev")));
    EXPECT_FALSE(qav_dbc_is_open(s.env));
    qav_start_dir::reset_workspace();
    EXPECT_EQ(qaltin::testing::read_file(s.qav_file()), before);
    // A failed copy leaves no backup directory either: the old database is still the live one and
    // was not moved aside.
    EXPECT_TRUE(QDir(s.qav_dir()).entryList({QStringLiteral("bak_*")}, QDir::Dirs).isEmpty());
}

TEST(qav_database, newer_database_is_refused_comparing_versions_part_by_part)
{
    qav_start_dir s;
    // Part by part 6.10.0 is newer than 6.2.3, because 10 is greater than 2. Compared as text, '1'
    // comes before '2' and the database would be offered for an upgrade.
    make_old_database(s, QStringLiteral("6.10.0"));  // a text comparison would take it as older
    qav_start_dir::reset_workspace();
    const QByteArray before = qaltin::testing::read_file(s.qav_file());
    // Every question would be answered with yes here, so an upgrade offered by mistake would be
    // carried out and show in the bytes. The single message has to be the warning.
    ui::message_recorder rec(ui::id_yes);
    EXPECT_EQ(dbc_qav_open(&s.env), -10505);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("6.10.0")));
    qav_start_dir::reset_workspace();
    EXPECT_EQ(qaltin::testing::read_file(s.qav_file()), before);
}

TEST(qav_database, reference_list_names_whole_tables)
{
    // The input mixes comma, semicolon and blanks as separators, upper and lower case, and names
    // with and without ".dbf". The result must be bare names in lower case and in the given order.
    const QStringList tables = shell::dbc_reference_tables(QStringLiteral("zonadef_orszag.dbf, MEGYE.DBF;regio.dbf  hetnap"));
    EXPECT_EQ(tables, (QStringList{QStringLiteral("zonadef_orszag"), QStringLiteral("megye"), QStringLiteral("regio"),
                                   QStringLiteral("hetnap")}));
    // "orszag" is the tail of "zonadef_orszag". A search in the raw text would find it and have a
    // table replaced that was never listed.
    EXPECT_FALSE(tables.contains(QStringLiteral("orszag")));
}

// Runs in a child process only: upgrades the postal database of the directory it is given
// and dies at the status named, as a power cut would stop it.
TEST(qav_database_child, upgrade_stopped_midway)
{
    const QString dir = qEnvironmentVariable("QALTIN_QAV_CRASH_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the child of upgrade_stopped_midway_leaves_the_live_file_intact";
    const QString at = qEnvironmentVariable("QALTIN_QAV_CRASH_AT");
    shell::radiokornyezet env;
    env.start_dir = dir;
    ui::message_recorder rec(ui::id_yes);
    // Status texts serve as the stopping points, since the upgrade reports its steps through them.
    // std::abort runs no destructors and no exit handlers, so nothing is closed or tidied up on
    // the way out, as after a real breakdown.
    ui::set_status_handler([at](const QString& text, int, bool) {
        if (text.startsWith(at))
            std::abort();
    });
    dbc_qav_open(&env);
    // Reached only when the open returned, which means that no status text began with the given
    // words; a reworded status shows up here.
    FAIL() << "the upgrade did not reach " << at.toStdString();
}

TEST(qav_database, upgrade_stopped_midway_leaves_the_live_file_intact)
{
    // Two moments to stop at: while a table is being copied into the new structure, and at the
    // later closing step, when more of the new database is already in place.
    for (const char* at : {"idokoz tábla átmásolása", "Adatbázis lezárások"}) {
        qav_start_dir s;
        make_old_database(s, QStringLiteral("5.2.0"));
        qav_start_dir::reset_workspace();
        const QByteArray before = qaltin::testing::read_file(s.qav_file());

        // Starts this same test program again with only the child test selected. The test name and
        // the two variable names must agree with those the child uses.
        const int rc = qaltin::testing::run_self(QStringLiteral("qav_database_child.upgrade_stopped_midway"),
                                                 {QStringLiteral("QALTIN_QAV_CRASH_DIR=") + s.dir.path(),
                                                  QStringLiteral("QALTIN_QAV_CRASH_AT=") + QString::fromUtf8(at)});
        // The value run_self has to report for the aborted child. If the child had run to its end,
        // skipped or failed, the live file would prove nothing about an interrupted upgrade.
        EXPECT_EQ(rc, -999) << at;
        EXPECT_EQ(qaltin::testing::read_file(s.qav_file()), before) << at;

        // Remains of the broken attempt must not stand in the way: the next open asks again, gets
        // its yes, and completes the upgrade with company 17 still under its old key.
        ui::message_recorder rec(ui::id_yes);
        EXPECT_EQ(dbc_qav_open(&s.env), 10505) << at;
        EXPECT_EQ(qav_value(s.qav_file(), QStringLiteral("SELECT cegid FROM ceg WHERE cegnev = 'Régi Posta Kft.'")).toInt(), 17) << at;
    }
}

TEST(qav_database, legacy_xbase_container_is_upgraded_without_its_deleted_rows)
{
    qav_start_dir s;
    ASSERT_TRUE(QDir().mkpath(s.qav_dir()));
    // Each row is a set of values followed by a flag, and true marks the row as deleted. An xBase
    // file keeps such rows physically until it is packed, so the upgrade has to leave them out
    // itself.
    const outcome written = qaltin::testing::write_legacy_container(
        s.qav_dir(), QStringLiteral("quva_qav"), old_catalogue(),
        {{QStringLiteral("ceg"),
          {{{{"cegid", 17}, {"cegnev", "Régi Posta Kft."}, {"quva_cegid", 123}, {"jel_epsz", 1}}, false},
           {{{"cegid", 18}, {"cegnev", "Törölt Bt."}, {"quva_cegid", 124}}, true}}},
         {QStringLiteral("halozat"), {{{{"halozatid", 40}, {"id_ceg", 17}, {"kod_hsztip", "1"}, {"kod_heltip", "A"}}, false},
                                      {{{"halozatid", 41}, {"id_ceg", 18}, {"kod_hsztip", "1"}, {"kod_heltip", "A"}}, true}}},
         {QStringLiteral("lastkeydbf"), {{{{"dbc_verzioszam_qav", "5.0.0"}}, false}}}});
    ASSERT_TRUE(written.ok()) << written.error().toStdString();

    ui::message_recorder rec;
    rec.answer_next(ui::id_yes);
    ASSERT_EQ(dbc_qav_precheck_version(&s.env), 1213);
    EXPECT_EQ(rec.messages().size(), 2);  // the question and the note on the category flags
    const QString f = s.qav_file();
    // Company 18 is gone, and 17 keeps its flag because its network 40 is a live row of category
    // '1'. The fix-up for versions below 6.0.0 applies here too, as this container is 5.0.0.
    EXPECT_EQ(column(f, QStringLiteral("SELECT cegid || ':' || jel_epsz FROM ceg")).join(u'|'), QStringLiteral("17:1"));
    EXPECT_EQ(column(f, QStringLiteral("SELECT halozatid || ':' || id_ceg FROM halozat")).join(u'|'), QStringLiteral("40:17"));
    // The container was given no weekday rows, so these seven come from the template.
    EXPECT_EQ(qav_value(f, QStringLiteral("SELECT count(*) FROM hetnap")).toInt(), 7);
    const QStringList baks = QDir(s.qav_dir()).entryList({QStringLiteral("bak_*")}, QDir::Dirs);
    ASSERT_EQ(baks.size(), 1);
    // The backup keeps the container in its own form, with its table files, and is not a converted
    // copy.
    EXPECT_TRUE(QFileInfo::exists(QDir(s.qav_dir()).filePath(baks[0] + QStringLiteral("/ceg.dbf"))));
    qav_start_dir::reset_workspace();
    rec.clear();
    EXPECT_EQ(dbc_qav_precheck_version(&s.env), 1214);
}
