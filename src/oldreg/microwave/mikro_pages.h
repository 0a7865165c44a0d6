#pragma once
// The code boxes of the microwave window's pages: a typed code is normalised right-aligned
// (0 refused), then either searched (online search: the level's record set is shown, or an
// empty sheet that keeps the typed code) or taken as a change of the loaded record's key,
// which sets the key-change marker of its level and tells whether the new key exists. One
// level's key changes at a time: a box of another level is refused while one is pending.

#include <QString>

namespace qaltin::oldreg {

class mikro_karbantarto;

enum class mikro_code_box {
    partner_ekod,  // "Partner": `ompar.ekod`
    halozat_ekod,  // "Hálózat": `omhal.ekod`
    halozat_hkod,  // "Hálózat": `omhal.hkod`
    allomas_ekod,  // "Állomás 1": `omall.ekod`
    allomas_hkod,  // "Állomás 1": `omall.hkod`
    allomas_akod,  // "Állomás 1": `omall.akod`
};

// The box was left holding `typed`: the rule above, with the records and the marker of the
// window changed and the form redrawn through its `on_refresh`.
void code_left(mikro_karbantarto& w, mikro_code_box box, const QString& typed);

}  // namespace qaltin::oldreg
