#include "platform/db/database.h"

#include "common/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

using namespace qaltin::db;
using qaltin::outcome;

namespace {

const char* const schema_text = R"(
table partner
  pid I autoinc
  nev C 40
  freki N 11.5
  aktiv L
  datum D
  megj M
  repeat 0 20 10 N 4 dh%03d
  tag nev
  tag nevfreki nev, freki
)";

catalogue sample()
{
    auto c = catalogue::parse(QString::fromUtf8(schema_text));
    EXPECT_TRUE(c.ok()) << c.error().toStdString();
    return *c;
}

// A database file holding the sample table, created afresh for each test.
class database_table : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db->create_table(t).ok());
    }

    qaltin::testing::temp_dir dir;
    qaltin::result<database> db = database::open(dir.file(QStringLiteral("x.db")));
    const catalogue cat = sample();
    const table_def& t = *cat.table(QStringLiteral("partner"));
};

}  // namespace

TEST(database, catalogue_text_form)
{
    const catalogue c = sample();
    const table_def* t = c.table(QStringLiteral("partner"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->field_names(), (QStringList{"pid", "nev", "freki", "aktiv", "datum", "megj", "dh000", "dh010", "dh020"}));
    EXPECT_TRUE(t->field(QStringLiteral("pid"))->autoinc);
    ASSERT_EQ(t->indexes.size(), 2);
    EXPECT_EQ(t->indexes[1].expression, QStringLiteral("nev, freki"));

    for (const char* bad : {"nev C 4\n", "table t\n x Q\n", "table t\n a C 2\n a C 3\n", "table t\n a C 2 sometimes\n"})
        EXPECT_FALSE(catalogue::parse(QString::fromLatin1(bad)).ok()) << bad;
}

TEST(database, counter_starts_at_the_first_key_of_the_catalogue_and_never_goes_back)
{
    auto c = catalogue::parse(QStringLiteral("table cim\n  cimid I autoinc 10000\n  uhsz C 20\n"));
    ASSERT_TRUE(c.ok()) << c.error().toStdString();
    EXPECT_EQ(c->table(QStringLiteral("cim"))->autoinc_field()->first_key, 10000);
    for (const char* bad : {"table t\n a I autoinc 0\n", "table t\n a I autoinc -5\n"})
        EXPECT_FALSE(catalogue::parse(QString::fromLatin1(bad)).ok()) << bad;

    qaltin::testing::temp_dir dir;
    auto db = database::open(dir.file(QStringLiteral("x.db")));
    const table_def& t = *c->table(QStringLiteral("cim"));
    ASSERT_TRUE(db->create_table(t).ok());
    EXPECT_EQ(db->next_key(QStringLiteral("cim")), 10000);
    EXPECT_EQ(*db->insert(t, {{"uhsz", "a"}}), 10000);
    ASSERT_TRUE(db->set_next_key(QStringLiteral("cim"), 20000).ok());
    EXPECT_EQ(*db->insert(t, {{"uhsz", "b"}}), 20000);
    ASSERT_TRUE(db->set_next_key(QStringLiteral("cim"), 5).ok());  // a key in use is never handed out again
    EXPECT_EQ(*db->insert(t, {{"uhsz", "c"}}), 20001);
}

TEST_F(database_table, create_check_and_repair_keep_rows)
{
    EXPECT_TRUE(db->check_table(t).ok());
    EXPECT_EQ(db->tags(t.name), (QStringList{"nev", "nevfreki"}));

    auto id = db->insert(t, {{QStringLiteral("nev"), QStringLiteral("Kovács")}, {QStringLiteral("freki"), 145.1234567}});
    ASSERT_TRUE(id.ok()) << id.error().toStdString();
    EXPECT_EQ(*id, 1);
    EXPECT_FALSE(db->insert(t, {{QStringLiteral("nev"), QString(41, u'x')}}).ok());
    EXPECT_FALSE(db->insert(t, {{QStringLiteral("nincs"), 1}}).ok());
    EXPECT_EQ(db->row_count(t.name), 1);

    // A table that lost a field and a tag is repaired without touching its row.
    ASSERT_TRUE(db->exec(QStringLiteral("DROP INDEX partner__nev")).ok());
    ASSERT_TRUE(db->exec(QStringLiteral("ALTER TABLE partner DROP COLUMN megj")).ok());
    const structure_report rep = db->check_table(t);
    EXPECT_EQ(rep.missing_fields, QStringList{"megj"});
    EXPECT_EQ(rep.missing_tags, QStringList{"nev"});
    ASSERT_TRUE(db->repair_table(t).ok());
    EXPECT_TRUE(db->check_table(t).ok()) << db->check_table(t).describe().toStdString();
    auto q = db->exec(QStringLiteral("SELECT nev, freki FROM partner"));
    ASSERT_TRUE(q.ok() && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("Kovács"));
    EXPECT_DOUBLE_EQ(q->value(1).toDouble(), 145.12346);
}

TEST_F(database_table, transactions_roll_back_unless_committed)
{
    {
        transaction tr(*db);
        ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("a")}}).ok());
        {
            transaction inner(*db);
            ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("b")}}).ok());
        }  // inner rolled back
        EXPECT_EQ(db->row_count(t.name), 1);
    }  // outer rolled back
    EXPECT_EQ(db->row_count(t.name), 0);
    {
        transaction tr(*db);
        ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("c")}}).ok());
        EXPECT_TRUE(tr.commit());
    }
    EXPECT_EQ(db->row_count(t.name), 1);
}

TEST(database, one_connection_per_file_closed_with_the_last_handle)
{
    qaltin::testing::temp_dir dir;
    const int before = database::open_connection_count();
    {
        auto a = database::open(dir.file(QStringLiteral("x.db")));
        auto b = database::open(QDir(dir.path()).filePath(QStringLiteral("./x.db")));
        ASSERT_TRUE(a.ok() && b.ok());
        EXPECT_EQ(a->sql().connectionName(), b->sql().connectionName());
        EXPECT_EQ(database::open_connection_count(), before + 1);
    }
    EXPECT_EQ(database::open_connection_count(), before);
}

// A reader on another thread has a connection of its own: it sees what was committed, holds
// no lock that keeps the writer from committing once it is gone, and its closing leaves the
// file's shared connection to the handles that hold it.
TEST(database, a_connection_apart_reads_what_was_committed_and_leaves_the_shared_one)
{
    qaltin::testing::temp_dir dir;
    const QString path = dir.file(QStringLiteral("x.db"));
    const int before = database::open_connection_count();
    auto db = database::open(path);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE t (x INTEGER)")).ok());
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO t VALUES (1)")).ok());
    ASSERT_TRUE(db->begin());
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
    qint64 seen = -1;
    QString refused;
    std::thread reader([&] {
        auto apart = database::open_apart(path);
        if (!apart)
            return;
        EXPECT_NE(apart->sql().connectionName(), db->sql().connectionName());
        seen = apart->row_count(QStringLiteral("t"));
        refused = database::open_apart(dir.file(QStringLiteral("nincs.db"))).error();
    });
    reader.join();
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("nincs.db"))));
    EXPECT_EQ(database::open_connection_count(), before + 1);
    auto again = database::open(path);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->sql().connectionName(), db->sql().connectionName());
    EXPECT_TRUE(again->in_transaction());
    ASSERT_TRUE(db->commit()) << db->last_error().toStdString();
    EXPECT_EQ(db->row_count(QStringLiteral("t")), 2);
}

TEST(database, bad_files_are_refused_untouched)
{
    qaltin::testing::temp_dir dir;
    const QByteArray junk = QByteArray("not a database at all ").repeated(100);
    ASSERT_TRUE(qaltin::testing::write_file(dir.file(QStringLiteral("junk.db")), junk));
    auto j = database::open(dir.file(QStringLiteral("junk.db")));
    EXPECT_FALSE(j.ok());
    EXPECT_TRUE(j.error().contains(QStringLiteral("sérült")));
    EXPECT_EQ(qaltin::testing::read_file(dir.file(QStringLiteral("junk.db"))), junk);

    EXPECT_FALSE(database::open(dir.file(QStringLiteral("missing.db")), database::mode::existing).ok());
    EXPECT_FALSE(database::open(dir.file(QStringLiteral("no/such/dir/x.db"))).ok());
}

// A file another program holds under its exclusive lock is not a damaged one: the user is
// told it is in use (and may try again), never that it is no database; once the other
// program lets go it opens. (The open waits its busy time first.)
TEST(database, a_locked_file_is_told_apart_from_a_damaged_one)
{
    qaltin::testing::temp_dir dir;
    const QString path = dir.file(QStringLiteral("foglalt.db"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE t (a); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
    auto locked = database::open(path);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_FALSE(locked.ok());
    EXPECT_TRUE(locked.error().startsWith(QStringLiteral("Az adatbázist egy másik program használja (zárolja), most nem olvasható: ")
                                          + QDir::toNativeSeparators(path)))
        << locked.error().toStdString();
    EXPECT_FALSE(locked.error().contains(QStringLiteral("sérült"))) << locked.error().toStdString();
    EXPECT_TRUE(database::open(path).ok());
}

TEST_F(database_table, rename_moves_the_tags)
{
    ASSERT_TRUE(db->rename_table(QStringLiteral("partner"), QStringLiteral("partner_old")).ok());
    EXPECT_EQ(db->tags(QStringLiteral("partner_old")), (QStringList{"nev", "nevfreki"}));
    // The name is free again for a new table with the same tags.
    ASSERT_TRUE(db->create_table(t).ok());
    EXPECT_EQ(db->tags(QStringLiteral("partner")), (QStringList{"nev", "nevfreki"}));
}

namespace {

// Names of the rows that a connection of its own (not the program's) finds in the file:
// what another program would read after the saves.
QStringList names_on_file(const QString& path)
{
    QStringList out;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("names_on_file"));
        other.setDatabaseName(path);
        if (other.open()) {
            QSqlQuery q(other);
            q.exec(QStringLiteral("SELECT nev FROM partner ORDER BY pid"));
            while (q.next())
                out << q.value(0).toString();
        }
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("names_on_file"));
    return out;
}

// Another reader of the file that holds its shared lock until release(): a second
// connection of this program, or a second program.
class reader_lock {
public:
    virtual ~reader_lock() = default;
    virtual bool hold(const QString& path) = 0;
    virtual void release() = 0;
};

class connection_lock : public reader_lock {
public:
    ~connection_lock() override { release(); }
    bool hold(const QString& path) override
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader_lock"));
        c.setDatabaseName(path);
        if (!c.open())
            return false;
        query_ = std::make_unique<QSqlQuery>(c);
        return query_->exec(QStringLiteral("BEGIN")) && query_->exec(QStringLiteral("SELECT count(*) FROM partner")) &&
               query_->next();
    }
    void release() override
    {
        if (!query_)
            return;
        query_->finish();
        query_->exec(QStringLiteral("COMMIT"));
        query_.reset();
        QSqlDatabase::database(QStringLiteral("reader_lock"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("reader_lock"));
    }

private:
    std::unique_ptr<QSqlQuery> query_;
};

class process_lock : public reader_lock {
public:
    ~process_lock() override { release(); }
    bool hold(const QString& path) override
    {
        child_.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3, sys\n"
                                     "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                     "c.execute('BEGIN')\n"
                                     "c.execute('SELECT count(*) FROM partner').fetchall()\n"
                                     "print('locked', flush=True)\n"
                                     "sys.stdin.readline()\n"
                                     "c.execute('COMMIT')\n"),
                      path});
        return child_.waitForStarted() && child_.waitForReadyRead(20000) && child_.readLine().trimmed() == "locked";
    }
    void release() override
    {
        if (child_.state() == QProcess::NotRunning)
            return;
        child_.write("\n");
        child_.closeWriteChannel();
        if (!child_.waitForFinished(20000))
            child_.kill();
    }

private:
    QProcess child_;
};

}  // namespace

// Another program reading the file makes a commit fail. The failed save must say so and
// leave nothing behind: the next save after the lock is gone lands, and the file holds
// exactly the rows of the saves that reported success.
TEST(database, a_failed_commit_loses_no_later_save)
{
    const bool have_python = qaltin::testing::have_program(QStringLiteral("python3"));
    for (const bool second_process : {false, true}) {
        SCOPED_TRACE(second_process ? "second process" : "second connection");
        if (second_process && !have_python) {
            ADD_FAILURE() << "python3 is needed for the second program";
            continue;
        }
        qaltin::testing::temp_dir dir;
        const catalogue cat = sample();
        const table_def& t = *cat.table(QStringLiteral("partner"));
        auto db = database::open(dir.file(QStringLiteral("x.db")));
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->create_table(t).ok());
        ASSERT_TRUE(db->exec(QStringLiteral("PRAGMA busy_timeout = 200")).ok());  // no need to wait long here
        const auto save = [&](const QString& name) {
            transaction tr(*db);
            return tr.active() && db->insert(t, {{QStringLiteral("nev"), name}}).ok() && tr.commit();
        };
        ASSERT_TRUE(save(QStringLiteral("első")));

        std::unique_ptr<reader_lock> lock;
        if (second_process)
            lock = std::make_unique<process_lock>();
        else
            lock = std::make_unique<connection_lock>();
        ASSERT_TRUE(lock->hold(db->path()));
        {
            transaction tr(*db);
            ASSERT_TRUE(tr.active());
            ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("elveszett")}}).ok());
            EXPECT_FALSE(tr.commit());
            EXPECT_FALSE(tr.error().isEmpty());
        }
        EXPECT_FALSE(db->in_transaction());
        lock->release();

        EXPECT_TRUE(save(QStringLiteral("második")));
        EXPECT_FALSE(db->in_transaction());
        EXPECT_EQ(names_on_file(db->path()), (QStringList{"első", "második"}));
    }
}

// A commit can fail for a reason of the data too (a deferred constraint): everything of
// the transaction goes, the nested savepoints included, and the connection is usable.
TEST_F(database_table, a_commit_refused_by_a_deferred_constraint_rolls_back_everything)
{
    ASSERT_TRUE(db->exec(QStringLiteral("PRAGMA foreign_keys = ON")).ok());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)")).ok());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE child (pid INTEGER REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED)")).ok());
    {
        transaction outer(*db);
        ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("a")}}).ok());
        {
            transaction inner(*db);
            ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO child VALUES (42)")).ok());
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_FALSE(outer.commit());
        EXPECT_TRUE(outer.error().contains(QStringLiteral("FOREIGN KEY"))) << outer.error().toStdString();
    }
    EXPECT_FALSE(db->in_transaction());
    EXPECT_EQ(db->row_count(t.name), 0);
    EXPECT_EQ(db->row_count(QStringLiteral("child")), 0);
    // Nothing dangles: a new transaction is a real one again.
    {
        transaction tr(*db);
        ASSERT_TRUE(tr.active());
        ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("b")}}).ok());
        EXPECT_TRUE(tr.commit());
    }
    EXPECT_EQ(names_on_file(db->path()), QStringList{"b"});
}

// A file removed, or replaced by another file of the same name, while the connection holds
// it: what the connection writes would go into a file no name leads to any more. The write
// is refused at its begin or its commit (whether it runs in a transaction or alone), rolled
// back, said in Hungarian, and nothing is written anywhere: the removed file is not made
// again, no journal is left beside the name, the other file keeps every byte. A file moved
// away and back is the same file, and its commit lands.
TEST(database, a_commit_into_a_file_removed_or_replaced_since_the_opening_is_refused)
{
    enum class change { removed, replaced, moved_back };
    enum class when { before_begin, inside_transaction, without_transaction };
    struct the_case {
        const char* name;
        change what;
        when at;
    };
    const the_case cases[] = {
        {"removed before the begin", change::removed, when::before_begin},
        {"removed inside the transaction", change::removed, when::inside_transaction},
        {"removed, then a write alone", change::removed, when::without_transaction},
        {"replaced before the begin", change::replaced, when::before_begin},
        {"replaced inside the transaction", change::replaced, when::inside_transaction},
        {"replaced, then a write alone", change::replaced, when::without_transaction},
        {"moved away and back inside the transaction", change::moved_back, when::inside_transaction},
        {"moved away and back, then a write alone", change::moved_back, when::without_transaction},
    };
    const catalogue cat = sample();
    const table_def& t = *cat.table(QStringLiteral("partner"));
    for (const the_case& c : cases) {
        SCOPED_TRACE(c.name);
        qaltin::testing::temp_dir dir;
        const QString path = dir.file(QStringLiteral("x.db"));
        const QString other = dir.file(QStringLiteral("other.db"));
        {
            // The other database: made by another program, the same table, a row of its own.
            auto o = database::open(other);
            ASSERT_TRUE(o.ok());
            ASSERT_TRUE(o->create_table(t).ok());
            ASSERT_TRUE(o->insert(t, {{QStringLiteral("nev"), QStringLiteral("másik")}}).ok());
        }
        database::close_all();
        const QByteArray other_bytes = qaltin::testing::read_file(other);
        ASSERT_FALSE(other_bytes.isEmpty());

        auto db = database::open(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->create_table(t).ok());
        ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("első")}}).ok());
        ASSERT_TRUE(db->same_file().ok());
        const auto do_change = [&] {
            switch (c.what) {
            case change::removed:
                ASSERT_TRUE(QFile::remove(path));
                break;
            case change::replaced:
                ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
                break;
            case change::moved_back:
                ASSERT_TRUE(QFile::rename(path, dir.file(QStringLiteral("away.db"))));
                ASSERT_TRUE(QFile::rename(dir.file(QStringLiteral("away.db")), path));
                break;
            }
        };
        const QVariantMap row{{QStringLiteral("nev"), QStringLiteral("második")}};
        bool landed = false;
        QString error;
        switch (c.at) {
        case when::before_begin: {
            do_change();
            transaction tr(*db);
            EXPECT_FALSE(tr.active());
            landed = tr.active() && db->insert(t, row).ok() && tr.commit();
            error = tr.error();
            break;
        }
        case when::inside_transaction: {
            transaction tr(*db);
            ASSERT_TRUE(tr.active());
            ASSERT_TRUE(db->insert(t, row).ok());
            do_change();
            landed = tr.commit();
            error = tr.error();
            break;
        }
        case when::without_transaction: {
            do_change();
            const auto id = db->insert(t, row);
            landed = id.ok();
            error = db->last_error();
            if (!landed) {
                EXPECT_TRUE(id.error().contains(error)) << id.error().toStdString();
            }
            break;
        }
        }
        EXPECT_FALSE(db->in_transaction());
        const QString first_line = QStringLiteral("Az adatbázis fájl eltűnt, amióta a program megnyitotta: ")
                                   + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        const QString other_line = QStringLiteral("A helyén most egy másik fájl áll, abba sem írtam semmit.");
        const QString advice = QStringLiteral("A módosítást nem mentettem, az adatbázisba semmi nem került. Zárja be az "
                                              "adatbázist használó ablakokat, tegye vissza a fájlt (például a mentésből), "
                                              "majd nyissa meg újra.");
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        switch (c.what) {
        case change::removed:
            EXPECT_FALSE(landed);
            EXPECT_EQ(error, first_line + u'\n' + advice);
            EXPECT_EQ(db->same_file().error(), first_line);
            EXPECT_EQ(files, QStringList{"other.db"}) << "the removed file or its journal was laid down again";
            break;
        case change::replaced:
            EXPECT_FALSE(landed);
            EXPECT_EQ(error, first_line + u'\n' + other_line + u'\n' + advice);
            EXPECT_EQ(db->same_file().error(), first_line + u'\n' + other_line);
            EXPECT_EQ(files, QStringList{"x.db"}) << "a journal was left beside the other file";
            EXPECT_EQ(qaltin::testing::read_file(path), other_bytes) << "the other file was changed";
            EXPECT_EQ(names_on_file(path), QStringList{"másik"});
            break;
        case change::moved_back:
            EXPECT_TRUE(landed) << error.toStdString();
            EXPECT_TRUE(db->same_file().ok());
            EXPECT_EQ(names_on_file(path), (QStringList{"első", "második"}));
            break;
        }
        // Nothing is left to be committed by a later write: the connection refuses again.
        if (c.what != change::moved_back) {
            transaction again(*db);
            EXPECT_FALSE(again.active());
        }
        database::close_all();
    }
}

// A name taken from outside may hold a double quote: it stays one identifier.
TEST(database, a_table_name_with_a_quote_round_trips)
{
    qaltin::testing::temp_dir dir;
    auto db = database::open(dir.file(QStringLiteral("x.db")));
    ASSERT_TRUE(db.ok());
    auto cat = catalogue::parse(QStringLiteral("table plain\n nev C 10\n tag nev\n"));
    ASSERT_TRUE(cat.ok());
    table_def t = *cat->table(QStringLiteral("plain"));
    t.name = QStringLiteral("we\"ird\" ; DROP TABLE x --");
    ASSERT_TRUE(db->create_table(t).ok());
    ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("egy")}}).ok());
    EXPECT_EQ(quote_identifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    {
        auto q = db->exec(QStringLiteral("SELECT nev FROM ") + quote_identifier(t.name));
        ASSERT_TRUE(q.ok()) << q.error().toStdString();
        ASSERT_TRUE(q->next());
        EXPECT_EQ(q->value(0).toString(), QStringLiteral("egy"));
    }
    EXPECT_EQ(db->row_count(t.name), 1);
    EXPECT_TRUE(db->check_table(t).ok());
    EXPECT_EQ(db->tables(), QStringList{t.name});
    auto renamed = db->rename_table(t.name, t.name + QStringLiteral("\"2"));
    ASSERT_TRUE(renamed.ok()) << renamed.error().toStdString();
    EXPECT_EQ(db->tags(t.name + QStringLiteral("\"2")), QStringList{"nev"});
    EXPECT_TRUE(db->drop_table(t.name + QStringLiteral("\"2")).ok());
    EXPECT_TRUE(db->tables().isEmpty());
}

namespace {

// A program in the middle of reading a file: it holds the file's read lock.
class reading_program {
public:
    explicit reading_program(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        if (db.open()) {
            read_ = QSqlQuery(db);
            read_.exec(QStringLiteral("BEGIN"));
            read_.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            read_.next();
        }
    }
    ~reading_program()
    {
        read_.finish();
        read_.exec(QStringLiteral("ROLLBACK"));
        read_ = QSqlQuery();
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    reading_program(const reading_program&) = delete;
    reading_program& operator=(const reading_program&) = delete;

private:
    const QString name_ = QStringLiteral("reading_program");
    QSqlQuery read_;
};

QString pragma(const database& db, const char* name)
{
    auto q = db.exec(QStringLiteral("PRAGMA ") + QString::fromLatin1(name));
    return q && q->next() ? q->value(0).toString() : QString();
}

}  // namespace

// A new file is built under a draft name and takes its own name only when whole; a draft
// that a killed program left there is thrown away first. The file it becomes is an ordinary
// one: its later changes go through a journal and wait for the disk.
TEST(database, a_new_file_takes_its_name_only_when_whole)
{
    qaltin::testing::temp_dir dir;
    const catalogue cat = sample();
    const table_def& t = *cat.table(QStringLiteral("partner"));
    const QString path = dir.file(QStringLiteral("x.db"));
    ASSERT_TRUE(qaltin::testing::write_file(new_file_path(path), QByteArray("half a file from a killed start")));
    bool seen_unnamed = false;
    const auto made = database::create_file(path, [&](const database& db) {
        seen_unnamed = !QFileInfo::exists(path) && db.path() == new_file_path(path);
        if (auto r = db.create_table(t); !r)
            return r;
        auto ins = db.insert(t, {{QStringLiteral("nev"), QStringLiteral("első")}});
        return ins ? outcome() : outcome::failure(ins.error());
    });
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    EXPECT_EQ(*made, database::new_file::made);
    EXPECT_TRUE(seen_unnamed);
    EXPECT_FALSE(QFileInfo::exists(new_file_path(path)));

    auto db = database::open(path, database::mode::existing);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    EXPECT_EQ(pragma(*db, "integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(db->tags(t.name), (QStringList{"nev", "nevfreki"}));
    EXPECT_EQ(db->row_count(t.name), 1);
    EXPECT_EQ(pragma(*db, "journal_mode"), QStringLiteral("delete"));
    EXPECT_EQ(pragma(*db, "synchronous"), QStringLiteral("2"));
    EXPECT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("második")}}).ok());
    EXPECT_EQ(db->row_count(t.name), 2);
}

// A file another program made while this one was building is left as it is.
TEST(database, a_new_file_made_meanwhile_elsewhere_is_kept)
{
    qaltin::testing::temp_dir dir;
    const QString path = dir.file(QStringLiteral("x.db"));
    const QByteArray theirs("the other program's file");
    const auto made = database::create_file(path, [&](const database& db) {
        if (!qaltin::testing::write_file(path, theirs))
            return outcome::failure(QStringLiteral("write"));
        return db.exec(QStringLiteral("CREATE TABLE t (x)")) ? outcome() : outcome::failure(db.last_error());
    });
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    EXPECT_EQ(*made, database::new_file::made_elsewhere);
    EXPECT_EQ(qaltin::testing::read_file(path), theirs);
    EXPECT_FALSE(QFileInfo::exists(new_file_path(path)));
}

// A new file that cannot be made whole is not made at all, and the answer says why.
TEST(database, a_new_file_that_fails_leaves_nothing)
{
    struct failing {
        const char* name;
        std::function<void(const QString& path)> before;
        std::function<outcome(const database&)> fill;
        const char* error;
    };
    std::unique_ptr<reading_program> reader;
    const auto ok_fill = [](const database& db) {
        return db.exec(QStringLiteral("CREATE TABLE t (x)")) ? outcome() : outcome::failure(db.last_error());
    };
    const failing cases[] = {
        {"the fill fails", {}, [](const database&) { return outcome::failure(QStringLiteral("A tábla hibás.")); },
         "A tábla hibás."},
        // Another program reads the draft: the commit cannot take the file for writing.
        {"the commit is refused",
         {},
         [&reader](const database& db) {
             reader = std::make_unique<reading_program>(db.path());
             return db.exec(QStringLiteral("PRAGMA busy_timeout = 0")) && db.exec(QStringLiteral("CREATE TABLE t (x)"))
                        ? outcome()
                        : outcome::failure(db.last_error());
         },
         "nem írható ki"},
        {"a draft cannot be thrown away",
         [](const QString& path) {
             QDir().mkpath(new_file_path(path));
             qaltin::testing::write_file(new_file_path(path) + QStringLiteral("/inside"), "x");
         },
         ok_fill, "nem törölhető"},
        {"the directory is missing", [](const QString& path) { QDir(QFileInfo(path).path()).removeRecursively(); }, ok_fill,
         "könyvtára nem létezik"},
    };
    for (const failing& c : cases) {
        SCOPED_TRACE(c.name);
        qaltin::testing::temp_dir dir;
        const QString path = dir.file(QStringLiteral("sub/x.db"));
        QDir().mkpath(dir.file(QStringLiteral("sub")));
        if (c.before)
            c.before(path);
        const bool draft_was_file = QFileInfo(new_file_path(path)).isFile() || !QFileInfo::exists(new_file_path(path));
        const int connections = database::open_connection_count();
        const auto made = database::create_file(path, c.fill);
        ASSERT_FALSE(made.ok());
        EXPECT_TRUE(made.error().contains(QString::fromUtf8(c.error))) << made.error().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        if (draft_was_file) {
            EXPECT_FALSE(QFileInfo::exists(new_file_path(path)));
        }
        EXPECT_EQ(database::open_connection_count(), connections);
        reader.reset();
    }
}

namespace {

QStringList names_after(const database& db, qint64 pid)
{
    QStringList out;
    const outcome r = db.read(QStringLiteral("SELECT nev FROM partner WHERE pid > ? ORDER BY pid"), {pid},
                              [&](const row_view& q) { out << q.value(0).toString().trimmed(); });
    EXPECT_TRUE(r.ok()) << r.error().toStdString();
    return out;
}

}  // namespace

// Statements that run again and again are prepared once: each run takes its own values, a
// read of the same text from inside a read gets a statement of its own, a failed run leaves
// the statement usable, and a finished statement holds no lock and keeps no table from going.
TEST_F(database_table, kept_statements_run_again_with_their_new_values)
{
    for (const char* nev : {"Első", "Második", "Harmadik"})
        ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QString::fromUtf8(nev)}}).ok());
    const int kept = db->kept_statement_count();
    EXPECT_GE(kept, 1);
    EXPECT_EQ(names_after(*db, 0), (QStringList{"Első", "Második", "Harmadik"}));
    EXPECT_EQ(names_after(*db, 2), QStringList{"Harmadik"});
    EXPECT_EQ(db->kept_statement_count(), kept + 1);

    // The same text read again for every row of its own read.
    QStringList pairs;
    const QString all = QStringLiteral("SELECT pid FROM partner ORDER BY pid");
    ASSERT_TRUE(db->read(all, {}, [&](const row_view& outer) {
                       const qint64 pid = outer.value(0).toLongLong();
                       ASSERT_TRUE(db->read(all, {}, [&](const row_view& inner) {
                                         pairs << QStringLiteral("%1-%2").arg(pid).arg(inner.value(0).toLongLong());
                                     }).ok());
                   }).ok());
    EXPECT_EQ(pairs.size(), 9);
    EXPECT_EQ(pairs.first(), "1-1");
    EXPECT_EQ(pairs.last(), "3-3");

    // A row refused by the table, then the same statement with other values.
    auto refused = db->insert(t, {{QStringLiteral("pid"), 1}, {QStringLiteral("nev"), QStringLiteral("Kettős")}});
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("UNIQUE"))) << refused.error().toStdString();
    EXPECT_TRUE(db->last_error().contains(QStringLiteral("UNIQUE")));
    auto taken = db->insert(t, {{QStringLiteral("pid"), 7}, {QStringLiteral("nev"), QStringLiteral("Hetedik")}});
    ASSERT_TRUE(taken.ok()) << taken.error().toStdString();
    EXPECT_EQ(*taken, 7);
    EXPECT_EQ(names_after(*db, 3), QStringList{"Hetedik"});
    const QString put = QStringLiteral("INSERT INTO partner (pid, nev) VALUES (?, ?)");
    auto changed = db->exec(QStringLiteral("UPDATE partner SET nev = ? WHERE pid = ?"), {QStringLiteral("Hét"), 7});
    ASSERT_TRUE(changed.ok());
    EXPECT_EQ(changed->numRowsAffected(), 1);

    // A query that does not prepare answers why and is not kept.
    const int before = db->kept_statement_count();
    const outcome bad = db->read(QStringLiteral("SELECT nincs FROM partner"), {}, [](const row_view&) {});
    EXPECT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().contains(QStringLiteral("nincs"))) << bad.error().toStdString();
    EXPECT_EQ(db->kept_statement_count(), before);

    // Another program may write the file at once: no kept statement holds a lock.
    if (qaltin::testing::have_program(QStringLiteral("sqlite3"))) {
        QByteArray said;
        EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("sqlite3"),
                                               {db->path(), QStringLiteral("INSERT INTO partner (nev) VALUES ('Kint')")}, &said),
                  0)
            << said.toStdString();
        EXPECT_EQ(names_after(*db, 7), QStringList{"Kint"});
    }

    // The table goes and comes back with other fields: the same text reads the new ones.
    ASSERT_TRUE(db->drop_table(t.name).ok());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE partner (pid INTEGER PRIMARY KEY, nev TEXT, varos TEXT)")).ok());
    ASSERT_TRUE(db->exec(put, {1, QStringLiteral("Új")}).ok());
    QStringList fields;
    ASSERT_TRUE(db->read(QStringLiteral("SELECT * FROM partner WHERE pid > ?"), {0}, [&](const row_view& q) {
                       for (int i = 0; i < q.count(); ++i)
                           fields << q.name(i);
                   }).ok());
    EXPECT_EQ(fields, (QStringList{"pid", "nev", "varos"}));
    EXPECT_EQ(names_after(*db, 0), QStringList{"Új"});
    // Changed behind the layer's back: the engine prepares the kept text anew, and the
    // names follow.
    ASSERT_TRUE(db->exec(QStringLiteral("DROP TABLE partner")).ok());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE partner (pid INTEGER PRIMARY KEY, nev TEXT, megye TEXT)")).ok());
    ASSERT_TRUE(db->exec(put, {1, QStringLiteral("Újabb")}).ok());
    fields.clear();
    ASSERT_TRUE(db->read(QStringLiteral("SELECT * FROM partner WHERE pid > ?"), {0}, [&](const row_view& q) {
                       for (int i = 0; i < q.count(); ++i)
                           fields << q.name(i);
                   }).ok());
    EXPECT_EQ(fields, (QStringList{"pid", "nev", "megye"}));
}

// A text built for one call (a table's name put in) finds the statement kept under an equal
// text and is not held after the call: a run of many documents keeps no text of each, so no
// memory of one call lives on into the next.
TEST_F(database_table, a_text_built_for_one_call_is_not_held_after_it)
{
    ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("Első")}}).ok());
    const auto built = [] { return QStringLiteral("SELECT nev FROM %1 WHERE pid = ?").arg(QStringLiteral("partner")); };
    QStringList seen;
    // The first text is the one the statement is kept under.
    ASSERT_TRUE(db->read(built(), {1}, [&](const row_view& v) { seen << v.value(0).toString(); }).ok());
    for (int i = 0; i < 3; ++i) {
        const QString text = built();
        ASSERT_TRUE(text.isDetached());
        ASSERT_TRUE(db->read(text, {1}, [&](const row_view& v) { seen << v.value(0).toString(); }).ok());
        EXPECT_TRUE(text.isDetached()) << i;
    }
    EXPECT_EQ(seen, (QStringList{"Első", "Első", "Első", "Első"}));
}

TEST(database, kept_statements_go_with_their_connection)
{
    qaltin::testing::temp_dir dir;
    const QString file = dir.file(QStringLiteral("k.db"));
    {
        auto db = database::open(file);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE t (a INTEGER)")).ok());
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO t (a) VALUES (?)"), {1}).ok());
        ASSERT_TRUE(db->read(QStringLiteral("SELECT a FROM t"), {}, [](const row_view&) {}).ok());
        EXPECT_EQ(db->kept_statement_count(), 1);
        database::close_all();
        EXPECT_EQ(database::open_connection_count(), 0);
        EXPECT_FALSE(db->read(QStringLiteral("SELECT a FROM t"), {}, [](const row_view&) {}).ok());
    }
    auto again = database::open(file);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->kept_statement_count(), 0);
    int rows = 0;
    ASSERT_TRUE(again->read(QStringLiteral("SELECT a FROM t"), {}, [&](const row_view&) { ++rows; }).ok());
    EXPECT_EQ(rows, 1);
}

// A container's opening asks for every table and its tags on kept statements: a table or tag
// made or dropped since, on this connection or by another program, is answered as it is now.
TEST_F(database_table, tables_and_tags_are_answered_as_the_file_holds_them_now)
{
    EXPECT_TRUE(db->table_exists(QStringLiteral("PARTNER")));
    EXPECT_FALSE(db->table_exists(QStringLiteral("cella")));
    ASSERT_TRUE(db->exec(QStringLiteral("DROP TABLE partner")).ok());
    EXPECT_FALSE(db->table_exists(QStringLiteral("partner")));
    EXPECT_TRUE(db->tags(QStringLiteral("partner")).isEmpty());
    ASSERT_TRUE(db->create_table(t).ok());
    EXPECT_TRUE(db->table_exists(QStringLiteral("partner")));
    EXPECT_EQ(db->tags(QStringLiteral("partner")), (QStringList{"nev", "nevfreki"}));

    const QString file = dir.file(QStringLiteral("x.db"));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_program"));
        other.setDatabaseName(file);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE cella (cellaid INTEGER)")));
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX partner__nev")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other_program"));
    EXPECT_TRUE(db->table_exists(QStringLiteral("cella")));
    EXPECT_EQ(db->tags(QStringLiteral("partner")), QStringList{"nevfreki"});
    EXPECT_EQ(db->check_table(t).missing_tags, QStringList{"nev"});
}

// The connection closed by a row of a read (the exit sequence reached from a window the
// read fills): the statement being read goes with it, the connection truly closes (its
// write-ahead log taken back into the file), and the read ends as failed.
TEST(database, a_connection_closed_during_a_read_closes)
{
    qaltin::testing::temp_dir dir;
    const QString file = dir.file(QStringLiteral("r.db"));
    {
        auto db = database::open(file);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->exec(QStringLiteral("PRAGMA journal_mode = WAL")).ok());
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE t (a INTEGER)")).ok());
        for (int a = 1; a <= 3; ++a)
            ASSERT_TRUE(db->change(QStringLiteral("INSERT INTO t (a) VALUES (?)"), {a}).ok());
        ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal")));
        const QString sql = QStringLiteral("SELECT a FROM t ORDER BY a");
        int rows = 0, inner_rows = 0;
        const outcome read = db->read(sql, {}, [&](const row_view&) {
            ++rows;
            // The same text read again meanwhile gets a statement of its own.
            (void)db->read(sql, {}, [&](const row_view&) {  // its answer is the outer read's below
                if (++inner_rows == 2)
                    database::close_all();
            });
        });
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(rows, 1);
        EXPECT_EQ(inner_rows, 2);
        EXPECT_EQ(database::open_connection_count(), 0);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    }
    auto again = database::open(file, database::mode::existing);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->row_count(QStringLiteral("t")), 3);
}

// Runs in a child process only: opens the file it is given, as a handle the program keeps
// until it ends (made before any connection, as the workspace of open containers is), leaves
// statements kept on it and ends without closing anything.
TEST(database_child, end_with_kept_statements)
{
    const QString file = qEnvironmentVariable("QALTIN_KEPT_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the child of a_program_that_ends_with_kept_statements_closes_its_files";
    static std::optional<database> held;
    auto opened = database::open(file);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    held = *opened;
    ASSERT_TRUE(held->exec(QStringLiteral("PRAGMA journal_mode = WAL")).ok());
    ASSERT_TRUE(held->exec(QStringLiteral("CREATE TABLE t (a INTEGER)")).ok());
    ASSERT_TRUE(held->change(QStringLiteral("INSERT INTO t (a) VALUES (?)"), {1}).ok());
    ASSERT_TRUE(held->read(QStringLiteral("SELECT a FROM t"), {}, [](const row_view&) {}).ok());
    EXPECT_GE(held->kept_statement_count(), 2);
}

// A connection left open at the end leaves the file's write-ahead log behind; one that is
// closed takes it back into the file. Kept statements must not keep the connection from
// closing when the program ends.
TEST(database, a_program_that_ends_with_kept_statements_closes_its_files)
{
    qaltin::testing::temp_dir dir;
    const QString file = dir.file(QStringLiteral("kept.db"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QALTIN_KEPT_FILE"), file);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=database_child.end_with_kept_statements")});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString() << child.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    auto db = database::open(file, database::mode::existing);
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(db->row_count(QStringLiteral("t")), 1);
}

// A read hands over the names and values a query of the toolkit gives, and binds values as
// it binds them: the two ways agree field for field, type for type.
TEST(database, a_read_names_values_and_binds_as_a_query_does)
{
    qaltin::testing::temp_dir dir;
    auto db = database::open(dir.file(QStringLiteral("r.db")));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, d DATE, n NUMERIC)")).ok());
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)"),
                         {42, 450.125, QStringLiteral("Győr"), QByteArray("\x01\x02", 2), QStringLiteral("2026-12-26"), 7})
                    .ok());
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO t VALUES (NULL, NULL, '', NULL, NULL, 1.5)")).ok());
    const QDateTime when(QDate(2026, 12, 26), QTime(14, 5, 9, 120));
    const QList<std::pair<QString, QVariantList>> queries = {
        {QStringLiteral("SELECT * FROM t ORDER BY rowid"), {}},
        {QStringLiteral("SELECT t.i, i + 1 AS \"plusz\", s AS 'szöveg' FROM t ORDER BY rowid"), {}},
        {QStringLiteral("SELECT ? AS a, ? AS b, ? AS c, ? AS d, ? AS e, ? AS f, ? AS g, ? AS h, ? AS i, ? AS j"),
         {QString(), QStringLiteral(""), QStringLiteral("ő"), true, 3.25, qint64(1) << 40, QDate(2026, 1, 2), when, QTime(8, 1, 2),
          QVariant()}},
    };
    for (const auto& [text, binds] : queries) {
        SCOPED_TRACE(text.toStdString());
        QList<QVariantMap> by_query, by_read;
        QList<QList<int>> types_query, types_read;
        auto q = db->exec(text, binds);
        ASSERT_TRUE(q.ok()) << q.error().toStdString();
        while (q->next()) {
            QVariantMap m;
            QList<int> types;
            for (int i = 0; i < q->record().count(); ++i) {
                m.insert(q->record().fieldName(i), q->value(i));
                types << q->value(i).typeId() << int(q->value(i).isNull());
            }
            by_query << m;
            types_query << types;
        }
        ASSERT_TRUE(db->read(text, binds, [&](const row_view& r) {
                           QVariantMap m;
                           QList<int> types;
                           for (int i = 0; i < r.count(); ++i) {
                               m.insert(r.name(i), r.value(i));
                               types << r.value(i).typeId() << int(r.value(i).isNull());
                               // A whole number is read without its QVariant too, nothing else is.
                               const bool whole = r.value(i).typeId() == QMetaType::LongLong;
                               EXPECT_EQ(r.integer(i).has_value(), whole) << i;
                               if (whole) {
                                   EXPECT_EQ(r.integer(i), r.value(i).toLongLong());
                               }
                           }
                           by_read << m;
                           types_read << types;
                       }).ok());
        EXPECT_EQ(by_read, by_query);
        EXPECT_EQ(types_read, types_query);
        EXPECT_FALSE(by_read.isEmpty());
    }
    // A bind count that does not fit is refused.
    EXPECT_FALSE(db->read(QStringLiteral("SELECT ?"), {}, [](const row_view&) {}).ok());
}

// What a bound value becomes for the engine, as a write stores it: NULL for the null ones,
// a text for an empty or accented text (byte for byte its UTF-8), numbers as numbers, dates
// in their ISO form.
TEST(database, bound_values_reach_the_engine_as_the_file_keeps_them)
{
    qaltin::testing::temp_dir dir;
    auto db = database::open(dir.file(QStringLiteral("k.db")));
    ASSERT_TRUE(db.ok());
    const QString accented = QStringLiteral("Árvíztűrő tükörfúrógép \u20ac");
    const QList<QPair<QVariant, QString>> cases = {
        {QVariant(), QStringLiteral("null")},
        {QVariant(QString()), QStringLiteral("null")},
        {QVariant(QStringLiteral("")), QStringLiteral("text:")},
        {QVariant(accented), QStringLiteral("text:") + accented},
        {QVariant(QDate()), QStringLiteral("null")},
        {QVariant(QDate(2026, 12, 27)), QStringLiteral("text:2026-12-27")},
        {QVariant(true), QStringLiteral("integer:1")},
        {QVariant(qint64(1) << 40), QStringLiteral("integer:1099511627776")},
        {QVariant(2.5), QStringLiteral("real:2.5")},
        {QVariant(QByteArray("\x01\x02", 2)), QStringLiteral("blob:0102")},
    };
    for (int i = 0; i < cases.size(); ++i) {
        int seen = 0;
        const auto read = db->read(QStringLiteral("SELECT typeof(?1), CASE typeof(?1) WHEN 'blob' THEN hex(?1) ELSE ?1 END, "
                                                  "length(CAST(?1 AS BLOB))"),
                                   {cases[i].first}, [&](const qaltin::db::row_view& q) {
                                       ++seen;
                                       const QString type = q.value(0).toString();
                                       const QString got = type == u"null" ? type : type + u':' + q.value(1).toString();
                                       EXPECT_EQ(got, cases[i].second) << i;
                                       if (type == u"text") {
                                           EXPECT_EQ(q.value(2).toInt(), cases[i].second.mid(5).toUtf8().size()) << i;
                                       }
                                   });
        ASSERT_TRUE(read.ok()) << i;
        EXPECT_EQ(seen, 1) << i;
    }
}

// Whole rows in the table's field order: checked as named ones are, the key assigned by the
// table, a row rewritten by its rowid, and a refused write named with its table.
TEST_F(database_table, whole_rows_are_checked_written_and_refused_as_named_ones)
{
    QVariantList row;
    for (const qaltin::db::field_def& f : t.fields)
        row << (f.autoinc ? QVariant(0) : QVariant());
    const auto id = db->insert_row(t, row);
    ASSERT_TRUE(id.ok()) << id.error().toStdString();
    EXPECT_GT(*id, 0);

    EXPECT_FALSE(db->insert_row(t, row.mid(1)).ok());  // a field short
    QVariantList stored = row;
    stored[0] = *id;
    stored[1] = QStringLiteral("Győr   ");
    const auto changed = db->update_row(t, stored, *id);
    ASSERT_TRUE(changed.ok()) << changed.error().toStdString();
    EXPECT_EQ(*changed, 1);
    auto name = db->exec(QStringLiteral("SELECT nev FROM %1").arg(qaltin::db::quote_identifier(t.name)));
    ASSERT_TRUE(name.ok() && name->next());
    EXPECT_EQ(name->value(0).toString(), QStringLiteral("Győr"));  // checked as insert() checks it
    EXPECT_EQ(*db->update_row(t, stored, *id + 100), 0);
    stored[1] = QString(41, u'x');
    EXPECT_FALSE(db->update_row(t, stored, *id).ok());  // too long for its field

    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TRIGGER nem BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'tiltva'); END")
                             .arg(qaltin::db::quote_identifier(t.name)))
                    .ok());
    const auto refused = db->insert_row(t, row);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(t.name)) << refused.error().toStdString();
    EXPECT_TRUE(refused.error().contains(QStringLiteral("tiltva"))) << refused.error().toStdString();
    auto count = db->exec(QStringLiteral("SELECT count(*) FROM %1").arg(qaltin::db::quote_identifier(t.name)));
    ASSERT_TRUE(count.ok() && count->next());
    EXPECT_EQ(count->value(0).toInt(), 1);
}
