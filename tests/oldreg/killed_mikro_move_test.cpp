// The microwave window's partner code change, moving the partner with its network and
// stations, in a child process killed with SIGKILL at a random one of its file changes: after
// every kill the next opening puts back what the cut-off change had written, dbview reads
// every table, and the move is there whole or not at all.

#include "oldreg/free_tables.h"
#include "oldreg/microwave/mikro_karbantarto.h"
#include "oldreg/microwave/mikro_rogzites.h"
#include "oldreg/work_areas.h"

#include "common/kill_point.h"
#include "common/test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "urh_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

// The fixture writes this many stations, and check_tables expects as many live rows in the station
// table after each kill.
constexpr int stations = 3;
constexpr int kills_wanted = 30;

// Switches between the two codes, so applying it twice gives back the first one. The codes are
// right-aligned in four characters, and the padding is part of the value compared.
QString other_partner(const QString& from)
{
    return from == u"   1" ? QStringLiteral("   2") : QStringLiteral("   1");
}

// Shared by the fixture and the child test, so that both processes find the same tables under the
// same root.
void set_env(shell::app_context& ctx, const QString& root)
{
    ctx.radioenv.set_default();
    ctx.radioenv.start_dir = root;
    ctx.cur_user.jog = 63;
}

// The parent's side of the test. SetUp writes one partner with one network and three stations,
// child processes move them, and check_tables opens the same directory between children to see
// what a kill left.
class killed_mikro_move : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_routines();
        root = dir.path();
        set_env(ctx, root);
        mikro_rows rows;
        rows.par = {mikro_partner(1, "Egy")};
        rows.hal = {mikro_network(1, 1, "M1")};
        for (int a = 1; a <= stations; ++a)
            rows.all.append(mikro_station(1, 1, a, 3550, 3450));
        // The directory follows from start_dir, so it can be worked out only after set_env.
        mikrodir = ctx.radioenv.dir_path(ctx.radioenv.mikrodir);
        make_mikro_set(ctx.radioenv, mikrodir, rows);
    }
    void TearDown() override
    {
        // The workspace is shared by the whole process, so the tables are closed here, before the
        // temporary directory goes away with the fixture.
        workspace::instance().close_all();
        shell::qum_reset_routines();
    }

    // Opens the set (which undoes a cut-off change) and answers the partner that holds
    // everything, empty when the rows disagree.
    QString check_tables()
    {
        // Catches whatever the opening would show. Putting back a cut-off change has to happen
        // without a message, so one message is already a failure.
        ui::message_recorder rec;
        EXPECT_GT(mikro_dbf_open(mikrodir, QStringLiteral("c"), ctx.radioenv), 0);
        EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
        // Collects the partner codes of the rows not marked deleted, in row order, so deleted rows
        // do not count in the comparisons below.
        const auto live = [](const char* alias) {
            table_image& img = workspace::instance().find(QString::fromLatin1(alias))->image();
            QStringList out;
            const int f = img.field(QStringLiteral("ekod"));
            for (int r = 0; r < img.row_count(); ++r)
                if (!img.deleted(r))
                    out.append(img.row(r)[f].toString());
            return out;
        };
        const QStringList par = live("cpar");
        EXPECT_EQ(par.size(), 1);
        EXPECT_EQ(live("chal"), par);
        // The three copies come from the partner row: for "   2" the station table must hold "
        // 2" three times. value(0) gives an empty string when there is no partner row, so the
        // comparison fails instead of reading past the list.
        EXPECT_EQ(live("call"), QStringList(stations, par.value(0)));
        for (const char* f : {"mikropar.dbf", "mikrohal.dbf", "mikroall.dbf"}) {
            if (!have_program(QStringLiteral("dbview")))
                break;
            // The output is not looked at here; the exit code shows whether dbview could read the
            // table.
            QByteArray out;
            EXPECT_EQ(run_program(QStringLiteral("dbview"), {QStringLiteral("-b"), QStringLiteral("-t"), QDir(mikrodir).filePath(QString::fromLatin1(f))}, &out),
                      0)
                << f;
        }
        // The journal must be gone once the opening has succeeded, or a later opening would find a
        // change still to be undone.
        EXPECT_FALSE(QFileInfo::exists(QDir(mikrodir).filePath(QStringLiteral("qaltin_dbf.jrn"))));
        workspace::instance().close_all();
        // HasFailure also covers failures from earlier in the same test, so after the first one
        // the answer is empty.
        const bool whole = !::testing::Test::HasFailure() && par.size() == 1;
        return whole ? par.first() : QString();
    }

    temp_dir dir;
    QString root;
    QString mikrodir;
    shell::app_context ctx;
};

}  // namespace

TEST(killed_mikro_move_child, moves_in_a_loop)
{
    // The parent sets this variable for its children. In an ordinary run of the suite it is empty
    // and the test skips itself.
    const QString root = qEnvironmentVariable("QALTIN_KILLED_MIKRO_DIR");
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of killed_mikro_move";
    // The round number serves the loop and the printed lines; which partner comes next does not
    // depend on it.
    const qint64 first = qEnvironmentVariableIntValue("QALTIN_KILLED_MIKRO_FIRST");
    install_kill_point();
    register_routines();
    ui::message_recorder rec;
    shell::app_context ctx;
    set_env(ctx, root);
    mikro_karbantarto w(ctx.radioenv, ctx.cur_user);
    ASSERT_TRUE(w.database_open());
    w.database_read();
    // Counting starts after the tables are opened and read, so the kill position refers to the
    // changes of the moves.
    start_kill_count();
    const qint64 last = first + child_rounds() - 1;
    for (qint64 round = first; round <= last; ++round) {
        w.kodvaltas = QStringLiteral("VP_EKOD");
        // The target comes from the code in bak_ompar, not from the round, so a child started
        // after a kill moves on from whichever partner it finds.
        w.ompar.set(QStringLiteral("ekod"), other_partner(w.bak_ompar.value(QStringLiteral("ekod")).toString()));
        // The callback gives the same answers each round whatever the kind of change or the codes,
        // so the loop runs without a dialog.
        mikro_adatmentes(w, 1, [](key_change_kind, const QString&, const QString&, key_change_vars& v) {
            v.vreturn = 1;
            v.vossz = 1;
            v.vdup = 0;
        });
        // The recorded status is the proof that the save went through; the first message is
        // printed if it is missing.
        ASSERT_TRUE(rec.statuses().contains(QStringLiteral("Kulcsváltozás rögzítve."))) << rec.messages().value(0).text.toStdString();
        // Without this the status of an earlier round would satisfy the check of the next one.
        rec.clear();
        std::printf("moved %lld\n", static_cast<long long>(round));
        // SIGKILL throws away buffered output, so each line is flushed before the next move
        // begins.
        std::fflush(stdout);
    }
    end_kill_count();
    w.close();
}

TEST_F(killed_mikro_move, every_kill_leaves_the_partner_move_whole_or_absent)
{
    const quint32 seed = test_seed();
    SCOPED_TRACE("random seed " + std::to_string(seed) + " (QALTIN_TEST_SEED)");
    QRandomGenerator random(seed);
    const QString child = QStringLiteral("killed_mikro_move_child.*");
    const QString dir_var = QStringLiteral("QALTIN_KILLED_MIKRO_DIR=") + root;
    // Gives each run its own block of round numbers: run 0 starts at 1, run 1 at 101, run 30 at
    // 3001.
    const auto first = [](qint64 run) -> QString { return QStringLiteral("QALTIN_KILLED_MIKRO_FIRST=") + QString::number(run * 100 + 1); };
    // An uncounted kill position is useless, so a first run without a kill measures how many file
    // changes two moves make.
    const auto counted = changes_in_rounds(child, {dir_var, first(0)}, 2);
    ASSERT_TRUE(counted.ok()) << counted.error().toStdString();
    ASSERT_GT(*counted, 0);
    QString before = check_tables();
    // Two moves lead from partner 1 to 2 and back to 1.
    EXPECT_EQ(before, QStringLiteral("   1"));
    for (int kill = 1; kill <= kills_wanted && !HasFailure(); ++kill) {
        // bounded(n) gives 0 to n - 1, so adding 1 makes the position run from 1 to the measured
        // count.
        const qint64 kill_at = 1 + qint64(random.bounded(quint32(*counted)));
        SCOPED_TRACE("kill " + std::to_string(kill) + " at change " + std::to_string(kill_at));
        const auto lines = killed_child_lines(child, {dir_var, first(kill)}, kill_at);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        int finished = 0;
        // Each line beginning with "moved " adds one; the test framework's own output adds
        // nothing.
        for (const QByteArray& l : *lines)
            finished += l.startsWith("moved ");
        const QString now = check_tables();
        // Replays the finished moves: from "   1" with one finished move the partner is "   2",
        // and a second move cut off after it may have left "   2" or "   1".
        QString done = before;
        for (int i = 0; i < finished; ++i)
            done = other_partner(done);
        // The empty string that check_tables gives for disagreeing rows matches neither code.
        EXPECT_TRUE(now == done || now == other_partner(done)) << now.toStdString() << " after " << finished << " moves";
        before = now;
    }
}
