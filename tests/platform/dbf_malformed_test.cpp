// Damaged tables: each is refused with a Hungarian error that names the file and the fault,
// never read short or crashed on.

#include "dbf_test_support.h"

#include "common/test_support.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::testing;
using qaltin::dbf::dialect;
namespace check = qaltin::testing::dbf_check;

namespace {

// A Visual FoxPro table "nev C 10, datum D, szam N 5, megj M" with two records; its header
// is 32 + 4 × 32 + 1 + 263 = 424 bytes and a record 28 bytes (memo pointer at 24).
constexpr int header_length = 424;
// One byte for the deletion flag, then 10 + 8 + 5 + 4 for the fields. They start at 1, 11, 19 and
// 24, the offsets the patches below add to header_length.
constexpr int record_length = 28;
// The size of one field's entry in the header. The entries follow the first 32 bytes, so the
// second starts at 64 and the terminator after four stands at 160.
constexpr int descriptor = 32;

// The damage cases rely on this exact layout: another field, width or memo text moves their
// offsets. The numbers hold for the Visual FoxPro form, not for a dbase3 table.
void write_good(const QString& path, dialect kind = dialect::visual_foxpro)
{
    db::table_def t;
    t.fields << check::def("nev", "C 10") << check::def("datum", "D") << check::def("szam", "N 5")
             << check::def("megj", "M");
    qaltin::dbf::write_options o;
    o.kind = kind;
    const outcome ok = qaltin::dbf::write_table(
        path, t,
        {{QStringLiteral("első"), QDate(2024, 1, 2), 7, QStringLiteral("memó szöveg")},
         {QStringLiteral("második"), QDate(2024, 1, 3), 8, QStringLiteral("még egy")}},
        o);
    ASSERT_TRUE(ok.ok()) << ok.error().toStdString();
}

// Overwrites bytes in place and leaves the rest. ReadWrite matters: opening with WriteOnly alone
// would empty the file first.
void patch(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void cut(const QString& path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.resize(size));
}

// The header keeps its 16-bit numbers low byte first: 100 becomes 64 00 in hex, 30 becomes 1E 00.
QByteArray le16(int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }

struct malformed_case {
    const char* name;
    // Gets both paths, as the fault may lie in the table or in its memo file; a case ignores the
    // one it does not need.
    std::function<void(const QString& dbf, const QString& memo)> damage;
    bool fails_on_open;  // else the table opens and reading the first record fails
    const char* error;   // part of the error text
};

class dbf_malformed : public ::testing::TestWithParam<malformed_case> {};

TEST_P(dbf_malformed, is_refused_with_a_clear_error)
{
    temp_dir dir;
    const QString path = dir.file(QStringLiteral("hibas.dbf"));
    write_good(path);
    // The damage must be done before the table is opened, as the reader checks the header and the
    // file's length at that point.
    GetParam().damage(path, dir.file(QStringLiteral("hibas.fpt")));
    auto r = qaltin::dbf::reader::open(path);
    QString error;
    if (GetParam().fails_on_open) {
        ASSERT_FALSE(r.ok());
        error = r.error();
    } else {
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        // The faults that show up on reading were all placed in the first record or its memo.
        auto rec = (*r)->read(0);
        ASSERT_FALSE(rec.ok());
        error = rec.error();
    }
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().error))) << error.toStdString();
}

// The numbers in the messages follow from the patches. A cut at 100 leaves 4 bytes of the third
// entry, which starts at 96. A cut at 424 + 28 + 10 leaves one whole record of two. The memo
// pointer is stored low byte first, so 9F 86 01 00 is block 99999, while the memo's length is
// stored high byte first, so 00 01 00 00 is 65536. That length stands 4 bytes into block 8, with
// blocks of 64 bytes.
const malformed_case cases[] = {
    {"empty_file", [](const QString& p, const QString&) { cut(p, 0); }, true, "a 32 bájtos fejléc sem fér el"},
    {"truncated_header", [](const QString& p, const QString&) { cut(p, 100); }, true, "a(z) 3. mező leírása csonka"},
    {"truncated_records", [](const QString& p, const QString&) { cut(p, header_length + record_length + 10); }, true,
     "a fejléc szerint 2 rekordja van, de csak 1 teljes rekord"},
    {"record_length_disagrees", [](const QString& p, const QString&) { patch(p, 10, le16(30)); }, true,
     "rekordhossz (30) nem egyezik a mezők hosszainak összegével (28)"},
    {"header_length_too_short", [](const QString& p, const QString&) { patch(p, 8, le16(100)); }, true,
     "a(z) 3. mező leírása csonka"},
    {"field_terminator_missing", [](const QString& p, const QString&) { patch(p, 32 + 4 * descriptor, "\x20"); }, true,
     "a(z) 5. mezőnek nincs neve"},
    {"unknown_field_type", [](const QString& p, const QString&) { patch(p, 32 + 11, "X"); }, true,
     "a(z) „NEV” mező típusa (X) ismeretlen"},
    {"unknown_version", [](const QString& p, const QString&) { patch(p, 0, "\x99"); }, true,
     "ismeretlen táblaváltozat (0x99)"},
    {"fixed_width_wrong", [](const QString& p, const QString&) { patch(p, 32 + descriptor + 16, "\x07"); }, true,
     "a(z) „DATUM” mező hossza (7) nem illik a(z) D típushoz (8)"},
    {"memo_file_missing", [](const QString&, const QString& m) { QFile::remove(m); }, true, "memóállománya"},
    {"memo_pointer_past_end", [](const QString& p, const QString&) { patch(p, header_length + 24, QByteArray("\x9F\x86\x01\x00", 4)); },
     false, "a memó mutatója (99999. blokk) a memóállomány végén túl mutat"},
    {"memo_length_past_end", [](const QString&, const QString& m) { patch(m, 8 * 64 + 4, QByteArray("\x00\x01\x00\x00", 4)); }, false,
     "hossza (65536 bájt) túlnyúlik a memóállomány végén"},
    {"date_not_a_date", [](const QString& p, const QString&) { patch(p, header_length + 11, "2024XX02"); }, false,
     "a(z) 1. rekord „datum” mezője: „2024XX02” nem dátum"},
    {"number_not_a_number", [](const QString& p, const QString&) { patch(p, header_length + 19, "  1?3"); }, false,
     "a(z) 1. rekord „szam” mezője: „  1?3” nem szám"},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(files, dbf_malformed, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(dbf_malformed, dbase3_memo_without_end_mark_is_refused)
{
    temp_dir dir;
    const QString path = dir.file(QStringLiteral("regi.dbf"));
    write_good(path, dialect::dbase3);
    // The second memo is the last block of the file; its end marks become text.
    const QString memo = dir.file(QStringLiteral("regi.dbt"));
    QByteArray bytes = read_file(memo);
    // Every end mark goes, with a blank in its place, so the file keeps its size and block
    // positions.
    bytes.replace('\x1A', ' ');
    ASSERT_TRUE(write_file(memo, bytes));
    auto r = qaltin::dbf::reader::open(path);
    // Opening still succeeds: a memo's end is looked for when its record is read.
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    // The second record's memo has no later block after it, so the search for the mark runs to the
    // end of the file.
    auto rec = (*r)->read(1);
    ASSERT_FALSE(rec.ok());
    EXPECT_TRUE(rec.error().contains(QStringLiteral("végjele (0x1A) hiányzik"))) << rec.error().toStdString();
}

}  // namespace
