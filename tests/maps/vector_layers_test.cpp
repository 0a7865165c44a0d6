// The vector background of the maps: the grid's spacing and labels, the thinned line
// layers with their order, pens and status texts, the settlement tests of both windows,
// the vector map database's objects across the view edge, and a stop asked mid-way.

#include "layers_support.h"
#include "map_support.h"

#include "common/qstring_print.h"
#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "shell/interrupt.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::maps;
using namespace qaltin::maps::layers;
using qaltin::maps::testing::map_dir;
using qaltin::maps::testing::recording_canvas;
using qaltin::maps::testing::test_view;

namespace {

// Texts come out in the order the canvas recorded them, so comparing this list checks the drawing
// order as well as the wording.
QStringList texts_of(const recording_canvas& c)
{
    QStringList out;
    for (const auto& t : c.texts)
        out << t.text;
    return out;
}

// The polyline `kontaz` of `n` points at Y = 580000 + 1000 i (inside the test view).
void add_polyline(const map_dir& d, qint64 kontaz, int n)
{
    // Only the Y coordinate changes, so the polyline runs straight along a line of constant X and
    // a test can recognise each point by its horizontal pixel alone.
    for (int i = 0; i < n; ++i)
        d.add(QStringLiteral("kont"), {{"kontaz", kontaz}, {"konteovx", 200000}, {"konteovy", 580000 + 1000 * i}});
}

// The X passed in does not matter to the callers: they compare horizontal positions of points that
// all lie at X 200000.
double px_of_y(const map_view& v, double y) { return v.eov_to_pixel(200000, y).x(); }

// The vector map database of a map directory with its tables made (empty) and rows added to
// them in storage order.
struct vmap_rows {
    // Each table of the catalogue is created here, so a test fills only those its case needs and
    // the drawing finds the others present but empty. The handle stays public because the redraw
    // test changes rows with its own SQL.
    explicit vmap_rows(const map_dir& d) : db(*db::database::open(vmap_path(d.path())))
    {
        for (const db::table_def& def : vmap_catalogue().tables())
            EXPECT_TRUE(db.create_table(def));
    }
    void add(const char* table, const QVariantMap& row) const
    {
        // The table name has to be one the catalogue knows, since the definition looked up is
        // dereferenced at once. The name is added to the failure text because many inserts go
        // through this one line.
        EXPECT_TRUE(db.insert(*vmap_catalogue().table(QString::fromLatin1(table)), row)) << table;
    }
    db::database db;
};

}  // namespace

// Checks that the width of the view alone picks the spacing. The pair 99999 and 100000 pins a
// threshold: one metre below it the lines are 5000 apart, exactly on it 10000. At the top, 600000
// and 2000000 both give 50000.
TEST(grid, spacing_follows_the_view_width)
{
    const struct {
        double dey, spacing;
    } cases[] = {{600000, 50000}, {150000, 10000}, {3000, 200}, {1500, 100}, {2000000, 50000}, {99999, 5000},
                 {100000, 10000}, {1999, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(grid_spacing(c.dey), c.spacing) << c.dey;
}

// The view is placed across both label limits at once, so that one drawing shows kilometres that
// get a label next to kilometres that do not.
TEST(grid, labels_only_whole_kilometres_below_the_easting_and_above_the_northing_limits)
{
    // X −10500 … −7500 and Y 998500 … 1001500, lines every 200 m.
    map_view v;
    v.centre_on(-9000, 1000000);
    v.set_dey(3000);
    v.set_property(520, 520);
    recording_canvas c;
    layer_target t{c, v, {}, {}};
    EXPECT_EQ(eovhalo_to_scr(t), 0);
    // The whole kilometres in view are 999, 1000 and 1001 in Y and -10, -9 and -8 in X. From Y
    // 1000 upwards and at X -10 no label is written, which leaves one Y label and two X labels.
    // The X labels are padded with a space in front, so the comparison has to keep it.
    EXPECT_EQ(texts_of(c), (QStringList{QStringLiteral("999"), QStringLiteral(" -9"), QStringLiteral(" -8")}));
    // Two axes, 15 vertical lines and 14 horizontal ones: the bottom row is truncated toward
    // zero, to −10200.
    ASSERT_EQ(c.lines.size(), 2 + 15 + 14);
    // The axes are recorded first with the wide green pen, and the grid begins at index 2 with the
    // default pen. The last check is that the canvas gets its default pen back, so that a layer
    // drawn later does not inherit this one's.
    EXPECT_EQ(c.lines[0].pen, (map_pen{QColor(0, 255, 0), 2}));
    EXPECT_EQ(c.lines[2].pen, map_pen{});
    EXPECT_EQ(c.pen, map_pen{});
}

// Thinning draws from the first point to every (skip + 1)th one after it and then to the last
// point, so that a polyline keeps its full extent whatever the setting.
TEST(line_layers, a_layer_is_thinned_by_mapfine_and_ends_on_its_last_point)
{
    map_dir d;
    // firstrec is the position, counted from 1, of the layer's first point in kont. The points of
    // a layer have to stand together from there on, because the reading goes forward from that
    // record until another layer's key turns up.
    d.add(QStringLiteral("konth"), {{"konthaz", 1000000}, {"firstrec", 1}});
    add_polyline(d, 1000001, 9);
    add_polyline(d, 1000002, 1);  // a single point draws nothing
    add_polyline(d, 2000001, 3);  // the next layer's run ends this one
    const map_view v = test_view();
    const struct {
        int skip;
        QList<int> drawn;  // the indices (1-based) of the points drawn to
    } cases[] = {{0, {2, 3, 4, 5, 6, 7, 8, 9}}, {2, {4, 7, 9}}, {3, {5, 9}}, {9, {9}}, {1, {3, 5, 7, 9}}};
    for (const auto& cs : cases) {
        recording_canvas c;
        layer_target t{c, v, d.path(), {}};
        EXPECT_EQ(kontdbf_to_scr(t, d.db, 1000000, 2, Qt::red, cs.skip), 0);
        ASSERT_EQ(c.lines.size(), cs.drawn.size()) << cs.skip;
        // Each line has to start where the one before it ended, so a skipped point leaves no gap.
        // The index k is counted from 1 and therefore stands for Y 580000 + 1000 (k - 1).
        double from = px_of_y(v, 580000);
        for (qsizetype i = 0; i < cs.drawn.size(); ++i) {
            EXPECT_DOUBLE_EQ(c.lines[i].from.x(), from) << cs.skip;
            EXPECT_DOUBLE_EQ(c.lines[i].to.x(), px_of_y(v, 580000 + 1000 * (cs.drawn[i] - 1))) << cs.skip;
            EXPECT_EQ(c.lines[i].pen, (map_pen{Qt::red, 2}));
            from = c.lines[i].to.x();
        }
        EXPECT_EQ(c.pen, map_pen{});
    }
}

// The order of the status texts is the drawing order, which decides what covers what. A layer
// whose code has no directory row is still announced, so there are six texts but only five lines.
TEST(line_layers, the_six_layers_in_order_with_their_pens_and_texts_a_missing_code_draws_nothing)
{
    map_dir d;
    // Every layer a two-point polyline; the motorways (6000000) have no directory row.
    int rec = 1;
    for (qint64 code : {1000000, 2000000, 10000000, 6000000, 7000000, 4000000}) {
        if (code != 6000000)
            d.add(QStringLiteral("konth"), {{"konthaz", code}, {"firstrec", rec}});
        // The motorways' points are stored even without a directory row, so rec has to advance for
        // them too: the layers start at records 1, 3, 5, 7, 9 and 11, and the fifth one's firstrec
        // is 9.
        add_polyline(d, code + 5, 2);
        rec += 2;
    }
    mapsetup s;
    s.maporszag = s.mapmegye = s.mapkozigh = s.mapviz = s.mappalya = s.mapfout = 1;
    recording_canvas c;
    const map_view v = test_view();
    layer_target t{c, v, d.path(), {}};
    ui::message_recorder rec_msgs;
    EXPECT_EQ(konthdbf_to_scr(t, s), 0);
    EXPECT_EQ(rec_msgs.statuses(),
              (QStringList{QStringLiteral("Országhatár rajzolás ..."), QStringLiteral("Megyehatár rajzolás ..."),
                           QStringLiteral("Vizek rajzolás ..."), QStringLiteral("Autópályák rajzolás ..."),
                           QStringLiteral("Főutak rajzolás ..."), QStringLiteral("Közigazgatási határok rajzolás ...")}));
    QList<map_pen> pens;
    for (const auto& l : c.lines)
        pens << l.pen;
    // One line for each layer that has a directory row: five pens, with nothing between the third
    // and the fourth for the motorways.
    EXPECT_EQ(pens, (QList<map_pen>{{QColor(255, 0, 0), 2}, {QColor(0, 255, 0), 1}, {QColor(0, 0, 255), 1},
                                    {QColor(255, 0, 0), 1}, {QColor(0, 0, 0), 1}}));
    // Switched off layers are neither announced nor drawn.
    s = mapsetup{};
    // The whole setup is reset before one flag is set, and both recorders are emptied, so the
    // second run shows that one layer alone.
    s.mapviz = 1;
    c.lines.clear();
    rec_msgs.clear();
    EXPECT_EQ(konthdbf_to_scr(t, s), 0);
    EXPECT_EQ(rec_msgs.statuses(), QStringList{QStringLiteral("Vizek rajzolás ...")});
    EXPECT_EQ(c.lines.size(), 1);
}

// A missing table is no failure of the drawing: every function here returns 0, so the layers after
// it still get their turn. The user learns of it from a status text and not from a question.
TEST(line_layers, missing_tables_are_told_and_skipped)
{
    QTemporaryDir empty;
    mapsetup s;
    s.maporszag = 1;
    recording_canvas c;
    const map_view v = test_view();
    layer_target t{c, v, empty.path(), {}};
    ui::message_recorder rec;
    EXPECT_EQ(konthdbf_to_scr(t, s), 0);
    EXPECT_EQ(ukonthtoscr(t, s), 0);
    EXPECT_EQ(citydbf_to_scr(t, {}), 0);
    EXPECT_EQ(vmapdbc_to_scr(t), 0);
    // Four calls but three texts: a directory without a vector map database is passed over in
    // silence, while the other three layers each name what they miss.
    ASSERT_EQ(rec.statuses().size(), 3);
    EXPECT_TRUE(rec.statuses()[0].contains(QStringLiteral("KONTH.DBF adatállomány!")));
    EXPECT_EQ(rec.statuses()[1], QStringLiteral("Ukonth.dbf vagy Ukont.dbf állományok nem nyithatók!!!"));
    EXPECT_TRUE(rec.statuses()[2].startsWith(QStringLiteral("Nincs ")));
    EXPECT_TRUE(rec.statuses()[2].endsWith(QStringLiteral(" CITY.DBF adatállomány!")));
    EXPECT_TRUE(c.lines.isEmpty());
    EXPECT_TRUE(c.texts.isEmpty());

    // A file that is there but is no database is not a missing table: the status says why on
    // its next line, in Hungarian.
    ASSERT_TRUE(qaltin::testing::write_file(db::directory_tables_path(empty.path()), QByteArray(4096, 'x')));
    rec.clear();
    EXPECT_EQ(konthdbf_to_scr(t, s), 0);
    EXPECT_EQ(ukonthtoscr(t, s), 0);
    ASSERT_EQ(rec.statuses().size(), 2);
    const QStringList first_lines = {QStringLiteral("KONTH.DBF adatállomány!"), QStringLiteral("Ukonth.dbf vagy Ukont.dbf állományok nem nyithatók!!!")};
    for (qsizetype i = 0; i < 2; ++i) {
        // The text has to be exactly two lines, the layer's usual message and then the reason. The
        // last check keeps an English error text of the database from reaching the user.
        const QStringList lines = rec.statuses()[i].split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 2) << rec.statuses()[i].toStdString();
        EXPECT_TRUE(lines[0].endsWith(first_lines[i])) << lines[0].toStdString();
        EXPECT_FALSE(lines[1].trimmed().isEmpty());
        EXPECT_FALSE(lines[1].contains(QLatin1String("database"))) << lines[1].toStdString();
    }
    EXPECT_TRUE(c.lines.isEmpty());
}

// The contours are stored and ticked with 7/2 before 7/1, yet 7/1 is drawn first, so neither the
// order of the rows nor that of the ticks counts. The unticked 8/0 is neither announced nor drawn,
// though it has points.
TEST(user_contours, ticked_contours_in_key_order_up_to_point_998)
{
    map_dir d;
    d.add(QStringLiteral("ukonth"), {{"ukhtip", 7}, {"ukhtipsz", 2}, {"ukhnev", "Második  "}, {"vszel_m", 250},
                                     {"scr_lt", 0}, {"scr_color", 255 + 256 * 128}});
    d.add(QStringLiteral("ukonth"), {{"ukhtip", 7}, {"ukhtipsz", 1}, {"ukhnev", "Első"}, {"vszel_m", 0}, {"scr_lt", 1}});
    d.add(QStringLiteral("ukonth"), {{"ukhtip", 8}, {"ukhtipsz", 0}, {"ukhnev", "Nincs kipipálva"}});
    // More than a thousand rows follow, and one transaction around them spares a separate commit
    // for each insert.
    ASSERT_TRUE(d.db.begin());
    // A point's key is type * 1000000 + number * 1000 + index, so contour 7/2 owns 7002000 to
    // 7002999. The loop goes on to index 1004, whose key 7003004 already lies in the range of 7/3,
    // to show that the drawing stops before that.
    for (int i = 0; i < 1005; ++i)
        d.add(QStringLiteral("ukont"), {{"uk_az", 7002000 + i}, {"uk_eovx", 200000}, {"uk_eovy", 580000 + i}});
    for (int i = 0; i < 3; ++i) {
        d.add(QStringLiteral("ukont"), {{"uk_az", 7001000 + i}, {"uk_eovx", 190000}, {"uk_eovy", 580000 + i}});
        d.add(QStringLiteral("ukont"), {{"uk_az", 8000000 + i}, {"uk_eovx", 190000}, {"uk_eovy", 580000 + i}});
    }
    ASSERT_TRUE(d.db.commit());
    mapsetup s;
    s.ukhview = {{QStringLiteral("*"), contour_key(7, 2)}, {QStringLiteral("*"), contour_key(7, 1)},
                 {QStringLiteral(" "), contour_key(8, 0)}};
    recording_canvas c;
    const map_view v = test_view();
    layer_target t{c, v, d.path(), {}};
    ui::message_recorder rec;
    EXPECT_EQ(ukonthtoscr(t, s), 0);
    EXPECT_EQ(rec.statuses(), (QStringList{QStringLiteral("Első rajzolása..."), QStringLiteral("Második rajzolása...")}));
    // Contour 7/1 has three points and gives 2 lines. Contour 7/2 is drawn from index 0 to index
    // 998, which gives 998 lines although 1005 points are stored.
    ASSERT_EQ(c.lines.size(), 2 + 998);
    // A vszel_m of 0 still gives a pen one pixel wide, and scr_lt 1 makes it dotted. A vszel_m of
    // 250 comes out as width 3. In scr_color the lowest byte is red and the next one green, so 255
    // + 256 * 128 reads as (255, 128, 0).
    EXPECT_EQ(c.lines[0].pen, (map_pen{QColor(0, 0, 0), 1, pen_style::dotted}));
    EXPECT_EQ(c.lines[2].pen, (map_pen{QColor(255, 128, 0), 3}));
    EXPECT_DOUBLE_EQ(c.lines.last().to.x(), v.eov_to_pixel(200000, 580998).x());
    EXPECT_EQ(c.pen, map_pen{});
}

// The same rows are drawn for both windows: the first run writes names only, the second adds the
// circles and cuts a name that would run out of the window.
TEST(settlements, population_limit_view_edge_and_the_older_windows_cut_name)
{
    map_dir d;
    const map_view v = test_view();
    struct city {
        const char* name;
        double x, y;
        int fo, mindig, nev;
    };
    // Each row differs from a shown settlement in one respect, so a name that is missing or
    // superfluous in the result points straight at the rule that failed.
    const city cities[] = {
        {"Határon", 200000, 600000, 5000, 0, 1},            // population equal to the limit: hidden
        {"Mindig", 200000, 600000, 5000, 1, 1},             // unless always shown
        {"Nagyváros", 200000, 600000, 5001, 0, 1},          // above the limit
        {"Sarok", v.map_bfex, v.map_bfey, 9000, 0, 1},      // on the view's corner
        {"Kint", v.map_bfex + 1, 600000, 9000, 0, 1},       // just outside
        {"Névtelen", 200000, 600000, 9000, 0, 0},           // its name not written
        {"Szélső Hosszúnevű Település", 200000, 624000, 9000, 0, 1},  // near the right edge
    };
    int id = 1;
    for (const city& c : cities)
        d.add(QStringLiteral("city"), {{"city_id", id++}, {"city_nev", QString::fromUtf8(c.name)}, {"city_ex", c.x},
                                       {"city_ey", c.y}, {"city_fo", c.fo}, {"on_mindig", c.mindig},
                                       {"on_citynev", c.nev}, {"jelkep_r", 200}});
    const QString longest = QStringLiteral("Szélső Hosszúnevű Település");
    {
        recording_canvas c;
        layer_target t{c, v, d.path(), {}};
        EXPECT_EQ(citydbf_to_scr(t, city_options{false, 5000, 0}), 0);
        // The long name is written in full here although it starts near the right edge: this
        // window does not cut. The names come in the order the rows were stored.
        EXPECT_EQ(texts_of(c), (QStringList{QStringLiteral("Mindig"), QStringLiteral("Nagyváros"), QStringLiteral("Sarok"),
                                            longest}));
        EXPECT_TRUE(c.circles.isEmpty());
    }
    {
        recording_canvas c;
        layer_target t{c, v, d.path(), {}};
        // The last option is the window's width in pixels, set 10 px past the view's edge. With
        // the 10 px the settlement lies before that edge, the name has 20 px of room, and four
        // characters fit.
        EXPECT_EQ(citydbf_to_scr(t, city_options{true, 5000, v.jax + 10}), 0);
        const QStringList texts = texts_of(c);
        ASSERT_EQ(texts.size(), 4);
        EXPECT_EQ(texts.mid(0, 3), (QStringList{QStringLiteral("Mindig"), QStringLiteral("Nagyváros"), QStringLiteral("Sarok")}));
        // Cut where the window ends: 1 km before the view's edge is 10 px, the edge 10 px further.
        EXPECT_TRUE(longest.startsWith(texts[3]));
        EXPECT_LT(texts[3].size(), longest.size());
        EXPECT_EQ(texts[3], longest.left(4));
        // A circle for every shown settlement (no outline points), the nameless one too.
        EXPECT_EQ(c.circles.size(), 5);
        EXPECT_DOUBLE_EQ(c.circles[0].second, 3);
    }
    // The cut keeps at most 19 average characters and nothing when no room is left.
    const recording_canvas f;
    const QString long_name(40, u'M');
    // The last two arguments are where the name starts and where the window ends. An ample 10000
    // px still gives no more than 19 characters, equal positions give an empty name, and 12 px
    // hold two characters. A name that fits comes back whole.
    EXPECT_EQ(cut_city_name(f, long_name, 0, 10000), long_name.left(19));
    EXPECT_EQ(cut_city_name(f, long_name, 100, 100), QString());
    EXPECT_EQ(cut_city_name(f, long_name, 100, 112), long_name.left(2));
    EXPECT_EQ(cut_city_name(f, QStringLiteral("Ab"), 0, 10000), QStringLiteral("Ab"));
}

// A settlement marked on_kontur is drawn from its citykont points, and that replaces the circle
// instead of adding to it. The four points stored give three lines.
TEST(settlements, the_older_window_draws_an_outline_when_it_has_one)
{
    map_dir d;
    d.add(QStringLiteral("city"), {{"city_id", 4}, {"city_nev", "Kerek"}, {"city_ex", 200000}, {"city_ey", 600000},
                                   {"city_fo", 9000}, {"on_kontur", 1}, {"kontur_db", 3}, {"on_citynev", 1}});
    for (int i = 0; i < 4; ++i)
        d.add(QStringLiteral("citykont"), {{"city_id", 4}, {"citykontex", 200000 + 100 * i}, {"citykontey", 600000}});
    recording_canvas c;
    const map_view v = test_view();
    layer_target t{c, v, d.path(), {}};
    EXPECT_EQ(citydbf_to_scr(t, city_options{true, 5000, 520}), 0);
    EXPECT_EQ(c.lines.size(), 3);
    EXPECT_TRUE(c.circles.isEmpty());
}

// Whether an object is drawn must not depend on an end point lying in the view. What is seen
// passes through three tables: the active set, the layers switched on in it, and the objects of
// those layers.
TEST(vector_database, objects_crossing_the_view_are_drawn_wherever_their_ends_lie)
{
    map_dir d;
    const vmap_rows vm(d);
    const auto add = [&](const char* table, const QVariantMap& row) { vm.add(table, row); };
    add("vmapdispsetuph", {{"setupnev", "Alap"}, {"aktiv", true}});
    add("vmapdispsetup", {{"setupnev", "Alap"}, {"layerid", 2}, {"aktiv", true}});
    add("vmapdispsetup", {{"setupnev", "Alap"}, {"layerid", 3}, {"aktiv", false}});
    add("vmaplayer", {{"layerid", 2}, {"layername", "Utak  "}});
    const map_view v = test_view();
    // A polyline from inside out of the view (north) and back in, then one wholly beside it.
    add("vmapobj", {{"objid", 1}, {"layerid", 2}, {"robj_tipuskod", "PLINE"}, {"pen_width", 3}, {"pen_color", 255}});
    // X is the northing, so the middle vertex lies beyond the upper edge. Both lines that meet
    // there are expected, because each has its other end in the view.
    for (double x : {200000.0, 230000.0, 210000.0})
        add("vmapxy", {{"objid", 1}, {"eovx", x}, {"eovy", 600000}});
    // Both ends lie outside, one to the left and one to the right, and the line crosses the whole
    // view. A test of the end points alone would lose it. Its pen_width of 0 and its missing
    // colour are the source of the black pen of width 1 checked below.
    add("vmapobj", {{"objid", 2}, {"layerid", 2}, {"robj_tipuskod", "LINE"}, {"pen_width", 0}, {"loc_eovx1", 200000},
                    {"loc_eovy1", 560000}, {"loc_eovx2", 200000}, {"loc_eovy2", 640000}});
    add("vmapobj", {{"objid", 3}, {"layerid", 2}, {"robj_tipuskod", "POINT"}, {"loc_eovx1", 300000}, {"loc_eovy1", 600000}});
    add("vmapobj", {{"objid", 4}, {"layerid", 2}, {"robj_tipuskod", "NAVI"}, {"loc_eovx1", 200000}, {"loc_eovy1", 600000},
                    {"city_name", "Falu "}});
    // All three corners lie at Y 700000 or more, far to the right of the view, so the region may
    // add no line to the count.
    add("vmapobj", {{"objid", 5}, {"layerid", 2}, {"robj_tipuskod", "REGION"}});
    for (double y : {700000.0, 710000.0, 705000.0})
        add("vmapxy", {{"objid", 5}, {"eovx", 200000}, {"eovy", y}});
    // The line is in full view, but its layer is switched off in the active set, so it has to stay
    // out of the count and its layer out of the status texts.
    add("vmapobj", {{"objid", 6}, {"layerid", 3}, {"robj_tipuskod", "LINE"}, {"loc_eovx1", 200000}, {"loc_eovy1", 600000},
                    {"loc_eovx2", 201000}, {"loc_eovy2", 600000}});
    recording_canvas c;
    layer_target t{c, v, d.path(), {}};
    ui::message_recorder rec;
    EXPECT_EQ(vmapdbc_to_scr(t), 0);
    EXPECT_EQ(rec.statuses(), QStringList{QStringLiteral("Utak rajzolása...")});
    // Two lines come from the polyline and one from the crossing line. The ends are compared
    // unclipped: the line still starts at Y 560000, outside the view, and cutting it to the
    // visible part is left to the canvas.
    ASSERT_EQ(c.lines.size(), 3);
    EXPECT_EQ(c.lines[0].pen, (map_pen{QColor(255, 0, 0), 3}));
    EXPECT_EQ(c.lines[0].from, v.eov_to_pixel(200000, 600000));
    EXPECT_EQ(c.lines[1].to, v.eov_to_pixel(210000, 600000));
    EXPECT_EQ(c.lines[2].from, v.eov_to_pixel(200000, 560000));
    EXPECT_EQ(c.lines[2].pen, (map_pen{QColor(0, 0, 0), 1}));
    EXPECT_EQ(c.points, QList<QPointF>{v.eov_to_pixel(300000, 600000)});
    EXPECT_EQ(texts_of(c), QStringList{QStringLiteral("Falu")});
    EXPECT_EQ(c.pen, map_pen{});
}

// Follows a stop from the key press to the return value: the line layers end early, and
// terkep_vector_layers passes that on as 1 without starting the settlements or the grid.
TEST(vector_layers, yes_to_the_interrupt_in_the_line_layers_leaves_the_later_layers_undrawn)
{
    shell::app_context ctx;
    map_dir d;
    d.add(QStringLiteral("konth"), {{"konthaz", 1000000}, {"firstrec", 1}});
    // The first layer has four points in two polylines, so the second starts at record 5. Both the
    // second polyline of the same layer and the next layer have to be missing after the stop.
    d.add(QStringLiteral("konth"), {{"konthaz", 2000000}, {"firstrec", 5}});
    add_polyline(d, 1000001, 2);
    add_polyline(d, 1000002, 2);
    add_polyline(d, 2000001, 2);
    d.add(QStringLiteral("city"), {{"city_id", 1}, {"city_nev", "Falu"}, {"city_ex", 200000}, {"city_ey", 600000},
                                   {"city_fo", 9000}, {"on_citynev", 1}});
    mapsetup s;
    s.maporszag = s.mapmegye = 1;
    s.ukonthdbf = 0;
    recording_canvas c;
    const map_view v = test_view();
    shell::interrupt_watch watch;
    // The target only gets a function to ask, and this one asks the watch. An empty function, as
    // in the other tests, means the drawing cannot be stopped.
    layer_target t{c, v, d.path(), [&] { return watch.interrupted(); }};
    // A key pressed while the first line is drawn, its question answered yes.
    c.on_line = [&] {
        c.on_line = nullptr;
        shell::esc_repvez();
    };
    ui::message_recorder rec(ui::id_yes);
    EXPECT_EQ(terkep_vector_layers(t, s, 520), 1);
    // The line during which the key was pressed is complete, and no further one is begun: the
    // answer is looked at between lines and not only between layers.
    EXPECT_EQ(c.lines.size(), 1);
    EXPECT_TRUE(c.texts.isEmpty());
    EXPECT_TRUE(c.circles.isEmpty());
    EXPECT_EQ(ctx.megszakitas, 1);
    // Without the key every layer draws.
    recording_canvas all;
    layer_target t2{all, v, d.path(), {}};
    EXPECT_EQ(terkep_vector_layers(t2, s, 520), 0);
    EXPECT_EQ(all.lines.size(), 3 + 2 + 2 * 11);  // three polylines, the axes and the grid
    EXPECT_TRUE(texts_of(all).contains(QStringLiteral("Falu")));
}

// Guards against a redraw showing rows kept from an earlier one. The canvas and the target are new
// for each drawing, so the path of the file is what the drawings have in common.
TEST(vector_database, a_redraw_after_the_file_changed_draws_what_it_holds_now)
{
    map_dir d;
    const vmap_rows vm(d);
    const auto add = [&](const char* table, const QVariantMap& row) { vm.add(table, row); };
    add("vmapdispsetuph", {{"setupnev", "Alap"}, {"aktiv", true}});
    add("vmapdispsetup", {{"setupnev", "Alap"}, {"layerid", 2}, {"aktiv", true}});
    add("vmaplayer", {{"layerid", 2}, {"layername", "Utak"}});
    add("vmapobj", {{"objid", 1}, {"layerid", 2}, {"robj_tipuskod", "PLINE"}, {"pen_width", 1}, {"pen_color", 0}});
    for (double y : {590000.0, 600000.0})
        add("vmapxy", {{"objid", 1}, {"eovx", 200000}, {"eovy", y}});
    const map_view v = test_view();
    const auto drawn = [&] {
        recording_canvas c;
        layer_target t{c, v, d.path(), {}};
        ui::message_recorder rec;
        EXPECT_EQ(vmapdbc_to_scr(t), 0);
        return c.lines;
    };
    ASSERT_EQ(drawn().size(), 1);
    EXPECT_EQ(drawn()[0].to, v.eov_to_pixel(200000, 600000));  // the same file drawn again
    // A vertex moved, one added and a second object after it: every later redraw shows them.
    ASSERT_TRUE(vm.db.change(QStringLiteral("UPDATE vmapxy SET eovy = 610000.5 WHERE eovy = 600000")));
    add("vmapxy", {{"objid", 1}, {"eovx", 210000}, {"eovy", 610000}});
    add("vmapobj", {{"objid", 2}, {"layerid", 2}, {"robj_tipuskod", "LINE"}, {"loc_eovx1", 190000}, {"loc_eovy1", 590000},
                    {"loc_eovx2", 190000}, {"loc_eovy2", 600000}});
    // Drawn twice on purpose: the first redraw has to notice the change, and the second has to
    // give the same result when nothing has changed since.
    for (int redraw = 0; redraw < 2; ++redraw) {
        const auto lines = drawn();
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0].to, v.eov_to_pixel(200000, 610000.5));
        EXPECT_EQ(lines[1].to, v.eov_to_pixel(210000, 610000));
        EXPECT_EQ(lines[2].from, v.eov_to_pixel(190000, 590000));
    }
    // A layer switched off in the set is no longer drawn; the settlements' table changes too.
    ASSERT_TRUE(vm.db.change(QStringLiteral("UPDATE vmapdispsetup SET aktiv = 0")));
    EXPECT_TRUE(drawn().isEmpty());
}

// The same guard for the settlements, here through a changed name, an added row and finally a
// table that no longer exists.
TEST(settlements, a_redraw_after_the_table_changed_draws_what_it_holds_now)
{
    map_dir d;
    d.add(QStringLiteral("city"), {{"city_id", 1}, {"city_nev", "Falu"}, {"city_ex", 200000}, {"city_ey", 600000},
                                   {"city_fo", 9000}, {"on_citynev", 1}});
    const map_view v = test_view();
    const auto names = [&] {
        recording_canvas c;
        layer_target t{c, v, d.path(), {}};
        EXPECT_EQ(citydbf_to_scr(t, city_options{false, 5000, 0}), 0);
        return texts_of(c);
    };
    EXPECT_EQ(names(), QStringList{QStringLiteral("Falu")});
    EXPECT_EQ(names(), QStringList{QStringLiteral("Falu")});
    ASSERT_TRUE(d.db.change(QStringLiteral("UPDATE city SET city_nev = 'Város'")));
    // A population of 100 is far below the limit of 5000, so the new row is shown only because of
    // on_mindig.
    d.add(QStringLiteral("city"), {{"city_id", 2}, {"city_nev", "Tanya"}, {"city_ex", 201000}, {"city_ey", 601000},
                                   {"city_fo", 100}, {"on_mindig", 1}, {"on_citynev", 1}});
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Város"), QStringLiteral("Tanya")}));
    // A table gone: told, nothing drawn.
    ASSERT_TRUE(d.db.exec(QStringLiteral("DROP TABLE city")));
    // The recorder is made only now, so the text it holds can only come from the drawing without
    // the table.
    ui::message_recorder rec;
    EXPECT_TRUE(names().isEmpty());
    EXPECT_FALSE(rec.statuses().isEmpty());
}
