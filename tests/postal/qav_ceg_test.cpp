// The provider companies: the edit window's save with its checks, questions and category
// deletes (one transaction with the company's row), the vanished company, and the choice of
// the default provider that the setup keeps.

#include "qav_list_support.h"

#include "postal/base/qav_ceg.h"

#include "platform/db/alias_registry.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;

namespace {

// The message texts end their lines with carriage return and line feed, so an expected fragment
// that runs over a line end matches only with both characters.
const QString crlf = QStringLiteral("\r\n");

// Each test makes its own editor, so rows, ids and the default provider of one test never reach
// another. The helpers return the new row's id, or a window already opened, for use in later
// queries.
struct editor : qav_program {
    // The edit window's logic opened on a company (0: a new one).
    std::unique_ptr<qav_ceg_edit_logic> edit(int id)
    {
        // The logic works on the test's own ctx.radioenv. That is why a test can read the running
        // copies of the default provider from t.ctx after a save.
        auto e = std::make_unique<qav_ceg_edit_logic>(ctx.radioenv, ctx.cur_user);
        // An ASSERT cannot stand in a function that returns a value, hence EXPECT. True does not
        // mean that the company was found: opening the missing id 999 passes here as well and
        // gives a read-only window.
        EXPECT_TRUE(e->open(id));
        return e;
    }
    // A category-'2' network with one letter box and its address.
    qint64 letter_box_network(qint64 ceg) const
    {
        // The network row goes in before the letter box, which needs its id. The code '2' belongs
        // to jel[1] and the column jel_epszh: unticking jel[1] deletes the networks with this
        // code.
        const qint64 h = put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", "2"}, {"kod_heltip", "5"}});
        const qint64 cim = put("cim", {{"id_irszam", 1}, {"uhsz", "Fő utca 1."}});
        put("hal_levelgyujto", {{"id_halozat", h}, {"id_cim", cim}});
        return h;
    }
    int stored_default() const
    {
        // A second environment loaded from the same start directory shows what was really stored.
        // Reading ctx.radioenv would show only the running copy. The directory has to be set
        // before the load.
        shell::radiokornyezet fresh;
        fresh.start_dir = env.start_dir;
        fresh.inic_load();
        return fresh.qav_defszolgaltatocegid;
    }
};

TEST(qav_ceg_edit, checks_of_a_new_company)
{
    editor t;
    // The only company at the start. " Alfa " collides with it by name although case and spaces
    // differ, and the row with the id 7 collides with it by id.
    t.company(QStringLiteral("alfa"), 7);
    struct row {
        const char* name;
        qint64 quva;
        int jel[3];
        QList<int> answers;   // to the questions, in turn
        const char* message;  // part of the last message; nullptr: saved without one
        int questions;        // how many questions were asked
    };
    // The rows share one database, so their order matters. The refused "Béta" rows leave nothing
    // behind, therefore the seventh row can still save that name with the id 5; after it "Gamma"
    // needs another id, 6. A tick in jel[0] or in jel[1] brings one question here, a tick in
    // jel[2] alone brings none.
    const row rows[] = {
        {"ab", 5, {0, 0, 1}, {}, "A cég nevét kötelező megadni és legalább 3 karakter hosszúnak kell lennie!", 0},
        {" Alfa ", 5, {0, 0, 1}, {}, "A megadott név már szerepel az adatbázisban!", 0},
        {"Béta", 0, {0, 0, 1}, {}, "Az QUVA által kijelölt cégazonosítót kötelező kitölteni", 0},
        {"Béta", 7, {0, 0, 1}, {}, "A megadott azonosító már szerepel az adatbázisban!", 0},
        {"Béta", 5, {0, 0, 0}, {}, "Legalább egy szolgáltatási kategóriát ki kell jelölni.", 0},
        {"Béta", 5, {1, 0, 0}, {ui::id_no}, "Ennek megfelelően jelölte ki a kategóriákat?", 1},
        {"Béta", 5, {0, 0, 1}, {}, nullptr, 0},
        {" Gamma ", 6, {0, 1, 0}, {ui::id_yes}, nullptr, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The answers of the row are queued before the save, in the order of the questions; a
        // question beyond them gets a no, and the count below would show it.
        ui::message_recorder rec(ui::id_no);
        for (int a : r.answers)
            rec.answer_next(a);
        auto e = t.edit(0);
        e->oceg.cegnev = QString::fromUtf8(r.name);
        e->oceg.quva_cegid = r.quva;
        std::copy(std::begin(r.jel), std::end(r.jel), e->oceg.jel);
        // Counted anew for each row, so a refused save is compared with the table as the rows
        // before it left it.
        const qint64 before = t.count(QStringLiteral("SELECT count(*) FROM ceg"));
        const auto answer = e->adatmentes(false);
        int questions = 0;
        for (const auto& m : rec.messages())
            questions += m.code == ui::msg_question;
        EXPECT_EQ(questions, r.questions);
        if (r.message) {
            EXPECT_FALSE(answer.saved);
            // Has to stop the test, since last() on an empty list is not allowed.
            ASSERT_FALSE(rec.messages().isEmpty());
            // In the row answered with no, the last message is the question itself, so the
            // expected text is a part of that question.
            EXPECT_TRUE(rec.messages().last().text.contains(QString::fromUtf8(r.message)))
                << rec.messages().last().text.toStdString();
            EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ceg")), before);
            // Zero means that no company was saved; after a save the value is the id of the stored
            // row, which the query below relies on.
            EXPECT_EQ(e->win_return(), 0);
        } else {
            EXPECT_TRUE(answer.saved);
            EXPECT_GT(e->win_return(), 0);
            EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ceg WHERE cegid = ? AND cegnev = ?"),
                              {e->win_return(), QString::fromUtf8(r.name).trimmed()}),
                      1)
                << "stored trimmed";
            EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Rekord rögzítve")));
        }
    }
}

TEST(qav_ceg_edit, a_name_of_250_characters_is_kept_whole)
{
    editor t;
    ui::message_recorder rec;
    auto e = t.edit(0);
    // 10 characters, 239 and 1 make 250. In UTF-8 the same name takes 493 bytes, so a limit
    // counted in bytes would cut it, and the closing Z shows a loss of even the last character.
    const QString name = QStringLiteral("Árvíztűrő ") + QString(239, u'ű') + u'Z';
    ASSERT_EQ(name.size(), 250);
    e->oceg.cegnev = name;
    e->oceg.quva_cegid = 77;
    e->oceg.jel[2] = 1;
    EXPECT_TRUE(e->adatmentes(false).saved) << (rec.messages().isEmpty() ? "" : rec.messages().first().text.toStdString());
    // Looked up by the id 77 and not by the name, so a shortened name would be found and shown in
    // the failure.
    EXPECT_EQ(qaltin::testing::qav_value(t.qav_file(), QStringLiteral("SELECT cegnev FROM ceg WHERE quva_cegid = 77")).toString(),
              name);
}

TEST(qav_ceg_edit, an_existing_company_may_not_take_anothers_name_or_id)
{
    editor t;
    t.company(QStringLiteral("Alfa"), 1);
    const qint64 b = t.company(QStringLiteral("Béta"), 2);
    ui::message_recorder rec;
    auto e = t.edit(int(b));
    // Clashes with "Alfa" only if case and the trailing space are ignored.
    e->oceg.cegnev = QStringLiteral("ALFA ");
    EXPECT_FALSE(e->adatmentes(false).saved);
    EXPECT_TRUE(rec.saw(QStringLiteral("A megadott név már rögzítve van egy másik cég részére!\r\nKérem módosítsa az értéket!")));
    // The company's own row must not count as a clash. With the name accepted, the refusal below
    // can come only from the id 1, which belongs to Alfa.
    e->oceg.cegnev = QStringLiteral(" béta");  // its own name, in other letters
    e->oceg.quva_cegid = 1;
    EXPECT_FALSE(e->adatmentes(false).saved);
    EXPECT_TRUE(rec.saw(QStringLiteral("A megadott azonosító már rögzítve van egy másik cég részére!")));
    e->oceg.quva_cegid = 2;
    // The same window saves after two refusals, so a refused save must leave it usable.
    EXPECT_TRUE(e->adatmentes(false).saved);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ceg WHERE cegid = ? AND cegnev = 'béta'"), {b}), 1);
}

TEST(qav_ceg_edit, a_failed_insert_keeps_the_window)
{
    editor t;
    // The input passes all the checks, and the trigger then makes the INSERT itself fail. This
    // reaches the database error and not a refused check.
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER spoil BEFORE INSERT ON ceg BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    ui::message_recorder rec;
    auto e = t.edit(0);
    e->oceg.cegnev = QStringLiteral("Delta");
    e->oceg.quva_cegid = 9;
    e->oceg.jel[2] = 1;
    EXPECT_FALSE(e->adatmentes(false).saved);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült elmenteni a cég adatait")));
    // The id must stay 0, the mark of a new company; otherwise the next save from this window
    // would look for a row that was never inserted.
    EXPECT_EQ(e->oceg.cegid, 0);
    EXPECT_EQ(e->oceg.cegnev, QStringLiteral("Delta"));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ceg")), 0);
}

TEST(qav_ceg_edit, unticking_a_category_deletes_its_networks_in_the_same_save)
{
    editor t;
    // The last three arguments are the category flags: the first two are ticked, the third is not.
    const qint64 ceg = t.company(QStringLiteral("Alfa Posta"), 11, 1, 1, 0);
    // A network of the category that stays ticked; it has to survive every save in this test.
    const qint64 keep = t.put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", "1"}, {"kod_heltip", "5"}});
    t.letter_box_network(ceg);

    // Nothing unticked: the save says that nothing was to be deleted.
    {
        // Each block has its own recorder, so a message from an earlier save cannot satisfy a
        // later check.
        ui::message_recorder rec(ui::id_yes);
        auto e = t.edit(int(ceg));
        EXPECT_EQ(e->mode(), QStringLiteral("ModRec"));
        EXPECT_TRUE(e->adatmentes(false).saved);
        EXPECT_TRUE(rec.saw(QStringLiteral("A megadott jelölőnégyzetek szerint nem volt törlendő hálózati elem.")));
    }
    // No to the second question: nothing saved.
    {
        ui::message_recorder rec(ui::id_yes);
        rec.answer_next(ui::id_yes);  // the legal notice
        rec.answer_next(ui::id_yes);  // the first delete question
        // Everything else is answered with yes, so this third answer alone stops the save.
        rec.answer_next(ui::id_no);
        auto e = t.edit(int(ceg));
        e->oceg.jel[1] = 0;
        // The name is changed along with the flag to show that neither of them is written when the
        // delete is refused.
        e->oceg.cegnev = QStringLiteral("Alfa Posta Zrt");
        EXPECT_FALSE(e->adatmentes(false).saved);
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem történt mentés és törlés, az adatok szerkesztése folytatódhat...")));
        EXPECT_EQ(t.count(QStringLiteral("SELECT jel_epszh FROM ceg WHERE cegid = ?"), {ceg}), 1);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ceg WHERE cegnev = 'Alfa Posta'")), 1);
    }
    // A delete that fails saves nothing either, and says so.
    {
        // The failure comes from the letter box row, inside the category's delete. Only a rollback
        // of the whole transaction leaves the flag, the old name and both networks in place.
        ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON hal_levelgyujto BEGIN SELECT RAISE(ABORT, 'nem'); END")));
        ui::message_recorder rec(ui::id_yes);
        auto e = t.edit(int(ceg));
        e->oceg.jel[1] = 0;
        e->oceg.cegnev = QStringLiteral("Alfa Posta Zrt");
        EXPECT_FALSE(e->adatmentes(false).saved);
        EXPECT_TRUE(rec.saw(QStringLiteral("ezért a cég adatai sem lettek elmentve")));
        // The heading of the success report must not appear after a failed delete.
        EXPECT_FALSE(rec.saw(QStringLiteral("törlésének eredménye:") + crlf + QStringLiteral("Összesen")));
        EXPECT_EQ(t.count(QStringLiteral("SELECT jel_epszh FROM ceg WHERE cegid = ?"), {ceg}), 1);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ceg WHERE cegnev = 'Alfa Posta'")), 1);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat")), 2);
        // The trigger has to go before the last part, whose delete must succeed.
        ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TRIGGER keep")));
        qaltin::testing::expect_no_orphans(t.db);
    }
    // Yes twice: the flag is 0, the category's networks are gone and the report tells it.
    ui::message_recorder rec(ui::id_yes);
    // A newly opened window reads the stored row again, and the unsaved changes of the blocks
    // above are not in it.
    auto e = t.edit(int(ceg));
    e->oceg.jel[1] = 0;
    EXPECT_TRUE(e->adatmentes(false).saved);
    EXPECT_EQ(t.count(QStringLiteral("SELECT jel_epszh FROM ceg WHERE cegid = ?"), {ceg}), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat WHERE kod_hsztip = '2'")), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatid = ?"), {keep}), 1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_levelgyujto")), 0);
    qaltin::testing::expect_no_orphans(t.db);
    // Guards the indexes below: the legal notice is message 0, the first delete question 1, the
    // last warning 2, and the report comes at the end.
    ASSERT_GE(rec.messages().size(), 4);
    EXPECT_TRUE(rec.messages()[1].text.contains(
        QStringLiteral("   - Egyetemes postai szolgáltatást helyettesítő postai szolgáltatás") + crlf));
    EXPECT_EQ(rec.messages()[2].title, QStringLiteral("Utolsó figyelmeztetés"));
    const auto& report = rec.messages().last();
    EXPECT_EQ(report.title, QStringLiteral("Információ"));
    // The network and its letter box count together as one element, so the total is 1 although
    // rows went from two tables.
    EXPECT_TRUE(report.text.startsWith(
        QStringLiteral("Egyetemes postai szolgáltatást helyettesítő postai szolgáltatások törlésének eredménye:") + crlf
        + QStringLiteral("Összesen 1 darab hálózati elem került törlésre.")))
        << report.text.toStdString();
}

TEST(qav_ceg_edit, a_vanished_company)
{
    editor t;
    const qint64 first = t.company(QStringLiteral("Első"), 1);
    const qint64 ceg = t.company(QStringLiteral("Második"), 2);
    // Gone before the window opened: shown read-only, never saved into the first company.
    {
        ui::message_recorder rec;
        auto e = t.edit(999);
        EXPECT_TRUE(rec.saw(QStringLiteral("Nem találom a cegid között a módosítandó rekordot!")));
        EXPECT_TRUE(e->read_only());
        e->oceg.cegnev = QStringLiteral("Felülírva");
        EXPECT_FALSE(e->adatmentes(false).saved);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ceg WHERE cegid = ? AND cegnev = 'Első'"), {first}), 1);
    }
    // Gone while the window was open: the timed question; no answer saves nothing.
    auto e = t.edit(int(ceg));
    // Deleted behind the open window, which still holds the company's data.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM ceg WHERE cegid = ?"), {ceg}));
    {
        // Running out of time has to count as a refusal, so an unattended window does not bring a
        // deleted company back.
        ui::message_recorder rec(ui::id_timeout);
        EXPECT_FALSE(e->adatmentes(false).saved);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].code, 52);
        EXPECT_EQ(rec.messages()[0].timeout_ms, 25000);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ceg")), 1);
    }
    // The same window is saved again, this time with a yes, and its data goes in as a new company.
    ui::message_recorder rec(ui::id_yes);
    EXPECT_TRUE(e->adatmentes(false).saved);
    // The deleted row had the highest id, so a key made as the highest one plus one would give the
    // same number again. Strictly greater rules that out.
    EXPECT_GT(e->win_return(), ceg) << "a new id";
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ceg WHERE cegnev = 'Második'")), 1);
}

TEST(qav_ceg_edit, save_and_select_makes_the_default_provider)
{
    editor t;
    ui::message_recorder rec(ui::id_yes);
    auto e = t.edit(0);
    e->oceg.cegnev = QStringLiteral("Új Posta");
    e->oceg.quva_cegid = 44;
    e->oceg.jel[0] = 1;
    e->oceg.jel[2] = 1;
    EXPECT_TRUE(e->offers_select());
    // The argument true asks for the selection too: the company becomes the default in the running
    // environment and in the stored setup.
    ASSERT_TRUE(e->adatmentes(true).saved);
    const int id = e->win_return();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Rekord rögzítve, a cég kijelölve.")));
    EXPECT_EQ(t.ctx.radioenv.qav_defszolgaltatocegid, id);
    EXPECT_EQ(t.ctx.radioenv.qav_defszolgaltatoceg_jel_epsz, 1);
    EXPECT_EQ(t.ctx.radioenv.qav_defszolgaltatoceg_jel_epszh, 0);
    EXPECT_EQ(t.ctx.radioenv.qav_defszolgaltatoceg_jel_epsznh, 1);
    EXPECT_EQ(t.stored_default(), id);
    e.reset();

    // The default provider's window offers no selection; its categories change the running
    // copies at once.
    auto again = t.edit(id);
    EXPECT_FALSE(again->offers_select());
    // The flags become 0, 1, 1. The save is a plain one, without selection, yet the running copies
    // must follow because this company is already the default.
    again->oceg.jel[0] = 0;
    again->oceg.jel[1] = 1;
    ASSERT_TRUE(again->adatmentes(false).saved);
    EXPECT_EQ(t.ctx.radioenv.qav_defszolgaltatoceg_jel_epsz, 0);
    EXPECT_EQ(t.ctx.radioenv.qav_defszolgaltatoceg_jel_epszh, 1);
}

TEST(qav_ceg_edit, holds_the_database_through_the_registry)
{
    editor t;
    {
        auto e = t.edit(0);
        EXPECT_TRUE(qav_dbc_is_open(t.env));
        EXPECT_TRUE(e->caption().startsWith(QStringLiteral("Szolgáltató adatainak szerkesztése   /Dbc: ") + t.qav_dir()));
    }
    // The database counts as open only while a window lives; the test's own connection t.db does
    // not keep it open in the registry.
    EXPECT_FALSE(qav_dbc_is_open(t.env));
}

TEST(qav_defszolgceg, choosing_the_default_provider)
{
    editor t;
    // No company: nothing to choose.
    {
        ui::message_recorder rec;
        qav_defszolgceg_logic d(&t.ctx.radioenv);
        ASSERT_TRUE(d.open());
        EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("set_ceg")));
        EXPECT_TRUE(d.aceglist().isEmpty());
        EXPECT_FALSE(d.kijeloles(0));
        EXPECT_TRUE(rec.saw(QStringLiteral("Meg kell adni a céget!")));
        // Cleared first, so the true seen after close can come only from close.
        t.ctx.radioenv.qav_wizard_needdatarefresh = false;
        d.close(true);
        EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("set_ceg")));
        EXPECT_TRUE(t.ctx.radioenv.qav_wizard_needdatarefresh);
    }
    // Entered before Alfa, yet the list begins with Alfa: it is ordered by name and not by id.
    const qint64 b = t.company(QStringLiteral("Béta"), 2, 1, 0, 1);
    t.company(QStringLiteral("Alfa"), 1);
    t.ctx.radioenv.qav_defszolgaltatocegid = 77;  // not in the table
    qav_defszolgceg_logic d(&t.ctx.radioenv);
    ASSERT_TRUE(d.open());
    EXPECT_EQ(d.aceglist().size(), 2);
    EXPECT_EQ(d.aceglist()[0].first, QStringLiteral("Alfa"));
    // A stored default that is no longer in the table gives 0, no choice, and not the first
    // company of the list.
    EXPECT_EQ(d.initial_choice(), 0);
    EXPECT_TRUE(d.caption().startsWith(QStringLiteral("Kijelölés   /Dbc: ") + t.qav_dir()));
    ASSERT_TRUE(d.kijeloles(int(b)));
    EXPECT_EQ(t.ctx.radioenv.qav_defszolgaltatocegid, b);
    EXPECT_EQ(t.ctx.radioenv.qav_defszolgaltatoceg_jel_epsz, 1);
    EXPECT_EQ(t.ctx.radioenv.qav_defszolgaltatoceg_jel_epsznh, 1);
    EXPECT_EQ(t.stored_default(), b);
    // A second dialog, opened while the first is still open, starts from the choice just made.
    qav_defszolgceg_logic again(&t.ctx.radioenv);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.initial_choice(), b);
}

TEST(qav_defszolgceg, a_company_table_without_category_flags_closes_the_dialog)
{
    editor t;
    // A database of a newer program, which the check leaves as it is, of an older structure.
    ASSERT_TRUE(t.db.exec(QStringLiteral("ALTER TABLE ceg DROP COLUMN jel_epsz")));
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE lastkeydbf SET dbc_verzioszam_qav = '9.9.9'")));
    ui::message_recorder rec(ui::id_no);
    qav_defszolgceg_logic d(&t.ctx.radioenv);
    EXPECT_FALSE(d.open());
    EXPECT_TRUE(rec.saw(QStringLiteral("hiányoznak belőle a szolgáltatási kategóriák mezői")));
    // A failed open must release the alias by itself, as the test does not call close.
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("set_ceg")));
}

}  // namespace
