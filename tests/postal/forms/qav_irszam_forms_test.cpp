// The postcode windows, the interval dialog and the pick lists as a person uses them: the
// picker over a database the caller holds, a new postcode entered from the list, the pick
// list's clicks, menu and "OK", and the dialog's time fields.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/base/forms/qav_irszam_forms.h"
#include "postal/base/forms/qav_picklist_window.h"
#include "postal/base/forms/qav_timedef_form.h"

#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::click_header;
using qaltin::testing::qav_program;
using qaltin::testing::child;
using qaltin::testing::when_modal;

namespace {

// Registers the postcode forms before a test opens a window. The interval dialog's test does
// without this fixture, since the dialog works on a list its caller owns.
struct forms : qav_program {
    forms() { register_irszam_forms(); }
};

// Clicks the named button of a window. The null check keeps a missing button from crashing the
// test, but the window then stays open.
void press(QWidget* w, const char* name)
{
    if (auto* b = child<QPushButton>(w, name))
        b->click();
}

TEST(qav_irszam_picker, picks_over_the_callers_open_database)
{
    forms t;
    ui::message_recorder rec;
    // The caller's database is opened before the picker runs, and a negative result means it could
    // not be. What the picks below must preserve is this state.
    ASSERT_GE(dbc_qav_open(&t.ctx.radioenv), 0);
    auto& ws = shell::dbc_workspace::instance();
    ASSERT_NE(ws.current(), nullptr);
    // The path is copied rather than the entry pointed to, so that it can be compared after the
    // picker has used the workspace.
    const QString held = ws.current()->path;
    // Three things have to hold after a pick: the environment's database is still open, the
    // workspace stands on the same entry, and the picker has closed its own alias.
    const auto still_held = [&] {
        EXPECT_TRUE(qav_dbc_is_open(t.ctx.radioenv));
        ASSERT_NE(ws.current(), nullptr);
        EXPECT_EQ(ws.current()->path, held);
        EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("ew_irszamlist")));
    };

    // Armed before the pick, because qav_irszam_pick() does not return until its modal window is
    // gone.
    when_modal([](QWidget* m) {
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Irányítószám kiválasztása"));
        EXPECT_TRUE(child<QPushButton>(m, "pb_new")->isHidden());
        EXPECT_TRUE(child<QPushButton>(m, "pb_del")->isHidden());
        EXPECT_EQ(child<QLabel>(m, "lb_tabla_sorrend")->text(), QStringLiteral("Ir.szám"));
        EXPECT_EQ(child<QLineEdit>(m, "searchstring")->text(), QStringLiteral("1011"));
        press(m, "pb_select_recordid");
    });
    // With id 0 the picker stands on the first row in postcode order, 1011, and the button returns
    // that row's id, 1.
    EXPECT_EQ(qav_irszam_pick(0, false, nullptr), 1);
    still_held();

    // By settlement, standing on Szeged.
    when_modal([](QWidget* m) {
        EXPECT_EQ(child<QLabel>(m, "lb_tabla_sorrend")->text(), QStringLiteral("Település"));
        auto* grid = child<QTableView>(m, "grd_list");
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("Aba"));
        // Row 0 of the settlement order is Aba, but the current row is Szeged, so the picker has
        // found id 3 in the other order instead of staying at the top.
        EXPECT_EQ(grid->model()->index(grid->currentIndex().row(), 1).data().toString(), QStringLiteral("Szeged"));
        press(m, "pb_select_recordid");
    });
    // The second argument turns on the order by settlement; the first is the id to stand on.
    EXPECT_EQ(qav_irszam_pick(3, true, nullptr), 3);
    still_held();

    when_modal([](QWidget* m) { press(m, "pb_select_recordid"); });
    EXPECT_EQ(qav_irszam_pick(99999, false, nullptr), 0) << "an unknown id: no row current";
    // Esc gives 0 although id 2 was current, the same answer as when no row is current.
    when_modal([](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); });
    EXPECT_EQ(qav_irszam_pick(2, false, nullptr), 0);
    still_held();
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(qav_irszam_list_window, a_new_postcode_from_the_list)
{
    forms t;
    ui::message_recorder rec(ui::id_yes);
    qav_list_window w(qav_irszam_list_def());
    ASSERT_FALSE(w.kileptetes());
    EXPECT_FALSE(qav_dbc_is_open(t.env)) << "browsing holds no database";
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Irányítószám adatok megtekintése, karbantartása"));
    EXPECT_EQ(child<QPushButton>(&w, "pb_new")->text(), QStringLiteral("Új irányítószám..."));
    EXPECT_TRUE(child<QPushButton>(&w, "pb_del")->isHidden());
    EXPECT_TRUE(w.grid()->isColumnHidden(6));
    EXPECT_EQ(w.grid()->model()->index(0, 3).data().toString(), QStringLiteral("Budapest"));

    when_modal([](QWidget* m) {
        EXPECT_TRUE(m->windowTitle().startsWith(QStringLiteral("Irányítószám adatok szerkesztése   /Dbc: ")));
        auto* code = child<QLineEdit>(m, "tb_irszam");
        // Typed key by key so that the box can refuse a character: the x is dropped and 67x31
        // leaves 6731.
        QTest::keyClicks(code, QStringLiteral("67x31"));
        EXPECT_EQ(code->text(), QStringLiteral("6731"));
        child<QLineEdit>(m, "tb_varos")->setText(QStringLiteral("Szeged"));
        child<QLineEdit>(m, "tb_varosresz")->setText(QStringLiteral("Újszeged"));
        auto* county = child<QComboBox>(m, "co_megye");
        // In Hungarian alphabetical order, accented letters beside their plain ones.
        QStringList first;
        for (int i = 0; i < 6 && i < county->count(); ++i)
            first << county->itemText(i);
        EXPECT_EQ(first.join(QStringLiteral(", ")), QStringLiteral("Bács-Kiskun, Baranya, Békés, Borsod-Abaúj-Zemplén, "
                                                                   "Budapest, Csongrád-Csanád"));
        // The county is chosen by its stored id, so the choice does not depend on its place in the
        // alphabetical order.
        county->setCurrentIndex(county->findData(20));
        press(m, "pb_ok");
    });
    // Returns after the dialog has closed; the list then stands on the new row, and the values are
    // read from there.
    w.new_record();
    const QVariantMap row = w.list().current_values();
    EXPECT_EQ(row.value(QStringLiteral("irszam")).toString(), QStringLiteral("6731"));
    EXPECT_EQ(row.value(QStringLiteral("varosresz")).toString(), QStringLiteral("Újszeged"));
    // Neither the region nor the country was entered in the dialog, yet the list has to show both
    // for the new row.
    EXPECT_FALSE(row.value(QStringLiteral("regionev")).toString().isEmpty());
    EXPECT_EQ(row.value(QStringLiteral("orszagnev")).toString(), QStringLiteral("Magyarország"));
    EXPECT_EQ(w.model()->rowCount(), 3647);

    // A double-click corrects it; a refused save keeps the window open until Esc.
    when_modal([&rec](QWidget* m) {
        auto* town = child<QLineEdit>(m, "tb_varos");
        EXPECT_EQ(town->text(), QStringLiteral("Szeged"));
        // The same name in lower case is refused, so the settlement check tells capitals from
        // small letters.
        town->setText(QStringLiteral("szeged"));
        press(m, "pb_ok");
        EXPECT_TRUE(rec.saw(QStringLiteral("Olyan települést adott meg")));
        EXPECT_TRUE(m->isVisible());
        town->setText(QStringLiteral("Szeged"));
        // The settlement part may be empty: the second save goes through and the list shows an
        // empty text.
        child<QLineEdit>(m, "tb_varosresz")->setText(QString());
        press(m, "pb_ok");
    });
    EXPECT_TRUE(w.edit_grd_currec());
    EXPECT_EQ(w.list().current_values().value(QStringLiteral("varosresz")).toString(), QString());
    // The count is unchanged from after the insert, so the correction rewrote the row and did not
    // add another.
    EXPECT_EQ(w.model()->rowCount(), 3647);
}

TEST(qav_picklist_window, clicks_menu_and_ok_in_aktiv_mode)
{
    forms t;
    ui::message_recorder rec;
    // 3 is a real row and comes up ticked; 0 is no row's id and has to be gone from the result.
    QList<int> ids{0, 3};
    qav_picklist_window w(qav_irszam_list2_def(), qav_mode_aktiv, &ids);
    ASSERT_FALSE(w.kileptetes());
    w.show();
    // The clicks below are aimed at cell rectangles, which need a window that is really laid out
    // on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Települések kijelölése"));
    EXPECT_TRUE(child<QPushButton>(&w, "pb_ok")->isVisible());
    EXPECT_FALSE(child<QPushButton>(&w, "pb_new")->isVisible());
    QAbstractItemModel* m = w.grid()->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Aktív"));
    const int last = m->rowCount() - 1;
    EXPECT_EQ(m->index(last, 1).data().toString(), QStringLiteral("6720")) << "the ticked row sorts last";
    EXPECT_EQ(m->index(last, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The search text begins with the current row's unticked state, a 0 padded to ten characters.
    // The tick is thus the leading part of the order, which is why the ticked row comes last.
    EXPECT_TRUE(child<QLineEdit>(&w, "searchstring")->text().startsWith(QStringLiteral("         0")));

    // A click marks and paints a row; Shift takes the range down to the third row.
    const auto cell = [&](int row, int col) { return w.grid()->visualRect(m->index(row, col)).center(); };
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell(0, 1));
    EXPECT_EQ(m->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(128, 255, 255));
    EXPECT_EQ(m->index(0, 0).data(Qt::BackgroundRole), QVariant()) << "the tick column is never painted";
    // The plain click on row 0 is the anchor, so Shift on row 2 marks rows 0 to 2. Row 1 was never
    // clicked and shows that the range is filled.
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(2, 2));
    EXPECT_EQ(m->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(128, 255, 255));
    // Kept to tell whether the rows move when their ticks change.
    const QString first = m->index(0, 1).data().toString();
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell(1, 1));
    EXPECT_TRUE(w.isVisible()) << "a double-click picks nothing";

    // Right click, first entry: the three marked rows join the ticked one, where they stand.
    w.choose_entry = [](const QPoint&) { return qav_pick::menu_entry::add_marked; };
    // The handler is called directly, on a marked row, with the menu's answer supplied by the
    // hook, so no popup has to be driven.
    w.tabla_cell_mousedown(2, 1, Qt::RightButton, Qt::NoModifier, {});
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(m->index(row, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked) << row;
    EXPECT_EQ(m->index(0, 1).data().toString(), first) << "a tick moves no row";
    // Adding the marked rows uses the marks up: the row is ticked and back to white.
    EXPECT_EQ(m->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    // The tick box unticks one row alone; the row under the pointer is still the one clicked.
    const int at = 1;
    const QString second = m->index(at, 1).data().toString();
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell(at, 0));
    EXPECT_EQ(m->index(at, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(m->index(at, 1).data().toString(), second);
    EXPECT_EQ(m->index(last, 1).data().toString(), QStringLiteral("6720"));

    press(&w, "pb_ok");
    // One row ticked at the start, three added from the marks and one unticked again leave 3. The
    // result is that number, and the ids themselves are in the caller's list.
    EXPECT_EQ(w.result(), 3);
    ASSERT_EQ(ids.size(), 3);
    EXPECT_FALSE(ids.contains(0));
    EXPECT_FALSE(ids.contains(first.toInt())) << "ids, not postcodes";
    EXPECT_TRUE(ids.contains(3));
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(qav_picklist_window, closing_or_nothing_to_pick_answers_minus_one)
{
    forms t;
    ui::message_recorder rec;
    // The order and the 0 are deliberate: a list rebuilt on closing would come back sorted or
    // without the 0, and the comparison below would notice.
    QList<int> ids{2, 0};
    when_modal([](QWidget* m) { m->close(); });
    EXPECT_EQ(qav_irszam_list2_run(ids, nullptr), -1);
    EXPECT_EQ(ids, QList<int>({2, 0})) << "the caller's list stays as it was";

    // No default provider: the settlement-group and support-point lists have nothing to show.
    EXPECT_EQ(qav_telcsop_list_select_run(ids, nullptr), -1);
    EXPECT_EQ(qav_hal_tampont_list_select_run(ids, nullptr), -1);
    // One message for each of the two empty lists; closing the first window gave none.
    ASSERT_EQ(rec.messages().size(), 2);
    for (const auto& msg : rec.messages()) {
        EXPECT_EQ(msg.text, qav_no_data_text);
        EXPECT_EQ(msg.title, QStringLiteral("Hiányos adathalmaz"));
    }
    // The temporary set has to be closed on the early way out too.
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("tmp_selecttelcsop")));

    // "Select": the current row's id.
    when_modal([](QWidget* m) { press(m, "pb_ok"); });
    // In select mode no list is passed, because the answer is the chosen row's id and not a count:
    // the first row gives 1.
    EXPECT_EQ(qav_pick_run(qav_irszam_list2_def(), qav_mode_select, nullptr, nullptr), 1);
}

TEST(qav_timedef_dialog, stop_hour_24_locks_the_minute_and_esc_adds_nothing)
{
    QList<qav_idokoz_row> rows;
    ui::message_recorder rec;
    {
        qav_timedef w(&rows);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Időszak/Nyitvatartási idő megadása"));
        auto* stop_oo = child<QSpinBox>(&w, "tb_stop_oo");
        auto* stop_pp = child<QSpinBox>(&w, "tb_stop_pp");
        EXPECT_EQ(stop_oo->text(), QStringLiteral("17"));
        EXPECT_EQ(child<QSpinBox>(&w, "tb_start_oo")->text(), QStringLiteral("08"));
        // A minute other than 0 is set first, so that the reset at hour 24 can be seen. 24:00 is
        // the end of the day and leaves no room for minutes.
        stop_pp->setValue(30);
        stop_oo->setValue(24);
        EXPECT_EQ(stop_pp->value(), 0);
        EXPECT_FALSE(stop_pp->isEnabled());
        stop_oo->setValue(23);
        EXPECT_TRUE(stop_pp->isEnabled());
        // With a day ticked the entry could be added, so the empty list afterwards is due to Esc
        // and not to a missing day.
        child<QCheckBox>(&w, "cb_nap2")->setChecked(true);
        when_modal([](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); });
        w.exec();
        EXPECT_TRUE(rows.isEmpty());
    }
    // A second dialog over the same list, with the default hours untouched: one ticked day gives
    // one row, 8 to 17.
    qav_timedef w(&rows);
    child<QCheckBox>(&w, "cb_nap2")->setChecked(true);
    EXPECT_TRUE(w.beallitas());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].nap, QStringLiteral("Kedd"));
    EXPECT_EQ(std::tie(rows[0].start_oo, rows[0].stop_oo), std::make_tuple(8, 17));
    EXPECT_EQ(w.current(), 0);
}

}  // namespace
