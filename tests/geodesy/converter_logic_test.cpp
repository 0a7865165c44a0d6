// The converter dialogs' calculations without their widgets: stored texts and masks, the
// answers the callers take back, and the postal converter's cleaning and extent.

#include "geodesy/converter_logic.h"
#include "geodesy/dtmszam.h"
#include "geodesy/foldrajzipont.h"
#include "common/qstring_print.h"

#include <gtest/gtest.h>

namespace qaltin::geodesy {
namespace {

TEST(ConverterTexts, StoredCharactersAndTheirReading)
{
    struct text_case {
        double value;
        const char* dms;
        const char* dm_cut;
        const char* dm_rounded;
    };
    const text_case cases[] = {
        {47 + 12.345678 / 60, "471220740", "471234567", "471234568"},
        // Below ten degrees a blank, not a zero, comes before the digit.
        {9 + 5.0 / 60 + 3.0125 / 3600, " 90503012", " 90505020", " 90505021"},
        // The minute's fraction that rounds up is carried into the minutes and degrees.
        {47 + 59.999999 / 60, "475959999", "475999999", "480000000"},
        // Whole minutes stay whole despite the binary fraction.
        {47.55, "473300000", "473300000", "473300000"},
    };
    for (const text_case& c : cases) {
        EXPECT_EQ(dms_stored(c.value), c.dms) << c.value;
        EXPECT_EQ(dm_stored(c.value, last_part::cut), c.dm_cut) << c.value;
        EXPECT_EQ(dm_stored(c.value, last_part::round), c.dm_rounded) << c.value;
        // Read back within what the texts keep.
        EXPECT_NEAR(*read_dms_stored(c.dms), c.value, 0.001 / 3600) << c.value;
        EXPECT_NEAR(*read_dm_stored(c.dm_cut), c.value, 0.00001 / 60) << c.value;
    }
    EXPECT_EQ(*read_dms_stored("470839500"), 47 + (60 * 8 + 39.5) / 3600);
    EXPECT_EQ(*read_dm_stored("470850000"), 47 + 8.5 / 60);
    EXPECT_EQ(*read_dms_stored("         "), 0);
    EXPECT_FALSE(read_dms_stored("4+-839500"));
    EXPECT_EQ(dms_stored(123.5), "");  // does not fit two places
}

TEST(ConverterTexts, Masks)
{
    EXPECT_EQ(qt_input_mask(dms_mask_general), "##°##'##.###\"");
    EXPECT_EQ(qt_input_mask(dms_mask_postal), "##°##'##.####\"");
    EXPECT_EQ(qt_input_mask(dm_mask), "##°##.#####'");
    const QString display = display_from_stored(" 90503012", dms_mask_general);
    EXPECT_EQ(display, " 9°05'03.012\"");
    EXPECT_EQ(stored_from_display(display, dms_mask_general), " 90503012");
    // The four-decimal postal mask keeps its last position blank for a generated text.
    EXPECT_EQ(display_from_stored(" 90503012", dms_mask_postal), " 9°05'03.012 \"");
}

TEST(ConverterAnswers, EovAnswerAsTheCallersTakeIt)
{
    const QString answer = general_converter::answer("EOV", {245800, 645800}, "", "");
    EXPECT_EQ(answer, " 245800.00,  645800.00");
    const auto p = parse_eov_answer(answer);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, 245800);
    EXPECT_EQ(p->y, 645800);

    struct answer_case {
        const char* text;
        bool taken;
    };
    const answer_case cases[] = {
        {"32000, 400000", true},       {"400000.00, 999000.00", true}, {"31999.99, 645800", false},
        {"245800, 999000.01", false}, {"245800 645800", false},       {"", false},
        {"abc, 645800", false},
    };
    for (const answer_case& c : cases)
        EXPECT_EQ(parse_eov_answer(c.text).has_value(), c.taken) << c.text;

    EXPECT_EQ(general_converter::answer("WGS84_FPM", {}, "473328397", "185939458"),
              "473328397, 185939458");
    EXPECT_EQ(general_converter::answer("", {245800, 645800}, "a", "b"), "");
    EXPECT_EQ(general_converter::answer("FILAMBDA", {245800, 645800}, "a", "b"), "");
}

TEST(GeneralConverter, PanesFollowTheirOwnFormulas)
{
    general_converter c;
    ASSERT_TRUE(c.from_eov());
    const result<geo_point> iugg = eovxy_to_latlon_fok({246000, 646000});
    EXPECT_EQ(c.iugg.lat_deg, iugg->lat_deg);
    foldrajzipont p;
    ASSERT_TRUE(p.koordinatakonverzio("EOV", 646000, 246000, 100));
    EXPECT_EQ(c.wgs.lat_deg, p.wgs_fi);
    EXPECT_EQ(c.wgs.lon_deg, p.wgs_lambda);

    // From IUGG the EOV point is rounded to 0.1 m.
    c.iugg = {47.5, 19.1};
    ASSERT_TRUE(c.from_iugg());
    EXPECT_EQ(c.eov.x, *dtmszam("LALO_TO_EOV", {47.5, 19.1}).kooreovx);
    EXPECT_EQ(c.iugg.lat_deg, 47.5);

    // A failed conversion changes no pane.
    general_converter before = c;
    c.wgs = {47, 170};
    EXPECT_FALSE(c.from_wgs());
    EXPECT_EQ(c.eov.x, before.eov.x);
    EXPECT_EQ(c.iugg.lat_deg, before.iugg.lat_deg);
}

TEST(PostalConverter, CleaningAndExtent)
{
    struct clean_case {
        const char* typed;
        const char* cleaned;
    };
    const clean_case cases[] = {
        {"650 000,5", "650000.5"}, {"abc", ""}, {"1,2,3", "1.23"}, {" 47.5 ", "47.5"}, {"-19", "19"},
    };
    for (const clean_case& c : cases)
        EXPECT_EQ(clean_number_text(c.typed), c.cleaned) << c.typed;

    EXPECT_EQ(postal_range_warning(postal_box::eov_x, 40000),
              "A megadott érték helytelen Magyaroszágon!\r\n"
              "Az értéknek [ 43768.90000000 ... 362939.10000000 ] között kell lennie.\r\n"
              "Adja meg a helyes értéket még a mentés előtt!");
    EXPECT_EQ(postal_range_warning(postal_box::fi, 50),
              "A megadott érték helytelen Magyaroszágon!\r\n"
              "A szélességi értéknek [ 45.73708900 ... 48.58523400 ] között kell lennie.\r\n"
              "   /Az északi féltekéhez tartozik a pozitív érték./\r\n"
              "Adja meg a helyes értéket még a mentés előtt!");
    EXPECT_TRUE(postal_range_warning(postal_box::lambda, 23).contains(
        "A hosszúsági értéknek [ 16.11330800 ... 22.89811900 ] között kell lennie.\r\n"
        "   /A keleti féltekéhez tartozik a pozitív érték./\r\n"));
    // The ends belong to the country.
    const double ends[][2] = {{43768.9, 362939.1}, {426361, 937507.3}, {45.737089, 48.585234},
                              {16.113308, 22.898119}};
    const postal_box boxes[] = {postal_box::eov_x, postal_box::eov_y, postal_box::fi, postal_box::lambda};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(postal_range_warning(boxes[i], ends[i][0]), "");
        EXPECT_EQ(postal_range_warning(boxes[i], ends[i][1]), "");
    }
}

TEST(PostalConverter, LeavingBoxes)
{
    postal_converter c;
    ASSERT_TRUE(c.from_eov());
    EXPECT_EQ(c.fi.size(), QString("47.557888069").size());  // nine decimals

    auto r = c.leave_number(postal_box::eov_y, "650 000,5");
    EXPECT_EQ(c.eovy, "650000.5");
    EXPECT_TRUE(r.warning.isEmpty());
    EXPECT_TRUE(r.converted);

    // Out of the country: warned, converted all the same.
    const QString fi_before = c.fi;
    r = c.leave_number(postal_box::eov_x, "40000");
    EXPECT_FALSE(r.warning.isEmpty());
    EXPECT_TRUE(r.converted);
    EXPECT_NE(c.fi, fi_before);

    r = c.leave_number(postal_box::eov_x, "abc");
    EXPECT_EQ(c.eovx, "");
    EXPECT_TRUE(r.warning.contains("43768.90000000"));
    r = c.leave_number(postal_box::eov_x, "");
    EXPECT_EQ(c.eovx, "000000.000");

    // A text that stays no number after cleaning converts nothing.
    c.leave_number(postal_box::eov_x, "246000");
    const postal_converter before = c;
    r = c.leave_number(postal_box::eov_y, "1.2.3");
    EXPECT_FALSE(r.converted);
    EXPECT_EQ(c.fi, before.fi);
    EXPECT_EQ(c.eovx, before.eovx);

    // A degree-minute-second text gives the degrees with nine decimals and the EOV point.
    ASSERT_TRUE(c.leave_dms(true, "473328397"));
    EXPECT_EQ(c.fi, QString::number(47 + (60 * 33 + 28.397) / 3600, 'f', 9));
    EXPECT_EQ(c.dms_lat, "473328397");
    EXPECT_EQ(c.eovx.split('.').value(1).size(), 4);

    EXPECT_EQ(postal_converter::answer("EOV", c), c.eovx + ", " + c.eovy);
    EXPECT_EQ(postal_converter::answer("FILAMBDA", c), c.fi + ", " + c.lambda);
    EXPECT_EQ(postal_converter::answer("WGS84_FPM", c), c.dms_lat + ", " + c.dms_lon);
    EXPECT_EQ(postal_converter::answer("", c), "");
}

}  // namespace
}  // namespace qaltin::geodesy
