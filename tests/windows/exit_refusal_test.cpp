// The program's exit asks every open form to close, whichever way out the user takes: the
// menu's exit, the main window's close button (its close event) or Alt+F4. A form with
// unsaved edits asks its question; answered No, the form stays with its text and the program
// goes on running, menu and all. Answered Yes, the exit goes through.

#include "common/main_window_support.h"
#include "geodesy/forms/geodesy_forms.h"
#include "shell/form_registry.h"
#include "shell/forms/main_menu.h"
#include "shell/forms/main_window.h"
#include "station/forms/station_forms.h"
#include "postal/forms/postal_forms.h"

#include "registry_test_env.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace qaltin;

namespace {

class ExitRefusal : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        ctx.radioenv.refdir = root + QStringLiteral("ref/");
        ctx.cur_user.uid = 7;
    }
    static void SetUpTestSuite()
    {
        geodesy::register_forms();
        station::register_forms();
        postal::register_forms();
    }
};

}  // namespace

TEST_F(ExitRefusal, AFormThatKeepsItsEditsStopsTheExit)
{
    struct row {
        const char* form;
        const char* box;  // a box of the form's record the user types into
    };
    const row rows[] = {
        {"qev_adatkarbantarto", "halozatkod"},
        {"qev_partner", "nev"},
        {"qev_berendezes", "nev"},
        {"qev_antenna", "nev"},
    };
    struct way_out {
        const char* name;
        void (*take)(shell::main_window& win, QLineEdit* box);
    };
    const way_out ways_out[] = {
        {"menu", [](shell::main_window& win, QLineEdit*) { win.exit_sequence(); }},
        {"close button", [](shell::main_window& win, QLineEdit*) { EXPECT_FALSE(win.close()); }},
        {"Alt+F4", [](shell::main_window&, QLineEdit* box) { QTest::keyClick(box, Qt::Key_F4, Qt::AltModifier); }},
    };
    auto win = std::make_unique<shell::main_window>(&ctx);
    shell::build_main_menu(win.get());
    win->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    auto* area = win->findChild<QMdiArea*>(QStringLiteral("qumcls"));
    for (const row& r : rows) {
        SCOPED_TRACE(r.form);
        ASSERT_TRUE(shell::form_registry::instance().open(QString::fromLatin1(r.form), win.get()));
        QApplication::processEvents();
        ASSERT_EQ(area->subWindowList().size(), 1);
        QMdiSubWindow* sub = area->subWindowList().first();
        auto* box = sub->findChild<QLineEdit*>(QString::fromLatin1(r.box));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("ABC12"));

        for (const way_out& way : ways_out) {
            SCOPED_TRACE(way.name);
            rec.clear();
            rec.answer_next(ui::id_no);
            way.take(*win, box);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            ASSERT_FALSE(rec.messages().isEmpty()) << "the form asks about its edits";
            EXPECT_TRUE(rec.messages().first().text.contains(QStringLiteral("el nem mentett"))) << rec.messages().first().text.toStdString();
            ASSERT_EQ(area->subWindowList().size(), 1) << "the form stays open";
            EXPECT_EQ(box->text(), QStringLiteral("ABC12"));
            EXPECT_TRUE(win->isVisible()) << "the main window stays";
            EXPECT_TRUE(win->menuBar()->isVisible()) << "the program goes on";
            EXPECT_FALSE(win->menuBar()->actions().isEmpty());
        }

        // The form closed by the user after its question makes room for the next one.
        rec.answer_next(ui::id_yes);
        sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_TRUE(area->subWindowList().isEmpty());
    }
    // With a form whose edits may go, the exit goes through.
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("qev_partner"), win.get()));
    QApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), 1);
    QTest::keyClicks(area->subWindowList().first()->findChild<QLineEdit*>(QStringLiteral("nev")), QStringLiteral("ABC12"));
    rec.clear();
    rec.answer_next(ui::id_yes);
    win->exit_sequence();
    qaltin::testing::forget_the_program_exit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_FALSE(win->menuBar()->isVisible());
}
