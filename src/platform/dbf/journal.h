#pragma once
// The journal of a change over the DBF tables of one directory: before the first byte of a
// table changes, the bytes it will overwrite, the tables' old lengths and the index files
// moved aside are written to the journal file in that directory and flushed to the disk. A
// journal that is still there when the directory is opened again means a change was cut off
// (a crash, a killed program, a failed write): putting back what it holds returns every table
// to its state before the change.
//
// Every entry restores something (bytes, a length, a name), so a journal cut off while it was
// being written is put back as far as its whole entries go: its data bytes were not yet
// written then.

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qaltin::dbf {

// The journal's file name in the directory of its tables.
inline constexpr char journal_file_name[] = "qaltin_dbf.jrn";
// The suffix of an index file moved aside by a change until it is committed.
inline constexpr char index_aside_suffix[] = ".qaltin-regi";

struct journal_entry {
    enum kind : quint8 { bytes = 1, length = 2, moved = 3 };
    kind what = bytes;
    QString file;        // a file name in the journal's directory (no path)
    qint64 offset = 0;   // bytes: where they stood; length: the old length
    QByteArray data;     // bytes: the old bytes
    QString moved_to;    // moved: the name the file was given
};

QByteArray encode_journal(const QList<journal_entry>& entries);
// The whole entries of a journal's bytes, in order; an entry cut off and what follows it are
// left out. A file that is no journal, or names a file outside its directory, is an error.
result<QList<journal_entry>> parse_journal(const QByteArray& bytes);

QString journal_path(const QString& dir);
bool has_journal(const QString& dir);
// Puts back what the directory's journal holds, flushes the tables and removes the journal;
// index files moved aside by a committed change are removed. Nothing to do without a journal.
// Bytes a file already holds are not written again, so a table the change never reached is
// passed over even when it cannot be written. A file that cannot be put back does not stop
// the others; the error then names every such file and the journal stays, for the next
// opening of the directory to finish the roll-back.
outcome roll_back_journal(const QString& dir);
// What a failed change that could not be rolled back whole tells its user: the tables are
// half changed and the next opening of the directory puts them back.
QString half_done_text();

}  // namespace qaltin::dbf
