#pragma once
// Read-only access to a file by offset: a small file (under 64 KiB) read whole at opening,
// a larger one memory-mapped where the system allows, block reads otherwise. The bytes are
// those of the file when it was opened (a small one) or as it is now (a mapped one).

#include "platform/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>

#include <memory>

namespace qaltin::dbf {

class mapped_file {
public:
    // A file smaller than this is read whole at opening: a mapping of a few pages costs its
    // map, its unmap and a page fault for every page touched, more than one read of the bytes.
    static constexpr qint64 small_file_limit = 64 * 1024;

    // Opens the file for reading; the error text is the system's.
    static result<std::unique_ptr<mapped_file>> open(const QString& path);
    ~mapped_file();

    qint64 size() const { return size_; }
    // The bytes [offset, offset + length) or fewer at the end of the file. Without a mapping the
    // view lives in a scratch buffer and holds only until the next call.
    QByteArrayView view(qint64 offset, qint64 length) const;
    // The whole file's bytes where it is mapped or read whole (size() of them), nullptr where it
    // is not: for a reader of many samples of one file that checks its offsets against size().
    const uchar* mapped_bytes() const { return map_; }
    // The bytes of a file read whole at opening (a small one), empty for a mapped one: shared,
    // not copied, for a caller that keeps them.
    const QByteArray& bytes_read_whole() const { return whole_; }

private:
    mapped_file() = default;
    std::unique_ptr<QFile> file_;
    qint64 size_ = 0;
    const uchar* map_ = nullptr;  // the mapping, or whole_'s bytes
    QByteArray whole_;
    mutable QByteArray scratch_;
};

}  // namespace qaltin::dbf
