/*
 * Carries out what the registry window does when a field of the station is left or a row is
 * picked. The field handlers read the station's row as a map of values, write corrections back
 * into it, and return a notice or refusal or show one themselves. Picking equipment changes the
 * sheet only in memory, while picking a link hands back a row and leaves the sheet alone. Moving a
 * station to another network goes further: it reads the network, its vehicle and the vehicle's
 * owner, puts them into the sheet, and then saves through the sheet itself.
 */
#include "station/registry/station_data.h"

#include "station/registry/field_values.h"

#include "station/registry/registry_duplication.h"
#include "station/rules/registry_rules.h"

#include "geodesy/converter_logic.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace qaltin::station::registry {

namespace {

const QString crlf = QStringLiteral("\r\n");

// Cuts blanks only at the end; leading ones stay and count in the comparisons made by the callers.
QString rtrimmed(const QVariantMap& r, const char* field)
{
    return text::rtrim(r.value(QString::fromLatin1(field)).toString());
}

// The number a text begins with (blanks before it skipped), nothing when it begins otherwise.
std::optional<double> leading_number(const QString& text)
{
    // At least one digit must come before the point, and only a point starts a fraction: "12.5 kW"
    // gives 12.5, "12,5" gives 12, and ".5" gives nothing.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+(\\.\\d*)?)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble();
}

}  // namespace

QString station_code(const QString& typed)
{
    // Only a truly empty field stays empty; a field of blanks goes on and becomes "0000".
    if (typed.isEmpty())
        return {};
    // The rounding comes before the padding, so "12.5" becomes 13 and then "0013". Padding does
    // not cut, so a code of more than four digits keeps them all.
    const double n = std::round(leading_number(typed).value_or(0));
    // A negative code would come out as "00-5": it is no code, as a text without digits.
    return QString::number(n < 0 ? 0 : qint64(n)).rightJustified(4, u'0');
}

page_notice coordination_name_left(QVariantMap& osite)
{
    const QString typed = rtrimmed(osite, "allkoordnev");
    // The comparison below uses the name already trimmed, so losing trailing blanks alone gives no
    // notice, though the trimmed name is still stored.
    const QString fixed = rules::qev_ekezetmentesito(typed);
    osite.insert(QStringLiteral("allkoordnev"), fixed);
    if (fixed == typed)
        return {};
    // Shown long enough to be read.
    return {QStringLiteral("A megadott karakterláncban a hatóság iránymutatása szerint módosítás történt.") + crlf
                + QStringLiteral("Kiindulási tartalom: ") + typed + crlf + QStringLiteral("Javított tartalom: ") + fixed,
            3000};
}

page_notice station_name_left(QVariantMap& osite, const QString& szolgalat)
{
    const QString name = rtrimmed(osite, "allomasnev");
    // Filling happens only for service "1" and only while the coordination name is empty, so a
    // name typed there is not overwritten when the station name changes later.
    if (name.isEmpty() || szolgalat.trimmed() != u"1" || !rtrimmed(osite, "allkoordnev").isEmpty())
        return {};
    const QString filled = rules::qev_ekezetmentesito(name);
    osite.insert(QStringLiteral("allkoordnev"), filled);
    return {QStringLiteral("A megadott név alapján és a Hatóság iránymutatása szerint feltöltöttem a koordinációs nevet.") + crlf
                + QStringLiteral("Kiindulási tartalom: ") + name + crlf + QStringLiteral("Betöltött tartalom: ") + filled,
            2000};
}

eov_check check_eov(eov_axis axis, double value, double other)
{
    if (axis == eov_axis::x) {
        // Both limits are themselves accepted, here and for Y.
        if (value > site_eov_x_max || value < site_eov_x_min)
            return {QStringLiteral("Az Eov X érték [0,400000] tartományba eshet!"), {}};
        return {};
    }
    // Zero is handled before the range test, because it counts as a Y not yet entered and must not
    // be refused as out of range. With X at 200000 it brings a warning, with X at 0 nothing.
    if (value == 0) {
        if (other > 0)
            return {{}, QStringLiteral("Tovább engedlek, de elég furcsának találom, hogy") + crlf + QStringLiteral("az X értéke nem 0, még az Y=0!")};
        return {};
    }
    if (value > site_eov_y_max || value < site_eov_y_min)
        return {QStringLiteral("Az Eov Y érték [400000,999999] tartományba eshet!"), {}};
    return {};
}

QString terrain_height(QVariantMap& osite, const geodesy::terrain::dtm_vez_options& options)
{
    const geodesy::terrain::dtm_vez_result r =
        geodesy::terrain::dtm_pont({num(osite, "eovx"), num(osite, "eovy")}, options);
    // A failed lookup overwrites the former height with 0. The status text is returned in that
    // case, and an empty text is what the caller takes as success.
    osite.insert(QStringLiteral("tfmag"), r.ok ? r.dtmret.magassag : 0);
    return r.ok ? QString() : r.dtmret.status;
}

bool eov_left(QVariantMap& osite, eov_axis axis, const geodesy::terrain::dtm_vez_options& options)
{
    const double x = num(osite, "eovx");
    const double y = num(osite, "eovy");
    // The axis just left is passed as the value and its counterpart as the other, so a refusal
    // concerns only the field being left.
    const eov_check c = axis == eov_axis::x ? check_eov(axis, x, y) : check_eov(axis, y, x);
    if (!c.refusal.isEmpty()) {
        // The refused value stays in the row; the false result is the caller's only sign that the
        // field was not accepted.
        ui::message(c.refusal, ui::msg_warning, QStringLiteral("Adatrögzítési hiba"));
        return false;
    }
    if (!c.warning.isEmpty())
        ui::message(c.warning, ui::msg_warning, QStringLiteral("Figyelem"));
    // Only a new station is placed on the terrain by itself; a stored one keeps its height.
    if (x > 0 && y > 0 && id_of(osite, "siteid") == 0)
        if (const QString failure = terrain_height(osite, options); !failure.isEmpty())
            ui::status(failure, 3000, true);
    // A warning or a failed terrain lookup does not hold the user in the field; only a refusal
    // does.
    return true;
}

std::optional<geodesy::eov_point> converter_point(const QString& answer)
{
    if (answer.isEmpty())
        return std::nullopt;
    return geodesy::parse_eov_answer(answer);
}

QVariantList distance_call(const QVariantMap& osite, const QList<sheet_row>& links)
{
    // Only the first link is used as the far end, so the order of the list decides which distance
    // is asked for.
    const QVariantMap end = links.isEmpty() ? QVariantMap() : links.first().values;
    return {QStringLiteral("KpVp->TavAzi"), num(osite, "eovx"), num(osite, "eovy"), num(end, "eovx"),
            num(end, "eovy")};
}

std::optional<sheet_row> picked_link(const registry_sheet& sheet, qint64 siteid)
{
    const registry_session& session = sheet.session();
    const auto site = session.read_row(QStringLiteral("site"), QStringLiteral("siteid"), siteid);
    // A failed read is told to the user, while a station that is simply not there ends the pick
    // silently below.
    if (!site) {
        tell_read_failure(site.error());
        return std::nullopt;
    }
    if (!*site)
        return std::nullopt;
    const qint64 here = id_of(sheet.osite, "siteid");
    if (siteid == here) {
        ui::message(QStringLiteral("Az állomás önmagához nem kapcsolható!"), ui::msg_warning, QStringLiteral("Figyelem"));
        return std::nullopt;
    }
    // The network leads to its owner through pid_tulaj, so the two reads must stay in this order.
    // Only a failed read stops the pick here.
    const auto network = session.row_or_blank(QStringLiteral("halozat"), QStringLiteral("halozatid"), id_of(**site, "halozatid"));
    if (!network) {
        tell_read_failure(network.error());
        return std::nullopt;
    }
    const auto owner = session.row_or_blank(QStringLiteral("partner"), QStringLiteral("partnerid"), id_of(*network, "pid_tulaj"));
    if (!owner) {
        tell_read_failure(owner.error());
        return std::nullopt;
    }
    // The row is built from the picked station and the id of the station on the sheet; adding it
    // to the sheet's links is left to the caller.
    return store_memvar_of_tmpsitekapcsolat(*owner, *network, **site, here);
}

QString site_relation_info(const QVariantMap& s)
{
    const QDateTime stamp = s.value(QStringLiteral("rog_date")).toDateTime();
    const auto id = [&s](const char* field) { return QString::number(id_of(s, field)); };
    return QStringLiteral("Az aktuális állomás adatokhoz a következő azonosítók tartoznak:") + crlf
           + QStringLiteral("       Hálózat azonosító /site.halozatid/: ") + id("halozatid") + crlf
           + QStringLiteral("          Állomás azonosító /site.siteid/: ") + id("siteid") + crlf
           + QStringLiteral("Telephely tulajdonos /site.pid_telephely/: ") + id("pid_telephely") + crlf
           + QStringLiteral("                  Berendezés /site.berid/: ") + id("berid") + crlf
           + QStringLiteral("          Rögzítés dátuma /site.rog_date/: ")
           + (stamp.isValid() ? stamp.date().toString(QStringLiteral("yyyy.MM.dd")) : QString()) + crlf
           + QStringLiteral("           Rögzítő személy /site.rog_uid/: ") + id("rog_uid") + crlf;
}

pick_request equipment_pick(const registry_sheet& sheet)
{
    pick_request r = sheet.session().pick_in(QStringLiteral("berendezes"), QStringLiteral("berid"), QStringLiteral("tipus"));
    // The search starts from the type of the equipment now on the sheet.
    r.search = rtrimmed(sheet.oberendezes, "tipus");
    r.shown = {QStringLiteral("tipus")};
    return r;
}

bool take_equipment(registry_sheet& sheet, qint64 berid)
{
    const auto row = sheet.session().read_row(QStringLiteral("berendezes"), QStringLiteral("berid"), berid);
    if (!row)
        return tell_read_failure(row.error());
    // Up to here nothing on the sheet has changed, so a missing or unreadable row leaves the
    // former equipment in place.
    if (!*row)
        return false;
    sheet.oberendezes = **row;
    sheet.osite.insert(QStringLiteral("berid"), berid);
    sheet.fill_site_from_ber();
    // Checked after the fill, so that the count it leaves is the one judged: zero or less becomes
    // 1, a positive count is kept.
    if (num(sheet.osite, "darabszam") <= 0)
        sheet.osite.insert(QStringLiteral("darabszam"), 1);
    return true;
}

void unlink_equipment(registry_sheet& sheet)
{
    // Only the equipment row and its id are reset; other station fields filled from the equipment
    // keep their values.
    sheet.oberendezes = sheet.session().blank(QStringLiteral("berendezes"));
    sheet.osite.insert(QStringLiteral("berid"), 0);
}

qint64 tv_offset_freq(const QString& shown)
{
    const QString t = shown.trimmed();
    // The text must begin with a digit, so a typed sign gives 0. The direction comes only from a
    // closing capital M.
    if (t.isEmpty() || !t.front().isDigit())
        return 0;
    const double n = leading_number(t).value_or(0);
    // "8M" gives 8 * 15625 / 12 = 10416.67 and so -10417; "6" gives 7812.5, which becomes 7813,
    // and "6M" becomes -7813.
    const double hz = n * 15625.0 / 12.0;
    // std::llround rounds halves away from zero, as the field's whole hertz want.
    return std::llround(t.endsWith(u'M') ? -hz : hz);
}

network_move_result move_site_to_network(registry_sheet& sheet, const shell::dolgozo& worker, qint64 halozatid, bool copy)
{
    network_move_result out;
    const registry_session& session = sheet.session();
    const auto network = session.read_row(QStringLiteral("halozat"), QStringLiteral("halozatid"), halozatid);
    if (!network) {
        tell_read_failure(network.error());
        return out;
    }
    if (!*network) {
        ui::status(QStringLiteral("Nincs meg a kiválasztott hálózat!?"), 3000, true);
        return out;
    }
    // The chosen network's vehicle comes with it; the former network's stays where it is.
    // Everything is read before the sheet changes: the save must not lose a vehicle it could
    // not read.
    const auto vehicle_id = db::read_value(session.db(), QStringLiteral("SELECT jarmuid FROM jarmu WHERE halozatid = ? ORDER BY rowid LIMIT 1"),
                                           {halozatid}, 0);
    if (!vehicle_id) {
        tell_read_failure(vehicle_id.error());
        return out;
    }
    // When the network has several vehicles, the query above has chosen the one with the lowest
    // rowid.
    const auto vehicle = session.row_or_blank(QStringLiteral("jarmu"), QStringLiteral("jarmuid"), vehicle_id->toLongLong());
    if (!vehicle) {
        tell_read_failure(vehicle.error());
        return out;
    }
    const auto vehicle_owner = session.row_or_blank(QStringLiteral("partner"), QStringLiteral("partnerid"), id_of(*vehicle, "pid_tulaj"));
    if (!vehicle_owner) {
        tell_read_failure(vehicle_owner.error());
        return out;
    }
    // Must be taken before the ids in the station's row are overwritten, since after a failed save
    // it is the only record of where the station is stored.
    const sheet_target was{id_of(sheet.osite, "halozatid"), id_of(sheet.osite, "siteid")};
    // From here the sheet shows the new network and no step puts the old one back; after a failed
    // save the caller has to read the station again from the returned target.
    sheet.ohalozat = **network;
    sheet.ojarmu = *vehicle;
    sheet.ojarmutulaj = *vehicle_owner;
    sheet.osite.insert(QStringLiteral("halozatid"), halozatid);
    if (copy)
        dup_site_in_memory(sheet);
    const save_result saved = sheet.adatmentes(worker);
    out.saved = saved.saved;
    if (!saved.saved) {
        // The chain wrote nothing: the station is read where it stayed.
        out.reread = was;
        return out;
    }
    // The station id is read only after the save, because a copy gets its stored id there.
    out.reread = sheet_target{halozatid, id_of(sheet.osite, "siteid")};
    out.status = copy ? QStringLiteral("Az állomás adatait átmásoltam egy másik hálóba és el is mentettem.")
                      : QStringLiteral("Az állomás adatait átmozgattam egy másik hálóba és el is mentettem.");
    return out;
}

}  // namespace qaltin::station::registry
