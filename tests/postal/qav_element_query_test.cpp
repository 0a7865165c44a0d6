// The element list queries over every member: the rows of the provider's headers of one
// type and category, a header without elements as one row of nulls, an element without
// address, two headers, and the work-table names cut to ten characters.

#include "qav_list_support.h"

#include "postal/lists/qav_element_query.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;

namespace {

// Both providers are inserted by the member initialisers, so their ids exist before a test calls a
// helper. The helpers write rows straight into the tables, past the program's own save, and hand
// back the id that the next helper links to.
struct network : qav_program {
    qint64 ceg = company(QStringLiteral("Első Posta Kft."), 1);
    qint64 other = company(QStringLiteral("Második Posta Zrt."), 2);

    qint64 header(qint64 cegid, const char* category, const QString& code) const
    {
        return put("halozat", {{"id_ceg", cegid}, {"kod_hsztip", category}, {"kod_heltip", code}});
    }
    // The county is looked up instead of fixed, because id_megye has to name an existing row for
    // the county, region and country columns to be filled. A call adds a new postcode row as well
    // as a new address.
    qint64 address(const char* postcode) const
    {
        const qint64 megye = count(QStringLiteral("SELECT min(megyeid) FROM megye"));
        const qint64 pc = put("irszam", {{"irszam", postcode}, {"varos", QStringLiteral("Tesztfalva")}, {"id_megye", megye}, {"id_orszag", 2000}});
        return put("cim", {{"id_irszam", pc}, {"uhsz", QStringLiteral("Fő utca 1.")}, {"koordtip", 1}, {"eov_x", 240000}, {"eov_y", 650000}});
    }
    // The member's columns carry the cut work-table names, while the insert needs the table's full
    // field names: "id_allando" in the list means the table has "id_allandohely". A cim of 0
    // stands for an element without address.
    qint64 element(const qav_element_member& m, qint64 halozat, qint64 cim) const
    {
        QVariantMap v{{"id_halozat", halozat}, {"id_cim", cim}};
        if (m.columns.contains(QStringLiteral("id_allando")))
            v.insert(QStringLiteral("id_allandohely"), 77);
        if (m.columns.contains(QStringLiteral("kiszolgcim")))
            v.insert(QStringLiteral("kiszolgcimdb"), 5);
        if (m.columns.contains(QStringLiteral("feldolgoza")))
            v.insert(QStringLiteral("feldolgozas"), true);
        return qaltin::testing::qav_put(db, cat, m.table, v);
    }
    // A failed query gives -1, which none of the expected counts equals, so an SQL error cannot
    // pass for "no rows". The table name is filled in before the condition is appended, so the
    // condition's text is left alone.
    static qint64 work_count(const qav_list& list, const qav_element_member& m, const QString& where, const QVariantList& binds = {})
    {
        auto q = list.work().exec(QStringLiteral("SELECT count(*) FROM %1 WHERE ").arg(m.work_table) + where, binds);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    // Rows of the work table whose element, address and location columns all hold null.
    static qint64 nulls(const qav_list& list, const qav_element_member& m)
    {
        // The question is put in SQL because a null and an empty text look the same once converted
        // with toString. The provider's name must be there, so the row is known to come from a
        // header.
        return work_count(list, m,
                          QStringLiteral("recordid IS NULL AND id_cim IS NULL AND irszam IS NULL AND megyenev IS NULL "
                                         "AND regionev IS NULL AND orszagnev IS NULL AND cegnev IS NOT NULL"));
    }
    // The binds follow the query's order of provider, category and type, and have to be in place
    // before database_open. The key on irszam gives the order that the row numbers in the test
    // rely on.
    std::unique_ptr<qav_list> run(const qav_element_member& m, const char* category = "1")
    {
        qav_list_def def;
        def.window_name = m.list_window;
        EXPECT_TRUE(qav_element_query_def(m, def)) << m.query.toStdString();
        def.open_way = qav_open_way::query_only;
        def.initial_key = {{QStringLiteral("irszam"), 0}};
        auto list = std::make_unique<qav_list>(def, ctx.radioenv, ctx.cur_user);
        list->binds() << int(ceg) << QString::fromLatin1(category) << m.code;
        EXPECT_EQ(list->database_open(), 1) << m.query.toStdString();
        return list;
    }
};

TEST(qav_element_query, every_member_over_its_headers)
{
    for (const qav_element_member& m : qav_element_members()) {
        SCOPED_TRACE(m.query.toStdString());
        // A fixture of its own for each member, so its provider starts without headers and the
        // first count can be 0.
        network t;
        // No header of the type and category: nothing, while another provider's header and
        // another category's header are there.
        const qint64 foreign = t.header(t.other, "1", m.code);
        t.element(m, foreign, t.address("1111"));
        t.header(t.ceg, "2", m.code);
        EXPECT_EQ(q_qav_element_fulllist(t.ctx.radioenv, t.ctx.cur_user, m, int(t.ceg), QStringLiteral("1")), 0);

        // A header without elements: one row whose element and address columns are null.
        const qint64 h1 = t.header(t.ceg, "1", m.code);
        {
            // The list lives in its own block and is gone before the second run opens the same
            // member's work table again.
            auto list = t.run(m);
            ASSERT_EQ(list->row_count(), 1);
            EXPECT_EQ(t.nulls(*list, m), 1);
            EXPECT_EQ(list->value_at(0, QStringLiteral("cegnev")).toString(), QStringLiteral("Első Posta Kft."));
            EXPECT_EQ(list->value_at(0, QStringLiteral("tipus")).toString(), QStringLiteral("Egyetemes postai szolgáltatás"));
            EXPECT_EQ(list->value_at(0, QStringLiteral("kod_heltip")).toString(), m.code);
            EXPECT_FALSE(list->value_at(0, QStringLiteral("halelem")).toString().isEmpty());
            EXPECT_EQ(list->value_at(0, QStringLiteral("id_ceg")).toLongLong(), t.ceg);
        }

        // An element with its address in that header, one without address in a second header.
        const qint64 e1 = t.element(m, h1, t.address("6720"));
        const qint64 h2 = t.header(t.ceg, "1", m.code);
        const qint64 e2 = t.element(m, h2, 0);
        auto list = t.run(m);
        // The first header now has an element and no longer yields its row of nulls, so two
        // headers with one element each make two rows, not three.
        ASSERT_EQ(list->row_count(), 2);
        QStringList names;
        for (const db::field_def& f : list->fields())
            names << f.name;
        // The comparison covers the order of the columns as well as their names.
        EXPECT_EQ(names, m.columns);
        // Postcode order, the missing address first.
        EXPECT_EQ(list->value_at(0, QStringLiteral("recordid")).toLongLong(), e2);
        // An empty text equals QString() in Qt, so this alone does not prove a null; the count on
        // the work table below does.
        EXPECT_EQ(list->value_at(0, QStringLiteral("irszam")).toString(), QString());
        // The element without address has its recordid, so it is not counted as a row of a header
        // without elements.
        EXPECT_EQ(t.nulls(*list, m), 0);
        EXPECT_EQ((t.work_count(*list, m, QStringLiteral("irszam IS NULL AND orszagnev IS NULL AND megyenev IS NULL AND recordid = ?"), QVariantList{e2})), 1);
        EXPECT_EQ(list->value_at(0, QStringLiteral("id_halozat")).toLongLong(), h2);
        EXPECT_EQ(list->value_at(1, QStringLiteral("recordid")).toLongLong(), e1);
        EXPECT_EQ(list->value_at(1, QStringLiteral("irszam")).toString(), QStringLiteral("6720"));
        EXPECT_EQ(list->value_at(1, QStringLiteral("varos")).toString(), QStringLiteral("Tesztfalva"));
        EXPECT_EQ(list->value_at(1, QStringLiteral("uhsz")).toString(), QStringLiteral("Fő utca 1."));
        EXPECT_FALSE(list->value_at(1, QStringLiteral("megyenev")).toString().isEmpty());
        EXPECT_FALSE(list->value_at(1, QStringLiteral("regionev")).toString().isEmpty());
        EXPECT_FALSE(list->value_at(1, QStringLiteral("orszagnev")).toString().isEmpty());
        if (m.columns.contains(QStringLiteral("eov_x"))) {
            EXPECT_DOUBLE_EQ(list->value_at(1, QStringLiteral("eov_x")).toDouble(), 240000.0);
        }
        // The cut names hold their long fields.
        if (m.columns.contains(QStringLiteral("id_allando"))) {
            EXPECT_EQ(list->value_at(1, QStringLiteral("id_allando")).toInt(), 77);
        }
        if (m.columns.contains(QStringLiteral("kiszolgcim"))) {
            EXPECT_EQ(list->value_at(1, QStringLiteral("kiszolgcim")).toInt(), 5);
        }
        if (m.columns.contains(QStringLiteral("feldolgoza"))) {
            EXPECT_TRUE(list->value_at(1, QStringLiteral("feldolgoza")).toBool());
        }
        list->closewindow(false);
        // The count function is asked after the list window has closed, and must find the same two
        // rows that the list showed.
        EXPECT_EQ(q_qav_element_fulllist(t.ctx.radioenv, t.ctx.cur_user, m, int(t.ceg), QStringLiteral("1")), 2);
    }
}

TEST(qav_element_query, members_and_their_names)
{
    // The fixed size also guards the loops over the members: with an empty list they would pass
    // without checking anything.
    ASSERT_EQ(qav_element_members().size(), 7);
    const qav_element_member* m = qav_element_member_of(QStringLiteral("7"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->query, QStringLiteral("q_qav_hal_csomagautomata_fulllist"));
    EXPECT_EQ(m->work_table, QStringLiteral("ew_hcsomautlist"));
    EXPECT_EQ(m->list_window, QStringLiteral("qav_hal_csomagautomata_list"));
    EXPECT_EQ(qav_element_member_of(QStringLiteral("X")), nullptr);
    // For example "kiszolgcimdb" has 12 characters and becomes "kiszolgcim" with 10, "feldolgozas"
    // has 11 and becomes "feldolgoza".
    for (const qav_element_member& e : qav_element_members())
        for (const QString& c : e.columns)
            EXPECT_LE(c.size(), 10) << c.toStdString();
}

}  // namespace
