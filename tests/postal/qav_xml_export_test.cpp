// The postal XML export: the document's skeleton byte for byte, the leaf writer's forms, the
// file-name rules, the completeness refusals (each leaving an earlier file as it was), the
// export queries' work tables, and a write that fails in the middle of a run.

#include "qav_list_support.h"

#include "postal/exchange/qav_xml_export.h"
#include "postal/exchange/qav_xml_query.h"

#include "common/test_support.h"
#include "platform/db/alias_registry.h"
#include "platform/db/statement_error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString earlier = QStringLiteral("<korabbi/>");

// The buffer's blocks in memory; a sink can be made to refuse one block.
struct memory_sink final : platform::xml::xml_sink {
    QByteArray bytes;
    int refuse = -1;
    int blocks = 0;
    bool write(const QByteArray& b) override
    {
        if (blocks++ == refuse)
            return false;
        bytes += b;
        return true;
    }
};

struct log_lines final : platform::xml::log_sink {
    QString text;
    void write(const QString& line) override { text += line; }
    void count_warning() override {}
    void count_error() override {}
};

struct network : qav_program {
    qint64 ceg = company(QStringLiteral("Posta Kft."), 7);
    qint64 megye = count(QStringLiteral("SELECT min(megyeid) FROM megye"));
    bool made = QDir().mkpath(tmp());

    qint64 header(const char* category, const char* type) const
    {
        return put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", category}, {"kod_heltip", type}});
    }
    qint64 postcode(const char* code) const
    {
        return put("irszam", {{"irszam", code}, {"varos", QStringLiteral("Tesztfalva")}, {"id_megye", megye}, {"id_orszag", 2000}});
    }
    qint64 address(const char* code) const { return put("cim", {{"id_irszam", postcode(code)}, {"uhsz", QStringLiteral("Fő utca 1.")}}); }
    // A category whose two required kinds have an element each.
    void complete_category(const char* category) const
    {
        put("hal_ugyfelszolgalat", {{"id_halozat", header(category, "A")}, {"id_cim", address("6720")}});
        put("hal_telepules", {{"id_halozat", header(category, QByteArray(category) == "3" ? "B" : "1")}, {"id_irszam", postcode("6721")}});
    }
    QString tmp() const { return env.dir_path(env.tmpdir); }
    QString target() const { return qav_xml_default_name(tmp(), qav_xml_kind_network, QDate(2026, 3, 5)); }
    QString log_file() const { return platform::xml::event_log_path(tmp(), qav_xml_log_file_name); }
    QString log_text() const { return platform::xml::read_event_log(tmp(), qav_xml_log_file_name).value_or(QString()); }
    // One run of the export form's logic, as the form runs it, with the clock fixed.
    bool run(qav_xml_export& x, const QString& kind = qav_xml_kind_network)
    {
        ctx.radioenv.qav_defszolgaltatocegid = int(ceg);
        x.env().qav_defszolgaltatocegid = int(ceg);
        EXPECT_TRUE(x.start({QStringLiteral("Normal")}));
        x.clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)); };
        return x.ctrl_export_xmlfile(kind, target());
    }
    int query(const char* program, const char* category, const char* type, const QString& work = QString(), qint64 id = 0,
              log_lines* log = nullptr) const
    {
        return qav_xml_query(QString::fromLatin1(program),
                             {env.dir_path(env.qav_dir_data), tmp(), work, id ? id : ceg, QString::fromLatin1(category),
                              QString::fromLatin1(type)},
                             log);
    }
    QList<QVariantMap> work_rows(const QString& table) const
    {
        auto work = db::database::open(db::directory_tables_path(tmp()));
        if (!work)
            return {};
        auto rows = db::read_all_maps(*work, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        return rows ? *rows : QList<QVariantMap>();
    }
};

}  // namespace

TEST(qav_xml_export, skeleton_document_byte_for_byte_and_well_formed)
{
    network t;
    t.complete_category("2");
    t.complete_category("3");
    ui::message_recorder rec;
    qav_xml_export x(t.ctx.radioenv);
    ASSERT_TRUE(t.run(x)) << t.log_text().toStdString();
    // Every group of a present category stands, an empty one as two lines.
    const QByteArray expected = QStringLiteral(
        "<?xml version= \"1.0\" encoding= \"UTF-8\"?>\r\n"
        "<!-- Qax-Qav xml_gen_verzio=\"6.2.0\"    DateTime:2026-03-05  09:07:03 -->\r\n"
        "<halozati>\r\n"
        "    <szolgaltato>\r\n"
        "        <id>7</id>\r\n"
        "        <nev>Posta Kft.</nev>\r\n"
        "    </szolgaltato>\r\n"
        "    <halozati_helyettesito>\r\n"
        "            <ugyfelszolgalatok>\r\n"
        "                <ugyfelszolgalat>\r\n"
        "                    <irszam>6720</irszam>\r\n"
        "                    <telepulesnev>Tesztfalva</telepulesnev>\r\n"
        "                    <cim>Fő utca 1.</cim>\r\n"
        "                    <akadalymentesitett>false</akadalymentesitett>\r\n"
        "                </ugyfelszolgalat>\r\n"
        "            </ugyfelszolgalatok>\r\n"
        "            <szolgaltatas_teruletek>\r\n"
        "                <szolgaltatas>\r\n"
        "                    <telepules>\r\n"
        "                        <nev>Tesztfalva</nev>\r\n"
        "                        <irsz>6721</irsz>\r\n"
        "                    </telepules>\r\n"
        "                </szolgaltatas>\r\n"
        "            </szolgaltatas_teruletek>\r\n"
        "            <allando_helyek>\r\n"
        "            </allando_helyek>\r\n"
        "            <levelgyujtok>\r\n"
        "            </levelgyujtok>\r\n"
        "            <kozremukodok>\r\n"
        "            </kozremukodok>\r\n"
        "            <csomag_automatak>\r\n"
        "            </csomag_automatak>\r\n"
        "            <feldolgozo_pontok>\r\n"
        "            </feldolgozo_pontok>\r\n"
        "    </halozati_helyettesito>\r\n"
        "    <halozati_nem_helyettesito>\r\n"
        "            <ugyfelszolgalatok>\r\n"
        "                <ugyfelszolgalat>\r\n"
        "                    <irszam>6720</irszam>\r\n"
        "                    <telepulesnev>Tesztfalva</telepulesnev>\r\n"
        "                    <cim>Fő utca 1.</cim>\r\n"
        "                    <akadalymentesitett>false</akadalymentesitett>\r\n"
        "                    <futar>false</futar>\r\n"
        "                    <expressz>false</expressz>\r\n"
        "                    <ems>false</ems>\r\n"
        "                    <egyeb>false</egyeb>\r\n"
        "                </ugyfelszolgalat>\r\n"
        "            </ugyfelszolgalatok>\r\n"
        "            <ellatott_teruletek>\r\n"
        "                <ellatott_ter_szolgaltatas>\r\n"
        "                    <telepules>\r\n"
        "                        <nev>Tesztfalva</nev>\r\n"
        "                        <irsz>6721</irsz>\r\n"
        "                    </telepules>\r\n"
        "                </ellatott_ter_szolgaltatas>\r\n"
        "            </ellatott_teruletek>\r\n"
        "            <kozremukodok>\r\n"
        "            </kozremukodok>\r\n"
        "            <csomag_automatak>\r\n"
        "            </csomag_automatak>\r\n"
        "            <feldolgozo_pontok>\r\n"
        "            </feldolgozo_pontok>\r\n"
        "    </halozati_nem_helyettesito>\r\n"
        "</halozati>\r\n").toUtf8();
    EXPECT_EQ(QString::fromUtf8(qaltin::testing::read_file(t.target())), QString::fromUtf8(expected));
    EXPECT_FALSE(QFile::exists(t.target() + QStringLiteral(".part")));
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.messages().last().text,
              QStringLiteral("Az adatok kiírása megtörtént az XML-állományba.\r\n") + QDir::toNativeSeparators(t.target()));
    // Two customer services and two area rows: the count of written members.
    EXPECT_TRUE(t.log_text().contains(QStringLiteral("XML-file létrehozva az adatcseréhez.  Kiírt tagok száma: 4")));
    // The log is code page 1250: "á" is one byte.
    EXPECT_TRUE(qaltin::testing::read_file(t.log_file()).contains("\xe1"));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    // Well formed, and valid against the network document's schema.
    QFile shipped(QStringLiteral(":/refdata/quva_qav_xml/qav_halozati.xsd"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString schema = t.tmp() + QStringLiteral("/qav_halozati.xsd");
    ASSERT_TRUE(qaltin::testing::write_file(schema, shipped.readAll()));
    QProcess p;
    p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, t.target()});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST(qav_xml_export, leaves_numbers_and_coordinates)
{
    struct leaf_case {
        const char* what;
        std::function<void(qav_xml_run&)> write;
        QString expected;  // the lines at level 0
    };
    const auto leaf = [](const char* value) {
        return [v = QString::fromUtf8(value)](qav_xml_run& r) { r.leaf(QStringLiteral("v"), v); };
    };
    const auto coordinates = [](int kind, double a, double b) {
        return [=](qav_xml_run& r) {
            r.xml_get_koordinata(kind == 1 ? qav_coordinates{1, a, b, 0, 0} : qav_coordinates{2, 0, 0, a, b});
        };
    };
    const std::vector<leaf_case> cases = {
        {"blanks", leaf("   "), QString()},
        {"tab and line ends", leaf(" \t\r\n"), QString()},
        {"zero", leaf("0"), QStringLiteral("<v>0</v>\r\n")},
        {"markup", leaf("a&b<c>\"d'"), QStringLiteral("<v>a&amp;b&lt;c&gt;&quot;d&apos;</v>\r\n")},
        {"entity text", leaf("&amp;"), QStringLiteral("<v>&amp;amp;</v>\r\n")},
        {"outer blanks", leaf("  a b\r\nc  "), QStringLiteral("<v>a b\r\nc</v>\r\n")},
        {"control character", leaf("a\x01" "b"), QStringLiteral("<v>ab</v>\r\n")},
        {"fixed", [](qav_xml_run& r) { r.leaf(QStringLiteral("v"), xml_fixed(1.5, 4)); }, QStringLiteral("<v>1.5000</v>\r\n")},
        {"whole", [](qav_xml_run& r) { r.leaf(QStringLiteral("v"), xml_integer(-2.6)); }, QStringLiteral("<v>-3</v>\r\n")},
        {"false", [](qav_xml_run& r) { r.leaf(QStringLiteral("v"), xml_bool(false)); }, QStringLiteral("<v>false</v>\r\n")},
        {"date", [](qav_xml_run& r) { r.leaf(QStringLiteral("v"), xml_date(QDate(2026, 3, 5))); }, QStringLiteral("<v>2026-03-05</v>\r\n")},
        {"EOV without y", coordinates(1, 240000, 0), QString()},
        {"WGS84", coordinates(2, 47.5, 19.04),
         QStringLiteral("<koordinata>\r\n    <WGS84>\r\n        <N>47.50000000</N>\r\n        <E>19.04000000</E>\r\n"
                        "    </WGS84>\r\n</koordinata>\r\n")},
        {"EOV", coordinates(1, 240000.5, 650000),
         QStringLiteral("<koordinata>\r\n    <EOV>\r\n        <x>240000.5000</x>\r\n        <y>650000.0000</y>\r\n"
                        "    </EOV>\r\n</koordinata>\r\n")},
    };
    for (const leaf_case& c : cases) {
        SCOPED_TRACE(c.what);
        memory_sink sink;
        log_lines log;
        qav_xml_run run(sink, &log);
        c.write(run);
        EXPECT_EQ(run.xmlstr(), c.expected);
        EXPECT_EQ(run.ntaglevel(), 0);
        EXPECT_EQ(log.text.contains(QStringLiteral("vezérlőkarakter")), QByteArray(c.what) == "control character");
    }
    // "ő" reaches the file as its two UTF-8 bytes.
    memory_sink sink;
    qav_xml_run run(sink, nullptr);
    run.leaf(QStringLiteral("v"), QStringLiteral("ő"));
    EXPECT_TRUE(run.write_block());
    EXPECT_EQ(sink.bytes, QByteArray("<v>\xc5\x91</v>\r\n"));
}

TEST(qav_xml_export, a_failed_block_keeps_the_run_failed)
{
    memory_sink sink;
    sink.refuse = 1;
    qav_xml_run run(sink, nullptr);
    run.group_open(QStringLiteral("g"));
    EXPECT_TRUE(run.write_block());
    run.leaf(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_FALSE(run.write_block());
    run.group_close(QStringLiteral("g"));
    // Later blocks the sink would take are not written: the run stays failed.
    EXPECT_FALSE(run.write_block());
    EXPECT_TRUE(run.hiba());
    EXPECT_EQ(sink.bytes, QByteArray("    <g>\r\n"));
}

TEST(qav_xml_export, file_name_rules_in_order)
{
    qaltin::testing::temp_dir dir;
    struct name_case {
        QString text;
        QString message;  // empty: accepted
        QString shown;
    };
    const QString d = dir.path() + QStringLiteral("/Kimenet/");
    ASSERT_TRUE(QDir().mkpath(d));
    const QString long_stem = QString(125 - 12, u'x');
    const std::vector<name_case> cases = {
        {QString(), QStringLiteral("Nem lehet üres a mező, hiszen \r\na Windows rendszer nem engedi a név nélküli fájl bejegyzést!"), QString()},
        {d + QStringLiteral("a}halozati.xml"),
         QStringLiteral("A fájl neve nem tartalmazhatja a következő karakterket:\r\n\\ / ? : * \" > < | { } [ ] %"),
         d + QStringLiteral("a}halozati.xml")},
        {d + QStringLiteral("á_halozati.xml"), QStringLiteral("A fájl neve nem tartalmazhat ékezetes karaktert!"), d + QStringLiteral("á_halozati.xml")},
        {d + QStringLiteral("ű_halozati"), QString(), d + QStringLiteral("ű_halozati.xml")},
        {d + QStringLiteral("a halozati.xml"), QStringLiteral("A fájl neve nem tartalmazhat szóköz karaktert!"), d + QStringLiteral("a halozati.xml")},
        {d + QStringLiteral("HALOZATI.xml"), QStringLiteral("A fájl nevében szerepelnie kell a 'halozati' szövegnek!"),
         d + QStringLiteral("halozati.xml")},
        {d + QStringLiteral("halozati.xml"), QString(), d + QStringLiteral("halozati.xml")},
        {d + long_stem + QStringLiteral("halozati.xml"), QString(), d + long_stem + QStringLiteral("halozati.xml")},
        {d + long_stem + QStringLiteral("xhalozati.xml"), QStringLiteral("A fájl neve legfeljebb 125 karakter hosszú lehet!"),
         d + long_stem + QStringLiteral("xhalozati.xml")},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ui::message_recorder rec;
        const qav_xml_name_check check = qav_xml_check_name(c.text, qav_xml_kind_network);
        EXPECT_EQ(check.accepted, c.message.isEmpty());
        EXPECT_EQ(check.shown, c.shown);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(rec.messages().isEmpty());
            EXPECT_EQ(rec.statuses(), QStringList{QStringLiteral("Még nem létező xml fájl név került megadásra!")});
        } else {
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.messages().first().text, c.message);
            EXPECT_EQ(rec.messages().first().title, c.text.isEmpty() ? QStringLiteral("Gnod") : QStringLiteral("Rossz név"));
        }
    }
    ui::message_recorder rec;
    EXPECT_FALSE(qav_xml_check_name(QStringLiteral("qax_halozati.xml"), qav_xml_kind_price).accepted);
    EXPECT_EQ(rec.messages().first().text, QStringLiteral("A fájl nevében szerepelnie kell az 'arinformacio' szövegnek!"));
}

TEST(qav_xml_export, incomplete_data_refused_with_an_earlier_file_intact)
{
    const QString common = QStringLiteral("\r\nMivel jelenleg nem teljes az adatok köre, nem folytatható az xml állomány létrehozása.");
    const QString failed = QStringLiteral("Az adatok kiírása közben hiba történt, ezért az QUVA által előírt XML állomány nem jött létre!");
    struct refusal {
        const char* what;
        std::function<void(network&)> data;
        QString kind;
        QStringList messages;
    };
    const std::vector<refusal> cases = {
        {"one category-1 header", [](network& t) { t.header("1", "A"); }, qav_xml_kind_network,
         {QStringLiteral("Az egyetemes szolgáltató részére legalább ügyfélszolgálat és szolgáltatási terület hálózati elemet kell rögzíteni.")
              + common,
          failed}},
        {"category-1 headers without elements",
         [](network& t) {
             t.header("1", "A");
             t.header("1", "1");
             t.complete_category("2");
         },
         qav_xml_kind_network,
         {QStringLiteral("Az egyetemes szolgáltatónak legalább 1 ügyfélszolgálati címmel kell rendelkeznie!") + common,
          QStringLiteral("Az egyetemes szolgáltatónak legalább 1 darab szolgáltatási területtel kell rendelkeznie!") + common, failed}},
        {"no header", [](network&) {}, qav_xml_kind_network,
         {QStringLiteral("Nincs a hálózathoz semmilyen információ rögzítve, hiányos az adatok köre!"), failed}},
        {"no company for the network run", [](network& t) { ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM ceg"))); },
         qav_xml_kind_network, {failed}},
        {"no company for the price run", [](network& t) { ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM ceg"))); }, qav_xml_kind_price,
         {QStringLiteral("A cég nincs az adatbázisban !") + common, failed}},
        {"no product", [](network&) {}, qav_xml_kind_price,
         {QStringLiteral("A céghez tartozó termék még nem került rögzítésre!") + common, failed}},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        network t;
        c.data(t);
        ASSERT_TRUE(qaltin::testing::write_file(t.target(), earlier.toUtf8()));
        ui::message_recorder rec;
        rec.answer_next(ui::id_yes);  // the overwrite question
        qav_xml_export x(t.ctx.radioenv);
        EXPECT_FALSE(t.run(x, c.kind));
        QStringList shown;
        for (const ui::message_request& m : rec.messages().mid(1))
            shown << m.text;
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(qaltin::testing::read_file(t.target()), earlier.toUtf8());
        EXPECT_FALSE(QFile::exists(t.target() + QStringLiteral(".part")));
        EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("xe_ceg")));
        if (QByteArray(c.what) == "no company for the network run") {
            EXPECT_TRUE(t.log_text().contains(
                QStringLiteral("- Nem található a szolgáltató cég adata a cég táblában, nem folytatható az xml létrehozása.")));
        }
    }
}

TEST(qav_xml_export, provider_falls_back_to_the_highest_cegid_and_a_declined_overwrite_changes_nothing)
{
    network t;
    const qint64 later = t.company(QStringLiteral("Utolsó Posta Bt."), 9);
    qav_xml_export x(t.ctx.radioenv);
    x.env().qav_defszolgaltatocegid = 0;
    ui::message_recorder rec;
    ASSERT_TRUE(x.start({QStringLiteral("Normal"), 0}));
    EXPECT_EQ(x.oceg_szolgaltato().value(QStringLiteral("cegid")).toLongLong(), later);
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("xe_ceg")));
    EXPECT_EQ(qav_xml_export_args({}, 5).id, 101);
    EXPECT_EQ(qav_xml_export_args({QStringLiteral("Normal")}, 5).id, 5);
    EXPECT_EQ(qav_xml_export_args({QStringLiteral("Normal")}, 0).id, 101);

    ASSERT_TRUE(qaltin::testing::write_file(t.target(), earlier.toUtf8()));
    ASSERT_TRUE(qaltin::testing::write_file(t.log_file(), "elozo"));
    rec.answer_next(ui::id_no);
    EXPECT_TRUE(x.ctrl_export_xmlfile(qav_xml_kind_network, t.target()));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().first().text, QStringLiteral("A megadott helyen létezik már ilyen nevű xml fájl. Felül kívánja írni?"));
    EXPECT_EQ(rec.messages().first().code, ui::msg_question_no) << "No preselected";
    EXPECT_EQ(qaltin::testing::read_file(t.target()), earlier.toUtf8());
    EXPECT_EQ(qaltin::testing::read_file(t.log_file()), QByteArray("elozo"));
}

TEST(qav_xml_export, a_write_failing_mid_run_fails_it_and_keeps_the_target)
{
    network t;
    t.complete_category("2");
    ASSERT_TRUE(qaltin::testing::write_file(t.target(), earlier.toUtf8()));
    qav_xml_export x(t.ctx.radioenv);
    // The customer services' writer sends a block past what the file may grow to.
    x.writers.insert(QStringLiteral("xml_write_ugyfelszolgalatok"), [](qav_xml_run& run, const db::database&, const qav_xml_section&,
                                                                      const QString&) {
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 100;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        run.append(QString(1 << 17, u'x'));
        EXPECT_FALSE(run.write_block());
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        std::signal(SIGXFSZ, previous);
    });
    ui::message_recorder rec;
    rec.answer_next(ui::id_yes);
    EXPECT_FALSE(t.run(x));
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_TRUE(rec.messages().last().text.startsWith(
        QStringLiteral("Az adatok kiírása közben hiba történt, ezért az QUVA által előírt XML állomány nem jött létre!\r\n")));
    EXPECT_TRUE(rec.messages().last().text.contains(QStringLiteral("Az xml file nem írható tovább:")));
    EXPECT_EQ(qaltin::testing::read_file(t.target()), earlier.toUtf8());
    EXPECT_FALSE(QFile::exists(t.target() + QStringLiteral(".part")));
}

TEST(qav_xml_export, export_queries_fill_their_work_tables)
{
    network t;
    // Cut column names, and an element whose serving point is gone left out with a log line.
    const qint64 served = t.header("1", "2");
    const qint64 point = t.put("hal_allandohely", {{"id_halozat", served}, {"id_cim", t.address("1011")}, {"hely_neve", QStringLiteral("Posta 1")}});
    const qint64 support = t.header("1", "3");
    const qint64 kept = t.put("hal_tampont", {{"id_halozat", support}, {"id_cim", t.address("1012")}, {"id_allandohely", point}, {"kiszolgcimdb", 5}});
    const qint64 orphan = t.put("hal_tampont", {{"id_halozat", support}, {"id_cim", t.address("1013")}, {"id_allandohely", 999}});
    log_lines log;
    EXPECT_EQ(t.query("q_qav_xml_hal_tampont", "1", "3", QString(), 0, &log), 1);
    auto rows = t.work_rows(QStringLiteral("xe_htampontlist"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("id_allando")).toLongLong(), point);
    EXPECT_EQ(rows[0].value(QStringLiteral("kiszolgcim")).toInt(), 5);
    EXPECT_EQ(rows[0].value(QStringLiteral("recordid")).toLongLong(), kept);
    EXPECT_EQ(rows[0].value(QStringLiteral("hely_neve")).toString(), QStringLiteral("Posta 1"));
    EXPECT_TRUE(log.text.contains(QStringLiteral("A(z) hal_tampont tábla %1 azonosítójú eleme").arg(orphan)));
    EXPECT_TRUE(log.text.contains(QStringLiteral("kiszolgáló állandó szolgáltatóhelye")));

    const qint64 contributors = t.header("2", "6");
    t.put("hal_kozremukodo", {{"id_halozat", contributors}, {"id_cim", t.address("1014")}, {"feldolgozas", true}});
    EXPECT_EQ(t.query("q_qav_xml_hal_kozremukodo", "2", "6"), 1);
    EXPECT_TRUE(t.work_rows(QStringLiteral("xe_hkmhelylist")).value(0).value(QStringLiteral("feldolgoza")).toBool());

    // An empty header: element-driven 0, header-driven one row of nulls.
    t.header("3", "A");
    t.header("3", "B");
    EXPECT_EQ(t.query("q_qav_xml_hal_ugyfelszolgalat", "3", "A"), 0);
    EXPECT_EQ(t.query("q_qav_xml_hal_telepules", "3", "B"), 1);
    EXPECT_TRUE(t.work_rows(QStringLiteral("xe_hteleplist")).value(0).value(QStringLiteral("recordid")).isNull());

    // A route with three stops: three rows of one recordid, by the settlement's postcode.
    const qint64 route = t.put("hal_mobilposta", {{"id_halozat", t.header("1", "4")}, {"id_allandohely", point}});
    for (const char* code : {"3000", "1000", "2000"})
        t.put("hal_mobilposta_tartozkodas", {{"id_mobilposta", route}, {"id_cim_tel", t.address(code)}, {"id_cim_tar", t.address(code)}});
    EXPECT_EQ(t.query("q_qav_xml_hal_mobilposta", "1", "4"), 3);
    QStringList codes;
    for (const QVariantMap& r : t.work_rows(QStringLiteral("xe_hmobposlist"))) {
        EXPECT_EQ(r.value(QStringLiteral("recordid")).toLongLong(), route);
        codes << r.value(QStringLiteral("irszam")).toString();
    }
    EXPECT_EQ(codes, (QStringList{QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("3000")}));

    // One work table queried for category "1", then "2": only "2" stays.
    t.put("hal_ugyfelszolgalat", {{"id_halozat", t.header("1", "A")}, {"id_cim", t.address("4000")}});
    t.put("hal_ugyfelszolgalat", {{"id_halozat", t.header("2", "A")}, {"id_cim", t.address("5000")}});
    EXPECT_EQ(t.query("q_qav_xml_hal_ugyfelszolgalat", "1", "A"), 1);
    EXPECT_EQ(t.query("q_qav_xml_hal_ugyfelszolgalat", "2", "A"), 1);
    rows = t.work_rows(QStringLiteral("xe_huszolglist"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("irszam")).toString(), QStringLiteral("5000"));

    // Every program makes its work table.
    for (const QString& program : qav_xml_query_programs()) {
        SCOPED_TRACE(program.toStdString());
        EXPECT_GE(qav_xml_query(program, {t.env.dir_path(t.env.qav_dir_data), t.tmp(), QString(), t.ceg, QString(), QString()}), 0);
    }
    // No directories, no defaults of another machine.
    EXPECT_EQ(qav_xml_query(QStringLiteral("q_qav_xml_hal_tampont"), {QString(), t.tmp(), QString(), t.ceg, QString(), QString()}), -1);
}

TEST(qav_xml_export, a_later_run_whose_database_cannot_be_opened_leaves_no_file)
{
    network t;
    t.complete_category("2");
    ui::message_recorder rec;
    qav_xml_export x(t.ctx.radioenv);
    ASSERT_TRUE(t.run(x));
    EXPECT_FALSE(x.tables_open());
    // The postal directory is gone and a file stands in its place: nothing can be made there.
    const QString data = QDir::cleanPath(t.env.dir_path(t.env.qav_dir_data));
    ASSERT_TRUE(QDir().rename(data, data + QStringLiteral("_el")));
    ASSERT_TRUE(qaltin::testing::write_file(data, "nem könyvtár"));
    rec.clear();
    const QString second = QDir(t.tmp()).filePath(QStringLiteral("masodik_halozati.xml"));
    EXPECT_FALSE(x.ctrl_export_xmlfile(qav_xml_kind_network, second));
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.messages().last().text, QStringLiteral("Nem tudtam megnyitni az adatbázis érintett tábláit, ezért kilépek!"));
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_FALSE(QFile::exists(second + QStringLiteral(".part")));
    EXPECT_TRUE(t.log_text().contains(QStringLiteral("- Sikertelen quva_qav adatbázis megnyitás.")));
}
