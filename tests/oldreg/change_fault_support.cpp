/*
 * Runs a caller's change once undisturbed to learn which tables it writes and in what order, then
 * again from a fresh registry for each fault and each chosen table. File digests taken before and
 * after decide whether the tables were really put back, and the recorded messages whether the user
 * was told so. The callbacks have to come in the order reset, dir, run, because a reset may move
 * the registry to another directory. Two helpers at the end build ready-made callbacks from an
 * opener and closer.
 */
#include "change_fault_support.h"

#include "common/dbf_faults.h"
#include "oldreg/work_areas.h"
#include "platform/dbf/journal.h"
#include "platform/message.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

namespace qaltin::testing {

namespace {

// The tables and their companions: what a change may touch.
QMap<QString, QByteArray> table_digests(const QString& dir)
{
    // Journals are kept in the comparison, so one left behind shows up as a difference. Other
    // files may change freely. The suffixes are compared in lower case only.
    QMap<QString, QByteArray> out = file_digests(dir);
    for (auto it = out.begin(); it != out.end();) {
        const QString ext = QFileInfo(it.key()).suffix();
        if (ext == u"dbf" || ext == u"cdx" || ext == u"fpt" || ext == u"jrn")
            ++it;
        else
            it = out.erase(it);
    }
    return out;
}

QString messages_of(const ui::message_recorder& rec)
{
    QStringList texts;
    for (const ui::message_request& m : rec.messages())
        texts << m.text;
    return texts.join(QStringLiteral("\n--\n"));
}

}  // namespace

void expect_faults_told_truly(const change_under_fault& c)
{
    c.reset();
    QStringList order;
    {
        ui::message_recorder rec(c.answer);
        written_tables w;
        c.run();
        order = w.paths();
        ASSERT_FALSE(order.isEmpty()) << "the change wrote no table: " << messages_of(rec).toStdString();
    }
    // By name: a fresh registry may stand in a new directory.
    QStringList targets;
    // For tables A, B, C written in that order the targets are B and C; for A, B just B; for a
    // single table that one.
    if (order.size() > 1)
        targets << QFileInfo(order[1]).fileName();
    if (!targets.contains(QFileInfo(order.last()).fileName()))
        targets << QFileInfo(order.last()).fileName();

    struct fault_case {
        const char* what;
        dbf_fault::where where;
    };
    for (const fault_case& f : {fault_case{"at open", dbf_fault::at_open}, fault_case{"at write", dbf_fault::at_write},
                                fault_case{"roll-back fails", dbf_fault::at_roll_back}}) {
        for (const QString& name : targets) {
            // A change of one table has nothing written before it to put back.
            if (f.where == dbf_fault::at_roll_back && name == QFileInfo(order.first()).fileName())
                continue;
            SCOPED_TRACE(std::string(f.what) + ", " + name.toStdString());
            c.reset();
            // Taken after the reset, whose files are the state to return to, and before the fault
            // is laid on the table.
            const auto before = table_digests(c.dir());
            ui::message_recorder rec(c.answer);
            dbf_fault fault(QDir(c.dir()).filePath(name), f.where);
            if (!fault.unavailable().isEmpty())
                GTEST_SKIP() << fault.unavailable().toStdString();
            c.run();
            // Without this check a change that never touched the table would pass as correctly
            // handled.
            EXPECT_TRUE(fault.met());
            // Lifted before the files are compared, and before the reopening, which has to be able
            // to write the table again.
            fault.release();
            const QString said = messages_of(rec);
            EXPECT_TRUE(said.contains(name)) << said.toStdString();
            if (f.where == dbf_fault::at_roll_back) {
                EXPECT_TRUE(said.contains(dbf::half_done_text())) << said.toStdString();
                EXPECT_TRUE(said.contains(QStringLiteral("félbemaradt"))) << said.toStdString();
                EXPECT_FALSE(said.contains(c.nothing_written)) << said.toStdString();
                EXPECT_TRUE(dbf::has_journal(c.dir()));
                c.reopen();
            } else {
                EXPECT_TRUE(said.contains(c.nothing_written)) << said.toStdString();
                EXPECT_FALSE(said.contains(QStringLiteral("félbemaradt"))) << said.toStdString();
            }
            EXPECT_FALSE(dbf::has_journal(c.dir()));
            EXPECT_EQ(table_digests(c.dir()), before);
        }
    }
}

std::function<void()> opening_of(const QString& dir, const shell::radiokornyezet& env, set_opener open, set_closer close)
{
    // Both dir and env are captured by reference, so they have to outlive the returned function.
    return [&dir, &env, open, close] {
        EXPECT_GT(open(dir, QStringLiteral("n"), env), 0);
        (void)close(QStringLiteral("n"));
    };
}

std::function<void()> empty_set_in(const QString& dir, const shell::radiokornyezet& env, set_opener open, set_closer close)
{
    return [&dir, &env, open, close] {
        // The work areas are closed first, so no table is still open when its directory is
        // removed.
        oldreg::workspace::instance().close_all();
        QDir(dir).removeRecursively();
        ui::message_recorder rec;
        ASSERT_GT(open(dir, QStringLiteral("e"), env), 0);
        (void)close(QStringLiteral("e"));
    };
}

}  // namespace qaltin::testing
