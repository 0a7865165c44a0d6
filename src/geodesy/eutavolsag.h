#pragma once
// The health-limit distance: how far from a transmitter of a given radiated power the field
// strength stays above the public-exposure reference level of its frequency. Shown by the
// power-conversion form, the safety-distance datasheet and the station registry.

#include "platform/result.h"

#include <QString>

namespace qaltin::geodesy {

// The reference level of the electric field, V/m, at a frequency in MHz (0.1 MHz and up).
double get_vonhat_dbuvm(double f_mhz);

// Operation 1 (the only one), frequency in MHz, power in dBW: the distance in metres. A call
// it cannot answer (another operation, a frequency below 0.1 MHz, a power below −99 dBW)
// fails with the text the caller shows as a status; it never answers a made-up distance.
result<double> eutavolsag(int muvelet, double f_mhz, double p_dbw);

// The distance with three decimals, or "n/a" when it could not be computed.
QString eutavolsag_text(const result<double>& distance);

}  // namespace qaltin::geodesy
