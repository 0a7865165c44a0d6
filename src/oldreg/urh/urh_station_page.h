#pragma once
// The station and tower pages' rules: the leave checks of the four station key fields (online
// search or key change by the window's "OnLine keresés" box), the EOV position taken from
// the converter, the site and effective heights from the terrain model, the transmit
// branch's total loss typed directly, the antenna taken from the pick list and the jump to a
// transmit frequency; the second page's coordination rows and repeater codes and the tower
// page's averages. The form has stored the typed value in `ouall` before a check runs.

#include <QString>

#include <optional>

namespace qaltin::oldreg {

class urh_karbantarto;

void leave_aekod(urh_karbantarto& w);
void leave_aeszam(urh_karbantarto& w);
void leave_ahkod(urh_karbantarto& w);
// False when the station code 0 was typed: the field is blank and the focus stays in it.
bool leave_aakod(urh_karbantarto& w);

// "K", eight digits from the clock and "/2001", unique among the stored document numbers.
QString generated_aeszam(urh_karbantarto& w);

// The converter's answer "X,Y": taken only for 32000 ≤ X ≤ 400000 and 400000 ≤ Y ≤ 999000.
bool take_converted_eov(urh_karbantarto& w, const QString& answer);

// `tfmag` from the terrain model at the station's position; a failure keeps it and shows the
// model's error as a status text. False on a failure.
bool read_site_height(urh_karbantarto& w);
// `foheff`n (1 … 3) toward `foir`n over 15000 m in steps of 200 m with `antmag`; a failure
// leaves it and answers the model's error text, empty on success.
QString read_main_heff(urh_karbantarto& w, int n);

// `AAGCSILL` typed directly: the power below -99 clears the three ERPs, else `foerp1` is the
// power less the total.
void leave_aagcsill(urh_karbantarto& w);
// The losses, the gain and the power: `erpszamito`.
void leave_loss(urh_karbantarto& w);

// The antenna chosen from the pick list: its type, "ND" for a main gain of 0, the gain over a
// half-wave dipole (2.1 dB less when the row is not dipole-referenced), then `erpszamito`.
void take_antenna(urh_karbantarto& w, const QString& anttipus, double fo_g, int ref_dipol);

// Stands on the first frequency row at or after `mhz` in transmit-then-receive order (the
// last row past every one) and shows its station; false when there are no rows.
bool jump_to_frequency(urh_karbantarto& w, double mhz);

// A repeater's code field ("fbekod"n 4 wide, "fbhkod"n and "fbakod"n 3 wide) right-aligned;
// false when it reads as 0 (also a text that is no number): blank, the focus stays.
bool leave_repeater_code(urh_karbantarto& w, const QString& field, int width);

// Coordination row n (1 … 5): `szheff`n toward `szir`n from the terrain model, then `szerp`n
// from `erpcalcul` when that is above -99.9. Answers the model's error text, empty on success.
QString read_coordination(urh_karbantarto& w, int n);

class urhtorony;
// The tower's averages over the directions that hold a value: the effective heights above 0
// (m) and the ERPs above -99 turned into watts; nothing when no direction holds one.
std::optional<double> average_heff(const urhtorony& tower);
std::optional<double> average_erp_watts(const urhtorony& tower);

}  // namespace qaltin::oldreg
