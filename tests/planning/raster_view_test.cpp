// The map side of the field-strength rasters: the colour bands of a colour set, the class's
// answers to the map's events and the proposed map centre.

#include "coverage_test_support.h"
#include "planning/coverage/sections.h"
#include "planning/rasters/etomap.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include "common/test_support.h"

#include <QDir>

#include <gtest/gtest.h>

namespace qaltin::planning::rasters {
namespace {

// The raster class reads the program's settings in its start directory, the current one: the
// test gives it an empty one of its own, so that nothing is laid down where the test was started.
class own_start_directory {
public:
    own_start_directory() : previous_(QDir::currentPath()) { EXPECT_TRUE(QDir::setCurrent(dir_.path())); }
    ~own_start_directory() { QDir::setCurrent(previous_); }
    own_start_directory(const own_start_directory&) = delete;
    own_start_directory& operator=(const own_start_directory&) = delete;

private:
    testing::temp_dir dir_;
    QString previous_;
};

colour_set rows_1_3_5()
{
    colour_set s;
    const double thresholds[] = {60, 50, 40, 30, 20, 10};
    for (int k = 0; k < 6; ++k)
        s[size_t(k)] = {k % 2 == 0, thresholds[k], 255 << (8 * (k % 3)), 0, k == 2 ? QStringLiteral("Közepes") : QString()};
    return s;
}

TEST(raster_view, the_bands_of_the_enabled_rows)
{
    const QList<maps::layers::eclr_level> l = eclr_levels(rows_1_3_5());
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].lower, 60);
    EXPECT_EQ(l[0].upper, 300);
    EXPECT_EQ(l[1].lower, 40);
    EXPECT_EQ(l[1].upper, 60);  // a value of 60 lies in both bands
    EXPECT_EQ(l[2].lower, 20);
    EXPECT_EQ(l[2].upper, 40);
    EXPECT_EQ(l[1].label, QStringLiteral("Közepes"));
    EXPECT_EQ(l[0].color, 255);

    const own_start_directory here;
    ui::message_recorder rec;
    qupla_etomap e;
    e.a_ecs_ezav = rows_1_3_5();
    EXPECT_FALSE(e.eclr_fill_from_ecsx());  // kind 1 reads the coverage set, which is empty
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem engedélyeztél egyetlen határértéket sem! Így elég nehéz beállítanom a színezést.")));
    e.emaptype = 2;
    EXPECT_TRUE(e.eclr_fill_from_ecsx());
    EXPECT_EQ(e.size_a_eclr(), 3);
    e.emaptype = 3;
    EXPECT_FALSE(e.eclr_fill_from_ecsx());
    EXPECT_TRUE(rec.saw(QStringLiteral("Fejlesztés alatt a megjelenítés")));
    EXPECT_EQ(e.size_a_eclr(), 0);
}

TEST(raster_view, answers_to_the_map)
{
    const own_start_directory here;
    ui::message_recorder rec;
    qupla_etomap e;
    e.a_ecs_ejap = rows_1_3_5();
    EXPECT_EQ(e.eventinterface(QStringLiteral("F_MAP"), QStringLiteral("PRN_GET_FELIRAT")).toString(),
              QStringLiteral("Térerősség ábrázolás"));
    e.mapview = true;
    EXPECT_TRUE(e.eventinterface(QStringLiteral("F_MAP"), QStringLiteral("BeforeCloseMap")).toBool());
    EXPECT_FALSE(e.mapview);
    EXPECT_TRUE(e.eventinterface(QStringLiteral("F_MAP"), QStringLiteral("ReFresh_AfterMapPic")).toBool());
    EXPECT_EQ(e.size_a_eclr(), 3);  // rebuilt on each redraw
    EXPECT_TRUE(rec.messages().isEmpty());
    e.rajztipus = 1;
    EXPECT_TRUE(e.eventinterface(QStringLiteral("F_MAP"), QStringLiteral("PRN_AfterMapPic")).toBool());
    EXPECT_TRUE(rec.saw(QStringLiteral("A vektoros rajzolás fejlesztés alatt áll")));
    EXPECT_TRUE(e.eventinterface(QStringLiteral("F_MAP"), QStringLiteral("DBLCLICK")).toBool());
}

TEST(raster_view, the_proposed_map_centre)
{
    EXPECT_EQ(map_centre_text(250000, 650000, {{250000, 650000, 30000}}), QStringLiteral("250000 ; 650000"));
    EXPECT_EQ(map_centre_text(250000, 650000, {}), QStringLiteral("250000 ; 650000"));
    // Two stations: the box of both radii, its centre rounded to 500 m.
    EXPECT_EQ(map_centre_text(250000, 650000, {{250000, 650000, 30000}, {260300, 700000, 10000}}),
              QStringLiteral("250000 ; 665000"));
    EXPECT_EQ(map_centre_text(90000, 250000, {}), QString());

    coverage::coverage_environment env;
    ui::message_recorder rec;
    qupla_etomap e;
    EXPECT_EQ(e.mapkzpeovxy_autocalcul(), QString());
    const db::table_def& hdef = coverage::head_table();
    QVariantList h;
    for (const db::field_def& f : hdef.fields)
        h.append(f.is_text() ? QVariant(QString()) : QVariant(0));
    h[hdef.field_names().indexOf(QStringLiteral("kpeovx"))] = 250000;
    h[hdef.field_names().indexOf(QStringLiteral("kpeovy"))] = 650000;
    h[hdef.field_names().indexOf(QStringLiteral("oktav"))] = 30000;
    const QString meh = env.dir("meh") + QStringLiteral("/egy.meh");
    ASSERT_TRUE(dbf::write_table(meh, hdef, {h}).ok());
    e.mehfilelist = meh;
    ASSERT_EQ(e.amf_fill_a_mehfile(), 1);
    EXPECT_EQ(e.mapkzpeovxy_autocalcul(), QStringLiteral("250000 ; 650000"));
}

}  // namespace
}  // namespace qaltin::planning::rasters
