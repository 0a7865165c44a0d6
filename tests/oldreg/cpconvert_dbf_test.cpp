// The code page a DBF table records: read, recorded anew (python3-dbf agreeing), refused for a
// table the program holds open, a file that is no table and a worker without the save right.

#include "oldreg/codepage/cpconvert_dbf.h"
#include "oldreg/free_tables.h"
#include "oldreg/work_areas.h"

#include "common/test_support.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::oldreg;

namespace {

// Writes one row built from the catalogue's field list, so each field gets exactly one value, in
// the table's own order. Only nev1 holds text; the others stay null.
QString table_in(const qaltin::testing::temp_dir& dir, int code_page)
{
    const QString path = dir.file(QStringLiteral("urhpar.dbf"));
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    o.code_page = code_page;
    const db::table_def* def = oldreg_catalogue().table(QStringLiteral("urhpar"));
    QVariantList row;
    for (const db::field_def& f : def->fields)
        row.append(f.name == u"nev1" ? QVariant(QString::fromUtf8("Győr")) : QVariant());
    EXPECT_TRUE(dbf::write_table(path, *def, {row}, o));
    return path;
}

}  // namespace

TEST(cpconvert_dbf, reads_and_records_the_code_page)
{
    qaltin::testing::temp_dir dir;
    ui::message_recorder rec;
    const QString path = table_in(dir, 852);
    EXPECT_EQ(recorded_code_page(QStringLiteral("  ") + path + QStringLiteral(" ")), 852) << "blanks around the name";
    shell::dolgozo worker;
    // Right 2 is enough to record a code page; the next test shows that 1 is refused.
    worker.jog = 2;
    EXPECT_TRUE(record_code_page(path, 1250, worker));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Konvertáló program lefutott")));
    EXPECT_EQ(recorded_code_page(path), 1250);
    EXPECT_TRUE(rec.messages().isEmpty());
    // Probes for the module first. The skip leaves the test here, after the program's own reading
    // has already been checked.
    if (qaltin::testing::run_program(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbf")}) != 0)
        GTEST_SKIP() << "python3-dbf is not installed";
    QByteArray py;
    // The path reaches the script as sys.argv[1]. Only the digits 1250 are looked for in the
    // printed name, so a prefix such as "cp" makes no difference.
    const int rc = qaltin::testing::run_program(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import dbf,sys\nt=dbf.Table(sys.argv[1]); t.open()\nprint(t.codepage.name)\n"), path}, &py);
    ASSERT_EQ(rc, 0) << py.toStdString();
    EXPECT_TRUE(py.contains("1250")) << py.toStdString();
}

TEST(cpconvert_dbf, refusals_leave_the_file_as_it_was)
{
    qaltin::testing::temp_dir dir;
    ui::message_recorder rec;
    shell::dolgozo worker;
    worker.jog = 63;
    EXPECT_EQ(recorded_code_page(dir.file(QStringLiteral("nincs.dbf"))), 0);
    EXPECT_FALSE(record_code_page(dir.file(QStringLiteral("nincs.dbf")), 1250, worker));
    EXPECT_TRUE(rec.messages().isEmpty()) << "a missing file: no message";

    const QString junk = dir.file(QStringLiteral("junk.dbf"));
    ASSERT_TRUE(qaltin::testing::write_file(junk, "this is no table"));
    EXPECT_EQ(recorded_code_page(junk), 0);
    // The count of one relies on the missing file above having added no message. It is an ASSERT
    // because the next lines index the first message.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Nem tudtam megnyitni a kért file-t!!!")));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem!"));

    const QString path = table_in(dir, 852);
    // The bytes are kept before any refusal and compared after them, so a partly written header
    // would show.
    const QByteArray before = qaltin::testing::read_file(path);
    worker.jog = 1;
    rec.clear();
    EXPECT_FALSE(record_code_page(path, 1250, worker));
    // value(0) gives a default message when the list is empty, so a missing message fails the
    // comparison instead of indexing past the end.
    EXPECT_EQ(rec.messages().value(0).title, QStringLiteral("Bocsi"));
    // Full rights again, so that the refusal below comes from the code page and not from the
    // worker.
    worker.jog = 63;
    EXPECT_FALSE(record_code_page(path, 28592, worker)) << "ISO-8859-2 has no mark";
    EXPECT_EQ(qaltin::testing::read_file(path), before);

    // Held open by a window of the program.
    ASSERT_TRUE(workspace::instance().open(QStringLiteral("unypar"), path, *oldreg_catalogue().table(QStringLiteral("urhpar"))));
    // The junk file gave the same text earlier; with the list emptied, a match can only come from
    // the open table.
    rec.clear();
    EXPECT_EQ(recorded_code_page(path), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem tudtam megnyitni a kért file-t!!!")));
    EXPECT_FALSE(record_code_page(path, 1250, worker));
    // The workspace is one instance for the whole process, so the area opened here is closed
    // before the test ends and before the bytes are compared.
    workspace::instance().close_all();
    EXPECT_EQ(qaltin::testing::read_file(path), before);
}
