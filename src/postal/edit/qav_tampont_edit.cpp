/*
 * Sets up the support point window on the shared element edit frame and adds its operating post
 * office and its list of outer areas. read_own loads both, the grid and the qav_kulterdef dialog
 * change the list in memory, and check_first and check_last refuse incomplete data. The sign of a
 * row's `recordid` tells write_own what to do: above 0 update, 0 insert, below 0 delete. write_own
 * works on the copy `written_`, which replaces the grid's rows only when commit_own is called.
 */
#include "postal/edit/qav_tampont_edit.h"

#include "postal/base/qav_database.h"

#include "shell/app_context.h"

#include "platform/message.h"
#include "platform/text/text.h"

#include <algorithm>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString adathiany = QStringLiteral("Adathiány!");
const QString update_problema = QStringLiteral("Update probléma");

// The window definition keeps a pointer to these texts, so they are held in a static that outlives
// the call.
const qav_edit_texts& tampont_texts()
{
    static const qav_edit_texts t = qav_edit_texts_second_familiar(QStringLiteral("Jelezze a fejlesztőnek!"));
    return t;
}

// Matches the order of the query in q_make_kulterlist, postcode and then name, so a row added by
// hand lands among the loaded ones. Postcodes are compared as text.
bool kulter_before(const qav_kulter_row& a, const qav_kulter_row& b)
{
    return a.irszam != b.irszam ? a.irszam < b.irszam : a.kulterulet < b.kulterulet;
}

// The reason goes on a line of its own and is left off when empty, so the message never ends in a
// blank line.
void write_failed(const QString& text, const QString& title, const QString& reason)
{
    ui::message(reason.isEmpty() ? text : text + str_crlf + reason, ui::msg_info, title);
}

}  // namespace

const qav_element_edit_def& qav_hal_tampont_edit_def()
{
    // Built once, on the first call. The values in braces go to the struct's fields by position,
    // so texts cannot be reordered freely; the settings below them are assigned by name.
    static const qav_element_edit_def def = [] {
        qav_element_edit_def d{
            QStringLiteral("qav_hal_tampont_edit"),
            QStringLiteral("hal_tampont"),
            QStringLiteral("Támpont adatainak szerkesztése"),
            qav_lines({QStringLiteral("Nem találom az hálózat támpntjai között a módosítandó rekordot!"),
                   QStringLiteral("Kérem jelezze ezt a problémát a fejlesztőnek!"),
                   QStringLiteral("Most a legelső rekordra állok, de ebből lépj ki az Esc gombbal.")}),
            QStringLiteral("Nem sikerült elmenteni a hálózat támpont adatait"),
            QStringLiteral("Nem találtam meg a módosítandó hal_tampont rekordot már!"),
            qav_lines({QStringLiteral("Az adatok rögzítésre kerültek."), QString(), QStringLiteral("Kíván további adatokat rögzíteni?"), QString(),
                   QStringLiteral("Az ablak új adatok felvitelére lett megnyitva, ezért Önnek az 'Igen' gomb lenyomása után lehetősége "
                                  "lesz új információk rögzítésére."),
                   QStringLiteral("Az 'Igen' gomb hatására törlődik az 'utca, házszám', a helyrajzi szám és a koordináta mező tartalma, "
                                  "mert nagy valószínűséggel más értékkel lesz feltöltve."),
                   QStringLiteral("A tartózkodási időszakokat meghagyja a rendszer, azokat tovább lehet szerkeszteni.")}),
            {},
            &tampont_texts(),
        };
        d.varosresz = false;
        d.pick_takes_varosresz = false;
        d.uhsz_limit = 60;
        d.hrsz_limit = 20;
        d.hrsz_caption = QStringLiteral("amennyiben nincs, akkor HRSZ :");
        d.irszam_missing = QStringLiteral("Meg kell adni az irányítószámot!");
        d.periods_missing = QStringLiteral("A tartózkodási időszakot kötelző megadni!");
        d.periods_caption = QStringLiteral(" Tartózkodási időszakok* ");
        d.period_start = QStringLiteral("Kezdete");
        d.period_stop = QStringLiteral("Vége");
        d.period_new = QStringLiteral("Új ...");
        d.koord_check_last = true;
        d.continue_clears_hrsz = true;
        d.category_first = true;
        d.child_tables = {QStringLiteral("hal_tampont_kulter"), QStringLiteral("hal_allandohely"), QStringLiteral("halozat")};
        return d;
    }();
    return def;
}

// Answers the number of rows, or -1 with an empty list when the query fails. The inner join leaves
// out an outer area whose postcode has no `irszam` row.
int q_make_kulterlist(const db::database& db, int id_tampont, QList<qav_kulter_row>& rows)
{
    rows.clear();
    auto q = db.exec(QStringLiteral("SELECT i.irszam, i.varos, k.kulterulet, k.id_irszam, k.id FROM hal_tampont_kulter k "
                                    "JOIN irszam i ON i.irszamid = k.id_irszam WHERE k.id_tampont = ? "
                                    "ORDER BY i.irszam, k.kulterulet, k.id"),
                     {id_tampont});
    if (!q)
        return -1;
    while (q->next())
        rows.append({text::rtrim_space(q->value(0).toString()), text::rtrim_space(q->value(1).toString()),
                     text::rtrim_space(q->value(2).toString()), q->value(3).toInt(), q->value(4).toInt()});
    return int(rows.size());
}

// Expects rows already sorted as kulter_before sorts them and answers the index of the new row.
// upper_bound puts an equal row after those present: with A and C under one postcode, B gets index
// 1 and a second C gets index 3.
int qav_kulter_insert(QList<qav_kulter_row>& rows, const qav_kulter_row& row)
{
    const auto at = std::upper_bound(rows.begin(), rows.end(), row, kulter_before);
    // The index is worked out before the insert, which may invalidate the iterator.
    const int i = int(at - rows.begin());
    rows.insert(i, row);
    return i;
}

qav_tampont_edit::qav_tampont_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : qav_element_edit(qav_hal_tampont_edit_def(), env, worker)
{
}

void qav_tampont_edit::read_own()
{
    // Emptied before the database is asked for, so that without one the window shows no data of an
    // earlier element.
    hely_neve.clear();
    hely_azon.clear();
    kulter.clear();
    if (!database())
        return;
    // The answer can be ignored: if the office is not found, both names stay empty as cleared
    // above, and check_first then refuses the save.
    take_office(element.value(QStringLiteral("id_allandohely")).toInt());
    // An empty support point has id 0 and no outer areas.
    if (const int id = element.value(QStringLiteral("id")).toInt(); id > 0)
        q_make_kulterlist(*database(), id, kulter);
}

bool qav_tampont_edit::take_office(int id)
{
    // The names arrive in a local first, so a failed lookup leaves the names shown so far
    // unchanged.
    allandohely_names office;
    if (!take_allandohely(id, office))
        return false;
    hely_azon = office.hely_azon;
    hely_neve = office.hely_neve;
    return true;
}

// Acts as a toggle on stored rows and asks no question: 7 becomes -7 on the first call and 7 again
// on the second. A new row has key 0, which has no negative form, so it is removed outright. The
// bell rings on each call, even when `at` points at no row.
qav_tampont_edit::kulter_torol qav_tampont_edit::kulter_delete(int at)
{
    ui::bell();
    if (at < 0 || at >= kulter.size())
        return kulter_torol::none;
    qav_kulter_row& r = kulter[at];
    if (r.recordid == 0) {
        kulter.removeAt(at);
        return kulter_torol::removed;
    }
    r.recordid = -r.recordid;
    if (r.recordid < 0) {
        ui::status(QStringLiteral("Törlésre előjegyeztem az bejegyzést. Mentéskor lesz véglegesítve."));
        return kulter_torol::marked;
    }
    ui::status(QStringLiteral("Visszavontam a törlés előjegyezését."));
    return kulter_torol::unmarked;
}

// Two values are required, the operating office and then the route number, and only the first one
// missing is told. The refusal for the office names no box, while the one for the route names
// `tb_jaratszam`.
std::optional<qav_element_edit::save_answer> qav_tampont_edit::check_first()
{
    if (hely_neve.trimmed().isEmpty()) {
        ui::message(QStringLiteral("Meg kell adni az üzemeltető állandó postai szolgáltatóhely nevét!"), ui::msg_warning, adathiany);
        return save_answer{};
    }
    if (element.value(QStringLiteral("jaratszam")).toString().trimmed().isEmpty()) {
        ui::message(QStringLiteral("Meg kell adni a támponti kézbesítő járat számát!"), ui::msg_warning, adathiany);
        return save_answer{false, false, focus::none, QStringLiteral("tb_jaratszam")};
    }
    return std::nullopt;
}

// Rows marked for deletion count neither as served areas nor as unnamed ones. Keys {-7} alone are
// refused because nothing would remain after the save, {-7, 0} pass the first test, and an emptied
// name on row -7 does not block.
std::optional<qav_element_edit::save_answer> qav_tampont_edit::check_last()
{
    const bool any = std::any_of(kulter.begin(), kulter.end(), [](const qav_kulter_row& r) { return r.recordid >= 0; });
    if (!any) {
        ui::message(QStringLiteral("A kiszolgált külterületet kötelző megadni!"), ui::msg_warning, adathiany);
        return save_answer{false, false, focus::none, QStringLiteral("pb_ujkulter")};
    }
    // A name emptied in the grid is refused as the dialog refuses an empty name.
    for (const qav_kulter_row& r : kulter)
        if (r.recordid >= 0 && r.kulterulet.trimmed().isEmpty()) {
            ui::message(QStringLiteral("A külterület nevének megadása kötelező!"), ui::msg_warning, QStringLiteral("Adatbeviteli hiba"));
            return save_answer{false, false, focus::none, QStringLiteral("grd_kulter")};
        }
    return std::nullopt;
}

// Carries out the grid's changes row by row on the caller's connection and stops with false at the
// first failure, after telling the user. Rows handled before that are not undone here, so taking
// them back is left to the caller.
bool qav_tampont_edit::write_own(const db::database& db, const QVariantMap& el)
{
    const db::table_def* def = qav_table_def(QStringLiteral("hal_tampont_kulter"));
    const int id_tampont = el.value(QStringLiteral("id")).toInt();
    // New keys and removals go into this copy. After a failed save the grid still holds its zeros
    // and negative keys, so the same save can be tried again.
    written_ = kulter;
    // An UPDATE or DELETE that matches no row is not an error in SQL, so a row that has vanished
    // has to be looked for beforehand. A failed query counts as not found.
    const auto exists = [&db](int id) {
        auto q = db.exec(QStringLiteral("SELECT 1 FROM hal_tampont_kulter WHERE id = ?"), {id});
        return q && q->next();
    };
    // The index moves on only at the end of the body. With keys {5, -7, 0}, 5 is updated, then -7
    // is deleted and removed at index 1, and the new row that slides into index 1 is handled next.
    for (int i = 0; i < written_.size();) {
        qav_kulter_row& r = written_[i];
        const QVariantMap values = {{QStringLiteral("id_irszam"), r.id_irszam}, {QStringLiteral("kulterulet"), r.kulterulet.trimmed()}};
        if (r.recordid > 0) {
            const QString missing = qav_lines({QStringLiteral("Nem találom azt az kültrületet, amelyet módosítttál a képernyőn!"),
                                           QStringLiteral("Jelezze a fejlesztőnek!"),
                                           QStringLiteral("Most nem is folytatom tovább a külterületek mentését.")});
            if (!exists(r.recordid)) {
                ui::message(missing, ui::msg_info, update_problema);
                return false;
            }
            if (auto up = db.update(*def, values, QStringLiteral("id = ?"), {r.recordid}); !up) {
                write_failed(missing, update_problema, up.error());
                return false;
            }
        } else if (r.recordid == 0) {
            // Only a new row needs its support point's id; an update leaves that column alone.
            QVariantMap row = values;
            row.insert(QStringLiteral("id_tampont"), id_tampont);
            auto ins = db.insert(*def, row);
            if (!ins || *ins < 1) {
                write_failed(QStringLiteral("Sikertelen mentési kísérlet a támpont külterület tábla új rekordjának felvitele során"),
                             QStringLiteral("Gond"), ins ? QString() : ins.error());
                return false;
            }
            // With its real key the row counts as stored, so a later save updates it instead of
            // inserting it again.
            r.recordid = int(*ins);
        } else {
            const QString missing = qav_lines({QStringLiteral("Nem találom azt a külterületet, amelyet törlésre jelöltél ki a képernyőn!"),
                                           QStringLiteral("Jelezze a fejlesztőnek!"),
                                           QStringLiteral("Most nem is folytatom tovább a külterületek mentését/törlését.")});
            // The key was negated by the mark, so the sign is turned back to find the database
            // row.
            if (!exists(-r.recordid)) {
                ui::message(missing, ui::msg_info, update_problema);
                return false;
            }
            if (auto del = db.exec(QStringLiteral("DELETE FROM hal_tampont_kulter WHERE id = ?"), {-r.recordid}); !del) {
                write_failed(missing, update_problema, del.error());
                return false;
            }
            // `r` refers into the list and must not be used after this. Skipping the increment
            // keeps the next row from being passed over.
            written_.removeAt(i);
            continue;
        }
        ++i;
    }
    return true;
}

void qav_tampont_edit::commit_own()
{
    // From here the grid shows the new keys and no longer holds the deleted rows.
    kulter = written_;
}

void qav_tampont_edit::continue_own()
{
    // The next support point starts without outer areas.
    kulter.clear();
}

// An id below 1 answers false and keeps the postcode chosen before. Any other id replaces it and
// answers true, even if no such row is found; the fields are then empty and beallitas refuses
// them.
bool qav_kulterdef::take_irszam(int irszamid)
{
    if (irszamid < 1)
        return false;
    irszamid_ = 0;
    irszam_.clear();
    varos_.clear();
    varosresz_.clear();
    megyenev_.clear();
    // The left join keeps a postcode that has no county row; its county name is then empty.
    auto q = db_.exec(QStringLiteral("SELECT i.irszamid, i.irszam, i.varos, i.varosresz, m.megyenev FROM irszam i "
                                     "LEFT JOIN megye m ON m.megyeid = i.id_megye WHERE i.irszamid = ?"),
                      {irszamid});
    if (q && q->next()) {
        irszamid_ = q->value(0).toInt();
        irszam_ = text::rtrim_space(q->value(1).toString());
        varos_ = text::rtrim_space(q->value(2).toString());
        varosresz_ = text::rtrim_space(q->value(3).toString());
        megyenev_ = text::rtrim_space(q->value(4).toString());
    }
    return true;
}

// Checks the postcode before the name and adds the row only when both are there. `name_focus` is
// set to true for an empty name and otherwise left untouched, so the caller has to start it at
// false.
bool qav_kulterdef::beallitas(const QString& name, QList<qav_kulter_row>& rows, bool* name_focus) const
{
    const QString title = QStringLiteral("Adatbeviteli hiba");
    if (irszam_.isEmpty()) {
        ui::message(QStringLiteral("Az irányítószám megadása kötelező!"), ui::msg_warning, title);
        return false;
    }
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        ui::message(QStringLiteral("A külterület nevének megadása kötelező!"), ui::msg_warning, title);
        if (name_focus)
            *name_focus = true;
        return false;
    }
    // Key 0 marks the row as new, which makes write_own insert it and kulter_delete drop it
    // without a mark.
    qav_kulter_insert(rows, {irszam_, varos_, trimmed, irszamid_, 0});
    return true;
}

}  // namespace qaltin::postal
