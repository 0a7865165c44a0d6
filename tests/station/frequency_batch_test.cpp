// The network's frequency batch operations without their dialogs: the batch insert's checks
// in their order, its walk over the ticked cells (one link per station, none to the central
// station itself, nothing twice), a failing insert that leaves nothing of the press; the pair
// change over exactly the network's rows carrying the pair, its refusals and its failed write.

#include "station/registry/network_batch.h"

#include "registry_sheet_env.h"

#include "platform/text/text.h"

using namespace qaltin;
using namespace qaltin::station;
using namespace qaltin::station::registry;

namespace {

// The fixture holds two networks with the same owner. The first has a central station with one
// cell and an outer station with two, and the second has one station with one cell. The second
// network is there to show that nothing spreads past the network being worked on. The tests
// compare the stored row ids with what the batch operations report and write.
class FrequencyBatch : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, because the inserts below already need its
        // database.
        registry_sheet_env::SetUp();
        const qint64 owner = insert(QStringLiteral("partner"), {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        net = insert(QStringLiteral("halozat"), {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner}});
        other_net = insert(QStringLiteral("halozat"), {{"halozatkod", "000102"}, {"okiratszam", "OK-2"}, {"pid_tulaj", owner}});
        // This is the only station given bandwidths. The 12.5 kHz values come back later as the tx
        // and rx that the insert dialog is handed when this station is loaded.
        central = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Központ"},
                                                  {"txsavszkhz", 12.5}, {"rxsavszkhz", 12.5}});
        outer = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0002"}, {"allomasnev", "Alsó"}});
        elsewhere = insert(QStringLiteral("site"), {{"halozatid", other_net}, {"allomaskod", "0001"}, {"allomasnev", "Máshol"}});
        c_central = insert(QStringLiteral("cella"), {{"siteid", central}, {"cellanev", "K"}, {"azimut", 10}});
        // The outer station's cell B is stored before its cell A, so ordering by id and ordering
        // by cell name give different lists.
        c_outer1 = insert(QStringLiteral("cella"), {{"siteid", outer}, {"cellanev", "B"}, {"azimut", 20}});
        c_outer2 = insert(QStringLiteral("cella"), {{"siteid", outer}, {"cellanev", "A"}, {"azimut", 30}});
        c_elsewhere = insert(QStringLiteral("cella"), {{"siteid", elsewhere}, {"cellanev", "X"}});
        // The tests count the recorded messages exactly, so nothing left over from the set-up may
        // remain.
        rec.clear();
    }
    qint64 frequencies(qint64 cellaid)
    {
        return count(QStringLiteral("SELECT count(*) FROM frekvencia WHERE cellaid = ?"), {cellaid});
    }
    freq_insert_tables tables() const { return {&session, QStringLiteral("frekvencia"), QStringLiteral("sitekapcsolat")}; }
    // Only the pair and the link target are set. Both ticks and both bandwidths stay at their
    // defaults, which the checks accept for a pair with two positive frequencies.
    freq_insert_input pair_with_link() const
    {
        freq_insert_input in;
        in.tx_mhz = 450.1;
        in.rx_mhz = 460.1;
        in.ellensiteid = central;
        return in;
    }

    qint64 net = 0, other_net = 0, central = 0, outer = 0, elsewhere = 0;
    qint64 c_central = 0, c_outer1 = 0, c_outer2 = 0, c_elsewhere = 0;
};

}  // namespace

// Most cases break a later rule together with their own, so the expected code also proves which
// rule is tested first. For -22 the receive bandwidth is -1 and the transmit bandwidth is 0. The
// zero alone would give -23, yet the negative value has to win.
TEST(FrequencyInsertChecks, EachCodeInItsOrderWithItsMessageAndBox)
{
    // Each case is a change made to a valid input, with the code, text and box name expected from
    // the refusal.
    struct check_case {
        int code;
        std::function<void(freq_insert_input&)> change;
        const char* text;
        const char* focus;
    };
    const QList<check_case> cases{
        {-11, [](freq_insert_input& in) { in.tx_mhz = -1; in.rx_mhz = -1; }, "Negatív adási frekvencia nem engedélyezett!", "tb_freq_tx"},
        {-12, [](freq_insert_input& in) { in.rx_mhz = -1; in.bw_tx_khz = -1; }, "Negatív vételi frekvencia nem engedélyezett!", "tb_freq_rx"},
        {-13, [](freq_insert_input& in) { in.tx_mhz = 0; in.rx_mhz = 0; in.bw_tx_khz = -1; },
         "Legalább az egyik frekvenciának nullánál nagyobb értéknek kell lennie!", "tb_freq_tx"},
        {-21, [](freq_insert_input& in) { in.bw_tx_khz = -1; in.bw_rx_khz = -1; }, "Negatív sávszélesség érték nem engedélyezett!", "tb_bw_tx"},
        {-22, [](freq_insert_input& in) { in.bw_rx_khz = -1; in.bw_tx_khz = 0; }, "Negatív sávszélesség érték nem engedélyezett!", "tb_bw_rx"},
        {-23, [](freq_insert_input& in) { in.bw_tx_khz = 0; in.bw_rx_khz = 0; }, "Kötelező sávszélesség értéket megadni, ha van adófrekvencia!",
         "tb_bw_tx"},
        {-24, [](freq_insert_input& in) { in.bw_rx_khz = 0; in.ellensiteid = 0; },
         "Kötelező sávszélesség értéket megadni, ha van vevőfrekvencia!", "tb_bw_rx"},
        {-31, [](freq_insert_input& in) { in.ellensiteid = 0; }, "Nincs megadva a központi állomás!", "co_ellensiteid"},
    };
    for (const check_case& c : cases) {
        freq_insert_input in;
        in.tx_mhz = 450.1;
        in.rx_mhz = 460.1;
        // Any nonzero id will do here. The check gets only the input and no database, so it can't
        // tell whether station 5 exists.
        in.ellensiteid = 5;
        c.change(in);
        const auto refused = check_freq_insert(in);
        // The lines below dereference the optional, so an accepted input has to end the test here.
        ASSERT_TRUE(refused.has_value()) << c.code;
        EXPECT_EQ(refused->code, c.code);
        EXPECT_EQ(refused->text, QString::fromUtf8(c.text)) << c.code;
        EXPECT_EQ(refused->focus, QString::fromLatin1(c.focus)) << c.code;
        // The missing central station is the one refusal titled as missing data. The refusals
        // about frequencies and bandwidths share the error title.
        EXPECT_EQ(refused->title, c.code == -31 ? QStringLiteral("Hiányzó adat") : QStringLiteral("Hiba"));
    }
    // A transmit-only pair needs only the transmit bandwidth, a receive-only pair only the
    // receive bandwidth; without the frequency tick nothing of the pair is checked, without
    // the link tick no central station is needed.
    freq_insert_input tx_only;
    tx_only.tx_mhz = 450.1;
    // With no receive frequency set, a receive bandwidth of 0 passes. With a positive receive
    // frequency the same 0 would be refused with -24.
    tx_only.bw_rx_khz = 0;
    tx_only.ellensiteid = 5;
    EXPECT_FALSE(check_freq_insert(tx_only));
    // The copy keeps station 5 as the link target, so only the frequency side differs from the
    // transmit-only input.
    freq_insert_input rx_only = tx_only;
    rx_only.tx_mhz = 0;
    rx_only.rx_mhz = 460.1;
    rx_only.bw_tx_khz = 0;
    rx_only.bw_rx_khz = 12.5;
    EXPECT_FALSE(check_freq_insert(rx_only));
    freq_insert_input links_only;
    links_only.ins_freq = false;
    // With the frequency tick on, this negative value would be refused with -11. Its acceptance
    // shows that the tick switches the pair checks off.
    links_only.tx_mhz = -5;
    links_only.ellensiteid = 5;
    EXPECT_FALSE(check_freq_insert(links_only));
    freq_insert_input pair_only;
    // The link target isn't set on this input, so it would end in -31 if the link tick were still
    // on.
    pair_only.ins_sitelink = false;
    pair_only.tx_mhz = 450.1;
    EXPECT_FALSE(check_freq_insert(pair_only));
}

TEST(FrequencyInsertChecks, UsageCodesDefaultsAndTheTransmitBox)
{
    // The code is read back from the entry itself, and for these three entries it equals their
    // place in the list.
    EXPECT_EQ(usage_code_of(freq_usage_entries().at(1)), 1);
    EXPECT_EQ(usage_code_of(freq_usage_entries().at(6)), 6);
    EXPECT_EQ(usage_code_of(freq_usage_entries().at(0)), 0);
    EXPECT_TRUE(continuous_carrier_default(5000, 0));
    EXPECT_FALSE(continuous_carrier_default(1000, 1000));
    // The recorder has to exist before the calls below. It ends with exactly one message, so the
    // two calls for 148 MHz are silent and only the negative value speaks.
    ui::message_recorder rec;
    // 148 MHz is in the band whose partner is 4.6 MHz higher; a receive frequency typed stays.
    const tx_left_answer duplex = transmit_left(148.0, 0);
    ASSERT_TRUE(duplex.rx.has_value());
    // The partner is a floating point sum, 148.0 + 4.6, so it is compared with a tolerance and not
    // for equality.
    EXPECT_NEAR(*duplex.rx, 152.6, 1e-9);
    EXPECT_FALSE(transmit_left(148.0, 160).rx.has_value());
    // A negative transmit frequency is answered with 0.0 and a message. No partner is proposed for
    // it, although the receive side is empty.
    const tx_left_answer negative = transmit_left(-3, 0);
    EXPECT_EQ(negative.tx, 0.0);
    EXPECT_FALSE(negative.rx.has_value());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Probléma"));
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Negatív érték nem adható meg frekvenciaként!\r\nÁtírom 0.0")));
}

// One cell list goes through three presses in turn: a first insert, the same insert again, and an
// insert with a single ticked cell. Each count therefore builds on the rows left by the presses
// before it.
TEST_F(FrequencyBatch, TheTickedCellsGetThePairOnceAndTheirStationsOneLinkToTheCentre)
{
    auto cells = build_tmpcurfreqbatins(session.db(), net);
    ASSERT_TRUE(cells.ok());
    // Every cell of the network, ticked, by station code, station name and cell name.
    ASSERT_EQ(cells->size(), 3);
    // Station 0001 comes first with its cell K. Station 0002 follows with A before B, which puts
    // c_outer2 ahead of c_outer1 despite its higher id.
    EXPECT_EQ((QList<qint64>{cells->at(0).cellaid, cells->at(1).cellaid, cells->at(2).cellaid}),
              (QList<qint64>{c_central, c_outer2, c_outer1}));
    EXPECT_TRUE(cells->at(0).aktiv && cells->at(1).aktiv && cells->at(2).aktiv);
    // The three cells shrink to two stations, since the outer station's two cells give one entry.
    // The order is by name here, so Alsó stands before Központ although its station code is
    // higher.
    const auto stations = central_stations(*cells);
    EXPECT_EQ(stations, (QList<std::pair<QString, qint64>>{{QStringLiteral("Alsó"), outer}, {QStringLiteral("Központ"), central}}));
    // One cell already carries the pair (stored with its six decimals); it gets no second row.
    insert(QStringLiteral("frekvencia"), {{"cellaid", c_outer1}, {"afr", 450.1}, {"vfr", 460.1}});
    freq_insert_input in = pair_with_link();
    in.usage = freq_usage_entries().at(3);
    in.bw_tx_khz = 25;
    in.bw_rx_khz = 12.5;
    in.folyvivo = true;
    // Of the three ticked cells c_outer1 is skipped as a duplicate, which leaves 2 new
    // frequencies. The outer station's two cells share one link and the centre gets none, which
    // leaves 1.
    const freq_insert_outcome out = adatmentes(tables(), *cells, in);
    EXPECT_EQ(out.frequencies, 2);
    EXPECT_EQ(out.links, 1);
    EXPECT_EQ(out.code, 1);
    EXPECT_EQ(frequencies(c_central), 1);
    EXPECT_EQ(frequencies(c_outer1), 1);
    EXPECT_EQ(frequencies(c_outer2), 1);
    auto row = session.db().exec(QStringLiteral("SELECT afr, vfr, frhj, txsavsz, rxsavsz, folyvivo, koordallid FROM frekvencia "
                                                "WHERE cellaid = ?"),
                                 {c_outer2});
    ASSERT_TRUE(row && row->next());
    EXPECT_DOUBLE_EQ(row->value(0).toDouble(), 450.1);
    EXPECT_DOUBLE_EQ(row->value(1).toDouble(), 460.1);
    EXPECT_EQ(row->value(2).toInt(), 3);
    // Bandwidths are entered in kHz and stored as whole Hz, so 25 becomes 25000 and 12.5 becomes
    // 12500.
    EXPECT_EQ(row->value(3).toLongLong(), 25000);
    EXPECT_EQ(row->value(4).toLongLong(), 12500);
    EXPECT_TRUE(row->value(5).toBool());
    // A row made by the batch insert starts with -1 as its koordallid.
    EXPECT_EQ(row->value(6).toLongLong(), -1);
    // Assigning an empty result lets go of the SELECT, which has been stepped only once, before
    // the same database is queried and written again.
    row = result<QSqlQuery>::failure(QString());
    // The outer station links to the centre once; the centre never to itself.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ? AND ellensiteid = ?"), {outer, central}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ?"), {central}), 0);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Az adatok rögzítése megtörtént.\r\nRögzített frekvencia rekordok száma: 2\r\n"
                                                     "Rögzített állomás kapcsolatok száma: 1"));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Információ"));

    // The same press again adds nothing.
    rec.clear();
    // Both the pairs and the link are found to exist, so the counts are 0. The closing message
    // still appears and reports the zeros.
    const freq_insert_outcome again = adatmentes(tables(), *cells, in);
    EXPECT_EQ(again.frequencies, 0);
    EXPECT_EQ(again.links, 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Rögzített frekvencia rekordok száma: 0\r\nRögzített állomás kapcsolatok száma: 0")));
    // The total is the one row inserted by hand plus the two from the first press.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia")), 3);

    // Unticked cells get nothing; the blank usage entry stores 0.
    for (freq_batch_cell& c : *cells)
        c.aktiv = c.cellaid == c_outer2;
    // A pair the cell doesn't carry yet is needed, as 450.1/460.1 would be skipped as a duplicate.
    // With 0 on the receive side it is a transmit-only pair.
    in.tx_mhz = 150.0;
    in.rx_mhz = 0;
    in.usage = freq_usage_entries().at(0);
    ASSERT_EQ(adatmentes(tables(), *cells, in).frequencies, 1);
    // This cell now has two rows. The condition vfr = 0 picks the new one, and the value read is
    // its usage code, not a number of rows.
    EXPECT_EQ(count(QStringLiteral("SELECT frhj FROM frekvencia WHERE cellaid = ? AND vfr = 0"), {c_outer2}), 0);
    EXPECT_EQ(frequencies(c_central), 1);
    EXPECT_EQ(frequencies(c_elsewhere), 0);
}

// The press is made to fail once at a frequency and once at a station link. In both cases the
// caller gets a negative code, one stop message and tables as empty as before.
TEST_F(FrequencyBatch, AFailedInsertInTheMiddleLeavesNothingOfThePress)
{
    const auto cells = build_tmpcurfreqbatins(session.db(), net);
    ASSERT_TRUE(cells.ok());
    // The trigger makes the write fail, and the message and code are what the batch insert must
    // then report.
    struct failure_case {
        QString trigger;
        QString message;
        int code;
    };
    const QList<failure_case> cases{
        {QStringLiteral("CREATE TRIGGER spoil BEFORE INSERT ON frekvencia WHEN NEW.cellaid = %1 BEGIN SELECT RAISE(ABORT, 'nem'); END")
             .arg(c_outer1),
         QStringLiteral("Nem tudtam menteni a frekvenciát az alábbi cellához: ") + text::str(double(c_outer1), 10)
             + QStringLiteral("\r\nNem próbálok további rögzítést."),
         -11},
        {QStringLiteral("CREATE TRIGGER spoil BEFORE INSERT ON sitekapcsolat BEGIN SELECT RAISE(ABORT, 'nem'); END"),
         QStringLiteral("Nem tudtam menteni az állomás kapcsolatot az alábbihoz: ") + text::str(double(outer), 10)
             + QStringLiteral("\r\nNem próbálok további rögzítést."),
         -12},
    };
    for (const failure_case& c : cases) {
        // Both cases name their trigger spoil, so each round must drop it before the next one can
        // create its own.
        ASSERT_TRUE(session.db().exec(c.trigger));
        rec.clear();
        const freq_insert_outcome out = adatmentes(tables(), *cells, pair_with_link());
        EXPECT_EQ(out.code, c.code);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text, c.message);
        EXPECT_EQ(rec.messages()[0].code, ui::msg_stop);
        EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Tájékoztatás"));
        // The centre's row, written before the failure, went with the rest.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat")), 0);
        // The rollback must also close the transaction. One left open would carry over into the
        // next case and its trigger statements.
        EXPECT_FALSE(session.db().in_transaction());
        ASSERT_TRUE(session.db().exec(QStringLiteral("DROP TRIGGER spoil")));
    }
}

// The refusals are met one after another on a single sheet, each time with the earlier conditions
// already satisfied. The counter shows that no refusal gets as far as the dialog.
TEST_F(FrequencyBatch, TheBatchInsertIsRefusedForAnUnsavedNetworkStationOrANetworkWithoutCells)
{
    registry_sheet s(session);
    int opened = 0;
    network_batch_hooks hooks;
    // The hook stands in for the dialog and checks what it is handed: the network's three cells
    // and the loaded station's bandwidths. It inserts nothing itself.
    hooks.insert_dialog = [&](QList<freq_batch_cell>& cells, const freq_insert_tables&, double tx, double rx) {
        ++opened;
        EXPECT_EQ(cells.size(), 3);
        EXPECT_DOUBLE_EQ(tx, 12.5);
        EXPECT_DOUBLE_EQ(rx, 12.5);
    };
    s.get_newemptyobject(QStringLiteral("ALL"));
    EXPECT_FALSE(frekvencia_batch_ins_main(s, worker, hooks));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs mentve a hálózat adatlap, így nem lehet még állomása sem")));
    // Station id 0 loads the saved network without a station, so the network check passes and the
    // station check is the one that refuses.
    s.database_read(net, 0);
    EXPECT_FALSE(frekvencia_batch_ins_main(s, worker, hooks));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs mentve az állomás adat, így nem lehet megkezdeni a frekvenciák hozzáadását!")));
    // Network and station are both saved here, so the only thing wanting is a cell.
    const qint64 bare = insert(QStringLiteral("halozat"), {{"halozatkod", "000103"}});
    const qint64 lone = insert(QStringLiteral("site"), {{"halozatid", bare}, {"allomaskod", "0001"}});
    s.database_read(bare, lone);
    EXPECT_FALSE(frekvencia_batch_ins_main(s, worker, hooks));
    EXPECT_TRUE(rec.saw(QStringLiteral("A hálózat állomásaihoz nem tartozik egyetlen cella adat sem")));
    EXPECT_EQ(opened, 0);
    // Without the right nothing opens; with it the dialog opens and the sheet is read again.
    s.database_read(net, central);
    // A default-constructed dolgozo has no right to modify, unlike the fixture's worker. The sheet
    // itself is now fully valid, so the refusal can come only from the right.
    shell::dolgozo reader;
    rec.clear();
    EXPECT_FALSE(frekvencia_batch_ins_main(s, reader, hooks));
    EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!")));
    // The returned ids tell the caller which network and station to read again. They match what
    // was loaded, so the user stays on the same station.
    const auto target = frekvencia_batch_ins_main(s, worker, hooks);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->halozatid, net);
    EXPECT_EQ(target->siteid, central);
    EXPECT_EQ(opened, 1);
    // The user who keeps unsaved edits keeps them: nothing opens.
    hooks.may_discard = [] { return false; };
    EXPECT_FALSE(frekvencia_batch_ins_main(s, worker, hooks));
    EXPECT_EQ(opened, 1);
}

// Four rows surround the pair: two that must change, one that differs in the sixth decimal, and
// one with the same pair in the other network.
TEST_F(FrequencyBatch, ThePairChangesInExactlyTheNetworksRowsCarryingIt)
{
    const qint64 f_central = insert(QStringLiteral("frekvencia"), {{"cellaid", c_central}, {"afr", 450.1}, {"vfr", 460.1}, {"frhj", 2}});
    const qint64 f_outer = insert(QStringLiteral("frekvencia"), {{"cellaid", c_outer2}, {"afr", 450.1}, {"vfr", 460.1}});
    // The transmit frequency is 0.000001 MHz away from the pair. It belongs to the same station as
    // the row the change starts from, so only an exact comparison keeps it out.
    const qint64 f_near = insert(QStringLiteral("frekvencia"), {{"cellaid", c_outer1}, {"afr", 450.100001}, {"vfr", 460.1}});
    const qint64 f_away = insert(QStringLiteral("frekvencia"), {{"cellaid", c_elsewhere}, {"afr", 450.1}, {"vfr", 460.1}});
    registry_sheet s(session);
    // Only the outer station is loaded, yet the centre's row has to change too. The rows are
    // therefore collected from the network and not from the sheet.
    s.database_read(net, outer);
    // The row is looked up by its frid, because the outer station also has the near pair and the
    // order of the two on the sheet isn't assumed. It gives -1 if the row isn't there.
    const auto pair_row = [&] {
        for (int i = 0; i < s.frequencies.size(); ++i)
            if (s.frequencies[i].id(QStringLiteral("frid")) == f_outer)
                return i;
        return -1;
    };
    ASSERT_GE(pair_row(), 0);
    pair_change seen;
    network_batch_hooks hooks;
    int answer = 1;
    hooks.pair_dialog = [&](pair_change& change) {
        // The copy is taken before the new values are filled in, so it shows what the dialog was
        // offered. The answer is read by reference, which lets one hook play both the cancel and
        // the accept.
        seen = change;
        change.form_newtx = 451.2;
        change.form_newrx = 461.2;
        return answer;
    };
    // Cancelled: nothing changes.
    answer = -1;
    EXPECT_FALSE(frekvenciavaltas_main(s, worker, pair_row(), hooks));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem történt módosítás.")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia WHERE afr = 451.2")), 0);
    // The list: the network's rows with the exact pair, by station code and cell name.
    EXPECT_DOUBLE_EQ(seen.form_oldtx, 450.1);
    EXPECT_DOUBLE_EQ(seen.form_oldrx, 460.1);
    ASSERT_EQ(seen.cu_frekvaltas.size(), 2);
    EXPECT_EQ(seen.cu_frekvaltas[0].frid, f_central);
    EXPECT_EQ(seen.cu_frekvaltas[1].frid, f_outer);
    EXPECT_EQ(seen.cu_frekvaltas[1].cellanev, QStringLiteral("A"));

    answer = 1;
    rec.clear();
    const auto target = frekvenciavaltas_main(s, worker, pair_row(), hooks);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->halozatid, net);
    EXPECT_EQ(target->siteid, outer);
    EXPECT_TRUE(rec.saw(QStringLiteral("2 db frekvencia bejegyzést módosítottam.")));
    // Each row is read back by its id. The first two carry the new transmit frequency, while the
    // near row and the other network's row keep their own.
    for (const auto& [frid, tx] : {std::pair{f_central, 451.2}, std::pair{f_outer, 451.2}, std::pair{f_near, 450.100001},
                                   std::pair{f_away, 450.1}}) {
        auto q = session.db().exec(QStringLiteral("SELECT afr FROM frekvencia WHERE frid = ?"), {frid});
        ASSERT_TRUE(q && q->next());
        EXPECT_DOUBLE_EQ(q->value(0).toDouble(), tx) << frid;
    }
    // Nothing else of a changed row moves.
    EXPECT_EQ(count(QStringLiteral("SELECT frhj FROM frekvencia WHERE frid = ?"), {f_central}), 2);
}

// A start pair of two zeros, an unsaved row, a new pair of two zeros and a failing update are
// tried in turn. The first two must stop before the dialog, the others after it.
TEST_F(FrequencyBatch, ThePairChangeRefusesEmptyAndUnsavedPairsAndAFailedWriteChangesNothing)
{
    insert(QStringLiteral("frekvencia"), {{"cellaid", c_central}, {"afr", 0}, {"vfr", 0}});
    insert(QStringLiteral("frekvencia"), {{"cellaid", c_outer2}, {"afr", 0}, {"vfr", 460.1}});
    registry_sheet s(session);
    s.database_read(net, central);
    int opened = 0;
    // Both start at 0 and are captured by reference, so the dialog returns an empty pair until the
    // test sets new_tx further down.
    double new_tx = 0, new_rx = 0;
    network_batch_hooks hooks;
    hooks.pair_dialog = [&](pair_change& change) {
        ++opened;
        change.form_newtx = new_tx;
        change.form_newrx = new_rx;
        return 1;
    };
    ASSERT_EQ(s.frequencies.size(), 1);
    EXPECT_FALSE(frekvenciavaltas_main(s, worker, 0, hooks));
    EXPECT_TRUE(rec.saw(QStringLiteral("Rosszul megadott kezdeti frekvenciák! ?Tx=Rx=0?")));
    // A row not stored yet.
    s.frequencies[0].values.insert(QStringLiteral("afr"), 450.1);
    s.frequencies[0].values.insert(QStringLiteral("cellaid"), -1);
    EXPECT_FALSE(frekvenciavaltas_main(s, worker, 0, hooks));
    EXPECT_TRUE(rec.saw(QStringLiteral("Csak olyan Tx/Rx értékeket tudok módosítani, amelyek már korábban el voltak mentve!")));
    EXPECT_EQ(opened, 0);

    // A receive-only start pair is taken; a new pair of two zeros is refused.
    s.database_read(net, outer);
    ASSERT_EQ(s.frequencies.size(), 1);
    rec.clear();
    EXPECT_FALSE(frekvenciavaltas_main(s, worker, 0, hooks));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Rosszul megadott frekvenciák!")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia WHERE vfr = 460.1")), 1);

    // A failed write leaves every row as it was.
    new_tx = 1;
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER spoil BEFORE UPDATE ON frekvencia BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    rec.clear();
    EXPECT_FALSE(frekvenciavaltas_main(s, worker, 0, hooks));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem tudtam módosítani a frekvencia bejegyzéseket, egyik sem változott.")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia WHERE vfr = 460.1 AND afr = 0")), 1);
    ASSERT_TRUE(session.db().exec(QStringLiteral("DROP TRIGGER spoil")));
    // The list is built with 0 as the transmit side and finds the one receive-only row, so 0 is
    // matched as a value and isn't taken as a missing condition.
    const auto list = build_cu_frekvaltas(session.db(), net, 0, 460.1);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list->size(), 1);
}
