// The SPECTRAexchange writer over one small registry made here: two partners, a fixed-service
// network with all six roles, two stations with a link pair and a shared link, cells sharing
// an antenna with three patterns, equipment with a filter curve, and a broadcasting network
// with a broadcast record and a mask. Written in the four versions and as requests, compared
// byte for byte with the files beside the test and passed through xmllint with the version's
// schema; then the single rules as cases, and every section's failed write.

#include "station/exchange/exchange_schema.h"
#include "common/small_disk.h"
#include "station/exchange/xml_crossref.h"
#include "station/exchange/xml_writer.h"

#include "event_log_support.h"
#include "registry_sheet_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


#include <unistd.h>

#include <iostream>
#include <tuple>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

// Takes every write, or refuses the first one that holds the marker (and all after it).
class memory_sink final : public xml_sink {
public:
    explicit memory_sink(QByteArray fail_at = {}) : fail_at_(std::move(fail_at)) {}
    bool write(const QByteArray& bytes) override
    {
        if (failed || (!fail_at_.isEmpty() && bytes.contains(fail_at_))) {
            failed = true;
            return false;
        }
        data += bytes;
        return true;
    }
    QByteArray data;
    bool failed = false;

private:
    QByteArray fail_at_;
};

export_settings version(int index)
{
    export_settings s;
    s.wi_xmlverzio = index;
    return s;
}

const QDateTime written_at(QDate(2026, 12, 26), QTime(14, 5, 9));

class XmlWriter : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("tmp")));
        auto made = create_xmlcrossfr(root + QStringLiteral("tmp"));
        ASSERT_TRUE(made.ok()) << made.error().toStdString();
        work = *made;
        make_registry();
    }

    void make_registry()
    {
        p1 = insert(QStringLiteral("partner"),
                    {{"partnerkod", "000123"}, {"nev", "Kovács & Fia Kft."}, {"keresztnev", "Béla"}, {"titulus", "dr."},
                     {"tel_hazszam", "12345678901234567890"}, {"tel_utca", "Szabadság tér"}, {"tel_ir", "9021"},
                     {"tel_orszag", "HNG"}, {"tel_varos", "Győr"}, {"lev_pf", "12"}, {"lev_ir", "9002"},
                     {"lev_varos", "Győr"}, {"telefon", "+36 96 123 456"}, {"email", "iroda@kovacs.test"},
                     {"megjegyzes", "<fő> partner"}, {"adoszam", "12345678-2-08"}, {"adoszam_cs", "17777777-5-44"},
                     {"euadoszam", "HU12345678"}, {"bank_szla", "11111111-22222222"}, {"reszletfizkedv", true},
                     {"webaddress", "www.kovacs.test"}, {"szul_date", QDate(1961, 3, 15)}, {"kategoria", "K1"},
                     {"eszamlacim", "szamla@kovacs.test"}, {"ebizkezcim", "KOVACSKFT"}, {"er_tel_utca", "Pf. 12"},
                     {"er_tel_varos", "Győr"}, {"sz_tel_ir", "1011"}, {"sz_tel_varos", "Budapest"},
                     {"szul_nev", "Kovács Béla"}, {"szul_orszag", "HNG"}, {"data_privat", true}});
        p2 = insert(QStringLiteral("partner"),
                    {{"partnerkod", "000000"}, {"nev", "Rádió ő Bt."}, {"adoszam", "0 "}, {"tel_varos", "Pécs"}});
        d1 = insert(QStringLiteral("partnerdolgozo"),
                    {{"partnerid", p1}, {"nev", "Nagy Éva"}, {"nev_elotag", "dr."}, {"telefon", "+36 30 111 2222"},
                     {"email", "eva@kovacs.test"}, {"qorpkod", "000777"}, {"aktiv", true}});
        h1 = insert(QStringLiteral("halozat"),
                    {{"pid_tulaj", p1}, {"pid_uzemelteto", p2}, {"pid_fizeto", p1}, {"pid_bekuldo", p2},
                     {"pid_ugyintezo", d1}, {"pid_tervezo", p2}, {"halozatkod", "000042"}, {"okiratszam", "MW-12/2012"},
                     {"szolgalat", "2"}, {"alszolgalat", "531"}, {"haldijkat", "F1"}, {"felh_tip", "M"},
                     {"projektnev", "Győr–Pápa gerinc & társai, második szakasz"}, {"kerelemdate", QDate(2012, 5, 31)},
                     {"ervdate", QDate(2022, 5, 31)}, {"uzemidotol", "0229"}, {"uzemidoig", "1031"},
                     {"dijszor_k", 100}, {"dijszor_e", 50}, {"szinkron", true}, {"qorappid", 42},
                     {"rendelesszam", "R-2012/7"}, {"appmegj", "Ár: 5 € & több"}});
        s1 = insert(QStringLiteral("site"),
                    {{"halozatid", h1}, {"allomaskod", "0001"}, {"allomasnev", "Állomás A"}, {"osztaly", "FX"},
                     {"hivonev", "MW-A"}, {"darabszam", 1}, {"eovx", 260000.0}, {"eovy", 545000.0}, {"tfmag", 150},
                     {"hazszam", "12/B"}, {"utca", "Szabadság tér"}, {"orszag", "HNG"}, {"varos", "Győr"},
                     {"ubedate", QDate(2012, 6, 1)}, {"berid", 0}, {"txadasmod", "28m0g7w"}, {"txsavszkhz", 28000.0},
                     {"rxsavszkhz", 28000.0}, {"div_space", true}, {"reclev_atlag", -999.99}, {"reclev_min", -72.5},
                     {"ci_hosszu", 30.0}, {"heffatlag", 42.5}, {"berdijkat", "B1"}, {"bermegj", "Kültéri egység"}});
        s2 = insert(QStringLiteral("site"),
                    {{"halozatid", h1}, {"allomaskod", "0002"}, {"allomasnev", "Állomás B"}, {"osztaly", "FB"},
                     {"eovx", 16000.0}, {"eovy", 400000.0}, {"tfmag", 0}, {"txsavszkhz", 28000.0},
                     {"rxsavszkhz", 28000.0}, {"reclev_atlag", -65.0}, {"heffatlag", -999.0}});
        for (const auto& [irany, heff] : {std::pair{0, 40.0}, std::pair{120, 55.0}, std::pair{240, 55.0}})
            insert(QStringLiteral("siteheff"), {{"siteid", s1}, {"irany", irany}, {"heff", heff}});

        // Equipment with a transmit filter curve; an antenna with three patterns whose name
        // and type hold double hyphens.
        b1 = insert(QStringLiteral("berendezes"),
                    {{"tipus", "Mikro 18"}, {"typeofphysical", "P"}, {"gyarto", "Gyártó Zrt."}, {"frsav", "18G"},
                     {"frtartomany_min", 17700.0}, {"frtartomany_max", 19700.0}, {"pado_max", -7.0},
                     {"rxzajtenyezo", 6.0}, {"szuroid_tx", 5}, {"txteljtipus", "A"}});
        for (const auto& [delta, csill] : {std::pair{-28000000, 40.0}, std::pair{0, 0.0}, std::pair{28000000, 40.5}})
            insert(QStringLiteral("berszurokar"), {{"szuroid", 5}, {"deltahz", delta}, {"csill", csill}});
        ASSERT_TRUE(session.db().exec(QStringLiteral("UPDATE site SET berid = ? WHERE siteid = ?"), {b1, s1}));
        a1 = insert(QStringLiteral("antenna"),
                    {{"nev", "Parabola--0,6"}, {"tipus", "VHLP--18"}, {"gyarto", "Antenna Kft."}, {"antjellege", "Dipól"},
                     {"iranyitott", "I"}, {"nyereseg", 34.5}, {"nysz_hor", 2.2}, {"frek_min", 17700.0},
                     {"irkarid_hor", 11}, {"irkarid_ver", 12}, {"irkarid_cross", 13}});
        for (const auto& [id, irany, csill] : {std::tuple{11, 0.0, 0.0}, std::tuple{11, 10.0, 25.5}, std::tuple{12, 0.0, 0.0},
                                               std::tuple{12, 5.0, 20.0}, std::tuple{13, 0.0, 30.0}})
            insert(QStringLiteral("antennairkar"), {{"irkarid", id}, {"irany", irany}, {"csill", csill}});

        // Station A: a transmitting cell and a receive-only cell on one antenna; station B
        // the far end of the link.
        c1 = insert(QStringLiteral("cella"),
                    {{"siteid", s1}, {"antid", a1}, {"cellanev", "A-B irány"}, {"hant", 30.0}, {"azimut", 90.0},
                     {"elevacio", -0.5}, {"polar", "V"}, {"pado", -10.0}, {"erp", 10.0}, {"txcsill", 1.5},
                     {"kabelhossz", 2}, {"anttelhely", "Torony"}, {"qortxid", 4711}});
        c2 = insert(QStringLiteral("cella"),
                    {{"siteid", s1}, {"antid", a1}, {"cellanev", "Vétel"}, {"hant", 25.0}, {"polar", "H"}, {"pado", -99.99}});
        c3 = insert(QStringLiteral("cella"),
                    {{"siteid", s2}, {"antid", 0}, {"cellanev", "B-A irány"}, {"hant", 20.0}, {"polar", "V"}, {"pado", -12.0}, {"erp", -99.5}});
        const qint64 f1 = insert(QStringLiteral("frekvencia"), {{"cellaid", c1}, {"afr", 18000.0}, {"vfr", 19010.0}, {"frhj", 1}});
        const qint64 f2 = insert(QStringLiteral("frekvencia"), {{"cellaid", c2}, {"afr", 0.0}, {"vfr", 18500.0}, {"frhj", 0}});
        const qint64 f3 = insert(QStringLiteral("frekvencia"), {{"cellaid", c3}, {"afr", 19010.0}, {"vfr", 18000.0}, {"frhj", 2}});
        cross({{"siteid", s1}, {"cellaid", c1}, {"afr", 18000.0}, {"vfr", 19010.0}, {"txsavsz", 28000}, {"rxsavsz", 28000},
               {"frhj", 1}, {"frid", f1}, {"frpairid", 1}, {"frlinkidtx", 1}, {"frlinkidrx", 2}, {"ellensid", s2}, {"ellencid", c3}});
        cross({{"siteid", s1}, {"cellaid", c2}, {"afr", 0.0}, {"vfr", 18500.0}, {"rxsavsz", 28000}, {"frhj", 0},
               {"frid", f2}, {"frpairid", 2}, {"frlinkidrx", 3}, {"ellensid", -1}, {"ellencid", -1}, {"ellenpkod", "000456"},
               {"ellenhkod", "000042"}, {"ellenoszam", "MW-9/2010"}, {"ellenakod", "0007"}, {"sharedlink", true}});
        cross({{"siteid", s2}, {"cellaid", c3}, {"afr", 19010.0}, {"vfr", 18000.0}, {"txsavsz", 28000}, {"rxsavsz", 28000},
               {"frhj", 2}, {"frid", f3}, {"frpairid", 1}, {"frlinkidtx", 2}, {"frlinkidrx", 1}, {"ellensid", s1}, {"ellencid", c1}});

        // A broadcasting network: one frequency with its broadcast record (mask, hours,
        // programme provider), one without.
        h2 = insert(QStringLiteral("halozat"),
                    {{"pid_tulaj", p2}, {"halozatkod", "000043"}, {"okiratszam", "BC-1/2013"}, {"szolgalat", "1"},
                     {"alszolgalat", "521"}, {"bc_netsfnid", "SFN-7"}, {"dvbt_networkid", "12345"}});
        s3 = insert(QStringLiteral("site"),
                    {{"halozatid", h2}, {"allomaskod", "0001"}, {"allomasnev", "Kékes"}, {"allkoordnev", "KEKES"},
                     {"osztaly", "BC"}, {"eovx", 280000.0}, {"eovy", 720000.0}, {"tfmag", 1014}, {"varos", "Mátraháza"},
                     {"bergyariszam", "SN-1"}, {"berid", b1}, {"txadasmod", "8m00g7f"}, {"txsavszkhz", 8000.0},
                     {"tv_power_ratio1", 10}, {"heffatlag", -999.0}});
        c4 = insert(QStringLiteral("cella"),
                    {{"siteid", s3}, {"antid", a1}, {"cellanev", "DVB-T"}, {"hant", 150.0}, {"polar", "H"}, {"pado", 30.0},
                     {"erp", 40.0}, {"erp_hor", 40.0}, {"erp_ver", -99.9}, {"erpatlag", 39.5}});
        const qint64 f4 = insert(QStringLiteral("frekvencia"), {{"cellaid", c4}, {"afr", 690.0}, {"vfr", 0.0}, {"frhj", 3}});
        const qint64 f5 = insert(QStringLiteral("frekvencia"), {{"cellaid", c4}, {"afr", 698.0}, {"vfr", 0.0}, {"frhj", 7}});
        insert(QStringLiteral("frekvencia_bc"),
               {{"frid", f4}, {"ref_freq", 690.0}, {"channel", "48"}, {"mido_from", 6.3}, {"mido_to", 23.59}, {"xtxmask", "S"},
                {"timedelay", 12}, {"prg_nev", "MUX-A"}, {"prg_nev2", "MUX-B"}, {"or_h_datum", QDate(2013, 1, 2)}, {"pid_prg", p1}});
        cross({{"siteid", s3}, {"cellaid", c4}, {"afr", 690.0}, {"txsavsz", 8000}, {"frhj", 3}, {"frid", f4}});
        cross({{"siteid", s3}, {"cellaid", c4}, {"afr", 698.0}, {"txsavsz", 8000}, {"frhj", 7}, {"frid", f5}});
    }

    void cross(const std::initializer_list<std::pair<const char*, QVariant>>& values)
    {
        QVariantMap m;
        for (const auto& [k, v] : values)
            m.insert(QString::fromLatin1(k), v);
        auto id = work.insert(xmlcrossfr_def(), m);
        ASSERT_TRUE(id.ok()) << id.error().toStdString();
    }

    xml_writer make_writer(const export_settings& s = {})
    {
        return xml_writer(session.db(), work, log, s, [] { return written_at; });
    }

    // A whole file of the networks in the version.
    QByteArray write_networks(int index, const QList<qint64>& networks, export_settings s = {})
    {
        s.wi_xmlverzio = index;
        xml_writer w = make_writer(s);
        memory_sink out;
        w.start_file(out);
        EXPECT_TRUE(w.write_header());
        for (const qint64 h : networks)
            EXPECT_TRUE(w.myhalozat_to_xml(h));
        EXPECT_TRUE(w.write_closing());
        return out.data;
    }

    // The file compared with its golden twin and passed through the version's schema.
    void expect_golden(const QString& name, const QByteArray& bytes, int index)
    {
        const QByteArray golden = qaltin::testing::read_file(qaltin::testing::fixture(QStringLiteral("spectraexchange/written/") + name));
        if (bytes != golden) {
            const QString made = QStringLiteral(QALTIN_BINARY_DIR "/") + name;
            qaltin::testing::write_file(made, bytes);
            ADD_FAILURE() << name.toStdString() << " differs from the golden file; the written one is in " << made.toStdString();
        }
        if (!qaltin::testing::have_program(QStringLiteral("xmllint"))) {
            std::cout << "xmllint (libxml2-utils) is not installed: " << name.toStdString() << " is not validated\n";
            return;
        }
        const QString xml = dir.file(name);
        const QString xsd = dir.file(schema_file_name(index));
        ASSERT_TRUE(qaltin::testing::write_file(xml, bytes));
        ASSERT_TRUE(qaltin::testing::write_file(xsd, shipped_schema(index, default_namespace_host).toUtf8()));
        QByteArray said;
        EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, xml}, &said), 0)
            << name.toStdString() << ": " << said.toStdString();
    }

    QString text_of(const QByteArray& bytes) const { return decode_file_text(bytes); }

    db::database work;
    log_recorder log;
    qint64 p1 = 0, p2 = 0, d1 = 0, h1 = 0, h2 = 0, s1 = 0, s2 = 0, s3 = 0, b1 = 0, a1 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
};

}  // namespace

TEST_F(XmlWriter, TheFourVersionsAreWrittenAsTheGoldenFilesAndPassTheirSchemas)
{
    for (int index = 1; index <= 4; ++index) {
        SCOPED_TRACE(index);
        expect_golden(QStringLiteral("index%1.xml").arg(index), write_networks(index, {h1, h2}), index);
    }
}

TEST_F(XmlWriter, RequestsAreWrittenAsTheGoldenFilesAndPassTheSchema)
{
    ASSERT_TRUE(session.db().exec(QStringLiteral("UPDATE halozat SET qorappid = 7 WHERE halozatid = ?"), {h2}));
    for (const char* action : {"C", "R"}) {
        SCOPED_TRACE(action);
        export_settings s;
        s.wi_xmlverzio = 4;
        s.wi_fellebbjog = true;
        s.levelszam = QStringLiteral(" L-2026/12 ");
        s.obekuldo_ceg = {{QStringLiteral("partnerid"), p1}, {QStringLiteral("partnerkod"), QStringLiteral("000123")}};
        s.obekuldo_dolgozo = **session.read_row(QStringLiteral("partnerdolgozo"), QStringLiteral("dolgozoid"), d1);
        xml_writer w = make_writer(s);
        memory_sink out;
        w.start_file(out);
        ASSERT_TRUE(w.write_header());
        ASSERT_TRUE(w.write_cancelprolong(h1, 1, QLatin1String(action)));
        ASSERT_TRUE(w.write_cancelprolong(h2, 2, QLatin1String(action)));
        ASSERT_TRUE(w.write_closing());
        EXPECT_EQ(w.slistcancelprolong, QStringLiteral("MW-12/2012\r\nBC-1/2013\r\n"));
        expect_golden(QStringLiteral("request_%1.xml").arg(QLatin1String(action)), out.data, 4);
    }
}

TEST_F(XmlWriter, NetworkRules)
{
    // Without an application id no AP_NAME; with 42 seven digits.
    EXPECT_TRUE(text_of(write_networks(4, {h1})).contains(QStringLiteral("<AP_NAME>0000042</AP_NAME>")));
    ASSERT_TRUE(session.db().exec(QStringLiteral("UPDATE halozat SET qorappid = 0 WHERE halozatid = ?"), {h1}));
    EXPECT_FALSE(text_of(write_networks(4, {h1})).contains(QStringLiteral("<AP_NAME>")));

    // One application per link: the first keeps the code, the third gets "-003"; only the
    // link's stations are written.
    for (const auto& [link, netid] : {std::pair{1, "000042"}, std::pair{3, "000042-003"}}) {
        xml_writer w = make_writer();
        memory_sink out;
        w.start_file(out);
        ASSERT_TRUE(w.myhalozat_to_xml(h1, link, {s1}));
        const QString t = text_of(out.data);
        EXPECT_TRUE(t.contains(QStringLiteral("<TCC_SAT_NETID>%1</TCC_SAT_NETID>").arg(QLatin1String(netid)))) << link;
        EXPECT_TRUE(t.contains(QStringLiteral("<TCS_STATION_IDENT>0001<")));
        EXPECT_FALSE(t.contains(QStringLiteral("<TCS_STATION_IDENT>0002<")));
    }

    // With the zero option the codes lose their leading zeros, the counter station's too.
    export_settings zero;
    zero.cb_veznulvag_sitekod = true;
    zero.cb_veznulvag_ellensitekod = true;
    const QString t = text_of(write_networks(4, {h1}, zero));
    for (const char* leaf : {"<TCC_SAT_NETID>42<", "<TCS_STATION_IDENT>1<", "<NETWORKCODE>42<", "<STATIONCODE>7<", "<LICENSEECODE>456<"})
        EXPECT_TRUE(t.contains(QLatin1String(leaf))) << leaf;

    // A shared link whose far end is written in the same run carries the receive side's id.
    EXPECT_FALSE(t.contains(QStringLiteral("<ID>")));
    ASSERT_TRUE(work.exec(QStringLiteral("UPDATE xmlcrossfr SET sharedlico = 1 WHERE cellaid = ?"), {c2}));
    EXPECT_TRUE(text_of(write_networks(4, {h1})).contains(QStringLiteral("<SHAREDLINK>\r\n<ID>3</ID>\r\n<FORMERREFNUMBER>")));
}

TEST_F(XmlWriter, StationCoordinatesAndHeights)
{
    struct station_case {
        double eovx, eovy, tfmag;
        bool coordinates;
        const char* height;  // SID_H_NN, or nullptr for none
    };
    const QList<station_case> cases = {
        {16000, 400000, 0, true, nullptr},
        {16000, 399999, 0, false, nullptr},
        {400000, 999000, 88, true, "88"},
        {400001, 999000, 88, false, "88"},
    };
    for (const station_case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.eovx).arg(c.eovy).toStdString());
        ASSERT_TRUE(session.db().exec(QStringLiteral("UPDATE site SET eovx = ?, eovy = ?, tfmag = ? WHERE siteid = ?"), {c.eovx, c.eovy, c.tfmag, s2}));
        const QString t = text_of(write_networks(4, {h1}));
        const QString b = t.mid(t.indexOf(QStringLiteral("<TCS_STATION_IDENT>0002<")));
        EXPECT_EQ(b.contains(QStringLiteral("<SID_LONG_DEG>")), c.coordinates);
        EXPECT_EQ(b.contains(QStringLiteral("<SID_GEO_DATE>WGS84<")), c.coordinates);
        EXPECT_EQ(b.contains(QStringLiteral("<SID_H_NN>")), c.height != nullptr);
        if (c.height) {
            EXPECT_TRUE(b.contains(QStringLiteral("<SID_H_NN>%1<").arg(QLatin1String(c.height))));
        }
    }
    // The first of two equal maxima gives the direction.
    const QString t = text_of(write_networks(4, {h1}));
    EXPECT_TRUE(t.contains(QStringLiteral("<TCS_SI_H_EFF_MAX>55</TCS_SI_H_EFF_MAX>\r\n<TCS_SI_H_EFF_MAX_ANG>120<")));
}

TEST_F(XmlWriter, CellsAntennasAndFrequencies)
{
    const QString t4 = text_of(write_networks(4, {h1, h2}));
    // A receive-only cell writes only its RECEIVER, with the receive frequency in hertz.
    const QString vetel = t4.mid(t4.indexOf(QStringLiteral("<EQ_EQUIP_NAME>Vétel<")) - 300, 3000);
    EXPECT_TRUE(vetel.contains(QStringLiteral("<EFL_FREQ>18500000000</EFL_FREQ>")));
    EXPECT_EQ(t4.count(QStringLiteral("<EQ_EQUIP_NAME>Vétel<")), 1);
    // 10 dBW is 10 W. The registry's "no level" gives no receive level (station A's two
    // receivers), a stored one does (station B's); station B has no equipment, so no
    // equipment maximum either.
    EXPECT_TRUE(t4.contains(QStringLiteral("<ETX_POW>1.000000E+01</ETX_POW>")));
    EXPECT_EQ(t4.count(QStringLiteral("<ERX_MIN_LEVEL>")), 1);
    EXPECT_TRUE(t4.contains(QStringLiteral("<ERX_MIN_LEVEL>-35.00</ERX_MIN_LEVEL>")));
    const QString b = t4.mid(t4.indexOf(QStringLiteral("<TCS_STATION_IDENT>0002<")));
    EXPECT_FALSE(b.left(b.indexOf(QStringLiteral("</STATION>"))).contains(QStringLiteral("<ETX_MAX_POW_EQUIP>")));
    EXPECT_TRUE(log.text.contains(log_no_equipment_type + QStringLiteral("\r\n")));
    // The antenna is described once, then named in a well-formed comment.
    EXPECT_EQ(t4.count(QStringLiteral("<EAN_NAME>")), 1);
    EXPECT_TRUE(t4.contains(QStringLiteral("    <!--Ant.Name/Type: [Parabola- -0,6] / [VHLP- -18] -->\r\n")));
    // Index 3 repeats it in full in each of the four transmitters and receivers that use it.
    const QString t3 = text_of(write_networks(3, {h1, h2}));
    EXPECT_EQ(t3.count(QStringLiteral("<EAN_NAME>")), 4);
    EXPECT_FALSE(t3.contains(QStringLiteral("<!--Ant.")));
    // Usage codes 1, 2, 3 give "3", "1", "2"; code 0 in service 2 is logged, code 7 in
    // broadcasting too, and without a broadcast record the whole day is written.
    for (const char* use : {"<EFL_USE_TYPE>3<", "<EFL_USE_TYPE>1<", "<EFL_USE_TYPE>2<"})
        EXPECT_TRUE(t4.contains(QLatin1String(use))) << use;
    EXPECT_TRUE(log.text.contains(log_unknown_usage + QStringLiteral("    0.00000 / 18500.00000   Fr.hj.=0\r\n")));
    EXPECT_TRUE(log.text.contains(log_unknown_usage + QStringLiteral("  698.00000 /     0.00000   Fr.hj.=7\r\n")));
    EXPECT_TRUE(t4.contains(QStringLiteral("<EFL_OP_HOUR>0630-2359</EFL_OP_HOUR>")));
    EXPECT_TRUE(t4.contains(QStringLiteral("<EFL_FREQ>698000000</EFL_FREQ>\r\n<EFL_FREQ_DUNIT>MHz</EFL_FREQ_DUNIT>\r\n<EFL_OP_HOUR>0000-2400<")));
}

TEST_F(XmlWriter, UsageCodes)
{
    xml_writer w = make_writer();
    const QList<std::pair<int, const char*>> cases = {{1, "3"}, {2, "1"}, {3, "2"}, {4, "4"}, {5, "5"}, {6, "6"}, {0, ""}, {9, ""}};
    for (const auto& [code, written] : cases)
        EXPECT_EQ(w.frhj_mydbc_to_xmldbc(code, 1, 2), QLatin1String(written)) << code;
}

TEST_F(XmlWriter, PartyRules)
{
    xml_writer w1 = make_writer(version(1));
    const QString short_form = w1.partner_address(p1, QStringLiteral("L"), QStringLiteral("O"));
    EXPECT_TRUE(short_form.startsWith(QStringLiteral("<ADDRESS AD_TYPE=\"O\"><AD_COMPANY>Kovács &amp; Fia Kft.</AD_COMPANY>\r\n")));
    EXPECT_TRUE(short_form.endsWith(QStringLiteral("</BILLING_CUSTOMER_DATA></ADDRESS>\r\n")));
    EXPECT_TRUE(short_form.contains(QStringLiteral("<AD_HOUSE>123456789012345</AD_HOUSE>")));
    EXPECT_TRUE(short_form.contains(QStringLiteral("<AD_MAN_NUMBER>123</AD_MAN_NUMBER>")));
    EXPECT_TRUE(w1.contact_address(d1, QStringLiteral("C"), QStringLiteral("U")).startsWith(QStringLiteral("<ADDRESS AD_TYPE=\"C\">\r\n")));
    // Partner code 000000 and tax number "0 ": no man number, no tax leaf anywhere.
    for (int index = 1; index <= 4; ++index) {
        const QString p = make_writer(version(index)).partner_address(p2, QStringLiteral("L"), QStringLiteral("U"));
        EXPECT_FALSE(p.contains(QStringLiteral("AD_MAN_NUMBER"))) << index;
        EXPECT_FALSE(p.contains(QStringLiteral("TAX_ADMIN_NUM"))) << index;
    }
    // Birth name and country and the privacy flag are never written.
    const QString p4 = make_writer().partner_address(p1, QStringLiteral("L"), QStringLiteral("L"));
    for (const char* leaf : {"AD_BIRTH_NAME", "AD_BIRTH_COUNTRY", "AD_DATA_PRIVACY", "AD_TAX_ADMIN_NUM"})
        EXPECT_FALSE(p4.contains(QLatin1String(leaf))) << leaf;
    // Index 3 leaves out what only index 4 writes.
    const QString p3 = make_writer(version(3)).partner_address(p1, QStringLiteral("L"), QStringLiteral("L"));
    for (const char* leaf : {"AD_CUSTOMER_CHAR1", "AD_CUSTOMER_CHAR2", "BIC_TAX_ADMIN_NUM_GRP"}) {
        EXPECT_FALSE(p3.contains(QLatin1String(leaf))) << leaf;
        EXPECT_TRUE(p4.contains(QLatin1String(leaf))) << leaf;
    }
}

TEST_F(XmlWriter, RequestSubServicesAndTimesOfDay)
{
    for (const auto& [stored, written] : {std::pair{"531", "532"}, std::pair{"532", "532"}, std::pair{"521", "522"}, std::pair{"529", "720"}}) {
        ASSERT_TRUE(session.db().exec(QStringLiteral("UPDATE halozat SET alszolgalat = ? WHERE halozatid = ?"), {QLatin1String(stored), h1}));
        EXPECT_TRUE(make_writer().make_xml_cancelprolong(h1).contains(QStringLiteral("   <SS_SS_ID>%1</SS_SS_ID>\r\n").arg(QLatin1String(written))))
            << stored;
    }
    for (const auto& [ido, hhmm] : {std::pair{0.0, "0000"}, std::pair{6.3, "0630"}, std::pair{9.05, "0905"}, std::pair{23.59, "2359"},
                                    std::pair{24.0, "2400"}})
        EXPECT_EQ(conv_ido_to_hhmm(ido), QLatin1String(hhmm)) << ido;
    EXPECT_EQ(antjellege_mydbc_to_xmldbc(QStringLiteral("Függöny")), QStringLiteral("curtain"));
    EXPECT_EQ(antjellege_mydbc_to_xmldbc(QStringLiteral("Yagi")), QStringLiteral("Yagi"));
    EXPECT_EQ(antjellege_mydbc_to_xmldbc(QString()), QString());
}

TEST_F(XmlWriter, AFailedWriteEndsTheNetworkWithTheSectionsLogText)
{
    const QList<std::pair<const char*, QString>> cases = {
        {"<APPLICATION", log_application},
        {"<AD_SPPLUS_TYPE>L<", log_owner},
        {"<AD_SPPLUS_TYPE>O<", log_operator},
        {"<AD_SPPLUS_TYPE>P<", log_payer},
        {"<AD_SPPLUS_TYPE>N<", log_designer},
        {"<ADDRESS AD_TYPE=\"C\"", log_contact},
        {"<STATION", log_station},
        {"<EFF_HEIGHTS>", log_eff_heights},
        {"<TRANSMITTER", log_tx},
        {"</TRANSMITTER>", log_tx_freq},
        {"<RECEIVER", log_rx},
        {"</RECEIVER>", log_rx_freq},
        {"</STATION>", log_station_end},
        {"</APPLICATION>", log_application_end},
    };
    for (const auto& [marker, text] : cases) {
        SCOPED_TRACE(marker);
        log.text.clear();
        xml_writer w = make_writer();
        memory_sink out{QByteArray(marker)};
        w.start_file(out);
        EXPECT_FALSE(w.myhalozat_to_xml(h1));
        EXPECT_TRUE(log.text.contains(text + QStringLiteral("\r\n"))) << log.text.toStdString();
        // The section's text follows the log line (a cell's only its first 200 characters),
        // and nothing is added after the failure.
        if (QByteArray(marker) != "</TRANSMITTER>" && QByteArray(marker) != "</RECEIVER>") {
            EXPECT_TRUE(log.text.contains(QLatin1String(marker)));
        }
        EXPECT_FALSE(out.data.contains(marker));
    }
    // The sender's own address comes before the contact person's.
    log.text.clear();
    xml_writer w = make_writer();
    memory_sink out{QByteArray("<AD_SPPLUS_TYPE>U<")};
    w.start_file(out);
    EXPECT_FALSE(w.myhalozat_to_xml(h1));
    EXPECT_TRUE(log.text.contains(log_sender));
}

TEST_F(XmlWriter, TheFileGetsItsNameOnlyWhenFinished)
{
    const QString target = dir.file(QStringLiteral("out.xml"));
    ASSERT_TRUE(qaltin::testing::write_file(target, "earlier"));
    {
        xml_file f;
        ASSERT_TRUE(f.open(target).ok());
        xml_writer w = make_writer();
        w.start_file(f);
        ASSERT_TRUE(w.write_header());
        ASSERT_TRUE(w.myhalozat_to_xml(h1));
        // Not finished: the earlier file stands, the written part beside it.
    }
    EXPECT_EQ(qaltin::testing::read_file(target), QByteArray("earlier"));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral(".part")));
    {
        xml_file f;
        ASSERT_TRUE(f.open(target).ok());
        xml_writer w = make_writer();
        w.start_file(f);
        ASSERT_TRUE(w.write_header() && w.myhalozat_to_xml(h1) && w.write_closing());
        ASSERT_TRUE(f.commit().ok());
    }
    EXPECT_TRUE(qaltin::testing::read_file(target).endsWith("</SPECTRAEXCHANGE>\r\n"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));

    // A target that cannot be made: the message names it, nothing is written.
    for (const QString& bad : {dir.file(QStringLiteral("nincs/out.xml")), dir.path()}) {
        xml_file f;
        const outcome o = f.open(bad);
        EXPECT_FALSE(o.ok());
        EXPECT_TRUE(o.error().startsWith(msg_xml_not_created)) << o.error().toStdString();
        EXPECT_FALSE(f.write("x"));
        EXPECT_FALSE(f.commit().ok());
    }
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("nincs/out.xml"))));
}

// A run that stops discards its file: no NAME.part stays, an older NAME stays as it was, and
// nothing more is written to it. A finished file is never discarded.
TEST_F(XmlWriter, ADiscardedFileLeavesNoPartAndTheOlderFileAsItWas)
{
    const QString target = dir.file(QStringLiteral("out.xml"));
    ASSERT_TRUE(qaltin::testing::write_file(target, "earlier"));
    {
        xml_file f;
        ASSERT_TRUE(f.open(target).ok());
        xml_writer w = make_writer();
        w.start_file(f);
        ASSERT_TRUE(w.write_header() && w.myhalozat_to_xml(h1));
        EXPECT_TRUE(f.discard());
        EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
        EXPECT_FALSE(f.write("x"));
        EXPECT_FALSE(f.commit().ok());
        EXPECT_FALSE(f.committed());
    }
    EXPECT_EQ(qaltin::testing::read_file(target), QByteArray("earlier"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    {
        xml_file f;
        ASSERT_TRUE(f.open(target).ok());
        ASSERT_TRUE(f.write("<done/>"));
        ASSERT_TRUE(f.commit().ok());
        EXPECT_TRUE(f.committed());
        EXPECT_FALSE(f.discard());
    }
    EXPECT_EQ(qaltin::testing::read_file(target), QByteArray("<done/>"));
    // A file that could not be made discards nothing that stands under its temporary name.
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("foglalt"))));
    ASSERT_TRUE(qaltin::testing::write_file(dir.file(QStringLiteral("foglalt.part")), "más"));
    {
        xml_file f;
        ASSERT_FALSE(f.open(dir.file(QStringLiteral("foglalt"))).ok());
        EXPECT_FALSE(f.discard());
    }
    EXPECT_EQ(qaltin::testing::read_file(dir.file(QStringLiteral("foglalt.part"))), QByteArray("más"));
}

// NAME.part is made new for the run alone: a stale one of a killed run is replaced, and a
// link of that name someone put there is removed itself, the file it points to untouched.
TEST_F(XmlWriter, ALeftoverPartOrALinkOfItsNameIsReplacedNotFollowed)
{
    const QString target = dir.file(QStringLiteral("out.xml"));
    const QString part = target + QStringLiteral(".part");
    const QString other = dir.file(QStringLiteral("masik.txt"));
    ASSERT_TRUE(qaltin::testing::write_file(other, "másé"));
    ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(part).constData()), 0);
    {
        xml_file f;
        ASSERT_TRUE(f.open(target).ok());
        ASSERT_TRUE(f.write("<uj/>"));
        ASSERT_TRUE(f.commit().ok());
    }
    EXPECT_EQ(qaltin::testing::read_file(other), QByteArray("másé"));
    EXPECT_EQ(qaltin::testing::read_file(target), QByteArray("<uj/>"));
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(part));
    // A link discarded after a failure is the run's own file, never the other one.
    ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(part).constData()), 0);
    {
        xml_file f;
        ASSERT_TRUE(f.open(target).ok());
        ASSERT_TRUE(f.write("<felig"));
        EXPECT_TRUE(f.discard());
    }
    EXPECT_EQ(qaltin::testing::read_file(other), QByteArray("másé"));
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_FALSE(QFileInfo(part).isSymLink());
    // A stale part of a killed run.
    ASSERT_TRUE(qaltin::testing::write_file(part, "régi, félbemaradt"));
    {
        xml_file f;
        ASSERT_TRUE(f.open(target).ok());
        ASSERT_TRUE(f.write("<ujabb/>"));
        ASSERT_TRUE(f.commit().ok());
    }
    EXPECT_EQ(qaltin::testing::read_file(target), QByteArray("<ujabb/>"));
    EXPECT_FALSE(QFileInfo::exists(part));
}

// A disk that fills up: the write fails saying the disk is full, and the discarded part frees
// its room. Needs a small file system of its own (a tmpfs mount, as root).
TEST_F(XmlWriter, AFullDiskIsSaidAsSuchAndThePartGoes)
{
    const QString small = dir.file(QStringLiteral("kicsi"));
    const qaltin::testing::small_disk disk(small, "64k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const QString target = small + QStringLiteral("/out.xml");
    {
        xml_file f;
        ASSERT_TRUE(f.open(target).ok());
        bool written = true;
        for (int i = 0; i < 64 && written; ++i)
            written = f.write(QByteArray(16 * 1024, 'x'));
        EXPECT_FALSE(written);
        EXPECT_TRUE(f.error().contains(msg_disk_full)) << f.error().toStdString();
        const outcome o = f.commit();
        EXPECT_FALSE(o.ok());
        EXPECT_TRUE(o.error().contains(msg_disk_full)) << o.error().toStdString();
        EXPECT_TRUE(f.discard());
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
}

// A read that fails ends the network like a failed write: the section it belonged to and
// everything after it stay out of the file, later calls write nothing, and the failure
// names the table with the network and station being written.
TEST_F(XmlWriter, AFailedReadWritesNothingOfItsSectionAndNothingAfterIt)
{
    ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE antennairkar RENAME TO antennairkar_masik")));
    xml_writer w = make_writer();
    memory_sink out;
    w.start_file(out);
    ASSERT_TRUE(w.write_header());
    EXPECT_FALSE(w.myhalozat_to_xml(h1));
    EXPECT_TRUE(w.read_failure().startsWith(QStringLiteral("A(z) antennairkar tábla nem olvasható: "))) << w.read_failure().toStdString();
    EXPECT_TRUE(w.read_failure().endsWith(QStringLiteral("(hálózat: 000042 / MW-12/2012, állomás: 0001)"))) << w.read_failure().toStdString();
    EXPECT_TRUE(log.text.contains(QStringLiteral("- Az XML kiírás leállt: ") + w.read_failure() + QStringLiteral("\r\n")));
    const QByteArray written = out.data;
    EXPECT_TRUE(written.contains("<STATION"));
    EXPECT_FALSE(written.contains("<TRANSMITTER"));
    EXPECT_FALSE(written.contains("<FREQUENCY>"));
    EXPECT_FALSE(written.contains("</APPLICATION>"));
    EXPECT_FALSE(w.myhalozat_to_xml(h2));
    EXPECT_FALSE(w.write_cancelprolong(h2));
    EXPECT_FALSE(w.write_closing());
    EXPECT_EQ(out.data, written);
    EXPECT_EQ(log.text.count(QStringLiteral("- Az XML kiírás leállt: ")), 1);
}

TEST_F(XmlWriter, TheCrossReferenceTableIsMadeAnewWithItsTags)
{
    ASSERT_GT(work.row_count(xmlcrossfr_table), 0);
    auto again = create_xmlcrossfr(root + QStringLiteral("tmp"));
    ASSERT_TRUE(again.ok()) << again.error().toStdString();
    EXPECT_EQ(again->row_count(xmlcrossfr_table), 0);
    EXPECT_EQ(again->tags(xmlcrossfr_table), (QStringList{QStringLiteral("scav_esc"), QStringLiteral("scav_noli")}));
    EXPECT_TRUE(again->check_table(xmlcrossfr_def()).ok());

    // A directory that cannot hold it: the reason comes back.
    const auto refused = create_xmlcrossfr(root + QStringLiteral("nincs/ilyen"));
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error().isEmpty());
}
