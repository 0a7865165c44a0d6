// The frequency grid's work on the registry sheet: new frequencies and the cell rule, the
// channel-name lookup with the duplex partner, the simplex and swap edits, the bandwidths,
// the Budapest-area hint, the coordination view, and the save of removed, delete-marked
// and new rows.

#include "station/registry/frequency_grid.h"

#include "registry_sheet_env.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::registry;

namespace {

// The expected message texts are compared whole, so their line breaks must be exactly CR LF.
const QString crlf = QStringLiteral("\r\n");

// The fixture has one station with a sending and a receive-only cell, one stored frequency in
// each, and three channel names for the lookups. Tests load their own sheet from these rows, so
// edits on one sheet don't reach another unless they are saved.
class FrequencyGrid : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        const qint64 owner = insert(QStringLiteral("partner"), {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        net = insert(QStringLiteral("halozat"), {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner}, {"szolgalat", "3"}, {"alszolgalat", "531"}});
        // The 12.5 kHz bandwidths serve as the defaults of new frequencies and complete the
        // channel key when a row has no bandwidth of its own.
        site = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Kékestető"}, {"darabszam", 1},
                                               {"txsavszkhz", 12.5}, {"rxsavszkhz", 12.5}, {"eovx", 239542}, {"eovy", 692626}});
        sending = insert(QStringLiteral("cella"), {{"siteid", site}, {"cellanev", "Adó"}, {"pado", 30}, {"erp", 20}});
        // The value -999.99 in both pado and erp is what makes this cell count as receive-only.
        listening = insert(QStringLiteral("cella"), {{"siteid", site}, {"cellanev", "Vevő"}, {"pado", -999.99}, {"erp", -999.99}});
        // The table keeps bandwidths in Hz under txsavsz and rxsavsz, while the sheet's rows use
        // kHz under txsavszkhz and rxsavszkhz. 12500 here is 12.5 there.
        stored = insert(QStringLiteral("frekvencia"), {{"cellaid", sending}, {"afr", 160.0}, {"vfr", 164.6}, {"txsavsz", 12500}, {"rxsavsz", 12500}});
        insert(QStringLiteral("frekvencia"), {{"cellaid", listening}, {"afr", 0.0}, {"vfr", 170.0}, {"txsavsz", 0}, {"rxsavsz", 12500}});
        // K1 and K1b share the pair 150.0/154.6, so only the bandwidth can tell them apart. K2 has
        // different bandwidths for the two directions, which would show a mix-up of Tx and Rx.
        for (const auto& [name, afr, vfr, frhj, tx, rx] :
             {std::tuple{"K1", 150.0, 154.6, 2, 12500, 12500}, std::tuple{"K1b", 150.0, 154.6, 3, 25000, 25000},
              std::tuple{"K2", 160.0, 164.6, 2, 25000, 20000}})
            insert(QStringLiteral("csatornanev"),
                   {{"csatnev", name}, {"afr", afr}, {"vfr", vfr}, {"frhj", frhj}, {"txsavsz", tx}, {"rxsavsz", rx}});
        rec.clear();
    }
    std::unique_ptr<registry_sheet> loaded()
    {
        auto s = std::make_unique<registry_sheet>(session);
        s->database_read(net, site);
        return s;
    }
    // A new row of the first cell with this pair and bandwidth.
    int typed(registry_sheet& s, double afr, double vfr, double khz = 0)
    {
        // The first cell is chosen explicitly, since with two cells and none chosen add_frequency
        // refuses and returns -1.
        s.current_cell = 0;
        const int i = add_frequency(s, frequency_origin::grid);
        set_frequency_value(s, i, QStringLiteral("afr"), afr);
        set_frequency_value(s, i, QStringLiteral("vfr"), vfr);
        // The default of 0 overwrites the 12.5 that the new row took from the station. The receive
        // bandwidth isn't touched and keeps its 12.5.
        set_frequency_value(s, i, QStringLiteral("txsavszkhz"), khz);
        // The old name shows what a lookup did: it is replaced by a channel's name, cleared when
        // no channel fits, or left alone when no lookup ran.
        set_frequency_value(s, i, QStringLiteral("csatnev"), QStringLiteral("régi"));
        return i;
    }
    // The index must be valid, as at() checks nothing in a release build. A field the row doesn't
    // have gives an invalid QVariant, which converts to 0 or an empty string.
    static QVariant v(const registry_sheet& s, int i, const char* field) { return s.frequencies.at(i).values.value(QString::fromLatin1(field)); }

    qint64 net = 0, site = 0, sending = 0, listening = 0, stored = 0;
};

}  // namespace

TEST_F(FrequencyGrid, NewFrequenciesTakeTheNextIdTheCellAndItsDefaults)
{
    auto s = loaded();
    // This setting is where the new row's continuous carrier flag comes from, as the check on
    // folyvivo below shows.
    s->oberendezes.insert(QStringLiteral("txfolyvivo"), true);
    const int first = add_frequency(*s, frequency_origin::grid);
    const int second = add_frequency(*s, frequency_origin::grid);
    ASSERT_EQ(s->frequencies.size(), 4);
    // Rows not yet saved get negative ids counting down, here -2 and then -3, so they can't
    // collide with stored ids.
    EXPECT_EQ(v(*s, first, "frid").toLongLong(), -2);
    EXPECT_EQ(v(*s, second, "frid").toLongLong(), -3);
    // otmpfr is the copy of the current frequency, so it follows the row added last.
    EXPECT_EQ(s->otmpfr.value(QStringLiteral("frid")).toLongLong(), -3);
    EXPECT_EQ(current_frequency(*s), second);
    EXPECT_EQ(v(*s, first, "cellaid").toLongLong(), sending);
    EXPECT_EQ(v(*s, first, "frhj").toInt(), 1);
    EXPECT_EQ(v(*s, first, "koordallid").toLongLong(), -1);
    EXPECT_DOUBLE_EQ(v(*s, first, "txsavszkhz").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(v(*s, first, "rxsavszkhz").toDouble(), 12.5);
    EXPECT_TRUE(v(*s, first, "folyvivo").toBool());
    EXPECT_EQ(v(*s, first, "rgbhatter"), s->cells.at(0).values.value(QStringLiteral("rgbhatter")));
    EXPECT_FALSE(current_cell_receive_only(*s));
    // A receive-only cell starts its frequency in Rx.
    s->current_cell = 1;
    // The current cell is held both as an index and as the copy in ocella. The test moves the two
    // together so that they describe the same cell.
    s->ocella = s->cells.at(1).values;
    EXPECT_TRUE(current_cell_receive_only(*s));
    EXPECT_EQ(v(*s, add_frequency(*s, frequency_origin::grid), "cellaid").toLongLong(), listening);
}

TEST_F(FrequencyGrid, AFrequencyWithoutAChosenCell)
{
    struct row {
        // The two origins differ only in the wording of the second message line, so the table
        // holds just that tail.
        const char* name;
        frequency_origin origin;
        const char* tail;
    } const rows[] = {{"grid", frequency_origin::grid, "Azonban nincs kijelölve, hogy melyik cellához szeretnéd rögzíteni a frekvenciát!"},
                      {"broadcast", frequency_origin::broadcast,
                       "Azonban nincs kijelölve, hogy melyik cellához szeretnéd rögzíteni az frekvenciát!"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto s = loaded();
        // With two live cells and none chosen there is no way to decide. The call then returns -1,
        // adds no row and warns once.
        s->current_cell = -1;
        rec.clear();
        EXPECT_EQ(add_frequency(*s, r.origin), -1);
        EXPECT_EQ(s->frequencies.size(), 2);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().at(0).text,
                  QStringLiteral("Összesen 2db cella szerepel a táblázatban.") + crlf + QString::fromUtf8(r.tail));
        EXPECT_EQ(rec.messages().at(0).code, ui::msg_warning);
        EXPECT_EQ(rec.messages().at(0).title, QStringLiteral("Figyelem"));
    }
    // One live cell takes it; a station without cells gets cell -1 first.
    auto s = loaded();
    // After this removal one live cell is left, and it is used without being chosen.
    s->remove_cell(1);
    s->current_cell = -1;
    EXPECT_EQ(v(*s, add_frequency(*s, frequency_origin::grid), "cellaid").toLongLong(), sending);
    s->remove_cell(0);
    s->current_cell = -1;
    // No live cell is left, so a cell with the id -1 is made first. The frequency is attached to
    // it, and it becomes the current cell.
    const int i = add_frequency(*s, frequency_origin::grid);
    ASSERT_GE(i, 0);
    EXPECT_EQ(v(*s, i, "cellaid").toLongLong(), -1);
    EXPECT_EQ(s->cells.at(s->current_cell).id(QStringLiteral("cellaid")), -1);
}

TEST_F(FrequencyGrid, TheTransmitFrequencyLooksUpItsChannelOrItsDuplexPartner)
{
    // The first three values are typed into the row, with khz as its transmit bandwidth, and the
    // rest is what must stand there afterwards. With 160.0 and no receive frequency, K2 is found
    // by the transmit side alone. It fills in 164.6, the usage code 2 and the bandwidths 25 and
    // 20.
    struct row {
        double afr, vfr, khz;
        double want_vfr;
        const char* want_name;
        int want_frhj;
        double want_tx, want_rx;
    } const rows[] = {
        {148.0, 0, 0, 152.6, "", 1, 0, 12.5},         // no channel: the duplex partner, the name cleared
        {418.0, 0, 0, 428.0, "", 1, 0, 12.5},
        {146.5, 0, 0, 146.5, "", 1, 0, 12.5},         // outside every band: itself
        {160.0, 0, 0, 164.6, "K2", 2, 25, 20},        // the first channel of the frequency
        {150.0, 154.6, 0, 154.6, "K1", 2, 12.5, 12.5},  // the station's 12.5 kHz completes the key
        {150.0, 154.6, 25, 154.6, "K1b", 3, 25, 25},  // the row's own bandwidth
        {150.0, 154.6, 20, 154.6, "", 1, 20, 12.5},   // no channel of that bandwidth
        {0, 0, 0, 0, "régi", 1, 0, 12.5},             // no transmit frequency: nothing happens
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.afr);
        SCOPED_TRACE(r.khz);
        // A fresh sheet is loaded for each row, so no channel or bandwidth filled in by one case
        // can influence the next.
        auto s = loaded();
        const int i = typed(*s, r.afr, r.vfr, r.khz);
        transmit_left(*s, i);
        EXPECT_DOUBLE_EQ(v(*s, i, "vfr").toDouble(), r.want_vfr);
        EXPECT_EQ(v(*s, i, "csatnev").toString(), QString::fromUtf8(r.want_name));
        EXPECT_EQ(v(*s, i, "frhj").toInt(), r.want_frhj);
        // Without a channel the bandwidth stays as typed, so 0 remains 0. The station's 12.5 kHz
        // is used for the key only and isn't written into the row.
        EXPECT_DOUBLE_EQ(v(*s, i, "txsavszkhz").toDouble(), r.want_tx);
        EXPECT_DOUBLE_EQ(v(*s, i, "rxsavszkhz").toDouble(), r.want_rx);
        EXPECT_DOUBLE_EQ(v(*s, i, "afr").toDouble(), r.afr);  // stays as typed
        // The current frequency's copy follows the row.
        EXPECT_EQ(s->otmpfr, s->frequencies.at(i).values);
    }
}

TEST_F(FrequencyGrid, KeysAreWholeMicroMegahertzAndHertz)
{
    auto s = loaded();
    const int i = typed(*s, 150.0, 154.6);
    // The frequencies take 12 characters with six decimals and the bandwidth takes 10. The row's
    // own bandwidth is 0, so the station's 12.5 kHz goes into the key as 12500 Hz.
    EXPECT_EQ(pair_key(s->frequencies.at(i).values, s->osite).text(), QStringLiteral("  150.000000  154.600000     12500"));
    // With neither the row nor the station giving a bandwidth, the key ends after the pair.
    s->osite.insert(QStringLiteral("txsavszkhz"), 0);
    EXPECT_EQ(pair_key(s->frequencies.at(i).values, s->osite).text(), QStringLiteral("  150.000000  154.600000"));
    EXPECT_EQ((channel_key{micro_mhz(150), std::nullopt, std::nullopt}.text()), QStringLiteral("  150.000000"));
    // 150, 150.0 and 150.000000 are one key; a pair typed in the binary's nearest value too.
    for (double typed_mhz : {150.0, 150.000000, 150.0000004, 149.9999996})
        EXPECT_EQ(micro_mhz(typed_mhz), 150000000) << typed_mhz;
    // The star opens the query's result, and the assertion tests the optional channel inside it.
    // The next line dereferences that channel, so it has to be there.
    ASSERT_TRUE(*find_channel(session.db(), {micro_mhz(150.0000004), micro_mhz(154.6), 12500}));
    EXPECT_EQ((*find_channel(session.db(), {micro_mhz(150.0000004), micro_mhz(154.6), 12500}))->csatnev, QStringLiteral("K1"));
    // One millionth of a MHz more is already a different key, 150000001, and no channel has it.
    EXPECT_FALSE(*find_channel(session.db(), {micro_mhz(150.000001), micro_mhz(154.6), 12500}));
}

TEST_F(FrequencyGrid, TheReceiveFrequencySimplexSwapAndBandwidths)
{
    auto s = loaded();
    // "s" with Tx 0 changes nothing; with a Tx it is a simplex channel.
    int i = typed(*s, 0, 154.6);
    EXPECT_FALSE(simplex(*s, i));
    EXPECT_DOUBLE_EQ(v(*s, i, "vfr").toDouble(), 154.6);
    set_frequency_value(*s, i, QStringLiteral("afr"), 150.0);
    EXPECT_TRUE(simplex(*s, i));
    EXPECT_DOUBLE_EQ(v(*s, i, "vfr").toDouble(), 150.0);
    // Leaving Rx: both 0 clears the name; a pair of a channel takes it.
    set_frequency_value(*s, i, QStringLiteral("afr"), 0.0);
    set_frequency_value(*s, i, QStringLiteral("vfr"), 0.0);
    // Both sides are 0, so there is no pair to look up, and the name left from before is cleared.
    receive_left(*s, i);
    EXPECT_EQ(v(*s, i, "csatnev").toString(), QString());
    set_frequency_value(*s, i, QStringLiteral("afr"), 150.0);
    set_frequency_value(*s, i, QStringLiteral("vfr"), 154.6);
    // The row's transmit bandwidth is still 0, so the station's 12.5 kHz completes the key and K1
    // is found, not K1b.
    receive_left(*s, i);
    EXPECT_EQ(v(*s, i, "csatnev").toString(), QStringLiteral("K1"));
    // The swap looks the swapped pair up.
    i = typed(*s, 154.6, 150.0);
    swap_pair(*s, i);
    EXPECT_DOUBLE_EQ(v(*s, i, "afr").toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(v(*s, i, "vfr").toDouble(), 154.6);
    EXPECT_EQ(v(*s, i, "csatnev").toString(), QStringLiteral("K1"));
    // Rx bandwidth follows Tx while it is 0, then keeps its own.
    set_frequency_value(*s, i, QStringLiteral("rxsavszkhz"), 0.0);
    set_frequency_value(*s, i, QStringLiteral("txsavszkhz"), 12.5);
    // The receive bandwidth is 0 at this point and takes over the 12.5. When Tx later becomes 25,
    // Rx is no longer 0 and isn't overwritten.
    tx_bandwidth_left(*s, i);
    EXPECT_DOUBLE_EQ(v(*s, i, "rxsavszkhz").toDouble(), 12.5);
    set_frequency_value(*s, i, QStringLiteral("txsavszkhz"), 25.0);
    tx_bandwidth_left(*s, i);
    EXPECT_DOUBLE_EQ(v(*s, i, "rxsavszkhz").toDouble(), 12.5);
    // The channel-name choice: a known name fills the row, empty changes nothing, another
    // name stays as typed.
    channel_chosen(*s, i, QStringLiteral("K2"));
    EXPECT_DOUBLE_EQ(v(*s, i, "afr").toDouble(), 160.0);
    EXPECT_DOUBLE_EQ(v(*s, i, "vfr").toDouble(), 164.6);
    // The channel's 20000 Hz arrives as 20 kHz, and the receive side gets its own value, not the
    // 25 of the transmit side.
    EXPECT_DOUBLE_EQ(v(*s, i, "rxsavszkhz").toDouble(), 20);
    channel_chosen(*s, i, QString());
    EXPECT_EQ(v(*s, i, "csatnev").toString(), QStringLiteral("K2"));
    channel_chosen(*s, i, QStringLiteral("Saját csatorna"));
    EXPECT_EQ(v(*s, i, "csatnev").toString(), QStringLiteral("Saját csatorna"));
    EXPECT_DOUBLE_EQ(v(*s, i, "afr").toDouble(), 160.0);
    EXPECT_EQ(*channel_names(session.db()), (QStringList{QStringLiteral("K1"), QStringLiteral("K1b"), QStringLiteral("K2")}));
}

// The hint only advises. Code 4 draws a message suggesting 1 for this station but stays in the
// row, and code 9 draws none.
TEST_F(FrequencyGrid, TheUsageCodeHint)
{
    auto s = loaded();
    const int i = typed(*s, 150.0, 154.6);
    set_frequency_value(*s, i, QStringLiteral("frhj"), 4);
    // The hint is also returned as text, and an empty string means there was nothing to say.
    EXPECT_EQ(usage_left(*s, i), QStringLiteral("Szerintem nem bp-i körzetbe esik az állomás a távolság alapján!") + crlf
                                     + QStringLiteral("A helyes kód inkább: 1"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().at(0).code, ui::msg_info);
    EXPECT_EQ(rec.messages().at(0).title, QStringLiteral("Tipp"));
    EXPECT_EQ(rec.messages().at(0).timeout_ms, 2000);
    EXPECT_EQ(v(*s, i, "frhj").toInt(), 4);  // always kept
    rec.clear();
    set_frequency_value(*s, i, QStringLiteral("frhj"), 9);
    EXPECT_EQ(usage_left(*s, i), QString());
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(FrequencyGrid, TheCoordinationRecordsOfAFrequency)
{
    auto s = loaded();
    // A negative id can't belong to stored records, so it is answered on the status line and no
    // message opens.
    show_coordination(*s, -1);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Csak már létező, korábban rögzített koordinációs bejegyzést tudok megmutatni!")));
    EXPECT_TRUE(rec.messages().isEmpty());
    show_coordination(*s, 77);  // no records: nothing shown
    EXPECT_TRUE(rec.messages().isEmpty());
    // The records are stored in the order SVK, AUT, UKR, but the view lists the R record first and
    // then the T records by country. The expected text therefore also checks the sorting.
    insert(QStringLiteral("frekkoord"), {{"koordallid", 77}, {"frektipus", "T"}, {"rel_orszag", "SVK"}, {"koordstart", QDate(2024, 1, 2)},
                                         {"ubedate", QDate(2024, 2, 3)}, {"koordend", QDate(2025, 1, 1)}, {"eredmeny", "elfogadva"},
                                         {"megjegyzes", "Feltételes"}});
    insert(QStringLiteral("frekkoord"), {{"koordallid", 77}, {"frektipus", "T"}, {"rel_orszag", "AUT"}, {"eredmeny", "folyamatban"}});
    insert(QStringLiteral("frekkoord"), {{"koordallid", 77}, {"frektipus", "R"}, {"rel_orszag", "UKR"}});
    // This record belongs to another koordallid, so ROU must not appear in the text.
    insert(QStringLiteral("frekkoord"), {{"koordallid", 78}, {"frektipus", "T"}, {"rel_orszag", "ROU"}});
    // The separator follows each record, including the last one, so the whole message ends with
    // it.
    const QString line = crlf + QString(50, u'_') + crlf;
    // A missing date or result leaves its label standing with nothing after it. The remark, on the
    // other hand, gets a line only in the record that has one.
    const QString want = QStringLiteral("Rx - Ország:UKR - Kezdés: - Kiosztás: - Befejezés: - Eredmény:") + line
                         + QStringLiteral("Tx - Ország:AUT - Kezdés: - Kiosztás: - Befejezés: - Eredmény:folyamatban") + line
                         + QStringLiteral("Tx - Ország:SVK - Kezdés:2024.01.02 - Kiosztás:2024.02.03 - Befejezés:2025.01.01 - Eredmény:elfogadva")
                         + crlf + QStringLiteral("Megjegyzés: Feltételes") + line;
    show_coordination(*s, 77);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().at(0).text, want);
    EXPECT_EQ(rec.messages().at(0).code, 0);
    EXPECT_EQ(rec.messages().at(0).title, QStringLiteral("Koordinációs bejegyzések"));
}

// The same edits are saved twice, once with a failing insert and once without. The first run must
// leave the tables and the unsaved rows as they were, and the second must carry out all deletions
// and the insert together.
TEST_F(FrequencyGrid, TheSaveDeletesRemovedAndMarkedRowsAndStoresNewOnesInHertz)
{
    // The sheet lists this row second, between the sending cell's 160.0 and the receive-only
    // cell's 170.0. The indexes 0, 1 and 2 below rely on that order.
    const qint64 third = insert(QStringLiteral("frekvencia"), {{"cellaid", sending}, {"afr", 161.0}, {"vfr", 165.6}});
    // What the removed ones hold goes with them: the first one's coordination rows, the third one's broadcast row.
    ASSERT_TRUE(session.db().exec(QStringLiteral("UPDATE frekvencia SET koordallid = 51 WHERE frid = ?"), {stored}));
    insert(QStringLiteral("frekkoord"), {{"koordallid", 51}, {"frektipus", "T"}, {"rel_orszag", "SVK"}});
    insert(QStringLiteral("frekvencia_bc"), {{"frid", third}, {"prg_nev", "Harmadik"}});
    const auto frids = [this] {
        QList<qint64> out;
        auto q = session.db().exec(QStringLiteral("SELECT frid FROM frekvencia ORDER BY frid"));
        while (q && q->next())
            out << q->value(0).toLongLong();
        return out;
    };
    // The ids are in the order of insertion: the stored frequency, the receive-only cell's one and
    // the third one. Only before.at(1) outlives a successful save.
    const QList<qint64> before = frids();
    // The failing round must come first. It leaves the stored rows in place, while the successful
    // one deletes two of them.
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails);
        auto s = loaded();
        ASSERT_EQ(s->frequencies.size(), 3);
        // The first stored one removed through the menu, the third delete-marked, a mark set
        // and cleared again on the receive-only cell's row.
        remove_frequency(*s, 0);
        // Removing doesn't take the row out of the list. Its cell id becomes removed_id, so the
        // indexes of the other rows don't shift.
        EXPECT_EQ(s->frequencies.at(0).id(QStringLiteral("cellaid")), removed_id);
        toggle_delete_mark(*s, 1);
        EXPECT_TRUE(delete_marked(s->frequencies.at(1)));
        // A delete mark, unlike a removal, leaves the cell id alone, which is why it can be taken
        // back.
        EXPECT_EQ(s->frequencies.at(1).id(QStringLiteral("cellaid")), sending);
        toggle_delete_mark(*s, 2);
        toggle_delete_mark(*s, 2);
        EXPECT_FALSE(delete_marked(s->frequencies.at(2)));
        toggle_delete_mark(*s, 0);  // a removed row takes no mark
        EXPECT_FALSE(delete_marked(s->frequencies.at(0)));
        const int i = typed(*s, 150.0, 154.6, 12.5);
        // The receive bandwidth differs from the transmit one, so the stored 12500 and 6250 Hz
        // show that each column got its own value.
        set_frequency_value(*s, i, QStringLiteral("rxsavszkhz"), 6.25);
        if (fails) {
            // The trigger stops only inserts, so the unchanged id list below also shows that none
            // of the deletions stayed behind.
            ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER spoil BEFORE INSERT ON frekvencia BEGIN SELECT RAISE(ABORT, 'nem'); END")));
        }
        rec.clear();
        const save_result res = s->adatmentes(worker);
        if (fails) {
            // The trigger goes before the checks, so it can't spoil the next round's save.
            ASSERT_TRUE(session.db().exec(QStringLiteral("DROP TRIGGER spoil")));
            EXPECT_FALSE(res.saved);
            EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen mentés a frekvencia táblában!")));
            EXPECT_EQ(frids(), before);
            // After a failed save the new frequency keeps its temporary id and the sheet keeps its
            // four rows, so the user's edits can still be saved.
            EXPECT_EQ(s->otmpfr.value(QStringLiteral("frid")).toLongLong(), -2);
            EXPECT_EQ(s->frequencies.size(), 4);
            qaltin::testing::expect_no_orphans(session.db());
            continue;
        }
        ASSERT_TRUE(res.saved) << res.summary.toStdString();
        // The surviving row and the third one are left out by id, so the new row should be the
        // only result. The id is read before the second next(), which then confirms that no other
        // row follows.
        auto q = session.db().exec(QStringLiteral("SELECT frid, txsavsz, rxsavsz FROM frekvencia WHERE frid NOT IN (?, ?)"),
                                   {before.at(1), third});
        ASSERT_TRUE(q && q->next());
        EXPECT_EQ(q->value(1).toLongLong(), 12500);
        EXPECT_EQ(q->value(2).toLongLong(), 6250);
        const qint64 fresh = q->value(0).toLongLong();
        EXPECT_FALSE(q->next());
        EXPECT_EQ(frids(), (QList<qint64>{before.at(1), fresh}));
        qaltin::testing::expect_no_orphans(session.db());
        // The new frequency stays current under its stored id; the rows stand by cell and pair.
        EXPECT_EQ(s->otmpfr.value(QStringLiteral("frid")).toLongLong(), fresh);
        // The removed and the marked rows have left the sheet as well. The new 150.0 row of the
        // sending cell now stands before the receive-only cell's row.
        ASSERT_EQ(s->frequencies.size(), 2);
        EXPECT_DOUBLE_EQ(v(*s, 0, "afr").toDouble(), 150.0);
    }
}
