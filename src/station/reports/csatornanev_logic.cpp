/*
 * Holds the stored channel rows in `rows_` and writes each change to the database before the
 * memory copy follows it. A new order or an inserted row reads the whole list again, while an edit
 * or a deletion touches just its own row. Callers address rows by position, so a position taken
 * before a re-read or a deletion may name another row afterwards; the rowid kept in each row ties
 * it to its stored record.
 */
#include "station/reports/csatornanev_logic.h"

#include "platform/db/field_rules.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <cmath>

namespace qaltin::station {

QString next_channel_name(const QString& raw)
{
    // Trailing spaces go first, since they would hide the closing digit.
    QString name = raw;
    while (name.endsWith(u' '))
        name.chop(1);
    if (name.isEmpty())
        return QStringLiteral("?Ch0001");
    if (name.size() < 3 || !name.back().isDigit())
        return name + u'?';
    // Takes at most seven digits from the end: "Relay009" gives a run of 3, then 9 + 1 = 10,
    // padded back to "010".
    qsizetype run = 0;
    while (run < 7 && run < name.size() && name.at(name.size() - 1 - run).isDigit())
        ++run;
    const QString digits = name.right(run);
    const qlonglong next = digits.toLongLong() + 1;
    // The number may need one digit more than its run (99 → 100); it grows instead of
    // being cut back to the run's width.
    return name.left(name.size() - run) + QString::number(next).rightJustified(run, u'0');
}

QVariantMap next_channel(const QVariantMap& row)
{
    QVariantMap next = row;
    // The copy is to become a record of its own, so it must not carry the source's rowid.
    next.remove(QStringLiteral("rowid"));
    next.insert(QStringLiteral("csatnev"), next_channel_name(row.value(QStringLiteral("csatnev")).toString()));
    // Hertz to megahertz, the unit of both frequencies: 12500 becomes 0.0125, so 145.6 goes to
    // 145.6125. Rounding to six decimals keeps whole hertz and drops the floating-point residue of
    // the sum.
    const double step = row.value(QStringLiteral("txsavsz")).toDouble() / 1'000'000.0;
    for (const QString& f : {QStringLiteral("afr"), QStringLiteral("vfr")})
        next.insert(f, std::round((row.value(f).toDouble() + step) * 1e6) / 1e6);
    return next;
}

csatornanev_table::csatornanev_table(db::database db, db::table_def def, shell::dolgozo worker)
    : db_(std::move(db)), def_(std::move(def)), worker_(std::move(worker))
{
    reload();
}

void csatornanev_table::set_order(order o)
{
    order_ = o;
    reload();
}

void csatornanev_table::reload()
{
    rows_.clear();
    // The closing rowid settles ties, so channels with equal names or frequencies keep the same
    // order at each reading.
    const QString by = order_ == order::csatnev ? QStringLiteral("csatnev, rowid")
                                                : QStringLiteral("afr, vfr, txsavsz, rowid");
    const auto read = db::read_all_maps(db_, QStringLiteral("SELECT rowid AS stored_rowid, * FROM csatornanev ORDER BY ") + by);
    // The grid stays empty, and says why: a list cut short would look like the whole table.
    if (!read) {
        ui::message(read.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    for (const QVariantMap& stored : *read) {
        QVariantMap row;
        row.insert(QStringLiteral("rowid"), stored.value(QStringLiteral("stored_rowid")));
        for (const db::field_def& f : def_.fields)
            row.insert(f.name, db::from_stored(f, stored.value(f.name)));
        rows_.append(row);
    }
}

int csatornanev_table::index_of(qint64 rowid) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].value(QStringLiteral("rowid")).toLongLong() == rowid)
            return i;
    return -1;
}

bool csatornanev_table::set_value(int row, const QString& field, const QVariant& value)
{
    if (row < 0 || row >= rows_.size() || !shell::check_modify_right(worker_))
        return false;
    // The row is found by its rowid, not by its position. After a rename it stays where it is in
    // `rows_` until the next reload sorts it.
    const auto done = db_.update(def_, {{field, value}}, QStringLiteral("rowid = ?"),
                                 {rows_[row].value(QStringLiteral("rowid"))});
    if (!done) {
        ui::message(db::with_caption(done.error(), field, csatornanev_captions.value(csatornanev_columns.indexOf(field))),
                    ui::msg_warning, QStringLiteral("Adat probléma"));
        return false;
    }
    // Written; the value as stored now, or, when it cannot be read back, the one written.
    const auto stored = db::read_first(db_, QStringLiteral("SELECT %1 FROM csatornanev WHERE rowid = ?").arg(db::quote_identifier(field)),
                                       {rows_[row].value(QStringLiteral("rowid"))});
    // A failed read-back is told, but the answer stays true because the write itself succeeded.
    if (!stored)
        ui::message(stored.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    if (const db::field_def* f = def_.field(field))
        rows_[row].insert(field, stored && *stored ? db::from_stored(*f, (*stored)->value(0)) : value);
    return true;
}

int csatornanev_table::insert_row(const QVariantMap& values)
{
    if (!shell::check_modify_right(worker_))
        return -1;
    const auto id = db_.insert(def_, values);
    if (!id) {
        ui::message(id.error(), ui::msg_warning, QStringLiteral("Adat probléma"));
        return -1;
    }
    // The new row's position depends on the current order, so it is looked up by rowid after the
    // re-read.
    reload();
    return index_of(*id);
}

int csatornanev_table::add_new()
{
    return insert_row({{QStringLiteral("csatnev"), QStringLiteral("NewCsatNev")}});
}

int csatornanev_table::add_next(int row)
{
    if (row < 0 || row >= rows_.size())
        return -1;
    // `next_channel` builds a separate map, so the reload inside `insert_row` can clear `rows_`
    // without harming it.
    return insert_row(next_channel(rows_[row]));
}

bool csatornanev_table::remove(int row)
{
    if (row < 0 || row >= rows_.size() || !shell::check_modify_right(worker_))
        return false;
    if (!db_.exec(QStringLiteral("DELETE FROM csatornanev WHERE rowid = ?"), {rows_[row].value(QStringLiteral("rowid"))}))
        return false;
    // Later rows move up by one; the order holds without a re-read.
    rows_.removeAt(row);
    return true;
}

}  // namespace qaltin::station
