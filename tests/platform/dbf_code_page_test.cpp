// The code-page mark: which page a header names, reading by it or by the caller's page, and
// the tool that records another mark without touching the records.

#include "dbf_test_support.h"

#include "common/test_support.h"
#include "platform/dbf/code_page.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/text/text.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;
using qaltin::dbf::dialect;
namespace check = qaltin::testing::dbf_check;

namespace {

// Small tables are written with Hungarian text in a chosen code page and read back, to show how
// the mark in byte 29 of the header steers decoding. write_names makes the table, first_name
// returns its one value or the error text, and the tests change the mark in between, through
// set_code_page_mark or by patching the byte. The ten letters fit the C 20 field at one byte a
// letter, and they are the yardstick for a right reading.
const QString accents = QStringLiteral("őűáéíóöüŐŰ");

// The path comes back even if the write failed. EXPECT is used since a function with a return
// value cannot hold an ASSERT. The file name is fixed, so a second table needs its own temp_dir.
QString write_names(const temp_dir& dir, int code_page, dialect kind = dialect::dbase3)
{
    const QString path = dir.file(QStringLiteral("urhpar.dbf"));
    db::table_def t;
    t.fields << check::def("nev", "C 20");
    qaltin::dbf::write_options o;
    o.kind = kind;
    o.code_page = code_page;
    const outcome ok = qaltin::dbf::write_table(path, t, {{accents}}, o);
    EXPECT_TRUE(ok.ok()) << ok.error().toStdString();
    return path;
}

// An error from opening or decoding is returned as the text, so a test can look for a message with
// the same call that reads a name.
QString first_name(const QString& path, const qaltin::dbf::read_options& o = {})
{
    auto r = qaltin::dbf::reader::open(path, o);
    if (!r)
        return r.error();
    auto v = (*r)->value(0, 0);
    return v ? v->toString() : v.error();
}

TEST(dbf_code_page, marks_name_code_pages)
{
    struct row { quint8 mark; int code_page; };
    for (const row r : {row{0x64, 852}, row{0xC8, 1250}, row{0x01, 437}, row{0x03, 1252}, row{0x02, 850},
                        row{0x22, 852}, row{0x00, 0}, row{0xEE, 0}})
        EXPECT_EQ(qaltin::dbf::code_page_for_mark(r.mark), r.code_page) << int(r.mark);
    // The way back has one answer for a page: 0x22 and 0x64 both name 852, but 852 gives 0x64, so
    // 0x22 is left out here.
    for (const row r : {row{0x64, 852}, row{0xC8, 1250}, row{0x01, 437}, row{0x03, 1252}, row{0x02, 850}})
        EXPECT_EQ(qaltin::dbf::mark_for_code_page(r.code_page), std::optional<quint8>(r.mark)) << r.code_page;
    EXPECT_FALSE(qaltin::dbf::mark_for_code_page(28592).has_value());
}

TEST(dbf_code_page, reads_by_the_mark_unless_the_caller_names_a_page)
{
    temp_dir dir;
    const QString path = write_names(dir, 852);
    EXPECT_EQ(first_name(path), accents);
    // The caller's page wins over the mark: the same bytes read as 1250 are other letters.
    const QString as_1250 = first_name(path, {.code_page = 1250});
    EXPECT_NE(as_1250, accents);
    // The expected text is built by the same route: the 852 bytes of the letters, decoded as 1250.
    EXPECT_EQ(as_1250, text::decode(text::encode(accents, 852), 1250));
}

TEST(dbf_code_page, unmarked_and_unknown_marks)
{
    temp_dir dir;
    const QString path = write_names(dir, 852);
    // Page 0 clears the mark, while the record bytes stay in 852.
    ASSERT_TRUE(qaltin::dbf::set_code_page_mark(path, 0).ok());
    EXPECT_EQ(first_name(path, {.unmarked_code_page = 852}), accents);
    EXPECT_EQ(first_name(path), text::decode(text::encode(accents, 852), 1250));  // the default page

    // A mark the program cannot translate is refused unless the caller names the page.
    QByteArray bytes = read_file(path);
    // The byte is patched directly because the tool takes a page number and could not write a mark
    // that names no page.
    bytes[29] = char(0x65);  // 866
    ASSERT_TRUE(write_file(path, bytes));
    EXPECT_TRUE(first_name(path).contains(QStringLiteral("a tábla a(z) 866 kódlapon íródott"))) << first_name(path).toStdString();
    bytes[29] = char(0xEE);
    ASSERT_TRUE(write_file(path, bytes));
    EXPECT_TRUE(first_name(path).contains(QStringLiteral("ismeretlen kódlapjelet (0xEE)"))) << first_name(path).toStdString();
    // The mark is still 0xEE, but with a page given it no longer decides, and the bytes were 852
    // all along.
    EXPECT_EQ(first_name(path, {.code_page = 852}), accents);
}

TEST(dbf_code_page, mark_tool_changes_only_the_mark)
{
    for (const dialect kind : {dialect::dbase3, dialect::visual_foxpro}) {
        temp_dir dir;
        const QString path = write_names(dir, 852, kind);
        auto before = qaltin::dbf::read_code_page_mark(path);
        ASSERT_TRUE(before.ok()) << before.error().toStdString();
        EXPECT_EQ(before->mark, 0x64);
        EXPECT_EQ(before->code_page, 852);
        const QByteArray old_bytes = read_file(path);

        ASSERT_TRUE(qaltin::dbf::set_code_page_mark(path, 1250).ok());
        const QByteArray new_bytes = read_file(path);
        ASSERT_EQ(new_bytes.size(), old_bytes.size());
        // The sizes were compared first, so the index stays inside both arrays.
        for (int i = 0; i < new_bytes.size(); ++i) {
            if (i != 29) {
                ASSERT_EQ(new_bytes[i], old_bytes[i]) << "byte " << i;
            }
        }
        // Where char is signed, 0xC8 would compare as -56, hence the cast.
        EXPECT_EQ(quint8(new_bytes[29]), 0xC8);
        EXPECT_EQ(qaltin::dbf::read_code_page_mark(path)->code_page, 1250);

        // A page without a mark leaves the file as it was.
        const outcome bad = qaltin::dbf::set_code_page_mark(path, 1234);
        ASSERT_FALSE(bad.ok());
        EXPECT_EQ(bad.error(), QStringLiteral("A(z) 1234 kódlapnak nincs DBF kódlapjele."));
        EXPECT_EQ(read_file(path), new_bytes);
    }
}

TEST(dbf_code_page, mark_tool_refuses_what_is_not_a_table)
{
    temp_dir dir;
    const QString text_file = dir.file(QStringLiteral("level.dbf"));
    // The text is longer than a 32-byte table header, so its length alone cannot be the ground for
    // refusal.
    ASSERT_TRUE(write_file(text_file, QByteArray("Kedves Partner! Ez nem tábla, csak szöveg, de elég hosszú.")));
    const QByteArray before = read_file(text_file);
    const outcome o = qaltin::dbf::set_code_page_mark(text_file, 1250);
    ASSERT_FALSE(o.ok());
    EXPECT_TRUE(o.error().contains(text_file)) << o.error().toStdString();
    EXPECT_EQ(read_file(text_file), before);
    EXPECT_FALSE(qaltin::dbf::read_code_page_mark(dir.file(QStringLiteral("nincs.dbf"))).ok());
}

}  // namespace
