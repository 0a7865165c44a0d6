/*
 * Builds the zone list for one weight band and turns the dialog's numbers into texts and back.
 * qav_zona_offer_for fills `offered` and `positions` in step, so the chosen 1-based index leads
 * back to the zone in the provider's list. At "Ok", qav_zonaar_number reads the boxes and
 * qav_zonaar_check judges the numbers.
 */
#include "postal/prices/qav_termek_zona.h"

#include "postal/prices/qav_termek_sav.h"

namespace qaltin::postal {

bool qav_zona_is_fixed_name(const QString& zonadefnev)
{
    return zonadefnev.trimmed() == u"Magyarország";
}

bool qav_zona_is_fixed(const qav_termek_zonadef& z)
{
    return z.fixonlyhun || qav_zona_is_fixed_name(z.zonadefnev);
}

qav_zona_offer qav_zona_offer_for(const QList<qav_termek_zonadef>& zones, const QList<qav_zona_used>& used, int changed, double ar,
                                  double afakulcs)
{
    qav_zona_offer offer;
    if (zones.isEmpty()) {
        offer.code = -101;
        return offer;
    }
    // A `changed` outside `used` counts as adding, which also keeps the index below in range.
    const bool changing = changed >= 0 && changed < used.size();
    const int own = changing ? used[changed].zonadefid : 0;
    // The fixed zone stands alone: it is offered for a band's first zone and for its only one.
    const bool fixed_allowed = changing ? used.size() == 1 : used.isEmpty();
    for (int i = 0; i < zones.size(); ++i) {
        const qav_termek_zonadef& z = zones[i];
        bool taken = false;
        for (int u = 0; u < used.size(); ++u)
            if (u != changed && used[u].zonadefid == z.zonadefid)
                taken = true;
        if (taken || (!fixed_allowed && qav_zona_is_fixed(z)))
            continue;
        // Set before the zone is appended: with two zones already offered, the row's own becomes
        // 3.
        if (changing && z.zonadefid == own)
            offer.values.index = int(offer.positions.size()) + 1;
        offer.values.offered << z;
        offer.positions << i;
    }
    if (offer.positions.isEmpty()) {
        offer.code = -102;
        return offer;
    }
    // Unlike the VAT rate, a price of 0 counts as none and goes as -1.
    offer.values.ar = ar > 0 ? ar : -1;
    // A stored rate of 0 is a rate: only a missing one goes as none.
    offer.values.afakulcs = afakulcs >= 0 ? afakulcs : -1;
    return offer;
}

QString qav_zonaar_price_text(double ar)
{
    return QString::number(ar > 0 ? ar : 0.0, 'f', 5);
}

QString qav_zonaar_vat_text(double afakulcs)
{
    return QString::number(afakulcs, 'f', 2);
}

double qav_zonaar_number(const QString& text)
{
    const QString t = text.trimmed();
    // The sign is taken off and put back here, as qav_sav_number reads only digits and a point;
    // "-5" must reach qav_zonaar_check as negative.
    if (t.startsWith(u'-'))
        return -qav_sav_number(t.mid(1));
    return qav_sav_number(t);
}

std::optional<QString> qav_zonaar_check(double ar, double afakulcs)
{
    if (ar < 0)
        return QStringLiteral("A szolgáltatás ára nem lehet negatív érték!");
    if (afakulcs < 0)
        return QStringLiteral("Az ÁFA kulcs nem lehet negatív érték!");
    return std::nullopt;
}

}  // namespace qaltin::postal
