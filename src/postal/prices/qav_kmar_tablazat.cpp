/*
 * Holds a trial price table of km ranges in memory and stores it in a work table. `start` lays
 * down one row over the whole range, and from then on changing a limit or removing a row adjusts
 * the neighbour, so the rows stay in order and without gaps from 0 to the maximum. The stored copy
 * is separate: `create` makes an empty table, `write` replaces its content with the rows it is
 * given and `read` returns them in the order the rules expect.
 */
#include "postal/prices/qav_kmar_tablazat.h"

#include "platform/db/statement_error.h"

#include <QDir>

namespace qaltin::postal {

void qav_kmar_table::start(int maximum)
{
    maximum_ = maximum;
    last_id_ = 1001;
    rows_ = {qav_kmar_sav{0, maximum, 100, 101, last_id_}};
}

// Only the upper limit can be set; the lower limit of the row after it follows as value + 1, which
// keeps the ranges contiguous. All refusals come before the first change, so a refused value
// leaves the rows as they were.
std::optional<QString> qav_kmar_table::set_upper(int pos, int value, bool* unchanged)
{
    if (unchanged)
        *unchanged = false;
    if (pos < 0 || pos >= rows_.size())
        return std::nullopt;
    qav_kmar_sav& row = rows_[pos];
    const int old = row.sav_high;
    if (value == old) {
        if (unchanged)
            *unchanged = true;
        return std::nullopt;
    }
    if (value - row.sav_low < 1)
        return QStringLiteral("A felső értéknek az alsótól nagyobbnak kell lennie");
    if (value > maximum_)
        return QStringLiteral("Nem lehet nagyobb értéket megadni a korábban meghatározott maximális értéknél!");
    const bool last = pos + 1 >= rows_.size();
    // The following row will start at value + 1 and must still end above its start. If it ends at
    // 200, the highest value taken is 198, which leaves it 199 to 200.
    if (!last && value > rows_[pos + 1].sav_high - 2)
        return QStringLiteral("Az új érték túl magas, a következő sávnak tartományt kell hagyni.");
    row.sav_high = value;
    // With a maximum of 5000, lowering the only row to 3000 leaves 0 to 3000 and adds 3001 to
    // 5000, with the same price and row id 1002. The new row is a full copy, because appending may
    // move the list's storage and `row` must not be used after that.
    if (old == maximum_ && last) {
        // The last row lowered: the rest of the range becomes a new last row like it.
        qav_kmar_sav next = row;
        next.sav_low = value + 1;
        next.sav_high = maximum_;
        next.recordid = ++last_id_;
        rows_ << next;
    } else if (!last) {
        rows_[pos + 1].sav_low = value + 1;
    }
    return std::nullopt;
}

void qav_kmar_table::set_price(int pos, int price)
{
    if (pos >= 0 && pos < rows_.size())
        rows_[pos].sav_ar = price;
}

std::optional<QString> qav_kmar_table::delete_refusal(int pos) const
{
    // A position outside the table gets the same refusal as the last remaining row, so `remove`
    // can rely on this one test.
    if (pos < 0 || pos >= rows_.size() || rows_.size() == 1)
        return QStringLiteral("A táblázatnak egyetlen sora van, így nincs mit törölni.");
    return std::nullopt;
}

// The position is not checked here; ask only after `delete_refusal` has answered nothing for it.
QString qav_kmar_table::delete_question(int pos) const
{
    const qav_kmar_sav& r = rows_[pos];
    return QStringLiteral("Biztosan töröljen a táblzatból a [%1 .... %2] tartományt?").arg(r.sav_low).arg(r.sav_high);
}

void qav_kmar_table::remove(int pos)
{
    if (delete_refusal(pos))
        return;
    // At least two rows exist here, so one is left to take the range. From 0-1000, 1001-3000 and
    // 3001-5000, removing the middle row makes the last one 1001-5000; removing the last row
    // instead stretches the middle one to 5000.
    const qav_kmar_sav gone = rows_.takeAt(pos);
    // The neighbour takes over the freed range.
    if (pos >= rows_.size())
        rows_.last().sav_high = maximum_;
    else
        rows_[pos].sav_low = gone.sav_low;
}

// The table's description is parsed before the database is opened, so a bad description changes no
// table. A table left from an earlier run is dropped, not emptied, so neither its rows nor an
// older structure live on.
result<qav_kmar_work> qav_kmar_work::create(const QString& dir)
{
    const QString name = QString::fromLatin1(table);
    const auto fail = [&](const QString& why) { return result<qav_kmar_work>::failure(QStringLiteral("%1: %2").arg(name, why)); };
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return fail(QStringLiteral("a munkakönyvtár nem hozható létre."));
    auto cat = db::catalogue::parse(QStringLiteral("table %1\n  sav_low I\n  sav_high I\n  sav_ar I\n  id_gramm I\n  recordid I\n"
                                                   "  tag sav_low\n")
                                        .arg(name));
    if (!cat || !cat->table(name))
        return fail(cat ? QStringLiteral("nincs leírása.") : cat.error());
    auto db = db::database::open(db::directory_tables_path(dir));
    if (!db)
        return fail(db.error());
    qav_kmar_work w;
    w.db_ = *db;
    w.def_ = *cat->table(name);
    // Laid down anew on every opening: its writes need not wait for the disk.
    (void)w.db_.write_without_disk_sync();
    if (w.db_.table_exists(name))
        if (const outcome dropped = w.db_.drop_table(name); !dropped)
            return fail(dropped.error());
    if (const outcome made = w.db_.create_table(w.def_); !made)
        return fail(made.error());
    return w;
}

// Clearing and refilling share one transaction, and every failure returns before the commit, so a
// half-written set of rows is never committed.
outcome qav_kmar_work::write(const QList<qav_kmar_sav>& rows) const
{
    const QString name = QString::fromLatin1(table);
    const auto fail = [&](const QString& why) { return outcome::failure(QStringLiteral("%1: %2").arg(name, why)); };
    db::transaction tx(db_);
    if (!tx.active())
        return fail(db_.last_error());
    if (const auto cleared = db_.exec(QStringLiteral("DELETE FROM %1").arg(name)); !cleared)
        return fail(cleared.error());
    for (const qav_kmar_sav& r : rows) {
        const auto id = db_.insert(def_, {{QStringLiteral("sav_low"), r.sav_low},
                                          {QStringLiteral("sav_high"), r.sav_high},
                                          {QStringLiteral("sav_ar"), r.sav_ar},
                                          {QStringLiteral("id_gramm"), r.id_gramm},
                                          {QStringLiteral("recordid"), r.recordid}});
        if (!id)
            return fail(id.error());
    }
    if (!tx.commit())
        return fail(tx.error());
    return {};
}

// The order by lower limit matters, because the rules above treat the next list entry as the next
// range.
result<QList<qav_kmar_sav>> qav_kmar_work::read() const
{
    const auto rows = db::read_all(
        db_,
        QStringLiteral("SELECT sav_low, sav_high, sav_ar, id_gramm, recordid FROM %1 ORDER BY sav_low").arg(QString::fromLatin1(table)));
    if (!rows)
        return result<QList<qav_kmar_sav>>::failure(rows.error());
    QList<qav_kmar_sav> out;
    // The values are taken by position, so the select's column order has to match the order of the
    // struct's fields.
    for (const QVariantList& r : *rows)
        out << qav_kmar_sav{r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt(), r[4].toInt()};
    return out;
}

}  // namespace qaltin::postal
