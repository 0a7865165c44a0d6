#pragma once
// The fields of the VHF/UHF window's pages as the window lays them out: caption, editor,
// record property, entry rule and checks, in the order they read on the page. The window
// binds its boxes from these lists and the datasheets print each value under the same
// caption, so a field is known by one name on screen and on paper.

#include <QList>
#include <QString>

namespace qaltin::oldreg {

class urh_karbantarto;

// A bound field of a page: caption, editor name, record property, entry rule, leave check
// and the order its caption's click lists in.
struct field_entry {
    enum kind_t { text, upper, number, date };
    const char* caption;
    const char* name;
    const char* property;
    int width;  // characters; for a number its integer digits
    kind_t kind = text;
    int decimals = 0;
    void (*leave)(urh_karbantarto&) = nullptr;
    const char* pick = nullptr;
    bool grouped = false;  // shown with a thousands separator
    // A leave check that may refuse the leaving: the focus stays in the field.
    bool (*check)(urh_karbantarto&) = nullptr;
    bool right_none = false;     // a right click makes it -99.9 ("none")
    const char* action = nullptr;  // what its caption's click does (furh::caption_action)
    bool own_row = false;          // a long text: in a row of its own below the columns
    int shown = 0;                 // characters the box shows when it holds more (0: all)
    // The caption away from the page, where the page's caption reads only beside its
    // neighbours ("rsz.:" after the filter's type); nullptr: the page's caption.
    const char* alone = nullptr;
    // The main window's status-bar text while the box has the focus; nullptr: none.
    const char* status = nullptr;
    // A row of a table under its column header (the main directions), below the page's
    // columns: the row's first field starts it and carries the row's caption, its other
    // fields show no caption of their own on the page.
    enum table_cell_t { no_table, row_start, row_cell };
    table_cell_t table_cell = no_table;
};

// The pages' titles and the headings within them.
namespace urh_page_text {
inline constexpr const char* partner = "Partner";
inline constexpr const char* licence = "Engedély";
inline constexpr const char* station_1 = "Állomás_1";
inline constexpr const char* station_2 = "Állomás_2";
inline constexpr const char* tower = "Torony";
inline constexpr const char* coordination = "          Koordinációs adatok          ";
inline constexpr const char* main_directions = "     Fősugárzási adatok     ";
inline constexpr const char* main_direction_columns = "      Irány     heff        ERP";
inline constexpr const char* call_names = "Hívónév:";
inline constexpr const char* repeaters = "Átjátszók, ellenállomások";
}  // namespace urh_page_text

// The pages' fields in reading order, a row after the other (urh_by_columns gives the order a
// grid fills them in).
const QList<field_entry>& urh_partner_fields();
const QList<field_entry>& urh_licence_fields();
const QList<field_entry>& urh_station_fields();
const QList<field_entry>& urh_second_station_fields();
// Five rows of four: the direction's letter, bearing, heff, ERP.
const QList<field_entry>& urh_coordination_fields();
const QList<field_entry>& urh_call_name_fields();
// Four repeaters, one after the other, `repeater_field_count` fields each.
inline constexpr int repeater_field_count = 7;
const QList<field_entry>& urh_repeater_fields();
// Twelve rows of three: bearing, heff, ERP.
const QList<field_entry>& urh_tower_fields();
const QList<field_entry>& urh_elevation_fields();

// Fields given row by row (`per_row` a row) in the order a grid fills them: its columns from
// the top.
QList<field_entry> urh_by_columns(const QList<field_entry>& rows, int per_row);

// The caption a field of a registry table (urhpar, urhhal, urhall, urhtor, urhfr) has on the
// window, as the window shows it; empty for a field the window does not show.
QString urh_page_label(const QString& table, const QString& field);
// The same caption standing alone: without its closing colon and blanks, and named in full
// where the page's caption reads only beside its neighbours. Empty as above.
QString urh_field_caption(const QString& table, const QString& field);
QString urh_field_caption(const field_entry& entry);

}  // namespace qaltin::oldreg
