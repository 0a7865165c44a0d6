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
