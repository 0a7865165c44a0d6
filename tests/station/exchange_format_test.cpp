// The exchange file's shared format: the header of each version index line by line, the value
// encodings both ways, the version comparison of read files, the kinds and roles of
// addresses, the code tables both ways and the element tables the writer and reader share.

#include "station/exchange/exchange_elements.h"
#include "station/exchange/exchange_format.h"

#include "common/qstring_print.h"
#include "platform/text/text.h"

#include <gtest/gtest.h>

using namespace qaltin::station::exchange;

namespace {

// A fixed time keeps the expected header constant. Its minute 5 and second 9 have one digit, so
// the expected 14:05:09 also shows that the header pads them.
const QDateTime written(QDate(2026, 12, 26), QTime(14, 5, 9));
const QString host = QStringLiteral("qaltin.test");

struct header_case {
    int index;
    QStringList lines;
};

}  // namespace

// Compares the header whole, as one text, so a blank too few, a swapped attribute or a wrong line
// end fails. Indexes 1 to 4 are the known versions; 0 and 7 show what an unknown one gets.
TEST(ExchangeHeader, EachIndexGivesItsExactLines)
{
    const QString xsd = QStringLiteral("xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"");
    const QString xsi = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    const QString ns = QStringLiteral("xmlns=\"http://qaltin.test/Schema/SPECTRAexchange\">");
    const QString plain = QStringLiteral("<?xml version= \"1.0\" encoding= \"ISO-8859-2\"?>");
    const QString standalone = QStringLiteral("<?xml version= \"1.0\" encoding= \"ISO-8859-2\" standalone=\"yes\" ?>");
    auto comment = [](const char* label) {
        return QStringLiteral("<!--Qelmo xml_gen_verzio=\"%1\"    Készült:2026-12-26  14:05:09 -->").arg(QLatin1String(label));
    };
    // Takes the two schema attributes in the order they are written, since index 1 puts xsd first
    // and the others xsi. All four parts go into one arg() call, which fills them in a single
    // pass, and ns brings the closing bracket of the tag.
    auto root = [&](const QString& first, const QString& second, const char* version) {
        return QStringLiteral("<SPECTRAEXCHANGE %1 %2 version=\"%3\" %4").arg(first, second, QLatin1String(version), ns);
    };
    // Index 0 is a mixture: the declaration of index 1, the generator line and root of index 3,
    // and between them a comment saying that the version could not be identified and 2.47.0 was
    // kept.
    const QList<header_case> cases = {
        {1, {plain, comment("3.2.3"), root(xsd, xsi, "2.0.0")}},
        {2, {standalone, comment("4.8.14"), root(xsi, xsd, "2.4.11")}},
        {3, {standalone, comment("4.8.16"), root(xsi, xsd, "2.47.0")}},
        {4, {standalone, comment("6.2.5"), root(xsi, xsd, "2.61.0")}},
        {0, {plain, comment("4.8.16"),
             QStringLiteral("<!--Beazonosíthatatlan verziót szeretne kiírni a felhasználó, ezért a 2.47.0-nál maradt a rendszer!!! -->"),
             root(xsi, xsd, "2.47.0")}},
    };
    for (const header_case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(header(c.index, written, host), c.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    // An index above the known ones is not brought down to 4 here; it gets the text of index 0.
    EXPECT_EQ(header(7, written, host), header(0, written, host));
    EXPECT_EQ(closing_line, QStringLiteral("</SPECTRAEXCHANGE>\r\n"));
}

TEST(ExchangeHeader, TheHeaderBytesAreIso88592)
{
    const QByteArray bytes = encode_file_text(header(0, written, host));
    EXPECT_TRUE(bytes.contains("K\xe9sz\xfclt:"));
    EXPECT_TRUE(bytes.contains("Beazonos\xedthatatlan"));
    EXPECT_EQ(decode_file_text(bytes), header(0, written, host));
}

TEST(ExchangeValues, TheFiveEntitiesGoAndComeBack)
{
    const QString name = QStringLiteral("Kovács & Fia <Kft.> \"Rádió\" 'Nyugat'");
    const QString escaped = escape(name);
    EXPECT_EQ(escaped, QStringLiteral("Kovács &amp; Fia &lt;Kft.&gt; &quot;Rádió&quot; &apos;Nyugat&apos;"));
    EXPECT_EQ(unescape(escaped), name);
    // The blanks around the value are cut off and the ampersand is escaped, so callers pass raw
    // text; text escaped beforehand would be escaped twice.
    EXPECT_EQ(leaf_line(QStringLiteral("AD_COMPANY"), QStringLiteral("  A&B  ")),
              QStringLiteral("<AD_COMPANY>A&amp;B</AD_COMPANY>\r\n"));
    EXPECT_EQ(leaf_line(QStringLiteral("AD_COMPANY"), QStringLiteral("   ")), QString());
    EXPECT_EQ(leaf_line(QStringLiteral("AD_NAME"), QStringLiteral("X"), 9), QStringLiteral("         <AD_NAME>X</AD_NAME>\r\n"));
    // An escaped ampersand before "lt;" is an ampersand, not the start of a reference.
    EXPECT_EQ(unescape(QStringLiteral("&amp;lt;")), QStringLiteral("&lt;"));
    // The same holds for numbers, because unescape goes over the text once. A second pass would
    // turn this result into the euro sign.
    EXPECT_EQ(unescape(QStringLiteral("&amp;#8364;")), QStringLiteral("&#8364;"));
    // What is no reference stays as it is.
    EXPECT_EQ(unescape(QStringLiteral("A & B &nbsp; &#; &#xZZ;")), QStringLiteral("A & B &nbsp; &#; &#xZZ;"));
}

// The code page has no euro sign, dash or clef, so the file carries their decimal numbers; ő and ÷
// have bytes of their own, F5 and F7. Reading takes two steps, bytes to text and then references
// to characters, and gives back the first text.
TEST(ExchangeValues, CharactersOutsideTheCodePageBecomeReferences)
{
    const QString text = escape(QStringLiteral("Ár: 5 € – őrző ÷ 𝄞"));
    const QByteArray bytes = encode_file_text(text);
    // The clef is two units in a QString but has to come out as one reference, 119070, which is
    // 0x1D11E. A reference for each half would name no character.
    EXPECT_EQ(bytes, QByteArray("\xc1r: 5 &#8364; &#8211; \xf5rz\xf5 \xf7 &#119070;"));
    EXPECT_EQ(unescape(decode_file_text(bytes)), QStringLiteral("Ár: 5 € – őrző ÷ 𝄞"));
    EXPECT_EQ(unescape(QStringLiteral("&#x20AC;")), QStringLiteral("€"));
}

// Every character of the basic plane outside the surrogates is written as the code page's
// converter writes it: in the file its byte, or its reference when the code page lacks it;
// in the event log's code page 1250 its byte by the table wherever the table has one. The
// byte-order mark U+FEFF, which the converter answers for by its state, is left to it.
TEST(ExchangeValues, EachCharacterIsWrittenAsTheCodePageWritesIt)
{
    int differing = 0;
    // Counts how often the table gave an answer, so that the comparison for 1250 cannot pass by
    // never running.
    int in_1250 = 0;
    for (char32_t u = 1; u < 0x10000; ++u) {
        // Half of a surrogate pair is no character by itself, so D800 to DFFF is left out. The
        // loop begins at 1, which leaves out NUL too.
        if ((u >= 0xD800 && u < 0xE000) || u == 0xFEFF)
            continue;
        const QString one(QChar{char16_t(u)});
        const QByteArray expected =
            qaltin::text::encodable(one, 28592) ? qaltin::text::encode(one, 28592) : "&#" + QByteArray::number(uint(u)) + ';';
        if (encode_file_text(one) != expected && ++differing <= 5)
            ADD_FAILURE() << "U+" << std::hex << uint(u);
        if (const auto b = encode_by_table(one, 1250)) {
            ++in_1250;
            if (*b != qaltin::text::encode(one, 1250) && ++differing <= 5)
                ADD_FAILURE() << "1250: U+" << std::hex << uint(u);
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GE(in_1250, 250);
    EXPECT_EQ(encode_by_table(QStringLiteral("Győr ő"), 1250), QByteArray("Gy\xf5r \xf5"));
    // One character outside the table, here the euro sign, leaves the whole text without a value;
    // no partial result comes back.
    EXPECT_FALSE(encode_by_table(QStringLiteral("5 €uró ű"), 28592));
}

// Long texts go through in runs of plain ASCII: a character of the code page's upper half,
// one it lacks or a NUL anywhere in or after a run is written as it is alone.
TEST(ExchangeValues, LongTextsAreWrittenAsTheirCharactersAlone)
{
    const QList<QChar> odd = {QChar(u'ő'), QChar(u'€'), QChar(u'\0'), QChar(u'~'), QChar(u'Ű')};
    for (const QChar c : odd) {
        // Each position from 0 to 39 in a text of 48 is tried, so the odd character stands at the
        // start and at many depths of a run, and at least 8 letters follow it.
        for (int at = 0; at < 40; ++at) {
            QString text;
            for (int i = 0; i < 48; ++i)
                text += i == at ? c : QChar(u'a' + i % 26);
            QByteArray expected;
            for (const QChar one : text)
                expected += encode_file_text(QString(one));
            ASSERT_EQ(encode_file_text(text), expected) << "U+" << std::hex << unsigned(c.unicode()) << " at " << std::dec << at;
            // Only the euro sign has no place in the table. The NUL does have one, so it must
            // neither end the text nor count as lacking.
            const auto by_table = encode_by_table(text, 28592);
            ASSERT_EQ(by_table.has_value(), c != QChar(u'€')) << at;
        }
    }
}

TEST(ExchangeValues, DatesNumbersAndPeriods)
{
    EXPECT_EQ(format_date(QDate(2012, 5, 31)), QStringLiteral("2012-05-31"));
    EXPECT_EQ(format_date(QDate()), QString());
    EXPECT_EQ(parse_date(QStringLiteral("2012-05-31")), QDate(2012, 5, 31));
    EXPECT_FALSE(parse_date(QStringLiteral("2012.05.31")));
    // A period is a month and a day with no year, so the file gets 1996 in front. That is a leap
    // year, which lets 0229 be a real date; reading drops the year again.
    EXPECT_EQ(period_date(QStringLiteral("0229")), QStringLiteral("1996-02-29"));
    EXPECT_EQ(period_mmdd(QStringLiteral("1996-02-29")), QStringLiteral("0229"));
    EXPECT_EQ(period_date(QString()), QString());
    EXPECT_EQ(period_mmdd(QString()), QString());
    EXPECT_EQ(format_fixed(0, 2), QStringLiteral("0.00"));
    // Rounding -0.001 to two places gives zero, and the sign has to go with it; the result must
    // not be -0.00.
    EXPECT_EQ(format_fixed(-0.001, 2), QStringLiteral("0.00"));
    EXPECT_EQ(format_fixed(-12.345, 2), QStringLiteral("-12.35"));
    // As a double, 2.675 is slightly less than its decimal form, so plain printf rounding would
    // give 2.67. The half is rounded away from zero as it reads in decimal, also for -12.345.
    EXPECT_EQ(format_fixed(2.675, 2), QStringLiteral("2.68"));
    EXPECT_EQ(format_integer(10500000000), QStringLiteral("10500000000"));
    EXPECT_EQ(format_watts(15.0), QStringLiteral("1.500000E+01"));
    EXPECT_EQ(format_watts(0.00125), QStringLiteral("1.250000E-03"));
}

// The limits are exclusive: 2.2.1 itself is not below role_in_type_below, while 2.0.0 is. Parts
// are compared as numbers. As text, 10.0.0 would come before 2.0.0 and a newer file would be read
// as an old one.
TEST(ExchangeVersions, CompareByNumericComponents)
{
    EXPECT_FALSE(version_below(QStringLiteral("2.4.11"), role_in_type_below));
    EXPECT_FALSE(version_below(QStringLiteral("2.61.0"), role_in_type_below));
    EXPECT_FALSE(version_below(QStringLiteral("2.2.1"), role_in_type_below));
    EXPECT_TRUE(version_below(QStringLiteral("2.0.0"), role_in_type_below));
    EXPECT_TRUE(version_below(QStringLiteral("1.9.9"), old_leaves_below));
    EXPECT_FALSE(version_below(QStringLiteral("10.0.0"), old_leaves_below));
    EXPECT_GT(compare_versions(QStringLiteral("10.0.0"), QStringLiteral("2.0.0")), 0);
    EXPECT_EQ(compare_versions(QStringLiteral("2.2"), QStringLiteral("2.2.0")), 0);
    // A root without `version` is below both.
    EXPECT_TRUE(version_below(QString(), old_leaves_below));
    EXPECT_TRUE(version_below(QStringLiteral("  "), role_in_type_below));
}

// Turns roles into the letters the file uses and back. Index 1 has one letter for a role; later
// indexes need the kind and the second letter together.
TEST(ExchangeAddresses, KindsAndRolesBothWays)
{
    struct role_case {
        address_role role;
        const char* v1;
        const char* type;
        const char* spplus;
    };
    // The contact and the sender share the second letter U; only the kind, C or L, tells them
    // apart.
    const QList<role_case> cases = {
        {address_role::owner, "L", "L", "L"},       {address_role::operator_, "O", "L", "O"},
        {address_role::payer, "P", "L", "P"},       {address_role::sender, "U", "L", "U"},
        {address_role::designer, "N", "L", "N"},    {address_role::contact, "C", "C", "U"},
    };
    for (const role_case& c : cases) {
        const address_kind& k = kind_of(c.role);
        EXPECT_STREQ(k.type_v1, c.v1);
        EXPECT_STREQ(k.type, c.type);
        EXPECT_STREQ(k.spplus, c.spplus);
        // The last argument chooses the reading. True takes the role from the first letter alone,
        // so the second may be empty; false looks at both.
        EXPECT_EQ(application_role(QLatin1String(c.v1), QString(), true), c.role);
        EXPECT_EQ(application_role(QLatin1String(c.type), QLatin1String(c.spplus), false), c.role);
    }
    // In index 1 the contact person is no longer the sender.
    EXPECT_NE(application_role(QLatin1String(kind_of(address_role::contact).type_v1), QString(), true), address_role::sender);
    EXPECT_EQ(application_role(QStringLiteral("L"), QString(), false), address_role::owner);
    EXPECT_STREQ(kind_of(address_role::programme_provider).type_v1, "");
    EXPECT_STREQ(kind_of(address_role::programme_provider).spplus, "");
    EXPECT_FALSE(application_role(QStringLiteral("S"), QString(), false));
}

// A code is shifted when it is written and shifted back when it is read, and the category decides
// whether that happens. 532 with F stands for 531, but 532 with R is 532 itself, so code and
// category have to be kept together.
TEST(ExchangeCodes, TheDesignationShiftBothWays)
{
    // The file's code is the next number, except for 529, which becomes 720. Adding 1 could not
    // replace the table.
    const QList<std::pair<const char*, const char*>> shifted = {
        {"521", "522"}, {"529", "720"}, {"531", "532"}, {"803", "804"}, {"813", "814"},
        {"823", "824"}, {"843", "844"}, {"853", "854"}, {"863", "864"}, {"871", "872"},
    };
    for (const auto& [registry, file] : shifted) {
        SCOPED_TRACE(registry);
        const written_subservice w = shift_subservice(QLatin1String(registry), 3);
        EXPECT_EQ(w.code, QLatin1String(file));
        EXPECT_EQ(w.category, QStringLiteral("F"));
        EXPECT_EQ(unshift_subservice(w.code, w.category), QLatin1String(registry));
        // Index 2 writes the code unshifted as a licence.
        const written_subservice two = shift_subservice(QLatin1String(registry), 2);
        EXPECT_EQ(two.code, QLatin1String(registry));
        EXPECT_EQ(two.category, QStringLiteral("R"));
    }
    EXPECT_EQ(shift_subservice(QStringLiteral("532"), 4).code, QStringLiteral("532"));
    EXPECT_EQ(shift_subservice(QStringLiteral("532"), 4).category, QStringLiteral("R"));
    // A licence's code is never reversed, even when it looks shifted.
    EXPECT_EQ(unshift_subservice(QStringLiteral("522"), QStringLiteral("R")), QStringLiteral("522"));
    // The short form shifts only the first three.
    EXPECT_EQ(shift_subservice_short(QStringLiteral("531")), QStringLiteral("532"));
    EXPECT_EQ(shift_subservice_short(QStringLiteral("521")), QStringLiteral("522"));
    EXPECT_EQ(shift_subservice_short(QStringLiteral("803")), QStringLiteral("803"));
    EXPECT_EQ(shift_subservice_short(QStringLiteral("532")), QStringLiteral("532"));
}

TEST(ExchangeCodes, UsageCodesBothWays)
{
    // Codes 1 to 3 change places (1 becomes 3, 2 becomes 1, 3 becomes 2) and 4 to 6 stay, so a
    // number alone does not show which side it came from.
    const QList<std::pair<int, const char*>> pairs = {{1, "3"}, {2, "1"}, {3, "2"}, {4, "4"}, {5, "5"}, {6, "6"}};
    for (const auto& [registry, file] : pairs) {
        EXPECT_EQ(usage_to_exchange(registry), QLatin1String(file));
        EXPECT_EQ(usage_from_exchange(QLatin1String(file), QStringLiteral("2")), registry);
    }
    EXPECT_EQ(usage_to_exchange(0), QString());
    EXPECT_EQ(usage_to_exchange(7), QString());
    // An unknown code does not fail: 9 with 3 as the second argument gives 1, and an empty code
    // with 4 gives 0.
    EXPECT_EQ(usage_from_exchange(QStringLiteral("9"), QStringLiteral("3")), 1);
    EXPECT_EQ(usage_from_exchange(QString(), QStringLiteral("4")), 0);
}

// Writing matches a known name at the start of the text and drops what follows it, so that detail
// is not in the file and cannot be read back.
TEST(ExchangeCodes, RadiatingElementsBothWays)
{
    const QList<std::pair<const char*, const char*>> pairs = {
        {"Keresztdipól", "Cross-dipol"}, {"Dipól", "Dipol"},     {"Szög", "angle"},
        {"Függöny", "curtain"},          {"Logper", "logper"},   {"Monopol", "monopol"},
        {"Quadrant", "quadrant"},        {"Rombusz", "rhombus"}, {"Tropikus", "tropic"},
    };
    for (const auto& [registry, file] : pairs) {
        EXPECT_EQ(radiating_element_to_exchange(QString::fromUtf8(registry)), QString::fromUtf8(file));
        EXPECT_EQ(radiating_element_from_exchange(QString::fromUtf8(file)), QString::fromUtf8(registry));
    }
    EXPECT_EQ(radiating_element_to_exchange(QStringLiteral("Dipól 4 emeletes   ")), QStringLiteral("Dipol"));
    EXPECT_EQ(radiating_element_to_exchange(QStringLiteral("Keresztdipól sor")), QStringLiteral("Cross-dipol"));
    EXPECT_EQ(radiating_element_to_exchange(QStringLiteral("Parabola  ")), QStringLiteral("Parabola"));
    // Matching minds the case, so a small first letter makes the name unknown. Unknown names go
    // through as they are, apart from trimmed blanks.
    EXPECT_EQ(radiating_element_to_exchange(QStringLiteral("dipól")), QStringLiteral("dipól"));
    EXPECT_EQ(radiating_element_to_exchange(QString()), QString());
    EXPECT_EQ(radiating_element_from_exchange(QStringLiteral("Yagi")), QStringLiteral("Yagi"));
}

TEST(ExchangeCodes, CoordinatesMasksAndSharedLinks)
{
    EXPECT_TRUE(in_coordinate_window(400000, 999000));
    EXPECT_TRUE(in_coordinate_window(16000, 400000));
    EXPECT_FALSE(in_coordinate_window(400001, 999000));
    EXPECT_FALSE(in_coordinate_window(200000, 999001));
    EXPECT_TRUE(coordinates_readable(QStringLiteral("19"), QStringLiteral("47")));
    EXPECT_FALSE(coordinates_readable(QStringLiteral("14"), QStringLiteral("47")));
    EXPECT_FALSE(coordinates_readable(QStringLiteral("19"), QStringLiteral("44")));

    EXPECT_EQ(spectrum_mask_line(QStringLiteral("N")), QStringLiteral("<FILTERS FIDE_SPECTRUM_MASK=\"N\" />\r\n"));
    // Takes the tag's inside without its angle brackets. The closing slash may be there or not,
    // and an empty attribute and an absent one both give empty text.
    EXPECT_EQ(spectrum_mask_of(QStringLiteral("FILTERS FIDE_SPECTRUM_MASK=\"N\" /")), QStringLiteral("N"));
    EXPECT_EQ(spectrum_mask_of(QStringLiteral("FILTERS FIDE_SPECTRUM_MASK=\"\"")), QString());
    EXPECT_EQ(spectrum_mask_of(QStringLiteral("FILTERS")), QString());

    // Codes are filled with zeros on the left, to six digits for licensee and network and to four
    // for a station. FORMERREFNUMBER is only trimmed.
    EXPECT_EQ(sharedlink_code(QStringLiteral("LICENSEECODE"), QStringLiteral("123")), QStringLiteral("000123"));
    EXPECT_EQ(sharedlink_code(QStringLiteral("NetworkCode"), QStringLiteral("42")), QStringLiteral("000042"));
    EXPECT_EQ(sharedlink_code(QStringLiteral("STATIONCODE"), QStringLiteral("7")), QStringLiteral("0007"));
    EXPECT_EQ(sharedlink_code(QStringLiteral("FORMERREFNUMBER"), QStringLiteral(" 12 ")), QStringLiteral("12"));

    EXPECT_EQ(antenna_backref_comment(QStringLiteral("Yagi 5  "), QStringLiteral("Y-5 ")),
              QStringLiteral("    <!--Ant.Name/Type: [Yagi 5] / [Y-5] -->\r\n"));
}

// Asks the tables for the leaves an index writes, in order. A leaf that is not written may still
// be known for reading, which is why written_leaves() and item() are checked apart.
TEST(ExchangeElements, LeafTablesKeepTheWritersOrderAndIndexes)
{
    const element_def* app = element(QStringLiteral("APPLICATION"));
    ASSERT_NE(app, nullptr);
    const QStringList one = app->written_leaves(1);
    EXPECT_EQ(one.mid(0, 8), (QStringList{"SV_SV_ID", "SS_SS_ID", "AP_NAME", "AP_PRJ_IDENT", "AP_CONCESSION_IDENT",
                                          "AP_REF_NUMBER", "AP_COMMENT", "AP_PLAN_NO"}));
    EXPECT_FALSE(one.contains(QStringLiteral("AP_ACTION_TYPE")));
    EXPECT_FALSE(one.contains(QStringLiteral("TCC_AAIC")));
    const QStringList two = app->written_leaves(2);
    EXPECT_EQ(two.indexOf(QStringLiteral("AP_ACTION_TYPE")), two.indexOf(QStringLiteral("AP_PLAN_NO")) + 1);
    EXPECT_EQ(two.last(), QStringLiteral("LI_CUSTOMER_CHAR4"));

    const element_def* address = element(QStringLiteral("ADDRESS"));
    ASSERT_NE(address, nullptr);
    EXPECT_TRUE(address->written_leaves(1).contains(QStringLiteral("AD_TAX_ADMIN_NUM")));
    EXPECT_FALSE(address->written_leaves(2).contains(QStringLiteral("AD_TAX_ADMIN_NUM")));
    EXPECT_FALSE(address->written_leaves(3).contains(QStringLiteral("AD_CUSTOMER_CHAR1")));
    EXPECT_TRUE(address->written_leaves(4).contains(QStringLiteral("AD_CUSTOMER_CHAR2")));
    // An unknown index writes what the nearest known one writes.
    EXPECT_EQ(address->written_leaves(0), address->written_leaves(1));
    // Here 9 counts as 4, unlike in header(), where an unknown index has a text of its own.
    EXPECT_EQ(address->written_leaves(9), address->written_leaves(4));

    const element_def* tx = element(QStringLiteral("TRANSMITTER"));
    const element_def* rx = element(QStringLiteral("RECEIVER"));
    ASSERT_TRUE(tx && rx);
    EXPECT_TRUE(tx->written_leaves(4).contains(QStringLiteral("ETX_POW")));
    EXPECT_FALSE(rx->written_leaves(4).contains(QStringLiteral("ETX_POW")));
    EXPECT_TRUE(rx->written_leaves(4).contains(QStringLiteral("EQ_NOISE_FACTOR")));
    EXPECT_TRUE(tx->written_leaves(4).contains(QStringLiteral("EAC_LOCATION")));
    EXPECT_FALSE(rx->written_leaves(4).contains(QStringLiteral("EAC_LOCATION")));
    EXPECT_NE(rx->item(QStringLiteral("EAC_LOCATION")), nullptr);  // read from a receiver too
    EXPECT_TRUE(tx->written_leaves(4, in_tx, true).contains(QStringLiteral("EQ_TV_SYS")));
    EXPECT_FALSE(tx->written_leaves(4, in_tx, false).contains(QStringLiteral("EQ_TV_SYS")));
    const QStringList leaves = tx->written_leaves(4);
    EXPECT_EQ(leaves.indexOf(QStringLiteral("EAN_NAME")), leaves.indexOf(QStringLiteral("EAC_LOCATION")) + 1);
    EXPECT_EQ(leaves.indexOf(QStringLiteral("EQ_RF_BWIDTH_DUNIT")), leaves.indexOf(QStringLiteral("EQ_RF_BWIDTH")) + 1);
    EXPECT_EQ(tx->item(QStringLiteral("EQ_RF_BWIDTH_DUNIT"))->fixed, QStringLiteral("kHz"));

    const element_def* txf = element(QStringLiteral("TX_FREQUENCY"));
    const element_def* rxf = element(QStringLiteral("RX_FREQUENCY"));
    ASSERT_TRUE(txf && rxf);
    // The table needs two keys because the leaves differ for transmitters and receivers, but in
    // the file both elements are called FREQUENCY.
    EXPECT_EQ(txf->name, QStringLiteral("FREQUENCY"));
    EXPECT_EQ(txf->written_leaves(4).mid(0, 3), (QStringList{"Link", "Related", "EFL_FREQ"}));
    EXPECT_TRUE(txf->written_leaves(4).contains(QStringLiteral("EFL_OP_HOUR")));
    EXPECT_FALSE(rxf->written_leaves(4).contains(QStringLiteral("EFL_OP_HOUR")));
    EXPECT_FALSE(txf->written_leaves(1).contains(QStringLiteral("EFL_RDS_PI")));
    EXPECT_TRUE(txf->written_leaves(2).contains(QStringLiteral("EFL_RDS_PI")));

    // Every child names an element of the table.
    for (const element_def& e : elements()) {
        for (const item_def& i : e.items) {
            // For a child element, content has to be a key of this table, which can differ from
            // the name the element has in the file.
            if (i.element) {
                EXPECT_NE(element(i.content), nullptr) << i.content.toStdString();
            }
        }
    }
}

namespace {

// True when every name of part stands in whole, in the same order.
bool in_order(const QStringList& part, const QStringList& whole)
{
    qsizetype at = -1;
    for (const QString& n : part) {
        // The search goes on behind the last match, so a name that stands before its forerunner
        // fails, and a name that stands twice in part needs two places in whole.
        const qsizetype i = whole.indexOf(n, at + 1);
        if (i < 0)
            return false;
        at = i;
    }
    return true;
}

QStringList item_names(const element_def& e)
{
    QStringList out;
    for (const item_def& i : e.items)
        out.append(i.name);
    return out;
}

}  // namespace

TEST(ExchangeElements, EveryAddressFormKeepsTheOneAddressOrder)
{
    const QStringList address = item_names(*element(QStringLiteral("ADDRESS")));
    // Each form writes its own selection of the address leaves, but none may reorder them.
    for (address_form form : {address_form::partner, address_form::contact, address_form::nested, address_form::station,
                              address_form::short_contact}) {
        for (int index = 1; index <= 4; ++index) {
            SCOPED_TRACE(index);
            EXPECT_TRUE(in_order(address_leaves(form, index), address)) << address_leaves(form, index).join(u' ').toStdString();
        }
    }
    const QStringList short_partner = address_leaves(address_form::partner, 1);
    EXPECT_EQ(short_partner.first(), QStringLiteral("AD_COMPANY"));
    EXPECT_EQ(short_partner.mid(short_partner.size() - 3),
              (QStringList{"AD_MAN_NUMBER", "AD_TAX_ADMIN_NUM", "WEB_ADDRESS"}));
    EXPECT_FALSE(address_leaves(address_form::partner, 3).contains(QStringLiteral("AD_CUSTOMER_CHAR1")));
    EXPECT_EQ(address_leaves(address_form::partner, 4).last(), QStringLiteral("AD_CUSTOMER_CHAR2"));
    EXPECT_TRUE(address_leaves(address_form::contact, 1).contains(QStringLiteral("AD_MAN_NUMBER")));
    EXPECT_FALSE(address_leaves(address_form::contact, 2).contains(QStringLiteral("AD_MAN_NUMBER")));
    // The short form must follow the order of the full leaves of index 3, so its order can be
    // changed only together with the table.
    EXPECT_TRUE(in_order(short_application_leaves(), element(QStringLiteral("APPLICATION"))->written_leaves(3)));
    EXPECT_FALSE(short_application_leaves().contains(QStringLiteral("AP_CATEGORY")));
}
