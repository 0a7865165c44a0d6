// The sort key of the grids that sort by header clicks: the lengths at which a part is cut,
// refused or kept out, taking parts out by their whole field name, and the key text that an
// SQLite index orders by.

#include "platform/db/database.h"
#include "platform/db/sort_key.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

namespace qaltin::db {
namespace {

// The name is copied into a QString, so a caller may pass a temporary such as the qPrintable text
// in key_of_length. Width and decimals stay 0 for types whose width in the key does not come from
// the field.
field_def f(const char* name, field_type type, int width = 0, int decimals = 0)
{
    field_def d;
    d.name = QLatin1String(name);
    d.type = type;
    d.width = width;
    d.decimals = decimals;
    return d;
}

// A key of parts that add up to `length` characters (parts of 30 and one of the rest).
QList<sort_part> key_of_length(int length)
{
    // Parts are named k0, k1 and so on, so no two share a name and a test can pick one out. A
    // length of 100 gives 30, 30, 30 and 10; 118 gives 30, 30, 30 and 28; 0 gives an empty key.
    QList<sort_part> key;
    for (int i = 0; length > 0; ++i) {
        const int w = std::min(30, length);
        key << sort_part{f(qPrintable(QStringLiteral("k%1").arg(i)), field_type::character, w), w};
        length -= w;
    }
    return key;
}

// Expected when a part of fixed width would carry the key past 118 characters; the key before it
// may still be well short of that, as with 100 + 19.
const QString longer = QStringLiteral("A jelenlegi index már olyan hosszú, hogy az új taggal történő bővítése nem lehetséges!");
// Expected for keys of 111 and 117 characters, whatever the width of the new part: even a logical
// field of 1 is turned away at 111. This refusal keeps the key.
const QString full = QStringLiteral("A rendezési logika elérte a maximális hosszát, újabb mezőt nem lehet hozzáadni.");
// Expected once the key has reached 118 characters. Unlike the refusal at 111 to 117, this one
// does not keep the key.
const QString maximal = QStringLiteral("A jelenlegi index hossza már maximális hosszúságú, nem tehetek már hozzá más mezőt!");

TEST(sort_key, additions_by_the_length_of_the_key)
{
    struct row {
        int length;
        field_def field;
        int width;         // of the part added; 0: refused or kept
        QString message;
        bool keeps_key;
    };
    // Two limits meet here. Character parts are cut, to 30 at most and to what is left up to 117:
    // 40 becomes 17 after 100, and 30 after 80, where 37 would be left. Parts of fixed width are
    // never cut, and they may end at 118: an integer of 10 fits after 108 but not after 109. The
    // logical rows mark where the key counts as full: 110 still takes one more character, 111 does
    // not.
    const row rows[] = {
        {100, f("nev", field_type::character, 40), 17, {}, false},  // cut to 117 - L
        {80, f("nev", field_type::character, 40), 30, {}, false},
        {0, f("kod", field_type::character, 6), 6, {}, false},
        {108, f("szam", field_type::integer), 10, {}, false},
        {109, f("szam", field_type::integer), 0, longer, false},
        {100, f("ar", field_type::numeric, 19, 2), 0, longer, false},
        {110, f("jel", field_type::logical), 1, {}, false},
        {111, f("jel", field_type::logical), 0, full, true},
        {117, f("nev", field_type::character, 10), 0, full, true},
        {118, f("nev", field_type::character, 10), 0, maximal, false},
        {0, f("megj", field_type::memo), 0, QStringLiteral("Általános és memo mezőt nem lehet az indexbe tenni!"), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.length);
        SCOPED_TRACE(r.field.name.toStdString());
        const auto key = key_of_length(r.length);
        const auto changed = sort_key_change(key, &r.field, true, postal_sort_rules());
        // A width of 0 stands for a refusal, so a row with 0 must also give the message, and
        // keeps_key where it applies.
        if (r.width) {
            // Asserted before std::get, which would throw on the other alternative and end the
            // test without saying which rule failed.
            ASSERT_TRUE(std::holds_alternative<QList<sort_part>>(changed));
            const auto& k = std::get<QList<sort_part>>(changed);
            EXPECT_EQ(k.last().field.name, r.field.name);
            EXPECT_EQ(k.last().width, r.width);
            // The length is the plain sum of the widths, with nothing counted between parts; 100
            // and a part cut to 17 make 117.
            EXPECT_EQ(sort_key_length(k), r.length + r.width);
        } else {
            ASSERT_TRUE(std::holds_alternative<key_refusal>(changed));
            const auto& refusal = std::get<key_refusal>(changed);
            EXPECT_EQ(refusal.text, r.message);
            EXPECT_EQ(refusal.keeps_key, r.keeps_key);
            // The code goes with the flag: 64 when the key is kept, 48 when it is not.
            EXPECT_EQ(refusal.code, r.keeps_key ? 64 : 48);
        }
    }
    // A null field is answered with a refusal and must not be dereferenced, even when the key is
    // empty and the field would start a new one.
    EXPECT_TRUE(std::holds_alternative<key_refusal>(sort_key_change({}, nullptr, false, postal_sort_rules())));
}

TEST(sort_key, widths_of_the_fixed_types)
{
    // The first four fields are declared with width 0, so their widths must come from the type
    // alone. Only the numeric one brings its own: 12, its decimals already inside that number and
    // not added to it.
    for (const auto& [field, width] : QList<QPair<field_def, int>>{{f("szam", field_type::integer), 10},
                                                                    {f("nap", field_type::date), 10},
                                                                    {f("jel", field_type::logical), 1},
                                                                    {f("ido", field_type::datetime), 19},
                                                                    {f("ar", field_type::numeric, 12, 2), 12}}) {
        const auto part = sort_key_part(&field, 0, postal_sort_rules());
        ASSERT_TRUE(std::holds_alternative<sort_part>(part)) << field.name.toStdString();
        EXPECT_EQ(std::get<sort_part>(part).width, width) << field.name.toStdString();
    }
}

TEST(sort_key, parts_are_taken_out_by_their_whole_name)
{
    // varosresz begins with varos, the field added below. A search by the beginning of the name,
    // or within the joined names, would take varosresz out instead of adding varos.
    const QList<sort_part> four = {{f("varosresz", field_type::character, 20), 20},
                                   {f("irszam", field_type::character, 4), 4},
                                   {f("utca", field_type::character, 30), 30},
                                   {f("hazszam", field_type::character, 10), 10}};
    // Takes the list out without a check: a refusal makes std::get throw, which fails the test.
    const auto names = [](const std::variant<QList<sort_part>, key_refusal>& v) {
        QStringList out;
        for (const sort_part& p : std::get<QList<sort_part>>(v))
            out << p.field.name;
        return out.join(u',');
    };
    const field_def varos = f("varos", field_type::character, 20);
    // No part is called exactly varos, so it goes to the end; the 64 characters already there
    // leave room for its 20.
    EXPECT_EQ(names(sort_key_change(four, &varos, true, postal_sort_rules())), "varosresz,irszam,utca,hazszam,varos");
    // Passing a field that is in the key takes it out, and the remaining parts keep their order.
    EXPECT_EQ(names(sort_key_change(four, &four[1].field, true, postal_sort_rules())), "varosresz,utca,hazszam");
    EXPECT_EQ(names(sort_key_change(four, &four[0].field, true, postal_sort_rules())), "irszam,utca,hazszam");
    // With false the four old parts are dropped and the key starts again from the given field;
    // with true above, the same field was appended.
    EXPECT_EQ(names(sort_key_change(four, &varos, false, postal_sort_rules())), "varos");

    // The only part stays, with the question why.
    const auto only = sort_key_change({four[0]}, &four[0].field, true, postal_sort_rules());
    ASSERT_TRUE(std::holds_alternative<key_refusal>(only));
    // Only the beginning is compared, as the text goes on after the comma.
    EXPECT_TRUE(std::get<key_refusal>(only).text.startsWith(QStringLiteral("Nem hagyom a rendezést teljesen kikapcsolni, ")));
    EXPECT_TRUE(std::get<key_refusal>(only).keeps_key);
    // A part is taken out however long the key is.
    const auto from_full = sort_key_change(key_of_length(118), &key_of_length(118)[1].field, true, postal_sort_rules());
    EXPECT_EQ(sort_key_length(std::get<QList<sort_part>>(from_full)), 88);
}

TEST(sort_key, key_text_of_the_index_expression)
{
    qaltin::testing::temp_dir dir;
    auto db = *database::open(dir.file("k.db"));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (nev TEXT, szam INTEGER, ar REAL, nap TEXT, jel INTEGER)")));
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES ('Ábel', 42, 3.5, '2024-03-01', 1), (NULL, NULL, NULL, NULL, 0)")));
    // The name field is 40 wide but its part only 6: the text must follow the part's width. The
    // widths add up to 6 + 10 + 6 + 10 + 1 = 33 characters.
    const QList<sort_part> key = {{f("nev", field_type::character, 40), 6},
                                  {f("szam", field_type::integer), 10},
                                  {f("ar", field_type::numeric, 6, 2), 6},
                                  {f("nap", field_type::date), 10},
                                  {f("jel", field_type::logical), 1}};
    auto q = db.exec(QStringLiteral("SELECT ") + sort_key_sql(key) + QStringLiteral(" FROM t ORDER BY rowid"));
    ASSERT_TRUE(q);
    ASSERT_TRUE(q->next());
    // Texts are padded behind and numbers in front, so the ten blanks are two after the name and
    // eight before 42. The amount is written with its two decimals in 6 places, and the date has
    // dots in place of the stored dashes.
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("Ábel          42  3.502024.03.011"));
    ASSERT_TRUE(q->next());
    // Null values turn into blanks of the full width, 6 + 10 + 6 + 10 = 32. In SQL a null joined
    // to a text makes the whole result null, so each part has to replace its own null or the row
    // would lose its key.
    EXPECT_EQ(q->value(0).toString(), QString(32, u' ') + u'0');
    // The expression can be indexed.
    EXPECT_TRUE(db.exec(QStringLiteral("CREATE INDEX ix ON t (") + sort_key_sql(key) + u')'));
}

TEST(sort_key, search_patterns)
{
    // The second argument asks for exact letter case: the same pattern and text match with false
    // and fail with true.
    EXPECT_TRUE(key_pattern(QStringLiteral("alf*"), false).matches(QStringLiteral("ALFA KFT")));
    EXPECT_FALSE(key_pattern(QStringLiteral("alf*"), true).matches(QStringLiteral("ALFA KFT")));
    EXPECT_TRUE(key_pattern(QStringLiteral("*kft*"), false).matches(QStringLiteral("ALFA KFT")));
    // The question mark stands for one character, here the L, and the star for whatever follows.
    EXPECT_TRUE(key_pattern(QStringLiteral("a?fa*"), false).matches(QStringLiteral("ALFA KFT")));
    // A dot is only a dot. Were the pattern handed on as a regular expression, it would match the
    // L and this would wrongly succeed.
    EXPECT_FALSE(key_pattern(QStringLiteral("a.fa*"), false).matches(QStringLiteral("ALFA KFT")));
    // Brackets are plain characters too; unescaped, the open square bracket would make an invalid
    // regular expression.
    EXPECT_TRUE(key_pattern(QStringLiteral("(a)[*"), false).matches(QStringLiteral("(A)[b")));
}

}  // namespace
}  // namespace qaltin::db
