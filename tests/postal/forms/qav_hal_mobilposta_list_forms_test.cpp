// The mobile-post route list as a person uses it: one row per stop with the shown columns, a
// street missing shown as such, a route entered through "Új járat..." in the route editor and
// the list rebuilt on its first row, the empty row of an entry without routes, and "Select"
// through the form registry answering the chosen route with the caller's database current.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/base/forms/qav_list_window.h"
#include "postal/forms/postal_forms.h"
#include "postal/lists/qav_element_list.h"

#include "shell/dbctable.h"
#include "shell/form_registry.h"

#include <QCheckBox>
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
using qaltin::testing::when_modal;
using qaltin::testing::when_modal_named;

namespace {

// Members are initialized in the order they are declared, and that order matters: the route needs
// the ids of its network and of the office. The office belongs to a network of kind "2", the route
// to one of kind "4".
struct route_forms : qav_edit_program {
    qint64 h = network("1", "4");
    qint64 office = put("hal_allandohely", {{"id_halozat", network("1", "2")}, {"hely_azon", "P1"}, {"hely_neve", QStringLiteral("Szeged 1 posta")}});
    // A second postcode that sorts before the fixture's 6720, so the order of the list can be told
    // from the order of storing.
    qint64 kecskemet = put("irszam", {{"irszam", "6000"}, {"varos", QStringLiteral("Kecskemét")}, {"id_megye", megye}, {"id_orszag", 2000}});
    qint64 route = put("hal_mobilposta", {{"id_halozat", h}, {"id_allandohely", office}, {"jaratszam", "A-1"}});
    route_forms()
    {
        register_forms();
        ctx.radioenv.qav_defszolgaltatocegid = int(ceg);
        // The stops refer to the route and are therefore stored in the constructor body. The
        // Szeged stop goes in first, yet the list is expected to show Kecskemét first because 6000
        // comes before 6720.
        stop(pc, QStringLiteral("Kárász utca 5."));
        stop(kecskemet, QString());
    }
    // Stores one stop of the route. An empty street stores no second address and leaves 0 in
    // id_cim_tar, the case the list shows as "Nincs megadva".
    void stop(qint64 irszamid, const QString& street) const
    {
        // A stop has two addresses: one for the settlement, with a fixed marker text in place of a
        // street, and one for the place of stay with the real street.
        const qint64 tel = put("cim", {{"id_irszam", irszamid}, {"uhsz", QStringLiteral("MobilPosta_Telepules")}});
        const qint64 tar = street.isEmpty() ? 0 : put("cim", {{"id_irszam", irszamid}, {"uhsz", street}});
        put("hal_mobilposta_tartozkodas", {{"id_mobilposta", route}, {"id_cim_tel", tel}, {"id_cim_tar", tar}, {"felvetel", true}});
    }
    // Only the network id varies; the provider and the category texts are the same for every list
    // opened here.
    qav_element_header header(qint64 halozat) const
    {
        return {int(halozat), int(ceg), QStringLiteral("Posta Kft."), QStringLiteral("1"), QStringLiteral("Egyetemes postai szolgáltatás")};
    }
};

// Collects the captions in the order of the model and skips hidden columns, so a comparison checks
// both which columns are shown and their sequence.
QStringList shown_captions(qav_list_window& w)
{
    QStringList out;
    for (int i = 0; i < w.model()->columnCount(); ++i)
        if (!w.grid()->isColumnHidden(i))
            out << w.model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// Finds a column by its caption so that the tests need no fixed index. Hidden columns are searched
// too, and -1 means that no column has the caption.
int column_of(qav_list_window& w, const QString& caption)
{
    for (int i = 0; i < w.model()->columnCount(); ++i)
        if (w.model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() == caption)
            return i;
    return -1;
}

}  // namespace

TEST(qav_hal_mobilposta_list, rows_new_route_through_the_editor_and_the_empty_row)
{
    route_forms t;
    ui::message_recorder rec(ui::id_no);
    // The wizard is open: a list closed in "Normal" asks it to refresh its counts.
    QWidget wizard;
    // The wizard is looked for by this object name, so a bare widget is enough; it has to live
    // until the list has been closed.
    wizard.setObjectName(QStringLiteral("f_qav_wizard"));
    // Cleared first, so that the true expected after w.close() cannot be left over from earlier.
    t.ctx.radioenv.qav_wizard_needdatarefresh = false;
    qav_list_window w(qav_element_list_def(qav_hal_mobilposta_words(), t.header(t.h)),
                      {qav_mode_normal, int(t.ceg), QStringLiteral("1"), QStringLiteral("4")});
    ASSERT_FALSE(w.kileptetes());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Mobil posták adatainak megtekintése, karbantartása"));
    EXPECT_EQ(shown_captions(w), QStringList({"Ir.szám", "Település", "Posta elnevezése", "Járatszám", "Tartózkodási cím", "Megye neve",
                                              "Régió neve", "Felvétel"}));
    EXPECT_EQ(child<QPushButton>(&w, "pb_new")->text(), QStringLiteral("Új járat..."));
    EXPECT_EQ(child<QPushButton>(&w, "pb_del")->text(), QStringLiteral("Töröl..."));
    // Two rows for a single route: the list has one row per stop.
    ASSERT_EQ(w.model()->rowCount(), 2);
    // The index is used again for the empty list further down, which is built from the same words
    // and so has the same columns.
    const int street = column_of(w, QStringLiteral("Tartózkodási cím"));
    EXPECT_EQ(w.model()->index(0, street).data().toString(), QStringLiteral("Nincs megadva")) << "Kecskemét has no street";
    EXPECT_EQ(w.model()->index(1, street).data().toString(), QStringLiteral("Kárász utca 5."));
    // The flag is shown as a check box, so its value is read through CheckStateRole and not as
    // text.
    EXPECT_EQ(w.model()->index(1, column_of(w, QStringLiteral("Felvétel"))).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    w.show();
    picture(&w, QStringLiteral("qav_hal_mobilposta_list"));

    // "Új járat...": the editor on the network entry; the saved route's first row is current.
    when_modal_named(QStringLiteral("qav_hal_mobilposta_edit"), [&](QWidget* m) {
        // The click on the label asks for the office through the registry. The call added below
        // answers with t.office at once, so no second list window opens.
        QTest::mouseClick(child<QLabel>(m, "lb_hely_neve"), Qt::LeftButton);
        qaltin::testing::type_into(child<QLineEdit>(m, "tb_jaratszam"), QStringLiteral("B-2"));
        // Each dialog's handler is registered just before the click that opens it, because that
        // click does not return until the dialog has closed.
        when_modal_named(QStringLiteral("qav_mobilposta_teltarcimdef"), [&](QWidget* d) {
            // Only the postcode is given and no street, so the new stop belongs to 6000 like the
            // older Kecskemét one.
            pick_postcode(d, t.kecskemet);
            rec.answer_next(ui::id_no);
            child<QPushButton>(d, "pb_ok")->click();
        });
        child<QPushButton>(m, "pb_ujteltar")->click();
        when_modal_named(QStringLiteral("qav_timedef_mobilposta"), [](QWidget* d) {
            child<QCheckBox>(d, "cb_nap5")->setChecked(true);
            child<QPushButton>(d, "pb_ok")->click();
        });
        // The button is searched inside cont_telido and not in the whole editor, so the period
        // goes to that group.
        child<QPushButton>(child<QWidget>(m, "cont_telido"), "pb_ujidoszak")->click();
        child<QPushButton>(m, "pb_ment")->click();
    });
    // This has to be registered before new_record() runs, since the handler above needs it while
    // the editor is open.
    shell::form_registry::instance().add_call(QStringLiteral("qav_hal_allandohely_list"),
                                              [&t](QWidget*, const QVariantList&) { return QVariant(int(t.office)); });
    // Emptied beforehand, so that the text checked after the save must have been written by the
    // rebuilt list.
    child<QLineEdit>(&w, "searchstring")->clear();
    w.new_record();
    // The two old stops and the one stop of the new route make three rows.
    ASSERT_EQ(w.model()->rowCount(), 3);
    EXPECT_EQ(w.list().value_at(w.list().current_position(), QStringLiteral("jaratszam")).toString(), QStringLiteral("B-2"));
    // Rebuilt in postcode order (the older route first within a postcode).
    QStringList order;
    for (int i = 0; i < 3; ++i)
        order << w.list().value_at(i, QStringLiteral("irszam")).toString() + u' ' + w.list().value_at(i, QStringLiteral("jaratszam")).toString();
    EXPECT_EQ(order, QStringList({"6000 A-1", "6000 B-2", "6720 A-1"}));
    // In the order above B-2 stands second, so the current position, counted from 0, is 1.
    EXPECT_EQ(w.list().current_position(), 1);
    // The search box shows the saved route's key, not the row current before.
    EXPECT_EQ(child<QLineEdit>(&w, "searchstring")->text(), w.list().key_text(w.list().current()));
    // The flag for the wizard is expected only after the list has closed, so the close must come
    // before the check.
    w.close();
    EXPECT_TRUE(t.ctx.radioenv.qav_wizard_needdatarefresh);

    // A network entry without routes: its one empty row cannot be opened.
    const qint64 empty = t.network("2", "4");
    qav_list_window e(qav_element_list_def(qav_hal_mobilposta_words(), t.header(empty)),
                      {qav_mode_normal, int(t.ceg), QStringLiteral("2"), QStringLiteral("4")});
    // A network without routes still gives one row, whose cells are empty; it is not a record.
    ASSERT_EQ(e.model()->rowCount(), 1);
    EXPECT_TRUE(e.model()->index(0, street).data().toString().isEmpty());
    e.list().go_to_position(0);
    // Earlier messages are dropped so that exactly one can be counted. The count is asserted
    // before the first message is read.
    rec.clear();
    e.grid_double_click(0);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Csak olyan adat módosítható/kiválasztható, amely korábban rögzítésre került.\r\n"
                                                     "Új rekord felvételét a lista fölötti gombbal lehet kezdeményezni."));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Üres sor"));
    e.close();
}

// The caller's database is opened before the list, and after the choice the workspace must again
// have that database as its current one.
TEST(qav_hal_mobilposta_list, select_answers_the_route_with_the_callers_database_current)
{
    route_forms t;
    ui::message_recorder rec;
    QWidget wizard;
    wizard.setObjectName(QStringLiteral("f_qav_wizard"));
    t.ctx.radioenv.qav_wizard_needdatarefresh = false;
    ASSERT_GT(dbc_qav_open(&t.ctx.radioenv), 0);
    const shell::dbc_container* before = shell::dbc_workspace::instance().current();
    ASSERT_NE(before, nullptr);
    // The path is copied and compared later instead of the container's pointer, so the check asks
    // for the same database and not for the same object.
    const QString path = before->path;
    when_modal([](QWidget* m) {
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Mobil posta járat kiválasztása"));
        // The cast is unchecked and relies on this modal being the list window; the title compared
        // above identifies it.
        auto* w = static_cast<qav_list_window*>(m);
        EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("pb_new"))->isHidden());
        EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("pb_del"))->isHidden());
        EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("pb_select_recordid"))->text(), QStringLiteral("Kiválaszt"));
        picture(w, QStringLiteral("qav_hal_mobilposta_select"));
        // Both rows belong to the same route, so choosing the second one must answer the id of the
        // route and not that of a stop.
        w->list().go_to_position(1);
        w->findChild<QPushButton*>(QStringLiteral("pb_select_recordid"))->click();
    });
    const auto answer = shell::form_registry::instance().call(QStringLiteral("qav_hal_mobilposta_list"), nullptr,
                                                              {qav_mode_select, int(t.ceg), QStringLiteral("1")});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->toLongLong(), t.route);
    EXPECT_FALSE(t.ctx.radioenv.qav_wizard_needdatarefresh) << "a choice leaves the wizard as it was";
    const shell::dbc_container* after = shell::dbc_workspace::instance().current();
    ASSERT_NE(after, nullptr) << "the caller's database stays open";
    EXPECT_EQ(after->path, path);
    // Another category has no entry: told, nothing chosen, nothing made.
    const qint64 entries = t.count(QStringLiteral("SELECT count(*) FROM halozat"));
    // The only entry of kind "4" is in category "1", so a call for "2" finds nothing. No window
    // handler is set; a message and the answer 0 are all that is expected.
    const auto none = shell::form_registry::instance().call(QStringLiteral("qav_hal_mobilposta_list"), nullptr,
                                                            {qav_mode_select, int(t.ceg), QStringLiteral("2")});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->toInt(), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral(" számára még nem került rögzítésre mobil posta járat ")));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat")), entries);
}
