// A partner delete killed at any of its writes, the way a power cut stops the program: a
// child process deletes a partner named by two requests and an employee after moving them to
// a replacement, and is killed with SIGKILL at one of its file changes. The database it
// leaves either still holds the partner with all three references, or has lost the partner
// with all three on the replacement; never a part of the moves.

#include "ident/qub_records.h"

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

// The database with the partner to delete ("Béta", key 1), the replacement ("Alfa", key 2),
// two requests and one employee of the first.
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
    const auto put = [&](const char* table, const QVariantMap& values) {
        ASSERT_TRUE(file->insert(*cat->table(QString::fromLatin1(table)), values).ok()) << table;
    };
    put("qub_partner", {{"partnerid", 1}, {"nev", "Béta"}});
    put("qub_partner", {{"partnerid", 2}, {"nev", "Alfa"}});
    put("qub_kerelem", {{"iratszam", "K-1"}, {"partnerid", 1}});
    put("qub_kerelem", {{"iratszam", "K-2"}, {"partnerid", 1}});
    put("qub_dolgozo", {{"nev", "Ede"}, {"partnerid", 1}});
}

}  // namespace

// Runs in a child process only: deletes partner 1 with its references moved to partner 2.
TEST(qub_killed_delete_child, deletes_a_partner_with_moved_references)
{
    const QString root = qEnvironmentVariable("QALTIN_QUB_KILL_DIR");
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of a_killed_partner_delete_moves_all_or_nothing";
    qaltin::testing::install_kill_point();
    shell::app_context ctx;
    set_env(ctx.radioenv, root);
    ui::message_recorder rec(ui::id_yes);
    db::set_generic_pick_list([](const db::pick_request&) { return qint64(2); });
    qub_session session;
    ASSERT_TRUE(session.open(ctx.radioenv));
    partner_register p(session);
    ASSERT_TRUE(p.read(1));
    shell::dolgozo worker;
    worker.jog = 2;
    qaltin::testing::start_kill_count();
    for (int round = 1, rounds = qaltin::testing::child_rounds(); round <= rounds; ++round) {
        ASSERT_TRUE(p.remove(worker));
        std::printf("done\n");
        std::fflush(stdout);
    }
    qaltin::testing::end_kill_count();
    db::set_generic_pick_list(nullptr);
}

TEST(qub_killed_delete, a_killed_partner_delete_moves_all_or_nothing)
{
    const QString child = QStringLiteral("qub_killed_delete_child.*");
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
    int before = 0, after = 0;
    // Every change of the delete is a kill point of its own.
    for (qint64 kill_at = 1; kill_at <= changes && !HasFailure(); ++kill_at) {
        SCOPED_TRACE("kill at change " + std::to_string(kill_at) + " of " + std::to_string(changes));
        qaltin::testing::temp_dir root;
        lay_down(root.path());
        const auto lines = qaltin::testing::killed_child_lines(child, env_of(root), kill_at);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        auto file = db::database::open(qub_file(root.path()), db::database::mode::existing);
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        EXPECT_EQ(value(*file, QStringLiteral("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'")), 0);
        const qint64 old_refs = value(*file, QStringLiteral("SELECT (SELECT count(*) FROM qub_kerelem WHERE partnerid = 1) + "
                                                            "(SELECT count(*) FROM qub_dolgozo WHERE partnerid = 1)"));
        const qint64 new_refs = value(*file, QStringLiteral("SELECT (SELECT count(*) FROM qub_kerelem WHERE partnerid = 2) + "
                                                            "(SELECT count(*) FROM qub_dolgozo WHERE partnerid = 2)"));
        const qint64 partner_left = value(*file, QStringLiteral("SELECT count(*) FROM qub_partner WHERE partnerid = 1"));
        if (partner_left == 1) {
            ++before;
            EXPECT_EQ(old_refs, 3);
            EXPECT_EQ(new_refs, 0);
        } else {
            ++after;
            EXPECT_EQ(partner_left, 0);
            EXPECT_EQ(old_refs, 0);
            EXPECT_EQ(new_refs, 3);
        }
        qaltin::testing::expect_no_orphans(*file);
    }
    std::printf("%d kills left the partner, %d its replacement, among %lld changes\n", before, after,
                static_cast<long long>(changes));
    EXPECT_GT(before, 0);
}
