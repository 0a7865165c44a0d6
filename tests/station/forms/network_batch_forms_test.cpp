// The dialogs of the network batch operations driven as a user drives them: the pair-change
// confirmation, the batch insert of a pair and a link, the merge's selection with its ticks,
// sort band and search; and the registry window running them from its menus and reading the
// network again. With QALTIN_SCREENSHOT_DIR set, each dialog is also saved there as a picture.

#include "station/batch/forms/frequency_batch_dialogs.h"
#include "station/batch/forms/qev_halozategybefuzo.h"
#include "station/forms/station_forms.h"
#include "station/registers/forms/register_frame_ui.h"
#include "station/registry/forms/cell_page.h"
#include "station/registry/forms/frequency_page.h"
#include "station/registry/forms/qev_adatkarbantarto.h"

#include "registry_sheet_env.h"
#include "forms/form_picture.h"

#include "shell/form_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;
using namespace qaltin::station::registry;

namespace {

using qaltin::testing::picture;

// Runs `drive` on the modal dialog of type T once it is open.
template <class T>
void when_open(std::function<void(T&)> drive)
{
    // Must be called before the call that opens the dialog, since that one blocks until the dialog
    // closes. Every 20 ms the active modal widget is looked at, and while it is not a T the
    // function queues itself again with a copy of `drive`. The tries have no limit, so the dialog
    // has to open.
    QTimer::singleShot(20, [drive] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()))
            drive(*d);
        else
            when_open<T>(drive);
    });
}

// Sends real key events instead of calling setText(), so the box handles the text as typed input.
// Selecting everything first makes the first key replace the old content, and taking the focus
// makes the box that had it run its handling for being left.
void type_into(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// One owner has two networks. The first holds a central and an outer station with one cell each,
// so a batch over it covers two cells and at most one link; the second holds a single station
// without a cell, to be merged in.
class BatchForms : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        ctx.cur_user.uid = 7;
        owner = insert(QStringLiteral("partner"), {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        net = insert(QStringLiteral("halozat"), {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner}, {"szolgalat", "3"}});
        other_net = insert(QStringLiteral("halozat"), {{"halozatkod", "000102"}, {"okiratszam", "OK-2"}, {"pid_tulaj", owner}});
        // Only this station has bandwidths. 5000 kHz lies above the 1000 kHz limit at which the
        // insert dialog ticks the continuous carrier.
        central = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Központ"},
                                                  {"txsavszkhz", 5000}, {"rxsavszkhz", 12.5}});
        outer = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0002"}, {"allomasnev", "Alsó"}});
        // Has the same station code as the central one, in the other network. After a merge the
        // two would clash, which forces a new code.
        moved = insert(QStringLiteral("site"), {{"halozatid", other_net}, {"allomaskod", "0001"}, {"allomasnev", "Máshol"}});
        c_central = insert(QStringLiteral("cella"), {{"siteid", central}, {"cellanev", "K"}, {"azimut", 10}});
        c_outer = insert(QStringLiteral("cella"), {{"siteid", outer}, {"cellanev", "B"}, {"azimut", 123.45}});
        // The selection table of the merge is created in this directory, so it has to exist
        // beforehand.
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("tmp")));
        rec.clear();
    }
    template <class T>
    static T* child(QWidget& w, const char* name)
    {
        // EXPECT and not ASSERT, because ASSERT macros need a void function. A missing child is
        // reported by name and the null pointer is still returned.
        auto* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    qint64 owner = 0, net = 0, other_net = 0, central = 0, outer = 0, moved = 0, c_central = 0, c_outer = 0;
};

}  // namespace

TEST_F(BatchForms, ThePairChangeDialogShowsTheListAndTakesTheNewPairAsTyped)
{
    pair_change change;
    change.form_oldtx = 450.1;
    change.form_oldrx = 460.1;
    // The fourth value of each row is the azimuth, shown in column 3 of the grid: 123.45 for the
    // second cell.
    change.cu_frekvaltas = {{QStringLiteral("0001"), QStringLiteral("Központ"), QStringLiteral("K"), 10, net, central, c_central, 1},
                            {QStringLiteral("0002"), QStringLiteral("Alsó"), QStringLiteral("B"), 123.45, net, outer, c_outer, 2}};
    // The dialog works on `change` itself and not on a copy, so the object must outlive it and the
    // typed values can be read from it while the dialog is still open.
    qev_halfrekmod_input dialog(change);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Frekvencia tömöges módosítása"));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    auto* grid = child<QTableView>(dialog, "gr_info");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Áll.kód"));
    EXPECT_EQ(grid->model()->index(1, 3).data().toString(), QStringLiteral("123.45"));
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    auto* old_tx = child<QLineEdit>(dialog, "Text1");
    EXPECT_TRUE(old_tx->isReadOnly());
    // Frequencies are shown with six decimals, so 450.1 becomes 450.100000.
    EXPECT_EQ(old_tx->text(), QStringLiteral("450.100000"));
    dialog.show();
    // A typed comma is the decimal point.
    type_into(child<QLineEdit>(dialog, "Text3"), QStringLiteral("123,5"));
    type_into(child<QLineEdit>(dialog, "Text4"), QStringLiteral("133,5"));
    // Both values are in the object before the OK button is pressed, and the old pair beside them
    // is untouched.
    EXPECT_DOUBLE_EQ(change.form_newtx, 123.5);
    EXPECT_DOUBLE_EQ(change.form_newrx, 133.5);
    EXPECT_DOUBLE_EQ(change.form_oldtx, 450.1);
    picture(dialog, QStringLiteral("qev_halfrekmod_input"));
    child<QPushButton>(dialog, "pb_ok")->click();
    // The result is 1 after OK and -1 after Escape.
    EXPECT_EQ(dialog.win_return(), 1);

    qev_halfrekmod_input cancelled(change);
    cancelled.show();
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    EXPECT_EQ(cancelled.win_return(), -1);
    // With null pointers run() returns 0, which differs from both outcomes of a dialog.
    EXPECT_EQ(qev_halfrekmod_input::run(nullptr, nullptr), 0);
}

TEST_F(BatchForms, TheBatchInsertDialogStartsFromTheStationAndRecordsTheTickedCells)
{
    // Gives one row per cell of the network, here two, and the dialog receives them as its list to
    // tick.
    auto cells = build_tmpcurfreqbatins(session.db(), net);
    ASSERT_TRUE(cells.ok());
    const freq_insert_tables tables{&session, QStringLiteral("frekvencia"), QStringLiteral("sitekapcsolat")};
    qev_halfrekins_input dialog(*cells, tables, 5000, 12.5);
    dialog.show();
    dialog.activateWindow();
    // Focus changes and QApplication::focusWidget() only work in the active window, and the checks
    // below depend on both.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Frekvencia és/vagy állomás kapcsolat tömöges rögzítése"));
    // The station's bandwidths, the exclusive usage, a continuous carrier above 1000 kHz.
    EXPECT_EQ(child<QLineEdit>(dialog, "tb_bw_tx")->text(), QStringLiteral("5000.00"));
    EXPECT_EQ(child<QComboBox>(dialog, "co_freq_usetype")->currentText(), QStringLiteral("1- Kizárólagos"));
    EXPECT_TRUE(child<QCheckBox>(dialog, "cb_folyamatosvivo")->isChecked());
    auto* central_box = child<QComboBox>(dialog, "co_ellensiteid");
    // No centre is preselected; the user has to choose one, and the refusal further down rests on
    // this.
    EXPECT_EQ(central_box->currentIndex(), -1);
    ASSERT_EQ(central_box->count(), 2);
    // The outer station comes first although its code is higher and it was inserted later, so
    // index 1 below is the central one.
    EXPECT_EQ(central_box->itemText(0), QStringLiteral("Alsó"));
    auto* grid = child<QTableView>(dialog, "grd_list");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(1, 4).data().toString(), QStringLiteral("123.45"));

    // The transmit frequency left: its duplex partner; "s" in the receive box: simplex.
    auto* tx = child<number_edit>(dialog, "tb_freq_tx");
    auto* rx = child<number_edit>(dialog, "tb_freq_rx");
    type_into(tx, QStringLiteral("148"));
    rx->setFocus();
    // Leaving the transmit box fills the receive box with the partner 4.6 higher: 148 gives 152.6.
    EXPECT_EQ(rx->text(), QStringLiteral("152.600000"));
    // The key is not entered as text; it copies the transmit frequency, so both boxes read 148.
    QTest::keyClick(rx, Qt::Key_S);
    EXPECT_EQ(rx->text(), QStringLiteral("148.000000"));
    // Restores the duplex pair, since the simplex value would otherwise be recorded below.
    type_into(rx, QStringLiteral("152,6"));
    // A press without a central station is refused and sends the user to the list.
    EXPECT_EQ(dialog.rogzit().code, -31);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs megadva a központi állomás!")));
    EXPECT_EQ(QApplication::focusWidget(), central_box);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia")), 0);

    // The centre chosen, the outer cell unticked: only the centre's cell gets the pair, and no link.
    central_box->setCurrentIndex(1);
    // Row 1 is the cell of the outer station, recognisable by the azimuth 123.45 checked above.
    grid->model()->setData(grid->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    picture(dialog, QStringLiteral("qev_halfrekins_input"));
    rec.clear();
    child<QPushButton>(dialog, "pb_ok")->click();
    // The centre does not get a link to itself, so with only its own cell ticked the number of
    // links is 0.
    EXPECT_TRUE(rec.saw(QStringLiteral("Rögzített frekvencia rekordok száma: 1\r\nRögzített állomás kapcsolatok száma: 0")));
    // The bandwidth is typed in kHz and stored multiplied by 1000: 5000.00 in the box is 5000000
    // in the row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia WHERE cellaid = ? AND txsavsz = 5000000"), {c_central}), 1);
    EXPECT_TRUE(dialog.isVisible());  // open for the next batch
    // Without the frequency tick its group is hidden and only the link is recorded.
    child<QCheckBox>(dialog, "cb_ins_freq")->click();
    EXPECT_TRUE(child<QGroupBox>(dialog, "cont_freq")->isHidden());
    grid->model()->setData(grid->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    rec.clear();
    // With both cells ticked again there is one link, from the outer station to the centre. The
    // link does not depend on the frequency part, whose row count stays at 1.
    EXPECT_EQ(dialog.rogzit().links, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ? AND ellensiteid = ?"), {outer, central}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia")), 1);
}

TEST_F(BatchForms, TheMergeDialogTicksSortsSearchesAndHandsOverTheChoice)
{
    registry_sheet s(session);
    s.database_read(net, central);
    // The table holds one row per network, not per station: the data has three stations and the
    // grid shows two rows.
    auto table = xf_select_halozat(s, root + QStringLiteral("tmp"), true);
    ASSERT_TRUE(table.ok());
    // The tick is set in the table before it is loaded, because the selection takes its first
    // ticks from the `aktiv` column.
    ASSERT_TRUE(table->db.exec(QStringLiteral("UPDATE ") + db::quote_identifier(table->table) + QStringLiteral(" SET aktiv = 1 WHERE halozatid = ?"),
                               {net}));
    halo_osszefuzo_kozos merge;
    merge.partnerkod = QStringLiteral("000017");
    merge.halozatkod = QStringLiteral("000101");
    merge.okiratszam = QStringLiteral("OK-1");
    merge.halozatid = net;
    auto selection = merge_selection::load(table->db, table->table, table->captions);
    ASSERT_TRUE(selection.ok());
    // The selection is moved into the dialog and from here on reached through dialog.selection();
    // `merge` stays outside and receives the choice when OK is pressed.
    qev_halozategybefuzo dialog(merge, std::move(*selection));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Hálózatok összöfűzése"));
    EXPECT_EQ(child<QLineEdit>(dialog, "hkod")->text(), QStringLiteral("000101"));
    EXPECT_EQ(child<QLineEdit>(dialog, "indextags")->text(), QStringLiteral("Part.kód + Hál.kód"));
    EXPECT_EQ(child<QLineEdit>(dialog, "nSelRec")->text(), QStringLiteral("1"));
    EXPECT_TRUE(child<QCheckBox>(dialog, "cb_DelSourceRec")->isChecked());
    EXPECT_TRUE(child<QWidget>(dialog, "rb_ujrasorszamozas_10")->isHidden());
    auto* grid = child<QTableView>(dialog, "gr_xf");
    QAbstractItemModel* m = grid->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Aktív"));
    // The current network's row is ticked and green; the other white until ticked.
    EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The colour is read from column 3 to show that a tick colours the row and not just its own
    // cell.
    EXPECT_EQ(m->index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
    EXPECT_EQ(m->index(1, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
    // Only the first column can be ticked; other cells merely follow it.
    EXPECT_EQ(m->flags(m->index(1, 3)) & Qt::ItemIsUserCheckable, Qt::NoItemFlags);
    ASSERT_TRUE(m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(m->index(1, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
    // The counter follows the tick at once, from 1 to 2.
    EXPECT_EQ(child<QLineEdit>(dialog, "nSelRec")->text(), QStringLiteral("2"));

    // A click on the band over "Állomás neve" orders by it; the search finds a part of a name.
    const int name_column = dialog.selection().list().field_index(QStringLiteral("allomasnev"));
    dialog.strip_click(name_column, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(child<QLineEdit>(dialog, "indextags")->text(), QStringLiteral("Állomás neve"));
    EXPECT_EQ(m->headerData(name_column, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(m->index(0, name_column).data().toString(), QStringLiteral("Központ"));
    auto* search = child<QLineEdit>(dialog, "searchstring");
    search->clear();
    QTest::keyClicks(search, QStringLiteral("shol"));
    // The grid is sorted, so its row numbers need not match the stored ones; value() is asked with
    // the stored row of the current line.
    EXPECT_EQ(dialog.selection().list().value(dialog.current_stored(), name_column).toString(), QStringLiteral("Máshol"));
    QTest::keyClicks(search, QStringLiteral("xyz"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem található ilyen kezdetű kifejezés!")));
    // A search without a match reports it on the status line and leaves the current row where the
    // last match put it.
    EXPECT_EQ(dialog.selection().list().value(dialog.current_stored(), name_column).toString(), QStringLiteral("Máshol"));
    // The partner code box writes its number in six digits when it is left.
    type_into(child<QLineEdit>(dialog, "pkod"), QStringLiteral("17"));
    // Moving the focus away is what triggers the padding, so the check has to come after it.
    child<QLineEdit>(dialog, "hkod")->setFocus();
    EXPECT_EQ(child<QLineEdit>(dialog, "pkod")->text(), QStringLiteral("000017"));
    picture(dialog, QStringLiteral("qev_halozategybefuzo"));

    child<QPushButton>(dialog, "pb_ok")->click();
    EXPECT_EQ(dialog.wreturn(), 2);
    // The current network stands first and the one to be merged into it follows.
    EXPECT_EQ(merge.a_aktivhalozatid, (QList<qint64>{net, other_net}));
    EXPECT_EQ(merge.ujrasorszamozas, 1);
    EXPECT_TRUE(merge.delsourcerec);

    // Closing leaves the object as it was.
    halo_osszefuzo_kozos untouched;
    // Queued before run(), which returns only when the dialog is closed. Escape gives -1 and the
    // list of networks stays empty.
    when_open<qev_halozategybefuzo>([](qev_halozategybefuzo& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(qev_halozategybefuzo::run(untouched, *table, nullptr), -1);
    EXPECT_TRUE(untouched.a_aktivhalozatid.isEmpty());
    // Both dialogs above use this table, so it is closed after the last of them.
    xf_dbc_close(*table);
}

TEST_F(BatchForms, TheRegistryWindowChangesAPairAndMergesNetworksThroughItsMenusAndReadsThemAgain)
{
    // The merge is called by its name in the form registry further down, so the forms have to be
    // registered first.
    station::register_forms();
    // The same pair is stored on a cell of each station. The change therefore reports 2 rows,
    // while the sheet of the central station shows only its own.
    const qint64 f1 = insert(QStringLiteral("frekvencia"), {{"cellaid", c_central}, {"afr", 450.1}, {"vfr", 460.1}});
    insert(QStringLiteral("frekvencia"), {{"cellaid", c_outer}, {"afr", 450.1}, {"vfr", 460.1}});
    session.close();
    auto w = std::make_unique<qev_adatkarbantarto>();
    w->show();
    w->read_for_test(net, central);
    frequency_page& freqs = w->cells().frequencies();
    EXPECT_TRUE(freqs.menu_enabled(5));
    ASSERT_EQ(w->sheet().frequencies.size(), 1);

    // The driver is queued first because menu_bar() opens the dialog and comes back after it was
    // closed; the checks can then follow without waiting.
    when_open<qev_halfrekmod_input>([](qev_halfrekmod_input& d) {
        EXPECT_EQ(d.findChild<QTableView*>(QStringLiteral("gr_info"))->model()->rowCount(), 2);
        type_into(d.findChild<QLineEdit*>(QStringLiteral("Text3")), QStringLiteral("451,2"));
        type_into(d.findChild<QLineEdit*>(QStringLiteral("Text4")), QStringLiteral("461,2"));
        d.findChild<QPushButton*>(QStringLiteral("pb_ok"))->click();
    });
    freqs.menu_bar(5, 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("2 db frekvencia bejegyzést módosítottam.")));
    ASSERT_EQ(w->sheet().frequencies.size(), 1);
    // The id is unchanged, so the row was updated in place and not deleted and inserted again.
    EXPECT_EQ(w->sheet().frequencies[0].id(QStringLiteral("frid")), f1);
    EXPECT_DOUBLE_EQ(w->sheet().frequencies[0].values.value(QStringLiteral("afr")).toDouble(), 451.2);

    // The merge is the window's registered form; the other network is ticked in the dialog.
    ASSERT_TRUE(shell::form_registry::instance().has(QStringLiteral("halozat_osszefuzes")));
    when_open<qev_halozategybefuzo>([](qev_halozategybefuzo& d) {
        QAbstractItemModel* m = d.findChild<QTableView*>(QStringLiteral("gr_xf"))->model();
        // Ticks each row without looking which one is the current network; setting an existing
        // tick again does no harm.
        for (int r = 0; r < m->rowCount(); ++r)
            m->setData(m->index(r, 0), Qt::Checked, Qt::CheckStateRole);
        d.findChild<QPushButton*>(QStringLiteral("pb_ok"))->click();
    });
    rec.clear();
    shell::form_registry::instance().call(QStringLiteral("halozat_osszefuzes"), w.get(), {});
    // Only the station of the other network moves, so the total is 1 although two networks were
    // ticked.
    EXPECT_TRUE(rec.saw(QStringLiteral("Összesen 1 db állomás.")));
    // The fixture's session was closed before the window opened, so the result is read through a
    // connection of its own.
    auto db = registry_db();
    auto q = db.exec(QStringLiteral("SELECT allomaskod FROM site WHERE halozatid = ? ORDER BY rowid"), {net});
    QStringList codes;
    while (q && q->next())
        codes << q->value(0).toString();
    // In rowid order these are the central, the outer and the moved station. The moved one came
    // with 0001, which is taken here, and received 0003, the next after the highest code.
    EXPECT_EQ(codes, (QStringList{"0001", "0002", "0003"}));
    qaltin::testing::expect_no_orphans(db);
    // After the merge and the new reading the window still stands on the same network and station.
    EXPECT_EQ(w->sheet().ohalozat.value(QStringLiteral("halozatid")).toLongLong(), net);
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("siteid")).toLongLong(), central);
}

TEST_F(BatchForms, TheWindowsBatchInsertAsksBeforeDroppingUnsavedEditsAndShowsTheNewRows)
{
    session.close();
    auto w = std::make_unique<qev_adatkarbantarto>();
    w->show();
    w->read_for_test(net, central);
    frequency_page& freqs = w->cells().frequencies();
    ASSERT_TRUE(freqs.menu_enabled(5));
    // Brings the page with the name box to the front; the text set there is the unsaved edit the
    // window must ask about.
    w->findChild<QTabWidget*>(QStringLiteral("pgf"))->setCurrentIndex(1);
    auto* name = w->findChild<QLineEdit*>(QStringLiteral("allomasnev"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("Átírt"));
    // "Nem": the edit stays and no dialog opens.
    rec.answer_next(ui::id_no);
    // The second argument picks the operation: -1 starts the batch insert, while 0 in the test
    // above starts the pair change.
    freqs.menu_bar(5, -1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Az adatlapon el nem mentett módosítások vannak!")));
    // The sheet already holds the typed name, so an edit counts as unsaved as soon as it is in the
    // box.
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("allomasnev")).toString(), QStringLiteral("Átírt"));

    // "Igen": the dialog records a pair for both cells and a link, and the window shows them.
    rec.clear();
    rec.answer_next(ui::id_yes);
    // Captured by reference, which is sound because the lambda runs inside menu_bar(), while this
    // variable is alive.
    int cells_listed = 0;
    when_open<qev_halfrekins_input>([&cells_listed](qev_halfrekins_input& d) {
        cells_listed = d.findChild<QTableView*>(QStringLiteral("grd_list"))->model()->rowCount();
        type_into(d.findChild<QLineEdit*>(QStringLiteral("tb_freq_tx")), QStringLiteral("450,1"));
        type_into(d.findChild<QLineEdit*>(QStringLiteral("tb_freq_rx")), QStringLiteral("460,1"));
        auto* centre = d.findChild<QComboBox*>(QStringLiteral("co_ellensiteid"));
        // Chosen by name, so the order of the list does not matter.
        centre->setCurrentIndex(centre->findText(QStringLiteral("Központ")));
        d.findChild<QPushButton*>(QStringLiteral("pb_ok"))->click();
        // OK records the batch but leaves the dialog open for another one. Without this click
        // menu_bar() would not return.
        d.findChild<QPushButton*>(QStringLiteral("pb_esc"))->click();
    });
    freqs.menu_bar(5, -1);
    EXPECT_EQ(cells_listed, 2);
    EXPECT_TRUE(rec.saw(QStringLiteral("Rögzített frekvencia rekordok száma: 2\r\nRögzített állomás kapcsolatok száma: 1")));
    // The yes dropped the edit, so the stored name is back after the new reading.
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("allomasnev")).toString(), QStringLiteral("Központ"));
    ASSERT_EQ(w->sheet().frequencies.size(), 1);
    EXPECT_DOUBLE_EQ(w->sheet().frequencies[0].values.value(QStringLiteral("vfr")).toDouble(), 460.1);
    // The link is stored with the outer station as its owner, so that station has to be read to
    // see it.
    w->read_for_test(net, outer);
    ASSERT_EQ(w->sheet().links.size(), 1);
    EXPECT_EQ(w->sheet().links[0].id(QStringLiteral("ellen_sid")), central);
}
