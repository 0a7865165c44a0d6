// The cells of an imported station: a transmitter always gives a new cell, a receiver joins
// the cell of the transmitter it is paired with when its antenna agrees, else it gets a
// receive-only cell. Equipment types are found by their whole type name (letter case
// counts), antennas by the run's temporary ident or by exact name and type; what is missing
// is added with its filter curves and patterns.

#include "station/exchange/import_mapping.h"
#include "station/exchange/xml_writer_rows.h"
#include "station/rules/registry_rules.h"

#include "shell/lastkey.h"

#include "platform/message.h"
#include "platform/text/number_check.h"
#include "platform/text/text.h"

#include <cmath>

namespace qaltin::station::exchange {

using writer_rows::key;
using writer_rows::num;
using writer_rows::txt;

namespace {

constexpr double no_value = -999.99;

double round2(double v) { return text::round_to(v, 2); }
bool same_at(double a, double b, int decimals)
{
    const double f = std::pow(10.0, decimals);
    const auto x = text::rounded_integer(a * f), y = text::rounded_integer(b * f);
    return x && y ? *x == *y : a == b;
}

bool is_number(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int;
}

// Whether the row read holds each of the values as they stand: the same number (a numeric
// field gives back a whole number as an integer), else a value of the same type and equal.
bool holds(const QVariantMap& row, const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto at = row.constFind(it.key());
        if (at == row.cend())
            return false;
        if (is_number(*at) && is_number(*it) ? writer_rows::as_number(*at) != writer_rows::as_number(*it)
                                             : at->typeId() != it->typeId() || *at != *it)
            return false;
    }
    return true;
}

}  // namespace

double watts_to_dbw(double watts) { return watts > 0 ? 10 * std::log10(watts) : no_value; }

// The emission designators stand in the equipment's own emission element.
QString import_mapping::emission(const exchange_row& src, bool tx, const char* f) const
{
    const QString own = txt(src, f);
    if (!own.isEmpty())
        return own;
    // The equipment's first emission row, read once for all the designators asked of it.
    const QVariant id = src.value(tx ? "transmitterid" : "receiverid");
    if (!emission_read_ || emission_tx_ != tx || emission_id_ != id) {
        emission_row_ = ex_row(QStringLiteral("equip_emission"), ahead_sql::emission_of(tx), {id});
        // A failed read is not kept: after it nothing is read anyway.
        emission_read_ = !stopped();
        emission_tx_ = tx;
        emission_id_ = id;
    }
    return txt(emission_row_, f);
}

qint64 import_mapping::counter(const QString& name, const QString& what)
{
    // The counter is raised on the registry's connection.
    if (stopped() || !writes_stand())
        return -1;
    const qint64 id = shell::lastkeydbf_qev(registry_.prefix() + QStringLiteral("lastkeydbf"), name);
    if (id < 0)
        failed(what);
    return id;
}

// ---- cells

bool import_mapping::txrx_to_cella(const exchange_row& st)
{
    const bool old = before_2_0_0();
    auto polar = [&](const QString& code) {
        rules::antpolar_context c;
        c.where.allomaskod = txt(osite, "allomaskod");
        c.where.cellanev = txt(ocella, "cellanev");
        c.report = &log_;
        return rules::qev_check_antpolar(code, QStringLiteral("x"), QStringLiteral("C"), c).code;
    };
    auto site = [&](const char* f, const QVariant& v) { osite.set(f, v); };
    auto cell = [&](const char* f, const QVariant& v) { ocella.set(f, v); };
    auto diversity = [&](const exchange_row& src) {
        for (const auto& [flag, field] : {std::pair{"div_space", "eq_space_diversity"}, std::pair{"div_freq", "eq_freq_diversity"},
                                          std::pair{"div_angle", "eq_angle_diversity"}, std::pair{"div_pol", "eq_pol_diversity"}})
            site(flag, exchange::flag(osite, flag) || n(src, field) > 0);
    };
    auto level = [&](const exchange_row& src, const char* f) {
        if (txt(src, f).trimmed().isEmpty())
            return 0.0;
        return old ? watts_to_dbw(n(src, f)) : n(src, f) - 30;
    };
    const QString cell_what = QStringLiteral("Sikertelen cella rekord mentés!");
    const QString site_what = QStringLiteral("Sikertelen site mentés!");
    // The station's row with its texts fitted (each cut logged as each cell makes it). Most
    // rows fit as they are: then the row is the station's own, held apart only when a text was
    // cut, so that the next cell's changes to the station do not copy it.
    bool site_fitted = false;
    registry_row site_cut;
    auto fit_site = [&] {
        registry_row f = fitted(QStringLiteral("site"), osite);
        site_fitted = true;
        site_cut = f.isSharedWith(osite) ? registry_row() : std::move(f);
    };

    const QList<exchange_row> txs = group_of(network_.transmitters, st, "siteid");
    for (const exchange_row& tx : txs) {
        ocella = blank_row(QStringLiteral("cella"));
        cell("siteid", key(osite, "siteid"));
        site("txadasmod", emission(tx, true, "eqe_emi"));
        site("txsavszkhz", n(tx, "eq_rf_bwidth") / 1000);
        if (txt(osite, "atvsebesseg").trimmed().isEmpty())
            site("atvsebesseg", txt(tx, "eq_fs_transfer_capacity"));
        diversity(tx);
        const qint64 berid = berendezes_azonositas(tx, true);
        if (berid < 0)
            return false;
        site("berid", berid);

        cell("cellanev", txt(tx, "eq_equip_name"));
        cell("hant", n(tx, "eac_an_h") > -99 ? n(tx, "eac_an_h") : -99.0);
        cell("azimut", round2(n(tx, "eac_an_azi")));
        cell("elevacio", round2(n(tx, "eac_an_elev")));
        cell("polar", polar(txt(tx, "eac_an_pol")));
        cell("anttelhely", txt(tx, "eac_location"));
        cell("pado", watts_to_dbw(n(tx, "etx_eq_output")));
        cell("txdszcsill", n(tx, "eac_fi_dup_loss"));
        cell("txsszcsill", n(tx, "eac_fi_band_loss"));
        const double feeding = n(tx, "eac_feeding_loss");
        if (old) {
            cell("kabelcsill", feeding < 0 ? 0.0 : feeding);
            cell("txcsill", feeding > -99.9 ? feeding : -99.9);
        } else {
            cell("kabelcsill", feeding > -99.9 ? feeding : -99.9);
            cell("txcsill", n(tx, "etx_tot_att") > -99.9 ? n(tx, "etx_tot_att") : -99.9);
        }
        cell("erp", watts_to_dbw(n(tx, "etx_pow")));
        cell("erpatlag", n(tx, "etx_pow_average"));
        cell("erp_hor", watts_to_dbw(n(tx, "etx_pow_h")));
        cell("erp_ver", watts_to_dbw(n(tx, "etx_pow_v")));
        cell("kabeltipus", txt(tx, "eac_feeder_line_type"));
        cell("kabelhossz", whole(tx, "eac_feeder_len", "kabelhossz", 1, false));
        copy_texts(ocella, tx, {{"txeq_com", "eq_comment"}, {"txeac_com", "eac_comment"},
                    {"txeac_comi", "eac_comment_intern"}});
        site("berdijkat", txt(tx, "eq_cseq_category"));
        site("bermegj", txt(tx, "eqp_comment"));
        // Maritime and aeronautical networks give the power only as radiated.
        static const QStringList radiated_only = {QStringLiteral("5"), QStringLiteral("8")};
        if (radiated_only.contains(text::rtrim(txt(ohalozat, "szolgalat")).trimmed()) && num(ocella, "pado") < -99 &&
            num(ocella, "erp") > -99)
            cell("pado", num(ocella, "erp"));
        const qint64 antid = antenna_azonositas(QStringLiteral("transmitter"), tx);
        if (antid < 0)
            return false;
        cell("antid", antid);
        cell("qortxid", whole(tx, "eq_internal_ident", "qortxid", 1, false));

        copy_texts(osite, tx, {{"modtipusa", "eq_modulation"}, {"tv_prec_offset", "eq_tv_prec_offset"},
                    {"tv_offset", "eq_tv_off"}});
        site("tv_offset_freq", n(tx, "eq_tv_off_freq"));
        site("analog", txt(tx, "eq_analog_or_digital").trimmed());
        site("tv_power_ratio1", n(tx, "eq_tv_power_ratio"));
        site("tv_power_ratio2", n(tx, "eq_tv_power_ratio2"));
        copy_texts(osite, tx, {{"tv_color_sys", "eq_tv_color_sys"}, {"tv_sys", "eq_tv_sys"},
                    {"tv_sec_sound_sys", "eq_tv_sec_sound_sys"}});
        site("tv_hangv1_emi", emission(tx, true, "eqe_emi_carrier1"));
        site("tv_hangv2_emi", emission(tx, true, "eqe_emi_carrier2"));
        const exchange_row detail =
            ex_row(QStringLiteral("equip_detail"), ahead_sql::equipment_detail(), {tx.value("transmitterid")});
        if (!detail.isEmpty())
            site("bergyariszam", txt(detail, "ed_equip_sn"));
        copy_texts(osite, tx, {{"rendeltetes", "eqp_eq_purpose"}, {"transtype", "eq_trans_type"},
                    {"standbymode", "eq_standby_mode"}, {"frsav", "eq_freq_band"}});

        const qint64 cellaid = insert(QStringLiteral("cella"), ocella, cell_what);
        if (cellaid <= 0)
            return false;
        know_cell(cellaid);
        cell("cellaid", cellaid);
        fit_site();
        transmitter_sites_.insert(key(tx, "_rowid"), key(osite, "siteid"));
        tx_equipment_ = text::rtrim(txt(tx, "eqp_equip_name"));
        if (!txfreq_to_frekvencia(tx))
            return false;
    }

    const QList<exchange_row> rxs = group_of(network_.receivers, st, "siteid");
    for (const exchange_row& rx : rxs) {
        ocella.clear();
        // The receiver's frequencies; the first that a transmitter's cell took names the cell
        // the receiver joins.
        const QList<exchange_row> freqs = group_of(network_.received, rx, "receiverid");
        qint64 paired = 0;
        for (const exchange_row& f : freqs)
            if (const qint64 c = cell_of(f); c > 0) {
                paired = c;
                break;
            }
        if (paired > 0) {
            const QVariantMap joined = reg_row(QStringLiteral("cella"),
                                               QStringLiteral("SELECT * FROM cella WHERE cellaid = ?"), {paired});
            const bool agrees = !joined.isEmpty() &&
                                (n(rx, "eac_an_h") <= 0 || same_at(n(rx, "eac_an_h"), num(joined, "hant"), 1)) &&
                                (txt(rx, "eac_an_pol").trimmed().isEmpty() ||
                                 txt(rx, "eac_an_pol").trimmed() == txt(joined, "polar").trimmed()) &&
                                (n(rx, "eac_an_azi") <= 0 || same_at(n(rx, "eac_an_azi"), num(joined, "azimut"), 2));
            if (agrees)
                ocella = registry_row::of(fields_of(QStringLiteral("cella")), joined);
        }
        if (ocella.isEmpty()) {
            ocella = blank_row(QStringLiteral("cella"));
            cell("siteid", key(osite, "siteid"));
            cell("pado", no_value);
            cell("erp", no_value);
            cell("erpatlag", no_value);
        }
        if (txt(osite, "txadasmod").trimmed().isEmpty())
            site("txadasmod", emission(rx, false, "eqe_emi"));
        if (txt(osite, "berdijkat").trimmed().isEmpty())
            site("berdijkat", txt(rx, "eq_cseq_category"));
        site("rxsavszkhz", n(rx, "eq_rf_bwidth") / 1000);
        if (txt(osite, "atvsebesseg").trimmed().isEmpty())
            site("atvsebesseg", txt(rx, "eq_fs_transfer_capacity"));
        diversity(rx);
        site("reclev_atlag", level(rx, "erx_min_level"));
        site("reclev_min", level(rx, "erx_mpl"));
        site("ci_hosszu", n(rx, "erx_c_i"));
        site("ci_rovid", n(rx, "erx_c_i_short"));
        // The receiver's equipment type is registered even when the station has one; a
        // failure stops the file all the same.
        const qint64 berid = berendezes_azonositas(rx, false);
        if (berid < 0)
            return false;
        if (key(osite, "berid") < 1)
            site("berid", berid);

        if (txt(ocella, "cellanev").isEmpty())
            cell("cellanev", txt(rx, "eq_equip_name"));
        if (num(ocella, "hant") <= 0)
            cell("hant", n(rx, "eac_an_h") > -99 ? n(rx, "eac_an_h") : -99.0);
        if (num(ocella, "azimut") == 0)
            cell("azimut", round2(n(rx, "eac_an_azi")));
        if (num(ocella, "elevacio") == 0)
            cell("elevacio", round2(n(rx, "eac_an_elev")));
        if (txt(ocella, "polar").trimmed().isEmpty())
            cell("polar", polar(txt(rx, "eac_an_pol")));
        if (txt(ocella, "anttelhely").isEmpty())
            cell("anttelhely", txt(rx, "eac_location"));
        cell("rxdszcsill", n(rx, "eac_fi_dup_loss"));
        cell("rxsszcsill", n(rx, "eac_fi_band_loss"));
        double rxcsill = n(rx, "erx_tot_att_h44") > -99.9 ? n(rx, "erx_tot_att_h44") : -99.9;
        if (old && rxcsill == 0 && num(ocella, "txcsill") != 0)
            rxcsill = num(ocella, "txcsill");
        cell("rxcsill", rxcsill);
        if (num(ocella, "kabelcsill") == 0) {
            const double feeding = n(rx, "eac_feeding_loss");
            cell("kabelcsill", old ? (feeding < 0 ? 0.0 : feeding) : (feeding > -99 ? feeding : -99.0));
        }
        copy_texts(ocella, rx, {{"rxeq_com", "eq_comment"}, {"rxeac_com", "eac_comment"},
                    {"rxeac_comi", "eac_comment_intern"}});
        if (key(ocella, "antid") == 0) {
            const qint64 antid = antenna_azonositas(QStringLiteral("receiver"), rx);
            if (antid < 0)
                return false;
            cell("antid", antid);
        }
        cell("qorrxid", whole(rx, "eq_internal_ident", "qorrxid", 1, false));
        if (key(ocella, "cellaid") <= 0) {
            const qint64 cellaid = insert(QStringLiteral("cella"), ocella, cell_what);
            if (cellaid <= 0)
                return false;
            know_cell(cellaid);
            cell("cellaid", cellaid);
        } else if (!update(QStringLiteral("cella"), ocella, "cellaid", key(ocella, "cellaid"), cell_what)) {
            return false;
        }
        fit_site();
        receiver_sites_.insert(key(rx, "_rowid"), key(osite, "siteid"));
        if (!rxfreq_to_frekvencia(freqs))
            return false;
    }
    // The station's row as its last cell left it (with the mean of its effective heights),
    // written once: nothing of the cells reads back what they change of it. A station
    // without cells has its mean written alone.
    // A new station's row goes in here, whole, for the first time.
    if (site_fitted) {
        const registry_row& row = site_cut.isEmpty() ? osite : site_cut;
        return site_pending_ ? write_new_site(row) : update(QStringLiteral("site"), row, "siteid", key(osite, "siteid"), site_what, false);
    }
    if (site_pending_) {
        // The mean is checked as its own write of it would check it.
        if (mean_height_unwritten_) {
            const QVariantMap mean = fitted(QStringLiteral("site"), {{QStringLiteral("heffatlag"), osite.value("heffatlag")}});
            if (stopped())
                return false;
            new_site_.insert(QStringLiteral("heffatlag"), mean.value(QStringLiteral("heffatlag")));
        }
        return write_new_site(new_site_);
    }
    return !mean_height_unwritten_ ||
           update(QStringLiteral("site"), {{QStringLiteral("heffatlag"), osite.value("heffatlag")}}, "siteid", key(osite, "siteid"), site_what);
}

// ---- equipment

qint64 import_mapping::berendezes_azonositas(const exchange_row& src, bool tx)
{
    const QString name = text::rtrim(txt(src, "eqp_equip_name"));
    if (name.isEmpty())
        return 0;
    const bool old = before_2_0_0();
    const QString what = QStringLiteral("Sikertelen berendezés rekord mentés!");
    auto level = [&](const char* f) {
        // The equipment's field holds no "none" below -99.9.
        const double v = old ? watts_to_dbw(n(src, f)) : n(src, f) - 30;
        return v < -99.9 ? -99.9 : v;
    };
    auto noise = [&] { return n(src, "eq_noise_factor") > 0 ? 10 * std::log10(n(src, "eq_noise_factor")) : 0.0; };
    const QString capacity = txt(osite, "atvsebesseg").trimmed().isEmpty() ? QString() : txt(src, "eq_fs_transfer_capacity");
    // The run's rows of equipment as last read; a row the mapping changes is read again.
    QVariantMap b = equipment_.value(name);
    if (b.isEmpty()) {
        b = reg_row(QStringLiteral("berendezes"), QStringLiteral("SELECT * FROM berendezes WHERE tipus = ? ORDER BY berid LIMIT 1"),
                    {name});
        if (!b.isEmpty())
            equipment_.insert(name, b);
    }
    if (b.isEmpty()) {
        b = blank(QStringLiteral("berendezes"));
        auto set = [&](const char* f, const QVariant& v) { b.insert(writer_rows::field_name(f), v); };
        copy_texts(b, src, {{"gyarto", "eqp_equip_prod"}, {"tipus", "eqp_equip_name"}, {"azonosito", "eqp_equip_ident"},
                    {"typeofphysical", "eqp_equip_type"}, {"radregokiratszam", "eqp_type_aprov_no"}});
        set("txadasmod", emission(src, tx, "eqe_emi"));
        set("frsav", txt(src, "eq_freq_band"));
        set("modtipusa", txt(src, "eq_modulation"));
        set("frtartomany_min", n(src, "eq_freq_lo") / 1e6);
        set("frtartomany_max", n(src, "eq_freq_up") / 1e6);
        set("atvsebesseg", capacity);
        if (tx) {
            set("analog", txt(src, "eq_analog_or_digital"));
            set("txsavszkhz", n(src, "eq_rf_bwidth") / 1000);
            set("txfolyvivo", txt(src, "eq_chan_o").trimmed() == QLatin1String("1"));
            set("txteljtipus", txt(src, "etx_pow_design"));
            // No maximum power in the file is no value, not a made-up one.
            const double pmax = watts_to_dbw(n(src, "etx_max_pow_equip"));
            set("pado_max", pmax > -99.9 ? pmax : -99.9);
            set("frekloketkhz", n(src, "etx_freq_sweep_max") / 1000);
        } else {
            set("rxsavszkhz", n(src, "erx_band_width") / 1000);
            set("rxvedelem", n(src, "erx_c_i"));
            set("rxzajtenyezo", noise());
        }
        const qint64 id = insert(QStringLiteral("berendezes"), b, what);
        if (id <= 0)
            return -1;
        b.insert(QStringLiteral("berid"), id);
        equipment_.remove(name);
    } else if (!tx && (num(b, "rxzajtenyezo") <= 0 || num(b, "rxvedelem") <= 0 || num(b, "rxsavszkhz") <= 0 ||
                       num(b, "reclev_min") > -50)) {
        QVariantMap up;
        up.insert(QStringLiteral("rxsavszkhz"), num(b, "rxsavszkhz") > 0 ? num(b, "rxsavszkhz") : n(src, "erx_band_width") / 1000);
        up.insert(QStringLiteral("rxvedelem"), num(b, "rxvedelem") > 0 ? num(b, "rxvedelem") : n(src, "erx_c_i"));
        up.insert(QStringLiteral("rxzajtenyezo"), num(b, "rxzajtenyezo") > 0 ? num(b, "rxzajtenyezo") : noise());
        if (!capacity.isEmpty())
            up.insert(QStringLiteral("atvsebesseg"), capacity);
        const double reclev_min = num(b, "reclev_min") < -50 ? num(b, "reclev_min") : level("erx_mpl");
        up.insert(QStringLiteral("reclev_min"), reclev_min);
        up.insert(QStringLiteral("reclev_ber103"), num(b, "reclev_ber103") < -50 ? num(b, "reclev_ber103") : reclev_min);
        // A receiver of the same type as the one before mostly gives the values the row holds
        // already: then there is nothing to write and the row read stays the row stored.
        if (!holds(b, up)) {
            equipment_.remove(name);
            if (!update(QStringLiteral("berendezes"), up, "berid", key(b, "berid"), what))
                return -1;
            for (auto it = up.cbegin(); it != up.cend(); ++it)
                b.insert(it.key(), it.value());
        }
    }

    const QString slot = tx ? QStringLiteral("szuroid_tx") : QStringLiteral("szuroid_rx");
    const qint64 berid = key(b, "berid");
    if (b.value(slot).toLongLong() > 0 || key(src, "filtersid") <= 0)
        return berid;
    const QList<exchange_row> points =
        ex_rows(QStringLiteral("filter"),
                QStringLiteral("SELECT fi_freq, fi_attenuation FROM filter WHERE filtersid = ? ORDER BY rowid"), {src.value("filtersid")});
    if (points.isEmpty())
        return berid;
    const qint64 szuroid = counter(QStringLiteral("SZUROID"), QStringLiteral("Sikertelen szűrő karakterisztika azonosító foglalás!"));
    if (szuroid < 0)
        return -1;
    equipment_.remove(name);
    if (!update(QStringLiteral("berendezes"), {{slot, szuroid}}, "berid", berid, what))
        return -1;
    for (const exchange_row& p : points) {
        if (stopped() || !writes_stand())
            return -1;
        auto id = registry_.db().insert(registry_.def(QStringLiteral("berszurokar")),
                                        {{QStringLiteral("szuroid"), szuroid}, {QStringLiteral("deltahz"), whole(p, "fi_freq", "deltahz")},
                                         {QStringLiteral("csill"), n(p, "fi_attenuation")}});
        if (!id) {
            failed(what, id.error());
            return -1;
        }
    }
    return berid;
}

// ---- antennas

qint64 import_mapping::antenna_azonositas(const QString& table, const exchange_row& src)
{
    // The antenna's name, type, ident and patterns as the row holds them now: an earlier row
    // with the same ident may have named it since it was read.
    exchange_row now;
    if (antennas_named_ > 0)
        now = ex_row(table, QStringLiteral("SELECT ean_name, ean_type, ean_ant_ident_temp, antennaid FROM %1 WHERE rowid = ?").arg(table),
                     {src.value("_rowid")});
    const exchange_row& named = now.isEmpty() ? src : now;
    const QString name = text::rtrim(txt(named, "ean_name")), type = text::rtrim(txt(named, "ean_type"));
    const QString ident = text::rtrim(txt(named, "ean_ant_ident_temp"));
    if (name.isEmpty() && type.isEmpty() && ident.isEmpty())
        return 0;
    const QString what = QStringLiteral("Sikertelen antenna rekord mentés!");
    QVariantMap ant;
    if (!ident.isEmpty())
        if (const aimpant_row* r = aimpant_.find(ident))
            ant = antenna_row(QStringLiteral("SELECT * FROM antenna WHERE antid = ?"), {text::numeric_value(r->antid)});
    auto remember = [&] {
        if (ident.isEmpty())
            return;
        const int i = aimpant_.aimpant_inc_ndatacnt() - 1;
        aimpant_.rows[i] = {ident, text::rtrim(txt(ant, "nev")), text::rtrim(txt(ant, "tipus")), QString::number(key(ant, "antid"))};
        fill_sptxrx_antnametype_where_eanantidtemp(ident, name, type, key(named, "antennaid"));
    };
    if (ant.isEmpty()) {
        if (!name.isEmpty() || !type.isEmpty())
            ant = antenna_row(QStringLiteral("SELECT * FROM antenna WHERE nev = ? AND tipus = ? ORDER BY antid LIMIT 1"), {name, type});
        if (ant.isEmpty()) {
            ant = blank(QStringLiteral("antenna"));
            auto set = [&](const char* f, const QVariant& v) { ant.insert(writer_rows::field_name(f), v); };
            rules::antpolar_context c;
            c.where.allomaskod = txt(osite, "allomaskod");
            c.where.antenna_nev = name;
            c.where.antenna_tipus = type;
            c.report = &log_;
            copy_texts(ant, named, {{"nev", "ean_name"}, {"tipus", "ean_type"}});
            copy_texts(ant, src, {{"gyarto", "ean_manufacture"}});
            set("iranyitott", txt(src, "ean_an_dir").startsWith(u'D') ? QStringLiteral("D") : QStringLiteral("ND"));
            set("polar", rules::qev_check_antpolar(txt(src, "eac_an_pol"), QStringLiteral("x"), QStringLiteral("A"), c).code);
            set("nysz_hor", n(src, "ean_h_beamwdth"));
            set("nysz_ver", n(src, "ean_v_beamwdth"));
            set("nyereseg", n(src, "ean_gain"));
            set("rel_dbd", text::rtrim(txt(src, "ean_ref_ant")) == QLatin1String("E"));
            set("ehviszony", n(src, "ean_back_rad_att"));
            set("frek_min", n(src, "ean_freq_range_min") / 1e6);
            set("frek_max", n(src, "ean_freq_range_max") / 1e6);
            set("azimod_from", n(src, "ean_op_azi_ang_from_max"));
            set("azimod_to", n(src, "ean_op_azi_ang_to_max"));
            set("antjellege", antjellege_xmldbc_to_mydbc(txt(src, "ean_rad_elem_type")));
            set("emeletszam", n(src, "ean_element_no_ver"));
            copy_texts(ant, src, {{"megjegyzes", "ean_comment"}, {"vakod_hor", "ean_code_hor"},
                        {"vakod_ver", "ean_code_ver"}});
            antennas_.clear();
            const qint64 id = insert(QStringLiteral("antenna"), ant, what);
            if (id <= 0)
                return -1;
            ant.insert(QStringLiteral("antid"), id);
        }
        remember();
    }

    const qint64 antid = key(ant, "antid");
    const qint64 patterns = key(named, "antennaid");
    if (patterns <= 0)
        return antid;
    bool made = false;
    const QList<std::pair<const char*, QStringList>> slots = {{"irkarid_hor", {QStringLiteral("HH")}},
                                                             {"irkarid_ver", {QStringLiteral("VV")}},
                                                             {"irkarid_cross", {QStringLiteral("HV"), QStringLiteral("VH")}}};
    for (const auto& [slot, types] : slots) {
        if (key(ant, slot) >= 1)
            continue;
        for (const QString& t : types) {
            if (!has_pattern(patterns, t))
                continue;
            const qint64 irkarid = antenna_pattern_to_antennairkar(patterns, t);
            if (irkarid < 0)
                return -1;
            ant.insert(writer_rows::field_name(slot), irkarid);
            made = true;
            break;
        }
    }
    if (made)
        antennas_.clear();
    if (made && !update(QStringLiteral("antenna"),
                        {{QStringLiteral("irkarid_hor"), ant.value("irkarid_hor")},
                         {QStringLiteral("irkarid_ver"), ant.value("irkarid_ver")},
                         {QStringLiteral("irkarid_cross"), ant.value("irkarid_cross")}},
                        "antid", antid, what))
        return -1;
    return antid;
}

QVariantMap import_mapping::antenna_row(const QString& sql, const QVariantList& binds)
{
    // The run's antennas as last read, by the query and its values: antennas are few and
    // named again and again. Any antenna the mapping adds or changes drops them all.
    QString key = sql;
    for (const QVariant& b : binds) {
        const QString value = b.toString();
        key += u'|' + QString::number(value.size()) + u':' + value;  // each value whole, whatever it holds
    }
    if (const auto known = antennas_.constFind(key); known != antennas_.cend())
        return *known;
    const QVariantMap row = reg_row(QStringLiteral("antenna"), sql, binds);
    if (!stopped())
        antennas_.insert(key, row);
    return row;
}

bool import_mapping::has_pattern(qint64 antennaid, const QString& type)
{
    // The kinds a registry antenna takes (horizontal, vertical, the two crossed ones), each a
    // bit; the file's antennas that have any, read once for the run as the exchange database
    // compares them: a whole-number antenna and a type of the same letters.
    const QStringList& kinds = pattern_kinds();
    const qsizetype bit = kinds.indexOf(type);
    if (bit < 0)
        return !ex_row(QStringLiteral("antenna_pattern"),
                       QStringLiteral("SELECT 1 AS x FROM antenna_pattern WHERE antennaid = ? AND eap_type = ? LIMIT 1"), {antennaid, type})
                    .isEmpty();
    // The network's rows read ahead came with the kinds of the antennas they name; an antenna
    // named from elsewhere (by an earlier one of the same ident) is looked for in them all.
    if (!patterns_read_ && network_read_ahead_ && network_.pattern_kinds_read)
        if (const auto known = network_.pattern_kinds.constFind(antennaid); known != network_.pattern_kinds.cend())
            return (*known >> bit) & 1u;
    if (!patterns_read_ && !stopped()) {
        patterns_read_ = true;
        // Every row is looked at here rather than made distinct by the engine, which would
        // build an index of all the file's pattern points for it.
        const outcome read = exchange_.read(
            QStringLiteral("SELECT antennaid, eap_type FROM antenna_pattern WHERE typeof(antennaid) = 'integer'"), {},
            [&](const db::row_view& q) {
                if (const qsizetype kind = kinds.indexOf(q.value(1).toString()); kind >= 0)
                    pattern_kinds_[q.value(0).toLongLong()] |= quint8(1u << kind);
            });
        if (!read)
            stop(writer_rows::read_failed(QStringLiteral("antenna_pattern"), read.error()));
    }
    return (pattern_kinds_.value(antennaid) >> bit) & 1u;
}

qint64 import_mapping::antenna_pattern_to_antennairkar(qint64 antennaid, const QString& type)
{
    const qint64 irkarid =
        counter(QStringLiteral("IRKARID"), QStringLiteral("Sikertelen antenna iránykarakterisztika azonosító foglalás!"));
    if (irkarid < 0)
        return -1;
    const QList<exchange_row> points = ex_rows(QStringLiteral("antenna_pattern"),
        QStringLiteral("SELECT eap_angle, eap_attenuation FROM antenna_pattern WHERE antennaid = ? AND eap_type = ? ORDER BY rowid"),
        {antennaid, type});
    for (const exchange_row& p : points) {
        if (stopped() || !writes_stand())
            return -1;
        auto id = registry_.db().insert(registry_.def(QStringLiteral("antennairkar")),
                                        {{QStringLiteral("irkarid"), irkarid}, {QStringLiteral("irany"), n(p, "eap_angle")},
                                         {QStringLiteral("csill"), n(p, "eap_attenuation")}});
        if (!id) {
            failed(QStringLiteral("Sikertelen antenna rekord mentés!"), id.error());
            return -1;
        }
    }
    return irkarid;
}

}  // namespace qaltin::station::exchange
