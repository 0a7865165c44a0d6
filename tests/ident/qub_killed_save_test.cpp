// A request save killed at any of its writes, the way a power cut stops the program: a child
// process saves new requests of three identifiers each and is killed with SIGKILL at one of
// its file changes. Every request the database keeps has all three identifiers; none is ever
// left with a part of them.

#include "ident/qub_kerelem.h"

#include "common/kill_point.h"
#include "common/orphans.h"
#include "common/test_support.h"
#include "ident/qub_kill_fixture.h"
#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/qub_database.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace qaltin;
using namespace qaltin::ident;
using namespace qaltin::testing::qub_kill;

namespace {

// The database with one partner (key 1).
void lay_down(const QString& root)
{
    shell::radiokornyezet env;
    set_env(env, root);
    ASSERT_EQ(shell::qub_dbc_open(env, QString()), 8505);
    shell::dbc_workspace::instance().close_all();
    db::alias_registry::instance().close_all();
    auto cat = db::catalogue::load(QStringLiteral(":/refdata/schema/azongazd.schema"));
    ASSERT_TRUE(cat.ok());
    auto file = db::database::open(qub_file(root));
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->insert(*cat->table(QStringLiteral("qub_partner")), {{"partnerid", 1}, {"nev", "Alfa"}}).ok());
}

}  // namespace

// Runs in a child process only: saves new requests of partner 1, three identifiers each.
TEST(qub_killed_save_child, saves_requests_with_three_identifiers)
{
    const QString root = qEnvironmentVariable("QALTIN_QUB_KILL_DIR");
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of a_killed_request_save_stores_all_or_nothing";
    qaltin::testing::install_kill_point();
    shell::app_context ctx;
    set_env(ctx.radioenv, root);
    ui::message_recorder rec(ui::id_yes);
    qub_session session;
    ASSERT_TRUE(session.open(ctx.radioenv));
    qub_codes codes;
    codes.a_azonositotipus = {{QStringLiteral("1 - Számmező"), QStringLiteral("1"), QString()}};
    kerelem_register k(session, codes);
    shell::dolgozo worker;
    worker.jog = 2;
    qaltin::testing::start_kill_count();
    for (int round = 1, rounds = qaltin::testing::child_rounds(); round <= rounds; ++round) {
        k.new_record();
        ASSERT_TRUE(k.take_partner(1));
        k.record.insert(QStringLiteral("iratszam"), QStringLiteral("K-%1").arg(round));
        for (int i = 1; i <= 3; ++i) {
            k.add_row(QDate(2026, 3, 1));
            k.rows.last().tipus = QStringLiteral("1 - Számmező");
            k.rows.last().brs = 20 + i;
        }
        ASSERT_GT(k.save(worker).code, 0);
        std::printf("done\n");
        std::fflush(stdout);
    }
    qaltin::testing::end_kill_count();
}

TEST(qub_killed_save, a_killed_request_save_stores_all_or_nothing)
{
    const QString child = QStringLiteral("qub_killed_save_child.*");
    const auto env_of = [](const qaltin::testing::temp_dir& root) {
        return QStringList{QStringLiteral("QALTIN_QUB_KILL_DIR=") + root.path()};
    };
    qint64 changes = 0;
    {
        qaltin::testing::temp_dir root;
        lay_down(root.path());
        const auto counted = qaltin::testing::changes_in_rounds(child, env_of(root), 1);
        ASSERT_TRUE(counted.ok()) << counted.error().toStdString();
        changes = *counted;
    }
    ASSERT_GT(changes, 0);
    int none = 0, whole = 0;
    // Every change of the save is a kill point of its own.
    for (qint64 kill_at = 1; kill_at <= changes && !HasFailure(); ++kill_at) {
        SCOPED_TRACE("kill at change " + std::to_string(kill_at) + " of " + std::to_string(changes));
        qaltin::testing::temp_dir root;
        lay_down(root.path());
        const auto lines = qaltin::testing::killed_child_lines(child, env_of(root), kill_at);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        auto file = db::database::open(qub_file(root.path()), db::database::mode::existing);
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        EXPECT_EQ(value(*file, QStringLiteral("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'")), 0);
        const qint64 requests = value(*file, QStringLiteral("SELECT count(*) FROM qub_kerelem"));
        const qint64 identifiers = value(*file, QStringLiteral("SELECT count(*) FROM qub_azonosito"));
        EXPECT_EQ(identifiers, 3 * requests);
        EXPECT_EQ(value(*file, QStringLiteral("SELECT count(*) FROM qub_azonosito WHERE tipus = '1'")), identifiers);
        (requests == 0 ? none : whole) += 1;
        qaltin::testing::expect_no_orphans(*file);
    }
    std::printf("%d kills left no request, %d the whole request, among %lld changes\n", none, whole,
                static_cast<long long>(changes));
    EXPECT_GT(none, 0);
}
