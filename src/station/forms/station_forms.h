#pragma once
// The one place where the station area's forms are registered: the registers, the antenna
// register and the datasheet forms with the form registry, and the equipment register's
// call of the antenna register.

namespace qaltin::station {

void register_forms();

}  // namespace qaltin::station
