#pragma once
// A file that takes its name by a rename reaches the disk before it has that name, and the
// name reaches it after: sync_file flushes the file's bytes (fsync) before the rename,
// sync_directory the directory that holds the new name after it. Without both, a power cut
// soon after the rename can leave the name standing for an empty file or for the old one.

#include "platform/result.h"

#include <QString>

class QFileDevice;

namespace qaltin::platform {

// The bytes of an open file (what Qt still buffers included) on the disk.
outcome sync_file(QFileDevice& file);
// The same for a closed file, opened for it by name.
outcome sync_file(const QString& path);
// The directory's entries (a name just renamed into it) on the disk.
outcome sync_directory(const QString& dir);
// The directory that holds the file.
outcome sync_directory_of(const QString& file_path);

}  // namespace qaltin::platform
