// The tabular editor's rules: the start station, the seven current rows kept in step by
// moves in the network, partner, station and cell grids, the station restriction, and the
// writes it refuses.

#include "registry_test_env.h"

#include "station/picklists/quickedit.h"

#include <functional>

namespace qaltin::station::picklists {
namespace {

class quickedit_env : public testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        ASSERT_TRUE(session.open(ctx.radioenv));
        const auto put = [&](const char* table, QVariantMap v) { return *session.db().insert(session.def(QString::fromLatin1(table)), v); };
        owner = put("partner", {{QStringLiteral("partnerkod"), QStringLiteral("000001")}});
        other = put("partner", {{QStringLiteral("partnerkod"), QStringLiteral("000002")}});
        ant = put("antenna", {{QStringLiteral("nev"), QStringLiteral("A")}});
        ber = put("berendezes", {{QStringLiteral("tipus"), QStringLiteral("T")}});
        net1 = put("halozat", {{QStringLiteral("halozatkod"), QStringLiteral("000001")}, {QStringLiteral("pid_tulaj"), owner}});
        net2 = put("halozat", {{QStringLiteral("halozatkod"), QStringLiteral("000002")}, {QStringLiteral("pid_tulaj"), owner}});
        site_b = put("site", {{QStringLiteral("halozatid"), net1}, {QStringLiteral("allomaskod"), QStringLiteral("0002")}});
        site_a = put("site", {{QStringLiteral("halozatid"), net1}, {QStringLiteral("allomaskod"), QStringLiteral("0001")},
                              {QStringLiteral("berid"), ber}});
        cell = put("cella", {{QStringLiteral("siteid"), site_a}, {QStringLiteral("antid"), ant}});
        freq = put("frekvencia", {{QStringLiteral("cellaid"), cell}, {QStringLiteral("afr"), 450.0}});
        rec.clear();
    }
    void TearDown() override
    {
        session.close();
        registry_env::TearDown();
    }
    registry_session session{QStringLiteral("qe_")};
    shell::dolgozo q_worker;
    qint64 owner = 0, other = 0, ant = 0, ber = 0, net1 = 0, net2 = 0, site_a = 0, site_b = 0, cell = 0, freq = 0;
};

TEST_F(quickedit_env, moves_keep_the_seven_tables_in_step)
{
    quickedit q(session, 9999);  // no such station: the last stored one
    EXPECT_EQ(q.keys(), (quickedit_keys{net1, owner, site_a, ber, cell, ant, freq}));
    EXPECT_EQ(q.id_halozat(), net1);

    struct move {
        const char* grid;
        qint64 key;
        bool restricted;
        quickedit_keys after;
        bool nothing_to_do = false;
    };
    const std::vector<move> moves{
        {"halozat", net1, true, {net1, owner, site_a, ber, cell, ant, freq}, true},
        {"halozat", net2, true, {net2, owner, 0, 0, 0, 0, 0}},  // a network without stations
        {"halozat", net1, true, {net1, owner, site_a, ber, cell, ant, freq}},
        {"site", site_b, true, {net1, owner, site_b, 0, 0, 0, 0}},
        {"cella", cell, true, {net1, owner, site_a, ber, cell, ant, freq}},
        {"partner", other, true, {0, other, 0, 0, 0, 0, 0}},  // a partner without networks
        {"partner", owner, true, {net1, owner, site_a, ber, cell, ant, freq}},
    };
    for (const move& m : moves) {
        SCOPED_TRACE(std::string(m.grid) + " " + std::to_string(m.key));
        rec.clear();
        q.set_restricted(m.restricted);
        const QString grid = QString::fromLatin1(m.grid);
        if (grid == u"halozat")
            q.move_network(m.key);
        else if (grid == u"partner")
            q.move_partner(m.key);
        else if (grid == u"site")
            q.move_station(m.key);
        else
            q.move_cell(m.key);
        EXPECT_EQ(q.keys(), m.after);
        EXPECT_EQ(rec.statuses().contains(msg_no_network_change), m.nothing_to_do);
    }
    // The restriction lists the recorded network's stations only, by station code.
    const auto stations = [&q] {
        auto keys = q.rows(QStringLiteral("site"));
        EXPECT_TRUE(keys.ok()) << keys.error().toStdString();
        return keys ? *keys : QList<qint64>{};
    };
    EXPECT_EQ(stations(), (QList<qint64>{site_a, site_b}));
    q.move_network(net2);
    EXPECT_TRUE(stations().isEmpty());
    q.set_restricted(false);
    EXPECT_EQ(stations().size(), 2);
}

TEST_F(quickedit_env, writes_need_the_right_a_free_column_and_an_existing_reference)
{
    quickedit q(session, site_a);
    shell::dolgozo reader;
    reader.jog = 1;
    q.set_worker(reader);
    EXPECT_FALSE(q.may_write());
    EXPECT_FALSE(q.write(QStringLiteral("site"), site_a, QStringLiteral("allomasnev"), QStringLiteral("X")));
    shell::dolgozo writer;
    writer.jog = 2;
    q.set_worker(writer);
    struct edit {
        const char* table;
        qint64 key;
        const char* field;
        QVariant value;
        bool written;
    };
    const std::vector<edit> edits{
        {"partner", owner, "partnerid", 77, false},
        {"cella", cell, "cellaid", 77, false},
        {"site", site_a, "halozatid", net2, false},
        {"frekvencia", freq, "cellaid", 5, false},
        {"cella", cell, "antid", 999, false},
        {"cella", cell, "siteid", 0, false},
        {"halozat", net1, "pid_fizeto", 999, false},
        {"site", site_a, "berid", 999, false},
        {"site", site_a, "allomasnev", QString(200, u'x'), false},  // wider than the field
        {"cella", cell, "siteid", site_b, true},
        {"halozat", net1, "pid_fizeto", other, true},
        {"site", site_a, "allomasnev", QStringLiteral("Új név"), true},
    };
    for (const edit& e : edits) {
        SCOPED_TRACE(e.field);
        const QString table = QString::fromLatin1(e.table), field = QString::fromLatin1(e.field);
        const QString key = table == u"partner" ? QStringLiteral("partnerid") : table == u"cella" ? QStringLiteral("cellaid")
                            : table == u"site"  ? QStringLiteral("siteid") : table == u"halozat" ? QStringLiteral("halozatid")
                                                                                                  : QStringLiteral("frid");
        const QVariant before = (*session.read_row(table, key, e.key))->value(field);
        EXPECT_EQ(q.write(table, e.key, field, e.value), e.written);
        const QVariant after = (*session.read_row(table, key, e.key))->value(field);
        if (e.written)
            EXPECT_EQ(after.toString(), e.value.toString());
        else
            EXPECT_EQ(after, before);
    }
    EXPECT_TRUE(q.changed());
}

TEST_F(quickedit_env, a_grid_s_rows_are_stored_rows_by_key_and_an_unreadable_table_is_named)
{
    quickedit q(session, site_a);
    auto stored = q.stored_rows(QStringLiteral("site"));
    ASSERT_TRUE(stored.ok()) << stored.error().toStdString();
    EXPECT_EQ(stored->size(), 2);
    EXPECT_EQ(stored->value(site_b).value(QStringLiteral("allomaskod")).toString(), QStringLiteral("0002"));
    // Another program renamed the table: neither the keys nor the rows are an empty grid.
    ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE antenna RENAME TO antenna_old")));
    const auto keys = q.rows(QStringLiteral("antenna"));
    ASSERT_FALSE(keys.ok());
    EXPECT_TRUE(keys.error().startsWith(QStringLiteral("A(z) antenna tábla nem olvasható: "))) << keys.error().toStdString();
    const auto rows = q.stored_rows(QStringLiteral("antenna"));
    ASSERT_FALSE(rows.ok());
    EXPECT_TRUE(rows.error().startsWith(QStringLiteral("A(z) antenna tábla nem olvasható: "))) << rows.error().toStdString();
    EXPECT_TRUE(q.stored_rows(QStringLiteral("site")).ok());
}

// A table that cannot be read in the middle of a move (renamed by another program) is no
// empty table: every current row stays as it was, and the message names the table; a
// reference that cannot be checked is not written.
TEST_F(quickedit_env, a_move_or_a_check_that_cannot_read_its_table_changes_nothing)
{
    q_worker.jog = 63;
    const struct {
        const char* table;
        const char* step;
        std::function<bool(quickedit&)> run;
    } cases[] = {
        {"cella", "station", [&](quickedit& q) { return q.move_station(site_b); }},
        {"frekvencia", "cell", [&](quickedit& q) { return q.move_cell(cell); }},
        {"halozat", "partner", [&](quickedit& q) { return q.move_partner(other); }},
        {"partner", "reference", [&](quickedit& q) { return q.write(QStringLiteral("halozat"), net1, QStringLiteral("pid_tulaj"), other); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + ", " + c.step);
        const QString table = QString::fromLatin1(c.table);
        quickedit q(session, site_a);
        q.set_worker(q_worker);
        const quickedit_keys before = q.keys();
        ASSERT_EQ(before, (quickedit_keys{net1, owner, site_a, ber, cell, ant, freq}));
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_el").arg(table)));
        rec.clear();
        EXPECT_FALSE(c.run(q));
        EXPECT_TRUE(rec.saw(QStringLiteral("A(z) %1 tábla nem olvasható").arg(table))) << "no message names the table";
        EXPECT_EQ(q.keys(), before);
        EXPECT_FALSE(q.changed());
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1_el RENAME TO %1").arg(table)));
        EXPECT_EQ((*session.read_row(QStringLiteral("halozat"), QStringLiteral("halozatid"), net1))->value(QStringLiteral("pid_tulaj")).toLongLong(),
                  owner);
    }
}

}  // namespace
}  // namespace qaltin::station::picklists
