// Workbooks written in both formats (and the older Excel 2.0 worksheet), read back by LibreOffice and walked record by record.

#include "common/file_english.h"
#include "common/xls_check.h"

#include "common/test_support.h"
#include "platform/text/text.h"
#include "platform/xls/workbook.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>

using namespace qaltin;
using qaltin::testing::temp_dir;
using qaltin::xls::format;
namespace check = qaltin::testing::xls_check;

namespace {

// Builds workbooks in memory, writes them as BIFF5, BIFF8 or BIFF2, and checks the bytes by
// walking their records and the content by letting LibreOffice open them. One small sample table
// serves the golden file, LibreOffice and BIFF2 tests; its expected texts, cell kinds and widths
// stand beside it and have to change with it. The format tests run once for each of BIFF5 and
// BIFF8, the refusal tests once for each row of a table of limits. The remaining tests look at the
// workbook's own conversions without writing a file, or at places that cannot be written.
const char* name_of(format kind)
{
    return kind == format::biff5 ? "biff5" : "biff8";
}

}  // namespace

namespace qaltin::xls {
// Test names and failures name the format.
void PrintTo(format kind, std::ostream* os)
{
    *os << name_of(kind);
}
}  // namespace qaltin::xls

namespace {

std::string str(const QString& s)
{
    return s.toStdString();
}

// The search window's export in small: field names as the header row, one row per record,
// with accents, blanks, empty values, a line break, quotes and characters outside 1250.
xls::workbook xfind_sample()
{
    // The parsed fields are dereferenced at once, so each declaration in this list has to be one
    // that parse_field_type accepts.
    QList<db::field_def> fields;
    for (auto [name, decl] : {std::pair{"afr", "N 11.5"}, {"orszag", "C 3"}, {"allomasnev", "C 30"},
                              {"eovx", "I"}, {"ubedate", "D"}, {"aktiv", "L"}, {"cim", "C 50"}})
        fields.append(*db::parse_field_type(QString::fromLatin1(name), QString::fromLatin1(decl)));
    xls::workbook book;
    // The header comes before the rows: it takes row 0, and its field types decide what kind of
    // cell each appended value becomes.
    book.set_header(fields);
    book.append_row({450.125, u"HU"_qs, u"Győr-Ménfőcsanak őŐűŰáéíóöü"_qs, 650123, QDate(2026, 12, 26), true,
                     u"Fő utca 1., \"A\" épület"_qs});
    // The empty string and the null date leave blank cells, while 0 and false are values and must
    // appear as cells. The leading and double spaces show whether blanks survive.
    book.append_row({-0.5, QString(), u"  két  szóköz"_qs, 0, QDate(), false, u"első sor\nmásodik sor"_qs});
    // 1 March 1900 is the first date after the 29 February 1900 that the spreadsheet counts
    // although it did not exist, so a serial one day off shows up here.
    book.append_row({QVariant(), u"ÁRV"_qs, u"ÉÍÓÖŐÚÜŰ"_qs, qlonglong(-12), QDate(1900, 3, 1), false,
                     u"Ж中 helyett"_qs});
    return book;
}

// What LibreOffice shows of it: the cells as text, and their kinds. It reads a logical as
// the formula TRUE() or FALSE() and shows it as 1 or 0.
QList<QStringList> xfind_csv(format kind)
{
    // The formats differ in one cell: code page 1250 has neither of the last row's two foreign
    // characters, and each becomes one question mark.
    return {
        {"afr", "orszag", "allomasnev", "eovx", "ubedate", "aktiv", "cim"},
        {"450.125", "HU", "Győr-Ménfőcsanak őŐűŰáéíóöü", "650123", "2026.12.26", "1", "Fő utca 1., \"A\" épület"},
        {"-0.5", "", "  két  szóköz", "0", "", "0", "első sor\nmásodik sor"},
        {"", "ÁRV", "ÉÍÓÖŐÚÜŰ", "-12", "1900.03.01", "0", kind == format::biff5 ? "?? helyett" : "Ж中 helyett"},
    };
}
// A letter gives the kind (s text, n number, d date, b logical), followed by the value except for
// texts; an empty string is a blank cell. The kinds are the same in each format, so they take no
// parameter.
const QList<QStringList> xfind_kinds{
    {"s", "s", "s", "s", "s", "s", "s"},
    {"n:450.125", "s", "s", "n:650123", "d:2026-12-26", "b:TRUE", "s"},
    {"n:-0.5", "", "s", "n:0", "", "b:FALSE", "s"},
    {"", "s", "s", "n:-12", "d:1900-03-01", "b:FALSE", "s"},
};
// The widths the header gives: the longer of the name and the field, plus one.
const QList<double> xfind_widths{12, 7, 31, 12, 11, 6, 51};

QString golden(format kind)
{
    return qaltin::testing::fixture(QStringLiteral("xls/xfind_%1.xls").arg(QLatin1String(name_of(kind))));
}

// An empty error means that every check of walk passed. Broken rules are appended one after the
// other, so a single failure message can report several of them.
struct structure {
    QList<check::record> records;
    QString error;
    int difat_sectors = 0;
};

// The compound file and the records of the stream, checked the way a strict reader would:
// the stream under its format's name, no record longer than the format allows, the sheet
// where the workbook's entry points, the code page of the format.
structure walk(const QString& path, format kind)
{
    structure got;
    const auto stream = check::read_stream(qaltin::testing::read_file(path),
                                           kind == format::biff5 ? u"Book"_qs : u"Workbook"_qs);
    got.error = stream.error;
    got.difat_sectors = stream.difat_sectors;
    // Without a readable stream there are no records to judge, and the checks below would only add
    // follow-up errors.
    if (!got.error.isEmpty())
        return got;
    got.records = check::records(stream.data, &got.error);
    const int limit = kind == format::biff5 ? 2080 : 8224;
    // Stays at -1 until the workbook's sheet entry has been read, so no record is taken for the
    // sheet before that.
    int sheet_at = -1;
    bool sheet_bof = false;
    for (const auto& r : got.records) {
        if (r.body.size() > limit)
            got.error += QStringLiteral("record %1 of %2 bytes; ").arg(r.type, 4, 16).arg(r.body.size());
        // Record 0x0042 holds the code page: 1250 for the 8-bit texts of BIFF5, 1200, which stands
        // for UTF-16, in BIFF8.
        if (r.type == 0x0042 && qFromLittleEndian<quint16>(r.body.constData()) != (kind == format::biff5 ? 1250 : 1200))
            got.error += u"code page "_qs + QString::number(qFromLittleEndian<quint16>(r.body.constData())) + u"; ";
        // Record 0x0085 is the workbook's entry for the sheet, and its first four bytes are the
        // stream offset where the sheet begins. One pass is enough because the entry precedes the
        // sheet; in the reverse order sheet_bof stays false and is reported.
        if (r.type == 0x0085)
            sheet_at = int(qFromLittleEndian<quint32>(r.body.constData()));
        // A BOF record is 0x0809, and 0x0010 in its second field marks a worksheet. Comparing
        // offsets proves that the entry points exactly at the start of that record and not
        // somewhere inside another.
        if (r.offset == sheet_at)
            sheet_bof = r.type == 0x0809 && qFromLittleEndian<quint16>(r.body.constData() + 2) == 0x0010;
    }
    const quint16 version = kind == format::biff5 ? 0x0500 : 0x0600;
    // Emptiness is tested first, since first() may not be called on an empty list. The first field
    // of the BOF is the format's version.
    if (got.records.isEmpty() || got.records.first().type != 0x0809 ||
        qFromLittleEndian<quint16>(got.records.first().body.constData()) != version)
        got.error += u"no workbook BOF of the format; "_qs;
    if (!sheet_bof)
        got.error += u"the sheet entry does not point at the sheet's BOF; "_qs;
    if (got.records.isEmpty() || got.records.last().type != 0x000A)
        got.error += u"the stream does not end with EOF; "_qs;
    return got;
}

// The test framework builds a new fixture for each test and format, so each run has its own
// directory and cannot meet a file written by another.
class xls_format : public ::testing::TestWithParam<format> {
protected:
    temp_dir dir;
};

TEST_P(xls_format, libreoffice_reads_the_table_export)
{
    // Skips before writing anything, as every check of this test needs LibreOffice.
    if (const QString why = check::missing_libreoffice(); !why.isEmpty())
        GTEST_SKIP() << str(why);
    // The sample sets no sheet name, so this file's base name becomes the sheet's name, and the
    // name expected below has to follow any change here.
    const QString path = dir.file(QStringLiteral("data_from_xfind.xls"));
    const outcome ok = xfind_sample().write(path, GetParam());
    ASSERT_TRUE(ok.ok()) << str(ok.error());

    const auto views = check::open_with_libreoffice({path}, dir.path());
    const auto& v = views[0];
    ASSERT_TRUE(v.error.isEmpty()) << str(v.error);
    EXPECT_EQ(v.name, u"data_from_xfind"_qs);  // the sheet is named after the file
    ASSERT_EQ(v.csv.size(), xfind_csv(GetParam()).size());
    for (int r = 0; r < v.csv.size(); ++r) {
        EXPECT_EQ(v.csv[r], xfind_csv(GetParam())[r]) << "row " << r;
        // Just the table's seven columns are compared; whatever LibreOffice reports to the right
        // of them does not count.
        EXPECT_EQ(v.cells[r].mid(0, 7), xfind_kinds[r]) << "row " << r;
    }
    // Widths in LibreOffice's unit; their proportions are the ones set.
    ASSERT_GE(v.column_widths.size(), xfind_widths.size());
    // Each width is divided by that of column 2, the widest but one, so the unit cancels out:
    // column 0 should give 12 / 31, about 0.39, within 0.03.
    for (int c = 0; c < xfind_widths.size(); ++c)
        EXPECT_NEAR(v.column_widths[c] / v.column_widths[2], xfind_widths[c] / xfind_widths[2], 0.03) << "column " << c;
}

TEST_P(xls_format, table_export_matches_its_golden_file)
{
    const QString path = dir.file(QStringLiteral("data_from_xfind.xls"));
    const outcome ok = xfind_sample().write(path, GetParam());
    ASSERT_TRUE(ok.ok()) << str(ok.error());
    if (qEnvironmentVariableIsSet("QALTIN_UPDATE_GOLDEN")) {
        // QFile::copy does not overwrite, so the old golden file has to go first. After an update
        // the comparison below matches by itself.
        QFile::remove(golden(GetParam()));
        ASSERT_TRUE(QFile::copy(path, golden(GetParam())));
    }
    // A comparison byte for byte works only while the writer puts nothing into the file that
    // changes from run to run, such as the time of writing.
    EXPECT_EQ(qaltin::testing::read_file(path), qaltin::testing::read_file(golden(GetParam())))
        << "regenerate with QALTIN_UPDATE_GOLDEN=1 after checking the file with LibreOffice";

    const structure s = walk(path, GetParam());
    EXPECT_TRUE(s.error.isEmpty()) << str(s.error);
    // That is 5632 bytes. A compound file keeps streams under 4096 bytes in a separate mini
    // stream, so a stream padded to 4096 can lie in ordinary sectors.
    EXPECT_EQ(QFileInfo(path).size(), 512 + 4096 + 512 + 512) << "header, stream padded to 4096, directory, FAT";
}

// A full sheet: 65536 rows, distinct texts past the first 16384 rows (Excel 5's own limit)
// and texts of the longest length, so that the string table runs through many CONTINUE
// records with strings split across them, and the FAT needs DIFAT sectors.
TEST_P(xls_format, full_sheet_reads_back_in_libreoffice_to_the_last_row)
{
    const format kind = GetParam();
    const int long_text = kind == format::biff5 ? xls::max_text_biff5 : xls::max_text_biff8;
    // Row and column are both in the text, so no two cells share one and the string table cannot
    // merge any of them.
    auto text = [kind](int r, int c) {
        // Every 7th text needs UTF-16 in Excel 97, where records then split 2-byte characters.
        return QStringLiteral("%1. sor %2. oszlop ő%3").arg(r).arg(c).arg(kind == format::biff8 && (r + c) % 7 == 0 ? u"Ж" : u"");
    };
    xls::workbook book(QStringLiteral("állomások"));
    // 16384 rows in BIFF5 and 65536 in BIFF8, so the last row index is 16383 or 65535.
    const int rows = xls::max_rows_of(kind);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 8; ++c)
            book.set_text(r, c, text(r, c));
        book.set_number(r, 8, r * 0.5);
    }
    // The x at the end shows that the last character was not cut off. In BIFF8 the text takes two
    // bytes a character, far more than the 8224 bytes of one record, so it must be split.
    const QString longest = QString(long_text - 1, QChar(0x0171)) + u'x';  // ű…x
    // In the last possible column, which makes row 3 the widest of the sheet.
    book.set_text(3, xls::max_columns - 1, longest);
    const QString path = dir.file(QStringLiteral("teljes.xls"));
    const outcome ok = book.write(path, kind);
    ASSERT_TRUE(ok.ok()) << str(ok.error());

    const structure s = walk(path, kind);
    ASSERT_TRUE(s.error.isEmpty()) << str(s.error);
    // Only Excel 97's full sheet is large enough for the compound file's extra FAT list.
    if (kind == format::biff8) {
        // The header has room for 109 FAT sectors, and each of those maps 128 sectors of 512
        // bytes. That covers about 7 MB; a larger file has to list further FAT sectors in DIFAT
        // sectors.
        EXPECT_GT(s.difat_sectors, 0);
        QString error;
        const QStringList sst = check::shared_strings(s.records, &error);
        EXPECT_TRUE(error.isEmpty()) << str(error);
        // 65536 rows of 8 distinct texts and the longest one make 524289 strings.
        ASSERT_EQ(sst.size(), rows * 8 + 1);
        EXPECT_EQ(sst[0], text(0, 0));
        EXPECT_EQ(sst[3 * 8 + 7], text(3, 7));
        // The longest text was set last of all but stands at index 32, so the table follows the
        // order of the cells in the sheet, not the order of the set_text calls.
        EXPECT_EQ(sst[3 * 8 + 8], longest);  // first used after row 3's other texts
        EXPECT_EQ(sst.last(), text(rows - 1, 7));
        // Past row 3 each index is shifted by one for the longest text: i = 10 is string 240011,
        // the text of row 30001, column 2.
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(sst[i + 30000 * 8 + 1], text(30000 + i / 8, i % 8)) << i;
    }

    // The skip comes this late so that the record checks above also run where LibreOffice is
    // absent.
    if (const QString why = check::missing_libreoffice(); !why.isEmpty())
        GTEST_SKIP() << str(why);
    const auto views = check::open_with_libreoffice({path}, dir.path(), false);
    const auto& v = views[0];
    ASSERT_TRUE(v.error.isEmpty()) << str(v.error);
    ASSERT_EQ(v.csv.size(), rows);
    // 16383 and 16384 lie on either side of the BIFF5 limit. In BIFF5 the rows from 16384 on are
    // passed over, and its last row, 16383, is still checked.
    for (int r : {0, 3, 16383, 16384, 40000, xls::max_rows - 1}) {
        if (r >= rows)
            continue;
        ASSERT_EQ(v.csv[r].size(), xls::max_columns) << r;  // every row as wide as the widest
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(v.csv[r][c], text(r, c)) << r << "," << c;
        // QString::number gives six significant digits by default, which is just enough for the
        // largest value, 32767.5.
        EXPECT_EQ(v.csv[r][8], QString::number(r * 0.5)) << r;
        EXPECT_EQ(v.csv[r].last(), r == 3 ? longest : QString()) << r;
    }
}

INSTANTIATE_TEST_SUITE_P(xls, xls_format, ::testing::Values(format::biff5, format::biff8),
                         [](const auto& info) { return std::string(name_of(info.param)); });

// One row of the table. The function fill receives a sheet that already has a text in A1, and it
// may add cells or put another workbook in its place.
struct refusal {
    const char* name;
    std::function<void(xls::workbook&)> fill;
    format kind;
    const char* error;  // a part of the message; nullptr when the file is written
};

// LibreOffice shows the sheet under its name, and every text and number cell as the
// workbook holds it (texts of Excel 5 after the trip through code page 1250).
void expect_libreoffice_shows(const xls::workbook& book, const QString& path, format kind, const QString& work_dir)
{
    // The caller has already checked that the write succeeded, so a missing LibreOffice is only
    // noted in the output and the test does not count as skipped.
    if (const QString why = check::missing_libreoffice(); !why.isEmpty()) {
        std::cout << "not read back: " << str(why) << '\n';
        return;
    }
    const auto views = check::open_with_libreoffice({path}, work_dir);
    const auto& v = views[0];
    ASSERT_TRUE(v.error.isEmpty()) << str(v.error);
    EXPECT_EQ(v.name, book.sheet_name());
    ASSERT_EQ(v.csv.size(), book.row_count());
    for (int r = 0; r < book.row_count(); ++r) {
        // Rows can differ in length, so each is walked to its own end.
        for (int c = 0; c < int(book.rows()[r].size()); ++c) {
            const auto& cell = book.rows()[r][c];
            QString want;
            // A text cell holds an index into texts(). For BIFF5 the expected text goes through
            // code page 1250 and back, so a character lost on the way is expected as its
            // replacement.
            if (const auto* t = std::get_if<xls::text_ref>(&cell))
                want = kind == format::biff5 ? text::decode(text::encode(book.texts()[t->index], 1250), 1250)
                                             : book.texts()[t->index];
            else if (const auto* n = std::get_if<double>(&cell))
                want = QString::number(*n);
            else
                continue;
            // Stops before the next line would index past the end of a row that came back too
            // short.
            ASSERT_LT(c, v.csv[r].size());
            EXPECT_EQ(v.csv[r][c], want) << str(xls::cell_name(r, c));
        }
    }
}

void PrintTo(const refusal& c, std::ostream* os)
{
    *os << c.name;
}

// The directory is new for each case, so the listing at the end of the test sees nothing but that
// case's files.
class xls_refusal : public ::testing::TestWithParam<refusal> {
protected:
    temp_dir dir;
};

// What a format cannot hold is refused with the cell named, and the file that was there
// stays as it was.
TEST_P(xls_refusal, refuses_what_the_format_cannot_hold_and_libreoffice_reads_the_rest)
{
    const refusal& c = GetParam();
    const QString path = dir.file(QStringLiteral("regi.xls"));
    // The earlier content is there so that a refused write can be shown to have left it alone.
    ASSERT_TRUE(qaltin::testing::write_file(path, "korábbi tartalom"));
    xls::workbook book(QStringLiteral("lap"));
    book.set_text(0, 0, QStringLiteral("fejléc"));
    // Nothing is checked right after fill: a cell that a setter cannot accept has to be remembered
    // by the workbook and come out as the error of write.
    c.fill(book);
    const outcome ok = book.write(path, c.kind);
    if (!c.error) {
        ASSERT_TRUE(ok.ok()) << str(ok.error());
        expect_libreoffice_shows(book, path, c.kind, dir.path());
        return;
    }
    ASSERT_FALSE(ok.ok());
    EXPECT_TRUE(ok.error().contains(QString::fromUtf8(c.error))) << str(ok.error());
    EXPECT_TRUE(ok.error().contains(path)) << str(ok.error());
    EXPECT_EQ(qaltin::testing::read_file(path), QByteArray("korábbi tartalom"));
    // The listing also proves that a refused write leaves no temporary or half-written file beside
    // the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"regi.xls"_qs});
}

// The letters used with it take one byte each in code page 1250, so n is also the length in bytes
// that BIFF5 has to hold.
const QString text_of(int n, QChar c = u'a')
{
    return QString(n, c);
}

// The same one-cell sheet under another name.
std::function<void(xls::workbook&)> renamed(const QString& sheet)
{
    // The sheet name is given at construction, so the whole workbook is replaced and its one text
    // set again. The name is captured by value because the function runs long after renamed has
    // returned.
    return [sheet](xls::workbook& b) {
        b = xls::workbook(sheet);
        b.set_text(0, 0, QStringLiteral("fejléc"));
    };
}

// Many limits come as a pair, the last value that fits and the first that does not. Calls count
// from 0 and messages from 1: column 256 is reported as the 257th, row -1 as row 0, and the cell
// at (2, 27) is AB3.
INSTANTIATE_TEST_SUITE_P(
    xls, xls_refusal,
    ::testing::Values(
        refusal{"row_past_the_last", [](auto& b) { b.set_number(xls::max_rows, 0, 1); }, format::biff8, "65536 sort"},
        refusal{"last_row", [](auto& b) { b.set_number(xls::max_rows - 1, 0, 1); }, format::biff8, nullptr},
        refusal{"excel5_last_row", [](auto& b) { b.set_number(xls::max_rows_biff5 - 1, 0, 1); }, format::biff5, nullptr},
        refusal{"excel5_row_past_its_last", [](auto& b) { b.set_number(xls::max_rows_biff5, 0, 1); }, format::biff5,
                "legfeljebb 16384 sort tartalmazhat; a tábla 16385 sort adna"},
        refusal{"excel2_row_past_its_last",
                [](auto& b) {
                    // Row 0 already holds a text, so 16384 appended rows make 16385, one more than
                    // fits.
                    for (int r = 1; r <= xls::max_rows_biff5; ++r)
                        b.append_row({r});
                },
                format::biff2, "Excel 2.0 formátum munkalapja legfeljebb 16384 sort"},
        refusal{"column_past_the_last", [](auto& b) { b.set_text(1, xls::max_columns, u"x"_qs); }, format::biff5,
                "257. oszlopa"},
        refusal{"negative_row", [](auto& b) { b.set_logical(-1, 0, true); }, format::biff8, "0. sor"},
        refusal{"width_past_the_last_column", [](auto& b) { b.set_column_width(256, 10); }, format::biff8,
                "257. oszlop"},
        refusal{"append_past_the_last_row",
                [](auto& b) {
                    // The last append would land on index 65536, which the message calls row
                    // 65537.
                    for (int r = 1; r <= xls::max_rows; ++r)
                        b.append_row({r});
                },
                format::biff8, "65537. sor"},
        refusal{"text_of_256_bytes_in_excel5", [](auto& b) { b.set_text(6, 1, text_of(200, u'ő') + text_of(56)); },
                format::biff5, "B7 cella szövege 256 karakter"},
        refusal{"text_of_255_bytes_in_excel5", [](auto& b) { b.set_text(6, 1, text_of(200, u'ő') + text_of(55)); },
                format::biff5, nullptr},
        refusal{"text_of_256_in_excel97", [](auto& b) { b.set_text(6, 1, text_of(256, u'ő')); }, format::biff8, nullptr},
        refusal{"text_of_32768_in_excel97", [](auto& b) { b.set_text(2, 27, text_of(32768)); }, format::biff8,
                "AB3 cella szövege 32768 karakter"},
        refusal{"overwritten_long_text", [](auto& b) {
                    // 300 characters are too long for BIFF5, but the next call replaces them: what
                    // counts is the text the cell holds when the file is written.
                    b.set_text(1, 1, text_of(300));
                    b.set_text(1, 1, u"rövid"_qs);
                }, format::biff5, nullptr},
        refusal{"not_a_number", [](auto& b) { b.set_number(1, 2, std::nan("")); }, format::biff8,
                "C2 cellába szánt érték nem véges"},
        refusal{"infinity", [](auto& b) { b.set(1, 2, std::numeric_limits<double>::infinity()); }, format::biff5,
                "C2 cellába"},
        refusal{"date_before_1900", [](auto& b) { b.set_date(4, 0, QDate(1899, 12, 31)); }, format::biff8,
                "A5 cellába szánt dátum (1899.12.31) 1900 előtti"},
        refusal{"time_stamp", [](auto& b) { b.set(1, 0, QDateTime(QDate(2026, 1, 2), QTime(3, 4))); }, format::biff8,
                "A2 cellába szánt érték típusa (QDateTime)"},
        refusal{"sheet_name_with_slash", renamed(u"a/b"_qs), format::biff8, "'/' karakter"},
        refusal{"sheet_name_too_long", renamed(text_of(32)), format::biff8,
                "legfeljebb 31 karakter"},
        refusal{"sheet_name_of_31", renamed(text_of(31, u'ű')), format::biff5, nullptr},
        refusal{"sheet_name_quoted", renamed(u"'lap'"_qs), format::biff8, "aposztróffal"},
        refusal{"sheet_name_outside_1250", renamed(u"лист"_qs), format::biff5,
                "1250-es kódlapján"},
        refusal{"sheet_name_outside_1250_in_excel97", renamed(u"лист"_qs), format::biff8,
                nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Values as the work table gives them back: dates as ISO text, logicals as 0/1, numbers
// possibly as text; under a header each becomes a cell of its field's type.
// Excel 5 and Excel 2.0 keep texts in code page 1250: what it cannot hold becomes '?', and the
// workbook tells which characters, each once, so that the caller's message can name them.
TEST(xls_workbook, tells_the_characters_code_page_1250_cannot_hold)
{
    xls::workbook book;
    book.set_text(0, 0, QStringLiteral("Ellenállás 50 Ω, ő ű"));
    book.set_text(1, 0, QStringLiteral("Ω és € és \u0416"));
    book.set_text(2, 0, QString::fromUcs4(U"\U0001F4E1 antenna"));
    // The omega occurs in two texts and is listed once, the euro sign is in code page 1250 and is
    // not listed, and the rest follow in order of first appearance. The antenna sign is a
    // surrogate pair in a QString but must come back as one character.
    EXPECT_EQ(book.replaced_characters(format::biff5), QString::fromUcs4(U"Ω\u0416\U0001F4E1"));
    EXPECT_EQ(book.replaced_characters(format::biff2), book.replaced_characters(format::biff5));
    EXPECT_EQ(book.replaced_characters(format::biff8), QString()) << "Excel 97 keeps every character";
    xls::workbook plain;
    plain.set_text(0, 0, QStringLiteral("Árvíztűrő tükörfúrógép"));
    EXPECT_EQ(plain.replaced_characters(format::biff5), QString());
}

TEST(xls_workbook, header_reads_stored_values_as_their_field_types)
{
    // The cell kind follows the declared field, not the type of the stored value: the text 450.125
    // under N becomes a number, and the integer 1 under L a logical. An integer field gives a
    // double.
    const struct {
        const char* decl;
        QVariant stored;
        xls::cell_value want;
    } cases[] = {
        {"D", u"2026-12-26"_qs, QDate(2026, 12, 26)},
        {"D", QVariant(), std::monostate{}},
        {"L", 1, true},
        {"L", qlonglong(0), false},
        {"N 11.5", u"450.125"_qs, 450.125},
        {"I", qlonglong(-7), -7.0},
        {"C 10", u"Győr"_qs, xls::text_ref{1}},  // text 0 is the header's name
        {"C 10", QString(), std::monostate{}},
    };
    for (const auto& c : cases) {
        xls::workbook book;
        book.set_header({*db::parse_field_type(u"mezo"_qs, QString::fromLatin1(c.decl))});
        book.append_row({c.stored});
        ASSERT_EQ(book.row_count(), 2);
        const auto& row = book.rows()[1];
        // A row may hold no cell at all when its value is empty, and that counts as blank here.
        const xls::cell_value got = row.empty() ? xls::cell_value{} : row[0];
        // The kinds must agree first; after that a text is compared by what its reference leads
        // to, the other kinds by value.
        ASSERT_EQ(got.index(), c.want.index()) << c.decl << " " << str(c.stored.toString());
        if (const auto* t = std::get_if<xls::text_ref>(&got))
            EXPECT_EQ(book.texts()[t->index], c.stored.toString());
        else
            EXPECT_TRUE(got == c.want) << c.decl << " " << str(c.stored.toString());
    }
}

TEST(xls_workbook, unwritable_place_is_an_error)
{
    // Each place that takes no workbook, with the Hungarian sentence that says why.
    temp_dir dir;
    const struct {
        const char* what;
        QString path;
        const char* reason;
    } cases[] = {
        {"a directory that is missing", dir.file(QStringLiteral("nincs/ilyen/konyvtar.xls")), "A fájl vagy a könyvtár nem létezik."},
        {"a name that is a directory", dir.path(), "A megadott név egy könyvtáré, nem fájlé."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const outcome ok = xfind_sample().write(c.path, format::biff8);
        ASSERT_FALSE(ok.ok());
        EXPECT_TRUE(ok.error().startsWith(u"A(z) " + c.path + u" munkafüzet nem hozható létre")) << str(ok.error());
        EXPECT_TRUE(ok.error().endsWith(QString::fromUtf8(c.reason))) << str(ok.error());
        // The reason must be in Hungarian throughout, so an English message passed on from the
        // file layer would fail here.
        EXPECT_FALSE(qaltin::testing::has_file_english(ok.error())) << str(ok.error());
    }
}

// The serial jumps from 59 to 61 between 28 February and 1 March 1900, because the spreadsheet
// gives 60 to a 29 February that did not exist. Dates before 1900 and invalid dates have no
// serial.
TEST(xls_workbook, dates_count_days_the_way_the_spreadsheet_does)
{
    const struct {
        QDate date;
        std::optional<double> serial;
    } cases[] = {
        {QDate(1900, 1, 1), 1},       {QDate(1900, 2, 28), 59},   {QDate(1900, 3, 1), 61},
        {QDate(2024, 1, 1), 45292},   {QDate(9999, 12, 31), 2958465},
        {QDate(1899, 12, 31), std::nullopt}, {QDate(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xls::excel_serial(c.date), c.serial) << str(c.date.toString(Qt::ISODate));
}

// Letters count without a zero, so AA follows Z: column 51 is 26 + 25, which is AZ, and column 255
// is 9 * 26 + 21, which is IV.
TEST(xls_workbook, cells_are_named_by_column_letters_and_row_number)
{
    const struct {
        int row, column;
        const char* name;
    } cases[] = {{0, 0, "A1"}, {6, 1, "B7"}, {0, 25, "Z1"}, {0, 26, "AA1"}, {9, 51, "AZ10"}, {65535, 255, "IV65536"}};
    for (const auto& c : cases)
        EXPECT_EQ(xls::cell_name(c.row, c.column), QString::fromLatin1(c.name));
}

// The Excel 2.0 worksheet: a bare record stream in code page 1250 that LibreOffice reads
// with its accents, numbers, dates and logicals.
TEST(xls_biff2, libreoffice_reads_the_worksheet)
{
    temp_dir dir;
    const QString path = dir.file(QStringLiteral("allomasok.xls"));
    const outcome ok = xfind_sample().write(path, format::biff2);
    ASSERT_TRUE(ok.ok()) << str(ok.error());

    QString error;
    const QByteArray file = qaltin::testing::read_file(path);
    // BIFF2 has no container, so the whole file is handed over as the record stream.
    const auto recs = check::records(file, &error);
    ASSERT_TRUE(error.isEmpty()) << str(error);
    ASSERT_FALSE(recs.isEmpty());
    // 0x0009 is the BOF of BIFF2; the later formats walked above begin with 0x0809.
    EXPECT_EQ(recs.first().type, 0x0009);
    EXPECT_EQ(qFromLittleEndian<quint16>(recs.first().body.constData() + 2), 0x0010);
    EXPECT_EQ(recs.last().type, 0x000A);
    const auto cp = std::find_if(recs.begin(), recs.end(), [](const auto& r) { return r.type == 0x0042; });
    ASSERT_NE(cp, recs.end());
    EXPECT_EQ(qFromLittleEndian<quint16>(cp->body.constData()), 1250);
    EXPECT_FALSE(file.startsWith(QByteArray::fromHex("d0cf11e0"))) << "no compound file around the worksheet";

    if (const QString why = check::missing_libreoffice(); !why.isEmpty())
        GTEST_SKIP() << str(why);
    const auto views = check::open_with_libreoffice({path}, dir.path());
    const auto& v = views[0];
    ASSERT_TRUE(v.error.isEmpty()) << str(v.error);
    ASSERT_EQ(v.csv.size(), xfind_csv(format::biff5).size());
    // The BIFF5 expectations apply, since both formats keep their texts in code page 1250 and lose
    // the same two characters.
    for (int r = 0; r < v.csv.size(); ++r) {
        EXPECT_EQ(v.csv[r], xfind_csv(format::biff5)[r]) << "row " << r;
        EXPECT_EQ(v.cells[r].mid(0, 7), xfind_kinds[r]) << "row " << r;
    }
}

TEST(xls_biff2, a_text_longer_than_the_format_holds_is_refused)
{
    temp_dir dir;
    xls::workbook book;
    // One character past the limit: 256 letters of one byte each, where 255 would fit.
    book.set_text(0, 0, QString(256, u'ő'));
    const outcome ok = book.write(dir.file(QStringLiteral("hosszu.xls")), format::biff2);
    ASSERT_FALSE(ok.ok());
    EXPECT_TRUE(ok.error().contains(u"A1 cella szövege 256 karakter hosszú; az Excel 2.0"_qs)) << str(ok.error());
    // The name was free before, so a refused write must not leave even an empty file there.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("hosszu.xls"))));
}

}  // namespace
