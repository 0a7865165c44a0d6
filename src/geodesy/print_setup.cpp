/*
 * Derives the output mode from the stored code, which a call without an argument leaves as it was
 * and evaluates again.
 */
#include "geodesy/print_setup.h"

namespace qaltin::geodesy {

void qevkoord_print_setup::setup_kimenet(std::optional<int> nkimenetkod)
{
    if (nkimenetkod)
        kimenetkod = *nkimenetkod;
    switch (kimenetkod) {
    case 2: kimenet = report_output::printer; break;
    case 3: kimenet = report_output::printer_with_dialog; break;
    default: kimenet = report_output::preview; break;
    }
}

}  // namespace qaltin::geodesy
