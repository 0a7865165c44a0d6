// The registry window's map with the real selection: the map button is enabled, a start
// opens the map and the list of its stations, a second start replaces what both show, and
// the popup of the stations under the mouse opens a station on the station page after the
// question about unsaved edits.

#include "station/mapsel/forms/map_selection_window.h"
#include "station/registers/forms/xfind.h"
#include "station/registers/forms/register_frame_ui.h"
#include "station/registry/forms/qev_adatkarbantarto.h"

#include "registry_test_env.h"

#include "maps/forms/maps_forms.h"
#include "maps/forms/terkep2.h"
#include "maps/terkep2_map.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::registry;

namespace {

// Only visible windows count, so a map that is closed but still waiting for its deferred deletion
// is left out, and a size of 1 means one map on screen.
QList<maps::terkep2*> open_maps()
{
    QList<maps::terkep2*> maps;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<maps::terkep2*>(w); m && m->isVisible())
            maps << m;
    return maps;
}

// The state of an entry of the menu that is about to open; it is chosen when enabled.
void choose_in_next_menu(const QString& entry, bool* enabled)
{
    // The timer is queued before the menu exists and fires from the event loop that runs while the
    // menu is open. Call this helper just before the signal that opens the menu; `enabled` must
    // live until that signal returns, as the lambda writes through the pointer.
    QTimer::singleShot(0, [entry, enabled] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // ASSERT_NE leaves only this lambda; the test body goes on after the menu and has to check
        // `enabled` itself.
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            if (a->text() == entry) {
                *enabled = a->isEnabled();
                if (a->isEnabled()) {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                } else {
                    // A disabled entry cannot be chosen, so the menu is closed by hand; otherwise
                    // it would stay open and the test would not get control back.
                    menu->close();
                }
                return;
            }
        }
        ADD_FAILURE() << "no entry " << entry.toStdString();
        menu->close();
    });
}

// Lays down one owner with two networks: 000101 with two stations and 000102 with one. A map of
// the network therefore lists 2 stations and a map of the owner 3, which is how the test tells the
// two selections apart.
class MapSelectionWindow : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        station::registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        // Returns the id of the inserted row, which the rows below it in the hierarchy need as
        // their foreign key; hence the order partner, halozat, site, cella.
        const auto put = [&s](const char* table, const QVariantMap& values) { return *s.db().insert(s.def(QString::fromLatin1(table)), values); };
        const qint64 owner = put("partner", {{QStringLiteral("partnerkod"), QStringLiteral("000017")}});
        net = put("halozat", {{QStringLiteral("pid_tulaj"), owner}, {QStringLiteral("halozatkod"), QStringLiteral("000101")},
                              {QStringLiteral("okiratszam"), QStringLiteral("OK-1")}});
        const qint64 net2 = put("halozat", {{QStringLiteral("pid_tulaj"), owner}, {QStringLiteral("halozatkod"), QStringLiteral("000102")}});
        first = put("site", {{QStringLiteral("halozatid"), net}, {QStringLiteral("allomaskod"), QStringLiteral("0001")},
                             {QStringLiteral("allomasnev"), QStringLiteral("Első")}, {QStringLiteral("eovx"), 250000},
                             {QStringLiteral("eovy"), 700000}});
        // Its coordinates are the ones the tests pass with the mouse event. The first station lies
        // 10000 away on both axes, so the popup is expected to hold this one alone.
        second = put("site", {{QStringLiteral("halozatid"), net}, {QStringLiteral("allomaskod"), QStringLiteral("0002")},
                              {QStringLiteral("allomasnev"), QStringLiteral("Második")}, {QStringLiteral("eovx"), 260000},
                              {QStringLiteral("eovy"), 710000}});
        put("site", {{QStringLiteral("halozatid"), net2}, {QStringLiteral("allomaskod"), QStringLiteral("0001")},
                     {QStringLiteral("allomasnev"), QStringLiteral("Harmadik")}});
        cell = put("cella", {{QStringLiteral("siteid"), second}, {QStringLiteral("azimut"), 10}});
        s.close();
        // The form registrations and map services outlive the fixture object, so TearDown
        // withdraws the services again with an empty set.
        maps::register_forms();
        station::mapsel::install_map_services();
        rec.clear();
    }
    void TearDown() override
    {
        set_map_services({});
        // deleteLater() is only carried out by an event loop, and none runs here. The pending
        // deletions are forced while the environment of the base class still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registry_env::TearDown();
    }
    static station::mapsel::map_selection_window* selection_of(qev_adatkarbantarto& w)
    {
        // Gives null when there is no selection or it has another type, so a caller must check the
        // result before using it.
        return dynamic_cast<station::mapsel::map_selection_window*>(w.map_link().selection());
    }
    qint64 net = 0, first = 0, second = 0, cell = 0;
};

}  // namespace

TEST_F(MapSelectionWindow, MapAndListShowTheSelectionAndThePopupOpensAStation)
{
    qev_adatkarbantarto w;
    w.show();
    w.read_for_test(net, first);
    auto* pb_mapview = w.findChild<QToolButton*>(QStringLiteral("pb_mapview"));
    ASSERT_NE(pb_mapview, nullptr);
    EXPECT_TRUE(pb_mapview->isEnabled());
    w.start_map(QStringLiteral("Hal"));
    ASSERT_EQ(open_maps().size(), 1);
    auto* sel = selection_of(w);
    ASSERT_NE(sel, nullptr);
    ASSERT_NE(sel->list(), nullptr);
    EXPECT_EQ(sel->list()->windowTitle(), QStringLiteral("Térképen megjelenő állomások táblázata"));
    auto* grid = sel->list()->findChild<QTableView*>(QStringLiteral("gr_xf"));
    // Two rows are the stations of network 000101, the one that was read.
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Állomás neve"));

    w.start_map(QStringLiteral("Par"));
    EXPECT_EQ(open_maps().size(), 1) << "the open map is redrawn";
    // `grid` was looked up before the second start, so this also relies on the list window being
    // refilled and not replaced. The third station has no coordinates and is listed all the same.
    EXPECT_EQ(grid->model()->rowCount(), 3) << "the list shows the new selection";

    // The popup of the stations under a resting mouse, then a double click on the second.
    maps::terkep2* map = open_maps()[0];
    w.map_link().eventinterface(QStringLiteral("F_MAP"), QStringLiteral("TimerPoz"), 260000, 710000, 100);
    ASSERT_NE(sel->popup(), nullptr);
    EXPECT_TRUE(map->map().owcurxy_shown);
    QTreeWidget* reclist = sel->popup()->reclist();
    ASSERT_EQ(reclist->topLevelItemCount(), 1);
    // The second station has the only cell of the data, and the popup carries its id in column 11.
    EXPECT_EQ(reclist->topLevelItem(0)->text(11), QString::number(cell));

    // Typed on the station page.
    w.findChild<QTabWidget*>(QStringLiteral("pgf"))->setCurrentIndex(1);
    w.findChild<QLineEdit*>(QStringLiteral("allomasnev"))->setText(QStringLiteral("Gépelt"));
    // The question is asked inside row_chosen(), so the answer must be queued before the call.
    rec.answer_next(ui::id_no);
    sel->popup()->row_chosen(0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Az adatlapon el nem mentett módosítások vannak!")));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("allomasnev"))->text(), QStringLiteral("Gépelt")) << "the user kept the edits";

    // The event is sent again and the popup fetched anew; the pointers taken from the first popup
    // are not used after a row was chosen.
    w.map_link().eventinterface(QStringLiteral("F_MAP"), QStringLiteral("TimerPoz"), 260000, 710000, 100);
    ASSERT_NE(sel->popup(), nullptr);
    rec.answer_next(ui::id_yes);
    sel->popup()->row_chosen(0);
    // After the yes, the stored name replaces the typed one.
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("allomasnev"))->text(), QStringLiteral("Második"));
    EXPECT_EQ(w.findChild<QTabWidget*>(QStringLiteral("pgf"))->currentWidget()->objectName(), QStringLiteral("pg_all"));

    w.map_link().close_map();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open_maps().isEmpty());
}

TEST_F(MapSelectionWindow, TheSpreadsheetEntryWorksWhileTheMapIsOpen)
{
    qev_adatkarbantarto w;
    w.show();
    w.read_for_test(net, first);
    auto* pb_mapview = w.findChild<station::action_button*>(QStringLiteral("pb_mapview"));
    ASSERT_NE(pb_mapview, nullptr);
    const QString entry = QStringLiteral("Térképen megjelenő állomások kiírása xls file-ba");
    const QString xls = QDir(ctx.radioenv.dir_path(ctx.radioenv.tmpdir)).filePath(QStringLiteral("sitelist_from_terkep.xls"));
    // Starts as true, so the first check can only pass if the menu handler ran and wrote false.
    // The second round starts from that false and needs a true in the same way.
    bool enabled = true;
    choose_in_next_menu(entry, &enabled);
    Q_EMIT pb_mapview->right_clicked();
    EXPECT_FALSE(enabled) << "no map, nothing to write";

    w.start_map(QStringLiteral("Hal"));
    ASSERT_EQ(open_maps().size(), 1);
    // The helper serves one menu only, so it is queued again for the second one.
    choose_in_next_menu(entry, &enabled);
    Q_EMIT pb_mapview->right_clicked();
    EXPECT_TRUE(enabled);
    // The file is written before the signal returns; no waiting is needed.
    EXPECT_TRUE(QFileInfo::exists(xls));
    EXPECT_TRUE(rec.saw(QStringLiteral("Excel export elkészült!")));
    w.map_link().close_map();
}
