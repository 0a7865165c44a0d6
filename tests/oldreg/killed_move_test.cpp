// A licence moved between partners with its stations, frequencies and towers, in a child
// process killed with SIGKILL at a random one of its file changes: after every kill the
// next opening puts back what the cut-off change had written, an xBase reader reads every
// table, and the move is there whole or not at all.

#include "oldreg/free_tables.h"
#include "oldreg/records.h"
#include "oldreg/work_areas.h"

#include "common/kill_point.h"
#include "common/test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>

using namespace qaltin;
using namespace qaltin::oldreg;

namespace {

constexpr int stations = 3;
// With three stations this makes six frequency rows, the count check_tables expects.
constexpr int frequencies_per_station = 2;
constexpr int kills_wanted = 40;

// Odd rounds go to partner 2 and even ones to partner 1, so consecutive rounds change the partner.
// Round 0 gives "   1", which is where SetUp puts the licence.
QString partner_of(qint64 round)
{
    return round % 2 ? QStringLiteral("   2") : QStringLiteral("   1");
}

// The change marker of a round's rows: never 3, which would remove a listed frequency.
double marker_of(qint64 round)
{
    // The round can be read back by dividing by ten: round 101 gives 1012, and 1012 / 10 is 101 in
    // whole numbers. The last digit stays 2 for each round.
    return double(round * 10 + 2);
}

// Opens the tables under aliases that begin with the prefix: "s" while the fixture fills them, "c"
// while it checks them and "k" in the child. The answer of urh_dbf_open is passed on for the
// caller to judge.
int open_set(shell::app_context& ctx, const QString& root, const QString& prefix)
{
    ctx.radioenv.set_default();
    ctx.radioenv.start_dir = root;
    return urh_dbf_open(root + QStringLiteral("urhdbf"), prefix, ctx.radioenv);
}

// The alias must be open already, because the result of the search is dereferenced without a
// check.
work_area& area(const QString& alias)
{
    return *workspace::instance().find(alias);
}

// Moves the licence to the partner of the round and marks every row it touches with the round.
outcome move_licence(const QString& p, qint64 round)
{
    const QString to = partner_of(round);
    const double marker = marker_of(round);
    // The writes to all four tables go through this one transaction. A return before the commit at
    // the end leaves the round uncommitted.
    table_transaction tx;
    work_area& hal = area(p + QStringLiteral("hal"));
    // The set holds a single licence, so the first row is the one to move.
    hal.go_top();
    urhhalozat h;
    (void)h.read_from_dbf(hal.alias());  // a name: never a wrong type
    h.set(QStringLiteral("eekod"), to);
    h.set(QStringLiteral("evalt_uid"), marker);
    if (const outcome o = h.write_here(tx, hal); !o)
        return o;
    for (int id = 1; id <= stations; ++id) {
        work_area& all = area(p + QStringLiteral("all"));
        // The seek below looks for a station number, so the order by allomasid has to be chosen
        // first.
        all.set_order(QStringLiteral("allomasid"));
        // Places the table on the station's row, which read_from_dbf then reads and write_to_dbf
        // later writes back.
        all.seek(number_key(id, 10, 0));
        urhallomas a;
        (void)a.read_from_dbf(all.alias());
        a.set(QStringLiteral("aekod"), to);
        a.set(QStringLiteral("avalt_uid"), marker);
        // Reads the frequencies of the station as one list, so that each gets the marker and the
        // list is written back in one call.
        urhallomasfreki f;
        (void)f.read_from_dbf(p + QStringLiteral("fr"), id);
        for (urhfrekvencia& x : f.fr)
            x.set(QStringLiteral("fvalt_uid"), marker);
        work_area& tor = area(p + QStringLiteral("tor"));
        tor.seek(number_key(id, 10, 0));
        urhtorony t;
        (void)t.read_from_dbf(tor.alias());
        t.set(QStringLiteral("tvalt_uid"), marker);
        // Each write has to answer 1. The first other answer ends the condition, skips the
        // remaining writes and returns a failure without a commit.
        if (a.write_to_dbf(tx, all.alias()) != 1 || f.write_to_dbf(tx, p + QStringLiteral("fr"), id) != 1
            || t.write_to_dbf(tx, tor.alias()) != 1)
            return outcome::failure(QStringLiteral("a write was refused"));
    }
    // One commit for the licence, stations, frequencies and towers is what makes the round a
    // single change; committing per table would let a kill leave the tables in different rounds.
    return tx.commit();
}

// The parent's side of the test. SetUp fills a small set, child processes move the licence round
// by round, and check_tables reads from the markers which round the tables are in after a kill.
class killed_move : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slash is needed because open_set and the journal check append "urhdbf" directly to
        // the root.
        root = dir.path() + u'/';
        ui::message_recorder rec;
        // A fatal failure in SetUp keeps the test body from running on a set that was not made.
        ASSERT_EQ(open_set(ctx, root, QStringLiteral("s")), 3061);
        table_transaction tx;
        urhhalozat h;
        h.set(QStringLiteral("eekod"), QStringLiteral("   1"));
        h.set(QStringLiteral("ehkod"), QStringLiteral("  1"));
        h.set(QStringLiteral("eeszam"), QStringLiteral("L-1"));
        // This is marker_of(0), and 2 / 10 is 0, so the licence row reads as round 0, whose
        // partner is the "   1" written above.
        h.set(QStringLiteral("evalt_uid"), 2.0);
        ASSERT_EQ(h.write_to_dbf(tx, QStringLiteral("shal")), 1);
        for (int id = 1; id <= stations; ++id) {
            urhallomas a;
            a.set(QStringLiteral("aekod"), QStringLiteral("   1"));
            a.set(QStringLiteral("ahkod"), QStringLiteral("  1"));
            a.set(QStringLiteral("aeszam"), QStringLiteral("L-1"));
            // Right-aligns the number in three characters, so station 1 becomes "  1".
            a.set(QStringLiteral("aakod"), QStringLiteral("%1").arg(id, 3));
            a.set(QStringLiteral("allomasid"), double(id));
            a.set(QStringLiteral("varos"), QStringLiteral("Győr"));
            ASSERT_EQ(a.write_to_dbf(tx, QStringLiteral("sall")), 1);
            for (int k = 0; k < frequencies_per_station; ++k) {
                urhfrekvencia f;
                f.set(QStringLiteral("allomasid"), double(id));
                // Gives each row its own frequency: station 1 gets 151.0 and 151.125, station 3
                // gets 153.0 and 153.125. Eighths are exact in binary, so the sums carry no
                // rounding error.
                f.set(QStringLiteral("afr"), 150.0 + id + k / 8.0);
                f.set(QStringLiteral("vfr"), 155.0 + id + k / 8.0);
                ASSERT_EQ(f.write_to_dbf(tx, QStringLiteral("sfr")), 1);
            }
            urhtorony t;
            t.set(QStringLiteral("allomasid"), double(id));
            ASSERT_EQ(t.write_to_dbf(tx, QStringLiteral("stor")), 1);
        }
        ASSERT_TRUE(tx.commit());
        // The tables are closed so that each child, and check_tables after it, opens them afresh
        // from the files.
        workspace::instance().close_all();
    }
    void TearDown() override { workspace::instance().close_all(); }

    // Opens the set (which undoes a cut-off change) and answers the round whose marker every
    // row carries (0 before the first), -1 when the rows disagree.
    qint64 check_tables()
    {
        ui::message_recorder rec;
        EXPECT_EQ(open_set(ctx, root, QStringLiteral("c")), 3060);
        EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
        // Describes what to compare in one table: the field with the marker, the field with the
        // partner if it has one, and the number of rows.
        struct table_marker {
            const char* alias;
            const char* marker;
            const char* partner;  // empty: none
            int rows;
        };
        const table_marker tables[] = {
            {"chal", "evalt_uid", "eekod", 1},
            {"call", "avalt_uid", "aekod", stations},
            {"cfr", "fvalt_uid", "", stations * frequencies_per_station},
            {"ctor", "tvalt_uid", "", stations},
        };
        // Collects the distinct rounds over all tables. A whole move leaves exactly one; a
        // half-written one would leave two, for example 101 and 102.
        QSet<qint64> markers;
        for (const auto& t : tables) {
            table_image& img = area(QString::fromLatin1(t.alias)).image();
            // The count includes deleted rows, and the loop below accepts none of those, so a move
            // has to rewrite the rows in place without adding or deleting any.
            EXPECT_EQ(img.row_count(), t.rows) << t.alias;
            const int m = img.field(QString::fromLatin1(t.marker));
            // The frequency and tower tables have no partner field, and -1 makes the loop skip the
            // partner check for them.
            const int p = *t.partner ? img.field(QString::fromLatin1(t.partner)) : -1;
            for (int r = 0; r < img.row_count(); ++r) {
                EXPECT_FALSE(img.deleted(r)) << t.alias;
                const qint64 marker = img.row(r)[m].toLongLong();
                // Whole-number division drops the final 2, so 1012 gives 101.
                const qint64 round = marker / 10;
                markers.insert(round);
                if (p >= 0) {
                    // Ties the partner to the marker: a row marked with round 101 must belong to "
                    // 2", since 101 is odd.
                    EXPECT_EQ(img.row(r)[p].toString(), partner_of(round)) << t.alias;
                }
            }
            if (qaltin::testing::have_program(QStringLiteral("dbview"))) {
                QByteArray out;
                EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("dbview"), {QStringLiteral("-b"), QStringLiteral("-D"), img.path()}, &out),
                          0)
                    << t.alias;
                // Counts one line per row in what dbview prints. Empty lines and Qt's own
                // QStandardPaths warnings are left out, as they would spoil the count.
                int lines = 0;
                for (const QByteArray& l : out.split('\n'))
                    lines += !l.isEmpty() && !l.startsWith("QStandardPaths");
                EXPECT_EQ(lines, t.rows) << t.alias << ": " << out.toStdString();
            }
        }
        // Checked while the set is still open: a successful opening must leave no journal behind.
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("urhdbf/qaltin_dbf.jrn")));
        workspace::instance().close_all();
        // An empty set fails here too, so the answer is -1 both for no rows and for rows from
        // different rounds.
        EXPECT_EQ(markers.size(), 1);
        return markers.size() == 1 ? *markers.begin() : -1;
    }

    qaltin::testing::temp_dir dir;
    QString root;
    shell::app_context ctx;
};

}  // namespace

// The child's side: it repeats the move in consecutive rounds until the rounds run out or the kill
// comes. Without the directory variable from the parent it skips itself.
TEST(killed_move_child, moves_in_a_loop)
{
    const QString root = qEnvironmentVariable("QALTIN_KILLED_MOVE_DIR");
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of killed_move";
    const qint64 first = qEnvironmentVariableIntValue("QALTIN_KILLED_MOVE_FIRST");
    // Installed before the tables are opened, but the counting starts after that, so the kill
    // position refers to the moves.
    qaltin::testing::install_kill_point();
    ui::message_recorder rec;
    shell::app_context ctx;
    ASSERT_GT(open_set(ctx, root, QStringLiteral("k")), 0);
    qaltin::testing::start_kill_count();
    // The last round is included: with first 101 and three rounds the loop makes 101, 102 and 103.
    const qint64 last = first + qaltin::testing::child_rounds() - 1;
    for (qint64 round = first; round <= last; ++round) {
        const outcome o = move_licence(QStringLiteral("k"), round);
        ASSERT_TRUE(o) << o.error().toStdString();
        std::printf("moved %lld\n", static_cast<long long>(round));
        // The parent takes the last printed round as finished, so the line must leave the buffer
        // before a kill can discard it.
        std::fflush(stdout);
    }
    qaltin::testing::end_kill_count();
}

// A run without a kill measures the file changes of three rounds. Each later child is killed at a
// random one of them, and the round found in the tables is compared with the last one the child
// reported.
TEST_F(killed_move, every_kill_leaves_the_move_whole_or_absent)
{
    const quint32 seed = qaltin::testing::test_seed();
    SCOPED_TRACE("random seed " + std::to_string(seed) + " (QALTIN_TEST_SEED)");
    QRandomGenerator random(seed);
    const QString child = QStringLiteral("killed_move_child.*");
    const QString dir_var = QStringLiteral("QALTIN_KILLED_MOVE_DIR=") + root;
    // Run 0 starts at round 1, run 1 at 101 and run 40 at 4001. A run makes far fewer than a
    // hundred rounds, so a marker belongs to one run alone.
    const auto first = [](qint64 run) -> QString { return QStringLiteral("QALTIN_KILLED_MOVE_FIRST=") + QString::number(run * 100 + 1); };
    const auto counted = qaltin::testing::changes_in_rounds(child, {dir_var, first(0)}, 3);
    ASSERT_TRUE(counted.ok()) << counted.error().toStdString();
    ASSERT_GT(*counted, 0);
    // The counting run makes rounds 1, 2 and 3 and is not killed, so the tables must stand at
    // round 3.
    EXPECT_EQ(check_tables(), 3);
    qint64 before = 3;
    for (int kill = 1; kill <= kills_wanted && !HasFailure(); ++kill) {
        // bounded(n) gives 0 to n - 1; adding 1 gives a position from 1 to the measured count.
        const qint64 kill_at = 1 + qint64(random.bounded(quint32(*counted)));
        SCOPED_TRACE("kill " + std::to_string(kill) + " at change " + std::to_string(kill_at));
        const auto lines = qaltin::testing::killed_child_lines(child, {dir_var, first(kill)}, kill_at);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        // Stays -1 when the child was killed before it could report a move.
        qint64 finished = -1;
        for (const QByteArray& l : *lines)
            if (l.startsWith("moved "))
                finished = l.mid(6).toLongLong();
        const qint64 now = check_tables();
        // The last finished move is there; the one cut off is there whole or not at all.
        const qint64 done = finished >= 0 ? finished : before;
        // If 201 was reported, the move cut off is 202. If nothing was reported in run 2, it is
        // that run's first round, 201, and the tables may also still be where the run before left
        // them.
        const qint64 cut_off = finished >= 0 ? finished + 1 : kill * 100 + 1;
        EXPECT_TRUE(now == done || now == cut_off) << "marker " << now << ", finished " << done;
        // The next child may be killed during its first move, and then this is the round that must
        // still be there.
        before = now;
    }
}
