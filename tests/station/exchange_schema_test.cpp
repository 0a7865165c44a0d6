// The XML Schemas of the four versions, written by hand from the format: xmllint accepts
// them, small hand-written files and the golden exports of each version pass them, and a
// table of faults made in valid files fails each version's schema.

#include "station/exchange/exchange_format.h"
#include "station/exchange/exchange_schema.h"

#include "common/test_support.h"

#include <QFile>
#include <functional>
#include <QSettings>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

struct version_fixture {
    int index;
    const char* file;
    // Holds every leaf the writer always writes. The others are small files written by hand
    // for the reader: without LI_FACTOR_PERC_REGULAR (2.0.0), the fee multipliers (2.4.11) or
    // TCS_AREA_RADIUS (2.61.0) they are no file the program writes.
    bool complete = true;
};
const QList<version_fixture> fixtures = {
    {1, "spectraexchange/v2.0.0.xml", false},
    {2, "spectraexchange/v2.4.11.xml", false},
    {3, "spectraexchange/v2.47.0.xml"},
    {3, "spectraexchange/v2.47.0_cancel.xml"},
    {4, "spectraexchange/v2.61.0.xml", false},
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

TEST_F(ExchangeSchema, TheShippedSchemasAreSchemas)
{
    for (int index = 1; index <= 4; ++index) {
        SCOPED_TRACE(index);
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
        const int rc = validate(qaltin::testing::fixture(QString::fromLatin1(f.file)), schema_file(f.index), &said);
        if (f.complete)
            EXPECT_EQ(rc, 0) << said.toStdString();
        else  // the reader takes them; the writer never leaves out what they leave out
            EXPECT_NE(rc, 0) << said.toStdString();
    }
    // A file of the authority's as the reader takes it (leaves in another order, no
    // declaration of the waiver) is no file the program writes.
    EXPECT_NE(validate(qaltin::testing::fixture(QStringLiteral("spectraexchange/v2.61.0_import.xml")), schema_file(4)), 0);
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
    QByteArray file = qaltin::testing::read_file(qaltin::testing::fixture(QStringLiteral("spectraexchange/written/index4.xml")));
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

// The golden exports of every version pass their schema, and each fault made in one fails
// it: a required element dropped, a number with a letter, a date "banana", a code outside
// its list, two leaves swapped, and a designation category where the version has none.
TEST_F(ExchangeSchema, TheGoldenExportsPassAndEachFaultMadeInThemFails)
{
    // The first occurrence of `from` becomes `to`.
    const auto replaced = [](const char* from, const char* to) {
        return [from = QByteArray(from), to = QByteArray(to)](QByteArray b) {
            const qsizetype at = b.indexOf(from);
            return at < 0 ? QByteArray() : b.replace(at, from.size(), to);
        };
    };
    // The first element of the name keeps its tags and loses what stood between them.
    const auto emptied = [](const char* name) {
        return [open = QByteArray("<" + QByteArray(name) + ">"), close = QByteArray("</" + QByteArray(name) + ">")](QByteArray b) {
            const qsizetype at = b.indexOf(open), end = b.indexOf(close);
            return at < 0 || end < at ? QByteArray() : b.remove(at + open.size(), end - at - open.size());
        };
    };
    // The application's first two leaves in each other's place.
    const auto swapped = [](QByteArray b) {
        const qsizetype sv = b.indexOf("<SV_SV_ID>"), ss = b.indexOf("<SS_SS_ID>");
        const qsizetype end = b.indexOf("\r\n", ss);
        if (sv < 0 || ss < 0 || end < 0)
            return QByteArray();
        const QByteArray first = b.mid(sv, ss - sv), second = b.mid(ss, end + 2 - ss);
        return b.replace(sv, end + 2 - sv, QByteArray(second + first));
    };
    struct fault {
        const char* name;
        std::function<QByteArray(QByteArray)> make;
        int from_index = 1;  // the versions the fault is made in
        int until_index = 4;
    };
    const QList<fault> faults = {
        {"service dropped", replaced("<SV_SV_ID>2</SV_SV_ID>\r\n", "")},
        {"frequency value dropped", replaced("<EFL_FREQ>18000000000</EFL_FREQ>\r\n", "")},
        {"waiver dropped", replaced("<LI_CUSTOMER_CAT3>N</LI_CUSTOMER_CAT3>\r\n", ""), 2},
        {"number with a letter", replaced("<EFL_FREQ>18000000000</EFL_FREQ>", "<EFL_FREQ>18000000000x</EFL_FREQ>")},
        {"date banana", replaced("<LI_REQ_DATE>2012-05-31</LI_REQ_DATE>", "<LI_REQ_DATE>banana</LI_REQ_DATE>")},
        {"address kind outside its list", replaced("AD_TYPE=\"L\"", "AD_TYPE=\"Q\"")},
        {"sub-service not three digits", replaced("<SS_SS_ID>53", "<SS_SS_ID>5X")},
        {"leaves swapped", swapped},
        {"project name longer than 31", replaced("<AP_PRJ_IDENT>", "<AP_PRJ_IDENT>0123456789012345678901234567890123")},
        {"frequency of twelve digits", replaced("<EFL_FREQ>18000000000</EFL_FREQ>", "<EFL_FREQ>180000000000</EFL_FREQ>")},
        {"designation in 2.4.11", replaced("<AP_CATEGORY>R</AP_CATEGORY>", "<AP_CATEGORY>F</AP_CATEGORY>"), 2, 2},
        // A leaf the writer always writes ("0" when there is none) may not be left out.
        {"area radius dropped", replaced("<TCS_AREA_RADIUS>0</TCS_AREA_RADIUS>\r\n", "")},
        {"direction of an effective height dropped", replaced("<EH_ANGLE>0</EH_ANGLE>\r\n", "")},
        {"continuous carrier flag dropped", replaced("<EQ_CHAN_O>0</EQ_CHAN_O>\r\n", "")},
        {"operating hours dropped", replaced("<EFL_OP_HOUR>0000-2400</EFL_OP_HOUR>\r\n", "")},
        {"transmitter output dropped", replaced("<ETX_EQ_OUTPUT>1.000000E-01</ETX_EQ_OUTPUT>\r\n", "")},
        {"one-off fee multiplier dropped", replaced("<LI_FACTOR_PERC_ONCE>100</LI_FACTOR_PERC_ONCE>\r\n", ""), 1, 2},
        {"purpose of the supply dropped", replaced("<AP_ACTION_TYPE>N</AP_ACTION_TYPE>\r\n", ""), 2},
        // The writer leaves an empty value out: a text that is there holds something.
        {"station name empty", emptied("TCS_NAME")},
        // Numbers carry exactly their decimals and a sign only when negative.
        {"two decimals written as one", replaced("<EAC_AN_AZI>90.00</EAC_AN_AZI>", "<EAC_AN_AZI>90.0</EAC_AN_AZI>")},
        {"three decimals written as none", replaced("<EAC_AN_H>30.000</EAC_AN_H>", "<EAC_AN_H>30</EAC_AN_H>")},
        {"integer with a plus sign", replaced("<TCS_SET_NUM>1</TCS_SET_NUM>", "<TCS_SET_NUM>+1</TCS_SET_NUM>")},
        {"decimal with a plus sign", replaced("<EAN_GAIN>34.50</EAN_GAIN>", "<EAN_GAIN>+34.50</EAN_GAIN>")},
        // An angle's minutes and seconds stay below 60, and its parts come together.
        {"minutes of 75", replaced("<SID_LONG_MIN>38</SID_LONG_MIN>", "<SID_LONG_MIN>75</SID_LONG_MIN>")},
        {"seconds of 60", replaced("<SID_LAT_SEC>31.305568893663</SID_LAT_SEC>", "<SID_LAT_SEC>60.000000000000</SID_LAT_SEC>")},
        {"seconds without all twelve decimals", replaced("<SID_LAT_SEC>31.305568893663</SID_LAT_SEC>", "<SID_LAT_SEC>31.3</SID_LAT_SEC>")},
        {"latitude without its seconds", replaced("<SID_LAT_SEC>31.305568893663</SID_LAT_SEC>\r\n", "")},
        // Codes the writer always writes the same.
        {"datum other than WGS84", replaced("<SID_GEO_DATE>WGS84</SID_GEO_DATE>", "<SID_GEO_DATE>HD72</SID_GEO_DATE>")},
        {"western hemisphere", replaced("<SID_LONG_E_W>E</SID_LONG_E_W>", "<SID_LONG_E_W>W</SID_LONG_E_W>")},
        {"frequency unit other than MHz", replaced("<EFL_FREQ_DUNIT>MHz</EFL_FREQ_DUNIT>", "<EFL_FREQ_DUNIT>kHz</EFL_FREQ_DUNIT>")},
        // A yearly boundary is a day of 1996.
        {"period boundary outside 1996", replaced("<LI_PER_OP_TIME_BEGIN>1996-02-29</LI_PER_OP_TIME_BEGIN>",
                                                  "<LI_PER_OP_TIME_BEGIN>2012-02-29</LI_PER_OP_TIME_BEGIN>")},
        // A container holds what it is for.
        {"effective heights empty", emptied("EFF_HEIGHTS")},
        {"antenna patterns empty", emptied("ANTENNA_PATTERNS")},
    };
    for (int index = 1; index <= 4; ++index) {
        SCOPED_TRACE(index);
        const QString golden = qaltin::testing::fixture(QStringLiteral("spectraexchange/written/index%1.xml").arg(index));
        const QString xsd = schema_file(index);
        QByteArray said;
        ASSERT_EQ(validate(golden, xsd, &said), 0) << said.toStdString();
        const QByteArray good = qaltin::testing::read_file(golden);
        for (const fault& f : faults) {
            if (index < f.from_index || index > f.until_index)
                continue;
            SCOPED_TRACE(f.name);
            const QByteArray bad = f.make(good);
            ASSERT_FALSE(bad.isEmpty());
            ASSERT_NE(bad, good);
            const QString name = QStringLiteral("%1_%2.xml").arg(index).arg(QString::fromLatin1(f.name).replace(u' ', u'_'));
            EXPECT_NE(validate(write_variant(name, bad), xsd), 0);
        }
    }
}
