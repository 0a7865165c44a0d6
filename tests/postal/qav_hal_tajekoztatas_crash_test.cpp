// The notice editor killed in the middle of its saves: a child process enters notices through
// the editor's own logic (a post office closed, an other address with a period as substitute),
// saves each, then rewrites it with a route closed as well, in a loop, and is killed with
// SIGKILL at a random one of its writes. After every kill the postal database passes SQLite's
// integrity check, every notice is whole (its closed rows, its substitute row named by
// `id_helyett`, that row's address with its period, nothing left over), and every save the
// child had finished is there once.

#include "qav_list_support.h"

#include "postal/notices/qav_hal_tajekoztatas.h"

#include "common/kill_point.h"
#include "common/test_support.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>

using namespace qaltin;
using namespace qaltin::postal;

namespace {

constexpr int kills_wanted = 50;

void said(const char* kind, qint64 round)
{
    std::printf("%s %lld\n", kind, static_cast<long long>(round));
    std::fflush(stdout);
}

qint64 scalar(const db::database& db, const QString& sql, const QVariantList& binds = {})
{
    auto q = db.exec(sql, binds);
    return q && q->next() ? q->value(0).toLongLong() : -1;
}

void check_notices(const QString& file, const QList<QByteArray>& finished)
{
    auto opened = db::database::open(file, db::database::mode::existing);
    ASSERT_TRUE(opened.ok());
    const db::database& db = *opened;
    auto ic = db.exec(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(ic && ic->next());
    ASSERT_EQ(ic->value(0).toString(), QStringLiteral("ok"));
    // Every notice: at least one closed row, its substitute row its own "cim" with a period.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM hal_tajekoztatas t WHERE NOT EXISTS (SELECT 1 FROM "
                                        "hal_tajekoztatas_helyettes s WHERE s.id_haltaj = t.id AND s.helysitett)")),
              0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM hal_tajekoztatas t LEFT JOIN hal_tajekoztatas_helyettes s ON "
                                        "s.helyettid = t.id_helyett AND s.id_haltaj = t.id AND s.helysito AND s.tipus = 'cim' "
                                        "WHERE s.helyettid IS NULL OR NOT EXISTS (SELECT 1 FROM idokoz i WHERE i.id_cim = s.id_tipus)")),
              0);
    // Nothing left over.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM hal_tajekoztatas_helyettes WHERE id_haltaj NOT IN "
                                        "(SELECT id FROM hal_tajekoztatas)")),
              0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM cim WHERE cimid NOT IN (SELECT id_tipus FROM "
                                        "hal_tajekoztatas_helyettes WHERE tipus = 'cim')")),
              0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim NOT IN (SELECT cimid FROM cim)")), 0);
    for (const QByteArray& line : finished) {
        const QList<QByteArray> w = line.split(' ');
        ASSERT_TRUE(w.size() == 2 && (w[0] == "N" || w[0] == "M")) << line.toStdString();
        const QString cause = QStringLiteral("K") + QString::fromLatin1(w[1]);
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM hal_tajekoztatas WHERE akadalyoka = ?"), {cause}), 1) << line.toStdString();
        if (w[0] == "M") {
            EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM hal_tajekoztatas t JOIN hal_tajekoztatas_helyettes s ON "
                                                "s.id_haltaj = t.id WHERE t.akadalyoka = ? AND s.helysitett"),
                             {cause}),
                      2)
                << line.toStdString();
        }
    }
}

struct crash_dir : qaltin::testing::qav_edit_program {
    qint64 h = network("1", "8");
    qint64 office = put("hal_allandohely", {{"id_halozat", network("1", "2")}, {"hely_neve", QStringLiteral("Szeged 1")}});
    qint64 route = put("hal_mobilposta", {{"id_halozat", network("1", "4")}, {"id_allandohely", office}, {"jaratszam", "M1"}});
};

}  // namespace

// Runs in a child process only: saves and rewrites notices in a loop until it is killed (or its
// rounds are done), and says after each save that it landed.
TEST(qav_hal_tajekoztatas_crash_child, saves_in_a_loop)
{
    const QString root = qEnvironmentVariable("QALTIN_CRASH_NOTICE_DIR");
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of killed_notice_saves_leave_whole_notices";
    const qint64 first = qEnvironmentVariableIntValue("QALTIN_CRASH_NOTICE_FIRST");
    const QList<QByteArray> ids = qgetenv("QALTIN_CRASH_NOTICE_IDS").split(' ');
    ASSERT_EQ(ids.size(), 4);
    const int h = ids[0].toInt(), office = ids[1].toInt(), route = ids[2].toInt(), pc = ids[3].toInt();
    qaltin::testing::install_kill_point();
    ui::message_recorder rec(ui::id_no);
    shell::radiokornyezet env;
    env.start_dir = root;
    env.dbc_verzioszam_qev = shell::qev_program_version;
    env.qub_dbc_verzioszam = shell::qub_program_version;
    shell::dolgozo worker;
    worker.jog = 63;
    qaltin::testing::start_kill_count();
    const qint64 last = first + qaltin::testing::child_rounds() - 1;
    for (qint64 round = first; round <= last; ++round) {
        int id = 0;
        {
            qav_hal_tajekoztatas_edit e(env, worker);
            ASSERT_EQ(e.start({QStringLiteral("1"), qav_mode_newrec, h}), 1);
            e.set("akadalyoka", QString(QStringLiteral("K") + QString::number(round)));
            e.set("kiterjedes", QStringLiteral("Levél"));
            e.set("tajmod", QStringLiteral("Hirdetmény"));
            ASSERT_TRUE(e.add_element(false, QStringLiteral("hal_allandohely"), office));
            qav_hal_tajekoztatas_get_egyebcim d(e);
            d.open();
            ASSERT_TRUE(d.take_irszam(pc));
            d.uhsz() = QStringLiteral("Dóm tér 1.");
            ASSERT_TRUE(d.ok().accepted);
            ASSERT_TRUE(e.add_element(true, qav_notice_cim, 1));
            ASSERT_TRUE(qav_timedef_beallitas(&e.nyitvatartas, {8, 0, 12, 0}, {QStringLiteral("1")}));
            ASSERT_TRUE(e.save().close);
            id = e.win_return();
        }
        said("N", round);
        {
            qav_hal_tajekoztatas_edit e(env, worker);
            ASSERT_EQ(e.start({QStringLiteral("1"), qav_mode_modrec, id}), 1);
            ASSERT_TRUE(e.add_element(false, QStringLiteral("hal_mobilposta"), route));
            ASSERT_TRUE(e.save().close);
        }
        said("M", round);
    }
    qaltin::testing::end_kill_count();
}

TEST(qav_hal_tajekoztatas_crash, killed_notice_saves_leave_whole_notices)
{
    crash_dir t;
    const QString file = t.qav_file();
    t.db = db::database();
    qaltin::testing::qev_start_dir::reset_workspace();

    const quint32 seed = qaltin::testing::test_seed();
    SCOPED_TRACE("random seed " + std::to_string(seed) + " (QALTIN_TEST_SEED)");
    QRandomGenerator random(seed);
    const QString child = QStringLiteral("qav_hal_tajekoztatas_crash_child.*");
    const QStringList env = {QStringLiteral("QALTIN_CRASH_NOTICE_DIR=") + t.dir.path(),
                             QStringLiteral("QALTIN_CRASH_NOTICE_IDS=%1 %2 %3 %4").arg(t.h).arg(t.office).arg(t.route).arg(t.pc)};
    const auto first = [](qint64 run) -> QString { return QStringLiteral("QALTIN_CRASH_NOTICE_FIRST=") + QString::number(run * 100000); };
    const auto counted = qaltin::testing::changes_in_rounds(child, env + QStringList{first(0)}, 2);
    ASSERT_TRUE(counted.ok()) << counted.error().toStdString();
    const qint64 changes = *counted;
    check_notices(file, {"N 0", "M 0", "N 1", "M 1"});
    int kills = 0, kills_after_a_save = 0;
    while (kills < kills_wanted && !::testing::Test::HasFailure()) {
        ++kills;
        const qint64 kill_at = 1 + qint64(random.bounded(quint32(changes)));
        SCOPED_TRACE("kill " + std::to_string(kills) + " at change " + std::to_string(kill_at) + " of " + std::to_string(changes));
        const auto lines = qaltin::testing::killed_child_lines(child, env + QStringList{first(kills)}, kill_at);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        if (!lines->isEmpty())
            ++kills_after_a_save;
        check_notices(file, *lines);
    }
    EXPECT_GT(kills_after_a_save, kills / 4);
}
