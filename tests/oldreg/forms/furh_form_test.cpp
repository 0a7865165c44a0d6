// The VHF/UHF maintenance window on screen: its five pages, typing into the partner and
// licence pages (online search, key change), the pick list's type-ahead by key presses, the
// delete button with and without the save right, and pictures of the pages.

#include "oldreg/forms/oldreg_forms.h"
#include "oldreg/urh/forms/furh.h"
#include "oldreg/urh/forms/urh_conf.h"
#include "oldreg/urh/forms/urh_dialogs.h"
#include "oldreg/urh/forms/urh_frmod.h"
#include "oldreg/urh/forms/urh_szuro_dialog.h"
#include "oldreg/urh/forms/wtor_data.h"
#include "oldreg/work_areas.h"

#include "common/cell_editing.h"
#include "common/test_support.h"
#include "maps/forms/maps_forms.h"
#include "maps/map_opener.h"
#include "platform/message.h"
#include "platform/ui/field_delegate.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"
#include "shell/qumrutin.h"
#include "station/forms/form_picture.h"
#include "urh_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

// Each test gets its own temporary data directory, filled with a small set of tables before any
// window exists, and builds the window itself through open(). Most checks then compare two places:
// the box on screen, read with shown(), and the record buffers behind form->logic(). The expected
// ids, codes and names in the tests come from the rows written in SetUp, so changing a row there
// changes the expected values here.
class urh_form : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_forms();
        // The defaults come first and the temporary directory after them, so that the test's own
        // start directory is the one that stands when the table path is built below.
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        // With this value the delete and save tests get through to their dialogs. The same tests
        // later hand the window a user whose jog is 1, who is refused.
        ctx.cur_user.jog = 63;
        urh_rows rows;
        // Codes 1, 2 and 12 are chosen for the searches: held right-aligned in four characters, "
        // 12" sorts after "   2" and does not start with "12". Partner 12 has neither licence nor
        // station.
        rows.par = {urh_partner(1, "Egy Kft."), urh_partner(2, "Kettő Bt."), urh_partner(12, "Tizenkettő Zrt.")};
        rows.hal = {urh_licence(1, 1, "A1"), urh_licence(2, 1, "B1")};
        // The last argument is the allomasid the tests read back: 1 and 2 belong to partner 1, 3
        // to partner 2. Station 1 alone has the two frequency pairs and the tower below.
        rows.all = {urh_station(1, 1, "A1", 1, 1), urh_station(1, 1, "A1", 2, 2), urh_station(2, 1, "B1", 1, 3)};
        rows.fr = {urh_frequency(1, 150.1, 155.1), urh_frequency(1, 150.2, 155.2)};
        rows.tor = {urh_tower(1)};
        for (QVariantMap& r : rows.all)
            r.insert(QStringLiteral("varos"), QStringLiteral("Győr"));
        // The tables have to be on disk before open(), because the window opens them while it is
        // being constructed.
        make_urh_set(ctx.radioenv, ctx.radioenv.dir_path(ctx.radioenv.urhdir), rows);
    }
    void TearDown() override
    {
        // The window goes first, since it works on the open tables; closing those under a living
        // window would leave it without its work areas. The workspace is shared by the whole
        // process, so a table left open here would still be open in the next test.
        form.reset();
        workspace::instance().close_all();
        shell::qum_reset_routines();
    }
    // Builds a fresh window over the tables, replacing an earlier one, and returns once it is on
    // screen. It uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value,
    // which a function returning a reference cannot do.
    furh& open()
    {
        form.reset(new furh(nullptr));
        // The unique_ptr owns the window. With delete-on-close left on, a test that closes the
        // window would have it deleted a second time in TearDown.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(form->opened());
        form->resize(1000, 620);
        form->show();
        // Focus, key and mouse events depend on a window that is really shown, so the tests wait
        // for that here and not one by one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }
    // Types the text into the field as a user does and leaves it.
    void type(const char* field, const QString& text)
    {
        QLineEdit* e = form->field(QString::fromLatin1(field));
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
        // line.
        ASSERT_NE(e, nullptr) << field;
        QTabWidget* pages = form->findChild<QTabWidget*>(QStringLiteral("pgf"));
        // A field on a hidden page cannot take the focus, so the page that holds it is brought to
        // the front first.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(e))
                pages->setCurrentIndex(i);
        e->setFocus();
        QApplication::processEvents();
        // Selecting the old text makes the typed keys replace it. The Tab that follows moves the
        // focus away, and it is on leaving the field that the window checks and stores the entry.
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Reads the box as the user sees it, padding included, not the buffer behind it. The field
    // must exist, as the pointer is not tested.
    QString shown(const char* field) const { return form->field(QString::fromLatin1(field))->text(); }
    template <class T>
    T* child(const char* name) const
    {
        // Gives null when the window has no child of that type and name; the station page test
        // relies on this to show that a label is absent.
        return form->findChild<T*>(QString::fromLatin1(name));
    }

    // Members are destroyed in reverse order, so the directory outlives both the context and the
    // window that use its files.
    temp_dir dir;
    shell::app_context ctx;
    std::unique_ptr<furh> form;
};

// Opens on station 1, checks one value from several pages, then steps to station 2 to see the
// title and the tower box follow.
TEST_F(urh_form, five_pages_over_the_first_station_and_pictures_of_them)
{
    ui::message_recorder rec;
    open();
    QTabWidget* pages = child<QTabWidget>("pgf");
    ASSERT_EQ(pages->count(), 5);
    const QStringList captions = {"Partner", "Engedély", "Állomás_1", "Állomás_2", "Torony"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pages->tabText(i), captions[i]);
    // The title pads its codes to fixed widths, so the runs of spaces in this literal are part of
    // the check.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("URH adatok.   Állomás azonosító:    1;   1; A1            ;   1; "));
    EXPECT_EQ(shown("NEV1"), QStringLiteral("Egy Kft."));
    EXPECT_EQ(shown("EESZAM"), QStringLiteral("A1"));
    // Station 1 has a tower row, so the box is ticked. Station 2 has none, and after the step
    // below the same box must be clear.
    EXPECT_TRUE(child<QCheckBox>("cb_toronycsatolas")->isChecked());
    EXPECT_EQ(child<QComboBox>("cbo_Puidx")->currentText(), QStringLiteral("07- Állomás EHSZÁ"));
    for (int i = 0; i < 5; ++i) {
        pages->setCurrentIndex(i);
        // Lets the newly chosen page lay itself out and paint before its picture is taken.
        QApplication::processEvents();
        picture(*form, QStringLiteral("urh_karbantarto_") + pages->widget(i)->objectName());
    }
    QTest::mouseClick(child<QPushButton>("pb_idx1"), Qt::LeftButton);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("URH adatok.   Állomás azonosító:    1;   1; A1            ;   2; "));
    EXPECT_FALSE(child<QCheckBox>("cb_toronycsatolas")->isChecked());
}

// The same typing means two things, depending on cb_nyomkov. In the first half a code is looked
// up: 2 is found, 44 is unknown, 000 is refused. In the second half the box is off and the code
// becomes a pending key change.
TEST_F(urh_form, typing_a_partner_code_searches_or_changes_the_key)
{
    ui::message_recorder rec;
    open();
    type("PEKOD", QStringLiteral("2"));
    // The code comes back right-aligned in four characters, and the search carries the licence
    // page along to partner 2's licence B1.
    EXPECT_EQ(shown("PEKOD"), QStringLiteral("   2"));
    EXPECT_EQ(shown("NEV1"), QStringLiteral("Kettő Bt."));
    EXPECT_EQ(shown("EESZAM"), QStringLiteral("B1"));
    type("PEKOD", QStringLiteral("44"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ilyen engedélyeskód még nem létezik.")));
    // An unknown code empties the name but stays in its own field, aligned like a found one.
    EXPECT_TRUE(shown("NEV1").isEmpty());
    EXPECT_EQ(shown("PEKOD"), QStringLiteral("  44"));
    // Three zeros count as the code 0, and unlike an unknown code the refused one is wiped from
    // the field.
    type("PEKOD", QStringLiteral("000"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A 0 nem megengedett partnerkód!!!")));
    EXPECT_TRUE(shown("PEKOD").isEmpty());

    // Key change: the other pages and the browsing controls wait until the code is typed back.
    QTest::mouseClick(child<QPushButton>("pb_idx_10"), Qt::LeftButton);
    // Forgets the messages of the searches above, so that the checks below see those of the key
    // change alone.
    rec.clear();
    // With this box off, a typed code no longer moves to another partner but starts changing the
    // key of the one on screen.
    child<QCheckBox>("cb_nyomkov")->setChecked(false);
    type("PEKOD", QStringLiteral("12"));
    QTabWidget* pages = child<QTabWidget>("pgf");
    // The partner page has to stay open, since the pending code can be typed back there.
    EXPECT_TRUE(pages->isTabEnabled(0));
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(pages->isTabEnabled(i)) << i;
    EXPECT_FALSE(child<QComboBox>("cbo_Puidx")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("pb_del")->isEnabled());
    // Code 12 exists, so its owner is named in the status line, while the page keeps showing the
    // partner whose key is being changed.
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("  12 kódú partner: Tizenkettő Zrt.")));
    EXPECT_EQ(shown("NEV1"), QStringLiteral("Egy Kft."));
    // A caption click while the key change is pending.
    QTest::mouseClick(child<QLabel>("lbl_PEKOD"), Qt::LeftButton);
    EXPECT_TRUE(rec.saw(QStringLiteral("a listázást nem aktiválhatom!")));
    // Typing the original code ends the pending change, and with it the lock on the pages and
    // buttons.
    type("PEKOD", QStringLiteral("1"));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pages->isTabEnabled(i)) << i;
    EXPECT_TRUE(child<QPushButton>("pb_del")->isEnabled());
}

// Runs entries through the licence page's field checks, looking at the box, the buffer or the
// status line, and ends with an attempt to step away from the unsaved edits.
TEST_F(urh_form, licence_fields_take_upper_case_and_their_checks)
{
    ui::message_recorder rec;
    open();
    type("ELOZMENY", QStringLiteral("ab-12"));
    EXPECT_EQ(shown("ELOZMENY"), QStringLiteral("AB-12"));
    EXPECT_EQ(form->logic().ouhal.value(QStringLiteral("elozmeny")).toString(), QStringLiteral("AB-12"));
    // The digit is turned into a letter: 1 is shown as F.
    type("ANTPOL", QStringLiteral("1"));
    EXPECT_EQ(shown("ANTPOL"), QStringLiteral("F"));
    type("ETIPUS", QStringLiteral("x"));
    // The refused letter is still turned to upper case and left in the box; what shows the refusal
    // is the status message, not an emptied field.
    EXPECT_EQ(shown("ETIPUS"), QStringLiteral("X"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Csak E, K, T, M betűk lehetnek!")));
    type("ESORSZAM", QStringLiteral("12345"));
    EXPECT_EQ(form->logic().ouhal.value(QStringLiteral("esorszam")).toDouble(), 12345.0);
    // The box may group the digits with a plain or a no-break space (0xa0). Both are stripped, so
    // the check holds however 12 345 is written.
    EXPECT_EQ(shown("ESORSZAM").remove(QChar(0xa0)).remove(u' '), QStringLiteral("12345"));
    // February has no 30th, so the text has the form of a date but names no day. The 28th typed
    // afterwards reaches the buffer as a real date.
    type("ERVIDO", QStringLiteral("2001.02.30"));
    // The list's contains() matches whole entries. Joining them allows a search for a fragment of
    // the message.
    EXPECT_TRUE(rec.statuses().join(u'|').contains(QStringLiteral("Hibás dátum")));
    type("ERVIDO", QStringLiteral("2001.02.28"));
    EXPECT_EQ(form->logic().ouhal.value(QStringLiteral("ervido")).toDate(), QDate(2001, 2, 28));
    EXPECT_EQ(form->field(QStringLiteral("EESZAM"))->maxLength(), 14);
    EXPECT_EQ(form->field(QStringLiteral("NEV1"))->maxLength(), 40);

    // Edits are not dropped by a step without the user's word.
    rec.clear();
    // The answer has to be queued before the click, because the question comes up while the click
    // is being handled.
    rec.answer_next(ui::id_no);
    QTest::mouseClick(child<QPushButton>("pb_idx1"), Qt::LeftButton);
    EXPECT_EQ(shown("ELOZMENY"), QStringLiteral("AB-12"));
    // Stops here if nothing was asked, since the next line takes the first message by index.
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question_no);
}

// Drives the partner list directly, with show() in place of a modal run, so the test can type into
// the grid and read the title between keys.
TEST_F(urh_form, the_pick_list_jumps_by_typed_keys)
{
    ui::message_recorder rec;
    open();
    workspace::instance().select(QStringLiteral("unypar"));
    // Remembered so that the last line can show that browsing in the list did not move the
    // caller's table.
    const int caller_row = workspace::instance().find(QStringLiteral("unypar"))->row();
    fvl list(form.get(), QStringLiteral("PAR_PEKOD"));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // 485 by 305 is the smallest size the list may have. The resize to 300 by 200 further down
    // must be held at that width.
    EXPECT_GE(list.width(), 485);
    EXPECT_GE(list.height(), 305);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Listából történő választás.    Rendezettség: Partnerkód szerint."));
    QTableView* grid = list.grid();
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // The columns are headed by the captions the window gives their fields.
    for (const auto& [column, caption] : std::initializer_list<std::pair<int, const char*>>{
             {0, "Eng.kód"}, {3, "Adó / KSH szám"}, {4, "Név_1"}, {8, "Levélcím, város"}, {13, "Bankszámlaszám"}})
        EXPECT_EQ(grid->model()->headerData(column, Qt::Horizontal).toString(), QString::fromUtf8(caption)) << column;
    picture(list, QStringLiteral("urh_valasztolista"));
    // The typed text is matched from the start of the stored code, padding included. Since the
    // code is "  12", a bare "12" finds nothing, yet it stays in the title as the text searched
    // for.
    QTest::keyClicks(grid, QStringLiteral("12"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem található ilyen kezdetű kifejezés!")));
    EXPECT_TRUE(list.windowTitle().endsWith(QStringLiteral("Keresett->12")));
    // One Backspace for each typed character; with the search text empty again, the title goes
    // back to its plain form.
    QTest::keyClick(grid, Qt::Key_Backspace);
    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_TRUE(list.windowTitle().endsWith(QStringLiteral("szerint.")));
    // With the two leading spaces the same code is found. The order is "   1", "   2", "  12",
    // which puts it in row 2, counted from 0.
    QTest::keyClicks(grid, QStringLiteral("  12"));
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(grid->model()->index(grid->currentIndex().row(), 4).data().toString(), QStringLiteral("Tizenkettő Zrt."));
    list.resize(300, 200);
    QApplication::processEvents();
    EXPECT_GE(list.width(), 485);
    QTest::keyClick(grid, Qt::Key_Escape);
    // -1 means that nothing was chosen.
    EXPECT_EQ(list.valaszrecno(), -1);
    EXPECT_EQ(workspace::instance().find(QStringLiteral("unypar"))->row(), caller_row);
}

// The pick list opens on the record the window shows, in the list's own order, whichever
// caption opens it.
TEST_F(urh_form, the_pick_list_opens_on_the_shown_record)
{
    ui::message_recorder rec;
    open();
    // The last station: the second partner's, of its licence (no table stands on its first row).
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(child<QPushButton>("pb_idx1"), Qt::LeftButton);
    // Two steps lead from station 1 over 2 to 3, the station of partner 2. The cases below mean
    // something only if the window really stands there.
    ASSERT_EQ(shown("NEV1"), QStringLiteral("Kettő Bt."));
    ASSERT_EQ(shown("EESZAM"), QStringLiteral("B1"));
    // Pairs the code that names a list and its order with the alias of the table that the list
    // runs over.
    struct pick_case {
        const char* code;
        const char* alias;
    };
    const pick_case cases[] = {
        {"ALL_EHSZA", "unyall"}, {"ALL_EHA", "unyall"}, {"ALL_AESZAM", "unyall"}, {"PAR_PEKOD", "unypar"},
        {"PAR_NEV", "unypar"},   {"HAL_EHSZ", "unyhal"}, {"HAL_EESZAM", "unyhal"},
    };
    for (const pick_case& c : cases) {
        const QString alias = QString::fromLatin1(c.alias);
        workspace::instance().select(alias);
        work_area* area = workspace::instance().find(alias);
        const int shown_row = area->row();
        ASSERT_GE(shown_row, 0) << c.code;
        // Read before the list opens, so the expected values cannot be affected by anything the
        // list does to the table.
        const QVariantList record = area->image().row(shown_row);
        QStringList current, expected;
        // Dates are written the way the list shows them, year.month.day with dots, because
        // QVariant's own text for a date uses hyphens.
        for (const QVariant& v : record)
            expected << (v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy.MM.dd")) : v.toString());
        // The call below blocks in the list's own event loop. A zero timer set beforehand fires
        // inside that loop, reads the current row and sends the Esc that lets the call return.
        QTimer::singleShot(0, [&current] {
            auto* list = qobject_cast<fvl*>(QApplication::activeModalWidget());
            ASSERT_NE(list, nullptr);
            const QModelIndex at = list->grid()->currentIndex();
            // Without a current row the loop adds nothing, so the comparison fails against the
            // full record. The column count matters too, as lists of different length are unequal.
            for (int col = 0; at.isValid() && col < list->grid()->model()->columnCount(); ++col)
                current << list->grid()->model()->index(at.row(), col).data().toString();
            QTest::keyClick(list->grid(), Qt::Key_Escape);
        });
        // Returns once the timer above has closed the list; -1 is the answer for Esc.
        EXPECT_EQ(open_urh_valasztolista(form.get(), QString::fromLatin1(c.code)), -1) << c.code;
        EXPECT_EQ(current, expected) << c.code;
        EXPECT_EQ(area->row(), shown_row) << c.code << ": Esc leaves the table where it stood";
    }
}

// The window's Esc or a close of the window while its pick list runs: the window stays with
// its tables, the list still answers its keys, and the window closes once the list is gone.
TEST_F(urh_form, the_window_stays_while_its_pick_list_runs)
{
    ui::message_recorder rec;
    open();
    // Set at the end of the timer's checks. Asserting it afterwards proves that they ran through
    // and were not skipped or cut short.
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* list = qobject_cast<fvl*>(QApplication::activeModalWidget());
        ASSERT_NE(list, nullptr);
        // click() triggers the button straight from code, so the request reaches the window even
        // though the modal list holds back ordinary input to it.
        child<QPushButton>("pb_esc")->click();
        // close() gives false when the window declines the close event, which it has to do while
        // the list is using its tables.
        EXPECT_FALSE(form->close());
        QApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), list);
        checked = true;
        QTest::keyClick(list->grid(), Qt::Key_Escape);
    });
    // Blocks until the timer's Esc. That the list still answers that key shows the two attempts to
    // close did it no harm.
    EXPECT_EQ(open_urh_valasztolista(form.get(), QStringLiteral("PAR_NEV")), -1);
    ASSERT_TRUE(checked);
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(workspace::instance().find(QStringLiteral("unypar")), nullptr);
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
    // The same call that was declined above now succeeds, and the partner table is closed along
    // with the window.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(workspace::instance().find(QStringLiteral("unypar")), nullptr);
}

// Three presses of the same button: the dialog cancelled, the dialog confirmed, and a user without
// the right, for whom no dialog may come up.
TEST_F(urh_form, the_delete_button_asks_the_scope_or_refuses_without_the_right)
{
    ui::message_recorder rec;
    open();
    // The dialog, with scope 3 preselected, is cancelled.
    bool seen = false;
    // Queued before the click, because the click does not return until the dialog is closed. The
    // timer fires within the dialog's event loop and answers it.
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Törlési szándék megerősítése"));
        EXPECT_TRUE(d->findChild<QAbstractButton*>(QStringLiteral("opt_3"))->isChecked());
        picture(*d, QStringLiteral("urh_confirm_del"));
        seen = true;
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("pb_esc")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>("pb_del"), Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Törlési folyamat leállítva.")));
    // The window opened on station 1 and stands on station 2 after the cancelled run, which is why
    // the deletion below reports 1-1-2-A1.
    EXPECT_EQ(form->logic().ouall.value(QStringLiteral("allomasid")).toDouble(), 2.0);

    // The station shown is removed.
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        // The preselected opt_3 is left alone, so just the one station goes and not its licence or
        // partner.
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("pb_torles")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>("pb_del"), Qt::LeftButton);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("   1-  1-  2-A1 állomás törölve.")));
    // Station 2 is gone, and the window has moved on to the next one, id 3.
    EXPECT_EQ(form->logic().ouall.value(QStringLiteral("allomasid")).toDouble(), 3.0);

    // Without the right: no dialog, nothing changed.
    shell::dolgozo reader;
    reader.jog = 1;
    // Changes the user in the window's logic alone; the context still holds the one from SetUp.
    form->logic().set_user(reader);
    rec.clear();
    // No timer is queued this time. A dialog that opened here would have nobody to close it, and
    // the test would hang.
    QTest::mouseClick(child<QPushButton>("pb_del"), Qt::LeftButton);
    EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!")));
    EXPECT_EQ(form->logic().ouall.value(QStringLiteral("allomasid")).toDouble(), 3.0);
}

// Starts a key change on the partner page, saves it through the dialog with both defaults turned
// round, then looks at the two sister dialogs without running them.
TEST_F(urh_form, the_save_button_asks_how_a_key_change_is_carried_and_applies_it)
{
    ui::message_recorder rec;
    open();
    child<QCheckBox>("cb_nyomkov")->setChecked(false);
    type("PEKOD", QStringLiteral("44"));
    // While a key change is pending, kodvaltas names the key concerned; it is empty again once the
    // change is stored.
    ASSERT_EQ(form->logic().kodvaltas, QStringLiteral("VP_EKOD"));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("conf_pa"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" Partnerkód változtatás "));
        // The save's defaults: nothing carried, the originals kept, the next free code.
        EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("cb_vossz"))->isChecked());
        EXPECT_TRUE(d->findChild<QCheckBox*>(QStringLiteral("cb_vdup"))->isChecked());
        EXPECT_TRUE(d->findChild<QAbstractButton*>(QStringLiteral("og_hkut1"))->isChecked());
        EXPECT_NE(d->findChild<QAbstractButton*>(QStringLiteral("og_akut3")), nullptr);
        picture(*d, QStringLiteral("conf_pa"));
        // Turns both defaults round: what hangs on the partner is carried to the new code, and the
        // originals are not kept.
        d->findChild<QCheckBox*>(QStringLiteral("cb_vossz"))->setChecked(true);
        d->findChild<QCheckBox*>(QStringLiteral("cb_vdup"))->setChecked(false);
        seen = true;
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("pb_rogzit")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>("pb_save"), Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Kulcsváltozás rögzítve."))) << rec.statuses().join(u'|').toStdString();
    EXPECT_EQ(shown("PEKOD"), QStringLiteral("  44"));
    // The licence page shows the new partner code too, which is the effect of ticking cb_vossz.
    EXPECT_EQ(shown("EEKOD"), QStringLiteral("  44"));
    EXPECT_TRUE(form->logic().kodvaltas.isEmpty());
    QTabWidget* pages = child<QTabWidget>("pgf");
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pages->isTabEnabled(i)) << i;

    // The other two dialogs; conf_al offers no third option, and Escape leaves the variables.
    for (const auto& [kind, name] : {std::pair{key_change_kind::licence, "conf_en"}, std::pair{key_change_kind::station, "conf_al"}}) {
        key_change_vars v;
        // Differs from the default on purpose, so that the ticked og_akut2 below shows the dialog
        // starts from the variables it is given.
        v.akut = 2;
        conf_dialog d(form.get(), kind, QStringLiteral("   1-  1-A2"), QStringLiteral("   1-  1-A1"), v);
        // og_akut3 must exist in the licence dialog and be missing from the station one; the
        // comparison covers both cases in one line.
        EXPECT_EQ(d.findChild<QAbstractButton*>(QStringLiteral("og_akut3")) != nullptr, kind == key_change_kind::licence) << name;
        EXPECT_TRUE(d.findChild<QAbstractButton*>(QStringLiteral("og_akut2"))->isChecked()) << name;
        picture(d, QString::fromLatin1(name));
        // Changed and then abandoned: vdup must still be 1 after Escape, so the boxes may not
        // write to the variables as they are clicked.
        d.findChild<QCheckBox*>(QStringLiteral("cb_vdup"))->setChecked(false);
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(v.vreturn, 0) << name;
        EXPECT_EQ(v.vdup, 1) << name;
    }
}

// Works through the grid editor first and the small prompt for one frequency afterwards, looking
// at what each hands back when accepted and when refused.
TEST_F(urh_form, the_frequency_editor_and_the_prompt_answer_as_typed)
{
    ui::message_recorder rec;
    open();
    const QString work_dir = ctx.radioenv.dir_path(ctx.radioenv.tmpdir);
    // The editor is given this directory to work in, so it has to exist before the dialog is
    // built.
    ASSERT_TRUE(QDir().mkpath(work_dir));
    // A reference to the window's own list, so the counts below show when the editor writes its
    // rows back.
    urhallomasfreki& list = form->logic().ouallfr;
    ASSERT_EQ(list.fr_darab, 2);
    {
        f_frmod d(form.get(), work_dir, list);
        auto* grid = d.findChild<QTableWidget*>(QStringLiteral("Grid1"));
        ASSERT_EQ(grid->rowCount(), 2);
        d.show();
        QApplication::processEvents();
        // Down on the last row appends one; a transmit frequency typed into it gets its pair.
        grid->setFocus();
        // Row 1 is the last of the two. Down has no row left to go to, and that is what adds a
        // third.
        grid->setCurrentCell(1, 0);
        QTest::keyClick(grid, Qt::Key_Down);
        ASSERT_EQ(grid->rowCount(), 3);
        grid->item(2, 0)->setText(QStringLiteral("157"));
        // The second frequency is filled in 4.6 above the first: 157 + 4.6 = 161.6, shown with
        // five decimals.
        EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("161.60000"));
        EXPECT_TRUE(grid->item(2, 2)->text().isEmpty());
        picture(d, QStringLiteral("f_frmod"));
        // OK over a row without a character asks; "Nem" returns to the grid.
        rec.answer_next(ui::id_no);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("pb_ok")), Qt::LeftButton);
        EXPECT_TRUE(rec.saw(QStringLiteral("sorban van frekvencia, de nincs (vagy 0) a jellege")));
        EXPECT_TRUE(d.isVisible());
        // Still 2, though the grid shows three rows: the list changes when the editor is accepted,
        // not while it is edited.
        EXPECT_EQ(list.fr_darab, 2);
        // Gives the new row its missing character, so the second OK has nothing to ask and closes
        // the editor.
        grid->item(2, 2)->setText(QStringLiteral("2"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("pb_ok")), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.logic().valasz, QStringLiteral("OK"));
        EXPECT_EQ(list.fr_darab, 3);
    }
    // The prompt: shows what it is given; Escape -1, OK as typed, a non-number at once.
    const auto prompt = [&](const std::function<void(QWidget*)>& act) {
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            ASSERT_NE(d, nullptr);
            act(d);
        });
        return urh_getaktfreki(form.get(), 161.1);
    };
    EXPECT_EQ(prompt([](QWidget* d) {
                  EXPECT_EQ(d->windowTitle(), QStringLiteral(" Adatbekérés"));
                  EXPECT_DOUBLE_EQ(d->findChild<QDoubleSpinBox*>(QStringLiteral("get_freki"))->value(), 161.1);
                  picture(*d, QStringLiteral("urh_getaktfreki"));
                  QTest::keyClick(d, Qt::Key_Escape);
              }),
              -1.0);
    // A typed 0 is an answer in its own right and has to come back as 0.0, distinct from the -1 of
    // Escape.
    EXPECT_EQ(prompt([](QWidget* d) {
                  auto* e = d->findChild<QDoubleSpinBox*>(QStringLiteral("get_freki"));
                  e->selectAll();
                  QTest::keyClicks(e, QStringLiteral("0"));
                  QTest::keyClick(e, Qt::Key_Return);
              }),
              0.0);
    // No timer is needed: for text that is not a number the function returns its special value
    // without opening the prompt.
    EXPECT_EQ(urh_getaktfreki(form.get(), QStringLiteral("abc")), getaktfreki_not_a_number);
}

// Stores a small antenna pattern, lets the dialog work out the directions from the station's main
// ERP, and checks the values that reach the tower buffer.
TEST_F(urh_form, the_tower_generator_computes_the_erps_and_hands_them_to_the_tower)
{
    ui::message_recorder rec;
    open();
    const QString ref = ctx.radioenv.dir_path(ctx.radioenv.refdir);
    ASSERT_TRUE(QDir().mkpath(ref));
    ASSERT_TRUE(QDir().mkpath(ctx.radioenv.dir_path(ctx.radioenv.tmpdir)));
    {
        // The store lives in this inner block, so it is closed again before the dialog below looks
        // up the antenna.
        auto opened = geodesy::antenna_store::open(ref);
        ASSERT_TRUE(opened.store);
        const auto& head = *geodesy::reference_catalogue().table("antenna");
        const auto& pts = *geodesy::reference_catalogue().table("antenna_irkar");
        ASSERT_TRUE(opened.store->database().insert(head, {{"akod", "K1"}, {"sik", "0"}, {"pol", "0"}, {"anttipus", "Yagi 5 elems"}}).ok());
        // The gain is 10 at 0 and 360 degrees and -10 at 180, so the backward direction lies 20
        // below the main one.
        for (const auto& [irany, g] : {std::pair{0.0, 10.0}, {180.0, -10.0}, {360.0, 10.0}})
            ASSERT_TRUE(opened.store->database().insert(pts, {{"aksp", geodesy::aksp_key("K1", "0", "0")}, {"irany", irany}, {"nyereseg", g}}).ok());
    }
    urh_karbantarto& w = form->logic();
    // Must equal the type stored above, as it is by this name that the dialog finds the pattern.
    w.ouall.set(QStringLiteral("anttip"), QStringLiteral("Yagi 5 elems"));
    // The dialog gets the station buffer to read from and the tower buffer to write its result to.
    wtor_data d(form.get(), QStringLiteral("GEN_FROM_OUALL"), ctx.radioenv, &w.ouall, &w.outor);
    ASSERT_FALSE(d.logic().kilepes);
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("get_anev"))->text(), QStringLiteral("Yagi 5 elems"));
    d.show();
    QApplication::processEvents();
    auto* erp1 = d.findChild<QDoubleSpinBox*>(QStringLiteral("get_foerp1"));
    erp1->setValue(30);
    // The test rows store 0 dBW for the other two directions: they are not used here.
    d.findChild<QDoubleSpinBox*>(QStringLiteral("get_foerp2"))->setValue(-99.9);
    // -99.9 marks a main direction as unused. A stored 0 would count as a real ERP and take part
    // in the calculation.
    d.findChild<QDoubleSpinBox*>(QStringLiteral("get_foerp3"))->setValue(-99.9);
    // Out of range is refused by the box.
    erp1->setValue(31);
    // A QDoubleSpinBox holds a value within its range, so setting 31 leaves the box at its upper
    // limit of 30.
    EXPECT_EQ(erp1->value(), 30.0);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("pb_erp")), Qt::LeftButton);
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("get_sz_erp1"))->text(), QStringLiteral("30.0"));
    // The directions are 30 degrees apart, so the seventh lies at 6 * 30 = 180. Its gain is 20
    // below that at 0 degrees, hence 30 - 20 = 10.0.
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("get_sz_erp7"))->text(), QStringLiteral("10.0"));
    // The whole dialog, frame included, has to fit on a screen of 1366 by 768.
    EXPECT_LE(d.frameGeometry().height(), 768);
    EXPECT_LE(d.frameGeometry().width(), 1366);
    picture(d, QStringLiteral("wtor_data"));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("pb_save")), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(w.outor.value(QStringLiteral("ir7")).toDouble(), 180.0);
    EXPECT_EQ(w.outor.value(QStringLiteral("erp7")).toDouble(), 10.0);
    // The generated tower takes the station's id, which ties the two records together.
    EXPECT_EQ(w.outor.value(QStringLiteral("allomasid")).toDouble(), w.ouall.value(QStringLiteral("allomasid")).toDouble());
}

TEST_F(urh_form, the_menu_opens_the_window_once_and_closing_closes_its_tables)
{
    ui::message_recorder rec;
    ASSERT_TRUE(shell::form_registry::instance().has(QStringLiteral("urh_karbantarto")));
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("urh_karbantarto"), nullptr));
    QApplication::processEvents();
    furh* opened = nullptr;
    // The registry call hands back no window, so it is looked for among the application's
    // top-level widgets. Here the fixture's own form stays empty.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<furh*>(top))
            opened = f;
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(workspace::instance().is_open(QStringLiteral("unyall")));
    opened->close();
    QApplication::processEvents();
    // Read from the workspace and not from the window, whose pointer is not used again after the
    // close.
    EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("unyall")));
    EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("unycsatnev")));
}

}  // namespace

// Edits both station pages and the tower page, checking each entry in the buffers as well as on
// screen, since some codes are stored padded.
TEST_F(urh_form, station_pages_edit_the_station_and_its_tower)
{
    ui::message_recorder rec;
    open();
    form->resize(1366, 768);
    QTabWidget* pages = child<QTabWidget>("pgf");
    // The station code 0 is refused and the focus stays in its field.
    type("AAKOD", QStringLiteral("0"));
    EXPECT_EQ(shown("AAKOD"), QString());
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A 0 nem megengedett állomáskód!!!")));
    // The focus is given back after the Tab has been handled, so the waiting events have to run
    // before it is checked.
    QApplication::processEvents();
    EXPECT_TRUE(form->field(QStringLiteral("AAKOD"))->hasFocus());
    type("AAKOD", QStringLiteral("1"));
    QCheckBox* besugarzo = child<QCheckBox>("BESUGARZO");
    EXPECT_FALSE(besugarzo->isChecked());
    besugarzo->click();
    EXPECT_TRUE(form->logic().ouall.value(QStringLiteral("besugarzo")).toBool());

    // A right click on a main direction's ERP makes it unused.
    form->field(QStringLiteral("FOERP2"))->setText(QStringLiteral("12.0"));
    // Emits the signal a right click would cause, so the test needs no real context menu event.
    Q_EMIT form->field(QStringLiteral("FOERP2"))->customContextMenuRequested(QPoint(1, 1));
    EXPECT_EQ(shown("FOERP2"), QStringLiteral("-99.9"));
    EXPECT_DOUBLE_EQ(form->logic().ouall.value(QStringLiteral("foerp2")).toDouble(), -99.9);

    // The second page: repeater codes right-aligned, the call names in label order.
    type("fbekod1", QStringLiteral("12"));
    // The widths differ by field: a partner code is padded to four characters, so 12 becomes "
    // 12", and the licence code after it to three, so 7 becomes "  7".
    EXPECT_EQ(form->logic().ouall.value(QStringLiteral("fbekod1")).toString(), QStringLiteral("  12"));
    type("fbhkod1", QStringLiteral("7"));
    EXPECT_EQ(form->logic().ouall.value(QStringLiteral("fbhkod1")).toString(), QStringLiteral("  7"));
    type("fbakod1", QStringLiteral("AB"));
    // Letters are not accepted in this station code, and the field stays empty.
    EXPECT_EQ(shown("fbakod1"), QString());
    type("hivo2", QStringLiteral("MASO"));
    EXPECT_EQ(form->logic().ouall.value(QStringLiteral("hivo2")).toString().trimmed(), QStringLiteral("MASO"));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("lbl_hivo2"))->text(), QStringLiteral("2:"));
    EXPECT_EQ(form->field(QStringLiteral("fbtulaj1"))->maxLength(), 48);
    EXPECT_EQ(form->field(QStringLiteral("fbth1"))->maxLength(), 30);

    // The tower page: its averages over the directions with a value.
    for (int i = 1; i <= 12; ++i) {
        // Six heights of 100 and six of 0 must average 100.0, not 50.0, so zeros are left out.
        // Likewise one ERP of 10 among eleven of -99.9 must give 10.0.
        form->logic().outor.set(QStringLiteral("heff%1").arg(i), i <= 6 ? 100.0 : 0.0);
        form->logic().outor.set(QStringLiteral("erp%1").arg(i), i == 1 ? 10.0 : -99.9);
    }
    // The buffer was filled behind the window's back. Typing into one field makes the page work
    // out its averages from it.
    type("heff1", QStringLiteral("100"));
    EXPECT_EQ(child<QLineEdit>("atlag_heff")->text(), QStringLiteral("100.0"));
    EXPECT_EQ(child<QLineEdit>("atlag_erp")->text(), QStringLiteral("10.0"));
    EXPECT_TRUE(form->field(QStringLiteral("ir1"))->isReadOnly());
    for (int i = 2; i < 5; ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        picture(*form, QStringLiteral("urh_station_pages_") + pages->widget(i)->objectName());
    }
}

// The first station page as it reads: each main direction on one line (its caption, bearing,
// heff and ERP side by side, under the heading and the column header), the filters' boxes
// with their status texts.
TEST_F(urh_form, the_first_station_page_shows_one_line_a_main_direction)
{
    ui::message_recorder rec;
    open();
    form->resize(1366, 768);
    QApplication::processEvents();
    auto* title = child<QLabel>("lbl_table_title");
    auto* columns = child<QLabel>("lbl_table_columns");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("     Fősugárzási adatok     "));
    EXPECT_EQ(columns->text(), QStringLiteral("      Irány     heff        ERP"));
    EXPECT_TRUE(title->isVisible());
    // The fields may sit in different containers, so positions are compared after mapping them
    // into the window's coordinates.
    const auto middle_y = [this](QWidget* w) { return w->mapTo(form.get(), w->rect().center()).y(); };
    const auto left_x = [this](QWidget* w) { return w->mapTo(form.get(), QPoint(0, 0)).x(); };
    // Starts at the column header, which puts the first direction below it; each pass then moves
    // the mark down to its own line.
    int above = middle_y(columns);
    const char* captions[] = {"I.", "II.", "III."};
    for (int n = 1; n <= 3; ++n) {
        QLineEdit* ir = form->field(QStringLiteral("FOIR%1").arg(n));
        QLineEdit* heff = form->field(QStringLiteral("FOHEFF%1").arg(n));
        QLineEdit* erp = form->field(QStringLiteral("FOERP%1").arg(n));
        auto* caption = child<QLabel>(QStringLiteral("lbl_FOIR%1").arg(n).toLatin1().constData());
        // Everything on the line must exist before its position is taken, as the checks that
        // follow use the pointers.
        ASSERT_TRUE(ir && heff && erp && caption) << n;
        EXPECT_EQ(caption->text(), QString::fromLatin1(captions[n - 1]));
        for (QWidget* w : {static_cast<QWidget*>(caption), static_cast<QWidget*>(heff), static_cast<QWidget*>(erp)})
            EXPECT_EQ(middle_y(w), middle_y(ir)) << n << " " << w->objectName().toStdString();
        EXPECT_LT(left_x(caption), left_x(ir)) << n;
        EXPECT_LT(left_x(ir), left_x(heff)) << n;
        EXPECT_LT(left_x(heff), left_x(erp)) << n;
        EXPECT_GT(middle_y(ir), above) << n << ": the directions run down, one a line";
        above = middle_y(ir);
        // The columns' header names them: no caption of their own beside the boxes.
        EXPECT_EQ(child<QLabel>(QStringLiteral("lbl_FOHEFF%1").arg(n).toLatin1().constData()), nullptr);
        EXPECT_EQ(child<QLabel>(QStringLiteral("lbl_FOERP%1").arg(n).toLatin1().constData()), nullptr);
    }
    struct status_case {
        const char* field;
        const char* status;
    };
    for (const status_case& c : {status_case{"dszrajzsz", "Duplexszűrő rajzszáma"}, status_case{"sszrajzsz", "Sávszűrő rajzszáma"},
                                 status_case{"dsztip", "Duplexszűrő típusa"}, status_case{"ssztip", "Sávszűrő típusa"}})
        EXPECT_EQ(form->field(QString::fromLatin1(c.field))->statusTip(), QString::fromUtf8(c.status)) << c.field;
    picture(*form, QStringLiteral("urh_first_station_page"));
}

// One long session over the button bar. Later steps build on earlier ones: the map opened in the
// middle must survive the floppy exchange and must go when the window closes.
TEST_F(urh_form, the_bars_filter_open_the_map_and_the_floppy_exchange_and_refuse_a_save_without_the_right)
{
    // The map window is registered by the maps module, not by the register_forms() call in SetUp.
    maps::register_forms();
    ui::message_recorder rec;
    open();
    form->resize(1366, 768);
    // The filter dialog over the station table: partner code 2.
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<urh_szuro_dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        const urh_szuro_dialog::row& r = d->at(0);
        // The value box stays locked until the row is switched on, so the tick below has to come
        // before the text.
        EXPECT_FALSE(r.value->isEnabled());
        r.enabled->setChecked(true);
        r.field->setCurrentText(QStringLiteral("aekod"));
        r.op->setCurrentText(QStringLiteral("Egyenlő"));
        r.value->setText(QStringLiteral("2"));
        EXPECT_FALSE(r.match_case->isHidden());
        picture(*d, QStringLiteral("urh_szuro"));
        d->accept();
    });
    QPushButton* szuro = child<QPushButton>("pb_szuro");
    QTest::mouseClick(szuro, Qt::LeftButton);
    // Partner 2 has a single station, id 3, and the filter brings the window to it.
    EXPECT_EQ(form->logic().ouall.value(QStringLiteral("allomasid")).toDouble(), 3.0);
    // Red lettering on the button tells the user that a filter is in force. The right click below
    // lifts the filter and turns it black again.
    EXPECT_EQ(szuro->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    Q_EMIT szuro->customContextMenuRequested(QPoint(1, 1));
    EXPECT_EQ(szuro->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    EXPECT_TRUE(form->logic().szuroalias.isEmpty());

    // The map: opened, redrawn, reopened after the user closed it, closed with the window.
    QList<QPointer<QWidget>> before_map;
    // Notes the windows that exist before the map. QPointer turns null when its widget is deleted,
    // so a new window at a reused address is not taken for an old one.
    for (QWidget* top : QApplication::topLevelWidgets())
        before_map.append(top);
    QTest::mouseClick(child<QPushButton>("pb_terkep"), Qt::LeftButton);
    ASSERT_NE(form->map_window(), nullptr);
    EXPECT_TRUE(form->map_window()->is_open());
    // Makes sure the redraw message found below comes from the second press and not from the first
    // opening.
    rec.clear();
    QTest::mouseClick(child<QPushButton>("pb_terkep"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Friss rajz!")));
    EXPECT_TRUE(form->map_window()->closewindow());
    QApplication::processEvents();
    EXPECT_FALSE(form->map_window()->is_open());
    QTest::mouseClick(child<QPushButton>("pb_terkep"), Qt::LeftButton);
    EXPECT_TRUE(form->map_window()->is_open());
    QList<QPointer<QWidget>> map_tops;
    // Whatever is visible now and was not there before belongs to the map.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && std::none_of(before_map.begin(), before_map.end(), [top](const QPointer<QWidget>& p) { return p == top; }))
            map_tops.append(top);
    // Counts the map's windows that still exist and are shown; deleted ones have become null and
    // are skipped.
    const auto map_windows = [&map_tops] {
        int n = 0;
        for (const QPointer<QWidget>& top : map_tops)
            n += top && top->isVisible();
        return n;
    };
    // Without this, the count of 0 at the end of the test would also be met by a map that never
    // appeared.
    EXPECT_GT(map_windows(), 0);

    // The save's right click opens the floppy exchange for the licence on screen. It is a
    // window of its own, held by the VHF/UHF window: the one to close is the window by its own
    // name, not the VHF/UHF window that holds it. Closing it leaves the form and its map shown.
    const auto map_window_shown = [&map_tops](QStringView name) {
        for (const QPointer<QWidget>& top : map_tops)
            if (top && top->objectName() == name)
                return top->isVisible();
        return false;
    };
    for (const QStringView name : {u"f_map", u"f_ctrl"})
        EXPECT_TRUE(map_window_shown(name)) << name.toString().toStdString();
    QPushButton* save = child<QPushButton>("pb_save");
    Q_EMIT save->customContextMenuRequested(QPoint(1, 1));
    QApplication::processEvents();
    QWidget* floppy = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == u"urh_floppyio")
            floppy = top;
    ASSERT_NE(floppy, nullptr);
    EXPECT_TRUE(floppy->isVisible());
    EXPECT_TRUE(floppy->close());
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->map_window()->is_open());
    for (const QStringView name : {u"f_map", u"f_ctrl"})
        EXPECT_TRUE(map_window_shown(name)) << name.toString().toStdString();

    // A reader's new sheet and save store nothing.
    const QString urhdir = ctx.radioenv.dir_path(ctx.radioenv.urhdir);
    // Takes the full contents of the five tables as hex text, so two calls can be compared byte
    // for byte.
    const auto files = [&urhdir] {
        QStringList out;
        for (const char* f : {"urhpar.dbf", "urhhal.dbf", "urhall.dbf", "urhfr.dbf", "urhtor.dbf"}) {
            QFile file(QDir(urhdir).filePath(QString::fromLatin1(f)));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            out.append(QString::fromLatin1(file.readAll().toHex()));
        }
        return out;
    };
    // Taken before the reader does anything, so that both the new sheet and the refused save are
    // covered by the comparison.
    const QStringList before = files();
    shell::dolgozo reader;
    reader.jog = 1;
    form->logic().set_user(reader);
    QTest::mouseClick(child<QPushButton>("pb_new"), Qt::LeftButton);
    EXPECT_FALSE(child<QCheckBox>("cb_toronycsatolas")->isChecked());
    EXPECT_EQ(shown("AEKOD"), QString());
    // Puts an entry on the empty sheet, so there is something the save could have stored.
    type("AEKOD", QStringLiteral("9"));
    rec.clear();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!")));
    EXPECT_EQ(files(), before);

    // The sheet still holds the unsaved code, so closing asks; the answer has to be ready before
    // close() is called.
    rec.answer_next(ui::id_yes);
    form->close();
    QApplication::processEvents();
    // Objects handed to deleteLater() are not destroyed by processEvents() here, so their deletion
    // is forced before the map is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->map_window(), nullptr);
    EXPECT_EQ(map_windows(), 0);
}

// Edits one cell twice: six decimals must be refused and leave the rows as they were, five must be
// kept to the last digit.
TEST_F(urh_form, the_frequency_editor_keeps_every_decimal_of_a_frequency)
{
    ui::message_recorder rec;
    open();
    const QString work_dir = ctx.radioenv.dir_path(ctx.radioenv.tmpdir);
    ASSERT_TRUE(QDir().mkpath(work_dir));
    f_frmod d(form.get(), work_dir, form->logic().ouallfr);
    auto* grid = d.findChild<QTableWidget*>(QStringLiteral("Grid1"));
    ASSERT_NE(grid, nullptr);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Writes the rows with six decimals, one more than the grid shows, so that even a change in
    // the sixth would be noticed.
    const auto pairs = [&d] {
        QStringList out;
        for (const frmod_row& r : d.logic().rows())
            out << QString::number(r.adofr, 'f', 6) + u'/' + QString::number(r.vevofr, 'f', 6);
        return out.join(u' ');
    };
    const QString before = pairs();
    const QModelIndex cell = grid->model()->index(0, 0);
    auto* cells = dynamic_cast<ui::field_delegate*>(grid->itemDelegateForIndex(cell));
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->cell_text(cell), QStringLiteral("150.10000"));
    rec.clear();
    // With nullptr there is no text to type; the call shows that the editor starts from the same
    // five decimals as the cell.
    EXPECT_EQ(edit_cell(grid, cell, nullptr), QStringLiteral("150.10000"));
    const QString too_fine = QStringLiteral("150.123456");
    edit_cell(grid, cell, &too_fine);
    // The too precise entry is neither rounded nor cut to 150.12346 or 150.12345: the rows stay
    // exactly as they were, and one message says why.
    EXPECT_EQ(pairs(), before);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.endsWith(
        QStringLiteral("mező: legfeljebb 5 tizedesjegyet tartalmazhat, a(z) „150.123456” 6 tizedesjegyet tartalmaz.")))
        << rec.messages()[0].text.toStdString();
    const QString finer = QStringLiteral("150.12345");
    edit_cell(grid, cell, &finer);
    // An exact comparison on purpose: the stored number must be the very one that the typed text
    // stands for, with no rounding on the way.
    EXPECT_EQ(d.logic().rows().value(0).adofr, 150.12345);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("150.12345"));
}
