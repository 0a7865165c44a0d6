/*
 * Works out the derived fields of the station sheet: the channel name from a frequency pair and
 * back, the hop length, the azimuth, the coordinates and the terrain height. The functions read
 * and write the memory record omall and then call the window's on_refresh hook to redraw. Those
 * that answer a bool leave the record as it was when they answer false.
 */
#include "oldreg/microwave/mikro_allomas.h"
#include "platform/text/collation.h"

#include "oldreg/microwave/mikro_karbantarto.h"
#include "oldreg/navigation.h"
#include "oldreg/records.h"
#include "oldreg/work_areas.h"

#include "platform/message.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace qaltin::oldreg {

namespace {

double num(const old_record& r, const char* field)
{
    return r.value(QString::fromLatin1(field)).toDouble();
}

void put(old_record& r, const char* field, double v)
{
    r.set(QString::fromLatin1(field), v);
}

double one_decimal(double v)
{
    return std::round(v * 10.0) / 10.0;
}

// Eleven characters with five decimals, padded on the left: 3500 becomes " 3500.00000". Two of
// these joined, afr first, make the key searched in the avfr order, so width and decimals must
// stay as they are.
QString frequency_key(double mhz)
{
    return QStringLiteral("%1").arg(mhz, 11, 'f', 5);
}

// The channel rows in the order of their frequency pair and bandwidth.
const QList<int>* channel_order(mikro_karbantarto& w)
{
    work_area* csat = w.area("csatnev");
    return csat ? &csat->image().order(QStringLiteral("avfr")) : nullptr;
}

double row_number(work_area& a, int row, const char* field)
{
    return a.image().row(row)[a.image().field(QString::fromLatin1(field))].toDouble();
}

// The name of the first entry of the exact pair, empty when none.
QString pair_name(mikro_karbantarto& w, double afr, double vfr)
{
    work_area* csat = w.area("csatnev");
    if (!csat)
        return QString();
    const int row = stored_row(*csat, QStringLiteral("avfr"), frequency_key(afr) + frequency_key(vfr));
    return row < 0 ? QString() : stored_row_text(*csat, row, "csatnev");
}

void refresh(mikro_karbantarto& w)
{
    if (w.on_refresh)
        w.on_refresh();
}

// A coordinate below 1 counts as not filled in, since an empty field reads as 0. One missing value
// of the four is enough to ring the bell and stop the calculation.
bool ends_known(const mikro_karbantarto& w)
{
    for (const char* f : {"eovx", "eovy", "v_eovx", "v_eovy"})
        if (num(w.omall, f) < 1) {
            ui::bell();
            return false;
        }
    return true;
}

}  // namespace

// The other frequency is filled in only while it is 0. If it already has a value, that stays and
// only the channel name is looked up again.
void afr_left(mikro_karbantarto& w)
{
    const double afr = num(w.omall, "afr");
    const double vfr = num(w.omall, "vfr");
    if (afr > 0 && vfr == 0) {
        w.csatnev.clear();
        work_area* csat = w.area("csatnev");
        int entry = -1;
        if (const QList<int>* order = channel_order(w))
            for (int r : *order)
                if (frequency_units(row_number(*csat, r, "afr")) == frequency_units(afr)) {
                    entry = r;  // the order puts the lowest receive frequency first
                    break;
                }
        if (entry >= 0) {
            put(w.omall, "vfr", row_number(*csat, entry, "vfr"));
            w.csatnev = stored_row_text(*csat, entry, "csatnev");
        } else if (afr >= 3500 && afr <= 3600) {
            // Without a channel row the pair is taken 100 apart within 3400 to 3600: 3550 gives
            // 3450, and 3450 gives 3550. The boundary 3500 belongs to this upper branch and gives
            // 3400. Outside the range vfr stays 0, and in all these cases the name stays empty.
            put(w.omall, "vfr", afr - 100);
        } else if (afr >= 3400 && afr < 3500) {
            put(w.omall, "vfr", afr + 100);
        }
    } else {
        w.csatnev = pair_name(w, afr, vfr);
    }
    refresh(w);
}

void vfr_left(mikro_karbantarto& w)
{
    // Nothing is derived for afr here; a pair without a channel row empties the name.
    w.csatnev = pair_name(w, num(w.omall, "afr"), num(w.omall, "vfr"));
    refresh(w);
}

QStringList channel_names(mikro_karbantarto& w)
{
    QStringList names;
    work_area* csat = w.area("csatnev");
    // One frequency above 1000 is enough for a row to be listed.
    if (const QList<int>* order = channel_order(w))
        for (int r : *order)
            if (row_number(*csat, r, "afr") > 1000 || row_number(*csat, r, "vfr") > 1000)
                names.append(stored_row_text(*csat, r, "csatnev"));
    names.removeAll(QString());
    // Several rows may carry the same name, and the list offers it once. The frequency order of
    // the rows is lost in the sort that follows.
    names.removeDuplicates();
    text::sort_hungarian(names);
    return names;
}

bool channel_chosen(mikro_karbantarto& w, const QString& name)
{
    if (name.isEmpty())
        return false;
    ui::status(QStringLiteral("Csatorna:") + name);
    work_area* csat = w.area("csatnev");
    if (!csat)
        return false;
    // The search key is the name filled up with blanks to ten characters, so a three-letter name
    // gets seven of them.
    const int row = stored_row(*csat, QStringLiteral("csatnev"), name.leftJustified(10, u' '));
    if (row < 0)
        return false;
    put(w.omall, "afr", row_number(*csat, row, "afr"));
    put(w.omall, "vfr", row_number(*csat, row, "vfr"));
    w.csatnev = name;
    refresh(w);
    return true;
}

bool hop_length(mikro_karbantarto& w)
{
    if (!ends_known(w))
        return false;
    const double dx = num(w.omall, "v_eovx") - num(w.omall, "eovx");
    const double dy = num(w.omall, "v_eovy") - num(w.omall, "eovy");
    // The coordinates are in metres and the result in kilometres: differences of 3000 and 4000
    // give 5000 m, stored as 5.0.
    put(w.omall, "oktav", one_decimal(std::hypot(dx, dy) / 1000.0));
    refresh(w);
    return true;
}

bool azimuth(mikro_karbantarto& w)
{
    if (!ends_known(w))
        return false;
    // EOV X grows northward and Y eastward: the bearing clockwise from grid north.
    const double dx = num(w.omall, "v_eovx") - num(w.omall, "eovx");
    const double dy = num(w.omall, "v_eovy") - num(w.omall, "eovy");
    // The eastward difference goes first, so 0 is north and angles grow towards east: dx 0 with dy
    // 1000 gives 90, and dy -1000 gives -90, which becomes 270 below.
    double a = std::atan2(dy, dx) * 180.0 / M_PI;
    if (a < 0)
        a += 360.0;
    a = one_decimal(a);
    // Rounding can reach the full circle: 359.97 becomes 360.0 and is stored as 0.
    put(w.omall, "azimuth", a >= 360.0 ? 0.0 : a);
    refresh(w);
    return true;
}

bool converted_coordinates(mikro_karbantarto& w, bool far_end, const QString& answer)
{
    if (answer.trimmed().isEmpty())
        return false;
    // The comma separates the two numbers, so decimals need a point: "238000.4, 650000" gives
    // 238000 and 650000. A missing comma or an unreadable number yields 0, which the range check
    // refuses.
    const qsizetype comma = answer.indexOf(u',');
    const double x = comma < 0 ? 0 : answer.left(comma).trimmed().toDouble();
    const double y = comma < 0 ? 0 : answer.mid(comma + 1).trimmed().toDouble();
    // The two ranges meet only at 400000, so a swapped pair such as 650000,238000 is refused too.
    if (x < 32000 || x > 400000 || y < 400000 || y > 999000)
        return false;
    put(w.omall, far_end ? "v_eovx" : "eovx", std::round(x));
    put(w.omall, far_end ? "v_eovy" : "eovy", std::round(y));
    refresh(w);
    return true;
}

bool site_height(mikro_karbantarto& w, const terrain_point& terrain)
{
    const geodesy::eov_point p{num(w.omall, "eovx"), num(w.omall, "eovy")};
    // A terrain function passed by the caller takes the place of the built-in height lookup.
    const geodesy::terrain::dtm_vez_result r = terrain ? terrain(p) : geodesy::terrain::dtm_pont(p);
    if (!r.ok) {
        // The height the sheet had stays: a failed read is no height of 0 m.
        ui::status(r.dtmret.status, 3000, true);
        return false;
    }
    put(w.omall, "tfmag", double(r.dtmret.magassag));
    refresh(w);
    return true;
}

}  // namespace qaltin::oldreg
