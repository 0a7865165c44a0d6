/*
 * Brings the stored member rows of one owner in line with a wanted list, deleting first and
 * inserting afterwards. It returns at the first failure with earlier changes already made, which
 * is why the caller's transaction has to enclose it.
 */
#include "postal/base/qav_members.h"

#include "postal/base/qav_database.h"

#include "platform/db/statement_error.h"

namespace qaltin::postal {

outcome qav_write_members(const db::database& db, const QString& table, const QString& owner_field, qint64 owner,
                          const QString& member_field, const QList<int>& wanted)
{
    const db::table_def* def = qav_table_def(table);
    if (!def)
        return outcome::failure(QStringLiteral("Ismeretlen tábla: ") + table);
    const QString t = db::quote_identifier(table);
    const auto stored = db::read_all(db,
                                     QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 = ? ORDER BY rowid")
                                         .arg(db::quote_identifier(member_field), t, db::quote_identifier(owner_field)),
                                     {owner});
    if (!stored)
        return outcome::failure(stored.error());
    // `left` holds the ids still without a row. Wanted 5, 3, 8 against stored 3, 3, 9: the first 3
    // stays and leaves the list, the second 3 and the 9 are deleted, and 5 and 8 are inserted.
    QList<int> left = wanted;
    for (const QVariantList& row : *stored)
        if (!left.removeOne(row.value(1).toInt()))
            if (auto gone = db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(t), {row.value(0)}); !gone)
                return outcome::failure(gone.error());
    for (int id : left)
        if (auto made = db.insert(*def, {{owner_field, owner}, {member_field, id}}); !made)
            return outcome::failure(made.error());
    return {};
}

}  // namespace qaltin::postal
