// The handlers of the price-information document: products with their weight bands, zone
// and km prices and extra services, and the provider's zones with their countries. Names
// are looked up exactly (trimmed): a price of "Zóna 1" never lands on "Zóna 10". Zones the
// document names are made for the provider; countries are never made.

#include "postal/exchange/import/qav_import_handlers.h"

namespace qaltin::postal::import {

namespace {

using run_t = qav_xml_import_run;

const QString title_value = QStringLiteral("Érték probléma");
const QString title_xml_value = QStringLiteral("Xml érték probléma");

QString line_a(const QString& first)
{
    return first + crlf + no_reading_on + crlf;
}

// The provider's id, or 0 (told) when the document named none.
qint64 provider(run_t& run, const QString& missing)
{
    qav_xml_record* oceg = need(run, QStringLiteral("ceg"), title_xml_data);
    if (!oceg)
        return 0;
    const qint64 id = num(*oceg, "cegid");
    if (id < 1)
        fail(run, line_a(missing), title_xml_data);
    return id;
}

// qalo_ar_eo_termek: an empty product row of the provider, named by its bands and extra
// services. Its group and service are the ones this product names, none of an earlier one.
void qalo_ar_eo_termek(run_t& run)
{
    qav_xml_record* product = need(run, QStringLiteral("ar_termek"), title_save);
    if (!product)
        return;
    for (const char* table : {"zonadef", "zonadef_orszag", "ar_szolgar_zona", "ar_szolgar_km", "ar_szolgar", "ar_tobbletszolg", "ar_termek",
                              "ardef_termekcsoport", "szolgaltatas"})
        blank(run, QLatin1String(table));
    const qint64 cegid = provider(run, QStringLiteral("Nincs megadva, hogy melyik szolgáltatóhoz kellene a terméket rögzíteni!"));
    if (cegid < 1)
        return;
    set(*product, "id_ceg", cegid);
    (void)insert(run, *product, QStringLiteral("Sikertelen mentési kísérlet az új termék adatainak kiírásakor!"), title_save);  // told inside
}

// qalo_ar_ec_termek_kod_hsztip: the product's service, by its category element and its
// document name.
void qalo_ar_ec_termek_kod_hsztip(run_t& run)
{
    qav_xml_record* service = need(run, QStringLiteral("szolgaltatas"), title_database);
    qav_xml_record* product = service ? need(run, QStringLiteral("ar_termek"), title_save) : nullptr;
    if (!product)
        return;
    service->clear();
    const QString tag = run.current().name;
    const QString category = tag == u"egyetemes_szolg" ? QStringLiteral("1") : tag == u"egyetemest_helyettesito_szolg" ? QStringLiteral("2")
                                                                                                                        : QStringLiteral("3");
    const qint64 id = find_service(run, category, QString(), QStringLiteral("B"), run.current().text, QStringLiteral("- Nem található "),
                                   QStringLiteral("érték a szolgaltatas táblában!"));
    if (id < 0)
        return;
    set(*service, "id", id);
    if (id > 0)
        set(*product, "id_szolgal", id);
}

// qalo_ar_ec_termek: the product row stored again with what its elements gave.
void qalo_ar_ec_termek(run_t& run)
{
    qav_xml_record* product = need(run, QStringLiteral("ar_termek"), title_save);
    if (!product)
        return;
    if (const qav_xml_record* group = run.object(QStringLiteral("oardef_termekcsoport")); group && num(*group, "tercsopid") > 0)
        set(*product, "id_tercsop", num(*group, "tercsopid"));
    if (const qav_xml_record* service = run.object(QStringLiteral("oszolgaltatas")); service && num(*service, "id") > 0)
        set(*product, "id_szolgal", num(*service, "id"));
    if (num(*product, "termekid") < 1) {
        fail(run, QStringLiteral("Nem történt meg korábban az insert művelet az ar_termek táblánál!") + crlf + tell_developer + crlf, title_save);
        return;
    }
    (void)rewrite(run, *product,
                  QStringLiteral("Sikertelen mentési kísérlet az új termék elem adatainak kiírásakor (gather)!") + crlf + tell_developer + crlf,
                  title_save);  // told inside
}

// A new row of `table` belonging to the current product or band (`parent`, known by its key
// `parent_key` being set): told when there is none, or when the row cannot be written.
void save_child(run_t& run, const char* parent, const char* parent_key, const QString& no_parent, const char* table, const char* key,
                const char* parent_field, const QString& failure)
{
    const qav_xml_record* owner = need(run, QLatin1String(parent), title_save);
    if (!owner)
        return;
    if (num(*owner, parent_key) < 1) {
        fail(run, line_a(no_parent), title_xml_data);
        return;
    }
    qav_xml_record* o = need(run, QLatin1String(table), title_save);
    if (!o)
        return;
    set(*o, key, 0);
    set(*o, parent_field, num(*owner, parent_key));
    (void)insert(run, *o, failure, title_save);  // told inside
}

void qalo_ar_ec_suly_gramm_ig(run_t& run)
{
    if (qav_xml_record* band = run.object(QStringLiteral("oar_szolgar")))
        set(*band, "szolgarid", 0);
    save_child(run, "ar_termek", "termekid", QStringLiteral("Nincs megadva, hogy melyik termékhez kellene a súlytartományt rögzíteni!"), "ar_szolgar",
               "szolgarid", "id_termek", QStringLiteral("Sikertelen mentési kísérlet az új súlytartomány adatainak kiírásakor!"));
}

void qalo_ar_ec_arzona_save(run_t& run)
{
    save_child(run, "ar_szolgar", "szolgarid", QStringLiteral("Nincs megadva, hogy melyik súlytartományhoz kellene a zóna árat rögzíteni!"),
               "ar_szolgar_zona", "id", "id_szolgar", QStringLiteral("Sikertelen mentési kísérlet az új zóna alapú ár adatainak kiírásakor!"));
}

void qalo_ar_ec_km_ar_tipus(run_t& run)
{
    // "fix" is a fixed price, any other text a price per km; a text of neither form is said.
    qav_xml_record* km = need(run, QStringLiteral("ar_szolgar_km"), title_save);
    if (!km)
        return;
    const QString t = run.current().text;
    set(*km, "kmartipus", t == u"fix" ? 1 : 2);
    if (t != u"fix" && t != u"ár/km")
        note_value(run, t, QStringLiteral("nem \"fix\" vagy \"ár/km\""), QStringLiteral("kmartipus"), QStringLiteral("2 (ár/km)"));
}

void qalo_ar_ec_km_ar_save(run_t& run)
{
    save_child(run, "ar_szolgar", "szolgarid", QStringLiteral("Nincs megadva, hogy melyik súlytartományhoz kellene a km árat rögzíteni!"),
               "ar_szolgar_km", "id", "id_szolgar", QStringLiteral("Sikertelen mentési kísérlet az új km alapú ár adatainak kiírásakor!"));
}

void qalo_ar_ec_tobbletszolg_save(run_t& run)
{
    save_child(run, "ar_termek", "termekid", QStringLiteral("Nincs megadva, hogy melyik termékhez kellene a többletszolgáltatást rögzíteni!"),
               "ar_tobbletszolg", "tszolgid", "id_termek", QStringLiteral("Sikertelen mentési kísérlet az új többletszolgáltatás adatainak kiírásakor!"));
}

// The first row of `sql` (bound `binds`) into `o`: true found, false none; nullopt when the
// table cannot be read (told and counted).
std::optional<bool> first_row(run_t& run, qav_xml_record& o, const QString& table, const QString& sql, const QVariantList& binds)
{
    if (!run.settle())
        return std::nullopt;
    bool found = false;
    const outcome r = run.db->read(sql, binds, [&](const db::row_view& v) {
        found = true;
        qav_xml_take_row(o, v);
    });
    if (!r) {
        fail(run, QStringLiteral("A(z) ") + table + QStringLiteral(" tábla nem olvasható!") + crlf + no_reading_on + crlf + r.error(), title_database);
        return std::nullopt;
    }
    return found;
}

// The kind elements of an extra service and the `xmlname` of their type.
struct kind_element {
    const char* tag;
    const char* xmlname;
};
const kind_element kind_elements[] = {
    {"tobbletszolg_utanvet", "utanvetel_cimzett_fizet"},
    {"tobbletszolg_ertekbiztositas", "ertekbiztositas_erteknyilvanitas_dija"},
    {"tobbletszolg_idogarancia", "idogarancia"},
    {"tobbletszolg_varakozasi_dij", "varakozasi_dij"},
    {"tobbletszolg_korfuvar", "korfuvar"},
    {"tobbletszolg_ugyintezesi_dij", "ugyintezesi_dij"},
    {"tobbletszolg_raktarozasi_dij", "raktarozasi_dij"},
};
const char* const other_kind = "tobbletszolg_egyeb";

// qalo_ar_ec_tobbletszolg_get_tsztipid: the type of the extra service, its kind's values
// set to "not given" first. A listed type and an other type are found by the name the
// document gives (an other type not in the copy is the other type); a kind element by the
// document name of its type.
void qalo_ar_ec_tobbletszolg_get_tsztipid(run_t& run)
{
    qav_xml_record* type = need(run, QStringLiteral("ardef_tobbletszolgtip"), title_database);
    qav_xml_record* extra = type ? need(run, QStringLiteral("ar_tobbletszolg"), title_save) : nullptr;
    if (!extra)
        return;
    type->clear();
    set(*extra, "fixar", QStringLiteral("u"));
    for (const char* f : {"sav_tol", "sav_ig", "sav_alape", "idogar_ora", "korf_minci"})
        set(*extra, f, -1);
    set(*extra, "id_idogar", 0);
    set(*extra, "korf_arpci", false);
    const QString tag = run.current().name, text_ = run.current().text.trimmed();
    const QString table = QStringLiteral("ardef_tobbletszolgtip");
    const QString by_name = QStringLiteral("SELECT * FROM ardef_tobbletszolgtip WHERE trim(tsztipnev) = ? ORDER BY rowid LIMIT 1");
    const QString by_xmlname = QStringLiteral("SELECT * FROM ardef_tobbletszolgtip WHERE trim(xmlname) = ? ORDER BY rowid LIMIT 1");
    std::optional<bool> found;
    QString sought;
    bool as_other = false;
    if (tag == u"tobbletszolg_lista") {
        sought = text_;
        found = first_row(run, *type, table, by_name, {sought});
    } else if (tag == u"tobbletszolg_tipus") {
        sought = text_;
        found = first_row(run, *type, table, by_name, {sought});
        if (found && !*found) {
            sought = QLatin1String(other_kind);
            found = first_row(run, *type, table, by_xmlname, {sought});
            as_other = true;
        }
    } else {
        const auto k = std::find_if(std::begin(kind_elements), std::end(kind_elements),
                                    [&](const kind_element& e) { return tag == QLatin1String(e.tag); });
        if (k == std::end(kind_elements)) {
            fail(run,
                 QStringLiteral("Olyan többletszolgáltatás érkezett az xml-ben, amelyre nem készültem fel!") + crlf + QStringLiteral("Kapott érték: ")
                     + tag + crlf + no_reading_on + crlf,
                 title_value);
            return;
        }
        sought = QLatin1String(k->xmlname);
        found = first_row(run, *type, table, by_xmlname, {sought});
    }
    if (!found)
        return;
    if (!*found) {
        fail(run,
             QStringLiteral("Nem található a többletszolgáltatás az ardef_tobbletszolgtip tábla!") + crlf + QStringLiteral("Kapott érték: ") + sought
                 + crlf + no_reading_on + crlf,
             title_xml_value);
        return;
    }
    set(*extra, "id_tsztip", num(*type, "tsztipid"));
    if (as_other)
        note_value(run, text_, QStringLiteral("nem többletszolgáltatás típus neve"), QStringLiteral("id_tsztip"),
                   QStringLiteral("%1 (%2)").arg(num(*type, "tsztipid")).arg(text(*type, "tsztipnev")));
}

void qalo_ar_eo_idogar_get_id_idogar(run_t& run)
{
    if (qav_xml_record* extra = need(run, QStringLiteral("ar_tobbletszolg"), title_save)) {
        const QString tag = run.current().name;
        set(*extra, "id_idogar", tag == u"feladastol_x_ora" ? 1 : tag == u"masnap_0_oratol_x_ora" ? 2 : 0);
    }
}

void qalo_ar_ec_idogar_get_id_idogar(run_t& run)
{
    // Only the two texts name a kind: a time guarantee of no kind could not be written again.
    if (qav_xml_record* extra = need(run, QStringLiteral("ar_tobbletszolg"), title_save)) {
        const QString t = run.current().text;
        const int kind = t == u"ütemezett kiszállítás időgarancia" ? 3 : t == u"fix időponthoz kötött kézbesítés időgarancia" ? 4 : 0;
        if (kind == 0) {
            refuse_value(run, t, QStringLiteral("nem időgarancia fajta (\"ütemezett kiszállítás időgarancia\" vagy \"fix időponthoz kötött "
                                                "kézbesítés időgarancia\")"));
            return;
        }
        set(*extra, "id_idogar", kind);
    }
}

// The provider's zone of exactly this (trimmed) name into `ozonadef`, made when there is
// none; false after a failure.
bool zone(run_t& run, const QString& name, const QString& title, const QString& insert_failed)
{
    qav_xml_record* ozonadef = need(run, QStringLiteral("zonadef"), title);
    qav_xml_record* oceg = ozonadef ? need(run, QStringLiteral("ceg"), title_xml_data) : nullptr;
    if (!oceg)
        return false;
    const qint64 cegid = num(*oceg, "cegid");
    const QString wanted = name.trimmed();
    ozonadef->clear();
    const auto found = first_row(run, *ozonadef, QStringLiteral("zonadef"),
                                 QStringLiteral("SELECT * FROM zonadef WHERE id_ceg = ? AND trim(zonadefnev) = ? ORDER BY rowid LIMIT 1"),
                                 {cegid, wanted});
    if (!found)
        return false;
    if (*found)
        return true;
    set(*ozonadef, "zonadefid", 0);
    set(*ozonadef, "zonadefnev", wanted);
    set(*ozonadef, "id_ceg", cegid);
    set(*ozonadef, "fixonlyhun", wanted == u"Magyarország");
    set(*ozonadef, "xmloutref", wanted);
    return insert(run, *ozonadef, insert_failed, title);
}

void qalo_ar_ec_zona_get_zonadefid(run_t& run)
{
    qav_xml_record* price = need(run, QStringLiteral("ar_szolgar_zona"), title_save);
    if (!price || !zone(run, run.current().text, title_database, QStringLiteral("Nem tudtam elmeneteni (insert) az új nevű zónát a zonadef tábla!")))
        return;
    set(*price, "id_zonadef", num(*run.object(QStringLiteral("ozonadef")), "zonadefid"));
}

void qalo_ar_ec_zona_zonanev(run_t& run)
{
    qav_xml_record* member = need(run, QStringLiteral("zonadef_orszag"), title_save);
    if (!member || !zone(run, run.current().text, title_save, QStringLiteral("Sikertelene mentési kísérlet a zonadef táblában a zónanév mentésekor!")))
        return;
    member->clear();
    set(*member, "id_zonadef", num(*run.object(QStringLiteral("ozonadef")), "zonadefid"));
}

// qalo_ar_ec_zona_orszag: a member country of the current zone, linked once.
void qalo_ar_ec_zona_orszag(run_t& run)
{
    qav_xml_record* country = need(run, QStringLiteral("orszag"), title_save);
    qav_xml_record* member = country ? need(run, QStringLiteral("zonadef_orszag"), title_save) : nullptr;
    qav_xml_record* ozonadef = member ? need(run, QStringLiteral("zonadef"), title_save) : nullptr;
    if (!ozonadef)
        return;
    const QString name = run.current().text.trimmed();
    country->clear();
    const auto found = first_row(run, *country, QStringLiteral("orszag"),
                                 QStringLiteral("SELECT * FROM orszag WHERE trim(orszagnev) = ? ORDER BY rowid LIMIT 1"), {name});
    if (!found)
        return;
    if (!*found) {
        fail(run, line_a(QStringLiteral("Nem található ") + name + QStringLiteral(" nevű ország a referencia adatok között az orszag táblában!")),
             title_save);
        return;
    }
    const qint64 zone_id = num(*ozonadef, "zonadefid"), country_id = num(*country, "orszagid");
    // A zone listed twice has its countries linked once.
    const auto linked = first_row(run, *member, QStringLiteral("zonadef_orszag"),
                                  QStringLiteral("SELECT * FROM zonadef_orszag WHERE id_zonadef = ? AND id_orszag = ? LIMIT 1"),
                                  {zone_id, country_id});
    if (!linked || *linked)
        return;
    set(*member, "id", 0);
    set(*member, "id_zonadef", zone_id);
    set(*member, "id_orszag", country_id);
    (void)insert(run, *member, QStringLiteral("Sikertelen mentési kísérlet a zóna új országának kiírásakor!"), title_save);  // told inside
}

}  // namespace

void register_price_handlers(qav_xml_handlers& h)
{
    h.add(QStringLiteral("qalo_ar_eo_termek"), qalo_ar_eo_termek);
    h.add(QStringLiteral("qalo_ar_ec_termek_kod_hsztip"), qalo_ar_ec_termek_kod_hsztip);
    h.add(QStringLiteral("qalo_ar_ec_suly_gramm_ig"), qalo_ar_ec_suly_gramm_ig);
    h.add(QStringLiteral("qalo_ar_ec_zona_get_zonadefid"), qalo_ar_ec_zona_get_zonadefid);
    h.add(QStringLiteral("qalo_ar_ec_arzona_save"), qalo_ar_ec_arzona_save);
    h.add(QStringLiteral("qalo_ar_ec_km_ar_tipus"), qalo_ar_ec_km_ar_tipus);
    h.add(QStringLiteral("qalo_ar_ec_km_ar_save"), qalo_ar_ec_km_ar_save);
    h.add(QStringLiteral("qalo_ar_ec_tobbletszolg_get_tsztipid"), qalo_ar_ec_tobbletszolg_get_tsztipid);
    h.add(QStringLiteral("qalo_ar_eo_idogar_get_id_idogar"), qalo_ar_eo_idogar_get_id_idogar);
    h.add(QStringLiteral("qalo_ar_ec_idogar_get_id_idogar"), qalo_ar_ec_idogar_get_id_idogar);
    h.add(QStringLiteral("qalo_ar_ec_tobbletszolg_save"), qalo_ar_ec_tobbletszolg_save);
    h.add(QStringLiteral("qalo_ar_ec_termek"), qalo_ar_ec_termek);
    h.add(QStringLiteral("qalo_ar_ec_zona_zonanev"), qalo_ar_ec_zona_zonanev);
    h.add(QStringLiteral("qalo_ar_ec_zona_orszag"), qalo_ar_ec_zona_orszag);
}

}  // namespace qaltin::postal::import
