#pragma once
// The boxes of the microwave window's pages as the window lays them out: caption, field of
// the page's record, width and kind, in the order they read on the page. The window binds its
// boxes from these lists and the datasheets print each value under the same caption, so a
// field is known by one name on screen and on paper.

#include <QList>
#include <QString>

namespace qaltin::oldreg {

// A box of a page: caption, field of the page's record, box width and kind, an input mask of
// nines ("999.9"), its code-box rule (a mikro_code_box) and the pick list its caption opens.
struct mikro_field {
    const char* caption;
    const char* field;
    int width;
    char kind = 't';  // 't' text, 'u' upper case, 'n' number, 'd' date, 'r' shown only
    const char* mask = nullptr;
    int code = -1;
    const char* pick = nullptr;
    bool beside = false;   // in the row of the box before it
    bool own_row = false;  // a long text: in a row of its own below the columns
    // The caption away from the page, where the page's caption reads only beside its
    // neighbours ("TH : " after "Átvitt csatornák :   J : "); nullptr: the page's caption.
    const char* alone = nullptr;
};

// The pages' titles.
namespace mikro_page_text {
inline constexpr const char* partner = "Partner";
inline constexpr const char* network = "Hálózat";
inline constexpr const char* station_1 = "Állomás 1";
inline constexpr const char* station_2 = "Állomás 2";
inline constexpr const char* equipment = "Berendezés";
inline constexpr const char* antenna = "Antenna";
}  // namespace mikro_page_text

// The pages' boxes in reading order: mikropar, mikrohal, mikroall on two pages, mikrober,
// mikroant.
const QList<mikro_field>& mikro_partner_fields();
const QList<mikro_field>& mikro_network_fields();
const QList<mikro_field>& mikro_station_fields();
const QList<mikro_field>& mikro_second_station_fields();
const QList<mikro_field>& mikro_equipment_fields();
const QList<mikro_field>& mikro_antenna_fields();

// The caption of a box standing alone: without its closing colon and blanks, named in full
// where the page's caption reads only beside its neighbours.
QString mikro_field_caption(const mikro_field& entry);
// The same for a field of a microwave table (mikropar, mikrohal, mikroall, mikrober,
// mikroant); empty for a field the window does not show.
QString mikro_field_caption(const QString& table, const QString& field);

}  // namespace qaltin::oldreg
