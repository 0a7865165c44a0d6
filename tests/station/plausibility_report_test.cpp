// The plausibility report over a microwave network whose station breaks nearly every rule,
// with the link geometry, the patterns' point counts and the services left out.

#include "station/exchange/qev_adatellenorzes.h"

#include "event_log_support.h"
#include "registry_sheet_env.h"

#include <QRegularExpression>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

// A fixed day is passed to the report so that its results do not move with the clock; the upper
// year in the expected date message, 2027, is the year after it.
const QDate today(2026, 12, 26);

// One network of service 2 with two stations: A, whose values break the rules, and B, its counter
// side. Each test starts from these rows and changes them through session.db().
class PlausibilityReport : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        const qint64 p = insert(QStringLiteral("partner"), {{"partnerkod", "000111"}});
        net = insert(QStringLiteral("halozat"), {{"pid_tulaj", p}, {"halozatkod", "MW"}, {"okiratszam", "OK"}, {"szolgalat", "2"}});
        // Wrong on purpose: a year before 1990, the country hng and the emission 28m0.
        // Coordinates, height and equipment are left out, and each gap brings its own finding. The
        // blanks after the name show that the report trims it.
        a = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Rossz  "},
                                            {"ubedate", QDate(1980, 1, 1)}, {"orszag", "hng"}, {"txadasmod", "28m0"}});
        // Azimuth 10 and elevation 1.2 are the values B's cell is compared with. Polarization X,
        // height 250 and ERP 5 each bring a finding, and so does the missing antenna.
        ca = insert(QStringLiteral("cella"), {{"siteid", a}, {"cellanev", "A"}, {"azimut", 10.0}, {"elevacio", 1.2},
                                              {"polar", "X"}, {"hant", 250.0}, {"erp", 5.0}});
        insert(QStringLiteral("frekvencia"), {{"cellaid", ca}, {"afr", 18000.0}, {"txsavsz", 0}});
        b = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0002"}, {"allomasnev", "Ellen"}});
        cb = insert(QStringLiteral("cella"), {{"siteid", b}, {"cellanev", "B"}, {"azimut", 190.4}, {"elevacio", -1.0}});
        // The link is stored at B and names A as the other end, so the report has to find A's link
        // from the counter side.
        insert(QStringLiteral("sitekapcsolat"), {{"siteid", b}, {"ellensiteid", a}});
    }
    // The lines of station A.
    QString report_of_a()
    {
        log_recorder log;
        // The three asterisks leave the selection open, so the report also covers B, whose lines
        // are dropped below.
        const outcome checked = qev_adatellenorzes(session.db(), log, "*", "*", "*", today);
        EXPECT_TRUE(checked.ok()) << checked.error().toStdString();
        QString out;
        // Keeps the lines that end in A's name and cuts the first 15 characters, which stand
        // before the text of the finding.
        for (const QString& line : log.text.split("\r\n"))
            if (line.endsWith("Állomásnév= Rossz"))
                out += line.mid(15) + "\n";
        return out;
    }
    qint64 net = 0, a = 0, b = 0, ca = 0, cb = 0;
};

TEST_F(PlausibilityReport, a_broken_station_gets_one_line_per_rule)
{
    // The whole text is compared, so the order of the findings counts and an extra one fails as
    // well. There is no azimuth, elevation or link line, because B's stored values fit A's.
    EXPECT_EQ(report_of_a().toStdString(),
              "Rossz adat! Helytelen üzembe helyezési dátum [1990,2027]!  Állomásnév= Rossz\n"
              "Rossz adat! Helytelen országjel a telephelynél!  Állomásnév= Rossz\n"
              "Rossz adat! Helytelen EOV X koordináta!  Állomásnév= Rossz\n"
              "Rossz adat! Helytelen EOV Y koordináta!  Állomásnév= Rossz\n"
              "Rossz adat! Helytelen tengerszint feletti magasság!  Állomásnév= Rossz\n"
              "Rossz adat! Helytelen összeköttetés távolság!  Állomásnév= Rossz\n"
              "Rossz adat! Helytelen sávszlesség az adásmódban!  Állomásnév= Rossz\n"
              "Nincs adat! Nincs rögzítve a berendezés!  Állomásnév= Rossz\n"
              "Rossz adat! Helytelen adófrekvencia sávszélessége!  Állomásnév= Rossz\n"
              "Gyanús adat! Túl alacsony ERP adat!  Állomásnév= Rossz\n"
              "Rossz adat! Helytelnül kitöltött polarizáció!  Állomásnév= Rossz\n"
              "Rossz adat! Túl nagynak tűnik az antenna telepítési magassága !  Állomásnév= Rossz\n"
              "Nincs antenna! Nincsenek kitöltve az antenna jellemzők!  Állomásnév= Rossz\n");
}

TEST_F(PlausibilityReport, link_geometry_from_the_counter_side)
{
    const QString azimuth = "Helytelen azimut az állomás kapcsolat alapján!";
    const QString elevation = "Helytelen eleváció az állomás kapcsolat alapján!";
    struct {
        double azimut, elevacio;
        // With A at azimuth 10 the exact opposite is 190. B may be 0.4 over it, but 0.4 under it
        // is reported, so the tolerance is not even on both sides. Against A's elevation of 1.2,
        // -1.0 passes and -0.8 is reported.
        bool azimuth_reported, elevation_reported;
    } cases[] = {{190.4, -1.0, false, false}, {189.6, -1.0, true, false}, {10.0, -0.8, false, true}};
    for (const auto& c : cases) {
        // Only B's cell changes, yet the finding is expected among A's lines.
        ASSERT_TRUE(session.db().exec("UPDATE cella SET azimut = ?, elevacio = ? WHERE cellaid = ?", {c.azimut, c.elevacio, cb}));
        const QString lines = report_of_a();
        EXPECT_EQ(lines.contains(azimuth), c.azimuth_reported) << c.azimut;
        EXPECT_EQ(lines.contains(elevation), c.elevation_reported) << c.elevacio;
        // Shows that the link was found, so a missing geometry finding means that the angles
        // passed.
        EXPECT_FALSE(lines.contains("Nincs rögzítve az állomás kapcsolat!"));
    }
}

TEST_F(PlausibilityReport, patterns_filters_and_services)
{
    // Pattern 7 gets eleven points, from 0 to 300 degrees, which is enough. Pattern 8 gets five
    // and filter 4 gets three, which are too few.
    for (int irany = 0; irany < 11; ++irany)
        insert(QStringLiteral("antennairkar"), {{"irkarid", 7}, {"irany", irany * 30}, {"csill", 0.0}});
    for (int irany = 0; irany < 5; ++irany)
        insert(QStringLiteral("antennairkar"), {{"irkarid", 8}, {"irany", irany * 30}, {"csill", 0.0}});
    for (int i = 0; i < 3; ++i)
        insert(QStringLiteral("berszurokar"), {{"szuroid", 4}, {"deltahz", i * 1000.0}, {"csill", 0.0}});
    // Ids 99 here and 77 in the equipment below belong to no stored row: the missing Rx filter
    // must be reported, the missing vertical pattern must not.
    const qint64 ant = insert(QStringLiteral("antenna"), {{"gyarto", "G"}, {"nev", "N"}, {"nyereseg", 30.0}, {"irkarid_hor", 7},
                                                          {"irkarid_ver", 99}, {"irkarid_cross", 8}});
    const qint64 ber = insert(QStringLiteral("berendezes"), {{"gyarto", "G"}, {"tipus", "T"}, {"rxzajtenyezo", 6.0},
                                                             {"szuroid_tx", 4}, {"szuroid_rx", 77}});
    // The report reaches patterns and filters through the cell's antid and the station's berid;
    // without these links it would report a missing antenna and equipment instead.
    ASSERT_TRUE(session.db().exec("UPDATE cella SET antid = ? WHERE cellaid = ?", {ant, ca}));
    ASSERT_TRUE(session.db().exec("UPDATE site SET berid = ? WHERE siteid = ?", {ber, a}));
    const QString lines = report_of_a();
    EXPECT_TRUE(lines.contains("Nincs megfelelő számú töréspont a berendezés Tx szűrőjében!"));
    EXPECT_TRUE(lines.contains("Nem találom a berendezéshez tartozó Rx karakterisztikát!"));
    EXPECT_TRUE(lines.contains("Nincs megfelelő számú töréspont az antenna Cross karakterisztikájánál!"));
    EXPECT_FALSE(lines.contains(" Hor ")) << lines.toStdString();
    EXPECT_FALSE(lines.contains(" Ver "));  // only the horizontal pattern is looked at

    // The same faulty rows now bring no line at all, since a network of service 9 is left out.
    // report_of_a also checks that the run succeeded, so the empty text is not a failed report.
    ASSERT_TRUE(session.db().exec("UPDATE halozat SET szolgalat = '9'"));
    EXPECT_TRUE(report_of_a().isEmpty());
}

// A table that cannot be read stops the report with the table named, before the finding
// its missing rows would bring: an unreadable register is not a station without equipment.
TEST_F(PlausibilityReport, an_unreadable_table_stops_the_report_before_its_findings)
{
    // One point is enough here: the rows only have to exist, so that a finding about a missing
    // pattern or filter could come only from the table that is taken away.
    insert(QStringLiteral("antennairkar"), {{"irkarid", 7}, {"irany", 0}, {"csill", 0.0}});
    insert(QStringLiteral("berszurokar"), {{"szuroid", 4}, {"deltahz", 0.0}, {"csill", 0.0}});
    const qint64 ant = insert(QStringLiteral("antenna"), {{"gyarto", "G"}, {"nev", "N"}, {"irkarid_hor", 7}, {"irkarid_cross", 7}});
    const qint64 ber = insert(QStringLiteral("berendezes"), {{"gyarto", "G"}, {"tipus", "T"}, {"szuroid_tx", 4}, {"szuroid_rx", 4}});
    ASSERT_TRUE(session.db().exec("UPDATE cella SET antid = ? WHERE cellaid = ?", {ant, ca}));
    ASSERT_TRUE(session.db().exec("UPDATE site SET berid = ? WHERE siteid = ?", {ber, a}));
    // Each table with the finding that would appear if its rows were taken for missing.
    const std::pair<const char*, const char*> cases[] = {
        {"berendezes", "Nincs rögzítve a berendezés!"},
        {"berszurokar", "Nem találom a berendezéshez tartozó Tx karakterisztikát!"},
        {"antenna", "Nincs antenna!"},
        {"antennairkar", "Nem találom az antennához tartozó Hor karakterisztikát!"},
        {"cella", "Nincs rögzítve cella és frekvencia az állomáshoz!"},
        {"frekvencia", "Nincs rögzítve frekvencia a cellához!"},
        {"sitekapcsolat", "Nincs rögzítve az állomás kapcsolat!"},
    };
    for (const auto& [table, finding] : cases) {
        SCOPED_TRACE(table);
        // Renaming makes the table unreadable but keeps its rows. It is renamed back at the end of
        // each pass, so exactly one table is gone at a time.
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_masik").arg(QLatin1String(table))));
        log_recorder log;
        const outcome checked = qev_adatellenorzes(session.db(), log, "*", "*", "*", today);
        ASSERT_FALSE(checked.ok());
        // The message may name several tables, so the name is looked for anywhere in the list. The
        // word boundaries keep antenna from matching inside antennairkar.
        EXPECT_TRUE(checked.error().contains(QRegularExpression(QStringLiteral("^A\\(z\\) [a-z, ]*\\b%1\\b[a-z, ]* tábl(a|ák) nem olvashat")
                                                                    .arg(QLatin1String(table)))))
            << checked.error().toStdString();
        // The reason for the stop has to reach the log as well as the caller, in the same words.
        EXPECT_TRUE(log.text.contains(QStringLiteral("- Az adatellenőrzés leállt: ") + checked.error())) << log.text.toStdString();
        EXPECT_FALSE(log.text.contains(QString::fromUtf8(finding))) << log.text.toStdString();
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1_masik RENAME TO %1").arg(QLatin1String(table))));
    }
    // All of them back, the report runs to its end.
    log_recorder log;
    // Success here shows that the failures above came from the renamed tables and not from the
    // rows added at the start.
    EXPECT_TRUE(qev_adatellenorzes(session.db(), log, "*", "*", "*", today).ok());
}

}  // namespace
