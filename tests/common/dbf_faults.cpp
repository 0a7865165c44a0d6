/*
 * Makes chosen DBF tables unwritable at a set moment of a change, and lists the tables a change
 * writes. Faults and recordings both hang on the platform's file change path observer, which
 * reports a path to a plain function here, so what it learns lives in file-level variables instead
 * of the objects. A fault for the open takes hold in the constructor; the two later kinds wait in
 * the observer for the table's first write. Release, called by the destructor too, undoes whatever
 * was held.
 */
#include "common/dbf_faults.h"

#include "platform/dbf/journal.h"
#include "platform/file_sync.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qaltin::testing {

namespace {

struct fault_state {
    bool armed = false;
    QString table;  // canonical
    dbf_fault::where where = dbf_fault::at_open;
    bool met = false;
    QStringList written;  // canonical paths of the tables written before the fault
    QStringList held;     // files made unwritable, with their former permissions
    QList<QFileDevice::Permissions> permissions;
};

fault_state state;

// Links and relative parts are resolved so that the observer's path and the test's path compare
// equal as strings. Qt gives an empty canonical path for a file that does not exist, and the
// absolute path stands in then.
QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

// The immutable flag on or off; an error text when the file system refuses.
QString set_immutable(const QString& path, bool on)
{
    // Opening for reading is enough for the flag calls, and it still works on a file that is
    // already immutable, which an open for writing would not.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    int flags = 0;
    QString why;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        // The flags are read first and one bit is changed, so the file's other attributes survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ::close(fd);
    return why;
}

QString hold(const QString& path)
{
    const QFileDevice::Permissions old = QFile::permissions(path);
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return QStringLiteral("the permissions of %1 cannot be changed").arg(path);
    // Recorded before the flag is tried, so that release() restores the permissions even when the
    // flag is refused. The two lists stay in step: index i of both is the same file.
    state.held.append(path);
    state.permissions.append(old);
    if (::geteuid() == 0) {
        if (const QString why = set_immutable(path, true); !why.isEmpty())
            return QStringLiteral("the immutable flag cannot be set on %1: %2").arg(path, why);
    }
    return {};
}

void observe(const QString& path)
{
    if (!state.armed || state.met || state.where == dbf_fault::at_open)
        return;
    const QString c = canonical(path);
    if (!c.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
        return;
    // Another table's write is noted once, in case the roll-back has to be blocked as well; the
    // target itself never enters this list.
    if (c != state.table) {
        if (!state.written.contains(c))
            state.written.append(c);
        return;
    }
    // The table's first write: it fails, and so does the roll-back of those written before.
    state.met = true;
    (void)hold(c);
    if (state.where == dbf_fault::at_roll_back)
        for (const QString& w : state.written)
            (void)hold(w);
}

QStringList recorded;

void record(const QString& path)
{
    const QString c = canonical(path);
    if (c.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive) && !recorded.contains(c))
        recorded.append(c);
}

}  // namespace

written_tables::written_tables()
{
    recorded.clear();
    platform::set_file_change_path_observer(record);
}

written_tables::~written_tables()
{
    platform::set_file_change_path_observer(nullptr);
}

QStringList written_tables::paths() const
{
    return recorded;
}

dbf_fault::dbf_fault(const QString& table, where w)
{
    // The reset forgets the files of an earlier fault, so that fault has to be released before a
    // new one is built.
    state = fault_state{};
    state.table = canonical(table);
    state.where = w;
    if (!QFileInfo(table).isFile()) {
        unavailable_ = QStringLiteral("no table %1").arg(table);
        return;
    }
    if (w == at_open) {
        unavailable_ = hold(state.table);
        state.met = unavailable_.isEmpty();
    } else if (::geteuid() != 0) {
        // Permissions do not stop the writes through a file already open.
        unavailable_ = QStringLiteral("a write through an open file fails only by the immutable flag, which needs root");
    } else {
        // Probe the file system once, on the table itself.
        unavailable_ = set_immutable(state.table, true);
        if (unavailable_.isEmpty())
            (void)set_immutable(state.table, false);
    }
    if (!unavailable_.isEmpty()) {
        // A refused fault may already have changed the permissions, as when the flag fails after
        // them, so they are put back before the test skips.
        release();
        return;
    }
    state.armed = true;
    platform::set_file_change_path_observer(observe);
}

dbf_fault::~dbf_fault()
{
    release();
}

bool dbf_fault::met() const
{
    return state.met;
}

// May be called again, as the destructor does after an explicit call: the emptied lists leave
// nothing to undo. What met() answers is kept.
void dbf_fault::release()
{
    platform::set_file_change_path_observer(nullptr);
    for (int i = 0; i < state.held.size(); ++i) {
        // The flag goes first, because an immutable file refuses a change of its permissions.
        if (::geteuid() == 0)
            (void)set_immutable(state.held[i], false);
        QFile::setPermissions(state.held[i], state.permissions[i]);
    }
    state.held.clear();
    state.permissions.clear();
    state.armed = false;
}

// Subdirectories are not entered, and a file that cannot be opened is left out of the map.
QMap<QString, QByteArray> file_digests(const QString& dir)
{
    QMap<QString, QByteArray> out;
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden)) {
        QFile f(d.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        out.insert(name.toLower(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
    }
    return out;
}

}  // namespace qaltin::testing
