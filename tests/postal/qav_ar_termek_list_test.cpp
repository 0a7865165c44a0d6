// The products of a provider: the delete cascade of one product with its bands, their km and
// zone prices and its extra services, all or nothing and leaving the database as it found it,
// and the product list, which shows every product of the provider in name order and deletes
// one after its question.

#include "qav_list_support.h"

#include "postal/prices/qav_ar_termek_list.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;
using qaltin::testing::status_log;

namespace {

struct products : qav_program {
    qint64 ceg1 = company(QStringLiteral("Első Posta Kft."), 1);
    qint64 ceg2 = company(QStringLiteral("Második Posta Zrt."), 2);
    // The zone has to follow the first provider, whose id it stores; the zone prices of all test
    // products refer to this one row.
    qint64 zone = put("zonadef", {{"id_ceg", ceg1}, {"zonadefnev", QStringLiteral("Magyarország")}, {"fixonlyhun", true}});

    // A product with its bands (each with two km rows and a zone row) and extra services.
    qint64 product(qint64 ceg, const QString& name, int bands, int extras, const QVariantMap& more = {}) const
    {
        QVariantMap row{{"id_ceg", ceg}, {"termeknev", name}, {"id_tercsop", 1}, {"kod_hsztip", "1"}, {"atfutido", 2}};
        // The extra values are laid over the defaults by key, so a caller can replace a column,
        // such as the group 1 by 4711, or add one that is not set here, such as the sizes.
        for (auto i = more.begin(); i != more.end(); ++i)
            row[i.key()] = i.value();
        const qint64 p = put("ar_termek", row);
        for (int b = 0; b < bands; ++b) {
            // A band brings four rows: itself, two km prices and one zone price. A product
            // therefore has 1 + extras + 4 * bands rows in the five tables.
            const qint64 band = put("ar_szolgar", {{"id_termek", p}, {"suly_tol", b * 1000}, {"suly_ig", b * 1000 + 1000}});
            put("ar_szolgar_km", {{"id_szolgar", band}, {"km_tol", 0}, {"km_ig", 100}, {"ar", 50}, {"kmartipus", 1}});
            put("ar_szolgar_km", {{"id_szolgar", band}, {"km_tol", 100}, {"km_ig", 200}, {"ar", 2}, {"kmartipus", 2}});
            put("ar_szolgar_zona", {{"id_szolgar", band}, {"id_zonadef", zone}, {"ar", 300}});
        }
        for (int e = 0; e < extras; ++e)
            put("ar_tobbletszolg", {{"id_termek", p}, {"id_tsztip", 1}, {"alapdij", 100}});
        return p;
    }
    // The product's rows in the five tables.
    qint64 rows_of(qint64 p) const
    {
        // Km and zone prices do not know their product and are reached through its bands. Once the
        // bands are gone this query finds nothing, even if prices were left behind, so a result of
        // 0 is not enough to prove a full delete; the tests add the orphan check or the count over
        // all rows.
        const QString bands = QStringLiteral("(SELECT szolgarid FROM ar_szolgar WHERE id_termek = ?)");
        return count(QStringLiteral("SELECT count(*) FROM ar_termek WHERE termekid = ?"), {p})
               + count(QStringLiteral("SELECT count(*) FROM ar_tobbletszolg WHERE id_termek = ?"), {p})
               + count(QStringLiteral("SELECT count(*) FROM ar_szolgar WHERE id_termek = ?"), {p})
               + count(QStringLiteral("SELECT count(*) FROM ar_szolgar_km WHERE id_szolgar IN ") + bands, {p})
               + count(QStringLiteral("SELECT count(*) FROM ar_szolgar_zona WHERE id_szolgar IN ") + bands, {p});
    }
    qint64 all_rows() const
    {
        // Whole tables are counted, so unlike the count for one product this one also sees rows
        // that have lost their parent.
        qint64 n = 0;
        for (const char* t : {"ar_termek", "ar_tobbletszolg", "ar_szolgar", "ar_szolgar_km", "ar_szolgar_zona"})
            n += count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t)));
        return n;
    }
};

TEST(c_del_ar_termek, deletes_the_product_with_its_rows_and_leaves_the_database_as_found)
{
    products t;
    const QString dir = t.qav_dir();
    const qint64 other = t.product(t.ceg1, QStringLiteral("Levél"), 2, 1);
    const qint64 other_rows = t.rows_of(other);
    // The routine gets a directory and not a connection. It has to work both when the program has
    // the database closed and when it has it open, and must leave it in that same state.
    for (bool open_before : {false, true}) {
        SCOPED_TRACE(open_before);
        const qint64 p = t.product(t.ceg1, QStringLiteral("Csomag"), 3, 2);
        // One product, two extra services and three bands with four rows each make 15. The ASSERT
        // guards the test itself: without these rows the 0 after the delete would mean nothing.
        ASSERT_EQ(t.rows_of(p), 1 + 2 + 3 * 4);
        if (open_before) {
            ASSERT_GE(dbc_qav_open(&t.ctx.radioenv), 0);
        }
        EXPECT_EQ(c_del_ar_termek(dir, int(p)), 1);
        EXPECT_EQ(qav_dbc_is_open(t.ctx.radioenv), open_before);
        EXPECT_EQ(t.rows_of(p), 0);
        EXPECT_EQ(t.rows_of(other), other_rows) << "another product stays whole";
        qaltin::testing::expect_no_orphans(t.db);
    }
    // The second pass left the database open, as it should, so the test closes it here.
    qav_dbc_close(t.ctx.radioenv);
    const qint64 before = t.all_rows();
    // The result is 1 here too, so a caller cannot conclude from it that a product existed.
    EXPECT_EQ(c_del_ar_termek(dir, 4711), 1) << "an unknown id deletes nothing";
    EXPECT_EQ(t.all_rows(), before);
}

TEST(c_del_ar_termek, refusals_and_failures_delete_nothing)
{
    products t;
    const QString dir = t.qav_dir();
    const qint64 p = t.product(t.ceg1, QStringLiteral("Csomag"), 3, 2);
    const qint64 before = t.all_rows();
    status_log status;
    // A missing id gives -1 and a directory without the database -2. Both are reported as status
    // texts, while a delete that fails half way brings up a message box.
    EXPECT_EQ(c_del_ar_termek(dir, 0), -1);
    EXPECT_EQ(c_del_ar_termek(dir + QStringLiteral("nincs/"), int(p)), -2);
    ASSERT_EQ(status.seen.size(), 2);
    EXPECT_EQ(status.seen[0], qMakePair(QStringLiteral("Nem adta meg a hívó a törlendő termék egyedi azonosítóját!"), true));
    // A failing write at each step keeps every row.
    for (const char* table : {"ar_tobbletszolg", "ar_szolgar_zona", "ar_szolgar_km", "ar_szolgar", "ar_termek"}) {
        SCOPED_TRACE(table);
        // The trigger blocks one table per pass, so the failure hits the cascade at a different
        // step each time. If the steps were not one transaction, the total would drop in the
        // passes where other tables had been emptied before the blocked one.
        ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'zárva'); END")
                                  .arg(QLatin1String(table))));
        ui::message_recorder rec;
        EXPECT_EQ(c_del_ar_termek(dir, int(p)), -5);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages().first().text.startsWith(
            QStringLiteral("A termék törlése nem sikerült, az adatbázisból semmi sem törlődött.")));
        EXPECT_EQ(t.all_rows(), before);
        // The trigger name is the same in every pass, so the next CREATE TRIGGER would fail if
        // this one stayed.
        ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TRIGGER t_fail")));
    }
    // A missing table is noticed before the delete starts and has its own result, -3, with the
    // table named in a status text.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TABLE ar_tobbletszolg")));
    ui::message_recorder rec;
    EXPECT_EQ(c_del_ar_termek(dir, int(p)), -3);
    ASSERT_EQ(rec.statuses().size(), 1);
    EXPECT_TRUE(rec.statuses()[0].startsWith(QStringLiteral("Sikertelen tábla nyitás miatt nem történt törlés!\r\n"
                                                            "A(z) ar_tobbletszolg tábla nem olvasható")))
        << rec.statuses()[0].toStdString();
    // The total over all five tables cannot be used any more, as one of them was dropped. The
    // product and its km prices, two for each of three bands, are counted instead.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_termek WHERE termekid = ?"), {p}), 1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_szolgar_km")), 6);
}

TEST(qav_ar_termek_list, every_product_of_the_provider_in_name_order)
{
    products t;
    // "Levél" is stored before "Csomag", so the order of the names differs from the order of the
    // ids and the list cannot pass by showing the rows as they were inserted.
    const qint64 b = t.product(t.ceg1, QStringLiteral("Levél"), 1, 0);
    // Its group, service and category rows are missing: it is listed all the same.
    const qint64 a = t.product(t.ceg1, QStringLiteral("Csomag"), 1, 0,
                               {{"id_tercsop", 4711}, {"id_szolgal", 4711}, {"kod_hsztip", "9"}, {"merkor_sz", 10},
                                {"merkor_h", 20}, {"merkor_m", 30}});
    t.product(t.ceg2, QStringLiteral("Idegen"), 1, 0);
    EXPECT_EQ(q_qav_ar_termek_fulllist(t.ctx.radioenv, t.ctx.cur_user, int(t.ceg1)), 2);
    qav_list list(qav_ar_termek_list_def(), t.ctx.radioenv, t.ctx.cur_user);
    // The list query takes the provider as a parameter, which has to be set before the list is
    // opened.
    list.binds() << int(t.ceg1);
    ASSERT_EQ(list.database_open(), 1);
    ASSERT_EQ(list.row_count(), 2);
    EXPECT_EQ(list.value_at(0, QStringLiteral("recordid")).toLongLong(), a);
    // A group that cannot be found shows as an empty text; the row itself must not disappear, or
    // the product could not be reached for editing or deleting.
    EXPECT_EQ(list.value_at(0, QStringLiteral("tercsopnev")).toString(), QString());
    EXPECT_EQ(list.value_at(0, QStringLiteral("merkor_h")).toInt(), 20);
    EXPECT_EQ(list.value_at(0, QStringLiteral("merkor_sz")).toInt(), 10);
    EXPECT_EQ(list.value_at(1, QStringLiteral("recordid")).toLongLong(), b);
    EXPECT_FALSE(list.value_at(1, QStringLiteral("tipus_arxml")).toString().isEmpty()) << "its category is there";

    // The delete asks first; no leaves the product, yes takes it with its rows.
    list.go_to_position(0);
    // No has to come before yes, because the yes removes the row that both passes work on. The
    // current row stays on it after the refused delete.
    for (const int answer : {ui::id_no, ui::id_yes}) {
        SCOPED_TRACE(answer);
        ui::message_recorder rec(answer);
        EXPECT_EQ(list.delete_currentrecord(), answer == ui::id_yes);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().first().text, QStringLiteral("Biztosan törölni szeretné ezt a terméket?"));
        EXPECT_EQ(t.rows_of(a) == 0, answer == ui::id_yes);
    }
    EXPECT_EQ(list.row_count(), 1);
    EXPECT_EQ(list.current_values().value(QStringLiteral("recordid")).toLongLong(), b) << "the next row is current";
    list.closewindow(false);
    qaltin::testing::expect_no_orphans(t.db);

    // A provider the companies lack, or none, opens no list.
    for (int cegid : {0, 4711}) {
        ui::message_recorder rec;
        // The empty answer tells the caller not to open the list, and the user gets one message.
        // For a known provider the answer is its name.
        EXPECT_FALSE(qav_ar_termek_list_prepare(t.ctx.radioenv, cegid));
        EXPECT_EQ(rec.messages().size(), 1);
    }
    EXPECT_EQ(qav_ar_termek_list_prepare(t.ctx.radioenv, int(t.ceg2)), QStringLiteral("Második Posta Zrt."));
}

}  // namespace
