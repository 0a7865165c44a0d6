// The keyhole test against border segments placed around a station, and the band
// parameters from the parameter table.

#include "geodesy/keyhole.h"
#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <gtest/gtest.h>

namespace qaltin::geodesy {
namespace {

TEST(keyhole, border_segments_around_a_northward_beam)
{
    // One border segment by its two end points, with x growing northward and y eastward. The why
    // text is printed when a case fails.
    struct segment_case {
        double x1, y1, x2, y2;
        bool expected;
        const char* why;
    };
    // The station at its default position 246000, 646000 looks north (azimuth 0).
    for (const segment_case& c : {
             segment_case{251000, 645000, 251000, 647000, true, "crosses the beam 5 km north"},
             segment_case{241000, 645000, 241000, 647000, false, "5 km south: bearing 180 is outside"},
             segment_case{258000, 645000, 258000, 647000, false, "12 km north: past the sector's length"},
             segment_case{251000, 646200, 251000, 647000, false, "the line through it meets the beam, the segment not"},
             segment_case{250000, 645000, 252000, 647000, true, "slanting across the beam"},
             segment_case{251000, 646500, 253000, 646500, false, "parallel to the beam, 500 m aside"},
             segment_case{251000, 646000, 253000, 646000, true, "along the beam line inside the sector"},
         }) {
        // A new object for each case, so that mp_van from an earlier segment cannot carry over.
        math_kulcslyuk k;
        // Has to be set, because the default azimuth is 90, as the next test uses it.
        k.site_azimut = 0;
        k.hvsz_p1_eovx = c.x1;
        k.hvsz_p1_eovy = c.y1;
        k.hvsz_p2_eovx = c.x2;
        k.hvsz_p2_eovy = c.y2;
        EXPECT_EQ(k.get_vanmetszespont(), c.expected) << c.why;
        EXPECT_EQ(k.mp_van, c.expected) << c.why;
    }
}

TEST(keyhole, meeting_point_of_the_beam_and_the_segment)
{
    math_kulcslyuk k;  // azimuth 90: the beam runs east along x = 246000
    k.hvsz_p1_eovx = 245000;
    k.hvsz_p1_eovy = 650000;
    k.hvsz_p2_eovx = 247000;
    k.hvsz_p2_eovy = 650000;
    // Works out where the beam and the segment meet and leaves the point in mp_eovx and mp_eovy,
    // with mp_van telling whether there is one.
    k.calcul_metszespontkoordinata();
    ASSERT_TRUE(k.mp_van);
    // The segment is 4000 m away, and 0.01 degree over that distance shifts x by about 0.7 m. The
    // y value is fixed by the segment itself, so its tolerance can be tighter.
    EXPECT_NEAR(k.mp_eovx, 246000, 1.0);  // the beam is turned by 0.01 degree off the axis
    EXPECT_NEAR(k.mp_eovy, 650000, 0.1);
    EXPECT_TRUE(k.get_vanmetszespont());
    k.site_azimut = 270;  // looking west: the same line, the point behind the station
    EXPECT_FALSE(k.get_vanmetszespont());
}

TEST(keyhole, band_parameters_come_from_the_table_or_the_defaults)
{
    qaltin::testing::temp_dir ref;
    {
        // The inner block closes this connection before the parameters are read through the
        // object's own access to the directory.
        auto db = db::database::open(db::directory_tables_path(ref.path()));
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->exec("CREATE TABLE koorddefpara (frsavmin NUMERIC, frsavmax NUMERIC, korzet_m NUMERIC, "
                             "fosug_m NUMERIC, fosug_fok NUMERIC)")
                        .ok());
        // Two bands, 400 to 470 and 30 to 88. The 450 asked for below falls into the first and
        // 1000 into neither.
        ASSERT_TRUE(db->exec("INSERT INTO koorddefpara VALUES (400, 470, 2000, 15000, 4), (30, 88, 800, 8000, 6)").ok());
    }
    math_kulcslyuk k;
    // The result tells where the values came from: 1 for a matching row, 0 for the defaults, -1
    // when the table cannot be opened.
    EXPECT_EQ(k.get_defaultkulcslyukparameter(ref.path(), 450), 1);
    EXPECT_EQ(k.kulcs_korzet_m, 2000);
    EXPECT_EQ(k.kulcs_fosug_m, 15000);
    EXPECT_EQ(k.kulcs_fosug_fok, 4);
    EXPECT_EQ(k.get_defaultkulcslyukparameter(ref.path(), 1000), 0);
    // The defaults must overwrite the 2000, 15000 and 4 left by the call before, since the same
    // object is used again.
    EXPECT_EQ(k.kulcs_korzet_m, 100);
    EXPECT_EQ(k.kulcs_fosug_m, 500);
    EXPECT_EQ(k.kulcs_fosug_fok, 2);

    qaltin::testing::temp_dir empty;
    ui::message_recorder rec;
    // A directory without the table gives one message, and the parameters stay as the previous
    // call left them.
    EXPECT_EQ(k.get_defaultkulcslyukparameter(empty.path(), 450), -1);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages().first().text.startsWith(
        QStringLiteral("Nem tudtam megnyitni a kulcslyuk szűrő paramétereit tartalmazó táblát a(z)\n")));
    EXPECT_EQ(rec.messages().first().title, QStringLiteral("Figyelem"));
    EXPECT_EQ(k.kulcs_fosug_m, 500);  // kept
}

}  // namespace
}  // namespace qaltin::geodesy
