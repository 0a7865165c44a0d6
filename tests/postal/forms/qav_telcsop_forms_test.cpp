// The settlement-group windows and the postal wizard as a person uses them: a new group
// filled through the pick list and shown as the list's current row, a delete from the list,
// the wizard's groups, counters and colours, its recount after a list closed, and Esc.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/base/forms/qav_telcsop_forms.h"
#include "postal/base/forms/qav_wizard_forms.h"
#include "postal/forms/postal_forms.h"

#include "shell/form_registry.h"
#include "common/main_window_support.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::picture;
using qaltin::testing::qav_program;
using qaltin::testing::child;
using qaltin::testing::when_modal;

namespace {

struct forms : qav_program {
    qint64 ceg = company(QStringLiteral("Posta Kft."), 1, 0, 1, 0);
    qint64 pc1 = put("irszam", {{"irszam", "6720"}, {"varos", QStringLiteral("Szeged")}, {"id_megye", 20}});
    qint64 pc2 = put("irszam", {{"irszam", "6721"}, {"varos", QStringLiteral("Szeged")}, {"id_megye", 20}});
    forms()
    {
        register_forms();
        ctx.radioenv.qav_defszolgaltatocegid = int(ceg);
        ctx.radioenv.qav_defszolgaltatoceg_jel_epszh = 1;
    }
};

TEST(qav_telcsopdef_list_window, a_new_group_and_its_delete)
{
    forms t;
    ui::message_recorder rec(ui::id_yes);
    qav_telcsopdef_list_window w(int(t.ceg), QStringLiteral("Posta Kft."));
    ASSERT_FALSE(w.kileptetes());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Definiált településcsoportok megtekintése, karbantartása"));
    EXPECT_EQ(child<QLineEdit>(&w, "tb_cegnev")->text(), QStringLiteral("Posta Kft."));
    EXPECT_TRUE(child<QLineEdit>(&w, "searchstring")->isHidden());
    EXPECT_EQ(w.model()->rowCount(), 0);

    when_modal([&t, &rec](QWidget* m) {
        auto* edit = static_cast<qav_telcsopdef_edit*>(m);
        edit->pick = [&t](QList<int>& ids) {
            EXPECT_EQ(ids, QList<int>{0});
            ids = {int(t.pc2), int(t.pc1)};
            return 2;
        };
        child<QLineEdit>(m, "tb_telcsopnev")->setText(QStringLiteral("Szeged"));
        child<QPushButton>(m, "pb_ok")->click();
        EXPECT_TRUE(rec.saw(QStringLiteral("Legalább egy irányítószámot ki kell jelölni a csoporthoz!")));
        EXPECT_TRUE(m->isVisible());
        child<QPushButton>(m, "pb_lista")->click();
        EXPECT_EQ(edit->members()->rowCount(), 2);
        EXPECT_EQ(edit->members()->item(0, 1)->text(), QStringLiteral("6721"));
        picture(m, QStringLiteral("qav_telcsopdef_edit"));
        child<QLineEdit>(m, "tb_telcsopnev")->setText(QStringLiteral(" Szeged "));
        child<QPushButton>(m, "pb_ok")->click();
    });
    w.new_record();
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.list().current_values().value(QStringLiteral("telcsopnev")).toString().trimmed(), QStringLiteral("Szeged"));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telcsop_irszam")), 2);
    picture(&w, QStringLiteral("qav_telcsopdef_list"));

    EXPECT_TRUE(w.delete_currentrecord());
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telcsop_irszam")), 0);
    qaltin::testing::expect_no_orphans(t.db);
    EXPECT_FALSE(w.delete_currentrecord());
    EXPECT_TRUE(rec.saw(QStringLiteral("Előbb ki kell jelölni a törlendő sort!")));
}

TEST(qav_telcsopdef_list_window, an_unknown_provider_is_told_and_nothing_opens)
{
    forms t;
    ui::message_recorder rec;
    qav_telcsopdef_list_run(4711, nullptr);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().first().title, QStringLiteral("Probléma"));
}

TEST(qav_wizard_window, counters_recount_after_a_list_and_esc_switches_off)
{
    forms t;
    t.ctx.radioenv.qav_wizard_onoff = 1;
    ASSERT_TRUE(t.ctx.radioenv.inic_save().ok());
    auto* w = qav_wizard_show(nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("f_qav_wizard"));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Qavlendor Varázsló   /Dbc: ")));
    EXPECT_TRUE(w->group("cont_ceg")->isHidden());
    EXPECT_FALSE(w->group("cont_telcsop")->isHidden());
    EXPECT_FALSE(w->group("cont_hal_epszh")->isHidden());
    EXPECT_TRUE(w->group("cont_hal_epsz")->isHidden());
    EXPECT_EQ(w->group("cont_telcsop")->y(), 5);
    EXPECT_GT(w->close_button()->y(), w->group("cont_ar")->geometry().bottom());
    // The settlement groups' list is registered, the served-area list is not yet.
    EXPECT_TRUE(child<QPushButton>(w->group("cont_telcsop"), "pb_telcsop")->isEnabled());
    EXPECT_EQ(shell::form_registry::instance().has(QStringLiteral("qav_hal_levelgyujto_list")),
              child<QPushButton>(w->group("cont_hal_epszh"), "pb_levelgyujto")->isEnabled());

    QLineEdit* counter = w->counter("levelgyujto_2");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), QStringLiteral("0"));
    EXPECT_EQ(counter->palette().color(QPalette::Base), QColor(255, 255, 128));
    // A list created a header and an element and closed.
    const qint64 h = t.put("halozat", {{"id_ceg", t.ceg}, {"kod_hsztip", "2"}, {"kod_heltip", "5"}});
    t.put("hal_levelgyujto", {{"id_halozat", h}});
    t.ctx.radioenv.qav_wizard_needdatarefresh = true;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w, &activate);
    EXPECT_EQ(counter->text(), QStringLiteral("1"));
    EXPECT_EQ(counter->palette().color(QPalette::Base), QColor(192, 254, 184));
    picture(w, QStringLiteral("qav_wizard"));
    EXPECT_FALSE(t.ctx.radioenv.qav_wizard_needdatarefresh);
    EXPECT_EQ(qav_wizard_show(nullptr), w) << "at most one wizard";

    QTest::keyClick(w, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(t.ctx.radioenv.qav_wizard_onoff, -1);
    EXPECT_EQ(t.stored().qav_wizard_onoff, -1);
}

}  // namespace

// Inside the main window the wizard is one of its forms: a list opened from it comes up
// above it, and the wizard counts again when it is the active form once more.
TEST(qav_wizard_window, lists_opened_from_it_come_up_above_it)
{
    forms t;
    qaltin::testing::shown_main_window mw(1280, 720);
    t.ctx.radioenv.qav_wizard_onoff = 1;
    ASSERT_TRUE(t.ctx.radioenv.inic_save().ok());
    auto* w = qav_wizard_show(mw.window());
    ASSERT_NE(w, nullptr);
    QMdiSubWindow* wizard_sub = nullptr;
    for (QWidget* p = w->parentWidget(); p && !wizard_sub; p = p->parentWidget())
        wizard_sub = qobject_cast<QMdiSubWindow*>(p);
    ASSERT_NE(wizard_sub, nullptr) << "the wizard is a form of the main window";
    EXPECT_EQ(mw.area()->activeSubWindow(), wizard_sub);

    const qint64 h = t.put("halozat", {{"id_ceg", t.ceg}, {"kod_hsztip", "2"}, {"kod_heltip", "5"}});
    child<QPushButton>(w->group("cont_hal_epszh"), "pb_levelgyujto")->click();
    QApplication::processEvents();
    QMdiSubWindow* list_sub = mw.area()->activeSubWindow();
    ASSERT_NE(list_sub, nullptr);
    EXPECT_NE(list_sub, wizard_sub) << "the list is the active form, above the wizard";
    const QList<QMdiSubWindow*> order = mw.area()->subWindowList(QMdiArea::StackingOrder);
    EXPECT_GT(order.indexOf(list_sub), order.indexOf(wizard_sub));
    for (QMdiSubWindow* sub : {wizard_sub, list_sub}) {
        EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << "no maximise button";
        EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowMinimizeButtonHint)) << "no minimise button";
    }

    QLineEdit* counter = w->counter("levelgyujto_2");
    ASSERT_NE(counter, nullptr);
    t.put("hal_levelgyujto", {{"id_halozat", h}});
    list_sub->close();
    QApplication::processEvents();
    // The closed list asked for a recount; the wizard, the active form again, has counted.
    EXPECT_EQ(mw.area()->activeSubWindow(), wizard_sub);
    EXPECT_EQ(counter->text(), QStringLiteral("1"));
    EXPECT_FALSE(t.ctx.radioenv.qav_wizard_needdatarefresh);
    EXPECT_EQ(qav_wizard_show(mw.window()), w) << "at most one wizard";
    w->close();
}

// The program's exit closes the wizard as it closes every form (the main window's forms
// first, then the windows of their own): the clerk's switch stays on, so the next start
// opens the wizard again. Only the wizard's own close button switches it off.
TEST(qav_wizard_window, the_programs_exit_leaves_the_switch_on)
{
    forms t;
    t.ctx.radioenv.qav_wizard_onoff = 1;
    ASSERT_TRUE(t.ctx.radioenv.inic_save().ok());
    {
        qaltin::testing::shown_main_window mw(1280, 720);
        // Closing may delete the wizard: it is watched, not read after it has gone.
        const QPointer<QWidget> w = qav_wizard_show(mw.window());
        ASSERT_NE(w, nullptr);
        mw.area()->closeAllSubWindows();
        QApplication::processEvents();
        EXPECT_TRUE(w.isNull() || !w->isVisible());
    }
    EXPECT_EQ(t.ctx.radioenv.qav_wizard_onoff, 1);
    EXPECT_EQ(t.stored().qav_wizard_onoff, 1);
    // A wizard of its own, closed with the program's other windows.
    auto* own = qav_wizard_show(nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isVisible()) << "the next start opens the wizard";
    own->close();
    QApplication::processEvents();
    EXPECT_EQ(t.stored().qav_wizard_onoff, 1);
    // Its own button switches it off.
    own = qav_wizard_show(nullptr);
    ASSERT_NE(own, nullptr);
    own->close_button()->click();
    QApplication::processEvents();
    EXPECT_EQ(t.stored().qav_wizard_onoff, -1);
}

// A wizard button whose list is open brings that list forward: no second list, no question
// and no new network header.
TEST(qav_wizard_window, a_list_already_open_comes_forward)
{
    forms t;
    qaltin::testing::shown_main_window mw(1280, 720);
    t.ctx.radioenv.qav_wizard_onoff = 1;
    ASSERT_TRUE(t.ctx.radioenv.inic_save().ok());
    auto* w = qav_wizard_show(mw.window());
    ASSERT_NE(w, nullptr);
    t.put("halozat", {{"id_ceg", t.ceg}, {"kod_hsztip", "2"}, {"kod_heltip", "5"}});
    auto* button = child<QPushButton>(w->group("cont_hal_epszh"), "pb_levelgyujto");
    button->click();
    QApplication::processEvents();
    QMdiSubWindow* list_sub = mw.area()->activeSubWindow();
    ASSERT_NE(list_sub, nullptr);
    const qsizetype windows = mw.area()->subWindowList().size();
    const qint64 headers = t.count(QStringLiteral("SELECT count(*) FROM halozat"));
    for (QMdiSubWindow* sub : mw.area()->subWindowList())
        if (sub != list_sub)
            mw.area()->setActiveSubWindow(sub);
    ASSERT_NE(mw.area()->activeSubWindow(), list_sub);
    ui::message_recorder rec(ui::id_yes);
    button->click();
    QApplication::processEvents();
    EXPECT_EQ(mw.area()->activeSubWindow(), list_sub);
    EXPECT_EQ(mw.area()->subWindowList().size(), windows);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat")), headers);
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
    mw.area()->closeAllSubWindows();
    QApplication::processEvents();
}
