/*
 * Fills in the shared scope dialog for a microwave delete: the text comes from where the window
 * stands, the five captions run from the whole partner down to the antenna, and
 * mikro_scope_station goes along as the default.
 */
#include "oldreg/microwave/forms/mikro_confirm_del.h"

#include "oldreg/forms/scope_dialog.h"
#include "oldreg/microwave/mikro_rogzites.h"

namespace qaltin::oldreg {

int mikro_confirm_del(QWidget* parent, const mikro_karbantarto& window)
{
    return scope_confirm_del(parent, {"mikro_confirm_del",
                                      mikro_confirm_del_text(window),
                                      {"A partner összes hálózata, állomása", "A hálózat összes állomása", "Az állomás adatok",
                                       "Berendezés adatok", "Antenna adatok"},
                                      mikro_scope_station,
                                      170,
                                      false});
}

}  // namespace qaltin::oldreg
