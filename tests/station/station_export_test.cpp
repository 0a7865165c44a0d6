// The station exports on two small registries: the station data export's patterns, square
// area, band and bandwidth filters, its rows per cell and frequency, the split into files of
// 65,000 rows, the distinct stations as a sheet and as KML, its data-source list and its
// failures; and the station sheet export to an Excel 2.0 worksheet in dBm. Every sheet is
// read back by LibreOffice, the KML by GDAL.

#include "station/exports/sitedataexport.h"
#include "station/exports/sitetoexcel.h"
#include "station/registers/register_frame.h"

#include "common/damaged_table.h"
#include "common/xls_check.h"
#include "registry_test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;
namespace check = qaltin::testing::xls_check;

namespace {

std::string str(const QString& s)
{
    return s.toStdString();
}

QSet<QString> as_set(const QStringList& l)
{
    return QSet<QString>(l.begin(), l.end());
}

constexpr double cx = 240000, cy = 650000;  // the centre of the area

// Both registries are filled by the fixture, and the tests count on these exact rows. Through the
// first source, network ABC gives 8 export rows: 3 + 3 frequencies of station 0001, and one row
// each for 0002 and 0003, which have no cells. ABCD adds one more, and the second source holds a
// single row. A row added here shifts the counts and the positions checked below.
class StationExport : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        // The space, the capitals and the closing slash are part of the value: the source list is
        // later compared with this string as it stands.
        second_dir = root + QStringLiteral("Masik Forras/");
        QDir().mkpath(second_dir);
        one = open_at(ctx.radioenv.qev_datadir, QStringLiteral("t1_"));
        two = open_at(second_dir, QStringLiteral("t2_"));
        // Ends the set-up before a session that failed to open is dereferenced below.
        ASSERT_TRUE(one && two);
        const qint64 p = insert(*one, QStringLiteral("partner"), {{QStringLiteral("partnerkod"), QStringLiteral("111111")}});
        abc = network(*one, p, QStringLiteral("ABC"));
        // ABCD begins with ABC, so a search by exact code and one by prefix give different row
        // counts.
        const qint64 abcd = network(*one, p, QStringLiteral("ABCD"));
        // A gain of 10 with rel_dbd set is relative to a dipole; the sheet is expected to show it
        // against an isotropic antenna, 10 + 2.15 = 12.15.
        const qint64 ant = insert(*one, QStringLiteral("antenna"), {{QStringLiteral("nev"), QStringLiteral("Dipól")},
                                                                    {QStringLiteral("nyereseg"), 10}, {QStringLiteral("rel_dbd"), true}});
        const qint64 ber = insert(*one, QStringLiteral("berendezes"), {{QStringLiteral("tipus"), QStringLiteral("Rádió-1")}});
        // The ampersand and the angle brackets test the escaping in the KML, and ő and é the
        // character set of the sheets.
        s1 = site(*one, abc, QStringLiteral("0001"), QStringLiteral("Győr & <Ménfő>"), cx, cy, ber);
        // This cell has an antenna and the no-value mark -999.99 as its power; the next has no
        // antenna (0) and a real power of 10. Between them the empty and the filled case of both
        // columns are covered.
        const qint64 c1 = cell(*one, s1, ant, -999.99);
        const qint64 c2 = cell(*one, s1, 0, 10);
        // Transmit only, with 0 as the receive frequency; 470 lies outside the 450 to 460 band
        // used later.
        for (double f : {450.0, 455.0, 470.0})
            freq(*one, c1, f, 0);
        // Pairs with the receive frequency 20 higher: 440/460 and 445/465. Only the first touches
        // the 450 to 460 band, and only by its receive side.
        for (double f : {440.0, 445.0})
            freq(*one, c2, f, f + 20);
        // Here the receive frequency is the lower one, and it falls exactly on the upper end of
        // the band.
        freq(*one, c2, 480.0, 460.0);
        // Exactly 1000 away in both directions, so it sits on the corner of the searched square
        // and must still be found. The next station is one unit further in x and must not be.
        s2 = site(*one, abc, QStringLiteral("0002"), QStringLiteral("Sarok"), cx + 1000, cy + 1000);
        site(*one, abc, QStringLiteral("0003"), QStringLiteral("Kívül"), cx + 1001, cy);
        site(*one, abcd, QStringLiteral("0001"), QStringLiteral("Másik hálózat"), 260000, 700000);
        // The link from station 0001 to 0002 is what fills the counterpart columns (vp_allkod) and
        // the direction in the rows of 0001.
        insert(*one, QStringLiteral("sitekapcsolat"), {{QStringLiteral("siteid"), s1}, {QStringLiteral("ellensiteid"), s2}});

        const qint64 p2 = insert(*two, QStringLiteral("partner"), {{QStringLiteral("partnerkod"), QStringLiteral("222222")}});
        const qint64 xyz = network(*two, p2, QStringLiteral("XYZ"));
        const qint64 s9 = site(*two, xyz, QStringLiteral("0009"), QStringLiteral("Második forrás"), 250000, 660000);
        // One station, one cell and one frequency: the second source gives one row, and its 450
        // lies inside the tested band.
        freq(*two, cell(*two, s9, 0, 5), 450.0, 0);
    }
    void TearDown() override
    {
        // The sessions are closed before the base class takes down the environment they were
        // opened in.
        one.reset();
        two.reset();
        registry_env::TearDown();
    }
    // Opens a registry in the given directory through a copy of the environment, so the fixture's
    // own qev_datadir stays as it was. Returns null when opening fails, which SetUp checks.
    std::unique_ptr<registry_session> open_at(const QString& dir, const QString& prefix)
    {
        shell::radiokornyezet env = ctx.radioenv;
        env.qev_datadir = dir;
        auto s = std::make_unique<registry_session>(prefix);
        return s->open(env) ? std::move(s) : nullptr;
    }
    // Returns the new row's id, or 0 after a recorded failure. The check is an EXPECT because the
    // fatal ASSERT macros cannot be used in a function that returns a value, so the test runs on
    // after a failed insert.
    qint64 insert(registry_session& s, const QString& table, const QVariantMap& row)
    {
        auto id = s.db().insert(s.def(table), row);
        EXPECT_TRUE(id) << str(table) << " " << str(id.error());
        return id ? *id : 0;
    }
    qint64 network(registry_session& s, qint64 p, const QString& kod)
    {
        return insert(s, QStringLiteral("halozat"), {{QStringLiteral("pid_tulaj"), p}, {QStringLiteral("halozatkod"), kod},
                                                     {QStringLiteral("okiratszam"), QStringLiteral("OK1")}});
    }
    // The average receive level is fixed at the no-value mark -999.99, which is why the rxlevel
    // column is expected to be empty throughout. A ber of 0 stands for no equipment.
    qint64 site(registry_session& s, qint64 net, const QString& kod, const QString& nev, double x, double y, qint64 ber = 0)
    {
        return insert(s, QStringLiteral("site"), {{QStringLiteral("halozatid"), net}, {QStringLiteral("allomaskod"), kod},
                                                  {QStringLiteral("allomasnev"), nev}, {QStringLiteral("varos"), QStringLiteral("Győr")},
                                                  {QStringLiteral("eovx"), x}, {QStringLiteral("eovy"), y},
                                                  {QStringLiteral("berid"), ber}, {QStringLiteral("reclev_atlag"), -999.99}});
    }
    // An antid of 0 means a cell without an antenna; its gain column is then expected to be NULL.
    qint64 cell(registry_session& s, qint64 siteid, qint64 antid, double pado, double erp = 12)
    {
        return insert(s, QStringLiteral("cella"), {{QStringLiteral("siteid"), siteid}, {QStringLiteral("antid"), antid},
                                                   {QStringLiteral("pado"), pado}, {QStringLiteral("erp"), erp}});
    }
    // The bandwidth is stored in Hz and exported in kHz: the default 12500 becomes 12.5.
    void freq(registry_session& s, qint64 cellaid, double afr, double vfr, double txsavsz = 12500)
    {
        insert(s, QStringLiteral("frekvencia"), {{QStringLiteral("cellaid"), cellaid}, {QStringLiteral("afr"), afr},
                                                 {QStringLiteral("vfr"), vfr}, {QStringLiteral("txsavsz"), txsavsz}});
    }
    // The export with both sources ticked.
    std::unique_ptr<qev_sitedataexport> exporter(const QVariantList& args)
    {
        // The constructor already lists the set-up's own registry, so adding the second directory
        // makes two sources. A kilepes other than 0 would mean that the arguments were not
        // accepted.
        auto e = std::make_unique<qev_sitedataexport>(args);
        EXPECT_EQ(e->kilepes, 0);
        e->add_source(second_dir);
        e->xlsfilename = dir.file(QStringLiteral("Kimenet/Allomasok.xls"));
        e->kmlfilename = dir.file(QStringLiteral("Kimenet/Allomasok.kml"));
        // The output directory must exist before the run: an export into a missing directory ends
        // with -93.
        QDir().mkpath(dir.file(QStringLiteral("Kimenet")));
        return e;
    }
    // A column of the result table, in its order.
    QStringList column(const QString& field, const QString& table = QStringLiteral("xlsoktabla")) const
    {
        // The result tables lie in the work directory, outside both registries, so they can be
        // read after the registry sessions are closed.
        auto db = db::database::open(db::directory_tables_path(root + QStringLiteral("tmp")));
        QStringList values;
        // Sorting by rowid gives the order in which the export inserted the rows, so tests can
        // address rows by position. A query that fails gives an empty list, just as an empty table
        // does.
        auto q = db->exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(field, table));
        while (q && q->next())
            values << (q->value(0).isNull() ? QStringLiteral("-") : q->value(0).toString());
        return values;
    }

    QString second_dir;
    std::unique_ptr<registry_session> one, two;
    qint64 abc = 0, s1 = 0, s2 = 0;
};

// By position, rows 0 to 2 belong to the first cell of station 0001, rows 3 to 5 to its second
// cell, and rows 6 and 7 to the stations without cells. The slices taken with mid() below rest on
// this order.
TEST_F(StationExport, RowsPerCellAndFrequencyWithTheirValues)
{
    // The registry keeps the antenna height with three decimals; the sheet keeps its one.
    ASSERT_TRUE(one->db().exec(QStringLiteral("UPDATE cella SET hant = 12.345")).ok());
    auto e = exporter({QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("ABC"), QStringLiteral("OK1*")});
    ASSERT_EQ(e->leval_main(), 8);
    EXPECT_EQ(column(QStringLiteral("hant")).mid(0, 1), QStringList{"12.3"});
    EXPECT_EQ(column(QStringLiteral("allkod")), (QStringList{"0001", "0001", "0001", "0001", "0001", "0001", "0002", "0003"}));
    EXPECT_EQ(as_set(column(QStringLiteral("halkod"))), QSet<QString>{QStringLiteral("ABC")}) << "the popup's code is exact";
    // The first three rows carry the antenna of 10 dBd, shown as 12.15; the fourth belongs to the
    // cell without an antenna.
    EXPECT_EQ(column(QStringLiteral("antg")).mid(0, 4), (QStringList{"12.15", "12.15", "12.15", "-"}));
    EXPECT_EQ(column(QStringLiteral("pado")).mid(0, 4), (QStringList{"-", "-", "-", "10"})) << "-999.99 is no power";
    EXPECT_EQ(as_set(column(QStringLiteral("rxlevel"))), QSet<QString>{QStringLiteral("-")});
    EXPECT_EQ(column(QStringLiteral("savszel")).mid(0, 1), QStringList{"12.5"});
    EXPECT_EQ(column(QStringLiteral("freq_tx")).mid(6), (QStringList{"-", "-"})) << "a station without cells is one row";
    EXPECT_EQ(column(QStringLiteral("oktav")).mid(0, 1), QStringList{"1414"});
    EXPECT_EQ(column(QStringLiteral("vp_allkod")).mid(0, 1), QStringList{"0002"});
    // In rows without a link the numeric columns hold 0 and not NULL, unlike the frequency and
    // power columns.
    EXPECT_EQ(column(QStringLiteral("oktav")).mid(6), (QStringList{"0", "0"}));
    EXPECT_EQ(column(QStringLiteral("vp_allid")).mid(6), (QStringList{"0", "0"}));
    EXPECT_EQ(column(QStringLiteral("bertipus")).mid(0, 1), QStringList{"Rádió-1"});
    EXPECT_EQ(column(QStringLiteral("cim")).mid(0, 1), QStringList{"Győr, ,"});
    EXPECT_NE(column(QStringLiteral("koor_hossz")).first(), QStringLiteral("0"));
    // The row sheet comes first and the station sheet last; the tests that read the files back
    // index written() in this order.
    EXPECT_EQ(e->written(), (QStringList{e->xlsfilename, dir.file(QStringLiteral("Kimenet/Allomasok_telep.xls"))}));
    // The eight rows shrink to one per station here, since 0001 has six of them.
    EXPECT_EQ(column(QStringLiteral("allkod"), QStringLiteral("xlsoktabla_telep")), (QStringList{"0001", "0002", "0003"}));

    // The trailing asterisk lets ABCD in as well, and its single station without cells makes 8 + 1
    // = 9 rows.
    auto menu = exporter({QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("ABC*"), QStringLiteral("OK1*")});
    ASSERT_EQ(menu->leval_main(), 9) << "the menu bar's code is a prefix";
    EXPECT_EQ(e->oenv.qev_datadir, ctx.radioenv.qev_datadir) << "the registry directory is restored";
}

TEST_F(StationExport, SquareAreaBandAndBandwidthFilters)
{
    // The coordinates arrive as text padded with spaces to ten characters, "    240000", and this
    // form of call switches the area filter on by itself.
    auto e = exporter({QStringLiteral("korzet"), QString::number(cx).rightJustified(10), QString::number(cy).rightJustified(10)});
    ASSERT_TRUE(e->cb_terulet);
    // Six rows of station 0001 and one of 0002 on the corner. The stations of ABCD and of the
    // second source are far outside the square.
    ASSERT_EQ(e->leval_main(), 7);
    EXPECT_EQ(as_set(column(QStringLiteral("allkod"))), (QSet<QString>{"0001", "0002"})) << "x + 1001 lies outside";

    e->cb_terulet = false;
    // With the area switched off another condition is needed, or the run would end with -1. The
    // asterisk matches any partner, so both sources are searched.
    e->selpara_pkod = QStringLiteral("*");
    e->cb_frekvencia = true;
    e->selpara_fr_tol = 450;
    e->selpara_fr_ig = 460;
    // Transmit 450 and 455, receive 460 (ends included) of 440/460 and 480/460; and the
    // second source's 450.
    ASSERT_EQ(e->leval_main(), 5);
    // A row passes if either of its frequencies is in the band. 440 and 480 are here for their
    // receive frequency of 460, while 445/465 and 470 are out, as are the stations without
    // frequencies. The last 450 comes from the second source, which is walked after the first.
    EXPECT_EQ(column(QStringLiteral("freq_tx")), (QStringList{"450", "455", "440", "480", "450"}));
    EXPECT_EQ(column(QStringLiteral("parkod")).last(), QStringLiteral("222222"));

    // The bandwidth limits are in kHz and narrow the band filter still in force. A search that
    // finds nothing returns 0, which is distinct from the negative error codes.
    e->cb_txchspace = true;
    e->selpara_txchsp_tol = 0;
    e->selpara_txchsp_ig = 12;
    EXPECT_EQ(e->leval_main(), 0) << "12.5 kHz lies outside 0 … 12 kHz";
}

// Two refusals are told apart: -1 when no selecting condition is given, and -2 when a filter is
// ticked but its limits cannot be used. Neither may lead to a file, since a dropped filter would
// export more than was asked for.
TEST_F(StationExport, FiltersThatCannotBeAppliedAreRefusedNotDropped)
{
    const struct {
        const char* name;
        std::function<void(qev_sitedataexport&)> set;
        int result;
        QString said;
    } cases[] = {
        {"only the bandwidth", [](auto& e) { e.cb_txchspace = true; }, -1, QStringLiteral("Legalább egy szűrőfeltételt meg kell adni!")},
        {"area with x 0", [](auto& e) { e.cb_terulet = true; e.selpara_eovy = 650000; }, -2, QStringLiteral("A terület szűrőhöz")},
        {"empty band", [](auto& e) { e.selpara_pkod = u"*"_qs; e.cb_frekvencia = true; e.selpara_fr_ig = 460; }, -2,
         QStringLiteral("A frekvencia szűrőhöz")},
        {"reversed bandwidth", [](auto& e) {
             e.selpara_pkod = u"*"_qs; e.cb_txchspace = true; e.selpara_txchsp_tol = 20; e.selpara_txchsp_ig = 10; }, -2,
         QStringLiteral("Az adó sávszélesség")},
    };
    for (const auto& c : cases) {
        // The recorder keeps messages between cases; without clearing it, a text from an earlier
        // case could satisfy the check below.
        rec.clear();
        qev_sitedataexport e;
        e.xlsfilename = dir.file(QStringLiteral("soha.xls"));
        c.set(e);
        EXPECT_EQ(e.leval_main(), c.result) << c.name;
        EXPECT_TRUE(rec.saw(c.said)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(e.xlsfilename)) << c.name;
    }
}

TEST_F(StationExport, SheetsReadBackByLibreOffice)
{
    auto e = exporter({QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("ABC"), QStringLiteral("OK1*")});
    // The row count is checked before the skip, so this part of the test still runs where
    // LibreOffice is not installed.
    ASSERT_EQ(e->leval_main(), 8);
    if (const QString why = check::missing_libreoffice(); !why.isEmpty())
        GTEST_SKIP() << str(why);
    const auto views = check::open_with_libreoffice(e->written(), dir.path(), false);
    ASSERT_EQ(views.size(), 2);
    ASSERT_TRUE(views[0].error.isEmpty()) << str(views[0].error);
    // The header line and the 8 rows; row n of the result is therefore csv[n] when counted from 1.
    ASSERT_EQ(views[0].csv.size(), 9);
    EXPECT_EQ(views[0].csv[0].mid(0, 6), (QStringList{"parkod", "halkod", "okiratszam", "allkod", "allomasnev", "cim"}));
    EXPECT_EQ(views[0].csv[0].size(), 33);
    EXPECT_EQ(views[0].csv[1][4], QStringLiteral("Győr & <Ménfő>"));
    // Column 14 is the power and column 17 the antenna gain, both counted from 0. The row belongs
    // to the cell marked -999.99.
    EXPECT_EQ(views[0].csv[1][14], QString()) << "no power: an empty cell";
    EXPECT_EQ(views[0].csv[1][17], QStringLiteral("12.15"));
    // The header and the three distinct stations.
    ASSERT_EQ(views[1].csv.size(), 4);
    EXPECT_EQ(views[1].csv[0], (QStringList{"parkod", "halkod", "okiratszam", "allkod", "allomasnev", "cim", "eovx", "eovy"}));
    EXPECT_EQ(views[1].csv[3][3], QStringLiteral("0003"));
}

TEST_F(StationExport, KmlOfTheDistinctStationsReadByGdal)
{
    if (!qaltin::testing::have_program(QStringLiteral("ogrinfo")) || !qaltin::testing::have_program(QStringLiteral("xmllint")))
        GTEST_SKIP() << "ogrinfo (gdal-bin) or xmllint (libxml2-utils) is not installed";
    auto e = exporter({QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("ABC"), QStringLiteral("OK1*")});
    // Type 2 writes only the KML; the sheet must not appear beside it, as the last check confirms.
    e->export_tipus = 2;
    // The return value still counts the result rows, 8, although the KML holds only the 3 distinct
    // stations.
    ASSERT_EQ(e->leval_main(), 8);
    ASSERT_EQ(e->written(), QStringList{e->kmlfilename});
    QByteArray utf8;
    // xmllint fails on XML that is not well formed, so this step checks the syntax as well as
    // converting the text to UTF-8 for ogrinfo.
    ASSERT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"), e->kmlfilename}, &utf8), 0);
    const QString converted = dir.file(QStringLiteral("utf8.kml"));
    ASSERT_TRUE(qaltin::testing::write_file(converted, utf8));
    QByteArray out;
    ASSERT_EQ(qaltin::testing::run_program(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), converted}, &out), 0);
    const QString info = QString::fromUtf8(out);
    EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: 3"))) << str(info);
    // The station name "Győr & <Ménfő>" reaches the KML with its markup characters replaced by
    // words: & by -and-, < by -rell- and > by -relj-.
    EXPECT_TRUE(info.contains(QStringLiteral("Name (String) = Győr -and- -rell-Ménfő-relj-"))) << str(info);
    EXPECT_FALSE(QFileInfo::exists(e->xlsfilename));
}

// The split is tested first by its arithmetic alone and then by one real run at the smallest size
// that splits. With the header, 65,534 rows still fit one sheet of 65,535 lines; one row more
// gives files of 65,000 and 535.
TEST_F(StationExport, SplitIntoFilesOf65000RowsFrom65535On)
{
    const struct {
        qint64 rows;
        QList<qint64> counts;
        QStringList names;
    } cases[] = {
        {65534, {65534}, {"Ki.xls"}},
        {65535, {65000, 535}, {"Ki_01.xls", "Ki_02.xls"}},
        {650001, {65000, 65000, 65000, 65000, 65000, 65000, 65000, 65000, 65000, 65000, 1},
         {"Ki_01.xls", "Ki_02.xls", "Ki_03.xls", "Ki_04.xls", "Ki_05.xls", "Ki_06.xls", "Ki_07.xls", "Ki_08.xls", "Ki_09.xls",
          "Ki_010.xls", "Ki_011.xls"}},
    };
    for (const auto& c : cases) {
        const auto files = split_xls_files(QStringLiteral("/A/Mappa/Ki.xls"), c.rows);
        QList<qint64> counts;
        QStringList names;
        // Holds the sum of the counts so far. Each file must begin exactly there, so no row is
        // lost or written twice at a boundary.
        qint64 next = 0;
        for (const auto& f : files) {
            EXPECT_EQ(f.first, next);
            next += f.count;
            counts << f.count;
            names << QFileInfo(f.path).fileName();
            EXPECT_EQ(QFileInfo(f.path).path(), QStringLiteral("/A/Mappa"));
        }
        EXPECT_EQ(counts, c.counts) << c.rows;
        EXPECT_EQ(names, c.names) << c.rows;
    }
    EXPECT_EQ(telep_file_name(QStringLiteral("/A/Mappa/Ki.xls")), QStringLiteral("/A/Mappa/Ki_telep.xls"));

    // A real run of 65,535 rows: two files whose sheets end at the rows they hold.
    const qint64 p = insert(*one, QStringLiteral("partner"), {{QStringLiteral("partnerkod"), QStringLiteral("333333")}});
    const qint64 big = site(*one, network(*one, p, QStringLiteral("NAGY")), QStringLiteral("0001"), QStringLiteral("Sok"), cx, cy);
    const qint64 c = cell(*one, big, 0, 10);
    // One statement creates the numbers 1 to 65535 and a frequency from each, 400.001 up to
    // 465.535. All hang on one cell of one station, so the export gives exactly 65,535 rows.
    ASSERT_TRUE(one->db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 65535) "
                                              "INSERT INTO frekvencia (cellaid, afr, vfr, txsavsz, rxsavsz) "
                                              "SELECT ?, 400 + i / 1000.0, 0, 12500, 0 FROM n"),
                               {c}));
    auto e = exporter({QStringLiteral("halozat"), QStringLiteral("333333")});
    ASSERT_EQ(e->leval_main(), 65535);
    // Two parts of the row sheet and the station sheet.
    ASSERT_EQ(e->written().size(), 3);
    // A file of more rows than an Excel 5 sheet holds (16,384) is an Excel 97 workbook, whose
    // dimensions count rows in 32 bits; the others stay Excel 5.
    const auto last_row = [](const QString& path, bool excel97) {
        // The workbook's stream inside the file is named Workbook in the Excel 97 format and Book
        // in Excel 5, so asking for the wrong name also shows that the format is not the expected
        // one.
        const auto stream = check::read_stream(qaltin::testing::read_file(path), excel97 ? QStringLiteral("Workbook") : QStringLiteral("Book"));
        QString error;
        // Looks for the dimensions record. Its end row is one past the last used row, which equals
        // the number of lines with the header. It is a 32-bit value at offset 4 in Excel 97 and a
        // 16-bit value at offset 2 in Excel 5.
        for (const auto& r : check::records(stream.data, &error))
            if (r.type == 0x0200)
                return excel97 ? int(qFromLittleEndian<quint32>(r.body.constData() + 4)) : int(qFromLittleEndian<quint16>(r.body.constData() + 2));
        // No dimensions record was found; -1 matches none of the expected counts.
        return -1;
    };
    EXPECT_EQ(last_row(e->written()[0], true), 65001) << "the header and 65,000 rows";
    EXPECT_EQ(last_row(e->written()[1], false), 536);
    // The header and the one station that all the rows belong to.
    EXPECT_EQ(last_row(e->written()[2], false), 2);
}

TEST_F(StationExport, AFailedInsertWritesNoFileAndAnUnwritableTargetSaysWhy)
{
    // An ERP the sheet's column cannot hold makes the insert fail.
    ASSERT_TRUE(one->db().exec(QStringLiteral("UPDATE cella SET erp = 1234.5")).ok());
    auto e = exporter({QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("ABC"), QStringLiteral("OK1*")});
    EXPECT_EQ(e->leval_main(), -91);
    EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen insert művelet az átmeneti táblába! Kilépek.")));
    EXPECT_TRUE(e->written().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(e->xlsfilename));
    // The run points oenv at each source in turn, so it has to put the directory back on the error
    // path too.
    EXPECT_EQ(e->oenv.qev_datadir, ctx.radioenv.qev_datadir);

    // A valid ERP again, so the same export object gets through the inserts and fails only at
    // writing: -93 instead of -91.
    ASSERT_TRUE(one->db().exec(QStringLiteral("UPDATE cella SET erp = 12")).ok());
    rec.clear();
    e->xlsfilename = dir.file(QStringLiteral("nincs/ilyen/mappa.xls"));
    EXPECT_EQ(e->leval_main(), -93);
    // One message and no second, general one after it; this needs the recorder cleared above.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("munkafüzet nem hozható létre"))) << str(rec.messages()[0].text);
}

// A directory is put where the station sheet should go, so the first sheet is written and the
// second cannot be. The run must then leave neither the first file nor its name in written().
TEST_F(StationExport, AWriteThatFailsTakesBackTheSheetsTheRunWrote)
{
    auto e = exporter({QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("ABC"), QStringLiteral("OK1*")});
    // The stations' sheet, the last one written, cannot take its name.
    ASSERT_TRUE(QDir().mkpath(telep_file_name(e->xlsfilename)));
    EXPECT_EQ(e->leval_main(), -93);
    EXPECT_TRUE(e->written().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(e->xlsfilename)) << "the first sheet is taken back";
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("munkafüzet nem hozható létre"))) << str(rec.messages()[0].text);
}

// The three exports are run in turn against a registry with one damaged table. They share the code
// -91, the form of the message and the result table, so one loop can check them.
TEST_F(StationExport, ARegistryTableThatCannotBeReadStopsTheRunWithItsNameAndWritesNoFile)
{
    const struct {
        const char* name;
        const char* table;
        // Runs the export, returns its code and fills the list with the files that must not exist
        // afterwards.
        std::function<int(QStringList&)> run;
    } cases[] = {
        {"sheets", "frekvencia",
         [this](QStringList& files) {
             auto e = exporter({QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("ABC"), QStringLiteral("OK1*")});
             // The expected names are noted before the run and written() is added after it, so a
             // file under an unforeseen name would be noticed too.
             files = {e->xlsfilename, telep_file_name(e->xlsfilename)};
             const int n = e->leval_main();
             files += e->written();
             return n;
         }},
        {"kml", "site",
         [this](QStringList& files) {
             auto e = exporter({QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("ABC"), QStringLiteral("OK1*")});
             e->export_tipus = 2;
             files = {e->kmlfilename};
             const int n = e->leval_main();
             files += e->written();
             return n;
         }},
        {"station sheet", "cella",
         [this](QStringList& files) {
             // The four codes are partner, network, licence number and station, in this order.
             qev_sitetoexcel e({QStringLiteral("*"), QStringLiteral("ABC"), QStringLiteral("*"), QStringLiteral("*")});
             e.xlsfilename = dir.file(QStringLiteral("Lap.xls"));
             files = {e.xlsfilename};
             return e.sitetoexcel_main();
         }},
    };
    const QString registry = db::container_path(ctx.radioenv.qev_datadir, QStringLiteral("qorqev"));
    // The fixture's own sessions are closed before the registry's file is damaged beneath them.
    // TearDown resets them again, which does nothing on an empty pointer.
    one.reset();
    two.reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromLatin1(c.table);
        // Closes what the shared workspace holds open, so that the coming run opens the damaged
        // registry anew. The same call before repair() does this for the next case.
        shell::dbc_workspace::instance().close_all();
        qaltin::testing::damaged_table damaged;
        damaged.damage(registry, table);
        // A fatal check inside damage() only leaves that function; this line ends the test as
        // well, since a run on an undamaged table would prove nothing.
        ASSERT_FALSE(HasFatalFailure());
        rec.clear();
        QStringList files;
        EXPECT_EQ(c.run(files), -91);
        for (const QString& f : files)
            EXPECT_FALSE(QFileInfo::exists(f)) << str(f);
        ASSERT_EQ(rec.messages().size(), 1) << str(rec.messages().value(0).text);
        const QString said = rec.messages()[0].text;
        // The message opens with the registry's path and goes on to name the table, so with
        // several sources the user can tell which one could not be read.
        EXPECT_TRUE(said.startsWith(QStringLiteral("Sikertelen leválogatás, a nyilvántartás nem olvasható (") +
                                    QDir::toNativeSeparators(registry) + QStringLiteral("), nem készült fájl!")))
            << str(said);
        EXPECT_TRUE(said.contains(QStringLiteral("A(z) %1 tábla nem olvasható").arg(table))) << str(said);
        EXPECT_EQ(column(QStringLiteral("allkod")), QStringList()) << "nothing of the walk stays in the result table";
        shell::dbc_workspace::instance().close_all();
        damaged.repair();
    }
    // Whole again, the same registry exports.
    auto e = exporter({QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("ABC"), QStringLiteral("OK1*")});
    EXPECT_EQ(e->leval_main(), 8);
}

// A list whose save the work database refuses: the box says why under its own line, and the
// list stored before stays whole (its emptying goes back with the failed insert).
TEST_F(StationExport, DataSourceListThatCannotBeSavedSaysWhyAndKeepsTheStoredOne)
{
    auto e = exporter({});
    ASSERT_EQ(e->datasrc.size(), 2);
    // The first save stores both rows; the return value is the number of rows saved.
    ASSERT_EQ(e->dsrc_save_dbf(), 2);
    auto work = db::database::open(db::directory_tables_path(ctx.radioenv.dir_path(ctx.radioenv.tmpdir)), db::database::mode::existing);
    ASSERT_TRUE(work) << work.error().toStdString();
    // Reads the stored ticks in list order, straight from the table and not from the export
    // object's memory.
    const auto ticks = [&] {
        QStringList seen;
        (void)work->read(QStringLiteral("SELECT aktiv FROM qev_sitedataexport_datasrc ORDER BY rowid"), {},
                         [&](const db::row_view& r) { seen << r.value(0).toString(); });
        return seen;
    };
    ASSERT_EQ(ticks(), (QStringList{"1", "1"}));
    // The trigger refuses inserts but not deletes, so the save fails after the old list has been
    // emptied. ABORT undoes only the failing statement; the deleted rows come back only if the
    // save rolls back its whole transaction.
    ASSERT_TRUE(work->exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON qev_sitedataexport_datasrc "
                                          "BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END")));
    // Makes the list in memory differ from the stored one. If 1, 1 is still read after the failed
    // save, the old rows survived; 0, 1 at the end shows that the new ones were stored.
    e->datasrc[0].aktiv = false;
    rec.clear();
    EXPECT_EQ(e->dsrc_save_dbf(), -1);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Sikertelen mentési kísérlet a lista mentése során!  Megszakad a futás.\r\n"
                                                     "A(z) qev_sitedataexport_datasrc táblába nem írható sor: Adatbázis-hiba: "
                                                     "kényszerített hiba"));
    EXPECT_EQ(ticks(), (QStringList{"1", "1"})) << "the stored list was emptied";
    ASSERT_TRUE(work->exec(QStringLiteral("DROP TRIGGER t_fail")));
    EXPECT_EQ(e->dsrc_save_dbf(), 2);
    EXPECT_EQ(ticks(), (QStringList{"0", "1"}));
}

// The first object edits and saves the list inside its own block, and is gone before the second
// one loads what was stored.
TEST_F(StationExport, DataSourceListKeepsItsDirectoriesFromRunToRun)
{
    {
        auto e = exporter({});
        ASSERT_EQ(e->datasrc.size(), 2);
        EXPECT_EQ(e->datasrc[0].konyvtar, ctx.radioenv.qev_datadir) << "the setup's registry comes first";
        EXPECT_EQ(e->datasrc[1].konyvtar, second_dir) << "paths keep their case";
        EXPECT_FALSE(e->add_source(second_dir));
        EXPECT_TRUE(rec.saw(QStringLiteral("A kiválasztott könyvtár már szerepel a listában")));
        // Changing a row is held to the same rule as adding one: the first row may not become a
        // copy of the second.
        EXPECT_FALSE(e->set_source(0, second_dir));
        // Removing a row asks for confirmation, so the answer has to be queued before the call.
        rec.answer_next(ui::id_yes);
        EXPECT_TRUE(e->remove_source(0));
        // Only second_dir is left now, and the last row cannot be removed.
        EXPECT_FALSE(e->remove_source(0));
        EXPECT_TRUE(rec.saw(QStringLiteral("Legalább egy sornak lennie kell a táblázatban, így ez most nem törölhető.")));
        e->datasrc[0].aktiv = false;
        EXPECT_EQ(e->dsrc_save_dbf(), 1);
        // The conditions are checked before the sources: without a code the run ends with -1, and
        // only once a code is given does the list with nothing ticked lead to -4.
        EXPECT_EQ(e->leval_main(), -1);
        e->selpara_pkod = QStringLiteral("*");
        EXPECT_EQ(e->leval_main(), -4);
        EXPECT_TRUE(rec.saw(QStringLiteral("Nincs kijelölve egyetlen adatforrás hely sem!")));
    }
    qev_sitedataexport again;
    // The setup's directory is added again, ticked, after the kept one.
    EXPECT_EQ(again.datasrc, (QList<datasrc_row>{{false, second_dir}, {true, ctx.radioenv.qev_datadir}}));
    // A directory with no registry is passed over in silence.
    again.datasrc = {{true, root + QStringLiteral("ures/")}, {true, second_dir}};
    again.selpara_pkod = QStringLiteral("*");
    again.xlsfilename = dir.file(QStringLiteral("ket.xls"));
    rec.clear();
    // The one row of the second source; the first directory adds neither rows nor a message.
    EXPECT_EQ(again.leval_main(), 1);
    EXPECT_TRUE(rec.messages().isEmpty());
}

// Network 12* leaves out 13A, and the pattern 00?1 takes any single character in the third place,
// so 0101 is left out while 0001, 0011, 0021 and 0091 remain.
TEST_F(StationExport, StationSheetInDbmWithTheStationPatternReadByLibreOffice)
{
    const qint64 p = insert(*one, QStringLiteral("partner"), {{QStringLiteral("partnerkod"), QStringLiteral("444444")}});
    const qint64 n12 = network(*one, p, QStringLiteral("12A"));
    const qint64 n13 = network(*one, p, QStringLiteral("13A"));
    for (const char* kod : {"0001", "0011", "0091", "0101"})
        cell(*one, site(*one, n12, QString::fromLatin1(kod), QStringLiteral("Állomás ") + QString::fromLatin1(kod), cx, cy), 0, -5);
    site(*one, n13, QStringLiteral("0001"), QStringLiteral("Más"), cx, cy);
    // Created after 0091 but expected before it in the result, so the rows must come sorted by
    // station code and not in order of insertion.
    const qint64 rx = site(*one, n12, QStringLiteral("0021"), QStringLiteral("Vevő őrház"), cx, cy);
    cell(*one, rx, 0, -999.99);

    qev_sitetoexcel e({QStringLiteral("*"), QStringLiteral("12*"), QStringLiteral("*"), QStringLiteral("00?1")});
    e.xlsfilename = dir.file(QStringLiteral("Lap.xls"));
    ASSERT_EQ(e.sitetoexcel_main(), 4);
    EXPECT_EQ(column(QStringLiteral("allkod")), (QStringList{"0001", "0011", "0021", "0091"}));
    // The stored -5 dBW becomes -5 + 30 = 25 dBm. The mark -999.99 has to be recognised before the
    // conversion, or it would turn into -969.99.
    EXPECT_EQ(column(QStringLiteral("pado")), (QStringList{"25", "25", "-", "25"})) << "dBW + 30; a receive-only cell stays empty";
    EXPECT_EQ(as_set(column(QStringLiteral("rxlevel"))), QSet<QString>{QStringLiteral("-")});

    if (const QString why = check::missing_libreoffice(); !why.isEmpty())
        GTEST_SKIP() << str(why);
    const auto views = check::open_with_libreoffice({e.xlsfilename}, dir.path(), false);
    ASSERT_TRUE(views[0].error.isEmpty()) << str(views[0].error);
    ASSERT_EQ(views[0].csv.size(), 5);
    EXPECT_EQ(views[0].csv[0].size(), 30);
    EXPECT_EQ(views[0].csv[0][4], QStringLiteral("allnev"));
    // The third data row is station 0021. Its ő is not in the Western European character set, so
    // the check also covers how the sheet's text is encoded.
    EXPECT_EQ(views[0].csv[3][4], QStringLiteral("Vevő őrház"));
    EXPECT_EQ(views[0].csv[3][11], QString());
    EXPECT_EQ(views[0].csv[1][11], QStringLiteral("25"));
}

TEST_F(StationExport, StationSheetNeedsACodeAndSaysWhenItCannotWrite)
{
    qev_sitetoexcel none;
    // A code of nothing but spaces counts as empty. The station code is filled in below, yet it is
    // not enough by itself: one of the other three codes is needed.
    none.partnerkod = QString(10, u' ');
    none.halozatkod.clear();
    none.okiratszam.clear();
    none.allomaskod = QStringLiteral("0001");
    EXPECT_EQ(none.sitetoexcel_main(), -1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Legalább egy szűrőfeltételt meg kell adni!")));

    qev_sitetoexcel e({QStringLiteral("111111")});
    e.xlsfilename = dir.file(QStringLiteral("nincs/ilyen/lap.xls"));
    // The partner code alone is a sufficient condition, so the run gets past the filter check and
    // fails only when it creates the file in a missing directory.
    EXPECT_EQ(e.sitetoexcel_main(), -93);
    EXPECT_TRUE(rec.saw(QStringLiteral("munkafüzet nem hozható létre")));
}

}  // namespace
