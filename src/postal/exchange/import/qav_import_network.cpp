// The handlers of the document's frame (provider, pending references, the current network)
// and of what every element kind shares: postcodes, addresses, coordinates, time intervals,
// and the settlement groups.

#include "postal/exchange/import/qav_import_handlers.h"

#include "postal/edit/qav_koord.h"


#include <utility>

namespace qaltin::postal::import {

void qalo_ec_szolgaltatas_telepulesnevirsz(qav_xml_import_run& run);

namespace {

using run_t = qav_xml_import_run;

// qalo_clear_halozatid: the next group's first element finds or makes its own network row.
void qalo_clear_halozatid(run_t& run)
{
    if (qav_xml_record* ohalozat = need(run, QStringLiteral("halozat"), title_xml_data))
        set(*ohalozat, "halozatid", 0);
}

void qalo_ec_szolgaltato(run_t& run)
{
    qav_xml_record* oceg = need(run, QStringLiteral("ceg"), title_save);
    if (!oceg)
        return;
    // A provider the look-up found by the authority's id is not added again.
    if (num(*oceg, "cegid") <= 0
        && !insert(run, *oceg, QStringLiteral("Sikertelen mentési kísérlet a szolgáltató cég adatainak kiírásakor!"), title_save))
        return;
    const qint64 cegid = num(*oceg, "cegid");
    const QString parent = run.current().parent;
    if (parent == u"halozati") {
        if (qav_xml_record* ohalozat = run.object(QStringLiteral("ohalozat")))
            set(*ohalozat, "id_ceg", cegid);
    } else if (parent == u"arinformacio") {
        if (qav_xml_record* termek = run.object(QStringLiteral("oar_termek")))
            set(*termek, "id_ceg", cegid);
    }
    run.xmlszolgaltatoceg_id = int(cegid);
}

// The served-area rows still at -1 in `field` take the key of the first row of `table` whose
// trimmed XML id is the same; false (told) when one is left.
bool resolve(run_t& run, const char* field, const char* table, const char* key, const QString& left_over)
{
    const QString f = QLatin1String(field), t = QLatin1String(table), k = QLatin1String(key);
    if (!run.settle())
        return false;
    auto changed = run.db->change(QStringLiteral("UPDATE hal_telepules SET %1 = (SELECT r.%2 FROM %3 r WHERE trim(r.xmloutref) = "
                                                 "trim(hal_telepules.xmloutref) ORDER BY r.rowid LIMIT 1) WHERE %1 = -1 AND "
                                                 "trim(coalesce(xmloutref, '')) <> '' AND EXISTS (SELECT 1 FROM %3 r WHERE "
                                                 "trim(r.xmloutref) = trim(hal_telepules.xmloutref))")
                                      .arg(f, k, t));
    qint64 left = 0;
    outcome r = changed ? run.db->read(QStringLiteral("SELECT count(*) FROM hal_telepules WHERE %1 = -1").arg(f), {},
                                       [&](const db::row_view& v) { left = v.value(0).toLongLong(); })
                        : outcome::failure(changed.error());
    if (!r) {
        fail(run, QStringLiteral("A hal_telepules tábla hivatkozásai nem tölthetők fel!") + crlf + no_reading_on + crlf + r.error(),
             title_database);
        return false;
    }
    if (left > 0) {
        fail(run, left_over + crlf + no_reading_on, title_database);
        return false;
    }
    return true;
}

// qalo_ec_halozati: the references of the served areas to support points and settlement
// groups, pending since their rows were written, resolved once the document is read.
void qalo_ec_halozati(run_t& run)
{
    // An interval's start with no end up to the document's end pairs with nothing.
    if (const auto started = std::exchange(interval_started(run), std::nullopt)) {
        refuse_value(run, started->start,
                     QStringLiteral("egy időköz kezdete a(z) <%1> napban, de utána a dokumentum végéig nem jött <veg> elem").arg(started->day),
                     QStringLiteral("kezd"));
        return;
    }
    if (!need(run, QStringLiteral("hal_telepules"), title_database, false) || !need(run, QStringLiteral("hal_tampont"), title_database, false))
        return;
    if (!resolve(run, "id_tampont", "hal_tampont", "id",
                 QStringLiteral("A hal_telepules táblában nem tudtam minden támpont hivatkozást feltölteni!")))
        return;
    if (!need(run, QStringLiteral("telcsop"), title_database, false))
        return;
    (void)resolve(run, "id_telcsop", "telcsop", "telcsopid",
                  QStringLiteral("A hal_telepules táblában nem tudtam minden település csoport hivatkozást feltölteni!"));  // told inside
}

// qalo_ec_telepulesnev: the postcode row of the address read so far, found or added.
void qalo_ec_telepulesnev(run_t& run)
{
    qav_xml_record* oirszam = need(run, QStringLiteral("irszam"), title_save);
    qav_xml_record* ocim = oirszam ? need(run, QStringLiteral("cim"), title_save) : nullptr;
    if (!ocim)
        return;
    const qint64 remembered = num(*oirszam, "irszamid");
    const QString code = text(*oirszam, "irszam"), town = text(*oirszam, "varos");
    // An empty postcode names no postcode row (not the table's first one).
    if (code.isEmpty()) {
        set(*oirszam, "irszamid", 0);
        if (num(*ocim, "id_irszam") == remembered)
            set(*ocim, "id_irszam", 0);
        if (run.log)
            run.log->timed(QStringLiteral("- Irányítószám nélküli település: ") + town
                           + QStringLiteral(", a cím irányítószám nélkül kerül beolvasásra.") + at_place(run));
        return;
    }
    const auto found = find_postcode(run, *oirszam, code, town);
    if (!found)
        return;
    if (*found) {
        if (num(*oirszam, "irszamid") != remembered && num(*ocim, "id_irszam") == remembered)
            set(*ocim, "id_irszam", num(*oirszam, "irszamid"));
        return;
    }
    if (!insert_postcode(run, *oirszam, code, town, QStringLiteral("Sikertelen mentési kísérlet az új irányítószám adatainak kiírásakor!")))
        return;
    if (run.progress)
        run.progress(QString(8, u' ') + QStringLiteral("!!! Új irányítószám: ") + code + QStringLiteral(" ,  Település: ") + town);
    set(*ocim, "id_irszam", num(*oirszam, "irszamid"));
}

// The element objects that take an address, by the element the street stands in.
struct address_owner {
    const char* parent;
    const char* table;
    const char* field;
};
const address_owner address_owners[] = {
    {"ugyfelszolgalat", "hal_ugyfelszolgalat", "id_cim"},
    {"allando_hely", "hal_allandohely", "id_cim"},
    {"tampont", "hal_tampont", "id_cim"},
    {"mobiljaratadat", "hal_mobilposta_tartozkodas", "id_cim_tar"},
    {"levelgyujto", "hal_levelgyujto", "id_cim"},
    {"kozremukodo", "hal_kozremukodo", "id_cim"},
    {"csomag_automata", "hal_csomagautomata", "id_cim"},
    {"egyeb_helyettesito", "hal_tajekoztatas_helyettes", "id_tipus"},
    {"feldolgozo_pont", "hal_feldolgozopont", "id_cim"},
};

QString address_detail(const qav_xml_record& oirszam, const qav_xml_record& ocim)
{
    return QStringLiteral("Irányítószám: ") + text(oirszam, "irszam") + crlf + QStringLiteral("Utca, házszám: ") + text(ocim, "uhsz") + crlf;
}

// The address stored, its id handed to the element `owner` it belongs to.
bool store_address(run_t& run, const QString& owner_name)
{
    qav_xml_record* oirszam = need(run, QStringLiteral("irszam"), title_save);
    qav_xml_record* ocim = oirszam ? need(run, QStringLiteral("cim"), title_save) : nullptr;
    if (!ocim)
        return false;
    set(*ocim, "cimid", 0);
    set(*ocim, "id_irszam", num(*oirszam, "irszamid"));
    if (!insert(run, *ocim, QStringLiteral("Sikertelen mentési kísérlet az új cím adatainak kiírásakor!"), title_save,
                [&]() -> QString { return address_detail(*oirszam, *ocim); }))
        return false;
    if (owner_name.isEmpty())
        return true;
    for (const address_owner& a : address_owners)
        if (owner_name.startsWith(QLatin1String(a.parent))) {
            qav_xml_record* owner = need(run, QLatin1String(a.table), title_save);
            if (!owner)
                return false;
            set(*owner, a.field, num(*ocim, "cimid"));
            if (QLatin1String(a.table) == u"hal_tajekoztatas_helyettes")
                set(*owner, "tipus", QStringLiteral("cim"));
            return true;
        }
    fail(run, QStringLiteral("Nem beazonosítható, hogy a cím adat melyik hálózati elemhez tartozik!") + crlf + no_reading_on + crlf
                  + address_detail(*oirszam, *ocim),
         QStringLiteral("Szülő osztály probléma"));
    return false;
}

const QString address_not_stored_before = QStringLiteral("Korábban már el kellett volna mentődnie a cím rekordnak!");

// qalo_ec_cim: the address stored at its street (or lot number). Stored already before it
// (coordinates read first), the street comes too late.
void qalo_ec_cim(run_t& run)
{
    const int owner_level = run.axml_curlevel - 1;
    if (owner_level > 0 && early_address_level(run) == owner_level) {
        fail(run, address_not_stored_before + crlf + no_reading_on + crlf, title_save);
        return;
    }
    (void)store_address(run, run.current().parent);  // told inside
}

// A pair of coordinates outside Hungary, as the address windows would refuse it; empty when
// the pair is in its ranges (or none is given).
QString coordinates_out_of_range(const qav_xml_record& ocim)
{
    const auto check = [&](qav_koord_field a, const char* fa, qav_koord_field b, const char* fb, const QString& names) {
        const double va = ocim.values.value(QLatin1String(fa)).toDouble(), vb = ocim.values.value(QLatin1String(fb)).toDouble();
        if (qav_koord_in_range(a, va) && qav_koord_in_range(b, vb))
            return QString();
        return names.arg(va, 0, 'f', 8).arg(vb, 0, 'f', 8);
    };
    switch (num(ocim, "koordtip")) {
    case qav_koordtip_eov:
        return check(qav_koord_field::eov_x, "eov_x", qav_koord_field::eov_y, "eov_y",
                     QStringLiteral("EOV X: %1, EOV Y: %2 (X [43768.9 ... 362939.1], Y [426361 ... 937507.3])"));
    case qav_koordtip_wgs84:
        return check(qav_koord_field::wgs_lati, "wgs_lati", qav_koord_field::wgs_longi, "wgs_longi",
                     QStringLiteral("szélesség: %1, hosszúság: %2 (szélesség [45.737089 ... 48.585234], hosszúság [16.113308 ... "
                                    "22.898119])"));
    default: return QString();
    }
}

// qalo_ec_koordinata: the stored address rewritten with the coordinates read.
void qalo_ec_koordinata(run_t& run)
{
    qav_xml_record* oirszam = need(run, QStringLiteral("irszam"), title_save);
    qav_xml_record* ocim = oirszam ? need(run, QStringLiteral("cim"), title_save) : nullptr;
    if (!ocim)
        return;
    // Coordinates before any street: the address is stored now, and a street after them refused.
    if (num(*ocim, "cimid") == 0 && !ensure_address(run, run.current().parent, run.axml_curlevel - 1))
        return;
    set(*ocim, "id_irszam", num(*oirszam, "irszamid"));
    if (const QString out = coordinates_out_of_range(*ocim); !out.isEmpty()) {
        fail(run, QStringLiteral("A koordináta kívül esik a magyarországi tartományon!") + crlf + out + crlf + no_reading_on + crlf
                      + address_detail(*oirszam, *ocim),
             title_xml_data);
        return;
    }
    (void)rewrite(run, *ocim,
                  QStringLiteral("Már nem találom azt a cím rekorodot, amelyet korábban elmentett a rendszer!") + crlf + no_reading_on + crlf,
                  title_save);  // told inside
}

// The interval's day: the element around the time is a weekday, whose row set the day code.
// An interval under any other element has no day and cannot be stored.
bool in_a_day(run_t& run)
{
    const int day = run.axml_curlevel - 1;
    if (day >= 1 && run.stack[size_t(day)].field == u"kod_hetnap")
        return true;
    const QString name = run.ancestor(1);
    refuse_value(run, name, QStringLiteral("nem a hét egy napjának neve (hetfo … vasarnap), az időköz egyik napra sem tárolható"), name);
    return false;
}

}  // namespace

// What the interval handlers find again and again, row after row: the two record objects
// (while the run's objects stay those made) and the fields they set and read, by their slots.
struct interval_targets {
    int objects_made = -1;
    qav_xml_record* oidokoz = nullptr;
    qav_xml_record* ocim = nullptr;
    slot_memo start_oo{"start_oo"}, start_pp{"start_pp"}, stop_oo{"stop_oo"}, stop_pp{"stop_pp"}, id_cim{"id_cim"}, cimid{"cimid"};
};

namespace {

// The interval's object (and the address's, with `address`), found once while the run's
// objects stay those made; nullptr after a failure (told).
interval_targets* interval_objects(run_t& run, bool address)
{
    std::shared_ptr<interval_targets>& memo = interval_memo(run);
    if (!memo)
        memo = std::make_shared<interval_targets>();
    interval_targets& t = *memo;
    if (t.objects_made != run.objects_made) {
        t = interval_targets{};
        t.objects_made = run.objects_made;
    }
    if (!t.oidokoz && !(t.oidokoz = need(run, QStringLiteral("idokoz"), title_save)))
        return nullptr;
    if (address && !t.ocim && !(t.ocim = need(run, QStringLiteral("cim"), title_save)))
        return nullptr;
    return &t;
}

void set_at(qav_xml_record& o, slot_memo& m, qlonglong value)
{
    if (QVariant* v = field_of(o, m))
        *v = value;
    else
        set(o, m.name, value);
}

qint64 num_at(qav_xml_record& o, slot_memo& m)
{
    const QVariant* v = field_of(o, m);
    return v ? v->toLongLong() : 0;
}

// The element's text as a time of day "hh:mm", an hour 0 to 23 and a minute 0 to 59, or
// 24:00: its hours and minutes into the object's two fields. A time of one-digit parts
// ("8:5") is read as 08:05 and logged; any other text is no time and refuses the file.
std::optional<std::pair<int, int>> read_time(run_t& run, qav_xml_record& oidokoz, slot_memo& hour_field, slot_memo& minute_field)
{
    const QString& t = run.current().text;
    // One or two digits 0-9 each side of the colon, nothing else.
    const auto digits = [&](qsizetype from, qsizetype to, int& value) {
        if (to - from < 1 || to - from > 2)
            return false;
        value = 0;
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = t.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    // The colon of a time as written, "hh:mm", is found at once.
    const qsizetype colon = t.size() == 5 && t.at(2) == u':' ? 2 : t.indexOf(u':');
    int h = -1, mm = -1;
    if (colon < 0 || !digits(0, colon, h) || !digits(colon + 1, t.size(), mm))
        h = mm = -1;
    if (h < 0 || h > 24 || mm > 59 || (h == 24 && mm != 0)) {
        const QString text = t;  // the refusal may change the element
        refuse_value(run, text, QStringLiteral("nem időpont (óó:pp, 00:00 és 24:00 között)"));
        return std::nullopt;
    }
    set_at(oidokoz, hour_field, h);
    set_at(oidokoz, minute_field, mm);
    if (colon != 2 || t.size() != 5)
        note_value(run, QString(t), QStringLiteral("egyjegyű órát vagy percet tartalmaz"),
                   QStringLiteral("%1, %2").arg(QLatin1String(hour_field.name), QLatin1String(minute_field.name)),
                   QStringLiteral("%1:%2").arg(h, 2, 10, QChar(u'0')).arg(mm, 2, 10, QChar(u'0')));
    return std::pair{h, mm};
}

// An interval is a start and then its end in one day: a start after a start, or an end with
// no start before it, would pair times that do not belong together.
void qalo_ec_idokoz_kezd(run_t& run)
{
    interval_targets* t = interval_objects(run, false);
    if (!t || !in_a_day(run))
        return;
    if (interval_started(run)) {
        refuse_value(run, run.current().text, QStringLiteral("egy időköz kezdete, de az előző <kezd> elem után nem jött <veg> elem"));
        return;
    }
    if (read_time(run, *t->oidokoz, t->start_oo, t->start_pp))  // a refusal is told inside
        interval_started(run) = open_interval{run.axml_curlevel - 1, run.ancestor(1), run.current().text};
}

void qalo_ec_idokoz_veg(run_t& run)
{
    interval_targets* t = interval_objects(run, true);
    if (!t || !in_a_day(run))
        return;
    qav_xml_record& oidokoz = *t->oidokoz;
    qav_xml_record& ocim = *t->ocim;
    const auto started = std::exchange(interval_started(run), std::nullopt);
    if (!started || started->level != run.axml_curlevel - 1 || started->day != run.ancestor(1)) {
        refuse_value(run, run.current().text, QStringLiteral("egy időköz vége, de előtte ugyanabban a napban nincs <kezd> elem"));
        return;
    }
    const auto stop = read_time(run, oidokoz, t->stop_oo, t->stop_pp);
    if (!stop)
        return;
    qint64 address = num_at(ocim, t->cimid);
    set_at(oidokoz, t->id_cim, address);
    // An interval belongs to the address stored last: an element read here whose street the
    // document leaves out has its address stored now; an element not read has none.
    if (address <= 0) {
        const QString owner = run.ancestor(3);
        if (owner == u"ugyfelszolgalat" || owner == u"allando_hely" || owner == u"tampont" || owner == u"levelgyujto"
            || owner == u"csomag_automata" || owner == u"egyeb_helyettesito") {
            if (!ensure_address(run, owner, run.axml_curlevel - 3))
                return;
            address = num_at(ocim, t->cimid);
            set_at(oidokoz, t->id_cim, address);
        }
    }
    if (address <= 0) {
        if (run.log)
            run.log->timed(QStringLiteral("- A(z) <") + run.ancestor(3) + QStringLiteral("> elem időköze nem tartozik beolvasott címhez, nem "
                                                                                        "került mentésre.")
                           + at_place(run));
        return;
    }
    // The box's detail is made only when the insert fails; the function it is given holds
    // one reference, made without an allocation.
    struct detail_of {
        interval_targets& t;
        int stop_h, stop_m;
        QString operator()() const
        {
            const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2); };
            return QStringLiteral("Cím: ") + text(*t.ocim, "uhsz") + crlf + QStringLiteral("Nap kódja: ") + text(*t.oidokoz, "kod_hetnap") + crlf
                   + QStringLiteral("Időköz:") + two(num(*t.oidokoz, "start_oo")) + u':' + two(num(*t.oidokoz, "start_pp"))
                   + QStringLiteral(" - ") + two(stop_h) + u':' + two(stop_m) + crlf;
        }
    } const detail{*t, stop->first, stop->second};
    (void)insert(run, oidokoz, QStringLiteral("Sikertelen mentési kísérlet az új időköz adatainak kiírásakor!"), title_save,
                 [&detail] { return detail(); });  // told inside
}

// qalo_eo_telcsop: an empty group of the provider, so that its members can name it.
void qalo_eo_telcsop(run_t& run)
{
    qav_xml_record* oirszam = need(run, QStringLiteral("irszam"), title_save);
    qav_xml_record* oceg = oirszam ? need(run, QStringLiteral("ceg"), title_xml_data) : nullptr;
    qav_xml_record* otelcsop = oceg ? need(run, QStringLiteral("telcsop"), title_save) : nullptr;
    qav_xml_record* tagja = otelcsop ? need(run, QStringLiteral("telcsop_irszam"), title_save) : nullptr;
    if (!tagja)
        return;
    oirszam->clear();
    otelcsop->clear();
    set(*otelcsop, "id_ceg", num(*oceg, "cegid"));
    tagja->clear();
    if (num(*oceg, "cegid") < 1) {
        fail(run, QStringLiteral("Nincs megadva, hogy melyik szolgáltatóhoz kellene a település csoportot rögzíteni!") + crlf + no_reading_on + crlf,
             title_xml_data);
        return;
    }
    if (!insert(run, *otelcsop, QStringLiteral("Sikertelen mentési kísérlet az új település csoport adatainak kiírásakor!"), title_save))
        return;
    set(*tagja, "id_telcsop", num(*otelcsop, "telcsopid"));
}

// qalo_ec_telcsop_irsz: the postcode of a settlement, found or added, then a member of the
// group or the served-area rows of the service, by the element two levels up.
void qalo_ec_telcsop_irsz(run_t& run)
{
    qav_xml_record* oirszam = need(run, QStringLiteral("irszam"), title_save);
    if (!oirszam)
        return;
    const QString code = text(*oirszam, "irszam"), town = text(*oirszam, "varos");
    const QString grandparent = run.ancestor(2);
    const QString detail = QStringLiteral("Irányítószám: ") + code + crlf + QStringLiteral("Település: ") + town + crlf;
    if (grandparent != u"telepules_csoport" && grandparent != u"szolgaltatas" && grandparent != u"ellatott_ter_szolgaltatas") {
        fail(run,
             QStringLiteral("Nem beazonsítható, hogy az adott irányítószámú településsel mi történjen!") + crlf + no_reading_on + crlf + detail
                 + QStringLiteral("Nagyszülő tag: ") + grandparent + crlf,
             title_save);
        return;
    }
    // An empty postcode names no postcode row: the settlement is said and passed over.
    if (code.isEmpty()) {
        set(*oirszam, "irszamid", 0);
        if (run.log)
            run.log->timed(QStringLiteral("- Irányítószám nélküli település (") + town + QStringLiteral(") a <") + grandparent
                           + QStringLiteral("> elemben, nem került beolvasásra.") + at_place(run));
        return;
    }
    const auto found = find_postcode(run, *oirszam, code, town);
    if (!found)
        return;
    if (!*found) {
        if (!insert_postcode(run, *oirszam, code, town,
                             QStringLiteral("Sikertelen mentési kísérlet a település csoportban megadott új irányítószám adatainak kiírásakor!")))
            return;
        if (run.log)
            run.log->write(QStringLiteral("Mentett új irszam rekord: Irányítószám: ") + code + QStringLiteral(" ,  Település: ") + town + crlf);
    }
    if (grandparent != u"telepules_csoport") {
        qalo_ec_szolgaltatas_telepulesnevirsz(run);
        return;
    }
    qav_xml_record* otelcsop = need(run, QStringLiteral("telcsop"), title_save);
    qav_xml_record* tagja = otelcsop ? need(run, QStringLiteral("telcsop_irszam"), title_save) : nullptr;
    if (!tagja)
        return;
    set(*tagja, "id", 0);
    set(*tagja, "id_irszam", num(*oirszam, "irszamid"));
    set(*tagja, "id_telcsop", num(*otelcsop, "telcsopid"));
    (void)insert(run, *tagja, QStringLiteral("Sikertelen mentési kísérlet a település csoport új tagjának kiírásakor!"), title_save,
                 [&]() -> QString { return detail; });  // told inside
}

// qalo_ec_telcsop: the group named by its XML id, stored again, its id recorded.
void qalo_ec_telcsop(run_t& run)
{
    qav_xml_record* otelcsop = run.object(QStringLiteral("otelcsop"));
    if (otelcsop)
        set(*otelcsop, "telcsopnev", text(*otelcsop, "xmloutref"));
    if (otelcsop && num(*otelcsop, "telcsopid") < 1) {
        fail(run, QStringLiteral("Nem történt meg korábban az insert művelet a telcsop táblánál!") + crlf + tell_developer + crlf, title_save);
        return;
    }
    if (!need(run, QStringLiteral("telcsop"), title_save))
        return;
    if (!rewrite(run, *otelcsop,
                 QStringLiteral("Sikertelen mentési kísérlet a település csoport részletes adatainak kiírásakor (gather)!") + crlf
                     + tell_developer + crlf,
                 title_save))
        return;
    const QString xml_id = text(*otelcsop, "xmloutref");
    if (!xml_id.isEmpty())
        run.acrossreft.add({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("csoport_azon"), xml_id, QString(), QStringLiteral("telcsop"),
                            QStringLiteral("telcsopid"), num(*otelcsop, "telcsopid")});
}

}  // namespace

bool ensure_address(qav_xml_import_run& run, const QString& owner, int owner_level)
{
    qav_xml_record* ocim = need(run, QStringLiteral("cim"), title_save);
    if (!ocim)
        return false;
    if (num(*ocim, "cimid") > 0)
        return true;
    if (!store_address(run, owner))
        return false;
    early_address_level(run) = owner_level;
    return true;
}

void register_network_frame_handlers(qav_xml_handlers& h)
{
    h.add(QStringLiteral("qalo_clear_halozatid"), qalo_clear_halozatid);
    h.add(QStringLiteral("qalo_ec_szolgaltato"), qalo_ec_szolgaltato);
    h.add(QStringLiteral("qalo_ec_halozati"), qalo_ec_halozati);
    h.add(QStringLiteral("qalo_ec_telepulesnev"), qalo_ec_telepulesnev);
    h.add(QStringLiteral("qalo_ec_cim"), qalo_ec_cim);
    h.add(QStringLiteral("qalo_ec_koordinata"), qalo_ec_koordinata);
    h.add(QStringLiteral("qalo_ec_idokoz_kezd"), qalo_ec_idokoz_kezd);
    h.add(QStringLiteral("qalo_ec_idokoz_veg"), qalo_ec_idokoz_veg);
    h.add(QStringLiteral("qalo_eo_telcsop"), qalo_eo_telcsop);
    h.add(QStringLiteral("qalo_ec_telcsop_irsz"), qalo_ec_telcsop_irsz);
    h.add(QStringLiteral("qalo_ec_telcsop"), qalo_ec_telcsop);
}

}  // namespace qaltin::postal::import
