// The exchange database and the streaming reader: the 19 tables laid down anew for every
// file, record elements as rows with the keys that tie them together and the address roles
// of their version, values cut to their field's width with a log line, leaves that are no
// field logged and kept out, and a file that is not well-formed, not an exchange file or not
// stored leaving the tables as they were with its message.

#include "exchange_reader_support.h"

#include "station/exchange/exchange_elements.h"

#include "common/file_english.h"
#include "common/database_faults.h"
#include "common/small_disk.h"
#include "common/hostile_xml.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>


#include <sys/resource.h>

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

// The last file's rows leave the file, which shrinks to the empty tables of a new one; the
// connection frees pages afterwards as a new one does.
TEST(ExchangeDatabase, LayingDownAgainLeavesNothingOfTheLastFileInIt)
{
    qaltin::testing::temp_dir dir, fresh_dir;
    const auto secure_delete = [](const db::database& d) {
        auto q = d.exec("PRAGMA secure_delete");
        return q && q->next() ? q->value(0).toInt() : -1;
    };
    auto fresh = qev_create_spexch_dbc(fresh_dir.path());
    ASSERT_TRUE(fresh.ok());
    const qint64 fresh_size = QFileInfo(fresh->path()).size();
    const int fresh_secure_delete = secure_delete(*fresh);
    const QByteArray marker = "ELOZO-FAJL-ALLOMASA";
    QString path;
    {
        auto d = qev_create_spexch_dbc(dir.path());
        ASSERT_TRUE(d.ok());
        path = d->path();
        ASSERT_TRUE(d->begin());
        for (int i = 1; i <= 6000; ++i)
            ASSERT_TRUE(d->exec("INSERT INTO station (siteid, tcs_name, tcs_comment) VALUES (?, ?, ?)",
                                {i, QString::fromLatin1(marker), QString(400, u'x')}).ok());
        ASSERT_TRUE(d->commit());
    }
    ASSERT_GT(QFileInfo(path).size(), 4 * fresh_size);
    auto d = qev_create_spexch_dbc(dir.path());
    ASSERT_TRUE(d.ok()) << d.error().toStdString();
    EXPECT_EQ(d->tables().size(), 19);
    EXPECT_EQ(d->row_count("station"), 0);
    EXPECT_TRUE(d->check_table(*exchange_catalogue().table("station")).ok());
    EXPECT_LE(QFileInfo(path).size(), fresh_size);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains(marker));
    EXPECT_EQ(secure_delete(*d), fresh_secure_delete);
    // The next file's rows go in as into a new file.
    ASSERT_TRUE(d->exec("INSERT INTO station (siteid, tcs_name) VALUES (1, 'Sopron')").ok());
    EXPECT_EQ(d->row_count("station"), 1);
    // A connection that overwrites freed pages only where it costs nothing goes on so.
    ASSERT_TRUE(d->exec("PRAGMA secure_delete = FAST").ok());
    auto again = qev_create_spexch_dbc(dir.path());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->row_count("station"), 0);
    EXPECT_EQ(secure_delete(*again), 2);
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
    // A number has room for every value the writer gives it.
    EXPECT_EQ(rows("SELECT eac_an_h FROM transmitter"), "125.000");
    EXPECT_EQ(rows("SELECT eac_an_h FROM receiver"), "125.000");
    EXPECT_EQ(log_lines(), QStringList({msg_value_cut.arg(63) + "OSTATION.TCS_NAME"}));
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

class ExchangeBadFiles : public ExchangeReader, public ::testing::WithParamInterface<bad_case> {};

TEST_P(ExchangeBadFiles, AreRefusedWithTheirMessageAndLeaveNoRow)
{
    const bad_case& c = GetParam();
    EXPECT_FALSE(read(c.bytes));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, msg_xml_problem_title);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_info);
    EXPECT_EQ(rec.messages()[0].text, named() + c.message + crlf + msg_read_failed);
    // The event log keeps the reason as the box gives it, and names what was removed: the
    // exchange database of the refused file is not left behind.
    const QString log = log_text();
    EXPECT_TRUE(log.contains(rec.messages()[0].text)) << log.toStdString();
    EXPECT_TRUE(log.contains("A félbemaradt XML csere adatbázis törölve: " + QDir::toNativeSeparators(exchange_db_path(tmpdir()))))
        << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(exchange_db_path(tmpdir())));
    EXPECT_FALSE(QFileInfo::exists(exchange_db_dir(tmpdir())));
}

// A numeric leaf is judged as the file writes it, before any conversion: a value that is no
// number, or larger than a number of the registry holds, refuses the file naming the
// element, the value as written, the file and the line; nothing of the file is kept.
TEST_F(ExchangeReader, NumbersOutsideWhatTheRegistryHoldsAreRefusedWithTheirLine)
{
    // Each leaf inside its record, on line 4 of its file.
    const struct {
        const char* element;
        const char* before;
        const char* after;
    } leaves[] = {
        {"SID_H_NN", "<APPLICATION><STATION>", "</STATION></APPLICATION>"},
        {"EH_ANGLE", "<APPLICATION><STATION><EFF_HEIGHTS><EFF_HEIGHT>", "</EFF_HEIGHT></EFF_HEIGHTS></STATION></APPLICATION>"},
        {"EAC_AN_H", "<APPLICATION><STATION><TRANSMITTER>", "</TRANSMITTER></STATION></APPLICATION>"},
        {"ETX_EQ_OUTPUT", "<APPLICATION><STATION><TRANSMITTER>", "</TRANSMITTER></STATION></APPLICATION>"},
    };
    const QString too_large = QStringLiteral("nagyobb, mint amit a nyilvántartás számmezője tárol (legfeljebb 15 egészjegy)");
    const struct {
        const char* value;
        QString fault;  // empty: read
    } values[] = {
        {"1e300", too_large},
        {"-1e300", too_large},
        {"99999999999999999999", too_large},
        {"1.0E+16", too_large},
        {"NaN", QStringLiteral("nem szám")},
        {"12abc", QStringLiteral("nem szám")},
        {"1e", QStringLiteral("nem szám")},
        // What the registry holds, in any of the forms senders write.
        {"999999999999999", {}},
        {"-12,5", {}},
        {"1.0E-300", {}},
        {" 42 ", {}},
    };
    for (const auto& l : leaves) {
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(l.element) + " " + v.value);
            rec.clear();
            const QString name = QString::fromLatin1(l.element);
            const bool read_ok = read("2.61.0", QString::fromLatin1(l.before) + crlf + "<" + name + ">" + QString::fromLatin1(v.value) + "</"
                                                    + name + ">" + crlf + QString::fromLatin1(l.after));
            if (v.fault.isEmpty()) {
                EXPECT_TRUE(read_ok) << (rec.messages().isEmpty() ? std::string() : rec.messages()[0].text.toStdString());
                continue;
            }
            EXPECT_FALSE(read_ok);
            ASSERT_EQ(rec.messages().size(), 1);
            const QString text = rec.messages()[0].text;
            EXPECT_TRUE(text.startsWith(named() + "Az XML fájl hibás a(z) 4. sor ")) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("oszlopában: a(z) %1 elem értéke („%2”) %3").arg(name, QString::fromLatin1(v.value).trimmed(), v.fault)))
                << text.toStdString();
            EXPECT_FALSE(QFileInfo::exists(exchange_db_path(tmpdir())));
        }
    }
    // A value longer than the reader keeps of it is quoted by its beginning.
    rec.clear();
    EXPECT_FALSE(read("2.61.0", "<APPLICATION><STATION>\r\n<TCS_AREA_RADIUS>" + QString(200, u'9') + "</TCS_AREA_RADIUS>\r\n</STATION></APPLICATION>"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains("a(z) TCS_AREA_RADIUS elem értéke („" + QString(40, u'9') + "…”) " + too_large))
        << rec.messages()[0].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(files, ExchangeBadFiles, ::testing::ValuesIn(bad_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Some writers leave the namespace out: the file's elements are the format's all the same.
TEST_F(ExchangeReader, ARootWithoutTheNamespaceIsRead)
{
    ASSERT_TRUE(read(encode_file_text(declaration_plain + crlf + "<SPECTRAEXCHANGE version=\"2.61.0\">" + good_start
                                      + "</APPLICATION></SPECTRAEXCHANGE>")));
    EXPECT_EQ(rows("SELECT tcs_name FROM station"), "Győr");
    EXPECT_TRUE(rec.messages().isEmpty());
}

// The peak memory of the process so far, in kilobytes.
long peak_kb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A file far over a limit is refused at the limit: the memory it costs stays near the limit's,
// whatever the file's size.
TEST_F(ExchangeReader, TheLimitsBoundTheMemoryOfAHostileFile)
{
    QDir().mkpath(exchange_db_dir(tmpdir()));
    auto db = qev_create_spexch_dbc(exchange_db_dir(tmpdir()));
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    exchange_limits limits;
    limits.max_text = 1024 * 1024;
    struct hostile {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    const QByteArray memo = QByteArray(40 * 1024 * 1024, 'x');
    const hostile files[] = {
        {"memo", exchange_file("2.61.0", "<APPLICATION><AP_COMMENT>" + QString::fromLatin1(memo) + "</AP_COMMENT></APPLICATION>"),
         "a(z) AP_COMMENT elem szövege hosszabb 1048576 bájtnál"},
        {"depth", exchange_file("2.61.0", nested("STATION", 160000)), "az elemek 64 szintnél mélyebben ágyazódnak egymásba"},
    };
    for (const hostile& h : files) {
        SCOPED_TRACE(h.name);
        ASSERT_TRUE(qaltin::testing::write_file(file(), h.bytes));
        const long before = peak_kb();
        const exchange_read r = read_exchange_file(*db, file(), *log, QString(), limits);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(h.message)) << r.error.toStdString();
        EXPECT_LT(peak_kb() - before, 32 * 1024) << "KB";
        EXPECT_EQ(total_rows(), 0);
    }
}

TEST_F(ExchangeReader, AFileThatCannotBeOpenedIsRefused)
{
    EXPECT_FALSE(xml_to_xmldbc(dir.file("nincs.xml"), tmpdir(), *log));
    ASSERT_EQ(rec.messages().size(), 1);
    const QString said = rec.messages()[0].text;
    EXPECT_TRUE(said.startsWith("Az XML fájl nem nyitható meg:")) << said.toStdString();
    // The reason in Hungarian, from the system's code: never Qt's English words.
    EXPECT_TRUE(said.contains(QStringLiteral("(A fájl vagy a könyvtár nem létezik.)"))) << said.toStdString();
    EXPECT_FALSE(qaltin::testing::has_file_english(said)) << said.toStdString();
}

TEST_F(ExchangeReader, AFileOfEachWrittenVersionIsReadWhole)
{
    for (int index = 1; index <= 4; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(read(sample_exchange_file(index)));
        EXPECT_EQ(rows("SELECT xml_version, adrid_tulajdonos, adrid_uzemelteto, adrid_ugyintezo, adrid_fizeto FROM application"),
                  QString::fromLatin1(version_of(index).version) + (index == 1 ? "|1|4|5|3" : "|1|4|5|0"));
        EXPECT_EQ(rows("SELECT count(*), count(DISTINCT unipartnerid) FROM address"), index == 1 ? "8|1" : "8|6");
        EXPECT_EQ(rows("SELECT s.adrid_telephelycim, f.adrid_musorszolg, a.adrid_tulajdonos FROM station s, aircraft a, "
                       "frequency f WHERE f.transmitterid = 1"),
                  index == 1 ? "6|0|0" : "6|7|8");
        EXPECT_EQ(rows("SELECT t.filtersid, m.fide_spectrum_mask, r.filtersid FROM transmitter t, receiver r, filters m "
                       "WHERE m.filtersid = t.filtersid"),
                  "1|B|2");
        EXPECT_EQ(rows("SELECT tcc_nw_name FROM application"), "Szűcs hálózat €");
        EXPECT_EQ(total_rows(), 24);
        EXPECT_TRUE(rec.messages().isEmpty());
    }
}

// The writer's own files of every version read back whole: every leaf it writes has its field
// and nothing is cut, and every role finds its address.
TEST_F(ExchangeReader, TheWritersFilesAreReadWhole)
{
    for (int index = 1; index <= 4; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(read(qaltin::testing::read_file(qaltin::testing::fixture(QStringLiteral("spectraexchange/written/index%1.xml").arg(index)))));
        EXPECT_TRUE(rec.messages().isEmpty());
        EXPECT_EQ(rows("SELECT xml_version, adrid_tulajdonos, adrid_uzemelteto, adrid_fizeto, adrid_bekuldo, adrid_ugyintezo, "
                       "adrid_tervezo, ap_prj_ident FROM application WHERE halozatid = 1"),
                  QString::fromLatin1(version_of(index).version)
                      + (index == 1 ? "|1|2|3|4|5|6|" : "|1|4|7|10|13|14|") + "Győr–Pápa gerinc & társai, máso");
        EXPECT_EQ(rows("SELECT (SELECT count(*) FROM station), (SELECT count(*) FROM transmitter), "
                       "(SELECT count(*) FROM frequency), (SELECT count(*) FROM frequency WHERE transmitterid + receiverid = 0)"),
                  "3|3|7|0");
        EXPECT_EQ(log_lines(), QStringList());
        log = std::make_unique<event_log>(tmpdir());
    }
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
    EXPECT_EQ(r.error, named() + "Az XML csere adatbázis application táblájába nem írható a sor: nem írható" + crlf + msg_read_failed);
    EXPECT_FALSE(db.in_transaction());
    EXPECT_EQ(total_rows(), 0);
    expect_whole_tables();
}

// Each row goes in under the rowid the table would give it: a table that cannot be read
// for its last rowid refuses the file before anything of it is written.
TEST_F(ExchangeWrites, ATableWhoseLastRowCannotBeReadRefusesTheFile)
{
    ASSERT_TRUE(db.exec("DROP TABLE ship"));
    const exchange_read r = read_exchange_file(db, file(), *log);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(named() + "Az XML csere adatbázis ship táblája nem olvasható: ")) << r.error.toStdString();
    EXPECT_TRUE(r.error.endsWith(crlf + msg_read_failed)) << r.error.toStdString();
    EXPECT_FALSE(db.in_transaction());
    EXPECT_EQ(rows("SELECT (SELECT count(*) FROM application) + (SELECT count(*) FROM station)"), "0");
}

TEST_F(ExchangeWrites, AFailingCommitLeavesNoRow)
{
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys = ON"));
    ASSERT_TRUE(db.exec("CREATE TABLE szulo (id INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(db.exec("CREATE TABLE gyerek (pid INTEGER REFERENCES szulo (id) DEFERRABLE INITIALLY DEFERRED)"));
    ASSERT_TRUE(db.exec("CREATE TRIGGER arva AFTER INSERT ON station BEGIN INSERT INTO gyerek VALUES (99); END"));
    const exchange_read r = read_exchange_file(db, file(), *log);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(named() + "Az XML csere adatbázis nem menthető:")) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains("Az adat egy nem létező sorra hivatkozik, ezért nem írható.")) << r.error.toStdString();
    EXPECT_FALSE(r.error.contains("FOREIGN KEY")) << r.error.toStdString();
    EXPECT_FALSE(db.in_transaction());
    EXPECT_EQ(total_rows(), 0);
    EXPECT_EQ(db.row_count("gyerek"), 0);
    expect_whole_tables();
}

// ---- a large file: its rows are written beside the parse, its tags built after or kept up

// Networks enough for a file above a megabyte, each with a partner and its nested address,
// a station with a transmitter, its pattern, filter and frequency.
QByteArray large_file(int networks, bool truncated = false)
{
    QString body;
    for (int i = 1; i <= networks; ++i)
        body += QStringLiteral("<APPLICATION><AP_NAME>%1</AP_NAME><ADDRESS AD_TYPE=\"L\"><AD_COMPANY>Ördögh Kft.</AD_COMPANY>"
                               "<ADDRESS AD_TYPE=\"U\"><AD_CITY>Győr</AD_CITY></ADDRESS></ADDRESS><STATION><TCS_NAME>Pápa %1</TCS_NAME>"
                               "<TRANSMITTER><ANTENNA_PATTERNS><ANTENNA_PATTERN><EAP_TYPE>HH</EAP_TYPE><EAP_ANGLE>%2</EAP_ANGLE>"
                               "</ANTENNA_PATTERN></ANTENNA_PATTERNS><FILTERS><FILTER><FI_FREQ>%1</FI_FREQ></FILTER></FILTERS>"
                               "<FREQUENCY><EFL_FREQ>%1</EFL_FREQ><LINK>L%1</LINK></FREQUENCY></TRANSMITTER></STATION></APPLICATION>")
                    .arg(i)
                    .arg(i % 360)
                + crlf;
    const QByteArray whole = exchange_file("2.61.0", body);
    return truncated ? whole.left(whole.size() * 9 / 10) : whole;
}

constexpr int large_networks = 4000;

// A work directory on a full disk: the read stops at the engine's "full", says so in
// Hungarian, and takes the exchange database it began with it, so the disk is as full as
// before and not fuller. Needs a small file system of its own (a tmpfs mount, as root).
TEST_F(ExchangeReader, AFullWorkDiskKeepsNoExchangeDatabase)
{
    const QString small = dir.file(QStringLiteral("kicsi"));
    const qaltin::testing::small_disk disk(small, "512k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    ASSERT_TRUE(qaltin::testing::write_file(file(), large_file(large_networks)));
    EXPECT_FALSE(xml_to_xmldbc(file(), small + u'/', *log));
    ASSERT_EQ(rec.messages().size(), 1);
    const QString text = rec.messages()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("A lemez vagy az adatbázis megtelt, az adat nem írható ki."))) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(exchange_db_path(small + u'/')));
    EXPECT_FALSE(QFileInfo::exists(exchange_db_path(small + u'/') + QStringLiteral("-journal")));
    EXPECT_EQ(QDir(small).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_TRUE(log_text().contains("A félbemaradt XML csere adatbázis törölve: " + QDir::toNativeSeparators(exchange_db_path(small + u'/'))));
}

// The exchange database of the work directory held by another program (another run reading
// its own file), or on a read-only disk: the read says so in Hungarian with the file's path,
// writes nothing into it and leaves it where it is, byte for byte. (A lock makes the read
// wait its busy time first.)
TEST_F(ExchangeReader, AnExchangeDatabaseThatCannotBeChangedIsToldAndLeftAsItWas)
{
    using qaltin::testing::db_fault_case;
    const struct {
        db_fault_case fault;
        const char* says;
    } cases[] = {
        {db_fault_case::locked, "Az adatbázist egy másik program használja (zárolja), most nem olvasható: "},
        {db_fault_case::write_locked, "Az adatbázisba egy másik program ír (zárolja), most nem módosítható: "},
        {db_fault_case::read_only, "Az adatbázis csak olvasható, nem módosítható: "},
    };
    const QString db_file = exchange_db_path(tmpdir());
    ASSERT_TRUE(read(sample_exchange_file(0)));
    const QByteArray bytes = qaltin::testing::read_file(db_file);
    ASSERT_FALSE(bytes.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(qaltin::testing::db_fault_name(c.fault));
        db::database::close_all();
        rec.clear();
        bool read_in = true;
        {
            const qaltin::testing::db_fault_on fault(c.fault, db_file);
            if (!fault.why().empty())
                GTEST_SKIP() << fault.why();
            read_in = xml_to_xmldbc(file(), tmpdir(), *log);
            db::database::close_all();
        }
        EXPECT_FALSE(read_in);
        qaltin::testing::expect_one_box_naming(rec, c.fault, c.says, db_file);
        EXPECT_FALSE(rec.saw(QStringLiteral("törölve")));
        EXPECT_EQ(qaltin::testing::read_file(db_file), bytes);
    }
}

TEST_F(ExchangeWrites, ALargeFileIsStoredWholeWithItsTags)
{
    const QByteArray bytes = large_file(large_networks);
    ASSERT_GT(bytes.size(), 1024 * 1024);
    ASSERT_TRUE(qaltin::testing::write_file(file(), bytes));
    for (int pass = 1; pass <= 2; ++pass) {
        // A second file into the same database goes on from the rows already there.
        const exchange_read r = read_exchange_file(db, file(), *log);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.rows, qint64(large_networks) * 9);
        const QString n = QString::number(large_networks * pass);
        EXPECT_EQ(rows("SELECT count(*), min(rowid), max(rowid), count(DISTINCT rowid) FROM station"), n + "|1|" + n + u'|' + n);
        EXPECT_EQ(rows("SELECT count(*), max(rowid) FROM address"), QString::number(large_networks * pass * 2) + u'|'
                                                                       + QString::number(large_networks * pass * 2));
        // The outer address is stored ahead of the one nested in it, and updated in place.
        EXPECT_EQ(rows("SELECT ad_company, ad_city FROM address WHERE rowid IN (1, 2) ORDER BY rowid"), "Ördögh Kft.|;|Győr");
        // The keys tie each network's rows together (a second file numbers its keys anew).
        if (pass == 1) {
            EXPECT_EQ(rows("SELECT count(*) FROM station s JOIN transmitter t ON t.siteid = s.siteid "
                       "JOIN frequency f ON f.transmitterid = t.transmitterid JOIN antenna_pattern p ON p.antennaid = t.antennaid "
                       "JOIN filter fi ON fi.filtersid = t.filtersid "
                       "WHERE s.tcs_name = 'Pápa ' || f.efl_freq AND fi.fi_freq = f.efl_freq AND f.link = 'L' || f.efl_freq"),
                      QString::number(large_networks));
        }
        expect_whole_tables();
        EXPECT_FALSE(db.in_transaction());
    }
}

// The rows are written in the file's order: the first failure in it is the one reported,
// and nothing of the file is kept.
TEST_F(ExchangeWrites, ALargeFileThatFailsMidwayLeavesNoRow)
{
    const struct {
        const char* name;
        const char* trigger;  // refuses a row in the middle of the file
        bool truncated;       // the file also ends early, after the refused row
        const char* error;    // nullptr: the parser's own refusal
    } cases[] = {
        {"refused_row", "CREATE TRIGGER rossz BEFORE INSERT ON station WHEN NEW.siteid = 2000 BEGIN SELECT RAISE(ABORT, 'nem írható'); END",
         false, "Az XML csere adatbázis station táblájába nem írható a sor: nem írható"},
        {"refused_row_then_cut", "CREATE TRIGGER rossz BEFORE INSERT ON frequency WHEN NEW.frekvenciaid = 1500 BEGIN SELECT RAISE(ABORT, 'nem írható'); END",
         true, "Az XML csere adatbázis frequency táblájába nem írható a sor: nem írható"},
        {"refused_update", "CREATE TRIGGER rossz BEFORE UPDATE ON address WHEN NEW.rowid = 3001 BEGIN SELECT RAISE(ABORT, 'nem írható'); END",
         true, "Az XML csere adatbázis address táblájába nem írható a sor: nem írható"},
        {"cut", "", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_TRUE(qaltin::testing::write_file(file(), large_file(large_networks, c.truncated)));
        if (*c.trigger) {
            ASSERT_TRUE(db.exec(QString::fromUtf8(c.trigger)));
        }
        const exchange_read r = read_exchange_file(db, file(), *log);
        EXPECT_FALSE(r.ok);
        if (c.error) {
            EXPECT_EQ(r.error, named() + QString::fromUtf8(c.error) + crlf + msg_read_failed);
        } else {
            EXPECT_TRUE(r.error.startsWith(named() + "Az XML fájl hibás")) << r.error.toStdString();
        }
        EXPECT_FALSE(db.in_transaction());
        EXPECT_EQ(total_rows(), 0);
        expect_whole_tables();
    }
}

}  // namespace

namespace {

// The widest text the writer gives a leaf of the type: numbers as the registry's widest
// fields write them, dates as yyyy-mm-dd, operating hours as hhmm-hhmm, a code as its longest.
int widest_written(const item_def& leaf)
{
    if (!leaf.fixed.isEmpty())
        return static_cast<int>(leaf.fixed.size());
    switch (leaf.type) {
    case value_type::integer:
    case value_type::decimal:
    case value_type::watts:
        return 20;
    case value_type::date:
        return 10;
    case value_type::hours:
        return 9;
    case value_type::choice: {
        qsizetype w = 0;
        for (const QString& c : leaf.choices)
            w = std::max(w, c.size());
        return static_cast<int>(w);
    }
    case value_type::text:
        break;
    }
    return 0;
}

}  // namespace

// Every number, date and code the writer writes fits its field of the exchange database
// whole: a round trip of the program's own file cuts none of them.
TEST(ExchangeDatabase, TheFieldsHoldEveryNumberDateAndCodeTheWriterWrites)
{
    int checked = 0;
    for (const element_def& e : elements()) {
        if (!e.record)
            continue;
        const db::table_def* t = exchange_catalogue().table(e.name.toLower());
        ASSERT_NE(t, nullptr) << e.name.toStdString();
        for (const item_def& leaf : e.items) {
            if (leaf.element || leaf.use != item_use::written)
                continue;
            const db::field_def* f = t->field(leaf.name.toLower());
            const int need = widest_written(leaf);
            if (!f || f->type != db::field_type::character || need == 0)
                continue;
            ++checked;
            EXPECT_GE(f->width, need) << t->name.toStdString() << '.' << f->name.toStdString();
        }
    }
    EXPECT_GT(checked, 100);
}

// The documents the shared streaming core refuses, whatever the reader on top; the reader's
// own depth bound is lifted so that the core's is the one met.
TEST_F(ExchangeReader, TheSharedCoreRefusesHostileDocumentsAndKeepsNoRow)
{
    exchange_limits deep;
    deep.max_depth = 1000;
    const QByteArray root = (QStringLiteral("<SPECTRAEXCHANGE xmlns=\"%1\" version=\"2.61.0\"><APPLICATION>").arg(vendor_namespace())).toUtf8();
    for (const qaltin::testing::hostile_xml_case& c : qaltin::testing::hostile_xml_cases(root, "</APPLICATION></SPECTRAEXCHANGE>")) {
        ASSERT_TRUE(qaltin::testing::write_file(file(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + c.body));
        ASSERT_TRUE(QDir().mkpath(exchange_db_dir(tmpdir())));
        auto db = qev_create_spexch_dbc(exchange_db_dir(tmpdir()));
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        const exchange_read r = read_exchange_file(*db, file(), *log, {}, deep);
        EXPECT_FALSE(r.ok) << c.name;
        bool told = false;
        for (const QString& piece : c.refusal.split(u'|'))
            told = told || r.error.contains(piece);
        EXPECT_TRUE(told) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(total_rows(), 0) << c.name;
    }
}
