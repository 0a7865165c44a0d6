#pragma once
// The operating system's failures in Hungarian, told from their codes (errno): the common
// causes a user can act on (a full disk, a missing right, a read-only disk, a file another
// program holds, a damaged medium) get a sentence of their own, in Hungarian only (the
// system's English words never reach a box); a code of no common cause is said with its
// number and the system's words. Never the bare "Unknown error" of a code that was lost.

#include <QString>

class QFileDevice;

namespace qaltin::platform {

// The sentence of the code (for a code of no common cause its number and the system's words);
// for 0 (no code was kept) a sentence that says the system gave no reason.
QString system_error_text(int error);

// A file's failed call (open, write, seek, commit) in Hungarian, from the system's code left by
// that call: to be asked at once, before anything else can change the code. A name that
// stands for a directory is said so (the file never reached the system then); without a code
// the sentence that the system gave no reason (never Qt's English words).
QString file_error_text(const QFileDevice& file);

// True for the codes of a full disk or an exhausted quota (not a file at its size limit).
bool disk_full_error(int error);

}  // namespace qaltin::platform
