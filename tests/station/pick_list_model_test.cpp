// The registry's pick list without its window: the type-ahead by text, number and date
// keys, the caller's filter, and the partner list's role filter.

#include "registry_test_env.h"

#include "station/picklists/partner_selection.h"
#include "station/picklists/pick_list_model.h"

#include "platform/db/database.h"

namespace qaltin::station::picklists {
namespace {

// Builds a model with one column, k, whose value is also the order value. Keys count from 1, so
// the row at index i answers with key i + 1. last_stored is the index of the row flagged as stored
// last; the default -1 equals no index and leaves every row unflagged.
pick_list_model model_of(key_kind kind, const QVariantList& keys, int last_stored = -1)
{
    QList<pick_entry> rows;
    for (int i = 0; i < keys.size(); ++i)
        rows.append({i + 1, keys.at(i), {{QStringLiteral("k"), keys.at(i)}}, i == last_stored});
    return pick_list_model({QStringLiteral("k")}, rows, kind);
}

// One state of the search box: typed is the whole text after the edit, not a single character.
struct keystroke {
    const char* typed;
    const char* box;  // what the box then holds
    int select_from;  // -1: nothing selected
    int row;          // the current row after it
    bool message;     // the miss message with the bell
};

TEST(pick_list_model, type_ahead_table)
{
    struct table_case {
        key_kind kind;
        QVariantList keys;
        std::vector<keystroke> strokes;
    };
    // The names stand in Hungarian order, where BÉTA comes before BETON. The match itself tells É
    // from E: B stops at BÉTA, but BE passes it and lands on BETON.
    const QVariantList names{QStringLiteral("ALFA"), QStringLiteral("BÉTA"), QStringLiteral("BETON"), QStringLiteral("GAMMA")};
    // A hit completes the box and selects from the end of the typed part, so the next key
    // overwrites the completion: 12 becomes 12.0000000 with the selection from 2. Numbers match by
    // value, so 1 misses although 12 begins with it. An unfinished date such as 2021.03 moves
    // nothing and gives no message; a full date that is not in the list is a miss.
    const std::vector<table_case> cases{
        {key_kind::text, names,
         {{"B", "BÉTA", 1, 1, false}, {"BE", "BETON", 2, 2, false}, {"BEX", "BEX", -1, 2, true}, {"", "ALFA", 0, 0, false},
          {"g", "GAMMA", 1, 3, false}}},
        {key_kind::number, {5, 12, 50},
         {{"12", "12.0000000", 2, 1, false}, {"1", "1", -1, 1, true}, {"5", "5.00000000", 1, 0, false}, {"50", "50.0000000", 2, 2, false}}},
        {key_kind::date, {QDate(2020, 1, 2), QDate(2021, 3, 4)},
         {{"2021.03", "2021.03", -1, 0, false}, {"2021.03.04", "2021.03.04", 10, 1, false}, {"2019.01.01", "2019.01.01", -1, 1, true}}},
    };
    for (const table_case& c : cases) {
        // The strokes of a case share one model, so the row expected after a miss is the one the
        // stroke before it left: BEX stays on row 2, where BE had gone.
        pick_list_model m = model_of(c.kind, c.keys);
        m.open(QString());
        for (const keystroke& k : c.strokes) {
            SCOPED_TRACE(k.typed);
            // A recorder for each stroke keeps the message of an earlier miss out of this check.
            ui::message_recorder rec;
            const typed_text out = m.type(QString::fromUtf8(k.typed));
            EXPECT_EQ(out.text, QString::fromUtf8(k.box));
            EXPECT_EQ(out.select_from, k.select_from);
            EXPECT_EQ(m.current(), k.row);
            EXPECT_EQ(rec.statuses().contains(msg_prefix_not_found), k.message);
        }
    }
}

TEST(pick_list_model, a_miss_on_the_last_stored_row_goes_to_the_last_row_in_order_silently)
{
    // Row 0 carries the flag and is current after opening on A. The miss then moves to index 2
    // without a message, where an unflagged row would stay current and report the miss.
    pick_list_model m = model_of(key_kind::text, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 0);
    m.open(QStringLiteral("A"));
    ui::message_recorder rec;
    m.type(QStringLiteral("X"));
    EXPECT_EQ(m.current(), 2);
    EXPECT_TRUE(rec.statuses().isEmpty());
}

TEST(pick_list_model, opening_seeks_the_callers_value_and_ok_answers_the_key)
{
    pick_list_model m = model_of(key_kind::text, {QStringLiteral("A"), QStringLiteral("B")});
    // Opening answers the text it found. With no match it answers an empty string and starts on
    // the first row, as Z shows below.
    EXPECT_EQ(m.open(QStringLiteral("B")), QStringLiteral("B"));
    EXPECT_EQ(m.ok(), 2);
    EXPECT_EQ(m.open(QStringLiteral("Z")), QString());
    EXPECT_EQ(m.current(), 0);
    // A filter hides rows from the list, the seek and the answer.
    m.set_filter([](const QVariantMap& r) { return r.value(QStringLiteral("k")) != QStringLiteral("A"); });
    // B is now the only row, at index 0 but still with key 2. Opening on the hidden A finds
    // nothing and falls back to B, hence the answer 2; with no rows left the answer is -1.
    EXPECT_EQ(m.count(), 1);
    EXPECT_EQ(m.open(QStringLiteral("A")), QString());
    EXPECT_EQ(m.ok(), 2);
    m.set_filter([](const QVariantMap&) { return false; });
    EXPECT_EQ(m.ok(), -1);
}

TEST(pick_list_model, reads_the_table_in_order_with_the_key_kind_of_the_order_field)
{
    testing::temp_dir dir;
    auto db = db::database::open(dir.file(QStringLiteral("t.db")));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE partner (partnerid INTEGER, nev CHAR(20), tip_tervezo LOGICAL, tip_bekuldo LOGICAL)")));
    for (const auto& [id, nev, terv, bek] : {std::tuple{1, "Cé", 1, 0}, std::tuple{2, "Alfa", 0, 1}, std::tuple{3, "Bé", 0, 0}})
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO partner VALUES (?, ?, ?, ?)"), {id, QString::fromUtf8(nev), terv, bek}));
    pick_request request;
    request.db = &*db;
    request.table = QStringLiteral("partner");
    request.key_field = QStringLiteral("partnerid");
    request.order_field = QStringLiteral("nev");
    auto m = read_pick_model(request);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m->kind(), key_kind::text);
    // The request names no shown fields, and the model then has every column of the table.
    EXPECT_EQ(m->columns(), (QStringList{"partnerid", "nev", "tip_tervezo", "tip_bekuldo"}));
    // Ordered by name the rows are Alfa, Bé, Cé, which are the keys 2, 3, 1.
    EXPECT_EQ(m->row(0).key, 2);
    request.order_field = QStringLiteral("partnerid");
    EXPECT_EQ(read_pick_model(request)->kind(), key_kind::number);

    // The role filter: designer only, no flag (every partner), either of two roles.
    const auto keys_with = [&](const QVariantMap& roles, const QStringList& ticked = {}) {
        // The number check above left order_field on partnerid, and the lambda works on that same
        // request, so the name order has to be set again before reading.
        request.order_field = QStringLiteral("nev");
        auto model = read_pick_model(request);
        // The ticks come from the caller's row first; those in ticked are added on top, as if set
        // by hand.
        QHash<QString, bool> ticks = preset_role_ticks(roles);
        for (const QString& t : ticked)
            ticks[t] = true;
        model->set_filter(role_filter(ticks));
        QList<qint64> keys;
        for (int i = 0; i < model->count(); ++i)
            keys << model->row(i).key;
        return keys;
    };
    const QVariantMap blank{{QStringLiteral("nev"), QString()}};
    QVariantMap designer = blank;
    designer.insert(QStringLiteral("tip_tervezo"), true);
    // Only partner 1 has tip_tervezo. Two ticked roles are joined by or, so the last of these
    // checks finds 2 and 1 and drops partner 3, which has neither.
    EXPECT_EQ(keys_with(designer), (QList<qint64>{1}));
    EXPECT_EQ(keys_with(blank), (QList<qint64>{2, 3, 1}));
    EXPECT_EQ(keys_with(blank, {QStringLiteral("tip_tervezo"), QStringLiteral("tip_bekuldo")}), (QList<qint64>{2, 1}));
    // The hidden officer tick is counted too.
    EXPECT_FALSE(partner_role_ticks().at(4).shown);
    EXPECT_EQ(partner_role_ticks().at(4).field, QStringLiteral("tip_ugyintezo"));

    request.table = QStringLiteral("nincs");
    EXPECT_FALSE(read_pick_model(request).ok());
}

TEST(partner_selection, header_clicks_cycle_the_sort_and_mark_the_sorted_column)
{
    // The id is the last of six columns, padded to ten characters so that 7 sorts before 12 even
    // as text.
    const auto row = [](const char* nev, const char* kod, const char* ado, qint64 id) {
        return QStringList{QString::fromUtf8(nev), QString::fromLatin1(kod), QString::fromLatin1(ado), {}, {},
                           QString::number(id).rightJustified(10, u' ')};
    };
    partner_selection sel({row("Alfa", "000002", "222", 7), row("Béta", "000003", "111", 12), row("Cé", "000001", "333", 5)});
    struct click {
        int section;
        QStringList captions;  // P.kód and Adószám after the click
        QList<qint64> order;
    };
    // The first click on a column sorts it upwards (+), the second downwards (-), and a click on
    // another column starts upwards there and clears the old mark. By Adószám 111, 222, 333 the
    // ids are 12, 7, 5.
    const click clicks[] = {
        {2, {"P.kód", "Adószám+"}, {12, 7, 5}},
        {2, {"P.kód", "Adószám-"}, {5, 7, 12}},
        {1, {"P.kód+", "Adószám"}, {5, 7, 12}},
    };
    // All clicks go to one object, because each result depends on the sort left by the click
    // before.
    for (const click& c : clicks) {
        sel.header_clicked(c.section);
        EXPECT_EQ((QStringList{sel.caption(1), sel.caption(2)}), c.captions);
        EXPECT_EQ(sel.colour(c.section), sorted_header_colour);
        EXPECT_EQ(sel.colour(0), header_colour);
        QList<qint64> ids;
        for (int i = 0; i < sel.count(); ++i) {
            sel.set_current(i);
            ids << sel.ok();
        }
        EXPECT_EQ(ids, c.order);
    }
    // The search box seeks on the sorted column; the id comes back as a number.
    EXPECT_TRUE(sel.seek(QStringLiteral("000003")));
    // The last click sorted on P.kód, so 000003 finds partner 12. The miss on 9 below leaves that
    // row current.
    EXPECT_EQ(sel.ok(), 12);
    EXPECT_FALSE(sel.seek(QStringLiteral("9")));
    EXPECT_EQ(sel.ok(), 12);
    ui::message_recorder rec;
    // Column 7 lies beyond the six columns: the call answers -1 with a message, and the sort on
    // P.kód stays.
    EXPECT_EQ(sel.grid_setindex(7), -1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem lehet beállítani az oszlopot indexnek, mert túl nagy a sorszáma!")));
    EXPECT_EQ(sel.caption(1), QStringLiteral("P.kód+"));
    // With no rows the answer is 0, unlike the -1 of pick_list_model.
    EXPECT_EQ(partner_selection({}).ok(), 0);
}

}  // namespace
}  // namespace qaltin::station::picklists
