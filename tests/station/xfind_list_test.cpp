// The search list's rules: the sort-key rules as a table of cases, taking a term out of a
// long key, the search with wildcards and letter case, and the narrowing.

#include "xfind_support.h"

#include "station/registers/xfind_list.h"
#include "common/test_support.h"
#include "platform/text/text.h"
#include "platform/message.h"

#include <gtest/gtest.h>

namespace qaltin::station {
namespace {

xf_field field(const char* decl)
{
    auto f = db::parse_field_type(QStringLiteral("f"), QString::fromLatin1(decl));
    return xf_field{QStringLiteral("f"), QStringLiteral("f"), *f};
}

TEST(xfind_sort_key, term_widths_and_refusals)
{
    struct key_case {
        const char* decl;  // nullptr: a field that cannot be identified
        int current_length;
        int width;            // 0: refused
        const char* refusal;  // beginning of the message
    };
    for (const key_case& c : {
             key_case{"C 50", 0, 30, nullptr},
             key_case{"C 12", 0, 12, nullptr},
             key_case{"C 50", 100, 18, nullptr},
             key_case{"C 50", 109, 9, nullptr},
             key_case{"I", 100, 10, nullptr},
             key_case{"I", 109, 0, "A jelenlegi index már olyan hosszú"},
             key_case{"D", 108, 10, nullptr},
             key_case{"N 8.2", 105, 8, nullptr},
             key_case{"L", 110, 1, nullptr},
             key_case{"T", 100, 0, "A jelenlegi index már olyan hosszú"},
             key_case{"T", 0, 19, nullptr},
             key_case{"C 50", 112, 0, "A rendezési logika elérte a maximális hosszát"},
             key_case{"C 50", 118, 0, "A jelenlegi index hossza már maximális hosszúságú"},
             key_case{"M", 0, 0, "Általános és memo mezőt nem lehet az indexbe tenni!"},
             key_case{nullptr, 0, 0, "Meghatározhatatlan a most bekapcsolt mező!"},
         }) {
        const xf_field f = c.decl ? field(c.decl) : xf_field{};
        const auto term = xf_idx_getkey(c.decl ? &f : nullptr, 0, c.current_length);
        const std::string why = std::string(c.decl ? c.decl : "?") + " at " + std::to_string(c.current_length);
        if (c.width > 0) {
            ASSERT_TRUE(std::holds_alternative<sort_term>(term)) << why;
            EXPECT_EQ(std::get<sort_term>(term).width, c.width) << why;
        } else {
            ASSERT_TRUE(std::holds_alternative<xf_refusal>(term)) << why;
            EXPECT_TRUE(std::get<xf_refusal>(term).text.startsWith(QString::fromUtf8(c.refusal))) << why;
        }
    }
    const xf_field c5 = field("C 5");
    const auto sorry = std::get<xf_refusal>(xf_idx_getkey(&c5, 0, 111));
    EXPECT_EQ(sorry.code, ui::msg_info);
    EXPECT_EQ(sorry.title, QStringLiteral("Sajnálom, de ..."));
}

// A listed table in a temporary database.
TEST(xfind_sort_key, ctrl_click_appends_and_removes_terms)
{
    listed_fixture f;
    xfind_list l = f.list({{"nev", "Név"}, {"allomasnev", "Állomás"}, {"kod", "Kód"}});
    EXPECT_EQ(l.key_captions(true), QStringLiteral("Név"));  // the first tag
    ASSERT_FALSE(l.ctrl_click(l.field_index("allomasnev")));
    ASSERT_FALSE(l.ctrl_click(l.field_index("kod")));
    EXPECT_EQ(l.key_captions(), QStringLiteral("Név + Állomás + Kód"));
    // Taking out the first of three keeps the other two in order; `nev` is no part of `allomasnev`.
    ASSERT_FALSE(l.ctrl_click(l.field_index("nev")));
    EXPECT_EQ(l.key_captions(), QStringLiteral("Állomás + Kód"));
    EXPECT_FALSE(l.is_key_field(l.field_index("nev")));
    ASSERT_FALSE(l.ctrl_click(l.field_index("allomasnev")));
    const auto only = l.ctrl_click(l.field_index("kod"));
    ASSERT_TRUE(only);
    EXPECT_EQ(only->text, QStringLiteral("Nem hagyom a rendezést teljesen kikapcsolni, \r\nhiszen akkor hogyan keresel meg bármit is?!"));
    EXPECT_EQ(l.key_captions(), QStringLiteral("Kód"));

    // A key grown to 118 characters: nothing more goes in, but a term can still come out.
    ASSERT_FALSE(l.left_click(l.field_index("nev")));
    for (const char* name : {"allomasnev", "c3", "kod", "ertek", "aktiv", "c4"})
        ASSERT_FALSE(l.ctrl_click(l.field_index(name))) << name;
    EXPECT_EQ(l.key_length(), 30 + 30 + 30 + 10 + 8 + 1 + 9);
    EXPECT_TRUE(l.ctrl_click(l.field_index("berid")));
    EXPECT_FALSE(l.ctrl_click(l.field_index("c3")));
    EXPECT_EQ(l.key_length(), 88);
    EXPECT_TRUE(l.ctrl_click(l.field_index("megj")));  // memo: refused
}

TEST(xfind_search, wildcards_case_and_narrowing)
{
    listed_fixture f;
    xfind_list l = f.list();
    EXPECT_EQ(listed(l), (QStringList{"a%c", "abc", "Abd", "ABX", "bcd", "xyz"}));

    auto a = l.search("ab", false, true, -1);
    EXPECT_TRUE(a.status.isEmpty());
    EXPECT_EQ(l.value(a.current, 0).toString(), QStringLiteral("abc"));
    EXPECT_EQ(listed(l), (QStringList{"abc", "Abd", "ABX"}));
    EXPECT_EQ(l.clistaszukito(), QStringLiteral("ab*"));

    a = l.search("ab", true, true, a.current);
    EXPECT_EQ(l.value(a.current, 0).toString(), QStringLiteral("abc"));
    EXPECT_EQ(listed(l), (QStringList{"abc", "Abd", "ABX"}));  // narrowing ignores case

    a = l.search("a?c", false, false, a.current);
    EXPECT_EQ(l.value(a.current, 0).toString(), QStringLiteral("a%c"));
    EXPECT_EQ(l.view().size(), 6);

    // "%" and "_" are plain characters of the search.
    a = l.search("a%", false, true, a.current);
    EXPECT_EQ(listed(l), (QStringList{"a%c"}));
    EXPECT_FALSE(xfind_list::matches("abc", "a_c*", false));

    const int before = a.current;
    a = l.search("qq", false, true, before);
    EXPECT_EQ(a.current, before);
    EXPECT_EQ(a.status, QStringLiteral("Nem található ilyen kezdetű kifejezés!"));
    EXPECT_EQ(l.view().size(), 6);

    // Reversing by a right click, then the physical order.
    ASSERT_TRUE(l.right_click());
    EXPECT_EQ(listed(l).first(), QStringLiteral("xyz"));
    l.other_click();
    EXPECT_EQ(listed(l), (QStringList{"xyz", "abc", "Abd", "ABX", "a%c", "bcd"}));
    EXPECT_EQ(l.search("ab", false, true, 0).status, QStringLiteral("Nincs beállított rekord sorrend, így nem tudok keresni!"));
}

}  // namespace
}  // namespace qaltin::station
