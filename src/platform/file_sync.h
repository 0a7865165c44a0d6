#pragma once
// A file that takes its name by a rename reaches the disk before it has that name, and the
// name reaches it after: sync_file flushes the file's bytes (fsync) before the rename,
// sync_directory the directory that holds the new name after it. Without both, a power cut
// soon after the rename can leave the name standing for an empty file or for the old one.

#include "platform/result.h"

#include <QList>
#include <QString>

class QFileDevice;

namespace qaltin::platform {

// Writes every byte to the descriptor, again after an interrupting signal: 0, or the
// system's code of the failure (kept for the message that tells it in Hungarian).
int write_all(int fd, const char* data, qsizetype size);

// The bytes of an open file (what Qt still buffers included) on the disk.
outcome sync_file(QFileDevice& file);
// The same for a closed file, opened for it by name.
outcome sync_file(const QString& path);
// The directory's entries (a name just renamed into it) on the disk.
outcome sync_directory(const QString& dir);
// The directory that holds the file.
outcome sync_directory_of(const QString& file_path);

// Makes the directory and every missing one above it; the failure's reason in Hungarian (a
// path of which a member is a file, a missing right, a read-only disk), told from the
// system's code. An empty path is refused.
outcome make_path(const QString& dir);

// A copy of a file laid down whole under `to`: copied beside it as `to`.part, put on the disk,
// then given the name in one step (an older file of the name gives way to it), and the
// directory's new entry put on the disk. A copy cut off never stands under `to`: after a
// failed copy, flush of the copy or rename, `to` is as it was and `to`.part is gone; a failed
// flush of the directory after the rename (step `sync` too) leaves the whole copy under `to`,
// only its new entry not yet on the disk. The answer says which step failed and why (in
// Hungarian, told from the system's code).
enum class copy_step { none, copy, sync, rename };
struct [[nodiscard]] copy_result {
    copy_step failed = copy_step::none;
    QString why;
    explicit operator bool() const { return failed == copy_step::none; }
};
copy_result copy_whole(const QString& from, const QString& to);

// A set of files written whole beside their old ones, each under a name of its own (`fresh`),
// put in the places of the old ones (`target`) all together or not at all: the old ones step
// aside (to `aside`) first and come back when a new one cannot take its name; the aside
// names go once the new names are on the disk. After a failure the fresh files are removed
// and the answer says why, naming a target that could not take its old file back.
// An old file whose name differs from the target's (an "ENGFILE.DBF" written by another
// program where the program writes "engfile.dbf") is named in `old`: it steps aside and
// comes back under its own name, and the new file takes the target's.
struct replaced_file {
    QString target, fresh, aside;
    QString old = QString();  // empty: the old file is the target
    const QString& old_file() const { return old.isEmpty() ? target : old; }
};
struct replace_result {
    QString why;                 // empty when done
    bool old_ones_back = true;   // after a failure: every target holds its old file again
};
replace_result replace_files(const QList<replaced_file>& files);
// What a replacement cut off (a killed program) left of the set: while an old file stands
// aside with its own name free, the old set comes back (the new files that took a name
// beside it go); else the aside names go. Fresh files left over are removed.
void settle_replaced_files(const QList<replaced_file>& files);

// A point where a file the program writes by itself (not through the database engine) is
// about to change on the disk: a block of its bytes written, its temporary name given up for
// its own. The program does nothing there; a test that stops a run at an exact change, the
// way a power cut would, installs its counter (nullptr removes it).
using file_change_observer = void (*)();
void set_file_change_observer(file_change_observer observer);
void file_change_point();
// The same point, naming the file about to change; an observer of the named points learns
// the path too (a test that makes that very file fail there). The plain observer is told
// as well.
using file_change_path_observer = void (*)(const QString& path);
void set_file_change_path_observer(file_change_path_observer observer);
void file_change_point(const QString& path);

}  // namespace qaltin::platform
