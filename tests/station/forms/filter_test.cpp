// The filter curves of an equipment type: mirrored points, one point per offset, two new
// curves in one save, shared curves and their warning, detaching, and a counter failure.

#include "equipment_fixture.h"

#include "common/cell_editing.h"

#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;

namespace {

// The tests edit the filter curves of one equipment form, partly through its widgets and partly
// through the register logic behind it, and compare the work table with what a save leaves in the
// database. Points are kept in the work table under a curve id: 0 means the direction has no
// curve, -1 stands for a new transmit curve, and a save exchanges that for a positive id from the
// counter. Ids are therefore read again after a save. Two directions, or two types, may hold the
// same id, and then an edit reaches both.
class FilterCurves : public qaltin::testing::equipment_env {
protected:
    berendezes_register& reg() { return form->logic(); }
    void new_type(const QString& tipus)
    {
        form->uj_adatlap(false);
        form->findChild<QLineEdit*>(QStringLiteral("tipus"))->setText(tipus);
    }
    // The key stays 0 until a first save succeeds, so a positive key proves that one. Later saves
    // of the same type are judged by the stored points.
    bool save()
    {
        form->adatmentes();
        return reg().key() > 0;
    }
    // Stored points of a curve as "offset:dB" texts.
    QStringList stored(qint64 id)
    {
        QStringList out;
        // Sorting by offset gives the texts a fixed order to compare; a failed query gives an
        // empty list, which then fails the comparison.
        auto q = db().exec(QStringLiteral("SELECT deltahz, csill FROM berszurokar WHERE szuroid = ? ORDER BY deltahz"), {id});
        while (q && q->next())
            out << QStringLiteral("%1:%2").arg(q->value(0).toLongLong()).arg(q->value(1).toDouble());
        return out;
    }
};

}  // namespace

TEST_F(FilterCurves, MirroredPointsAndOnePointPerOffset)
{
    new_type(QStringLiteral("T1"));
    form->findChild<number_edit*>(QStringLiteral("tb_deltahz"))->setText(QStringLiteral("1000"));
    form->findChild<number_edit*>(QStringLiteral("tb_csill"))->setText(QStringLiteral("20"));
    // One entry of 1000 Hz and 20 dB makes two points, at -1000 and at 1000.
    form->beallitas();
    EXPECT_EQ(reg().ids().tx, -1);
    ASSERT_EQ(reg().curves().points(-1)->size(), 2);
    EXPECT_EQ((*reg().curves().points(-1))[0].deltahz, -1000);
    reg().set_point(curve_dir::tx, 0, 3, true);     // offset 0: no mirror
    reg().set_point(curve_dir::tx, 1000, 25, true);  // same offset: changed, not added
    EXPECT_EQ(reg().curves().points(-1)->size(), 3);
    ASSERT_TRUE(save());
    const qint64 id = reg().ids().tx;
    EXPECT_GT(id, 0);
    // The mirror follows a change as well: setting 1000 to 25 also took -1000 from 20 to 25.
    EXPECT_EQ(stored(id), (QStringList{"-1000:25", "0:3", "1000:25"}));
    EXPECT_EQ(db().exec(QStringLiteral("SELECT szuroid_tx FROM berendezes"))->next(), true);
    // After the save the work table holds the same points under the new id instead of -1.
    EXPECT_EQ(reg().curves().points(id)->size(), 3);
}

TEST_F(FilterCurves, TwoNewDirectionsInOneSaveGetTwoIds)
{
    new_type(QStringLiteral("T2"));
    // The directions get different offsets and values, so points stored under the wrong curve
    // would show.
    reg().set_point(curve_dir::tx, 500, 10, false);
    reg().set_point(curve_dir::rx, 700, 30, false);
    ASSERT_TRUE(save());
    const curve_ids ids = reg().ids();
    EXPECT_GT(ids.tx, 0);
    EXPECT_GT(ids.rx, 0);
    EXPECT_NE(ids.tx, ids.rx);
    EXPECT_EQ(stored(ids.tx), QStringList{"500:10"});
    EXPECT_EQ(stored(ids.rx), QStringList{"700:30"});
}

TEST_F(FilterCurves, SharedCurveEditAsksFirstAndCopyLeavesTheOriginal)
{
    new_type(QStringLiteral("A"));
    reg().set_point(curve_dir::tx, 100, 5, false);
    ASSERT_TRUE(save());
    const qint64 shared = reg().ids().tx;
    const qint64 a = reg().key();

    new_type(QStringLiteral("B"));
    // The pick list answers with type A without a dialog. It stays set, so type C below also takes
    // its curve from A.
    form->set_pick_list([a](const pick_request&) { return a; });
    ASSERT_TRUE(reg().take_over(curve_dir::tx, true));  // "Új szűrő hozzárendelése"
    EXPECT_EQ(reg().ids().tx, shared);
    ASSERT_TRUE(save());
    // Editing the shared curve names the other type before it changes it.
    reg().set_point(curve_dir::tx, 100, 9, false);
    rec.clear();
    rec.answer_next(ui::id_no);
    form->adatmentes();
    EXPECT_TRUE(rec.saw(QStringLiteral("még 1 másik berendezés is használja")));
    // A "no" stops the save, but the 9 dB stays in the work table; the second save writes it
    // without a new edit.
    EXPECT_EQ(stored(shared), QStringList{"100:5"});
    rec.answer_next(ui::id_yes);
    form->adatmentes();
    EXPECT_EQ(stored(shared), QStringList{"100:9"});

    // A copy ("Új szűrő importálás") becomes a curve of its own.
    new_type(QStringLiteral("C"));
    // With false the points come over under the id -1, so the edit to 40 cannot reach the curve
    // that A and B share.
    ASSERT_TRUE(reg().take_over(curve_dir::tx, false));
    EXPECT_EQ(reg().ids().tx, -1);
    reg().set_point(curve_dir::tx, 100, 40, false);
    ASSERT_TRUE(save());
    EXPECT_NE(reg().ids().tx, shared);
    EXPECT_EQ(stored(reg().ids().tx), QStringList{"100:40"});
    EXPECT_EQ(stored(shared), QStringList{"100:9"});
}

TEST_F(FilterCurves, TakeOverOfTheOtherDirectionSharesAndDetachKeepsPoints)
{
    new_type(QStringLiteral("D"));
    reg().set_point(curve_dir::rx, 200, 7, false);
    ASSERT_TRUE(save());
    const qint64 d = reg().key();
    const qint64 rx = reg().ids().rx;
    form->set_pick_list([d](const pick_request&) { return d; });
    // Taking for transmit the receive curve of a type: the chosen type has none for transmit.
    rec.clear();
    // The form still shows D and the pick list returns D itself, which so far has a curve for
    // receive only.
    EXPECT_FALSE(reg().take_over(curve_dir::tx, true));
    EXPECT_TRUE(rec.saw(QStringLiteral("A kiválasztott berendezéshez nics még adó szűrő rendelve")));

    // Written straight to the database, this gives the stored type one curve for both directions
    // while the open form still has none for transmit.
    const auto shared = db().exec(QStringLiteral("UPDATE berendezes SET szuroid_tx = szuroid_rx WHERE berid = ?"), {d});
    ASSERT_TRUE(shared.ok()) << shared.error().toStdString();
    // A copy is asked for, yet no -1 results: the picked curve is already loaded as this form's
    // receive curve, so both directions point to it.
    ASSERT_TRUE(reg().take_over(curve_dir::tx, false));
    EXPECT_EQ(reg().ids().tx, rx);  // the curve already in the work table is shared
    EXPECT_EQ(reg().curves().points(rx)->size(), 1);
    // Detaching clears only the transmit id. Dropping the points too would empty the receive
    // curve, which the save below would then store.
    reg().detach(curve_dir::tx);
    EXPECT_EQ(reg().ids().tx, 0);
    EXPECT_EQ(reg().curves().points(rx)->size(), 1);  // still the receive curve
    ASSERT_TRUE(save());
    EXPECT_EQ(stored(rx), QStringList{"200:7"});
}

TEST_F(FilterCurves, CounterFailureStoresNothingAndKeepsTheForm)
{
    new_type(QStringLiteral("E"));
    reg().set_point(curve_dir::tx, 100, 1, false);
    // The trigger aborts each update of the counter table, so no new curve id can be reserved.
    ASSERT_TRUE(db().exec(QStringLiteral("CREATE TRIGGER no_key BEFORE UPDATE ON lastkeydbf BEGIN SELECT RAISE(ABORT, 'zárva'); END")));
    rec.clear();
    form->adatmentes();
    EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen szűrőkarakterisztika ID foglalás!")));
    EXPECT_EQ(reg().key(), 0);
    // The id is still -1 and the points remain, which lets the same form be saved again once the
    // trigger is gone.
    EXPECT_EQ(reg().ids().tx, -1);
    auto n = db().exec(QStringLiteral("SELECT count(*) FROM berendezes"));
    ASSERT_TRUE(n && n->next());
    // The type's own row must be absent too, although only the curve's id failed; otherwise a type
    // would be stored without its filter.
    EXPECT_EQ(n->value(0).toInt(), 0);
    ASSERT_TRUE(db().exec(QStringLiteral("DROP TRIGGER no_key")));
    ASSERT_TRUE(save());
    EXPECT_GT(reg().ids().tx, 0);
}

TEST_F(FilterCurves, DeleteMarkOnAPointIsTakenBackOrDeletesItAtTheSave)
{
    form->uj_adatlap(false);
    reg().set_point(curve_dir::tx, 1000, 20, true);
    reg().set_point(curve_dir::tx, 0, 3, false);
    // The points were set through the logic, not the form's controls, so the form is refreshed
    // before its grid is counted.
    form->refresh();
    form->findChild<QLineEdit*>(QStringLiteral("tipus"))->setText(QStringLiteral("T5"));
    auto* grid = form->findChild<QTableView*>(QStringLiteral("grd_szuro"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 3);  // -1000, 0, 1000
    // Emits the header's own signal, which stands in for a mouse click on the row number.
    const auto click_row_header = [grid](int row) { Q_EMIT grid->verticalHeader()->sectionClicked(row); };
    click_row_header(0);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("Törölt"));
    EXPECT_TRUE(grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());
    click_row_header(0);  // taken back
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    click_row_header(2);  // 1000 Hz goes at the save
    // A mark alone removes nothing; the row stays until the save so that a second click can take
    // it back.
    EXPECT_EQ(grid->model()->rowCount(), 3);
    ASSERT_TRUE(save());
    // Deleting 1000 leaves its mirror at -1000 in place: mirroring applies when a point is set,
    // not when it is deleted.
    EXPECT_EQ(stored(reg().ids().tx), (QStringList{"-1000:20", "0:3"}));
    qaltin::testing::expect_no_orphans(db());
}

// A point's attenuation in the grid opens with the decimals it is stored with; left as it
// was it changes nothing, and one decimal more than the field holds is refused, not rounded.
TEST_F(FilterCurves, AGridCellKeepsItsStoredDecimalsAndRefusesOneMore)
{
    form->uj_adatlap(false);
    reg().set_point(curve_dir::tx, 1000, 20.25, false);
    form->refresh();
    auto* grid = form->findChild<QTableView*>(QStringLiteral("grd_szuro"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const QModelIndex cell = grid->model()->index(0, 1);
    rec.clear();
    // A null text leaves the editor as it opened, so this checks both the opening text and that
    // closing it unchanged raises no message.
    EXPECT_EQ(qaltin::testing::edit_cell(grid, cell, nullptr), QStringLiteral("20.25"));
    EXPECT_TRUE(rec.messages().isEmpty());
    const QString one_more = QStringLiteral("20.255");
    qaltin::testing::edit_cell(grid, cell, &one_more);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("Csillapítás"))) << rec.messages()[0].text.toStdString();
    ASSERT_EQ(reg().curves().points(-1)->size(), 1);
    // An exact comparison works here because 20.25 has an exact binary form; a value such as 20.1
    // would be riskier.
    EXPECT_EQ((*reg().curves().points(-1))[0].csill, 20.25);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("20.25"));
}
