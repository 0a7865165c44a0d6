/*
 * Reads the stations of a registry through one joined query and carries them, one combination of
 * station, cell and frequency at a time, into a work table and from there into a spreadsheet. An
 * export first makes its table with new_result_table, then lets insert_combinations drive
 * walk_combinations and store the row its own function builds, for which export_row gives the
 * shared fields; write_table_sheet reads the table back in the order of insertion. The lower
 * functions hand errors up as an outcome, while new_result_table and insert_combinations show the
 * message themselves and answer only nullopt or false.
 */
#include "station/exports/station_rows.h"

#include "station/reports/report_texts.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace qaltin::station {

QString export_pattern(const QString& typed)
{
    // A box that holds nothing but blanks, like the ten spaces a partner code starts with, trims
    // to nothing and so matches every code.
    const QString t = text::rtrim(typed);
    return t.isEmpty() ? QStringLiteral("*") : t;
}

bool no_level(const QVariant& v)
{
    // A limit instead of a test for equality catches -999.99 and -999 alike without depending on
    // how the double was stored. NULL answers false and so passes through the caller's level
    // function unchanged, still NULL.
    return !v.isNull() && v.toDouble() <= -999.0;
}

namespace {

// One query: the equipment, the first link with its counter station, the cells with their
// antenna and the frequency rows of each cell joined to every station.
const QString combinations_sql = QStringLiteral(
    "SELECT COALESCE(p.partnerkod, ''), COALESCE(h.halozatkod, ''), COALESCE(h.okiratszam, ''), "
    "COALESCE(s.allomaskod, ''), COALESCE(s.allomasnev, ''), COALESCE(s.varos, ''), COALESCE(s.utca, ''), "
    "COALESCE(s.hazszam, ''), COALESCE(s.eovx, 0), COALESCE(s.eovy, 0), s.reclev_atlag, "
    "COALESCE(s.alldijkat, ''), COALESCE(s.berdijkat, ''), COALESCE(s.berid, 0), COALESCE(b.tipus, ''), "
    "h.halozatid, s.siteid, c.cellaid, COALESCE(c.antid, 0), c.pado, c.hant, c.azimut, c.elevacio, "
    "COALESCE(c.polar, ''), c.erp, COALESCE(a.nev, ''), a.nyereseg, COALESCE(a.rel_dbd, 0), "
    "f.cellaid, f.afr, f.vfr, f.txsavsz, f.rxsavsz, "
    "COALESCE(k.ellensiteid, 0), COALESCE(v.allomaskod, ''), COALESCE(v.allomasnev, ''), "
    "COALESCE(v.eovx, 0), COALESCE(v.eovy, 0) "
    "FROM partner p JOIN halozat h ON h.pid_tulaj = p.partnerid "
    "JOIN site s ON s.halozatid = h.halozatid "
    "LEFT JOIN berendezes b ON b.berid = s.berid "
    "LEFT JOIN sitekapcsolat k ON k.rowid = (SELECT MIN(rowid) FROM sitekapcsolat WHERE siteid = s.siteid) "
    "LEFT JOIN site v ON v.siteid = k.ellensiteid "
    "LEFT JOIN cella c ON c.siteid = s.siteid "
    "LEFT JOIN antenna a ON a.antid = c.antid "
    "LEFT JOIN frekvencia f ON f.cellaid = c.cellaid "
    "WHERE COALESCE(p.partnerkod, '') GLOB ? AND COALESCE(h.halozatkod, '') GLOB ? "
    "AND COALESCE(h.okiratszam, '') GLOB ? AND COALESCE(s.allomaskod, '') GLOB ? "
    "ORDER BY p.partnerkod, p.partnerid, h.halozatkod, h.okiratszam, h.halozatid, s.allomaskod, s.siteid, "
    "c.cellaid, f.rowid");

}  // namespace

// The outer joins keep a station that has no cell, equipment or link as one row, while a station
// with two cells of three frequencies each gives six. Only the link with the lowest rowid is
// joined, so further links do not multiply the rows. Values are read by position: a column added
// to the SELECT list shifts the numbers after it.
outcome walk_combinations(const db::database& registry, const export_patterns& patterns,
                          const std::function<bool(const export_combination&)>& each)
{
    // The four patterns bind in the order of the placeholders. The query turns a NULL code into an
    // empty text first, because NULL GLOB '*' is not true and would drop stations without a code.
    auto q = registry.exec(
        combinations_sql,
        {filter_glob(export_pattern(patterns.partnerkod)), filter_glob(export_pattern(patterns.halozatkod)),
         filter_glob(export_pattern(patterns.okiratszam)), filter_glob(export_pattern(patterns.allomaskod))});
    if (!q)
        return outcome::failure(db::statement_error(registry, combinations_sql, q.error()));
    const auto level = [](const QVariant& v) { return no_level(v) ? QVariant() : v; };
    // Missing coordinates arrive as 0 through COALESCE, so these limits keep a distance from being
    // measured to the origin of the grid.
    const auto valid = [](double x, double y) { return x > 10000 && y > 400000; };
    while (q->next()) {
        export_combination c;
        c.parkod = q->value(0).toString();
        c.halkod = q->value(1).toString();
        c.okiratszam = q->value(2).toString();
        c.allkod = q->value(3).toString();
        c.allomasnev = q->value(4).toString();
        // The commas stay even when a part is empty, so a station with only a town gives the town
        // followed by two commas.
        c.cim = text::rtrim(q->value(5).toString()) + QStringLiteral(", ") + text::rtrim(q->value(6).toString()) +
                QStringLiteral(", ") + text::rtrim(q->value(7).toString());
        c.eovx = q->value(8).toDouble();
        c.eovy = q->value(9).toDouble();
        c.reclev_atlag = level(q->value(10));
        c.dij_all = q->value(11).toString();
        c.dij_ber = q->value(12).toString();
        c.berid = q->value(13).toLongLong();
        c.bertipus = q->value(14).toString();
        c.halid = q->value(15).toLongLong();
        c.allid = q->value(16).toLongLong();
        // The cell id is NULL only when the outer join found no cell; the antenna and cell values
        // then keep their empty defaults.
        if (!q->value(17).isNull()) {
            c.antid = q->value(18).toLongLong();
            c.pado = level(q->value(19));
            c.hant = q->value(20);
            c.azimut = q->value(21);
            c.elevacio = q->value(22);
            c.polar = q->value(23).toString();
            c.eirp = level(q->value(24));
            c.anttipus = q->value(25).toString();
            // A gain flagged rel_dbd is counted from a half-wave dipole and gets 2.15 dB to count
            // from an isotropic radiator: 10 becomes 12.15. A missing gain stays null instead of
            // turning into 2.15.
            if (!q->value(26).isNull())
                c.antg = q->value(26).toDouble() + (q->value(27).toBool() ? 2.15 : 0.0);
        }
        // f.cellaid is the join key, so it tells a missing frequency row from one whose own
        // frequencies are NULL.
        if (!q->value(28).isNull()) {
            c.afr = q->value(29);
            c.vfr = q->value(30);
            c.txsavsz = q->value(31);
            c.rxsavsz = q->value(32);
        }
        c.vp_allid = q->value(33).toLongLong();
        c.vp_allkod = q->value(34).toString();
        c.vp_allnev = q->value(35).toString();
        const double vx = q->value(36).toDouble();
        const double vy = q->value(37).toDouble();
        // Differences of 3000 and 4000 m give 5000. With either end outside the limits oktav keeps
        // its 0.
        if (valid(c.eovx, c.eovy) && valid(vx, vy))
            c.oktav = std::lround(std::hypot(c.eovx - vx, c.eovy - vy));
        // A stop asked for by the callback counts as success here, so a caller that stops because
        // of an error has to remember that itself.
        if (!each(c))
            return {};
    }
    // A step that fails ends the loop as the last row does; only the error tells them apart.
    if (q->lastError().isValid())
        return outcome::failure(db::statement_error(registry, combinations_sql,
                                                    QStringLiteral("Adatbázis-hiba: %1").arg(q->lastError().text())));
    return {};
}

QVariantMap export_row(const export_combination& c, const QString& name_field, bool in_dbm)
{
    // -20 dBW becomes 10 dBm; a null stays null, since adding 30 to it would put a false 30 into
    // the sheet.
    const auto power = [in_dbm](const QVariant& dbw) {
        return dbw.isNull() || !in_dbm ? dbw : QVariant(dbw.toDouble() + 30);
    };
    // The keys have to be field names of the result table, and the widths given to cut are the
    // longest texts handed on.
    return {
        {QStringLiteral("parkod"), cut(c.parkod, 6)},
        {QStringLiteral("halkod"), cut(c.halkod, 6)},
        {QStringLiteral("okiratszam"), cut(c.okiratszam, 20)},
        {QStringLiteral("allkod"), cut(c.allkod, 4)},
        {name_field, cut(c.allomasnev, 30)},
        {QStringLiteral("cim"), cut(c.cim, 60)},
        {QStringLiteral("eovx"), qlonglong(std::lround(c.eovx))},
        {QStringLiteral("eovy"), qlonglong(std::lround(c.eovy))},
        {QStringLiteral("freq_tx"), c.afr},
        {QStringLiteral("freq_rx"), c.vfr},
        {QStringLiteral("bertipus"), cut(c.bertipus, 30)},
        {QStringLiteral("pado"), power(c.pado)},
        {QStringLiteral("rxlevel"), power(c.reclev_atlag)},
        {QStringLiteral("anttipus"), cut(c.anttipus, 30)},
        {QStringLiteral("antg"), c.antg},
        {QStringLiteral("hant"), c.hant},
        {QStringLiteral("azimut"), c.azimut},
        {QStringLiteral("elevacio"), c.elevacio},
        {QStringLiteral("polar"), cut(c.polar, 2)},
        {QStringLiteral("eirp"), c.eirp},
        {QStringLiteral("oktav"), c.oktav},
        {QStringLiteral("dij_all"), cut(c.dij_all, 2)},
        {QStringLiteral("dij_ber"), cut(c.dij_ber, 2)},
        {QStringLiteral("vp_allkod"), cut(c.vp_allkod, 4)},
        {QStringLiteral("vp_allnev"), cut(c.vp_allnev, 30)},
        {QStringLiteral("halid"), c.halid},
        {QStringLiteral("allid"), c.allid},
        {QStringLiteral("berid"), c.berid},
        {QStringLiteral("antid"), c.antid},
        {QStringLiteral("vp_allid"), c.vp_allid},
    };
}

result<db::database> work_tables(const QString& work_dir)
{
    QDir().mkpath(work_dir);
    return db::database::open(db::directory_tables_path(work_dir));
}

std::optional<db::database> new_result_table(const QString& work_dir, const db::table_def& def)
{
    auto work = work_tables(work_dir);
    // A work directory that cannot be opened and a table that cannot be made end in the same
    // message, each with its own error text.
    const outcome made = work ? recreate_table(*work, def) : outcome::failure(work.error());
    if (!made) {
        ui::message(QStringLiteral("Nem tudtam létrehozni az átmeneti táblát az Excel formátum generálásához!") + QStringLiteral("\r\n")
                        + made.error(),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return std::nullopt;
    }
    return *work;
}

bool insert_combinations(const db::database& work, const db::table_def& def, const db::database& registry,
                         const export_patterns& patterns,
                         const std::function<std::optional<QVariantMap>(const export_combination&)>& row_of, qint64& rows)
{
    bool insert_failed = false;
    QString why;  // the work database's words for a failed insert or commit
    qint64 added = 0;
    outcome read;
    {
        // The block ends before the messages below, so the transaction is over before the user has
        // to answer one.
        db::transaction tx(work);
        read = walk_combinations(registry, patterns, [&](const export_combination& c) {
            const std::optional<QVariantMap> row = row_of(c);
            // A combination without a row is skipped and not counted; true keeps the walk going.
            if (!row)
                return true;
            // Returning false makes the walk end as a success, so the flag and the text carry the
            // failure out of the callback.
            if (const auto in = work.insert(def, *row); !in) {
                insert_failed = true;
                why = in.error();
                return false;
            }
            ++added;
            return true;
        });
        // Nothing of a walk that stopped stays in the result table.
        if (read && !insert_failed && !tx.commit()) {
            insert_failed = true;
            why = tx.error();
        }
    }
    if (!read) {
        ui::message(QStringLiteral("Sikertelen leválogatás, a nyilvántartás nem olvasható (") +
                        QDir::toNativeSeparators(registry.path()) + QStringLiteral("), nem készült fájl!\r\n") + read.error(),
                    ui::msg_stop, QStringLiteral("Gond"));
        return false;
    }
    if (insert_failed) {
        ui::message(QStringLiteral("Sikertelen insert művelet az átmeneti táblába! Kilépek.") + QStringLiteral("\r\n") + why,
                    ui::msg_stop, QStringLiteral("Gond"));
        return false;
    }
    // The count grows only after the commit and adds to what the caller had, so calls for several
    // registries can share one counter.
    rows += added;
    return true;
}

db::table_def work_table(const QString& schema_text)
{
    auto cat = db::catalogue::parse(schema_text);
    // The assertion vanishes in builds without Q_ASSERT, so the schema text has to be a constant
    // known to parse; only its first table is used.
    Q_ASSERT(cat && !cat->tables().isEmpty());
    return cat->tables().first();
}

outcome recreate_table(const db::database& db, const db::table_def& def)
{
    // Dropping rather than emptying also replaces a table left with other columns.
    if (db.table_exists(def.name)) {
        if (outcome dropped = db.drop_table(def.name); !dropped)
            return dropped;
    }
    return db.create_table(def);
}

QString cut(const QString& text, int width)
{
    // Blanks are trimmed before the cut, so one inside the text can still end up last: "AB CD" cut
    // to 3 keeps the blank after AB.
    return text::rtrim(text).left(width);
}

outcome write_table_sheet(const db::database& db, const db::table_def& def, const QString& path, xls::format kind,
                          QString& replaced, qint64 first, qint64 count)
{
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT ? OFFSET ?")
                            .arg(def.field_names().join(QStringLiteral(", ")), db::quote_identifier(def.name));
    // The count binds before the offset, as LIMIT stands first: first = 100 and count = 50 give
    // the 101st to the 150th row. SQLite takes a negative LIMIT as no limit.
    auto q = db.exec(sql, {count, first});
    if (!q)
        return outcome::failure(db::statement_error(db, sql, q.error()));
    xls::workbook book;
    book.set_header(def.fields);
    const int columns = int(def.fields.size());
    while (q->next()) {
        QVariantList values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values.append(q->value(i));
        book.append_row(values);
    }
    // A sheet of the rows read before a failed step would look complete: none is written.
    if (q->lastError().isValid())
        return outcome::failure(db::statement_error(db, sql, QStringLiteral("Adatbázis-hiba: %1").arg(q->lastError().text())));
    if (outcome ok = book.write(path, kind); !ok)
        return ok;
    // Reached only after the sheet was written, so a failed write leaves the caller's collected
    // characters as they were.
    book.add_replaced_characters(kind, replaced);
    return {};
}

}  // namespace qaltin::station
