// The price-zone windows as a person uses them: the list opened from the registry as the menu
// and the wizard open it, with the provider's fixed zone made and refused for editing and
// deleting, a new zone filled through the country list and shown as the list's current row,
// its delete after the question, the edit window's Esc question, and the country list's
// caption, colours and Esc.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/base/forms/qav_picklist_window.h"
#include "postal/forms/postal_forms.h"
#include "postal/prices/forms/qav_ar_zonadef_forms.h"

#include "shell/form_registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::child;
using qaltin::testing::picture;
using qaltin::testing::qav_program;
using qaltin::testing::when_modal;
using qaltin::testing::when_modal_named;

namespace {

// Drives the price-zone list, its edit window and the country list through their widgets, then
// checks the outcome in the models, the recorded messages and SQL row counts. Each test builds the
// fixture first, because it registers the windows and makes its own company the default provider.
// The windows are modal, so a callback is armed before the call that opens one and does its work
// while that call is still waiting. The message recorder answers the questions the windows ask and
// keeps their texts for the checks.
struct forms : qav_program {
    // Filled after the base class is built and before the constructor body runs, so the body can
    // already use the id.
    qint64 ceg = company(QStringLiteral("Posta Kft."), 1);
    forms()
    {
        register_forms();
        // The id is narrowed from qint64 here, so it has to fit an int.
        ctx.radioenv.qav_defszolgaltatocegid = int(ceg);
    }
    qint64 zones() const { return count(QStringLiteral("SELECT count(*) FROM zonadef WHERE id_ceg = ?"), {ceg}); }
};

TEST(qav_ar_zonadef_list_window, opened_as_the_menu_opens_it)
{
    forms t;
    ASSERT_TRUE(shell::form_registry::instance().has(QStringLiteral("qav_ar_zonadef_list")));
    // Yes is the standing answer, so a zone that survives the delete below was refused outright
    // and not spared by a "no".
    ui::message_recorder rec(ui::id_yes);
    // The checks inside the callback run only if the window opens; without this flag a window that
    // never appeared would pass unnoticed.
    bool seen = false;
    when_modal_named(QStringLiteral("qav_ar_zonadef_list"), [&](QWidget* m) {
        seen = true;
        // The cast is unchecked and relies on the window name the callback was armed with.
        auto* w = static_cast<qav_ar_zonadef_list_window*>(m);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Definiált árzónák megtekintése, karbantartása"));
        EXPECT_EQ(w->minimumSize(), QSize(630, 475));
        EXPECT_EQ(child<QLineEdit>(w, "tb_cegnev")->text(), QStringLiteral("Posta Kft."));
        EXPECT_TRUE(child<QLineEdit>(w, "searchstring")->isHidden());
        EXPECT_EQ(w->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Árzóna megnevzése"));
        EXPECT_TRUE(w->grid()->isColumnHidden(1));
        ASSERT_EQ(w->model()->rowCount(), 1);
        EXPECT_EQ(w->list().current_values().value(QStringLiteral("zonadefnev")).toString(), QStringLiteral("Magyarország"));
        // The fixed zone opens nothing and is not deleted.
        EXPECT_FALSE(w->edit_grd_currec());
        EXPECT_FALSE(w->delete_currentrecord());
        EXPECT_EQ(w->model()->rowCount(), 1);
        w->reject();
    });
    // Returns only after the callback has rejected the window, so the checks below see the
    // finished state.
    shell::form_registry::instance().call(QStringLiteral("qav_ar_zonadef_list"), nullptr, {QStringLiteral("Normal"), int(t.ceg)});
    EXPECT_TRUE(seen);
    EXPECT_EQ(t.zones(), 1);
    // Exactly two messages, one for each refusal: no delete question was asked before the second.
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.saw(QStringLiteral("A kijelölt árzóna az QUVA által előre definiált, fix szerepű, amely nem módosítható.")));
    EXPECT_TRUE(rec.saw(QStringLiteral("A törölni kívánt árzóna az QUVA által előre definiált, fix szerepű, amely nem törölhető.")));
}

TEST(qav_ar_zonadef_list_window, a_new_zone_through_the_country_list_and_its_delete)
{
    forms t;
    ui::message_recorder rec(ui::id_yes);
    // The window is built directly here and not through the registry, so the test runs the
    // preparation itself beforehand.
    ASSERT_TRUE(qav_ar_zonadef_list_prepare(t.ctx.radioenv, int(t.ceg)));
    qav_ar_zonadef_list_window w(int(t.ceg), QStringLiteral("Posta Kft."));
    ASSERT_FALSE(w.kileptetes());
    ASSERT_TRUE(child<QPushButton>(&w, "pb_new")->isEnabled());

    when_modal_named(QStringLiteral("qav_ar_zonadef_edit"), [&t, &rec](QWidget* m) {
        auto* edit = static_cast<qav_ar_zonadef_edit*>(m);
        EXPECT_EQ(edit->logic().mode(), QStringLiteral("NewRec"));
        EXPECT_EQ(edit->logic().cegid(), t.ceg);
        EXPECT_EQ(child<QLineEdit>(m, "tb_zonadefnev")->maxLength(), 50);
        child<QLineEdit>(m, "tb_zonadefnev")->setText(QStringLiteral("Szomszédok"));
        // The first OK has a name but no country; the window must refuse, stay open and let the
        // same entry be completed.
        child<QPushButton>(m, "pb_ok")->click();
        EXPECT_TRUE(rec.saw(QStringLiteral("Legalább egy országot ki kell jelölni a zónához!")));
        EXPECT_TRUE(m->isVisible());
        // The country list in "Aktiv": two rows ticked by their boxes, then "OK".
        when_modal_named(QStringLiteral("qav_ar_zonaorszag_list"), [](QWidget* p) {
            auto* list = static_cast<qav_picklist_window*>(p);
            EXPECT_EQ(list->windowTitle(), QStringLiteral("Országok kijelölése"));
            EXPECT_TRUE(child<QLineEdit>(list, "searchstring")->isHidden());
            QAbstractItemModel* model = list->grid()->model();
            EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Aktív"));
            EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ország neve"));
            EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Ausztria"));
            list->tabla_cell_mousedown(0, 0, Qt::LeftButton, Qt::NoModifier, {});
            list->tabla_cell_mousedown(1, 0, Qt::LeftButton, Qt::NoModifier, {});
            // This click lands on the name column, not the tick box. It must not untick row 0: two
            // countries are still handed back afterwards.
            list->tabla_cell_mousedown(0, 1, Qt::LeftButton, Qt::NoModifier, {});
            EXPECT_EQ(model->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(128, 255, 255));
            picture(list, QStringLiteral("qav_ar_zonaorszag_list"));
            child<QPushButton>(list, "pb_ok")->click();
        });
        child<QPushButton>(m, "pb_lista")->click();
        // The grid and the logic's own list must agree on the two ticked countries, as the window
        // shows one and holds the other.
        ASSERT_EQ(edit->members()->rowCount(), 2);
        EXPECT_EQ(edit->logic().alist.size(), 2);
        picture(m, QStringLiteral("qav_ar_zonadef_edit"));
        // The blanks at both ends are deliberate: the list must show the name without them.
        child<QLineEdit>(m, "tb_zonadefnev")->setText(QStringLiteral(" Szomszédok "));
        child<QPushButton>(m, "pb_ok")->click();
    });
    // The callback above runs inside this call, including the country list nested in it, so the
    // saved zone can be checked as soon as it returns.
    w.new_record();
    ASSERT_EQ(w.model()->rowCount(), 2);
    EXPECT_EQ(w.list().current_values().value(QStringLiteral("zonadefnev")).toString(), QStringLiteral("Szomszédok"));
    EXPECT_EQ(w.model()->index(0, 0).data().toString(), QStringLiteral("Magyarország")) << "in name order again";
    // One country belongs to the fixed zone and two to the new one, which makes 3.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef_orszag")), 3);
    picture(&w, QStringLiteral("qav_ar_zonadef_list"));

    // The new zone opens in "ModRec"; Esc asks and, answered no, keeps the window open.
    when_modal_named(QStringLiteral("qav_ar_zonadef_edit"), [&rec](QWidget* m) {
        auto* edit = static_cast<qav_ar_zonadef_edit*>(m);
        EXPECT_EQ(edit->logic().mode(), QStringLiteral("ModRec"));
        EXPECT_EQ(edit->members()->rowCount(), 2);
        // Overrides the recorder's standing yes for the coming question, so the first Esc is
        // declined and the second, answered yes, closes the window.
        rec.answer_next(ui::id_no);
        QTest::keyClick(m, Qt::Key_Escape);
        EXPECT_TRUE(m->isVisible());
        EXPECT_TRUE(rec.saw(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?\n")));
        rec.answer_next(ui::id_yes);
        QTest::keyClick(m, Qt::Key_Escape);
    });
    // False because the window was left by Esc, without a save.
    EXPECT_FALSE(w.edit_grd_currec());

    EXPECT_TRUE(w.delete_currentrecord());
    EXPECT_TRUE(rec.saw(QStringLiteral("Biztosan törölni kívánja 'Szomszédok' elnevezésű árzónát az adatbázisból?")));
    EXPECT_EQ(w.model()->rowCount(), 1);
    // The two member rows of the deleted zone go with it: 3 - 2 = 1, the fixed zone's own country.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef_orszag")), 1);
    qaltin::testing::expect_no_orphans(t.db);
    // One row remains but none is current after the delete, so the call asks for a selection
    // instead of giving the fixed zone's refusal.
    EXPECT_FALSE(w.delete_currentrecord());
    EXPECT_TRUE(rec.saw(QStringLiteral("Előbb ki kell jelölni a törlendő sort!")));
    // Opening with no current row is answered in words too.
    rec.clear();
    EXPECT_FALSE(w.edit_grd_currec());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Előbb ki kell jelölni a módosítandó sort!"));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Info"));
    EXPECT_EQ(rec.messages()[0].code, ui::msg_info);
}

TEST(qav_ar_zonaorszag_list_window, esc_answers_minus_one_and_leaves_the_ids)
{
    forms t;
    ui::message_recorder rec;
    // Row 0 is ticked before Esc, so a window that wrote ticks straight into the caller's list
    // would alter these values; they must come back in the same order, the 0 included.
    QList<int> ids{2003, 0};
    when_modal([](QWidget* m) {
        auto* list = static_cast<qav_picklist_window*>(m);
        list->tabla_cell_mousedown(0, 0, Qt::LeftButton, Qt::NoModifier, {});
        QTest::keyClick(m, Qt::Key_Escape);
    });
    EXPECT_EQ(qav_ar_zonaorszag_list_run(ids, nullptr), -1);
    EXPECT_EQ(ids, QList<int>({2003, 0}));
    EXPECT_TRUE(rec.messages().isEmpty());
}

}  // namespace
