/*
 * Gets file contents and the names given to them onto the disk in a fixed order, for single copies
 * and for sets of files that must change together. Bytes are flushed first, then the rename gives
 * the name, then the directory is flushed. copy_whole does all three steps itself; replace_files
 * starts at the renames, so the caller must have flushed the fresh files before.
 * settle_replaced_files uses the same target, fresh and aside names to clear up after a
 * replacement that did not finish. Two process-wide observer pointers are called just before
 * replace_files renames a file.
 */
#include "platform/file_sync.h"
#include "platform/system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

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
    // The code is returned by value because errno may be overwritten by the caller's next system
    // call, such as close.
    int r = 0;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

}  // namespace

outcome make_path(const QString& dir)
{
    if (dir.trimmed().isEmpty())
        return outcome::failure(QStringLiteral("Nincs megadva a könyvtár."));
    std::error_code ec;
    // cleanPath folds the path first, so "a//b/../c/" is created as "a/c".
    const std::filesystem::path p(QFile::encodeName(QDir::cleanPath(dir)).constData());
    if (std::filesystem::is_directory(p, ec))
        return {};
    std::filesystem::create_directories(p, ec);
    if (ec)  // a file that stands under the name is a member that is no directory
        return outcome::failure(reason(ec.value() == EEXIST ? ENOTDIR : ec.value()));
    // A member of the path that is a file answers no code on some systems.
    if (!std::filesystem::is_directory(p, ec))
        return outcome::failure(reason(ec ? ec.value() : ENOTDIR));
    return {};
}

int write_all(int fd, const char* data, qsizetype size)
{
    // write may take fewer bytes than asked: of 10 bytes it may take 4, and the next turn sends
    // the remaining 6 from data + 4. A size of 0 makes no call and succeeds.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so EIO stands in for it; going on would loop without
        // progress.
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
    // fsync sees just what the kernel holds, so Qt's own buffer has to be handed over first.
    if (!file.flush())
        return outcome::failure(QStringLiteral("A fájl nem írható ki a lemezre: %1\n%2").arg(shown, file_error_text(file)));
    if (const int err = synced(file.handle()); err != 0)
        return outcome::failure(QStringLiteral("A fájl nem írható ki a lemezre: %1\n%2").arg(shown, reason(err)));
    return {};
}

outcome sync_file(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return outcome::failure(QStringLiteral("A fájl nem írható ki a lemezre: %1\n%2")
                                    .arg(QDir::toNativeSeparators(path), file_error_text(f)));
    return sync_file(f);
}

outcome sync_directory(const QString& dir)
{
    const QString shown = QDir::toNativeSeparators(dir);
    // O_DIRECTORY makes the open fail on a plain file, and O_CLOEXEC keeps the descriptor out of
    // programs started meanwhile.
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
    // The absolute path gives a bare file name the current directory as its parent.
    return sync_directory(QFileInfo(file_path).absolutePath());
}

copy_result copy_whole(const QString& from, const QString& to)
{
    const QString part = to + QStringLiteral(".part");
    const std::filesystem::path source(QFile::encodeName(from).constData()), fresh(QFile::encodeName(part).constData()),
        target(QFile::encodeName(to).constData());
    std::error_code ec;
    const auto failed = [&](copy_step step, const QString& why) {
        // A separate code, so that the clean-up cannot change the outer ec.
        std::error_code ignored;
        std::filesystem::remove(fresh, ignored);
        return copy_result{step, why};
    };
    // The library copies a directory's name without a word: it is no file to copy.
    if (std::filesystem::is_directory(source, ec))
        return failed(copy_step::copy, reason(EISDIR));
    // Overwriting lets a .part left by an earlier run be replaced.
    std::filesystem::copy_file(source, fresh, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        return failed(copy_step::copy, reason(ec.value()));
    if (const outcome synced = sync_file(part); !synced)
        return failed(copy_step::sync, synced.error());
    std::filesystem::rename(fresh, target, ec);
    if (ec)
        return failed(copy_step::rename, reason(ec.value()));
    // Does not go through failed(): the .part name is already gone and the copy stands under its
    // final name.
    if (const outcome synced = sync_directory_of(to); !synced)
        return copy_result{copy_step::sync, synced.error()};
    return {};
}

replace_result replace_files(const QList<replaced_file>& files)
{
    QList<const replaced_file*> moved, placed;
    // New files go first because QFile::rename refuses a name that is taken. With A placed and B
    // failing, A's new file is removed, then both old files return from aside.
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
        // With no old file there is nothing to move, so undo has nothing to bring back for this
        // entry.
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
    // Until the directories are flushed the aside files are what undo restores from, so they go
    // last.
    for (const replaced_file* f : moved)
        QFile::remove(f->aside);
    return {};
}

void settle_replaced_files(const QList<replaced_file>& files)
{
    // Decided over the whole set before anything changes: if A has its new file but B's target is
    // missing, both go back to their old files.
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
    // The path observer runs first, then the plain one, so a plain counter also counts the named
    // points.
    if (path_observer)
        path_observer(path);
    file_change_point();
}

}  // namespace qaltin::platform
