// The short cuts of record decoding give what the general conversions give: texts of the
// single-byte code pages through their byte tables as through the converter, numbers read
// digit by digit as the full number parse reads them, dates as the number-by-number reading.

#include "dbf_test_support.h"

#include "common/test_support.h"
#include "common/xorshift.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/text/text.h"

#include <QTextCodec>

#include <gtest/gtest.h>

#include <charconv>

using namespace qaltin;
using namespace qaltin::testing;
namespace check = qaltin::testing::dbf_check;

namespace {

// Each shortcut is compared with a slower reading of the same bytes. Byte tables are set against
// QTextCodec over all 256 byte values, and numbers against std::from_chars on the raw field. Whole
// numbers and dates are compared with the values that were written. The tables are first written
// to disk by write_table, so the reader decodes real records, and one date is then altered in the
// file to a form with blanks.
TEST(dbf_fast_decode, byte_tables_decode_every_byte_as_the_converter_does)
{
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const std::pair<int, const char*> pages[] = {{437, "IBM437"},        {850, "IBM850"},
                                                 {852, "IBM852"},        {1250, "windows-1250"},
                                                 {1252, "windows-1252"}, {28592, "ISO-8859-2"}};
    for (const auto& [page, name] : pages) {
        const text::byte_table* table = text::single_byte_table(page);
        ASSERT_NE(table, nullptr) << page;
        QTextCodec* codec = QTextCodec::codecForName(name);
        ASSERT_NE(codec, nullptr) << name;
        // Both entries are tried, with the table in hand and by page number, since either could go
        // its own way.
        EXPECT_EQ(text::decode(QByteArrayView(all), *table), codec->toUnicode(all)) << page;
        EXPECT_EQ(text::decode(all, page), codec->toUnicode(all)) << page;
    }
    EXPECT_EQ(text::single_byte_table(65001), nullptr);  // UTF-8 is no single-byte page
    EXPECT_EQ(text::single_byte_table(99999), nullptr);
    // Three bytes give two letters, which a table of one letter per byte could not do; this page
    // has to take the general route.
    EXPECT_EQ(text::decode(QByteArray("\xc5\x91r"), 65001), QStringLiteral("őr"));
}

TEST(dbf_fast_decode, numbers_and_dates_read_as_the_full_parse_reads_them)
{
    temp_dir dir;
    const QString path = dir.file(QStringLiteral("szamok.dbf"));
    db::table_def t;
    t.fields << check::def("kicsi", "N 10.2") << check::def("nagy", "N 20.4") << check::def("egesz", "N 8")
             << check::def("datum", "D");
    QList<QVariantList> rows;
    qaltin::test::xorshift next;
    for (int i = 0; i < 3000; ++i) {
        const double small = double(qint64(next() % 200000000) - 100000000) / 100.0;
        // Up to 19 digits: beyond 15 the digit-by-digit reading gives way to the full parse.
        const double large = double(qint64(next() % 2000000000000000ull) - 1000000000000000ll) / 10000.0;
        // The dates run from 1900 to 2091, as the offset is at most 69999 days.
        rows.append({small, large, qint64(next() % 20000000) - 10000000, QDate(1900, 1, 1).addDays(qint64(next() % 70000))});
    }
    // Edge values: -0.0001 has only zeros before the point, so its sign is lost if it is taken
    // from the whole part, and 29 February exists in 2000 though 1900 had none.
    rows.append({0.0, -0.0001, 0, QDate(2000, 2, 29)});
    qaltin::dbf::write_options o;
    o.kind = qaltin::dbf::dialect::dbase3;
    const outcome written = qaltin::dbf::write_table(path, t, rows, o);
    ASSERT_TRUE(written) << written.error().toStdString();

    auto r = qaltin::dbf::reader::open(path);
    ASSERT_TRUE(r) << r.error().toStdString();
    // std::from_chars skips no blanks, so the padding is trimmed first, and the end is checked so
    // that a number followed by other characters does not count as read.
    const auto full_parse = [](QByteArrayView raw) {
        const QByteArray text = raw.toByteArray().trimmed();
        double d = 0;
        const auto [end, ec] = std::from_chars(text.cbegin(), text.cend(), d);
        EXPECT_TRUE(ec == std::errc() && end == text.cend()) << text.constData();
        return d;
    };
    for (quint32 i = 0; i < (*r)->record_count(); ++i) {
        const result<qaltin::dbf::record> rec = (*r)->read(i);
        ASSERT_TRUE(rec) << rec.error().toStdString();
        for (int f = 0; f < 2; ++f) {
            // The expected value comes from the field's bytes, not from rows, so that both
            // readings start from the same digits.
            const double expected = full_parse((*r)->raw(i, f));
            const double got = rec->values[f].toDouble();
            // Comparing the bytes asks for the same last bit and also tells 0.0 from -0.0, which
            // == would take as equal.
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << i << " " << f << " " << got;
        }
        EXPECT_EQ(rec->values[2].toLongLong(), rows[int(i)][2].toLongLong()) << i;
        EXPECT_EQ(rec->values[3].toDate(), rows[int(i)][3].toDate()) << i;
    }
}

TEST(dbf_fast_decode, dates_with_blanks_inside_read_as_before)
{
    // Some writers pad the month and the day with a blank instead of a zero.
    temp_dir dir;
    const QString path = dir.file(QStringLiteral("datum.dbf"));
    db::table_def t;
    t.fields << check::def("datum", "D");
    qaltin::dbf::write_options o;
    o.kind = qaltin::dbf::dialect::dbase3;
    ASSERT_TRUE(qaltin::dbf::write_table(path, t, {{QDate(2024, 1, 5)}}, o));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf("20240105");
    ASSERT_GE(at, 0);
    // The new text is also eight bytes long, so nothing after it in the file moves.
    bytes.replace(at, 8, "2024 1 5");
    // readAll left the position at the end; without going back, the write would append a second
    // copy.
    f.seek(0);
    f.write(bytes);
    // Closing flushes the buffered bytes before the reader opens the file.
    f.close();
    auto r = qaltin::dbf::reader::open(path);
    ASSERT_TRUE(r);
    const result<QVariant> v = (*r)->value(0, 0);
    ASSERT_TRUE(v) << v.error().toStdString();
    EXPECT_EQ(v->toDate(), QDate(2024, 1, 5));
}

}  // namespace
