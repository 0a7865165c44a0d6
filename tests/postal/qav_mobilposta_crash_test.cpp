// The route editor killed in the middle of its saves: a child process enters routes through
// the editor's own logic (two stops, one with a stay address, their windows), saves each, then
// changes it (a stop deleted, another added) and saves again, in a loop, and is killed with
// SIGKILL at a random one of its writes. After every kill the postal database passes SQLite's
// integrity check, every route is whole (its stops, their addresses and windows, nothing left
// over), and every save the child had finished is there.

#include "qav_list_support.h"

#include "postal/mobile/qav_mobilposta_edit.h"

#include "common/kill_point.h"
#include "common/test_support.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>

using namespace qaltin;
using namespace qaltin::postal;

namespace {

constexpr int kills_wanted = 60;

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

// A stop through the stop dialog and one window through the weekly window dialog.
void add_stop(qav_mobilposta_edit& e, int irszamid, const QString& street, const QString& day)
{
    qav_teltarcimdef d(&e.teltar, &e.telido, &e.tarido, e.database());
    ASSERT_TRUE(d.open({QStringLiteral("tmp_teltar"), 0, QStringLiteral("ew_"), 2000}));
    ASSERT_TRUE(d.take_irszam(irszamid));
    d.rec.tar.uhsz = street;
    ASSERT_TRUE(d.ok().close);
    const int recordid = d.last_newrecordid();
    for (const bool stay : {false, true}) {
        if (stay && street.isEmpty())
            continue;
        qav_timedef_mobilposta w(&e.teltar, &e.telido, &e.tarido);
        ASSERT_TRUE(w.open({stay ? QStringLiteral("NewTar") : QStringLiteral("NewTel"), recordid}));
        w.times = stay ? qav_timedef_times{9, 0, 10, 0} : qav_timedef_times{8, 0, 12, 0};
        ASSERT_TRUE(w.beallitas({day}));
    }
}

// The routes as the next start of the program finds them.
void check_routes(const QString& file, const QList<QByteArray>& finished)
{
    auto opened = db::database::open(file, db::database::mode::existing);
    ASSERT_TRUE(opened.ok());
    const db::database& db = *opened;
    auto ic = db.exec(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(ic && ic->next());
    ASSERT_EQ(ic->value(0).toString(), QStringLiteral("ok"));
    // Every route has two stops; every stop its settlement address with a window, and its stay
    // address with a window where it has one.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM hal_mobilposta r WHERE (SELECT count(*) FROM "
                                        "hal_mobilposta_tartozkodas s WHERE s.id_mobilposta = r.id) <> 2")),
              0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM hal_mobilposta_tartozkodas s LEFT JOIN cim c ON c.cimid = s.id_cim_tel "
                                        "WHERE c.uhsz IS NOT 'MobilPosta_Telepules' OR NOT EXISTS (SELECT 1 FROM idokoz i "
                                        "WHERE i.id_cim = s.id_cim_tel)")),
              0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM hal_mobilposta_tartozkodas s WHERE s.id_cim_tar <> 0 AND (NOT EXISTS "
                                        "(SELECT 1 FROM cim c WHERE c.cimid = s.id_cim_tar) OR NOT EXISTS (SELECT 1 FROM idokoz i "
                                        "WHERE i.id_cim = s.id_cim_tar))")),
              0);
    // Nothing left over: no stop without its route, no address without its stop, no window
    // without its address.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM hal_mobilposta_tartozkodas WHERE id_mobilposta NOT IN "
                                        "(SELECT id FROM hal_mobilposta)")),
              0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM cim WHERE cimid NOT IN (SELECT id_cim_tel FROM "
                                        "hal_mobilposta_tartozkodas UNION SELECT id_cim_tar FROM hal_mobilposta_tartozkodas)")),
              0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim NOT IN (SELECT cimid FROM cim)")), 0);
    for (const QByteArray& line : finished) {
        const QList<QByteArray> w = line.split(' ');
        ASSERT_TRUE(w.size() == 2 && (w[0] == "R" || w[0] == "M")) << line.toStdString();
        const QString number = QStringLiteral("K") + QString::fromLatin1(w[1]);
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM hal_mobilposta WHERE jaratszam = ?"), {number}), 1) << line.toStdString();
        if (w[0] == "M") {
            // The changed route: Kecskemét gone, Makó there.
            EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM hal_mobilposta r JOIN hal_mobilposta_tartozkodas s ON "
                                                "s.id_mobilposta = r.id JOIN cim c ON c.cimid = s.id_cim_tel JOIN irszam i ON "
                                                "i.irszamid = c.id_irszam WHERE r.jaratszam = ? AND i.irszam = '6900'"),
                             {number}),
                      1)
                << line.toStdString();
        }
    }
}

struct crash_dir : qaltin::testing::qav_edit_program {
    qint64 h = network("1", "4");
    qint64 office = put("hal_allandohely", {{"id_halozat", network("1", "2")}, {"hely_neve", QStringLiteral("Szeged 1 posta")}});
    qint64 kecskemet = put("irszam", {{"irszam", "6000"}, {"varos", QStringLiteral("Kecskemét")}, {"id_megye", megye}, {"id_orszag", 2000}});
    qint64 mako = put("irszam", {{"irszam", "6900"}, {"varos", QStringLiteral("Makó")}, {"id_megye", megye}, {"id_orszag", 2000}});
};

}  // namespace

// Runs in a child process only: saves and changes routes in a loop until it is killed (or its
// rounds are done), and says after each save that it landed.
TEST(qav_mobilposta_crash_child, saves_in_a_loop)
{
    const QString root = qEnvironmentVariable("QALTIN_CRASH_ROUTE_DIR");
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of killed_route_saves_leave_whole_routes";
    const qint64 first = qEnvironmentVariableIntValue("QALTIN_CRASH_ROUTE_FIRST");
    const QList<QByteArray> ids = qgetenv("QALTIN_CRASH_ROUTE_IDS").split(' ');
    ASSERT_EQ(ids.size(), 5);
    const int h = ids[0].toInt(), office = ids[1].toInt(), szeged = ids[2].toInt(), kecskemet = ids[3].toInt(), mako = ids[4].toInt();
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
        const QString number = QStringLiteral("K") + QString::number(round);
        int id = 0;
        {
            qav_mobilposta_edit e(env, worker);
            ASSERT_EQ(e.start({QStringLiteral("1"), qav_mode_newrec, h}), 1);
            ASSERT_TRUE(e.take_office(office));
            e.set_jaratszam(number);
            add_stop(e, kecskemet, QString(), QStringLiteral("1"));
            add_stop(e, szeged, QStringLiteral("Kárász utca 5."), QStringLiteral("2"));
            ASSERT_TRUE(e.save().close);
            id = e.win_return();
        }
        said("R", round);
        {
            qav_mobilposta_edit e(env, worker);
            ASSERT_EQ(e.start({QStringLiteral("1"), qav_mode_modrec, id}), 1);
            ASSERT_EQ(e.teltar.size(), 2);
            ASSERT_EQ(e.delete_stop(0), qav_mobilposta_edit::stop_torol::marked);
            add_stop(e, mako, QStringLiteral("Széchenyi tér 1."), QStringLiteral("3"));
            ASSERT_TRUE(e.save().close);
        }
        said("M", round);
    }
    qaltin::testing::end_kill_count();
}

TEST(qav_mobilposta_crash, killed_route_saves_leave_whole_routes)
{
    crash_dir t;
    const QString file = t.qav_file();
    t.db = db::database();
    qaltin::testing::qev_start_dir::reset_workspace();

    const quint32 seed = qaltin::testing::test_seed();
    SCOPED_TRACE("random seed " + std::to_string(seed) + " (QALTIN_TEST_SEED)");
    QRandomGenerator random(seed);
    const QString child = QStringLiteral("qav_mobilposta_crash_child.*");
    const QStringList env = {QStringLiteral("QALTIN_CRASH_ROUTE_DIR=") + t.dir.path(),
                             QStringLiteral("QALTIN_CRASH_ROUTE_IDS=%1 %2 %3 %4 %5").arg(t.h).arg(t.office).arg(t.pc).arg(t.kecskemet).arg(t.mako)};
    const auto first = [](qint64 run) -> QString { return QStringLiteral("QALTIN_CRASH_ROUTE_FIRST=") + QString::number(run * 100000); };
    const auto counted = qaltin::testing::changes_in_rounds(child, env + QStringList{first(0)}, 2);
    ASSERT_TRUE(counted.ok()) << counted.error().toStdString();
    const qint64 changes = *counted;
    check_routes(file, {"R 0", "M 0", "R 1", "M 1"});
    int kills = 0, kills_after_a_save = 0;
    while (kills < kills_wanted && !::testing::Test::HasFailure()) {
        ++kills;
        const qint64 kill_at = 1 + qint64(random.bounded(quint32(changes)));
        SCOPED_TRACE("kill " + std::to_string(kills) + " at change " + std::to_string(kill_at) + " of " + std::to_string(changes));
        const auto lines = qaltin::testing::killed_child_lines(child, env + QStringList{first(kills)}, kill_at);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        if (!lines->isEmpty())
            ++kills_after_a_save;
        check_routes(file, *lines);
    }
    EXPECT_GT(kills_after_a_save, kills / 4);
    std::printf("%d kills among %lld changes, %d kills after a finished save\n", kills, static_cast<long long>(changes),
                kills_after_a_save);
}
