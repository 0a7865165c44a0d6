#include "platform/xml/xml_stream.h"

#include "platform/xml/latin2_encoding.h"
#include "platform/message.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <iconv.h>

#include <cstring>
#include <string>

using namespace qaltin;
using platform::xml::stream_fault;

namespace {

class counting_handler : public platform::xml::stream_handler {
public:
    int starts = 0;
    void start(const platform::xml::xml_char*, const platform::xml::xml_char*, int, const platform::xml::xml_char**, bool) override
    {
        ++starts;
    }
    void characters(const platform::xml::xml_char*, int) override {}
    void end(const platform::xml::xml_char*) override {}
};

QByteArray attributes(int n)
{
    QByteArray s;
    for (int i = 0; i < n; ++i)
        s += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return s;
}

// The line and column (1-based, counted in bytes) of the byte at `at`.
std::pair<int, int> place_of(const QByteArray& text, qsizetype at)
{
    const QByteArray before = text.left(at + 1);
    const int line = 1 + int(before.count('\n'));
    const qsizetype last = before.lastIndexOf('\n');
    return {line, int(at - last)};
}

}  // namespace

// A start tag of more attributes than the bound is refused where its first attribute past the
// bound stands, wherever the file's 256 KB blocks cut it; what only looks like an attribute (in
// a comment, a CDATA section, an instruction, a quoted value or an end tag) is not counted, and
// a tag of exactly the bound is read.
TEST(XmlStream, AStartTagOfTooManyAttributesIsRefusedAtItsPlace)
{
    const QByteArray lines(300'000, '\n');  // the refused tag stands in the second block
    const QByteArray noise = "<!-- a=1 b=2 > --><![CDATA[ x=\"y\" ]]><?pi c=3 d=4?><n v=\"=&gt;'=\" w='\"='/><k>t=1</k>";
    struct c {
        const char* name;
        QByteArray before;  // the bytes between the root's start tag and the refused tag
        QByteArray tag;     // its name, with a blank or a line break after it
        int count;          // its attributes
        bool refused;
    };
    const c cases[] = {
        {"first_block", "\n  <m>" + noise + "\n", "x ", 257, true},
        {"later_block", "\n" + lines + "<m>" + noise, "x\n", 300, true},
        {"name_cut_by_a_block", QByteArray(256 * 1024 - 40, ' '), "elem_with_a_long_name ", 257, true},
        {"attributes_cut_by_a_block", "\n" + QByteArray(256 * 1024 - 2000, ' '), "y ", 400, true},
        {"bound_exactly", lines + "<m>" + noise, "x ", 256, false},
    };
    ui::message_recorder quiet;
    for (const c& x : cases) {
        qaltin::testing::temp_dir dir;
        const QByteArray tag = "<" + x.tag + attributes(x.count).mid(1) + "/>";
        const QByteArray text = "<?xml version=\"1.0\"?>\n<root a=\"1\">" + x.before + tag + (x.before.contains("<m>") ? "</m>" : "")
                                + "</root>\n";
        ASSERT_TRUE(qaltin::testing::write_file(dir.file("a.xml"), text));
        QFile f(dir.file("a.xml"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        counting_handler h;
        platform::xml::xml_stream stream(h, {100, 256});
        const platform::xml::stream_result r = stream.read(f, QStringLiteral("a.xml"));
        if (!x.refused) {
            EXPECT_TRUE(r.ok()) << x.name << ": " << r.error.toStdString();
            continue;
        }
        // The '=' of attribute 257.
        const qsizetype at = text.indexOf(" a256=", text.indexOf(tag)) + 5;
        const auto [line, column] = place_of(text, at);
        const QString name = QString::fromLatin1(x.tag).trimmed();
        EXPECT_EQ(r.fault, stream_fault::too_many_attributes) << x.name;
        EXPECT_EQ(r.error, QStringLiteral("Az XML fájl hibás a(z) %1. sor %2. oszlopában: a(z) %3 elemnek több mint 256 attribútuma van")
                               .arg(line)
                               .arg(column)
                               .arg(name))
            << x.name;
    }
}

namespace {

class text_handler : public platform::xml::stream_handler {
public:
    std::string text, attribute;
    void start(const platform::xml::xml_char*, const platform::xml::xml_char*, int nb_attributes,
               const platform::xml::xml_char** attributes, bool) override
    {
        for (int i = 0; i < nb_attributes; ++i)
            attribute.append(reinterpret_cast<const char*>(attributes[5 * i + 3]),
                             size_t(attributes[5 * i + 4] - attributes[5 * i + 3]));
    }
    void characters(const platform::xml::xml_char* s, int len) override { text.append(reinterpret_cast<const char*>(s), size_t(len)); }
    void end(const platform::xml::xml_char*) override {}
};

// The C library's own conversion, which the parser used before.
std::string iconv_utf8(const QByteArray& latin2)
{
    iconv_t cd = iconv_open("UTF-8", "ISO-8859-2");
    EXPECT_NE(cd, iconv_t(-1));
    std::string out(size_t(latin2.size()) * 3, '\0');
    char* in = const_cast<char*>(latin2.constData());
    size_t in_left = size_t(latin2.size());
    char* o = out.data();
    size_t out_left = out.size();
    EXPECT_NE(iconv(cd, &in, &in_left, &o, &out_left), size_t(-1));
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

}  // namespace

// Every byte a text or an attribute of an ISO-8859-2 file may hold reads as the C library's
// iconv reads it, also where the parser's blocks and the converter's buffers cut the text.
TEST(XmlStream, AnIso88592FileReadsAsIconvReadsIt)
{
    QByteArray bytes;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != '<' && b != '&' && b != '"')
            bytes += char(b);
    QByteArray text;
    while (text.size() < 700'000)
        text += bytes + "ab" + bytes.right(text.size() % 97);
    const QByteArray doc = "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<r a=\"" + bytes + "\">" + text + "</r>\n";
    qaltin::testing::temp_dir dir;
    const QString path = dir.file(QStringLiteral("latin2.xml"));
    ASSERT_TRUE(qaltin::testing::write_file(path, doc));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    text_handler h;
    platform::xml::xml_stream stream(h, {});
    const auto r = stream.read(file, QStringLiteral("latin2.xml"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(h.attribute, iconv_utf8(bytes));
    EXPECT_TRUE(h.text == iconv_utf8(text));
}

// Back: each character of the code page to its byte; one the code page does not hold is
// refused where it stands, and a character cut at the end of the input waits for the rest.
TEST(XmlStream, TheIso88592EncoderWritesItsCharactersAndRefusesOthers)
{
    const xmlCharEncodingHandlerPtr h = platform::xml::latin2_encoding();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h, xmlFindCharEncodingHandler("iso-8859-2"));
    QByteArray all;
    for (int b = 1; b <= 0xFF; ++b)
        all += char(b);
    const std::string utf8 = iconv_utf8(all);
    std::string out(utf8.size(), '\0');
    int out_len = int(out.size());
    int in_len = int(utf8.size());
    EXPECT_EQ(h->output(reinterpret_cast<unsigned char*>(out.data()), &out_len, reinterpret_cast<const unsigned char*>(utf8.data()), &in_len), 255);
    EXPECT_EQ(in_len, int(utf8.size()));
    EXPECT_EQ(QByteArray(out.data(), out_len), all);

    const struct {
        const char* name;
        const char* input;
        int result, taken;
        const char* written;
    } cases[] = {
        {"euro_refused", "G\xC5\x91z \xE2\x82\xAC", -2, 5, "G\xF5z "},
        {"cut_character_waits", "\xC5\x91\xC5", 1, 2, "\xF5"},
        {"stray_continuation_refused", "a\x80", -2, 1, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char buffer[16];
        int o = int(sizeof buffer);
        int i = int(strlen(c.input));
        EXPECT_EQ(h->output(buffer, &o, reinterpret_cast<const unsigned char*>(c.input), &i), c.result);
        EXPECT_EQ(i, c.taken);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer), o), QByteArray(c.written));
    }
}

namespace {

// Every tag and text as the handler met it, with the line the reader stood at; it stops the
// reading at its `stop_at`th call (0: never).
class recording_handler : public platform::xml::stream_handler {
public:
    explicit recording_handler(int stop_at) : stop_at_(stop_at) {}
    platform::xml::xml_stream* stream = nullptr;
    QStringList seen;
    void start(const platform::xml::xml_char* name, const platform::xml::xml_char*, int, const platform::xml::xml_char**, bool empty) override
    {
        met(QStringLiteral("<%1%2 %3").arg(text(name), empty ? QStringLiteral("/") : QString()).arg(stream->line()));
    }
    void characters(const platform::xml::xml_char* s, int len) override
    {
        met(QStringLiteral("'%1' %2").arg(QString::fromUtf8(reinterpret_cast<const char*>(s), len)).arg(stream->line()));
    }
    void end(const platform::xml::xml_char* name) override { met(QStringLiteral("</%1 %2 %3").arg(text(name)).arg(stream->line()).arg(stream->depth())); }

private:
    static QString text(const platform::xml::xml_char* s) { return QString::fromUtf8(reinterpret_cast<const char*>(s)); }
    void met(const QString& what)
    {
        seen << what;
        if (int(seen.size()) == stop_at_)
            stream->stop(QStringLiteral("megállítva ") + stream->here());
    }
    int stop_at_;
};

struct read_outcome {
    QStringList seen, statuses;
    platform::xml::stream_result result;
    int line_after = -1;
};

read_outcome read_as(const QString& path, bool aside, int stop_at, int max_depth)
{
    ui::message_recorder rec;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    recording_handler h(stop_at);
    platform::xml::stream_limits limits{max_depth, 4, aside};
    platform::xml::xml_stream stream(h, limits);
    h.stream = &stream;
    read_outcome out;
    out.result = stream.read(f, QStringLiteral("a.xml"));
    out.seen = h.seen;
    out.statuses = rec.statuses();
    out.line_after = stream.line();
    return out;
}

}  // namespace

// A document parsed on a thread of its own reaches the handler as the one parsed on the
// handler's thread: the same tags and texts in the same order at the same lines, the same
// status texts, the same fault with the same words and open element; a stop by the handler
// ends the reading where it stopped (the share of the block it stopped in may be left
// unshown), and nothing the parser met further on (a fault in a later block) is told. The documents are long enough to be handed over in many batches.
TEST(XmlStream, ADocumentParsedAsideReachesTheHandlerAsOneParsedInPlace)
{
    QByteArray body;
    for (int i = 0; body.size() < 900'000; ++i)
        body += "<elem n=\"" + QByteArray::number(i) + "\">\n  <t>szöveg " + QByteArray::number(i) + " &amp; <![CDATA[<nyers>]]> &#337;</t>"
                + QByteArray(i % 7 == 0 ? "<ures/>" : "") + (i % 1000 == 0 ? "<hosszu>" + QByteArray(70'000, 'x') + "</hosszu>" : QByteArray())
                + "\n</elem>\n";
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gyoker>\n";
    const QByteArray whole = head + body + "</gyoker>\n";
    const qsizetype late = whole.size() * 3 / 4;
    const qsizetype late_line = whole.indexOf("\n", late);
    struct c {
        const char* name;
        QByteArray text;
        int stop_at;
        int max_depth;
        stream_fault fault;
    };
    const c cases[] = {
        {"whole", whole, 0, 100, stream_fault::none},
        {"stopped_early", whole, 5, 100, stream_fault::stopped},
        {"stopped_in_a_later_batch", whole, 40'001, 100, stream_fault::stopped},
        {"stopped_before_a_later_fault", whole.left(late_line) + "</rossz>" + whole.mid(late_line), 3000, 100, stream_fault::stopped},
        {"end_tag_of_another_name_late", whole.left(late_line) + "</rossz>" + whole.mid(late_line), 0, 100, stream_fault::mismatch},
        {"cut_off", whole.left(late), 0, 100, stream_fault::cut_off},
        {"too_deep", head + body.left(5000) + "<a><b><c><d>x</d></c></b></a></gyoker>", 0, 4, stream_fault::stopped},
        {"document_type", "<?xml version=\"1.0\"?>\n<!DOCTYPE g [<!ENTITY e \"x\">]>\n<g>&e;</g>\n", 0, 100, stream_fault::stopped},
        {"too_many_attributes_late", whole.left(late_line) + "<x a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\"/>" + whole.mid(late_line), 0, 100,
         stream_fault::too_many_attributes},
        {"not_utf8_late", whole.left(late_line) + "<t>\xC3\x28</t>" + whole.mid(late_line), 0, 100, stream_fault::malformed},
        {"unterminated_comment", head + body.left(3000) + "<!-- nincs vége", 0, 100, stream_fault::unterminated_comment},
        {"no_element", "<?xml version=\"1.0\"?>\n", 0, 100, stream_fault::no_root},
    };
    for (const c& x : cases) {
        SCOPED_TRACE(x.name);
        qaltin::testing::temp_dir dir;
        ASSERT_TRUE(qaltin::testing::write_file(dir.file("a.xml"), x.text));
        const read_outcome in_place = read_as(dir.file("a.xml"), false, x.stop_at, x.max_depth);
        const read_outcome aside = read_as(dir.file("a.xml"), true, x.stop_at, x.max_depth);
        EXPECT_EQ(in_place.result.fault, x.fault) << in_place.result.error.toStdString();
        EXPECT_EQ(aside.result.fault, in_place.result.fault);
        EXPECT_EQ(aside.result.error, in_place.result.error);
        EXPECT_EQ(aside.result.open_element, in_place.result.open_element);
        EXPECT_EQ(aside.seen.size(), in_place.seen.size());
        EXPECT_TRUE(aside.seen == in_place.seen);
        // The share of the block the handler stopped in may be left unshown.
        if (x.stop_at > 0 && aside.statuses.size() + 1 == in_place.statuses.size())
            EXPECT_TRUE(aside.statuses == in_place.statuses.mid(0, aside.statuses.size()));
        else
            EXPECT_TRUE(aside.statuses == in_place.statuses);
        EXPECT_EQ(aside.line_after, 0);
        if (x.stop_at > 0)
            EXPECT_EQ(int(in_place.seen.size()), x.stop_at);
    }
}
