// The partner and employee windows: the call modes and their look, the boxes bound to the
// record, the question before unsaved edits go, the list buttons, the partner section of
// the employee, read-only windows without the right, and a modal call that answers its key.

#include "ident/forms/ident_forms.h"
#include "ident/forms/qub_dolgozo_form.h"
#include "ident/forms/qub_partner_form.h"

#include "qub_test_env.h"
#include "station/forms/form_picture.h"

#include "shell/form_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::ident;

namespace {

// Drives the partner and employee windows from outside: tests store rows with put(), work the
// child widgets by object name, and read the result from the boxes, the recorder `rec` and the
// tables. Rows a window should open on must be stored before it is constructed. A modal window is
// handled by a zero timer queued before the blocking call, which fills in and saves the window
// from inside its event loop.
class QubForms : public qaltin::testing::qub_env {
protected:
    // The assertion is fatal to this helper alone: without the box it returns and the test goes
    // on, already marked as failed. setText() emits textChanged but not textEdited, so the text
    // counts as an edit only where the window reacts to textChanged or reads the box itself.
    template <class F>
    static void set(F& f, const char* box, const QString& text)
    {
        auto* e = f.template findChild<QLineEdit*>(QString::fromLatin1(box));
        ASSERT_NE(e, nullptr) << box;
        e->setText(text);
    }
    // A box that is not found gives "<nincs>" instead of an empty string, so a check for an empty
    // box fails when the box is absent.
    template <class F>
    static QString text(F& f, const char* box)
    {
        auto* e = f.template findChild<QLineEdit*>(QString::fromLatin1(box));
        return e ? e->text() : QStringLiteral("<nincs>");
    }
    template <class F>
    static QToolButton* button(F& f, const char* name)
    {
        return f.template findChild<QToolButton*>(QString::fromLatin1(name));
    }
    // The partners share adoszam and tel_varos, so the tests tell them apart by name. The same
    // three columns are filled when a test saves a new partner through the window. Gives the key
    // of the stored row.
    qint64 partner(const char* name) { return put("qub_partner", {{"nev", name}, {"adoszam", "1"}, {"tel_varos", "Pécs"}}); }
};

}  // namespace

// Two partners with one employee each show that the list is limited to the partner on display:
// Béta is stored last, so Kiss Anna is listed and Nagy Ödön, who belongs to Alfa, is not.
TEST_F(QubForms, the_menu_window_shows_the_partner_stored_last_under_the_database_path_and_its_employees)
{
    const qint64 a = partner("Alfa");
    const qint64 b = partner("Béta");
    put("qub_dolgozo", {{"nev", "Kiss Anna"}, {"partnerid", b}, {"tip_kepviselo", true}});
    put("qub_dolgozo", {{"nev", "Nagy Ödön"}, {"partnerid", a}, {"tip_ugyintezo", true}});
    qub_partner_form f(nullptr);
    ASSERT_TRUE(f.opened());
    EXPECT_EQ(text(f, "nev"), QStringLiteral("Béta"));
    EXPECT_TRUE(f.windowTitle().startsWith(QStringLiteral("QUB- Partnerek adatai     /Dbc: ") + dir.path()));
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("/")));
    EXPECT_FALSE(button(f, "pb_print")->isEnabled());
    auto* grid = f.findChild<QTableView*>(QStringLiteral("gr_dolgozo"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("Kiss Anna"));
    // Kiss Anna was stored with tip_kepviselo alone: column 3 stays Unchecked (0), column 4 is
    // Checked (2).
    EXPECT_EQ(grid->model()->index(0, 3).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(grid->model()->index(0, 4).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("nev"))->maxLength(), 100);
    EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("adoszam"))->maxLength(), 15);
    qaltin::testing::picture(f, QStringLiteral("qub_partner"));
}

TEST_F(QubForms, a_modal_new_partner_is_yellow_cannot_step_or_delete_and_answers_its_key)
{
    qub_partner_form f(nullptr, QStringLiteral("NEW"));
    ASSERT_TRUE(f.opened());
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("/   Új felvitel!!!")));
    EXPECT_EQ(f.palette().color(QPalette::Window), QColor(255, 255, 128));
    // isEnabledTo(&f) looks at the button and its parents below the window, so the result does not
    // depend on the window itself being enabled.
    for (const char* name : {"pb_idx_10", "pb_idx_1", "pb_idx1", "pb_idx10", "pb_del", "pb_print"})
        EXPECT_FALSE(button(f, name)->isEnabledTo(&f)) << name;
    EXPECT_TRUE(button(f, "pb_new")->isEnabledTo(&f));
    EXPECT_EQ(f.rules().key(), 0);
    set(f, "nev", QStringLiteral("Alfa Kft."));
    set(f, "adoszam", QStringLiteral("12345678"));
    set(f, "tel_varos", QStringLiteral("Győr"));
    qaltin::testing::picture(f, QStringLiteral("qub_partner_new"));
    const qint64 id = f.dbc_save();
    ASSERT_GT(id, 0);
    // A successful save also ends the modal call: win_return() carries the key and the dialog
    // result becomes Accepted.
    EXPECT_EQ(f.win_return(), id);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_partner WHERE nev = 'Alfa Kft.'")), 1);
}

TEST_F(QubForms, a_modification_of_an_unknown_key_says_so_and_does_not_open)
{
    partner("Alfa");
    // 999 has no row and "x" is not a number; both have to end in the same message, not in a
    // window on some other record. No employee is stored at all, so the employee window finds
    // neither.
    for (const QVariant& id : {QVariant(999), QVariant(QStringLiteral("x"))}) {
        rec.clear();
        qub_partner_form p(nullptr, QStringLiteral("MOD"), id);
        EXPECT_FALSE(p.opened());
        // A window that did not open must not enter its event loop: nothing here would close it,
        // and the test would hang. run_modal() answers 0 instead.
        EXPECT_EQ(run_modal(p), 0);
        EXPECT_TRUE(rec.saw(QStringLiteral("Nem található ilyen azonosítóval rendelkező partner bejegyzés!")));
        rec.clear();
        qub_dolgozo_form d(nullptr, QStringLiteral("MOD"), id);
        EXPECT_FALSE(d.opened());
        EXPECT_TRUE(rec.saw(QStringLiteral("Nem található ilyen azonosítóval rendelkező dolgozó bejegyzés!")));
    }
}

TEST_F(QubForms, a_caller_gets_the_key_of_the_partner_saved_in_the_modal_window)
{
    register_forms();
    const qint64 a = partner("Alfa");
    // Queued before call(), because call() blocks until the modal window closes; the zero timer
    // fires inside that window's event loop. The test holds no pointer to the window, so it is
    // reached through activeModalWidget().
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<qub_partner_form*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral("   Adat módosítás!!!")));
        f->findChild<QLineEdit*>(QStringLiteral("tel_varos"))->setText(QStringLiteral("Eger"));
        (void)f->dbc_save();  // the answer is checked through the call
    });
    const auto answer = shell::form_registry::instance().call(QStringLiteral("qub_partner"), nullptr, {QStringLiteral("MOD"), a});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->toLongLong(), a);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_partner WHERE tel_varos = 'Eger'")), 1);
}

TEST_F(QubForms, a_step_a_new_record_or_a_close_over_unsaved_edits_asks_first)
{
    partner("Alfa");
    partner("Béta");
    qub_partner_form f(nullptr);
    ASSERT_TRUE(f.opened());
    set(f, "telefon", QStringLiteral("06-1-234"));
    // Each action meets the same state: a refused question leaves record and edit in place, so the
    // next action again starts from Béta with the typed number.
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"<", [&] { f.leptetes(-1); }}, {"new", [&] { f.uj(); }}, {"close", [&] { f.closewindow(); }}};
    for (const auto& [what, act] : actions) {
        SCOPED_TRACE(what);
        rec.clear();
        rec.answer_next(ui::id_no);
        act();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Az adatlapon el nem mentett módosítások vannak!\r\nBiztosan elveted őket?"));
        EXPECT_EQ(text(f, "nev"), QStringLiteral("Béta"));
        EXPECT_EQ(text(f, "telefon"), QStringLiteral("06-1-234"));
    }
    // With yes the edit is dropped and the step takes place, from Béta to Alfa. The step back then
    // finds a record without edits.
    rec.clear();
    rec.answer_next(ui::id_yes);
    f.leptetes(-1);
    EXPECT_EQ(text(f, "nev"), QStringLiteral("Alfa"));
    rec.clear();
    f.leptetes(1);  // nothing typed: no question
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(text(f, "nev"), QStringLiteral("Béta"));
}

TEST_F(QubForms, the_list_buttons_need_a_saved_partner_and_a_chosen_employee)
{
    qub_partner_form f(nullptr);
    ASSERT_TRUE(f.opened());
    // The table is empty, yet the window opens; uj() puts it on a partner without a row, so there
    // is no key an employee could refer to.
    f.uj();
    rec.clear();
    f.dolgozo_add();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Addig nem lehet a partnerhez dolgozót rendelni, amíg az új partner adatait nem mentetted el!")});
    // Stored past the window, which reaches the row with the next step. Alfa has no employee, so
    // the list is empty and dolgozo_edit() finds no chosen row.
    partner("Alfa");
    rec.clear();
    f.leptetes(1);
    rec.clear();
    f.dolgozo_edit();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Nincs kijelölve a dolgozó rekordja!")});
}

TEST_F(QubForms, without_the_right_to_change_both_windows_are_read_only_and_store_nothing)
{
    ctx.cur_user.jog = 1;
    const qint64 a = partner("Alfa");
    qub_partner_form p(nullptr);
    ASSERT_TRUE(p.opened());
    EXPECT_TRUE(p.findChild<QLineEdit*>(QStringLiteral("nev"))->isReadOnly());
    for (const char* name : {"pb_new", "pb_save", "pb_del"})
        EXPECT_FALSE(button(p, name)->isEnabled()) << name;
    // Changes the record directly, past the read-only boxes, so that save() itself has to refuse:
    // its code is 0 and the row keeps its name.
    p.rules().record.insert(QStringLiteral("nev"), QStringLiteral("Más"));
    EXPECT_EQ(p.rules().save(p.worker()).code, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_partner WHERE nev = 'Alfa'")), 1);
    const qint64 d = put("qub_dolgozo", {{"nev", "Kiss Anna"}, {"partnerid", a}, {"tip_ugyintezo", true}});
    qub_dolgozo_form e(nullptr);
    ASSERT_TRUE(e.opened());
    EXPECT_EQ(e.rules().key(), d);
    EXPECT_FALSE(e.findChild<QCheckBox*>(QStringLiteral("cb_tip_ugyintezo"))->isEnabled());
    // The items are addressed by position: 1 records a new partner, 2 views the current one, 3
    // detaches it.
    const QList<QAction*> items = e.partner_menu()->actions();
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_TRUE(items[2]->isEnabled());  // viewing stays
    EXPECT_FALSE(items[3]->isEnabled());
}

TEST_F(QubForms, an_employee_from_outside_has_no_role_and_a_detached_one_shows_under_a_blank_partner)
{
    const qint64 a = partner("Alfa");
    {
        // The key after NEW is the partner the employee starts with. Unlike uj() in an open
        // window, this call ticks no role, so one has to be chosen before saving.
        qub_dolgozo_form d(nullptr, QStringLiteral("NEW"), a);
        ASSERT_TRUE(d.opened());
        EXPECT_EQ(d.windowTitle().left(35), QStringLiteral("QUB- Ügyintézők, képviselők adatai "));
        EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("cb_tip_ugyintezo"))->isChecked());
        EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("cb_tip_kepviselo"))->isChecked());
        EXPECT_EQ(text(d, "partner_nev"), QStringLiteral("Alfa"));
        EXPECT_EQ(text(d, "partner_partnerid"), QString::number(a));
        EXPECT_TRUE(d.partner_menu()->actions()[2]->isEnabled());
        // "Partner kapcsolat bontása" detaches; viewing is then off.
        d.partner_menu()->actions()[3]->trigger();
        EXPECT_EQ(text(d, "partner_nev"), QString());
        EXPECT_FALSE(d.partner_menu()->actions()[2]->isEnabled());
        set(d, "nev", QStringLiteral("Kiss Anna"));
        rec.clear();
        // Neither role is ticked, so the save stops with 0 and one message; the window stays
        // usable, and the same object saves once a role is set.
        EXPECT_EQ(d.dbc_save(), 0);
        EXPECT_EQ(texts(), QStringList{QStringLiteral("Legalább egy szerepkört meg kell jelölni!")});
        d.findChild<QCheckBox*>(QStringLiteral("cb_tip_kepviselo"))->setChecked(true);
        ASSERT_GT(d.dbc_save(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_dolgozo WHERE partnerid = 0 AND nev = 'Kiss Anna'")), 1);
    qub_partner_form p(nullptr);
    ASSERT_TRUE(p.opened());
    // A detached employee is stored with partnerid 0, and a new partner has key 0 as well, so the
    // list of the blank partner shows Kiss Anna.
    p.uj();
    auto* grid = p.findChild<QTableView*>(QStringLiteral("gr_dolgozo"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("Kiss Anna"));
}

TEST_F(QubForms, a_new_employee_of_the_window_is_an_officer_and_keeps_the_partner)
{
    const qint64 a = partner("Alfa");
    // Stored as tip_kepviselo so that the roles after uj() cannot be copies of this record: they
    // must change to tip_ugyintezo, while the partner is carried over and the name is cleared.
    put("qub_dolgozo", {{"nev", "Kiss Anna"}, {"partnerid", a}, {"tip_kepviselo", true}});
    qub_dolgozo_form d(nullptr);
    ASSERT_TRUE(d.opened());
    d.uj();
    EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("cb_tip_ugyintezo"))->isChecked());
    EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("cb_tip_kepviselo"))->isChecked());
    EXPECT_EQ(text(d, "partner_nev"), QStringLiteral("Alfa"));
    EXPECT_EQ(text(d, "nev"), QString());
    qaltin::testing::picture(d, QStringLiteral("qub_dolgozo"));
}

TEST_F(QubForms, windows_called_from_each_other_share_the_open_database_and_hand_back_what_they_saved)
{
    const qint64 a = partner("Alfa");
    qub_partner_form p(nullptr);
    ASSERT_TRUE(p.opened());
    // "Új" under the list: a new employee of the partner shown, then the list shows it.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<qub_dolgozo_form*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("partner_nev"))->text(), QStringLiteral("Alfa"));
        d->findChild<QLineEdit*>(QStringLiteral("nev"))->setText(QStringLiteral("Kiss Anna"));
        d->findChild<QCheckBox*>(QStringLiteral("cb_tip_ugyintezo"))->setChecked(true);
        (void)d->dbc_save();  // the answer is checked through the list
    });
    p.dolgozo_add();
    auto* grid = p.findChild<QTableView*>(QStringLiteral("gr_dolgozo"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("Kiss Anna"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_dolgozo WHERE partnerid = ?"), {a}), 1);

    // The employee window's "Új partner rögzítése": the partner saved there becomes its partner.
    qub_dolgozo_form d(nullptr);
    ASSERT_TRUE(d.opened());
    QTimer::singleShot(0, [] {
        auto* n = qobject_cast<qub_partner_form*>(QApplication::activeModalWidget());
        ASSERT_NE(n, nullptr);
        n->findChild<QLineEdit*>(QStringLiteral("nev"))->setText(QStringLiteral("Béta"));
        n->findChild<QLineEdit*>(QStringLiteral("adoszam"))->setText(QStringLiteral("2"));
        n->findChild<QLineEdit*>(QStringLiteral("tel_varos"))->setText(QStringLiteral("Eger"));
        (void)n->dbc_save();  // the answer is checked through the employee
    });
    d.partner_menu()->actions()[1]->trigger();
    EXPECT_EQ(text(d, "partner_nev"), QStringLiteral("Béta"));
    const qint64 b = count(QStringLiteral("SELECT partnerid FROM qub_partner WHERE nev = 'Béta'"));
    // Checks the record behind the box, since the name alone does not show which key will be
    // stored.
    EXPECT_EQ(d.employees().partner_key(), b);
    // The called windows left the database open for their callers.
    ASSERT_GT(d.dbc_save(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_dolgozo WHERE partnerid = ?"), {b}), 1);
    // A step in the first window needs its database after two called windows have closed. The
    // recorder is not cleared in this test, so the empty list covers the earlier steps too.
    p.leptetes(1);
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
}
