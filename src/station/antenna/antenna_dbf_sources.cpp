/*
 * Reads antenna data from older storage into plain rows and point lists, in two independent tasks.
 * read_old_pattern_tables() takes the pattern tables of a reference directory, from a pair of dbf
 * files or else from the program's own database. read_registry_antennas() takes the antennas of
 * another registry, from a .db file or else from a dbf container. Whatever the source, headers and
 * points come back ordered, and points are grouped under the key that links them to their antenna.
 * A read that fails midway returns an error and none of the rows gathered so far.
 */
#include "station/antenna/antenna_dbf_sources.h"

#include "geodesy/antenna_pattern.h"

#include "platform/db/database.h"
#include "platform/db/field_rules.h"
#include "platform/dbf/container.h"
#include "platform/dbf/files.h"
#include "platform/dbf/reader.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <functional>

namespace qaltin::station {

namespace {

// The fields of the old header table that the import reads, and of its point table.
const QStringList header_fields { QStringLiteral("akod"), QStringLiteral("sik"), QStringLiteral("pol"),
    QStringLiteral("anttipus"), QStringLiteral("gyarto"), QStringLiteral("fo_g"), QStringLiteral("ref_dipol"),
    QStringLiteral("a_nyereseg"), QStringLiteral("ehviszony"), QStringLiteral("nyilasszog"), QStringLiteral("frsav"),
    QStringLiteral("megjegyzes") };
// The order matters, because read_dbf_tables() takes values by place: 0 is the key, 1 the
// direction, 2 the value there. In the header list places 0 to 2 form the key and place 3 gives
// `anttipus_width`.
const QStringList point_fields { QStringLiteral("aksp"), QStringLiteral("irany"), QStringLiteral("nyereseg") };

// Rounding to whole tenths makes 12.26 and 12.34 equal, both 123. Comparing integers also gives
// the sort a consistent order, which a comparison with a tolerance would not.
qint64 tenths(double v)
{
    return qRound64(v * 10.0);
}

// Points of one pattern in increasing direction, compared at a tenth of a degree as the old
// tables' index compares them; equal directions keep their storage order.
void sort_points(pattern_points& p)
{
    std::stable_sort(
        p.begin(), p.end(), [](const auto& a, const auto& b) { return tenths(a.first) < tenths(b.first); });
}

// Gives dbf rows the order that read_own_tables() gets from its SELECT: code, plane, polarisation,
// with ties left in storage order.
void sort_headers(QList<QVariantMap>& headers)
{
    const auto key = [](const QVariantMap& r) {
        return std::tuple { r.value(QStringLiteral("akod")).toString(), r.value(QStringLiteral("sik")).toString(),
            r.value(QStringLiteral("pol")).toString() };
    };
    std::stable_sort(
        headers.begin(), headers.end(), [&](const QVariantMap& a, const QVariantMap& b) { return key(a) < key(b); });
}

old_tables_reading unreadable(const QString& file, const QString& error)
{
    // Starting from a fresh result drops any rows read before the failure, so a caller cannot
    // mistake them for a complete table.
    old_tables_reading out;
    out.found = old_tables_reading::state::unreadable;
    out.file = file;
    out.error = error;
    return out;
}

// The positions of the named fields in a table file; the first one missing is an error.
result<QList<int>> field_positions(const dbf::reader& r, const QStringList& names)
{
    // The positions follow the order of `names`, so value k of a record belongs to names[k].
    QList<int> at;
    for (const QString& n : names) {
        const int i = r.layout().field_index(n);
        if (i < 0)
            return result<QList<int>>::failure(
                dbf::file_error(r.path(), QStringLiteral("hiányzik a(z) „%1” mező.").arg(n)));
        at.append(i);
    }
    return at;
}

// Every live record of a table file, as values of the named fields; the first record that
// cannot be read (a memo pointing past its file, a bad number) is an error.
outcome each_record(const dbf::reader& r, const QList<int>& at, const std::function<void(const QVariantList&)>& fn)
{
    for (quint32 i = 0; i < r.record_count(); ++i) {
        if (r.deleted(i))
            continue;
        QVariantList values;
        for (int f : at) {
            auto v = r.value(i, f);
            if (!v)
                return outcome::failure(v.error());
            values.append(*v);
        }
        // Records are handed over one by one, so `fn` has already seen the earlier ones when a
        // later one fails. The callers therefore discard what they collected.
        fn(values);
    }
    return {};
}

old_tables_reading read_dbf_tables(const QString& head_path, const QString& points_path)
{
    // Both files are opened and their fields located before any record is read, so a missing field
    // is reported first. Rows stay in storage order here; read_old_pattern_tables() sorts them.
    old_tables_reading out;
    auto head = dbf::reader::open(head_path);
    if (!head)
        return unreadable(head_path, head.error());
    auto points = dbf::reader::open(points_path);
    if (!points)
        return unreadable(points_path, points.error());
    auto head_at = field_positions(**head, header_fields);
    if (!head_at)
        return unreadable(head_path, head_at.error());
    auto points_at = field_positions(**points, point_fields);
    if (!points_at)
        return unreadable(points_path, points_at.error());

    // The points' key is the code at the width of its field, then plane and polarisation.
    const int akod_width = (*head)->fields()[(*head_at)[0]].def.width;
    out.tables.anttipus_width = (*head)->fields()[(*head_at)[3]].def.width;
    outcome read = each_record(**head, *head_at, [&](const QVariantList& v) {
        QVariantMap row;
        for (qsizetype k = 0; k < header_fields.size(); ++k)
            row.insert(header_fields[k], v[k]);
        // With a code field five wide, "AB", "X" and "Y" give "AB   XY". Trailing blanks are cut
        // here and on the points' side alike; if only one side did so, headers would not find
        // their points.
        row.insert(QStringLiteral("aksp"),
            text::rtrim(text::pad(v[0].toString(), akod_width) + v[1].toString() + v[2].toString()));
        out.tables.headers.append(row);
    });
    if (!read)
        return unreadable(head_path, read.error());
    read = each_record(**points, *points_at, [&](const QVariantList& v) {
        out.tables.points[text::rtrim(v[0].toString())].append({ v[1].toDouble(), v[2].toDouble() });
    });
    if (!read)
        return unreadable(points_path, read.error());
    out.found = old_tables_reading::state::read;
    return out;
}

old_tables_reading read_own_tables(const QString& refdir)
{
    old_tables_reading out;
    auto ref = db::database::open(db::directory_tables_path(refdir), db::database::mode::existing);
    // A database that does not open or lacks either table gives the default result, not an error.
    // Only a failure while reading the rows is reported as unreadable.
    if (!ref || !ref->table_exists(QStringLiteral("antenna")) || !ref->table_exists(QStringLiteral("antenna_irkar")))
        return out;
    // The columns are selected in the order of header_fields, so index k serves both the name and
    // the value. The rowid at the end settles ties by storage order.
    auto rows = ref->exec(
        QStringLiteral("SELECT %1 FROM antenna ORDER BY akod, sik, pol, rowid").arg(header_fields.join(u',')));
    while (rows && rows->next()) {
        QVariantMap row;
        for (qsizetype k = 0; k < header_fields.size(); ++k)
            row.insert(header_fields[k], rows->value(int(k)));
        // The key built here has to equal the `aksp` text stored in antenna_irkar, which is used
        // below exactly as it stands.
        row.insert(QStringLiteral("aksp"),
            geodesy::aksp_key(rows->value(0).toString(), rows->value(1).toString(), rows->value(2).toString()));
        out.tables.headers.append(row);
    }
    auto p = ref->exec(QStringLiteral("SELECT aksp, irany, nyereseg FROM antenna_irkar ORDER BY aksp, irany, rowid"));
    while (p && p->next())
        out.tables.points[p->value(0).toString()].append({ p->value(1).toDouble(), p->value(2).toDouble() });
    // A read that stopped early is a failure, not fewer rows.
    if (!rows || rows->lastError().isValid() || !p || p->lastError().isValid()) {
        // The first query with an error of its own supplies the reason; the database's last error
        // covers a query that did not start at all.
        const QString why = rows && rows->lastError().isValid() ? rows->lastError().text()
                            : p && p->lastError().isValid()    ? p->lastError().text()
                                                               : ref->last_error();
        return unreadable(ref->path(), QStringLiteral("A(z) „%1” régi antenna táblái nem olvashatók: %2").arg(ref->path(), why));
    }
    out.found = old_tables_reading::state::read;
    return out;
}

// ---- another registry

using registry_result = result<registry_antennas>;

// Reads a registry kept in the program's own database format. `def` describes the antenna table
// and decides which columns are kept and how their values are converted.
registry_result read_own_registry(const QString& file, const db::table_def& def)
{
    auto db = db::database::open(file, db::database::mode::existing);
    if (!db)
        return registry_result::failure(
            QStringLiteral("A(z) „%1” adatbázis nem nyitható meg: %2").arg(file, db.error()));
    // Checking first lets the message name the missing table instead of passing on an SQL error.
    for (const QString& t : { QStringLiteral("antenna"), QStringLiteral("antennairkar") })
        if (!db->table_exists(t))
            return registry_result::failure(QStringLiteral("A(z) „%1” adatbázisnak nincs „%2” táblája.").arg(file, t));
    registry_antennas src;
    auto q = db->exec(QStringLiteral("SELECT * FROM antenna ORDER BY nev, tipus, antid"));
    while (q && q->next())
        src.antennas.append(typed_row(*q, def));
    auto p = db->exec(QStringLiteral("SELECT irkarid, irany, csill FROM antennairkar ORDER BY irkarid, irany, rowid"));
    // The points arrive sorted by pattern and direction, so appending keeps each list in order and
    // no sort_points() pass is needed.
    while (p && p->next())
        src.patterns[p->value(0).toLongLong()].append({ p->value(1).toDouble(), p->value(2).toDouble() });
    // A read that stopped early is a failure, not fewer rows.
    if (!q || q->lastError().isValid() || !p || p->lastError().isValid()) {
        const QString why = q && q->lastError().isValid() ? q->lastError().text()
                            : p && p->lastError().isValid() ? p->lastError().text()
                                                            : db->last_error();
        return registry_result::failure(QStringLiteral("A(z) „%1” adatbázis antenna táblái nem olvashatók: %2").arg(file, why));
    }
    return src;
}

// A member table's rows by the fields' long names: the container lists them, the table file
// holds them cut to ten characters (`irkarid_vahor` and `irkarid_vaver` are both
// `irkarid_va` there), so a table whose long names are not listed must not be ambiguous.
result<QList<QVariantMap>> member_rows(const dbf::container& box, const QString& table)
{
    using R = result<QList<QVariantMap>>;
    auto r = box.open_table(table);
    if (!r)
        return R::failure(r.error());
    const dbf::reader& t = **r;
    const dbf::container_table* listed = box.table(table);
    // Long names are paired with fields purely by position, so they are used only when both lists
    // have the same length. Otherwise a name could land on the wrong column.
    const bool long_names = listed && listed->fields.size() == t.fields().size();
    QStringList names;
    // Lower case is needed because the map keys are case-sensitive and the rows are later looked
    // up as `nev`, `tipus` or `irkarid`.
    for (qsizetype k = 0; k < t.fields().size(); ++k)
        names << (long_names ? listed->fields[k].name : t.fields()[k].def.name).toLower();
    // A set smaller than the list means that two fields share a name. The later one would silently
    // overwrite the earlier in the row map, so the table is refused.
    if (QSet<QString>(names.begin(), names.end()).size() != names.size())
        return R::failure(dbf::file_error(t.path(),
            QStringLiteral("a mezőnevek nem egyértelműek, és a(z) „%1” konténer nem "
                           "sorolja fel a tábla hosszú mezőneveit.")
                .arg(box.path())));
    // All positions are passed in field order, so v[k] below pairs with names[k].
    QList<int> every;
    for (int k = 0; k < t.fields().size(); ++k)
        every.append(k);
    QList<QVariantMap> rows;
    outcome read = each_record(t, every, [&](const QVariantList& v) {
        QVariantMap row;
        for (qsizetype k = 0; k < names.size(); ++k)
            row.insert(names[k], v[k]);
        rows.append(row);
    });
    if (!read)
        return R::failure(read.error());
    return rows;
}

registry_result read_container_registry(const QString& file)
{
    auto box = dbf::container::open(file);
    if (!box)
        return registry_result::failure(box.error());
    auto antennas = member_rows(*box, QStringLiteral("antenna"));
    if (!antennas)
        return registry_result::failure(antennas.error());
    auto points = member_rows(*box, QStringLiteral("antennairkar"));
    if (!points)
        return registry_result::failure(points.error());
    registry_antennas src;
    src.antennas = std::move(*antennas);
    // Orders by name and then type, as the SELECT in read_own_registry() begins. Antennas equal in
    // both keep their record order, since `antid` is not compared here.
    std::stable_sort(src.antennas.begin(), src.antennas.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return std::pair { a.value(QStringLiteral("nev")).toString(), a.value(QStringLiteral("tipus")).toString() }
        < std::pair { b.value(QStringLiteral("nev")).toString(), b.value(QStringLiteral("tipus")).toString() };
    });
    for (const QVariantMap& row : std::as_const(*points))
        src.patterns[row.value(QStringLiteral("irkarid")).toLongLong()].append(
            { row.value(QStringLiteral("irany")).toDouble(), row.value(QStringLiteral("csill")).toDouble() });
    // Container records come in storage order, so each pattern has to be sorted by direction after
    // grouping.
    for (pattern_points& p : src.patterns)
        sort_points(p);
    return src;
}

} // namespace

// Prefers the dbf pair and turns to the program's own tables only when neither file is there.
old_tables_reading read_old_pattern_tables(const QString& refdir)
{
    // The names are matched without regard to case, so ANTENNA.DBF is found on a case-sensitive
    // file system too.
    const QString head = dbf::find_file_nocase(refdir, QStringLiteral("antenna.dbf"));
    const QString points = dbf::find_file_nocase(refdir, QStringLiteral("antenna_irkar.dbf"));
    if (head.isEmpty() && points.isEmpty())
        return read_own_tables(refdir);
    // One file without its partner counts as nothing found, and the program's own tables are not
    // tried in that case.
    if (head.isEmpty() || points.isEmpty())
        return {};
    old_tables_reading out = read_dbf_tables(QDir::cleanPath(head), QDir::cleanPath(points));
    // After a failed read the lists are empty, so sorting does nothing and the error passes
    // through unchanged.
    sort_headers(out.tables.headers);
    for (pattern_points& p : out.tables.points)
        sort_points(p);
    return out;
}

// A chosen .db file is read directly. For any other file a .db of the same base name beside it
// wins over the file itself.
result<registry_antennas> read_registry_antennas(const QString& chosen, const db::table_def& antenna_def)
{
    const QFileInfo fi(chosen);
    if (fi.suffix().compare(QStringLiteral("db"), Qt::CaseInsensitive) == 0)
        return read_own_registry(fi.absoluteFilePath(), antenna_def);
    // Only the last suffix is replaced: "a.b.dbc" leads to "a.b.db" in the same directory.
    const QString own = fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".db");
    // This comes before the test of the chosen file, so the .db is read even when the chosen file
    // itself no longer exists.
    if (QFileInfo::exists(own))
        return read_own_registry(own, antenna_def);
    if (fi.exists())
        return read_container_registry(fi.absoluteFilePath());
    return registry_result::failure(
        QStringLiteral("A(z) „%1” adatbázis nem található.").arg(QDir::toNativeSeparators(chosen)));
}

// Converts the query's current row by the table definition. Keys take the definition's spelling
// whatever the case of the column, columns unknown to the definition are left out, and fields that
// the query lacks are absent from the map rather than null.
QVariantMap typed_row(const QSqlQuery& q, const db::table_def& def)
{
    QVariantMap row;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        for (const db::field_def& d : def.fields)
            if (d.name.compare(rec.fieldName(i), Qt::CaseInsensitive) == 0) {
                row.insert(d.name, db::from_stored(d, q.value(i)));
                break;
            }
    return row;
}

} // namespace qaltin::station
