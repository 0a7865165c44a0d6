#pragma once
// The sibling applications' part of the program: their database routines join the routine
// library, and the tracking modem's window is opened by name (`qibloz_modemvezerlo`).

namespace qaltin::siblings {

void register_forms();

}  // namespace qaltin::siblings
