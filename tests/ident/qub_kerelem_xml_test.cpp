// The identifier request's XML file: the golden document of a request (clock fixed), what
// is left out and what is always written, the event log, the file name, a failed write that
// keeps the older file, and the hand-written schema that every file written here passes.

#include "ident/qub_kerelem_xml.h"

#include "ident/qub_records.h"

#include "platform/xml/event_log.h"
#include "platform/xml/xml_output.h"
#include "platform/xml/xml_text.h"

#include "qub_test_env.h"
#include "common/small_disk.h"

#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace qaltin;
using namespace qaltin::ident;

namespace {

// The time of writing goes into the file's second line, so a fixed clock is needed for a
// byte-by-byte comparison. The one-digit month, day, hour, minute and second also show the
// padding: 2026-03-05  09:07:03.
const QDateTime clock_at(QDate(2026, 3, 5), QTime(9, 7, 3));

// The shipped schema as a file xmllint can read.
QString schema_path()
{
    // Both statics live until the program ends: the schema is copied out once, at the first call,
    // and its directory stays as long as a test may need it.
    static qaltin::testing::temp_dir dir;
    static const QString path = [] {
        // The schema is a Qt resource, which exists only inside this process; xmllint is another
        // process and needs a real file.
        QFile shipped(QStringLiteral(":/refdata/azongazd/qub_kerelem.xsd"));
        const QString to = dir.path() + QStringLiteral("/qub_kerelem.xsd");
        if (shipped.open(QIODevice::ReadOnly))
            (void)qaltin::testing::write_file(to, shipped.readAll());  // a missing file fails every check
        return to;
    }();
    return path;
}

// xmllint's verdict on a file against the schema: empty when valid, its complaint otherwise;
// nullopt when xmllint is not installed.
std::optional<QString> schema_check(const QString& file)
{
    // "Not installed" is kept apart from "invalid", so that callers can leave out the check or
    // skip the test on such a machine.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        return std::nullopt;
    QProcess p;
    // --noout keeps xmllint from printing the document; only its verdict is wanted.
    p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), schema_path(), file});
    // The limit is one minute. A program that could not be started also ends up here and gives a
    // complaint, not a valid verdict.
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
}

// The tests write the XML into the test's own directory and the event log into a tmp directory
// below it, then compare the file's bytes, the log and the messages shown to the user.
class QubKerelemXml : public qaltin::testing::qub_env {
protected:
    void SetUp() override
    {
        qub_env::SetUp();
        ASSERT_TRUE(session.open(ctx.radioenv));
        tmp = dir.path() + QStringLiteral("/tmp");
        ASSERT_TRUE(QDir().mkpath(tmp));
    }
    void TearDown() override
    {
        session.close();
        qub_env::TearDown();
    }
    // The fixture request: a partner with "&", a quote and leading blanks and no street, no
    // officer, a representative, a range and a short code.
    qint64 fixture()
    {
        // The values are picked for the writer's special cases: "&" and quotes to escape, leading
        // blanks, accented letters, and no tel_utca-like value, so that the street element has
        // nothing to hold.
        const qint64 p = put("qub_partner", {{"nev", QStringLiteral("  Kovács & \"Fiai\" Kft.")},
                                             {"adoszam", "12345678-2-02"},
                                             {"tel_ir", "7621"},
                                             {"tel_varos", QStringLiteral("Pécs")},
                                             {"tel_hazszam", "12."}});
        const qint64 rep = put("qub_dolgozo", {{"nev", QStringLiteral("Képviselő Ődön")},
                                               {"partnerid", p},
                                               {"telefon", "+36 72 123 456"},
                                               {"email", "odon@example.hu"},
                                               {"tip_kepviselo", true}});
        // No officer is given, which the log has to report; the representative is there so that a
        // person with phone and e-mail is written too.
        const qint64 k = put("qub_kerelem", {{"iratszam", "K-2026/17"}, {"kerelemtipus", "U"}, {"partnerid", p}, {"kepviselo", rep}});
        put("qub_azonosito", {{"kerelemid", k},
                              {"tipus", "1"},
                              {"brs", 22},
                              {"start", 100},
                              {"stop", 199},
                              {"szolgfajta", "TEL"},
                              {"tervdatum", QDate(2026, 4, 1)},
                              {"elozmirat", QStringLiteral("E-€1")}});
        // The short code has no range of its own, and its description contains "<" and ">", which
        // may not reach the file as markup.
        put("qub_azonosito",
            {{"kerelemid", k}, {"tipus", "2"}, {"brs", 123}, {"szolgfajta", "EGY"}, {"szolgleir", QStringLiteral("Ügyfélszolgálat <éjjel>")}});
        return k;
    }
    kerelem_xml_run run(qint64 k, const QString& name = QStringLiteral("ki.xml"))
    {
        // The path is kept in target so that the test can read the file after the run.
        target = dir.path() + u'/' + name;
        return write_kerelem_xml(session.db(), k, target, tmp, clock_at);
    }
    // A log that cannot be read counts as empty.
    QString log() const { return platform::xml::read_event_log(tmp, kerelem_log_file_name).value_or(QString()); }
    void expect_valid(const QString& file) const
    {
        const auto verdict = schema_check(file);
        // Without xmllint this check is left out and the test goes on with its other checks.
        if (verdict) {
            EXPECT_EQ(*verdict, QString()) << file.toStdString();
        }
    }

    qub_session session;
    QString tmp;
    QString target;
};

QByteArray iso(const char* utf8)
{
    // Expected texts are written in UTF-8 here but the file is ISO-8859-2, so they pass through
    // the same encoder before bytes are compared; the "é" in "Készült" would differ otherwise.
    return platform::xml::encode_file_text(QString::fromUtf8(utf8));
}

}  // namespace

TEST_F(QubKerelemXml, the_request_is_written_as_its_golden_file)
{
    const qint64 k = fixture();
    const kerelem_xml_run r = run(k);
    EXPECT_TRUE(r.ok);
    // With this variable set the golden file is replaced by the current output, and the comparison
    // below then holds by itself. Such a run proves nothing about the content; the changed golden
    // file has to be read through.
    if (qEnvironmentVariableIsSet("QALTIN_WRITE_GOLDEN"))
        (void)qaltin::testing::write_file(QStringLiteral(QALTIN_FIXTURES_DIR "/ident/qub_kerelem.xml"), qaltin::testing::read_file(target));  // renews the golden file
    const QByteArray golden = qaltin::testing::read_file(QStringLiteral(QALTIN_FIXTURES_DIR "/ident/qub_kerelem.xml"));
    // A missing or empty golden file stops the test here with a clear cause.
    ASSERT_FALSE(golden.isEmpty());
    const QByteArray written = qaltin::testing::read_file(target);
    EXPECT_EQ(written, golden) << written.toStdString();
    // "ő" is its ISO-8859-2 byte, "€" a character reference.
    EXPECT_TRUE(written.contains("K\xe9pvisel\xf5 \xd5""d\xf6n"));
    // ISO-8859-2 has no euro sign, so it is written by its Unicode number: U+20AC is 8364.
    EXPECT_TRUE(written.contains("E-&#8364;1"));
    // An empty field gets no element at all, not an empty one.
    EXPECT_FALSE(written.contains("AD_STREET"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    const QString l = log();
    EXPECT_TRUE(l.contains(QStringLiteral("- Szűrőfeltételnek megfelelő kérelmek átírása XML állományba ...\r\n")));
    // The log carries the request's key and number, then the complaint about the missing officer;
    // that complaint does not stop the run, which still returns ok.
    EXPECT_TRUE(l.contains(QStringLiteral("- Kérelemid:%1,    Iratszám:K-2026/17\r\n").arg(k)));
    EXPECT_TRUE(l.contains(QStringLiteral("Hiba! Nincs rögzítve ügyintéző a kérelemhez!\r\n")));
    // The log names the file it made.
    EXPECT_TRUE(l.endsWith(QStringLiteral("- XML file létrehozva az adatcseréhez!\r\n  ")
                           + QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()) + QStringLiteral("\r\n")))
        << l.right(200).toStdString();
    expect_valid(target);
}

TEST_F(QubKerelemXml, an_unsaved_request_and_one_without_identifiers)
{
    const QByteArray header = iso("<?xml version= \"1.0\" encoding= \"ISO-8859-2\"?>\r\n"
                                  "<?Qelmo-Qub xml_gen_verzio=\"1.0.0\"    Készült:2026-03-05  09:07:03 ?>\r\n"
                                  "<!-- QEZ QUB kerelem interface -->\r\n"
                                  "<QEZ_QUB_KER version=\"1.0\" >\r\n");
    // Key 0 stands for a request not saved yet: the run succeeds and gives the root element with
    // nothing in it.
    EXPECT_TRUE(run(0).ok);
    EXPECT_EQ(qaltin::testing::read_file(target), header + "</QEZ_QUB_KER>\r\n");
    // The schema accepts an empty root, though it refuses a request that has content and lacks
    // QUB_AZONOSITOK, as the schema test at the end shows.
    expect_valid(target);
    const qint64 p = put("qub_partner", {{"nev", "P"}});
    // An officer is set this time, so the log has no reason to complain.
    const qint64 officer = put("qub_dolgozo", {{"nev", "Ede"}, {"partnerid", p}, {"tip_ugyintezo", true}});
    const qint64 k = put("qub_kerelem", {{"iratszam", "K-1"}, {"partnerid", p}, {"ugyintezo", officer}});
    EXPECT_TRUE(run(k, QStringLiteral("masik.xml")).ok);
    // The list of identifiers is written even when it is empty, while the absent representative
    // leaves no trace. The header can be reused because the clock does not move.
    EXPECT_EQ(qaltin::testing::read_file(target), header
                                                      + "<AD_COMPANY>P</AD_COMPANY>\r\n"
                                                        "<QUB_UGYINTEZO>\r\n<AD_NAME>Ede</AD_NAME>\r\n</QUB_UGYINTEZO>\r\n"
                                                        "<QUB_AZONOSITOK>\r\n</QUB_AZONOSITOK>\r\n</QEZ_QUB_KER>\r\n");
    EXPECT_FALSE(log().contains(QStringLiteral("Nincs rögzítve ügyintéző")));
    expect_valid(target);
}

TEST_F(QubKerelemXml, control_characters_are_dropped_with_a_log_line)
{
    const qint64 k = put("qub_kerelem", {{"iratszam", "K-1"}, {"kerelemtipus", "U"}});
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and "b" is one. The tab stands beside it as a control character that XML 1.0 does allow.
    put("qub_azonosito", {{"kerelemid", k}, {"tipus", "2"}, {"brs", 112}, {"szolgleir", QStringLiteral("a\x01" "b\tc")}});
    EXPECT_TRUE(run(k).ok);
    EXPECT_TRUE(qaltin::testing::read_file(target).contains("<QUB_SZOLGLEIR>ab\tc</QUB_SZOLGLEIR>"));
    // The log names the element that lost a character, so the user can find the field.
    EXPECT_TRUE(log().contains(QStringLiteral("QUB_SZOLGLEIR")));
    expect_valid(target);
}

TEST_F(QubKerelemXml, the_file_name_is_lower_cased_with_one_extension_and_the_path_keeps_its_case)
{
    // Only the last part of the path is lower-cased; "Kimenet" keeps its capital. The extension is
    // put on when it is missing and not doubled when it is there, and backslashes become slashes.
    EXPECT_EQ(kerelem_xml_path(QStringLiteral("/Adat/Kimenet/Kerelem.XML")), QStringLiteral("/Adat/Kimenet/kerelem.xml"));
    EXPECT_EQ(kerelem_xml_path(QStringLiteral("/Adat/KI")), QStringLiteral("/Adat/ki.xml"));
    EXPECT_EQ(kerelem_xml_path(QStringLiteral("C:\\Adat\\K.xml")), QStringLiteral("C:/Adat/k.xml"));
}

TEST_F(QubKerelemXml, a_failed_write_keeps_the_older_file)
{
    const qint64 k = fixture();
    // A description longer than the file may grow to.
    exec(QStringLiteral("UPDATE qub_azonosito SET szolgleir = '%1' WHERE brs = 123").arg(QString(1 << 17, u'x')));
    target = dir.path() + QStringLiteral("/ki.xml");
    // The older file has to be in place before the limit is lowered, and its content must be
    // unchanged afterwards.
    ASSERT_TRUE(qaltin::testing::write_file(target, "korabbi"));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write call fail with an error that the code can handle.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. A process without special rights could not raise the hard
    // limit again.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const kerelem_xml_run r = write_kerelem_xml(session.db(), k, target, tmp, clock_at);
    // The limit holds for the whole process, so it is lifted right after the call, before any
    // check that might write and before the next test.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(qaltin::testing::read_file(target), QByteArray("korabbi"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    EXPECT_TRUE(rec.saw(QStringLiteral("Az XML file nem készült el")));
    EXPECT_FALSE(log().contains(QStringLiteral("XML file létrehozva")));
}

// A disk that fills up under the file: the message names the full disk, not only the log.
TEST_F(QubKerelemXml, a_full_disk_is_said_in_the_message_and_the_older_file_stays)
{
    const qint64 k = fixture();
    // The full disk is a small one of its own, so the log in tmp can still be written. Where it
    // cannot be mounted the test is skipped with the reason.
    const QString small = dir.path() + QStringLiteral("/kicsi");
    const qaltin::testing::small_disk disk(small, "64k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    target = small + QStringLiteral("/ki.xml");
    // The older file goes onto the disk first, while there is room for it.
    ASSERT_TRUE(qaltin::testing::write_file(target, "korabbi"));
    {
        QFile filler(small + QStringLiteral("/tele"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(512, 'x');
        // Each block is flushed at once; otherwise QFile would buffer it and the lack of space
        // would show up late. The loop ends when a block of 512 bytes no longer goes through, and
        // the block's end closes the filler.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const kerelem_xml_run r = write_kerelem_xml(session.db(), k, target, tmp, clock_at);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(qaltin::testing::read_file(target), QByteArray("korabbi"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    ASSERT_FALSE(rec.messages().isEmpty());
    // The last message must open with the sentence about the unchanged older file and also name
    // the cause; the log must name the same cause.
    const QString said = rec.messages().last().text;
    EXPECT_TRUE(said.startsWith(QStringLiteral("Az XML file nem készült el, a megadott nevű korábbi állomány változatlan maradt.\r\n")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(platform::xml::msg_disk_full)) << said.toStdString();
    EXPECT_TRUE(log().contains(platform::xml::msg_disk_full));
}

TEST(QubKerelemSchema, refuses_what_the_format_does_not_allow)
{
    // Skipping here lets the loop below insist on a verdict for every case.
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    qaltin::testing::temp_dir dir;
    const QString head = QStringLiteral("<?xml version= \"1.0\" encoding= \"ISO-8859-2\"?>\r\n<QEZ_QUB_KER version=\"1.0\" >\r\n");
    // The %1 takes the type code of each case. The BRS value 123 is also the text that the last
    // case replaces by 1.5.
    const QString ids = QStringLiteral("<QUB_AZONOSITOK>\r\n<QUB_AZONOSITO>\r\n<QUB_TIPUS>%1</QUB_TIPUS>\r\n<QUB_BRS>123</QUB_BRS>\r\n"
                                       "<QUB_TOL>0</QUB_TOL>\r\n<QUB_IG>0</QUB_IG>\r\n</QUB_AZONOSITO>\r\n</QUB_AZONOSITOK>\r\n");
    struct the_case {
        const char* what;
        QString body;
        bool valid;
    };
    // The first case shows that this frame passes, so the refusals come from what the others
    // change: two elements swapped, the list left out, type 3, or a fraction as BRS.
    const the_case cases[] = {
        {"a valid request", QStringLiteral("<QUB_KERTIP>U</QUB_KERTIP>\r\n<AD_COMPANY>Kft.</AD_COMPANY>\r\n") + ids.arg(2), true},
        {"an element out of order", QStringLiteral("<AD_COMPANY>Kft.</AD_COMPANY>\r\n<QUB_KERTIP>U</QUB_KERTIP>\r\n") + ids.arg(2), false},
        {"no QUB_AZONOSITOK", QStringLiteral("<QUB_KERTIP>U</QUB_KERTIP>\r\n<AD_COMPANY>Kft.</AD_COMPANY>\r\n"), false},
        {"an unknown type code", QStringLiteral("<QUB_KERTIP>U</QUB_KERTIP>\r\n") + ids.arg(3), false},
        {"a BRS that is no whole number", QStringLiteral("<QUB_KERTIP>U</QUB_KERTIP>\r\n") + ids.arg(2).replace(QStringLiteral(">123<"), QStringLiteral(">1.5<")),
         false},
    };
    for (const the_case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.path() + QStringLiteral("/t.xml");
        // The head declares ISO-8859-2, so the text is encoded to match before xmllint reads it.
        ASSERT_TRUE(qaltin::testing::write_file(file, platform::xml::encode_file_text(head + c.body + QStringLiteral("</QEZ_QUB_KER>\r\n"))));
        const auto verdict = schema_check(file);
        ASSERT_TRUE(verdict.has_value());
        // An empty verdict means valid; on a mismatch xmllint's complaint is printed with the
        // case.
        EXPECT_EQ(verdict->isEmpty(), c.valid) << verdict->toStdString();
    }
}
