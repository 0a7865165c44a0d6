/*
 * Builds one counting query for each relation of a catalogue and turns the rows it answers into
 * lines of text. orphans() only collects the lines; the two forms of expect_no_orphans() turn each
 * line into a non-fatal failure placed at the caller's source location. The form without a
 * catalogue loads one by the database's file name and then hands over to the other, so the
 * checking itself is in one place.
 */
#include "common/orphans.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace qaltin::testing {

namespace {

// The condition that a child value names a row: not NULL, not 0 for a number, not empty for
// a text, none of the relation's own none values.
QString names_a_row(const QString& key, const db::field_def& field, const db::relation_def& r, QVariantList& binds)
{
    // The question marks and the values in binds are matched by position, so each condition with a
    // mark appends its value at the same moment. A number field with the none value "9" gives key
    // IS NOT NULL AND key <> 0 AND key <> ?, with 9.0 bound.
    QString where = key + QStringLiteral(" IS NOT NULL");
    if (field.is_number())
        where += QStringLiteral(" AND %1 <> 0").arg(key);
    else
        where += QStringLiteral(" AND trim(%1) <> ''").arg(key);
    for (const QString& v : r.none) {
        where += QStringLiteral(" AND %1 <> ?").arg(key);
        binds << (field.is_number() ? QVariant(v.toDouble()) : QVariant(v));
    }
    return where;
}

}  // namespace

QStringList orphans(const db::database& db, const db::catalogue& cat)
{
    QStringList out;
    for (const db::relation_def& r : cat.relations()) {
        if (!db.table_exists(r.table))
            continue;  // a table the file does not hold has no rows to point anywhere
        const db::table_def* child = cat.table(r.table);
        const db::field_def* field = child ? child->field(r.field) : nullptr;
        // A table unknown to the catalogue leaves field null and is reported here too, so a
        // relation that cannot be checked never passes silently. An empty when_field means that
        // the relation holds for all rows of the child table.
        if (!field || !db.has_column(r.table, r.field) || (!r.when_field.isEmpty() && !db.has_column(r.table, r.when_field))) {
            out << r.text() + QStringLiteral(": a field is missing, not checked");
            continue;
        }
        const QString key = QStringLiteral("c.") + db::quote_identifier(r.field);
        QVariantList binds;
        QString where = names_a_row(key, *field, r, binds);
        // This mark follows those of the none values, and its value must follow theirs in binds.
        if (!r.when_field.isEmpty()) {
            where += QStringLiteral(" AND trim(c.%1) = ?").arg(db::quote_identifier(r.when_field));
            binds << r.when_value;
        }
        // A parent table the file does not hold has no row to be named.
        for (const db::relation_def::key_ref& p : r.parents)
            if (db.table_exists(p.table))
                where += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 p WHERE p.%2 = %3)")
                             .arg(db::quote_identifier(p.table), db::quote_identifier(p.field), key);
        // With several parents the NOT EXISTS conditions are joined by AND, so a key is an orphan
        // only when no parent holds it. If none of the parent tables exists, every key that names
        // a row is listed.
        const QString sql = QStringLiteral("SELECT %1, count(*) FROM %2 c WHERE %3 GROUP BY %1 ORDER BY %1")
                                .arg(key, db::quote_identifier(r.table), where);
        auto q = db.exec(sql, binds);
        if (!q) {
            out << r.text() + QStringLiteral(": cannot be read: ") + q.error();
            continue;
        }
        while (q->next())
            out << QStringLiteral("%1: %2 (%3 rows)").arg(r.text(), q->value(0).toString()).arg(q->value(1).toLongLong());
    }
    return out;
}

void expect_no_orphans(const db::database& db, const db::catalogue& cat, std::source_location where)
{
    if (!db.is_open()) {
        ADD_FAILURE_AT(where.file_name(), int(where.line())) << "no database to check for orphans";
        return;
    }
    for (const QString& line : orphans(db, cat))
        ADD_FAILURE_AT(where.file_name(), int(where.line()))
            << "orphan in " << db.path().toStdString() << ": " << line.toStdString();
}

void expect_no_orphans(const db::database& db, std::source_location where)
{
    // Only the last suffix is dropped: a file qorqev.db looks for :/refdata/schema/qorqev.schema.
    const QString name = QFileInfo(db.path()).completeBaseName();
    auto cat = db::catalogue::load(QStringLiteral(":/refdata/schema/%1.schema").arg(name));
    if (!cat) {
        ADD_FAILURE_AT(where.file_name(), int(where.line()))
            << "no catalogue for " << db.path().toStdString() << ": " << cat.error().toStdString();
        return;
    }
    expect_no_orphans(db, *cat, where);
}

}  // namespace qaltin::testing
