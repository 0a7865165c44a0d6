#include "platform/xml/xml_output.h"

#include "platform/file_sync.h"
#include "platform/system_error.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qaltin::platform::xml {

namespace {
// Bytes held before they go to the disk.
constexpr qsizetype file_block = 1 << 16;

// The reason of a failed call told from its code in Hungarian: a full disk as msg_disk_full.
QString reason(int error)
{
    if (platform::disk_full_error(error))
        return msg_disk_full;
    return platform::system_error_text(error);
}

}  // namespace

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
    part_ = path_ + QStringLiteral(".part");
    const QString shown = QDir::toNativeSeparators(path_);
    if (QFileInfo(path_).isDir())
        return outcome::failure(msg_xml_not_created + u' ' + shown + QStringLiteral("\r\nEz a név egy könyvtáré."));
    const QByteArray native = QFile::encodeName(part_);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return outcome::failure(msg_xml_not_created + u' ' + shown + QStringLiteral("\r\nAz ideiglenes név egy könyvtáré: ")
                                    + QDir::toNativeSeparators(part_));
        // A leftover: a link goes itself, what it points to stays untouched.
        if (::unlink(native.constData()) != 0)
            return outcome::failure(msg_xml_not_created + u' ' + shown + QStringLiteral("\r\nA korábbi ideiglenes fájl nem törölhető: ")
                                    + QDir::toNativeSeparators(part_) + QStringLiteral("\r\n") + reason(errno));
    }
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return outcome::failure(msg_xml_not_created + u' ' + shown + QStringLiteral("\r\n") + reason(errno));
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(native.constData());
        return outcome::failure(msg_xml_not_created + u' ' + shown + QStringLiteral("\r\n") + reason(errno));
    }
    opened_ = true;
    return {};
}

bool xml_file::write(const QByteArray& bytes)
{
    if (failed_ || !file_.isOpen()) {
        if (error_.isEmpty())
            error_ = msg_xml_not_written + u' ' + QDir::toNativeSeparators(part_.isEmpty() ? path_ : part_);
        return false;
    }
    if (pending_.capacity() < file_block + bytes.size())
        pending_.reserve(file_block + bytes.size());
    pending_ += bytes;
    return pending_.size() < file_block || spill();
}

bool xml_file::spill()
{
    if (!failed_ && !pending_.isEmpty())
        platform::file_change_point();
    // Straight to the descriptor (nothing waits in Qt's buffer), so that the code of a
    // failure is the system's own and not lost on the way to a message.
    if (!failed_ && !pending_.isEmpty()) {
        if (const int error = platform::write_all(int(file_.handle()), pending_.constData(), pending_.size()); error != 0) {
            failed_ = true;
            error_ = msg_xml_not_written + u' ' + QDir::toNativeSeparators(part_) + QStringLiteral("\r\n") + reason(error);
        }
    }
    pending_.resize(0);  // the buffer stays for the next block
    return !failed_;
}

outcome xml_file::commit()
{
    const QString target = QDir::toNativeSeparators(path_);
    if (failed_ || !file_.isOpen() || !spill())
        return outcome::failure(msg_xml_not_finished + u' ' + target + (error_.isEmpty() ? QString() : QStringLiteral("\r\n") + error_));
    // The bytes are on the disk before the name stands for them.
    if (const outcome synced = platform::sync_file(file_); !synced) {
        failed_ = true;
        return outcome::failure(msg_xml_not_finished + u' ' + target + QStringLiteral("\r\n") + synced.error());
    }
    file_.close();
    if (file_.error() != QFileDevice::NoError)
        return outcome::failure(msg_xml_not_finished + u' ' + target + QStringLiteral("\r\n") + platform::file_error_text(file_));
    // rename() replaces an older target in one step.
    platform::file_change_point();
    if (std::rename(QFile::encodeName(part_).constData(), QFile::encodeName(path_).constData()) != 0)
        return outcome::failure(msg_xml_not_finished + u' ' + target + QStringLiteral("\r\n") + reason(errno));
    committed_ = true;
    platform::file_change_point();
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
    ::unlink(QFile::encodeName(part_).constData());
    return true;
}

}  // namespace qaltin::platform::xml
