// The XML Schemas of the four versions: the shipped files are the ones the element tables
// make, xmllint accepts them, small hand-written files of each version (written and
// imported alike) pass them, and a leaf out of order, a date with points or a flag X fail.

#include "station/exchange/exchange_format.h"
#include "station/exchange/exchange_schema.h"

#include "common/test_support.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

struct version_fixture {
    int index;
    const char* file;
};
const QList<version_fixture> fixtures = {
    {1, "spectraexchange/v2.0.0.xml"},
    {2, "spectraexchange/v2.4.11.xml"},
    {3, "spectraexchange/v2.47.0.xml"},
    {3, "spectraexchange/v2.47.0_cancel.xml"},
    {4, "spectraexchange/v2.61.0.xml"},
    {4, "spectraexchange/v2.61.0_import.xml"},
};

class ExchangeSchema : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qaltin::testing::have_program(QStringLiteral("xmllint")))
            GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    }
    // The schema of the index written into the test directory, for the host.
    QString schema_file(int index, const QString& host = default_namespace_host)
    {
        const QString path = dir.file(QStringLiteral("%1-%2").arg(host, schema_file_name(index)));
        EXPECT_TRUE(qaltin::testing::write_file(path, shipped_schema(index, host).toUtf8()));
        return path;
    }
    // xmllint's exit code and what it said.
    int validate(const QString& xml_path, const QString& xsd_path, QByteArray* said = nullptr)
    {
        QByteArray out;
        const int rc = qaltin::testing::run_program(QStringLiteral("xmllint"),
                                                    {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd_path, xml_path}, &out);
        if (said)
            *said = out;
        return rc;
    }
    QString write_variant(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.file(name);
        EXPECT_TRUE(qaltin::testing::write_file(path, bytes));
        return path;
    }

    qaltin::testing::temp_dir dir;
};

}  // namespace

TEST_F(ExchangeSchema, TheShippedSchemasAreTheOnesTheTablesMake)
{
    for (int index = 1; index <= 4; ++index) {
        SCOPED_TRACE(index);
        const QString made = schema_text(index, default_namespace_host);
        if (shipped_schema(index, default_namespace_host) != made) {
            const QString out = QStringLiteral(QALTIN_BINARY_DIR "/") + schema_file_name(index);
            qaltin::testing::write_file(out, made.toUtf8());
            ADD_FAILURE() << "refdata/spectraexchange/" << schema_file_name(index).toStdString()
                          << " differs from the element tables; the made schema is in " << out.toStdString();
        }
        QByteArray said;
        EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"), {QStringLiteral("--noout"), schema_file(index)}, &said), 0)
            << said.toStdString();
    }
    EXPECT_TRUE(shipped_schema(0, default_namespace_host).isEmpty());
}

TEST_F(ExchangeSchema, HandWrittenFilesOfEachVersionPass)
{
    for (const version_fixture& f : fixtures) {
        SCOPED_TRACE(f.file);
        QByteArray said;
        EXPECT_EQ(validate(qaltin::testing::fixture(QString::fromLatin1(f.file)), schema_file(f.index), &said), 0) << said.toStdString();
    }
    // A file does not pass another version's schema (its root names its own version, and a
    // later version's leaves, such as AP_ACTION_TYPE from 2.4.11, are not in earlier ones).
    EXPECT_NE(validate(qaltin::testing::fixture(QStringLiteral("spectraexchange/v2.61.0.xml")), schema_file(3)), 0);
    EXPECT_NE(validate(qaltin::testing::fixture(QStringLiteral("spectraexchange/v2.4.11.xml")), schema_file(1)), 0);
}

TEST_F(ExchangeSchema, ALeafOutOfOrderADateWithPointsOrAFlagXFail)
{
    const QByteArray good = qaltin::testing::read_file(qaltin::testing::fixture(QStringLiteral("spectraexchange/v2.61.0.xml")));
    ASSERT_FALSE(good.isEmpty());
    struct variant {
        const char* name;
        QByteArray from;
        QByteArray to;
    };
    const QList<variant> variants = {
        {"order", "<SV_SV_ID>2</SV_SV_ID>\r\n<SS_SS_ID>520</SS_SS_ID>", "<SS_SS_ID>520</SS_SS_ID>\r\n<SV_SV_ID>2</SV_SV_ID>"},
        {"date", "<LI_REQ_DATE>2012-05-31</LI_REQ_DATE>", "<LI_REQ_DATE>2012.05.31</LI_REQ_DATE>"},
        {"flag", "<EQ_SPACE_DIVERSITY>1</EQ_SPACE_DIVERSITY>", "<EQ_SPACE_DIVERSITY>X</EQ_SPACE_DIVERSITY>"},
        {"decimals", "<EAN_GAIN>34.50</EAN_GAIN>", "<EAN_GAIN>34.505</EAN_GAIN>"},
        {"unknown leaf", "<TCS_CALL>MW-A</TCS_CALL>", "<TCS_CALL>MW-A</TCS_CALL>\r\n<TCS_COLOUR>kek</TCS_COLOUR>"},
    };
    const QString xsd = schema_file(4);
    for (const variant& v : variants) {
        SCOPED_TRACE(v.name);
        ASSERT_TRUE(good.contains(v.from));
        QByteArray bad = good;
        bad.replace(v.from, v.to);
        EXPECT_NE(validate(write_variant(QString::fromLatin1(v.name) + QStringLiteral(".xml"), bad), xsd), 0);
    }
}

TEST_F(ExchangeSchema, TheNamespaceHostIsTheUsersSetting)
{
    const QString ini = dir.file(QStringLiteral("qaltin.ini"));
    {
        QSettings s(ini, QSettings::IniFormat);
        EXPECT_EQ(namespace_host(s), default_namespace_host);
        s.setValue(QStringLiteral("spectraexchange/nevter_host"), QStringLiteral("spectra.hatosag.test"));
        EXPECT_EQ(namespace_host(s), QStringLiteral("spectra.hatosag.test"));
        s.setValue(QStringLiteral("spectraexchange/nevter_host"), QStringLiteral("evil.test/x\" y"));
        EXPECT_EQ(namespace_host(s), default_namespace_host);
    }
    // A file whose root names the other host passes the schema made for that host only.
    const QString other = QStringLiteral("spectra.hatosag.test");
    QByteArray file = qaltin::testing::read_file(qaltin::testing::fixture(QStringLiteral("spectraexchange/v2.61.0.xml")));
    file.replace(vendor_namespace(default_namespace_host).toLatin1(), vendor_namespace(other).toLatin1());
    const QString path = write_variant(QStringLiteral("other_host.xml"), file);
    EXPECT_EQ(validate(path, schema_file(4, other)), 0);
    EXPECT_NE(validate(path, schema_file(4)), 0);
}

TEST_F(ExchangeSchema, TheWrittenHeaderOpensAValidFile)
{
    for (int index = 1; index <= 4; ++index) {
        SCOPED_TRACE(index);
        const QByteArray bytes = encode_file_text(header(index, QDateTime::currentDateTime(), default_namespace_host) + closing_line);
        EXPECT_EQ(validate(write_variant(QStringLiteral("empty%1.xml").arg(index), bytes), schema_file(index)), 0);
    }
}
