// The floppy exchange lines: what the writers put into each column, which lines the reader
// takes, and how it reads the older layouts and the value rules.

#include "oldreg/vhfuhf/exchange/dat_format.h"
#include "oldreg/vhfuhf/exchange/floppy_run.h"

#include "common/test_support.h"
#include "platform/text/text.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::oldreg;

namespace {

// Converts to code page 852 unless told otherwise. A refused row fails the expectation and gives
// an empty line, so the caller's comparisons fail too instead of reading a missing value.
QByteArray line_of(dat_file f, const QVariantMap& row, bool to_852 = true)
{
    const result<QByteArray> l = write_dat_line(f, row, to_852);
    EXPECT_TRUE(l) << l.error().toStdString();
    return l ? *l : QByteArray();
}

// The record's columns from 1, as the format counts them: a written line stands 2 further right.
QByteArray col(const QByteArray& line, int from, int width)
{
    // Column 1 is index 0 of the record, and the mark ":2" moves it to index 2, hence from + 1.
    // col(pa, 1, 4) reads indexes 2 to 5.
    return line.mid(from + 1, width);
}

}  // namespace

TEST(dat_lines, every_file_writes_its_length_and_its_column_forms)
{
    const struct {
        dat_file file;
        int length;
    } lengths[] = {{dat_file::upa, 380}, {dat_file::uen, 327}, {dat_file::ual, 927}, {dat_file::ufr, 62}, {dat_file::uto, 176}};
    // An empty row still has the full length, mark included: missing fields are filled in, never
    // left out.
    for (const auto& c : lengths) {
        const QByteArray l = line_of(c.file, {});
        EXPECT_EQ(l.size(), c.length) << dat_info(c.file).name.toStdString();
        EXPECT_TRUE(l.startsWith(":2")) << dat_info(c.file).name.toStdString();
    }

    const QByteArray pa = line_of(dat_file::upa, {{"pekod", "   7"}, {"nev1", "X"}, {"lev_hely", "Győr"},
                                                  {"pvalt_dat", QDate(1999, 3, 5)}, {"pvalt_uid", 2}});
    EXPECT_EQ(col(pa, 1, 4), "   7");
    EXPECT_EQ(col(pa, 35, 40), "X" + QByteArray(39, ' '));
    // Each letter takes one byte, ő being 8b, so the name fits four columns; in UTF-8 it would
    // need five.
    EXPECT_EQ(col(pa, 124, 4), QByteArray("\x47\x79\x8b\x72", 4)) << "Győr in code page 852";
    EXPECT_EQ(col(pa, 366, 8), "05/03/99");
    EXPECT_EQ(col(pa, 374, 5), "    2");

    const QByteArray en = line_of(dat_file::uen, {});
    EXPECT_EQ(col(en, 36, 8), QByteArray(8, ' ')) << "an empty date";
    EXPECT_EQ(col(en, 45, 5), "    0") << "N5 zero";
    EXPECT_EQ(col(en, 110, 10), "       0.0") << "N10.1 zero";

    const QByteArray al = line_of(dat_file::ual, {{"pado", -99.9}, {"besugarzo", true}, {"dszcsill", 0.0},
                                                  {"foerp2", -3.46}, {"fbekod4", "  12"}, {"fbakod4", "  3"}});
    EXPECT_EQ(col(al, 27, 1), "1");
    // -99.9 fills the five columns exactly; -100.0 would need six.
    EXPECT_EQ(col(al, 147, 5), "-99.9");
    EXPECT_EQ(col(al, 191, 4), " 0.0") << "N4.1 zero";
    EXPECT_EQ(col(al, 163, 5), "  0.0") << "N5.1 zero";
    // -3.46 is rounded to one decimal and set to the right of its five columns.
    EXPECT_EQ(col(al, 311 + 6, 5), " -3.5") << "the second main direction's ERP, rounded";
    EXPECT_EQ(col(al, 713 + 90, 4), "  12");
    EXPECT_EQ(col(al, 713 + 97, 3), "  3");

    const QByteArray fr = line_of(dat_file::ufr, {{"aekod", "   7"}, {"aeszam", "12/2001"}, {"ahkod", "  1"},
                                                  {"aakod", "  2"}, {"afr", 151.0125}, {"vfr", 0.0}, {"frhj", "A"}});
    // The whole line adds up to 62: the mark 2, the codes 4 + 14 + 3 + 3 = 24, two frequencies of
    // 11, frhj 1, an empty date of 8 and a zero number of 5.
    EXPECT_EQ(fr, ":2   712/2001         1  2  151.01250    0.00000A            0");
}

TEST(dat_lines, the_852_option_and_a_character_the_tables_cannot_hold)
{
    const QVariantMap row{{"nev1", QString::fromUtf8("őŐôÔű")}};
    // The conversion folds ô onto ő and Ô onto Ő, so both pairs come out as 8b and 8a. Without it
    // the bytes are those of code page 1250, where the four letters stay apart. ű is fb either
    // way.
    EXPECT_EQ(col(line_of(dat_file::upa, row, true), 35, 5), QByteArray("\x8b\x8a\x8b\x8a\xfb"));
    EXPECT_EQ(col(line_of(dat_file::upa, row, false), 35, 5), QByteArray("\xf5\xd5\xf4\xd4\xfb"));
    // ufr and uto are never converted; their texts are codes.
    const result<QByteArray> bad = write_dat_line(dat_file::ual, {{"varos", QString::fromUtf8("Łódź ☃")}}, true);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().contains(QStringLiteral("„varos”"))) << bad.error().toStdString();
    // A number too wide for its columns is refused in the same way: cutting it or letting it run
    // over would spoil the value or shift every later column.
    const result<QByteArray> wide = write_dat_line(dat_file::ual, {{"eovx", 1234567.0}}, true);
    ASSERT_FALSE(wide);
    EXPECT_TRUE(wide.error().contains(QStringLiteral("„eovx”")));
}

TEST(dat_lines, iconv_reads_the_written_names_as_typed)
{
    if (!qaltin::testing::have_program(QStringLiteral("iconv")))
        GTEST_SKIP() << "iconv is not installed";
    qaltin::testing::temp_dir dir;
    // Exactly 40 characters, the full width of nev1, so a letter lost or doubled in conversion
    // would show at the end.
    const QString typed = QString::fromUtf8("Győri Ödön Úrhatóság ÁÉÍÓÖŐÚÜŰ áéíóöőúüű");
    const QString path = dir.file(QStringLiteral("upa.dat"));
    ASSERT_TRUE(qaltin::testing::write_file(path, line_of(dat_file::upa, {{"nev1", typed}})));
    QByteArray out;
    ASSERT_EQ(qaltin::testing::run_program(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP852"), QStringLiteral("-t"),
                                                             QStringLiteral("UTF-8"), path},
                                   &out),
              0);
    // Decoded before cutting, because accented letters take two bytes in UTF-8. Index 36 is column
    // 35 behind the two characters of the mark.
    EXPECT_EQ(QString::fromUtf8(out).mid(36, 40).trimmed(), typed);
}

TEST(dat_lines, the_reader_takes_lines_by_their_length_and_mark)
{
    const auto blank_line = [](int n) { return QByteArray(n, ' '); };
    const auto filled = [](int n) { return QByteArray(n, '1'); };
    // n is the whole length, the two mark characters included.
    const auto marked = [](int n, char second = '2') {
        QByteArray l(n, '1');
        l[0] = ':';
        l[1] = second;
        return l;
    };
    // A marked line has the written length and an unmarked one is 2 shorter: 327 and 325 for uen,
    // 62 and 60 for ufr. Both files also take an older unmarked length, 324 and 56. A marked line
    // of the unmarked length is refused, and the second mark character may be other than 2. Blank
    // and empty lines are refused.
    const struct {
        dat_file file;
        QByteArray line;
        bool taken;
    } cases[] = {
        {dat_file::uen, filled(326), false},       {dat_file::uen, filled(324), true},
        {dat_file::uen, filled(325), true},        {dat_file::uen, marked(327), true},
        {dat_file::uen, marked(325), false},       {dat_file::uen, marked(327, 'x'), true},
        {dat_file::ufr, filled(56), true},         {dat_file::ufr, filled(58), false},
        {dat_file::ufr, filled(60), true},         {dat_file::ufr, marked(62), true},
        {dat_file::ufr, marked(60), false},        {dat_file::upa, blank_line(378), false},
        {dat_file::upa, QByteArray(), false},      {dat_file::upa, marked(380, '9'), true},
        {dat_file::upa, filled(400), false},       {dat_file::uto, filled(178), false},
        {dat_file::uto, filled(174), true},        {dat_file::ual, marked(927), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dat_line_accepted(c.file, c.line), c.taken) << dat_info(c.file).name.toStdString() << " " << c.line.size() << " "
                                                               << c.line.left(2).toStdString();
}

TEST(dat_lines, older_layouts_and_value_rules)
{
    // Old licence: felh_cel one character at 141, everything after one to the left.
    QByteArray old_en(324, ' ');
    old_en.replace(0, 4, "   7");
    // Index 140 is column 141. The single character leaves felh_ter starting at index 141, where
    // the newer layout still has the second character of felh_cel.
    old_en.replace(140, 1, "5");
    old_en.replace(141, 2, "34");
    // The last field ends the line: 319 + 5 = 324.
    old_en.replace(319, 5, "   42");
    QVariantMap en = parse_dat_line(dat_file::uen, dat_line_text(dat_file::uen, old_en, true));
    EXPECT_EQ(en.value("felh_cel").toDouble(), 5.0);
    EXPECT_EQ(en.value("felh_ter").toDouble(), 34.0);
    EXPECT_EQ(en.value("evalt_uid").toDouble(), 42.0);
    // Blank text comes back as the two spaces of its columns, not trimmed and not null.
    EXPECT_EQ(en.value("estatusz").toString(), QStringLiteral("  "));

    // Old frequency: 9-character frequencies; 60 unmarked and 62 marked read 11.
    QByteArray old_fr = QByteArray("   712/2001         1  1") + "151.01250" + "155.61250" + "A" + "01/07/01" + "    2";
    // 24 for the codes, 9 + 9 for the frequencies, 1, 8 and 5 make 56. The length is what tells
    // the old layout from the new, so a miscounted sample would test something else.
    ASSERT_EQ(old_fr.size(), 56);
    QVariantMap fr = parse_dat_line(dat_file::ufr, dat_line_text(dat_file::ufr, old_fr, true));
    EXPECT_DOUBLE_EQ(fr.value("afr").toDouble(), 151.0125);
    EXPECT_DOUBLE_EQ(fr.value("vfr").toDouble(), 155.6125);
    EXPECT_EQ(fr.value("frhj").toString(), QStringLiteral("A"));
    EXPECT_EQ(fr.value("fvalt_dat").toDate(), QDate(2001, 7, 1));
    EXPECT_EQ(fr.value("aakod").toString(), QStringLiteral("  1"));
    // Each frequency is two characters wider than above, so this line has 60, and 62 with a mark.
    const QByteArray new_fr = QByteArray("   712/2001         1  1") + "  151.01250" + "  155.61250" + "A" + "01/07/01" + "    2";
    // The three forms must read alike; ":Q" shows that the second mark character does not affect
    // the values.
    for (const QByteArray& l : QList<QByteArray>{new_fr, QByteArray(":2") + new_fr, QByteArray(":Q") + new_fr}) {
        ASSERT_TRUE(dat_line_accepted(dat_file::ufr, l));
        fr = parse_dat_line(dat_file::ufr, dat_line_text(dat_file::ufr, l, false));
        EXPECT_DOUBLE_EQ(fr.value("afr").toDouble(), 151.0125);
        EXPECT_EQ(fr.value("fvalt_uid").toDouble(), 2.0);
    }

    // Tower ERP -999 floored; a referenced station's "   0" empty, "0000" kept.
    QByteArray to = line_of(dat_file::uto, {});
    // Index 32 is the mark 2, the codes 24 and 6 more columns. Five characters replace five, so
    // the line keeps the length by which its layout is known.
    to.replace(2 + 24 + 6, 5, " -999");
    // The line goes to the parser with its mark still on, without dat_line_text; Latin-1 is enough
    // as the line is plain ASCII.
    EXPECT_DOUBLE_EQ(parse_dat_line(dat_file::uto, QString::fromLatin1(to)).value("erp1").toDouble(), -99.9);
    QByteArray al = line_of(dat_file::ual, {{"fbekod1", "   0"}, {"fbhkod1", "  0"}, {"fbekod2", "0000"}});
    // Index 148 is column 147, where pado stands. -200 is below what the column can hold with a
    // decimal and is read as -99.9.
    al.replace(2 + 146, 5, "-200.");
    const QVariantMap a = parse_dat_line(dat_file::ual, dat_line_text(dat_file::ual, al, true));
    // QString() compares equal to null and to empty text alike, so this does not tell which of
    // them the reader gives.
    EXPECT_EQ(a.value("fbekod1").toString(), QString());
    EXPECT_EQ(a.value("fbhkod1").toString(), QString());
    EXPECT_EQ(a.value("fbekod2").toString(), QStringLiteral("0000"));
    EXPECT_DOUBLE_EQ(a.value("pado").toDouble(), -99.9);
}

TEST(dat_lines, a_row_written_and_read_back_is_the_same)
{
    // The numbers have no more decimals than their columns keep, so writing loses nothing and they
    // can be compared directly.
    const QVariantMap row{{"aekod", "   7"}, {"aeszam", "12/2001"}, {"ahkod", "  1"}, {"aakod", "  3"},
                          {"varos", QString::fromUtf8("Tűzkő")}, {"besugarzo", true}, {"pado", 10.5},
                          {"uhido", QDate(1998, 6, 30)}, {"szerp5", -12.3}, {"fbeovy4", 650123.0}, {"avalt_uid", 2}};
    const QVariantMap back = parse_dat_line(dat_file::ual, dat_line_text(dat_file::ual, line_of(dat_file::ual, row), true));
    // Walks the written row, not the one read back, which also holds the fields that were left out
    // here.
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.value().typeId() == QMetaType::QString) {
            // The columns pad short text on the right, so those blanks are cut before comparing.
            // Leading blanks are part of a code such as "   7" and must survive.
            EXPECT_EQ(text::rtrim(back.value(it.key()).toString()), it.value().toString()) << it.key().toStdString();
        } else if (it.value().typeId() == QMetaType::QDate) {
            EXPECT_EQ(back.value(it.key()).toDate(), it.value().toDate()) << it.key().toStdString();
        } else if (it.value().typeId() == QMetaType::Bool) {
            EXPECT_EQ(back.value(it.key()).toBool(), it.value().toBool()) << it.key().toStdString();
        } else {
            EXPECT_DOUBLE_EQ(back.value(it.key()).toDouble(), it.value().toDouble()) << it.key().toStdString();
        }
    }
    // The line has no column for allomasid, so the key is absent altogether and the id cannot be
    // taken from the file.
    EXPECT_FALSE(back.contains("allomasid"));
}

TEST(dat_lines, two_digit_years_and_dates_that_are_none)
{
    // Years 51 and up fall in the 1900s and those up to 50 in the 2000s. 29/02/99 is therefore in
    // 1999, no leap year, and gives a null date, while 29/02/00 is valid. "1/1/2001" also has
    // eight characters but its slashes stand in the wrong places.
    const struct {
        const char* text;
        QDate date;
    } cases[] = {
        {"01/01/51", QDate(1951, 1, 1)}, {"31/12/50", QDate(2050, 12, 31)}, {"29/02/00", QDate(2000, 2, 29)},
        {"29/02/99", QDate()},           {"        ", QDate()},             {"1/1/2001", QDate()},
        {"aa/bb/cc", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_dat_date(QString::fromLatin1(c.text)), c.date) << c.text;
    // The century is lost in writing: 1950 would also become 50 and be read back as 2050.
    EXPECT_EQ(format_dat_date(QDate(2050, 12, 31)), QStringLiteral("31/12/50"));
}

TEST(dat_lines, export_patterns_codes_and_subdirectory_names)
{
    // An empty pattern takes everything, * takes any run, even an empty one, and ? exactly one
    // character. Leading blanks count, so "?1" does not fit "  1", but blanks at the end of the
    // value are ignored. In "1*1" the two ends need a character each, so a single "1" is not
    // enough. Case matters.
    const struct {
        const char* pattern;
        const char* value;
        bool match;
    } cases[] = {
        {"", "anything", true},           {"12/2001*", "12/2001", true}, {"12/2001*", "12/20011", true},
        {"12/2001*", "12/2002", false},   {"?1", "  1", false},          {"  ?", "  1", true},
        {"*", "", true},                  {"1*1", "1", false},           {"a*b*c", "axxbyyc", true},
        {"12/200?", "12/2001  ", true},   {"abc", "ABC", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dat_pattern_matches(QString::fromLatin1(c.pattern), QString::fromLatin1(c.value)), c.match)
            << c.pattern << " ~ " << c.value;
    EXPECT_EQ(normalised_partner_code(QStringLiteral("7")), QStringLiteral("   7"));
    // Blanks at the end are dropped before padding to four, so a code already padded is not pushed
    // out of its width.
    EXPECT_EQ(normalised_partner_code(QStringLiteral("   7 ")), QStringLiteral("   7"));
    // Blanks inside the codes become zeros: "   7" and "  1" give 0007 and 001, then an underscore
    // and the licence's id.
    EXPECT_EQ(licence_subdir_name(QStringLiteral("   7"), QStringLiteral("  1"), QStringLiteral("00012345")),
              QStringLiteral("0007001_00012345"));
    // "../" is first padded to four, giving 0 and three underscores; "/.." gives three more and
    // the separator a seventh. No dot or slash reaches the directory name.
    EXPECT_EQ(licence_subdir_name(QStringLiteral("../"), QStringLiteral("/.."), QStringLiteral("1")), QStringLiteral("0_______1"));
}
