#include "platform/xml/encoding_rule.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

using namespace qaltin::platform::xml;

// A 16- or 32-bit file is refused by its mark or by the zero bytes of its first characters,
// whichever byte order; the 8-bit files the readers take pass, a UTF-8 mark included.
TEST(XmlEncodingRule, TheHeadRefusesSixteenAndThirtyTwoBitFiles)
{
    struct c {
        const char* name;
        QByteArray head;
        bool refused;
    };
    const c cases[] = {
        {"utf16_le_mark", QByteArray("\xFF\xFE<\0?\0", 6), true},
        {"utf16_be_mark", QByteArray("\xFE\xFF\0<\0?", 6), true},
        {"utf16_le_no_mark", QByteArray("<\0?\0x\0", 6), true},
        {"utf16_be_no_mark", QByteArray("\0<\0?\0x", 6), true},
        {"ucs4_be", QByteArray("\0\0\0<\0\0\0?", 8), true},
        {"ucs4_le_mark", QByteArray("\xFF\xFE\0\0<\0\0\0", 8), true},
        {"ucs4_le_no_mark", QByteArray("<\0\0\0?\0\0\0", 8), true},
        {"utf16_le_blank_first", QByteArray(" \0<\0", 4), true},
        {"utf8_mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?>", false},
        {"latin2", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<a>\xE1</a>", false},
        {"blank_first", "\n <a/>", false},
        {"one_byte", "<", false},
        {"empty", "", false},
        // A zero byte later than the first characters is the parser's to refuse.
        {"zero_later", QByteArray("<?xml\0", 6), false},
    };
    for (const c& x : cases) {
        const auto r = check_head(x.head);
        EXPECT_EQ(r.has_value(), x.refused) << x.name;
        if (r) {
            EXPECT_EQ(r->line, 1) << x.name;
            EXPECT_TRUE(r->text.contains(QStringLiteral("UTF-16, UCS-4"))) << x.name;
        }
    }
}

TEST(XmlEncodingRule, OnlyADeclarationOfIso88592CallsForTheC1Check)
{
    struct c {
        const char* head;
        bool latin2;
    };
    const c cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a/>", true},
        {"<?xml version='1.0' encoding='iso-8859-2' standalone='yes'?>", true},
        {"<?xml version=\"1.0\" encoding = \"latin2\"?>", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO_8859-2\"?>", true},
        {"<?xml version=\"1.0\"\n  encoding=\"ISO-IR-101\"?>", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", false},
        {"<?xml version=\"1.0\" encoding=\"windows-1250\"?>", false},
        {"<?xml version=\"1.0\"?><a encoding=\"ISO-8859-2\"/>", false},
        {"<a encoding=\"ISO-8859-2\"/>", false},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-2", false},
        {"", false},
    };
    for (const c& x : cases)
        EXPECT_EQ(declares_latin2(QByteArrayView(x.head)), x.latin2) << x.head;
}

// The first C1 byte refuses the file at its own line, wherever the pieces are cut (a piece of
// one byte, a cut just before or after the byte or a line break); a file of ISO-8859-2 letters
// only (0xA0–0xFF) passes whole, its lines all counted.
TEST(XmlEncodingRule, AC1ByteInALatin2FileIsRefusedAtItsLine)
{
    // "Kő" in UTF-8 is "K\xC5\x91": 0x91 is a C1 control in ISO-8859-2.
    QByteArray file = "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<a>\n";
    for (int i = 0; i < 200; ++i)
        file += "<b>\xE1rv\xED\x7A\x74\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p</b>\n";  // line 3..202
    const qsizetype at = file.size() + 6;
    file += "<nev>K\xC5\x91</nev>\n</a>\n";  // line 203
    const QByteArray clean = file.left(at - 1) + "o</nev>\n</a>\n";
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(63), qsizetype(64), qsizetype(65), qsizetype(4096), file.size()}) {
        qint64 line = 1;
        std::optional<encoding_refusal> r;
        for (qsizetype i = 0; i < file.size() && !r; i += piece)
            r = check_latin2_chunk(QByteArrayView(file).sliced(i, std::min(piece, file.size() - i)), line);
        ASSERT_TRUE(r.has_value()) << piece;
        EXPECT_EQ(r->line, 203) << piece;
        EXPECT_TRUE(r->text.contains(QStringLiteral("203. sorában"))) << r->text.toStdString();
        EXPECT_TRUE(r->text.contains(QStringLiteral("0x91"))) << r->text.toStdString();

        line = 1;
        for (qsizetype i = 0; i < clean.size(); i += piece)
            ASSERT_FALSE(check_latin2_chunk(QByteArrayView(clean).sliced(i, std::min(piece, clean.size() - i)), line)) << piece;
        EXPECT_EQ(line, 1 + clean.count('\n')) << piece;
    }
    // Each byte of the range, and none beside it.
    for (int b = 0x7F; b <= 0xA0; ++b) {
        qint64 line = 5;
        const QByteArray piece = QByteArray("a\nb") + char(b);
        EXPECT_EQ(check_latin2_chunk(piece, line).has_value(), b >= 0x80 && b <= 0x9F) << b;
    }
}
