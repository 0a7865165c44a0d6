#pragma once
// The station page's rules, without widgets: the station code as the registry writes it,
// the coordination name, the EOV ranges of the position boxes with the terrain height of a
// new station, the distance tool's points, the identifier summary, the equipment type and
// its radio data, the TV offset frequency, and moving or copying the station to another
// network through the save chain. The window wires its boxes to these and shows the result.

#include "station/registry/registry_navigation.h"
#include "station/registry/registry_sheet.h"

#include "geodesy/terrain/dtm_vez.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace qaltin::station::registry {

// ---- identification

// The station code box as it is left: the number at its start, rounded, padded to four
// digits ("12AB" → "0012", "AB" → "0000"); a negative number is no code either ("0000",
// which the save chain refuses). An empty box stays empty.
QString station_code(const QString& typed);

// A box the page changed and the notice the change is told with (empty: nothing changed).
struct page_notice {
    QString text;
    int timeout_ms = 0;
};

// The coordination name box as it is left: its accent-free form goes into osite; the notice
// when that differs from what was typed.
page_notice coordination_name_left(QVariantMap& osite);
// The station name box as it is left: a broadcast station with an empty coordination name
// gets the accent-free form of the name, with its notice.
page_notice station_name_left(QVariantMap& osite, const QString& szolgalat);

// ---- position

// The ranges the EOV boxes take: X from 0 to 400000, Y 0 or from 400000 to 999999.
inline constexpr double site_eov_x_min = 0;
inline constexpr double site_eov_x_max = 400000;
inline constexpr double site_eov_y_min = 400000;
inline constexpr double site_eov_y_max = 999999;

enum class eov_axis { x, y };

struct eov_check {
    QString refusal;  // the value is not taken (title "Adatrögzítési hiba")
    QString warning;  // taken, but told (title "Figyelem")
};
// The box's value against its range; Y is checked with the X beside it.
eov_check check_eov(eov_axis axis, double value, double other);

// The terrain height at the station's EOV point into `tfmag`: the reader's height, or 0
// with the reader's message (a text beginning with "!"), which the answer carries.
QString terrain_height(QVariantMap& osite, const geodesy::terrain::dtm_vez_options& options = {});

// An EOV box left: the refusal or warning shown (the refused box keeps the cursor, so the
// answer is false); a new station with both coordinates above 0 gets its terrain height at
// once, a failed lookup telling its message in the status window.
bool eov_left(QVariantMap& osite, eov_axis axis, const geodesy::terrain::dtm_vez_options& options = {});

// The converter's answer "X, Y": the point when it lies in the box the page takes from the
// converter; nothing otherwise (said nowhere).
std::optional<geodesy::eov_point> converter_point(const QString& answer);

// The distance tool's call: mode "KpVp->TavAzi", the station's point and the first link's
// (0, 0 without a link: the tool then uses its own end point).
QVariantList distance_call(const QVariantMap& osite, const QList<sheet_row>& links);

// A link row filled from a station picked from the list; nothing when the station is no
// longer stored or is the station itself (refused with its message).
std::optional<sheet_row> picked_link(const registry_sheet& sheet, qint64 siteid);

// "Rel.info...": the station's internal ids as the sheet holds them.
QString site_relation_info(const QVariantMap& osite);

// ---- equipment and radio data

// The pick list over the equipment types in type-name order, starting on the station's type.
pick_request equipment_pick(const registry_sheet& sheet);
// A chosen (or just saved) type: its row into oberendezes, its id into the station, its radio
// data copied by `fill_site_from_ber`, the count at least 1. False when the type is not stored.
bool take_equipment(registry_sheet& sheet, qint64 berid);
// "Berendezés kapcsolat bontása": no type any more; the copied values stay.
void unlink_equipment(registry_sheet& sheet);

// The TV offset frequency in whole hertz of an offset entry's shown text: the number at its
// start times 15625 / 12, negative when the text ends in "M", rounded half away from zero;
// 0 when the text does not begin with a digit.
qint64 tv_offset_freq(const QString& shown);

// ---- another network

struct network_move_result {
    bool saved = false;
    QString status;                      // the closing status text, empty when nothing was saved
    std::optional<sheet_target> reread;  // what the window reads afterwards; none: the sheet is as it was
};
// "Állomás átmozgatása / átmásolása másik hálózatba": the chosen network (and its vehicle
// with the vehicle's owner) becomes the sheet's network, the station's network that one (a
// copy first becomes a new station with the next code), and the save chain writes it. A save
// the chain stops leaves every stored row as it was; the window then reads the station where
// it stayed. Nothing is done when the network is not stored (said in the status window).
network_move_result move_site_to_network(registry_sheet& sheet, const shell::dolgozo& worker, qint64 halozatid,
                                         bool copy);

}  // namespace qaltin::station::registry
