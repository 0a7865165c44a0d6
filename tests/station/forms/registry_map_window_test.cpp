// The registry's map link with the real map window: the first start opens one map, the
// next fronts and redraws it, "Térkép lezárása" closes it, and the map's own close button
// closes the selection once.

#include "station/registry/forms/registry_map_window.h"
#include "station/registry/registry_map.h"

#include "maps/forms/maps_forms.h"
#include "maps/forms/terkep2.h"
#include "maps/terkep2_map.h"

#include "common/qstring_print.h"
#include "common/test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::registry;

namespace {

struct selection_log {
    QStringList calls;
};

struct stand_in_selection : map_selection {
    selection_log* log;
    bool list = false;
    explicit stand_in_selection(selection_log* l) : log(l) {}
    bool select_from_qelmo3_site(const QString& kind, const QString&, qint64) override
    {
        // Records the kind together with the call, so a log line such as "select Par" tells which
        // start it came from.
        log->calls << QStringLiteral("select ") + kind;
        return true;
    }
    void dbc_close() override { log->calls << QStringLiteral("dbc_close"); }
    void ge_site_mapview_main() override {}
    void draw_scr_dbc(map_window& map) override
    {
        log->calls << QStringLiteral("draw");
        // The selection draws on the map through the map's own drawing request.
        if (auto* window = dynamic_cast<terkep2_map_window*>(&map); window && window->map())
            window->map()->eventinterface(QStringLiteral("LINE_EOV_TO_EOV"), 200000, 680000, 210000, 690000);
    }
    void find_dblclick_allomas(double, double, double) override {}
    void find_timerpoz_allomas(map_window&, double, double, double) override {}
    bool list_open() const override { return list; }
    void open_list(const QString&) override { list = true; }
    void redraw_list() override {}
};

// Only visible windows count: a map that is closed but still waiting for its deletion is not taken
// for an open one.
QList<maps::terkep2*> open_maps()
{
    QList<maps::terkep2*> maps;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<maps::terkep2*>(w); m && m->isVisible())
            maps << m;
    return maps;
}

class RegistryMapWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The map works from a start directory, here a temporary one with a tmp folder in it. It
        // is set after set_default, so the defaults cannot overwrite it.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("tmp")));
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        maps::register_forms();
        set_map_services({[this] { return std::make_unique<stand_in_selection>(&log); }, &open_terkep2_map});
    }
    void TearDown() override
    {
        // Takes out the factory, which points at this fixture, and then lets pending window
        // deletions happen while the fixture's members still exist.
        set_map_services({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    qaltin::testing::temp_dir dir;
    shell::app_context ctx;
    ui::message_recorder rec;
    selection_log log;
};

}  // namespace

TEST_F(RegistryMapWindow, one_map_window_opened_fronted_and_closed)
{
    registry_map_link link(QStringLiteral("fu_"));
    ASSERT_TRUE(link.xt_terkepinditas(QStringLiteral("Hal"), {1, 2, 3}));
    EXPECT_TRUE(link.mapview());
    ASSERT_EQ(open_maps().size(), 1);
    // A guarded pointer, which turns null when the window is destroyed; that is how the end of the
    // test sees the deletion.
    QPointer<maps::terkep2> map = open_maps()[0];
    // The registry's start parameters reached the map.
    EXPECT_EQ(map->map().screen_print_type, QStringLiteral("G"));
    EXPECT_TRUE(map->map().events_on());

    // Drops the calls of the first start, so the comparison below covers the second one alone.
    log.calls.clear();
    ASSERT_TRUE(link.xt_terkepinditas(QStringLiteral("Par"), {1, 2, 3}));
    // The second start uses another kind, Par instead of Hal, and still reuses the same window.
    EXPECT_EQ(open_maps().size(), 1);
    // The redraw asked the registry to draw its selection.
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("select Par"), QStringLiteral("draw")}));

    // The link reports no map at once, but the window object itself goes only when the deferred
    // deletion is delivered.
    link.close_map();
    EXPECT_FALSE(link.mapview());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(map.isNull());
    EXPECT_TRUE(open_maps().isEmpty());
}

TEST_F(RegistryMapWindow, the_maps_own_close_closes_the_selection_once)
{
    registry_map_link link(QStringLiteral("fu_"));
    ASSERT_TRUE(link.xt_terkepinditas(QStringLiteral("Hal"), {1, 2, 3}));
    ASSERT_EQ(open_maps().size(), 1);
    QPointer<maps::terkep2> map = open_maps()[0];
    log.calls.clear();
    // Closes from the map's side, so the link has to learn of it from the window.
    map->findChild<QToolButton*>(QStringLiteral("pb_kilep"))->click();
    // The whole list is compared, so a second dbc_close or any further call would fail here.
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("dbc_close")});
    EXPECT_FALSE(link.mapview());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(map.isNull());
    // A new start opens a new map.
    ASSERT_TRUE(link.xt_terkepinditas(QStringLiteral("Hal"), {1, 2, 3}));
    EXPECT_EQ(open_maps().size(), 1);
}

TEST_F(RegistryMapWindow, the_map_closes_with_its_registry)
{
    QPointer<maps::terkep2> map;
    {
        registry_map_link link(QStringLiteral("fu_"));
        ASSERT_TRUE(link.xt_terkepinditas(QStringLiteral("Hal"), {1, 2, 3}));
        // value(0) gives null for an empty list, which the assert below reports, where indexing
        // would be out of bounds.
        map = open_maps().value(0);
        ASSERT_FALSE(map.isNull());
    }
    // The link's destructor has run at the end of the block; only the deletion it queued is still
    // to be delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(map.isNull());
}
