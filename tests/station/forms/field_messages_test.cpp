// Messages about a field and the boxes of the register windows: the page that holds the field
// comes forward with the cursor in it, leaving a box runs its rule once, number cells refuse
// letters as they are typed, the unit labels stand beside their boxes, and the caption shows
// the database's path as it is written.

#include "station/antenna/forms/antenna_form.h"
#include "station/registers/forms/berendezes_form.h"
#include "station/registers/forms/partner_form.h"
#include "station/reports/forms/qev_csatornanev.h"

#include "register_window_env.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;

namespace {

// The tests here open a real register window, find its widgets by object name, drive them with
// texts, signals or typed keys, and then read the widgets back or look at the messages collected
// in `rec`. One test puts its own message handler in place of the recorder, because it has to act
// while a message is being shown. The class adds nothing to its base, so a setup change belongs in
// the shared environment and reaches the other users of it too.
class FieldMessages : public qaltin::testing::register_window_env {};

}  // namespace

TEST_F(FieldMessages, MissingFieldBringsItsPageForwardWithTheCursor)
{
    qev_partner f(nullptr);
    ASSERT_TRUE(f.opened());
    // QApplication::focusWidget() is null while no window of the program is active, so the cursor
    // check at the end depends on this step.
    ASSERT_TRUE(qaltin::testing::activate(f));
    f.findChild<QLineEdit*>(QStringLiteral("nev"))->setText(QStringLiteral("Alfa Kft."));
    f.findChild<QLineEdit*>(QStringLiteral("adoszam"))->setText(QStringLiteral("12345678-1-08"));
    auto* pages = f.findChild<QTabWidget*>(QStringLiteral("pf_lapok"));
    // Starting on the last page makes the check mean something: "Székhely" can only be in front
    // afterwards if the refused save brought it there.
    pages->setCurrentIndex(pages->count() - 1);
    f.adatmentes();
    ASSERT_TRUE(rec.saw(QStringLiteral("Nem lehet üres a partner telephely város mezője!")));
    auto* town = f.findChild<QLineEdit*>(QStringLiteral("tel_varos"));
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Székhely"));
    EXPECT_TRUE(town->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), town);
}

TEST_F(FieldMessages, LeavingABoxWarnsOnceEvenWhenTheWarningTakesTheFocus)
{
    qev_berendezes f(nullptr);
    ASSERT_TRUE(f.opened());
    auto* box = f.findChild<QLineEdit*>(QStringLiteral("reclev_ber106"));
    ASSERT_NE(box, nullptr);
    // setText() does not emit editingFinished, so the rule has not run yet; the explicit signal
    // further down is the first leaving of the box.
    box->setText(QStringLiteral("-50"));
    // A shown warning takes the focus from the box, which reports the box left again.
    int warnings = 0;
    // The handler emits the signal again while the first one is still being handled. A window that
    // ran its rule again here would warn from inside its own warning, and the count would go past
    // 1.
    ui::set_message_handler([&](const ui::message_request&) {
        ++warnings;
        Q_EMIT box->editingFinished();
        return ui::id_ok;
    });
    Q_EMIT box->editingFinished();
    // The handler holds references to locals of this test, so it is taken out before they go out
    // of scope.
    ui::set_message_handler(nullptr);
    EXPECT_EQ(warnings, 1);
}

TEST_F(FieldMessages, UnitLabelsStandBesideTheirBoxes)
{
    qev_berendezes f(nullptr);
    ASSERT_TRUE(f.opened());
    const std::pair<const char*, const char*> units[] = {
        {"rxvedelem", "dB"},      {"rxzajtenyezo", "dB"},  {"pado_max", "dBW"},   {"pado_default", "dBW"},
        {"reclev_ber106", "dBW"}, {"reclev_ber103", "dBW"}, {"reclev_min", "dBW"},
    };
    for (const auto& [field, unit] : units) {
        // The label's name is the box's name with a prefix: "pado_max" is looked up as
        // "lbl_unit_pado_max".
        auto* label = f.findChild<QLabel*>(QStringLiteral("lbl_unit_") + QString::fromLatin1(field));
        ASSERT_NE(label, nullptr) << field;
        EXPECT_EQ(label->text(), QString::fromLatin1(unit)) << field;
    }
}

TEST_F(FieldMessages, FrequencyCellsRefuseLettersAsTheyAreTyped)
{
    qev_csatornanev f(nullptr);
    ASSERT_TRUE(f.opened());
    auto* grid = f.findChild<QTableView*>(QStringLiteral("gr"));
    ASSERT_NE(grid, nullptr);
    auto* add = f.findChild<QPushButton*>(QStringLiteral("pb_newrec"));
    // The cells below are taken from row 0, so the grid needs at least one row first.
    add->click();
    ASSERT_GE(grid->model()->rowCount(), 1);
    const struct {
        int column;
        const char* typed;
        const char* shown;
    } cases[] = {
        {2, "1a45,5x", "145.5"},          // Adófr. [MHz]: letters refused, the comma a point
        {3, "123456.1234567", "12345.1234567"},  // Vevőfr. [MHz]: five places; the decimals are the rule's when left
        {7, "12kHz", "12"},               // Tx sávsz. [Hz]
        {1, "Ügyelet 1", "Ügyelet 1"},    // a name takes letters
    };
    for (const auto& c : cases) {
        const QModelIndex cell = grid->model()->index(0, c.column);
        // The editor is asked of the delegate directly, not opened through the view. The view
        // therefore never closes it or commits its text to the model, and the loop deletes it
        // itself.
        QWidget* editor = grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), cell);
        auto* line = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(line, nullptr) << c.column;
        // Keys are sent one by one because QLineEdit::setText() bypasses a validator. In
        // "123456.1234567" the 6 is refused as a sixth place before the point, while all seven
        // decimals stay.
        qaltin::testing::type_keys(line, QString::fromUtf8(c.typed));
        EXPECT_EQ(line->text(), QString::fromUtf8(c.shown)) << c.column;
        delete editor;
    }
}

TEST_F(FieldMessages, AntennaCaptionKeepsTheCaseOfTheDatabasePath)
{
    // The path is set before the window is built, since the caption is read right after opening.
    ctx.radioenv.qev_datadir = root + QStringLiteral("Adatok/QEV/");
    qev_antenna f(nullptr);
    ASSERT_TRUE(f.opened());
    // contains() compares case by default, so a lowered or raised path fails here.
    EXPECT_TRUE(f.windowTitle().contains(QStringLiteral("/Adatok/QEV/"))) << f.windowTitle().toStdString();
}

TEST_F(FieldMessages, RefusedCellsAreNamedByTheirCaptions)
{
    {
        // Each window lives in its own block and is gone before the next one is built; the
        // recorder outlives both and keeps their messages in this order.
        qev_csatornanev f(nullptr);
        ASSERT_TRUE(f.opened());
        f.findChild<QPushButton*>(QStringLiteral("pb_newrec"))->click();
        QAbstractItemModel* m = f.findChild<QTableView*>(QStringLiteral("gr"))->model();
        EXPECT_FALSE(m->setData(m->index(0, 2), QStringLiteral("abc")));
    }
    {
        qev_partner f(nullptr);
        f.uj_dolgozo();
        QAbstractItemModel* m = f.findChild<QTableView*>(QStringLiteral("grd_dolgozo"))->model();
        EXPECT_FALSE(m->setData(m->index(0, 0), QString(61, u'x')));
    }
    // Exactly two messages: one for each refused cell and none from opening the windows. It is an
    // ASSERT because the next lines index the list.
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("A(z) „Adófr. [MHz]” mező: "))) << rec.messages()[0].text.toStdString();
    EXPECT_TRUE(rec.messages()[1].text.startsWith(QStringLiteral("A(z) „Dolgozó neve” mező: "))) << rec.messages()[1].text.toStdString();
}

TEST_F(FieldMessages, NumberBoxWithoutMaskTakesItsFieldsRange)
{
    qev_berendezes f(nullptr);
    ASSERT_TRUE(f.opened());
    // "Tx középfrekvencia" is N 10.2: seven places and two decimals, no letters.
    auto* box = f.findChild<QLineEdit*>(QStringLiteral("kffrekvenciakhz"));
    ASSERT_NE(box, nullptr);
    box->clear();
    // The digits 1 to 7 fill the places, 8, 9 and k are refused, the comma becomes a point, 1 and
    // 2 fill the decimals, and 3 and 4 are refused.
    qaltin::testing::type_keys(box, QStringLiteral("123456789k,1234"));
    EXPECT_EQ(box->text(), QStringLiteral("1234567.12"));
}

TEST_F(FieldMessages, BeamWidthsTakeTheTwoDecimalsTheExchangeFileCarries)
{
    qev_antenna f(nullptr);
    ASSERT_TRUE(f.opened());
    // A surplus decimal is dropped as it is typed, not rounded: "65,125" stays 65.12. The minus
    // sign uses up none of the places.
    for (const auto& [field, typed, shown] : {std::tuple{"nysz_hor", "65,125", "65.12"}, std::tuple{"nysz_ver", "999.999", "999.99"},
                                              std::tuple{"nysz_ver", "-99,999", "-99.99"}}) {
        auto* box = f.findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_NE(box, nullptr) << field;
        // "nysz_ver" comes up twice, so without this the second value would be typed after the
        // 999.99 left by the first.
        box->clear();
        qaltin::testing::type_keys(box, QString::fromLatin1(typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(shown)) << field;
    }
}
