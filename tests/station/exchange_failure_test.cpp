// The export run over a registry one of whose tables cannot be read: renamed by another
// program, or failing as its rows are read. Every table the run reads, chosen by the code
// patterns (the plausibility report first) and by ticked rows: the run stops with the table
// named in its message and its event log, and leaves neither the target nor its `.part`
// (an older file under the target's name stays as it was). Split files finished before the
// failure stay, and the message names them.

#include "station/exchange/export_control.h"
#include "common/small_disk.h"
#include "station/exchange/exchange_files.h"

#include "event_log_support.h"
#include "other_program.h"
#include "registry_sheet_env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <tuple>


using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

const QDate today(2026, 12, 26);

enum class unreadable { renamed, failing_rows };

// Stands in for the table a view whose every row fails as it is read: the statement
// prepares, its first step fails.
const char* const failing_view = "CREATE VIEW %1 AS SELECT * FROM %1_eredeti WHERE abs(-9223372036854775807 - 1) > 0";

class ExchangeFailure : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        tmp = root + QStringLiteral("tmp/");
        ASSERT_TRUE(QDir().mkpath(tmp));
        // Two microwave networks of one owner, each a linked pair of stations whose rows reach
        // every table the writer reads: roles and contact, heights, equipment with its filter
        // curve, an antenna with its patterns, broadcast data of a frequency.
        const qint64 owner = insert(QStringLiteral("partner"), {{"partnerkod", "000111"}, {"nev", "Tulaj Kft."}});
        const qint64 contact = insert(QStringLiteral("partnerdolgozo"), {{"partnerid", owner}, {"nev", "Kiss Anna"}, {"aktiv", true}});
        const qint64 equipment = insert(QStringLiteral("berendezes"), {{"tipus", "Mikro 18"}, {"gyarto", "Gyártó"}, {"szuroid_tx", 5},
                                                                       {"szuroid_rx", 5}, {"rxzajtenyezo", 6.0}});
        for (const auto& [delta, csill] : {std::pair{-28000000, 40.0}, std::pair{0, 0.0}, std::pair{28000000, 40.0}, std::pair{56000000, 50.0}})
            insert(QStringLiteral("berszurokar"), {{"szuroid", 5}, {"deltahz", delta}, {"csill", csill}});
        const qint64 antenna = insert(QStringLiteral("antenna"), {{"nev", "Parabola"}, {"tipus", "P-18"}, {"gyarto", "Antenna Kft."},
                                                                  {"nyereseg", 34.5}, {"irkarid_hor", 11}, {"irkarid_cross", 13}});
        for (const auto& [id, irany] : {std::pair{11, 0.0}, std::pair{11, 10.0}, std::pair{13, 0.0}})
            insert(QStringLiteral("antennairkar"), {{"irkarid", id}, {"irany", irany}, {"csill", 3.0}});
        for (const char* code : {"N1", "N2"}) {
            const qint64 h = insert(QStringLiteral("halozat"),
                                    {{"pid_tulaj", owner}, {"pid_uzemelteto", owner}, {"pid_ugyintezo", contact},
                                     {"halozatkod", code}, {"okiratszam", QVariant(QString::fromLatin1(code) + "-OK")},
                                     {"szolgalat", "2"}, {"qorappid", 5}});
            networks.append(h);
            QList<qint64> pair;
            for (const auto& [site_code, t, r] : {std::tuple{"0001", 18000.0, 19010.0}, std::tuple{"0002", 19010.0, 18000.0}}) {
                const qint64 s = insert(QStringLiteral("site"),
                                        {{"halozatid", h}, {"allomaskod", site_code}, {"allomasnev", "Állomás"}, {"berid", equipment},
                                         {"eovx", 260000.0}, {"eovy", 545000.0}, {"tfmag", 150}, {"txadasmod", "28M0G7W"}});
                insert(QStringLiteral("siteheff"), {{"siteid", s}, {"irany", 0}, {"heff", 40.0}});
                const qint64 c = insert(QStringLiteral("cella"), {{"siteid", s}, {"antid", antenna}, {"cellanev", "C"}, {"polar", "V"},
                                                                  {"pado", -10.0}, {"erp", 20.0}});
                const qint64 f = insert(QStringLiteral("frekvencia"), {{"cellaid", c}, {"afr", t}, {"vfr", r}, {"txsavsz", 28000}, {"rxsavsz", 28000}});
                insert(QStringLiteral("frekvencia_bc"), {{"frid", f}, {"channel", "1"}});
                pair.append(s);
            }
            insert(QStringLiteral("sitekapcsolat"), {{"siteid", pair[0]}, {"ellensiteid", pair[1]}});
        }
    }

    export_request request(bool by_patterns) const
    {
        export_request r;
        r.xmlfile = target();
        r.tmpdir = tmp;
        r.today = today;
        r.clock = [] { return QDateTime(today, QTime(10, 0)); };
        if (by_patterns) {
            r.wi_halozatkod = QStringLiteral("N*");
        } else {
            r.wi_szurojelleg = 2;
            r.ticked = QSet<qint64>(networks.cbegin(), networks.cend());
        }
        return r;
    }
    QString target() const { return root + QStringLiteral("out.xml"); }
    QString log_text() const { return read_event_log(tmp).value_or(QString()); }

    void make_unreadable(const QString& table, unreadable how)
    {
        if (how == unreadable::renamed) {
            ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_masik").arg(table)));
            return;
        }
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_eredeti").arg(table)));
        ASSERT_TRUE(session.db().exec(QString::fromLatin1(failing_view).arg(table)));
    }

    // The failure's text names the table it could not read, as a whole word ("site", not
    // "siteheff"), among the tables of its query.
    static bool names(const QString& text, const QString& table)
    {
        return text.contains(QRegularExpression(QStringLiteral("A\\(z\\) [a-z_, ]*\\b%1\\b[a-z_, ]* tábl(a|ák) nem olvashat").arg(table)));
    }

    QString tmp;
    QList<qint64> networks;
};

TEST_F(ExchangeFailure, the_registry_as_it_is_exports_both_networks)
{
    for (const bool by_patterns : {true, false}) {
        const export_run run = ctrl_export_xmlfile(session.db(), request(by_patterns));
        ASSERT_TRUE(run.ok) << log_text().toStdString();
        const QByteArray xml = qaltin::testing::read_file(target());
        EXPECT_EQ(xml.count("<APPLICATION"), 2);
        EXPECT_EQ(xml.count("<FREQUENCY>"), 8);  // each station's frequency, sent and received
        EXPECT_EQ(xml.count("<ANTENNA_PATTERN>"), 3);  // the antenna described once in the file
        EXPECT_EQ(xml.count("<FILTER>"), 32);          // the curve with each transmitter and receiver
        EXPECT_FALSE(QFile::exists(target() + QStringLiteral(".part")));
    }
}

class UnreadableTable : public ExchangeFailure, public ::testing::WithParamInterface<std::tuple<const char*, unreadable>> {};

TEST_P(UnreadableTable, stops_the_run_naming_the_table_and_leaves_no_file)
{
    const QString table = QString::fromLatin1(std::get<0>(GetParam()));
    make_unreadable(table, std::get<1>(GetParam()));
    for (const bool by_patterns : {true, false}) {
        SCOPED_TRACE(by_patterns ? "by the code patterns" : "by ticked rows");
        // An older file under the target's name is not the run's to touch.
        ASSERT_TRUE(qaltin::testing::write_file(target(), "korábbi"));
        const export_run run = ctrl_export_xmlfile(session.db(), request(by_patterns));
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.files.isEmpty());
        ASSERT_EQ(run.boxes.size(), 1);
        const QString box = run.boxes[0].text;
        EXPECT_TRUE(box.startsWith(msg_run_failed)) << box.toStdString();
        EXPECT_TRUE(names(box, table)) << box.toStdString();
        EXPECT_TRUE(box.contains(msg_file_dropped + QDir::toNativeSeparators(target() + QStringLiteral(".part")))) << box.toStdString();
        const QString log = log_text();
        EXPECT_TRUE(names(log, table)) << log.toStdString();
        EXPECT_TRUE(log.contains(msg_file_dropped + QDir::toNativeSeparators(target() + QStringLiteral(".part")))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("XML file létrehozva")));
        EXPECT_EQ(qaltin::testing::read_file(target()), QByteArray("korábbi"));
        EXPECT_FALSE(QFile::exists(target() + QStringLiteral(".part")));
        ASSERT_TRUE(QFile::remove(target()));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTableTheRunReads, UnreadableTable,
                         ::testing::Combine(::testing::Values("halozat", "partner", "partnerdolgozo", "site", "siteheff", "cella",
                                                              "frekvencia", "frekvencia_bc", "sitekapcsolat", "berendezes",
                                                              "berszurokar", "antenna", "antennairkar"),
                                            ::testing::Values(unreadable::renamed, unreadable::failing_rows)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == unreadable::renamed ? "_renamed" : "_failing_rows");
                         });

// A file per network: the first one is finished when the second network's antenna cannot
// be read. The first file stays and the message names it; nothing of the second is left.
TEST_F(ExchangeFailure, a_split_file_finished_before_the_failure_stays)
{
    const qint64 second = insert(QStringLiteral("antenna"), {{"nev", "Másik"}, {"tipus", "M-18"}, {"nyereseg", 30.0}});
    ASSERT_TRUE(session.db().exec(QStringLiteral("UPDATE cella SET antid = ? WHERE siteid IN (SELECT siteid FROM site WHERE halozatid = ?)"),
                                  {second, networks[1]}));
    ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE antenna RENAME TO antenna_eredeti")));
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE VIEW antenna AS SELECT * FROM antenna_eredeti "
                                                 "WHERE CASE WHEN antid = %1 THEN abs(-9223372036854775807 - 1) ELSE 1 END")
                                      .arg(second)));
    export_request r = request(false);
    r.cb_fileper_halo = true;
    const export_run run = ctrl_export_xmlfile(session.db(), r);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.files, QStringList{target()});
    const QString next = root + QStringLiteral("out_000111N2.xml");
    ASSERT_EQ(run.boxes.size(), 1);
    const QString box = run.boxes[0].text;
    EXPECT_TRUE(names(box, QStringLiteral("antenna"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("hálózat: N2 / N2-OK"))) << box.toStdString();
    EXPECT_TRUE(box.contains(msg_files_kept + QDir::toNativeSeparators(target()))) << box.toStdString();
    EXPECT_TRUE(box.contains(msg_file_dropped + QDir::toNativeSeparators(next + QStringLiteral(".part")))) << box.toStdString();
    const QString log = log_text();
    EXPECT_TRUE(log.contains(QStringLiteral("- Az XML kiírás leállt: A(z) antenna tábla nem olvasható"))) << log.toStdString();
    EXPECT_TRUE(log.contains(msg_files_kept + QDir::toNativeSeparators(target()))) << log.toStdString();
    const QByteArray first = qaltin::testing::read_file(target());
    EXPECT_EQ(first.count("<APPLICATION"), 1);
    EXPECT_TRUE(first.endsWith("</SPECTRAEXCHANGE>\r\n"));
    EXPECT_FALSE(QFile::exists(next));
    EXPECT_FALSE(QFile::exists(next + QStringLiteral(".part")));
    EXPECT_FALSE(QFile::exists(target() + QStringLiteral(".part")));
}

// A box that a step of the run shows (here the link pairing's, as a broken pairing shows
// one) waits until the registry's transaction has ended: another program can write to the
// registry while it is open.
TEST_F(ExchangeFailure, no_box_of_the_run_keeps_the_registry_locked)
{
    const QString registry_file = db::container_path(root + QStringLiteral("data"), QStringLiteral("qorqev"));
    QList<int> meanwhile;
    rec.while_shown([&](const ui::message_request&) { meanwhile.append(qaltin::testing::another_program_writes(registry_file)); });
    export_request r = request(false);
    r.wi_mikrohalperlink = true;
    r.pairing = [](qint64) {
        ui::message(QStringLiteral("Kétszer szereplő állomás a párosításban."), ui::msg_info, QStringLiteral("Párosítás"));
        station::link_pairing p;
        p.result = -6;
        return p;
    };
    const export_run run = ctrl_export_xmlfile(session.db(), r);
    rec.while_shown(nullptr);
    // The broken pairing stops the run at the first network: the pairing's box, then the
    // run's own, each shown with the registry free.
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(meanwhile, (QList<int>{SQLITE_OK}));
    EXPECT_TRUE(log_text().contains(msg_pairing_failed + QStringLiteral("000111 / N1 / N1-OK"))) << log_text().toStdString();
}

}  // namespace

// An export into a directory on a full disk: the run fails saying the disk is full, in its box
// and its log, and leaves neither the target nor its part; its status says it failed. Needs a
// small file system of its own (a tmpfs mount, as root).
TEST_F(ExchangeFailure, a_full_disk_is_said_and_leaves_no_file)
{
    const QString small = root + QStringLiteral("kicsi");
    const qaltin::testing::small_disk disk(small, "16k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    // The disk all but full before the run.
    QFile filler(small + QStringLiteral("/toltelek"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    while (filler.write(QByteArray(1024, 'x')) == 1024 && filler.flush()) {
    }
    filler.close();
    export_request r = request(true);
    r.xmlfile = small + QStringLiteral("/out.xml");
    const export_run run = ctrl_export_xmlfile(session.db(), r);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.status, status_failed);
    ASSERT_FALSE(run.boxes.isEmpty());
    const QString box = run.boxes.last().text, log = log_text();
    EXPECT_TRUE(box.contains(msg_disk_full)) << box.toStdString();
    EXPECT_TRUE(log.contains(msg_disk_full)) << log.toStdString();
    // Told from the system's code, never as an English word that says nothing; what was
    // removed is the temporary NAME.part, the target was never written.
    EXPECT_FALSE(box.contains(QLatin1String("Unknown error"))) << box.toStdString();
    EXPECT_TRUE(box.contains(msg_file_dropped + QDir::toNativeSeparators(r.xmlfile + QStringLiteral(".part")))) << box.toStdString();
    EXPECT_TRUE(log.contains(msg_file_dropped + QDir::toNativeSeparators(r.xmlfile + QStringLiteral(".part")))) << log.toStdString();
    EXPECT_FALSE(QFile::exists(r.xmlfile));
    EXPECT_FALSE(QFile::exists(r.xmlfile + QStringLiteral(".part")));
}
