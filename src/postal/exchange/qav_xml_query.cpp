/*
 * Turns a program name into an SQL statement over the postal tables, and either hands that
 * statement back or runs it to fill a work table. The statements are not written out whole: a
 * fixed list, built on first use, holds their FROM, WHERE, ORDER BY and column parts, and the two
 * entry points assemble them with the same binds. The filling path derives the work table's field
 * types from the postal catalogue, attaches the postal database to the work file as "qav", and
 * replaces and fills the table in one transaction. It then logs the elements that the joins
 * dropped, detaches and counts the rows. The log step and the fill both need the attachment, so
 * the detach has to come after them.
 */
#include "postal/exchange/qav_xml_query.h"

#include "postal/base/qav_database.h"

#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace qaltin::postal {

namespace {

// How a program takes its binds.
enum class binds { header, company, element, element_category };

// A column of the work table: its name, the selected expression and the source field that
// gives its type ("table.field").
struct column {
    // Cut to ten characters wherever it becomes a field name, so two names in one program must
    // differ within their first ten.
    QString name;
    // Goes into the SELECT list as it stands, so its alias must be one that the program's FROM
    // declares.
    QString expr;
    // Used just to look up the field type for the work table; it is not part of any SQL, so a
    // select on its own works without it.
    QString source;
};

// A partner an element-driven query joins: when its key finds no row the element is left
// out, and the log says what it lacks.
struct partner {
    QString key;   // the partner's key column, null when there is none
    // Ends the Hungarian log sentence "... mert hiányzik %3.", so it carries its own article and
    // possessive ending.
    QString what;  // "a címe"
};

// One entry of the list. The SQL parts depend on each other: the columns and the order use the
// aliases of `from`, and `bound` has to match the question marks in `where`.
struct program {
    // The key that callers pass in; it is compared exactly, including case.
    QString name;
    // The table name used when the caller gives none. Two programs may share it, and then the
    // later run in a directory replaces the earlier one's table.
    QString work_table;
    // The default for the category bind, taken when the caller's value is empty; the type below
    // works the same way.
    QString category;
    QString type;
    // Must give as many values as `where` has question marks, in the same order: three for header,
    // two for element_category, one for the others.
    binds bound = binds::header;
    // Starts with " FROM " and writes each table as " qav.name", with the space in front.
    // qav_xml_query_select relies on that exact form to take the prefix off.
    QString from;
    QString where;
    QString order;
    QList<column> columns;
    // Element-driven: the element table, the left-joined form of `from` and the partners.
    QString element;
    // Keeps the elements that `from` drops, with nulls in the partners' keys; log_left_out finds
    // them by those nulls.
    QString loose_from;
    // The order counts: the log names the first missing partner, so those that others are reached
    // through come first.
    QList<partner> partners;
};

// "name=alias.field" or "name=alias.field:table.field" (the expression's own type source) or
// "name" (the same name from the element); `tables` names the aliases' tables.
QList<column> columns_of(const QString& layout, const QHash<QString, QString>& tables)
{
    // For example, with r standing for regio, "regionev=r.regionev" gives the expression
    // r.regionev and the source regio.regionev, while a bare "telefon" gives e.telefon, typed from
    // the element table. Since the text is split at spaces, '=' and ':', an expression can contain
    // none of these.
    QList<column> out;
    for (const QString& item : layout.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u'=');
        const QString name = parts.first();
        const QString rest = parts.size() > 1 ? parts.at(1) : QStringLiteral("e.") + name;
        const QStringList expr_source = rest.split(u':');
        const QString expr = expr_source.first();
        QString source;
        // Needed for an expression that is not a plain field:
        // "kmtipus=char(32):hal_kozremukodo_tipus.kmtipus" selects char(32) but takes its type
        // from the named field.
        if (expr_source.size() > 1) {
            source = expr_source.at(1);
        } else {
            // An alias that is not in `tables` gives a source without a table name. structure_of
            // then finds no field for it, and the fill is refused before any file is opened.
            const QString alias = expr.section(u'.', 0, 0);
            source = tables.value(alias) + u'.' + expr.section(u'.', 1);
        }
        out << column{name, expr, source};
    }
    return out;
}

// Each join hangs on the one before: element to address, address to postal code, then county, then
// region. As inner joins they drop an element as soon as one link is missing.
const QString place_joins = QStringLiteral(" JOIN qav.cim c ON c.cimid = e.id_cim"
                                           " JOIN qav.irszam i ON i.irszamid = c.id_irszam"
                                           " JOIN qav.megye m ON m.megyeid = i.id_megye"
                                           " JOIN qav.regio r ON r.regioid = m.id_regio");
// The three question marks are filled by binds_of in this order: the caller's id, the category,
// the type.
const QString header_where = QStringLiteral("h.id_ceg = ? AND h.kod_hsztip = ? AND h.kod_heltip = ?");
// Stands in for the word COORD in element-driven layouts; header-driven ones append it directly.
// Either way the program must join the address under the alias c.
const QString coordinates = QStringLiteral("koordtip=c.koordtip eov_x=c.eov_x eov_y=c.eov_y wgs_lati=c.wgs_lati wgs_longi=c.wgs_longi");

// Covers the aliases of the optional joins as well. An entry for an alias that a program does not
// join does no harm, because the map is consulted just for the aliases its layout names.
QHash<QString, QString> element_tables(const QString& element)
{
    return {{QStringLiteral("e"), element},           {QStringLiteral("h"), QStringLiteral("halozat")},
            {QStringLiteral("c"), QStringLiteral("cim")}, {QStringLiteral("i"), QStringLiteral("irszam")},
            {QStringLiteral("m"), QStringLiteral("megye")}, {QStringLiteral("r"), QStringLiteral("regio")},
            {QStringLiteral("a"), QStringLiteral("hal_allandohely")},
            {QStringLiteral("k"), QStringLiteral("hal_kozremukodo_tipus")}};
}

// An element-driven program: the element with its header, address and place, `extra` joins
// (inner) and their partners.
program element_driven(const char* name, const char* work, const char* type, const char* element, const char* layout,
                       const QString& extra = QString(), const QList<partner>& extra_partners = {})
{
    const QString table = QString::fromLatin1(element);
    program p;
    p.name = QString::fromLatin1(name);
    p.work_table = QString::fromLatin1(work);
    p.category = QStringLiteral("1");
    p.type = QString::fromLatin1(type);
    p.element = table;
    // The header join stays in this common part, outside the text that is loosened below, so both
    // forms look at elements of the same header.
    const QString base = QStringLiteral(" FROM qav.%1 e JOIN qav.halozat h ON h.halozatid = e.id_halozat").arg(table);
    p.from = base + place_joins + extra;
    QString loose = place_joins + extra;
    // A plain text replacement, so `extra` has to consist of " JOIN " clauses with spaces around
    // the word. A " LEFT JOIN " passed in would come out as " LEFT LEFT JOIN ".
    loose.replace(QStringLiteral(" JOIN "), QStringLiteral(" LEFT JOIN "));
    p.loose_from = base + loose;
    p.where = header_where;
    // The element id settles the order among elements with the same postal code, so repeated runs
    // over the same data give the same sequence.
    p.order = QStringLiteral("i.irszam, e.id");
    // COORD has to be expanded before the layout is split, as it stands for five separate items. A
    // layout without the word passes unchanged.
    p.columns = columns_of(QString::fromLatin1(layout).replace(QStringLiteral("COORD"), coordinates), element_tables(table));
    // Listed in the order of the joins. When the address is missing, the keys after it are null
    // too, and the log should name the address.
    p.partners = {{QStringLiteral("c.cimid"), QStringLiteral("a címe")},
                  {QStringLiteral("i.irszamid"), QStringLiteral("az irányítószáma")},
                  {QStringLiteral("m.megyeid"), QStringLiteral("a megyéje")},
                  {QStringLiteral("r.regioid"), QStringLiteral("a régiója")}};
    p.partners << extra_partners;
    return p;
}

// A header-driven program: the category table with its headers, then `joins` (left ones)
// down to the element rows and their look-ups.
program header_driven(const char* name, const char* work, const char* type, const QString& joins, const char* order,
                      const QString& layout, const QHash<QString, QString>& tables)
{
    // `element` and `partners` stay empty here, which makes log_left_out return at once: the left
    // joins drop no header for want of elements.
    program p;
    p.name = QString::fromLatin1(name);
    p.work_table = QString::fromLatin1(work);
    p.category = QStringLiteral("1");
    p.type = QString::fromLatin1(type);
    // The condition on h in `where` removes a category that has no matching header, so the result
    // is then empty. A matching header without elements still gives a row, with nulls in the
    // element's columns, so a row count of 1 does not prove that an element exists.
    p.from = QStringLiteral(" FROM qav.halszolgtip s LEFT JOIN qav.halozat h ON h.kod_hsztip = s.hsztipkod") + joins;
    p.where = header_where;
    p.order = QString::fromLatin1(order);
    p.columns = columns_of(layout, tables);
    return p;
}

// Goes together with the `serving` partner below. The join drops an element without a serving
// place, and the partner lets the log say so; passing one without the other would break that
// pairing.
const QString serving_join = QStringLiteral(" JOIN qav.hal_allandohely a ON a.id = e.id_allandohely");
const partner serving{QStringLiteral("a.id"), QStringLiteral("a kiszolgáló állandó szolgáltatóhelye")};

// The order of this list is also the order in which qav_xml_query_programs returns the names.
const QList<program>& programs()
{
    // Built once, on the first call, and not changed afterwards, so the pointers that program_of
    // gives out stay valid.
    static const QList<program> all = [] {
        QList<program> list;
        list << element_driven("q_qav_xml_hal_ugyfelszolgalat", "xe_huszolglist", "A", "hal_ugyfelszolgalat",
                               "regionev=r.regionev megyenev=m.megyenev irszam=i.irszam varos=i.varos uhsz=c.uhsz COORD "
                               "telefon honlap email akadmentes futar expressz ems egyeb id_cim recordid=e.id");
        // The look-ups are left joins, so a row with a null postal code, group or p key is kept.
        // SQLite treats null as the smallest value, so the descending id_irszam puts rows that
        // have one ahead of those that do not, within the same service.
        list << header_driven("q_qav_xml_hal_telepules", "xe_hteleplist", "1",
                              QStringLiteral(" LEFT JOIN qav.hal_telepules e ON e.id_halozat = h.halozatid"
                                             " LEFT JOIN qav.szolgaltatas z ON z.id = e.id_szolgal"
                                             " LEFT JOIN qav.irszam i ON i.irszamid = e.id_irszam"
                                             " LEFT JOIN qav.megye m ON m.megyeid = i.id_megye"
                                             " LEFT JOIN qav.telcsop t ON t.telcsopid = e.id_telcsop"
                                             " LEFT JOIN qav.hal_tampont p ON p.id = e.id_tampont"),
                              "z.szolgnev, z.szolgnev_xml DESC, e.id_irszam DESC, e.id_telcsop, e.id",
                              QStringLiteral("szolgnev=z.szolgnev szolgnev_x=z.szolgnev_xml id_irszam id_telcsop id_tampont "
                                             "varos=i.varos irszam=i.irszam megyenev=m.megyenev telcsopnev=t.telcsopnev "
                                             "orszagos jaratszam=p.jaratszam id_szolgal id_megye=i.id_megye id_halozat "
                                             "csopazon recordid=e.id"),
                              {{QStringLiteral("e"), QStringLiteral("hal_telepules")},
                               {QStringLiteral("z"), QStringLiteral("szolgaltatas")},
                               {QStringLiteral("i"), QStringLiteral("irszam")},
                               {QStringLiteral("m"), QStringLiteral("megye")},
                               {QStringLiteral("t"), QStringLiteral("telcsop")},
                               {QStringLiteral("p"), QStringLiteral("hal_tampont")}});
        list << element_driven("q_qav_xml_hal_allandohely", "xe_hallhelylist", "2", "hal_allandohely",
                               "regionev=r.regionev megyenev=m.megyenev hely_azon hely_neve irszam=i.irszam varos=i.varos "
                               "uhsz=c.uhsz COORD telefon honlap email akadmentes felvetel kezbesites postafiok id_cim "
                               "recordid=e.id");
        // Takes hely_neve from the serving place and not from the element, hence the extra join.
        // The two renamed columns keep the field names within ten characters.
        list << element_driven("q_qav_xml_hal_tampont", "xe_htampontlist", "3", "hal_tampont",
                               "regionev=r.regionev megyenev=m.megyenev hely_neve=a.hely_neve irszam=i.irszam varos=i.varos "
                               "uhsz=c.uhsz hrsz=c.hrsz COORD jaratszam kiszolgcim=e.kiszolgcimdb id_allando=e.id_allandohely "
                               "id_cim recordid=e.id",
                               serving_join, {serving});
        // Two addresses are read for each y row: c1 supplies the region, county, postal code and
        // town, while c supplies uhsz and the coordinates. An element with three y rows gives
        // three rows with the same recordid, and ordering by e.id first keeps them together.
        list << header_driven("q_qav_xml_hal_mobilposta", "xe_hmobposlist", "4",
                              QStringLiteral(" LEFT JOIN qav.hal_mobilposta e ON e.id_halozat = h.halozatid"
                                             " LEFT JOIN qav.hal_allandohely a ON a.id = e.id_allandohely"
                                             " LEFT JOIN qav.hal_mobilposta_tartozkodas y ON y.id_mobilposta = e.id"
                                             " LEFT JOIN qav.cim c1 ON c1.cimid = y.id_cim_tel"
                                             " LEFT JOIN qav.irszam i1 ON i1.irszamid = c1.id_irszam"
                                             " LEFT JOIN qav.megye m1 ON m1.megyeid = i1.id_megye"
                                             " LEFT JOIN qav.regio r1 ON r1.regioid = m1.id_regio"
                                             " LEFT JOIN qav.cim c ON c.cimid = y.id_cim_tar"),
                              "e.id, i1.irszam, y.id",
                              QStringLiteral("regionev=r1.regionev megyenev=m1.megyenev hely_azon=a.hely_azon "
                                             "hely_neve=a.hely_neve irszam=i1.irszam varos=i1.varos jaratszam uhsz=c.uhsz ")
                                  + coordinates
                                  + QStringLiteral(" felvetel=y.felvetel id_allando=e.id_allandohely id_cim_tel=y.id_cim_tel "
                                                   "id_cim_tar=y.id_cim_tar recordid=e.id"),
                              {{QStringLiteral("e"), QStringLiteral("hal_mobilposta")},
                               {QStringLiteral("a"), QStringLiteral("hal_allandohely")},
                               {QStringLiteral("y"), QStringLiteral("hal_mobilposta_tartozkodas")},
                               {QStringLiteral("c"), QStringLiteral("cim")},
                               {QStringLiteral("i1"), QStringLiteral("irszam")},
                               {QStringLiteral("m1"), QStringLiteral("megye")},
                               {QStringLiteral("r1"), QStringLiteral("regio")}});
        list << element_driven("q_qav_xml_hal_levelgyujto", "xe_hlevgyujtolist", "5", "hal_levelgyujto",
                               "regionev=r.regionev megyenev=m.megyenev hely_neve=a.hely_neve irszam=i.irszam varos=i.varos "
                               "varosresz=c.varosresz uhsz=c.uhsz COORD akadmentes id_allando=e.id_allandohely id_cim "
                               "recordid=e.id",
                               serving_join, {serving});
        // Shared by the two programs below, which differ in how kmtipus, put in at %1, gets its
        // value.
        const char* contributor =
            "regionev=r.regionev megyenev=m.megyenev irszam=i.irszam varos=i.varos varosresz=c.varosresz uhsz=c.uhsz COORD "
            "kmcegnev kmadoszam kmcgjszam %1 telefon felvetel gyujtes szallitas feldolgoza=e.feldolgozas kezbesites id_cim "
            "recordid=e.id";
        {
            // Selects a single space as kmtipus, so no type row is needed and an element without
            // one is not dropped. The temporary byte array lives until the end of the whole
            // expression, which is long enough because element_driven copies the text.
            program p = element_driven("q_qav_xml_hal_kozremukodo", "xe_hkmhelylist", "6", "hal_kozremukodo",
                                       QString::fromLatin1(contributor)
                                           .arg(QStringLiteral("kmtipus=char(32):hal_kozremukodo_tipus.kmtipus"))
                                           .toLatin1()
                                           .constData());
            // element_driven sets "1"; this program's default category is "2". The override must
            // come before the copy into the list.
            p.category = QStringLiteral("2");
            list << p;
        }
        // Has the same work table and type as the program above but category "1". It reads the
        // real kmtipus through an inner join, so an element whose type is not found is left out
        // and logged.
        list << element_driven("q_qav_xml_hal_kozremukodo_full", "xe_hkmhelylist", "6", "hal_kozremukodo",
                               QString::fromLatin1(contributor).arg(QStringLiteral("kmtipus=k.kmtipus")).toLatin1().constData(),
                               QStringLiteral(" JOIN qav.hal_kozremukodo_tipus k ON k.kmtipusid = e.id_kmtipus"),
                               {{QStringLiteral("k.kmtipusid"), QStringLiteral("a közreműködő típusa")}});
        list << element_driven("q_qav_xml_hal_csomagautomata", "xe_hcsomautlist", "7", "hal_csomagautomata",
                               "regionev=r.regionev megyenev=m.megyenev irszam=i.irszam varos=i.varos varosresz=c.varosresz "
                               "uhsz=c.uhsz COORD akadmentes id_cim recordid=e.id");
        // Every column comes from e, so a header without such rows gives one row in which all
        // fields are null.
        list << header_driven("q_qav_xml_hal_tajekoztatas", "xe_htajeklist", "8",
                              QStringLiteral(" LEFT JOIN qav.halelemtip l ON l.heltipkod = h.kod_heltip"
                                             " LEFT JOIN qav.ceg g ON g.cegid = h.id_ceg"
                                             " LEFT JOIN qav.hal_tajekoztatas e ON e.id_halozat = h.halozatid"),
                              "e.datum_tol, e.ido_tol, e.id",
                              QStringLiteral("datum_tol ido_tol datum_ig ido_ig akadalytip akadalyoka kiterjedes tajmod "
                                             "recordid=e.id id_halozat"),
                              {{QStringLiteral("e"), QStringLiteral("hal_tajekoztatas")}});
        list << element_driven("q_qav_xml_hal_feldolgozopont", "xe_hfdolgplist", "9", "hal_feldolgozopont",
                               "regionev=r.regionev megyenev=m.megyenev irszam=i.irszam varos=i.varos uhsz=c.uhsz recordid=e.id");
        {
            // Selected by company alone, so the caller's category and type have no effect. It
            // gives one row for each postal code linked to a group, with the rows of a group kept
            // together by the sort.
            program p;
            p.name = QStringLiteral("q_qav_xml_hal_telepulescsoport");
            p.work_table = QStringLiteral("xe_htelcsoplist");
            p.bound = binds::company;
            p.from = QStringLiteral(" FROM qav.telcsop_irszam e JOIN qav.telcsop t ON t.telcsopid = e.id_telcsop"
                                    " JOIN qav.irszam i ON i.irszamid = e.id_irszam");
            p.where = QStringLiteral("t.id_ceg = ?");
            p.order = QStringLiteral("e.id_telcsop, i.varos, i.irszam, e.id");
            p.columns = columns_of(QStringLiteral("id_telcsop varos=i.varos irszam=i.irszam telcsopnev=t.telcsopnev recordid=e.id"),
                                   {{QStringLiteral("e"), QStringLiteral("telcsop_irszam")},
                                    {QStringLiteral("t"), QStringLiteral("telcsop")},
                                    {QStringLiteral("i"), QStringLiteral("irszam")}});
            list << p;
        }
        // Builds the programs that list the services linked to one owner row. `owner` is the link
        // table's column pointing to that row, and `bound` has to agree with the question marks in
        // `where`.
        const auto services = [](const char* name, const char* work, const char* link, const char* owner, binds bound,
                                 const char* where, const char* order) {
            program p;
            p.name = QString::fromLatin1(name);
            p.work_table = QString::fromLatin1(work);
            p.category = QStringLiteral("1");
            p.bound = bound;
            p.from = QStringLiteral(" FROM qav.%1 e JOIN qav.szolgaltatas z ON z.id = e.id_szolgal").arg(QLatin1String(link));
            p.where = QString::fromLatin1(where);
            p.order = QString::fromLatin1(order);
            p.columns = columns_of(QStringLiteral("%1 id_szolgal szolgnev=z.szolgnev szolgnev_x=z.szolgnev_xml "
                                                  "kod_hsztip=z.kod_hsztip kod_sztip=z.kod_sztip recordid=e.id")
                                       .arg(QLatin1String(owner)),
                                   {{QStringLiteral("e"), QString::fromLatin1(link)}, {QStringLiteral("z"), QStringLiteral("szolgaltatas")}});
            return p;
        };
        // The second bind is the category, "1" unless the caller gives another, so just the
        // services of that category are listed.
        list << services("q_qav_xml_hal_allandohely_szolg", "xe_hallhelyszolglist", "hal_allandohely_szolg", "id_halall",
                         binds::element_category, "e.id_halall = ? AND z.kod_hsztip = ?",
                         "z.szolgnev_xml, z.kod_hsztip, z.szolgnev, e.id");
        {
            // The caller's id is that of a hal_tampont row, not of a header.
            program p;
            p.name = QStringLiteral("q_qav_xml_hal_tampont_kulter");
            p.work_table = QStringLiteral("xe_htampont_kulterlist");
            p.bound = binds::element;
            p.from = QStringLiteral(" FROM qav.hal_tampont_kulter e JOIN qav.irszam i ON i.irszamid = e.id_irszam");
            p.where = QStringLiteral("e.id_tampont = ?");
            p.order = QStringLiteral("i.irszam, e.kulterulet, e.id");
            p.columns = columns_of(QStringLiteral("irszam=i.irszam varos=i.varos kulterulet id_irszam=i.irszamid recordid=e.id"),
                                   {{QStringLiteral("e"), QStringLiteral("hal_tampont_kulter")}, {QStringLiteral("i"), QStringLiteral("irszam")}});
            list << p;
        }
        // Takes one bind, the owner's id; unlike the other service list it does not filter by
        // category.
        list << services("q_qav_xml_hal_kozremukodo_szolg", "xe_hkmszolglist", "hal_kozremukodo_szolg", "id_halkoz",
                         binds::element, "e.id_halkoz = ?", "z.szolgnev, e.id");
        return list;
    }();
    return all;
}

// Gives null for an unknown name, and each caller has to handle that in its own way.
const program* program_of(const QString& name)
{
    for (const program& p : programs())
        if (p.name == name)
            return &p;
    return nullptr;
}

// The work table's catalogue text; empty when a column's source is not in the catalogue.
QString structure_of(const program& p, const QString& work_table)
{
    QString text = QStringLiteral("table ") + work_table + u'\n';
    for (const column& c : p.columns) {
        const db::table_def* t = qav_table_def(c.source.section(u'.', 0, 0));
        const db::field_def* f = t ? t->field(c.source.section(u'.', 1)) : nullptr;
        // One unknown source gives up the whole text, since a table short of a field could not
        // take the INSERT. The caller then finds no table definition and returns -1.
        if (!f)
            return QString();
        // Each field allows null, because the left joins of the header-driven programs can leave
        // any looked-up value empty.
        text += QStringLiteral("  %1 %2 null\n").arg(c.name.left(10), f->type_text());
    }
    return text;
}

// Lets callers pass a null log: the run goes the same way, just without messages.
void say(platform::xml::log_sink* log, const QString& text)
{
    if (log)
        log->timed(QStringLiteral("- ") + text);
}

// The elements of the header that the inner joins leave out, each named with what it lacks.
void log_left_out(const db::database& work, const program& p, const QVariantList& bound, platform::xml::log_sink* log)
{
    // Without an element table there is no loose form to query, so header, company and service
    // lists that set none are skipped here.
    if (!log || p.element.isEmpty())
        return;
    QStringList lacks;
    for (const partner& x : p.partners)
        lacks << x.key + QStringLiteral(" IS NULL");
    // Column 0 is the element's id and column i + 1 tells whether partner i is missing. `where` is
    // the one used for the fill and the added tests bring no question marks, so the same binds
    // fit.
    const QString sql = QStringLiteral("SELECT e.id, ") + lacks.join(QStringLiteral(", ")) + p.loose_from + QStringLiteral(" WHERE ")
                        + p.where + QStringLiteral(" AND (") + lacks.join(QStringLiteral(" OR ")) + QStringLiteral(") ORDER BY e.id");
    auto q = work.exec(sql, bound);
    // A failure here is only logged: the work table is already committed, and the run's result
    // does not change.
    if (!q) {
        say(log, QStringLiteral("A(z) %1 tábla kimaradó elemei nem olvashatók: %2").arg(p.element, q.error()));
        return;
    }
    while (q->next()) {
        QString what;
        // Stops at the first missing partner. For an address without a postal code the tests read
        // 0, 1, 1, 1, and the log names just the postal code, not the county and region that are
        // missing because of it.
        for (int i = 0; i < p.partners.size() && what.isEmpty(); ++i)
            if (q->value(i + 1).toBool())
                what = p.partners.at(i).what;
        say(log, QStringLiteral("A(z) %1 tábla %2 azonosítójú eleme nem kerül az xml-be, mert hiányzik %3.")
                     .arg(p.element, q->value(0).toString(), what));
    }
}

// The values the program's statement takes, in their order.
QVariantList binds_of(const program& p, const qav_xml_query_params& params)
{
    QVariantList bound;
    switch (p.bound) {
    // The order follows header_where. With id 7 and both texts empty, a program with category "1"
    // and type "2" is bound to 7, "1", "2".
    case binds::header:
        bound << params.id << (params.category.isEmpty() ? p.category : params.category)
              << (params.type.isEmpty() ? p.type : params.type);
        break;
    case binds::company:
    case binds::element: bound << params.id; break;
    case binds::element_category: bound << params.id << (params.category.isEmpty() ? p.category : params.category); break;
    }
    return bound;
}

}  // namespace

// Runs nothing: the caller gets the text and binds to execute on a connection to the postal
// database itself. An unknown name gives nullopt.
std::optional<qav_xml_query_read> qav_xml_query_select(const QString& name, const qav_xml_query_params& params)
{
    const program* p = program_of(name);
    if (!p)
        return std::nullopt;
    QStringList exprs;
    // The aliases are the work table's field names, so a reader can address the columns in the
    // same way whichever entry point it used.
    for (const column& c : p->columns)
        exprs << c.expr + QStringLiteral(" AS ") + db::quote_identifier(c.name.left(10));
    // The programs name the postal tables as they stand in the attached database.
    QString from = p->from;
    // Here the postal database is the main one and "qav" would be an unknown schema. Just `from`
    // carries the prefix, so the other parts need no change.
    from.replace(QStringLiteral(" qav."), QStringLiteral(" "));
    return qav_xml_query_read{QStringLiteral("SELECT ") + exprs.join(QStringLiteral(", ")) + from + QStringLiteral(" WHERE ") + p->where
                                  + QStringLiteral(" ORDER BY ") + p->order,
                              binds_of(*p, params)};
}

QStringList qav_xml_query_programs()
{
    QStringList names;
    for (const program& p : programs())
        names << p.name;
    return names;
}

// An unknown program gives an empty string, not an error.
QString qav_xml_query_work_table(const QString& program)
{
    const auto* p = program_of(program);
    return p ? p->work_table : QString();
}

// Returns the number of rows in the filled table, so 0 is a successful run, or -1 on failure. An
// unknown program name is the one failure that leaves no message.
int qav_xml_query(const QString& name, const qav_xml_query_params& params, platform::xml::log_sink* log)
{
    const program* p = program_of(name);
    if (!p)
        return -1;
    const QString work_table = params.work_table.isEmpty() ? p->work_table : params.work_table;
    // The name is written into the catalogue text as it stands, where a space or line break would
    // change the meaning, so a caller's own name must be a plain identifier.
    static const QRegularExpression plain_name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain_name.match(work_table).hasMatch() || params.dbc_dir.trimmed().isEmpty() || params.tmp_dir.trimmed().isEmpty()) {
        say(log, QStringLiteral("%1: hiányzó könyvtár vagy hibás munkatábla név (%2).").arg(name, work_table));
        return -1;
    }
    const QString structure = structure_of(*p, work_table);
    auto cat = db::catalogue::parse(structure);
    const db::table_def* def = cat ? cat->table(work_table) : nullptr;
    const QString dbc = db::container_path(QDir::fromNativeSeparators(params.dbc_dir), QStringLiteral("quva_qav"));
    const QString tmp = QDir::fromNativeSeparators(params.tmp_dir);
    // The order of the tests matters: the work directory is created only once the definition and
    // the postal database are known to be there. The existence test is needed because SQLite's
    // ATTACH normally creates a missing file, which would show up later as missing tables.
    if (!def || !QFileInfo::exists(dbc) || !QDir().mkpath(tmp)) {
        say(log, QStringLiteral("%1: a postai adatbázis vagy a munkakönyvtár nem érhető el.").arg(name));
        return -1;
    }
    auto work = db::database::open(db::directory_tables_path(tmp));
    if (!work) {
        say(log, QStringLiteral("A(z) %1 munkatábla nem hozható létre: %2").arg(work_table, work.error()));
        return -1;
    }
    // The work directory's file is laid down again on every run: its writes need not wait for
    // the disk. Where that cannot be set they wait for it, which loses nothing.
    (void)work->write_without_disk_sync();
    const QVariantList bound = binds_of(*p, params);
    QStringList names;
    QStringList exprs;
    // Names and expressions are collected in one loop because INSERT ... SELECT pairs them by
    // position, not by name.
    for (const column& c : p->columns) {
        names << db::quote_identifier(c.name.left(10));
        exprs << c.expr;
    }
    // The ORDER BY makes the rows enter the work table already sorted.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) SELECT ").arg(db::quote_identifier(work_table), names.join(QStringLiteral(", ")))
                           + exprs.join(QStringLiteral(", ")) + p->from + QStringLiteral(" WHERE ") + p->where
                           + QStringLiteral(" ORDER BY ") + p->order;
    // The postal database is read through the work file's connection, so that the rows go
    // from one table into the other without passing through the program.
    if (auto attached = work->exec(QStringLiteral("ATTACH DATABASE ? AS qav"), {dbc}); !attached) {
        say(log, QStringLiteral("A(z) %1 munkatábla: a postai adatbázis nem nyitható meg: %2").arg(work_table, attached.error()));
        // Nothing was attached, so this return needs no detach; the later failures run on to the
        // one below.
        return -1;
    }
    // Holds the first failure: each later step runs only while it is empty, so the message names
    // the cause and not what followed from it.
    QString error;
    {
        // Drop, create and fill share one transaction, so the new table takes effect only with the
        // commit. The block destroys `tx` before the DETACH, which SQLite refuses in the middle of
        // a transaction.
        db::transaction tx(*work);
        if (!tx.active())
            error = work->last_error();
        // A table left by an earlier run is dropped rather than emptied, as its fields may differ,
        // for instance when another program used the same name. Other tables in the work file are
        // not touched.
        if (error.isEmpty() && work->table_exists(work_table))
            if (auto dropped = work->drop_table(work_table); !dropped)
                error = dropped.error();
        if (error.isEmpty())
            if (auto made = work->create_table(*def); !made)
                error = made.error();
        if (error.isEmpty())
            if (auto filled = work->exec(insert, bound); !filled)
                error = filled.error();
        if (error.isEmpty() && !tx.commit())
            error = tx.error();
    }
    // Runs only after a successful fill and before the detach, because the loose query still reads
    // the qav tables.
    if (error.isEmpty())
        log_left_out(*work, *p, bound, log);
    // A postal database left attached makes the next attach fail, and that one says so.
    (void)work->exec(QStringLiteral("DETACH DATABASE qav"));
    // Checked after the detach, so that a failed fill also releases the postal database.
    if (!error.isEmpty()) {
        say(log, QStringLiteral("A(z) %1 munkatábla nem tölthető fel: %2").arg(work_table, error));
        return -1;
    }
    // Counts what the table really holds. For header-driven programs this includes the row of a
    // header that has no elements.
    auto counted = work->exec(QStringLiteral("SELECT count(*) FROM ") + db::quote_identifier(work_table));
    if (!counted || !counted->next()) {
        say(log, QStringLiteral("A(z) %1 munkatábla nem olvasható: %2").arg(work_table, counted ? QString() : counted.error()));
        return -1;
    }
    return counted->value(0).toInt();
}

}  // namespace qaltin::postal
