// The setup table and the environment object.

#include "shell/app_context.h"
#include "shell/environment.h"

#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;

namespace {

// Gives a test its own handle on the tables database of the directory, the same file that
// inic_load works on. Tests use it to prepare rows before a load and to look at what was really
// stored after one, without going through the environment object.
db::database start_tables(const qaltin::testing::temp_dir& dir)
{
    auto db = db::database::open(db::directory_tables_path(dir.path()));
    EXPECT_TRUE(db.ok());
    return *db;
}

// Nothing is read here. The start directory has to be set before the first inic_load, because the
// setup table is looked for, and if need be created, below it.
radiokornyezet env_in(const qaltin::testing::temp_dir& dir)
{
    radiokornyezet env;
    env.start_dir = dir.path();
    return env;
}

// A setup table of an older program: fewer fields, an older version stamp.
void make_old_setup_table(const qaltin::testing::temp_dir& dir, const QString& version)
{
    // The ASSERT macros return from the function they stand in, so this helper has to return void.
    db::database db = start_tables(dir);
    auto cat = db::catalogue::parse(QStringLiteral("table radioini\n setupname C 30\n defaultenv L\n tmpdir C 250\n"
                                                   " qavwizon I\n verzioszam C 10\n"));
    ASSERT_TRUE(cat.ok());
    ASSERT_TRUE(db.create_table(*cat->table(QStringLiteral("radioini"))).ok());
    // The two rows differ in every field that a test checks, so a mix-up shows. The first has the
    // default flag off and the wizard switch at -1, the second has the flag on and the switch at
    // 1. Their order matters too: without a default flag the first row is the one that gets
    // loaded. The version is bound twice, once for each row.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO radioini (setupname, defaultenv, tmpdir, qavwizon, verzioszam) "
                                       "VALUES ('Régi', 0, '.\\regi_tmp\\', -1, ?), ('Második', 1, '.\\m\\', 1, ?)"),
                        {version, version})
                    .ok());
}

}  // namespace

TEST(environment, missing_setup_table_is_created_with_the_default_setup)
{
    qaltin::testing::temp_dir dir;
    radiokornyezet env = env_in(dir);
    // An absent table is no error for the load: it creates one, fills in the default setup and
    // still answers OK.
    EXPECT_EQ(env.inic_load(), QStringLiteral("OK"));
    EXPECT_EQ(env.setupname, QStringLiteral("Alapeset"));
    EXPECT_TRUE(env.defaultenv);
    EXPECT_EQ(env.verzioszam, QStringLiteral("6.1.0"));
    EXPECT_EQ(env.tmpdir, QStringLiteral(".\\tmp\\"));
    // The postal version a window running alone asks for is the one the start-up stamps.
    EXPECT_EQ(env.qav_dbc_verzioszam, QStringLiteral("6.2.3"));
    EXPECT_EQ(env.qev_datadir, QStringLiteral(".\\dbf_qev\\"));
    EXPECT_EQ(env.qonselaexedir, QStringLiteral("d:\\qonsela\\"));
    // Opened only after the load, so the column and row counts describe what inic_load itself
    // wrote.
    db::database db = start_tables(dir);
    EXPECT_EQ(db.columns(QStringLiteral("radioini")).size(), 37);
    EXPECT_EQ(db.row_count(QStringLiteral("radioini")), 1);
    // The stored text keeps its backslashes and its trailing separator. Only dir_path turns
    // ".\tmp\" into the real directory "tmp" below the start directory.
    EXPECT_EQ(env.dir_path(env.tmpdir), dir.file(QStringLiteral("tmp")));
}

TEST(environment, older_setup_table_is_upgraded_in_place_once)
{
    qaltin::testing::temp_dir dir;
    // The stamp 6.0.0 is behind the 6.1.0 that a load writes, and this is what sets off the
    // upgrade.
    make_old_setup_table(dir, QStringLiteral("6.0.0"));
    radiokornyezet env = env_in(dir);
    EXPECT_EQ(env.inic_load(), QStringLiteral("OK"));
    // The default-flagged setup is loaded.
    EXPECT_EQ(env.setupname, QStringLiteral("Második"));
    // The value 1 can only come from the second row, since the first holds -1.
    EXPECT_EQ(env.qav_wizard_onoff, 1);
    EXPECT_EQ(env.tmpdir, QStringLiteral(".\\m\\"));
    // Fields the old table lacked stay blank.
    EXPECT_EQ(env.refdir, QString());

    // The upgrade keeps the old data: the new table has all 37 columns, while the five-column
    // original with its two rows stays under the name radioini_old.
    db::database db = start_tables(dir);
    EXPECT_EQ(db.columns(QStringLiteral("radioini")).size(), 37);
    EXPECT_EQ(db.columns(QStringLiteral("radioini_old")).size(), 5);
    EXPECT_EQ(db.row_count(QStringLiteral("radioini_old")), 2);
    // Reading by rowid also checks that the rows were carried over in their old order, on which
    // the choice of a setup without a default depends. Both stamps must have moved from 6.0.0 to
    // 6.1.0.
    auto q = db.exec(QStringLiteral("SELECT setupname, verzioszam FROM radioini ORDER BY rowid"));
    ASSERT_TRUE(q.ok());
    QStringList rows;
    while (q->next())
        rows << q->value(0).toString() + u'/' + q->value(1).toString();
    // The outer parentheses keep the preprocessor from splitting the macro argument at the comma
    // of the list.
    EXPECT_EQ(rows, (QStringList{"Régi/6.1.0", "Második/6.1.0"}));

    // A second load leaves both tables as they are.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO radioini_old (setupname) VALUES ('marker')")).ok());
    // With the marker row radioini_old holds 3 rows. An upgrade that ran again would have to touch
    // that table, so the unchanged count shows that the new stamp stopped it.
    radiokornyezet again = env_in(dir);
    EXPECT_EQ(again.inic_load(), QStringLiteral("OK"));
    EXPECT_EQ(db.row_count(QStringLiteral("radioini_old")), 3);
    EXPECT_EQ(db.row_count(QStringLiteral("radioini")), 2);
}

TEST(environment, choosing_setups_by_name_and_default)
{
    qaltin::testing::temp_dir dir;
    make_old_setup_table(dir, QStringLiteral("6.1.0"));
    db::database db = start_tables(dir);
    // Takes the flag from the second row, which leaves no default at all.
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE radioini SET defaultenv = 0")).ok());

    radiokornyezet env = env_in(dir);
    EXPECT_EQ(env.inic_load(), QStringLiteral("OK"));
    EXPECT_EQ(env.setupname, QStringLiteral("Régi"));  // no default: the first one

    EXPECT_EQ(env.inic_load(QStringLiteral("Második")), QStringLiteral("OK"));
    EXPECT_EQ(env.setupname, QStringLiteral("Második"));
    // An unknown name is reported, yet the object does not keep the setup loaded before: it falls
    // back to the first row, as a load without a name does here.
    EXPECT_EQ(env.inic_load(QStringLiteral("Nincs ilyen")), QStringLiteral("NemTalalt"));
    EXPECT_EQ(env.setupname, QStringLiteral("Régi"));

    // Saved under a new name: appended and the only default.
    env.setupname = QStringLiteral("Új");
    // Set to false so that the default flag found below must come from the save and not from the
    // object.
    env.defaultenv = false;
    ASSERT_TRUE(env.inic_save().ok());
    auto q = db.exec(QStringLiteral("SELECT setupname FROM radioini WHERE defaultenv <> 0"));
    ASSERT_TRUE(q.ok() && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("Új"));
    // A second row here would mean that an earlier default had kept its flag beside the new one.
    EXPECT_FALSE(q->next());
    EXPECT_EQ(db.row_count(QStringLiteral("radioini")), 3);

    // Saving an existing setup rewrites its row.
    env.tmpdir = QStringLiteral(".\\Munka\\");
    // The name is still the one just saved, so the row is found by it and rewritten. The count
    // stays at 3, where an append would make it 4.
    ASSERT_TRUE(env.inic_save().ok());
    EXPECT_EQ(db.row_count(QStringLiteral("radioini")), 3);
    // A fresh object, so the directory can only come from the table and not from memory.
    radiokornyezet back = env_in(dir);
    back.inic_load(QStringLiteral("Új"));
    EXPECT_EQ(back.tmpdir, QStringLiteral(".\\Munka\\"));
}

TEST(environment, read_from_mem_copies_and_trims)
{
    radiokornyezet src;
    // Directories lose the blanks around them in the copy, while the company name below keeps its
    // own.
    src.tmpdir = QStringLiteral("  .\\tmp\\  ");
    src.qav_defszolgaltatocegid = 17;
    src.pr_ceg_nev = QStringLiteral(" Cég ");
    src.prog_caption = QStringLiteral("not copied");
    radiokornyezet dst;
    EXPECT_TRUE(dst.read_from_mem(&src));
    EXPECT_EQ(dst.tmpdir, QStringLiteral(".\\tmp\\"));
    EXPECT_EQ(dst.qav_defszolgaltatocegid, 17);
    EXPECT_EQ(dst.pr_ceg_nev, QStringLiteral(" Cég "));
    EXPECT_EQ(dst.prog_caption, QString());

    // Created only now, so the single message counted below belongs to the null source. That call
    // answers false and leaves the earlier copy untouched.
    ui::message_recorder rec;
    EXPECT_FALSE(dst.read_from_mem(nullptr));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem!"));
    EXPECT_EQ(dst.tmpdir, QStringLiteral(".\\tmp\\"));
}

TEST(environment, set_publicenv_needs_the_path_variables)
{
    radiokornyezet env;
    env.tmpdir = QStringLiteral(".\\w\\");
    env.set_publicenv();  // no running program: nothing happens
    // The context is never handed to set_publicenv; being constructed is enough for the call to
    // find it. As long as its path variables are empty, the call must not create them.
    app_context ctx;
    env.set_publicenv();
    EXPECT_FALSE(ctx.paths.has_value());
    ctx.paths = public_paths{};
    env.set_publicenv();
    EXPECT_EQ(ctx.paths->path_workdir, QStringLiteral(".\\w\\"));
    EXPECT_EQ(ctx.paths->path_musordir, QStringLiteral(".\\musordbf\\"));
}

TEST(environment, default_provider_is_checked_against_the_postal_database)
{
    qaltin::testing::temp_dir dir;
    radiokornyezet env = env_in(dir);
    ASSERT_EQ(env.inic_load(), QStringLiteral("OK"));
    // The save stores the id without asking whether such a provider exists. The check happens in
    // inic_load, which is why each phase below starts with a fresh environment.
    env.qav_defszolgaltatocegid = 5;
    ASSERT_TRUE(env.save_qav_defszolgaltatocegid().ok());

    // No postal database: 0 in memory, the stored choice stays.
    ui::message_recorder rec;
    radiokornyezet a = env_in(dir);
    a.inic_load();
    EXPECT_EQ(a.qav_defszolgaltatocegid, 0);
    EXPECT_TRUE(rec.messages().isEmpty());
    // Memory and table differ here: a missing postal database says nothing about the provider, so
    // the stored 5 must survive for a start that does find the database.
    auto stored = start_tables(dir).exec(QStringLiteral("SELECT qavdefceg FROM radioini"));
    ASSERT_TRUE(stored.ok() && stored->next());
    EXPECT_EQ(stored->value(0).toInt(), 5);

    // The provider exists: its category flags are read.
    QDir(dir.path()).mkpath(QStringLiteral("dbc_qav"));
    auto postal = db::database::open(db::container_path(dir.file(QStringLiteral("dbc_qav")), QStringLiteral("quva_qav")));
    ASSERT_TRUE(postal.ok());
    ASSERT_TRUE(postal->exec(QStringLiteral("CREATE TABLE ceg (cegid INTEGER PRIMARY KEY, nev TEXT, jel_epsz INTEGER, "
                                            "jel_epszh INTEGER, jel_epsznh INTEGER)"))
                    .ok());
    // The three flags have three different values, so two columns read in the wrong order would
    // show.
    ASSERT_TRUE(postal->exec(QStringLiteral("INSERT INTO ceg VALUES (5, 'Posta', 1, 0, 2)")).ok());
    radiokornyezet b = env_in(dir);
    b.inic_load();
    EXPECT_EQ(b.qav_defszolgaltatocegid, 5);
    EXPECT_EQ(b.qav_defszolgaltatoceg_jel_epsz, 1);
    EXPECT_EQ(b.qav_defszolgaltatoceg_jel_epszh, 0);
    EXPECT_EQ(b.qav_defszolgaltatoceg_jel_epsznh, 2);
    EXPECT_TRUE(rec.messages().isEmpty());

    // The provider is gone: told once, cleared and stored.
    ASSERT_TRUE(postal->exec(QStringLiteral("DELETE FROM ceg")).ok());
    radiokornyezet c = env_in(dir);
    c.inic_load();
    EXPECT_EQ(c.qav_defszolgaltatocegid, 0);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Tájékoztatás"));
    EXPECT_EQ(rec.messages()[0].code, ui::msg_info);
    // The previous load stored 0, so this one has no provider left to check and the count stays at
    // 1.
    radiokornyezet d = env_in(dir);
    d.inic_load();
    EXPECT_EQ(rec.messages().size(), 1);
    stored = start_tables(dir).exec(QStringLiteral("SELECT qavdefceg FROM radioini"));
    ASSERT_TRUE(stored.ok() && stored->next());
    EXPECT_EQ(stored->value(0).toInt(), 0);
}

namespace {

// Every change of the setup rows is refused, as a full disk or another program's lock would.
void refuse_setup_writes(const qaltin::testing::temp_dir& dir)
{
    db::database db = start_tables(dir);
    // Both kinds of write are needed: a new setup is inserted, an existing one is updated. One arg
    // call fills both places of %1, giving the triggers no_INSERT and no_UPDATE. The text in RAISE
    // comes back as the database's error, which the tests look for in the message.
    for (const char* when : {"INSERT", "UPDATE"})
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TRIGGER no_%1 BEFORE %1 ON radioini "
                                           "BEGIN SELECT RAISE(ABORT, 'a lemez megtelt'); END")
                                .arg(QLatin1String(when)))
                        .ok());
}

QVariantList stored_rows(const qaltin::testing::temp_dir& dir)
{
    QVariantList rows;
    auto q = start_tables(dir).exec(QStringLiteral("SELECT setupname, tmpdir, qavwizon, qavdefceg FROM radioini ORDER BY rowid"));
    EXPECT_TRUE(q.ok());
    // The inner list is wrapped in a QVariant so that append adds it as one element. Passed bare,
    // its four values would be joined to the outer list one by one.
    while (q && q->next())
        rows.append(QVariant(QVariantList{q->value(0), q->value(1), q->value(2), q->value(3)}));
    return rows;
}

}  // namespace

TEST(environment, a_setup_write_that_fails_says_what_was_not_stored_and_the_next_start_reads_the_old_setup)
{
    // Each case changes one value in memory and calls the save that belongs to it; the last member
    // is how the error has to begin.
    const struct {
        const char* name;
        std::function<outcome(radiokornyezet&)> write;
        QString said;
    } cases[] = {
        {"the setup row", [](radiokornyezet& e) { e.tmpdir = QStringLiteral(".\\Uj\\"); return e.inic_save(); },
         QStringLiteral("A(z) „Alapeset” beállítás nem menthető")},
        {"a new setup", [](radiokornyezet& e) { e.setupname = QStringLiteral("Új"); return e.inic_save(); },
         QStringLiteral("A(z) „Új” beállítás nem menthető")},
        {"the wizard switch", [](radiokornyezet& e) { e.qav_wizard_onoff = 1; return e.save_qav_wizard_onoff(); },
         QStringLiteral("A(z) „Alapeset” beállítás varázsló-kapcsolója nem menthető")},
        {"the default provider", [](radiokornyezet& e) { e.qav_defszolgaltatocegid = 7; return e.save_qav_defszolgaltatocegid(); },
         QStringLiteral("A(z) „Alapeset” beállítás alapértelmezett postai szolgáltatója nem menthető")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory for each case, since the triggers stay in the table once they are made.
        qaltin::testing::temp_dir dir;
        radiokornyezet env = env_in(dir);
        ASSERT_EQ(env.inic_load(), QStringLiteral("OK"));
        // Stored while writes still work. The wizard case then tries to write 1, so a -1 read back
        // at the end proves that nothing got through.
        env.qav_wizard_onoff = -1;
        ASSERT_TRUE(env.save_qav_wizard_onoff().ok());
        // The snapshot has to be taken after the last successful save and before the writes are
        // refused.
        const QVariantList before = stored_rows(dir);
        refuse_setup_writes(dir);

        const outcome saved = c.write(env);
        ASSERT_FALSE(saved.ok());
        EXPECT_TRUE(saved.error().startsWith(c.said)) << saved.error().toStdString();
        EXPECT_TRUE(saved.error().contains(QStringLiteral("radioini táblájába, a tárolt beállítás nem változott")))
            << saved.error().toStdString();
        EXPECT_TRUE(saved.error().contains(QStringLiteral("a lemez megtelt"))) << saved.error().toStdString();
        EXPECT_EQ(stored_rows(dir), before);

        radiokornyezet next = env_in(dir);
        ASSERT_EQ(next.inic_load(), QStringLiteral("OK"));
        EXPECT_EQ(next.setupname, QStringLiteral("Alapeset"));
        EXPECT_EQ(next.tmpdir, QStringLiteral(".\\tmp\\"));
        EXPECT_EQ(next.qav_wizard_onoff, -1);
    }
}

TEST(environment, a_cleared_default_provider_that_cannot_be_stored_is_told_and_stays_stored)
{
    qaltin::testing::temp_dir dir;
    radiokornyezet env = env_in(dir);
    ASSERT_EQ(env.inic_load(), QStringLiteral("OK"));
    env.qav_defszolgaltatocegid = 5;
    ASSERT_TRUE(env.save_qav_defszolgaltatocegid().ok());
    QDir(dir.path()).mkpath(QStringLiteral("dbc_qav"));
    auto postal = db::database::open(db::container_path(dir.file(QStringLiteral("dbc_qav")), QStringLiteral("quva_qav")));
    ASSERT_TRUE(postal.ok());
    // The table exists but is empty, so id 5 is looked up and not found, unlike the case of a
    // missing postal database, where nothing is cleared in the table.
    ASSERT_TRUE(postal->exec(QStringLiteral("CREATE TABLE ceg (cegid INTEGER PRIMARY KEY, nev TEXT)")).ok());
    refuse_setup_writes(dir);

    ui::message_recorder rec;
    radiokornyezet next = env_in(dir);
    next.inic_load();
    EXPECT_EQ(next.qav_defszolgaltatocegid, 0) << "not in the postal database: cleared for this run";
    // The order is fixed: first the information that the provider is gone, then the warning that
    // clearing it could not be stored.
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_info);
    EXPECT_TRUE(rec.messages()[1].text.startsWith(
        QStringLiteral("A(z) „Alapeset” beállítás alapértelmezett postai szolgáltatója nem menthető")))
        << rec.messages()[1].text.toStdString();
    EXPECT_EQ(rec.messages()[1].code, ui::msg_warning);
    // Row 0, column 3 is qavdefceg. It still holds 5, so the next start will run into the same
    // check again.
    EXPECT_EQ(stored_rows(dir).value(0).toList().value(3).toInt(), 5);
}

TEST(environment, setup_table_in_use_is_refused)
{
    qaltin::testing::temp_dir dir;
    radiokornyezet env = env_in(dir);
    ASSERT_EQ(env.open_kornyezetdbf(), QStringLiteral("OK"));
    ui::message_recorder rec;
    radiokornyezet other = env_in(dir);
    EXPECT_EQ(other.inic_load(), QStringLiteral("ErrorInOpen"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Hiba"));
    // The other environment is used again after its refusal, so a failed load must leave it able
    // to load once the table is released.
    env.close_kornyezetdbf();
    EXPECT_EQ(other.inic_load(), QStringLiteral("OK"));
}

// Another program holding the setup table's file under its lock: the start says the file is
// in use, not that it is damaged, and reads it again once the other program lets go.
TEST(environment, a_setup_file_another_program_locks_is_told_as_locked)
{
    qaltin::testing::temp_dir dir;
    // Creates the table first, because the connection below opens an existing file only.
    ASSERT_EQ(env_in(dir).inic_load(), QStringLiteral("OK"));
    const QString path = db::directory_tables_path(dir.path());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The deletion is never committed. It makes the transaction a writing one, and the rollback
    // brings the row back for the last load of the test.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; DELETE FROM radioini;", nullptr, nullptr, nullptr), SQLITE_OK);
    radiokornyezet env = env_in(dir);
    // Kept in a variable so that the lock is released before anything is checked.
    const QString answer = env.inic_load();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(answer, QStringLiteral("ErrorInOpen"));
    const QString text = env.last_open_error();
    EXPECT_TRUE(text.contains(QStringLiteral("Az adatbázist egy másik program használja (zárolja)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("sérült"))) << text.toStdString();
    EXPECT_EQ(env_in(dir).inic_load(), QStringLiteral("OK"));
}

TEST(environment, resolve_dir_keeps_case_and_normalises_separators)
{
    EXPECT_EQ(resolve_dir(QStringLiteral("/data"), QStringLiteral(".\\Tmp\\")), QStringLiteral("/data/Tmp"));
    EXPECT_EQ(resolve_dir(QStringLiteral("/data"), QStringLiteral(".\\refdbf\\minta_qev\\")), QStringLiteral("/data/refdbf/minta_qev"));
    // An absolute directory ignores the base, and only its trailing separator goes.
    EXPECT_EQ(resolve_dir(QStringLiteral("/data"), QStringLiteral("/abs/Dir/")), QStringLiteral("/abs/Dir"));
    // A blank entry gives an empty result and not the base directory, so a caller can tell "not
    // set" from "here".
    EXPECT_EQ(resolve_dir(QStringLiteral("/data"), QStringLiteral("  ")), QString());
}
