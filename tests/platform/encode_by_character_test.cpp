// The single-byte code pages convert character by character from what the codec said of each
// character once: every text comes out as the codec itself writes it, and is encodable
// exactly when the codec says so, whatever it mixes (letters, characters the page lacks,
// the invisible format characters the codec leaves out, combining marks, surrogate pairs,
// lone surrogates, the empty text).

#include "platform/text/text.h"

#include <QTextCodec>

#include <random>

#include <gtest/gtest.h>

using namespace qaltin;

namespace {

struct page {
    int code_page;
    const char* codec;
};

class encode_by_character : public ::testing::TestWithParam<page> {};

}  // namespace

TEST_P(encode_by_character, every_character_and_mixed_texts_as_the_codec_writes_them)
{
    const QTextCodec* codec = QTextCodec::codecForName(GetParam().codec);
    ASSERT_NE(codec, nullptr);
    const int cp = GetParam().code_page;

    for (char32_t u = 0; u < 0x10000; ++u) {
        const QString one{QChar(char16_t(u))};
        const QByteArray want = codec->fromUnicode(one);
        ASSERT_EQ(text::encode(one, cp), want) << std::hex << unsigned(u);
        ASSERT_EQ(text::encodable(one, cp), codec->canEncode(one)) << std::hex << unsigned(u);
    }

    const QString pool = QStringLiteral("aZ09 ~\tÁáÉéÍíÓóÖöŐőÚúÜüŰűäßç€漢\u200B\uFEFF\u0301\u00A0\u034F") + QString::fromUcs4(U"\U0001F600")
        + QChar(char16_t(0xD800)) + QChar(char16_t(0xDC00));
    std::mt19937 random(20261228u + unsigned(cp));
    for (int i = 0; i < 3000; ++i) {
        QString t;
        const int length = int(random() % 13);
        for (int k = 0; k < length; ++k)
            t += pool.at(qsizetype(random() % pool.size()));
        SCOPED_TRACE(t.toStdString());
        const QByteArray want = codec->fromUnicode(t);
        const QByteArray got = text::encode(t, cp);
        ASSERT_EQ(got, want);
        ASSERT_EQ(got.isNull(), want.isNull());
        ASSERT_EQ(text::encodable(t, cp), codec->canEncode(t));
    }
    EXPECT_EQ(text::encode(QString(), cp).isNull(), codec->fromUnicode(QString()).isNull());
    EXPECT_TRUE(text::encodable(QString(), cp));
}

INSTANTIATE_TEST_SUITE_P(pages, encode_by_character,
                         ::testing::Values(page{437, "IBM437"}, page{850, "IBM850"}, page{852, "IBM852"}, page{1250, "windows-1250"},
                                           page{1252, "windows-1252"}, page{28592, "ISO-8859-2"}),
                         [](const ::testing::TestParamInfo<page>& info) { return std::to_string(info.param.code_page); });

TEST(encode_by_character_pages, other_pages_go_to_the_codec_whole)
{
    const QString t = QStringLiteral("Árvíztűrő 漢") + QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(text::encode(t, 65001), t.toUtf8());
    EXPECT_TRUE(text::encodable(t, 65001));
    EXPECT_EQ(text::encode(QStringLiteral("abc"), 12345), QByteArray("abc"));
    EXPECT_FALSE(text::encodable(QStringLiteral("abc"), 12345));
}
