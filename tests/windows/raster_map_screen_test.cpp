// The field-strength rasters of two stations on the map window, as a person sees them on a
// 1366×768 screen: the bands in their colours over the map, the legend beside it. With
// QALTIN_SCREENSHOT_DIR set (under Xvfb, QT_QPA_PLATFORM=xcb) the screen is saved there.

#include "maps/forms/maps_forms.h"
#include "maps/forms/terkep2.h"
#include "planning/raster_test_support.h"
#include "planning/rasters/etomap.h"
#include "platform/message.h"
#include "shell/forms/main_menu.h"
#include "shell/forms/main_window.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qaltin;

TEST(RasterMapScreen, TheBandsOfTwoStationsLieOnTheMap)
{
    planning::coverage::coverage_environment env;
    ASSERT_TRUE(QDir(env.start.path()).mkpath(QStringLiteral("rsz")));
    ui::message_recorder rec;
    planning::rasters::qupla_etomap e;
    e.oenv.rszdir = QStringLiteral(".\\rsz\\");
    e.oenv.start_dir = env.start.path();
    e.map_raszterfelbontas = 500;
    e.map_kzpeovx = 250000;
    e.map_kzpeovy = 675000;
    e.map_meretarany = 500000;
    e.a_ecs_ejap[0] = {true, 70, 255, 0, {}};                          // red
    e.a_ecs_ejap[1] = {true, 55, 255 + 256 * 200, 0, {}};              // yellow
    e.a_ecs_ejap[3] = {true, 40, 256 * 160, 0, QStringLiteral("Gyenge")};  // green
    e.mehfilelist = planning::rasters::write_calculation(env.dir("meh"), QStringLiteral("egy.meh")) + QStringLiteral("\r\n")
                    + planning::rasters::write_calculation(env.dir("meh"), QStringLiteral("ketto.meh"), 12, 250000, 700000);
    ASSERT_EQ(e.amf_fill_a_mehfile(), 2);

    maps::register_forms();
    auto win = std::make_unique<shell::main_window>(&env.ctx);
    shell::build_main_menu(win.get());
    win->show_as_left();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    ASSERT_TRUE(e.rsz_makeraszter_main());
    QApplication::processEvents();
    ASSERT_TRUE(e.mapview);
    auto* w = win->findChild<maps::terkep2*>();
    ASSERT_NE(w, nullptr);
    QTest::qWait(200);
    QApplication::processEvents();
    const QImage picture = w->grab().toImage();  // what the window shows
    // Every band shows, the highest (red) on top around each station.
    int red = 0, yellow = 0, green = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            red += c == QColor(255, 0, 0);
            yellow += c == QColor(255, 200, 0);
            green += c == QColor(0, 160, 0);
        }
    EXPECT_GT(red, 10000);
    EXPECT_GT(yellow, red);
    EXPECT_GT(green, 10000);
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().first().text.toStdString();

    // The legend opens hidden; "Infó" shows it above the map with one label a band.
    auto* legend = w->findChild<QWidget*>(QStringLiteral("co_aeclr"));
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->isVisible());
    auto* info = w->findChild<QToolButton*>(QStringLiteral("start_eclr_scx"));
    ASSERT_NE(info, nullptr);
    info->click();
    QApplication::processEvents();
    EXPECT_TRUE(legend->isVisible());
    const struct {
        const char* label;
        QString text;
        QColor colour;
    } bands[] = {{"Label1", QStringLiteral("70 <= E <= 300"), QColor(255, 0, 0)},
                 {"Label2", QStringLiteral("55 <= E <= 70"), QColor(255, 200, 0)},
                 {"Label3", QStringLiteral("Gyenge"), QColor(0, 160, 0)}};
    const QImage with_legend = w->grab().toImage();
    for (const auto& b : bands) {
        SCOPED_TRACE(b.label);
        auto* label = legend->findChild<QLabel*>(QString::fromLatin1(b.label));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), b.text);
        const QPoint at = label->mapTo(w, QPoint(label->width() - 3, label->height() / 2));
        EXPECT_EQ(w->childAt(at), label);  // nothing lies over it
        EXPECT_EQ(with_legend.pixelColor(at), b.colour);
    }

    // What the client area shows outside the map's sub-window is the area's own dark
    // background: no strip of the white map is left there from an earlier size or place.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    QMdiArea* area = sub->mdiArea();
    const auto uncovered_map_pixels = [&] {
        QApplication::processEvents();
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(win->winId()).toImage();
        const QRect inside(area->viewport()->mapTo(win.get(), QPoint(0, 0)), area->viewport()->size());
        const QRect covered(sub->mapTo(win.get(), QPoint(0, 0)), sub->size());
        int white = 0;
        for (int y = inside.top(); y <= inside.bottom() && y < shown.height(); ++y)
            for (int x = inside.left(); x <= inside.right() && x < shown.width(); ++x)
                white += !covered.contains(x, y) && shown.pixelColor(x, y) == QColor(Qt::white);
        return white;
    };
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()));
    EXPECT_EQ(w->geometry(), sub->contentsRect());
    EXPECT_EQ(uncovered_map_pixels(), 0);
    // Maximised, the map covers the whole area and follows it when the status line goes and
    // comes back.
    sub->showMaximized();
    for (const bool status_line : {false, true}) {
        SCOPED_TRACE(status_line ? "with the status line" : "without the status line");
        win->statusBar()->setVisible(status_line);
        QApplication::processEvents();
        EXPECT_EQ(sub->geometry(), area->viewport()->rect());
        EXPECT_EQ(w->geometry(), sub->contentsRect());
        EXPECT_EQ(uncovered_map_pixels(), 0);
    }
    sub->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(uncovered_map_pixels(), 0);

    if (const QString dir = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QApplication::processEvents();
        const QString file = QDir(dir).filePath(QStringLiteral("raster_map.png"));
        if (QGuiApplication::platformName() == u"xcb")
            QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        else
            w->grab().save(file);
    }

    // Made smaller, the map leaves nothing of itself where it was.
    sub->resize(sub->size() - QSize(80, 60));
    EXPECT_EQ(uncovered_map_pixels(), 0);
    e.mapwindow.reset();
    QApplication::processEvents();
}
