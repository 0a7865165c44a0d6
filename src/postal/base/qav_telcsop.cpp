/*
 * Lists, deletes and edits a provider's named groups of postcodes, and edits the settlement-part
 * text of a single served-area row. The list definition routes its delete action to the delete
 * routine, which works on a connection opened from the data directory. The two edit windows
 * instead keep the connection that their open() makes in `db_`, and later lookups and saves run on
 * it, so a successful open() has to come first. Failures are told to the user where they occur,
 * and callers get only a code, a bool or an empty optional.
 */
#include "postal/base/qav_telcsop.h"

#include "platform/text/text.h"

#include "postal/base/qav_cascades.h"
#include "postal/base/qav_database.h"

#include "shell/app_context.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString gond = QStringLiteral("Gond");
const QString problema = QStringLiteral("Probléma");

}  // namespace

// --- the list

qav_list_def qav_telcsopdef_list_def()
{
    // The query and the work table have to be changed together: `recordid` carries the group's
    // `telcsopid`, and the delete action below relies on that when it passes the value on as the
    // group id.
    qav_list_def d;
    d.window_name = QStringLiteral("qav_telcsopdef_list");
    d.caption = QStringLiteral("Definiált településcsoportok megtekintése, karbantartása");
    d.min_width = 630;
    d.min_height = 475;
    d.work_table = QStringLiteral("ew_telcsopdeflist");
    d.structure = QStringLiteral(R"(table ew_telcsopdeflist
  telcsopnev C 100
  recordid I
)");
    d.id_field = QStringLiteral("recordid");
    d.select = QStringLiteral("SELECT t.telcsopnev, t.telcsopid FROM qav.telcsop t");
    // The single placeholder takes the provider id, which whoever runs the list adds to its binds
    // before opening it, as q_qav_telcsopdef_fulllist does.
    d.where = QStringLiteral("t.id_ceg = ?");
    // The rowid settles the order of equal names, so the rows do not change places between two
    // rebuilds.
    d.order_by = QStringLiteral("t.telcsopnev, t.rowid");
    d.id_column = QStringLiteral("t.telcsopid");
    d.initial_key = {{QStringLiteral("telcsopnev"), 0}};
    d.columns = {{QStringLiteral("telcsopnev"), QStringLiteral("Településcsoport megnevzése"), true},
                 {QStringLiteral("recordid"), QStringLiteral("Record ID"), false}};
    d.edit_form = QStringLiteral("qav_telcsopdef_edit");
    d.refresh = qav_refresh::rebuild;
    d.open_way = qav_open_way::registered;
    d.raises_wizard_flag = true;
    d.new_caption = QStringLiteral("Új csoport...");
    d.del_caption = QStringLiteral("Töröl...");
    // Returns true only when the group is really gone. Any answer other than yes stops before the
    // database is touched, and the negative codes of c_del_telcsopdef count as not deleted; that
    // routine has its own messages for the reason.
    d.delete_row = [](qav_list& list, const QVariantMap& row) {
        if (ui::message(QStringLiteral("Biztosan törölni kívánja '")
                            + row.value(QStringLiteral("telcsopnev")).toString().trimmed()
                            + QStringLiteral("' elnevezésű csoportot az adatbázisból?"),
                        ui::msg_question, QStringLiteral("Figyelem"))
            != ui::id_yes)
            return false;
        return c_del_telcsopdef(list.env().dir_path(list.env().qav_dir_data),
                                row.value(QStringLiteral("recordid")).toInt())
               >= 1;
    };
    return d;
}

// Both failures end in the same message: tables that could not be opened and an id without a row
// each fall through to it, so an empty result does not tell the caller which one happened.
std::optional<QString> qav_telcsopdef_provider(const shell::radiokornyezet& env, int cegid)
{
    if (auto db = qav_open_tables(env, {QStringLiteral("ceg")})) {
        auto q = db->exec(QStringLiteral("SELECT cegnev FROM ceg WHERE cegid = ?"), {cegid});
        if (q && q->next())
            return text::rtrim_space(q->value(0).toString());
    }
    ui::message(QStringLiteral("Nem találom a szolgáltatók között a(z) %1 azonosítójú céget!").arg(cegid) + str_crlf
                    + QStringLiteral("A 'Szolgáltató kijelölése' menüpontban válasszon ki egy létező céget."),
                ui::msg_warning, problema);
    return std::nullopt;
}

int q_qav_telcsopdef_fulllist(const shell::radiokornyezet& env, const shell::dolgozo& worker, int cegid)
{
    qav_list list(qav_telcsopdef_list_def(), env, worker);
    // A negative provider id is bound as 0, so it is queried like a missing one.
    list.binds() << std::max(cegid, 0);
    // The count is taken before closewindow, while the list is still open; a negative answer from
    // database_open becomes -1 whatever its value was.
    const int r = list.database_open() < 0 ? -1 : list.row_count();
    list.closewindow(false);
    return r;
}

// --- deleting a group

int c_del_telcsopdef(const QString& data_dir, int telcsopid)
{
    // The checks run from cheapest to dearest, and each leaves with its own code before anything
    // is written. An id below 1 is refused before a connection is even opened.
    if (telcsopid < 1) {
        ui::status(QStringLiteral("Nem adta meg a hívó a törlendő csoport egyedi azonosítóját!"), 2000, true);
        return -1;
    }
    const auto opened = qav_open_for_delete(data_dir);
    if (!opened)
        return -2;
    const db::database& db = *opened;
    if (!qav_tables_there(db, {QStringLiteral("hal_telepules"), QStringLiteral("telcsop"), QStringLiteral("telcsop_irszam")}))
        return -3;
    // A served-area row points at the group through `id_telcsop`, so deleting a group in use would
    // leave that reference dangling. When the count itself fails the routine also leaves here,
    // since use of the group could not be ruled out.
    const auto n = db::read_value(db, QStringLiteral("SELECT count(*) FROM hal_telepules WHERE id_telcsop = ?"), {telcsopid}, 0);
    if (!n)
        return qav_tables_not_opened(n.error());
    if (n->toInt() > 0) {
        QStringList ids;
        // Ten ids are read although the text counts only up to nine: the tenth shows that there
        // are more. With 3 areas the message says 3 and lists 3 ids; with 25 it says more than 9
        // and lists the ten smallest.
        auto q = db.exec(QStringLiteral("SELECT id FROM hal_telepules WHERE id_telcsop = ? ORDER BY id LIMIT 10"), {telcsopid});
        while (q && q->next())
            ids << q->value(0).toString();
        QString text = QStringLiteral("A törlésre kijelölt csoport ")
                       + (ids.size() <= 9 ? QString::number(ids.size()) : QStringLiteral("több, mint 9"))
                       + QStringLiteral(" db ellátási területhez tartozik.") + str_crlf + QStringLiteral("Például:") + str_crlf;
        for (const QString& id : ids)
            text += id + str_crlf;
        text += QStringLiteral("Csak akkor törölhető a csoport, ha már nem tartozik egyetlen területhez sem.") + str_crlf;
        ui::message(text, ui::msg_info, QStringLiteral("Tájékoztatás"));
        return -4;
    }
    // The link rows and the group go together or not at all.
    db::transaction tx(db);
    auto links = db.exec(QStringLiteral("DELETE FROM telcsop_irszam WHERE id_telcsop = ?"), {telcsopid});
    // When the first delete failed, the second is not run and `group` just takes over the failed
    // result. The commit in the condition below is therefore reached only after both deletes
    // succeeded.
    auto group = links ? db.exec(QStringLiteral("DELETE FROM telcsop WHERE telcsopid = ?"), {telcsopid}) : links;
    if (!links || !group || !tx.commit()) {
        // The rollback comes before the message, so the transaction is not held open while the
        // user reads it. The error shown is that of the first step that failed: link rows, then
        // group, then commit.
        tx.rollback();
        ui::message(QStringLiteral("A csoport törlése nem sikerült, az adatbázisból semmi sem törlődött.") + str_crlf
                        + (!links ? links.error() : !group ? group.error() : db.last_error()),
                    ui::msg_warning, QStringLiteral("Törlési hiba"));
        return -5;
    }
    return 1;
}

// --- the edit window

qav_telcsopdef_edit_logic::qav_telcsopdef_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : qav_member_group_logic(
          env, worker,
          {QStringLiteral("telcsop"), QStringLiteral("telcsopid"), QStringLiteral("telcsopnev"), QStringLiteral("telcsop_irszam"),
           QStringLiteral("id_telcsop"), QStringLiteral("id_irszam"),
           QStringLiteral("Legalább egy irányítószámot ki kell jelölni a csoporthoz!"),
           QStringLiteral("A megadott csoportnév már létezik! Nem lehet egy cégnek két azonos nevű település csoportja."),
           QStringLiteral("A módosítandó település csoport már nincs meg az adatbázisban, így nem lehet menteni."),
           QStringLiteral("Rögzítettem az adatokat."), true})
{
}

// Loads the group only in "ModRec"; in other modes the name and the member list start out empty.
// Returns false only when the tables could not be opened. A group that has vanished still opens,
// with an empty name.
bool qav_telcsopdef_edit_logic::open(const QString& mode, int id)
{
    db_ = qav_open_tables_checked(env_, QStringLiteral("ew_irszam"),
                                  {QStringLiteral("irszam"), QStringLiteral("telcsop"), QStringLiteral("telcsop_irszam"),
                                   QStringLiteral("megye")},
                                  QStringLiteral("település csoport, és/vagy ahhoz szorosan csatlakozó tábla/tábla."));
    if (!db_)
        return false;
    start(mode, id);
    telcsopnev.clear();
    alist.clear();
    if (mode_ == u"ModRec") {
        auto g = db_->exec(QStringLiteral("SELECT telcsopnev, id_ceg FROM telcsop WHERE telcsopid = ?"), {id});
        if (g && g->next()) {
            telcsopnev = text::rtrim_space(g->value(0).toString());
            // The provider is taken from the stored group, so an edited group keeps the provider
            // it belongs to.
            cegid_ = g->value(1).toInt();
        }
        auto links = db_->exec(QStringLiteral("SELECT id_irszam FROM telcsop_irszam WHERE id_telcsop = ? ORDER BY id_telcsop, rowid"),
                               {id});
        while (links && links->next())
            alist << member(links->value(0).toInt()).value_or(qav_telcsop_member{});
    }
    keep_empty_row();
    return true;
}

// Looks up the texts shown for a postcode id. The left join keeps a postcode without a county,
// whose county text is then empty; nothing is returned only when the postcode is not found or the
// query fails. Needs `db_` from a successful open().
std::optional<qav_telcsop_member> qav_telcsopdef_edit_logic::member(int irszamid) const
{
    auto q = db_->exec(QStringLiteral("SELECT i.varos, i.irszam, m.megyenev FROM irszam i LEFT JOIN megye m ON m.megyeid = i.id_megye "
                                      "WHERE i.irszamid = ?"),
                       {irszamid});
    if (!q || !q->next())
        return std::nullopt;
    return qav_telcsop_member{text::rtrim_space(q->value(0).toString()), text::rtrim_space(q->value(1).toString()),
                              text::rtrim_space(q->value(2).toString()), irszamid};
}

// Judges the name without its outer blanks, so two letters padded with spaces still count as too
// short. Three characters are the least accepted, the same limit as in name_problem.
QString qav_telcsopdef_edit_logic::name_left(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("A mezőt kötelező kitölteni!  Az adatok mentéséig meg kell adni a helyes értéket.");
    if (t.size() < 3)
        return QStringLiteral("Túl rövid a elnevezés!  Az adatok mentéséig meg kell adni a helyes értéket.");
    return {};
}

// Tests the name exactly as handed over, without trimming; an empty answer means that the name is
// acceptable.
QString qav_telcsopdef_edit_logic::name_problem(const QString& name) const
{
    if (name.isEmpty())
        return QStringLiteral("A település csoport nevét kötelező kitölteni!");
    if (name.size() < 3)
        return QStringLiteral("Túl rövid a csoport elnevezése!  Legalább 3 karakter hosszú legyen.");
    return {};
}

void qav_telcsopdef_edit_logic::tell_failed(const QString&, const QString& why) const
{
    ui::message(QStringLiteral("Sikertelen mentési kísérlet a telcsop táblában!") + str_crlf + why, ui::msg_info,
                QStringLiteral("Mentési probléma"));
}

// --- the settlement-part editor

qav_hal_telepules_varosresz_logic::qav_hal_telepules_varosresz_logic(const shell::radiokornyezet& env,
                                                                     const shell::dolgozo& worker)
    : env_(env), worker_(worker)
{
}

bool qav_hal_telepules_varosresz_logic::open(const QString& mode, int id)
{
    db_ = qav_open_tables_checked(env_, QString(),
                                  {QStringLiteral("irszam"), QStringLiteral("megye"), QStringLiteral("regio"),
                                   QStringLiteral("orszag"), QStringLiteral("hal_telepules")},
                                  QStringLiteral("irányítószám és/vagy ahhoz szorosan csatlakozó tábla/táblák."));
    if (!db_)
        return false;
    // A "ModRec" call without a positive id falls back to "Teszt", where nothing is loaded and
    // save() writes nothing.
    mode_ = mode == u"ModRec" && id > 0 ? mode : QStringLiteral("Teszt");
    if (mode_ != u"ModRec")
        return true;
    // The `id_irszam > 0` test belongs in the join condition: in a WHERE it would drop served
    // areas without a postcode, while here they are found with empty postcode and settlement
    // texts.
    const QString cols = QStringLiteral("SELECT h.id, h.varosresz, i.irszam, i.varos FROM hal_telepules h "
                                        "LEFT JOIN irszam i ON i.irszamid = h.id_irszam AND h.id_irszam > 0 ");
    auto q = db_->exec(cols + QStringLiteral("WHERE h.id = ?"), {id});
    bool found = q && q->next();
    if (!found) {
        ui::message(QStringLiteral("Nem találom az hálózat települések között a módosítandó rekordot!") + u'\n'
                        + QStringLiteral("Kérem jelezze ezt a problémát a fejlesztőnek!") + u'\n'
                        + QStringLiteral("Most a legelső rekordra állok, de ebből lépjen ki az Esc gombbal."),
                    ui::msg_warning, gond);
        q = db_->exec(cols + QStringLiteral("ORDER BY h.id LIMIT 1"));
        found = q && q->next();
    }
    if (found) {
        // The id comes from the row actually read, not from the argument. After the fallback to
        // the first row, save() thus updates the row on display. With no rows at all it stays
        // unchanged and the window still opens.
        row_id_ = q->value(0).toInt();
        varosresz = text::rtrim_space(q->value(1).toString());
        irszam = text::rtrim_space(q->value(2).toString());
        varos = text::rtrim_space(q->value(3).toString());
    }
    return true;
}

// Test mode is answered first, before the permission check, and lets the window close without
// writing. Every failure returns false, which keeps the window open with the typed text.
bool qav_hal_telepules_varosresz_logic::save()
{
    if (mode_ == u"Teszt") {
        ui::status(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)"), 2000, true);
        return true;
    }
    if (!qav_may_modify(worker_))
        return false;
    if (!db_) {
        ui::message(QStringLiteral("Meg kellene nyitni az adtbázist ismét. Szóljon a fejlesztőnek."), ui::msg_info, gond);
        return false;
    }
    // At most 30 characters are stored: of a 34 character text the last 4 are cut, while the field
    // in memory keeps them all.
    auto up = db_->exec(QStringLiteral("UPDATE hal_telepules SET varosresz = ? WHERE id = ?"), {varosresz.left(30), row_id_});
    // An update that ran but touched no row means that the row has disappeared since loading, so
    // it is told apart from a failed statement.
    if (!up || up->numRowsAffected() < 1) {
        ui::message(up ? QStringLiteral("Nem találtam meg a módosítandó hal_telepules rekordot már!")
                       : QStringLiteral("Nem sikerült menteni a település részt!") + str_crlf + up.error(),
                    ui::msg_warning, QStringLiteral("Mentési hiba"));
        return false;
    }
    // Set only after a successful update, so a caller can tell a saved row from a cancelled or
    // failed edit.
    win_return_ = row_id_;
    ui::status(QStringLiteral("Rekord rögzítve"), 1000);
    return true;
}

}  // namespace qaltin::postal
