// The geographic point and the geodesy dispatcher against their worked values: each path
// keeps its own constants, so each one is pinned on its own digits.

#include "geodesy/angle_text.h"
#include "geodesy/dtmszam.h"
#include "geodesy/fedinfo.h"
#include "geodesy/foldrajzipont.h"
#include "platform/message.h"
#include "common/qstring_print.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace qaltin::geodesy {
namespace {

// Converts known points between the Hungarian EOV grid, IUGG and WGS84 degrees, sends many of them
// back, and compares the results with pinned digits. The stateful foldrajzipont is checked first,
// then the dispatcher, which is called by operation name, and some tests feed both with the same
// point. Argument order differs between the calls, so check it before adding a case. The constant
// is the central meridian, 19°02'54.8584" in decimal degrees, and serves both halves.
constexpr double origin_lambda = 19.04857177777778;

// The IUGG coordinates of an EOV point by the point's own steps.
geo_point class_iugg(double eovx, double eovy)
{
    // The offsets come off first because the sphere formulas count from the projection's origin.
    // EOV y runs east and x north, and the helpers take y before x although this function takes x
    // first.
    const double y = eovy - eov_false_y;
    const double x = eovx - eov_false_x;
    return {to_degrees(foldrajzipont::gomb_ell_fi(foldrajzipont::eov_gomb_fi(y, x))).value,
            to_degrees(foldrajzipont::gomb_ell_lambda(foldrajzipont::eov_gomb_lambda(y, x))).value};
}

TEST(GeographicPoint, OriginIsOnTheCentralMeridianAndComesBack)
{
    // With an easting of 650000 the reduced y is 0, so the longitude must be the central meridian
    // itself.
    const geo_point g = class_iugg(200000, 650000);
    // The point spells the central meridian with 11 decimals.
    EXPECT_NEAR(g.lon_deg, origin_lambda, 1e-11);
    EXPECT_NEAR(g.lat_deg, 47.144393734, 1e-9);

    foldrajzipont p;
    // The easting or longitude comes before the northing or latitude here, the reverse of
    // class_iugg and of the dispatcher. The exact comparisons below hold because the IUGG path
    // rounds the grid point to 0.1 m, which absorbs the floating-point residue.
    ASSERT_TRUE(p.koordinatakonverzio("IUGG", g.lon_deg, g.lat_deg, 100));
    EXPECT_EQ(p.eovx, 200000.0);
    EXPECT_EQ(p.eovy, 650000.0);
}

TEST(GeographicPoint, EovToWgsAndBackWithinAMillimetre)
{
    foldrajzipont p;
    ASSERT_TRUE(p.koordinatakonverzio("EOV", 646000, 246000, 100));
    EXPECT_NEAR(p.wgs_fi, 47.557888069482, 1e-11);
    EXPECT_NEAR(p.wgs_lambda, 18.994293853194, 1e-11);
    // The 100 m passed in has grown by about 43.37 m, so tfmag holds a different kind of height
    // after an EOV conversion than before it.
    EXPECT_NEAR(p.tfmag, 143.372080, 1e-5);  // height above the WGS84 ellipsoid
    // Worked from the degrees above: 0.557888069 × 60 = 33.473284 minutes, and 0.473284 × 60 =
    // 28.397 seconds.
    EXPECT_EQ(p.s_wgs_szelesseg, "47N33'28.397\"");
    EXPECT_EQ(p.s_wgs_hosszusag, "18E59'39.458\"");

    foldrajzipont back;
    // The ellipsoidal height has to go back in with the degrees, not the original 100.
    ASSERT_TRUE(back.koordinatakonverzio("WGS", p.wgs_lambda, p.wgs_fi, p.tfmag));
    EXPECT_NEAR(back.eovx, 246000, 0.001);
    EXPECT_NEAR(back.eovy, 646000, 0.001);
    EXPECT_NE(back.eovx, std::round(back.eovx));  // not rounded
    EXPECT_EQ(back.tfmag, p.tfmag);               // the height is left as it was
}

TEST(GeographicPoint, TheTwoPathsDifferByMillimetres)
{
    const geo_point own = class_iugg(246000, 646000);
    const result<geo_point> dtm = eovxy_to_latlon_fok({246000, 646000});
    ASSERT_TRUE(dtm);
    // The tolerance is far below the gap between the two paths, about 2.3e-8 degrees, so swapping
    // one path's constants for the other's would fail here.
    EXPECT_NEAR(own.lat_deg, 47.55815747932552, 1e-12);
    EXPECT_NEAR(dtm->lat_deg, 47.55815745673509, 1e-12);
    EXPECT_NEAR(dtm->lon_deg, 18.99542077565327, 1e-12);
    // One degree of latitude is taken as 111000 m, which turns the gap of 2.26e-8 degrees into
    // about 2.5 mm, inside the 1 to 5 mm band checked next.
    const double metres = std::fabs(own.lat_deg - dtm->lat_deg) * 111000;
    EXPECT_GT(metres, 0.001);
    EXPECT_LT(metres, 0.005);
}

TEST(GeographicPoint, IuggToEovEqualsTheDispatcherOnAGrid)
{
    // 22 latitudes by 24 longitudes give 528 points. The odd steps keep them off round degrees,
    // where rounding differences could stay hidden.
    for (double lat = 45.7; lat <= 48.6; lat += 0.137) {
        for (double lon = 16.1; lon <= 22.9; lon += 0.293) {
            foldrajzipont p;
            // konv_iugg_eov takes no arguments: it reads these two members and leaves its answer
            // in eovx and eovy, so they must be set before the call.
            p.iugg_fi = lat;
            p.iugg_lambda = lon;
            ASSERT_TRUE(p.konv_iugg_eov());
            const dtmszam_result r = dtmszam("LALO_TO_EOV", {lat, lon});
            ASSERT_TRUE(r.ok);
            EXPECT_EQ(p.eovx, *r.kooreovx) << lat << " " << lon;
            EXPECT_EQ(p.eovy, *r.kooreovy) << lat << " " << lon;
        }
    }
}

TEST(GeographicPoint, ForwardPointAlongABearing)
{
    foldrajzipont p;
    // The start point is given y first, then the bearing, distance and height. The step is taken
    // in the grid plane, so 1000 m at 90 degrees adds exactly 1000 to y, while KPEOV_IRTAV_TO_VP
    // gives 651001 for the same input.
    const result<QString> lonlat = p.calc_vp_from_kpeovyx_irany_tav(650000, 200000, 90, 1000, 0);
    ASSERT_TRUE(lonlat);
    EXPECT_EQ(p.eovx, 200000);
    EXPECT_EQ(p.eovy, 651000);

    foldrajzipont same;  // height 0 means 120
    ASSERT_TRUE(same.koordinatakonverzio("EOV", 651000, 200000, 120));
    EXPECT_EQ(p.tfmag, same.tfmag);
    // The returned text puts longitude first, with eight decimals and no blank after the comma.
    EXPECT_EQ(*lonlat, QString::number(same.wgs_lambda, 'f', 8) + ","
                           + QString::number(same.wgs_fi, 'f', 8));
    EXPECT_EQ(*lonlat, "19.06063656,47.14412461");
}

TEST(GeographicPoint, Texts)
{
    EXPECT_EQ(dm_sign_text(47 + 8.5 / 60), "47°08.500000'");
    EXPECT_EQ(dms_sign_text(47 + 8.0 / 60 + 5.0 / 3600), "47°08'5.0000\"");
    EXPECT_EQ(dms_letter_text(47 + 8.0 / 60 + 5.0 / 3600, u'N'), "47N8'5.000\"");
    // A rounded 60 is carried instead of being written.
    EXPECT_EQ(dms_letter_text(18 + 59.0 / 60 + 59.9999 / 3600, u'E'), "19E0'0.000\"");
    // 9.9999999 minutes becomes 10.000000 at six decimals. Degrees below ten are padded with a
    // blank, not a zero.
    EXPECT_EQ(dm_sign_text(9 + 9.9999999 / 60), " 9°10.000000'");

    foldrajzipont p;
    // The last argument picks the text: 1 gives degrees and decimal minutes, 2 adds seconds.
    // Without it the text is empty, yet the members are still filled.
    EXPECT_EQ(p.konv_from_eov_retcharwgs84(650000, 200000, 100, 1), "47°08.647516' / 19°02.847120'");
    EXPECT_EQ(p.konv_from_eov_retcharwgs84(650000, 200000, 100, 2),
              "47°08'38.8509\" / 19°02'50.8272\"");
    foldrajzipont q;
    EXPECT_EQ(q.konv_from_eov_retcharwgs84(650000, 200000, 100), "");
    EXPECT_NEAR(q.wgs_fi, p.wgs_fi, 1e-12);  // converted all the same

    // This function takes x before y, unlike konv_from_eov_retcharwgs84 above, though both
    // describe the same point.
    const result<QString> s = get_s_wgs_from_eov(200000, 650000, 100);
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, "47N8'38.851\"/19E2'50.827\"");
    EXPECT_EQ(*s, p.s_wgs_szelesseg + "/" + p.s_wgs_hosszusag);

    const QStringList dump = p.print_all().split('\n');
    EXPECT_EQ(dump.at(0), "Eov X/Y:   200000.00 /   650000.00");
    EXPECT_TRUE(dump.at(1).startsWith("WGS:        Fok: 47.1441252625"));
    // In this dump the minutes are padded with a blank, where the sign texts above write 08.
    EXPECT_EQ(dump.at(3).left(31), "    Fok.perc.sec: 47° 8'38.8509");
}

TEST(GeographicPoint, ConvertsThePointHeldWhenNoCoordinatesAreGiven)
{
    foldrajzipont p;
    p.eovx = 246000;
    p.eovy = 646000;
    p.tfmag = 100;
    ASSERT_TRUE(p.koordinatakonverzio("EOV"));
    EXPECT_NEAR(p.wgs_fi, 47.557888069482, 1e-11);
}

TEST(GeographicPoint, BadInputFailsAndChangesNothing)
{
    // Created ahead of the failing calls, so that their status texts can be read from it at the
    // end.
    ui::message_recorder rec;
    struct bad_case {
        const char* what;
        QString referencia;
        std::optional<double> lon, lat, h;
        const char* error;
    };
    const double nan = std::nan("");
    const bad_case cases[] = {
        {"no reference", "", 1.0, 2.0, 3.0, "Kötelező megadni a referencia koordináta rendszert!"},
        {"unknown reference", "eov", 646000.0, 246000.0, 100.0,
         "Nem értelmezhető a referencia koordináta rendszerre való hivatkozás"},
        {"one coordinate", "EOV", 646000.0, std::nullopt, 100.0, "számmal"},
        {"no height", "EOV", 646000.0, 246000.0, std::nullopt, "számmal"},
        {"not a number", "WGS", nan, 47.0, 100.0, "számmal"},
        {"longitude beyond 90 degrees", "WGS", 170.0, 47.0, 100.0, "értelmezési tartományán"},
        {"grid point beyond 90 degrees", "EOV", 650000.0 + 9e6, 200000.0, 100.0,
         "értelmezési tartományán"},
    };
    for (const bad_case& c : cases) {
        foldrajzipont p;
        // Marker values: a failed conversion must leave them as they are, which shows that members
        // are written only after the input has passed.
        p.eovx = 1;
        p.wgs_fi = 2;
        const outcome o = p.koordinatakonverzio(c.referencia, c.lon, c.lat, c.h);
        EXPECT_FALSE(o) << c.what;
        EXPECT_TRUE(o.error().contains(QString::fromUtf8(c.error))) << c.what << ": " << qPrintable(o.error());
        EXPECT_EQ(p.eovx, 1) << c.what;
        EXPECT_EQ(p.wgs_fi, 2) << c.what;
        EXPECT_FALSE(std::isnan(p.eovy)) << c.what;
    }
    // The two reference problems are also shown as status texts.
    EXPECT_TRUE(rec.statuses().contains("Kötelező megadni a referencia koordináta rendszert!"));
    EXPECT_TRUE(rec.statuses().contains("Nem értelmezhető a referencia koordináta rendszerre való hivatkozás"));
}

// ---- dispatcher ----

TEST(Dispatcher, WorkedValuesAndRoundings)
{
    const dtmszam_result ll = dtmszam("EOV_TO_LatLon_Fok", {200000.0, 650000.0});
    ASSERT_TRUE(ll.ok);
    EXPECT_NEAR(*ll.return_latlonfok_lon, origin_lambda, 1e-13);
    EXPECT_NEAR(*ll.return_latlonfok_lat, 47.14439371173192, 1e-13);

    // The exact grid values return because LALO_TO_EOV rounds to 0.1 m.
    const dtmszam_result back =
        dtmszam("LALO_TO_EOV", {*ll.return_latlonfok_lat, *ll.return_latlonfok_lon});
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(*back.kooreovx, 200000.0);
    EXPECT_EQ(*back.kooreovy, 650000.0);

    const dtmszam_result ch = dtmszam("EOV_TO_FOLDRAJZI_CHAR", {200000, 650000});
    ASSERT_TRUE(ch.ok);
    // The seconds are rounded, not cut: 39.82 becomes 40 and 54.86 becomes 55.
    EXPECT_EQ(ch.text, "47°08’40” / 19°02’55”");
    ASSERT_EQ(ch.text.size(), 21);
    // Each pair is an offset in the text and the two-digit number expected there, so the fixed
    // width of 21 characters matters to whoever slices it.
    const int fields[][2] = {{0, 47}, {3, 8}, {6, 40}, {12, 19}, {15, 2}, {18, 55}};
    for (const auto& f : fields)
        EXPECT_EQ(ch.text.mid(f[0], 2).toInt(), f[1]) << f[0];

    const dtmszam_result six = dtmszam("EOV_TO_FOLDRAJZI", {200000, 650000});
    EXPECT_EQ(six.konv_eszelesseg, "470840");
    EXPECT_EQ(six.konv_khosszusag, "190255");

    // Whole metres, about 1000 m along the bearing.
    const dtmszam_result east = dtmszam("KPEOV_IRTAV_TO_VP", {200000, 650000, 90, 1000});
    // Agrees with the distances below: 1000 m on the grid eastward measures 998.517 m on the
    // sphere, so 1000 m there spans about 1001.5 on the grid. Northward the ratio is reversed,
    // giving 200998.
    EXPECT_EQ(*east.ret_vpeovx, 200000);
    EXPECT_EQ(*east.ret_vpeovy, 651001);
    const dtmszam_result north = dtmszam("KPEOV_IRTAV_TO_VP", {200000, 650000, 0, 1000});
    EXPECT_EQ(*north.ret_vpeovx, 200998);
    EXPECT_EQ(*north.ret_vpeovy, 650000);

    // The sphere does not reproduce plane distances; the bearing has four decimals.
    const dtmszam_result to_north = dtmszam("GET_TAVIRANY", {200000, 650000, 201000, 650000});
    EXPECT_NEAR(*to_north.distan, 1001.629644, 1e-6);
    EXPECT_EQ(*to_north.azimut, 0.0039);
    const dtmszam_result to_east = dtmszam("GET_TAVIRANY", {200000, 650000, 200000, 651000});
    EXPECT_NEAR(*to_east.distan, 998.517207, 1e-6);
    EXPECT_EQ(*to_east.azimut, 90.0);

    // FOLDRAJZI_TO_EOV drops the fraction where LALO_TO_EOV rounds to 0.1 m.
    const double lat = 47 + 8.0 / 60 + 40.0 / 3600;
    const double lon = 19 + 2.0 / 60 + 55.0 / 3600;
    const result<eov_point> exact = latlon_to_eov_exact({lat, lon});
    const dtmszam_result cut = dtmszam("FOLDRAJZI_TO_EOV", {QString("470840"), QString("190255")});
    const dtmszam_result rounded = dtmszam("LALO_TO_EOV", {lat, lon});
    EXPECT_EQ(*cut.kooreovx, std::trunc(exact->x));
    EXPECT_EQ(*cut.kooreovy, std::trunc(exact->y));
    EXPECT_EQ(*rounded.kooreovx, std::round(exact->x * 10) / 10);
    EXPECT_EQ(*rounded.kooreovy, std::round(exact->y * 10) / 10);
}

TEST(Dispatcher, BearingsAndDistancesAtTheirEdges)
{
    // Whole degrees; a bearing that rounds to 360 is 0.
    const dtmszam_result fl = dtmszam("GET_TAVIRANY_FL", {QString("470000"), QString("190000"),
                                                          QString("480000"), QString("185959")});
    ASSERT_TRUE(fl.ok);
    // The target lies one second of longitude west of due north, so the bearing is about 359.99
    // before rounding.
    EXPECT_EQ(*fl.azimut, 0.0);
    EXPECT_NEAR(*fl.distan, 111347.523085, 1e-6);
    const dtmszam_result west = dtmszam("GET_TAVIRANY_FL", {QString("470000"), QString("190000"),
                                                            QString("470000"), QString("180000")});
    // The great circle to a point on the same parallel sets out slightly north of west, near
    // 270.4, and whole degrees bring it to 270.
    EXPECT_EQ(*west.azimut, 270.0);

    // Identical points: no division by zero.
    for (const QVariantList& args : {QVariantList{246000, 646000, 246000, 646000},
                                     QVariantList{200000.5, 650000.25, 200000.5, 650000.25}}) {
        const dtmszam_result same = dtmszam("GET_TAVIRANY", args);
        ASSERT_TRUE(same.ok);
        EXPECT_EQ(*same.distan, 0.0);
        EXPECT_EQ(*same.azimut, 0.0);
    }
    // Calls the sphere formula directly, so the zero case is also checked without the dispatcher
    // and the grid conversion.
    const distance_bearing db = great_circle({47, 19}, {47, 19});
    EXPECT_EQ(db.distan, 0.0);
    EXPECT_EQ(db.azimut, 0.0);
}

TEST(Dispatcher, SixDigitTexts)
{
    // Texts shorter than six digits are filled with zeros on the right.
    const dtmszam_result a = dtmszam("EKIRTAV_TO_EK", {QString("4708"), QString("19"), 0, 0});
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.konv_eszelesseg, "470800");
    EXPECT_EQ(a.konv_khosszusag, "190000");
    const dtmszam_result b = dtmszam("EKIRTAV_TO_EK", {QString("470800"), QString("190000"), 90, 10000});
    const dtmszam_result c = dtmszam("EKIRTAV_TO_EK", {QString("4708"), QString("19"), 90, 10000});
    EXPECT_EQ(b.konv_eszelesseg, c.konv_eszelesseg);
    // 10000 m east at this latitude adds 475 seconds of longitude, that is 7'55".
    EXPECT_EQ(b.konv_khosszusag, "190755");

    EXPECT_EQ(six_digit_text(47 + 8.0 / 60 + 39.4 / 3600), "470839");
    EXPECT_EQ(six_digit_text(47 + 59.0 / 60 + 59.6 / 3600), "480000");  // carried, never 60
    EXPECT_EQ(six_digit_text(9.5), "093000");
}

TEST(Dispatcher, FailuresLeaveNoValue)
{
    ui::message_recorder rec;
    // The argument count is right for GET_TAVIRANY, so only the lower-case name causes the
    // failure: operation names are case-sensitive.
    const dtmszam_result unknown = dtmszam("get_tavirany", {1, 2, 3, 4});
    EXPECT_FALSE(unknown.ok);
    EXPECT_FALSE(unknown.distan);
    EXPECT_TRUE(rec.statuses().contains("Nem értelmezhető művelet DTMSZAM -ben!"));

    struct bad_case {
        const char* op;
        QVariantList args;
    };
    // Covers a missing argument, text where a number is needed, a number where text is needed,
    // non-digits inside a six-digit text, NaN and an empty list.
    const bad_case cases[] = {
        {"GET_TAVIRANY", {200000, 650000, 201000}},
        {"LALO_TO_EOV", {QString("47.1"), 19.0}},
        {"FOLDRAJZI_TO_EOV", {47.1, 19.0}},
        {"FOLDRAJZI_TO_EOV", {QString("47ab39"), QString("190255")}},
        {"GET_TAVIRANY_FL", {QString("470000"), QString("19x000"), QString("480000"), QString("190000")}},
        {"EKIRTAV_TO_EK", {QString("4708"), QString("19"), QString("90"), 100}},
        {"EOV_TO_LatLon_Fok", {std::nan(""), 650000}},
        {"GET_FEDMAG", {}},
    };
    for (const bad_case& c : cases) {
        const dtmszam_result r = dtmszam(c.op, c.args);
        EXPECT_FALSE(r.ok) << c.op;
        EXPECT_FALSE(r.error.isEmpty()) << c.op;
        EXPECT_FALSE(r.kooreovx || r.return_latlonfok_lat || r.distan) << c.op;
    }
    // A non-finite point never gives NaN.
    EXPECT_FALSE(eovxy_to_latlon_fok({INFINITY, 650000}));
    EXPECT_FALSE(latlon_to_eov_exact({47, INFINITY}));
}

TEST(LandCover, ClutterHeights)
{
    // The largest threshold reached decides: 4096 + 256 also passes 256, yet gives 8 and not 1.
    // Values below 128, zero and negatives included, fall back to 15.
    const int table[][2] = {{40000, 30}, {16384, 30}, {16383, 15}, {8192, 15}, {4096, 8},
                            {2048, 25},  {1024, 15},  {512, 4},    {256, 1},   {255, 2},
                            {128, 2},    {127, 15},   {0, 15},     {-5, 15},   {4096 + 256, 8}};
    for (const auto& row : table) {
        EXPECT_EQ(fedinfo_to_fedmag(row[0]), row[1]) << row[0];
        EXPECT_EQ(*dtmszam("GET_FEDMAG", {row[0]}).fedmag, row[1]) << row[0];
    }
}

}  // namespace
}  // namespace qaltin::geodesy
