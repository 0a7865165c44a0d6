// A program killed in the middle of its saves: a child process saves partners with their
// employees, equipment types with their filter curves and antennas with their patterns in
// a loop, through the registers' own save code, and is killed with SIGKILL at a random one
// of its writes. After every kill the registry passes SQLite's integrity check, every record is
// either whole or absent, and every save the child had finished is still there.

#include "registry_test_env.h"

#include "station/antenna/antenna_register.h"
#include "station/registers/berendezes_logic.h"
#include "station/registers/partner_logic.h"

#include "common/kill_point.h"
#include "common/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>

using namespace qaltin;
using namespace qaltin::station;

namespace {

constexpr int employees_per_partner = 3;
constexpr int curve_points = 5;    // 0 and two offsets mirrored
constexpr int pattern_points = 36;  // every 10 degrees
constexpr int kills_wanted = 200;

void point_the_registry(shell::app_context& ctx, const QString& root)
{
    ctx.radioenv.set_default();
    ctx.radioenv.qev_datadir = root + QStringLiteral("data/");
    ctx.radioenv.qev_refdir = root + QStringLiteral("ref/");
    ctx.radioenv.tmpdir = root + QStringLiteral("tmp/");
    ctx.radioenv.start_dir = root;
    ctx.radioenv.dbc_verzioszam_qev = shell::qev_program_version;
    ctx.cur_user.jog = 63;
}

void said(const char* kind, qint64 round)
{
    std::printf("%s %lld\n", kind, static_cast<long long>(round));
    std::fflush(stdout);
}

// The registry lives in memory-backed storage where there is one: a killed process leaves
// its writes in the system's cache either way, so the test proves the same there, without
// waiting for the disk on every commit.
class crash_save : public ::testing::Test {
protected:
    crash_save()
        : dir_(QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/qaltin-crash-XXXXXX")
                                                                  : QDir::tempPath() + QStringLiteral("/qaltin-crash-XXXXXX"))
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root = dir_.path() + u'/';
        point_the_registry(ctx, root);
    }
    void TearDown() override { shell::dbc_workspace::instance().close_all(); }
    db::database registry_db() const
    {
        return *db::database::open(db::container_path(root + QStringLiteral("data"), QStringLiteral("qorqev")));
    }
    qint64 scalar(const db::database& db, const QString& sql, const QVariantList& binds = {})
    {
        auto q = db.exec(sql, binds);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    // Each row of owners (name, first list id, second list id) names two lists that hold
    // all their points.
    void expect_two_whole_lists(const db::database& db, const QString& owners, const QString& count_points, int points)
    {
        auto o = db.exec(owners);
        ASSERT_TRUE(o.ok());
        while (o->next())
            for (int c : {1, 2}) {
                EXPECT_GT(o->value(c).toLongLong(), 0) << o->value(0).toString().toStdString();
                EXPECT_EQ(scalar(db, count_points, {o->value(c)}), points) << o->value(0).toString().toStdString();
            }
    }
    // The registry as the next start of the program finds it.
    void check_registry(const QList<QByteArray>& finished)
    {
        const db::database db = registry_db();
        auto ic = db.exec(QStringLiteral("PRAGMA integrity_check"));
        ASSERT_TRUE(ic && ic->next());
        ASSERT_EQ(ic->value(0).toString(), QStringLiteral("ok"));

        // Partners: all their employees or none of the partner.
        auto p = db.exec(QStringLiteral("SELECT partnerid, nev FROM partner WHERE nev LIKE 'P%'"));
        ASSERT_TRUE(p.ok());
        while (p->next()) {
            EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM partnerdolgozo WHERE partnerid = ? AND nev LIKE ?"),
                             {p->value(0), QString(p->value(1).toString() + QStringLiteral("-%"))}),
                      employees_per_partner)
                << p->value(1).toString().toStdString();
        }
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM partnerdolgozo WHERE partnerid NOT IN "
                                            "(SELECT partnerid FROM partner)")),
                  0);
        // Equipment types with both curves, antennas with both patterns, every point there,
        // and no curve or pattern without its owner.
        expect_two_whole_lists(db, QStringLiteral("SELECT tipus, szuroid_tx, szuroid_rx FROM berendezes WHERE tipus LIKE 'B%'"),
                               QStringLiteral("SELECT count(*) FROM berszurokar WHERE szuroid = ?"), curve_points);
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM berszurokar WHERE szuroid NOT IN "
                                            "(SELECT szuroid_tx FROM berendezes UNION SELECT szuroid_rx FROM berendezes)")),
                  0);
        expect_two_whole_lists(db, QStringLiteral("SELECT nev, irkarid_hor, irkarid_ver FROM antenna WHERE nev LIKE 'A%'"),
                               QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid = ?"), pattern_points);
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid NOT IN (SELECT irkarid_vahor "
                                            "FROM antenna UNION SELECT irkarid_vaver FROM antenna UNION SELECT irkarid_hor "
                                            "FROM antenna UNION SELECT irkarid_ver FROM antenna UNION SELECT irkarid_cross "
                                            "FROM antenna)")),
                  0);
        // What the child had finished saving before it was killed.
        for (const QByteArray& line : finished) {
            const QList<QByteArray> w = line.split(' ');
            ASSERT_TRUE(w.size() == 2 && (w[0] == "P" || w[0] == "B" || w[0] == "A")) << line.toStdString();
            const QString name = QString::fromLatin1(w[0] + w[1]);
            const QString sql = w[0] == "P"   ? QStringLiteral("SELECT count(*) FROM partner WHERE nev = ?")
                                : w[0] == "B" ? QStringLiteral("SELECT count(*) FROM berendezes WHERE tipus = ?")
                                              : QStringLiteral("SELECT count(*) FROM antenna WHERE nev = ?");
            EXPECT_EQ(scalar(db, sql, {name}), 1) << name.toStdString();
        }
    }

    QTemporaryDir dir_;
    QString root;
    shell::app_context ctx;
    ui::message_recorder rec;
};

}  // namespace

// Runs in a child process only: saves the three kinds of records in a loop until it is
// killed (or its rounds are done), and says after each save that it landed.
TEST(crash_save_child, saves_in_a_loop)
{
    const QString root = qEnvironmentVariable("QALTIN_CRASH_SAVE_DIR");
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of killed_saves_leave_whole_records";
    const qint64 first = qEnvironmentVariableIntValue("QALTIN_CRASH_SAVE_FIRST");
    qaltin::testing::install_kill_point();
    ui::message_recorder rec;
    shell::app_context ctx;
    point_the_registry(ctx, root);
    registry_session session(QStringLiteral("ks_"));
    ASSERT_TRUE(session.open(ctx.radioenv));
    partner_register partners(session);
    berendezes_register equipment(session);
    antenna_register antennas(session);
    ASSERT_TRUE(partners.create_work_table(ctx.radioenv));
    ASSERT_TRUE(equipment.create_work_table(ctx.radioenv));
    ASSERT_TRUE(antennas.create_work_table(ctx.radioenv));
    QList<std::pair<double, double>> hor, ver;
    for (int d = 0; d < 360; d += 10) {
        hor.append({double(d), d / 20.0});
        ver.append({double(d), d / 10.0});
    }
    qaltin::testing::start_kill_count();
    const qint64 last = first + qaltin::testing::child_rounds() - 1;
    for (qint64 round = first; round <= last; ++round) {
        const QString n = QString::number(round);
        partners.new_record();
        partners.opartner.insert(QStringLiteral("nev"), QString(QStringLiteral("P") + n));
        partners.opartner.insert(QStringLiteral("tel_varos"), QStringLiteral("Győr"));
        partners.opartner.insert(QStringLiteral("adoszam"), QStringLiteral("12345678-1-08"));
        for (int e = 1; e <= employees_per_partner; ++e) {
            const qint64 employee = partners.add_employee();
            ASSERT_TRUE(partners.work_db()
                            .exec(QStringLiteral("UPDATE tmpdolgozo SET nev = ? WHERE dolgozoid = ?"),
                                  {QStringLiteral("P%1-%2").arg(n).arg(e), employee})
                            .ok());
        }
        ASSERT_TRUE(partners.save(ctx.cur_user).saved);
        said("P", round);

        equipment.new_record();
        equipment.oberendezes.insert(QStringLiteral("tipus"), QString(QStringLiteral("B") + n));
        for (const curve_dir d : {curve_dir::tx, curve_dir::rx})
            for (const qint64 hz : {0, 1000, 2000})
                equipment.set_point(d, hz, hz / 100.0, true);
        ASSERT_TRUE(equipment.save(ctx.cur_user));
        said("B", round);

        antennas.new_record();
        antennas.oantenna.insert(QStringLiteral("nev"), QString(QStringLiteral("A") + n));
        antennas.oantenna.insert(QStringLiteral("tipus"), QStringLiteral("Panel"));
        antennas.replace_with_rows(slot_hor, hor);
        antennas.replace_with_rows(slot_ver, ver);
        ASSERT_TRUE(antennas.save(ctx.cur_user));
        said("A", round);
    }
    qaltin::testing::end_kill_count();
}

TEST_F(crash_save, killed_saves_leave_whole_records)
{
    // The registry exists before the first child starts, as on a machine in use.
    {
        registry_session session(QStringLiteral("kp_"));
        ASSERT_TRUE(session.open(ctx.radioenv));
    }
    shell::dbc_workspace::instance().close_all();

    const quint32 seed = qaltin::testing::test_seed();
    SCOPED_TRACE("random seed " + std::to_string(seed) + " (QALTIN_TEST_SEED)");
    QRandomGenerator random(seed);
    const QString child = QStringLiteral("crash_save_child.*");
    const QString dir = QStringLiteral("QALTIN_CRASH_SAVE_DIR=") + root;
    // Every child names its records from a number of its own.
    const auto first = [](qint64 run) -> QString {
        return QStringLiteral("QALTIN_CRASH_SAVE_FIRST=") + QString::number(run * 100000);
    };
    // The kills fall anywhere within the first three rounds of saves; the rounds counted
    // land in the registry as the first records.
    const auto counted = qaltin::testing::changes_in_rounds(child, {dir, first(0)}, 3);
    ASSERT_TRUE(counted.ok()) << counted.error().toStdString();
    const qint64 changes = *counted;
    check_registry({"P 0", "B 0", "A 0", "P 1", "B 1", "A 1", "P 2", "B 2", "A 2"});
    int kills = 0;
    int kills_after_a_save = 0;
    qint64 finished_saves = 0;
    while (kills < kills_wanted && !HasFailure()) {
        ++kills;
        const qint64 kill_at = 1 + qint64(random.bounded(quint32(changes)));
        SCOPED_TRACE("kill " + std::to_string(kills) + " at change " + std::to_string(kill_at) + " of " +
                     std::to_string(changes));
        const auto lines = qaltin::testing::killed_child_lines(child, {dir, first(kills)}, kill_at);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        // The child's own lines after "ready": one a finished save.
        const QList<QByteArray>& finished = *lines;
        finished_saves += finished.size();
        if (!finished.isEmpty())
            ++kills_after_a_save;
        check_registry(finished);
    }
    // Most kills fall among the saves, not before the first one.
    EXPECT_GT(kills_after_a_save, kills / 4);
    std::printf("%d kills among %lld changes, %lld saves finished, %d kills after a finished save\n", kills,
                static_cast<long long>(changes), static_cast<long long>(finished_saves), kills_after_a_save);
}
