#pragma once
// Another program at the same registry file, for the tests that show no box of a run keeps
// the file locked while it waits on a person.

#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace qaltin::testing {

// Another program's write: takes the file's write lock and lets it go, without waiting for
// a lock that is held. SQLITE_OK, or SQLITE_BUSY while a transaction of this program holds it.
inline int another_program_writes(const QString& file)
{
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(h, 0);
        rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(h);
    return rc;
}

// Another program stores a change: one statement in its own transaction, without waiting
// for a lock that is held.
inline int another_program_stores(const QString& file, const char* statement)
{
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(h, 0);
        rc = sqlite3_exec(h, statement, nullptr, nullptr, nullptr);
    }
    sqlite3_close(h);
    return rc;
}

}  // namespace qaltin::testing
