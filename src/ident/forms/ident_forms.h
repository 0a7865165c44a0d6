#pragma once
// The identifier area's forms in the form registry.

namespace qaltin::ident {

// "qub_kerelem": the request form, modeless.
// "qub_partner" and "qub_dolgozo": without a mode the modeless window of the menu, with
// "NEW" or "MOD" and an id a modal call that answers the saved key (0 without a save).
void register_forms();

}  // namespace qaltin::ident
