#include "platform/xml/xml_stream.h"

#include "platform/message.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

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
