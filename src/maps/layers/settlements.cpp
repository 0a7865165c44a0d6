/*
 * Brings an older `city` table up to date with postcodes and reads the settlements back in table
 * order. The read takes over earlier map files first, then fills in the postcodes, then runs its
 * query, because the earlier steps may change the table the query sees. A failure in the first two
 * steps is carried along as text and becomes the answer only if the table cannot be opened or
 * queried.
 */
#include "maps/layers/settlements.h"

#include "maps/layers/legacy_import.h"
#include "maps/layers/map_data.h"
#include "maps/layers/shipped_map.h"
#include "platform/db/database.h"
#include "platform/db/statement_error.h"

#include <QDir>
#include <QFileInfo>

namespace qaltin::maps::layers {

namespace {

const QString city = QStringLiteral("city");
const QString postcode = QStringLiteral("city_irsz");

QString not_given(const QString& file, const QString& why)
{
    return QStringLiteral("A(z) %1 city táblája nem kapta meg az irányítószámokat, a tábla változatlan: %2")
        .arg(QDir::toNativeSeparators(file), why);
}

}  // namespace

result<bool> give_city_postcodes(const QString& mapdir)
{
    const QString file = mapdir.isEmpty() ? QString() : db::directory_tables_path(mapdir);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    result<db::database> db = db::database::open(file, db::database::mode::existing);
    if (!db)
        return result<bool>::failure(db.error());
    // The missing column is the sign that the fill is still to be done, so a call after a
    // successful one answers false here.
    if (!db->table_exists(city) || db->has_column(city, postcode))
        return false;
    // A failure ends the fill, while an empty optional falls back to the shipped settlements. An
    // earlier table that is there but does not read is therefore not replaced by shipped codes.
    result<std::optional<QList<QVariantMap>>> earlier = earlier_cities(mapdir);
    if (!earlier)
        return result<bool>::failure(not_given(file, earlier.error()));
    result<QList<QVariantMap>> source = *earlier ? result<QList<QVariantMap>>(**earlier) : shipped_cities();
    if (!source)
        return result<bool>::failure(not_given(file, source.error()));
    // The new column and its values must be committed together. A column left behind by a failed
    // fill would make the check above answer false from then on, and the codes would stay missing.
    db::transaction tx(*db);
    if (outcome added = db->repair_table(*mapdbf_catalogue().table(city)); !added)
        return result<bool>::failure(not_given(file, added.error()));
    // Of two source rows with the same id and name, the first one with a code wins, as the second
    // finds the field filled.
    const QString fill = QStringLiteral("UPDATE city SET city_irsz = ? WHERE city_id = ? AND trim(city_nev) = ? "
                                        "AND (city_irsz IS NULL OR city_irsz = '')");
    for (const QVariantMap& row : *source) {
        const QString code = row.value(postcode).toString().trimmed();
        if (code.isEmpty())
            continue;
        if (result<QSqlQuery> set = db->exec(fill, {code, row.value(QStringLiteral("city_id")).toLongLong(),
                                                     row.value(QStringLiteral("city_nev")).toString().trimmed()});
            !set)
            return result<bool>::failure(not_given(file, set.error()));
    }
    if (!tx.commit())
        return result<bool>::failure(not_given(file, tx.error()));
    return true;
}

result<QList<QVariantMap>> read_settlements(const QString& mapdir)
{
    using answer = result<QList<QVariantMap>>;
    // What could not be taken over or brought up to date is told only when the table is not
    // there or does not read: a settlement table already in place is counted all the same.
    QString trouble;
    if (result<import_report> imported = import_earlier_map_dirs(mapdir, QString()); !imported)
        trouble = imported.error();
    // The first trouble is kept, so a failed take-over is not hidden by a later one.
    if (result<bool> given = give_city_postcodes(mapdir); !given && trouble.isEmpty())
        trouble = given.error();
    std::optional<db::database> db = open_with_table(mapdir, city);
    if (!db)
        return answer::failure(trouble.isEmpty() ? QStringLiteral("Nincs település tábla (city) a(z) %1 könyvtár adatai között.")
                                                       .arg(QDir::toNativeSeparators(mapdir))
                                                 : trouble);
    answer rows = db::read_all_maps(*db, QStringLiteral("SELECT city_id, city_irsz, city_nev, city_fo, city_ex, city_ey "
                                                        "FROM city ORDER BY rowid"));
    if (!rows && !trouble.isEmpty())
        return answer::failure(trouble);
    return rows;
}

}  // namespace qaltin::maps::layers
