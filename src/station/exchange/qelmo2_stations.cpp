// The conversion's stations: a site with its effective heights and its one cell, the
// equipment found by its type and bandwidth, the antenna by its name with its pattern.
#include "station/exchange/qelmo2_conversion.h"

namespace qaltin::station::exchange::qelmo2_detail {

// Empty site and cell records, the site of the network just written filled with the old
// station's codes, class and place (the old tables name the town and the house number apart).
void conversion_base::new_site(const old_row& a, const QString& allomaskod, const QString& allomasnev, const QString& cls,
                               const char* varos, const char* hazszam)
{
    // Both records are replaced here, so nothing set for an earlier station carries over, and
    // anything put into osite or ocel before this call is lost. The network must be written first,
    // as the site takes its halozatid from ohal.
    osite = blank(QStringLiteral("site"));
    ocel = blank(QStringLiteral("cella"));
    const auto set = setter(osite);
    set("halozatid", ohal.value(QStringLiteral("halozatid")));
    set("allomaskod", allomaskod);
    set("allomasnev", allomasnev);
    set("osztaly", cls);
    set("varos", txt(a, varos));
    set("utca", txt(a, "utca"));
    set("hazszam", txt(a, hazszam));
    set("eovx", num(a, "eovx"));
    set("eovy", num(a, "eovy"));
    set("orszag", QStringLiteral("HNG"));
    set("tfmag", num(a, "tfmag"));
    set("mozgaskor", num(a, "oktav"));
}

// Writes the site record: its new id, -13 after a failed write.
qint64 conversion_base::write_site(const QString& what)
{
    // Everything that belongs in the site row has to be in osite before this point; later changes
    // to the record stay in memory.
    const qint64 siteid = insert(QStringLiteral("site"), osite, what);
    if (siteid <= 0)
        return -13;
    // The id goes back into the record because write_cell reads it from there rather than being
    // handed it.
    osite.insert(QStringLiteral("siteid"), siteid);
    return siteid;
}

// Writes the cell record as the one cell of the site just written, under the site's name: its
// new id, -17 after a failed write.
qint64 conversion_base::write_cell()
{
    // Needs write_site to have succeeded for the same station, since only that puts the new siteid
    // into osite.
    ocel.insert(QStringLiteral("siteid"), osite.value(QStringLiteral("siteid")));
    ocel.insert(QStringLiteral("cellanev"), osite.value(QStringLiteral("allomasnev")));
    const qint64 cellaid = insert(QStringLiteral("cella"), ocel, QStringLiteral("Sikertelen cella mentés!"));
    if (cellaid <= 0)
        return -17;
    ocel.insert(QStringLiteral("cellaid"), cellaid);
    return cellaid;
}


// Finds or makes the equipment of a type and transmit bandwidth: 0 without a type, -14 after a
// failed query or write. The receive bandwidth is only stored in a new row and takes no part in
// the match, which suits the caller in station, as it passes the same value for both.
qint64 urh_conversion::equipment(const QString& type, double txsavszkhz, double rxsavszkhz)
{
    // An old station without an equipment type has none.
    if (type.isEmpty())
        return 0;
    // Two decimals, as in the query's rounding, so that both compare alike: 12.5 and 12.501 both
    // end in "12.50". The separator keeps a type ending in digits from running into the bandwidth.
    const QString made_key = type + u'\x1f' + QString::number(txsavszkhz, 'f', 2);
    if (auto it = equipment_made_.constFind(made_key); it != equipment_made_.constEnd())
        return *it;
    // Three outcomes are told apart below: a positive id is a match, 0 means no such row, and the
    // -14 given here comes back when the query fails.
    qint64 id = found_id(QStringLiteral("berendezes"),
                         QStringLiteral("SELECT berid FROM berendezes WHERE rtrim(tipus) = ? AND round(txsavszkhz, 2) = round(?, 2) "
                                        "ORDER BY tipus, berid LIMIT 1"),
                         {type, txsavszkhz}, -14);
    if (id < 0)
        return id;
    if (id == 0) {
        QVariantMap row = blank(QStringLiteral("berendezes"));
        row.insert(QStringLiteral("tipus"), type);
        row.insert(QStringLiteral("azonosito"), QStringLiteral("Qelmo2 import"));
        row.insert(QStringLiteral("modtipusa"), QStringLiteral("FM"));
        row.insert(QStringLiteral("txsavszkhz"), txsavszkhz);
        row.insert(QStringLiteral("rxsavszkhz"), rxsavszkhz);
        // A bandwidth of 12.5 gets 12, while 15 and 25 get 8.
        row.insert(QStringLiteral("rxvedelem"), txsavszkhz < 15 ? 12 : 8);
        id = insert(QStringLiteral("berendezes"), row, QStringLiteral("Sikertelen berendezés adatmentés!"));
        if (id <= 0)
            return -14;
    }
    // Found and newly written equipment are both remembered, so later stations of the same type
    // and bandwidth need no query. Failures return earlier and are never remembered.
    equipment_made_.insert(made_key, id);
    return id;
}

// Gives the antenna's id, 0 for none, -16 after a failure. The row must exist before its pattern
// is written, because pattern updates that row by its id.
qint64 urh_conversion::antenna(const old_row& a, const old_row* t, const QString& polar)
{
    const QString name = rtrim(txt(a, "anttip"));
    QString tipus;
    // Without a tower row, or with the option off, stations share an antenna by name. Otherwise
    // the station gets an antenna of its own without any lookup, since its pattern comes from that
    // station's tower data and would not fit another of the same name.
    if (!t || !req_.cb_irkar_toronyerp) {
        // An antenna of the whole name is taken as it is; an old station without an antenna
        // type has none.
        if (name.isEmpty())
            return 0;
        if (const qint64 id = found_id(QStringLiteral("antenna"),
                                       QStringLiteral("SELECT antid FROM antenna WHERE rtrim(nev) = ? ORDER BY nev, tipus, antid LIMIT 1"), {name}, -16);
            id != 0)
            return id;
    } else {
        // The station's three codes tell apart antennas that share a name: codes 12, 3 and 7 give
        // "Imp:12-3-7".
        tipus = QStringLiteral("Imp:") + txt(a, "aekod") + u'-' + txt(a, "ahkod") + u'-' + txt(a, "aakod");
    }
    QVariantMap row = blank(QStringLiteral("antenna"));
    row.insert(QStringLiteral("nev"), name);
    row.insert(QStringLiteral("tipus"), tipus);
    row.insert(QStringLiteral("gyarto"), QStringLiteral("Qelmo2 adatimport"));
    row.insert(QStringLiteral("iranyitott"), txt(a, "antikar"));
    row.insert(QStringLiteral("polar"), polar);
    row.insert(QStringLiteral("nyereseg"), num(a, "antg"));
    row.insert(QStringLiteral("rel_dbd"), true);
    const qint64 id = insert(QStringLiteral("antenna"), row, QStringLiteral("Sikertelen antenna mentés!"));
    if (id <= 0)
        return -16;
    bool any_erp = false;
    for (int i = 1; i <= 5; ++i)
        any_erp = any_erp || (t && num_i(*t, "erp", i) > -99);
    // The pattern's attenuations are differences from foerp1, so without a usable main ERP there
    // is nothing to measure them against. Values of -99 and below count as not given.
    if (t && num(a, "foerp1") > -99 && any_erp && !pattern(id, a, *t))
        return -16;
    return id;
}

// The horizontal pattern from the main directions and the tower's twelve ERPs, relative to
// the first main direction; one point per direction (at one decimal).
bool urh_conversion::pattern(qint64 antid, const old_row& a, const old_row& t)
{
    // The key is reserved first because the antenna row and each point of the pattern carry the
    // same irkarid; it is what ties them together.
    const qint64 irkarid = shell::lastkeydbf_qev(reg_.prefix() + QStringLiteral("lastkeydbf"), QStringLiteral("IRKARID"));
    if (irkarid < 0)
        return failed(QStringLiteral("Sikertelen antenna azonosító foglalás!"));
    if (auto up = reg_.db().update(reg_.def(QStringLiteral("antenna")), {{QStringLiteral("irkarid_hor"), irkarid}},
                                   QStringLiteral("antid = ?"), {antid});
        !up)
        return failed(QStringLiteral("Sikertelen antenna mentés!"), up.error());
    const double foir1 = num(a, "foir1"), foerp1 = num(a, "foerp1");
    // The first point written for a direction wins, so the order of the calls below decides which
    // value is kept.
    QList<qint64> taken;  // directions in tenths of a degree
    auto point = [&](double irany, double csill) {
        // Rounded to tenths: 120.04 and 120.0 both become 1200, so the second is skipped. Skipping
        // returns true, since a repeated direction is no failure.
        const qint64 at = std::llround(irany * 10);
        if (taken.contains(at))
            return true;
        taken.append(at);
        auto id = reg_.db().insert(reg_.def(QStringLiteral("antennairkar")),
                                   {{QStringLiteral("irkarid"), irkarid}, {QStringLiteral("irany"), irany}, {QStringLiteral("csill"), csill}});
        return id ? true : failed(QStringLiteral("Sikertelen antenna mentés!"), id.error());
    };
    // Turns a compass direction into one counted from the first main direction. With foir1 at 90,
    // 120 becomes 30, and 30 becomes -60 + 360 = 300.
    auto relative = [&](double dir) { return dir - foir1 + (dir < foir1 ? 360 : 0); };
    // The first main direction is the reference, with attenuation 0. It goes in first so that a
    // tower value for the same direction can't replace it.
    if (!point(0, 0))
        return false;
    // The second and third main directions are optional: a direction of 0 or an ERP of -99 and
    // below leaves them out. With foerp1 at 20 and an ERP of 14 the attenuation is 6.
    for (int k = 2; k <= 3; ++k) {
        const double dir = num_i(a, "foir", k), erp = num_i(a, "foerp", k);
        if (dir > 0 && erp > -99 && !point(relative(dir), foerp1 - erp))
            return false;
    }
    // The tower's directions come last, so one that meets a main direction already written adds
    // nothing.
    for (int i = 1; i <= 12; ++i)
        if (!point(relative(num_i(t, "ir", i)), foerp1 - num_i(t, "erp", i)))
            return false;
    return true;
}

// Converts one old station and gives its site id, or the negative code of the step that failed.
// The order is fixed by the ids: equipment before the site row that stores berid, the site before
// its heights and cell, the antenna before the cell that stores antid, and the cell before its
// frequencies.
qint64 urh_conversion::station(const old_row& h, const old_row& a)
{
    // Every station starts from an empty record: no tariff category is inherited.
    const QString cls = txt(a, "alloszt");
    const QString allomaskod = zero_padded(txt(a, "aakod"), 4);
    // Class FB, code 12 and town Szeged give "FB_0012_Szeged". Only the town is cut, so a
    // two-letter class and a four-digit code keep the name within 30 characters.
    const QString allomasnev = rtrim(cls + u'_' + allomaskod + u'_' + txt(a, "varos").left(22));
    const QString where = QStringLiteral("Kód:") + txt(a, "aekod") + u'-' + txt(a, "ahkod") + u'-' + txt(a, "aakod");
    const double savsz = num(h, "felh_savsz");
    // Must come before the fields set below, because it replaces osite with a fresh record.
    new_site(a, allomaskod, allomasnev, cls, "varos", "hsz");
    const auto set = setter(osite);
    set("szolgjelleg", txt(h, "szolgjel"));
    set("felhkateg", txt(h, "felhaszkat"));
    set("basestation", one_of(cls, {"FB", "FX", "FL", "FG", "FH", "FS", "FP"}));
    set("darabszam", num(a, "dbszam"));
    set("hivonev", txt(a, "ehivoszam"));
    set("ubedate", date_of(a, "uhido"));
    // The connections to the public and the non-public network, and their kinds.
    set("vezcsat1", txt(a, "kozcs"));
    set("vezcsat2", txt(a, "kozcs_tip"));
    set("vezcsat3", txt(a, "nkozcs"));
    set("vezcsat4", txt(a, "nkozcs_tip"));
    set("bmegj", txt(a, "a_bmegj").trimmed());
    set("kmegj", txt(a, "a_kmegj").trimmed());
    set("uzemidotol", period(a, "evi_ui_tol", where));
    set("uzemidoig", period(a, "evi_ui_ig", where));
    set("alldijkat", alldijkat(cls));
    set("berdijkat", berdijkat(cls, txt(a, "berjellege")));
    set("txadasmod", txt(h, "adasmod"));
    set("txsavszkhz", savsz);
    set("rxsavszkhz", savsz);
    const QDate valt = a.value(QStringLiteral("avalt_dat")).toDate();
    set("rog_date", valt.isValid() ? QVariant(valt.startOfDay()) : QVariant());
    set("rog_uid", qint64(num(a, "avalt_uid")));

    // Done before write_site because berid is a field of the site row. A result of 0, no
    // equipment, is stored as it is; only negative values are failures.
    const qint64 berid = equipment(rtrim(txt(a, "bertip")), savsz, savsz);
    if (berid < 0)
        return -14;
    set("berid", berid);

    // Effective heights over the antenna height; their average, unless exactly 0.
    const qint64 allomasid = qint64(num(a, "allomasid"));
    // May be null when the station has no tower row; everything read through it below is guarded
    // for that.
    const old_row* t = row_of_station(tor, allomasid);
    const double antmag = num(a, "antmag");
    double heff[12] = {};
    double sum = 0;
    // Each height is lowered by the antenna height and held at 0 or above: with antmag at 30, 85
    // gives 55 and 20 gives 0. The results stay in heff because their own rows can be written only
    // once the site has an id.
    if (t)
        for (int i = 0; i < 12; ++i)
            sum += heff[i] = std::max(num_i(*t, "heff", i + 1) - antmag, 0.0);
    set("heffatlag", t && sum / 12 != 0 ? sum / 12 : -999.0);
    const qint64 siteid = write_site(QStringLiteral("Sikertelen site rekord mentés!"));
    if (siteid < 0)
        return siteid;
    // One siteheff row for each of the twelve directions, zeros included; without a tower row none
    // are written.
    if (t) {
        for (int i = 0; i < 12; ++i) {
            auto id = reg_.db().insert(reg_.def(QStringLiteral("siteheff")), {{QStringLiteral("siteid"), siteid},
                                                                                {QStringLiteral("irany"), num_i(*t, "ir", i + 1)},
                                                                                {QStringLiteral("heff"), heff[i]}});
            if (!id) {
                failed(QStringLiteral("Sikertelen site rekord mentés!"), id.error());
                return -13;
            }
        }
    }

    // The cell.
    const auto cell = setter(ocel);
    // Both "0" and "H" mean horizontal here; whatever else the field holds, also nothing, becomes
    // vertical.
    const QString antpol = txt(h, "antpol").toUpper();
    const QString polar = antpol == u"0" || antpol == u"H" ? QStringLiteral("H") : QStringLiteral("V");
    // An elevation of -90 counts as not given and becomes 0. With the option off the sign is
    // turned, so 3 is stored as -3.
    double elev = t && num(*t, "elevacio") != -90 ? num(*t, "elevacio") : 0;
    if (!req_.cb_elevecio_leneg)
        elev = -elev;
    // perop takes the place of pado only when perotip is filled in and perop is above 0.
    const double pado = !txt(a, "perotip").trimmed().isEmpty() && num(a, "perop") > 0 ? num(a, "perop") : num(a, "pado");
    double erp_w = 0;
    // The mean is taken over linear power, not over decibels: six directions at 10 and six at 20
    // give (6 × 10 + 6 × 100) / 12 = 55. A direction at -99.9 or below adds nothing but still
    // counts in the twelve.
    if (t) {
        for (int i = 1; i <= 12; ++i)
            if (num_i(*t, "erp", i) > -99.9)
                erp_w += std::pow(10.0, num_i(*t, "erp", i) / 10);
        erp_w /= 12;
    }
    // Twelve directions at 45 would average about 31623; that is logged with the partner, network,
    // station and document, and 9999 is stored instead. The log text reads opar and ohal, so they
    // must still be those of this station's network.
    if (erp_w > 9999.99) {
        log_.detail(5, msg_huge_erp + opar.value(QStringLiteral("partnerkod")).toString() + u'-' +
                           ohal.value(QStringLiteral("halozatkod")).toString() + u'-' + allomaskod + QStringLiteral("  Irat:") +
                           ohal.value(QStringLiteral("okiratszam")).toString());
        erp_w = 9999;
    }
    cell("hant", antmag);
    cell("azimut", num(a, "foir1"));
    cell("elevacio", elev);
    cell("polar", polar);
    cell("pado", pado);
    cell("txdszcsill", num(a, "dszcsill"));
    cell("rxdszcsill", num(a, "dszcsill"));
    cell("txsszcsill", num(a, "sszcsill"));
    cell("rxsszcsill", num(a, "sszcsill"));
    // With the option on, the loss is worked out from power and ERP, the same for both directions:
    // pado 14 and foerp1 11 give 3. With it off, each direction takes its own old field.
    cell("txcsill", req_.cb_calcul_txcsill ? pado - num(a, "foerp1") : num(a, "aagcsill"));
    cell("rxcsill", req_.cb_calcul_txcsill ? pado - num(a, "foerp1") : num(a, "vagcsill"));
    cell("kabelcsill", num(a, "antkcsill"));
    cell("erp", num(a, "foerp1"));
    cell("erpatlag", erp_w);
    const qint64 antid = antenna(a, t, polar);
    if (antid < 0)
        return -16;
    cell("antid", antid);
    const qint64 cellaid = write_cell();
    if (cellaid < 0)
        return cellaid;

    // The list holds frequencies of other stations too, so it is filtered by allomasid. A station
    // without a match keeps its cell and still succeeds.
    for (const old_row& f : fr) {
        if (qint64(num(f, "allomasid")) != allomasid)
            continue;
        if (!frequency(cellaid, num(f, "afr"), num(f, "vfr"), usage_code(txt(f, "frhj")), savsz, {}))
            return -18;
    }
    return siteid;
}


// Equipment of the whole type is taken as it is; an old hop end without a type has none.
qint64 mikro_conversion::equipment(const old_row& h, const old_row& a)
{
    const QString type = rtrim(txt(a, "bertipus"));
    if (type.isEmpty())
        return 0;
    // Matched by type alone, unlike the other conversion, which also compares the bandwidth.
    if (const qint64 id = found_id(QStringLiteral("berendezes"),
                                   QStringLiteral("SELECT berid FROM berendezes WHERE rtrim(tipus) = ? ORDER BY tipus, berid LIMIT 1"), {type}, -14);
        id != 0)
        return id;
    // Reached only by a type the registry lacks. Part of the row comes from the old type table and
    // part from this hop end, such as the speed and the emission designator, so the first hop end
    // of a type settles these for later ones that find the row.
    const old_row& b = type_row(ber, "bertipus", type);
    QVariantMap row = blank(QStringLiteral("berendezes"));
    const auto set = setter(row);
    set("tipus", type);
    set("gyarto", txt(b, "gyarto"));
    set("azonosito", QStringLiteral("Qelmo2 import"));
    set("modtipusa", QStringLiteral("FM"));
    set("analog", txt(h, "analog") == u"I" ? QStringLiteral("A") : QStringLiteral("D"));
    set("atvsebesseg", ltrim(txt(a, "kapacitas")));
    set("kffrekvenciakhz", num(b, "kf_freki"));
    set("frekloketkhz", num(a, "fr_lok_fr"));
    set("txadasmod", txt(a, "adasmod"));
    set("txsavszkhz", num(b, "csa_osztas"));
    set("rxsavszkhz", num(b, "csa_osztas"));
    set("txfolyvivo", true);
    set("txteljtipus", QStringLiteral("Y"));
    set("rxzajtenyezo", num(b, "zajtenyezo"));
    const qint64 id = insert(QStringLiteral("berendezes"), row, QStringLiteral("Sikertelen berendezés adatmentés!"));
    return id <= 0 ? -14 : id;
}

// An antenna of the whole type and the cell's polarisation is taken as it is (an empty
// polarisation takes any); an old hop end without a type has none.
qint64 mikro_conversion::antenna(const old_row& a, const QString& polar)
{
    const QString type = rtrim(txt(a, "anttipus"));
    if (type.isEmpty())
        return 0;
    // polar is bound twice, once for the test of emptiness and once for the comparison. With "V"
    // only a V antenna of the type matches; with an empty value the first in the sort order is
    // taken.
    if (const qint64 id = found_id(QStringLiteral("antenna"),
                                   QStringLiteral("SELECT antid FROM antenna WHERE rtrim(nev) = ? AND (? = '' OR rtrim(polar) = ?) "
                                                  "ORDER BY nev, tipus, antid LIMIT 1"),
                                   {type, polar, polar}, -19);
        id != 0)
        return id;
    // The polarisation is written to tipus as well as polar, so the H and V antennas of one type,
    // which share their nev, differ there too.
    const old_row& o = type_row(ant, "anttipus", type);
    QVariantMap row = blank(QStringLiteral("antenna"));
    const auto set = setter(row);
    set("nev", type);
    set("tipus", polar);
    set("varians", QStringLiteral("Qelmo2 adatimport"));
    set("gyarto", txt(o, "ant_gyarto"));
    set("iranyitott", txt(o, "iranyitott"));
    set("polar", polar);
    set("nysz_hor", num(o, "azimut_fok"));
    set("nysz_ver", num(o, "elevac_fok"));
    set("nyereseg", num(o, "nyereseg"));
    set("rel_dbd", false);
    set("ehviszony", num(o, "hatr_csill"));
    const qint64 id = insert(QStringLiteral("antenna"), row, QStringLiteral("Sikertelen antenna mentés!"));
    return id <= 0 ? -19 : id;
}

// Converts one end of a hop into a site and a cell, in the same order as an urh station and for
// the same reasons. There is no tower data here, so no direction heights and no antenna pattern
// are written.
qint64 mikro_conversion::hop_end(const old_row& h, const old_row& a)
{
    // "FXCP" gives class FX, and its last two characters, CP, become szolgjelleg below; a text of
    // three characters or fewer gives CO there. When it is blank, the class is FX if okjellege
    // begins with P and MO otherwise.
    const QString ozj = txt(a, "all_o_sz_j");
    const QString cls = !ozj.trimmed().isEmpty() ? ozj.left(2) : txt(a, "okjellege").startsWith(u'P') ? QStringLiteral("FX") : QStringLiteral("MO");
    // Leading blanks are removed first, so that a right-aligned code is padded with zeros in their
    // place.
    const QString allomaskod = zero_padded(ltrim(txt(a, "akod")), 4);
    const QString allomasnev = rtrim(txt(a, "allomas")) + u'_' + allomaskod;
    const QString where = QStringLiteral("Kód:") + txt(a, "ekod") + u'-' + txt(a, "hkod") + u'-' + txt(a, "akod");
    // The allomas field serves twice: as the town of the site and as the beginning of its name.
    new_site(a, allomaskod, allomasnev, cls, "allomas", "hazszam");
    const auto set = setter(osite);
    set("szolgjelleg", rtrim(ozj).size() > 3 ? rtrim(ozj).right(2) : QStringLiteral("CO"));
    set("basestation", one_of(cls, {"FB", "FX", "FH"}));
    set("darabszam", 1);
    set("ubedate", date_of(a, "uzembehely"));
    set("kmegj", txt(a, "megjegyzes").trimmed());
    set("alldijkat", QStringLiteral("14"));
    set("berdijkat", QStringLiteral("12"));
    set("heffatlag", -999.0);
    set("txadasmod", txt(a, "adasmod"));
    // A designator that gives no bandwidth (not beginning with a digit, or without K or M)
    // stores none, rather than its error code as kHz.
    const double savsz = station::rules::adasmod_to_savszelesseg(txt(a, "adasmod"));
    // The negative value is kept in savsz after the log entry, so it has to be filtered again
    // where the frequency is written.
    if (savsz < 0)
        log_.detail(5, QStringLiteral("Az adásmódból (\"%1\") nem állapítható meg a sávszélesség, üresen marad. %2").arg(txt(a, "adasmod"), where));
    else {
        set("txsavszkhz", savsz);
        set("rxsavszkhz", savsz);
    }
    set("atvsebesseg", ltrim(txt(a, "kapacitas")));
    set("ci_hosszu", 20);
    set("bithibaarany", 0.001);
    set("reclev_atlag", num(a, "atl_bem_sz"));
    set("reclev_min", num(a, "meg_bem_sz"));
    set("rog_date", QDate::currentDate().startOfDay());
    set("rog_uid", 1);
    const qint64 berid = equipment(h, a);
    if (berid < 0)
        return -14;
    set("berid", berid);
    const qint64 siteid = write_site(QStringLiteral("Sikertelen site adatmentés!"));
    if (siteid < 0)
        return siteid;

    const auto cell = setter(ocel);
    const QString polar = txt(a, "polarizaci").trimmed().toUpper();
    const double pado = num(a, "pado"), erp = num(a, "erp");
    cell("hant", num(a, "antmag"));
    cell("azimut", num(a, "azimuth"));
    // The same sign rule as for the urh stations: 2 is stored as 2 with the option on and as -2
    // with it off.
    cell("elevacio", num(a, "elevacio") * (req_.cb_elevecio_leneg ? 1 : -1));
    cell("polar", polar);
    cell("pado", pado);
    // With the option off both losses stay as the blank cell record has them, since no old field
    // is read in their place.
    if (req_.cb_calcul_txcsill) {
        cell("txcsill", pado - erp);
        cell("rxcsill", pado - erp);
    }
    cell("kabelcsill", num(a, "a_tapvonal"));
    cell("erp", erp);
    const qint64 antid = antenna(a, polar);
    // The antenna's own -19 is not passed on; the caller gets -16, the same code station gives for
    // a failed antenna.
    if (antid < 0)
        return -16;
    cell("antid", antid);
    const qint64 cellaid = write_cell();
    if (cellaid < 0)
        return cellaid;

    // A hop end carries its one frequency pair in its own row. One value above 0 is enough to
    // write the pair; with neither, the cell stays without a frequency and the hop end still
    // succeeds. A bandwidth that couldn't be worked out is passed as 0, not as its negative code.
    const double afr = num(a, "afr"), vfr = num(a, "vfr");
    if (afr > 0 || vfr > 0) {
        if (!frequency(cellaid, afr, vfr, 1, savsz > 0 ? savsz : 0, {{QStringLiteral("folyvivo"), true}}))
            return -18;
    }
    return siteid;
}

}  // namespace qaltin::station::exchange::qelmo2_detail
