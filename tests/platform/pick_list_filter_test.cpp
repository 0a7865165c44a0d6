// The caller's filter of a pick list: the plain list shows and seeks only the rows it lets
// through, and a filter sees each row's key and shown fields by name.

#include "common/test_support.h"

#include "platform/db/database.h"
#include "platform/db/pick_rows.h"

#include <gtest/gtest.h>

using namespace qaltin;

TEST(pick_list_filter, leaves_out_the_rows_it_refuses_and_the_search_never_lands_on_them)
{
    qaltin::testing::temp_dir dir;
    auto db = db::database::open(dir.file(QStringLiteral("t.db")));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE qub_partner (partnerid INTEGER, nev TEXT)")));
    for (const auto& [id, nev] : {std::pair{1, "Béta"}, std::pair{2, "Alfa"}, std::pair{3, "Gamma"}})
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO qub_partner VALUES (?, ?)"), {id, QString::fromUtf8(nev)}));
    db::pick_request request;
    request.db = &*db;
    request.table = QStringLiteral("qub_partner");
    request.key_field = QStringLiteral("partnerid");
    request.order_field = QStringLiteral("nev");
    request.shown = {QStringLiteral("nev")};
    QStringList seen;
    request.filter = [&seen](const QVariantMap& row) {
        seen << row.value(QStringLiteral("nev")).toString();
        return row.value(QStringLiteral("partnerid")).toLongLong() != 1;
    };
    const auto rows = db::read_pick_rows(request);
    ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->at(0).key, 2);
    EXPECT_EQ(rows->at(1).key, 3);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Alfa"), QStringLiteral("Béta"), QStringLiteral("Gamma")}));
    // The search never lands on a refused row.
    EXPECT_EQ(db::find_pick_row(*rows, QStringLiteral("Alfa")), 0);
    EXPECT_EQ(db::find_pick_row(*rows, QStringLiteral("Béta")), -1);
}
