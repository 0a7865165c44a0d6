#pragma once
// The table behind a failed statement. The engine's words do not always say which table a
// statement over several joined tables could not read; a run that stops on such a read
// names the table in its message, so the user knows which one to look at.

#include <QString>
#include <QStringList>

namespace qaltin::db {

class database;

// The tables a statement reads (after FROM and JOIN) and the one it writes (after INSERT
// INTO, UPDATE or DELETE FROM), in the order the text names them, each once.
QStringList tables_of_statement(const QString& statement);

// The first of the tables that cannot be read now (missing, renamed, or damaged in its rows
// or indexes); empty when each of them can be. Each is checked whole: for the message of a
// read that failed, not for every read.
QString unreadable_table(const database& db, const QStringList& tables);

// The message of a statement that failed with `error`: a write names the table it writes,
// a read the first of its tables that cannot be read, or all of them when none fails alone.
QString statement_error(const database& db, const QString& statement, const QString& error);

}  // namespace qaltin::db
