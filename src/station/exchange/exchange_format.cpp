/*
 * Converts registry values to the text of SPECTRAexchange files and back. A file starts with the
 * text of header, which takes its version row by index and closes with the root start tag; leaf
 * lines are then built by append_leaf_line, where an empty value produces no line. The formatters
 * return empty text for missing input, so such a leaf drops out without a test by the caller. Code
 * conversions for writing and reading share constant tables, so changing a row changes both
 * directions. No state is kept between calls; the namespace host is looked up in the user's
 * settings unless the caller passes one.
 */
#include "station/exchange/exchange_format.h"

#include "platform/text/text.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <array>
#include <cmath>

namespace qaltin::station::exchange {

namespace {

// Rows must stay in index order without gaps, because version_of takes row index - 1: index 3
// reads versions[2]. known_index takes its upper limit from the array's size, so an added row
// becomes known by itself.
constexpr std::array<schema_version, 4> versions = {{
    {1, "2.0.0", "3.2.3", false, true},
    {2, "2.4.11", "4.8.14", true, false},
    {3, "2.47.0", "4.8.16", true, false},
    {4, "2.61.0", "6.2.5", true, false},
}};
// What an unknown index writes: the version and generator of index 3, the declaration of
// index 1, the namespace order of index 2.
constexpr schema_version fallback = {0, "2.47.0", "4.8.16", false, false};

constexpr int iso_8859_2 = 28592;

}  // namespace

bool known_index(int index)
{
    return index >= 1 && index <= int(versions.size());
}

// The reference points to constant data and stays valid. Index 0 or 5 gives the fallback row
// rather than a failure, so callers that must tell the difference ask known_index.
const schema_version& version_of(int index)
{
    return known_index(index) ? versions[size_t(index - 1)] : fallback;
}

// ---- namespaces

QString namespace_host(const QSettings& settings)
{
    // Only a host name (with a port) counts; anything else would change the path.
    static const QRegularExpression host_form(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"));
    // Blanks around the setting are dropped before the test. "example.org:8080" is accepted, while
    // "example.org/x" or a missing setting gives the default host.
    const QString host = settings.value(QStringLiteral("spectraexchange/nevter_host")).toString().trimmed();
    return host_form.match(host).hasMatch() ? host : default_namespace_host;
}

// Opens the settings on each call. A caller that writes many items can fetch the host once and
// pass it to the overloads that take one.
QString namespace_host()
{
    // The program's own settings, where the printer ports are set too.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Qaltin"),
                             QStringLiteral("qaltin"));
    return namespace_host(settings);
}

QString vendor_namespace(const QString& host)
{
    return QStringLiteral("http://") + host + namespace_path;
}

QString vendor_namespace()
{
    return vendor_namespace(namespace_host());
}

// ---- layout

QString root_start_tag(int index, const QString& host)
{
    const schema_version& v = version_of(index);
    const QString xsd = QStringLiteral(" xmlns:xsd=\"") + escape(xsd_namespace) + u'"';
    const QString xsi = QStringLiteral(" xmlns:xsi=\"") + escape(xsi_namespace) + u'"';
    // The two prefix declarations are built first so that only their order depends on the version
    // row: index 1 puts xsd first, the other rows put xsi first.
    return u'<' + root_element + (v.xsd_first ? xsd + xsi : xsi + xsd) + QStringLiteral(" version=\"")
           + QString::fromLatin1(v.version) + QStringLiteral("\" xmlns=\"") + escape(vendor_namespace(host))
           + QStringLiteral("\">");
}

// Puts the XML declaration first, then the generator comment and the root start tag, each closed
// by crlf. The root element is left open, so the caller has to write its end tag.
QString header(int index, const QDateTime& written, const QString& host)
{
    const schema_version& v = version_of(index);
    QString out = (v.standalone ? declaration_standalone : declaration_plain) + crlf;
    out += QStringLiteral("<!--Qelmo xml_gen_verzio=\"") + QString::fromLatin1(v.generator)
           + QStringLiteral("\"    Készült:") + written.date().toString(u"yyyy-MM-dd") + QStringLiteral("  ")
           + written.time().toString(u"HH:mm:ss") + QStringLiteral(" -->") + crlf;
    // The fallback row's version looks like that of index 3, so this extra comment is what marks a
    // file written with an unknown index.
    if (!known_index(index))
        out += unknown_version_comment + crlf;
    out += root_start_tag(index, host) + crlf;
    return out;
}

QString header(int index, const QDateTime& written)
{
    return header(index, written, namespace_host());
}

namespace {

using platform::xml::entity_growth;
using platform::xml::put_escaped;

// Copies without a bounds check: the caller must already have made room. Returns the position
// after the last character, so calls can be chained.
QChar* put(QChar* out, QStringView text)
{
    std::copy(text.begin(), text.end(), out);
    return out + text.size();
}

}  // namespace

// Builds the line in place at the end of the text. The name must not be a view into that same
// text, because the resize may move its storage. A value of blanks only adds nothing, and a
// negative indent counts as 0.
void append_leaf_line(QString& to, QStringView name, const QString& value, int indent)
{
    const QStringView v = QStringView(value).trimmed();
    if (v.isEmpty())
        return;
    const qsizetype pad = std::max(indent, 0);
    // The line's length is known before it is written: the text grows once.
    const qsizetype at = to.size();
    // The 5 stands for the characters < > < / > around the two names. Name AB, value 7 and indent
    // 2 need 2 + 4 + 5 + 1 = 12 characters plus the line end. entity_growth must agree with what
    // put_escaped writes, otherwise the line ends short of the new size or runs past it.
    to.resize(at + pad + 2 * name.size() + 5 + v.size() + entity_growth(v) + crlf.size());
    QChar* out = std::fill_n(to.data() + at, pad, QChar(u' '));
    *out++ = u'<';
    out = put(out, name);
    *out++ = u'>';
    out = put_escaped(out, v);
    *out++ = u'<';
    *out++ = u'/';
    out = put(out, name);
    *out++ = u'>';
    put(out, crlf);
}

QString leaf_line(const QString& name, const QString& value, int indent)
{
    QString out;
    append_leaf_line(out, name, value, indent);
    return out;
}

namespace {

// A comment may hold no "--": every pair of hyphens is written with a blank between them.
QString comment_safe(QString text)
{
    // One pass is not enough for odd runs: "---" becomes "- --", and only the second pass gives "-
    // - -".
    while (text.contains(QStringLiteral("--")))
        text.replace(QStringLiteral("--"), QStringLiteral("- -"));
    return text;
}

}  // namespace

// Names go in without escaping, since references are not expanded inside an XML comment; only
// double hyphens have to be broken up. Leading blanks of the name and type are kept.
QString antenna_backref_comment(const QString& name, const QString& type)
{
    return QString(backref_indent, u' ') + QStringLiteral("<!--Ant.Name/Type: [") + comment_safe(text::rtrim(name))
           + QStringLiteral("] / [") + comment_safe(text::rtrim(type)) + QStringLiteral("] -->") + crlf;
}

// ---- value encodings

namespace {

// The character of a reference body ("amp", "#8364", "#x20AC"); nullopt when it is none.
std::optional<QString> reference_text(QStringView body)
{
    if (body == u"amp")
        return QStringLiteral("&");
    if (body == u"lt")
        return QStringLiteral("<");
    if (body == u"gt")
        return QStringLiteral(">");
    if (body == u"quot")
        return QStringLiteral("\"");
    if (body == u"apos")
        return QStringLiteral("'");
    if (body.size() < 2 || body.at(0) != u'#')
        return std::nullopt;
    bool ok = false;
    const bool hex = body.at(1) == u'x' || body.at(1) == u'X';
    const QStringView digits = body.mid(hex ? 2 : 1);
    if (digits.isEmpty())
        return std::nullopt;
    // isDigit also accepts digits of other scripts, so the limit of 127 keeps the body to ASCII.
    // Signs and blanks are refused here too, before the number is converted.
    for (const QChar c : digits)
        if (!(c.isDigit() || (hex && QStringLiteral("abcdefABCDEF").contains(c))) || c.unicode() > 127)
            return std::nullopt;
    const uint code = digits.toUInt(&ok, hex ? 16 : 10);
    // A number too large for the conversion clears ok. Zero, surrogate halves and values above
    // 0x10FFFF are refused as well, and unescape then leaves the reference as it stood.
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    const char32_t cp = code;
    return QString::fromUcs4(&cp, 1);
}

}  // namespace

// Works in a single pass and does not look at decoded text again: "&amp;lt;" becomes "&lt;", not
// "<". A reference that cannot be decoded stays in the text unchanged.
QString unescape(const QString& value)
{
    if (!value.contains(u'&'))
        return value;
    QString out;
    out.reserve(value.size());
    qsizetype i = 0;
    while (i < value.size()) {
        const QChar c = value.at(i);
        if (c == u'&') {
            const qsizetype end = value.indexOf(u';', i + 1);
            // A missing semicolon gives -1 and fails the first test. The second limits the body to
            // 11 characters, so a lone ampersand is not paired with a semicolon far along in the
            // text.
            if (end > i && end - i <= 12) {
                if (auto r = reference_text(QStringView(value).mid(i + 1, end - i - 1))) {
                    out += *r;
                    i = end + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

QString decode_file_text(const QByteArray& bytes)
{
    return text::decode(bytes, iso_8859_2);
}

// An invalid date gives empty text, which append_leaf_line turns into no line.
QString format_date(const QDate& date)
{
    return date.isValid() ? date.toString(u"yyyy-MM-dd") : QString();
}

std::optional<QDate> parse_date(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), u"yyyy-MM-dd");
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// Turns "0315" into "1996-03-15". As 1996 is a leap year, "0229" becomes a real date too. The
// input must be two digits of month and two of day; only emptiness is tested.
QString period_date(const QString& mmdd)
{
    const QString t = mmdd.trimmed();
    if (t.isEmpty())
        return {};
    return QStringLiteral("1996-") + t.left(2) + u'-' + t.right(2);
}

// The reverse of period_date: "1996-03-15" gives "0315". The year is ignored, and the month is
// taken by position, so the text must have the yyyy-mm-dd form.
QString period_mmdd(const QString& date_text)
{
    const QString t = date_text.trimmed();
    if (t.isEmpty())
        return {};
    return t.mid(5, 2) + t.right(2);
}

// With two decimals, -0.004 loses its sign, while -0.006 rounds to -0.01 and keeps it.
QString format_fixed(double value, int decimals)
{
    const QString s = text::format_number(value, decimals);
    // A value that rounds to zero is written without its sign.
    if (s.startsWith(u'-') && text::round_to(value, decimals) == 0.0)
        return s.mid(1);
    return s;
}

QString format_integer(qint64 value)
{
    return QString::number(value);
}

// Six decimals with an exponent: 1500 gives "1.500000E+03".
QString format_watts(double watts)
{
    return QString::number(watts, 'E', 6);
}

// ---- versions

int compare_versions(const QString& a, const QString& b)
{
    // Parts are compared as numbers, so 2.10.0 is above 2.9.0, which a text comparison would
    // reverse. Missing parts count as zero, which makes 2.4 equal to 2.4.0.
    const QStringList pa = a.trimmed().split(u'.');
    const QStringList pb = b.trimmed().split(u'.');
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const double x = i < pa.size() ? text::numeric_value(pa.at(i)) : 0.0;
        const double y = i < pb.size() ? text::numeric_value(pb.at(i)) : 0.0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// A file that gives no version counts as older than whatever it is compared with.
bool version_below(const QString& read_version, const QString& than)
{
    if (read_version.trimmed().isEmpty())
        return true;
    return compare_versions(read_version, than) < 0;
}

// ---- kinds and roles

namespace {

constexpr std::array<address_kind, 10> kinds = {{
    {address_role::owner, "L", "L", "L"},
    {address_role::operator_, "O", "L", "O"},
    {address_role::payer, "P", "L", "P"},
    {address_role::sender, "U", "L", "U"},
    {address_role::contact, "C", "C", "U"},
    {address_role::designer, "N", "L", "N"},
    {address_role::programme_provider, "", "L", ""},
    {address_role::notification, "U", "U", ""},
    {address_role::billing, "P", "P", ""},
    {address_role::station, "S", "S", ""},
}};

}  // namespace

// A role without a row gets the first row, the owner's, so that row must stay first.
const address_kind& kind_of(address_role role)
{
    for (const address_kind& k : kinds)
        if (k.role == role)
            return k;
    return kinds[0];
}

// With role_in_type the address type alone names the role. Otherwise several roles share the type
// L, and the second value is needed to tell them apart. Programme provider, notification, billing
// and station are never returned, because only the six roles listed are tested.
std::optional<address_role> application_role(const QString& ad_type, const QString& spplus, bool role_in_type)
{
    const QString t = ad_type.trimmed();
    const QString s = spplus.trimmed();
    for (const address_role r : {address_role::owner, address_role::operator_, address_role::payer,
                                 address_role::sender, address_role::contact, address_role::designer}) {
        const address_kind& k = kind_of(r);
        if (role_in_type) {
            if (t == QLatin1String(k.type_v1))
                return r;
        } else if (t == QLatin1String(k.type) && s == QLatin1String(k.spplus)) {
            return r;
        }
    }
    // An owner address may leave its role empty.
    if (!role_in_type && t == u"L" && s.isEmpty())
        return address_role::owner;
    return std::nullopt;
}

// ---- codes

namespace {

struct shift_pair {
    const char* registry;
    const char* written;
};
// The order matters: shift_subservice_short uses just the first three rows. The written codes must
// stay unique, since unshift_subservice searches by them.
constexpr std::array<shift_pair, 10> designations = {{
    {"521", "522"}, {"529", "720"}, {"531", "532"}, {"803", "804"}, {"813", "814"},
    {"823", "824"}, {"843", "844"}, {"853", "854"}, {"863", "864"}, {"871", "872"},
}};

struct name_pair {
    const char* registry;
    const char* exchange;
};
// Tested in this order; the cross dipole comes before the plain one.
const std::array<name_pair, 9> radiating_elements = {{
    {"Keresztdipól", "Cross-dipol"},
    {"Dipól", "Dipol"},
    {"Szög", "angle"},
    {"Függöny", "curtain"},
    {"Logper", "logper"},
    {"Monopol", "monopol"},
    {"Quadrant", "quadrant"},
    {"Rombusz", "rhombus"},
    {"Tropikus", "tropic"},
}};

}  // namespace

// From index 3 on, "521" is written as "522" with category F. The F is what lets
// unshift_subservice undo the change; a code that is "522" in the registry goes out with R and is
// read back untouched.
written_subservice shift_subservice(const QString& registry_code, int index)
{
    const QString code = registry_code.trimmed();
    if (index >= 3)
        for (const shift_pair& p : designations)
            if (code == QLatin1String(p.registry))
                return {QString::fromLatin1(p.written), QStringLiteral("F")};
    return {code, QStringLiteral("R")};
}

// Shifts 521, 529 and 531 whatever the index, and leaves the rest alone: "803" stays "803". No
// category comes with the result, so the caller cannot see from it that a code was shifted.
QString shift_subservice_short(const QString& registry_code)
{
    const QString code = registry_code.trimmed();
    for (size_t i = 0; i < 3; ++i)
        if (code == QLatin1String(designations[i].registry))
            return QString::fromLatin1(designations[i].written);
    return code;
}

QString unshift_subservice(const QString& written_code, const QString& category)
{
    const QString code = written_code.trimmed();
    if (category.trimmed() != u"F")
        return code;
    for (const shift_pair& p : designations)
        if (code == QLatin1String(p.written))
            return QString::fromLatin1(p.registry);
    return code;
}

// Codes 1, 2 and 3 change places (1 to 3, 2 to 1, 3 to 2), and 4 to 6 stay the same. Other codes
// give empty text. usage_from_exchange holds the reverse and must be changed together with this.
QString usage_to_exchange(int registry_code)
{
    switch (registry_code) {
    case 1: return QStringLiteral("3");
    case 2: return QStringLiteral("1");
    case 3: return QStringLiteral("2");
    case 4:
    case 5:
    case 6: return QString::number(registry_code);
    default: return {};
    }
}

int usage_from_exchange(const QString& exchange_code, const QString& service)
{
    const QString c = exchange_code.trimmed();
    if (c == u"1")
        return 2;
    if (c == u"2")
        return 3;
    if (c == u"3")
        return 1;
    if (c == u"4" || c == u"5" || c == u"6")
        return c.toInt();
    // Reached when the code is missing or unknown: the service then decides, so an empty code with
    // service "2" gives 1, and with service "7" gives 0.
    const QString s = service.trimmed();
    return (s == u"1" || s == u"2" || s == u"3") ? 1 : 0;
}

QString radiating_element_to_exchange(const QString& registry_value)
{
    const QString v = text::rtrim(registry_value);
    if (v.isEmpty())
        return {};
    // Matches the beginning of the value, so text after a known name is lost in the file: "Dipól
    // 4" is written as "Dipol" and read back as "Dipól". An unknown name passes through unchanged.
    for (const name_pair& p : radiating_elements)
        if (v.startsWith(QString::fromUtf8(p.registry)))
            return QString::fromUtf8(p.exchange);
    return v;
}

QString radiating_element_from_exchange(const QString& exchange_value)
{
    const QString v = text::rtrim(exchange_value);
    // Here the whole value must match, including upper and lower case; otherwise it is kept as
    // read.
    for (const name_pair& p : radiating_elements)
        if (v == QString::fromUtf8(p.exchange))
            return QString::fromUtf8(p.registry);
    return v;
}

// ---- coordinates

bool in_coordinate_window(double eovx, double eovy)
{
    // The limits themselves are inside. The two ranges meet only at 400000, so a pair with its
    // coordinates swapped is refused except at that one point. NaN fails the comparisons and gives
    // false.
    return eovx >= 16000.0 && eovx <= 400000.0 && eovy >= 400000.0 && eovy <= 999000.0;
}

bool coordinates_readable(const QString& long_deg, const QString& lat_deg)
{
    // Compares text, not numbers, so it relies on degrees written with two digits. "19.04" passes
    // for the longitude; an empty text or exactly "14" does not.
    return long_deg.trimmed() > QStringLiteral("14") && lat_deg.trimmed() > QStringLiteral("44");
}

// ---- FILTERS

QString spectrum_mask_line(const QString& mask)
{
    return QStringLiteral("<FILTERS FIDE_SPECTRUM_MASK=\"") + escape(mask.trimmed().left(1)) + QStringLiteral("\" />") + crlf;
}

QString spectrum_mask_of(const QString& start_tag_text)
{
    const qsizetype at = start_tag_text.indexOf(QStringLiteral("FIDE_SPECTRUM_MASK="));
    if (at < 0)
        return {};
    // 19 is the length of the attribute name with its equals sign, so this is where the opening
    // quote must stand. The test below also makes sure that one more character follows it.
    const qsizetype quote = at + 19;
    if (quote + 1 >= start_tag_text.size() || (start_tag_text.at(quote) != u'"' && start_tag_text.at(quote) != u'\''))
        return {};
    const QChar c = start_tag_text.at(quote + 1);
    // The same quote again right away means an empty attribute, as spectrum_mask_line writes it
    // for an empty mask.
    return c == start_tag_text.at(quote) ? QString() : QString(c);
}

// ---- SHAREDLINK

QString sharedlink_code(const QString& leaf, const QString& value)
{
    // The leaf name is compared without regard to case. "42" becomes "000042" as a licensee or
    // network code and "0042" as a station code; other leaves are only trimmed.
    const QString l = leaf.trimmed().toUpper();
    if (l == u"LICENSEECODE" || l == u"NETWORKCODE")
        return text::zero_pad(value, 6);
    if (l == u"STATIONCODE")
        return text::zero_pad(value, 4);
    return value.trimmed();
}

}  // namespace qaltin::station::exchange
