// The writer's parties, contact persons, shared links and short requests.

#include "station/exchange/xml_writer.h"

#include "station/exchange/xml_writer_rows.h"

#include "platform/text/text.h"

#include <cmath>

namespace qaltin::station::exchange {

using namespace writer_rows;

namespace {

// The tax number is left out when it is "0" and blanks (stored without the blanks).
bool tax_number_written(const QString& adoszam)
{
    // "0" and "0   " are left out, while "012345" is kept, because the 0 must be followed by a
    // blank or by the end. An empty number returns true, so a caller that wants none must test for
    // that itself.
    const QString t = text::rtrim(adoszam);
    return !(t == u"0" || t.startsWith(QStringLiteral("0 ")));
}

// A code as a number, nothing for 0.
QString man_number(const QString& code)
{
    const qint64 n = text::code_number(code);
    return n == 0 ? QString() : QString::number(n);
}

}  // namespace

// The hours stand before the decimal point and the minutes are its two decimals, not a fraction of
// an hour: 8.3 gives "0830" and 8.5 gives "0850".
QString conv_ido_to_hhmm(double ido)
{
    // Rounding is needed because a product can fall just below the whole number: 1.15 * 100 is
    // 114.99999999999999, which cut off would lose a minute.
    const qint64 total = std::llround(ido * 100);
    return text::zero_pad(total / 100, 2) + text::zero_pad(total % 100, 2);
}

QString antjellege_mydbc_to_xmldbc(const QString& antjellege)
{
    return radiating_element_to_exchange(antjellege).trimmed();
}

// An empty string means either no such partner or a failed read. Only reads_ tells them apart, so
// the caller has to look there before relying on the result.
QString xml_writer::partner_address(qint64 partnerid, const QString& ad_type, const QString& role) const
{
    QString out;
    const record partner = reads_.take(partners_.get(partnerid));
    if (!partner.isEmpty())
        mypartner_to_xml(partner, ad_type, role, out);
    return out;
}

// Behaves as partner_address() does for a missing row or a failed read.
QString xml_writer::contact_address(qint64 dolgozoid, const QString& ad_type, const QString& role) const
{
    QString out;
    const record dolgozo = reads_.take(contacts_.get(dolgozoid));
    if (!dolgozo.isEmpty())
        mypartnerdolgozo_to_xml(dolgozo, ad_type, role, out);
    return out;
}

// Appends to the given text and never clears it. index() selects the form: below 2 the short one,
// from 2 the long one, and from 4 the long one with extra fields.
void xml_writer::mypartner_to_xml(const record& p, const QString& ad_type, const QString& role, QString& to) const
{
    const int ix = index();
    const auto leaf = [&to](const char* name, const QString& value) { append_leaf_line(to, QString::fromLatin1(name), value); };
    // Settled once for both forms; an excluded number becomes an empty value for the leaf.
    const QString tax = tax_number_written(txt(p, "adoszam")) ? txt(p, "adoszam") : QString();
    // The same eight address leaves serve three sets of columns. The prefix goes before the field
    // name: "" reads tel_utca, "er_" reads er_tel_utca and "sz_" reads sz_tel_utca.
    const auto places = [&leaf, &p](const char* prefix) {
        const auto f = [&p, prefix](const char* field) { return p.value(QLatin1String(prefix) + QLatin1String(field)).toString(); };
        leaf("AD_HOUSE", f("tel_hazszam").left(15));
        leaf("AD_STREET", f("tel_utca"));
        leaf("AD_ZIP", f("tel_ir"));
        leaf("AD_COUNTRY", f("tel_orszag"));
        leaf("AD_PO_BOX", f("lev_pf"));
        leaf("AD_ZIP_PO_BOX", f("lev_ir"));
        leaf("AD_CITY_PO_BOX", f("lev_varos"));
        leaf("AD_CITY", f("tel_varos"));
    };
    const auto phones = [&leaf, &p] {
        leaf("AD_PHONE", txt(p, "telefon"));
        leaf("AD_FAX", txt(p, "fax"));
        leaf("AD_MOBILE", txt(p, "mobil"));
        leaf("AD_E_MAIL", txt(p, "email"));
    };

    // In this form the role is written as AD_TYPE and ad_type is not used; in the long form
    // ad_type takes that place and the role gets an element of its own.
    if (ix < 2) {
        // The short form: the start tags of the address and of its billing data run on
        // into the next leaf, and the address ends on the billing data's line.
        to += QStringLiteral("<ADDRESS AD_TYPE=\"%1\">").arg(role);
        leaf("AD_COMPANY", txt(p, "nev"));
        places("");
        phones();
        leaf("AD_COMMENT", txt(p, "megjegyzes"));
        leaf("AD_MAN_NUMBER", man_number(txt(p, "partnerkod")));
        leaf("AD_TAX_ADMIN_NUM", tax);
        leaf("WEB_ADDRESS", txt(p, "webaddress"));
        to += QStringLiteral("<BILLING_CUSTOMER_DATA>");
        leaf("BIC_BANK_ACCOUNT", txt(p, "bank_szla"));
        leaf("BIC_TAX_ADMIN_NUM", tax);
        to += QStringLiteral("</BILLING_CUSTOMER_DATA></ADDRESS>") + crlf;
        return;
    }

    to += QStringLiteral("<ADDRESS AD_TYPE=\"%1\" AD_ID_SRC_EXTERN=\"%2\">").arg(ad_type).arg(key(p, "partnerid")) + crlf;
    if (!role.isEmpty())
        to += QStringLiteral("<AD_SPPLUS_TYPE>") + role + QStringLiteral("</AD_SPPLUS_TYPE>") + crlf;
    leaf("AD_FIRST_NAME", txt(p, "keresztnev"));
    leaf("AD_TITLE", txt(p, "titulus"));
    leaf("AD_COMPANY", txt(p, "nev"));
    places("");
    phones();
    leaf("AD_COMMENT", txt(p, "megjegyzes"));
    leaf("AD_MAN_NUMBER", man_number(txt(p, "partnerkod")));
    leaf("AD_BIRTH_DATE", date_of(p, "szul_date"));
    leaf("AD_BIRTH_PLACE", txt(p, "szul_hely"));
    leaf("WEB_ADDRESS", txt(p, "webaddress"));
    leaf("AD_DATE_OF_DEATH", date_of(p, "halal_date"));
    leaf("AD_CAT1", txt(p, "kategoria"));
    leaf("AD_MOTHER_NAME", txt(p, "anyjaneve"));
    if (ix >= 4) {
        leaf("AD_CUSTOMER_CHAR1", txt(p, "eszamlacim"));
        leaf("AD_CUSTOMER_CHAR2", txt(p, "ebizkezcim"));
    }
    // Only an address of type "L" carries billing data and the two nested addresses. They are
    // written before the outer closing tag, so they lie inside this address.
    if (ad_type == u"L") {
        to += QStringLiteral("<BILLING_CUSTOMER_DATA>") + crlf;
        leaf("BIC_BANK_ACCOUNT", txt(p, "bank_szla"));
        leaf("BIC_TAX_ADMIN_NUM", tax);
        leaf("BIC_TAX_ADMIN_NUM_EU", txt(p, "euadoszam"));
        leaf("BIC_FIN_REG_NUM", txt(p, "fokonyviszam"));
        if (flag(p, "reszletfizkedv"))
            leaf("BIC_HIRE_PURCHASE_FLAG", QStringLiteral("1"));
        // The group number needs all three conditions; the test for blanks is separate because
        // tax_number_written() accepts an empty number.
        const QString group_tax = txt(p, "adoszam_cs");
        if (ix >= 4 && !group_tax.trimmed().isEmpty() && tax_number_written(group_tax))
            leaf("BIC_TAX_ADMIN_NUM_GRP", group_tax);
        to += QStringLiteral("</BILLING_CUSTOMER_DATA>") + crlf;
        // Each pair joins a kind of address, which gives the AD_TYPE, with the column prefix its
        // fields are read from. Both elements are opened and closed whether or not the partner has
        // such data.
        for (const auto& [kind, prefix] : {std::pair{address_role::notification, "er_"}, std::pair{address_role::billing, "sz_"}}) {
            to += QStringLiteral("<ADDRESS AD_TYPE=\"%1\">").arg(QLatin1String(kind_of(kind).type)) + crlf;
            places(prefix);
            to += QStringLiteral("</ADDRESS>") + crlf;
        }
    }
    to += QStringLiteral("</ADDRESS>") + crlf;
}

// Unlike the partner's short form, the one used here below index 2 keeps ad_type as AD_TYPE and
// drops the role. The person's id, role and title are written only from index 2 on.
void xml_writer::mypartnerdolgozo_to_xml(const record& d, const QString& ad_type, const QString& role, QString& to) const
{
    const auto leaf = [&to](const char* name, const QString& value) { append_leaf_line(to, QString::fromLatin1(name), value); };
    if (index() < 2) {
        to += QStringLiteral("<ADDRESS AD_TYPE=\"%1\">").arg(ad_type) + crlf;
        leaf("AD_NAME", txt(d, "nev"));
    } else {
        to += QStringLiteral("<ADDRESS AD_TYPE=\"%1\" AD_ID_SRC_EXTERN=\"%2\">").arg(ad_type).arg(key(d, "dolgozoid")) + crlf;
        if (!role.isEmpty())
            to += QStringLiteral("<AD_SPPLUS_TYPE>") + role + QStringLiteral("</AD_SPPLUS_TYPE>") + crlf;
        leaf("AD_NAME", txt(d, "nev"));
        leaf("AD_TITLE", txt(d, "nev_elotag"));
    }
    leaf("AD_PHONE", txt(d, "telefon"));
    leaf("AD_FAX", txt(d, "fax"));
    leaf("AD_MOBILE", txt(d, "mobil"));
    leaf("AD_E_MAIL", txt(d, "email"));
    // The person's code goes out only in the short form; the long form identifies the person by
    // AD_ID_SRC_EXTERN instead.
    if (index() < 2)
        leaf("AD_MAN_NUMBER", txt(d, "qorpkod"));
    to += QStringLiteral("</ADDRESS>") + crlf;
}

// Adds to xmlstr without sending it on. The row's two link numbers belong to the two directions,
// and transmitting decides which of them becomes the ID.
void xml_writer::sharedlink_to_xmlstr(const record& x, bool transmitting)
{
    // When set, network and station codes pass through a number and lose their leading zeros:
    // "0012" becomes "12". Otherwise they are only trimmed.
    const bool drop = settings_.cb_veznulvag_ellensitekod;
    const auto code = [drop](const QString& stored) {
        return drop ? QString::number(text::code_number(stored)) : stored.trimmed();
    };
    xmlstr += QStringLiteral("<SHAREDLINK>") + crlf;
    if (flag(x, "sharedlico"))
        str_to_xmlstr(QStringLiteral("ID"), integer(num(x, transmitting ? "frlinkidtx" : "frlinkidrx")));
    str_to_xmlstr(QStringLiteral("FORMERREFNUMBER"), txt(x, "ellenoszam"));
    // The partner code is turned into a number whatever the setting says, and unlike in
    // man_number() a 0 is written as "0".
    str_to_xmlstr(QStringLiteral("LICENSEECODE"), QString::number(text::code_number(txt(x, "ellenpkod"))));
    str_to_xmlstr(QStringLiteral("NETWORKCODE"), code(txt(x, "ellenhkod")));
    str_to_xmlstr(QStringLiteral("STATIONCODE"), code(txt(x, "ellenakod")));
    xmlstr += QStringLiteral("</SHAREDLINK>") + crlf;
}

QString xml_writer::make_xml_cancelprolong(qint64 halozatid, int n, const QString& action)
{
    const record h = reads_.take(keyed_record(reg_, QStringLiteral("halozat"), QStringLiteral("halozatid"), halozatid));
    // A missing network and a failed read both give an empty text here, and the network is then
    // not added to slistcancelprolong either.
    if (h.isEmpty())
        return {};
    constexpr int i1 = short_form_indent, i2 = 2 * short_form_indent, i3 = 3 * short_form_indent;
    const QString levelszam = settings_.levelszam.trimmed();
    QString out = QStringLiteral("<APPLICATION AP_ID_SRC_EXTERN=\"%1\">").arg(halozatid) + crlf;
    const auto leaf = [&out](const char* name, const QString& value, int indent) {
        append_leaf_line(out, QString::fromLatin1(name), value, indent);
    };
    const auto tag = [&out](const QString& text, int indent) { out += QString(indent, u' ') + text + crlf; };
    leaf("SV_SV_ID", txt(h, "szolgalat"), i1);
    leaf("SS_SS_ID", shift_subservice_short(txt(h, "alszolgalat")), i1);
    // Padded with zeros to seven digits: 123 becomes "0000123".
    leaf("AP_NAME", text::zero_pad(key(h, "qorappid"), 7), i1);
    leaf("AP_REF_NUMBER", txt(h, "okiratszam"), i1);
    leaf("AP_ACTION_TYPE", action, i1);
    // The letter number and the sender's address below are tied to n being 1, so requests with
    // another n go without them.
    if (n == 1 && !levelszam.isEmpty())
        leaf("LI_CUSTOMER_REF_NO", levelszam, i1);
    leaf("LI_CUSTOMER_CAT3", settings_.wi_fellebbjog ? QStringLiteral("Y") : QStringLiteral("N"), i1);
    const QVariantMap& ceg = settings_.obekuldo_ceg;
    const QVariantMap& dolgozo = settings_.obekuldo_dolgozo;
    if (n == 1 && key(ceg, "partnerid") > 0) {
        tag(QStringLiteral("<ADDRESS AD_TYPE=\"L\">"), i1);
        tag(QStringLiteral("<AD_SPPLUS_TYPE>U</AD_SPPLUS_TYPE>"), i2);
        leaf("AD_MAN_NUMBER", man_number(txt(ceg, "partnerkod")), i2);
        tag(QStringLiteral("<ADDRESS AD_TYPE=\"P\"></ADDRESS>"), i2);
        tag(QStringLiteral("<ADDRESS AD_TYPE=\"U\"></ADDRESS>"), i2);
        // The contact person is nested in the sender's address, so without a sender company no
        // contact is written even if one is set.
        if (key(dolgozo, "dolgozoid") > 0) {
            tag(QStringLiteral("<ADDRESS AD_TYPE=\"C\">"), i2);
            leaf("AD_NAME", txt(dolgozo, "nev"), i3);
            leaf("AD_TITLE", txt(dolgozo, "nev_elotag"), i3);
            leaf("AD_PHONE", txt(dolgozo, "telefon"), i3);
            leaf("AD_FAX", txt(dolgozo, "fax"), i3);
            leaf("AD_MOBILE", txt(dolgozo, "mobil"), i3);
            leaf("AD_E_MAIL", txt(dolgozo, "email"), i3);
            leaf("AD_MAN_NUMBER", txt(dolgozo, "qorpkod"), i3);
            tag(QStringLiteral("</ADDRESS>"), i2);
        }
        tag(QStringLiteral("</ADDRESS>"), i1);
    }
    tag(QStringLiteral("</APPLICATION>"), 0);
    // Building the text also extends this list, so a second call for the same network would list
    // its number twice.
    slistcancelprolong += text::rtrim(txt(h, "okiratszam")) + crlf;
    return out;
}

bool xml_writer::write_cancelprolong(qint64 halozatid, int n, const QString& action)
{
    // Replaces whatever xmlstr held, so an earlier section must have been written before this
    // call. For a network not found, an empty section is passed on.
    xmlstr = make_xml_cancelprolong(halozatid, n, action);
    return write_section(log_application);
}

}  // namespace qaltin::station::exchange
