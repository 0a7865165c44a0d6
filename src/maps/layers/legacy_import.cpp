#include "maps/layers/legacy_import.h"

#include "maps/layers/map_data.h"
#include "platform/db/database.h"
#include "platform/dbf/container.h"
#include "platform/dbf/reader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <functional>

namespace qaltin::maps::layers {

namespace {

// The file `name` of dir whatever its case; empty when there is none.
QString find_file(const QString& dir, const QString& name)
{
    // The exact name is asked of the file system: a name filter would be made into a pattern
    // and the directory listed for every look-up.
    if (const QString exact = QDir(dir).filePath(name); QFileInfo(exact).isFile())
        return exact;
    for (const QString& f : QDir(dir).entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(dir).filePath(f);
    return {};
}

// The position in `r` of each catalogue field (the file's names are cut to ten characters).
QList<int> field_positions(const dbf::reader& r, const db::table_def& def)
{
    QList<int> out;
    for (const db::field_def& f : def.fields) {
        int at = -1;
        for (qsizetype i = 0; i < r.fields().size(); ++i)
            if (r.fields()[i].def.name.compare(f.name.left(10), Qt::CaseInsensitive) == 0)
                at = int(i);
        out << at;
    }
    return out;
}

// Record `i` of `r` as a row of `def` (the fields at `at`; those the file lacks left out).
result<QVariantMap> read_row(const dbf::reader& r, const db::table_def& def, const QList<int>& at, quint32 i)
{
    QVariantMap row;
    for (qsizetype f = 0; f < def.fields.size(); ++f) {
        if (at[f] < 0)
            continue;
        result<QVariant> v = r.value(i, at[f]);
        if (!v)
            return result<QVariantMap>::failure(v.error());
        row[def.fields[f].name] = *v;
    }
    return row;
}

QString unreadable(const QString& file, const QString& why)
{
    return QStringLiteral("Nem tudtam beolvasni a(z) %1 állományt: %2").arg(QDir::toNativeSeparators(file), why);
}

// One table read from `r` into `db` in its own transaction. `on_row` may change a row before
// it is stored and hears the record's number (1-based) and the stored row's id.
outcome import_table(const db::database& db, const db::table_def& def, const dbf::reader& r,
                     const std::function<void(QVariantMap&)>& change_row,
                     const std::function<void(quint32, qint64)>& stored)
{
    const QString failed = QStringLiteral("A(z) %1 állomány átvétele a %2 táblába nem sikerült, a tábla nem készült el: %3")
                               .arg(QDir::toNativeSeparators(r.path()), def.name);
    db::transaction tx(db);
    if (outcome made = db.create_table(def); !made)
        return outcome::failure(failed.arg(made.error()));
    const QList<int> at = field_positions(r, def);
    for (quint32 i = 0; i < r.record_count(); ++i) {
        if (r.deleted(i))
            continue;
        result<QVariantMap> row = read_row(r, def, at, i);
        if (!row)
            return outcome::failure(failed.arg(row.error()));
        if (change_row)
            change_row(*row);
        result<qint64> id = db.insert(def, *row);
        if (!id)
            return outcome::failure(failed.arg(QStringLiteral("%1. rekord: %2").arg(i + 1).arg(id.error())));
        if (stored)
            stored(i + 1, *id);
    }
    if (!tx.commit())
        return outcome::failure(failed.arg(tx.error()));
    return {};
}

// The free tables of one directory: each file whose table is not in tables.db yet.
outcome import_free_tables(const QString& dir, const db::catalogue& cat, const QStringList& order, import_report& report)
{
    if (dir.isEmpty())
        return {};
    QStringList files;
    for (const QString& t : order)
        files << find_file(dir, t + QStringLiteral(".dbf"));
    if (std::all_of(files.begin(), files.end(), [](const QString& f) { return f.isEmpty(); }))
        return {};
    result<db::database> db = db::database::open(db::directory_tables_path(dir));
    if (!db)
        return outcome::failure(db.error());
    // A line layer starts at a record number of kont.dbf: the rows kept are numbered anew,
    // so each start moves to the row its record became (or the next one kept).
    QHash<quint32, qint64> kont_rows;
    quint32 kont_records = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (files[i].isEmpty())
            continue;
        result<std::unique_ptr<dbf::reader>> r = dbf::reader::open(files[i]);
        if (!r)
            return outcome::failure(unreadable(files[i], r.error()));
        const db::table_def& def = *cat.table(order[i]);
        if (db->table_exists(def.name))
            continue;
        std::function<void(QVariantMap&)> change;
        std::function<void(quint32, qint64)> stored;
        if (order[i] == u"kont") {
            kont_records = (*r)->record_count();
            stored = [&](quint32 rec, qint64 id) { kont_rows.insert(rec, id); };
        } else if (order[i] == u"konth" && kont_records > 0) {
            change = [&](QVariantMap& row) {
                qint64 rec = row.value(QStringLiteral("firstrec")).toLongLong();
                while (rec >= 1 && rec <= qint64(kont_records) && !kont_rows.contains(quint32(rec)))
                    ++rec;
                row[QStringLiteral("firstrec")] = kont_rows.value(quint32(rec), 0);
            };
        }
        if (outcome done = import_table(*db, def, **r, change, stored); !done)
            return done;
        report.tables << order[i];
    }
    return {};
}

outcome import_vmap(const QString& mapdir, import_report& report)
{
    const QString source = find_file(mapdir, QStringLiteral("vmap.dbc"));
    if (mapdir.isEmpty() || source.isEmpty())
        return {};
    result<dbf::container> c = dbf::container::open(source);
    if (!c)
        return outcome::failure(unreadable(source, c.error()));
    result<db::database> db = db::database::open(vmap_path(mapdir));
    if (!db)
        return outcome::failure(db.error());
    for (const db::table_def& def : vmap_catalogue().tables()) {
        if (!c->table(def.name) || db->table_exists(def.name))
            continue;
        result<std::unique_ptr<dbf::reader>> r = c->open_table(def.name);
        if (!r)
            return outcome::failure(QStringLiteral("Nem tudtam beolvasni a(z) %1 tábláját (%2): %3")
                                        .arg(QDir::toNativeSeparators(source), def.name, r.error()));
        if (outcome done = import_table(*db, def, **r, {}, {}); !done)
            return done;
        report.tables << def.name;
    }
    return {};
}

}  // namespace

result<import_report> import_earlier_map_dirs(const QString& mapdir, const QString& mappicdir)
{
    import_report report;
    const QStringList layers = {QStringLiteral("kont"), QStringLiteral("konth"), QStringLiteral("ukonth"),
                                QStringLiteral("ukont"), QStringLiteral("city"),  QStringLiteral("citykont")};
    if (outcome o = import_free_tables(mapdir, mapdbf_catalogue(), layers, report); !o)
        return result<import_report>::failure(o.error());
    if (outcome o = import_vmap(mapdir, report); !o)
        return result<import_report>::failure(o.error());
    if (outcome o = import_free_tables(mappicdir, mappic_catalogue(), {QStringLiteral("mappich")}, report); !o)
        return result<import_report>::failure(o.error());
    return report;
}

result<std::optional<QList<QVariantMap>>> earlier_cities(const QString& mapdir)
{
    using answer = result<std::optional<QList<QVariantMap>>>;
    const QString file = mapdir.isEmpty() ? QString() : find_file(mapdir, QStringLiteral("city.dbf"));
    if (file.isEmpty())
        return std::optional<QList<QVariantMap>>{};
    result<std::unique_ptr<dbf::reader>> r = dbf::reader::open(file);
    if (!r)
        return answer::failure(unreadable(file, r.error()));
    const db::table_def& def = *mapdbf_catalogue().table(QStringLiteral("city"));
    const QList<int> at = field_positions(**r, def);
    QList<QVariantMap> rows;
    for (quint32 i = 0; i < (*r)->record_count(); ++i) {
        if ((*r)->deleted(i))
            continue;
        result<QVariantMap> row = read_row(**r, def, at, i);
        if (!row)
            return answer::failure(unreadable(file, QStringLiteral("%1. rekord: %2").arg(i + 1).arg(row.error())));
        rows << *row;
    }
    return std::optional<QList<QVariantMap>>(std::move(rows));
}

}  // namespace qaltin::maps::layers
