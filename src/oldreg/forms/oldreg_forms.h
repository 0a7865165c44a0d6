#pragma once
// The old registries' part of the program's start: their routines in the routine library and
// their forms in the form registry.

namespace qaltin::oldreg {

void register_forms();

}  // namespace qaltin::oldreg
