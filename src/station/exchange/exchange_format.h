#pragma once
// The SPECTRAexchange file as a whole, shared by the writer and the reader: the four schema
// versions and their headers, the line layout, the value encodings (entities, numeric
// character references in ISO-8859-2, dates, numbers, flags), the version comparison, the
// kinds and roles of addresses, the designation shift, the usage codes, the radiating
// elements, the coordinate window and the spectrum-mask form of FILTERS.

#include "platform/xml/xml_text.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class QSettings;

namespace qaltin::station::exchange {

// ---- schema versions

inline constexpr int default_version_index = 4;

struct schema_version {
    int index;                // 1..4
    const char* version;      // the root's `version`
    const char* generator;    // the generator number of the comment
    bool standalone;          // the declaration says standalone="yes"
    bool xsd_first;           // the root names xmlns:xsd before xmlns:xsi
};

// The version the index writes; any index other than 1 to 4 falls back to 2.47.0 with the
// declaration of index 1 and the namespace order of index 2 (see header()).
const schema_version& version_of(int index);
bool known_index(int index);

// ---- namespaces

inline const QString xsd_namespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString xsi_namespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
// The vendor's namespace is a web address on its host with this path; the host is the
// user's setting "spectraexchange/nevter_host" (default_namespace_host without one, or when
// the setting is no host name).
inline const QString namespace_path = QStringLiteral("/Schema/SPECTRAexchange");
inline const QString default_namespace_host = QStringLiteral("www.lstelcom.com");
QString namespace_host(const QSettings& settings);
QString namespace_host();
QString vendor_namespace(const QString& host);
QString vendor_namespace();

// ---- layout

inline const QString crlf = QStringLiteral("\r\n");
inline const QString root_element = QStringLiteral("SPECTRAEXCHANGE");
inline const QString closing_line = QStringLiteral("</SPECTRAEXCHANGE>\r\n");
// The short cancellation and renewal APPLICATION indents by three blanks per level below
// APPLICATION; the antenna back-reference comment stands four blanks in.
inline constexpr int short_form_indent = 3;
inline constexpr int backref_indent = 4;

inline const QString declaration_plain = QStringLiteral("<?xml version= \"1.0\" encoding= \"ISO-8859-2\"?>");
inline const QString declaration_standalone =
    QStringLiteral("<?xml version= \"1.0\" encoding= \"ISO-8859-2\" standalone=\"yes\" ?>");
inline const QString unknown_version_comment = QStringLiteral(
    "<!--Beazonosíthatatlan verziót szeretne kiírni a felhasználó, ezért a 2.47.0-nál maradt a rendszer!!! -->");

// The header lines of a file, each ended by CR LF: the declaration, the generator comment
// with the writing time, the extra comment of an unknown index, the root start tag.
QString header(int index, const QDateTime& written, const QString& host);
QString header(int index, const QDateTime& written);
// The root start tag alone (without CR LF).
QString root_start_tag(int index, const QString& host);

// A leaf as the writer writes it: indent, start tag, escaped value, end tag, CR LF; nothing
// when the value is empty or all blanks. The value loses its surrounding blanks.
QString leaf_line(const QString& name, const QString& value, int indent = 0);
// The same line appended to a text being built.
void append_leaf_line(QString& to, QStringView name, const QString& value, int indent = 0);
// The single comment line that stands for an antenna already described in the file; a "--"
// of the name or type is written "- -", so the comment stays well-formed.
QString antenna_backref_comment(const QString& name, const QString& type);

// ---- value encodings

// "&" first, then "<", ">", the double quote and the apostrophe; attribute values too.
using platform::xml::escape;
// The reverse, for leaf and attribute values: the five entities and numeric character
// references (decimal and hexadecimal), in one pass, so "&amp;lt;" reads back as "&lt;".
QString unescape(const QString& value);
// The file's bytes: ISO-8859-2, every character the code page cannot hold as a numeric
// character reference ("€" → "&#8364;"). Meant for text that is already escaped.
using platform::xml::encode_file_text;
// A text in ISO-8859-2 (28592) or code page 1250 byte by byte, as the code page's converter
// writes it; nullopt when a character is not one of the code page's.
using platform::xml::encode_by_table;
// The file's text from its bytes (the declared ISO-8859-2); references stay for unescape().
QString decode_file_text(const QByteArray& bytes);

// yyyy-mm-dd; empty for an invalid date.
QString format_date(const QDate& date);
std::optional<QDate> parse_date(const QString& text);
// A yearly period boundary stored as mmdd, written as a day of 1996 ("0229" → "1996-02-29");
// empty when the stored text is empty.
QString period_date(const QString& mmdd);
// The mmdd of a written boundary: characters 6 and 7, then the last two ("1996-02-29" →
// "0229"); empty gives empty.
QString period_mmdd(const QString& date_text);
// A fixed count of decimals with a decimal point; an integer with none.
QString format_fixed(double value, int decimals);
QString format_integer(qint64 value);
// Watts in scientific form: a mantissa with a point, E and a signed exponent.
QString format_watts(double watts);
// Daily hours as hhmm-hhmm.
inline const QString whole_day = QStringLiteral("0000-2400");

// ---- versions of read files

// Compares dotted versions by their numeric components ("2.4.11" is not below "2.2.1",
// "10.0.0" is above "2.0.0"); a missing part counts as 0. Negative, 0, positive.
int compare_versions(const QString& a, const QString& b);
// True when the read version is below the given one; a file without `version` (empty) is
// below every version.
bool version_below(const QString& read_version, const QString& than);
// Files below this version carry the role of an address in AD_TYPE.
inline const QString role_in_type_below = QStringLiteral("2.2.1");
// Files below this version carry the older leaves (addresses as leaves, watts receive levels).
inline const QString old_leaves_below = QStringLiteral("2.0.0");

// ---- kinds and roles of ADDRESS

enum class address_role {
    owner,               // partner seat address of the network's owner
    operator_,           // operator
    payer,
    sender,
    designer,
    contact,             // the sender's contact person
    programme_provider,  // inside a broadcast FREQUENCY
    notification,        // nested in an "L" address
    billing,             // nested in an "L" address
    station,             // inside STATION
};

struct address_kind {
    address_role role;
    const char* type_v1;      // AD_TYPE written by index 1 (files below 2.2.1)
    const char* type;         // AD_TYPE from index 2 (files from 2.2.1)
    const char* spplus;       // AD_SPPLUS_TYPE from index 2; "" when not written
};

// The table in the writer's order of the application's addresses, then the others. In index
// 1 the contact person carries "C", so that a reader never takes it for the sender.
const address_kind& kind_of(address_role role);
// The role of an address directly inside APPLICATION, from what the file carries; nullopt
// for a pair the table does not know.
std::optional<address_role> application_role(const QString& ad_type, const QString& spplus, bool role_in_type);

// ---- codes

// The sub-service as written: from index 3 the designation codes are shifted and make the
// category "F"; every other code (and every code below index 3) is unchanged with "R".
struct written_subservice {
    QString code;
    QString category;
};
written_subservice shift_subservice(const QString& registry_code, int index);
// The short cancellation and renewal form shifts only 521, 529 and 531.
QString shift_subservice_short(const QString& registry_code);
// The registry's code of a read sub-service: reversed only when the category is "F".
QString unshift_subservice(const QString& written_code, const QString& category);

// EFL_USE_TYPE of a registry usage code; empty (no leaf) for a code outside 1..6.
QString usage_to_exchange(int registry_code);
// The registry's usage code of a read EFL_USE_TYPE in a network of the given service.
int usage_from_exchange(const QString& exchange_code, const QString& service);

// The radiating-element name for the file: a registry value that begins with a registry
// name gives its exchange name ("Keresztdipól" is tested before "Dipól"); others unchanged.
QString radiating_element_to_exchange(const QString& registry_value);
// The registry's name of a read radiating-element type; others unchanged.
QString radiating_element_from_exchange(const QString& exchange_value);

// ---- coordinates

// The WGS84 leaves are written only for a site inside this EOV window (bounds included).
bool in_coordinate_window(double eovx, double eovy);
// A reader converts the leaves back only when the degrees compare above "14" and "44" as text.
bool coordinates_readable(const QString& long_deg, const QString& lat_deg);

// ---- FILTERS with a spectrum mask

// The empty form ahead of a broadcast transmitter frequency: <FILTERS FIDE_SPECTRUM_MASK="x" />
QString spectrum_mask_line(const QString& mask);
// The one character after the equals sign and the quote of the attribute text; empty when
// the text holds no such attribute.
QString spectrum_mask_of(const QString& start_tag_text);

// ---- SHAREDLINK

// A reader pads LICENSEECODE and NETWORKCODE to six digits and STATIONCODE to four.
QString sharedlink_code(const QString& leaf, const QString& value);

}  // namespace qaltin::station::exchange
