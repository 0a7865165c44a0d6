// The Hungarian letter tables between code pages 852 and 1250: every entry, the bytes that
// pass unchanged, and what a round trip through both gives.

#include "platform/text/text.h"

#include <gtest/gtest.h>

using namespace qaltin;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

}  // namespace

TEST(letter_tables, every_entry_both_ways)
{
    const struct {
        const char* letter;
        int cp852;
        int cp1250;
    } letters[] = {
        {"á", 160, 225}, {"Á", 181, 193}, {"é", 130, 233}, {"É", 144, 201}, {"í", 161, 237}, {"Í", 214, 205},
        {"ó", 162, 243}, {"Ó", 224, 211}, {"ö", 148, 246}, {"Ö", 153, 214}, {"ő", 139, 245}, {"Ő", 138, 213},
        {"ú", 163, 250}, {"Ú", 233, 218}, {"ü", 129, 252}, {"Ü", 154, 220}, {"Ű", 235, 219},
    };
    for (const auto& l : letters) {
        EXPECT_EQ(text::pc852win(bytes({l.cp852})), bytes({l.cp1250})) << l.letter;
        EXPECT_EQ(text::winpc852(bytes({l.cp1250})), bytes({l.cp852})) << l.letter;
        // The tables agree with the published code pages.
        EXPECT_EQ(text::decode(bytes({l.cp852}), 852), QString::fromUtf8(l.letter));
        EXPECT_EQ(text::decode(bytes({l.cp1250}), 1250), QString::fromUtf8(l.letter));
    }
    // ô and Ô of code page 1250 are written as ő and Ő.
    EXPECT_EQ(text::winpc852(bytes({244, 212})), bytes({139, 138}));
}

TEST(letter_tables, other_bytes_pass_and_round_trips)
{
    for (int b : {251, 128, 147, 0, 65, 255})
        EXPECT_EQ(text::pc852win(bytes({b})), bytes({b})) << b;
    for (int b : {251, 128, 147, 0, 65, 255})
        EXPECT_EQ(text::winpc852(bytes({b})), bytes({b})) << b;
    // ß of code page 852 is no letter of the table, but comes back as á.
    EXPECT_EQ(text::pc852win(bytes({225})), bytes({225}));
    EXPECT_EQ(text::winpc852(text::pc852win(bytes({225}))), bytes({160}));
    // A typed ő survives an export and an import.
    EXPECT_EQ(text::winpc852(bytes({245})), bytes({139}));
    EXPECT_EQ(text::pc852win(text::winpc852(bytes({245}))), bytes({245}));
    const QByteArray gyor852 = bytes({'G', 'y', 139, 'r'});
    EXPECT_EQ(text::decode(text::pc852win(gyor852), 1250), QString::fromUtf8("Győr"));
    EXPECT_EQ(text::winpc852(text::pc852win(gyor852)), gyor852);
}
