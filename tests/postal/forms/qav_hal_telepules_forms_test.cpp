// The served-area windows as a person uses them: the list's columns by category, a double
// click that opens the group editor and puts the list on the saved group's new id, the
// dead columns, the settlement-part editor from the grid's menu, the whole group deleted;
// the editor's controls by category and mode, its pickers, a switch of the mode and a save.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/lists/forms/qav_hal_telepules_forms.h"
#include "postal/base/forms/qav_picklist_window.h"
#include "postal/forms/postal_forms.h"

#include "shell/form_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::picture;
using qaltin::testing::qav_program;
using qaltin::testing::when_modal;

namespace {

// The fixture gives the tests a provider, one category 1 network and the registered forms, and
// lets them store hal_telepules rows directly, so a window can open on groups the editor did not
// make. The members initialise in declaration order: ceg has to stand before net, whose row
// carries its id.
struct area_forms : qav_program {
    qint64 ceg = company(QStringLiteral("Posta Kft."), 1);
    qint64 net = put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", "1"}, {"kod_heltip", "1"}});
    area_forms()
    {
        register_forms();
        // put() hands ids back as qint64 while the environment holds an int, hence the cast here
        // and wherever a window takes an id.
        ctx.radioenv.qav_defszolgaltatocegid = int(ceg);
    }
    // Stores one row and returns its id. With group left at 0 the row founds a group whose
    // csopazon is its own id; with the id of an earlier row it joins that row's group.
    qint64 row(qint64 halozat, int service, const QVariantMap& what, qint64 group = 0) const
    {
        QVariantMap v = what;
        v.insert(QStringLiteral("id_halozat"), halozat);
        v.insert(QStringLiteral("id_szolgal"), service);
        const qint64 id = put("hal_telepules", v);
        // The group id can be the row's own id, which exists only after the insert, so it is
        // written by a second statement.
        EXPECT_TRUE(db.exec(QStringLiteral("UPDATE hal_telepules SET csopazon = ? WHERE id = ?"), {group ? group : id, id}));
        return id;
    }
    // The network and the category are passed separately, so the caller has to give a network that
    // was stored with that category.
    qav_element_header header(qint64 halozat, const char* category) const
    {
        return {int(halozat), int(ceg), QStringLiteral("Posta Kft."), QString::fromLatin1(category), QStringLiteral("Kategória")};
    }
    qint64 rows() const { return count(QStringLiteral("SELECT count(*) FROM hal_telepules")); }
    // The list window reads these by position: mode, provider, category, element. The element is
    // derived from the category, so the two cannot disagree.
    QVariantList call(const char* category) const
    {
        const QString c = QString::fromLatin1(category);
        return {qav_mode_normal, int(ceg), c, qav_hal_telepules_element(c)};
    }
};

// Looks a column up by its field name, so the tests survive a reordering of the definition. An
// unknown field gives -1, which the callers pass on as it comes, so the name has to match the
// definition exactly.
int column_of(const qav_list& list, const char* field)
{
    const auto& columns = list.def().columns;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field == QLatin1String(field))
            return i;
    return -1;
}

TEST(qav_hal_telepules_list, columns_by_category_and_the_captions)
{
    area_forms t;
    ui::message_recorder rec;
    struct shown {
        const char* category;
        bool jaratszam, orszagos;
        const char* caption;
    };
    // Category 1 shows the route number, category 3 the nationwide tick, category 2 neither;
    // categories 1 and 2 share a caption.
    for (const shown& s : {shown{"1", true, false, "Szolgáltatástípusok és ellátott területeik megtekintése, karbantartása"},
                           shown{"2", false, false, "Szolgáltatástípusok és ellátott területeik megtekintése, karbantartása"},
                           shown{"3", false, true, "Ellátott területek adatainak megtekintése, karbantartása"}}) {
        SCOPED_TRACE(s.category);
        // The fixture's network serves category 1. The others get a network of their own, whose
        // kod_hsztip is the category and whose kod_heltip is the element derived from it.
        const qint64 h = QLatin1String(s.category) == u"1"
                             ? t.net
                             : t.put("halozat", {{"id_ceg", t.ceg}, {"kod_hsztip", s.category}, {"kod_heltip", qav_hal_telepules_element(QString::fromLatin1(s.category))}});
        // Category 3 gets one stored row, because the tick box check below needs a row to be tried
        // on. The other two networks have no rows, so their column checks hold for an empty list.
        if (s.orszagos)
            t.row(h, 21, {{"orszagos", true}});
        qav_hal_telepules_list_window w(t.header(h, s.category), t.call(s.category));
        ASSERT_FALSE(w.kileptetes());
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(s.caption));
        // The hidden flag is negated and compared with the expected value, so a column wrongly
        // shown fails just as one wrongly hidden does.
        EXPECT_EQ(!w.grid()->isColumnHidden(column_of(w.list(), "jaratszam")), s.jaratszam);
        EXPECT_EQ(!w.grid()->isColumnHidden(column_of(w.list(), "orszagos")), s.orszagos);
        EXPECT_TRUE(w.grid()->isColumnHidden(column_of(w.list(), "recordid")));
        EXPECT_FALSE(w.grid()->isColumnHidden(column_of(w.list(), "csopazon")));
        EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("pb_new"))->text(), QStringLiteral("Új terület"));
        EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("pb_new"))->isEnabled());
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("tb_oceg_szolgaltato_cegnev"))->text(), QStringLiteral("Posta Kft."));
        if (s.orszagos) {
            ASSERT_EQ(w.model()->rowCount(), 1);
            // The tick box does not open the editor.
            EXPECT_FALSE(w.edit_group(0, column_of(w.list(), "orszagos")));
            w.show();
            picture(&w, QStringLiteral("qav_hal_telepules_list_3"));
        }
    }
}

TEST(qav_hal_telepules_list, edit_a_group_then_delete_it)
{
    area_forms t;
    // Yes is the standing answer: it confirms the deletion and also the question about further
    // data after a save.
    ui::message_recorder rec(ui::id_yes);
    // One row for service 6 and then a group of two for service 5. While the two stand together,
    // the middle one of the three rows belongs to their group whichever side the single row falls
    // on, and that is row 1 used below.
    const qint64 other = t.row(t.net, 6, {{"id_irszam", 5}});
    const qint64 first = t.row(t.net, 5, {{"id_irszam", 1}});
    t.row(t.net, 5, {{"id_irszam", 2}}, first);
    qav_hal_telepules_list_window w(t.header(t.net, "1"), t.call("1"));
    ASSERT_EQ(w.model()->rowCount(), 3);
    EXPECT_EQ(w.grid()->toolTip(), QStringLiteral("A szerkeszteni kívánt sorra duplát kell kattintani."));
    w.resize(1100, 500);
    w.show();
    picture(&w, QStringLiteral("qav_hal_telepules_list"));

    // The group id's column does not react; the town opens the group, saved unchanged.
    EXPECT_FALSE(w.edit_group(1, column_of(w.list(), "csopazon")));
    QString caption;
    // The handler is armed before edit_group(), which does not return until the modal editor
    // closes. The caption is copied out because the window cannot be asked afterwards.
    when_modal([&caption](QWidget* m) {
        caption = m->windowTitle();
        // The cast is unchecked, so the modal window caught here has to be the group editor.
        auto* e = static_cast<qav_hal_telepules_edit*>(m);
        // One row was opened, yet both postcodes are loaded: the editor works on the group, not on
        // the row.
        EXPECT_EQ(e->findChild<QTableWidget*>(QStringLiteral("lst_irszam"))->rowCount(), 2);
        e->findChild<QPushButton*>(QStringLiteral("pb_ment"))->click();
    });
    ASSERT_TRUE(w.edit_group(1, column_of(w.list(), "varos")));
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Szolgáltatásba bevont települések/ellátott területek szerkesztése   /Dbc: ")));
    // Before the save the highest group id is first, as other was stored earlier. A higher maximum
    // therefore shows that even an unchanged save gives the group a new id, and the list cannot
    // find its place again by the old one.
    const qint64 regrouped = t.count(QStringLiteral("SELECT max(csopazon) FROM hal_telepules"));
    EXPECT_GT(regrouped, first);
    EXPECT_EQ(w.list().current_id().toLongLong(), regrouped);
    // The grid's cursor and the list's position are kept separately, so they are compared with
    // each other.
    EXPECT_EQ(w.grid()->currentIndex().row(), w.list().current_position());

    // No window opens the settlement-part editor: the grid has no menu for it. A part stored
    // with a postcode row shows in the list in place of the postcode's own.
    EXPECT_NE(w.grid()->contextMenuPolicy(), Qt::CustomContextMenu);
    {
        // Only the row whose id is the group id is changed, and only if it holds a postcode.
        const auto stored = t.db.exec(QStringLiteral("UPDATE hal_telepules SET varosresz = 'Vár' WHERE id = ? AND id_irszam > 0"),
                                      {regrouped});
        ASSERT_TRUE(stored.ok()) << stored.error().toStdString();
        // The update went past the window, so the list has to read its rows anew and then the
        // model over it has to follow.
        w.list().requery();
        w.model()->reload();
        QStringList parts;
        for (int r = 0; r < w.model()->rowCount(); ++r)
            parts << w.list().value_at(r, QStringLiteral("varosresz")).toString().trimmed();
        EXPECT_TRUE(parts.contains(QStringLiteral("Vár"))) << parts.join(u'|').toStdString();
    }

    // "Új terület": a new group of the network; Yes to further data, then closed after the question.
    when_modal([](QWidget* m) {
        auto* e = static_cast<qav_hal_telepules_edit*>(m);
        EXPECT_EQ(e->logic().mode(), QStringLiteral("NewRec"));
        e->findChild<QComboBox*>(QStringLiteral("cb_szolgaltatas"))->setCurrentIndex(1);
        e->findChild<QRadioButton*>(QStringLiteral("opt_irszam"))->click();
        // The hook stands in for the modal pick list: it fills the ids and returns their number.
        // It has to be set before the button is clicked.
        e->pick_irszam = [](QList<int>& ids) {
            ids = {9};
            return 1;
        };
        e->findChild<QPushButton*>(QStringLiteral("pb_lista"))->click();
        // With Yes as the standing answer the save leaves the editor open for another record, so
        // reject() is needed to end the modal call.
        EXPECT_TRUE(e->save());
        e->reject();
    });
    w.findChild<QPushButton*>(QStringLiteral("pb_new"))->click();
    // No other row here uses postcode 9 (the stored ones are 5, 1 and 2), so it identifies the new
    // row.
    const qint64 added = t.count(QStringLiteral("SELECT id FROM hal_telepules WHERE id_irszam = 9"));
    // The founding row of a group made by the editor carries its own id as csopazon, the same rule
    // row() follows.
    EXPECT_EQ(t.count(QStringLiteral("SELECT csopazon FROM hal_telepules WHERE id = ?"), {added}), added);
    EXPECT_EQ(w.model()->rowCount(), 4);
    EXPECT_EQ(w.list().current_id().toLongLong(), added);
    // The search box finds by the order's text.
    auto* search = w.findChild<QLineEdit*>(QStringLiteral("searchstring"));
    // Cleared first, so that the typed letters are the whole search text; they are sent as key
    // presses so that the search reacts as it does to a person.
    search->clear();
    QTest::keyClicks(search, QStringLiteral("Lev"));
    EXPECT_EQ(w.list().value_at(w.list().current_position(), QStringLiteral("szolgnev")).toString(),
              QStringLiteral("Levélküldemény kézbesítése"));
    // The search moved the current row, and delete_group() acts on the group of the current row.
    // Without this step another group could be deleted.
    w.list().set_current(w.list().first_in_order(QStringLiteral("recordid"), regrouped));

    // The whole group goes; the other service's group stays.
    rec.clear();
    ASSERT_TRUE(w.delete_group());
    EXPECT_TRUE(rec.saw(QStringLiteral("Biztosan törölni szeretnéd ezt a csoportot a szolgáltatási területből?")));
    // Four rows less the two of the group leave the service 6 row and the one added from the
    // editor.
    EXPECT_EQ(w.model()->rowCount(), 2);
    EXPECT_FALSE(w.grid()->selectionModel()->hasSelection());
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_telepules WHERE id IN (?, ?)"), {other, added}), 2);
    EXPECT_EQ(t.rows(), 2);
    qaltin::testing::expect_no_orphans(t.db);
}

TEST(qav_hal_telepules_edit, controls_by_category_and_mode)
{
    area_forms t;
    ui::message_recorder rec(ui::id_yes);
    // A settlement group with two member postcodes, which the members table has to list further
    // down.
    const qint64 g = t.put("telcsop", {{"id_ceg", t.ceg}, {"telcsopnev", QStringLiteral("Nyugati kör")}});
    t.put("telcsop_irszam", {{"id_telcsop", g}, {"id_irszam", 5}});
    t.put("telcsop_irszam", {{"id_telcsop", g}, {"id_irszam", 10}});

    qav_hal_telepules_edit e({QStringLiteral("1"), QStringLiteral("NewRec"), int(t.net)});
    ASSERT_FALSE(e.kileptetes());
    // Shown before the visibility checks: in Qt a child's isVisible() stays false until its window
    // is shown, so the negative checks would otherwise prove nothing.
    e.show();
    EXPECT_TRUE(e.findChild<QGroupBox*>(QStringLiteral("og_listamod"))->isVisible());
    auto* irszam = e.findChild<QTableWidget*>(QStringLiteral("lst_irszam"));
    auto* groups = e.findChild<QListWidget*>(QStringLiteral("lst_telcsop"));
    auto* members = e.findChild<QTableWidget*>(QStringLiteral("lst_tagok"));
    auto* lista = e.findChild<QPushButton*>(QStringLiteral("pb_lista"));
    auto* services = e.findChild<QComboBox*>(QStringLiteral("cb_szolgaltatas"));
    EXPECT_EQ(services->currentIndex(), 0);
    EXPECT_FALSE(e.findChild<QCheckBox*>(QStringLiteral("chk_orszagos"))->isVisible());
    EXPECT_TRUE(e.findChild<QTableWidget*>(QStringLiteral("lst_tampont"))->isVisible());
    EXPECT_FALSE(irszam->isVisible());
    EXPECT_FALSE(lista->isVisible());

    // Postcode mode, the picker's ticks in its order.
    e.findChild<QRadioButton*>(QStringLiteral("opt_irszam"))->click();
    EXPECT_TRUE(irszam->isVisible());
    EXPECT_TRUE(lista->isVisible());
    // The real pick list: one row ticked and "OK".
    when_modal([](QWidget* m) {
        // The cast is checked because this pass has to go through the real window, not a hook. A
        // failed ASSERT leaves the lambda alone; the test itself runs on.
        auto* p = dynamic_cast<qav_picklist_window*>(m);
        ASSERT_NE(p, nullptr);
        // The tick is set by row id, not by position. The first row has id 1, as the ids handed to
        // the hook below confirm.
        p->pick().toggle_tick(p->list().rowid_at(0));
        p->ok();
    });
    lista->click();
    ASSERT_EQ(irszam->rowCount(), 1);
    EXPECT_EQ(irszam->item(0, 0)->text(), QStringLiteral("1011"));
    // The hook receives what is already chosen, here {1}, and answers {3, 1}. The table must keep
    // that order: 6720 for id 3 on top, the first district for id 1 below it.
    e.pick_irszam = [](QList<int>& ids) {
        EXPECT_EQ(ids, QList<int>{1});
        ids = {3, 1};
        return 2;
    };
    lista->click();
    ASSERT_EQ(irszam->rowCount(), 2);
    EXPECT_EQ(irszam->item(0, 0)->text(), QStringLiteral("6720"));
    EXPECT_EQ(irszam->item(1, 2)->text(), QStringLiteral("I. kerület"));
    picture(&e, QStringLiteral("qav_hal_telepules_edit_irszam"));

    // Settlement-group mode: warned, the postcodes kept; a click on a name shows its members.
    e.findChild<QRadioButton*>(QStringLiteral("opt_telcsop"))->click();
    EXPECT_TRUE(rec.saw(QStringLiteral("Korábban irányítószámok alapján definiálta a területet.")));
    EXPECT_FALSE(irszam->isVisible());
    EXPECT_TRUE(groups->isVisible());
    e.pick_telcsop = [g](QList<int>& ids) {
        ids = {int(g)};
        return 1;
    };
    // The same button serves both modes, so after the switch it has to call the settlement-group
    // picker.
    lista->click();
    ASSERT_EQ(groups->count(), 1);
    e.show_members(0);
    EXPECT_TRUE(members->isVisible());
    ASSERT_EQ(members->rowCount(), 2);
    EXPECT_EQ(members->item(0, 0)->text(), QStringLiteral("9021"));
    // -1 is what a picker answers when it is closed without a choice.
    e.pick_tampont = [](QList<int>&) { return -1; };
    e.findChild<QPushButton*>(QStringLiteral("pb_tampontlista"))->click();
    picture(&e, QStringLiteral("qav_hal_telepules_edit_telcsop"));
    // The two postcodes outlive the switch in the editor's logic, yet the save below writes a
    // single row with the settlement group: what is stored follows the mode, not what is still
    // held.
    EXPECT_EQ(e.logic().irszamok.size(), 2);

    // The save writes the settlement group; Yes to further data keeps the window with no service.
    rec.clear();
    EXPECT_TRUE(e.save());
    EXPECT_TRUE(e.isVisible());
    // The service is emptied after the save, so the next record starts without one chosen.
    EXPECT_EQ(services->currentIndex(), -1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT id_telcsop FROM hal_telepules WHERE id = ?"), {e.win_return()}), g);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_telepules")), 1);
    // Closing asks first.
    rec.answer_next(ui::id_no);
    e.reject();
    EXPECT_TRUE(e.isVisible());
    EXPECT_TRUE(rec.saw(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?\r\n")));
    e.reject();
    EXPECT_FALSE(e.isVisible());

    // Category 3: the nationwide box hides the mode, the lists and the button; no support points.
    const qint64 net3 = t.put("halozat", {{"id_ceg", t.ceg}, {"kod_hsztip", "3"}, {"kod_heltip", "B"}});
    qav_hal_telepules_edit n({QStringLiteral("3"), QStringLiteral("NewRec"), int(net3)});
    n.show();
    auto* box = n.findChild<QCheckBox*>(QStringLiteral("chk_orszagos"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(n.findChild<QTableWidget*>(QStringLiteral("lst_tampont"))->isVisible());
    // Postcode mode is chosen first because it brings up the postcode table and the button.
    // Without it the table would be hidden anyway and the check after the box is ticked would show
    // nothing.
    n.findChild<QRadioButton*>(QStringLiteral("opt_irszam"))->click();
    box->click();
    EXPECT_FALSE(n.findChild<QGroupBox*>(QStringLiteral("og_listamod"))->isVisible());
    EXPECT_FALSE(n.findChild<QTableWidget*>(QStringLiteral("lst_irszam"))->isVisible());
    EXPECT_FALSE(n.findChild<QPushButton*>(QStringLiteral("pb_lista"))->isVisible());
    picture(&n, QStringLiteral("qav_hal_telepules_edit_orszagos"));
    // No to further data: the save succeeds and closes the window, and the saved id can still be
    // read from it.
    rec.answer_next(ui::id_no);
    EXPECT_TRUE(n.save());
    EXPECT_FALSE(n.isVisible());
    EXPECT_EQ(t.count(QStringLiteral("SELECT orszagos FROM hal_telepules WHERE id = ?"), {n.win_return()}), 1);

    // Category 2 has neither support points nor the nationwide box.
    qav_hal_telepules_edit s({QStringLiteral("2"), QStringLiteral("NewRec"), int(t.net)});
    s.show();
    EXPECT_FALSE(s.findChild<QCheckBox*>(QStringLiteral("chk_orszagos"))->isVisible());
    EXPECT_FALSE(s.findChild<QPushButton*>(QStringLiteral("pb_tampontlista"))->isVisible());
}

}  // namespace
