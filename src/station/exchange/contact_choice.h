#pragma once
// The exchange window's sender without its widgets: the contacts its list offers for the
// chosen company, and the stored rows of the chosen company and contact. A table that
// cannot be read is a failure naming the table, never an empty choice.

#include "station/registers/register_frame.h"
#include "station/registry/registry_roles.h"

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QVariantMap>

namespace qaltin::station::exchange {

// `apartdolgsel`: the company's contacts in the order of the tag partnerid, the phones
// trimmed and joined. `registry_has_contacts` is false when the registry holds no contact
// at all (the list then is not offered).
struct contact_choice {
    bool registry_has_contacts = false;
    QList<registry::employee_row> apartdolgsel;
};
result<contact_choice> read_contact_choice(const db::database& db, qint64 partnerid);

// The row of table whose key field holds key, as the session's blank row filled in; the
// blank row when no row has it.
result<QVariantMap> read_sender_row(const registry_session& session, const QString& table, const QString& key_field, qint64 key);

}  // namespace qaltin::station::exchange
