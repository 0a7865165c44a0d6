/*
 * Evaluates closed-form decibel formulas and settles the starting pair of watts and dBW. No state
 * is kept, and the logarithms take their arguments unchecked, so distances, frequencies, heights
 * and watts must be above 0.
 */
#include "geodesy/calc_logic.h"

#include "geodesy/terrain/run_context.h"
#include "shell/app_context.h"

#include <cmath>

namespace qaltin::geodesy {

// 10 km at 100 MHz gives a product of 1000, so 28.14 + 60 = 88.14 dB.
double szabadteri_csillapitas(double d_km, double f_mhz)
{
    return 28.14 + 20 * std::log10(d_km * f_mhz);
}

// 10 km with heights of 100 m and 10 m leaves 100 / 100 / 10 = 0.1, so 115.7 - 20 = 95.7 dB.
double sikfold_csillapitas(double d_km, double h1_m, double h2_m)
{
    return 115.7 + 20 * std::log10(d_km * d_km / h1_m / h2_m);
}

double w_to_dbw(double w)
{
    return 10 * std::log10(w);
}

double dbw_to_w(double dbw)
{
    return std::pow(10.0, dbw / 10);
}

power_start power_init(const QVariant& value, const QString& unit)
{
    power_start s;
    if (!terrain::is_number(value))
        return s;
    double v = value.toDouble();
    // Every other unit, an empty one included, is read as watts.
    if (unit.trimmed().compare(QStringLiteral("dBW"), Qt::CaseInsensitive) == 0) {
        if (v > 80 || v < -40) {
            s.warning = v > 80 ? QStringLiteral("Túl nagy a megadott teljesítmény!")
                               : QStringLiteral("Túl kicsi a megadott teljesítmény!");
            // 0 dBW is exactly 1 W. The limits 80 and -40 themselves are accepted.
            v = 0;
        }
        s.dbw = v;
        s.w = dbw_to_w(v);
        return s;
    }
    // Zero is refused as well, because its logarithm is not finite.
    if (v <= 0) {
        s.warning = QStringLiteral("Nem lehet a teljesítmény kisebb, mint 0!");
        v = 1;
    }
    s.w = v;
    s.dbw = w_to_dbw(v);
    return s;
}

QString negative_power_warning()
{
    return QStringLiteral("Ön már hallott negatív teljesítményről?!") + shell::str_crlf +
           QStringLiteral("Ha igen hívja fel a fejlesztőt és győzzék meg egymást!");
}

QString too_large_dbw_warning()
{
    return QStringLiteral("Túl nagy értéket adott meg!") + shell::str_crlf +
           QStringLiteral("Javaslom adjon meg 30-cal kevesebbet, ") + shell::str_crlf +
           QStringLiteral("majd a kapott [W] eredményt szorozza meg 1000-zel.");
}

const QList<eu_band>& eu_bands()
{
    static const QList<eu_band> bands{
        {QStringLiteral("5 MHz : "), 5},        {QStringLiteral("10-400 MHz : "), 160},
        {QStringLiteral("450 MHz : "), 450},    {QStringLiteral("950 MHz : "), 950},
        {QStringLiteral("1800 MHz : "), 1800},  {QStringLiteral(">7000 MHz : "), 70000},
    };
    return bands;
}

}  // namespace qaltin::geodesy
