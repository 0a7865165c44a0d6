// The broadcast frequency of the current cell: the new frequency of a cell without one, the
// values written into the row and its copy, the programme provider by code, the airtime
// ranges, the label shortcuts, and the save of the `frekvencia_bc` row with its failure.

#include "station/registry/broadcast_data.h"
#include "station/registry/cell_operations.h"
#include "station/registry/frequency_grid.h"

#include "registry_sheet_env.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::registry;

namespace {

// Exercises the functions that work on the current cell's broadcast frequency, against a stored
// station with two cells and no frequency yet. A test loads the station into a sheet and calls
// new_broadcast_frequency before it writes any value, because the setters work on the frequency
// that call makes current. Values stand twice in the sheet, in the frequency's row and in the copy
// otmpfr, and the provider's record stands in otmpfr_szolgaltato, so the tests compare these with
// each other. Unsaved rows carry negative ids until adatmentes stores them, and rec collects the
// messages and statuses shown on the way.
class BroadcastData : public qaltin::testing::registry_sheet_env {
protected:
    // Parents are inserted before children, because each returned id goes into the rows that
    // follow: owner into the network, network into the station, station into both cells.
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        const qint64 owner = insert(QStringLiteral("partner"), {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        provider = insert(QStringLiteral("partner"), {{"partnerkod", "000042"}, {"nev", "Rádió 42 Zrt."}});
        net = insert(QStringLiteral("halozat"), {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner}, {"szolgalat", "1"}, {"alszolgalat", "110"}});
        site = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Szentes"}, {"darabszam", 1},
                                               {"txsavszkhz", 200}});
        north = insert(QStringLiteral("cella"), {{"siteid", site}, {"cellanev", "Észak"}, {"pado", 30}, {"erp", 30}});
        south = insert(QStringLiteral("cella"), {{"siteid", site}, {"cellanev", "Dél"}, {"pado", 30}, {"erp", 30}});
        // Whatever the set-up reported is dropped, so that a test expecting no status at all sees
        // only its own.
        rec.clear();
    }
    // Each call reads the station again from the database, so a sheet starts without the unsaved
    // work of an earlier one.
    std::unique_ptr<registry_sheet> loaded()
    {
        auto s = std::make_unique<registry_sheet>(session);
        s->database_read(net, site);
        return s;
    }
    qint64 provider = 0, net = 0, site = 0, north = 0, south = 0;
};

}  // namespace

TEST_F(BroadcastData, ACellWithoutFrequencyGetsOneByTheButton)
{
    auto s = loaded();
    EXPECT_TRUE(needs_broadcast_frequency(*s));
    ASSERT_TRUE(new_broadcast_frequency(*s));
    EXPECT_FALSE(needs_broadcast_frequency(*s));
    const QVariantMap& row = s->frequencies.at(current_frequency(*s)).values;
    // Ids of new frequencies run downwards: this one gets -2, and the second one made in the save
    // test gets -3.
    EXPECT_EQ(row.value(QStringLiteral("frid")).toLongLong(), -2);
    EXPECT_EQ(row.value(QStringLiteral("frhj")).toInt(), 1);
    EXPECT_EQ(row.value(QStringLiteral("koordallid")).toLongLong(), -1);
    EXPECT_EQ(row.value(QStringLiteral("cellaid")).toLongLong(), north);
    // The bandwidth comes from the station, stored with 200 in the set-up.
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("txsavszkhz")).toDouble(), 200);
    EXPECT_EQ(s->otmpfr_szolgaltato.value(QStringLiteral("partnerid")).toLongLong(), 0);

    // Two cells and none chosen: the refusal in this page's words, nothing added.
    s->current_cell = -1;
    // With current_cell at -1 the function cannot tell which of the two cells is meant, so it
    // refuses instead of picking one.
    EXPECT_FALSE(new_broadcast_frequency(*s));
    EXPECT_TRUE(rec.saw(QStringLiteral("Azonban nincs kijelölve, hogy melyik cellához szeretnéd rögzíteni az frekvenciát!")));
    EXPECT_EQ(s->frequencies.size(), 1);

    // A station without cells: a cell first.
    registry_sheet fresh(session);
    // Site id 0 names no stored station; the network is read first and get_newemptyobject then
    // starts an unsaved station in the sheet.
    fresh.database_read(net, 0);
    fresh.get_newemptyobject(QStringLiteral("NEWSITE"));
    ASSERT_TRUE(new_broadcast_frequency(fresh));
    ASSERT_EQ(fresh.cells.size(), 1);
    // The call made the missing cell itself and tied the frequency to that cell's temporary id,
    // -1.
    EXPECT_EQ(fresh.frequencies.at(0).id(QStringLiteral("cellaid")), -1);
}

TEST_F(BroadcastData, ValuesGoIntoTheRowAndItsCopyCutToTheirColumns)
{
    auto s = loaded();
    ASSERT_TRUE(new_broadcast_frequency(*s));
    const int i = current_frequency(*s);
    // The column holds two characters, so XYZ arrives as XY in both places.
    set_broadcast_value(*s, QStringLiteral("xrxmode"), QStringLiteral("XYZ"));
    set_broadcast_value(*s, QStringLiteral("prg_nev"), QStringLiteral("Kossuth"));
    set_broadcast_value(*s, QStringLiteral("afr"), 94.8);
    // The cast gives both pointers the same const type; without it the braced list would mix two
    // pointer types and not compile.
    for (const QVariantMap* m : {static_cast<const QVariantMap*>(&s->otmpfr), &s->frequencies.at(i).values}) {
        EXPECT_EQ(m->value(QStringLiteral("xrxmode")).toString(), QStringLiteral("XY"));
        EXPECT_EQ(m->value(QStringLiteral("prg_nev")).toString(), QStringLiteral("Kossuth"));
        EXPECT_DOUBLE_EQ(m->value(QStringLiteral("afr")).toDouble(), 94.8);
    }
    // Entering the frequency here looks no channel up.
    EXPECT_DOUBLE_EQ(s->frequencies.at(i).values.value(QStringLiteral("vfr")).toDouble(), 0);
    // The whole day runs from 0 to 24, and 24 is a value that only the end of the airtime may
    // take.
    whole_day(*s);
    hungarian_programme(*s);
    EXPECT_DOUBLE_EQ(broadcast_values(*s).value(QStringLiteral("mido_from")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(broadcast_values(*s).value(QStringLiteral("mido_to")).toDouble(), 24);
    EXPECT_EQ(broadcast_values(*s).value(QStringLiteral("prg_nyelv")).toString(), QStringLiteral("magyar"));
}

TEST_F(BroadcastData, TheProviderByCode)
{
    auto s = loaded();
    ASSERT_TRUE(new_broadcast_frequency(*s));
    // The lambda reads the row anew at each call, so it follows every change of provider below.
    const auto pid = [&] { return broadcast_values(*s).value(QStringLiteral("pid_prg")).toLongLong(); };
    // The partner is stored as 000042, so the code typed without its leading zeros must find it
    // too.
    provider_by_code(*s, QStringLiteral("42"));
    EXPECT_EQ(pid(), provider);
    EXPECT_EQ(s->otmpfr.value(QStringLiteral("pid_prg")).toLongLong(), provider);
    EXPECT_EQ(s->otmpfr_szolgaltato.value(QStringLiteral("nev")).toString(), QStringLiteral("Rádió 42 Zrt."));
    provider_by_code(*s, QString());  // empty keeps it
    EXPECT_EQ(pid(), provider);
    EXPECT_TRUE(rec.statuses().isEmpty());
    // An unknown code does not keep the earlier provider: the id falls to 0 and the provider's
    // record is emptied, along with the status.
    provider_by_code(*s, QStringLiteral("999"));
    EXPECT_EQ(pid(), 0);
    EXPECT_EQ(s->otmpfr_szolgaltato.value(QStringLiteral("partnerkod")).toString(), QString());
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ilyen partnerkód még nem létezik!")));
    set_provider(*s, provider);
    EXPECT_EQ(pid(), provider);
    set_provider(*s, 0);
    EXPECT_EQ(pid(), 0);
    EXPECT_TRUE(provider_preset(*s).value(QStringLiteral("tip_tulajdonos")).toBool());
}

TEST_F(BroadcastData, AirtimeIsHoursAndMinutes)
{
    // The digits after the point are minutes, not a fraction of an hour: 6.30 is half past six,
    // while 12.75 and 0.60 are refused because minutes end at 59. 24.00 passes only as an end, and
    // 24.01 not even there.
    struct row {
        double value;
        bool end;
        bool accepted;
    } const rows[] = {{0, false, true},      {23.59, false, true}, {24.00, false, false}, {24.00, true, true}, {24.01, true, false},
                      {12.75, false, false}, {12.75, true, false}, {6.30, false, true},   {-0.01, false, false}, {0.60, true, false}};
    for (const row& r : rows)
        EXPECT_EQ(airtime_refusal(r.value, r.end).isEmpty(), r.accepted) << r.value << (r.end ? " end" : " start");
    EXPECT_EQ(airtime_refusal(24, false), QStringLiteral("Az érték a megengedett tartományon kívül esik: 0.00 … 23.59 (óra.perc)"));
}

TEST_F(BroadcastData, EachCellOfTheStationHasItsFrequencySavedWithItsBroadcastRow)
{
    // The failing round comes first and must leave the database as it was, since the second round
    // loads the same station and expects exactly two broadcast rows.
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails);
        auto s = loaded();
        cell_operations ops(*s);
        ASSERT_TRUE(new_broadcast_frequency(*s));
        set_broadcast_value(*s, QStringLiteral("afr"), 94.8);
        set_broadcast_value(*s, QStringLiteral("prg_nev"), QStringLiteral("Kossuth"));
        set_provider(*s, provider);
        // The other cell shows no frequency until it gets its own.
        ASSERT_EQ(ops.cell_chosen(1), cell_change::page);
        EXPECT_TRUE(needs_broadcast_frequency(*s));
        EXPECT_EQ(s->otmpfr_szolgaltato.value(QStringLiteral("partnerid")).toLongLong(), 0);
        ASSERT_TRUE(new_broadcast_frequency(*s));
        EXPECT_EQ(s->otmpfr.value(QStringLiteral("frid")).toLongLong(), -3);
        set_broadcast_value(*s, QStringLiteral("afr"), 101.2);
        set_broadcast_value(*s, QStringLiteral("prg_nev"), QStringLiteral("Petőfi"));
        // Going back to the first cell must bring its own programme and provider again, not those
        // of the cell just left.
        ops.cell_chosen(0);
        EXPECT_EQ(broadcast_values(*s).value(QStringLiteral("prg_nev")).toString(), QStringLiteral("Kossuth"));
        EXPECT_EQ(s->otmpfr_szolgaltato.value(QStringLiteral("partnerid")).toLongLong(), provider);
        if (fails) {
            // The trigger refuses only frekvencia_bc rows, so the zero count of frekvencia below
            // shows that the whole save was rolled back.
            ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER spoil BEFORE INSERT ON frekvencia_bc BEGIN SELECT RAISE(ABORT, 'nem'); END")));
        }
        rec.clear();
        const save_result res = s->adatmentes(worker);
        if (fails) {
            ASSERT_TRUE(session.db().exec(QStringLiteral("DROP TRIGGER spoil")));
            EXPECT_FALSE(res.saved);
            EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen mentés a frekvencia_bc táblában!"))) << rec.messages().value(0).text.toStdString();
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia")), 0);
            // The sheet keeps what was entered, so a failed save loses nothing typed.
            EXPECT_EQ(broadcast_values(*s).value(QStringLiteral("prg_nev")).toString(), QStringLiteral("Kossuth"));
            continue;
        }
        ASSERT_TRUE(res.saved) << res.summary.toStdString();
        // The inner join returns a frequency only if its broadcast row was stored under the same
        // frid.
        auto q = session.db().exec(QStringLiteral("SELECT f.cellaid, f.afr, b.prg_nev, b.pid_prg FROM frekvencia f "
                                                  "JOIN frekvencia_bc b ON b.frid = f.frid ORDER BY f.cellaid"));
        QStringList rows;
        while (q && q->next())
            rows << QStringLiteral("%1 %2 %3 %4").arg(q->value(0).toLongLong() == north ? "észak" : "dél").arg(q->value(1).toDouble())
                        .arg(q->value(2).toString()).arg(q->value(3).toLongLong() == provider ? "42" : "-");
        EXPECT_EQ(rows, (QStringList{QStringLiteral("észak 94.8 Kossuth 42"), QStringLiteral("dél 101.2 Petőfi -")}));
        // The current frequency is the stored one now; a second save updates its row.
        EXPECT_GT(s->otmpfr.value(QStringLiteral("frid")).toLongLong(), 0);
        set_broadcast_value(*s, QStringLiteral("prg_nev"), QStringLiteral("Kossuth Rádió"));
        ASSERT_TRUE(s->adatmentes(worker).saved);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia_bc WHERE prg_nev = 'Kossuth Rádió'")), 1);
        // Still two rows: the second save has added none.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia_bc")), 2);
    }
}
