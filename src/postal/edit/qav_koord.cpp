/*
 * Turns the text typed into a coordinate box into a number, judges it by the bounds inside
 * Hungary, and settles at the save which pair an address keeps. Leaving a box runs through
 * `qav_koord_take`, which cleans the text, stores the number and warns, so a number out of range
 * stays in the record until `qav_koord_save_rule` refuses it. Throughout, 0 means that no value
 * was given.
 */
#include "postal/edit/qav_koord.h"

#include "shell/app_context.h"

#include "platform/message.h"

namespace qaltin::postal {

using shell::str_crlf;

double& qav_cim_record::value(qav_koord_field f)
{
    switch (f) {
    case qav_koord_field::eov_x: return eov_x;
    case qav_koord_field::eov_y: return eov_y;
    case qav_koord_field::wgs_lati: return wgs_lati;
    case qav_koord_field::wgs_longi: break;
    }
    return wgs_longi;
}

double qav_cim_record::value(qav_koord_field f) const
{
    // The cast lets both overloads share one switch. The other overload merely picks a member, and
    // the value is copied on return, so nothing in the const record changes.
    return const_cast<qav_cim_record*>(this)->value(f);
}

const qav_koord_range& qav_koord_range_of(qav_koord_field f)
{
    static const qav_koord_range eov_x{43768.9, 362939.1, QStringLiteral("Az EOV X értéknek [ "), QString()};
    static const qav_koord_range eov_y{426361, 937507.3, QStringLiteral("Az EOV Y értéknek [ "), QString()};
    static const qav_koord_range lati{45.737089, 48.585234, QStringLiteral("A szélességi értéknek [ "),
                                      QStringLiteral("   /Az északi féltekéhez tartozik a pozitív érték./")};
    static const qav_koord_range longi{16.113308, 22.898119, QStringLiteral("A hosszúsági értéknek [ "),
                                       QStringLiteral("   /A keleti féltekéhez tartozik a pozitív érték./")};
    switch (f) {
    case qav_koord_field::eov_x: return eov_x;
    case qav_koord_field::eov_y: return eov_y;
    case qav_koord_field::wgs_lati: return lati;
    case qav_koord_field::wgs_longi: break;
    }
    return longi;
}

bool qav_koord_in_range(qav_koord_field f, double value)
{
    const qav_koord_range& r = qav_koord_range_of(f);
    return value >= r.min && value <= r.max;
}

qav_koord_entry qav_koord_clean(qav_koord_field f, const QString& typed)
{
    qav_koord_entry e;
    QString t = typed.trimmed();
    if (t.isEmpty())
        return e;
    // One comma becomes the decimal point; later ones are dropped by the filter below, so
    // "47,123,4" ends as "47.1234".
    if (const qsizetype comma = t.indexOf(u','); comma >= 0)
        t[comma] = u'.';
    for (const QChar c : t)
        if (c.isDigit() && c.unicode() < 128)
            e.text += c;
        else if (c == u'.')
            e.text += c;
    // The number the cleaned text begins with: digits, one point, digits.
    qsizetype end = 0;
    bool point = false;
    while (end < e.text.size() && (e.text[end].isDigit() || (e.text[end] == u'.' && !point))) {
        point = point || e.text[end] == u'.';
        ++end;
    }
    e.value = e.text.left(end).toDouble();
    e.accepted = e.value == 0 || qav_koord_in_range(f, e.value);
    return e;
}

QString qav_koord_take(qav_cim_record& cim, qav_koord_field f, const QString& typed)
{
    const qav_koord_entry e = qav_koord_clean(f, typed);
    // Stored before the range is looked at, so the record follows the box even when the warning
    // appears.
    cim.value(f) = e.value;
    if (!e.accepted)
        ui::message(qav_koord_warning(f), ui::msg_info, QStringLiteral("Adatbeviteli hiba"));
    return e.text;
}

QString qav_koord_warning(qav_koord_field f)
{
    const qav_koord_range& r = qav_koord_range_of(f);
    // The format 'f' keeps large bounds out of exponent notation: 43768.9 appears as
    // 43768.90000000.
    QString text = QStringLiteral("A megadott érték helytelen Magyaroszágon!") + str_crlf + r.opening
                   + QString::number(r.min, 'f', 8) + QStringLiteral(" ... ") + QString::number(r.max, 'f', 8)
                   + QStringLiteral(" ] között kell lennie.") + str_crlf;
    if (!r.hemisphere.isEmpty())
        text += r.hemisphere + str_crlf;
    return text + QStringLiteral("Adja meg a helyes értéket még a mentés előtt!");
}

QString qav_koord_text(qav_koord_field f, double value, int wgs_decimals)
{
    if (value == 0)
        return QString();
    const bool eov = f == qav_koord_field::eov_x || f == qav_koord_field::eov_y;
    return QString::number(value, 'f', eov ? 4 : wgs_decimals);
}

qav_koord_refusal qav_koord_save_rule(qav_cim_record& cim)
{
    const QString title = QStringLiteral("Adat probléma");
    const QString opening = QStringLiteral("Ha megadja a koordinátát, akkor") + str_crlf;
    // 0 lies outside all four ranges, so a half-filled pair fails here: latitude 47.5 with
    // longitude 0 is refused.
    const auto pair_ok = [&cim](qav_koord_field a, qav_koord_field b) {
        return qav_koord_in_range(a, cim.value(a)) && qav_koord_in_range(b, cim.value(b));
    };
    // A pair of two zeros skips the range test, so an address may be saved without coordinates.
    // The bounds in the messages are written out and must follow `qav_koord_range_of`.
    if (cim.koordtip == qav_koordtip_eov && (cim.eov_x != 0 || cim.eov_y != 0)) {
        if (!pair_ok(qav_koord_field::eov_x, qav_koord_field::eov_y)) {
            ui::message(opening + QStringLiteral("    az EOV X [43768.9 ... 362939.1] között, ") + str_crlf
                            + QStringLiteral("    az EOV Y [426361 ... 937507.3] között legyen."),
                        ui::msg_warning, title);
            return qav_koord_refusal::eov;
        }
        // Coordinates left from the other kind are cleared, so that a saved address carries the
        // pair its kind names.
        cim.wgs_lati = cim.wgs_longi = 0;
    } else if (cim.koordtip == qav_koordtip_wgs84 && (cim.wgs_lati != 0 || cim.wgs_longi != 0)) {
        if (!pair_ok(qav_koord_field::wgs_lati, qav_koord_field::wgs_longi)) {
            ui::message(opening + QStringLiteral("    a szélesség [45.737089 ... 48.585234] között, ") + str_crlf
                            + QStringLiteral("    a hosszúság [16.113308 ... 22.898119] között legyen."),
                        ui::msg_warning, title);
            return qav_koord_refusal::wgs84;
        }
        cim.eov_x = cim.eov_y = 0;
    }
    if (cim.eov_x == 0 && cim.eov_y == 0 && cim.wgs_lati == 0 && cim.wgs_longi == 0)
        cim.koordtip = qav_koordtip_none;
    return qav_koord_refusal::none;
}

}  // namespace qaltin::postal
