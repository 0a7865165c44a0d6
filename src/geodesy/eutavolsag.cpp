/*
 * Computes the distance at which a transmitter's field strength falls to the reference level of
 * its frequency, and formats it.
 */
#include "geodesy/eutavolsag.h"

#include "platform/text/text.h"

#include <cmath>

namespace qaltin::geodesy {

double get_vonhat_dbuvm(double f_mhz)
{
    if (f_mhz > 2000)
        return 61;
    if (f_mhz > 400)
        return 1.375 * std::sqrt(f_mhz);
    if (f_mhz > 10)
        return 28;
    if (f_mhz > 1)
        return 87 / std::sqrt(f_mhz);
    return 87;
}

result<double> eutavolsag(int muvelet, double f_mhz, double p_dbw)
{
    if (muvelet != 1)
        return result<double>::failure(
            QStringLiteral("Ilyen hívási paraméterrel nem tudom kiszámítani az eü távolságot!"));
    // The negated comparison also refuses NaN.
    if (!(f_mhz >= 0.1))
        return result<double>::failure(QStringLiteral("Ilyen alacsony frekvenciára nem oktatott ki a gazdám!"));
    if (!(p_dbw >= -99))
        return result<double>::failure(QStringLiteral("Ilyen alacsony teljesítményre nincs mit számolni!"));
    // V/m becomes dBµV/m by adding 120. At 100 MHz, 28 V/m is 148.94; with 30 dBW the exponent is
    // 13.68 / 20, giving about 4.83 m.
    const double level_dbuvm = 20 * std::log10(get_vonhat_dbuvm(f_mhz)) + 120;
    return std::pow(10.0, (p_dbw + 132.6232278139532355 - level_dbuvm) / 20);
}

QString eutavolsag_text(const result<double>& distance)
{
    return distance ? text::format_number(*distance, 3) : QStringLiteral("n/a");
}

}  // namespace qaltin::geodesy
