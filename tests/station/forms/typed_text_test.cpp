// Nothing typed into a register window is lost: text typed into each kind of box, then every
// page (or pattern view) of the window shown in turn, then "Mentés" and a new window on the
// saved record: every box shows what was typed. A grid cell still being edited when "Mentés"
// is pressed is saved as well.

#include "station/antenna/forms/antenna_form.h"
#include "station/registers/forms/berendezes_form.h"
#include "station/registers/forms/partner_form.h"

#include "register_window_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::station;
using qaltin::testing::type_keys;

namespace {

enum class box { line, memo, tick };

struct typed {
    const char* field;
    box kind;
    const char* keys;      // typed into the box (a tick box: a space)
    const char* expected;  // what the reopened window shows ("1": ticked)
};

// Every way of changing what the window shows of its record: its pages, or its views.
using page_turner = std::function<void(QWidget& form)>;

void turn_tabs(QWidget& form)
{
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("pf_lapok"));
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < pages->count(); ++i)
        pages->setCurrentIndex(i);
    pages->setCurrentIndex(0);
}

void turn_views(QWidget& form)
{
    for (int v = 5; v >= 1; --v) {
        auto* rb = form.findChild<QRadioButton*>(QStringLiteral("rb_view_%1").arg(v));
        ASSERT_NE(rb, nullptr);
        rb->click();
    }
}

// Shows the page that holds w, when the window has pages.
void show_page_of(QWidget& form, QWidget* w)
{
    if (auto* pages = form.findChild<QTabWidget*>(QStringLiteral("pf_lapok")))
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(w))
                pages->setCurrentIndex(i);
}

void type_into(QWidget& form, const typed& t)
{
    const QString field = QString::fromLatin1(t.field);
    auto* w = form.findChild<QWidget*>(field);
    ASSERT_NE(w, nullptr) << t.field;
    show_page_of(form, w);
    w->setFocus();
    if (t.kind == box::line)
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    type_keys(w, QString::fromUtf8(t.keys));
}

void expect_shown(QWidget& form, const typed& t)
{
    const QString field = QString::fromLatin1(t.field);
    const QString want = QString::fromUtf8(t.expected);
    switch (t.kind) {
    case box::line: {
        auto* e = form.findChild<QLineEdit*>(field);
        ASSERT_NE(e, nullptr) << t.field;
        EXPECT_EQ(e->text(), want) << t.field;
        break;
    }
    case box::memo: {
        auto* e = form.findChild<QPlainTextEdit*>(field);
        ASSERT_NE(e, nullptr) << t.field;
        EXPECT_EQ(e->toPlainText(), want) << t.field;
        break;
    }
    case box::tick: {
        auto* c = form.findChild<QCheckBox*>(field);
        ASSERT_NE(c, nullptr) << t.field;
        EXPECT_EQ(c->isChecked(), want == QStringLiteral("1")) << t.field;
        break;
    }
    }
}

// Types every box, turning all pages after each, and saves with the bar's button.
void type_turn_save(register_window& form, const std::vector<typed>& boxes, const page_turner& turn)
{
    ASSERT_TRUE(qaltin::testing::activate(form));
    for (const typed& t : boxes) {
        type_into(form, t);
        turn(form);
    }
}

void press_save(register_window& form)
{
    auto* save = form.findChild<QToolButton*>(QStringLiteral("pb_ment"));
    ASSERT_NE(save, nullptr);
    save->click();
}

class TypedText : public qaltin::testing::register_window_env {
protected:
    void expect_no_warning()
    {
        for (const auto& m : rec.messages())
            ADD_FAILURE() << m.text.toStdString();
    }
    // Types every box, turning all pages after each, saves with the bar's button (after
    // `more`, typed last), and checks every box in a new window on the saved record.
    template <class Form>
    void round_trip(const std::vector<typed>& boxes, const page_turner& turn,
                    const std::function<void(Form&)>& more = {})
    {
        {
            Form f(nullptr);
            ASSERT_TRUE(f.opened());
            type_turn_save(f, boxes, turn);
            if (more)
                more(f);
            press_save(f);
            expect_no_warning();
            ASSERT_GT(f.logic().key(), 0);
        }
        Form again(nullptr);
        for (const typed& t : boxes)
            expect_shown(again, t);
    }
};

const std::vector<typed> partner_boxes = {
    {"nev", box::line, "Őrség Kft.", "Őrség Kft."},
    {"adoszam", box::line, "12345678-1-08", "12345678-1-08"},
    {"euadoszam", box::line, "hu12345678", "HU12345678"},
    {"megjegyzes", box::memo, "Első sor ű", "Első sor ű"},
    {"tel_varos", box::line, "Győr", "Győr"},
    {"sz_tel_utca", box::line, "Fő utca", "Fő utca"},
    {"er_lev_pf", box::line, "PF 12", "PF 12"},
    {"telefon", box::line, "+36 1 234", "+36 1 234"},
    {"tip_gyarto", box::tick, " ", "1"},
    {"keresztnev", box::line, "Áron", "Áron"},
    {"szul_date", box::line, "19800214", "1980.02.14"},
};

const std::vector<typed> equipment_boxes = {
    {"tipus", box::line, "RT-5ő", "RT-5ő"},
    {"nev", box::line, "Rádió", "Rádió"},
    {"multiplexmod", box::line, "tdma", "TDMA"},
    {"rxzajtenyezo", box::line, "1,25", "1.25"},
    {"txfolyvivo", box::tick, " ", "1"},
    {"megjegyzes", box::memo, "Hosszú megjegyzés", "Hosszú megjegyzés"},
};

const std::vector<typed> antenna_boxes = {
    {"nev", box::line, "Yagi ő", "Yagi ő"},
    {"tipus", box::line, "Y-7", "Y-7"},
    {"vakod_hor", box::line, "ab12", "AB12"},
    {"nyereseg", box::line, "2,15", "2.15"},
    {"siktukor", box::tick, " ", "1"},
    {"megjegyzes", box::memo, "Tetőn ű", "Tetőn ű"},
};

}  // namespace

TEST_F(TypedText, PartnerKeepsEveryBoxAndAnEmployeeCellStillBeingEdited)
{
    round_trip<qev_partner>(partner_boxes, turn_tabs, [](qev_partner& f) {
        // An employee's name typed into its cell, the cell still open at the save.
        f.uj_dolgozo();
        auto* grid = f.findChild<QTableView*>(QStringLiteral("grd_dolgozo"));
        ASSERT_NE(grid, nullptr);
        grid->edit(grid->currentIndex());
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(grid->isAncestorOf(editor));
        type_keys(editor, QStringLiteral("Kiss Ödön"));
    });
    auto q = registry_db().exec(QStringLiteral("SELECT nev FROM partnerdolgozo"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("Kiss Ödön"));
}

TEST_F(TypedText, EquipmentKeepsEveryBoxAcrossItsPages)
{
    round_trip<qev_berendezes>(equipment_boxes, turn_tabs);
}

TEST_F(TypedText, AntennaKeepsEveryBoxAcrossItsPatternViews)
{
    round_trip<qev_antenna>(antenna_boxes, turn_views);
}
