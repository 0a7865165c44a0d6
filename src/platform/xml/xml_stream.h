#pragma once
// The program's one streaming XML reader: a file of any size is fed in 256 KB blocks to
// libxml2's SAX push parser, which calls its handler for each start tag, piece of text and
// end tag and keeps only the path of open elements. What a hostile file could ask of a
// parser is refused before it costs anything: a document type (entity declarations, outside
// files), a reference to an entity other than the five predefined ones, a fetch from the
// network, a start tag of too many attributes and a nesting deeper than the bound. Texts of
// any length reach the handler in pieces; character references and CDATA sections are
// decoded by the parser. Every fault is told in Hungarian with its line and column.

#include <QFile>
#include <QString>

#include <memory>

namespace qaltin::platform::xml {

// libxml2's character type: names and texts are UTF-8 bytes.
using xml_char = unsigned char;

inline const QString msg_xml_problem_title = QStringLiteral("XML probléma");
inline const QString msg_read_failed = QStringLiteral("Sikertelen beolvasás, feldolgozás!");
inline const QString msg_unterminated_comment = QStringLiteral("Lezáratlan megjegyzés található a fájl végén!");

struct stream_limits {
    int max_depth = 100;
    int max_attributes = 256;
    // The document parsed on a thread of its own, its tags and texts handed over in batches to
    // the handler, which runs on the reading thread in the same order with the same places
    // (line() and here() tell where the parser stood at each), the status text shown as the
    // handler reaches each share (after a stop by the handler, the share of the block it
    // stopped in is not shown). A stop by the handler ends the parsing too, and whatever the
    // parser met after the place the handler stopped at is not told. The attributes are not
    // handed over (the handler gets none).
    bool parse_aside = false;
};

// What the parser hands over. A name is interned for the run: the same name comes as the
// same pointer, so a handler may cache by it.
class stream_handler {
public:
    virtual ~stream_handler() = default;
    // `attributes` holds nb_attributes groups of five: local name, prefix, URI, value start,
    // value end. `empty` tells an empty-element tag (`<x/>`), whose end follows at once.
    virtual void start(const xml_char* name, const xml_char* uri, int nb_attributes, const xml_char** attributes,
                       bool empty) = 0;
    virtual void characters(const xml_char* text, int len) = 0;
    virtual void end(const xml_char* name) = 0;
};

enum class stream_fault {
    none,
    stopped,               // the handler stopped the reading (stream::stop)
    read_failed,           // the file could not be read on
    too_many_attributes,
    too_deep,
    unterminated_comment,  // a comment open at the end of the file
    no_root,               // no element at all
    cut_off,               // the file ends inside an element
    mismatch,              // an end tag of another name than the open element's
    malformed,             // any other fault of the document
};

struct stream_result {
    stream_fault fault = stream_fault::none;
    QString error;         // the fault in Hungarian (for `stopped`, the handler's text)
    QString open_element;  // the innermost element open when the fault was met, or empty
    bool ok() const { return fault == stream_fault::none; }
};

class xml_stream {
public:
    explicit xml_stream(stream_handler& handler, const stream_limits& limits = {});
    ~xml_stream();
    xml_stream(const xml_stream&) = delete;
    xml_stream& operator=(const xml_stream&) = delete;

    // Reads the open file from where it stands to its end. The status text shows "XML file:",
    // the shown name and the share read so far. An empty file has no root.
    stream_result read(QFile& file, const QString& shown_name);

    // Called from the handler: no further callback comes, and read() answers `stopped` with
    // the text (the first one when called again).
    void stop(const QString& text);
    bool stopped() const;
    // "Az XML fájl hibás a(z) L. sor C. oszlopában: ", the place the parser stands at.
    QString here() const;
    // The line the parser stands at (1-based; 0 outside a reading).
    int line() const;
    // The number of elements open, the one being started or ended included.
    int depth() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace qaltin::platform::xml
