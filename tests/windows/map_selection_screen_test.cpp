// The registry's map as a person sees it on a 1366×768 screen: the registry window, the map
// with the network's stations, the list of the shown stations and the popup of the stations
// under the mouse, all inside the main window. With QALTIN_SCREENSHOT_DIR set (under Xvfb,
// QT_QPA_PLATFORM=xcb) the screen is saved there as a picture.

#include "geodesy/forms/geodesy_forms.h"
#include "maps/forms/maps_forms.h"
#include "maps/forms/terkep2.h"
#include "shell/form_registry.h"
#include "shell/forms/main_menu.h"
#include "shell/forms/main_window.h"
#include "station/forms/station_forms.h"
#include "station/mapsel/forms/map_selection_window.h"
#include "station/registry/forms/qev_adatkarbantarto.h"

#include "registry_test_env.h"

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QDir>
#include <QMdiArea>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

#include <gtest/gtest.h>

using namespace qaltin;

namespace {

// Runs one registry form with real data behind it. A small network is written to the database, the
// registry form is opened and given that network, and its map link then starts the map, the
// station list and the popup. The later checks build on one another: the zoom is compared with the
// picture as opened, the pan with the picture as zoomed, so the order of the steps matters.
class MapSelectionScreen : public qaltin::testing::registry_env {};

}  // namespace

TEST_F(MapSelectionScreen, MapListAndPopupLieInsideTheMainWindow)
{
    station::registry_session s{QStringLiteral("t_")};
    ASSERT_TRUE(s.open(ctx.radioenv));
    // Inserts one row and returns its key, which the rows below store as their reference: partner,
    // then halozat, site, cella and frekvencia. A parent therefore has to be put before its
    // children.
    const auto put = [&s](const char* table, const QVariantMap& values) { return *s.db().insert(s.def(QString::fromLatin1(table)), values); };
    const qint64 owner = put("partner", {{QStringLiteral("partnerkod"), QStringLiteral("000017")}, {QStringLiteral("nev"), QStringLiteral("Alfa Kft.")}});
    const qint64 net = put("halozat", {{QStringLiteral("pid_tulaj"), owner}, {QStringLiteral("halozatkod"), QStringLiteral("000101")},
                                       {QStringLiteral("okiratszam"), QStringLiteral("OK-1")}});
    qint64 first = 0;
    // Each point is eovx, then eovy, in metres. Three stations lie within some 25 km of each
    // other, while Kékestető is 180 km off in eovy (725000 against 545000).
    const QList<std::pair<const char*, QPointF>> stations{
        {"Győr-Ménfő", {262000, 545000}}, {"Pannonhalma", {252000, 553000}}, {"Tét", {254000, 530000}}, {"Kékestető", {278000, 725000}}};
    // Padded to four digits, so the stations get the codes 0001 to 0004.
    int code = 1;
    for (const auto& [name, at] : stations) {
        const qint64 id = put("site", {{QStringLiteral("halozatid"), net}, {QStringLiteral("allomaskod"), QStringLiteral("%1").arg(code++, 4, 10, QChar(u'0'))},
                                       {QStringLiteral("allomasnev"), QString::fromUtf8(name)}, {QStringLiteral("osztaly"), QStringLiteral("FB")},
                                       {QStringLiteral("szolgsug"), 12.0}, {QStringLiteral("varos"), QStringLiteral("Győr")},
                                       {QStringLiteral("eovx"), at.x()}, {QStringLiteral("eovy"), at.y()}});
        const qint64 cell = put("cella", {{QStringLiteral("siteid"), id}, {QStringLiteral("azimut"), 120}, {QStringLiteral("polar"), QStringLiteral("V")}});
        put("frekvencia", {{QStringLiteral("cellaid"), cell}, {QStringLiteral("afr"), 450.1}, {QStringLiteral("vfr"), 460.1}, {QStringLiteral("txsavsz"), 12500}});
        put("frekvencia", {{QStringLiteral("cellaid"), cell}, {QStringLiteral("afr"), 451.2}, {QStringLiteral("vfr"), 461.2}, {QStringLiteral("txsavsz"), 25000}});
        // Zero means that no station has been stored yet. The first pass only keeps its id, and
        // the three later ones each link their station to it.
        if (first)
            put("sitekapcsolat", {{QStringLiteral("siteid"), first}, {QStringLiteral("ellensiteid"), id}});
        else
            first = id;
    }
    // The writing session ends before the main window is made, so the test holds none of its own
    // while the forms work.
    s.close();

    // Forms are opened by name through the registry, so they must be registered before the open
    // call below.
    geodesy::register_forms();
    station::register_forms();
    maps::register_forms();
    auto win = std::make_unique<shell::main_window>(&ctx);
    shell::build_main_menu(win.get());
    win->show_as_left();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    auto* area = win->findChild<QMdiArea*>(QStringLiteral("qumcls"));
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("qev_adatkarbantarto"), win.get()));
    QApplication::processEvents();
    auto* registry = win->findChild<station::registry::qev_adatkarbantarto*>();
    ASSERT_NE(registry, nullptr);
    // The form gets its network and station before the map is started from it.
    registry->read_for_test(net, first);
    registry->start_map(QStringLiteral("Hal"));
    QApplication::processEvents();
    // The link hands out a more general type; the list and the popup are reached through the
    // concrete window.
    auto* sel = dynamic_cast<station::mapsel::map_selection_window*>(registry->map_link().selection());
    ASSERT_NE(sel, nullptr);
    ASSERT_NE(sel->list(), nullptr);
    ASSERT_TRUE(registry->map_link().mapview());
    const QList<maps::terkep2*> maps = win->findChildren<maps::terkep2*>();
    ASSERT_EQ(maps.size(), 1);
    auto* map = maps[0];

    // The stations are drawn in red on the map's picture.
    const QImage& picture = map->canvas().image();
    // Only pure red counts, so blended edge pixels are left out.
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == QColor(255, 0, 0))
                ++red;
    EXPECT_GT(red, 100);

    // The mouse rests on the first station: its rows come up in the popup beside it.
    const QPointF px = map->map().view.eov_to_pixel(262000, 545000);
    // The view gives a pixel within the map widget, while the cursor is placed in screen
    // coordinates.
    QCursor::setPos(map->mapToGlobal(px.toPoint()));
    // The event is handed to the link directly, with the station's own coordinates, so the test
    // need not wait for the map to send it.
    registry->map_link().eventinterface(QStringLiteral("F_MAP"), QStringLiteral("TimerPoz"), 262000, 545000, map->map().view.m_pixel);
    ASSERT_NE(sel->popup(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(sel->popup()->reclist()->topLevelItemCount(), 2);
    const QRect room(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
    const QRect popup = sel->popup()->frameGeometry();
    EXPECT_TRUE(win->frameGeometry().contains(popup)) << popup.x() << "," << popup.y() << " " << popup.width() << "×" << popup.height();

    // After a zoom and a pan, what the screen gets (the main window's painted picture) is what
    // the windows show: the whole map with its new picture, and below the map window what the
    // windows there show, no row of the map's first picture (its kilometre labels, its frame).
    QBackingStore* store = win->backingStore();
    ASSERT_NE(store, nullptr);
    // The comparison below casts the paint device to QImage, which is valid only for this device
    // type.
    ASSERT_EQ(store->paintDevice()->devType(), QInternal::Image);
    const QWidget* map_window = map->parentWidget();
    const QPoint map_top = win->mapFromGlobal(map->mapToGlobal(QPoint(0, 0)));
    const int below = win->mapFromGlobal(map_window->mapToGlobal(QPoint(0, map_window->height()))).y();
    // At most 40 rows are compared below the map window, fewer where the client area ends sooner:
    // with below at 600 and the area ending at 620, bottom is 620. An empty strip would pass
    // unnoticed, hence the assertion that follows.
    const int bottom = std::min(below + 40, win->mapFromGlobal(area->viewport()->mapToGlobal(QPoint(0, area->viewport()->height()))).y());
    ASSERT_LT(below, bottom) << "room below the map window";
    // Counts the pixels where the window's backing store differs from a fresh rendering by grab().
    // The backing store is copied first, so that the rendering cannot alter it, and both pictures
    // share one format before their pixels are compared. Rows run from from_y up to but not
    // including to_y, columns from the map's left edge to the window's right edge.
    const auto not_shown = [&](int from_y, int to_y) {
        const QImage painted = static_cast<const QImage*>(store->paintDevice())->copy();
        const QImage shown = win->grab().toImage().convertToFormat(painted.format());
        int stale = 0;
        for (int y = from_y; y < to_y; ++y)
            for (int x = map_top.x(); x < painted.width(); ++x)
                if (painted.pixel(x, y) != shown.pixel(x, y))
                    ++stale;
        return stale;
    };
    // A deep copy, since the canvas goes on to draw its next picture.
    const QImage opened = map->canvas().image().copy();
    const QPointF centre(map->width() / 2.0, map->height() / 2.0);
    // The zoom takes the button, the mouse over the point and then the click, in that order.
    // Events are processed afterwards so that the repaint reaches the backing store before it is
    // compared.
    map->map().pb_nagyit();
    map->map().mouse_move(centre);
    map->map().click(centre);
    QApplication::processEvents();
    const QImage zoomed = map->canvas().image().copy();
    EXPECT_NE(zoomed, opened) << "the zoom draws a new picture";
    EXPECT_EQ(not_shown(map_top.y(), bottom), 0) << "pixels after the zoom that are not what the windows show";
    map->map().pan(6);
    QApplication::processEvents();
    EXPECT_NE(map->canvas().image(), zoomed) << "the pan draws a new picture";
    // The two ranges meet at below without overlapping, so a failure tells whether the map or the
    // strip under it is stale.
    EXPECT_EQ(not_shown(map_top.y(), below), 0) << "pixels of the map after the pan that are not its picture";
    EXPECT_EQ(not_shown(below, bottom), 0) << "pixels below the map window that are not what the windows there show";

    const QString dir = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        // Raised only for the picture, after the pixel comparisons, so the new stacking order
        // cannot affect them.
        sel->list()->raise();
        sel->popup()->raise();
        QApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(QStringLiteral("map_selection.png")));
    }
    // The map is closed while the registry form and the main window still exist, and the events
    // this posts are handled before the window is destroyed.
    registry->map_link().close_map();
    QApplication::processEvents();
}
