#pragma once
// The key counter of the station registry: the one-row table `lastkeydbf` holds the last id
// handed out per counter (CELLAID, SZUROID, KOORDALLID, IRKARID). A new id is the stored
// value plus one, read, raised and stored under the table's write lock, so two programs on
// one database never get the same id.

#include <QString>

namespace qaltin::shell {

// The new key (positive); -1 when no table is open under the alias, -2 when the counter
// could not be taken (lock not granted, no such counter, no counter row). The counter is
// unchanged on failure; the message is shown here.
qint64 lastkeydbf_qev(const QString& alias, const QString& counter);

// The generic form over any counter table open under an alias.
qint64 lastkeydbf(const QString& alias, const QString& counter);

}  // namespace qaltin::shell
