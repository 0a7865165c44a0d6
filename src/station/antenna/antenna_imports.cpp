/*
 * Copies antennas and their direction patterns into the registry, either from old reference tables
 * or from another registry database, and deletes antennas that nothing uses. The copy and the
 * delete share one path: a work table is filled with candidates, a tick callback lets the caller
 * choose, and the ticked ids are read back and handled in one registry transaction. The old-table
 * import has no choice step and writes a log instead. Patterns are stored as point rows under a
 * drawn key, and an antenna refers to them by putting that key in one of its slot columns.
 */
#include "station/antenna/antenna_imports.h"

#include "station/antenna/antenna_dbf_sources.h"
#include "station/antenna/antenna_register.h"

#include "shell/lastkey.h"

#include "platform/db/field_rules.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QtMath>

namespace qaltin::station {

namespace {

const QString crlf = QStringLiteral("\r\n");
// The five antenna columns that each hold a pattern key. Zero or less in a slot means that it has
// no pattern.
const QStringList slot_fields{QStringLiteral("irkarid_vahor"), QStringLiteral("irkarid_vaver"), QStringLiteral("irkarid_hor"),
                              QStringLiteral("irkarid_ver"), QStringLiteral("irkarid_cross")};
using points_t = pattern_points;

// Rounds to a whole number of tenths, so 12.34 becomes 123. Comparing these integers avoids false
// differences from floating-point noise in the last digits.
qint64 tenths(double v)
{
    return qRound64(v * 10.0);
}

// The reads below answer a failure naming the table: an import that took a table it could
// not read for an empty one would store an antenna or a pattern a second time.
result<qint64> scalar(const db::database& db, const QString& sql, const QVariantList& binds = {})
{
    // A NULL in the column converts to 0, which the slot lookup treats the same as an empty slot.
    const auto v = db::read_value(db, sql, binds, 0);
    if (!v)
        return result<qint64>::failure(v.error());
    return v->toLongLong();
}

// Rows come back by direction, and by storage order where a direction occurs twice. The order must
// stay stable because same_points compares position by position.
result<points_t> stored_points(const db::database& db, qint64 irkarid)
{
    const auto rows = db::read_all(db, QStringLiteral("SELECT irany, csill FROM antennairkar WHERE irkarid = ? ORDER BY irany, rowid"), {irkarid});
    if (!rows)
        return result<points_t>::failure(rows.error());
    points_t out;
    for (const QVariantList& row : *rows)
        out.append({row.value(0).toDouble(), row.value(1).toDouble()});
    return out;
}

// Two patterns are equal when they have the same length and agree at each position to a tenth, in
// direction and in value. 45.02 and 44.98 count as one direction, since both give 450.
bool same_points(const points_t& a, const points_t& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (tenths(a[i].first) != tenths(b[i].first) || tenths(a[i].second) != tenths(b[i].second))
            return false;
    return true;
}

// Stops at the first failed row and leaves the earlier ones in place, so it has to run inside the
// caller's transaction, which is then not committed.
outcome insert_points(registry_session& s, qint64 key, const points_t& points)
{
    for (const auto& [irany, csill] : points)
        if (auto in = s.db().insert(s.def(QStringLiteral("antennairkar")),
                                    {{QStringLiteral("irkarid"), key}, {QStringLiteral("irany"), irany}, {QStringLiteral("csill"), csill}});
            !in)
            return outcome::failure(in.error());
    return {};
}

// Keeps three answers apart: a failure when the table cannot be read, an empty optional when no
// antenna has this name and type, and otherwise the id. If several match, the lowest antid is
// taken, so repeated runs settle on the same one.
result<std::optional<qint64>> find_antenna(const db::database& db, const QString& nev, const QString& tipus)
{
    const auto row = db::read_first(db, QStringLiteral("SELECT antid FROM antenna WHERE nev = ? AND tipus = ? ORDER BY antid LIMIT 1"),
                                    {nev, tipus});
    if (!row)
        return result<std::optional<qint64>>::failure(row.error());
    if (!*row)
        return std::optional<qint64>();
    return std::optional<qint64>((*row)->value(0).toLongLong());
}

// The counter table is found through the session's prefix. Callers must check the result: anything
// below 1 means that no key was given, and nothing may be stored under it.
qint64 draw_key(registry_session& s)
{
    return shell::lastkeydbf_qev(s.prefix() + QStringLiteral("lastkeydbf"), QStringLiteral("IRKARID"));
}

// The work table has the layout of antenna_list_def, which the reading, ticking and filling code
// below all rely on.
result<db::database> make_list(const shell::radiokornyezet& env)
{
    return create_work_table(env, antenna_list_def());
}

// Copies just the fields that the list declares, so a whole antenna row can be passed in. The tick
// is set last and therefore wins over a masol value in the antenna itself.
outcome add_to_list(const db::database& list, const QVariantMap& antenna, bool ticked)
{
    QVariantMap row;
    for (const db::field_def& f : antenna_list_def().fields)
        if (antenna.contains(f.name))
            row.insert(f.name, antenna.value(f.name));
    row.insert(QStringLiteral("masol"), ticked);
    const auto in = list.insert(antenna_list_def(), row);
    return in ? outcome() : outcome::failure(in.error());
}

// A status text of a list that could not be made, its reason (in Hungarian) on the next line.
void list_not_made(const QString& text, const QString& why)
{
    ui::status(text + crlf + db::with_engine_cause(why), 2000, true);
}

// Returns the antid of each ticked row in list order. These are ids of whichever database filled
// the list: the source's for a copy, the registry's own for a delete.
result<QList<qint64>> ticked_ids(const db::database& list)
{
    const auto rows = db::read_all(list, QStringLiteral("SELECT antid FROM tmpantennalist WHERE masol ORDER BY rowid"));
    if (!rows)
        return result<QList<qint64>>::failure(rows.error());
    QList<qint64> out;
    for (const QVariantList& row : *rows)
        out.append(row.value(0).toLongLong());
    return out;
}

// Canonical paths resolve links and relative parts, so two spellings of one file match. Qt gives
// an empty path for a file that does not exist; without the empty check two absent files would
// count as the same.
bool same_file(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

// Parsed once, on the first call, and shared afterwards. A column added here also needs a place in
// the SELECT and the column count of read_antenna_list if it is to be shown.
const db::table_def& antenna_list_def()
{
    static const db::table_def def = parse_table_def(QStringLiteral(
        "table tmpantennalist\n  masol L\n  nev C 30\n  tipus C 30\n  varians C 30\n  gyarto C 30\n  iranyitott C 2\n"
        "  polar C 2\n  nyereseg N 6.2\n  frek_min N 11.5\n  frek_max N 11.5\n  antid I\n  tag antid\n"));
    return def;
}

// Each row carries its rowid, which write_antenna_ticks needs to find the row again after the user
// has changed the ticks.
result<QList<antenna_list_row>> read_antenna_list(const db::database& list)
{
    const auto read = db::read_all(list, QStringLiteral("SELECT rowid, masol, nev, tipus, varians, gyarto, iranyitott, polar, nyereseg, "
                                                        "frek_min, frek_max, antid FROM tmpantennalist ORDER BY rowid"));
    if (!read)
        return result<QList<antenna_list_row>>::failure(read.error());
    QList<antenna_list_row> rows;
    for (const QVariantList& r : *read) {
        antenna_list_row row{r.value(0).toLongLong(), r.value(1).toBool(), {}};
        // Columns 0 and 1 are the rowid and the tick, so the ten shown texts start at column 2
        // with nev and end at column 11 with antid. The count must follow the SELECT list.
        for (int i = 0; i < 10; ++i)
            row.shown << r.value(2 + i).toString();
        rows.append(row);
    }
    return rows;
}

// Saves all the ticks or reports a failure: the commit is reached only when every update has hit
// its row. The pairs are rowid and new state, as read_antenna_list gave them out.
outcome write_antenna_ticks(const db::database& list, const QList<std::pair<qint64, bool>>& ticks)
{
    db::transaction tx(list);
    if (!tx.active())
        return outcome::failure(QStringLiteral("Nem sikerült a kijelölést menteni:\r\n") + list.last_error());
    for (const auto& [rowid, ticked] : ticks) {
        auto r = list.exec(QStringLiteral("UPDATE tmpantennalist SET masol = ? WHERE rowid = ?"), {ticked, rowid});
        if (!r)
            return outcome::failure(QStringLiteral("Nem sikerült a kijelölést menteni:\r\n") + r.error());
        // An update that matches no row is no SQL error, so the count is checked; otherwise a tick
        // for a vanished row would be lost silently.
        if (r->numRowsAffected() != 1)
            return outcome::failure(QStringLiteral("Nem sikerült a kijelölést menteni: a lista %1. sora nincs meg.").arg(rowid));
    }
    if (!tx.commit())
        return outcome::failure(QStringLiteral("Nem sikerült a kijelölést menteni:\r\n") + tx.error());
    return outcome();
}

// Takes over the old tables in one transaction and can be run again: known antennas are found by
// name and type, and plane patterns with unchanged points are not stored twice. The first failure
// ends the loop, rolls everything back and is told in the log. The log is written after the
// transaction has ended, whether it succeeded or not.
old_import_result import_regiantennadbf(registry_session& session, const shell::radiokornyezet& env)
{
    old_import_result out;
    // Both tables are read whole first: a damaged file stops the import before the log or
    // the registry is touched.
    const old_tables_reading old = read_old_pattern_tables(env.dir_path(env.refdir));
    if (old.found == old_tables_reading::state::missing) {
        ui::message(QStringLiteral("Nincs meg az összes régi antenna tábla a környezeti változóban") + crlf
                        + QStringLiteral("megadott útvonalon!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return out;
    }
    if (old.found == old_tables_reading::state::unreadable) {
        ui::status(QDir::toNativeSeparators(old.file) + QStringLiteral(" táblát nem tudtam megnyitni!   Bill..."), 0, true, true);
        ui::message(old.error, ui::msg_warning, QStringLiteral("Figyelem"));
        return out;
    }
    // From here on the sources have been read, so a later failure concerns the registry, not the
    // old files.
    out.opened = true;
    out.log_path = QDir(env.dir_path(env.tmpdir)).filePath(old_import_log_name);
    // Removed at the start so that the log of an earlier run cannot be taken for this one's.
    QFile::remove(out.log_path);
    QStringList log;

    const db::database& db = session.db();
    const db::table_def& ant_def = session.def(QStringLiteral("antenna"));
    db::transaction tx(db);
    bool ok = tx.active();
    // The database's words for a failed write that no box has told: they follow the log's line.
    QString unsaid = ok ? QString() : tx.error();
    // A registry table that cannot be read stops the import: nothing of it stays.
    const auto unread = [&](const QString& error) {
        ui::message(QStringLiteral("Nem sikerült elmenteni az antenna adatait") + crlf + error, ui::msg_warning,
                    QStringLiteral("Mentési hiba"));
        ok = false;
    };
    for (const QVariantMap& old_row : old.tables.headers) {
        if (!ok)
            break;
        const auto field_of = [&](const char* name) { return old_row.value(QString::fromLatin1(name)); };
        const QString akod = field_of("akod").toString().trimmed();
        const QString sik = field_of("sik").toString().trimmed();
        const QString pol = field_of("pol").toString().trimmed();
        const QString anttipus = field_of("anttipus").toString();
        const double fo_g = field_of("fo_g").toDouble();
        // Only "0" gives H. A cross-polar row, with pol "2", therefore belongs to the V antenna
        // first; the H one is served further down.
        const QString letter = pol == QStringLiteral("0") ? QStringLiteral("H") : QStringLiteral("V");
        // The registry's name holds 30 characters; the old type name is cut to it.
        const QString nev = qaltin::text::rtrim(anttipus).left(30);
        // The type is the code plus the polarisation, so code 123 with pol "0" becomes 123_H. Rows
        // for both planes of one code and polarisation thus meet in the same antenna.
        const QString tipus = akod + u'_' + letter;
        log.append(QStringLiteral("Antenna: ") + qaltin::text::pad(anttipus, old.tables.anttipus_width) + tipus);

        const auto known = find_antenna(db, nev, tipus);
        if (!known) {
            unread(known.error());
            break;
        }
        std::optional<qint64> antid = *known;
        // Only an unknown antenna gets its master data from the old row. For a known one the
        // fields stay as the registry has them, and just the pattern slots are dealt with below.
        if (!antid) {
            QString remark = field_of("megjegyzes").toString();
            const QString frsav = qaltin::text::rtrim(field_of("frsav").toString());
            if (!frsav.isEmpty())
                remark += crlf + QStringLiteral("Frek.sáv: ") + frsav;
            const double ehviszony = field_of("ehviszony").toDouble();
            // The beam width goes to the horizontal or the vertical column by the plane of this
            // row, and a front-to-back value of 0 marks the antenna as ND, otherwise D.
            QVariantMap row{{QStringLiteral("nev"), nev},
                            {QStringLiteral("tipus"), tipus},
                            {QStringLiteral("varians"), QStringLiteral("Régi adatbázisból másolt")},
                            {QStringLiteral("gyarto"), field_of("gyarto").toString().trimmed()},
                            {QStringLiteral("iranyitott"), ehviszony == 0 ? QStringLiteral("ND") : QStringLiteral("D")},
                            {QStringLiteral("polar"), letter},
                            {sik == QStringLiteral("0") ? QStringLiteral("nysz_hor") : QStringLiteral("nysz_ver"), field_of("nyilasszog")},
                            {QStringLiteral("nyereseg"), fo_g},
                            {QStringLiteral("rel_dbd"), field_of("ref_dipol").toInt() == 1},
                            {QStringLiteral("ehviszony"), ehviszony},
                            {QStringLiteral("megjegyzes"), remark}};
            auto r = db.insert(ant_def, row);
            // An id of 0 or less is a failure too, although there is no error text to show then.
            if (!r || *r <= 0) {
                ui::message(QStringLiteral("Nem sikerült elmenteni az antenna adatait") + (r ? QString() : crlf + r.error()),
                            ui::msg_warning, QStringLiteral("Mentési hiba"));
                ok = false;
                break;
            }
            antid = *r;
            ++out.new_antennas;
        }
        // Cross polarisation is tested before the plane, so pol "2" fills irkarid_cross in both
        // planes. Otherwise plane "0" fills the horizontal slot and any other plane the vertical
        // one.
        const QString field = pol == QStringLiteral("2")   ? QStringLiteral("irkarid_cross")
                              : sik == QStringLiteral("0") ? QStringLiteral("irkarid_hor")
                                                           : QStringLiteral("irkarid_ver");
        // A column name cannot be bound as a parameter, so it is quoted into the text; it comes
        // from the fixed names above, not from the old file.
        const auto slot = scalar(db, QStringLiteral("SELECT %1 FROM antenna WHERE antid = ?").arg(db::quote_identifier(field)), {*antid});
        if (!slot) {
            unread(slot.error());
            break;
        }
        const qint64 current = *slot;
        // There is one cross slot for two planes, so the first pattern stored keeps it and a later
        // one is only logged. This comes before any comparison of points, so a second run logs the
        // cross rows that the first run stored.
        if (pol == QStringLiteral("2") && current > 0) {
            log.append(QStringLiteral("      Nem tudtam beolvasni a ")
                       + (sik == QStringLiteral("0") ? QStringLiteral("vízszintes") : QStringLiteral("függőleges"))
                       + QStringLiteral("síkhoz tartozó keresztpolarizációs karakterisztikát,"));
            log.append(QStringLiteral(
                "mert már korábban lett egy ilyen beolvasva. Ha nem egyformák, akkor ezt manuálisan kell rögzíteni."));
            continue;
        }
        points_t points;
        // With a_nyereseg 1 the old values are taken as they are. Otherwise they are subtracted
        // from the main gain: with fo_g 12.0, a value of 9.5 is stored as 2.5.
        const bool attenuations = field_of("a_nyereseg").toInt() == 1;
        for (const auto& [old_irany, v] : old.tables.points.value(field_of("aksp").toString())) {
            // Directions from 360.1 up are pulled back to 360.0. A value such as 360.04 rounds to
            // 3600 tenths, passes this test and becomes 360.0 in the rounding below.
            const double irany = tenths(old_irany) >= 3601 ? 360.0 : old_irany;
            points.append({tenths(irany) / 10.0, tenths(attenuations ? v : fo_g - v) / 10.0});
        }
        // A header whose key has no points leaves its slot alone, while the antenna inserted for
        // it stays.
        if (points.isEmpty())
            continue;
        // A second run finds the same points under the slot's pattern and stores nothing again.
        qint64 key = current;
        const auto have = current > 0 ? stored_points(db, current) : result<points_t>(points_t());
        if (!have) {
            unread(have.error());
            break;
        }
        // Changed points get a new key and the slot is moved to it. The rows under the former key
        // are not altered, so another antenna that refers to them keeps its pattern.
        if (current <= 0 || !same_points(*have, points)) {
            key = draw_key(session);
            if (key < 1) {
                const QString head = pol == QStringLiteral("2")
                                         ? QStringLiteral("Nem tudtam elmenteni a keresztpolarizációs karakterisztikát,")
                                     : sik == QStringLiteral("0")
                                         ? QStringLiteral("Nem tudtam elmenteni a vízszintes karakterisztikát,")
                                         : QStringLiteral("Nem tudtam elmenteni a függőleges karakterisztikát,");
                ui::message(head + crlf + QStringLiteral("mert nem tudtam új azonosítót kiosztani!"), ui::msg_warning,
                            QStringLiteral("Figyelem"));
                ok = false;
                break;
            }
            // The points go in before the slot names their key, and a failure of either step ends
            // the import through ok, so no slot is committed pointing to a half-stored pattern.
            outcome stored = insert_points(session, key, points);
            if (stored)
                if (auto up = db.exec(QStringLiteral("UPDATE antenna SET %1 = ? WHERE antid = ?").arg(db::quote_identifier(field)),
                                      {key, *antid});
                    !up)
                    stored = outcome::failure(up.error());
            ok = stored.ok();
            if (!ok)
                unsaid = stored.error();
        }
        // The cross pattern also serves the antenna of the other polarisation: after 123_V, 123_H
        // gets the same key, with no second copy of the points. It is looked up only among
        // antennas already stored; within a plane pol "0" sorts before "2", so its H row has been
        // handled by now. A cross slot that is already filled is kept.
        if (ok && pol == QStringLiteral("2")) {
            const QString other = akod + u'_' + (letter == QStringLiteral("V") ? QStringLiteral("H") : QStringLiteral("V"));
            const auto o = find_antenna(db, nev, other);
            if (!o) {
                unread(o.error());
                break;
            }
            if (*o)
                ok = bool(db.exec(QStringLiteral("UPDATE antenna SET irkarid_cross = ? WHERE antid = ? AND irkarid_cross < 1"),
                                  {key, **o}));
            if (!ok)
                unsaid = db.last_error();
        }
    }
    out.ok = ok && tx.commit();
    if (!out.ok) {
        if (ok)
            unsaid = tx.error();  // read before the rollback
        tx.rollback();
        // The rollback has undone the inserts, so the count must not report them.
        out.new_antennas = 0;
        log.append(QStringLiteral("A beolvasás hiba miatt megszakadt, az adatbázis nem változott."));
        // In Hungarian, as a box would say it.
        if (!unsaid.isEmpty())
            log.append(db::with_engine_cause(unsaid));
    }
    QFile f(out.log_path);
    // The text is written in code page 1250 with CRLF after each line, the last included.
    if (f.open(QIODevice::WriteOnly))
        f.write(qaltin::text::encode(log.isEmpty() ? QString() : log.join(crlf) + crlf, 1250));
    ui::status(QStringLiteral("Feldolgozott antenna rekordok száma:") + QString::number(out.new_antennas), 2000, true);
    return out;
}

// Returns the number of copied antennas, 0 when nothing was chosen, and -1 after a refusal or
// failure that has been told to the user. Every return before the commit leaves the copy
// uncommitted, so the registry gets all the ticked antennas or none.
int import_qelmo3_antennadbf(registry_session& session, const shell::radiokornyezet& env, const QString& chosen,
                             const antenna_tick_list& tick)
{
    const db::database& db = session.db();
    const QFileInfo fi(chosen);
    // Choosing NAME.dbc makes the reader use NAME.db beside it, so that file must be compared with
    // the open registry as well. For /d/QORQEV.dbc this gives /d/QORQEV.db.
    const QString as_own = fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".db");
    if (same_file(chosen, db.path()) || same_file(as_own, db.path())) {
        ui::message(QStringLiteral("Te kis ravasz!") + crlf
                        + QStringLiteral("Ugyanabból az adatbázisból hogyan tudnék új antennát átmásolni szerinted?"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return -1;
    }
    // The test ignores case and accepts both extensions, since QORQEV.DBC contains QORQEV.DB.
    const QString upper = chosen.toUpper();
    if (!upper.contains(QStringLiteral("QORQEV.DB")) && !upper.contains(QStringLiteral("QUPLA.DB"))) {
        ui::message(QStringLiteral("Konverzió szempontjából ismeretlen adatbázist választottál ki!"), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return -1;
    }
    // The source is read whole before the list is made: a damaged file copies nothing.
    const result<registry_antennas> src = read_registry_antennas(chosen, session.def(QStringLiteral("antenna")));
    if (!src) {
        ui::message(src.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return -1;
    }
    auto list = make_list(env);
    // One outcome carries both the making of the list and each insert, so the loop never touches a
    // list that was not made, and a single check after it covers both.
    outcome listed = list ? outcome() : outcome::failure(list.error());
    for (const QVariantMap& a : src->antennas) {
        if (!listed)
            break;
        // The ticks offer what the registry lacks: one it cannot tell is no missing one.
        const auto known = find_antenna(db, a.value(QStringLiteral("nev")).toString().trimmed(),
                                        a.value(QStringLiteral("tipus")).toString().trimmed());
        if (!known) {
            ui::message(QStringLiteral("Sikertelen átmeneti antenna adatbázis képzés a másoláshoz!") + crlf + known.error(),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            return -1;
        }
        listed = add_to_list(*list, a, !*known);
    }
    if (!listed) {
        list_not_made(QStringLiteral("Sikertelen átmeneti antenna adatbázis képzés a másoláshoz!"), listed.error());
        return -1;
    }
    // No callback, or an answer of 0 or less, ends the import with nothing copied and is not an
    // error.
    if (!tick || tick(*list, false) <= 0)
        return 0;
    const auto read = ticked_ids(*list);
    if (!read) {
        ui::message(QStringLiteral("Nem másoltam antennát:") + crlf + read.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return -1;
    }
    const QList<qint64>& ticked = *read;
    if (ticked.isEmpty())
        return 0;

    // The list holds only the shown columns, so the full source row is fetched again by its antid.
    QHash<qint64, QVariantMap> by_id;
    for (const QVariantMap& a : src->antennas)
        by_id.insert(a.value(QStringLiteral("antid")).toLongLong(), a);
    const db::table_def& def = session.def(QStringLiteral("antenna"));
    // Opened only after the choice, so the registry has no transaction waiting while the tick
    // callback runs.
    db::transaction tx(db);
    if (!tx.active()) {
        ui::message(QStringLiteral("Sikertelen antenna mentés!  Kilépek.") + crlf + tx.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return -1;
    }
    // A pattern that several slots or several copied antennas share is copied once.
    QMap<qint64, qint64> id_map;
    int copied = 0;
    for (qint64 source_id : ticked) {
        if (!by_id.contains(source_id))
            continue;
        const QVariantMap& a = by_id[source_id];
        QVariantMap row;
        // The source's antid is left out because it belongs to the other database's numbering;
        // taking it over could collide with an antenna here.
        for (const db::field_def& f : def.fields)
            if (f.name != QStringLiteral("antid") && a.contains(f.name))
                row.insert(f.name, a.value(f.name));
        // The row still holds the source's pattern ids at this point. Each slot has to be
        // overwritten, or it would point to an unrelated pattern of this registry.
        for (const QString& field : slot_fields) {
            const qint64 from = a.value(field).toLongLong();
            if (from <= 0) {
                row.insert(field, 0);
                continue;
            }
            if (!id_map.contains(from)) {
                const points_t points = src->patterns.value(from);
                qint64 key = 0;
                // A source id without points is recorded as 0: the slot ends up empty, no key is
                // used up, and later slots with the same id get 0 as well.
                if (!points.isEmpty()) {
                    key = draw_key(session);
                    if (key < 1) {
                        ui::message(QStringLiteral("Nem tudtam azonosítót lefoglalni az antenna iránykarakterisztika részére!"),
                                    ui::msg_warning, QStringLiteral("Érdekes gond van!"));
                        return -1;
                    }
                    if (const outcome stored = insert_points(session, key, points); !stored) {
                        ui::message(QStringLiteral("Sikertelen antenna mentés!  Kilépek.") + crlf + stored.error(),
                                    ui::msg_warning, QStringLiteral("Figyelem"));
                        return -1;
                    }
                }
                id_map.insert(from, key);
            }
            row.insert(field, id_map.value(from));
        }
        auto r = db.insert(def, row);
        if (!r || *r <= 0) {
            ui::message(QStringLiteral("Sikertelen antenna mentés!  Kilépek.") + (r ? QString() : crlf + r.error()),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            return -1;
        }
        ++copied;
    }
    if (!tx.commit()) {
        ui::message(QStringLiteral("Sikertelen antenna mentés!  Kilépek.") + crlf + tx.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return -1;
    }
    return copied;
}

// Offers only antennas without users and deletes the ticked ones in one transaction. Returns the
// number deleted, 0 when nothing was chosen, and -1 after a failure that has been reported. Use is
// counted twice, when the list is built and again just before each delete.
int delete_notusedantenna(registry_session& session, const shell::radiokornyezet& env, const antenna_tick_list& tick)
{
    const db::database& db = session.db();
    ui::status(QStringLiteral("Antenna adatoka leválogatása..."), 0);
    // Clears the status line, shows the reason and returns -1, so that a failing step can simply
    // return its result.
    const auto not_listed = [](const QString& error) {
        ui::clear_status();
        ui::message(QStringLiteral("Sikertelen átmeneti antenna adatbázis képzés a törléshez!") + crlf + error, ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return -1;
    };
    auto list = make_list(env);
    if (!list) {
        list_not_made(QStringLiteral("Sikertelen átmeneti antenna adatbázis képzés a törléshez!"), list.error());
        return -1;
    }
    // The list is the registry's antennas whole, or none: a read that stopped early would
    // leave out antennas and say nothing.
    const auto stored = db::read_all_maps(db, QStringLiteral("SELECT * FROM antenna ORDER BY nev, tipus, antid"));
    if (!stored)
        return not_listed(stored.error());
    const db::table_def& ant_def = session.def(QStringLiteral("antenna"));
    for (const QVariantMap& a : *stored) {
        QVariantMap typed;
        // Column names are matched without regard to case and stored under the definition's
        // spelling, because add_to_list looks fields up by exact name. Columns that the definition
        // lacks are dropped.
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            for (const db::field_def& f : ant_def.fields)
                if (f.name.compare(it.key(), Qt::CaseInsensitive) == 0) {
                    typed.insert(f.name, db::from_stored(f, it.value()));
                    break;
                }
        if (const outcome added = add_to_list(*list, typed, false); !added) {
            list_not_made(QStringLiteral("Sikertelen átmeneti antenna adatbázis képzés a törléshez!"), added.error());
            return -1;
        }
    }
    ui::status(QStringLiteral("Nem törölhető antenna adatok leválogatása..."), 0);
    // Every user counts: cells, coordination records and the equipment types' default antenna.
    // An antenna the scan did not reach would stay on the list unchecked.
    const auto all = db::read_all(*list, QStringLiteral("SELECT antid FROM tmpantennalist"));
    if (!all)
        return not_listed(all.error());
    // The ids in use are gathered first and removed afterwards, so a count that fails ends the run
    // before any row has been taken off the list.
    QList<qint64> used;
    for (const QVariantList& row : *all) {
        const auto users = antenna_user_count(db, row.value(0).toLongLong());
        if (!users)
            return not_listed(users.error());
        if (*users > 0)
            used.append(row.value(0).toLongLong());
    }
    // An antenna in use must never reach the tick list, or it could be deleted.
    for (qint64 id : used)
        if (auto del = list->exec(QStringLiteral("DELETE FROM tmpantennalist WHERE antid = ?"), {id}); !del)
            return not_listed(del.error());
    ui::clear_status();
    if (!tick || tick(*list, true) <= 0)
        return 0;
    const auto read = ticked_ids(*list);
    if (!read) {
        ui::message(QStringLiteral("Nem töröltem antennát:") + crlf + read.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return -1;
    }
    const QList<qint64>& ticked = *read;
    if (ticked.isEmpty())
        return 0;
    db::transaction tx(db);
    bool ok = tx.active();
    QString why = ok ? QString() : tx.error();  // the first failure's reason
    int deleted = 0;
    for (qint64 id : ticked) {
        if (!ok)
            break;
        // Counted again inside the transaction, since time may have passed while the user was
        // ticking. A count that fails stops the run, because an unknown number of users must not
        // pass for none.
        const auto users = antenna_user_count(db, id);
        ok = bool(users);
        if (!ok) {
            why = users.error();
            break;
        }
        if (*users > 0)
            continue;  // taken into use since the list was made
        ok = delete_antenna(db, id);
        if (!ok)
            why = db.last_error();
        // Reached after a failed delete too, but then the loop ends and -1 is returned instead of
        // the count. Antennas skipped as in use are not counted.
        ++deleted;
    }
    // The commit is tried only if each step succeeded, so one failure keeps all the ticked
    // antennas in the registry.
    if (ok && !tx.commit()) {
        ok = false;
        why = tx.error();
    }
    if (!ok) {
        ui::message(QStringLiteral("Nem sikerült törölni az antennákat!") + crlf + why, ui::msg_warning, QStringLiteral("Figyelem"));
        return -1;
    }
    return deleted;
}

}  // namespace qaltin::station
