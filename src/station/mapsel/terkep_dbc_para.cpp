/*
 * Copies the chosen stations from the registry into a temporary database and answers the map from
 * that copy: what to draw, which station lies under a click or a resting mouse, and what goes into
 * a KML or Excel file. select_from_qelmo3_site comes first; it makes the container when there is
 * none and fill writes the rows, which the other methods then read. Links and the station to show
 * are still looked up in the registry. An empty dbf_name_ means that there is no selection, and
 * dbc_close returns to that state and deletes the file. Windows are left to overridable methods
 * such as show_in_list and show_popup.
 */
#include "station/mapsel/terkep_dbc_para.h"

#include "maps/kml_writer.h"
#include "maps/map_canvas.h"
#include "maps/map_view.h"
#include "maps/terkep2_map.h"
#include "station/registers/xfind_list.h"
#include "station/registry/registry_choice.h"

#include "platform/db/field_rules.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>

namespace qaltin::station::mapsel {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString figyelem = QStringLiteral("Figyelem");

// The fields of the selection table in their order, with their captions.
struct layout_field {
    const char* name;
    const char* type;
    // Null where the field has no caption; selection_captions then leaves it out of its map.
    const char* caption;
};
// The order must match row_columns exactly, because fill inserts the values by position. A field
// added here needs its expression at the same place there.
constexpr layout_field layout_fields[] = {
    {"afr", "N 11.5", "Tx [MHz]"},
    {"vfr", "N 11.5", "Rx [MHz]"},
    {"txsavszkhz", "N 8.1", "Sávsz. [kHz]"},
    {"orszag", "C 3", nullptr},
    {"osztaly", "C 2", "Oszt"},
    {"allomasnev", "C 30", "Állomás neve"},
    {"eovx", "I", "Eov X"},
    {"eovy", "I", "Eov Y"},
    {"cim", "C 50", "Város, utca, házszám"},
    {"hant", "N 7.3", "Hant"},
    {"azimut", "N 6.2", "Azimut"},
    {"polar", "C 2", nullptr},
    {"eirp", "N 7.2 null", nullptr},
    {"tfmag", "N 4.0", nullptr},
    {"txadasmod", "C 9", nullptr},
    {"ubedate", "D null", nullptr},
    {"szolgsug", "N 5.1", nullptr},
    {"dij_all", "C 2", "Áll.díj kód"},
    {"dij_ber", "C 2", "Ber.díj kód"},
    {"partnernev", "C 80", "Engedélyes neve"},
    {"partnerkod", "C 6", "Part.kód"},
    {"halozatkod", "C 6", "Hál.kód"},
    {"okiratszam", "C 20", "Okirat száma"},
    {"allomaskod", "C 4", "Áll.kód"},
    {"partnerid", "I", "Part.Id"},
    {"halozatid", "I", "Hál.Id"},
    {"siteid", "I", "Site Id"},
    {"cellaid", "I", "Cella Id"},
    {"antid", "I", "Ant.Id"},
    {"berid", "I", "Ber.Id"},
};

QString layout_text(const QString& table)
{
    // The table name is a parameter because the table in a container carries the container's
    // suffix, while selection_layout uses the bare name.
    QString text = QStringLiteral("table ") + table + u'\n';
    for (const layout_field& f : layout_fields)
        text += u' ' + QString::fromLatin1(f.name) + u' ' + QString::fromLatin1(f.type) + u'\n';
    text += QStringLiteral(" tag sorrend afr, vfr\n");
    return text;
}

// The registry's columns that give the selection's fields, in the table's order: one row a
// site, cell and frequency, with empty or zero fields where a cell or frequency is missing.
// The cell's ERP of no value (a receive-only cell) gives no EIRP.
const QString row_columns = QStringLiteral(
    "coalesce(f.afr, 0), coalesce(f.vfr, 0), coalesce(f.txsavsz, 0) / 1000.0, coalesce(s.orszag, ''), coalesce(s.osztaly, ''), "
    "coalesce(s.allomasnev, ''), coalesce(s.eovx, 0), coalesce(s.eovy, 0), "
    "rtrim(coalesce(s.varos, '')) || ', ' || rtrim(coalesce(s.utca, '')) || ', ' || rtrim(coalesce(s.hazszam, '')), "
    "coalesce(c.hant, 0), coalesce(c.azimut, 0), coalesce(c.polar, ''), "
    "CASE WHEN c.erp IS NULL OR c.erp = -999.99 THEN NULL WHEN a.rel_dbd THEN c.erp + 2.15 ELSE c.erp END, "
    "coalesce(s.tfmag, 0), coalesce(s.txadasmod, ''), s.ubedate, coalesce(s.szolgsug, 0), coalesce(s.alldijkat, ''), "
    "coalesce(s.berdijkat, ''), coalesce(p.nev, ''), coalesce(p.partnerkod, ''), coalesce(h.halozatkod, ''), "
    "coalesce(h.okiratszam, ''), coalesce(s.allomaskod, ''), coalesce(h.pid_tulaj, 0), coalesce(h.halozatid, 0), s.siteid, "
    "coalesce(c.cellaid, 0), coalesce(c.antid, 0), coalesce(s.berid, 0)");
// Outer joins keep a site without a cell or frequency as one row with empty or zero fields. A site
// with two cells of three frequencies each comes six times, so users of the rows that want each
// site once have to sort that out by siteid.
const QString row_joins = QStringLiteral(
    " FROM site s LEFT JOIN halozat h ON h.halozatid = s.halozatid LEFT JOIN partner p ON p.partnerid = h.pid_tulaj "
    "LEFT JOIN cella c ON c.siteid = s.siteid LEFT JOIN frekvencia f ON f.cellaid = c.cellaid "
    "LEFT JOIN antenna a ON a.antid = c.antid ");
// Cells of a site and frequencies of a cell in the order they were stored.
const QString child_order = QStringLiteral(", c.rowid, f.rowid");

void tell(const QString& error)
{
    ui::message(error, ui::msg_warning, figyelem);
}

QString number_text(double v, int width, int decimals)
{
    // The width only pads and does not cut: 450.125 with width 11 and 5 decimals becomes 450.12500
    // behind two blanks, while a longer number keeps its digits.
    return QString::number(v, 'f', decimals).rightJustified(width);
}

}  // namespace

const db::table_def& selection_layout()
{
    // Parsed at the first call and kept for the life of the program, so the reference returned
    // stays valid.
    static const db::catalogue cat = *db::catalogue::parse(layout_text(QStringLiteral("xtdbf")));
    return *cat.table(QStringLiteral("xtdbf"));
}

const QMap<QString, QString>& selection_captions()
{
    static const QMap<QString, QString> captions = [] {
        QMap<QString, QString> m;
        for (const layout_field& f : layout_fields)
            if (f.caption)
                m.insert(QString::fromLatin1(f.name), QString::fromUtf8(f.caption));
        return m;
    }();
    return captions;
}

void draw_selection(maps::map_canvas& canvas, const maps::map_view& view, const QList<selection_row>& rows,
                    const std::function<QList<linked_site>(qint64)>& links)
{
    // eovy runs to the right and eovx upwards, while screen rows count downwards, hence the minus.
    // With 10 metres a pixel, a point 1000 m beyond map_bfey lies 100 pixels right of bax.
    const auto px = [&view](double eovx, double eovy) {
        return QPointF(view.bax + (eovy - view.map_bfey) / view.m_pixel, view.bay - (eovx - view.map_jaex) / view.m_pixel);
    };
    canvas.pen.width = 1;
    canvas.pen.color = QColor(255, 0, 0);
    static const QStringList served{QStringLiteral("FB"), QStringLiteral("FS"), QStringLiteral("FG"), QStringLiteral("FH")};
    for (const selection_row& r : rows) {
        // A site without coordinates was stored with 0 and has no place on the map.
        if (r.eovy <= 0)
            continue;
        const QPointF at = px(r.eovx, r.eovy);
        canvas.circle(at, 3);
        if (served.contains(r.osztaly.trimmed())) {
            // szolgsug is in kilometres: 12 gives 12000 m, which is 120 pixels at 100 m a pixel.
            // Values up to 3, the 0 of an unset field included, are drawn as 5000 m.
            const double metres = r.szolgsug > 3 ? r.szolgsug * 1000 : 5000;
            canvas.circle(at, metres / view.m_pixel);
        }
        // The links are asked for once a row, so a site with several cells asks repeatedly; the
        // caller is expected to remember the answers.
        for (const linked_site& to : links(r.siteid)) {
            // A counter station without usable coordinates gets no line, which would otherwise run
            // far off towards the origin.
            if (to.eovx > 1 && to.eovy > 400000)
                canvas.line(at, px(to.eovx, to.eovy));
        }
    }
    // The canvas is shared, so the pen goes back to black for whatever is drawn next.
    canvas.pen.width = 1;
    canvas.pen.color = QColor(0, 0, 0);
}

QStringList popup_texts(const selection_row& r)
{
    // The order is that of popup_headings. The cell id has to stay last, as the popup reads it
    // back from column 11 after a double click. The name is both padded and cut to 30 characters.
    return {r.allomasnev.leftJustified(30, u' ', true),
            r.osztaly,
            number_text(r.afr, 11, 5),
            number_text(r.vfr, 11, 5),
            r.polar,
            number_text(r.azimut, 6, 2),
            number_text(r.txsavszkhz, 9, 1),
            u' ' + number_text(r.eovx, 6, 0) + QStringLiteral(" / ") + number_text(r.eovy, 6, 0),
            r.partnerkod,
            r.halozatkod,
            r.allomaskod,
            QString::number(r.cellaid)};
}

// ---------------------------------------------------------------------------------------

bool mv_allomas_table::terkep2_mv_xxx_open(const QString& path)
{
    static const db::catalogue cat = *db::catalogue::parse(QStringLiteral(
        "table mv_allomas\n allomasnev C 25\n cim C 60\n eovx I\n eovy I\n hant N 5.1\n afr N 11.5\n vfr N 11.5\n"
        " vp_nev C 25\n vp_cim C 60\n vp_eovx I\n vp_eovy I\n kp_ehsza C 32\n vp_ehsza C 32\n kpallid I\n vpallid I\n"
        " ppcalchid I\n"));
    const db::table_def& def = *cat.table(QStringLiteral("mv_allomas"));
    QString why;  // the database's words, when it gave any
    // A table that is already open is only emptied. Otherwise the directory is made, the table is
    // opened there and made anew, since one left from before may have other columns.
    if (db_.is_open()) {
        const auto emptied = db_.exec(QStringLiteral("DELETE FROM mv_allomas"));
        if (emptied)
            return true;
        why = emptied.error();
    } else if (QDir().mkpath(path)) {
        if (auto opened = db::database::open(db::directory_tables_path(path)); opened) {
            outcome made = opened->table_exists(def.name) ? opened->drop_table(def.name) : outcome();
            if (made)
                made = opened->create_table(def);
            if (made) {
                // Kept only once the table exists, so an open db_ means that mv_allomas is there
                // to be emptied next time.
                db_ = *opened;
                return true;
            }
            why = made.error();
        } else {
            why = opened.error();
        }
    }
    // When the directory could not be made there is no database text, and the message stands
    // alone.
    ui::message(QStringLiteral("Nem tudtam létrehozni az átmeneti táblát a térképes megjelenítéshez!")
                    + (why.isEmpty() ? QString() : crlf + why),
                ui::msg_warning, figyelem);
    return false;
}

terkep_dbc_para::~terkep_dbc_para()
{
    // Inside a destructor this runs the version of this class, which removes the temporary files;
    // closing windows is up to the derived destructor, which runs earlier.
    dbc_close();
}

QString terkep_dbc_para::dbc_file() const
{
    return dbc_name_.isEmpty() ? QString() : db::container_path(dbc_dir_, dbc_name_);
}

bool terkep_dbc_para::dbc_create_newdbc()
{
    // An existing container is used again, which lets a further selection be added to the rows
    // already there.
    if (!dbc_name_.isEmpty())
        return true;
    const QString dir = context_.tmpdir;
    const auto fail_dbc = [] {
        ui::message(QStringLiteral("Sikertelen leválogatási adatbázis nyitás miatt nem tudsz térképen dolgozni!") + crlf
                        + QStringLiteral("Kérlek ellenőrizd, hogy a munka (tmp) könyvtár útvonalát megfelelően beállítottad-e!"),
                    ui::msg_warning, figyelem);
        return false;
    };
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return fail_dbc();
    // The container and its table share one suffix, so selections open at the same time in one
    // work directory do not meet in a file.
    const QString n = registry::unique_suffix(dir, QStringLiteral("xtdbc"));
    const QString file = db::container_path(dir, QStringLiteral("xtdbc") + n);
    auto opened = db::database::open(file);
    if (!opened)
        return fail_dbc();
    auto cat = db::catalogue::parse(layout_text(QStringLiteral("xtdbf") + n));
    const outcome made = cat ? opened->create_table(*cat->table(QStringLiteral("xtdbf") + n)) : outcome::failure(cat.error());
    if (!made) {
        ui::message(QStringLiteral("Sikertelen eredmény adatbázis nyitás miatt nem tudsz a térképen dolgozni!") + crlf + made.error(),
                    ui::msg_warning, figyelem);
        *opened = db::database();
        // The handle was let go just before, because Windows does not delete a file that is still
        // open.
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-journal"));
        return false;
    }
    // The members are set only after the table was made, so a failed attempt leaves no half-made
    // selection and the next call starts afresh.
    dbc_ = *opened;
    def_ = std::make_unique<db::table_def>(*cat->table(QStringLiteral("xtdbf") + n));
    dbc_dir_ = dir;
    dbc_name_ = QStringLiteral("xtdbc") + n;
    dbf_name_ = QStringLiteral("xtdbf") + n;
    return true;
}

bool terkep_dbc_para::select_from_qelmo3_site(const QString& kind, const QString& prefix, qint64 id)
{
    if (!dbc_create_newdbc())
        return false;
    dbfnevelo_ = prefix;
    static const QStringList known{QStringLiteral("Hal"), QStringLiteral("HalKml"), QStringLiteral("Par"), QStringLiteral("ParKml"),
                                   QStringLiteral("Telep")};
    // An unknown kind is no error: the table stays as it is and true lets the caller go on with
    // the map.
    if (!known.contains(kind)) {
        ui::status(QStringLiteral("Nincs leválogatot állomás adat, csak a térkép jelenik meg."), 2000);
        return true;
    }
    return fill(kind, id);
}

bool terkep_dbc_para::fill(const QString& kind, qint64 id)
{
    QString where;
    QVariantList binds;
    // Testing the beginning lets Hal and HalKml, and below Par and ParKml, share one query; the
    // Kml ending makes no difference to the rows.
    if (kind.startsWith(u"Hal")) {
        where = QStringLiteral("WHERE s.halozatid = ? ORDER BY s.halozatid, s.allomaskod, s.rowid");
        binds = {id};
    } else if (kind.startsWith(u"Par")) {
        where = QStringLiteral("WHERE h.pid_tulaj = ? AND p.partnerid IS NOT NULL "
                               "ORDER BY h.pid_tulaj, h.halozatkod, h.okiratszam, h.rowid, s.allomaskod, s.rowid");
        binds = {id};
    } else {
        // Around a site: 50 m each way, the bounds included. A site that is not in the
        // registry has no surroundings.
        const auto centre = db::read_first(context_.registry, QStringLiteral("SELECT eovx, eovy FROM site WHERE siteid = ?"), {id});
        // Two levels are tested: a failed read is an error and ends here, while an empty answer
        // below means that the site does not exist.
        if (!centre) {
            tell(centre.error());
            return false;
        }
        if (!*centre) {
            // WHERE 0 finds nothing but still runs the rest, so the old rows are cleared as for
            // any other selection that finds no station.
            binds.clear();
            where = QStringLiteral("WHERE 0");
        } else {
            const double x = (**centre)[0].toDouble(), y = (**centre)[1].toDouble();
            where = QStringLiteral("WHERE s.eovx BETWEEN ? AND ? AND s.eovy BETWEEN ? AND ? ORDER BY s.siteid");
            // A centre at eovx 240000 takes in 239950 to 240050. The area is a square, so a site
            // in its corner can be some 70 m away.
            binds = {x - 50, x + 50, y - 50, y + 50};
        }
    }
    // child_order begins with a comma and needs an ORDER BY before it; of the conditions above
    // only WHERE 0 comes without one.
    if (!where.contains(QStringLiteral("ORDER BY")))
        where += QStringLiteral(" ORDER BY s.siteid");
    const QString select = QStringLiteral("SELECT ") + row_columns + row_joins + where + child_order;
    // The registry is read completely before the work table is touched, so a failed read leaves
    // the previous selection in place.
    const auto found = db::read_all(context_.registry, select, binds);
    if (!found) {
        tell(found.error());
        return false;
    }
    // Emptying and refilling form one transaction: a return before the commit leaves the earlier
    // rows, not an empty or partly filled table.
    db::transaction tx(dbc_);
    // With add_new_select set the new rows join the old ones; a station chosen twice is then
    // stored twice.
    if (!add_new_select) {
        if (auto del = dbc_.exec(QStringLiteral("DELETE FROM ") + db::quote_identifier(dbf_name_)); !del) {
            tell(QStringLiteral("Nem tudtam kiüríteni a(z) %1 táblát: %2").arg(dbf_name_, del.error()));
            return false;
        }
    }
    // Taken by value because the loop changes the values before they are inserted.
    for (QVariantList values : *found) {
        // Texts longer than their field are cut at its width.
        for (int i = 0; i < def_->fields.size() && i < values.size(); ++i) {
            const db::field_def& f = def_->fields[i];
            // Trailing blanks go before the cut. Integer fields are rounded, halves away from
            // zero, so an eovx of 240000.5 is stored as 240001. Other types pass unchanged, which
            // keeps a NULL date or EIRP as NULL.
            if (f.type == db::field_type::character)
                values[i] = text::rtrim(values[i].toString()).left(f.width);
            else if (f.type == db::field_type::integer)
                values[i] = qint64(std::llround(values[i].toDouble()));
        }
        if (auto ins = dbc_.insert_row(*def_, values); !ins) {
            tell(QStringLiteral("Nem tudtam a leválogatást a(z) %1 táblába írni: %2").arg(dbf_name_, ins.error()));
            return false;
        }
    }
    if (!tx.commit()) {
        tell(QStringLiteral("Nem tudtam a leválogatást a(z) %1 táblába írni: %2").arg(dbf_name_, dbc_.last_error()));
        return false;
    }
    return true;
}

void terkep_dbc_para::dbc_close()
{
    // The path is built from dbc_name_, so it has to be taken before the names are cleared. The
    // handle goes next, so that the file can be removed, together with the rollback journal SQLite
    // may leave beside it. A second call finds no name and removes nothing.
    const QString file = dbc_file();
    dbc_ = db::database();
    def_.reset();
    if (!file.isEmpty()) {
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-journal"));
    }
    dbc_name_.clear();
    dbf_name_.clear();
    dbfnevelo_.clear();
}

result<QList<selection_row>> terkep_dbc_para::rows() const
{
    QList<selection_row> out;
    // Having no selection is not an error: the caller gets an empty list and draws or finds
    // nothing.
    if (dbf_name_.isEmpty())
        return out;
    const auto read = db::read_all(dbc_, QStringLiteral("SELECT rowid, afr, vfr, txsavszkhz, azimut, szolgsug, eovx, eovy, allomasnev, "
                                                        "osztaly, polar, partnerkod, halozatkod, allomaskod, cim, siteid, cellaid FROM ")
                                             + db::quote_identifier(dbf_name_) + QStringLiteral(" ORDER BY rowid"));
    if (!read)
        return result<QList<selection_row>>::failure(read.error());
    for (const QVariantList& v : *read) {
        selection_row r;
        // The positions follow the SELECT list above, which has its own order and not that of the
        // table's fields.
        r.rowid = v[0].toLongLong();
        r.afr = v[1].toDouble();
        r.vfr = v[2].toDouble();
        r.txsavszkhz = v[3].toDouble();
        r.azimut = v[4].toDouble();
        r.szolgsug = v[5].toDouble();
        r.eovx = v[6].toDouble();
        r.eovy = v[7].toDouble();
        r.allomasnev = v[8].toString();
        r.osztaly = v[9].toString();
        r.polar = v[10].toString();
        r.partnerkod = v[11].toString();
        r.halozatkod = v[12].toString();
        r.allomaskod = v[13].toString();
        r.cim = v[14].toString();
        r.siteid = v[15].toLongLong();
        r.cellaid = v[16].toLongLong();
        out << r;
    }
    return out;
}

result<QList<selection_row>> terkep_dbc_para::rows_in_list_order() const
{
    auto all = rows();
    const QList<qint64> order = listed_order();
    // A read error goes on to the caller. Without an open list, or with an empty one, the stored
    // order stands.
    if (!all || order.isEmpty())
        return all;
    QHash<qint64, int> rank;
    for (int i = 0; i < order.size(); ++i)
        rank.insert(order[i], i);
    // Rows the list does not hold keep their stored order after those it does.
    std::stable_sort(all->begin(), all->end(), [&rank](const selection_row& l, const selection_row& r) {
        // Rows missing from the list all rank as INT_MAX, and the stable sort leaves them as they
        // were: stored rows 1, 2, 3, 4 with a list showing 3, 1 come out as 3, 1, 2, 4.
        return rank.value(l.rowid, INT_MAX) < rank.value(r.rowid, INT_MAX);
    });
    return all;
}

result<QList<linked_site>> terkep_dbc_para::links_of(qint64 siteid) const
{
    // The inner join drops a link whose counter station is no longer in the registry. Two links to
    // the same station give two entries.
    const auto read = db::read_all(context_.registry,
                                   QStringLiteral("SELECT t.eovx, t.eovy, t.allomasnev FROM sitekapcsolat k JOIN site t ON t.siteid = "
                                                  "k.ellensiteid WHERE k.siteid = ? ORDER BY k.siteid, k.ellensiteid, k.rowid"),
                                   {siteid});
    if (!read)
        return result<QList<linked_site>>::failure(read.error());
    QList<linked_site> out;
    for (const QVariantList& v : *read)
        out << linked_site{v[0].toDouble(), v[1].toDouble(), v[2].toString()};
    return out;
}

void terkep_dbc_para::draw_scr_dbc(registry::map_window& window)
{
    maps::terkep2_map* map = window.map();
    if (!map || !map->canvas())
        return;
    const auto all = rows();
    if (!all) {
        tell(all.error());
        return;
    }
    // Rows of one site share its links: they are read once a drawing.
    QHash<qint64, QList<linked_site>> known;
    // After the first failed read the remaining sites get no links, so the user sees one message
    // instead of one for each row; the circles are still drawn.
    bool failed = false;
    draw_selection(*map->canvas(), map->view, *all, [&](qint64 siteid) {
        if (failed)
            return QList<linked_site>();
        // An empty answer is remembered as well, so a site without links is not read again for its
        // other cells.
        if (!known.contains(siteid)) {
            auto l = links_of(siteid);
            if (!l) {
                failed = true;
                tell(l.error());
                return QList<linked_site>();
            }
            known.insert(siteid, *l);
        }
        return known.value(siteid);
    });
}

void terkep_dbc_para::find_dblclick_allomas(double x, double y, double d)
{
    // The tolerance makes a square and not a circle: with d = 10 a station may lie up to 23 off in
    // each direction. It grows with d, which the caller chooses.
    const double t = 2.3 * d;
    const auto all = rows_in_list_order();
    if (!all) {
        tell(all.error());
        return;
    }
    // The first match in list order wins, not the nearest station, so sorting the open list can
    // change which of several close stations is found.
    for (const selection_row& r : *all) {
        if (r.eovy > 0 && std::abs(r.eovx - x) <= t && std::abs(r.eovy - y) <= t) {
            found_rowid_ = r.rowid;
            // The key is both coordinates, each padded to 10 characters: 240000 and 650000 give 20
            // characters with four blanks before each number.
            show_in_list(r.rowid, number_text(r.eovx, 10, 0) + number_text(r.eovy, 10, 0));
            ui::status(QStringLiteral("Megvan!"), 2000, true);
            return;
        }
    }
    ui::status(QStringLiteral("Nem találtam állomást!"), 2000);
}

void terkep_dbc_para::find_timerpoz_allomas(registry::map_window& map, double x, double y, double d)
{
    // The reach is wider than for a double click, 30 for d = 10, and all stations within it are
    // collected instead of the first.
    const double t = 3 * d;
    const auto all = rows_in_list_order();
    if (!all) {
        tell(all.error());
        return;
    }
    QList<selection_row> under;
    for (const selection_row& r : *all)
        if (r.eovy > 0 && std::abs(r.eovx - x) <= t && std::abs(r.eovy - y) <= t)
            under << r;
    // With nothing under the mouse the method ends before it touches the list data or a popup.
    if (under.isEmpty())
        return;
    // The list object is made at the first hit and only resized afterwards. The 12 columns have to
    // match the number of texts from popup_texts.
    if (!ocurxy_data_) {
        ocurxy_data_ = std::make_unique<curxyobj_obj>(int(under.size()), 12);
        ocurxy_data_->oparent = this;
    } else {
        ocurxy_data_->set_new_size(int(under.size()), 12);
    }
    for (int k = 0; k < under.size(); ++k)
        ocurxy_data_->listdata[k] = popup_texts(under[k]);
    show_popup(map, *ocurxy_data_);
}

void terkep_dbc_para::show_cell(qint64 cellaid)
{
    // A site without a cell was stored with the cell id 0, and there is no cell to look for then.
    if (cellaid < 1)
        return;
    if (!dbf_name_.isEmpty()) {
        // A cell with several frequencies has several rows; the one stored first is shown. The
        // last argument answers 0 when there is none, and rowids here start at 1.
        const auto row = db::read_value(dbc_, QStringLiteral("SELECT rowid FROM ") + db::quote_identifier(dbf_name_)
                                                  + QStringLiteral(" WHERE cellaid = ? ORDER BY rowid LIMIT 1"),
                                        {cellaid}, 0);
        if (!row) {
            tell(row.error());
            return;
        }
        if (row->toLongLong() > 0)
            show_in_list(row->toLongLong(), QString());
    }
    // The station is shown from the registry the selection was made of.
    if (!context_.registry.is_open() || !context_.show_station) {
        ui::message(QStringLiteral("Egyenlőre csak a Qelmo3 adatbázist tudom kezelni!"), ui::msg_warning, figyelem);
        return;
    }
    // The ids are read from the registry as it is now and not from the copy. The query gives the
    // site before the network, while show_station takes the network first.
    const auto station = db::read_first(context_.registry,
                                        QStringLiteral("SELECT s.siteid, h.halozatid FROM cella c JOIN site s ON s.siteid = c.siteid "
                                                       "JOIN halozat h ON h.halozatid = s.halozatid WHERE c.cellaid = ?"),
                                        {cellaid});
    if (!station) {
        tell(station.error());
        return;
    }
    // A cell deleted since the selection leaves the registry window where it is.
    if (*station)
        context_.show_station((**station)[1].toLongLong(), (**station)[0].toLongLong());
}

void terkep_dbc_para::ge_site_mapview_main()
{
    if (dbf_name_.isEmpty())
        return;
    const auto all = rows();
    if (!all) {
        tell(all.error());
        return;
    }
    if (all->isEmpty())
        return;
    // One point a site and one line a link, however many cells and frequencies it has.
    QList<maps::kml_site> sites;
    QHash<qint64, bool> seen;
    for (const selection_row& r : *all) {
        // Sites are told apart by siteid, so the first row of a site supplies its name, address
        // and coordinates.
        if (r.eovy <= 0 || seen.contains(r.siteid))
            continue;
        seen.insert(r.siteid, true);
        maps::kml_site site;
        site.station = {r.allomasnev, r.cim, r.eovx, r.eovy};
        const auto l = links_of(r.siteid);
        // A failed read gives up the whole export, before the user was asked for a file name, so
        // no file with missing lines is written.
        if (!l) {
            tell(l.error());
            return;
        }
        for (const linked_site& to : *l)
            site.linked << maps::kml_station{to.allomasnev, QString(), to.eovx, to.eovy};
        sites << site;
    }
    // The question comes only after all points and lines are collected.
    const QString file = ask_kml_file();
    if (file.isEmpty())
        return;
    if (maps::write_kml_file(file, maps::kml_sites_file(sites)) == 1)
        ui::status(QStringLiteral("A kml file elkészült: ") + QDir::toNativeSeparators(file), 3000);
}

bool terkep_dbc_para::dbc_export_to_excel()
{
    if (dbf_name_.isEmpty())
        return false;
    // No captions are passed here, unlike for the list window.
    auto list = xfind_list::load(dbc_, dbf_name_);
    if (!list) {
        tell(list.error());
        return false;
    }
    list->other_click();  // the rows as they were selected
    xfind_para para;
    para.xf_tmpdir = context_.tmpdir;
    para.forras = context_.registry;
    para.xf_export_file = QStringLiteral("sitelist_from_terkep.xls");
    QString replaced;
    // The qualifier is needed: inside the class the plain name means this method, which hides the
    // function of the namespace.
    const auto path = station::dbc_export_to_excel(*list, para, &replaced);
    if (!path) {
        tell(path.error());
        return false;
    }
    // The characters that were replaced go along with the path, and the answer of that call
    // becomes the result of the export.
    return station::tell_excel_export(*path, replaced);
}

}  // namespace qaltin::station::mapsel
