/*
 * Tests the map's selection of stations from a registry filled with a few networks, sites, cells,
 * frequencies and links. A selection copies the matching rows into a temporary table of its own,
 * and drawing, searching by position, the popup, KML and the spreadsheet all work from that table,
 * so each test selects first. The windows are replaced by recorders: a subclass keeps what would
 * be listed or popped up, and a fake map keeps the circles and lines. Calculations without a
 * window, such as popup placement, are tested on plain values, and the work table of the map view
 * has its own test at the end.
 */
#include "station/mapsel/terkep_dbc_para.h"

#include "registry_sheet_env.h"

#include "platform/db/statement_error.h"

#include "common/xls_check.h"
#include "maps/map_support.h"

#include "geodesy/foldrajzipont.h"
#include "maps/terkep2_map.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

using namespace qaltin;
using namespace qaltin::station;
using namespace qaltin::station::mapsel;

namespace {

// The selection as the map reaches it, with what it would show recorded.
class recorded_selection : public terkep_dbc_para {
public:
    QList<QPair<qint64, QString>> listed;
    QList<QVector<QStringList>> popups;
    QString kml_file;
    // Row ids as the on-screen list would hold them. While this is empty the searches take the
    // rows as stored; ids put here are walked first, in this order.
    QList<qint64> order;

protected:
    QList<qint64> listed_order() const override { return order; }
    void show_in_list(qint64 rowid, const QString& key) override { listed.append({rowid, key}); }
    // Keeps a copy of the lines, because the same data object is filled again for the next mouse
    // position and a reference would show only the latest popup.
    void show_popup(registry::map_window&, const curxyobj_obj& data) override { popups.append(data.listdata); }
    // An empty name stands for a cancelled file dialog.
    QString ask_kml_file() override { return kml_file; }
};

// An open map without a window, drawing on a recording canvas. With the view set below, 100 m make
// one pixel, x grows with EOV y and the vertical axis is turned over: the station at EOV
// 250000/700000 falls on x = 10 + (700000 - 650000) / 100 = 510 and y = 510 - (250000 - 200000) /
// 100 = 10.
class fake_map : public registry::map_window {
public:
    fake_map()
    {
        shown.set_canvas(&canvas);
        shown.view.bax = 10;
        shown.view.bay = 510;
        shown.view.map_bfey = 650000;
        shown.view.map_jaex = 200000;
        shown.view.m_pixel = 100;
    }
    bool is_open() const override { return true; }
    void bring_to_front() override {}
    void clear_and_redraw() override {}
    void close() override {}
    maps::terkep2_map* map() const override { return &shown; }

    // Declared before the map that holds its address, so it is built first and destroyed last.
    maps::testing::recording_canvas canvas;
    // Mutable because map() is const in the interface but hands out a pointer through which the
    // map is changed.
    mutable maps::terkep2_map shown;
};

// Registry data shared by the tests: site A with two cells, one of them with two frequencies,
// gives three rows (cell1 twice, cell2 once), and site B without cells still gives one. That makes
// four rows for the first network and five for its owner, whose second network adds site C.
// Changing this data changes the row counts and indexes in nearly every test.
class MapSelection : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        qaltin::testing::registry_sheet_env::SetUp();
        owner = insert(QStringLiteral("partner"), {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        const qint64 stranger = insert(QStringLiteral("partner"), {{"partnerkod", "000099"}, {"nev", "Béta Bt."}});
        net = insert(QStringLiteral("halozat"), {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner}});
        const qint64 net2 = insert(QStringLiteral("halozat"), {{"halozatkod", "000102"}, {"okiratszam", "OK-2"}, {"pid_tulaj", owner}});
        const qint64 net3 = insert(QStringLiteral("halozat"), {{"halozatkod", "000900"}, {"okiratszam", "M"}, {"pid_tulaj", stranger}});
        const qint64 berid = insert(QStringLiteral("berendezes"), {{"tipus", "TR-Ő 5"}});
        // The name holds the characters that have a meaning in XML and an ő, which Latin-1 lacks,
        // so the KML and spreadsheet tests can tell whether escaping and encoding work.
        a = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0007"}, {"allomasnev", "Győr & <Ménfő>"},
                                            {"varos", "Győr"}, {"osztaly", "FB"}, {"szolgsug", 3.0}, {"berid", berid},
                                            {"eovx", 250000}, {"eovy", 700000}});
        b = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0008"}, {"allomasnev", "Kettő"}});
        // Lies 50 m off in both directions, about 70.7 m in a straight line. It is still within
        // the surroundings of A, which shows that each coordinate is compared by itself and not
        // the distance.
        c = insert(QStringLiteral("site"), {{"halozatid", net2}, {"allomaskod", "0001"}, {"allomasnev", "Szomszéd"},
                                            {"eovx", 250050}, {"eovy", 700050}});
        insert(QStringLiteral("site"), {{"halozatid", net3}, {"allomaskod", "0001"}, {"allomasnev", "Túl messze"},
                                        {"eovx", 250051}, {"eovy", 700000}});
        insert(QStringLiteral("site"), {{"halozatid", net3}, {"allomaskod", "0002"}, {"allomasnev", "Idegen"},
                                        {"eovx", 249950}, {"eovy", 700000}});
        const qint64 dipole = insert(QStringLiteral("antenna"), {{"nev", "Dipól"}, {"tipus", "D-1"}, {"rel_dbd", true}});
        // The azimuth, polarisation and first frequency of this cell come back in the popup line.
        // Its antenna gain is relative to a dipole, so its ERP of 10 has to become an EIRP of
        // 12.15.
        cell1 = insert(QStringLiteral("cella"), {{"siteid", a}, {"antid", dipole}, {"erp", 10.0}, {"azimut", 90}, {"polar", "V"}, {"hant", 999.999}});
        // This ERP marks a missing value: the EIRP must then be stored as null, not as a number
        // worked out from -999.99.
        cell2 = insert(QStringLiteral("cella"), {{"siteid", a}, {"erp", -999.99}});
        insert(QStringLiteral("frekvencia"), {{"cellaid", cell1}, {"afr", 450.1}, {"vfr", 460.1}, {"txsavsz", 12500}});
        insert(QStringLiteral("frekvencia"), {{"cellaid", cell1}, {"afr", 451.2}, {"vfr", 461.2}, {"txsavsz", 25000}});
        // A and C are linked from both sides, which gives one KML line for each direction. The
        // other two links of A lead to a site without a position and to no site of the registry,
        // so neither can be drawn.
        insert(QStringLiteral("sitekapcsolat"), {{"siteid", a}, {"ellensiteid", c}});
        insert(QStringLiteral("sitekapcsolat"), {{"siteid", c}, {"ellensiteid", a}});
        insert(QStringLiteral("sitekapcsolat"), {{"siteid", a}, {"ellensiteid", b}});  // B has no position
        insert(QStringLiteral("sitekapcsolat"), {{"siteid", a}, {"ellensiteid", -1}});
        // The callback stands in for opening a station: it records the network id and the site id
        // it is given. The messages are cleared afterwards so that a test sees only its own.
        sel.attach({session.db(), ctx.radioenv.dir_path(ctx.radioenv.tmpdir), [this](qint64 h, qint64 s) { shown.append({h, s}); }});
        rec.clear();
    }
    QList<QVariantMap> stored() const
    {
        // Rows come in the order the selection wrote them, which the tests index by. The rowid is
        // asked for by name since it is the key the list order uses. A selection must have
        // succeeded before this call, as the result is dereferenced directly.
        return *db::read_all_maps(sel.dbc(), QStringLiteral("SELECT rowid, * FROM ") + sel.dbf_name() + QStringLiteral(" ORDER BY rowid"));
    }

public:
    // Public because the table of kinds takes pointers to these members: a test class derived from
    // the fixture may not form &MapSelection::net for a protected member.
    qint64 owner = 0, net = 0, a = 0, b = 0, c = 0, cell1 = 0, cell2 = 0;
    recorded_selection sel;
    QList<QPair<qint64, qint64>> shown;
};

TEST_F(MapSelection, EachKindSelectsItsSitesCellsAndFrequencies)
{
    struct kind_case {
        const char* kind;
        qint64 MapSelection::*id;
        QStringList names;  // allomasnev of each row, in order
    };
    const QString gyor = QStringLiteral("Győr & <Ménfő>");
    const QList<kind_case> cases{
        {"Hal", &MapSelection::net, {gyor, gyor, gyor, QStringLiteral("Kettő")}},
        {"Par", &MapSelection::owner, {gyor, gyor, gyor, QStringLiteral("Kettő"), QStringLiteral("Szomszéd")}},
        // 50 m each way, bounds in: another network's and another partner's sites too, 51 m not.
        {"Telep", &MapSelection::a, {gyor, gyor, gyor, QStringLiteral("Szomszéd"), QStringLiteral("Idegen")}},
    };
    for (const kind_case& k : cases) {
        // The same object selects again and again, so the exact list of names also shows that each
        // selection replaces the rows of the one before.
        ASSERT_TRUE(sel.select_from_qelmo3_site(QString::fromLatin1(k.kind), QStringLiteral("fu_"), this->*k.id)) << k.kind;
        QStringList names;
        for (const QVariantMap& r : stored())
            names << r.value(QStringLiteral("allomasnev")).toString();
        EXPECT_EQ(names, k.names) << k.kind;
    }
}

TEST_F(MapSelection, RowsCarryTheComputedValuesAndEmptyChildren)
{
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Hal"), QStringLiteral("fu_"), net));
    // Row order used below: 0 and 1 are cell1 with its first and second frequency, 2 is cell2 and
    // 3 is site B.
    const QList<QVariantMap> rows = stored();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("eirp")).toDouble(), 12.15) << "a dipole-relative gain adds 2.15";
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("txsavszkhz")).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(rows[1].value(QStringLiteral("afr")).toDouble(), 451.2);
    EXPECT_EQ(rows[1].value(QStringLiteral("hant")).toDouble(), 999.999) << "the cell's height with every decimal";
    // Both separators stand for the empty street and number (stored without the last blank).
    EXPECT_EQ(rows[0].value(QStringLiteral("cim")).toString(), QStringLiteral("Győr, ,"));
    EXPECT_EQ(rows[0].value(QStringLiteral("partnernev")).toString(), QStringLiteral("Alfa Kft."));
    EXPECT_EQ(rows[0].value(QStringLiteral("partnerid")).toLongLong(), owner);
    // The cell without frequencies, its ERP of no value.
    EXPECT_EQ(rows[2].value(QStringLiteral("cellaid")).toLongLong(), cell2);
    EXPECT_DOUBLE_EQ(rows[2].value(QStringLiteral("afr")).toDouble(), 0);
    EXPECT_TRUE(rows[2].value(QStringLiteral("eirp")).isNull()) << rows[2].value(QStringLiteral("eirp")).toString().toStdString();
    // The site without cells.
    EXPECT_EQ(rows[3].value(QStringLiteral("cellaid")).toLongLong(), 0);
    EXPECT_EQ(rows[3].value(QStringLiteral("cim")).toString(), QStringLiteral(", ,"));
    EXPECT_EQ(sel.dbfnevelo(), QStringLiteral("fu_"));
}

TEST_F(MapSelection, AnUnknownKindOrSiteSelectsNothing)
{
    // Fills the table first, so that rows left over from an earlier selection would be noticed in
    // the check for emptiness. Selecting nothing still returns true; the user is only told that
    // the map comes up without stations.
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Hal"), QStringLiteral("fu_"), net));
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Valami"), QStringLiteral("fu_"), net));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs leválogatot állomás adat, csak a térkép jelenik meg.")));
    // A site that is not in the registry has no surroundings (not every site at 0/0).
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Telep"), QStringLiteral("fu_"), 9999));
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(MapSelection, ClosingDeletesItsOwnDatabaseOnlyAndTwiceIsHarmless)
{
    const QString tmp = ctx.radioenv.dir_path(ctx.radioenv.tmpdir);
    ASSERT_TRUE(QDir().mkpath(tmp));
    // Another database in the same directory whose name starts with the same letters. It must
    // survive both closings, so files may not be deleted by their prefix.
    QFile other(db::container_path(tmp, QStringLiteral("xtdbcmasik")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Hal"), QStringLiteral("fu_"), net));
    const QString file = sel.dbc_file();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("xtdbc")));
    EXPECT_TRUE(sel.dbf_name().startsWith(QStringLiteral("xtdbf")));
    ASSERT_TRUE(QFileInfo::exists(file));
    sel.dbc_close();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(sel.dbc_name().isEmpty());
    sel.dbc_close();
    EXPECT_TRUE(other.exists());
    // The next selection makes a database of a new name.
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Hal"), QStringLiteral("fu_"), net));
    EXPECT_NE(sel.dbc_file(), file);
}

TEST(MapSelectionDrawing, CirclesLinksAndRowsWithoutPosition)
{
    maps::testing::recording_canvas canvas;
    maps::map_view view;
    view.bax = 10;
    view.bay = 510;
    view.map_bfey = 650000;
    view.map_jaex = 200000;
    view.m_pixel = 100;
    const auto row = [](const char* osztaly, double szolgsug, double eovy, qint64 siteid) {
        selection_row r;
        r.osztaly = QString::fromLatin1(osztaly);
        r.szolgsug = szolgsug;
        r.eovx = 250000;
        r.eovy = eovy;
        r.siteid = siteid;
        return r;
    };
    // Rows in turn: 3.0 is under 3.1 and gets the fixed 5 km, 50 pixels; 3.1 is drawn as it is, 31
    // pixels; FX gets only the 3 pixel mark; the last has no EOV y and draws nothing. The last
    // also has site id 1, so its links would show up as a second line if they were drawn.
    const QList<selection_row> rows{row("FB", 3.0, 700000, 1), row("FS", 3.1, 700000, 0), row("FX", 9, 700000, 0),
                                    row("FB", 9, 0, 1)};
    // Each link gives EOV x, then EOV y. The first fails on x = 1 and the second lies exactly on y
    // = 400000, which is still outside; one metre more and the third is drawn.
    const QList<linked_site> links{{1, 500000, {}}, {300000, 400000, {}}, {300000, 400001, {}}};
    draw_selection(canvas, view, rows, [&](qint64 siteid) { return siteid == 1 ? links : QList<linked_site>(); });
    const QPointF at(10 + 500, 510 - 500);
    const QList<QPair<QPointF, double>> circles{{at, 3}, {at, 50}, {at, 3}, {at, 31}, {at, 3}};
    EXPECT_EQ(canvas.circles, circles) << "5 km under 3.1, 3.1 km from there, none for FX, nothing without EOV y";
    ASSERT_EQ(canvas.lines.size(), 1) << "only the linked site in the country";
    EXPECT_EQ(canvas.lines[0].from, at);
    EXPECT_EQ(canvas.lines[0].to, QPointF(10 + (400001 - 650000) / 100.0, 510 - 1000));
    EXPECT_EQ(canvas.lines[0].pen.color, QColor(255, 0, 0));
    EXPECT_EQ(canvas.pen.color, QColor(0, 0, 0));
}

TEST_F(MapSelection, TheMapShowsTheSelectionWithItsLinks)
{
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Hal"), QStringLiteral("fu_"), net));
    fake_map map;
    sel.draw_scr_dbc(map);
    EXPECT_EQ(map.canvas.circles.size(), 6) << "three rows of the FB site, each with its service circle";
    EXPECT_EQ(map.canvas.lines.size(), 3) << "the link to the neighbour, once a row; none to the site without position";
}

TEST_F(MapSelection, DoubleClickAndRestingMouseFindTheirSquares)
{
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Hal"), QStringLiteral("fu_"), net));
    struct find_case {
        double x;
        bool found;
    };
    // The clicks are 229 m, 231 m and again 229 m from the station along EOV x, the last one on
    // the other side, so the limit at this scale lies between 229 and 231 m and holds both ways.
    for (const find_case& f : {find_case{250229, true}, find_case{250231, false}, find_case{249771, true}}) {
        rec.clear();
        sel.listed.clear();
        sel.find_dblclick_allomas(f.x, 700000, 100);
        EXPECT_EQ(rec.saw(QStringLiteral("Megvan!")), f.found) << f.x;
        EXPECT_EQ(rec.saw(QStringLiteral("Nem találtam állomást!")), !f.found) << f.x;
        EXPECT_EQ(sel.listed.size(), f.found ? 1 : 0) << f.x;
    }
    // The key carries the station's own position, not the clicked 249771: EOV x and y, each
    // right-aligned to ten characters.
    EXPECT_EQ(sel.listed.value(0).second, QStringLiteral("    250000    700000"));
    // Rows without a position are not found where they would be.
    rec.clear();
    sel.find_dblclick_allomas(0, 0, 100);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem találtam állomást!")));

    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Par"), QStringLiteral("fu_"), owner));
    fake_map map;
    // 250351 is 301 m from the neighbour at 250050 and 351 m from A, one metre too far for the
    // nearer one.
    sel.find_timerpoz_allomas(map, 250301 + 50, 700000, 100);
    EXPECT_TRUE(sel.popups.isEmpty()) << "beyond 300 m of every station";
    // Exactly 300 m from A, so the limit itself counts as near; the neighbour is 250 m off in x
    // and 50 m in y.
    sel.find_timerpoz_allomas(map, 250300, 700000, 100);
    ASSERT_EQ(sel.popups.size(), 1);
    ASSERT_EQ(sel.popups[0].size(), 4) << "the three rows of A and the neighbour 50 m off";
    EXPECT_EQ(sel.popups[0][0], (QStringList{QStringLiteral("Győr & <Ménfő>").leftJustified(30), QStringLiteral("FB"),
                                             QStringLiteral("  450.10000"), QStringLiteral("  460.10000"), QStringLiteral("V"),
                                             QStringLiteral(" 90.00"), QStringLiteral("     12.5"), QStringLiteral(" 250000 / 700000"),
                                             QStringLiteral("000017"), QStringLiteral("000101"), QStringLiteral("0007"),
                                             QString::number(cell1)}));
    // 300 m in EOV y from the neighbour but 350 m from A, so only the neighbour's single row
    // remains.
    sel.find_timerpoz_allomas(map, 250050, 700350, 100);
    ASSERT_EQ(sel.popups.size(), 2);
    EXPECT_EQ(sel.popups[1].size(), 1) << "the list is sized anew for each position";
    EXPECT_EQ(sel.ocurxy_data()->oparent, &sel);
}

TEST_F(MapSelection, SearchesWalkTheRowsInTheListsOrder)
{
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Hal"), QStringLiteral("fu_"), net));
    const QList<QVariantMap> rows = stored();
    ASSERT_EQ(rows.size(), 4);
    // The list shows the second frequency first: the double click finds that row.
    sel.order = {rows[1].value(QStringLiteral("rowid")).toLongLong(), rows[0].value(QStringLiteral("rowid")).toLongLong()};
    sel.find_dblclick_allomas(250000, 700000, 100);
    ASSERT_EQ(sel.listed.size(), 1);
    EXPECT_EQ(sel.listed[0].first, sel.order[0]);
    fake_map map;
    sel.find_timerpoz_allomas(map, 250000, 700000, 100);
    ASSERT_EQ(sel.popups.size(), 1);
    ASSERT_EQ(sel.popups[0].size(), 3);
    EXPECT_EQ(sel.popups[0][0][2], QStringLiteral("  451.20000"));
    EXPECT_EQ(sel.popups[0][1][2], QStringLiteral("  450.10000"));
    EXPECT_EQ(sel.popups[0][2][2], QStringLiteral("    0.00000")) << "rows the list does not hold come after, as stored";
}

TEST_F(MapSelection, ThePopupOpensTheStationOfARealCell)
{
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Hal"), QStringLiteral("fu_"), net));
    // Rows of a site without cells carry cell id 0, so there is no station to open for them.
    sel.show_cell(0);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(sel.listed.isEmpty());
    sel.show_cell(cell2);
    EXPECT_EQ(shown, (QList<QPair<qint64, qint64>>{{net, a}}));
    ASSERT_EQ(sel.listed.size(), 1);
    // Removed from the registry only; the selection still has its rows. The cell therefore has to
    // be looked up in the registry at the moment of the click.
    ASSERT_TRUE(session.db().exec(QStringLiteral("DELETE FROM cella WHERE cellaid = ?"), {cell1}));
    sel.show_cell(cell1);
    EXPECT_EQ(shown.size(), 1) << "a cell deleted since the selection moves nothing";
}

TEST(MapSelectionPopup, HeightAndPlace)
{
    struct height_case {
        int rows, grows;
    };
    // Four rows fit the designed height. Each further row adds 16 up to the tenth, so 10 rows give
    // 6 * 16 = 96 and 11 give no more.
    for (const height_case& h : {height_case{2, 0}, height_case{4, 0}, height_case{5, 16}, height_case{10, 96}, height_case{11, 96}})
        EXPECT_EQ(popup_height(h.rows) - popup_designed_height, h.grows) << h.rows;
    struct place_case {
        QPoint mouse;
        QSize popup;
        QPoint expected;
        const char* why;
    };
    const QSize room(1000, 700);
    const place_case places[] = {
        {{100, 100}, {200, 100}, {101, 101}, "room below and right"},
        {{900, 100}, {200, 100}, {699, 101}, "near the right edge: to the left"},
        {{100, 650}, {200, 100}, {101, 549}, "near the bottom: above"},
        // Wider than the room on the left of the mouse: pushed in from the left edge, so
        // that its first columns are seen (the station's name and class).
        {{500, 100}, {700, 100}, {0, 101}, "wide popup in the middle"},
        {{980, 100}, {700, 100}, {279, 101}, "wide popup near the right edge"},
        {{100, 300}, {200, 500}, {101, 0}, "tall popup near the middle"},
        {{500, 300}, {1200, 800}, {0, 0}, "larger than the room: its top-left corner inside"},
    };
    // The popup goes one pixel right of and below the mouse. Where it would not fit it changes
    // sides, e.g. 900 - 200 - 1 = 699, and a negative result becomes 0: 500 - 700 - 1 = -201 gives
    // 0.
    for (const place_case& c : places)
        EXPECT_EQ(popup_position(c.mouse, c.popup, room), c.expected) << c.why;
}

// ---- KML

QString kml_text(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // The KML is written in ISO-8859-2, so reading it as UTF-8 would spoil the accented names
    // compared below.
    return QTextCodec::codecForName("ISO-8859-2")->toUnicode(f.readAll());
}

TEST_F(MapSelection, KmlHasOnePointASiteAndOneLineALink)
{
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Par"), QStringLiteral("fu_"), owner));
    sel.kml_file = dir.file(QStringLiteral("Halozat.kml"));
    sel.ge_site_mapview_main();
    ASSERT_TRUE(QFileInfo::exists(sel.kml_file)) << "the name keeps its case";
    const QString text = kml_text(sel.kml_file);
    // Equal counts mean that no line feed stands without a carriage return.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), text.count(u'\n'));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Guards the fixed indexes below, which would run past the end of a short file.
    ASSERT_GT(lines.size(), 40);
    EXPECT_EQ(lines[27], QStringLiteral("  </Style>"));
    EXPECT_EQ(lines[28], QStringLiteral("  <Placemark>")) << "the header is 28 lines";
    EXPECT_EQ(lines[29], QStringLiteral("   <name>Győr -and- -rell-Ménfő-relj-</name>"));
    const auto pa = geodesy::foldrajzipont::eov_to_wgs(250000, 700000, 150);
    const auto pc = geodesy::foldrajzipont::eov_to_wgs(250050, 700050, 150);
    ASSERT_TRUE(pa && pc);
    // KML wants longitude before latitude, the reverse of the order usual in speech; both have
    // eight decimals.
    const QString a_ll = QString::number(pa->lambda, 'f', 8) + u',' + QString::number(pa->fi, 'f', 8);
    const QString c_ll = QString::number(pc->lambda, 'f', 8) + u',' + QString::number(pc->fi, 'f', 8);
    EXPECT_EQ(lines[32], QStringLiteral("    <coordinates>") + a_ll + QStringLiteral("</coordinates>"));
    const QStringList line_block{QStringLiteral("  <Placemark>"),
                                 QStringLiteral("   <name>PP-Győr -and- -rell-Ménfő-relj--Szomszéd</name>"),
                                 QStringLiteral("   <description>PP ök. Győr -and- -rell-Ménfő-relj--Szomszéd között</description>"),
                                 QStringLiteral("   <styleUrl>#ppok</styleUrl>"),
                                 QStringLiteral("   <LineString>"),
                                 QStringLiteral("    <altitudeMode>clampToGround</altitudeMode>"),
                                 QStringLiteral("    <tessellate>1</tessellate>"),
                                 QStringLiteral("    <coordinates>"),
                                 QStringLiteral("     ") + a_ll + QStringLiteral(",0"),
                                 QStringLiteral("     ") + c_ll + QStringLiteral(",0"),
                                 QStringLiteral("    </coordinates>"),
                                 QStringLiteral("   </LineString>"),
                                 QStringLiteral("  </Placemark>")};
    // The point of A takes the seven lines from 28 to 34, and its link follows at once, before the
    // next site.
    EXPECT_EQ(lines.mid(35, 13), line_block);
    EXPECT_EQ(text.count(QStringLiteral("<Point>")), 2) << "one point a site, not one a cell and frequency";
    EXPECT_EQ(text.count(QStringLiteral("<LineString>")), 2);
    EXPECT_TRUE(text.endsWith(QStringLiteral(" </Document>\r\n</kml>\r\n")));

    // The skip comes after the text checks, so those run on machines without the two programs as
    // well.
    if (!qaltin::testing::have_program(QStringLiteral("ogrinfo")) || !qaltin::testing::have_program(QStringLiteral("xmllint")))
        GTEST_SKIP() << "ogrinfo (gdal-bin) or xmllint (libxml2-utils) is not installed";
    EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"), {QStringLiteral("--noout"), sel.kml_file}), 0);
    QByteArray utf8;
    // ogrinfo is given a UTF-8 copy, made by xmllint, instead of the ISO-8859-2 file itself.
    ASSERT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"), sel.kml_file},
                                           &utf8),
              0);
    const QString converted = dir.file(QStringLiteral("utf8.kml"));
    QFile f(converted);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(utf8);
    f.close();
    QByteArray out;
    ASSERT_EQ(qaltin::testing::run_program(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), converted}, &out), 0);
    const QString info = QString::fromUtf8(out);
    EXPECT_EQ(info.count(QStringLiteral("POINT (")), 2) << info.toStdString();
    EXPECT_EQ(info.count(QStringLiteral("LINESTRING")), 2) << info.toStdString();
}

TEST_F(MapSelection, KmlCancelledOrUnwritableLeavesNoFile)
{
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Hal"), QStringLiteral("fu_"), net));
    sel.kml_file.clear();
    sel.ge_site_mapview_main();
    const QString tmp = ctx.radioenv.dir_path(ctx.radioenv.tmpdir);
    // Cancelling must also leave no working copy in the temporary directory, and it is not
    // reported as an error.
    EXPECT_FALSE(QFileInfo::exists(QDir(tmp).filePath(QStringLiteral("ge_site_mapview.kml"))));
    EXPECT_TRUE(rec.messages().isEmpty());
    // The directories in this path do not exist, so the file cannot be created there.
    sel.kml_file = dir.file(QStringLiteral("nincs/ilyen/hely.kml"));
    sel.ge_site_mapview_main();
    EXPECT_FALSE(QFileInfo::exists(sel.kml_file));
    EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen volt a kml file létrehozása!")));
}

TEST_F(MapSelection, SpreadsheetReadBackByLibreOffice)
{
    ASSERT_TRUE(sel.select_from_qelmo3_site(QStringLiteral("Hal"), QStringLiteral("fu_"), net));
    ASSERT_TRUE(sel.dbc_export_to_excel());
    const QString xls = QDir(ctx.radioenv.dir_path(ctx.radioenv.tmpdir)).filePath(QStringLiteral("sitelist_from_terkep.xls"));
    ASSERT_TRUE(QFileInfo::exists(xls));
    const QString missing = qaltin::testing::xls_check::missing_libreoffice();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const auto views = qaltin::testing::xls_check::open_with_libreoffice({xls}, dir.path(), false);
    ASSERT_EQ(views.size(), 1);
    ASSERT_TRUE(views[0].error.isEmpty()) << views[0].error.toStdString();
    const QList<QStringList>& csv = views[0].csv;
    ASSERT_EQ(csv.size(), 5) << "names, then the four rows";
    // Columns are found by their names in the first line. A missing name gives -1, for which
    // value() returns an empty string, so the comparison fails without a crash.
    const int name = int(csv[0].indexOf(QStringLiteral("allomasnev")));
    const int bertipus = int(csv[0].indexOf(QStringLiteral("bertipus")));
    const int antnevtip = int(csv[0].indexOf(QStringLiteral("antnevtip")));
    ASSERT_EQ(bertipus, csv[0].indexOf(QStringLiteral("cim")) + 1);
    ASSERT_EQ(antnevtip, bertipus + 1);
    EXPECT_EQ(csv[1].value(name), QStringLiteral("Győr & <Ménfő>"));
    EXPECT_EQ(csv[1].value(bertipus), QStringLiteral("TR-Ő 5"));
    EXPECT_EQ(csv[1].value(antnevtip), QStringLiteral("Dipól, D-1"));
    EXPECT_EQ(csv[1].value(int(csv[0].indexOf(QStringLiteral("hant")))), QStringLiteral("999.999"));
    EXPECT_EQ(csv[4].value(name), QStringLiteral("Kettő"));
}

}  // namespace

TEST(MapViewWorkTable, OpeningMakesOrEmptiesItAndAnUnwritablePlaceIsTold)
{
    qaltin::testing::temp_dir dir;
    ui::message_recorder rec;
    mv_allomas_table mv;
    ASSERT_TRUE(mv.terkep2_mv_xxx_open(dir.path()));
    ASSERT_TRUE(mv.db().exec(QStringLiteral("INSERT INTO mv_allomas (allomasnev, eovx) VALUES ('Egy', 1)")));
    ASSERT_TRUE(mv.terkep2_mv_xxx_open(dir.path()));
    EXPECT_EQ(mv.db().row_count(QStringLiteral("mv_allomas")), 0) << "an open table is emptied";
    mv.terkep2_mv_xxx_close();
    EXPECT_FALSE(mv.is_open());
    EXPECT_TRUE(rec.messages().isEmpty());

    // A plain file where a directory would be needed: opening fails there whatever rights the user
    // running the tests has.
    QFile blocker(dir.file(QStringLiteral("fajl")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(mv.terkep2_mv_xxx_open(dir.file(QStringLiteral("fajl/alatta"))));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem tudtam létrehozni az átmeneti táblát a térképes megjelenítéshez!")));
}
