#pragma once
// Text helpers shared by every area: the program's date and number display
// (year.month.day, 24-hour clock, five decimals), code-page conversion and
// fixed-width padding.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace qaltin::text {

// "2026.12.26" — four-digit year, point separators; empty for an invalid date.
QString format_date(const QDate& date);
// "2026.12.26 14:05:09" — 24-hour clock.
QString format_datetime(const QDateTime& dt);
// Parses the program's date display (and ISO "yyyy-MM-dd"); nullopt when it is not a date.
std::optional<QDate> parse_date(const QString& text);

// A number with the given decimals (default: the five of the calculation results),
// a point as decimal separator, no group separators.
QString format_number(double value, int decimals = 5);
// The same text for a value that round_to() has already rounded to those decimals.
QString format_rounded(double rounded, int decimals);
// The length of the text format_rounded writes, found without writing it.
qsizetype format_rounded_size(double rounded, int decimals);
// Parses a number typed by a user: a comma counts as a decimal point, blanks around are
// ignored. nullopt when the text is not a number.
std::optional<double> parse_number(const QString& text);

// Rounds half away from zero to the given decimals, the way the table fields round.
double round_to(double value, int decimals);

// The numeric value of a text: the number its leading characters form (leading blanks
// skipped; a sign, digits, the decimal mark and digits, an exponent "E" with its sign),
// 0 when they form none. The decimal mark is the caller's: "." except where a file says
// otherwise (an import with the comma option).
double numeric_value(const QString& text, QChar decimal_mark = u'.');
// A number as the fixed-width text STR(n, width, decimals) gives it: rounded half away from
// zero, right-aligned in width characters with a point. When it does not fit, decimals go
// first; a whole part wider than width is given in full (a plain number, never asterisks).
QString str(double n, int width = 10, int decimals = 0);
// A code filled with zeros on the left to width characters ("42", 6 → "000042"); blanks
// around it are dropped first, a longer code stays as it is.
QString zero_pad(const QString& code, int width);
QString zero_pad(qint64 number, int width);
// A code read as a whole number, as the exchange files write codes without their leading
// zeros ("000123" → 123); 0 when the text does not begin with a number.
qint64 code_number(const QString& code);

// Right-trims blanks (the way stored texts are kept); leading blanks are significant.
QString rtrim(const QString& s);
// Right-trims whitespace of any kind (blanks, tabs, line ends).
QString rtrim_space(const QString& s);
// Pads or cuts to exactly width characters, on the right (left_align) or the left.
QString pad(const QString& s, int width, bool left_align = true, QChar fill = u' ');

// Code pages by their usual numbers: 437, 850, 852, 1250, 1252, and 28592 (ISO-8859-2).
// True when the program can convert that page.
bool code_page_supported(int code_page);
// Text encoded in a code page; characters it cannot hold become '?'.
QByteArray encode(const QString& text, int code_page);
QString decode(const QByteArray& bytes, int code_page);

// The characters of a single-byte code page's 256 bytes, made once from its converter:
// decoding through it is a look-up a byte, where a converter costs more to set up than a
// short field takes to convert. nullptr for UTF-8 and for pages the program cannot convert.
using byte_table = std::array<char16_t, 256>;
const byte_table* single_byte_table(int code_page);
QString decode(QByteArrayView bytes, const byte_table& table);
// True when every character of text can be written in the code page.
bool encodable(const QString& text, int code_page);

// The Hungarian accented letters between code page 852 and code page 1250, byte for byte;
// every other byte (ű, 251 in both, included) passes unchanged, so the length stays.
// pc852win gives ő and Ő as 245 and 213; winpc852 also takes 244 (ô) to ő and 212 (Ô) to Ő,
// the way the older exchange files wrote them.
QByteArray pc852win(QByteArrayView bytes);
QByteArray winpc852(QByteArrayView bytes);

}  // namespace qaltin::text
