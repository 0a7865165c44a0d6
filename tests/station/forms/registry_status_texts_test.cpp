// The registry window as a user tours it: each control shows its status-bar text in the main
// window's status bar while it has the cursor, and the page in front is light, the pages
// behind it grey.

#include "station/registry/forms/qev_adatkarbantarto.h"

#include "registry_test_env.h"

#include "common/main_window_support.h"
#include "form_picture.h"
#include "platform/ui/status_tips.h"

#include <QApplication>
#include <QScrollArea>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::registry;

namespace {

// Fixture with a single network and station. With service 3 the broadcast fields stay hidden, so
// the tour meets both visible and hidden controls.
class RegistryStatusTexts : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        station::registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        const auto put = [&](const char* table, std::initializer_list<std::pair<const char*, QVariant>> values) {
            return qaltin::testing::put_row(s, table, values);
        };
        const qint64 owner = put("partner", {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        // Land mobile: the moving-area and calling fields are shown.
        const qint64 net = put("halozat", {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner},
                                           {"szolgalat", "3"}, {"alszolgalat", "531"}});
        put("site", {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Kékestető"}});
        s.close();
        rec.clear();
    }
};

}  // namespace

TEST_F(RegistryStatusTexts, EachControlShowsItsStatusTextWhileItHasTheCursor)
{
    ui::install_status_tips();
    // Declared before w, so the registry window is destroyed while the main window still stands.
    qaltin::testing::shown_main_window main(1366, 768);
    qev_adatkarbantarto w;
    w.show();
    // A widget gets the keyboard focus only inside the active window; without this line setFocus()
    // in the loop would not bring the cursor into the box.
    QApplication::setActiveWindow(&w);
    const auto bar = [&] { return main.window()->statusBar()->currentMessage(); };
    struct row {
        const char* control;
        const char* text;
    };
    // Controls are found by object name, and the texts are compared whole, down to the spacing. No
    // tab is switched in this test, so the controls named here must be on the page the window
    // opens with.
    const row rows[] = {
        {"info_hkod", "Hálózat azonosítására/keresésére szolgáló szám max. 6 karakteres"},
        {"kerelemszam", "Beküldőtt kérelem száma"},
        {"kerelemdate", "Kérelem kelte vagy BC szolgálatban az érv.idő kezdete.   Formátum: éééé.hh.nn  /pl.: 2002.11.14/"},
        {"ervdate", "Határozat érvényességi ideje"},
        {"mozgkorzet", "Mozgáskörzet szöveges megjelölése (pl. Komárom-Esztergom megye)"},
        {"mozgter", "Mozgáskörzet területe km2-ben megadva"},
        {"vezcsat", "Vezetékes csatlakozás"},
        {"hivomutip", "Hívómű kódjele útmutató alapján"},
        {"hivojel", "Hálózati hívójel"},
        {"bc_netsfnid", "BC egyfrekvenciás hálózati azonosító"},
        {"dvbt_networkid", "DBV-T szabvány szerinti kisugárzott hálózat azonosító"},
        {"qorappid", "QUVA által meghatározott QEV azonosító (AppId)"},
        {"rendelesszam", "Rendelés száma, amely a számlán is megjelenik."},
        {"ohaltulaj_pkod", "Engedélyes partnerkódja a Hatóság területi irodájának nyilvántartásában"},
        {"ohaluzemelteto_partnerkod", "Üzemeltető partnerkódja a Hatóság területi irodájának nyilvántartásában"},
        {"ohalfizeto_partnerkod", "Fizető partnerkódja a Hatóság területi irodájának nyilvántartásában"},
        {"ohalbekuldo_partnerkod", "Beküldő partnerkódja a Hatóság területi irodájának nyilvántartásában"},
        {"ohaltervezo_partnerkod", "Tervező partnerkódja a Hatóság területi irodájának nyilvántartásában"},
        {"ohaltulaj_nev", "Engedélyes neve a Hatóság területi irodájának nyilvántartásában"},
        {"ohaluzemelteto_nev", "Üzemeltető neve a Hatóság nyilvántartásában"},
        {"ohalfizeto_nev", "Fizető neve a Hatóság nyilvántartásában"},
        {"ohalbekuldo_nev", "Beküldő neve a Hatóság nyilvántartásában"},
        {"ohaltervezo_nev", "Tervező neve a Hatóság nyilvántartásában"},
        {"ohaltulaj_tel_varos", "Engedély tulajdonos telephelyének városa"},
        {"ohaluzemelteto_tel_varos", "Üzemeltető városa"},
        {"ohalfizeto_tel_varos", "Fizető városa"},
        {"ohalbekuldo_tel_varos", "Beküldő városa"},
        {"ohaltervezo_tel_varos", "Tervező városa"},
        {"ohalugyintezo_nev", "Ügyintéző neve a Hatóság nyilvántartásában"},
        {"ohalugyintezo_telefon", "Ügyintéző telefonszáma"},
    };
    int toured = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.control);
        auto* c = w.findChild<QWidget*>(QString::fromLatin1(r.control));
        // A missing control ends the test here, as the lines below dereference the pointer.
        ASSERT_NE(c, nullptr);
        // The text set on the control is checked for hidden ones as well; only the tour through
        // the status bar leaves them out.
        EXPECT_EQ(ui::status_tip_of(c), QString::fromUtf8(r.text));
        // The tooltips stay beside the status texts.
        EXPECT_FALSE(c->toolTip().isEmpty());
        if (!c->isVisible())
            continue;  // the broadcast fields of a land-mobile network
        c->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(bar(), QString::fromUtf8(r.text));
        ++toured;
    }
    // Of the 30 rows at most ten may be hidden. Without this floor the test would pass even if no
    // control were visible and the status bar were not read once.
    EXPECT_GE(toured, 20);
}

TEST_F(RegistryStatusTexts, ThePageInFrontIsLightAndThePagesBehindGrey)
{
    qev_adatkarbantarto w;
    w.show();
    auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("pgf"));
    ASSERT_NE(tabs, nullptr);
    // Page 0 counts as shown from the start because the window opens with it in front.
    QSet<int> shown{0};
    // Page 3 comes last, so for three rounds it must still be unbuilt: with front 1 the set is {0,
    // 1} and pages 2 and 3 have no widget yet. Going back to 0 checks that a page that had turned
    // grey becomes light again.
    for (int front : {1, 2, 0, 3}) {
        SCOPED_TRACE(front);
        tabs->setCurrentIndex(front);
        shown.insert(front);
        QApplication::processEvents();
        for (int i = 0; i < tabs->count(); ++i) {
            // Each tab holds a scroll area that exists from the start; the page itself is the
            // widget put inside it later.
            auto* area = qobject_cast<QScrollArea*>(tabs->widget(i));
            ASSERT_NE(area, nullptr);
            // A page is built when it first comes to the front: the pages shown so far are.
            const QWidget* page = area->widget();
            if (!shown.contains(i)) {
                EXPECT_EQ(page, nullptr) << i;
                continue;
            }
            ASSERT_NE(page, nullptr) << i;
            // A plain child widget paints its palette's window colour only with this switched on,
            // so the colour checked next would otherwise not be seen.
            EXPECT_TRUE(page->autoFillBackground());
            EXPECT_EQ(page->palette().color(QPalette::Window), i == front ? QColor(240, 240, 240) : QColor(128, 128, 128)) << i;
        }
        // What is painted: the tabs as the window shows them, sampled beside each caption.
        const QImage shot = w.grab().toImage();
        QTabBar* bar = tabs->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            // Two points per tab at half height, 3 pixels in from either side, to stay off the
            // border and the caption.
            for (const QPoint inside : {QPoint(tab.left() + 3, tab.center().y()), QPoint(tab.right() - 3, tab.center().y())}) {
                // The tab's point is mapped to window coordinates, then scaled, since the grabbed
                // image is counted in device pixels: at a ratio of 2 the point (10, 5) is pixel
                // (20, 10).
                const QPoint at = bar->mapTo(&w, inside) * shot.devicePixelRatio();
                EXPECT_EQ(shot.pixelColor(at), i == front ? QColor(240, 240, 240) : QColor(128, 128, 128)) << "tab " << i;
            }
        }
        qaltin::testing::picture(w, QStringLiteral("registry_page_%1").arg(front));
    }
}
