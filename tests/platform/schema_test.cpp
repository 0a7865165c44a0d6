#include "platform/db/schema.h"

#include <gtest/gtest.h>

using namespace qaltin::db;

TEST(schema, parses_field_specs)
{
    struct row { const char* decl; field_type type; int width; int decimals; };
    const row rows[] = {
        {"C 30", field_type::character, 30, 0}, {"N 5.1", field_type::numeric, 5, 1},
        {"N 5", field_type::numeric, 5, 0},     {"I", field_type::integer, 4, 0},
        {"B 6", field_type::double_, 8, 6},     {"L", field_type::logical, 1, 0},
        {"D", field_type::date, 8, 0},          {"T", field_type::datetime, 8, 0},
        {"M", field_type::memo, 4, 0},          {"N 11.5", field_type::numeric, 11, 5},
    };
    for (const auto& r : rows) {
        auto f = parse_field_type(QStringLiteral("x"), QString::fromLatin1(r.decl));
        ASSERT_TRUE(f.ok()) << r.decl;
        EXPECT_EQ(f->type, r.type) << r.decl;
        EXPECT_EQ(f->width, r.width) << r.decl;
        EXPECT_EQ(f->decimals, r.decimals) << r.decl;
        // The declared SQLite type reads back as the same field.
        auto back = field_from_sql_type(f->sql_type());
        ASSERT_TRUE(back.has_value()) << r.decl;
        EXPECT_EQ(back->type, r.type);
        EXPECT_EQ(back->decimals, r.decimals);
    }
    for (const char* bad : {"X 3", "C", "C 0", "N 5.5", "N 30.2", "C 300"})
        EXPECT_FALSE(parse_field_type(QStringLiteral("x"), QString::fromLatin1(bad)).ok()) << bad;
}

TEST(schema, field_specs_in_every_spelling_the_catalogue_allows)
{
    struct row { const char* decl; bool ok; int width; int decimals; };
    const row rows[] = {
        {"c 30", true, 30, 0},       {"C30", true, 30, 0},      {" \tN 10.2 ", true, 10, 2},
        {"n10.2", true, 10, 2},      {"N  7", true, 7, 0},      {"l", true, 1, 0},
        {"N 5.", false, 0, 0},       {"N .5", false, 0, 0},     {"C 10 2", false, 0, 0},
        {"", false, 0, 0},           {"   ", false, 0, 0},      {"CC 3", false, 0, 0},
        {"C 10x", false, 0, 0},      {"N 10,2", false, 0, 0},   {"Ä 3", false, 0, 0},
    };
    for (const auto& r : rows) {
        auto f = parse_field_type(QStringLiteral("x"), QString::fromUtf8(r.decl));
        ASSERT_EQ(f.ok(), r.ok) << r.decl;
        if (r.ok) {
            EXPECT_EQ(f->width, r.width) << r.decl;
            EXPECT_EQ(f->decimals, r.decimals) << r.decl;
        } else {
            EXPECT_TRUE(f.error().startsWith(QStringLiteral("Ismeretlen mezőtípus"))) << r.decl;
        }
    }
    // A character the type letters are compared with cannot slip through as one.
    EXPECT_FALSE(parse_field_type(QStringLiteral("x"), QString(QChar(u'\0'))).ok());
}

TEST(schema, a_field_declared_twice_in_a_table_is_refused_in_any_case)
{
    EXPECT_TRUE(catalogue::parse(QStringLiteral("table a\n kod C 4\ntable b\n kod C 4\n")).ok());
    const auto twice = catalogue::parse(QStringLiteral("table a\n kod C 4\n nev C 9\n KOD N 3\n"));
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error(), QStringLiteral("Sémahiba a(z) 4. sorban: kétszer szereplő mező: KOD"));
    const auto repeated = catalogue::parse(QStringLiteral("table a\n repeat 1 2 1 N 3 ert%d\n ERT2 C 1\n"));
    ASSERT_FALSE(repeated.ok());
    EXPECT_TRUE(repeated.error().contains(QStringLiteral("kétszer szereplő mező: ERT2")));
}
