#include "oldreg/forms/oldreg_forms.h"

#include "oldreg/free_tables.h"

namespace qaltin::oldreg {

void register_forms()
{
    register_routines();
}

}  // namespace qaltin::oldreg
