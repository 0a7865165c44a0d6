#include "station/exchange/xml_writer_rows.h"

#include "station/exchange/exchange_format.h"

#include "platform/text/text.h"

#include <QSqlRecord>

#include <cmath>

namespace qaltin::station::exchange::writer_rows {

QList<QVariantMap> rows(const db::database& db, const QString& sql, const QVariantList& binds)
{
    QList<QVariantMap> out;
    auto q = db.exec(sql, binds);
    if (!q)
        return out;
    while (q->next()) {
        const QSqlRecord rec = q->record();
        QVariantMap m;
        for (int i = 0; i < rec.count(); ++i)
            m.insert(rec.fieldName(i), rec.value(i));
        out.append(m);
    }
    return out;
}

QVariantMap row(const db::database& db, const QString& sql, const QVariantList& binds)
{
    const QList<QVariantMap> all = rows(db, sql, binds);
    return all.isEmpty() ? QVariantMap() : all.first();
}

QVariantMap keyed(const db::database& db, const QString& table, const QString& key_field, qint64 key)
{
    if (key <= 0)
        return {};
    return row(db,
               QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY rowid LIMIT 1")
                   .arg(db::quote_identifier(table), db::quote_identifier(key_field)),
               {key});
}

QString date_of(const QVariantMap& r, const char* f)
{
    return format_date(QDate::fromString(txt(r, f).trimmed(), Qt::ISODate));
}

QString integer(double v)
{
    return text::str(v, 10, 0).trimmed();
}

QString decimals(double v, int n)
{
    return format_fixed(v, n);
}

QString watts_of_db(double db)
{
    return format_watts(std::pow(10.0, db / 10.0));
}

}  // namespace qaltin::station::exchange::writer_rows
