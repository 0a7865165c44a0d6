#pragma once
// The database engine's own words in Hungarian. SQLite and Qt SQL report in English; a box
// that shows such a failure says it in Hungarian in their place (another program holds the
// file, the disk or the database is full, a disk fault, a value too big, a key already there,
// an empty required field, a missing table or field, a read-only file, a file that is no
// database), and the engine's words go to the program's log only (with "SQLite:").
//
// A database file that does not open, or cannot be changed, is told from the engine's result
// code (file_fault): another program's lock, a read-only file, a missing right, a disk fault,
// a damaged file each get their own Hungarian sentence naming the file. The engine's English
// words then go to the program's log only, never into a box. "Locked" is never "damaged": a
// locked file is left alone (no repair), a damaged one is said to be damaged.

#include <QString>

namespace qaltin::db {

enum class file_fault {
    none,
    locked,        // another program holds the file under its lock: it cannot be read
    write_locked,  // another program writes into it: it can be read, not changed
    read_only,   // the file or its disk is read-only
    no_access,   // no right to the file, or the engine cannot reach it
    disk,        // a read or write of the disk failed
    disk_full,   // the disk or the database is full
    memory,      // no memory for the engine
    damaged,     // not a database, or a damaged one
    unopenable,  // the engine could not open it and gave no particular reason
};

// The fault of an engine's result code (extended codes count by their primary part);
// none for a code of success, damaged for a code of no other fault.
file_fault fault_of_code(int code);

// The Hungarian sentence of a fault, naming the file (given as the engine knows it; shown
// with the system's separators). Empty for none.
QString fault_text(file_fault fault, const QString& path);

// The Hungarian sentence of the first of the engine's messages that a text holds, or empty
// when it holds none of them.
QString engine_cause(const QString& text);

// An engine's text (a failed statement's) in Hungarian alone: the sentence of its cause, or
// "Az adatbázis nem hajtotta végre a kért műveletet." for words of no known cause. Its English
// goes to the log. Empty for an empty text.
QString engine_text(const QString& original);

// A message that may hold an engine's text, with each of the engine's messages (and the
// driver's words after it) replaced by its Hungarian sentence, the program's own words kept
// where they stand; the original goes to the log. An engine's message in brackets after its
// own sentence goes with its brackets. Every message box passes its text through it, so it
// knows only the engine's own messages: a system's words under a file that is no database
// stay as the program said them.
QString with_engine_cause(const QString& message);

}  // namespace qaltin::db
