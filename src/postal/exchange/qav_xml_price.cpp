/*
 * Writes one company's price information from the postal database: first its products, then its
 * price zones. For each product it reads the weight bands with their zone and distance prices,
 * then the extra services, and puts them into the run's buffer, which is written out in small
 * blocks on the way. A failed read, a failed block or an unknown time guarantee marks the run as
 * failed, and the functions then return with elements still open, since nothing more reaches the
 * file. Rows come in rowid order, and lookups are outer joins, so a row with a missing partner is
 * still exported without that text.
 */
#include "postal/exchange/qav_xml_price.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QVariantMap>

#include <optional>

namespace qaltin::postal {

namespace {

using row_t = QVariantMap;

// A null or missing field reads as 0, so callers for whom "not given" differs from zero have to
// test for null themselves.
double number(const row_t& r, const char* field)
{
    return row_value(r, field).toDouble();
}
QString whole(const row_t& r, const char* field)
{
    return xml_integer(number(r, field));
}
// A whole number that may be stored as -1 ("not given"): empty then.
QString whole_given(const row_t& r, const char* field)
{
    // The empty text makes the leaf writer drop the element. 0 is a given value and is written as
    // 0; null and -1 are not written.
    return row_value(r, field).isNull() || number(r, field) < 0 ? QString() : whole(r, field);
}
QString five(const row_t& r, const char* field)
{
    // Null gives 0.00000 and not an empty text, so an element written through this is present even
    // when the field is empty. A rate of 27 is written as 27.00000.
    return xml_fixed(number(r, field), 5);
}
void leaf(qav_xml_run& run, const char* name, const QString& content)
{
    // The view selects the overload that does not copy the element name into a string of its own.
    run.leaf(QLatin1StringView(name), content);
}

// Ties each query to the run, so a read error is logged and fails the run in one place and callers
// need just to stop. It holds references, so the run and the database must outlive it.
class reader {
public:
    reader(qav_xml_run& run, const db::database& db) : run_(run), db_(db) {}
    // The rows of the statement; nullopt (and the run failed, naming the table) on a read error.
    std::optional<QList<row_t>> rows(const char* table, const QString& sql, const QVariantList& binds)
    {
        // An error and an empty result stay apart: callers stop on nullopt but treat an empty list
        // as nothing to write.
        auto r = db::read_all_maps(db_, sql, binds);
        if (!r) {
            run_.fail(QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(QString::fromLatin1(table), r.error()));
            return std::nullopt;
        }
        return *r;
    }

private:
    qav_xml_run& run_;
    const db::database& db_;
};

const QString time_guarantee_scheduled = QStringLiteral("ütemezett kiszállítás időgarancia");
const QString time_guarantee_fixed = QStringLiteral("fix időponthoz kötött kézbesítés időgarancia");

// The interval kinds: the document form's key, the kind element, the fixed element, the
// interval element with its start, end and unit-of-division elements.
struct interval_kind {
    // Compared with the xmlname of the service's type; this is a key, not an element name,
    // although the fixed element of a kind may be spelled much like it.
    const char* xmlname;
    const char* element;
    const char* fixed;
    const char* interval;
    const char* from;
    const char* to;
    const char* step;
};
// Adding a kind with the same structure needs just a new row here, since kind_element reads the
// element names from this table.
const interval_kind interval_kinds[] = {
    {"ugyintezesi_dij", "tobbletszolg_ugyintezesi_dij", "ugyintezesi_dij_fixar", "ugyintezesi_intervallum_dij",
     "ugyintezesi_dij_oratol", "ugyintezesi_dij_oraig", "ugyintezesi_dij_x_orankent"},
    {"varakozasi_dij", "tobbletszolg_varakozasi_dij", "varakozasi_dij_fixar", "varakozasi_intervallum_dij", "varakozasi_dij_perctol",
     "varakozasi_dij_percig", "varakozasi_dij_x_percenkent"},
    {"raktarozasi_dij", "tobbletszolg_raktarozasi_dij", "raktarozasi_dij_fixar", "raktarozasi_intervallum_dij",
     "raktarozasi_dij_naptol", "raktarozasi_dij_napig", "raktarozasi_dij_x_naponta"},
};

// The band kinds: a start always, an end only when above 0.
struct band_kind {
    const char* xmlname;
    const char* element;
    const char* from;
    const char* to;
};
const band_kind band_kinds[] = {
    {"utanvetel_cimzett_fizet", "tobbletszolg_utanvet", "utanvet_tol", "utanvet_ig"},
    {"ertekbiztositas_erteknyilvanitas_dija", "tobbletszolg_ertekbiztositas", "ertekbiztositas_tol", "ertekbiztositas_ig"},
};

// The end is left out for null, -1 and also 0, which leaves an open-ended band. The start follows
// another rule: its 0 is written.
void interval_end(qav_xml_run& run, const char* name, const row_t& e)
{
    if (number(e, "sav_ig") > 0)
        leaf(run, name, whole(e, "sav_ig"));
}

// The kind element of an extra service; false when the run stops on it.
bool kind_element(qav_xml_run& run, const row_t& e, const QString& xmlname)
{
    // Any text but I, null included, means not fixed. The band kinds below do not look at it.
    const bool fixed = row_text(e, "fixar") == u"I";
    for (const band_kind& k : band_kinds)
        if (xmlname == QLatin1String(k.xmlname)) {
            run.item_open(QString::fromLatin1(k.element));
            // A band from 0 to 50000 gets both elements; one from 0 with an end of 0 gets the
            // start alone.
            leaf(run, k.from, whole_given(e, "sav_tol"));
            interval_end(run, k.to, e);
            run.item_close(QString::fromLatin1(k.element));
            return true;
        }
    for (const interval_kind& k : interval_kinds)
        if (xmlname == QLatin1String(k.xmlname)) {
            run.item_open(QString::fromLatin1(k.element));
            // A fixed fee is stated by this boolean alone; the row's limits and step are not
            // written then, even if they are stored.
            if (fixed) {
                leaf(run, k.fixed, xml_bool(true));
            } else {
                run.item_open(QString::fromLatin1(k.interval));
                leaf(run, k.from, whole_given(e, "sav_tol"));
                interval_end(run, k.to, e);
                leaf(run, k.step, whole_given(e, "sav_alape"));
                run.item_close(QString::fromLatin1(k.interval));
            }
            run.item_close(QString::fromLatin1(k.element));
            return true;
        }
    if (xmlname == u"korfuvar") {
        run.item_open(QStringLiteral("tobbletszolg_korfuvar"));
        if (fixed) {
            leaf(run, "korfuvar_fixar", xml_bool(true));
        } else {
            run.item_open(QStringLiteral("cimszamossag_fuggo_dij"));
            leaf(run, "minimum_cimszam", whole_given(e, "korf_minci"));
            leaf(run, "cimenkenti_arkepzes", xml_bool(row_value(e, "korf_arpci").toBool()));
            run.item_close(QStringLiteral("cimszamossag_fuggo_dij"));
        }
        run.item_close(QStringLiteral("tobbletszolg_korfuvar"));
        return true;
    }
    // The kind number decides which child element is written: 1 and 2 carry a number of hours, 3
    // and 4 a fixed text.
    if (xmlname == u"idogarancia") {
        const qint64 kind = std::llround(number(e, "id_idogar"));
        // A null kind reads as 0 and ends up here as well. The user is told at once, and the same
        // text becomes the run's failure reason, so the export stops instead of writing a
        // guarantee without a kind.
        if (kind < 1 || kind > 4) {
            const QString said = QStringLiteral("Ismeretlen időgarancia értéket kapott az xml generátor/konvertáló! (")
                                 + QString::number(kind) + QStringLiteral(")  Megszakad a további futás!");
            ui::message(said, ui::msg_info, QStringLiteral("Tájékoztatás"));
            run.fail(said);
            return false;
        }
        run.item_open(QStringLiteral("tobbletszolg_idogarancia"));
        // Zero hours count as given. For kinds 1 and 2 extra_services has already left out the
        // rows without hours, so the element opened above does not stay empty for them.
        const bool hours_given = !row_value(e, "idogar_ora").isNull() && number(e, "idogar_ora") >= 0;
        if (kind == 1 && hours_given)
            leaf(run, "feladastol_x_ora", five(e, "idogar_ora"));
        else if (kind == 2 && hours_given)
            leaf(run, "masnap_0_oratol_x_ora", five(e, "idogar_ora"));
        else if (kind == 3)
            leaf(run, "egyeb_idogarancia_elem", time_guarantee_scheduled);
        else if (kind == 4)
            leaf(run, "egyeb_idogarancia_elem", time_guarantee_fixed);
        run.item_close(QStringLiteral("tobbletszolg_idogarancia"));
        return true;
    }
    // A type whose xmlname matches none of the kinds above is written by its name alone.
    leaf(run, "tobbletszolg_lista", row_text(e, "tsztipnev"));
    return true;
}

// One extra service with its type's columns (`found` null when the type is not in the table).
bool xml_write_ar_termek_tobbletszolg(qav_xml_run& run, const row_t& e)
{
    const bool found = !row_value(e, "found").isNull();
    const QString xmlname = row_text(e, "xmlname");
    // The type's own xmlname picks the outer element. A row whose type is not in the table gets
    // the ordinary element with neither type nor kind inside, just its description and prices.
    const QString element = found && xmlname == u"tobbletszolg_egyeb" ? QStringLiteral("tobbletszolg_egyeb") : QStringLiteral("tobbletszolg");
    run.item_open(element);
    if (element == u"tobbletszolg_egyeb") {
        leaf(run, "tobbletszolg_tipus", row_text(e, "tsztipnev"));
    } else if (found && !kind_element(run, e, xmlname)) {
        // The run has failed by now; closing the element still brings the indentation level back
        // to where it was.
        run.item_close(element);
        return false;
    }
    leaf(run, "tobbletszolg_leiras", row_text(e, "leiras"));
    // The base fee and the tax rate are written even when they are 0, whereas the two dependent
    // fees between them appear only above 0.
    leaf(run, "tobbletszolg_alapdij", five(e, "alapdij"));
    if (number(e, "fd_alapter") > 0)
        leaf(run, "tobbletszolg_alaptermek_fuggo_dij", five(e, "fd_alapter"));
    if (number(e, "fd_targyer") > 0)
        leaf(run, "tobbletszolg_targyertek_fuggo_dij", five(e, "fd_targyer"));
    leaf(run, "ertekhez_tartozo_afakulcs", five(e, "afakulcs"));
    run.item_close(element);
    return true;
}

// An other type without details of its own goes in the second pass.
bool second_pass(const row_t& e)
{
    // A row without a type stays in the first pass, as does one whose "other" flag is null, since
    // null reads as false.
    return !row_value(e, "found").isNull() && row_value(e, "egyeb").toBool() && !row_value(e, "pluszinfo").toBool();
}

// The weight bands of a product; false when the run failed.
bool bands(qav_xml_run& run, reader& db, const row_t& product)
{
    const auto list = db.rows("ar_szolgar", QStringLiteral("SELECT szolgarid, suly_tol, suly_ig FROM ar_szolgar WHERE id_termek = ? ORDER BY rowid"),
                              {row_value(product, "termekid")});
    if (!list)
        return false;
    // Without bands the wrapping element is not written at all; this is no failure.
    if (list->isEmpty())
        return true;
    run.item_open(QStringLiteral("szolg_arak"));
    for (const row_t& band : *list) {
        const auto zones = db.rows("ar_szolgar_zona",
                                   QStringLiteral("SELECT p.ar AS ar, p.afakulcs AS afakulcs, z.zonadefnev AS zonadefnev FROM ar_szolgar_zona p "
                                                  "LEFT JOIN zonadef z ON z.zonadefid = p.id_zonadef WHERE p.id_szolgar = ? ORDER BY p.rowid"),
                                   {row_value(band, "szolgarid")});
        // The second query is skipped when the first failed, and its result is then nullopt too.
        // That is why testing kms alone is enough and zones may be used freely after it.
        const auto kms = zones ? db.rows("ar_szolgar_km",
                                         QStringLiteral("SELECT km_tol, km_ig, ar, kmartipus, afakulcs FROM ar_szolgar_km "
                                                        "WHERE id_szolgar = ? ORDER BY rowid"),
                                         {row_value(band, "szolgarid")})
                               : std::nullopt;
        if (!kms)
            return false;
        run.item_open(QStringLiteral("szolg_ar"));
        // The limits are written as they are stored, so 0 appears as 0 and, unlike the limits of
        // the extra services, a negative value is not held back.
        leaf(run, "suly_gramm_tol", whole(band, "suly_tol"));
        leaf(run, "suly_gramm_ig", whole(band, "suly_ig"));
        // Zone prices and distance prices are independent: a band may have both, one or neither,
        // and an empty list gets no wrapper.
        if (!zones->isEmpty()) {
            run.item_open(QStringLiteral("arzonak"));
            for (const row_t& z : *zones) {
                run.item_open(QStringLiteral("arzona"));
                leaf(run, "zona", row_text(z, "zonadefnev"));
                leaf(run, "ar", five(z, "ar"));
                leaf(run, "ertekhez_tartozo_afakulcs", five(z, "afakulcs"));
                run.item_close(QStringLiteral("arzona"));
            }
            run.item_close(QStringLiteral("arzonak"));
        }
        if (!kms->isEmpty()) {
            run.item_open(QStringLiteral("km_arak"));
            for (const row_t& k : *kms) {
                run.item_open(QStringLiteral("km_ar"));
                leaf(run, "km_tol", whole(k, "km_tol"));
                leaf(run, "km_ig", whole(k, "km_ig"));
                leaf(run, "km_ar", five(k, "ar"));
                // Type 1 is a fixed price; any other value, null included, is written as a price
                // per kilometre.
                leaf(run, "km_ar_tipus", std::llround(number(k, "kmartipus")) == 1 ? QStringLiteral("fix") : QStringLiteral("ár/km"));
                leaf(run, "ertekhez_tartozo_afakulcs", five(k, "afakulcs"));
                run.item_close(QStringLiteral("km_ar"));
            }
            run.item_close(QStringLiteral("km_arak"));
        }
        run.item_close(QStringLiteral("szolg_ar"));
        // One block per band keeps the buffer small for products with many bands. The first block
        // also carries the product's opening lines, so from here on part of the product is already
        // in the file.
        if (!run.write_block())
            return false;
    }
    run.item_close(QStringLiteral("szolg_arak"));
    return true;
}

bool extra_services(qav_xml_run& run, reader& db, const row_t& product)
{
    // The found column is the type's id from the joined table. It is null just when the join had
    // no partner, which is how the later steps tell a missing type from one with empty fields.
    const auto list = db.rows("ar_tobbletszolg",
                              QStringLiteral("SELECT e.*, t.tsztipid AS found, t.tsztipnev AS tsztipnev, t.egyeb AS egyeb, "
                                             "t.pluszinfo AS pluszinfo, t.xmlname AS xmlname FROM ar_tobbletszolg e "
                                             "LEFT JOIN ardef_tobbletszolgtip t ON t.tsztipid = e.id_tsztip "
                                             "WHERE e.id_termek = ? ORDER BY e.rowid"),
                              {row_value(product, "termekid")});
    if (!list)
        return false;
    // A time guarantee of the kinds counted in hours names its kind only by the element of its
    // hours: without them the import would read back no kind at all, so the row is left out.
    QList<row_t> written;
    // The rows are sorted out before the wrapper is opened, so that a product whose rows are all
    // left out gets no empty element. Kind 2 with hours of -1 is logged, counted and skipped; kind
    // 3 with the same hours is kept, as its text needs none.
    for (const row_t& e : *list) {
        const qint64 kind = std::llround(number(e, "id_idogar"));
        const bool hours_given = !row_value(e, "idogar_ora").isNull() && number(e, "idogar_ora") >= 0;
        // The kind is looked at only for types marked as time guarantees; on other services the
        // same field has no effect here.
        if (!row_value(e, "found").isNull() && row_text(e, "xmlname") == u"idogarancia" && (kind == 1 || kind == 2) && !hours_given)
            run.left_out(QStringLiteral("A(z) %1 azonosítójú termék %2 azonosítójú többletszolgáltatása (%3. fajta időgarancia) nem kerül az "
                                        "xml-be, mert nincs megadva az időgarancia óráinak száma.")
                             .arg(row_value(product, "termekid").toLongLong())
                             .arg(row_value(e, "tszolgid").toLongLong())
                             .arg(kind));
        else
            written << e;
    }
    if (written.isEmpty())
        return true;
    run.item_open(QStringLiteral("tobbletszolgok"));
    // Two runs over the same list keep the stored order within each pass. If A and C have details
    // and B is an "other" type without them, the order A, B, C is written as A, C, B.
    for (const bool second : {false, true})
        for (const row_t& e : written)
            if (second_pass(e) == second && !xml_write_ar_termek_tobbletszolg(run, e))
                return false;
    run.item_close(QStringLiteral("tobbletszolgok"));
    return true;
}

QString category_element(const QString& code)
{
    if (code == u"1")
        return QStringLiteral("egyetemes_szolg");
    if (code == u"2")
        return QStringLiteral("egyetemest_helyettesito_szolg");
    // Every code other than 1 and 2 lands here, an empty one included.
    return QStringLiteral("egyetemest_nem_helyettesito_szolg");
}

void xml_write_ar_termekek(qav_xml_run& run, reader& db, qint64 cegid)
{
    // A product whose group or service is not found still comes back from the outer joins; its
    // text is empty then and the leaf is skipped.
    const auto products = db.rows("ar_termek",
                                  QStringLiteral("SELECT t.*, g.tercsopnev AS tercsopnev, s.szolgnev_xml AS szolgnev_xml FROM ar_termek t "
                                                 "LEFT JOIN ardef_termekcsoport g ON g.tercsopid = t.id_tercsop "
                                                 "LEFT JOIN szolgaltatas s ON s.id = t.id_szolgal WHERE t.id_ceg = ? ORDER BY t.rowid"),
                                  {cegid});
    // A company without products gets no group at all, and the run goes on to the zones.
    if (!products || products->isEmpty())
        return;
    run.group_open(QStringLiteral("termekek"));
    // Writing the opening tag at once shows a file that cannot be written before the products'
    // details are read.
    if (!run.write_block())
        return;
    for (const row_t& p : *products) {
        run.item_open(QStringLiteral("termek"));
        leaf(run, "termeknev", row_text(p, "termeknev"));
        leaf(run, "termekcsoport", row_text(p, "tercsopnev"));
        // The element's name carries the category and its content the service, so a product whose
        // service has no name shows no category either.
        run.leaf(category_element(row_text(p, "kod_hsztip")), row_text(p, "szolgnev_xml"));
        // Both calls return false only after the run has failed, so the product and group left
        // open here are never completed in the file.
        if (!bands(run, db, p) || !extra_services(run, db, p))
            return;
        leaf(run, "becsult_atfutasiido", whole(p, "atfutido"));
        // The size limit is written whole or not at all: 30, 20 and 0 give no element.
        if (number(p, "merkor_sz") > 0 && number(p, "merkor_h") > 0 && number(p, "merkor_m") > 0) {
            run.item_open(QStringLiteral("meretkorlat"));
            leaf(run, "szelesseg", whole(p, "merkor_sz"));
            leaf(run, "hosszusag", whole(p, "merkor_h"));
            leaf(run, "magassag", whole(p, "merkor_m"));
            run.item_close(QStringLiteral("meretkorlat"));
        }
        run.item_close(QStringLiteral("termek"));
        // Small products gather until more than 400 bytes are pending. After a product with bands,
        // only the text that followed its last band is counted here; what stays below the limit
        // goes out with a later block.
        if (run.pending_bytes() > 400 && !run.write_block())
            return;
    }
    run.group_close(QStringLiteral("termekek"));
    // The result is not returned: a failure of this last block is kept in the run, where
    // xml_write_ar looks before it starts the zones.
    run.write_block();
}

void xml_write_ar_zonak(qav_xml_run& run, reader& db, qint64 cegid)
{
    const auto zones = db.rows("zonadef", QStringLiteral("SELECT zonadefid, zonadefnev FROM zonadef WHERE id_ceg = ? ORDER BY rowid"), {cegid});
    // A read error and a company without zones both end here, but the first has already failed the
    // run.
    if (!zones || zones->isEmpty())
        return;
    run.group_open(QStringLiteral("zonak"));
    if (!run.write_block())
        return;
    for (const row_t& z : *zones) {
        // The countries are read before the zone's tag is opened, so a failed read adds no half
        // zone to the buffer.
        const auto countries = db.rows("zonadef_orszag",
                                       QStringLiteral("SELECT o.orszagnev AS orszagnev FROM zonadef_orszag z "
                                                      "LEFT JOIN orszag o ON o.orszagid = z.id_orszag WHERE z.id_zonadef = ? ORDER BY z.rowid"),
                                       {row_value(z, "zonadefid")});
        if (!countries)
            return;
        run.item_open(QStringLiteral("zona"));
        leaf(run, "zonanev", row_text(z, "zonadefnev"));
        // A zone without countries is still written with its name, because the products' zone
        // prices refer to zones by name.
        if (!countries->isEmpty()) {
            run.item_open(QStringLiteral("orszagok"));
            // A link to a country that is not found gives an empty text, and the leaf writer then
            // adds no line for it.
            for (const row_t& c : *countries)
                leaf(run, "orszag", row_text(c, "orszagnev"));
            run.item_close(QStringLiteral("orszagok"));
        }
        run.item_close(QStringLiteral("zona"));
        if (run.pending_bytes() > 400 && !run.write_block())
            return;
    }
    run.group_close(QStringLiteral("zonak"));
    // Sends what is still below the limit together with the closing tag; without it the end of the
    // group would wait in the buffer for the caller's next block.
    run.write_block();
}

}  // namespace

// Adds the two groups at the run's current level; the document's opening lines and its root
// element are not written here. There is no return value, so the caller learns of a failure from
// the run.
void xml_write_ar(qav_xml_run& run, const db::database& postal, qint64 cegid)
{
    reader db(run, postal);
    xml_write_ar_termekek(run, db, cegid);
    // After a failure nothing more could be written, so the zones are not even read.
    if (!run.hiba())
        xml_write_ar_zonak(run, db, cegid);
}

}  // namespace qaltin::postal
