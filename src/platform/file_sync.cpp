#include "platform/file_sync.h"
#include "platform/system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace qaltin::platform {

namespace {

file_change_observer observer = nullptr;
file_change_path_observer path_observer = nullptr;

QString reason(int err)
{
    return system_error_text(err);
}

// fsync, again after an interrupting signal.
int synced(int fd)
{
    int r = 0;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

}  // namespace

int write_all(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        data += n;
        size -= n;
    }
    return 0;
}

outcome sync_file(QFileDevice& file)
{
    const QString shown = QDir::toNativeSeparators(file.fileName());
    if (!file.isOpen() || file.handle() < 0)
        return outcome::failure(QStringLiteral("A fájl nincs nyitva, nem írható ki a lemezre: %1").arg(shown));
    if (!file.flush())
        return outcome::failure(QStringLiteral("A fájl nem írható ki a lemezre: %1\n%2").arg(shown, file.errorString()));
    if (const int err = synced(file.handle()); err != 0)
        return outcome::failure(QStringLiteral("A fájl nem írható ki a lemezre: %1\n%2").arg(shown, reason(err)));
    return {};
}

outcome sync_file(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return outcome::failure(QStringLiteral("A fájl nem írható ki a lemezre: %1\n%2")
                                    .arg(QDir::toNativeSeparators(path), f.errorString()));
    return sync_file(f);
}

outcome sync_directory(const QString& dir)
{
    const QString shown = QDir::toNativeSeparators(dir);
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return outcome::failure(QStringLiteral("A könyvtár nem írható ki a lemezre: %1\n%2").arg(shown, reason(errno)));
    const int err = synced(fd);
    ::close(fd);
    if (err != 0)
        return outcome::failure(QStringLiteral("A könyvtár nem írható ki a lemezre: %1\n%2").arg(shown, reason(err)));
    return {};
}

outcome sync_directory_of(const QString& file_path)
{
    return sync_directory(QFileInfo(file_path).absolutePath());
}

replace_result replace_files(const QList<replaced_file>& files)
{
    QList<const replaced_file*> moved, placed;
    const auto undo = [&](const QString& why) {
        for (const replaced_file* f : placed)
            QFile::remove(f->target);
        QStringList lost;
        for (const replaced_file* f : moved)
            if (!QFile::rename(f->aside, f->old_file()))
                lost << QStringLiteral("%1 (most: %2)").arg(QDir::toNativeSeparators(f->old_file()), QDir::toNativeSeparators(f->aside));
        for (const replaced_file& f : files)
            QFile::remove(f.fresh);
        if (lost.isEmpty())
            return replace_result{why, true};
        return replace_result{why + QStringLiteral(" A régi állomány nem kapta vissza a nevét: ") + lost.join(QStringLiteral(", ")), false};
    };
    for (const replaced_file& f : files) {
        if (!QFileInfo::exists(f.old_file()))
            continue;
        QFile::remove(f.aside);
        file_change_point(f.old_file());
        if (!QFile::rename(f.old_file(), f.aside))
            return undo(QStringLiteral("A(z) %1 nem nevezhető át.").arg(QDir::toNativeSeparators(f.old_file())));
        moved.append(&f);
    }
    for (const replaced_file& f : files) {
        file_change_point(f.fresh);
        if (!QFile::rename(f.fresh, f.target))
            return undo(QStringLiteral("A(z) %1 nem kapja meg a(z) %2 nevet.")
                            .arg(QDir::toNativeSeparators(f.fresh), QDir::toNativeSeparators(f.target)));
        placed.append(&f);
    }
    QStringList dirs;
    for (const replaced_file& f : files)
        if (const QString d = QFileInfo(f.target).absolutePath(); !dirs.contains(d))
            dirs << d;
    for (const QString& d : dirs)
        if (const outcome o = sync_directory(d); !o)
            return undo(o.error());
    for (const replaced_file* f : moved)
        QFile::remove(f->aside);
    return {};
}

void settle_replaced_files(const QList<replaced_file>& files)
{
    bool cut_off = false;
    for (const replaced_file& f : files)
        cut_off = cut_off || (QFileInfo::exists(f.aside) && !QFileInfo::exists(f.target));
    for (const replaced_file& f : files) {
        if (cut_off && QFileInfo::exists(f.aside)) {
            QFile::remove(f.target);
            (void)QFile::rename(f.aside, f.old_file());  // one that cannot is found missing by its reader
        } else {
            QFile::remove(f.aside);
        }
        QFile::remove(f.fresh);
    }
}

void set_file_change_observer(file_change_observer o)
{
    observer = o;
}

void file_change_point()
{
    if (observer)
        observer();
}

void set_file_change_path_observer(file_change_path_observer o)
{
    path_observer = o;
}

void file_change_point(const QString& path)
{
    if (path_observer)
        path_observer(path);
    file_change_point();
}

}  // namespace qaltin::platform
