#pragma once
// The import of the older MS-DOS program's VHF/UHF tables (upa, uen, ual, ufr, uto .dbf) into
// the registry's five tables: every field of the same name passes, partners, licences and
// stations are found by their keys and overwritten or appended, new stations take the next
// `allomasid`, and frequency and tower rows find their station by its four key fields. A
// frequency row of a station is matched by both its frequencies, a tower row by the station,
// so that a second run changes nothing; a row whose station is missing is skipped and counted.
// The whole import is one journaled change of the table layer and needs the save right.

#include "shell/environment.h"
#include "shell/user.h"

#include <QString>
#include <QStringList>

#include <array>

namespace qaltin::oldreg {

struct msdos_import_request {
    QString olddir;  // of the old program's tables
    QString urhdir;  // of the registry's tables
};

struct msdos_import_result {
    bool committed = false;
    std::array<int, 5> stored{};  // rows stored from upa, uen, ual, ufr, uto
    int frequencies_without_station = 0;
    int towers_without_station = 0;
    QStringList read_files;  // the old tables read whole, in their order
};

msdos_import_result urh_dbf_konvertalo(const msdos_import_request& request, const shell::radiokornyezet& env,
                                       const shell::dolgozo& worker);

}  // namespace qaltin::oldreg
