// The exchange database and the streaming reader: the 19 tables laid down anew for every
// file, record elements as rows with the keys that tie them together and the address roles
// of their version, values cut to their field's width with a log line, leaves that are no
// field logged and kept out, and a file that is not well-formed, not an exchange file or not
// stored leaving the tables as they were with its message.

#include "exchange_reader_support.h"

#include <QDir>
#include <QFile>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

// ---- the database

TEST(ExchangeDatabase, NineteenTablesInOrderWithTheirFieldsAndTags)
{
    qaltin::testing::temp_dir dir;
    auto d = qev_create_spexch_dbc(dir.path());
    ASSERT_TRUE(d.ok()) << d.error().toStdString();
    const QStringList order = {"application", "address", "billing_customer_data", "station", "horizontal_elevation",
                               "eff_height", "transmitter", "equip_detail", "antenna_pattern", "filters", "filter",
                               "frequency", "sharedlink", "coordinated_frequency", "receiver", "equip_emission",
                               "aircraft", "ship", "attachment"};
    EXPECT_EQ(exchange_catalogue().table_names(), order);
    const QList<std::pair<QString, int>> counts = {
        {"application", 102}, {"address", 44}, {"transmitter", 144}, {"receiver", 117}, {"frequency", 59}};
    for (const auto& [table, n] : counts)
        EXPECT_EQ(d->columns(table).size(), n) << table.toStdString();
    for (const db::table_def& t : exchange_catalogue().tables()) {
        EXPECT_TRUE(d->check_table(t).ok()) << t.name.toStdString() << d->check_table(t).describe().toStdString();
        QStringList tags;
        for (const db::index_def& i : t.indexes)
            tags << i.tag;
        EXPECT_EQ(d->tags(t.name), tags) << t.name.toStdString();
    }
    EXPECT_EQ(d->tags("frequency"), QStringList({"siterel", "txid", "rxid", "link", "linksiterx", "frekid"}));
    EXPECT_EQ(d->tags("antenna_pattern"), QStringList({"antennaid", "id_typ_ang"}));
    EXPECT_EQ(QFileInfo(d->path()).fileName(), QStringLiteral("spectraexchange.db"));
}

TEST(ExchangeDatabase, CreatingAgainLeavesOneEmptyDatabase)
{
    qaltin::testing::temp_dir dir;
    {
        auto d = qev_create_spexch_dbc(dir.path());
        ASSERT_TRUE(d.ok());
        ASSERT_TRUE(d->exec("INSERT INTO station (siteid, tcs_name) VALUES (1, 'Győr')").ok());
        ASSERT_TRUE(d->exec("CREATE TABLE maradek (x)").ok());
    }
    auto d = qev_create_spexch_dbc(dir.path());
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->tables().size(), 19);
    for (const QString& t : d->tables())
        EXPECT_EQ(d->row_count(t), 0) << t.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"spectraexchange.db"});
}

TEST(ExchangeDatabase, ADirectoryThatIsNoDirectoryIsRefused)
{
    qaltin::testing::temp_dir dir;
    const QString not_dir = dir.file("fajl");
    ASSERT_TRUE(qaltin::testing::write_file(not_dir, "x"));
    auto d = qev_create_spexch_dbc(not_dir);
    ASSERT_FALSE(d.ok());
    EXPECT_TRUE(d.error().startsWith("Az XML csere adatbázis nem hozható létre")) << d.error().toStdString();

    ui::message_recorder rec;
    event_log log(dir.path());
    EXPECT_FALSE(xml_to_xmldbc(dir.file("nincs.xml"), not_dir, log));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_stop);
}

// ---- values and their widths

TEST_F(ExchangeReader, ValuesLongerThanTheirFieldAreCutWithALogLine)
{
    const QString name70 = QString(70, u'N');
    ASSERT_TRUE(read("2.61.0", "<APPLICATION><STATION><TCS_NAME>" + name70 + "</TCS_NAME>"
                                   "<TRANSMITTER><EAC_AN_H>125.000</EAC_AN_H></TRANSMITTER>"
                                   "<RECEIVER><EAC_AN_H>125.000</EAC_AN_H></RECEIVER></STATION></APPLICATION>"));
    EXPECT_EQ(rows("SELECT tcs_name FROM station"), QString(63, u'N'));
    EXPECT_EQ(rows("SELECT eac_an_h FROM transmitter"), "125.00");
    EXPECT_EQ(rows("SELECT eac_an_h FROM receiver"), "125.0");
    EXPECT_EQ(log_lines(), QStringList({msg_value_cut.arg(63) + "OSTATION.TCS_NAME",
                                        msg_value_cut.arg(6) + "OTRANSMITTER.EAC_AN_H",
                                        msg_value_cut.arg(5) + "ORECEIVER.EAC_AN_H"}));
}

TEST_F(ExchangeReader, MemosAndAttributesAreReadWholeAndDecoded)
{
    const QString comment = QString(20000, u'á') + "&lt;vége&gt;";
    ASSERT_TRUE(read("2.61.0", "<APPLICATION><STATION TCS_NAME=\"Győr &amp; Ű &#8364; vár\" tcs_call='A B'>"
                               "<TCS_COMMENT>" + comment + "</TCS_COMMENT>"
                               "<AD_CITY></AD_CITY><AD_STREET/><AD_HOUSE>  12  </AD_HOUSE>"
                               "</STATION></APPLICATION>"));
    EXPECT_EQ(rows("SELECT tcs_name, tcs_call, ad_city, ad_street, ad_house FROM station"),
              "Győr & Ű € vár|A B|||  12");
    EXPECT_EQ(rows("SELECT tcs_comment FROM station"), QString(20000, u'á') + "<vége>");
    EXPECT_TRUE(log_lines().isEmpty());
}

// ---- records, keys and roles: small files, each with what it must leave in the tables

// Leaves named like a key field or the version, and a leaf the transmitter has no field for.
const char* const keys_body =
    "<APPLICATION><XML_VERSION>9</XML_VERSION><STATION TCS_NAME=\"A\" SITEID=\"77\"><SITEID>99</SITEID>"
    "<TRANSMITTER><EAN_VARIANT>x</EAN_VARIANT></TRANSMITTER></STATION></APPLICATION>";

struct read_case {
    const char* name;
    const char* version;  // nullptr: the root has no version
    const char* body;
    const char* query;
    const char* expected;
};

const read_case read_cases[] = {
    {"transmitter_frequency", "2.61.0",
     "<APPLICATION><STATION><TRANSMITTER><FREQUENCY><EFL_FREQ>450125000</EFL_FREQ></FREQUENCY></TRANSMITTER>"
     "<RECEIVER><FREQUENCY><EFL_FREQ>460125000</EFL_FREQ></FREQUENCY></RECEIVER></STATION></APPLICATION>",
     "SELECT frekvenciaid, siteid, transmitterid, receiverid, efl_freq FROM frequency ORDER BY frekvenciaid",
     "1|1|1|0|450125000;2|1|0|1|460125000"},
    // A frequency, filter group or detail belongs to the equipment around it, also through a
    // grouping level, never to the latest receiver.
    {"nearest_equipment", "2.61.0",
     "<APPLICATION><STATION><RECEIVER/><RECEIVER><EQP_EQUIP_NAME>R</EQP_EQUIP_NAME></RECEIVER>"
     "<TRANSMITTER><CSOPORT><FREQUENCY><EFL_FREQ>1</EFL_FREQ></FREQUENCY><FILTERS><FILTER><FI_FREQ>5</FI_FREQ>"
     "</FILTER></FILTERS><ANTENNA_PATTERNS><ANTENNA_PATTERN><EAP_ANGLE>10</EAP_ANGLE></ANTENNA_PATTERN>"
     "</ANTENNA_PATTERNS><EQUIP_DETAIL><ED_EQUIP_SN>7</ED_EQUIP_SN></EQUIP_DETAIL></CSOPORT></TRANSMITTER>"
     "</STATION></APPLICATION>",
     "SELECT f.transmitterid, f.receiverid, t.filtersid, t.antennaid, fi.filtersid, ap.antennaid, ed.ed_txid, "
     "ed.ed_rxid, r.filtersid FROM frequency f, transmitter t, filter fi, antenna_pattern ap, equip_detail ed, receiver r",
     "1|0|1|1|1|1|1|0|0"},
    {"link_in_any_case", "2.61.0",
     "<APPLICATION><STATION><TRANSMITTER><FREQUENCY><Link>A1</Link></FREQUENCY><FREQUENCY><link>B2</link>"
     "</FREQUENCY><FREQUENCY><LINK>C3</LINK></FREQUENCY></TRANSMITTER></STATION></APPLICATION>",
     "SELECT group_concat(link, ',') FROM (SELECT link FROM frequency ORDER BY frekvenciaid)", "A1,B2,C3"},
    // Record elements are known in upper case only: a lower-case one is a grouping element.
    {"record_names_in_upper_case", "2.61.0",
     "<APPLICATION><station><TCS_NAME>x</TCS_NAME></station></APPLICATION>",
     "SELECT (SELECT count(*) FROM station), (SELECT count(*) FROM application)", "0|1"},
    {"three_nested_addresses", "2.61.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"L\"><AD_COMPANY>Kft</AD_COMPANY>"
     "<ADDRESS AD_TYPE=\"U\"><AD_CITY>Győr</AD_CITY></ADDRESS><ADDRESS AD_TYPE=\"P\"><AD_CITY>Pécs</AD_CITY></ADDRESS>"
     "<AD_MAN_NUMBER>123</AD_MAN_NUMBER></ADDRESS></APPLICATION>",
     "SELECT a.rowid, a.addressid, a.unipartnerid, a.ad_type, a.ad_company, a.ad_city, a.ad_man_number, "
     "p.adrid_tulajdonos FROM address a, application p ORDER BY a.rowid",
     "1|1|1|L|Kft||123|1;2|2|1|U||Győr||1;3|3|1|P||Pécs||1"},
    // An address's leaves after a nested one stay in its own row in every version.
    {"nested_address_before_2_2_1", "2.0.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"L\"><ADDRESS AD_TYPE=\"U\"><AD_CITY>Győr</AD_CITY></ADDRESS>"
     "<AD_MAN_NUMBER>123</AD_MAN_NUMBER></ADDRESS></APPLICATION>",
     "SELECT group_concat(addressid || '/' || unipartnerid || '/' || ad_man_number, ',') FROM "
     "(SELECT * FROM address ORDER BY rowid)",
     "1/0/123,2/0/"},
    {"role_from_ad_type_attribute", "2.0.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"O\"/><ADDRESS AD_TYPE=\"O\"></ADDRESS><ADDRESS AD_TYPE=\"C\"></ADDRESS>"
     "<STATION><ADDRESS AD_TYPE=\"S\"></ADDRESS></STATION></APPLICATION>",
     "SELECT p.adrid_uzemelteto, p.adrid_ugyintezo, p.adrid_tulajdonos, s.adrid_telephelycim FROM application p, station s",
     "1|2|0|3"},
    {"ad_type_as_a_leaf_links_no_role", "2.0.0",
     "<APPLICATION><ADDRESS><AD_TYPE>L</AD_TYPE></ADDRESS></APPLICATION>",
     "SELECT a.ad_type, p.adrid_tulajdonos, p.adrid_uzemelteto, p.xml_version FROM address a, application p", "L|0|0|2.0.0"},
    {"roles_by_kind_and_role_pair", "2.61.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"L\"><AD_SPPLUS_TYPE>O</AD_SPPLUS_TYPE></ADDRESS>"
     "<ADDRESS AD_TYPE=\"L\"></ADDRESS><ADDRESS><AD_TYPE>C</AD_TYPE><AD_SPPLUS_TYPE>U</AD_SPPLUS_TYPE></ADDRESS>"
     "<ADDRESS AD_TYPE=\"L\"><AD_SPPLUS_TYPE>N</AD_SPPLUS_TYPE></ADDRESS><ADDRESS AD_TYPE=\"X\"></ADDRESS>"
     "<STATION><ADDRESS AD_TYPE=\"S\"/><ADDRESS AD_TYPE=\"S\"></ADDRESS><TRANSMITTER><FREQUENCY>"
     "<ADDRESS AD_TYPE=\"L\"></ADDRESS></FREQUENCY></TRANSMITTER></STATION></APPLICATION>",
     "SELECT p.adrid_uzemelteto, p.adrid_tulajdonos, p.adrid_ugyintezo, p.adrid_tervezo, p.adrid_fizeto, "
     "s.adrid_telephelycim, f.adrid_musorszolg, (SELECT group_concat(unipartnerid) FROM address) "
     "FROM application p, station s, frequency f",
     "1|2|3|4|0|6|7|1,2,3,4,5,6,7"},
    // Versions compare by their numbers: "10.0.0" is above "2.2.1" and is kept whole.
    {"version_compared_by_numbers", "10.0.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"L\"><AD_SPPLUS_TYPE>O</AD_SPPLUS_TYPE></ADDRESS></APPLICATION>",
     "SELECT adrid_uzemelteto, adrid_tulajdonos, xml_version FROM application", "1|0|10.0.0"},
    {"no_version_reads_as_the_oldest", nullptr,
     "<APPLICATION><ADDRESS AD_TYPE=\"P\"></ADDRESS></APPLICATION>",
     "SELECT adrid_fizeto, xml_version FROM application", "1|"},
    {"empty_record_tag_gives_no_row", "2.61.0",
     "<APPLICATION><STATION/><ADDRESS AD_TYPE=\"P\"></ADDRESS></APPLICATION>",
     "SELECT (SELECT count(*) FROM station), a.addressid, a.unipartnerid, a.ad_type, a.ad_company, p.adrid_fizeto "
     "FROM address a, application p",
     "0|1|1|P||0"},
    {"spectrum_mask_form", "2.61.0",
     "<APPLICATION><STATION><TRANSMITTER><FILTERS FIDE_SPECTRUM_MASK=\"B\" /></TRANSMITTER>"
     "<TRANSMITTER><FILTERS><FILTER><FI_FREQ>1</FI_FREQ></FILTER></FILTERS></TRANSMITTER>"
     "<RECEIVER><FILTERS FIDE_SPECTRUM_MASK=\"C\"/></RECEIVER></STATION></APPLICATION>",
     "SELECT (SELECT group_concat(filtersid || fide_spectrum_mask) FROM filters), "
     "(SELECT group_concat(filtersid) FROM transmitter), (SELECT filtersid FROM receiver), (SELECT filtersid FROM filter)",
     "1B,2|1,2|0|2"},
    {"keys_per_counter", "2.61.0",
     "<APPLICATION><STATION><EFF_HEIGHTS><EFF_HEIGHT><EH_ANGLE>0</EH_ANGLE></EFF_HEIGHT></EFF_HEIGHTS></STATION>"
     "<AIRCRAFT><AI_CALL>HA-1</AI_CALL><ADDRESS AD_TYPE=\"L\"></ADDRESS></AIRCRAFT></APPLICATION>"
     "<APPLICATION><STATION><HORIZONTAL_ELEVATION><HE_AZIMUT>9</HE_AZIMUT></HORIZONTAL_ELEVATION></STATION>"
     "<SHIP><SH_NAME>Hajó</SH_NAME></SHIP><ATTACHMENT><FILE_NAME>a.pdf</FILE_NAME></ATTACHMENT></APPLICATION>",
     "SELECT (SELECT group_concat(halozatid || '-' || siteid) FROM station), (SELECT siteid FROM eff_height), "
     "(SELECT siteid FROM horizontal_elevation), (SELECT aircraftid || '-' || halozatid || '-' || adrid_tulajdonos "
     "FROM aircraft), (SELECT shipid || '-' || halozatid FROM ship), (SELECT halozatid FROM attachment)",
     "1-1,2-2|1|2|1-1-1|2-2|2"},
    {"links_and_coordination", "2.61.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"L\"><BILLING_CUSTOMER_DATA><BIC_BANK_NAME>OTP</BIC_BANK_NAME>"
     "</BILLING_CUSTOMER_DATA></ADDRESS><STATION><TRANSMITTER><EQUIP_EMISSION><EQE_EMI>16K0F3E</EQE_EMI></EQUIP_EMISSION>"
     "<FREQUENCY><SHAREDLINK><ID>5</ID></SHAREDLINK><COORDINATED_FREQUENCY COF_COUNTRY=\"AUT\"><COF_STATUS>OK</COF_STATUS>"
     "</COORDINATED_FREQUENCY></FREQUENCY></TRANSMITTER></STATION></APPLICATION>",
     "SELECT b.billingid, b.addressid, b.bic_bank_name, e.eqe_txid, e.eqe_emi, s.frekvenciaid, s.id, c.frekvenciaid, "
     "c.cof_country, c.cof_status FROM billing_customer_data b, equip_emission e, sharedlink s, coordinated_frequency c",
     "1|1|OTP|1|16K0F3E|1|5|1|AUT|OK"},
    // Key fields and the version are the reader's own: a leaf of their name is logged.
    {"keys_are_never_overwritten", "2.61.0", keys_body,
     "SELECT s.siteid, s.tcs_name, t.siteid, p.xml_version FROM station s, transmitter t, application p", "1|A|1|2.61.0"},
    // Comments, processing instructions and grouping levels of any depth are passed through.
    {"comments_instructions_and_deep_grouping", "2.61.0",
     "<!-- eleje --><APPLICATION><?feldolgozo utasitas?><CS1><CS2><CS3><CS4><CS5><CS6><CS7><CS8><CS9><CS10><CS11>"
     "<CS12><CS13><CS14><CS15><CS16><CS17><CS18><CS19><CS20><CS21><CS22><STATION><!-- <TCS_NAME>rossz</TCS_NAME> -->"
     "<TCS_NAME>Mély</TCS_NAME></STATION></CS22></CS21></CS20></CS19></CS18></CS17></CS16></CS15></CS14></CS13></CS12>"
     "</CS11></CS10></CS9></CS8></CS7></CS6></CS5></CS4></CS3></CS2></CS1></APPLICATION>",
     "SELECT halozatid, tcs_name FROM station", "1|Mély"},
};

class ExchangeReadCases : public ExchangeReader, public ::testing::WithParamInterface<read_case> {};

TEST_P(ExchangeReadCases, LeavesTheRowsOfTheFile)
{
    const read_case& c = GetParam();
    ASSERT_TRUE(read(c.version ? QString::fromLatin1(c.version) : QString(), QString::fromUtf8(c.body)));
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(rows(QString::fromUtf8(c.query)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(files, ExchangeReadCases, ::testing::ValuesIn(read_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExchangeReader, LeavesThatAreNoFieldAreLogged)
{
    ASSERT_TRUE(read("2.61.0", QString::fromUtf8(keys_body)));
    EXPECT_EQ(log_lines(), QStringList({msg_missing_field + "OAPPLICATION.XML_VERSION", msg_missing_field + "OSTATION.SITEID",
                                        msg_missing_field + "OTRANSMITTER.EAN_VARIANT"}));
}

TEST_F(ExchangeReader, AnEmptyFileIsAnEmptyDatabase)
{
    ASSERT_TRUE(read(QByteArray()));
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(total_rows(), 0);
    EXPECT_EQ(exchange_db().tables().size(), 19);
}

TEST_F(ExchangeReader, TheStatusShowsThePercentRead)
{
    ASSERT_TRUE(read("2.61.0", "<APPLICATION/>"));
    EXPECT_TRUE(rec.statuses().contains("XML file:minta.xml\r\n Felolvasva: 100%"));
}

// ---- files that are not read: the message, false, and nothing of them in the tables

struct bad_case {
    const char* name;
    QByteArray bytes;
    const char* message;  // the text before the closing line
};

const QString good_start = QStringLiteral("<APPLICATION><STATION><TCS_NAME>Győr</TCS_NAME></STATION>");

const bad_case bad_cases[] = {
    {"unterminated_comment", exchange_file("2.61.0", good_start + "</APPLICATION><!-- vége"),
     "Lezáratlan megjegyzés található a fájl végén!"},
    {"mismatched_end_tag", exchange_file("2.61.0", good_start + "</STATION>"),
     "Az XML fájl hibás a(z) 3. sor 68. oszlopában: Opening and ending tag mismatch: APPLICATION line 3 and STATION"},
    {"truncated", exchange_file("2.61.0", good_start).chopped(closing_line.size() + crlf.size() + 10),
     "Az XML fájl csonka: véget ér, mielőtt a(z) STATION elem lezárulna."},
    {"wrong_root", encode_file_text("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n<NETWORKS>" + good_start
                                    + "</APPLICATION></NETWORKS>"),
     "A fájl nem SPECTRAexchange állomány: a gyökéreleme NETWORKS, nem SPECTRAEXCHANGE."},
    {"latin2_declared_as_utf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SPECTRAEXCHANGE><APPLICATION><AP_NAME>Gy\xf5r</AP_NAME></APPLICATION></SPECTRAEXCHANGE>",
     "Az XML fájl hibás a(z) 1. sor 80. oszlopában: Input is not proper UTF-8, indicate encoding ! Bytes: 0xF5 0x72 0x3C 0x2F"},
    {"unknown_encoding", "<?xml version=\"1.0\" encoding=\"X-SEHOL\"?><SPECTRAEXCHANGE/>",
     "Az XML fájl hibás a(z) 1. sor 39. oszlopában: Unsupported encoding X-SEHOL"},
    {"undeclared_entity", exchange_file("2.61.0", "<APPLICATION><AP_NAME>&sehol;</AP_NAME></APPLICATION>"),
     "Az XML fájl hibás a(z) 3. sor 30. oszlopában: Entity 'sehol' not defined"},
    {"text_only", "csak szöveg", "Az XML fájl hibás a(z) 1. sor 1. oszlopában: Document is empty"},
};

class ExchangeBadFiles : public ExchangeReader, public ::testing::WithParamInterface<bad_case> {};

TEST_P(ExchangeBadFiles, AreRefusedWithTheirMessageAndLeaveNoRow)
{
    const bad_case& c = GetParam();
    EXPECT_FALSE(read(c.bytes));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, msg_xml_problem_title);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_info);
    EXPECT_EQ(rec.messages()[0].text, QString::fromUtf8(c.message) + crlf + msg_read_failed);
    EXPECT_EQ(total_rows(), 0);
}

INSTANTIATE_TEST_SUITE_P(files, ExchangeBadFiles, ::testing::ValuesIn(bad_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExchangeReader, AFileThatCannotBeOpenedIsRefused)
{
    EXPECT_FALSE(xml_to_xmldbc(dir.file("nincs.xml"), tmpdir(), *log));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith("Az XML fájl nem nyitható meg:")) << rec.messages()[0].text.toStdString();
}

// ---- the writes: a row or the commit that fails leaves the tables as they were

class ExchangeWrites : public ExchangeReader {
protected:
    db::database db;
    // Every table with its fields and tags.
    void expect_whole_tables() const
    {
        for (const db::table_def& t : exchange_catalogue().tables())
            EXPECT_TRUE(db.check_table(t).ok()) << t.name.toStdString() << db.check_table(t).describe().toStdString();
    }
    void SetUp() override
    {
        QDir().mkpath(exchange_db_dir(tmpdir()));
        auto d = qev_create_spexch_dbc(exchange_db_dir(tmpdir()));
        ASSERT_TRUE(d.ok()) << d.error().toStdString();
        db = *d;
        ASSERT_TRUE(qaltin::testing::write_file(file(), exchange_file("2.61.0", good_start + "<STATION/></APPLICATION>")));
    }
};

TEST_F(ExchangeWrites, TheWholeFileIsStoredInOneTransaction)
{
    const exchange_read r = read_exchange_file(db, file(), *log);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.version, "2.61.0");
    EXPECT_FALSE(db.in_transaction());
    EXPECT_EQ(rows("SELECT halozatid, tcs_name FROM station"), "1|Győr");
    expect_whole_tables();
}

TEST_F(ExchangeWrites, AFailingInsertLeavesNoRow)
{
    ASSERT_TRUE(db.exec("CREATE TRIGGER rossz BEFORE INSERT ON application BEGIN SELECT RAISE(ABORT, 'nem írható'); END"));
    const exchange_read r = read_exchange_file(db, file(), *log);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Az XML csere adatbázis application táblájába nem írható a sor: nem írható" + crlf + msg_read_failed);
    EXPECT_FALSE(db.in_transaction());
    EXPECT_EQ(total_rows(), 0);
    expect_whole_tables();
}

TEST_F(ExchangeWrites, AFailingCommitLeavesNoRow)
{
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys = ON"));
    ASSERT_TRUE(db.exec("CREATE TABLE szulo (id INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(db.exec("CREATE TABLE gyerek (pid INTEGER REFERENCES szulo (id) DEFERRABLE INITIALLY DEFERRED)"));
    ASSERT_TRUE(db.exec("CREATE TRIGGER arva AFTER INSERT ON station BEGIN INSERT INTO gyerek VALUES (99); END"));
    const exchange_read r = read_exchange_file(db, file(), *log);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("Az XML csere adatbázis nem menthető:")) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains("FOREIGN KEY")) << r.error.toStdString();
    EXPECT_FALSE(db.in_transaction());
    EXPECT_EQ(total_rows(), 0);
    EXPECT_EQ(db.row_count("gyerek"), 0);
    expect_whole_tables();
}

}  // namespace
