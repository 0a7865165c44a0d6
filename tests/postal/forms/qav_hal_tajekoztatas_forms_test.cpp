// The closure-notice windows as a person uses them, opened by their registered names: a post
// office closed through the type picker and its list (which gets the network's provider), an
// other address through its dialog with a Monday period as the substitute, the notice saved;
// the type picker refusing OK without a choice; the list showing the notice with its
// substitute and opening it again.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/edit/qav_element_edit.h"
#include "postal/forms/postal_forms.h"

#include "shell/form_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::child;
using qaltin::testing::pick_postcode;
using qaltin::testing::picture;
using qaltin::testing::qav_edit_program;
using qaltin::testing::type_into;
using qaltin::testing::when_modal_named;

namespace {

// The type picker, once it shows: the kind of that caption chosen, OK.
void pick_type(const QString& caption)
{
    // The function only registers the handler and returns before the dialog exists, so the caption
    // is captured by value. The caller then has to click the button that opens the picker.
    when_modal_named(QStringLiteral("qav_hal_tajekoztatas_get_elemtipus"), [caption](QWidget* d) {
        auto* types = child<QComboBox>(d, "cb_elemtipus");
        types->setCurrentIndex(types->findText(caption));
        child<QPushButton>(d, "pb_ok")->click();
    });
}

}  // namespace

// One notice is followed through its whole life: entered and saved, listed and opened again from
// the list, and finally asked for under an id that does not exist. The later steps build on the
// rows stored by the first.
TEST(qav_hal_tajekoztatas_edit, a_notice_entered_through_its_dialogs_and_saved)
{
    qav_edit_program t;
    register_forms();
    ui::message_recorder rec(ui::id_no);
    const qint64 h = t.network("1", "8");
    const qint64 office = t.put("hal_allandohely", {{"id_halozat", t.network("1", "2")}, {"hely_neve", QStringLiteral("Szeged 1 posta")}});
    // The default provider is deliberately a different company from the one owning the network, so
    // the arguments recorded below can show which of the two the notice window passed on.
    const qint64 other = t.company(QStringLiteral("Más Kft."), 2);
    t.ctx.radioenv.qav_defszolgaltatocegid = int(other);
    QVariantList asked;
    // Stands in for the list of offices: it records its arguments for a later check and answers
    // with the office at once, without opening a window.
    shell::form_registry::instance().add_call(QStringLiteral("qav_hal_allandohely_list"), [&asked, office](QWidget*, const QVariantList& args) {
        asked = args;
        return QVariant(int(office));
    });
    bool seen = false;
    when_modal_named(QStringLiteral("qav_hal_tajekoztatas_edit"), [&](QWidget* m) {
        seen = true;
        EXPECT_TRUE(m->windowTitle().startsWith(QStringLiteral("EPKSZ szerinti tájékoztatás az ideiglenes zárva tartásról   /Dbc: ")));
        EXPECT_EQ(child<QLineEdit>(m, "tb_ido_tol")->text(), QStringLiteral("00:00"));
        // Both the grid of closed places and the box for opening hours are hidden at first; the
        // steps below make them appear.
        EXPECT_FALSE(child<QTableView>(m, "grd_helysitett")->isVisible());
        EXPECT_FALSE(child<QGroupBox>(m, "cont_nyitvatartas")->isVisible());
        // The picker's OK without a choice stays open with its information.
        when_modal_named(QStringLiteral("qav_hal_tajekoztatas_get_elemtipus"), [&rec](QWidget* d) {
            // OK is pressed twice in this handler: first with nothing chosen, which must give the
            // message and leave the picker open, then with a kind selected, which closes it.
            EXPECT_EQ(child<QComboBox>(d, "cb_elemtipus")->count(), 5);
            child<QPushButton>(d, "pb_ok")->click();
            EXPECT_TRUE(rec.saw(QStringLiteral("Még nem történt meg az elem kiválasztása!")));
            EXPECT_TRUE(d->isVisible());
            auto* types = child<QComboBox>(d, "cb_elemtipus");
            types->setCurrentIndex(types->findText(QStringLiteral("Állandó postai szolgáltatóhely")));
            child<QPushButton>(d, "pb_ok")->click();
        });
        child<QPushButton>(m, "pb_add_helysitett")->click();
        auto* closed = child<QTableView>(m, "grd_helysitett");
        // One added office gives one row, and its name comes from the stored record, since the
        // list's answer was only an id.
        ASSERT_EQ(closed->model()->rowCount(), 1);
        EXPECT_EQ(closed->model()->index(0, 1).data().toString(), QStringLiteral("Szeged 1 posta"));
        // The other address as substitute.
        pick_type(QStringLiteral("Egyéb helyettesítő"));
        // A single click on pb_add_helysito opens two dialogs in turn, the type picker and then
        // the address dialog, so both handlers have to be registered before it.
        when_modal_named(QStringLiteral("qav_hal_tajekoztatas_get_egyebcim"), [&](QWidget* d) {
            pick_postcode(d, t.pc);
            EXPECT_EQ(child<QLineEdit>(d, "tb_varos")->text(), QStringLiteral("Szeged"));
            type_into(child<QLineEdit>(d, "tb_uhsz"), QStringLiteral("Dugonics ter 1."));
            child<QPushButton>(d, "pb_ok")->click();
        });
        child<QPushButton>(m, "pb_add_helysito")->click();
        // Once a substitute has been added the button for adding one disappears, and the box for
        // its opening hours is shown instead.
        EXPECT_FALSE(child<QPushButton>(m, "pb_add_helysito")->isVisible());
        ASSERT_TRUE(child<QGroupBox>(m, "cont_nyitvatartas")->isVisible());
        when_modal_named(QStringLiteral("w_def_idoszak"), [](QWidget* d) {
            // Day 1 from 8 to 12 gives the single row in the grid, and the query after the save
            // looks for the same 8 and 12.
            child<QCheckBox>(d, "cb_nap1")->setChecked(true);
            child<QSpinBox>(d, "tb_stop_oo")->setValue(12);
            child<QSpinBox>(d, "tb_start_oo")->setValue(8);
            child<QPushButton>(d, "pb_ok")->click();
        });
        child<QPushButton>(m, "pb_ujidoszak")->click();
        EXPECT_EQ(child<QTableView>(m, "grd_nyitvatartas")->model()->rowCount(), 1);
        type_into(child<QLineEdit>(m, "tb_akadalyoka"), QStringLiteral("Felujitas"));
        type_into(child<QLineEdit>(m, "tb_kiterjedes"), QStringLiteral("Levelek"));
        type_into(child<QLineEdit>(m, "tb_tajmod"), QStringLiteral("Hirdetmeny"));
        // 24:00 is refused as the box is left.
        auto* start = child<QLineEdit>(m, "tb_ido_tol");
        // setText() by itself does not finish the editing of the box, so the message is looked for
        // after pb_ment has been pressed. Hour 24 lies just outside the range 0 to 23.
        start->setText(QStringLiteral("24:00"));
        EXPECT_FALSE(child<QPushButton>(m, "pb_ment")->isHidden());
        child<QPushButton>(m, "pb_ment")->click();
        EXPECT_TRUE(rec.saw(QStringLiteral("Az óra értéknek [0...23] tartományba kell esnie!")));
        // The refused save must have left the window open, because the same box is corrected here
        // and the save is tried again.
        start->setText(QStringLiteral("07:30"));
        picture(m, QStringLiteral("qav_hal_tajekoztatas_edit"));
        // The size hint is measured, which is the height the layout asks for and not the one the
        // window happens to have.
        EXPECT_LE(m->sizeHint().height(), 700) << "fits a 1366x768 screen with its title bar";
        child<QPushButton>(m, "pb_ment")->click();
    });
    const auto r = shell::form_registry::instance().call(QStringLiteral("qav_hal_tajekoztatas_edit"), nullptr,
                                                         {QStringLiteral("1"), qav_mode_newrec, int(h)});
    ASSERT_TRUE(seen);
    ASSERT_TRUE(r);
    const int id = r->toInt();
    ASSERT_GT(id, 0);
    // The id is that of the notice network's company and not that of the default provider set
    // above.
    EXPECT_EQ(asked, QVariantList({qav_mode_select, int(t.ceg), QStringLiteral("1")})) << "the notice network's provider";
    // The typed "07:30" is stored with seconds as '07:30:00'.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_tajekoztatas WHERE id = ? AND ido_tol = '07:30:00' AND id_helyett > 0"), {id}),
              1);
    // Two places were added to the notice, the closed office and the other address, and two rows
    // are expected.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_tajekoztatas_helyettes WHERE id_haltaj = ?"), {id}), 2);
    // The hours are reached through the address, so this proves both that the period was stored
    // and that it hangs on the substitute's address.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz i JOIN cim c ON c.cimid = i.id_cim WHERE c.uhsz = 'Dugonics ter 1.' "
                                     "AND i.start_oo = 8 AND i.stop_oo = 12")),
              1);
    qaltin::testing::expect_no_orphans(t.db);

    // The list shows it with its substitute, and a double click opens it again.
    bool listed = false;
    when_modal_named(QStringLiteral("qav_hal_tajekoztatas_list"), [&](QWidget* m) {
        listed = true;
        auto* list = static_cast<qav_list_window*>(m);
        ASSERT_EQ(list->list().row_count(), 1);
        // The list writes the address with its postcode and the prefix "Egyéb:", while the editor
        // below shows the same address as "Cím:" without the postcode.
        EXPECT_EQ(list->list().value_at(0, QStringLiteral("helysito")).toString(), QStringLiteral("Egyéb: 6720 Szeged,Dugonics ter 1."));
        EXPECT_EQ(child<QLineEdit>(m, "tb_oceg_szolgaltato_cegnev")->text(), QStringLiteral("Posta Kft."));
        picture(m, QStringLiteral("qav_hal_tajekoztatas_list"));
        // A double click opens the notice; left without a save it stays.
        when_modal_named(QStringLiteral("qav_hal_tajekoztatas_edit"), [&](QWidget* e) {
            // This handler sits inside the list's handler because the notice opens while the list
            // is still running as a modal.
            EXPECT_EQ(child<QLineEdit>(e, "tb_ido_tol")->text(), QStringLiteral("07:30"));
            EXPECT_EQ(child<QTableView>(e, "grd_helysito")->model()->index(0, 1).data().toString(),
                      QStringLiteral("Cím: Szeged, Dugonics ter 1."));
            // The recorder would answer "no" to the question about leaving without a save, so a
            // "yes" is queued before Escape is sent.
            rec.answer_next(ui::id_yes);
            QTest::keyClick(e, Qt::Key_Escape);
        });
        list->list().go_to_position(0);
        // Returns false because nothing was saved; the list must then be closed by hand, or the
        // registry call that opened it would not return.
        EXPECT_FALSE(list->edit_grd_currec());
        list->reject();
    });
    ASSERT_TRUE(shell::form_registry::instance().call(QStringLiteral("qav_hal_tajekoztatas_list"), nullptr,
                                                      {qav_mode_normal, int(t.ceg), QStringLiteral("1")}));
    EXPECT_TRUE(listed);

    // "ModRec" on a notice that is gone: its message, then another notice shown read-only.
    bool shown = false;
    when_modal_named(QStringLiteral("qav_hal_tajekoztatas_edit"), [&](QWidget* e) {
        shown = true;
        // Saving and adding are disabled for the notice shown in place of the missing one, but the
        // button for leaving stays usable.
        EXPECT_FALSE(child<QPushButton>(e, "pb_ment")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(e, "pb_add_helysitett")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(e, "pb_esc")->isEnabled());
        rec.answer_next(ui::id_yes);
        QTest::keyClick(e, Qt::Key_Escape);
    });
    // Messages from the earlier steps are dropped, so the one checked below must come from this
    // call.
    rec.clear();
    // The database holds only the notice saved above, so an id 50 higher cannot exist.
    const auto none = shell::form_registry::instance().call(QStringLiteral("qav_hal_tajekoztatas_edit"), nullptr,
                                                            {QStringLiteral("1"), qav_mode_modrec, id + 50});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem találom az hálózat tájékoztatásai között a módosítandó rekordot!")));
    // If the registry gave no answer, -1 is compared, so only a real answer of 0 passes.
    EXPECT_EQ(none.value_or(QVariant(-1)).toInt(), 0);
}
