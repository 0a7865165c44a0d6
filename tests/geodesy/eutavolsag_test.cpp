// The health-limit distances at the frequency bands, computed without a form.

#include "geodesy/calc_logic.h"
#include "geodesy/eutavolsag.h"
#include "platform/text/text.h"

#include "common/qstring_print.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qaltin::geodesy {
namespace {

TEST(CalcFormsEutavolsag, DistancesAtTheSixFrequencies)
{
    // Both lists run in the order of eu_bands(), because the loop pairs them by index. The last
    // argument is power in dBW: 30 dBW is 1000 times the power of 0 dBW, and distance grows with
    // its square root, about 31.6 times, so 0.110 becomes 3.476.
    const QStringList at_1w{"0.110", "0.153", "0.147", "0.101", "0.073", "0.070"};
    const QStringList at_30dbw{"3.476", "4.831", "4.637", "3.192", "2.319", "2.217"};
    for (int i = 0; i < eu_bands().size(); ++i) {
        EXPECT_EQ(eutavolsag_text(eutavolsag(1, eu_bands()[i].f_mhz, 0)), at_1w[i]) << i;
        EXPECT_EQ(eutavolsag_text(eutavolsag(1, eu_bands()[i].f_mhz, 30)), at_30dbw[i]) << i;
    }
}

TEST(CalcFormsEutavolsag, ReferenceLevelBandEdges)
{
    const struct {
        double f, e;
    } cases[] = {{0.1, 87},          {1, 87},       {10, 87 / std::sqrt(10.0)},
                 {10.0001, 28},      {400, 28},     {400.0001, 1.375 * std::sqrt(400.0001)},
                 {2000, 1.375 * std::sqrt(2000.0)}, {2000.0001, 61}};
    // Each edge belongs to the band below it: 10 still follows 87 / sqrt(f), giving 27.51 and not
    // 28, while 10.0001 gives 28. Likewise 400 stays at 28 and 2000 at 61.49.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(get_vonhat_dbuvm(c.f), c.e) << c.f;
    EXPECT_NEAR(get_vonhat_dbuvm(10), 27.51, 0.005);
    EXPECT_NEAR(get_vonhat_dbuvm(2000), 61.49, 0.005);
}

TEST(CalcFormsEutavolsag, RefusalsAreNotDistances)
{
    const struct {
        int op;
        double f, p;
        QString text;
    } cases[] = {
        {2, 450, 0, QStringLiteral("Ilyen hívási paraméterrel nem tudom kiszámítani az eü távolságot!")},
        {1, 0.09, 0, QStringLiteral("Ilyen alacsony frekvenciára nem oktatott ki a gazdám!")},
        {1, 450, -99.5, QStringLiteral("Ilyen alacsony teljesítményre nincs mit számolni!")},
    };
    for (const auto& c : cases) {
        const result<double> d = eutavolsag(c.op, c.f, c.p);
        EXPECT_FALSE(d.ok());
        EXPECT_EQ(d.error(), c.text);
        EXPECT_EQ(eutavolsag_text(d), QStringLiteral("n/a"));
    }
    // The lowest accepted frequency and power used here; 0.09 and -99.5 above fall just outside
    // and are refused.
    EXPECT_TRUE(eutavolsag(1, 0.1, -99).ok());
}

}  // namespace
}  // namespace qaltin::geodesy
