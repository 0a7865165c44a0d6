#pragma once
// The VHF/UHF station's losses and ERPs: the transmit and receive totals kept in step with
// the itemised filters, cable and antenna gain (what the stored totals held beyond them is
// carried on), and the ERP toward any azimuth as the power sum over up to three antennas of
// the station's type, one toward each used main direction, fed with equal power. The gains
// come from the reference directory's antenna pattern store.

#include "geodesy/antenna_pattern.h"

#include <QString>

namespace qaltin::oldreg {

class urh_karbantarto;
class urhallomas;

inline constexpr double erp_none = -99.9;
inline constexpr double erp_no_antenna_table = -1001;
inline constexpr double erp_no_antenna_type = -1002;

// `erpszamito`: `aagcsill`, `vagcsill` and `foerp1` of the station on screen from its
// itemised losses and the stored totals; a transmitter power below -99 clears the ERPs.
void erpszamito(urh_karbantarto& w);

// The polarisation of the pattern a licence's `antpol` selects: "0" for "0", "H", "h", "V"
// and "v", else "1".
QString pattern_polarisation(const QString& antpol);

// The up to three main directions of a station: ERP (dBW, -99.9 unused) and azimuth.
struct main_directions {
    double erp[3] = {erp_none, erp_none, erp_none};
    double azimuth[3] = {0, 0, 0};
};
main_directions main_directions_of(const urhallomas& station);

// The ERP toward `pirany` over the used directions with the pattern (code, polarisation) in
// the horizontal plane: -99.9 when no direction is used, -1002 when a gain has no pattern.
double erp_toward(const geodesy::antenna_store& store, const QString& akod, const QString& pol, const main_directions& d,
                  double pirany, const QString& sik = QStringLiteral("0"));

// The pattern code of the first antenna whose type begins with `anttip` (surrounding blanks
// cut) in the polarisation, in code order; empty when there is none or `anttip` is empty.
QString antenna_code_of_type(const geodesy::antenna_store& store, const QString& anttip, const QString& pol);

// `erpcalcul`: the ERP of the station on screen toward `pirany` with the antenna store of
// the window's reference directory; -1001 after its message when the store cannot be
// opened, -1002 after its message when the antenna type is unknown or has no pattern.
double erpcalcul(urh_karbantarto& w, double pirany);

}  // namespace qaltin::oldreg
