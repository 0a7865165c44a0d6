#pragma once
// The two range dialogs of the product window without their widgets: the range editor of a
// km price row (or of limits alone) and the upper limit of a new weight band. Their values go
// in and come back in one struct; the checks of "Ok" answer the refusal and where the focus
// goes, in the dialog's order.

#include <QString>

#include <optional>

namespace qaltin::postal {

// What `termek_sav_ertekszerkeszto` edits: a negative price asks for the limits only.
struct qav_sav_values {
    int also = 0;
    int felso = 0;
    double ar = 0;
    int fixar = 1;  // 1 fixed price for the whole range, 2 price per km
    double afakulcs = 27;
    bool operator==(const qav_sav_values&) const = default;
};

// The unit label of a price kind: "Ft" or "Ft/km".
QString qav_sav_unit(int fixar);

// A price or VAT text as the box leaves it: trimmed, its first comma a point, and only digits
// and points kept (no sign survives).
QString qav_sav_clean(const QString& text);
// The number of such a text: its leading digits and first point; an empty text is 0.
double qav_sav_number(const QString& text);

// Prices, fees, VAT rates and hours are stored with five decimals, as the XML documents
// write them. A box's number with more (trailing zeros aside) is refused, never rounded: the
// status text that says so (`what` names the box), or nothing.
inline constexpr int qav_price_decimals = 5;
std::optional<QString> qav_decimals_refusal(const QString& text, const QString& what);

enum class qav_sav_focus { none, also, felso, afakulcs };
struct qav_sav_refusal {
    QString text;
    qav_sav_focus focus = qav_sav_focus::none;
};

// "Ok" of the range editor: nothing when the values pass (both ends of the interval allowed).
std::optional<qav_sav_refusal> qav_sav_check(int limit_min, int limit_max, const qav_sav_values& v);

// The new band dialog: its proposal (the whole midpoint) and its check (from the lower limit
// plus 1 to the maximum; the refusal's text otherwise).
int qav_sav_ujhatar_proposal(int lower, int maximum);
std::optional<QString> qav_sav_ujhatar_check(int lower, int maximum, int value);

}  // namespace qaltin::postal
