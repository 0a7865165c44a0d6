#include "platform/db/statement_error.h"

#include "platform/db/database.h"

#include <QRegularExpression>
#include <QSqlError>

namespace qaltin::db {

namespace {

// A name after the word, bare or in double quotes; a sub-select "(" is no table.
const QRegularExpression& table_word()
{
    static const QRegularExpression re(
        QStringLiteral(R"re(\b(FROM|JOIN|INTO|UPDATE)\s+(?:"((?:[^"]|"")+)"|([A-Za-z_][A-Za-z0-9_]*)))re"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool writes(const QString& statement)
{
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
        QString name = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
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
        if (!q || (!q->next() && q->lastError().isValid()))
            return t;
        auto check = db.exec(QStringLiteral("PRAGMA quick_check(%1)").arg(quote_identifier(t)));
        if (!check || !check->next() || check->value(0).toString() != u"ok")
            return t;
    }
    return QString();
}

QString statement_error(const database& db, const QString& statement, const QString& error)
{
    const QStringList tables = tables_of_statement(statement);
    if (tables.isEmpty())
        return error;
    if (writes(statement))
        return QStringLiteral("A(z) %1 táblába nem írható: %2").arg(tables.first(), error);
    if (const QString t = unreadable_table(db, tables); !t.isEmpty())
        return QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(t, error);
    if (tables.size() == 1)
        return QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(tables.first(), error);
    return QStringLiteral("A(z) %1 táblák nem olvashatók: %2").arg(tables.join(QStringLiteral(", ")), error);
}

}  // namespace qaltin::db
