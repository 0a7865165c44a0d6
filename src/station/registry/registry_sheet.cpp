/*
 * Holds one station with its network, vehicle, cells, frequencies and links in memory, and moves
 * them between the database and the sheet. A load follows the ids outward: network and station,
 * the records they name, cells, the frequencies of those cells, then links; database_read does
 * this on a second sheet and takes it over only when whole. Edits change the rows in memory, where
 * new cells carry negative ids and removed rows stay in place with a flag. After a save,
 * take_saved puts in the stored keys. A snapshot taken whenever sheet and database agree shows
 * later whether anything was changed.
 */
#include "station/registry/registry_sheet.h"
#include "platform/text/collation.h"

#include "station/registry/save_chain.h"

#include "station/registry/field_values.h"

#include "station/registry/frequency_grid.h"

#include "station/registry/cell_power.h"
#include "station/rules/registry_rules.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "geodesy/listitemcode.h"

#include "platform/db/field_rules.h"
#include "platform/db/statement_error.h"
#include "platform/text/text.h"
#include "platform/message.h"

#include <QDataStream>
#include <QIODevice>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace qaltin::station::registry {

namespace {

const QString crlf = QStringLiteral("\r\n");

constexpr int platform_rgb(int r, int g, int b)
{
    // Red sits in the lowest byte and blue in the third: (255, 128, 128) gives 255 + 32768 +
    // 8388608 = 8421631.
    return r + 256 * g + 65536 * b;
}

// The layouts of the rows the sheet keeps in memory, parsed once on the first call. The static
// lives until the program ends, so references to its tables may be kept. A stored column that
// should reach the sheet must be listed here under the same name, because copy_common drops what
// the layout lacks.
const db::catalogue& work_catalogue()
{
    static const db::catalogue cat = [] {
        auto parsed = db::catalogue::parse(QStringLiteral(
            "table tmpcella\n"
            "  cellanev C 31\n  hant N 7.3\n  azimut N 6.2\n  elevacio N 6.2\n  polar C 2\n  anttelhely C 20\n"
            "  antid I\n  cellaid I\n  pado N 7.2\n  txdszcsill N 6.2\n  txsszcsill N 6.2\n  txcsill N 6.2\n"
            "  rxdszcsill N 6.2\n  rxsszcsill N 6.2\n  rxcsill N 6.2\n  kabeltipus C 63\n  kabelhossz I\n"
            "  kabelcsill N 6.2\n  erp N 7.2\n  erpatlag B 3\n  erp_hor N 7.2\n  erp_ver N 7.2\n  txeq_com M\n"
            "  rxeq_com M\n  txeac_com M\n  rxeac_com M\n  txeac_comi M\n  rxeac_comi M\n  qortxid I\n  qorrxid I\n"
            "  siteid I\n  rgbhatter I\n  tag cellaid\n"
            "table tmpfrekvencia\n"
            "  afr N 12.6\n  vfr N 12.6\n  frhj N 1\n  txsavszkhz N 10.2\n  rxsavszkhz N 10.2\n  folyvivo L\n"
            "  csatnev C 30\n  gsm_sys C 15\n  color_code C 31\n  koordallid I\n  cellaid I\n  frid I\n"
            "  ref_freq N 11.5\n  tv_hangv1 N 11.5\n  tv_hangv2 N 11.5\n  hang_mo_st C 1\n  channel C 31\n"
            "  mido_from N 5.2\n  mido_to N 5.2\n  or_h_szam C 15\n  or_h_datum D\n  or_sz_from D\n  or_sz_to D\n"
            "  prg_nev C 63\n  prg_nev2 C 63\n  rds_pikod C 10\n  rds_pikod2 C 10\n  prg_range C 5\n  prg_char C 5\n"
            "  prg_info C 31\n  prg_nyelv C 31\n  pid_prg I\n  timedelay I\n  tsid C 6\n  xserialnum C 30\n"
            "  xadmrefid C 30\n  xplanecode C 1\n  xassigcode C 1\n  xkorzetid C 30\n  xrefpconf C 5\n  xrxmode C 2\n"
            "  xtxmask C 1\n  xsfnid C 30\n  xremarks M\n  rgbhatter I\n"
            "  tag cellaid\n  tag avfr afr, vfr, cellaid\n  tag cella_av cellaid, afr, vfr\n"
            "table tmpsitekapcsolat\n"
            "  partnerkod C 6\n  halozatkod C 31\n  okiratszam C 20\n  allomaskod C 4\n  allomasnev C 50\n"
            "  eovx I\n  eovy I\n  cim C 85\n  pnev C 100\n  statusz C 1\n  siteid I\n  ellen_sid I\n"
            "  tag sid_esid siteid, ellen_sid\n"));
        // The text is a constant, so only an edit of it can make the parse fail; the assertion
        // stops a debug build on that.
        Q_ASSERT(parsed.ok());
        return *parsed;
    }();
    return cat;
}

// Every field of the layout gets an entry, even when nothing is known yet. copy_common relies on
// this, since it fills only the keys that are already there.
QVariantMap blank_of(const db::table_def& def)
{
    QVariantMap m;
    for (const auto& f : def.fields)
        m.insert(f.name, db::blank_value(f));
    return m;
}

// Fields of `from` that `into` has, copied by name.
void copy_common(QVariantMap& into, const QVariantMap& from)
{
    // The loop walks `into`, so a layout field that the stored row lacks keeps its blank value.
    for (auto it = into.begin(); it != into.end(); ++it)
        if (from.contains(it.key()))
            it.value() = from.value(it.key());
}

QString trimmed(const QVariantMap& m, const char* field)
{
    // A field that is absent from the map reads as empty text, just like a blank one.
    return m.value(QString::fromLatin1(field)).toString().trimmed();
}

// Frequencies as keys compare in whole micro-megahertz, as their six decimals hold them.
qint64 micro(double mhz)
{
    // 145.6125 becomes 145612500. It is rounded and not cut, because the product of two doubles
    // may fall just below the whole number.
    return std::llround(mhz * 1e6);
}

QString address_text(const QVariantMap& site)
{
    // Empty parts keep their commas: a site with only a `varos` of "Eger" gives "Eger, , ".
    QStringList parts;
    for (const char* f : {"varos", "utca", "hazszam"})
        parts << text::rtrim(site.value(QString::fromLatin1(f)).toString());
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// ---- colours and layouts

const QList<int>& a_rgbhatter()
{
    // Eight colours, which is also the 8 in loaded_cell_colour and new_cell_colour; adding or
    // removing one here means changing both of them.
    static const QList<int> colours{platform_rgb(255, 255, 255), platform_rgb(128, 255, 255), platform_rgb(255, 128, 128),
                                    platform_rgb(128, 128, 255), platform_rgb(128, 128, 192), platform_rgb(0, 255, 64),
                                    platform_rgb(255, 128, 255), platform_rgb(0, 128, 255)};
    return colours;
}

int loaded_cell_colour(int k)
{
    // Colour numbers start at 1 and repeat after eight cells: k = 0 gives 1, k = 7 gives 8, k = 8
    // gives 1 again.
    return k % 8 + 1;
}

int new_cell_colour(qint64 temp_id)
{
    // Expects the negative id of a new cell: -1 gives 2, -7 gives 8, -8 gives 1. A positive id
    // would leave the range 1 to 8, because % keeps the sign of its left side.
    return int((-temp_id) % 8) + 1;
}

const db::table_def& tmpcella_def()
{
    // The name must be one of the tables in the text of work_catalogue, since the answer is
    // dereferenced at once; the same goes for the two functions below.
    return *work_catalogue().table(QStringLiteral("tmpcella"));
}

const db::table_def& tmpfrekvencia_def()
{
    return *work_catalogue().table(QStringLiteral("tmpfrekvencia"));
}

const db::table_def& tmpsitekapcsolat_def()
{
    return *work_catalogue().table(QStringLiteral("tmpsitekapcsolat"));
}

bool is_basestation(const QString& osztaly)
{
    static const QSet<QString> classes{QStringLiteral("FB"), QStringLiteral("FX"), QStringLiteral("FL"), QStringLiteral("FS"),
                                       QStringLiteral("FH"), QStringLiteral("FG"), QStringLiteral("FP"), QStringLiteral("FA"),
                                       QStringLiteral("FR"), QStringLiteral("BC"), QStringLiteral("BT")};
    // Blanks around the class are ignored but case is not: "FB " is a base station, "fb" is not.
    return classes.contains(osztaly.trimmed());
}

QString adasmod_of_bandwidth(double txsavszkhz)
{
    // The width is scaled by 100 and rounded, so the switch compares whole numbers instead of
    // doubles: 12.5 gives 1250 and 200 gives 20000. A width that is not listed gives empty text.
    switch (std::llround(txsavszkhz * 100)) {
    case 1250: return QStringLiteral("8K50F3EJN");
    case 2000: return QStringLiteral("14K0F3EJN");
    case 2500: return QStringLiteral("16K0F3EJN");
    case 20000: return QStringLiteral("271KG7WWT");
    default: return {};
    }
}

// ---- code lists and the stepping chain

namespace {

code_list load_code_list(const QString& tag, const QString& start_dir)
{
    code_list out;
    const ui::codelist_rows read = geodesy::read_listitemcode(tag, start_dir);
    // `loaded` must be set from the error code here, because the rows may be replaced below and
    // then no longer tell how the read went.
    out.loaded = read.error_code == 0;
    for (const ui::list_item& item : read.rows)
        out.rows.append({item.listaelem, item.itemcode});
    // Rows whose names compare equal keep the order in which they were read.
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [](const auto& a, const auto& b) { return text::hungarian_less(a.first, b.first); });
    // A failed or empty read leaves one empty pair, so the list has at least one row. A caller
    // that must tell a failure from an empty list has to look at `loaded`.
    if (!out.loaded || out.rows.isEmpty())
        out.rows = {{QString(), QString()}};
    return out;
}

}  // namespace

code_list load_agsmsys_from_listitemcode(const QString& start_dir)
{
    return load_code_list(QStringLiteral("FrGsmSys"), start_dir);
}

code_list load_aanttelhely_from_listitemcode(const QString& start_dir)
{
    return load_code_list(QStringLiteral("CellaAntTelHely"), start_dir);
}

result<QList<chain_position>> setrelation_phs(const db::database& db, const QString& lepestipus)
{
    using answer = result<QList<chain_position>>;
    QList<chain_position> out;
    // "SkipAll" makes one position per station, "SkipHal" one per network, anything else one per
    // partner. Take a partner with two networks, the first with three stations and the second with
    // none: "SkipAll" gives 3 + 1 = 4 positions, "SkipHal" gives 2, any other text gives 1.
    const bool stations = lepestipus == u"SkipAll";
    const bool networks = stations || lepestipus == u"SkipHal";
    // A position the read missed would be stepped over, or taken for the last one.
    const auto partners = db::read_all(db, QStringLiteral("SELECT partnerid FROM partner ORDER BY partnerkod, rowid"));
    if (!partners)
        return answer::failure(partners.error());
    for (const QVariantList& partner : *partners) {
        const qint64 p = partner.value(0).toLongLong();
        QList<qint64> nets;
        if (networks) {
            const auto rows = db::read_all(db, QStringLiteral("SELECT halozatid FROM halozat WHERE pid_tulaj = ? ORDER BY halozatkod, okiratszam, rowid"),
                                           {p});
            if (!rows)
                return answer::failure(rows.error());
            for (const QVariantList& row : *rows)
                nets << row.value(0).toLongLong();
        }
        // Taken both by a partner without networks and by stepping through partners, where `nets`
        // was not read at all. A 0 in a position means there is nothing at that level.
        if (nets.isEmpty()) {
            out.append({p, 0, 0});
            continue;
        }
        for (qint64 n : nets) {
            // By networks, a network's position shows its first station by station code.
            QList<qint64> sites;
            const auto rows = db::read_all(db,
                                           stations ? QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid")
                                                    : QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid LIMIT 1"),
                                           {n});
            if (!rows)
                return answer::failure(rows.error());
            for (const QVariantList& row : *rows)
                sites << row.value(0).toLongLong();
            // A network without stations still gets a position, with 0 for the station; otherwise
            // stepping would pass it by.
            if (sites.isEmpty())
                out.append({p, n, 0});
            for (qint64 s : sites)
                out.append({p, n, s});
        }
    }
    return out;
}

// ---- loading

registry_sheet::registry_sheet(const registry_session& session) : session_(&session)
{
    // The session is held by its address, so it must outlive the sheet. The blank records are made
    // before the snapshot, so a fresh sheet counts as unmodified.
    get_newemptyobject(QStringLiteral("ALL"));
    mark_unmodified();
}

bool registry_sheet::init()
{
    // The sheet opens on the network with the highest rowid. The default of 0 stands for an empty
    // table and is handled below.
    const auto net = db::read_value(db(), QStringLiteral("SELECT halozatid FROM halozat ORDER BY rowid DESC LIMIT 1"), {}, 0);
    if (!net)
        return tell_read_failure(net.error());
    const qint64 halozatid = net->toLongLong();
    if (halozatid == 0) {
        // An empty registry starts on the new-network sheet, with its fee multipliers,
        // country and dates: the first licence typed there is stored on a sound fee basis.
        get_newemptyobject(QStringLiteral("ALL"));
        // Without this, the defaults just filled in would already count as a change.
        mark_unmodified();
        return true;
    }
    // Stays 0 for a network without stations; the load then puts a blank station beside that
    // network.
    qint64 siteid = 0;
    {
        const auto site =
            db::read_value(db(), QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid LIMIT 1"), {halozatid}, 0);
        if (!site)
            return tell_read_failure(site.error());
        siteid = site->toLongLong();
    }
    return database_read(halozatid, siteid);
}

bool registry_sheet::database_read(qint64 halozatid, qint64 siteid)
{
    // Read into a sheet of its own: one that could not be read whole is not shown in part.
    registry_sheet loaded(*session_);
    outcome read;
    {
        // Its rows come from one state of the file: read under one lock of it.
        const shell::dbc_read_lock lock(db());
        read = loaded.load(halozatid, siteid);
    }
    // Told only after the block above has ended and released the lock, so the file is not held
    // while the failure is being shown.
    if (!read)
        return tell_read_failure(read.error());
    *this = std::move(loaded);
    return true;
}

outcome registry_sheet::load(qint64 halozatid, qint64 siteid)
{
    // Empty means that nothing has failed yet. The lambdas return records and cannot stop load
    // themselves, so the text is tested after the last of them.
    QString failure;
    // The row of the key, a blank one for none; the first failure is kept and stops the load.
    const auto row = [&](const QString& table, const QString& key_field, qint64 key) {
        if (!failure.isEmpty())
            return session_->blank(table);
        auto r = session_->row_or_blank(table, key_field, key);
        if (!r) {
            failure = r.error();
            return session_->blank(table);
        }
        return *r;
    };
    // Order matters from here on, because each key is taken from a record read earlier: the
    // partners and the clerk from `ohalozat`, the site's own from `osite`, the vehicle's owner
    // from `ojarmu`, and the antenna of the device from `oberendezes`.
    ohalozat = row(QStringLiteral("halozat"), QStringLiteral("halozatid"), halozatid);
    osite = row(QStringLiteral("site"), QStringLiteral("siteid"), siteid);
    ojarmu = session_->blank(QStringLiteral("jarmu"));
    // Uses the id of the network that was really read, not the argument, so a network that was not
    // found brings no vehicle. After an earlier failure the query is skipped as well.
    if (const qint64 net = id_of(ohalozat, "halozatid"); net > 0 && failure.isEmpty()) {
        const auto vehicle = db::read_value(db(), QStringLiteral("SELECT jarmuid FROM jarmu WHERE halozatid = ? ORDER BY rowid LIMIT 1"), {net}, 0);
        if (!vehicle)
            return outcome::failure(vehicle.error());
        ojarmu = row(QStringLiteral("jarmu"), QStringLiteral("jarmuid"), vehicle->toLongLong());
    }
    const auto partner = [&](const QVariantMap& m, const char* field) {
        return row(QStringLiteral("partner"), QStringLiteral("partnerid"), id_of(m, field));
    };
    ohaltulaj = partner(ohalozat, "pid_tulaj");
    ohaluzemelteto = partner(ohalozat, "pid_uzemelteto");
    ohalfizeto = partner(ohalozat, "pid_fizeto");
    ohalbekuldo = partner(ohalozat, "pid_bekuldo");
    ohaltervezo = partner(ohalozat, "pid_tervezo");
    ositethtulaj = partner(osite, "pid_telephely");
    ojarmutulaj = partner(ojarmu, "pid_tulaj");
    ohalugyintezo = row(QStringLiteral("partnerdolgozo"), QStringLiteral("dolgozoid"), id_of(ohalozat, "pid_ugyintezo"));
    oberendezes = row(QStringLiteral("berendezes"), QStringLiteral("berid"), id_of(osite, "berid"));
    oberantenna = row(QStringLiteral("antenna"), QStringLiteral("antid"), id_of(oberendezes, "antid"));
    if (!failure.isEmpty())
        return outcome::failure(failure);

    a_siteheff.clear();
    // A blank station has no id to search by, so its list simply stays empty.
    if (const qint64 site = id_of(osite, "siteid"); site > 0) {
        const auto heights = db::read_all(db(), QStringLiteral("SELECT irany, heff FROM siteheff WHERE siteid = ? ORDER BY irany, rowid"), {site});
        if (!heights)
            return outcome::failure(heights.error());
        for (const QVariantList& h : *heights)
            a_siteheff.append({h.value(0).toInt(), h.value(1).toDouble()});
    }
    // The cells must come first: read_cells also chooses the current cell, while read_frequencies
    // walks `cells` and takes the current frequency from the cell in `ocella`.
    if (const outcome read = read_cells(); !read)
        return read;
    if (const outcome read = read_frequencies(); !read)
        return read;
    if (const outcome read = read_links(); !read)
        return read;
    // Taken last, since a snapshot from before the rows were in would make the loaded data look
    // like an edit.
    mark_unmodified();
    return {};
}

outcome registry_sheet::read_cells()
{
    cells.clear();
    if (const qint64 site = id_of(osite, "siteid"); site > 0) {
        const auto stored = db::read_all_maps(db(), QStringLiteral("SELECT * FROM cella WHERE siteid = ? ORDER BY rowid"), {site});
        if (!stored)
            return outcome::failure(stored.error());
        int k = 0;
        for (const QVariantMap& cell : *stored) {
            sheet_row row{blank_of(tmpcella_def())};
            copy_common(row.values, cell);
            // Colours are dealt out in rowid order, before the sort by id below. If the rows come
            // as cellaid 9, then 4, cell 9 gets colour 1 and cell 4 gets colour 2, although 4 ends
            // up first in the list.
            row.values.insert(QStringLiteral("rgbhatter"), loaded_cell_colour(k++));
            cells.append(row);
        }
        std::stable_sort(cells.begin(), cells.end(),
                         [](const sheet_row& a, const sheet_row& b) { return a.id(QStringLiteral("cellaid")) < b.id(QStringLiteral("cellaid")); });
    }
    // The lowest cellaid becomes current, or -1 when there are no cells. Its antenna is read on
    // the way, so the outcome can be a failure even though the cells themselves were read.
    return set_current_cell(cells.isEmpty() ? -1 : 0);
}

outcome registry_sheet::set_current_cell(int index)
{
    current_cell = index;
    // `index` must be -1 or a valid place in `cells`. `ocella` is a copy: a change to one does not
    // reach the other, so the code that fills in an antenna below has to update both.
    ocella = index >= 0 ? cells.at(index).values : blank_of(tmpcella_def());
    const auto antenna = session_->row_or_blank(QStringLiteral("antenna"), QStringLiteral("antid"), id_of(ocella, "antid"));
    // The antenna the cell names is then not known: it shows blank, and a change of the
    // antenna reads the gain it takes over again (cell_operations).
    oantenna = antenna ? *antenna : session_->blank(QStringLiteral("antenna"));
    if (!antenna)
        return outcome::failure(antenna.error());
    return {};
}

bool registry_sheet::move_current_cell(int index)
{
    // The move itself stands even when false is returned; what is missing then is only the antenna
    // record.
    if (const outcome moved = set_current_cell(index); !moved)
        return tell_read_failure(moved.error());
    return true;
}

outcome registry_sheet::read_frequencies()
{
    frequencies.clear();
    const db::table_def& bc = session_->def(QStringLiteral("frekvencia_bc"));
    // The list follows the order of `cells`, and within a cell the rowid. That order decides which
    // frequency becomes the current one at the end.
    for (const sheet_row& cell : cells) {
        const qint64 cellaid = cell.id(QStringLiteral("cellaid"));
        const auto rows = db::read_all_maps(db(), QStringLiteral("SELECT * FROM frekvencia WHERE cellaid = ? ORDER BY rowid"), {cellaid});
        if (!rows)
            return outcome::failure(rows.error());
        for (const QVariantMap& stored : *rows) {
            sheet_row row{blank_of(tmpfrekvencia_def())};
            copy_common(row.values, stored);
            // Starts from a full blank row, so the broadcast fields get proper blank values for a
            // frequency that has no row in `frekvencia_bc`.
            QVariantMap broadcast = blank_of(bc);
            const auto b = db::read_first_map(db(), QStringLiteral("SELECT * FROM frekvencia_bc WHERE frid = ? ORDER BY rowid LIMIT 1"),
                                              {stored.value(QStringLiteral("frid"))});
            if (!b)
                return outcome::failure(b.error());
            if (*b)
                broadcast.insert(**b);
            // Without a broadcast row this `frid` is still blank, and copying it would wipe out
            // the real id taken from `frekvencia` above.
            broadcast.remove(QStringLiteral("frid"));
            copy_common(row.values, broadcast);
            // The layout has no `txsavsz`, so copy_common left this field blank. The stored width
            // is divided by 1000: 12500 becomes 12.5.
            row.values.insert(QStringLiteral("txsavszkhz"), stored.value(QStringLiteral("txsavsz")).toDouble() / 1000);
            row.values.insert(QStringLiteral("rxsavszkhz"), stored.value(QStringLiteral("rxsavsz")).toDouble() / 1000);
            // A frequency wears the colour of its cell, so the cells must have theirs before this
            // runs.
            row.values.insert(QStringLiteral("rgbhatter"), cell.values.value(QStringLiteral("rgbhatter")));
            // The key is built from the width as stored, before the division by 1000. When no
            // channel fits, `csatnev` is set to empty text.
            const channel_key key{micro_mhz(num(stored, "afr")), micro_mhz(num(stored, "vfr")),
                                  std::llround(num(stored, "txsavsz"))};
            const auto channel = find_channel(db(), key);
            if (!channel)
                return outcome::failure(channel.error());
            row.values.insert(QStringLiteral("csatnev"), *channel ? (*channel)->csatnev : QString());
            frequencies.append(row);
        }
    }
    // Blanked first, so a current cell without frequencies does not keep the one from before.
    otmpfr = blank_of(tmpfrekvencia_def());
    const qint64 current = id_of(ocella, "cellaid");
    for (const sheet_row& f : frequencies)
        if (f.id(QStringLiteral("cellaid")) == current) {
            otmpfr = f.values;
            break;
        }
    // Has to wait until `otmpfr` is settled, because the provider's id is taken from it.
    const auto provider = session_->row_or_blank(QStringLiteral("partner"), QStringLiteral("partnerid"), id_of(otmpfr, "pid_prg"));
    if (!provider)
        return outcome::failure(provider.error());
    otmpfr_szolgaltato = *provider;
    return {};
}

outcome registry_sheet::read_links()
{
    links.clear();
    const qint64 site = id_of(osite, "siteid");
    if (site <= 0)
        return {};
    const auto stored = db::read_all(db(), QStringLiteral("SELECT ellensiteid, partnerkod, halozatkod, okiratszam, allomaskod FROM sitekapcsolat "
                                                          "WHERE siteid = ? ORDER BY ellensiteid, rowid"),
                                     {site});
    if (!stored)
        return outcome::failure(stored.error());
    // There are two kinds of link. One with a positive `ellensiteid` points to a station in this
    // database, and its codes, names and address are read anew from the records of that station.
    // Any other link has only the four codes stored with it.
    for (const QVariantList& link : *stored) {
        sheet_row row{blank_of(tmpsitekapcsolat_def())};
        QVariantMap& v = row.values;
        v.insert(QStringLiteral("siteid"), site);
        const qint64 other = link.value(0).toLongLong();
        if (other > 0) {
            const auto counter = session_->read_row(QStringLiteral("site"), QStringLiteral("siteid"), other);
            if (!counter)
                return outcome::failure(counter.error());
            if (*counter) {
                const auto net = session_->row_or_blank(QStringLiteral("halozat"), QStringLiteral("halozatid"), id_of(**counter, "halozatid"));
                if (!net)
                    return outcome::failure(net.error());
                // Reached in three steps, from station to network to owner. A missing network or
                // owner yields blank fields and no failure, so the link is still listed.
                const auto owner = session_->row_or_blank(QStringLiteral("partner"), QStringLiteral("partnerid"), id_of(*net, "pid_tulaj"));
                if (!owner)
                    return outcome::failure(owner.error());
                v.insert(QStringLiteral("partnerkod"), owner->value(QStringLiteral("partnerkod")));
                v.insert(QStringLiteral("pnev"), owner->value(QStringLiteral("nev")));
                v.insert(QStringLiteral("halozatkod"), net->value(QStringLiteral("halozatkod")));
                v.insert(QStringLiteral("okiratszam"), net->value(QStringLiteral("okiratszam")));
                for (const char* f : {"allomaskod", "allomasnev", "eovx", "eovy"})
                    v.insert(QString::fromLatin1(f), (*counter)->value(QString::fromLatin1(f)));
                v.insert(QStringLiteral("cim"), address_text(**counter));
                v.insert(QStringLiteral("ellen_sid"), other);
            } else {
                // The station is gone, so the row stays blank apart from `siteid`. The 0 is also
                // what makes take_saved_rows leave the row out after a save.
                v.insert(QStringLiteral("ellen_sid"), 0);
            }
        } else {
            // The place in the list equals the column in the SELECT, 1 for `partnerkod` up to 4
            // for `allomaskod`; place 0 only fills the position of `ellensiteid`. Changing the
            // columns there means changing this list.
            for (int i = 1; i <= 4; ++i)
                v.insert(QStringList{QString(), QStringLiteral("partnerkod"), QStringLiteral("halozatkod"),
                                     QStringLiteral("okiratszam"), QStringLiteral("allomaskod")}[i],
                         link.value(i));
            // Here `other` is 0 or negative. It is kept as it is, because take_saved_rows keeps a
            // row with a negative value and drops one with 0.
            v.insert(QStringLiteral("ellen_sid"), other);
        }
        links.append(row);
    }
    return {};
}

void registry_sheet::get_newemptyobject(const QString& muvelet)
{
    const QDate today = QDate::currentDate();
    // "ALL" clears the network, its partners, its clerk and the vehicle too. Any other text clears
    // only the station and what hangs on it, so a new station can be started inside the network at
    // hand. No snapshot is taken here; that is left to the caller.
    if (muvelet == u"ALL") {
        ohalozat = session_->blank(QStringLiteral("halozat"));
        ohalozat.insert(QStringLiteral("dijszor_e"), 100);
        ohalozat.insert(QStringLiteral("dijszor_k"), 100);
        ohalozat.insert(QStringLiteral("kerelemdate"), today);
        for (QVariantMap* p : {&ohalbekuldo, &ohalfizeto, &ohaltervezo, &ohaltulaj, &ohaluzemelteto, &ojarmutulaj})
            *p = session_->blank(QStringLiteral("partner"));
        ohalugyintezo = session_->blank(QStringLiteral("partnerdolgozo"));
        ojarmu = session_->blank(QStringLiteral("jarmu"));
    }
    ositethtulaj = session_->blank(QStringLiteral("partner"));
    otmpfr_szolgaltato = session_->blank(QStringLiteral("partner"));
    osite = session_->blank(QStringLiteral("site"));
    // Must follow the reset above: after "ALL" this is the blank id, otherwise it ties the new
    // station to the network that was kept.
    osite.insert(QStringLiteral("halozatid"), ohalozat.value(QStringLiteral("halozatid")));
    osite.insert(QStringLiteral("orszag"), QStringLiteral("HNG"));
    osite.insert(QStringLiteral("heffatlag"), -1000);
    osite.insert(QStringLiteral("ubedate"), today);
    oantenna = session_->blank(QStringLiteral("antenna"));
    oberantenna = oantenna;
    oberendezes = session_->blank(QStringLiteral("berendezes"));
    a_siteheff.clear();
    cells.clear();
    frequencies.clear();
    links.clear();
    // Also blanks `ocella`, and comes after the cells are cleared so that no index to an old row
    // is left behind.
    move_current_cell(-1);
    otmpfr = blank_of(tmpfrekvencia_def());
}

QString registry_sheet::snapshot() const
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // Only data in these records and lists counts as an edit. Partner records, antennas, `ocella`
    // and `otmpfr` are not part of it, so a change that stays in them goes unnoticed by
    // modified(). A map is written in key order, so the order in which fields were set does not
    // matter, but the type of a value is written along with it.
    for (const QVariantMap* m : {&ohalozat, &ojarmu, &osite})
        s << *m;
    for (const QList<sheet_row>* rows : {&cells, &frequencies, &links})
        for (const sheet_row& r : *rows)
            s << r.values << r.removed;
    for (const heff_row& h : a_siteheff)
        s << h.irany << h.heff;
    return QString::fromLatin1(bytes.toBase64());
}

bool registry_sheet::modified() const
{
    return snapshot() != saved_snapshot_;
}

void registry_sheet::mark_unmodified()
{
    saved_snapshot_ = snapshot();
}

QList<int> registry_sheet::frequencies_of(qint64 cellaid) const
{
    // The answer holds places in `frequencies`, not ids, so it is good only until that list is
    // sorted or replaced.
    QList<int> out;
    for (int i = 0; i < frequencies.size(); ++i)
        if (!frequencies.at(i).removed && frequencies.at(i).id(QStringLiteral("cellaid")) == cellaid)
            out << i;
    return out;
}

void registry_sheet::remove_cell(int index)
{
    if (index < 0 || index >= cells.size())
        return;
    // The row is flagged and not erased, so `current_cell` and other places in the list keep their
    // meaning.
    cells[index].removed = true;
    for (int f : frequencies_of(cells.at(index).id(QStringLiteral("cellaid")))) {
        frequencies[f].removed = true;
        // cr_site_newcella may give out the id of a removed new cell again: with cells -1 and -2,
        // removing -2 makes the next one -2. The removed frequency must not carry an id that a
        // later cell can get.
        frequencies[f].values.insert(QStringLiteral("cellaid"), removed_id);
    }
    // Moves on to the first cell that is left, or to none.
    if (current_cell == index)
        chk_empty_tmpcella();
}

// ---- deletion and defaults

namespace {

bool delete_coordination(const db::database& d, const QString& frequencies, const QVariantList& binds)
{
    // The values are bound twice over, so the statement has to repeat the placeholders of
    // `frequencies` twice: one siteid becomes two bound values.
    return bool(d.exec(frekkoord_delete_sql(frequencies), binds + binds));
}

}  // namespace

bool registry_sheet::delete_site(qint64 siteid)
{
    if (siteid <= 0)
        return false;
    const db::database& d = db();
    db::transaction tx(d);
    bool ok = tx.active();
    // After the first failure nothing more is run, so last_error() in the message below still
    // speaks of the statement that failed.
    const auto run = [&](const QString& sql) { ok = ok && bool(d.exec(sql, {siteid})); };
    // The order runs from the innermost rows outward. Each statement finds its rows through
    // `frekvencia` and `cella`, so those must still be there; with `cella` deleted first, the
    // later subselects would find nothing and the frequencies would be left without a cell.
    ok = ok && delete_coordination(d, QStringLiteral("SELECT frid FROM frekvencia WHERE cellaid IN (SELECT cellaid FROM cella WHERE siteid = ?)"),
                                   {siteid});
    run(QStringLiteral("DELETE FROM frekvencia_bc WHERE frid IN (SELECT frid FROM frekvencia WHERE cellaid IN "
                       "(SELECT cellaid FROM cella WHERE siteid = ?))"));
    run(QStringLiteral("DELETE FROM frekvencia WHERE cellaid IN (SELECT cellaid FROM cella WHERE siteid = ?)"));
    run(QStringLiteral("DELETE FROM cellasugarzas WHERE cellaid IN (SELECT cellaid FROM cella WHERE siteid = ?)"));
    run(QStringLiteral("DELETE FROM cella WHERE siteid = ?"));
    run(QStringLiteral("DELETE FROM siteheff WHERE siteid = ?"));
    run(QStringLiteral("DELETE FROM sitekapcsolat WHERE siteid = ?"));
    // Other stations' links to it would only show as empty rows.
    run(QStringLiteral("DELETE FROM sitekapcsolat WHERE ellensiteid = ?"));
    run(QStringLiteral("DELETE FROM site WHERE siteid = ?"));
    // The commit is tried only when every statement went through; otherwise the function leaves
    // without one.
    if (!ok || !tx.commit()) {
        ui::message(QStringLiteral("Nem sikerült törölni az állomást, az adatbázis változatlan maradt.") + crlf + d.last_error(),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    return true;
}

bool registry_sheet::chk_empty_tmpcella()
{
    // Despite its name this is more than a test: when the current cell is removed or none is set,
    // it moves to the first cell that is left. It answers true only when no cell remains.
    if (current_cell >= 0 && current_cell < cells.size() && !cells.at(current_cell).removed)
        return false;
    for (int i = 0; i < cells.size(); ++i)
        if (!cells.at(i).removed) {
            move_current_cell(i);
            return false;
        }
    move_current_cell(-1);
    return true;
}

bool registry_sheet::cr_site_newcella()
{
    qint64 first = 0;
    bool any = false;
    for (const sheet_row& c : cells)
        if (!c.removed) {
            const qint64 id = c.id(QStringLiteral("cellaid"));
            first = any ? std::min(first, id) : id;
            any = true;
        }
    // Negative ids mark cells that are not stored yet, and each new one goes below the lowest in
    // use: cells 5 and 7 give -1, cells 5, -1 and -2 give -3. take_saved_rows swaps them for the
    // stored keys.
    const qint64 id = any && first < 0 ? first - 1 : -1;
    sheet_row row{blank_of(tmpcella_def())};
    row.values.insert(QStringLiteral("siteid"), osite.value(QStringLiteral("siteid")));
    row.values.insert(QStringLiteral("hant"), 2);
    row.values.insert(QStringLiteral("polar"), QStringLiteral("V"));
    row.values.insert(QStringLiteral("pado"), -999.99);
    row.values.insert(QStringLiteral("erp"), -999.99);
    row.values.insert(QStringLiteral("cellaid"), id);
    row.values.insert(QStringLiteral("rgbhatter"), new_cell_colour(id));
    // New cells follow the stored ones, in the order they were made.
    cells.append(row);
    // The new cell is the last row and becomes the current one; fill_cellaant_from_berant depends
    // on that when it uses `current_cell` right afterwards.
    move_current_cell(int(cells.size() - 1));
    return true;
}

void registry_sheet::fill_site_from_ber()
{
    const bool has_characteristic = !trimmed(osite, "txadasmod").isEmpty() || num(osite, "txsavszkhz") != 0
                                    || num(osite, "rxsavszkhz") != 0 || !trimmed(osite, "atvsebesseg").isEmpty();
    // With nothing filled in there is no question to ask: the answer stays "no", and filling the
    // empty fields then fills everything the device offers.
    int answer = ui::id_no;
    if (has_characteristic) {
        // The second button, "no", is the default, so pressing Enter does not overwrite anything.
        answer = ui::message(QStringLiteral("Az állomáshoz már van kitöltve néhány berendezés jellemző.") + crlf
                                 + QStringLiteral("Mit tegyek, felülírjam a kiválasztott berendezés adataival?") + crlf
                                 + QStringLiteral("Yes- felülírás,  No- csak az üres mezőket töltöm ki,  Cancel- Nem töltöm át a berendezés adatokat."),
                             ui::mb_yes_no_cancel + ui::mb_icon_question + ui::mb_default_second, QStringLiteral("Figyelem"));
        // Cancel also skips the antenna step at the end, so the cell stays untouched as well.
        if (answer != ui::id_yes && answer != ui::id_no)
            return;
    }
    const auto take = [&](const char* field, const char* from) {
        osite.insert(QString::fromLatin1(field), oberendezes.value(QString::fromLatin1(from)));
    };
    if (answer == ui::id_yes) {
        for (const char* f : {"txadasmod", "txsavszkhz", "rxsavszkhz", "atvsebesseg", "analog", "modtipusa"})
            take(f, f);
        take("jelzaj", "rxvedelem");
    } else {
        if (trimmed(osite, "txadasmod").isEmpty()) {
            const QString own = trimmed(oberendezes, "txadasmod");
            // Only this branch works out a missing `txadasmod` from the width, for instance 12.5
            // to "8K50F3EJN". Overwriting takes the device's value as it is.
            osite.insert(QStringLiteral("txadasmod"), own.isEmpty() ? adasmod_of_bandwidth(num(oberendezes, "txsavszkhz")) : own);
        }
        for (const char* f : {"txsavszkhz", "rxsavszkhz"})
            if (num(osite, f) == 0)
                take(f, f);
        if (num(osite, "jelzaj") == 0)
            take("jelzaj", "rxvedelem");
        for (const char* f : {"atvsebesseg", "analog", "modtipusa"})
            if (trimmed(osite, f).isEmpty())
                take(f, f);
    }
    // Runs after "yes" and after "no"; a cell that already has an antenna keeps it in either case.
    if (id_of(oberendezes, "antid") > 0)
        fill_cellaant_from_berant();
}

bool registry_sheet::fill_cellaant_from_berant()
{
    // The check goes first because it may find a cell that is still there and move to it; only
    // when there is none is a new one made. After this line `current_cell` is a valid place in
    // `cells`.
    if (chk_empty_tmpcella() && !cr_site_newcella())
        return false;
    QVariantMap& cell = cells[current_cell].values;
    if (id_of(cell, "antid") < 1) {
        // The cell takes the antenna with its gain or not at all.
        const auto read = session_->read_row(QStringLiteral("antenna"), QStringLiteral("antid"), id_of(oberendezes, "antid"));
        if (!read)
            return tell_read_failure(read.error());
        cell.insert(QStringLiteral("antid"), oberendezes.value(QStringLiteral("antid")));
        if (const auto& antenna = *read) {
            oantenna = *antenna;
            if (trimmed(cell, "polar").isEmpty())
                cell.insert(QStringLiteral("polar"), antenna->value(QStringLiteral("polar")));
            const double gain = num(*antenna, "nyereseg");
            if (gain != 0) {
                // A gain is held as a negative attenuation, the same for sending and receiving: a
                // gain of 6 gives -6 in both fields.
                cell.insert(QStringLiteral("txcsill"), -gain);
                cell.insert(QStringLiteral("rxcsill"), -gain);
            }
            // Classes FR and FG keep the power they have. The class is padded to two characters
            // because contains() finds an empty text in any string and a lone "F" in this one;
            // padded, neither of them matches.
            if (!QStringLiteral("FRFG").contains(osite.value(QStringLiteral("osztaly")).toString().leftJustified(2, u' ').left(2))) {
                const double pado = num(oberendezes, "pado_default");
                cell.insert(QStringLiteral("pado"), pado);
                // Subtracting the negative attenuation adds the gain: `pado` 10 with `txcsill` -6
                // gives 16. It must therefore come after `txcsill` is set.
                cell.insert(QStringLiteral("erp"), text::round_to(pado - num(cell, "txcsill"), 2));
            }
        }
        // `ocella` is a separate copy and would otherwise go on showing the cell without its
        // antenna.
        ocella = cell;
    }
    return true;
}

bool registry_sheet::fill_cellaant_from_antenna(double regi_nyereseg)
{
    if (chk_empty_tmpcella() && !cr_site_newcella())
        return false;
    QVariantMap& cell = cells[current_cell].values;
    cell.insert(QStringLiteral("antid"), oantenna.value(QStringLiteral("antid")));
    cell.insert(QStringLiteral("polar"), oantenna.value(QStringLiteral("polar")));
    // The levels are held twice, in the row and in `ocella`. Both are read out before take_gain
    // gets the old and the new gain, and both are written back after it, so neither copy goes on
    // with the old antenna.
    cell_levels levels = cell_levels::of(cell);
    cell_levels memory = cell_levels::of(ocella);
    take_gain(levels, memory, regi_nyereseg, num(oantenna, "nyereseg"));
    levels.into(cell);
    memory.into(ocella);
    ocella.insert(QStringLiteral("antid"), cell.value(QStringLiteral("antid")));
    ocella.insert(QStringLiteral("polar"), cell.value(QStringLiteral("polar")));
    return true;
}

// ---- the save chain

save_result registry_sheet::adatmentes(const shell::dolgozo& worker)
{
    return run_save_chain(*this, worker);
}

void registry_sheet::take_saved(const staged_save& s)
{
    const written_keys& keys = s.keys;
    // The staged records replace those of the sheet, and the ids from `keys` are put in after each
    // copy, because the copy would overwrite them.
    ohalozat = s.net;
    ohalozat.insert(QStringLiteral("halozatid"), keys.network);
    ojarmu = s.vehicle;
    // A key of 0 means that no vehicle row was written, so no ids are put into the record.
    if (keys.vehicle != 0) {
        ojarmu.insert(QStringLiteral("jarmuid"), keys.vehicle);
        ojarmu.insert(QStringLiteral("halozatid"), keys.network);
    }
    if (s.vehicle_removed)
        ojarmutulaj = session_->blank(QStringLiteral("partner"));
    // For an empty station nothing was staged that the sheet should take, so its station, cells,
    // frequencies and links stay as they are.
    if (!s.station_empty) {
        osite = s.site;
        osite.insert(QStringLiteral("siteid"), keys.station);
        osite.insert(QStringLiteral("halozatid"), keys.network);
        take_saved_rows(s);
    }
    // Comes last, so that the ids just put in do not count as changes.
    mark_unmodified();
}

void registry_sheet::take_saved_rows(const staged_save& s)
{
    const written_keys& keys = s.keys;
    const qint64 siteid = keys.station;
    // Turns the id of a new cell into its stored key, for example -1 into 41 when `keys.cells`
    // says so. Positive ids pass through unchanged, and so does a negative one without an entry.
    const auto stored_cell = [&](qint64 id) { return id < 0 ? keys.cells.value(id, id) : id; };
    QList<sheet_row> kept_cells;
    for (sheet_row c : s.cells) {
        if (c.removed)
            continue;
        c.values.insert(QStringLiteral("cellaid"), stored_cell(c.id(QStringLiteral("cellaid"))));
        c.values.insert(QStringLiteral("siteid"), siteid);
        kept_cells.append(c);
    }
    // New cells stood at the end; sorted by their stored ids, the list has the same order as after
    // read_cells.
    std::stable_sort(kept_cells.begin(), kept_cells.end(),
                     [](const sheet_row& a, const sheet_row& b) { return a.id(QStringLiteral("cellaid")) < b.id(QStringLiteral("cellaid")); });
    QList<sheet_row> kept_frequencies;
    // The current frequency stays current under its stored id.
    qint64 current_frid = id_of(otmpfr, "frid");
    for (int i = 0; i < s.frequencies.size(); ++i) {
        sheet_row f = s.frequencies.at(i);
        // `keys.frequencies` goes by the place in the staged list, not by `frid`, which is why the
        // loop counts. A row without an entry there has no stored id and is left out.
        if (f.removed || !keys.frequencies.contains(i))
            continue;
        // `frequencies` is still the list from before the save and is compared by place with the
        // staged one. It must not be replaced before this loop has ended, or the current frequency
        // could not be recognised.
        if (current_frid != 0 && frequencies.value(i).id(QStringLiteral("frid")) == current_frid)
            current_frid = keys.frequencies.value(i);
        f.values.insert(QStringLiteral("cellaid"), stored_cell(f.id(QStringLiteral("cellaid"))));
        f.values.insert(QStringLiteral("frid"), keys.frequencies.value(i));
        kept_frequencies.append(f);
    }
    // Saved frequencies stand by cell, then by pair.
    std::stable_sort(kept_frequencies.begin(), kept_frequencies.end(), [](const sheet_row& a, const sheet_row& b) {
        const auto key = [](const sheet_row& r) {
            return std::tuple{r.id(QStringLiteral("cellaid")), micro(num(r.values, "afr")), micro(num(r.values, "vfr"))};
        };
        return key(a) < key(b);
    });
    // Looked up in the staged cells, where `current_cell` still fits. In `kept_cells` the removed
    // rows are gone and the order may differ, so there the same index could mean another cell.
    const qint64 current_id = current_cell >= 0 && current_cell < s.cells.size() ? s.cells.at(current_cell).id(QStringLiteral("cellaid")) : 0;
    cells = kept_cells;
    frequencies = kept_frequencies;
    QList<sheet_row> kept_links;
    for (sheet_row l : s.links)
        if (!l.removed && l.id(QStringLiteral("ellen_sid")) != 0) {
            l.values.insert(QStringLiteral("siteid"), siteid);
            kept_links.append(l);
        }
    links = kept_links;
    // The first cell is the fallback when the one that was current has been removed.
    int again = cells.isEmpty() ? -1 : 0;
    for (int i = 0; i < cells.size(); ++i)
        if (cells.at(i).id(QStringLiteral("cellaid")) == stored_cell(current_id))
            again = i;
    // The save is in; a read of what the page shows that fails is told, and it shows blank.
    if (const outcome shown = set_current_cell(again); !shown)
        tell_read_failure_after_write(shown.error());
    otmpfr = blank_of(tmpfrekvencia_def());
    // The choice goes in three steps: the frequency that was current before the save, else the
    // first one of the current cell, else a blank record.
    const QList<int> own = frequencies_of(id_of(ocella, "cellaid"));
    for (const sheet_row& f : frequencies)
        if (current_frid != 0 && f.id(QStringLiteral("frid")) == current_frid)
            otmpfr = f.values;
    if (id_of(otmpfr, "frid") == 0 && !own.isEmpty())
        otmpfr = frequencies.at(own.first()).values;
    // Waits for the choice above, whose `pid_prg` it needs. A failure is told but does not undo
    // anything, since the data is already written.
    const auto provider = session_->row_or_blank(QStringLiteral("partner"), QStringLiteral("partnerid"), id_of(otmpfr, "pid_prg"));
    if (!provider)
        tell_read_failure_after_write(provider.error());
    otmpfr_szolgaltato = provider ? *provider : session_->blank(QStringLiteral("partner"));
}

}  // namespace qaltin::station::registry
