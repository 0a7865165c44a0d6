// The cell page's work on the sheet and the registry: new, duplicated and removed cells, the
// grid's right clicks, the direction table and average ERP over stored antennas, the copy and
// move of a stored cell in one transaction, and the station's effective-height summary.

#include "station/registry/cell_operations.h"
#include "station/picklists/pick_list_model.h"

#include "registry_sheet_env.h"

#include "platform/db/field_rules.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;
using namespace qaltin::station::registry;

namespace {

// Exercises cell_operations, which changes the registry_sheet it was built on and, for a copy or a
// move, the database itself. The fixture stores two stations in different networks, one cell with
// frequencies and radiation rows, and two antennas, of which one has a pattern. The sheet holds
// the current cell twice, as a row in cells and as the copy ocella, so tests that prepare or check
// a value often touch both. Changes of power, antenna or azimuth reach the direction table
// tmptorony and the average ERP, while the results of a copy or a move are counted with SQL.
class CellOperations : public qaltin::testing::registry_sheet_env {
protected:
    // The base set-up runs first, then parents go in before children, since every returned id is
    // needed by later rows.
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        owner = insert(QStringLiteral("partner"), {{"partnerkod", "000017"}, {"nev", "Alfa Rádió Kft."}});
        net = insert(QStringLiteral("halozat"), {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner}, {"szolgalat", "1"}});
        other_net = insert(QStringLiteral("halozat"), {{"halozatkod", "000102"}, {"okiratszam", "OK-2"}, {"pid_tulaj", owner}, {"szolgalat", "1"}});
        site = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Kékes"}});
        target = insert(QStringLiteral("site"), {{"halozatid", other_net}, {"allomaskod", "0007"}, {"allomasnev", "Szabadság-hegy"}});
        // The pattern id is fixed by hand because four rows share it: together they form one
        // pattern, which the antenna refers to by irkarid_hor.
        pattern = 40;
        for (const auto& [irany, csill] : {std::pair{0, 0}, std::pair{90, 3}, std::pair{180, 10}, std::pair{270, 3}})
            insert(QStringLiteral("antennairkar"), {{"irkarid", pattern}, {"irany", irany}, {"csill", csill}});
        antenna = insert(QStringLiteral("antenna"), {{"nev", "Panel"}, {"nyereseg", 12}, {"polar", "H"}, {"irkarid_hor", pattern}});
        // This antenna has no irkarid_hor, so it attenuates nothing in any direction; its gain is
        // 3 dB above the other one's.
        bare_antenna = insert(QStringLiteral("antenna"), {{"nev", "Rúd"}, {"nyereseg", 15}, {"polar", "V"}});
        // The levels fit together: pado 30 less txcsill 20 gives erp 10. The power chain test
        // relies on this when it changes txcsill.
        cell = insert(QStringLiteral("cella"), {{"siteid", site}, {"cellanev", "Észak"}, {"antid", antenna}, {"azimut", 0}, {"pado", 30},
                                                {"erp", 10}, {"txcsill", 20}, {"hant", 40}});
        // Two frequencies with one broadcast row each, and three radiation rows after them, are
        // the counts the copy test expects at the target.
        for (double afr : {90.5, 101.2}) {
            const qint64 frid = insert(QStringLiteral("frekvencia"), {{"cellaid", cell}, {"afr", afr}});
            insert(QStringLiteral("frekvencia_bc"), {{"frid", frid}, {"prg_nev", "Kossuth"}});
        }
        for (int irany : {0, 120, 240})
            insert(QStringLiteral("cellasugarzas"), {{"cellaid", cell}, {"irany", irany}, {"csill", 1}, {"erp", 9}});
    }
    // A cell row of the sheet with this id (and a frequency when asked).
    static void add_row(registry_sheet& s, qint64 id, const QString& name, bool with_frequency)
    {
        sheet_row c{QVariantMap()};
        // Every field of the table definition gets its blank value first, so the row has all its
        // columns even though only three are set here.
        for (const auto& f : tmpcella_def().fields)
            c.values.insert(f.name, db::blank_value(f));
        c.values.insert(QStringLiteral("cellaid"), id);
        c.values.insert(QStringLiteral("cellanev"), name);
        c.values.insert(QStringLiteral("hant"), 12.5);
        s.cells.append(c);
        // The rows are put in order of cellaid, so a row's position need not be the order of
        // adding; index_of finds it by id.
        std::stable_sort(s.cells.begin(), s.cells.end(),
                         [](const sheet_row& a, const sheet_row& b) { return a.id(QStringLiteral("cellaid")) < b.id(QStringLiteral("cellaid")); });
        if (with_frequency) {
            sheet_row f{QVariantMap()};
            for (const auto& field : tmpfrekvencia_def().fields)
                f.values.insert(field.name, db::blank_value(field));
            f.values.insert(QStringLiteral("cellaid"), id);
            // The frequency tells whose it is: cell 5 gets 105 and cell -1 gets 99, so a test can
            // see which cell's frequency is current.
            f.values.insert(QStringLiteral("afr"), 100 + double(id));
            s.frequencies.append(f);
        }
    }
    // Rows marked as removed are found as well, which the removal check needs; -1 means that no
    // row has the id.
    static int index_of(const registry_sheet& s, qint64 id)
    {
        for (int i = 0; i < s.cells.size(); ++i)
            if (s.cells.at(i).id(QStringLiteral("cellaid")) == id)
                return i;
        return -1;
    }

    qint64 owner = 0, net = 0, other_net = 0, site = 0, target = 0, pattern = 0, antenna = 0, bare_antenna = 0, cell = 0;
};

}  // namespace

TEST_F(CellOperations, NewDuplicatedAndRemovedCells)
{
    registry_sheet s(session);
    cell_operations ops(s);
    ASSERT_TRUE(ops.new_or_duplicate());
    ASSERT_EQ(s.cells.size(), 1);
    // The reference points into the sheet's list and is read only until another cell is added, as
    // growing the list may move its rows.
    const QVariantMap& made = s.cells[0].values;
    EXPECT_EQ(made.value(QStringLiteral("cellaid")).toLongLong(), -1);
    EXPECT_DOUBLE_EQ(made.value(QStringLiteral("hant")).toDouble(), 2);
    EXPECT_EQ(made.value(QStringLiteral("polar")).toString(), QStringLiteral("V"));
    // -999.99 stands for a level not given, the same number a right click puts into the pado box.
    EXPECT_DOUBLE_EQ(made.value(QStringLiteral("pado")).toDouble(), -999.99);
    EXPECT_DOUBLE_EQ(made.value(QStringLiteral("erp")).toDouble(), -999.99);
    EXPECT_EQ(made.value(QStringLiteral("rgbhatter")).toInt(), 2);
    EXPECT_EQ(ops.tmptorony().size(), 12);

    struct row {
        QList<qint64> ids;
        qint64 duplicated, expected_id;
        int colour;
    };
    // A new cell takes the next free negative id: with -1 present it gets -2, and among the stored
    // ids 12 and 15 it gets -1. The colour follows in these cases as one minus the id, so -2 gives
    // 3 and -1 gives 2.
    for (const row& r : {row{{-1, 5}, 5, -2, 3}, row{{12, 15}, 15, -1, 2}}) {
        registry_sheet t(session);
        cell_operations o(t);
        for (qint64 id : r.ids)
            add_row(t, id, QStringLiteral("Dél  "), true);
        // The cell has to be chosen first, because new_or_duplicate copies the current one.
        ASSERT_EQ(o.cell_chosen(index_of(t, r.duplicated)), cell_change::page);
        rec.clear();
        ASSERT_TRUE(o.new_or_duplicate());
        const QVariantMap& copy = t.cells[t.current_cell].values;
        EXPECT_EQ(copy.value(QStringLiteral("cellaid")).toLongLong(), r.expected_id);
        // The name was added with two trailing spaces; they are gone from the copy.
        EXPECT_EQ(copy.value(QStringLiteral("cellanev")).toString(), QStringLiteral("Copy_Dél"));
        EXPECT_DOUBLE_EQ(copy.value(QStringLiteral("hant")).toDouble(), 12.5);
        EXPECT_EQ(copy.value(QStringLiteral("rgbhatter")).toInt(), r.colour);
        // Only the installation data is duplicated, so the copy starts without a frequency and the
        // original keeps its own.
        EXPECT_TRUE(t.frequencies_of(r.expected_id).isEmpty());
        EXPECT_EQ(t.frequencies_of(r.duplicated).size(), 1);
        EXPECT_EQ(t.cells.last().id(QStringLiteral("cellaid")), r.expected_id);  // the newest last
        EXPECT_EQ(t.current_cell, t.cells.size() - 1);
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Új cella bejegyzés létrehozva az előző telepítési adataival\r\nfrekvencia nélkül.")));
        // The frequency of the cell shown is the current one; a cell without any has none.
        EXPECT_DOUBLE_EQ(t.otmpfr.value(QStringLiteral("afr")).toDouble(), 0);
        o.cell_chosen(index_of(t, r.duplicated));
        EXPECT_DOUBLE_EQ(t.otmpfr.value(QStringLiteral("afr")).toDouble(), 100 + double(r.duplicated));

        // Removal asks; No leaves the cell and its frequencies.
        rec.answer_next(ui::id_no);
        EXPECT_FALSE(o.remove_current());
        EXPECT_EQ(t.frequencies_of(r.duplicated).size(), 1);
        ASSERT_FALSE(rec.messages().isEmpty());
        EXPECT_EQ(rec.messages().last().text, QStringLiteral("Valóban törölni szeretnéd ezt a cella adatot?"));
        rec.answer_next(ui::id_yes);
        EXPECT_TRUE(o.remove_current());
        // The row stays in the list and is only marked as removed, but its frequencies are no
        // longer given by frequencies_of.
        EXPECT_TRUE(t.cells[index_of(t, r.duplicated)].removed);
        EXPECT_TRUE(t.frequencies_of(r.duplicated).isEmpty());
        EXPECT_EQ(t.current_cell, 0);  // the first cell left
    }

    // After the only cell is gone the next double click makes -1 again.
    rec.answer_next(ui::id_yes);
    ASSERT_TRUE(ops.remove_current());
    ASSERT_TRUE(ops.new_or_duplicate());
    EXPECT_EQ(s.ocella.value(QStringLiteral("cellaid")).toLongLong(), -1);

    // Half a turn is added and the result is kept below 360: 200 becomes 380 and so 20, 359.5
    // becomes 539.5 and so 179.5.
    for (const auto& [azimut, reversed] : {std::pair{200.0, 20.0}, std::pair{90.0, 270.0}, std::pair{0.0, 180.0}, std::pair{359.5, 179.5}}) {
        s.cells[s.current_cell].values.insert(QStringLiteral("azimut"), azimut);
        ops.reverse_azimuth(s.current_cell);
        EXPECT_DOUBLE_EQ(s.cells[s.current_cell].values.value(QStringLiteral("azimut")).toDouble(), reversed) << azimut;
    }
    s.cells[s.current_cell].values.insert(QStringLiteral("elevacio"), -3);
    ops.negate_elevation(s.current_cell);
    EXPECT_DOUBLE_EQ(s.cells[s.current_cell].values.value(QStringLiteral("elevacio")).toDouble(), 3);
    // The changed azimuth moves the direction table of the cell already shown.
    EXPECT_EQ(ops.cell_chosen(s.current_cell), cell_change::table);
    // The call before has already brought the table up to date with the new azimuth, so choosing
    // the same cell again changes nothing.
    EXPECT_EQ(ops.cell_chosen(s.current_cell), cell_change::none);
}

TEST_F(CellOperations, DirectionTableAndAverageOverTheStoredAntenna)
{
    registry_sheet s(session);
    s.database_read(net, site);
    cell_operations ops(s);
    ops.szamit_tmptorony();
    ASSERT_EQ(ops.tmptorony().size(), 12);
    // Main direction 0: attenuation 3 dB at 90 and 270, 10 dB at 180.
    EXPECT_DOUBLE_EQ(*ops.tmptorony().at(3).eirp_dbw, 7);
    // The twelve rows stand 30 degrees apart, so row 6 looks at 180: ERP 10 less an attenuation of
    // 10 leaves 0. Row 3 is 90 degrees, where 10 less 3 leaves 7.
    EXPECT_DOUBLE_EQ(*ops.tmptorony().at(6).eirp_dbw, 0);
    EXPECT_DOUBLE_EQ(*ops.tmptorony().at(0).eirp_dbw, 10);
    EXPECT_NE(ops.tmptorony().at(0).eutav, QStringLiteral("?frq?"));  // the station's first frequency
    ops.szamit_erpatlag();
    // The average is taken over linear power, not over decibels. ERP 10 dB is a factor of 10, and
    // the four pattern rows give 1, 0.501, 0.501 and 0.1, whose mean is 0.5256, hence 5.256.
    EXPECT_NEAR(s.ocella.value(QStringLiteral("erpatlag")).toDouble(), 5.256, 0.001);
    EXPECT_NEAR(s.cells[0].values.value(QStringLiteral("erpatlag")).toDouble(), 5.256, 0.001);

    // The same ERP over an antenna without pattern, without antenna, without ERP.
    ASSERT_TRUE(ops.take_antenna(bare_antenna));
    // Taking the antenna has moved the ERP by the difference in gain, so 10 is put back into both
    // the row and the copy to compare the averages on equal terms.
    s.cells[0].values.insert(QStringLiteral("erp"), 10);
    s.ocella.insert(QStringLiteral("erp"), 10);
    ops.szamit_erpatlag();
    // With no pattern every direction counts in full, so the average is the plain 10 of ERP 10 dB.
    EXPECT_NEAR(s.ocella.value(QStringLiteral("erpatlag")).toDouble(), 10, 1e-9);
    ops.unlink_antenna();
    EXPECT_EQ(s.cells[0].values.value(QStringLiteral("antid")).toLongLong(), 0);
    EXPECT_EQ(s.cells[0].values.value(QStringLiteral("polar")).toString(), QString());
    EXPECT_EQ(s.ocella.value(QStringLiteral("erpatlag")).toDouble(), 0);
    for (const direction_row& r : ops.tmptorony())
        EXPECT_DOUBLE_EQ(*r.eirp_dbw, -5);  // the gain of 15 dB came out of the ERP
    EXPECT_FALSE(ops.take_antenna(987));

    // An antenna id not in the table: one notice for the whole table, attenuation 0.
    s.ocella.insert(QStringLiteral("antid"), 987);
    rec.clear();
    ops.szamit_tmptorony();
    // The whole list is compared, so a notice repeated for each of the twelve directions would
    // fail here.
    EXPECT_EQ(rec.statuses(), QStringList{QStringLiteral("987 antenna id nem található az antenna táblában!")});
    EXPECT_DOUBLE_EQ(*ops.tmptorony().at(6).eirp_dbw, -5);
    EXPECT_DOUBLE_EQ(ops.get_gant_egyirany(987, QStringLiteral("A"), 0, 90, QStringLiteral("G"), QStringLiteral("D")), 0);
    // Cleared again so that the empty list expected below speaks only for antenna id 0, which
    // means no antenna and is no error.
    rec.clear();
    EXPECT_DOUBLE_EQ(ops.get_gant_egyirany(0, QStringLiteral("A"), 0, 90, QStringLiteral("G"), QStringLiteral("D")), 0);
    EXPECT_TRUE(rec.statuses().isEmpty());
    // The gain of 12 dB is turned from isotropic to dipole reference by taking off 2.15, and the
    // pattern takes 3 more at 90 degrees, which leaves 6.85.
    EXPECT_NEAR(ops.get_gant_egyirany(antenna, QStringLiteral("A"), 0, 90, QStringLiteral("G"), QStringLiteral("D")), 12 - 2.15 - 3, 1e-9);

    // A fixed network gets no average at all.
    s.ohalozat.insert(QStringLiteral("szolgalat"), QStringLiteral(" 2"));
    // 77 is a marker; if szamit_erpatlag wrote anything, even 0, it would be lost.
    s.ocella.insert(QStringLiteral("erpatlag"), 77);
    ops.szamit_erpatlag();
    EXPECT_EQ(s.ocella.value(QStringLiteral("erpatlag")).toDouble(), 77);
}

TEST_F(CellOperations, ThePowerChainRunsOnTheCurrentCell)
{
    registry_sheet s(session);
    s.database_read(net, site);
    cell_operations ops(s);
    // The reference stays usable through the test because no cell is added to or taken from the
    // list.
    QVariantMap& row = s.cells[0].values;
    row.insert(QStringLiteral("txcsill"), 22);
    // The new loss is written into the row first and box_left carries it on: 30 less 22 gives ERP
    // 8, and the copy, the average and the direction table follow.
    ops.box_left(level_box::txcsill);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("erp")).toDouble(), 8);
    EXPECT_DOUBLE_EQ(s.ocella.value(QStringLiteral("txcsill")).toDouble(), 22);
    // ERP 8 dB is a factor of about 6.31, and the pattern's mean of 0.5256 makes the average about
    // 3.32.
    EXPECT_NEAR(row.value(QStringLiteral("erpatlag")).toDouble(), std::pow(10.0, 0.8) * 5.256 / 10, 0.001);
    EXPECT_DOUBLE_EQ(*ops.tmptorony().at(0).eirp_dbw, 8);
    // The antenna's gain moves ERP and totals: 12 dB for 15 dB, then none.
    row.insert(QStringLiteral("rxcsill"), -12);
    // The new gain is 3 dB higher, so ERP rises from 8 to 11 while both totals fall by 3, txcsill
    // from 22 to 19 and rxcsill from -12 to -15.
    ASSERT_TRUE(ops.take_antenna(bare_antenna));
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("erp")).toDouble(), 11);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("txcsill")).toDouble(), 19);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("rxcsill")).toDouble(), -15);
    EXPECT_EQ(row.value(QStringLiteral("polar")).toString(), QStringLiteral("V"));
    // A right click empties the level, and without it no distance can be given in any direction,
    // hence the dashes in every row.
    ops.box_right_click(level_box::pado);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("pado")).toDouble(), -999.99);
    for (const direction_row& r : ops.tmptorony())
        EXPECT_EQ(r.eutav, QStringLiteral("---"));
}

TEST_F(CellOperations, ACopyTakesFrequenciesBroadcastAndRadiationRowsAMoveTakesTheCell)
{
    registry_sheet s(session);
    s.database_read(net, site);
    cell_operations ops(s);
    // The same queries are run for either station by binding its id, so the two sides can be
    // compared directly.
    const auto rows_at = [&](const char* sql, qint64 id) { return count(QString::fromLatin1(sql), {id}); };
    const char* cells_of = "SELECT count(*) FROM cella WHERE siteid = ?";
    const char* freqs_of = "SELECT count(*) FROM frekvencia f JOIN cella c ON c.cellaid = f.cellaid WHERE c.siteid = ?";
    const char* bc_of = "SELECT count(*) FROM frekvencia_bc b JOIN frekvencia f ON f.frid = b.frid JOIN cella c ON c.cellaid = f.cellaid "
                        "WHERE c.siteid = ?";
    const char* rad_of = "SELECT count(*) FROM cellasugarzas r JOIN cella c ON c.cellaid = r.cellaid WHERE c.siteid = ?";

    // A write that fails leaves both stations as they were.
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER spoil BEFORE INSERT ON frekvencia_bc BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    rec.clear();
    EXPECT_FALSE(ops.copy_to_station(target, false));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült átmásolni a cellát, az adatbázis változatlan maradt.")));
    EXPECT_EQ(rows_at(cells_of, target), 0);
    EXPECT_EQ(rows_at(freqs_of, target), 0);
    ASSERT_TRUE(session.db().exec(QStringLiteral("DROP TRIGGER spoil")));

    const auto copied = ops.copy_to_station(target, false);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->siteid, target);
    // The answer names the target's own network, not the one the cell came from.
    EXPECT_EQ(copied->halozatid, other_net);
    for (const char* sql : {cells_of, freqs_of, bc_of, rad_of})
        EXPECT_EQ(rows_at(sql, target), rows_at(sql, site)) << sql;
    // Equal counts alone would also hold if both sides were empty, so the numbers themselves are
    // checked too.
    EXPECT_EQ(rows_at(freqs_of, target), 2);
    EXPECT_EQ(rows_at(bc_of, target), 2);
    EXPECT_EQ(rows_at(rad_of, target), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cella WHERE siteid = ? AND cellanev = 'Észak' AND antid = ? AND erp = 10"),
                    {target, antenna}),
              1);

    // A move that fails keeps the cell; one that lands takes it with its frequencies.
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE ON cella BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    rec.clear();
    EXPECT_FALSE(ops.copy_to_station(target, true));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült átmozgatni a cellát, az adatbázis változatlan maradt.")));
    EXPECT_EQ(rows_at(cells_of, site), 1);
    ASSERT_TRUE(session.db().exec(QStringLiteral("DROP TRIGGER keep")));
    ASSERT_TRUE(ops.copy_to_station(target, true));
    EXPECT_EQ(rows_at(cells_of, site), 0);
    // Two cells now stand at the target, the earlier copy and the moved original, and with them
    // two frequencies each.
    EXPECT_EQ(rows_at(cells_of, target), 2);
    EXPECT_EQ(rows_at(freqs_of, target), 4);
    // The frequencies still hang on the old cellaid: the move keeps the cell's id instead of
    // making a new row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia WHERE cellaid = ?"), {cell}), 2);

    // A target or a cell that is not stored: the message, nothing written.
    rec.clear();
    EXPECT_FALSE(ops.copy_to_station(9999, false));
    EXPECT_TRUE(rec.saw(QStringLiteral("Gond! Nem találom a kért állomást a site táblában!\r\nSzólj a fejlesztőnek!")));
    // The current cell is now one that exists only in the sheet, so there is no stored row to
    // copy.
    ASSERT_TRUE(ops.new_or_duplicate());
    rec.clear();
    EXPECT_FALSE(ops.copy_to_station(target, false));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem találom a képernyőn lévő cellát a mentett adatok között!")));
    EXPECT_EQ(rows_at(cells_of, target), 2);
}

TEST_F(CellOperations, EffectiveHeightSummary)
{
    // Values of -999 and below mean that no height is known; -998 is already shown as a number,
    // and 0 is a real height.
    for (const auto& [value, caption] : {std::pair{-1000.0, "Heff: n.a."}, std::pair{-999.0, "Heff: n.a."}, std::pair{-998.0, "Heff: -998.00"},
                                         std::pair{47.25, "Heff: 47.25"}, std::pair{0.0, "Heff: 0.00"}})
        EXPECT_EQ(heff_caption(value), QString::fromUtf8(caption)) << value;

    // The heights are stored before database_read, since the sheet takes them over when it reads
    // the station.
    insert(QStringLiteral("siteheff"), {{"siteid", site}, {"irany", 0}, {"heff", 40}});
    insert(QStringLiteral("siteheff"), {{"siteid", site}, {"irany", 180}, {"heff", 54.5}});
    registry_sheet s(session);
    s.database_read(net, site);
    ASSERT_EQ(s.a_siteheff.size(), 2);
    // A cancelled editor hands over an empty list as well; the special value must keep that from
    // wiping the two heights.
    take_heff_answer(s, heff_editor_cancelled, {});
    EXPECT_EQ(s.a_siteheff.size(), 2);
    // 47.25 is the mean of the two heights: 40 and 54.5 make 94.5, and half of that is 47.25.
    take_heff_answer(s, 47.25, {{0, 40}, {180, 54.5}});
    EXPECT_DOUBLE_EQ(s.osite.value(QStringLiteral("heffatlag")).toDouble(), 47.25);
    take_heff_answer(s, -999, {});
    EXPECT_TRUE(s.a_siteheff.isEmpty());
    EXPECT_EQ(heff_caption(s.osite.value(QStringLiteral("heffatlag")).toDouble()), QStringLiteral("Heff: n.a."));
    // One height is put back so that clear_heights has something to remove.
    s.a_siteheff = {{90, 10}};
    clear_heights(s);
    EXPECT_TRUE(s.a_siteheff.isEmpty());
    EXPECT_DOUBLE_EQ(s.osite.value(QStringLiteral("heffatlag")).toDouble(), -999);
}

// The antenna pick list follows the tag nevtipus: antennas of one name stand by type, so
// that the list opened on the current antenna's name and type finds it.
TEST_F(CellOperations, TheAntennaPickListStandsByNameThenType)
{
    // The fixture has a Panel of its own, which would add rows to the list and upset the expected
    // positions.
    ASSERT_TRUE(session.db().exec(QStringLiteral("DELETE FROM antenna")));
    // K9 goes in before K7 on purpose, so that a list in order of insertion would not pass.
    const qint64 k9 = insert(QStringLiteral("antenna"), {{"nev", "Panel"}, {"tipus", "K9"}});
    const qint64 k7 = insert(QStringLiteral("antenna"), {{"nev", "Panel"}, {"tipus", "K7"}});
    const qint64 alfa = insert(QStringLiteral("antenna"), {{"nev", "Alfa"}, {"tipus", "Z"}});
    registry_sheet s(session);
    s.oantenna.insert(QStringLiteral("nev"), QStringLiteral("Panel"));
    s.oantenna.insert(QStringLiteral("tipus"), QStringLiteral("K9"));
    const pick_request request = antenna_pick_request(s);
    EXPECT_EQ(request.search, QStringLiteral("PanelK9"));
    const auto rows = read_pick_rows(request);
    ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
    QList<qint64> keys;
    for (const pick_list_row& r : *rows)
        keys << r.key;
    EXPECT_EQ(keys, (QList<qint64>{alfa, k7, k9}));
    // The position counts from 0: Alfa, Panel K7, Panel K9. The name alone would fit both Panel
    // rows, so the type must be part of the search text.
    EXPECT_EQ(find_pick_row(*rows, request.search), 2);
    // The model is read from the same request and must keep the same order, or a position found in
    // the rows would point at another antenna in the list.
    const auto model = picklists::read_pick_model(request);
    ASSERT_TRUE(model.ok()) << model.error().toStdString();
    ASSERT_EQ(model->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model->row(i).key, keys.at(i)) << i;
}
