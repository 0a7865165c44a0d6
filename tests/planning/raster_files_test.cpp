// Field-strength rasters made from saved coverage calculations: the calculation list, the
// raster names, the square around the station and the interpolated values, written as a
// real xBase pair that an independent reader can read.

#include "raster_test_support.h"
#include "geodesy/terrain/work_tables.h"
#include "planning/coverage/sections.h"
#include "planning/rasters/etomap.h"
#include "platform/db/alias_registry.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qaltin::planning::rasters {
namespace {

using coverage::coverage_environment;

struct raster_environment : coverage_environment {
    raster_environment() { EXPECT_TRUE(QDir(start.path()).mkpath(QStringLiteral("rsz"))); }
    void prepare(qupla_etomap& e) const
    {
        e.oenv.rszdir = QStringLiteral(".\\rsz\\");
    }
};

// The values of a raster's data file, in record order.
std::vector<int> raster_values(const QString& rs)
{
    std::vector<int> v;
    auto r = dbf::reader::open(rs);
    EXPECT_TRUE(r.ok());
    if (!r)
        return v;
    for (quint32 i = 0; i < (*r)->record_count(); ++i)
        v.push_back(int((*r)->value(i, 0)->toLongLong()));
    return v;
}

TEST(raster_files, the_calculation_list_and_the_raster_names)
{
    EXPECT_EQ(mehfile_entries(QStringLiteral("  a.meh\r\n\r\n  b.meh  \r\nc.meh")),
              (QStringList{QStringLiteral("a.meh"), QStringLiteral("b.meh"), QStringLiteral("c.meh")}));
    EXPECT_EQ(mehfile_entries(QStringLiteral("a.meh\r\n")), QStringList{QStringLiteral("a.meh")});
    EXPECT_TRUE(mehfile_entries(QStringLiteral(" \r\n ")).isEmpty());

    EXPECT_EQ(raster_header_path(QStringLiteral("/r/"), QStringLiteral("kekes.meh"), 1), QStringLiteral("/r/kekes_besug.rsh"));
    EXPECT_EQ(raster_header_path(QStringLiteral("/r/"), QStringLiteral("kekes.meh"), 2), QStringLiteral("/r/kekes_zavar.rsh"));
    EXPECT_EQ(raster_header_path(QStringLiteral("/r/"), QStringLiteral("kekes.meh"), 7), QStringLiteral("/r/kekes_zavar.rsh"));
    EXPECT_EQ(raster_header_path(QStringLiteral("/r/"), QStringLiteral("A.MEH"), 1), QStringLiteral("/r/A.MEH.rsh"));

    raster_environment env;
    ui::message_recorder rec;
    const QString meh = write_calculation(env.dir("meh"), QStringLiteral("kekes.meh"));
    qupla_etomap e;
    env.prepare(e);
    e.mehfilelist = meh + QStringLiteral("\r\n") + env.dir("meh") + QStringLiteral("/A.MEH");
    EXPECT_EQ(e.amf_get_mehfiledarabszam(), 2);
    ASSERT_EQ(e.amf_fill_a_mehfile(), 2);
    EXPECT_EQ(e.a_mehfile[0].station, QStringLiteral("Kékes & Ő"));
    EXPECT_EQ(e.a_mehfile[0].eovx, 250000);
    EXPECT_EQ(e.a_mehfile[0].rsh_path, env.dir("rsz") + QStringLiteral("/kekes_besug.rsh"));
    EXPECT_EQ(e.a_mehfile[1].station, QStringLiteral("FB name"));  // no such file
    EXPECT_EQ(e.a_mehfile[1].rsh_path, env.dir("rsz") + QStringLiteral("/A.MEH.rsh"));

    e.mehfilelist = QStringLiteral("\r\n");
    EXPECT_EQ(e.amf_fill_a_mehfile(), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("nem adtad meg, hogy melyik számítás")));
}

TEST(raster_files, geometry_and_directions)
{
    const raster_geometry g = raster_geometry_of(250000, 650000, 30000, 100);
    EXPECT_EQ(g.bfx, 280000);
    EXPECT_EQ(g.bfy, 620100);
    EXPECT_EQ(g.szel, 60000);
    EXPECT_EQ(g.mag, 60000);
    EXPECT_EQ(g.rows(), 361201);
    const raster_geometry odd = raster_geometry_of(250050, 650050, 30020, 100);
    EXPECT_EQ(odd.bfx, 280000);  // the last multiple not above x0 + r
    EXPECT_EQ(odd.bfy, 620100);  // the first multiple strictly above y0 − r
    EXPECT_EQ(odd.szel, 60000);

    EXPECT_DOUBLE_EQ(azimuth_of(0, 0), 0);
    EXPECT_DOUBLE_EQ(azimuth_of(5, 0), 0);     // north
    EXPECT_DOUBLE_EQ(azimuth_of(0, 5), 90);    // east
    EXPECT_DOUBLE_EQ(azimuth_of(-5, 0), 180);  // south
    EXPECT_DOUBLE_EQ(azimuth_of(0, -5), 270);  // west
    EXPECT_DOUBLE_EQ(azimuth_of(5, -5), 315);
}

// Between the last profile direction and north the value runs towards the first direction;
// below the first sample distance the first two samples are extrapolated; past the last
// sample within the radius the last one holds.
TEST(raster_files, interpolation_wraps_to_the_first_direction)
{
    interpolation_tables t;
    t.radius = 2000;
    t.dir_lo = {0, 180};
    t.dir_hi = {180, 360.01};
    t.dist_lo = {100, 1100};
    t.dist_hi = {1100, 3000};
    t.values = {50, 40, 10, 0, 50, 40};  // direction 0, direction 180, direction 0 again
    raster_interpolator v(t);
    EXPECT_EQ(v.at(600, 0), 45);    // north, between the samples
    EXPECT_EQ(v.at(0, -600), 25);   // west, 270°: halfway from 180 (5) to 360.01 (45)
    EXPECT_EQ(v.at(0, 0), 51);      // distance 0: the first two samples extrapolated
    EXPECT_EQ(v.at(-1500, 0), 0);   // south, past the last sample: held
    EXPECT_EQ(v.at(2001, 0), -99);  // beyond the radius
    EXPECT_EQ(v.at(600, 0), 45);    // the searches went back to the first intervals
}

TEST(raster_files, a_raster_of_a_linear_field)
{
    raster_environment env;
    ui::message_recorder rec;
    qupla_etomap e;
    env.prepare(e);
    e.gdu = 7;
    e.mehfilelist = write_calculation(env.dir("meh"), QStringLiteral("kekes.meh"));
    ASSERT_EQ(e.amf_fill_a_mehfile(), 1);
    ASSERT_TRUE(e.make_raszterfiles());
    const QString rsh = e.a_mehfile[0].rsh_path;

    auto h = dbf::reader::open(rsh);
    ASSERT_TRUE(h.ok());
    ASSERT_EQ((*h)->record_count(), 1u);
    auto row = (*h)->read(0);
    ASSERT_TRUE(row.ok());
    const QVariantList expected{QStringLiteral("Kékes & Ő"), 250000, 650000, 280000, 620100, 60000, 60000, 100, 500000, 7, 1};
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(row->values[i].toString(), expected[i].toString()) << (*h)->fields()[i].def.name.toStdString();

    const std::vector<int> v = raster_values(rsh.chopped(1));
    ASSERT_EQ(v.size(), 361201u);
    const auto at = [&](qint64 x, qint64 y) { return v[size_t((280000 - x) / 100 * 601 + (y - 620100) / 100)]; };
    EXPECT_EQ(v.front(), -99);
    EXPECT_EQ(v[600], -99);
    EXPECT_EQ(v[361201 - 601], -99);
    EXPECT_EQ(v.back(), -99);
    EXPECT_EQ(at(250000, 650000), 80);   // the station: the first direction's first sample
    EXPECT_EQ(at(253000, 650000), 74);   // north 3 km
    EXPECT_EQ(at(250000, 656000), 74);   // east 6 km: direction 3
    EXPECT_EQ(at(247000, 650000), 86);   // south 3 km: direction 6
    EXPECT_EQ(at(253000, 653000), 75);   // north-east: 80 − 8.49 + 3
    EXPECT_EQ(at(280000, 650000), 20);   // north at the radius
    EXPECT_EQ(at(250000, 620100), 38);   // west 29.9 km: 80 − 59.8 + 18
    EXPECT_TRUE(rec.saw(QStringLiteral("X magasság: 60000")));

    // dbview knows no Visual FoxPro table: python3-dbf reads the pair.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (QFileInfo::exists(python) && qaltin::testing::run_program(python, {QStringLiteral("-c"), QStringLiteral("import dbf")}) == 0) {
        QByteArray text;
        const QString script = QStringLiteral(
            "import dbf,shutil,sys\n"
            "for p in sys.argv[1:]: shutil.copy(p, p+'.dbf')\n"  // the reader wants a .dbf name
            "h=dbf.Table(sys.argv[1]);h.open()\n"
            "print(';'.join(str(v) for v in list(h[0])[1:]))\n"
            "d=dbf.Table(sys.argv[2]);d.open()\n"
            "print(len(d), d[300*601+299][0], d[0][0])\n");
        EXPECT_EQ(qaltin::testing::run_program(python, {QStringLiteral("-c"), script, rsh, rsh.chopped(1)}, &text), 0);
        EXPECT_TRUE(text.contains("250000;650000;280000;620100;60000;60000;100;500000;7;1\n361201 80 -99")) << text.toStdString();
    }

    // Interference rasters read `ce`.
    e.emaptype = 2;
    ASSERT_EQ(e.amf_fill_a_mehfile(), 1);
    ASSERT_TRUE(e.make_raszterfiles());
    EXPECT_TRUE(e.a_mehfile[0].rsh_path.endsWith(QStringLiteral("kekes_zavar.rsh")));
    EXPECT_EQ(raster_values(e.a_mehfile[0].rsh_path.chopped(1))[size_t(300 * 601 + 299)], 30);
}

TEST(raster_files, existing_rasters_are_asked_about_kept_or_rebuilt)
{
    raster_environment env;
    ui::message_recorder rec;
    qupla_etomap e;
    env.prepare(e);
    e.map_raszterfelbontas = 1000;
    e.mehfilelist = write_calculation(env.dir("meh"), QStringLiteral("kekes.meh"));
    ASSERT_EQ(e.amf_fill_a_mehfile(), 1);
    ASSERT_TRUE(e.make_raszterfiles());
    const QString rsh = e.a_mehfile[0].rsh_path;
    const auto mark = [&] {  // a kept raster keeps this resolution
        ASSERT_TRUE(dbf::write_table(rsh, raster_header_table(), {{QStringLiteral("régi"), 0, 0, 0, 0, 0, 0, 5, 0, 0, 1}}).ok());
    };
    const auto bont = [&] { return (*dbf::reader::open(rsh))->value(0, 7)->toLongLong(); };

    mark();
    rec.answer_next(ui::id_no);
    ASSERT_TRUE(e.make_raszterfiles());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Már létező raszter file-t találtam!\r\nÚjra számítsam a jelenlegi beállításokkal?"));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Mit is tegyek?"));
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question_no);
    EXPECT_EQ(bont(), 5);
    rec.answer_next(ui::id_yes);
    ASSERT_TRUE(e.make_raszterfiles());
    EXPECT_EQ(bont(), 1000);

    mark();
    e.recalculoption = 2;
    ASSERT_TRUE(e.make_raszterfiles());
    EXPECT_EQ(bont(), 5);
    e.recalculoption = 3;
    ASSERT_TRUE(e.make_raszterfiles());
    EXPECT_EQ(bont(), 1000);
    EXPECT_EQ(rec.messages().size(), 2);
}

// A new pair opens under its stem: while another table is open under that name the build
// is refused and the existing pair stays as it was.
TEST(raster_files, a_stem_in_use_as_an_alias_refuses_the_build)
{
    raster_environment env;
    ui::message_recorder rec;
    qupla_etomap e;
    env.prepare(e);
    e.map_raszterfelbontas = 1000;
    e.mehfilelist = write_calculation(env.dir("meh"), QStringLiteral("kekes.meh"));
    ASSERT_EQ(e.amf_fill_a_mehfile(), 1);
    const QString rsh = e.a_mehfile[0].rsh_path;
    EXPECT_EQ(raster_alias(rsh), QStringLiteral("kekes_besug"));
    ASSERT_TRUE(dbf::write_table(rsh, raster_header_table(), {{QStringLiteral("régi"), 0, 0, 0, 0, 0, 0, 5, 0, 0, 1}}).ok());
    e.recalculoption = 3;
    {
        const db::alias_guard other(QStringLiteral("KEKES_BESUG"));
        EXPECT_FALSE(e.make_raszterfiles());
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text,
                  QStringLiteral("Jelenleg a(z) ") + rsh
                      + QStringLiteral(" nevű raszter file-t nem lehet létrehozni,\r\nmert az ugyanilyen nevű munkaterület "
                                       "foglalt. Fejezd be az egyéb feladatokat és utána folytasd ezt!"));
        EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Bocsi, de ..."));
        EXPECT_EQ((*dbf::reader::open(rsh))->value(0, 7)->toLongLong(), 5);
    }
    ASSERT_TRUE(e.make_raszterfiles());
    EXPECT_EQ((*dbf::reader::open(rsh))->value(0, 7)->toLongLong(), 1000);
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("kekes_besug")));
}

// An interrupted build leaves no header, so keeping existing rasters cannot reuse a half raster.
TEST(raster_files, an_interrupted_build_leaves_no_pair_to_reuse)
{
    raster_environment env;
    ui::message_recorder rec;
    qupla_etomap e;
    env.prepare(e);
    e.mehfilelist = write_calculation(env.dir("meh"), QStringLiteral("kekes.meh"));
    ASSERT_EQ(e.amf_fill_a_mehfile(), 1);
    ASSERT_TRUE(e.make_raszterfiles());
    const QString rsh = e.a_mehfile[0].rsh_path;
    ui::set_status_handler([&](const QString& text, int, bool) {
        if (text == QStringLiteral("X magasság: 1000"))
            env.ctx.megszakitas = 1;
    });
    e.recalculoption = 3;
    EXPECT_FALSE(e.make_raszterfiles());
    ui::set_status_handler(nullptr);
    EXPECT_FALSE(QFileInfo::exists(rsh));
    EXPECT_EQ(raster_values(rsh.chopped(1)).size(), 361201u);  // the earlier whole data file, never half of one
    e.recalculoption = 2;
    ASSERT_TRUE(e.make_raszterfiles());  // rebuilt: no header to keep
    EXPECT_TRUE(QFileInfo::exists(rsh));
}

// A raster header that cannot be laid down is told with the reason under the message: the
// old header cannot be removed, or the new one cannot be written in its place.
TEST(raster_files, a_header_that_cannot_be_written_is_told_with_its_reason)
{
    const struct {
        const char* name;
        bool whole_build;  // else only the filling of the raster, after its header was cleared
        const char* first_line;
    } cases[] = {
        {"the old header cannot go", true, "Nem tudtam létrehozni a(z) %1 file-t!"},
        {"the new header cannot be written", false, "Sikertelen mentési kísérlet raszh munkaterületen! Kilépek."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        raster_environment env;
        ui::message_recorder rec;
        qupla_etomap e;
        env.prepare(e);
        e.mehfilelist = write_calculation(env.dir("meh"), QStringLiteral("kekes.meh"));
        ASSERT_EQ(e.amf_fill_a_mehfile(), 1);
        e.recalculoption = 3;
        const QString rsh = e.a_mehfile[0].rsh_path;
        // A directory under the header's name, with a file in it: neither removed nor replaced.
        ASSERT_TRUE(QDir().mkpath(rsh));
        QFile inside(QDir(rsh).filePath(QStringLiteral("x")));
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        inside.close();
        EXPECT_FALSE(c.whole_build ? e.make_raszterfiles() : e.rsz_fill_raszterfile(1));
        ASSERT_EQ(rec.messages().size(), 1);
        const QStringList lines = rec.messages()[0].text.split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 2) << rec.messages()[0].text.toStdString();
        EXPECT_EQ(lines[0], QString::fromUtf8(c.first_line).replace(QStringLiteral("%1"), rsh));
        EXPECT_FALSE(lines[1].trimmed().isEmpty());
        EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Gond"));
        EXPECT_TRUE(QFileInfo(rsh).isDir());
    }
}

TEST(raster_files, calculations_too_small_or_of_an_unknown_kind_stop_the_build)
{
    raster_environment env;
    ui::message_recorder rec;
    qupla_etomap e;
    env.prepare(e);
    e.mehfilelist = write_calculation(env.dir("meh"), QStringLiteral("kicsi.meh"), 11);
    ASSERT_EQ(e.amf_fill_a_mehfile(), 1);
    EXPECT_FALSE(e.make_raszterfiles());
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nagyon-nagyon kevés számítási irányt találtam!")));
    EXPECT_FALSE(QFileInfo::exists(e.a_mehfile[0].rsh_path));

    e.mehfilelist = write_calculation(env.dir("meh"), QStringLiteral("kekes.meh"));
    e.emaptype = 3;
    ASSERT_EQ(e.amf_fill_a_mehfile(), 1);
    EXPECT_FALSE(e.make_raszterfiles());
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem tudom meghatározni a kijelezni kívánt térerősség jellegét!")));
    EXPECT_FALSE(QFileInfo::exists(e.a_mehfile[0].rsh_path));
    EXPECT_FALSE(QFileInfo::exists(e.a_mehfile[0].rsh_path.chopped(1)));

    e.emaptype = 1;
    e.mehfilelist = env.dir("meh") + QStringLiteral("/nincs.meh");
    ASSERT_EQ(e.amf_fill_a_mehfile(), 1);
    EXPECT_FALSE(e.make_raszterfiles());
    EXPECT_TRUE(rec.saw(QStringLiteral("nincs.meh file nem létezik, tehát nem tudok vele dolgozni!")));
}

}  // namespace
}  // namespace qaltin::planning::rasters
