#pragma once
// Faults in a change of the DBF tables of one directory, put at the exact step where a table
// that another program holds, or that sits on a read-only share, stops it: the table's open
// for writing, its first write, or its first write and then the roll-back of the tables
// already written. A table is made unwritable by read-only permissions and, for root (whom
// permissions do not stop), by the file system's immutable flag, which also stops writes
// through a file already open; everything is given back when the fault is dropped.

#include <QString>
#include <QStringList>
#include <QMap>
#include <QByteArray>

namespace qaltin::testing {

class dbf_fault {
public:
    enum where {
        at_open,         // the table cannot be opened for writing
        at_write,        // the table's first write fails; the tables written before it are put back
        at_roll_back,    // as at_write, and the tables written before it cannot be put back either
    };
    // Arms the fault for `table` (a path) of the next change in its directory.
    dbf_fault(const QString& table, where w);
    ~dbf_fault();
    dbf_fault(const dbf_fault&) = delete;
    dbf_fault& operator=(const dbf_fault&) = delete;

    // Empty when the fault is armed, else why it cannot be (the test then skips).
    const QString& unavailable() const { return unavailable_; }
    // Whether the fault was met: the table failed where it was meant to.
    bool met() const;
    // Gives every file back its writing and disarms the fault.
    void release();

private:
    QString unavailable_;
};

// Records, while it lives, the DBF tables that changes write, in the order of their first
// write.
class written_tables {
public:
    written_tables();
    ~written_tables();
    written_tables(const written_tables&) = delete;
    written_tables& operator=(const written_tables&) = delete;
    QStringList paths() const;
};

// The md5 of each file of the directory (lower-case name → digest), the journal included.
QMap<QString, QByteArray> file_digests(const QString& dir);

}  // namespace qaltin::testing
