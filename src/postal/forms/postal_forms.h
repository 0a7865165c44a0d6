#pragma once
// The one place where the postal area's forms are registered with the form registry.

namespace qaltin::postal {

void register_forms();

}  // namespace qaltin::postal
