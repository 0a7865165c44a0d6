// The KML files of the field-strength rasters: the vector file (stations, contour rings,
// scale bar, legend) and the raster file (strips of the bands), read back by independent
// tools: xmllint for the XML and ogrinfo for the placemarks.

#include "geodesy/foldrajzipont.h"
#include "maps/kml_writer.h"
#include "planning/rasters/etomap.h"
#include "platform/db/alias_registry.h"
#include "platform/dbf/reader.h"
#include "platform/message.h"
#include "raster_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qaltin::planning::rasters {
namespace {

struct kml_environment : coverage::coverage_environment {
    kml_environment() { EXPECT_TRUE(QDir(start.path()).mkpath(QStringLiteral("rsz"))); }
    // Two stations 50 km apart, two bands (60 red, 40 green), rasters at 1 km.
    void prepare(qupla_etomap& e) const
    {
        e.oenv.rszdir = QStringLiteral(".\\rsz\\");
        e.oenv.start_dir = start.path();
        e.map_raszterfelbontas = 1000;
        e.map_kzpeovx = 250000;
        e.map_kzpeovy = 675000;
        e.kmlfilenev = start.file(QStringLiteral("ki.kml"));
        e.a_ecs_ejap[0] = {true, 60, 255, 0, {}};
        e.a_ecs_ejap[2] = {true, 40, 65280, 0, {}};
        e.mehfilelist = write_calculation(dir("meh"), QStringLiteral("egy.meh")) + QStringLiteral("\r\n")
                        + write_calculation(dir("meh"), QStringLiteral("ketto.meh"), 12, 250000, 700000);
        EXPECT_EQ(e.amf_fill_a_mehfile(), 2);
    }
    QByteArray file(const qupla_etomap& e) const
    {
        QFile f(e.kmlfilenev);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

// The placemarks ogrinfo lists in the file, after xmllint has recoded it to UTF-8 (GDAL
// takes no ISO-8859-2 declaration); -1 when the tools are missing.
int ogr_features(const QString& kml, QByteArray* listing)
{
    if (!qaltin::testing::have_program(QStringLiteral("xmllint")) || !qaltin::testing::have_program(QStringLiteral("ogrinfo")))
        return -1;
    QByteArray utf8;
    EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"), kml}, &utf8), 0);
    const QString copy = kml + QStringLiteral(".utf8.kml");
    QFile f(copy);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(utf8);
    f.close();
    EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), copy}, listing), 0);
    return int(listing->count("OGRFeature("));
}

// The file as it is kept in tests/fixtures/planning/kml (QALTIN_UPDATE_GOLDEN=1 writes it anew):
// any change to what the viewer reads shows here.
void expect_golden(const QByteArray& kml, const char* name)
{
    const QString golden = QStringLiteral(QALTIN_FIXTURES_DIR "/planning/kml/") + QLatin1String(name);
    if (qEnvironmentVariableIsSet("QALTIN_UPDATE_GOLDEN")) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(golden).path()));
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(kml), kml.size());
    }
    QFile f(golden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    EXPECT_EQ(kml, f.readAll()) << name;
}

// xmllint checks the file against the shipped KML 2.2 schema of the elements these files use.
void expect_schema_valid(const QString& kml)
{
    const QString xsd = QStringLiteral(QALTIN_FIXTURES_DIR "/../../refdata/kml/kml22_subset.xsd");
    QByteArray out;
    EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, kml}, &out), 0)
        << out.toStdString();
}

TEST(raster_kml, the_vector_file)
{
    kml_environment env;
    ui::message_recorder rec;
    qupla_etomap e;
    env.prepare(e);
    ASSERT_TRUE(e.main_makevektor_kmlfile());
    const QByteArray k = env.file(e);
    expect_golden(k, "vector.kml");
    EXPECT_TRUE(k.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n"));
    EXPECT_TRUE(k.contains("\r\n  <Style id= \"MA_Black\">\r\n"));
    EXPECT_TRUE(k.contains("<name>Etr=60dBuV/m</name>"));
    EXPECT_TRUE(k.contains("<description>Etrigger= 40dBuV/m hat\xe1r\xe9rt\xe9k kont\xfarvonala</description>"));
    EXPECT_TRUE(k.contains("<Style id=\"Ekontur1\">"));
    EXPECT_TRUE(k.contains("<color>ff0000ff</color>"));   // red
    EXPECT_TRUE(k.contains("<color>ff00ff00</color>"));   // green
    EXPECT_TRUE(k.contains("<name>K\xe9kes &amp; \xd5</name>"));  // ISO-8859-2 bytes, the & escaped
    EXPECT_TRUE(k.contains("<description>QUpla b\xe1zis\xe1llom\xe1s</description>"));
    EXPECT_EQ(k.count("<Placemark>"), 2 * (1 + 2) + 1 + 2 + 21 + 2 + 1 + 2);
    // Band 60 at north: the field 80 − tav / 500 falls below 60 at 10.5 km (the sample after 10 km).
    geodesy::foldrajzipont p;
    auto north = p.calc_vp_from_kpeovyx_irany_tav(650000, 250000, 0, 10500, 0);
    ASSERT_TRUE(north.ok());
    EXPECT_TRUE(k.contains((*north + QStringLiteral(",0 ")).toLatin1()));
    // Each ring ends where it began: 12 points and the first again.
    const qsizetype ring = k.indexOf("<name>Etr=40dBuV/m</name>");
    const QByteArray coords = k.mid(k.indexOf("<coordinates>", ring), k.indexOf("</coordinates>", ring) - k.indexOf("<coordinates>", ring));
    const QList<QByteArray> lines = coords.split('\n');
    ASSERT_EQ(lines.size(), 15);  // the opening tag, 13 points, the closing indentation
    EXPECT_EQ(lines[1], lines[13]);
    EXPECT_NE(lines[1], lines[2]);

    if (qaltin::testing::have_program(QStringLiteral("xmllint"))) {
        EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"), {QStringLiteral("--noout"), e.kmlfilenev}), 0);
        expect_schema_valid(e.kmlfilenev);
    }
    QByteArray listing;
    if (const int n = ogr_features(e.kmlfilenev, &listing); n >= 0) {
        EXPECT_EQ(n, int(k.count("<Placemark>"))) << listing.toStdString();
        EXPECT_TRUE(listing.contains("K\xc3\xa9kes & \xc5\x90")) << listing.toStdString();
    }
}

// Without a calculation to draw, the scale bar and the legend stand at the corners of the
// map centre ± 5 km; the warning of the missing file closes by itself after 3 s.
TEST(raster_kml, the_scale_bar_and_the_legend_around_the_centre)
{
    kml_environment env;
    ui::message_recorder rec;
    qupla_etomap e;
    env.prepare(e);
    e.mehfilelist = env.dir("meh") + QStringLiteral("/nincs.meh");
    ASSERT_EQ(e.amf_fill_a_mehfile(), 1);
    ASSERT_TRUE(e.main_makevektor_kmlfile());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Gondom van!"));
    EXPECT_EQ(rec.messages()[0].timeout_ms, 3000);
    const QByteArray k = env.file(e);
    const auto at = [](double x, double y) { return (maps::kml_lon_lat(x, y, 150) + QStringLiteral(",0")).toLatin1(); };
    // The first tick (250 m each side) at y + 6000, x + 4600.
    const QByteArray tick = at(254600 - 250, 681000) + QByteArray("\r\n") + QByteArray(6, ' ') + at(254600 + 250, 681000);
    EXPECT_TRUE(k.contains(tick));
    // Legend lines: Xk = X0 + 2000 (n − k) + 1100 with X0 = x − 5000.
    EXPECT_TRUE(k.contains(at(245000 + 2000 + 1100, 680100)));
    EXPECT_TRUE(k.contains(at(245000 + 1100, 680100)));
    EXPECT_TRUE(k.contains("<name>E&gt;40dBuV/m</name>"));

    e.a_ecs_ejap = {};
    rec.clear();
    EXPECT_FALSE(e.main_makevektor_kmlfile());
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem engedélyeztél egyetlen határértéket sem!")));
}

// The strips of a band in a raster: its runs of neighbouring samples in a row, the last run
// of the raster only when it is longer than one sample.
int expected_strips(const QString& rsh, double lower, double upper)
{
    auto d = dbf::reader::open(rsh.chopped(1));
    EXPECT_TRUE(d.ok());
    const quint32 n = quint32(std::sqrt(double((*d)->record_count())));
    int runs = 0;
    bool open = false;
    quint32 first = 0, last = 0;
    for (quint32 i = 0; i < (*d)->record_count(); ++i) {
        const double v = double((*d)->value(i, 0)->toLongLong());
        const bool in = v >= lower && v <= upper;
        if (in && open && i == last + 1 && i / n == last / n) {
            last = i;
            continue;
        }
        if (in) {
            runs += open ? 1 : 0;
            open = true;
            first = last = i;
        }
    }
    return runs + (open && first != last ? 1 : 0);
}

TEST(raster_kml, the_raster_file)
{
    kml_environment env;
    ui::message_recorder rec;
    qupla_etomap e;
    env.prepare(e);
    ASSERT_TRUE(e.main_makeraszter_kmlfile());
    const QByteArray k = env.file(e);
    expect_golden(k, "raster.kml");
    EXPECT_TRUE(k.contains("<Style id= \"rsz_a_eclr1\">\r\n   <LineStyle>\r\n    <color>4f0000ff</color>\r\n"
                           "    <gx:physicalWidth>1000</gx:physicalWidth>"));
    const int high = expected_strips(e.a_mehfile[0].rsh_path, 60, 300) + expected_strips(e.a_mehfile[1].rsh_path, 60, 300);
    const int low = expected_strips(e.a_mehfile[0].rsh_path, 40, 60) + expected_strips(e.a_mehfile[1].rsh_path, 40, 60);
    EXPECT_GT(high, 10);
    EXPECT_EQ(int(k.count("<styleUrl>#rsz_a_eclr1</styleUrl>")), high);
    EXPECT_EQ(int(k.count("<styleUrl>#rsz_a_eclr2</styleUrl>")), low);
    EXPECT_FALSE(k.contains("Etr="));          // no contours
    EXPECT_FALSE(k.contains("e_szinkod"));     // no legend
    EXPECT_TRUE(k.contains("meretarany"));
    // The lower band's strips come first, so the higher one lies on top.
    EXPECT_LT(k.indexOf("#rsz_a_eclr2"), k.indexOf("#rsz_a_eclr1"));
    if (qaltin::testing::have_program(QStringLiteral("xmllint"))) {
        EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"), {QStringLiteral("--noout"), e.kmlfilenev}), 0);
        expect_schema_valid(e.kmlfilenev);
    }
    QByteArray listing;
    if (const int n = ogr_features(e.kmlfilenev, &listing); n >= 0) {
        EXPECT_EQ(n, int(k.count("<Placemark>")));
    }
}

// A KML run reads its tables under fixed aliases: while another holds one of them, the run
// says so and writes nothing; once it is closed, the run goes through.
TEST(raster_kml, a_workspace_in_use_writes_nothing)
{
    struct taken_case {
        const char* alias;
        bool raster_run;
    };
    const taken_case cases[] = {{"wskml_proh", false}, {"WSKML_PRO", false}, {"raszh", true}, {"rasz", true}};
    for (const taken_case& c : cases) {
        SCOPED_TRACE(c.alias);
        kml_environment env;
        ui::message_recorder rec;
        qupla_etomap e;
        env.prepare(e);
        const auto run = [&] { return c.raster_run ? e.main_makeraszter_kmlfile() : e.main_makevektor_kmlfile(); };
        {
            const db::alias_guard other(QString::fromLatin1(c.alias));
            EXPECT_FALSE(run());
            EXPECT_FALSE(QFileInfo::exists(e.kmlfilenev));
            ASSERT_FALSE(rec.messages().isEmpty());
            EXPECT_EQ(rec.messages().last().text, QStringLiteral("Használt a munkaterület! :-( "));
            EXPECT_EQ(rec.messages().last().title, QStringLiteral("Info"));
        }
        EXPECT_TRUE(run());
        EXPECT_TRUE(QFileInfo::exists(e.kmlfilenev));
        EXPECT_FALSE(db::alias_registry::instance().any_open(
            {QStringLiteral("wskml_proh"), QStringLiteral("wskml_pro"), QStringLiteral("raszh"), QStringLiteral("rasz")}));
    }
}

}  // namespace
}  // namespace qaltin::planning::rasters
