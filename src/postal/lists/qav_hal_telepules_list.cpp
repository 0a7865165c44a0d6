/*
 * Lists the areas a provider serves in one service category and deletes them a whole group at a
 * time. Four selections over the same base tables, one for each way of giving an area, are joined
 * into one query that fills a work table; the list window and a plain row count share that
 * definition. A delete asks first, with counts taken from the work table, then removes the group
 * from the database in a transaction, and only then drops the group's lines from the work table. A
 * refusal or a failed database delete therefore leaves the list as it was.
 */
#include "postal/lists/qav_hal_telepules_list.h"

#include "postal/base/qav_cascades.h"

#include "shell/app_context.h"

#include "platform/message.h"

namespace qaltin::postal {

using shell::str_crlf;

namespace {

// The place columns of a selection and where its own rows come from.
struct selection {
    // Null for the nationwide rows, which have no place to look up. Otherwise the joins must end
    // up defining alias i, because the shared place columns and the county join read from it.
    const char* joins;
    // Picks this selection's rows of e. The four conditions do not exclude each other, so a row
    // with two of the ids filled would be listed once by each.
    const char* condition;
    const char* telcsopnev;
    const char* jaratszam;
    // The default serves the selections whose rows have no settlement part of their own; only the
    // postcode selection overrides it.
    const char* varosresz = "i.varosresz";
};

// Postcode rows, settlement-group rows (one line per member), support-point rows (the
// postcode of the support point's address) and nationwide rows.
constexpr selection selections[] = {
    // A postcode row shows its own settlement part where one is stored, else the postcode's.
    {" LEFT JOIN qav.irszam i ON i.irszamid = e.id_irszam", "e.id_irszam > 0", "''", "''",
     "coalesce(nullif(rtrim(e.varosresz), ''), i.varosresz)"},
    {" LEFT JOIN qav.telcsop t ON t.telcsopid = e.id_telcsop"
     " LEFT JOIN qav.telcsop_irszam ti ON ti.id_telcsop = e.id_telcsop"
     " LEFT JOIN qav.irszam i ON i.irszamid = ti.id_irszam",
     "e.id_telcsop > 0", "substr(rtrim(t.telcsopnev), 1, 50)", "''"},
    {" LEFT JOIN qav.hal_tampont tp ON tp.id = e.id_tampont"
     " LEFT JOIN qav.cim c ON c.cimid = tp.id_cim"
     " LEFT JOIN qav.irszam i ON i.irszamid = c.id_irszam",
     "e.id_tampont > 0", "''", "tp.jaratszam"},
    {nullptr, "e.orszagos <> 0", "''", "''"},
};

// Builds one branch of the union. UNION ALL matches columns by position, so every branch must give
// the same columns in the same order; a selection without joins puts '' or 0 in the place columns
// instead of leaving them out.
QString selection_sql(const selection& s)
{
    const bool places = s.joins != nullptr;
    QString sql = QStringLiteral("SELECT z.szolgnev AS szolgnev, %1 AS varos, %2 AS varosresz, %3 AS irszam, %4 AS megyenev, "
                                 "%5 AS telcsopnev, %6 AS jaratszam, e.orszagos AS orszagos, g.cegnev AS cegnev, "
                                 "e.id_szolgal AS id_szolgal, %7 AS id_megye, e.id_irszam AS id_irszam, "
                                 "e.id_telcsop AS id_telcsop, e.id_tampont AS id_tampont, e.id_halozat AS id_halozat, "
                                 "e.csopazon AS csopazon, e.id AS recordid")
                      .arg(places ? QStringLiteral("i.varos") : QStringLiteral("''"),
                           places ? QString::fromLatin1(s.varosresz) : QStringLiteral("''"),
                           places ? QStringLiteral("i.irszam") : QStringLiteral("''"),
                           places ? QStringLiteral("m.megyenev") : QStringLiteral("''"),
                           QString::fromLatin1(s.telcsopnev), QString::fromLatin1(s.jaratszam),
                           places ? QStringLiteral("i.id_megye") : QStringLiteral("0"));
    // p holds the one row of bound values, so each branch can use them without placeholders of its
    // own.
    sql += QStringLiteral(
        " FROM p, qav.halszolgtip s"
        " LEFT JOIN qav.halozat h ON h.kod_hsztip = s.hsztipkod"
        " LEFT JOIN qav.ceg g ON g.cegid = h.id_ceg"
        " LEFT JOIN qav.hal_telepules e ON e.id_halozat = h.halozatid"
        " LEFT JOIN qav.szolgaltatas z ON z.id = e.id_szolgal");
    // The county join has to follow the selection's own joins, since it refers to i. Without
    // places there is no i, and the join would make the statement invalid.
    if (places)
        sql += QString::fromLatin1(s.joins) + QStringLiteral(" LEFT JOIN qav.megye m ON m.megyeid = i.id_megye");
    // The tests on h and e drop the rows that the left joins filled with nulls, so a network
    // without served areas gives no line. The lookups of the service and the place stay optional.
    sql += QStringLiteral(" WHERE h.id_ceg = p.ceg AND h.kod_hsztip = p.tip AND h.kod_heltip = p.elem AND ")
           + QString::fromLatin1(s.condition);
    return sql;
}

}  // namespace

QString qav_hal_telepules_element(const QString& category)
{
    return category == u"3" ? QStringLiteral("B") : QStringLiteral("1");
}

qav_element_words qav_hal_telepules_words(const QString& category)
{
    const bool cat3 = category == u"3";
    qav_element_words w;
    w.code = qav_hal_telepules_element(category);
    w.caption = cat3 ? QStringLiteral("Ellátott területek adatainak megtekintése, karbantartása")
                     : QStringLiteral("Szolgáltatástípusok és ellátott területeik megtekintése, karbantartása");
    w.new_caption = QStringLiteral("Új terület");
    w.edit_form = QStringLiteral("qav_hal_telepules_edit");
    w.missing_tables = QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a\n"
                                      "hálózat település és ahhoz szorosan csatlakozó tábla/táblák.");
    // cat3 is captured by value because the question is kept in the returned words and is called
    // after this function has ended.
    w.normal_question = [cat3](const QString& cegnev, const QString& tipus) -> QString {
        return cegnev + QStringLiteral(" nevű szolgáltató") + str_crlf + QStringLiteral(" még nem rendelkezik hálózati bejegyzéssel ")
               + tipus.toLower() + QStringLiteral(" szolgáltatás területén ")
               + (cat3 ? QStringLiteral("ellátott terület") : QStringLiteral("szolgáltatási terület"))
               + QStringLiteral(" kategóriában.") + str_crlf + QStringLiteral("Létrehozzam most ezt a bejegyzést az adatbázisban? ")
               + str_crlf + QStringLiteral("  (Nem esetén az ablak az adatok módosítása nélkül bezáródik.)");
    };
    w.columns = {{QStringLiteral("szolgnev"), QStringLiteral("Szolgáltatás típusa"), true},
                 {QStringLiteral("varos"), QStringLiteral("Település"), true},
                 {QStringLiteral("varosresz"), QStringLiteral("Településrész"), true},
                 {QStringLiteral("irszam"), QStringLiteral("Ir.szám"), true},
                 {QStringLiteral("megyenev"), QStringLiteral("Megye neve"), true},
                 {QStringLiteral("telcsopnev"), QStringLiteral("Településcsoport"), true},
                 {QStringLiteral("jaratszam"), QStringLiteral("Járatszám"), category == u"1"},
                 {QStringLiteral("orszagos"), QStringLiteral("Országos"), cat3},
                 {QStringLiteral("csopazon"), QStringLiteral("Csop.Azon."), true},
                 {QStringLiteral("recordid"), QStringLiteral("Record ID"), false},
                 {QStringLiteral("id_tampont"), QStringLiteral("Hál.ID"), false}};
    return w;
}

void q_qav_hal_ceg_ellatott_telepules_list_def(qav_list_def& def, const QString& work_table)
{
    def.work_table = work_table;
    // The field names are the column aliases of the selections; a column added to one needs its
    // counterpart in the other.
    def.structure = QStringLiteral("table ") + work_table + QStringLiteral(R"(
  szolgnev C 100 null
  varos C 50 null
  varosresz C 50 null
  irszam C 4 null
  megyenev C 50 null
  telcsopnev C 50 null
  jaratszam C 30 null
  orszagos L null
  cegnev C 250 null
  id_szolgal I null
  id_megye I null
  id_irszam I null
  id_telcsop I null
  id_tampont I null
  id_halozat I null
  csopazon I null
  recordid I null
)");
    // recordid is the id of the hal_telepules row and is not unique in the work table: a
    // settlement group with 12 members gives 12 lines with the same recordid.
    def.id_field = QStringLiteral("recordid");
    QStringList parts;
    for (const selection& s : selections)
        parts << selection_sql(s);
    // The provider, the category and the element code are bound once, for all four selections.
    def.select = QStringLiteral("WITH p(ceg, tip, elem) AS (SELECT ?, ?, ?), u AS (") + parts.join(QStringLiteral(" UNION ALL "))
                 + QStringLiteral(") SELECT * FROM u");
    // Each branch already carries its own condition, so no outer filter is left to add.
    def.where.clear();
    // Empty and missing values first; the row id and the postcode keep the order the same on every run.
    def.order_by = QStringLiteral("szolgnev, varos, megyenev, recordid, irszam");
    def.id_column = QStringLiteral("recordid");
    def.initial_key = {{QStringLiteral("szolgnev"), 30}};
}

// Runs the query without a window and returns the number of lines, 0 when there are none, or -1
// when the opening fails. Lines are counted, not stored rows: one settlement group with 12 members
// counts as 12.
int q_qav_hal_ceg_ellatott_telepules_list(const shell::radiokornyezet& env, const shell::dolgozo& worker, int cegid,
                                          const QString& category, const QString& element, const QString& work_table)
{
    qav_list_def def;
    def.window_name = QStringLiteral("qav_hal_telepules_list");
    q_qav_hal_ceg_ellatott_telepules_list_def(def, work_table.isEmpty() ? qav_hal_telepules_work_table : work_table);
    def.open_way = qav_open_way::query_only;
    qav_list list(def, env, worker);
    // The order must follow p(ceg, tip, elem). An empty element becomes '1' in every category, so
    // a caller after the category '3' rows has to pass 'B' itself.
    list.binds() << cegid << (category.isEmpty() ? QStringLiteral("1") : category)
                 << (element.isEmpty() ? QStringLiteral("1") : element);
    // The count is taken before closewindow, while the list is still open.
    const int r = list.database_open() < 0 ? -1 : list.row_count();
    list.closewindow(false);
    return r;
}

qav_list_def qav_hal_telepules_list_def(const qav_element_header& header)
{
    const qav_element_words words = qav_hal_telepules_words(header.hsztipkod);
    // The general element definition comes first, and the lines below replace parts of it; the
    // other order would lose these settings.
    qav_list_def d = qav_element_list_def(words, header);
    d.window_name = QStringLiteral("qav_hal_telepules_list");
    d.select_caption.clear();
    d.min_width = 900;
    q_qav_hal_ceg_ellatott_telepules_list_def(d, qav_hal_telepules_work_table);
    d.tick_field = QStringLiteral("orszagos");
    // Copied out so that the delete handler, which outlives this call, does not refer to the
    // caller's header.
    const int halozatid = header.halozatid;
    // Deletes the whole group of the current line, not just that line. Returning false at the
    // question or at the database delete leaves the work table untouched.
    d.delete_row = [halozatid](qav_list& list, const QVariantMap& row) {
        const int group = row.value(QStringLiteral("csopazon")).toInt();
        if (ui::message(qav_hal_telepules_delete_question(list, group), ui::msg_question, QStringLiteral("Figyelem"))
            != ui::id_yes)
            return false;
        if (c_del_hal_telepules_group(list.env().dir_path(list.env().qav_dir_data), halozatid, group) < 1)
            return false;
        // The list takes the current line away itself; the group's other lines go here.
        return bool(list.work().exec(QStringLiteral("DELETE FROM %1 WHERE csopazon = ? AND rowid <> ?")
                                         .arg(db::quote_identifier(list.def().work_table)),
                                     {group, list.current()}));
    };
    return d;
}

// Words the question from the lines already in the work table, so it describes what the user sees
// without reading the database again.
QString qav_hal_telepules_delete_question(qav_list& list, int csopazon)
{
    // id_irszam is the stored row's own, so the member lines of a settlement group do not count as
    // postcodes. Those lines share a recordid, hence the DISTINCT. Two settlement groups of 5 and
    // 3 members with one support point give 9 lines, 0 postcodes, 2 settlement groups and 1
    // support point.
    auto q = list.work().exec(QStringLiteral("SELECT count(*), total(id_irszam > 0), count(DISTINCT CASE WHEN id_telcsop > 0 "
                                             "THEN recordid END), total(id_tampont > 0) FROM %1 WHERE csopazon = ?")
                                  .arg(db::quote_identifier(list.def().work_table)),
                              {csopazon});
    const bool read = q && q->next();
    // A failed count also falls back to the single-entry wording, so the user is still asked
    // before anything is deleted.
    if (!read || q->value(0).toInt() <= 1)
        return QStringLiteral("Biztosan törölni szeretnéd ezt a bejegyzést a szolgáltatási területből?") + str_crlf;
    QString text = QStringLiteral("Biztosan törölni szeretnéd ezt a csoportot a szolgáltatási területből?") + str_crlf;
    // Kinds with a count of zero get no line.
    const auto line = [&text](int n, const char* lead, const char* words) {
        if (n > 0)
            text += QString::fromUtf8(lead) + u' ' + QString::number(n) + u' ' + QString::fromUtf8(words) + str_crlf;
    };
    line(q->value(1).toInt(), "A csoporthoz", "db irányítószámmal megadaott település tartozik.");
    line(q->value(2).toInt(), "A csoporthoz", "db település csoport tartozik.");
    line(q->value(3).toInt(), "Továbbá", "db támpont is kii van jelölve.");
    return text;
}

// Returns 1 when the delete is committed, even if no row matched; -2 when the database does not
// open, -3 when the table is missing, -5 when the delete or the commit fails.
int c_del_hal_telepules_group(const QString& data_dir, int halozatid, int csopazon)
{
    const auto opened = qav_open_for_delete(data_dir);
    if (!opened)
        return -2;
    const db::database& db = *opened;
    if (!db.table_exists(QStringLiteral("hal_telepules"))) {
        ui::status(QStringLiteral("Sikertelen táblanyitás miatt nem történt törlés!") + str_crlf
                       + qav_unreadable_tables(db, {QStringLiteral("hal_telepules")}),
                   2000, true);
        return -3;
    }
    db::transaction tx(db);
    // The network id is part of the condition so that a group with the same number in another
    // network is not touched.
    auto gone = db.exec(QStringLiteral("DELETE FROM hal_telepules WHERE csopazon = ? AND id_halozat = ?"), {csopazon, halozatid});
    // The commit is tried only if the delete succeeded.
    if (!gone || !tx.commit()) {
        // Rolled back before the message, so the transaction does not stay open while the user
        // reads it.
        tx.rollback();
        ui::message(QStringLiteral("A törlés nem sikerült, az adatbázisból semmi sem törlődött.") + str_crlf
                        + (!gone ? gone.error() : db.last_error()),
                    ui::msg_warning, QStringLiteral("Törlési hiba"));
        return -5;
    }
    return 1;
}

bool qav_hal_telepules_delete(qav_list& list)
{
    const bool gone = list.delete_currentrecord();
    // The position is reset only after a successful delete with the header still there; a refused
    // delete keeps the user on the same line.
    if (gone && !list.header_gone())
        list.set_current(0);
    return gone;
}

}  // namespace qaltin::postal
