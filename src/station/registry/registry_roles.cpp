/*
 * Keeps two halves of each link in step on the sheet: the id in a field of `ohalozat` or `ojarmu`,
 * and the full record held beside it. A typed code goes through partner_by_code, which finds the
 * id and hands it to a setter; the setter reads the record first and writes both halves only once
 * that read has succeeded. Which field and record belong to a role is known only to info_of and
 * record_of, so the other functions handle every role with the same code.
 */
#include "station/registry/registry_roles.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <functional>

namespace qaltin::station::registry {

role_info info_of(partner_role role)
{
    switch (role) {
    case partner_role::owner: return {"pid_tulaj", "tip_tulajdonos"};
    case partner_role::operator_: return {"pid_uzemelteto", "tip_uzemelteto"};
    case partner_role::payer: return {"pid_fizeto", "tip_fizeto"};
    case partner_role::sender: return {"pid_bekuldo", "tip_bekuldo"};
    case partner_role::designer: return {"pid_tervezo", "tip_tervezo"};
    }
    // Reached only by a value outside the enum. record_of falls back to the owner as well, so the
    // id field and the record still belong together.
    return {"pid_tulaj", "tip_tulajdonos"};
}

QVariantMap& record_of(registry_sheet& sheet, partner_role role)
{
    switch (role) {
    case partner_role::owner: return sheet.ohaltulaj;
    case partner_role::operator_: return sheet.ohaluzemelteto;
    case partner_role::payer: return sheet.ohalfizeto;
    case partner_role::sender: return sheet.ohalbekuldo;
    case partner_role::designer: return sheet.ohaltervezo;
    }
    return sheet.ohaltulaj;
}

bool set_role(registry_sheet& sheet, partner_role role, qint64 partnerid)
{
    const auto row = sheet.session().read_row(QStringLiteral("partner"), QStringLiteral("partnerid"), partnerid);
    // A partner that cannot be read is no missing one: the role stays as it is.
    if (!row)
        return tell_read_failure(row.error());
    // The read worked but no row has this id, so the role is emptied rather than left with an id
    // that leads to no partner.
    if (!*row) {
        unlink_role(sheet, role);
        return true;
    }
    record_of(sheet, role) = **row;
    sheet.ohalozat.insert(QString::fromLatin1(info_of(role).id_field), partnerid);
    return true;
}

void unlink_role(registry_sheet& sheet, partner_role role)
{
    record_of(sheet, role) = sheet.session().blank(QStringLiteral("partner"));
    sheet.ohalozat.insert(QString::fromLatin1(info_of(role).id_field), 0);
}

result<std::optional<qint64>> partner_of_code(const registry_sheet& sheet, const QString& typed)
{
    bool ok = false;
    const qint64 n = typed.trimmed().toLongLong(&ok);
    // Text that is no whole number counts as 0 and is looked up as "000000". Padding never cuts,
    // so a number of more than six digits is searched as typed.
    const QString code = QString::number(ok ? n : 0).rightJustified(6, u'0');
    const auto row = db::read_first(sheet.session().db(),
                                    QStringLiteral("SELECT partnerid FROM partner WHERE partnerkod = ? ORDER BY rowid LIMIT 1"), {code});
    if (!row)
        return result<std::optional<qint64>>::failure(row.error());
    // The outer result tells whether the table could be read, the inner optional whether a partner
    // has the code; callers must test both before they use the id.
    if (!*row)
        return std::optional<qint64>();
    return std::optional<qint64>((*row)->value(0).toLongLong());
}

bool partner_by_code(registry_sheet& sheet, const QString& typed, const std::function<void(qint64)>& take)
{
    if (typed.trimmed().isEmpty())
        return false;
    const auto id = partner_of_code(sheet, typed);
    if (!id)
        return tell_read_failure(id.error());
    if (*id) {
        take(**id);
        return true;
    }
    // 0 is the signal for the callback to blank its link, so every `take` passed in must accept it
    // as "no partner".
    take(0);
    ui::status(QStringLiteral("Ilyen partnerkód még nem létezik!"), 2000, true);
    return false;
}

bool role_by_code(registry_sheet& sheet, partner_role role, const QString& typed)
{
    return partner_by_code(sheet, typed, [&](qint64 id) {
        // An unknown code arrives here as 0, which is no key to look up, so the role is blanked
        // without another read.
        if (id > 0)
            set_role(sheet, role, id);
        else
            unlink_role(sheet, role);
    });
}

bool vehicle_owner_by_code(registry_sheet& sheet, const QString& typed)
{
    return partner_by_code(sheet, typed, [&](qint64 id) { set_vehicle_owner(sheet, id); });
}

bool set_vehicle_owner(registry_sheet& sheet, qint64 partnerid)
{
    // An id of 0 or less goes on as "no row found" without a read, so unlinking the owner cannot
    // fail on the partner table.
    const auto row = partnerid > 0 ? sheet.session().read_row(QStringLiteral("partner"), QStringLiteral("partnerid"), partnerid)
                                   : result<std::optional<QVariantMap>>(std::nullopt);
    if (!row)
        return tell_read_failure(row.error());
    sheet.ojarmutulaj = row->value_or(sheet.session().blank(QStringLiteral("partner")));
    sheet.ojarmu.insert(QStringLiteral("pid_tulaj"), *row ? partnerid : 0);
    return true;
}

bool refresh_partner(registry_sheet& sheet, qint64 partnerid)
{
    if (partnerid <= 0)
        return true;
    const auto row = sheet.session().read_row(QStringLiteral("partner"), QStringLiteral("partnerid"), partnerid);
    if (!row)
        return tell_read_failure(row.error());
    // One partner may hold several roles at once, so the loop goes through all of them and does
    // not stop at the first match.
    for (partner_role role : all_roles)
        if (sheet.ohalozat.value(QString::fromLatin1(info_of(role).id_field)).toLongLong() == partnerid) {
            if (*row)
                record_of(sheet, role) = **row;
            else
                unlink_role(sheet, role);
        }
    // The provider belongs to the current frequency, not to the network, so it is matched through
    // `pid_prg` of `otmpfr`.
    if (sheet.otmpfr.value(QStringLiteral("pid_prg")).toLongLong() == partnerid && *row)
        sheet.otmpfr_szolgaltato = **row;
    return true;
}

QVariantMap role_preset(const registry_sheet& sheet, partner_role role)
{
    QVariantMap preset = sheet.session().blank(QStringLiteral("partner"));
    preset.insert(QString::fromLatin1(info_of(role).flag), true);
    return preset;
}

result<QList<employee_row>> sender_employees(const registry_sheet& sheet)
{
    const auto rows = db::read_all(sheet.session().db(),
                                   QStringLiteral("SELECT nev, telefon, mobil, dolgozoid FROM partnerdolgozo WHERE partnerid = ? "
                                                  "ORDER BY partnerid, rowid"),
                                   {sheet.ohalbekuldo.value(QStringLiteral("partnerid")).toLongLong()});
    if (!rows)
        return result<QList<employee_row>>::failure(rows.error());
    QList<employee_row> out;
    for (const QVariantList& row : *rows) {
        // The separator stands even when a number is missing: phone "123" without a mobile gives
        // "123; ".
        const QString phones = row.value(1).toString().trimmed() + QStringLiteral("; ") + row.value(2).toString().trimmed();
        out.append({row.value(0).toString(), phones, row.value(3).toLongLong()});
    }
    return out;
}

bool set_clerk(registry_sheet& sheet, qint64 dolgozoid)
{
    const auto row = sheet.session().read_row(QStringLiteral("partnerdolgozo"), QStringLiteral("dolgozoid"), dolgozoid);
    if (!row)
        return tell_read_failure(row.error());
    // A dolgozoid without a row acts as an unlink: the record goes blank, the id becomes 0, and
    // the answer is still true.
    sheet.ohalugyintezo = row->value_or(sheet.session().blank(QStringLiteral("partnerdolgozo")));
    sheet.ohalozat.insert(QStringLiteral("pid_ugyintezo"), *row ? dolgozoid : 0);
    return true;
}

bool unlink_clerk(registry_sheet& sheet)
{
    // An id below 1 means that no clerk is linked, so the user is told and not asked to confirm
    // anything.
    if (sheet.ohalozat.value(QStringLiteral("pid_ugyintezo")).toLongLong() < 1) {
        ui::message(QStringLiteral("Bocsi, de nincs rögzítve még ügyintéző ezen hálózathoz,") + QStringLiteral("\r\n")
                        + QStringLiteral("így annak csatolását nem kell megszüntetni most."),
                    ui::msg_info, QStringLiteral("Információ"));
        return false;
    }
    // Only an explicit yes goes on; any other answer leaves both the record and the id untouched.
    if (ui::message(QStringLiteral("Biztosan meg szeretnéd szüntetni az ügyintézőre történő hivatkozást?"), ui::msg_question,
                    QStringLiteral("Megerősítés kérés"))
        != ui::id_yes) {
        ui::status(QStringLiteral("Nem módosítottam a csatoláson."), 2000, true);
        return false;
    }
    sheet.ohalugyintezo = sheet.session().blank(QStringLiteral("partnerdolgozo"));
    sheet.ohalozat.insert(QStringLiteral("pid_ugyintezo"), 0);
    ui::status(QStringLiteral("Ügyintézői csatolás törölve!"), 2000, true);
    return true;
}

}  // namespace qaltin::station::registry
