#include "platform/dbf/mapped_file.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qaltin::dbf {

namespace {

// A small file of the disk read whole with the system's own calls into `bytes`: false, with
// nothing read, for any other file and for every failure, which the opening through QFile
// then tells in its own words. A set's tables are mostly small and opened again and again;
// a QFile costs more to make, open and destroy than the read of such a file.
bool read_small_file(const QString& path, QByteArray& bytes)
{
    // The program's resources and an empty name are QFile's alone.
    if (path.isEmpty() || path.startsWith(u':'))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool read_whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < mapped_file::small_file_limit;
    if (read_whole) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                read_whole = false;
                break;
            }
            if (n == 0)
                break;  // cut short while it was read: the bytes that were there
            done += n;
        }
        bytes.truncate(done);
    }
    ::close(fd);
    if (!read_whole || bytes.isEmpty()) {
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace

result<std::unique_ptr<mapped_file>> mapped_file::open(const QString& path)
{
    std::unique_ptr<mapped_file> m(new mapped_file);
    if (read_small_file(path, m->whole_)) {
        m->size_ = m->whole_.size();
        m->map_ = reinterpret_cast<const uchar*>(m->whole_.constData());
        return m;
    }
    m->file_ = std::make_unique<QFile>(path);
    if (!m->file_->open(QIODevice::ReadOnly))
        return result<std::unique_ptr<mapped_file>>::failure(platform::file_error_text(*m->file_));
    m->size_ = m->file_->size();
    if (m->size_ > 0 && m->size_ < small_file_limit) {
        m->whole_.resize(m->size_);
        const qint64 got = m->file_->read(m->whole_.data(), m->size_);
        if (got < 0)
            return result<std::unique_ptr<mapped_file>>::failure(platform::file_error_text(*m->file_));
        // A file cut short while it was read holds only the bytes that were there.
        m->whole_.truncate(got);
        m->size_ = got;
        m->map_ = reinterpret_cast<const uchar*>(m->whole_.constData());
        m->file_.reset();
        return m;
    }
    if (m->size_ > 0)
        m->map_ = m->file_->map(0, m->size_);
    return m;
}

mapped_file::~mapped_file()
{
    if (map_ && file_)
        file_->unmap(const_cast<uchar*>(map_));
}

QByteArrayView mapped_file::view(qint64 offset, qint64 length) const
{
    if (offset < 0 || offset >= size_ || length <= 0)
        return {};
    length = qMin(length, size_ - offset);
    if (map_)
        return QByteArrayView(reinterpret_cast<const char*>(map_) + offset, length);
    scratch_.resize(length);
    if (!file_->seek(offset) || file_->read(scratch_.data(), length) != length)
        return {};
    return QByteArrayView(scratch_);
}

}  // namespace qaltin::dbf
