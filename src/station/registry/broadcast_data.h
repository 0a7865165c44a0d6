#pragma once
// The broadcast frequency of the current cell as the broadcast sub-pages edit it, without
// widgets: the new frequency of a cell that has none, its technical, coordination and
// programme values written into `otmpfr` and the frequency row together, the programme
// provider by code, by choice or unlinked, and the airtime boxes' ranges. The save chain
// stores the row with its `frekvencia_bc` columns.

#include "station/registry/registry_sheet.h"

#include <QString>
#include <QVariant>

namespace qaltin::station::registry {

// "Frekvencia felvitel..." shows while the current frequency is none.
bool needs_broadcast_frequency(const registry_sheet& sheet);
// The button: a frequency of the current cell (a station without cells gets a cell first),
// with no provider. False when nothing was added.
bool new_broadcast_frequency(registry_sheet& sheet);

// A value of the current frequency: into `otmpfr` and its row, a text cut to the column's
// width ("XYZ" in the two-character reception mode stays "XY").
void set_broadcast_value(registry_sheet& sheet, const QString& field, const QVariant& value);
// The values the sub-pages show: the current frequency's row, else `otmpfr`.
QVariantMap broadcast_values(const registry_sheet& sheet);

// The provider code box left: empty keeps the provider; a code ("42" → "000042") of a
// partner sets it; another clears it (`pid_prg` 0) with "Ilyen partnerkód még nem létezik!".
void provider_by_code(registry_sheet& sheet, const QString& typed);
// A chosen or new partner becomes the provider (0: none); false (told) when the partner
// cannot be read, and the provider stays.
bool set_provider(registry_sheet& sheet, qint64 partnerid);
// The pick list starts with the licence holders.
QVariantMap provider_preset(const registry_sheet& sheet);

// The daily airtime as hours.minutes: a start of 0 to 23.59, an end of 0 to 24.00, minutes
// below 60 (12.75 is no time). The range message of a refused value, empty when accepted.
QString airtime_refusal(double value, bool end);
// The label clicks: the whole day, and the programme's language.
void whole_day(registry_sheet& sheet);
void hungarian_programme(registry_sheet& sheet);

}  // namespace qaltin::station::registry
