// The stored map settings: the defaults a first start creates, every value and tick there
// and back, the lists of contours and picture groups with their tick rules, a missing
// catalogue, and a store that fails.

#include "maps/mapsetup.h"

#include "common/qstring_print.h"
#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::maps;
using qaltin::testing::temp_dir;

namespace {

// A work directory, and map data and picture directories with their catalogues.
struct map_dirs {
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    map_dirs()
    {
        for (const char* d : {"tmp", "mapdbf", "mappic"})
            EXPECT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(d)));
    }
    // The order is map data, pictures, work directory. The fields are filled by position, so
    // swapping two paths would still compile and send a table to the wrong directory.
    mapsetup_dialog::dirs dirs() const
    {
        return {root.file(QStringLiteral("mapdbf")), root.file(QStringLiteral("mappic")), root.file(QStringLiteral("tmp"))};
    }
    // Creates the contour catalogue, even for an empty list, so a test can tell an empty catalogue
    // from a missing one by calling this or not. Call it once per `map_dirs`, as a second CREATE
    // TABLE would fail. A failed ASSERT leaves only this helper, and the test goes on.
    void contours(const QList<std::tuple<int, int, QString>>& rows) const
    {
        db::database db = *db::database::open(db::directory_tables_path(dirs().mapdir));
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE ukonth (ukhtip INTEGER, ukhtipsz INTEGER, ukhnev TEXT)")));
        for (const auto& [tip, sz, nev] : rows)
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO ukonth VALUES (?, ?, ?)"), {tip, sz, nev}));
    }
    // Works like `contours` for the picture catalogue. Rows may share an `mph_kod`, which is how a
    // test builds a group of several pictures.
    void pictures(const QList<std::tuple<int, QString>>& rows) const
    {
        db::database db = *db::database::open(db::directory_tables_path(dirs().mappicdir));
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE mappich (mph_kod INTEGER, mph_nev TEXT, mph_file TEXT)")));
        for (const auto& [kod, nev] : rows)
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO mappich VALUES (?, ?, 'x.bmp')"), {kod, nev}));
    }
    // All three directories lie under this root, so a test with its own `map_dirs` starts without
    // stored settings.
    temp_dir root;
};

// Gives the tick column in list order, "*" for ticked and a space for unticked, so a whole list
// can be compared at once.
QStringList ticks(const QList<list_row>& rows)
{
    QStringList t;
    for (const list_row& r : rows)
        t << r.tick;
    return t;
}

}  // namespace

TEST(mapsetup, the_first_load_creates_the_table_with_its_defaults)
{
    map_dirs d;
    // Both catalogues exist but are empty, which keeps the missing-catalogue notices out of this
    // case.
    d.contours({});
    d.pictures({});
    ui::message_recorder rec;
    mapsetup_dialog dialog(d.dirs());
    const std::optional<mapsetup> s = dialog.load();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, QStringLiteral("MapSetup"));
    EXPECT_EQ(s->version, QStringLiteral("1.0"));
    EXPECT_EQ(s->mapscale, 1);
    EXPECT_EQ(s->citydbf, 1);
    EXPECT_EQ(s->cityminfo, 8000);
    EXPECT_EQ(s->ukonthdbf, 1);
    EXPECT_EQ(s->mapfine, 2);
    for (const int v : {s->size_a3, s->allolap, s->maporszag, s->mapmegye, s->mapkozigh, s->mapviz, s->mappalya,
                        s->mapfout, s->mappichdbf})
        EXPECT_EQ(v, 0);
    // With no contours the list of ticks still holds one default row; it is not empty.
    EXPECT_EQ(s->ukhview, (QList<tick_row>{tick_row{}}));
    EXPECT_TRUE(rec.messages().isEmpty());
    // The row is stored: the table of the work directory has it.
    db::database db = *db::database::open(db::directory_tables_path(d.dirs().workdir));
    // Nothing here calls a save, so the single row can only come from `load` itself.
    EXPECT_EQ(db.row_count(QStringLiteral("mapsetup")), 1);
}

TEST(mapsetup, every_value_and_tick_goes_there_and_back)
{
    map_dirs d;
    // Nearly every field gets a value other than its default. A field forgotten in the save or the
    // read would come back as the default and fail the comparison of the whole object.
    mapsetup s;
    s.name = QStringLiteral("Sajat");
    s.size_a3 = 1;
    s.allolap = 1;
    s.mapscale = 0;
    s.maporszag = 1;
    s.mapmegye = 1;
    s.mapkozigh = 1;
    s.mapviz = 1;
    s.mappalya = 1;
    s.mapfout = 1;
    s.mapfine = 9;
    s.citydbf = 0;
    s.cityminfo = 123456;
    s.ukonthdbf = 0;
    s.mappichdbf = 1;
    // Keys are padded on the left and an unticked row is a single space, so trimming on the way to
    // or from the table would break the equality below.
    s.ukhview = {{QStringLiteral("*"), QStringLiteral("  12001")}, {QStringLiteral(" "), QStringLiteral("  12002")}};
    s.bmpview = {{QStringLiteral("*"), QStringLiteral("         7")}};
    ASSERT_TRUE(mapsetupdbf_save(d.dirs().workdir, s));
    const result<mapsetup> back = mapsetupdbf_read(d.dirs().workdir);
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(*back, s);
    // Saved twice, still one row.
    s.cityminfo = 5;
    // The second save has to replace the stored row rather than add one, or the row count below
    // would be 2.
    ASSERT_TRUE(mapsetupdbf_save(d.dirs().workdir, s));
    EXPECT_EQ(mapsetupdbf_read(d.dirs().workdir)->cityminfo, 5);
    db::database db = *db::database::open(db::directory_tables_path(d.dirs().workdir));
    EXPECT_EQ(db.row_count(QStringLiteral("mapsetup")), 1);
}

TEST(mapsetup, saved_ticks_come_back_through_setup_with_and_without_an_object)
{
    map_dirs d;
    d.contours({{12, 1, QStringLiteral("Gázvezeték")}, {12, 2, QStringLiteral("Olajvezeték")}, {3, 4, QStringLiteral("Határ")}});
    d.pictures({{7, QStringLiteral("Győr")}, {7, QStringLiteral("Győr 2")}, {11, QStringLiteral("Pécs")}});
    mapsetup_dialog first(d.dirs());
    first.setup(nullptr);
    ASSERT_EQ(first.list(mapsetup_dialog::list_kind::contours).size(), 3);
    // One row per picture group, named by its first row.
    ASSERT_EQ(first.list(mapsetup_dialog::list_kind::pictures).size(), 2);
    // A picture key is the group's code padded to ten characters.
    EXPECT_EQ(first.list(mapsetup_dialog::list_kind::pictures)[0].key, QStringLiteral("         7"));
    EXPECT_EQ(first.list(mapsetup_dialog::list_kind::pictures)[0].name, QStringLiteral("Győr"));
    // A contour key is the type times 1000 plus the number, padded to seven characters: type 3,
    // number 4 gives 3004.
    EXPECT_EQ(first.list(mapsetup_dialog::list_kind::contours)[2].key, QStringLiteral("   3004"));
    first.click(mapsetup_dialog::list_kind::contours, 1);
    first.click(mapsetup_dialog::list_kind::pictures, 1);
    // Taken after the clicks, so the settings passed on hold the new ticks as well as the control
    // changed next.
    mapsetup controls = first.edited();
    controls.mapfout = 1;
    const mapsetup saved = first.ment(controls);
    EXPECT_EQ(saved.mapfout, 1);

    const QStringList contour_ticks{QStringLiteral(" "), QStringLiteral("*"), QStringLiteral(" ")};
    const QStringList picture_ticks{QStringLiteral(" "), QStringLiteral("*")};
    // A fresh dialog given no object has to find the ticks in the work directory; the one after it
    // gets them from the object passed in.
    mapsetup_dialog without(d.dirs());
    without.setup(nullptr);
    EXPECT_EQ(ticks(without.list(mapsetup_dialog::list_kind::contours)), contour_ticks);
    EXPECT_EQ(ticks(without.list(mapsetup_dialog::list_kind::pictures)), picture_ticks);
    EXPECT_EQ(without.edited().mapfout, 1);
    mapsetup_dialog with(d.dirs());
    with.setup(&saved);
    EXPECT_EQ(ticks(with.list(mapsetup_dialog::list_kind::contours)), contour_ticks);
    EXPECT_EQ(ticks(with.list(mapsetup_dialog::list_kind::pictures)), picture_ticks);

    // "Beállít" keeps the change for the window only: the stored settings stay.
    mapsetup_dialog set_only(d.dirs());
    set_only.setup(&saved);
    set_only.click(mapsetup_dialog::list_kind::contours, 0);
    mapsetup grid_off = set_only.edited();
    grid_off.mapscale = 0;
    const mapsetup for_window = set_only.beallit(grid_off);
    EXPECT_EQ(for_window.mapscale, 0);
    // Row 0 is ticked in the returned settings, while the comparison with `saved.ukhview` below
    // shows that the stored ticks did not follow.
    EXPECT_EQ(for_window.ukhview[0].tick, QStringLiteral("*"));
    const result<mapsetup> stored = mapsetupdbf_read(d.dirs().workdir);
    EXPECT_EQ(stored->mapscale, 1);
    EXPECT_EQ(stored->ukhview, saved.ukhview);
}

TEST(mapsetup, a_double_click_ticks_the_next_rows_of_its_group_only)
{
    map_dirs d;
    // The type 12 rows are split by one of type 13, so the last row shares the type but not the
    // unbroken run.
    d.contours({{12, 1, QStringLiteral("a")}, {12, 2, QStringLiteral("b")}, {12, 3, QStringLiteral("c")},
                {13, 1, QStringLiteral("d")}, {12, 4, QStringLiteral("e")}});
    d.pictures({{5, QStringLiteral("x")}, {6, QStringLiteral("y")}});
    mapsetup_dialog dialog(d.dirs());
    dialog.setup(nullptr);
    using kind = mapsetup_dialog::list_kind;
    // Ticking runs downward from the clicked row and stops where the type changes: rows 1 and 2
    // are ticked, row 0 above is not, and row 4 beyond the type 13 row is not.
    dialog.double_click(kind::contours, 1);
    EXPECT_EQ(ticks(dialog.list(kind::contours)),
              (QStringList{QStringLiteral(" "), QStringLiteral("*"), QStringLiteral("*"), QStringLiteral(" "), QStringLiteral(" ")}));
    // Row 1 was ticked already and stays so, because a double click sets ticks and does not toggle
    // them. The right click then clears row 2, the last of its run.
    dialog.double_click(kind::contours, 0);
    dialog.right_click(kind::contours, 2);
    EXPECT_EQ(ticks(dialog.list(kind::contours)),
              (QStringList{QStringLiteral("*"), QStringLiteral("*"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")}));
    // In the picture list a group is its key.
    dialog.double_click(kind::pictures, 0);
    EXPECT_EQ(ticks(dialog.list(kind::pictures)), (QStringList{QStringLiteral("*"), QStringLiteral(" ")}));
    // A click toggles; rows outside the list change nothing.
    dialog.click(kind::pictures, 0);
    // The list has two rows, so 5 is past its end and -1 is before its start.
    dialog.click(kind::pictures, 5);
    dialog.double_click(kind::pictures, -1);
    EXPECT_EQ(ticks(dialog.list(kind::pictures)), (QStringList{QStringLiteral(" "), QStringLiteral(" ")}));
}

TEST(mapsetup, a_missing_catalogue_still_loads_the_stored_settings)
{
    map_dirs d;
    mapsetup s;
    s.cityminfo = 4321;
    s.ukhview = {{QStringLiteral("*"), QStringLiteral("  12001")}};
    // Neither catalogue is created here; only the settings row exists.
    ASSERT_TRUE(mapsetupdbf_save(d.dirs().workdir, s));
    ui::message_recorder rec;
    mapsetup_dialog dialog(d.dirs());
    const std::optional<mapsetup> loaded = dialog.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->cityminfo, 4321);
    // The stored ticks survive although the contour list is empty, so a catalogue that is missing
    // for a while does not cost the user the selection.
    EXPECT_EQ(loaded->ukhview, s.ukhview);
    EXPECT_TRUE(dialog.list(mapsetup_dialog::list_kind::contours).isEmpty());
    // A missing catalogue is only a status line, contours first and then pictures, whereas a
    // failed load raises a message box.
    EXPECT_EQ(rec.statuses(), (QStringList{QStringLiteral("Nincs ukonth.dbf file a megadott útvonalon!"),
                                           QStringLiteral("Nincs mappich.dbf file a megadott útvonalon!")}));
    // Without a work directory there is nothing to load from, and the user is told.
    rec.clear();
    // The third path was never created, so the settings table cannot be opened there.
    mapsetup_dialog nowhere({d.dirs().mapdir, d.dirs().mappicdir, d.root.file(QStringLiteral("nincs"))});
    EXPECT_FALSE(nowhere.load());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Nem tudtam megnyitni a mapsetup.dbf állományt!")));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Hiba"));
}

TEST(mapsetup, a_failed_save_says_why_and_leaves_the_stored_row)
{
    map_dirs d;
    mapsetup s;
    s.cityminfo = 1111;
    ASSERT_TRUE(mapsetupdbf_save(d.dirs().workdir, s));
    {
        db::database db = *db::database::open(db::directory_tables_path(d.dirs().workdir));
        // The trigger aborts each UPDATE of the table but leaves reading alone, so the dialog can
        // load the row and fail only when it saves. It needs the table, which the save above has
        // created.
        ASSERT_TRUE(db.exec(QStringLiteral(
            "CREATE TRIGGER no_change BEFORE UPDATE ON mapsetup BEGIN SELECT RAISE(ABORT, 'a sor zárolt'); END")));
    }
    ui::message_recorder rec;
    mapsetup_dialog dialog(d.dirs());
    dialog.setup(nullptr);
    mapsetup controls = dialog.edited();
    controls.cityminfo = 2222;
    const mapsetup given = dialog.ment(controls);
    // The edited settings are returned even though storing them failed, so the caller still gets
    // 2222 while the table keeps 1111.
    EXPECT_EQ(given.cityminfo, 2222);
    // The absent catalogues give status lines, which are recorded apart, so the one message is the
    // failed save's.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("nem változtak"))) << rec.messages()[0].text.toStdString();
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("a sor zárolt"))) << rec.messages()[0].text.toStdString();
    EXPECT_EQ(mapsetupdbf_read(d.dirs().workdir)->cityminfo, 1111);
}
