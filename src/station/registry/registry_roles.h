#pragma once
// The partner roles of a network (owner, operator, payer, sender, designer) and its clerk:
// set by a typed code, a pick list or a new partner, unlinked, and refreshed everywhere
// the same partner is held. Only the sheet changes; the save stores the ids.

#include "station/registry/registry_sheet.h"

#include <QList>

#include <functional>

#include <optional>

namespace qaltin::station::registry {

enum class partner_role { owner, operator_, payer, sender, designer };

struct role_info {
    const char* id_field;  // the network's field
    const char* flag;      // the partner's role flag the pick list presets
};
role_info info_of(partner_role role);
QVariantMap& record_of(registry_sheet& sheet, partner_role role);
inline const partner_role all_roles[] = {partner_role::owner, partner_role::operator_, partner_role::payer,
                                         partner_role::sender, partner_role::designer};

// The partner of a typed code ("12" → "000012"); nullopt when none has it, a failure naming
// the table when it cannot be read.
result<std::optional<qint64>> partner_of_code(const registry_sheet& sheet, const QString& typed);

// The shared rule of a partner code box: empty does nothing (false); the partner of the
// code is taken, or 0 with "Ilyen partnerkód még nem létezik!" when no partner has it. A
// partner table that cannot be read is told, and nothing is taken.
//
// Each of the setters below reads the partner it takes; one that cannot be read is told,
// naming the table, and answers false with the sheet as it was.
bool partner_by_code(registry_sheet& sheet, const QString& typed, const std::function<void(qint64)>& take);

// The code box: empty does nothing (false); a code ("12" → "000012") that a partner has sets
// the role; one no partner has blanks it with "Ilyen partnerkód még nem létezik!".
bool role_by_code(registry_sheet& sheet, partner_role role, const QString& typed);
// A chosen or new partner takes the role.
bool set_role(registry_sheet& sheet, partner_role role, qint64 partnerid);
void unlink_role(registry_sheet& sheet, partner_role role);
// After the partner was edited: every role and the programme provider holding it read anew.
bool refresh_partner(registry_sheet& sheet, qint64 partnerid);
// The blank partner record whose role flag presets the pick list.
QVariantMap role_preset(const registry_sheet& sheet, partner_role role);

// The vehicle's owner (`ojarmu.pid_tulaj`, `ojarmutulaj`), a partner role without a preset:
// the same code rule as the network's roles; 0 unlinks.
bool vehicle_owner_by_code(registry_sheet& sheet, const QString& typed);
bool set_vehicle_owner(registry_sheet& sheet, qint64 partnerid);

// `apartdolgsel`: the sender's employees (name; phone and mobile joined by "; "; id).
struct employee_row {
    QString nev;
    QString phones;
    qint64 dolgozoid = 0;
};
// A failure names the table (the list then offers nothing).
result<QList<employee_row>> sender_employees(const registry_sheet& sheet);
bool set_clerk(registry_sheet& sheet, qint64 dolgozoid);
// Asks first; false when nothing was unlinked.
bool unlink_clerk(registry_sheet& sheet);

}  // namespace qaltin::station::registry
