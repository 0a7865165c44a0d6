// The frequencies of an imported cell (the file's hertz as the registry's megahertz, a
// transmit frequency paired with its receive frequency through `related`, broadcast extras
// and coordination records), the usage codes, and the links between stations once all
// networks of the file stand. Frequencies are compared as whole hertz.

#include "station/exchange/import_mapping.h"
#include "station/exchange/xml_writer_rows.h"

#include "platform/message.h"
#include "platform/text/number_check.h"
#include "platform/text/text.h"

#include <cmath>
#include <limits>

namespace qaltin::station::exchange {

using writer_rows::key;
using writer_rows::num;
using writer_rows::txt;

namespace {

// A stored frequency beyond any integer of hertz matches no frequency of a file.
qint64 hertz_of_mhz(double mhz) { return text::rounded_integer(mhz * 1e6).value_or(std::numeric_limits<qint64>::min()); }

// The stations that hold a central role in a link.
bool central(const QString& osztaly)
{
    // The code is trimmed before the comparison, so a padded "FB " counts as central. Case
    // matters, and an empty code is not central.
    static const QStringList classes = {QStringLiteral("FB"), QStringLiteral("FS"), QStringLiteral("FG"), QStringLiteral("FH")};
    return classes.contains(osztaly.trimmed());
}

// hhmm as the registry's hours.minutes.
double hours_of(const QString& hhmm) { return text::numeric_value(hhmm) / 100; }

}  // namespace

// Codes 1, 2 and 3 change places (1 gives 2, 2 gives 3, 3 gives 1), while 4 to 6 keep their value.
// The fraction is dropped first, so 2.7 is handled as 2.
int frhj_of_code(double code, int service)
{
    // A code no integer holds is an unknown code.
    const qint64 whole_code = text::truncated_integer(code).value_or(0);
    switch (whole_code) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 1;
    case 4:
    case 5:
    case 6: return static_cast<int>(whole_code);
    // An unknown code still counts as usage 1 for services 1 to 3, and gives 0 for the others.
    default: return service >= 1 && service <= 3 ? 1 : 0;
    }
}

// Adds the log block to frhj_of_code. The equipment name serves only that block, so a caller
// without one may pass an empty text.
int import_mapping::frhj_xmldbc_to_mydbc(const exchange_row& freq, const QString& equipment)
{
    const double code = n(freq, "efl_use_type");
    const int frhj = frhj_of_code(code, service());
    // A fraction makes a code unknown here although frhj_of_code truncates it. Only unknown codes
    // that ended as 1 are logged: 3.5 is logged, while 2.5 (taken as 3) or code 9 of service 5
    // (taken as 0) passes silently.
    const bool known = code == std::floor(code) && code >= 1 && code <= 6;
    if (!known && frhj == 1) {
        log_.write(QStringLiteral("- Ismeretlen kódolású frekvencia használat!\r\n"));
        log_.write(QStringLiteral("   Transmitter.eqp_equip_name:") + equipment + QStringLiteral("\r\n"));
        log_.write(QStringLiteral("   Frequency.frequency.efl_freq=") + text::rtrim(txt(freq, "efl_freq")) + QStringLiteral("\r\n"));
        log_.write(QStringLiteral("   Kód: frequency.efl_use_type=") + txt(freq, "efl_use_type") + QStringLiteral("\r\n"));
    }
    return frhj;
}

// ---- transmit and receive frequencies

bool import_mapping::txfreq_to_frekvencia(const exchange_row& tx)
{
    // The same message serves a failed insert of the frequency, a failed update of its koordallid
    // and a failed insert of a coordination row.
    const QString what = QStringLiteral("Sikertelen frekvencia rekord mentés!");
    const qint64 cellaid = key(ocella, "cellaid");
    const QList<exchange_row> freqs = group_of(network_.transmitted, tx, "transmitterid");
    for (const exchange_row& f : freqs) {
        // Kept as whole hertz so that it can be compared exactly with stored values. A value no
        // integer holds stops the mapping, and the insert below then refuses.
        const qint64 t = whole(f, "efl_freq", "afr");
        qint64 r = 0;
        const QString related = txt(f, "related");
        if (!related.isEmpty()) {
            const QList<exchange_row> group =
                ex_rows(QStringLiteral("frequency"), ahead_sql::paired_frequencies(), {f.value("siteid"), related});
            // The row's own place in its `related` group, found by rowid. It stays -1 when the
            // group does not hold the row, and then no partner is taken.
            qsizetype pos = -1;
            for (qsizetype i = 0; i < group.size(); ++i)
                if (key(group[i], "_rowid") == key(f, "_rowid"))
                    pos = i;
            // The partner is the next row of the group, or the previous one for the last row. In a
            // pair, 0 takes 1 and 1 takes 0; in a group of three, 0 takes 1, 1 takes 2 and 2 takes
            // 1. A group of one gives -1, so the receive frequency stays 0.
            const qsizetype partner = pos + 1 < group.size() ? pos + 1 : pos - 1;
            if (pos >= 0 && partner >= 0 && partner != pos) {
                r = whole(group[partner], "efl_freq", "vfr");
                // Marks the partner as belonging to this cell. Without it rxfreq_to_frekvencia
                // would find no cell for it and might store it again as a receive-only frequency.
                frequency_cells_.insert(key(group[partner], "_rowid"), cellaid);
            }
        }
        qint64 frid = 0, koordallid = 0;
        // A null answer means the mapping does not know all the cell's frequencies, so they are
        // read from the registry. Both ways look for the same pair of transmit and receive hertz,
        // and the first match wins.
        if (const auto* known = known_frequencies(cellaid)) {
            for (const auto& s : *known)
                if (hertz_of_mhz(writer_rows::as_number(s[1])) == t && hertz_of_mhz(writer_rows::as_number(s[2])) == r) {
                    // The places in the noted row are 0 frid, 1 afr, 2 vfr and 3 koordallid.
                    frid = writer_rows::as_key(s[0]);
                    koordallid = writer_rows::as_key(s[3]);
                    break;
                }
        } else {
            for (const QVariantMap& s : reg_rows(QStringLiteral("frekvencia"),
                                                 QStringLiteral("SELECT frid, afr, vfr, koordallid FROM frekvencia WHERE cellaid = ? ORDER BY frid"),
                                                 {cellaid}))
                if (hertz_of_mhz(num(s, "afr")) == t && hertz_of_mhz(num(s, "vfr")) == r) {
                    frid = key(s, "frid");
                    koordallid = key(s, "koordallid");
                    break;
                }
        }
        // A pair the cell already has is not inserted again; it keeps its frid and can only gain
        // coordination rows below.
        if (frid == 0) {
            registry_row row = blank_row(QStringLiteral("frekvencia"));
            row.set("cellaid", cellaid);
            // Hertz to megahertz: 145500000 is stored as 145.5.
            row.set("afr", t / 1e6);
            row.set("vfr", r / 1e6);
            row.set("frhj", frhj_xmldbc_to_mydbc(f, tx_equipment_));
            // The file's single channel spacing fills both the transmit and the receive field.
            row.set("txsavsz", n(f, "efl_channel_space"));
            row.set("rxsavsz", n(f, "efl_channel_space"));
            row.set("folyvivo", txt(tx, "eq_chan_o").trimmed() == QLatin1String("1"));
            row.set("gsm_sys", txt(f, "efl_gsm_sys"));
            row.set("color_code", txt(f, "efl_color_code"));
            QVariantList stored;
            frid = insert(QStringLiteral("frekvencia"), row, what, msg_stop_import, &stored);
            if (frid <= 0)
                return false;
            // Noted as stored, so that a later frequency of the same cell with the same pair finds
            // this row instead of adding a second one.
            note_frequency(cellaid, frid, stored);
            // The broadcast row is written only together with a new frequency, so a frequency
            // found in the cell does not get a second one. Broadcast means a szolgalat beginning
            // with 1.
            if (txt(ohalozat, "szolgalat").trimmed().startsWith(u'1') && !frekvencia_bc(frid, f, tx))
                return false;
        }
        // Done for found and new rows alike, since cell_of answers from this table.
        frequency_cells_.insert(key(f, "_rowid"), cellaid);

        const QList<exchange_row> coordinated =
            ex_rows(QStringLiteral("coordinated_frequency"), ahead_sql::coordinated_frequencies(), {f.value("frekvenciaid")});
        if (coordinated.isEmpty())
            continue;
        // All coordination rows of a frequency hang on one koordallid. One the row already has is
        // reused; otherwise one is drawn and written back. The row noted at its insert still holds
        // the old value, so the cell's notes are dropped, or a later match would draw another
        // identifier.
        if (koordallid == 0) {
            koordallid = counter(QStringLiteral("KOORDALLID"), QStringLiteral("Sikertelen koordinációs azonosító foglalás!"));
            // The cell's frequencies are read from here on.
            given_frequencies_.remove(cellaid);
            // A negative counter value is a failure. The identifier must stand in the frequency's
            // row before coordination rows refer to it.
            if (koordallid < 0 || !update(QStringLiteral("frekvencia"), {{QStringLiteral("koordallid"), koordallid}}, "frid", frid, what))
                return false;
        }
        for (const exchange_row& c : coordinated) {
            registry_row row = blank_row(QStringLiteral("frekkoord"));
            row.set("koordallid", koordallid);
            row.set("frektipus", QStringLiteral("T"));
            row.set("koordstart", date(c, "cof_dat"));
            row.set("ubedate", date(c, "cof_use_date"));
            row.set("koordend", date(c, "cof_fin"));
            row.set("rel_orszag", txt(c, "cof_country"));
            row.set("eredmeny", txt(c, "cof_status"));
            row.set("megjegyzes", txt(c, "cof_comment"));
            if (insert(QStringLiteral("frekkoord"), row, what) <= 0)
                return false;
        }
    }
    return true;
}

// Writes the broadcast extras under the frid of a frequency just inserted. The transmitter row is
// needed only for its filter mask; the other values come from the frequency and its programme
// provider's address.
bool import_mapping::frekvencia_bc(qint64 frid, const exchange_row& f, const exchange_row& tx)
{
    registry_row bc = blank_row(QStringLiteral("frekvencia_bc"));
    // The frequencies set through this are divided by 1e6. The time delay is multiplied by 1e6 and
    // rounded instead, so 0.000125 becomes 125.
    auto set = [&](const char* field, const QVariant& v) { bc.set(field, v); };
    set("frid", frid);
    set("ref_freq", n(f, "efl_ref_freq") / 1e6);
    set("tv_hangv1", n(f, "efl_tv_sound_carrier") / 1e6);
    set("tv_hangv2", n(f, "efl_tv_sound_carrier2") / 1e6);
    set("timedelay", whole(f, "efl_time_delay", "timedelay", 1e6));
    copy_texts(bc, f, {{"channel", "efl_channel"}, {"tsid", "efl_stream_id"}, {"hang_mo_st", "efl_sound_mo_st"}});
    // The first and last four characters are the start and the end: "0630-2200" gives 6.3 and 22,
    // where 6.3 means 6 hours 30 minutes. Trailing blanks are cut first because the end is taken
    // from the right. An empty text leaves both fields as the blank row has them.
    const QString hours = text::rtrim(txt(f, "efl_op_hour"));
    if (!hours.isEmpty()) {
        set("mido_from", hours_of(hours.left(4)));
        set("mido_to", hours_of(hours.right(4)));
    }
    set("or_h_szam", txt(f, "efl_decision_no"));
    set("or_h_datum", date(f, "efl_decision_date"));
    set("or_sz_from", date(f, "efl_prg_prov_contract_date"));
    set("or_sz_to", date(f, "efl_prg_prov_cancel_date"));
    copy_texts(bc, f, {{"prg_nev", "efl_prg"}, {"prg_nev2", "efl_prg_opt"}, {"rds_pikod", "efl_rds_pi"},
                {"rds_pikod2", "efl_rds_pi_opt"}, {"prg_range", "efl_prg_range"}, {"prg_char", "efl_prg_character"},
                {"prg_info", "efl_prg_info"}, {"prg_nyelv", "efl_prg_lang"}, {"xserialnum", "efl_itu_ifrb_no"},
                {"xadmrefid", "efl_itu_notice_no"}, {"xplanecode", "efl_itu_plan_entry"},
                {"xassigcode", "efl_itu_assgn_code"}, {"xkorzetid", "efl_itu_adm_allot_id"},
                {"xrefpconf", "efl_itu_ref_plan_cfg"}, {"xrxmode", "efl_itu_rx_mode"}});
    if (key(tx, "filtersid") > 0) {
        // The transmitter's mask serves each of its frequencies: read once for it.
        if (mask_of_ != tx.value("filtersid") || mask_of_.isNull()) {
            mask_ = txt(ex_row(QStringLiteral("filters"), ahead_sql::spectrum_mask(), {tx.value("filtersid")}), "fide_spectrum_mask");
            // After a failed read the remembered id is cleared, so the empty mask is not taken for
            // that filter's real one.
            mask_of_ = stopped() ? QVariant() : tx.value("filtersid");
        }
        set("xtxmask", mask_);
    }
    // No provider key gives an empty address, and pid_prg then keeps its blank value.
    const qint64 provider = key(f, "adrid_musorszolg");
    const exchange_row address =
        provider > 0 ? ex_row(QStringLiteral("address"), ahead_sql::address_row(), {provider}) : exchange_row{};
    if (!address.isEmpty()) {
        // A negative answer is a failure and ends the file. A positive one means the partner is
        // now in `opartner`, from which its key is taken; zero stores no provider.
        const qint64 got = address_to_opartner(address);
        if (got < 0)
            return false;
        set("pid_prg", got > 0 ? key(opartner, "partnerid") : 0);
    }
    return insert(QStringLiteral("frekvencia_bc"), bc, QStringLiteral("Sikertelen frekvencia rekord mentés!")) > 0;
}

// The cell given in this run comes before the crt_cellaid the row holds. Callers take a result of
// 0 or less as no cell.
qint64 import_mapping::cell_of(const exchange_row& frequency) const
{
    return frequency_cells_.value(key(frequency, "_rowid"), key(frequency, "crt_cellaid"));
}

// Stores the frequencies that still have no cell as receive-only rows. The transmit frequencies
// have to be mapped first, because that pass marks the receive partners it has used.
bool import_mapping::rxfreq_to_frekvencia(const QList<exchange_row>& freqs)
{
    const qint64 cellaid = key(ocella, "cellaid");
    for (const exchange_row& f : freqs) {
        if (cell_of(f) > 0)
            continue;
        const qint64 r = whole(f, "efl_freq", "vfr");
        // Only the receive side is compared, so a transmit and receive pair already stored with
        // this vfr covers the frequency and no row is added.
        bool stored = false;
        if (const auto* known = known_frequencies(cellaid)) {
            for (const auto& s : *known)
                stored = stored || hertz_of_mhz(writer_rows::as_number(s[2])) == r;
        } else {
            for (const QVariantMap& s : reg_rows(QStringLiteral("frekvencia"),
                                                 QStringLiteral("SELECT vfr FROM frekvencia WHERE cellaid = ?"), {cellaid}))
                stored = stored || hertz_of_mhz(num(s, "vfr")) == r;
        }
        if (!stored) {
            registry_row row = blank_row(QStringLiteral("frekvencia"));
            row.set("cellaid", cellaid);
            row.set("afr", 0.0);
            row.set("vfr", r / 1e6);
            // A receive-only row has no transmitter, so the log block of an unknown code carries
            // an empty equipment name.
            row.set("frhj", frhj_xmldbc_to_mydbc(f, QString()));
            row.set("rxsavsz", n(f, "efl_channel_space"));
            row.set("gsm_sys", txt(f, "efl_gsm_sys"));
            QVariantList written;
            const qint64 frid = insert(QStringLiteral("frekvencia"), row, QStringLiteral("Sikertelen frekvencia rekord mentés!"),
                                       msg_stop_import, &written);
            if (frid <= 0)
                return false;
            // Keeps the cell's notes complete, so that the same frequency later in the list is
            // found as stored.
            note_frequency(cellaid, frid, written);
        }
        frequency_cells_.insert(key(f, "_rowid"), cellaid);
    }
    return true;
}

// ---- links

bool import_mapping::link_sites()
{
    // The first row of an id stands for it; a row the mapping did not reach has no station.
    const auto sites = [this](const QString& table, const QHash<qint64, qint64>& mapped, QHash<qint64, qint64>& by_id) {
        by_id.clear();
        const QString id = table == u"transmitter" ? QStringLiteral("transmitterid") : QStringLiteral("receiverid");
        // Table and column names cannot be bound as parameters, so they are put into the text;
        // both come from literals in this function.
        const QString sql = QStringLiteral("SELECT rowid, %1, crt_siteid FROM %2 ORDER BY rowid").arg(id, table);
        const outcome read = exchange_.read(sql, {}, [&](const db::row_view& q) {
            const qint64 of = q.value(1).toLongLong();
            // With the rows in rowid order, this check keeps the first row of each id. The station
            // is the one the mapping recorded for that rowid, else the row's crt_siteid. If rowid
            // 7 holds id 12 and was mapped to station 340, then 12 leads to 340 whatever later
            // rows of id 12 say.
            if (of > 0 && !by_id.contains(of))
                by_id.insert(of, mapped.value(q.value(0).toLongLong(), q.value(2).toLongLong()));
        });
        // This read goes to the database directly and not through ex_rows, so its failure has to
        // be reported here.
        if (!read)
            stop(writer_rows::read_failed(table, read.error()));
        return bool(read);
    };
    return !stopped() && sites(QStringLiteral("transmitter"), transmitter_sites_, sites_by_transmitter_) &&
           sites(QStringLiteral("receiver"), receiver_sites_, sites_by_receiver_);
}

// Needs the tables link_sites fills. The transmitter's station comes before the receiver's, and a
// row with neither is logged and left out. Order and duplicates are kept, because the callers take
// the first entry as one end of the link.
QList<qint64> import_mapping::sites_of_links(const QList<exchange_row>& group)
{
    QList<qint64> sites;
    for (const exchange_row& g : group) {
        const qint64 tsite = sites_by_transmitter_.value(key(g, "transmitterid"));
        const qint64 s = tsite > 0 ? tsite : sites_by_receiver_.value(key(g, "receiverid"));
        if (s > 0)
            sites.append(s);
        else
            log_.detail(5, QStringLiteral("Frequency.link azonosítóhoz nincs tx vagy rx siteid.   Link:") + txt(g, "link"));
    }
    return sites;
}

// Stores one direction only. A link already there counts as success, so several groups naming the
// same two stations leave one row.
bool import_mapping::add_link(qint64 from, qint64 to)
{
    if (!reg_row(QStringLiteral("sitekapcsolat"),
                 QStringLiteral("SELECT 1 AS x FROM sitekapcsolat WHERE siteid = ? AND ellensiteid = ? LIMIT 1"), {from, to}).isEmpty())
        return true;
    registry_row row = blank_row(QStringLiteral("sitekapcsolat"));
    row.set("siteid", from);
    row.set("ellensiteid", to);
    return insert(QStringLiteral("sitekapcsolat"), row, msg_link_not_saved) > 0;
}

// Two stations of equal standing, both central or neither, are linked in both directions.
// Otherwise one row goes from the other station to the central one: with first an FB and second of
// a class outside the list, siteid is second and ellensiteid is first.
bool import_mapping::link_rule(qint64 first, qint64 second)
{
    const bool a = central(txt(reg_row(QStringLiteral("site"),
                                       QStringLiteral("SELECT osztaly FROM site WHERE siteid = ?"), {first}), "osztaly"));
    const bool b = central(txt(reg_row(QStringLiteral("site"),
                                       QStringLiteral("SELECT osztaly FROM site WHERE siteid = ?"), {second}), "osztaly"));
    if (a == b)
        return add_link(first, second) && add_link(second, first);
    return a ? add_link(second, first) : add_link(first, second);
}

// A station id may come from the exchange row's crt_siteid and not from this run's mapping, so the
// link passes ask here before they use it.
bool import_mapping::site_exists(qint64 siteid) const
{
    return !reg_row(QStringLiteral("site"), QStringLiteral("SELECT siteid FROM site WHERE siteid = ?"), {siteid}).isEmpty();
}

bool import_mapping::links_inside()
{
    ui::status(QStringLiteral("Hálózaton belüli állomás kapcsolatok felolvasása ..."), 0);
    log_.timed(QStringLiteral("- Hálózaton belüli állomás kapcsolatok felolvasása."));
    // The tables built here also serve links_outside, which does not build them itself, so this
    // pass has to run before it.
    if (!link_sites())
        return false;
    const QList<exchange_row> all = ex_rows(QStringLiteral("frequency"),
        QStringLiteral("SELECT f.link, f.transmitterid, f.receiverid FROM frequency f WHERE coalesce(f.link, '') <> '' ORDER BY f.link, f.rowid"));
    for (qsizetype i = 0; i < all.size();) {
        // The order of the query puts equal links side by side. Row i equals itself, so the group
        // holds at least one row and the loop moves on.
        qsizetype end = i;
        while (end < all.size() && txt(all[end], "link") == txt(all[i], "link"))
            ++end;
        const QList<qint64> sites = sites_of_links(all.mid(i, end - i));
        // Moved on before the tests below, so that each `continue` goes to the next group.
        i = end;
        if (sites.size() < 2)
            continue;
        // The link joins the first station and the first one that differs from it: 12, 12, 15, 20
        // joins 12 and 15. When all are the same station, second stays 0 and nothing is linked.
        const qint64 first = sites.first();
        qint64 second = 0;
        for (const qint64 s : sites)
            if (s != first) {
                second = s;
                break;
            }
        if (second == 0 || !site_exists(first) || !site_exists(second))
            continue;
        if (!link_rule(first, second))
            return false;
    }
    return true;
}

bool import_mapping::links_outside()
{
    ui::status(QStringLiteral("Hálózaton kívüli állomás kapcsolatok felolvasása ..."), 0);
    log_.timed(QStringLiteral("- Hálózaton kívüli állomás kapcsolatok felolvasása."));
    // The left join keeps shared links without a frequency. They have no transmitter or receiver,
    // so sites_of_links logs them and gives no station.
    const QList<exchange_row> all = ex_rows(QStringLiteral("sharedlink, frequency"),
        QStringLiteral("SELECT s.id, s.licenseecode, s.networkcode, s.formerrefnumber, s.stationcode, f.efl_freq, f.link, "
                       "f.transmitterid, f.receiverid "
                       "FROM sharedlink s LEFT JOIN frequency f ON f.frekvenciaid = s.frekvenciaid "
                       "ORDER BY s.id, s.licenseecode, s.networkcode, s.formerrefnumber, s.stationcode, s.rowid"));
    auto five = [](const exchange_row& r) {
        return QStringList{txt(r, "id"), txt(r, "licenseecode"), txt(r, "networkcode"), txt(r, "formerrefnumber"), txt(r, "stationcode")};
    };
    for (qsizetype i = 0; i < all.size();) {
        const exchange_row& head = all[i];
        // A row with all five codes empty names no other end. It is skipped by itself, before it
        // could form a group with others like it.
        if (five(head).join(QString()).trimmed().isEmpty()) {
            log_.detail(8, QStringLiteral("Teljesen üres megosztott link azonosító a(z) ") + txt(head, "efl_freq") +
                               QStringLiteral(" MHz-es frekvencián!"));
            ++i;
            continue;
        }
        // Rows with an id are grouped by it alone, whatever their other codes; rows without one
        // must agree in all five. The query sorts by the same five columns, id first, so either
        // kind of group stands together.
        const bool by_id = !txt(head, "id").trimmed().isEmpty();
        qsizetype end = i + 1;
        while (end < all.size() && (by_id ? txt(all[end], "id") == txt(head, "id") : five(all[end]) == five(head)))
            ++end;
        const QList<qint64> sites = sites_of_links(all.mid(i, end - i));
        i = end;
        // The codes of the group's first row stand for the whole group. They are zero-padded to 6,
        // 6 and 4 places for the search and for the stored row; the reference number is used as it
        // is.
        const QString pk = text::zero_pad(txt(head, "licenseecode"), 6), hk = text::zero_pad(txt(head, "networkcode"), 6);
        const QString ak = text::zero_pad(txt(head, "stationcode"), 4), ok = txt(head, "formerrefnumber");
        if (sites.isEmpty() || !site_exists(sites.first()))
            continue;
        const qint64 first = sites.first();
        // Under a common id the other end may be a second station of this file, and that one is
        // preferred.
        qint64 other = 0;
        if (by_id)
            for (const qint64 s : sites)
                if (s != first) {
                    other = s;
                    break;
                }
        // Without such a station the other end is looked for in the registry by its four codes.
        if (other == 0)
            other = seek_site_ehoa(pk, hk, ok, ak);
        if (other > 0) {
            if (!link_rule(first, other))
                return false;
            continue;
        }
        // The other end is not in the registry, so the link is kept by its codes. The same first
        // station with the same four codes is stored only once.
        if (!reg_row(QStringLiteral("sitekapcsolat"),
                     QStringLiteral("SELECT 1 AS x FROM sitekapcsolat WHERE siteid = ? AND partnerkod = ? AND halozatkod = ? AND "
                                    "okiratszam = ? AND allomaskod = ? LIMIT 1"),
                     {first, pk, hk, ok, ak})
                 .isEmpty())
            continue;
        // A copy of the table's blank row, so the blank kept for later rows stays unchanged.
        QVariantMap row = blank(QStringLiteral("sitekapcsolat"));
        row.insert(QStringLiteral("siteid"), first);
        // Zero stands for no known station; the four codes below name the other end instead.
        row.insert(QStringLiteral("ellensiteid"), 0);
        row.insert(QStringLiteral("partnerkod"), pk);
        row.insert(QStringLiteral("halozatkod"), hk);
        row.insert(QStringLiteral("okiratszam"), ok);
        row.insert(QStringLiteral("allomaskod"), ak);
        if (insert(QStringLiteral("sitekapcsolat"), row, msg_link_not_saved) <= 0)
            return false;
    }
    return true;
}

}  // namespace qaltin::station::exchange
