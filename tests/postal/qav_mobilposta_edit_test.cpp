// The mobile-post route editor without its widgets: the temporary ids of new stops and stay
// addresses; a new route saved whole with its stops, addresses and windows; a stored route
// changed (a marked stop, a cleared street, a stop of a low stored id); a failed save that
// writes nothing and a retry that saves one route; the checks before the save in their
// order; the weekly windows' clash, containment and spinner coupling; the panels' deletes.

#include "qav_list_support.h"

#include "postal/mobile/qav_mobilposta_edit.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_edit_program;

namespace {

// Holds one program and database state for a test, so a test or table case that needs a clean
// start builds its own route_edit. The members are initialised in the order they are declared:
// office needs the id in offices, so it has to stay below it.
struct route_edit : qav_edit_program {
    // Questions are answered yes unless a step answers otherwise.
    ui::message_recorder rec{ui::id_yes};
    // The network the new routes belong to. new_route() hands it to the editor, and the saved row
    // is looked up by it as id_halozat; the network in offices serves just to own the post office.
    qint64 h = network("1", "4");
    qint64 offices = network("1", "2");
    qint64 office = put("hal_allandohely", {{"id_halozat", offices}, {"hely_azon", "P1"}, {"hely_neve", QStringLiteral("Szeged 1 posta")}});
    qint64 kecskemet = put("irszam", {{"irszam", "6000"}, {"varos", QStringLiteral("Kecskemét")}, {"id_megye", megye}, {"id_orszag", 2000}});

    // Builds an editor and checks what start() returns: 1 for an opened editor, or another code
    // when the caller expects a refusal, as with -15 for unreadable windows. The editor is handed
    // back in either case, so a caller expecting a refusal should not go on to use it.
    std::unique_ptr<qav_mobilposta_edit> edit(const QVariantList& args, int expect = 1)
    {
        auto e = std::make_unique<qav_mobilposta_edit>(ctx.radioenv, ctx.cur_user);
        EXPECT_EQ(e->start(args), expect);
        return e;
    }
    // Opens the editor for a new route in network h, with the office and the number already given.
    // Stops and windows are still absent, so save() would refuse the route as it stands here.
    std::unique_ptr<qav_mobilposta_edit> new_route(const QString& number = QStringLiteral("M-1"))
    {
        auto e = edit({QStringLiteral("1"), qav_mode_newrec, int(h)});
        EXPECT_TRUE(e->take_office(int(office)));
        e->set_jaratszam(number);
        return e;
    }
    // A stop entered through the stop dialog ("NewRec", the question after it answered No);
    // its place in the staging.
    int add_stop(qav_mobilposta_edit& e, qint64 irszamid, const QString& street = {})
    {
        // The answer is queued before ok(), because the question comes up inside that call.
        // Without it the recorder would give its default, yes.
        rec.answer_next(ui::id_no);
        // The dialog works on the editor's own three lists through pointers, so an accepted stop
        // appears in e.teltar without any copying back, and the editor has to outlive the dialog.
        qav_teltarcimdef d(&e.teltar, &e.telido, &e.tarido, e.database());
        EXPECT_TRUE(d.open({QStringLiteral("tmp_teltar"), 0, QStringLiteral("ew_"), 2000}));
        EXPECT_TRUE(d.take_irszam(int(irszamid)));
        d.rec.tar.uhsz = street;
        EXPECT_TRUE(d.ok().close);
        // The new row is found by its id, since its place in the list need not be the last one.
        // The result is -1 when no row carries the id, so a caller that indexes with it relies on
        // the stop having been taken.
        for (int i = 0; i < e.teltar.size(); ++i)
            if (e.teltar[i].recordid == d.last_newrecordid())
                return i;
        return -1;
    }
    // Windows added through the weekly window dialog; false when the dialog refused to open.
    bool add_windows(qav_mobilposta_edit& e, bool stay, int at, qav_timedef_times t, const QStringList& days)
    {
        // The result tells whether the dialog finished, not whether a window was added: a day
        // refused for a clash still gives true. Tests that care about the outcome compare the size
        // of the list before and after. A bad index yields a default row through value(), not a
        // crash.
        qav_timedef_mobilposta d(&e.teltar, &e.telido, &e.tarido);
        if (!d.open({stay ? QStringLiteral("NewTar") : QStringLiteral("NewTel"), e.teltar.value(at).recordid}))
            return false;
        d.times = t;
        return d.beallitas(days);
    }
    // The route of the new-route test: Kecskemét without a street (Tuesday 8-12), Szeged with
    // one (Monday 8-12, stay Monday 9-10).
    std::unique_ptr<qav_mobilposta_edit> two_stop_route()
    {
        // Stops are entered before their windows, and the settlement window of Szeged before its
        // stay window, because a stay window is accepted only inside a settlement window of the
        // same stop: 9-10 fits into 8-12.
        auto e = new_route();
        add_stop(*e, kecskemet);
        add_stop(*e, pc, QStringLiteral("Kossuth tér 1."));
        // The calls below address the stops as 0 and 1, so the order of the staging is checked
        // here first; swapped stops would get each other's windows.
        EXPECT_EQ(e->teltar[0].varos, QStringLiteral("Kecskemét"));
        EXPECT_TRUE(add_windows(*e, false, 0, {8, 0, 12, 0}, {"2"}));
        EXPECT_TRUE(add_windows(*e, false, 1, {8, 0, 12, 0}, {"1"}));
        EXPECT_TRUE(add_windows(*e, true, 1, {9, 0, 10, 0}, {"1"}));
        return e;
    }
    // Saves the two-stop route and returns its stored id, the starting point for the tests that
    // reopen a route. The editor is gone by the time the caller opens its own.
    int saved_route()
    {
        auto e = two_stop_route();
        EXPECT_TRUE(e->save().close);
        return e->win_return();
    }
    // Sums the four tables a save writes to. The two-stop route gives 1 route + 2 stops + 3
    // addresses + 3 windows = 9 rows, and a refused or failed save must leave the sum as it was.
    qint64 total_rows() const
    {
        return rows("hal_mobilposta") + rows("hal_mobilposta_tartozkodas") + rows("cim") + rows("idokoz");
    }
};

}  // namespace

// Follows the negative ids that stand for unsaved rows. Stops and addresses are counted
// separately, both starting at -11, while marking a stored row negates its real id; the two uses
// of negative numbers must not meet.
TEST(qav_mobilposta_edit, temporary_ids_follow_the_staging)
{
    route_edit t;
    const int route = t.saved_route();
    ASSERT_GT(route, 0);
    auto e = t.edit({QStringLiteral("1"), qav_mode_modrec, route});
    ASSERT_EQ(e->teltar.size(), 2);
    // Stored stops and addresses keep ids above 9999.
    for (const qav_teltar_row& s : e->teltar)
        EXPECT_GT(std::min(s.recordid, s.id_cim_tel), 9999);
    // The first new stop beside stored ones, with a street; then a second one.
    const int first = t.add_stop(*e, t.kecskemet, QStringLiteral("Fő utca 2."));
    ASSERT_GE(first, 0);
    EXPECT_EQ(e->teltar[first].recordid, -11);
    EXPECT_EQ(e->teltar[first].id_cim_tel, -11);
    EXPECT_EQ(e->teltar[first].id_cim_tar, -12);
    // The address counter has moved by two for the first stop, one settlement and one stay
    // address, so the second stop is -12 but its addresses are -13 and -14.
    const int second = t.add_stop(*e, t.pc, QStringLiteral("Dóm tér 3."));
    EXPECT_EQ(e->teltar[second].recordid, -12);
    EXPECT_EQ(e->teltar[second].id_cim_tel, -13);
    EXPECT_EQ(e->teltar[second].id_cim_tar, -14);
    // A new stop without a street takes no stay address and drops typed coordinates.
    {
        t.rec.answer_next(ui::id_no);
        qav_teltarcimdef d(&e->teltar, &e->telido, &e->tarido, e->database());
        ASSERT_TRUE(d.open({QStringLiteral("tmp_teltar"), 0, QStringLiteral("ew_"), 2000}));
        ASSERT_TRUE(d.take_irszam(int(t.kecskemet)));
        d.rec.tar.koordtip = qav_koordtip_wgs84;
        // The typed values are valid numbers, so it is the missing street that makes ok() reset
        // them: the coordinates belong to the stay address, and there is none here.
        d.koord_left(qav_koord_field::wgs_lati, QStringLiteral("47,5"));
        d.koord_left(qav_koord_field::wgs_longi, QStringLiteral("19.5"));
        ASSERT_TRUE(d.ok().close);
        const auto r = *std::find_if(e->teltar.begin(), e->teltar.end(), [](const qav_teltar_row& x) { return x.recordid == -13; });
        EXPECT_EQ(r.recordid, -13);
        // Zero means that the stop has no stay address, as opposed to a negative temporary id or a
        // positive stored one.
        EXPECT_EQ(r.id_cim_tar, 0);
        EXPECT_EQ(r.tar.koordtip, qav_koordtip_none);
        EXPECT_EQ(r.tar.wgs_lati, 0);
    }

    // A stored row of a low id, marked, holds its negated id: no temporary id takes it.
    struct next_case {
        bool stop;
        int counter;
        int marked_id;  // a stored stop and its settlement address of this id, marked
        int next;
    };
    // The counter is the last id given out and the next one is a step lower. With -11 held by a
    // marked row, -10 leads to -12; with -12 held, -11 is still free. From -9998 the last id,
    // -9999, is given, and after it the result is 0, meaning that none is left.
    const QList<next_case> next_cases = {
        {true, -10, 11, -12}, {false, -10, 11, -12}, {false, -10, 12, -11}, {true, -9998, 50, -9999}, {false, -9999, 50, 0},
    };
    for (const next_case& c : next_cases) {
        qav_teltar_row low;
        // The row carries the same negated id as a stop and as a settlement address, so one row
        // serves both kinds of case, whichever counter is being asked.
        low.recordid = low.id_cim_tel = -c.marked_id;
        low.stop_state = low.tel_state = qav_stage::marked;
        EXPECT_EQ(qav_next_temporary_id(c.stop, c.counter, {low}, {}, {}), c.next) << c.counter << " " << c.marked_id;
    }

    // Two stored stops given stay addresses in two openings: two different temporary ids.
    e->close();
    // A separate fixture with a route of two stops without streets. The windows 8-9 and 10-11 fall
    // on the same Monday but leave a gap, since windows of a route clash even across stops.
    route_edit u;
    auto s = u.new_route();
    u.add_stop(*s, u.kecskemet);
    u.add_stop(*s, u.pc);
    ASSERT_TRUE(u.add_windows(*s, false, 0, {8, 0, 9, 0}, {"1"}));
    ASSERT_TRUE(u.add_windows(*s, false, 1, {10, 0, 11, 0}, {"1"}));
    ASSERT_TRUE(s->save().close);
    s->close();
    auto m = u.edit({QStringLiteral("1"), qav_mode_modrec, s->win_return()});
    for (const int at : {0, 1}) {
        qav_teltarcimdef d(&m->teltar, &m->telido, &m->tarido, m->database());
        // A record id other than 0 opens that staged stop for change; 0, as in add_stop(), starts
        // a new one.
        ASSERT_TRUE(d.open({QStringLiteral("tmp_teltar"), m->teltar[at].recordid, QStringLiteral("ew_"), 2000}));
        d.rec.tar.uhsz = QStringLiteral("Piac tér %1.").arg(at + 1);
        ASSERT_TRUE(d.ok().close);
    }
    EXPECT_EQ(m->teltar[0].id_cim_tar, -11);
    // The dialog is a new object at each opening, so the second id can follow the first only if
    // the count outlives the dialog. Starting again at -11 would give two addresses the same id,
    // and their windows could not be told apart.
    EXPECT_EQ(m->teltar[1].id_cim_tar, -12);
    // The states are kept per part: the stop itself is stored, yet its newly given stay address is
    // fresh and has to be inserted at the save.
    EXPECT_EQ(m->teltar[0].tar_state, qav_stage::fresh);
}

// Checks the written rows by joining them through their ids, not just by counting, since a save
// has to replace the temporary ids in the stops and the windows by those the database gave to the
// addresses.
TEST(qav_mobilposta_edit, new_route_saved_whole)
{
    route_edit t;
    auto& rec = t.rec;
    auto e = t.two_stop_route();
    EXPECT_TRUE(e->caption().startsWith(QStringLiteral("Mobil postajárat adatainak szerkesztése   /Dbc: ")));
    ASSERT_TRUE(e->save().close);
    EXPECT_TRUE(rec.saw(QStringLiteral("Adatok mentése megtörtént.")));
    const int id = e->win_return();
    ASSERT_GT(id, 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_mobilposta WHERE id = ? AND id_halozat = ? AND id_allandohely = ? "
                                     "AND jaratszam = 'M-1'"),
                      {id, t.h, t.office}),
              1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_mobilposta_tartozkodas WHERE id_mobilposta = ?"), {id}), 2);
    // Two settlement addresses, one for each stop, and the stay address of Szeged.
    EXPECT_EQ(t.rows("cim"), 3);
    // A settlement address has no street of its own; it is stored with a fixed text in uhsz, no
    // coordinates and no hrsz. The stay address checked next holds the typed street.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim c JOIN hal_mobilposta_tartozkodas s ON s.id_cim_tel = c.cimid "
                                     "WHERE c.uhsz = 'MobilPosta_Telepules' AND c.koordtip = 0 AND coalesce(c.hrsz, '') = ''")),
              2);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim c JOIN hal_mobilposta_tartozkodas s ON s.id_cim_tar = c.cimid "
                                     "WHERE c.uhsz = 'Kossuth tér 1.' AND c.id_irszam = ?"),
                      {t.pc}),
              1);
    // The windows carry the stored address ids.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz i JOIN hal_mobilposta_tartozkodas s ON s.id_cim_tel = i.id_cim "
                                     "WHERE i.start_oo = 8 AND i.stop_oo = 12")),
              2);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz i JOIN hal_mobilposta_tartozkodas s ON s.id_cim_tar = i.id_cim "
                                     "WHERE i.kod_hetnap = '1' AND i.start_oo = 9 AND i.stop_oo = 10")),
              1);
    // Ids of new rows start above 9999, which keeps their negated form clear of the temporary ids
    // when they are later marked.
    EXPECT_EQ(t.count(QStringLiteral("SELECT min(idokozid) FROM idokoz")) > 9999, true);
    qaltin::testing::expect_no_orphans(t.db);

    // Read back as "ModRec": the same stops, by postcode, with their windows.
    e->close();
    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
    EXPECT_EQ(m->hely_neve, QStringLiteral("Szeged 1 posta"));
    ASSERT_EQ(m->teltar.size(), 2);
    EXPECT_EQ(m->teltar[1].tar.uhsz, QStringLiteral("Kossuth tér 1."));
    EXPECT_EQ(m->telido.size(), 2);
    // Kecskemét is the first stop and its Tuesday window was entered first, yet the Monday window
    // of Szeged leads the list. So a place in telido says nothing about the stop; windows_of()
    // finds the windows by address id.
    EXPECT_EQ(m->telido[0].kod_hetnap, QStringLiteral("1")) << "by weekday over the whole route";
    EXPECT_EQ(m->windows_of(true, m->teltar[1].id_cim_tar).size(), 1);
}

// Combines the ways a stored route can change in a single save: whole stops deleted, one address
// taken off a stop that stays, and a new stop added beside the marked ones.
TEST(qav_mobilposta_edit, stored_route_changed)
{
    route_edit t;
    const int id = t.saved_route();
    // A stop of a low stored id, as an older database may hold one, with its address and window.
    ASSERT_TRUE(t.db.exec(QStringLiteral("INSERT INTO cim (cimid, id_irszam, uhsz) VALUES (500, ?, 'MobilPosta_Telepules')"), {t.pc}));
    ASSERT_TRUE(t.db.exec(QStringLiteral("INSERT INTO idokoz (idokozid, id_cim, kod_hetnap, start_oo, start_pp, stop_oo, stop_pp) "
                                         "VALUES (500, 500, '5', 8, 0, 9, 0)")));
    ASSERT_TRUE(t.db.exec(QStringLiteral("INSERT INTO hal_mobilposta_tartozkodas (id, id_mobilposta, id_cim_tel, id_cim_tar, felvetel) "
                                         "VALUES (500, ?, 500, 0, 0)"),
                          {id}));
    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
    ASSERT_EQ(m->teltar.size(), 3);
    int low = -1, kecskemet = -1, szeged = -1;
    // The conditional picks one of the three variables and the loop index is assigned to it. The
    // low stop must be tested first, because its town is Szeged as well and it would otherwise be
    // taken for the other Szeged stop.
    for (int i = 0; i < 3; ++i)
        (m->teltar[i].recordid == 500 ? low : m->teltar[i].varos == u"Kecskemét" ? kecskemet : szeged) = i;
    ASSERT_TRUE(low >= 0 && kecskemet >= 0 && szeged >= 0);
    // The ids are copied now because marking negates them in the staging, while the queries after
    // the save need the positive values.
    const int kecskemet_id = m->teltar[kecskemet].recordid, kecskemet_cim = m->teltar[kecskemet].id_cim_tel;
    const int stay_cim = m->teltar[szeged].id_cim_tar;
    // Kecskemét and the low stop are marked; Szeged's street is cleared in the stop dialog.
    EXPECT_EQ(m->delete_stop(kecskemet), qav_mobilposta_edit::stop_torol::marked);
    EXPECT_EQ(m->delete_stop(low), qav_mobilposta_edit::stop_torol::marked);
    EXPECT_EQ(m->teltar[low].recordid, -500);
    EXPECT_EQ(m->teltar[low].stop_state, qav_stage::marked);
    {
        qav_teltarcimdef d(&m->teltar, &m->telido, &m->tarido, m->database());
        ASSERT_TRUE(d.open({QStringLiteral("tmp_teltar"), m->teltar[szeged].recordid, QStringLiteral("ew_"), 2000}));
        d.rec.tar.uhsz.clear();
        ASSERT_TRUE(d.ok().close);
    }
    // Clearing the street marks the stay address alone. The stop and its settlement address keep
    // their positive ids and remain in the database.
    EXPECT_EQ(m->teltar[szeged].id_cim_tar, -stay_cim);
    EXPECT_FALSE(m->may_edit_stop(szeged)) << "a stop holding marks is not opened again";
    // A new stop takes no temporary id that a marked low id holds.
    const int fresh = t.add_stop(*m, t.kecskemet);
    EXPECT_NE(m->teltar[fresh].recordid, -500);
    EXPECT_NE(m->teltar[fresh].id_cim_tel, -500);
    // Without a settlement window the new stop would make the save refuse the route.
    ASSERT_TRUE(t.add_windows(*m, false, fresh, {14, 0, 15, 0}, {"3"}));
    ASSERT_TRUE(m->save().close);

    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_mobilposta_tartozkodas WHERE id IN (500, ?)"), {kecskemet_id}), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE cimid IN (500, ?, ?)"), {kecskemet_cim, stay_cim}), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim IN (500, ?, ?)"), {kecskemet_cim, stay_cim}), 0);
    // Three stops before the save, two deleted, one added. Szeged is the one that was kept.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_mobilposta_tartozkodas WHERE id_mobilposta = ?"), {id}), 2);
    // The deleted low stop had the same postcode, so just the row of Szeged is left for this
    // query, and count() gives its id_cim_tar: 0, no stay address.
    EXPECT_EQ(t.count(QStringLiteral("SELECT id_cim_tar FROM hal_mobilposta_tartozkodas s JOIN cim c ON c.cimid = s.id_cim_tel "
                                     "WHERE s.id_mobilposta = ? AND c.id_irszam = ?"),
                      {id, t.pc}),
              0);
    // Of four addresses three go: those of Kecskemét and the low stop and the cleared stay
    // address. One new makes two. The windows go the same way: four, less Tuesday, Friday and the
    // stay on Monday, plus the new Wednesday.
    EXPECT_EQ(t.rows("cim"), 2);
    EXPECT_EQ(t.rows("idokoz"), 2);
    EXPECT_EQ(t.count(QStringLiteral("SELECT min(id) FROM hal_mobilposta_tartozkodas")) > 9999, true) << "nothing re-inserted";
    qaltin::testing::expect_no_orphans(t.db);
}

// Failing at the very end is the hardest case for a save: route, stops, addresses and the other
// windows have been inserted by then, so undoing them takes both the transaction and the staging
// back.
TEST(qav_mobilposta_edit, failed_save_writes_nothing_and_the_retry_saves_one_route)
{
    route_edit t;
    auto& rec = t.rec;
    auto e = t.two_stop_route();
    // Copies, not references, because a save works on these same lists and the comparison needs
    // their state from before it.
    const QList<qav_teltar_row> before = e->teltar;
    const QList<qav_idokoz_row> tar_before = e->tarido;
    // The stay window is the last window written.
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON idokoz WHEN NEW.start_oo = 9 "
                                         "BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END")));
    EXPECT_FALSE(e->save().close);
    EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen mentési kísérlet az idokoz tábla új rekord felvitele során")));
    EXPECT_FALSE(rec.saw(QStringLiteral("Adatok mentése megtörtént.")));
    EXPECT_EQ(t.total_rows(), 0);
    EXPECT_EQ(e->win_return(), 0);
    // The staging is as before "Mentés".
    ASSERT_EQ(e->teltar.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        // Ids from the undone inserts must not stay in the staging: the retry would take such rows
        // for stored ones and change rows that do not exist instead of inserting them.
        EXPECT_EQ(e->teltar[i].recordid, before[i].recordid);
        EXPECT_EQ(e->teltar[i].id_cim_tel, before[i].id_cim_tel);
        EXPECT_EQ(e->teltar[i].id_cim_tar, before[i].id_cim_tar);
    }
    EXPECT_EQ(e->tarido[0].id_cim, tar_before[0].id_cim);
    // An idokozid of 0 marks a window that is not stored yet, which is what makes the retry insert
    // it.
    EXPECT_EQ(e->tarido[0].idokozid, 0);
    t.no_failure();
    rec.clear();
    // The number check of the retry looks at the database again, where the first attempt must have
    // left no route M-1.
    ASSERT_TRUE(e->save().close) << "not refused by its own route number";
    EXPECT_FALSE(rec.saw(QStringLiteral("Duplikált")));
    EXPECT_EQ(t.rows("hal_mobilposta"), 1);
    EXPECT_EQ(t.rows("hal_mobilposta_tartozkodas"), 2);
    EXPECT_EQ(t.rows("cim"), 3);
    EXPECT_EQ(t.rows("idokoz"), 3);
}

// Starts in each case from a route that could be saved and spoils it in one way. The first case
// spoils two things at once, office and number, and expects just the office message, which shows
// that the office is checked first and that one refusal ends the checks.
TEST(qav_mobilposta_edit, checks_refuse_in_order_and_write_nothing)
{
    struct check_case {
        const char* name;
        std::function<void(route_edit&, qav_mobilposta_edit&)> arrange;
        QString message;  // the only message; empty: the save goes through
    };
    const QString town_missing = QStringLiteral("Nincs megadva, hogy a járat Kecskemét települése milyen időszakban szolgáltat.\r\n"
                                                "Ez kötelező információ, és nem menthető el így az adatlap.");
    const QString duplicate = QStringLiteral("A megadott járatszám már felhasználásra került az adatbázisban! Kérem adjon meg újat.");
    // Puts a route of another company straight into the table, past the editor. The number must be
    // unique over the providers, not just in the user's own network.
    const auto other_route = [](route_edit& t, const char* number) {
        const qint64 other_ceg = t.company(QStringLiteral("Másik Kft."), 2);
        const qint64 net = t.put("halozat", {{"id_ceg", other_ceg}, {"kod_hsztip", "1"}, {"kod_heltip", "4"}});
        t.put("hal_mobilposta", {{"id_halozat", net}, {"jaratszam", QString::fromUtf8(number)}});
    };
    // The last two cases fix how numbers are compared: blanks around the stored " M-1 " are
    // ignored, so it counts as the same number, but letter case is not, so "m-1" leaves M-1 free.
    const QList<check_case> cases = {
        {"office_and_number_empty",
         [](route_edit&, qav_mobilposta_edit& e) {
             e.hely_neve.clear();
             e.set_jaratszam(QString());
         },
         QStringLiteral("Meg kell adni az üzemeltető posta nevét!")},
        {"number_blank", [](route_edit&, qav_mobilposta_edit& e) { e.set_jaratszam(QStringLiteral("   ")); },
         QStringLiteral("Meg kell adni a járatszámot, a járat egyedi azonosítóját!")},
        {"no_right", [](route_edit&, qav_mobilposta_edit&) {},
         QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!")},
        {"no_stop",
         [](route_edit&, qav_mobilposta_edit& e) {
             // The windows are cleared with the stops, so no window is left pointing at an address
             // that is no longer staged.
             e.teltar.clear();
             e.telido.clear();
             e.tarido.clear();
         },
         QStringLiteral("Nincs megadva egyetlen település adat sem!")},
        {"no_settlement_window",
         [](route_edit&, qav_mobilposta_edit& e) {
             // Takes away the one settlement window of Kecskemét. Szeged still has its own, so the
             // check has to go stop by stop, and the message names the town at fault.
             e.delete_window(false, e.windows_of(false, e.teltar[0].id_cim_tel).value(0), 0);
         },
         town_missing},
        {"no_stay_window",
         [](route_edit&, qav_mobilposta_edit& e) { e.tarido.clear(); },
         QStringLiteral("Nincs megadva, hogy a járat Szeged település tartózkodási címén milyen időszakban szolgáltat.\r\n"
                        "Ez kötelező információ, ha van tartózkodási cím, és nem menthető el így az adatlap.")},
        {"number_of_another_provider", [&other_route](route_edit& t, qav_mobilposta_edit&) { other_route(t, " M-1 "); }, duplicate},
        {"number_in_other_letter_case", [&other_route](route_edit& t, qav_mobilposta_edit&) { other_route(t, "m-1"); }, QString()},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        route_edit t;
        // Set before the editor is built, because the constructor is given cur_user. Stops and
        // windows can still be staged without the right; the refusal comes at the save.
        if (QLatin1String(c.name) == QLatin1String("no_right"))
            t.ctx.cur_user.jog = 1;
        auto e = t.two_stop_route();
        c.arrange(t, *e);
        // Counted after arrange(), as two of the cases insert a route of another provider there.
        const qint64 rows_before = t.total_rows();
        auto& rec = t.rec;
        // Drops what entering the stops and windows recorded, such as the question after a new
        // stop, so that a single message afterwards is the refusal itself.
        rec.clear();
        const bool closed = e->save().close;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(closed);
            EXPECT_EQ(t.rows("hal_mobilposta"), 2);
            continue;
        }
        EXPECT_FALSE(closed);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text, c.message);
        EXPECT_EQ(t.total_rows(), rows_before);
    }
}

// Marked rows stay in the staging until the save, so the checks have to look past them: a list
// that is not empty may still hold no stop that will remain.
TEST(qav_mobilposta_edit, marked_stops_need_no_windows_but_a_route_needs_a_live_stop)
{
    route_edit t;
    const int id = t.saved_route();
    auto& rec = t.rec;
    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
    // Marking keeps the row in its place, so the size does not shrink and the index reaches both
    // stops.
    for (int i = 0; i < m->teltar.size(); ++i)
        EXPECT_EQ(m->delete_stop(i), qav_mobilposta_edit::stop_torol::marked);
    EXPECT_EQ(m->delete_stop(0), qav_mobilposta_edit::stop_torol::already);
    EXPECT_TRUE(rec.saw(QStringLiteral("Már korábban törlésre lett kijelölve a táblázat sora.")));
    EXPECT_FALSE(m->may_add_windows(false, 0));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem lehet törlésre kijelölt rekordhoz időpontokat felvinni!")));
    rec.clear();
    const qint64 rows = t.total_rows();
    EXPECT_FALSE(m->save().close);
    // One message about missing stops, and none about windows: the marked stops are passed over by
    // the window checks.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Nincs megadva egyetlen település adat sem!"));
    EXPECT_EQ(t.total_rows(), rows);
    // A 30-character route number is saved and read back whole.
    const QString number = QStringLiteral("ÁRVÍZTŰRŐ-TÜKÖRFÚRÓGÉP-1234567");
    ASSERT_EQ(number.size(), 30);
    m->close();
    auto e = t.new_route(number);
    t.add_stop(*e, t.kecskemet);
    ASSERT_TRUE(t.add_windows(*e, false, 0, {13, 0, 14, 0}, {"6"}));
    ASSERT_TRUE(e->save().close);
    e->close();
    auto back = t.edit({QStringLiteral("1"), qav_mode_modrec, e->win_return()});
    EXPECT_EQ(back->jaratszam(), number);
}

// Two rules are tried. Windows of one kind may not meet on the same day anywhere on the route,
// ends included; and a stay window must lie within a settlement window of its own stop, where
// equal ends are allowed.
TEST(qav_mobilposta_edit, window_clash_and_containment)
{
    struct window_case {
        const char* name;
        bool stay;
        int at;  // the stop
        qav_timedef_times times;
        bool added;
        QString reason;
    };
    // Settled: stop 0 (Kecskemét, a street) Monday 8:00-10:00 with a stay window 8:00-8:30;
    // stop 1 (Szeged, a street) Monday 13:00-15:00 with a stay window 13:30-14:00.
    const QString clash_tel = QStringLiteral("A rögzíteni kívánt időszak ütközik korábban már rögzített települési időszakkal.");
    const QString clash_tar = QStringLiteral("A rögzíteni kívánt időszak ütközik korábban már rögzített tartózkodási időszakkal.");
    const QString outside = QStringLiteral("Nincs olyan települési idő, amelybe illeszkedne a rögzíteni kívánt tartózkodási idő!");
    // With 8:00-10:00 settled, a start at 10:00 clashes and one at 10:01 does not. The stay
    // 8:15-8:45 at Szeged breaks both rules, as it meets the stay 8:00-8:30 and lies outside
    // 13:00-15:00; the clash is what gets told, so that check comes first.
    const QList<window_case> cases = {
        {"touching_at_another_stop", false, 1, {10, 0, 12, 0}, false, clash_tel},
        {"a_minute_after", false, 1, {10, 1, 12, 0}, true, {}},
        {"stay_inside_ends_included", true, 0, {9, 0, 10, 0}, true, {}},
        {"stay_past_the_stop", true, 0, {9, 0, 10, 1}, false, outside},
        {"stay_touching_its_own", true, 1, {14, 0, 14, 30}, false, clash_tar},
        {"stay_over_another_stops_stay", true, 1, {8, 15, 8, 45}, false, clash_tar},
        {"stay_in_another_stops_window", true, 1, {9, 0, 9, 30}, false, outside},
        {"whole_day_on_sunday", false, 0, {0, 0, 24, 0, false}, true, {}},
    };
    for (const window_case& c : cases) {
        SCOPED_TRACE(c.name);
        route_edit t;
        auto& rec = t.rec;
        auto e = t.new_route();
        // Both stops get a street, since a stay window needs a stay address to belong to.
        t.add_stop(*e, t.kecskemet, QStringLiteral("Fő tér 2."));
        t.add_stop(*e, t.pc, QStringLiteral("Dóm tér 1."));
        ASSERT_TRUE(t.add_windows(*e, false, 0, {8, 0, 10, 0}, {"1"}));
        ASSERT_TRUE(t.add_windows(*e, true, 0, {8, 0, 8, 30}, {"1"}));
        ASSERT_TRUE(t.add_windows(*e, false, 1, {13, 0, 15, 0}, {"1"}));
        ASSERT_TRUE(t.add_windows(*e, true, 1, {13, 30, 14, 0}, {"1"}));
        const qsizetype before = e->windows(c.stay).size();
        rec.clear();
        // True is expected for refused windows too, because the dialog has done its work after
        // telling the clash. A stop hour of 24 picks the free Sunday, the others are tried on the
        // settled Monday.
        EXPECT_TRUE(t.add_windows(*e, c.stay, c.at, c.times, {QString(c.times.stop_oo == 24 ? "7" : "1")}));
        EXPECT_EQ(e->windows(c.stay).size(), before + (c.added ? 1 : 0));
        if (!c.added) {
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_TRUE(rec.messages()[0].text.contains(c.reason)) << rec.messages()[0].text.toStdString();
        }
    }

    // A marked window no longer blocks; a new one does.
    route_edit t;
    auto& rec = t.rec;
    const int id = t.saved_route();
    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
    const int szeged = m->teltar[0].varos == u"Szeged" ? 0 : 1;
    const qsizetype stored = m->telido.size();
    // Szeged holds Monday 8-12 in the stored route, so Monday 8-9 at Kecskemét clashes although it
    // is another stop.
    EXPECT_TRUE(t.add_windows(*m, false, 1 - szeged, {8, 0, 9, 0}, {"1"}));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem jó az időtartomány a hétfőnél, nem is próbálom elmenteni.")));
    EXPECT_EQ(m->telido.size(), stored);
    m->delete_window(false, m->windows_of(false, m->teltar[szeged].id_cim_tel).value(0), szeged);
    // The size is read again after the delete, so the comparison holds whether the deleted row was
    // kept as marked or removed.
    const qsizetype n = m->telido.size();
    t.add_windows(*m, false, 1 - szeged, {8, 0, 9, 0}, {"1"});
    EXPECT_EQ(m->telido.size(), n + 1);
}

// Days are handled one after the other, and a clash concerns just its own day. Yes goes on with
// the next day, no ends the round, so Tuesday is lost although nothing stood in its way.
TEST(qav_mobilposta_edit, question_per_day_and_sundays_box)
{
    struct day_case {
        const char* name;
        QStringList days;
        int answer;
        QStringList added;  // the days that got a window
        QString box;        // the box's opening
        int code;
    };
    // With Sunday there is no day left to go on to, so its box carries a different code from the
    // question asked for Monday.
    const QList<day_case> cases = {
        {"monday_clashes_yes", {"1", "2"}, ui::id_yes, {"2"}, QStringLiteral("Nem jó az időtartomány a hétfőnél, nem is próbálom elmenteni."),
         ui::msg_question},
        {"monday_clashes_no", {"1", "2"}, ui::id_no, {}, QStringLiteral("Nem jó az időtartomány a hétfőnél"), ui::msg_question},
        {"sunday_clashes", {"7"}, ui::id_yes, {}, QStringLiteral("Nem jó az időtartomány a vasárnapnál, nem is próbálom elmenteni."), 32},
    };
    for (const day_case& c : cases) {
        SCOPED_TRACE(c.name);
        route_edit t;
        auto& rec = t.rec;
        auto e = t.new_route();
        t.add_stop(*e, t.kecskemet);
        // The new 8:00-9:00 touches this window at 9:00, which is enough for a clash. Tuesday is
        // left free.
        ASSERT_TRUE(t.add_windows(*e, false, 0, {9, 0, 10, 0}, {"1", "7"}));
        rec.clear();
        rec.answer_next(c.answer);
        EXPECT_TRUE(t.add_windows(*e, false, 0, {8, 0, 9, 0}, c.days));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages()[0].text.startsWith(c.box));
        EXPECT_EQ(rec.messages()[0].code, c.code);
        QStringList added;
        // The settled windows start at 9, so a start at 8 tells the newly added ones apart.
        for (const qav_idokoz_row& r : e->telido)
            if (r.start_oo == 8)
                added << r.kod_hetnap;
        EXPECT_EQ(added, c.added);
    }
}

// When start and stop no longer follow each other, the end the user has just changed keeps its
// value and the other one is moved.
TEST(qav_mobilposta_edit, spinner_coupling)
{
    struct coupling_case {
        qav_timedef_times before;
        qav_time_field changed;
        qav_timedef_times after;
    };
    // 0:40-0:30 with the start changed moves the stop an hour on, to 1:30; at 23:40 there is no
    // next hour, so the stop becomes 23:59. With the stop changed, 23:10 goes back to 22:10, while
    // 1:20 goes down to 0:00. A stop hour of 24 sets the minutes to 0 and disables them, as
    // nothing lies past 24:00.
    const QList<coupling_case> cases = {
        {{0, 40, 0, 30}, qav_time_field::start_pp, {0, 40, 1, 30}},
        {{23, 40, 23, 30}, qav_time_field::start_pp, {23, 40, 23, 59}},
        {{23, 10, 23, 5}, qav_time_field::stop_pp, {22, 10, 23, 5}},
        {{1, 20, 1, 10}, qav_time_field::stop_pp, {0, 0, 1, 10}},
        {{8, 0, 24, 30}, qav_time_field::stop_oo, {8, 0, 24, 0, false}},
    };
    route_edit t;
    auto e = t.new_route();
    t.add_stop(*e, t.kecskemet);
    qav_timedef_mobilposta d(&e->teltar, &e->telido, &e->tarido);
    ASSERT_TRUE(d.open({QStringLiteral("NewTel"), e->teltar[0].recordid, QStringLiteral("tmp_telido")}));
    EXPECT_EQ(d.jelleg(), QStringLiteral("Települési idő"));
    for (const coupling_case& c : cases) {
        // One dialog serves all the cases, because the five values are set anew each time and
        // nothing is staged without beallitas().
        d.times = c.before;
        d.adjust(c.changed);
        EXPECT_EQ(std::make_tuple(d.times.start_oo, d.times.start_pp, d.times.stop_oo, d.times.stop_pp, d.times.stop_pp_enabled),
                  std::make_tuple(c.after.start_oo, c.after.start_pp, c.after.stop_oo, c.after.stop_pp, c.after.stop_pp_enabled));
    }
    // The opening's refusals: a stop without a stay address, an unknown stop.
    auto& rec = t.rec;
    rec.clear();
    qav_timedef_mobilposta tar(&e->teltar, &e->telido, &e->tarido);
    // The stop was entered without a street, so it has a settlement address but no stay address to
    // hang the windows on.
    EXPECT_FALSE(tar.open({QStringLiteral("NewTar"), e->teltar[0].recordid, QStringLiteral("tmp_tarido")}));
    EXPECT_FALSE(tar.open({QStringLiteral("NewTel"), -500, QStringLiteral("tmp_telido")}));
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Az időpontok megadása előtt fel kell rögzíteni kell a tartózkodási címet!"));
    EXPECT_EQ(rec.messages()[1].text, QStringLiteral("Nem található a megadott azonosító a település/tartózkodás táblába!"));
}

// Deleting a settlement window has to take the stay windows inside it, or they would be left
// without a settlement window around them. Which ones go is decided by day, time and stop
// together, and each of these has a window here that must survive.
TEST(qav_mobilposta_edit, deleted_settlement_window_takes_its_stay_windows)
{
    route_edit t;
    auto e = t.new_route();
    t.add_stop(*e, t.pc, QStringLiteral("Dóm tér 1."));
    t.add_stop(*e, t.kecskemet, QStringLiteral("Fő tér 2."));
    const int szeged = e->teltar[0].varos == u"Szeged" ? 0 : 1, other = 1 - szeged;
    ASSERT_TRUE(t.add_windows(*e, false, szeged, {8, 0, 12, 0}, {"1", "2"}));
    // Starts at 12:01 because 12:00 would touch the window before it and be refused. It gives
    // Szeged a second Monday window, whose stay windows must be left alone.
    ASSERT_TRUE(t.add_windows(*e, false, szeged, {12, 1, 14, 0}, {"1"}));
    ASSERT_TRUE(t.add_windows(*e, false, other, {15, 0, 17, 0}, {"1"}));
    // Stored stay windows: Monday 8:00, 11:00 and 12:01; Tuesday 8:00; the other stop Monday 15:00.
    ASSERT_TRUE(t.add_windows(*e, true, szeged, {8, 0, 9, 0}, {"1", "2"}));
    ASSERT_TRUE(t.add_windows(*e, true, szeged, {11, 0, 12, 0}, {"1"}));
    ASSERT_TRUE(t.add_windows(*e, true, szeged, {12, 1, 13, 0}, {"1"}));
    ASSERT_TRUE(t.add_windows(*e, true, other, {15, 0, 16, 0}, {"1"}));
    ASSERT_TRUE(e->save().close);
    e->close();
    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, e->win_return()});
    // Looked up again, since the reopened route has a staging of its own and need not keep the
    // earlier order.
    const int at = m->teltar[0].varos == u"Szeged" ? 0 : 1;
    // Two new stay windows inside Monday 8-12: 9:30 and 10:00.
    ASSERT_TRUE(t.add_windows(*m, true, at, {9, 30, 9, 45}, {"1"}));
    ASSERT_TRUE(t.add_windows(*m, true, at, {10, 0, 10, 30}, {"1"}));
    // One already marked: 11:00.
    const int tar = m->teltar[at].id_cim_tar;
    // The indexes are collected before the loop runs. They stay valid because deleting a stored
    // window marks its row and leaves it in place.
    for (const int i : m->windows_of(true, tar))
        if (m->tarido[i].start_oo == 11) {
            EXPECT_EQ(m->delete_window(true, i, at), qav_torol::marked);
        }
    int monday = -1;
    for (const int i : m->windows_of(false, m->teltar[at].id_cim_tel))
        if (m->telido[i].kod_hetnap == u"1" && m->telido[i].start_oo == 8)
            monday = i;
    ASSERT_GE(monday, 0);
    EXPECT_EQ(m->delete_window(false, monday, at), qav_torol::marked);
    QStringList left;
    for (const qav_idokoz_row& r : m->tarido)
        left << QStringLiteral("%1 %2:%3 %4").arg(r.kod_hetnap).arg(r.start_oo).arg(r.start_pp).arg(r.idokozid > 0 ? "stored" : r.idokozid == 0 ? "new" : "marked");
    left.sort();
    // Sorted as text, so 11:0 comes before 8:0. The two new windows are gone outright, as there is
    // nothing in the database to delete for them; the stored 8:0 is marked, and 11:0 stays marked,
    // its id not negated a second time.
    EXPECT_EQ(left, QStringList({"1 11:0 marked", "1 12:1 stored", "1 15:0 stored", "1 8:0 marked", "2 8:0 stored"}));
    // A marked settlement window deleted again changes nothing.
    EXPECT_EQ(m->delete_window(false, monday, at), qav_torol::none);
}

TEST(qav_mobilposta_edit, stop_dialog_coordinates_and_checks)
{
    struct koord_case {
        qav_koord_field field;
        const char* typed;
        double value;
    };
    // Leaving a box tidies the typed text without a message: a comma counts as the decimal point,
    // a minus sign is dropped, and anything from a second point on is cut off, so 19.1.2 becomes
    // 19.1.
    const QList<koord_case> cases = {
        {qav_koord_field::wgs_lati, "47,5", 47.5},
        {qav_koord_field::wgs_lati, "-47.5", 47.5},
        {qav_koord_field::wgs_longi, "19.1.2", 19.1},
    };
    route_edit t;
    auto e = t.new_route();
    auto& rec = t.rec;
    qav_teltarcimdef d(&e->teltar, &e->telido, &e->tarido, e->database());
    ASSERT_TRUE(d.open({QStringLiteral("tmp_teltar"), 0, QStringLiteral("ew_"), 2000}));
    for (const koord_case& c : cases) {
        d.koord_left(c.field, QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(d.rec.tar.value(c.field), c.value) << c.typed;
    }
    EXPECT_TRUE(rec.messages().isEmpty());
    // OK refuses without a postcode, then a street of two characters, then EOV out of range.
    EXPECT_EQ(d.ok().to, qav_teltarcimdef::focus::irszam);
    ASSERT_TRUE(d.take_irszam(int(t.pc)));
    EXPECT_FALSE(d.take_irszam(int(t.pc))) << "the same postcode again changes nothing";
    d.rec.tar.uhsz = QStringLiteral("Ab");
    EXPECT_EQ(d.ok().to, qav_teltarcimdef::focus::street);
    d.rec.tar.uhsz = QStringLiteral("Dóm tér 1.");
    d.rec.tar.koordtip = qav_koordtip_eov;
    // The same value is told twice with different weight: leaving the box gives a mere information
    // and lets the user go on, while ok() warns and refuses.
    d.koord_left(qav_koord_field::eov_x, QStringLiteral("30000"));
    EXPECT_EQ(rec.messages().last().code, ui::msg_info) << "warned on leaving the box";
    EXPECT_EQ(d.ok().to, qav_teltarcimdef::focus::eov_x);
    EXPECT_EQ(rec.messages().last().code, ui::msg_warning);
    EXPECT_TRUE(e->teltar.isEmpty()) << "nothing staged by a refused OK";
    d.koord_left(qav_koord_field::eov_x, QStringLiteral("240000"));
    d.koord_left(qav_koord_field::eov_y, QStringLiteral("650000"));
    rec.answer_next(ui::id_no);
    EXPECT_TRUE(d.ok().close);
    ASSERT_EQ(e->teltar.size(), 1);
    EXPECT_EQ(e->teltar[0].tar.koordtip, qav_koordtip_eov);
    // The latitude still held 47.5 from the cases above. Just the pair that belongs to the chosen
    // koordtip is kept.
    EXPECT_EQ(e->teltar[0].tar.wgs_lati, 0) << "the other pair cleared";
}

// Two ways in which an editor opens but must not write. They differ at the save: test mode reports
// success and closes, the read-only route does neither. In both, win_return() stays 0, so the
// caller learns of no saved route.
TEST(qav_mobilposta_edit, test_mode_and_a_vanished_route_write_nothing)
{
    route_edit t;
    const int id = t.saved_route();
    const qint64 rows = t.total_rows();
    auto& rec = t.rec;
    rec.clear();
    {
        // "Teszt": the status text, the success message, and nothing written.
        auto e = t.edit({});
        EXPECT_EQ(e->category(), QStringLiteral("1"));
        EXPECT_TRUE(e->save().close);
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)")));
        EXPECT_TRUE(rec.saw(QStringLiteral("Adatok mentése megtörtént.")));
        EXPECT_EQ(e->win_return(), 0);
    }
    rec.clear();
    // A route that went: told, the first route shown read-only, and its save refused silently.
    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id + 1000});
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Nem találom a hálózat mobilpostái között a módosítandó rekordot!")));
    EXPECT_TRUE(m->read_only());
    EXPECT_EQ(m->teltar.size(), 2) << "the first route of the table";
    EXPECT_FALSE(m->save().close);
    EXPECT_EQ(t.total_rows(), rows);
    EXPECT_EQ(m->win_return(), 0);
}

// Faults that concern the whole entry make beallitas() return false, so the user can mend them. A
// clash on a single day is told too, but ends with true.
TEST(qav_mobilposta_edit, window_dialog_refusals)
{
    struct refusal_case {
        const char* name;
        QStringList days;
        qav_timedef_times times;
        QString message;
    };
    const QList<refusal_case> cases = {
        {"no_day", {}, {8, 0, 9, 0}, QStringLiteral("Legalább egy napot ki kell jelölni, amelyhez a időszak tartozik")},
        {"start_not_before_stop", {"1"}, {9, 0, 9, 0},
         QStringLiteral("Nem megfelelő a megadott időszak!\r\nA kezdő időpontnak meg kell előznie a befejező pillanatot.")},
    };
    route_edit t;
    auto e = t.new_route();
    t.add_stop(*e, t.kecskemet);
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        qav_timedef_mobilposta d(&e->teltar, &e->telido, &e->tarido);
        ASSERT_TRUE(d.open({QStringLiteral("NewTel"), e->teltar[0].recordid, QStringLiteral("tmp_telido")}));
        d.times = c.times;
        t.rec.clear();
        EXPECT_FALSE(d.beallitas(c.days)) << "the dialog stays open";
        ASSERT_EQ(t.rec.messages().size(), 1);
        EXPECT_EQ(t.rec.messages()[0].text, c.message);
        EXPECT_TRUE(e->telido.isEmpty());
    }
}

// A stored route whose windows cannot be read: the box says why under its own words, and the
// route does not open without them.
TEST(qav_mobilposta_edit, unreadable_windows_are_told_with_the_reason)
{
    route_edit t;
    const int id = t.saved_route();
    const qint64 before = t.total_rows();
    // Renaming a column that the reading of the windows uses makes that one query fail, while the
    // route and its stops can still be read.
    ASSERT_TRUE(t.db.exec(QStringLiteral("ALTER TABLE hetnap RENAME COLUMN nap_xml TO nap_xml_el")));
    t.rec.clear();
    // The window does not open without them (-15).
    t.edit({QStringLiteral("1"), qav_mode_modrec, id}, -15);
    EXPECT_TRUE(t.rec.saw(QStringLiteral("Nem sikerült beolvasni a járat időszakait az idokoz táblából.\r\n"
                                         "Adatbázis-hiba: Az adatbázis táblájából hiányzik a(z) h.nap_xml mező.")))
        << (t.rec.messages().isEmpty() ? std::string("no box") : t.rec.messages().last().text.toStdString());
    EXPECT_EQ(t.total_rows(), before);
}
