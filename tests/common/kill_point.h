#pragma once
// Kills a child process at an exact point of its writes, the way a power cut stops a program.
// Every change SQLite makes to a file (a file made or deleted, a write, a truncation, a flush)
// and every change the program makes to a file it writes by itself (a block of its bytes, the
// rename of its temporary name, see platform/file_sync.h) is numbered from the child's "ready" on, and the change numbered QALTIN_KILL_AT_CHANGE is
// never made: the child says "killed at change N" and dies by SIGKILL. Between two changes
// the files stay as they are, so these points reach every state a kill can leave, and the
// same number (drawn from the same seed) finds the same point again.

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qaltin::testing {

// In the child: makes the counting SQLite's default file layer. Call it before the first
// database opens; a connection opened earlier is not counted.
void install_kill_point();

// In the child: says "ready" and numbers the changes from here on.
void start_kill_count();

// In the child: the rounds to run (QALTIN_CHILD_ROUNDS; without it, until the kill comes),
// and at their end the line "changes N" that tells the parent how many they made.
int child_rounds();
void end_kill_count();

// In the parent: runs one test of this very test program as a child with extra environment
// (NAME=value each), killed at its change `kill_at` (1 is the first after "ready"), and
// answers the lines it wrote between "ready" and its kill. A child that never got ready,
// ended by itself or died otherwise fails with its reason.
result<QList<QByteArray>> killed_child_lines(const QString& filter, const QStringList& env_vars, qint64 kill_at);

// In the parent: runs the same child through `rounds` rounds without a kill and answers how
// many changes they made, the range that the kill points are drawn from.
result<qint64> changes_in_rounds(const QString& filter, const QStringList& env_vars, int rounds);

// The same count, with the numbers of the changes the program made to its own files (not
// through SQLite), so that a parent can kill at each of those few besides the random ones.
// A child killed at such a change says "file change N" before its "killed at change N".
struct counted_changes {
    qint64 all = 0;
    QList<qint64> of_files;
};
result<counted_changes> count_changes(const QString& filter, const QStringList& env_vars, int rounds);

}  // namespace qaltin::testing
