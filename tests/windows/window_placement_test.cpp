// On a 1366×768 screen every form the main menu opens lies inside the main window: modeless
// forms as windows of its client area, below the menu bar, which stays usable, each at its
// designed size without a scroll bar or maximised inside the area, and back where the user
// left it when it opens again; modal windows centred on the client area and within it. The
// exit leaves the postal wizard switched on.

#include "geodesy/forms/geodesy_forms.h"
#include "ident/forms/ident_forms.h"
#include "maps/forms/maps_forms.h"
#include "maps/forms/terkep2.h"
#include "oldreg/forms/oldreg_forms.h"
#include "maps/map_opener.h"
#include "oldreg/forms/oldreg_forms.h"
#include "common/main_window_support.h"
#include "shell/form_registry.h"
#include "shell/forms/main_menu.h"
#include "shell/forms/main_window.h"
#include "shell/main_notice.h"
#include "shell/menu_table.h"
#include "station/forms/station_forms.h"
#include "postal/forms/postal_forms.h"
#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "postal/base/qav_database.h"
#include "platform/ui/form_host.h"
#include "platform/ui/widget_interaction.h"
#include "station/registers/forms/register_frame_ui.h"

#include "registry_test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace qaltin;

namespace {

std::string text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The captions of a window that do not fit their room: labels on one line and buttons.
QStringList cut_captions(const QWidget* window)
{
    QStringList cut;
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText)
            continue;
        const QString t = QString(l->text()).remove(u'&');
        if (l->fontMetrics().horizontalAdvance(t) > l->contentsRect().width())
            cut << t;
    }
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        const QString t = QString(b->text()).remove(u'&');
        if (b->fontMetrics().horizontalAdvance(t) > b->width())
            cut << t;
    }
    return cut;
}

// With QALTIN_SCREENSHOT_DIR set (under Xvfb, QT_QPA_PLATFORM=xcb), the screen as a person
// sees it with the form open is saved there as FORM.png.
void screenshot(const QString& form)
{
    const QString dir = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(form + QStringLiteral(".png")));
}

void collect_bars(const QList<shell::menu_item>& items, QList<const shell::menu_item*>& out)
{
    for (const shell::menu_item& item : items) {
        if (item.type == shell::menu_item::kind::popup)
            collect_bars(item.items, out);
        else if (item.type == shell::menu_item::kind::bar && !item.form.isEmpty()
                 && item.command == shell::menu_command::none)
            out.append(&item);
    }
}

class WindowPlacement : public qaltin::testing::registry_env {
protected:
    static void SetUpTestSuite()
    {
        geodesy::register_forms();
        station::register_forms();
        postal::register_forms();
        ident::register_forms();
        oldreg::register_forms();
    }
    // The main window with its menu, shown as large as the screen lets it.
    std::unique_ptr<shell::main_window> show_main_window()
    {
        auto win = std::make_unique<shell::main_window>(&ctx);
        shell::build_main_menu(win.get());
        win->show_as_left();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        return win;
    }
};

}  // namespace

TEST_F(WindowPlacement, EveryMenuFormLiesInsideTheMainWindow)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
    const auto main_win = show_main_window();
    shell::main_window& win = *main_win;
    auto* area = win.findChild<QMdiArea*>(QStringLiteral("qumcls"));
    ASSERT_NE(area, nullptr);
    const QRect client(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
    EXPECT_EQ(win.frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry()) << "the main window fills the screen";

    QList<const shell::menu_item*> bars;
    for (const shell::menu_pad& pad : shell::main_menu_table())
        collect_bars(pad.items, bars);
    int opened = 0;
    for (const shell::menu_item* bar : bars) {
        if (!shell::form_registry::instance().has(bar->form))
            continue;
        QAction* action = win.menuBar()->findChild<QAction*>(bar->id);
        ASSERT_NE(action, nullptr) << bar->id.toStdString();
        SCOPED_TRACE(bar->form.toStdString());
        // A modal window is looked at, and closed, while it runs.
        QRect modal;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                modal = m->frameGeometry();
                screenshot(bar->form);
                EXPECT_EQ(cut_captions(m).join(u'|'), QString()) << "captions cut short";
                m->close();
            }
        });
        watch.start();
        action->trigger();
        QApplication::processEvents();
        watch.stop();
        if (modal.isValid()) {
            ++opened;
            // Below the menu bar, in the middle of the client area.
            EXPECT_TRUE(client.contains(modal)) << text(modal) << " in " << text(client);
            EXPECT_LE(qAbs(modal.center().x() - client.center().x()), 1) << text(modal);
            EXPECT_LE(qAbs(modal.center().y() - client.center().y()), 1) << text(modal);
        }
        if (!area->subWindowList().isEmpty())
            screenshot(bar->form);
        for (QMdiSubWindow* sub : area->subWindowList()) {
            ++opened;
            const QRect g(sub->mapToGlobal(QPoint(0, 0)), sub->size());
            EXPECT_TRUE(client.contains(g)) << text(g) << " in " << text(client);
            EXPECT_FALSE(sub->windowTitle().isEmpty());
            // At its size without scrolling, its first page included, or as large as the area
            // lets it; even then never across, which would hide the buttons at its right edge.
            for (const QScrollArea* scroll : sub->findChildren<QScrollArea*>()) {
                if (!scroll->isVisible())
                    continue;
                if (!sub->isMaximized()) {
                    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "scrolls down at " << text(g);
                }
                EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "scrolls across at " << text(g);
            }
            EXPECT_EQ(cut_captions(sub).join(u'|'), QString()) << "captions cut short";
            // Every page of the form, each in turn.
            for (QTabWidget* tabs : sub->findChildren<QTabWidget*>())
                for (int i = 0; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    QApplication::processEvents();
                    EXPECT_EQ(cut_captions(sub).join(u'|'), QString()) << "captions cut short on " << tabs->tabText(i).toStdString();
                }
        }
        // The menu stays usable while the modeless form is open.
        EXPECT_TRUE(win.menuBar()->isVisible());
        EXPECT_TRUE(win.menuBar()->isEnabled());
        area->closeAllSubWindows();
        QApplication::processEvents();
        EXPECT_TRUE(area->subWindowList().isEmpty());
    }
    EXPECT_GE(opened, 8);
}

// The registry window's pages each show all their boxes at once in the area of a 1366×768
// screen, whether the window opens at its size or maximised: none of them scrolls.
TEST_F(WindowPlacement, EveryRegistryPageFitsWithoutScrolling)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
    const auto main_win = show_main_window();
    auto* area = main_win->findChild<QMdiArea*>(QStringLiteral("qumcls"));
    ASSERT_NE(area, nullptr);
    QAction* action = main_win->menuBar()->findChild<QAction*>(QStringLiteral("bar_qev_adatkarbantarto"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    QApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), 1);
    QMdiSubWindow* sub = area->subWindowList().constFirst();
    auto* tabs = sub->findChild<QTabWidget*>(QStringLiteral("pgf"));
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
        auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(i));
        ASSERT_NE(scroll, nullptr) << tabs->tabText(i).toStdString();
        tabs->setCurrentIndex(i);
        // The page's boxes settle once it is in front (what the service hides goes).
        (void)QTest::qWaitFor([&] { return !scroll->verticalScrollBar()->isVisible(); });  // judged below
        screenshot(QStringLiteral("qev_adatkarbantarto_%1").arg(i + 1));
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible())
            << tabs->tabText(i).toStdString() << " scrolls down: " << scroll->widget()->height() << " in " << scroll->viewport()->height();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << tabs->tabText(i).toStdString() << " scrolls across";
    }
    area->closeAllSubWindows();
    QApplication::processEvents();
}

// After the user takes the imported postal data for viewing, the main window's background
// says so in place of the splash, its two lines whole inside the client area.
TEST_F(WindowPlacement, TheImportNoticeReplacesTheSplash)
{
    const auto main_win = show_main_window();
    auto* area = main_win->findChild<QMdiArea*>(QStringLiteral("qumcls"));
    ASSERT_NE(area, nullptr);
    const auto painted = [&] {
        QApplication::processEvents();
        return area->viewport()->grab().toImage();
    };
    const QImage splash = painted();
    shell::main_notice::instance().show(QStringLiteral("Figyelem!"),
                                        QStringLiteral("Ön az xml állományból beolvasott adatbázist tudja megtekinteni jelenleg."));
    const QImage notice = painted();
    screenshot(QStringLiteral("qav_xml_import_notice"));
    shell::main_notice::instance().show(QString(), QString());
    EXPECT_NE(splash, notice);
    // The yellow text's rows: the title and the line, none of them at the picture's edges.
    int first = -1, last = -1, left = notice.width(), right = -1;
    for (int y = 0; y < notice.height(); ++y)
        for (int x = 0; x < notice.width(); ++x)
            if (notice.pixelColor(x, y).red() > 128 && notice.pixelColor(x, y).green() > 128 && notice.pixelColor(x, y).blue() < 100) {
                first = first < 0 ? y : first;
                last = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(first, 0) << "no notice painted";
    EXPECT_GT(left, 0);
    EXPECT_LT(right, notice.width() - 1);
    EXPECT_GT(last - first, 40) << "both lines shown";
}

TEST_F(WindowPlacement, StatusTextsShowInTheMainWindowAndFormsDoNotHideEachOther)
{
    const auto main_win = show_main_window();
    shell::main_window& win = *main_win;
    ui::widget_interaction widgets;
    widgets.status(QStringLiteral("Rekord rögzítve"), 0, false, false);
    QLabel* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<QLabel*>(w); l && l->isVisible() && l->text() == QStringLiteral("Rekord rögzítve"))
            shown = l;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(win.geometry().contains(shown->geometry())) << text(shown->geometry()) << " in " << text(win.geometry());
    widgets.clear_status();

    // Two calculation forms opened one after the other stand apart, both inside the area.
    auto* area = win.findChild<QMdiArea*>(QStringLiteral("qumcls"));
    shell::form_registry::instance().open(QStringLiteral("urh_aszamito"), &win);
    shell::form_registry::instance().open(QStringLiteral("urh_aszamito"), &win);
    const QList<QMdiSubWindow*> subs = area->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    EXPECT_NE(subs[0]->pos(), subs[1]->pos());
    for (QMdiSubWindow* sub : subs)
        EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry())) << text(sub->geometry());
    area->closeAllSubWindows();
}

TEST_F(WindowPlacement, PolarDiagramOpensBesideTheLabelsThatToggleIt)
{
    const auto main_win = show_main_window();
    shell::main_window& win = *main_win;
    auto* area = win.findChild<QMdiArea*>(QStringLiteral("qumcls"));
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("qev_antenna"), &win));
    QApplication::processEvents();
    QList<QRect> labels;
    station::clickable_label* hor = nullptr;
    for (auto* l : area->findChildren<station::clickable_label*>())
        if (l->objectName().startsWith(QStringLiteral("lb_irkarid_"))) {
            labels.append(QRect(l->mapToGlobal(QPoint(0, 0)), l->size()));
            if (l->objectName() == QStringLiteral("lb_irkarid_hor"))
                hor = l;
        }
    ASSERT_EQ(labels.size(), 5);
    ASSERT_NE(hor, nullptr);
    Q_EMIT hor->clicked();
    QApplication::processEvents();
    QWidget* diagram = area->findChild<QWidget*>(QStringLiteral("qupla_grafview_antdiagram"));
    ASSERT_NE(diagram, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(diagram->parentWidget());
    ASSERT_NE(sub, nullptr);
    const QRect g(sub->mapToGlobal(QPoint(0, 0)), sub->size());
    for (const QRect& label : labels)
        EXPECT_FALSE(g.intersects(label)) << text(g) << " over " << text(label);
    EXPECT_TRUE(QRect(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size()).contains(g)) << text(g);
    area->closeAllSubWindows();
    QApplication::processEvents();
}

TEST_F(WindowPlacement, KilepesClosesTheFormWithItsWindowAndLetsGoOfItsTables)
{
    const auto main_win = show_main_window();
    shell::main_window& win = *main_win;
    auto* area = win.findChild<QMdiArea*>(QStringLiteral("qumcls"));
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("qev_partner"), &win));
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_TRUE(db::alias_registry::instance().any_open({QStringLiteral("pk_partner")}));
    auto* kilep = area->findChild<QToolButton*>(QStringLiteral("pb_kilep"));
    ASSERT_NE(kilep, nullptr);
    kilep->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(area->findChild<QWidget*>(QStringLiteral("qev_partner")), nullptr);
    EXPECT_FALSE(db::alias_registry::instance().any_open({QStringLiteral("pk_partner")}));
}

// A form comes back as the user left it: moved and made smaller, or maximised; a place left
// on a larger screen is brought inside the area.
TEST_F(WindowPlacement, AFormComesBackAsItWasLeft)
{
    const QTemporaryDir memory;
    const QString run_memory = ui::window_memory_file();
    const auto main_win = show_main_window();
    shell::main_window& win = *main_win;
    auto* area = win.findChild<QMdiArea*>(QStringLiteral("qumcls"));
    const QSize room = area->viewport()->size();
    struct left_case {
        const char* name;
        QRect geometry;
        bool maximised;
        QRect expected;
    };
    const left_case cases[] = {
        {"moved and smaller", QRect(30, 40, 500, 300), false, QRect(30, 40, 500, 300)},
        {"maximised", QRect(10, 10, 500, 300), true, QRect(QPoint(0, 0), room)},
        {"beyond the area", QRect(room.width() - 100, room.height() - 50, 600, 400), false,
         QRect(room.width() - 600, room.height() - 400, 600, 400)},
    };
    for (const left_case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::set_window_memory_file(memory.filePath(QString::fromLatin1(c.name) + QStringLiteral(".ini")));
        ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("qev_partner"), &win));
        ASSERT_EQ(area->subWindowList().size(), 1);
        QMdiSubWindow* sub = area->subWindowList().constFirst();
        EXPECT_FALSE(sub->isMaximized()) << "the partner register fits the area";
        sub->setGeometry(c.geometry);
        if (c.maximised)
            sub->showMaximized();
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(area->subWindowList().isEmpty());
        ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("qev_partner"), &win));
        ASSERT_EQ(area->subWindowList().size(), 1);
        sub = area->subWindowList().constFirst();
        QApplication::processEvents();
        EXPECT_EQ(sub->isMaximized(), c.maximised);
        EXPECT_EQ(text(sub->geometry()), text(c.expected));
        // Un-maximised, it goes back to the place it had before.
        if (c.maximised) {
            sub->showNormal();
            EXPECT_EQ(text(sub->geometry()), text(c.geometry));
        }
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ui::set_window_memory_file(run_memory);
}

// The wizard comes back at the size kept for it, unless its groups would not show whole then
// while the area has room for more of them: kept by a run that did not tell, or smaller than
// the wizard can be, it takes the room it needs (the area's height when its groups are taller)
// before it scrolls; left scrolling by the user, it comes back so.
TEST_F(WindowPlacement, TheWizardTakesTheRoomItNeedsBeforeItScrolls)
{
    ctx.radioenv.qav_wizard_onoff = 1;
    ASSERT_TRUE(ctx.radioenv.inic_save().ok());
    const QTemporaryDir memory;
    const QString run_memory = ui::window_memory_file();
    const auto main_win = show_main_window();
    shell::main_window& win = *main_win;
    auto* area = win.findChild<QMdiArea*>(QStringLiteral("qumcls"));
    const QRect client(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
    // A provider of its own (the start has checked the one it had): the wizard shows the groups
    // of the kinds of service it has.
    {
        ASSERT_GE(postal::dbc_qav_precheck_version(&ctx.radioenv), 0) << "the postal database is made";
        auto db = db::database::open(postal::qav_dbc_file(ctx.radioenv), db::database::mode::existing);
        ASSERT_TRUE(db) << db.error().toStdString();
        auto added = db->exec(QStringLiteral("INSERT INTO ceg (cegid, cegnev) VALUES (1, 'Próba Posta Kft.')"));
        ASSERT_TRUE(added) << added.error().toStdString();
    }
    ctx.radioenv.qav_defszolgaltatocegid = 1;
    const auto open_wizard = [&]() -> QMdiSubWindow* {
        EXPECT_TRUE(shell::form_registry::instance().open(QStringLiteral("qav_wizard"), &win));
        QApplication::processEvents();
        return area->subWindowList().isEmpty() ? nullptr : area->subWindowList().constFirst();
    };
    const auto close_all = [&] {
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    enum class kept_by { earlier_run, user };
    struct kept_case {
        const char* name;
        int kinds;  // of service: one group shows whole on the screen, two reach below it
        kept_by by;
        int height;  // the sub-window's kept height
        bool grows;  // it comes back as a first opening shows it
    };
    const kept_case cases[] = {
        {"one kind, kept smaller than the wizard can be", 1, kept_by::earlier_run, 420, true},
        {"two kinds, kept by a run that did not tell", 2, kept_by::earlier_run, 628, true},
        {"two kinds, left scrolling by the user", 2, kept_by::user, 628, false},
    };
    for (const kept_case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.radioenv.qav_defszolgaltatoceg_jel_epsz = 1;
        ctx.radioenv.qav_defszolgaltatoceg_jel_epszh = c.kinds > 1 ? 1 : 0;
        // How a first opening shows it.
        ui::set_window_memory_file(memory.filePath(QString::fromLatin1(c.name) + QStringLiteral("_first.ini")));
        QMdiSubWindow* sub = open_wizard();
        ASSERT_NE(sub, nullptr);
        const QRect first = sub->geometry();
        close_all();
        ASSERT_LT(c.height, first.height()) << "the kept height is smaller than a first opening's";

        ui::set_window_memory_file(memory.filePath(QString::fromLatin1(c.name) + QStringLiteral(".ini")));
        const QRect kept(20, 10, first.width(), c.height);
        if (c.by == kept_by::user) {
            sub = open_wizard();
            ASSERT_NE(sub, nullptr);
            sub->setGeometry(kept);
            close_all();
        } else {
            ui::remember(QStringLiteral("f_qav_wizard"), QStringLiteral("hely"), kept);
        }
        sub = open_wizard();
        ASSERT_NE(sub, nullptr);
        auto* esc = area->findChild<QPushButton*>(QStringLiteral("pb_esc"));
        auto* wizard_scroll = area->findChild<QScrollArea*>(QStringLiteral("sa_wizard"));
        ASSERT_NE(esc, nullptr);
        ASSERT_NE(wizard_scroll, nullptr);
        const QRect outer(sub->mapToGlobal(QPoint(0, 0)), sub->size());
        EXPECT_TRUE(client.contains(outer)) << text(outer) << " in " << text(client);
        EXPECT_EQ(sub->x(), kept.x());
        const bool scrolls = wizard_scroll->widget()->height() > client.height() - (sub->height() - wizard_scroll->height());
        if (c.grows) {
            EXPECT_EQ(sub->height(), first.height()) << "the room it needs, up to the area's";
        } else {
            EXPECT_EQ(text(sub->geometry()), text(kept)) << "as the user left it";
        }
        EXPECT_EQ(wizard_scroll->verticalScrollBar()->isVisible(), scrolls || !c.grows);
        if (!scrolls) {
            // The close button within the sub-window and the wizard's view.
            const QRect inside(sub->mapToGlobal(sub->contentsRect().topLeft()), sub->contentsRect().size());
            const QRect seen(wizard_scroll->viewport()->mapToGlobal(QPoint(0, 0)), wizard_scroll->viewport()->size());
            const QRect button(esc->mapToGlobal(QPoint(0, 0)), esc->size());
            EXPECT_TRUE(seen.intersected(inside).contains(button)) << text(button) << " in " << text(seen) << " and " << text(inside);
        }
        close_all();
    }
    ui::set_window_memory_file(run_memory);
}

// The main window opens maximised on the screen's available area the first time, and as the
// user left it after that: smaller and moved, or maximised again.
TEST_F(WindowPlacement, TheMainWindowComesBackAsItWasLeft)
{
    const QTemporaryDir memory;
    const QString run_memory = ui::window_memory_file();
    ui::set_window_memory_file(memory.filePath(QStringLiteral("ablakok.ini")));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        const auto win = show_main_window();
        EXPECT_TRUE(win->isMaximized());
        EXPECT_EQ(text(win->frameGeometry()), text(available));
        win->showNormal();
        win->setGeometry(QRect(60, 50, 900, 600));
        QApplication::processEvents();
    }
    {
        const auto win = show_main_window();
        EXPECT_FALSE(win->isMaximized());
        EXPECT_EQ(text(win->geometry()), text(QRect(60, 50, 900, 600)));
        win->showMaximized();
        QApplication::processEvents();
    }
    const auto win = show_main_window();
    EXPECT_TRUE(win->isMaximized());
    ui::set_window_memory_file(run_memory);
}

// A form made larger than the area opens maximised inside it; the postal wizard opens with
// its close button in sight; a modal window taller than the area scrolls, below the menu bar.
TEST_F(WindowPlacement, WindowsLargerThanTheAreaFitIt)
{
    ctx.radioenv.qav_wizard_onoff = 1;
    ASSERT_TRUE(ctx.radioenv.inic_save().ok());
    const auto main_win = show_main_window();
    shell::main_window& win = *main_win;
    auto* area = win.findChild<QMdiArea*>(QStringLiteral("qumcls"));
    const QRect client(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());

    auto* large = new QWidget;
    large->setObjectName(QStringLiteral("f_nagy"));
    large->setAttribute(Qt::WA_DeleteOnClose);
    large->resize(client.width() + 200, 400);
    ui::show_form(large);
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_TRUE(area->subWindowList().constFirst()->isMaximized());
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("qav_wizard"), &win));
    QApplication::processEvents();
    screenshot(QStringLiteral("qav_wizard"));
    auto* esc = area->findChild<QPushButton*>(QStringLiteral("pb_esc"));
    ASSERT_NE(esc, nullptr);
    auto* wizard_scroll = area->findChild<QScrollArea*>(QStringLiteral("sa_wizard"));
    ASSERT_NE(wizard_scroll, nullptr);
    EXPECT_FALSE(wizard_scroll->verticalScrollBar()->isVisible()) << "the wizard scrolls";
    const QRect seen(wizard_scroll->viewport()->mapToGlobal(QPoint(0, 0)), wizard_scroll->viewport()->size());
    const QRect button(esc->mapToGlobal(QPoint(0, 0)), esc->size());
    EXPECT_TRUE(seen.contains(button)) << text(button) << " in " << text(seen);
    EXPECT_TRUE(client.contains(seen)) << text(seen) << " in " << text(client);
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QDialog tall(&win);
    auto* layout = new QVBoxLayout(&tall);
    auto* content = new QLabel(QStringLiteral("Hosszú lista"));
    content->setMinimumSize(300, client.height() + 300);
    layout->addWidget(content);
    QRect shown;
    bool scrolls = false;
    QTimer::singleShot(0, &tall, [&] {
        QApplication::processEvents();
        shown = tall.frameGeometry();
        for (const QScrollArea* s : tall.findChildren<QScrollArea*>())
            scrolls = scrolls || (s->verticalScrollBar()->isVisible() && !s->horizontalScrollBar()->isVisible());
        tall.reject();
    });
    tall.exec();
    EXPECT_TRUE(client.contains(shown)) << text(shown) << " in " << text(client);
    EXPECT_TRUE(scrolls);

    // A small modal window with a long caption is as wide as its caption.
    QDialog small(&win);
    small.setWindowTitle(QStringLiteral("Adatbázis egy táblájának módosítása"));
    auto* small_layout = new QVBoxLayout(&small);
    small_layout->addWidget(new QLabel(QStringLiteral("Név")));
    int width = 0;
    QTimer::singleShot(0, &small, [&] {
        width = small.width();
        small.reject();
    });
    small.exec();
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(width, QFontMetrics(bold).horizontalAdvance(small.windowTitle()));
}

// The program's exit closes the wizard with the other forms and leaves the clerk's switch on:
// the next start opens the wizard again. Only its own close button switches it off.
TEST_F(WindowPlacement, ExitWithTheWizardOpenKeepsItForTheNextStart)
{
    ctx.radioenv.qav_wizard_onoff = 1;
    ASSERT_TRUE(ctx.radioenv.inic_save().ok());
    {
        const auto main_win = show_main_window();
        shell::main_window& win = *main_win;
        auto* area = win.findChild<QMdiArea*>(QStringLiteral("qumcls"));
        ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("qav_wizard"), &win));
        QApplication::processEvents();
        ASSERT_NE(area->findChild<QWidget*>(QStringLiteral("f_qav_wizard")), nullptr) << "the wizard is open";
        win.exit_sequence();
        qaltin::testing::forget_the_program_exit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    shell::radiokornyezet next;
    next.start_dir = ctx.radioenv.start_dir;
    next.inic_load();
    EXPECT_EQ(next.qav_wizard_onoff, 1) << "the next start opens the wizard";
}

// The map window lies inside the client area, without a close box: a caller's map fills the
// area from its place, the map opened by name keeps inside it too. With
// QALTIN_SCREENSHOT_DIR set, the map is saved there as a picture as the user works with it.
TEST_F(WindowPlacement, TheMapFillsTheClientAreaFromItsPlace)
{
    maps::register_forms();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("tmp")));
    const auto main_win = show_main_window();
    shell::main_window& win = *main_win;
    auto* area = win.findChild<QMdiArea*>(QStringLiteral("qumcls"));
    ASSERT_NE(area, nullptr);
    const QRect client(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
    const QString pictures = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR");
    const auto picture = [&](const char* name) {
        if (pictures.isEmpty())
            return;
        QApplication::processEvents();
        win.grab().save(QDir(pictures).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    };

    maps::terkep_startparameter start;
    start.f_terkep_left = 40;
    start.f_terkep_top = 15;
    const std::unique_ptr<maps::map_handle> handle = maps::open_terkep2(nullptr, &start);
    ASSERT_TRUE(handle && handle->is_open());
    QApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), 1);
    QMdiSubWindow* sub = area->subWindowList()[0];
    const QRect g(sub->mapToGlobal(QPoint(0, 0)), sub->size());
    EXPECT_TRUE(client.contains(g)) << text(g) << " in " << text(client);
    EXPECT_EQ(sub->pos(), QPoint(40, 15));
    EXPECT_EQ(sub->size(), area->viewport()->size() - QSize(48, 45));
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Térkép_2"));
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(cut_captions(sub).join(u'|'), QString()) << "captions cut short";

    // What the user sees: the map, a sketch, a box being drawn, a marker.
    maps::terkep2_map& map = *handle->map();
    auto* surface = sub->findChild<maps::terkep2*>();
    ASSERT_NE(surface, nullptr);
    map.setpozicio_eov(map.add_terkep_objektum(QStringLiteral("jarmu"), QStringLiteral("QDR-001"), true, QString()),
                       247000, 640000);
    map.refpontobj_to_scr();
    picture("terkep2_map");
    map.pbg_rajzmuv(QStringLiteral("VONAL"));
    for (const QPointF p : {QPointF(400, 300), QPointF(600, 420), QPointF(800, 250)}) {
        map.mouse_move(p);
        map.click(p);
    }
    map.mouse_move({850, 450});
    map.pbg_rajzmuv(QStringLiteral("KOR"));
    map.click({500, 500});
    map.mouse_move({560, 540});
    map.click({560, 540});
    map.pbg_rajzmuv(QStringLiteral("KOR"));
    map.mouse_move({700, 350});
    picture("terkep2_sketch");
    map.pb_winnagyit();
    map.click({300, 200});
    map.mouse_move({700, 450});
    picture("terkep2_box");
    map.click({700, 450});
    picture("terkep2_zoomed");
    EXPECT_TRUE(handle->closewindow());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area->subWindowList().isEmpty());

    // By name, without a caller: inside the area as well, and closed with the others.
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("terkep2"), &win));
    QApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), 1);
    const QRect named(area->subWindowList()[0]->mapToGlobal(QPoint(0, 0)), area->subWindowList()[0]->size());
    EXPECT_TRUE(client.contains(named)) << text(named) << " in " << text(client);
    area->closeAllSubWindows();
    QApplication::processEvents();
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

// The older two-window map inside the main window, as the old registry opens it: the
// control window "Térkép vezérlés" above the map window "Térkép", both at top 30, neither
// with a close box; the shipped layers drawn by its settings. With QALTIN_SCREENSHOT_DIR
// set, the screen is saved there as terkep_set.png.
TEST_F(WindowPlacement, TheOlderMapSetKeepsItsControlWindowAboveTheMap)
{
    maps::register_forms();
    for (const char* d : {"tmp", "mapdbf", "mappic"})
        ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(d)));
    const auto main_win = show_main_window();
    shell::main_window& win = *main_win;
    auto* area = win.findChild<QMdiArea*>(QStringLiteral("qumcls"));
    ASSERT_NE(area, nullptr);
    maps::function_caller caller([](const QString&, const QString&, double, double, double) { return QVariant(true); });
    maps::terkep_startparameter start;
    start.panel_left = 5;
    start.panel_top = 30;
    start.f_terkep_left = 215;
    start.f_terkep_top = 30;
    start.maximised = false;
    start.width = 1120;
    start.height = 640;
    start.centre_x = 205000;
    start.centre_y = 650000;
    start.scale = 1800000;
    start.screen_print_type = QStringLiteral("U");
    maps::mapsetup settings;
    settings.maporszag = settings.mapviz = 1;
    settings.citydbf = 1;
    settings.cityminfo = 8000;
    settings.mapscale = 1;
    start.mapset = settings;
    std::unique_ptr<maps::map_handle> handle = maps::open_terkep(&caller, &start);
    ASSERT_TRUE(handle && handle->is_open());
    QApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), 2);
    QStringList titles;
    for (QMdiSubWindow* sub : area->subWindowList()) {
        titles << sub->windowTitle();
        EXPECT_FALSE(sub->windowFlags() & Qt::WindowCloseButtonHint) << sub->windowTitle().toStdString();
        EXPECT_EQ(sub->pos().y(), 30) << sub->windowTitle().toStdString();
        const QRect g(sub->mapToGlobal(QPoint(0, 0)), sub->size());
        const QRect client(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
        EXPECT_TRUE(client.contains(g)) << text(g) << " in " << text(client);
        EXPECT_EQ(cut_captions(sub).join(u'|'), QString()) << "captions cut short";
    }
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Térkép"), QStringLiteral("Térkép vezérlés")}));
    // The area uncovered as the windows took their sizes is painted before the picture.
    QTest::qWait(300);
    screenshot(QStringLiteral("terkep_set"));
    EXPECT_TRUE(handle->closewindow());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area->subWindowList().isEmpty());
}
