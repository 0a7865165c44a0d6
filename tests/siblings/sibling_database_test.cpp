/*
 * Opens, upgrades, relates and numbers the databases of the sibling families on real files in
 * temporary start directories. The tests go in through the direct functions or by routine name
 * through shell::qumrutin, then compare the answer code, the boxes caught by ui::message_recorder
 * and the rows or bytes left on disk. Open containers, aliases and connections are shared by the
 * whole process, so reset_workspace has to come between one open and whatever is meant to look
 * like a new start. The crash test starts this same program again as a child that dies inside an
 * upgrade, and then examines the file the child left.
 */
#include "sibling_test_env.h"

#include "common/legacy_container.h"
#include "common/test_support.h"

#include "siblings/sibling_database.h"

#include "shell/qumrutin.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qaltin;
using namespace qaltin::siblings;
using qaltin::testing::sibling_start_dir;

namespace {

// Gives each test its own start directory and a tracking environment that points into it. The
// destructor of `s` resets the workspace after the locals of the test body are gone, so no alias
// or connection reaches the next test.
class sibling_database : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_routines();
        env.start_dir = s.dir.path();
    }
    // The paths are worked out from `env` at each call, so a test that changes env.start_dir moves
    // data_dir, file, value and backups along with it.
    QString data_dir() const { return env.dir_path(QStringLiteral("datadir")); }
    QString file() const { return db::container_path(data_dir(), QStringLiteral("qibloz")); }
    QVariant value(const QString& sql) const { return sibling_start_dir::value_in(file(), sql); }
    // A database of an earlier version: made by the program, closed, then given the version
    // and one message, and its `uzenet` without the field `zonauser`.
    void make_old(const QString& version)
    {
        // This recorder lives only as long as the helper. The callers create their own afterwards,
        // so boxes shown while the old database is made are not in their counts.
        ui::message_recorder rec;
        ASSERT_EQ(qibloz_dbc_open(env, QStringLiteral("q_")), 4504);
        // The program's own handles are closed before the file is changed behind its back through
        // a separate connection.
        sibling_start_dir::reset_workspace();
        auto db = db::database::open(file(), db::database::mode::existing);
        ASSERT_TRUE(db.ok());
        // Counter 7 belongs to message 7 inserted below. An upgrade that keeps both shows as
        // "1.0.0/7" in the counter row and "0012/" in the message.
        ASSERT_TRUE(db->exec(QStringLiteral("UPDATE lastkeydbf SET dbc_verzioszam_qibloz = ?, uzenetid = 7"), {version}).ok());
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO uzenet (uzenetid, radiokod, tipus) VALUES (7, '0012', 'G')")).ok());
        // Without this field the table differs from the present layout, so an upgrade has to bring
        // the field back, empty, and not merely write a new version number.
        ASSERT_TRUE(db->exec(QStringLiteral("ALTER TABLE uzenet DROP COLUMN zonauser")).ok());
        // Closes the connection opened above too, because the callers read the raw bytes of the
        // file next and one of them hands the file to another process.
        sibling_start_dir::reset_workspace();
    }
    // The tests expect one such directory for each conversion carried out and none after a
    // refusal.
    QStringList backups() const { return QDir(data_dir()).entryList({QStringLiteral("bak_*")}, QDir::Dirs); }

    sibling_start_dir s;
    kornyezet env = qibloz_kornyezet();
};

}  // namespace

TEST_F(sibling_database, a_new_data_directory_is_made_from_the_template_and_a_second_open_keeps_its_rows)
{
    ui::message_recorder rec;
    // An open without a relation answers 4504 here and the same number negated when it is refused.
    // With the relation "OFF" the family answers 4321 instead, as the table of routines below
    // shows.
    ASSERT_EQ(qibloz_dbc_open(env, QStringLiteral("q_")), 4504);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file()));
    EXPECT_TRUE(QFileInfo::exists(db::container_path(env.dir_path(QStringLiteral("mintadir")), QStringLiteral("qibloz"))));
    // An alias is the prefix of the caller followed by the table name, so uzenet opened with q_
    // becomes q_uzenet.
    for (const char* t : {"uzenet", "szolgalat", "objektum", "repcode", "lastkeydbf"})
        EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("q_") + QString::fromLatin1(t))) << t;
    EXPECT_EQ(value(QStringLiteral("SELECT dbc_verzioszam_qibloz || '/' || uzenetid FROM lastkeydbf")).toString(),
              QStringLiteral("1.0.0/0"));

    auto db = db::database::open(file(), db::database::mode::existing);
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO szolgalat (szolgid, radiokod) VALUES (3, 'AAA1')")).ok());
    const QStringList tags_before = db->tags(QStringLiteral("uzenet"));
    ASSERT_FALSE(tags_before.isEmpty());
    // An index is stored under the table name, two underscores and the tag. Dropping each one
    // gives the second open something to restore, while the row inserted above shows that the
    // restoring does not start the data afresh.
    for (const QString& tag : tags_before)
        ASSERT_TRUE(db->exec(QStringLiteral("DROP INDEX %1").arg(db::quote_identifier(QStringLiteral("uzenet__") + tag))).ok())
            << tag.toStdString();
    ASSERT_TRUE(db->tags(QStringLiteral("uzenet")).isEmpty());
    // Assigning a failed result lets go of the test's own handle, so that the second open does not
    // meet a connection left over from this part.
    db = result<db::database>::failure(QString());
    sibling_start_dir::reset_workspace();

    ASSERT_EQ(qibloz_dbc_open(env, QStringLiteral("q_")), 4504);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT radiokod FROM szolgalat WHERE szolgid = 3")).toString(), QStringLiteral("AAA1"));
    auto again = db::database::open(file(), db::database::mode::existing);
    // The whole list is compared, so a tag that is missing, added or in another place fails the
    // test.
    EXPECT_EQ(again->tags(QStringLiteral("uzenet")), tags_before) << "the missing indexes are restored";
}

TEST_F(sibling_database, versions_are_compared_and_an_older_database_is_upgraded_only_when_asked)
{
    struct row {
        const char* stored;
        int answer;  // 0: no question expected
        int result;
        int messages;
        bool upgraded;
    };
    const row rows[] = {
        {"1.0.0   ", 0, 4504, 0, false},        // trailing blanks are no difference
        {"0.9.0", ui::id_no, -4504, 2, false},  // the question, then the refusal
        {"0.9.0", -1, -4504, 2, false},         // no answer within the time: No
        {"2.0.0", 0, -4504, 1, false},          // newer than the program: refused, never converted down
        {"0.9.0", ui::id_yes, 4504, 1, true},
    };
    for (const row& r : rows) {
        // Each row starts from a directory of its own, since an upgrade or a backup made by one
        // row would change what the next one finds.
        sibling_start_dir fresh;
        env.start_dir = fresh.dir.path();
        make_old(QString::fromLatin1(r.stored));
        const QByteArray before = qaltin::testing::read_file(file());
        ui::message_recorder rec;
        // Only rows that expect a question queue an answer. The question is then the first
        // message, and a refusal that follows it is the second.
        if (r.answer)
            rec.answer_next(r.answer);
        EXPECT_EQ(qibloz_dbc_open(env, QStringLiteral("q_")), r.result) << r.stored;
        EXPECT_EQ(rec.messages().size(), r.messages) << r.stored;
        if (r.answer) {
            ASSERT_FALSE(rec.messages().isEmpty());
            EXPECT_EQ(rec.messages()[0].timeout_ms, 25000);
            EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("A program jelenlegi verziója már újabb adatbázisra épül")));
        }
        // A refused open must leave no alias behind. The workspace is reset before the file is
        // read, and whole bytes are compared because a look at the rows would miss a change
        // elsewhere in the file.
        if (r.result < 0) {
            EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("q_uzenet"))) << r.stored;
            sibling_start_dir::reset_workspace();
            EXPECT_EQ(qaltin::testing::read_file(file()), before) << r.stored << ": the database is as it was";
        }
        EXPECT_EQ(backups().size(), r.upgraded ? 1 : 0) << r.stored;
        if (r.upgraded) {
            EXPECT_EQ(value(QStringLiteral("SELECT dbc_verzioszam_qibloz || '/' || uzenetid FROM lastkeydbf")).toString(),
                      QStringLiteral("1.0.0/7"));
            EXPECT_EQ(value(QStringLiteral("SELECT radiokod || '/' || zonauser FROM uzenet WHERE uzenetid = 7")).toString(),
                      QStringLiteral("0012/"));
            EXPECT_TRUE(QFileInfo::exists(QDir(data_dir()).filePath(backups()[0] + QStringLiteral("/qibloz.db"))));
            // A newly made database already has a counter row, as the first test shows, so an
            // upgrade that simply added the old row to it would end with two.
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM lastkeydbf")).toInt(), 1) << "one counter row";
        }
        sibling_start_dir::reset_workspace();
    }
}

TEST_F(sibling_database, the_routine_library_opens_every_family_and_relates_by_name)
{
    shell::radiokornyezet radio;
    radio.start_dir = s.dir.path();
    kornyezet jarmu = jarmu_kornyezet(), fougy = fougyelet_kornyezet(), konyv = konyveles_kornyezet(),
              qimbra = qimbra_kornyezet();
    // The four environments keep their default directories and differ from a real start only in
    // where those directories hang.
    for (kornyezet* k : {&jarmu, &fougy, &konyv, &qimbra})
        k->start_dir = s.dir.path();
    ASSERT_TRUE(QDir().mkpath(qimbra.dir_path(QStringLiteral("dir_dbc"))));
    {
        // The qimbra family refuses to open when its database is missing, so one with a single
        // table is made by hand. The block ends the handle before the loop opens the same file.
        auto db = db::database::open(db::container_path(qimbra.dir_path(QStringLiteral("dir_dbc")), QStringLiteral("qimbra")));
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE utca (nev CHAR(40))")).ok());
    }
    struct row {
        const char* op;
        shell::qum_arg env;
        const char* relation;
        int result;
        int messages;
    };
    // Order matters: each relation or close row comes after the open row of its family and is
    // called with the same prefix. The lower case "off" is refused with a box by BER, JARMU and
    // KONYV, but accepted by FOUGY and QYV, so the families cannot share one rule for it.
    const row rows[] = {
        {"BER_DBC_OPEN", &radio, "", 2303, 0},
        {"BER_DBC_OPEN", &radio, "BER_RADIOID", 2321, 0},
        {"BER_DBC_RELATION", {}, "BER_RENDSZAM", 2321, 0},
        {"BER_DBC_RELATION", {}, "off", -2321, 1},
        {"JARMU_DBC_OPEN", &jarmu, "OFF", 2221, 0},
        {"JARMU_DBC_RELATION", {}, "JAR_RADIOID", 2221, 0},
        {"JARMU_DBC_RELATION", {}, "off", -2221, 1},
        {"FOUGY_DBC_OPEN", &fougy, "", 2403, 0},
        {"FOUGY_DBC_RELATION", {}, "off", 2321, 0},
        {"KONYV_DBC_OPEN", &konyv, "NONE", 2321, 0},
        {"KONYV_DBC_RELATION", {}, "KONYV_SORSZAM", 2321, 0},
        {"KONYV_DBC_RELATION", {}, "off", -2321, 1},
        {"QIBLOZ_DBC_OPEN", &env, "OFF", 4321, 0},
        {"QIBLOZ_DBC_RELATION", {}, "BARMI", 4321, 0},
        {"QYV_DBC_OPEN", &qimbra, "", 7303, 0},
        {"QYV_DBC_RELATION", {}, "off", 7321, 0},
        {"QUpla_DBC_OPEN", &radio, "OFF", 2606, 0},
        {"QUpla_DBC_CLOSE", {}, "", 0, 0},
    };
    for (const row& r : rows) {
        ui::message_recorder rec;
        const QString op = QString::fromLatin1(r.op);
        // The prefix is the part before the first underscore in lower case: "QUpla_DBC_CLOSE"
        // gives "qupla_". The close row therefore names the same aliases as the open row before
        // it.
        const QString prefix = op.section(u'_', 0, 0).toLower() + u'_';
        const QString rel = QString::fromLatin1(r.relation);
        // Only the open routines take an environment. The others get the prefix as their first
        // argument, so the empty `env` of their rows is never passed on.
        const QVariant got = op.contains(u"_OPEN") ? shell::qumrutin(op, r.env, prefix, rel) : shell::qumrutin(op, prefix, rel);
        EXPECT_EQ(got.toInt(), r.result) << r.op << " " << r.relation;
        EXPECT_EQ(rec.messages().size(), r.messages) << r.op << " " << r.relation;
        if (r.messages) {
            EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral(">off< relációs kapcsolat még nincs leprogramozva!\r\n")));
        }
    }
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("jarmu_jarmu")));
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("konyv_szamlasor")));
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("qyv_utca")));
    // These directories are expected to outlast the QUpla close, which is the last row of the
    // table.
    EXPECT_TRUE(QDir(radio.dir_path(radio.qupla_setupdir)).exists());
    EXPECT_TRUE(QDir(radio.dir_path(radio.qupla_tmpdir)).exists());
}

TEST_F(sibling_database, the_hints_of_the_families_and_a_missing_city_service_database)
{
    ui::message_recorder rec;
    // Nothing is open at this point, and a relation name the families do not know still gives each
    // one's own negative code with one box. The closing hints differ in wording and even in a
    // comma, so they are compared family by family.
    EXPECT_EQ(sibling_dbc_relation(QStringLiteral("JARMU_DBC"), QString(), QStringLiteral("X")), -2221);
    EXPECT_EQ(sibling_dbc_relation(QStringLiteral("KONYV_DBC"), QString(), QStringLiteral("X")), -2321);
    EXPECT_EQ(sibling_dbc_relation(QStringLiteral("BER_DBC"), QString(), QStringLiteral("X")), -2321);
    ASSERT_EQ(rec.messages().size(), 3);
    EXPECT_TRUE(rec.messages()[0].text.endsWith(QStringLiteral("\r\nKérem, szóljon a fejlesztőnek!")));
    EXPECT_TRUE(rec.messages()[1].text.endsWith(QStringLiteral("\r\nKérem szóljon a fejlesztőnek!")));
    EXPECT_TRUE(rec.messages()[2].text.endsWith(QStringLiteral("\r\nSzóljon a fejlesztőnek!")));

    rec.clear();
    kornyezet qimbra = qimbra_kornyezet();
    qimbra.start_dir = s.dir.path();
    // The directory of this family was not created, unlike in the test above. The answer is a
    // refusal with one box, where the tracking family would build its database from the template.
    EXPECT_EQ(sibling_dbc_open(QStringLiteral("QYV_DBC"), &qimbra, QStringLiteral("y_")), -7301);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("A megadott könyvtárban nincs qimbra adatbázis!\r\n")));
    EXPECT_FALSE(QDir(qimbra.dir_path(QStringLiteral("dir_dbc"))).exists()) << "nothing is made for it";
}

TEST_F(sibling_database, without_an_environment_the_family_loads_its_own_setup)
{
    const QString here = QDir::currentPath();
    // A family that gets no usable environment looks for its setup from the current directory, so
    // that is moved to the start directory. The answers are kept in variables and checked only
    // after the old directory is restored, because an assertion that left the test in between
    // would strand the tests after it.
    ASSERT_TRUE(QDir::setCurrent(s.dir.path()));
    ui::message_recorder rec;
    kornyezet foreign = qimbra_kornyezet();  // has no text `refdir`
    const int with_none = shell::qumrutin(QStringLiteral("QIBLOZ_DBC_OPEN"), {}, QStringLiteral("q_"), QStringLiteral("OFF")).toInt();
    // The foreign environment must be passed over in favour of the family's own setup, so this
    // open succeeds like one that got none. It gives no relation, hence 4504 and not 4321.
    const int with_foreign = shell::qumrutin(QStringLiteral("QIBLOZ_DBC_OPEN"), &foreign, QStringLiteral("r_")).toInt();
    QDir::setCurrent(here);
    EXPECT_EQ(with_none, 4321);
    EXPECT_EQ(with_foreign, 4504);
    EXPECT_TRUE(rec.messages().isEmpty());
    // Two opens loaded the setup, yet the table holds one row: the second load has to find the
    // first one's row, not add another.
    EXPECT_EQ(s.value(QStringLiteral("SELECT count(*) FROM env_qibloz")).toInt(), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(s.dir.path()).filePath(QStringLiteral("dbf_qibloz/qibloz.db"))));
}

TEST_F(sibling_database, the_planning_family_asks_in_its_own_words_and_waits_30_seconds)
{
    shell::radiokornyezet radio;
    radio.start_dir = s.dir.path();
    ui::message_recorder rec;
    ASSERT_EQ(sibling_dbc_open(QStringLiteral("QUpla_DBC"), &radio, QStringLiteral("p_")), 2606);
    sibling_start_dir::reset_workspace();
    const QString f = db::container_path(radio.dir_path(radio.qupla_datadir), QStringLiteral("qupla"));
    {
        auto db = db::database::open(f, db::database::mode::existing);
        // Sets the version back and the counter to 41. The final "1.2.4/41" then shows both that
        // the conversion ran and that it kept the counter.
        ASSERT_TRUE(db->exec(QStringLiteral("UPDATE lastkeydbf SET qupla_dbc_verzioszam = '1.1.0', szamitasid = 41")).ok());
    }
    sibling_start_dir::reset_workspace();
    rec.answer_next(ui::id_no);
    // A No brings two boxes, the question and then the refusal. The file stays at 1.1.0, which is
    // why the next open can ask again and be answered with Yes.
    EXPECT_EQ(sibling_dbc_open(QStringLiteral("QUpla_DBC"), &radio, QStringLiteral("p_")), -2606);
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(rec.messages()[0].timeout_ms, 30000);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("A Qupla program jelenlegi verziója")));
    EXPECT_TRUE(rec.messages()[1].text.startsWith(QStringLiteral("Kívánságodra nem konvertáltam át az QUpla adatbázist")));
    rec.clear();
    rec.answer_next(ui::id_yes);
    EXPECT_EQ(sibling_dbc_open(QStringLiteral("QUpla_DBC"), &radio, QStringLiteral("p_")), 2606);
    EXPECT_EQ(sibling_start_dir::value_in(f, QStringLiteral("SELECT qupla_dbc_verzioszam || '/' || szamitasid FROM lastkeydbf"))
                  .toString(),
              QStringLiteral("1.2.4/41"));
}

// The planning family's directories that cannot be made (a file stands in the way): the data
// directory's box and a later directory's box each say why on their last line, and the open
// answers the directory's code.
TEST_F(sibling_database, a_directory_the_planning_family_cannot_make_says_why)
{
    // The pointer to member picks which directory setting is spoiled, so one loop body serves
    // both. The code is written without its sign and negated at the check.
    const struct {
        const char* what;
        QString shell::radiokornyezet::*member;
        int code;
        const char* first_line;
    } cases[] = {
        {"the data directory", &shell::radiokornyezet::qupla_datadir, 2600,
         "Nem tudtam létrehozni az adatbázist tartalmazó könyvtárat!\r\n"},
        {"the work directory", &shell::radiokornyezet::qupla_tmpdir, 2602, "Nem tudtam létrehozni a(z)\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sibling_start_dir start;
        shell::radiokornyezet radio;
        radio.start_dir = start.dir.path();
        // A plain file stands where the path needs a directory, so "fajl/alatta/" cannot be made
        // whatever rights the user running the tests has. Taking away write permission would not
        // stop a privileged user.
        const QString in_the_way = start.dir.file(QStringLiteral("fajl"));
        ASSERT_TRUE(qaltin::testing::write_file(in_the_way, "x"));
        radio.*c.member = in_the_way + QStringLiteral("/alatta/");
        ui::message_recorder rec;
        EXPECT_EQ(sibling_dbc_open(QStringLiteral("QUpla_DBC"), &radio, QStringLiteral("p_")), -c.code);
        // One box means that the open stopped at the directory that failed and did not go on to
        // report others.
        ASSERT_EQ(rec.messages().size(), 1);
        const QString text = rec.messages()[0].text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.first_line))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nAz útvonal egyik tagja nem könyvtár."))) << text.toStdString();
        EXPECT_EQ(qaltin::testing::read_file(in_the_way), QByteArray("x"));
        sibling_start_dir::reset_workspace();
    }
}

TEST_F(sibling_database, tracking_keys_are_consecutive_and_only_upper_case_names_are_counters)
{
    ui::message_recorder rec;
    shell::dolgozo writer;
    writer.jog = 2;
    // The alias does not exist before the open, so the call answers -1 with a box and no number is
    // given out.
    EXPECT_EQ(lastkeydbf_qibloz(QStringLiteral("q_lastkeydbf"), QStringLiteral("UZENETID"), writer), -1);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Sajnos nincs nyitva lastkeydbf.dbf állomány!\r\nNem lehet új rekordot rögzíteni!"));
    ASSERT_EQ(qibloz_dbc_open(env, QStringLiteral("q_")), 4504);
    rec.clear();
    // Each counter runs by itself: the SZOLGID call between the UZENETID calls gets 1 and does not
    // disturb the run 1, 2, 3. The table stores the last number given, hence "3/1" at the end.
    EXPECT_EQ(lastkeydbf_qibloz(QStringLiteral("q_lastkeydbf"), QStringLiteral("UZENETID"), writer), 1);
    EXPECT_EQ(lastkeydbf_qibloz(QStringLiteral("q_lastkeydbf"), QStringLiteral("UZENETID"), writer), 2);
    EXPECT_EQ(lastkeydbf_qibloz(QStringLiteral("q_lastkeydbf"), QStringLiteral("SZOLGID"), writer), 1);
    EXPECT_EQ(lastkeydbf_qibloz(QStringLiteral("q_lastkeydbf"), QStringLiteral("UZENETID"), writer), 3);
    EXPECT_TRUE(rec.messages().isEmpty());
    // The key is compared with its case, although SQL finds the column under the lower case name.
    // A refused key must leave the counters alone.
    EXPECT_EQ(lastkeydbf_qibloz(QStringLiteral("q_lastkeydbf"), QStringLiteral("uzenetid"), writer), -10);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Értelmezhetetlen kulcsot kért a felhasználó\r\nSzóljon a fejlesztőnek!"));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Sikertelen azonosító foglalás"));
    EXPECT_EQ(value(QStringLiteral("SELECT uzenetid || '/' || szolgid FROM lastkeydbf")).toString(), QStringLiteral("3/1"));

    // Without the save right no counter moves.
    for (const int jog : {0, 1, 8}) {
        // The right is not a matter of "at least 2": 2 may write, while 0, 1 and also 8 are turned
        // away.
        rec.clear();
        shell::dolgozo reader;
        reader.jog = jog;
        EXPECT_EQ(lastkeydbf_qibloz(QStringLiteral("q_lastkeydbf"), QStringLiteral("UZENETID"), reader), -12) << jog;
        ASSERT_EQ(rec.messages().size(), 1) << jog;
        EXPECT_EQ(rec.messages()[0].text, shell::modify_right_text);
        EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Bocsi"));
    }
    EXPECT_EQ(value(QStringLiteral("SELECT uzenetid || '/' || szolgid FROM lastkeydbf")).toString(), QStringLiteral("3/1"));
}

TEST(sibling_dec2hex, digits_widths_and_refusals)
{
    struct row {
        qint64 n;
        std::optional<int> width;
        const char* text;
    };
    // A number too wide for its field is shown as asterisks: 256 is 100 in hexadecimal and does
    // not fit in 2 places. A negative number or a width of 0 gives an empty text, and no width
    // gives the shortest form.
    const row rows[] = {{255, 2, "FF"}, {255, 3, "0FF"}, {256, 2, "**"}, {0, 4, "0000"}, {10, std::nullopt, "A"},
                        {-5, 4, ""},    {7, 0, ""},      {0, std::nullopt, "0"}, {0x12, 2, "12"}, {0xAB, 2, "AB"}};
    for (const row& r : rows)
        EXPECT_EQ(dec2hex(r.n, r.width), QString::fromLatin1(r.text)) << r.n;
}

TEST_F(sibling_database, a_legacy_xbase_container_of_the_family_is_converted)
{
    // Only the old container is put into the directory, so the open has to find and convert it
    // instead of making a new database.
    ASSERT_TRUE(QDir().mkpath(data_dir()));
    auto cat = db::catalogue::load(QStringLiteral(":/refdata/schema/qibloz.schema"));
    ASSERT_TRUE(cat.ok());
    // The record with the flag true must not come over, so the messages read back as "400A1", key
    // 4 joined to its code 00A1. The counter stays at 5 all the same, and the key of the dropped
    // record is not given out again.
    const outcome written = qaltin::testing::write_legacy_container(
        data_dir(), QStringLiteral("qibloz"), *cat,
        {{QStringLiteral("uzenet"),
          {{{{"uzenetid", 4}, {"radiokod", "00A1"}, {"tipus", "G"}}, false}, {{{"uzenetid", 5}, {"radiokod", "x"}}, true}}},
         {QStringLiteral("szolgalat"), {{{{"szolgid", 2}, {"radiokod", "00A1"}}, false}}},
         {QStringLiteral("lastkeydbf"), {{{{"uzenetid", 5}, {"szolgid", 2}, {"dbc_verzioszam_qibloz", "0.9.0"}}, false}}}});
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    ui::message_recorder rec;
    rec.answer_next(ui::id_yes);
    ASSERT_EQ(qibloz_dbc_open(env, QStringLiteral("q_")), 4504);
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(uzenetid || radiokod) FROM uzenet")).toString(), QStringLiteral("400A1"));
    EXPECT_EQ(value(QStringLiteral("SELECT szolgid FROM szolgalat")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT dbc_verzioszam_qibloz || '/' || uzenetid FROM lastkeydbf")).toString(),
              QStringLiteral("1.0.0/5"));
    ASSERT_EQ(backups().size(), 1);
    // The backup holds the container in its old form, with the .dbc file and not a converted copy.
    EXPECT_TRUE(QFileInfo::exists(QDir(data_dir()).filePath(backups()[0] + QStringLiteral("/qibloz.dbc"))));
}

// Runs in a child process only: upgrades the tracking database of the directory it is given
// and dies at the status named, the way a power cut would stop it.
TEST(sibling_database_child, upgrade_stopped_midway)
{
    // The variable is set only by the parent test. In an ordinary run of the whole program it is
    // empty and the test skips itself.
    const QString dir = qEnvironmentVariable("QALTIN_QIBLOZ_CRASH_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the child of an_upgrade_killed_midway_leaves_the_live_file_whole";
    const QString at = qEnvironmentVariable("QALTIN_QIBLOZ_CRASH_AT");
    register_routines();
    kornyezet env = qibloz_kornyezet();
    env.start_dir = dir;
    ui::message_recorder rec(ui::id_yes);
    // abort runs no destructors, so no closing or rolling back in the upgrade code gets its turn.
    // The handler is called with each status text, and the first one that begins with `at` ends
    // the process.
    ui::set_status_handler([at](const QString& text, int, bool) {
        if (text.startsWith(at))
            std::abort();
    });
    (void)qibloz_dbc_open(env, QString());  // the child dies inside it
    // Reached only when no status text began with `at`. The child then exits normally, and the
    // parent's check for a crash fails too.
    FAIL() << "the upgrade did not reach " << at.toStdString();
}

TEST_F(sibling_database, an_upgrade_killed_midway_leaves_the_live_file_whole)
{
    // One point lies in the middle of copying a table, the other at the closing steps. Both must
    // match the beginning of a status text that the upgrade really shows, so a change of wording
    // there has to be followed here.
    for (const char* at : {"uzenet tábla átmásolása", "Adatbázis lezárások"}) {
        sibling_start_dir fresh;
        env.start_dir = fresh.dir.path();
        make_old(QStringLiteral("0.9.0"));
        const QByteArray before = qaltin::testing::read_file(file());
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The test name must stay equal to the suite and test name of the child above, since it
        // selects what the new process runs.
        qaltin::testing::start_self(child, QStringLiteral("sibling_database_child.upgrade_stopped_midway"),
                                    {QStringLiteral("QALTIN_QIBLOZ_CRASH_DIR=") + fresh.dir.path(),
                                     QStringLiteral("QALTIN_QIBLOZ_CRASH_AT=") + QString::fromUtf8(at)});
        ASSERT_TRUE(child.waitForFinished(120000)) << at;
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << at;
        EXPECT_EQ(qaltin::testing::read_file(file()), before) << at;

        ui::message_recorder rec;
        rec.answer_next(ui::id_yes);
        // Whatever the dead child left in the directory must not hinder a second try, which has to
        // finish and still hold message 7.
        EXPECT_EQ(qibloz_dbc_open(env, QString()), 4504) << at;
        EXPECT_EQ(value(QStringLiteral("SELECT radiokod FROM uzenet WHERE uzenetid = 7")).toString(), QStringLiteral("0012")) << at;
        sibling_start_dir::reset_workspace();
    }
}
