// The parties of an imported network (partners and the submitter's contact person), its
// ships and aircraft, the station of another network named by its codes, and the run's
// table of identified antennas. A partner is the one whose code, or else whose whole name,
// equals the file's; a name that merely begins like a stored one is another partner.

#include "station/exchange/import_mapping.h"
#include "station/exchange/xml_writer_rows.h"

#include "platform/message.h"
#include "platform/text/text.h"

namespace qaltin::station::exchange {

using writer_rows::key;
using writer_rows::txt;

namespace {

// The partner flag of a role code; empty for a code that names no role.
QString role_flag(const QString& code)
{
    // The letter picks the partner column that is switched on, so a partner met in several roles
    // gathers several flags over the calls. The table is built once, on first use.
    static const QHash<QString, QString> flags = {
        {QStringLiteral("L"), QStringLiteral("tip_tulajdonos")}, {QStringLiteral("O"), QStringLiteral("tip_uzemelteto")},
        {QStringLiteral("P"), QStringLiteral("tip_fizeto")},     {QStringLiteral("U"), QStringLiteral("tip_bekuldo")},
        {QStringLiteral("C"), QStringLiteral("tip_ugyintezo")},  {QStringLiteral("N"), QStringLiteral("tip_tervezo")}};
    // Blanks around the code are dropped but case counts: " O " gives tip_uzemelteto, while "o"
    // gives an empty string and the callers then set no flag.
    return flags.value(code.trimmed());
}

// Shared by the role loop in app_adr_to_partner() and the owner lookup in vehicles(), so both hand
// address_to_opartner() rows of the same shape.
const QString& address_sql = ahead_sql::address_row();

}  // namespace

// Each pair is destination first, source second. A field already in the map is overwritten, which
// is how values land on top of a blank record.
void copy_texts(QVariantMap& into, const exchange_row& from, std::initializer_list<std::pair<const char*, const char*>> fields)
{
    for (const auto& [to, field] : fields)
        into.insert(writer_rows::field_name(to), txt(from, field));
}

// The same copy for a registry_row, which takes its values through set() instead of insert().
void copy_texts(registry_row& into, const exchange_row& from, std::initializer_list<std::pair<const char*, const char*>> fields)
{
    for (const auto& [to, field] : fields)
        into.set(to, txt(from, field));
}

// Both numbers share one column. "1" and "2" give "1; 2"; with one of them blank the other stands
// alone without a separator, and two blanks give an empty string.
QString joined_phones(const QString& first, const QString& second)
{
    const QString a = first.trimmed(), b = second.trimmed();
    if (b.isEmpty())
        return a;
    return a.isEmpty() ? b : a + QStringLiteral("; ") + b;
}

// ---- the antenna table and kinds

int aimpant_table::aimpant_inc_ndatacnt()
{
    // Room is made before the count moves, 50 rows at a time. The growth can relocate the rows, so
    // a pointer obtained from find() must not be kept across this call.
    if (ndatacnt_aimpant >= size_aimpant())
        rows.resize(rows.size() + 50);
    // The result is the new count, not an index: the row just opened sits at count minus one,
    // since find() reads from slot 0 up to the count.
    return ++ndatacnt_aimpant;
}

// Exact, case-sensitive match on the identifier; with duplicates the earliest row wins. The
// pointer belongs to the table, and null means that the antenna has not been recorded.
const aimpant_row* aimpant_table::find(const QString& ident) const
{
    // Rows past the count are spare capacity and must not match, and the size test keeps the scan
    // inside the list if the count ever runs ahead of it.
    for (int i = 0; i < ndatacnt_aimpant && i < rows.size(); ++i)
        if (rows[i].ident == ident)
            return &rows[i];
    return nullptr;
}

// Turns the exchange file's word for an antenna kind into the registry's word.
QString antjellege_xmldbc_to_mydbc(const QString& word)
{
    // No entry is the beginning of another one, so the order of the list does not affect the
    // result. A new entry that extends an existing word would have to stand before it.
    static const QList<std::pair<QString, QString>> kinds = {
        {QStringLiteral("Cross-dipol"), QStringLiteral("Keresztdipól")}, {QStringLiteral("Dipol"), QStringLiteral("Dipól")},
        {QStringLiteral("angle"), QStringLiteral("Szög")},               {QStringLiteral("curtain"), QStringLiteral("Függöny")},
        {QStringLiteral("logper"), QStringLiteral("Logper")},            {QStringLiteral("monopol"), QStringLiteral("Monopol")},
        {QStringLiteral("quadrant"), QStringLiteral("Quadrant")},        {QStringLiteral("rhombus"), QStringLiteral("Rombusz")},
        {QStringLiteral("tropic"), QStringLiteral("Tropikus")}};
    const QString w = text::rtrim(word);
    if (w.isEmpty())
        return {};
    // A prefix is enough, so "tropical" becomes "Tropikus". Case and leading blanks count: "dipol"
    // matches nothing here.
    for (const auto& [exchange, registry] : kinds)
        if (w.startsWith(exchange))
            return registry;
    // An unknown kind is passed on as it came, without trailing blanks, so the information is not
    // lost.
    return w;
}

// Completes the transmitters and receivers that were stored with a temporary antenna identifier
// before the antenna itself was known. The identifier must come without trailing blanks, because
// only the stored side is trimmed. The result is 1 even if no row matched, and 0 if the run is
// stopped or an update fails.
int import_mapping::fill_sptxrx_antnametype_where_eanantidtemp(const QString& ident, const QString& name,
                                                                 const QString& type, qint64 antennaid)
{
    for (const QString& table : {QStringLiteral("transmitter"), QStringLiteral("receiver")}) {
        if (stopped())
            return 0;
        // Only rows with neither name nor type are touched, so data already present is kept and
        // repeating the call with a non-empty name or type does not count a row twice. The table
        // name comes from the fixed list above; the values are bound.
        const auto named = exchange_.change(QStringLiteral("UPDATE %1 SET ean_name = ?, ean_type = ?, antennaid = ? WHERE rtrim(ean_ant_ident_temp) = ? "
                                                         "AND coalesce(ean_name, '') = '' AND coalesce(ean_type, '') = ''")
                                              .arg(table),
                                            {name, type, antennaid, ident});
        if (!named) {
            stop(not_written(table, named.error()));
            return 0;
        }
        // Adds the rows changed in this table to the run's total; transmitters stay counted even
        // if the receiver update then fails.
        antennas_named_ += *named;
    }
    return 1;
}

// ---- partners

bool import_mapping::app_adr_to_partner(const exchange_row& app)
{
    // Resolves the address links of the application into partner ids on ohalozat. A false result
    // means that a save failed; a role without a link or an address row is skipped and leaves its
    // field on ohalozat as it was.
    opartner = blank(QStringLiteral("partner"));
    // The order matters: the submitter must come before the contact person, who is looked up among
    // the staff of the partner in pid_bekuldo.
    const QList<std::pair<const char*, const char*>> roles = {{"adrid_tulajdonos", "pid_tulaj"},
                                                              {"adrid_uzemelteto", "pid_uzemelteto"},
                                                              {"adrid_fizeto", "pid_fizeto"},
                                                              {"adrid_bekuldo", "pid_bekuldo"},
                                                              {"adrid_ugyintezo", "pid_ugyintezo"},
                                                              {"adrid_tervezo", "pid_tervezo"}};
    for (const auto& [link, field] : roles) {
        const qint64 id = key(app, link);
        if (id <= 0)
            continue;
        const exchange_row address = ex_row(QStringLiteral("address"), address_sql, {id});
        if (address.isEmpty())
            continue;
        const bool contact = QLatin1String(field) == QLatin1String("pid_ugyintezo");
        // A contact person is stored as an employee of the submitter, so without a submitter there
        // is nobody to attach them to.
        if (contact && key(ohalozat, "pid_bekuldo") <= 0)
            continue;
        const qint64 got = contact ? address_to_opartnerdolgozo(address) : address_to_opartner(address);
        if (got < 0)
            return false;
        // A result of 0 means that the address did not identify anyone, and the role is then
        // written as 0. Otherwise the id is read from the record which the called method has just
        // filled.
        ohalozat.insert(writer_rows::field_name(field), got > 0 ? (contact ? key(opartnerdolgozo, "dolgozoid") : key(opartner, "partnerid")) : 0);
    }
    return true;
}

// Finds or creates the partner of an address and leaves the whole record in opartner. Returns its
// id, 0 when the address has neither number nor company, or -1 when a save fails.
qint64 import_mapping::address_to_opartner(const exchange_row& a)
{
    // opartner is shared between calls, so it is reset first; otherwise fields of the previous
    // partner would leak into a new row.
    opartner = blank(QStringLiteral("partner"));
    const QString man = txt(a, "ad_man_number").trimmed();
    const QString company = text::rtrim(txt(a, "ad_company"));
    if (man.isEmpty() && company.isEmpty())
        return 0;
    // A number decides alone: if it is present but not found, the name is not tried and a new
    // partner is created. The number gets the same zero_pad(man, 6) here and in the insert, so a
    // partner stored by one import is found by the next. Among duplicates the lowest partnerid
    // wins.
    const QVariantMap found =
        !man.isEmpty() ? reg_row(QStringLiteral("partner"),
                                 QStringLiteral("SELECT * FROM partner WHERE partnerkod = ? ORDER BY partnerid LIMIT 1"),
                                 {text::zero_pad(man, 6)})
                       : reg_row(QStringLiteral("partner"),
                                 QStringLiteral("SELECT * FROM partner WHERE nev = ? ORDER BY nev, partnerid LIMIT 1"), {company});
    // The role code moved between format versions. Before 2.2.1 it is ad_type; from then on it is
    // ad_spplus_type, where a blank counts as "L" and so yields tip_tulajdonos.
    const QString code = before_2_2_1() ? txt(a, "ad_type")
                                        : (txt(a, "ad_spplus_type").trimmed().isEmpty() ? QStringLiteral("L") : txt(a, "ad_spplus_type"));
    const QString flag = role_flag(code);
    const QString what = QStringLiteral("Sikertelen partner rekord mentés!");
    // A known partner keeps its registry data; the address fields of the file do not overwrite it.
    // The role flag alone may be added.
    if (!found.isEmpty()) {
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            opartner.insert(it.key(), it.value());
        // The update is skipped when the flag is already set, so importing the same partner again
        // in the same role writes nothing.
        if (!flag.isEmpty() && !opartner.value(flag).toBool()) {
            opartner.insert(flag, true);
            if (!update(QStringLiteral("partner"), {{flag, true}}, "partnerid", key(opartner, "partnerid"), what))
                return -1;
        }
    } else {
        auto set = [&](const char* field, const QVariant& v) { opartner.insert(writer_rows::field_name(field), v); };
        set("partnerkod", text::zero_pad(man, 6));
        set("nev", company.isEmpty() ? txt(a, "ad_name") : txt(a, "ad_company"));
        copy_texts(opartner, a, {{"tel_ir", "ad_zip"}, {"tel_varos", "ad_city"}, {"tel_utca", "ad_street"},
                    {"tel_hazszam", "ad_house"}, {"tel_orszag", "ad_country"}, {"lev_ir", "ad_zip_po_box"},
                    {"lev_varos", "ad_city_po_box"}, {"lev_pf", "ad_po_box"}, {"megjegyzes", "ad_comment"}});
        set("telefon", joined_phones(txt(a, "ad_phone"), txt(a, "ad_phone2")));
        copy_texts(opartner, a, {{"fax", "ad_fax"}, {"mobil", "ad_mobile"}, {"email", "ad_e_mail"},
                    {"webaddress", "web_address"}, {"eszamlacim", "ad_customer_char1"},
                    {"ebizkezcim", "ad_customer_char2"}, {"anyjaneve", "ad_mother_name"}});
        set("data_privat", n(a, "ad_data_privacy") != 0);
        set("halal_date", date(a, "ad_date_of_death"));
        set("kategoria", txt(a, "ad_cat1"));
        set("keresztnev", txt(a, "ad_first_name"));
        set("szul_date", date(a, "ad_birth_date"));
        copy_texts(opartner, a, {{"szul_hely", "ad_birth_place"}, {"szul_nev", "ad_birth_name"},
                    {"szul_orszag", "ad_birth_country"}, {"titulus", "ad_title"}});
        // The address's own tax number stands unless a billing row gives one.
        set("adoszam", txt(a, "ad_tax_admin_num").trimmed());
        // From 2.2.1 on a partner can bring further addresses, which go into prefixed columns of
        // the same record.
        if (!before_2_2_1() && key(a, "unipartnerid") > 0) {
            const QList<exchange_row> nested = ex_rows(QStringLiteral("address"), ahead_sql::nested_addresses(), {a.value("unipartnerid")});
            for (const exchange_row& x : nested) {
                const QString type = txt(x, "ad_type").trimmed();
                // These two types are passed over silently, unlike unknown ones, which are logged.
                if (type == QLatin1String("L") || type == QLatin1String("C"))
                    continue;
                if (type != QLatin1String("U") && type != QLatin1String("P")) {
                    // An unknown type costs only this one address: it is logged with its id and
                    // the import goes on.
                    log_.write(QStringLiteral("Azonosíthatatlan ad_type=") + type + QStringLiteral(" érkezett!  AddressId:") +
                               QString::number(key(x, "addressid")) + QStringLiteral("\r\n"));
                    continue;
                }
                // Type U fills the er_ columns and type P the sz_ columns, so the zip code of a U
                // address lands in er_tel_ir. If a type occurs twice, the later row overwrites the
                // earlier one.
                const QString p = type == QLatin1String("U") ? QStringLiteral("er_") : QStringLiteral("sz_");
                opartner.insert(p + QStringLiteral("tel_ir"), txt(x, "ad_zip"));
                opartner.insert(p + QStringLiteral("tel_varos"), txt(x, "ad_city"));
                opartner.insert(p + QStringLiteral("tel_utca"), txt(x, "ad_street"));
                opartner.insert(p + QStringLiteral("tel_hazszam"), txt(x, "ad_house"));
                opartner.insert(p + QStringLiteral("tel_orszag"), txt(x, "ad_country"));
                opartner.insert(p + QStringLiteral("lev_ir"), txt(x, "ad_zip_po_box"));
                opartner.insert(p + QStringLiteral("lev_varos"), txt(x, "ad_city_po_box"));
                opartner.insert(p + QStringLiteral("lev_pf"), txt(x, "ad_po_box"));
            }
        }
        const exchange_row billing = ex_row(QStringLiteral("billing_customer_data"), ahead_sql::billing_of_address(), {a.value("addressid")});
        if (!billing.isEmpty()) {
            set("bank_szla", txt(billing, "bic_bank_account"));
            // A blank billing tax number must not wipe out the one taken from the address, hence
            // the test before the overwrite.
            if (!txt(billing, "bic_tax_admin_num").trimmed().isEmpty())
                set("adoszam", txt(billing, "bic_tax_admin_num").trimmed());
            set("euadoszam", txt(billing, "bic_tax_admin_num_eu"));
            set("fokonyviszam", txt(billing, "bic_fin_reg_num"));
            // Blank and "0" mean no; any other content, such as "1" or "X", counts as yes.
            const QString hire = txt(billing, "bic_hire_purchase_flag").trimmed();
            set("reszletfizkedv", !hire.isEmpty() && hire != QLatin1String("0"));
            set("adoszam_cs", txt(billing, "bic_tax_admin_num_grp"));
        }
        if (!flag.isEmpty())
            opartner.insert(flag, true);
        const qint64 id = insert(QStringLiteral("partner"), opartner, what);
        if (id <= 0)
            return -1;
        // The callers read the id from opartner, so a new partner has to carry it just as a found
        // one does.
        opartner.insert(QStringLiteral("partnerid"), id);
    }
    return key(opartner, "partnerid");
}

// Finds or creates the contact person among the submitter's staff and leaves the record in
// opartnerdolgozo. The caller must have set pid_bekuldo on ohalozat. Returns the employee id, 0
// when the address is not a contact or has no name, or -1 when the insert fails.
qint64 import_mapping::address_to_opartnerdolgozo(const exchange_row& a)
{
    opartnerdolgozo = blank(QStringLiteral("partnerdolgozo"));
    // Both codes are required: type C together with role U. Any other combination is not treated
    // as a contact person.
    if (txt(a, "ad_type").trimmed() != QLatin1String("C") || txt(a, "ad_spplus_type").trimmed() != QLatin1String("U"))
        return 0;
    const QString name = text::rtrim(txt(a, "ad_name")), company = text::rtrim(txt(a, "ad_company"));
    if (name.isEmpty() && company.isEmpty())
        return 0;
    const qint64 partner = key(ohalozat, "pid_bekuldo");
    const QList<QVariantMap> staff =
        reg_rows(QStringLiteral("partnerdolgozo"),
                 QStringLiteral("SELECT * FROM partnerdolgozo WHERE partnerid = ? ORDER BY dolgozoid"), {partner});
    // Case and trailing blanks are ignored, unlike in the partner search by name. An empty given
    // name is refused, since otherwise an address without a company would match an employee stored
    // without a name.
    auto same = [](const QString& stored, const QString& given) {
        return !given.isEmpty() && text::rtrim(stored).compare(given, Qt::CaseInsensitive) == 0;
    };
    // The person's name may arrive in either the name or the company field, so both are tried
    // against each employee. The staff come in id order, so the lowest matching dolgozoid is
    // taken.
    for (const QVariantMap& d : staff)
        if (same(txt(d, "nev"), name) || same(txt(d, "nev"), company)) {
            opartnerdolgozo = d;
            break;
        }
    // The id doubles as the sign of a match: it is positive only after a stored employee was
    // copied in above.
    if (key(opartnerdolgozo, "dolgozoid") <= 0) {
        auto set = [&](const char* field, const QVariant& v) { opartnerdolgozo.insert(writer_rows::field_name(field), v); };
        set("partnerid", partner);
        set("nev", company.isEmpty() ? txt(a, "ad_name") : txt(a, "ad_company"));
        set("nev_elotag", txt(a, "ad_title"));
        set("telefon", joined_phones(txt(a, "ad_phone"), txt(a, "ad_phone2")));
        copy_texts(opartnerdolgozo, a, {{"mobil", "ad_mobile"}, {"fax", "ad_fax"}, {"email", "ad_e_mail"}});
        set("aktiv", true);
        // An address without a number leaves the code empty instead of padding nothing into a
        // number.
        const QString man = txt(a, "ad_man_number").trimmed();
        set("qorpkod", man.isEmpty() ? QString() : text::zero_pad(man, 6));
        const qint64 id = insert(QStringLiteral("partnerdolgozo"), opartnerdolgozo, QStringLiteral("Sikertelen partner dolgozó rekord mentés!"));
        if (id <= 0)
            return -1;
        opartnerdolgozo.insert(QStringLiteral("dolgozoid"), id);
    }
    return key(opartnerdolgozo, "dolgozoid");
}

// ---- vehicles

bool import_mapping::vehicles(const exchange_row& app)
{
    // These lists serve as both source and target column names, so a field can be listed only if
    // it is called the same on both sides.
    static const QStringList ship_texts = {"sh_name",        "sh_call",     "sh_ship_type", "sh_ship_class", "sh_home_port",
                                           "sh_mmsi_dsc",    "sh_atis",     "sh_comment",    "sh_comment_intern",
                                           "sh_corresp_cat", "sh_indiv_class", "sh_immat_number"};
    static const QStringList ship_numbers = {"sh_length",   "sh_width",    "sh_height",   "sh_passengers", "sh_lifeboats_num",
                                             "sh_beacon_no", "sh_beacon_a", "sh_beacon_b", "sh_beacon_c",   "sh_beacon_d",
                                             "sh_beacon_e", "sh_beacon_f", "sh_beacon_g", "sh_beacon_h"};
    static const QStringList ship_flags = {"sh_prof_maritime", "sh_prof_inland", "sh_pleasure_maritime", "sh_pleasure_inland"};
    static const QStringList aircraft_texts = {"ai_call", "ai_name", "ai_nat", "ai_type", "ai_home_airport", "ai_comment"};

    for (const QString& table : {QStringLiteral("ship"), QStringLiteral("aircraft")}) {
        // The filter uses the network id from the file, while the saved vehicle gets the
        // registry's id from ohalozat, which must therefore be set before this method runs.
        const QList<exchange_row> list = ex_rows(table,
            QStringLiteral("SELECT rowid AS _rowid, * FROM %1 WHERE halozatid = ? ORDER BY rowid").arg(table), {app.value("halozatid")});
        for (const exchange_row& v : list) {
            // Ships and aircraft share one registry table; starting from a blank record keeps the
            // fields of the previous vehicle, and those of the other kind, out of the new row.
            ojarmu = blank(QStringLiteral("jarmu"));
            ojarmu.insert(QStringLiteral("halozatid"), key(ohalozat, "halozatid"));
            if (table == QLatin1String("ship")) {
                for (const QString& f : ship_texts)
                    ojarmu.insert(f, v.value(f).toString());
                for (const QString& f : ship_numbers)
                    ojarmu.insert(f, text::numeric_value(v.value(f).toString(), mark_));
                // Only "1" is true; a blank or any other text becomes false.
                for (const QString& f : ship_flags)
                    ojarmu.insert(f, v.value(f).toString().trimmed() == QLatin1String("1"));
                ojarmu.insert(QStringLiteral("sh_gmdss"), v.value("sh_gmdss").toString().trimmed() == QLatin1String("1"));  // a flag
                // The tonnages are copied outside the lists because their names differ between the
                // file and the registry.
                ojarmu.insert(QStringLiteral("sh_brton"), n(v, "sh_gross_tonnage"));
                ojarmu.insert(QStringLiteral("sh_brregton"), n(v, "sh_grt"));
            } else {
                for (const QString& f : aircraft_texts)
                    ojarmu.insert(f, v.value(f).toString());
            }
            // Zero stands for no owner and remains if the link is missing or leads to no address
            // row.
            ojarmu.insert(QStringLiteral("pid_tulaj"), 0);
            const qint64 owner = key(v, "adrid_tulajdonos");
            const exchange_row address = owner > 0 ? ex_row(QStringLiteral("address"), address_sql, {owner}) : exchange_row{};
            if (!address.isEmpty()) {
                // The owner goes through the same search as the network's partners, so an existing
                // partner is reused. This replaces opartner, so a caller must not rely on its
                // earlier content afterwards.
                const qint64 got = address_to_opartner(address);
                if (got < 0)
                    return false;
                ojarmu.insert(QStringLiteral("pid_tulaj"), key(opartner, "partnerid"));
            }
            if (!mydbc_save_ojarmu())
                return false;
        }
    }
    return true;
}

// Inserts a new row without looking for an existing vehicle. A false result ends vehicles() at
// once, leaving the remaining vehicles unread.
bool import_mapping::mydbc_save_ojarmu()
{
    const qint64 id = insert(QStringLiteral("jarmu"), ojarmu, QStringLiteral("Sikertelen jármű mentés!"), msg_vehicle_not_saved_stop);
    if (id <= 0)
        return false;
    ojarmu.insert(QStringLiteral("jarmuid"), id);
    return true;
}

// ---- a station of another network

qint64 import_mapping::seek_site_ehoa(const QString& partnerkod, const QString& halozatkod, const QString& okiratszam,
                                      const QString& allomaskod)
{
    const QVariantMap p = reg_row(QStringLiteral("partner"),
                                  QStringLiteral("SELECT partnerid FROM partner WHERE partnerkod = ? ORDER BY partnerid LIMIT 1"),
                                  {partnerkod});
    if (p.isEmpty())
        return 0;
    // The network code and document number are right-trimmed before the comparison, but the
    // partner and station codes are used as given, so the caller must pass those two exactly as
    // stored.
    const QVariantMap h = reg_row(QStringLiteral("halozat"),
                                  QStringLiteral("SELECT halozatid FROM halozat WHERE pid_tulaj = ? AND halozatkod = ? AND "
                                                 "okiratszam = ? ORDER BY halozatid LIMIT 1"),
                                  {key(p, "partnerid"), text::rtrim(halozatkod), text::rtrim(okiratszam)});
    if (h.isEmpty())
        return 0;
    const QVariantMap s = reg_row(QStringLiteral("site"),
        QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? AND allomaskod = ? ORDER BY siteid LIMIT 1"),
        {key(h, "halozatid"), allomaskod});
    return s.isEmpty() ? 0 : key(s, "siteid");
}

}  // namespace qaltin::station::exchange
