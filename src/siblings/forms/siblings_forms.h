#pragma once
// The sibling applications' part of the program: their database routines join the routine
// library.

namespace qaltin::siblings {

void register_forms();

}  // namespace qaltin::siblings
