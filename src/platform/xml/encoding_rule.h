#pragma once
// What the program's XML readers refuse before they read a file as it declares itself. Their
// files are 8-bit (ISO-8859-2 or UTF-8): a file in UTF-16 or UCS-4, told by its byte order mark
// or by the zero bytes of its first characters, is some other file. In a file that declares
// ISO-8859-2, a C1 control byte (0x80–0x9F) stands for no letter anyone types: it is the mark
// of UTF-8 text declared as ISO-8859-2, which would be read as mojibake and stored as such.
// Every refusal names its 1-based line and says in Hungarian what the file is.

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <optional>

namespace qaltin::platform::xml {

struct encoding_refusal {
    qint64 line;
    QString text;
};

// The first bytes of the file (four are enough): refused when they show a 16- or 32-bit
// encoding. A UTF-8 byte order mark is accepted.
std::optional<encoding_refusal> check_head(QByteArrayView first_bytes);

// Whether the XML declaration at the start of `head` names ISO-8859-2 (by any of its names,
// case aside). A file without a declaration, or declaring another encoding, does not.
bool declares_latin2(QByteArrayView head);

// One piece of a file declared ISO-8859-2, fed in the file's order: `line_counter` is the line
// the piece starts on (1 for the first piece) and is moved past the piece's line breaks. The
// first C1 control byte refuses the file at its line.
std::optional<encoding_refusal> check_latin2_chunk(QByteArrayView bytes, qint64& line_counter);

// A file declared ISO-8859-2, read through the rule as the parser reads it: every block passes
// check_latin2_chunk once, in the file's order, and a C1 control byte ends the reading as a
// read error, its refusal kept for the reader's message. So the file is read only once.
class latin2_checked_file : public QFile {
public:
    using QFile::QFile;
    std::optional<encoding_refusal> refusal;

protected:
    qint64 readData(char* data, qint64 max) override;

private:
    qint64 line_ = 1;
};

}  // namespace qaltin::platform::xml
