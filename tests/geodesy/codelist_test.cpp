// The code-list table and the rules of the code-list combo box: the table made with the
// shipped lists and the combo's rules on a small list.

#include "codelist_support.h"
#include "geodesy/listitemcode.h"
#include "common/test_support.h"
#include "platform/message.h"

#include <QDir>
#include <QSet>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qaltin::geodesy {
namespace {

// A text list in text order and a bound field.
struct text_list {
    QVariant field = QStringLiteral("13");
    codelist_logic logic;
    text_list()
    {
        logic.init({row("Egy", "1"), row("Harmadik", "3"), row("Három", "13"), row("Tizennégy", "14")});
        logic.forrasvaltozo = {[this] { return field; }, [this](const QVariant& v) { field = v; }};
    }
};

TEST(code_list_table, a_new_start_directory_gets_every_shipped_list_with_its_tags)
{
    qaltin::testing::temp_dir dir;
    auto db = open_listitemcode(dir.path());
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QStringList tags = db->tags(QStringLiteral("listitemcode"));
    for (const char* t : {"tagelem", "itemcode", "tagcode"})
        EXPECT_TRUE(tags.contains(QString::fromLatin1(t))) << t;

    // Every list the forms show or read has rows.
    for (const char* id :
         {"PartnerKategoria", "BerModTipusa", "AtvSebesseg_VA", "EqpEquipType", "EqpEqPurpose", "EqFreqBand",
          "AntAntJellege", "QubKerelemTipus", "Szolgalat", "AlSzolgalat", "HalDijKat", "HalFelhTip", "OkiratTipus",
          "AllOsztaly", "AllSzolgJelleg", "AllFelhKateg", "AllSiteLoc", "SiteAllDijKat", "SiteBerDijKat",
          "EqTVPrecOffset", "EqTVOff", "EqTVColorSys", "EqStandbyMode", "EqTransType", "ITU_BC_PlanECode",
          "ITU_BC_AssigCode", "ITU_BC_RefPConf", "ITU_BC_RxMode", "TxSpectrumMask", "PrgRange", "PrgCharacter",
          "ShCorrespCat", "ShShipType", "ShShipClass", "FrGsmSys", "CellaAntTelHely", "QubAzonSzolgFajta",
          "QubAzonositoTipus", "QubKorzetszam", "QubRovidKod", "QubSzolgLeirMinta"}) {
        auto rows = read_code_list(*db, QString::fromLatin1(id));
        ASSERT_TRUE(rows.ok());
        EXPECT_FALSE(rows->isEmpty()) << id;
        // Within a list no code stands twice, and the rows come in text order.
        QSet<QString> codes;
        for (int i = 0; i < rows->size(); ++i) {
            EXPECT_EQ((*rows)[i].propertag, QString::fromLatin1(id));
            if (i > 0) {
                EXPECT_LE((*rows)[i - 1].listaelem, (*rows)[i].listaelem) << id;
            }
            if (QString::fromLatin1(id) != u"QubSzolgLeirMinta") {
                EXPECT_FALSE(codes.contains((*rows)[i].itemcode)) << id << " " << (*rows)[i].itemcode.toStdString();
            }
            codes.insert((*rows)[i].itemcode);
        }
    }
    // A list is chosen by the beginning of its id, so no shipped id may begin another.
    QSet<QString> ids;
    const auto shipped = shipped_list_items();
    ASSERT_TRUE(shipped.ok()) << shipped.error().toStdString();
    for (const auto& r : *shipped)
        ids.insert(r.propertag);
    for (const QString& a : ids)
        for (const QString& b : ids)
            EXPECT_TRUE(a == b || !b.startsWith(a)) << a.toStdString() << " / " << b.toStdString();

    // The services the registry's rules name.
    auto services = read_code_list(*db, QStringLiteral("Szolgalat"));
    QSet<QString> codes;
    for (const auto& r : *services)
        codes.insert(r.itemcode);
    EXPECT_EQ(codes, (QSet<QString>{"1", "2", "3", "4", "5", "8", "9"}));
}

TEST(code_list_table, missing_tags_are_rebuilt_and_the_rows_kept)
{
    qaltin::testing::temp_dir dir;
    {
        auto db = db::database::open(db::directory_tables_path(dir.path()));
        ASSERT_TRUE(db.ok());
        db::table_def bare = listitemcode_def();
        bare.indexes.clear();
        ASSERT_TRUE(db->create_table(bare).ok());
        ASSERT_TRUE(db->insert(bare, {{"listaelem", "Saját"}, {"propertag", "Sajat"}, {"itemcode", "S"}}).ok());
    }
    auto db = open_listitemcode(dir.path());
    ASSERT_TRUE(db.ok());
    EXPECT_TRUE(db->tags(QStringLiteral("listitemcode")).contains(QStringLiteral("tagelem")));
    EXPECT_EQ(db->row_count(QStringLiteral("listitemcode")), 1);  // not refilled
    auto rows = read_code_list(*db, QStringLiteral("Sajat"));
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->first().itemcode, QStringLiteral("S"));
}

// A list is every row whose tag begins with the asked one, in tag and text order: a tag
// that begins others takes them too, a neighbouring tag is not taken, and the letter after
// the tag's last one (accented or not) bounds nothing it should not.
TEST(code_list_table, a_list_is_every_row_whose_tag_begins_with_the_one_asked)
{
    qaltin::testing::temp_dir dir;
    {
        auto db = open_listitemcode(dir.path());
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM listitemcode")).ok());
        const db::table_def def = listitemcode_def();
        for (const auto& [text, tag] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Kettő", "Ab"}, {"Egy", "Ab"}, {"Három", "Abc"}, {"Négy", "Ac"}, {"Öt", "Aa"}, {"Hat", "Ajá"},
                 {"Hét", "Ajáb"}, {"Nyolc", "Ajb"}, {"Kilenc", "Aj"}, {"Tíz", "ab"}})
            ASSERT_TRUE(db->insert(def, {{"listaelem", QString::fromUtf8(text)}, {"propertag", QString::fromUtf8(tag)}}).ok());
    }
    auto db = open_listitemcode(dir.path());
    ASSERT_TRUE(db.ok());
    const QList<std::pair<const char*, QStringList>> cases{
        {"Ab", {"Ab Egy", "Ab Kettő", "Abc Három"}},
        {"Abc", {"Abc Három"}},
        {"Ac", {"Ac Négy"}},
        {"Ajá", {"Ajá Hat", "Ajáb Hét"}},
        {"Aj", {"Aj Kilenc", "Ajb Nyolc", "Ajá Hat", "Ajáb Hét"}},
        {"A", {"Aa Öt", "Ab Egy", "Ab Kettő", "Abc Három", "Ac Négy", "Aj Kilenc", "Ajb Nyolc", "Ajá Hat", "Ajáb Hét"}},
        {"ab", {"ab Tíz"}},
        {"Ad", {}},
        {"", {"Aa Öt", "Ab Egy", "Ab Kettő", "Abc Három", "Ac Négy", "Aj Kilenc", "Ajb Nyolc", "Ajá Hat", "Ajáb Hét",
              "ab Tíz"}},
    };
    for (const auto& [tag, want] : cases) {
        auto rows = read_code_list(*db, QString::fromUtf8(tag));
        ASSERT_TRUE(rows.ok()) << tag;
        QStringList got;
        for (const list_item& r : *rows)
            got << r.propertag + u' ' + r.listaelem;
        EXPECT_EQ(got, want) << tag;
    }
}

TEST(code_list_logic, type_ahead_completes_to_the_first_entry_in_text_order)
{
    text_list l;
    struct typed_case {
        const char* typed;
        const char* completed;  // nullptr: left as typed
        int start, length;
    };
    for (const typed_case& c : {typed_case{"H", "Harmadik", 1, 7}, typed_case{"Hár", "Három", 3, 2},
                                typed_case{"Tizennégy", "Tizennégy", 9, 0}, typed_case{"h", nullptr, 0, 0},
                                typed_case{"Négy", nullptr, 0, 0}, typed_case{"  ", nullptr, 0, 0}}) {
        const auto got = l.logic.interactive_change(QString::fromUtf8(c.typed));
        if (!c.completed) {
            EXPECT_FALSE(got.has_value()) << c.typed;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.typed;
        EXPECT_EQ(got->text, QString::fromUtf8(c.completed));
        EXPECT_EQ(got->selection_start, c.start);
        EXPECT_EQ(got->selection_length, c.length);
    }
}

TEST(code_list_logic, valid_writes_the_code_and_refresh_shows_the_stored_code)
{
    text_list l;
    l.logic.refresh();
    // "13" is found whole, not taken for the first entry that begins with "1".
    EXPECT_EQ(l.logic.display(), QStringLiteral("Három"));
    EXPECT_EQ(l.logic.list_index(), 2);

    EXPECT_TRUE(l.logic.valid(QStringLiteral("Tizennégy  ")).accepted);
    EXPECT_EQ(l.field, QVariant(QStringLiteral("14")));

    // An emptied box writes an empty code; stepping to a record with a code shows its text.
    EXPECT_TRUE(l.logic.valid(QString()).accepted);
    EXPECT_EQ(l.field, QVariant(QString()));
    l.field = QStringLiteral("1");
    l.logic.refresh();
    EXPECT_EQ(l.logic.display(), QStringLiteral("Egy"));

    // A code that is in no entry is shown as it is, the list at its first row.
    l.field = QStringLiteral("77");
    l.logic.refresh();
    EXPECT_EQ(l.logic.display(), QStringLiteral("77"));
    EXPECT_EQ(l.logic.list_index(), 0);
    // An empty code shows nothing rather than the first entry.
    l.field = QString();
    l.logic.refresh();
    EXPECT_EQ(l.logic.display(), QString());
    EXPECT_EQ(l.logic.list_index(), -1);
}

TEST(code_list_logic, typed_text_outside_the_list_is_the_code_unless_the_list_is_closed)
{
    text_list open;
    EXPECT_TRUE(open.logic.valid(QStringLiteral("XY")).accepted);
    EXPECT_EQ(open.field, QVariant(QStringLiteral("XY")));

    text_list closed;
    closed.logic.closed_list = true;
    const auto answer = closed.logic.valid(QStringLiteral("XY"));
    EXPECT_FALSE(answer.accepted);
    EXPECT_TRUE(answer.error.contains(QStringLiteral("XY")));
    EXPECT_EQ(closed.field, QVariant(QStringLiteral("13")));
    // A stored code that the list lacks may stay as it is.
    closed.field = QStringLiteral("77");
    closed.logic.refresh();
    EXPECT_TRUE(closed.logic.valid(QStringLiteral("77")).accepted);
    EXPECT_EQ(closed.field, QVariant(QStringLiteral("77")));
}

TEST(code_list_logic, numeric_list_writes_numbers_and_finds_padded_codes)
{
    QVariant field = 5;
    codelist_logic l;
    l.init({row("Első", "1", true), row("Ötödik", "5", true), row("Tizenötödik", "15", true)});
    l.forrasvaltozo = {[&] { return field; }, [&](const QVariant& v) { field = v; }};
    EXPECT_EQ(l.a_listitems()[1].itemcode, QStringLiteral("         5"));
    EXPECT_EQ(l.selecteditemcode(), QVariant(1.0));  // the first entry's number

    l.refresh();
    EXPECT_EQ(l.display(), QStringLiteral("Ötödik"));
    EXPECT_TRUE(l.valid(QStringLiteral("Tizen")).accepted);
    EXPECT_EQ(field.toDouble(), 15.0);
    EXPECT_TRUE(l.valid(QString()).accepted);
    EXPECT_EQ(field, QVariant(0.0));
}

TEST(code_list_logic, an_empty_list_has_one_empty_entry)
{
    QVariant field = QStringLiteral("X");
    codelist_logic l;
    l.init({});
    l.forrasvaltozo = {[&] { return field; }, [&](const QVariant& v) { field = v; }};
    EXPECT_EQ(l.a_listitems_size(), 1);
    EXPECT_EQ(l.selecteditemcode(), QVariant(QString()));
    EXPECT_TRUE(l.valid(QString()).accepted);
    EXPECT_EQ(field, QVariant(QString()));
}

}  // namespace
}  // namespace qaltin::geodesy
