/*
 * Loads the picture catalogue into memory once, then answers position queries from that copy and
 * writes edits back to the open database. Each row keeps its rowid beside its field values, so an
 * index handed out by start_row() leads save() to the exact database row. The list of field names
 * drives both the query and the unpacking of its results. Memory is updated only after a commit,
 * which keeps the copy in step with the table.
 */
#include "maps/layers/calibration.h"

#include "maps/layers/map_data.h"
#include "platform/db/field_rules.h"
#include "platform/db/engine_text.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"

namespace qaltin::maps::layers {

const QStringList& calibration_fields()
{
    // The order matters: open() selects the columns in this order and reads them back by index.
    static const QStringList fields = {QStringLiteral("mph_kod"),    QStringLiteral("mph_nev"),    QStringLiteral("mph_file"),
                                       QStringLiteral("fullpath"),   QStringLiteral("mph_bfeovx"), QStringLiteral("mph_bfeovy"),
                                       QStringLiteral("mph_deovx"),  QStringLiteral("mph_deovy"),  QStringLiteral("mph_marany")};
    return fields;
}

std::optional<calibration_browser> calibration_browser::open(const QString& mappicdir)
{
    QString why;
    // Holds `why` by reference, so it reports whatever cause has been stored by the time it is
    // called; with none, the message is a single line.
    const auto not_found = [&why] {
        ui::status(QStringLiteral("Nem található mappich.dbf állomány!")
                       + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + db::with_engine_cause(why)),
                   2000, true);
        return std::nullopt;
    };
    std::optional<db::database> db = open_with_table(mappicdir, QStringLiteral("mappich"), &why);
    if (!db)
        return not_found();
    // Sorting by mph_kod and then rowid fixes which row comes first in a group, and start_row()
    // judges the scale by that row.
    result<QList<QVariantList>> rows = db::read_all(
        *db, QStringLiteral("SELECT rowid, ") + calibration_fields().join(QStringLiteral(", ")) +
                 QStringLiteral(" FROM mappich ORDER BY mph_kod, rowid"));
    if (!rows) {
        why = rows.error();
        return not_found();
    }
    calibration_browser b;
    b.db_ = std::move(*db);
    const db::table_def& def = *mappic_catalogue().table(QStringLiteral("mappich"));
    for (const QVariantList& r : *rows) {
        stored s{r[0].toLongLong(), {}};
        // Column 0 is the rowid, so field i sits at i + 1: mph_kod is r[1] and mph_marany r[9].
        for (int i = 0; i < calibration_fields().size(); ++i)
            s.values[calibration_fields()[i]] = db::from_stored(*def.field(calibration_fields()[i]), r[i + 1]);
        b.rows_.append(s);
    }
    return b;
}

int calibration_browser::start_row(double eovx, double eovy, const QList<tick_row>& bmpview, double m_pixel) const
{
    // Both coordinates must be unknown to skip the search. The 0 returned here and at the end also
    // comes back for an empty catalogue, so row_count() has to be checked before row().
    if (eovx == no_position && eovy == no_position)
        return 0;
    const auto num = [](const QVariantMap& r, const char* f) { return r.value(QLatin1String(f)).toDouble(); };
    for (const qint64 code : ticked_groups(bmpview)) {
        bool first = true;
        for (int i = 0; i < rows_.size(); ++i) {
            const QVariantMap& r = rows_[i].values;
            if (r.value(QStringLiteral("mph_kod")).toLongLong() != code)
                continue;
            // The group is judged by its first row.
            if (first && too_detailed(num(r, "mph_marany"), m_pixel))
                break;
            // Later rows of the group skip the scale test, while the break above leaves only this
            // group and the next ticked one is still tried.
            first = false;
            const double x = num(r, "mph_bfeovx"), y = num(r, "mph_bfeovy");
            // The base point is the north-west corner: the extents run south and east from it.
            // With base 240000, 650000 and extents 3000, 4000 the picture holds northings 237000
            // to 240000 and eastings 650000 to 654000, edges included; on a shared edge the
            // earlier row wins.
            if (eovx >= x - num(r, "mph_deovx") && eovx <= x && eovy >= y && eovy <= y + num(r, "mph_deovy"))
                return i;
        }
    }
    ui::status(QStringLiteral("Nem találtam a pozicióhoz *.bmp file-t!"), 2000, true);
    return 0;
}

outcome calibration_browser::save(int i, const QVariantMap& values, const shell::dolgozo& worker)
{
    if (!worker.may_modify())
        return outcome::failure(shell::modify_right_text);
    if (i < 0 || i >= rows_.size())
        return outcome::failure(QStringLiteral("Nincs ilyen sor a mappich táblában."));
    const db::table_def& def = *mappic_catalogue().table(QStringLiteral("mappich"));
    // Every value is checked before the transaction starts, so one bad field refuses the whole
    // edit.
    QVariantMap checked;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const db::field_def* f = def.field(it.key());
        if (!f)
            return outcome::failure(QStringLiteral("Ismeretlen mező: %1").arg(it.key()));
        result<QVariant> v = db::coerce(*f, it.value());
        if (!v)
            return outcome::failure(v.error());
        checked[it.key()] = *v;
    }
    static const struct {
        const char* field;
        const char* caption;
    } positive[] = {{"mph_deovx", "A kép északi kiterjedése"}, {"mph_deovy", "A kép keleti kiterjedése"},
                    {"mph_marany", "A méretarány"}};
    for (const auto& p : positive) {
        const QString f = QString::fromLatin1(p.field);
        // Only fields present in the edit are tested, so changing just mph_nev passes; zero is
        // refused like a negative number.
        if (checked.contains(f) && checked[f].toDouble() <= 0)
            return outcome::failure(QString::fromUtf8(p.caption) + QStringLiteral(" csak pozitív szám lehet! A sor nincs mentve."));
    }
    db::transaction tx(db_);
    result<int> up = db_.update(def, checked, QStringLiteral("rowid = ?"), {rows_[i].rowid});
    if (!up)
        return outcome::failure(QStringLiteral("A mappich tábla sorát nem tudtam menteni: %1").arg(up.error()));
    if (!tx.commit())
        return outcome::failure(QStringLiteral("A mappich tábla sorát nem tudtam menteni: %1").arg(tx.error()));
    // Fields outside the edit keep their values, and the row keeps its index even when its mph_kod
    // changed.
    for (auto it = checked.begin(); it != checked.end(); ++it)
        rows_[i].values[it.key()] = db::from_stored(*def.field(it.key()), it.value());
    return {};
}

}  // namespace qaltin::maps::layers
