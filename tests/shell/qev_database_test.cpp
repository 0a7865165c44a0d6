/*
 * Drives qev_dbc_open through the states in which it can find the qorqev database: absent,
 * damaged, incomplete, outdated, too new, taken away, or still in xBase files. A test prepares a
 * start directory, resets the workspace so that nothing stays open, queues the answers to the
 * expected questions, and then checks the returned number, the messages and the file itself. The
 * template in the reference directory is part of the picture, as new databases start from it and
 * lost tables are restored from it. The upgrade tests share make_old_database, whose rows have
 * gaps in their ids so that renumbering shows, and wherever an upgrade is refused or fails the old
 * file must keep its bytes. The stopped upgrade runs in a child process, because it ends by
 * aborting.
 */
#include "qev_test_env.h"

#include "common/legacy_container.h"
#include "common/orphans.h"

#include "shell/dbctable.h"
#include "shell/lastkey.h"
#include "shell/qev_database.h"

#include "platform/db/database.h"
#include "platform/db/field_rules.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace qaltin;
using namespace qaltin::shell;
using qaltin::testing::qev_start_dir;

namespace {

// Read from the compiled-in resource, so the tests compare with the current schema and not with a
// copy of it that could fall behind.
db::catalogue qev_catalogue()
{
    auto cat = db::catalogue::load(QStringLiteral(":/refdata/schema/qorqev.schema"));
    EXPECT_TRUE(cat.ok()) << cat.error().toStdString();
    return *cat;
}

// Opens the file for one value. A failed open, a failed query and an empty result all give an
// invalid QVariant, which turns into 0 or an empty text, so a match with any other value also
// proves that the query ran.
QVariant value_of(const QString& file, const QString& sql, const QVariantList& binds = {})
{
    auto db = db::database::open(file, db::database::mode::existing);
    if (!db)
        return QVariant();
    auto q = db->exec(sql, binds);
    return q && q->next() ? q->value(0) : QVariant();
}

// The structure of an earlier version: split contact fields and remarks of the partner, the
// old filter losses and remark of the cell, the diversity flag of the site, a logical
// analogue flag of the equipment and a numeric employee code.
db::catalogue old_catalogue()
{
    // The old structure is made by editing the text of the current schema. The searched texts must
    // match it to the space: a replace that finds nothing changes nothing and gives no sign, and
    // the old fields would then be absent from the tables.
    return qaltin::testing::edited_catalogue(QStringLiteral(":/refdata/schema/qorqev.schema"), [](QString& text) {
        text.replace(QStringLiteral("table partner\n"),
                     QStringLiteral("table partner\n telefon1 C 20\n telefon2 C 20\n fax1 C 20\n fax2 C 20\n mobil1 C 20\n"
                                    " mobil2 C 20\n email1 C 30\n email2 C 30\n bmegj M\n kmegj M\n"));
        text.replace(QStringLiteral("table cella\n"), QStringLiteral("table cella\n dupszcsill N 6.2\n savszcsill N 6.2\n megjegyzes M\n"));
        text.replace(QStringLiteral("table site\n"), QStringLiteral("table site\n terdiversity L\n"));
        // A number here and text in the current schema, so the upgrade has to turn 123 into
        // 000123.
        text.replace(QStringLiteral("  qorpkod C 6\n"), QStringLiteral("  qorpkod N 6\n"));
        // The search for the analogue flag starts at the equipment table, so a field of the same
        // name in an earlier table is not touched.
        const qsizetype ber = text.indexOf(QStringLiteral("table berendezes"));
        const qsizetype analog = text.indexOf(QStringLiteral("  analog C 1\n"), ber);
        // 13 is the length of the line being replaced: two spaces, analog, a space, C, a space, 1
        // and the line end.
        text.replace(analog, 13, QStringLiteral("  analog L\n"));
    });
}

// One row into a table of the catalogue `cat`.
void put_row(const db::database& db, const db::catalogue& cat, const char* table, const QVariantMap& values)
{
    // A failing ASSERT leaves only this helper. The caller goes on, so a test with a missing row
    // may report further failures after this one.
    auto r = db.insert(*cat.table(QString::fromLatin1(table)), values);
    ASSERT_TRUE(r.ok()) << table << ": " << r.error().toStdString();
}

// A database of version `version` with a handful of rows whose ids have gaps.
void make_old_database(const qev_start_dir& s, const QString& version)
{
    // The tables are made from the old catalogue whatever version is asked for; the version is
    // only a text in the counter row. That lets a test pair this structure with a version it does
    // not fit.
    const db::catalogue cat = old_catalogue();
    const db::database db = qaltin::testing::create_tables(s.qev_file(), cat);
    ASSERT_TRUE(db.is_open());
    const auto put = [&](const char* table, const QVariantMap& values) { put_row(db, cat, table, values); };
    // Keys 5 and 9 become 1 and 2 in an upgrade. The tax number of the first is a zero with a
    // space, which must end up empty; that of the second is plain digits, which must be given
    // hyphens.
    put("partner", {{"partnerid", 5}, {"partnerkod", "000005"}, {"nev", "Első Kft."}, {"adoszam", "0 "}});
    put("partner", {{"partnerid", 9}, {"partnerkod", "000009"}, {"nev", "Második Zrt."}, {"adoszam", "12345678912"},
                    {"telefon1", " 1111 "}, {"telefon2", "2222"}, {"fax2", "3333"}, {"tel_varos", "Győr"},
                    {"tel_ir", "9000"}, {"bmegj", "belső"}, {"kmegj", "külső"}});
    put("partnerdolgozo", {{"dolgozoid", 3}, {"partnerid", 9}, {"nev", "Kiss Anna"}, {"qorpkod", 123}});
    put("antenna", {{"antid", 2}, {"nev", "Yagi"}, {"tipus", "Y-5"}, {"irkarid_hor", 40}});
    put("antennairkar", {{"irkarid", 40}, {"irany", 90}, {"csill", 3.5}});
    put("berendezes", {{"berid", 11}, {"tipus", "TX-1"}, {"antid", 2}, {"analog", true}});
    put("berendezes", {{"berid", 12}, {"tipus", "TX-2"}, {"analog", false}});
    // Each reference to a partner is of a different kind: 9 and 5 exist, 0 stands for none, and
    // the clerk's 3 is the id of an employee row.
    put("halozat", {{"halozatid", 4}, {"pid_tulaj", 9}, {"pid_bekuldo", 5}, {"pid_fizeto", 0}, {"pid_ugyintezo", 3},
                    {"halozatkod", "H1"}, {"okiratszam", "OK-1"}});
    put("jarmu", {{"jarmuid", 6}, {"halozatid", 4}, {"pid_tulaj", 9}, {"sh_name", "Hajó"}});
    put("site", {{"siteid", 7}, {"halozatid", 4}, {"allomaskod", "0001"}, {"allomasnev", "Állomás"}, {"berid", 11},
                 {"terdiversity", true}, {"orszag", ""}});
    put("site", {{"siteid", 8}, {"halozatid", 4}, {"allomaskod", "0002"}, {"allomasnev", "Másik"}, {"orszag", "AUT"}});
    put("siteheff", {{"siteid", 7}, {"irany", 0}, {"heff", 12.5}});
    // The three links cover an existing partner site (8), a site known only by its code (-1), and
    // an id that no row has (99). After the upgrade they must read 2, -1 and 0.
    put("sitekapcsolat", {{"siteid", 7}, {"ellensiteid", 8}});
    put("sitekapcsolat", {{"siteid", 7}, {"ellensiteid", -1}, {"allomaskod", "0009"}});
    put("sitekapcsolat", {{"siteid", 8}, {"ellensiteid", 99}});
    put("cella", {{"cellaid", 12}, {"siteid", 7}, {"antid", 2}, {"dupszcsill", 1.5}, {"savszcsill", 0.5},
                  {"megjegyzes", "régi megjegyzés"}});
    put("cellasugarzas", {{"cellaid", 12}, {"irany", 10}});
    // The -1 is no row of koordall and has to come through the renumbering as it is.
    put("frekvencia", {{"frid", 20}, {"cellaid", 12}, {"afr", 446.5}, {"vfr", 436.5}, {"koordallid", -1}});
    put("frekvencia_bc", {{"frid", 20}, {"pid_prg", 5}, {"prg_nev", "Rádió"}});
    put("koordhal", {{"koordhalid", 30}, {"nev", "K"}});
    put("koordall", {{"koordallid", 1}, {"koordhalid", 30}, {"antid", 2}, {"berid", 12}});
    // irkarid 40 agrees with the highest id used in antennairkar. Ids drawn from this counter are
    // not renumbered, so both must still be 40 after an upgrade.
    put("lastkeydbf", {{"dbc_verzioszam_qev", version}, {"irkarid", 40}, {"szuroid", 3}});
}

qint64 count(const QString& file, const QString& sql, const QVariantList& binds = {})
{
    return value_of(file, sql, binds).toLongLong();
}

}  // namespace

// Nothing is prepared in the start directory, so this one call has to make the template, the
// database and the aliases.
TEST(qev_database, fresh_start_directory_gets_the_whole_catalogue)
{
    qev_start_dir s;
    ui::message_recorder rec;
    ASSERT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), 2504);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(db::container_path(s.env.dir_path(s.env.qev_refdir), QStringLiteral("qorqev"))));

    auto db = db::database::open(s.qev_file(), db::database::mode::existing);
    ASSERT_TRUE(db.ok());
    const db::catalogue cat = qev_catalogue();
    for (const auto& t : cat.tables()) {
        // check_table looks for what the catalogue demands; the counts of columns and tags after
        // it also catch anything in excess.
        const db::structure_report rep = db->check_table(t);
        EXPECT_TRUE(rep.ok()) << t.name.toStdString() << ": " << rep.describe().toStdString();
        EXPECT_EQ(db->columns(t.name).size(), t.fields.size()) << t.name.toStdString();
        EXPECT_EQ(db->tags(t.name).size(), t.indexes.size()) << t.name.toStdString();
        EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("fu_") + t.name)) << t.name.toStdString();
        // Where a table has an automatic key, it must be the first column as well as carry the
        // catalogue's name.
        if (const db::field_def* key = t.autoinc_field()) {
            EXPECT_TRUE(db->columns(t.name).first().autoinc && db->columns(t.name).first().name == key->name)
                << t.name.toStdString();
        }
    }
    // Equal counts rule out a table that the catalogue does not know, which the loop above could
    // not notice.
    EXPECT_EQ(db->tables().size(), cat.tables().size());
    EXPECT_EQ(db->row_count(QStringLiteral("lastkeydbf")), 1);
    EXPECT_EQ(value_of(s.qev_file(), QStringLiteral("SELECT dbc_verzioszam_qev FROM lastkeydbf")).toString(),
              QStringLiteral("6.2.9"));
    // The catalogue's relations hold on the new database and on its template.
    qaltin::testing::expect_no_orphans(*db);
    auto minta = db::database::open(db::container_path(s.env.dir_path(s.env.qev_refdir), QStringLiteral("qorqev")),
                                    db::database::mode::existing);
    ASSERT_TRUE(minta.ok()) << minta.error().toStdString();
    qaltin::testing::expect_no_orphans(*minta);

    // Opened again under another prefix: no question, the same database.
    EXPECT_EQ(qev_dbc_open(s.env, QStringLiteral("pk_")), 2504);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("pk_partner")));
}

TEST(qev_database, repair_restores_a_missing_table_field_and_tag_and_keeps_rows)
{
    qev_start_dir s;
    ui::message_recorder rec;
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    {
        auto db = db::database::open(s.qev_file());
        ASSERT_TRUE(db.ok());
        const db::catalogue cat = qev_catalogue();
        // The row is written before the damage. Its webaddress goes with the dropped column, so
        // only the name can be looked for after the repair.
        ASSERT_TRUE(db->insert(*cat.table(QStringLiteral("partner")), {{"nev", "Megmaradó Bt."}, {"webaddress", "x.hu"}}).ok());
        // No counter hands out this 17; it is put in directly so that the restored counter has a
        // used id to find.
        ASSERT_TRUE(db->insert(*cat.table(QStringLiteral("antennairkar")), {{"irkarid", 17}, {"irany", 0}}).ok());
        // Four kinds of loss in one file: a table, a column, an index and the counter table. A
        // single opening has to mend them all without asking.
        ASSERT_TRUE(db->exec(QStringLiteral("DROP TABLE antenna")).ok());
        ASSERT_TRUE(db->exec(QStringLiteral("ALTER TABLE partner DROP COLUMN webaddress")).ok());
        ASSERT_TRUE(db->exec(QStringLiteral("DROP INDEX \"site__hid_akod\"")).ok());
        // The counter row goes too: restored from the template it must not hand out used ids.
        ASSERT_TRUE(db->exec(QStringLiteral("DROP TABLE lastkeydbf")).ok());
    }
    // The next call must open the file anew and look at its structure, not go on with what was
    // open before.
    qev_start_dir::reset_workspace();

    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    EXPECT_TRUE(rec.messages().isEmpty());
    auto db = db::database::open(s.qev_file());
    const db::catalogue cat = qev_catalogue();
    for (const auto& t : cat.tables())
        EXPECT_TRUE(db->check_table(t).ok()) << t.name.toStdString() << ": " << db->check_table(t).describe().toStdString();
    EXPECT_EQ(count(s.qev_file(), QStringLiteral("SELECT count(*) FROM partner WHERE nev = ?"), {"Megmaradó Bt."}), 1);
    EXPECT_EQ(count(s.qev_file(), QStringLiteral("SELECT count(*) FROM antennairkar")), 1);
    // A counter taken from the template as it is would give 1. The highest id in use is 17, so the
    // next key has to be 18.
    EXPECT_EQ(lastkeydbf_qev(QStringLiteral("lastkeydbf"), QStringLiteral("IRKARID")), 18);
}

// The template checked at one opening is taken as checked at the next while its bytes are the
// same: a table the database lost then still comes back with the template's rows, and once
// the template itself changes it is checked afresh (here: laid down again without a field).
TEST(qev_database, a_template_checked_before_still_repairs_and_a_changed_one_is_checked_again)
{
    qev_start_dir s;
    ui::message_recorder rec;
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);  // lays the template and the database down
    qev_start_dir::reset_workspace();
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);  // checks the template as it lies
    qev_start_dir::reset_workspace();
    const QString tmpl = db::container_path(s.env.dir_path(s.env.qev_refdir), QStringLiteral("qorqev"));
    // Taken from the template before the loss, and required to be above zero, so that the later
    // comparison cannot be met by an empty table.
    const int shipped_rows = count(tmpl, QStringLiteral("SELECT count(*) FROM lastkeydbf"));
    ASSERT_GT(shipped_rows, 0);
    {
        auto db = db::database::open(s.qev_file());
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->exec(QStringLiteral("DROP TABLE lastkeydbf")).ok());
    }
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(count(s.qev_file(), QStringLiteral("SELECT count(*) FROM lastkeydbf")), shipped_rows);
    // Everything is closed before the template is altered, so the next opening has to judge it by
    // the file.
    qev_start_dir::reset_workspace();

    {
        auto t = db::database::open(tmpl);
        ASSERT_TRUE(t.ok());
        // Changing the table changes the bytes of the template, so the earlier check of it no
        // longer counts.
        ASSERT_TRUE(t->exec(QStringLiteral("ALTER TABLE site DROP COLUMN vezcsat1")).ok());
    }
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    EXPECT_TRUE(rec.messages().isEmpty());
    auto t = db::database::open(tmpl, db::database::mode::existing);
    ASSERT_TRUE(t.ok());
    EXPECT_TRUE(t->has_column(QStringLiteral("site"), QStringLiteral("vezcsat1")));
}

TEST(qev_database, a_field_new_to_the_catalogue_reaches_the_template_and_the_database_with_their_rows)
{
    qev_start_dir s;
    ui::message_recorder rec;
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    const QString tmpl = db::container_path(s.env.dir_path(s.env.qev_refdir), QStringLiteral("qorqev"));
    ASSERT_TRUE(QFile::exists(tmpl));
    {
        // Both as an earlier build laid them down: the site without its four wired-connection fields.
        auto db = db::database::open(s.qev_file());
        ASSERT_TRUE(db.ok());
        // The row goes in while the table still has all its fields; the columns are dropped under
        // it. It must then be found again with its name and its network id.
        ASSERT_TRUE(db->insert(*qev_catalogue().table(QStringLiteral("site")), {{"allomasnev", "Megmaradó"}, {"halozatid", 7}}).ok());
        auto t = db::database::open(tmpl);
        ASSERT_TRUE(t.ok());
        // The same loss in both files. A repair that mended only the database would leave a
        // template which lacks the fields for the next new one.
        for (const db::database* d : {&*db, &*t})
            for (int i = 1; i <= 4; ++i)
                ASSERT_TRUE(d->exec(QStringLiteral("ALTER TABLE site DROP COLUMN vezcsat%1").arg(i)).ok());
    }
    qev_start_dir::reset_workspace();

    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    // The template is examined with the same checks as the database, since both had lost the four
    // columns.
    for (const QString& file : {s.qev_file(), tmpl}) {
        auto db = db::database::open(file, db::database::mode::existing);
        ASSERT_TRUE(db.ok());
        for (int i = 1; i <= 4; ++i)
            EXPECT_TRUE(db->has_column(QStringLiteral("site"), QStringLiteral("vezcsat%1").arg(i))) << file.toStdString() << i;
    }
    EXPECT_EQ(count(s.qev_file(), QStringLiteral("SELECT count(*) FROM site WHERE allomasnev = ? AND halozatid = 7"), {"Megmaradó"}), 1);
    EXPECT_TRUE(rec.messages().isEmpty());
}

// A database file taken away while the program runs is said to be gone, by its name, and no
// empty one is laid down in its place; the first start lays it down as ever.
TEST(qev_database, a_file_gone_since_it_was_opened_is_told_not_made_again_empty)
{
    qev_start_dir s;
    ui::message_recorder rec;
    ASSERT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), 2504) << "the first start lays the file down";
    EXPECT_TRUE(rec.messages().isEmpty());
    // The connection is closed first, so this is not about a file vanishing under an open handle.
    // The program must still know that it had this file open earlier, or it would take the empty
    // place for a first start.
    dbc_workspace::instance().close_all();
    ASSERT_TRUE(QFile::remove(s.qev_file()));
    EXPECT_LT(qev_dbc_open(s.env, QStringLiteral("fu_")), 0);
    EXPECT_FALSE(QFileInfo::exists(s.qev_file())) << "an empty database was made in its place";
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Az adatbázis fájl eltűnt, amióta a program megnyitotta: ")
                                          + QDir::toNativeSeparators(s.qev_file())
                                          + QStringLiteral("\r\nÜres adatbázist nem hozok létre a helyén. Tegye vissza a fájlt "
                                                           "(például a mentésből), majd próbálja újra."));
    // Only the bits under the mask are compared, so other bits in the code do not matter to this
    // check.
    EXPECT_EQ(rec.messages()[0].code & 0x30, ui::msg_warning);

    // Put back, it opens again.
    rec.clear();
    // The template can stand in for the lost file, as it holds the complete structure and the
    // current version; it opens without a repair message or an upgrade question.
    ASSERT_TRUE(QFile::copy(db::container_path(s.env.dir_path(s.env.qev_refdir), QStringLiteral("qorqev")), s.qev_file()));
    EXPECT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), 2504);
    EXPECT_TRUE(rec.messages().isEmpty());

    // Gone while still open: said the same way, not opened again over the open connection.
    ASSERT_TRUE(QFile::remove(s.qev_file()));
    // Asked under another prefix while the fu_ aliases still stand on the removed file. An open
    // connection must not make the call succeed.
    EXPECT_LT(qev_dbc_open(s.env, QStringLiteral("pk_")), 0);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Az adatbázis fájl eltűnt, amióta a program megnyitotta: ")));
    EXPECT_FALSE(QFileInfo::exists(s.qev_file()));
    dbc_workspace::instance().close_all();
}

TEST(qev_database, an_outdated_template_that_cannot_be_laid_down_again_still_repairs_but_starts_nothing)
{
    qev_start_dir s;
    ui::message_recorder rec;
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    const QString tmpl = db::container_path(s.env.dir_path(s.env.qev_refdir), QStringLiteral("qorqev"));
    {
        // A template of an earlier program, and a database that lost a table.
        auto t = db::database::open(tmpl, db::database::mode::existing);
        ASSERT_TRUE(t.ok());
        // Only the version text is set back; the structure stays complete. The template counts as
        // outdated and can still supply a table.
        ASSERT_TRUE(t->exec(QStringLiteral("UPDATE lastkeydbf SET dbc_verzioszam_qev = '6.2.8'")).ok());
        auto db = db::database::open(s.qev_file(), db::database::mode::existing);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->exec(QStringLiteral("DROP TABLE antenna")).ok());
    }
    qev_start_dir::reset_workspace();
    // What the template would be built under is taken: it cannot be laid down again.
    const QString part = tmpl + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(part));

    // A lost table of an existing database may be restored from the old template, so this opening
    // succeeds without a word.
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    EXPECT_TRUE(rec.messages().isEmpty());
    {
        auto db = db::database::open(s.qev_file(), db::database::mode::existing);
        ASSERT_TRUE(db.ok());
        const db::structure_report rep = db->check_table(*qev_catalogue().table(QStringLiteral("antenna")));
        EXPECT_TRUE(rep.ok()) << rep.describe().toStdString();
    }
    // Still 6.2.8, which proves that the blocked path did keep the template from being rebuilt.
    // Without this check the repair above could have come from a new template.
    EXPECT_EQ(value_of(tmpl, QStringLiteral("SELECT dbc_verzioszam_qev FROM lastkeydbf")).toString(), QStringLiteral("6.2.8"));
    qev_start_dir::reset_workspace();

    // A new database is never started from it: a start directory that never held one, with
    // the same outdated template that cannot be laid down again.
    qev_start_dir fresh;
    const QString fresh_tmpl = db::container_path(fresh.env.dir_path(fresh.env.qev_refdir), QStringLiteral("qorqev"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fresh_tmpl).absolutePath()));
    // The old template is copied in together with its version text, and the same obstacle is set
    // up beside it under its new path.
    ASSERT_TRUE(QFile::copy(tmpl, fresh_tmpl));
    const QString fresh_part = fresh_tmpl + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(fresh_part));
    // Here the outdated template would have to serve as the start of a whole database, and that is
    // refused with a message and no file.
    EXPECT_EQ(qev_dbc_open(fresh.env, QString()), -2501);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Nincs a referencia könyvtárban a kiinduló")))
        << rec.messages()[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fresh.qev_file()));

    // Once it can be built again, the new database starts from today's template.
    ASSERT_TRUE(QDir(fresh_part).removeRecursively());
    EXPECT_EQ(qev_dbc_open(fresh.env, QString()), 2504);
    EXPECT_EQ(value_of(fresh_tmpl, QStringLiteral("SELECT dbc_verzioszam_qev FROM lastkeydbf")).toString(), QStringLiteral("6.2.9"));
}

TEST(qev_database, damaged_file_is_reported_and_left_alone)
{
    qev_start_dir s;
    ASSERT_TRUE(QDir().mkpath(s.qev_dir()));
    // A page of the letter x has no SQLite header, so the engine cannot take it for a database.
    ASSERT_TRUE(qaltin::testing::write_file(s.qev_file(), QByteArray(4096, 'x')));
    ui::message_recorder rec;
    EXPECT_EQ(qev_dbc_open(s.env, QString()), -2502);
    ASSERT_EQ(rec.messages().size(), 1);
    // The file's reason after the message, in Hungarian only (the engine's words go to the log).
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral(" Nem tudtam létrehozni a sérült adatbázis szerkezetet!\r\nNem lehet a munkát folytatni!\r\n"
                                                     "Az adatbázis sérült vagy nem adatbázis: ")
                                          + QDir::toNativeSeparators(s.qev_file()));
    // The bytes are compared in full: a file that cannot be read must be neither repaired nor
    // replaced, since it may be all that the user has.
    EXPECT_EQ(qaltin::testing::read_file(s.qev_file()), QByteArray(4096, 'x'));
}

TEST(qev_database, upgrade_after_yes_renumbers_keys_migrates_fields_and_keeps_a_backup)
{
    qev_start_dir s;
    make_old_database(s, QStringLiteral("3.1.0"));
    qev_start_dir::reset_workspace();

    ui::message_recorder rec;
    // The answer is queued before the call because the question is asked from within it.
    rec.answer_next(ui::id_yes);
    ASSERT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), 2504);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question);
    // The question carries a time limit of 25000 ms. What happens when it runs out is covered by
    // the test of the declined upgrade.
    EXPECT_EQ(rec.messages()[0].timeout_ms, 25000);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("A program jelenlegi verziója már újabb adatbázisra épül")));
    // The statuses stand for two stages of the work: copying the rows table by table, and then
    // setting the references to the new keys.
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("site tábla átmásolása az új szerkezetbe ...")));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Relációs kapcsolatok beállítása ...")));

    const QString f = s.qev_file();
    const auto v = [&f](const QString& sql) { return value_of(f, sql); };
    EXPECT_EQ(v(QStringLiteral("SELECT dbc_verzioszam_qev FROM lastkeydbf")).toString(), QStringLiteral("6.2.9"));
    EXPECT_EQ(v(QStringLiteral("SELECT irkarid FROM lastkeydbf")).toInt(), 40);

    // New keys are consecutive; every reference follows its row.
    EXPECT_EQ(v(QStringLiteral("SELECT group_concat(partnerid) FROM partner")).toString(), QStringLiteral("1,2"));
    // The partner code is no key and stays as it was, so it can be used to find the row that used
    // to be 9.
    EXPECT_EQ(v(QStringLiteral("SELECT partnerid FROM partner WHERE partnerkod = '000009'")).toInt(), 2);
    // The numeric code 123 becomes text filled up to six places with zeros.
    EXPECT_EQ(v(QStringLiteral("SELECT partnerid || '/' || qorpkod FROM partnerdolgozo")).toString(), QStringLiteral("2/000123"));
    EXPECT_EQ(v(QStringLiteral("SELECT halozatid || '/' || pid_tulaj || '/' || pid_bekuldo || '/' || pid_fizeto || '/' || "
                               "pid_ugyintezo FROM halozat")).toString(),
              QStringLiteral("1/2/1/0/3"));  // the clerk of a version up to 4.7.9 is left as it was
    EXPECT_EQ(v(QStringLiteral("SELECT halozatid || '/' || pid_tulaj FROM jarmu")).toString(), QStringLiteral("1/2"));
    // The first site had an empty country and gets HNG, while the AUT of the second is kept. The
    // second had no equipment, so its reference is 0.
    EXPECT_EQ(v(QStringLiteral("SELECT group_concat(siteid || ':' || halozatid || ':' || berid || ':' || orszag, ' ') "
                               "FROM site")).toString(),
              QStringLiteral("1:1:1:HNG 2:1:0:AUT"));
    // The inner query fixes the order of the rows before they are joined, as group_concat alone
    // promises none. The link to 99, which no site has, becomes 0; -1 stays.
    EXPECT_EQ(v(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT siteid || '>' || ellensiteid AS x FROM sitekapcsolat ORDER BY rowid)")).toString(),
              QStringLiteral("1>2 1>-1 2>0"));
    EXPECT_EQ(v(QStringLiteral("SELECT siteid FROM siteheff")).toInt(), 1);
    EXPECT_EQ(v(QStringLiteral("SELECT cellaid || '/' || siteid || '/' || antid FROM cella")).toString(), QStringLiteral("1/1/1"));
    EXPECT_EQ(v(QStringLiteral("SELECT cellaid FROM cellasugarzas")).toInt(), 1);
    EXPECT_EQ(v(QStringLiteral("SELECT frid || '/' || cellaid || '/' || koordallid FROM frekvencia")).toString(),
              QStringLiteral("1/1/-1"));
    EXPECT_EQ(v(QStringLiteral("SELECT frid || '/' || pid_prg FROM frekvencia_bc")).toString(), QStringLiteral("1/1"));
    // The logical flag turns into a letter, true into A and false into D. The second row named no
    // antenna and gets 0.
    EXPECT_EQ(v(QStringLiteral("SELECT group_concat(berid || ':' || antid || ':' || analog, ' ') FROM berendezes")).toString(),
              QStringLiteral("1:1:A 2:0:D"));
    EXPECT_EQ(v(QStringLiteral("SELECT koordhalid || '/' || antid || '/' || berid FROM koordall")).toString(),
              QStringLiteral("1/1/2"));
    EXPECT_EQ(v(QStringLiteral("SELECT irkarid_hor FROM antenna")).toInt(), 40);  // counter ids stay

    // Field migrations of the old versions.
    EXPECT_EQ(v(QStringLiteral("SELECT txdszcsill || '/' || rxdszcsill || '/' || txsszcsill || '/' || rxsszcsill FROM cella"))
                  .toString(),
              QStringLiteral("1.5/1.5/0.5/0.5"));
    // There used to be one remark for the cell; its text is taken over into both the transmitting
    // and the receiving field.
    EXPECT_EQ(v(QStringLiteral("SELECT txeq_com || '|' || rxeq_com FROM cella")).toString(),
              QStringLiteral("régi megjegyzés|régi megjegyzés"));
    // The value comes from terdiversity, a field that exists only in the old structure.
    EXPECT_EQ(v(QStringLiteral("SELECT div_space FROM site WHERE siteid = 1")).toInt(), 1);
    // Phone numbers are trimmed and joined with a semicolon. An empty half leaves no separator
    // behind: fax1 was not filled, so only 3333 remains. The old city and postcode are spread over
    // new fields, and a missing country becomes HNG.
    EXPECT_EQ(v(QStringLiteral("SELECT adoszam || '|' || telefon || '|' || fax || '|' || sz_tel_varos || '|' || "
                               "er_tel_ir || '|' || tel_orszag FROM partner WHERE partnerid = 2")).toString(),
              QStringLiteral("12345678-9-12|1111; 2222|3333|Győr|9000|HNG"));
    // The internal and the external remark are joined in that order, with a semicolon and a line
    // end between them.
    EXPECT_EQ(v(QStringLiteral("SELECT megjegyzes FROM partner WHERE partnerid = 2")).toString(), QStringLiteral("belső;\r\nkülső"));
    EXPECT_EQ(v(QStringLiteral("SELECT adoszam FROM partner WHERE partnerid = 1")).toString(), QString());

    // The backup holds the old file; the fresh-copy directory is gone; the record of the
    // renumbering stays in the work directory.
    const QStringList baks = QDir(s.qev_dir()).entryList({QStringLiteral("bak_*")}, QDir::Dirs);
    // The backup directory has a name with a changing end, so it is looked for by its beginning.
    // Exactly one may exist after one upgrade.
    ASSERT_EQ(baks.size(), 1);
    const QString bak_file = db::container_path(QDir(s.qev_dir()).filePath(baks[0]), QStringLiteral("qorqev"));
    EXPECT_EQ(value_of(bak_file, QStringLiteral("SELECT dbc_verzioszam_qev FROM lastkeydbf")).toString(), QStringLiteral("3.1.0"));
    // The old key 9 is still in the backup, which shows that the copy was kept from before the
    // renumbering.
    EXPECT_EQ(count(bak_file, QStringLiteral("SELECT count(*) FROM partner WHERE partnerid = 9")), 1);
    EXPECT_TRUE(QDir(s.qev_dir()).entryList({QStringLiteral("new*")}, QDir::Dirs).isEmpty());
    const QString xref = db::directory_tables_path(s.env.dir_path(s.env.tmpdir));
    // Reads a value and not a number of rows, despite the helper's name: the record must say that
    // the site once numbered 8 is now 2.
    EXPECT_EQ(count(xref, QStringLiteral("SELECT newvalue FROM konvxref WHERE tablanev = 'site' AND oldvalue = 8")), 2);

    // Opened again: no question.
    qev_start_dir::reset_workspace();
    rec.clear();
    // The version is now the current one, so opening it must not begin another upgrade or make a
    // second backup.
    EXPECT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), 2504);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(qev_database, counter_table_without_the_version_field_counts_as_version_0)
{
    qev_start_dir s;
    make_old_database(s, QStringLiteral("6.2.8"));
    // The version is written as 6.2.8 first and its column dropped afterwards, so the test differs
    // from an almost current database in nothing but the missing field.
    ASSERT_TRUE(db::database::open(s.qev_file())->exec(QStringLiteral("ALTER TABLE lastkeydbf DROP COLUMN dbc_verzioszam_qev")).ok());
    qev_start_dir::reset_workspace();
    ui::message_recorder rec;
    rec.answer_next(ui::id_yes);
    ASSERT_EQ(qev_dbc_open(s.env, QString()), 2504);
    EXPECT_EQ(rec.messages().size(), 1);
    // Every migration ran: the partner's split phone numbers are joined.
    EXPECT_EQ(value_of(s.qev_file(), QStringLiteral("SELECT telefon FROM partner WHERE partnerkod = '000009'")).toString(),
              QStringLiteral("1111; 2222"));
    EXPECT_EQ(value_of(s.qev_file(), QStringLiteral("SELECT dbc_verzioszam_qev FROM lastkeydbf")).toString(), QStringLiteral("6.2.9"));
}

namespace {

// Every row of every table as the text of its fields, in storage order.
QStringList every_row(const QString& file, const db::catalogue& cat)
{
    // Used on a database before and after its upgrade, so the two lists can be compared as a
    // whole.
    auto db = db::database::open(file, db::database::mode::existing);
    EXPECT_TRUE(db.ok());
    QStringList out;
    for (const auto& t : cat.tables()) {
        auto q = db ? db->exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quote_identifier(t.name)))
                    : result<QSqlQuery>::failure(QString());
        EXPECT_TRUE(q.ok()) << t.name.toStdString();
        while (q && q->next()) {
            // A QVariantMap is sorted by key, so the text of a row does not depend on the order of
            // the columns in the table, which an upgrade may change.
            const QVariantMap r = db::row_map(*q);
            QStringList fields;
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                fields.append(it.key() + u'=' + it.value().toString());
            out.append(t.name + u':' + fields.join(u'|'));
        }
    }
    return out;
}

}  // namespace

// The numbers the exchange file carries with more decimals than 6.2.8 stored them: a
// registry of 6.2.8 holding the widest values of the old fields is upgraded with every row
// and value as it was, and then keeps every digit the file carries.
TEST(qev_database, upgrade_from_6_2_8_keeps_every_row_and_widens_the_exchange_numbers)
{
    qev_start_dir s;
    // The old fields are made from the current schema by putting the former width and decimals
    // back, pair by pair.
    const db::catalogue narrow = qaltin::testing::edited_catalogue(QStringLiteral(":/refdata/schema/qorqev.schema"), [](QString& text) {
        for (const auto& [now, before] : {std::pair{"ci_hosszu N 10.5", "ci_hosszu N 7.2"}, {"ci_rovid N 10.5", "ci_rovid N 7.2"},
                                          {"tv_power_ratio1 N 9.5", "tv_power_ratio1 N 3"}, {"tv_power_ratio2 N 9.5", "tv_power_ratio2 N 3"},
                                          {"heffatlag N 10.3", "heffatlag N 9.2"}, {"nysz_hor N 6.2", "nysz_hor N 5.1"},
                                          {"nysz_ver N 6.2", "nysz_ver N 5.1"}, {"reclev_atlag N 8.2", "reclev_atlag N 7.1"},
                                          {"reclev_min N 8.2", "reclev_min N 7.1"}, {"hant N 7.3", "hant N 5.1"}}) {
            // Each text must occur exactly once. If the schema is changed later, this fails and
            // names the field, where a plain replace would quietly leave the wide form and the
            // test would prove nothing.
            ASSERT_EQ(text.count(QLatin1String(now)), 1) << now;
            text.replace(QLatin1String(now), QLatin1String(before));
        }
    });
    {
        const db::database db = qaltin::testing::create_tables(s.qev_file(), narrow);
        ASSERT_TRUE(db.is_open());
        const auto put = [&](const char* table, const QVariantMap& values) { put_row(db, narrow, table, values); };
        // Keys without gaps, so that the upgrade's new keys are the old ones.
        put("partner", {{"partnerid", 1}, {"partnerkod", "000001"}, {"nev", "Első Kft."}, {"tel_orszag", "AUT"}});
        put("halozat", {{"halozatid", 1}, {"pid_tulaj", 1}, {"halozatkod", "H1"}, {"okiratszam", "OK-1"}});
        put("antenna", {{"antid", 1}, {"nev", "Yagi"}, {"tipus", "Y-5"}, {"nysz_hor", 999.9}, {"nysz_ver", -99.9}, {"irkarid_hor", 3}});
        put("antenna", {{"antid", 2}, {"nev", "Dipól"}, {"tipus", "D-1"}, {"nysz_hor", 0.1}, {"nysz_ver", 65.5}});
        put("antennairkar", {{"irkarid", 3}, {"irany", 359.9}, {"csill", 99.9}});
        // The values fill the old fields to the last place. In N 7.2 that is 9999.99, seven
        // characters with the point, and -999.99 when the sign takes one of them; in N 3 it is 999
        // and -99.
        put("site", {{"siteid", 1}, {"halozatid", 1}, {"allomaskod", "0001"}, {"allomasnev", "Állomás"}, {"orszag", "HNG"},
                     {"ci_hosszu", 9999.99}, {"ci_rovid", -999.99}, {"tv_power_ratio1", 999}, {"tv_power_ratio2", -99},
                     {"heffatlag", 999999.99}, {"reclev_atlag", -9999.9}, {"reclev_min", 99999.9}});
        // The second site has small, zero and negative values in the same fields, where a wrong
        // conversion would lose a digit or a sign that large values do not show.
        put("site", {{"siteid", 2}, {"halozatid", 1}, {"allomaskod", "0002"}, {"allomasnev", "Másik"}, {"orszag", "HNG"},
                     {"ci_hosszu", 0.01}, {"ci_rovid", 12.5}, {"tv_power_ratio1", 10}, {"tv_power_ratio2", 0},
                     {"heffatlag", -99999.99}, {"reclev_atlag", -0.1}, {"reclev_min", -999.9}});
        put("siteheff", {{"siteid", 1}, {"irany", 90}, {"heff", 1234.56}});
        put("cella", {{"cellaid", 1}, {"siteid", 1}, {"antid", 1}, {"hant", 999.9}, {"azimut", 359.99}});
        put("cella", {{"cellaid", 2}, {"siteid", 2}, {"hant", -99.9}});
        put("frekvencia", {{"frid", 1}, {"cellaid", 1}, {"afr", 446.12345}, {"vfr", 436.5}, {"koordallid", -1}});
        // The counters equal the highest ids used above, so the upgrade has no reason to move
        // them.
        put("lastkeydbf", {{"dbc_verzioszam_qev", "6.2.8"}, {"irkarid", 3}, {"cellaid", 2}});
    }
    // Taken while the fields are still narrow. This list is the standard for everything after the
    // upgrade.
    const QStringList before = every_row(s.qev_file(), narrow);
    qev_start_dir::reset_workspace();

    ui::message_recorder rec;
    rec.answer_next(ui::id_yes);
    ASSERT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), 2504) << (rec.messages().isEmpty() ? "" : rec.messages().last().text.toStdString());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question);
    qev_start_dir::reset_workspace();

    const QString f = s.qev_file();
    // The counter row is checked here by itself, since its version text has to change and the
    // comparison of all rows leaves it out.
    EXPECT_EQ(value_of(f, QStringLiteral("SELECT dbc_verzioszam_qev || '/' || irkarid || '/' || cellaid FROM lastkeydbf")).toString(),
              QStringLiteral("6.2.9/3/2"));
    const db::catalogue cat = qev_catalogue();
    QStringList after = every_row(f, cat);
    QStringList expected = before;
    // Dropped from both lists, as this row is meant to differ. All other rows must agree field for
    // field.
    const auto version_row = [](const QString& row) { return row.startsWith(QLatin1String("lastkeydbf:")); };
    after.removeIf(version_row);
    expected.removeIf(version_row);
    // Also proves that no field was added or lost, since the names are part of each text.
    EXPECT_EQ(after, expected);

    // Each widened field now holds its widest value with every digit.
    auto db = db::database::open(f, db::database::mode::existing);
    ASSERT_TRUE(db.ok());
    // Widest is the largest or the most negative number that the new form can hold: for ci_hosszu
    // in N 10.5 that is 9999.99999, ten characters with the point. hant comes twice, once for each
    // sign.
    const struct {
        const char* table;
        const char* field;
        int decimals;
        double widest;
    } cases[] = {
        {"site", "ci_hosszu", 5, 9999.99999},      {"site", "ci_rovid", 5, -999.99999},       {"site", "tv_power_ratio1", 5, 999.99999},
        {"site", "tv_power_ratio2", 5, -99.99999}, {"site", "heffatlag", 3, 999999.999},      {"antenna", "nysz_hor", 2, 999.99},
        {"antenna", "nysz_ver", 2, -99.99},        {"site", "reclev_atlag", 2, -9999.99},     {"site", "reclev_min", 2, 99999.99},
        {"cella", "hant", 3, 999.999},             {"cella", "hant", 3, -99.999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + '.' + c.field);
        const QString table = QString::fromLatin1(c.table), field = QString::fromLatin1(c.field);
        const db::table_def* t = cat.table(table);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->field(field), nullptr);
        // Compares the catalogue with the table here, and the database with the catalogue in the
        // loop below. A field widened in the schema alone would pass the first and fail the
        // second.
        EXPECT_EQ(t->field(field)->decimals, c.decimals);
        bool found = false;
        for (const auto& col : db->columns(table))
            if (col.name == field) {
                found = true;
                EXPECT_EQ(col.decimals, c.decimals);
                EXPECT_EQ(col.width, t->field(field)->width);
            }
        EXPECT_TRUE(found);
        // insert gives back the new key, and the value is read through it, so the rows brought
        // over by the upgrade cannot be mistaken for this one.
        auto id = db->insert(*t, {{field, c.widest}});
        ASSERT_TRUE(id.ok()) << id.error().toStdString();
        EXPECT_EQ(value_of(f, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(field, table, t->autoinc_field()->name), {*id})
                      .toDouble(),
                  c.widest);
    }
}

TEST(qev_database, declined_or_unanswered_upgrade_leaves_the_database_untouched)
{
    // A question left to run out must count as a no, because an upgrade rewrites the whole
    // database.
    for (const int answer : {ui::id_no, ui::id_timeout}) {
        qev_start_dir s;
        make_old_database(s, QStringLiteral("5.0.0"));
        qev_start_dir::reset_workspace();
        // Read after the workspace was reset, and reset again before the second reading, so that
        // no open connection stands between the comparison and the file.
        const QByteArray before = qaltin::testing::read_file(s.qev_file());

        ui::message_recorder rec;
        rec.answer_next(answer);
        EXPECT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), -2504);
        // The question and then the explanation of why the program cannot go on.
        ASSERT_EQ(rec.messages().size(), 2);
        EXPECT_EQ(rec.messages()[1].text,
                  QStringLiteral("Kívánságodra nem konvertáltam át az adatbázist, de így a program sem tud működni megfelelően!\r\n"
                                 "Javaslom végezd el a számodra szükséges műveleteket (pl. mentés)\r\n"
                                 "és utána ismét próbáld megnyitni az adatbázist!"));
        EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("fu_partner")));
        // A refused opening must leave neither aliases nor a registered database behind for other
        // code to use.
        EXPECT_EQ(dbc_database(QStringLiteral("qorqev")), std::nullopt);
        qev_start_dir::reset_workspace();
        EXPECT_EQ(qaltin::testing::read_file(s.qev_file()), before);
        // No subdirectory at all: the backup and the new copy must not be started before the
        // answer is known.
        EXPECT_EQ(QDir(s.qev_dir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);
    }
}

TEST(qev_database, database_newer_than_the_program_is_refused_not_converted_down)
{
    qev_start_dir s;
    make_old_database(s, QStringLiteral("7.0.1"));
    qev_start_dir::reset_workspace();
    const QByteArray before = qaltin::testing::read_file(s.qev_file());
    // The recorder is given yes from the start, so the refusal cannot come from a declined
    // question.
    ui::message_recorder rec(ui::id_yes);
    EXPECT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), -2504);
    // One box, and it is a warning: converting down is not even offered. The version found is
    // named so that the user can see which program is needed.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("7.0.1"))) << rec.messages()[0].text.toStdString();
    qev_start_dir::reset_workspace();
    EXPECT_EQ(qaltin::testing::read_file(s.qev_file()), before);
}

TEST(qev_database, failed_conversion_reports_and_leaves_the_old_database)
{
    // From 4.0.0 on the analogue flag is a letter; a logical value there does not fit it.
    qev_start_dir s;
    // The helper always writes the flag as a logical value. Together with 4.9.0 the conversion
    // takes it for a letter already and fails while the work is under way, after the user has
    // agreed.
    make_old_database(s, QStringLiteral("4.9.0"));
    qev_start_dir::reset_workspace();
    const QByteArray before = qaltin::testing::read_file(s.qev_file());
    ui::message_recorder rec;
    rec.answer_next(ui::id_yes);
    EXPECT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), -2504);
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.messages()[1].text.startsWith(QStringLiteral("Az adatbázis átalakítása nem sikerült")));
    // The message has to name the field that could not be converted; a bare failure would give
    // nobody a place to look.
    EXPECT_TRUE(rec.messages()[1].text.contains(QStringLiteral("analog")));
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("fu_partner")));
    qev_start_dir::reset_workspace();
    EXPECT_EQ(qaltin::testing::read_file(s.qev_file()), before);
}

// An upgrade that renumbers keys keeps their record in the work directory; when that table
// cannot be made the upgrade does not start, and the message says why.
TEST(qev_database, a_key_record_that_cannot_be_made_is_told_with_its_reason)
{
    // Each case spoils the work directory in its own way, and the reason shown must tell the two
    // apart.
    const struct {
        const char* name;
        std::function<void(const QString& tmp)> spoil;
        const char* reason;
    } cases[] = {
        {"a file where the work directory would be",
         [](const QString& tmp) {
             // The directory has to go first, since a file cannot be created under the name of an
             // existing directory.
             QDir(tmp).removeRecursively();
             QFile f(tmp);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         "A(z) tmp könyvtár nem hozható létre"},
        {"a view under the record's name",
         [](const QString& tmp) {
             ASSERT_TRUE(QDir().mkpath(tmp));
             auto db = db::database::open(db::directory_tables_path(tmp));
             ASSERT_TRUE(db.ok()) << db.error().toStdString();
             // SQLite keeps tables and views under the same names, and DROP TABLE refuses a view.
             // The old record can therefore be neither removed nor made again.
             ASSERT_TRUE(db->exec(QStringLiteral("CREATE VIEW konvxref AS SELECT 1 AS x")));
         },
         "A(z) konvxref tábla nem törölhető"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qev_start_dir s;
        make_old_database(s, QStringLiteral("3.1.0"));
        qev_start_dir::reset_workspace();
        // Done after the old database exists and the workspace has been reset, so only the upgrade
        // itself meets the obstacle.
        c.spoil(s.env.dir_path(s.env.tmpdir));
        const QByteArray before = qaltin::testing::read_file(s.qev_file());
        ui::message_recorder rec;
        rec.answer_next(ui::id_yes);
        EXPECT_LT(qev_dbc_open(s.env, QStringLiteral("fu_")), 0);
        // Searched for by its beginning and not by its place, as the question is recorded too and
        // the test does not fix how many boxes follow.
        const auto told = std::find_if(rec.messages().begin(), rec.messages().end(), [](const ui::message_request& m) {
            return m.text.startsWith(QStringLiteral("Nem tudtam létrehozni a kereszt referencia táblát a konverzióhoz!\r\n"));
        });
        ASSERT_NE(told, rec.messages().end());
        EXPECT_TRUE(told->text.contains(QString::fromUtf8(c.reason))) << told->text.toStdString();
        qev_start_dir::reset_workspace();
        EXPECT_EQ(qaltin::testing::read_file(s.qev_file()), before);
    }
}

// Runs in a child process only: upgrades the database of the directory it is given and
// dies at the status named, the way a power cut would stop it.
TEST(qev_database_child, upgrade_stopped_midway)
{
    // Skipped in an ordinary run, where the variable is not set; an abort would otherwise take
    // down the whole suite.
    const QString dir = qEnvironmentVariable("QALTIN_QEV_CRASH_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the child of upgrade_stopped_midway_leaves_a_usable_database";
    const QString at = qEnvironmentVariable("QALTIN_QEV_CRASH_AT");
    radiokornyezet env;
    env.start_dir = dir;
    env.dbc_verzioszam_qev = qev_program_version;
    ui::message_recorder rec(ui::id_yes);
    // abort ends the process at once, without destructors, so no transaction is closed and no
    // temporary file is tidied up.
    ui::set_status_handler([at](const QString& text, int, bool) {
        if (text.startsWith(at))
            std::abort();
    });
    // The result is of no interest: coming back at all means that the awaited status never
    // appeared, and the FAIL below reports that.
    qev_dbc_open(env, QString());
    FAIL() << "the upgrade did not reach " << at.toStdString();
}

TEST(qev_database, upgrade_stopped_midway_leaves_a_usable_database)
{
    // Three moments of the upgrade: while rows are being copied, while references are being set,
    // and during the closing steps. The texts are beginnings of statuses and must follow their
    // wording.
    for (const char* at : {"site tábla átmásolása", "Relációs kapcsolatok", "Adatbázis lezárások"}) {
        qev_start_dir s;
        make_old_database(s, QStringLiteral("3.1.0"));
        qev_start_dir::reset_workspace();
        const QByteArray before = qaltin::testing::read_file(s.qev_file());

        const int rc = qaltin::testing::run_self(QStringLiteral("qev_database_child.upgrade_stopped_midway"),
                                                 {QStringLiteral("QALTIN_QEV_CRASH_DIR=") + s.dir.path(),
                                                  QStringLiteral("QALTIN_QEV_CRASH_AT=") + QString::fromUtf8(at)});
        // The value expected from run_self when the child was aborted. A child that reached its
        // FAIL or skipped itself would have ended normally, so this also shows that the upgrade
        // was stopped at the named status.
        EXPECT_EQ(rc, -999) << at;
        // The old file is untouched at each of the three points, so the work up to there must go
        // on elsewhere.
        EXPECT_EQ(qaltin::testing::read_file(s.qev_file()), before) << at;

        // The old database still opens and upgrades.
        ui::message_recorder rec;
        rec.answer_next(ui::id_yes);
        // Whatever the stopped run left lying in the directories must not hinder a second attempt.
        EXPECT_EQ(qev_dbc_open(s.env, QString()), 2504) << at;
        EXPECT_EQ(count(s.qev_file(), QStringLiteral("SELECT count(*) FROM site")), 2) << at;
        EXPECT_EQ(value_of(s.qev_file(), QStringLiteral("SELECT dbc_verzioszam_qev FROM lastkeydbf")).toString(),
                  QStringLiteral("6.2.9"));
    }
}

namespace {

// A qorqev.dbc of an earlier version in xBase files: the container and three member tables,
// one partner row marked deleted.
void make_legacy_database(const qev_start_dir& s, const QString& version)
{
    ASSERT_TRUE(QDir().mkpath(s.qev_dir()));
    // The flag after each row says whether it is marked deleted. Partner 7 is, so only 3 and 8 may
    // come over, and they become 1 and 2.
    const outcome written = qaltin::testing::write_legacy_container(
        s.qev_dir(), QStringLiteral("qorqev"), qev_catalogue(),
        {{QStringLiteral("partner"),
          {{{{"partnerid", 3}, {"nev", "Régi Kft."}}, false},
           {{{"partnerid", 7}, {"nev", "Törölt Bt."}}, true},
           {{{"partnerid", 8}, {"nev", "Megmaradt Zrt."}, {"tel_orszag", "AUT"}}, false}}},
         {QStringLiteral("partnerdolgozo"), {{{{"dolgozoid", 4}, {"partnerid", 8}, {"nev", "Nagy Béla"}}, false}}},
         {QStringLiteral("lastkeydbf"), {{{{"dbc_verzioszam_qev", version}, {"irkarid", 12}}, false}}}});
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
}

}  // namespace

TEST(qev_database, a_legacy_version_table_that_cannot_be_read_is_told_and_nothing_is_upgraded)
{
    qev_start_dir s;
    make_legacy_database(s, QStringLiteral("5.2.0"));
    // Its only record cut off, as a copy broken off midway leaves the file.
    QFile table(QDir(s.qev_dir()).filePath(QStringLiteral("lastkeydbf.dbf")));
    ASSERT_TRUE(table.open(QIODevice::ReadWrite));
    // Cutting eight bytes from the end shortens the only record and leaves the header as it was,
    // so the table still announces a record that can no longer be read in full.
    ASSERT_TRUE(table.resize(table.size() - 8));
    table.close();

    ui::message_recorder rec;
    // Yes is ready in case a question comes. If the unreadable version were taken for 0, the
    // upgrade would then run, and the checks below would notice it.
    rec.answer_next(ui::id_yes);
    EXPECT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), -2502);
    ASSERT_EQ(rec.messages().size(), 1) << "no question of an upgrade from a guessed version";
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("A(z) lastkeydbf tábla nem olvasható: ")))
        << rec.messages()[0].text.toStdString();
    // Neither a new database nor a backup may appear, as the old files are still the only source
    // of the data.
    EXPECT_FALSE(QFileInfo::exists(s.qev_file()));
    EXPECT_TRUE(QDir(s.qev_dir()).entryList({QStringLiteral("bak_*")}, QDir::Dirs).isEmpty());
}

TEST(qev_database, legacy_xbase_container_is_upgraded_into_a_fresh_database)
{
    qev_start_dir s;
    make_legacy_database(s, QStringLiteral("5.2.0"));
    const QDir dir(s.qev_dir());

    {  // Declined: nothing is made.
        ui::message_recorder rec;
        rec.answer_next(ui::id_no);
        // The same two boxes as for a database in the current format: the question and the
        // explanation.
        EXPECT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), -2504);
        EXPECT_EQ(rec.messages().size(), 2);
        EXPECT_FALSE(QFileInfo::exists(s.qev_file()));
        EXPECT_EQ(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);
    }

    ui::message_recorder rec;
    rec.answer_next(ui::id_yes);
    // The second attempt uses the same directory, so it also shows that the declined one left the
    // old files fit for use.
    ASSERT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), 2504);
    EXPECT_EQ(rec.messages().size(), 1);
    const QString f = s.qev_file();
    // The deleted partner is gone and the others are numbered without a gap. The missing country
    // is filled in as HNG, while AUT is kept.
    EXPECT_EQ(value_of(f, QStringLiteral("SELECT group_concat(partnerid || ':' || nev || ':' || tel_orszag, '|') FROM "
                                         "(SELECT * FROM partner ORDER BY partnerid)"))
                  .toString(),
              QStringLiteral("1:Régi Kft.:HNG|2:Megmaradt Zrt.:AUT"));
    // Employee 4 becomes 1, and its reference follows partner 8 to the new number 2.
    EXPECT_EQ(value_of(f, QStringLiteral("SELECT dolgozoid || '/' || partnerid FROM partnerdolgozo")).toString(),
              QStringLiteral("1/2"));
    // irkarid keeps its 12 although the other keys start again from 1, so ids already given out
    // from this counter are not repeated.
    EXPECT_EQ(value_of(f, QStringLiteral("SELECT dbc_verzioszam_qev || '/' || irkarid FROM lastkeydbf")).toString(),
              QStringLiteral("6.2.9/12"));
    const QStringList baks = dir.entryList({QStringLiteral("bak_*")}, QDir::Dirs);
    ASSERT_EQ(baks.size(), 1);
    // The container and its member tables are all kept in the backup under their old names, as the
    // new database is a single file of another format.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(baks[0] + QStringLiteral("/qorqev.dbc"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(baks[0] + QStringLiteral("/partner.dbf"))));

    qev_start_dir::reset_workspace();
    rec.clear();
    // From now on the new file is what gets opened; a second question here would mean that the old
    // container was still being picked up.
    EXPECT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), 2504);
    EXPECT_TRUE(rec.messages().isEmpty());
}
