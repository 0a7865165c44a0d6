/*
 * Registers the sibling databases' routines first, then the forms of the tracking part.
 */
#include "siblings/forms/siblings_forms.h"

#include "siblings/sibling_database.h"
#include "siblings/tracking/forms/qibloz_modemvezerlo.h"

namespace qaltin::siblings {

void register_forms()
{
    register_routines();
    tracking::register_tracking_forms();
}

}  // namespace qaltin::siblings
