#pragma once
// Starting from what the registry window shows: a new network sheet from the current one, a
// stored copy of a network with all its stations, a new station or a new counter station
// in memory; and the links of the station on screen to its counter stations (resolved
// from their codes, filled from a chosen station, attached by the reverse frequency pair).

#include "station/registry/registry_sheet.h"

#include <functional>

namespace qaltin::station::registry {

// The station's town, street and house number without trailing blanks, joined by ", ".
QString get_cim_from_para(const QString& cvaros, const QString& cutca, const QString& chazszam);
// The next station code: the numeric value plus one in four digits ("9999" → "0000").
QString next_station_code(const QString& allomaskod);

// "Hálózat adatlap duplikálása állomás adatlap nélkül": an unsaved copy of the network
// sheet with an empty station and no vehicle.
void dup_network_sheet(registry_sheet& sheet);

struct network_copy_result {
    bool copied = false;
    QString summary;  // the "Művelet eredménye" text; empty when nothing was copied
};
// `halozat_duplikalas`: a stored copy of the network with its stations, effective heights,
// links (those between its own stations point to the copies), cells, frequencies and
// broadcast rows, in one transaction; the copy is then shown. interrupted is asked
// between stations: a stop leaves nothing.
network_copy_result halozat_duplikalas(registry_sheet& sheet, const shell::dolgozo& worker,
                                       const std::function<bool()>& interrupted = {});

// A stored cell copied to a station with its frequencies and their broadcast rows (and,
// with_radiation, its radiation rows), inside the caller's transaction: the new cell's id.
struct cell_copy_counts {
    qint64 cells = 0, frequencies = 0, broadcast = 0, radiation = 0;
};
result<qint64> copy_stored_cell(const registry_session& session, QVariantMap cell, qint64 siteid, bool with_radiation,
                                cell_copy_counts& counts);

// `dup_site_in_memory`: a new station of the network with the next code, the same links,
// cells and frequencies under new temporary ids.
void dup_site_in_memory(registry_sheet& sheet);
// `dup_site_ellenall_in_memory`: a new station linked to the current one, its directions
// reversed and its frequency pairs swapped; false (told) when a channel name cannot be read,
// and the sheet stays as it was.
bool dup_site_ellenall_in_memory(registry_sheet& sheet);

// `tsk_seek_ellensitedata`: resolves the link row from its four codes; a lookup that cannot
// be read is told, and the row stays as it was.
void tsk_seek_ellensitedata(registry_sheet& sheet, int link_index);
// `store_memvar_of_tmpsitekapcsolat`: a link row filled from a station, its network and the
// network's owner.
sheet_row store_memvar_of_tmpsitekapcsolat(const QVariantMap& partner, const QVariantMap& network,
                                           const QVariantMap& site, qint64 siteid);
// `fill_haloellenall`: attaches every other station of the network that works on the
// reverse of a shown frequency pair, each once and never one already listed: -1 (the query
// failed), 0 (nothing to attach) or 1.
int fill_haloellenall(registry_sheet& sheet);

}  // namespace qaltin::station::registry
