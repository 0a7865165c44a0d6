/*
 * Makes the datasheets of the stations that match four patterns, or of one antenna or equipment,
 * and sends them to preview, printer or PDF. In the filtered run select_stations() fills
 * selection_, run_sheets() lets each ticked sheet method add its rows to doc_, and output() sends
 * doc_ out before finish() closes the databases. single_sheet() takes the same road without a
 * selection. failure_ is the shared brake: the first failed statement fills it, rows_of() and
 * write() then do nothing, and report_failure() shows it in place of the printing.
 */
#include "station/reports/qevrep_nyomtatas.h"

#include "station/registers/register_frame.h"
#include "station/reports/report_database.h"
#include "station/reports/report_texts.h"
#include "station/reports/sheet_layouts.h"

#include "shell/app_context.h"
#include "shell/interrupt.h"

#include "platform/db/database.h"
#include "platform/db/statement_error.h"
#include "platform/report/output.h"
#include "platform/message.h"

#include <QDate>
#include <QSqlError>
#include <QSqlRecord>

#include <cmath>

namespace qaltin::station {

namespace {

const QString msg_status_selecting = QStringLiteral("Nyomtatáshoz szükséges átmeneti tábla leválogatása folyamatban ...");
const QString title_attention = QStringLiteral("Figyelem!");

using row_list = QList<QVariantMap>;

// Cuts trailing spaces and keeps leading ones. A field the row lacks gives an empty text, not an
// error, so a misspelled name shows up as a blank on the sheet. Names have to be lower case, as
// rows_of() stores them.
QString txt(const QVariantMap& row, const QString& field)
{
    QString s = row.value(field).toString();
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// Keeps a missing value apart from a zero: with two decimals 12.5 gives "12.50" and 0 gives
// "0.00", while null or an empty text gives nothing. A text that is no number counts as 0.
QString num(const QVariant& v, int decimals)
{
    if (v.isNull() || v.toString().isEmpty())
        return {};
    return QString::number(v.toDouble(), 'f', decimals);
}

// Parses the first ten characters, the length of an ISO date, so a time of day stored behind them
// does not matter. Whatever is no valid date comes out empty.
QString date_text(const QVariant& v)
{
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd.")) : QString();
}

// Null and texts that are no number convert to 0 and so read "nem".
QString yes_no(const QVariant& v)
{
    return v.toInt() != 0 ? QStringLiteral("igen") : QStringLiteral("nem");
}

// Drops blank parts before joining, so no separator is left hanging: "A", " " and "B" with " / "
// give "A / B", and blank parts alone give an empty text. The calls are nested where the inner
// group needs another separator.
QString joined(const QStringList& parts, const QString& sep)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept.append(p.trimmed());
    return kept.join(sep);
}

// The program's own text, with the reason of the failure (when there is one) on the next line.
QString with_reason(const QString& text, const QString& why)
{
    return why.isEmpty() ? text : text + QStringLiteral("\r\n") + why;
}

void bell_message(const QString& text, const QString& why = QString())
{
    ui::bell();
    ui::message(with_reason(text, why), ui::mb_ok);
}

// For troubles that cost one kind of sheet but not the run: the callers leave failure_ empty, so
// run_sheets() goes on with the next kind.
void transient(const QString& text, const QString& why = QString())
{
    ui::status(with_reason(text, why), 2000, true);
}

QString partner_address(const QVariantMap& p)
{
    return joined({txt(p, QStringLiteral("tel_ir")), txt(p, QStringLiteral("tel_varos")),
                   joined({txt(p, QStringLiteral("tel_utca")), txt(p, QStringLiteral("tel_hazszam"))}, QStringLiteral(" "))},
                  QStringLiteral(" "));
}

// Reads the aliases ant_nev and ant_tipus, so each query whose row comes here has to name the
// antenna's columns that way.
QString antenna_text(const QVariantMap& row)
{
    return joined({txt(row, QStringLiteral("ant_nev")), txt(row, QStringLiteral("ant_tipus"))}, QStringLiteral(" / "));
}

// The slash stays when one side is missing, which shows which side it was: 200 for sending and
// nothing for receiving gives "200 / ". With both missing the text is empty.
QString bandwidths(const QVariantMap& row)
{
    const QString tx = num(row.value(QStringLiteral("txsavsz")), 0), rx = num(row.value(QStringLiteral("rxsavsz")), 0);
    return tx.isEmpty() && rx.isEmpty() ? QString() : tx + QStringLiteral(" / ") + rx;
}

// The cells of a station with their antenna, each with every frequency (a cell without
// one once), in stored order.
const QString cell_frequency_sql = QStringLiteral(
    "SELECT c.cellaid, c.cellanev, c.hant, c.azimut, c.polar, c.erp, c.antid, "
    "a.nev AS ant_nev, a.tipus AS ant_tipus, f.frid, f.afr, f.vfr, f.txsavsz, f.rxsavsz "
    "FROM cella c LEFT JOIN antenna a ON a.antid = c.antid "
    "LEFT JOIN frekvencia f ON f.cellaid = c.cellaid "
    "WHERE c.siteid = ? ORDER BY c.rowid, f.rowid");

}  // namespace

// oenv has to be loaded before database_open(), which passes it to the registry session and takes
// the temporary directory from it.
qevrep_nyomtatas::qevrep_nyomtatas()
{
    shell::load_form_environment(oenv, worker);
}

// After finish() there is nothing left to close, and resetting the empty pointers again does
// nothing.
qevrep_nyomtatas::~qevrep_nyomtatas()
{
    database_close();
}

// Valid only between a successful database_open() and database_close(), as session_ is empty
// outside that span.
const db::database& qevrep_nyomtatas::reg() const
{
    return session_->db();
}

// Reads a whole result into memory as maps from field name to value. An empty list can mean no
// rows or a failure, and failure_ tells which; most callers just carry on, since every later read
// and write is skipped and the run ends without printing.
QList<QVariantMap> qevrep_nyomtatas::rows_of(const db::database& db, const QString& sql, const QVariantList& binds)
{
    row_list out;
    if (!failure_.isEmpty())
        return out;
    auto q = db.exec(sql, binds);
    if (!q) {
        failure_ = db::statement_error(db, sql, q.error());
        return out;
    }
    while (q->next()) {
        QVariantMap row;
        const QSqlRecord rec = q->record();
        // Names are lowered so that the lookups do not depend on how the schema spells them. Two
        // columns of the same name would overwrite each other, which is why the joined queries
        // give aliases such as t_kod and ant_nev.
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toLower(), q->value(i));
        out.append(row);
    }
    // A step that fails ends the rows as the last one does; only the error tells them apart.
    if (q->lastError().isValid()) {
        failure_ = db::statement_error(db, sql, QStringLiteral("Adatbázis-hiba: %1").arg(q->lastError().text()));
        // The rows read before the error are thrown away, so no caller works on half a list.
        out.clear();
    }
    return out;
}

// Fetches everything the query yields and keeps the first row, hence the LIMIT 1 in most of the
// queries passed in. No value stands for a missing row as well as for a failed read.
std::optional<QVariantMap> qevrep_nyomtatas::row_of(const db::database& db, const QString& sql, const QVariantList& binds)
{
    row_list r = rows_of(db, sql, binds);
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}

// False means that this statement failed or that an earlier one had. In both cases failure_ is
// set, so a caller can simply return without a message of its own.
bool qevrep_nyomtatas::write(const db::database& db, const QString& sql, const QVariantList& binds)
{
    if (!failure_.isEmpty())
        return false;
    if (auto q = db.exec(sql, binds); !q) {
        failure_ = db::statement_error(db, sql, q.error());
        return false;
    }
    return true;
}

// Answers true when a failure was shown. The text says that nothing was printed, so callers must
// not go on to output() after a true.
bool qevrep_nyomtatas::report_failure() const
{
    if (failure_.isEmpty())
        return false;
    ui::message(QStringLiteral("Az adatlapok nyomtatása megszakadt, nem készült nyomtatás!\r\n") + failure_, ui::msg_stop,
                QStringLiteral("Gond"));
    return true;
}

QString qevrep_nyomtatas::equipment_text(qint64 berid)
{
    const auto b = row_of(reg(), QStringLiteral("SELECT tipus, nev FROM berendezes WHERE berid = ? LIMIT 1"), {berid});
    return b ? joined({txt(*b, QStringLiteral("tipus")), txt(*b, QStringLiteral("nev"))}, QStringLiteral(" / ")) : QString();
}

// The codes of a station as the sheets head them.
void qevrep_nyomtatas::put_station_codes(QVariantMap& row, const report_station& s)
{
    row.insert(QStringLiteral("partnerkod"), s.partnerkod);
    row.insert(QStringLiteral("halozatkod"), s.halozatkod);
    row.insert(QStringLiteral("okiratszam"), s.okiratszam);
    row.insert(QStringLiteral("allomaskod"), s.allomaskod);
    row.insert(QStringLiteral("siteid"), s.siteid);
    // The codes above come from the selection, the rest from the registry; a missing site or owner
    // just leaves its fields out of the row. Since each call costs two reads, the sheets with
    // several rows for a station call this once and copy the result into each row.
    if (const auto site = row_of(reg(), QStringLiteral("SELECT * FROM site WHERE siteid = ? LIMIT 1"), {s.siteid})) {
        row.insert(QStringLiteral("allomasnev"), txt(*site, QStringLiteral("allomasnev")));
        row.insert(QStringLiteral("varos"), txt(*site, QStringLiteral("varos")));
        row.insert(QStringLiteral("cim"), joined({txt(*site, QStringLiteral("orszag")), txt(*site, QStringLiteral("varos")),
                                                  txt(*site, QStringLiteral("utca")), txt(*site, QStringLiteral("hazszam"))},
                                                 QStringLiteral(", ")));
    }
    if (const auto p = row_of(reg(),
                              QStringLiteral("SELECT p.nev FROM halozat h JOIN partner p ON p.partnerid = h.pid_tulaj "
                                             "WHERE h.halozatid = ? LIMIT 1"),
                              {s.halozatid}))
        row.insert(QStringLiteral("tulaj_nev"), txt(*p, QStringLiteral("nev")));
}

// Opens both databases or neither: when the report database cannot be made, the registry session
// is dropped again. The callers can therefore return on false without calling finish().
bool qevrep_nyomtatas::database_open()
{
    session_ = std::make_unique<registry_session>(QString());
    if (!session_->open(oenv)) {
        session_.reset();
        return false;
    }
    // A directory of its own for every run (see report_database).
    report_db_ = report_database::create(oenv.dir_path(oenv.tmpdir) + QStringLiteral("qevreport/"));
    // The report database holds the tmprep_ tables, so the run's work data stays out of the
    // registry.
    if (!report_db_) {
        session_.reset();
        return false;
    }
    return true;
}

void qevrep_nyomtatas::database_close()
{
    report_db_.reset();
    session_.reset();
}

void qevrep_nyomtatas::nyomtatas()
{
    // The results of an earlier run on the same object are cleared first; otherwise an old
    // failure_ would block every read and old sheets in doc_ would be put out again.
    printed_ = false;
    interrupted_ = false;
    failure_.clear();
    doc_ = {};
    // The two single datasheets use neither the patterns nor the tick boxes, so they leave before
    // both are looked at.
    if (muvelet == u"Antenna") {
        antenna_egyediadatlap();
        return;
    }
    if (muvelet == u"Berendezes") {
        berendezes_egyediadatlap();
        return;
    }
    // Checked before any database is opened, so a run with nothing ticked costs nothing.
    if (!(cb_halozat || cb_site || cb_antenna || cb_berendezes || cb_uiglap || cb_euadatlap || cb_umtsdij || cb_sitelist)) {
        ui::message(QStringLiteral("Nincs megadva, hogy milyen adatlapot kell nyomtatni!\r\n"
                                   "Kérem, hogy legalább egy négyzet legyen bekapcsolva!"),
                    ui::msg_warning, title_attention);
        return;
    }
    reset_megszakitas();
    partnerkod = complete_filter(partnerkod, cb_sqlszurofeltetel);
    halozatkod = complete_filter(halozatkod, cb_sqlszurofeltetel);
    okiratszam = complete_filter(okiratszam, cb_sqlszurofeltetel);
    allomaskod = complete_filter(allomaskod, cb_sqlszurofeltetel);
    if (!database_open())
        return;
    ui::status(msg_status_selecting, 0);
    // run_sheets() is not called when the selection fails. An interrupted run still yields true
    // here, so the sheets finished before the stop go out, unlike in single_sheet().
    const bool made = select_stations() && run_sheets();
    // report_failure() comes first so that its message appears even when made is false. If made is
    // false without a failure, select_stations() or safety_sheet() has already told the user why.
    if (!report_failure() && made)
        output();
    finish();
}

// The order matters for the status line: it is cleared first and the text about the interruption
// is set afterwards, or it would be wiped at once.
void qevrep_nyomtatas::finish()
{
    database_close();
    ui::clear_status();
    if (interrupted_)
        ui::status(QStringLiteral("Nyomtatás megszakítva!"));
}

// Clears a stop request left over from earlier work, which could otherwise end the new run at its
// start. Without a current context there is nothing to clear.
void qevrep_nyomtatas::reset_megszakitas()
{
    if (auto* ctx = shell::app_context::current())
        ctx->megszakitas = 0;
}

// Finds the stations that match all four patterns and keeps them both in selection_, which the
// sheets walk through, and in tmprep_reportid. It also prepares the one-row memo table of the
// station sheet. False ends the run, after a message from here or with failure_ set for
// report_failure().
bool qevrep_nyomtatas::select_stations()
{
    selection_.clear();
    // COALESCE turns a missing code into an empty text, which "*" matches; comparing NULL would
    // drop the station. The inner joins leave out stations whose network or owning partner is not
    // found. The sort order is that of the sheets, and siteid settles ties.
    const QString sql =
        QStringLiteral("SELECT COALESCE(p.partnerkod, '') AS partnerkod, COALESCE(h.halozatkod, '') AS halozatkod, "
                       "COALESCE(h.okiratszam, '') AS okiratszam, COALESCE(s.allomaskod, '') AS allomaskod, "
                       "h.halozatid, s.siteid, COALESCE(s.berid, 0) AS berid "
                       "FROM site s JOIN halozat h ON h.halozatid = s.halozatid "
                       "JOIN partner p ON p.partnerid = h.pid_tulaj "
                       "WHERE COALESCE(p.partnerkod, '') GLOB ? AND COALESCE(h.halozatkod, '') GLOB ? "
                       "AND COALESCE(h.okiratszam, '') GLOB ? AND COALESCE(s.allomaskod, '') GLOB ? "
                       "ORDER BY 1, 2, 3, 4, s.siteid");
    // The bound patterns follow the order of the question marks in the SQL. GLOB takes * and ? as
    // its wildcards, the two characters the dialog's help text offers.
    auto q = reg().exec(sql, {filter_glob(partnerkod), filter_glob(halozatkod), filter_glob(okiratszam), filter_glob(allomaskod)});
    if (!q) {
        failure_ = db::statement_error(reg(), sql, q.error());
        return false;
    }
    const outcome table_made =
        report_db_->create_table(QStringLiteral("tmprep_reportid"),
                                      QStringLiteral("partnerkod TEXT, halozatkod TEXT, okiratszam TEXT, allomaskod TEXT, "
                                                     "halozatid INTEGER, siteid INTEGER, berid INTEGER"));
    // Told to the user here and not put into failure_, so report_failure() stays silent and there
    // is one message, not two.
    if (!table_made) {
        bell_message(QStringLiteral("Rossz paraméterek miatt sikertelen leválogatás!"), table_made.error());
        return false;
    }
    while (q->next()) {
        // Values are taken by position, so the SELECT list, the fields of report_station and the
        // columns of tmprep_reportid have to keep the same order.
        report_station s{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                         q->value(3).toString(), q->value(4).toLongLong(), q->value(5).toLongLong(),
                         q->value(6).toLongLong()};
        if (!write(report_db_->db(), QStringLiteral("INSERT INTO tmprep_reportid VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {s.partnerkod, s.halozatkod, s.okiratszam, s.allomaskod, s.halozatid, s.siteid, s.berid}))
            return false;
        selection_.append(s);
    }
    // Has to come before the test for an empty selection: a read that breaks at its first step
    // would otherwise be reported as patterns matching no station.
    if (q->lastError().isValid()) {
        failure_ = db::statement_error(reg(), sql, QStringLiteral("Adatbázis-hiba: %1").arg(q->lastError().text()));
        return false;
    }
    if (selection_.isEmpty()) {
        bell_message(QStringLiteral("Egyetlen állomás sem tartozik a megadott paraméterekhez!"));
        return false;
    }
    // The table gets its single row right away, because station_sheet() only updates it; without
    // that row the UPDATE would change nothing. A failed insert is folded into memo_made and
    // shares the message of a failed creation.
    outcome memo_made = report_db_->create_table(QStringLiteral("tmprep_siterepmemo"), QStringLiteral("sheff TEXT, skapcsolat TEXT"));
    if (memo_made)
        if (auto first = report_db_->db().exec(QStringLiteral("INSERT INTO tmprep_siterepmemo VALUES ('', '')")); !first)
            memo_made = outcome::failure(db::with_engine_cause(first.error()));
    if (!memo_made) {
        ui::message(with_reason(QStringLiteral("Nem tudtam megnyitni az átmenti tmprep_siterepmemo.dbf állományt"), memo_made.error()),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    return true;
}

// Makes the ticked sheets in a fixed order: network and station sheets mixed, station by station,
// then antennas, equipment, safety distances, the UMTS table and the station list. It returns true
// after an interruption or a failed statement as well; nyomtatas() tells these apart by
// interrupted_ and failure_.
bool qevrep_nyomtatas::run_sheets()
{
    shell::interrupt_watch watch;
    // Once a stop is noted, the watch is not asked again. A failed statement ends the loops in the
    // same way, though without marking the run as interrupted.
    const auto stop = [&] {
        if (!interrupted_ && watch.interrupted())
            interrupted_ = true;
        return interrupted_ || !failure_.isEmpty();
    };
    if (cb_halozat || cb_site) {
        qint64 last_network = -1;
        // stop() is asked before each station here, while the later kinds are asked about once,
        // before they begin, so a stop during one of them takes effect after it.
        for (qsizetype i = 0; i < selection_.size() && !stop(); ++i) {
            const report_station& s = selection_[i];
            // Counts the station now starting as done: with three stations the line shows 33%, 67%
            // and 100%.
            ui::status(QStringLiteral("Elkészült:") +
                           QString::number(std::lround(double(i + 1) / double(selection_.size()) * 100.0)) + u'%',
                       0);
            // Only the previous station's network is remembered, so one sheet per network depends
            // on the selection keeping its stations next to each other. The sheet comes before the
            // station sheets of that network, and -1 lets the first one through.
            if (cb_halozat && s.halozatid != last_network) {
                last_network = s.halozatid;
                network_sheet(s);
            }
            if (cb_site)
                station_sheet(s);
        }
    }
    // Collects each antenna and equipment of the selected stations once, however many cells or
    // stations share it. An id of 0 means none was given and is left out.
    QList<qint64> antids, berids;
    for (const report_station& s : selection_) {
        if (s.berid > 0 && !berids.contains(s.berid))
            berids.append(s.berid);
        for (const QVariantMap& c : rows_of(reg(), QStringLiteral("SELECT antid FROM cella WHERE siteid = ? AND antid > 0"),
                                            {s.siteid}))
            if (!antids.contains(c.value(QStringLiteral("antid")).toLongLong()))
                antids.append(c.value(QStringLiteral("antid")).toLongLong());
    }
    // Sorted by id, so the order of these sheets does not depend on the order of the stations.
    std::sort(antids.begin(), antids.end());
    std::sort(berids.begin(), berids.end());
    if (cb_antenna && !stop())
        antenna_sheets(antids);
    if (cb_berendezes && !stop())
        equipment_sheets(berids);
    // A false from here also skips the UMTS table and the station list. If it came from a failed
    // write, failure_ is set and nyomtatas() prints nothing even when this returns true.
    if (cb_euadatlap && !stop() && !safety_sheet())
        return !doc_.empty();  // the sheets made so far still go out, as they would have printed
    if (cb_umtsdij && !stop())
        umts_sheet();
    if (cb_sitelist && !stop())
        station_list();
    return true;
}

// ---- network sheet

void qevrep_nyomtatas::network_sheet(const report_station& s)
{
    // A network that cannot be read gets no sheet and no message of its own; the run goes on.
    const auto h = row_of(reg(), QStringLiteral("SELECT * FROM halozat WHERE halozatid = ? LIMIT 1"), {s.halozatid});
    if (!h)
        return;
    // Made again for each network. The read further down takes all rows without naming the
    // network, so the table has to start empty each time or the partners of the previous network
    // would appear on this sheet.
    if (const outcome made = report_db_->create_table(QStringLiteral("tmprep_halpid"),
                                                      QStringLiteral("halozatid INTEGER, partnerid INTEGER, pidtipus INTEGER, "
                                                                     "pidszoveg TEXT, dolgozoid INTEGER"));
        !made) {
        ui::bell();
        ui::status(with_reason(QStringLiteral("Sikertelen átmeneti hálózat tábla létrehozás!"), made.error()), 2000);
        return;
    }
    // A missing or null id becomes 0. The six ids are placed by position, so their order has to
    // follow the fields of network_partners.
    const auto id = [&](const char* f) { return h->value(QString::fromLatin1(f)).toLongLong(); };
    const network_partners n{id("pid_tulaj"), id("pid_uzemelteto"), id("pid_fizeto"), id("pid_bekuldo"), id("pid_tervezo"),
                             id("pid_ugyintezo")};
    const QList<role_row> roles = fill_tmprep_halpid(n);
    for (const role_row& r : roles)
        if (!write(report_db_->db(), QStringLiteral("INSERT INTO tmprep_halpid VALUES (?, ?, ?, ?, ?)"),
                   {s.halozatid, r.partnerid, r.pidtipus, r.pidszoveg, r.dolgozoid}))
            return;

    // Holds the fields that are the same for the whole network; each partner row below starts as a
    // copy of it.
    QVariantMap net;
    for (const char* f : {"halozatkod", "okiratszam", "okirattipus", "szolgalat", "alszolgalat", "koncszam", "projektnev",
                          "tervszam", "kerelemszam", "hivojel"})
        net.insert(QString::fromLatin1(f), txt(*h, QString::fromLatin1(f)));
    for (const char* f : {"kerelemdate", "jogerodate", "ervdate"})
        net.insert(QString::fromLatin1(f), date_text(h->value(QString::fromLatin1(f))));
    net.insert(QStringLiteral("halozatid"), s.halozatid);
    net.insert(QStringLiteral("uzemido"), joined({txt(*h, QStringLiteral("uzemidotol")), txt(*h, QStringLiteral("uzemidoig"))},
                                                 QStringLiteral(" - ")));
    // Ids of 0 or less mean that nobody was named, and are answered without a query.
    const auto employee = [&](qint64 dolgozoid) -> std::optional<QVariantMap> {
        if (dolgozoid <= 0)
            return std::nullopt;
        return row_of(reg(), QStringLiteral("SELECT * FROM partnerdolgozo WHERE dolgozoid = ? LIMIT 1"), {dolgozoid});
    };
    const auto employee_text = [&](const QVariantMap& d) {
        return joined({joined({txt(d, QStringLiteral("nev_elotag")), txt(d, QStringLiteral("nev")),
                               txt(d, QStringLiteral("nev_utotag"))},
                              QStringLiteral(" ")),
                       txt(d, QStringLiteral("telefon")), txt(d, QStringLiteral("email"))},
                      QStringLiteral(", "));
    };
    if (const auto d = employee(n.ugyintezo))
        net.insert(QStringLiteral("ugyintezo"), employee_text(*d));
    // One line per vehicle in stored order. The left join keeps a vehicle without a known owner,
    // and as the label "tulajdonos:" is a part of its own, that line ends with the bare label.
    QStringList vehicles;
    for (const QVariantMap& j : rows_of(reg(),
                                        QStringLiteral("SELECT j.*, t.partnerkod AS t_kod, t.nev AS t_nev FROM jarmu j "
                                                       "LEFT JOIN partner t ON t.partnerid = j.pid_tulaj "
                                                       "WHERE j.halozatid = ? ORDER BY j.rowid"),
                                        {s.halozatid}))
        vehicles.append(joined({joined({txt(j, QStringLiteral("ai_name")), txt(j, QStringLiteral("sh_name")),
                                        txt(j, QStringLiteral("ai_call")), txt(j, QStringLiteral("sh_call"))},
                                       QStringLiteral(" ")),
                                joined({QStringLiteral("tulajdonos:"), txt(j, QStringLiteral("t_kod")), txt(j, QStringLiteral("t_nev"))},
                                       QStringLiteral(" "))},
                               QStringLiteral(", ")));
    net.insert(QStringLiteral("jarmuvek"), vehicles.join(QStringLiteral("\r\n")));

    QList<report::data_row> rows;
    // One row for each partner role. A role whose partner is not found keeps its pidszoveg and the
    // network's fields but has no p_ fields.
    for (const QVariantMap& r : rows_of(report_db_->db(), QStringLiteral("SELECT * FROM tmprep_halpid ORDER BY rowid"))) {
        QVariantMap row = net;
        row.insert(QStringLiteral("pidszoveg"), txt(r, QStringLiteral("pidszoveg")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        if (const auto p = row_of(reg(), QStringLiteral("SELECT * FROM partner WHERE partnerid = ? LIMIT 1"),
                                  {r.value(QStringLiteral("partnerid"))})) {
            row.insert(QStringLiteral("p_partnerkod"), txt(*p, QStringLiteral("partnerkod")));
            row.insert(QStringLiteral("p_nev"), txt(*p, QStringLiteral("nev")));
            row.insert(QStringLiteral("p_szekhely"), partner_address(*p));
            row.insert(QStringLiteral("p_adoszam"), txt(*p, QStringLiteral("adoszam")));
            row.insert(QStringLiteral("p_elerhetoseg"),
                       joined({txt(*p, QStringLiteral("telefon")), txt(*p, QStringLiteral("email"))}, QStringLiteral("\n")));
        }
        if (const auto d = employee(r.value(QStringLiteral("dolgozoid")).toLongLong()))
            row.insert(QStringLiteral("d_nev"), employee_text(*d));
        rows.append(row);
    }
    doc_.add(qevrep_halozat(), rows);
}

// ---- station sheet

void qevrep_nyomtatas::station_sheet(const report_station& s)
{
    // Both rows are needed, the station for its own data and the network for the kind of service,
    // so without either one no sheet is made.
    const auto site = row_of(reg(), QStringLiteral("SELECT * FROM site WHERE siteid = ? LIMIT 1"), {s.siteid});
    const auto net = row_of(reg(), QStringLiteral("SELECT * FROM halozat WHERE halozatid = ? LIMIT 1"), {s.halozatid});
    if (!site || !net)
        return;
    // A szolgalat of "1" decides two things: the layout passed to doc_ at the end and whether the
    // programme data is looked up for each frequency.
    const bool broadcast = txt(*net, QStringLiteral("szolgalat")) == u"1";

    QList<heff_point> heff;
    for (const QVariantMap& r : rows_of(reg(), QStringLiteral("SELECT irany, heff FROM siteheff WHERE siteid = ? ORDER BY rowid"),
                                        {s.siteid}))
        heff.append({r.value(QStringLiteral("irany")).toDouble(), r.value(QStringLiteral("heff")).toDouble()});
    // Used for this station and for each of its counter stations, so both sides of a link are
    // listed by the same rule. The inner join leaves out cells without a frequency.
    const auto frequencies_of = [&](qint64 siteid) {
        QList<freq_pair> out;
        for (const QVariantMap& r : rows_of(reg(),
                                            QStringLiteral("SELECT f.afr, f.vfr FROM cella c JOIN frekvencia f ON f.cellaid = c.cellaid "
                                                           "WHERE c.siteid = ? ORDER BY c.rowid, f.rowid"),
                                            {siteid}))
            out.append({r.value(QStringLiteral("afr")).toDouble(), r.value(QStringLiteral("vfr")).toDouble()});
        return out;
    };
    QList<counter_station> counters;
    // The left joins keep a counter station whose network or owner is missing, with empty codes. A
    // link to a station that no longer exists drops out through the inner join on site.
    for (const QVariantMap& k : rows_of(reg(),
                                        QStringLiteral("SELECT k.ellensiteid, s.allomaskod, s.allomasnev, s.varos, s.utca, "
                                                       "h.halozatkod, h.okiratszam, p.partnerkod FROM sitekapcsolat k "
                                                       "JOIN site s ON s.siteid = k.ellensiteid "
                                                       "LEFT JOIN halozat h ON h.halozatid = s.halozatid "
                                                       "LEFT JOIN partner p ON p.partnerid = h.pid_tulaj "
                                                       "WHERE k.siteid = ? ORDER BY k.ellensiteid, k.rowid"),
                                        {s.siteid})) {
        counter_station c;
        c.siteid = k.value(QStringLiteral("ellensiteid")).toLongLong();
        c.partnerkod = txt(k, QStringLiteral("partnerkod"));
        c.halozatkod = txt(k, QStringLiteral("halozatkod"));
        c.okiratszam = txt(k, QStringLiteral("okiratszam"));
        c.allomaskod = txt(k, QStringLiteral("allomaskod"));
        c.allomasnev = txt(k, QStringLiteral("allomasnev"));
        c.varos = txt(k, QStringLiteral("varos"));
        c.utca = txt(k, QStringLiteral("utca"));
        c.frequencies = frequencies_of(c.siteid);
        counters.append(c);
    }
    const QString sheff = fill_tmprep_siteheff(heff);
    const QString skapcsolat = fill_tmprep_sitekapcsolat(frequencies_of(s.siteid), counters);
    // Needs no WHERE, since the table holds the one row made in select_stations(), and each
    // station overwrites the texts of the one before. The sheet itself takes the two texts from
    // the local variables.
    if (!write(report_db_->db(), QStringLiteral("UPDATE tmprep_siterepmemo SET sheff = ?, skapcsolat = ?"), {sheff, skapcsolat}))
        return;

    QVariantMap head;
    put_station_codes(head, s);
    head.insert(QStringLiteral("szolgalat"), txt(*net, QStringLiteral("szolgalat")));
    head.insert(QStringLiteral("eov"), QString(num(site->value(QStringLiteral("eovx")), 2) + QStringLiteral(" / ") +
                                           num(site->value(QStringLiteral("eovy")), 2)));
    head.insert(QStringLiteral("tfmag"), num(site->value(QStringLiteral("tfmag")), 0));
    // -1000 (a new station) and -999 (no effective heights) stand for no mean height, which the
    // sheet says as the registry window does instead of printing the marker as a height.
    const QVariant heffatlag = site->value(QStringLiteral("heffatlag"));
    // One limit catches both markers: -1000 and -999 give "n.a.", while a true negative height
    // such as -12.5 still prints as "-12.50". Null or an empty text stays blank.
    head.insert(QStringLiteral("heffatlag"), !heffatlag.isNull() && heffatlag.toString() != u"" && heffatlag.toDouble() < -998
                                                 ? QStringLiteral("n.a.")
                                                 : num(heffatlag, 2));
    head.insert(QStringLiteral("berendezes"), equipment_text(s.berid));
    head.insert(QStringLiteral("div_space"), yes_no(site->value(QStringLiteral("div_space"))));
    if (const auto owner = row_of(reg(), QStringLiteral("SELECT partnerkod, nev FROM partner WHERE partnerid = ? LIMIT 1"),
                                  {site->value(QStringLiteral("pid_telephely"))}))
        head.insert(QStringLiteral("telephely_nev"),
                    joined({txt(*owner, QStringLiteral("partnerkod")), txt(*owner, QStringLiteral("nev"))}, QStringLiteral(" ")));
    head.insert(QStringLiteral("sheff"), sheff);
    head.insert(QStringLiteral("skapcsolat"), skapcsolat);

    QList<report::data_row> rows;
    // Each frequency makes a row with the cell's data repeated: a cell with three frequencies
    // gives three rows, one without any gives a single row with blank frequencies.
    for (const QVariantMap& c : rows_of(reg(), cell_frequency_sql, {s.siteid})) {
        QVariantMap row = head;
        row.insert(QStringLiteral("cellanev"), txt(c, QStringLiteral("cellanev")));
        row.insert(QStringLiteral("antenna"), antenna_text(c));
        // The height keeps the three decimals the registry holds (an exchange file brings them).
        row.insert(QStringLiteral("hant"), num(c.value(QStringLiteral("hant")), 3));
        row.insert(QStringLiteral("azimut"), num(c.value(QStringLiteral("azimut")), 2));
        row.insert(QStringLiteral("polar"), txt(c, QStringLiteral("polar")));
        row.insert(QStringLiteral("erp"), num(c.value(QStringLiteral("erp")), 2));
        row.insert(QStringLiteral("afr"), num(c.value(QStringLiteral("afr")), 6));
        row.insert(QStringLiteral("vfr"), num(c.value(QStringLiteral("vfr")), 6));
        row.insert(QStringLiteral("savsz"), bandwidths(c));
        // A null frid means that the left join found no frequency for the cell, so there is
        // nothing to look up.
        if (!c.value(QStringLiteral("frid")).isNull()) {
            // The channel is looked up by both frequencies and the receive bandwidth, or the
            // transmit one when no receive bandwidth is given.
            const double rx = c.value(QStringLiteral("rxsavsz")).toDouble();
            // Whichever bandwidth is chosen is compared with the table's txsavsz: a receive value
            // of 180 beside a transmit value of 200 looks for 180, a receive value of 0 looks for
            // 200. The frequencies are compared rounded to six decimals, as stored doubles may
            // differ in their last digits.
            const double bw = rx > 0 ? rx : c.value(QStringLiteral("txsavsz")).toDouble();
            if (const auto ch = row_of(reg(),
                                       QStringLiteral("SELECT csatnev FROM csatornanev WHERE round(afr, 6) = round(?, 6) "
                                                      "AND round(vfr, 6) = round(?, 6) AND txsavsz = ? ORDER BY rowid LIMIT 1"),
                                       {c.value(QStringLiteral("afr")).toDouble(), c.value(QStringLiteral("vfr")).toDouble(), bw}))
                row.insert(QStringLiteral("csatnev"), txt(*ch, QStringLiteral("csatnev")));
            // The left join keeps the programme name even when its partner is unknown.
            if (broadcast)
                if (const auto bc = row_of(reg(),
                                           QStringLiteral("SELECT b.prg_nev, p.partnerkod, p.nev FROM frekvencia_bc b "
                                                          "LEFT JOIN partner p ON p.partnerid = b.pid_prg WHERE b.frid = ? LIMIT 1"),
                                           {c.value(QStringLiteral("frid"))})) {
                    row.insert(QStringLiteral("prg_nev"), txt(*bc, QStringLiteral("prg_nev")));
                    row.insert(QStringLiteral("prg_partner"),
                               joined({txt(*bc, QStringLiteral("partnerkod")), txt(*bc, QStringLiteral("nev"))}, QStringLiteral(" ")));
                }
        }
        rows.append(row);
    }
    if (rows.isEmpty())
        rows.append(head);  // a station without cells still gets its sheet
    doc_.add(qevrep_site(broadcast), rows);
}

// ---- antenna sheets

void qevrep_nyomtatas::antenna_sheets(const QList<qint64>& antids)
{
    const outcome made =
        report_db_->create_table(QStringLiteral("tmprep_antid"), QStringLiteral("antid INTEGER, irkarid INTEGER, irkartipus INTEGER"));
    // Covers both a failed table and a selection without antennas. Only the antenna sheets are
    // lost, as failure_ stays empty.
    if (!made || antids.isEmpty()) {
        transient(QStringLiteral("Sikertelen antenna leválogatás"), made.error());
        return;
    }
    // Each antenna starts with a placeholder row whose irkarid is 0. The first pattern found takes
    // that row over, and an antenna without patterns keeps it, which still gives it one sheet.
    const db::database& rdb = report_db_->db();
    // The sheets are read back from this table: a write that fails stops the run, as it
    // would drop patterns.
    for (qint64 id : antids)
        if (!write(rdb, QStringLiteral("INSERT INTO tmprep_antid VALUES (?, 0, 0)"), {id}))
            return;
    // Serves the lookups below, which search by antenna and pattern for every filled slot.
    if (!write(rdb, QStringLiteral("CREATE INDEX tmprep_antid_antid ON tmprep_antid (antid, irkarid)")))
        return;
    // Each slot has a bit of its own, so the uses of one pattern can be joined with OR and
    // slot_names() can name them again. A new slot needs a bit not used yet.
    static const std::pair<const char*, int> slots[] = {
        {"irkarid_vahor", 2}, {"irkarid_vaver", 4}, {"irkarid_hor", 8}, {"irkarid_ver", 16}, {"irkarid_cross", 32}};
    QList<report::data_row> rows;
    for (qint64 id : antids) {
        // An antenna missing from the registry gets no sheet, though its placeholder stays in the
        // table.
        const auto a = row_of(reg(), QStringLiteral("SELECT * FROM antenna WHERE antid = ? LIMIT 1"), {id});
        if (!a)
            continue;
        // tmprep_antid_fill_irkar: a pattern used by several slots is one row with their bits.
        for (const auto& [field, bit] : slots) {
            // Example: pattern 7 in irkarid_vahor and irkarid_hor, pattern 9 in irkarid_ver. The
            // first slot turns the placeholder into 7 with bits 2, the hor slot finds 7 and makes
            // the bits 2 | 8 = 10, and the ver slot finds neither 9 nor a placeholder and inserts
            // 9 with bits 16. Two sheets follow.
            const qint64 irkarid = a->value(QString::fromLatin1(field)).toLongLong();
            if (irkarid <= 0)
                continue;
            // A read that fails answers no row, and the write after it is then skipped: false.
            const bool kept =
                row_of(rdb, QStringLiteral("SELECT 1 FROM tmprep_antid WHERE antid = ? AND irkarid = ?"), {id, irkarid})
                    ? write(rdb, QStringLiteral("UPDATE tmprep_antid SET irkartipus = irkartipus | ? WHERE antid = ? AND irkarid = ?"),
                            {bit, id, irkarid})
                : row_of(rdb, QStringLiteral("SELECT 1 FROM tmprep_antid WHERE antid = ? AND irkarid = 0"), {id})
                    ? write(rdb, QStringLiteral("UPDATE tmprep_antid SET irkarid = ?, irkartipus = ? WHERE antid = ? AND irkarid = 0"),
                            {irkarid, bit, id})
                    : write(rdb, QStringLiteral("INSERT INTO tmprep_antid VALUES (?, ?, ?)"), {id, irkarid, bit});
            // Leaves before doc_.add(), so no antenna sheet is added; failure_ then ends the whole
            // run.
            if (!kept)
                return;
        }
        QVariantMap head;
        for (const char* f : {"nev", "tipus", "varians", "gyarto", "antjellege", "iranyitott", "polar"})
            head.insert(QString::fromLatin1(f), txt(*a, QString::fromLatin1(f)));
        head.insert(QStringLiteral("antid"), id);
        // The unit follows the antenna's rel_dbd flag: any value but 0 means dBd, while 0 or null
        // means dBi.
        head.insert(QStringLiteral("nyereseg"), QString(num(a->value(QStringLiteral("nyereseg")), 2) +
                                                    (a->value(QStringLiteral("rel_dbd")).toInt() ? QStringLiteral(" dBd")
                                                                                                   : QStringLiteral(" dBi"))));
        head.insert(QStringLiteral("nysz"), QString(num(a->value(QStringLiteral("nysz_hor")), 2) + QStringLiteral(" / ") +
                                                num(a->value(QStringLiteral("nysz_ver")), 2)));
        head.insert(QStringLiteral("elevacio"), num(a->value(QStringLiteral("elevacio")), 2));
        head.insert(QStringLiteral("frek"), QString(num(a->value(QStringLiteral("frek_min")), 5) + QStringLiteral(" - ") +
                                                num(a->value(QStringLiteral("frek_max")), 5)));
        head.insert(QStringLiteral("ehviszony"), num(a->value(QStringLiteral("ehviszony")), 2));
        head.insert(QStringLiteral("vakod"), joined({txt(*a, QStringLiteral("vakod_hor")), txt(*a, QStringLiteral("vakod_ver"))},
                                                    QStringLiteral(" / ")));
        // Reads the merged rows back, one for each distinct pattern of the antenna, in the order
        // of their ids.
        for (const QVariantMap& t : rows_of(rdb, QStringLiteral("SELECT * FROM tmprep_antid WHERE antid = ? ORDER BY irkarid"),
                                            {id})) {
            QVariantMap row = head;
            const qint64 irkarid = t.value(QStringLiteral("irkarid")).toLongLong();
            QList<pattern_point> points;
            for (const QVariantMap& p : rows_of(reg(),
                                                QStringLiteral("SELECT irany, csill FROM antennairkar WHERE irkarid = ? "
                                                               "ORDER BY irany"),
                                                {irkarid}))
                points.append({p.value(QStringLiteral("irany")).toDouble(), p.value(QStringLiteral("csill")).toDouble()});
            // An id still 0 is the untouched placeholder: its number stays blank and the slot text
            // says that no pattern was given.
            row.insert(QStringLiteral("irkarid"), irkarid > 0 ? QString::number(irkarid) : QString());
            row.insert(QStringLiteral("slots"), irkarid > 0 ? slot_names(t.value(QStringLiteral("irkartipus")).toInt())
                                                            : QStringLiteral("Nincs megadva"));
            row.insert(QStringLiteral("pontok"), pattern_points_text(points));
            rows.append(row);
        }
    }
    doc_.add(qevrep_antenna(), rows);
}

// ---- equipment sheets

void qevrep_nyomtatas::equipment_sheets(const QList<qint64>& berids)
{
    // Tested before the table is made, as nothing is needed for a selection without equipment. The
    // message passes and the other sheets go on.
    if (berids.isEmpty()) {
        transient(QStringLiteral("Sikertelen berendezés adat leválogatás a nyomtatás előtt!"));
        return;
    }
    const db::database& rdb = report_db_->db();
    if (const outcome made =
            report_db_->create_table(QStringLiteral("tmprep_berid"), QStringLiteral("berid INTEGER, szurokartx TEXT, szurokarrx TEXT"));
        !made) {
        transient(QStringLiteral("Sikertelen átmeneti berendezés tábla létrehozás!"), made.error());
        return;
    }
    // Turns the stored points of one filter into a text. The query sets no order, so
    // get_char_szurokarakterisztika() must not count on sorted points.
    const auto curve = [&](qint64 szuroid) {
        QList<filter_point> points;
        for (const QVariantMap& p : rows_of(reg(), QStringLiteral("SELECT deltahz, csill FROM berszurokar WHERE szuroid = ?"),
                                            {szuroid}))
            points.append({p.value(QStringLiteral("deltahz")).toLongLong(), p.value(QStringLiteral("csill")).toDouble()});
        return get_char_szurokarakterisztika(points);
    };
    QList<report::data_row> rows;
    for (qint64 id : berids) {
        // The row goes in with empty texts before the equipment is read, and the UPDATE below
        // fills it. An id the registry does not know leaves its empty row behind and gets no
        // sheet.
        if (!write(rdb, QStringLiteral("INSERT INTO tmprep_berid VALUES (?, '', '')"), {id}))
            return;
        const auto b = row_of(reg(), QStringLiteral("SELECT * FROM berendezes WHERE berid = ? LIMIT 1"), {id});
        if (!b)
            continue;
        // fill_tmprep_szurokarxx: a receive filter that is the transmit filter is not repeated.
        const qint64 tx = b->value(QStringLiteral("szuroid_tx")).toLongLong();
        const qint64 rx = b->value(QStringLiteral("szuroid_rx")).toLongLong();
        // With filter 5 on both sides only the transmit text is filled; with 5 and 8 both are;
        // with 0 and 8 only the receive text is.
        const QString tx_text = tx > 0 ? curve(tx) : QString();
        const QString rx_text = rx > 0 && rx != tx ? curve(rx) : QString();
        if (!write(rdb, QStringLiteral("UPDATE tmprep_berid SET szurokartx = ?, szurokarrx = ? WHERE berid = ?"),
                   {tx_text, rx_text, id}))
            return;

        QVariantMap row;
        for (const char* f : {"tipus", "nev", "azonosito", "modellnev", "gyarto", "rendeltetes", "frsav", "modtipusa",
                              "txadasmod", "atvsebesseg", "radregokiratszam"})
            row.insert(QString::fromLatin1(f), txt(*b, QString::fromLatin1(f)));
        row.insert(QStringLiteral("berid"), id);
        const QString analog = txt(*b, QStringLiteral("analog"));
        // "A" and "D" are written out as words, and any other stored value is shown as it is.
        row.insert(QStringLiteral("analog"), analog == u"A"   ? QStringLiteral("analóg")
                                             : analog == u"D" ? QStringLiteral("digitális")
                                                              : analog);
        row.insert(QStringLiteral("frtartomany"), QString(num(b->value(QStringLiteral("frtartomany_min")), 2) + QStringLiteral(" - ") +
                                                      num(b->value(QStringLiteral("frtartomany_max")), 2)));
        row.insert(QStringLiteral("savsz"), QString(num(b->value(QStringLiteral("txsavszkhz")), 2) + QStringLiteral(" / ") +
                                                num(b->value(QStringLiteral("rxsavszkhz")), 2)));
        row.insert(QStringLiteral("pado"), QString(num(b->value(QStringLiteral("pado_max")), 1) + QStringLiteral(" / ") +
                                               num(b->value(QStringLiteral("pado_default")), 1)));
        row.insert(QStringLiteral("rxvedelem"), num(b->value(QStringLiteral("rxvedelem")), 1));
        row.insert(QStringLiteral("rxzajtenyezo"), num(b->value(QStringLiteral("rxzajtenyezo")), 2));
        row.insert(QStringLiteral("reclev"), QString(num(b->value(QStringLiteral("reclev_ber106")), 1) + QStringLiteral(" / ") +
                                                 num(b->value(QStringLiteral("reclev_ber103")), 1) + QStringLiteral(" / ") +
                                                 num(b->value(QStringLiteral("reclev_min")), 1)));
        if (const auto a = row_of(reg(), QStringLiteral("SELECT nev AS ant_nev, tipus AS ant_tipus FROM antenna WHERE antid = ?"),
                                  {b->value(QStringLiteral("antid"))}))
            row.insert(QStringLiteral("antenna"), antenna_text(*a));
        row.insert(QStringLiteral("szurokartx"), tx_text);
        row.insert(QStringLiteral("szurokarrx"), rx_text);
        rows.append(row);
    }
    doc_.add(qevrep_berendezes(), rows);
}

// ---- health safety distances

bool qevrep_nyomtatas::safety_sheet()
{
    // The only sheet method with an answer: false when its table cannot be made or a write fails.
    // A failed read still gives true, and failure_ then stops the run.
    const db::database& rdb = report_db_->db();
    outcome made =
        report_db_->create_table(QStringLiteral("tmprep_eutavmemo"), QStringLiteral("siteid INTEGER, cellaid INTEGER, eutavolsag TEXT"));
    // The index is tried only when the table exists, and its failure replaces the outcome, so one
    // message serves both steps.
    if (made)
        if (auto index = rdb.exec(QStringLiteral("CREATE INDEX tmprep_eutavmemo_cellaid ON tmprep_eutavmemo (cellaid)")); !index)
            made = outcome::failure(db::with_engine_cause(index.error()));
    if (!made) {
        ui::message(with_reason(QStringLiteral("Nem tudtam megnyitni az átmenti tmprep_eutavmemo.dbf állományt"), made.error()),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    ui::status(QStringLiteral("Egészségügyi távolságok nyomtatása..."), 0);
    QList<report::data_row> rows;
    for (const report_station& s : selection_) {
        QVariantMap head;
        put_station_codes(head, s);
        // The subquery takes the cell's first stored frequency, so each cell comes once; a join
        // would repeat it for every frequency. A cell without an antenna stays in, with null
        // antenna fields that read as 0 below.
        const row_list cells = rows_of(
            reg(),
            QStringLiteral("SELECT c.cellaid, c.cellanev, c.erp, c.azimut, c.antid, a.nev AS ant_nev, a.tipus AS ant_tipus, "
                           "a.rel_dbd, a.irkarid_hor, a.irkarid_ver, "
                           "(SELECT f.afr FROM frekvencia f WHERE f.cellaid = c.cellaid ORDER BY f.rowid LIMIT 1) AS afr "
                           "FROM cella c LEFT JOIN antenna a ON a.antid = c.antid WHERE c.siteid = ? ORDER BY c.rowid"),
            {s.siteid});
        for (const QVariantMap& c : cells) {
            safety_cell cell;
            cell.erp = c.value(QStringLiteral("erp")).toDouble();
            cell.afr = c.value(QStringLiteral("afr")).toDouble();
            cell.azimut = c.value(QStringLiteral("azimut")).toDouble();
            cell.rel_dbd = c.value(QStringLiteral("rel_dbd")).toInt() != 0;
            cell.irkarid_hor = c.value(QStringLiteral("irkarid_hor")).toLongLong();
            cell.irkarid_ver = c.value(QStringLiteral("irkarid_ver")).toLongLong();
            // The points are loaded for the horizontal pattern alone, while the vertical one is
            // passed on as an id. Without a horizontal pattern the list stays empty, and
            // safety_text() has to cope with that.
            if (cell.irkarid_hor > 0)
                for (const QVariantMap& p : rows_of(reg(),
                                                    QStringLiteral("SELECT irany, csill FROM antennairkar WHERE irkarid = ? "
                                                                   "ORDER BY irany"),
                                                    {cell.irkarid_hor}))
                    cell.horizontal.append({p.value(QStringLiteral("irany")).toDouble(), p.value(QStringLiteral("csill")).toDouble()});
            const QString text = safety_text(cell);
            if (!write(rdb, QStringLiteral("INSERT INTO tmprep_eutavmemo VALUES (?, ?, ?)"),
                       {s.siteid, c.value(QStringLiteral("cellaid")), text}))
                return false;
            // The distance text goes on the sheet from the local variable, so nothing is read back
            // from tmprep_eutavmemo.
            QVariantMap row = head;
            row.insert(QStringLiteral("cellaid"), c.value(QStringLiteral("cellaid")));
            row.insert(QStringLiteral("cellanev"), txt(c, QStringLiteral("cellanev")));
            row.insert(QStringLiteral("antenna"), antenna_text(c));
            row.insert(QStringLiteral("erp"), num(c.value(QStringLiteral("erp")), 2));
            row.insert(QStringLiteral("azimut"), num(c.value(QStringLiteral("azimut")), 2));
            row.insert(QStringLiteral("afr"), num(c.value(QStringLiteral("afr")), 6));
            row.insert(QStringLiteral("eutavolsag"), text);
            rows.append(row);
        }
        // A station without cells is still listed, with its codes alone.
        if (cells.isEmpty())
            rows.append(head);
    }
    doc_.add(qevrep_egeszsegugyitavolsag(), rows);
    return true;
}

// ---- UMTS fee table and station list

void qevrep_nyomtatas::umts_sheet()
{
    QList<report::data_row> rows;
    // One row for each frequency inside the band. Unlike on the safety sheet, a station with none
    // there does not appear at all.
    for (const report_station& s : selection_) {
        QVariantMap head;
        put_station_codes(head, s);
        // Takes the name back out of head, so put_station_codes() has to run first.
        head.insert(QStringLiteral("allomas"),
                    joined({s.allomaskod, head.value(QStringLiteral("allomasnev")).toString()}, QStringLiteral(" ")));
        head.insert(QStringLiteral("berendezes"), equipment_text(s.berid));
        // Receive frequencies from 1904.9 to 1965.1 MHz, both edges included, compared at
        // the six decimals the registry keeps.
        for (const QVariantMap& c : rows_of(reg(),
                                            QStringLiteral("SELECT c.cellanev, f.afr, f.vfr, f.txsavsz, f.rxsavsz FROM cella c "
                                                           "JOIN frekvencia f ON f.cellaid = c.cellaid WHERE c.siteid = ? "
                                                           "AND round(f.vfr, 6) >= round(?, 6) AND round(f.vfr, 6) <= round(?, 6) "
                                                           "ORDER BY c.rowid, f.rowid"),
                                            {s.siteid, 1904.9, 1965.1})) {
            QVariantMap row = head;
            row.insert(QStringLiteral("cellanev"), txt(c, QStringLiteral("cellanev")));
            row.insert(QStringLiteral("afr"), num(c.value(QStringLiteral("afr")), 6));
            row.insert(QStringLiteral("vfr"), num(c.value(QStringLiteral("vfr")), 6));
            row.insert(QStringLiteral("savsz"), bandwidths(c));
            rows.append(row);
        }
    }
    doc_.add(qevrep_umtsdijtabla(), rows);
}

void qevrep_nyomtatas::station_list()
{
    QList<report::data_row> rows;
    // Exactly one row for each station, whether it has cells or not.
    for (const report_station& s : selection_) {
        QVariantMap row;
        put_station_codes(row, s);
        row.insert(QStringLiteral("berendezes"), equipment_text(s.berid));
        // The LIMIT can be appended because the shared SQL ends with its ORDER BY. It picks the
        // first stored cell with its first frequency; if that cell has none, the frequencies stay
        // blank even when later cells have some.
        const row_list first = rows_of(reg(), cell_frequency_sql + QStringLiteral(" LIMIT 1"), {s.siteid});
        if (!first.isEmpty()) {
            const QVariantMap& c = first.first();
            row.insert(QStringLiteral("antenna"), antenna_text(c));
            row.insert(QStringLiteral("erp"), num(c.value(QStringLiteral("erp")), 2));
            row.insert(QStringLiteral("afr"), num(c.value(QStringLiteral("afr")), 6));
            row.insert(QStringLiteral("vfr"), num(c.value(QStringLiteral("vfr")), 6));
        }
        rows.append(row);
    }
    doc_.add(qevrep_sitelist(), rows);
}

// ---- single datasheets

void qevrep_nyomtatas::antenna_egyediadatlap()
{
    // antenna_sheets() is passed as a function, because it needs the databases that single_sheet()
    // opens before calling it. The list with one id makes it work as it does in the filtered run.
    single_sheet(antennaid, QStringLiteral("Kérlek, hogy először állj a megfelelő antennára!"),
                 [this] { antenna_sheets({antennaid}); });
}

void qevrep_nyomtatas::berendezes_egyediadatlap()
{
    single_sheet(berendezesid, QStringLiteral("Kérlek, hogy először állj a megfelelő berendezésre!"),
                 [this] { equipment_sheets({berendezesid}); });
}

// Shared course of the two single datasheets: check the id, open the databases, make the sheet,
// put it out, close. no_record completes the warning shown when no record is chosen, which any id
// below 1 stands for.
void qevrep_nyomtatas::single_sheet(qint64 id, const QString& no_record, const std::function<void()>& make)
{
    if (id < 1) {
        ui::message(QStringLiteral("Nincs megadva, hogy milyen adatlapot szeretnél nyomtatni!\r\n") + no_record,
                    ui::msg_warning, title_attention);
        return;
    }
    reset_megszakitas();
    if (!database_open())
        return;
    ui::status(msg_status_selecting, 0);
    {
        // A key pressed while the sheet is made asks whether to stop; stopped, it is not printed.
        shell::interrupt_watch watch;
        make();
        // Asked while the watch still exists. The block ends the watch before output() begins, so
        // keys pressed during the output no longer count as a stop.
        interrupted_ = watch.interrupted();
    }
    // A failure is reported even when the user also stopped the run. A stopped single sheet is
    // dropped, while finish() still closes the databases and names the interruption.
    if (!report_failure() && !interrupted_)
        output();
    finish();
}

// ---- output

void qevrep_nyomtatas::output()
{
    // Nothing was made, so nothing goes out and printed_ stays false.
    if (doc_.empty())
        return;
    // What the making of the sheets said leaves the screen before they go out.
    ui::clear_status();
    // Not passed to the output calls, yet asked for its values after them, so it has to exist
    // before they start.
    report::shortened_values shortened;
    outcome done;
    // The preview outranks both other targets, and a PDF path outranks the printer, so a preview
    // leaves the chosen file untouched.
    if (cb_reppreview) {
        done = report::output(doc_, report::output_kind::preview);
    } else if (pdf_file.isEmpty()) {
        done = report::output(doc_, report::output_kind::printer, printernev.trimmed());
    } else {
        const report::pdf_output pdf = report::output_pdf(doc_, pdf_file, pdf_confirmed);
        // Done but not written is neither an error nor a print: printed_ stays false and no
        // warning follows.
        if (pdf.done && !pdf.written)
            return;  // the old file kept, as the status says
        done = pdf.done;
    }
    if (!done) {
        ui::message(done.error(), ui::msg_warning, QStringLiteral("Gond"));
        return;
    }
    // Reached only when the output succeeded, and set after a preview as well as after a real
    // print.
    printed_ = true;
    if (!shortened.values().isEmpty())
        ui::message(report::shortened_message(shortened.values()), ui::msg_warning, QStringLiteral("Figyelem"));
}

}  // namespace qaltin::station
