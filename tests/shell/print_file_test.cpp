// Plot files sent to a printer port: pieces and progress, the port setting, printing
// through lp, and the failures that used to pass for success (the interrupt key:
// forms/print_file_keys_test.cpp).

#include "shell/app_context.h"
#include "shell/print_file.h"

#include "print_file_support.h"

#include "common/file_english.h"
#include "common/test_support.h"
#include "platform/message.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;
using qaltin::testing::read_file;
using qaltin::testing::write_file;

namespace {

// A stand-in for lp: writes its arguments, one a line, and what it reads.
QString fake_lp(const qaltin::testing::temp_dir& dir, int exit_code = 0)
{
    const QString path = dir.file(QStringLiteral("lp"));
    // The quoted "$@" makes printf write each argument on a line of its own, so an argument with
    // spaces stays on one line. cat then takes in the whole input before the script ends, which
    // means that a failing run also accepts all bytes first and reports its error afterwards, on
    // the error output and through its exit code.
    const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + dir.file(QStringLiteral("lp_args")).toUtf8() +
                              "\"\ncat > \"" + dir.file(QStringLiteral("lp_data")).toUtf8() + "\"\n" +
                              (exit_code ? "echo 'lp: The printer or class does not exist.' >&2\n" : "") +
                              "exit " + QByteArray::number(exit_code) + "\n";
    write_file(path, script);
    // The script is started as a program, so its owner needs the execute right.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

}  // namespace

TEST(print_file, pieces_and_progress)
{
    // The expected texts fit pieces of 500 bytes. For 1200 bytes, 500/1200 rounds to 42 % and
    // 1000/1200 to 83 %, and the short last piece of 200 brings the end text. For 1000 bytes both
    // pieces are full, giving 50 % and 100 %; 499 bytes are one short piece, and an empty file
    // shows nothing yet still succeeds.
    const struct {
        int size;
        QStringList statuses;
    } cases[] = {
        {1200, {"Kinyomtatva:  42 %", "Kinyomtatva:  83 %", "Nyomtatás vége."}},
        {1000, {"Kinyomtatva:  50 %", "Kinyomtatva: 100 %"}},  // an exact multiple: no end text
        {499, {"Nyomtatás vége."}},
        {0, {}},
    };
    for (const auto& c : cases) {
        // A directory for each case, so the port file of a longer case cannot be taken for the
        // result of a shorter one.
        qaltin::testing::temp_dir dir;
        const QByteArray data = bytes(c.size);
        ASSERT_TRUE(write_file(dir.file(QStringLiteral("plot.plt")), data));
        ui::message_recorder rec;
        EXPECT_TRUE(copy_prn(dir.file(QStringLiteral("plot.plt")), file_port(dir.file(QStringLiteral("port")))));
        EXPECT_EQ(read_file(dir.file(QStringLiteral("port"))), data) << c.size;
        // The whole list is compared, so an additional, missing or reordered status fails as well.
        EXPECT_EQ(rec.statuses(), c.statuses) << c.size;
        EXPECT_TRUE(rec.messages().isEmpty()) << c.size;
    }
}

TEST(print_file, failures_are_reported_and_answer_false)
{
    qaltin::testing::temp_dir dir;
    ASSERT_TRUE(write_file(dir.file(QStringLiteral("plot.plt")), bytes(1200)));
    const QString plot = dir.file(QStringLiteral("plot.plt"));
    const struct {
        const char* what;
        QString file;
        printer_port port;
        const char* message;
    } cases[] = {
        {"no file name", QString(), file_port(dir.file(QStringLiteral("port"))),
         "Hiba! copy_prn parameter nélkül lett meghívva!\r\nBillentyű ..."},
        {"unreadable file", dir.file(QStringLiteral("nincs.plt")), file_port(dir.file(QStringLiteral("port"))),
         "file nem nyitható!\r\nBillentyű"},
        {"port that cannot be opened", plot, file_port(dir.file(QStringLiteral("nincs/port"))),
         "nem nyitható meg írásra:\r\nA fájl vagy a könyvtár nem létezik."},
        {"port that is a directory", plot, file_port(dir.path()), "nem nyitható meg írásra:\r\nA megadott név egy könyvtáré"},
        {"port that takes no bytes", plot, file_port(QStringLiteral("/dev/full")), "Port írási hiba! \r\nBillentyű"},
    };
    for (const auto& c : cases) {
        // /dev/full is a Linux device that refuses each write for lack of space. On a system
        // without it, the case is passed over.
        if (QString(c.port.target) == u"/dev/full" && !QFileInfo::exists(c.port.target))
            continue;
        ui::message_recorder rec;
        EXPECT_FALSE(copy_prn(c.file, c.port)) << c.what;
        ASSERT_EQ(rec.messages().size(), 1) << c.what;
        EXPECT_TRUE(rec.messages()[0].text.contains(QString::fromUtf8(c.message)))
            << c.what << ": " << rec.messages()[0].text.toStdString();
        // The reason is the program's Hungarian sentence, never Qt's or the system's English.
        EXPECT_FALSE(qaltin::testing::has_file_english(rec.messages()[0].text))
            << c.what << ": " << rec.messages()[0].text.toStdString();
        // The box has to hold two forms of the same sentence: the one in the table, with a space
        // before the line end, and this one, followed directly by the reason. The device reports a
        // full disk, so that is the reason expected.
        if (QString(c.port.target) == u"/dev/full") {
            EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("Port írási hiba!\r\nA lemez megtelt")))
                << rec.messages()[0].text.toStdString();
        }
        EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
    }
}

TEST(print_file, lp_gets_the_printer_as_one_argument_and_the_bytes_unchanged)
{
    qaltin::testing::temp_dir dir;
    const QByteArray data = bytes(1234);
    ASSERT_TRUE(write_file(dir.file(QStringLiteral("plot.plt")), data));
    printer_port port;
    // Only the target is set, so the test relies on printer_port starting out as the lp kind. The
    // name holds spaces, an accented letter and characters that a shell would act on; it must
    // arrive as one argument.
    port.target = QStringLiteral("Irodai nyomtató; rm -rf ~");
    port.lp_program = fake_lp(dir);
    ui::message_recorder rec;
    EXPECT_TRUE(copy_prn(dir.file(QStringLiteral("plot.plt")), port));
    EXPECT_TRUE(rec.messages().isEmpty());
    // One argument a line: -d, the printer, -o and raw. A name split at its spaces would show up
    // as further lines.
    EXPECT_EQ(QString::fromUtf8(read_file(dir.file(QStringLiteral("lp_args")))),
              QStringLiteral("-d\nIrodai nyomtató; rm -rf ~\n-o\nraw\n"));
    EXPECT_EQ(read_file(dir.file(QStringLiteral("lp_data"))), data);

    // The default printer: no -d.
    port.target.clear();
    // The script overwrites lp_args at each run, so what is read next comes from this second call
    // alone.
    EXPECT_TRUE(copy_prn(dir.file(QStringLiteral("plot.plt")), port));
    EXPECT_EQ(QString::fromUtf8(read_file(dir.file(QStringLiteral("lp_args")))), QStringLiteral("-o\nraw\n"));
}

TEST(print_file, lp_failures_are_reported)
{
    qaltin::testing::temp_dir dir;
    ASSERT_TRUE(write_file(dir.file(QStringLiteral("plot.plt")), bytes(700)));
    printer_port port;
    port.target = QStringLiteral("nincs_ilyen");
    // This script takes all the data and then exits with 1, so the failure can be known only from
    // its exit code and its error output.
    port.lp_program = fake_lp(dir, 1);
    ui::message_recorder rec;
    EXPECT_FALSE(copy_prn(dir.file(QStringLiteral("plot.plt")), port));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("lp: The printer or class does not exist.")));

    rec.clear();
    // Here nothing can be started at all, which is a different failure from a program that runs
    // and refuses. The message must give the program's own reason for it.
    port.lp_program = dir.file(QStringLiteral("nincs_lp"));
    EXPECT_FALSE(copy_prn(dir.file(QStringLiteral("plot.plt")), port));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(
        QStringLiteral("nem indítható:\r\nA program nem található, vagy nincs joga futtatni.")))
        << rec.messages()[0].text.toStdString();
    EXPECT_FALSE(qaltin::testing::has_file_english(rec.messages()[0].text)) << rec.messages()[0].text.toStdString();
}

namespace {

// Records the status texts and their clearing, in their order ("" for a clear), and answers
// every message OK.
class status_trail : public ui::interaction {
public:
    int message(const ui::message_request& request) override
    {
        messages << request.text;
        return ui::id_ok;
    }
    // The number and the two flags are left out; the tests need only the texts and their place
    // among the clearings.
    void status(const QString& text, int, bool, bool) override { events << text; }
    void clear_status() override { events << QString(); }
    QStringList messages;
    QStringList events;
};

}  // namespace

// A job the printer refuses after its progress was shown: the message gives the printer's
// reason, and the progress text is taken off the screen, not left standing at its last value.
TEST(print_file, a_refused_job_shows_the_printers_reason_and_clears_its_progress)
{
    qaltin::testing::temp_dir dir;
    ASSERT_TRUE(write_file(dir.file(QStringLiteral("plot.plt")), bytes(1200)));
    printer_port port;
    port.lp_program = fake_lp(dir, 1);
    status_trail trail;
    // The trail is a local object handed over by pointer. It is taken out again before the first
    // ASSERT, since a failing ASSERT leaves the function at once and would leave the pointer aimed
    // at a destroyed object.
    ui::set_interaction(&trail);
    const bool printed = copy_prn(dir.file(QStringLiteral("plot.plt")), port);
    ui::set_interaction(nullptr);
    EXPECT_FALSE(printed);
    ASSERT_EQ(trail.messages.size(), 1);
    EXPECT_TRUE(trail.messages[0].contains(QStringLiteral("lp: The printer or class does not exist."))) << trail.messages[0].toStdString();
    // last() on an empty list is not allowed, hence the ASSERT before it is used.
    ASSERT_FALSE(trail.events.isEmpty());
    // Progress must have been shown at some point, or the clearing at the end would prove nothing.
    EXPECT_TRUE(trail.events.contains(QStringLiteral("Kinyomtatva:  42 %"))) << trail.events.join(u'|').toStdString();
    EXPECT_EQ(trail.events.last(), QString()) << "the progress stays: " << trail.events.join(u'|').toStdString();
}

TEST(print_file, port_setting_chooses_file_or_lp)
{
    qaltin::testing::temp_dir dir;
    // An ini file in the temporary directory keeps the test away from the settings of the user who
    // runs it.
    QSettings settings(dir.file(QStringLiteral("qaltin.ini")), QSettings::IniFormat);
    // Three ways of writing a port: file: and lp: name the kind and are cut off the target, while
    // a bare path counts as a file. Spaces within the target are kept.
    settings.setValue(QStringLiteral("nyomtatoportok/LPT1"), QStringLiteral("file:/dev/usb/lp0"));
    settings.setValue(QStringLiteral("nyomtatoportok/LPT2"), QStringLiteral("lp:Plotter A0"));
    settings.setValue(QStringLiteral("nyomtatoportok/LPT3"), QStringLiteral("/tmp/Plot Kimenet.prn"));
    const struct {
        const char* port;
        printer_port::kind type;
        const char* target;
    } cases[] = {
        {"LPT1", printer_port::kind::file, "/dev/usb/lp0"},
        {"LPT2", printer_port::kind::lp, "Plotter A0"},
        {"LPT3", printer_port::kind::file, "/tmp/Plot Kimenet.prn"},
        {"LPT4", printer_port::kind::lp, ""},  // not set: the default printer
    };
    // LPT4 has no entry and gives the lp kind with an empty target, for which copy_prn passes no
    // -d.
    for (const auto& c : cases) {
        const printer_port p = port_setting(QString::fromLatin1(c.port), settings);
        EXPECT_EQ(p.type, c.type) << c.port;
        EXPECT_EQ(p.target, QString::fromUtf8(c.target)) << c.port;
    }
}
