// The conversion's frequencies and operating periods.
#include "station/exchange/qelmo2_conversion.h"

namespace qaltin::station::exchange::qelmo2_detail {

QString urh_conversion::period(const old_row& r, const char* f, const QString& where)
{
    bool bad = false;
    const QString v = qelmo2_period(txt(r, f), bad);
    if (bad)
        log_.detail(5, QStringLiteral("Érvénytelen időszak (%1 = \"%2\") üresen marad. %3").arg(QLatin1String(f), txt(r, f), where));
    return v;
}


// A frequency row of the cell; the bandwidth (kHz on the site, Hz here) only on the directions
// that have a frequency.
bool conversion_base::frequency(qint64 cellaid, double afr, double vfr, int frhj, double savszkhz, const QVariantMap& more)
{
    QVariantMap row = blank(QStringLiteral("frekvencia"));
    row.insert(more);
    const auto set = setter(row);
    set("cellaid", cellaid);
    set("afr", afr);
    set("vfr", vfr);
    set("frhj", frhj);
    set("txsavsz", afr > 0 ? std::llround(savszkhz * 1000) : 0);
    set("rxsavsz", vfr > 0 ? std::llround(savszkhz * 1000) : 0);
    return insert(QStringLiteral("frekvencia"), row, QStringLiteral("Sikertelen frekvencia mentés!")) > 0;
}

}  // namespace qaltin::station::exchange::qelmo2_detail
