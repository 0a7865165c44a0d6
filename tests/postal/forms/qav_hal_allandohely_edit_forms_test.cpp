// The permanent service point window as a person uses it: opened by its name for a new point
// of the substituting category, typed into box by box (a wrong e-mail refused where it is
// left), the postcode picked, WGS84 typed, the hours set in their dialog, a service ticked in
// its grid and saved; opened again by id it shows the same values, and in the universal
// category without web and e-mail. A vanished point opens read-only; a window that cannot
// open is never shown.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/base/forms/qav_list_window.h"
#include "postal/edit/forms/qav_hal_allandohely_edit_window.h"
#include "postal/forms/postal_forms.h"
#include "postal/lists/qav_element_list.h"

#include "shell/form_registry.h"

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
using qaltin::testing::when_modal_named;

namespace {

// This one string is both the key for the registry call and the name under which the tests wait
// for the modal window, so the registered name and the window's name have to stay the same.
const QString edit_name = QStringLiteral("qav_hal_allandohely_edit_v2");

// Each test gets its own program with two networks of the same kind: h1 in the universal category
// "1" and h2 in the substituting category "2". The networks are member initializers, so they are
// stored before the constructor body registers the forms.
struct point_windows : qav_edit_program {
    qint64 h1 = network("1", "2");
    qint64 h2 = network("2", "2");
    point_windows()
    {
        register_forms();
        // The argument lists passed to call() carry a category, a mode and an id but no provider,
        // so the fixture's company is made the default one here.
        ctx.radioenv.qav_defszolgaltatocegid = int(ceg);
    }

    // Opens the edit window through the registry and returns its integer answer once the window
    // has closed. The handler that works the window must therefore be registered before this is
    // called. A missing answer gives -1, which keeps it apart from the 0 that a refused window or
    // a "Teszt" save returns.
    int call(const QVariantList& args) const
    {
        const auto answer = shell::form_registry::instance().call(edit_name, nullptr, args);
        EXPECT_TRUE(answer.has_value());
        return answer ? answer->toInt() : -1;
    }
    // A stored point of the universal category with its address, Monday's hours and one link.
    qint64 stored_point(int service) const
    {
        // The address goes in first because both the hours and the point refer to it by id. Its
        // coordinates have eight decimals, one more than the window shows, so that the tests can
        // tell a rounded display from a changed value.
        const qint64 cim = put("cim", {{"id_irszam", pc}, {"uhsz", QStringLiteral("Fő utca 1.")}, {"koordtip", 2},
                                       {"wgs_lati", 46.25301029}, {"wgs_longi", 20.14142538}});
        // The hours hang on the address, not on the point, so they are found through id_cim. Day
        // "1" is the one the window shows as "Hétfő".
        put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "1"}, {"start_oo", 8}, {"stop_oo", 16}});
        const qint64 id = put("hal_allandohely", {{"id_halozat", h1}, {"id_cim", cim}, {"hely_neve", QStringLiteral("Szeged 1")},
                                                  {"telefon", QStringLiteral("+36 62 123 456")}, {"felvetel", true}});
        // One link row stands for one ticked service; the window's grid is expected to show a tick
        // for it and none for the others.
        put("hal_allandohely_szolg", {{"id_halall", id}, {"id_szolgal", service}});
        return id;
    }
};

// The row of the service `id` in the grid (the id is its hidden last column).
int service_row(QTableView* grid, int id)
{
    // Rows are looked up by id and not by a fixed position, so the tests do not depend on the
    // order in which the grid lists the services.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 5).data().toInt() == id)
            return r;
    // The failure is recorded here because the caller carries on with row -1. The data of an
    // invalid index reads as 0, which equals Qt::Unchecked, so a missing service could otherwise
    // pass for an unticked one.
    ADD_FAILURE() << "no service " << id;
    return -1;
}

void click_tick(QTableView* grid, int row)
{
    // visualRect() answers in viewport coordinates, so the click has to be sent to the viewport;
    // sent to the grid itself it would not reach the cell.
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// Monday to Friday, 8:00 to 17:00, set in the hours' dialog.
void weekdays(QWidget* m)
{
    // The handler is set before the button is clicked, because the click returns only after the
    // dialog has closed. Only the boxes cb_nap1 to cb_nap5 are ticked; the hours are the values
    // the dialog opens with.
    when_modal_named(QStringLiteral("w_def_idoszak"), [](QWidget* d) {
        for (int day = 1; day <= 5; ++day)
            d->findChild<QCheckBox*>(QStringLiteral("cb_nap%1").arg(day))->setChecked(true);
        child<QPushButton>(d, "pb_ok")->click();
    });
    child<QPushButton>(m, "pb_ujidoszak")->click();
}

// The window is worked inside the handler while call() is waiting for it; the rows it stored are
// checked after call() has returned.
TEST(qav_hal_allandohely_edit_v2, a_new_point_typed_into_every_box)
{
    point_windows t;
    // With "no" as the recorder's answer, the question after the save about entering further data
    // is declined, so the window closes and call() can return.
    ui::message_recorder rec(ui::id_no);
    // Without this flag a window that never appeared would skip every check in the handler
    // unnoticed.
    bool seen = false;
    when_modal_named(edit_name, [&](QWidget* m) {
        seen = true;
        // Only the beginning is compared, because the text after "/Dbc: " names the database and
        // differs between runs.
        EXPECT_TRUE(m->windowTitle().startsWith(QStringLiteral("Állandó postai szolgáltatóhely adatainak szerkesztése   /Dbc: ")));
        EXPECT_EQ(m->focusWidget(), m->findChild<QWidget*>(QStringLiteral("tb_hely_neve")));
        QStringList labels;
        // Hidden labels are left out, since a label can exist in the window without being shown
        // for the category.
        for (const QLabel* l : m->findChildren<QLabel*>())
            if (l->isVisible())
                labels << l->text();
        for (const char* text : {"Neve *:", "Telefon *:", "Honlap *:", "E-mail cím *:", "Szolgáltatások *:"})
            EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
        EXPECT_FALSE(child<QLineEdit>(m, "tb_varosresz")->isVisible()) << "no box for the district";

        type_into(child<QLineEdit>(m, "tb_hely_neve"), QStringLiteral("Szeged 1"));
        type_into(child<QLineEdit>(m, "tb_telefon"), QStringLiteral("+36 62 123 456"));
        type_into(child<QLineEdit>(m, "tb_honlap"), QStringLiteral("www.posta.hu"));
        // A wrong e-mail address is told where it is left, and not saved.
        auto* email = child<QLineEdit>(m, "tb_email");
        // The message is expected before anything else is pressed, so the check belongs to the box
        // and not to the save. The second typing replaces the wrong address, and only that one may
        // reach the database.
        type_into(email, QStringLiteral("info@posta"));
        EXPECT_TRUE(rec.saw(QStringLiteral("A megadott e-mail cím formátuma nem megfelelő.")));
        type_into(email, QStringLiteral("info@posta.hu"));
        // cb_akadmentes is left out on purpose: the query after the save expects that flag to be
        // false and these three to be true.
        for (const char* flag : {"cb_felvetel", "cb_kezbesites", "cb_postafiok"})
            child<QCheckBox>(m, flag)->click();
        // Only the postcode is chosen here; the town has to be filled in from the same record,
        // which is why both boxes are compared afterwards.
        pick_postcode(m, t.pc);
        EXPECT_EQ(child<QLineEdit>(m, "tb_irszam")->text(), QStringLiteral("6720"));
        EXPECT_EQ(child<QLineEdit>(m, "tb_varos")->text(), QStringLiteral("Szeged"));
        type_into(child<QLineEdit>(m, "tb_uhsz"), QStringLiteral("Kárász utca 2."));
        // The WGS84 button decides the kind of coordinates and is stored as coordtip 2, the value
        // the address query looks for.
        child<QRadioButton>(m, "rb_wgs84")->click();
        // The number is typed with a decimal comma, while the query after the save compares it as
        // 46.2530102. This covers the conversion from the typed form to the stored number.
        type_into(child<QLineEdit>(m, "tb_wgs_lati"), QStringLiteral("46,2530102"));
        type_into(child<QLineEdit>(m, "tb_wgs_longi"), QStringLiteral("20.1414253"));
        EXPECT_EQ(child<QPushButton>(m, "pb_ujidoszak")->text(), QStringLiteral("Új ..."));
        weekdays(m);
        // Five ticked days give five rows, one for each day, and the same five are counted in
        // idokoz after the save.
        EXPECT_EQ(child<QTableView>(m, "grd_nyitvatartas")->model()->rowCount(), 5);
        // The services of the category: a tick in the column "Aktív".
        auto* grid = child<QTableView>(m, "grd_szolg");
        ASSERT_EQ(grid->model()->rowCount(), 4);
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Aktív"));
        EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Szolgáltatás megnevezése"));
        // Columns 2 to 5 are carried by the model but kept from the user; column 5 holds the
        // service id that service_row() searches.
        for (int c = 2; c < 6; ++c)
            EXPECT_TRUE(grid->isColumnHidden(c));
        const int levelfeladas = service_row(grid, 11);
        // Service 11 is the single one left ticked, so it is the only link expected after the
        // save.
        click_tick(grid, levelfeladas);
        EXPECT_EQ(grid->model()->index(levelfeladas, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        const int megorzes = service_row(grid, 14);
        // The first click sets the tick and the second takes it back, so service 14 must leave no
        // link behind.
        click_tick(grid, megorzes);
        click_tick(grid, megorzes);
        EXPECT_EQ(grid->model()->index(megorzes, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << "two clicks";
        picture(m, QStringLiteral("qav_hal_allandohely_edit_new"));
        // 768 less 40 allows the window a height of at most 728 pixels.
        EXPECT_LE(m->height(), 768 - 40) << "fits the screen";
        child<QPushButton>(m, "pb_ment")->click();
    });
    // For a new record the third argument is the id of the network the point will belong to, and
    // the answer is the id of the saved point.
    const int id = t.call({QStringLiteral("2"), qav_mode_newrec, int(t.h2)});
    ASSERT_TRUE(seen);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Kíván további adatokat rögzíteni?")));
    // Every typed value is a condition of the query, so the count is 1 only if all of them were
    // stored in the same row under network h2.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_allandohely WHERE id = ? AND id_halozat = ? AND hely_neve = 'Szeged 1' "
                                     "AND telefon = '+36 62 123 456' AND honlap = 'www.posta.hu' AND email = 'info@posta.hu' "
                                     "AND NOT akadmentes AND felvetel AND kezbesites AND postafiok"),
                      {id, t.h2}),
              1);
    // The address is reached through the point's id_cim, which also proves that the new point was
    // tied to the address saved with it.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim c JOIN hal_allandohely h ON h.id_cim = c.cimid WHERE h.id = ? "
                                     "AND c.id_irszam = ? AND c.uhsz = 'Kárász utca 2.' AND c.koordtip = 2 "
                                     "AND c.wgs_lati = 46.2530102 AND c.wgs_longi = 20.1414253"),
                      {id, t.pc}),
              1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz")), 5);
    // With a single link group_concat gives just its id, so the result can be compared with 11; a
    // second link would turn it into a list such as "11,14".
    EXPECT_EQ(t.count(QStringLiteral("SELECT group_concat(id_szolgal) FROM hal_allandohely_szolg WHERE id_halall = ?"), {id}), 11);
    EXPECT_FALSE(qav_dbc_is_open(t.env)) << "the window closed what it opened";
}

// "Új szolgáltatóhely" of the list opens the window for the list's network; the list stands on
// the saved point, and a double click opens it again.
TEST(qav_hal_allandohely_edit_v2, from_the_list_and_back)
{
    point_windows t;
    ui::message_recorder rec(ui::id_no);
    // The words are found by their category code and may be missing, so the pointer is checked
    // before it is dereferenced for the list definition.
    const qav_element_words* words = qav_element_words_of(QStringLiteral("2"));
    ASSERT_NE(words, nullptr);
    const qav_element_header header{int(t.h2), int(t.ceg), QStringLiteral("Posta Kft."), QStringLiteral("2"),
                                    QStringLiteral("Egyetemes postai szolgáltatást helyettesítő szolgáltatás")};
    // The list gets the codes "2" and "2", the same pair h2 was created with, while the header
    // carries the id of that network.
    qav_list_window w(qav_element_list_def(*words, header), {qav_mode_normal, int(t.ceg), QStringLiteral("2"), QStringLiteral("2")});
    ASSERT_FALSE(w.kileptetes());
    w.show();
    auto* pb_new = child<QPushButton>(&w, "pb_new");
    ASSERT_TRUE(pb_new->isEnabled()) << "the edit window is registered";
    EXPECT_EQ(pb_new->text(), QStringLiteral("Új szolgáltatóhely"));
    bool seen = false;
    // The handler has to be in place before pb_new is clicked, because the click returns only when
    // the edit window has closed.
    when_modal_named(edit_name, [&](QWidget* m) {
        seen = true;
        // The category is never typed in; a visible web box shows that the list handed its own
        // category over to the edit window.
        EXPECT_TRUE(child<QLineEdit>(m, "tb_honlap")->isVisible()) << "category 2";
        type_into(child<QLineEdit>(m, "tb_hely_neve"), QStringLiteral("Szeged 2"));
        type_into(child<QLineEdit>(m, "tb_telefon"), QStringLiteral("+36 62 999 999"));
        type_into(child<QLineEdit>(m, "tb_honlap"), QStringLiteral("www.masik.hu"));
        type_into(child<QLineEdit>(m, "tb_email"), QStringLiteral("posta@masik.hu"));
        pick_postcode(m, t.pc);
        // No coordinates and no flags are given this time, and the save must still go through.
        type_into(child<QLineEdit>(m, "tb_uhsz"), QStringLiteral("Tisza Lajos körút 5."));
        weekdays(m);
        auto* grid = child<QTableView>(m, "grd_szolg");
        click_tick(grid, service_row(grid, 12));
        child<QPushButton>(m, "pb_ment")->click();
    });
    pb_new->click();
    ASSERT_TRUE(seen);
    // The helper returns the first value of the query, here an id and not a count; the name and
    // the network together pick out the new point.
    const qint64 id = t.count(QStringLiteral("SELECT id FROM hal_allandohely WHERE id_halozat = ? AND hely_neve = 'Szeged 2'"), {t.h2});
    ASSERT_GT(id, 0);
    // The list must have been reloaded and moved to the saved point. It is row 0 because h2 had no
    // points before.
    EXPECT_EQ(w.list().current_id().toLongLong(), id);
    EXPECT_EQ(w.list().value_at(0, QStringLiteral("hely_neve")).toString(), QStringLiteral("Szeged 2"));

    // The flag is reset so that the second opening has to prove itself and cannot rely on the
    // first.
    seen = false;
    when_modal_named(edit_name, [&](QWidget* m) {
        seen = true;
        EXPECT_EQ(child<QLineEdit>(m, "tb_hely_neve")->text(), QStringLiteral("Szeged 2"));
        EXPECT_EQ(child<QLineEdit>(m, "tb_email")->text(), QStringLiteral("posta@masik.hu"));
        // The recorder answers "no" unless told otherwise, which would keep the window open. The
        // "yes" is queued before pb_esc because the question comes up during the click.
        rec.answer_next(ui::id_yes);
        child<QPushButton>(m, "pb_esc")->click();
    });
    // The list's edit step is called directly. It returns false because the window was left
    // without a save.
    EXPECT_FALSE(w.edit_grd_currec());
    ASSERT_TRUE(seen);
    EXPECT_TRUE(rec.saw(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?")));
}

// Opened by id in the universal category: the values, latitude and longitude with 7 decimals,
// the ticks of its links, no web and e-mail; an untick saved deletes its link.
TEST(qav_hal_allandohely_edit_v2, a_point_opened_by_id)
{
    point_windows t;
    ui::message_recorder rec;
    // The point is linked to service 1 only, so the grid must open with that one tick.
    const qint64 id = t.stored_point(1);
    bool seen = false;
    when_modal_named(edit_name, [&](QWidget* m) {
        seen = true;
        EXPECT_EQ(child<QLineEdit>(m, "tb_hely_neve")->text(), QStringLiteral("Szeged 1"));
        EXPECT_EQ(child<QLineEdit>(m, "tb_telefon")->text(), QStringLiteral("+36 62 123 456"));
        // The universal category hides these boxes, and the label check below makes sure that
        // their captions go with them.
        for (const char* hidden : {"tb_honlap", "tb_email"})
            EXPECT_FALSE(child<QLineEdit>(m, hidden)->isVisible()) << hidden;
        QStringList labels;
        for (const QLabel* l : m->findChildren<QLabel*>())
            if (l->isVisible())
                labels << l->text();
        EXPECT_FALSE(labels.contains(QStringLiteral("Honlap *:")));
        EXPECT_FALSE(labels.contains(QStringLiteral("E-mail cím *:")));
        EXPECT_TRUE(child<QCheckBox>(m, "cb_felvetel")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(m, "cb_akadmentes")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(m, "rb_wgs84")->isChecked());
        // The stored 46.25301029 is shown rounded to seven decimals as 46.2530103, and 20.14142538
        // as 20.1414254.
        EXPECT_EQ(child<QLineEdit>(m, "tb_wgs_lati")->text(), QStringLiteral("46.2530103"));
        EXPECT_EQ(child<QLineEdit>(m, "tb_wgs_longi")->text(), QStringLiteral("20.1414254"));
        EXPECT_EQ(child<QTableView>(m, "grd_nyitvatartas")->model()->index(0, 0).data().toString(), QStringLiteral("Hétfő"));
        auto* grid = child<QTableView>(m, "grd_szolg");
        ASSERT_EQ(grid->model()->rowCount(), 4);
        EXPECT_EQ(grid->model()->index(service_row(grid, 1), 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        EXPECT_EQ(grid->model()->index(service_row(grid, 3), 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        picture(m, QStringLiteral("qav_hal_allandohely_edit_modrec"));
        // The two ticks are swapped: service 1 loses its link and service 3 gains one, so a single
        // save covers both a deletion and an insertion, and the query below finds only 3.
        click_tick(grid, service_row(grid, 1));
        click_tick(grid, service_row(grid, 3));
        child<QPushButton>(m, "pb_ment")->click();
    });
    // When modifying, the third argument is the id of the point, not of the network, and the same
    // id comes back after the save.
    EXPECT_EQ(t.call({QStringLiteral("1"), qav_mode_modrec, int(id)}), id);
    ASSERT_TRUE(seen);
    EXPECT_EQ(t.count(QStringLiteral("SELECT group_concat(id_szolgal) FROM hal_allandohely_szolg WHERE id_halall = ?"), {id}), 3);
    // The box showed 46.2530103, but the stored 46.25301029 must survive the save. A coordinate
    // that was not edited may not be overwritten by its rounded text.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE wgs_lati = 46.25301029")), 1) << "a box not typed into";
}

TEST(qav_hal_allandohely_edit_v2, a_vanished_point_opens_read_only)
{
    point_windows t;
    ui::message_recorder rec;
    // One point is stored although a different id is asked for, because the window shows an
    // existing point when the wanted one is gone.
    t.stored_point(1);
    // The window is built directly and not through the registry, so no modal loop runs and its
    // state can be checked straight after construction.
    qav_hal_allandohely_edit_window w({QStringLiteral("1"), qav_mode_modrec, 4711});
    ASSERT_FALSE(w.kileptetes());
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem találom a hálózat állandó helyei között a módosítandó rekordot!")));
    EXPECT_EQ(child<QLineEdit>(&w, "tb_hely_neve")->text(), QStringLiteral("Szeged 1"));
    EXPECT_TRUE(child<QLineEdit>(&w, "tb_hely_neve")->isReadOnly());
    // The list takes one or more controls from each group: save, hours, address, flags and
    // coordinates. They are looked up as plain QWidget because their types differ.
    for (const char* name : {"pb_ment", "pb_ujidoszak", "pb_delidoszak", "tb_uhsz", "cb_felvetel", "rb_eov"})
        EXPECT_FALSE(w.findChild<QWidget*>(QLatin1String(name))->isEnabled()) << name;
    auto* grid = child<QTableView>(&w, "grd_szolg");
    const int row = service_row(grid, 1);
    click_tick(grid, row);
    EXPECT_EQ(grid->model()->index(row, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << "the ticks stay as shown";
}

// Without a call the window opens in "Teszt" and returns 0 after its save; a window the
// registry refuses is never shown and returns 0.
TEST(qav_hal_allandohely_edit_v2, teszt_and_a_window_that_cannot_open)
{
    point_windows t;
    ui::message_recorder rec;
    // No flag is needed here: the message of the "Teszt" save, checked after the call, appears
    // only if this handler pressed pb_ment.
    when_modal_named(edit_name, [](QWidget* m) {
        EXPECT_EQ(child<QTableView>(m, "grd_szolg")->model()->rowCount(), 4) << "category 1";
        child<QPushButton>(m, "pb_ment")->click();
    });
    EXPECT_EQ(t.call({}), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)")));

    // The suffix turns the data directory into one that does not exist, so no database is found
    // there. It comes after the "Teszt" part because every later opening in this program is
    // affected.
    t.ctx.radioenv.qav_dir_data += QStringLiteral("nincs/");
    rec.clear();
    // No handler waits for a window here. The answer must be a plain 0, not the -1 that call()
    // gives when the registry has no answer.
    EXPECT_EQ(t.call({QStringLiteral("1"), qav_mode_newrec, int(t.h1)}), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem található adatbázis a hivatkozott helyen és néven!")));
}

}  // namespace
