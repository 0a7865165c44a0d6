#pragma once
// The partner, licence and first station pages' rules: the code normaliser, the leave checks of the key
// fields (online search or key change by the window's "OnLine keresés" box) and of the
// checked fields, and the generated document numbers (urh_station_page.h: the station page). The form has already stored the typed
// value in the bound record when a leave check runs; it redraws its fields afterwards.

#include "oldreg/urh/urh_station_page.h"

#include <QString>

namespace qaltin::oldreg {

class urh_karbantarto;

enum class code_kind { partner, network, station };

// A code as the registry stores it: a non-blank entry read as a number (its leading numeric
// part, rounded), right-aligned in `width`; 0 gives its status text and a blank field.
// (for a station code with a bell).
QString normalize_code(const QString& entry, int width, code_kind kind);

void leave_pekod(urh_karbantarto& w);
void leave_eekod(urh_karbantarto& w);
void leave_ehkod(urh_karbantarto& w);
void leave_eeszam(urh_karbantarto& w);
void leave_etipus(urh_karbantarto& w);
void leave_fiz_ekod(urh_karbantarto& w);
void leave_antpol(urh_karbantarto& w);

// "K", eight digits from the clock and "/99", unique among the document numbers stored in
// the licence and station tables.
QString generated_eeszam(urh_karbantarto& w);

// The licence key (partner code, network code, document number) as the `ehsz` tag joins it.
QString licence_key(const QString& eekod, const QString& ehkod, const QString& eeszam);

}  // namespace qaltin::oldreg
