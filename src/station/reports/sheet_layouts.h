#pragma once
// The datasheet layouts of the station registry, on A4 with Hungarian captions. Their
// fields are the names the printing run gives the values of each row.

#include "platform/report/layout.h"

namespace qaltin::station {

report::layout qevrep_halozat();
report::layout qevrep_site(bool broadcast);
report::layout qevrep_antenna();
report::layout qevrep_berendezes();
report::layout qevrep_egeszsegugyitavolsag();
report::layout qevrep_umtsdijtabla();
report::layout qevrep_sitelist();

}  // namespace qaltin::station
