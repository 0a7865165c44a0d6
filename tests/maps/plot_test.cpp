// The map's HP-GL/2 plot: the frame's ground window, the byte-exact stages against golden
// files (each also read by hp2xx), the writers' cases, the whole runs of both map windows
// with their sending, stopping and failing, and the older set's port.

#include "layers_support.h"
#include "map_support.h"

#include "common/qstring_print.h"
#include "common/test_support.h"
#include "maps/layers/shipped_map.h"
#include "maps/plot/hpgl_plot.h"
#include "maps/plot/printmap.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "shell/interrupt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::maps;
using namespace qaltin::maps::plot;
using qaltin::maps::testing::fake_caller;
using qaltin::testing::read_file;
using qaltin::testing::write_file;

namespace {

// Joined to the literals with + and not written as an escape inside them, because a hex escape
// takes in the hex digits after it: "\x1bE" would read the E as part of the number.
const QByteArray ESC(1, 27);
const QByteArray ETX(1, 3);

// Bytes joined with ESC and ETX, as one array.
QByteArray bytes(const QByteArray& b) { return b; }

// QALTIN_FIXTURES_DIR has to be a string literal macro, since it is pasted to the rest of the path
// at compile time.
QString golden_path(const char* name)
{
    return QStringLiteral(QALTIN_FIXTURES_DIR "/maps/plot/") + QLatin1String(name);
}

// Compares with the golden file (QALTIN_UPDATE_GOLDEN=1 writes it anew) and has hp2xx read
// it; with QALTIN_SCREENSHOT_DIR set, hp2xx's picture is left there.
void expect_golden(const QByteArray& plot, const char* name)
{
    // The ASSERT checks below leave only this helper, not the test that called it, so a test goes
    // on after a failure here.
    const QString golden = golden_path(name);
    // An update run writes the file and then falls through to the comparison, which reads back
    // what was just written.
    if (qEnvironmentVariableIsSet("QALTIN_UPDATE_GOLDEN")) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(golden).path()));
        ASSERT_TRUE(write_file(golden, plot));
    }
    EXPECT_EQ(plot, read_file(golden)) << name;
    // Without hp2xx the byte comparison above is the whole check; the test still passes.
    if (!qaltin::testing::have_program("hp2xx"))
        return;
    qaltin::testing::temp_dir dir;
    // hp2xx reads a copy in a temporary directory, so nothing is created beside the golden file.
    const QString in = dir.file(QStringLiteral("plot.plt"));
    ASSERT_TRUE(write_file(in, plot));
    const QString shots = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR");
    const QString png = shots.isEmpty() ? dir.file(QStringLiteral("plot.png"))
                                        : QDir(shots).filePath(QLatin1String(name) + QStringLiteral(".png"));
    QByteArray out;
    // Both checks are needed: the exit status shows that hp2xx accepted the plot, the size that a
    // picture really came out.
    EXPECT_EQ(qaltin::testing::run_program("hp2xx", {"-q", "-m", "png", "-f", png, in}, &out), 0) << out.toStdString();
    EXPECT_GT(QFileInfo(png).size(), 0) << name;
}

// A map at the given centre and scale whose files live in `dir`: the work directory `tmp`,
// the map directory `terkep` (layer tables made empty).
struct plot_map {
    // The caller is passed as a plain pointer, so a test declares it before the plot_map; locals
    // are destroyed in reverse order and it then outlives the map. Without a caller the map runs
    // with a null one.
    explicit plot_map(map_caller* caller = nullptr, double scale = 2000000, bool older = false)
    {
        EXPECT_TRUE(QDir().mkpath(dir.file(QStringLiteral("tmp"))) && QDir().mkpath(dir.file(QStringLiteral("terkep"))));
        EXPECT_TRUE(layers::make_map_tables(dir.file(QStringLiteral("terkep")), QString()));
        map.older = older;
        terkep_startparameter start;
        start.maximised = false;
        start.scale = scale;
        start.citynameenable = false;
        start.mapset = mapsetup{};
        // The canvas is handed over by address. It is declared before the map, as is the
        // directory, so both exist until the map has been destroyed.
        map.set_canvas(&canvas);
        map.start(caller, &start, QSize(1366, 700), {});
        map.workdir = dir.file(QStringLiteral("tmp"));
        map.mapdir = dir.file(QStringLiteral("terkep"));
    }
    // Reads the file at the moment of the call, so a test that runs twice sees the bytes of the
    // latest run.
    QByteArray plot_file() const { return read_file(plot_file_path(map.workdir)); }
    qaltin::testing::temp_dir dir;
    image_canvas canvas{QSize(700, 500)};
    terkep2_map map;
};

// A stand-in for lp: writes its arguments, one a line, and what it reads.
QString fake_lp(const qaltin::testing::temp_dir& dir)
{
    const QString path = dir.file(QStringLiteral("lp"));
    // The shell gets `'%s\n' "$@"`, which keeps an argument with a space on one line. The `>`
    // redirections truncate, so after several jobs the two files hold only the last one. Their
    // absence shows that lp was not run.
    const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + dir.file(QStringLiteral("lp_args")).toUtf8() +
                              "\"\ncat > \"" + dir.file(QStringLiteral("lp_data")).toUtf8() + "\"\n";
    EXPECT_TRUE(write_file(path, script));
    // The execute bit is required, since the script is started as a program.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// What a writer writes into a buffer over the default frame at the given scale.
struct buffer_plot {
    // The members are initialised in their order of declaration, so prnset and buffer exist before
    // plot gets them. The scale is set and the buffer opened only in the body, so the writer must
    // not write anything while it is constructed.
    explicit buffer_plot(double scale = 2000000, hpgl_plot::variant v = hpgl_plot::variant::terkep2)
        : plot(buffer, prnset, v)
    {
        prnset.map_ma = scale;
        prnset.set_value();
        buffer.open(QIODevice::WriteOnly);
    }
    QByteArray bytes() const { return buffer.data(); }
    def_printer prnset;
    QBuffer buffer;
    hpgl_plot plot;
};

}  // namespace

// The paper window keeps its size and the ground window changes with the scale: 525 km at
// 1:2000000 and 26.25 km at 1:100000 are both 262.5 mm on paper. In these names ey runs west to
// east and ex south to north.
TEST(plot_frame, the_ground_window_follows_the_scale)
{
    const struct {
        double scale, dey_km, dex_km, m_gdu;
    } cases[] = {{2000000, 525, 375, 0.02}, {100000, 26.25, 18.75, 0.4}};
    for (const auto& c : cases) {
        def_printer p;
        p.map_ma = c.scale;
        // Derives the window from map_ma, so the scale has to be assigned before the call.
        p.set_value();
        EXPECT_DOUBLE_EQ(p.map_dey / 1000, c.dey_km) << c.scale;
        EXPECT_DOUBLE_EQ(p.map_dex / 1000, c.dex_km) << c.scale;
        // Plotter units per metre of ground: 525000 m * 0.02 = 10500 units, and 26250 m * 0.4
        // gives the same 10500.
        EXPECT_DOUBLE_EQ(p.map_m_gdu, c.m_gdu) << c.scale;
    }
    def_printer p;
    p.set_value();
    // The edges lie half a window from the default centre, EOV y 680000 and x 200000: 680000 -
    // 262500 = 417500 and 200000 - 187500 = 12500.
    EXPECT_EQ(p.map_bfey, 417500);
    EXPECT_EQ(p.map_jaey, 942500);
    EXPECT_EQ(p.map_jaex, 12500);
    EXPECT_EQ(p.map_bfex, 387500);
    // A device family outside the table: its message, and nothing changes.
    ui::message_recorder rec;
    EXPECT_FALSE(p.set_printer(QStringLiteral("Ismeretlen")));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Nem találok ilyen printer beállítást!"));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Gond!"));
    EXPECT_TRUE(p.monocrome);
}

TEST(plot_writer, numbers_colours_and_rounding)
{
    // The low byte is red, the next green, the third blue. The numbers are padded with blanks to
    // three characters, so 256 * 128 + 65536 * 64 becomes red 0, green 128, blue 64.
    EXPECT_EQ(rgb_int_to_string(0 + 256 * 128 + 65536 * 64), QStringLiteral("  0,128, 64"));
    EXPECT_EQ(rgb_int_to_string(255), QStringLiteral("255,  0,  0"));
    const struct {
        double v;
        const char* text;
    } cases[] = {{0.5, "1"}, {-0.5, "-1"}, {1.49, "1"}, {-2.5, "-3"}, {2.5, "3"}, {0, "0"}, {10449.5, "10450"}};
    // Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where rounding to
    // even would give 2 and -2.
    for (const auto& c : cases)
        EXPECT_EQ(unit(c.v), QByteArray(c.text)) << c.v;
}

TEST(plot_run, default_settings_give_the_job_start_the_grid_and_the_end)
{
    plot_map m;
    ASSERT_TRUE(printmap_main(m.map, QStringLiteral("PLTFILE")));
    const QByteArray plot = m.plot_file();
    // ESC%0B switches the device from PCL to HP-GL/2 and IN resets the plotter state, so they have
    // to come before any pen or coordinate.
    EXPECT_TRUE(plot.startsWith(bytes(ESC + "%0BIN;SP1;PA 0,0;SP1;PA;PU;PW0.3;SI 0.08,0.12;")));
    // The first north–south line at EOV y 450000 and its label, the first east–west line at
    // EOV x 50000 and its label, the unit and the scale.
    EXPECT_TRUE(plot.contains(bytes("PA850,120;PD850,7620;PU;PU795,40;LB450" + ETX)));
    // EOV x 50000 falls at 120 + (50000 - 12500) * 0.02 = 870, and the line reaches the right edge
    // at 200 + 10500 = 10700. The label is padded to three characters, hence the blank before 50.
    EXPECT_TRUE(plot.contains(bytes("PA200,870;PD10700,870;PU;PU20,840;LB 50" + ETX)));
    EXPECT_TRUE(plot.contains(bytes("PA10450,10; LB[km]" + ETX + "PU300,7720;LB1:2000000" + ETX + "PU; SP0;")));
    // ESC%0A goes back to PCL and ESC E resets the printer, so the next job starts from a clean
    // state.
    EXPECT_TRUE(plot.endsWith(bytes(ESC + "%0A " + ESC + "E")));
    // NP16 opens the palette of the colour device, which the default monochrome one must not get.
    EXPECT_FALSE(plot.contains("NP16"));
    expect_golden(plot, "default.plt");
}

TEST(plot_run, an_empty_caption_still_carries_the_scale_in_its_box)
{
    fake_caller caller;
    // An empty handler is enough here: the test needs a caller that is present and records the
    // events, not one that reacts to them.
    caller.on_event = [](const QString&) {};
    plot_map m(&caller);
    // The caller's answer to "PRN_GET_FELIRAT" is true, which is not a text: an empty caption.
    ASSERT_TRUE(printmap_main(m.map, QStringLiteral("PLTFILE")));
    const QByteArray plot = m.plot_file();
    // The order matters. Pen 0 with transparency off (TR0) first fills the box with white,
    // covering the map beneath it; only then do EA's outline and the label go on top with pen 1.
    // With no caption text the label is just the scale between its slashes.
    EXPECT_TRUE(plot.contains(bytes("SP0;TR0;PW0.4;LT;PU9752,7670;RA10700,7840;SP1;TR1;PW0.1;PU9772,7820;EA10680,7650;"
                              "PU9802,7720;PW0.2;LT;SI 0.10,0.15;LB/1:2000000/" + ETX + "PU; SP0;")));
    QStringList prn;
    // The caller may record other map events too, so only the PRN ones are compared, in the order
    // they were raised.
    for (const QString& e : caller.events)
        if (e.contains(QStringLiteral("PRN")))
            prn << e;
    EXPECT_EQ(prn, (QStringList{QStringLiteral("F_MAP:PRN_BEFORE"), QStringLiteral("F_MAP:PRN_GET_FELIRAT"),
                                QStringLiteral("F_MAP:PRN_AFTER")}));
    expect_golden(plot, "caption.plt");
}

TEST(plot_run, the_colour_device_gets_its_palette_and_a_square_frame)
{
    plot_map m(nullptr, 100000);
    // The device family is chosen before the run, because the run works out its ground window from
    // it.
    ASSERT_TRUE(m.map.prnset.set_printer(QStringLiteral("Qonsela_Dtm")));
    ASSERT_TRUE(printmap_main(m.map, QStringLiteral("PLTFILE")));
    // Here 7500 units / 0.4 units per metre = 18750 m both ways. The default device at this scale
    // has the same height but is 26250 m wide.
    EXPECT_DOUBLE_EQ(m.map.prnset.map_dey, 18750);
    EXPECT_DOUBLE_EQ(m.map.prnset.map_dex, 18750);
    const QByteArray plot = m.plot_file();
    // Pen 0 is white, and the numbers of pens 1 to 15 are padded to two characters. There is no
    // semicolon between the PC entries, since in HP-GL/2 the next mnemonic ends the command before
    // it; the comparison is byte for byte, so none may be added.
    EXPECT_TRUE(plot.startsWith(bytes(
        ESC + "%0BIN;NP16;PC0,255,255,255;PC 1,  0,  0,  0PC 2,  0,  0,128PC 3,  0,128, 64PC 4,  0,255,255"
              "PC 5,255,  0,  0PC 6,255,  0,255PC 7,255,128,  0PC 8,192,192,192PC 9,128,128,128PC10,  0,  0,255"
              "PC11,  0,255,  0PC12,128,255,255PC13,255,  0,128PC14,255,128,255PC15,255,255,  0;SP1;PA 0,0;")));
    // The axes of a 7500-unit square from 200, 150.
    EXPECT_TRUE(plot.contains("PA200,150; PD7700,150;"));
    EXPECT_TRUE(plot.contains("PA200,150; PD200,7650;"));
    expect_golden(plot, "colour.plt");
}

TEST(plot_writer, requests_contours_and_vector_objects)
{
    {
        buffer_plot b;
        // The arguments are EOV x, then EOV y, while the plot writes the easting first: 200 +
        // (680000 - 417500) * 0.02 = 5450 and 120 + (200000 - 12500) * 0.02 = 3870. A radius of 0
        // still writes a circle, CI2.
        b.plot.circle_eov_prn(200000, 680000, 0);
        EXPECT_EQ(b.bytes(), QByteArray("SP1;PA;PU;PW0.1;LT;PU;PA5450,3870;CI2;PU;PA5450,3870;"));
    }
    // Outside a run the map's requests write nothing.
    {
        plot_map m;
        // The request is answered with false and must not create the plot file as a side effect.
        EXPECT_EQ(m.map.eventinterface(QStringLiteral("CIRCLE_EOV_PRN"), 200000, 680000, 10), QVariant(false));
        EXPECT_FALSE(QFileInfo::exists(plot_file_path(m.map.workdir)));
    }
    // A contour of 9 points with `mapfine` 2: points 1, 4, 7 and 9.
    {
        qaltin::maps::testing::map_dir d;
        d.add(QStringLiteral("konth"), {{"konthaz", 1000000}, {"firstrec", 1}, {"linewidth", 0.5}, {"linetype", 100}});
        // All nine points carry the kontaz of the header row above. They lie 1000 m apart, which
        // is 20 units at this scale.
        for (int i = 0; i < 9; ++i)
            d.add(QStringLiteral("kont"), {{"kontaz", 1000000}, {"konteovx", 200000}, {"konteovy", 600000 + 1000 * i}});
        buffer_plot b;
        mapsetup s;
        s.maporszag = 1;
        // Two points are left out after each one taken, a step of 3, and the last point is taken
        // as well, so the contour keeps its end.
        s.mapfine = 2;
        EXPECT_TRUE(b.plot.konthdbf_to_prn(d.path(), s));
        // The indices count from 0, so points 1, 4, 7 and 9 are x(0), x(3), x(6) and x(8): 3850,
        // 3910, 3970 and 4010.
        const auto x = [](int i) { return unit(200 + (600000 + 1000 * i - 417500) * 0.02); };
        // The comma before the semicolon that closes the PD list belongs to the expected bytes.
        EXPECT_EQ(b.bytes(), bytes("SP1;PW0.500;LT;PU" + x(0) + ",3870;PD" + x(3) + ",3870," + x(6) + ",3870," + x(8) +
                                       ",3870,;PU;SP0;"));
    }
    // A ticked user contour in its plot pen, width and line type; an unticked one and one
    // without its point 0 write nothing.
    {
        qaltin::maps::testing::map_dir d;
        d.add(QStringLiteral("ukonth"), {{"ukhtip", 12}, {"ukhtipsz", 1}, {"ukhnev", "Gázvezeték"}, {"vszel_m", 100},
                                         {"hp_color", 3}, {"hp_lt", 2}});
        d.add(QStringLiteral("ukonth"), {{"ukhtip", 12}, {"ukhtipsz", 2}, {"ukhnev", "Olajvezeték"}, {"vszel_m", 100},
                                         {"hp_color", 4}, {"hp_lt", 100}});
        d.add(QStringLiteral("ukonth"), {{"ukhtip", 12}, {"ukhtipsz", 3}, {"ukhnev", "Csonka"}, {"vszel_m", 100},
                                         {"hp_color", 5}, {"hp_lt", 100}});
        // uk_az is built as type * 1000000 + subtype * 1000 + point number, so 12001000 is point 0
        // of contour 12/1. The third contour starts at 12003001 and so has no point 0.
        for (int i = 0; i < 2; ++i) {
            d.add(QStringLiteral("ukont"), {{"uk_az", 12001000 + i}, {"uk_eovx", 200000}, {"uk_eovy", 680000 + 1000 * i}});
            d.add(QStringLiteral("ukont"), {{"uk_az", 12002000 + i}, {"uk_eovx", 200000}, {"uk_eovy", 680000 + 1000 * i}});
            d.add(QStringLiteral("ukont"), {{"uk_az", 12003001 + i}, {"uk_eovx", 200000}, {"uk_eovy", 680000 + 1000 * i}});
        }
        mapsetup s;
        // The first string of a ukhview entry is the tick: "*" means shown, an empty one not
        // shown.
        s.ukonthdbf = 1;
        s.ukhview = {{QStringLiteral("*"), contour_key(12, 1)}, {QString(), contour_key(12, 2)},
                     {QStringLiteral("*"), contour_key(12, 3)}};
        buffer_plot b;
        EXPECT_EQ(b.plot.ukonthdbf_to_prn(d.path(), s), 0);
        // Only contour 12/1 is left: hp_color 3 selects SP3, hp_lt 2 gives LT2.000, and the 1000 m
        // between its points become 5470 - 5450 = 20 units.
        EXPECT_EQ(b.bytes(), QByteArray("SP3;PW0.0600;LT2.000;PU5450,3870;PD5470,3870,;PU;SP0;"));
    }
    // The vector database: a polyline with no point inside, one leaving and re-entering the
    // window, a line with both ends outside, a point outside.
    {
        qaltin::maps::testing::map_dir d;
        db::database v = *db::database::open(layers::vmap_path(d.path()));
        for (const db::table_def& t : layers::vmap_catalogue().tables())
            ASSERT_TRUE(v.create_table(t));
        // The ASSERT inside leaves only the lambda, so a failed insert is reported but the rest of
        // the test still runs.
        const auto add = [&](const char* table, const QVariantMap& row) {
            ASSERT_TRUE(v.insert(*layers::vmap_catalogue().table(QString::fromLatin1(table)), row));
        };
        // The setup and the layer's row in it are both marked active, and the layer id 1 ties them
        // to the objects below.
        add("vmapdispsetuph", {{"setupnev", "Alap"}, {"aktiv", true}});
        add("vmapdispsetup", {{"setupnev", "Alap"}, {"layerid", 1}, {"aktiv", true}});
        add("vmaplayer", {{"layerid", 1}, {"layername", "Próba"}});
        add("vmapobj", {{"objid", 1}, {"layerid", 1}, {"robj_tipuskod", "PLIN"}, {"pen_width", 2}, {"pen_color", 255}});
        for (double y : {100000.0, 110000.0})
            add("vmapxy", {{"objid", 1}, {"eovx", 200000}, {"eovy", y}});
        add("vmapobj", {{"objid", 2}, {"layerid", 1}, {"robj_tipuskod", "PLIN"}, {"pen_width", 1}, {"pen_color", 0}});
        // The window covers EOV y 417500 to 942500, so only 1000000 is outside, and it splits the
        // polyline into two strokes.
        for (double y : {500000.0, 510000.0, 1000000.0, 520000.0, 530000.0})
            add("vmapxy", {{"objid", 2}, {"eovx", 200000}, {"eovy", y}});
        // This line crosses the whole window from west to east, yet both its ends are outside it.
        add("vmapobj", {{"objid", 3}, {"layerid", 1}, {"robj_tipuskod", "LINE"}, {"pen_width", 1}, {"pen_color", 0},
                        {"loc_eovx1", 200000}, {"loc_eovy1", 100000}, {"loc_eovx2", 200000}, {"loc_eovy2", 1200000}});
        // EOV x 500000 is north of the window's upper edge at 387500.
        add("vmapobj", {{"objid", 4}, {"layerid", 1}, {"robj_tipuskod", "POIN"}, {"pen_width", 3}, {"pen_color", 0},
                        {"pen_pattern", 100}, {"loc_eovx1", 500000}, {"loc_eovy1", 680000}});
        buffer_plot b;
        EXPECT_EQ(b.plot.vmapdbc_to_prn(d.path()), 0);
        // Pen 1 is given a new colour for each object written; 255 is pure red, as red is the low
        // byte. The first polyline leaves only its pen settings and a PU, the second lifts the pen
        // between 2050 and 2250, and the line leaves no pen settings or coordinates. The point is
        // written though 120 + 487500 * 0.02 = 9870 is above the frame's top at 7620. Its width 3
        // goes out as 3.0000, while a polyline's 2 becomes 0.2000.
        EXPECT_EQ(b.bytes(), QByteArray("PC1,255,  0,  0;SP1;PW0.2000;LT;;PU;"
                                        "PC1,  0,  0,  0;SP1;PW0.1000;LT;PU1850,3870;PD2050,3870,;PU2250,3870;PD2450,3870,;PU;"
                                        "PC1,  0,  0,  0;SP1;PW3.0000;LT;PU5450,9870;PD;PU;"
                                        ";PU;SP0;"));
    }
}

TEST(plot_run, a_handler_that_stops_the_run_leaves_the_job_start_and_end_and_sends_nothing)
{
    shell::app_context ctx;
    ui::message_recorder rec(ui::id_yes);
    fake_caller caller;
    // The handler gets the bare event name, while the recorded list checked at the end has it with
    // the "F_MAP:" prefix.
    caller.on_event = [](const QString& e) {
        if (e == u"PRN_BEFORE")
            shell::esc_repvez();  // a key pressed, the question answered yes
    };
    plot_map m(&caller);
    qaltin::testing::temp_dir lp;
    plot_target target;
    target.lp_program = fake_lp(lp);
    // A stopped run still returns true, so the return value alone does not tell whether a map was
    // plotted.
    ASSERT_TRUE(printmap_main(m.map, QStringLiteral("DEFAULT"), target));
    // The job start is still followed by the job end, so even a stopped file leaves the printer
    // reset and back in PCL. No grid, contour or caption comes between them.
    EXPECT_EQ(m.plot_file(), bytes(ESC + "%0BIN;SP1;PA 0,0;" + ESC + "%0A " + ESC + "E"));
    EXPECT_FALSE(QFileInfo::exists(lp.file(QStringLiteral("lp_data"))));
    EXPECT_FALSE(rec.statuses().contains(QStringLiteral("Nyomtatás elkészült!")));
    // After the stop neither the caption is asked for nor PRN_AFTER raised, so a handler cannot
    // count on PRN_AFTER following PRN_BEFORE.
    EXPECT_EQ(caller.events.filter(QStringLiteral("PRN")), QStringList{QStringLiteral("F_MAP:PRN_BEFORE")});
}

// The file mode's result is the user's file: one kept by an earlier run is replaced only
// after the question, "Nem" preselected; "Nem" keeps it and the status says nothing was
// written; a written file is named. A printer mode replaces its way to the printer unasked.
TEST(plot_run, the_file_mode_asks_before_it_replaces_a_kept_file_and_names_it)
{
    plot_map m;
    const QString path = plot_file_path(m.map.workdir);
    // The messages show the absolute path with native separators, so the expected text is built
    // the same way.
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    ASSERT_TRUE(write_file(path, "kept"));
    {
        // Each block has a recorder of its own, so the message counts and statuses cover that run
        // alone.
        ui::message_recorder rec;
        rec.answer_next(ui::id_no);
        // Declining is not a failure: the call returns true, and only the status text and the
        // untouched file show that nothing was written.
        ASSERT_TRUE(printmap_main(m.map, QStringLiteral("PLTFILE")));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].code, ui::msg_question_no);
        EXPECT_TRUE(rec.messages()[0].text.contains(shown)) << rec.messages()[0].text.toStdString();
        EXPECT_EQ(m.plot_file(), QByteArray("kept"));
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A térkép nyomtatási állománya nem készült el.")));
        EXPECT_FALSE(rec.statuses().contains(QStringLiteral("Nyomtatás elkészült!")));
    }
    {
        ui::message_recorder rec;
        rec.answer_next(ui::id_yes);
        ASSERT_TRUE(printmap_main(m.map, QStringLiteral("PLTFILE")));
        // The first message is the question, the second the notice of completion.
        ASSERT_EQ(rec.messages().size(), 2);
        EXPECT_TRUE(rec.messages()[1].text.startsWith(QStringLiteral("A térkép nyomtatási állománya elkészült.")));
        EXPECT_TRUE(rec.messages()[1].text.contains(shown)) << rec.messages()[1].text.toStdString();
        EXPECT_TRUE(m.plot_file().startsWith(bytes(ESC + "%0BIN;")));
    }
    {
        ui::message_recorder rec;
        qaltin::testing::temp_dir lp;
        plot_target target;
        target.lp_program = fake_lp(lp);
        // The file written by the block above still exists here, so this run really meets a file
        // that it has to replace without asking.
        ASSERT_TRUE(printmap_main(m.map, QStringLiteral("DEFAULT"), target));
        for (const ui::message_request& r : rec.messages())
            EXPECT_FALSE(r.text.contains(shown)) << r.text.toStdString();
    }
}

TEST(plot_run, the_file_mode_keeps_the_file_and_the_printer_modes_send_it_raw)
{
    // The blocks share this directory and this target, and their order matters: the first two
    // check that lp_data does not exist, so they must come before the one that sends.
    qaltin::testing::temp_dir lp;
    plot_target target;
    target.lp_program = fake_lp(lp);
    {
        ui::message_recorder rec;
        plot_map m;
        ASSERT_TRUE(printmap_main(m.map, QStringLiteral("PLTFILE"), target));
        EXPECT_TRUE(QFileInfo::exists(plot_file_path(m.map.workdir)));
        EXPECT_FALSE(QFileInfo::exists(lp.file(QStringLiteral("lp_data"))));
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nyomtatás elkészült!")));
    }
    {
        // "PROMPT" cancelled: nothing is sent and nothing is said.
        ui::message_recorder rec;
        plot_map m;
        // An empty optional stands for a cancelled choice. The call still returns true, as
        // cancelling is no error.
        target.choose_printer = [] { return std::nullopt; };
        ASSERT_TRUE(printmap_main(m.map, QStringLiteral("PROMPT"), target));
        EXPECT_FALSE(QFileInfo::exists(lp.file(QStringLiteral("lp_data"))));
        EXPECT_TRUE(rec.messages().isEmpty());
    }
    {
        // "PROMPT" with a printer: lp gets `-d <name> -o raw` and the bytes unchanged.
        ui::message_recorder rec;
        plot_map m;
        target.choose_printer = [] { return std::optional<QString>(QStringLiteral("Plotter A0")); };
        ASSERT_TRUE(printmap_main(m.map, QStringLiteral("PROMPT"), target));
        EXPECT_EQ(QString::fromUtf8(read_file(lp.file(QStringLiteral("lp_args")))),
                  QStringLiteral("-d\nPlotter A0\n-o\nraw\n"));
        // The form feed is added while sending and is not part of the plot file.
        EXPECT_EQ(read_file(lp.file(QStringLiteral("lp_data"))), m.plot_file() + '\f');
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nyomtatás elkészült!")));
        // "DEFAULT": the default printer, no -d.
        ASSERT_TRUE(printmap_main(m.map, QStringLiteral("DEFAULT"), target));
        EXPECT_EQ(QString::fromUtf8(read_file(lp.file(QStringLiteral("lp_args")))), QStringLiteral("-o\nraw\n"));
    }
}

TEST(plot_run, a_printer_job_ends_with_its_page_eject)
{
    // An empty file sends nothing but the page eject; a file of 1200 bytes goes in pieces of
    // 500 with its progress, then the eject.
    qaltin::testing::temp_dir lp;
    plot_target target;
    target.lp_program = fake_lp(lp);
    const struct {
        int size;
        QStringList statuses;
    } cases[] = {{0, {}}, {1200, {"Kinyomtatva:  42 %", "Kinyomtatva:  83 %", "Nyomtatás vége."}}};
    for (const auto& c : cases) {
        const QByteArray data(c.size, 'x');
        ASSERT_TRUE(write_file(lp.file(QStringLiteral("plot.plt")), data));
        ui::message_recorder rec;
        EXPECT_TRUE(prnfile_to_printer(lp.file(QStringLiteral("plot.plt")), QStringLiteral("DEFAULT"), target));
        EXPECT_EQ(read_file(lp.file(QStringLiteral("lp_data"))), data + '\f') << c.size;
        EXPECT_EQ(rec.statuses(), c.statuses) << c.size;
    }
    // A file that is not there: its message, nothing sent.
    ui::message_recorder rec;
    EXPECT_FALSE(prnfile_to_printer(lp.file(QStringLiteral("nincs.plt")), QStringLiteral("DEFAULT"), target));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Nincs ilyen is meg a nyomtatandó file!"));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Na NEEEE"));
}

TEST(plot_writer, a_sink_that_fails_after_a_hundred_bytes_stops_the_writing)
{
    // A device that takes its first 100 bytes and then refuses.
    class failing : public QIODevice {
    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char*, qint64 len) override
        {
            // A write that would pass 100 bytes is refused whole and the count stays as it was, so
            // a shorter write after it could still fit.
            if (written_ + len > 100)
                return -1;
            written_ += len;
            return len;
        }

    private:
        qint64 written_ = 0;
    };
    failing sink;
    sink.open(QIODevice::WriteOnly);
    def_printer p;
    p.set_value();
    hpgl_plot plot(sink, p, hpgl_plot::variant::terkep2);
    // The job start is only 18 bytes long and still fits, so the failure comes in the middle of
    // the grid.
    plot.ini_hpgl();
    // The stage returns true even though the sink has failed. The failure is kept in the writer,
    // so callers have to ask failed() and not rely on this result.
    EXPECT_TRUE(plot.eovhalo_to_prn());
    EXPECT_TRUE(plot.failed());
    EXPECT_TRUE(plot.error().startsWith(QStringLiteral("Hiba van az file-ba írás  körül! ")));
    // The four bytes might still fit into the sink, but the writer must refuse everything after
    // its first failure; otherwise the plot would go on with a gap in it.
    EXPECT_FALSE(plot.plotpar("SP1;"));

    // A plot file on a full disk: the reason is the system's code in Hungarian.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    hpgl_plot on_full(full, p, hpgl_plot::variant::terkep2);
    on_full.ini_hpgl();
    EXPECT_TRUE(on_full.failed());
    EXPECT_EQ(on_full.error(), QStringLiteral("Hiba van az file-ba írás  körül! A lemez megtelt, az adat nem írható ki."));
}

TEST(plot_run, a_plot_file_that_cannot_be_made_sends_nothing_and_says_so)
{
    ui::message_recorder rec;
    plot_map m;
    // The work directory is gone: the file cannot be made.
    m.map.workdir = m.dir.file(QStringLiteral("nincs"));
    qaltin::testing::temp_dir lp;
    plot_target target;
    target.lp_program = fake_lp(lp);
    EXPECT_FALSE(printmap_main(m.map, QStringLiteral("DEFAULT"), target));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Nem tudok átmeneti file-t megnyitni"));
    EXPECT_FALSE(QFileInfo::exists(lp.file(QStringLiteral("lp_data"))));
    EXPECT_FALSE(rec.statuses().contains(QStringLiteral("Nyomtatás elkészült!")));
}

TEST(plot_run, the_older_set_turns_the_axes_converts_its_labels_and_sends_to_lpt1)
{
    qaltin::testing::temp_dir config;
    // The path is set for the whole process and affects only QSettings objects made afterwards, so
    // this comes before the block below and before the run.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    const QString port = config.file(QStringLiteral("lpt1.prn"));
    {
        // The inner scope destroys the settings object, which writes the port to the ini file
        // before the run reads it. The "file:" value turns LPT1 into a plain file that the test
        // can read.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Qaltin"), QStringLiteral("qaltin"));
        settings.setValue(QStringLiteral("nyomtatoportok/LPT1"), QString(QStringLiteral("file:") + port));
    }
    fake_caller caller;
    caller.takes_events = false;  // the older set raises its events all the same
    caller.on_event = [](const QString&) {};
    plot_map m(&caller, 2000000, true);
    m.map.mapset.allolap = 0;
    m.map.mapset.mapscale = 0;
    m.map.mapset.citydbf = 1;
    m.map.mapset.cityminfo = 1000;
    // The variable has the name of the namespace, but a name before :: is looked up only among
    // namespaces and types, so db:: still works here.
    db::database db = *db::database::open(db::directory_tables_path(m.map.mapdir));
    ASSERT_TRUE(db.insert(*layers::mapdbf_catalogue().table(QStringLiteral("city")),
                          {{"city_id", 1}, {"city_nev", "Győr"}, {"city_ex", 260000}, {"city_ey", 545000},
                           {"city_fo", 129000}, {"on_citynev", 1}, {"on_jelkep", 1}, {"jelkep_r", 1000}}));
    // A settlement with its outline: drawn with the pen down from point to point.
    ASSERT_TRUE(db.insert(*layers::mapdbf_catalogue().table(QStringLiteral("city")),
                          {{"city_id", 2}, {"city_nev", "Pápa"}, {"city_ex", 210000}, {"city_ey", 500000},
                           {"city_fo", 30000}, {"on_citynev", 1}, {"on_kontur", 1}, {"kontur_db", 3}, {"on_jelkep", 1}}));
    // The pairs are EOV x, then y. Only three points are given, and the first is not repeated at
    // the end.
    for (const auto& [x, y] : {std::pair{210000, 500000}, std::pair{211000, 500000}, std::pair{211000, 501000}})
        ASSERT_TRUE(db.insert(*layers::mapdbf_catalogue().table(QStringLiteral("citykont")),
                              {{"city_id", 2}, {"citykontex", x}, {"citykontey", y}}));
    ui::message_recorder rec;
    ASSERT_TRUE(printmap_main_older(m.map));
    const QByteArray plot = read_file(port);
    EXPECT_TRUE(plot.startsWith(bytes(ESC + "%0BIN;RO90;SP1;PA 0,0;"))) << plot.left(40).toStdString();
    // 200 + (545000 - 417500) * 0.02 = 2750 and 120 + (260000 - 12500) * 0.02 = 5070. The circle
    // is 1000 m * 0.02 + 2 = 22 units. The label is in code page 852, where ő is 0x8B; the r after
    // the escape is no hex digit, so the escape ends where it should.
    EXPECT_TRUE(plot.contains(bytes("SP1;PA;PU;PW0.1;LT;SI 0.09,0.13;SD1,565PU;PA2750,5070;CI22;PU;PA2750,5070;LBGy\x8Br" + ETX)));
    EXPECT_TRUE(plot.contains(bytes(";PW0.2;LT;SI 0.10,0.15;SD1,565;LB/1:2000000/" + ETX)));
    // The outline starts at 1850,4070 and the pen is lifted after its third point, without a
    // stroke back to the first. The pen then returns to the settlement's own point for the label,
    // where á is 0xA0.
    EXPECT_TRUE(plot.contains(bytes("PA1850,4070;PD;PA1850,4090;PA1870,4090;PU;PA1850,4070;LBP\xA0pa" + ETX)));
    EXPECT_TRUE(plot.endsWith(bytes(ESC + "%0A " + ESC + "E")));
    EXPECT_EQ(caller.events.filter(QStringLiteral("PRN")),
              (QStringList{QStringLiteral("F_MAP:PRN_BEFORE"), QStringLiteral("F_MAP:PRN_GET_FELIRAT"),
                           QStringLiteral("F_MAP:PRN_AFTER")}));
    // The file of the run is gone; no completion text.
    EXPECT_TRUE(QDir(m.map.workdir).entryList({QStringLiteral("*.prn")}, QDir::Files).isEmpty());
    EXPECT_FALSE(rec.statuses().contains(QStringLiteral("Nyomtatás elkészült!")));
    // With the axes not turned.
    m.map.mapset.allolap = 1;
    ASSERT_TRUE(printmap_main_older(m.map));
    EXPECT_TRUE(read_file(port).startsWith(bytes(ESC + "%0BIN;SP1;PA 0,0;")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString());
}

// The shipped map as the older set plots it (hp2xx's picture saved as older_country.png
// with QALTIN_SCREENSHOT_DIR set).
TEST(plot_run, the_shipped_map_plots_as_the_country)
{
    if (!qaltin::testing::have_program("hp2xx"))
        GTEST_SKIP() << "hp2xx is not installed";
    // The map only supplies the directory, the settings and the frame. The writer's stages are
    // called one by one into a buffer, in the order of a job: start, grid, contours, settlements,
    // caption, end.
    plot_map m(nullptr, 2000000, true);
    ASSERT_TRUE(layers::lay_down_shipped_map(m.map.mapdir));
    m.map.view.centre_on(200000, 660000);
    m.map.mapset.maporszag = m.map.mapset.mapviz = 1;
    m.map.mapset.citydbf = 1;
    m.map.mapset.allolap = 1;
    hpgl_plot* seen = nullptr;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The printer's frame has a centre of its own beside the view's, so it is set here as well,
    // and before set_value(), which works out the window's edges from it.
    m.map.prnset.map_kpex = 200000;
    m.map.prnset.map_kpey = 660000;
    m.map.prnset.set_value();
    hpgl_plot plot(buffer, m.map.prnset, hpgl_plot::variant::terkep);
    seen = &plot;
    plot.ini_hpgl(1);
    plot.eovhalo_to_prn();
    EXPECT_TRUE(plot.konthdbf_to_prn(m.map.mapdir, m.map.mapset));
    EXPECT_EQ(plot.citydbf_to_prn(m.map.mapdir, 8000), 0);
    plot.cimfelirat_to_prn(QStringLiteral("Magyarország"));
    plot.end_job();
    // The stages do not all report a failed write themselves, so the writer is asked once at the
    // end, before its bytes are used.
    ASSERT_FALSE(seen->failed());
    // A low bound and not an exact count: it catches a plot left with little more than its grid,
    // and still lets the shipped map change.
    EXPECT_GT(buffer.data().count("PD"), 50);
    qaltin::testing::temp_dir dir;
    const QString in = dir.file(QStringLiteral("country.plt"));
    ASSERT_TRUE(write_file(in, buffer.data()));
    const QString shots = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR");
    const QString png = shots.isEmpty() ? dir.file(QStringLiteral("country.png")) : QDir(shots).filePath("older_country.png");
    QByteArray out;
    EXPECT_EQ(qaltin::testing::run_program("hp2xx", {"-q", "-m", "png", "-f", png, in}, &out), 0) << out.toStdString();
    // More than 1000 bytes, as an almost blank picture would also pass a check for being
    // non-empty.
    EXPECT_GT(QFileInfo(png).size(), 1000);
}
