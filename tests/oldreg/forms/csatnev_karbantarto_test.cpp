// The channel-name window: its headers' colours after each click, the row added below the
// last one, the first row typed into the table made from the empty template, and the grid
// that stays read-only without the save right.

#include "oldreg/channels/forms/csatnev_karbantarto.h"
#include "oldreg/free_tables.h"

#include "common/main_window_support.h"
#include "common/test_support.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;

namespace {

// Runs the channel-name window on a real two-row table in a temporary reference directory and
// checks both what the grid shows and what reaches the file. Edits go through the grid's model or
// through simulated keys, and a separate reader or dbview then looks at the table on disk. Column
// 0 of the grid is the delete mark, so the table's fields start at column 1. The window holds its
// table open in the shared workspace under one alias, which is why a second window is refused and
// why the teardown closes everything.
class channel_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        // This value includes the save right; the test of the read-only grid replaces it with 1.
        ctx.cur_user.jog = 63;
        const QString refdir = dir.file(QStringLiteral("refdbf"));
        ASSERT_TRUE(QDir().mkpath(refdir));
        path = QDir(refdir).filePath(QStringLiteral("csatornanev.dbf"));
        dbf::write_options o;
        o.kind = dbf::dialect::foxpro2;
        o.code_page = 1250;
        // The rows are stored against the order of both sort columns, MIKRO-CSAT before CH2, so a
        // sort has to move them to pass. The second and third fields hold the largest value with
        // five digits and five decimals, which shows whether the grid cuts it.
        ASSERT_TRUE(dbf::write_table(path, *oldreg::oldreg_catalogue().table(QStringLiteral("csatornanev")),
                                     {{QStringLiteral("MIKRO-CSAT"), 99999.99999, 99999.99999, QStringLiteral("F"),
                                       QStringLiteral("28M0"), QStringLiteral("M"), QStringLiteral("Árvíztűrő Tükörfúrók")},
                                      {QStringLiteral("CH2"), 7000.5, 7100.5, QStringLiteral("A"), QStringLiteral("14M0"),
                                       QStringLiteral("U"), QStringLiteral("Felhasználó")}},
                                     o));
    }
    // The workspace outlives the test, so a table left open would make the next test's window
    // refuse to open.
    void TearDown() override { oldreg::workspace::instance().close_all(); }
    // Reads the file anew and not the window's model, so a row counts only once it is written. A
    // table that cannot be opened counts as 0.
    quint32 stored_count() const
    {
        auto r = dbf::reader::open(path);
        return r ? (*r)->record_count() : 0;
    }

    temp_dir dir;
    shell::app_context ctx;
    QString path;
    ui::message_recorder messages;
};

TEST_F(channel_window, the_clicked_sort_header_turns_red_and_the_other_green)
{
    oldreg::csatnev_karbantarto w;
    ASSERT_TRUE(w.opened());
    QAbstractItemModel* m = w.grid()->model();
    auto colour = [m](int section) { return m->headerData(section, Qt::Horizontal, Qt::ForegroundRole); };
    // Before the first click neither sort header has a colour of its own, so the window does not
    // claim a sort by either column.
    EXPECT_FALSE(colour(1).isValid());
    EXPECT_FALSE(colour(2).isValid());
    w.sort_by_column(2);
    EXPECT_EQ(colour(2).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(colour(1).value<QColor>(), QColor(0, 255, 0));
    // By the second column 7000.5 comes before 99999.99999, so CH2 leads. By name it leads too,
    // and the two checks after the next sort confirm the order of both rows.
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("CH2"));
    w.sort_by_column(1);
    EXPECT_EQ(colour(1).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(colour(2).value<QColor>(), QColor(0, 255, 0));
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("CH2"));
    EXPECT_EQ(m->index(1, 1).data().toString(), QStringLiteral("MIKRO-CSAT"));
    EXPECT_EQ(m->index(1, 2).data().toString(), QStringLiteral("99999.99999"));
    EXPECT_EQ(m->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Sáv.szél."));
    EXPECT_EQ(m->index(0, 5).data(Qt::ToolTipRole).toString(), QStringLiteral("Sávszélesség 4 karaktere"));
}

// A new row lives only in the grid until something is typed into it. The second Down therefore
// adds nothing while the blank row waits, and the file grows to three records only with the first
// value.
TEST_F(channel_window, moving_below_the_last_row_adds_a_row_and_the_mark_deletes)
{
    oldreg::csatnev_karbantarto w;
    ASSERT_TRUE(w.opened());
    w.show();
    QAbstractItemModel* m = w.grid()->model();
    w.grid()->setCurrentIndex(m->index(1, 1));
    QTest::keyClick(w.grid(), Qt::Key_Down);
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(w.grid()->currentIndex().row(), 2);
    QTest::keyClick(w.grid(), Qt::Key_Down);
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_TRUE(m->setData(m->index(2, 1), QStringLiteral("UJ"), Qt::EditRole));
    EXPECT_EQ(stored_count(), 3u);
    // Ticking column 0 deletes at once: the row leaves the grid, while the record stays in the
    // file with its deleted flag set.
    EXPECT_TRUE(m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(m->rowCount(), 2);
    auto r = dbf::reader::open(path);
    ASSERT_TRUE(r);
    EXPECT_TRUE((*r)->deleted(1));
}

// Types into the cell as a user does: the first key opens its editor, the rest goes to it.
void type_into(QTableView* grid, const QModelIndex& cell, const QString& text)
{
    grid->setCurrentIndex(cell);
    // The focus is asked for again before each key, because the first one opens the editor and
    // moves the focus there. Sending the whole text to the grid would bypass the editor.
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : grid, QString(c));
    // Return closes the editor and hands its text to the model, and the pending events are then
    // run so that the editor is gone before the next cell is typed into.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
}

// With no table in the reference directory the window makes one from the template, which here has
// the structure and no rows. The grid still needs a line to type into, so it shows one that the
// file does not have.
TEST_F(channel_window, the_first_row_of_the_empty_template_is_typed_and_stored)
{
    // A fresh install: no table in the reference directory, the template's has no rows.
    ASSERT_TRUE(QFile::remove(path));
    const QString minta = ctx.radioenv.dir_path(ctx.radioenv.mintadir);
    ASSERT_TRUE(QDir().mkpath(minta));
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    o.code_page = 1250;
    ASSERT_TRUE(dbf::write_table(QDir(minta).filePath(QStringLiteral("csatornanev.dbf")),
                                 *oldreg::oldreg_catalogue().table(QStringLiteral("csatornanev")), {}, o));
    oldreg::csatnev_karbantarto w;
    ASSERT_TRUE(w.opened());
    w.show();
    // Typing depends on the keyboard focus, which a window that is not yet on the screen cannot be
    // relied on to have.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.grid()->setFocus();
    QAbstractItemModel* m = w.grid()->model();
    ASSERT_EQ(m->rowCount(), 1) << "the empty row to type into";
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Insert})
        QTest::keyClick(w.grid(), key);
    EXPECT_EQ(m->rowCount(), 1) << "one empty row at a time";
    EXPECT_EQ(stored_count(), 0u) << "an empty row is not stored";

    type_into(w.grid(), m->index(0, 1), QStringLiteral("ELSO"));
    EXPECT_EQ(stored_count(), 1u);
    // The number is typed with a decimal comma, as a Hungarian user does, and must be stored with
    // a point: 7425,12345 becomes 7425.12345.
    type_into(w.grid(), m->index(0, 2), QStringLiteral("7425,12345"));
    EXPECT_EQ(stored_count(), 1u) << "the stored row is changed, not added again";
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().value(0).text.toStdString();

    if (!have_program(QStringLiteral("dbview")))
        GTEST_SKIP() << "dbview is not installed";
    QByteArray out;
    ASSERT_EQ(run_program(QStringLiteral("dbview"), {QStringLiteral("-b"), QStringLiteral("-t"), path}, &out), 0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    // One record in the file shows that the second value went into the row made by the first and
    // did not start another.
    ASSERT_EQ(lines.size(), 1) << out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("ELSO")) << out.toStdString();
    EXPECT_TRUE(lines[0].contains("7425.12345")) << out.toStdString();
}

TEST_F(channel_window, insert_adds_the_empty_row_at_the_end)
{
    oldreg::csatnev_karbantarto w;
    ASSERT_TRUE(w.opened());
    w.show();
    QAbstractItemModel* m = w.grid()->model();
    w.grid()->setCurrentIndex(m->index(0, 3));
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    ASSERT_EQ(m->rowCount(), 3);
    // The cursor keeps its column: from row 0, column 3 it goes to column 3 of the new last row,
    // index 2. The file still has two records, as the row is blank.
    EXPECT_EQ(w.grid()->currentIndex(), m->index(2, 3));
    EXPECT_EQ(stored_count(), 2u);
}

// Every way of changing the table has to be shut: editing a cell, ticking the delete mark, and
// moving below the last row, which would otherwise add one.
TEST_F(channel_window, without_the_save_right_the_grid_is_read_only)
{
    ctx.cur_user.jog = 1;
    oldreg::csatnev_karbantarto w;
    ASSERT_TRUE(w.opened());
    QAbstractItemModel* m = w.grid()->model();
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsUserCheckable);
    w.grid()->setCurrentIndex(m->index(1, 1));
    QTest::keyClick(w.grid(), Qt::Key_Down);
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(stored_count(), 2u);
}

// The refused window must not close the table of the first, so the alias is still open after the
// attempt.
TEST_F(channel_window, a_second_window_is_refused_and_does_not_open)
{
    oldreg::csatnev_karbantarto first;
    ASSERT_TRUE(first.opened());
    oldreg::csatnev_karbantarto second;
    EXPECT_FALSE(second.opened());
    EXPECT_TRUE(messages.saw(QStringLiteral("Jelenleg valami használja a Csatornanev.dbf állományt!")));
    EXPECT_TRUE(oldreg::workspace::instance().is_open(QStringLiteral("nycsatnev")));
}

// Its menu entry opens it modeless: a window of the main window's area, the program going on
// beside it; closing it closes its table.
TEST_F(channel_window, the_menu_opens_it_modeless_in_the_main_windows_area)
{
    oldreg::register_channel_forms();
    shown_main_window main(1366, 768);
    QString modal;
    // A modal dialog would keep the opening call from returning. The timer fires inside the
    // dialog's own event loop, notes its name and closes it, so the test fails instead of hanging.
    QTimer::singleShot(0, [&modal] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            modal = w->objectName();
            w->close();
        }
    });
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("csatnev_karbantarto"), main.window()));
    // In the modeless case the timer has not fired yet. It runs here, while the variable it writes
    // to still exists.
    QApplication::processEvents();
    EXPECT_EQ(modal, QString()) << "it opened modal";
    ASSERT_EQ(main.area()->subWindowList().size(), 1);
    QPointer<QMdiSubWindow> sub = main.area()->subWindowList().first();
    auto* w = sub->findChild<oldreg::csatnev_karbantarto*>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_TRUE(oldreg::workspace::instance().is_open(QStringLiteral("nycsatnev")));
    // A second opening while it is open is refused by the table, and adds no window.
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("csatnev_karbantarto"), main.window()));
    // The opening call answers true even though the table refuses, so the number of windows is
    // what shows the refusal.
    EXPECT_EQ(main.area()->subWindowList().size(), 1);
    sub->close();
    // Closing only schedules the deletion, and plain event processing does not carry it out at
    // this level. Sending the deferred deletions by hand destroys the window now, and its table
    // closes with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull());
    EXPECT_FALSE(oldreg::workspace::instance().is_open(QStringLiteral("nycsatnev")));
}

}  // namespace
