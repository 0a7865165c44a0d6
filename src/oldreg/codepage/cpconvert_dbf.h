#pragma once
// The code page a DBF table records in its header, read and recorded anew for the window
// `cpconvert_dbf`, over platform/dbf/code_page.h. A table the program holds open is neither
// read nor changed under it; recording a mark changes stored data and needs the save right.

#include "shell/user.h"

#include <QString>

namespace qaltin::oldreg {

// The code page the file records; 0 for a missing file, and, after the message, for one that
// does not open or is held open by the program.
int recorded_code_page(const QString& path);

// Records the code page in the file's header, then says "Konvertáló program lefutott"; false,
// after the message that says why, when nothing was recorded (a missing file: no message).
bool record_code_page(const QString& path, int code_page, const shell::dolgozo& worker);

}  // namespace qaltin::oldreg
