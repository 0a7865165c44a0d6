// The handlers of parcel lockers, processing points, contributors, letter boxes, mobile post
// routes with their stops, and closure notices with their substituted and substituting
// elements. Routes and notices name elements read earlier in the document through the
// cross-reference table; an id that names no such element stops the import.

#include "postal/exchange/import/qav_import_handlers.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace qaltin::postal::import {

namespace {

using run_t = qav_xml_import_run;

// The initialisers are positional and most are plain strings, so two swapped ones still compile
// and only show as wrong texts. With inserted_at_open false the row is first written by the close
// pattern. That is why the "(gather)" text near the end is empty: it belongs to a row stored a
// second time.
const element_kind locker_kind{
    QStringLiteral("hal_csomagautomata"),
    false,
    {QStringLiteral("cim"), QStringLiteral("irszam"), QStringLiteral("hal_csomagautomata")},
    QStringLiteral("csomagautomata_azon"),
    QStringLiteral("Nem beazonosítható, hogy milyen hálózati szolgáltatás vagy hálózati elemhez kellene csomagautomatát rögzíteni!"),
    QStringLiteral("Nincs megadva, hogy melyik szolgáltatóhoz kellene csomagautomatát rögzíteni!"),
    QStringLiteral("Sikertelen mentési kísérlet az új csomagautomata hálózati elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új csomagautomata elem adatainak kiírásakor!"),
    QString(),
    QStringLiteral("Nincs megnyitva a csomagautomata tábla, valami bezárta!"),
};

// Like the locker, written only at close. The empty id kind means no XML id is recorded for it,
// and id_elements below has no row for it either, so a notice cannot name a processing point.
const element_kind processing_kind{
    QStringLiteral("hal_feldolgozopont"),
    false,
    {QStringLiteral("cim"), QStringLiteral("irszam"), QStringLiteral("hal_feldolgozopont")},
    QString(),
    QStringLiteral("Nem beazonosítható, hogy milyen hálózati szolgáltatáshoz vagy hálózati elemhez kellene feldolgozópontot rögzíteni!"),
    QStringLiteral("Nincs megadva, hogy melyik szolgáltatóhoz kellene feldolgozópontot rögzíteni!"),
    QStringLiteral("Sikertelen mentési kísérlet az új feldolgozópont hálózati elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új feldolgozópont elem adatainak kiírásakor!"),
    QString(),
    QStringLiteral("Nincs megnyitva a feldolgozópont tábla, valami bezárta!"),
};

// The row has to exist from the opening on, because each service read inside links to its id
// through `id_halkoz`. The service table's object is blanked along with it, so the first link
// starts empty.
const element_kind contributor_kind{
    QStringLiteral("hal_kozremukodo"),
    true,
    {QStringLiteral("cim"), QStringLiteral("irszam"), QStringLiteral("hal_kozremukodo_szolg"), QStringLiteral("hal_kozremukodo")},
    QString(),
    QStringLiteral("Nem beazonosítható, hogy milyen hálózati szolgáltatás vagy hálózati elemhez kellene a közreműködő telephelyet rögzíteni!"),
    QStringLiteral("Nincs megadva, hogy melyik szolgáltatóhoz kellene a közreműködőt rögzíteni!"),
    QStringLiteral("Sikertelen mentési kísérlet az új közreműködő elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új közrműködő elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új közreműködő elem adatainak kiírásakor (gather)!"),
    QString(),
};

// The id kind is the same text as the tag `levelgyujto_azon` in id_elements. The look-up of a
// notice passes that tag to the cross-reference table, so the two must be changed together.
const element_kind letter_box_kind{
    QStringLiteral("hal_levelgyujto"),
    true,
    {QStringLiteral("cim"), QStringLiteral("irszam"), QStringLiteral("hal_levelgyujto")},
    QStringLiteral("levelgyujto_azon"),
    QStringLiteral("Nem beazonosítható, hogy milyen hálózati szolgáltatás vagy hálózati elemhez kellene levélgyűjtő szekrényt rögzíteni!"),
    QStringLiteral("Nincs megadva, hogy melyik szolgáltatóhoz kellene levélgyűjtő szekrényt rögzíteni!"),
    QStringLiteral("Sikertelen mentési kísérlet az új levélgyűjtő szekrény hálózati elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új levélgyűjtő adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új levélgyűjtő szekrény elem adatainak kiírásakor (gather)!"),
    QString(),
};

// Inserted at open, then stored again when the list of stops begins, not when the route's own
// element ends. Whatever a handler sets on the route object after that point is not written by
// this kind's close pattern.
const element_kind route_kind{
    QStringLiteral("hal_mobilposta"),
    true,
    {QStringLiteral("cim"), QStringLiteral("irszam"), QStringLiteral("hal_mobilposta_tartozkodas"), QStringLiteral("hal_mobilposta")},
    QStringLiteral("mobiljarat_azon"),
    QStringLiteral("Nem beazonosítható, hogy milyen hálózati szolgáltatás vagy hálózati elemhez kellene mobil posta adatot rögzíteni!"),
    QStringLiteral("Nincs megadva, hogy melyik szolgáltatóhoz kellene mobil posta szolgáltatást rögzíteni!"),
    QStringLiteral("Sikertelen mentési kísérlet az új mobil posta hálózati elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új mobil posta adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új mobil posta elem adatainak kiírásakor (gather)!"),
    QString(),
};

// Inserted at open so that the notice has an id for the `id_haltaj` of its link rows. Dates, times
// and `id_helyett` are set on the object afterwards and reach the table when the close pattern
// rewrites the row.
const element_kind notice_kind{
    QStringLiteral("hal_tajekoztatas"),
    true,
    {QStringLiteral("cim"), QStringLiteral("irszam"), QStringLiteral("hal_tajekoztatas_helyettes"), QStringLiteral("hal_tajekoztatas")},
    QString(),
    QStringLiteral("Nem beazonosítható, hogy milyen hálózati szolgáltatás vagy hálózati elemhez kellene a tájékoztatást rögzíteni!"),
    QStringLiteral("Nincs megadva, hogy melyik szolgáltatóhoz kellene a tájékoztatást rögzíteni!"),
    QStringLiteral("Sikertelen mentési kísérlet az új tájékoztatás hálózati elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új tájékoztatás elem adatainak kiírásakor!"),
    QStringLiteral("Sikertelen mentési kísérlet az új tájékoztatás elem adatainak kiírásakor (gather)!"),
    QString(),
};

// For a row that needs its parent's id while the parent has none yet; the caller passes the
// parent's table.
QString not_inserted_before(const QString& table)
{
    return QStringLiteral("Nem történt meg korábban az insert művelet a ") + table + QStringLiteral(" táblánál!") + crlf + tell_developer + crlf;
}

// qalo_ec_kozremukodo_szolg: a service of the contributor, by the category element three
// levels up.
void qalo_ec_kozremukodo_szolg(run_t& run)
{
    // blank passes over a table that is not in the copy, so need comes first to turn that case
    // into a failure.
    if (!need(run, QStringLiteral("szolgaltatas"), title_database))
        return;
    blank(run, QStringLiteral("szolgaltatas"));
    // The two known names give categories 1 and 2 with element type "1"; any other ancestor gives
    // category 3 with type "B". So `halozati_helyettesito` searches with "2", "1" and the fixed
    // kind "B". The ancestor is counted by level, so the handler depends on how deep the tag
    // stands in the document.
    const QString category_element = run.ancestor(3);
    const bool one = category_element == u"halozati_egyetemes", two = category_element == u"halozati_helyettesito";
    const QString category = one ? QStringLiteral("1") : two ? QStringLiteral("2") : QStringLiteral("3");
    const QString element_type = one || two ? QStringLiteral("1") : QStringLiteral("B");
    // A name missing from the catalogue gives 0 and a log line rather than a failure. The result
    // goes on unchecked, and link_service deals with a service that was not found.
    const qint64 id = find_service(run, category, element_type, QStringLiteral("B"), run.current().text, QStringLiteral("- Nem található >"),
                                   QStringLiteral("< érték a szolgaltatas táblában!"));
    (void)link_service(run, id, QStringLiteral("hal_kozremukodo_szolg"), true, QStringLiteral("hal_kozremukodo"), "id_halkoz",
                       QStringLiteral("Sikertelen mentési kísérlet a közreműködőhöz tartozó új szolgáltatás adatainak kiírásakor!"));  // told inside
}

// The text is only the end of the log line for an office that was not found. In that case
// `id_allandohely` keeps its value and reading goes on, unlike an unknown id in a notice.
void qalo_ec_levelgyujto_posta_azon(run_t& run)
{
    post_office_reference(run, QStringLiteral("hal_levelgyujto"), QStringLiteral("a levélgyűjtő ürítő postája üres marad."));
}
void qalo_ec_mobilposta_posta_azon(run_t& run)
{
    post_office_reference(run, QStringLiteral("hal_mobilposta"), QStringLiteral("a mobilposta járat üzemeltető postája üres marad."));
}

// qalo_ec_mobilposta_mobiljarat_azon: a route's XML id is its number.
void qalo_ec_mobilposta_mobiljarat_azon(run_t& run)
{
    // The element's own text is not read here: the number is copied from `xmloutref`, which must
    // already be filled. Only the object changes; the stored row gets the number when the route's
    // close pattern runs.
    if (qav_xml_record* route = need(run, QStringLiteral("hal_mobilposta"), title_save))
        set(*route, "jaratszam", text(*route, "xmloutref"));
}

void qalo_eo_mobilposta_mobiljaratadat(run_t& run)
{
    // All four objects are checked before anything is changed. The chain stops at the first
    // missing table, so only one failure is told.
    qav_xml_record* route = need(run, QStringLiteral("hal_mobilposta"), title_save);
    qav_xml_record* stop = route ? need(run, QStringLiteral("hal_mobilposta_tartozkodas"), title_save) : nullptr;
    if (!stop || !need(run, QStringLiteral("cim"), title_save) || !need(run, QStringLiteral("irszam"), title_save))
        return;
    // One object serves every stop, so the previous stop's fields must go first. The 0 in
    // `id_cim_tel` is also a signal: the closing handler takes it to mean that no settlement
    // address has been made for this stop.
    stop->clear();
    set(*stop, "id", 0);
    set(*stop, "id_mobilposta", num(*route, "id"));
    set(*stop, "id_cim_tel", 0);
    set(*stop, "id_cim_tar", 0);
    set(*stop, "felvetel", false);
    // A stop without its own postcode takes none of the stop before it.
    blank(run, QStringLiteral("cim"));
    blank(run, QStringLiteral("irszam"));
}

// The address that stands for the stop's settlement alone (its postcode row counts), kept in
// `ocim` for the settlement's hours and named by the stop.
bool settlement_address(run_t& run)
{
    // Works from the postcode row currently loaded in `irszam`, so the settlement must have been
    // read before this is called.
    qav_xml_record* stop = need(run, QStringLiteral("hal_mobilposta_tartozkodas"), title_save);
    qav_xml_record* oirszam = stop ? need(run, QStringLiteral("irszam"), title_save) : nullptr;
    qav_xml_record* ocim = oirszam ? need(run, QStringLiteral("cim"), title_save) : nullptr;
    if (!ocim)
        return false;
    // The clear also drops the old `cimid` and street fields, leaving an address of just the
    // postcode row and the marker in `uhsz`.
    ocim->clear();
    set(*ocim, "id_irszam", num(*oirszam, "irszamid"));
    set(*ocim, "uhsz", QStringLiteral("MobilPosta_Telepules"));
    // The marker stays in the stored row but is emptied in the object once the insert succeeds.
    // The new `cimid` then goes into the stop. After a failed insert the stop keeps its
    // `id_cim_tel`, so it does not point at a row that was not written.
    if (!insert(run, *ocim, QStringLiteral("Sikertelen mentési kísérlet a mobil posta település cím adatainak kiírásakor!"), title_save))
        return false;
    set(*ocim, "uhsz", QString());
    set(*stop, "id_cim_tel", num(*ocim, "cimid"));
    // True means that `id_cim_tel` is set, which keeps the closing handler from making a second
    // address for the same stop.
    return true;
}

// Runs when the hours open, not when they close, so the address already has its id while the hours
// inside it are read.
void qalo_eo_mobilposta_telepules_ido(run_t& run)
{
    (void)settlement_address(run);  // told inside
}

// Writes the stop, which until now lived only in the object. With `id_cim_tel` 41 the address
// exists and the stop is simply inserted. With 0 and a postcode row 812 the address is made first.
// With 0 and no postcode row the stop is stored with `id_cim_tel` 0.
void qalo_ec_mobilposta_mobiljaratadat(run_t& run)
{
    qav_xml_record* route = need(run, QStringLiteral("hal_mobilposta"), title_save);
    qav_xml_record* stop = route ? need(run, QStringLiteral("hal_mobilposta_tartozkodas"), title_save) : nullptr;
    // settlement_address may clear the `cim` object below, so anything the stop needs from an
    // address read inside it must already be in the stop's own fields.
    qav_xml_record* oirszam = stop ? need(run, QStringLiteral("irszam"), title_save) : nullptr;
    if (!oirszam)
        return;
    // The document gives the settlement's hours only when it has some: a settlement without
    // them is the stop's all the same.
    if (num(*stop, "id_cim_tel") == 0 && num(*oirszam, "irszamid") > 0 && !settlement_address(run))
        return;
    set(*stop, "id", 0);
    set(*stop, "id_mobilposta", num(*route, "id"));
    (void)insert(run, *stop, QStringLiteral("Sikertelen mentési kísérlet a mobil postához tartozó új járat adatainak kiírásakor!"),
                 title_save);  // told inside
}

// The substitute record preset for one side of the notice.
void preset_substitute(run_t& run, bool substituting)
{
    // Runs when a side of the notice opens. The two flags are exact opposites, and the empty
    // `tipus` with `id_tipus` 0 stands until substitute names an element. Nothing is inserted
    // here.
    qav_xml_record* notice = need(run, QStringLiteral("hal_tajekoztatas"), title_save);
    qav_xml_record* link = notice ? need(run, QStringLiteral("hal_tajekoztatas_helyettes"), title_save) : nullptr;
    if (!link)
        return;
    link->clear();
    set(*link, "helyettid", 0);
    set(*link, "id_haltaj", num(*notice, "id"));
    set(*link, "helysitett", !substituting);
    set(*link, "helysito", substituting);
    set(*link, "tipus", QString());
    set(*link, "id_tipus", 0);
}

void qalo_eo_tajekoztatas_helyettesitett(run_t& run)
{
    // This side needs no address objects, because a substituted element can only be named by its
    // id.
    preset_substitute(run, false);
}

void qalo_eo_tajekoztatas_helyettesito(run_t& run)
{
    // A substituting element may be an address of its own, so both address objects must be there
    // before the link is preset.
    if (!need(run, QStringLiteral("cim"), title_save) || !need(run, QStringLiteral("irszam"), title_save))
        return;
    preset_substitute(run, true);
    // A `cimid` left from an earlier address, say 57, would look like an address already stored,
    // and substitute would link the notice to it. A leftover postcode or town would likewise be
    // stored as this substitute's address.
    blank(run, QStringLiteral("cim"));
    blank(run, QStringLiteral("irszam"));
}

// Ties the tag that names an element to the type code used in the cross-reference look-up and to
// the table name written into the link row.
struct id_element {
    const char* tag;
    const char* type;   // element type code
    const char* table;  // `tipus`
};
// A further kind of element can be named by a notice only if it has a row here and its XML ids are
// recorded under the same tag and type code. A tag without a row stops the import.
const id_element id_elements[] = {
    {"posta_azon", "2", "hal_allandohely"},       {"tampont_azon", "3", "hal_tampont"},
    {"mobiljarat_azon", "4", "hal_mobilposta"},   {"levelgyujto_azon", "5", "hal_levelgyujto"},
    {"csomagautomata_azon", "7", "hal_csomagautomata"},
};

// One substituted or substituting row of the notice: the element its id names (read earlier
// in the document), or the other address read inside it.
void substitute(run_t& run, bool substituting)
{
    // The network row gives the category for the look-up, the notice gives the parent id, and
    // `cim` serves the other-address case. All are required even when the current tag needs no
    // address.
    qav_xml_record* ohalozat = need(run, QStringLiteral("halozat"), title_save);
    qav_xml_record* notice = ohalozat ? need(run, QStringLiteral("hal_tajekoztatas"), title_save) : nullptr;
    qav_xml_record* ocim = notice ? need(run, QStringLiteral("cim"), title_save) : nullptr;
    if (!ocim)
        return;
    // Without a network row there is no dependable category to search in, so the import stops
    // before the look-up.
    if (num(*ohalozat, "halozatid") < 1) {
        fail(run,
             QStringLiteral("Nem azonosítható, hogy melyik szolgáltatáshoz tartozó (egyetemes, helyettesítő, nem helyettesítő) csoportból "
                            "kell keresni a helyettesített vagy helyettesítő elemet!")
                 + crlf + tell_developer + crlf,
             title_save);
        return;
    }
    // The notice is inserted when it opens, so an id below 1 means that step did not succeed and
    // the link row would have no parent.
    if (num(*notice, "id") < 1) {
        fail(run, not_inserted_before(QStringLiteral("hal_tajekoztatas")), title_save);
        return;
    }
    // Copies of the tag and text, used both for the look-up and for the messages further down.
    const QString tag = run.current().name, value = run.current().text;
    QString table;
    qint64 id = 0;
    // Accepted on the substituting side only. On the substituted side the same tag falls through
    // to id_elements, finds no row there and is refused.
    if (substituting && tag == u"egyeb_helyettesito") {
        // An other address whose street the document leaves out is stored by its postcode.
        qav_xml_record* oirszam = need(run, QStringLiteral("irszam"), title_save);
        if (!oirszam)
            return;
        // An address with `cimid` above 0 is used as it is. Without one, a postcode or a town is
        // enough to have it stored now. With neither, nothing is stored, the id stays below 1 and
        // the check after both branches stops the import.
        if (num(*ocim, "cimid") <= 0 && (!text(*oirszam, "irszam").isEmpty() || !text(*oirszam, "varos").isEmpty())
            && !ensure_address(run, tag, run.axml_curlevel))
            return;
        table = QStringLiteral("cim");
        id = num(*ocim, "cimid");
    } else {
        // The tag is compared exactly, and the row found settles both the type code and the table,
        // so the two cannot disagree.
        const auto e = std::find_if(std::begin(id_elements), std::end(id_elements), [&](const id_element& r) { return tag == QLatin1String(r.tag); });
        if (e == std::end(id_elements)) {
            fail(run,
                 QStringLiteral("Az xml tag neve alapján nem azonosítható a keresett érték típusa!   Az xml-ben megadott név: ") + tag
                     + QStringLiteral(" hibás.") + crlf + no_reading_on + crlf,
                 title_save);
            return;
        }
        table = QLatin1String(e->table);
        // For `levelgyujto_azon` the search uses the network row's `kod_hsztip`, type "5", the tag
        // and the id text, and the link row gets `hal_levelgyujto`. The category is part of the
        // search, so the id is looked for within the notice's own group.
        id = run.acrossreft.seek(text(*ohalozat, "kod_hsztip"), QLatin1String(e->type), tag, value);
    }
    // Serves both branches: an id that was not found, and an other address that ended up without a
    // stored row.
    if (id < 1) {
        fail(run,
             QStringLiteral("A(z) <") + tag + QStringLiteral("> elemben megadott azonosító (") + value
                 + QStringLiteral(") nem található a tájékoztatás előtt beolvasott elemek között!") + crlf + no_reading_on + crlf,
             title_save);
        return;
    }
    // Every field is set again although the opening handler preset them. After an insert the
    // object holds the stored row's values, and `helyettid` 0 makes the next id on the same side a
    // new row.
    qav_xml_record* link = run.object(QStringLiteral("ohal_tajekoztatas_helyettes"));
    if (!link) {
        fail(run, QStringLiteral("Nincs megnyitva a hal_tajekoztatas_helyettes tábla, valami bezárta") + crlf + no_reading_on + crlf, title_save);
        return;
    }
    set(*link, "helyettid", 0);
    set(*link, "id_haltaj", num(*notice, "id"));
    set(*link, "helysitett", !substituting);
    set(*link, "helysito", substituting);
    set(*link, "tipus", table);
    set(*link, "id_tipus", id);
    // On failure the notice is left as it was, so `id_helyett` does not name a link that was not
    // stored.
    if (!insert(run, *link, QStringLiteral("Sikertelen mentési (insert) kísérlet a hal_tajekoztatas_helyettes táblába"), title_save))
        return;
    // The notice points back to its substituting link. With several of them the last one read
    // stays: links 14 and 15 leave 15. Only the object is changed here; the notice's close pattern
    // writes it.
    if (substituting)
        set(*notice, "id_helyett", num(*link, "helyettid"));
}

// Shared by the id tags of the substituted side; substitute tells them apart by the name of the
// current element.
void qalo_ec_tajekoztatas_helyettesitett_x_azon(run_t& run)
{
    substitute(run, false);
}
void qalo_ec_tajekoztatas_helyettesito_x_azon(run_t& run)
{
    substitute(run, true);
}

// qalo_ec_tajekoztatas_szunet_x: "yyyy-mm-ddThh:mm:ss" as the date and the time of the
// closure's start or end. A real day alone is stored with no time (logged: the export writes
// the start of the day or its end for it); any other text is no moment and refuses the file.
void qalo_ec_tajekoztatas_szunet_x(run_t& run)
{
    // The notice object is the only target; the row itself is written when the notice closes.
    qav_xml_record* notice = need(run, QStringLiteral("hal_tajekoztatas"), title_save);
    if (!notice)
        return;
    const QString t = run.current().text;
    // Built once and kept between calls. The time is one optional group, so it is there in full or
    // not at all: "2024-03-05T08:30" has no seconds and does not match.
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})(?:T([0-9]{2}):([0-9]{2}):([0-9]{2}))?$"));
    const QRegularExpressionMatch m = form.match(t);
    // The pattern checks digits only; the calendar is checked here. "2023-02-29" matches but gives
    // an invalid day. Text that does not match gives a null date, which is invalid too, so one
    // test below covers both.
    const QDate day = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    // Group 4 is empty when the optional part did not take part in the match, which tells a day
    // alone from a day with a time.
    const bool timed = m.hasMatch() && !m.captured(4).isEmpty();
    const QTime time = timed ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime();
    // An invalid time counts only when one was written, since a day alone also leaves `time`
    // invalid. "24:00:00" is refused, because QTime takes hours 0 to 23. Nothing has been set on
    // the notice at this point.
    if (!day.isValid() || (timed && !time.isValid())) {
        refuse_value(run, t, QStringLiteral("nem létező nap és időpont (éééé-hh-nnTóó:pp:mm)"));
        return;
    }
    // Only `szunet_kezd` is the start. Any other tag bound to this handler is stored as the end.
    const bool start = run.current().name == u"szunet_kezd";
    // The time is stored as the document's own text, not reformatted: in "2024-03-05T08:30:00" the
    // "T" is at index 10, so mid(11) gives "08:30:00".
    const char* time_field = start ? "ido_tol" : "ido_ig";
    set(*notice, start ? "datum_tol" : "datum_ig", day);
    set(*notice, time_field, timed ? t.mid(11) : QString());
    if (!timed)
        note_value(run, t, QStringLiteral("időpont nélküli nap"), QLatin1String(time_field), QStringLiteral("üres idő"));
}

}  // namespace

// The kinds above are built during static initialisation, so this must not be called from another
// source file's static initialiser, where they may not exist yet. The names must be the ones the
// tag table uses.
void register_element_handlers(qav_xml_handlers& h)
{
    // The first name is bound to the open pattern and the second to the close pattern. Swapping
    // them would still compile.
    add_element_kind(h, QStringLiteral("qalo_eo_csomagautomata"), QStringLiteral("qalo_ec_csomagautomata"), locker_kind);
    add_element_kind(h, QStringLiteral("qalo_eo_feldolgozopont"), QStringLiteral("qalo_ec_feldolgozopont"), processing_kind);
    add_element_kind(h, QStringLiteral("qalo_eo_kozremukodo"), QStringLiteral("qalo_ec_kozremukodo"), contributor_kind);
    add_element_kind(h, QStringLiteral("qalo_eo_levelgyujto"), QStringLiteral("qalo_ec_levelgyujto"), letter_box_kind);
    // A route is stored once its number and office are read, before its stops name it.
    add_element_kind(h, QStringLiteral("qalo_eo_mobilposta"), QStringLiteral("qalo_eo_mobilposta_mobiljaratadatok"), route_kind);
    // Between these two run the substitute and closure handlers, which rely on the id made at open
    // and on the rewrite at close.
    add_element_kind(h, QStringLiteral("qalo_eo_tajekoztatas"), QStringLiteral("qalo_ec_tajekoztatas"), notice_kind);
    h.add(QStringLiteral("qalo_ec_kozremukodo_szolg"), qalo_ec_kozremukodo_szolg);
    h.add(QStringLiteral("qalo_ec_levelgyujto_posta_azon"), qalo_ec_levelgyujto_posta_azon);
    h.add(QStringLiteral("qalo_ec_mobilposta_mobiljarat_azon"), qalo_ec_mobilposta_mobiljarat_azon);
    h.add(QStringLiteral("qalo_ec_mobilposta_posta_azon"), qalo_ec_mobilposta_posta_azon);
    // These three work in turn on one stop object: the first clears it, the second may give it a
    // settlement address, the third inserts it.
    h.add(QStringLiteral("qalo_eo_mobilposta_mobiljaratadat"), qalo_eo_mobilposta_mobiljaratadat);
    h.add(QStringLiteral("qalo_eo_mobilposta_telepules_ido"), qalo_eo_mobilposta_telepules_ido);
    h.add(QStringLiteral("qalo_ec_mobilposta_mobiljaratadat"), qalo_ec_mobilposta_mobiljaratadat);
    // For each side the opening handler presets the link, and the id handler then stores one row
    // for each id it is called for.
    h.add(QStringLiteral("qalo_eo_tajekoztatas_helyettesitett"), qalo_eo_tajekoztatas_helyettesitett);
    h.add(QStringLiteral("qalo_ec_tajekoztatas_helyettesitett_x_azon"), qalo_ec_tajekoztatas_helyettesitett_x_azon);
    h.add(QStringLiteral("qalo_eo_tajekoztatas_helyettesito"), qalo_eo_tajekoztatas_helyettesito);
    h.add(QStringLiteral("qalo_ec_tajekoztatas_helyettesito_x_azon"), qalo_ec_tajekoztatas_helyettesito_x_azon);
    h.add(QStringLiteral("qalo_ec_tajekoztatas_szunet_x"), qalo_ec_tajekoztatas_szunet_x);
}

}  // namespace qaltin::postal::import
