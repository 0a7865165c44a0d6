// The station page's rules: codes, names, EOV ranges with the terrain height of a new
// station, the identifier summary, the equipment type, the TV offset, links after a save, the
// site table edit, and moving or copying a station to another network.

#include "station/registry/network_table.h"
#include "station/registry/registry_duplication.h"
#include "station/registry/station_data.h"

#include "registry_sheet_env.h"
#include "geodesy/terrain_test_support.h"

#include "platform/db/field_rules.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace qaltin;
using namespace qaltin::station;
using namespace qaltin::station::registry;
namespace fx = qaltin::testing::terrain_fixture;

TEST(station_page_rules, station_codes_are_four_digits_or_empty)
{
    // Leading digits are read and padded to four: 12AB gives 12, and text without leading digits
    // gives 0. A negative number becomes 0 and a fraction is rounded, 12.6 to 13. An empty box
    // stays empty and does not turn into 0000.
    const std::pair<const char*, const char*> cases[] = {
        {"12", "0012"}, {"12AB", "0012"}, {"7a", "0007"}, {"AB", "0000"}, {"-5", "0000"}, {"12.6", "0013"}, {"9999", "9999"}, {"", ""}};
    for (const auto& [typed, code] : cases)
        EXPECT_EQ(station_code(QString::fromLatin1(typed)), QString::fromLatin1(code)) << typed;
}

TEST(station_page_rules, eov_boxes_take_their_ranges)
{
    const QString x_refused = QStringLiteral("Az Eov X érték [0,400000] tartományba eshet!");
    const QString y_refused = QStringLiteral("Az Eov Y érték [400000,999999] tartományba eshet!");
    const QString odd = QStringLiteral("Tovább engedlek, de elég furcsának találom, hogy\r\naz X értéke nem 0, még az Y=0!");
    // A refusal rejects the value, whereas a warning lets it through with a remark. Both texts
    // empty means the value is taken silently. The field other is the coordinate in the second
    // box.
    struct row {
        eov_axis axis;
        double value, other;
        QString refusal, warning;
    };
    // Both ends of each range are valid and a hundredth beyond is refused. Y has one exception, 0,
    // which lies outside its range but is accepted; it draws the warning when X is not 0, as with
    // 250000.
    const row rows[] = {
        {eov_axis::x, 400000, 0, {}, {}},      {eov_axis::x, 0, 0, {}, {}},
        {eov_axis::x, 400000.01, 0, x_refused, {}}, {eov_axis::x, -0.01, 0, x_refused, {}},
        {eov_axis::y, 400000, 0, {}, {}},      {eov_axis::y, 999999, 0, {}, {}},
        {eov_axis::y, 399999.99, 0, y_refused, {}}, {eov_axis::y, 999999.01, 0, y_refused, {}},
        {eov_axis::y, 0, 0, {}, {}},           {eov_axis::y, 0, 250000, {}, odd},
    };
    for (const row& r : rows) {
        const eov_check c = check_eov(r.axis, r.value, r.other);
        EXPECT_EQ(c.refusal, r.refusal) << r.value;
        EXPECT_EQ(c.warning, r.warning) << r.value;
    }
    // The converter's answer has a box of its own, narrower than the boxes'.
    EXPECT_FALSE(converter_point(QStringLiteral("20000.00, 650000.00")));
    // A Y of 999500 would pass in the box, whose limit is 999999, but is refused from the
    // converter. The X of 20000 above is treated the same way.
    EXPECT_FALSE(converter_point(QStringLiteral("250000.00, 999500.00")));
    // The comma between the two numbers is required, so this answer is refused although both
    // values are in range.
    EXPECT_FALSE(converter_point(QStringLiteral("250000 650000")));
    EXPECT_FALSE(converter_point(QString()));
    for (const char* answer : {"32000.00, 400000.00", "400000.00, 999000.00"})
        EXPECT_TRUE(converter_point(QString::fromLatin1(answer))) << answer;
    // X comes first in the answer and Y second; swapping them would put both outside their ranges.
    const auto p = converter_point(QStringLiteral("246000.50, 646000.25"));
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->x, 246000.50);
    EXPECT_DOUBLE_EQ(p->y, 646000.25);
}

TEST(station_page_rules, names_summary_distance_and_tv_offset)
{
    ui::message_recorder rec;
    QVariantMap site{{QStringLiteral("allkoordnev"), QStringLiteral("Győr-Moson 2  ")}};
    // The rule rewrites the map in place and returns the notice for the caller to show. Accents
    // are dropped, letters become capitals, the hyphen and the inner space become underscores, and
    // the trailing blanks go. The notice quotes the starting text already trimmed.
    const page_notice n = coordination_name_left(site);
    EXPECT_EQ(site.value(QStringLiteral("allkoordnev")).toString(), QStringLiteral("GYOR_MOSON_2"));
    EXPECT_EQ(n.text, QStringLiteral("A megadott karakterláncban a hatóság iránymutatása szerint módosítás történt.\r\n"
                                     "Kiindulási tartalom: Győr-Moson 2\r\nJavított tartalom: GYOR_MOSON_2"));
    EXPECT_EQ(n.timeout_ms, 3000);
    EXPECT_TRUE(coordination_name_left(site).text.isEmpty());  // already clean: nothing to say

    // Only a broadcast station's empty coordination name is filled from the name.
    QVariantMap named{{QStringLiteral("allomasnev"), QStringLiteral("Kékestető ")}, {QStringLiteral("allkoordnev"), QString()}};
    EXPECT_TRUE(station_name_left(named, QStringLiteral("3")).text.isEmpty());
    EXPECT_EQ(named.value(QStringLiteral("allkoordnev")).toString(), QString());
    // The service code is compared without its blanks, so " 1" counts as 1. The same call with 3
    // above left the coordination name empty.
    const page_notice filled = station_name_left(named, QStringLiteral(" 1"));
    EXPECT_EQ(named.value(QStringLiteral("allkoordnev")).toString(), QStringLiteral("KEKESTETO"));
    EXPECT_EQ(filled.text, QStringLiteral("A megadott név alapján és a Hatóság iránymutatása szerint feltöltöttem a koordinációs nevet.\r\n"
                                          "Kiindulási tartalom: Kékestető\r\nBetöltött tartalom: KEKESTETO"));
    EXPECT_EQ(filled.timeout_ms, 2000);
    // Renaming the station later must not overwrite a coordination name that is already there, so
    // KEKESTETO stays although the name is now Más.
    named.insert(QStringLiteral("allomasnev"), QStringLiteral("Más"));
    EXPECT_TRUE(station_name_left(named, QStringLiteral("1")).text.isEmpty());
    EXPECT_EQ(named.value(QStringLiteral("allkoordnev")).toString(), QStringLiteral("KEKESTETO"));

    const QVariantMap stored{{QStringLiteral("halozatid"), 12},
                             {QStringLiteral("siteid"), 345},
                             {QStringLiteral("pid_telephely"), 0},
                             {QStringLiteral("berid"), 7},
                             {QStringLiteral("rog_date"), QDateTime(QDate(2024, 3, 5), QTime(10, 20))},
                             {QStringLiteral("rog_uid"), 9}};
    // A zero id is printed as 0 and its line is not left out. The date is shown without its time,
    // so the 10:20 stored above does not appear.
    EXPECT_EQ(site_relation_info(stored), QStringLiteral("Az aktuális állomás adatokhoz a következő azonosítók tartoznak:\r\n"
                                                         "       Hálózat azonosító /site.halozatid/: 12\r\n"
                                                         "          Állomás azonosító /site.siteid/: 345\r\n"
                                                         "Telephely tulajdonos /site.pid_telephely/: 0\r\n"
                                                         "                  Berendezés /site.berid/: 7\r\n"
                                                         "          Rögzítés dátuma /site.rog_date/: 2024.03.05\r\n"
                                                         "           Rögzítő személy /site.rog_uid/: 9\r\n"));

    const QVariantMap here{{QStringLiteral("eovx"), 250000.5}, {QStringLiteral("eovy"), 650000.0}};
    // Without a link the far end is sent as 0, 0, which keeps the argument count the same for the
    // called program.
    EXPECT_EQ(distance_call(here, {}), (QVariantList{QStringLiteral("KpVp->TavAzi"), 250000.5, 650000.0, 0.0, 0.0}));
    const QList<sheet_row> links{sheet_row{{{QStringLiteral("eovx"), 251000}, {QStringLiteral("eovy"), 652000}}},
                                 sheet_row{{{QStringLiteral("eovx"), 1}, {QStringLiteral("eovy"), 2}}}};
    // With several links the first one supplies the far end; the second, at 1, 2, is ignored.
    EXPECT_EQ(distance_call(here, links), (QVariantList{QStringLiteral("KpVp->TavAzi"), 250000.5, 650000.0, 251000.0, 652000.0}));

    // One unit is a twelfth of 15625 Hz; halves go away from zero.
    const std::pair<const char*, qint64> offsets[] = {{"8M", -10417}, {"8P", 10417}, {"0", 0}, {" 6M ", -7813}, {"6P", 7813},
                                                      {"12M", -15625}, {"M", 0}, {"", 0}};
    for (const auto& [shown, hz] : offsets)
        EXPECT_EQ(tv_offset_freq(QString::fromLatin1(shown)), hz) << shown;
    // None of these rules opens a message itself; their texts come back as return values.
    EXPECT_TRUE(rec.messages().isEmpty());
}

namespace {

// Tile 97 on level ground 100 m high, tile 84 (south of it) listed but missing.
class StationTerrain : public ::testing::Test {
protected:
    // Builds a fresh model for each test. The options point at directories owned by dirs, so dirs
    // has to live as long as they are used.
    void SetUp() override
    {
        dirs.table_model({{97, QStringLiteral("t97")}, {84, QStringLiteral("t84"), true, 100, false, false}},
                         [](double, double) { return fx::point_values{3, 100, true}; });
        options = {dirs.dtm(), dirs.ref(), dirs.work(), {}};
    }
    fx::model_dirs dirs;
    geodesy::terrain::dtm_vez_options options;
    ui::message_recorder rec;
};

}  // namespace

TEST_F(StationTerrain, ANewStationGetsItsHeightOnceBothCoordinatesAreIn)
{
    // A siteid of 0 marks a station that has not been saved yet, the case in which leaving a
    // coordinate box looks up the height.
    QVariantMap site{{QStringLiteral("siteid"), 0}, {QStringLiteral("eovx"), 240000.0}, {QStringLiteral("eovy"), 0.0},
                     {QStringLiteral("tfmag"), 0}};
    // X alone: Y is still 0, which is taken with its warning, and no height.
    EXPECT_TRUE(eov_left(site, eov_axis::x, options));
    EXPECT_EQ(site.value(QStringLiteral("tfmag")).toInt(), 0);
    site.insert(QStringLiteral("eovy"), 650000.0);
    // Leaving either box can trigger the lookup; what counts is that both coordinates are now
    // present. The height is written into the map.
    EXPECT_TRUE(eov_left(site, eov_axis::y, options));
    EXPECT_EQ(site.value(QStringLiteral("tfmag")).toInt(), 100);
    EXPECT_TRUE(rec.messages().isEmpty());

    // A refused value: the message, and the height is not looked up.
    site.insert(QStringLiteral("tfmag"), 5);
    site.insert(QStringLiteral("eovx"), 400000.01);
    // The 5 set above acts as a marker: any lookup on this model would replace it with 100, so
    // finding it unchanged proves that none took place.
    EXPECT_FALSE(eov_left(site, eov_axis::x, options));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Adatrögzítési hiba"));
    EXPECT_EQ(site.value(QStringLiteral("tfmag")).toInt(), 5);

    // A stored station is never placed by itself.
    site.insert(QStringLiteral("siteid"), 44);
    site.insert(QStringLiteral("eovx"), 240000.0);
    // The coordinates are valid and would give 100, so the siteid of 44 is the one thing that
    // holds the lookup back. This keeps a height stored with the station from changing unasked.
    EXPECT_TRUE(eov_left(site, eov_axis::x, options));
    EXPECT_EQ(site.value(QStringLiteral("tfmag")).toInt(), 5);
    // Its label looks it up.
    EXPECT_EQ(terrain_height(site, options), QString());
    // The direct call does not ask whether the station is stored. Its return value is an error
    // text, so an empty string means success.
    EXPECT_EQ(site.value(QStringLiteral("tfmag")).toInt(), 100);

    // Y 0 beside an X is told about but taken.
    site.insert(QStringLiteral("siteid"), 0);
    site.insert(QStringLiteral("eovy"), 0.0);
    rec.clear();
    // The value is accepted and the notice carries the title for a warning, not the one for a
    // refused entry.
    EXPECT_TRUE(eov_left(site, eov_axis::y, options));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem"));
}

TEST_F(StationTerrain, AMissingTileGivesTheReadersTextAndNoHeight)
{
    QVariantMap site{{QStringLiteral("siteid"), 0}, {QStringLiteral("eovx"), 220000.0}, {QStringLiteral("eovy"), 650000.0},
                     {QStringLiteral("tfmag"), 321}};
    // An X of 220000 falls on the missing tile. The coordinate itself is still accepted, as only
    // the height is unavailable.
    EXPECT_TRUE(eov_left(site, eov_axis::y, options));
    // The old 321 is cleared to 0, so a height belonging to another place does not stay beside the
    // new coordinates.
    EXPECT_EQ(site.value(QStringLiteral("tfmag")).toInt(), 0);
    // The reader's text goes to the status line; no message box interrupts the typing.
    ASSERT_EQ(rec.statuses().size(), 1);
    EXPECT_TRUE(rec.statuses()[0].startsWith(QStringLiteral("!Hiba! "))) << rec.statuses()[0].toStdString();
    EXPECT_TRUE(rec.messages().isEmpty());

    // Outside the modelled area the reader answers 0 as a success: nothing is said.
    rec.clear();
    site.insert(QStringLiteral("tfmag"), 321);
    site.insert(QStringLiteral("eovx"), 240000.0);
    site.insert(QStringLiteral("eovy"), 1200000.0);
    // Called directly, because leaving the Y box with 1200000 would be refused by the range check
    // before any lookup. The old height is replaced by 0 here too.
    EXPECT_EQ(terrain_height(site, options), QString());
    EXPECT_EQ(site.value(QStringLiteral("tfmag")).toInt(), 0);
}

namespace {

// Partner 000017 with the land-mobile networks A (station 0001 with a cell and a link) and
// B, and the maritime network C with its ship.
class StationSheet : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        // The base class has to prepare the register first, since the inserts below need it. They
        // then run from partner to network to station, because each row stores the id of the one
        // before.
        registry_sheet_env::SetUp();
        owner = insert(QStringLiteral("partner"), {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        net_a = insert(QStringLiteral("halozat"), {{"halozatkod", "000001"}, {"okiratszam", "A"}, {"pid_tulaj", owner}, {"szolgalat", "3"},
                                                   {"alszolgalat", "531"}});
        net_b = insert(QStringLiteral("halozat"), {{"halozatkod", "000002"}, {"okiratszam", "B"}, {"pid_tulaj", owner}, {"szolgalat", "3"},
                                                   {"alszolgalat", "531"}});
        net_c = insert(QStringLiteral("halozat"), {{"halozatkod", "000003"}, {"okiratszam", "C"}, {"pid_tulaj", owner}, {"szolgalat", "5"},
                                                   {"alszolgalat", "500"}});
        insert(QStringLiteral("jarmu"), {{"halozatid", net_c}, {"pid_tulaj", owner}, {"sh_name", "Kisfaludy"}, {"sh_ship_type", "NA"}});
        site = insert(QStringLiteral("site"), {{"halozatid", net_a}, {"allomaskod", "0001"}, {"allomasnev", "Első"}, {"darabszam", 1},
                                               {"eovx", 240000}, {"eovy", 650000}});
        other = insert(QStringLiteral("site"), {{"halozatid", net_b}, {"allomaskod", "0007"}, {"allomasnev", "Hetes"}, {"darabszam", 1}});
        insert(QStringLiteral("cella"), {{"siteid", site}, {"cellanev", "Észak"}, {"polar", "V"}});
        // The link is stored once, on the side of site, with the id of the far station and no
        // codes.
        insert(QStringLiteral("sitekapcsolat"), {{"siteid", site}, {"ellensiteid", other}});
        // Drops whatever the preparation reported, so that a test sees just its own messages.
        rec.clear();
    }
    // Builds a link row as if its four codes had been typed by hand. The row belongs to site but
    // is not resolved yet: tsk_seek_ellensitedata has to run on it before its far station is
    // known.
    sheet_row coded(const char* partner, const char* network, const char* document, const char* code)
    {
        sheet_row r = store_memvar_of_tmpsitekapcsolat(session.blank(QStringLiteral("partner")), {}, {}, site);
        r.values.insert(QStringLiteral("partnerkod"), QString::fromLatin1(partner));
        r.values.insert(QStringLiteral("halozatkod"), QString::fromLatin1(network));
        r.values.insert(QStringLiteral("okiratszam"), QString::fromLatin1(document));
        r.values.insert(QStringLiteral("allomaskod"), QString::fromLatin1(code));
        return r;
    }
    qint64 owner = 0, net_a = 0, net_b = 0, net_c = 0, site = 0, other = 0;
};

}  // namespace

TEST_F(StationSheet, ChoosingAnEquipmentTypeCopiesItsDataAndCountsOne)
{
    const qint64 ber = insert(QStringLiteral("berendezes"), {{"tipus", "TX-100"}, {"txsavszkhz", 12.5}, {"rxsavszkhz", 12.5},
                                                             {"modtipusa", "FM"}, {"analog", "A"}});
    // An empty count becomes 1 when a type is chosen, while a count already given, here 3, is
    // kept.
    for (const auto& [count, expected] : {std::pair{0, 1}, std::pair{3, 3}}) {
        registry_sheet s(session);
        // Nothing is saved in this loop, so the second round reads the same untouched station as
        // the first.
        s.database_read(net_a, site);
        s.osite.insert(QStringLiteral("darabszam"), count);
        // A station without characteristics takes the type's without a question.
        ASSERT_TRUE(take_equipment(s, ber));
        EXPECT_TRUE(rec.messages().isEmpty());
        EXPECT_EQ(s.osite.value(QStringLiteral("darabszam")).toInt(), expected);
        EXPECT_EQ(s.osite.value(QStringLiteral("berid")).toLongLong(), ber);
        EXPECT_EQ(s.oberendezes.value(QStringLiteral("tipus")).toString(), QStringLiteral("TX-100"));
        // The type row above holds no such text: the emission designator is put together from its
        // data. In this notation the letter stands in place of the decimal point, so 8K50 reads
        // 8.50 kHz.
        EXPECT_EQ(s.osite.value(QStringLiteral("txadasmod")).toString(), QStringLiteral("8K50F3EJN"));
        EXPECT_DOUBLE_EQ(s.osite.value(QStringLiteral("rxsavszkhz")).toDouble(), 12.5);
        // Unlinking keeps what was copied.
        unlink_equipment(s);
        EXPECT_EQ(s.osite.value(QStringLiteral("berid")).toLongLong(), 0);
        EXPECT_EQ(s.oberendezes.value(QStringLiteral("tipus")).toString(), QString());
        EXPECT_EQ(s.osite.value(QStringLiteral("txadasmod")).toString(), QStringLiteral("8K50F3EJN"));
        EXPECT_EQ(s.osite.value(QStringLiteral("darabszam")).toInt(), expected);
    }
    registry_sheet s(session);
    s.database_read(net_a, site);
    // An unknown id is refused before anything is changed, so the sheet is left without a link.
    EXPECT_FALSE(take_equipment(s, ber + 100));  // an id the register does not hold
    EXPECT_EQ(s.osite.value(QStringLiteral("berid")).toLongLong(), 0);
    s.oberendezes.insert(QStringLiteral("tipus"), QStringLiteral("TX-100 "));
    // The request starts the list at the current type, with the trailing blank removed so that the
    // search text matches.
    const pick_request pick = equipment_pick(s);
    EXPECT_EQ(pick.table, QStringLiteral("berendezes"));
    EXPECT_EQ(pick.order_field, QStringLiteral("tipus"));
    EXPECT_EQ(pick.search, QStringLiteral("TX-100"));
    EXPECT_EQ(pick.shown, QStringList{QStringLiteral("tipus")});
}

TEST_F(StationSheet, LinksAreStoredByTheirStateAndACompletedCodeBecomesAnIdLink)
{
    registry_sheet s(session);
    s.database_read(net_a, site);
    ASSERT_EQ(s.links.size(), 1);
    // The field ellen_sid holds the state of a link: a positive id for a known station, -1 for
    // complete codes that match no station, and 0 for codes that are not complete.
    EXPECT_EQ(s.links[0].id(QStringLiteral("ellen_sid")), other);
    s.links.append(coded("000017", "000002", "B", "0009"));  // names no station
    // The lookup takes the row's index in the sheet and writes its result into that row, so the
    // row must be appended first.
    tsk_seek_ellensitedata(s, 1);
    EXPECT_EQ(s.links[1].id(QStringLiteral("ellen_sid")), -1);
    s.links.append(coded("000017", "", "B", "0007"));  // a code missing: never stored
    tsk_seek_ellensitedata(s, 2);
    EXPECT_EQ(s.links[2].id(QStringLiteral("ellen_sid")), 0);
    // The sheet has three links but two are stored, since the one at 0 is skipped without stopping
    // the save.
    ASSERT_TRUE(s.adatmentes(worker).saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ?"), {site}), 2);
    // A link by id is stored with empty codes, and the unmatched one below with -1 and all four
    // codes. Keeping the codes is what allows it to be matched later.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ? AND ellensiteid = ? AND partnerkod = ''"),
                    {site, other}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ? AND ellensiteid = -1 AND partnerkod = '000017' "
                                   "AND halozatkod = '000002' AND okiratszam = 'B' AND allomaskod = '0009'"),
                    {site}),
              1);

    // The coded row completed to a stored station: the save replaces it by an id link.
    const qint64 ninth = insert(QStringLiteral("site"), {{"halozatid", net_b}, {"allomaskod", "0009"}, {"allomasnev", "Kilences"}});
    registry_sheet t(session);
    t.database_read(net_a, site);
    ASSERT_EQ(t.links.size(), 2);
    // Looks for the coded row by its state, as the order in which links are read back is not
    // assumed.
    const int coded_row = t.links[0].id(QStringLiteral("ellen_sid")) == -1 ? 0 : 1;
    t.links[coded_row].values.insert(QStringLiteral("okiratszam"), QStringLiteral("B"));
    tsk_seek_ellensitedata(t, coded_row);
    EXPECT_EQ(t.links[coded_row].id(QStringLiteral("ellen_sid")), ninth);
    ASSERT_TRUE(t.adatmentes(worker).saved);
    // Together with the next check this shows a replacement: the -1 row is gone and one row with
    // the id stands in its place.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ? AND ellensiteid = -1"), {site}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ? AND ellensiteid = ?"), {site, ninth}), 1);

    // A station picked from the list fills a row; the station itself is refused.
    const std::optional<sheet_row> picked = picked_link(t, other);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->values.value(QStringLiteral("allomasnev")).toString(), QStringLiteral("Hetes"));
    EXPECT_EQ(picked->values.value(QStringLiteral("okiratszam")).toString(), QStringLiteral("B"));
    EXPECT_EQ(picked->values.value(QStringLiteral("pnev")).toString(), QStringLiteral("Alfa Kft."));
    EXPECT_EQ(picked->id(QStringLiteral("siteid")), site);
    EXPECT_EQ(picked->id(QStringLiteral("ellen_sid")), other);
    rec.clear();
    EXPECT_FALSE(picked_link(t, site));
    EXPECT_TRUE(rec.saw(QStringLiteral("Az állomás önmagához nem kapcsolható!")));
    // An id the register does not hold gives no row either.
    EXPECT_FALSE(picked_link(t, 9999));
}

TEST_F(StationSheet, ACopyGoesToTheOtherNetworkWithTheNextCodeAndAMoveKeepsTheStation)
{
    registry_sheet s(session);
    s.database_read(net_a, site);
    // The last argument chooses between copying, true, and moving, false.
    const network_move_result copied = move_site_to_network(s, worker, net_b, true);
    ASSERT_TRUE(copied.saved);
    EXPECT_EQ(copied.status, QStringLiteral("Az állomás adatait átmásoltam egy másik hálóba és el is mentettem."));
    ASSERT_TRUE(copied.reread);
    // The reread value names the network and station the page should load next; after a copy that
    // is the new station, not the one the user started from.
    EXPECT_EQ(copied.reread->halozatid, net_b);
    EXPECT_NE(copied.reread->siteid, site);
    // The one station in network B has code 0007, yet the copy of 0001 gets 0002. The next code is
    // therefore not simply the highest one plus one, which would be 0008.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE siteid = ? AND halozatid = ? AND allomaskod = '0002'"),
                    {copied.reread->siteid, net_b}),
              1);
    // The station copied from stays as it was, with its cell.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE siteid = ? AND halozatid = ? AND allomaskod = '0001'"), {site, net_a}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cella WHERE siteid = ?"), {site}), 1);
    EXPECT_FALSE(rec.saw(QStringLiteral("másoljam")));  // no copy-or-move question

    // A new sheet is read because the first one was used for the copy. The original is still in
    // network A and can now be moved.
    registry_sheet m(session);
    m.database_read(net_a, site);
    const network_move_result moved = move_site_to_network(m, worker, net_b, false);
    ASSERT_TRUE(moved.saved);
    EXPECT_EQ(moved.status, QStringLiteral("Az állomás adatait átmozgattam egy másik hálóba és el is mentettem."));
    EXPECT_EQ(moved.reread->siteid, site);
    // The helper returns the first column of the result as a number, so it also serves to read a
    // single id.
    EXPECT_EQ(count(QStringLiteral("SELECT halozatid FROM site WHERE siteid = ?"), {site}), net_b);
    // Cells hang on the siteid, which a move does not change, so they follow the station by
    // themselves.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cella WHERE siteid = ?"), {site}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE halozatid = ?"), {net_a}), 0);

    // A network no longer stored: said, and the sheet is left as it was.
    rec.clear();
    // The sheet still holds the station moved to network B. With no target there is nothing to
    // load again, so reread stays empty.
    const network_move_result lost = move_site_to_network(m, worker, 9999, false);
    EXPECT_FALSE(lost.saved);
    EXPECT_FALSE(lost.reread);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nincs meg a kiválasztott hálózat!?")));
    EXPECT_EQ(m.osite.value(QStringLiteral("halozatid")).toLongLong(), net_b);
}

TEST_F(StationSheet, AMoveTheSaveChainStopsOrCannotWriteLeavesTheStationInPlace)
{
    // A maritime network does not take a station with coordinates.
    registry_sheet s(session);
    s.database_read(net_a, site);
    // The save rules for the maritime service stop this move, as site has both coordinates filled
    // in.
    const network_move_result refused = move_site_to_network(s, worker, net_c, false);
    EXPECT_FALSE(refused.saved);
    // The status stays empty because the rule has already given its own message.
    EXPECT_TRUE(refused.status.isEmpty());
    // A refused move still asks for a reread, pointing at the old network, so that the page can
    // drop the target network from its sheet.
    ASSERT_TRUE(refused.reread);
    EXPECT_EQ(refused.reread->halozatid, net_a);
    EXPECT_EQ(refused.reread->siteid, site);
    EXPECT_TRUE(rec.saw(QStringLiteral("nem adható meg koordináta")));
    EXPECT_EQ(count(QStringLiteral("SELECT halozatid FROM site WHERE siteid = ?"), {site}), net_a);
    // The ship belonging to the target network must survive the refused save.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM jarmu WHERE halozatid = ? AND sh_name = 'Kisfaludy'"), {net_c}), 1);

    // A write that fails: nothing of the move lands.
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER spoil BEFORE UPDATE ON site BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    registry_sheet t(session);
    t.database_read(net_a, site);
    rec.clear();
    const network_move_result failed = move_site_to_network(t, worker, net_b, false);
    EXPECT_FALSE(failed.saved);
    EXPECT_EQ(failed.reread->halozatid, net_a);
    EXPECT_EQ(count(QStringLiteral("SELECT halozatid FROM site WHERE siteid = ?"), {site}), net_a);
    // Cells and links are part of the same save, so the stored link has to be there still, neither
    // lost nor doubled.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ?"), {site}), 1);
}

TEST_F(StationSheet, TheSiteTableEditWritesThroughTheFieldRules)
{
    const quick_table& t = site_quick_table();
    // Both stations are listed across networks: 0001 in network A comes before 0007 in network B.
    EXPECT_EQ(*quick_table_ids(session, t), (QList<qint64>{site, other}));  // network, then station code
    EXPECT_TRUE(quick_table_change(session, t, other, QStringLiteral("allomasnev"), QStringLiteral("Hetedik")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE siteid = ? AND allomasnev = 'Hetedik'"), {other}), 1);
    rec.clear();
    // The code has five characters for a four-character field. It is refused and not cut to 0000,
    // which would silently give the station another code.
    EXPECT_FALSE(quick_table_change(session, t, other, QStringLiteral("allomaskod"), QStringLiteral("00001")));  // wider than the field
    EXPECT_TRUE(rec.saw(QStringLiteral("Az állomás adatai nem módosíthatók:")));
    // The key cannot be edited here, since cells and links refer to the station by it.
    EXPECT_FALSE(quick_table_change(session, t, other, QStringLiteral("siteid"), 99));
    // The new name is valid by the field rules, so this time the refusal comes from the database.
    // The user gets the same message and the earlier Hetedik stays stored.
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER spoil BEFORE UPDATE ON site BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    rec.clear();
    EXPECT_FALSE(quick_table_change(session, t, other, QStringLiteral("allomasnev"), QStringLiteral("Más")));
    EXPECT_TRUE(rec.saw(QStringLiteral("Az állomás adatai nem módosíthatók:")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE siteid = ? AND allomasnev = 'Hetedik'"), {other}), 1);
}
