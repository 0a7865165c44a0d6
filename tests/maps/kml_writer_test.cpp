// The KML file of station points: its exact header and placemarks, the escaping of names and
// addresses, the points without a position left out, and the file as GDAL's KML reader
// sees it once re-encoded.

#include "maps/kml_writer.h"

#include "common/test_support.h"
#include "geodesy/foldrajzipont.h"
#include "platform/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <gtest/gtest.h>

using namespace qaltin;
using qaltin::testing::temp_dir;

namespace {

// Used for failure messages: gtest can stream std::string, and toStdString gives UTF-8, so the
// Hungarian letters survive.
std::string str(const QString& s)
{
    return s.toStdString();
}

// Shared by the tests below, each row standing for one case: characters to replace plus outer
// spaces to trim, a second coordinate of 0 that counts as no position, and an empty address. Two
// of the three rows therefore become placemarks, and the counts of 2 below depend on that.
const QList<maps::kml_station> stations{
    {QStringLiteral(" Győr & <Ménfő> "), QStringLiteral("Győr, Fő utca, 1"), 260000, 544000},
    {QStringLiteral("Nincs helye"), QStringLiteral("Sehol"), 250000, 0},
    {QStringLiteral("Kékestető"), QString(), 283000, 722000},
};

TEST(kml_writer, escaping_replaces_the_three_characters_an_element_cannot_hold)
{
    // QString compares null and empty as equal, so this pins an empty result, not a null one.
    EXPECT_EQ(maps::ge_kml_del_notallowedchar(QString()), QString());
    // Quotes and apostrophes pass through unchanged, since they are legal inside element text.
    // Replacements are plain words, not XML entities, so a reader sees "-and-" and not "&".
    EXPECT_EQ(maps::ge_kml_del_notallowedchar(QStringLiteral("A & B <c> \"d\" 'e'")),
              QStringLiteral("A -and- B -rell-c-relj- \"d\" 'e'"));
}

TEST(kml_writer, header_and_one_point_per_station_with_a_position)
{
    const QByteArray file = maps::kml_points_file(stations);
    // Decoding with the same codec the header declares lets the expected texts be compared as
    // Unicode, line by line.
    const QString text = QTextCodec::codecForName("ISO-8859-2")->toUnicode(file);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 28);
    EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>"));
    EXPECT_EQ(lines[2], QStringLiteral(" <Document>"));
    EXPECT_EQ(lines[3], QStringLiteral("  <Style id= \"MA_Black\">"));
    EXPECT_EQ(lines[25], QStringLiteral("    <gx:labelVisibility>0</gx:labelVisibility>"));
    EXPECT_EQ(lines[27], QStringLiteral("  </Style>"));
    // The expected position comes from the same conversion with height 150 rather than from fixed
    // digits, so this checks order and formatting, not the accuracy of the transformation.
    const auto wgs = geodesy::foldrajzipont::eov_to_wgs(260000, 544000, 150);
    ASSERT_TRUE(wgs);
    // Indexes 0 to 27 hold the header and style; each placemark then takes seven lines, so the
    // first covers 28 to 34 and the second starts at 35. The name is expected without its outer
    // spaces, and lambda comes before fi because KML puts longitude first.
    const QStringList first = lines.mid(28, 7);
    EXPECT_EQ(first, (QStringList{QStringLiteral("  <Placemark>"), QStringLiteral("   <name>Győr -and- -rell-Ménfő-relj-</name>"),
                                  QStringLiteral("   <description>Győr, Fő utca, 1</description>"), QStringLiteral("   <Point>"),
                                  QStringLiteral("    <coordinates>%1,%2</coordinates>")
                                      .arg(QString::number(wgs->lambda, 'f', 8), QString::number(wgs->fi, 'f', 8)),
                                  QStringLiteral("   </Point>"), QStringLiteral("  </Placemark>")}));
    // Third line of the second placemark (35 + 2): a station with an empty address gets this fixed
    // description.
    EXPECT_EQ(lines[37], QStringLiteral("   <description>Fix bázisállomás</description>"));
    EXPECT_EQ(text.count(QStringLiteral("<Placemark>")), 2) << "the station without EOV y is left out";
    EXPECT_TRUE(text.endsWith(QStringLiteral(" </Document>\r\n</kml>\r\n")));
    // In UTF-8 the letter would be the two bytes C5 91, so this fails if the text is encoded
    // differently from its declaration.
    EXPECT_TRUE(file.contains("\xf5")) << "ő is one ISO-8859-2 byte";
}

TEST(kml_writer, gdal_reads_one_point_per_station)
{
    if (!qaltin::testing::have_program(QStringLiteral("ogrinfo")) || !qaltin::testing::have_program(QStringLiteral("xmllint")))
        GTEST_SKIP() << "ogrinfo (gdal-bin) or xmllint (libxml2-utils) is not installed";
    temp_dir dir;
    const QString path = dir.file(QStringLiteral("allomasok.kml"));
    ASSERT_EQ(maps::ge_make_kml_from_dbf(path, stations, QStringLiteral("SiteOnly")), 1);
    // GDAL's reader refuses the ISO-8859-2 declaration: xmllint turns the file into UTF-8.
    QByteArray utf8;
    ASSERT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"), path}, &utf8), 0);
    const QString converted = dir.file(QStringLiteral("allomasok_utf8.kml"));
    QFile f(converted);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(utf8);
    // Closing flushes QFile's buffer, so ogrinfo, a separate process, sees the whole file.
    f.close();
    QByteArray out;
    ASSERT_EQ(qaltin::testing::run_program(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), converted}, &out), 0)
        << out.toStdString();
    const QString info = QString::fromUtf8(out);
    EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: 2"))) << str(info);
    EXPECT_TRUE(info.contains(QStringLiteral("Name (String) = Győr -and- -rell-Ménfő-relj-"))) << str(info);
    EXPECT_TRUE(info.contains(QStringLiteral("Name (String) = Kékestető"))) << str(info);
    EXPECT_EQ(info.count(QStringLiteral("POINT (")), 2) << str(info);
}

TEST(kml_writer, no_station_writes_no_file_and_an_unwritable_place_says_so)
{
    temp_dir dir;
    ui::message_recorder rec;
    const QString none = dir.file(QStringLiteral("ures.kml"));
    // Result codes seen in these tests: 1 for a written file, 0 for nothing to write, -110 for a
    // file that could not be created. An empty list is not an error, hence no message.
    EXPECT_EQ(maps::ge_make_kml_from_dbf(none, {}, QStringLiteral("SiteOnly")), 0);
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_TRUE(rec.messages().isEmpty());

    // The parent directories do not exist, and the writer is expected to report that rather than
    // create them.
    const QString nowhere = dir.file(QStringLiteral("nincs/ilyen/hely.kml"));
    EXPECT_EQ(maps::ge_make_kml_from_dbf(nowhere, stations, QStringLiteral("SiteOnly")), -110);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Sikertelen volt a kml file létrehozása!\r\n")
                                                  + QDir::toNativeSeparators(nowhere)
                                                  + QStringLiteral("\r\nA fájl vagy a könyvtár nem létezik.")))
        << str(rec.messages()[0].text);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Info"));
}

// A file that cannot be finished keeps the older one of its name whole and leaves nothing
// beside it: a name taken by a directory, a leftover of a killed run in the way.
TEST(kml_writer, an_older_file_stays_until_the_new_one_takes_its_name)
{
    temp_dir dir;
    ui::message_recorder rec;
    const QString file = dir.file(QStringLiteral("allomasok.kml"));
    ASSERT_TRUE(qaltin::testing::write_file(file, "regi"));
    // The new content goes through this ".part" name, so a stale one must be overwritten and be
    // gone after success.
    ASSERT_TRUE(qaltin::testing::write_file(file + QStringLiteral(".part"), "felbehagyott"));
    EXPECT_EQ(maps::write_kml_file(file, "uj tartalom"), 1);
    EXPECT_EQ(qaltin::testing::read_file(file), QByteArray("uj tartalom"));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".part")));
    EXPECT_TRUE(rec.messages().isEmpty());

    const QString taken = dir.file(QStringLiteral("konyvtar.kml"));
    // The subdirectory makes the target a non-empty directory, which a file cannot replace.
    ASSERT_TRUE(QDir().mkpath(taken + QStringLiteral("/benne")));
    EXPECT_EQ(maps::write_kml_file(taken, "uj tartalom"), -110);
    // The recorder is shared with the successful write above, which added nothing, so this one
    // message belongs to the failure.
    ASSERT_EQ(rec.messages().size(), 1);
    const QStringList lines = rec.messages()[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Sikertelen volt a kml file létrehozása!"));
    EXPECT_EQ(lines[1], QDir::toNativeSeparators(taken));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("A megadott név egy könyvtáré"))) << lines[2].toStdString();
    EXPECT_TRUE(QFileInfo(taken).isDir());
    // QDir::Files leaves the directory itself out, and Hidden would reveal a dot-named temporary,
    // so a single entry proves the failed write left no partial file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("allomasok.kml")});
}

}  // namespace
