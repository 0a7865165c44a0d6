/*
 * Keeps a provider's price zones: it describes the list window, creates the fixed home zone,
 * deletes a zone and backs the edit window. The prepare step runs before the list opens and
 * creates the fixed zone first, so a provider without zones does not meet an empty list. The flag
 * `fixonlyhun` ties the parts together: the home zone is stored with it true, a new zone from the
 * edit window with it false, and the list's callbacks refuse to edit or delete a row that carries
 * it. The delete opens its connection from a data directory, while the edit logic works on `db_`,
 * which `open` has to fill first.
 */
#include "postal/prices/qav_ar_zonadef.h"

#include "postal/base/qav_cascades.h"
#include "postal/base/qav_database.h"
#include "postal/base/qav_telcsop.h"
#include "postal/prices/qav_price_db.h"

#include "shell/app_context.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString problema = QStringLiteral("Probléma");
const QString tajekoztatas = QStringLiteral("Tájékoztatás");
const QString folytatas = QStringLiteral("Ezért most nem folytatom.");

const QString fixed_not_editable =
    QStringLiteral("A kijelölt árzóna az QUVA által előre definiált, fix szerepű, amely nem módosítható.");
const QString fixed_not_deletable =
    QStringLiteral("A törölni kívánt árzóna az QUVA által előre definiált, fix szerepű, amely nem törölhető.");

// The row comes from the list's work table. A row without the field gives an invalid variant,
// which reads as false, so the zone would pass for an ordinary one; the select must therefore go
// on carrying `fixonlyhun`.
bool is_fixed(const QVariantMap& row)
{
    return row.value(QStringLiteral("fixonlyhun")).toBool();
}

}  // namespace

// --- the list

qav_list_def qav_ar_zonadef_list_def()
{
    qav_list_def d;
    d.window_name = QStringLiteral("qav_ar_zonadef_list");
    d.caption = QStringLiteral("Definiált árzónák megtekintése, karbantartása");
    d.min_width = 630;
    d.min_height = 475;
    d.work_table = QStringLiteral("ew_arzonadeflist");
    // The three fields stand in the same order as the columns of the select below. The key
    // `zonadefid` is held here as `recordid`, the name under which the delete callback reads it.
    // `fixonlyhun` gets no display column but is needed by both callbacks.
    d.structure = QStringLiteral(R"(table ew_arzonadeflist
  zonadefnev C 100
  recordid I
  fixonlyhun L
)");
    d.id_field = QStringLiteral("recordid");
    d.select = QStringLiteral("SELECT z.zonadefnev, z.zonadefid, z.fixonlyhun FROM qav.zonadef z");
    // The one placeholder takes the provider id, which the caller has to add to the list's binds
    // before the list is opened.
    d.where = QStringLiteral("z.id_ceg = ?");
    // Zones of the same name fall back on their row order, so they do not change places between
    // two rebuilds.
    d.order_by = QStringLiteral("z.zonadefnev, z.rowid");
    d.id_column = QStringLiteral("z.zonadefid");
    d.initial_key = {{QStringLiteral("zonadefnev"), 0}};
    d.columns = {{QStringLiteral("zonadefnev"), QStringLiteral("Árzóna megnevzése"), true},
                 {QStringLiteral("recordid"), QStringLiteral("Record ID"), false}};
    d.edit_form = QStringLiteral("qav_ar_zonadef_edit");
    d.refresh = qav_refresh::rebuild;
    d.open_way = qav_open_way::query_only;
    d.raises_wizard_flag = true;
    d.searchable = false;
    d.sortable = false;
    d.new_caption = QStringLiteral("Új árzóna");
    d.del_caption = QStringLiteral("Töröl");
    d.no_row_to_edit = QStringLiteral("Előbb ki kell jelölni a módosítandó sort!");
    d.may_edit = [](const QVariantMap& row) {
        if (!is_fixed(row))
            return true;
        ui::message(fixed_not_editable, ui::msg_info, tajekoztatas);
        return false;
    };
    // The fixed zone is turned away before the question, so the user is never asked to confirm a
    // delete that cannot happen. Any answer other than yes leaves the zone alone.
    d.delete_row = [](qav_list& list, const QVariantMap& row) {
        if (is_fixed(row)) {
            ui::message(fixed_not_deletable, ui::msg_info, tajekoztatas);
            return false;
        }
        if (ui::message(QStringLiteral("Biztosan törölni kívánja '") + row.value(QStringLiteral("zonadefnev")).toString().trimmed()
                            + QStringLiteral("' elnevezésű árzónát az adatbázisból?"),
                        ui::msg_question, QStringLiteral("Figyelem"))
            != ui::id_yes)
            return false;
        // The routine answers 1 for a finished delete and a negative code for each refusal or
        // failure; the comparison turns these into true and false for the list.
        return c_del_ar_zonadef(list.env().dir_path(list.env().qav_dir_data), row.value(QStringLiteral("recordid")).toInt()) >= 1;
    };
    return d;
}

// The answer has three outcomes: a failure with its text, false for a provider that already has
// zones, and true for a zone just made. Both reads come before the transaction, so the usual case
// of existing zones returns without starting one.
result<bool> qav_ar_zonadef_make_fixed(const db::database& db, int cegid, int hungary)
{
    const auto zones = db::read_value(db, QStringLiteral("SELECT count(*) FROM zonadef WHERE id_ceg = ?"), {cegid}, 0);
    if (!zones)
        return result<bool>::failure(zones.error());
    // Zones of every kind count here, not just the fixed one: a provider with a single ordinary
    // zone gets no home zone.
    if (zones->toInt() > 0)
        return false;
    // The template counts only when it is a fixed zone itself: an ordinary zone of another
    // provider that happens to carry the id lends nothing.
    const auto model = db::read_first(db,
                                      QStringLiteral("SELECT zonadefnev, xmloutref FROM zonadef WHERE zonadefid = ? AND fixonlyhun "
                                                     "LIMIT 1"),
                                      {hungary});
    if (!model)
        return result<bool>::failure(model.error());
    // The plain values are set first and the template then overwrites the name and adds
    // `xmloutref`. The provider id and the fixed flag never come from the template. Without a
    // template `xmloutref` is left out of the insert altogether.
    QVariantMap zone{{QStringLiteral("id_ceg"), cegid},
                     {QStringLiteral("zonadefnev"), QStringLiteral("Magyarország")},
                     {QStringLiteral("fixonlyhun"), true}};
    if (*model) {
        zone[QStringLiteral("zonadefnev")] = (**model)[0];
        zone[QStringLiteral("xmloutref")] = (**model)[1];
    }
    // Zone and country belong together, since a zone left without its country would still count as
    // a zone on the next opening and the country would never be added. Each failure below returns
    // before the commit.
    db::transaction tx(db);
    if (!tx.active())
        return result<bool>::failure(db.last_error());
    const auto id = qav_price_insert(db, QStringLiteral("zonadef"), zone);
    if (!id)
        return result<bool>::failure(id.error());
    // The country row needs the key that the zone's insert has just given, so the two inserts
    // cannot change places.
    const auto country = qav_price_insert(db, QStringLiteral("zonadef_orszag"),
                                    {{QStringLiteral("id_zonadef"), *id}, {QStringLiteral("id_orszag"), hungary}});
    if (!country)
        return result<bool>::failure(country.error());
    if (!tx.commit())
        return result<bool>::failure(tx.error());
    return true;
}

// The steps build on each other: the tables must be there before the provider is looked up, and
// the provider must be known before a zone is stored under its id. An empty answer from any of
// them keeps the list from opening.
std::optional<QString> qav_ar_zonadef_list_prepare(const shell::radiokornyezet& env, int cegid)
{
    const auto db = qav_price_db_open(env, {QStringLiteral("zonadef"), QStringLiteral("zonadef_orszag"), QStringLiteral("ceg"),
                                    QStringLiteral("orszag")});
    if (!db) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem léteznek az ") + u'\n'
                        + QStringLiteral("árinformációs táblázatok.") + u'\n' + folytatas,
                    ui::msg_warning, problema);
        return std::nullopt;
    }
    auto cegnev = qav_telcsopdef_provider(env, cegid);
    if (!cegnev)
        return std::nullopt;
    // The test asks whether the call failed, not what it answered: false, for a provider that had
    // zones already, is a success here and the list opens.
    if (const auto made = qav_ar_zonadef_make_fixed(*db, cegid, env.qav_deforszagid_hungary); !made) {
        ui::message(QStringLiteral("Sikertelen mentési kisérlet a zonadef.dbf táblában!  Kilépek.") + str_crlf + made.error(),
                    ui::msg_warning, QStringLiteral("Gond"));
        return std::nullopt;
    }
    return cegnev;
}

// The provider id is bound before the opening because the query runs with it. The row count is
// taken before the window is closed, while the work table still belongs to the open list.
int q_qav_ar_zonadef_fulllist(const shell::radiokornyezet& env, const shell::dolgozo& worker, int cegid)
{
    qav_list list(qav_ar_zonadef_list_def(), env, worker);
    list.binds() << cegid;
    const int r = list.database_open() < 0 ? -1 : list.row_count();
    list.closewindow(false);
    return r;
}

// --- deleting a zone

int c_del_ar_zonadef(const QString& data_dir, int zonadefid)
{
    // Zero or less means that no zone was named; this is settled before the database is touched.
    if (zonadefid < 1) {
        ui::status(QStringLiteral("Nem adta meg a hívó a törlendő zóna egyedi azonosítóját!"), 2000, true);
        return -1;
    }
    const auto opened = qav_open_for_delete(data_dir);
    if (!opened)
        return -2;
    const db::database& db = *opened;
    // The product and band tables are not deleted from, but the check for use and the product
    // names in its message read them, so the delete does not start without them.
    if (!qav_tables_there(db, {QStringLiteral("ar_termek"), QStringLiteral("ar_szolgar"), QStringLiteral("ar_szolgar_zona"),
                               QStringLiteral("zonadef"), QStringLiteral("zonadef_orszag")}))
        return -3;
    // The number of prices decides whether the zone is in use, not the product names read below.
    // Those come through two joins, which drop a price whose band or product is missing.
    const auto prices = db::read_value(db, QStringLiteral("SELECT count(*) FROM ar_szolgar_zona WHERE id_zonadef = ?"), {zonadefid}, 0);
    if (!prices)
        return qav_tables_not_opened(prices.error());
    if (prices->toInt() > 0) {
        // A product may use the zone in several weight bands; DISTINCT on the trimmed name lists
        // it once.
        const auto rows = db::read_all(db,
                                       QStringLiteral("SELECT DISTINCT trim(t.termeknev) FROM ar_szolgar_zona z "
                                                      "JOIN ar_szolgar s ON s.szolgarid = z.id_szolgar "
                                                      "JOIN ar_termek t ON t.termekid = s.id_termek WHERE z.id_zonadef = ?"),
                                       {zonadefid});
        if (!rows)
            return qav_tables_not_opened(rows.error());
        QStringList names;
        for (const QVariantList& r : *rows)
            names << r.value(0).toString();
        // The names are sorted here by Hungarian rules, so that accented letters fall in their
        // alphabetical place.
        QCollator hungarian{QLocale(QLocale::Hungarian, QLocale::Hungary)};
        std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return hungarian.compare(a, b) < 0; });
        // Ten names are kept, one more than the message counts exactly: 9 products are told as 9,
        // while 10 or 25 both leave ten names and are told as more than 9.
        names = names.mid(0, 10);
        QString text;
        if (names.isEmpty()) {
            // Prices whose band or product is gone still hold the zone; there is no name to give.
            text = QStringLiteral("A törlésre kijelölt árzónára %1 db olyan ár hivatkozik, amelynek a terméke már nincs meg az "
                                  "adatbázisban.")
                       .arg(prices->toInt())
                   + str_crlf + QStringLiteral("Csak akkor törölhető az árzóna, ha már egyetlen ár sem hivatkozik rá.") + str_crlf;
        } else {
            text = QStringLiteral("A törlésre kijelölt árzóna ")
                   + (names.size() <= 9 ? QString::number(names.size()) : QStringLiteral("több, mint 9"))
                   + QStringLiteral(" db termék tartozik.") + str_crlf + QStringLiteral("Például:") + str_crlf;
            for (const QString& n : names)
                text += n + str_crlf;
            text += QStringLiteral("Csak akkor törölhető az árzóna, ha már nem tartozik egyetlen termékhez sem.") + str_crlf;
        }
        ui::message(text, ui::msg_info, tajekoztatas);
        return -4;
    }
    // The member countries and the zone go together or not at all.
    db::transaction tx(db);
    // `why` holds the first error and also steers the rest: once it is filled, the remaining
    // statements and the commit are skipped.
    QString why = tx.active() ? QString() : db.last_error();
    // Each statement takes the zone id as its single bind. Deleting no row is not an error, so an
    // id that is no longer in the table still ends in 1.
    for (const char* sql : {"DELETE FROM zonadef_orszag WHERE id_zonadef = ?", "DELETE FROM zonadef WHERE zonadefid = ?"})
        if (why.isEmpty())
            if (auto gone = db.exec(QString::fromLatin1(sql), {zonadefid}); !gone)
                why = gone.error();
    if (why.isEmpty() && !tx.commit())
        why = tx.error();
    if (!why.isEmpty()) {
        // The rollback comes before the message, so the transaction is not held open while the
        // user reads it.
        tx.rollback();
        ui::message(QStringLiteral("Az árzóna törlése nem sikerült, az adatbázisból semmi sem törlődött.") + str_crlf + why,
                    ui::msg_warning, QStringLiteral("Törlési hiba"));
        return -5;
    }
    return 1;
}

// --- the edit window

namespace {

const QString zone_gone = QStringLiteral("A módosítandó árzóna már nincs meg az adatbázisban, így nem lehet menteni.");

}  // namespace

// The shared base receives the names of this window's tables and fields and its messages by
// position: first the group table with its key and name, then the member table with its two links.
// A changed order would send the base to the wrong field.
qav_ar_zonadef_edit_logic::qav_ar_zonadef_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : qav_member_group_logic(env, worker,
                             {QStringLiteral("zonadef"), QStringLiteral("zonadefid"), QStringLiteral("zonadefnev"),
                              QStringLiteral("zonadef_orszag"), QStringLiteral("id_zonadef"), QStringLiteral("id_orszag"),
                              QStringLiteral("Legalább egy országot ki kell jelölni a zónához!"),
                              QStringLiteral("A megadott zónanév már létezik! Nem lehet egy cégnek két azonos nevű zónája."),
                              zone_gone, QStringLiteral("Rekord rögzítve"), false})
{
}

// False means that the window must not open; true also covers a zone that has vanished, which
// opens empty. The fields are cleared on every call, so a logic object opened again shows nothing
// of the previous zone.
bool qav_ar_zonadef_edit_logic::open(const QString& mode, int id)
{
    db_ = qav_price_db_open_checked(env_, QStringLiteral("ew_orszag"),
                                    {QStringLiteral("orszag"), QStringLiteral("zonadef"), QStringLiteral("zonadef_orszag")});
    if (!db_)
        return false;
    start(mode, id);
    zonadefnev.clear();
    alist.clear();
    read_only_ = false;
    // For a new zone the id is the provider's and there is nothing to read, so the cleared fields
    // are already the starting state.
    if (mode_ != u"ModRec")
        return true;
    const auto unreadable = [](const QString& why) {
        ui::message(QStringLiteral("Nem tudtam beolvasni az árzóna adatait, ezért az ablakot nem nyitom meg.") + str_crlf + why,
                    ui::msg_warning, problema);
        return false;
    };
    const auto zone = db::read_first(*db_, QStringLiteral("SELECT zonadefnev, id_ceg FROM zonadef WHERE zonadefid = ? LIMIT 1"), {id});
    if (!zone)
        return unreadable(zone.error());
    if (!*zone) {
        // Another window deleted it meanwhile: nothing to show and nothing to save.
        read_only_ = true;
        ui::message(QStringLiteral("A módosítandó árzóna már nincs meg az adatbázisban, ezért csak megtekinthető, nem menthető."),
                    ui::msg_warning, QStringLiteral("Gond"));
        return true;
    }
    zonadefnev = text::rtrim_space((**zone)[0].toString());
    // In this mode the id passed in is the zone's, so the provider has to be taken from the zone's
    // own row.
    cegid_ = (**zone)[1].toInt();
    const auto members =
        db::read_all(*db_, QStringLiteral("SELECT id_orszag FROM zonadef_orszag WHERE id_zonadef = ? ORDER BY rowid"), {id});
    if (!members)
        return unreadable(members.error());
    // A member whose country cannot be looked up is shown as an empty row with id 0 instead of
    // failing the whole opening.
    for (const QVariantList& m : *members)
        alist << member(m.value(0).toInt()).value_or(qav_ar_zonadef_member{});
    return true;
}

// A failed read and a missing country give the same empty answer, so a caller cannot tell them
// apart. It reads through `db_` and must not be called before `open` has succeeded.
std::optional<qav_ar_zonadef_member> qav_ar_zonadef_edit_logic::member(int orszagid) const
{
    const auto name = db::read_first(*db_, QStringLiteral("SELECT orszagnev FROM orszag WHERE orszagid = ? LIMIT 1"), {orszagid});
    if (!name || !*name)
        return std::nullopt;
    return qav_ar_zonadef_member{text::rtrim_space((**name)[0].toString()), orszagid};
}

QString qav_ar_zonadef_edit_logic::name_left(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("A mezőt kötelező kitölteni!  Az adatok mentéséig meg kell adni a helyes értéket.");
    return {};
}

// The width is inclusive: a name of 50 characters passes, one of 51 is refused.
QString qav_ar_zonadef_edit_logic::name_problem(const QString& name) const
{
    if (name.isEmpty())
        return QStringLiteral("A zóna nevét kötelező kitölteni!");
    if (name.size() > name_width)
        return QStringLiteral("A zóna neve legfeljebb %1 karakter lehet!").arg(name_width);
    return {};
}

// A zone of the provider's own is never the fixed one.
QVariantMap qav_ar_zonadef_edit_logic::new_row() const { return {{QStringLiteral("fixonlyhun"), false}}; }

// The text tells the user that nothing changed in the database, so it fits only a save whose
// transaction was not committed.
void qav_ar_zonadef_edit_logic::tell_failed(const QString& table, const QString& why) const
{
    ui::message(QStringLiteral("Sikertelen mentési kísérlet a %1 táblában!").arg(table) + str_crlf
                    + QStringLiteral("Az adatbázisban semmi sem változott.") + str_crlf + why,
                ui::msg_info, QStringLiteral("Mentési probléma"));
}

// `read_only_` is set only when `open` did not find the zone; this stops such a window from saving
// its empty fields.
bool qav_ar_zonadef_edit_logic::may_save() const
{
    if (!read_only_)
        return true;
    ui::message(zone_gone, ui::msg_warning, QStringLiteral("Mentési probléma"));
    return false;
}

}  // namespace qaltin::postal
