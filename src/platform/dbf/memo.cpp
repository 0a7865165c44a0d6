/*
 * Reads and writes memo files, where a memo is found by its first block number times the block
 * size. The reader takes the block size at opening, then checks each pointer and length against
 * the file size before it copies bytes out. The writer reserves the header area, appends memos on
 * block boundaries and fills in the header at the end, because it records the next free block. Its
 * calls therefore go open(), append(), finish(), commit().
 */
#include "platform/dbf/memo.h"

#include "platform/dbf/bytes.h"
#include "platform/system_error.h"

namespace qaltin::dbf {

namespace {

// No memo starts inside this area: the reader refuses such offsets and the writer begins behind
// it.
constexpr int memo_header_size = 512;
constexpr char memo_end = 0x1A;

}  // namespace

result<std::unique_ptr<memo_reader>> memo_reader::open(const QString& path, memo_kind kind)
{
    using R = result<std::unique_ptr<memo_reader>>;
    auto file = mapped_file::open(path);
    if (!file)
        return R::failure(file.error());
    std::unique_ptr<memo_reader> m(new memo_reader);
    m->path_ = path;
    m->kind_ = kind;
    m->file_ = std::move(*file);
    const QByteArrayView h = m->file_->view(0, memo_header_size);
    // The view is shorter than asked when the file is, so this covers the highest bytes read
    // below: 7 for FPT, 21 for dBase IV.
    if (h.size() < (kind == memo_kind::fpt ? 8 : 24))
        return R::failure(QStringLiteral("a memóállomány fejléce csonka."));
    if (kind == memo_kind::fpt) {
        m->block_size_ = bytes::be16(h.data() + 6);
        // A block size of 0 means memos are allocated byte by byte.
        if (m->block_size_ == 0)
            m->block_size_ = 1;
    } else if (kind == memo_kind::dbt4) {
        // dBase III has no branch here and keeps the 512 that block_size_ starts with.
        m->block_size_ = bytes::le16(h.data() + 20);
        if (m->block_size_ == 0)
            m->block_size_ = 512;
    }
    return m;
}

result<QByteArray> memo_reader::read(quint32 block) const
{
    using R = result<QByteArray>;
    if (block == 0)
        return QByteArray();
    // Multiplied in 64 bits, as a large block number would overflow 32. With 64-byte blocks, block
    // 8 gives 512, the first offset allowed; block 7 gives 448 and is refused.
    const qint64 offset = qint64(block) * block_size_;
    if (offset < memo_header_size || offset >= file_->size())
        return R::failure(QStringLiteral("a memó mutatója (%1. blokk) a memóállomány végén túl mutat.").arg(block));
    const qint64 room = file_->size() - offset;
    switch (kind_) {
    case memo_kind::fpt: {
        if (room < 8)
            return R::failure(QStringLiteral("a(z) %1. memóblokk fejléce csonka.").arg(block));
        const QByteArrayView h = file_->view(offset, 8);
        const quint32 length = bytes::be32(h.data() + 4);
        if (length > room - 8)
            return R::failure(QStringLiteral("a(z) %1. memóblokk hossza (%2 bájt) túlnyúlik a memóállomány végén.")
                                  .arg(block).arg(length));
        // This view may overwrite the buffer behind h, so the length was taken out first. The copy
        // lets the result outlive the next view.
        return file_->view(offset + 8, length).toByteArray();
    }
    case memo_kind::dbt4: {
        if (room < 8)
            return R::failure(QStringLiteral("a(z) %1. memóblokk fejléce csonka.").arg(block));
        const QByteArrayView h = file_->view(offset, 8);
        if (quint8(h[0]) == 0xFF && quint8(h[1]) == 0xFF) {
            const quint32 length = bytes::le32(h.data() + 4);
            // The stored length includes the 8-byte block header: 108 means 100 bytes of memo.
            // Lengths under 8 are refused first, since the unsigned subtraction would wrap.
            if (length < 8 || length - 8 > room - 8)
                return R::failure(QStringLiteral("a(z) %1. memóblokk hossza (%2 bájt) túlnyúlik a memóállomány végén.")
                                      .arg(block).arg(length));
            return file_->view(offset + 8, length - 8).toByteArray();
        }
        [[fallthrough]];  // a dBase III style block in a dBase IV file
    }
    case memo_kind::dbt3: {
        QByteArray out;
        for (qint64 at = offset; at < file_->size(); at += 512) {
            const QByteArrayView chunk = file_->view(at, 512);
            const qsizetype end = chunk.indexOf(memo_end);
            if (end >= 0) {
                out.append(chunk.first(end));
                return out;
            }
            out.append(chunk);
        }
        return R::failure(QStringLiteral("a(z) %1. memóblokk végjele (0x1A) hiányzik.").arg(block));
    }
    }
    return R::failure(QStringLiteral("ismeretlen memóformátum."));
}

// An FPT block size of 0 becomes 1, since the block counts are found by dividing by it.
memo_writer::memo_writer(const QString& path, memo_kind kind, quint16 block_size)
    : kind_(kind), block_size_(kind == memo_kind::fpt ? qMax<quint16>(block_size, 1) : 512), file_(path)
{
}

bool memo_writer::open()
{
    if (!file_.open(QIODevice::WriteOnly))
        return false;
    const QByteArray header(memo_header_size, '\0');
    if (file_.write(header) != header.size())
        return false;
    // Rounded up to the first block wholly behind the header: 8 for 64-byte blocks, 2 for 500-byte
    // ones.
    next_block_ = (memo_header_size + block_size_ - 1) / block_size_;
    return true;
}

result<quint32> memo_writer::append(const QByteArray& data, bool text)
{
    using R = result<quint32>;
    if (data.isEmpty())
        return quint32(0);
    QByteArray block;
    if (kind_ == memo_kind::fpt) {
        block.resize(8);
        bytes::put_be32(block.data(), text ? 1 : 0);
        bytes::put_be32(block.data() + 4, quint32(data.size()));
        block.append(data);
    } else {
        // Reading stops at the first 0x1A, so such a memo would come back cut short.
        if (data.contains(memo_end))
            return R::failure(QStringLiteral("a memó 0x1A bájtot tartalmaz, ez dBase III memóban nem írható."));
        block = data + QByteArray(2, memo_end);
    }
    // A 100-byte FPT memo takes 108 bytes with its prefix: two 64-byte blocks, padded to 128.
    const quint32 blocks = quint32((block.size() + block_size_ - 1) / block_size_);
    block.resize(qsizetype(blocks) * block_size_, '\0');
    if (quint64(next_block_) + blocks > 0xFFFFFFFFu)
        return R::failure(QStringLiteral("a memóállomány túl nagy."));
    if (!file_.seek(qint64(next_block_) * block_size_) || file_.write(block) != block.size())
        return R::failure(platform::file_error_text(file_));
    // The counter moves on only after a full write, so a failed append uses up no block numbers.
    const quint32 first = next_block_;
    next_block_ += blocks;
    return first;
}

bool memo_writer::finish()
{
    char h[24] = {};
    if (kind_ == memo_kind::fpt) {
        bytes::put_be32(h, next_block_);
        bytes::put_be16(h + 6, quint16(block_size_));
    } else {
        bytes::put_le32(h, next_block_);
        h[16] = 0x03;
    }
    return file_.seek(0) && file_.write(h, sizeof h) == qint64(sizeof h) && file_.flush();
}

QString memo_writer::error() const
{
    return platform::file_error_text(file_);
}

bool memo_writer::commit()
{
    return file_.commit();
}

}  // namespace qaltin::dbf
