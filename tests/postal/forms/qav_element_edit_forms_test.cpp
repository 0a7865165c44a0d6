// The parcel-locker edit window as a person uses it, from the list: "Új csomagautomata", the
// postcode picked by a click on its label, the street and EOV typed, Monday to Friday set in
// the interval dialog, saved; the list stands on the new locker, a double click opens it with
// the same values, and the list deletes it. A vanished locker opens read-only; "Select" from
// inside an edit window leaves its database open and current; the list raises the wizard's
// refresh flag on closing, the edit window never.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/base/forms/qav_list_window.h"
#include "postal/edit/forms/qav_element_edit_window.h"
#include "postal/forms/postal_forms.h"
#include "postal/lists/qav_element_list.h"

#include "shell/dbctable.h"
#include "shell/form_registry.h"

#include "platform/db/alias_registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::child;
using qaltin::testing::pick_postcode;
using qaltin::testing::picture;
using qaltin::testing::qav_edit_program;
using qaltin::testing::type_into;
using qaltin::testing::when_modal;
using qaltin::testing::when_modal_named;

namespace {

// The string serves twice: it picks out the modal window to act on, and it is the name the form
// registry is asked for. Both uses break if it differs from the registered name.
const QString edit_name = QStringLiteral("qav_hal_csomagautomata_edit");

// Adds one network to the edit program's database and registers the forms against it. The member
// initializer for h runs after the base is built and before the constructor body, so the network
// exists by the time register_forms() is called.
struct locker_windows : qav_edit_program {
    qint64 h = network("1", "7");
    locker_windows()
    {
        register_forms();
        // The default provider is set to the company that header() also names, so the list and the
        // edit window work on the same provider.
        ctx.radioenv.qav_defszolgaltatocegid = int(ceg);
    }
    // Builds the header the list is opened under. Its network id and company id come from the
    // database, and its code "1" has to agree with the first argument given to network() above.
    qav_element_header header() const
    {
        return {int(h), int(ceg), QStringLiteral("Posta Kft."), QStringLiteral("1"), QStringLiteral("Egyetemes postai szolgáltatás")};
    }
};

TEST(qav_hal_csomagautomata_edit, a_new_locker_from_the_list_then_edited_and_deleted)
{
    locker_windows t;
    // Yes is the standing answer to questions; answer_next() replaces it for one question. The two
    // places below that need a No therefore set it just before the action that asks.
    ui::message_recorder rec(ui::id_yes);
    qav_list_window w(qav_element_list_def(qav_hal_csomagautomata_words(), t.header()),
                      {qav_mode_normal, int(t.ceg), QStringLiteral("1"), QStringLiteral("7")});
    ASSERT_FALSE(w.kileptetes());
    w.show();
    auto* pb_new = child<QPushButton>(&w, "pb_new");
    ASSERT_TRUE(pb_new->isEnabled()) << "the edit window is registered";

    bool seen = false;
    // The handler is set before the click because the click on pb_new does not return until the
    // modal window has closed. The seen flag proves that the handler ran; without it, a window
    // that never appeared would leave the checks inside silently unmade.
    when_modal_named(edit_name, [&](QWidget* m) {
        seen = true;
        EXPECT_TRUE(m->windowTitle().startsWith(QStringLiteral("Csomagautomata adatainak szerkesztése   /Dbc: ")));
        pick_postcode(m, t.pc);
        EXPECT_EQ(child<QLineEdit>(m, "tb_irszam")->text(), QStringLiteral("6720"));
        EXPECT_EQ(child<QLineEdit>(m, "tb_varos")->text(), QStringLiteral("Szeged"));
        EXPECT_EQ(child<QLineEdit>(m, "tb_varosresz")->text(), QStringLiteral("Belváros"));
        type_into(child<QLineEdit>(m, "tb_uhsz"), QStringLiteral("Szentendrei út 123/B. II. emelet 4."));
        child<QCheckBox>(m, "chk_akadmentes")->click();
        // The coordinate pairs show by their kind.
        auto* x = child<QLineEdit>(m, "tb_eov_x");
        auto* lati = child<QLineEdit>(m, "tb_wgs_lati");
        // Neither radio button is chosen on a new record, so neither pair is on view. isVisible()
        // also needs the parents to be shown, which holds here because the handler runs while the
        // window is open.
        EXPECT_FALSE(x->isVisible());
        EXPECT_FALSE(lati->isVisible());
        child<QRadioButton>(m, "rb_wgs84")->click();
        EXPECT_TRUE(lati->isVisible());
        // The decimal comma is turned into a point. The value stays behind when the kind is
        // switched to EOV below, which sets up the later check that the pair not chosen is stored
        // as 0.
        type_into(lati, QStringLiteral("47,5"));
        EXPECT_EQ(lati->text(), QStringLiteral("47.5"));
        child<QRadioButton>(m, "rb_eov")->click();
        EXPECT_TRUE(x->isVisible());
        EXPECT_FALSE(lati->isVisible());
        type_into(x, QStringLiteral("240000"));
        // The space between the thousands is dropped, so "650 000" reads "650000".
        type_into(child<QLineEdit>(m, "tb_eov_y"), QStringLiteral("650 000"));
        EXPECT_EQ(child<QLineEdit>(m, "tb_eov_y")->text(), QStringLiteral("650000"));
        // Monday to Friday, 8:00 to 17:00.
        when_modal_named(QStringLiteral("w_def_idoszak"), [](QWidget* d) {
            for (int day = 1; day <= 5; ++day)
                d->findChild<QCheckBox*>(QStringLiteral("cb_nap%1").arg(day))->setChecked(true);
            child<QPushButton>(d, "pb_ok")->click();
        });
        child<QPushButton>(m, "pb_ujidoszak")->click();
        auto* grid = child<QTableView>(m, "grd_nyitvatartas");
        // One interval over five ticked days becomes five rows, one for each day. The hour is
        // shown with two digits, "08", and a row not yet saved has the green background.
        ASSERT_EQ(grid->model()->rowCount(), 5);
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("08"));
        EXPECT_EQ(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(128, 255, 128));
        EXPECT_TRUE(grid->isColumnHidden(8));
        picture(m, QStringLiteral("qav_hal_csomagautomata_edit_new"));
        // The save asks whether more data is to be entered. The standing Yes would not end the
        // entry, so this one question gets a No.
        rec.answer_next(ui::id_no);  // no further locker
        child<QPushButton>(m, "pb_ment")->click();
    });
    pb_new->click();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(rec.saw(QStringLiteral("Kíván további adatokat rögzíteni?")));
    ASSERT_EQ(t.rows("hal_csomagautomata"), 1);
    // A scalar query without a condition is enough because the line above has established that the
    // table holds exactly one row.
    const qint64 id = t.count(QStringLiteral("SELECT id FROM hal_csomagautomata"));
    // 47,5 was typed as the latitude before the switch to EOV, yet wgs_lati is 0: the save keeps
    // the chosen pair and clears the other. koordtip 1 goes with EOV.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE eov_x = 240000 AND eov_y = 650000 AND wgs_lati = 0 AND koordtip = 1")), 1);
    EXPECT_EQ(t.rows("idokoz"), 5);
    // The list rebuilt, standing on the new locker.
    ASSERT_EQ(w.model()->rowCount(), 1);
    // A row count of 1 proves little by itself, since a list without lockers also shows one empty
    // row. The id under the cursor is what tells the new locker from that row.
    EXPECT_EQ(w.list().current_id().toLongLong(), id);
    EXPECT_EQ(w.list().value_at(0, QStringLiteral("uhsz")).toString(), QStringLiteral("Szentendrei út 123/B. II. emelet 4."));
    EXPECT_FALSE(qav_dbc_is_open(t.env)) << "the edit window closed what it opened";
    // The columns of the list that was empty are sized again for its first row.
    for (int c = 0; c < w.model()->columnCount(); ++c) {
        if (w.grid()->isColumnHidden(c))
            continue;
        const QString cell = w.model()->index(0, c).data().toString();
        EXPECT_GE(w.grid()->columnWidth(c), w.grid()->fontMetrics().horizontalAdvance(cell)) << cell.toStdString();
    }

    // A double click opens it with the same values; leaving without a save asks first.
    seen = false;
    // Opens the saved record again to compare what was read back with what was typed. Coordinates
    // return with four decimals, and the latitude stored as 0 is shown as an empty box, not as
    // "0".
    when_modal_named(edit_name, [&](QWidget* m) {
        seen = true;
        EXPECT_EQ(child<QLineEdit>(m, "tb_uhsz")->text(), QStringLiteral("Szentendrei út 123/B. II. emelet 4."));
        EXPECT_EQ(child<QLineEdit>(m, "tb_eov_x")->text(), QStringLiteral("240000.0000"));
        EXPECT_EQ(child<QLineEdit>(m, "tb_eov_y")->text(), QStringLiteral("650000.0000"));
        EXPECT_TRUE(child<QLineEdit>(m, "tb_wgs_lati")->text().isEmpty());
        EXPECT_TRUE(child<QRadioButton>(m, "rb_eov")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(m, "chk_akadmentes")->isChecked());
        // Row 4 is the fifth day counted from 0, so Friday here confirms that the periods come
        // back in weekday order.
        EXPECT_EQ(child<QTableView>(m, "grd_nyitvatartas")->model()->index(4, 0).data().toString(), QStringLiteral("Péntek"));
        picture(m, QStringLiteral("qav_hal_csomagautomata_edit_modrec"));
        // The No is used up by the Escape key, after which the window must still be there. The
        // click on pb_esc then meets the standing Yes and closes it.
        rec.answer_next(ui::id_no);
        QTest::keyClick(m, Qt::Key_Escape);
        EXPECT_TRUE(m->isVisible()) << "No keeps it open";
        child<QPushButton>(m, "pb_esc")->click();
    });
    // Calls the list's edit method directly. It returns false because the window was left without
    // a save, so the list has nothing new to show.
    EXPECT_FALSE(w.edit_grd_currec());
    ASSERT_TRUE(seen);
    EXPECT_TRUE(rec.saw(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?")));

    // The list deletes it with its address and periods.
    EXPECT_TRUE(w.delete_currentrecord());
    // Counts cannot be negative, so a sum of 0 means that the three tables are empty one by one.
    EXPECT_EQ(t.rows("hal_csomagautomata") + t.rows("cim") + t.rows("idokoz"), 0);
    qaltin::testing::expect_no_orphans(t.db);
}

// A header without lockers lists one empty row, which opens nothing.
TEST(qav_hal_csomagautomata_edit, the_empty_row_of_a_header_opens_nothing)
{
    locker_windows t;
    ui::message_recorder rec;
    qav_list_window w(qav_element_list_def(qav_hal_csomagautomata_words(), t.header()),
                      {qav_mode_normal, int(t.ceg), QStringLiteral("1"), QStringLiteral("7")});
    ASSERT_EQ(w.model()->rowCount(), 1);
    w.list().go_to_position(0);
    EXPECT_FALSE(w.edit_grd_currec());
    // Exactly one message is expected, so the refusal neither passes in silence nor is followed by
    // a second complaint from an edit window.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Üres sor"));
    EXPECT_TRUE(rec.saw(QStringLiteral("Csak olyan adat módosítható/választható, amely korábban rögzítésre került.\r\n"
                                       "Új rekord felvételét a lista fölötti gombbal lehet kezdeményezni.")));
}

TEST(qav_hal_csomagautomata_edit, a_vanished_locker_opens_read_only)
{
    locker_windows t;
    ui::message_recorder rec;
    // The locker is written straight to the tables, address first, because its row needs the
    // address id. It gives the window a first record to fall back on when the id asked for below,
    // 4711, is not found.
    const qint64 cim = t.put("cim", {{"id_irszam", t.pc}, {"uhsz", QStringLiteral("Fő utca 1.")}});
    t.put("hal_csomagautomata", {{"id_halozat", t.h}, {"id_cim", cim}});
    qav_element_edit_window w(qav_hal_csomagautomata_edit_def(), {qav_mode_modrec, 4711});
    ASSERT_FALSE(w.kileptetes());
    EXPECT_TRUE(rec.saw(QStringLiteral("Most a legelső rekordra állok, de ebből lépj ki az Esc gombbal.")));
    EXPECT_EQ(child<QLineEdit>(&w, "tb_uhsz")->text(), QStringLiteral("Fő utca 1."));
    // Saving, the period buttons and the data boxes are disabled because the record on view is not
    // the one asked for. pb_esc stays enabled as the way out.
    for (const char* name : {"pb_ment", "pb_ujidoszak", "pb_delidoszak", "tb_uhsz", "chk_akadmentes", "rb_eov"})
        EXPECT_FALSE(w.findChild<QWidget*>(QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(child<QPushButton>(&w, "pb_esc")->isEnabled());
}

// The postcode and settlement boxes take no typing and look it; a click or Enter in them opens
// the same picker as their labels, by postcode or by settlement.
TEST(qav_hal_csomagautomata_edit, the_postcode_boxes_open_the_picker)
{
    locker_windows t;
    ui::message_recorder rec;
    qav_element_edit_window w(qav_hal_csomagautomata_edit_def(), {qav_mode_newrec, int(t.h)});
    ASSERT_FALSE(w.kileptetes());
    w.show();
    // Mouse and focus events are sent to this window directly, not from a modal handler, so it
    // must be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* code = child<QLineEdit>(&w, "tb_irszam");
    auto* town = child<QLineEdit>(&w, "tb_varos");
    // The street box supplies the colour of an ordinary editable box. The comparison is made
    // against it and the window's own background, so the test holds under any palette that keeps
    // the two apart.
    const QColor editable = child<QLineEdit>(&w, "tb_uhsz")->palette().color(QPalette::Base);
    for (QLineEdit* b : {code, town, child<QLineEdit>(&w, "tb_megyenev")}) {
        EXPECT_TRUE(b->isReadOnly());
        EXPECT_NE(b->palette().color(QPalette::Base), editable) << b->objectName().toStdString();
        EXPECT_EQ(b->palette().color(QPalette::Base), b->palette().color(QPalette::Window));
    }
    QString order;
    // Arms one visit to the postcode list. id is captured by value because the handler runs after
    // this lambda has returned, when its parameter is gone; order is captured by reference so that
    // the test can read the sort label afterwards.
    const auto picker = [&](qint64 id) {
        when_modal_named(QStringLiteral("qav_irszam_list"), [&order, id](QWidget* m) {
            auto* list = static_cast<qav_list_window*>(m);
            order = child<QLabel>(m, "lb_tabla_sorrend")->text();
            list->list().set_current(list->list().first_in_order(QStringLiteral("irszamid"), id));
            child<QPushButton>(m, "pb_select_recordid")->click();
        });
    };
    picker(t.pc);
    QTest::mouseClick(code, Qt::LeftButton);
    EXPECT_EQ(order, QStringLiteral("Ir.szám"));
    EXPECT_EQ(code->text(), QStringLiteral("6720"));
    // Record 1 is the Budapest row. Choosing a different row from the first pick shows that the
    // second visit really changed the boxes.
    picker(1);
    town->setFocus();
    QTest::keyClick(town, Qt::Key_Return);
    EXPECT_EQ(order, QStringLiteral("Település"));
    EXPECT_EQ(town->text(), QStringLiteral("Budapest"));
    EXPECT_TRUE(w.isVisible()) << "Enter in the box saves nothing";
    EXPECT_EQ(t.rows("hal_csomagautomata"), 0);
}

// Without a call the window opens in "Teszt"; a window that cannot open is never shown.
TEST(qav_hal_csomagautomata_edit, teszt_and_a_window_that_cannot_open)
{
    locker_windows t;
    ui::message_recorder rec;
    // With an empty argument list the window opens in its test mode, where the save button shows a
    // message and stores nothing; the call then returns 0.
    when_modal_named(edit_name, [](QWidget* m) { child<QPushButton>(m, "pb_ment")->click(); });
    const auto teszt = shell::form_registry::instance().call(edit_name, nullptr, {});
    ASSERT_TRUE(teszt);
    EXPECT_EQ(teszt->toInt(), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)")));

    // Occupies a work area the window needs, until the end of the test. No modal handler is set
    // for the next call, so it can return only if the window is refused before it is shown.
    db::alias_guard held(QStringLiteral("ew_irszam"));
    const auto refused = shell::form_registry::instance().call(edit_name, nullptr, {qav_mode_newrec, int(t.h)});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->toInt(), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Valami használja az 'ew_irszam' munkaterületet")));
}

// "Select" from inside an edit window (the closure-notice editor's way): the picked id, and
// the edit window's database still open, current and holding its aliases.
TEST(qav_hal_csomagautomata_list, select_leaves_the_callers_database_open_and_current)
{
    locker_windows t;
    ui::message_recorder rec;
    const qint64 cim = t.put("cim", {{"id_irszam", t.pc}, {"uhsz", QStringLiteral("Fő utca 1.")}});
    const qint64 id = t.put("hal_csomagautomata", {{"id_halozat", t.h}, {"id_cim", cim}});
    // The edit object is used without its window: opening it is enough to make its database
    // current and its aliases taken, which is the state the list must leave untouched.
    qav_element_edit caller(qav_hal_csomagautomata_edit_def(), t.ctx.radioenv, t.ctx.cur_user);
    ASSERT_EQ(caller.open({qav_mode_newrec, int(t.h)}), 1);
    auto& ws = shell::dbc_workspace::instance();
    // The path is copied before the list runs, so the later comparison does not depend on the
    // workspace object staying the same.
    const QString path = ws.current()->path;
    // Cleared first, so that a true value found later can only have been set during this test.
    t.ctx.radioenv.qav_wizard_needdatarefresh = false;
    // A bare widget with the wizard's object name lives through both halves of the test, so the
    // refresh flag is checked with a wizard present in each case.
    QWidget wizard;
    wizard.setObjectName(QStringLiteral("f_qav_wizard"));
    when_modal([](QWidget* m) { child<QPushButton>(m, "pb_select_recordid")->click(); });
    const auto answer = shell::form_registry::instance().call(QStringLiteral("qav_hal_csomagautomata_list"), nullptr,
                                                              {qav_mode_select, int(t.ceg), QStringLiteral("1")});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->toLongLong(), id);
    ASSERT_NE(ws.current(), nullptr);
    EXPECT_EQ(ws.current()->path, path);
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("ew_cim")));
    EXPECT_FALSE(t.ctx.radioenv.qav_wizard_needdatarefresh) << "picking raises no refresh";
    // The database is closed once its first opener lets go, which shows that the list left no
    // opening of its own behind.
    caller.close();
    EXPECT_FALSE(qav_dbc_is_open(t.env));

    // "Normal" raises it on closing, even when nothing changed; the edit window does not.
    {
        // The braces end the window's life before the flag is read, so its destructor has run as
        // well. The Yes answers the question about leaving without a save.
        qav_element_edit_window edit(qav_hal_csomagautomata_edit_def(), {qav_mode_modrec, int(id)});
        rec.answer_next(ui::id_yes);
        child<QPushButton>(&edit, "pb_esc")->click();
    }
    EXPECT_FALSE(t.ctx.radioenv.qav_wizard_needdatarefresh);
    {
        qav_list_window w(qav_element_list_def(qav_hal_csomagautomata_words(), t.header()),
                          {qav_mode_normal, int(t.ceg), QStringLiteral("1"), QStringLiteral("7")});
        ASSERT_FALSE(w.kileptetes());
    }
    EXPECT_TRUE(t.ctx.radioenv.qav_wizard_needdatarefresh);
}

}  // namespace
