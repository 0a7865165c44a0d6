// The station registry window through its controls: what is typed on every page survives
// page changes and reaches the registry with the save; a refused save shows the page and
// the box; unsaved changes are not dropped without a question.

#include "station/picklists/forms/qev_sitekapcsolat_valasztolista.h"
#include "station/registry/forms/qev_adatkarbantarto.h"
#include "station/registry/forms/sheet_models.h"
#include "station/registry/forms/station_page.h"
#include "station/registry/registry_choice.h"

#include "registry_test_env.h"

#include "station/forms/station_forms.h"

#include "shell/form_registry.h"

#include <QApplication>
#include <QDir>

#include "platform/ui/codelist_combo.h"

#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "common/main_window_support.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::registry;
using qaltin::station::number_edit;

namespace {

// Base fixture: the only row it puts into the registry is partner 000017. The helpers reach
// controls by object name, so a control of a page not yet built cannot be found; tests bring the
// page forward with page() before they type into it.
class RegistryWindow : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        // Set before a window is opened; the test that saves from the network page expects this id
        // in rog_uid.
        ctx.cur_user.uid = 7;
        station::registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        owner = *s.db().insert(s.def(QStringLiteral("partner")),
                               {{QStringLiteral("partnerkod"), QStringLiteral("000017")}, {QStringLiteral("nev"), QStringLiteral("Alfa Kft.")}});
        s.close();
        rec.clear();
    }
    // The caller owns the window, so the end of its scope destroys it, whether or not it was
    // closed before.
    std::unique_ptr<qev_adatkarbantarto> open()
    {
        auto w = std::make_unique<qev_adatkarbantarto>();
        w->show();
        return w;
    }
    // Puts text into a control the way a user would, by one of two paths. A code list gets its
    // text and then valid(). A line edit gets the focus, then the text, and keeps the cursor, so
    // its own leave handling has not run yet; tests that need it emit editingFinished or press
    // Tab. ASSERT_NE here returns from type() alone, not from the test.
    static void type(qev_adatkarbantarto& w, const QString& name, const QString& text)
    {
        // A code list takes the typed code when it is left.
        if (auto* combo = w.findChild<ui::listitemcode_combobox*>(name)) {
            // A service is chosen by its entry; other lists take a typed code too.
            static const QHash<QString, QString> services{{QStringLiteral("1"), QStringLiteral("Műsorszórás")},
                                                          {QStringLiteral("3"), QStringLiteral("Földi mozgószolgálat")},
                                                          {QStringLiteral("5"), QStringLiteral("Tengeri mozgószolgálat")}};
            // Typing 3 as the service therefore enters "Földi mozgószolgálat"; a service code
            // missing from the table, and the text of any other list, goes in unchanged.
            combo->setEditText(name == u"szolgalat" ? services.value(text, text) : text);
            combo->valid();
            return;
        }
        auto* e = w.findChild<QLineEdit*>(name);
        ASSERT_NE(e, nullptr) << name.toStdString();
        e->setFocus();
        e->selectAll();
        // Letters beyond ASCII go in as a paste would put them.
        bool ascii = true;
        // One letter beyond ASCII sends the whole text through insert(): Kékestető goes in as a
        // paste, 0042 key by key.
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(e, text);
        else
            e->insert(text);
    }
    // A new land-mobile network of partner 000017, typed into the network page.
    static void type_network(qev_adatkarbantarto& w)
    {
        type(w, QStringLiteral("halozatkod"), QStringLiteral("000101"));
        type(w, QStringLiteral("okiratszam"), QStringLiteral("OK-1"));
        type(w, QStringLiteral("ohaltulaj_pkod"), QStringLiteral("17"));
        type(w, QStringLiteral("szolgalat"), QStringLiteral("3"));
        type(w, QStringLiteral("alszolgalat"), QStringLiteral("531"));
    }
    static void page(qev_adatkarbantarto& w, int index)
    {
        auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("pgf"));
        Q_EMIT tabs->tabBarClicked(index);
        tabs->setCurrentIndex(index);
    }
    // Gives the first column of the first row, so it also serves to read a single id. A query that
    // fails or finds no row gives -1, so it cannot pass for a count of 0.
    qint64 count(const QString& sql)
    {
        auto q = registry_db().exec(sql);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    qint64 owner = 0;
};

}  // namespace

TEST_F(RegistryWindow, TypedTextOnEveryPageIsSavedAndReadBack)
{
    {
        // The window lives only in this block. It is gone before the rows are counted, so the
        // second window has to take its values from the registry.
        auto w = open();
        EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Állomás adatok     /Dbc: ")));
        EXPECT_TRUE(w->windowTitle().endsWith(u'/'));
        type_network(*w);
        page(*w, 1);
        type(*w, QStringLiteral("allomaskod"), QStringLiteral("0042"));
        type(*w, QStringLiteral("allomasnev"), QStringLiteral("Kékestető"));
        type(*w, QStringLiteral("darabszam"), QStringLiteral("2"));
        page(*w, 2);
        // A cell and a frequency, typed into the grids.
        w->sheet().cr_site_newcella();
        // The cell was added to the sheet, not through the grid, so the page has to be refreshed
        // before the grid shows its row.
        w->refresh();
        auto* cells = w->findChild<sheet_grid*>(QStringLiteral("grd_cella"));
        ASSERT_NE(cells, nullptr);
        ASSERT_EQ(cells->model()->rowCount(), 1);
        ASSERT_TRUE(cells->model()->setData(cells->model()->index(0, 0), QStringLiteral("Észak"), Qt::EditRole));
        // Column 4 takes no F: setData() answers false with a message, and the cell keeps its
        // value. The query for polar = 'V' further down shows that F was not stored.
        EXPECT_FALSE(cells->model()->setData(cells->model()->index(0, 4), QStringLiteral("F"), Qt::EditRole));
        EXPECT_TRUE(rec.saw(QStringLiteral("Helytelenül megadott antenna polarizáció!")));
        page(*w, 0);
        // The last box still has the cursor when the save is pressed.
        type(*w, QStringLiteral("haldijkat"), QStringLiteral("1"));
        rec.clear();
        w->adatmentes();
        EXPECT_FALSE(w->sheet().modified());
        // Land mobile without station fee categories: saved, then the warning with the summary.
        EXPECT_TRUE(rec.saw(QStringLiteral("Állomás frekvencia adatai mentve.")));
        EXPECT_TRUE(rec.saw(QStringLiteral("Tarifa kategóriák beállítása nem megfelelő!")));
    }
    // haldijkat = '1' proves that the box still holding the cursor was read by the save, and the
    // comparison with owner that the typed 17 was turned into the partner's row id.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatkod = '000101' AND haldijkat = '1' "
                                   "AND pid_tulaj = %1").arg(owner)),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE allomaskod = '0042' AND allomasnev = 'Kékestető' "
                                   "AND darabszam = 2")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cella WHERE cellanev = 'Észak' AND polar = 'V'")), 1);

    // Opened again: the newest network with its station.
    auto again = open();
    EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("halozatkod"))->text(), QStringLiteral("000101"));
    EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("ohaltulaj_pkod"))->text(), QStringLiteral("000017"));
    page(*again, 1);
    EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("allomasnev"))->text(), QStringLiteral("Kékestető"));
    page(*again, 2);
    EXPECT_EQ(again->findChild<sheet_grid*>(QStringLiteral("grd_cella"))->model()->rowCount(), 1);
}

// The info bar shows the start of a long name or code set from a page, while the cursor goes
// on into another box; the painted box shows the name's first letters.
TEST_F(RegistryWindow, TheInfoBarShowsTheStartOfALongText)
{
    // In the main window's area, as the program shows it.
    qaltin::testing::shown_main_window main(1366, 768);
    auto w = std::make_unique<qev_adatkarbantarto>();
    ui::show_form(w.get());
    QApplication::setActiveWindow(main.window());
    type_network(*w);
    page(*w, 1);
    const QString name = QStringLiteral("Kékestető Adótorony Északi Oszlop Tető");
    type(*w, QStringLiteral("allomasnev"), name);
    // The cursor goes on into the next box.
    auto* typed = w->findChild<QLineEdit*>(QStringLiteral("allomasnev"));
    ASSERT_TRUE(typed->hasFocus());
    // A real Tab press is used instead of an emitted signal, since the cursor has to leave the box
    // for good.
    QTest::keyClick(typed, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_FALSE(typed->hasFocus());
    auto* info = w->findChild<QLineEdit*>(QStringLiteral("info_allomasnev"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), name);
    EXPECT_FALSE(info->hasFocus());
    // A precondition of the test: a name that fits would show its start wherever the cursor stood.
    ASSERT_LT(info->width(), info->fontMetrics().horizontalAdvance(name)) << "the name is longer than its box";
    // A line edit scrolls so that its cursor is in view; only with the cursor at 0 is the
    // beginning of an overlong text sure to be seen.
    EXPECT_EQ(info->cursorPosition(), 0);
    // As it is painted: the box's first letters are the name's (drawn where the start is).
    const QRect shown = info->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // With the cursor at 0 its rectangle marks where the first letter is drawn. The width of one K
    // plus 10 pixels leaves room for the frame; a larger value would mean that the text does not
    // begin at the left edge.
    EXPECT_LT(shown.left(), info->fontMetrics().horizontalAdvance(QStringLiteral("K")) + 10);
}

// The station gets a code but no name, which the save refuses. The save is pressed from the
// network page, so the change to the station page has to come from the refusal itself.
TEST_F(RegistryWindow, ARefusedSaveShowsThePageAndTheBox)
{
    auto w = open();
    type_network(*w);
    page(*w, 1);
    type(*w, QStringLiteral("allomaskod"), QStringLiteral("0042"));
    page(*w, 0);
    rec.clear();
    w->adatmentes();
    EXPECT_TRUE(rec.saw(QStringLiteral("Az állomás nevét kötelező megadni!")));
    auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pgf"));
    EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("pg_all"));
    // focusWidget() of the window names the box that last took the focus inside it, even when the
    // window is not the active one.
    EXPECT_EQ(w->focusWidget(), w->findChild<QLineEdit*>(QStringLiteral("allomasnev")));
    // The refusal concerns the station alone, yet the network typed with it is not written either.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 0);
    // What was typed is still on the sheet.
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("allomaskod"))->text(), QStringLiteral("0042"));
}

TEST_F(RegistryWindow, UnsavedChangesAreNotDroppedWithoutAQuestion)
{
    auto w = open();
    EXPECT_TRUE(w->closewindow());  // nothing changed: no question
    EXPECT_TRUE(rec.messages().isEmpty());

    auto v = open();
    type(*v, QStringLiteral("halozatkod"), QStringLiteral("000555"));
    rec.answer_next(ui::id_no);
    EXPECT_FALSE(v->closewindow());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Az adatlapon el nem mentett módosítások vannak!\r\nBiztosan elveted őket?"));
    EXPECT_TRUE(v->isVisible());
    rec.answer_next(ui::id_yes);
    EXPECT_TRUE(v->closewindow());
}

TEST_F(RegistryWindow, TheMenuOpensItByName)
{
    station::register_forms();
    EXPECT_TRUE(shell::form_registry::instance().has(QStringLiteral("qev_adatkarbantarto")));
}

namespace {

// Two stored networks of the partner, the second with two stations.
class RegistryWindowData : public RegistryWindow {
protected:
    // The order of the inserts matters: network 000002 comes last, and the window opens on the
    // newest network with its first station. Network 000001 has no station, which lets tests step
    // or choose onto an empty one.
    void SetUp() override
    {
        RegistryWindow::SetUp();
        station::registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        const auto put = [&](const char* table, QVariantMap v) { return *s.db().insert(s.def(QString::fromLatin1(table)), v); };
        net1 = put("halozat", {{QStringLiteral("halozatkod"), QStringLiteral("000001")}, {QStringLiteral("okiratszam"), QStringLiteral("A")},
                               {QStringLiteral("pid_tulaj"), owner}});
        net2 = put("halozat", {{QStringLiteral("halozatkod"), QStringLiteral("000002")}, {QStringLiteral("okiratszam"), QStringLiteral("B")},
                               {QStringLiteral("pid_tulaj"), owner}});
        site1 = put("site", {{QStringLiteral("halozatid"), net2}, {QStringLiteral("allomaskod"), QStringLiteral("0001")},
                             {QStringLiteral("allomasnev"), QStringLiteral("Első")}});
        site2 = put("site", {{QStringLiteral("halozatid"), net2}, {QStringLiteral("allomaskod"), QStringLiteral("0002")},
                             {QStringLiteral("allomasnev"), QStringLiteral("Második")}});
        s.close();
        rec.clear();
    }
    // The box must already exist, so its page has to have been in front before this is called.
    static QString text(qev_adatkarbantarto& w, const char* name)
    {
        return w.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }
    qint64 net1 = 0, net2 = 0, site1 = 0, site2 = 0;
};

}  // namespace

TEST_F(RegistryWindowData, SteppingAsksBeforeDroppingEditsAndTheInfoBarSearches)
{
    auto w = open();
    page(*w, 1);
    EXPECT_EQ(text(*w, "allomasnev"), QStringLiteral("Első"));
    w->leptetes(1);
    EXPECT_EQ(text(*w, "allomasnev"), QStringLiteral("Második"));
    EXPECT_EQ(text(*w, "info_akod"), QStringLiteral("0002"));

    // An edit not saved: "Nem" keeps the sheet with what was typed.
    type(*w, QStringLiteral("allomasnev"), QStringLiteral("Átírt"));
    rec.answer_next(ui::id_no);
    // The same step is answered twice. No leaves the typed name in its box; Yes drops it, and the
    // step from 0002 back to 0001 is taken.
    w->leptetes(-1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Az adatlapon el nem mentett módosítások vannak!")));
    EXPECT_EQ(text(*w, "allomasnev"), QStringLiteral("Átírt"));
    rec.answer_next(ui::id_yes);
    w->leptetes(-1);
    EXPECT_EQ(text(*w, "allomasnev"), QStringLiteral("Első"));

    // The info bar: a partner code is padded and read.
    type(*w, QStringLiteral("info_akod"), QStringLiteral("2"));
    // type() leaves the cursor in the box, so the end of editing is signalled by hand. 2 is padded
    // to 0002, found in the network shown, and its station is read.
    Q_EMIT w->findChild<QLineEdit*>(QStringLiteral("info_akod"))->editingFinished();
    EXPECT_EQ(text(*w, "allomasnev"), QStringLiteral("Második"));
    EXPECT_EQ(text(*w, "info_akod"), QStringLiteral("0002"));
    rec.clear();
    type(*w, QStringLiteral("info_pkod"), QStringLiteral("12"));
    Q_EMIT w->findChild<QLineEdit*>(QStringLiteral("info_pkod"))->editingFinished();
    EXPECT_TRUE(rec.saw(QStringLiteral("Ilyen partnerkód még nincs az adatbázisban rögzítve!")));
    // No partner has the code 12, so the box goes back to the code of the partner shown.
    EXPECT_EQ(text(*w, "info_pkod"), QStringLiteral("000017"));
}

// On the network page a step goes by networks, and each network comes with its first
// station by station code, on its page and in the info bar.
TEST_F(RegistryWindowData, SteppingByNetworksShowsEachNetworksFirstStation)
{
    auto w = open();
    // The station page once seen, the steps are taken on the network page.
    page(*w, 1);
    page(*w, 0);
    w->read_for_test(net1, 0);
    EXPECT_EQ(text(*w, "allomasnev"), QString());
    w->leptetes(1);
    EXPECT_EQ(text(*w, "halozatkod"), QStringLiteral("000002"));
    EXPECT_EQ(text(*w, "allomasnev"), QStringLiteral("Első"));
    EXPECT_EQ(text(*w, "info_akod"), QStringLiteral("0001"));
    // Besides the boxes the record itself must hold the first station, since a save works from the
    // sheet.
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("siteid")).toLongLong(), site1);
    w->leptetes(-1);
    EXPECT_EQ(text(*w, "halozatkod"), QStringLiteral("000001"));
    // Stepping back to the network without a station must empty the box, or the name of another
    // network's station would stay in view.
    EXPECT_EQ(text(*w, "allomasnev"), QString());
}

TEST_F(RegistryWindowData, NewSheetsAndDeletion)
{
    auto w = open();
    page(*w, 1);
    // The new sheet is built on station 0001 and takes 0002 as its code. Its siteid is 0 as long
    // as it has no row in the registry.
    w->new_sheet_menu(QStringLiteral("Új állomás adatlap az előző alapján."));
    EXPECT_EQ(text(*w, "allomaskod"), QStringLiteral("0002"));
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("siteid")).toLongLong(), 0);
    // A new sheet over an unsaved one asks first.
    rec.answer_next(ui::id_no);
    w->new_sheet();
    EXPECT_TRUE(rec.saw(QStringLiteral("Korábban már kértél üres adatlapot, amit még nem mentettél el!")));
    EXPECT_EQ(text(*w, "allomaskod"), QStringLiteral("0002"));

    // Deleting the second station, then the network with the station left.
    w->read_for_test(net2, site2);
    rec.answer_next(ui::id_yes);
    // torles() goes by the page in front: on this page it deletes one station, and after the
    // change to page 0 below the whole network.
    w->torles();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 1);
    qaltin::testing::expect_no_orphans(registry_db());
    page(*w, 0);
    rec.answer_next(ui::id_yes);
    w->torles();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 1);
    // The station left in the network was deleted with it, and the window moves on to the network
    // that remains.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 0);
    EXPECT_EQ(text(*w, "halozatkod"), QStringLiteral("000001"));
    qaltin::testing::expect_no_orphans(registry_db());
}

// The copy of the network with its stations is made of the stored network. Edits on the
// sheet bring the question first, with No preselected: No keeps them and copies nothing,
// Yes lets them go, and the copy holds what was stored.
TEST_F(RegistryWindowData, TheNetworkCopyAsksAboutEditsAndCopiesTheStoredNetwork)
{
    auto w = open();
    page(*w, 0);
    ASSERT_EQ(text(*w, "okiratszam"), QStringLiteral("B"));
    type(*w, QStringLiteral("okiratszam"), QStringLiteral("ÁTÍRT"));
    const QString copy = QStringLiteral("Hálózat és a hozzá tartozó állomások duplikálása");
    rec.answer_next(ui::id_no);
    w->new_sheet_menu(copy);
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.messages().first().text, QStringLiteral("Az adatlapon el nem mentett módosítások vannak!\r\nBiztosan elveted őket?"));
    EXPECT_EQ(rec.messages().first().code, ui::msg_question_no);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 2);
    EXPECT_EQ(text(*w, "okiratszam"), QStringLiteral("ÁTÍRT"));

    rec.clear();
    rec.answer_next(ui::id_yes);
    w->new_sheet_menu(copy);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 3);
    // The copy's name is the stored B behind Copy_, not the typed text.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat WHERE okiratszam = 'Copy_B'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat WHERE okiratszam LIKE '%TÍRT%'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 4);
    EXPECT_EQ(text(*w, "okiratszam"), QStringLiteral("Copy_B"));
}

TEST_F(RegistryWindowData, TheCodeLabelsChooseANetworkOrAStation)
{
    QDir().mkpath(root + QStringLiteral("tmp"));
    auto w = open();
    page(*w, 1);  // the station page once seen: its code box is read below
    // Stands in for the choice window. It gets the table offered and the id shown at the moment,
    // and answers with what choice_row_of() finds for a column and a value.
    w->set_choice_chooser([&](const choice_table& t, qint64 shown) {
        EXPECT_EQ(shown, net2);
        return choice_row_of(t, QStringLiteral("halozatid"), net1);
    });
    // True offers networks, false stations. Choosing a network without stations must leave the
    // station code empty.
    w->choose(true);
    EXPECT_EQ(text(*w, "halozatkod"), QStringLiteral("000001"));
    EXPECT_EQ(text(*w, "allomaskod"), QString());  // network A has no station

    w->set_choice_chooser([&](const choice_table& t, qint64) { return choice_row_of(t, QStringLiteral("siteid"), site2); });
    // site2 belongs to the other network, so choosing it has to bring that network onto the sheet
    // as well.
    w->choose(false);
    EXPECT_EQ(text(*w, "halozatkod"), QStringLiteral("000002"));
    EXPECT_EQ(text(*w, "allomasnev"), QStringLiteral("Második"));

    rec.clear();
    w->set_choice_chooser([](const choice_table&, qint64) { return qint64(-1); });
    // An answer of -1 means that nothing was chosen: a status text says so and the sheet stays as
    // it was.
    w->choose(false);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem történt választás!")));
    EXPECT_EQ(text(*w, "allomasnev"), QStringLiteral("Második"));
    EXPECT_TRUE(QDir(root + QStringLiteral("tmp")).entryList({QStringLiteral("xfdbc*")}).isEmpty());
}

TEST_F(RegistryWindowData, TheNetworkPageChecksItsPeriodAndFees)
{
    auto w = open();
    auto* from = w->findChild<QLineEdit*>(QStringLiteral("uzemidotol"));
    ASSERT_NE(from, nullptr);
    // setText() neither moves the cursor nor signals the end of editing, so each check is set off
    // by hand.
    from->setText(QStringLiteral("1101"));
    rec.clear();
    Q_EMIT from->editingFinished();
    EXPECT_TRUE(rec.messages().isEmpty());
    auto* until = w->findChild<QLineEdit*>(QStringLiteral("uzemidoig"));
    // The four digits are month and day. 0015 has month 0 and is refused, while 1101 passed as the
    // first of November.
    until->setText(QStringLiteral("0015"));
    Q_EMIT until->editingFinished();
    EXPECT_TRUE(rec.saw(QStringLiteral("Helytelen hónap érték! Kérlek javítsd!")));
    until->setText(QStringLiteral("0331"));
    type(*w, QStringLiteral("okiratszam"), QStringLiteral("ab-12"));
    // store() takes the boxes over into the sheet without saving, which is enough to read them
    // from ohalozat. The period 1101 to 0331 runs over the turn of the year and is kept as typed;
    // ab-12 arrives in capitals.
    w->store();
    EXPECT_EQ(w->sheet().ohalozat.value(QStringLiteral("uzemidotol")).toString(), QStringLiteral("1101"));
    EXPECT_EQ(w->sheet().ohalozat.value(QStringLiteral("uzemidoig")).toString(), QStringLiteral("0331"));
    EXPECT_EQ(w->sheet().ohalozat.value(QStringLiteral("okiratszam")).toString(), QStringLiteral("AB-12"));
    rec.clear();
    auto* fee = w->findChild<number_edit*>(QStringLiteral("dijszor_e"));
    ASSERT_NE(fee, nullptr);
    fee->set_value(101);
    Q_EMIT fee->left_box();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Helytelen érték!")));
}

TEST_F(RegistryWindowData, PartnerRolesAndTheClerk)
{
    auto w = open();
    type(*w, QStringLiteral("ohalfizeto_partnerkod"), QStringLiteral("17"));
    Q_EMIT w->findChild<QLineEdit*>(QStringLiteral("ohalfizeto_partnerkod"))->editingFinished();
    EXPECT_EQ(text(*w, "ohalfizeto_partnerkod"), QStringLiteral("000017"));
    EXPECT_EQ(text(*w, "ohalfizeto_nev"), QStringLiteral("Alfa Kft."));
    EXPECT_EQ(text(*w, "pid_fizeto"), QString::number(owner));
    EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("ohalfizeto_nev"))->isReadOnly());
    rec.clear();
    type(*w, QStringLiteral("ohalfizeto_partnerkod"), QStringLiteral("99"));
    Q_EMIT w->findChild<QLineEdit*>(QStringLiteral("ohalfizeto_partnerkod"))->editingFinished();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ilyen partnerkód még nem létezik!")));
    // An unknown code has to clear the name and set the id to 0. Otherwise the former partner
    // would stay linked under a code that is not its own.
    EXPECT_EQ(text(*w, "ohalfizeto_nev"), QString());
    EXPECT_EQ(text(*w, "pid_fizeto"), QStringLiteral("0"));

    // No sender: nothing to choose from.
    rec.clear();
    // Clerks are chosen among the workers recorded for the sender, and this network has no sender.
    w->pick_clerk();
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs a beküldő céghez rögzítve dolgozó, nincs miből választani.")));
}

TEST_F(RegistryWindowData, TheServiceDecidesWhatThePagesShow)
{
    auto w = open();
    // Every page once seen, the service is chosen on the network page.
    for (int index : {1, 2, 3, 0})
        page(*w, index);
    // Service 5 is maritime: the vehicle page is enabled, with cont_ship and cont_mari shown and
    // cont_aero hidden.
    type(*w, QStringLiteral("szolgalat"), QStringLiteral("5"));
    w->refresh();
    auto* vehicle = w->findChild<QWidget*>(QStringLiteral("pg_jarmu_lap"));
    ASSERT_NE(vehicle, nullptr);
    EXPECT_TRUE(vehicle->isEnabled());
    // isHidden() asks about the control's own flag. isVisible() would be false for anything on a
    // page behind the one in front.
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("cont_ship"))->isHidden());
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("cont_aero"))->isHidden());
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("cont_mari"))->isHidden());
    type(*w, QStringLiteral("szolgalat"), QStringLiteral("3"));
    w->refresh();
    EXPECT_FALSE(vehicle->isEnabled());
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("mozgkorzet"))->isHidden());
    type(*w, QStringLiteral("szolgalat"), QStringLiteral("1"));
    // Broadcasting hides felh_tip, shows bc_netsfnid and changes the caption of the application
    // date, as the same box then holds the start of validity.
    w->refresh();
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("felh_tip"))->isHidden());
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("bc_netsfnid"))->isHidden());
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lb_kerelemdate"))->text(), QStringLiteral("Érv.idő kezdete:"));
    // The service takes list entries only.
    auto* service = w->findChild<ui::listitemcode_combobox*>(QStringLiteral("szolgalat"));
    // 77 is no entry of the list. It is set past type(), straight on the combo, and store() must
    // leave the former 1 in the record.
    service->setEditText(QStringLiteral("77"));
    service->valid();
    w->store();
    EXPECT_EQ(w->sheet().ohalozat.value(QStringLiteral("szolgalat")).toString(), QStringLiteral("1"));
}

// The window opens on the network page alone; each page behind it is built when it first
// comes to the front (or is asked for), showing the sheet as it is then. Building one is no
// edit, and an edit made before it, left in its box or not, stays one.
TEST_F(RegistryWindowData, APageIsBuiltWhenFirstShownAndBuildingItIsNoEdit)
{
    auto w = open();
    EXPECT_EQ(text(*w, "halozatkod"), QStringLiteral("000002"));
    // The station's name can be read in the info bar although the station page does not exist yet.
    EXPECT_EQ(text(*w, "info_allomasnev"), QStringLiteral("Első"));
    const struct {
        int page;
        const char* control;
    } pages[] = {{1, "allomasnev"}, {2, "grd_cella"}, {3, "pg_jarmu_lap"}};
    for (const auto& p : pages)
        EXPECT_EQ(w->findChild<QWidget*>(QString::fromLatin1(p.control)), nullptr) << p.control << " before its page is shown";
    for (const auto& p : pages) {
        SCOPED_TRACE(p.control);
        page(*w, p.page);
        EXPECT_NE(w->findChild<QWidget*>(QString::fromLatin1(p.control)), nullptr);
        // Filling the boxes of a new page changes them in code, and that must not mark the sheet
        // as edited.
        EXPECT_FALSE(w->sheet().modified());
    }
    EXPECT_EQ(text(*w, "allomasnev"), QStringLiteral("Első"));
    EXPECT_TRUE(w->closewindow());
    EXPECT_TRUE(rec.messages().isEmpty()) << "nothing was edited: no question";

    // Typed into a box and not left, then a page built by a caller: the typed text is an edit.
    auto v = open();
    auto* okirat = v->findChild<QLineEdit*>(QStringLiteral("okiratszam"));
    okirat->setText(QStringLiteral("B-2"));
    // cells() builds its page on demand. What stands in the boxes has to go into the sheet first,
    // as this test calls no store() itself and still expects B-2 in the record.
    v->cells();
    EXPECT_TRUE(v->sheet().modified());
    EXPECT_EQ(v->sheet().ohalozat.value(QStringLiteral("okiratszam")).toString(), QStringLiteral("B-2"));
    page(*v, 1);
    EXPECT_EQ(okirat->text(), QStringLiteral("B-2"));
    rec.answer_next(ui::id_no);
    EXPECT_FALSE(v->closewindow());
    EXPECT_TRUE(rec.saw(QStringLiteral("Az adatlapon el nem mentett módosítások vannak!")));
    rec.answer_next(ui::id_yes);
    EXPECT_TRUE(v->closewindow());
}

// A save made on the network page alone keeps the station the pages behind it never showed,
// column by column; a refusal about a box of a page not yet built shows that page and the box.
TEST_F(RegistryWindowData, ASaveFromTheNetworkPageKeepsTheStationWholeAndShowsARefusedBox)
{
    // Reads one station as a map of column name to value, so the comparison covers every column of
    // the table without listing them. An id that is not found gives an empty map.
    const auto site_row = [&](qint64 id) {
        QVariantMap row;
        auto q = registry_db().exec(QStringLiteral("SELECT * FROM site WHERE siteid = ?"), {id});
        if (q && q->next())
            for (int i = 0; i < q->record().count(); ++i)
                row.insert(q->record().fieldName(i), q->value(i));
        return row;
    };
    // A land-mobile network whose station lacks nothing the save asks for.
    ASSERT_TRUE(registry_db().exec(QStringLiteral("UPDATE halozat SET szolgalat = '3', alszolgalat = '531' WHERE halozatid = ?"), {net2}));
    // Distinct values go into several columns, with decimals in the coordinates, so that a column
    // lost or rounded by the save would be noticed.
    ASSERT_TRUE(registry_db().exec(QStringLiteral("UPDATE site SET darabszam = 2, eovx = 650123.25, eovy = 240456.5, tfmag = 312, "
                                                  "hivonev = 'Alfa 1', allmegj = 'Első sor', uzemidotol = '0401' WHERE siteid = ?"),
                                   {site1}));
    const QVariantMap before = site_row(site1);
    ASSERT_FALSE(before.isEmpty());
    {
        auto w = open();
        type(*w, QStringLiteral("kerelemszam"), QStringLiteral("K-77"));
        w->adatmentes();
        EXPECT_FALSE(w->sheet().modified());
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("allomasnev")), nullptr) << "the station page was never shown";
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatkod = '000002' AND kerelemszam = 'K-77'")), 1);
    // The save stamps who wrote the row and when; every other column is as it was.
    const QVariantMap after = site_row(site1);
    // The 7 from the fixture shows that the station row was really written; without it the
    // comparison below could pass on a row that was not touched.
    EXPECT_EQ(after.value(QStringLiteral("rog_uid")).toLongLong(), 7);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() != u"rog_uid" && it.key() != u"rog_date") {
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
    }

    // The name is emptied in the registry while no window is open, so the next one opens on a
    // station that the save will refuse.
    ASSERT_TRUE(registry_db().exec(QStringLiteral("UPDATE site SET allomasnev = '' WHERE siteid = ?"), {site1}));
    auto w = open();
    type(*w, QStringLiteral("kerelemszam"), QStringLiteral("K-78"));
    rec.clear();
    w->adatmentes();
    EXPECT_TRUE(rec.saw(QStringLiteral("Az állomás nevét kötelező megadni!")));
    EXPECT_EQ(w->findChild<QTabWidget*>(QStringLiteral("pgf"))->currentWidget()->objectName(), QStringLiteral("pg_all"));
    // The box did not exist before the save: the refusal has to build the page, fill it from the
    // sheet, which the code 0001 shows, and set the cursor.
    EXPECT_EQ(w->focusWidget(), w->findChild<QLineEdit*>(QStringLiteral("allomasnev")));
    EXPECT_EQ(text(*w, "allomaskod"), QStringLiteral("0001"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat WHERE kerelemszam = 'K-78'")), 0);
}

TEST_F(RegistryWindowData, AShipWithTwoNaturesOfUseIsWarnedAboutAndSaved)
{
    auto w = open();
    type(*w, QStringLiteral("szolgalat"), QStringLiteral("5"));
    type(*w, QStringLiteral("alszolgalat"), QStringLiteral("500"));
    w->refresh();
    page(*w, 1);
    // The stations of this fixture are stored without a count, so one is typed before the save.
    type(*w, QStringLiteral("darabszam"), QStringLiteral("1"));
    page(*w, 3);
    type(*w, QStringLiteral("cont_tulaj.partnerkod"), QStringLiteral("17"));
    type(*w, QStringLiteral("cont_ship.sh_name"), QStringLiteral("Kisfaludy"));
    type(*w, QStringLiteral("cont_ship.sh_ship_type"), QStringLiteral("Naszád"));  // the list takes its entries only
    rec.clear();
    w->findChild<QCheckBox*>(QStringLiteral("sh_prof_maritime"))->setChecked(true);
    w->findChild<QCheckBox*>(QStringLiteral("sh_pleasure_inland"))->setChecked(true);
    // The second tick brings the warning at once, as a status text, and unticks nothing: both
    // flags reach the registry as 1.
    EXPECT_TRUE(rec.statuses().contains(
        QStringLiteral("FIGYELEM! Legfeljebb egy jelleg lehet megjelölve, ezért kérem módosítsa a megadott értékeket!")));
    w->adatmentes();
    // A warning that speaks of Tarifa is let through; any other fails the test with its own text,
    // which tells more than the count below.
    for (const auto& m : rec.messages())
        if (m.code == ui::msg_warning && !m.text.contains(QStringLiteral("Tarifa")))
            ADD_FAILURE() << m.text.toStdString();
    // Naszád was typed, NA is stored: the list keeps the code of its entry. The owner's code 17
    // likewise becomes the partner's id.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM jarmu WHERE sh_name = 'Kisfaludy' AND sh_ship_type = 'NA' AND sh_prof_maritime = 1 "
                                   "AND sh_pleasure_inland = 1 AND pid_tulaj = %1").arg(owner)),
              1);
}

TEST_F(RegistryWindowData, TheQuickTableEditWritesCellsAndShowsTheNetworkItWasLeftOn)
{
    auto w = open();
    // The driver plays the user inside quick_table_edit(), which goes on after it returns. A
    // failed ASSERT in it leaves the driver only, and the checks after the call still run.
    w->set_quick_edit_driver([&](QTableView& grid) {
        QAbstractItemModel* m = grid.model();
        int code_column = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == u"okiratszam")
                code_column = c;
        ASSERT_GE(code_column, 0);
        EXPECT_FALSE(m->flags(m->index(0, 0)).testFlag(Qt::ItemIsEditable));  // the key
        EXPECT_TRUE(m->setData(m->index(0, code_column), QStringLiteral("A-2"), Qt::EditRole));
        grid.setCurrentIndex(m->index(0, code_column));  // left on the first network
    });
    w->quick_table_edit();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat WHERE okiratszam = 'A-2'")), 1);
    // The window showed 000002 before; it follows the row that was current when the table was
    // left.
    EXPECT_EQ(text(*w, "halozatkod"), QStringLiteral("000001"));
    EXPECT_EQ(text(*w, "okiratszam"), QStringLiteral("A-2"));
}

TEST_F(RegistryWindowData, LinksAreTypedByCodesAndResolved)
{
    auto w = open();  // network 000002 with stations 0001 and 0002
    type(*w, QStringLiteral("szolgalat"), QStringLiteral("3"));
    type(*w, QStringLiteral("alszolgalat"), QStringLiteral("531"));
    // The links grid is expected in view for a land-mobile network, so the service is chosen and
    // the page refreshed before the grid is looked at.
    w->refresh();
    page(*w, 1);
    auto* grid = w->findChild<sheet_grid*>(QStringLiteral("grd_sitekapcsolat"));
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isHidden());
    w->station().add_link();
    QAbstractItemModel* m = grid->model();
    ASSERT_EQ(m->rowCount(), 1);
    // The four typed columns are partner code, network code, document number and station code.
    // Codes are padded and the b matches document B; with all four known the row finds its
    // station, whose name appears in column 4 and id in column 10.
    for (const auto& [column, value] : {std::pair{0, "17"}, std::pair{1, "000002"}, std::pair{2, "b"}, std::pair{3, "2"}})
        ASSERT_TRUE(m->setData(m->index(0, column), QString::fromLatin1(value), Qt::EditRole));
    EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("000017"));
    EXPECT_EQ(m->data(m->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("0002"));
    EXPECT_EQ(m->data(m->index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("Második"));
    EXPECT_EQ(m->data(m->index(0, 10), Qt::DisplayRole).toLongLong(), site2);
    // This colour marks a row that points to a stored station; the other colour below marks one
    // that does not.
    EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(128, 255, 255));
    // Codes of no station: held by the codes, ochre.
    ASSERT_TRUE(m->setData(m->index(0, 3), QStringLiteral("9"), Qt::EditRole));
    EXPECT_EQ(m->data(m->index(0, 10), Qt::DisplayRole).toLongLong(), -1);
    EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(227, 192, 111));
    ASSERT_TRUE(m->setData(m->index(0, 3), QStringLiteral("2"), Qt::EditRole));
    type(*w, QStringLiteral("darabszam"), QStringLiteral("1"));
    w->adatmentes();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = %1 AND ellensiteid = %2").arg(site1).arg(site2)), 1);
}

namespace {

// The station page over the stored stations of network B, with a counted first station.
class StationPage : public RegistryWindowData {
protected:
    void SetUp() override
    {
        RegistryWindowData::SetUp();
        ASSERT_TRUE(registry_db().exec(QStringLiteral("UPDATE site SET darabszam = 1")));
        ASSERT_TRUE(registry_db().exec(QStringLiteral("UPDATE halozat SET szolgalat = '3', alszolgalat = '531'")));
        QDir().mkpath(root + QStringLiteral("tmp"));
    }
    static void leave(qev_adatkarbantarto& w, const char* name)
    {
        Q_EMIT w.findChild<QLineEdit*>(QString::fromLatin1(name))->editingFinished();
    }
    static number_edit* box(qev_adatkarbantarto& w, const char* name) { return w.findChild<number_edit*>(QString::fromLatin1(name)); }
    static bool shown(qev_adatkarbantarto& w, const char* name) { return !w.findChild<QWidget*>(QString::fromLatin1(name))->isHidden(); }
    // The network the page belongs to gets the service.
    static void service(qev_adatkarbantarto& w, const char* code, const char* sub = "")
    {
        // Goes past the combo boxes and writes the record itself, then lets refresh() rearrange
        // the page. With no sub given, an earlier subservice is emptied.
        w.sheet().ohalozat.insert(QStringLiteral("szolgalat"), QString::fromLatin1(code));
        w.sheet().ohalozat.insert(QStringLiteral("alszolgalat"), QString::fromLatin1(sub));
        w.refresh();
    }
};

}  // namespace

TEST_F(StationPage, CodesNamesAndTheIdentifierSummary)
{
    auto w = open();
    page(*w, 1);
    // The leading digits are read as a number and padded to four: 12AB gives 0012. Without leading
    // digits the result is 0, and a negative number is taken as 0 too.
    for (const auto& [typed, code] : {std::pair{"12", "0012"}, std::pair{"12AB", "0012"}, std::pair{"7a", "0007"}, std::pair{"AB", "0000"},
                                      std::pair{"-5", "0000"}}) {
        type(*w, QStringLiteral("allomaskod"), QString::fromLatin1(typed));
        leave(*w, "allomaskod");
        EXPECT_EQ(text(*w, "allomaskod"), QString::fromLatin1(code)) << typed;
        EXPECT_EQ(text(*w, "info_akod"), QString::fromLatin1(code)) << typed;
    }
    w->findChild<QLineEdit*>(QStringLiteral("allomaskod"))->clear();
    leave(*w, "allomaskod");
    // The 0000 is left from the last typed case, -5.
    EXPECT_EQ(text(*w, "info_akod"), QStringLiteral("0000"));  // an empty box leaves the bar alone

    // A broadcast station takes its coordination name from its name.
    service(*w, "1");
    type(*w, QStringLiteral("allomasnev"), QStringLiteral("Győr-Moson 2"));
    rec.clear();
    leave(*w, "allomasnev");
    EXPECT_EQ(text(*w, "info_allomasnev"), QStringLiteral("Győr-Moson 2"));
    // Accents are dropped, letters raised, and the hyphen and the space each become an underscore.
    EXPECT_EQ(text(*w, "allkoordnev"), QStringLiteral("GYOR_MOSON_2"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Tájékoztatás"));
    // The notice carries a time limit, 2000 ms here and 3000 ms when the coordination name itself
    // was typed and then rewritten.
    EXPECT_EQ(rec.messages()[0].timeout_ms, 2000);
    type(*w, QStringLiteral("allkoordnev"), QStringLiteral("Sopron-1"));
    rec.clear();
    leave(*w, "allkoordnev");
    EXPECT_EQ(text(*w, "allkoordnev"), QStringLiteral("SOPRON_1"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].timeout_ms, 3000);

    rec.clear();
    w->station().findChild<QPushButton*>(QStringLiteral("pb_relacioinfo"))->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Relációs azonosítók"));
    EXPECT_EQ(rec.messages()[0].code, 0);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("       Hálózat azonosító /site.halozatid/: %1\r\n").arg(net2)));
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("          Állomás azonosító /site.siteid/: %1\r\n").arg(site1)));
}

TEST_F(StationPage, ThePositionIsCheckedConvertedAndPlacedOnTheTerrain)
{
    auto w = open();
    page(*w, 1);
    auto* x = box(*w, "eovx");
    auto* y = box(*w, "eovy");
    ASSERT_NE(x, nullptr);
    x->set_value(400000.01);
    rec.clear();
    Q_EMIT x->left_box();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Az Eov X érték [0,400000] tartományba eshet!"));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Adatrögzítési hiba"));
    // X is made valid first, so the next message can only be about Y. The two ranges meet at
    // 400000, so a pair typed the wrong way round is noticed.
    x->set_value(240000);
    y->set_value(399999.99);
    rec.clear();
    Q_EMIT y->left_box();
    EXPECT_TRUE(rec.saw(QStringLiteral("Az Eov Y érték [400000,999999] tartományba eshet!")));

    // A stored station keeps its height; a new one is placed on the terrain model.
    station::registry::station_page& p = w->station();
    // The test does not create the nodtm and noref folders, so a height lookup has no terrain
    // model to read and fails.
    p.set_terrain_options({root + QStringLiteral("nodtm"), root + QStringLiteral("noref"), root + QStringLiteral("tmp"), {}});
    y->set_value(650000);
    rec.clear();
    Q_EMIT y->left_box();
    // With a lookup bound to fail, an empty status list shows that none was tried for the stored
    // station.
    EXPECT_TRUE(rec.statuses().isEmpty());
    rec.answer_next(ui::id_yes);  // the position typed is let go of
    w->new_sheet_menu(QStringLiteral("Új állomás adatlap az előző alapján."));
    // The 55 makes the failed lookup visible: it must be replaced by 0.
    box(*w, "tfmag")->set_value(55);
    box(*w, "eovx")->set_value(240000);
    box(*w, "eovy")->set_value(650000);
    rec.clear();
    Q_EMIT box(*w, "eovy")->left_box();
    ASSERT_EQ(rec.statuses().size(), 1);
    EXPECT_TRUE(rec.statuses()[0].startsWith(QStringLiteral("!Hiba!")));  // no terrain model here
    EXPECT_EQ(box(*w, "tfmag")->text(), QStringLiteral("0"));

    // The converter's answer: outside its box nothing changes.
    QVariantList asked;
    p.set_converter([&](const QVariantList& args) {
        asked = args;
        return QStringLiteral("20000.00, 650000.00");
    });
    // An X of 20000 would pass the check made when a box is left, but a converter's answer is held
    // to a narrower range, so the record keeps 240000.
    p.convert_coordinates();
    EXPECT_EQ(asked, (QVariantList{QStringLiteral("EOV"), 240000.0, 650000.0}));
    EXPECT_DOUBLE_EQ(w->sheet().osite.value(QStringLiteral("eovx")).toDouble(), 240000);
    p.set_converter([](const QVariantList&) { return QStringLiteral("250000.50, 660000.25"); });
    rec.clear();
    p.convert_coordinates();
    EXPECT_EQ(box(*w, "eovx")->value(), 250000.50);
    EXPECT_EQ(box(*w, "eovy")->value(), 660000.25);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_TRUE(rec.statuses().isEmpty());  // no automatic height either
}

TEST_F(StationPage, MoveAndCopyAskFirstThenSaveIntoTheChosenNetwork)
{
    auto w = open();
    page(*w, 1);
    w->set_choice_chooser([&](const choice_table& t, qint64) { return choice_row_of(t, QStringLiteral("halozatid"), net1); });
    // Unsaved edits: "Nem" keeps them and moves nothing.
    type(*w, QStringLiteral("allomasnev"), QStringLiteral("Átírt"));
    rec.answer_next(ui::id_no);
    w->station().station_menu(QStringLiteral("Állomás átmozgatása másik hálózatba"));
    EXPECT_TRUE(rec.saw(QStringLiteral("Az adatlapon el nem mentett módosítások vannak!")));
    EXPECT_EQ(count(QStringLiteral("SELECT halozatid FROM site WHERE siteid = %1").arg(site1)), net2);
    EXPECT_EQ(text(*w, "allomasnev"), QStringLiteral("Átírt"));

    // "Igen": the stored station is copied, with the next code.
    rec.clear();
    rec.answer_next(ui::id_yes);
    w->station().station_menu(QStringLiteral("Állomás átmásolása másik hálózatba"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Az állomás adatait átmásoltam egy másik hálóba és el is mentettem.")));
    // The stored name Első goes along, not the typed one, and the code is 0002 although network
    // 000001 had no station before.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE halozatid = %1 AND allomaskod = '0002' AND allomasnev = 'Első'").arg(net1)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE siteid = %1 AND halozatid = %2").arg(site1).arg(net2)), 1);
    EXPECT_EQ(text(*w, "halozatkod"), QStringLiteral("000001"));

    // The move keeps the station's id.
    w->read_for_test(net2, site2);
    rec.clear();
    w->station().station_menu(QStringLiteral("Állomás átmozgatása másik hálózatba"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Az állomás adatait átmozgattam egy másik hálóba és el is mentettem.")));
    // The same row changes its network, so whatever refers to the station by its id still finds
    // it.
    EXPECT_EQ(count(QStringLiteral("SELECT halozatid FROM site WHERE siteid = %1").arg(site2)), net1);
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("siteid")).toLongLong(), site2);

    // No choice: said, nothing moves.
    w->set_choice_chooser([](const choice_table&, qint64) { return qint64(-1); });
    rec.clear();
    w->station().station_menu(QStringLiteral("Állomás átmozgatása másik hálózatba"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem történt választás!")));
    EXPECT_EQ(count(QStringLiteral("SELECT halozatid FROM site WHERE siteid = %1").arg(site2)), net1);

    // A new station from the current one, in memory only.
    rec.clear();
    w->station().station_menu(QStringLiteral("Új állomás a jelenlegi adataival"));
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("siteid")).toLongLong(), 0);
    EXPECT_EQ(text(*w, "info_akod"), QStringLiteral("0003"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Új állomást létrehoztam a memóriában. Ne feledkez el a mentésről!")));
    // Two stations of the fixture and the one copy; the move added no row, and the new station has
    // none yet.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 3);
}

TEST_F(StationPage, TheSiteTableEditShowsTheStationItWasLeftOn)
{
    auto w = open();
    page(*w, 1);
    // Runs in place of the user while the table is open. Leaving the grid on row 1 is what decides
    // the station shown afterwards.
    w->set_quick_edit_driver([&](QTableView& grid) {
        QAbstractItemModel* m = grid.model();
        int name = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == u"allomasnev")
                name = c;
        ASSERT_GE(name, 0);
        EXPECT_FALSE(m->flags(m->index(0, 0)).testFlag(Qt::ItemIsEditable));  // siteid
        EXPECT_EQ(grid.currentIndex().row(), 0);                               // on the station shown
        EXPECT_TRUE(m->setData(m->index(1, name), QStringLiteral("Kettes"), Qt::EditRole));
        grid.setCurrentIndex(m->index(1, name));
    });
    w->station().station_menu(QStringLiteral("Site adatok módosítása táblázatban"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE allomasnev = 'Kettes'")), 1);
    EXPECT_EQ(text(*w, "allomasnev"), QStringLiteral("Kettes"));
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("siteid")).toLongLong(), site2);
    // Without the right to change nothing opens.
    w->worker().jog = 0;
    rec.clear();
    w->station().station_menu(QStringLiteral("Site adatok módosítása táblázatban"));
    EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!")));
}

TEST_F(StationPage, EquipmentTypeRadioDataAndTheirGroups)
{
    station::registry_session s{QStringLiteral("t_")};
    ASSERT_TRUE(s.open(ctx.radioenv));
    // An equipment type with a bandwidth of 12.5 kHz; its id is what the pick list hands back
    // below.
    const qint64 ber = *s.db().insert(s.def(QStringLiteral("berendezes")),
                                      {{QStringLiteral("tipus"), QStringLiteral("TX-100")}, {QStringLiteral("txsavszkhz"), 12.5}});
    s.close();
    auto w = open();
    page(*w, 1);
    // The count is set to 0 and the station read again, so that the 1 expected later is seen to
    // come from choosing the equipment.
    ASSERT_TRUE(registry_db().exec(QStringLiteral("UPDATE site SET darabszam = 0")));
    w->read_for_test(net2, site1);
    station::pick_request asked;
    // Replaces the pick list by a function that records the request and answers with the type's
    // id. The replacement is not tied to the window and holds locals by reference, so it is taken
    // out again right after the call.
    station::set_generic_pick_list([&](const station::pick_request& r) {
        asked = r;
        return ber;
    });
    w->station().choose_equipment();
    station::set_generic_pick_list({});
    EXPECT_EQ(asked.table, QStringLiteral("berendezes"));
    EXPECT_EQ(text(*w, "oberendezes_tipus"), QStringLiteral("TX-100"));
    EXPECT_EQ(text(*w, "txadasmod"), QStringLiteral("8K50F3EJN"));
    EXPECT_EQ(box(*w, "darabszam")->value(), 1);
    // A type saved in the register is copied again; an id it does not hold is ignored.
    QString mode;
    // The id handed back belongs to no row, so the station must keep the type it had.
    w->station().set_equipment_register([&](const QString& m, qint64 id) {
        mode = m;
        EXPECT_EQ(id, ber);
        return ber + 50;
    });
    w->station().equipment_menu(QStringLiteral("Berendezés adat megtekintése"));
    EXPECT_EQ(mode, QStringLiteral("MODBER"));
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("berid")).toLongLong(), ber);
    // Undoing the link empties the type's name, while txadasmod, filled when the type was chosen,
    // stays with the station.
    w->station().equipment_menu(QStringLiteral("Berendezés kapcsolat bontása"));
    EXPECT_EQ(text(*w, "oberendezes_tipus"), QString());
    EXPECT_EQ(text(*w, "txadasmod"), QStringLiteral("8K50F3EJN"));
    // Emptied first, so that a mode still empty after the call proves the register was not opened.
    mode.clear();
    w->station().equipment_menu(QStringLiteral("Berendezés adat megtekintése"));  // nothing to view
    EXPECT_TRUE(mode.isEmpty());

    // The Bit Error Rate label, and the receiver group by service.
    w->findChild<station::clickable_label*>(QStringLiteral("lb_bithibaarany"))->clicked();
    EXPECT_DOUBLE_EQ(w->sheet().osite.value(QStringLiteral("bithibaarany")).toDouble(), 0.001);
    // Three groups of receiver fields switch apart from each other: levels, link quality and
    // diversity. A row says which of them the service shows; cont_lm and rxsavszkhz are expected
    // for all five services.
    struct row {
        const char* service;
        bool levels, link, diversity;
    };
    for (const row& r : {row{"4", false, false, false}, row{"5", false, false, false}, row{"8", false, false, false},
                         row{"3", true, false, false}, row{"2", true, true, true}}) {
        service(*w, r.service);
        SCOPED_TRACE(r.service);
        EXPECT_TRUE(shown(*w, "cont_lm"));
        EXPECT_TRUE(shown(*w, "rxsavszkhz"));
        for (const char* f : {"reclev_atlag", "reclev_min", "jelzaj"})
            EXPECT_EQ(shown(*w, f), r.levels) << f;
        for (const char* f : {"atvsebesseg", "ci_hosszu", "ci_rovid", "bithibaarany"})
            EXPECT_EQ(shown(*w, f), r.link) << f;
        EXPECT_EQ(shown(*w, "cont_diversity"), r.diversity);
    }
    // Under service 1 the subservice decides: 859 shows neither block, while 860 shows the
    // television one.
    service(*w, "1", "859");
    EXPECT_FALSE(shown(*w, "cont_lm"));
    EXPECT_FALSE(shown(*w, "cont_tv"));

    // The TV offset: n twelfths of 15625 Hz, negative after a final M.
    service(*w, "1", "860");
    EXPECT_TRUE(shown(*w, "cont_tv"));
    // For 8 that is 8 * 15625 / 12 = 10416.67, rounded to 10417. M makes it negative, P leaves it
    // positive, and 0 gives 0.
    for (const auto& [entry, hz] : {std::pair{"8M", "-10417"}, std::pair{"8P", "10417"}, std::pair{"0", "0"}}) {
        auto* offset = w->findChild<ui::listitemcode_combobox*>(QStringLiteral("tv_offset"));
        offset->setEditText(QString::fromLatin1(entry));
        offset->valid();
        EXPECT_EQ(box(*w, "tv_offset_freq")->text(), QString::fromLatin1(hz)) << entry;
    }
}

// The ratios and levels the exchange file carries with five and two decimals are typed with as
// many: one more is not taken, and what was typed reaches the record with every digit and is
// shown so again.
TEST_F(StationPage, RatiosAndLevelsTakeEveryDecimalTheirFieldsHoldAndNoMore)
{
    auto w = open();
    page(*w, 1);
    // Each case types one decimal more than the field holds. The extra digit is dropped, not
    // rounded: -999.999999 ends as -999.99999 and -0.015 as -0.01. Comma and point are both taken
    // as the decimal mark, and the box shows a point.
    const struct {
        const char* service;
        const char* sub;
        const char* field;
        const char* typed;
        const char* shown;
        double stored;
    } cases[] = {
        {"2", "", "ci_hosszu", "1234,567891", "1234.56789", 1234.56789},
        {"2", "", "ci_rovid", "-999.999999", "-999.99999", -999.99999},
        {"2", "", "reclev_atlag", "-9999,999", "-9999.99", -9999.99},
        {"2", "", "reclev_min", "-0.015", "-0.01", -0.01},
        {"1", "860", "tv_power_ratio1", "999,999999", "999.99999", 999.99999},
        {"1", "860", "tv_power_ratio2", "0.000011", "0.00001", 0.00001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Set first, because the fields belong to services: the link values show under 2, the
        // power ratios under 1 with 860.
        service(*w, c.service, c.sub);
        ASSERT_TRUE(shown(*w, c.field));
        type(*w, QString::fromLatin1(c.field), QString::fromLatin1(c.typed));
        EXPECT_EQ(box(*w, c.field)->text(), QString::fromLatin1(c.shown));
        w->store();
        // The comparison of the doubles is exact: the digits shown must give the very number that
        // the literal gives.
        EXPECT_EQ(w->sheet().osite.value(QString::fromLatin1(c.field)).toDouble(), c.stored);
        w->refresh();
        EXPECT_EQ(box(*w, c.field)->text(), QString::fromLatin1(c.shown));
    }
}

TEST_F(StationPage, TheOlderCounterStationListIsReachedFromTheLinkMenuAndFillsTheRowsCodes)
{
    station::register_forms();
    auto w = open();
    page(*w, 1);
    auto* grid = w->findChild<QTableView*>(QStringLiteral("grd_sitekapcsolat"));
    ASSERT_NE(grid, nullptr);
    QString title;
    QList<qint64> offered;
    // The list, once open: its stations, then a pick of site2 by typing its joined codes.
    const std::function<void(bool)> in_list = [&](bool pick) {
        // Runs from a timer while the list's own event loop holds the test. If the list is not
        // open yet it tries again after 20 ms. It is a std::function because it names itself, and
        // it is captured by reference, so a pending try must not outlive the test body.
        auto* dlg = qobject_cast<station::picklists::qev_sitekapcsolat_valasztolista*>(QApplication::activeModalWidget());
        if (!dlg) {
            QTimer::singleShot(20, [&, pick] { in_list(pick); });
            return;
        }
        title = dlg->windowTitle();
        const station::picklists::pick_list_model& m = dlg->list().model;
        offered.clear();
        QString codes;
        for (int i = 0; i < m.count(); ++i) {
            offered << m.row(i).key;
            // The codes to type are taken from the list's own row, so the test does not fix how
            // they are joined.
            if (m.row(i).key == site2)
                codes = m.row(i).order_value.toString();
        }
        if (!pick) {
            dlg->reject();
            return;
        }
        auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("keresendo"));
        box->setFocus();
        box->home(false);
        QTest::keyClicks(box, codes);
        dlg->choose();
    };
    // The entry of the grid's menu opens the list.
    QTimer::singleShot(0, [&] {
        // This runs once the menu has opened; the shot was queued before the request below,
        // because the menu's loop holds the test until it closes.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Ellenállomás választás listából (régi)..."))
                entry = a;
        ASSERT_NE(entry, nullptr);
        // Queued before Return is pressed: the entry opens the list, and from then on only timers
        // and events run.
        QTimer::singleShot(0, [&] { in_list(true); });
        menu->setActiveAction(entry);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The point is near the lower edge of the grid, 5 pixels in, where an empty grid has no row.
    // The emit comes back only after the menu and the list are done, so the checks below see their
    // result.
    Q_EMIT grid->customContextMenuRequested(QPoint(5, grid->viewport()->height() - 5));
    EXPECT_EQ(title, QStringLiteral("Ellenállomás választás listából"));
    EXPECT_EQ(offered, (QList<qint64>{site1, site2}));  // the stored network's stations
    ASSERT_EQ(w->sheet().links.size(), 1);
    EXPECT_EQ(w->sheet().links[0].id(QStringLiteral("ellen_sid")), site2);
    EXPECT_EQ(w->sheet().links[0].values.value(QStringLiteral("allomasnev")).toString(), QStringLiteral("Második"));
    EXPECT_EQ(w->sheet().links[0].values.value(QStringLiteral("allomaskod")).toString(), QStringLiteral("0002"));
    // Closing the list leaves the row alone.
    QTimer::singleShot(0, [&] { in_list(false); });
    // The second argument leads to this older list; the test after this one calls pick_link()
    // without it and gets the choice table.
    w->station().pick_link(0, true);
    EXPECT_EQ(w->sheet().links[0].id(QStringLiteral("ellen_sid")), site2);
}

TEST_F(StationPage, ALinkIsPickedFromTheListButNeverToTheStationItself)
{
    auto w = open();
    page(*w, 1);
    qint64 started = -2;
    w->set_choice_chooser([&](const choice_table& t, qint64 shown) {
        started = shown;
        return choice_row_of(t, QStringLiteral("siteid"), site2);
    });
    // Without a row number a new link is made; with 0 the first row is picked again.
    w->station().pick_link();
    EXPECT_EQ(started, site1);  // a new row starts on the station itself
    ASSERT_EQ(w->sheet().links.size(), 1);
    EXPECT_EQ(w->sheet().links[0].id(QStringLiteral("ellen_sid")), site2);
    EXPECT_EQ(w->sheet().links[0].values.value(QStringLiteral("allomasnev")).toString(), QStringLiteral("Második"));
    // Over a resolved row the list starts on the station it points to.
    w->set_choice_chooser([&](const choice_table& t, qint64 shown) {
        started = shown;
        return choice_row_of(t, QStringLiteral("siteid"), site1);
    });
    rec.clear();
    w->station().pick_link(0);
    EXPECT_EQ(started, site2);
    EXPECT_TRUE(rec.saw(QStringLiteral("Az állomás önmagához nem kapcsolható!")));
    EXPECT_EQ(w->sheet().links[0].id(QStringLiteral("ellen_sid")), site2);
    EXPECT_TRUE(QDir(root + QStringLiteral("tmp")).entryList({QStringLiteral("xfdbc*")}).isEmpty());
}
