// The product windows as a person uses them: the list opened as the menu opens it, a new
// product typed in the product window with a band and a km row and saved, reopened from the
// list by a double click, and the two range dialogs with their clean-up and refusals.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "common/cell_editing.h"

#include "postal/forms/postal_forms.h"
#include "postal/prices/forms/qav_ar_termek_edit_window.h"
#include "postal/prices/forms/qav_ar_termek_list_forms.h"
#include "postal/prices/forms/qav_kmar_tablazat_window.h"
#include "postal/prices/forms/qav_termek_sav_dialogs.h"
#include "postal/prices/forms/qav_termek_tszolg_dialog.h"
#include "postal/prices/forms/qav_termek_zona_dialog.h"

#include "shell/form_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::child;
using qaltin::testing::picture;
using qaltin::testing::qav_program;
using qaltin::testing::status_log;
using qaltin::testing::edit_cell;
using qaltin::testing::type_into;
using qaltin::testing::when_modal_named;

namespace {

// "Ok" of a dialog opened by the window; a refusal fails the test and closes the dialog, so
// that nothing waits on it.
void press_ok(QWidget* d)
{
    // QPushButton::click() runs the connected slots before it returns, so the visibility looked at
    // next already tells whether the dialog took its values or refused them.
    child<QPushButton>(d, "pb_ok")->click();
    if (d->isVisible()) {
        ADD_FAILURE() << "Ok refused in " << d->objectName().toStdString();
        // A refused dialog is still inside its modal loop. Rejecting it lets the button click that
        // opened it return, and the test goes on with a recorded failure instead of hanging.
        static_cast<QDialog*>(d)->reject();
    }
}

// Setup shared by the window tests: a database holding one company, the forms registered under
// their names, and that company set as the default service company in the program's context.
struct forms : qav_program {
    // As a member initializer this runs before the constructor body, so the company already has
    // its id when the body puts it into the context.
    qint64 ceg = company(QStringLiteral("Posta Kft."), 1);
    forms()
    {
        // The list is later opened by its name through the form registry, which needs the
        // registration to have happened first.
        register_forms();
        ctx.radioenv.qav_defszolgaltatocegid = int(ceg);
    }
};

// The windows are modal, so each when_modal_named callback is set up before the call that opens
// its window, and that call returns after the callback has closed the window. The callbacks nest
// the same way: the one for the product window is set up inside the one for the list.
TEST(qav_ar_termek_list_window, a_new_product_saved_and_reopened)
{
    forms t;
    // Questions are answered with yes unless answer_next sets another answer. The second Escape
    // further down relies on this to close the product window.
    ui::message_recorder rec(ui::id_yes);
    bool seen = false;
    when_modal_named(QStringLiteral("qav_ar_termek_list"), [&](QWidget* m) {
        auto* list = static_cast<qav_ar_termek_list_window*>(m);
        EXPECT_EQ(list->windowTitle(), QStringLiteral("Termékek listája"));
        EXPECT_EQ(child<QLineEdit>(list, "tb_cegnev")->text(), QStringLiteral("Posta Kft."));
        auto* pb_new = child<QPushButton>(list, "pb_new");
        EXPECT_EQ(pb_new->text(), QStringLiteral("Új  termék"));
        ASSERT_TRUE(pb_new->isEnabled());
        // Set up before new_record() is called below, because that call does not come back until
        // the product window is closed.
        when_modal_named(QStringLiteral("qav_ar_termek_edit"), [&](QWidget* e) {
            auto* w = static_cast<qav_ar_termek_edit_window*>(e);
            EXPECT_EQ(w->logic().mode(), QStringLiteral("NewRec"));
            EXPECT_EQ(child<QComboBox>(w, "cb_szolgaltatas")->currentIndex(), -1);
            EXPECT_TRUE(w->bands()->isHidden());
            type_into(child<QLineEdit>(w, "tb_termeknev"), QStringLiteral("Ajánlott levél"));
            child<QComboBox>(w, "cb_szolgaltatas")->setCurrentIndex(0);
            type_into(child<QLineEdit>(w, "tb_atfutido"), QStringLiteral("2"));
            // Takes the place of the dialog that asks for a band's upper limit. For a product
            // without bands the window passes 0 as the lower end and 40000 as the largest value,
            // and the 500 returned becomes the end of the first band.
            w->new_upper = [](int lower, int maximum) {
                EXPECT_EQ(lower, 0);
                EXPECT_EQ(maximum, 40000);
                return 500;
            };
            // Takes the place of the km row dialog. The window passes the free range 0 to 30000
            // with the lower end fixed and the upper end open. The callback fills the values and
            // returns the upper limit, as the real dialog does through win_return().
            w->edit_range = [](int mn, int mx, bool lf, bool uf, qav_sav_values& v) {
                EXPECT_EQ(mn, 0);
                EXPECT_EQ(mx, 30000);
                EXPECT_TRUE(lf);
                EXPECT_FALSE(uf);
                // The order is lower limit, upper limit, price, km price type, VAT rate: 0 to 100
                // km at 250 per km with 27 % VAT. Type 2 is the price per km, which gives the unit
                // " Ft/km" checked below.
                v = {0, 100, 250, 2, 27};
                return 100;
            };
            // Saving before there is a weight band must be refused with the window left open. The
            // clicks after it work on the same window.
            child<QPushButton>(w, "pb_ment")->click();
            EXPECT_TRUE(rec.saw(QStringLiteral("Legalább egy súly tartománynak tartoznia kell termékhez.")));
            child<QPushButton>(w, "pb_suly_add")->click();
            child<QPushButton>(w, "pb_km_add")->click();
            ASSERT_EQ(w->km_rows()->rowCount(), 1);
            EXPECT_EQ(w->km_rows()->item(0, 3)->text(), QStringLiteral(" Ft/km"));
            // With one band and one km row the same button saves and closes the window, which lets
            // new_record() return.
            child<QPushButton>(w, "pb_ment")->click();
        });
        list->new_record();
        ASSERT_EQ(list->model()->rowCount(), 1);
        EXPECT_EQ(list->list().current_values().value(QStringLiteral("termeknev")).toString(), QStringLiteral("Ajánlott levél"));
        // A double click opens it again, as it was saved.
        when_modal_named(QStringLiteral("qav_ar_termek_edit"), [&](QWidget* e) {
            // Expectations inside a callback are silently skipped if its window never opens. The
            // flag is checked at the end to prove that this one ran.
            seen = true;
            auto* w = static_cast<qav_ar_termek_edit_window*>(e);
            EXPECT_EQ(w->logic().mode(), QStringLiteral("ModRec"));
            EXPECT_EQ(child<QLineEdit>(w, "tb_termeknev")->text(), QStringLiteral("Ajánlott levél"));
            EXPECT_EQ(child<QLineEdit>(w, "tb_atfutido")->text(), QStringLiteral("2"));
            EXPECT_EQ(w->bands()->rowCount(), 1);
            EXPECT_EQ(w->km_rows()->item(0, 1)->text(), QStringLiteral("100"));
            // The answer no holds for one question. The first Escape therefore leaves the window
            // open, and the second gets the recorder's usual yes and closes it.
            rec.answer_next(ui::id_no);
            QTest::keyClick(e, Qt::Key_Escape);
            EXPECT_TRUE(e->isVisible()) << "answered no: the window stays";
            QTest::keyClick(e, Qt::Key_Escape);
        });
        // False because the window was left without saving. The same call gives true below, once
        // the product was saved.
        EXPECT_FALSE(list->edit_grd_currec());
        // Saved again, it comes back under a new id, on which the list stands.
        const int before = list->list().current_id().toInt();
        // A callback serves one opening, so a further one is set up for the second visit to the
        // product window.
        when_modal_named(QStringLiteral("qav_ar_termek_edit"), [](QWidget* e) {
            type_into(child<QLineEdit>(e, "tb_atfutido"), QStringLiteral("4"));
            child<QPushButton>(e, "pb_ment")->click();
        });
        EXPECT_TRUE(list->edit_grd_currec());
        ASSERT_EQ(list->model()->rowCount(), 1);
        // Saving a changed product stores it under another id, so an id remembered from before the
        // edit no longer names it. The row count of 1 above shows that the old one does not stay
        // in the list beside it.
        EXPECT_NE(list->list().current_id().toInt(), before);
        EXPECT_EQ(list->list().current_values().value(QStringLiteral("atfutido")).toInt(), 4);
        // Closes the list, without which the registry call below would not return.
        list->reject();
    });
    // Opens the list by name with its mode and company, as the menu does. All the steps above run
    // inside this call, and the checks after it see the finished database.
    shell::form_registry::instance().call(QStringLiteral("qav_ar_termek_list"), nullptr, {QStringLiteral("Normal"), int(t.ceg)});
    EXPECT_TRUE(seen);
    // The product was saved twice, yet there is one per-km row: the second save did not leave the
    // first one's row behind.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_szolgar_km WHERE kmartipus = 2")), 1);
}

// The product is written straight into the tables and the window opened on it in change mode
// without a modal loop, so its widgets can be read and driven directly.
TEST(qav_ar_termek_edit_window, three_bands_as_the_user_sees_them)
{
    forms t;
    const qint64 zone = t.put("zonadef", {{"id_ceg", t.ceg}, {"zonadefnev", QStringLiteral("Magyarország")}, {"fixonlyhun", true}});
    const qint64 p = t.put("ar_termek", {{"id_ceg", t.ceg}, {"termeknev", QStringLiteral("Belföldi csomag")}, {"id_tercsop", 2},
                                         {"kod_hsztip", "1"}, {"id_szolgal", 6}, {"atfutido", 3}, {"merkor_sz", 60},
                                         {"merkor_h", 80}, {"merkor_m", 40}});
    // The bands join without gap or overlap: b = 0 gives 0 to 2000, b = 1 gives 2001 to 4001, b =
    // 2 gives 4002 to 6002. Each gets two km rows and one zone price.
    for (int b = 0; b < 3; ++b) {
        const qint64 band = t.put("ar_szolgar", {{"id_termek", p}, {"suly_tol", b * 2001}, {"suly_ig", b * 2001 + 2000}});
        // The flat price differs from band to band (990, 1090, 1190), so the km table shows which
        // band it belongs to.
        t.put("ar_szolgar_km", {{"id_szolgar", band}, {"km_tol", 0}, {"km_ig", 50}, {"ar", 990 + b * 100}, {"afakulcs", 27}, {"kmartipus", 1}});
        // Starts at 51, right after the flat row's 50, and is priced per km (type 2).
        t.put("ar_szolgar_km", {{"id_szolgar", band}, {"km_tol", 51}, {"km_ig", 30000}, {"ar", 12.5}, {"afakulcs", 27}, {"kmartipus", 2}});
        t.put("ar_szolgar_zona", {{"id_szolgar", band}, {"id_zonadef", zone}, {"ar", 1500}, {"afakulcs", 27}});
    }
    ui::message_recorder rec;
    qav_ar_termek_edit_window w(QStringLiteral("ModRec"), int(t.ceg), int(p));
    ASSERT_FALSE(w.kileptetes());
    EXPECT_EQ(w.bands()->rowCount(), 3);
    EXPECT_EQ(w.km_rows()->rowCount(), 2);
    EXPECT_EQ(child<QTableWidget>(&w, "lst_zonaar")->item(0, 0)->text(), QStringLiteral("Magyarország"));
    // Moving the current cell is what a click on the third band does: the logic's selection
    // follows and the km table is filled again, now with 990 + 2 * 100 = 1190.
    w.bands()->setCurrentCell(2, 0);
    EXPECT_EQ(w.logic().selected(), 2);
    EXPECT_EQ(w.km_rows()->item(0, 2)->text(), QStringLiteral("1190.00"));
    picture(&w, QStringLiteral("qav_ar_termek_edit"));
    // Neither loading a complete product nor changing the band may bring up a message.
    EXPECT_TRUE(rec.messages().isEmpty());
}

// Both dialogs are driven without being run modally: ok() is called directly and win_return() read
// afterwards. It stays -1 until an Ok is accepted, then holds the upper limit.
TEST(termek_sav_dialogs, clean_up_refusals_and_limits_only)
{
    ui::message_recorder rec;
    {
        qav_sav_values v{0, 30000, 10, 2, 27};
        // The first flag fixes the lower limit, so its box is disabled, and the second leaves the
        // upper one free. The dialog works on v by reference and writes to it when Ok is accepted.
        termek_sav_ertekszerkeszto d(0, 30000, true, false, v);
        EXPECT_EQ(child<QLabel>(&d, "lb_ar_mertekegyseg")->text(), QStringLiteral("Ft/km"));
        EXPECT_FALSE(child<QLineEdit>(&d, "tb_also")->isEnabled());
        // The price box cleans what is typed: the sign and the letter are dropped and the decimal
        // comma becomes a point, so "-12,5x" reads "12.5".
        type_into(child<QLineEdit>(&d, "tb_ar"), QStringLiteral("-12,5x"));
        EXPECT_EQ(child<QLineEdit>(&d, "tb_ar")->text(), QStringLiteral("12.5"));
        // The lower limit is fixed at 0, so an upper limit of 0 makes an empty range, which Ok
        // must refuse.
        type_into(child<QLineEdit>(&d, "tb_felso"), QStringLiteral("0"));
        d.ok();
        EXPECT_TRUE(rec.saw(QStringLiteral("A két határérték nem egyezhet meg!")));
        EXPECT_EQ(d.win_return(), -1);
        EXPECT_EQ(v.felso, 30000) << "a refusal writes nothing back";
        type_into(child<QLineEdit>(&d, "tb_felso"), QStringLiteral("30000"));
        // Switching to type 1 makes the price a flat one. The unit label changes from Ft/km to Ft
        // at once, and the type handed back below is 1.
        child<QRadioButton>(&d, "rb_kmartipus_1")->click();
        EXPECT_EQ(child<QLabel>(&d, "lb_ar_mertekegyseg")->text(), QStringLiteral("Ft"));
        d.ok();
        EXPECT_EQ(d.win_return(), 30000);
        // The cleaned price 12.5 and the new type 1 arrive together with the limits, while the VAT
        // rate keeps the 27 it came with.
        EXPECT_EQ(v, (qav_sav_values{0, 30000, 12.5, 1, 27}));
    }
    {
        // A price and a VAT rate of -1 stand for a range without a price. The dialog then hides
        // its price box and must return both as -1.
        qav_sav_values v{0, 500, -1, 1, -1};
        termek_sav_ertekszerkeszto d(0, 40000, false, false, v);
        EXPECT_TRUE(child<QLineEdit>(&d, "tb_ar")->isHidden());
        type_into(child<QLineEdit>(&d, "tb_felso"), QStringLiteral("800"));
        d.ok();
        EXPECT_EQ(d.win_return(), 800);
        EXPECT_EQ(v, (qav_sav_values{0, 800, -1, 1, -1})) << "the limits only, the rest handed back";
    }
    termek_sav_ujhatarertek d(0, 40000);
    // The dialog proposes the middle of the range, here 20000 between 0 and 40000.
    EXPECT_EQ(child<QLineEdit>(&d, "tb_new")->text(), QStringLiteral("20000"));
    // The lower end itself is refused, since the band below the new limit would be empty. The
    // upper end 40000 is accepted further down, so the allowed values run from above 0 up to and
    // including 40000.
    type_into(child<QLineEdit>(&d, "tb_new"), QStringLiteral("0"));
    d.ok();
    EXPECT_EQ(d.win_return(), -1);
    EXPECT_TRUE(rec.saw(QStringLiteral("A megadott érték sávon kívüli !")));
    type_into(child<QLineEdit>(&d, "tb_new"), QStringLiteral("40000"));
    d.ok();
    EXPECT_EQ(d.win_return(), 40000);
}

TEST(termek_zona_ertekszerkeszto, opening_texts_refusals_and_result)
{
    ui::message_recorder rec;
    // The zone values refer to this list by a position counted from 1, so 3 means Európa, while
    // the combo box counts from 0.
    const QList<qav_termek_zonadef> zones = {{QStringLiteral("Afrika"), false, 7}, {QStringLiteral("Ázsia"), false, 8},
                                             {QStringLiteral("Európa"), false, 9}};
    {
        // No price shown as zero; a VAT rate of none is refused until its box was left.
        qav_zonaar_values v{zones, 3, -1, -1};
        termek_zona_ertekszerkeszto d(v);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Zóna kiválasztása és a hozzá tartozó ár szerkesztése"));
        auto* list = child<QComboBox>(&d, "cmb_zonadefnev");
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->currentText(), QStringLiteral("Európa")) << "the third zone first";
        // A missing price and a missing VAT rate are both passed as -1 but shown differently: the
        // price as zero, the rate as it is. That is why the first Ok stumbles on the rate and not
        // on the price.
        EXPECT_EQ(child<QLineEdit>(&d, "tb_ar")->text(), QStringLiteral("0.00000"));
        auto* vat = child<QLineEdit>(&d, "tb_afakulcs");
        EXPECT_EQ(vat->text(), QStringLiteral("-1.00"));
        picture(&d, QStringLiteral("termek_zona_ertekszerkeszto"));
        d.ok();
        EXPECT_EQ(d.win_return(), -1);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Az ÁFA kulcs nem lehet negatív érték!"));
        EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Adat hiba"));
        EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
        EXPECT_EQ(v.index, 3) << "a refusal writes nothing back";
        // The dialog is not on screen, so no real focus change happens. The event is sent by hand
        // to run the clean-up done when the box is left, which drops the sign and turns "-1.00"
        // into "1.00".
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(vat, &leave);
        EXPECT_EQ(vat->text(), QStringLiteral("1.00"));
        list->setCurrentIndex(0);
        d.ok();
        // The result is the zone's position counted from 1: combo box index 0 comes back as 1, the
        // same number that v.index holds.
        EXPECT_EQ(d.win_return(), 1);
        EXPECT_EQ(v.index, 1);
        EXPECT_DOUBLE_EQ(v.ar, 0) << "a price of none comes back as zero";
        EXPECT_DOUBLE_EQ(v.afakulcs, 1);
    }
    {
        // A decimal comma, and a typed sign that the box drops.
        qav_zonaar_values v{zones, 1, 900, 27};
        termek_zona_ertekszerkeszto d(v);
        EXPECT_EQ(child<QLineEdit>(&d, "tb_ar")->text(), QStringLiteral("900.00000"));
        type_into(child<QLineEdit>(&d, "tb_ar"), QStringLiteral("-12,5"));
        EXPECT_EQ(child<QLineEdit>(&d, "tb_ar")->text(), QStringLiteral("12.5"));
        type_into(child<QLineEdit>(&d, "tb_afakulcs"), QStringLiteral("5,5"));
        d.ok();
        EXPECT_EQ(d.win_return(), 1);
        EXPECT_DOUBLE_EQ(v.ar, 12.5);
        EXPECT_DOUBLE_EQ(v.afakulcs, 5.5);
    }
    {
        // Cancel hands nothing back.
        qav_zonaar_values v{zones, 2, 900, 27};
        termek_zona_ertekszerkeszto d(v);
        type_into(child<QLineEdit>(&d, "tb_ar"), QStringLiteral("5"));
        // Escape rejects a QDialog, so the price typed just before is thrown away and the result
        // stays -1.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.win_return(), -1);
        EXPECT_DOUBLE_EQ(v.ar, 900);
        EXPECT_EQ(v.index, 2);
    }
    // The single message is the VAT refusal of the first block. The two later dialogs added none.
    EXPECT_EQ(rec.messages().size(), 1);
}

// A price or VAT rate with more decimals than are stored (five) is refused with a status text
// and nothing handed back; five decimals, trailing zeros beyond them included, come back whole.
TEST(price_dialogs, more_decimals_than_stored_are_refused_never_rounded)
{
    // The value is compared only where the text is accepted. The cases cover six decimals, a tiny
    // amount written with a comma that rounding would turn into 0, exactly five decimals, five
    // decimals followed by zeros, and a whole number.
    const struct {
        const char* text;
        bool refused;
        double value;
    } cases[] = {
        {"2.123456", true, 0}, {"0,000001", true, 0}, {"2.12345", false, 2.12345}, {"2.1234500", false, 2.12345}, {"99999", false, 99999},
    };
    const QList<qav_termek_zonadef> zones = {{QStringLiteral("Európa"), false, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new recorder for each text, so the status texts counted below belong to this case
        // alone.
        ui::message_recorder rec;
        qav_zonaar_values v{zones, 1, 900, 27};
        termek_zona_ertekszerkeszto zona(v);
        type_into(child<QLineEdit>(&zona, "tb_ar"), QString::fromLatin1(c.text));
        zona.ok();
        qav_sav_values s{0, 30000, 10, 2, 27};
        termek_sav_ertekszerkeszto sav(0, 30000, true, false, s);
        type_into(child<QLineEdit>(&sav, "tb_ar"), QString::fromLatin1(c.text));
        sav.ok();
        // The same text goes through the zone dialog and the km row dialog, so a refused one must
        // be told twice, once by each.
        const bool told = rec.statuses().filter(QStringLiteral("legfeljebb 5 tizedesjeggyel tárolható")).size() == 2;
        EXPECT_EQ(told, c.refused) << rec.statuses().join(u'|').toStdString();
        EXPECT_EQ(zona.win_return(), c.refused ? -1 : 1);
        EXPECT_EQ(sav.win_return(), c.refused ? -1 : 30000);
        // Compared exactly on purpose: an accepted text must give the very double of the literal,
        // and after a refusal the opening price of 900 (10 in the km dialog) must still be there.
        EXPECT_EQ(v.ar, c.refused ? 900 : c.value);
        EXPECT_EQ(s.ar, c.refused ? 10 : c.value);
    }
}

// Follows the rule for zones in a weight band: the fixed-price zone Magyarország can be its first
// zone or stand beside km rows, but it does not mix with other zones. The first band ends up with
// km rows and the fixed zone, the second with ordinary zones.
TEST(qav_ar_termek_edit_window, zone_prices_through_the_dialog)
{
    forms t;
    for (const char* name : {"Európa", "Magyarország", "Ázsia", "Észak-Amerika"})
        t.put("zonadef", {{"id_ceg", t.ceg}, {"zonadefnev", QString::fromUtf8(name)}, {"fixonlyhun", qstrcmp(name, "Magyarország") == 0}});
    ui::message_recorder rec(ui::id_yes);
    qav_ar_termek_edit_window w(QStringLiteral("NewRec"), int(t.ceg), 0);
    ASSERT_FALSE(w.kileptetes());
    w.resize(1366, 700);
    type_into(child<QLineEdit>(&w, "tb_termeknev"), QStringLiteral("Nemzetközi csomag"));
    child<QComboBox>(&w, "cb_szolgaltatas")->setCurrentIndex(0);
    // The band's end is derived from the lower end the window passes, so one callback serves both
    // bands. From 0 it gives 0 to 999.
    w.new_upper = [](int lower, int) { return lower + 999; };
    // Works from the lower end it is given, so two clicks give two different km rows. The first
    // covers 0 to 100 at a flat 450.
    w.edit_range = [](int mn, int, bool, bool, qav_sav_values& v) {
        v = {mn, mn + 100, 450, 1, 27};
        return mn + 100;
    };
    child<QPushButton>(&w, "pb_suly_add")->click();
    child<QPushButton>(&w, "pb_km_add")->click();
    child<QPushButton>(&w, "pb_km_add")->click();
    // The new band becomes the selected one. The km rows stay with the first band, and the zones
    // added next go to this empty one.
    child<QPushButton>(&w, "pb_suly_add")->click();
    // Through the real dialog: the first zone with 0 %, then Észak-Amerika; Magyarország is
    // offered for the first zone only.
    QStringList offered;
    // The combo box is gone once the dialog closes, so its entries are copied while it is open.
    when_modal_named(QStringLiteral("termek_zona_ertekszerkeszto"), [&](QWidget* d) {
        auto* list = child<QComboBox>(d, "cmb_zonadefnev");
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        type_into(child<QLineEdit>(d, "tb_ar"), QStringLiteral("2500"));
        type_into(child<QLineEdit>(d, "tb_afakulcs"), QStringLiteral("0"));
        press_ok(d);
    });
    child<QPushButton>(&w, "pb_zona_add")->click();
    // The zones were stored in another order. The list is sorted by the alphabet with accented
    // letters beside their plain ones, so Ázsia comes first and Észak-Amerika before Európa, where
    // sorting by character code would put both last.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Ázsia"), QStringLiteral("Észak-Amerika"), QStringLiteral("Európa"), QStringLiteral("Magyarország")}));
    auto* zones = w.zone_rows();
    ASSERT_EQ(zones->rowCount(), 1);
    EXPECT_FALSE(zones->isHidden());
    EXPECT_EQ(zones->item(0, 0)->text(), QStringLiteral("Ázsia"));
    // 0 % is a real VAT rate and must be kept apart from the -1 of a missing one, which the dialog
    // refuses.
    EXPECT_EQ(zones->item(0, 2)->text(), QStringLiteral("0.00"));
    // A 0 % row opens with "0.00" and its "Ok" passes.
    QString vat_shown;
    when_modal_named(QStringLiteral("termek_zona_ertekszerkeszto"), [&](QWidget* d) {
        vat_shown = child<QLineEdit>(d, "tb_afakulcs")->text();
        press_ok(d);
    });
    child<QPushButton>(&w, "pb_zona_mod")->click();
    EXPECT_EQ(vat_shown, QStringLiteral("0.00"));
    // Ok without typing must leave the row as it was, its price included.
    EXPECT_EQ(zones->item(0, 1)->text(), QStringLiteral("2500.00"));
    // The next callback appends to the same list, so the earlier entries have to go first.
    offered.clear();
    when_modal_named(QStringLiteral("termek_zona_ertekszerkeszto"), [&](QWidget* d) {
        auto* list = child<QComboBox>(d, "cmb_zonadefnev");
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        list->setCurrentIndex(0);
        type_into(child<QLineEdit>(d, "tb_ar"), QStringLiteral("3100"));
        press_ok(d);
    });
    child<QPushButton>(&w, "pb_zona_add")->click();
    // Ázsia is left out because the band already has it, Magyarország because the band now has a
    // zone that is not the fixed one.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Észak-Amerika"), QStringLiteral("Európa")}));
    ASSERT_EQ(zones->rowCount(), 2);
    EXPECT_EQ(zones->currentRow(), 1) << "the new row selected";
    EXPECT_EQ(zones->item(1, 0)->text(), QStringLiteral("Észak-Amerika"));
    // The first band has its km rows only, the second its zones only.
    w.bands()->setCurrentCell(0, 0);
    // Back on the first band its two km rows return, and the zone table is hidden because this
    // band has no zones yet.
    EXPECT_EQ(w.km_rows()->rowCount(), 2);
    EXPECT_TRUE(zones->isHidden());
    // With the fixed zone beside the km rows, both panes are filled.
    when_modal_named(QStringLiteral("termek_zona_ertekszerkeszto"), [&](QWidget* d) {
        // Picked by its text, so the step does not depend on where the sort order puts the zone.
        child<QComboBox>(d, "cmb_zonadefnev")->setCurrentText(QStringLiteral("Magyarország"));
        type_into(child<QLineEdit>(d, "tb_ar"), QStringLiteral("1800"));
        press_ok(d);
    });
    child<QPushButton>(&w, "pb_zona_add")->click();
    ASSERT_EQ(zones->rowCount(), 1);
    EXPECT_EQ(zones->item(0, 0)->text(), QStringLiteral("Magyarország"));
    picture(&w, QStringLiteral("qav_ar_termek_edit_zonak"));
    {
        // Lives in its own block, so it collects the status texts of this one click. No dialog
        // callback is set up, because the refusal must come as a status text in place of the
        // dialog.
        status_log status;
        child<QPushButton>(&w, "pb_zona_add")->click();
        ASSERT_EQ(status.seen.size(), 1);
        EXPECT_TRUE(status.seen[0].first.startsWith(QStringLiteral("A súlytartományhoz már kijelölésre került a fix áras 'Magyarország'.")));
    }
    w.bands()->setCurrentCell(1, 0);
    EXPECT_TRUE(w.km_rows()->isHidden());
    ASSERT_EQ(zones->rowCount(), 2);
    // "Töröl" takes the selected row.
    zones->setCurrentCell(0, 0);
    // Deletes Ázsia, the row made current just above, after which Észak-Amerika moves up to row 0.
    child<QPushButton>(&w, "pb_zona_del")->click();
    ASSERT_EQ(zones->rowCount(), 1);
    EXPECT_EQ(zones->item(0, 0)->text(), QStringLiteral("Észak-Amerika"));
    child<QPushButton>(&w, "pb_ment")->click();
    EXPECT_GT(w.win_return(), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_szolgar_zona WHERE ar = 3100")), 1);
    // One row is the fixed zone of the first band, the other Észak-Amerika in the second. The
    // deleted Ázsia must not reach the table.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_szolgar_zona")), 2);
}

// Covers the extra service editor: which detail page a kind brings up, how typed values are
// cleaned, and what is written to the row on Ok. The result is the kind's position in the list
// counted from 1, not its id.
TEST(termek_tobbletszolg_ertekszerkeszto, detail_pages_clean_up_and_the_row_written)
{
    ui::message_recorder rec;
    // The order here is the order of the combo box, and the tests below pick kinds by index. The
    // last number is the kind's id, so the storage fee at index 4 has id 7. The last entry carries
    // an xml name for which there is no page.
    const QList<qav_tszolg_kind> kinds = {
        {QStringLiteral("Egyéb többletszolgáltatás"), true, false, 10, QStringLiteral("tobbletszolg_egyeb"), QString(), 8},
        {QStringLiteral("Értékbiztosítás, értéknyilvánítás díja"), false, true, 1, QStringLiteral("ertekbiztositas_erteknyilvanitas_dija"),
         QStringLiteral("Ft"), 2},
        {QStringLiteral("Időgarancia"), false, true, 4, QStringLiteral("idogarancia"), QStringLiteral("óra"), 3},
        {QStringLiteral("Körfuvar"), false, true, 1, QStringLiteral("korfuvar"), QStringLiteral("cím"), 5},
        {QStringLiteral("Raktározási díj"), false, true, 1, QStringLiteral("raktarozasi_dij"), QStringLiteral("nap"), 7},
        {QStringLiteral("Ügyintézési díj"), false, true, 1, QStringLiteral("ugyintezesi_dij"), QStringLiteral("óra"), 4},
        {QStringLiteral("Utánvétel, címzett fizet"), false, true, 1, QStringLiteral("utanvetel_cimzett_fizet"), QStringLiteral("Ft"), 1},
        {QStringLiteral("Várakozási díj"), false, true, 1, QStringLiteral("varakozasi_dij"), QStringLiteral("perc"), 6},
        {QStringLiteral("Hibás"), false, true, 1, QStringLiteral("nincs_ilyen"), QString(), 99},
    };
    // Runs parallel to the first eight kinds. The null pointer marks the general kind at index 0,
    // which has no detail page.
    const char* pages[] = {nullptr, "pg_ertbiz", "pg_idogar", "pg_korfuvar", "pg_raktar", "pg_ugyint", "pg_utanvet", "pg_varakozas"};
    {
        // Each kind brings up its page; the picture of each.
        qav_tszolg_row row;
        termek_tobbletszolg_ertekszerkeszto d(kinds, {}, row);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Többletszolgáltatás kiválasztása és a hozzá tartozó adatok szerkesztése"));
        auto* list = child<QComboBox>(&d, "cmb_tsztipnev");
        EXPECT_EQ(child<QLineEdit>(&d, "tb_afakulcs")->text(), QStringLiteral("27.00"));
        // Stops before the ninth kind, since that one raises a message and the check after the
        // loop expects none.
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            list->setCurrentIndex(i);
            const auto* shown = d.shown_page();
            if (!pages[i]) {
                EXPECT_FALSE(shown);
                continue;
            }
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->page->objectName(), QLatin1String(pages[i]));
            picture(&d, QStringLiteral("termek_tobbletszolg_") + QLatin1String(pages[i]));
        }
        EXPECT_TRUE(rec.messages().isEmpty());
        list->setCurrentIndex(8);
        EXPECT_TRUE(rec.saw(QStringLiteral("A hívó által megadott többletszolgáltatás xml név nem található a táblába!")));
        EXPECT_FALSE(d.shown_page());
    }
    {
        // A time guarantee of kind 3: no hours, price mode 'u'.
        qav_tszolg_row row;
        // The key identifies the row to the caller and must come through the edit unchanged, as
        // checked at the end of the block.
        row.key = 6;
        termek_tobbletszolg_ertekszerkeszto d(kinds, {}, row);
        child<QComboBox>(&d, "cmb_tsztipnev")->setCurrentIndex(2);
        const auto* page = d.shown_page();
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->tb_idogar_ora->isHidden()) << "kind 1 with its hours at first";
        // Index 2 is the third guarantee, stored as id_idogar 3. It takes no hours, so the hours
        // box disappears.
        page->cmb_idogarancia->setCurrentIndex(2);
        EXPECT_TRUE(page->tb_idogar_ora->isHidden());
        // Four characters, one below the required five, so Ok refuses.
        child<QPlainTextEdit>(&d, "tb_leiras")->setPlainText(QStringLiteral("abcd"));
        d.ok();
        EXPECT_TRUE(rec.saw(QStringLiteral("A leírás hosszának legalább 5 karakter hosszúnak kell lennie!")));
        EXPECT_EQ(rec.messages().last().title, QStringLiteral("Beviteli hiba"));
        EXPECT_EQ(d.win_return(), -1);
        // The box takes 512 characters, as the field does.
        child<QPlainTextEdit>(&d, "tb_leiras")->setPlainText(QString(600, u'x'));
        EXPECT_EQ(child<QPlainTextEdit>(&d, "tb_leiras")->toPlainText().size(), 512);
        child<QPlainTextEdit>(&d, "tb_leiras")->setPlainText(QStringLiteral("Ütemezett"));
        // Typed into the hidden box on purpose: the value must be ignored, and the row gets -1 for
        // its hours, not 24.
        type_into(page->tb_idogar_ora, QStringLiteral("24"));
        d.ok();
        // Index 2 of the combo box plus 1.
        EXPECT_EQ(d.win_return(), 3);
        EXPECT_EQ(row.id_idogar, 3);
        EXPECT_DOUBLE_EQ(row.idogar_ora, -1);
        EXPECT_EQ(row.fixar, QStringLiteral("u"));
        EXPECT_EQ(row.key, 6);
    }
    {
        // Changing a storage row: it opens on its own kind and values; an emptied end reads 0.
        qav_tszolg_row row;
        row.id_tsztip = 7;
        row.tsztipnev = QStringLiteral("Raktározási díj");
        row.leiras = QStringLiteral("Raktározás");
        row.alapdij = 200;
        row.afakulcs = 27;
        row.fixar = QStringLiteral("N");
        row.sav_tol = 1;
        row.sav_ig = 5;
        row.sav_alape = 1;
        row.key = 2;
        // A second storage row from 6 to 10 beside the edited one from 1 to 5. With its own key it
        // is a different row, and the editor checks the new range against it.
        qav_tszolg_row other = row;
        other.key = 3;
        other.sav_tol = 6;
        other.sav_ig = 10;
        termek_tobbletszolg_ertekszerkeszto d(kinds, {row, other}, row);
        EXPECT_EQ(child<QComboBox>(&d, "cmb_tsztipnev")->currentIndex(), 4);
        EXPECT_EQ(child<QLineEdit>(&d, "tb_alapdij")->text(), QStringLiteral("200.00000"));
        const auto* page = d.shown_page();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->tb_sav_ig->text(), QStringLiteral("5"));
        // An emptied range box does not stay empty but falls back to 0.
        type_into(page->tb_sav_ig, QString());
        EXPECT_EQ(page->tb_sav_ig->text(), QStringLiteral("0"));
        // The range boxes take whole numbers and cut the decimals off: 11,7 becomes 11, where
        // rounding would give 12.
        type_into(page->tb_sav_tol, QStringLiteral("11,7"));
        EXPECT_EQ(page->tb_sav_tol->text(), QStringLiteral("11"));
        // A fixed price has no range, so the range boxes are hidden. Next to another storage row
        // with a range, Ok then refuses it as an overlap.
        page->cb_fixar->setChecked(true);
        EXPECT_TRUE(page->tb_sav_tol->isHidden());
        d.ok();
        EXPECT_TRUE(rec.saw(QStringLiteral("A most megadott sáv részben vagy teljesen érint")));
        page->cb_fixar->setChecked(false);
        EXPECT_FALSE(page->tb_sav_tol->isHidden());
        // With the range back in force the lower end 11 lies past the other row's 10, so the same
        // dialog is now accepted.
        d.ok();
        // Index 4 plus 1, although the kind's id is 7.
        EXPECT_EQ(d.win_return(), 5);
        EXPECT_DOUBLE_EQ(row.sav_tol, 11);
        EXPECT_DOUBLE_EQ(row.sav_ig, 0);
        EXPECT_EQ(row.fixar, QStringLiteral("N"));
    }
}

TEST(qav_ar_termek_edit_window, extra_services_through_the_editor)
{
    forms t;
    ui::message_recorder rec(ui::id_yes);
    qav_ar_termek_edit_window w(QStringLiteral("NewRec"), int(t.ceg), 0);
    ASSERT_FALSE(w.kileptetes());
    EXPECT_TRUE(w.extra_rows()->isHidden());
    // Uses the real editor, reached through the window's own button, to check that a row passes
    // from the editor to the grid and back.
    when_modal_named(QStringLiteral("termek_tobbletszolg_ertekszerkeszto"), [&](QWidget* d) {
        auto* e = static_cast<termek_tobbletszolg_ertekszerkeszto*>(d);
        auto* list = child<QComboBox>(d, "cmb_tsztipnev");
        list->setCurrentIndex(list->findText(QStringLiteral("Utánvétel, címzett fizet")));
        child<QPlainTextEdit>(d, "tb_leiras")->setPlainText(QStringLiteral("Utánvét díja"));
        type_into(child<QLineEdit>(d, "tb_alapdij"), QStringLiteral("1500"));
        // The page is asked for after the kind was chosen, because shown_page() depends on the
        // combo box.
        type_into(e->shown_page()->tb_sav_tol, QStringLiteral("0"));
        type_into(e->shown_page()->tb_sav_ig, QStringLiteral("20000"));
        press_ok(d);
    });
    child<QPushButton>(&w, "pb_tszolg_add")->click();
    auto* rows = w.extra_rows();
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_FALSE(rows->isHidden());
    EXPECT_EQ(rows->item(0, 0)->text(), QStringLiteral("Utánvétel, címzett fizet"));
    EXPECT_EQ(rows->item(0, 2)->text(), QStringLiteral("1500.00Ft")) << "two decimals, not the editor's four";
    EXPECT_EQ(rows->item(0, 5)->text(), QStringLiteral("27.00%"));
    // The unit after the range comes from the kind, here Ft.
    EXPECT_EQ(rows->item(0, 6)->text(), QStringLiteral("0 - 20000 Ft"));
    QString opened_on;
    when_modal_named(QStringLiteral("termek_tobbletszolg_ertekszerkeszto"), [&](QWidget* d) {
        opened_on = child<QComboBox>(d, "cmb_tsztipnev")->currentText();
        press_ok(d);
    });
    child<QPushButton>(&w, "pb_tszolg_mod")->click();
    EXPECT_EQ(opened_on, QStringLiteral("Utánvétel, címzett fizet"));
    child<QTabWidget>(&w, "pgf_termek")->setCurrentIndex(1);
    picture(&w, QStringLiteral("qav_ar_termek_edit_tobbletszolg"));
    child<QPushButton>(&w, "pb_tszolg_del")->click();
    // Deleting asks first, and the recorder's yes lets it go on. With its last row gone the table
    // hides again, as it was at the start.
    EXPECT_TRUE(rec.saw(QStringLiteral("Valóban törli a többletszolgáltatást?")));
    EXPECT_EQ(rows->rowCount(), 0);
    EXPECT_TRUE(rows->isHidden());
}

TEST(xx_deftablazat_kmar_window, rows_split_and_merged_in_the_work_table_only)
{
    forms t;
    ui::message_recorder rec(ui::id_yes);
    bool opened = false;
    when_modal_named(QStringLiteral("xx_deftablazat_kmar"), [&](QWidget* m) {
        opened = true;
        auto* w = static_cast<xx_deftablazat_kmar*>(m);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("km/ár táblázat létrehozása"));
        EXPECT_FALSE(child<QPushButton>(w, "pb_ok")->isEnabled());
        auto* grid = w->grid();
        EXPECT_TRUE(grid->isHidden());
        auto* max = child<QLineEdit>(w, "tb_maxkm");
        EXPECT_EQ(max->text(), QStringLiteral("5000"));
        type_into(max, QStringLiteral("5000"));
        // Return in this box accepts the largest value and fills the table with a single row from
        // 0 to 5000. Until then the grid is hidden.
        QTest::keyClick(max, Qt::Key_Return);
        ASSERT_FALSE(grid->isHidden());
        EXPECT_FALSE(max->isEnabled()) << "the largest value is kept";
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("100"));
        // Setting the item's text counts as a user's edit. Lowering the end of the only row from
        // 5000 to 100 splits it into 0 to 100 and 101 to 5000, so the rows still cover the whole
        // range.
        grid->item(0, 1)->setText(QStringLiteral("100"));
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("101"));
        EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("1002"));
        // With 4999 the next row would run from 5000 to 5000 and have no range left, so the edit
        // is refused and the cell goes back to 100.
        grid->item(0, 1)->setText(QStringLiteral("4999"));
        EXPECT_TRUE(rec.saw(QStringLiteral("Az új érték túl magas, a következő sávnak tartományt kell hagyni.")));
        EXPECT_EQ(rec.messages().last().title, QStringLiteral("Adat hiba"));
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("100")) << "the refused value is not kept";
        grid->item(1, 2)->setText(QStringLiteral("350"));
        // Splits the second row into 101 to 800 and 801 to 5000. The price was set to 350 just
        // before, so the new row shows that it is copied from the row split and not the default
        // 100.
        grid->item(1, 1)->setText(QStringLiteral("800"));
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->item(2, 2)->text(), QStringLiteral("350")) << "the price copied";
        picture(w, QStringLiteral("xx_deftablazat_kmar"));
        const auto stored = w->work()->read();
        ASSERT_TRUE(stored);
        // What is stored in the work table must match the rows in memory after the splits and the
        // refused edit.
        EXPECT_EQ(*stored, w->table().rows());
        // The delete button sits in the row as a cell widget. Removing 0 to 100 must not leave a
        // hole: the next row takes over the start, and 101 to 800 becomes 0 to 800.
        static_cast<QPushButton*>(grid->cellWidget(0, 5))->click();
        EXPECT_TRUE(rec.saw(QStringLiteral("Biztosan töröljen a táblzatból a [0 .... 100] tartományt?")));
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("0"));
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("800"));
        EXPECT_EQ(w->work()->read()->size(), 2);
        // Closes the modal window, so that the click that opened it returns and the checks after
        // it can run.
        QTest::keyClick(m, Qt::Key_Escape);
    });
    qav_ar_termek_edit_window w(QStringLiteral("NewRec"), int(t.ceg), 0);
    child<QPushButton>(&w, "pb_km_proba")->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_szolgar_km")), 0) << "nothing in the postal database";
}

TEST(xx_deftablazat_kmar_window, a_price_cell_left_unchanged_writes_nothing_and_a_fraction_is_refused)
{
    forms t;
    ui::message_recorder rec(ui::id_yes);
    bool opened = false;
    when_modal_named(QStringLiteral("xx_deftablazat_kmar"), [&](QWidget* m) {
        opened = true;
        auto* w = static_cast<xx_deftablazat_kmar*>(m);
        auto* grid = w->grid();
        auto* max = child<QLineEdit>(w, "tb_maxkm");
        type_into(max, QStringLiteral("5000"));
        QTest::keyClick(max, Qt::Key_Return);
        ASSERT_EQ(grid->rowCount(), 1);
        const auto before = w->work()->read();
        ASSERT_TRUE(before);
        // Drops what came up while the table was filled, so that the count below covers the cell
        // edits alone.
        rec.clear();
        const QString fraction = QStringLiteral("12.5");
        for (const int column : {1, 2}) {
            const QModelIndex cell = grid->model()->index(0, column);
            // Without a text the cell editor is opened and closed untouched. This must neither
            // change the cell nor raise a message.
            EXPECT_EQ(edit_cell(grid, cell, nullptr), grid->item(0, column)->text());
            edit_cell(grid, cell, &fraction);
        }
        // Neither the untouched edits nor the refused fractions may reach the work table.
        EXPECT_EQ(*w->work()->read(), *before);
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("5000"));
        EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("100")) << "never taken as 0";
        // Two messages for four edits: one for the fraction in each column, in the order of the
        // loop.
        ASSERT_EQ(rec.messages().size(), 2);
        EXPECT_EQ(rec.messages()[0].text,
                  QStringLiteral("A(z) „Sáv felső határérték (km)” mező: egész számot vár, a(z) „12.5” tizedesjegyet is tartalmaz."));
        EXPECT_EQ(rec.messages()[1].text,
                  QStringLiteral("A(z) „Ár (Ft)” mező: egész számot vár, a(z) „12.5” tizedesjegyet is tartalmaz."));
        QTest::keyClick(m, Qt::Key_Escape);
    });
    qav_ar_termek_edit_window w(QStringLiteral("NewRec"), int(t.ceg), 0);
    child<QPushButton>(&w, "pb_km_proba")->click();
    EXPECT_TRUE(opened);
}

// The default largest value left with Tab, unchanged, fills the table as Return does.
TEST(xx_deftablazat_kmar_window, the_default_maximum_left_with_tab_fills_the_table)
{
    forms t;
    ui::message_recorder rec(ui::id_yes);
    // Set inside the callback and checked after the window has closed. It also stays false if the
    // window never opened.
    bool filled = false;
    when_modal_named(QStringLiteral("xx_deftablazat_kmar"), [&](QWidget* m) {
        auto* w = static_cast<xx_deftablazat_kmar*>(m);
        auto* max = child<QLineEdit>(w, "tb_maxkm");
        // The box needs the focus first, because the table is filled when it is left. Nothing is
        // typed, so the default value has to be enough.
        max->setFocus();
        QTest::keyClick(max, Qt::Key_Tab);
        // The same three signs that Return leaves behind: the grid visible, a single row, and the
        // largest value locked.
        filled = !w->grid()->isHidden() && w->grid()->rowCount() == 1 && !max->isEnabled();
        QTest::keyClick(m, Qt::Key_Escape);
    });
    qav_ar_termek_edit_window w(QStringLiteral("NewRec"), int(t.ceg), 0);
    child<QPushButton>(&w, "pb_km_proba")->click();
    EXPECT_TRUE(filled);
}

}  // namespace
