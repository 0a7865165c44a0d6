/*
 * Runs reads and words their failures so that the message names a table. The read functions pass
 * through read_rows_of, which hands rows to a callback and, on failure, gives the statement and
 * the engine's error to statement_error. That takes the table names out of the SQL text and, for a
 * read, probes them one by one with unreadable_table. The probing runs further queries on the same
 * database, so it is done only after a failure.
 */
#include "platform/db/statement_error.h"

#include "platform/db/database.h"

#include <QRegularExpression>
#include <QSqlError>

#include <functional>

namespace qaltin::db {

namespace {

// A name after the word, bare or in double quotes; a sub-select "(" is no table.
const QRegularExpression& table_word()
{
    // Group 2 holds a quoted name without its outer quotes, group 3 a bare one;
    // tables_of_statement depends on these numbers.
    static const QRegularExpression re(
        QStringLiteral(R"re(\b(FROM|JOIN|INTO|UPDATE)\s+(?:"((?:[^"]|"")+)"|([A-Za-z_][A-Za-z0-9_]*)))re"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool writes(const QString& statement)
{
    // The first word of the statement decides, so one that opens with WITH or SELECT is treated as
    // a read.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(INSERT|UPDATE|DELETE|REPLACE)\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

}  // namespace

QStringList tables_of_statement(const QString& statement)
{
    QStringList tables;
    for (auto it = table_word().globalMatch(statement); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A doubled quote inside a quoted name stands for one quote. It is undone here because
        // quote_identifier is applied to the plain name later.
        QString name = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        // Order matters as well as uniqueness: statement_error takes the first entry as the table
        // written to.
        if (!tables.contains(name, Qt::CaseInsensitive))
            tables.append(name);
    }
    return tables;
}

QString unreadable_table(const database& db, const QStringList& tables)
{
    for (const QString& t : tables) {
        // Missing or renamed; else damaged anywhere in its rows or its indexes.
        auto q = db.exec(QStringLiteral("SELECT * FROM ") + quote_identifier(t) + QStringLiteral(" LIMIT 1"));
        // No row alone is not a failure, since an empty table has none; only an error left on the
        // query tells that the step itself failed.
        if (!q || (!q->next() && q->lastError().isValid()))
            return t;
        // The one row read above proves little about the rest of the table. quick_check goes
        // through it and answers "ok" in its first row when it finds nothing wrong; another value
        // there is the description of a problem.
        auto check = db.exec(QStringLiteral("PRAGMA quick_check(%1)").arg(quote_identifier(t)));
        if (!check || !check->next() || check->value(0).toString() != u"ok")
            return t;
    }
    return QString();
}

QString statement_error(const database& db, const QString& statement, const QString& error)
{
    // With no table found, as in "SELECT 1", there is nothing to name and the engine's error is
    // passed on unchanged.
    const QStringList tables = tables_of_statement(statement);
    if (tables.isEmpty())
        return error;
    // A write names its target before the tables it reads: "INSERT INTO a SELECT * FROM b" gives
    // a, b, and a is reported. No table is probed for a write.
    if (writes(statement))
        return QStringLiteral("A(z) %1 táblába nem írható: %2").arg(tables.first(), error);
    // For a join of a and b where only b is damaged, this names b alone. When each table passes
    // the probe, the single table or the whole list is named below.
    if (const QString t = unreadable_table(db, tables); !t.isEmpty())
        return QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(t, error);
    if (tables.size() == 1)
        return QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(tables.first(), error);
    return QStringLiteral("A(z) %1 táblák nem olvashatók: %2").arg(tables.join(QStringLiteral(", ")), error);
}

namespace {

// Runs the read, handing each row on; a failure names the table.
outcome read_rows_of(const database& db, const QString& statement, const QVariantList& binds,
                     const std::function<void(const row_view&)>& on_row)
{
    const outcome read = db.read(statement, binds, on_row);
    // The probing happens after the read has ended in failure, so it shows the tables as they are
    // at that moment.
    if (!read)
        return outcome::failure(statement_error(db, statement, read.error()));
    return read;
}

QVariantList values_of(const row_view& row)
{
    QVariantList values;
    values.reserve(row.count());
    for (int i = 0; i < row.count(); ++i)
        values << row.value(i);
    return values;
}

QVariantMap map_of(const row_view& row)
{
    QVariantMap values;
    // Names are the keys, so when a join answers two columns called id, the later value replaces
    // the earlier. Give such columns aliases or read them by position.
    for (int i = 0; i < row.count(); ++i)
        values.insert(row.name(i), row.value(i));
    return values;
}

}  // namespace

result<QList<QVariantList>> read_all(const database& db, const QString& statement, const QVariantList& binds)
{
    QList<QVariantList> rows;
    // Rows gathered before a failure are dropped with the local list; the caller gets either all
    // the rows or an error.
    if (const outcome read = read_rows_of(db, statement, binds, [&rows](const row_view& row) { rows.append(values_of(row)); });
        !read)
        return result<QList<QVariantList>>::failure(read.error());
    return rows;
}

result<QList<QVariantMap>> read_all_maps(const database& db, const QString& statement, const QVariantList& binds)
{
    QList<QVariantMap> rows;
    if (const outcome read = read_rows_of(db, statement, binds, [&rows](const row_view& row) { rows.append(map_of(row)); });
        !read)
        return result<QList<QVariantMap>>::failure(read.error());
    return rows;
}

result<std::optional<QVariantList>> read_first(const database& db, const QString& statement, const QVariantList& binds)
{
    std::optional<QVariantList> first;
    if (const outcome read = read_rows_of(db, statement, binds,
                                          [&first](const row_view& row) {
                                              // The callback cannot stop the read, so later rows
                                              // are still handed over and ignored here. Without
                                              // this test the last row would win.
                                              if (!first)
                                                  first = values_of(row);
                                          });
        !read)
        return result<std::optional<QVariantList>>::failure(read.error());
    return first;
}

result<std::optional<QVariantMap>> read_first_map(const database& db, const QString& statement, const QVariantList& binds)
{
    std::optional<QVariantMap> first;
    if (const outcome read = read_rows_of(db, statement, binds,
                                          [&first](const row_view& row) {
                                              if (!first)
                                                  first = map_of(row);
                                          });
        !read)
        return result<std::optional<QVariantMap>>::failure(read.error());
    return first;
}

result<QVariant> read_value(const database& db, const QString& statement, const QVariantList& binds, const QVariant& none)
{
    const auto first = read_first(db, statement, binds);
    if (!first)
        return result<QVariant>::failure(first.error());
    // Two levels are tested: the result was checked above, and *first is the optional row inside
    // it. A NULL in the first column is returned as it is; `none` stands in only for a missing row
    // or one without columns.
    return *first && !(*first)->isEmpty() ? (*first)->first() : none;
}

}  // namespace qaltin::db
