#pragma once
// The text of XML files: the entities of the five characters the markup reserves, and the
// single-byte code pages the files and logs are written in, byte by byte.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace qaltin::platform::xml {

// "&" first, then "<", ">", the double quote and the apostrophe; attribute values too.
QString escape(const QString& value);
// The same text appended to a text being built.
void append_escaped(QString& to, QStringView value);
// How many characters the value's entities add to it.
qsizetype entity_growth(QStringView value);
// Writes the value with its entities from `out` on (room for entity_growth() more than the
// value); answers where it ended.
QChar* put_escaped(QChar* out, QStringView value);

// A text in ISO-8859-2 (28592) or code page 1250 byte by byte, as the code page's converter
// writes it; nullopt when a character is not one of the code page's.
std::optional<QByteArray> encode_by_table(const QString& text, int code_page);

// The bytes of an ISO-8859-2 file: every character the code page cannot hold as a numeric
// character reference ("€" → "&#8364;"). Meant for text that is already escaped.
QByteArray encode_file_text(const QString& text);

}  // namespace qaltin::platform::xml
