// The VHF/UHF station's losses and ERPs: the totals kept in step with the itemised losses,
// the polarisation of the pattern, and the ERP toward an azimuth as the power sum over the
// used main directions with a small pattern store.

#include "oldreg/urh/urh_erp.h"
#include "oldreg/urh/urh_karbantarto.h"

#include "common/test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qaltin;
using namespace qaltin::oldreg;

namespace {

// Adds levels given in dB as powers: each term is turned into a ratio, the ratios are summed and
// the sum is turned back. sum_db({10, -10}) is 10·log10(10 + 0.1), about 10.043. An empty list
// would give minus infinity, so callers pass at least one term.
double sum_db(std::initializer_list<double> terms)
{
    double p = 0;
    for (double t : terms)
        p += std::pow(10.0, t / 10.0);
    return 10.0 * std::log10(p);
}

// The antenna store and the window's dir_refdbf point at the same temporary directory, so
// erpcalcul reads the patterns that SetUp inserts. ctx is declared before w and therefore outlives
// it.
class urh_erp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        w = std::make_unique<urh_karbantarto>(ctx.radioenv, ctx.cur_user);
        w->dir_refdbf = dir.path();
        auto opened = geodesy::antenna_store::open(dir.path());
        ASSERT_TRUE(opened.store);
        store = *opened.store;
        const auto& head = *geodesy::reference_catalogue().table("antenna");
        const auto& pts = *geodesy::reference_catalogue().table("antenna_irkar");
        // A horizontally and vertically polarised Yagi, 10 dB forward and -10 dB backward; a
        // header without points.
        ASSERT_TRUE(store.database().insert(head, {{"akod", "K1"}, {"sik", "0"}, {"pol", "0"}, {"anttipus", "Yagi 5 elemes"}, {"fo_g", 10.0}}).ok());
        // K2 gets no rows in antenna_irkar, which lets the failure test reach a type that is found
        // but has no pattern.
        ASSERT_TRUE(store.database().insert(head, {{"akod", "K2"}, {"sik", "0"}, {"pol", "1"}, {"anttipus", "Körsugárzó"}}).ok());
        // The pattern is given every 90 degrees. 360 repeats the gain of 0, so an azimuth between
        // 270 and 360 has a point on both sides.
        for (const auto& [irany, g] : {std::pair{0.0, 10.0}, {90.0, 0.0}, {180.0, -10.0}, {270.0, 0.0}, {360.0, 10.0}})
            ASSERT_TRUE(store.database().insert(pts, {{"aksp", geodesy::aksp_key("K1", "0", "0")}, {"irany", irany}, {"nyereseg", g}}).ok());
    }
    // Sets three pairs of ERP and azimuth. A direction left out gets erp_none, so values from an
    // earlier case in the same test can't leak into the next.
    void directions(double e1, double a1, double e2 = erp_none, double a2 = 0, double e3 = erp_none, double a3 = 0)
    {
        w->ouall.set("foerp1", e1), w->ouall.set("foir1", a1);
        w->ouall.set("foerp2", e2), w->ouall.set("foir2", a2);
        w->ouall.set("foerp3", e3), w->ouall.set("foir3", a3);
    }

    qaltin::testing::temp_dir dir;
    shell::app_context ctx;
    std::unique_ptr<urh_karbantarto> w;
    geodesy::antenna_store store;
};

TEST_F(urh_erp, the_totals_carry_what_the_stored_ones_held_beyond_the_itemised_losses)
{
    // Both the stored and the edited station start from the same figures, so the single loss
    // changed below is the only difference erpszamito can find.
    for (urhallomas* r : {&w->bak_ouall, &w->ouall}) {
        r->set("pado", 20.0);
        r->set("dszcsill", 1.0), r->set("sszcsill", 1.0), r->set("antkcsill", 2.0), r->set("antg", 3.0);
        r->set("aagcsill", 5.0), r->set("vagcsill", 7.0);
    }
    // One dB more of this loss has to raise both totals by one, 5 to 6 and 7 to 8, whatever else
    // the stored totals contained.
    w->ouall.set("antkcsill", 3.0);
    erpszamito(*w);
    EXPECT_DOUBLE_EQ(w->ouall.value("aagcsill").toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(w->ouall.value("vagcsill").toDouble(), 8.0);
    // The ERP is the power less the new transmit total, 20 - 6 = 14. The antg of 3 is not added.
    EXPECT_DOUBLE_EQ(w->ouall.value("foerp1").toDouble(), 20.0 - 6.0);

    // No transmitter power: every ERP unused, the transmit total 0, the receive total kept.
    w->ouall.set("pado", -99.9);
    // A usable value is put here first, to prove that erpszamito overwrites it when there is no
    // power.
    w->ouall.set("foerp2", 3.0);
    erpszamito(*w);
    for (const char* f : {"foerp1", "foerp2", "foerp3"})
        EXPECT_DOUBLE_EQ(w->ouall.value(f).toDouble(), -99.9) << f;
    EXPECT_DOUBLE_EQ(w->ouall.value("aagcsill").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(w->ouall.value("vagcsill").toDouble(), 8.0);
}

TEST(urh_erp_polarisation, horizontal_and_vertical_codes_take_the_pattern_zero)
{
    for (const char* p : {"0", "H", "h", "V", "v"})
        EXPECT_EQ(pattern_polarisation(QString::fromLatin1(p)), QStringLiteral("0")) << p;
    // Everything outside the H, V and 0 group falls to the pattern one, the empty code included.
    for (const char* p : {"1", "C", "X", "", "M"})
        EXPECT_EQ(pattern_polarisation(QString::fromLatin1(p)), QStringLiteral("1")) << p;
}

TEST_F(urh_erp, the_erp_toward_an_azimuth_is_the_power_sum_of_the_used_directions)
{
    w->ouhal.set("antpol", "V");
    // The type is padded and shorter than the stored "Yagi 5 elemes", so the lookup has to ignore
    // the spaces and accept the beginning of a name.
    w->ouall.set("anttip", " Yagi 5 ");
    // A main direction's ERP already contains the forward gain. With 30 dB at azimuth 0 the feed
    // is 30 - 10 = 20, which gives 20 sideways and 10 backwards. For two opposite directions each
    // feed is 30 - 10.043 = 19.957, and their sum sideways is about 22.967.
    struct erp_case {
        const char* what;
        double e1, a1, e2, a2, e3, a3, pirany, expected;
    } cases[] = {
        {"one direction toward itself", 30, 40, erp_none, 0, erp_none, 0, 40, 30},
        {"one direction sideways", 30, 0, erp_none, 0, erp_none, 0, 90, 30 - 10 + 0},
        {"one direction backwards", 30, 0, erp_none, 0, erp_none, 0, 180, 30 - 10 - 10},
        // Two antennas back to back: each fed with its ERP less the gain both give toward it.
        {"two opposite directions", 30, 0, 30, 180, erp_none, 0, 90,
         sum_db({30 - sum_db({10, -10}) + 0, 30 - sum_db({-10, 10}) + 0})},
        {"only the third direction used", erp_none, 0, erp_none, 0, 25, 90, 90, 25},
        {"no direction used", erp_none, 0, erp_none, 0, erp_none, 0, 90, erp_none},
    };
    for (const erp_case& c : cases) {
        directions(c.e1, c.a1, c.e2, c.a2, c.e3, c.a3);
        ui::message_recorder rec;
        EXPECT_NEAR(erpcalcul(*w, c.pirany), c.expected, 1e-6) << c.what;
        // A computed ERP, and also the result for no used direction, must come without a message
        // box.
        EXPECT_TRUE(rec.messages().isEmpty()) << c.what;
    }
}

TEST_F(urh_erp, an_unknown_type_a_missing_pattern_or_store_are_told_apart_from_a_gain)
{
    directions(30, 0);
    // V selects the pattern zero and C the pattern one. Yagi is stored only with pol 0, so C
    // doesn't find it, while Körsugárzó with C finds K2 and fails later, at its absent points.
    struct failure_case {
        const char* what;
        const char* anttip;
        const char* antpol;
        double expected;
        const char* message;
    } cases[] = {
        {"empty type", "", "V", erp_no_antenna_type, "név nem szerepel az adatbázisban"},
        {"unknown type", "Dipól", "V", erp_no_antenna_type, "Dipól név nem szerepel az adatbázisban"},
        {"type without this polarisation", "Yagi", "C", erp_no_antenna_type, "Yagi név nem szerepel"},
        {"header without points", "Körsugárzó", "C", erp_no_antenna_type, "iránykarakterisztikája nincs rögzítve"},
    };
    for (const failure_case& c : cases) {
        w->ouall.set("anttip", QString::fromUtf8(c.anttip));
        w->ouhal.set("antpol", QString::fromLatin1(c.antpol));
        ui::message_recorder rec;
        // Compared exactly, because the result is a fixed code and not a computed level.
        EXPECT_EQ(erpcalcul(*w, 90), c.expected) << c.what;
        EXPECT_TRUE(rec.saw(QString::fromUtf8(c.message))) << c.what;
    }
    // The type left by the last case would fail too, but an absent directory has to be reported
    // first and with its own code.
    w->dir_refdbf = dir.path() + QStringLiteral("/nincs/ilyen");
    ui::message_recorder rec;
    EXPECT_EQ(erpcalcul(*w, 90), erp_no_antenna_table);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs antenna adatbázis!")));
}

}  // namespace
