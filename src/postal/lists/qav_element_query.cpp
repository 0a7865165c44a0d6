/*
 * Builds the SELECT and the matching work table structure for a network element type from its list
 * of column names, and runs it. Each name is looked up in the database catalogue, among the shared
 * sources, the member's extra join and the element table, so that types and widths come from the
 * real fields. qav_element_query_def puts the pieces into a qav_list_def, or hands over to the
 * member's own routine. q_qav_element_fulllist then opens a list on them, binds provider, category
 * and element code, and gives back the row count. The member list and the catalogue are kept once
 * made.
 */
#include "postal/lists/qav_element_query.h"

#include "postal/base/qav_database.h"

#include "shell/qev_lifecycle.h"

#include "platform/db/schema.h"

namespace qaltin::postal {

namespace {

// The columns shared by every member, by the tables they come from.
struct shared_source {
    const char* column;
    const char* alias;
    const char* table;
    const char* field;
};
// A name listed here comes from its shared table, even where the element table has such a field
// too, unless an extra join claims it. A new entry therefore changes each member that lists the
// column.
constexpr shared_source shared_sources[] = {
    {"irszam", "i", "irszam", "irszam"},        {"varos", "i", "irszam", "varos"},
    {"id_megye", "i", "irszam", "id_megye"},    {"id_orszag", "i", "irszam", "id_orszag"},
    {"varosresz", "c", "cim", "varosresz"},     {"uhsz", "c", "cim", "uhsz"},
    {"hrsz", "c", "cim", "hrsz"},               {"koordtip", "c", "cim", "koordtip"},
    {"eov_x", "c", "cim", "eov_x"},             {"eov_y", "c", "cim", "eov_y"},
    {"wgs_lati", "c", "cim", "wgs_lati"},       {"wgs_longi", "c", "cim", "wgs_longi"},
    {"id_irszam", "c", "cim", "id_irszam"},     {"megyenev", "m", "megye", "megyenev"},
    {"id_regio", "m", "megye", "id_regio"},     {"regionev", "r", "regio", "regionev"},
    {"orszagnev", "o", "orszag", "orszagnev"},  {"postajel", "o", "orszag", "postajel"},
    {"kod_hsztip", "h", "halozat", "kod_hsztip"}, {"kod_heltip", "h", "halozat", "kod_heltip"},
    {"id_ceg", "h", "halozat", "id_ceg"},       {"tipus", "s", "halszolgtip", "tipus"},
    {"halelem", "t", "halelemtip", "halelem"},  {"cegnev", "g", "ceg", "cegnev"},
};

// The catalogue is read on the first call and the outcome is kept, so table and field pointers
// taken from it stay valid between calls.
const db::catalogue* qav_catalogue_of()
{
    static const auto cat = shell::dbc_catalogue(qav_family());
    return cat ? &*cat : nullptr;
}

// A field of `table` whose name, cut to ten characters, is `column`.
const db::field_def* cut_field(const db::table_def& table, const QString& column)
{
    // The member columns have ten characters at most. id_allando, at exactly ten, finds
    // id_allandohely by its first ten, while a shorter name such as telefon has to match whole.
    // The first fit in field order is taken.
    for (const db::field_def& f : table.fields)
        if (f.name == column || (column.size() == 10 && f.name.left(10) == column))
            return &f;
    return nullptr;
}

QStringList split(const char* text) { return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts); }

// The extra join of a member (after the ten shared ones) and the columns it gives.
struct extra_join {
    QString alias, table, on;
    QStringList columns;
};

// The aliases must differ from those of the shared joins (s, h, t, g, e, c, i, o, m, r).
// hal_allandohely lists hely_azon and hely_neve as well but gets no join, because there they are
// looked up in the element table itself.
QList<extra_join> extra_joins(const qav_element_member& m)
{
    if (m.table == u"hal_levelgyujto" || m.table == u"hal_tampont")
        return {{QStringLiteral("a"), QStringLiteral("hal_allandohely"), QStringLiteral("a.id = e.id_allandohely"),
                 {QStringLiteral("hely_azon"), QStringLiteral("hely_neve")}}};
    if (m.table == u"hal_kozremukodo")
        return {{QStringLiteral("k"), QStringLiteral("hal_kozremukodo_tipus"), QStringLiteral("k.kmtipusid = e.id_kmtipus"),
                 {QStringLiteral("kmtipus")}}};
    return {};
}

}  // namespace

const QList<qav_element_member>& qav_element_members()
{
    static const QList<qav_element_member> members = [] {
        // Query and window names are derived from the table name: hal_tampont gives
        // q_qav_hal_tampont_fulllist and qav_hal_tampont_list. own_def is not given and stays
        // nullptr, which sends these members through the shared design.
        const auto member = [](const char* table, const char* code, const char* work, const char* columns) {
            const QString t = QString::fromLatin1(table);
            return qav_element_member{QStringLiteral("q_qav_") + t + QStringLiteral("_fulllist"), QString::fromLatin1(code), t,
                                      QString::fromLatin1(work), QStringLiteral("qav_") + t + QStringLiteral("_list"),
                                      split(columns)};
        };
        return QList<qav_element_member>{
            member("hal_csomagautomata", "7", "ew_hcsomautlist",
                   "irszam varos varosresz uhsz megyenev regionev akadmentes recordid id_cim id_halozat id_irszam hrsz "
                   "koordtip eov_x eov_y wgs_lati wgs_longi id_megye id_orszag id_regio orszagnev postajel kod_hsztip "
                   "tipus kod_heltip halelem id_ceg cegnev"),
            member("hal_feldolgozopont", "9", "ew_hfdolgplist",
                   "irszam varos uhsz megyenev regionev recordid id_cim id_halozat id_irszam hrsz wgs_lati wgs_longi "
                   "id_megye id_orszag varosresz id_regio orszagnev postajel kod_hsztip tipus kod_heltip halelem id_ceg "
                   "cegnev"),
            member("hal_allandohely", "2", "ew_hallhelylist",
                   "irszam varos varosresz uhsz megyenev regionev hely_azon hely_neve telefon honlap email akadmentes "
                   "felvetel kezbesites postafiok recordid id_cim id_halozat id_irszam hrsz koordtip eov_x eov_y "
                   "wgs_lati wgs_longi id_megye id_orszag id_regio orszagnev postajel kod_hsztip tipus kod_heltip "
                   "halelem id_ceg cegnev"),
            member("hal_levelgyujto", "5", "ew_hlevgyujtolist",
                   "irszam varos varosresz uhsz akadmentes hely_neve megyenev regionev recordid hely_azon id_cim "
                   "id_allando id_halozat id_irszam hrsz koordtip eov_x eov_y wgs_lati wgs_longi id_megye id_orszag "
                   "id_regio orszagnev postajel kod_hsztip tipus kod_heltip halelem id_ceg cegnev"),
            member("hal_tampont", "3", "ew_htampontlist",
                   "irszam varos uhsz hely_azon hely_neve megyenev regionev jaratszam kiszolgcim recordid id_cim "
                   "id_allando id_halozat id_irszam hrsz koordtip eov_x eov_y wgs_lati wgs_longi id_megye id_orszag "
                   "varosresz id_regio orszagnev postajel kod_hsztip tipus kod_heltip halelem id_ceg cegnev"),
            member("hal_kozremukodo", "6", "ew_hkozmuklist",
                   "irszam varos varosresz uhsz kmcegnev kmtipus felvetel kezbesites szallitas gyujtes feldolgoza "
                   "recordid megyenev regionev kmadoszam kmcgjszam telefon id_kmtipus id_cim id_halozat id_irszam hrsz "
                   "koordtip eov_x eov_y wgs_lati wgs_longi id_megye id_orszag id_regio orszagnev postajel kod_hsztip "
                   "tipus kod_heltip halelem id_ceg cegnev"),
            member("hal_ugyfelszolgalat", "A", "ew_huszolglist",
                   "irszam varos uhsz megyenev regionev akadmentes futar expressz ems egyeb telefon honlap email "
                   "recordid id_cim id_halozat id_irszam hrsz koordtip eov_x eov_y wgs_lati wgs_longi id_megye "
                   "id_orszag varosresz id_regio orszagnev postajel kod_hsztip tipus kod_heltip halelem id_ceg cegnev"),
        };
    }();
    return members;
}

const qav_element_member* qav_element_member_of(const QString& code)
{
    for (const qav_element_member& m : qav_element_members())
        if (m.code == code)
            return &m;
    return nullptr;
}

// In the shared design `def` is written after the last column has found its source, so a false
// answer leaves it as the caller passed it. An own_def is asked before the catalogue is touched,
// and its answer is passed on as it is.
bool qav_element_query_def(const qav_element_member& member, qav_list_def& def)
{
    if (member.own_def)
        return member.own_def(def);
    const db::catalogue* cat = qav_catalogue_of();
    const db::table_def* element = cat ? cat->table(member.table) : nullptr;
    if (!element)
        return false;
    const QList<extra_join> extras = extra_joins(member);
    QString structure = QStringLiteral("table ") + member.work_table + u'\n';
    QStringList select;
    // One pass adds a structure line and a SELECT item for each column, which keeps the two in the
    // same order. For id_allando of hal_tampont the structure gets the cut name id_allando, the
    // SELECT gets e.id_allandohely.
    for (const QString& column : member.columns) {
        QString alias = QStringLiteral("e");
        const db::field_def* source = nullptr;
        if (column == u"recordid") {
            source = element->field(QStringLiteral("id"));
        } else {
            for (const shared_source& s : shared_sources)
                if (column == QLatin1String(s.column)) {
                    alias = QString::fromLatin1(s.alias);
                    const db::table_def* t = cat->table(QString::fromLatin1(s.table));
                    source = t ? t->field(QString::fromLatin1(s.field)) : nullptr;
                }
            for (const extra_join& x : extras)
                if (x.columns.contains(column)) {
                    alias = x.alias;
                    const db::table_def* t = cat->table(x.table);
                    source = t ? t->field(column) : nullptr;
                }
            // Still on "e" means that no shared or extra source claimed the name. A claimed name
            // whose table lacks the field keeps its other alias and a null source, so it fails
            // below instead of falling back to the element table.
            if (alias == u"e")
                source = cut_field(*element, column);
        }
        if (!source)
            return false;
        structure += QStringLiteral("  %1 %2 null\n").arg(column, source->type_text());
        select << alias + u'.' + source->name;
    }
    // All joins are outer, so a header without elements still gives one row, with recordid and the
    // element's columns null; this is why each structure line allows null. The condition on h
    // drops the categories without a header for the provider.
    QString from = QStringLiteral(
                       " FROM qav.halszolgtip s"
                       " LEFT JOIN qav.halozat h ON h.kod_hsztip = s.hsztipkod"
                       " LEFT JOIN qav.halelemtip t ON t.heltipkod = h.kod_heltip"
                       " LEFT JOIN qav.ceg g ON g.cegid = h.id_ceg"
                       " LEFT JOIN qav.%1 e ON e.id_halozat = h.halozatid"
                       " LEFT JOIN qav.cim c ON c.cimid = e.id_cim"
                       " LEFT JOIN qav.irszam i ON i.irszamid = c.id_irszam"
                       " LEFT JOIN qav.orszag o ON o.orszagid = i.id_orszag"
                       " LEFT JOIN qav.megye m ON m.megyeid = i.id_megye"
                       " LEFT JOIN qav.regio r ON r.regioid = m.id_regio")
                       .arg(member.table);
    for (const extra_join& x : extras)
        from += QStringLiteral(" LEFT JOIN qav.%1 %2 ON %3").arg(x.table, x.alias, x.on);
    def.work_table = member.work_table;
    def.structure = structure;
    def.id_field = QStringLiteral("recordid");
    def.select = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + from;
    def.where = QStringLiteral("h.id_ceg = ? AND h.kod_hsztip = ? AND h.kod_heltip = ?");
    // Nulls first, as the postal lists order empty values.
    def.order_by = QStringLiteral("g.cegnev, s.tipus, i.irszam, e.id");
    def.id_column = QStringLiteral("e.id");
    return true;
}

// Opens the list in its query-only way, takes the row count and closes it again. -1 stands both
// for a column without a source and for a failed database_open.
int q_qav_element_fulllist(const shell::radiokornyezet& env, const shell::dolgozo& worker,
                           const qav_element_member& member, int cegid, const QString& category)
{
    qav_list_def def;
    def.window_name = member.list_window;
    if (!qav_element_query_def(member, def))
        return -1;
    def.open_way = qav_open_way::query_only;
    def.initial_key = {{QStringLiteral("irszam"), 0}};
    qav_list list(def, env, worker);
    // The order follows the marks in def.where: provider, category, element code. An empty
    // category counts as "1".
    list.binds() << cegid << (category.isEmpty() ? QStringLiteral("1") : category) << member.code;
    const int r = list.database_open() < 0 ? -1 : list.row_count();
    list.closewindow(false);
    return r;
}

}  // namespace qaltin::postal
