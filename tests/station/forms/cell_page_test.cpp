// The registry window's cell page and the station page's tariff container through their
// controls: the grid's new cell, menu and right clicks, the power boxes and their right
// clicks, the antenna menu, the copy of a cell to another station with the window moving
// there, the operating period's checks and the effective-height button.

#include "station/registry/forms/cell_page.h"
#include "station/registry/forms/qev_adatkarbantarto.h"
#include "station/registry/forms/sheet_models.h"
#include "station/registry/forms/station_tariff.h"

#include "registry_test_env.h"

#include "common/cell_editing.h"

#include "platform/ui/field_delegate.h"

#include "shell/form_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::registry;
using qaltin::station::number_edit;

namespace {

// Each test starts from one network with two stations: the first has two cells, two effective
// heights and an antenna with a pattern, the second has neither cells nor heights and serves as
// the copy's target. The keys kept in the members let the tests reload the window or query the
// tables directly.
class CellPage : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        ctx.cur_user.uid = 7;
        station::registry_session s{QStringLiteral("t_")};
        // A fatal assertion in SetUp keeps the test body from running, so no test works on a
        // half-filled registry.
        ASSERT_TRUE(s.open(ctx.radioenv));
        const auto put = [&](const char* table, std::initializer_list<std::pair<const char*, QVariant>> values) {
            return qaltin::testing::put_row(s, table, values);
        };
        // The rows go in from owner to dependent, because each put answers the key that the next
        // rows refer to.
        const qint64 owner = put("partner", {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        net = put("halozat", {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner}, {"szolgalat", "3"}, {"alszolgalat", "531"}});
        // The stored average of 47.25 is the mean of the two heights below, (40 + 54.5) / 2.
        site = put("site", {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Kékestető"}, {"darabszam", 1}, {"heffatlag", 47.25}});
        target = put("site", {{"halozatid", net}, {"allomaskod", "0002"}, {"allomasnev", "Galyatető"}, {"heffatlag", -999}});
        put("siteheff", {{"siteid", site}, {"irany", 0}, {"heff", 40}});
        put("siteheff", {{"siteid", site}, {"irany", 180}, {"heff", 54.5}});
        // The pattern holds attenuations by direction: nothing at 0, 3 at both sides and 10 at the
        // back. The ERP by direction and the average ERP are checked against these four points.
        for (const auto& [irany, csill] : {std::pair{0, 0}, std::pair{90, 3}, std::pair{180, 10}, std::pair{270, 3}})
            put("antennairkar", {{"irkarid", 40}, {"irany", irany}, {"csill", csill}});
        // The two antennas differ in gain by 3 and only the panel has rel_dbd set, so a change
        // between them shows both in the ERP value and in its label, ERP or EIRP.
        panel = put("antenna", {{"nev", "Panel"}, {"tipus", "K7"}, {"nyereseg", 12}, {"rel_dbd", true}, {"polar", "H"}, {"irkarid_hor", 40}});
        rod = put("antenna", {{"nev", "Rúd"}, {"nyereseg", 15}, {"polar", "V"}});
        // The values agree with each other: ERP is power less the total transmit loss, 32 - 12 =
        // 20. The receive total starts at -12.
        first = put("cella", {{"siteid", site}, {"cellanev", "Észak"}, {"antid", panel}, {"azimut", 0}, {"pado", 32}, {"erp", 20},
                              {"txcsill", 12}, {"rxcsill", -12}, {"hant", 40}, {"polar", "H"}});
        // This cell has no antenna, and -999.99 stands for a power that is not given.
        second = put("cella", {{"siteid", site}, {"cellanev", "Dél"}, {"azimut", 180}, {"pado", -999.99}, {"erp", -999.99}, {"hant", 25}});
        put("frekvencia", {{"cellaid", first}, {"afr", 150.0}, {"vfr", 154.6}});
        put("frekvencia", {{"cellaid", second}, {"afr", 0.0}, {"vfr", 0.0}});
        s.close();
        rec.clear();
    }
    // Shows the window, loads the first station and turns to the tab with index 2, the cell page.
    // A test about the station page has to switch the tab itself.
    std::unique_ptr<qev_adatkarbantarto> open()
    {
        auto w = std::make_unique<qev_adatkarbantarto>();
        w->show();
        w->read_for_test(net, site);
        w->findChild<QTabWidget*>(QStringLiteral("pgf"))->setCurrentIndex(2);
        return w;
    }
    // The check is an EXPECT because a fatal assertion cannot be used in a function that returns a
    // value; the streamed name tells which box was not found.
    static number_edit* box(qev_adatkarbantarto& w, const char* name)
    {
        auto* e = w.findChild<number_edit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    // Stands for typing a value and leaving the box. The left_box signal is what sets off the
    // recalculation of the other power boxes, so setting the value alone would not be enough.
    static void leave(qev_adatkarbantarto& w, const char* name, double value)
    {
        number_edit* e = box(w, name);
        e->set_value(value);
        Q_EMIT e->left_box();
    }
    // Reads the text and not the stored value, so the checks see what the user sees, rounded as
    // displayed.
    static double shown(qev_adatkarbantarto& w, const char* name) { return box(w, name)->text().toDouble(); }
    static sheet_grid* cells(qev_adatkarbantarto& w) { return w.findChild<sheet_grid*>(QStringLiteral("grd_cella")); }
    static QTableView* directions(qev_adatkarbantarto& w) { return w.findChild<QTableView*>(QStringLiteral("grd_tmptorony")); }
    // Reads the database and not the sheet, and answers -1 when the query fails, so that it cannot
    // pass for a count of 0.
    qint64 count_rows(const QString& sql) const
    {
        auto q = registry_db().exec(sql);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    // Keys of the seeded rows, filled anew by SetUp for each test.
    qint64 net = 0, site = 0, target = 0, panel = 0, rod = 0, first = 0, second = 0;
};

}  // namespace

TEST_F(CellPage, AnotherCellShowsItsBoxesTableAndFrequency)
{
    auto w = open();
    sheet_grid* grid = cells(*w);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("oantenna_nev"))->text(), QStringLiteral("Panel"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lb_erp"))->text(), QStringLiteral("ERP:"));
    // The average is taken in watts, not in decibels. 20 dBW is 100 W, and the pattern's 0, 3, 10
    // and 3 dB give 100, 50.12, 10 and 50.12 W, whose mean is 52.559.
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("erpatlag"))->text(), QStringLiteral("52.559"));
    // Two heights: the directions 0 and 180, the main direction flagged on 0.
    QAbstractItemModel* table = directions(*w)->model();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The row for 180: its height 54.5 is shown as a whole number, and its ERP is the cell's 20
    // less the pattern's 10.
    EXPECT_EQ(table->index(1, 2).data().toString(), QStringLiteral("55"));
    EXPECT_EQ(table->index(1, 3).data().toString(), QStringLiteral("10.00"));
    EXPECT_NE(table->index(1, 4).data().toString(), QStringLiteral("?frq?"));

    // Making another row current must refill everything that depends on the cell: the boxes, the
    // antenna name, the label, the direction table and the frequency. With no antenna the label
    // falls back to EIRP.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    EXPECT_EQ(w->sheet().ocella.value(QStringLiteral("cellanev")).toString(), QStringLiteral("Dél"));
    EXPECT_DOUBLE_EQ(shown(*w, "pado"), -999.99);
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("oantenna_nev"))->text(), QString());
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lb_erp"))->text(), QStringLiteral("EIRP:"));
    // The cell's own frequency (none): the distance has no frequency; no ERP: "---".
    ASSERT_EQ(table->rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(table->index(r, 4).data().toString(), QStringLiteral("---"));
    EXPECT_DOUBLE_EQ(w->sheet().otmpfr.value(QStringLiteral("afr")).toDouble(), 0);
    // Going back shows that the working frequency follows the current cell both ways, 0 for the
    // second cell and 150 for the first.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    EXPECT_DOUBLE_EQ(w->sheet().otmpfr.value(QStringLiteral("afr")).toDouble(), 150);
}

TEST_F(CellPage, TheGridsNewCellMenuAndRightClicks)
{
    auto w = open();
    cell_page& page = w->cells();
    EXPECT_FALSE(page.cell_menu_enabled(5));  // no station pick list installed
    // Having a chooser installed is enough to enable the two entries; its answer does not matter
    // here, as neither entry is run.
    page.set_station_chooser([](const QString&) { return qint64(-1); });
    EXPECT_TRUE(page.cell_menu_enabled(5));
    EXPECT_TRUE(page.cell_menu_enabled(6));
    // The first cell is current, so it is the one copied. The copy gets -1 in the key column until
    // it is saved, and being current it turns entries 5 and 6 off although the chooser is still
    // installed.
    page.add_cell();
    sheet_grid* grid = cells(*w);
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->index(2, 0).data().toString(), QStringLiteral("Copy_Észak"));
    EXPECT_EQ(grid->model()->index(2, 7).data().toString(), QStringLiteral("-1"));
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_FALSE(page.cell_menu_enabled(5));
    EXPECT_FALSE(page.cell_menu_enabled(6));
    // The copy's colour is entry 2, only in the columns up to the polarisation.
    EXPECT_EQ(grid->model()->index(2, 4).data(Qt::BackgroundRole).value<QColor>(), QColor(128, 255, 255));
    EXPECT_FALSE(grid->model()->index(2, 6).data(Qt::BackgroundRole).isValid());

    // A right click in the azimuth column turns the direction round, here from 0 to 180. It also
    // makes the clicked row current, which was the copy's row before.
    page.grid_right_click(0, 2);
    EXPECT_DOUBLE_EQ(grid->model()->index(0, 2).data(Qt::EditRole).toDouble(), 180);
    EXPECT_EQ(w->sheet().ocella.value(QStringLiteral("cellanev")).toString(), QStringLiteral("Észak"));
    // The table follows the reversed azimuth: 180 is the main direction now.
    EXPECT_EQ(directions(*w)->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // Polarisation: "F" and "X" refused with the rule's message, lower case taken upper, empty kept.
    QAbstractItemModel* m = grid->model();
    // The values go straight to the model, so the refusal has to come from setData itself and not
    // from an editor.
    for (const char* bad : {"F", "X"}) {
        rec.clear();
        EXPECT_FALSE(m->setData(m->index(1, 4), QString::fromLatin1(bad), Qt::EditRole));
        EXPECT_TRUE(rec.saw(QStringLiteral("Helytelenül megadott antenna polarizáció!")));
    }
    EXPECT_TRUE(m->setData(m->index(1, 4), QStringLiteral("cl"), Qt::EditRole));
    EXPECT_EQ(m->index(1, 4).data().toString(), QStringLiteral("CL"));
    EXPECT_TRUE(m->setData(m->index(1, 4), QString(), Qt::EditRole));

    // The answer is queued before the menu call because the delete asks for confirmation. Row 1 is
    // made current first, so the second cell is removed and the first one and the copy remain.
    rec.answer_next(ui::id_yes);
    grid->setCurrentIndex(m->index(1, 0));
    page.cell_menu_bar(3);
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(w->findChild<sheet_grid*>(QStringLiteral("grd_freki"))->model()->rowCount(), 1);
}

// A double click below the rows copies the current cell: the copy is listed after the cells
// before it and is current, so that what is typed next changes the copy, not its original.
TEST_F(CellPage, TheCopyOfACellIsCurrentAndListedLast)
{
    auto w = open();
    sheet_grid* grid = cells(*w);
    QAbstractItemModel* m = grid->model();
    const struct {
        int rows;
        const char* copy;
        const char* id;
    } copies[] = {{3, "Copy_Észak", "-1"}, {4, "Copy_Copy_Észak", "-2"}};
    // Each double click copies the cell that is current at that moment, which after the first
    // round is the copy itself. That is why the second name carries the prefix twice and the
    // temporary keys count down from -1 to -2.
    for (const auto& c : copies) {
        SCOPED_TRACE(c.copy);
        grid->on_empty_double_click();
        ASSERT_EQ(m->rowCount(), c.rows);
        const int last = c.rows - 1;
        EXPECT_EQ(m->index(last, 0).data().toString(), QString::fromUtf8(c.copy));
        EXPECT_EQ(m->index(last, 7).data().toString(), QString::fromLatin1(c.id));
        EXPECT_EQ(grid->currentIndex().row(), last);
        EXPECT_EQ(w->sheet().ocella.value(QStringLiteral("cellanev")).toString(), QString::fromUtf8(c.copy));
        EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("Észak"));
    }
    // The row is taken from the grid's current index and not written as 3, so the edit lands where
    // the user's typing would. The original and the first copy must keep their names.
    ASSERT_TRUE(m->setData(m->index(grid->currentIndex().row(), 0), QStringLiteral("Nyugat")));
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("Észak"));
    EXPECT_EQ(m->index(2, 0).data().toString(), QStringLiteral("Copy_Észak"));
    EXPECT_EQ(m->index(3, 0).data().toString(), QStringLiteral("Nyugat"));
}

// The antenna height the exchange file carries with three decimals: the grid's cell takes as
// many, refuses a fourth with the field rule's text and keeps what it held, still takes a
// height typed with one decimal, and what it took is saved and shown again with every digit.
TEST_F(CellPage, TheHeightCellTakesThreeDecimalsAndRefusesAFourth)
{
    auto w = open();
    sheet_grid* grid = cells(*w);
    const QModelIndex cell = grid->model()->index(0, 1);
    ASSERT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Hant"));
    // The text is asked from the delegate because the fixed three decimals are its formatting: the
    // stored 40 is shown as 40.000.
    auto* delegate = dynamic_cast<ui::field_delegate*>(grid->itemDelegateForIndex(cell));
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->cell_text(cell), QStringLiteral("40.000"));
    // The cases run in order on one cell, so a refused entry must leave the value of the case
    // before it: 12,3456 leaves 12.345, and 0.0001 leaves -99.999. Reordering the rows changes the
    // expected texts.
    const struct {
        const char* typed;
        const char* shown;  // what the cell holds afterwards
        bool refused;
    } cases[] = {
        {"12.345", "12.345", false}, {"12,3456", "12.345", true}, {"999.999", "999.999", false},
        {"7.5", "7.500", false},     {"-99.999", "-99.999", false}, {"0.0001", "-99.999", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        rec.clear();
        const QString typed = QString::fromLatin1(c.typed);
        qaltin::testing::edit_cell(grid, cell, &typed);
        if (c.refused) {
            ASSERT_EQ(rec.messages().size(), 1);
            // The message quotes the number with a decimal point even where a comma was typed,
            // hence the replacement in the expected text.
            EXPECT_EQ(rec.messages()[0].text,
                      QStringLiteral("A(z) „Hant” mező: legfeljebb 3 tizedesjegyet tartalmazhat, a(z) „%1” 4 tizedesjegyet tartalmaz.")
                          .arg(QString(typed).replace(u',', u'.')));
        } else {
            EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
        }
        EXPECT_EQ(delegate->cell_text(cell), QString::fromLatin1(c.shown));
    }
    // The cases ended on -99.999, so a value with three decimals is entered again before the save.
    const QString kept = QStringLiteral("12.345");
    qaltin::testing::edit_cell(grid, cell, &kept);
    rec.clear();
    w->adatmentes();
    EXPECT_TRUE(rec.saw(QStringLiteral("Állomás cella adatai mentve.")));
    auto q = registry_db().exec(QStringLiteral("SELECT hant FROM cella WHERE cellaid = ?"), {first});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toDouble(), 12.345);
    w->read_for_test(net, site);
    // Index and delegate are fetched again, since a model index must not be kept across a reload.
    const QModelIndex again = cells(*w)->model()->index(0, 1);
    auto* shown_again = dynamic_cast<ui::field_delegate*>(cells(*w)->itemDelegateForIndex(again));
    ASSERT_NE(shown_again, nullptr);
    EXPECT_EQ(shown_again->cell_text(again), QStringLiteral("12.345"));
}

TEST_F(CellPage, ThePowerBoxesKeepTheChain)
{
    auto w = open();
    // ERP is power less the total transmit loss, 20 - 12 = 8. The steps that follow build on each
    // other, so each expected value depends on all the earlier ones.
    leave(*w, "pado", 20);
    EXPECT_DOUBLE_EQ(shown(*w, "erp"), 8);
    // The extra transmit loss of 1.5 raises the total from 12 to 13.5 and lowers the ERP from 8 to
    // 6.5.
    leave(*w, "txdszcsill", 1.5);
    EXPECT_DOUBLE_EQ(shown(*w, "txcsill"), 13.5);
    EXPECT_DOUBLE_EQ(shown(*w, "erp"), 6.5);
    // The cable loss counts in both directions: the receive total goes from -12 to -11 and the ERP
    // from 6.5 to 5.5. The 1.5 before it was transmit only and is not in the receive total.
    leave(*w, "kabelcsill", 1);
    EXPECT_DOUBLE_EQ(shown(*w, "rxcsill"), -11);
    EXPECT_DOUBLE_EQ(shown(*w, "erp"), 5.5);
    // The pattern has no attenuation at 0, so the table's first row shows the cell's full ERP.
    EXPECT_EQ(directions(*w)->model()->index(0, 3).data().toString(), QStringLiteral("5.50"));
    // The power labels open the power conversion with the box's value in dBW.
    QVariantList conversion;
    // A handler registered under the conversion window's name catches the arguments, so the test
    // sees what would be passed without opening that window.
    shell::form_registry::instance().add(QStringLiteral("w_dbw_atszamito"),
                                         [&](QWidget*, const QVariantList& args) { conversion = args; });
    Q_EMIT w->findChild<station::clickable_label*>(QStringLiteral("lb_erp"))->clicked();
    EXPECT_EQ(conversion, (QVariantList{5.5, QStringLiteral("dBW")}));
    Q_EMIT w->findChild<station::clickable_label*>(QStringLiteral("lb_pado"))->clicked();
    EXPECT_EQ(conversion, (QVariantList{20.0, QStringLiteral("dBW")}));
    // The right click on the total: power - ERP, and the next change counts from it.
    Q_EMIT box(*w, "txcsill")->customContextMenuRequested({});
    EXPECT_DOUBLE_EQ(shown(*w, "txcsill"), 14.5);
    // An ERP of -500 is taken as not given: both power and ERP go to -999.99, and the average
    // shows 0.000.
    leave(*w, "erp", -500);
    for (const char* f : {"pado", "erp"})
        EXPECT_DOUBLE_EQ(shown(*w, f), -999.99) << f;
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("erpatlag"))->text(), QStringLiteral("0.000"));

    // The antenna menu: another antenna by its register's answer, then unlinking.
    w->cells().set_antenna_register([&](const QString& mode, qint64) { return mode == u"NEWANT" ? rod : qint64(0); });
    // The losses outlive the missing power: 30 less the total of 14.5 gives 15.5.
    leave(*w, "pado", 30);
    EXPECT_DOUBLE_EQ(shown(*w, "erp"), 15.5);
    // The new antenna changes the ERP by the difference of the gains, 15 - 12 = 3, so 15.5 becomes
    // 18.5. The label turns to EIRP, but nothing more is added for the other reference.
    w->cells().antenna_menu_bar(2);
    EXPECT_DOUBLE_EQ(shown(*w, "erp"), 18.5);
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("oantenna_nev"))->text(), QStringLiteral("Rúd"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lb_erp"))->text(), QStringLiteral("EIRP:"));
    // Unlinking takes the whole gain of 15 away, 18.5 - 15 = 3.5. The sheet then holds antenna 0,
    // and entry 3 is off because no antenna is linked.
    w->cells().antenna_menu_bar(4);
    EXPECT_DOUBLE_EQ(shown(*w, "erp"), 3.5);
    EXPECT_EQ(w->sheet().cells[0].values.value(QStringLiteral("antid")).toLongLong(), 0);
    EXPECT_FALSE(w->cells().antenna_menu_enabled(3));
    rec.clear();
    w->adatmentes();
    EXPECT_TRUE(rec.saw(QStringLiteral("Állomás cella adatai mentve.")));
    // One query asks for all three values together, so they must have been saved in the same row.
    EXPECT_EQ(count_rows(QStringLiteral("SELECT count(*) FROM cella WHERE antid = 0 AND erp = 3.5 AND pado = 30")), 1);
}

TEST_F(CellPage, ACellCopiedToAnotherStationShowsThatStation)
{
    // The chooser answers the second station and also checks the mode it is called with.
    auto w = open();
    w->cells().set_station_chooser([&](const QString& mode) {
        EXPECT_EQ(mode, QStringLiteral("All"));
        return target;
    });
    // Unsaved edits are asked about first; No keeps them and writes nothing.
    leave(*w, "kabelhossz", 12);
    rec.answer_next(ui::id_no);
    w->cells().cell_menu_bar(5);
    EXPECT_EQ(count_rows(QStringLiteral("SELECT count(*) FROM cella WHERE siteid = %1").arg(target)), 0);
    rec.answer_next(ui::id_yes);
    rec.clear();
    w->cells().cell_menu_bar(5);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Cél állomásra álltam a másolás/mozgatás után.")));
    // After the copy the window has moved: the target had no cells, so the single row is the copy.
    // Its frequency has come along, and the sheet just loaded counts as unmodified.
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("siteid")).toLongLong(), target);
    EXPECT_EQ(cells(*w)->model()->rowCount(), 1);
    EXPECT_EQ(count_rows(QStringLiteral("SELECT count(*) FROM frekvencia f JOIN cella c ON c.cellaid = f.cellaid WHERE c.siteid = %1").arg(target)), 1);
    EXPECT_FALSE(w->sheet().modified());
    // Nothing chosen: the status, the station stays.
    w->cells().set_station_chooser([](const QString&) { return qint64(0); });
    rec.clear();
    w->cells().cell_menu_bar(6);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem történt választás!")));
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("siteid")).toLongLong(), target);
}

TEST_F(CellPage, TheTariffContainerChecksThePeriodAndEditsTheHeights)
{
    // open() leaves the window on the cell page, so the tab is changed before the period's boxes
    // are used.
    auto w = open();
    // The container is the station page's.
    w->findChild<QTabWidget*>(QStringLiteral("pgf"))->setCurrentIndex(1);
    auto* from = w->findChild<QLineEdit*>(QStringLiteral("cont_tarifa.uzemidotol"));
    ASSERT_NE(from, nullptr);
    struct row {
        const char* typed;
        const char* refusal;
    };
    // The month comes first and is checked before the day: 31.02 is refused for its month, and 03
    // has a valid month but no day. 02.29 is accepted because no year is given. A null refusal
    // means the value must pass without a message.
    for (const row& r : {row{"02.29", nullptr}, row{"01.31", nullptr}, row{"12.31", nullptr}, row{"13.01", "Helytelen hónap érték!"},
                         row{"00.12", "Helytelen hónap érték!"}, row{"31.02", "Helytelen hónap érték!"}, row{"12.00", "Helytelen nap érték!"},
                         row{"03", "Helytelen nap érték!"}}) {
        from->setText(QString::fromLatin1(r.typed));
        rec.clear();
        Q_EMIT from->editingFinished();
        if (r.refusal)
            EXPECT_TRUE(rec.saw(QString::fromUtf8(r.refusal))) << r.typed;
        else
            EXPECT_TRUE(rec.messages().isEmpty()) << r.typed;
    }
    // The period may run over the end of the year, from November to March. store() takes the boxes
    // into the sheet without the dot, so 11.01 becomes 1101.
    from->setText(QStringLiteral("11.01"));
    w->findChild<QLineEdit*>(QStringLiteral("cont_tarifa.uzemidoig"))->setText(QStringLiteral("03.31"));
    w->store();
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("uzemidotol")).toString(), QStringLiteral("1101"));
    EXPECT_EQ(w->sheet().osite.value(QStringLiteral("uzemidoig")).toString(), QStringLiteral("0331"));

    auto* heff = w->findChild<QToolButton*>(QStringLiteral("pb_heff"));
    ASSERT_NE(heff, nullptr);
    EXPECT_EQ(heff->text(), QStringLiteral("Heff: 47.25"));
    tariff_container& tariff = w->tariff();
    // The editor below captures this variable by reference, so changing it between the calls
    // chooses the next answer: first cancelled, then -999 with an empty list, which means no
    // heights.
    double answer = heff_editor_cancelled;
    tariff.set_heff_editor([&](const QList<heff_row>& heights, double, double) {
        EXPECT_EQ(heights.size(), 2);
        return heff_editor_answer{answer, answer == -999 ? QList<heff_row>{} : heights};
    });
    // A cancelled editor must change nothing, even though its answer carries a list of heights.
    tariff.edit_heights();
    EXPECT_EQ(heff->text(), QStringLiteral("Heff: 47.25"));
    EXPECT_EQ(w->sheet().a_siteheff.size(), 2);
    answer = -999;
    tariff.edit_heights();
    EXPECT_EQ(heff->text(), QStringLiteral("Heff: n.a."));
    // The direction table lost its heights at once.
    w->cells().loaded();
    w->cells().refresh();
    // With no heights left the table no longer has one row for each height and falls back to
    // twelve rows.
    EXPECT_EQ(directions(*w)->model()->rowCount(), 12);
    // Until now the heights were gone only from the sheet; the save has to delete their rows as
    // well.
    w->adatmentes();
    EXPECT_EQ(count_rows(QStringLiteral("SELECT count(*) FROM siteheff WHERE siteid = %1").arg(site)), 0);
    qaltin::testing::expect_no_orphans(registry_db());

    // The second station was stored with an average of -999, which the button also shows as n.a.
    // after loading.
    w->read_for_test(net, target);
    EXPECT_EQ(heff->text(), QStringLiteral("Heff: n.a."));
}
