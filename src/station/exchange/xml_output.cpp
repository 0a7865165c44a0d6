#include "station/exchange/xml_output.h"

#include "platform/file_sync.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace qaltin::station::exchange {

namespace {
// Bytes held before they go to the disk.
constexpr qsizetype file_block = 1 << 16;
}

xml_file::~xml_file()
{
    // An unfinished file keeps its temporary name, with what was written.
    if (file_.isOpen())
        spill();
    file_.close();
}

outcome xml_file::open(const QString& path)
{
    path_ = QDir::cleanPath(QDir::fromNativeSeparators(path));
    failed_ = false;
    opened_ = false;
    committed_ = false;
    error_.clear();
    pending_.clear();
    file_.close();
    file_.setFileName(path_ + QStringLiteral(".part"));
    if (QFileInfo(path_).isDir())
        return outcome::failure(msg_xml_not_created + u' ' + QDir::toNativeSeparators(path_)
                                + QStringLiteral("\r\nEz a név egy könyvtáré."));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return outcome::failure(msg_xml_not_created + u' ' + QDir::toNativeSeparators(path_) + QStringLiteral("\r\n")
                                + file_.errorString());
    opened_ = true;
    return {};
}

bool xml_file::write(const QByteArray& bytes)
{
    if (failed_ || !file_.isOpen()) {
        if (error_.isEmpty())
            error_ = msg_xml_not_written + u' ' + QDir::toNativeSeparators(path_);
        return false;
    }
    if (pending_.capacity() < file_block + bytes.size())
        pending_.reserve(file_block + bytes.size());
    pending_ += bytes;
    return pending_.size() < file_block || spill();
}

bool xml_file::spill()
{
    if (!failed_ && !pending_.isEmpty() && (file_.write(pending_) != pending_.size() || !file_.flush())) {
        failed_ = true;
        error_ = msg_xml_not_written + u' ' + QDir::toNativeSeparators(path_) + QStringLiteral("\r\n") + file_.errorString();
    }
    pending_.resize(0);  // the buffer stays for the next block
    return !failed_;
}

outcome xml_file::commit()
{
    const QString target = QDir::toNativeSeparators(path_);
    if (failed_ || !file_.isOpen() || !spill())
        return outcome::failure(msg_xml_not_finished + u' ' + target);
    // The bytes are on the disk before the name stands for them.
    if (const outcome synced = platform::sync_file(file_); !synced) {
        failed_ = true;
        return outcome::failure(msg_xml_not_finished + u' ' + target + QStringLiteral("\r\n") + synced.error());
    }
    file_.close();
    if (file_.error() != QFileDevice::NoError)
        return outcome::failure(msg_xml_not_finished + u' ' + target + QStringLiteral("\r\n") + file_.errorString());
    // rename() replaces an older target in one step.
    if (std::rename(QFile::encodeName(file_.fileName()).constData(), QFile::encodeName(path_).constData()) != 0)
        return outcome::failure(msg_xml_not_finished + u' ' + target);
    committed_ = true;
    // The new name on the disk too; the file itself stands complete under it already.
    if (const outcome synced = platform::sync_directory_of(path_); !synced)
        return outcome::failure(msg_xml_not_synced + u' ' + target + QStringLiteral("\r\n") + synced.error());
    return {};
}

bool xml_file::discard()
{
    if (committed_ || !opened_)
        return false;
    opened_ = false;
    pending_.resize(0);
    failed_ = true;
    file_.close();
    QFile::remove(file_.fileName());
    return true;
}

}  // namespace qaltin::station::exchange
