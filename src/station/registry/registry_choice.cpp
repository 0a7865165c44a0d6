/*
 * Copies rows of the stored registry into temporary tables from which the user picks a network or
 * a station. The two selections each get a database file of their own: open_choice creates it,
 * fill copies the rows, and the caller ends it with xf_dbc_close. A picked row is read back with
 * choice_value, and chosen_network or chosen_station checks the id against the stored tables
 * before answering where the sheet should go. The preselection list instead rebuilds one table of
 * fixed name in a shared file. Failures are shown to the user here, so callers need only stop.
 */
#include "station/registry/registry_choice.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlRecord>

namespace qaltin::station::registry {

namespace {

const QString crlf = QStringLiteral("\r\n");

// The selection could not be made: says so with the reason and drops its file.
result<choice_table> not_selected(choice_table& c, const QString& why)
{
    ui::message(QStringLiteral("Sikertelen leválogatás miatt nem tudsz keresgélni!") + crlf + why, ui::msg_warning,
                QStringLiteral("Figyelem"));
    // The file goes before the failure is returned, so the caller gets no choice_table to close.
    xf_dbc_close(c);
    return result<choice_table>::failure(QStringLiteral("Sikertelen leválogatás: ") + why);
}

// The schema holds only field and tag lines; the table line is put in front here because the name
// is made at run time. File and table share one suffix, so selections open at the same time do not
// collide.
result<choice_table> open_choice(const QString& tmpdir, const QString& schema)
{
    const QString suffix = unique_suffix(tmpdir);
    choice_table c;
    c.file = db::container_path(tmpdir, QStringLiteral("xfdbc") + suffix);
    c.table = QStringLiteral("xfdbf") + suffix;
    auto opened = db::database::open(c.file);
    if (!opened) {
        ui::message(QStringLiteral("Sikertelen leválogatási adatbázis nyitás miatt nem tudsz keresgélni!") + crlf
                        + QStringLiteral("Kérlek ellenőrizd, hogy a munka (tmp) könyvtár útvonalát megfelelően beállítottad-e!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return result<choice_table>::failure(opened.error());
    }
    // The handle is stored before the table is made, so that not_selected can release it and
    // delete the file if the creation fails.
    c.db = *opened;
    auto cat = db::catalogue::parse(QStringLiteral("table ") + c.table + u'\n' + schema);
    const outcome made = cat ? c.db.create_table(*cat->table(c.table)) : outcome::failure(cat.error());
    if (!made)
        return not_selected(c, made.error());
    return c;
}

// Columns of the select go into fields by position, not by name, so both lists must keep the same
// order and length. The rows pass through the program one at a time because source and target are
// separate databases.
outcome fill(choice_table& c, const db::database& registry, const QString& select, const QStringList& fields, const QVariantList& binds = {})
{
    auto q = registry.exec(select, binds);
    if (!q)
        return outcome::failure(db::statement_error(registry, select, q.error()));
    // All rows go in under one transaction, and every failure returns before the commit. The
    // transaction object ends with this function, before not_selected closes the database.
    db::transaction tx(c.db);
    if (!tx.active())
        return outcome::failure(c.db.last_error());
    // One mark per field: three fields give VALUES (?,?,?).
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i)
        marks << QStringLiteral("?");
    QStringList cols;
    for (const QString& f : fields)
        cols << db::quote_identifier(f);
    const QString insert = QStringLiteral("INSERT INTO ") + db::quote_identifier(c.table) + QStringLiteral(" (") + cols.join(u',')
                           + QStringLiteral(") VALUES (") + marks.join(u',') + u')';
    // next() answers false both at the end of the rows and on a failed read; only lastError,
    // tested after the loop, tells them apart.
    while (q->next()) {
        QVariantList values;
        for (int i = 0; i < fields.size(); ++i)
            values << q->value(i);
        if (auto done = c.db.exec(insert, values); !done)
            return outcome::failure(db::statement_error(c.db, insert, done.error()));
    }
    // A read that stopped early would offer a choice of fewer rows than there are.
    if (q->lastError().isValid())
        return outcome::failure(db::statement_error(registry, select, q->lastError().text()));
    if (!tx.commit())
        return outcome::failure(tx.error());
    return {};
}

}  // namespace

// Joins the clock in milliseconds, the process id and a counter shared by the whole process. Two
// calls in process 42 at clock value 1000 give 1000_42_0 and 1000_42_1 if the counter starts
// there. The pid keeps programs running side by side apart, and the loop passes over a name whose
// file already exists. The file itself is not created here.
QString unique_suffix(const QString& dir, const QString& stem)
{
    static QAtomicInt counter;
    for (;;) {
        const QString s = QString::number(QDateTime::currentMSecsSinceEpoch()) + u'_'
                          + QString::number(QCoreApplication::applicationPid()) + u'_' + QString::number(counter.fetchAndAddRelaxed(1));
        if (!QFile::exists(db::container_path(dir, stem + s)))
            return s;
    }
}

// With hof the table gains a leading aktiv column, set to 0 in every row, and networks without a
// station are left out. Without it such networks stay, with an empty station code and name and
// zero coordinates.
result<choice_table> xf_select_halozat(const registry_sheet& sheet, const QString& tmpdir, bool hof)
{
    const QString schema = QString(hof ? QStringLiteral(" aktiv N 1\n") : QString())
                           + QStringLiteral(" partnerkod C 6\n halozatkod C 31\n allomaskod C 4\n allomasnev C 50\n eovx I\n eovy I\n"
                                            " okiratszam C 20\n nev C 120\n adoszam C 20\n halozatid I\n"
                                            " tag sorrend partnerkod, halozatkod\n");
    auto c = open_choice(tmpdir, schema);
    if (!c)
        return c;
    // One row per network: the station with the lowest code, or none.
    const QString join = hof ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN");
    // The subquery yields a single siteid, so a network with stations 0003 and 0001 appears once,
    // with 0001; rowid settles equal codes. When there is no station it yields NULL, which matches
    // nothing: JOIN then drops the network and LEFT JOIN keeps it.
    const QString select = QStringLiteral(
                               "SELECT %1coalesce(p.partnerkod, ''), h.halozatkod, coalesce(s.allomaskod, ''), coalesce(s.allomasnev, ''), "
                               "coalesce(s.eovx, 0), coalesce(s.eovy, 0), h.okiratszam, coalesce(p.nev, ''), coalesce(p.adoszam, ''), "
                               "h.halozatid FROM halozat h LEFT JOIN partner p ON p.partnerid = h.pid_tulaj %2 site s ON s.siteid = "
                               "(SELECT s2.siteid FROM site s2 WHERE s2.halozatid = h.halozatid ORDER BY s2.allomaskod, s2.rowid LIMIT 1) "
                               "ORDER BY p.partnerkod, h.halozatkod, s.allomaskod, h.rowid")
                               .arg(hof ? QStringLiteral("0, ") : QString(), join);
    QStringList fields{QStringLiteral("partnerkod"), QStringLiteral("halozatkod"), QStringLiteral("allomaskod"),
                       QStringLiteral("allomasnev"), QStringLiteral("eovx"),       QStringLiteral("eovy"),
                       QStringLiteral("okiratszam"), QStringLiteral("nev"),        QStringLiteral("adoszam"),
                       QStringLiteral("halozatid")};
    // Must go first, since the select puts its "0, " before all other columns.
    if (hof)
        fields.prepend(QStringLiteral("aktiv"));
    if (const outcome filled = fill(*c, sheet.session().db(), select, fields); !filled)
        return not_selected(*c, filled.error());
    c->captions = {{QStringLiteral("aktiv"), QStringLiteral("Aktív")},         {QStringLiteral("partnerkod"), QStringLiteral("Part.kód")},
                   {QStringLiteral("halozatkod"), QStringLiteral("Hál.kód")},   {QStringLiteral("allomaskod"), QStringLiteral("Áll.kód")},
                   {QStringLiteral("allomasnev"), QStringLiteral("Állomás neve")}, {QStringLiteral("eovx"), QStringLiteral("Eov X")},
                   {QStringLiteral("eovy"), QStringLiteral("Eov Y")},           {QStringLiteral("okiratszam"), QStringLiteral("Okirat száma")},
                   {QStringLiteral("nev"), QStringLiteral("Engedélyes neve")},  {QStringLiteral("adoszam"), QStringLiteral("Adószám")},
                   {QStringLiteral("halozatid"), QStringLiteral("Hál.Id")}};
    return c;
}

// One row per station, with the first cell by rowid and that cell's first frequency. Further cells
// and frequencies do not show in the list.
result<choice_table> xf_select_site(const registry_sheet& sheet, const QString& tmpdir)
{
    auto c = open_choice(tmpdir, QStringLiteral(" partnerkod C 6\n halozatkod C 31\n allomaskod C 4\n allomasnev C 50\n eovx I\n eovy I\n"
                                                " osztaly C 2\n Tx N 12.6\n Rx N 12.6\n Pol C 2\n Azimut N 6.2\n varos C 40\n utca C 60\n"
                                                " okiratszam C 20\n nev C 120\n adoszam C 20\n halozatid I\n siteid I\n"
                                                " tag xf_cdx partnerkod, halozatkod, allomaskod\n"));
    if (!c)
        return c;
    // The frequency subquery uses c.cellaid, so the cell join has to stand before it. A station
    // without a cell gets NULL there, finds no frequency either, and shows zeros and an empty
    // polarisation. The outer joins also keep a station whose network or partner row is missing.
    const QString select = QStringLiteral(
        "SELECT coalesce(p.partnerkod, ''), coalesce(h.halozatkod, ''), s.allomaskod, s.allomasnev, s.eovx, s.eovy, s.osztaly, "
        "coalesce(f.afr, 0), coalesce(f.vfr, 0), coalesce(c.polar, ''), coalesce(c.azimut, 0), s.varos, s.utca, "
        "coalesce(h.okiratszam, ''), coalesce(p.nev, ''), coalesce(p.adoszam, ''), s.halozatid, s.siteid FROM site s "
        "LEFT JOIN halozat h ON h.halozatid = s.halozatid LEFT JOIN partner p ON p.partnerid = h.pid_tulaj "
        "LEFT JOIN cella c ON c.cellaid = (SELECT c2.cellaid FROM cella c2 WHERE c2.siteid = s.siteid ORDER BY c2.rowid LIMIT 1) "
        "LEFT JOIN frekvencia f ON f.frid = (SELECT f2.frid FROM frekvencia f2 WHERE f2.cellaid = c.cellaid ORDER BY f2.rowid LIMIT 1) "
        "ORDER BY p.partnerkod, h.halozatkod, s.allomaskod, s.rowid");
    // The names differ from the source columns, so the order alone links them: the eighth and
    // ninth columns, f.afr and f.vfr, land in Tx and Rx.
    const QStringList fields{QStringLiteral("partnerkod"), QStringLiteral("halozatkod"), QStringLiteral("allomaskod"),
                             QStringLiteral("allomasnev"), QStringLiteral("eovx"),       QStringLiteral("eovy"),
                             QStringLiteral("osztaly"),    QStringLiteral("Tx"),         QStringLiteral("Rx"),
                             QStringLiteral("Pol"),        QStringLiteral("Azimut"),     QStringLiteral("varos"),
                             QStringLiteral("utca"),       QStringLiteral("okiratszam"), QStringLiteral("nev"),
                             QStringLiteral("adoszam"),    QStringLiteral("halozatid"),  QStringLiteral("siteid")};
    if (const outcome filled = fill(*c, sheet.session().db(), select, fields); !filled)
        return not_selected(*c, filled.error());
    c->captions = {{QStringLiteral("partnerkod"), QStringLiteral("Part.kód")}, {QStringLiteral("halozatkod"), QStringLiteral("Hál.kód")},
                   {QStringLiteral("allomaskod"), QStringLiteral("Áll.kód")},  {QStringLiteral("allomasnev"), QStringLiteral("Állomás neve")},
                   {QStringLiteral("eovx"), QStringLiteral("Eov X")},          {QStringLiteral("eovy"), QStringLiteral("Eov Y")},
                   {QStringLiteral("osztaly"), QStringLiteral("Oszt")},         {QStringLiteral("varos"), QStringLiteral("Város")},
                   {QStringLiteral("utca"), QStringLiteral("Utca")},           {QStringLiteral("okiratszam"), QStringLiteral("Okirat száma")},
                   {QStringLiteral("nev"), QStringLiteral("Engedélyes neve")}, {QStringLiteral("adoszam"), QStringLiteral("Adószám")},
                   {QStringLiteral("halozatid"), QStringLiteral("Hál.Id")},    {QStringLiteral("siteid"), QStringLiteral("Site Id")}};
    return c;
}

void xf_dbc_close(choice_table& choice)
{
    // The database handle is let go first, because some systems refuse to delete an open file. The
    // second removal takes a rollback journal that SQLite may leave after an interrupted
    // transaction. An empty file name means there is nothing to delete.
    choice.db = db::database();
    if (!choice.file.isEmpty()) {
        QFile::remove(choice.file);
        QFile::remove(choice.file + QStringLiteral("-journal"));
    }
}

// A failed read is shown to the user and answered as 0, so the caller must treat 0 as no usable
// id. The field name is quoted into the text because SQL cannot bind an identifier.
qint64 choice_value(const choice_table& choice, qint64 rowid, const QString& field)
{
    const auto v = db::read_value(choice.db, QStringLiteral("SELECT ") + db::quote_identifier(field) + QStringLiteral(" FROM ")
                                                 + db::quote_identifier(choice.table) + QStringLiteral(" WHERE rowid = ?"),
                                  {rowid}, 0);
    if (!v) {
        tell_read_failure(v.error());
        return 0;
    }
    return v->toLongLong();
}

// The reverse lookup, from a stored id to the row to stand on. fill inserts in the order of its
// select, so the lowest rowid is the first match in list order. 0 also stands for a failed read,
// which has been reported by then.
qint64 choice_row_of(const choice_table& choice, const QString& field, qint64 value)
{
    const auto v = db::read_value(choice.db, QStringLiteral("SELECT rowid FROM ") + db::quote_identifier(choice.table) + QStringLiteral(" WHERE ")
                                                 + db::quote_identifier(field) + QStringLiteral(" = ? ORDER BY rowid LIMIT 1"),
                                  {value}, 0);
    if (!v) {
        tell_read_failure(v.error());
        return 0;
    }
    return v->toLongLong();
}

// Three answers: nullopt when a read failed and was reported, an empty target when the network is
// no longer stored, otherwise the network with its first station. The stored tables are asked
// again because the selection is a copy and may have aged while it was open.
std::optional<sheet_target> chosen_network(const registry_sheet& sheet, qint64 halozatid)
{
    const db::database& db = sheet.session().db();
    const auto stored = sheet.session().has_row(QStringLiteral("halozat"), QStringLiteral("halozatid"), halozatid);
    if (!stored) {
        tell_read_failure(stored.error());
        return std::nullopt;
    }
    if (!*stored)
        return sheet_target{};
    // The same order as in xf_select_halozat, so with unchanged data the sheet opens on the
    // station that the chosen row showed.
    const auto site = db::read_value(db, QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid LIMIT 1"),
                                     {halozatid}, 0);
    if (!site) {
        tell_read_failure(site.error());
        return std::nullopt;
    }
    return sheet_target{halozatid, site->toLongLong()};
}

std::optional<sheet_target> chosen_station(const registry_sheet& sheet, qint64 siteid)
{
    const auto site = sheet.session().read_row(QStringLiteral("site"), QStringLiteral("siteid"), siteid);
    if (!site) {
        tell_read_failure(site.error());
        return std::nullopt;
    }
    if (!*site)
        return sheet_target{};
    // The network id comes from the station's stored row, not from the selection, so a station
    // moved to another network since then opens under its present one.
    return sheet_target{(*site)->value(QStringLiteral("halozatid")).toLongLong(), siteid};
}

// Refills the list of networks or stations to tick and answers the number of rows; 0 is a
// successful empty list. network_page gives one row per network across all partners, otherwise one
// row per station of the sheet's network.
result<int> del_fill_preselect(const registry_sheet& sheet, const QString& tmpdir, bool network_page)
{
    const QString tail = crlf + QStringLiteral("Lehet, hogy egy másik alkalmazás is használja?") + crlf
                         + QStringLiteral("Mindenesetre most én itt ezt befejeztem!");
    auto opened = db::database::open(db::directory_tables_path(tmpdir));
    // Parsed once and kept for later calls, since the schema text is constant. The text widths
    // here are repeated by the cuts in the fill loop and have to change together with them.
    static const auto cat = db::catalogue::parse(QStringLiteral(
        "table delpreselect\n onoff L\n partnerkod C 6\n halozatkod C 6\n okiratszam C 20\n allomaskod C 4\n allomasnev C 30\n"
        " telephely C 60\n eovx I\n eovy I\n azimut N 6.2\n polar C 2\n afr N 12.6\n vfr N 12.6\n partnernev C 100\n"
        " halozatid I\n siteid I\n"));
    // The table name is fixed, so the list of the previous call has to go before a new one can be
    // created. A failed open takes the same way out as a failed drop.
    if (!opened || !opened->drop_table(delpreselect_table)) {
        ui::message(QStringLiteral("Nem tudtam törölni az előzőleg elkészített átmeneti előválasztó táblát!") + tail, ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return result<int>::failure(QStringLiteral("delpreselect"));
    }
    const db::table_def& def = *cat->table(delpreselect_table);
    if (!opened->create_table(def)) {
        ui::message(QStringLiteral("Nem tudtam létrehozni az átmeneti előválasztó táblát!") + tail, ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return result<int>::failure(QStringLiteral("delpreselect"));
    }
    // These two fragments serve both statements below and rely on their aliases: the first needs
    // s, the second needs c to be joined already.
    const QString first_cell = QStringLiteral("(SELECT c2.cellaid FROM cella c2 WHERE c2.siteid = s.siteid ORDER BY c2.rowid LIMIT 1)");
    const QString first_freq = QStringLiteral("(SELECT f2.frid FROM frekvencia f2 WHERE f2.cellaid = c.cellaid ORDER BY f2.rowid LIMIT 1)");
    // The loop reads these columns by number, 0 to 16, so a column added in the middle shifts all
    // later indexes. Columns 5 to 7 merge into one telephely text.
    const QString columns = QStringLiteral(
        "SELECT p.partnerkod, h.halozatkod, h.okiratszam, coalesce(s.allomaskod, ''), coalesce(s.allomasnev, ''), "
        "coalesce(s.varos, ''), coalesce(s.utca, ''), coalesce(s.hazszam, ''), coalesce(s.eovx, 0), coalesce(s.eovy, 0), "
        "coalesce(c.azimut, 0), coalesce(c.polar, ''), coalesce(f.afr, 0), coalesce(f.vfr, 0), p.nev, h.halozatid, "
        "coalesce(s.siteid, 0) ");
    const QString joins = QStringLiteral(" LEFT JOIN cella c ON c.cellaid = ") + first_cell
                          + QStringLiteral(" LEFT JOIN frekvencia f ON f.frid = ") + first_freq;
    const db::database& reg = sheet.session().db();
    // The network list starts from partner with an inner join, so a network without a stored owner
    // is not listed. The station list joins the partner loosely and keeps its stations; the
    // missing code and name arrive as NULL and become empty text in cut.
    const QString sql = network_page
                            ? columns + QStringLiteral("FROM partner p JOIN halozat h ON h.pid_tulaj = p.partnerid LEFT JOIN site s ON "
                                                       "s.siteid = (SELECT s2.siteid FROM site s2 WHERE s2.halozatid = h.halozatid "
                                                       "ORDER BY s2.allomaskod, s2.rowid LIMIT 1)")
                                  + joins + QStringLiteral(" ORDER BY p.partnerkod, p.rowid, h.halozatkod, h.okiratszam, h.rowid")
                            : columns + QStringLiteral("FROM site s JOIN halozat h ON h.halozatid = s.halozatid LEFT JOIN partner p ON "
                                                       "p.partnerid = h.pid_tulaj")
                                  + joins + QStringLiteral(" WHERE s.halozatid = ? ORDER BY s.allomaskod, s.rowid");
    // Only the station statement has a placeholder, so only it gets a bound value.
    auto q = network_page ? reg.exec(sql) : reg.exec(sql, {sheet.ohalozat.value(QStringLiteral("halozatid"))});
    // Shared by every failure once the table exists: shows the reason and hands back the same
    // error as the result.
    const auto failed = [&](const QString& error) {
        ui::message(QStringLiteral("Nem tudtam kitölteni az átmeneti előválasztó táblát!") + crlf + error + tail, ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return result<int>::failure(error);
    };
    if (!q)
        return failed(db::statement_error(reg, sql, q.error()));
    // A list that lacks rows would offer fewer networks or stations than there are.
    int rows = 0;
    // The inserts are committed together after the last row, so a failure midway returns before
    // anything is committed.
    db::transaction tx(*opened);
    while (q->next()) {
        // Shortens text to the field's width: a halozatkod of 9 characters keeps its first 6 here,
        // though the selections allow 31. The numeric halozatid, not this text, therefore
        // identifies the network.
        const auto cut = [&](int column, int width) { return q->value(column).toString().left(width); };
        // Town, street and house number are joined with commas, then cut to 60 characters in the
        // row. "Town", "Street" and "1" give "Town, Street, 1"; a network without a station gives
        // just the two separators.
        const QString place = text::rtrim(q->value(5).toString()) + QStringLiteral(", ") + text::rtrim(q->value(6).toString())
                              + QStringLiteral(", ") + text::rtrim(q->value(7).toString());
        // Each row starts unticked.
        const QVariantMap row{{QStringLiteral("onoff"), false},
                              {QStringLiteral("partnerkod"), cut(0, 6)},
                              {QStringLiteral("halozatkod"), cut(1, 6)},
                              {QStringLiteral("okiratszam"), cut(2, 20)},
                              {QStringLiteral("allomaskod"), cut(3, 4)},
                              {QStringLiteral("allomasnev"), cut(4, 30)},
                              {QStringLiteral("telephely"), place.left(60)},
                              {QStringLiteral("eovx"), q->value(8)},
                              {QStringLiteral("eovy"), q->value(9)},
                              {QStringLiteral("azimut"), q->value(10)},
                              {QStringLiteral("polar"), cut(11, 2)},
                              {QStringLiteral("afr"), q->value(12)},
                              {QStringLiteral("vfr"), q->value(13)},
                              {QStringLiteral("partnernev"), cut(14, 100)},
                              {QStringLiteral("halozatid"), q->value(15)},
                              {QStringLiteral("siteid"), q->value(16)}};
        if (const auto written = opened->insert(def, row); !written)
            return failed(written.error());
        ++rows;
    }
    if (q->lastError().isValid())
        return failed(db::statement_error(reg, sql, QStringLiteral("Adatbázis-hiba: %1").arg(q->lastError().text())));
    if (!tx.commit())
        return failed(tx.error());
    return rows;
}

}  // namespace qaltin::station::registry
