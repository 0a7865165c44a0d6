#pragma once
// The zone prices of a weight band without widgets: which of the provider's zones the zone
// picker offers for a band (a zone at most once in a band, the fixed zone "Magyarország" only
// as a band's one zone), and the texts and the "Ok" check of the zone-and-price dialog. What
// the dialog gets and gives back travels in one struct.

#include <QList>
#include <QString>

#include <optional>

namespace qaltin::postal {

// A zone of the provider (`ascr_zonadef`, in name order).
struct qav_termek_zonadef {
    QString zonadefnev;
    bool fixonlyhun = false;
    int zonadefid = 0;
    bool operator==(const qav_termek_zonadef&) const = default;
};

// The fixed home zone: flagged so, or named "Magyarország".
bool qav_zona_is_fixed(const qav_termek_zonadef& z);
bool qav_zona_is_fixed_name(const QString& zonadefnev);

// What the zone-and-price dialog edits: the zones offered, the one chosen (1-based position
// among them), the net price (not positive: none) and the VAT rate (negative: none).
struct qav_zonaar_values {
    QList<qav_termek_zonadef> offered;
    int index = 1;
    double ar = -1;
    double afakulcs = 27;
};

// A zone row already in the band: its zone id and name.
struct qav_zona_used {
    int zonadefid = 0;
    QString zonadefnev;
};

// The picker's offer for a band. `used` are the band's zone rows, `changed` the position in
// `used` of the row being changed (-1: a zone is added); `ar` and `afakulcs` the row's values
// (adding: price -1, VAT 27). The answer is -101 when the provider has no zone, -102 when no
// zone is left, otherwise 0 with the dialog's values and, for each offered zone, its
// position in `zones`.
struct qav_zona_offer {
    int code = 0;
    qav_zonaar_values values;
    QList<int> positions;
};
qav_zona_offer qav_zona_offer_for(const QList<qav_termek_zonadef>& zones, const QList<qav_zona_used>& used, int changed, double ar,
                                  double afakulcs);

// The dialog's opening texts: the price with five decimals (none shown as zero), the VAT rate
// with two (a negative one as it is).
QString qav_zonaar_price_text(double ar);
QString qav_zonaar_vat_text(double afakulcs);
// A box's number at "Ok": a text the user never left may still carry its sign.
double qav_zonaar_number(const QString& text);
// "Ok": the refusal's text (title "Adat hiba"), or nothing.
std::optional<QString> qav_zonaar_check(double ar, double afakulcs);

}  // namespace qaltin::postal
