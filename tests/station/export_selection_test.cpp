// The export page's selection table over a small registry (a partner without networks, a
// network without stations, a station without cells), the pattern ticks and the grid's order
// key built by header clicks.

#include "station/exchange/exchange_window.h"
#include "station/exchange/export_selection.h"

#include "registry_sheet_env.h"

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

// SetUp stores the small registry and fills rows from it once with fill_selection. The tests then
// check those rows, or build an export_selection from them and work on its ticks, current row and
// order.
class ExportSelection : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        // The partner stored first has the higher code, so the list has to be sorted to begin with
        // 000100. A list in order of insertion would put MW01 first.
        const qint64 p1 = insert(QStringLiteral("partner"), {{"partnerkod", "000200"}, {"nev", "Második Kft."}});
        const qint64 p2 = insert(QStringLiteral("partner"), {{"partnerkod", "000100"}, {"nev", "Első Bt."}});
        insert(QStringLiteral("partner"), {{"partnerkod", "000300"}, {"nev", "Hálózat nélkül"}});
        const qint64 h1 = insert(QStringLiteral("halozat"), {{"pid_tulaj", p1}, {"halozatkod", "MW01"}, {"okiratszam", "B-1"},
                                                             {"alszolgalat", "531"}, {"ervdate", QDate(2027, 3, 4)}, {"qorappid", 9}});
        const qint64 h2 = insert(QStringLiteral("halozat"), {{"pid_tulaj", p2}, {"halozatkod", "PMR7"}, {"okiratszam", "A-1"},
                                                             {"alszolgalat", "411"}});
        insert(QStringLiteral("halozat"), {{"pid_tulaj", p2}, {"halozatkod", "URES"}, {"okiratszam", "A-2"}});
        // Station 0002 is stored before 0001, so the row of MW01 shows that the first station is
        // chosen by its code and not by the order of insertion.
        const qint64 s1 = insert(QStringLiteral("site"), {{"halozatid", h1}, {"allomaskod", "0002"}, {"allomasnev", "Második"}});
        insert(QStringLiteral("site"), {{"halozatid", h1}, {"allomaskod", "0001"}, {"allomasnev", "Első állomás"},
                                        {"varos", "Győr  "}, {"utca", "Fő utca "}, {"hazszam", "1"}});
        insert(QStringLiteral("site"), {{"halozatid", h2}, {"allomaskod", "0007"}, {"allomasnev", "Cella nélkül"}});
        const qint64 first = count(QStringLiteral("SELECT siteid FROM site WHERE allomaskod = '0001'"));
        const qint64 c1 = insert(QStringLiteral("cella"), {{"siteid", first}, {"cellanev", "A"}, {"azimut", 45.5}});
        insert(QStringLiteral("cella"), {{"siteid", s1}, {"cellanev", "X"}, {"azimut", 10.0}});
        insert(QStringLiteral("frekvencia"), {{"cellaid", c1}, {"afr", 18000.5}, {"vfr", 19010.25}});
        // A second, lower pair on the same cell. The row must still show 18000.5 and 19010.25,
        // those of the pair stored first.
        insert(QStringLiteral("frekvencia"), {{"cellaid", c1}, {"afr", 1.0}, {"vfr", 2.0}});
        auto filled = fill_selection(session.db());
        ASSERT_TRUE(filled.ok()) << filled.error().toStdString();
        rows = *filled;
    }
    QList<selection_row> rows;
};

TEST_F(ExportSelection, one_row_per_network_with_a_station_and_its_first_station)
{
    ASSERT_EQ(rows.size(), 2);
    const selection_row& pmr = rows[0];
    EXPECT_EQ(pmr.partnerkod, "000100");
    EXPECT_EQ(pmr.halozatkod, "PMR7");
    EXPECT_EQ(pmr.okitip, "R");
    EXPECT_EQ(pmr.ervido, "");
    // Numbers come as text of fixed width, 6 places with 2 decimals for the azimuth and 12 with 6
    // decimals for the frequencies. A station without a cell shows zeros, and an empty address
    // keeps its separators.
    EXPECT_EQ(pmr.azimut, "  0.00");
    EXPECT_EQ(pmr.adofr, "    0.000000");
    EXPECT_EQ(pmr.cim, ", , ");
    const selection_row& mw = rows[1];
    // The letter follows the alszolgalat value of the network: 531 gives F here, and 411 gave R
    // for the row above.
    EXPECT_EQ(mw.okitip, "F");
    EXPECT_EQ(mw.ervido, "2027.03.04");
    EXPECT_EQ(mw.allomaskod, "0001");
    EXPECT_EQ(mw.cim, "Győr, Fő utca, 1");
    EXPECT_EQ(mw.adofr, "18000.500000");
    EXPECT_EQ(mw.vevofr, "19010.250000");
    EXPECT_EQ(mw.azimut, " 45.50");
    EXPECT_EQ(mw.pnev, "Második Kft.");
    EXPECT_EQ(mw.qorappid, 9);
    EXPECT_FALSE(mw.recsel);
}

// A table that cannot be read (renamed by another program) fails the list with the table
// named, never a list without the networks whose rows it held.
TEST_F(ExportSelection, an_unreadable_table_fails_the_list)
{
    for (const char* table : {"site", "cella", "frekvencia"}) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_masik").arg(QLatin1String(table))));
        const auto filled = fill_selection(session.db());
        // The name is put back before the result is checked, because a failed assertion leaves the
        // test at once and the steps after it would not run.
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1_masik RENAME TO %1").arg(QLatin1String(table))));
        ASSERT_FALSE(filled.ok());
        EXPECT_TRUE(filled.error().startsWith(msg_selection_fill_failed + QStringLiteral(" A(z) %1 tábla nem olvasható: ").arg(QLatin1String(table))))
            << filled.error().toStdString();
    }
}

TEST(ExportSelectionPatterns, wildcards_case_and_trailing_blanks)
{
    struct {
        const char* code;
        const char* pattern;
        bool match;
    } cases[] = {
        {"MW01  ", "MW*", true}, {"MW01", "MW01 ", true}, {"MW01", "mw*", false}, {"MW01", "MW0?", true},
        {"MW01", "MW?", false},  {"MW01", "*", true},     {"", "", true},         {"MW01", "", false},
        {"MW01", "*01", true},   {"MW01", "M*1*", true},  {"", "*", true},        {"MW01", "MW", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(code_matches(QString::fromUtf8(c.code), QString::fromUtf8(c.pattern)), c.match) << c.code << " / " << c.pattern;
}

TEST_F(ExportSelection, patterns_replace_hand_ticks_and_make_the_first_ticked_row_current)
{
    export_selection sel(rows);
    // This tick by hand must be gone after the patterns are applied: they set the ticks of all
    // rows anew and do not add to what was there.
    sel.set_tick(0, true);
    EXPECT_EQ(sel.sync_patterns("*", "MW*", "*"), "Összesen 1 hálózat felel meg a szűrési feltételnek.");
    EXPECT_FALSE(sel.rows()[0].recsel);
    EXPECT_TRUE(sel.rows()[1].recsel);
    EXPECT_EQ(sel.current(), 1);
    // An empty network pattern fits neither network, as both have codes. With no row ticked, the
    // current row goes back to the first.
    EXPECT_EQ(sel.sync_patterns("*", "", "*"), "Egyetlen hálózat felel meg a szűrési feltételnek!!!");
    EXPECT_EQ(sel.ticked_count(), 0);
    EXPECT_EQ(sel.current(), 0);
}

TEST(ExportSelectionKey, ctrl_clicks_grow_the_key_to_its_limit)
{
    order_key key = initial_order();
    EXPECT_EQ(key_length(key), 74);
    EXPECT_EQ(order_label(key), "P.kód+ Hál.kód+ Okiratszám+ Áll.kód");
    key_answer a = tabla_idx_getkey(key_operation::add, "pnev", key);
    ASSERT_TRUE(a.key);
    EXPECT_EQ(key_length(*a.key), 104);
    EXPECT_TRUE(a.notices.isEmpty());
    a = tabla_idx_getkey(key_operation::add, "cim", *a.key);
    ASSERT_TRUE(a.key);
    // The key may be 118 long. A new part usually gets 30, but 104 are taken and 14 are left, so
    // the address is cut to 14. From then on each further click is refused without a key, even for
    // pnev, which is already in it.
    EXPECT_EQ(key_length(*a.key), 118);
    EXPECT_EQ(a.key->last(), (key_part{"cim", 14}));
    for (const char* field : {"allomasnev", "pnev"}) {
        const key_answer refused = tabla_idx_getkey(key_operation::add, field, *a.key);
        EXPECT_FALSE(refused.key);
        ASSERT_EQ(refused.notices.size(), 1);
        EXPECT_EQ(refused.notices[0].text,
                  "A jelenlegi index hossza már maximális hosszúságú, nem tehetek már hozzá más mezőt!");
    }
}

TEST(ExportSelectionKey, new_orders_removals_and_the_last_part)
{
    key_answer a = tabla_idx_getkey(key_operation::replace, "cim", initial_order());
    ASSERT_TRUE(a.key);
    EXPECT_EQ(*a.key, (order_key{{"cim", 30}}));
    EXPECT_EQ(order_label(*a.key), "Cím");

    // Adding a field that is already in the key takes it out, so a second click on a header undoes
    // the first. The other parts keep their order.
    a = tabla_idx_getkey(key_operation::add, "partnerkod", initial_order());
    ASSERT_TRUE(a.key);
    EXPECT_EQ(order_label(*a.key), "Hál.kód+ Okiratszám+ Áll.kód");

    // The only part of a one-part order stays, with a new-order width.
    a = tabla_idx_getkey(key_operation::add, "halozatkod", order_key{{"halozatkod", 31}});
    ASSERT_TRUE(a.key);
    EXPECT_EQ(*a.key, (order_key{{"halozatkod", 30}}));
    ASSERT_EQ(a.notices.size(), 1);
    EXPECT_TRUE(a.notices[0].text.startsWith("Nem hagyom a rendezést teljesen kikapcsolni, \r\n"));

    // A key of 111 to 117: outside the key only the information, inside it the part goes.
    const order_key long_key{{"pnev", 30}, {"cim", 30}, {"allomasnev", 30}, {"halozatkod", 25}};
    ASSERT_EQ(key_length(long_key), 115);
    a = tabla_idx_getkey(key_operation::add, "okitip", long_key);
    ASSERT_TRUE(a.key);
    EXPECT_EQ(*a.key, long_key);
    ASSERT_EQ(a.notices.size(), 1);
    EXPECT_FALSE(a.notices[0].warning);
    a = tabla_idx_getkey(key_operation::add, "cim", long_key);
    ASSERT_TRUE(a.key);
    EXPECT_EQ(order_label(*a.key), "Partner neve+ Állomás neve+ Hál.kód");

    // Integer and logical parts, and their length limit.
    a = tabla_idx_getkey(key_operation::add, "qorappid", initial_order());
    ASSERT_TRUE(a.key);
    EXPECT_EQ(key_length(*a.key), 84);
    // These parts add up to 110. An integer part takes 10, as the step from 74 to 84 above shows,
    // and 110 + 10 would pass the limit of 118, so no key comes back. A number is not shortened to
    // fit, as a text is.
    const order_key near_full{{"pnev", 30}, {"cim", 30}, {"allomasnev", 30}, {"halozatkod", 20}};
    a = tabla_idx_getkey(key_operation::add, "qorappid", near_full);
    EXPECT_FALSE(a.key);
    EXPECT_EQ(tabla_idx_getkey(key_operation::add, "nincs", near_full).notices.value(0).text,
              "Meghatározhatatlan a most bekapcsolt mező!");
}

TEST_F(ExportSelection, header_clicks_reorder_and_keep_the_current_row)
{
    export_selection sel(rows);
    EXPECT_EQ(sel.ordered(), (QList<int>{0, 1}));
    // The current row is an index into the rows, not a place in the displayed order. It therefore
    // stays 1 through all the clicks below, while ordered() gives the same indexes in changing
    // order.
    sel.set_current(1);
    auto answer = sel.header_mousedown("allomasnev", 1, 0);
    EXPECT_TRUE(answer.notices.isEmpty());
    EXPECT_EQ(sel.label(), "Állomás neve");
    EXPECT_EQ(sel.ordered(), (QList<int>{0, 1}));  // "Cella nélkül" before "Első állomás"
    EXPECT_EQ(sel.current(), 1);
    // The second argument chooses the direction: 1 sorts ascending and 2 descending on the same
    // field. The label names the fields alone and does not change with the direction.
    sel.header_mousedown("allomasnev", 2, 0);
    EXPECT_FALSE(sel.ascending());
    EXPECT_EQ(sel.ordered(), (QList<int>{1, 0}));
    EXPECT_EQ(sel.label(), "Állomás neve");
    // This combination has no meaning, so it rings the bell, sets a status and leaves the order as
    // it was. The value 4 in the next call is passed over silently.
    answer = sel.header_mousedown("allomasnev", 1, 1);
    EXPECT_EQ(answer.status, status_no_combination);
    EXPECT_TRUE(answer.bell);
    EXPECT_FALSE(sel.header_mousedown("allomasnev", 4, 0).bell);
    EXPECT_FALSE(sel.ascending());
    sel.header_mousedown("allomasnev", 1, 2);  // the only part: stays, ascending again
    EXPECT_TRUE(sel.ascending());
    EXPECT_EQ(sel.current(), 1);
}

}  // namespace

namespace {

TEST(ExchangeWindow, opening_codes_file_list_and_version_rules)
{
    const opening_patterns p = patterns_of_opening({QStringLiteral("000123"), QStringLiteral("MW01  "), QStringLiteral("A-1 ")});
    EXPECT_TRUE(p.given);
    EXPECT_EQ(p.partnerkod, "000123");
    // The network code and the document number lose their blanks and get a * at the end, so longer
    // codes with the same beginning match too. The partner code is taken as it stands. Without
    // codes from the opening, the network pattern is a plain *.
    EXPECT_EQ(p.halozatkod, "MW01*");
    EXPECT_EQ(p.okiratszam, "A-1*");
    const opening_patterns menu = patterns_of_opening({});
    EXPECT_FALSE(menu.given);
    EXPECT_EQ(menu.halozatkod, "*");

    // One name to a line: blanks around a name are cut, and lines with nothing else in them are
    // dropped, so a list of blank lines counts as empty.
    EXPECT_EQ(file_list_names("  a.xml  \r\n\r\n   \r\n b.xml"), (QStringList{"a.xml", "b.xml"}));
    EXPECT_TRUE(file_list_names(" \r\n  ").isEmpty());
    EXPECT_EQ(file_list_problem(" \r\n"), msg_empty_file_list);
    EXPECT_TRUE(file_list_problem("/nincs/ilyen.xml").startsWith("Nem található az alábbi file:\r\n/nincs/ilyen.xml"));

    // Row 4 can be kept in version 4 but not in version 2, where the choice falls back to row 1.
    EXPECT_EQ(action_row_for_version(2, 4), 1);
    EXPECT_EQ(action_row_for_version(4, 4), 4);
    EXPECT_TRUE(sender_box_shown(3));
    EXPECT_FALSE(sender_box_shown(2));
}

}  // namespace
