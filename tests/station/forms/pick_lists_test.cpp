// The registry's pick-list windows through their controls: the type-ahead in the search
// box, the partner list's role ticks, the network and station list's code boxes, and the
// pre-selection ticks that the delete button's right click deletes.

#include "station/picklists/forms/partner_lists.h"
#include "station/picklists/forms/qev_halozatsite_valasztolista.h"
#include "station/picklists/forms/qev_premarker.h"
#include "station/picklists/forms/qev_quickedit.h"
#include "station/picklists/forms/qev_valasztolista.h"
#include "station/registry/forms/qev_adatkarbantarto.h"

#include "registry_test_env.h"
#include "common/cell_editing.h"
#include "forms/form_picture.h"

#include "station/forms/station_forms.h"

#include "shell/form_registry.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

#include "platform/ui/field_delegate.h"
#include "platform/ui/status_tips.h"
#include "common/main_window_support.h"
#include <QStatusBar>
#include <QMainWindow>
#include <QApplication>
#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;
using namespace qaltin::station::picklists;

namespace {

// Fixture with a small registry: two partners of different roles, one network owned by the first,
// and three stations in that network. Tests open the list and editor windows on it, work them
// through their controls or methods, and compare the answers with the keys kept in owner, net and
// sites. Messages and statuses are read from rec.
class PickLists : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        QDir().mkpath(root + QStringLiteral("tmp"));
        // Makes the station windows callable by name before a test opens a window that calls
        // another.
        station::register_forms();
        registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        // Inserts one row through the table's definition and answers its new key. The rows go in
        // by dependence: the network needs the owner's key and the stations need the network's.
        const auto put = [&](const char* table, QVariantMap v) { return *s.db().insert(s.def(QString::fromLatin1(table)), v); };
        // The two partners differ in their role fields, so a filter on tip_tervezo finds this one
        // only.
        owner = put("partner", {{QStringLiteral("partnerkod"), QStringLiteral("000017")}, {QStringLiteral("nev"), QStringLiteral("Alfa Kft.")},
                                {QStringLiteral("tip_tervezo"), true}});
        put("partner", {{QStringLiteral("partnerkod"), QStringLiteral("000018")}, {QStringLiteral("nev"), QStringLiteral("Béta Bt.")},
                        {QStringLiteral("tip_tulajdonos"), true}});
        net = put("halozat", {{QStringLiteral("halozatkod"), QStringLiteral("000002")}, {QStringLiteral("okiratszam"), QStringLiteral("B")},
                              {QStringLiteral("pid_tulaj"), owner}});
        // The keys are appended in the order of the codes, so sites.at(0) is station "0001" and
        // sites.at(2) is "0003".
        for (const char* kod : {"0001", "0002", "0003"})
            sites << put("site", {{QStringLiteral("halozatid"), net}, {QStringLiteral("allomaskod"), QString::fromLatin1(kod)},
                                  {QStringLiteral("allomasnev"), QVariant(QStringLiteral("Állomás ") + QString::fromLatin1(kod))}});
        s.close();
        // Tests start with an empty record, whatever the set-up may have reported.
        rec.clear();
    }
    void TearDown() override
    {
        // The form registry is shared by the whole process. A test may have put in a handler that
        // refers to its own local variables, so the entry is emptied and the regular windows are
        // registered again before the next test runs.
        shell::form_registry::instance().add_call(QStringLiteral("qev_premarker"), {});
        station::register_forms();
        registry_env::TearDown();
    }
    // Answers -1 when the statement fails or gives no row, so a failed read cannot be taken for a
    // count of 0.
    qint64 count(const QString& sql)
    {
        auto q = registry_db().exec(sql);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    // The tabular editor's grid of `table` on screen; nullptr when the editor did not open.
    static QTableView* shown_grid(qev_quickedit& editor, const QString& table)
    {
        if (!editor.opened())
            return nullptr;
        editor.show();
        // Cells can be edited as a user would only in a window on screen. If it does not appear
        // within the wait, nullptr is returned and the caller's ASSERT ends the test.
        return QTest::qWaitForWindowExposed(&editor) ? editor.grid(table) : nullptr;
    }
    // The column under `caption`, -1 when none.
    static int column_of(const QAbstractItemModel* m, const QString& caption)
    {
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }
    // Keys of the rows made by SetUp().
    qint64 owner = 0, net = 0;
    QList<qint64> sites;
};

TEST_F(PickLists, TheSearchBoxCompletesTheKeyAndTheRoleTicksFilterPartners)
{
    registry_session s{QStringLiteral("t_")};
    ASSERT_TRUE(s.open(ctx.radioenv));
    // The request names the table, the field whose value is the answer, and the field the list is
    // ordered and searched by.
    pick_request request = s.pick_in(QStringLiteral("partner"), QStringLiteral("partnerid"), QStringLiteral("nev"));
    {
        // The second argument chooses the partner list with its role ticks; here it is the plain
        // list.
        qev_valasztolista list(request, false);
        ASSERT_TRUE(list.loaded());
        auto* box = list.findChild<QLineEdit*>(QStringLiteral("keresendo"));
        QTest::keyClicks(box, QStringLiteral("b"));
        // The typed "b" is completed to the first matching name, with the name's own capital
        // letter. The added part is selected, so the next key typed replaces it.
        EXPECT_EQ(box->text(), QStringLiteral("Béta Bt."));
        EXPECT_EQ(box->selectedText(), QStringLiteral("éta Bt."));
        box->clear();
        // "a" is completed to "Alfa Kft." with "lfa Kft." selected, then "x" overwrites the
        // selection. No name begins with "Ax", so the text stays as typed and a status says so.
        QTest::keyClicks(box, QStringLiteral("ax"));
        EXPECT_EQ(box->text(), QStringLiteral("Ax"));  // the completion of "a" replaced by the x
        EXPECT_TRUE(rec.statuses().contains(msg_prefix_not_found));
        // The failed search did not move the list: it still stands on Alfa, found by the "a".
        list.choose();
        EXPECT_EQ(list.valaszrecno(), owner);
    }
    // The designer field: only designers, until every tick is cleared and "Szűrés" pressed.
    request.roles = s.blank(QStringLiteral("partner"));
    // Starts from a blank partner record with one role set; that role becomes the ticked box and
    // the filter of the list.
    request.roles.insert(QStringLiteral("tip_tervezo"), true);
    qev_valasztolista partners(request, true);
    auto* grid = partners.findChild<QTableView*>(QStringLiteral("gvl"));
    // Alfa is the one partner stored with this role.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_FALSE(partners.findChild<QCheckBox*>(QStringLiteral("tip_bekuldo"))->isChecked());
    partners.findChild<QCheckBox*>(QStringLiteral("tip_tervezo"))->setChecked(false);
    // The list is filtered anew by this button. With no role ticked there is no condition left and
    // both partners appear.
    partners.findChild<QPushButton*>(QStringLiteral("pb_szures"))->click();
    EXPECT_EQ(grid->model()->rowCount(), 2);
    partners.reject();
    // Closing without a choice answers -1, which cannot be a stored key.
    EXPECT_EQ(partners.valaszrecno(), -1);
    s.close();
}

// The partner list's columns as wide as what they hold: the names readable, the empty
// columns narrow, the last one too; a caption cut short keeps its start.
TEST_F(PickLists, ThePartnerListsColumnsFitWhatTheyHold)
{
    registry_session s{QStringLiteral("t_")};
    ASSERT_TRUE(s.open(ctx.radioenv));
    const pick_request request = s.pick_in(QStringLiteral("partner"), QStringLiteral("partnerid"), QStringLiteral("nev"));
    qev_valasztolista list(request, false);
    ASSERT_TRUE(list.loaded());
    // A fixed size, shown and with its events processed, so that the widths are measured on a
    // finished layout.
    list.resize(1000, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QApplication::processEvents();
    auto* grid = list.findChild<QTableView*>(QStringLiteral("gvl"));
    ASSERT_NE(grid, nullptr);
    const QAbstractItemModel* m = grid->model();
    const QFontMetrics fm(grid->font());
    // The limit for an empty column: four wide letters in the grid's own font and 8 pixels of
    // margin, so it follows the font in use.
    const int narrow = fm.horizontalAdvance(QStringLiteral("MMMM")) + 8;
    int names = -1;
    QList<int> empty;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        bool any = false;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString t = m->index(r, c).data().toString();
            // A tick column has no text but a valid check state. Without the second test it would
            // count as empty and be held to the narrow limit.
            any = any || !t.isEmpty() || m->index(r, c).data(Qt::CheckStateRole).isValid();
            // The name column is recognised by what it holds, independent of its caption.
            if (t == QStringLiteral("Alfa Kft."))
                names = c;
        }
        if (!any)
            empty << c;
    }
    ASSERT_GE(names, 0);
    EXPECT_GE(grid->columnWidth(names), fm.horizontalAdvance(QStringLiteral("Alfa Kft.")) + 8);
    // Without at least one empty column the loop below would check nothing and still pass.
    ASSERT_FALSE(empty.isEmpty());
    for (int c : empty)
        EXPECT_LE(grid->columnWidth(c), narrow) << m->headerData(c, Qt::Horizontal).toString().toStdString();
    // Cutting on the right together with left alignment leaves the beginning of a long caption
    // readable.
    EXPECT_EQ(grid->horizontalHeader()->textElideMode(), Qt::ElideRight);
    EXPECT_TRUE(grid->horizontalHeader()->defaultAlignment() & Qt::AlignLeft) << "a cut caption keeps its start";
    qaltin::testing::picture(list, QStringLiteral("qev_valasztolista_partner"));
    s.close();
}

// The lists over the equipment, antenna and partner tables head their columns by the captions
// the register windows give the fields, a caption that reads only beside its neighbour named
// in full; a field no window shows keeps its name. The partner's three address pages repeat
// their captions, so the partner list names each address field with its address: every
// column of it has a caption of its own, none of them a field's name.
TEST_F(PickLists, TheRegistersListsAreHeadedByTheirWindowsCaptions)
{
    struct case_ {
        const char* table;
        const char* key;
        const char* order;
        QList<std::pair<const char*, const char*>> headed;  // field, its header
        bool partner = false;  // the partner list, every column captioned apart
    };
    // The samples cover the kinds of header: captions with their address before them such as
    // "Levelezési: Város", plain ones such as "Státusz", and "berid" in the equipment list, which
    // keeps its field name.
    const case_ cases[] = {
        {"partner", "partnerid", "nev",
         {{"tel_varos", "Telephely: Város"}, {"lev_varos", "Levelezési: Város"}, {"sz_tel_varos", "Számlázási telephely: Város"},
          {"sz_lev_pf", "Számlázási levelezési: Postafiók"}, {"er_tel_ir", "Értesítési telephely: Ir.szám"},
          {"er_lev_varos", "Értesítési levelezési: Város"}, {"tel_ker", "Ker."}, {"kategoria", "Partner kategória"},
          {"partnerid", "Partner.id"}, {"tip_telephely", "Telephely tulajdonos"}, {"statusz", "Státusz"},
          {"ebizkezcim", "Elektronikus biztonságos kézbesítési cím"}},
         true},
        {"berendezes", "berid", "tipus",
         {{"tipus", "Típus"}, {"nev", "Név"}, {"txsavszkhz", "Tx sávsz., csat.osztás"}, {"frtartomany_max", "Felső sávhatár [MHz]"},
          {"berid", "berid"}}},
        {"antenna", "antid", "nev",
         {{"nev", "Név"}, {"tipus", "Típus"}, {"nysz_ver", "Antenna 3dB-es nyílásszöge a függőleges síkban. [fok]"},
          {"frek_max", "Felső frekvencia határa [MHz]"}, {"azimod_to", "Főirány módosíthatóságának maximuma a vízszintes síkban."}}},
    };
    registry_session s{QStringLiteral("t_")};
    ASSERT_TRUE(s.open(ctx.radioenv));
    for (const case_& c : cases) {
        SCOPED_TRACE(c.table);
        const pick_request request = s.pick_in(QString::fromLatin1(c.table), QString::fromLatin1(c.key), QString::fromLatin1(c.order));
        qev_valasztolista list(request, c.partner);
        ASSERT_TRUE(list.loaded());
        const QAbstractItemModel* m = list.findChild<QTableView*>(QStringLiteral("gvl"))->model();
        // LIMIT 0 reads no row but still describes the fields in the order of the table, which
        // gives each column number its field name.
        const QSqlRecord fields = request.db->exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(c.table))->record();
        // Fatal, because the pairing of columns with fields by position below is valid only when
        // both have the same count.
        ASSERT_EQ(m->columnCount(), fields.count()) << "the list keeps every column";
        QHash<QString, QString> headers;
        for (int col = 0; col < m->columnCount(); ++col)
            headers.insert(fields.fieldName(col), m->headerData(col, Qt::Horizontal).toString());
        // A field that is not among the columns gives an empty text here and so fails against its
        // expected caption.
        for (const auto& [field, header] : c.headed)
            EXPECT_EQ(headers.value(QString::fromLatin1(field)), QString::fromUtf8(header)) << field;
        // The rule that every column has a caption of its own is asked of the partner list only;
        // the equipment list knowingly shows a field's name.
        if (!c.partner)
            continue;
        for (int col = 0; col < m->columnCount(); ++col)
            EXPECT_EQ(m->headerData(col, Qt::Horizontal, Qt::ToolTipRole).toString(), m->headerData(col, Qt::Horizontal).toString())
                << "a narrow column's caption told whole under the pointer";
        // The map turned round, from header to field. When a second field brings a header already
        // entered, the failure can name both fields that share it.
        QHash<QString, QString> field_of;  // header, the field under it
        for (auto h = headers.cbegin(); h != headers.cend(); ++h) {
            EXPECT_NE(h.value(), h.key()) << "a column headed by its field's name: " << h.key().toStdString();
            EXPECT_FALSE(h.value().isEmpty()) << h.key().toStdString();
            EXPECT_FALSE(field_of.contains(h.value()))
                << h.value().toStdString() << " heads " << field_of.value(h.value()).toStdString() << " and " << h.key().toStdString();
            field_of.insert(h.value(), h.key());
        }
    }
}

// A caller that names its fields has its captions over the columns, before those of the
// register window; a field it does not name has the window's caption.
TEST_F(PickLists, TheColumnsAreHeadedByTheCallersCaptions)
{
    registry_session s{QStringLiteral("t_")};
    ASSERT_TRUE(s.open(ctx.radioenv));
    pick_request request = s.pick_in(QStringLiteral("partner"), QStringLiteral("partnerid"), QStringLiteral("nev"));
    // Two fields are named by the caller. For partnerid its "Partner Id" stands against the
    // window's "Partner.id", which differs enough to tell whose caption won.
    request.captions = {{QStringLiteral("nev"), QStringLiteral("Név")}, {QStringLiteral("partnerid"), QStringLiteral("Partner Id")}};
    qev_valasztolista list(request, false);
    ASSERT_TRUE(list.loaded());
    const QAbstractItemModel* m = list.findChild<QTableView*>(QStringLiteral("gvl"))->model();
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c)
        headers << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_TRUE(headers.contains(QStringLiteral("Név")));
    EXPECT_TRUE(headers.contains(QStringLiteral("Partner Id")));
    EXPECT_FALSE(headers.contains(QStringLiteral("nev")));
    EXPECT_FALSE(headers.contains(QStringLiteral("partnerid")));
    EXPECT_FALSE(headers.contains(QStringLiteral("Partner.id"))) << "the window's caption over the caller's";
    EXPECT_TRUE(headers.contains(QStringLiteral("Partnerkód"))) << "a field the caller does not name";
}

TEST_F(PickLists, TheStationCodeBoxSeeksUnderTheShownCodesAndOkAnswersTheStation)
{
    registry_session s{QStringLiteral("t_")};
    ASSERT_TRUE(s.open(ctx.radioenv));
    // The call carries the owner, the network and the station to stand on; sites.at(1) is the one
    // with code "0002", which the code box shows at once.
    halozatsite_call call;
    call.container = s.container_path();
    call.pid_tulaj = owner;
    call.halozatid = net;
    call.siteid = sites.at(1);
    qev_halozatsite_valasztolista list(call);
    ASSERT_TRUE(list.loaded());
    EXPECT_EQ(list.findChild<QLineEdit*>(QStringLiteral("seek_akod"))->text(), QStringLiteral("0002"));
    // The list is never shown in this test, so isVisible() would be false for any box.
    // isVisibleTo() tells whether it would appear if the window were shown.
    EXPECT_FALSE(list.findChild<QCheckBox*>(QStringLiteral("cb_bazisfilter"))->isVisibleTo(&list));
    list.findChild<QLineEdit*>(QStringLiteral("seek_akod"))->setText(QStringLiteral("3"));
    // setText() does not leave the box, so the step is called directly. It pads "3" to "0003" and
    // moves the list to that station, whose key OK then answers.
    list.left_box(2);
    EXPECT_EQ(list.findChild<QLineEdit*>(QStringLiteral("seek_akod"))->text(), QStringLiteral("0003"));
    list.choose();
    EXPECT_EQ(list.valaszsiteid(), sites.at(2));
    s.close();
}

TEST_F(PickLists, TheTickListOpensAndItsTicksDeleteNothing)
{
    // The tick list as the user works it: the first row made current, Shift on the second
    // row's tick (both toggled), a right press on the third (nothing), Ok.
    int opened = 0;
    qsizetype ticked = 0;
    // Takes the place of the regular tick list. The window under test calls it by name inside
    // del_rightclick_main(), and it plays the user's part on a real dialog: it opens it, clicks,
    // presses Ok and hands back the chosen rows. It holds references to the counters of this test,
    // which is why TearDown() replaces it.
    shell::form_registry::instance().add_call(QStringLiteral("qev_premarker"), [&](QWidget* parent, const QVariantList& args) {
        ++opened;
        qev_premarker dlg(args.value(0).toString(), parent);
        dlg.show();
        QTableView* grid = dlg.grid();
        const auto press = [&](int row, int column, Qt::KeyboardModifiers mods) {
            // The click goes to the viewport, whose coordinates visualRect() uses; the middle of
            // the cell keeps clear of the grid lines.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, grid->visualRect(grid->model()->index(row, column)).center());
        };
        press(0, 1, Qt::NoModifier);
        // Column 0 holds the tick. With Shift the rows from the current one to this one are
        // toggled, rows 0 and 1, which makes the two ticks expected on the station page.
        press(1, 0, Qt::ShiftModifier);
        QTest::mouseClick(dlg.grid()->viewport(), Qt::RightButton, Qt::NoModifier, grid->visualRect(grid->model()->index(2, 0)).center());
        dlg.findChild<QPushButton*>(QStringLiteral("pb_ok"))->click();
        QVariantList rows;
        for (const QVariantMap& r : dlg.chosen())
            rows << r;
        ticked = rows.size();
        return QVariant(rows);
    });
    registry::qev_adatkarbantarto w;
    w.show();
    w.read_for_test(net, sites.at(2));
    auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("pgf"));
    // The list of the networks (network page) and of the network's stations (station page):
    // the user ticks rows and closes it; no operation takes the ticks, nothing is asked.
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        // setCurrentIndex() does not send this signal, so it is emitted by hand to follow a user's
        // click on the tab.
        Q_EMIT tabs->tabBarClicked(page);
        tabs->setCurrentIndex(page);
        rec.clear();
        opened = 0;
        ticked = 0;
        // A "yes" lies ready on purpose: if the window did ask to delete, the answer would allow
        // it and the counts below would fall.
        rec.answer_next(ui::id_yes);
        EXPECT_TRUE(w.del_rightclick_main());
        EXPECT_EQ(opened, 1);
        // The number is checked on the station page only, where three rows are there to press; the
        // network page lists a single network.
        if (page == 1) {
            EXPECT_EQ(ticked, 2) << "two stations were ticked";
        }
        EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 3);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 1);
        // The window still stands on the third station, the one it was opened with.
        EXPECT_EQ(w.sheet().osite.value(QStringLiteral("siteid")).toLongLong(), sites.at(2));
    }
}

TEST_F(PickLists, TheEmployeeListAnswersTheRowNumber)
{
    // The last members, 4 and 9, differ from the row numbers, so an answer taken from them would
    // be noticed.
    const QList<registry::employee_row> apartdolgsel{{QStringLiteral("Kiss Anna"), QStringLiteral("1; 2"), 4},
                                                     {QStringLiteral("Nagy Béla"), QString(), 9}};
    qev_partnerdolgozo_valasztolista list(apartdolgsel);
    list.findChild<QPushButton*>(QStringLiteral("pb_ok"))->click();
    // Ok with no row chosen answers 0, so the rows are counted from 1 in the answer.
    EXPECT_EQ(list.answer(), 0);
    list.list()->setCurrentRow(1);
    list.findChild<QPushButton*>(QStringLiteral("pb_ok"))->click();
    // The list counts from 0: its row 1 is the second employee and is answered as 2.
    EXPECT_EQ(list.answer(), 2);
    list.reject();
}

TEST_F(PickLists, TheTabularEditorWritesThroughItsRulesAndTheRegistryWindowReadsItAgain)
{
    registry::qev_adatkarbantarto w;
    w.show();
    w.read_for_test(net, sites.at(0));
    QWidget* opened = w.open_tabular_editor();
    ASSERT_NE(opened, nullptr);
    // The window hands the editor out as a plain QWidget, so it is cast back to reach its grids.
    auto* editor = static_cast<qev_quickedit*>(opened);
    QTableView* site_grid = editor->grid(QStringLiteral("site"));
    ASSERT_EQ(site_grid->model()->rowCount(), 3);
    // The editor opens on the station the registry window was showing, sites.at(0).
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("site_allomaskod"))->text(), QStringLiteral("0001"));
    QAbstractItemModel* m = site_grid->model();
    int name_col = -1, id_col = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Állomás név"))
            name_col = c;
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Site id"))
            id_col = c;
    }
    EXPECT_FALSE(m->flags(m->index(0, id_col)) & Qt::ItemIsEditable);
    // A text wider than the field is refused and the grid shows the stored name again.
    EXPECT_FALSE(m->setData(m->index(0, name_col), QString(300, u'x')));
    // The refused text of 300 characters leaves no trace in the grid; the next edit is short
    // enough and is written.
    EXPECT_EQ(m->data(m->index(0, name_col)).toString(), QStringLiteral("Állomás 0001"));
    EXPECT_TRUE(m->setData(m->index(0, name_col), QStringLiteral("Táblából")));
    // The registry window holds an unsaved edit: "Nem" keeps it, then a new edit and "Igen".
    w.findChild<QTabWidget*>(QStringLiteral("pgf"))->setCurrentIndex(1);
    w.findChild<QLineEdit*>(QStringLiteral("allomasnev"))->setText(QStringLiteral("Kézzel"));
    // Takes the typed text into the window's sheet without saving it. This is the unsaved edit
    // that closing the editor has to ask about.
    w.store();
    // Queued before close(), as the question comes up while the editor is closing.
    rec.answer_next(ui::id_no);
    editor->close();
    EXPECT_TRUE(rec.saw(QStringLiteral("Az adatlapon el nem mentett módosítások vannak!")));
    EXPECT_EQ(w.sheet().osite.value(QStringLiteral("allomasnev")).toString(), QStringLiteral("Kézzel"));

    // The editor is opened afresh, so its pointer and its model are fetched again; the column
    // number found earlier still holds for the same table.
    editor = static_cast<qev_quickedit*>(w.open_tabular_editor());
    m = editor->grid(QStringLiteral("site"))->model();
    EXPECT_TRUE(m->setData(m->index(0, name_col), QStringLiteral("Újra táblából")));
    rec.answer_next(ui::id_yes);
    editor->close();
    // "Igen" gives up the text typed by hand, and the window reads what the second editor wrote.
    EXPECT_EQ(w.sheet().osite.value(QStringLiteral("allomasnev")).toString(), QStringLiteral("Újra táblából"));
}

TEST_F(PickLists, WithoutTheSaveRightTheTabularEditorIsReadOnly)
{
    shell::dolgozo reader;
    // A worker with jog 1 may look but not save. The editor takes its rights from the worker it is
    // given and not from ctx.cur_user.
    reader.jog = 1;
    qev_quickedit editor(ctx.radioenv, reader, sites.at(0));
    ASSERT_TRUE(editor.opened());
    QAbstractItemModel* m = editor.grid(QStringLiteral("site"))->model();
    // Goes through all the columns, so not a single field of the station stays editable.
    for (int c = 0; c < m->columnCount(); ++c)
        EXPECT_FALSE(m->flags(m->index(0, c)) & Qt::ItemIsEditable);
    // The same network again: nothing to do.
    QTableView* nets = editor.grid(QStringLiteral("halozat"));
    // Row 0 is the only network and is already the current one. Moving to another cell of it
    // changes no network, and the editor says so instead of reading the stations again.
    nets->setCurrentIndex(nets->model()->index(0, 3));
    EXPECT_TRUE(rec.statuses().contains(msg_no_network_change));
}

// A number of the tabular editor's grids shows and is edited with every decimal of its field;
// one decimal more is refused with the field rule's text and the stored value stays.
TEST_F(PickLists, TheTabularEditorKeepsEveryDecimalOfANumber)
{
    // Written before the editor is opened, so the grid loads the value with its two decimals.
    ASSERT_TRUE(registry_db().exec(QStringLiteral("UPDATE site SET eovx = 650000.25 WHERE siteid = ?"), {sites.at(0)}));
    qev_quickedit editor(ctx.radioenv, ctx.cur_user, sites.at(0));
    QTableView* grid = shown_grid(editor, QStringLiteral("site"));
    ASSERT_NE(grid, nullptr);
    QAbstractItemModel* m = grid->model();
    const int column = column_of(m, QStringLiteral("Eov X"));
    ASSERT_GE(column, 0);
    const QModelIndex cell = m->index(0, column);
    // The text shown and the text edited are made by the delegate and not by the model, so the
    // checks need the delegate of this very cell.
    auto* cells = dynamic_cast<ui::field_delegate*>(grid->itemDelegateForIndex(cell));
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->cell_text(cell), QStringLiteral("650000.25"));
    // Reads the registry itself and not the grid, to see what an edit has really stored.
    const auto stored = [&] {
        auto q = registry_db().exec(QStringLiteral("SELECT eovx FROM site WHERE siteid = ?"), {sites.at(0)});
        return q && q->next() ? q->value(0).toString() : QString();
    };
    rec.clear();
    // With nullptr nothing is typed: the cell's editor is opened and its starting text handed
    // back. Closing it unchanged gives no message.
    EXPECT_EQ(qaltin::testing::edit_cell(grid, cell, nullptr), QStringLiteral("650000.25"));
    EXPECT_TRUE(rec.messages().isEmpty());
    const QString too_fine = QStringLiteral("650000.251");
    // 650000.251 has three decimals where the field takes two. It is refused whole, not rounded to
    // 650000.25 in silence, as the single message shows.
    qaltin::testing::edit_cell(grid, cell, &too_fine);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text,
              QStringLiteral("A(z) „Eov X” mező: legfeljebb 2 tizedesjegyet tartalmazhat, a(z) „650000.251” 3 tizedesjegyet tartalmaz."));
    EXPECT_EQ(stored(), QStringLiteral("650000.25"));
    const QString other = QStringLiteral("650000.5");
    qaltin::testing::edit_cell(grid, cell, &other);
    EXPECT_EQ(stored(), QStringLiteral("650000.5"));
    // Stored as 650000.5 but shown with the field's two decimals, so a zero is added for display
    // only.
    EXPECT_EQ(cells->cell_text(cell), QStringLiteral("650000.50"));
}

// The station's numbers that the exchange file carries with more decimals than the older
// registry kept: the site grid takes every decimal of them and refuses one more with the field
// rule's text, the stored value kept.
TEST_F(PickLists, TheTabularEditorTakesEveryDecimalTheExchangeFileCarries)
{
    qev_quickedit editor(ctx.radioenv, ctx.cur_user, sites.at(0));
    QTableView* grid = shown_grid(editor, QStringLiteral("site"));
    ASSERT_NE(grid, nullptr);
    // One field for each limit of 3, 5 and 2 decimals. The typed value uses them all and the
    // refused one has a single digit more; the last sample is negative, so the sign is seen not to
    // count as a digit.
    const struct {
        const char* field;
        const char* caption;
        const char* typed;
        const char* too_fine;
        const char* refusal;
    } cases[] = {
        {"heffatlag", "Heff", "47.253", "47.2531", "legfeljebb 3 tizedesjegyet tartalmazhat, a(z) „47.2531” 4 tizedesjegyet tartalmaz."},
        {"ci_hosszu", "Hosszú idejű C/I", "12.34567", "12.345671",
         "legfeljebb 5 tizedesjegyet tartalmazhat, a(z) „12.345671” 6 tizedesjegyet tartalmaz."},
        {"reclev_atlag", "Átlagos vételszint [dBW]", "-98.25", "-98.251",
         "legfeljebb 2 tizedesjegyet tartalmazhat, a(z) „-98.251” 3 tizedesjegyet tartalmaz."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const int column = column_of(grid->model(), QString::fromUtf8(c.caption));
        ASSERT_GE(column, 0);
        const QModelIndex cell = grid->model()->index(0, column);
        const auto stored = [&] {
            // A field name cannot be bound as a value in SQL, so it is put into the text; the
            // station's key is bound as usual.
            auto q = registry_db().exec(QStringLiteral("SELECT %1 FROM site WHERE siteid = ?").arg(QLatin1String(c.field)), {sites.at(0)});
            return q && q->next() ? q->value(0).toDouble() : -1e9;
        };
        // Cleared in each round, because exactly one message is expected after the refused value.
        rec.clear();
        const QString typed = QString::fromLatin1(c.typed), too_fine = QString::fromLatin1(c.too_fine);
        qaltin::testing::edit_cell(grid, cell, &typed);
        EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
        // Compared without tolerance: a value cut to fewer decimals, 47.25 for 47.253, would fail.
        EXPECT_EQ(stored(), typed.toDouble());
        qaltin::testing::edit_cell(grid, cell, &too_fine);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text,
                  QStringLiteral("A(z) „%1” mező: ").arg(QString::fromUtf8(c.caption)) + QString::fromUtf8(c.refusal));
        EXPECT_EQ(stored(), typed.toDouble());
    }
}

// A table of the tabular editor that another program renames while it is open: when its
// grid is read again the editor says which table it could not read, and the grid is empty.
TEST_F(PickLists, TheTabularEditorNamesATableItCannotRead)
{
    qev_quickedit editor(ctx.radioenv, ctx.cur_user, sites.at(0));
    ASSERT_TRUE(editor.opened());
    ASSERT_EQ(editor.grid(QStringLiteral("site"))->model()->rowCount(), 3);
    // Done past the editor, which has already read its three stations and learns of the change
    // only when it reads again.
    ASSERT_TRUE(registry_db().exec(QStringLiteral("ALTER TABLE site RENAME TO site_old")));
    rec.clear();
    // The click on this box makes the editor read the station grid again, which now meets the
    // missing table.
    editor.findChild<QCheckBox*>(QStringLiteral("cb_noleave_halozat"))->click();
    // The text ends with the colon because the reason of the failed read follows it.
    EXPECT_TRUE(rec.saw(QStringLiteral("A(z) site tábla nem olvasható: ")));
    EXPECT_EQ(editor.grid(QStringLiteral("site"))->model()->rowCount(), 0);
    // The table gets its name back, so the registry is whole again at the end of the test.
    ASSERT_TRUE(registry_db().exec(QStringLiteral("ALTER TABLE site_old RENAME TO site")));
}

}  // namespace

// The code columns name their status texts: the main window's bar shows the current
// column's while the grid has the focus, and a button's while it has.
TEST_F(PickLists, TheCodeColumnsAndButtonsShowTheirStatusTextsInTheMainWindow)
{
    ui::install_status_tips();
    // The texts appear in the main window's status bar and not in the list itself, so a main
    // window has to exist while the list is open.
    qaltin::testing::shown_main_window main(1366, 768);
    registry_session s{QStringLiteral("t_")};
    ASSERT_TRUE(s.open(ctx.radioenv));
    halozatsite_call call;
    call.container = s.container_path();
    call.pid_tulaj = owner;
    call.halozatid = net;
    call.siteid = sites.at(1);
    qev_halozatsite_valasztolista list(call);
    ASSERT_TRUE(list.loaded());
    list.show();
    // Widgets receive the focus only in the active window; without this the calls of setFocus()
    // below would change nothing in the bar.
    QApplication::setActiveWindow(&list);
    auto* grid = list.findChild<QTableView*>(QStringLiteral("gvl"));
    ASSERT_NE(grid, nullptr);
    const auto bar = [&] { return main.window()->statusBar()->currentMessage(); };
    // In the order of the first three columns, so that texts[c] belongs to column c.
    const QStringList texts = {QStringLiteral("Kapcsolódó állomás tulajdonosának partnerkódja"),
                               QStringLiteral("Kapcsolódó állomás hálózatkódja"), QStringLiteral("Kapcsolódó állomás állomáskódja")};
    list.findChild<QPushButton*>(QStringLiteral("pb_ok"))->setFocus();
    // The text is set by events that follow the change of focus, so they are processed before the
    // bar is read. The same holds after each step below.
    QApplication::processEvents();
    EXPECT_EQ(bar(), QStringLiteral("Ugrás a kiválasztott rekordra."));
    grid->setFocus();
    for (int c = 0; c < 3; ++c) {
        // The grid keeps the focus and only its current column changes, so the bar must follow the
        // cell and not just the widget.
        grid->setCurrentIndex(grid->model()->index(0, c));
        QApplication::processEvents();
        EXPECT_EQ(bar(), texts[c]) << c;
        EXPECT_FALSE(grid->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    }
    // Leaving the grid must replace the last column's text by the button's own.
    list.findChild<QPushButton*>(QStringLiteral("pb_esc"))->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(bar(), QStringLiteral("Kilépés az ablakból választás nélkül"));
    list.reject();
    s.close();
}
