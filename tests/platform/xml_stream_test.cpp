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
