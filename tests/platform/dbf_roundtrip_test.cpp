// Tables written by the codec, read back by the codec and by independent readers.

#include "dbf_test_support.h"

#include "common/test_support.h"
#include "platform/dbf/code_page.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>

using namespace qaltin;
using namespace qaltin::testing;
using qaltin::dbf::dialect;
namespace check = qaltin::testing::dbf_check;

namespace {

// The result becomes part of a test's name, where GoogleTest accepts only letters, digits and
// underscores, and two dialects with the same name would collide: visual_foxpro with page 1250
// gives "vfp_1250".
const char* name_of(dialect d)
{
    switch (d) {
    case dialect::dbase3: return "dbase3";
    case dialect::foxpro2: return "foxpro2";
    case dialect::visual_foxpro: return "vfp";
    }
    return "";
}

// Compares in three steps: nullness, type, then value. A failed ASSERT here returns from this
// helper alone, so the caller's loop goes on with the next field, and the trace text tells which
// record and field failed.
void expect_same(const QVariant& want, const QVariant& got, const std::string& where)
{
    SCOPED_TRACE(where);
    ASSERT_EQ(want.isNull(), got.isNull()) << got.toString().toStdString();
    if (want.isNull())
        return;
    // The type is checked by itself because QVariant's == can call an int and a qlonglong of the
    // same number equal, which would hide a field read back in the wrong type.
    ASSERT_EQ(want.typeId(), got.typeId()) << got.typeName();
    // The tolerance is relative above 1 and a flat 1e-9 below it: 1234.56 may differ by about
    // 1.2e-6, 0.25 by 1e-9.
    if (want.typeId() == QMetaType::Double)
        EXPECT_NEAR(want.toDouble(), got.toDouble(), 1e-9 * std::max(1.0, std::fabs(want.toDouble())));
    else
        EXPECT_EQ(want, got) << got.toString().toStdString();
}

struct write_case {
    dialect kind;
    int code_page;
};

// Writes a sample table in the dialect and code page; the memo file's path goes to memo.
QString write_sample(const temp_dir& dir, const check::sample& s, const write_case& c, QString* memo = nullptr)
{
    {
        const QString path = dir.file(QStringLiteral("minden.dbf"));
        qaltin::dbf::write_options o;
        o.kind = c.kind;
        o.code_page = c.code_page;
        auto w = qaltin::dbf::writer::create(path, s.table, o);
        // ASSERT macros need a function returning void, so a failed create is reported with EXPECT
        // and left by hand; the empty path then makes the caller's open or reader run fail too.
        EXPECT_TRUE(w.ok()) << w.error().toStdString();
        if (!w)
            return QString();
        // The sample's rows and deleted flags run in parallel, one flag for each row.
        for (int i = 0; i < s.rows.size(); ++i) {
            const outcome ok = (*w)->append(s.rows[i], s.deleted[i]);
            EXPECT_TRUE(ok.ok()) << ok.error().toStdString();
        }
        const outcome ok = (*w)->commit();
        EXPECT_TRUE(ok.ok()) << ok.error().toStdString();
        if (memo)
            *memo = (*w)->memo_path();
        return path;
    }
}

// GoogleTest builds a new fixture for each parameter, so every case has its own directory and the
// fixed file name minden.dbf cannot clash.
class dbf_roundtrip : public ::testing::TestWithParam<write_case> {
protected:
    temp_dir dir;
};

TEST_P(dbf_roundtrip, reads_back_every_type_with_the_codec)
{
    const auto s = check::all_types(GetParam().kind);
    // A code page without a header mark (ISO-8859-2) is named by the caller.
    qaltin::dbf::read_options ro;
    if (!qaltin::dbf::mark_for_code_page(GetParam().code_page))
        ro.code_page = GetParam().code_page;
    auto r = qaltin::dbf::reader::open(write_sample(dir, s, GetParam()), ro);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    const auto& t = **r;
    // Where the page has a header mark, ro names no page, so this checks what the reader found out
    // by itself.
    EXPECT_EQ(t.code_page(), GetParam().code_page);
    // Both counts are asserted, not just expected, because the loops below index the table by the
    // sample's sizes.
    ASSERT_EQ(t.record_count(), quint32(s.rows.size()));
    ASSERT_EQ(t.fields().size(), s.table.fields.size());
    for (int i = 0; i < s.rows.size(); ++i) {
        auto rec = t.read(quint32(i));
        ASSERT_TRUE(rec.ok()) << rec.error().toStdString();
        EXPECT_EQ(rec->deleted, s.deleted[i]);
        // The wanted value passes through check::expected, since a field may give back something
        // other than what was appended: the null written to the autoincrement field of record 2 is
        // expected as 3.
        for (int f = 0; f < s.table.fields.size(); ++f)
            expect_same(check::expected(s.table.fields[f], s.rows[i][f], i), rec->values[f],
                        "record " + std::to_string(i) + " field " + s.table.fields[f].name.toStdString());
    }
    // The catalogue layout comes back from the header.
    const auto back = t.layout().table_def();
    for (int f = 0; f < s.table.fields.size(); ++f) {
        const auto& want = s.table.fields[f];
        EXPECT_EQ(back.fields[f].name, want.name);
        EXPECT_EQ(back.fields[f].type, want.type);
        EXPECT_EQ(back.fields[f].decimals, want.decimals) << want.name.toStdString();
        EXPECT_EQ(back.fields[f].nullable, want.nullable);
        EXPECT_EQ(back.fields[f].autoinc, want.autoinc);
    }
}

// The 28592 case is the one that takes the ro.code_page path in the test above.
INSTANTIATE_TEST_SUITE_P(dialects, dbf_roundtrip,
                         ::testing::Values(write_case{dialect::visual_foxpro, 1250}, write_case{dialect::visual_foxpro, 852},
                                           write_case{dialect::foxpro2, 852}, write_case{dialect::foxpro2, 1250},
                                           write_case{dialect::dbase3, 852}, write_case{dialect::dbase3, 1250},
                                           write_case{dialect::visual_foxpro, 28592}),
                         [](const auto& info) {
                             return std::string(name_of(info.param.kind)) + "_" + std::to_string(info.param.code_page);
                         });

enum class checker { python_dbf, pgdbf, perl_xbase, dbview };

struct checker_case {
    checker who;
    write_case table;
};

// Same limits as for the dialect names, hence python_dbf with an underscore; the readable names
// used in failure messages are passed to check::compare separately.
const char* name_of(checker c)
{
    switch (c) {
    case checker::python_dbf: return "python_dbf";
    case checker::pgdbf: return "pgdbf";
    case checker::perl_xbase: return "perl_xbase";
    case checker::dbview: return "dbview";
    }
    return "";
}

class dbf_independent_reader : public ::testing::TestWithParam<checker_case> {
protected:
    temp_dir dir;
};

// Each reader with the dialects it can read. python3-dbf is the only one that honours the
// null flags; pgdbf knows neither the autoincrement header (0x31) nor the null flags and
// leaves deleted records out; XBase.pm reads negative I fields as unsigned; dbview reads
// dBase III without memos.
TEST_P(dbf_independent_reader, reads_the_same_values)
{
    const checker_case c = GetParam();
    QString memo;
    switch (c.who) {
    case checker::python_dbf: {
        // GTEST_SKIP returns from the test, so a machine without the reader reports a skip and no
        // table is written.
        if (check::python_with_dbf().isEmpty())
            GTEST_SKIP() << "python3-dbf is not installed (/usr/bin/python3 -c 'import dbf' fails)";
        const auto s = check::all_types(c.table.kind);
        check::compare(s, check::read_with_python_dbf(write_sample(dir, s, c.table)), {}, "python3-dbf");
        break;
    }
    case checker::pgdbf: {
        if (!have_program(QStringLiteral("pgdbf")))
            GTEST_SKIP() << "pgdbf is not installed";
        // Passing false leaves out the autoincrement field, and with it the header pgdbf does not
        // know. It changes nothing for foxpro2, whose sample has no such field.
        const auto s = check::all_types(c.table.kind, false);
        // A statement of its own, because write_sample fills memo: inside the call below, C++
        // would not promise that the table is written before memo is read.
        const QString path = write_sample(dir, s, c.table, &memo);
        // With the deleted record left out, pgdbf's rows 0 and 1 are matched with sample rows 0
        // and 2.
        check::compare(s, check::read_with_pgdbf(path, memo, c.table.code_page),
                       {.skips_deleted = true, .knows_nulls = false}, "pgdbf");
        break;
    }
    case checker::perl_xbase: {
        // Loads the module and runs the one-expression program "1"; a nonzero exit means that the
        // module, or perl itself, cannot be used.
        if (run_program(QStringLiteral("perl"), {QStringLiteral("-MXBase"), QStringLiteral("-e1")}) != 0)
            GTEST_SKIP() << "the Perl XBase module (libdbd-xbase-perl) is not installed";
        const auto s = check::all_types(c.table.kind);
        check::compare(s, check::read_with_perl_xbase(write_sample(dir, s, c.table), c.table.code_page),
                       {.knows_nulls = false}, "XBase.pm");
        break;
    }
    case checker::dbview: {
        if (!have_program(QStringLiteral("dbview")))
            GTEST_SKIP() << "dbview is not installed";
        const auto s = check::all_types(c.table.kind);
        // dbview's output is matched to fields by position, so the table definition goes along to
        // supply the names.
        check::compare(s, check::read_with_dbview(write_sample(dir, s, c.table), s.table, c.table.code_page),
                       {.knows_nulls = false, .reads_memos = false}, "dbview");
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    readers, dbf_independent_reader,
    ::testing::Values(checker_case{checker::python_dbf, {dialect::visual_foxpro, 1250}},
                      checker_case{checker::python_dbf, {dialect::visual_foxpro, 852}},
                      checker_case{checker::python_dbf, {dialect::foxpro2, 852}},
                      checker_case{checker::python_dbf, {dialect::dbase3, 1250}},
                      checker_case{checker::pgdbf, {dialect::visual_foxpro, 1250}},
                      checker_case{checker::pgdbf, {dialect::foxpro2, 852}},
                      checker_case{checker::perl_xbase, {dialect::dbase3, 852}},
                      checker_case{checker::perl_xbase, {dialect::foxpro2, 1250}},
                      checker_case{checker::dbview, {dialect::dbase3, 852}}),
    [](const auto& info) {
        // Reader, dialect and page together keep the names unique, as in "pgdbf_vfp_1250"; the two
        // name_of calls pick their overload by the enum type.
        return std::string(name_of(info.param.who)) + "_" + name_of(info.param.table.kind) + "_" +
               std::to_string(info.param.table.code_page);
    });

}  // namespace
