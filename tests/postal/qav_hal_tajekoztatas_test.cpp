// The closure notices without their widgets: the editor's checks in their order from a new
// notice, the time boxes, the rewrite of a notice in one transaction (new ids, the stored
// notice kept whole by a failure, the continuation's own address copies, several substitute
// addresses each kept), the picking rules, the list's descriptions of every substitute kind,
// and the deletes that take the network entry with the last notice.

#include "qav_list_support.h"

#include "postal/notices/qav_hal_tajekoztatas.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_edit_program;

namespace {

// Shared setting for the editor tests: one provider's network with a post office and a mobile
// route, ready to be closed. The members are initialised in declaration order and read one another
// (office needs offices and office_cim, route needs office), so reordering them would store ids
// that are not set yet.
struct notices : qav_edit_program {
    // The standing answer to a question box is yes. A test that needs another answer queues it
    // with answer_next before the call that asks.
    ui::message_recorder rec{ui::id_yes};
    // The network entry the notices hang on: category 1, kind 8 in kod_heltip. The other networks
    // here differ in that second code, so post offices and routes belong to entries of their own.
    qint64 h = network("1", "8");
    qint64 offices = network("1", "2");
    qint64 office_cim = put("cim", {{"id_irszam", pc}, {"uhsz", QStringLiteral("Kárász u. 1.")}});
    qint64 office = put("hal_allandohely", {{"id_halozat", offices}, {"id_cim", office_cim}, {"hely_neve", QStringLiteral("Szeged 1")}});
    // The route number keeps its leading blanks on purpose: the list test expects it back as
    // "Járat:M7", so it pins the trimming.
    qint64 route = put("hal_mobilposta", {{"id_halozat", network("1", "4")}, {"id_allandohely", office}, {"jaratszam", "  M7"}});

    // Opens an editor and checks the code start gives: 1 when it opens, a negative code such as
    // -13 or -15 when it refuses. EXPECT does not stop the test, so the editor is returned even
    // after a refusal.
    std::unique_ptr<qav_hal_tajekoztatas_edit> edit(const QVariantList& args, int expect = 1)
    {
        auto e = std::make_unique<qav_hal_tajekoztatas_edit>(ctx.radioenv, ctx.cur_user);
        EXPECT_EQ(e->start(args), expect);
        return e;
    }
    // The third argument depends on the mode: the network's id for a new record, as here, but the
    // notice's own id with qav_mode_modrec.
    std::unique_ptr<qav_hal_tajekoztatas_edit> new_notice() { return edit({QStringLiteral("1"), qav_mode_newrec, int(h)}); }
    // The texts filled, a post office and a route closed.
    void fill(qav_hal_tajekoztatas_edit& e)
    {
        // The dates, times and kind are left as start set them, so a filled notice passes the
        // checks on its default period.
        e.set("akadalyoka", QStringLiteral("Felújítás"));
        e.set("kiterjedes", QStringLiteral("Levél"));
        e.set("tajmod", QStringLiteral("Kifüggesztés"));
        // The first argument of add_element picks the side: false for the closed places
        // (helysitett), true for the substitutes (helysito).
        EXPECT_TRUE(e.add_element(false, QStringLiteral("hal_allandohely"), int(office)));
        EXPECT_TRUE(e.add_element(false, QStringLiteral("hal_mobilposta"), int(route)));
    }
    // The other address through its dialog, with Monday 8:00-12:00.
    void other_address(qav_hal_tajekoztatas_edit& e, const QString& street = QStringLiteral("Tisza L. krt. 2."))
    {
        // The dialog works on the editor it is given. The ASSERT macros return from the function
        // they stand in, which is why this helper must stay void; after a failed one the calling
        // test goes on, marked as failed.
        qav_hal_tajekoztatas_get_egyebcim d(e);
        d.open();
        ASSERT_TRUE(d.take_irszam(int(pc)));
        d.uhsz() = street;
        ASSERT_TRUE(d.ok().accepted);
        // The 1 is not the id of a cim row. The address exists just in the editor until the save,
        // which writes it and stores the new row's id in id_tipus.
        ASSERT_TRUE(e.add_element(true, qav_notice_cim, 1));
        // The four numbers are start hour, start minute, stop hour and stop minute, and the list
        // holds day codes: {8, 0, 12, 0} on day "1" is saved as start_oo 8, stop_oo 12, kod_hetnap
        // '1'.
        ASSERT_TRUE(qav_timedef_beallitas(&e.nyitvatartas, {8, 0, 12, 0}, {QStringLiteral("1")}));
    }
    // Returns the first value of the query as a number, so the tests use it to fetch an id as well
    // as to count rows.
    qint64 n(const QString& sql, const QVariantList& binds = {}) const { return count(sql, binds); }
    // A stored notice of the network that closes the post office; its id.
    qint64 stored_notice() const
    {
        // Written straight to the tables, past the editor and its checks, so a test can start from
        // a stored state the dialogs would not produce. No substitute is linked: id_helyett is not
        // given.
        const qint64 id = put("hal_tajekoztatas", {{"id_halozat", h}, {"datum_tol", QDate(2026, 1, 5)}, {"ido_tol", "08:00:00"},
                                                   {"datum_ig", QDate(2026, 1, 9)}, {"ido_ig", "16:00:00"}, {"akadalytip", "Tervezett"},
                                                   {"akadalyoka", "x"}, {"kiterjedes", "y"}, {"tajmod", "z"}});
        // One table holds both sides of a notice: helysitett marks a closed place, helysito a
        // substitute.
        put("hal_tajekoztatas_helyettes", {{"id_haltaj", id}, {"helysitett", true}, {"tipus", "hal_allandohely"}, {"id_tipus", office}});
        return id;
    }
};

// Starts from a notice that would pass and spoils one thing per case, so the message that appears
// belongs to that change alone.
TEST(qav_hal_tajekoztatas, checks_of_a_new_notice_in_their_order)
{
    struct check_case {
        const char* name;
        // Runs after fill, so it sees a complete notice and may add to it before spoiling it.
        std::function<void(notices&, qav_hal_tajekoztatas_edit&)> change;
        QString message;  // empty: every check passes
    };
    const QDate today = QDate::currentDate();
    const QList<check_case> cases = {
        {"nothing closed", [](notices&, qav_hal_tajekoztatas_edit& e) { e.helysitett.clear(); },
         QStringLiteral("Nem adott meg egyetlen kieső szolgáltatói helyet sem!")},
        {"address without street", [](notices& t, qav_hal_tajekoztatas_edit& e) {
             // A valid address has to be in place first; then its street is cut to two characters
             // behind the dialog's back, which shows that the editor checks the address again by
             // itself.
             t.other_address(e);
             e.ocim.uhsz = QStringLiteral("ab");
         }, QStringLiteral("Helytelen cím adat!  (Rossz a település hivatkozás vagy az utca házszám mező.)")},
        {"all periods marked", [](notices& t, qav_hal_tajekoztatas_edit& e) {
             t.other_address(e);
             // The rows stay in the list, but an idokozid of -5 marks them as not counting: a list
             // made up of marked rows is treated like an address without opening hours.
             for (qav_idokoz_row& r : e.nyitvatartas)
                 r.idokozid = -5;
         }, QStringLiteral("Nincs megadva a helyettesítő cím nyitvatartási ideje!")},
        {"no end date", [](notices&, qav_hal_tajekoztatas_edit& e) { e.set("datum_ig", QDate()); },
         QStringLiteral("Mindkét dátumot meg kell adni!")},
        {"start after end", [today](notices&, qav_hal_tajekoztatas_edit& e) { e.set("datum_tol", today.addDays(8)); },
         QStringLiteral("A kezdő dátum értékének a befejezőtől kisebbnek kell lennie!")},
        {"same day and time", [today](notices&, qav_hal_tajekoztatas_edit& e) {
             // Moving the end to today puts both dates on one day. The start time is still the
             // default 00:00:00, so the two moments become equal.
             e.set("datum_ig", today);
             e.set("ido_ig", QStringLiteral("00:00:00"));
         }, QStringLiteral("A kezdő és befejező időpont nem lehet azonos érték!")},
        {"later start that day", [today](notices&, qav_hal_tajekoztatas_edit& e) {
             e.set("datum_ig", today);
             // One minute is enough: on the same day 10:00 to 09:59 is refused.
             e.set("ido_tol", QStringLiteral("10:00:00"));
             e.set("ido_ig", QStringLiteral("09:59:00"));
         }, QStringLiteral("A kezdő időponthoz képest a befejező időpontnak későbbinek kell lennie!")},
        {"23:00 to 01:00 next day", [today](notices&, qav_hal_tajekoztatas_edit& e) {
             // The times are compared when both dates are the same day. Here the end is a day
             // later, so 01:00 may follow 23:00 and the notice is accepted.
             e.set("datum_ig", today.addDays(1));
             e.set("ido_tol", QStringLiteral("23:00:00"));
             e.set("ido_ig", QStringLiteral("01:00:00"));
         }, QString()},
        {"no kind", [](notices&, qav_hal_tajekoztatas_edit& e) { e.set("akadalytip", QString()); },
         QStringLiteral("Az akadályoztatás típusát ki kell választani!")},
        {"no informing mode", [](notices&, qav_hal_tajekoztatas_edit& e) { e.set("tajmod", QStringLiteral("  ")); },
         QStringLiteral("A tájékoztatás módját ki kell tölteni!")},
    };
    // A new fixture per case gives each one its own tables and recorder, so the row count of zero
    // below cannot be disturbed by an earlier case.
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        notices t;
        auto e = t.new_notice();
        // The defaults of a new notice are part of what is tested, because the cases count on
        // them: a start at today plus 8 days is wrong just because the end is today plus 7.
        EXPECT_EQ(e->date("datum_tol"), today);
        EXPECT_EQ(e->date("datum_ig"), today.addDays(7));
        EXPECT_EQ(e->text("ido_tol"), QStringLiteral("00:00:00"));
        EXPECT_EQ(e->text("ido_ig"), QStringLiteral("23:59:00"));
        EXPECT_EQ(e->text("akadalytip"), QStringLiteral("Tervezett"));
        t.fill(*e);
        c.change(t, *e);
        // Drops whatever boxes the preparation raised, so that the count below covers the check
        // alone.
        t.rec.clear();
        // The result is empty when the checks pass and holds a value when one refuses.
        const auto refused = e->adatellenorzes();
        if (c.message.isEmpty()) {
            EXPECT_FALSE(refused.has_value());
            EXPECT_TRUE(t.rec.messages().isEmpty());
            continue;
        }
        ASSERT_TRUE(refused.has_value());
        // Exactly one box: the checks stop at the first one that fails and do not pile up
        // messages.
        ASSERT_EQ(t.rec.messages().size(), 1);
        EXPECT_EQ(t.rec.messages()[0].text, c.message);
        // A refusal writes nothing.
        EXPECT_FALSE(e->save().close);
        EXPECT_EQ(t.rows("hal_tajekoztatas"), 0);
    }
}

// Checks the conversion of a typed time first by itself, then through a save and a reload, so that
// a time accepted by the box is also known to survive the table.
TEST(qav_hal_tajekoztatas, time_boxes_take_hours_and_minutes_and_store_seconds)
{
    struct time_case {
        QString typed;
        // The stored form has two digits per part and seconds of 00, whatever was typed.
        QString stored;  // empty: refused
        QString message;
    };
    // 24 and 60 are the first values past their ranges. A blank hour counts as zero, so "  :30"
    // gives 00:30:00, and single digits are padded, so "7 :5 " gives 07:05:00.
    const QList<time_case> cases = {
        {QStringLiteral("24:00"), QString(), QStringLiteral("Az óra értéknek [0...23] tartományba kell esnie!")},
        {QStringLiteral("12:60"), QString(), QStringLiteral("A perc értéknek [0...59] tartományba kell esnie!")},
        {QStringLiteral("  :30"), QStringLiteral("00:30:00"), QString()},
        {QStringLiteral("7 :5 "), QStringLiteral("07:05:00"), QString()},
        {QStringLiteral("23:59"), QStringLiteral("23:59:00"), QString()},
    };
    for (const time_case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ui::message_recorder rec;
        const auto got = qav_notice_time_left(c.typed);
        // A refusal comes back as an empty optional, which value_or turns into the empty text that
        // the table uses for it.
        EXPECT_EQ(got.value_or(QString()), c.stored);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(rec.messages().isEmpty());
        } else {
            ASSERT_EQ(rec.messages().size(), 1);
            // Just the beginning is compared; the message may go on after it.
            EXPECT_TRUE(rec.messages()[0].text.startsWith(c.message));
        }
    }
    // A blank hour with minute 30 is saved and read back as 00:30:00.
    notices t;
    auto e = t.new_notice();
    t.fill(*e);
    // The optional may be dereferenced here because the table above holds the same input as an
    // accepted one.
    e->set("ido_tol", *qav_notice_time_left(QStringLiteral("  :30")));
    // After a new notice is stored the save asks whether to go on with another. Without this no,
    // the standing yes would keep the window open and close would be false.
    t.rec.answer_next(ui::id_no);
    ASSERT_TRUE(e->save().close);
    // win_return gives the id of the saved notice and has to be read before the editor is
    // destroyed on the next line.
    const int saved = e->win_return();
    e.reset();
    // Read from the database file itself and not through the editor, so the stored text is checked
    // apart from the way the editor loads it.
    EXPECT_EQ(qaltin::testing::qav_value(t.qav_file(), QStringLiteral("SELECT ido_tol FROM hal_tajekoztatas WHERE id = ?"), {saved}).toString(), QStringLiteral("00:30:00"));
    auto back = t.edit({QStringLiteral("1"), qav_mode_modrec, saved});
    EXPECT_EQ(back->text("ido_tol"), QStringLiteral("00:30:00"));
}

// Follows one notice through three saves: the first as new, the second broken off in the middle,
// the third a successful retry from the same editor.
TEST(qav_hal_tajekoztatas, save_rewrites_the_notice_whole)
{
    notices t;
    // Kept outside the block because the editor is destroyed at its end while the id is needed by
    // the later steps.
    int first = 0;
    {
        auto e = t.new_notice();
        t.fill(*e);
        t.other_address(*e);
        t.rec.answer_next(ui::id_no);
        ASSERT_TRUE(e->save().close);
        first = e->win_return();
    }
    ASSERT_GT(first, 0);
    // Three rows: the closed post office, the closed route and the substitute address.
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM hal_tajekoztatas_helyettes WHERE id_haltaj = ?"), {first}), 3);
    // The notice and its substitute point at each other: id_haltaj leads from the row to the
    // notice, id_helyett from the notice to the substitute's helyettid.
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM hal_tajekoztatas t JOIN hal_tajekoztatas_helyettes s ON s.helyettid = "
                                 "t.id_helyett WHERE t.id = ? AND s.helysito AND s.tipus = 'cim'"),
                  {first}),
              1);
    // A single cim row exists among the notice's places, so the query gives its id. It is kept to
    // prove later that this very address row was replaced.
    const qint64 cim = t.n(QStringLiteral("SELECT id_tipus FROM hal_tajekoztatas_helyettes WHERE tipus = 'cim'"));
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM cim WHERE cimid = ? AND uhsz = 'Tisza L. krt. 2.'"), {cim}), 1);
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim = ? AND kod_hetnap = '1' AND start_oo = 8 AND stop_oo = 12"), {cim}),
              1);

    // A failure at the new notice row keeps the stored notice whole.
    {
        auto e = t.edit({QStringLiteral("1"), qav_mode_modrec, first});
        ASSERT_EQ(e->helysitett.size(), 2);
        ASSERT_EQ(e->helysito.size(), 1);
        EXPECT_EQ(e->helysito[0].description, QStringLiteral("Cím: Szeged, Tisza L. krt. 2."));
        EXPECT_EQ(e->nyitvatartas.size(), 1);
        // The failure strikes at the insert of the new notice row, with the old notice still
        // stored. Whatever the save did before that point has to be undone, which the three counts
        // below confirm.
        t.fail_on("hal_tajekoztatas", "BEFORE INSERT");
        t.rec.clear();
        EXPECT_FALSE(e->save().close);
        EXPECT_TRUE(t.rec.saw(QStringLiteral("Nem sikerült elmenteni a hálózat tájékoztatás adatait")));
        EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM hal_tajekoztatas WHERE id = ?"), {first}), 1);
        EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM hal_tajekoztatas_helyettes WHERE id_haltaj = ?"), {first}), 3);
        EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim = ?"), {cim}), 1);
        // Lifts the failure but keeps the editor open: its lists must have come through the failed
        // save unchanged for the retry to write three rows again.
        t.no_failure();
        // The retry rewrites it under new ids.
        ASSERT_TRUE(e->save().close);
        // No answer was queued and the standing one is yes, yet the save closed the window:
        // changing a stored notice does not lead on to a further one.
        const int second = e->win_return();
        EXPECT_NE(second, first);
        EXPECT_EQ(t.rows("hal_tajekoztatas"), 1);
        EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM hal_tajekoztatas_helyettes WHERE id_haltaj = ?"), {second}), 3);
        // The address belongs to the notice alone, so the rewrite deletes the old row together
        // with its opening hours and writes a copy under a new id.
        EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM cim WHERE cimid = ?"), {cim}), 0);
        EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim = ?"), {cim}), 0);
        // The join goes from the new notice to its own address, so hours left at the old address
        // id would not be counted.
        EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM idokoz i JOIN hal_tajekoztatas_helyettes s ON s.id_tipus = i.id_cim "
                                     "AND s.tipus = 'cim' WHERE s.id_haltaj = ?"),
                      {second}),
                  1);
    }
    qaltin::testing::expect_no_orphans(t.db);
}

// If two notices shared one cim row, deleting or rewriting the first would take the address away
// from the second. The test therefore saves twice from one window and compares the ids.
TEST(qav_hal_tajekoztatas, continuation_gives_each_notice_its_own_address)
{
    notices t;
    auto e = t.new_notice();
    t.fill(*e);
    t.other_address(*e);
    // The yes keeps the window open: the save reports continued instead of close, although the
    // first notice is already stored.
    t.rec.answer_next(ui::id_yes);
    const auto a = e->save();
    EXPECT_FALSE(a.close);
    EXPECT_TRUE(a.continued);
    const int first = e->win_return();
    // The dates are cleared for the next notice, while the texts, places and address stay. That is
    // why setting two dates is enough for the second save.
    EXPECT_FALSE(e->date("datum_tol").isValid());
    e->set("datum_tol", QDate::currentDate());
    e->set("datum_ig", QDate::currentDate().addDays(3));
    t.rec.answer_next(ui::id_no);
    ASSERT_TRUE(e->save().close);
    EXPECT_NE(e->win_return(), first);
    EXPECT_EQ(t.rows("hal_tajekoztatas"), 2);
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(DISTINCT id_tipus) FROM hal_tajekoztatas_helyettes WHERE tipus = 'cim'")), 2);
    // One opening period was entered and two are stored, one at each copy of the address.
    EXPECT_EQ(t.rows("idokoz"), 2);
}

// The rows are put in directly because the window stops offering a further substitute once an
// address is chosen. A stored notice may still hold several, and the rewrite must not merge them.
TEST(qav_hal_tajekoztatas, every_substitute_address_keeps_its_own_on_the_rewrite)
{
    notices t;
    const qint64 id = t.stored_notice();
    QList<qint64> cims;
    for (const char* street : {"Első utca 1.", "Második utca 2."}) {
        cims << t.put("cim", {{"id_irszam", t.pc}, {"uhsz", QString::fromUtf8(street)}});
        // The stop hour tells the addresses apart. The id is appended first, so size() is 1 and
        // then 2, giving 11 for the first street and 12 for the second.
        t.put("idokoz", {{"id_cim", cims.last()}, {"kod_hetnap", "2"}, {"start_oo", 9}, {"stop_oo", cims.size() + 10}});
        t.put("hal_tajekoztatas_helyettes", {{"id_haltaj", id}, {"helysito", true}, {"tipus", "cim"}, {"id_tipus", cims.last()}});
    }
    auto e = t.edit({QStringLiteral("1"), qav_mode_modrec, int(id)});
    ASSERT_EQ(e->helysito.size(), 2);
    EXPECT_EQ(e->helysito[1].description, QStringLiteral("Cím: Szeged, Második utca 2."));
    ASSERT_TRUE(e->save().close);
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM cim WHERE uhsz = 'Első utca 1.'")), 1);
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM cim WHERE uhsz = 'Második utca 2.'")), 1);
    // Looks for the stop hour 12 under the second street: if the rewrite mixed up the periods,
    // this pair would be missing.
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM idokoz i JOIN cim c ON c.cimid = i.id_cim WHERE c.uhsz = 'Második utca 2.' "
                                 "AND i.stop_oo = 12")),
              1);
    // Both old address rows must be gone, so the counts above come from new copies and not from
    // rows left in place.
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM cim WHERE cimid IN (?, ?)"), {cims[0], cims[1]}), 0);
}

TEST(qav_hal_tajekoztatas, a_vanished_address_or_notice_is_not_saved)
{
    notices t;
    auto e = t.new_notice();
    t.fill(*e);
    t.other_address(*e);
    t.rec.answer_next(ui::id_no);
    ASSERT_TRUE(e->save().close);
    const int id = e->win_return();
    e.reset();
    // The address is deleted after the editor has closed, leaving the notice with an id_tipus that
    // leads nowhere.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM cim WHERE uhsz = 'Tisza L. krt. 2.'")));
    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
    // The editor still opens and shows a placeholder for the lost address; it is the save that
    // refuses. value(0) yields an empty entry if the list is empty, so the comparison fails
    // without a crash.
    EXPECT_EQ(m->helysito.value(0).description, QStringLiteral("!!! nincs adat !!!"));
    t.rec.clear();
    EXPECT_FALSE(m->save().close);
    EXPECT_TRUE(t.rec.saw(QStringLiteral("Helytelen cím adat!  (Rossz a település hivatkozás vagy az utca házszám mező.)")));
    // A "ModRec" on a notice that is gone shows another read-only: its save writes nothing.
    m.reset();
    // No notice has this id, since just one is stored. The start is still expected to give 1: the
    // window opens, but locked.
    auto gone = t.edit({QStringLiteral("1"), qav_mode_modrec, id + 100});
    EXPECT_TRUE(gone->read_only());
    EXPECT_FALSE(gone->save().close);
    EXPECT_EQ(t.rows("hal_tajekoztatas"), 1);
    EXPECT_EQ(t.n(QStringLiteral("SELECT id FROM hal_tajekoztatas")), id);
}

TEST(qav_hal_tajekoztatas, test_mode_and_a_worker_without_rights_write_nothing)
{
    notices t;
    {
        // Without arguments the editor runs in test mode with category 1. Its save closes the
        // window as a real one would, but leaves a status line in place of the database write.
        auto e = t.edit({});
        EXPECT_EQ(e->category(), QStringLiteral("1"));
        t.fill(*e);
        EXPECT_TRUE(e->save().close);
        EXPECT_TRUE(t.rec.statuses().contains(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)")));
    }
    // The rights are lowered before the editor is made, because its constructor is handed
    // cur_user.
    t.ctx.cur_user.jog = 1;
    auto e = t.new_notice();
    t.fill(*e);
    t.rec.clear();
    EXPECT_FALSE(e->save().close);
    EXPECT_EQ(t.rec.messages().value(0).text, QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"));
    // Both halves share one fixture, so these zero counts also prove that the test mode save above
    // wrote nothing.
    EXPECT_EQ(t.rows("hal_tajekoztatas"), 0);
    EXPECT_EQ(t.rows("hal_tajekoztatas_helyettes"), 0);
}

TEST(qav_hal_tajekoztatas, picking_refuses_duplicates_and_uses_the_networks_provider)
{
    notices t;
    const qint64 other = t.company(QStringLiteral("Másik Kft."), 2);
    // The program's default provider is set to a different company, so the picker's answer shows
    // whether it follows the default or the owner of the network. It must be the owner.
    t.ctx.radioenv.qav_defszolgaltatocegid = int(other);
    const qint64 tp = t.put("hal_tampont", {{"id_halozat", t.network("1", "3")}, {"id_allandohely", t.office}, {"jaratszam", "T1"}});
    auto e = t.new_notice();
    EXPECT_EQ(e->picker_provider(), int(t.ceg));
    EXPECT_TRUE(e->has_choice(QStringLiteral("hal_tampont")));
    t.rec.clear();
    // has_choice also speaks: when the provider has no element of the kind it returns false and
    // says so in a box.
    EXPECT_FALSE(e->has_choice(QStringLiteral("hal_csomagautomata")));
    EXPECT_TRUE(t.rec.saw(QStringLiteral("A szolgáltatóhoz tartozó csomagautomata még nem került rögzítésre")));
    EXPECT_TRUE(e->add_element(false, QStringLiteral("hal_tampont"), int(tp)));
    EXPECT_EQ(e->helysitett[0].description, QStringLiteral("Járat: T1  (Posta: Szeged 1)"));
    t.rec.clear();
    // The same element is refused on the other side too: a place cannot be closed and stand in as
    // the substitute in one notice.
    EXPECT_FALSE(e->add_element(true, QStringLiteral("hal_tampont"), int(tp)));
    EXPECT_EQ(t.rec.messages().value(0).text,
              QStringLiteral("Támpont csoporton belül Ön duplán jelölte ki ugyanazt a rekordot, amely nem engedhető meg."));
    // The refused element was not added, so a substitute may still be chosen.
    EXPECT_TRUE(e->helysito_add_shown());
    // The picker: five kinds on the closed side, six on the substitute's; OK needs a choice.
    EXPECT_EQ(qav_elemtipus_choices(qav_side_helyettesitett).size(), 5);
    // An empty side stands for the substitute's, which has one kind more than the closed side.
    EXPECT_EQ(qav_elemtipus_choices(QString()).size(), 6);
    t.rec.clear();
    EXPECT_FALSE(qav_elemtipus_ok(QString()).has_value());
    EXPECT_EQ(t.rec.messages().value(0).text, QStringLiteral("Még nem történt meg az elem kiválasztása!"));
    // The other-address dialog: the street's bound.
    qav_hal_tajekoztatas_get_egyebcim d(*e);
    d.open();
    ASSERT_TRUE(d.take_irszam(int(t.pc)));
    // The street is measured without its outer blanks: three blanks count as missing and " 12 " as
    // two characters, hence too short. "Fő u. 1" below is long enough.
    for (const auto& [street, text] : QList<QPair<QString, QString>>{
             {QStringLiteral("   "), QStringLiteral("Az utca, házszám megadása kötelező!")},
             {QStringLiteral(" 12 "), QStringLiteral("Az utca, házszám mezőben megadott érték nagyon rövid! Hosszabban adja meg a címet!")}}) {
        t.rec.clear();
        d.uhsz() = street;
        EXPECT_FALSE(d.ok().accepted);
        EXPECT_EQ(t.rec.messages().value(0).text, text);
    }
    d.uhsz() = QStringLiteral("Fő u. 1");
    EXPECT_TRUE(d.ok().accepted);
    // Choosing an address as the substitute brings up the opening hours and ends the adding of
    // further substitutes. Removing it below hides the hours again.
    ASSERT_TRUE(e->add_element(true, qav_notice_cim, 1));
    EXPECT_TRUE(e->periods_shown());
    EXPECT_FALSE(e->helysito_add_shown());
    EXPECT_EQ(e->delete_element(true, 0), qav_hal_tajekoztatas_edit::list_torol::removed);
    EXPECT_FALSE(e->periods_shown());
}

// Adds to the notices fixture what the list needs: its header, an opened list, and notices stored
// with a chosen start and substitute.
struct notice_list : notices {
    // Built anew at every call from the current h, so a test that replaces the network entry has
    // to update h before it opens the list.
    qav_element_header header() const { return {int(h), int(ceg), QStringLiteral("Posta Kft."), QStringLiteral("1"), QString()}; }
    std::unique_ptr<qav_list> list()
    {
        auto l = std::make_unique<qav_list>(qav_hal_tajekoztatas_list_def(header()), ctx.radioenv, ctx.cur_user);
        // The binds are positional, provider, category and then kind, and must be in place before
        // database_open runs the query.
        l->binds() << int(ceg) << QStringLiteral("1") << QStringLiteral("8");
        EXPECT_EQ(l->database_open(), 1);
        return l;
    }
    // Stores a notice that ends the next day at 10:00. With an empty tipus it gets no substitute
    // row and id_helyett stays unset.
    qint64 notice(const QDate& day, const char* time, const QString& tipus = {}, qint64 id_tipus = 0) const
    {
        const qint64 id = put("hal_tajekoztatas", {{"id_halozat", h}, {"datum_tol", day}, {"ido_tol", time}, {"datum_ig", day.addDays(1)},
                                                   {"ido_ig", "10:00:00"}, {"akadalytip", "Tervezett"}, {"akadalyoka", "ok"},
                                                   {"kiterjedes", "k"}, {"tajmod", "m"}});
        if (!tipus.isEmpty()) {
            // The two rows need each other's ids, so it takes three steps: the notice, the
            // substitute with the notice's id, then the update that links back.
            const qint64 s = put("hal_tajekoztatas_helyettes", {{"id_haltaj", id}, {"helysito", true}, {"tipus", tipus}, {"id_tipus", id_tipus}});
            EXPECT_TRUE(db.exec(QStringLiteral("UPDATE hal_tajekoztatas SET id_helyett = ? WHERE id = ?"), {s, id}));
        }
        return id;
    }
};

TEST(qav_hal_tajekoztatas_list, describes_each_kind_of_substitute)
{
    notice_list t;
    const qint64 boxes = t.network("1", "5"), lockers = t.network("1", "7");
    const qint64 c2 = t.put("cim", {{"id_irszam", t.pc}, {"uhsz", QStringLiteral("Dóm tér 3.")}});
    const qint64 tp = t.put("hal_tampont", {{"id_halozat", t.network("1", "3")}, {"id_allandohely", t.office}, {"jaratszam", " T9"}});
    const qint64 box = t.put("hal_levelgyujto", {{"id_halozat", boxes}, {"id_cim", c2}, {"id_allandohely", t.office}});
    // A letter box without a post office. Its description has no name to show, so the list is
    // expected to leave both the text and the kind empty.
    const qint64 lonely_box = t.put("hal_levelgyujto", {{"id_halozat", boxes}, {"id_cim", c2}, {"id_allandohely", 0}});
    const qint64 locker = t.put("hal_csomagautomata", {{"id_halozat", lockers}, {"id_cim", c2}});
    // A name longer than the field, as a file brought in from elsewhere may hold.
    const QString long_name = QString(240, u'n');
    const qint64 long_office = t.put("hal_allandohely", {{"id_halozat", t.offices}, {"id_cim", t.office_cim}, {"hely_neve", "x"}});
    EXPECT_TRUE(t.db.exec(QStringLiteral("UPDATE hal_allandohely SET hely_neve = ? WHERE id = ?"), {long_name, long_office}));
    struct desc_case {
        QString tipus;
        qint64 id;
        QString text;
    };
    // One expected text per kind, then three special rows: no substitute, the box without an
    // office, and the long name. There the prefix takes 13 characters, so the limit of 250 leaves
    // 237 of the 240 letters and nothing of the address.
    const QList<desc_case> cases = {
        {QStringLiteral("hal_allandohely"), t.office, QStringLiteral("Áll.sz.hely: Szeged 1  (cím:6720 Szeged,Kárász u. 1.)")},
        {QStringLiteral("hal_tampont"), tp, QStringLiteral("Támpont: Szeged 1,  Járat:T9")},
        {QStringLiteral("hal_mobilposta"), t.route, QStringLiteral("Mobilposta: Szeged 1,  Járat:M7")},
        {QStringLiteral("hal_levelgyujto"), box, QStringLiteral("Levélgy.: Szeged 1  (cím:6720 Szeged,Dóm tér 3.)")},
        {QStringLiteral("hal_csomagautomata"), locker, QStringLiteral("Csomagaut.: 6720 Szeged,Dóm tér 3.")},
        {QStringLiteral("cim"), c2, QStringLiteral("Egyéb: 6720 Szeged,Dóm tér 3.")},
        {QString(), 0, QStringLiteral("nincs helyettesítő adat megadva")},
        {QStringLiteral("hal_levelgyujto"), lonely_box, QString()},
        {QStringLiteral("hal_allandohely"), long_office,
         QString(QStringLiteral("Áll.sz.hely: ") + long_name + QStringLiteral("  (cím:6720 Szeged,Kárász u. 1.)")).left(250)},
    };
    // The list is ordered by start, so giving case i the date of March 1 plus i days makes row i
    // belong to case i.
    for (int i = 0; i < cases.size(); ++i)
        t.notice(QDate(2026, 3, 1).addDays(i), "08:00:00", cases[i].tipus, cases[i].id);
    auto l = t.list();
    ASSERT_EQ(l->row_count(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l->value_at(i, QStringLiteral("helysito")).toString(), cases[i].text);
        // A row whose substitute cannot be described loses its kind as well, although the table
        // still holds one.
        EXPECT_EQ(l->value_at(i, QStringLiteral("tipus")).toString(), cases[i].text.isEmpty() ? QString() : cases[i].tipus);
    }
}

TEST(qav_hal_tajekoztatas_list, orders_by_start_and_deletes_with_the_network_entry)
{
    notice_list t;
    // Stored in the reverse of the expected order, so an ordering by id would fail. The day
    // decides first, then the time: April 1 at 18:00 comes before April 2 at 09:00.
    const qint64 late = t.notice(QDate(2026, 4, 2), "14:00:00");
    const qint64 early = t.notice(QDate(2026, 4, 2), "09:00:00");
    const qint64 cim = t.put("cim", {{"id_irszam", t.pc}, {"uhsz", QStringLiteral("Dóm tér 3.")}});
    t.put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "1"}, {"start_oo", 8}, {"stop_oo", 12}});
    const qint64 first = t.notice(QDate(2026, 4, 1), "18:00:00", QStringLiteral("cim"), cim);
    auto l = t.list();
    ASSERT_EQ(l->row_count(), 3);
    EXPECT_EQ(l->value_at(0, QStringLiteral("recordid")).toLongLong(), first);
    EXPECT_EQ(l->value_at(1, QStringLiteral("recordid")).toLongLong(), early);
    EXPECT_EQ(l->value_at(2, QStringLiteral("recordid")).toLongLong(), late);

    l->go_to_position(0);
    ASSERT_TRUE(l->delete_currentrecord());
    // Deleting a notice also deletes its substitute address and the opening hours under it, as the
    // address has no other owner.
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM cim WHERE cimid = ?"), {cim}), 0);
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim = ?"), {cim}), 0);
    EXPECT_EQ(t.rows("hal_tajekoztatas_helyettes"), 0);
    // No row is current after a delete.
    t.rec.clear();
    EXPECT_FALSE(l->delete_currentrecord());
    EXPECT_EQ(t.rec.messages().value(0).text, QStringLiteral("Előbb ki kell jelölni a törlendő sort!"));
    // The position has to be set again before each delete, since the one before left no current
    // row.
    l->go_to_position(0);
    ASSERT_TRUE(l->delete_currentrecord());
    // One notice is still there, so the network entry must stay.
    EXPECT_FALSE(l->header_gone());
    l->go_to_position(0);
    ASSERT_TRUE(l->delete_currentrecord());
    // The last notice takes the network entry along, without another question.
    EXPECT_TRUE(l->header_gone());
    // Neither the notices nor the network row may remain, and the orphan check confirms that
    // nothing was left pointing at them.
    EXPECT_EQ(t.rows("hal_tajekoztatas"), 0);
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatid = ?"), {t.h}), 0);
    qaltin::testing::expect_no_orphans(t.db);
}

TEST(qav_hal_tajekoztatas_list, the_network_entry_is_made_silently_and_its_empty_row_deleted)
{
    notice_list t;
    // The fixture has made the entry already, so it is removed to force the header function to
    // create one.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM halozat WHERE halozatid = ?"), {t.h}));
    t.rec.clear();
    const auto header = qav_hal_tajekoztatas_header(t.ctx.radioenv, t.ctx.cur_user, int(t.ceg), QStringLiteral("1"));
    ASSERT_TRUE(header.has_value());
    EXPECT_TRUE(t.rec.messages().isEmpty());
    // The new entry has its own id; the list header and the counts below read it from h.
    t.h = header->halozatid;
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatid = ? AND kod_heltip = '8'"), {t.h}), 1);
    // A category the tables lack is said, and nothing opens.
    EXPECT_FALSE(qav_hal_tajekoztatas_header(t.ctx.radioenv, t.ctx.cur_user, int(t.ceg), QStringLiteral("Q")).has_value());
    EXPECT_FALSE(t.rec.messages().isEmpty());

    auto l = t.list();
    // An entry without notices is still shown as one row, which gives the user something to select
    // for deletion.
    ASSERT_EQ(l->row_count(), 1);
    EXPECT_EQ(l->value_at(0, QStringLiteral("helysito")).toString(), QStringLiteral("nincs helyettesítő adat megadva"));
    t.rec.clear();
    ASSERT_TRUE(l->delete_currentrecord());
    // Here the question is about the network entry itself, as there is no notice to delete. The
    // standing yes confirms it.
    EXPECT_EQ(t.rec.messages().value(0).text,
              QStringLiteral("Megerősíti, hogy törölni szeretné a jelenlegi tájékoztatás típust a cég hálózati elemei közül?"));
    EXPECT_TRUE(l->header_gone());
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatid = ?"), {t.h}), 0);
}

}  // namespace

// The editor does not open without the notice tables or the post offices: -13, in its own
// words; every other table still there.
TEST(qav_hal_tajekoztatas, a_missing_notice_table_is_told_in_the_editors_words)
{
    // One table is dropped per round in a new fixture, so each is shown to be required by itself.
    for (const char* table : {"hal_tajekoztatas", "hal_tajekoztatas_helyettes", "hal_allandohely"}) {
        SCOPED_TRACE(table);
        notices t;
        // The drop comes after the fixture is built, because the fixture stores a post office. The
        // name is joined to the text since SQL cannot bind a table name.
        ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TABLE ") + QString::fromLatin1(table)));
        t.rec.clear();
        t.edit({QStringLiteral("1"), qav_mode_newrec, int(t.h)}, -13);
        EXPECT_TRUE(t.rec.saw(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a \ntájékoztatás és/vagy ahhoz szorosan "
                                             "csatlakozó tábla/táblák.\nEzért most nem folytatom.")));
    }
}

// The substitute address's opening hours that cannot be read: the box says why under its own
// words, and the notice does not open without them.
TEST(qav_hal_tajekoztatas, unreadable_opening_hours_are_told_with_the_reason)
{
    // The notice is complete and valid; the fault lies in the weekday table that the reading of
    // the hours needs.
    notices t;
    const qint64 id = t.stored_notice();
    const qint64 cim = t.put("cim", {{"id_irszam", t.pc}, {"uhsz", QStringLiteral("Első utca 1.")}});
    t.put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "2"}, {"start_oo", 9}, {"stop_oo", 11}});
    t.put("hal_tajekoztatas_helyettes", {{"id_haltaj", id}, {"helysito", true}, {"tipus", "cim"}, {"id_tipus", cim}});
    // Renaming the column makes the query for the hours fail while the table and its rows remain,
    // so the failure comes from the read and not from missing data.
    ASSERT_TRUE(t.db.exec(QStringLiteral("ALTER TABLE hetnap RENAME COLUMN nap_xml TO nap_xml_el")));
    t.rec.clear();
    // The window does not open without them (-15).
    t.edit({QStringLiteral("1"), qav_mode_modrec, int(id)}, -15);
    // The box holds the editor's own sentence first and the database's reason after it, naming the
    // column with its alias h. On a mismatch the last box is printed to show what was said
    // instead.
    EXPECT_TRUE(t.rec.saw(QStringLiteral("Nem sikerült beolvasni a tájékoztatás egyéb címének nyitvatartását.\r\n"
                                         "Adatbázis-hiba: Az adatbázis táblájából hiányzik a(z) h.nap_xml mező.")))
        << (t.rec.messages().isEmpty() ? std::string("no box") : t.rec.messages().last().text.toStdString());
    // The refused opening must leave the stored hours as they were.
    EXPECT_EQ(t.n(QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim = ?"), {cim}), 1);
}
