/*
 * These tests open a station registry, damage or lock its file on purpose, and check what the
 * dbctable routines report and repair. Each test works on its own opened_registry, whose data and
 * template directories are handed to the routines, while the workspace and the alias registry are
 * instances shared by the whole process. The usual path is to open, break something, ask
 * dbctable_chkexist, restore with dbctable_creatfromminta and ask again. Alias tests go through
 * dbctable_useshared and dbctable_close instead, and must close what they opened under prefixes of
 * their own.
 */
#include "qev_test_env.h"

#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::shell;
using qaltin::testing::qev_start_dir;

namespace {

// The station registry open under "fu_", its file and template directory.
struct opened_registry : qev_start_dir {
    QString data, ref;
    // The check inside is an EXPECT because a fatal gtest assertion returns from its function,
    // which a constructor does not allow; a failed opening is therefore recorded and construction
    // goes on.
    opened_registry()
    {
        EXPECT_EQ(qev_dbc_open(env, QStringLiteral("fu_")), 2504);
        data = env.dir_path(env.qev_datadir);
        ref = env.dir_path(env.qev_refdir);
    }
    // Needs a current database in the workspace, since the pointer is dereferenced unchecked.
    // Opening another database moves what this refers to, so tests take the reference right after
    // construction.
    dbc_container& current() { return *dbc_workspace::instance().current(); }
};

// Takes the full alias, prefix and table name together, as in "fu_" + "partner".
bool open_alias(const QString& a)
{
    return db::alias_registry::instance().is_open(a);
}

}  // namespace

TEST(dbctable, a_missing_index_alone_is_missing_and_restored_alone)
{
    opened_registry r;
    dbc_container& c = r.current();
    ASSERT_TRUE(dbctable_chkexist(r.data, r.ref));
    // The row is a witness: if the restoring laid the whole table down again instead of adding the
    // index, the count at the end would no longer be 1.
    ASSERT_TRUE(c.db.insert(*c.def(QStringLiteral("antenna")), {{"nev", "Dipól"}}).ok());
    // An index is named by table, two underscores and tag, so dropping antenna__nevtipus takes
    // away the tag nevtipus of antenna.
    ASSERT_TRUE(c.db.exec(QStringLiteral("DROP INDEX \"antenna__nevtipus\"")).ok());
    EXPECT_FALSE(dbctable_chkexist(r.data, r.ref));
    ASSERT_TRUE(dbctable_creatfromminta(r.data, r.ref));
    EXPECT_TRUE(dbctable_chkexist(r.data, r.ref));
    EXPECT_TRUE(c.db.tags(QStringLiteral("antenna")).contains(QStringLiteral("nevtipus")));
    EXPECT_EQ(c.db.row_count(QStringLiteral("antenna")), 1);
}

TEST(dbctable, useshared_keeps_aliases_in_use_and_close_takes_only_its_prefix)
{
    opened_registry r;
    db::alias_registry::instance().open(QStringLiteral("pk_partner"));  // another form holds it
    // One alias under the prefix is already taken here, so success shows that useshared passes
    // over it and still opens the others, such as pk_antenna.
    ASSERT_TRUE(dbctable_useshared(r.data, QStringLiteral("pk_")));
    EXPECT_TRUE(open_alias(QStringLiteral("pk_antenna")));
    EXPECT_TRUE(dbctable_relationoff(QStringLiteral("pk_")));

    EXPECT_TRUE(dbctable_close(QStringLiteral("pk_")));
    EXPECT_FALSE(open_alias(QStringLiteral("pk_antenna")));
    EXPECT_TRUE(open_alias(QStringLiteral("pk_partner")));  // not ours to close
    EXPECT_TRUE(open_alias(QStringLiteral("fu_partner")));
    // The answer is now false although pk_partner is still open: one alias left under the prefix
    // is not enough for it.
    EXPECT_FALSE(dbctable_relationoff(QStringLiteral("pk_")));

    EXPECT_TRUE(dbctable_close(QStringLiteral("xx_")));  // nothing open under it
    EXPECT_TRUE(open_alias(QStringLiteral("fu_partner")));
    // The close by prefix left this alias alone, so it is let go by hand; otherwise it would stay
    // in the process-wide registry for later tests.
    db::alias_registry::instance().close(QStringLiteral("pk_partner"));
}

TEST(dbctable, relations_routine_finds_the_registry_among_open_databases)
{
    opened_registry r;
    // The second opening makes azongazd current, so the relations call below cannot simply use the
    // current database. It has to find qorqev, and it leaves that one current with azongazd still
    // open.
    ASSERT_EQ(qub_dbc_open(r.env, QString()), 8505);
    EXPECT_EQ(dbc_workspace::instance().current()->name, QStringLiteral("azongazd"));
    EXPECT_EQ(qev_dbc_relation(QStringLiteral("fu_"), QStringLiteral("OFF")), 2321);
    EXPECT_EQ(dbc_workspace::instance().current()->name, QStringLiteral("qorqev"));
    EXPECT_TRUE(dbc_database(QStringLiteral("azongazd")).has_value());
}

namespace {

// A table laid down again by hand: `type_of` gives each field's declared type (empty: the
// field is left out); no index.
void lay_down_again(const db::database& db, const db::table_def& def,
                    const std::function<QString(const db::field_def&)>& type_of)
{
    QStringList cols;
    for (const auto& f : def.fields)
        if (const QString t = type_of(f); !t.isEmpty())
            cols << db::quote_identifier(f.name) + u' ' + t;
    // SQLite drops a table's indexes along with it, which is why the new table has none until they
    // are restored.
    ASSERT_TRUE(db.exec(QStringLiteral("DROP TABLE ") + db::quote_identifier(def.name)).ok());
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(db::quote_identifier(def.name), cols.join(u','))).ok());
}

}  // namespace

// The whole file's structure read in one statement answers what the connection answers table
// by table: the same missing tables, fields and tags, the same wrong fields, in the same words.
TEST(dbctable, the_files_structure_read_at_once_reports_as_each_tables_check)
{
    struct damage {
        const char* what;
        std::function<void(const db::database&, const db::catalogue&)> make;
        bool complete;  // dbctable_chkexist's answer afterwards
    };
    const QList<damage> cases{
        {"as laid down", [](const db::database&, const db::catalogue&) {}, true},
        {"an index dropped",
         [](const db::database& db, const db::catalogue&) {
             ASSERT_TRUE(db.exec(QStringLiteral("DROP INDEX \"antenna__nevtipus\"")).ok());
         },
         false},
        {"a table dropped",
         [](const db::database& db, const db::catalogue&) { ASSERT_TRUE(db.exec(QStringLiteral("DROP TABLE jarmu")).ok()); },
         false},
        {"a table under its name in capitals, an index of another name beside its tags",
         [](const db::database& db, const db::catalogue&) {
             // SQLite compares table names without regard to case, so renaming jarmu straight to
             // JARMU would collide with itself; the detour through JARMU_ avoids that.
             ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE jarmu RENAME TO JARMU_")).ok());
             ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE JARMU_ RENAME TO JARMU")).ok());
             ASSERT_TRUE(db.exec(QStringLiteral("CREATE INDEX sajat ON antenna (nev)")).ok());
         },
         true},
        {"a field left out, one of another width, one of another type",
         [](const db::database& db, const db::catalogue& cat) {
             const db::table_def& def = *cat.table(QStringLiteral("antenna"));
             int k = 0;
             // The counter runs over the fields in catalogue order from 0: field 0 stays, field 1
             // is left out, field 2 gets another width if it is character and another type
             // otherwise, field 3 becomes DATE, and the rest stay.
             lay_down_again(db, def, [&k](const db::field_def& f) {
                 switch (k++) {
                 case 1: return QString();
                 case 2: return f.type == db::field_type::character ? QStringLiteral("CHAR(99)") : QStringLiteral("CHAR(7)");
                 case 3: return QStringLiteral("DATE");
                 default: return f.sql_type();
                 }
             });
         },
         false},
        {"a column whose type the catalogue never makes",
         [](const db::database& db, const db::catalogue& cat) {
             int k = 0;
             lay_down_again(db, *cat.table(QStringLiteral("cella")), [&k](const db::field_def& f) {
                 return k++ == 2 ? QStringLiteral("VARCHAR") : f.sql_type();
             });
         },
         false},
    };
    for (const damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Built anew for each case, so that one damage does not carry over into the next.
        opened_registry r;
        dbc_container& c = r.current();
        d.make(c.db, c.catalogue);
        // Read alone, and beside the template, whose columns stand for a table declared alike.
        auto tmpl_db = db::database::open(db::container_path(r.ref, c.name), db::database::mode::existing);
        ASSERT_TRUE(tmpl_db.ok());
        const dbc_template_file tmpl = dbc_template_of(*tmpl_db, c.catalogue);
        ASSERT_TRUE(tmpl.structure.has_value());
        const auto alone = dbc_structure::read(c.db);
        const auto beside = dbc_structure::read(c.db, &*tmpl.structure);
        ASSERT_TRUE(alone.has_value());
        ASSERT_TRUE(beside.has_value());
        int differing = 0;
        for (const db::table_def& def : c.catalogue.tables()) {
            // The connection's own check of one table is the yardstick; both readings of the whole
            // file must match it in wording and verdict.
            const db::structure_report one = c.db.check_table(def);
            for (const dbc_structure* read : {&*alone, &*beside}) {
                const db::structure_report all = read->check(def);
                EXPECT_EQ(all.describe(), one.describe()) << qPrintable(def.name);
                EXPECT_EQ(all.ok(), one.ok()) << qPrintable(def.name);
                EXPECT_EQ(read->find(def.name) != nullptr, c.db.table_exists(def.name)) << qPrintable(def.name);
                const QList<db::field_def> have = c.db.columns(def.name);
                // Must be fatal, because the loop below indexes by the connection's count. For a
                // missing table both sides are 0, so the loop never runs and the null find result
                // is not dereferenced.
                ASSERT_EQ(read->find(def.name) ? read->find(def.name)->columns.size() : 0, have.size()) << qPrintable(def.name);
                for (qsizetype i = 0; i < have.size(); ++i) {
                    const db::field_def& got = read->find(def.name)->columns.at(i);
                    EXPECT_EQ(got.name, have[i].name);
                    EXPECT_EQ(got.type_text(), have[i].type_text()) << qPrintable(def.name + u'.' + got.name);
                    EXPECT_EQ(got.autoinc, have[i].autoinc) << qPrintable(def.name + u'.' + got.name);
                }
            }
            // Counting the connection's verdict is enough, since both readings were just compared
            // with it. With only the index dropped, antenna alone differs, the count is 1 and the
            // file is incomplete.
            differing += one.ok() ? 0 : 1;
        }
        EXPECT_EQ(differing == 0, d.complete);
        EXPECT_EQ(dbctable_chkexist(r.data, r.ref), d.complete);
        // What is missing comes back from the template, and the file then checks whole.
        ASSERT_TRUE(dbctable_creatfromminta(r.data, r.ref));
        EXPECT_TRUE(dbctable_chkexist(r.data, r.ref));
    }
}

// A file another program holds locked fails the shared opening, as a reading of its tables
// would, and opens once the lock is let go.
TEST(dbctable, useshared_fails_while_another_program_locks_the_file)
{
    opened_registry r;
    dbc_container& c = r.current();
    // A short wait, so that the refused opening below gives up quickly.
    ASSERT_TRUE(c.db.set_busy_timeout(50));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(c.path).constData(), &other), SQLITE_OK);
    // EXCLUSIVE takes the lock at once rather than at the first write. SQLite treats a second
    // connection in the same process like another program's.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(dbctable_useshared(r.data, QStringLiteral("uj_")));
    EXPECT_FALSE(open_alias(QStringLiteral("uj_antenna")));
    EXPECT_FALSE(c.db.in_transaction());
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(dbctable_useshared(r.data, QStringLiteral("uj_")));
    EXPECT_TRUE(open_alias(QStringLiteral("uj_antenna")));
    // The opening holds no lock afterwards: another program may write at once.
    EXPECT_FALSE(c.db.in_transaction());
    // This connection has no busy timeout, so any lock still held by the registry's connection
    // would make the statement fail immediately instead of waiting.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(dbctable_close(QStringLiteral("uj_")));
}
