#pragma once
// The table behind a failed statement. The engine's words do not always say which table a
// statement over several joined tables could not read; a run that stops on such a read
// names the table in its message, so the user knows which one to look at.

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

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

// Reads that tell a failure from an empty answer: a table that cannot be read is a failure
// told as statement_error tells it, never "no row". A statement that may answer several rows
// where only the first is wanted says LIMIT 1.
// Every row, its values by position.
result<QList<QVariantList>> read_all(const database& db, const QString& statement, const QVariantList& binds = {});
// Every row as field name → value.
result<QList<QVariantMap>> read_all_maps(const database& db, const QString& statement, const QVariantList& binds = {});
// The first row, its values by position; nullopt when the query answers none.
result<std::optional<QVariantList>> read_first(const database& db, const QString& statement, const QVariantList& binds = {});
// The first row as field name → value; nullopt when the query answers none.
result<std::optional<QVariantMap>> read_first_map(const database& db, const QString& statement, const QVariantList& binds = {});
// The first value of the first row; `none` when the query answers no row.
result<QVariant> read_value(const database& db, const QString& statement, const QVariantList& binds = {},
                            const QVariant& none = QVariant());

}  // namespace qaltin::db
