/*
 * Turns service codes into page controls and compares the result with a table, then checks the
 * captions, period errors, fee limits and id listing of the same pages. groups_of makes one
 * service_groups value from a service and its sub code, and that value alone is handed to the page
 * functions, so each table row tests the whole way from code to control. The tests share no state
 * and open no file.
 */
#include "station/registry/page_visibility.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

using namespace qaltin::station::registry;

// One row per service: the groups and a sample control of every page.
TEST(page_visibility, each_service_shows_its_groups_fields)
{
    // The inputs of groups_of, then the expected flags. The vehicle flag is compared twice, with
    // the page's enabled and its owner.
    struct row {
        const char *service, *sub;
        bool bc, mikro, lm, gsm, mari, air, tv;
        bool felh_tip, links, freki, erpatlag, sat_name, vehicle, ship, aircraft;
    };
    // The sub code counts within service 1: 860 and 869 show cont_tv, while their neighbours 859
    // and 870 do not, so the rows hold both ends of that range.
    const row rows[] = {
        //          bc mik lm gsm mar air tv | felh links freki erpatl sat veh ship air
        {"", "", 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0},
        {"1", "859", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {"1", "860", 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0},
        {"1", "869", 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0},
        {"1", "870", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {"2", "", 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0},
        {"9", "", 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0},
        {"3", "531", 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0},
        {"4", "", 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0},
        {"5", "", 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0},
        {"8", "", 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1},
        // Groups go by the exact code: "15" is none of them.
        {"15", "", 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("service '") + r.service + "' " + r.sub);
        const service_groups g = groups_of(QString::fromLatin1(r.service), QString::fromLatin1(r.sub));
        EXPECT_EQ(g.vis_bc, r.bc);
        EXPECT_EQ(g.vis_mikro, r.mikro);
        EXPECT_EQ(g.vis_lm, r.lm);
        EXPECT_EQ(g.vis_gsm, r.gsm);
        EXPECT_EQ(g.vis_mari, r.mari);
        EXPECT_EQ(g.vis_air, r.air);
        // A name the answer lacks reads as false, so an expected 0 passes for a hidden and for an
        // absent control, while an expected 1 needs the name to be there.
        EXPECT_EQ(station_page_controls(g).value(QStringLiteral("cont_tv")), r.tv);
        EXPECT_EQ(network_page_controls(g).value(QStringLiteral("felh_tip")), r.felh_tip);
        EXPECT_EQ(station_page_controls(g).value(QStringLiteral("grd_sitekapcsolat")), r.links);
        EXPECT_EQ(cell_page_controls(g).value(QStringLiteral("grd_freki")), r.freki);
        EXPECT_EQ(cell_page_controls(g).value(QStringLiteral("erpatlag")), r.erpatlag);
        EXPECT_EQ(cell_page_controls(g).value(QStringLiteral("sat_name")), r.sat_name);
        const vehicle_page_state v = vehicle_page(g);
        EXPECT_EQ(v.enabled, r.vehicle);
        EXPECT_EQ(v.owner, r.vehicle);
        EXPECT_EQ(v.ship, r.ship);
        EXPECT_EQ(v.aircraft, r.aircraft);
        EXPECT_EQ(kerelemdate_caption(g), r.bc ? QStringLiteral("Érv.idő kezdete:") : QStringLiteral("Kérelem dátuma:"));
    }
    // An empty service: of the station's service fields only cont_lm with its Rx bandwidth
    // and the service character, user category and tariff fields.
    const QHash<QString, bool> empty = station_page_controls(groups_of(QString(), QString()));
    QStringList shown;
    for (auto it = empty.cbegin(); it != empty.cend(); ++it)
        if (it.value())
            shown << it.key();
    // A QHash has no fixed order, so the names are sorted before they are compared as a whole
    // list; one extra visible control fails here.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"alldijkat", "cont_lm", "felhkateg", "rxsavszkhz", "szolgjelleg"}));
    EXPECT_EQ(erp_caption(true), QStringLiteral("ERP:"));
    EXPECT_EQ(erp_caption(false), QStringLiteral("EIRP:"));
}

TEST(network_page_checks, periods_and_fee_multipliers)
{
    // Blank input, four digits and a dot between month and day all pass. 0231 passes too, so the
    // day is not held against the length of its month.
    for (const char* ok : {"", "0231", "04.31", "1101", "0331", "    "})
        EXPECT_EQ(check_period(QString::fromLatin1(ok)), QString()) << ok;
    // 0015 is month 00, and 13.01 is month 13.
    EXPECT_EQ(check_period(QStringLiteral("0015")), QStringLiteral("Helytelen hónap érték! Kérlek javítsd!"));
    EXPECT_EQ(check_period(QStringLiteral("13.01")), QStringLiteral("Helytelen hónap érték! Kérlek javítsd!"));
    // 1200 has a good month with day 00, and 0132 has day 32.
    EXPECT_EQ(check_period(QStringLiteral("1200")), QStringLiteral("Helytelen nap érték! Kérlek javítsd!"));
    EXPECT_EQ(check_period(QStringLiteral("0132")), QStringLiteral("Helytelen nap érték! Kérlek javítsd!"));
    // Both ends, 0 and 100, belong to the valid range.
    EXPECT_TRUE(fee_multiplier_valid(0));
    EXPECT_TRUE(fee_multiplier_valid(100));
    EXPECT_FALSE(fee_multiplier_valid(101));
    EXPECT_FALSE(fee_multiplier_valid(-1));
}

TEST(network_page_checks, relation_info_of_a_new_network)
{
    // The map has no rog_date, so that line ends after its colon and blank, while the ids print as
    // 0.
    const QVariantMap fresh{{QStringLiteral("halozatid"), 0}, {QStringLiteral("pid_tulaj"), 0}, {QStringLiteral("rog_uid"), 0}};
    EXPECT_EQ(relation_info(fresh), QStringLiteral("A hálózat adataihoz a következő azonosítók tartoznak:\r\n"
                                                   "Hálózat azonosító /halozat.halozatid/: 0\r\n"
                                                   "       Tulajdonos /halozat.pid_tulaj/: 0\r\n"
                                                   "   Rögzítés dátuma /halozat.rog_date/: \r\n"
                                                   "    Rögzítő személy /halozat.rog_uid/: 0\r\n"));
}
