/*
 * Reads the rows a pick list offers, finds the row a typed text leads to, and runs a pick list on
 * behalf of a window. read_pick_rows() builds one SELECT from the request and passes its rows
 * through the caller's filter; find_pick_row() then searches that result in its order. The generic
 * list sits in one process-wide slot, which is replaced and copied without a lock.
 */
#include "platform/db/pick_rows.h"
#include "platform/text/collation.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

namespace qaltin::db {

namespace {
pick_list& generic_slot()
{
    static pick_list p;
    return p;
}
}  // namespace

void set_generic_pick_list(pick_list list)
{
    generic_slot() = std::move(list);
}

pick_list generic_pick_list()
{
    return generic_slot();
}

result<QList<pick_list_row>> read_pick_rows(const pick_request& request)
{
    if (!request.db || request.table.isEmpty())
        return result<QList<pick_list_row>>::failure(QStringLiteral("Nincs megadva a választás táblája."));
    const auto quoted = &db::quote_identifier;
    // The key is always column 0 and the shown fields follow, so shown[c - 1] below belongs to
    // column c.
    QStringList cols{quoted(request.key_field)};
    for (const QString& f : request.shown)
        cols << quoted(f);
    // A list cut short by a failed read would offer fewer rows than the table holds.
    // The list reads in Hungarian alphabetical order.
    const QString order = request.then_field.isEmpty()
                              ? text::hungarian_order(quoted(request.order_field))
                              : text::hungarian_order(quoted(request.order_field)) + QStringLiteral(", ")
                                    + text::hungarian_order(quoted(request.then_field));
    // The key comes last in the order, so rows with equal names keep a fixed sequence between
    // reads.
    const auto read = db::read_all(*request.db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %4")
                                                    .arg(cols.join(QStringLiteral(", ")), quoted(request.table), order,
                                                         quoted(request.key_field)));
    if (!read)
        return result<QList<pick_list_row>>::failure(read.error());
    QList<pick_list_row> rows;
    for (const QVariantList& values : *read) {
        pick_list_row row{values.value(0).toLongLong(), {}};
        for (int c = 1; c < cols.size(); ++c)
            row.shown << values.value(c).toString();
        if (request.filter) {
            // The filter gets the values as read, not the texts made for showing.
            QVariantMap fields{{request.key_field, values.value(0)}};
            for (int c = 1; c < cols.size(); ++c)
                fields.insert(request.shown[c - 1], values.value(c));
            if (!request.filter(fields))
                continue;
        }
        rows.append(row);
    }
    return rows;
}

int find_pick_row(const QList<pick_list_row>& rows, const QString& text)
{
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].text().startsWith(text, Qt::CaseInsensitive))
            return r;
    return -1;
}

qint64 pick_row(const pick_list& pick, const pick_request& request)
{
    // An empty pick function counts as no choice, as does an answer of 0 or below.
    const qint64 chosen = pick ? pick(request) : -1;
    if (chosen <= 0)
        ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
    return chosen;
}

}  // namespace qaltin::db
