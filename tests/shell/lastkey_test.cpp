/*
 * Exercises lastkeydbf_qev, which raises one named counter in the lastkeydbf table and hands back
 * the new value as the next key. A test first opens the database of a start directory with
 * qev_dbc_open; the alias prefix given there has to be the one in the alias passed to
 * lastkeydbf_qev afterwards. Refusals come back as negative numbers together with one message,
 * which ui::message_recorder catches, and the stored counters are read back from the database
 * file. Two tests belong together: one starts this same executable again, and the child, told its
 * directory by an environment variable, draws keys from the shared file at the same time as its
 * parent.
 */
#include "qev_test_env.h"

#include "shell/lastkey.h"

#include "platform/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;
using qaltin::testing::qev_start_dir;

namespace {

// Reads the stored value by file path and not by alias, so the result does not depend on the
// prefix a test opened with. A column name cannot be bound as an SQL parameter, which is why it is
// put into the text. A failed open or query gives -100, a value that no test expects, so a broken
// read cannot pass for a counter.
qint64 counter(const QString& file, const char* field)
{
    auto db = db::database::open(file, db::database::mode::existing);
    auto q = db->exec(QStringLiteral("SELECT %1 FROM lastkeydbf").arg(QString::fromLatin1(field)));
    return q && q->next() ? q->value(0).toLongLong() : -100;
}

// Parent and child draw this many each. With the counter starting at 0, the two together take 300
// keys, and the highest one must be 300.
constexpr int keys_per_process = 150;

}  // namespace

TEST(lastkey, consecutive_keys_per_counter_and_the_others_unchanged)
{
    qev_start_dir s;
    ASSERT_EQ(qev_dbc_open(s.env, QStringLiteral("bk_")), 2504);
    ui::message_recorder rec;
    // The alias is the prefix from the opening plus the table name. Counter names are accepted in
    // either case: SZUROID here and irkarid below both reach their lower-case columns. A new
    // database holds 0, so the first key is 1.
    EXPECT_EQ(lastkeydbf_qev(QStringLiteral("bk_lastkeydbf"), QStringLiteral("SZUROID")), 1);
    EXPECT_EQ(lastkeydbf_qev(QStringLiteral("bk_lastkeydbf"), QStringLiteral("SZUROID")), 2);
    EXPECT_EQ(lastkeydbf_qev(QStringLiteral("bk_lastkeydbf"), QStringLiteral("irkarid")), 1);
    EXPECT_EQ(counter(s.qev_file(), "szuroid"), 2);
    EXPECT_EQ(counter(s.qev_file(), "koordallid"), 0);
    EXPECT_EQ(counter(s.qev_file(), "cellaid"), 0);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(lastkey, refusals_leave_the_counter_unchanged)
{
    qev_start_dir s;
    ASSERT_EQ(qev_dbc_open(s.env, QStringLiteral("ak_")), 2504);
    // A null message means that only the title and the code of the box are compared for that row.
    struct row {
        const char* alias;
        const char* counter;
        qint64 result;
        const char* message;
        const char* title;
    };
    // The first row asks under fu_ while only ak_ is open, hence -1 and not -2. The third names a
    // real column of the table that is no counter, so the mere existence of a column must not be
    // enough. The fourth would carry a second statement into the SQL if the name were pasted in
    // unchecked.
    const row rows[] = {
        {"fu_lastkeydbf", "IRKARID", -1, "Sajnos nincs nyitva lastkeydbf.dbf állomány!\r\nNem lehet új rekordot rögzíteni!", "Figyelem"},
        {"ak_lastkeydbf", "NINCSILYEN", -2, "Ismeretlen azonosító számláló: NINCSILYEN", "Gond"},
        {"ak_lastkeydbf", "dbc_verzioszam_qev", -2, "Ismeretlen azonosító számláló: dbc_verzioszam_qev", "Gond"},
        {"ak_lastkeydbf", "irkarid; DROP TABLE partner", -2, nullptr, "Gond"},
    };
    for (const row& r : rows) {
        // A new recorder for each row keeps the expected count at 1, whatever the rows before it
        // reported.
        ui::message_recorder rec;
        EXPECT_EQ(lastkeydbf_qev(QString::fromUtf8(r.alias), QString::fromUtf8(r.counter)), r.result) << r.counter;
        ASSERT_EQ(rec.messages().size(), 1) << r.counter;
        if (r.message) {
            EXPECT_EQ(rec.messages()[0].text, QString::fromUtf8(r.message));
        }
        EXPECT_EQ(rec.messages()[0].title, QString::fromUtf8(r.title));
        EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
    }
    EXPECT_EQ(counter(s.qev_file(), "irkarid"), 0);
    // The table is still there, so the text given as a counter name was not executed.
    EXPECT_TRUE(dbc_database(QStringLiteral("qorqev"))->table_exists(QStringLiteral("partner")));
}

TEST(lastkey, counter_locked_by_another_connection_fails_after_the_retries)
{
    qev_start_dir s;
    // With an empty prefix the alias is the bare table name.
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    {
        // A connection with a name of its own has its own SQLite locks, so within this process it
        // acts as another program would.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lastkey_other"));
        other.setDatabaseName(s.qev_file());
        ASSERT_TRUE(other.open());
        QSqlQuery hold(other);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for the first change.
        // The raise below therefore cannot write, however often it tries.
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(hold.exec(QStringLiteral("UPDATE lastkeydbf SET cellaid = 50")));

        ui::message_recorder rec;
        EXPECT_EQ(lastkeydbf_qev(QStringLiteral("lastkeydbf"), QStringLiteral("CELLAID")), -2);
        ASSERT_EQ(rec.messages().size(), 1);
        // The reason follows on the next line, in Hungarian.
        EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Sikertelen azonosító foglalás!\r\n"
                                                         "Az adatbázist egy másik program használja (zárolja); később próbálja újra."));
        EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Gond"));
        // The uncommitted 50 is dropped here. The next key is therefore 1 and not 51, which also
        // shows that the failed attempt used up no number.
        ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
        other.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery object of a connection alive when it is removed; the
    // inner block ends their lives before this call.
    QSqlDatabase::removeDatabase(QStringLiteral("lastkey_other"));
    EXPECT_EQ(lastkeydbf_qev(QStringLiteral("lastkeydbf"), QStringLiteral("CELLAID")), 1);
}

// The counter's field is looked for once per table: a field that has gone since (another
// program rebuilt the table) is the unknown counter of a fresh look, and nothing is raised.
TEST(lastkey, a_counter_field_gone_since_its_last_raise_is_unknown)
{
    qev_start_dir s;
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    // Both counters are raised once before the table changes, so that the later calls meet a field
    // that has already been looked up.
    ASSERT_EQ(lastkeydbf_qev(QStringLiteral("lastkeydbf"), QStringLiteral("IRKARID")), 1);
    ASSERT_EQ(lastkeydbf_qev(QStringLiteral("lastkeydbf"), QStringLiteral("SZUROID")), 1);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lastkey_rebuild"));
        other.setDatabaseName(s.qev_file());
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE lastkeydbf DROP COLUMN irkarid"))) << q.lastError().text().toStdString();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lastkey_rebuild"));
    ui::message_recorder rec;
    EXPECT_EQ(lastkeydbf_qev(QStringLiteral("lastkeydbf"), QStringLiteral("IRKARID")), -2);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Ismeretlen azonosító számláló: IRKARID"));
    // The refused raise must not leave a transaction open behind it, since the next raise of
    // another counter has to go through.
    EXPECT_FALSE(db::database::open(s.qev_file(), db::database::mode::existing)->in_transaction());
    // The other counters of the table go on from where they were.
    EXPECT_EQ(lastkeydbf_qev(QStringLiteral("lastkeydbf"), QStringLiteral("SZUROID")), 2);
    EXPECT_EQ(counter(s.qev_file(), "szuroid"), 2);
}

// The database file removed, or another put in its place, while the counter's connection is
// open: no key is handed out, the box says why under its own line, and nothing is written
// into either file. Opened again over the file in its place, the counter goes on.
TEST(lastkey, a_database_file_gone_under_the_connection_hands_out_no_key_and_says_why)
{
    qev_start_dir s;
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    ASSERT_EQ(lastkeydbf_qev(QStringLiteral("lastkeydbf"), QStringLiteral("CELLAID")), 1);
    const QString path = QFileInfo(s.qev_file()).absoluteFilePath();
    const QString backup = path + QStringLiteral(".mentes");
    // The copy is taken after key 1 was handed out, so it carries cellaid = 1. The last
    // expectation of this test builds on that.
    ASSERT_TRUE(QFile::copy(path, backup));
    // The order matters: the replaced case copies the backup to a path that the removed case has
    // just emptied, and QFile::copy does not overwrite an existing file.
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        // The second case puts a copy where the first one removed the file.
        if (replaced)
            ASSERT_TRUE(QFile::copy(backup, path));
        else
            ASSERT_TRUE(QFile::remove(path));
        const QByteArray bytes_before = replaced ? qaltin::testing::read_file(path) : QByteArray();
        ui::message_recorder rec;
        EXPECT_EQ(lastkeydbf_qev(QStringLiteral("lastkeydbf"), QStringLiteral("CELLAID")), -2);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text,
                  QStringLiteral("Sikertelen azonosító foglalás!\r\nAz adatbázis fájl eltűnt, amióta a program megnyitotta: ")
                      + QDir::toNativeSeparators(path)
                      + (replaced ? QStringLiteral("\nA helyén most egy másik fájl áll, abba sem írtam semmit.") : QString())
                      + QStringLiteral("\nA módosítást nem mentettem, az adatbázisba semmi nem került. Zárja be az adatbázist "
                                       "használó ablakokat, tegye vissza a fájlt (például a mentésből), majd nyissa meg újra."));
        EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Gond"));
        if (replaced)
            EXPECT_EQ(qaltin::testing::read_file(path), bytes_before) << "the other file was changed";
        else
            EXPECT_FALSE(QFileInfo::exists(path)) << "the removed file was laid down again";
    }
    // The open connection still belongs to the file that was removed. Only after closing it can
    // the next opening take up the file now at the path, where the count goes on from 1 to 2; the
    // two refusals used no number.
    dbc_workspace::instance().close_all();
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    EXPECT_EQ(lastkeydbf_qev(QStringLiteral("lastkeydbf"), QStringLiteral("CELLAID")), 2);
}

// Runs in a child process only: takes keys from the database of the directory it is given
// and writes them to a file.
TEST(lastkey_child, take_keys)
{
    // In an ordinary run of the whole suite the variable is not set and the test skips itself.
    // Only the parent test sets it.
    const QString dir = qEnvironmentVariable("QALTIN_LASTKEY_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the child of two_programs_never_get_the_same_key";
    // The environment is filled in by hand because the directory belongs to the parent, whose
    // database must be the one opened here.
    radiokornyezet env;
    env.start_dir = dir;
    env.dbc_verzioszam_qev = qev_program_version;
    ASSERT_EQ(qev_dbc_open(env, QString()), 2504);
    QFile out(dir + QStringLiteral("/child_keys.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (int i = 0; i < keys_per_process; ++i)
        out.write(QByteArray::number(lastkeydbf_qev(QStringLiteral("lastkeydbf"), QStringLiteral("KOORDALLID"))) + '\n');
}

TEST(lastkey, two_programs_never_get_the_same_key)
{
    qev_start_dir s;
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    QProcess child;
    // The child gets the full environment of this process with one variable added, so whatever it
    // needs to start is still there.
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("QALTIN_LASTKEY_DIR"), s.dir.path());
    child.setProcessEnvironment(pe);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // what a failing child says is seen
    // The filter keeps the child to its one test. Without it the child would run this test as well
    // and start a further child.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=lastkey_child.take_keys")});
    ASSERT_TRUE(child.waitForStarted());
    // Both programs take their keys at the same time; then the child is given time to finish
    // its own (a loaded machine may let it start late, and it must not be starved).
    QList<qint64> keys;
    while (keys.size() < keys_per_process)
        keys.append(lastkeydbf_qev(QStringLiteral("lastkeydbf"), QStringLiteral("KOORDALLID")));
    // The child's file is complete only once its QFile has been destroyed at the end of its test,
    // so the keys are read after the process has finished.
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);
    QFile in(s.dir.file(QStringLiteral("child_keys.txt")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    for (const QByteArray& line : in.readAll().split('\n'))
        if (!line.isEmpty())
            keys.append(line.toLongLong());
    // No duplicates among 300 keys and a highest key of 300 together mean that exactly 1 to 300
    // were given out, with no gaps. The check for -2 names a refusal outright, as a single one
    // would still count as distinct.
    const QSet<qint64> distinct(keys.begin(), keys.end());
    EXPECT_EQ(distinct.size(), keys.size());
    EXPECT_FALSE(distinct.contains(-2));
    EXPECT_EQ(*std::max_element(keys.begin(), keys.end()), keys.size());
}
