/*
 * Builds small exchange files as bytes, lets the reader store them and hands the outcome back as
 * plain text that a test can compare. read_cases pairs a body with a query and the rows it should
 * give; bad_cases pairs bytes with the text of the refusal. The fixture owns the directory from
 * which the file, the database and the log take their place. A test calls read() first, because
 * exchange_db(), rows() and total_rows() open the database that the read left behind; log_text()
 * and log_lines() close the log, so they belong at the end.
 */
#pragma once
// A work directory for the tests of the exchange reader: exchange files made from a body
// of elements in a version, read into the work directory's exchange database through the
// run's event log, and the rows read back as text.

#include "station/exchange/exchange_files.h"
#include "station/exchange/exchange_database.h"
#include "station/exchange/exchange_format.h"
#include "station/exchange/exchange_reader.h"

#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QDateTime>
#include <QDir>
#include <QSqlRecord>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace qaltin::station::exchange {

// A whole file around a body: the declaration, the root with the version, the body.
inline QByteArray exchange_file(const QString& version, const QString& body)
{
    // A null version leaves the attribute out, while an empty one that is not null still writes it
    // with an empty value. The case for a root without a version needs the null.
    const QString root = version.isNull() ? QStringLiteral("<SPECTRAEXCHANGE xmlns=\"%1\">").arg(vendor_namespace())
                                          : QStringLiteral("<SPECTRAEXCHANGE xmlns=\"%1\" version=\"%2\">")
                                                .arg(vendor_namespace(), version);
    return encode_file_text(declaration_plain + crlf + root + crlf + body + crlf + closing_line);
}

// A small file of the version index (1 to 4) under its header: one network with its
// partners, a station with an address, effective heights, a transmitter with its detail,
// patterns, filters and a broadcast frequency, a receiver, and a vehicle of each kind.
inline QByteArray sample_exchange_file(int index)
{
    const bool pairs = index >= 2;  // roles as kind and role pairs, else in AD_TYPE
    // An address of a kind: its AD_TYPE below 2.2.1, its AD_TYPE and AD_SPPLUS_TYPE from then.
    auto address = [&](const char* type_v1, const char* type, const char* spplus, const QString& inner = {}) -> QString {
        // For the operator the arguments are O, L, O: index 1 writes AD_TYPE O, and from index 2
        // it is AD_TYPE L with an AD_SPPLUS_TYPE leaf O. An empty type still writes the attribute.
        QString s = QStringLiteral("<ADDRESS AD_TYPE=\"%1\">").arg(QLatin1String(pairs ? type : type_v1)) + crlf;
        // The first character is read directly, so spplus may be empty but not null; an empty one
        // leaves the leaf out.
        if (pairs && *spplus)
            s += leaf_line(QStringLiteral("AD_SPPLUS_TYPE"), QString::fromLatin1(spplus), 2);
        s += leaf_line(QStringLiteral("AD_COMPANY"), QStringLiteral("Ördögh & Társa Kft."), 2)
             + leaf_line(QStringLiteral("AD_CITY"), QStringLiteral("Győr"), 2)
             + leaf_line(QStringLiteral("AD_MAN_NUMBER"), QStringLiteral("000123"), 2) + inner;
        // inner comes after the address's own leaves and before its end tag, so nested addresses
        // and billing data become children of this address.
        return s + QStringLiteral("</ADDRESS>") + crlf;
    };
    // The network's name ends in a euro sign, which ISO-8859-2 lacks, so encode_file_text has a
    // reference to write at the end. APPLICATION stays open here and is closed only after the
    // vehicles.
    QString body = QStringLiteral("<APPLICATION>") + crlf + leaf_line(QStringLiteral("SV_SV_ID"), QStringLiteral("10"), 2)
                   + leaf_line(QStringLiteral("AP_NAME"), QStringLiteral("0000001"), 2)
                   + leaf_line(QStringLiteral("TCC_NW_NAME"), QStringLiteral("Szűcs hálózat €"), 2);
    // Nests the U and P addresses in the L address, and the billing data in the P address, so the
    // reader has to come back to the outer address after each inner one ends.
    body += address("L", "L", "L",
                    address("U", "U", "") + address("P", "P", "", QStringLiteral("<BILLING_CUSTOMER_DATA>") + crlf
                                                              + leaf_line(QStringLiteral("BIC_BANK_NAME"), QStringLiteral("OTP"), 2)
                                                              + QStringLiteral("</BILLING_CUSTOMER_DATA>") + crlf));
    body += address("O", "L", "O") + address("C", "C", "U");
    // The transmitter uses the mask form of FILTERS, a single tag with an attribute, and the
    // receiver the form with FILTER elements, so both are in every sample. The address in the
    // frequency has kind L but no second letter; in index 1 its AD_TYPE is empty.
    body += QStringLiteral("<!--Kommentár-->") + crlf + QStringLiteral("<STATION>") + crlf
            + leaf_line(QStringLiteral("TCS_NAME"), QStringLiteral("Sopron-Kőszeg"), 2) + address("S", "S", "")
            + QStringLiteral("<EFF_HEIGHTS><EFF_HEIGHT><EH_ANGLE>0</EH_ANGLE><EH_HEIGHT>35</EH_HEIGHT></EFF_HEIGHT></EFF_HEIGHTS>")
            + crlf + QStringLiteral("<TRANSMITTER>") + crlf + leaf_line(QStringLiteral("EQP_EQUIP_NAME"), QStringLiteral("Adó"), 2)
            + leaf_line(QStringLiteral("EAC_AN_H"), QStringLiteral("25.0"), 2)
            + QStringLiteral("<EQUIP_DETAIL><ED_EQUIP_SN>SN1</ED_EQUIP_SN></EQUIP_DETAIL>") + crlf
            + QStringLiteral("<ANTENNA_PATTERNS><ANTENNA_PATTERN><EAP_TYPE>HH</EAP_TYPE><EAP_ANGLE>0</EAP_ANGLE>"
                             "<EAP_ATTENUATION>0</EAP_ATTENUATION></ANTENNA_PATTERN></ANTENNA_PATTERNS>")
            + crlf + spectrum_mask_line(QStringLiteral("B")) + crlf
            + QStringLiteral("<FREQUENCY><EFL_FREQ>94500000</EFL_FREQ><LINK>1</LINK>") + address("", "L", "")
            + QStringLiteral("<SHAREDLINK><ID>1</ID></SHAREDLINK></FREQUENCY>") + crlf + QStringLiteral("</TRANSMITTER>")
            + crlf + QStringLiteral("<RECEIVER><EAC_AN_H>20.0</EAC_AN_H><FILTERS><FILTER><FI_FREQ>0</FI_FREQ></FILTER></FILTERS>"
                                    "<FREQUENCY><EFL_FREQ>94500000</EFL_FREQ></FREQUENCY></RECEIVER>")
            + crlf + QStringLiteral("</STATION>") + crlf;
    body += QStringLiteral("<AIRCRAFT><AI_CALL>HA-ABC</AI_CALL>") + address("", "L", "") + QStringLiteral("</AIRCRAFT>") + crlf
            + QStringLiteral("<SHIP><SH_NAME>Hableány</SH_NAME></SHIP>") + crlf + QStringLiteral("</APPLICATION>") + crlf;
    // The fixed time keeps the header's comment the same on every call. header() and closing_line
    // bring their own line ends, which is why nothing is put between the three parts.
    return encode_file_text(header(index, QDateTime(QDate(2026, 3, 1), QTime(8, 0))) + body + closing_line);
}

// ---- the files of the tests (the fuzz corpus holds them too)

// Leaves named like a key field or the version, and a leaf the transmitter has no field for.
inline const char* const keys_body =
    "<APPLICATION><XML_VERSION>9</XML_VERSION><STATION TCS_NAME=\"A\" SITEID=\"77\"><SITEID>99</SITEID>"
    "<TRANSMITTER><EAN_VARIANT>x</EAN_VARIANT></TRANSMITTER></STATION></APPLICATION>";

// One file and one question about it. The body is read, the query runs on the resulting database,
// and its rows, joined to one text, have to equal expected.
struct read_case {
    const char* name;
    const char* version;  // nullptr: the root has no version
    const char* body;
    // Needs an order, or a single result row, wherever the order of rows matters, since rows()
    // takes them as they come.
    const char* query;
    // In the form of rows(): a bar between columns, a semicolon between rows, nothing for an empty
    // or NULL value. In no_version_reads_as_the_oldest, for example, 1| is the payer's address 1
    // followed by an empty version.
    const char* expected;
};

// Keys count from 1 through the whole file, and 0 means no link. In the first case the
// transmitter's frequency gives 1|1|1|0|450125000: frequency 1, station 1, transmitter 1, no
// receiver. The receiver's frequency goes on with key 2 and has 0 for the transmitter. In
// keys_per_counter the second network's station is 2-2, so a new network does not start the count
// again. A self-closed station or address takes no key and leaves no row.
inline const read_case read_cases[] = {
    {"transmitter_frequency", "2.61.0",
     "<APPLICATION><STATION><TRANSMITTER><FREQUENCY><EFL_FREQ>450125000</EFL_FREQ></FREQUENCY></TRANSMITTER>"
     "<RECEIVER><FREQUENCY><EFL_FREQ>460125000</EFL_FREQ></FREQUENCY></RECEIVER></STATION></APPLICATION>",
     "SELECT frekvenciaid, siteid, transmitterid, receiverid, efl_freq FROM frequency ORDER BY frekvenciaid",
     "1|1|1|0|450125000;2|1|0|1|460125000"},
    // A frequency, filter group or detail belongs to the equipment around it, also through a
    // grouping level, never to the latest receiver.
    {"nearest_equipment", "2.61.0",
     "<APPLICATION><STATION><RECEIVER/><RECEIVER><EQP_EQUIP_NAME>R</EQP_EQUIP_NAME></RECEIVER>"
     "<TRANSMITTER><CSOPORT><FREQUENCY><EFL_FREQ>1</EFL_FREQ></FREQUENCY><FILTERS><FILTER><FI_FREQ>5</FI_FREQ>"
     "</FILTER></FILTERS><ANTENNA_PATTERNS><ANTENNA_PATTERN><EAP_ANGLE>10</EAP_ANGLE></ANTENNA_PATTERN>"
     "</ANTENNA_PATTERNS><EQUIP_DETAIL><ED_EQUIP_SN>7</ED_EQUIP_SN></EQUIP_DETAIL></CSOPORT></TRANSMITTER>"
     "</STATION></APPLICATION>",
     "SELECT f.transmitterid, f.receiverid, t.filtersid, t.antennaid, fi.filtersid, ap.antennaid, ed.ed_txid, "
     "ed.ed_rxid, r.filtersid FROM frequency f, transmitter t, filter fi, antenna_pattern ap, equip_detail ed, receiver r",
     "1|0|1|1|1|1|1|0|0"},
    {"link_in_any_case", "2.61.0",
     "<APPLICATION><STATION><TRANSMITTER><FREQUENCY><Link>A1</Link></FREQUENCY><FREQUENCY><link>B2</link>"
     "</FREQUENCY><FREQUENCY><LINK>C3</LINK></FREQUENCY></TRANSMITTER></STATION></APPLICATION>",
     "SELECT group_concat(link, ',') FROM (SELECT link FROM frequency ORDER BY frekvenciaid)", "A1,B2,C3"},
    // Record elements are known in upper case only: a lower-case one is a grouping element.
    {"record_names_in_upper_case", "2.61.0",
     "<APPLICATION><station><TCS_NAME>x</TCS_NAME></station></APPLICATION>",
     "SELECT (SELECT count(*) FROM station), (SELECT count(*) FROM application)", "0|1"},
    {"three_nested_addresses", "2.61.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"L\"><AD_COMPANY>Kft</AD_COMPANY>"
     "<ADDRESS AD_TYPE=\"U\"><AD_CITY>Győr</AD_CITY></ADDRESS><ADDRESS AD_TYPE=\"P\"><AD_CITY>Pécs</AD_CITY></ADDRESS>"
     "<AD_MAN_NUMBER>123</AD_MAN_NUMBER></ADDRESS></APPLICATION>",
     "SELECT a.rowid, a.addressid, a.unipartnerid, a.ad_type, a.ad_company, a.ad_city, a.ad_man_number, "
     "p.adrid_tulajdonos FROM address a, application p ORDER BY a.rowid",
     "1|1|1|L|Kft||123|1;2|2|1|U||Győr||1;3|3|1|P||Pécs||1"},
    // An address's leaves after a nested one stay in its own row in every version.
    {"nested_address_before_2_2_1", "2.0.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"L\"><ADDRESS AD_TYPE=\"U\"><AD_CITY>Győr</AD_CITY></ADDRESS>"
     "<AD_MAN_NUMBER>123</AD_MAN_NUMBER></ADDRESS></APPLICATION>",
     "SELECT group_concat(addressid || '/' || unipartnerid || '/' || ad_man_number, ',') FROM "
     "(SELECT * FROM address ORDER BY rowid)",
     "1/0/123,2/0/"},
    {"role_from_ad_type_attribute", "2.0.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"O\"/><ADDRESS AD_TYPE=\"O\"></ADDRESS><ADDRESS AD_TYPE=\"C\"></ADDRESS>"
     "<STATION><ADDRESS AD_TYPE=\"S\"></ADDRESS></STATION></APPLICATION>",
     "SELECT p.adrid_uzemelteto, p.adrid_ugyintezo, p.adrid_tulajdonos, s.adrid_telephelycim FROM application p, station s",
     "1|2|0|3"},
    {"ad_type_as_a_leaf_links_no_role", "2.0.0",
     "<APPLICATION><ADDRESS><AD_TYPE>L</AD_TYPE></ADDRESS></APPLICATION>",
     "SELECT a.ad_type, p.adrid_tulajdonos, p.adrid_uzemelteto, p.xml_version FROM address a, application p", "L|0|0|2.0.0"},
    {"roles_by_kind_and_role_pair", "2.61.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"L\"><AD_SPPLUS_TYPE>O</AD_SPPLUS_TYPE></ADDRESS>"
     "<ADDRESS AD_TYPE=\"L\"></ADDRESS><ADDRESS><AD_TYPE>C</AD_TYPE><AD_SPPLUS_TYPE>U</AD_SPPLUS_TYPE></ADDRESS>"
     "<ADDRESS AD_TYPE=\"L\"><AD_SPPLUS_TYPE>N</AD_SPPLUS_TYPE></ADDRESS><ADDRESS AD_TYPE=\"X\"></ADDRESS>"
     "<STATION><ADDRESS AD_TYPE=\"S\"/><ADDRESS AD_TYPE=\"S\"></ADDRESS><TRANSMITTER><FREQUENCY>"
     "<ADDRESS AD_TYPE=\"L\"></ADDRESS></FREQUENCY></TRANSMITTER></STATION></APPLICATION>",
     "SELECT p.adrid_uzemelteto, p.adrid_tulajdonos, p.adrid_ugyintezo, p.adrid_tervezo, p.adrid_fizeto, "
     "s.adrid_telephelycim, f.adrid_musorszolg, (SELECT group_concat(unipartnerid) FROM address) "
     "FROM application p, station s, frequency f",
     "1|2|3|4|0|6|7|1,2,3,4,5,6,7"},
    // Versions compare by their numbers: "2.10.0" is above "2.2.1" and is kept whole.
    {"version_compared_by_numbers", "2.10.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"L\"><AD_SPPLUS_TYPE>O</AD_SPPLUS_TYPE></ADDRESS></APPLICATION>",
     "SELECT adrid_uzemelteto, adrid_tulajdonos, xml_version FROM application", "1|0|2.10.0"},
    // Files older than the oldest written version are read in their own form.
    {"older_version_than_written", "1.9.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"P\"></ADDRESS></APPLICATION>",
     "SELECT adrid_fizeto, xml_version FROM application", "1|1.9.0"},
    {"no_version_reads_as_the_oldest", nullptr,
     "<APPLICATION><ADDRESS AD_TYPE=\"P\"></ADDRESS></APPLICATION>",
     "SELECT adrid_fizeto, xml_version FROM application", "1|"},
    {"empty_record_tag_gives_no_row", "2.61.0",
     "<APPLICATION><STATION/><ADDRESS AD_TYPE=\"P\"></ADDRESS></APPLICATION>",
     "SELECT (SELECT count(*) FROM station), a.addressid, a.unipartnerid, a.ad_type, a.ad_company, p.adrid_fizeto "
     "FROM address a, application p",
     "0|1|1|P||0"},
    {"spectrum_mask_form", "2.61.0",
     "<APPLICATION><STATION><TRANSMITTER><FILTERS FIDE_SPECTRUM_MASK=\"B\" /></TRANSMITTER>"
     "<TRANSMITTER><FILTERS><FILTER><FI_FREQ>1</FI_FREQ></FILTER></FILTERS></TRANSMITTER>"
     "<RECEIVER><FILTERS FIDE_SPECTRUM_MASK=\"C\"/></RECEIVER></STATION></APPLICATION>",
     "SELECT (SELECT group_concat(filtersid || fide_spectrum_mask) FROM filters), "
     "(SELECT group_concat(filtersid) FROM transmitter), (SELECT filtersid FROM receiver), (SELECT filtersid FROM filter)",
     "1B,2|1,2|0|2"},
    {"keys_per_counter", "2.61.0",
     "<APPLICATION><STATION><EFF_HEIGHTS><EFF_HEIGHT><EH_ANGLE>0</EH_ANGLE></EFF_HEIGHT></EFF_HEIGHTS></STATION>"
     "<AIRCRAFT><AI_CALL>HA-1</AI_CALL><ADDRESS AD_TYPE=\"L\"></ADDRESS></AIRCRAFT></APPLICATION>"
     "<APPLICATION><STATION><HORIZONTAL_ELEVATION><HE_AZIMUT>9</HE_AZIMUT></HORIZONTAL_ELEVATION></STATION>"
     "<SHIP><SH_NAME>Hajó</SH_NAME></SHIP><ATTACHMENT><FILE_NAME>a.pdf</FILE_NAME></ATTACHMENT></APPLICATION>",
     "SELECT (SELECT group_concat(halozatid || '-' || siteid) FROM station), (SELECT siteid FROM eff_height), "
     "(SELECT siteid FROM horizontal_elevation), (SELECT aircraftid || '-' || halozatid || '-' || adrid_tulajdonos "
     "FROM aircraft), (SELECT shipid || '-' || halozatid FROM ship), (SELECT halozatid FROM attachment)",
     "1-1,2-2|1|2|1-1-1|2-2|2"},
    {"links_and_coordination", "2.61.0",
     "<APPLICATION><ADDRESS AD_TYPE=\"L\"><BILLING_CUSTOMER_DATA><BIC_BANK_NAME>OTP</BIC_BANK_NAME>"
     "</BILLING_CUSTOMER_DATA></ADDRESS><STATION><TRANSMITTER><EQUIP_EMISSION><EQE_EMI>16K0F3E</EQE_EMI></EQUIP_EMISSION>"
     "<FREQUENCY><SHAREDLINK><ID>5</ID></SHAREDLINK><COORDINATED_FREQUENCY COF_COUNTRY=\"AUT\"><COF_STATUS>OK</COF_STATUS>"
     "</COORDINATED_FREQUENCY></FREQUENCY></TRANSMITTER></STATION></APPLICATION>",
     "SELECT b.billingid, b.addressid, b.bic_bank_name, e.eqe_txid, e.eqe_emi, s.frekvenciaid, s.id, c.frekvenciaid, "
     "c.cof_country, c.cof_status FROM billing_customer_data b, equip_emission e, sharedlink s, coordinated_frequency c",
     "1|1|OTP|1|16K0F3E|1|5|1|AUT|OK"},
    // Key fields and the version are the reader's own: a leaf of their name is logged.
    {"keys_are_never_overwritten", "2.61.0", keys_body,
     "SELECT s.siteid, s.tcs_name, t.siteid, p.xml_version FROM station s, transmitter t, application p", "1|A|1|2.61.0"},
    // Equal signs in comments, CDATA sections and instructions are no attributes.
    {"equal_signs_outside_tags", "2.61.0",
     "<APPLICATION><!--============================================================================================================================================================================================================================================================================================================--><STATION><TCS_NAME><![CDATA[x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=]]></TCS_NAME></STATION><?pi x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=x=?></APPLICATION>",
     "SELECT count(*), length(tcs_name) > 0 FROM station", "1|1"},
    // Comments, processing instructions and grouping levels of any depth are passed through.
    {"comments_instructions_and_deep_grouping", "2.61.0",
     "<!-- eleje --><APPLICATION><?feldolgozo utasitas?><CS1><CS2><CS3><CS4><CS5><CS6><CS7><CS8><CS9><CS10><CS11>"
     "<CS12><CS13><CS14><CS15><CS16><CS17><CS18><CS19><CS20><CS21><CS22><STATION><!-- <TCS_NAME>rossz</TCS_NAME> -->"
     "<TCS_NAME>Mély</TCS_NAME></STATION></CS22></CS21></CS20></CS19></CS18></CS17></CS16></CS15></CS14></CS13></CS12>"
     "</CS11></CS10></CS9></CS8></CS7></CS6></CS5></CS4></CS3></CS2></CS1></APPLICATION>",
     "SELECT halozatid, tcs_name FROM station", "1|Mély"},
};

// One file that the reader has to refuse, with the reason it gives. Many of the texts name a line
// and a column, so changing the bytes means counting them again.
struct bad_case {
    const char* name;
    QByteArray bytes;
    QString message;  // the text after the file's line, before the closing line
};

// Shared by the cases with a DOCTYPE, which are refused at the declaration itself. Column 27 is
// its opening square bracket, so the reader stops before the first entity in it. The external DTD
// has no bracket and is refused at column 45, the end of its tag.
inline const QString doctype_refused =
    QStringLiteral("a fájl dokumentumtípus-deklarációt (DOCTYPE) tartalmaz, ilyet a program nem olvas be");

// A file with a prolog line after the declaration and a text in a network's name.
inline QByteArray hostile_file(const QString& prolog, const QString& name)
{
    return encode_file_text(declaration_plain + crlf + (prolog.isEmpty() ? QString() : prolog + crlf)
                            + QStringLiteral("<SPECTRAEXCHANGE xmlns=\"%1\" version=\"2.61.0\">").arg(vendor_namespace()) + crlf
                            + QStringLiteral("<APPLICATION><AP_NAME>") + name + QStringLiteral("</AP_NAME></APPLICATION>") + crlf
                            + closing_line);
}

// Ten levels of entities, each ten of the one below.
inline QString billion_laughs_doctype()
{
    // lol0 is three letters and each further entity repeats the one below ten times, so lol9
    // stands for 10 to the 9th copies, 3,000,000,000 letters, from a declaration of under 1000
    // bytes.
    QString s = QStringLiteral("<!DOCTYPE SPECTRAEXCHANGE [<!ENTITY lol0 \"lol\">");
    for (int i = 1; i <= 9; ++i)
        s += QStringLiteral("<!ENTITY lol%1 \"%2\">").arg(i).arg(QStringLiteral("&lol%1;").arg(i - 1).repeated(10));
    return s + QStringLiteral("]>");
}

// Writes opening tags only. In too_deep the root and APPLICATION are levels 1 and 2, so CS number
// 62 reaches level 64 and number 63 is one too many: 13 characters of APPLICATION and 63 times 4
// give column 265. The absent end tags do not matter, since the refusal comes first.
inline QString nested(const QString& name, int levels)
{
    QString s;
    for (int i = 0; i < levels; ++i)
        s += u'<' + name + u'>';
    return s;
}

// The names A0, A1 and so on all differ, because the same attribute twice in a tag is an error of
// its own in XML. With n at 300, the expected column 2221 falls in the 257th attribute, so the tag
// is given up before its end.
inline QString many_attributes(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QStringLiteral(" A%1=\"x\"").arg(i);
    return s;
}

inline QByteArray utf16_file()
{
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<SPECTRAEXCHANGE xmlns=\"%1\" "
                                        "version=\"2.61.0\"><APPLICATION><AP_NAME>Győr</AP_NAME></APPLICATION></SPECTRAEXCHANGE>\r\n")
                             .arg(vendor_namespace());
    QByteArray bytes("\xFF\xFE", 2);
    // Copies the 16-bit units as they lie in memory, two bytes each, so their order agrees with
    // the FF FE mark on a little-endian machine.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// Leaves APPLICATION open, so a case either closes it or makes the open element its fault. It is
// 57 characters long; with a wrong end tag of 10 after it the reader stands at column 68, as
// mismatched_end_tag expects.
inline const QString good_start = QStringLiteral("<APPLICATION><STATION><TCS_NAME>Győr</TCS_NAME></STATION>");

// Each message belongs to the exact bytes before it. The case truncated cuts off the closing line,
// the line end and the 10 characters of STATION's end tag, so STATION is the element left open.
// latin2_declared_as_utf8 names the bytes F5 72 3C 2F: ő in ISO-8859-2, then r and the start of
// the end tag. In undefined_windows_1250_byte the literal is split after \x98, because the b
// behind it is a hex digit and would become part of the escape.
inline const bad_case bad_cases[] = {
    {"unterminated_comment", exchange_file("2.61.0", good_start + "</APPLICATION><!-- vége"),
     "Lezáratlan megjegyzés található a fájl végén!"},
    {"mismatched_end_tag", exchange_file("2.61.0", good_start + "</STATION>"),
     "Az XML fájl hibás a(z) 3. sor 68. oszlopában: a(z) APPLICATION elemet a(z) STATION záró címke zárná le"},
    {"truncated", exchange_file("2.61.0", good_start).chopped(closing_line.size() + crlf.size() + 10),
     "Az XML fájl csonka: a(z) 3. sorban véget ér, mielőtt a(z) STATION elem lezárulna."},
    {"wrong_root", encode_file_text("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n<NETWORKS>" + good_start
                                    + "</APPLICATION></NETWORKS>"),
     "A fájl nem SPECTRAexchange állomány: a gyökéreleme NETWORKS, nem SPECTRAEXCHANGE."},
    {"latin2_declared_as_utf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SPECTRAEXCHANGE xmlns=\"http://www.lstelcom.com/Schema/SPECTRAexchange\"><APPLICATION><AP_NAME>Gy\xf5r</AP_NAME></APPLICATION></SPECTRAEXCHANGE>",
     "Az XML fájl hibás a(z) 1. sor 135. oszlopában: a szöveg nem szabályos UTF-8, a fájl fejében meg kell adni a kódolását (bájtok: 0xF5 0x72 0x3C 0x2F)"},
    {"unknown_encoding", "<?xml version=\"1.0\" encoding=\"X-SEHOL\"?><SPECTRAEXCHANGE/>",
     "Az XML fájl hibás a(z) 1. sor 39. oszlopában: ismeretlen kódolás: X-SEHOL"},
    {"undeclared_entity", exchange_file("2.61.0", "<APPLICATION><AP_NAME>&sehol;</AP_NAME></APPLICATION>"),
     "Az XML fájl hibás a(z) 3. sor 30. oszlopában: nem definiált entitás: &sehol;"},
    {"text_only", "csak szöveg", "Az XML fájl hibás a(z) 1. sor 1. oszlopában: nincs benne XML elem, a nyitó '<' jel hiányzik"},
    // Files made to harm: none of them reads a byte beyond itself or grows without bound.
    {"external_dtd_with_entity", hostile_file("<!DOCTYPE SPECTRAEXCHANGE SYSTEM \"kulso.dtd\">", "&fromdtd;"),
     "Az XML fájl hibás a(z) 2. sor 45. oszlopában: " + doctype_refused},
    {"internal_entity", hostile_file("<!DOCTYPE SPECTRAEXCHANGE [<!ENTITY belso \"Rossz\">]>", "&belso;"),
     "Az XML fájl hibás a(z) 2. sor 27. oszlopában: " + doctype_refused},
    {"billion_laughs", hostile_file(billion_laughs_doctype(), "&lol9;"), "Az XML fájl hibás a(z) 2. sor 27. oszlopában: " + doctype_refused},
    {"external_entity", hostile_file("<!DOCTYPE SPECTRAEXCHANGE [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>", "&xxe;"),
     "Az XML fájl hibás a(z) 2. sor 27. oszlopában: " + doctype_refused},
    {"parameter_entity",
     hostile_file("<!DOCTYPE SPECTRAEXCHANGE [<!ENTITY % pe SYSTEM \"http://127.0.0.1:9/x.dtd\"> %pe;]>", "x"),
     "Az XML fájl hibás a(z) 2. sor 27. oszlopában: " + doctype_refused},
    {"entity_without_doctype", hostile_file("", "&lol;"), "Az XML fájl hibás a(z) 3. sor 28. oszlopában: nem definiált entitás: &lol;"},
    {"xinclude",
     exchange_file("2.61.0", "<APPLICATION><xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"/etc/passwd\" "
                             "parse=\"text\"/></APPLICATION>"),
     "Az XML fájl hibás a(z) 3. sor 100. oszlopában: a(z) include elem névtere („http://www.w3.org/2001/XInclude”) nem a "
     "SPECTRAexchange névtere"},
    {"too_deep", exchange_file("2.61.0", nested("APPLICATION", 1) + nested("CS", 70) + "</APPLICATION>"),
     "Az XML fájl hibás a(z) 3. sor 265. oszlopában: az elemek 64 szintnél mélyebben ágyazódnak egymásba"},
    {"too_many_attributes", exchange_file("2.61.0", "<APPLICATION><STATION" + many_attributes(300) + "/></APPLICATION>"),
     "Az XML fájl hibás a(z) 3. sor 2221. oszlopában: a(z) STATION elemnek több mint 256 attribútuma van"},
    {"wrong_namespace",
     encode_file_text(declaration_plain + crlf + "<SPECTRAEXCHANGE xmlns=\"urn:mas\" version=\"2.61.0\">" + good_start
                      + "</APPLICATION></SPECTRAEXCHANGE>"),
     "Az XML fájl hibás a(z) 2. sor 50. oszlopában: a gyökérelem névtere „urn:mas”, nem a SPECTRAexchange névtere "
     "(http://www.lstelcom.com/Schema/SPECTRAexchange)"},
    {"element_in_a_namespace_of_a_file_without_one",
     encode_file_text(declaration_plain + crlf + "<SPECTRAEXCHANGE version=\"2.61.0\"><APPLICATION><x:STATION xmlns:x=\"urn:mas\"/>"
                      + "</APPLICATION></SPECTRAEXCHANGE>"),
     "Az XML fájl hibás a(z) 2. sor 76. oszlopában: a(z) STATION elem névtere („urn:mas”) nem a SPECTRAexchange névtere"},
    {"unknown_version", exchange_file("99999999999999999999.x.-1", good_start + "</APPLICATION>"),
     "Az XML fájl hibás a(z) 2. sor 108. oszlopában: a fájl verziója („99999999999999999999.x.-1”) ismeretlen; a program a(z) "
     "2.0.0, 2.4.11, 2.47.0, 2.61.0 verziót és a(z) 2.0.0 előttieket ismeri"},
    {"newer_version", exchange_file("10.0.0", good_start + "</APPLICATION>"),
     "Az XML fájl hibás a(z) 2. sor 89. oszlopában: a fájl verziója („10.0.0”) ismeretlen; a program a(z) "
     "2.0.0, 2.4.11, 2.47.0, 2.61.0 verziót és a(z) 2.0.0 előttieket ismeri"},
    {"utf16", utf16_file(),
     "Az XML fájl 16 vagy 32 bites (UTF-16, UCS-4) kódolású, a program csak 8 bites kódolású (ISO-8859-2 vagy UTF-8) XML fájlt olvas be. (1. sor)"},
    // UTF-8 text under an ISO-8859-2 declaration: "ő" is the bytes C5 91, and 0x91 is no letter of ISO-8859-2.
    {"utf8_declared_as_latin2", exchange_file("2.61.0", "<APPLICATION>\r\n<AP_COMMENT>x</AP_COMMENT></APPLICATION>").replace("<AP_COMMENT>x", "<AP_COMMENT>\xC5\x91si"),
     "Az XML fájl a(z) 4. sorában vezérlőkarakter (0x91 bájt) áll, ami ISO-8859-2 kódolásban nem jelent betűt: a fájl ISO-8859-2 "
     "kódolásúnak mondja magát, de a szövege valószínűleg UTF-8 kódolású. A fájl fejében a valódi kódolását kell megadni."},
    {"undefined_windows_1250_byte",
     QByteArray("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<SPECTRAEXCHANGE xmlns=\"")
         + vendor_namespace().toLatin1() + "\"><APPLICATION><AP_NAME>a\x98" "b</AP_NAME></APPLICATION></SPECTRAEXCHANGE>\r\n",
     "Az XML fájl hibás a(z) 2. sor 95. oszlopában: a fájl olyan bájtot tartalmaz, amely a megadott kódolásban (windows-1250) nem "
     "jelent betűt"},
    {"declaration_only", encode_file_text(declaration_plain + crlf), "Az XML fájlban nincs egyetlen elem sem, csak a fejléce."},
    {"truncated_in_a_tag", exchange_file("2.61.0", good_start).left(150), "Az XML fájl hibás a(z) 3. sor 13. oszlopában: a(z) APPLICATION elem nyitó címkéje nincs befejezve"},
};

// Each test gets its own directory, log and database, so none sees the rows of another. Reads
// within one test share them.
class ExchangeReader : public ::testing::Test {
protected:
    // Has to be declared before log: members are built in order, and the initialiser of log calls
    // tmpdir(), which asks dir for its path. They are destroyed the other way round, so log is
    // gone before dir.
    qaltin::testing::temp_dir dir;
    ui::message_recorder rec;
    // Stays owned here; read() passes it to the reader by reference, and several reads in one test
    // go to the same log.
    std::unique_ptr<event_log> log = std::make_unique<event_log>(tmpdir());

    QString tmpdir() const { return dir.path() + u'/'; }
    QString file() const { return dir.file(QStringLiteral("minta.xml")); }

    // Writes the bytes as the file and reads it into a new exchange database.
    bool read(const QByteArray& bytes)
    {
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // one. If the writing fails, the test is marked as failed and the reader still runs.
        EXPECT_TRUE(qaltin::testing::write_file(file(), bytes));
        return xml_to_xmldbc(file(), tmpdir(), *log);
    }
    bool read(const QString& version, const QString& body) { return read(exchange_file(version, body)); }

    db::database exchange_db() const
    {
        // An error is recorded as a test failure with its text, and a default database is returned
        // instead of the value of the failed result, so the caller goes on and meets the error in
        // its own check.
        auto d = db::database::open(exchange_db_path(tmpdir()), db::database::mode::existing);
        EXPECT_TRUE(d.ok()) << d.error().toStdString();
        return d.ok() ? *d : db::database();
    }
    // The rows of a query: columns joined by "|", rows by ";".
    QString rows(const QString& sql) const
    {
        const db::database d = exchange_db();
        auto q = d.exec(sql);
        EXPECT_TRUE(q.ok()) << q.error().toStdString();
        QStringList out;
        // A failed query has been reported by now and is skipped here, so the result is empty
        // text, the same as for a query without rows.
        while (q && q->next()) {
            QStringList cols;
            // NULL turns into empty text, so it looks the same as an empty string; a query has to
            // tell them apart itself when that matters.
            for (int i = 0; i < q->record().count(); ++i)
                cols << q->value(i).toString();
            out << cols.join(u'|');
        }
        return out.join(u';');
    }
    qint64 total_rows() const
    {
        qint64 n = 0;
        const db::database d = exchange_db();
        // Goes through the catalogue's tables, so a table added there is counted without a change
        // here. The sum covers every kind of record, not only the networks.
        for (const db::table_def& t : exchange_catalogue().tables())
            n += d.row_count(t.name);
        return n;
    }
    // The first line of a refusal of the test's file.
    QString named() const { return "XML fájl: " + QDir::toNativeSeparators(file()) + crlf; }
    // The log's text so far.
    QString log_text()
    {
        // The text is read back from the directory and not from the object, so the log is closed
        // first; otherwise lines still held back could be absent. Without a log to read, the
        // result is empty text.
        log->close();
        return read_event_log(tmpdir()).value_or(QString());
    }
    // The log's lines so far.
    QStringList log_lines()
    {
        log->close();
        const QString text = read_event_log(tmpdir()).value_or(QString());
        // Empty parts are dropped, so the line end after the last line gives no extra entry and
        // blank lines are not counted.
        QStringList lines = text.split(crlf, Qt::SkipEmptyParts);
        return lines;
    }
};

}  // namespace qaltin::station::exchange
