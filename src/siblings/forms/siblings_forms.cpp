#include "siblings/forms/siblings_forms.h"

#include "siblings/sibling_database.h"

namespace qaltin::siblings {

void register_forms()
{
    register_routines();
}

}  // namespace qaltin::siblings
