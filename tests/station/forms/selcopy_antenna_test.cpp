// The antenna tick list window: ticks shown from the list, its captions by mode, a header
// click ticks every row and a right click clears them, and its confirmation writes the ticks
// or, when the write fails, stays open and says why; leaving writes nothing.

#include "registry_test_env.h"

#include "station/antenna/antenna_imports.h"
#include "station/antenna/forms/selcopy_antenna.h"

#include "common/test_support.h"
#include "platform/db/database.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace qaltin::station {
namespace {

// The test and the window work on the same database handle, so the table can be read, or made to
// refuse writes, while a window is in use.
class TickListWindow : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        // The result is checked before it is dereferenced. The two rows inserted next differ only
        // in their tick, the ticked one first, which is the order the window is expected to show.
        auto made = create_work_table(ctx.radioenv, antenna_list_def());
        ASSERT_TRUE(made.ok());
        list = *made;
        for (const bool ticked : {true, false})
            ASSERT_TRUE(list.insert(antenna_list_def(), {{"masol", ticked}, {"nev", QStringLiteral("A")}}));
    }
    // Counts the ticks stored in the table, not those shown. A failed query gives -1, so it cannot
    // pass for a list without ticks.
    qint64 ticked()
    {
        auto q = list.exec(QStringLiteral("SELECT count(*) FROM tmpantennalist WHERE masol"));
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    db::database list;
};

// Two windows are opened one after the other on the same table. The first stores both ticks, which
// gives the second a known state that its refused write must leave untouched.
TEST_F(TickListWindow, ConfirmWritesTheTicksAndAFailedWriteKeepsTheListOpen)
{
    {
        qupla_selcopy_antenna dlg(nullptr, list);
        ASSERT_EQ(dlg.model()->rowCount(), 2);
        EXPECT_EQ(dlg.model()->item(0, 0)->checkState(), Qt::Checked);
        EXPECT_EQ(dlg.model()->item(1, 0)->checkState(), Qt::Unchecked);
        dlg.tick_all(true);
        dlg.confirm();
        EXPECT_EQ(dlg.win_return(), 1);
        EXPECT_EQ(ticked(), 2);
    }
    // From here on each UPDATE of the table is aborted. A temporary trigger exists only on the
    // connection that created it, so it works because the window writes through the handle it was
    // given.
    ASSERT_TRUE(list.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON tmpantennalist "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    qupla_selcopy_antenna dlg(nullptr, list, QStringLiteral("AntDel"));
    dlg.tick_all(false);
    dlg.confirm();
    // The return value stays at -1, the same as after leaving the window. The table still counts
    // two ticks although the window had cleared both.
    EXPECT_EQ(dlg.win_return(), -1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült a kijelölést menteni")));
    EXPECT_EQ(ticked(), 2);
}

}  // namespace
}  // namespace qaltin::station

using namespace qaltin;
using namespace qaltin::station;

namespace {

// A table of three antennas in its own directory. The directory is declared before the database,
// so the database is destroyed first and the files are removed after it.
struct antenna_list {
    qaltin::testing::temp_dir dir;
    db::database db;
    antenna_list()
    {
        db = *db::database::open(db::directory_tables_path(dir.path()));
        EXPECT_TRUE(db.create_table(antenna_list_def()).ok());
        int id = 1;
        // The values in braces are evaluated from left to right, so id == 2 is tested before id++
        // raises it. Only "Dipól" is ticked, and the antid values are 10, 20 and 30.
        for (const char* nev : {"Yagi", "Dipól", "Panel"})
            EXPECT_TRUE(db.insert(antenna_list_def(), {{"masol", id == 2}, {"nev", nev}, {"tipus", "T"}, {"antid", 10 * id++}})
                            .ok());
    }
    // Reads the ticks in the order the rows were inserted. A failed query gives an empty list,
    // which equals none of the three-element lists it is compared with.
    QList<bool> stored_ticks() const
    {
        QList<bool> out;
        auto q = db.exec(QStringLiteral("SELECT masol FROM tmpantennalist ORDER BY rowid"));
        while (q && q->next())
            out.append(q->value(0).toBool());
        return out;
    }
};

QList<bool> shown_ticks(const qupla_selcopy_antenna& list)
{
    QList<bool> out;
    for (int r = 0; r < list.model()->rowCount(); ++r)
        out.append(list.model()->item(r, 0)->checkState() == Qt::Checked);
    return out;
}

QHeaderView* header(const qupla_selcopy_antenna& list)
{
    return list.findChild<QTableView*>(QStringLiteral("Grid1"))->horizontalHeader();
}

// A point five pixels inside the tick column's head, in the coordinates of the header's viewport,
// as the simulated clicks need it.
QPoint tick_head(QHeaderView* h)
{
    return QPoint(h->sectionViewportPosition(0) + 5, h->height() / 2);
}

}  // namespace

TEST(selcopy_antenna, CaptionsFollowTheMode)
{
    const struct {
        // The space before "Másolandó" belongs to the expected title; the comparison is exact.
        const char *mode, *title, *button, *tick;
    } cases[] = {{"", " Másolandó antennák kijelölése", "Másolás", "Másol"},
                 {"AntDel", "Törölhető antennák kijelölése", "Törlés", "Törlendő"}};
    for (const auto& c : cases) {
        antenna_list l;
        qupla_selcopy_antenna list(nullptr, l.db, QString::fromLatin1(c.mode));
        EXPECT_EQ(list.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(list.findChild<QPushButton*>(QStringLiteral("pb_copy"))->text(), QString::fromUtf8(c.button));
        EXPECT_EQ(list.model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8(c.tick));
        EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Név"));
        EXPECT_EQ(list.model()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("Ant.Id"));
        EXPECT_EQ(shown_ticks(list), (QList<bool>{false, true, false})) << "the list's own ticks";
    }
}

TEST(selcopy_antenna, HeaderClicksTickAndClearEveryRowAndTheButtonsAnswer)
{
    antenna_list l;
    {
        qupla_selcopy_antenna list(nullptr, l.db);
        list.show();
        // The clicks are aimed at header positions, so the window must be on screen and laid out
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QHeaderView* h = header(list);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, tick_head(h));
        EXPECT_EQ(shown_ticks(list), (QList<bool>{true, true, true}));
        // The right click is delivered as a context menu event, built by hand with both its local
        // and its global position.
        QContextMenuEvent right(QContextMenuEvent::Mouse, tick_head(h), h->viewport()->mapToGlobal(tick_head(h)));
        QApplication::sendEvent(h->viewport(), &right);
        EXPECT_EQ(shown_ticks(list), (QList<bool>{false, false, false}));
        // A click on another column's head ticks nothing.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
        EXPECT_EQ(shown_ticks(list), (QList<bool>{false, false, false}));
        // One tick set by hand after the clearing makes the stored result differ both from the
        // starting ticks and from what a header click leaves.
        list.model()->item(2, 0)->setCheckState(Qt::Checked);
        list.findChild<QPushButton*>(QStringLiteral("pb_copy"))->click();
        EXPECT_EQ(list.win_return(), 1);
    }
    EXPECT_EQ(l.stored_ticks(), (QList<bool>{false, false, true}));

    qupla_selcopy_antenna left(nullptr, l.db);
    // All three ticks are set in the window only. The table must still hold what the earlier
    // confirmation wrote.
    left.tick_all(true);
    left.findChild<QPushButton*>(QStringLiteral("pb_kilep"))->click();
    EXPECT_EQ(left.win_return(), -1);
    EXPECT_EQ(l.stored_ticks(), (QList<bool>{false, false, true})) << "leaving writes no tick";
}
