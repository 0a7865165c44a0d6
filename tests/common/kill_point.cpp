/*
 * Numbers the changes a child process makes to its files and kills it just before a chosen one,
 * and runs such children from the parent. In the child, a layer over SQLite's default VFS and the
 * platform's file change observer feed one counter, so both kinds of change share one numbering.
 * The child installs the layer, opens its databases, starts the count and, if it survives, reports
 * the total. Parent and child talk through environment variables one way and lines on standard
 * output the other, which the parent's functions parse.
 */
#include "common/kill_point.h"

#include "common/test_support.h"

#include "platform/file_sync.h"

#include <QProcess>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <limits>

namespace qaltin::testing {

namespace {

// A file of the counting layer: its own methods in front of the real file, which follows it
// in the same allocation.
struct counted_file {
    // Has to stay the first member: SQLite hands back a sqlite3_file pointer, which real_of()
    // casts to the whole structure.
    sqlite3_file base;
    sqlite3_file* real;
};

// Also tells whether the layer is installed: null until install_kill_point() has run.
sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs counting_vfs;
bool counting = false;
// 0 means count without killing, since the first change is already number 1.
qint64 kill_at = 0;
qint64 changes = 0;

void change()
{
    if (!counting)
        return;
    // The number is taken before the change is made. With kill_at 3 the third call dies here, so
    // two changes have reached the files.
    if (++changes == kill_at) {
        std::printf("killed at change %lld\n", static_cast<long long>(changes));
        // SIGKILL lets no buffer be written out, so the line would be lost without this flush.
        std::fflush(stdout);
        std::raise(SIGKILL);
    }
}

// A change to a file the program writes by itself: a run that only counts names each, a
// killed one the change it dies at, before its "killed at".
void file_change()
{
    // The number printed is the one change() is about to give: with kill_at 5 and four changes
    // made, "file change 5" comes out and then "killed at change 5".
    if (counting && (kill_at == 0 || changes + 1 == kill_at)) {
        std::printf("file change %lld\n", static_cast<long long>(changes + 1));
        std::fflush(stdout);
    }
    change();
}

sqlite3_file* real_of(sqlite3_file* f)
{
    return reinterpret_cast<counted_file*>(f)->real;
}

int c_close(sqlite3_file* f)
{
    return real_of(f)->pMethods->xClose(real_of(f));
}
int c_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at)
{
    return real_of(f)->pMethods->xRead(real_of(f), buf, n, at);
}
int c_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at)
{
    // Counted before it is passed on, as in the other changing methods, so the fatal write leaves
    // no byte behind. A write that the real layer then refuses has still used up its number.
    change();
    return real_of(f)->pMethods->xWrite(real_of(f), buf, n, at);
}
int c_truncate(sqlite3_file* f, sqlite3_int64 size)
{
    change();
    return real_of(f)->pMethods->xTruncate(real_of(f), size);
}
int c_sync(sqlite3_file* f, int flags)
{
    change();
    return real_of(f)->pMethods->xSync(real_of(f), flags);
}
int c_file_size(sqlite3_file* f, sqlite3_int64* size)
{
    return real_of(f)->pMethods->xFileSize(real_of(f), size);
}
int c_lock(sqlite3_file* f, int level)
{
    return real_of(f)->pMethods->xLock(real_of(f), level);
}
int c_unlock(sqlite3_file* f, int level)
{
    return real_of(f)->pMethods->xUnlock(real_of(f), level);
}
int c_check_reserved(sqlite3_file* f, int* out)
{
    return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}
int c_file_control(sqlite3_file* f, int op, void* arg)
{
    return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int c_sector_size(sqlite3_file* f)
{
    return real_of(f)->pMethods->xSectorSize(real_of(f));
}
int c_device_characteristics(sqlite3_file* f)
{
    return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
}
// The shared memory of a WAL journal: the journal's own writes are counted, the index in
// memory is rebuilt from it after a kill.
int c_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return real_of(f)->pMethods->xShmMap(real_of(f), region, size, extend, out);
}
int c_shm_lock(sqlite3_file* f, int offset, int n, int flags)
{
    return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void c_shm_barrier(sqlite3_file* f)
{
    real_of(f)->pMethods->xShmBarrier(real_of(f));
}
int c_shm_unmap(sqlite3_file* f, int remove)
{
    return real_of(f)->pMethods->xShmUnmap(real_of(f), remove);
}
int c_fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
{
    return real_of(f)->pMethods->xFetch(real_of(f), at, n, out);
}
int c_unfetch(sqlite3_file* f, sqlite3_int64 at, void* p)
{
    return real_of(f)->pMethods->xUnfetch(real_of(f), at, p);
}

// Version 3 tells SQLite that the shared memory and fetch entries are present. They forward
// without a check, so the real file's method table has to have them as well.
const sqlite3_io_methods counted_methods = {
    3,
    c_close,
    c_read,
    c_write,
    c_truncate,
    c_sync,
    c_file_size,
    c_lock,
    c_unlock,
    c_check_reserved,
    c_file_control,
    c_sector_size,
    c_device_characteristics,
    c_shm_map,
    c_shm_lock,
    c_shm_barrier,
    c_shm_unmap,
    c_fetch,
    c_unfetch,
};

int c_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags)
{
    auto* file = reinterpret_cast<counted_file*>(f);
    // The real file's object starts right after this structure, in the room that szOsFile reserves
    // for it.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // An open that may create the file takes a number whether or not the file was already there.
    if (flags & SQLITE_OPEN_CREATE)
        change();
    const int rc = real_vfs->xOpen(real_vfs, name, file->real, flags, out_flags);
    // A file the real layer did not open has no methods, so that it is never closed.
    file->base.pMethods = file->real->pMethods ? &counted_methods : nullptr;
    return rc;
}

int c_delete(sqlite3_vfs*, const char* name, int sync_dir)
{
    change();
    return real_vfs->xDelete(real_vfs, name, sync_dir);
}

// The rest of the layer is the real one's, called with the real layer itself.
int c_access(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return real_vfs->xAccess(real_vfs, name, flags, out);
}
int c_full_pathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return real_vfs->xFullPathname(real_vfs, name, n, out);
}
int c_randomness(sqlite3_vfs*, int n, char* out)
{
    return real_vfs->xRandomness(real_vfs, n, out);
}
int c_sleep(sqlite3_vfs*, int us)
{
    return real_vfs->xSleep(real_vfs, us);
}
int c_current_time(sqlite3_vfs*, double* out)
{
    return real_vfs->xCurrentTime(real_vfs, out);
}
int c_last_error(sqlite3_vfs*, int n, char* out)
{
    return real_vfs->xGetLastError(real_vfs, n, out);
}
int c_current_time_int64(sqlite3_vfs*, sqlite3_int64* out)
{
    return real_vfs->xCurrentTimeInt64(real_vfs, out);
}

}  // namespace

void install_kill_point()
{
    // A second call would find the counting layer as the default and wrap it around itself, and
    // every forwarded call would then recurse without end.
    if (real_vfs)
        return;
    real_vfs = sqlite3_vfs_find(nullptr);
    counting_vfs = sqlite3_vfs{};
    // Version 2 is the one that adds xCurrentTimeInt64, the last entry filled in below.
    counting_vfs.iVersion = 2;
    // SQLite allocates this many bytes for each file: with 8-byte pointers, 16 for the wrapper and
    // then whatever the real layer asks for.
    counting_vfs.szOsFile = int(sizeof(counted_file)) + real_vfs->szOsFile;
    counting_vfs.mxPathname = real_vfs->mxPathname;
    counting_vfs.zName = "qaltin-kill-point";
    counting_vfs.xOpen = c_open;
    counting_vfs.xDelete = c_delete;
    counting_vfs.xAccess = c_access;
    counting_vfs.xFullPathname = c_full_pathname;
    counting_vfs.xRandomness = c_randomness;
    counting_vfs.xSleep = c_sleep;
    counting_vfs.xCurrentTime = c_current_time;
    counting_vfs.xGetLastError = c_last_error;
    counting_vfs.xCurrentTimeInt64 = c_current_time_int64;
    // The 1 makes this layer the default, so databases opened without naming a VFS go through it.
    sqlite3_vfs_register(&counting_vfs, 1);
    platform::set_file_change_observer(file_change);
}

void start_kill_count()
{
    // An unset variable reads as 0, which counts without killing.
    kill_at = qEnvironmentVariableIntValue("QALTIN_KILL_AT_CHANGE");
    changes = 0;
    counting = true;
    // The parent drops all output up to and including this line, so the test framework's opening
    // lines are never taken for results.
    std::printf("ready\n");
    std::fflush(stdout);
}

int child_rounds()
{
    bool given = false;
    const int rounds = qEnvironmentVariableIntValue("QALTIN_CHILD_ROUNDS", &given);
    // A missing or unreadable number gives the largest int, so that in practice the kill ends the
    // rounds.
    return given ? rounds : std::numeric_limits<int>::max();
}

// Prints the total so far without stopping the count; changes made after this call are missing
// from the line.
void end_kill_count()
{
    std::printf("changes %lld\n", static_cast<long long>(changes));
    std::fflush(stdout);
}

namespace {

struct child_end {
    QString error;
    QList<QByteArray> lines;  // after "ready"
};

// Starts this program again and collects its lines after "ready". An error is set when it did not
// start, never got ready, crashed without a kill line at the end, or exited with a nonzero code. A
// normal exit with code 0 is no error here, even if a kill was asked for; killed_child_lines()
// checks that.
child_end run_child(const QString& filter, QStringList env_vars)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    start_self(child, filter, env_vars);
    child_end end;
    // No child of these tests runs longer than the test's own time allows.
    if (!child.waitForStarted() || !child.waitForFinished(-1)) {
        end.error = QStringLiteral("the child did not run: ") + child.errorString();
        return end;
    }
    const QByteArray out = child.readAllStandardOutput();
    const QList<QByteArray> lines = out.split('\n');
    const qsizetype ready = lines.indexOf("ready");
    if (ready < 0) {
        end.error = QStringLiteral("the child never got ready: ")
            + QString::fromLocal8Bit(out + child.readAllStandardError());
        return end;
    }
    end.lines = lines.mid(ready + 1);
    // The output ends in a line break, which leaves an empty last piece; without this, last()
    // would not be the kill line.
    end.lines.removeAll(QByteArray());
    const bool killed = child.exitStatus() == QProcess::CrashExit && !end.lines.isEmpty()
        && end.lines.last().startsWith("killed at change ");
    if (child.exitStatus() == QProcess::CrashExit && !killed)
        end.error = QStringLiteral("the child died before its kill point: ")
            + QString::fromLocal8Bit(child.readAllStandardError());
    else if (child.exitStatus() == QProcess::NormalExit && child.exitCode() != 0)
        end.error = QStringLiteral("the child failed: ") + QString::fromLocal8Bit(out + child.readAllStandardError());
    return end;
}

}  // namespace

result<QList<QByteArray>> killed_child_lines(const QString& filter, const QStringList& env_vars, qint64 kill_at)
{
    using answer = result<QList<QByteArray>>;
    child_end end
        = run_child(filter, env_vars + QStringList { QStringLiteral("QALTIN_KILL_AT_CHANGE=%1").arg(kill_at) });
    if (!end.error.isEmpty())
        return answer::failure(end.error);
    // run_child() accepts a kill at any number, so the exact one is compared here: for 12 the last
    // line has to be "killed at change 12".
    const QByteArray said = "killed at change " + QByteArray::number(kill_at);
    if (end.lines.isEmpty() || end.lines.last() != said)
        return answer::failure(
            QStringLiteral("the child ended before it was killed: ") + QString::fromLatin1(end.lines.join('\n')));
    // The kill line is taken off, but a "file change N" line before it stays in the answer.
    end.lines.removeLast();
    return end.lines;
}

result<counted_changes> count_changes(const QString& filter, const QStringList& env_vars, int rounds)
{
    using answer = result<counted_changes>;
    child_end end = run_child(filter,
        env_vars
            + QStringList {
                QStringLiteral("QALTIN_KILL_AT_CHANGE=0"), QStringLiteral("QALTIN_CHILD_ROUNDS=%1").arg(rounds) });
    if (!end.error.isEmpty())
        return answer::failure(end.error);
    // Its test's closing lines follow.
    qint64 n = -1;
    // The prefixes are 8 and 12 characters long: "changes 57" gives the total 57, and "file change
    // 12" adds 12 to the list. A total still at -1 afterwards means the child never reported one,
    // unlike a reported 0.
    QList<qint64> of_files;
    for (const QByteArray& line : end.lines)
        if (line.startsWith("changes "))
            n = line.mid(8).toLongLong();
        else if (line.startsWith("file change "))
            of_files.append(line.mid(12).toLongLong());
    if (n < 0)
        return answer::failure(QStringLiteral("the child did not say how many changes it made: ")
            + QString::fromLatin1(end.lines.join('\n')));
    // With no change there is no number a kill point could be drawn from, so this counts as a
    // failure.
    if (n == 0)
        return answer::failure(QStringLiteral("the child made no change"));
    return counted_changes{n, of_files};
}

result<qint64> changes_in_rounds(const QString& filter, const QStringList& env_vars, int rounds)
{
    const result<counted_changes> counted = count_changes(filter, env_vars, rounds);
    if (!counted)
        return result<qint64>::failure(counted.error());
    return counted->all;
}

}  // namespace qaltin::testing
