/*
 * Describes the product list window for the generic list code, checks the database before that
 * window opens, counts a provider's products and deletes a product with everything that hangs on
 * it. The list definition is plain data plus one callback; that callback asks the user and then
 * goes through c_del_ar_termek, which opens the database, checks the tables and wraps
 * qav_ar_termek_delete_rows in a transaction. The row deletion itself works on a connection that
 * is already open and starts no transaction, so whoever calls it must supply one.
 */
#include "postal/prices/qav_ar_termek_list.h"

#include "postal/base/qav_cascades.h"
#include "postal/base/qav_telcsop.h"
#include "postal/prices/qav_price_db.h"

#include "shell/app_context.h"

#include "platform/message.h"

namespace qaltin::postal {

using shell::str_crlf;

// The nine selected values stand in the same order as the nine fields of the work table, ending
// with t.termekid, which lands in recordid. A column added to one has to be added at the same
// place in the other.
qav_list_def qav_ar_termek_list_def()
{
    qav_list_def d;
    d.window_name = QStringLiteral("qav_ar_termek_list");
    d.caption = QStringLiteral("Termékek listája");
    d.min_width = 900;
    d.min_height = 475;
    d.work_table = QStringLiteral("ew_termeklist");
    d.structure = QStringLiteral(R"(table ew_termeklist
  termeknev C 128
  tercsopnev C 100
  tipus_arxml C 100
  szolgnev C 100
  atfutido N 3
  merkor_h N 5
  merkor_sz N 5
  merkor_m N 5
  recordid I
)");
    d.id_field = QStringLiteral("recordid");
    // Every product of the provider, also one whose group, service or category row is
    // missing: a product the list hid would still block its name and escape deletion.
    d.select = QStringLiteral(
        "SELECT t.termeknev, coalesce(g.tercsopnev, ''), coalesce(h.tipus_arxml, ''), coalesce(s.szolgnev, ''), t.atfutido, "
        "t.merkor_h, t.merkor_sz, t.merkor_m, t.termekid FROM qav.ar_termek t "
        "LEFT JOIN qav.ardef_termekcsoport g ON g.tercsopid = t.id_tercsop "
        "LEFT JOIN qav.szolgaltatas s ON s.id = t.id_szolgal "
        "LEFT JOIN qav.halszolgtip h ON h.hsztipkod = t.kod_hsztip");
    // The single placeholder is the provider id; the caller has to add it to binds() before the
    // list is opened, as q_qav_ar_termek_fulllist does.
    d.where = QStringLiteral("t.id_ceg = ?");
    // The rowid settles the order of products that share a name.
    d.order_by = QStringLiteral("t.termeknev, t.rowid");
    d.id_column = QStringLiteral("t.termekid");
    d.initial_key = {{QStringLiteral("termeknev"), 30}};
    d.columns = {{QStringLiteral("termeknev"), QStringLiteral("Termék megnevezése"), true},
                 {QStringLiteral("tercsopnev"), QStringLiteral("Termékcsoport"), true},
                 {QStringLiteral("tipus_arxml"), QStringLiteral("Szolgáltatás típusa"), true},
                 {QStringLiteral("szolgnev"), QStringLiteral("Szolgáltatás megnevezése"), true},
                 {QStringLiteral("atfutido"), QStringLiteral("Becsült átfutási idő"), true},
                 {QStringLiteral("merkor_h"), QStringLiteral("max. Hossz"), true},
                 {QStringLiteral("merkor_sz"), QStringLiteral("max.\nSzél."), true},
                 {QStringLiteral("merkor_m"), QStringLiteral("max.\nMag."), true},
                 {QStringLiteral("recordid"), QStringLiteral("RecordId"), false}};
    d.edit_form = QStringLiteral("qav_ar_termek_edit");
    d.refresh = qav_refresh::rebuild;
    d.open_way = qav_open_way::query_only;
    d.raises_wizard_flag = true;
    d.new_caption = QStringLiteral("Új  termék");
    d.del_caption = QStringLiteral("Töröl");
    d.delete_row = [](qav_list& list, const QVariantMap& row) {
        if (ui::message(QStringLiteral("Biztosan törölni szeretné ezt a terméket?"), ui::msg_question, QStringLiteral("Figyelem"))
            != ui::id_yes)
            return false;
        // Success is 1 and every failure is negative, so a result such as -5 becomes false. A
        // missing or non-numeric recordid turns into 0, which is refused with -1 before the
        // database is opened.
        return c_del_ar_termek(list.env().dir_path(list.env().qav_dir_data), row.value(QStringLiteral("recordid")).toInt()) >= 1;
    };
    return d;
}

// Checks in two steps so that the user is told whether the database or one of its tables is
// missing. Either failure gives nullopt; otherwise the answer of qav_telcsopdef_provider is passed
// on unchanged.
std::optional<QString> qav_ar_termek_list_prepare(const shell::radiokornyezet& env, int cegid)
{
    const QString folytatas = QStringLiteral("Ezért most nem folytatom.");
    if (!qav_price_db_open(env, {})) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!") + u'\n' + folytatas,
                    ui::msg_warning, QStringLiteral("Probléma"));
        return std::nullopt;
    }
    if (!qav_price_db_open(env, {QStringLiteral("ar_termek"), QStringLiteral("ceg"), QStringLiteral("halszolgtip")})) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az ") + u'\n'
                        + QStringLiteral("árinformációs adatbázishoz tartozó fontos tábla/táblák.") + u'\n' + folytatas,
                    ui::msg_warning, QStringLiteral("Probléma"));
        return std::nullopt;
    }
    return qav_telcsopdef_provider(env, cegid);
}

int q_qav_ar_termek_fulllist(const shell::radiokornyezet& env, const shell::dolgozo& worker, int cegid)
{
    qav_list list(qav_ar_termek_list_def(), env, worker);
    list.binds() << cegid;
    // A failed opening gives -1, which keeps it apart from 0 for a provider without products. The
    // count is taken before the list is closed.
    const int r = list.database_open() < 0 ? -1 : list.row_count();
    list.closewindow(false);
    return r;
}

// The zone and km deletions find their rows through ar_szolgar, so the bands must still exist when
// they run. The first failing statement ends the loop with its error, and undoing the earlier ones
// is left to the caller. The number of rows removed is not examined.
outcome qav_ar_termek_delete_rows(const db::database& db, int termekid)
{
    // Children before their parents: extra services, each band's zone and km prices, the
    // bands, the product.
    const char* const statements[] = {
        "DELETE FROM ar_tobbletszolg WHERE id_termek = ?",
        "DELETE FROM ar_szolgar_zona WHERE id_szolgar IN (SELECT szolgarid FROM ar_szolgar WHERE id_termek = ?)",
        "DELETE FROM ar_szolgar_km WHERE id_szolgar IN (SELECT szolgarid FROM ar_szolgar WHERE id_termek = ?)",
        "DELETE FROM ar_szolgar WHERE id_termek = ?",
        "DELETE FROM ar_termek WHERE termekid = ?",
    };
    for (const char* sql : statements)
        if (auto done = db.exec(QString::fromLatin1(sql), {termekid}); !done)
            return outcome::failure(done.error());
    return {};
}

// Returns 1 once the deletion is committed, -1 for an id below 1, -2 when the database cannot be
// opened, -3 when a needed table is missing and -5 when the transaction fails. The 1 is a success
// code, not a count of rows.
int c_del_ar_termek(const QString& data_dir, int termekid)
{
    if (termekid < 1) {
        ui::status(QStringLiteral("Nem adta meg a hívó a törlendő termék egyedi azonosítóját!"), 2000, true);
        return -1;
    }
    const auto opened = qav_open_for_delete(data_dir);
    if (!opened)
        return -2;
    const db::database& db = *opened;
    if (!qav_tables_there(db, {QStringLiteral("ar_termek"), QStringLiteral("ar_szolgar"), QStringLiteral("ar_szolgar_zona"),
                               QStringLiteral("ar_szolgar_km"), QStringLiteral("ar_tobbletszolg")}))
        return -3;
    db::transaction tx(db);
    // Holds the first error met; each later step runs only while it is empty, so a failed deletion
    // is never committed.
    QString why = tx.active() ? QString() : db.last_error();
    if (why.isEmpty())
        if (const outcome gone = qav_ar_termek_delete_rows(db, termekid); !gone)
            why = gone.error();
    if (why.isEmpty() && !tx.commit())
        why = tx.error();
    if (!why.isEmpty()) {
        // The rollback comes before the message, so the transaction does not stay open while the
        // user reads it.
        tx.rollback();
        ui::message(QStringLiteral("A termék törlése nem sikerült, az adatbázisból semmi sem törlődött.") + str_crlf + why,
                    ui::msg_warning, QStringLiteral("Törlési hiba"));
        return -5;
    }
    return 1;
}

}  // namespace qaltin::postal
