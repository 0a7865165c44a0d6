// The export run over a small registry: the link cross-reference of pass 1 (duplex and
// simplex matching, links inside the run and to stations outside it), the written files of
// pass 2 (per network, per link, renewal and cancellation windows against a fixed today),
// each passed through xmllint with its version's schema, and the failed writes.

#include "station/exchange/export_control.h"
#include "station/exchange/exchange_schema.h"
#include "station/exchange/qev_adatellenorzes.h"
#include "station/exchange/xml_crossref.h"

#include "event_log_support.h"
#include "other_program.h"
#include "registry_sheet_env.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>

#include <iostream>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

// Every request takes this day as its today and its clock, so the day offsets in the tests are
// exact dates whatever day the tests run: 90 days on is 2027-03-26, and 30 days back is
// 2026-11-26.
const QDate today(2026, 12, 26);

// The tests build a registry with network(), station() and link(), whose ids they pass on, then
// either call fill_xmlcrossfr on a separate work database or run ctrl_export_xmlfile as a whole.
// What a run did is read back from its files under root, from the event log in tmp and from the
// boxes and status it returns.
class ExportControl : public qaltin::testing::registry_sheet_env {
protected:
    // The base goes first because root and the registry session that insert() writes to come from
    // it. A failed assertion here keeps the test body from running, so no test starts without tmp.
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        // The slash at the end is needed: expect_valid appends the schema's file name straight to
        // tmp.
        tmp = root + QStringLiteral("tmp/");
        ASSERT_TRUE(QDir().mkpath(tmp));
        pa = insert(QStringLiteral("partner"), {{"partnerkod", "000111"}, {"nev", "Első Kft."}});
        pb = insert(QStringLiteral("partner"), {{"partnerkod", "000222"}, {"nev", "Második Bt."}});
    }

    // The document number is derived from the code, so "NET1" gets "NET1-OK", and the log checks
    // rely on that form. A default ervdate is a null value, a network without an expiry date. The
    // default qorappid of 5 stands for a network that has its application id; tests pass 0 for one
    // that has none.
    qint64 network(qint64 owner, const char* code, const QVariant& ervdate = {}, qint64 qorappid = 5)
    {
        return insert(QStringLiteral("halozat"), {{"pid_tulaj", owner}, {"halozatkod", code}, {"okiratszam", QVariant(QString::fromLatin1(code) + "-OK")},
                                                  {"szolgalat", "2"}, {"ervdate", ervdate}, {"qorappid", qorappid}});
    }
    // A station with one cell and its frequencies (transmit, receive in MHz).
    qint64 station(qint64 halozatid, const char* code, const QList<std::pair<double, double>>& freqs)
    {
        const qint64 s = insert(QStringLiteral("site"), {{"halozatid", halozatid}, {"allomaskod", code},
                                                         {"allomasnev", QVariant(QString::fromUtf8("Állomás ") + QString::fromLatin1(code))}});
        const qint64 c = insert(QStringLiteral("cella"), {{"siteid", s}, {"cellanev", "C"}});
        for (const auto& [t, r] : freqs)
            insert(QStringLiteral("frekvencia"), {{"cellaid", c}, {"afr", t}, {"vfr", r}});
        return s;
    }
    // Stores one row, in one direction. Pass 1 still has to give rows at both ends when both
    // networks are in the run, which is why no test adds the reverse row.
    void link(qint64 from, qint64 to) { insert(QStringLiteral("sitekapcsolat"), {{"siteid", from}, {"ellensiteid", to}}); }

    // Copies each row into a map by column name, so the values outlive the query. The rowid order
    // keeps indexes such as at_a[0] and at_a[1] steady. A query that fails gives an empty list,
    // the same answer as for a station without rows.
    QList<QVariantMap> cross_of(const db::database& work, qint64 siteid)
    {
        QList<QVariantMap> out;
        auto q = work.exec(QStringLiteral("SELECT * FROM xmlcrossfr WHERE siteid = ? ORDER BY rowid"), {siteid});
        while (q && q->next()) {
            QVariantMap m;
            for (int i = 0; i < q->record().count(); ++i)
                m.insert(q->record().fieldName(i), q->value(i));
            out.append(m);
        }
        return out;
    }

    // Everything not set here keeps the defaults of export_request, whose patterns let all the
    // networks of a test through. Each call gives a fresh request, so a test that changes a
    // setting does not carry it into its next run.
    export_request request(const QString& file = QStringLiteral("out.xml"))
    {
        export_request r;
        r.xmlfile = root + file;
        r.tmpdir = tmp;
        r.today = today;
        r.clock = [] { return QDateTime(today, QTime(10, 0)); };
        return r;
    }

    // Passes the file through the schema of the version.
    void expect_valid(const QString& path, int index = default_version_index)
    {
        // A failed assertion in this helper ends the helper alone; the calling test goes on with
        // its next line.
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        // Without the program the check ends here with a note on the output, and the test can
        // still pass: then just the existence of the file has been proved.
        if (!qaltin::testing::have_program(QStringLiteral("xmllint"))) {
            std::cout << "xmllint (libxml2-utils) is not installed: " << path.toStdString() << " is not validated\n";
            return;
        }
        // The schema is written again at each call under the file name of its version, so one test
        // can check files of several versions side by side in tmp.
        const QString xsd = tmp + schema_file_name(index);
        ASSERT_TRUE(qaltin::testing::write_file(xsd, shipped_schema(index, default_namespace_host).toUtf8()));
        QByteArray said;
        // An exit code of 0 means the file is valid. The program's own output is kept in said, so
        // that a failure shows which element was refused.
        EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, path}, &said), 0)
            << path.toStdString() << ": " << said.toStdString();
    }
    // A log that cannot be read comes back as an empty text, so a check for a line fails instead
    // of stopping the test. The log holds the latest run alone: the renewal test expects a line of
    // one round to be gone after the next.
    QString log_text() const { return read_event_log(tmp).value_or(QString()); }

    QString tmp;
    qint64 pa = 0, pb = 0;
};

TEST_F(ExportControl, pass_one_numbers_links_at_both_ends)
{
    // The pattern NET* set below takes in NET1 and NET2 but not OTHER, so the stations of h3 are
    // in the registry and yet outside the run.
    const qint64 h1 = network(pa, "NET1"), h2 = network(pb, "NET2"), h3 = network(pb, "OTHER");
    // A and B mirror each other: A transmits on 450.1 and receives on 460.1, B the other way
    // round, which makes a duplex pair. The stations tx and rx share 38.5 in one direction, with 0
    // on the unused side.
    const qint64 a = station(h1, "0001", {{450.1, 460.1}});
    const qint64 b = station(h2, "0002", {{460.1, 450.1}});
    const qint64 c = station(h3, "0003", {{460.1, 450.2}});
    const qint64 tx = station(h1, "0004", {{38.5, 0}});
    const qint64 rx = station(h3, "0005", {{0, 38.5}});
    const qint64 outside = station(h1, "0006", {{10.0, 11.0}});
    link(a, b);
    link(a, c);
    link(tx, rx);
    // An ellensiteid of -1 says the counter station is not in the registry, so the row has to
    // describe it by partner, network, document and station code. The second row below gives just
    // the partner code and must add nothing, hence the single row expected for this station.
    insert(QStringLiteral("sitekapcsolat"), {{"siteid", outside}, {"ellensiteid", -1}, {"partnerkod", "000999"},
                                             {"halozatkod", "KINT"}, {"okiratszam", "K-1"}, {"allomaskod", "0009"}});
    insert(QStringLiteral("sitekapcsolat"), {{"siteid", outside}, {"ellensiteid", -1}, {"partnerkod", "000999"}});
    auto work = create_xmlcrossfr(tmp);
    ASSERT_TRUE(work.ok());
    export_request r = request();
    r.wi_halozatkod = QStringLiteral("NET*");
    log_recorder log;
    // The registry is read from session.db() and the rows go to the work database. The networks
    // are chosen first from the patterns in r, and that list decides which ends count as inside
    // the run.
    ASSERT_TRUE(fill_xmlcrossfr(session.db(), *work, r, *selected_networks(session.db(), r), log));

    const QList<QVariantMap> at_a = cross_of(*work, a);
    ASSERT_EQ(at_a.size(), 1);  // C's 460.100/450.200 does not pair with 450.100/460.100
    const QList<QVariantMap> at_b = cross_of(*work, b);
    ASSERT_EQ(at_b.size(), 1);
    EXPECT_GT(at_a[0].value("frlinkidtx").toInt(), 0);
    // The numbers are compared column with the same column, not crossed: the tx number at A is
    // also the tx number at B, although B transmits on the frequency A receives. Whoever changes
    // the numbering must keep both ends in step.
    EXPECT_EQ(at_a[0].value("frlinkidtx"), at_b[0].value("frlinkidtx"));
    EXPECT_EQ(at_a[0].value("frlinkidrx"), at_b[0].value("frlinkidrx"));
    EXPECT_EQ(at_a[0].value("ellensid").toLongLong(), b);
    EXPECT_EQ(at_b[0].value("ellensid").toLongLong(), a);
    EXPECT_TRUE(at_a[0].value("sharedlink").toBool());
    EXPECT_TRUE(at_a[0].value("sharedlico").toBool());
    EXPECT_EQ(at_b[0].value("ellenhkod").toString().trimmed(), "NET1");

    // Simplex into a network outside the choice: only this end, only the transmit link.
    const QList<QVariantMap> at_tx = cross_of(*work, tx);
    ASSERT_EQ(at_tx.size(), 1);
    EXPECT_GT(at_tx[0].value("frlinkidtx").toInt(), 0);
    EXPECT_EQ(at_tx[0].value("frlinkidrx").toInt(), 0);
    EXPECT_FALSE(at_tx[0].value("sharedlico").toBool());
    EXPECT_TRUE(cross_of(*work, rx).isEmpty());

    // A station outside the registry with all four codes; one with a code missing gives no link.
    const QList<QVariantMap> at_out = cross_of(*work, outside);
    ASSERT_EQ(at_out.size(), 1);
    EXPECT_EQ(at_out[0].value("ellensid").toInt(), -1);
    EXPECT_EQ(at_out[0].value("ellencid").toInt(), -1);
    EXPECT_EQ(at_out[0].value("ellenakod").toString().trimmed(), "0009");
}

TEST_F(ExportControl, a_pair_with_two_counter_stations_gives_two_rows_and_a_failed_insert_is_logged)
{
    const qint64 h1 = network(pa, "NET1");
    const qint64 a = station(h1, "0001", {{450.1, 460.1}});
    const qint64 b = station(h1, "0002", {{460.1, 450.1}});
    const qint64 c = station(h1, "0003", {{460.1, 450.1}});
    // A stands in two links with the same frequencies. Each counter station needs a row with its
    // own pair and link numbers, so frpairid and frlinkidtx differ between the two rows while afr
    // stays equal.
    link(a, b);
    link(a, c);
    // This station has a cell without frequencies and the next one has no cell at all. Both are
    // reported in the log, and the fill still succeeds. The blanks at the end of the second name
    // must not reach the log line, which breaks right after the name.
    station(h1, "0004", {});
    insert(QStringLiteral("site"), {{"halozatid", h1}, {"allomaskod", "0005"}, {"allomasnev", "Cella nélküli  "}});
    auto work = create_xmlcrossfr(tmp);
    ASSERT_TRUE(work.ok());
    log_recorder log;
    const export_request r = request();
    ASSERT_TRUE(fill_xmlcrossfr(session.db(), *work, r, {h1}, log));
    const QList<QVariantMap> at_a = cross_of(*work, a);
    ASSERT_EQ(at_a.size(), 2);
    EXPECT_NE(at_a[0].value("frpairid"), at_a[1].value("frpairid"));
    EXPECT_NE(at_a[0].value("frlinkidtx"), at_a[1].value("frlinkidtx"));
    EXPECT_EQ(at_a[0].value("afr"), at_a[1].value("afr"));
    EXPECT_TRUE(log.text.contains(QString(15, ' ') + "Figyelem! Nincs rögzítve cella az állomáshoz!  Állomásnév= Cella nélküli\r\n"));
    EXPECT_TRUE(log.text.contains("Figyelem! Nincs rögzítve frekvencia a cellához!  Állomás / Cella név= Állomás 0004 / C\r\n"));

    // With its table gone, the work database refuses the inserts. The log text is emptied before
    // the second fill, so the message looked for can come from that fill alone.
    ASSERT_TRUE(work->drop_table(xmlcrossfr_table));
    log.text.clear();
    EXPECT_FALSE(fill_xmlcrossfr(session.db(), *work, r, {h1}, log));
    EXPECT_TRUE(log.text.contains("Sikertelen a kereszthivatkozási tábla írása"));
}

TEST_F(ExportControl, one_file_per_network_each_complete_and_valid)
{
    for (const char* code : {"N1", "N2", "N3"})
        station(network(pa, code), "0001", {{450.1, 460.1}});
    // The capital extension shows that the first file keeps the name asked for, while the later
    // ones are built from its base name, the partner code, the network code and a small .xml:
    // data.XML, then data_000111N2.xml.
    export_request r = request(QStringLiteral("data.XML"));
    r.cb_fileper_halo = true;
    const export_run run = ctrl_export_xmlfile(session.db(), r);
    ASSERT_TRUE(run.ok) << log_text().toStdString();
    EXPECT_EQ(run.status, status_done);
    // The first network stays in the file asked for, so three networks make three files and not
    // four. The list has the files in the order they were written.
    EXPECT_EQ(run.files, (QStringList{root + "data.XML", root + "data_000111N2.xml", root + "data_000111N3.xml"}));
    for (const QString& f : run.files)
        expect_valid(f);
    EXPECT_TRUE(log_text().contains("- Új xml file megnyitása a hálózatonkénti kiírás miatt.  File:" + root + "data_000111N2.xml"));
    EXPECT_TRUE(log_text().contains("- XML file létrehozva az adatcseréhez!"));
    EXPECT_TRUE(log_text().contains("- Adatellenőrés.\r\n"));  // the code patterns bring the plausibility report
}

TEST_F(ExportControl, a_file_past_the_size_limit_hands_the_next_network_a_new_file)
{
    // Each network's comment makes about 1.1 MB: the second one carries the file past
    // 2 × 1,024,000 bytes and stays in it, the third starts the next file.
    const QString comment(1100000, QLatin1Char('x'));
    for (const char* code : {"N1", "N2", "N3"}) {
        const qint64 h = network(pa, code);
        ASSERT_TRUE(session.db().exec(QStringLiteral("UPDATE halozat SET appmegj = ? WHERE halozatid = ?"), {comment, h}));
        station(h, "0001", {{450.1, 460.1}});
    }
    export_request r = request();
    r.cb_fileper_size = true;
    // The limit is looked at between networks, so no application is cut in two. After N1 the file
    // has about 1.1 MB, below 2,048,000 bytes, and N2 follows it; at about 2.2 MB the limit is
    // passed, and N3 opens the next file.
    r.sp_size = 2;
    const export_run run = ctrl_export_xmlfile(session.db(), r);
    ASSERT_TRUE(run.ok) << log_text().toStdString();
    // The suffix is 000003 though this is the second file of the run; it is the third network that
    // opens it.
    EXPECT_EQ(run.files, (QStringList{root + "out.xml", root + "out_000003.xml"}));
    EXPECT_TRUE(log_text().contains("- Új xml file megnyitása a méret határ átlépése miatt.  File:" + root + "out_000003.xml"));
    for (const QString& f : run.files)
        expect_valid(f);
}

TEST_F(ExportControl, renewal_and_cancellation_windows)
{
    struct {
        int days;  // ervdate relative to today; 999 for none
        bool written;
        // A renewal is written from 90 days before the expiry to 30 days after it, both ends
        // included, so 91 and -31 fall just outside. The extra warning starts at 5 days past the
        // expiry: -5 and -30 bring it, -4 does not.
        bool warned;
    } renewals[] = {{90, true, false}, {91, false, false}, {-5, true, true}, {-30, true, true},
                    {-4, true, false}, {-31, false, false}, {999, false, false}};
    // Each round makes network R1 anew and deletes it at the end; otherwise the next run would
    // also select the networks of earlier rounds, and their log lines would mix with its own.
    for (const auto& c : renewals) {
        const QVariant erv = c.days == 999 ? QVariant() : QVariant(today.addDays(c.days));
        const qint64 h = network(pa, "R1", erv);
        station(h, "0001", {{450.1, 460.1}});
        export_request r = request();
        r.settings.wi_xmlactiontype = QStringLiteral("R");
        const export_run run = ctrl_export_xmlfile(session.db(), r);
        // A network outside the window does not fail the run. It is passed over with a log line,
        // and the run still counts as done.
        ASSERT_TRUE(run.ok) << c.days;
        const QString log = log_text();
        EXPECT_EQ(log.contains("- Hosszabbítás kérés generálva: 000111 / R1 / R1-OK"), c.written) << c.days;
        EXPECT_EQ(log.contains("DE!!! Kérem jobba figyeljen"), c.warned) << c.days;
        EXPECT_EQ(log.contains("A megszüntetésre/meghosszabbításra kijelölt okiratszámok a következőek voltak:\r\nR1-OK\r\n"), c.written);
        if (c.days == 91) {
            EXPECT_TRUE(log.contains("- Meghosszabbításhoz csak a lejárat előtti 90 napon belül lehet XML-t generálni! "));
        }
        // A network without an expiry date gets the same line as one that expired too long ago.
        if (c.days == -31 || c.days == 999) {
            EXPECT_TRUE(log.contains("- Túl rég lejárt okirathoz nem lehet meghosszabbító xml-t generálni! "));
        }
        // Also holds for the rounds that write no application: the run leaves a file even then,
        // and that file must still fit the schema.
        expect_valid(run.files.value(0));
        ASSERT_TRUE(session.db().exec(QStringLiteral("DELETE FROM halozat")));
    }
    // A cancellation is still possible on the day of expiry itself, offset 0, and is refused from
    // the day after, offset -1.
    for (const auto& [days, written] : {std::pair{0, true}, std::pair{-1, false}}) {
        station(network(pa, "C1", today.addDays(days)), "0001", {{450.1, 460.1}});
        export_request r = request();
        r.settings.wi_xmlactiontype = QStringLiteral("C");
        const export_run run = ctrl_export_xmlfile(session.db(), r);
        ASSERT_TRUE(run.ok);
        EXPECT_EQ(log_text().contains("- Törlési kérés generálva: "), written);
        EXPECT_EQ(log_text().contains("- Huuuups! Lejárt érvényességű okiratra"), !written);
        ASSERT_TRUE(session.db().exec(QStringLiteral("DELETE FROM halozat")));
    }
}

TEST_F(ExportControl, per_link_applications_skip_a_lone_station)
{
    const qint64 h = network(pa, "MW");
    QList<qint64> s;
    for (const char* code : {"000A", "000B", "000C", "000D", "000E"})
        s.append(station(h, code, {{450.1, 460.1}}));
    export_request r = request();
    r.wi_mikrohalperlink = true;
    // No link rows are stored in this test, so the pairs come from this function alone. It holds s
    // and h by reference, which is fine as long as the run ends before they go out of scope.
    r.pairing = [&](qint64 id) {
        station::link_pairing p;
        if (id == h) {
            p.result = 2;
            // A 0 as the second id marks a station without a counter station. Of the five
            // stations, A with B and D with E make two applications, and C is left out with a log
            // line of its own.
            p.alinkpair = {{s[0], s[1]}, {s[2], 0}, {s[3], s[4]}};
        }
        return p;
    };
    const export_run run = ctrl_export_xmlfile(session.db(), r);
    ASSERT_TRUE(run.ok) << log_text().toStdString();
    const QString log = log_text();
    EXPECT_EQ(log.count("- Application tag létesítés kapcsolatonként"), 2);
    EXPECT_EQ(log.count("- Huuuups! Ehhez az állomáshoz nincs kapcsolat rögzítve, nem kerül kiírásra: Állomás 000C"), 1);
    QFile f(run.files.value(0));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The closing tag begins with "</", so the text searched for counts opening tags alone: 2
    // means two applications.
    EXPECT_EQ(f.readAll().count("<APPLICATION"), 2);
    expect_valid(run.files.value(0));
}

// A network that cannot be paired would be missing from a file called complete: the run
// stops with the network's codes, and no file is left under the name asked for.
TEST_F(ExportControl, per_link_a_network_without_a_pair_fails_the_run_with_its_codes)
{
    station(network(pa, "ELSO"), "0001", {{450.1, 460.1}});
    station(network(pa, "MAGANY"), "0001", {{1.0, 2.0}});
    // Zero pairs is a failure just like the negative codes, and the code itself must show in the
    // box, for example "kód: -5", so that the cause can be told apart.
    for (const int code : {0, -5, -8}) {
        SCOPED_TRACE(code);
        export_request r = request();
        r.wi_mikrohalperlink = true;
        r.pairing = [&](qint64) {
            station::link_pairing p;
            p.result = code;
            return p;
        };
        const export_run run = ctrl_export_xmlfile(session.db(), r);
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.files.isEmpty());
        EXPECT_FALSE(QFile::exists(root + "out.xml"));
        // A file is written under its name with .part added and has its final name once it is
        // finished. After a failed run neither name may be left behind.
        EXPECT_FALSE(QFile::exists(root + "out.xml.part"));
        ASSERT_FALSE(run.boxes.isEmpty());
        EXPECT_TRUE(run.boxes.last().text.contains(msg_pairing_failed + "000111 / ELSO / ELSO-OK")) << run.boxes.last().text.toStdString();
        EXPECT_TRUE(run.boxes.last().text.contains(QStringLiteral("kód: %1").arg(code)));
        const QString log = log_text();
        EXPECT_TRUE(log.contains(msg_pairing_failed + "000111 / ELSO / ELSO-OK"));
        EXPECT_FALSE(log.contains("- XML file létrehozva az adatcseréhez!"));
    }
}

// Without a pairing of its own the run pairs on the registry it was given, whatever prefix
// the registry's tables are open under.
TEST_F(ExportControl, per_link_pairs_on_the_registry_passed_in)
{
    const qint64 h = network(pa, "MW");
    QList<qint64> s;
    for (const char* code : {"000A", "000B", "000C", "000D"})
        s.append(station(h, code, {{450.1, 460.1}}));
    // The pairs are 000A with 000B and 000C with 000D. As r.pairing stays unset, the run has to
    // find them from these two rows, in the same registry it exports.
    link(s[0], s[1]);
    link(s[2], s[3]);
    export_request r = request();
    r.wi_mikrohalperlink = true;
    const export_run run = ctrl_export_xmlfile(session.db(), r);
    ASSERT_TRUE(run.ok) << log_text().toStdString();
    QFile f(run.files.value(0));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_EQ(xml.count("<APPLICATION"), 2);
    // In a per-link export each application needs a network id of its own, so a three-digit number
    // follows the network code.
    EXPECT_TRUE(xml.contains("<TCC_SAT_NETID>MW-002</TCC_SAT_NETID>"));
    expect_valid(run.files.value(0));
}

// The chosen action holds in every version: it is written where the version has a place for
// it, and a network without the authority's application id is passed over with its line.
TEST_F(ExportControl, every_version_writes_the_chosen_action_and_passes_over_networks_without_an_application_id)
{
    // Both networks expire 30 days on, so neither is refused by the expiry check of a
    // cancellation. What separates them is the application id: 0 here, 5 by default for the next
    // one.
    station(network(pa, "NOID", today.addDays(30), 0), "0001", {{450.1, 460.1}});
    station(network(pa, "VANID", today.addDays(30)), "0001", {{450.1, 460.1}});
    // Four versions by three actions make twelve runs, each with its own file, such as v1_M.xml,
    // so that a file of an earlier run cannot stand in for a later one.
    for (int version = 1; version <= 4; ++version)
        for (const char* action : {"M", "C", "NR"}) {
            const QString name = QStringLiteral("v%1_%2.xml").arg(version).arg(QString::fromLatin1(action));
            SCOPED_TRACE(name.toStdString());
            export_request r = request(name);
            r.settings.wi_xmlverzio = version;
            r.settings.wi_xmlactiontype = QString::fromLatin1(action);
            // Needed for version 3, which refuses a modification with msg_waiver_needed when this
            // is not set.
            r.settings.wi_fellebbjog = true;
            const export_run run = ctrl_export_xmlfile(session.db(), r);
            ASSERT_TRUE(run.ok) << log_text().toStdString();
            QFile f(root + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray xml = f.readAll();
            EXPECT_EQ(xml.count("<APPLICATION"), 1);
            EXPECT_TRUE(xml.contains("VANID-OK"));
            // "VANID" does not contain "NOID", so this search finds the passed-over network or
            // nothing.
            EXPECT_FALSE(xml.contains("NOID"));
            // Version 1 has no element for the action, so the count is 0 there and 1 in the other
            // versions.
            EXPECT_EQ(xml.count("<AP_ACTION_TYPE>"), version == 1 ? 0 : 1);
            if (version > 1) {
                EXPECT_TRUE(xml.contains(QByteArray("<AP_ACTION_TYPE>").append(action).append("</AP_ACTION_TYPE>")));
            }
            EXPECT_TRUE(log_text().contains("     - Szűrőfeltételnek megfelelő hálózat, de nincs hozzá QUVA ApId.000111 / NOID / NOID-OK"));
            expect_valid(root + name, version);
        }
}

TEST_F(ExportControl, checks_before_anything_is_made)
{
    station(network(pa, "N1"), "0001", {{450.1, 460.1}});
    export_request r = request();
    r.settings.wi_xmlverzio = 3;
    r.settings.wi_xmlactiontype = QStringLiteral("M");
    export_run run = ctrl_export_xmlfile(session.db(), r);
    EXPECT_FALSE(run.ok);
    // value(0) gives an empty box when the list is empty, so a run without a message fails this
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(run.boxes.value(0).text, msg_waiver_needed);
    EXPECT_FALSE(QFile::exists(root + "out.xml"));

    r = request();
    r.wi_partnerkod = r.wi_halozatkod = r.wi_okiratszam = QString();
    EXPECT_EQ(ctrl_export_xmlfile(session.db(), r).status, status_no_pattern);
    r = request();
    // With 2 the run goes by ticked networks instead of the patterns; none is ticked in this
    // request, so it stops with a message.
    r.wi_szurojelleg = 2;
    EXPECT_EQ(ctrl_export_xmlfile(session.db(), r).boxes.value(0).text, msg_nothing_ticked);
    // The path is then root followed by one blank. A name of blanks counts as no name, even though
    // the folder before it exists.
    r = request(QStringLiteral(" "));
    EXPECT_EQ(ctrl_export_xmlfile(session.db(), r).boxes.value(0).text, msg_no_file_name);
    r = request(QStringLiteral("nincs/ilyen/konyvtar/out"));
    EXPECT_EQ(ctrl_export_xmlfile(session.db(), r).boxes.value(0).text, msg_file_not_created);
    EXPECT_FALSE(QFile::exists(root + "nincs"));

    // Versions 1 and 2 write full applications whatever the action.
    r = request(QStringLiteral("v2"));
    r.settings.wi_xmlverzio = 2;
    r.settings.wi_xmlactiontype = QStringLiteral("C");
    run = ctrl_export_xmlfile(session.db(), r);
    ASSERT_TRUE(run.ok);
    // The name was given without an extension, and the run adds .xml to it.
    EXPECT_EQ(run.files, QStringList{root + "v2.xml"});
    expect_valid(root + "v2.xml", 2);
}

TEST_F(ExportControl, a_further_file_that_cannot_be_made_leaves_the_finished_ones_and_names_the_log)
{
    // The second code would climb out of the folder if it were used as it stands. In the file name
    // each slash and the pair of dots become one underscore, so "N/../2" turns into "N___2".
    for (const char* code : {"N1", "N/../2"})
        station(network(pa, code), "0001", {{450.1, 460.1}});
    // The second file's temporary name is taken by a directory.
    ASSERT_TRUE(QDir().mkpath(root + "out_000111N___2.xml.part"));
    export_request r = request();
    r.cb_fileper_halo = true;
    const export_run run = ctrl_export_xmlfile(session.db(), r);
    EXPECT_FALSE(run.ok);
    // The first box names the file that could not be made, the second says that the run failed and
    // points to the log. out.xml was closed before the failure, so it stays and must be valid.
    ASSERT_GE(run.boxes.size(), 2);
    EXPECT_EQ(run.boxes[0].text, msg_next_file_not_created + root + "out_000111N___2.xml");
    EXPECT_TRUE(run.boxes[1].text.startsWith(msg_run_failed));
    EXPECT_TRUE(run.boxes[1].text.contains(event_log_file_name));
    expect_valid(root + "out.xml");
    EXPECT_FALSE(QFile::exists(root + "out_000111N___2.xml"));
}

TEST_F(ExportControl, a_modification_passes_over_a_network_without_its_application_id)
{
    station(network(pa, "M1", {}, 0), "0001", {{450.1, 460.1}});
    station(network(pa, "M2"), "0001", {{450.1, 460.1}});
    export_request r = request();
    r.settings.wi_xmlactiontype = QStringLiteral("M");
    // With a file per network, counting the passed-over M1 would push M2 into a second file. The
    // single out.xml expected below shows that it is not counted.
    r.cb_fileper_halo = true;
    const export_run run = ctrl_export_xmlfile(session.db(), r);
    ASSERT_TRUE(run.ok) << log_text().toStdString();
    // The network passed over does not count: the next one is the first and stays in the file.
    EXPECT_EQ(run.files, QStringList{root + "out.xml"});
    EXPECT_TRUE(log_text().contains("     - Szűrőfeltételnek megfelelő hálózat, de nincs hozzá QUVA ApId.000111 / M1 / M1-OK"));
    expect_valid(root + "out.xml");
    QFile f(root + "out.xml");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_EQ(xml.count("<APPLICATION"), 1);
    EXPECT_TRUE(xml.contains("<AP_ACTION_TYPE>M</AP_ACTION_TYPE>"));

    // Version 2.47.0 asks the waiver for a modification too.
    r = request(QStringLiteral("m3.xml"));
    r.settings.wi_xmlverzio = 3;
    r.settings.wi_xmlactiontype = QStringLiteral("M");
    EXPECT_EQ(ctrl_export_xmlfile(session.db(), r).boxes.value(0).text, msg_waiver_needed);
    EXPECT_FALSE(QFile::exists(root + "m3.xml"));
}

TEST_F(ExportControl, a_registry_that_did_not_open_is_logged_and_named_in_the_message)
{
    const export_run run = registry_not_opened(request());
    EXPECT_FALSE(run.ok);
    ASSERT_EQ(run.boxes.size(), 1);
    EXPECT_TRUE(run.boxes[0].text.startsWith(msg_run_failed));
    EXPECT_TRUE(run.boxes[0].text.contains(QDir::toNativeSeparators(event_log_path(tmp))));
    EXPECT_TRUE(log_text().contains("- Sikertelen QorQev adatbázis nyitás."));
}

TEST(ExportFileNames, codes_lose_separators_and_parent_steps)
{
    // Slash, backslash and colon each become an underscore, and the blanks at the end go. In the
    // next case pairs of dots are replaced from the left: "..x...y" gives "_x_.y", where the third
    // dot of the three is left over and stays.
    EXPECT_EQ(file_name_part("A/B\\C:D  "), "A_B_C_D");
    EXPECT_EQ(file_name_part("..x...y"), "_x_.y");
    EXPECT_EQ(file_name_part(QString("a") + QChar(7) + "b"), "a_b");
}

}  // namespace

namespace {

// An interaction whose key is pressed once, at the first poll after `ready` answers true.
class key_at_poll : public ui::log_interaction {
public:
    class watch : public key_watch {
    public:
        // The watch hands its callback to the owner and takes it back when it is destroyed, so a
        // poll after the watch has ended does nothing. The owner must outlive the watch.
        watch(key_at_poll& owner, std::function<void()> on_key) : owner_(owner) { owner_.on_key_ = std::move(on_key); }
        ~watch() override { owner_.on_key_ = nullptr; }

    private:
        key_at_poll& owner_;
    };
    std::unique_ptr<key_watch> watch_keys(std::function<void()> on_key) override
    {
        return std::make_unique<watch>(*this, std::move(on_key));
    }
    void poll() override
    {
        if (!pressed && on_key_ && ready && ready()) {
            // Set before the callback runs, so a poll from inside the callback cannot press the
            // key a second time.
            pressed = true;
            on_key_();
        }
    }
    std::function<bool()> ready;
    bool pressed = false;

private:
    std::function<void()> on_key_;
};

}  // namespace

// A long export says where it is: each step's status text in order, and the count of the
// networks done while the file is written.
TEST_F(ExportControl, the_status_texts_follow_the_run_in_order)
{
    station(network(pa, "N1"), "0001", {{450.1, 460.1}});
    station(network(pb, "N2"), "0001", {{450.2, 460.2}});
    rec.clear();
    const export_run run = ctrl_export_xmlfile(session.db(), request());
    ASSERT_TRUE(run.ok) << log_text().toStdString();
    const QString counting = status_networks_written + QStringLiteral("\r\n");
    // The count gives the networks done before the one being written, so with two networks it
    // shows 0 / 2 and 1 / 2 and never 2 / 2; the closing text follows instead.
    EXPECT_EQ(rec.statuses(), (QStringList{status_crossref_created, status_registry_opened, status_checking, status_crossref_filled,
                                           status_networks_written, counting + "Kiírt hálózatok: 0 / 2",
                                           counting + "Kiírt hálózatok: 1 / 2", status_closing}));
    EXPECT_EQ(run.status, status_done);
}

// The interrupt key between networks: a yes stops the run, and the file it was writing goes.
TEST_F(ExportControl, the_interrupt_key_stops_the_run_between_networks)
{
    station(network(pa, "N1"), "0001", {{450.1, 460.1}});
    station(network(pb, "N2"), "0001", {{450.2, 460.2}});
    key_at_poll keys;
    // Once the first network is in its file.
    keys.ready = [&] { return rec.statuses().contains(status_networks_written + QStringLiteral("\r\nKiírt hálózatok: 0 / 2")); };
    ui::set_interaction(&keys);
    // The answer is queued before the run because the question comes up in the middle of
    // ctrl_export_xmlfile.
    rec.answer_next(ui::id_yes);
    export_request r = request();
    r.cb_fileper_halo = true;
    const export_run run = ctrl_export_xmlfile(session.db(), r);
    // keys is a local object, so it has to be taken out of use before the test returns.
    ui::set_interaction(nullptr);
    EXPECT_FALSE(run.ok);
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.messages().first().code, ui::msg_question);
    ASSERT_FALSE(run.boxes.isEmpty());
    EXPECT_TRUE(run.boxes.last().text.contains(msg_export_interrupted));
    EXPECT_TRUE(log_text().contains(msg_export_interrupted));
    // The file of the first network was still open: without its end it is not kept.
    EXPECT_TRUE(run.files.isEmpty());
    EXPECT_FALSE(QFile::exists(root + "out.xml"));
    EXPECT_FALSE(QFile::exists(root + "out.xml.part"));
    EXPECT_FALSE(QFile::exists(root + "out_000222N2.xml"));
}

// The interrupt question waits on a person: it is asked with the registry free, so another
// program may write meanwhile. A No goes on with the run when nothing changed; a change stored
// meanwhile would not match the cross-reference read before, and stops the run.
TEST_F(ExportControl, the_interrupt_question_leaves_the_registry_free)
{
    station(network(pa, "N1"), "0001", {{450.1, 460.1}});
    station(network(pb, "N2"), "0001", {{450.2, 460.2}});
    const QString registry_file = db::container_path(root + QStringLiteral("data"), QStringLiteral("qorqev"));
    struct entry {
        const char* meanwhile;
        bool change;
    };
    for (const entry e : {entry{"nothing stored", false}, entry{"a change stored", true}}) {
        SCOPED_TRACE(e.meanwhile);
        // The first round leaves a finished out.xml. Without this removal the check of the second
        // round, that no such file exists, would fail on the old one.
        QFile::remove(root + "out.xml");
        key_at_poll keys;
        keys.ready = [&] { return rec.statuses().contains(status_networks_written + QStringLiteral("\r\nKiírt hálózatok: 0 / 2")); };
        QList<int> others;
        rec.clear();
        // The handler acts while the question is on the screen, the moment at which the registry
        // has to be free. Other messages are passed by, so others has one entry for the write and
        // a second one when the round stores a change.
        rec.while_shown([&](const ui::message_request& m) {
            if (m.code != ui::msg_question)
                return;
            others.append(qaltin::testing::another_program_writes(registry_file));
            if (e.change)
                others.append(qaltin::testing::another_program_stores(
                    registry_file, "UPDATE halozat SET projektnev = 'más' WHERE halozatkod = 'N2'"));
        });
        ui::set_interaction(&keys);
        rec.answer_next(ui::id_no);
        const export_run run = ctrl_export_xmlfile(session.db(), request());
        ui::set_interaction(nullptr);
        // The handler refers to locals of this round, so it is cleared before they go out of
        // scope.
        rec.while_shown(nullptr);
        // Makes sure the question really came up; a run that never polled at the right moment
        // would say nothing about the lock.
        ASSERT_TRUE(keys.pressed);
        EXPECT_EQ(others, (e.change ? QList<int>{SQLITE_OK, SQLITE_OK} : QList<int>{SQLITE_OK}));
        EXPECT_EQ(run.ok, !e.change) << log_text().toStdString();
        EXPECT_EQ(QFile::exists(root + "out.xml"), !e.change);
        EXPECT_FALSE(QFile::exists(root + "out.xml.part"));
        if (e.change) {
            EXPECT_TRUE(log_text().contains(msg_registry_changed_meanwhile)) << log_text().toStdString();
        }
    }
}
