/*
 * Converts positions between EOV and geographic coordinates, and between decimal degrees and the
 * separator-free digit strings behind the masked boxes. The general converter keeps numbers and
 * the postal one keeps texts, but both compute into locals and assign the results only after each
 * step has succeeded. In the postal converter an edit is written to its field first, the pair is
 * read back from the texts, the other system is recomputed, and the degree-minute texts are
 * rebuilt last from fi and lambda. The writers and readers of the digit strings must agree on
 * positions: two for degrees, two for minutes, then the rest.
 */
#include "geodesy/converter_logic.h"

#include "geodesy/dtmszam.h"
#include "geodesy/foldrajzipont.h"
#include "platform/text/text.h"

namespace qaltin::geodesy {

namespace {

// The height the converters convert with.
constexpr double converter_height = 100;

// The panes show the numbers only, so the point's texts are not made.
result<geo_point> wgs_of(eov_point e)
{
    const result<wgs_position> w = foldrajzipont::eov_to_wgs(e.x, e.y, converter_height);
    if (!w)
        return result<geo_point>::failure(w.error());
    return geo_point{w->fi, w->lambda};
}

// The conversion call takes longitude before latitude, the reverse of the field order in
// geo_point, and leaves its result in the object's own fields.
result<eov_point> eov_of_wgs(geo_point g)
{
    foldrajzipont p;
    const outcome done =
        p.koordinatakonverzio(QStringLiteral("WGS"), g.lon_deg, g.lat_deg, converter_height);
    if (!done)
        return result<eov_point>::failure(done.error());
    return eov_point{p.eovx, p.eovy};
}

// A third character, as 100 degrees would need, would shift the minutes and seconds behind it, so
// such a value yields an empty text, which both writers pass on.
QString two_place_degrees(bool negative, long long deg)
{
    const QString d = degree_text(negative, deg, 2);
    return d.size() > 2 ? QString() : d;
}

QString not_a_number_error()
{
    return QStringLiteral("A megadott érték nem értelmezhető számként!");
}

// Seconds or minutes with their fraction: "39" and "123" read 39.123.
std::optional<double> whole_and_fraction(const QString& whole, const QString& fraction)
{
    const QString w = whole.trimmed();
    const QString f = fraction.trimmed();
    // A blank fraction leaves the whole part to be read alone, without a trailing point.
    if (f.isEmpty())
        return text_part_value(w);
    // Joining as text keeps leading zeros significant: "39" and "007" read 39.007. A blank whole
    // part counts as 0, so "5" alone in the fraction reads 0.5.
    return text_part_value((w.isEmpty() ? QStringLiteral("0") : w) + u'.' + f);
}

}  // namespace

QString qt_input_mask(const QString& pattern)
{
    static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\");
    QString mask;
    for (const QChar c : pattern) {
        if (c == u'9') {
            mask += u'#';
            continue;
        }
        // These characters are commands in a Qt mask, so a separator that happens to be one needs
        // a backslash to be shown literally.
        if (meta.contains(c))
            mask += u'\\';
        mask += c;
    }
    return mask;
}

// Display and pattern are walked by the same index, so the display must still have its separators
// in place. A short display is filled with blanks, which keeps the result as long as the pattern
// has '9's: "47°30" under dm_mask gives "4730" and five blanks.
QString stored_from_display(const QString& display, const QString& pattern)
{
    QString stored;
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (pattern.at(i) == u'9')
            stored += i < display.size() ? display.at(i) : QChar(u' ');
    return stored;
}

// The stored index advances only at a '9'. Surplus stored characters are dropped and missing ones
// become blanks, so the nine characters of dms_stored leave the last of the ten places of
// dms_mask_postal blank.
QString display_from_stored(const QString& stored, const QString& pattern)
{
    QString display;
    qsizetype j = 0;
    for (const QChar c : pattern) {
        if (c == u'9')
            display += j < stored.size() ? stored.at(j++) : QChar(u' ');
        else
            display += c;
    }
    return display;
}

// 47.5078125 is 47 degrees, 30 minutes and 28.125 seconds, stored as "473028125". The zero padding
// holds each part at its position, so 5 minutes must be written "05".
QString dms_stored(double value_deg)
{
    const dms_parts p = split_dms(value_deg, 3, last_part::cut);
    const QString deg = two_place_degrees(p.negative, p.deg);
    if (deg.isEmpty())
        return {};
    return deg + QString::number(p.min).rightJustified(2, u'0')
           + QString::number(p.sec_units).rightJustified(5, u'0');
}

// The same 47.5078125 is 30.46875 minutes past 47 degrees. Removing the point from the minutes
// text gives "473046875", the layout read_dm_stored expects.
QString dm_stored(double value_deg, last_part fraction)
{
    const dm_parts p = split_dm(value_deg, 5, fraction);
    const QString deg = two_place_degrees(p.negative, p.deg);
    if (deg.isEmpty())
        return {};
    return deg + units_text(p.min_units, 5, 2).remove(u'.');
}

std::optional<double> read_dms_stored(const QString& stored)
{
    const auto deg = text_part_value(stored.mid(0, 2));
    const auto min = text_part_value(stored.mid(2, 2));
    // Everything from position 6 on is the fraction, so three places of the general mask and four
    // of the postal one are both read.
    const auto sec = whole_and_fraction(stored.mid(4, 2), stored.mid(6));
    if (!deg || !min || !sec)
        return std::nullopt;
    // For "473028125" this is 47 + (1800 + 28.125) / 3600 = 47.5078125.
    return *deg + (60 * *min + *sec) / 3600;
}

std::optional<double> read_dm_stored(const QString& stored)
{
    const auto deg = text_part_value(stored.mid(0, 2));
    const auto min = whole_and_fraction(stored.mid(2, 2), stored.mid(4));
    if (!deg || !min)
        return std::nullopt;
    return *deg + *min / 60;
}

std::optional<double> positive_number(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A NaN fails the comparison too and so counts as no number.
    return ok && d > 0 ? std::optional<double>(d) : std::nullopt;
}

// The first comma ends x, so decimals have to be written with a point. The x and y ranges meet
// only at 400000, which means a swapped pair such as 646000, 246000 is refused.
std::optional<eov_point> parse_eov_answer(const QString& answer)
{
    const qsizetype comma = answer.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const auto x = text::parse_number(answer.left(comma));
    const auto y = text::parse_number(answer.mid(comma + 1));
    if (!x || !y || *x < eov_answer_x_min || *x > eov_answer_x_max || *y < eov_answer_y_min || *y > eov_answer_y_max)
        return std::nullopt;
    return eov_point{*x, *y};
}

// Unlike the EOV answer, the two numbers are not checked against any range.
std::optional<geo_point> parse_degrees_answer(const QString& answer)
{
    const qsizetype comma = answer.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const auto lat = text::parse_number(answer.left(comma));
    const auto lon = text::parse_number(answer.mid(comma + 1));
    if (!lat || !lon)
        return std::nullopt;
    return geo_point{*lat, *lon};
}

// ---- general converter ----

outcome general_converter::from_eov()
{
    const result<geo_point> g = eovxy_to_latlon_fok(eov);
    if (!g)
        return outcome::failure(g.error());
    const result<geo_point> w = wgs_of(eov);
    if (!w)
        return outcome::failure(w.error());
    iugg = *g;
    wgs = *w;
    return {};
}

outcome general_converter::from_iugg()
{
    const result<eov_point> e = lalo_to_eov(iugg);
    if (!e)
        return outcome::failure(e.error());
    // The new point is used here and not the field eov, which still holds the old position until
    // both steps have succeeded.
    const result<geo_point> w = wgs_of(*e);
    if (!w)
        return outcome::failure(w.error());
    eov = *e;
    wgs = *w;
    return {};
}

outcome general_converter::from_wgs()
{
    const result<eov_point> e = eov_of_wgs(wgs);
    if (!e)
        return outcome::failure(e.error());
    // IUGG is derived from the freshly computed EOV point, so the EOV step has to come first.
    const result<geo_point> g = eovxy_to_latlon_fok(*e);
    if (!g)
        return outcome::failure(g.error());
    eov = *e;
    iugg = *g;
    return {};
}

QString general_converter::iugg_dms(bool latitude) const
{
    return dms_stored(latitude ? iugg.lat_deg : iugg.lon_deg);
}

QString general_converter::iugg_dm(bool latitude) const
{
    return dm_stored(latitude ? iugg.lat_deg : iugg.lon_deg, last_part::cut);
}

QString general_converter::wgs_dms(bool latitude) const
{
    return dms_stored(latitude ? wgs.lat_deg : wgs.lon_deg);
}

QString general_converter::wgs_dm(bool latitude) const
{
    return dm_stored(latitude ? wgs.lat_deg : wgs.lon_deg, last_part::round);
}

QString general_converter::answer(const QString& mode, eov_point eov, const QString& wgs_dms_lat,
                                  const QString& wgs_dms_lon)
{
    if (mode == u"EOV")
        return text::pad(text::format_number(eov.x, 2), 10, false) + u", "
               + text::pad(text::format_number(eov.y, 2), 10, false);
    if (mode == u"WGS84_FPM")
        return wgs_dms_lat + u", " + wgs_dms_lon;
    // A mode without an answer form gives an empty text.
    return {};
}

// ---- postal converter ----

extent postal_extent(postal_box box)
{
    switch (box) {
    case postal_box::eov_x: return {43768.9, 362939.1};
    case postal_box::eov_y: return {426361, 937507.3};
    case postal_box::fi: return {45.737089, 48.585234};
    case postal_box::lambda: return {16.113308, 22.898119};
    }
    // Reached only by a value that is none of the enumerators.
    return {0, 0};
}

QString clean_number_text(const QString& typed)
{
    QString t = typed;
    const qsizetype comma = t.indexOf(u',');
    // Only the first comma is turned into a point, and the filter below drops later ones:
    // "1,234,5" becomes "1.2345". A minus sign is dropped as well, so "-12,5" becomes "12.5".
    if (comma >= 0)
        t[comma] = u'.';
    QString cleaned;
    for (const QChar c : t)
        if ((c >= u'0' && c <= u'9') || c == u'.')
            cleaned += c;
    return cleaned;
}

QString postal_range_warning(postal_box box, double value)
{
    const extent r = postal_extent(box);
    // Testing for inside rather than outside makes a NaN fall through to the warning.
    if (value >= r.low && value <= r.high)
        return {};
    const QString bounds =
        QString::number(r.low, 'f', 8) + u" ... " + QString::number(r.high, 'f', 8);
    const QString head = QStringLiteral("A megadott érték helytelen Magyaroszágon!\r\n");
    const QString tail = QStringLiteral("Adja meg a helyes értéket még a mentés előtt!");
    switch (box) {
    case postal_box::eov_x:
    case postal_box::eov_y:
        return head + u"Az értéknek [ " + bounds + u" ] között kell lennie.\r\n" + tail;
    case postal_box::fi:
        return head + u"A szélességi értéknek [ " + bounds + u" ] között kell lennie.\r\n"
               + u"   /Az északi féltekéhez tartozik a pozitív érték./\r\n" + tail;
    case postal_box::lambda:
        return head + u"A hosszúsági értéknek [ " + bounds + u" ] között kell lennie.\r\n"
               + u"   /A keleti féltekéhez tartozik a pozitív érték./\r\n" + tail;
    }
    return {};
}

postal_converter::left_box postal_converter::leave_number(postal_box box, const QString& typed)
{
    const bool is_eov = box == postal_box::eov_x || box == postal_box::eov_y;
    // A blank box is replaced by a written zero, which lies outside every extent and so draws the
    // range warning.
    const QString cleaned = typed.trimmed().isEmpty()
                                ? QString(is_eov ? QStringLiteral("000000.000") : QStringLiteral("00.0000"))
                                : clean_number_text(typed);
    QString* target = box == postal_box::eov_x   ? &eovx
                      : box == postal_box::eov_y ? &eovy
                      : box == postal_box::fi    ? &fi
                                                 : &lambda;
    // The copy is taken before the box is overwritten. The pointer stays valid through a later
    // restore, because that assigns the members in place.
    const postal_converter before = *this;
    *target = cleaned;
    left_box r;
    const auto value = text_part_value(cleaned);
    // Text that does not read as a number stays in its box, while the other fields keep the values
    // of the last conversion.
    if (!value) {
        r.converted = outcome::failure(not_a_number_error());
        return r;
    }
    r.warning = postal_range_warning(box, *value);
    // A range warning does not stop the conversion; both are reported side by side.
    r.converted = is_eov ? from_eov() : from_wgs();
    if (!r.converted) {
        // The cleaned text stays in its box; every other box keeps its value.
        *this = before;
        *target = cleaned;
    }
    return r;
}

outcome postal_converter::leave_degrees(bool latitude, std::optional<double> value)
{
    if (!value)
        return outcome::failure(not_a_number_error());
    // The new degrees must be in the field before from_wgs runs, since it reads both coordinates
    // from the texts. On failure the edited coordinate is put back too, whereas leave_number keeps
    // the cleaned text.
    const postal_converter before = *this;
    (latitude ? fi : lambda) = QString::number(*value, 'f', 9);
    const outcome done = from_wgs();
    if (!done)
        *this = before;
    return done;
}

outcome postal_converter::leave_dms(bool latitude, const QString& stored)
{
    return leave_degrees(latitude, read_dms_stored(stored));
}

outcome postal_converter::leave_dm(bool latitude, const QString& stored)
{
    return leave_degrees(latitude, read_dm_stored(stored));
}

outcome postal_converter::from_eov()
{
    const auto x = text_part_value(eovx);
    const auto y = text_part_value(eovy);
    if (!x || !y)
        return outcome::failure(not_a_number_error());
    const result<geo_point> w = wgs_of({*x, *y});
    if (!w)
        return outcome::failure(w.error());
    // Nine decimals of a degree of latitude resolve about 0.1 mm on the ground, in step with the
    // four decimals of a metre written by from_wgs.
    fi = QString::number(w->lat_deg, 'f', 9);
    lambda = QString::number(w->lon_deg, 'f', 9);
    write_texts();
    return {};
}

// fi and lambda are only read here, so the degrees stay exactly as they were entered and are not
// reformatted.
outcome postal_converter::from_wgs()
{
    const auto lat = text_part_value(fi);
    const auto lon = text_part_value(lambda);
    if (!lat || !lon)
        return outcome::failure(not_a_number_error());
    const result<eov_point> e = eov_of_wgs({*lat, *lon});
    if (!e)
        return outcome::failure(e.error());
    eovx = QString::number(e->x, 'f', 4);
    eovy = QString::number(e->y, 'f', 4);
    write_texts();
    return {};
}

// Derives all four texts from fi and lambda, so it must run after those are set. Degrees that do
// not fit two places leave the matching texts empty.
void postal_converter::write_texts()
{
    const double lat = text_part_value(fi).value_or(0);
    const double lon = text_part_value(lambda).value_or(0);
    dms_lat = dms_stored(lat);
    dms_lon = dms_stored(lon);
    dm_lat = dm_stored(lat, last_part::round);
    dm_lon = dm_stored(lon, last_part::round);
}

QString postal_converter::answer(const QString& mode, const postal_converter& c)
{
    if (mode == u"EOV")
        return c.eovx + u", " + c.eovy;
    // These are the bare stored characters without separators, while the general converter hands
    // back the shown texts. Only blanks at the end are trimmed, so a leading blank before
    // one-digit degrees stays.
    if (mode == u"WGS84_FPM")
        return text::rtrim(c.dms_lat) + u", " + text::rtrim(c.dms_lon);
    if (mode == u"FILAMBDA")
        return c.fi + u", " + c.lambda;
    return {};
}

}  // namespace qaltin::geodesy
