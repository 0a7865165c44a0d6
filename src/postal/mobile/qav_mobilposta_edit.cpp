/*
 * Holds the edits of one mobile-post route in memory and writes them to the database in a single
 * transaction. Loading fills three lists: the stops, their settlement windows and their stay
 * windows. The stop dialog and the weekly window dialog change those same lists through pointers,
 * so nothing they do reaches the database before the editor saves. A row's condition sits in its
 * stage and in the sign of its ids: stored rows have positive ids, stored rows marked for deletion
 * have them negated, new stops and addresses have temporary negative ids, and a new window has id
 * 0. Saving checks the staging, writes from copies that take up the real ids, and puts the copies
 * in place of the staging after the commit.
 */
#include "postal/mobile/qav_mobilposta_edit.h"

#include "postal/base/qav_database.h"
#include "postal/edit/qav_edit_texts.h"
#include "postal/edit/qav_nyitvatartas.h"

#include "shell/app_context.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString gond = QStringLiteral("Gond");
const QString adathiany = QStringLiteral("Adathiány!");
const QString mentesi_hiba = QStringLiteral("Mentési hiba");
const QString tajekoztatas = QStringLiteral("Tájékoztatás");
const QString update_problema = QStringLiteral("Update probléma");
const QString marked_status = QStringLiteral("Törlésre előjegyeztem az bejegyzést. Mentéskor lesz véglegesítve.");

// The definition is built on the first call and kept for the rest of the program's run, so the
// constructor can hand its reference to the base editor without any question of lifetime.
const qav_element_edit_def& route_def()
{
    static const qav_element_edit_def def = [] {
        qav_element_edit_def d{
            QStringLiteral("qav_hal_mobilposta_edit"),
            QStringLiteral("hal_mobilposta"),
            QStringLiteral("Mobil postajárat adatainak szerkesztése"),
            qav_lines({QStringLiteral("Nem találom a hálózat mobilpostái között a módosítandó rekordot!"),
                       QStringLiteral("Kérem jelezze ezt a problémát a fejlesztőnek!"),
                       QStringLiteral("Most a legelső rekordra állok, de ebből lépj ki az Esc gombbal.")}),
            QStringLiteral("Nem sikerült elmenteni a hálózat mobilposta adatait"),
            QStringLiteral("Nem találtam meg a módosítandó hal_mobilposta rekordot már!"),
            QString(),
            {},
            &qav_edit_texts_first(),
        };
        d.koord = false;
        d.periods = false;
        d.varosresz = false;
        d.category_first = true;
        d.child_tables = {QStringLiteral("hal_mobilposta_tartozkodas"), QStringLiteral("hal_allandohely"), QStringLiteral("hetnap"),
                          QStringLiteral("idokoz"), QStringLiteral("halozat")};
        return d;
    }();
    return def;
}

// Compares hours first and minutes only when the hours are equal: 8:30 is before 9:00 although 30
// is more than 0. Equal times are not before each other, so `!before(a, b)` reads as "a is at or
// after b"; the range checks below rely on that to accept windows that share an end.
bool before(int oo1, int pp1, int oo2, int pp2)
{
    return std::tie(oo1, pp1) < std::tie(oo2, pp2);
}

// Orders by weekday code, then by start time. The stop time is not part of the key, and windows
// equal in day and start keep the order they had. Positions taken from the list before a sort no
// longer hold after it.
void sort_windows(QList<qav_idokoz_row>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const qav_idokoz_row& a, const qav_idokoz_row& b) {
        return std::make_tuple(a.kod_hetnap, a.start_oo, a.start_pp) < std::make_tuple(b.kod_hetnap, b.start_oo, b.start_pp);
    });
}

// The postcodes are compared as text, and stops with the same postcode keep their order. A sort
// moves rows, so a caller has to find its stop again by recordid instead of keeping an index.
void sort_stops(QList<qav_teltar_row>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const qav_teltar_row& a, const qav_teltar_row& b) { return a.irszam < b.irszam; });
}

// Drops the rows of `rows` that `drop` picks.
template <class Pred>
void drop_windows(QList<qav_idokoz_row>& rows, Pred drop)
{
    // remove_if only moves the kept rows forward, in their old order; erase then cuts off the
    // leftover tail. Indexes and references into the list do not survive this.
    rows.erase(std::remove_if(rows.begin(), rows.end(), drop), rows.end());
}

// A stored address about to be marked: its new windows go, its stored ones are marked, and
// all of them follow the address's negated id.
void mark_address_windows(QList<qav_idokoz_row>& rows, int id_cim)
{
    // The new windows have to go before the loop: it would move them to the negated address, where
    // save_windows never inserts them, and write_all would refuse the save because of the rows
    // left with id 0.
    drop_windows(rows, [id_cim](const qav_idokoz_row& r) { return r.id_cim == id_cim && r.idokozid == 0; });
    for (qav_idokoz_row& r : rows)
        if (r.id_cim == id_cim) {
            // Only a positive id is negated. A window that was marked earlier is already negative,
            // and turning it again would bring it back to life.
            if (r.idokozid > 0)
                r.idokozid = -r.idokozid;
            r.id_cim = -id_cim;
        }
}

void write_failed(const QString& text, int code, const QString& title, const QString& reason = QString())
{
    // The reason from the database goes on a line of its own under the text. An empty reason, as
    // when a statement ran but touched no row, leaves the text alone.
    ui::message(reason.isEmpty() ? text : text + str_crlf + reason, code, title);
}

QVariantMap cim_values(int id_irszam, const qav_cim_record& c)
{
    return {{QStringLiteral("id_irszam"), id_irszam},    {QStringLiteral("uhsz"), c.uhsz.trimmed()},
            {QStringLiteral("hrsz"), QString()},         {QStringLiteral("koordtip"), c.koordtip},
            {QStringLiteral("eov_x"), c.eov_x},          {QStringLiteral("eov_y"), c.eov_y},
            {QStringLiteral("wgs_lati"), c.wgs_lati},    {QStringLiteral("wgs_longi"), c.wgs_longi}};
}

// A settlement address: its postcode and the marker, no street and no coordinates.
QVariantMap settlement_values(int id_irszam)
{
    qav_cim_record c;
    c.uhsz = qav_mobilposta_telepules;
    return cim_values(id_irszam, c);
}

// The stored address `cimid` and its windows deleted; false when a delete failed (told).
bool delete_address(const db::database& db, int cimid)
{
    // The windows go before the address they point to. Only a statement that fails counts as an
    // error here, not one that finds no row: save_windows may already have deleted some of these
    // windows by their own ids.
    for (const QString& sql : {QStringLiteral("DELETE FROM idokoz WHERE id_cim = ?"), QStringLiteral("DELETE FROM cim WHERE cimid = ?")})
        if (auto del = db.exec(sql, {cimid}); !del) {
            write_failed(QStringLiteral("Nem sikerült törölni a járat címét és időszakait."), ui::msg_warning, mentesi_hiba,
                         db::statement_error(db, sql, del.error()));
            return false;
        }
    return true;
}

// The new address id replaces the temporary one in its windows.
void readdress(QList<qav_idokoz_row>& rows, int from, int to)
{
    // When the temporary address -11 is stored as 502, its windows change from -11 to 502. That
    // positive id is what lets save_windows insert them.
    for (qav_idokoz_row& r : rows)
        if (r.id_cim == from)
            r.id_cim = to;
}

// `save_time_telepules` and `save_time_tartozkodas`: every window of the list whose address
// is stored is written, changed or deleted by its id; a new window of a temporary address
// waits for its address. False when a step failed (told).
bool save_windows(const db::database& db, QList<qav_idokoz_row>& rows)
{
    const db::table_def* def = qav_table_def(QStringLiteral("idokoz"));
    // The loop has no step of its own. A deleted row is taken out and the next one slides into its
    // place, so the index moves on only when the row stays.
    for (int i = 0; i < rows.size();) {
        qav_idokoz_row& r = rows[i];
        const QVariantMap values = {{QStringLiteral("kod_hetnap"), r.kod_hetnap}, {QStringLiteral("start_oo"), r.start_oo},
                                    {QStringLiteral("start_pp"), r.start_pp},     {QStringLiteral("stop_oo"), r.stop_oo},
                                    {QStringLiteral("stop_pp"), r.stop_pp}};
        if (r.idokozid > 0) {
            // An update that touches no row is treated like a failed one, since the window has
            // disappeared from the table in the meantime. The address is not among the values, so
            // a stored window stays with the address it has.
            auto up = db.update(*def, values, QStringLiteral("idokozid = ?"), {r.idokozid});
            if (!up || *up < 1) {
                write_failed(qav_lines({QStringLiteral("Nem találom azt az időszakot, amelyet módosított a képernyőn!"),
                                        QStringLiteral("Jelezze a fejlesztőnek!"),
                                        QStringLiteral("Most nem is folytatom tovább az időszakok mentését.")}),
                             ui::msg_info, update_problema, up ? QString() : up.error());
                return false;
            }
        } else if (r.idokozid == 0 && r.id_cim > 0) {
            QVariantMap v = values;
            v.insert(QStringLiteral("id_cim"), r.id_cim);
            auto ins = db.insert(*def, v);
            if (!ins || *ins < 1) {
                write_failed(QStringLiteral("Sikertelen mentési kísérlet az idokoz tábla új rekord felvitele során"), ui::msg_info, gond,
                             ins ? QString() : ins.error());
                return false;
            }
            // The row has to take its new id at once. write_all calls this function after every
            // stop with the same lists, and a row still at 0 would be inserted again on the next
            // round; with the id it is merely updated.
            r.idokozid = int(*ins);
        } else if (r.idokozid < 0) {
            const QString sql = QStringLiteral("DELETE FROM idokoz WHERE idokozid = ?");
            // The marked id is the stored one negated, so a row holding -42 deletes window 42.
            // Finding nothing to delete stops the save, and that is why write_all first takes the
            // windows of a deleted address out of the list.
            auto del = db.exec(sql, {-r.idokozid});
            if (!del || del->numRowsAffected() < 1) {
                write_failed(qav_lines({QStringLiteral("Nem találom azt az időszakot, amelyet törlésre jelöltél ki a képernyőn!"),
                                        QStringLiteral("Jelezze a fejlesztőnek!"),
                                        QStringLiteral("Most nem is folytatom tovább a időszakok mentését/törlését.")}),
                             ui::msg_info, update_problema, del ? QString() : db::statement_error(db, sql, del.error()));
                return false;
            }
            // `r` refers into the list and must not be used after this line.
            rows.removeAt(i);
            continue;
        }
        ++i;
    }
    return true;
}

}  // namespace

// --- reading the route

int q_make_teltarlist(const db::database& db, int route_id, QList<qav_teltar_row>& rows)
{
    rows.clear();
    // The left joins keep a stop in the list even when its address, postcode, county or region row
    // is missing; those fields then come out empty or 0. The values are picked below by position,
    // so the order of the selected columns and the indexes have to change together.
    const auto read = db::read_all(
        db,
        QStringLiteral("SELECT t.id, t.id_cim_tel, t.id_cim_tar, t.felvetel, ct.id_irszam, i.irszam, i.varos, i.varosresz, "
                       "i.id_megye, m.megyenev, m.id_regio, r.regionev, ca.uhsz, ca.hrsz, ca.koordtip, ca.eov_x, ca.eov_y, "
                       "ca.wgs_lati, ca.wgs_longi FROM hal_mobilposta_tartozkodas t "
                       "LEFT JOIN cim ct ON ct.cimid = t.id_cim_tel LEFT JOIN irszam i ON i.irszamid = ct.id_irszam "
                       "LEFT JOIN megye m ON m.megyeid = i.id_megye LEFT JOIN regio r ON r.regioid = m.id_regio "
                       "LEFT JOIN cim ca ON ca.cimid = t.id_cim_tar AND t.id_cim_tar > 0 "
                       "WHERE t.id_mobilposta = ? ORDER BY i.irszam, t.id"),
        {route_id});
    if (!read) {
        ui::message(QStringLiteral("Nem sikerült beolvasni a járat településeit.") + str_crlf + read.error(), ui::msg_warning, gond);
        return -1;
    }
    for (const QVariantList& v : *read) {
        qav_teltar_row r;
        const auto text = [&v](int i) { return text::rtrim_space(v.value(i).toString()); };
        r.recordid = v[0].toInt();
        r.id_cim_tel = v[1].toInt();
        r.id_cim_tar = v[2].toInt();
        r.felvetel = v[3].toBool();
        r.id_irszam = v[4].toInt();
        r.irszam = text(5);
        r.varos = text(6);
        r.varosresz = text(7);
        r.id_megye = v[8].toInt();
        r.megyenev = text(9);
        r.id_regio = v[10].toInt();
        r.regionev = text(11);
        r.tar.uhsz = text(12);
        r.tar.hrsz = text(13);
        r.tar.koordtip = v[14].toInt();
        r.tar.eov_x = v[15].toDouble();
        r.tar.eov_y = v[16].toDouble();
        r.tar.wgs_lati = v[17].toDouble();
        r.tar.wgs_longi = v[18].toDouble();
        // The stages are not stored in the database but derived here from the ids: an address id
        // above 0 means a stored address, anything else means that the stop has none.
        r.stop_state = qav_stage::stored;
        r.tel_state = r.id_cim_tel > 0 ? qav_stage::stored : qav_stage::none;
        r.tar_state = r.id_cim_tar > 0 ? qav_stage::stored : qav_stage::none;
        rows.append(r);
    }
    // The count is returned, so 0 is a valid answer for a route without stops, and only -1 means a
    // failed read.
    return int(rows.size());
}

// Reads the windows of one address kind for the given stops, one query per address, so the stops
// have to be read first. Returns the number of windows, or -1 after telling the failure.
int q_make_txxidolist(const db::database& db, const QList<qav_teltar_row>& stops, bool stay, QList<qav_idokoz_row>& rows)
{
    rows.clear();
    for (const qav_teltar_row& s : stops) {
        const int id = stay ? s.id_cim_tar : s.id_cim_tel;
        if (id < 1)
            continue;
        QList<qav_idokoz_row> own;
        QString why;
        if (q_qav_nyitvatartas_fulllist(db, id, own, &why) < 0) {
            // A failure halfway leaves an empty list, not the windows of the first few stops,
            // which could pass for the full set.
            rows.clear();
            ui::message(QStringLiteral("Nem sikerült beolvasni a járat időszakait az idokoz táblából.") + str_crlf + why, ui::msg_warning,
                        gond);
            return -1;
        }
        rows += own;
    }
    // The windows were collected stop by stop; the sort puts those of the whole route into one
    // order by day and start. The list therefore mixes the stops, and windows_of picks out the
    // ones of a single address.
    sort_windows(rows);
    return int(rows.size());
}

// Gives up the stay address of a stop whose street has been emptied. A stored address 40 becomes
// -40 and is marked together with its windows, to be deleted at the save; a temporary one
// disappears at once. With a street filled in, no address, or one already marked, nothing happens,
// so a second call does no harm.
void qav_release_stay_address(qav_teltar_row& stop, QList<qav_idokoz_row>& tarido)
{
    if (!stop.tar.uhsz.trimmed().isEmpty() || stop.id_cim_tar == 0 || stop.tar_state == qav_stage::marked)
        return;
    const int id = stop.id_cim_tar;
    if (stop.tar_state == qav_stage::stored) {
        mark_address_windows(tarido, id);
        stop.id_cim_tar = -id;
        stop.tar_state = qav_stage::marked;
        return;
    }
    drop_windows(tarido, [id](const qav_idokoz_row& r) { return r.id_cim == id && r.idokozid == 0; });
    stop.id_cim_tar = 0;
    stop.tar_state = qav_stage::none;
}

// Searches downwards from the counter for a free negative id. Stops and addresses are numbered
// separately, so the same number may stand for one of each. Returns 0 when the range down to
// qav_lowest_temporary_id is used up, and the callers have to refuse the new row then.
int qav_next_temporary_id(bool stop, int counter, const QList<qav_teltar_row>& teltar, const QList<qav_idokoz_row>& telido,
                          const QList<qav_idokoz_row>& tarido)
{
    // A value is taken when a row of its kind holds it or its negation: a stored row marked
    // later must not meet a temporary id either.
    const auto taken = [&](int v) {
        // `v` is negative, so -v is compared with the absolute value of the ids in the list. A
        // stored address 15 thus blocks -15: once marked it would hold -15 itself, and the windows
        // of the two addresses could no longer be told apart.
        for (const qav_teltar_row& r : teltar) {
            if (stop && std::abs(r.recordid) == -v)
                return true;
            if (!stop && (std::abs(r.id_cim_tel) == -v || std::abs(r.id_cim_tar) == -v))
                return true;
        }
        // Windows carry address ids only, so they have no say in whether a stop id is free.
        if (stop)
            return false;
        for (const QList<qav_idokoz_row>* list : {&telido, &tarido})
            for (const qav_idokoz_row& w : *list)
                if (std::abs(w.id_cim) == -v)
                    return true;
        return false;
    };
    // The first id given out is -11: a counter of 0 gives min(0, -10) - 1 = -11, and a counter of
    // -14 gives -15. The values from -1 to -10 are never handed out.
    int v = std::min(counter, -10) - 1;
    while (v >= qav_lowest_temporary_id && taken(v))
        --v;
    return v < qav_lowest_temporary_id ? 0 : v;
}

// --- the editor

qav_mobilposta_edit::qav_mobilposta_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : qav_element_edit(route_def(), env, worker)
{
}

int qav_mobilposta_edit::start(const QVariantList& args)
{
    return open(args);
}

// The lists are emptied first, so without a database or with a new route the editor starts from
// empty staging and not from the rows of an earlier record.
void qav_mobilposta_edit::read_own()
{
    hely_neve.clear();
    hely_azon.clear();
    teltar.clear();
    telido.clear();
    tarido.clear();
    if (!database())
        return;
    // The office is taken before the id is looked at, because a route without an id yet can still
    // have one.
    take_office(element.value(QStringLiteral("id_allandohely")).toInt());
    const int id = element.value(QStringLiteral("id")).toInt();
    if (id < 1)
        return;
    // The order matters: both window reads take their addresses from `teltar`. The first failure
    // skips the remaining reads and is reported to the base editor.
    if (q_make_teltarlist(*database(), id, teltar) < 0 || q_make_txxidolist(*database(), teltar, false, telido) < 0
        || q_make_txxidolist(*database(), teltar, true, tarido) < 0)
        own_rows_unread();
}

// The names are replaced only when the office was found; on false the earlier ones stay as they
// were.
bool qav_mobilposta_edit::take_office(int id)
{
    allandohely_names office;
    if (!take_allandohely(id, office))
        return false;
    hely_azon = office.hely_azon;
    hely_neve = office.hely_neve;
    return true;
}

// Returns positions in the full window list, which hold only until that list is changed or sorted.
// Windows marked for deletion are included. For a marked address the negated id has to be passed,
// since its windows carry that one.
QList<int> qav_mobilposta_edit::windows_of(bool stay, int id_cim) const
{
    QList<int> at;
    const QList<qav_idokoz_row>& rows = stay ? tarido : telido;
    if (id_cim == 0)
        return at;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id_cim == id_cim)
            at << i;
    return at;
}

// A stop that was never stored leaves the list at once with its windows. A stored one stays in the
// list, marked and with negated ids, until write_all deletes it. The addresses are handled by
// their own stages, because a stored stop may have a stay address added in this session.
qav_mobilposta_edit::stop_torol qav_mobilposta_edit::delete_stop(int at)
{
    if (at < 0 || at >= teltar.size()) {
        ui::bell();
        return stop_torol::none;
    }
    qav_teltar_row& s = teltar[at];
    if (s.stop_state == qav_stage::marked) {
        ui::message(QStringLiteral("Már korábban törlésre lett kijelölve a táblázat sora."), ui::msg_info, tajekoztatas);
        return stop_torol::already;
    }
    if (s.stop_state == qav_stage::fresh) {
        const int tel = s.id_cim_tel, tar = s.id_cim_tar;
        drop_windows(telido, [tel](const qav_idokoz_row& r) { return r.id_cim == tel; });
        if (tar != 0)
            drop_windows(tarido, [tar](const qav_idokoz_row& r) { return r.id_cim == tar; });
        // `s` refers to the removed row, so nothing may read it after this line.
        teltar.removeAt(at);
        ui::bell();
        return stop_torol::removed;
    }
    // A stored stop: its new windows go, the stored ones are marked with their addresses.
    if (s.tel_state == qav_stage::stored) {
        // The windows are looked up by the address's positive id, so they have to be marked before
        // the id in the stop is negated.
        mark_address_windows(telido, s.id_cim_tel);
        s.id_cim_tel = -s.id_cim_tel;
        s.tel_state = qav_stage::marked;
    } else if (s.tel_state == qav_stage::fresh) {
        const int tel = s.id_cim_tel;
        drop_windows(telido, [tel](const qav_idokoz_row& r) { return r.id_cim == tel; });
    }
    if (s.tar_state == qav_stage::stored) {
        mark_address_windows(tarido, s.id_cim_tar);
        s.id_cim_tar = -s.id_cim_tar;
        s.tar_state = qav_stage::marked;
    } else if (s.tar_state == qav_stage::fresh) {
        // The temporary address keeps its id and its fresh stage in the marked stop. write_all
        // then has no address row to delete for it.
        const int tar = s.id_cim_tar;
        drop_windows(tarido, [tar](const qav_idokoz_row& r) { return r.id_cim == tar && r.idokozid == 0; });
    }
    // Stop 7 becomes -7; write_all takes the absolute value to find the row to delete.
    s.recordid = -s.recordid;
    s.stop_state = qav_stage::marked;
    ui::status(marked_status, 2000, true);
    return stop_torol::marked;
}

// A position outside the list is refused without a word. A stop holding marks is refused with a
// message, since its negated ids have to reach the database, or be dropped by leaving, before it
// can be edited again.
bool qav_mobilposta_edit::may_edit_stop(int at) const
{
    if (at < 0 || at >= teltar.size())
        return false;
    if (!teltar[at].holds_marks())
        return true;
    ui::message(qav_lines({QStringLiteral("A módosításra megjelelölt település/tartózkodás rekord előjegyzett törléseket tartalmaz."),
                           QStringLiteral("Előbb el kell menteni az adatokat, vagy ki kell lépni mentés nélkül.")}),
                ui::msg_info, tajekoztatas);
    return false;
}

// The stop dialog may already have released the address in its own ok(); the stop then has no
// address or a marked one, and this call changes nothing.
void qav_mobilposta_edit::after_stop_dialog(int at)
{
    if (at >= 0 && at < teltar.size())
        qav_release_stay_address(teltar[at], tarido);
}

// Looks at the stop and at the one address the window is meant for, so a stop whose stay address
// is marked can still get settlement windows. Whether the stop has a stay address at all is
// checked later, when the window dialog opens.
bool qav_mobilposta_edit::may_add_windows(bool stay, int at) const
{
    if (at < 0 || at >= teltar.size()) {
        ui::message(QStringLiteral("Nincs meghatározva, hogy milyen településhez kell felvenni a települési időt!"), ui::msg_info,
                    QStringLiteral("Sorrendiség"));
        return false;
    }
    const qav_teltar_row& s = teltar[at];
    if (s.stop_state == qav_stage::marked || (stay ? s.tar_state : s.tel_state) == qav_stage::marked) {
        ui::message(QStringLiteral("Nem lehet törlésre kijelölt rekordhoz időpontokat felvinni!"), ui::msg_info, gond);
        return false;
    }
    return true;
}

// `window` is a position in the full list, as windows_of gives it, not a row of the panel. `at` is
// the stop the window belongs to; it is needed only to find the stay windows that go with a
// settlement window. Only a stored window asks for confirmation.
qav_torol qav_mobilposta_edit::delete_window(bool stay, int window, int at)
{
    QList<qav_idokoz_row>& rows = windows(stay);
    if (window < 0 || window >= rows.size()) {
        ui::bell();
        return qav_torol::none;
    }
    // A copy, because the row is removed or its id negated below, while its day and times are
    // still needed for the stay windows.
    const qav_idokoz_row deleted = rows[window];
    qav_torol done = qav_torol::none;
    if (deleted.idokozid == 0) {
        rows.removeAt(window);
        ui::bell();
        done = qav_torol::removed;
    } else if (deleted.idokozid > 0) {
        if (ui::message(QStringLiteral("Biztosan töröljem ezt az időszakot?"), ui::msg_question, QStringLiteral("Megerősítés"))
            != ui::id_yes)
            return qav_torol::declined;
        rows[window].idokozid = -deleted.idokozid;
        ui::status(marked_status, 2000, true);
        done = qav_torol::marked;
    } else {
        ui::bell();
        return qav_torol::none;
    }
    // The stay windows of the stop that start inside a deleted settlement window go with it.
    if (!stay && at >= 0 && at < teltar.size() && teltar[at].id_cim_tar != 0) {
        const int tar = teltar[at].id_cim_tar;
        // Only the start of the stay window counts, with both ends included. When Monday 8:00 to
        // 12:00 is deleted, a Monday stay window starting at 8:00 or at 12:00 goes with it, one
        // starting at 12:01 or on another day stays.
        const auto inside = [&deleted, tar](const qav_idokoz_row& r) {
            return r.id_cim == tar && r.kod_hetnap == deleted.kod_hetnap
                   && !before(r.start_oo, r.start_pp, deleted.start_oo, deleted.start_pp)
                   && !before(deleted.stop_oo, deleted.stop_pp, r.start_oo, r.start_pp);
        };
        // The stay windows follow the usual rule: new ones are dropped, stored ones are marked
        // until the save, and those marked before are left alone so that their sign does not turn
        // back.
        drop_windows(tarido, [&inside](const qav_idokoz_row& r) { return r.idokozid == 0 && inside(r); });
        for (qav_idokoz_row& r : tarido)
            if (r.idokozid > 0 && inside(r))
                r.idokozid = -r.idokozid;
    }
    return done;
}

// Every check comes before the transaction, so a refusal has written nothing. The answer to a
// refusal can name the control to go to. In test mode the success message appears without any
// write.
qav_mobilposta_edit::route_answer qav_mobilposta_edit::save()
{
    const QString saved = QStringLiteral("Adatok mentése megtörtént.");
    if (mode() == qav_mode_teszt) {
        ui::status(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)"), 2000, true);
        ui::message(saved, ui::msg_info, tajekoztatas);
        return {true};
    }
    if (read_only() || !shell::check_modify_right(worker()))
        return {};
    if (hely_neve.trimmed().isEmpty()) {
        ui::message(QStringLiteral("Meg kell adni az üzemeltető posta nevét!"), ui::msg_warning, adathiany);
        return {};
    }
    const QString number = jaratszam().trimmed();
    if (number.isEmpty()) {
        ui::message(QStringLiteral("Meg kell adni a járatszámot, a járat egyedi azonosítóját!"), ui::msg_warning, adathiany);
        return {false, route_focus::jaratszam};
    }
    if (std::none_of(teltar.begin(), teltar.end(), [](const qav_teltar_row& s) { return s.live(); })) {
        ui::message(QStringLiteral("Nincs megadva egyetlen település adat sem!"), ui::msg_warning, adathiany);
        return {false, route_focus::new_stop};
    }
    // Every live stop has a live settlement window, and one with a stay address a stay window.
    const auto has_window = [](const QList<qav_idokoz_row>& rows, int id_cim) {
        // A window marked for deletion has a negative id and does not count, while a new one with
        // 0 does. Deleting the last stored window of an address therefore blocks the save until
        // another is added.
        return std::any_of(rows.begin(), rows.end(), [id_cim](const qav_idokoz_row& r) { return r.id_cim == id_cim && r.idokozid >= 0; });
    };
    // This sorted copy serves both the checks and the writes, so messages and writes follow
    // postcode order while the staging keeps its own order until the commit.
    QList<qav_teltar_row> stops = teltar;
    sort_stops(stops);
    for (const qav_teltar_row& s : std::as_const(stops)) {
        if (!s.live())
            continue;
        const QString town = s.varos.trimmed();
        if (!has_window(telido, s.id_cim_tel)) {
            ui::message(QStringLiteral("Nincs megadva, hogy a járat ") + town + QStringLiteral(" települése milyen időszakban szolgáltat.")
                            + str_crlf + QStringLiteral("Ez kötelező információ, és nem menthető el így az adatlap."),
                        ui::msg_info, QStringLiteral("Rögzítési hiba"));
            return {};
        }
        // A stay address marked for deletion needs no window, as it will be gone after the save.
        if (s.id_cim_tar != 0 && s.tar_state != qav_stage::marked && !has_window(tarido, s.id_cim_tar)) {
            ui::message(QStringLiteral("Nincs megadva, hogy a járat ") + town
                            + QStringLiteral(" település tartózkodási címén milyen időszakban szolgáltat.") + str_crlf
                            + QStringLiteral("Ez kötelező információ, ha van tartózkodási cím, és nem menthető el így az adatlap."),
                        ui::msg_info, QStringLiteral("Rögzítési hiba"));
            return {};
        }
    }
    if (!database() || !database()->table_exists(QStringLiteral("hal_mobilposta"))) {
        ui::message(QStringLiteral("Meg kellene nyitni az adtbázist ismét. Szóljon a fejlesztőnek!"), ui::msg_info, gond);
        return {};
    }
    const db::database& db = *database();
    // The numbers of all routes are read, whatever network they belong to, and compared here with
    // the spaces around them cut off, so "12 " in the table clashes with a typed "12".
    const QString numbers_sql = QStringLiteral("SELECT id, jaratszam FROM hal_mobilposta ORDER BY id");
    const auto numbers = db::read_all(db, numbers_sql);
    if (!numbers) {
        write_failed(QStringLiteral("A járatszámok nem olvashatók, semmi sem került mentésre."), ui::msg_warning, mentesi_hiba,
                     numbers.error());
        return {};
    }
    for (const QVariantList& n : *numbers)
        if (n.value(1).toString().trimmed() == number) {
            // When an existing route is modified, its own record is allowed to hold the number; in
            // a new route any match is a duplicate.
            if (!(mode() == qav_mode_modrec && n.value(0).toInt() == whivas_id())) {
                ui::message(QStringLiteral("A megadott járatszám már felhasználásra került az adatbázisban! Kérem adjon meg újat."),
                            ui::msg_info, QStringLiteral("Duplikált járatszám"));
                return {false, route_focus::jaratszam};
            }
            break;
        }

    // The writes, on copies: a failure leaves the staging as it was.
    QVariantMap route = element;
    route.insert(QStringLiteral("jaratszam"), number);
    QList<qav_idokoz_row> tel = telido, tar = tarido;
    db::transaction tx(db);
    // write_all has already told the user what failed, so only the rollback is left to do here.
    if (!write_all(route, stops, tel, tar)) {
        tx.rollback();
        return {};
    }
    if (!tx.commit()) {
        write_failed(QStringLiteral("A mentés nem sikerült, az adatbázisba semmi sem került."), ui::msg_warning, mentesi_hiba, tx.error());
        return {};
    }
    // The copies carry the ids given by the inserts and no longer hold the deleted rows. They may
    // replace the staging only after the commit: before it, a rollback would leave the staging
    // naming rows that do not exist.
    element = route;
    teltar = stops;
    telido = tel;
    tarido = tar;
    set_win_return(route.value(QStringLiteral("id")).toInt());
    ui::message(saved, ui::msg_info, tajekoztatas);
    return {true};
}

// Writes the route first, because new stops need its id, then the stops one by one with their
// addresses and windows. The arguments are the caller's copies and change along the way, and a
// false return can leave both them and the tables half done, so the caller has to roll back and
// discard them.
bool qav_mobilposta_edit::write_all(QVariantMap& route, QList<qav_teltar_row>& stops, QList<qav_idokoz_row>& tel,
                                    QList<qav_idokoz_row>& tar) const
{
    const db::database& db = *database();
    const db::table_def* route_table = qav_table_def(QStringLiteral("hal_mobilposta"));
    const db::table_def* stop_table = qav_table_def(QStringLiteral("hal_mobilposta_tartozkodas"));
    const db::table_def* cim_table = qav_table_def(QStringLiteral("cim"));

    // The route.
    QVariantMap values = route;
    // The id is not a value to write: an insert receives a new one, and an update uses it only in
    // its condition.
    values.remove(QStringLiteral("id"));
    if (creating()) {
        // whivas_id() has two meanings: for a new route it is the id of the network, for a
        // modified one the id of the route itself.
        values.insert(QStringLiteral("id_halozat"), whivas_id());
        values.insert(QStringLiteral("xmloutref"), QString());
        auto ins = db.insert(*route_table, values);
        if (!ins || *ins < 1) {
            write_failed(QStringLiteral("Nem sikerült elmenteni a hálózat mobilposta adatait"), ui::msg_warning, mentesi_hiba,
                         ins ? QString() : ins.error());
            return false;
        }
        route = values;
        route.insert(QStringLiteral("id"), *ins);
    } else {
        // No updated row means that the route has been deleted since it was opened, and this gets
        // a text of its own, apart from a failed statement.
        auto up = db.update(*route_table, values, QStringLiteral("id = ?"), {whivas_id()});
        if (!up || *up < 1) {
            write_failed(up ? QStringLiteral("Nem találtam meg a módosítandó hal_mobilposta rekordot már!")
                            : QStringLiteral("Nem sikerült elmenteni a hálózat mobilposta adatait"),
                         ui::msg_warning, mentesi_hiba, up ? QString() : up.error());
            return false;
        }
        route.insert(QStringLiteral("id"), whivas_id());
    }
    const int route_id = route.value(QStringLiteral("id")).toInt();
    if (!db.table_exists(QStringLiteral("hal_mobilposta_tartozkodas"))) {
        ui::message(QStringLiteral("Meg kellene nyitni az adtbázist ismét. Szóljon a fejlesztőnek!"), ui::msg_info, gond);
        return false;
    }
    // Returns the id of the new address, or 0 after telling the failure.
    const auto insert_cim = [&](const QVariantMap& v) -> int {
        auto ins = db.insert(*cim_table, v);
        if (!ins || *ins < 1) {
            write_failed(QStringLiteral("Sikertelen mentési kísérlet a cím táblában!"), ui::msg_warning, gond,
                         ins ? QString() : ins.error());
            return 0;
        }
        return int(*ins);
    };
    // `missing` is the text shown both when the statement fails and when the address no longer
    // exists; only the first case adds a reason.
    const auto update_cim = [&](int cimid, const QVariantMap& v, const QString& missing) {
        auto up = db.update(*cim_table, v, QStringLiteral("cimid = ?"), {cimid});
        if (!up || *up < 1) {
            write_failed(missing, ui::msg_warning, gond, up ? QString() : up.error());
            return false;
        }
        return true;
    };

    // The stops in postcode order, each followed by the window steps.
    for (int i = 0; i < stops.size();) {
        // `s` is valid until the stop is removed from the list; in that branch nothing uses it
        // afterwards.
        qav_teltar_row& s = stops[i];
        bool dropped = false;
        if (s.stop_state == qav_stage::marked) {
            // Both addresses with their windows, then the stop itself.
            const auto release = [&](int id, qav_stage state, QList<qav_idokoz_row>& rows) {
                // With a stay address marked as -40, the windows holding -40 leave the list and
                // address 40 is deleted in the tables with its windows. Left in the list, those
                // windows would make save_windows look for rows that are gone. A temporary address
                // has nothing stored, so for it only the list is cleared.
                if (id != 0)
                    drop_windows(rows, [id](const qav_idokoz_row& r) { return r.id_cim == id; });
                return !(state == qav_stage::marked || state == qav_stage::stored) || delete_address(db, std::abs(id));
            };
            if (!release(s.id_cim_tar, s.tar_state, tar) || !release(s.id_cim_tel, s.tel_state, tel))
                return false;
            const QString sql = QStringLiteral("DELETE FROM hal_mobilposta_tartozkodas WHERE id = ?");
            if (auto del = db.exec(sql, {std::abs(s.recordid)}); !del) {
                write_failed(QStringLiteral("Nem sikerült törölni a járat települését."), ui::msg_warning, mentesi_hiba,
                             db::statement_error(db, sql, del.error()));
                return false;
            }
            stops.removeAt(i);
            // The next stop has moved into this position, so the index must stay where it is. The
            // window step below still runs for a removed stop.
            dropped = true;
        } else if (s.stop_state == qav_stage::stored) {
            // Only the postcode of the settlement address can change in the editor, so its other
            // columns are left untouched.
            if (s.tel_state == qav_stage::stored
                && !update_cim(s.id_cim_tel, {{QStringLiteral("id_irszam"), s.id_irszam}},
                               QStringLiteral("Nem találom már a járat településéhez tartozó cím rekordot!")))
                return false;
            if (s.tar_state == qav_stage::stored) {
                if (!update_cim(s.id_cim_tar, cim_values(s.id_irszam, s.tar),
                                QStringLiteral("Nem találom már a járat településének tartózkodási címét a táblában!")))
                    return false;
            } else if (s.tar_state == qav_stage::marked) {
                if (!delete_address(db, -s.id_cim_tar))
                    return false;
                // The id is copied because the stop's field is reset just below. The windows have
                // already been deleted with the address, so they only need to leave the list.
                const int id = s.id_cim_tar;
                drop_windows(tar, [id](const qav_idokoz_row& r) { return r.id_cim == id; });
                s.id_cim_tar = 0;
                s.tar_state = qav_stage::none;
            } else if (s.tar_state == qav_stage::fresh) {
                const int id = insert_cim(cim_values(s.id_irszam, s.tar));
                if (id < 1)
                    return false;
                // The windows have to be moved while the stop still holds the temporary id, as
                // that is the only link between them.
                readdress(tar, s.id_cim_tar, id);
                s.id_cim_tar = id;
                s.tar_state = qav_stage::stored;
            }
            // The stop is written after its addresses, so that it holds their final ids; 0 stands
            // for no stay address.
            auto up = db.update(*stop_table,
                                {{QStringLiteral("id_cim_tel"), s.id_cim_tel},
                                 {QStringLiteral("id_cim_tar"), s.id_cim_tar},
                                 {QStringLiteral("felvetel"), s.felvetel}},
                                QStringLiteral("id = ?"), {s.recordid});
            if (!up || *up < 1) {
                write_failed(QStringLiteral("Nem találom már a mobilposta település/tartózkodási bejegyzését a táblában!"), ui::msg_warning,
                             gond, up ? QString() : up.error());
                return false;
            }
        } else {
            // A new stop always gets a settlement address of its own, since its settlement windows
            // need one to belong to. The stay address follows only if a street was given.
            const int tel_id = insert_cim(settlement_values(s.id_irszam));
            if (tel_id < 1)
                return false;
            readdress(tel, s.id_cim_tel, tel_id);
            s.id_cim_tel = tel_id;
            s.tel_state = qav_stage::stored;
            if (s.tar_state == qav_stage::fresh) {
                const int tar_id = insert_cim(cim_values(s.id_irszam, s.tar));
                if (tar_id < 1)
                    return false;
                readdress(tar, s.id_cim_tar, tar_id);
                s.id_cim_tar = tar_id;
                s.tar_state = qav_stage::stored;
            }
            auto ins = db.insert(*stop_table, {{QStringLiteral("id_mobilposta"), route_id},
                                               {QStringLiteral("id_cim_tel"), s.id_cim_tel},
                                               {QStringLiteral("id_cim_tar"), s.id_cim_tar},
                                               {QStringLiteral("felvetel"), s.felvetel}});
            if (!ins || *ins < 1) {
                write_failed(QStringLiteral("Nem sikerült elmenteni a járat települését."), ui::msg_warning, mentesi_hiba,
                             ins ? QString() : ins.error());
                return false;
            }
            // From here on the copy describes a stored stop, so once it replaces the staging a
            // later save updates this row instead of inserting it again.
            s.recordid = int(*ins);
            s.stop_state = qav_stage::stored;
        }
        // The whole lists go in on every round, not just this stop's windows. New windows of stops
        // still to come have temporary addresses and are passed over until their turn; those
        // written earlier are updated with the same values. The call has to come after the
        // readdressing above.
        if (!save_windows(db, tel) || !save_windows(db, tar))
            return false;
        if (!dropped)
            ++i;
    }
    // Every window has found its stored address by now; one that has not would be lost.
    for (const QList<qav_idokoz_row>* rows : {&tel, &tar})
        for (const qav_idokoz_row& r : *rows)
            if (r.idokozid == 0) {
                ui::message(QStringLiteral("Egy időszak címe nem került mentésre, ezért az idokoz táblába semmi sem került."),
                            ui::msg_warning, mentesi_hiba);
                return false;
            }
    return true;
}

// --- the stop dialog

qav_teltarcimdef::qav_teltarcimdef(QList<qav_teltar_row>* teltar, QList<qav_idokoz_row>* telido, QList<qav_idokoz_row>* tarido,
                                   std::optional<db::database> db)
    : teltar_(teltar), telido_(telido), tarido_(tarido), db_(std::move(db))
{
    // The lists belong to the editor and are only pointed to here, so they have to outlive the
    // dialog. open() refuses to go on without the stop list.
    blank();
}

void qav_teltarcimdef::blank()
{
    rec = {};
    rec.stop_state = qav_stage::fresh;
    show_koord();
}

// Rebuilds the four coordinate texts from the numbers of the record. It has to run whenever `rec`
// is replaced as a whole, or the boxes would keep the texts of the previous record.
void qav_teltarcimdef::show_koord()
{
    for (int i = 0; i < 4; ++i)
        koord_box_[i] = qav_koord_text(qav_koord_field(i), rec.tar.value(qav_koord_field(i)));
}

bool qav_teltarcimdef::open(const QVariantList& args)
{
    if (!args.isEmpty()) {
        // The second argument is the stop's id, and 0 asks for a new stop. A stop added in this
        // session has a negative id, such as -12, and so opens for modification like a stored one.
        // Without arguments the mode stays as it was.
        stop_id_ = args.value(1).toInt();
        mode_ = stop_id_ == 0 ? qav_mode_newrec : qav_mode_modrec;
    }
    const QString title = QStringLiteral("Probléma");
    if (!teltar_) {
        ui::message(QStringLiteral("Nincs megnyitva a átmeneti listát tartalmazó tábla! Nem lehet település/tartózkodási adatokat "
                                   "definiálni."),
                    ui::msg_warning, title);
        return false;
    }
    if (!db_ || !db_->table_exists(QStringLiteral("cim"))) {
        ui::message(QStringLiteral("Nincs megnyitva a cím tábla! Nem lehet település/tartózkodási adatokat definiálni."), ui::msg_warning,
                    title);
        return false;
    }
    // The counters start below the lowest temporary id of the staging.
    for (const qav_teltar_row& r : std::as_const(*teltar_)) {
        // With new stops -11 and -13 the counter becomes -13 and the next id -14. Only fresh rows
        // are looked at: a marked stop is negative too, but it holds a stored id, and a marked
        // 5000 would push the counter down to -5000 for nothing.
        if (r.stop_state == qav_stage::fresh)
            last_newrecordid_ = std::min(last_newrecordid_, r.recordid);
        if (r.tel_state == qav_stage::fresh)
            last_newcimid_ = std::min(last_newcimid_, r.id_cim_tel);
        if (r.tar_state == qav_stage::fresh)
            last_newcimid_ = std::min(last_newcimid_, r.id_cim_tar);
    }
    // The record is blanked before the search, so a stop id that is not in the list leaves an
    // empty record; ok() then refuses to store it.
    blank();
    if (mode_ == qav_mode_modrec)
        for (const qav_teltar_row& r : std::as_const(*teltar_))
            if (r.recordid == stop_id_) {
                // A copy is edited, and the row in the staging changes only in ok(), so leaving
                // the dialog drops what was typed.
                rec = r;
                break;
            }
    show_koord();
    return true;
}

// Returns true only when the settlement has really changed. An unknown id, a failed read and the
// postcode already in the record all give false and leave the record alone.
bool qav_teltarcimdef::take_irszam(int irszamid)
{
    if (irszamid < 1 || !db_)
        return false;
    const auto row = db::read_first(*db_,
                                    QStringLiteral("SELECT i.irszamid, i.irszam, i.varos, i.varosresz, i.id_megye, m.megyenev, "
                                                   "m.id_regio, r.regionev FROM irszam i LEFT JOIN megye m ON m.megyeid = i.id_megye "
                                                   "LEFT JOIN regio r ON r.regioid = m.id_regio WHERE i.irszamid = ?"),
                                    {irszamid});
    // The outer test catches a failed query and the inner one an answer without a row; both are
    // told with the same text.
    if (!row || !*row) {
        ui::status(QStringLiteral("Nem található ilyen irányítószám az adatbázis még!") + str_crlf
                       + QStringLiteral("Kérem javítani, vagy előbb fel kell venni egy ilyen értéket az irányítószám táblába!"),
                   2000, true);
        return false;
    }
    const QVariantList& v = **row;
    if (v[0].toInt() == rec.id_irszam)
        return false;
    rec.id_irszam = v[0].toInt();
    rec.irszam = text::rtrim_space(v[1].toString());
    rec.varos = text::rtrim_space(v[2].toString());
    rec.varosresz = text::rtrim_space(v[3].toString());
    rec.id_megye = v[4].toInt();
    rec.megyenev = text::rtrim_space(v[5].toString());
    rec.id_regio = v[6].toInt();
    rec.regionev = text::rtrim_space(v[7].toString());
    return true;
}

// Keeps the text as typed and returns whether it holds anything but spaces. A street shorter than
// 3 characters gets a warning and still gives true; the refusal comes only in ok().
bool qav_teltarcimdef::uhsz_left(const QString& typed)
{
    rec.tar.uhsz = typed;
    const QString t = typed.trimmed();
    if (t.isEmpty()) {
        ui::status(qav_lines({QStringLiteral("A mezőt nem kötelező kitölteni!"), QStringLiteral("Ha nincs kitöltve, akkor az azt jelenti, "),
                              QStringLiteral("   hogy nincs tarózkodási fix címe a járatnak a megjelölt településen.")}));
        return false;
    }
    if (t.size() < 3)
        ui::status(QStringLiteral("Túl rövid a cím adat!  Az adatok mentéséig meg kell adni a helyes értéket."), 2000, true);
    return true;
}

// The value goes into the record and the returned text is what the box should show, which can
// differ from what was typed.
QString qav_teltarcimdef::koord_left(qav_koord_field f, const QString& typed)
{
    koord_box_[int(f)] = qav_koord_take(rec.tar, f, typed);
    return koord_box_[int(f)];
}

qav_teltarcimdef::ok_answer qav_teltarcimdef::ok()
{
    if (mode_ == qav_mode_teszt) {
        ui::status(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)"), 2000, true);
        return {true};
    }
    if (rec.id_irszam < 1) {
        ui::message(QStringLiteral("Az irányítószámot kötelező megadni!"), ui::msg_warning, adathiany);
        return {false, false, focus::irszam};
    }
    // The checks and the trimming work on a copy, so a refusal leaves the record as the user typed
    // it.
    qav_teltar_row r = rec;
    r.tar.uhsz = r.tar.uhsz.trimmed();
    if (!r.tar.uhsz.isEmpty() && r.tar.uhsz.size() < 3) {
        ui::message(QStringLiteral("Az 'utca, házszám' mezőnek legalább 3 karakter hosszú cím adatot kell tartalmazni!"), ui::msg_warning,
                    adathiany);
        return {false, false, focus::street};
    }
    switch (qav_koord_save_rule(r.tar)) {
    case qav_koord_refusal::eov: return {false, false, focus::eov_x};
    case qav_koord_refusal::wgs84: return {false, false, focus::wgs_lati};
    case qav_koord_refusal::none: break;
    }
    // Without a street the stop has no stay address, so coordinates left in the boxes must not be
    // stored with it.
    if (r.tar.uhsz.isEmpty()) {
        r.tar.koordtip = qav_koordtip_none;
        r.tar.eov_x = r.tar.eov_y = r.tar.wgs_lati = r.tar.wgs_longi = 0;
    }
    // Stands in for a window list that was not given, because the id search takes references and
    // needs a real list.
    static const QList<qav_idokoz_row> none;
    const QList<qav_idokoz_row>& tel = telido_ ? *telido_ : none;
    const QList<qav_idokoz_row>& tar = tarido_ ? *tarido_ : none;
    const QString too_many = QStringLiteral("Nem sikerült rögzíteni az adatokat az átmeneti táblába!") + str_crlf
                             + QStringLiteral("Egy szerkesztés alatt nem vehető fel több új település vagy cím: mentse el előbb "
                                              "az adatokat.");
    if (mode_ == qav_mode_newrec) {
        // Ids handed out are taken only once the row is appended.
        const int tel_id = qav_next_temporary_id(false, last_newcimid_, *teltar_, tel, tar);
        // The stay address is searched from below `tel_id`, since the row is not in the list yet
        // and the search could not see that id as taken. With the counter at -14 the two become
        // -15 and -16. Without a street `tar_id` just repeats `tel_id`, so the test for 0 passes
        // and no number is used up.
        const int tar_id = r.tar.uhsz.isEmpty() || tel_id == 0 ? tel_id : qav_next_temporary_id(false, tel_id, *teltar_, tel, tar);
        const int stop_id = qav_next_temporary_id(true, last_newrecordid_, *teltar_, tel, tar);
        if (tel_id == 0 || tar_id == 0 || stop_id == 0) {
            ui::message(too_many, ui::msg_warning, mentesi_hiba);
            return {};
        }
        r.id_cim_tel = tel_id;
        r.tel_state = qav_stage::fresh;
        r.id_cim_tar = r.tar.uhsz.isEmpty() ? 0 : tar_id;
        r.tar_state = r.tar.uhsz.isEmpty() ? qav_stage::none : qav_stage::fresh;
        r.recordid = stop_id;
        r.stop_state = qav_stage::fresh;
        // The counter moves to the lowest id actually used, which is the stay address's when there
        // is one.
        last_newcimid_ = r.tar.uhsz.isEmpty() ? tel_id : tar_id;
        last_newrecordid_ = stop_id;
        teltar_->append(r);
        sort_stops(*teltar_);
    } else {
        // The row is looked up again by its id, as its position in the list may have changed since
        // the dialog was opened.
        auto it = std::find_if(teltar_->begin(), teltar_->end(), [this](const qav_teltar_row& s) { return s.recordid == stop_id_; });
        if (it == teltar_->end()) {
            ui::message(QStringLiteral("Nem találtam meg a módosítandó rekordot már az átmeneti táblában!"), ui::msg_warning, mentesi_hiba);
            return {};
        }
        // The ids and stages come from the staging row and not from the dialog's copy, so only the
        // entered data is taken over and the row keeps its tie to its windows.
        r.recordid = it->recordid;
        r.id_cim_tel = it->id_cim_tel;
        r.stop_state = it->stop_state;
        r.tel_state = it->tel_state;
        r.id_cim_tar = it->id_cim_tar;
        r.tar_state = it->tar_state;
        // Three cases: a street typed where there was no address gets a temporary id; a street
        // that was there before keeps its id, and the call below leaves it alone; an emptied
        // street makes that call mark or drop the address.
        if (!r.tar.uhsz.isEmpty() && r.id_cim_tar == 0) {
            const int tar_id = qav_next_temporary_id(false, last_newcimid_, *teltar_, tel, tar);
            if (tar_id == 0) {
                ui::message(too_many, ui::msg_warning, mentesi_hiba);
                return {};
            }
            r.id_cim_tar = last_newcimid_ = tar_id;
            r.tar_state = qav_stage::fresh;
        } else if (tarido_) {
            qav_release_stay_address(r, *tarido_);
        }
        *it = r;
        // After the sort `it` may point to another stop, so the row has to be written back before
        // it.
        sort_stops(*teltar_);
    }
    ui::status(QStringLiteral("Rekord rögzítve"), 1000);
    if (mode_ == qav_mode_modrec)
        return {true};
    if (ui::message(qav_lines({QStringLiteral("Az adatok rögzítésre kerültek az átmeneti táblázatba."), QString(),
                               QStringLiteral("Kíván további adatokat rögzíteni?"), QString(),
                               QStringLiteral("Az ablak új adatok felvitelére lett megnyitva, ezért Önnek az 'Igen' gomb lenyomása után "
                                              "lehetősége lesz új információk rögzítésére."),
                               QStringLiteral("Az 'Igen' gomb hatására törlődnek a mezők, mert nagy valószínűséggel más értékkel lesznek "
                                              "feltöltve.")})
                        + str_crlf,
                    ui::msg_question, QStringLiteral("Információ"))
        != ui::id_yes)
        return {true};
    // The dialog stays open with an empty record for the next stop. The counters are kept, so the
    // next ids continue below those just used.
    blank();
    return {false, true, focus::irszam};
}

bool qav_mobilposta_leave_asked()
{
    return ui::message(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?") + str_crlf, ui::msg_question,
                       QStringLiteral("Megerősítés"))
           == ui::id_yes;
}

bool qav_teltarcimdef::may_close() const
{
    // Only the postcode and the street count as entered data; coordinates alone do not bring up
    // the question. An existing stop has its postcode filled in, so the question comes even when
    // nothing was changed.
    return (rec.irszam.isEmpty() && rec.tar.uhsz.trimmed().isEmpty()) || qav_mobilposta_leave_asked();
}

// --- the weekly window dialog

qav_timedef_mobilposta::qav_timedef_mobilposta(const QList<qav_teltar_row>* teltar, QList<qav_idokoz_row>* telido,
                                               QList<qav_idokoz_row>* tarido)
    : teltar_(teltar), telido_(telido), tarido_(tarido)
{
}

QString qav_timedef_mobilposta::jelleg() const
{
    return stay_ ? QStringLiteral("Tartózkodási idő") : QStringLiteral("Települési idő");
}

// The first argument selects the kind: "NewTar" means stay windows, anything else settlement
// windows. The second is the stop's id, negative for a stop added in this session; a missing one
// reads as 0 and is refused.
bool qav_timedef_mobilposta::open(const QVariantList& args)
{
    stay_ = args.value(0).toString() == u"NewTar";
    const int recordid = args.value(1).toInt();
    const QString adathiba = QStringLiteral("Adathiba");
    if (!teltar_ || !telido_ || !tarido_) {
        ui::message(QStringLiteral("Nincs megnyitva az összes szükséges tábla!"), ui::msg_info, gond);
        return false;
    }
    if (recordid == 0) {
        ui::message(QStringLiteral("Nem megfelelő recordid érkezett, fel kell venni egy sort a település/tartózkodás táblába!"), ui::msg_info,
                    adathiba);
        return false;
    }
    const auto it = std::find_if(teltar_->begin(), teltar_->end(), [recordid](const qav_teltar_row& s) { return s.recordid == recordid; });
    if (it == teltar_->end()) {
        ui::message(QStringLiteral("Nem található a megadott azonosító a település/tartózkodás táblába!"), ui::msg_info, adathiba);
        return false;
    }
    const int id = stay_ ? it->id_cim_tar : it->id_cim_tel;
    const qav_stage state = stay_ ? it->tar_state : it->tel_state;
    // 0 means that the stop has no address of this kind, so the windows would have nothing to
    // belong to.
    if (id == 0) {
        ui::message(stay_ ? QStringLiteral("Az időpontok megadása előtt fel kell rögzíteni kell a tartózkodási címet!")
                          : QStringLiteral("Az időpontok megadása előtt fel kell rögzíteni kell a települést!"),
                    ui::msg_info, adathiba);
        return false;
    }
    if (state == qav_stage::marked) {
        ui::message(QStringLiteral("Törlésre kijelölt címhez nem lehet időpontot megadni!"), ui::msg_info, adathiba);
        return false;
    }
    // The stop is copied, so the address ids used later are those at the time of opening; changes
    // made to the staging row meanwhile are not seen here.
    stop_ = *it;
    return true;
}

// Returns why the window in `times` cannot go on the given day, or an empty text when it can. The
// clash check receives the whole list of the route and no address, so it is not narrowed to this
// stop.
QString qav_timedef_mobilposta::reason(const QString& day) const
{
    if (!chk_idoszak_in_table(stay_ ? *tarido_ : *telido_, times, day))
        return QStringLiteral("A rögzíteni kívánt időszak ütközik korábban már rögzített %1 időszakkal.")
            .arg(stay_ ? QStringLiteral("tartózkodási") : QStringLiteral("települési"));
    if (!stay_)
        return {};
    const qav_timedef_times& t = times;
    // A stay window has to lie wholly inside one settlement window of the same stop and day, and
    // the ends may coincide. With 8:00 to 12:00 stored, 10:00 to 12:00 fits and 11:00 to 12:30
    // does not. Two adjoining windows, 8:00 to 10:00 and 10:00 to 12:00, do not together hold 9:00
    // to 11:00. Marked windows do not count.
    for (const qav_idokoz_row& r : std::as_const(*telido_))
        if (r.idokozid >= 0 && r.kod_hetnap == day && r.id_cim == stop_.id_cim_tel && !before(t.start_oo, t.start_pp, r.start_oo, r.start_pp)
            && !before(r.stop_oo, r.stop_pp, t.stop_oo, t.stop_pp))
            return {};
    return QStringLiteral("Nincs olyan települési idő, amelybe illeszkedne a rögzíteni kívánt tartózkodási idő!");
}

// False keeps the dialog open and is returned only before any day has been tried. After that the
// answer is true even if some days were refused: if Monday is recorded, Tuesday clashes and the
// user does not go on, Monday stays in the list.
bool qav_timedef_mobilposta::beallitas(const QStringList& days)
{
    const QString title = QStringLiteral("Adatbeviteli hiba");
    if (days.isEmpty()) {
        ui::message(QStringLiteral("Legalább egy napot ki kell jelölni, amelyhez a időszak tartozik"), ui::msg_warning, title);
        return false;
    }
    if (!qav_start_before_stop(times)) {
        ui::message(QStringLiteral("Nem megfelelő a megadott időszak!") + str_crlf
                        + QStringLiteral("A kezdő időpontnak meg kell előznie a befejező pillanatot."),
                    ui::msg_info, title);
        return false;
    }
    QList<qav_idokoz_row>& target = stay_ ? *tarido_ : *telido_;
    // The days are taken in the order of qav_weekdays(), not in the order they arrive in `days`;
    // codes it does not know are passed over.
    for (const qav_weekday& d : qav_weekdays()) {
        if (!days.contains(d.code))
            continue;
        const QString why = reason(d.code);
        if (why.isEmpty()) {
            const int at = add_idoszak_to_table(target, times, d.code);
            // The added row still has to be tied to the stop's address. Id 0 makes it a new
            // window, which save_windows inserts once that address is stored.
            target[at].id_cim = stay_ ? stop_.id_cim_tar : stop_.id_cim_tel;
            target[at].idokozid = 0;
            continue;
        }
        const QString text = QStringLiteral("Nem jó az időtartomány a ") + d.in_message + QStringLiteral(", nem is próbálom elmenteni.")
                             + str_crlf + why + str_crlf;
        // Day 7 gets a plain message, as there is no further day to offer; for the others the user
        // decides whether to go on.
        if (d.code == u"7") {
            ui::message(text, ui::mb_icon_question + ui::mb_ok, QStringLiteral("Információ"));
            return true;
        }
        if (ui::message(text + QStringLiteral("Folytassam a következő kijelölt nappal?"), ui::msg_question, QStringLiteral("Merre tovább?"))
            != ui::id_yes)
            return true;
    }
    ui::status(QStringLiteral("Mentés vége."), 1000);
    return true;
}

}  // namespace qaltin::postal
