#pragma once
// The derived values of the microwave window's station pages: the receive frequency and
// channel name paired with a typed transmit frequency, the channel-name list and a chosen
// name's frequencies, the hop length and azimuth from the two ends' EOV coordinates, the
// coordinates a converter answered, and the site height from the terrain model. They change
// only the sheet (`omall`, `csatnev`); the save writes them.

#include "geodesy/terrain/dtm_vez.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qaltin::oldreg {

class mikro_karbantarto;

// The transmit frequency box was left: a receive frequency of 0 is paired (a channel entry of
// the transmit frequency, else the 3400–3600 MHz band's other half), a set one only renamed.
void afr_left(mikro_karbantarto& w);
// The receive frequency box was left: the channel name of the pair.
void vfr_left(mikro_karbantarto& w);

// The names of the channel entries with a frequency above 1000 MHz, ascending, once each.
QStringList channel_names(mikro_karbantarto& w);
// A name chosen from the list: both frequencies of its first entry; false when none has it.
bool channel_chosen(mikro_karbantarto& w, const QString& name);

// "Ök.táv.:" and "Azimuth :": false (with a bell) while a coordinate of either end is below 1.
bool hop_length(mikro_karbantarto& w);
bool azimuth(mikro_karbantarto& w);

// The converter's answer "X, Y" for this end or the far end; false when it is empty or
// outside X 32000–400000, Y 400000–999000 (nothing changes then).
bool converted_coordinates(mikro_karbantarto& w, bool far_end, const QString& answer);

// "Tf. mag.: ": the terrain model's height at the station's coordinates. A failure shows the
// model's text and keeps the height the sheet had.
using terrain_point = std::function<geodesy::terrain::dtm_vez_result(geodesy::eov_point)>;
bool site_height(mikro_karbantarto& w, const terrain_point& terrain = {});

}  // namespace qaltin::oldreg
