#pragma once
// Text helpers shared by every area: the program's date and number display
// (year.month.day, 24-hour clock, five decimals), code-page conversion and
// fixed-width padding.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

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
// Parses a number typed by a user: a comma counts as a decimal point, blanks around are
// ignored. nullopt when the text is not a number.
std::optional<double> parse_number(const QString& text);

// Rounds half away from zero to the given decimals, the way the table fields round.
double round_to(double value, int decimals);

// Right-trims blanks (the way stored texts are kept); leading blanks are significant.
QString rtrim(const QString& s);
// Pads or cuts to exactly width characters, on the right (left_align) or the left.
QString pad(const QString& s, int width, bool left_align = true, QChar fill = u' ');

// Code pages by their usual numbers: 437, 850, 852, 1250, 1252, and 28592 (ISO-8859-2).
// True when the program can convert that page.
bool code_page_supported(int code_page);
// Text encoded in a code page; characters it cannot hold become '?'.
QByteArray encode(const QString& text, int code_page);
QString decode(const QByteArray& bytes, int code_page);
// True when every character of text can be written in the code page.
bool encodable(const QString& text, int code_page);

}  // namespace qaltin::text
