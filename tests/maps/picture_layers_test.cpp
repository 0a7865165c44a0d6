// The picture layers: calibrated pictures of the catalogue shown by scale and view, their
// images made once, the older window's text-cell boxes; the field-strength raster's runs,
// levels and transmitter, and the legend's texts.

#include "layers_support.h"
#include "map_support.h"

#include "common/qstring_print.h"
#include "common/test_support.h"
#include "maps/layers/pictures.h"
#include "maps/layers/raster.h"
#include "maps/plot/hpgl_plot.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::maps;
using namespace qaltin::maps::layers;
using qaltin::maps::testing::map_dir;
using qaltin::maps::testing::recording_canvas;
using qaltin::maps::testing::test_view;

namespace {

// A catalogue of pictures in the picture directory, each file made (empty: its image is
// the loader's).
struct picture_dir : map_dir {
    void add_picture(qint64 kod, const char* nev, const char* file, double bfeovx, double bfeovy, double deovx,
                     double deovy, double marany)
    {
        db::database pics = *db::database::open(db::directory_tables_path(pictures()));
        ASSERT_TRUE(pics.insert(*mappic_catalogue().table(QStringLiteral("mappich")),
                                {{"mph_kod", kod}, {"mph_nev", nev}, {"mph_file", file}, {"mph_bfeovx", bfeovx},
                                 {"mph_bfeovy", bfeovy}, {"mph_deovx", deovx}, {"mph_deovy", deovy},
                                 {"mph_marany", marany}}));
        QFile f(pictures() + u'/' + QString::fromLatin1(file).trimmed());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

map_view view_at(double m_pixel, double x = 200000, double y = 600000)
{
    map_view v;
    v.centre_on(x, y);
    v.set_dey(500 * m_pixel);
    v.set_property(520, 520);
    return v;
}

}  // namespace

TEST(pictures, scale_view_edge_and_group_name_decide_what_shows)
{
    picture_dir d;
    // A 1:100000 sheet 20 km × 30 km with its upper-left corner at the view's centre.
    d.add_picture(1, "Győr  ", "gyor.png", 200000, 600000, 20000, 30000, 100000);
    const struct {
        double m_pixel;
        double x, y;  // the view's centre
        const char* group;
        bool shown;
    } cases[] = {
        {50, 200000, 600000, "Győr", true},
        {51, 200000, 600000, "Győr", false},       // too detailed at 51 m a pixel
        {50, 200000, 600000, "None", false},
        {50, 200000, 600000, "", false},
        {50, 200000, 600000, "Győr  ", false},     // the name must equal exactly
        {50, 200000 - 20000 - 12500, 600000, "Győr", true},  // its lower edge on the view's upper edge
        {50, 200000 - 20000 - 12501, 600000, "Győr", false},
        {50, 200000, 600000 - 12500, "Győr", true},  // its left edge on the view's right edge
        {50, 200000, 600000 - 12501, "Győr", false},
    };
    for (const auto& c : cases) {
        picture_slots slots([](const QString&) { return QImage(2, 2, QImage::Format_RGB32); });
        recording_canvas canvas;
        const map_view v = view_at(c.m_pixel, c.x, c.y);
        layer_target t{canvas, v, d.path(), {}};
        EXPECT_EQ(slots.bmpmap_to_scr(t, d.pictures(), QString::fromUtf8(c.group)), 0);
        ASSERT_EQ(canvas.pictures.size(), c.shown ? 1 : 0) << c.m_pixel << ' ' << c.x << ' ' << c.y << ' ' << c.group;
        if (c.shown) {
            // Shown whole: its full extent, from its own corner.
            EXPECT_EQ(canvas.pictures[0].topLeft(), v.eov_to_pixel(200000, 600000));
            EXPECT_DOUBLE_EQ(canvas.pictures[0].width(), 30000 / c.m_pixel);
            EXPECT_DOUBLE_EQ(canvas.pictures[0].height(), 20000 / c.m_pixel);
        }
    }
}

TEST(pictures, an_image_is_loaded_once_moved_on_a_pan_and_released_with_its_group)
{
    picture_dir d;
    d.add_picture(1, "Győr", "a.png", 200000, 600000, 2000, 3000, 100000);
    d.add_picture(1, "Győr", "b.png", 205000, 600000, 2000, 3000, 100000);
    d.add_picture(2, "Pécs", "c.png", 200000, 600000, 2000, 3000, 100000);
    QStringList loaded;
    picture_slots slots([&](const QString& p) {
        loaded << QFileInfo(p).fileName();
        return QImage(2, 2, QImage::Format_RGB32);
    });
    recording_canvas canvas;
    map_view v = view_at(50);
    layer_target t{canvas, v, d.path(), {}};
    EXPECT_EQ(slots.bmpmap_to_scr(t, d.pictures(), QStringLiteral("Győr")), 0);
    v = view_at(50, 201000, 601000);  // a pan
    EXPECT_EQ(slots.bmpmap_to_scr(t, d.pictures(), QStringLiteral("Győr")), 0);
    EXPECT_EQ(loaded, (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
    ASSERT_EQ(canvas.pictures.size(), 4);
    EXPECT_EQ(canvas.pictures[2].topLeft(), v.eov_to_pixel(200000, 600000));
    // The slots grew by ten when the first one was taken.
    EXPECT_EQ(slots.slots().size(), 11u);
    // Another group: the first group's images go, the new one is made.
    EXPECT_EQ(slots.bmpmap_to_scr(t, d.pictures(), QStringLiteral("Pécs")), 0);
    EXPECT_EQ(loaded.last(), QStringLiteral("c.png"));
    int taken = 0;
    for (const auto& s : slots.slots())
        taken += !s.path.isEmpty();
    EXPECT_EQ(taken, 1);
}

TEST(pictures, an_undecodable_picture_ends_the_pass_with_its_message)
{
    // The picture's file holds no image, or its name is a directory's: the box says which
    // file and why under its own words.
    const struct {
        const char* what;
        bool directory;
        const char* reason;  // after the file's name
    } cases[] = {
        {"an empty file", false, "” fájl nem ismert formátumú vagy sérült kép."},
        {"a directory under the name", true, "” kép nem olvasható: A megadott név egy könyvtáré, nem fájlé."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        picture_dir d;
        d.add_picture(1, "Győr", "rossz.png", 200000, 600000, 2000, 3000, 100000);
        d.add_picture(1, "Győr", "jo.png", 200000, 600000, 2000, 3000, 100000);
        const QString bad = d.pictures() + QStringLiteral("/rossz.png");
        if (c.directory) {
            ASSERT_TRUE(QFile::remove(bad) && QDir().mkdir(bad));
        }
        picture_slots slots;  // the real loader: an empty file is no image
        recording_canvas canvas;
        const map_view v = view_at(50);
        layer_target t{canvas, v, d.path(), {}};
        ui::message_recorder rec;
        EXPECT_EQ(slots.bmpmap_to_scr(t, d.pictures(), QStringLiteral("Győr")), 0);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Sikertelen BMP kép létrehozás! Kilépek.\r\nA(z) „")
                                              + QDir::toNativeSeparators(bad) + QString::fromUtf8(c.reason));
        EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
        EXPECT_TRUE(canvas.pictures.isEmpty());
        EXPECT_TRUE(slots.slots()[0].path.isEmpty());
    }
}

TEST(pictures, the_older_window_leaves_out_pictures_under_three_cells)
{
    picture_dir d;
    const map_view v = view_at(50);
    // Cells of 10 × 5 px: 3 cells are 1500 m high and 750 m wide at 50 m a pixel.
    const QList<picture_row> catalogue = {
        {1, QStringLiteral("A"), QStringLiteral("nagy.png"), false, 200000, 600000, 2000, 2000, 100000},
        {1, QStringLiteral("A"), QStringLiteral("alacsony.png"), false, 200000, 600000, 1500, 2000, 100000},
        {1, QStringLiteral("A"), QStringLiteral("keskeny.png"), false, 200000, 600000, 2000, 750, 100000},
        {2, QStringLiteral("B"), QStringLiteral("nagy.png"), false, 200000, 600000, 2000, 2000, 100000},
    };
    for (const char* f : {"nagy.png", "alacsony.png", "keskeny.png"}) {
        QFile file(d.pictures() + u'/' + QLatin1String(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QList<tick_row> ticks = {{QStringLiteral("*"), picture_group_key(1)}, {QStringLiteral(" "), picture_group_key(2)}};
    const QList<cell_picture> boxes = older_pictures(catalogue, ticks, d.pictures(), v, QSizeF(5, 10), QSizeF(520, 520));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].path.endsWith(QStringLiteral("/nagy.png")));
    // Row 25 and column 50 of the cells, shifted by 0.75 and 2.3 cells.
    EXPECT_DOUBLE_EQ(boxes[0].box.left(), (50 + 2.3) * 5);
    EXPECT_DOUBLE_EQ(boxes[0].box.top(), (25 + 0.75) * 10);
}

namespace {

// The raster pair of a 4 × 4 calculation written by the project's writer.
QString write_raster(const QString& dir, const QList<int>& cells)
{
    const auto field = [](const char* n, const char* decl) {
        dbf::field f;
        f.def = *db::parse_field_type(QString::fromLatin1(n), QString::fromLatin1(decl));
        return f;
    };
    dbf::write_options dbase3;
    dbase3.kind = dbf::dialect::dbase3;
    const QString header = dir + QStringLiteral("/szamitas_besug.rsh");
    auto h = dbf::writer::create(header, {field("fbnev", "C 30"), field("fbeovx", "N 7"), field("fbeovy", "N 7"),
                                          field("bfx", "N 7"), field("bfy", "N 7"), field("szel", "N 7"),
                                          field("mag", "N 7"), field("bont", "N 7"), field("marany", "N 7"),
                                          field("pgdu", "N 7"), field("etip", "N 1")},
                                 dbase3);
    EXPECT_TRUE(h);
    EXPECT_TRUE((*h)->append({QStringLiteral("Adó"), 199000, 601000, 200000, 600000, 3000, 3000, 1000, 100000, 1, 1}));
    EXPECT_TRUE((*h)->commit());
    auto r = dbf::writer::create(header.chopped(1), {field("terero", "N 4")}, dbase3);
    EXPECT_TRUE(r);
    for (int c : cells)
        EXPECT_TRUE((*r)->append({c}));
    EXPECT_TRUE((*r)->commit());
    return header;
}

class planning_caller : public raster_caller {
public:
    QList<eclr_level> levels;
    QStringList headers;
    int closes = 0;
    QList<eclr_level> a_eclr() const override { return levels; }
    QStringList a_mehfile_headers() const override { return headers; }
    void close_raster() override { ++closes; }
};

}  // namespace

TEST(raster, runs_per_row_lowest_level_first_boundaries_in_both_and_the_last_single_cell)
{
    QTemporaryDir dir;
    // Rows run southward from X 200000, cells eastward from Y 600000, 1000 m apart.
    const QString header = write_raster(dir.path(), {50, 50, 10, 50,  //
                                                     30, 30, 30, 30,  //
                                                     10, -99, 10, 10,  //
                                                     30, 10, 10, 50});
    if (!QStandardPaths::findExecutable(QStringLiteral("dbview")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("dbview"),
                {QStringLiteral("-b"), QStringLiteral("-t"), QStringLiteral("-d"), QStringLiteral("\t"), header.chopped(1)});
        ASSERT_TRUE(p.waitForFinished());
        QStringList values = QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (QString& v : values)
            v = v.section(u'\t', 0, 0).trimmed();
        EXPECT_EQ(values.size(), 16);
        EXPECT_EQ(values.value(9), QStringLiteral("-99"));
    }
    planning_caller caller;
    caller.headers = {header};
    caller.levels = {{true, 40, 255, 0, QString(), 300}, {true, 30, 256 * 255, 0, QStringLiteral("közepes"), 40},
                     {true, 10, 65536 * 255, 0, QString(), 30}};
    recording_canvas canvas;
    const map_view v = test_view();  // 100 m a pixel: a box reaches 10 px beyond its cells' centres
    layer_target t{canvas, v, {}, {}};
    ui::message_recorder rec;
    EXPECT_TRUE(drawraszter_to_scr(t, caller));
    EXPECT_EQ(rec.statuses(), (QStringList{QStringLiteral("Térerősség ábrázolás. Szint:3"),
                                           QStringLiteral("Térerősség ábrázolás. Szint:2"),
                                           QStringLiteral("Térerősség ábrázolás. Szint:1")}));
    struct run {
        int row, first, last;
        QColor color;
    };
    const QColor blue(0, 0, 255), green(0, 255, 0), red(255, 0, 0);
    const run expected[] = {{0, 2, 2, blue},  {1, 0, 3, blue},  {2, 0, 0, blue}, {2, 2, 3, blue}, {3, 0, 2, blue},
                            {1, 0, 3, green}, {3, 0, 0, green}, {0, 0, 1, red},  {0, 3, 3, red},  {3, 3, 3, red}};
    ASSERT_EQ(canvas.boxes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const run& e = expected[i];
        const QPointF a = v.eov_to_pixel(200000 - 1000 * e.row, 600000 + 1000 * e.first);
        const QPointF b = v.eov_to_pixel(200000 - 1000 * e.row, 600000 + 1000 * e.last);
        EXPECT_EQ(canvas.boxes[i].first, QRectF(a - QPointF(10, 10), b + QPointF(10, 10))) << i;
        EXPECT_EQ(canvas.boxes[i].second.color, e.color) << i;
    }
    // The transmitter once per level and file, and the raster closed as often.
    ASSERT_EQ(canvas.circles.size(), 3);
    EXPECT_EQ(canvas.circles[0].first, v.eov_to_pixel(199000, 601000));
    EXPECT_EQ(caller.closes, 3);
    EXPECT_FALSE(canvas.fill.has_value());
    // The legend: the automatic text where no label is given.
    EXPECT_EQ(set_co_aeclr(caller.levels),
              (QList<legend_label>{{QStringLiteral("40 <= E <= 300"), red},
                                   {QStringLiteral("közepes"), green},
                                   {QStringLiteral("10 <= E <= 30"), blue}}));
}

TEST(raster, the_legend_has_at_most_six_labels_and_a_missing_raster_is_told)
{
    for (int n : {0, 3, 6, 7}) {
        QList<eclr_level> levels;
        for (int i = 0; i < n; ++i)
            levels.append({true, double(100 - 10 * i), 0, 0, QString(), double(110 - 10 * i)});
        EXPECT_EQ(set_co_aeclr(levels).size(), std::min(n, 6)) << n;
    }
    QTemporaryDir dir;
    planning_caller caller;
    caller.headers = {dir.path() + QStringLiteral("/nincs.rsh")};
    caller.levels = {{true, 10, 0, 0, QString(), 300}};
    recording_canvas canvas;
    const map_view v = test_view();
    layer_target t{canvas, v, {}, {}};
    ui::message_recorder rec;
    EXPECT_TRUE(drawraszter_to_scr(t, caller));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, caller.headers[0] + QStringLiteral(" file nem létezik, tehát nem tudok vele dolgozni!"));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("File nyitási probléma"));
    EXPECT_TRUE(canvas.boxes.isEmpty());
}

// A raster pair whose header or values cannot be read stops the drawing with a box that names
// the file and says why: the reader's own words, or the field or row the file lacks.
TEST(raster, a_raster_that_cannot_be_read_names_the_file_and_why)
{
    const struct {
        const char* what;
        bool data_file;    // the values' file is the one spoiled, not the header
        QByteArray bytes;  // what the file holds then; empty: a table without the needed field
        const char* reason;
    } cases[] = {
        {"a header that is no table", false, "nem tabla", "a fájl csonka"},
        {"values that are no table", true, "nem tabla", "a fájl csonka"},
        {"values without their field", true, QByteArray(), "Hiányzik belőle a(z) terero mező."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString header = write_raster(dir.path(), QList<int>(16, 50));
        const QString spoiled = c.data_file ? header.chopped(1) : header;
        if (c.bytes.isEmpty()) {
            dbf::field f;
            f.def = *db::parse_field_type(QStringLiteral("mas"), QStringLiteral("N 4"));
            dbf::write_options dbase3;
            dbase3.kind = dbf::dialect::dbase3;
            db::table_def one_field;
            one_field.name = QStringLiteral("x");
            one_field.fields = {f.def};
            ASSERT_TRUE(dbf::write_table(spoiled, one_field, {{1}}, dbase3).ok());
        } else {
            ASSERT_TRUE(qaltin::testing::write_file(spoiled, c.bytes));
        }
        planning_caller caller;
        caller.headers = {header};
        caller.levels = {{true, 10, 0, 0, QString(), 300}};
        recording_canvas canvas;
        const map_view v = test_view();
        layer_target t{canvas, v, {}, {}};
        ui::message_recorder rec;
        (void)drawraszter_to_scr(t, caller);
        ASSERT_EQ(rec.messages().size(), 1);
        const QString text = rec.messages()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Megszakítom a feldolgozást, mert nem tudtam megnyitni az alábbi file-t:\n")
                                    + spoiled + u'\n'))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
        EXPECT_TRUE(canvas.boxes.isEmpty());
    }
}

namespace {

// A planning caller of field-strength mode: it answers the redraw's hook after the pictures
// by having the map draw its raster.
class field_strength_caller : public map_caller, public planning_caller {
public:
    terkep2_map* map = nullptr;
    bool vaneventinterface() const override { return true; }
    QVariant eventinterface(const QString&, const QString& eventid, double, double, double) override
    {
        if (eventid == u"ReFresh_AfterMapPic" && map)
            return map->drawraszter_to_scr();
        return true;
    }
};

}  // namespace

TEST(raster, the_map_draws_the_callers_raster_after_the_pictures_and_fills_the_legend)
{
    QTemporaryDir dir;
    field_strength_caller caller;
    caller.headers = {write_raster(dir.path(), QList<int>(16, 50))};
    caller.levels = {{true, 40, 255, 0, QString(), 300}, {true, 10, 65536 * 255, 0, QString(), 40}};
    recording_canvas canvas;
    terkep2_map map;
    map.set_canvas(&canvas);
    terkep_startparameter start;
    start.screen_print_type = QStringLiteral("E");
    map.start(&caller, &start, QSize(1366, 700), [] { return mapsetup{}; });
    caller.map = &map;
    ui::message_recorder rec;
    map.clear_and_redraw();
    // Every cell in the first level: one run a row.
    EXPECT_EQ(canvas.boxes.size(), 4);
    EXPECT_EQ(map.co_aeclr.size(), 2);
    EXPECT_EQ(map.co_aeclr[1].text, QStringLiteral("10 <= E <= 40"));
    map.start_eclr_scx();
    EXPECT_TRUE(map.legend_shown);
}

// The same raster in the plot: a stroke a run with a pen as wide as a cell, the lowest level
// first, the last single cell too, the transmitter's cross with its name in PC-852, and the
// legend's boxes with their texts.
TEST(raster, the_plot_strokes_each_run_and_draws_the_transmitter_and_the_legend)
{
    QTemporaryDir dir;
    const QString header = write_raster(dir.path(), {50, 50, 10, 50,  //
                                                     30, 30, 30, 30,  //
                                                     10, -99, 10, 10,  //
                                                     30, 10, 10, 50});
    class with_transmitter : public planning_caller {
    public:
        QList<transmitter> a_mehfile_transmitters() const override { return {{QStringLiteral(" Adó "), 199000, 601000}}; }
    };
    with_transmitter caller;
    caller.headers = {header};
    caller.levels = {{true, 40, 255, 0, QString(), 300}, {true, 30, 256 * 255, 0, QStringLiteral("közepes"), 40},
                     {true, 10, 65536 * 255, 0, QString(), 30}};
    // 1:100000 centred on 200000 / 600000: a cell (row r, column c) at 5450 + 400 c, 3870 − 400 r.
    plot::def_printer p;
    p.map_kpex = 200000;
    p.map_kpey = 600000;
    p.map_ma = 100000;
    p.set_value();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    plot::hpgl_plot plot(buffer, p, plot::hpgl_plot::variant::terkep2);
    ui::message_recorder rec;
    EXPECT_TRUE(plot.drawraszter_to_hpgl(caller));
    const QByteArray lowest = "SP0;PU;PC1,  0,  0,255;SP1;PW10.0000;LT;PU;"
                              "PU6250,3870;PD6250,3870;PU;PU5450,3470;PD6650,3470;PU;PU5450,3070;PD5450,3070;PU;"
                              "PU6250,3070;PD6650,3070;PU;PU5450,2670;PD6250,2670;PU;"
                              "SP0;PU;PC1,  0,255,  0;SP1;PW10.0000;LT;PU;";
    EXPECT_TRUE(buffer.data().startsWith(lowest)) << buffer.data().left(300).toStdString();
    // The last level's last run is a single cell, written all the same.
    EXPECT_TRUE(buffer.data().contains("PU5450,3870;PD5850,3870;PU;PU6650,3870;PD6650,3870;PU;PU6650,2670;PD6650,2670;PU;"));
    EXPECT_TRUE(buffer.data().endsWith(
        QByteArray("SP0;PU;PC1,0,0,255;SP1;PW0.5;LT;PU;PU5800,3470;PD5900,3470;PU;PU5850,3420;PD5850,3520;PU5870,3490;;PU;"
                   "SP0;PC1,0,0,0;SP1;PW0.2;LT;SI 0.10,0.15;LBAd\xA2\x03;PU;;PU;SP0;PC1,0,0,0;SP1;")));
    EXPECT_EQ(caller.closes, 3);

    QBuffer legend;
    legend.open(QIODevice::WriteOnly);
    plot::hpgl_plot key(legend, p, plot::hpgl_plot::variant::terkep2);
    EXPECT_TRUE(key.eclr_to_hpgl(caller.levels));
    EXPECT_TRUE(legend.data().startsWith(
        QByteArray("SP1;PU;SI0.08,0.12;PC1,255,  0,  0;FT1;PW0.1;PU240,7310;RA912,7210;PC1,0,0,0;PW0.1;PU240,7310;"
                   "EA912,7210;PC1,0,0,0;PW0.1;PU250,7230;LB40 <= E <= 300\x03")));
    EXPECT_TRUE(legend.data().contains(QByteArray("PU250,7100;LBk\x94zepes\x03")));
    EXPECT_TRUE(legend.data().endsWith(QByteArray("PC1,0,0,0;PW0.2;PU230,7320;EA922,6940;")));

    // The whole job, raster and legend, is a plot an independent reader draws.
    if (!qaltin::testing::have_program(QStringLiteral("hp2xx")))
        return;
    const QString job_path = dir.filePath(QStringLiteral("raszter.plt"));
    {
        QFile job(job_path);
        ASSERT_TRUE(job.open(QIODevice::WriteOnly));
        plot::hpgl_plot whole(job, p, plot::hpgl_plot::variant::terkep2);
        whole.ini_hpgl();
        EXPECT_TRUE(whole.drawraszter_to_hpgl(caller));
        EXPECT_TRUE(whole.eclr_to_hpgl(caller.levels));
        whole.end_job();
    }
    const QString shots = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR");
    const QString png = shots.isEmpty() ? dir.filePath(QStringLiteral("raszter.png")) : QDir(shots).filePath(QStringLiteral("raster_plot.png"));
    QByteArray out;
    EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("hp2xx"), {QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("png"),
                                                                     QStringLiteral("-f"), png, job_path},
                                           &out),
              0)
        << out.toStdString();
    const QImage drawn(png);
    ASSERT_FALSE(drawn.isNull());
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            inked += drawn.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(inked, 100);
}
