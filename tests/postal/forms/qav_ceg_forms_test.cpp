// The provider windows as a person uses them: clicks on the list's headers, typing into the
// search box, a new company entered through the edit window that the list opens, a refused
// save that keeps what was typed, and the default-provider dialog.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/base/forms/qav_ceg_forms.h"
#include "postal/base/forms/qav_list_window.h"

#include "platform/db/alias_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::click_header;
using qaltin::testing::qav_program;
using qaltin::testing::when_modal;

namespace {

// Drives the provider list, its selecting mode, the edit window and the default-provider dialog
// with clicks and keystrokes, and checks what reaches the widgets, the database and the shared
// radioenv settings. Each test builds the fixture and enters its companies before it opens a
// window. The list and the dialog work under a named alias that must be free when they open and is
// released when they close; the tests look it up in the alias registry. The edit window is tested
// both from the list and alone, where a refused save must leave the input and the files as they
// were.
struct forms : qav_program {
    forms() { register_ceg_forms(); }
};

// Reads the first column as the grid displays it, which makes row order easy to check after each
// sort.
QString grid_text(QTableView* grid, int row)
{
    return grid->model()->index(row, 0).data().toString();
}

TEST(qav_ceg_list_window, header_clicks_search_and_a_new_company)
{
    forms t;
    // Entered in reverse name order, so finding Alfa first proves the list sorts and does not just
    // follow insertion.
    t.company(QStringLiteral("Béta"), 2);
    t.company(QStringLiteral("Alfa"), 1);
    ui::message_recorder rec(ui::id_yes);
    qav_list_window w(qav_ceg_list_def());
    ASSERT_FALSE(w.kileptetes());
    w.show();
    // The header clicks and keystrokes below need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* grid = w.findChild<QTableView*>(QStringLiteral("grd_list"));
    auto* search = w.findChild<QLineEdit*>(QStringLiteral("searchstring"));
    auto* order = w.findChild<QLabel*>(QStringLiteral("lb_tabla_sorrend"));
    // findChild gives null for an unknown name, so all three are checked before they are used.
    ASSERT_TRUE(grid && search && order);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Szolgáltató cégadatok megtekintése, karbantartása"));
    EXPECT_EQ(order->text(), QStringLiteral("Szolgáltató cégjegyzék szerinti rövid neve"));
    EXPECT_TRUE(grid->isColumnHidden(1));
    EXPECT_TRUE(grid->isColumnHidden(2));
    // The key is padded to 30 characters: "Alfa" is followed by 26 blanks.
    EXPECT_EQ(search->text(), QStringLiteral("Alfa").leftJustified(30));
    EXPECT_EQ(search->selectedText(), search->text()) << "typing replaces the first row's key";
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
              qav_list_model::tabla_hbc_aktiv());

    // A right click on the header turns the order round; the colour stays.
    click_header(grid, 0, Qt::RightButton);
    EXPECT_EQ(grid_text(grid, 0), QStringLiteral("Béta"));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
              qav_list_model::tabla_hbc_aktiv());
    // A left click builds the key again, ascending.
    click_header(grid, 0, Qt::LeftButton);
    EXPECT_EQ(grid_text(grid, 0), QStringLiteral("Alfa"));

    // Typing finds the row in the grid.
    search->setFocus();
    // Selecting everything makes the typed letter replace the padded key; otherwise it would be
    // added to the existing text.
    search->selectAll();
    // A lower-case "b" has to find "Béta", so the search ignores case; in ascending order that is
    // row 1.
    QTest::keyClicks(search, QStringLiteral("b"));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(search->text(), QStringLiteral("b"));

    // "Új cég" opens the edit window; its save comes back into the list, in its place.
    when_modal([](QWidget* m) {
        m->findChild<QLineEdit*>(QStringLiteral("tb_cegnev"))->setText(QStringLiteral("Aranyhal Posta"));
        m->findChild<QLineEdit*>(QStringLiteral("tb_quva_cegid"))->setText(QStringLiteral("33"));
        m->findChild<QCheckBox*>(QStringLiteral("cb_jel_epsznh"))->setChecked(true);
        // A successful save closes the edit window, which lets the click on "pb_new" below return.
        m->findChild<QPushButton*>(QStringLiteral("pb_ok"))->click();
    });
    w.findChild<QPushButton*>(QStringLiteral("pb_new"))->click();
    ASSERT_EQ(grid->model()->rowCount(), 3);
    // "Aranyhal Posta" sorts after "Alfa" and before "Béta", so it belongs in row 1, and that row
    // must also become the current one.
    EXPECT_EQ(grid_text(grid, 1), QStringLiteral("Aranyhal Posta"));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ceg WHERE cegnev = 'Aranyhal Posta' AND quva_cegid = 33")), 1);

    // Closing the list has to free its alias, or the next list would find it in use.
    w.findChild<QPushButton*>(QStringLiteral("pb_esc"))->click();
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("ew_ceglist")));
}

TEST(qav_ceg_list_window, closes_at_once_while_its_work_table_is_in_use)
{
    forms t;
    // Takes the alias before the window is built and holds it until the test ends, so the
    // constructor meets a work area already in use.
    db::alias_guard held(QStringLiteral("ew_ceglist"));
    ui::message_recorder rec;
    qav_list_window w(qav_ceg_list_def());
    // The refusal is known as soon as the constructor is done: a caller must test this before
    // showing the window, and the result stays 0.
    EXPECT_TRUE(w.kileptetes());
    EXPECT_EQ(w.win_return(), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Valami használja az 'ew_ceglist' munkaterületet")));
}

TEST(qav_ceg_list_window, an_empty_list_holds_the_blank_key_text)
{
    forms t;
    qav_list_window w(qav_ceg_list_def());
    ASSERT_FALSE(w.kileptetes());
    EXPECT_EQ(w.model()->rowCount(), 0);
    // With no first row to take a key from, the box still holds 30 blanks, the same width as a
    // padded key.
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("searchstring"))->text(), QString(30, u' '));
}

TEST(qav_list_window_select, picking_answers_the_rows_id)
{
    forms t;
    t.company(QStringLiteral("Alfa"), 1);
    const qint64 b = t.company(QStringLiteral("Béta"), 2);
    qav_list_def d = qav_ceg_list_def();
    // Only the caption differs from the ordinary list definition; in selecting mode it replaces
    // the usual window title.
    d.select_caption = QStringLiteral("Szolgáltató kiválasztása");
    ui::message_recorder rec;
    qav_list_window w(d, {qav_mode_select});
    ASSERT_FALSE(w.kileptetes());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Szolgáltató kiválasztása"));
    // The window is never shown in this test, so isVisible() would be false for every button;
    // isHidden() tells which ones were hidden on purpose.
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("pb_new"))->isHidden());
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("pb_del"))->isHidden());
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("pb_select_recordid"))->isHidden());
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(192, 192, 192));
    // Row 1 is "Béta" in name order, so the answer must be that company's id and not the row
    // number.
    w.grid()->setCurrentIndex(w.model()->index(1, 0));
    // Cleared first, so that finding it false after the click proves the picking did not set it.
    t.ctx.radioenv.qav_wizard_needdatarefresh = false;
    w.findChild<QPushButton*>(QStringLiteral("pb_select_recordid"))->click();
    EXPECT_EQ(w.win_return(), b);
    EXPECT_FALSE(t.ctx.radioenv.qav_wizard_needdatarefresh) << "picking raises no refresh";
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("ew_ceglist")));
}

TEST(qav_ceg_edit_window, a_refused_save_keeps_what_was_typed)
{
    forms t;
    t.company(QStringLiteral("Alfa"), 1);
    // No is the standing answer, so the question raised by Esc below is declined.
    ui::message_recorder rec(ui::id_no);
    qav_ceg_edit w(0);
    ASSERT_FALSE(w.kileptetes());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    auto* name = w.findChild<QLineEdit*>(QStringLiteral("tb_cegnev"));
    auto* id = w.findChild<QLineEdit*>(QStringLiteral("tb_quva_cegid"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("ab"));
    // Moving the focus away is what sets off the check on the name; its complaint arrives as a
    // status text and does not hold the focus back.
    id->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nagyon rövid a megadott érték! Mentésig javítani kell.")));
    id->selectAll();
    // The letters are dropped as they are typed, so "x12y" leaves "12".
    QTest::keyClicks(id, QStringLiteral("x12y"));
    EXPECT_EQ(id->text(), QStringLiteral("12")) << "digits only";
    w.findChild<QCheckBox*>(QStringLiteral("cb_jel_epsz"))->setChecked(true);
    EXPECT_EQ(w.findChild<QCheckBox*>(QStringLiteral("cb_jel_epszh"))->text(),
              QStringLiteral("Egyetemes postai  szolgáltatást helyettesítő postai szolgáltatás"));

    // "ab" is still too short, so the save must fail, and the lines below check that the window,
    // both texts and the tick all survive.
    EXPECT_FALSE(w.save(false));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("ab"));
    EXPECT_EQ(id->text(), QStringLiteral("12"));
    EXPECT_TRUE(w.findChild<QCheckBox*>(QStringLiteral("cb_jel_epsz"))->isChecked());

    // Esc asks first; No keeps the window with its input.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(rec.saw(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("ab"));
}

// The postal database removed, or replaced by another of the same name, while the edit window
// holds its connection: the save says so with the file's name, the window keeps what was
// typed, and nothing is written anywhere (the removed file is not laid down again, the other
// one keeps its bytes).
TEST(qav_ceg_edit_window, a_save_into_a_file_removed_or_replaced_while_open_is_refused_and_told)
{
    // Each round gets a new fixture and window, since the first one destroys its database file.
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        forms t;
        const QString path = QFileInfo(t.qav_file()).absoluteFilePath();
        ui::message_recorder rec(ui::id_no);
        qav_ceg_edit w(0);
        ASSERT_FALSE(w.kileptetes());
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto* name = w.findChild<QLineEdit*>(QStringLiteral("tb_cegnev"));
        auto* id = w.findChild<QLineEdit*>(QStringLiteral("tb_quva_cegid"));
        ASSERT_TRUE(name && id);
        // The entry itself is complete, of the same kind the list test saves successfully, so the
        // refusal can only come from the state of the file.
        name->setText(QStringLiteral("Delta Posta Kft."));
        id->setText(QStringLiteral("9"));
        w.findChild<QCheckBox*>(QStringLiteral("cb_jel_epsznh"))->setChecked(true);

        const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/masik.db");
        // The copy is made in the same directory, so the rename below stays within one file
        // system.
        ASSERT_TRUE(QFile::copy(path, copy));
        // std::rename is used because QFile::rename refuses to overwrite an existing file; the
        // other file has to take over the very same name.
        if (replaced)
            ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
        else
            ASSERT_TRUE(QFile::remove(path));
        // Taken after the swap and before the save, so a file or journal created by the save shows
        // up as an extra name. In the "removed" round the copy is still there and appears in both
        // lists.
        const QStringList files_before = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
        const QByteArray bytes_before = replaced ? qaltin::testing::read_file(path) : QByteArray();
        // Drops earlier messages, so the last one read below was raised by the save.
        rec.clear();

        EXPECT_FALSE(w.save(false));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(name->text(), QStringLiteral("Delta Posta Kft."));
        ASSERT_FALSE(rec.messages().isEmpty());
        const QString told = rec.messages().last().text;
        EXPECT_TRUE(told.startsWith(QStringLiteral("Nem sikerült elmenteni a cég adatait\r\n"))) << told.toStdString();
        // Both rounds share the opening with the path and the closing sentence; the middle
        // sentence about another file is expected only when one stands in its place.
        EXPECT_TRUE(told.contains(QStringLiteral("Az adatbázis fájl eltűnt, amióta a program megnyitotta: ") + QDir::toNativeSeparators(path)
                                  + (replaced ? QStringLiteral("\nA helyén most egy másik fájl áll, abba sem írtam semmit.") : QString())
                                  + QStringLiteral("\nA módosítást nem mentettem, az adatbázisba semmi nem került.")))
            << told.toStdString();
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), files_before) << "a file or journal was left";
        if (replaced) {
            EXPECT_EQ(qaltin::testing::read_file(path), bytes_before) << "the other file was changed";
            // Reads the other file through a connection of its own. No company was entered before
            // the copy was made, so its table must still hold 0 rows.
            auto apart = db::database::open_apart(path);
            ASSERT_TRUE(apart.ok());
            auto n = apart->exec(QStringLiteral("SELECT count(*) FROM ceg"));
            ASSERT_TRUE(n && n->next());
            EXPECT_EQ(n->value(0).toInt(), 0);
        } else {
            EXPECT_FALSE(QFileInfo::exists(path)) << "the removed file was laid down again";
        }
    }
}

TEST(qav_defszolgceg_window, the_chosen_company_becomes_the_default_provider)
{
    forms t;
    t.company(QStringLiteral("Alfa"), 1);
    // The 1 among the last three arguments must come back as the epszh flag in radioenv at the
    // end; the id is kept for the same comparison.
    const qint64 b = t.company(QStringLiteral("Béta"), 2, 0, 1, 0);
    ui::message_recorder rec;
    qav_defszolgceg_kijelol w;
    ASSERT_FALSE(w.kileptetes());
    w.show();
    auto* combo = w.findChild<QComboBox*>(QStringLiteral("co_ceg"));
    ASSERT_EQ(combo->count(), 2);
    // Nothing is chosen in advance, so the first click on the button tests the refusal and leaves
    // the dialog open.
    EXPECT_EQ(combo->currentIndex(), -1);
    w.findChild<QPushButton*>(QStringLiteral("pb_kijeloles"))->click();
    EXPECT_TRUE(rec.saw(QStringLiteral("Meg kell adni a céget!")));
    EXPECT_TRUE(w.isVisible());
    // Index 1 is the second of the two companies, "Béta", so a dialog that always took the first
    // entry would fail below.
    combo->setCurrentIndex(1);
    w.findChild<QPushButton*>(QStringLiteral("pb_kijeloles"))->click();
    EXPECT_FALSE(w.isVisible());
    // The id and the flag must change together: both describe the same provider.
    EXPECT_EQ(t.ctx.radioenv.qav_defszolgaltatocegid, b);
    EXPECT_EQ(t.ctx.radioenv.qav_defszolgaltatoceg_jel_epszh, 1);
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("set_ceg")));
}

}  // namespace
