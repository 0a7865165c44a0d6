/*
 * Fills in calculated columns of cells and stations for a selection of partners and networks, and
 * lists the cells that lack antenna data. A run opens the registry, starts one transaction and
 * goes through the ticked calculations in turn; each reads its rows through cell_rows or
 * station_rows and changes tables through write. The first failed read or write is kept in
 * read_error_ or write_error_; from then on failed() turns further writes away and keeps the
 * transaction from being committed. Result lines gather in szoveg. Methods that touch tables need
 * session_, so they run between database_open and database_close.
 */
#include "station/batch/hefferp_batch.h"

#include "station/registers/register_frame.h"
#include "station/reports/report_texts.h"

#include "geodesy/terrain/dtmkezelo.h"
#include "shell/app_context.h"

#include "platform/db/database.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace qaltin::station {

namespace {

const QString crlf = QStringLiteral("\r\n");
// Stored where no power can be given. It lies below the -99 limit tested in calc_erp and
// cell_walk, so an erp or pado holding it counts as missing again.
constexpr double no_value = -999.99;
constexpr int imported_row = 100;  // rog_uid of rows the XML import wrote
// Step and count belong together: 12 steps of 30 cover 0 to 330. Changing one alone would leave
// gaps or run past the circle, and would falsify the divisor of the average height.
constexpr double standard_step = 30;
constexpr int standard_directions = 12;

// Surrounding blanks are ignored but case is not: "FB " is central, "fb" is not.
bool central_class(const QString& osztaly)
{
    static const QStringList classes{QStringLiteral("FB"), QStringLiteral("FS"), QStringLiteral("FH"),
                                     QStringLiteral("FG"), QStringLiteral("FP")};
    return classes.contains(osztaly.trimmed());
}

// Shares no entry with central_class, so a station is never both. calc_antir aims the stations
// accepted here.
bool fixed_class(const QString& osztaly)
{
    static const QStringList classes{QStringLiteral("FX"), QStringLiteral("FL"), QStringLiteral("FR")};
    return classes.contains(osztaly.trimmed());
}

// The selection shared by every calculation: the partners, their own networks and their
// stations in code order, patterns bound as GLOB parameters.
const QString selection_from = QStringLiteral(
    "FROM partner p LEFT JOIN halozat h ON h.pid_tulaj = p.partnerid "
    "LEFT JOIN site s ON s.halozatid = h.halozatid ");
// A partner without a network has NULL codes after the LEFT JOIN, and NULL matches no pattern;
// COALESCE turns them into empty texts, which "*" accepts. The three parameters are bound in the
// order partner, network, document number.
const QString selection_where = QStringLiteral(
    "WHERE COALESCE(p.partnerkod, '') GLOB ? AND COALESCE(h.halozatkod, '') GLOB ? "
    "AND COALESCE(h.okiratszam, '') GLOB ? ");
// Keeps the rows of a network together, which heading relies on to print its line once. halozatid
// comes before the station code so that two networks with equal codes do not mix their stations.
const QString selection_order = QStringLiteral(
    "ORDER BY p.partnerkod, p.partnerid, h.halozatkod, h.okiratszam, h.halozatid, s.allomaskod, s.siteid");

}  // namespace

// One row of the joined selection. An id of 0 means the join found nothing there, for example
// cellaid 0 for a station without cells. antenna_found is separate from antid because a cell can
// name an antenna that the antenna table does not hold.
struct qev_calc_kot_hefferp::cell_row {
    QString pkod, hkod, okirat;
    qint64 siteid = 0;
    QString allomaskod;
    int rog_uid = 0;
    qint64 cellaid = 0;
    QString cellanev;
    qint64 antid = 0;
    double erp = 0, pado = 0;
    bool antenna_found = false;
    QString nev, tipus, iranyitott;
    QList<double> csill;  // the horizontal pattern's attenuations
};

// One station of the selection. siteid is 0 for a partner without a network or a network without
// stations; such a row still gets its heading but must not reach an update.
struct qev_calc_kot_hefferp::station_row {
    QString pkod, hkod, okirat;
    qint64 siteid = 0;
    QString allomaskod;
    double eovx = 0, eovy = 0;
    QString osztaly;
    int rog_uid = 0;
    qint64 halozatid = 0;
};

qev_calc_kot_hefferp::qev_calc_kot_hefferp(const QVariantList& args)
{
    // Has to come first: the default partner code below is taken from oenv.
    shell::load_form_environment(oenv, worker);
    // An argument that is not a text counts as left out, just like one beyond the end of the list.
    const auto text_arg = [&](int i) -> std::optional<QString> {
        if (i < args.size() && args[i].typeId() == QMetaType::QString)
            return args[i].toString();
        return std::nullopt;
    };
    // Trailing blanks go first, otherwise "AB* " would get a second star behind the blank. "AB"
    // becomes "AB*", "AB*" stays, and an empty text becomes "*", which matches everything.
    const auto starred = [](const QString& s) {
        const QString t = text::rtrim(s);
        return t.endsWith(u'*') ? t : t + u'*';
    };
    // No star is added here, so a plain partner code selects that code and not the longer ones
    // starting with it.
    get_ekod = text_arg(0).value_or(oenv.fh_ceg_partnerkod.trimmed());
    get_hkod = starred(text_arg(1).value_or(QString()));
    get_okiratszam = starred(text_arg(2).value_or(QString()));
}

// Defaulted here because the header only declares registry_session, and unique_ptr needs the
// complete type to delete it.
qev_calc_kot_hefferp::~qev_calc_kot_hefferp() = default;

// Averages powers, not decibels: each direction's ERP is turned into watts before the mean. With
// erp 10 and attenuations 0 and 10 the terms are 10 W and 1 W, so the result is 5.5 W; averaging
// the decibels would give about 3.2 W. An empty pattern gives no_value too, which also avoids a
// division by zero.
double qev_calc_kot_hefferp::calc_erp(double erp, const QList<double>& csill)
{
    if (erp < -99 || csill.isEmpty())
        return no_value;
    double sum = 0;
    for (double a : csill)
        sum += std::pow(10.0, (erp - a) / 10.0);
    return sum / double(csill.size());
}

// On failure session_ is emptied again, so after this call it is set exactly when the registry is
// open.
bool qev_calc_kot_hefferp::database_open()
{
    session_ = std::make_unique<registry_session>(QString());
    if (!session_->open(oenv)) {
        session_.reset();
        return false;
    }
    return true;
}

void qev_calc_kot_hefferp::database_close()
{
    session_.reset();
}

void qev_calc_kot_hefferp::add(const QString& line)
{
    szoveg += line + crlf;
}

void qev_calc_kot_hefferp::add_empty()
{
    szoveg += crlf + u'\n';
}

void qev_calc_kot_hefferp::heading(const QString& pkod, const QString& hkod, const QString& okirat, bool indent)
{
    // The separator character keeps the codes apart: without it "A" with "BC" and "AB" with "C"
    // would make the same key, and the second network would lose its heading.
    const QString key = pkod + u'\x1f' + hkod + u'\x1f' + text::rtrim(okirat);
    // The flag is needed besides the key: each calculation clears it, so its first network is
    // printed even when the one before ended on the same network.
    if (heading_seen_ && key == last_heading_)
        return;
    heading_seen_ = true;
    last_heading_ = key;
    add((indent ? QStringLiteral("  ") : QString()) + QStringLiteral("Partner; hálózat: ") + pkod + QStringLiteral("; ") +
        hkod + QStringLiteral("; ") + text::rtrim(okirat));
}

// Reads the whole selection into memory before anything is written. Any failed read is recorded
// with unread and gives an empty list, so the caller must ask failed() to tell an error from an
// empty selection.
QList<qev_calc_kot_hefferp::cell_row> qev_calc_kot_hefferp::cell_rows() const
{
    QList<cell_row> rows;
    const auto& db = session_->db();
    const QString sql = QStringLiteral("SELECT COALESCE(p.partnerkod, ''), COALESCE(h.halozatkod, ''), "
                                       "COALESCE(h.okiratszam, ''), COALESCE(s.siteid, 0), COALESCE(s.allomaskod, ''), "
                                       "COALESCE(s.rog_uid, 0), COALESCE(c.cellaid, 0), COALESCE(c.cellanev, ''), "
                                       "COALESCE(c.antid, 0), COALESCE(c.erp, 0), COALESCE(c.pado, 0), a.antid, "
                                       "COALESCE(a.nev, ''), COALESCE(a.tipus, ''), COALESCE(a.iranyitott, ''), "
                                       "COALESCE(a.irkarid_hor, 0) ") +
                        selection_from +
                        QStringLiteral("LEFT JOIN cella c ON c.siteid = s.siteid "
                                       "LEFT JOIN antenna a ON a.antid = c.antid ") +
                        selection_where + selection_order + QStringLiteral(", c.cellaid");
    auto q = db.exec(sql, {filter_glob(get_ekod), filter_glob(get_hkod), filter_glob(get_okiratszam)});
    if (!q) {
        unread(db::statement_error(db, sql, q.error()));
        return rows;
    }
    while (q->next()) {
        cell_row r;
        r.pkod = q->value(0).toString();
        r.hkod = q->value(1).toString();
        r.okirat = q->value(2).toString();
        r.siteid = q->value(3).toLongLong();
        r.allomaskod = q->value(4).toString();
        r.rog_uid = q->value(5).toInt();
        r.cellaid = q->value(6).toLongLong();
        r.cellanev = q->value(7).toString();
        r.antid = q->value(8).toLongLong();
        r.erp = q->value(9).toDouble();
        r.pado = q->value(10).toDouble();
        // Column 11 is a.antid without COALESCE: NULL there is how a missing antenna row shows,
        // since the other antenna columns are already replaced by empty values.
        r.antenna_found = !q->value(11).isNull();
        r.nev = q->value(12).toString();
        r.tipus = q->value(13).toString();
        r.iranyitott = q->value(14).toString();
        if (const qint64 irkarid = q->value(15).toLongLong(); r.antenna_found && irkarid != 0) {
            // A pattern cut short would give a wrong mean.
            const auto pts = db::read_all(db, QStringLiteral("SELECT csill FROM antennairkar WHERE irkarid = ? ORDER BY irany"), {irkarid});
            if (!pts) {
                unread(pts.error());
                return {};
            }
            for (const QVariantList& p : *pts)
                r.csill.append(p.value(0).toDouble());
        }
        rows.append(r);
    }
    // next() also returns false when reading breaks off, so the end of the loop alone does not
    // prove that the last row was reached.
    if (q->lastError().isValid()) {
        unread(db::statement_error(db, sql, QStringLiteral("Adatbázis-hiba: %1").arg(q->lastError().text())));
        return {};
    }
    return rows;
}

// Works as cell_rows does, with one row per station. A failed read gives an empty list, so the
// calling loops simply do not run and the error is found later through failed().
QList<qev_calc_kot_hefferp::station_row> qev_calc_kot_hefferp::station_rows() const
{
    QList<station_row> rows;
    const QString sql = QStringLiteral("SELECT COALESCE(p.partnerkod, ''), COALESCE(h.halozatkod, ''), COALESCE(h.okiratszam, ''), "
                                       "COALESCE(s.siteid, 0), COALESCE(s.allomaskod, ''), COALESCE(s.eovx, 0), COALESCE(s.eovy, 0), "
                                       "COALESCE(s.osztaly, ''), COALESCE(s.rog_uid, 0), COALESCE(h.halozatid, 0) ") +
                        selection_from + selection_where + selection_order;
    auto q = session_->db().exec(sql, {filter_glob(get_ekod), filter_glob(get_hkod), filter_glob(get_okiratszam)});
    while (q && q->next()) {
        station_row r;
        r.pkod = q->value(0).toString();
        r.hkod = q->value(1).toString();
        r.okirat = q->value(2).toString();
        r.siteid = q->value(3).toLongLong();
        r.allomaskod = q->value(4).toString();
        r.eovx = q->value(5).toDouble();
        r.eovy = q->value(6).toDouble();
        r.osztaly = q->value(7).toString();
        r.rog_uid = q->value(8).toInt();
        r.halozatid = q->value(9).toLongLong();
        rows.append(r);
    }
    if (!q)
        unread(db::statement_error(session_->db(), sql, q.error()));
    else if (q->lastError().isValid())
        unread(db::statement_error(session_->db(), sql, QStringLiteral("Adatbázis-hiba: %1").arg(q->lastError().text())));
    return failed() ? QList<station_row>() : rows;
}

void qev_calc_kot_hefferp::unread(const QString& error) const
{
    // The first error is kept because later ones may only be its consequences. The method is
    // const, and read_error_ mutable, so that the const readers can report.
    if (read_error_.isEmpty())
        read_error_ = error;
}

bool qev_calc_kot_hefferp::failed() const
{
    return !write_error_.isEmpty() || !read_error_.isEmpty();
}

// Does nothing once a read or a write has failed. Loops that ignore the answer, as cell_walk does,
// therefore cannot add changes after the first error.
bool qev_calc_kot_hefferp::write(const QString& statement, const QVariantList& binds)
{
    if (failed())
        return false;
    auto q = session_->db().exec(statement, binds);
    if (!q)
        write_error_ = q.error();
    return bool(q);
}

geodesy::terrain::dtm_vez_result qev_calc_kot_hefferp::ask_point(geodesy::eov_point p) const
{
    return terrain.point ? terrain.point(p) : geodesy::terrain::dtm_pont(p, dtm_options);
}

geodesy::terrain::dtm_vez_result qev_calc_kot_hefferp::ask_heff(geodesy::eov_point p, double direction) const
{
    return terrain.heff ? terrain.heff(p, direction) : geodesy::terrain::dtm_heff(p, 15000, 200, direction, 0, dtm_options);
}

// Imported rows are left out when cb_modrec is set. With central_only and cb_kozpont both set,
// stations outside the central classes are left out as well; an imported central station is still
// skipped.
bool qev_calc_kot_hefferp::station_skipped(const station_row& s, bool central_only) const
{
    if (cb_modrec && s.rog_uid == imported_row)
        return true;
    return central_only && cb_kozpont && !central_class(s.osztaly);
}

// The two uses differ in more than the update: only with write_averages are imported rows passed
// over, so the check reports on them too. A skipped row still counts and still gets its heading.
// The answer is false when reading failed or nothing was selected, and szamitasok then starts no
// further calculation.
bool qev_calc_kot_hefferp::cell_walk(bool write_averages)
{
    heading_seen_ = false;
    const QString six(6, u' ');
    const QString four(4, u' ');
    int count = 0;
    const QList<cell_row> rows = cell_rows();
    if (failed())
        return false;
    for (const cell_row& r : rows) {
        ++count;
        heading(r.pkod, r.hkod, r.okirat, write_averages);
        if (write_averages && cb_modrec && r.rog_uid == imported_row)
            continue;
        const QString place = QStringLiteral("  Áll.kód/cellanév: ") + r.allomaskod + u'/' + text::rtrim(r.cellanev);
        const QString indent = write_averages ? six : four;
        // Stays 0 for a cell without a usable antenna, and that 0 is what gets stored as its
        // average.
        double average = 0;
        if (r.antid < 1) {
            add(indent + QStringLiteral("A cellához nincs rögzítve antenna.") + place);
        } else if (!r.antenna_found) {
            add(indent + QStringLiteral("Nincs ") + QString::number(r.antid) + QStringLiteral(" típusú antenna rögzítve.") + place);
        } else if (r.csill.isEmpty()) {
            // Without a pattern the power in pado is taken for every direction: 10 dBW gives 10 W.
            // The missing pattern is reported unless the antenna is marked "ND".
            if (r.iranyitott.trimmed() != u"ND")
                add(QStringLiteral("A(z) ") + text::rtrim(r.nev) + u'/' + text::rtrim(r.tipus) +
                    QStringLiteral(" antennának nincs rögzítve karakterisztika."));
            average = r.pado < -99 ? no_value : std::pow(10.0, r.pado / 10.0);
        } else {
            // An ERP of 30 dBW with no attenuation anywhere averages to 1000 W and so falls under
            // the limit below.
            average = calc_erp(r.erp, r.csill);
            if (average > 999) {
                // A mean past 999 W is no power a cell has: no value, and the line that says so.
                average = no_value;
                add(QStringLiteral("  !!! Fura teljesítmény:  Partner; hálózat: ") + r.pkod + QStringLiteral("; ") + r.hkod +
                    QStringLiteral("; ") + text::rtrim(r.okirat) + QStringLiteral("; ") + r.allomaskod);
            }
        }
        // A station without cells comes through the join with cellaid 0 and has no row to update.
        if (write_averages && r.cellaid > 0)
            write(QStringLiteral("UPDATE cella SET erpatlag = ? WHERE cellaid = ?"), {average, r.cellaid});
    }
    if (count == 0) {
        szoveg += crlf + QStringLiteral("Nincs adat a szűrő szerinti kódokon!") + crlf;
        return false;
    }
    close_cell_walk(count);
    return true;
}

void qev_calc_kot_hefferp::close_cell_walk(int count)
{
    szoveg += crlf + QString(50, u'=') + crlf;
    add(QStringLiteral("    Összesen ") + QString::number(count) + QStringLiteral(" darab cella rekord ellenőrizve."));
    add_empty();
}

bool qev_calc_kot_hefferp::calc_tfmag()
{
    add_empty();
    add(QStringLiteral("--- Tf.magasság értékek számítása -------------------"));
    add_empty();
    ui::status(QStringLiteral("Tf. magasság adatok feltöltése a DTM alapján ..."), 0);
    heading_seen_ = false;
    for (const station_row& s : station_rows()) {
        heading(s.pkod, s.hkod, s.okirat, true);
        if (s.siteid == 0 || station_skipped(s, true))
            continue;
        const auto r = ask_point({s.eovx, s.eovy});
        // A point the terrain model cannot answer ends this calculation but is no failure: true is
        // returned, the heights already written stay in the transaction and the next ticked
        // calculation still runs.
        if (!r.ok) {
            ui::status(r.dtmret.status, 2000, true);
            return true;
        }
        if (!write(QStringLiteral("UPDATE site SET tfmag = ? WHERE siteid = ?"), {r.dtmret.magassag, s.siteid}))
            return false;
    }
    return true;
}

// Handles each station in three steps: recalculates the directions it already has, adds those of
// the twelve standard ones that are missing, then stores the average. The order matters, since the
// first step fills the map that tells the second what to insert.
bool qev_calc_kot_hefferp::calc_heff()
{
    add_empty();
    add(QStringLiteral("--- Heff értékek számítása ----------------------"));
    add_empty();
    heading_seen_ = false;
    const auto& db = session_->db();
    for (const station_row& s : station_rows()) {
        heading(s.pkod, s.hkod, s.okirat, true);
        if (s.siteid == 0 || station_skipped(s, true))
            continue;
        ui::status(QStringLiteral("Heff számítás. Állomás azonosító:") + s.pkod + QStringLiteral("; ") + s.hkod +
                       QStringLiteral("; ") + text::rtrim(s.okirat) + QStringLiteral("; ") + s.allomaskod,
                   0);
        const geodesy::eov_point at{s.eovx, s.eovy};
        // Rows are addressed by rowid, so two rows with the same direction are each updated. The
        // list is complete before the inserts start, so new rows are not visited again.
        QList<std::pair<qint64, double>> existing;  // rowid, direction
        // Heights the read missed would be added a second time.
        const auto stored = db::read_all(db, QStringLiteral("SELECT rowid, irany FROM siteheff WHERE siteid = ? ORDER BY rowid"), {s.siteid});
        if (!stored) {
            unread(stored.error());
            return false;
        }
        for (const QVariantList& h : *stored)
            existing.append({h.value(0).toLongLong(), h.value(1).toDouble()});
        QHash<int, double> standard;  // direction → height of the twelve
        // An empty answer makes the callers end the whole calculation, not just this station; as
        // in calc_tfmag that is no failure.
        const auto ask = [&](double direction) -> std::optional<double> {
            const auto r = ask_heff(at, direction);
            if (!r.ok || !r.heff) {
                ui::status(r.dtmret.status, 2000, true);
                return std::nullopt;
            }
            return *r.heff;
        };
        for (const auto& [rowid, direction] : existing) {
            const auto h = ask(direction);
            if (!h)
                return true;
            if (!write(QStringLiteral("UPDATE siteheff SET heff = ? WHERE rowid = ?"), {*h, rowid}))
                return false;
            const int d = int(std::lround(direction));
            // Only whole multiples of 30 below 360 stand in for a standard direction: a stored 60
            // does, while 45 or 60.5 is recalculated but stays out of the average. With duplicates
            // the first one counts.
            if (d == direction && d % int(standard_step) == 0 && d < 360 && !standard.contains(d))
                standard.insert(d, *h);
        }
        for (int i = 0; i < standard_directions; ++i) {
            const int d = i * int(standard_step);
            if (standard.contains(d))
                continue;
            const auto h = ask(d);
            if (!h)
                return true;
            if (!write(QStringLiteral("INSERT INTO siteheff (siteid, irany, heff) VALUES (?, ?, ?)"), {s.siteid, d, *h}))
                return false;
            standard.insert(d, *h);
        }
        double sum = 0;
        // Negative heights count as 0 in the average though they are stored as they are. Six
        // directions of 20 and six of -10 give 120 / 12 = 10. The result is rounded to two
        // decimals.
        for (double h : std::as_const(standard))
            sum += std::max(0.0, h);
        if (!write(QStringLiteral("UPDATE site SET heffatlag = ? WHERE siteid = ?"),
                   {std::round(sum / standard_directions * 100) / 100, s.siteid}))
            return false;
    }
    return true;
}

// Walks the links of each station and sets both ends: every fixed counter station is aimed at this
// one, then this one, if fixed, at the last counter station found. cb_kozpont plays no part here,
// because it would drop the very stations to be aimed.
bool qev_calc_kot_hefferp::calc_antir()
{
    add_empty();
    add(QStringLiteral("--- Fix áll. ant.irányok számítása -------------------"));
    add_empty();
    ui::status(QStringLiteral("Fix állomások ant.irányinak számítása ..."), 0);
    heading_seen_ = false;
    const auto& db = session_->db();
    geodesy::terrain::dtmkezelo geometry;
    struct site_pos {
        double x = 0, y = 0;
        QString osztaly;
    };
    // Empty both for a station that does not exist and for a failed read; the caller separates the
    // two with failed().
    const auto site_of = [&](qint64 siteid) -> std::optional<site_pos> {
        const auto row = db::read_first(db, QStringLiteral("SELECT COALESCE(eovx, 0), COALESCE(eovy, 0), COALESCE(osztaly, '') FROM site "
                                                           "WHERE siteid = ? LIMIT 1"),
                                        {siteid});
        if (!row) {
            unread(row.error());
            return std::nullopt;
        }
        if (!*row)
            return std::nullopt;
        return site_pos{(*row)->value(0).toDouble(), (*row)->value(1).toDouble(), (*row)->value(2).toString()};
    };
    // Link length in km and the azimuth of the first cell, from one station towards another.
    const auto aim = [&](qint64 from_id, const site_pos& from, const site_pos& to) {
        geometry.kpeovx = from.x;
        geometry.kpeovy = from.y;
        geometry.vpeovx = to.x;
        geometry.vpeovy = to.y;
        // When no geometry can be calculated for the pair, both columns keep their values and the
        // walk goes on. False is returned for a failed write alone.
        if (!geometry.calcul_kpxyvpxy_irtav())
            return true;
        // 12345 m becomes round(123.45) / 10 = 12.3 km.
        return write(QStringLiteral("UPDATE site SET szolgsug = ? WHERE siteid = ?"),
                     {std::round(geometry.ok_tavolsag / 100) / 10, from_id}) &&
               write(QStringLiteral("UPDATE cella SET azimut = ? WHERE cellaid = (SELECT MIN(cellaid) FROM cella "
                                    "WHERE siteid = ?)"),
                     {std::round(geometry.ok_irany * 100) / 100, from_id});
    };
    for (const station_row& s : station_rows()) {
        if (s.siteid == 0)
            continue;
        heading(s.pkod, s.hkod, s.okirat, true);
        if (cb_modrec && s.rog_uid == imported_row)
            continue;
        const site_pos here{s.eovx, s.eovy, s.osztaly};
        std::optional<site_pos> last_counter;
        const auto links = db::read_all(db, QStringLiteral("SELECT ellensiteid FROM sitekapcsolat WHERE siteid = ? ORDER BY rowid"), {s.siteid});
        if (!links) {
            unread(links.error());
            return false;
        }
        for (const QVariantList& link : *links) {
            const qint64 vid = link.value(0).toLongLong();
            const auto v = vid > 0 ? site_of(vid) : std::nullopt;
            if (failed())
                return false;
            if (!v)
                continue;
            // Overwritten by each link that leads to an existing station, so in rowid order the
            // last one decides where this station points.
            last_counter = v;
            // The counter station is aimed back whatever its origin.
            if (fixed_class(v->osztaly) && !aim(vid, *v, here))
                return false;
        }
        // A counter station with eovy 0, which is also what a NULL coordinate reads as, gives no
        // direction to aim at.
        if (fixed_class(s.osztaly) && last_counter && last_counter->y > 0 && !aim(s.siteid, here, *last_counter))
            return false;
    }
    return true;
}

// Runs the ticked calculations and decides at the end whether their changes are kept. The return
// values of calculations 2 to 4 are not used; failed() alone tells whether to go on.
void qev_calc_kot_hefferp::szamitasok()
{
    if (!shell::check_modify_right(worker))
        return;
    if (!database_open())
        return;
    write_error_.clear();
    read_error_.clear();
    bool go_on = true;
    {
        // Lives in its own block so that it ends before database_close destroys the session whose
        // database it works on.
        db::transaction tx(session_->db());
        if (cb_calc_erp) {
            szoveg = QStringLiteral("--- Kisugárzott teljesítmény átlagának kiszámítása ------------------------") + crlf;
            add_empty();
            go_on = cell_walk(true);
        }
        if (go_on && !failed() && cb_calc_tfmag)
            calc_tfmag();
        if (go_on && !failed() && cb_calc_heff)
            calc_heff();
        if (go_on && !failed() && cb_calc_antir)
            calc_antir();
        // A failed commit is stored as a write error, so it is reported below like any other
        // failed write.
        if (!failed() && !tx.commit())
            write_error_ = tx.error();
    }
    database_close();
    // A table that could not be read stops the run as a failed write does: nothing is kept.
    if (failed()) {
        const QString text = read_error_.isEmpty()
                                 ? QStringLiteral("Sikertelen írás a nyilvántartásba, a számítások eredménye nem került mentésre!")
                                 : QStringLiteral("Sikertelen olvasás a nyilvántartásból, a számítások eredménye nem került mentésre!");
        szoveg += crlf + text + crlf;
        ui::message(text + crlf + (read_error_.isEmpty() ? write_error_ : read_error_), ui::msg_stop, QStringLiteral("Hiba"));
        return;
    }
    // An empty selection in the first calculation clears go_on; its own line in szoveg is then the
    // only answer.
    if (go_on) {
        ui::status(QStringLiteral("Befejeztem a számításokat!"), 2000);
        ui::bell();
    }
}

// Needs neither the modify right nor a transaction, as cell_walk(false) writes no row.
void qev_calc_kot_hefferp::check_antenna()
{
    if (!database_open())
        return;
    szoveg = QStringLiteral("--- Cellák és antennák kitöltöttségének ellenőrzése ------------------------------") + crlf;
    add_empty();
    read_error_.clear();
    cell_walk(false);
    database_close();
    // A check over part of the cells would report fewer problems than there are.
    if (!read_error_.isEmpty()) {
        const QString text = QStringLiteral("Sikertelen olvasás a nyilvántartásból, az ellenőrzés nem teljes!");
        szoveg += crlf + text + crlf;
        ui::message(text + crlf + read_error_, ui::msg_stop, QStringLiteral("Hiba"));
    }
}

}  // namespace qaltin::station
