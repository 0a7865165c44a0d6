// The mobile-post route editor as a person uses it, opened by its registered name: the office
// picked from the route's own provider's offices, three stops entered through the stop dialog
// (two in one opening), windows through the weekly window dialog, the panels following the
// selected stop, a new stop deleted, and the route saved.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/base/qav_list.h"
#include "postal/edit/qav_element_edit.h"
#include "postal/forms/postal_forms.h"

#include "shell/form_registry.h"

#include <QCheckBox>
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

// The stop dialog, once it shows: the postcode picked, the street typed, OK; `more` answers
// the question after it.
void enter_stop(QWidget* d, qint64 irszamid, const QString& street, ui::message_recorder& rec, bool more)
{
    pick_postcode(d, irszamid);
    type_into(child<QLineEdit>(d, "tb_uhsz"), street);
    // The coordinates belong to a street address: with the street left empty their frame stays
    // hidden.
    EXPECT_EQ(child<QGroupBox>(d, "frm_koord")->isVisible(), !street.isEmpty());
    // The answer has to be queued before OK, because the question is asked while the click is
    // still running.
    rec.answer_next(more ? ui::id_yes : ui::id_no);
    child<QPushButton>(d, "pb_ok")->click();
}

// The weekly window dialog, once it shows: one day ticked, the times set, "Beállítás".
void set_window(QWidget* d, int day, int start_oo, int stop_oo)
{
    // The name is built from the day number, so day 2 gives cb_nap2. The temporary byte array
    // lives until the end of the statement, long enough for the lookup.
    child<QCheckBox>(d, QStringLiteral("cb_nap%1").arg(day).toLatin1().constData())->setChecked(true);
    child<QSpinBox>(d, "tb_stop_oo")->setValue(stop_oo);
    child<QSpinBox>(d, "tb_start_oo")->setValue(start_oo);
    child<QPushButton>(d, "pb_ok")->click();
}

// The settlement and the stay panel hold children with the same names, such as pb_ujidoszak and
// grd_idoszak. A lookup has to start from the panel, or it could find the other one's.
QGroupBox* panel(QWidget* m, const char* name)
{
    return child<QGroupBox>(m, name);
}

}  // namespace

TEST(qav_hal_mobilposta_edit, three_stops_entered_and_saved)
{
    qav_edit_program t;
    register_forms();
    ui::message_recorder rec(ui::id_yes);
    const qint64 h = t.network("1", "4");
    // The offices belong to a network of their own, separate from the route's.
    const qint64 offices = t.network("1", "2");
    const qint64 office = t.put("hal_allandohely", {{"id_halozat", offices}, {"hely_azon", "P1"}, {"hely_neve", QStringLiteral("Szeged 1 posta")}});
    const qint64 kecskemet = t.put("irszam", {{"irszam", "6000"}, {"varos", QStringLiteral("Kecskemét")}, {"id_megye", t.megye}, {"id_orszag", 2000}});
    const qint64 mako = t.put("irszam", {{"irszam", "6900"}, {"varos", QStringLiteral("Makó")}, {"id_megye", t.megye}, {"id_orszag", 2000}});
    // Another provider is made the default on purpose: if the editor asked for the default's
    // offices, the arguments recorded below would show this id and not t.ceg.
    const qint64 other = t.company(QStringLiteral("Más Kft."), 2);
    t.ctx.radioenv.qav_defszolgaltatocegid = int(other);
    QVariantList asked;
    shell::form_registry::instance().add_call(QStringLiteral("qav_hal_allandohely_list"), [&asked, office](QWidget*, const QVariantList& args) {
        asked = args;
        return QVariant(int(office));
    });
    // The checks inside the handler run only if the window opens; without this flag a window that
    // never came up would pass unnoticed.
    bool seen = false;
    when_modal_named(QStringLiteral("qav_hal_mobilposta_edit"), [&](QWidget* m) {
        seen = true;
        EXPECT_TRUE(m->windowTitle().startsWith(QStringLiteral("Mobil postajárat adatainak szerkesztése   /Dbc: ")));
        // The office box takes no typing, so a click on its label is the way to the office list.
        QTest::mouseClick(child<QLabel>(m, "lb_hely_neve"), Qt::LeftButton);
        EXPECT_EQ(child<QLineEdit>(m, "tb_hely_neve")->text(), QStringLiteral("Szeged 1 posta"));
        type_into(child<QLineEdit>(m, "tb_jaratszam"), QStringLiteral("MP-12"));
        auto* grd = child<QTableView>(m, "grd");
        // Two stops in one opening of the dialog, a third in another.
        when_modal_named(QStringLiteral("qav_mobilposta_teltarcimdef"), [&](QWidget* d) {
            // Yes to the question keeps the dialog open with empty boxes, and the next stop goes
            // into the same window; the No after the second one closes it.
            enter_stop(d, kecskemet, QString(), rec, true);
            EXPECT_TRUE(child<QLineEdit>(d, "tb_irszam")->text().isEmpty()) << "blanked for the next stop";
            enter_stop(d, t.pc, QStringLiteral("Kárász utca 5."), rec, false);
        });
        // The click returns only when the stop dialog has closed, so its handler is armed before
        // it and the rows can be counted after it.
        child<QPushButton>(m, "pb_ujteltar")->click();
        when_modal_named(QStringLiteral("qav_mobilposta_teltarcimdef"), [&](QWidget* d) {
            enter_stop(d, mako, QStringLiteral("Széchenyi tér 1."), rec, false);
        });
        child<QPushButton>(m, "pb_ujteltar")->click();
        ASSERT_EQ(grd->model()->rowCount(), 3);
        EXPECT_EQ(grd->model()->index(0, 1).data().toString(), QStringLiteral("Kecskemét"));
        EXPECT_EQ(grd->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(128, 255, 128));
        // Settlement windows for each stop, Monday to Wednesday; stay windows where a street is.
        const auto cell = [&](int row) { return grd->model()->index(row, 0); };
        // Stop 0 has no street and gets a settlement window only; stops 1 and 2 get a stay window
        // as well. That makes 3 + 2 = 5 windows, the number of idokoz rows expected after the
        // save.
        for (int row = 0; row < 3; ++row) {
            // Making a row current is what switches the panels to that stop, so it has to come
            // before a window is added.
            grd->setCurrentIndex(cell(row));
            EXPECT_EQ(panel(m, "cont_nyitvatartas")->isVisible(), row > 0) << row;
            when_modal_named(QStringLiteral("qav_timedef_mobilposta"), [row](QWidget* d) {
                EXPECT_EQ(child<QLineEdit>(d, "tb_jelleg")->text(), QStringLiteral("Települési idő"));
                // The day follows the row: row 0 gets day 1, Monday, and row 2 gets day 3,
                // Wednesday. The days tell the stops' windows apart later.
                set_window(d, row + 1, 8, 12);
            });
            child<QPushButton>(panel(m, "cont_telido"), "pb_ujidoszak")->click();
            if (row == 0)
                continue;
            when_modal_named(QStringLiteral("qav_timedef_mobilposta"), [row](QWidget* d) { set_window(d, row + 1, 9, 10); });
            child<QPushButton>(panel(m, "cont_nyitvatartas"), "pb_ujidoszak")->click();
            auto* stay = child<QTableView>(panel(m, "cont_nyitvatartas"), "grd_idoszak");
            // One row each time, although the previous stop has a stay window too: the grid shows
            // those of the selected stop.
            ASSERT_EQ(stay->model()->rowCount(), 1);
            EXPECT_EQ(stay->model()->index(0, 1).data().toString(), QStringLiteral("09"));
            EXPECT_EQ(stay->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        }
        // The loop ended on row 2, so the settlement grid has to show that stop's single window,
        // the Wednesday one.
        auto* settlement = child<QTableView>(panel(m, "cont_telido"), "grd_idoszak");
        EXPECT_EQ(settlement->model()->rowCount(), 1) << "only the selected stop's windows";
        EXPECT_EQ(settlement->model()->index(0, 0).data().toString(), QStringLiteral("Szerda"));
        picture(m, QStringLiteral("qav_hal_mobilposta_edit"));
        EXPECT_LE(m->sizeHint().height(), 700) << "fits a 1366x768 screen with its title bar";
        // A fourth stop entered and deleted again leaves no trace.
        when_modal_named(QStringLiteral("qav_mobilposta_teltarcimdef"), [&](QWidget* d) {
            enter_stop(d, kecskemet, QStringLiteral("Rákóczi út 9."), rec, false);
        });
        child<QPushButton>(m, "pb_ujteltar")->click();
        ASSERT_EQ(grd->model()->rowCount(), 4);
        // The new stop is looked up by its street, since its place in the grid is not taken for
        // granted; the delete button acts on the current row.
        for (int row = 0; row < 4; ++row)
            if (grd->model()->index(row, 2).data().toString() == u"Rákóczi út 9.")
                grd->setCurrentIndex(cell(row));
        child<QPushButton>(m, "pb_delteltar")->click();
        EXPECT_EQ(grd->model()->rowCount(), 3);
        child<QPushButton>(m, "pb_ment")->click();
    });
    // Opened through the registry as the program does it. The call blocks until the editor closes
    // and then gives back the saved route's id.
    const auto r = shell::form_registry::instance().call(QStringLiteral("qav_hal_mobilposta_edit"), nullptr,
                                                         {QStringLiteral("1"), qav_mode_newrec, int(h)});
    // Checked before the result is used: without the editor there is no id to look for in the
    // tables.
    ASSERT_TRUE(seen);
    ASSERT_TRUE(r);
    const int id = r->toInt();
    ASSERT_GT(id, 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Adatok mentése megtörtént.")));
    // The office list was asked in select mode for the provider of the route's network, although
    // another one is the default.
    EXPECT_EQ(asked, QVariantList({qav_mode_select, int(t.ceg), QStringLiteral("1")})) << "the route's own provider";
    // The typed route number and the picked office have to be in the same saved row.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_mobilposta WHERE id = ? AND jaratszam = 'MP-12' AND id_allandohely = ?"),
                      {id, office}),
              1);
    // Three stops, not four: the one deleted before the save must not reach the table.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_mobilposta_tartozkodas WHERE id_mobilposta = ?"), {id}), 3);
    // An address left behind by the deleted stop would raise this count.
    EXPECT_EQ(t.rows("cim"), 5);
    EXPECT_EQ(t.rows("idokoz"), 5);
    qaltin::testing::expect_no_orphans(t.db);
}

// The boxes of the route editor that only show: grey and never focused, so nothing typed goes
// into them. The stop dialog's postcode and settlement boxes open the picker on a click and on
// Enter, and Enter in the picker's search box picks the row the search found.
TEST(qav_hal_mobilposta_edit, the_postcode_boxes_open_the_picker_and_enter_picks)
{
    qav_edit_program t;
    register_forms();
    ui::message_recorder rec(ui::id_yes);
    const qint64 h = t.network("1", "4");
    // Two more postcodes, so that the searches below, by code and by name, each have a row to
    // find.
    t.put("irszam", {{"irszam", "6000"}, {"varos", QStringLiteral("Kecskemét")}, {"id_megye", t.megye}, {"id_orszag", 2000}});
    t.put("irszam", {{"irszam", "6900"}, {"varos", QStringLiteral("Makó")}, {"id_megye", t.megye}, {"id_orszag", 2000}});
    bool seen = false;
    when_modal_named(QStringLiteral("qav_hal_mobilposta_edit"), [&](QWidget* m) {
        seen = true;
        auto* office = child<QLineEdit>(m, "tb_hely_neve");
        EXPECT_TRUE(office->isReadOnly());
        // Read-only alone would still let the box take the focus; with no focus policy the
        // keyboard cannot reach it.
        EXPECT_EQ(office->focusPolicy(), Qt::NoFocus) << "a box that only shows takes no typing";
        EXPECT_EQ(office->palette().color(QPalette::Base), office->palette().color(QPalette::Window));
        when_modal_named(QStringLiteral("qav_mobilposta_teltarcimdef"), [&](QWidget* d) {
            auto* code = child<QLineEdit>(d, "tb_irszam");
            auto* town = child<QLineEdit>(d, "tb_varos");
            for (QLineEdit* b : {code, town}) {
                EXPECT_TRUE(b->isReadOnly());
                EXPECT_EQ(b->palette().color(QPalette::Base), b->palette().color(QPalette::Window));
            }
            // One way of opening the picker and what has to come of it.
            struct open_case {
                QLineEdit* box;
                bool by_click;
                const char* typed;   // into the picker's search box, then Enter
                const char* order;   // the picker's order
                const char* code;    // the postcode shown after
            };
            // The cases run one after another in the same dialog, and the postcode changes each
            // time, 6900, 6000, 6900, so a pick that did nothing would show. In the last one 69 is
            // enough for the search to reach 6900.
            const open_case cases[] = {
                {code, true, "6900", "Ir.szám", "6900"},
                {town, false, "Kecskem", "Település", "6000"},
                {code, false, "69", "Ir.szám", "6900"},
            };
            for (const open_case& c : cases) {
                SCOPED_TRACE(c.typed);
                // Both are copied out of the handler, because the picker is gone by the time they
                // are checked.
                QString order;
                bool picked = false;
                when_modal_named(QStringLiteral("qav_irszam_list"), [&](QWidget* list) {
                    order = child<QLabel>(list, "lb_tabla_sorrend")->text();
                    auto* search = child<QLineEdit>(list, "searchstring");
                    search->setFocus();
                    // Selecting the text makes the first key replace what the picker put into the
                    // box for its current row.
                    search->selectAll();
                    QTest::keyClicks(search, QString::fromUtf8(c.typed));
                    QTest::keyClick(search, Qt::Key_Return);
                    picked = !list->isVisible();
                    // If Enter did not pick, the list is closed by its button; otherwise the modal
                    // window would hold up the test instead of letting the check below fail.
                    if (!picked)
                        child<QPushButton>(list, "pb_esc")->click();
                });
                if (c.by_click) {
                    QTest::mouseClick(c.box, Qt::LeftButton);
                } else {
                    // The key goes to the box itself, so the focus is put there first, as it would
                    // be for a person.
                    c.box->setFocus();
                    QTest::keyClick(c.box, Qt::Key_Return);
                }
                EXPECT_EQ(order, QString::fromUtf8(c.order));
                EXPECT_TRUE(picked) << "Enter in the search box picks";
                // The postcode box is checked in the settlement case too: a pick from either box
                // has to fill it.
                EXPECT_EQ(code->text(), QString::fromUtf8(c.code));
                EXPECT_TRUE(d->isVisible()) << "Enter in the box does not close the dialog";
            }
            // The inner dialog is closed first, which lets the click that opened it return, and
            // then the editor is left without a save.
            child<QPushButton>(d, "pb_esc")->click();
        });
        child<QPushButton>(m, "pb_ujteltar")->click();
        child<QPushButton>(m, "pb_esc")->click();
    });
    (void)shell::form_registry::instance().call(QStringLiteral("qav_hal_mobilposta_edit"), nullptr,
                                                {QStringLiteral("1"), qav_mode_newrec, int(h)});
    // Nothing is saved here, so the call's result is of no interest; the flag shows that the
    // checks ran.
    EXPECT_TRUE(seen);
}
