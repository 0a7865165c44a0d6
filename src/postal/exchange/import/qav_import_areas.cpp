// The handlers of served areas, customer services, permanent service points and support
// points. A served area is written as one row per service and area entry; the rows of one
// service element are one area definition, numbered (`csopazon`) by the id of its first row
// as the served-area editor numbers its groups, so an area entered later in the copy never
// shares a number with an imported one.

#include "postal/exchange/import/qav_import_handlers.h"

namespace qaltin::postal::import {

void qalo_ec_szolgaltatas_telepulesnevirsz(qav_xml_import_run& run);

namespace {

using run_t = qav_xml_import_run;

const QString no_network_line = QStringLiteral("Nincs megnyitva a hálózati tábla, valami bezárta!");

const element_kind area_kind{
    QStringLiteral("hal_telepules"),
    false,
    {QStringLiteral("irszam"), QStringLiteral("telcsop"), QStringLiteral("hal_telepules")},
    QString(),
    QStringLiteral("Nem beazonosítható, hogy milyen hálózati szolgáltatás vagy hálózati elemhez kellene szolgáltatási területet rögzíteni!"),
    QStringLiteral("Nincs megadva, hogy melyik szolgáltatóhoz kellene szolgáltatási területet rögzíteni!"),
    QStringLiteral("Sikertelen mentési kísérlet az új szolgáltatási terület hálózati elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új szolgáltatási terület adatainak kiírásakor!"),
    QString(),
    QString(),
};

const element_kind customer_service_kind{
    QStringLiteral("hal_ugyfelszolgalat"),
    false,
    {QStringLiteral("cim"), QStringLiteral("irszam"), QStringLiteral("hal_ugyfelszolgalat")},
    QString(),
    QStringLiteral("Nem beazonosítható, hogy milyen hálózati szolgáltatás vagy hálózati elemhez kellene ügyfélszolgáltatot rögzíteni!"),
    QStringLiteral("Nincs megadva, hogy melyik szolgáltatóhoz kellene ügyfélszolgáltatot rögzíteni!"),
    QStringLiteral("Sikertelen mentési kísérlet az új ügyfélszolgálati hálózati elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új ügyfélszolgálati elem adatainak kiírásakor!"),
    QString(),
    QStringLiteral("Nincs megnyitva a ügyfélszolgálat tábla, valami bezárta!"),
};

const element_kind permanent_point_kind{
    QStringLiteral("hal_allandohely"),
    true,
    {QStringLiteral("cim"), QStringLiteral("irszam"), QStringLiteral("hal_allandohely_szolg"), QStringLiteral("hal_allandohely")},
    QStringLiteral("posta_azon"),
    QStringLiteral("Nem beazonosítható, hogy milyen hálózati szolgáltatás vagy hálózati elemhez kellene állandó postai telephelyet rögzíteni!"),
    QStringLiteral("Nincs megadva, hogy melyik szolgáltatóhoz kellene állandó postai telepehelyet rögzíteni!"),
    QStringLiteral("Sikertelen mentési kísérlet az új állandó postai telephely hálózati elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új állandóhely elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új állandóhely elem adatainak kiírásakor (gather)!"),
    QString(),
};

const element_kind support_point_kind{
    QStringLiteral("hal_tampont"),
    true,
    {QStringLiteral("cim"), QStringLiteral("irszam"), QStringLiteral("hal_tampont_kulter"), QStringLiteral("hal_tampont")},
    QStringLiteral("tampont_azon"),
    QStringLiteral("Nem beazonosítható, hogy milyen hálózati szolgáltatás vagy hálózati elemhez kellene támpont rögzíteni!"),
    QStringLiteral("Nincs megadva, hogy melyik szolgáltatóhoz kellene támpont rögzíteni!"),
    QStringLiteral("Sikertelen mentési kísérlet az új támpont hálózati elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új támpont adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új támpont elem adatainak kiírásakor (gather)!"),
    QString(),
};

// qalo_eo_szolgaltatas_teruletek: the category and element type of the served areas, from
// the category element they stand in.
void qalo_eo_szolgaltatas_teruletek(run_t& run)
{
    run.aszolg.clear();
    qav_xml_record* ohalozat = need(run, QStringLiteral("halozat"), title_xml_data);
    if (!ohalozat)
        return;
    set(*ohalozat, "halozatid", 0);
    const QString parent = run.current().parent;
    const char* category = parent == u"halozati_egyetemes" ? "1" : parent == u"halozati_helyettesito" ? "2" : parent == u"halozati_nem_helyettesito" ? "3" : nullptr;
    if (!category) {
        fail(run, area_kind.undeterminable + crlf + no_reading_on + crlf, title_xml_data);
        return;
    }
    set(*ohalozat, "kod_hsztip", QLatin1String(category));
    set(*ohalozat, "kod_heltip", QLatin1String(parent == u"halozati_nem_helyettesito" ? "B" : "1"));
}

void qalo_ec_szolgaltatas_teruletek(run_t& run)
{
    run.aszolg.clear();
    if (qav_xml_record* ohalozat = need(run, QStringLiteral("halozat"), title_xml_data))
        set(*ohalozat, "halozatid", 0);
}

// qalo_eo_szolgaltatas: a service element starts a new area definition of the network.
void qalo_eo_szolgaltatas(run_t& run)
{
    run.aszolg.clear();
    for (const QString& table : area_kind.blanked)
        if (!need(run, table, title_database))
            return;
    for (const QString& table : area_kind.blanked)
        blank(run, table);
    qav_xml_record* ohalozat = need(run, QStringLiteral("halozat"), title_xml_data);
    if (!ohalozat)
        return;
    qint64 network = num(*ohalozat, "halozatid");
    if (network <= 0 && (network = network_row(run, area_kind)) <= 0)
        return;
    qav_xml_record* area = run.object(QStringLiteral("ohal_telepules"));
    set(*area, "id_halozat", network);
    // The number is the id of the area's first row, given when it is written.
    set(*area, "csopazon", 0);
}

qint64 service_of(run_t& run, const QString& category, const QString& element_type, const QString& kind, const QString& name)
{
    return find_service(run, category, element_type, kind, name, QStringLiteral("- Nem található "),
                        QStringLiteral("érték a szolgaltatas táblában!"));
}

// qalo_ec_szolgaltatas_tipus: a service of the area element, from the area services of the
// network's category.
void qalo_ec_szolgaltatas_tipus(run_t& run)
{
    qav_xml_record* ohalozat = need(run, QStringLiteral("halozat"), title_xml_data);
    if (!ohalozat)
        return;
    const qint64 id = service_of(run, text(*ohalozat, "kod_hsztip"), QString(), QStringLiteral("B"), run.current().text);
    if (id > 0)
        run.aszolg.push_back(id);
}

enum class area_entry { national, settlement, group, support_point };

// The rows of an area entry, one per listed service; the first row of the area definition
// gives it its number.
void area_rows(run_t& run, area_entry entry)
{
    if (run.aszolg.empty()) {
        fail(run, QStringLiteral("Nincs szolgáltatás hozzárendelve a terület csoporthoz!") + crlf + no_reading_on, title_xml);
        return;
    }
    qav_xml_record* area = need(run, QStringLiteral("hal_telepules"), title_database, false);
    qav_xml_record* oirszam = area ? need(run, QStringLiteral("irszam"), title_database) : nullptr;
    if (!oirszam)
        return;
    set(*area, "orszagos", entry == area_entry::national);
    set(*area, "id_irszam", entry == area_entry::settlement ? num(*oirszam, "irszamid") : 0);
    set(*area, "id_telcsop", entry == area_entry::group ? -1 : 0);
    set(*area, "id_tampont", entry == area_entry::support_point ? -1 : 0);
    switch (entry) {
    case area_entry::national: set(*area, "xmloutref", QString()); break;
    case area_entry::settlement:
        set(*area, "xmloutref", QString(text(*oirszam, "irszam").left(4) + QStringLiteral("; ") + text(*oirszam, "varos")));
        break;
    case area_entry::group:
    case area_entry::support_point: set(*area, "xmloutref", run.current().text); break;
    }
    for (const qint64 service : run.aszolg) {
        set(*area, "id", 0);
        set(*area, "id_szolgal", service);
        if (!insert(run, *area, area_kind.element_failed, title_save))
            return;
        if (num(*area, "csopazon") > 0)
            continue;
        set(*area, "csopazon", num(*area, "id"));
        if (!rewrite(run, *area, area_kind.element_failed + crlf + no_reading_on, title_save))
            return;
    }
}

// The element makes the nationwide entry whatever its text; written, it is "true" alone, and
// any other text is said with what it became.
void qalo_ec_szolgaltatas_orszagos(run_t& run)
{
    area_rows(run, area_entry::national);
    if (const QString t = run.current().text; t != u"true" && run.ndb_messerror == 0)
        note_value(run, t, QStringLiteral("nem \"true\", az elem országos területet jelent"), QStringLiteral("orszagos"), QStringLiteral("true"));
}
void qalo_ec_szolgaltatas_telepulescsoport(run_t& run)
{
    area_rows(run, area_entry::group);
}
void qalo_ec_szolgaltatas_tampont(run_t& run)
{
    area_rows(run, area_entry::support_point);
}

// qalo_ec_allandohely_szolg: a service of the permanent point, by the category element four
// levels up ("halozati_egyetemes" gives category 1, any other 2) and the kind of its block.
void qalo_ec_allandohely_szolg(run_t& run)
{
    if (!need(run, QStringLiteral("szolgaltatas"), title_database, false))
        return;
    const QString category = run.ancestor(4) == u"halozati_egyetemes" ? QStringLiteral("1") : QStringLiteral("2");
    const QString kind = run.current().name == u"egyeb_szolg" ? QStringLiteral("M") : category == u"1" ? QStringLiteral("E") : QStringLiteral("H");
    const qint64 id = service_of(run, category, QStringLiteral("2"), kind, run.current().text);
    (void)link_service(run, id, QStringLiteral("hal_allandohely_szolg"), false, QStringLiteral("hal_allandohely"), "id_halall",
                       QStringLiteral("Sikertelen mentési kísérlet az állandó helyhez tartozó új szolgáltatás adatainak kiírásakor!"));  // told inside
}

// qalo_ec_tampont_posta_azon: the serving permanent point, read earlier in the document.
void qalo_ec_tampont_posta_azon(run_t& run)
{
    post_office_reference(run, QStringLiteral("hal_tampont"), QStringLiteral("a támpont kiszolgáló postája üres marad."));
}

// qalo_eo_tampont_kiszolgtel: a served settlement of the support point begins.
void qalo_eo_tampont_kiszolgtel(run_t& run)
{
    qav_xml_record* kulter = need(run, QStringLiteral("hal_tampont_kulter"), title_save, false);
    qav_xml_record* point = kulter ? need(run, QStringLiteral("hal_tampont"), title_save) : nullptr;
    if (!point || !need(run, QStringLiteral("irszam"), title_save))
        return;
    kulter->clear();
    set(*kulter, "id_tampont", num(*point, "id"));
    blank(run, QStringLiteral("irszam"));
}

// qalo_ec_tampont_kiszolgkulter: an outlying area of the served settlement.
void qalo_ec_tampont_kiszolgkulter(run_t& run)
{
    qav_xml_record* kulter = need(run, QStringLiteral("hal_tampont_kulter"), title_save, false);
    qav_xml_record* point = kulter ? need(run, QStringLiteral("hal_tampont"), title_save) : nullptr;
    qav_xml_record* oirszam = point ? need(run, QStringLiteral("irszam"), title_save) : nullptr;
    if (!oirszam)
        return;
    set(*kulter, "id", 0);
    set(*kulter, "id_tampont", num(*point, "id"));
    set(*kulter, "id_irszam", num(*oirszam, "irszamid"));
    (void)insert(run, *kulter, QStringLiteral("Sikertelen mentési kísérlet a támponthoz tartozó új külterület adatainak kiírásakor!"),
                 title_save);  // told inside
}

}  // namespace

// The rows of a settlement of a service element, for the postcode row just found or added.
void qalo_ec_szolgaltatas_telepulesnevirsz(qav_xml_import_run& run)
{
    area_rows(run, area_entry::settlement);
}

void register_area_handlers(qav_xml_handlers& h)
{
    h.add(QStringLiteral("qalo_eo_szolgaltatas_teruletek"), qalo_eo_szolgaltatas_teruletek);
    h.add(QStringLiteral("qalo_ec_szolgaltatas_teruletek"), qalo_ec_szolgaltatas_teruletek);
    h.add(QStringLiteral("qalo_eo_szolgaltatas"), qalo_eo_szolgaltatas);
    h.add(QStringLiteral("qalo_ec_szolgaltatas_tipus"), qalo_ec_szolgaltatas_tipus);
    h.add(QStringLiteral("qalo_ec_szolgaltatas_orszagos"), qalo_ec_szolgaltatas_orszagos);
    h.add(QStringLiteral("qalo_ec_szolgaltatas_telepulesnevirsz"), qalo_ec_szolgaltatas_telepulesnevirsz);
    h.add(QStringLiteral("qalo_ec_szolgaltatas_telepulescsoport"), qalo_ec_szolgaltatas_telepulescsoport);
    h.add(QStringLiteral("qalo_ec_szolgaltatas_tampont"), qalo_ec_szolgaltatas_tampont);
    add_element_kind(h, QStringLiteral("qalo_eo_ugyfelszolgalat"), QStringLiteral("qalo_ec_ugyfelszolgalat"), customer_service_kind);
    add_element_kind(h, QStringLiteral("qalo_eo_allandohely"), QStringLiteral("qalo_ec_allandohely"), permanent_point_kind);
    h.add(QStringLiteral("qalo_ec_allandohely_szolg"), qalo_ec_allandohely_szolg);
    add_element_kind(h, QStringLiteral("qalo_eo_tampont"), QStringLiteral("qalo_ec_tampont"), support_point_kind);
    h.add(QStringLiteral("qalo_ec_tampont_posta_azon"), qalo_ec_tampont_posta_azon);
    h.add(QStringLiteral("qalo_eo_tampont_kiszolgtel"), qalo_eo_tampont_kiszolgtel);
    h.add(QStringLiteral("qalo_ec_tampont_kiszolgkulter"), qalo_ec_tampont_kiszolgkulter);
}

}  // namespace qaltin::postal::import
