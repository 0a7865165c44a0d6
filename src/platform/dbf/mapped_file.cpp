#include "platform/dbf/mapped_file.h"

namespace qaltin::dbf {

namespace {
// A file smaller than this is read whole at opening: a mapping of a few pages costs its
// map, its unmap and a page fault for every page touched, more than one read of the bytes.
constexpr qint64 small_file_limit = 64 * 1024;
}

result<std::unique_ptr<mapped_file>> mapped_file::open(const QString& path)
{
    std::unique_ptr<mapped_file> m(new mapped_file);
    m->file_ = std::make_unique<QFile>(path);
    if (!m->file_->open(QIODevice::ReadOnly))
        return result<std::unique_ptr<mapped_file>>::failure(m->file_->errorString());
    m->size_ = m->file_->size();
    if (m->size_ > 0 && m->size_ < small_file_limit) {
        m->whole_.resize(m->size_);
        const qint64 got = m->file_->read(m->whole_.data(), m->size_);
        if (got < 0)
            return result<std::unique_ptr<mapped_file>>::failure(m->file_->errorString());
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
