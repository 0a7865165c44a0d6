#include "station/registry/registry_sheet.h"

#include "station/registry/field_values.h"

#include "station/registry/frequency_grid.h"

#include "station/registry/cell_power.h"
#include "station/rules/registry_rules.h"

#include "shell/app_context.h"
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

constexpr int question_timeout_ms = 25000;

constexpr int platform_rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}

const db::catalogue& work_catalogue()
{
    static const db::catalogue cat = [] {
        auto parsed = db::catalogue::parse(QStringLiteral(
            "table tmpcella\n"
            "  cellanev C 31\n  hant N 5.1\n  azimut N 6.2\n  elevacio N 6.2\n  polar C 2\n  anttelhely C 20\n"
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
        Q_ASSERT(parsed.ok());
        return *parsed;
    }();
    return cat;
}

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
    for (auto it = into.begin(); it != into.end(); ++it)
        if (from.contains(it.key()))
            it.value() = from.value(it.key());
}

QString trimmed(const QVariantMap& m, const char* field)
{
    return m.value(QString::fromLatin1(field)).toString().trimmed();
}

// Frequencies as keys compare in whole micro-megahertz, as their six decimals hold them.
qint64 micro(double mhz)
{
    return std::llround(mhz * 1e6);
}

QString frequency_text(double mhz)
{
    return QString::number(mhz, 'f', 6);
}

// The numeric value of a code as the user typed it.
double code_value(const QString& code)
{
    bool ok = false;
    const double v = code.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

QString address_text(const QVariantMap& site)
{
    QStringList parts;
    for (const char* f : {"varos", "utca", "hazszam"})
        parts << text::rtrim(site.value(QString::fromLatin1(f)).toString());
    return parts.join(QStringLiteral(", "));
}

void refuse(const QString& text, const QString& title, save_result& out, const QString& page, const QString& control)
{
    ui::message(text, ui::msg_warning, title);
    out.focus = save_focus{page, control};
}

bool confirmed(const QString& text)
{
    return ui::message(text, ui::mb_icon_warning + ui::mb_yes_no, QStringLiteral("Megerősítés"), question_timeout_ms)
           == ui::id_yes;
}

}  // namespace

// ---- colours and layouts

const QList<int>& a_rgbhatter()
{
    static const QList<int> colours{platform_rgb(255, 255, 255), platform_rgb(128, 255, 255), platform_rgb(255, 128, 128),
                                    platform_rgb(128, 128, 255), platform_rgb(128, 128, 192), platform_rgb(0, 255, 64),
                                    platform_rgb(255, 128, 255), platform_rgb(0, 128, 255)};
    return colours;
}

int loaded_cell_colour(int k)
{
    return k % 8 + 1;
}

int new_cell_colour(qint64 temp_id)
{
    return int((-temp_id) % 8) + 1;
}

const db::table_def& tmpcella_def()
{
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
    return classes.contains(osztaly.trimmed());
}

QString adasmod_of_bandwidth(double txsavszkhz)
{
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
    out.loaded = read.error_code == 0;
    for (const ui::list_item& item : read.rows)
        out.rows.append({item.listaelem, item.itemcode});
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [](const auto& a, const auto& b) { return a.first.localeAwareCompare(b.first) < 0; });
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
        if (nets.isEmpty()) {
            out.append({p, 0, 0});
            continue;
        }
        for (qint64 n : nets) {
            QList<qint64> sites;
            if (stations) {
                const auto rows = db::read_all(db, QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid"), {n});
                if (!rows)
                    return answer::failure(rows.error());
                for (const QVariantList& row : *rows)
                    sites << row.value(0).toLongLong();
            }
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
    get_newemptyobject(QStringLiteral("ALL"));
    mark_unmodified();
}

bool registry_sheet::init()
{
    const auto net = db::read_value(db(), QStringLiteral("SELECT halozatid FROM halozat ORDER BY rowid DESC LIMIT 1"), {}, 0);
    if (!net)
        return tell_read_failure(net.error());
    const qint64 halozatid = net->toLongLong();
    qint64 siteid = 0;
    if (halozatid > 0) {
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
    if (const outcome read = loaded.load(halozatid, siteid); !read)
        return tell_read_failure(read.error());
    *this = std::move(loaded);
    return true;
}

outcome registry_sheet::load(qint64 halozatid, qint64 siteid)
{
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
    ohalozat = row(QStringLiteral("halozat"), QStringLiteral("halozatid"), halozatid);
    osite = row(QStringLiteral("site"), QStringLiteral("siteid"), siteid);
    ojarmu = session_->blank(QStringLiteral("jarmu"));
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
    if (const qint64 site = id_of(osite, "siteid"); site > 0) {
        const auto heights = db::read_all(db(), QStringLiteral("SELECT irany, heff FROM siteheff WHERE siteid = ? ORDER BY irany, rowid"), {site});
        if (!heights)
            return outcome::failure(heights.error());
        for (const QVariantList& h : *heights)
            a_siteheff.append({h.value(0).toInt(), h.value(1).toDouble()});
    }
    if (const outcome read = read_cells(); !read)
        return read;
    if (const outcome read = read_frequencies(); !read)
        return read;
    if (const outcome read = read_links(); !read)
        return read;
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
            row.values.insert(QStringLiteral("rgbhatter"), loaded_cell_colour(k++));
            cells.append(row);
        }
        std::stable_sort(cells.begin(), cells.end(),
                         [](const sheet_row& a, const sheet_row& b) { return a.id(QStringLiteral("cellaid")) < b.id(QStringLiteral("cellaid")); });
    }
    return set_current_cell(cells.isEmpty() ? -1 : 0);
}

outcome registry_sheet::set_current_cell(int index)
{
    current_cell = index;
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
    if (const outcome moved = set_current_cell(index); !moved)
        return tell_read_failure(moved.error());
    return true;
}

outcome registry_sheet::read_frequencies()
{
    frequencies.clear();
    const db::table_def& bc = session_->def(QStringLiteral("frekvencia_bc"));
    for (const sheet_row& cell : cells) {
        const qint64 cellaid = cell.id(QStringLiteral("cellaid"));
        const auto rows = db::read_all_maps(db(), QStringLiteral("SELECT * FROM frekvencia WHERE cellaid = ? ORDER BY rowid"), {cellaid});
        if (!rows)
            return outcome::failure(rows.error());
        for (const QVariantMap& stored : *rows) {
            sheet_row row{blank_of(tmpfrekvencia_def())};
            copy_common(row.values, stored);
            QVariantMap broadcast = blank_of(bc);
            const auto b = db::read_first_map(db(), QStringLiteral("SELECT * FROM frekvencia_bc WHERE frid = ? ORDER BY rowid LIMIT 1"),
                                              {stored.value(QStringLiteral("frid"))});
            if (!b)
                return outcome::failure(b.error());
            if (*b)
                broadcast.insert(**b);
            broadcast.remove(QStringLiteral("frid"));
            copy_common(row.values, broadcast);
            row.values.insert(QStringLiteral("txsavszkhz"), stored.value(QStringLiteral("txsavsz")).toDouble() / 1000);
            row.values.insert(QStringLiteral("rxsavszkhz"), stored.value(QStringLiteral("rxsavsz")).toDouble() / 1000);
            row.values.insert(QStringLiteral("rgbhatter"), cell.values.value(QStringLiteral("rgbhatter")));
            const channel_key key{micro_mhz(num(stored, "afr")), micro_mhz(num(stored, "vfr")),
                                  std::llround(num(stored, "txsavsz"))};
            const auto channel = find_channel(db(), key);
            if (!channel)
                return outcome::failure(channel.error());
            row.values.insert(QStringLiteral("csatnev"), *channel ? (*channel)->csatnev : QString());
            frequencies.append(row);
        }
    }
    otmpfr = blank_of(tmpfrekvencia_def());
    const qint64 current = id_of(ocella, "cellaid");
    for (const sheet_row& f : frequencies)
        if (f.id(QStringLiteral("cellaid")) == current) {
            otmpfr = f.values;
            break;
        }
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
                v.insert(QStringLiteral("ellen_sid"), 0);
            }
        } else {
            for (int i = 1; i <= 4; ++i)
                v.insert(QStringList{QString(), QStringLiteral("partnerkod"), QStringLiteral("halozatkod"),
                                     QStringLiteral("okiratszam"), QStringLiteral("allomaskod")}[i],
                         link.value(i));
            v.insert(QStringLiteral("ellen_sid"), other);
        }
        links.append(row);
    }
    return {};
}

void registry_sheet::get_newemptyobject(const QString& muvelet)
{
    const QDate today = QDate::currentDate();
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
    move_current_cell(-1);
    otmpfr = blank_of(tmpfrekvencia_def());
}

QString registry_sheet::snapshot() const
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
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
    cells[index].removed = true;
    for (int f : frequencies_of(cells.at(index).id(QStringLiteral("cellaid")))) {
        frequencies[f].removed = true;
        frequencies[f].values.insert(QStringLiteral("cellaid"), removed_id);
    }
    if (current_cell == index)
        chk_empty_tmpcella();
}

// ---- deletion and defaults

namespace {

// The coordination rows of the frequencies that `frequencies` (a query of frid) names, run
// before those frequencies are deleted: they go with the last frequency that names their id
// (a copied station's frequencies share it) unless a coordination record names it too.
bool delete_coordination(const db::database& d, const QString& frequencies, const QVariantList& binds)
{
    return bool(d.exec(QStringLiteral("DELETE FROM frekkoord WHERE koordallid > 0 "
                                      "AND koordallid IN (SELECT koordallid FROM frekvencia WHERE frid IN (%1)) "
                                      "AND NOT EXISTS (SELECT 1 FROM frekvencia o WHERE o.koordallid = frekkoord.koordallid "
                                      "AND o.frid NOT IN (%1)) "
                                      "AND NOT EXISTS (SELECT 1 FROM koordall k WHERE k.koordallid = frekkoord.koordallid)")
                           .arg(frequencies),
                       binds + binds));
}

}  // namespace

bool registry_sheet::delete_site(qint64 siteid)
{
    if (siteid <= 0)
        return false;
    const db::database& d = db();
    db::transaction tx(d);
    bool ok = tx.active();
    const auto run = [&](const QString& sql) { ok = ok && bool(d.exec(sql, {siteid})); };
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
    if (!ok || !tx.commit()) {
        ui::message(QStringLiteral("Nem sikerült törölni az állomást, az adatbázis változatlan maradt.") + crlf + d.last_error(),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    return true;
}

bool registry_sheet::chk_empty_tmpcella()
{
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
    const qint64 id = any && first < 0 ? first - 1 : -1;
    sheet_row row{blank_of(tmpcella_def())};
    row.values.insert(QStringLiteral("siteid"), osite.value(QStringLiteral("siteid")));
    row.values.insert(QStringLiteral("hant"), 2);
    row.values.insert(QStringLiteral("polar"), QStringLiteral("V"));
    row.values.insert(QStringLiteral("pado"), -999.99);
    row.values.insert(QStringLiteral("erp"), -999.99);
    row.values.insert(QStringLiteral("cellaid"), id);
    row.values.insert(QStringLiteral("rgbhatter"), new_cell_colour(id));
    // Cells stay in id order: the newest (lowest id) first.
    qsizetype at = 0;
    while (at < cells.size() && cells.at(at).id(QStringLiteral("cellaid")) < id)
        ++at;
    cells.insert(at, row);
    move_current_cell(int(at));
    return true;
}

void registry_sheet::fill_site_from_ber()
{
    const bool has_characteristic = !trimmed(osite, "txadasmod").isEmpty() || num(osite, "txsavszkhz") != 0
                                    || num(osite, "rxsavszkhz") != 0 || !trimmed(osite, "atvsebesseg").isEmpty();
    int answer = ui::id_no;
    if (has_characteristic) {
        answer = ui::message(QStringLiteral("Az állomáshoz már van kitöltve néhány berendezés jellemző.") + crlf
                                 + QStringLiteral("Mit tegyek, felülírjam a kiválasztott berendezés adataival?") + crlf
                                 + QStringLiteral("Yes- felülírás,  No- csak az üres mezőket töltöm ki,  Cancel- Nem töltöm át a berendezés adatokat."),
                             ui::mb_yes_no_cancel + ui::mb_icon_question + ui::mb_default_second, QStringLiteral("Figyelem"));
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
    if (id_of(oberendezes, "antid") > 0)
        fill_cellaant_from_berant();
}

bool registry_sheet::fill_cellaant_from_berant()
{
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
                cell.insert(QStringLiteral("txcsill"), -gain);
                cell.insert(QStringLiteral("rxcsill"), -gain);
            }
            if (!QStringLiteral("FRFG").contains(osite.value(QStringLiteral("osztaly")).toString().leftJustified(2, u' ').left(2))) {
                const double pado = num(oberendezes, "pado_default");
                cell.insert(QStringLiteral("pado"), pado);
                cell.insert(QStringLiteral("erp"), text::round_to(pado - num(cell, "txcsill"), 2));
            }
        }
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

namespace {

// What the checks and questions decided, before anything is written.
struct save_plan {
    bool network_new = false;
    enum class vehicle_action { none, remove, insert, update } vehicle = vehicle_action::none;
    bool station_empty = false;  // nothing entered: network and vehicle only
    bool station_new = false;
};

const char* const line_network_ok = "Hálózat adatai mentve.";
const char* const line_network_failed = "Hálózat adatokat nem mentettem el hiba vagy megszakítás miatt.";
const char* const line_vehicle_ok = "Jármű adatai mentve.";
const char* const line_vehicle_failed = "Jármű adatokat nem mentettem el kitöltetlenség vagy megszakítás miatt.";
const char* const line_station_ok = "Állomás adatai mentve.";
const char* const line_station_failed = "Állomás adatokat nem mentettem el kitöltetlenség vagy megszakítás miatt.";
const char* const line_heff_ok = "Állomás heff adatai mentve.";
const char* const line_links_ok = "Állomás kapcsolatok adatai mentve.";
const char* const line_cells_ok = "Állomás cella adatai mentve.";
const char* const line_cells_failed = "Állomás cella adatait nem mentettem el kitöltetlenség vagy megszakítás miatt.";
const char* const line_freq_ok = "Állomás frekvencia adatai mentve.";
const char* const line_freq_failed = "Állomás frekvencia adatait nem mentettem el kitöltetlenség vagy megszakítás miatt.";
const char* const line_reverted = "A mentést visszavontam, az adatbázis változatlan maradt.";

class summary_text {
public:
    void add(const char* line) { add(QString::fromUtf8(line)); }
    void add(const QString& line)
    {
        if (!text_.isEmpty())
            text_ += crlf;
        text_ += line;
    }
    const QString& text() const { return text_; }

private:
    QString text_;
};

bool is_mobile_vehicle_service(const QString& service)
{
    return service == u"5" || service == u"8";
}

bool vehicle_entered(const QVariantMap& v)
{
    for (const char* f : {"ai_call", "ai_nat", "sh_name", "sh_ship_type", "sh_ship_class"})
        if (!trimmed(v, f).isEmpty())
            return true;
    return id_of(v, "jarmuid") != 0;
}

}  // namespace

save_result registry_sheet::adatmentes(const shell::dolgozo& worker)
{
    save_result out;
    summary_text summary;
    const auto stop = [&](const char* failed_line, int code, const QString& title, int timeout = 0) {
        summary.add(failed_line);
        summary.add(line_reverted);
        out.summary = summary.text();
        ui::message(out.summary, code, title, timeout);
        return out;
    };
    // The network's failure line stands after an empty line.
    const auto stop_network = [&] {
        out.summary = crlf + QString::fromUtf8(line_network_failed) + crlf + QString::fromUtf8(line_reverted);
        ui::message(out.summary, ui::msg_warning, QStringLiteral("Figyelem"));
        return out;
    };

    if (!shell::check_modify_right(worker))
        return out;
    QStringList polars;
    for (const sheet_row& c : cells)
        if (!c.removed)
            polars << c.values.value(QStringLiteral("polar")).toString();
    rules::antpolar_context polar_ctx;
    polar_ctx.cell_polars = &polars;
    if (const auto polar = rules::qev_check_antpolar(QString(), QStringLiteral("w"), QStringLiteral("C"), polar_ctx); !polar.ok) {
        out.focus = save_focus{QStringLiteral("pg_cella"), QStringLiteral("grd_cella")};
        return out;
    }

    // ---- checks and questions, nothing written yet
    save_plan plan;
    QVariantMap net = ohalozat;
    QVariantMap site = osite;
    QVariantMap vehicle = ojarmu;
    QList<sheet_row> new_cells = cells;
    QList<sheet_row> new_frequencies = frequencies;
    QList<sheet_row> new_links = links;

    static const std::pair<const char*, const char*> net_required[] = {
        {"halozatkod", "Nem lehet üresen hagyni a hálózatkódot!"},
        {"okiratszam", "Nem lehet üresen hagyni az okiratszám mezőt!"},
        {"pid_tulaj", "A hálózat tulajdonosát kötelező megadni!"},
        {"szolgalat", "Nem lehet üresen hagyni a szolgálat kódját!"},
        {"alszolgalat", "Nem lehet üresen hagyni az alszolgálat kódját!"}};
    for (const auto& [field, message] : net_required) {
        const bool missing = QLatin1String(field) == QLatin1String("pid_tulaj") ? id_of(net, field) < 1 : trimmed(net, field).isEmpty();
        if (missing) {
            refuse(QString::fromUtf8(message), QStringLiteral("Adathiány!"), out, QStringLiteral("pg_hal"),
                   QLatin1String(field) == QLatin1String("pid_tulaj") ? QStringLiteral("ohaltulaj_nev") : QString::fromLatin1(field));
            return stop_network();
        }
    }
    // A row that cannot be looked up is not taken for a deleted one: the save stops there.
    const auto still_stored = [&](const QString& table, const QString& key_field, qint64 key) -> std::optional<bool> {
        const auto there = session_->has_row(table, key_field, key);
        if (!there) {
            ui::message(QStringLiteral("Nem sikerült elmenteni az adatokat") + crlf + there.error(), ui::msg_warning,
                        QStringLiteral("Mentési hiba"));
            return std::nullopt;
        }
        return *there;
    };
    plan.network_new = id_of(net, "halozatid") == 0;
    const auto net_stored = plan.network_new ? std::optional<bool>(false)
                                             : still_stored(QStringLiteral("halozat"), QStringLiteral("halozatid"), id_of(net, "halozatid"));
    if (!net_stored)
        return stop_network();
    if (!plan.network_new && !*net_stored) {
        if (!confirmed(QStringLiteral("Nem található ilyen azonosítóval rendelkező hálózat bejegyzés!") + crlf
                       + QStringLiteral("Igen- Új számon rögzítem,  Nem- Kilépek a rögzítésből.")))
            return stop_network();
        plan.network_new = true;
        net.insert(QStringLiteral("halozatid"), 0);
    }
    summary.add(line_network_ok);

    // The station goes with the network; a stored station of another network is copied or moved.
    const qint64 site_net = id_of(site, "halozatid");
    bool copy_station = false;
    if (id_of(site, "siteid") != 0 && site_net != 0 && (plan.network_new || site_net != id_of(net, "halozatid"))) {
        const int answer = ui::message(QStringLiteral("A hálózathoz csatolt állomást másoljam az új kódra?") + crlf
                                           + QStringLiteral("Igen- Másoljam, az eredetit változatlanul hagyjam meg;") + crlf
                                           + QStringLiteral("Nem - Ne másoljam, mozgassam és az eredetit töröljem;") + crlf
                                           + QStringLiteral("Kilép- Szakítsam meg a mentést."),
                                       ui::mb_yes_no_cancel + ui::mb_icon_question, QStringLiteral("Művelet kijelölés"));
        if (answer != ui::id_yes && answer != ui::id_no) {
            summary.add(QStringLiteral("Állomás adatok mentése előtt a felhasználó leállította a további mentést."));
            summary.add(line_reverted);
            out.summary = summary.text();
            ui::message(out.summary, ui::msg_warning, QStringLiteral("Tájékoztató"), 15000);
            return out;
        }
        copy_station = answer == ui::id_yes;
    }

    // ---- vehicle
    const QString service = text::rtrim(net.value(QStringLiteral("szolgalat")).toString());
    if (is_mobile_vehicle_service(service)) {
        if ((num(site, "eovx") > 0 || num(site, "eovy") > 0) && (!trimmed(vehicle, "sh_name").isEmpty() || !trimmed(vehicle, "ai_call").isEmpty())) {
            ui::message(QStringLiteral("Légi és a tengeri mozgószolgálat esetén nem adható meg koordináta a járművek részére.") + crlf
                            + QStringLiteral("Vagy a koordinátákat vagy a jármű adatokat törölni kell az adatok mentése előtt!") + crlf,
                        ui::msg_warning, QStringLiteral("Adat probléma"));
            return stop(line_vehicle_failed, ui::msg_warning, QStringLiteral("Figyelem"));
        }
        if (vehicle_entered(vehicle)) {
            struct required {
                const char* service;
                const char* field;
                const char* message;
                const char* control;
            };
            static const required vehicle_required[] = {
                {nullptr, "pid_tulaj", "A jármű tulajdonosát kötelező megadni!", "cont_tulaj.partnerkod"},
                {"5", "sh_name", "A hajó nevét kötelező megadni!", "cont_ship.sh_name"},
                {"5", "sh_ship_type", "A hajó típusát kötelező megadni!", "cont_ship.sh_ship_type"},
                {"8", "ai_nat", "Nem lehet üresen hagyni a regisztrációs jelet!", "cont_aero.ai_nat"},
                {"8", "ai_call", "Nem lehet üresen hagyni a hívónév mezőt!", "cont_aero.ai_call"}};
            for (const required& r : vehicle_required) {
                if (r.service && service != QLatin1String(r.service))
                    continue;
                const bool missing = r.service ? trimmed(vehicle, r.field).isEmpty() : id_of(vehicle, r.field) < 1;
                if (missing) {
                    refuse(QString::fromUtf8(r.message), QStringLiteral("Adathiány!"), out, QStringLiteral("pg_jarmu"),
                           QString::fromLatin1(r.control));
                    return stop(line_vehicle_failed, ui::msg_warning, QStringLiteral("Figyelem"));
                }
            }
            plan.vehicle = id_of(vehicle, "jarmuid") == 0 ? save_plan::vehicle_action::insert : save_plan::vehicle_action::update;
            const auto vehicle_stored = plan.vehicle == save_plan::vehicle_action::update
                                            ? still_stored(QStringLiteral("jarmu"), QStringLiteral("jarmuid"), id_of(vehicle, "jarmuid"))
                                            : std::optional<bool>(true);
            if (!vehicle_stored)
                return stop(line_vehicle_failed, ui::msg_warning, QStringLiteral("Figyelem"));
            if (!*vehicle_stored) {
                if (!confirmed(QStringLiteral("Nem található ilyen azonosítóval rendelkező jármű bejegyzés!") + crlf
                               + QStringLiteral("Igen- Új számon kerüljön rögzítésre,  Nem- A rögzítés megszakítása.")))
                    return stop(line_vehicle_failed, ui::msg_warning, QStringLiteral("Figyelem"));
                plan.vehicle = save_plan::vehicle_action::insert;
                vehicle.insert(QStringLiteral("jarmuid"), 0);
            }
        }
    } else if (id_of(vehicle, "halozatid") > 0 || id_of(vehicle, "jarmuid") > 0 || !trimmed(vehicle, "sh_name").isEmpty()
               || !trimmed(vehicle, "ai_call").isEmpty()) {
        plan.vehicle = save_plan::vehicle_action::remove;
    }
    summary.add(line_vehicle_ok);

    // ---- station
    bool any_cell = false;
    for (const sheet_row& c : new_cells)
        any_cell = any_cell || !c.removed;
    if (code_value(site.value(QStringLiteral("allomaskod")).toString()) == 0 && trimmed(site, "allomasnev").isEmpty()
        && id_of(site, "siteid") == 0 && !any_cell) {
        plan.station_empty = true;
    } else {
        if (code_value(site.value(QStringLiteral("allomaskod")).toString()) == 0) {
            refuse(QStringLiteral("Nem lehet üresen hagyni az állomáskódot!"), QStringLiteral("Adathiány!"), out,
                   QStringLiteral("pg_all"), QStringLiteral("allomaskod"));
            return stop(line_station_failed, ui::msg_warning, QStringLiteral("Figyelem"));
        }
        if (trimmed(site, "allomasnev").isEmpty()) {
            refuse(QStringLiteral("Az állomás nevét kötelező megadni!"), QStringLiteral("Adathiány!"), out, QStringLiteral("pg_all"),
                   QStringLiteral("allomasnev"));
            return stop(line_station_failed, ui::msg_warning, QStringLiteral("Figyelem"));
        }
        if (num(site, "darabszam") < 1) {
            refuse(QStringLiteral("A berendezés darabszámot kötelező megadni!"), QStringLiteral("Adathiány!"), out,
                   QStringLiteral("pg_all"), QStringLiteral("darabszam"));
            return stop(line_station_failed, ui::msg_warning, QStringLiteral("Figyelem"));
        }
        site.insert(QStringLiteral("basestation"), is_basestation(site.value(QStringLiteral("osztaly")).toString()));
        if (copy_station)
            site.insert(QStringLiteral("siteid"), 0);
        plan.station_new = id_of(site, "siteid") == 0;
        const auto site_stored = plan.station_new ? std::optional<bool>(false)
                                                  : still_stored(QStringLiteral("site"), QStringLiteral("siteid"), id_of(site, "siteid"));
        if (!site_stored)
            return stop(line_station_failed, ui::msg_warning, QStringLiteral("Figyelem"));
        if (!plan.station_new && !*site_stored) {
            if (!confirmed(QStringLiteral("Nem található ilyen azonosítóval rendelkező állomás bejegyzés!") + crlf
                           + QStringLiteral("Igen- Új számon rögzítem,  Nem- Kilépek a rögzítésből.")))
                return stop(line_station_failed, ui::msg_warning, QStringLiteral("Figyelem"));
            plan.station_new = true;
            site.insert(QStringLiteral("siteid"), 0);
        }
        // A station stored anew takes its cells and frequencies along under fresh
        // temporary ids; the rows it was made from stay with the old station.
        if (plan.station_new) {
            qint64 next = -1;
            for (const sheet_row& c : new_cells)
                if (!c.removed && c.id(QStringLiteral("cellaid")) < 0)
                    next = std::min(next, c.id(QStringLiteral("cellaid")) - 1);
            QHash<qint64, qint64> renumbered;
            for (sheet_row& c : new_cells) {
                const qint64 id = c.id(QStringLiteral("cellaid"));
                if (c.removed || id <= 0)
                    continue;
                renumbered.insert(id, next);
                c.values.insert(QStringLiteral("cellaid"), next--);
            }
            for (sheet_row& f : new_frequencies) {
                if (f.removed)
                    continue;
                const qint64 cell = f.id(QStringLiteral("cellaid"));
                if (renumbered.contains(cell)) {
                    f.values.insert(QStringLiteral("cellaid"), renumbered.value(cell));
                    f.values.insert(QStringLiteral("frid"), 0);
                }
            }
        }
        // One pair twice in a cell could only be stored once.
        QSet<QString> pairs;
        for (const sheet_row& f : new_frequencies) {
            if (f.removed)
                continue;
            const QString key = QStringLiteral("%1/%2/%3").arg(f.id(QStringLiteral("cellaid"))).arg(micro(num(f.values, "afr"))).arg(micro(num(f.values, "vfr")));
            if (pairs.contains(key)) {
                ui::message(QStringLiteral("Egy cellán belül kétszer szerepel ugyanaz a frekvenciapár!") + crlf
                                + frequency_text(num(f.values, "afr")) + QStringLiteral(" / ") + frequency_text(num(f.values, "vfr")),
                            ui::msg_warning, QStringLiteral("Figyelem"));
                out.focus = save_focus{QStringLiteral("pg_cella"), QStringLiteral("grd_freki")};
                summary.add(line_station_ok);
                summary.add(line_heff_ok);
                summary.add(line_links_ok);
                summary.add(line_cells_ok);
                return stop(line_freq_failed, ui::msg_warning, QStringLiteral("Figyelem"));
            }
            pairs.insert(key);
        }
    }

    // ---- everything is written in one transaction
    const db::database& d = db();
    const QDateTime now = QDateTime::currentDateTime();
    db::transaction tx(d);
    const auto write_failed = [&](const char* failed_line, const QString& message) {
        const QString reason = d.last_error();
        tx.rollback();
        ui::message(message + (reason.isEmpty() ? QString() : crlf + reason), ui::msg_warning, QStringLiteral("Mentési hiba"));
        return stop(failed_line, ui::msg_warning, QStringLiteral("Figyelem"));
    };
    // What the save brings in line with the sheet is read whole first: a row the read missed
    // would be stored twice or never deleted.
    const auto read_failed = [&](const char* failed_line, const QString& error) {
        tx.rollback();
        ui::message(QStringLiteral("Nem sikerült elmenteni az adatokat") + crlf + error, ui::msg_warning, QStringLiteral("Mentési hiba"));
        return stop(failed_line, ui::msg_warning, QStringLiteral("Figyelem"));
    };
    const auto without_key = [](QVariantMap m, const char* key) {
        m.remove(QString::fromLatin1(key));
        return m;
    };
    const auto registry_fields = [&](const QString& table, const QVariantMap& work) {
        QVariantMap out_row = session_->blank(table);
        for (auto it = out_row.begin(); it != out_row.end();)
            if (work.contains(it.key())) {
                it.value() = work.value(it.key());
                ++it;
            } else {
                it = out_row.erase(it);
            }
        return out_row;
    };
    if (!tx.active())
        return write_failed(line_network_failed, QStringLiteral("Nem sikerült elmenteni a hálózat adatait"));

    // Network.
    net.insert(QStringLiteral("rog_uid"), worker.uid);
    net.insert(QStringLiteral("rog_date"), now);
    const db::table_def& t_halozat = session_->def(QStringLiteral("halozat"));
    if (plan.network_new) {
        auto id = d.insert(t_halozat, without_key(net, "halozatid"));
        if (!id) {
            out.summary = crlf + QString::fromUtf8(line_network_failed) + crlf + QString::fromUtf8(line_reverted);
            const QString reason = id.error();
            tx.rollback();
            ui::message(QStringLiteral("Nem sikerült elmenteni a hálózat adatait") + crlf + reason, ui::msg_warning,
                        QStringLiteral("Mentési hiba"));
            ui::message(out.summary, ui::msg_warning, QStringLiteral("Figyelem"));
            return out;
        }
        net.insert(QStringLiteral("halozatid"), *id);
    } else if (auto up = d.update(t_halozat, without_key(net, "halozatid"), QStringLiteral("halozatid = ?"), {id_of(net, "halozatid")});
               !up) {
        out.summary = crlf + QString::fromUtf8(line_network_failed) + crlf + QString::fromUtf8(line_reverted);
        const QString reason = up.error();
        tx.rollback();
        ui::message(QStringLiteral("Nem tudtam a módosult hálózat adatokat elmenteni sikertelen zárolási művelet miatt!") + crlf + reason,
                    ui::msg_warning, QStringLiteral("Mentési hiba"));
        ui::message(out.summary, ui::msg_warning, QStringLiteral("Figyelem"));
        return out;
    }
    const qint64 halozatid = id_of(net, "halozatid");

    // Vehicle.
    const db::table_def& t_jarmu = session_->def(QStringLiteral("jarmu"));
    switch (plan.vehicle) {
    case save_plan::vehicle_action::remove:
        if (!d.exec(QStringLiteral("DELETE FROM jarmu WHERE halozatid = ?"), {halozatid}))
            return write_failed(line_vehicle_failed, QStringLiteral("Nem sikerült elmenteni a jármű adatait!"));
        vehicle = session_->blank(QStringLiteral("jarmu"));
        break;
    case save_plan::vehicle_action::insert: {
        vehicle.insert(QStringLiteral("halozatid"), halozatid);
        auto id = d.insert(t_jarmu, without_key(vehicle, "jarmuid"));
        if (!id)
            return write_failed(line_vehicle_failed, QStringLiteral("Nem sikerült elmenteni a jármű adatait!"));
        vehicle.insert(QStringLiteral("jarmuid"), *id);
        break;
    }
    case save_plan::vehicle_action::update:
        vehicle.insert(QStringLiteral("halozatid"), halozatid);
        if (!d.update(t_jarmu, without_key(vehicle, "jarmuid"), QStringLiteral("jarmuid = ?"), {id_of(vehicle, "jarmuid")}))
            return write_failed(line_vehicle_failed,
                                QStringLiteral("Nem tudtam a módosult jármű adatokat elmenteni sikertelen zárolási művelet miatt!"));
        break;
    case save_plan::vehicle_action::none: break;
    }

    QHash<qint64, qint64> cell_ids;  // temporary → stored
    QHash<int, qint64> freq_ids;     // index in new_frequencies → stored frid
    if (!plan.station_empty) {
        summary.add(line_station_ok);
        // Station.
        const db::table_def& t_site = session_->def(QStringLiteral("site"));
        site.insert(QStringLiteral("halozatid"), halozatid);
        site.insert(QStringLiteral("rog_uid"), worker.uid);
        site.insert(QStringLiteral("rog_date"), now);
        if (plan.station_new) {
            auto id = d.insert(t_site, without_key(site, "siteid"));
            if (!id)
                return write_failed(line_station_failed, QStringLiteral("Nem sikerült elmenteni az állomás adatait"));
            site.insert(QStringLiteral("siteid"), *id);
        } else if (!d.update(t_site, without_key(site, "siteid"), QStringLiteral("siteid = ?"), {id_of(site, "siteid")})) {
            return write_failed(line_station_failed,
                                QStringLiteral("Nem tudtam a módosult állomás adatokat elmenteni sikertelen zárolási művelet miatt!"));
        }
        const qint64 siteid = id_of(site, "siteid");

        // Effective heights: the stored rows are brought in line with the sheet's.
        summary.add(line_heff_ok);
        {
            QList<heff_row> left = a_siteheff;
            QList<bool> used(left.size(), false);
            const auto stored = db::read_all(d, QStringLiteral("SELECT rowid, irany, heff FROM siteheff WHERE siteid = ? ORDER BY rowid"), {siteid});
            if (!stored)
                return read_failed(line_station_failed, stored.error());
            QList<std::tuple<qint64, int, double>> rows;
            for (const QVariantList& r : *stored)
                rows.append({r.value(0).toLongLong(), r.value(1).toInt(), r.value(2).toDouble()});
            bool ok = true;
            for (const auto& [rowid, irany, heff] : rows) {
                qsizetype match = -1;
                for (qsizetype i = 0; i < left.size() && match < 0; ++i)
                    if (!used[i] && left[i].irany == irany)
                        match = i;
                if (match < 0) {
                    ok = ok && bool(d.exec(QStringLiteral("DELETE FROM siteheff WHERE rowid = ?"), {rowid}));
                    continue;
                }
                used[match] = true;
                if (text::round_to(left[match].heff, 2) != text::round_to(heff, 2))
                    ok = ok && bool(d.exec(QStringLiteral("UPDATE siteheff SET heff = ? WHERE rowid = ?"),
                                           {text::round_to(left[match].heff, 2), rowid}));
            }
            const db::table_def& t_heff = session_->def(QStringLiteral("siteheff"));
            for (qsizetype i = 0; i < left.size(); ++i)
                if (!used[i] && left[i].irany >= 0)
                    ok = ok && bool(d.insert(t_heff, {{QStringLiteral("siteid"), siteid},
                                                      {QStringLiteral("irany"), left[i].irany},
                                                      {QStringLiteral("heff"), left[i].heff}}));
            if (!ok)
                return write_failed(line_station_failed, QStringLiteral("Nem sikerült elmenteni az állomás adatait"));
        }

        // Links: one stored row per counter station (or per set of codes).
        summary.add(line_links_ok);
        {
            struct wanted {
                qint64 ellen = 0;
                QString codes[4];
                bool used = false;
                QString key() const { return codes[0] + u'|' + codes[1] + u'|' + codes[2] + u'|' + codes[3]; }
            };
            QList<wanted> want;
            for (const sheet_row& l : new_links) {
                if (l.removed)
                    continue;
                wanted w;
                w.ellen = l.id(QStringLiteral("ellen_sid"));
                const char* names[4] = {"partnerkod", "halozatkod", "okiratszam", "allomaskod"};
                for (int i = 0; i < 4; ++i)
                    w.codes[i] = text::rtrim(l.values.value(QString::fromLatin1(names[i])).toString());
                // A counter station known by its id is stored once, however often it is listed.
                bool twice = false;
                for (const wanted& o : want)
                    twice = twice || (w.ellen > 0 && o.ellen == w.ellen) || (w.ellen == -1 && o.ellen == -1 && o.key() == w.key());
                if (!twice)
                    want.append(w);
            }
            const auto stored = db::read_all(d, QStringLiteral("SELECT rowid, ellensiteid, partnerkod, halozatkod, okiratszam, allomaskod "
                                                               "FROM sitekapcsolat WHERE siteid = ? ORDER BY rowid"),
                                             {siteid});
            if (!stored)
                return read_failed(line_station_failed, stored.error());
            QList<std::pair<qint64, wanted>> rows;
            for (const QVariantList& r : *stored) {
                wanted s;
                s.ellen = r.value(1).toLongLong();
                for (int i = 0; i < 4; ++i)
                    s.codes[i] = text::rtrim(r.value(2 + i).toString());
                rows.append({r.value(0).toLongLong(), s});
            }
            bool ok = true;
            for (const auto& [rowid, s] : rows) {
                bool kept = false;
                for (wanted& w : want) {
                    if (w.used)
                        continue;
                    if ((s.ellen > 0 && w.ellen == s.ellen) || (s.ellen < 1 && w.ellen < 1 && w.key() == s.key())) {
                        w.used = true;
                        kept = true;
                        break;
                    }
                }
                if (!kept)
                    ok = ok && bool(d.exec(QStringLiteral("DELETE FROM sitekapcsolat WHERE rowid = ?"), {rowid}));
            }
            const db::table_def& t_link = session_->def(QStringLiteral("sitekapcsolat"));
            for (const wanted& w : want) {
                if (w.used)
                    continue;
                if (w.ellen > 0)
                    ok = ok && bool(d.insert(t_link, {{QStringLiteral("siteid"), siteid}, {QStringLiteral("ellensiteid"), w.ellen}}));
                else if (w.ellen == -1)
                    ok = ok && bool(d.insert(t_link, {{QStringLiteral("siteid"), siteid},
                                                      {QStringLiteral("ellensiteid"), -1},
                                                      {QStringLiteral("partnerkod"), w.codes[0]},
                                                      {QStringLiteral("halozatkod"), w.codes[1]},
                                                      {QStringLiteral("okiratszam"), w.codes[2]},
                                                      {QStringLiteral("allomaskod"), w.codes[3]}}));
            }
            if (!ok)
                return write_failed(line_station_failed, QStringLiteral("Nem sikerült elmenteni az állomás adatait"));
            for (sheet_row& l : new_links)
                if (l.id(QStringLiteral("ellen_sid")) != 0)
                    l.values.insert(QStringLiteral("siteid"), siteid);
        }

        // Cells.
        {
            const db::table_def& t_cella = session_->def(QStringLiteral("cella"));
            QHash<qint64, int> by_id;
            for (int i = 0; i < new_cells.size(); ++i)
                if (!new_cells.at(i).removed)
                    by_id.insert(new_cells.at(i).id(QStringLiteral("cellaid")), i);
            const auto stored = db::read_all(d, QStringLiteral("SELECT cellaid FROM cella WHERE siteid = ? ORDER BY rowid"), {siteid});
            if (!stored)
                return read_failed(line_cells_failed, stored.error());
            QList<qint64> stored_ids;
            for (const QVariantList& r : *stored)
                stored_ids << r.value(0).toLongLong();
            bool ok = true;
            for (qint64 id : stored_ids) {
                if (by_id.contains(id)) {
                    QVariantMap values = registry_fields(QStringLiteral("cella"), new_cells.at(by_id.value(id)).values);
                    values.remove(QStringLiteral("cellaid"));
                    values.insert(QStringLiteral("siteid"), siteid);
                    ok = ok && bool(d.update(t_cella, values, QStringLiteral("cellaid = ?"), {id}));
                } else {
                    ok = ok && delete_coordination(d, QStringLiteral("SELECT frid FROM frekvencia WHERE cellaid = ?"), {id});
                    for (const char* sql : {"DELETE FROM frekvencia_bc WHERE frid IN (SELECT frid FROM frekvencia WHERE cellaid = ?)",
                                            "DELETE FROM frekvencia WHERE cellaid = ?", "DELETE FROM cellasugarzas WHERE cellaid = ?",
                                            "DELETE FROM cella WHERE cellaid = ?"})
                        ok = ok && bool(d.exec(QString::fromLatin1(sql), {id}));
                }
            }
            if (!ok)
                return write_failed(line_cells_failed, QStringLiteral("Sikertelen mentés a cella táblában!"));
            QList<int> fresh;
            for (int i = 0; i < new_cells.size(); ++i)
                if (!new_cells.at(i).removed && new_cells.at(i).id(QStringLiteral("cellaid")) < 0)
                    fresh << i;
            std::sort(fresh.begin(), fresh.end(), [&](int a, int b) {
                return new_cells.at(a).id(QStringLiteral("cellaid")) > new_cells.at(b).id(QStringLiteral("cellaid"));
            });
            for (int i : fresh) {
                QVariantMap values = registry_fields(QStringLiteral("cella"), new_cells.at(i).values);
                values.remove(QStringLiteral("cellaid"));
                values.insert(QStringLiteral("siteid"), siteid);
                auto id = d.insert(t_cella, values);
                if (!id)
                    return write_failed(line_cells_failed, QStringLiteral("Sikertelen mentés a cella táblában!"));
                cell_ids.insert(new_cells.at(i).id(QStringLiteral("cellaid")), *id);
            }
            summary.add(line_cells_ok);
        }

        // Frequencies with their broadcast rows.
        {
            const bool broadcast = service == u"1";
            const db::table_def& t_freq = session_->def(QStringLiteral("frekvencia"));
            const db::table_def& t_bc = session_->def(QStringLiteral("frekvencia_bc"));
            const auto stored_cell = [&](const sheet_row& f) {
                const qint64 c = f.id(QStringLiteral("cellaid"));
                return cell_ids.value(c, c);
            };
            const auto frequency_values = [&](const sheet_row& f) {
                QVariantMap values = registry_fields(QStringLiteral("frekvencia"), f.values);
                values.remove(QStringLiteral("frid"));
                values.insert(QStringLiteral("cellaid"), stored_cell(f));
                values.insert(QStringLiteral("txsavsz"), std::llround(num(f.values, "txsavszkhz") * 1000));
                values.insert(QStringLiteral("rxsavsz"), std::llround(num(f.values, "rxsavszkhz") * 1000));
                return values;
            };
            const auto bc_values = [&](const sheet_row& f, qint64 frid) {
                QVariantMap values = registry_fields(QStringLiteral("frekvencia_bc"), f.values);
                values.insert(QStringLiteral("frid"), frid);
                return values;
            };
            QHash<qint64, int> by_frid;
            for (int i = 0; i < new_frequencies.size(); ++i)
                if (!new_frequencies.at(i).removed && new_frequencies.at(i).id(QStringLiteral("frid")) > 0)
                    by_frid.insert(new_frequencies.at(i).id(QStringLiteral("frid")), i);
            const auto stored = db::read_all(d, QStringLiteral("SELECT f.frid, (SELECT count(*) FROM frekvencia_bc b WHERE b.frid = f.frid) "
                                                               "FROM frekvencia f JOIN cella c ON c.cellaid = f.cellaid WHERE c.siteid = ? "
                                                               "ORDER BY f.rowid"),
                                             {siteid});
            if (!stored)
                return read_failed(line_freq_failed, stored.error());
            QList<std::pair<qint64, bool>> stored_rows;
            for (const QVariantList& r : *stored)
                stored_rows.append({r.value(0).toLongLong(), r.value(1).toInt() > 0});
            bool ok = true;
            for (const auto& [frid, has_bc] : stored_rows) {
                if (!by_frid.contains(frid)) {
                    ok = ok && delete_coordination(d, QStringLiteral("?"), {frid})
                         && bool(d.exec(QStringLiteral("DELETE FROM frekvencia_bc WHERE frid = ?"), {frid}))
                         && bool(d.exec(QStringLiteral("DELETE FROM frekvencia WHERE frid = ?"), {frid}));
                    continue;
                }
                const sheet_row& f = new_frequencies.at(by_frid.value(frid));
                ok = ok && bool(d.update(t_freq, frequency_values(f), QStringLiteral("frid = ?"), {frid}));
                if (broadcast && has_bc) {
                    QVariantMap values = bc_values(f, frid);
                    values.remove(QStringLiteral("frid"));
                    ok = ok && bool(d.update(t_bc, values, QStringLiteral("frid = ?"), {frid}));
                } else if (broadcast) {
                    ok = ok && bool(d.insert(t_bc, bc_values(f, frid)));
                } else if (has_bc) {
                    ok = ok && bool(d.exec(QStringLiteral("DELETE FROM frekvencia_bc WHERE frid = ?"), {frid}));
                }
                freq_ids.insert(by_frid.value(frid), frid);
            }
            if (!ok)
                return write_failed(line_freq_failed, QStringLiteral("Sikertelen mentés a frekvencia táblában!"));
            for (int i = 0; i < new_frequencies.size(); ++i) {
                const sheet_row& f = new_frequencies.at(i);
                if (f.removed || freq_ids.contains(i))
                    continue;
                const QVariantMap values = frequency_values(f);
                const auto same = db::read_first(d, QStringLiteral("SELECT frid FROM frekvencia WHERE cellaid = ? "
                                                                   "AND CAST(round(afr * 1000000) AS INTEGER) = ? "
                                                                   "AND CAST(round(vfr * 1000000) AS INTEGER) = ? LIMIT 1"),
                                                 {values.value(QStringLiteral("cellaid")), micro(num(values, "afr")), micro(num(values, "vfr"))});
                if (!same)
                    return read_failed(line_freq_failed, same.error());
                if (*same) {
                    freq_ids.insert(i, (*same)->value(0).toLongLong());
                    continue;
                }
                auto id = d.insert(t_freq, values);
                if (!id)
                    return write_failed(line_freq_failed, QStringLiteral("Sikertelen mentés a frekvencia táblában!"));
                if (broadcast && !d.insert(t_bc, bc_values(f, *id)))
                    return write_failed(line_freq_failed, QStringLiteral("Sikertelen mentés a frekvencia_bc táblában!"));
                freq_ids.insert(i, *id);
            }
            summary.add(line_freq_ok);
        }
    } else {
        summary.add(line_station_failed);
    }

    if (!tx.commit()) {
        ui::message(QStringLiteral("Nem sikerült elmenteni az adatokat") + crlf + tx.error(), ui::msg_warning,
                    QStringLiteral("Mentési hiba"));
        summary.add(line_reverted);
        out.summary = summary.text();
        ui::message(out.summary, ui::msg_warning, QStringLiteral("Figyelem"));
        return out;
    }

    // ---- the new ids reach the sheet only now
    ohalozat = net;
    ojarmu = vehicle;
    if (plan.vehicle == save_plan::vehicle_action::remove)
        ojarmutulaj = session_->blank(QStringLiteral("partner"));
    if (!plan.station_empty) {
        osite = site;
        const qint64 siteid = id_of(site, "siteid");
        QList<sheet_row> kept_cells;
        for (sheet_row& c : new_cells) {
            if (c.removed)
                continue;
            const qint64 id = c.id(QStringLiteral("cellaid"));
            c.values.insert(QStringLiteral("cellaid"), cell_ids.value(id, id));
            c.values.insert(QStringLiteral("siteid"), siteid);
            kept_cells.append(c);
        }
        std::stable_sort(kept_cells.begin(), kept_cells.end(),
                         [](const sheet_row& a, const sheet_row& b) { return a.id(QStringLiteral("cellaid")) < b.id(QStringLiteral("cellaid")); });
        QList<sheet_row> kept_frequencies;
        for (int i = 0; i < new_frequencies.size(); ++i) {
            sheet_row f = new_frequencies.at(i);
            if (f.removed || !freq_ids.contains(i))
                continue;
            const qint64 c = f.id(QStringLiteral("cellaid"));
            f.values.insert(QStringLiteral("cellaid"), cell_ids.value(c, c));
            f.values.insert(QStringLiteral("frid"), freq_ids.value(i));
            kept_frequencies.append(f);
        }
        // Saved frequencies stand by cell, then by pair.
        std::stable_sort(kept_frequencies.begin(), kept_frequencies.end(), [](const sheet_row& a, const sheet_row& b) {
            const auto key = [](const sheet_row& r) {
                return std::tuple{r.id(QStringLiteral("cellaid")), micro(num(r.values, "afr")), micro(num(r.values, "vfr"))};
            };
            return key(a) < key(b);
        });
        const qint64 current_id = current_cell >= 0 && current_cell < cells.size() ? cells.at(current_cell).id(QStringLiteral("cellaid")) : 0;
        // The current frequency stays current under its stored id.
        qint64 current_frid = id_of(otmpfr, "frid");
        for (int i = 0; i < new_frequencies.size(); ++i)
            if (!new_frequencies.at(i).removed && freq_ids.contains(i) && new_frequencies.at(i).id(QStringLiteral("frid")) == current_frid
                && current_frid != 0)
                current_frid = freq_ids.value(i);
        cells = kept_cells;
        frequencies = kept_frequencies;
        QList<sheet_row> kept_links;
        for (const sheet_row& l : new_links)
            if (!l.removed && l.id(QStringLiteral("ellen_sid")) != 0)
                kept_links.append(l);
        links = kept_links;
        int again = cells.isEmpty() ? -1 : 0;
        for (int i = 0; i < cells.size(); ++i)
            if (cells.at(i).id(QStringLiteral("cellaid")) == cell_ids.value(current_id, current_id))
                again = i;
        // The save is in; a read of what the page shows that fails is told, and it shows blank.
        if (const outcome shown = set_current_cell(again); !shown)
            tell_read_failure_after_write(shown.error());
        otmpfr = blank_of(tmpfrekvencia_def());
        const QList<int> own = frequencies_of(id_of(ocella, "cellaid"));
        for (const sheet_row& f : frequencies)
            if (current_frid != 0 && f.id(QStringLiteral("frid")) == current_frid)
                otmpfr = f.values;
        if (id_of(otmpfr, "frid") == 0 && !own.isEmpty())
            otmpfr = frequencies.at(own.first()).values;
        const auto provider = session_->row_or_blank(QStringLiteral("partner"), QStringLiteral("partnerid"), id_of(otmpfr, "pid_prg"));
        if (!provider)
            tell_read_failure_after_write(provider.error());
        otmpfr_szolgaltato = provider ? *provider : session_->blank(QStringLiteral("partner"));
    }
    mark_unmodified();
    out.saved = true;

    if (plan.station_empty) {
        out.summary = summary.text();
        ui::message(out.summary, ui::msg_info, QStringLiteral("Tájékoztató"));
        return out;
    }
    if (rules::qev_check_costcode(ohalozat.value(QStringLiteral("szolgalat")).toString(),
                                  ohalozat.value(QStringLiteral("alszolgalat")).toString(),
                                  ohalozat.value(QStringLiteral("haldijkat")).toString(),
                                  osite.value(QStringLiteral("alldijkat")).toString(),
                                  osite.value(QStringLiteral("berdijkat")).toString())) {
        summary.add(QStringLiteral("Tarifa kategóriák rendben."));
        out.summary = summary.text();
        ui::status(out.summary, 3000);
    } else {
        out.summary = summary.text() + crlf + QStringLiteral("\nTarifa kategóriák beállítása nem megfelelő!");
        ui::message(out.summary, ui::msg_warning, QStringLiteral("Figyelem"));
    }
    return out;
}

}  // namespace qaltin::station::registry
