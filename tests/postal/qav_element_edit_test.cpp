// The element edit frame on the parcel locker, without its widgets: a new locker written as
// address, periods and element in that order and read back as "ModRec" shows it; a write that
// fails at any step leaves the database and the window's copies as they were, so the retry
// writes one address; the checks in their order; continuing after a new locker; "Teszt"; a
// vanished id shown read-only; the opening's refusals and the database handed back as it was.

#include "qav_list_support.h"

#include "postal/edit/qav_element_edit.h"

#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_edit_program;

namespace {

// Shared fixture for the window tests. It is built as a local object rather than through TEST_F,
// so a table-driven test can make a new one for each step and start its row counts from nothing.
// Its helpers lean on each other: saved_locker saves what filled_new entered, and filled_new works
// on a window that edit opened.
struct locker_edit : qav_edit_program {
    // The base class is constructed before this initialiser runs, so the network row already
    // exists when a test opens its first window. A new locker is stored under this id.
    qint64 h = network("1", "7");

    // Opens a window and checks the code that open returns: 1 for success, or a negative refusal
    // from -11 to -15. The window is handed back even when refused. EXPECT is used because gtest's
    // ASSERT macros need a void function.
    std::unique_ptr<qav_element_edit> edit(const QVariantList& args, int expect = 1)
    {
        auto e = std::make_unique<qav_element_edit>(qav_hal_csomagautomata_edit_def(), ctx.radioenv, ctx.cur_user);
        EXPECT_EQ(e->open(args), expect);
        return e;
    }
    // A new locker filled in as a person would: postcode, street, EOV, Monday to Friday 8-17.
    std::unique_ptr<qav_element_edit> filled_new()
    {
        // The second argument depends on the mode: with qav_mode_newrec it is the network's id,
        // with qav_mode_modrec the id of the locker to edit.
        auto e = edit({qav_mode_newrec, int(h)});
        // The pick fills id_irszam, which the save demands. With id_irszam at 0, adatmentes
        // refuses with the postcode message.
        EXPECT_TRUE(e->take_irszam(int(pc)));
        e->ocim.uhsz = QStringLiteral("Fő utca 1.");
        // The kind has to be set along with the values. An address of kind none passes the save
        // rule with its values unjudged, so the EOV range checks would never be reached.
        e->ocim.koordtip = qav_koordtip_eov;
        e->koord_left(qav_koord_field::eov_x, QStringLiteral("240000"));
        e->koord_left(qav_koord_field::eov_y, QStringLiteral("650000"));
        e->element.insert(QStringLiteral("akadmentes"), true);
        // The four numbers are opening hour and minute, then closing hour and minute. The list of
        // day codes yields one row per day, here five rows of 8:00 to 17:00 with id 0 until they
        // are saved.
        qav_timedef_beallitas(&e->nyitvatartas, {8, 0, 17, 0}, {"1", "2", "3", "4", "5"});
        return e;
    }
    // A locker saved through the window (the question after it answered No); its id.
    int saved_locker()
    {
        // The caller must have a message_recorder alive that answers No, because a Yes keeps the
        // window open for another locker and close would be false. The window is destroyed on
        // return, which releases its aliases. Without that, the next window would be refused with
        // -11.
        auto e = filled_new();
        EXPECT_TRUE(e->adatmentes().close);
        return e->win_return();
    }
};

TEST(qav_element_edit, new_locker_written_in_order_and_read_back)
{
    locker_edit t;
    ui::message_recorder rec(ui::id_no);
    // The order of the writes, as the tables see them.
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TABLE write_log (t TEXT)")));
    // One trigger per table writes the table's own name into write_log. QString::arg replaces
    // every %1 in the text, so the trigger's name, its table and the logged value all come from
    // the single argument.
    for (const char* table : {"cim", "idokoz", "hal_csomagautomata"})
        ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER log_%1 AFTER INSERT ON %1 BEGIN INSERT INTO write_log VALUES ('%1'); END")
                                  .arg(QLatin1String(table))));
    auto e = t.filled_new();
    EXPECT_TRUE(e->caption().startsWith(QStringLiteral("Csomagautomata adatainak szerkesztése   /Dbc: ")));
    // A pick replaces the settlement part typed before; an id not found changes nothing.
    e->ocim.varosresz = QStringLiteral("Alsóváros");
    // The offset gives an id with no postcode row behind it. The refused pick must leave the
    // settlement part typed just above, while the valid pick that follows overwrites it.
    EXPECT_FALSE(e->take_irszam(int(t.pc) + 1000));
    EXPECT_EQ(e->ocim.varosresz, QStringLiteral("Alsóváros"));
    EXPECT_TRUE(e->take_irszam(int(t.pc)));
    EXPECT_EQ(e->ocim.varosresz, QStringLiteral("Belváros")) << "the postcode's own settlement part";
    const auto answer = e->adatmentes();
    EXPECT_TRUE(answer.close);
    EXPECT_TRUE(rec.saw(QStringLiteral("Kíván további adatokat rögzíteni?")));
    const int id = e->win_return();
    ASSERT_GT(id, 0);
    // Closed explicitly because e stays in scope to the end of the test. While it is open it holds
    // the ew_ aliases, and the "ModRec" window below could not open.
    e->close();

    QStringList order;
    auto log = t.db.exec(QStringLiteral("SELECT t FROM write_log ORDER BY rowid"));
    while (log && log->next())
        order << log->value(0).toString();
    // The address comes first because the periods and the locker both store its id. Five weekdays
    // give five idokoz entries between the one cim and the one hal_csomagautomata entry.
    EXPECT_EQ(order, QStringList({"cim", "idokoz", "idokoz", "idokoz", "idokoz", "idokoz", "hal_csomagautomata"}));
    // The condition also checks the network and the akadmentes flag, so the address id used by the
    // queries below is found only if the locker row itself was stored properly.
    const qint64 cim = t.count(QStringLiteral("SELECT id_cim FROM hal_csomagautomata WHERE id = ? AND id_halozat = ? AND akadmentes"),
                               {id, t.h});
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE cimid = ? AND id_irszam = ? AND koordtip = 1 AND eov_x = 240000 "
                                     "AND eov_y = 650000 AND wgs_lati = 0 AND uhsz = 'Fő utca 1.'"),
                      {cim, t.pc}),
              1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim = ? AND start_oo = 8 AND stop_oo = 17"), {cim}), 5);

    // "ModRec" shows the same values.
    auto m = t.edit({qav_mode_modrec, id});
    EXPECT_FALSE(m->read_only());
    EXPECT_EQ(m->oirszam.irszam, QStringLiteral("6720"));
    EXPECT_EQ(m->oirszam.varos, QStringLiteral("Szeged"));
    EXPECT_FALSE(m->megyenev.isEmpty());
    EXPECT_EQ(m->ocim.uhsz, QStringLiteral("Fő utca 1."));
    // EOV values are shown with four decimals. A stored 0 means no coordinate was given and is
    // shown as an empty box, as the next check expects for the latitude.
    EXPECT_EQ(qav_koord_text(qav_koord_field::eov_x, m->ocim.eov_x), QStringLiteral("240000.0000"));
    EXPECT_EQ(qav_koord_text(qav_koord_field::wgs_lati, m->ocim.wgs_lati), QString());
    EXPECT_TRUE(m->element.value(QStringLiteral("akadmentes")).toBool());
    // ASSERT rather than EXPECT, because the lines below index into the list and would read past
    // its end if rows were missing.
    ASSERT_EQ(m->nyitvatartas.size(), 5);
    EXPECT_EQ(m->nyitvatartas[0].nap, QStringLiteral("Hétfő"));
    EXPECT_EQ(m->nyitvatartas[4].kod_hetnap, QStringLiteral("5"));
    // A positive idokozid identifies a stored row. Töröl depends on it: a stored row is marked for
    // deletion at the save, while a row with id 0 is taken out of the list at once.
    EXPECT_GT(m->nyitvatartas[0].idokozid, 0);

    // Edited: a new street, Monday marked for deletion, Saturday added; the same rows change.
    m->ocim.uhsz = QStringLiteral("Kossuth tér 3.");
    // Answers just the next question, the confirmation of the deletion. The recorder's default
    // stays No for whatever is asked later.
    rec.answer_next(ui::id_yes);
    EXPECT_EQ(m->period_torol(0), qav_torol::marked);
    qav_timedef_beallitas(&m->nyitvatartas, {9, 0, 12, 0}, {"6"});
    EXPECT_TRUE(m->adatmentes().close);
    EXPECT_EQ(m->win_return(), id);
    EXPECT_EQ(t.rows("cim"), 1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT uhsz = 'Kossuth tér 3.' FROM cim WHERE cimid = ?"), {cim}), 1);
    // Five stored periods, less Monday, plus Saturday, is five again. The total alone would also
    // fit a save that did nothing, so the next check makes sure that Monday's row is gone.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim = ?"), {cim}), 5);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz WHERE kod_hetnap = '1'")), 0);
    EXPECT_EQ(t.rows("hal_csomagautomata"), 1);
    qaltin::testing::expect_no_orphans(t.db);
}

// Each write of a save made to fail in turn: the database keeps what it had, the message is
// the step's, the window's copies are as before the save, and the retry writes once.
TEST(qav_element_edit, a_failing_write_saves_nothing_and_the_retry_writes_once)
{
    // One point of failure: the table and the kind of write that is made to fail, whether the save
    // is of a new locker or an edited one, and the message that step must show.
    struct step {
        const char* table;
        const char* when;
        bool new_rec;
        const char* message;
    };
    // The later the failing write, the more has to be undone. When the hal_csomagautomata insert
    // fails, the address and its five periods have already been inserted and must disappear again.
    const step steps[] = {
        {"cim", "BEFORE INSERT", true, "Nem sikerült elmenteni a cim adatait"},
        {"idokoz", "BEFORE INSERT", true, "Sikertelen mentési kísérlet az idokoz tábla új rekord felvitele során"},
        {"hal_csomagautomata", "BEFORE INSERT", true, "Nem sikerült elmenteni a hálózat csomagautomata adatait"},
        {"cim", "BEFORE UPDATE", false, "Nem sikerült elmenteni a cim adatait"},
        {"idokoz", "BEFORE UPDATE", false, "Sikertelen mentési kísérlet az idokoz tábla rekordjának módosítása során"},
        {"idokoz", "BEFORE DELETE", false, "Nem találom azt az időszakot, amelyet törlésre jelölt ki a képernyőn!"},
        {"hal_csomagautomata", "BEFORE UPDATE", false, "Nem sikerült elmenteni a hálózat csomagautomata adatait"},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(std::string(s.table) + " " + s.when);
        locker_edit t;
        ui::message_recorder rec(ui::id_no);
        std::unique_ptr<qav_element_edit> e;
        if (s.new_rec) {
            e = t.filled_new();
        } else {
            // The argument is evaluated before edit runs, so the window inside saved_locker is
            // already gone when this one opens.
            e = t.edit({qav_mode_modrec, t.saved_locker()});
            e->ocim.uhsz = QStringLiteral("Kossuth tér 3.");
            rec.answer_next(ui::id_yes);
            // Tuesday is marked and Saturday added, so the save has to update, delete and insert
            // periods. That gives each of the three edit-side idokoz and cim failures something to
            // hit, and 5 - 1 + 1 leaves five rows after the retry.
            ASSERT_EQ(e->period_torol(1), qav_torol::marked);
            qav_timedef_beallitas(&e->nyitvatartas, {9, 0, 12, 0}, {"6"});
        }
        // A new locker starts from 0, 0, 0 and a stored one from 1, 5, 1. A failed save has to
        // come back to exactly these counts.
        const qint64 cims = t.rows("cim"), periods = t.rows("idokoz"), lockers = t.rows("hal_csomagautomata");
        const auto before = e->nyitvatartas;
        const qav_cim_record cim_before = e->ocim;
        const QVariantMap element_before = e->element;
        // Set up only now, so that the writes which prepared the stored locker could succeed.
        t.fail_on(s.table, s.when);
        rec.clear();
        const auto answer = e->adatmentes();
        EXPECT_FALSE(answer.close);
        EXPECT_TRUE(rec.saw(QString::fromUtf8(s.message)));
        // The result stays 0 for a stored locker too, although its id is known. It is filled by a
        // successful save, not by the opening.
        EXPECT_EQ(e->win_return(), 0);
        EXPECT_EQ(t.rows("cim"), cims);
        EXPECT_EQ(t.rows("idokoz"), periods);
        EXPECT_EQ(t.rows("hal_csomagautomata"), lockers);
        // Row counts cannot reveal an address update that survived, since an update adds no row.
        // Looking for the new street shows that the old text is still the stored one.
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE uhsz = 'Kossuth tér 3.'")), 0);
        // If the copy kept the id of an insert that was rolled back, the retry would take the
        // address for a stored one and aim at a row that does not exist. For a new locker the id
        // must therefore be 0 again.
        EXPECT_EQ(e->ocim.cimid, cim_before.cimid);
        EXPECT_EQ(e->element, element_before);
        ASSERT_EQ(e->nyitvatartas.size(), before.size());
        // The ids carry the state of each row: positive for stored, negative for marked, 0 for
        // new. All three must survive the failure, or the retry would forget Tuesday's deletion or
        // skip inserting Saturday.
        for (int i = 0; i < before.size(); ++i)
            EXPECT_EQ(e->nyitvatartas[i].idokozid, before[i].idokozid) << i;

        t.no_failure();
        EXPECT_TRUE(e->adatmentes().close);
        // The retry goes through the same window. A new locker ends with one address and an edited
        // one keeps its single address, so a leftover of the failed attempt would show up as a
        // second row.
        EXPECT_EQ(t.rows("cim"), s.new_rec ? 1 : cims);
        EXPECT_EQ(t.rows("hal_csomagautomata"), 1);
        EXPECT_EQ(t.rows("idokoz"), 5);
        qaltin::testing::expect_no_orphans(t.db);
    }
}

// The checks stop the save in their order, each with its message and focus; nothing is written
// and the copies stay as entered.
TEST(qav_element_edit, checks_refuse_in_their_order)
{
    // One refusal: spoil breaks a single thing in an otherwise valid new locker, and the save must
    // answer with this message and send the focus to this place.
    struct check {
        const char* what;
        std::function<void(locker_edit&, qav_element_edit&)> spoil;
        const char* message;
        qav_element_edit::focus to;
    };
    // For a coordinate pair the focus goes to the first box of the pair, even when the second is
    // at fault. A missing EOV Y points to eov_x, and a longitude of 12 points to wgs_lati.
    const check checks[] = {
        {"rights", [](locker_edit&, qav_element_edit&) {}, "Kizárólag arra jogosultsággal", qav_element_edit::focus::none},
        {"postcode", [](locker_edit&, qav_element_edit& e) { e.ocim.id_irszam = 0; }, "Az irányítószám megadása kötelező!",
         qav_element_edit::focus::none},
        {"street", [](locker_edit&, qav_element_edit& e) { e.ocim.uhsz = QStringLiteral("   "); },
         "Az 'utca, házszám' mező megadása kötelező!", qav_element_edit::focus::street},
        {"EOV out of range", [](locker_edit&, qav_element_edit& e) { e.koord_left(qav_koord_field::eov_x, QStringLiteral("500000")); },
         "    az EOV X [43768.9 ... 362939.1] között, ", qav_element_edit::focus::eov_x},
        {"EOV without Y", [](locker_edit&, qav_element_edit& e) { e.koord_left(qav_koord_field::eov_y, QString()); },
         "    az EOV Y [426361 ... 937507.3] között legyen.", qav_element_edit::focus::eov_x},
        {"WGS84 out of range",
         [](locker_edit&, qav_element_edit& e) {
             e.ocim.koordtip = qav_koordtip_wgs84;
             // The comma is read as a decimal point, so the latitude is 47.5 and valid. The
             // longitude of 12 lies below 16.113308 and is what causes the refusal.
             e.koord_left(qav_koord_field::wgs_lati, QStringLiteral("47,5"));
             e.koord_left(qav_koord_field::wgs_longi, QStringLiteral("12"));
         },
         "    a hosszúság [16.113308 ... 22.898119] között legyen.", qav_element_edit::focus::wgs_lati},
        {"no period", [](locker_edit&, qav_element_edit& e) { e.nyitvatartas.clear(); }, "A nyitvatartási időt kötelző megadni!",
         qav_element_edit::focus::period_new},
    };
    for (const check& c : checks) {
        SCOPED_TRACE(c.what);
        locker_edit t;
        ui::message_recorder rec;
        // The rights are lowered before the window is made, since it is constructed from the user.
        // That is why this case has an empty spoil.
        if (QByteArray(c.what) == "rights")
            t.ctx.cur_user.jog = 1;
        auto e = t.filled_new();
        c.spoil(t, *e);
        const qav_cim_record cim = e->ocim;
        // Leaving a coordinate box with a value out of range already shows a warning. Without this
        // clear, the count of exactly one message below would fail for those cases.
        rec.clear();
        const auto answer = e->adatmentes();
        EXPECT_FALSE(answer.close);
        EXPECT_EQ(answer.to, c.to);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.saw(QString::fromUtf8(c.message)));
        // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
        EXPECT_EQ(t.rows("cim") + t.rows("idokoz") + t.rows("hal_csomagautomata"), 0);
        // The save rule works on the address in place and can zero the pair that is not in use. In
        // the WGS84 case the copy still holds the EOV X of 240000 from filled_new, and a refused
        // save must not have cleared it.
        EXPECT_EQ(e->ocim.koordtip, cim.koordtip);
        EXPECT_EQ(e->ocim.eov_x, cim.eov_x);
        EXPECT_EQ(e->ocim.wgs_lati, cim.wgs_lati);
    }
}

// Marked rows stay in the list with negated ids, so the list still has five entries when no period
// would be left after the save. The check therefore has to go by live periods and not by the
// length of the list.
TEST(qav_element_edit, a_stored_locker_with_every_period_marked_is_refused)
{
    locker_edit t;
    ui::message_recorder rec(ui::id_no);
    auto e = t.edit({qav_mode_modrec, t.saved_locker()});
    for (int i = 0; i < 5; ++i) {
        rec.answer_next(ui::id_yes);
        EXPECT_EQ(e->period_torol(i), qav_torol::marked);
    }
    rec.clear();
    EXPECT_FALSE(e->adatmentes().close);
    EXPECT_TRUE(rec.saw(QStringLiteral("A nyitvatartási időt kötelző megadni!")));
    EXPECT_EQ(t.rows("idokoz"), 5);
}

// Answering Yes to the question after the save turns the window into an entry form for the next
// locker. The locker has been stored although close is false, and continued is what tells this
// apart from a refusal.
TEST(qav_element_edit, continuing_after_a_new_locker_keeps_what_is_shared)
{
    locker_edit t;
    ui::message_recorder rec;
    auto e = t.filled_new();
    e->ocim.hrsz = QStringLiteral("1234/5");
    rec.answer_next(ui::id_yes);
    const auto answer = e->adatmentes();
    EXPECT_FALSE(answer.close);
    EXPECT_TRUE(answer.continued);
    EXPECT_EQ(answer.to, qav_element_edit::focus::street);
    const int first = e->win_return();
    EXPECT_GT(first, 0);
    // The ids must be 0 for the next save to insert. Had the address, locker or period ids been
    // kept, the second save would overwrite the first locker's rows instead of adding its own.
    EXPECT_EQ(e->ocim.cimid, 0);
    EXPECT_EQ(e->element.value(QStringLiteral("id")).toInt(), 0);
    EXPECT_EQ(e->element.value(QStringLiteral("id_cim")).toInt(), 0);
    EXPECT_TRUE(e->ocim.uhsz.isEmpty());
    // The coordinates belong to one street address, so they are emptied together with the street.
    // The postcode, settlement part, hrsz and the flags are kept.
    EXPECT_EQ(e->ocim.koordtip, qav_koordtip_none);
    EXPECT_EQ(e->ocim.eov_x, 0);
    EXPECT_EQ(e->ocim.id_irszam, t.pc);
    EXPECT_EQ(e->ocim.varosresz, QStringLiteral("Belváros"));
    EXPECT_EQ(e->ocim.hrsz, QStringLiteral("1234/5"));
    EXPECT_TRUE(e->element.value(QStringLiteral("akadmentes")).toBool());
    ASSERT_EQ(e->nyitvatartas.size(), 5);
    for (const qav_idokoz_row& r : e->nyitvatartas)
        EXPECT_EQ(r.idokozid, 0);

    // The second locker: its own address, a copy of the periods; the result is the last id.
    e->ocim.uhsz = QStringLiteral("Fő utca 2.");
    rec.answer_next(ui::id_no);
    EXPECT_TRUE(e->adatmentes().close);
    const int second = e->win_return();
    EXPECT_GT(second, first);
    EXPECT_EQ(t.rows("cim"), 2);
    EXPECT_EQ(t.rows("hal_csomagautomata"), 2);
    // Goes through the second locker's own address, so these five rows are copies made for it and
    // not the first locker's periods.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz i JOIN hal_csomagautomata h ON h.id_cim = i.id_cim WHERE h.id = ?"),
                      {second}),
              5);
    // No coordinates were entered for the second address. That is accepted, and it is stored with
    // kind 0.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE uhsz = 'Fő utca 2.' AND koordtip = 0")), 1);
}

TEST(qav_element_edit, teszt_writes_nothing_and_closes)
{
    locker_edit t;
    ui::message_recorder rec;
    qaltin::testing::status_log status;
    // An empty argument list opens the window in qav_mode_teszt. The save then closes without
    // asking about further lockers, reports through the status line and leaves the result at 0.
    auto e = t.edit({});
    EXPECT_EQ(e->mode(), qav_mode_teszt);
    EXPECT_TRUE(e->nyitvatartas.isEmpty());
    e->ocim.uhsz = QStringLiteral("Fő utca 1.");
    const auto answer = e->adatmentes();
    EXPECT_TRUE(answer.close);
    EXPECT_EQ(e->win_return(), 0);
    ASSERT_EQ(status.seen.size(), 1);
    EXPECT_EQ(status.seen[0].first, QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)"));
    EXPECT_TRUE(status.seen[0].second);
    EXPECT_EQ(t.rows("cim") + t.rows("hal_csomagautomata"), 0);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(qav_element_edit, a_vanished_locker_is_shown_read_only)
{
    locker_edit t;
    ui::message_recorder rec(ui::id_no);
    const int id = t.saved_locker();
    rec.clear();
    // The missing id does not make open fail: it still returns 1, the default that edit expects,
    // and the trouble shows as a message and a read-only window.
    auto e = t.edit({qav_mode_modrec, id + 100});
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem találom az hálózat csomagautomaták között a módosítandó rekordot!\r\n"
                                       "Kérlek jelezd ezt a problémát a fejlesztőnek!\r\n"
                                       "Most a legelső rekordra állok, de ebből lépj ki az Esc gombbal.")));
    // QList::value returns a default-made entry when the list is empty, so a missing message fails
    // the comparison instead of stopping the run.
    EXPECT_EQ(rec.messages().value(0).title, QStringLiteral("Gond"));
    EXPECT_TRUE(e->read_only());
    // The first locker is shown, and a save writes nothing into it.
    EXPECT_EQ(e->element.value(QStringLiteral("id")).toInt(), id);
    EXPECT_EQ(e->ocim.uhsz, QStringLiteral("Fő utca 1."));
    // The window's copy can still be changed in the read-only state. Refusing must therefore
    // happen in the save, or the text meant for the vanished locker would land in the first one.
    e->ocim.uhsz = QStringLiteral("Más utca 9.");
    EXPECT_FALSE(e->adatmentes().close);
    EXPECT_EQ(e->win_return(), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE uhsz = 'Fő utca 1.'")), 1);
}

// The periods' reader: by day and opening time, a day without its `hetnap` row left out (and
// left alone by a save), address 0 empty, an unreadable table -1; the window that cannot read
// its periods says why and does not open.
TEST(qav_element_edit, period_reader)
{
    locker_edit t;
    ui::message_recorder rec(ui::id_no);
    const qint64 cim = t.put("cim", {{"id_irszam", t.pc}, {"uhsz", QStringLiteral("Fő utca 1.")}});
    const qint64 id = t.put("hal_csomagautomata", {{"id_halozat", t.h}, {"id_cim", cim}});
    // The rows go in out of order on purpose: Tuesday 13:00, Tuesday 8:30, Monday 10:00. The
    // reader must return Monday 10:00, Tuesday 8:30, Tuesday 13:00. The last two inserts, a day
    // code without a hetnap row and another address, must not appear, which leaves 3.
    t.put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "2"}, {"start_oo", 13}, {"stop_oo", 17}});
    t.put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "2"}, {"start_oo", 8}, {"start_pp", 30}, {"stop_oo", 12}});
    t.put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "1"}, {"start_oo", 10}, {"stop_oo", 11}});
    t.put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "8"}, {"start_oo", 1}, {"stop_oo", 2}});
    t.put("idokoz", {{"id_cim", cim + 1}, {"kod_hetnap", "1"}, {"start_oo", 1}, {"stop_oo", 2}});
    QList<qav_idokoz_row> rows;
    ASSERT_EQ(q_qav_nyitvatartas_fulllist(t.qav_dir(), int(cim), rows), 3);
    EXPECT_EQ(rows[0].nap, QStringLiteral("Hétfő"));
    EXPECT_EQ(rows[1].start_oo, 8);
    EXPECT_EQ(rows[1].start_pp, 30);
    EXPECT_EQ(rows[2].start_oo, 13);
    EXPECT_EQ(rows[2].nap_xml, QStringLiteral("kedd"));
    EXPECT_EQ(rows[2].id_cim, cim);
    // Address 0 stands for an address not saved yet. It gives 0 rows, which is distinct from the
    // -1 of a table that cannot be read.
    EXPECT_EQ(q_qav_nyitvatartas_fulllist(t.qav_dir(), 0, rows), 0);

    auto e = t.edit({qav_mode_modrec, int(id)});
    rec.answer_next(ui::id_yes);
    e->period_torol(0);
    EXPECT_TRUE(e->adatmentes().close);
    // The row of day 8 was never in the window's list, so the save must not take its absence for a
    // deletion.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz WHERE kod_hetnap = '8'")), 1);
    e->close();

    // Periods the window cannot read: it says why and does not open (-15), so that no save
    // adds periods beside stored ones it never showed.
    ASSERT_TRUE(t.db.exec(QStringLiteral("ALTER TABLE hetnap RENAME COLUMN nap_xml TO nap_xml_el")));
    rec.clear();
    t.edit({qav_mode_modrec, int(id)}, -15);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült beolvasni a nyitvatartási időket az idokoz táblából.\r\n"
                                       "Adatbázis-hiba: Az adatbázis táblájából hiányzik a(z) h.nap_xml mező.")))
        << (rec.messages().isEmpty() ? std::string("no box") : rec.messages().last().text.toStdString());
    // Put back so that the dropped idokoz table is the sole cause of the -1 below.
    ASSERT_TRUE(t.db.exec(QStringLiteral("ALTER TABLE hetnap RENAME COLUMN nap_xml_el TO nap_xml")));

    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TABLE idokoz")));
    EXPECT_EQ(q_qav_nyitvatartas_fulllist(t.qav_dir(), int(cim), rows), -1);
    EXPECT_TRUE(rows.isEmpty());
}

// "Töröl" over the period states, step by step on one day's rows: a stored Monday 08:00-12:00
// and a new Monday 12:00-16:00.
TEST(qav_element_edit, period_rows_by_state)
{
    const qav_edit_texts& texts = qav_edit_texts_first();
    // The last number is idokozid: 55 marks Monday morning as stored, 0 marks the afternoon as
    // new. The first closes at 12:00, exactly when the second opens, and the undo step below
    // depends on that shared minute.
    QList<qav_idokoz_row> rows = {{QStringLiteral("Hétfő"), 8, 0, 12, 0, QStringLiteral("hetfo"), QStringLiteral("1"), 7, 55},
                                  {QStringLiteral("Hétfő"), 12, 0, 16, 0, QString(), QStringLiteral("1"), 0, 0}};
    // The ids are the idokozid values expected in the whole list after the step. A null told means
    // that neither a message nor a status text may appear.
    struct step {
        const char* what;
        int at;
        int answer;
        qav_torol result;
        QList<int> ids;
        const char* told;
    };
    // The steps share one list and each starts from what the previous one left, so their order
    // matters. The stored row goes 55, -55 when confirmed, still -55 when the undo is refused,
    // then 55 again. The new row then disappears at once, and index 3 lies beyond the one row
    // left.
    const step steps[] = {
        {"stored, not confirmed", 0, ui::id_no, qav_torol::declined, {55, 0}, "Biztosan törölni szeretnéd ezt az időszakot?"},
        {"stored, confirmed", 0, ui::id_yes, qav_torol::marked, {-55, 0}, "Törlésre előjegyeztem az bejegyzést. Mentéskor lesz véglegesítve."},
        {"undo touching a new row", 0, ui::id_ok, qav_torol::refused, {-55, 0}, "Nem tudom a tervezett törlést visszavonni!\r\nÚgy tűnik, hogy már valamit beterveztél"},
        {"new row moved to 12:01, undo", -1, ui::id_ok, qav_torol::unmarked, {55, 0}, "Visszavontam a törlés előjegyezését."},
        {"new row", 1, ui::id_ok, qav_torol::removed, {55}, nullptr},
        {"empty place", 3, ui::id_ok, qav_torol::none, {55}, nullptr},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        ui::message_recorder rec(s.answer);
        int at = s.at;
        // -1 is not a position but a signal to this loop: move the new row's start from 12:00 to
        // 12:01 first, then press Töröl on row 0. With the shared minute gone, the rows no longer
        // touch and the deletion can be withdrawn.
        if (at < 0) {
            rows[1].start_pp = 1;
            at = 0;
        }
        EXPECT_EQ(qav_nyitvatartas_torol(rows, at, texts), s.result);
        QList<int> ids;
        for (const qav_idokoz_row& r : rows)
            ids << r.idokozid;
        EXPECT_EQ(ids, s.ids);
        if (s.told) {
            EXPECT_TRUE(rec.saw(QString::fromUtf8(s.told)));
        } else {
            EXPECT_TRUE(rec.messages().isEmpty() && rec.statuses().isEmpty());
        }
    }
    EXPECT_EQ(qav_live_periods(rows), 1);
    // The other generation's windows ask in their own words.
    rows[0].idokozid = 55;
    ui::message_recorder rec(ui::id_yes);
    qav_nyitvatartas_torol(rows, 0, qav_edit_texts_second());
    EXPECT_TRUE(rec.saw(QStringLiteral("Biztosan töröljem ezt az időszakot?")));
}

// The opening refuses with its code and message; the database it found is handed back as it
// was: opened and closed again when none was open, left open and current when it was.
TEST(qav_element_edit, opening_refusals_and_the_database_handed_back)
{
    locker_edit t;
    ui::message_recorder rec;
    // The workspace is one shared instance, so a database left open or made current by a window
    // would still be seen after that window has gone.
    auto& ws = shell::dbc_workspace::instance();
    {
        auto e = t.edit({qav_mode_newrec, int(t.h)});
        EXPECT_TRUE(qav_dbc_is_open(t.env));
        EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("ew_idokoz")));
        // A second window finds the aliases in use.
        rec.clear();
        // The refusal must not disturb the first window, which still owns the aliases. The
        // database is closed when e leaves this block.
        t.edit({qav_mode_newrec, int(t.h)}, -11);
        EXPECT_TRUE(rec.saw(QStringLiteral("Valami használja az 'ew_irszam' munkaterületet, ezért újból nem tudom megnyitni.\nEzért most nem folytatom.")));
    }
    EXPECT_FALSE(qav_dbc_is_open(t.env)) << "opened by the window, closed by it";
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("ew_irszam")));

    // Open and current before: so after.
    ASSERT_GE(dbc_qav_open(&t.env, QStringLiteral("xx_")), 0);
    const QString path = ws.current()->path;
    t.edit({qav_mode_newrec, int(t.h)})->close();
    ASSERT_NE(ws.current(), nullptr);
    EXPECT_EQ(ws.current()->path, path);
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("xx_cim")));
    qav_dbc_close(t.env);

    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TABLE orszag")));
    rec.clear();
    t.edit({qav_mode_newrec, int(t.h)}, -13);
    EXPECT_TRUE(rec.saw(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a \ncím és/vagy ahhoz szorosan csatlakozó tábla/táblák.\nEzért most nem folytatom.")));

    // Points to a directory that does not exist, so the database itself is missing. This is
    // reported as -12, separately from the -13 of a database that lacks one of the address tables.
    t.ctx.radioenv.qav_dir_data = t.ctx.radioenv.qav_dir_data + QStringLiteral("nincs/");
    rec.clear();
    t.edit({qav_mode_newrec, int(t.h)}, -12);
    EXPECT_TRUE(rec.saw(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!\nEzért most nem folytatom.")));
    EXPECT_FALSE(qav_dbc_is_open(t.env));
}

// A typed box cleaned, read and judged against its range (bounds included).
TEST(qav_koord, boxes_cleaned_and_judged)
{
    // One typed text with the text the box shows after cleaning, the number read from it and
    // whether that number is accepted.
    struct box {
        qav_koord_field f;
        const char* typed;
        const char* shown;
        double value;
        bool accepted;
    };
    // In " 65a0 000,5,1 " the spaces and the letter go, the first comma becomes the point and the
    // second is dropped, giving 650000.51. Points that were typed are all kept, so "650.000.5"
    // reads as 650 and falls outside the range. A minus sign is dropped. Empty and 0 are accepted
    // as no coordinate given.
    const box boxes[] = {
        {qav_koord_field::wgs_lati, "47,5", "47.5", 47.5, true},
        {qav_koord_field::wgs_longi, "-18,5", "18.5", 18.5, true},
        {qav_koord_field::eov_x, "", "", 0, true},
        {qav_koord_field::eov_x, "   ", "", 0, true},
        {qav_koord_field::eov_x, "0", "0", 0, true},
        {qav_koord_field::eov_y, " 65a0 000,5,1 ", "650000.51", 650000.51, true},
        {qav_koord_field::eov_y, "650.000.5", "650.000.5", 650, false},
        {qav_koord_field::eov_x, "500000", "500000", 500000, false},
        {qav_koord_field::eov_x, "43768.9", "43768.9", 43768.9, true},
        {qav_koord_field::eov_x, "43768.89", "43768.89", 43768.89, false},
        {qav_koord_field::eov_y, "937507.3", "937507.3", 937507.3, true},
        {qav_koord_field::wgs_lati, "48.585235", "48.585235", 48.585235, false},
        {qav_koord_field::wgs_longi, "16.113308", "16.113308", 16.113308, true},
        {qav_koord_field::wgs_longi, "22.89812", "22.89812", 22.89812, false},
    };
    for (const box& b : boxes) {
        SCOPED_TRACE(b.typed);
        const qav_koord_entry e = qav_koord_clean(b.f, QString::fromUtf8(b.typed));
        EXPECT_EQ(e.text, QString::fromUtf8(b.shown));
        EXPECT_DOUBLE_EQ(e.value, b.value);
        EXPECT_EQ(e.accepted, b.accepted);
    }
    // The warning prints its limits with eight decimals for both systems, while the box text
    // further down uses four for EOV and eight for WGS84.
    EXPECT_EQ(qav_koord_warning(qav_koord_field::eov_x),
              QStringLiteral("A megadott érték helytelen Magyaroszágon!\r\nAz EOV X értéknek [ 43768.90000000 ... 362939.10000000 ] "
                             "között kell lennie.\r\nAdja meg a helyes értéket még a mentés előtt!"));
    EXPECT_TRUE(qav_koord_warning(qav_koord_field::wgs_lati).contains(QStringLiteral("\r\n   /Az északi féltekéhez tartozik a pozitív érték./\r\n")));
    EXPECT_TRUE(qav_koord_warning(qav_koord_field::wgs_longi).contains(QStringLiteral("A hosszúsági értéknek [ 16.11330800 ... 22.89811900 ]")));
    EXPECT_EQ(qav_koord_text(qav_koord_field::eov_y, 650000.5), QStringLiteral("650000.5000"));
    EXPECT_EQ(qav_koord_text(qav_koord_field::wgs_longi, 18.5), QStringLiteral("18.50000000"));
    EXPECT_EQ(qav_koord_text(qav_koord_field::wgs_longi, 0), QString());
}

// The save's rule: a kind with values needs both in range and clears the other pair; no
// values, no kind; a kind without its own values leaves everything.
TEST(qav_koord, the_save_rule)
{
    // An address before the save rule and what it must be afterwards. The kinds are 0 for none, 1
    // for EOV and 2 for WGS84.
    struct address {
        int kind;
        double x, y, lat, lon;
        qav_koord_refusal refusal;
        int kind_after;
        double x_after, lat_after;
    };
    // With both pairs filled, the kind decides which survives: kind 1 keeps 240000 and sets the
    // latitude to 0, kind 2 does the reverse. One value without its partner is refused and left as
    // typed. All zeros turn the kind into 0, but kind 2 with just EOV values keeps both the kind
    // and the 240000.
    const address cases[] = {
        {1, 240000, 650000, 47.5, 19, qav_koord_refusal::none, 1, 240000, 0},
        {2, 240000, 650000, 47.5, 19, qav_koord_refusal::none, 2, 0, 47.5},
        {1, 500000, 650000, 0, 0, qav_koord_refusal::eov, 1, 500000, 0},
        {1, 240000, 0, 0, 0, qav_koord_refusal::eov, 1, 240000, 0},
        {2, 0, 0, 47.5, 0, qav_koord_refusal::wgs84, 2, 0, 47.5},
        {1, 0, 0, 0, 0, qav_koord_refusal::none, 0, 0, 0},
        {2, 0, 0, 0, 0, qav_koord_refusal::none, 0, 0, 0},
        {2, 240000, 650000, 0, 0, qav_koord_refusal::none, 2, 240000, 0},
        {0, 0, 0, 47.5, 19, qav_koord_refusal::none, 0, 0, 47.5},
    };
    for (const address& a : cases) {
        SCOPED_TRACE(::testing::Message() << a.kind << " " << a.x << " " << a.y << " " << a.lat << " " << a.lon);
        ui::message_recorder rec;
        qav_cim_record c;
        c.koordtip = a.kind;
        c.eov_x = a.x;
        c.eov_y = a.y;
        c.wgs_lati = a.lat;
        c.wgs_longi = a.lon;
        // The rule changes c itself, so the comparisons below must come after this call. A refusal
        // shows exactly one message, and a pass shows none.
        EXPECT_EQ(qav_koord_save_rule(c), a.refusal);
        EXPECT_EQ(c.koordtip, a.kind_after);
        EXPECT_EQ(c.eov_x, a.x_after);
        EXPECT_EQ(c.wgs_lati, a.lat_after);
        EXPECT_EQ(rec.messages().size(), a.refusal == qav_koord_refusal::none ? 0 : 1);
        if (a.refusal != qav_koord_refusal::none) {
            EXPECT_EQ(rec.messages().value(0).title, QStringLiteral("Adat probléma"));
        }
    }
}

// Through the window's copies: a box left outside its range warns and keeps its value; valid EOV
// after typed WGS84 values stores the WGS84 pair as 0.
TEST(qav_element_edit, coordinates_through_the_window)
{
    locker_edit t;
    ui::message_recorder rec(ui::id_no);
    auto e = t.filled_new();
    e->ocim.koordtip = qav_koordtip_wgs84;
    EXPECT_EQ(e->koord_left(qav_koord_field::wgs_lati, QStringLiteral("47,5")), QStringLiteral("47.5"));
    e->koord_left(qav_koord_field::wgs_longi, QStringLiteral("19"));
    EXPECT_TRUE(rec.messages().isEmpty());
    e->ocim.koordtip = qav_koordtip_eov;
    // Leaving the box warns but does not reject: the text comes back unchanged and 500000 is kept
    // in the address. It is the save that stops on it, so the value has to be corrected before
    // adatmentes can close.
    EXPECT_EQ(e->koord_left(qav_koord_field::eov_x, QStringLiteral("500000")), QStringLiteral("500000"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Adatbeviteli hiba"));
    EXPECT_EQ(rec.messages()[0].code, ui::msg_info);
    EXPECT_TRUE(rec.saw(QStringLiteral("Az EOV X értéknek [ 43768.90000000 ... 362939.10000000 ] között kell lennie.")));
    EXPECT_EQ(e->ocim.eov_x, 500000);
    EXPECT_FALSE(e->adatmentes().close);
    EXPECT_TRUE(rec.saw(QStringLiteral("Ha megadja a koordinátát, akkor")));
    e->koord_left(qav_koord_field::eov_x, QStringLiteral("240000"));
    EXPECT_TRUE(e->adatmentes().close);
    // The WGS84 pair of 47.5 and 19 was valid when typed, but the kind at the save is EOV, so both
    // are stored as 0.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE koordtip = 1 AND eov_x = 240000 AND wgs_lati = 0 AND wgs_longi = 0")), 1);
}

TEST(qav_element_edit, missing_element_table)
{
    locker_edit t;
    ui::message_recorder rec;
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TABLE hal_csomagautomata")));
    // The refusal comes after the database has been opened to look for the table, so the window
    // must also close it again on this path.
    t.edit({qav_mode_newrec, int(t.h)}, -14);
    EXPECT_TRUE(rec.saw(QStringLiteral("hiányzik a(z) 'hal_csomagautomata' tábla.")));
    EXPECT_FALSE(qav_dbc_is_open(t.env));
}

}  // namespace
