/*
 * Keeps the ticks in the rows themselves: the field `onoff` is what toggle() flips, ticked() reads
 * and the first column shows, so there is no second list of chosen rows to hold in step. Rows are
 * read by load_premarker_rows(), presses go through multiselect(), and ticked_ids() collects the
 * result. The stored table is not written here.
 */
#include "station/picklists/premarker.h"

#include "platform/db/statement_error.h"

namespace qaltin::station::picklists {

const QList<premarker_column>& premarker_columns()
{
    static const QList<premarker_column> columns{
        {QStringLiteral("Sel"), QStringLiteral("onoff")},
        {QStringLiteral("Part.kód"), QStringLiteral("partnerkod")},
        {QStringLiteral("Hál.kód"), QStringLiteral("halozatkod")},
        {QStringLiteral("Okiratszám"), QStringLiteral("okiratszam")},
        {QStringLiteral("Á.kód"), QStringLiteral("allomaskod")},
        {QStringLiteral("Állomás neve"), QStringLiteral("allomasnev")},
        {QStringLiteral("Telephely címe"), QStringLiteral("telephely")},
        {QStringLiteral("Eovx"), QStringLiteral("eovx")},
        {QStringLiteral("Eovy"), QStringLiteral("eovy")},
        {QStringLiteral("Azimut"), QStringLiteral("azimut")},
        {QStringLiteral("Pol"), QStringLiteral("polar")},
        {QStringLiteral("Tx"), QStringLiteral("afr")},
        {QStringLiteral("Rx"), QStringLiteral("vfr")},
        {QStringLiteral("Engedélyes neve"), QStringLiteral("partnernev")},
        {QStringLiteral("Halozatid"), QStringLiteral("halozatid")},
        {QStringLiteral("Siteid"), QStringLiteral("siteid")},
    };
    return columns;
}

// A row without `onoff` counts as unticked and gains the field as true. The index must be a valid
// row.
void premarker::toggle(int row)
{
    rows_[row].insert(QStringLiteral("onoff"), !ticked(row));
}

void premarker::multiselect(int button, int shift, int row)
{
    if (button != 1 || row < 0 || row >= count())
        return;
    if (shift == 0) {
        toggle(row);
        anchor_ = row;
    } else if (shift == 1) {
        // Both ends count, whichever lies higher: anchor 5 and a press on 2 toggle rows 2, 3, 4
        // and 5. Each row is flipped, not set, so a mixed range stays mixed. The bounds are taken
        // before the anchor moves.
        const int from = std::min(row, anchor_), to = std::max(row, anchor_);
        anchor_ = row;
        for (int i = from; i <= to; ++i)
            toggle(i);
    }
}

QList<qint64> premarker::ticked_ids(const QString& id_field) const
{
    QList<qint64> ids;
    for (int i = 0; i < count(); ++i)
        if (ticked(i))
            ids << rows_.at(i).value(id_field).toLongLong();
    return ids;
}

result<QList<QVariantMap>> read_premarker_rows(const db::database& db)
{
    // A tick list cut short by a failed read would offer fewer rows than were chosen from.
    return db::read_all_maps(db, QStringLiteral("SELECT * FROM delpreselect ORDER BY rowid"));
}

result<QList<QVariantMap>> load_premarker_rows(const QString& tmpdir)
{
    auto db = db::database::open(db::directory_tables_path(tmpdir), db::database::mode::existing);
    if (!db)
        return result<QList<QVariantMap>>::failure(db.error());
    return read_premarker_rows(*db);
}

}  // namespace qaltin::station::picklists
