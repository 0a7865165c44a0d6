#pragma once
// The station's frequencies as the cell page's grid and the broadcast sub-pages edit them,
// without widgets: a new frequency in the current cell, the channel-name lookup and the
// typical duplex partner as a frequency is typed, the Budapest-area hint of the usage code,
// removal and delete marks, and the coordination records of a frequency. Frequencies are
// compared in whole micro-megahertz and bandwidths in whole hertz, so 150, 150.0 and
// 150.000000 are one frequency.

#include "station/registry/registry_sheet.h"

#include <QStringList>

#include <optional>

namespace qaltin::station::registry {

qint64 micro_mhz(double mhz);
qint64 hertz_of_khz(double khz);

// A key of the channel-name table's `avfr` order: the transmit frequency, then maybe the
// receive frequency, then maybe the transmit bandwidth. A channel matches when its key
// begins with this one.
struct channel_key {
    qint64 afr = 0;                    // micro-MHz
    std::optional<qint64> vfr;         // micro-MHz
    std::optional<qint64> txsavsz_hz;  // Hz
    // As the order writes it: each frequency in 12 characters with 6 decimals, the bandwidth
    // as a whole number right-aligned in 10 ("  150.000000  154.600000     12500").
    QString text() const;
};
// The key of a typed pair: the row's transmit bandwidth when above 0, else the station's
// when above 0, else none.
channel_key pair_key(const QVariantMap& row, const QVariantMap& site);

struct channel_row {
    QString csatnev;
    double afr = 0, vfr = 0;
    int frhj = 0;
    double txsavszkhz = 0, rxsavszkhz = 0;
};
// The first channel of the key in the table's order; nullopt when none. A channel table
// that cannot be read is a failure naming it (the lookups of typed frequencies then tell it,
// and leave the row as it was).
result<std::optional<channel_row>> find_channel(const db::database& db, const channel_key& key);
// The first channel of this name; nullopt when none.
result<std::optional<channel_row>> find_channel_named(const db::database& db, const QString& name);
// Every channel name in name order, for the grid's drop-down.
result<QStringList> channel_names(const db::database& db);

// The first frequency of a station has the id -2, the next -3, ...
qint64 next_frequency_id(const registry_sheet& sheet);

// Which page adds the frequency: the refusal of an undecided cell says it its own way.
enum class frequency_origin { grid, broadcast };
// A new frequency in the current cell (a lone live cell becomes current, a station without
// cells gets one first); it becomes `otmpfr`. Answers its index in the sheet's frequencies,
// -1 when nothing was added (several cells and none chosen: the message shown).
int add_frequency(registry_sheet& sheet, frequency_origin origin);
// The current cell sends nothing (its power is -999 or less): a new frequency starts in Rx.
bool current_cell_receive_only(const registry_sheet& sheet);

// The row `otmpfr` copies, -1 when none is in the sheet.
int current_frequency(const registry_sheet& sheet);

// The grid's edits of row i; each keeps `otmpfr` equal to the row when it is the current one.
// A value typed into a column: text cut to the column's width, numbers to its decimals.
void set_frequency_value(registry_sheet& sheet, int i, const QString& field, const QVariant& value);
// Leaving the transmit frequency: the channel of the frequency, else the typical duplex
// partner as receive frequency (while that is 0), else the channel name cleared.
void transmit_left(registry_sheet& sheet, int i);
// Leaving the receive frequency: the channel of the pair, else the channel name cleared.
void receive_left(registry_sheet& sheet, int i);
// "s" in the receive frequency: a simplex channel, when the transmit frequency is above 0.
bool simplex(registry_sheet& sheet, int i);
// "Adó-Vevő frekvencia fordítása": the pair swapped, then looked up as a transmit frequency.
void swap_pair(registry_sheet& sheet, int i);
// Leaving the transmit bandwidth: a receive bandwidth of 0 takes it.
void tx_bandwidth_left(registry_sheet& sheet, int i);
// Leaving the usage code: the hint of the Budapest-area rule in a box that closes itself
// after 2000 ms; the code is always kept. Answers the hint (empty: none).
QString usage_left(const registry_sheet& sheet, int i);
// A channel name chosen: its row fills the pair, the usage and both bandwidths; an empty
// choice changes nothing and a name of no channel stays as typed.
void channel_chosen(registry_sheet& sheet, int i, const QString& name);

// "Frekvencia törlése": the row leaves the grid; the save deletes it.
void remove_frequency(registry_sheet& sheet, int i);
// The delete mark of a row still shown: gone for the save while it is set.
bool delete_marked(const sheet_row& row);
void toggle_delete_mark(registry_sheet& sheet, int i);

// The coordination records of an id, one block each, as the box "Koordinációs bejegyzések"
// shows them; empty when there are none, a failure naming the table when it cannot be read.
result<QString> coordination_text(const db::database& db, qint64 koordallid);
// The click on a coordination id: the status text for an id below 1, else the box.
void show_coordination(const registry_sheet& sheet, qint64 koordallid);

}  // namespace qaltin::station::registry
