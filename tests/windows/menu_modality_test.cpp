// Every bar of the main menu that opens a form opens it the way the user's menu says: a modal
// window that holds the program until it closes, or a modeless one beside the menu, which
// stays usable. The menu is chosen as a person chooses it, with a default provider in every
// service category and the postal database in place, so that every bar is enabled. The
// postal lists, which the wizard keeps beside itself, open modal from the menu.

#include "geodesy/forms/geodesy_forms.h"
#include "ident/forms/ident_forms.h"
#include "maps/forms/maps_forms.h"
#include "oldreg/forms/oldreg_forms.h"
#include "postal/forms/postal_forms.h"
#include "shell/form_registry.h"
#include "shell/forms/main_menu.h"
#include "shell/forms/main_window.h"
#include "shell/menu_table.h"
#include "common/menu_bars.h"
#include "station/forms/station_forms.h"

#include "postal/qav_list_support.h"

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace qaltin;

namespace {

enum class opens { modal, modeless };

// The menu's forms and how each opens, as the user's menu has them.
const QHash<QString, opens>& expected()
{
    static const QHash<QString, opens> table = {
        {"qelmo_ini", opens::modal},
        {"koordinatakonvertalo", opens::modal},
        {"tavolsag", opens::modal},
        {"urh_aszamito", opens::modeless},
        {"w_dbw_atszamito", opens::modeless},
        {"urh_karbantarto", opens::modeless},
        {"urh_adatlapnyomtatas", opens::modal},
        {"mikrokarbantarto", opens::modeless},
        {"mikro_adatlapnyomtatas", opens::modal},
        {"csatnev_karbantarto", opens::modeless},
        {"urh_floppyio", opens::modeless},
        {"urh_dbf_konvertalo", opens::modeless},
        {"dat_cpconvert", opens::modeless},
        {"mikro_floppyio", opens::modeless},
        {"cpconvert_dbf", opens::modal},
        {"qev_adatkarbantarto", opens::modeless},
        {"qev_partner", opens::modeless},
        {"qev_berendezes", opens::modeless},
        {"qev_antenna", opens::modeless},
        {"qev_csatornanev", opens::modal},
        {"qevrep_adatlapnyomtatas", opens::modeless},
        {"qev_xmladatcsere2", opens::modeless},
        {"qub_kerelem", opens::modeless},
        {"qub_partner", opens::modeless},
        {"qub_dolgozo", opens::modeless},
        {"qav_ceg_list", opens::modal},
        {"qav_defszolgceg_kijelol", opens::modal},
        {"qav_telcsopdef_list", opens::modal},
        {"qav_hal_ugyfelszolgalat_list", opens::modal},
        {"qav_hal_allandohely_list", opens::modal},
        {"qav_hal_tampont_list", opens::modal},
        {"qav_hal_telepules_list", opens::modal},
        {"qav_hal_mobilposta_list", opens::modal},
        {"qav_hal_levelgyujto_list", opens::modal},
        {"qav_hal_kozremukodo_list", opens::modal},
        {"qav_hal_csomagautomata_list", opens::modal},
        {"qav_hal_feldolgozopont_list", opens::modal},
        {"qav_hal_tajekoztatas_list", opens::modal},
        {"qav_ar_zonadef_list", opens::modal},
        {"qav_ar_termek_list", opens::modal},
        {"qav_xml_export", opens::modeless},
        {"qav_xml_import", opens::modeless},
        {"qav_irszam_list", opens::modal},
    };
    return table;
}

// The windows shown beside the main window: its client area's sub-windows and any other
// top-level window.
QList<QWidget*> windows_beside(const shell::main_window& win, const QMdiArea& area)
{
    QList<QWidget*> shown;
    for (QMdiSubWindow* sub : area.subWindowList())
        shown << sub;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &win && w->isVisible() && !w->inherits("QMenu"))
            shown << w;
    return shown;
}

struct program : qaltin::testing::qav_program {
    program()
    {
        geodesy::register_forms();
        maps::register_forms();
        station::register_forms();
        postal::register_forms();
        ident::register_forms();
        oldreg::register_forms();
        // A default provider in all three service categories.
        ctx.radioenv.qav_defszolgaltatocegid = int(company(QStringLiteral("Alfa Posta"), 1, 1, 1, 1));
        ctx.radioenv.qav_defszolgaltatoceg_jel_epsz = 1;
        ctx.radioenv.qav_defszolgaltatoceg_jel_epszh = 1;
        ctx.radioenv.qav_defszolgaltatoceg_jel_epsznh = 1;
    }
};

}  // namespace

TEST(MenuModality, EveryBarOpensItsFormModalOrModelessAsTheMenuSays)
{
    program p;
    ui::message_recorder rec(ui::id_yes);  // "Igen" to a start question: make the missing network entry
    shell::main_window win(&p.ctx);
    shell::build_main_menu(&win);
    win.show_as_left();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    auto* area = win.findChild<QMdiArea*>(QStringLiteral("qumcls"));
    ASSERT_NE(area, nullptr);

    const QList<const shell::menu_item*> bars = qaltin::testing::menu_form_bars();
    QSet<QString> seen;
    for (const shell::menu_item* bar : bars) {
        SCOPED_TRACE(bar->id.toStdString());
        ASSERT_TRUE(expected().contains(bar->form)) << "a bar of the menu the table does not know: " << bar->form.toStdString();
        seen.insert(bar->form);
        ASSERT_TRUE(shell::form_registry::instance().has(bar->form)) << "no form behind the bar";
        QAction* action = win.menuBar()->findChild<QAction*>(bar->id);
        ASSERT_NE(action, nullptr);
        // The menu evaluates its skip conditions as it shows a popup: the action as it is then.
        for (QAction* pad : win.menuBar()->actions())
            if (pad->menu())
                shell::refresh_menu(pad->menu());
        ASSERT_TRUE(action->isEnabled()) << "skipped in a program where every bar is open to the user";

        const QList<QWidget*> before = windows_beside(win, *area);
        bool modal = false;
        bool menu_usable = true;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                modal = true;
                m->close();
            }
        });
        watch.start();
        action->trigger();
        QApplication::processEvents();
        watch.stop();
        QList<QWidget*> opened;
        for (QWidget* w : windows_beside(win, *area))
            if (!before.contains(w))
                opened << w;
        // A modeless form leaves the program free: nothing modal while it stands.
        if (!opened.isEmpty())
            menu_usable = QApplication::activeModalWidget() == nullptr && win.menuBar()->isEnabled();
        const QString what = modal && opened.isEmpty() ? QStringLiteral("modal")
                             : !modal && !opened.isEmpty() ? QStringLiteral("modeless")
                             : modal ? QStringLiteral("modal, and a window stayed open after it")
                                     : QStringLiteral("nothing opened");
        const bool want_modal = expected().value(bar->form) == opens::modal;
        EXPECT_EQ(bar->modal, want_modal) << "the menu's own table";
        const QString want = want_modal ? QStringLiteral("modal") : QStringLiteral("modeless");
        EXPECT_EQ(what, want) << bar->form.toStdString() << ": " << rec.messages().value(0).text.toStdString();
        EXPECT_TRUE(menu_usable);
        rec.clear();
        area->closeAllSubWindows();
        for (QWidget* w : opened)
            if (!qobject_cast<QMdiSubWindow*>(w))
                w->close();
        QApplication::processEvents();
    }
    EXPECT_EQ(seen.size(), expected().size()) << "every form of the table has its bar";
}
