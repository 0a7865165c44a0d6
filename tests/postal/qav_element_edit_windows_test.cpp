// The element edit windows built on the frame beside the parcel locker, without their widgets.
// The processing point: an address and nothing else, its checks in their order, a stored
// point's coordinates, settlement part, land-registry number and periods left as they were,
// and a failing save that leaves nothing behind. The contributor: its checks in their order,
// the services of kind 'B' and their links brought into line with the ticks, no kind outside
// category '1', and a failing link that leaves no contributor and no address behind. The
// customer service: its checks before the opening hours and the coordinates, the e-mail's form,
// and the four flags of category '3' kept as stored in the other categories. The support point:
// its checks step by step, its outer areas by their states, a failing outer area that leaves no
// support point behind, the office offered from its own provider, and the outer-area dialog.
// The letter box: the emptying office checked first, the coordinates before the emptying times,
// the office's network found or made, and the database held through the window registry.

#include "qav_list_support.h"

#include "postal/edit/qav_element_edit.h"
#include "postal/edit/qav_kozremukodo_edit.h"
#include "postal/edit/qav_levelgyujto_edit.h"
#include "postal/edit/qav_tampont_edit.h"
#include "postal/edit/qav_ugyfelszolgalat_edit.h"

#include "shell/windbcuse.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_edit_program;

namespace {

using edit_fixture = qav_edit_program;

// A window's logic made for the test's program and opened with `args`.
template <class Logic, class... Def>
std::unique_ptr<Logic> opened(edit_fixture& t, const QVariantList& args, int expect, const Def&... def)
{
    // The definition, where a window takes one, comes before the environment and the user in the
    // constructor call. The windows other than the processing point are made without one, so `def`
    // is an empty pack for them.
    auto e = std::make_unique<Logic>(def..., t.ctx.radioenv, t.ctx.cur_user);
    // The expectation is non-fatal: the window is handed back even when `open` answers something
    // else, so a test with a wrong open goes on and may fail again further down.
    EXPECT_EQ(e->open(args), expect);
    return e;
}

// --- the processing point

struct point_edit : edit_fixture {
    qint64 h = network("1", "9");
    std::unique_ptr<qav_element_edit> edit(const QVariantList& args, int expect = 1)
    {
        return opened<qav_element_edit>(*this, args, expect, qav_hal_feldolgozopont_edit_def());
    }
    std::unique_ptr<qav_element_edit> filled_new()
    {
        // The arguments go by position. This window takes the mode and then an id, which is the
        // network's in "NewRec" and the point's own in "ModRec". The other windows put the
        // category in front of these two.
        auto e = edit({qav_mode_newrec, int(h)});
        EXPECT_TRUE(e->take_irszam(int(pc)));
        e->ocim.uhsz = QStringLiteral("Fő utca 1.");
        return e;
    }
};

// Each case starts from a form that would be saved, spoils it and then saves. A refused case must
// give one message and write nothing; the last case must be saved, which also shows that the
// unspoiled form is complete.
TEST(qav_feldolgozopont_edit, checks_refuse_in_their_order)
{
    struct check {
        const char* what;
        std::function<void(qav_element_edit&)> spoil;
        const char* message;  // nullptr: saved
    };
    // The street's length is counted in characters after trimming. "Fő" has two characters but
    // three bytes in UTF-8, so a count of bytes would let it through. Three blanks trim to nothing
    // and get the same message as the short street.
    const check checks[] = {
        {"rights", [](qav_element_edit&) {}, "Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"},
        {"postcode", [](qav_element_edit& e) { e.ocim.id_irszam = 0; }, "Meg kell adnod az irányítószámot!"},
        {"two characters", [](qav_element_edit& e) { e.ocim.uhsz = QStringLiteral("Fő"); },
         "Az 'utca, házszám' mezőnek legalább 3 karakter hosszú cím adatot kell tartalmazni!"},
        {"three blanks", [](qav_element_edit& e) { e.ocim.uhsz = QStringLiteral("   "); },
         "Az 'utca, házszám' mezőnek legalább 3 karakter hosszú cím adatot kell tartalmazni!"},
        // No coordinate and no period check: EOV out of range and no period are saved.
        {"three with blanks around, no periods",
         [](qav_element_edit& e) {
             // Trimmed, this is "Út1" with exactly three characters, the shortest street that is
             // accepted. It marks the lower edge of the rule next to the refused "Fő".
             e.ocim.uhsz = QStringLiteral("  Út1 ");
             e.ocim.koordtip = qav_koordtip_eov;
             e.ocim.eov_x = 500000;
         },
         nullptr},
    };
    for (const check& c : checks) {
        SCOPED_TRACE(c.what);
        // The fixture is made anew for each case, so the row counts below start from nothing and
        // one case's rows or changed rights cannot reach the next.
        point_edit t;
        // The recorder's value is the answer given to a question box. After a new record is saved
        // the window asks whether to go on with another one: No closes it, as expected here, and
        // Yes gives `continued`, as in the tests that record with `id_yes`.
        ui::message_recorder rec(ui::id_no);
        // The right has to be changed before `filled_new`, because the window receives the user
        // when it is constructed.
        if (QByteArray(c.what) == "rights")
            t.ctx.cur_user.jog = 1;
        auto e = t.filled_new();
        c.spoil(*e);
        const auto answer = e->adatmentes();
        if (!c.message) {
            EXPECT_TRUE(answer.close);
            EXPECT_EQ(t.rows("cim"), 1);
            // The id handed back by the window is looked up together with the network, so the case
            // fails if the row was written under another network or if `win_return` does not name
            // the new row.
            EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_feldolgozopont WHERE id = ? AND id_halozat = ?"),
                              {e->win_return(), t.h}),
                      1);
            continue;
        }
        EXPECT_FALSE(answer.close);
        // Exactly one message means that the save stopped at the first check that failed. The
        // assertion is fatal because the next line indexes the list; when it fails, the remaining
        // cases are not run either.
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text, QString::fromUtf8(c.message));
        // Row counts cannot be negative, so a sum of zero proves that both tables are empty. The
        // same short form is used in the other tests of refused and failed saves.
        EXPECT_EQ(t.rows("cim") + t.rows("hal_feldolgozopont"), 0);
    }
}

// A stored point: the pick leaves the settlement part, the save changes postcode and street
// only and leaves the periods of the address alone.
TEST(qav_feldolgozopont_edit, a_stored_point_keeps_what_the_window_does_not_show)
{
    point_edit t;
    ui::message_recorder rec;
    // This postcode has a settlement part of its own, "Víziváros", different from the stored
    // "Alsóváros". If the pick copied it into the address, the comparison after `take_irszam`
    // would show it.
    const qint64 other = t.put("irszam", {{"irszam", "1011"}, {"varos", QStringLiteral("Budapest")},
                                          {"varosresz", QStringLiteral("Víziváros")}, {"id_megye", t.megye}, {"id_orszag", 2000}});
    // Every column that the save must leave alone gets a value of its own here. With empty
    // columns, a save that blanked them would go unnoticed.
    const qint64 cim = t.put("cim", {{"id_irszam", t.pc}, {"varosresz", QStringLiteral("Alsóváros")}, {"uhsz", QStringLiteral("Régi út 2.")},
                                     {"hrsz", "123/4"}, {"koordtip", 1}, {"eov_x", 240000}, {"eov_y", 650000}});
    t.put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "1"}, {"start_oo", 8}, {"stop_oo", 12}});
    const qint64 id = t.put("hal_feldolgozopont", {{"id_halozat", t.h}, {"id_cim", cim}});
    auto e = t.edit({qav_mode_modrec, int(id)});
    EXPECT_TRUE(e->caption().startsWith(QStringLiteral("Feldolgozópont adatainak szerkesztése   /Dbc: ")));
    EXPECT_TRUE(e->nyitvatartas.isEmpty()) << "no period cursor";
    EXPECT_TRUE(e->take_irszam(int(other)));
    EXPECT_EQ(e->ocim.varosresz, QStringLiteral("Alsóváros"));
    e->ocim.uhsz = QStringLiteral("Új út 3.");
    EXPECT_TRUE(e->adatmentes().close);
    EXPECT_EQ(e->win_return(), id);
    // One query carries the changed columns (postcode and street) and the untouched ones, so a
    // count of 1 needs all of them to be right in the same row. Together with the single row of
    // `cim` further down it shows that the stored address was updated, not replaced by a new one.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE cimid = ? AND id_irszam = ? AND uhsz = 'Új út 3.' AND varosresz = "
                                     "'Alsóváros' AND hrsz = '123/4' AND koordtip = 1 AND eov_x = 240000 AND eov_y = 650000"),
                      {cim, other}),
              1);
    EXPECT_EQ(t.rows("idokoz"), 1);
    EXPECT_EQ(t.rows("cim"), 1);
}

// The element's insert fails: no address is left behind and the retry writes one; then the
// next point keeps the postcode and loses street and land-registry number.
TEST(qav_feldolgozopont_edit, a_failing_insert_leaves_nothing_and_the_next_point_follows)
{
    point_edit t;
    ui::message_recorder rec(ui::id_yes);
    auto e = t.filled_new();
    e->ocim.hrsz = QStringLiteral("55/1");
    // The failure is set on the element's table and not on `cim`. The point refers to its address
    // by `id_cim`, so the address belongs to the same save, and no row of it may remain once the
    // point is refused.
    t.fail_on("hal_feldolgozopont", "BEFORE INSERT");
    EXPECT_FALSE(e->adatmentes().close);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült elmenteni a hálózat feldolgozó pont adatait")));
    EXPECT_EQ(t.rows("cim"), 0);
    // The copy in memory has to forget the id as well. A kept id would point at an address that is
    // not in the table, and the retry could not write its own address as a new row.
    EXPECT_EQ(e->ocim.cimid, 0);
    t.no_failure();
    // Emptying the recorder ties the `saw` checks below to the retry. Without it the texts of the
    // failed save would still be in the list.
    rec.clear();
    const auto answer = e->adatmentes();
    EXPECT_TRUE(answer.continued);
    EXPECT_TRUE(rec.saw(QStringLiteral("Az 'Igen' gomb lenyomása után törlődik az 'utca, házszám' mező tartalma, mert nagy "
                                       "valószínűséggel más értékkel lesz feltöltve.")));
    // The question after the save lists what is emptied or kept. This window has no periods, so
    // opening hours must not be mentioned in it.
    EXPECT_FALSE(rec.saw(QStringLiteral("nyitvatartási")));
    EXPECT_EQ(t.rows("cim"), 1);
    EXPECT_EQ(t.rows("hal_feldolgozopont"), 1);
    EXPECT_TRUE(e->ocim.uhsz.isEmpty());
    EXPECT_TRUE(e->ocim.hrsz.isEmpty());
    EXPECT_EQ(e->ocim.id_irszam, t.pc);
    // Going on to the next point empties the land-registry number in the window only; the row just
    // saved still has it.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE hrsz = '55/1'")), 1);
}

// Leaving the street box tells what the save will refuse; "Teszt" writes nothing and closes.
TEST(qav_feldolgozopont_edit, street_left_and_teszt)
{
    point_edit t;
    ui::message_recorder rec;
    qaltin::testing::status_log status;
    // An empty argument list opens the window in its "Teszt" mode, without a network and without a
    // record.
    auto e = t.edit({});
    // Three boxes left give two texts. The blank one counts as empty, " ab " trims to two
    // characters and is too short, and "abc" reaches the least length of three and is passed in
    // silence.
    e->uhsz_left(QStringLiteral("  "));
    e->uhsz_left(QStringLiteral(" ab "));
    e->uhsz_left(QStringLiteral("abc"));
    ASSERT_EQ(status.seen.size(), 2);
    EXPECT_EQ(status.seen[0], qMakePair(QStringLiteral("A mezőt kötelező kitölteni!  Az adatok mentéséig meg kell adni a helyes értéket."), true));
    EXPECT_EQ(status.seen[1], qMakePair(QStringLiteral("Túl rövid a cím adat!  Az adatok mentéséig meg kell adni a helyes értéket."), true));
    // The window answers `close` although neither a postcode nor a street was given, so in "Teszt"
    // the save's checks do not hold the window back.
    EXPECT_TRUE(e->adatmentes().close);
    EXPECT_EQ(t.rows("cim") + t.rows("hal_feldolgozopont"), 0);
}

// --- the contributor

struct contributor_edit : edit_fixture {
    qint64 h = network("1", "6");
    std::unique_ptr<qav_kozremukodo_edit> edit(const QVariantList& args, int expect = 1)
    {
        return opened<qav_kozremukodo_edit>(*this, args, expect);
    }
    // A new contributor of category '1' as a person fills it in, delivering letters (service 5).
    std::unique_ptr<qav_kozremukodo_edit> filled_new(const char* category = "1", qint64 header = 0)
    {
        // The category comes first, then the mode, then the network's id. A `header` of 0 stands
        // for the fixture's own network.
        auto e = edit({QString::fromLatin1(category), qav_mode_newrec, int(header ? header : h)});
        EXPECT_TRUE(e->take_irszam(int(pc)));
        e->ocim.uhsz = QStringLiteral("Fő utca 1.");
        e->element.insert(QStringLiteral("kmcegnev"), QStringLiteral("Futár Bt."));
        e->element.insert(QStringLiteral("kmadoszam"), QStringLiteral("12345678-1-42"));
        e->element.insert(QStringLiteral("kmcgjszam"), QStringLiteral("01-06-123456"));
        e->element.insert(QStringLiteral("kezbesites"), true);
        // The kind is chosen only where the window shows it, which it does for category '1' and
        // not for '2'. The value passed is the one stored later in `id_kmtipus`.
        if (e->kind_shown())
            e->kmtipus_chosen(2);
        tick(*e, 5, true);
        return e;
    }
    // Sets the tick in the window's own list, as a click in the grid would, and writes nothing to
    // the database until the save. A service id that is not in the grid changes nothing and gives
    // no error.
    static void tick(qav_kozremukodo_edit& e, int service, bool on)
    {
        for (qav_kmszolg_row& r : e.szolgaltatasok)
            if (r.id == service)
                r.aktiv = on;
    }
    // Reads the stored links and not the window's ticks, ordered by service id so that they can be
    // compared with a fixed list. A query that fails gives an empty list, the same as a
    // contributor without links.
    QList<int> links(int id) const
    {
        QList<int> l;
        auto q = db.exec(QStringLiteral("SELECT id_szolgal FROM hal_kozremukodo_szolg WHERE id_halkoz = ? ORDER BY id_szolgal"), {id});
        while (q && q->next())
            l << q->value(0).toInt();
        return l;
    }
};

// Each case spoils one thing on a complete form. A refused case must name the box to go back to
// and leave all three tables empty; a case without a message must be saved, and these mark the
// edges of the tax and registry number rules.
TEST(qav_kozremukodo_edit, checks_refuse_in_their_order)
{
    struct check {
        const char* what;
        std::function<void(qav_kozremukodo_edit&)> spoil;
        const char* message;  // nullptr: saved
        const char* control;
    };
    // Builds a case that overwrites one field of the element. The inner function captures the two
    // pointers by value, which holds because they point at string literals that live as long as
    // the program.
    const auto set = [](const char* field, const char* value) {
        return [=](qav_kozremukodo_edit& e) { e.element.insert(QLatin1String(field), QString::fromUtf8(value)); };
    };
    const char* tax = "Az adószámot kötelező megadni és legalább 8 karakter hosszúnak kell lennie!";
    const char* registry = "A cégjegyzékszámot, vagy nyilvántartási számot kötelező megadni és legalább 6 karakter hosszúnak kell lennie!";
    // The tax number passes in two forms: whole, as "12345678-1-42" in `filled_new`, or as eight
    // digits with both hyphens of the mask and nothing but blanks in the rest. Anything partly
    // filled is refused, such as "12345678-1-" or "12345678-1-4", and so are a missing second
    // hyphen and seven digits. The registry number needs six characters after trimming, hyphens
    // counted: "01-06" has five and fails, "010612" passes.
    const check checks[] = {
        {"rights", [](qav_kozremukodo_edit&) {}, "Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!", ""},
        {"name of two", set("kmcegnev", " Bt "), "A cég nevét kötelező megadni és legalább 3 karakter hosszúnak kell lennie!", "tb_kmcegnev"},
        {"no tax number", set("kmadoszam", ""), tax, "tb_kmadoszam"},
        {"eight digits and a hyphen", set("kmadoszam", "12345678-"), tax, "tb_kmadoszam"},
        {"eight digits and the mask's hyphens", set("kmadoszam", "12345678--"), nullptr, ""},
        {"eight digits, the rest of the mask blank", set("kmadoszam", "12345678- -  "), nullptr, ""},
        {"a digit more than eight", set("kmadoszam", "12345678-1-"), tax, "tb_kmadoszam"},
        {"two short of the whole", set("kmadoszam", "12345678-1-4"), tax, "tb_kmadoszam"},
        {"seven digits and the hyphens", set("kmadoszam", "1234567--"), tax, "tb_kmadoszam"},
        {"registry number of 5", set("kmcgjszam", "01-06"), registry, "tb_kmcgjszam"},
        {"registry number of 6", set("kmcgjszam", "010612"), nullptr, ""},
        {"registry number of 7", set("kmcgjszam", " 0106123 "), nullptr, ""},
        {"no kind", [](qav_kozremukodo_edit& e) { e.element.insert(QStringLiteral("id_kmtipus"), 0); },
         "A közreműködés típusának megadása kötelező!", "cb_kmtipus"},
        {"postcode", [](qav_kozremukodo_edit& e) { e.ocim.id_irszam = 0; }, "Meg kell adni az irányítószámot!", ""},
        {"street", [](qav_kozremukodo_edit& e) { e.ocim.uhsz = QStringLiteral("  "); }, "Az 'utca, házszám' mezőt kötelző kitölteni!", ""},
        {"coordinates",
         [](qav_kozremukodo_edit& e) {
             // In the EOV grid x lies below 400000 and y above it, as with the stored 240000 and
             // 650000 of the processing point. An x of 500000 is therefore refused.
             e.ocim.koordtip = qav_koordtip_eov;
             e.koord_left(qav_koord_field::eov_x, QStringLiteral("500000"));
         },
         "Ha megadja a koordinátát, akkor", ""},
        {"no service", [](qav_kozremukodo_edit& e) { contributor_edit::tick(e, 5, false); },
         "Legalább egy szolgáltatás típusnak aktívnak kell lennie!\r\nKérem, kattintsa be az aktív szolgáltatásokat!\r\n", ""},
    };
    for (const check& c : checks) {
        SCOPED_TRACE(c.what);
        contributor_edit t;
        ui::message_recorder rec(ui::id_no);
        if (QByteArray(c.what) == "rights")
            t.ctx.cur_user.jog = 1;
        auto e = t.filled_new();
        c.spoil(*e);
        // Spoiling the form may itself bring up a message, for instance when a coordinate box is
        // left. Those are dropped here so that only the save's own messages are compared.
        rec.clear();
        const auto answer = e->adatmentes();
        if (!c.message) {
            EXPECT_TRUE(answer.close);
            EXPECT_EQ(t.rows("hal_kozremukodo"), 1);
            continue;
        }
        EXPECT_FALSE(answer.close);
        // `control` names the box that should get the focus. It stays empty for the rights, the
        // address, the coordinates and the services, which are not fields of the element with a
        // box named here.
        EXPECT_EQ(answer.control, QString::fromLatin1(c.control));
        ASSERT_FALSE(rec.messages().isEmpty());
        // Only the last message is compared, and only its beginning, because some texts go on with
        // details after the part written in the table.
        EXPECT_TRUE(rec.messages().last().text.startsWith(QString::fromUtf8(c.message))) << rec.messages().last().text.toStdString();
        EXPECT_EQ(t.rows("cim") + t.rows("hal_kozremukodo") + t.rows("hal_kozremukodo_szolg"), 0);
    }
}

// A new contributor with its links; then changed: one service unticked and another ticked
// delete one link and insert one, and its link to a service outside the grid stays.
TEST(qav_kozremukodo_edit, links_follow_the_ticks)
{
    contributor_edit t;
    ui::message_recorder rec(ui::id_no);
    auto e = t.filled_new();
    EXPECT_TRUE(e->caption().startsWith(QStringLiteral("Postai közreműködő adatainak szerkesztése   /Dbc: ")));
    // Kind 'B' of category '1', the inactive one too, by name.
    QList<int> grid;
    for (const qav_kmszolg_row& r : e->szolgaltatasok)
        grid << r.id;
    // The order matters beyond this check: further down the ticks are read by position, so places
    // 0, 1 and 2 stand for the services 5, 6 and 7.
    EXPECT_EQ(grid, QList<int>({5, 6, 7}));
    EXPECT_EQ(e->akmtipus.value(0).kmtipus, QStringLiteral("Alvállalkozó"));
    t.tick(*e, 7, true);
    ASSERT_TRUE(e->adatmentes().close);
    const int id = e->win_return();
    ASSERT_GT(id, 0);
    EXPECT_EQ(t.links(id), QList<int>({5, 7}));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_kozremukodo WHERE id = ? AND id_halozat = ? AND id_kmtipus = 2 AND "
                                     "kmadoszam = '12345678-1-42' AND kezbesites AND NOT felvetel"),
                      {id, t.h}),
              1);
    e->close();
    // Service 1 is not in this grid, so the window can neither show nor untick this link. The save
    // may touch only the links of services it lists; one that deleted all links and wrote the
    // ticked ones again would lose it.
    t.put("hal_kozremukodo_szolg", {{"id_halkoz", id}, {"id_szolgal", 1}});

    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
    QList<bool> ticks;
    for (const qav_kmszolg_row& r : m->szolgaltatasok)
        ticks << r.aktiv;
    EXPECT_EQ(ticks, QList<bool>({true, false, true}));
    // `count` hands back the first value of the query, here the link's own id and not a number of
    // rows. If the save deleted and reinserted the link to service 5, the id would differ
    // afterwards.
    const qint64 kept = t.count(QStringLiteral("SELECT id FROM hal_kozremukodo_szolg WHERE id_szolgal = 5"));
    // The stored links are 1, 5 and 7. Unticking 7 deletes one and ticking 6 inserts one, 5 is
    // ticked before and after and so needs no write, and the result is 1, 5 and 6.
    t.tick(*m, 7, false);
    t.tick(*m, 6, true);
    ASSERT_TRUE(m->adatmentes().close);
    EXPECT_EQ(t.links(id), QList<int>({1, 5, 6}));
    EXPECT_EQ(t.count(QStringLiteral("SELECT id FROM hal_kozremukodo_szolg WHERE id_szolgal = 5")), kept) << "left as it was";
    EXPECT_EQ(t.rows("cim"), 1);
    qaltin::testing::expect_no_orphans(t.db);
}

// Outside category '1' the kind is neither asked nor stored, also where one was stored.
TEST(qav_kozremukodo_edit, no_kind_outside_category_one)
{
    contributor_edit t;
    ui::message_recorder rec(ui::id_no);
    const qint64 h2 = t.network("2", "6");
    const qint64 cim = t.put("cim", {{"id_irszam", t.pc}, {"uhsz", QStringLiteral("Fő utca 9.")}});
    // The row is put straight into the table with kind 3, a state that this category must not
    // have, so that the test shows what opening and saving make of it.
    const qint64 id = t.put("hal_kozremukodo", {{"id_halozat", h2}, {"id_cim", cim}, {"id_kmtipus", 3},
                                                {"kmcegnev", QStringLiteral("Szállító Kft.")}, {"kmadoszam", "87654321-2-13"},
                                                {"kmcgjszam", "01-09-654321"}});
    auto e = t.edit({QStringLiteral("2"), qav_mode_modrec, int(id)});
    EXPECT_FALSE(e->kind_shown());
    // The kind is already dropped from the copy in memory on opening, not only at the save.
    EXPECT_EQ(e->element.value(QStringLiteral("id_kmtipus")).toInt(), 0);
    QList<int> grid;
    for (const qav_kmszolg_row& r : e->szolgaltatasok)
        grid << r.id;
    EXPECT_EQ(grid, QList<int>({15, 16}));
    t.tick(*e, 16, true);
    ASSERT_TRUE(e->adatmentes().close);
    // The query reads the column itself, so 0 here is the stored kind and not a count of rows. The
    // kind 3 put in above is gone after the save.
    EXPECT_EQ(t.count(QStringLiteral("SELECT id_kmtipus FROM hal_kozremukodo WHERE id = ?"), {id}), 0);
    EXPECT_EQ(t.links(int(id)), QList<int>({16}));
}

// A link that cannot be written: no address, contributor or link stays, the copies are as
// before, and the retry saves one of each; in "ModRec" the changed links stay as they were.
TEST(qav_kozremukodo_edit, a_failing_link_leaves_nothing_behind)
{
    // Both modes run through the same checks. In "NewRec" nothing was stored before, and in
    // "ModRec" a complete contributor was, so "leaves nothing behind" means no rows in the one and
    // the unchanged old rows in the other.
    for (const bool new_rec : {true, false}) {
        SCOPED_TRACE(new_rec ? "NewRec" : "ModRec");
        contributor_edit t;
        ui::message_recorder rec(ui::id_no);
        std::unique_ptr<qav_kozremukodo_edit> e;
        if (new_rec) {
            e = t.filled_new();
        } else {
            auto first = t.filled_new();
            ASSERT_TRUE(first->adatmentes().close);
            const int id = first->win_return();
            first->close();
            e = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
            e->element.insert(QStringLiteral("kmcegnev"), QStringLiteral("Más Bt."));
            // The change needs a delete for service 5 and an insert for service 6. As only the
            // insert will fail, the save must also not leave the link to 5 deleted.
            t.tick(*e, 5, false);
            t.tick(*e, 6, true);
        }
        // Counted before the failure is set, so the comparisons below hold for both modes: no
        // address and no link in "NewRec", one of each in "ModRec".
        const qint64 cims = t.rows("cim"), links = t.rows("hal_kozremukodo_szolg");
        // A copy by value, taken as the fields stand after typing. The failed save must leave the
        // typed values and must not leave an id in the element, or the retry would start from a
        // wrong state.
        const QVariantMap before = e->element;
        t.fail_on("hal_kozremukodo_szolg", "BEFORE INSERT");
        rec.clear();
        EXPECT_FALSE(e->adatmentes().close);
        // The two modes have their own texts, which differ in a single letter: "gépén" for a new
        // contributor and "gépen" for a stored one.
        EXPECT_TRUE(rec.saw(new_rec ? QStringLiteral("Kérem ellenőrizze a gépén folyó egyéb tevékenységet!")
                                    : QStringLiteral("Kérem ellenőrizze a gépen folyó egyéb tevékenységet!")));
        EXPECT_EQ(t.rows("cim"), cims);
        EXPECT_EQ(t.rows("hal_kozremukodo"), new_rec ? 0 : 1);
        EXPECT_EQ(t.rows("hal_kozremukodo_szolg"), links);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_kozremukodo WHERE kmcegnev = 'Más Bt.'")), 0);
        EXPECT_EQ(e->element, before);
        // The window hands back no id after a failure, not even in "ModRec", where the contributor
        // has one.
        EXPECT_EQ(e->win_return(), 0);
        t.no_failure();
        EXPECT_TRUE(e->adatmentes().close);
        EXPECT_EQ(t.rows("cim"), 1);
        EXPECT_EQ(t.rows("hal_kozremukodo"), 1);
        // The ticks survive the failure, so the retry needs no new clicks: the new contributor
        // gets service 5, and the stored one ends with 6 in the place of 5.
        EXPECT_EQ(t.links(e->win_return()), new_rec ? QList<int>({5}) : QList<int>({6}));
    }
}

// The boxes left, the kind list, continuing after a new contributor, and "Teszt" that stays.
TEST(qav_kozremukodo_edit, boxes_left_kind_continue_and_teszt)
{
    contributor_edit t;
    ui::message_recorder rec(ui::id_yes);
    qaltin::testing::status_log status;
    auto e = t.filled_new();
    // Six boxes are left and five texts come. "--" is the bare mask and counts as empty, and the
    // whole tax number is passed in silence. "12345678--" is told to be of the wrong form here,
    // although the save accepts it, so the two rules are not the same.
    e->cegnev_left(QStringLiteral(" "));
    e->cegnev_left(QStringLiteral("Bt"));
    e->adoszam_left(QStringLiteral("--"));
    e->adoszam_left(QStringLiteral("12345678--"));
    e->adoszam_left(QStringLiteral("12345678-1-42"));
    e->cgjszam_left(QStringLiteral("01-06"));
    const QList<QPair<QString, bool>> told = {
        {QStringLiteral("Nem hagyhatod üresen a mezőt! Mentésig fel kell tölteni."), true},
        {QStringLiteral("Nagyon rövid a megadott érték! Mentésig javítani kell."), true},
        {QStringLiteral("Nem hagyhatod üresen a mezőt! Mentésig fel kell tölteni."), false},
        {QStringLiteral("A megadott érték nem megfelelő formátumú! Mentésig javítani kell."), true},
        {QStringLiteral("Nagyon rövid a megadott érték! Mentésig javítani kell."), true}};
    EXPECT_EQ(status.seen, told);
    // A kind that is not in the list also clears the one chosen before: `id_kmtipus` was 2 from
    // `filled_new` and is 0 afterwards.
    e->kmtipus_chosen(99);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem találom a típust az adatbázisban!!!")));
    EXPECT_EQ(e->element.value(QStringLiteral("id_kmtipus")).toInt(), 0);
    e->kmtipus_chosen(0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Az adatok mentése előtt ki kell választani a közreműködés jellegét!")));
    // A valid kind has to be chosen again, since the two calls before left none and the save would
    // be refused.
    e->kmtipus_chosen(1);
    e->ocim.hrsz = QStringLiteral("12/3");
    const auto answer = e->adatmentes();
    EXPECT_TRUE(answer.continued);
    EXPECT_EQ(answer.control, QStringLiteral("tb_kmcegnev"));
    EXPECT_TRUE(e->ocim.hrsz.isEmpty());
    // The company's data stays for the next contributor while the land-registry number is emptied.
    // The ticks stay too, as the second contributor is saved with its link to service 5 without a
    // new tick.
    EXPECT_EQ(e->element.value(QStringLiteral("kmcegnev")).toString(), QStringLiteral("Futár Bt."));
    e->ocim.uhsz = QStringLiteral("Fő utca 2.");
    // Changes the answer for the next question only: the recorder was made with Yes, which
    // continued the first save, and this No lets the second one close the window.
    rec.answer_next(ui::id_no);
    EXPECT_TRUE(e->adatmentes().close);
    EXPECT_EQ(t.rows("hal_kozremukodo"), 2);
    EXPECT_EQ(t.rows("cim"), 2);
    EXPECT_EQ(t.links(e->win_return()), QList<int>({5}));
    e->close();

    auto teszt = t.edit({});
    // Without arguments the category falls back to '1'.
    EXPECT_EQ(teszt->category(), QStringLiteral("1"));
    EXPECT_FALSE(teszt->adatmentes().close) << "the window stays open";
    EXPECT_EQ(t.rows("hal_kozremukodo"), 2);
}

// --- the customer service

struct service_edit : edit_fixture {
    qint64 h = network("3", "A");
    std::unique_ptr<qav_ugyfelszolgalat_edit> edit(const QVariantList& args, int expect = 1)
    {
        return opened<qav_ugyfelszolgalat_edit>(*this, args, expect);
    }
    std::unique_ptr<qav_ugyfelszolgalat_edit> filled_new()
    {
        auto e = edit({QStringLiteral("3"), qav_mode_newrec, int(h)});
        EXPECT_TRUE(e->take_irszam(int(pc)));
        e->ocim.uhsz = QStringLiteral("Fő utca 1.");
        e->element.insert(QStringLiteral("telefon"), QStringLiteral("+36 1 234 5678"));
        e->element.insert(QStringLiteral("honlap"), QStringLiteral("www.posta.example"));
        e->element.insert(QStringLiteral("email"), QStringLiteral("ugyfel@posta.example"));
        e->element.insert(QStringLiteral("futar"), true);
        // One period for two days makes two rows of `idokoz` for each saved customer service. Two
        // services saved in a row therefore give the four rows expected further down.
        qav_timedef_beallitas(&e->nyitvatartas, {8, 0, 16, 0}, {"1", "3"});
        return e;
    }
};

// Each refused case must give exactly one message, which pins the order where a case has more than
// one thing wrong. An empty box and one that is too short have texts of their own.
TEST(qav_ugyfelszolgalat_edit, checks_refuse_in_their_order)
{
    struct check {
        const char* what;
        std::function<void(qav_ugyfelszolgalat_edit&)> spoil;
        const char* message;
        const char* control;
    };
    const auto set = [](const char* field, const char* value) {
        return [=](qav_ugyfelszolgalat_edit& e) { e.element.insert(QLatin1String(field), QString::fromUtf8(value)); };
    };
    // Every period marked, and the coordinates wrong as well: the hours are told first.
    const auto no_hours = [](qav_ugyfelszolgalat_edit& e) {
        // The rows stay in the list, yet the save tells that the hours are missing. Having hours
        // is thus judged by the unmarked rows and not by the list's length.
        for (qav_idokoz_row& r : e.nyitvatartas)
            r.idokozid = -10001;
        e.ocim.koordtip = qav_koordtip_eov;
        e.ocim.eov_x = 500000;
    };
    // The values are measured after trimming: "   123 " counts as three characters, which is still
    // too short for the telephone, the web page and the e-mail. The e-mail case "a@b" gets the
    // text about its length and not one about its form.
    const check checks[] = {
        {"postcode", [](qav_ugyfelszolgalat_edit& e) { e.ocim.id_irszam = 0; }, "Meg kell adni az irányítószámot!", ""},
        {"no street", [](qav_ugyfelszolgalat_edit& e) { e.ocim.uhsz = QStringLiteral("   "); },
         "Nem lehet üresen hagyni az 'Utca, házszám' mezőt!", ""},
        {"short street", [](qav_ugyfelszolgalat_edit& e) { e.ocim.uhsz = QStringLiteral(" Ut "); },
         "Túl rövid értéket tartalmaz az 'Utca, házszám' mező!", ""},
        {"no telephone", set("telefon", ""), "Nem lehet üresen hagyni a 'Telefonszám' mezőt!", "tb_telefon"},
        {"telephone of three", set("telefon", "   123 "), "Túl rövid értéket tartalmaz az 'Telefonszám' mező!", "tb_telefon"},
        {"no web page", set("honlap", " "), "Nem lehet üresen hagyni a 'Honlap' mezőt!", "tb_honlap"},
        {"web page of three", set("honlap", "a.h"), "Túl rövid értéket tartalmaz az 'Honlap' mező!", "tb_honlap"},
        {"no e-mail", set("email", ""), "Nem lehet üresen hagyni a 'E-mail' mezőt!", "tb_email"},
        {"e-mail of three", set("email", "a@b"), "Túl rövid értéket tartalmaz az 'E-mail' mező!", "tb_email"},
        {"no hours before the coordinates", no_hours, "A ügyfélszolgálathoz kötelező nyitvatartási időpontot is megadni!", ""},
        {"coordinates", [](qav_ugyfelszolgalat_edit& e) { e.koord_left(qav_koord_field::wgs_lati, QStringLiteral("12")); e.ocim.koordtip = 2; },
         "Ha megadja a koordinátát, akkor", ""},
    };
    for (const check& c : checks) {
        SCOPED_TRACE(c.what);
        service_edit t;
        ui::message_recorder rec(ui::id_no);
        auto e = t.filled_new();
        c.spoil(*e);
        rec.clear();
        const auto answer = e->adatmentes();
        EXPECT_FALSE(answer.close);
        EXPECT_EQ(answer.control, QString::fromLatin1(c.control));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages()[0].text.startsWith(QString::fromUtf8(c.message))) << rec.messages()[0].text.toStdString();
        EXPECT_EQ(t.rows("cim") + t.rows("idokoz") + t.rows("hal_ugyfelszolgalat"), 0);
    }
}

// Leaving the e-mail box checks the form of the address and answers whether it passes, with a
// message exactly when it does not. The same texts are given to the web page box, where all of
// them pass.
TEST(qav_ugyfelszolgalat_edit, email_form_when_the_box_is_left)
{
    struct address {
        const char* typed;
        bool passes;
    };
    const address addresses[] = {{"a@b.cd", true}, {" ugyfel@posta.hu ", true}, {"", true},        {"@b.cd", false},
                                 {"ab.cd", false}, {"a@.cd", false},             {"a@bcd", false}, {"a@b.c", false}};
    service_edit t;
    auto e = t.edit({});
    for (const address& a : addresses) {
        SCOPED_TRACE(a.typed);
        ui::message_recorder rec;
        EXPECT_EQ(e->field_left(QStringLiteral("email"), QString::fromLatin1(a.typed)), a.passes);
        EXPECT_EQ(rec.saw(QStringLiteral("A megadott e-mail cím formátuma nem megfelelő.\r\nKérem a javítását!")), !a.passes);
        EXPECT_TRUE(e->field_left(QStringLiteral("honlap"), QString::fromLatin1(a.typed)));
    }
}

// A new one saved and continued, with its own address and copies of the hours; a failing
// element insert leaves neither address nor hours behind; the flags outside category '3' are
// kept as stored.
TEST(qav_ugyfelszolgalat_edit, saved_continued_and_flags_kept)
{
    service_edit t;
    ui::message_recorder rec(ui::id_yes);
    qaltin::testing::status_log status;
    auto e = t.filled_new();
    EXPECT_TRUE(e->flag_shown(qav_hal_ugyfelszolgalat_edit_def().flags[1]));
    t.fail_on("hal_ugyfelszolgalat", "BEFORE INSERT");
    EXPECT_FALSE(e->adatmentes().close);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült elmenteni a hálózat ugyfélszolgálat adatait")));
    EXPECT_EQ(t.rows("cim") + t.rows("idokoz"), 0);
    t.no_failure();
    rec.clear();
    EXPECT_TRUE(e->adatmentes().continued);
    EXPECT_TRUE(rec.saw(QStringLiteral("Az (Igen) gomb lenyomása után törlődik az (utca, házszám) és a koordináta információ tartalma")));
    EXPECT_TRUE(status.seen.isEmpty()) << "no status text after the save";
    // Kept now because the second save replaces what `win_return` answers; this id is opened again
    // in the last part of the test.
    const int first = e->win_return();
    e->ocim.uhsz = QStringLiteral("Fő utca 2.");
    rec.answer_next(ui::id_no);
    EXPECT_TRUE(e->adatmentes().close);
    // The second service gets an address and hours of its own: two addresses and twice two
    // periods. Sharing the first one's address would change both services at the next edit.
    EXPECT_EQ(t.rows("cim"), 2);
    EXPECT_EQ(t.rows("idokoz"), 4);
    // Both rows must have the flag and the e-mail, which shows that going on to the next service
    // keeps the element's fields.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_ugyfelszolgalat WHERE futar AND email = 'ugyfel@posta.example'")), 2);
    e->close();

    // In category '1' the flags are hidden and kept; settlement part and land-registry number too.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE cim SET varosresz = 'Alsó', hrsz = '7/1'")));
    // The service was saved under a network of category '3' and is opened here with '1'. The flags
    // shown follow the category passed to the window, so one and the same row can be seen with and
    // without them.
    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, first});
    EXPECT_FALSE(m->flag_shown(qav_hal_ugyfelszolgalat_edit_def().flags[1]));
    EXPECT_TRUE(m->flag_shown(qav_hal_ugyfelszolgalat_edit_def().flags[0]));
    const qint64 other = t.put("irszam", {{"irszam", "1011"}, {"varos", QStringLiteral("Budapest")}, {"varosresz", QStringLiteral("Víziváros")},
                                          {"id_megye", t.megye}, {"id_orszag", 2000}});
    EXPECT_TRUE(m->take_irszam(int(other)));
    m->element.insert(QStringLiteral("telefon"), QStringLiteral("06 1 111 2222"));
    EXPECT_TRUE(m->adatmentes().close);
    // The new telephone number shows that the save did write the row; the flag, the settlement
    // part and the land-registry number in the same condition show that it left the rest alone,
    // even after another postcode was picked.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_ugyfelszolgalat u JOIN cim c ON c.cimid = u.id_cim WHERE u.id = ? AND "
                                     "u.futar AND u.telefon = '06 1 111 2222' AND c.varosresz = 'Alsó' AND c.hrsz = '7/1'"),
                      {first}),
              1);
}

// --- the support point

struct support_edit : edit_fixture {
    qint64 h = network("1", "3");
    qint64 offices = network("1", "2");
    // Members are initialised in the order they are declared, so `offices` has to stand above this
    // line. Moved below it, its id would be read before it is set.
    qint64 office = put("hal_allandohely", {{"id_halozat", offices}, {"hely_azon", "P1"}, {"hely_neve", QStringLiteral("Szeged 1 posta")}});
    qint64 pc2 = put("irszam", {{"irszam", "6791"}, {"varos", QStringLiteral("Szeged-Kiskundorozsma")}, {"id_megye", megye}, {"id_orszag", 2000}});
    std::unique_ptr<qav_tampont_edit> edit(const QVariantList& args, int expect = 1)
    {
        return opened<qav_tampont_edit>(*this, args, expect);
    }
    // Outer areas as the dialog adds them.
    void add_area(qav_tampont_edit& e, qint64 irszamid, const char* name) const
    {
        // Goes through the dialog's own logic, which checks the input and puts the row in its
        // sorted place. The position of a new row in `kulter` is therefore not simply the last
        // one.
        qav_kulterdef d(db);
        EXPECT_TRUE(d.take_irszam(int(irszamid)));
        EXPECT_TRUE(d.beallitas(QString::fromUtf8(name), e.kulter));
    }
    std::unique_ptr<qav_tampont_edit> filled_new()
    {
        auto e = edit({QStringLiteral("1"), qav_mode_newrec, int(h)});
        EXPECT_TRUE(e->take_office(int(office)));
        e->element.insert(QStringLiteral("jaratszam"), QStringLiteral("12"));
        // Zero is a valid number of addresses served: the form saves with it.
        e->element.insert(QStringLiteral("kiszolgcimdb"), 0);
        EXPECT_TRUE(e->take_irszam(int(pc)));
        e->ocim.uhsz = QStringLiteral("Tanya 5.");
        qav_timedef_beallitas(&e->nyitvatartas, {9, 0, 10, 0}, {"2"});
        add_area(*e, pc2, "Subasa");
        return e;
    }
    QStringList areas(int id) const
    {
        // Ordered by name and then by id, so areas of the same name are all listed and the result
        // can be compared with a fixed list.
        QStringList l;
        auto q = db.exec(QStringLiteral("SELECT kulterulet FROM hal_tampont_kulter WHERE id_tampont = ? ORDER BY kulterulet, id"), {id});
        while (q && q->next())
            l << q->value(0).toString();
        return l;
    }
};

// A new support point refused step by step until everything is given, then written.
TEST(qav_tampont_edit, checks_step_by_step_then_written)
{
    support_edit t;
    ui::message_recorder rec(ui::id_no);
    auto e = t.edit({QStringLiteral("1"), qav_mode_newrec, int(t.h)});
    EXPECT_TRUE(e->kulter.isEmpty()) << "no placeholder outer area";
    EXPECT_EQ(e->element.value(QStringLiteral("kiszolgcimdb")).toInt(), 0);
    struct step {
        const char* message;
        const char* title;
        const char* control;
        std::function<void(qav_tampont_edit&)> give;
    };
    // The steps are in the order of the window's checks. Each one expects a refusal and then gives
    // just what that message asks for, so the next save gets one check further. A check added or
    // moved in the window needs its step at the same place here.
    const step steps[] = {
        {"Meg kell adni az üzemeltető állandó postai szolgáltatóhely nevét!", "Adathiány!", "",
         [&](qav_tampont_edit& x) { EXPECT_TRUE(x.take_office(int(t.office))); }},
        {"Meg kell adni a támponti kézbesítő járat számát!", "Adathiány!", "tb_jaratszam",
         [](qav_tampont_edit& x) { x.element.insert(QStringLiteral("jaratszam"), QStringLiteral("7A")); }},
        {"Meg kell adni az irányítószámot!", "Adathiány!", "", [&](qav_tampont_edit& x) { EXPECT_TRUE(x.take_irszam(int(t.pc))); }},
        {"Az 'Utca, házszám' és a 'Helyrajzi szám' mezők közül az egyik kitöltése kötelező!", "Adathiány!", "",
         [](qav_tampont_edit& x) {
             // Street and land-registry number are given together on purpose: one of them would
             // satisfy this check, and both lead to the next refusal, that only one may be filled.
             // The next step then clears the street and keeps the number.
             x.ocim.uhsz = QStringLiteral("Tanya 5.");
             x.ocim.hrsz = QStringLiteral("0123/4");
         }},
        {"Az 'Utca, házszám' és a 'Helyrajzi szám' mezők közül csak az egyik tölthető ki.Amennyiben a cím ismert, helyrajzi szám "
         "rögzítésére nincs szükség!",
         "Redundás adat", "tb_hrsz", [](qav_tampont_edit& x) { x.ocim.uhsz.clear(); }},
        {"A tartózkodási időszakot kötelző megadni!", "Adathiány!", "",
         [](qav_tampont_edit& x) { qav_timedef_beallitas(&x.nyitvatartas, {9, 0, 10, 0}, {"2", "4"}); }},
        {"A kiszolgált külterületet kötelző megadni!", "Adathiány!", "pb_ujkulter",
         [&](qav_tampont_edit& x) {
             // Besides the areas this step sets a wrong EOV coordinate. The coordinates are
             // checked after the areas, so the mistake comes up only in the following step, which
             // empties the box again.
             t.add_area(x, t.pc2, "Subasa");
             t.add_area(x, t.pc2, "Subasa");
             t.add_area(x, t.pc, "Algyő-tanyák");
             x.koord_left(qav_koord_field::eov_x, QStringLiteral("500000"));
             x.ocim.koordtip = qav_koordtip_eov;
         }},
        {"Ha megadja a koordinátát, akkor", "Adat probléma", "", [](qav_tampont_edit& x) { x.koord_left(qav_koord_field::eov_x, QString()); }},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.message);
        rec.clear();
        const auto answer = e->adatmentes();
        EXPECT_FALSE(answer.close);
        EXPECT_EQ(answer.control, QString::fromLatin1(s.control));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages()[0].text.startsWith(QString::fromUtf8(s.message))) << rec.messages()[0].text.toStdString();
        EXPECT_EQ(rec.messages()[0].title, QString::fromUtf8(s.title));
        EXPECT_EQ(t.rows("cim") + t.rows("idokoz") + t.rows("hal_tampont") + t.rows("hal_tampont_kulter"), 0);
        // Runs after the comparisons, so the form still lacks the thing while the refusal is
        // checked.
        s.give(*e);
    }
    ASSERT_TRUE(e->adatmentes().close);
    const int id = e->win_return();
    ASSERT_GT(id, 0);
    // The address has the land-registry number and no street, empty or null alike. `koordtip` is
    // back at 0 although EOV was set on the way, since the coordinate box was emptied.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_tampont t JOIN cim c ON c.cimid = t.id_cim WHERE t.id = ? AND "
                                     "t.id_halozat = ? AND t.id_allandohely = ? AND t.jaratszam = '7A' AND t.kiszolgcimdb = 0 AND "
                                     "c.hrsz = '0123/4' AND coalesce(c.uhsz, '') = '' AND c.koordtip = 0"),
                      {id, t.h, t.office}),
              1);
    EXPECT_EQ(t.rows("idokoz"), 2);
    // The same area twice gives two rows.
    EXPECT_EQ(t.areas(id), QStringList({QStringLiteral("Algyő-tanyák"), QStringLiteral("Subasa"), QStringLiteral("Subasa")}));
}

// A stored support point's outer areas: every stored row overwritten, a new one inserted, a
// marked one deleted; a name emptied in the grid refused; "Töröl" by state.
TEST(qav_tampont_edit, outer_areas_by_their_states)
{
    support_edit t;
    ui::message_recorder rec(ui::id_no);
    qaltin::testing::status_log status;
    auto first = t.filled_new();
    t.add_area(*first, t.pc, "Gyálarét");
    ASSERT_TRUE(first->adatmentes().close);
    const int id = first->win_return();
    first->close();
    // A row whose postcode is gone is neither shown nor touched.
    const qint64 lost = t.put("irszam", {{"irszam", "9999"}, {"varos", QStringLiteral("Sehol")}});
    t.put("hal_tampont_kulter", {{"id_tampont", id}, {"id_irszam", lost}, {"kulterulet", QStringLiteral("Elveszett")}});
    // The area keeps the id of a postcode that is no longer in `irszam`. That makes three stored
    // areas, of which the window lists the two it can find a postcode for.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM irszam WHERE irszamid = ?"), {lost}));
    // An outside change to a stored row is overwritten by the save.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE hal_tampont_kulter SET id_irszam = ? WHERE kulterulet = 'Subasa'"), {t.pc}));

    auto e = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
    ASSERT_EQ(e->kulter.size(), 2);
    EXPECT_EQ(e->kulter[0].irszam, QStringLiteral("6720"));
    EXPECT_EQ(e->kulter[0].kulterulet, QStringLiteral("Gyálarét"));
    e->kulter[1].id_irszam = int(t.pc2);
    status.seen.clear();
    // Deleting a stored row only toggles a mark. After three calls it is marked, and the row keeps
    // its place until the save, so "Subasa" is still at index 1.
    EXPECT_EQ(e->kulter_delete(0), qav_tampont_edit::kulter_torol::marked);
    EXPECT_EQ(e->kulter_delete(0), qav_tampont_edit::kulter_torol::unmarked);
    EXPECT_EQ(e->kulter_delete(0), qav_tampont_edit::kulter_torol::marked);
    EXPECT_EQ(status.seen.value(0).first, QStringLiteral("Törlésre előjegyeztem az bejegyzést. Mentéskor lesz véglegesítve."));
    EXPECT_EQ(status.seen.value(1).first, QStringLiteral("Visszavontam a törlés előjegyezését."));
    // New rows take their place by postcode and name.
    t.add_area(*e, t.pc2, "Zsombó");
    t.add_area(*e, t.pc2, "Kettes");
    // The marked row is still counted: two stored areas and two new ones. "Kettes" was added after
    // "Zsombó" and still stands before it, as both have the same postcode and the name decides.
    ASSERT_EQ(e->kulter.size(), 4);
    EXPECT_EQ(e->kulter[2].kulterulet, QStringLiteral("Kettes"));
    // A new row has nothing stored that would have to be deleted, so it leaves the list at once
    // and is not marked. An index outside the list answers `none` and changes nothing.
    EXPECT_EQ(e->kulter_delete(2), qav_tampont_edit::kulter_torol::removed);
    EXPECT_EQ(e->kulter_delete(9), qav_tampont_edit::kulter_torol::none);

    // The dialog refuses an empty name, but the grid lets one be emptied afterwards, so the save
    // has to check the names again. One blank name holds back the whole save.
    e->kulter[1].kulterulet = QStringLiteral("  ");
    rec.clear();
    EXPECT_FALSE(e->adatmentes().close);
    EXPECT_TRUE(rec.saw(QStringLiteral("A külterület nevének megadása kötelező!")));
    e->kulter[1].kulterulet = QStringLiteral("Subasa-dűlő");
    ASSERT_TRUE(e->adatmentes().close);
    // "Gyálarét" is deleted, "Subasa" renamed and "Zsombó" inserted. "Kettes" was removed before
    // the save and does not appear, and "Elveszett" stays because the window does not know of it.
    EXPECT_EQ(t.areas(id), QStringList({QStringLiteral("Elveszett"), QStringLiteral("Subasa-dűlő"), QStringLiteral("Zsombó")}));
    // The two rows are the renamed "Subasa", whose postcode was set in the window before the save,
    // and the new "Zsombó".
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_tampont_kulter WHERE id_tampont = ? AND id_irszam = ?"), {id, t.pc2}), 2);
}

// The outer-area step fails: no new support point, address or period stays, and the retry
// writes one of each; "NewRec", continued, starts without outer areas.
TEST(qav_tampont_edit, a_failing_outer_area_leaves_nothing_and_the_next_starts_empty)
{
    support_edit t;
    ui::message_recorder rec(ui::id_yes);
    auto e = t.filled_new();
    // An outer area refers to its support point by `id_tampont`, so the point, its address and its
    // periods belong to the same save and none of them may remain.
    t.fail_on("hal_tampont_kulter", "BEFORE INSERT");
    EXPECT_FALSE(e->adatmentes().close);
    EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen mentési kísérlet a támpont külterület tábla új rekordjának felvitele során")));
    EXPECT_EQ(t.rows("cim") + t.rows("idokoz") + t.rows("hal_tampont") + t.rows("hal_tampont_kulter"), 0);
    // The row in memory must count as new again. With an id left from the failed save it would be
    // taken for a stored row, and the retry would not insert it.
    EXPECT_EQ(e->kulter.value(0).recordid, 0);
    EXPECT_EQ(e->win_return(), 0);
    t.no_failure();
    rec.clear();
    const auto answer = e->adatmentes();
    EXPECT_TRUE(answer.continued);
    EXPECT_TRUE(rec.saw(QStringLiteral("Az 'Igen' gomb hatására törlődik az 'utca, házszám', a helyrajzi szám és a koordináta mező")));
    // A support point has stay periods, not opening hours: the question says what it keeps.
    EXPECT_TRUE(rec.saw(QStringLiteral("A tartózkodási időszakokat meghagyja a rendszer")));
    EXPECT_FALSE(rec.saw(QStringLiteral("nyitvatartási")));
    EXPECT_EQ(t.rows("hal_tampont"), 1);
    EXPECT_EQ(t.rows("hal_tampont_kulter"), 1);
    EXPECT_TRUE(e->kulter.isEmpty());
    EXPECT_EQ(e->hely_neve, QStringLiteral("Szeged 1 posta"));
    EXPECT_EQ(e->element.value(QStringLiteral("jaratszam")).toString(), QStringLiteral("12"));
    e->ocim.uhsz = QStringLiteral("Tanya 6.");
    rec.clear();
    // The refusal for the missing areas also shows that the office, the route number, the postcode
    // and the stay periods were kept, because all of these are checked before the areas.
    EXPECT_FALSE(e->adatmentes().close);
    EXPECT_TRUE(rec.saw(QStringLiteral("A kiszolgált külterületet kötelző megadni!")));

    // The failure in "ModRec" leaves the stored rows as they were.
    e->close();
    // `count` hands back the query's first value, here the highest id, which is the one support
    // point stored so far.
    const int id = int(t.count(QStringLiteral("SELECT max(id) FROM hal_tampont")));
    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
    m->element.insert(QStringLiteral("jaratszam"), QStringLiteral("99"));
    m->kulter[0].kulterulet = QStringLiteral("Más");
    // A stored area is written with an update, so the failure has to be set on that and not on the
    // insert. The route number changed in the same save must not stay either.
    t.fail_on("hal_tampont_kulter", "BEFORE UPDATE");
    EXPECT_FALSE(m->adatmentes().close);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_tampont WHERE jaratszam = '99'")), 0);
    EXPECT_EQ(t.areas(id), QStringList({QStringLiteral("Subasa")}));
}

// The offices are offered from the support point's own provider, never the environment's.
TEST(qav_tampont_edit, the_office_comes_from_the_own_provider)
{
    support_edit t;
    ui::message_recorder rec(ui::id_no);
    const qint64 other = t.company(QStringLiteral("Más Kft."), 2);
    // The environment's provider is set to another company before the window is made. If the
    // window used it, `own_provider` would differ from `t.ceg`, the company of the support point's
    // network.
    t.ctx.radioenv.qav_defszolgaltatocegid = int(other);
    auto e = t.filled_new();
    EXPECT_EQ(e->own_provider(), t.ceg);
    // No office has this id. The pick is refused and the office chosen before stays with its name,
    // so a failed pick does not empty the field.
    EXPECT_FALSE(e->take_office(int(t.office) + 100));
    EXPECT_EQ(e->hely_neve, QStringLiteral("Szeged 1 posta"));
    ASSERT_TRUE(e->adatmentes().close);
    const int id = e->win_return();
    e->close();
    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
    // On a stored support point the provider and the office's name come from the record again,
    // still untouched by the environment's company.
    EXPECT_EQ(m->own_provider(), t.ceg);
    EXPECT_EQ(m->hely_neve, QStringLiteral("Szeged 1 posta"));
    m->close();
    EXPECT_EQ(t.edit({})->own_provider(), 0) << "no network in \"Teszt\"";
}

// The outer-area dialog: no postcode, no name, a postcode not found; appended in its place.
TEST(qav_kulterdef, beallitas)
{
    support_edit t;
    ui::message_recorder rec;
    qav_kulterdef d(t.db);
    QList<qav_kulter_row> rows;
    // Tells the caller to go back to the name box. It stays false when the postcode is what is
    // missing and becomes true when the name is.
    bool name_focus = false;
    // The name is given and the postcode is not, so the refusal comes from the postcode, which is
    // checked before the name.
    EXPECT_FALSE(d.beallitas(QStringLiteral("Subasa"), rows, &name_focus));
    EXPECT_TRUE(rec.saw(QStringLiteral("Az irányítószám megadása kötelező!")));
    EXPECT_FALSE(name_focus);
    EXPECT_FALSE(d.take_irszam(0));
    EXPECT_TRUE(d.take_irszam(int(t.pc2)));
    EXPECT_EQ(d.varos(), QStringLiteral("Szeged-Kiskundorozsma"));
    EXPECT_FALSE(d.megyenev().isEmpty());
    rec.clear();
    EXPECT_FALSE(d.beallitas(QStringLiteral("   "), rows, &name_focus));
    EXPECT_TRUE(rec.saw(QStringLiteral("A külterület nevének megadása kötelező!")));
    EXPECT_EQ(rec.messages().value(0).title, QStringLiteral("Adatbeviteli hiba"));
    EXPECT_TRUE(name_focus);
    EXPECT_TRUE(d.beallitas(QStringLiteral(" Subasa "), rows));
    EXPECT_TRUE(d.take_irszam(int(t.pc)));
    EXPECT_TRUE(d.beallitas(QStringLiteral("Zsombó"), rows));
    ASSERT_EQ(rows.size(), 2);
    // "Zsombó" was added second but comes first, because its postcode 6720 is below the 6791 of
    // "Subasa". The name " Subasa " was stored without its blanks.
    EXPECT_EQ(rows[0].irszam, QStringLiteral("6720"));
    EXPECT_EQ(rows[1].kulterulet, QStringLiteral("Subasa"));
    // A `recordid` of 0 marks a row that is not stored yet; the support point's save inserts such
    // rows and updates the others.
    EXPECT_EQ(rows[1].recordid, 0);
    // The answer is true even though there is no such postcode, while an id of 0 is refused.
    // Whether a postcode was found shows only in the emptied texts.
    EXPECT_TRUE(d.take_irszam(int(t.pc) + 1000));
    EXPECT_TRUE(d.irszam().isEmpty()) << "a postcode not found empties the settlement";
}

// --- the letter box

struct box_edit : edit_fixture {
    qint64 h = network("1", "5");
    std::unique_ptr<qav_levelgyujto_edit> edit(const QVariantList& args, int expect = 1)
    {
        return opened<qav_levelgyujto_edit>(*this, args, expect);
    }
    // Made on call and not as a member of the fixture. It creates the provider's office network in
    // category '1', and the last test needs a provider that does not have one yet.
    qint64 office()
    {
        const qint64 offices = network("1", "2");
        return put("hal_allandohely", {{"id_halozat", offices}, {"hely_azon", "P1"}, {"hely_neve", QStringLiteral("Szeged 1 posta")}});
    }
    std::unique_ptr<qav_levelgyujto_edit> filled_new(qint64 office_id)
    {
        auto e = edit({QStringLiteral("1"), qav_mode_newrec, int(h)});
        EXPECT_TRUE(e->take_office(int(office_id)));
        EXPECT_TRUE(e->take_irszam(int(pc)));
        // One character is enough for a street in this window; only a blank one is refused. The
        // other windows with a street ask for more.
        e->ocim.uhsz = QStringLiteral("F");
        qav_timedef_beallitas(&e->nyitvatartas, {17, 0, 17, 30}, {"1", "2", "3", "4", "5"});
        return e;
    }
};

// Two cases have two things wrong at once and expect the message of the check that comes first.
// The others spoil one thing, and in every case a single message must come and no row be written.
TEST(qav_levelgyujto_edit, checks_refuse_in_their_order)
{
    struct check {
        const char* what;
        std::function<void(qav_levelgyujto_edit&)> spoil;
        const char* message;
    };
    const check checks[] = {
        {"unlinked office, no postcode either",
         [](qav_levelgyujto_edit& e) {
             // The postcode is taken away as well, so the message about the office proves that the
             // office is checked before the postcode.
             e.unlink_office();
             e.ocim.id_irszam = 0;
         },
         "Meg kell adni az ürítést végző postai szolgáltatóhelyet!"},
        {"postcode", [](qav_levelgyujto_edit& e) { e.ocim.id_irszam = 0; }, "Meg kell adni az irányítószámot!"},
        {"blank street", [](qav_levelgyujto_edit& e) { e.ocim.uhsz = QStringLiteral("  "); },
         "Nem lehet üresen hagyni az 'utca, házszám' mezőt!"},
        {"wrong EOV and no emptying time",
         [](qav_levelgyujto_edit& e) {
             // The emptying times are missing too, and the coordinates are told first. The
             // customer service has it the other way round, with the hours before the coordinates.
             e.nyitvatartas.clear();
             e.ocim.koordtip = qav_koordtip_eov;
             e.ocim.eov_x = 500000;
         },
         "Ha megadja a koordinátát, akkor"},
        {"no emptying time", [](qav_levelgyujto_edit& e) { e.nyitvatartas.clear(); },
         "A levélgyűjtőhöz kötelező ürítési időpontot is megadni!"},
    };
    for (const check& c : checks) {
        SCOPED_TRACE(c.what);
        box_edit t;
        ui::message_recorder rec(ui::id_no);
        auto e = t.filled_new(t.office());
        c.spoil(*e);
        rec.clear();
        EXPECT_FALSE(e->adatmentes().close);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages()[0].text.startsWith(QString::fromUtf8(c.message))) << rec.messages()[0].text.toStdString();
        EXPECT_EQ(t.rows("cim") + t.rows("idokoz") + t.rows("hal_levelgyujto"), 0);
    }
}

// Saved with a one-character street and its office; the picked postcode's settlement part
// replaces the typed one; a failing insert leaves nothing; the registry holds the database
// while the window is open.
TEST(qav_levelgyujto_edit, saved_through_the_registry)
{
    box_edit t;
    ui::message_recorder rec(ui::id_no);
    const qint64 office = t.office();
    auto e = t.filled_new(office);
    EXPECT_TRUE(e->caption().startsWith(QStringLiteral("Levélgyűjtő szekrény adatainak szerkesztése   /Dbc: ")));
    // The registry is asked by absolute path, so the name of the database file has to be brought
    // to that form before the lookups here and after the close.
    const QString file = shell::windbcuse::absolute_path(qav_dbc_file(t.env));
    EXPECT_TRUE(shell::owindbcuse().database(file)) << "held through the registry";
    // The settlement part is changed first and the postcode picked again, and the pick brings back
    // the postcode's own "Belváros". With the stored processing point the same call left the
    // settlement part alone.
    e->ocim.varosresz = QStringLiteral("Alsóváros");
    EXPECT_TRUE(e->take_irszam(int(t.pc)));
    EXPECT_EQ(e->ocim.varosresz, QStringLiteral("Belváros"));
    e->element.insert(QStringLiteral("akadmentes"), true);
    t.fail_on("hal_levelgyujto", "BEFORE INSERT");
    EXPECT_FALSE(e->adatmentes().close);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült elmenteni a hálózat levélgyűjtő adatait")));
    // The emptying times are checked along with the address, as both belong to the letter box and
    // must go when its insert fails.
    EXPECT_EQ(t.rows("cim") + t.rows("idokoz"), 0);
    t.no_failure();
    ASSERT_TRUE(e->adatmentes().close);
    const int id = e->win_return();
    // The join follows `id_cim`, so the address has to be the letter box's own, and the office is
    // compared with the id picked at the start.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_levelgyujto l JOIN cim c ON c.cimid = l.id_cim WHERE l.id = ? AND "
                                     "l.id_allandohely = ? AND l.akadmentes AND c.uhsz = 'F' AND c.varosresz = 'Belváros'"),
                      {id, office}),
              1);
    EXPECT_EQ(t.rows("idokoz"), 5);
    e->close();
    // The window must not keep its hold after `close`, although the object still exists here; a
    // hold left over would keep the database open for the rest of the program.
    EXPECT_FALSE(shell::owindbcuse().database(file)) << "let go of with the window";
    EXPECT_FALSE(qav_dbc_is_open(t.env));

    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
    // The name is not part of the letter box's row. It is found again through the stored
    // `id_allandohely`.
    EXPECT_EQ(m->hely_neve, QStringLiteral("Szeged 1 posta"));
    EXPECT_EQ(m->own_provider(), t.ceg);
}

// The office's network: found when the provider has one of the category, else inserted; none
// without a network of the letter box.
TEST(qav_levelgyujto_edit, the_office_network_found_or_made)
{
    box_edit t;
    ui::message_recorder rec;
    // The category is taken from the argument: `t.h` was made for '1', while the network looked
    // for is one of category '2' of the same provider.
    auto e = t.edit({QStringLiteral("2"), qav_mode_newrec, int(t.h)});
    // The network is written at once, without `adatmentes`, so it exists even if the letter box
    // itself is never saved.
    const int made = e->office_network();
    ASSERT_GT(made, 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatid = ? AND id_ceg = ? AND kod_hsztip = '2' AND "
                                     "kod_heltip = '2'"),
                      {made, t.ceg}),
              1);
    // The second call must give the same id. Inserting again would leave the provider with two
    // office networks in one category.
    EXPECT_EQ(e->office_network(), made) << "found the second time";
    t.fail_on("halozat", "BEFORE INSERT");
    // Category '1' has no office network yet, so this call has to insert one and meets the failure
    // set above. In category '2' the network made before would be found and the insert not tried.
    auto other = t.edit({QStringLiteral("1"), qav_mode_newrec, int(t.h)});
    e->close();
    EXPECT_EQ(other->office_network(), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült létrehozni a cég részére az állandó szolgáltatóhelyek hálózatát!")));
    other->close();
    t.no_failure();
    rec.clear();
    // A window opened without arguments has no network and so no provider to look under; it
    // answers 0 and tells why.
    EXPECT_EQ(t.edit({})->office_network(), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem találom, hogy melyik cég részére kellene rögzíteni az állandó postai szolgáltatóhelyet!")));
}

}  // namespace
