// The rows of the plain pick list: the shown fields joined, in the list's order, and the
// search that starts the list on a row.

#include "registry_test_env.h"

#include "common/hungarian_words.h"
#include "station/picklists/pick_list_model.h"

#include "station/registers/register_frame.h"

#include "platform/db/database.h"

namespace qaltin::station {
namespace {

TEST(pick_rows, follow_the_order_field_then_the_key_and_search_ignores_case)
{
    testing::temp_dir dir;
    auto db = db::database::open(dir.file(QStringLiteral("t.db")));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE partner (partnerid INTEGER, kod TEXT, nev TEXT)")));
    // Partners 3 and 2 share the code B and are stored with 3 first, so the expected order 1, 2, 3
    // needs the key to decide between equal codes.
    for (const auto& [id, kod, nev] : {std::tuple{3, "B", "Beta"}, std::tuple{1, "A", "alfa"}, std::tuple{2, "B", "Béta"}})
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO partner VALUES (?, ?, ?)"),
                             {id, QString::fromLatin1(kod), QString::fromUtf8(nev)}));
    pick_request request;
    request.db = &*db;
    request.table = QStringLiteral("partner");
    request.key_field = QStringLiteral("partnerid");
    request.order_field = QStringLiteral("kod");
    // The shown fields are joined with nothing between them, in this order: B and Béta give BBéta.
    request.shown = {QStringLiteral("kod"), QStringLiteral("nev")};
    const auto rows = read_pick_rows(request);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 3);
    EXPECT_EQ(rows->at(0).key, 1);
    EXPECT_EQ(rows->at(1).key, 2);
    EXPECT_EQ(rows->at(2).key, 3);
    EXPECT_EQ(rows->at(1).text(), QStringLiteral("BBéta"));
    // The rows read Aalfa, BBéta, BBeta. The search takes the first row that begins with the text
    // and ignores case but not accents: bbe passes BBéta and finds row 2. No match gives -1.
    EXPECT_EQ(find_pick_row(*rows, QStringLiteral("aAL")), 0);
    EXPECT_EQ(find_pick_row(*rows, QStringLiteral("bbé")), 1);
    EXPECT_EQ(find_pick_row(*rows, QStringLiteral("bbe")), 2);
    EXPECT_EQ(find_pick_row(*rows, QStringLiteral("C")), -1);

    request.table = QStringLiteral("nincs");
    // A missing table, and below it a null database, come back as failures, not as an empty list.
    EXPECT_FALSE(read_pick_rows(request).ok());
    request.db = nullptr;
    EXPECT_FALSE(read_pick_rows(request).ok());
}

// Both kinds of pick list read their rows in Hungarian alphabetical order, names stored in
// another order.
TEST(pick_rows, both_pick_lists_read_names_in_hungarian_alphabetical_order)
{
    testing::temp_dir dir;
    auto db = db::database::open(dir.file(QStringLiteral("t.db")));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE partner (partnerid INTEGER, nev TEXT)")));
    // The shared helper gives the names in their stored order, and hungarian_sorted_names gives
    // the order expected of both lists.
    const QStringList stored = testing::hungarian_names_as_stored();
    // The ids follow the stored order, so a list that fell back to the key would show the names as
    // stored and fail.
    for (int i = 0; i < stored.size(); ++i)
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO partner VALUES (?, ?)"), {i + 1, stored[i]}));
    pick_request request;
    request.db = &*db;
    request.table = QStringLiteral("partner");
    request.key_field = QStringLiteral("partnerid");
    request.order_field = QStringLiteral("nev");
    request.shown = {QStringLiteral("nev")};
    const auto rows = read_pick_rows(request);
    ASSERT_TRUE(rows.ok());
    QStringList plain;
    // Only nev is shown, so the joined text is the bare name and compares directly.
    for (const pick_list_row& r : *rows)
        plain << r.text();
    EXPECT_EQ(plain, testing::hungarian_sorted_names()) << "the plain pick list";

    // The same request goes to the other reader; its order_value holds the name that text() gave
    // above.
    const auto model = picklists::read_pick_model(request);
    ASSERT_TRUE(model.ok());
    QStringList registry;
    for (int i = 0; i < model->count(); ++i)
        registry << model->row(i).order_value.toString();
    EXPECT_EQ(registry, testing::hungarian_sorted_names()) << "the registry's pick list";
}

}  // namespace
}  // namespace qaltin::station
