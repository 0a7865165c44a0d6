// The whole registry an import leaves, row by row and field by field with each value's stored
// type, against the registry the import made of the same files before its mapping was made
// faster (tests/fixtures/spectraexchange/imported/). Each case is a run: files into an empty
// registry, the same file again into the registry that already holds its networks (the
// partners, equipment and antennas found, not added), and every file in one list.
//
// The stored registries are written anew, in place of being compared, with
//   QALTIN_WRITE_IMPORT_ROWS=$PWD/tests/fixtures/spectraexchange/imported build/tests/station_tests --gtest_filter='ImportedRows.*'

#include "station/exchange/import_control.h"

#include "registry_sheet_env.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

// Every table of the registry in name order, each row in storage order; a value as its
// stored type and its text (a real to the last bit), so that a number stored as text, a
// changed rounding or a row added or left out all show.
QString registry_rows(const db::database& db)
{
    QStringList tables = db.tables();
    tables.sort();
    QString out;
    for (const QString& table : tables) {
        out += QStringLiteral("== ") + table + u'\n';
        QSqlQuery q(db.sql());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quote_identifier(table)))) {
            out += QStringLiteral("nem olvasható\n");
            continue;
        }
        while (q.next()) {
            const QSqlRecord r = q.record();
            QStringList fields;
            for (int i = 0; i < r.count(); ++i) {
                const QVariant v = q.value(i);
                QString shown;
                if (v.isNull())
                    shown = QStringLiteral("NULL");
                else if (v.typeId() == QMetaType::Double)
                    shown = QStringLiteral("r:") + QString::number(v.toDouble(), 'g', 17);
                else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                    shown = QStringLiteral("i:") + v.toString();
                else if (v.typeId() == QMetaType::QByteArray)
                    shown = QStringLiteral("b:") + QString::fromLatin1(v.toByteArray().toHex());
                else
                    shown = QStringLiteral("t:") + v.toString();
                fields.append(r.fieldName(i) + u'=' + shown);
            }
            out += fields.join(u'|') + u'\n';
        }
    }
    return out;
}

struct import_case {
    const char* name;                // the stored registry's file name, without ".txt"
    std::vector<const char*> runs;   // each a run of the import, one file or several as a list
};
void PrintTo(const import_case& c, std::ostream* os) { *os << c.name; }

class ImportedRows : public qaltin::testing::registry_sheet_env, public ::testing::WithParamInterface<import_case> {
protected:
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("tmp")));
    }
};

TEST_P(ImportedRows, TheRegistryIsTheOneTheImportAlwaysMade)
{
    const import_case& c = GetParam();
    QString said;
    for (const char* run : c.runs) {
        import_request r;
        const QStringList files = QString::fromLatin1(run).split(u' ');
        QStringList paths;
        for (const QString& f : files)
            paths.append(qaltin::testing::fixture(QStringLiteral("spectraexchange/") + f));
        if (paths.size() == 1) {
            r.xmlfile = paths.first();
        } else {
            r.rb_xmlfile_multiinput = 2;
            r.xmlfile_multi = paths.join(QStringLiteral("\r\n"));
        }
        r.qevurhdir = root + QStringLiteral("data");
        r.env = ctx.radioenv;
        r.worker = worker;
        r.today = QDate(2026, 3, 1);
        const import_run done = ctrl_import_xmlfile(r);
        ASSERT_TRUE(done.ok) << run;
        // What the run took and said belongs to what it always did.
        said += QStringLiteral("== run %1: %2 of %3 files taken\n").arg(QLatin1String(run)).arg(done.imported.size()).arg(paths.size());
        for (const auto& m : rec.messages())
            said += m.text + u'\n';
        rec.clear();
    }
    const QString rows = said + registry_rows(session.db());
    const QString stored = QStringLiteral("spectraexchange/imported/") + QLatin1String(c.name) + QStringLiteral(".txt");
    if (const QString into = qEnvironmentVariable("QALTIN_WRITE_IMPORT_ROWS"); !into.isEmpty()) {
        ASSERT_TRUE(qaltin::testing::write_file(into + u'/' + QLatin1String(c.name) + QStringLiteral(".txt"), rows.toUtf8()));
        return;
    }
    const QStringList expected = QString::fromUtf8(qaltin::testing::read_file(qaltin::testing::fixture(stored))).split(u'\n');
    const QStringList got = rows.split(u'\n');
    ASSERT_FALSE(expected.size() <= 1) << "missing: " << stored.toStdString();
    // The first line that differs names the table and the row.
    for (qsizetype i = 0; i < qMin(expected.size(), got.size()); ++i)
        ASSERT_EQ(got[i], expected[i]) << c.name << " line " << i + 1;
    EXPECT_EQ(got.size(), expected.size()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportedRows,
    ::testing::Values(import_case{"v2.0.0", {"v2.0.0.xml"}}, import_case{"v2.4.11", {"v2.4.11.xml"}},
                      import_case{"v2.47.0", {"v2.47.0.xml"}}, import_case{"v2.61.0", {"v2.61.0.xml"}},
                      import_case{"v2.61.0_import", {"v2.61.0_import.xml"}},
                      import_case{"v2.61.0_import_again", {"v2.61.0_import.xml", "v2.61.0_import.xml"}},
                      import_case{"written", {"written/index1.xml", "written/index2.xml", "written/index3.xml", "written/index4.xml"}},
                      import_case{"written_again", {"written/index4.xml", "written/index4.xml"}},
                      import_case{"one_list",
                                  {"v2.0.0.xml v2.4.11.xml v2.47.0.xml v2.61.0.xml v2.61.0_import.xml written/index1.xml "
                                   "written/index2.xml written/index3.xml written/index4.xml written/request_C.xml "
                                   "written/request_R.xml"}}),
    [](const ::testing::TestParamInfo<import_case>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == '.')
                ch = '_';
        return n;
    });

}  // namespace
