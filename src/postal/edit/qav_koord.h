#pragma once
// The coordinates of an element's address: the four boxes (EOV X and Y in metres, WGS84
// latitude and longitude in degrees) with their ranges inside Hungary, the cleaning of a typed
// box, the warning a box gives when its value lies outside its range, and the save's rule,
// which refuses a pair outside its ranges, clears the pair of the other kind and drops the
// kind of an address without coordinates. One range test serves the box and the save.

#include <QString>

namespace qaltin::postal {

// The coordinate kind `koordtip` of an address.
inline constexpr int qav_koordtip_none = 0;
inline constexpr int qav_koordtip_eov = 1;
inline constexpr int qav_koordtip_wgs84 = 2;

enum class qav_koord_field { eov_x, eov_y, wgs_lati, wgs_longi };

// The address copy `ocim`: one field per column of `cim`.
struct qav_cim_record {
    int cimid = 0;
    int id_irszam = 0;
    QString varosresz, uhsz, hrsz;
    int koordtip = qav_koordtip_none;
    double eov_x = 0, eov_y = 0, wgs_lati = 0, wgs_longi = 0;

    double& value(qav_koord_field f);
    double value(qav_koord_field f) const;
};

// A box's bounds (both included) and the opening of its range line.
struct qav_koord_range {
    double min = 0, max = 0;
    QString opening;      // "Az EOV X értéknek [ "
    QString hemisphere;   // the line about the sign (latitude and longitude only)
};
const qav_koord_range& qav_koord_range_of(qav_koord_field f);
bool qav_koord_in_range(qav_koord_field f, double value);

// A box left with `typed` in it: empty is 0; otherwise the text trimmed, its first comma made a
// point, every character but digits and points dropped (so a sign is lost), and the number
// that the text begins with.
struct qav_koord_entry {
    QString text;  // what the box shows now
    double value = 0;
    // 0 or within the range: nothing to say.
    bool accepted = true;
};
qav_koord_entry qav_koord_clean(qav_koord_field f, const QString& typed);
// A box of the address left with `typed`: its cleaned value goes into the address, a value out
// of range after its warning ("Adatbeviteli hiba"); answers what the box shows now.
QString qav_koord_take(qav_cim_record& cim, qav_koord_field f, const QString& typed);

// The information text ("Adatbeviteli hiba") of a box left outside its range.
QString qav_koord_warning(qav_koord_field f);

// A stored value as its box shows it: EOV with 4 decimals, WGS84 with 8 (or as many as the
// window shows), empty for 0.
QString qav_koord_text(qav_koord_field f, double value, int wgs_decimals = 8);

// The save's rule on the address copy. A kind whose pair holds a value needs both values in
// their ranges (else the warning "Adat probléma" is shown and the answer names the box that
// gets the focus); then the other pair becomes 0. An address whose four values are 0 gets the
// kind 0.
enum class qav_koord_refusal { none, eov, wgs84 };
qav_koord_refusal qav_koord_save_rule(qav_cim_record& cim);

}  // namespace qaltin::postal
