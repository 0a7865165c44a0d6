/*
 * Checks how the catalogue text becomes field and relation definitions, with no database file
 * opened. Single field specs go through parse_field_type and back through their SQL type, while
 * whole schemas go through catalogue::parse, whose result is either a catalogue to query or one
 * error text. The tests share no state, so their order does not matter. Refusals are compared by
 * their Hungarian wording, in places down to the line number, so changing a message in the parser
 * means changing it here too.
 */
#include "platform/db/schema.h"

#include <gtest/gtest.h>

using namespace qaltin::db;

TEST(schema, parses_field_specs)
{
    struct row { const char* decl; field_type type; int width; int decimals; };
    // Only some letters take their width from the spec: "C 30" gives 30, but "B 6" keeps a width
    // of 8 and reads the 6 as decimals.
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
        // An assert, not an expect, because the next lines dereference the optional. The width is
        // not compared after the round trip, only type and decimals.
        ASSERT_TRUE(back.has_value()) << r.decl;
        EXPECT_EQ(back->type, r.type);
        EXPECT_EQ(back->decimals, r.decimals);
    }
    // In turn: an unknown letter, a missing width, a zero width, decimals that fill the whole
    // width, and two widths above what the type accepts.
    for (const char* bad : {"X 3", "C", "C 0", "N 5.5", "N 30.2", "C 300"})
        EXPECT_FALSE(parse_field_type(QStringLiteral("x"), QString::fromLatin1(bad)).ok()) << bad;
}

TEST(schema, field_specs_in_every_spelling_the_catalogue_allows)
{
    // For a refused spec the width and decimals are fillers that the loop never reads.
    struct row { const char* decl; bool ok; int width; int decimals; };
    // Case, outer blanks and the gap after the letter are free, but a point needs digits on both
    // sides and nothing may follow the number.
    const row rows[] = {
        {"c 30", true, 30, 0},       {"C30", true, 30, 0},      {" \tN 10.2 ", true, 10, 2},
        {"n10.2", true, 10, 2},      {"N  7", true, 7, 0},      {"l", true, 1, 0},
        {"N 5.", false, 0, 0},       {"N .5", false, 0, 0},     {"C 10 2", false, 0, 0},
        {"", false, 0, 0},           {"   ", false, 0, 0},      {"CC 3", false, 0, 0},
        {"C 10x", false, 0, 0},      {"N 10,2", false, 0, 0},   {"Ä 3", false, 0, 0},
    };
    for (const auto& r : rows) {
        // Read as UTF-8 so that "Ä" arrives as one non-ASCII letter, not as two Latin-1
        // characters.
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
    // Names need to be unique only within their own table.
    EXPECT_TRUE(catalogue::parse(QStringLiteral("table a\n kod C 4\ntable b\n kod C 4\n")).ok());
    const auto twice = catalogue::parse(QStringLiteral("table a\n kod C 4\n nev C 9\n KOD N 3\n"));
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error(), QStringLiteral("Sémahiba a(z) 4. sorban: kétszer szereplő mező: KOD"));
    // The repeat line makes a field ert2 out of ert%d, so generated names clash with written ones
    // too.
    const auto repeated = catalogue::parse(QStringLiteral("table a\n repeat 1 2 1 N 3 ert%d\n ERT2 C 1\n"));
    ASSERT_FALSE(repeated.ok());
    EXPECT_TRUE(repeated.error().contains(QStringLiteral("kétszer szereplő mező: ERT2")));
}

TEST(schema, relations_name_their_child_and_parents_and_what_names_no_row)
{
    // kapcs refers to allomas and cim before either is declared, so a parent table may come later
    // in the text.
    const auto cat = catalogue::parse(QStringLiteral(
        "table kapcs\n"
        "  ellenid I\n"
        "  tipus C 10\n"
        "  id_tipus I\n"
        "  relation ellenid -> allomas.id none -1\n"
        "  relation id_tipus -> cim.cimid when tipus = cim\n"
        "table allomas\n"
        "  id I autoinc\n"
        "  halid I\n"
        "  relation halid -> halozat.halid\n"
        "table pont\n"
        "  irkarid I\n"
        "  relation irkarid -> antenna.hor | antenna.ver\n"
        "table halozat\n  halid I\n"
        "table cim\n  cimid I\n"
        "table antenna\n  hor I\n  ver I\n"));
    ASSERT_TRUE(cat.ok()) << cat.error().toStdString();
    QStringList texts;
    for (const relation_def& r : cat->relations())
        texts << r.text();
    // Relations keep the order of the text across tables, and the indexes used below rely on it.
    EXPECT_EQ(texts, (QStringList{"kapcs.ellenid -> allomas.id none -1", "kapcs.id_tipus -> cim.cimid when tipus = cim",
                                  "allomas.halid -> halozat.halid", "pont.irkarid -> antenna.hor | antenna.ver"}));
    const relation_def& pattern = cat->relations().at(3);
    ASSERT_EQ(pattern.parents.size(), 2);
    EXPECT_EQ(pattern.parents[1].table, QStringLiteral("antenna"));
    EXPECT_EQ(pattern.parents[1].field, QStringLiteral("ver"));
    // The value that names no row is kept as text, not as a number.
    EXPECT_EQ(cat->relations().at(0).none, QStringList{"-1"});
    EXPECT_EQ(cat->relations().at(1).when_field, QStringLiteral("tipus"));
    EXPECT_EQ(cat->relations().at(1).when_value, QStringLiteral("cim"));
    EXPECT_EQ(cat->relations_of(QStringLiteral("KAPCS")).size(), 2);
    // One relation, though antenna is named by both of its alternative parents.
    EXPECT_EQ(cat->relations_to(QStringLiteral("antenna")).size(), 1);
    EXPECT_EQ(cat->relations_to(QStringLiteral("allomas")).front().text(), texts.front());
}

TEST(schema, a_relation_that_names_no_table_or_field_of_the_catalogue_is_refused_with_its_line)
{
    struct row { const char* relation; const char* error; };
    // Each row spoils one part of a relation that would otherwise hold. A trailing "|" leaves an
    // empty second parent, so that message ends right after its colon.
    const row rows[] = {
        {"relation halid -> halozat.nincs", "a kapcsolat kulcsa nincs a táblában: halozat.nincs"},
        {"relation halid -> nincs.halid", "a kapcsolat táblája nincs a sémában: nincs"},
        {"relation nincs -> halozat.halid", "a kapcsolat mezője nincs a táblában: allomas.nincs"},
        {"relation halid -> halozat.halid when nincs = 1", "a kapcsolat feltételmezője nincs a táblában: allomas.nincs"},
        {"relation halid halozat.halid", "a kapcsolat alakja: relation MEZŐ -> TÁBLA.KULCS"},
        {"relation halid ->", "a kapcsolat alakja: relation MEZŐ -> TÁBLA.KULCS"},
        {"relation halid -> halozat", "hibás szülőkulcs a kapcsolatban: halozat"},
        {"relation halid -> halozat.halid |", "hibás szülőkulcs a kapcsolatban: "},
        {"relation halid -> halozat.halid when halid 1", "hibás kapcsolat: when halid 1"},
        {"relation halid -> halozat.halid none", "hibás kapcsolat: none"},
        {"relation halid -> halozat.halid valami", "hibás kapcsolat: valami"},
    };
    for (const row& r : rows) {
        const auto cat = catalogue::parse(QStringLiteral("table allomas\n  halid I\n  %1\ntable halozat\n  halid I\n")
                                              .arg(QString::fromUtf8(r.relation)));
        ASSERT_FALSE(cat.ok()) << r.relation;
        EXPECT_EQ(cat.error(), QStringLiteral("Sémahiba a(z) 3. sorban: ") + QString::fromUtf8(r.error)) << r.relation;
    }
    // A relation ahead of the first table has no child table to belong to, even though its parent
    // b.c exists.
    EXPECT_FALSE(catalogue::parse(QStringLiteral("relation a -> b.c\ntable b\n c I\n")).ok());
}
