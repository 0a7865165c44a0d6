/*
 * Runs the identifier database's open against temporary start directories in three situations:
 * nothing there yet, an older version whose upgrade is accepted, and the same older version with
 * the upgrade refused. A helper fills the older database with gapped ids and crossing references,
 * and the workspace is then reset so that the open under test does not start with those containers
 * and aliases still open. Results are read back from the database file with plain SQL, so the
 * assertions look at what was stored. The user's answer has to be queued in the message recorder
 * before the open is called.
 */
#include "qev_test_env.h"

#include "common/orphans.h"

#include "shell/qub_database.h"

#include "platform/message.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;
using qaltin::testing::qev_start_dir;

namespace {

// Gives the first column of the first row as text. A failed query or an empty result gives an
// empty string, which shows up as a mismatch because the callers expect non-empty text.
QString value_of(const QString& file, const QString& sql)
{
    auto db = db::database::open(file, db::database::mode::existing);
    auto q = db->exec(sql);
    return q && q->next() ? q->value(0).toString() : QString();
}

// An identifier database of version `version` whose ids have gaps.
void make_old_identifiers(const qev_start_dir& s, const QString& version)
{
    ASSERT_TRUE(QDir().mkpath(s.qub_dir()));
    auto cat = db::catalogue::load(QStringLiteral(":/refdata/schema/azongazd.schema"));
    ASSERT_TRUE(cat.ok());
    auto db = db::database::open(s.qub_file());
    for (const auto& t : cat->tables())
        ASSERT_TRUE(db->create_table(t).ok());
    // ASSERT inside a lambda returns from the lambda alone, so after a failed insert the remaining
    // rows are still attempted.
    const auto put = [&](const char* table, const QVariantMap& values) {
        ASSERT_TRUE(db->insert(*cat->table(QString::fromLatin1(table)), values).ok()) << table;
    };
    put("qub_partner", {{"partnerid", 4}, {"nev", "Hívó Kft."}});
    put("qub_partner", {{"partnerid", 10}, {"nev", "Szám Zrt."}});
    put("qub_dolgozo", {{"dolgozoid", 6}, {"partnerid", 10}, {"nev", "Ügyintéző"}});
    put("qub_dolgozo", {{"dolgozoid", 9}, {"partnerid", 4}, {"nev", "Képviselő"}});
    put("qub_kerelem", {{"kerelemid", 15}, {"iratszam", "K-1"}, {"partnerid", 10}, {"ugyintezo", 6}, {"kepviselo", 9}});
    // No partner 77 is inserted, so this request's reference dangles, and its 0 employees stand
    // for none chosen.
    put("qub_kerelem", {{"kerelemid", 16}, {"iratszam", "K-2"}, {"partnerid", 77}, {"ugyintezo", 0}, {"kepviselo", 0}});
    // The two identifiers point at the requests in crossed order, 21 to 16 and 22 to 15, so
    // renumbering that merely paired rows by position would be noticed.
    put("qub_azonosito", {{"azonid", 21}, {"kerelemid", 16}, {"brs", 1234}});
    put("qub_azonosito", {{"azonid", 22}, {"kerelemid", 15}, {"brs", 5678}});
    put("qub_dbcdata", {{"verzioszam", version}});
}

}  // namespace

TEST(qub_database, fresh_start_directory_gets_the_catalogue_and_the_version_row)
{
    qev_start_dir s;
    ui::message_recorder rec;
    ASSERT_EQ(qub_dbc_open(s.env, QString()), 8505);
    EXPECT_TRUE(rec.messages().isEmpty());
    auto cat = db::catalogue::load(QStringLiteral(":/refdata/schema/azongazd.schema"));
    auto db = db::database::open(s.qub_file(), db::database::mode::existing);
    ASSERT_TRUE(db.ok());
    for (const auto& t : cat->tables()) {
        EXPECT_TRUE(db->check_table(t).ok()) << t.name.toStdString();
        // The open got an empty prefix, so each table's alias is the bare table name.
        EXPECT_TRUE(db::alias_registry::instance().is_open(t.name)) << t.name.toStdString();
    }
    EXPECT_EQ(value_of(s.qub_file(), QStringLiteral("SELECT verzioszam FROM qub_dbcdata")), QStringLiteral("1.0.0"));
    qaltin::testing::expect_no_orphans(*db);
}

TEST(qub_database, upgrade_keeps_identifiers_requests_and_employees_attached)
{
    qev_start_dir s;
    make_old_identifiers(s, QStringLiteral("0.9.0"));
    qev_start_dir::reset_workspace();
    ui::message_recorder rec;
    rec.answer_next(ui::id_yes);
    ASSERT_EQ(qub_dbc_open(s.env, QString()), 8505);
    const QString f = s.qub_file();
    // Ids are closed up from 1 in their old order: partners 4 and 10 become 1 and 2, employees 6
    // and 9 become 1 and 2. The old pairs 6:10 and 9:4 therefore read 1:2 and 2:1.
    EXPECT_EQ(value_of(f, QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT dolgozoid || ':' || partnerid AS x "
                                         "FROM qub_dolgozo ORDER BY dolgozoid)")),
              QStringLiteral("1:2 2:1"));
    // The officer and the representative follow their employees; a vanished partner becomes 0.
    EXPECT_EQ(value_of(f, QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT kerelemid || ':' || partnerid || ':' || "
                                         "ugyintezo || ':' || kepviselo AS x FROM qub_kerelem ORDER BY kerelemid)")),
              QStringLiteral("1:2:1:2 2:0:0:0"));
    EXPECT_EQ(value_of(f, QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT azonid || ':' || kerelemid || ':' || brs "
                                         "AS x FROM qub_azonosito ORDER BY azonid)")),
              QStringLiteral("1:2:1234 2:1:5678"));
    // group_concat would join a second row with a comma, so this also proves that the old version
    // row was replaced and not added to.
    EXPECT_EQ(value_of(f, QStringLiteral("SELECT group_concat(verzioszam) FROM qub_dbcdata")), QStringLiteral("1.0.0"));
    EXPECT_EQ(QDir(s.qub_dir()).entryList({QStringLiteral("bak_*")}, QDir::Dirs).size(), 1);
}

TEST(qub_database, declined_upgrade_answers_8505_with_its_own_message)
{
    qev_start_dir s;
    make_old_identifiers(s, QStringLiteral("0.9.0"));
    qev_start_dir::reset_workspace();
    ui::message_recorder rec;
    rec.answer_next(ui::id_no);
    EXPECT_EQ(qub_dbc_open(s.env, QString()), -8505);
    // The first message is the upgrade question that took the queued no, the second is the
    // explanation that follows the refusal.
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.messages()[1].text.endsWith(QStringLiteral("és utána ismét próbáld megnyitni az adatbázist a konverzióval!")));
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("qub_kerelem")));
}
