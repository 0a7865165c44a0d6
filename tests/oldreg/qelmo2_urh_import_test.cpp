// The conversion of a small older VHF/UHF registry into the station registry: old tables
// made by the layer's templates with partners, licences, stations, towers and frequencies,
// converted, and the registry's rows compared field by field; the selection patterns; the
// run's refusals; a failure midway that leaves the registry as it was, and its retry.

#include "station/exchange/exchange_files.h"
#include "station/exchange/qelmo2_import.h"
#include "station/exchange/qelmo2_conversion.h"

#include "station/registry_sheet_env.h"

#include "oldreg/free_tables.h"
#include "oldreg/work_areas.h"
#include "shell/qumrutin.h"
#include "urh_support.h"

#include "geodesy/antenna_pattern.h"
#include "platform/db/statement_error.h"
#include "platform/dbf/writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qaltin;
using namespace qaltin::station::exchange;
using qaltin::testing::urh_rows;

namespace {

QVariantMap with(QVariantMap row, const QVariantMap& more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

QVariantMap tower(qint64 id, double heff, double erp, double elevacio)
{
    QVariantMap t = {{"allomasid", double(id)}, {"elevacio", elevacio}};
    for (int i = 1; i <= 12; ++i) {
        t.insert(QStringLiteral("ir%1").arg(i), double(30 * (i - 1)));
        t.insert(QStringLiteral("heff%1").arg(i), heff);
        t.insert(QStringLiteral("erp%1").arg(i), erp);
    }
    return t;
}

class Qelmo2UrhImport : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        oldreg::register_routines();
        ctx.radioenv.refdir = root + QStringLiteral("refdbf/");
        ctx.radioenv.mintadir = root + QStringLiteral("minta/");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("tmp")));
        ASSERT_TRUE(QDir().mkpath(ctx.radioenv.refdir));
        for (const char* t : {"antenna", "antenna_irkar"})
            ASSERT_TRUE(dbf::write_table(ctx.radioenv.refdir + QLatin1String(t) + QStringLiteral(".dbf"),
                                         *geodesy::reference_catalogue().table(QLatin1String(t)), {}));
        urhdir = root + QStringLiteral("urh/");
        qaltin::testing::make_urh_set(ctx.radioenv, urhdir, fixture());
        said.emplace();  // the set's making keeps its own messages
    }
    void TearDown() override
    {
        oldreg::workspace::instance().close_all();
        shell::qum_reset_routines();
        registry_sheet_env::TearDown();
    }

    // Two licences of partner 12, one of partner 77 that has no partner row.
    static urh_rows fixture()
    {
        using namespace qaltin::testing;
        urh_rows r;
        r.par.append(with(urh_partner(12, QStringLiteral("Első Rádió")),
                          {{"nev2", "Kft."}, {"kshszam", "12345678"}, {"lev_hely", "Budapest"}, {"p_bmegj", "belső "},
                           {"p_kmegj", "külső"}}));
        r.hal.append(with(urh_licence(12, 1, QStringLiteral("LIC-1")),
                          {{"adasmod", "16K0F3E"}, {"felh_savsz", 12.5}, {"evalt_dat", QDate(2020, 1, 10)}, {"evalt_uid", 100.0},
                           {"felh_ter", 12.0}, {"felh_cel", 1.0}, {"uitol", "0515"}, {"uiig", "ab12"}, {"antpol", "h"},
                           {"szolgjel", "NP"}, {"felhaszkat", "KO"}}));
        r.hal.append(with(urh_licence(12, 2, QStringLiteral("LIC-2")),
                          {{"adasmod", "271K5F3E"}, {"etipus", "K"}, {"felh_savsz", 15.0}, {"evalt_dat", QDate(2020, 1, 10)},
                           {"evalt_uid", 99.0}, {"felh_ter", 0.0}, {"felh_cel", 2.0}, {"uitol", "0000"}}));
        r.hal.append(with(urh_licence(77, 3, QStringLiteral("LIC-3")), {{"etipus", "T"}, {"felh_savsz", 25.0}}));
        const QVariantMap s1 = {{"alloszt", "FG"}, {"berjellege", "A"}, {"varos", "Kecskemét"}, {"eovx", 650000.0}, {"eovy", 240000.0},
                                {"bertip", "RADIO X"}, {"anttip", "YAGI"}, {"antmag", 50.0}, {"foir1", 90.0}, {"foerp1", 10.0},
                                {"foir2", 180.0}, {"foerp2", 4.0}, {"pado", 20.0}, {"antg", 6.0}, {"evi_ui_tol", "0501"},
                                {"fbeovx1", 651000.0}, {"fbeovy1", 241000.0}, {"fbekod1", "  12"}, {"fbhkod1", "  1"}, {"fbakod1", "  2"},
                                {"fbeovx2", 700000.0}, {"fbeovy2", 200000.0}, {"fbekod2", "  99"}, {"fbhkod2", "  9"}, {"fbakod2", "  9"},
                                {"fbeovx3", 650000.0}, {"fbeovy3", 240000.0}, {"fbekod3", "  12"}, {"fbhkod3", "  1"}, {"fbakod3", "  1"},
                                {"kozcs", "I"}, {"kozcs_tip", "A"}, {"nkozcs", "N"}, {"nkozcs_tip", "B"}};
        r.all.append(with(urh_station(12, 1, QStringLiteral("LIC-1"), 1, 1), s1));
        r.all.append(with(urh_station(12, 1, QStringLiteral("LIC-1"), 2, 2),
                          {{"alloszt", "FG"}, {"berjellege", "B"}, {"varos", "Szeged"}, {"eovx", 651000.0}, {"eovy", 241000.0},
                           {"bertip", "RADIO X"}, {"anttip", "YAGI"}, {"antmag", 10.0}, {"foir1", 0.0}, {"foerp1", 7.0},
                           {"perotip", "PA-1"}, {"perop", 25.0}, {"pado", 20.0},
                           {"fbeovx1", 650000.0}, {"fbeovy1", 240000.0}, {"fbekod1", "  12"}, {"fbhkod1", "  1"}, {"fbakod1", "  1"},
                           {"fbeovx2", 651000.0}, {"fbeovy2", 100000.0}, {"fbekod2", "  12"}, {"fbhkod2", "  1"}, {"fbakod2", "  8"}}));
        r.all.append(with(urh_station(12, 2, QStringLiteral("LIC-2"), 1, 3),
                          {{"alloszt", "FB"}, {"berjellege", "A"}, {"varos", "Pécs"}, {"eovx", 600000.0}, {"eovy", 100000.0},
                           {"bertip", "RADIO X"}, {"anttip", "DIPOL"}, {"antmag", 30.0}, {"foerp1", -99.9}}));
        r.all.append(with(urh_station(77, 3, QStringLiteral("LIC-3"), 5, 4), {{"alloszt", "XX"}, {"varos", "Győr"}}));
        r.tor.append(tower(1, 40, 10, -5));
        r.tor.append(tower(2, 100, -99.9, -90));
        r.tor.append(tower(3, 0, 50, 0));
        r.fr.append(with(urh_frequency(1, 150.0, 0), {{"frhj", "4"}}));
        r.fr.append(with(urh_frequency(1, 151.0, 155.0), {{"frhj", "9"}}));
        r.fr.append(with(urh_frequency(4, 160.0, 165.0), {{"frhj", "6"}}));
        return r;
    }

    qelmo2_request request() const
    {
        qelmo2_request r;
        r.qelmo2_urhdir = urhdir;
        r.qev_datadir = root + QStringLiteral("data/");
        r.partnerkod_new = QStringLiteral("123456");
        r.env = ctx.radioenv;
        r.worker = worker;
        return r;
    }
    QList<QVariantMap> rows(const QString& sql, const QVariantList& binds = {})
    {
        QList<QVariantMap> out;
        auto q = session.db().exec(sql, binds);
        while (q && q->next())
            out.append(db::row_map(*q));
        return out;
    }
    QVariantMap row(const QString& sql, const QVariantList& binds = {})
    {
        const QList<QVariantMap> r = rows(sql, binds);
        return r.isEmpty() ? QVariantMap() : r.first();
    }
    QVariantMap site(const QString& kod, const QString& halozatkod)
    {
        return row(QStringLiteral("SELECT s.* FROM site s JOIN halozat h ON h.halozatid = s.halozatid WHERE s.allomaskod = ? AND "
                                  "h.halozatkod = ?"),
                   {kod, halozatkod});
    }
    QVariantMap cell(const QVariantMap& s) { return row(QStringLiteral("SELECT * FROM cella WHERE siteid = ?"), {s.value("siteid")}); }
    QString log_text() const { return read_event_log(root + QStringLiteral("tmp")).value_or(QString()); }
    QByteArray old_bytes() const
    {
        QByteArray all;
        for (const char* f : {"urhpar.dbf", "urhhal.dbf", "urhall.dbf", "urhfr.dbf", "urhtor.dbf"}) {
            QFile file(urhdir + QLatin1String(f));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            all += file.readAll();
        }
        return all;
    }
    QString counts()
    {
        QStringList out;
        for (const char* t : {"partner", "halozat", "site", "siteheff", "cella", "berendezes", "antenna", "antennairkar", "frekvencia",
                              "sitekapcsolat"})
            out.append(QStringLiteral("%1=%2").arg(QLatin1String(t)).arg(count(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(t))));
        return out.join(u' ');
    }
    bool saw_message(const QString& part) const
    {
        for (const auto& m : said->messages())
            if (m.text.contains(part) || m.title.contains(part))
                return true;
        return false;
    }

    QString urhdir;
    std::optional<ui::message_recorder> said;
};

TEST(Qelmo2Patterns, PatternsGetTheirStarAndMatchAsStored)
{
    EXPECT_EQ(qelmo2_pattern(QStringLiteral("12"), 4), QStringLiteral("12*"));
    EXPECT_EQ(qelmo2_pattern(QString(), 3), QStringLiteral("*"));
    EXPECT_EQ(qelmo2_pattern(QStringLiteral("  12"), 4), QStringLiteral("  12"));
    EXPECT_EQ(qelmo2_pattern(QStringLiteral("1*  "), 4), QStringLiteral("1*"));
    EXPECT_TRUE(qelmo2_like(QStringLiteral("12*"), QStringLiteral("1234")));
    EXPECT_FALSE(qelmo2_like(QStringLiteral("12*"), QStringLiteral("  12")));
    EXPECT_TRUE(qelmo2_like(QStringLiteral("  12"), QStringLiteral("  12")));
    EXPECT_FALSE(qelmo2_like(QStringLiteral("000012"), QStringLiteral("  12")));  // a six-digit code selects nothing
    EXPECT_TRUE(qelmo2_like(QStringLiteral("?2*"), QStringLiteral("12.x")));
    EXPECT_FALSE(qelmo2_like(QStringLiteral("A*"), QStringLiteral("a")));
}

TEST(Qelmo2Patterns, PeriodsKeepValidValuesOnly)
{
    struct c {
        const char* in;
        const char* out;
        bool bad;
    };
    for (const c& k : {c{"", "", false}, c{"0", "", false}, c{"0000", "", false}, c{"0515", "0515", false}, c{"1200", "1200", false},
                       c{"0931", "0931", false}, c{"ab12", "", true}, c{"9999", "", true}, c{"12", "", true}}) {
        bool bad = false;
        EXPECT_EQ(qelmo2_period(QLatin1String(k.in), bad), QLatin1String(k.out)) << k.in;
        EXPECT_EQ(bad, k.bad) << k.in;
    }
}

TEST_F(Qelmo2UrhImport, ConvertsPartnersNetworksStationsAndLinks)
{
    const QByteArray before = old_bytes();
    const qelmo2_run run = ctrl_import_qelmo2(request());
    ASSERT_TRUE(run.ok);
    ASSERT_TRUE(run.stored) << log_text().toStdString();
    EXPECT_EQ(run.networks, 3);
    EXPECT_EQ(run.stations, 4);
    EXPECT_EQ(old_bytes(), before);

    const QVariantMap p = row(QStringLiteral("SELECT * FROM partner WHERE partnerkod = '000012'"));
    EXPECT_EQ(p.value("nev").toString(), QStringLiteral("Első Rádió Kft."));
    EXPECT_EQ(p.value("tel_orszag").toString(), QStringLiteral("HNG"));
    EXPECT_EQ(p.value("megjegyzes").toString(), QStringLiteral("belső\r\nkülső"));
    EXPECT_TRUE(p.value("tip_tulajdonos").toBool() && p.value("tip_fizeto").toBool());

    const QVariantMap h1 = row(QStringLiteral("SELECT * FROM halozat WHERE halozatkod = '000001'"));
    EXPECT_EQ(h1.value("pid_tulaj"), p.value("partnerid"));
    EXPECT_EQ(h1.value("szolgalat").toString(), QStringLiteral("3"));
    EXPECT_EQ(h1.value("alszolgalat").toString(), QStringLiteral("522"));
    EXPECT_EQ(h1.value("jogerodate").toDate(), QDate(2020, 1, 25));
    EXPECT_EQ(h1.value("mozgter").toDouble(), 19);
    EXPECT_EQ(h1.value("haldijkat").toString(), QStringLiteral("4"));
    EXPECT_EQ(h1.value("uzemidotol").toString(), QStringLiteral("0515"));
    EXPECT_EQ(h1.value("uzemidoig").toString(), QString());
    EXPECT_EQ(h1.value("projektnev").toString(), QStringLiteral("Qelmo2_to_Qelmo3"));
    const QVariantMap h2 = row(QStringLiteral("SELECT * FROM halozat WHERE halozatkod = '000002'"));
    EXPECT_EQ(h2.value("szolgalat").toString(), QStringLiteral("4"));
    EXPECT_EQ(h2.value("alszolgalat").toString(), QStringLiteral("510"));
    EXPECT_TRUE(h2.value("jogerodate").toDate().isNull());
    EXPECT_EQ(h2.value("mozgter").toDouble(), 0);
    EXPECT_EQ(h2.value("haldijkat").toString(), QStringLiteral("6"));
    const QVariantMap h3 = row(QStringLiteral("SELECT * FROM halozat WHERE halozatkod = '000003'"));
    EXPECT_EQ(h3.value("pid_tulaj").toLongLong(), 0);  // no partner of code 77 anywhere
    EXPECT_EQ(h3.value("alszolgalat").toString(), QStringLiteral("530"));

    // The first station: class FG with equipment "A", a tower of 40 m under a 50 m antenna.
    const QVariantMap s1 = site(QStringLiteral("0001"), QStringLiteral("000001"));
    EXPECT_EQ(s1.value("allomasnev").toString(), QStringLiteral("FG_0001_Kecskemét"));
    EXPECT_EQ(s1.value("alldijkat").toString(), QStringLiteral("5"));
    EXPECT_EQ(s1.value("berdijkat").toString(), QStringLiteral("7"));
    EXPECT_TRUE(s1.value("basestation").toBool());
    EXPECT_EQ(s1.value("heffatlag").toDouble(), -999);  // twelve rows of 0
    EXPECT_EQ(s1.value("uzemidotol").toString(), QStringLiteral("0501"));
    // The connections to the public and the non-public network with their kinds.
    EXPECT_EQ(s1.value("vezcsat1").toString() + s1.value("vezcsat2").toString() + s1.value("vezcsat3").toString()
                  + s1.value("vezcsat4").toString(),
              QStringLiteral("IANB"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM siteheff WHERE siteid = ? AND heff = 0"), {s1.value("siteid")}), 12);
    const QVariantMap c1 = cell(s1);
    EXPECT_EQ(c1.value("elevacio").toDouble(), -5);
    EXPECT_NEAR(c1.value("erpatlag").toDouble(), 10, 1e-6);
    EXPECT_EQ(c1.value("polar").toString(), QStringLiteral("H"));
    EXPECT_EQ(c1.value("txcsill").toDouble(), 10);  // 20 dBW minus the ERP of 10
    const QVariantMap e1 = row(QStringLiteral("SELECT * FROM berendezes WHERE berid = ?"), {s1.value("berid")});
    EXPECT_EQ(e1.value("tipus").toString(), QStringLiteral("RADIO X"));
    EXPECT_EQ(e1.value("rxvedelem").toDouble(), 12);
    const QVariantMap a1 = row(QStringLiteral("SELECT * FROM antenna WHERE antid = ?"), {c1.value("antid")});
    EXPECT_EQ(a1.value("nev").toString(), QStringLiteral("YAGI"));
    EXPECT_EQ(a1.value("gyarto").toString(), QStringLiteral("Qelmo2 adatimport"));
    const QVariant irkarid = a1.value("irkarid_hor");
    EXPECT_GT(irkarid.toLongLong(), 0);
    // Tower direction 60 against the main direction 90 lies at 330; 90 itself adds nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid = ? AND irany = 330 AND csill = 0"), {irkarid}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid = ? AND irany = 90 AND csill = 6"), {irkarid}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid = ?"), {irkarid}), 12);
    const QList<QVariantMap> f1 = rows(QStringLiteral("SELECT * FROM frekvencia WHERE cellaid = ? ORDER BY afr"), {c1.value("cellaid")});
    ASSERT_EQ(f1.size(), 2);
    EXPECT_EQ(f1[0].value("frhj").toInt(), 1);
    EXPECT_EQ(f1[0].value("txsavsz").toLongLong(), 12500);
    EXPECT_EQ(f1[0].value("rxsavsz").toLongLong(), 0);
    EXPECT_EQ(f1[1].value("frhj").toInt(), 3);

    // The second: other equipment kind, the same equipment and antenna rows, no ERP at all.
    const QVariantMap s2 = site(QStringLiteral("0002"), QStringLiteral("000001"));
    EXPECT_EQ(s2.value("alldijkat").toString(), QStringLiteral("5"));
    EXPECT_EQ(s2.value("berdijkat").toString(), QStringLiteral("2"));
    EXPECT_EQ(s2.value("berid"), s1.value("berid"));
    EXPECT_EQ(s2.value("heffatlag").toDouble(), 90);
    const QVariantMap c2 = cell(s2);
    EXPECT_EQ(c2.value("antid"), c1.value("antid"));
    EXPECT_EQ(c2.value("elevacio").toDouble(), 0);
    EXPECT_EQ(c2.value("erpatlag").toDouble(), 0);
    EXPECT_EQ(c2.value("pado").toDouble(), 25);

    // The third: 15 kHz gets equipment of its own; an ERP of 100 kW is capped and logged.
    const QVariantMap s3 = site(QStringLiteral("0001"), QStringLiteral("000002"));
    EXPECT_NE(s3.value("berid"), s1.value("berid"));
    EXPECT_EQ(row(QStringLiteral("SELECT rxvedelem FROM berendezes WHERE berid = ?"), {s3.value("berid")}).value("rxvedelem").toDouble(), 8);
    EXPECT_EQ(cell(s3).value("erpatlag").toDouble(), 9999);
    EXPECT_EQ(s3.value("heffatlag").toDouble(), -999);
    EXPECT_EQ(s3.value("alldijkat").toString(), QStringLiteral("1"));

    // The fourth: no equipment or antenna type gives none, no tariff class is inherited.
    const QVariantMap s4 = site(QStringLiteral("0005"), QStringLiteral("000003"));
    EXPECT_EQ(s4.value("berid").toLongLong(), 0);
    EXPECT_EQ(cell(s4).value("antid").toLongLong(), 0);
    EXPECT_EQ(s4.value("alldijkat").toString(), QString());
    EXPECT_EQ(s4.value("berdijkat").toString(), QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM berendezes")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM antenna")), 2);

    // Links: each way between the two stations; the far end outside the selection is logged.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ? AND ellensiteid = ?"),
                    {s1.value("siteid"), s2.value("siteid")}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ? AND ellensiteid = ?"),
                    {s2.value("siteid"), s1.value("siteid")}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat")), 2);
    const QString log = log_text();
    EXPECT_TRUE(log.contains(QStringLiteral("Nincs meg az ellenállomás! EOV:[700000/200000]   Kód:  99-  9-  9"))) << log.toStdString();
    // A far end on the station's own x but another y is looked for like any other.
    EXPECT_TRUE(log.contains(QStringLiteral("Nincs meg az ellenállomás! EOV:[651000/100000]   Kód:  12-  1-  8")));
    EXPECT_FALSE(log.contains(QStringLiteral("EOV:[650000/240000]")));  // the station's own point is no far end
    EXPECT_TRUE(log.contains(QStringLiteral("!!! Óriási átlag teljesítmény!  Kód:000012-000002-0001  Irat:LIC-2")));
    EXPECT_TRUE(log.contains(QStringLiteral("Hálózat feldolgozása. Azonosító:   12.  1.LIC-1")));
    EXPECT_TRUE(log.contains(QStringLiteral("uiig = \"ab12\"")));
    EXPECT_TRUE(log.contains(QStringLiteral("Állomás kapcsolatok felépítésének vége.")));

    // The cross-reference work table lists the converted stations.
    {
        auto work = db::database::open(db::directory_tables_path(root + QStringLiteral("tmp/")), db::database::mode::existing);
        ASSERT_TRUE(work);
        auto listed = db::read_value(*work, QStringLiteral("SELECT count(*) FROM crossref_urh WHERE tipus = 'S' AND siteid > 0"));
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->toInt(), 4);
    }

    // A second run reuses the partner by its code and writes the rest again.
    ASSERT_TRUE(ctrl_import_qelmo2(request()).stored);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partner")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM berendezes")), 2);
}

TEST_F(Qelmo2UrhImport, SelectionTicksAndTowerPatterns)
{
    qelmo2_request r = request();
    r.halozatkod = QStringLiteral("  1");
    r.cb_elevecio_leneg = false;
    r.cb_irkar_toronyerp = true;
    ASSERT_TRUE(ctrl_import_qelmo2(r).stored);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 1);
    const QVariantMap s1 = site(QStringLiteral("0001"), QStringLiteral("000001"));
    EXPECT_EQ(cell(s1).value("elevacio").toDouble(), 5);
    // Every station with a tower gets an antenna of its own.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM antenna WHERE tipus LIKE 'Imp:%'")), 2);
    EXPECT_EQ(row(QStringLiteral("SELECT tipus FROM antenna WHERE antid = ?"), {cell(s1).value("antid")}).value("tipus").toString(),
              QStringLiteral("Imp:  12-  1-  1"));
    // The six-digit code selects no old network.
    r.halozatkod.clear();
    r.partnerkod = QStringLiteral("000012");
    ASSERT_TRUE(ctrl_import_qelmo2(r).stored);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 1);
}

// One station a network: the sub-service and area rules, the polarisation, a partner known
// to the registry but not to the old tables; loss values copied, no tower, a pattern point
// without tower ERP, usage codes, two slots naming one far end and slots that name none.
TEST_F(Qelmo2UrhImport, NetworkRulesAndStationEdges)
{
    using namespace qaltin::testing;
    ASSERT_TRUE(session.db().exec(QStringLiteral("INSERT INTO partner (partnerkod, nev) VALUES ('000077', 'Ismert Kft.')")));
    struct n {
        int ekod, hkod;
        const char *etipus, *adasmod, *antpol;
        double felh_cel, felh_ter;
        const char *szolgalat, *alszolgalat;
        double mozgter;
        const char *haldijkat, *polar, *owner;
    };
    const n nets[] = {{12, 11, "K", "16K0F3E", "0", 1, 1, "3", "521", 1, "4", "H", "000012"},
                      {12, 12, "K", "16K0F3E", "x", 0, 11, "3", "531", 1, "4", "V", "000012"},
                      {12, 13, "T", "16K0F3E", "V", 1, 2, "3", "520", 19, "4", "V", "000012"},
                      {12, 14, "E", "16K0F3E", "H", 3, 3, "3", "532", 0, "4", "H", "000012"},
                      {12, 15, "X", "16K0F3E", "v", 1, 0, "3", "", 0, "6", "V", "000012"},
                      {77, 16, "T", "271K0F3E", "V", 1, 0, "4", "510", 0, "6", "V", "000077"}};
    urh_rows u;
    u.par.append(urh_partner(12, QStringLiteral("Régi Kft.")));
    auto x_of = [](int hkod) { return 600000.0 + hkod * 1000; };
    auto y_of = [](int hkod) { return 200000.0 + hkod * 1000; };
    for (const n& k : nets) {
        const QString eszam = QStringLiteral("N-%1").arg(k.hkod);
        u.hal.append(with(urh_licence(k.ekod, k.hkod, eszam), {{"etipus", k.etipus}, {"adasmod", k.adasmod}, {"antpol", k.antpol},
                                                                {"felh_cel", k.felh_cel}, {"felh_ter", k.felh_ter}, {"felh_savsz", 12.5}}));
        u.all.append(with(urh_station(k.ekod, k.hkod, eszam, 1, k.hkod),
                          {{"alloszt", "FB"}, {"eovx", x_of(k.hkod)}, {"eovy", y_of(k.hkod)}, {"pado", 20.0}, {"foerp1", 10.0}}));
    }
    // Station 11: no tower, a power stage without power, loss values of its own.
    u.all[0] = with(u.all[0], {{"perotip", "PA"}, {"perop", 0.0}, {"aagcsill", 3.0}, {"vagcsill", 4.0}});
    u.fr.append(with(urh_frequency(11, 0, 160), {{"frhj", " "}}));
    u.fr.append(with(urh_frequency(11, 150, 0), {{"frhj", "7"}}));
    // Station 12: a tower with one ERP, the other directions without.
    u.all[1] = with(u.all[1], {{"anttip", "OMNI"}});
    QVariantMap t12 = tower(12, 60, -99.9, 0);
    t12.insert(QStringLiteral("erp1"), 10.0);
    u.tor.append(t12);
    // Station 13: two slots name station 14, one has no y, one names a station 14 has not.
    const QVariantMap to14 = {{"eovx", x_of(14)}, {"eovy", y_of(14)}, {"ekod", "  12"}, {"hkod", " 14"}, {"akod", "  1"}};
    QVariantMap slots;
    for (int slot = 1; slot <= 4; ++slot)
        for (auto it = to14.cbegin(); it != to14.cend(); ++it)
            slots.insert(QStringLiteral("fb%1%2").arg(it.key()).arg(slot), it.value());
    slots.insert(QStringLiteral("fbeovy3"), 0.0);
    slots.insert(QStringLiteral("fbakod4"), "  2");
    u.all[2] = with(u.all[2], slots);
    const QString dir = root + QStringLiteral("urh2/");
    make_urh_set(ctx.radioenv, dir, u);
    said.emplace();

    qelmo2_request r = request();
    r.qelmo2_urhdir = dir;
    r.cb_calcul_txcsill = false;
    r.cb_elevecio_leneg = false;
    ASSERT_TRUE(ctrl_import_qelmo2(r).stored) << log_text().toStdString();
    for (const n& k : nets) {
        SCOPED_TRACE(k.hkod);
        const QString halozatkod = QStringLiteral("0000%1").arg(k.hkod);
        const QVariantMap h = row(QStringLiteral("SELECT h.*, p.partnerkod FROM halozat h JOIN partner p ON p.partnerid = h.pid_tulaj "
                                                 "WHERE h.halozatkod = ?"),
                                  {halozatkod});
        EXPECT_EQ(h.value("szolgalat").toString(), QLatin1String(k.szolgalat));
        EXPECT_EQ(h.value("alszolgalat").toString(), QLatin1String(k.alszolgalat));
        EXPECT_EQ(h.value("mozgter").toDouble(), k.mozgter);
        EXPECT_EQ(h.value("haldijkat").toString(), QLatin1String(k.haldijkat));
        EXPECT_EQ(h.value("partnerkod").toString(), QLatin1String(k.owner));
        EXPECT_EQ(cell(site(QStringLiteral("0001"), halozatkod)).value("polar").toString(), QLatin1String(k.polar));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partner")), 2);

    const QVariantMap s11 = site(QStringLiteral("0001"), QStringLiteral("000011")), c11 = cell(s11);
    EXPECT_EQ(s11.value("heffatlag").toDouble(), -999);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM siteheff WHERE siteid = ?"), {s11.value("siteid")}), 0);
    EXPECT_EQ(c11.value("pado").toDouble(), 20);
    EXPECT_EQ(c11.value("txcsill").toDouble(), 3);
    EXPECT_EQ(c11.value("rxcsill").toDouble(), 4);
    EXPECT_EQ(c11.value("elevacio").toDouble(), 0);
    EXPECT_EQ(c11.value("erpatlag").toDouble(), 0);
    const QList<QVariantMap> f11 = rows(QStringLiteral("SELECT * FROM frekvencia WHERE cellaid = ? ORDER BY afr"), {c11.value("cellaid")});
    ASSERT_EQ(f11.size(), 2);
    EXPECT_EQ(f11[0].value("frhj").toInt(), 0);
    EXPECT_EQ(f11[0].value("txsavsz").toLongLong(), 0);
    EXPECT_EQ(f11[0].value("rxsavsz").toLongLong(), 12500);
    EXPECT_EQ(f11[1].value("frhj").toInt(), 7);

    // Direction 30 has no tower ERP: its attenuation is the main ERP plus 99.9.
    const QVariant irkarid =
        row(QStringLiteral("SELECT a.irkarid_hor FROM antenna a WHERE a.antid = ?"), {cell(site(QStringLiteral("0001"), QStringLiteral("000012"))).value("antid")})
            .value("irkarid_hor");
    ASSERT_GT(irkarid.toLongLong(), 0);
    EXPECT_NEAR(row(QStringLiteral("SELECT csill FROM antennairkar WHERE irkarid = ? AND irany = 30"), {irkarid}).value("csill").toDouble(), 109.9, 1e-6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid = ?"), {irkarid}), 12);

    const QVariant s13 = site(QStringLiteral("0001"), QStringLiteral("000013")).value("siteid"),
                   s14 = site(QStringLiteral("0001"), QStringLiteral("000014")).value("siteid");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ? AND ellensiteid = ?"), {s13, s14}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat")), 2);
    const QString log = log_text();
    EXPECT_EQ(log.count(QStringLiteral("Nincs meg az ellenállomás!")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Nincs meg az ellenállomás! EOV:[614000/214000]   Kód:  12- 14-  2")));
}

TEST_F(Qelmo2UrhImport, RefusalsReadNothing)
{
    const QString before = counts();
    worker.jog = 0;
    EXPECT_FALSE(ctrl_import_qelmo2(request()).ok);
    EXPECT_TRUE(saw_message(QStringLiteral("Bocsi")));
    worker.jog = 63;
    qelmo2_request r = request();
    r.partnerkod_new.clear();
    EXPECT_FALSE(ctrl_import_qelmo2(r).ok);
    EXPECT_TRUE(saw_message(QStringLiteral("Üresen hagytad az új partnerkód mezőt!")));
    r = request();
    r.qelmo2_urhdir = root + QStringLiteral("nincs/");
    EXPECT_EQ(ctrl_import_qelmo2(r).focus_to, qelmo2_run::focus::qelmo2_urhdir);
    r = request();
    r.rb_qelmo2 = 2;
    r.qelmo2_mikrodir = urhdir;  // no microwave registry there
    EXPECT_EQ(ctrl_import_qelmo2(r).focus_to, qelmo2_run::focus::qelmo2_mikrodir);
    EXPECT_TRUE(saw_message(QStringLiteral("Nem létező mikro állományt")));
    EXPECT_FALSE(oldreg::workspace::instance().is_open(QStringLiteral("regi_urhall")));
    EXPECT_EQ(counts(), before);
}

TEST_F(Qelmo2UrhImport, OnAFreshInstallTheReferenceAntennaTablesAreLaidDown)
{
    // No old antenna table anywhere in the reference directory, as before any window made them.
    ASSERT_TRUE(QFile::remove(ctx.radioenv.refdir + QStringLiteral("antenna.dbf")));
    ASSERT_TRUE(QFile::remove(ctx.radioenv.refdir + QStringLiteral("antenna_irkar.dbf")));
    const QString refdb = db::directory_tables_path(ctx.radioenv.refdir);
    if (QFileInfo::exists(refdb)) {
        auto ref = db::database::open(refdb, db::database::mode::existing);
        ASSERT_TRUE(ref);
        for (const char* t : {"antenna", "antenna_irkar"})
            if (ref->table_exists(QLatin1String(t))) {
                ASSERT_TRUE(ref->drop_table(QLatin1String(t)));
            }
    }
    const qelmo2_run run = ctrl_import_qelmo2(request());
    EXPECT_TRUE(run.ok);
    EXPECT_TRUE(run.stored) << log_text().toStdString();
    EXPECT_FALSE(saw_message(QStringLiteral("Nincs meg az összes régi antenna tábla")));
    EXPECT_EQ(run.stations, 4);
    auto ref = db::database::open(refdb, db::database::mode::existing);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->table_exists(QStringLiteral("antenna")) && ref->table_exists(QStringLiteral("antenna_irkar")));
}

TEST(Qelmo2WorkRows, LandInOneTransactionOrNotAtAll)
{
    qaltin::testing::temp_dir dir;
    auto work = db::database::open(db::directory_tables_path(dir.path()));
    ASSERT_TRUE(work);
    const db::table_def def = qaltin::station::parse_table_def(QStringLiteral("table crossref_urh\n  akod C 3\n  siteid I\n"));
    ASSERT_TRUE(work->create_table(def));
    using qaltin::station::exchange::qelmo2_detail::write_work_rows;
    const QList<QVariantMap> good = {{{"akod", "  1"}, {"siteid", 1}}, {{"akod", "  2"}, {"siteid", 2}}};
    // A last row its field cannot hold: nothing of the rows before it stays.
    const outcome refused = write_work_rows(*work, def, good + QList<QVariantMap>{{{"akod", "1234"}, {"siteid", 3}}});
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.error().isEmpty());
    EXPECT_EQ(db::read_value(*work, QStringLiteral("SELECT count(*) FROM crossref_urh"))->toInt(), 0);
    EXPECT_FALSE(work->in_transaction());
    ASSERT_TRUE(write_work_rows(*work, def, good));
    EXPECT_EQ(db::read_value(*work, QStringLiteral("SELECT group_concat(siteid) FROM crossref_urh"))->toString(), QStringLiteral("1,2"));
}

TEST_F(Qelmo2UrhImport, AFailedCellLeavesTheRegistryAsItWas)
{
    const QString before = counts();
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER third_cell BEFORE INSERT ON cella WHEN (SELECT count(*) FROM cella) >= 2 "
                                                 "BEGIN SELECT RAISE(ABORT, 'third cell refused'); END")));
    const qelmo2_run run = ctrl_import_qelmo2(request());
    EXPECT_TRUE(run.ok);
    EXPECT_FALSE(run.stored);
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(saw_message(QStringLiteral("Sikertelen cella mentés!")));
    const QString log = log_text();
    EXPECT_TRUE(log.contains(QStringLiteral("Sikertelen cella mentés!"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("A konvertálás visszavonva")));
    EXPECT_FALSE(log.contains(QStringLiteral("Állomás kapcsolatok felépítésének vége.")));

    ASSERT_TRUE(session.db().exec(QStringLiteral("DROP TRIGGER third_cell")));
    ASSERT_TRUE(ctrl_import_qelmo2(request()).stored);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cella")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat")), 2);
}

}  // namespace
