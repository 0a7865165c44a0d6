// The settlement groups: the edit window's name and member rules, the keeping of link rows,
// the save as one unit (a failing write leaves the group as it was), the delete routine's
// refusal with the served-area ids, and the list of the default provider.

#include "qav_list_support.h"

#include "postal/base/qav_telcsop.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;
using qaltin::testing::status_log;

namespace {

// Shared starting data for the tests in this file: two companies and three postcodes. The base is
// constructed before the members, so the initialisers can already call its helpers. Each test
// builds its own object, and the ids are read from the inserts, not assumed.
struct groups : qav_program {
    qint64 ceg1 = company(QStringLiteral("Első Posta Kft."), 1);
    qint64 ceg2 = company(QStringLiteral("Második Posta Zrt."), 2);
    qint64 pc1 = postcode("6720"), pc2 = postcode("6721"), pc3 = postcode("6722");

    // The postcodes differ in their code alone and share one settlement and county, so tests tell
    // them apart by irszam or by id.
    qint64 postcode(const char* code) const
    {
        return put("irszam", {{"irszam", code}, {"varos", QStringLiteral("Szeged")}, {"id_megye", 20}, {"id_orszag", 2000}});
    }
    // Writes straight to the tables, past the name and member rules of the edit window. That lets
    // a test start from states such as a link to postcode 99999, which has no irszam row.
    qint64 group(qint64 ceg, const QString& name, const QList<qint64>& members) const
    {
        const qint64 id = put("telcsop", {{"id_ceg", ceg}, {"telcsopnev", name}});
        for (qint64 m : members)
            put("telcsop_irszam", {{"id_telcsop", id}, {"id_irszam", m}});
        return id;
    }
    // The meaning of the id depends on the mode: "NewRec" takes the company that will own the
    // group, "ModRec" takes the group itself. A failed open is reported but does not stop the
    // test, because a function that returns a value cannot use ASSERT.
    std::unique_ptr<qav_telcsopdef_edit_logic> edit(const char* mode, qint64 id)
    {
        auto e = std::make_unique<qav_telcsopdef_edit_logic>(ctx.radioenv, ctx.cur_user);
        EXPECT_TRUE(e->open(QString::fromLatin1(mode), int(id)));
        return e;
    }
    // Plays the answer of a confirmed pick list, where the count equals the number of ids. A
    // negative count stands for a cancelled one.
    void members(qav_telcsopdef_edit_logic& e, const QList<int>& ids) const { e.take_members(int(ids.size()), ids); }
    // Returns the ids of the link rows, not of the postcodes. Comparing two results shows whether
    // a row was really kept, since a delete followed by a new insert for the same postcode could
    // otherwise pass unnoticed.
    QList<qint64> links(qint64 group) const
    {
        QList<qint64> out;
        auto q = db.exec(QStringLiteral("SELECT id FROM telcsop_irszam WHERE id_telcsop = ? ORDER BY id"), {group});
        while (q && q->next())
            out << q->value(0).toLongLong();
        return out;
    }
};

TEST(qav_telcsopdef_edit, name_and_member_rules)
{
    groups t;
    t.group(t.ceg1, QStringLiteral("Belváros"), {t.pc1});
    struct name_case {
        qint64 ceg;
        const char* name;
        bool with_members;
        const char* message;  // nullptr: saved
    };
    // "Bv" has 2 characters where 3 are needed, and three blanks count as a missing name, not as a
    // short one. "  Belváros " collides once its blanks are cut, while "  BELVÁROS " is accepted
    // because the comparison heeds case. The same name under the second company is free, since
    // names need to differ within one company.
    const name_case cases[] = {
        {t.ceg1, "Bv", true, "Túl rövid a csoport elnevezése!  Legalább 3 karakter hosszú legyen."},
        {t.ceg1, "   ", true, "A település csoport nevét kötelező kitölteni!"},
        {t.ceg1, "Külváros", false, "Legalább egy irányítószámot ki kell jelölni a csoporthoz!"},
        {t.ceg1, "  Belváros ", true,
         "A megadott csoportnév már létezik! Nem lehet egy cégnek két azonos nevű település csoportja."},
        {t.ceg1, "  BELVÁROS ", true, nullptr},
        {t.ceg2, "Belváros", true, nullptr},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both recorders are made anew for each case, so a message from an earlier name cannot
        // satisfy the check of a later one.
        ui::message_recorder rec;
        status_log status;
        auto e = t.edit("NewRec", c.ceg);
        e->telcsopnev = QString::fromUtf8(c.name);
        if (c.with_members)
            t.members(*e, {int(t.pc2), int(t.pc3)});
        // Counted inside the loop because the accepted cases add groups that stay for the cases
        // after them.
        const qint64 before = t.count(QStringLiteral("SELECT count(*) FROM telcsop"));
        const auto answer = e->adatmentes();
        // A refusal may arrive as a message or as a status text. Both are gathered, so the check
        // holds for either way of telling the user.
        QStringList seen;
        for (const auto& m : rec.messages())
            seen << m.text;
        for (const auto& s : status.seen)
            seen << s.first;
        if (c.message) {
            EXPECT_FALSE(answer.saved);
            EXPECT_FALSE(answer.close);
            EXPECT_TRUE(seen.contains(QString::fromUtf8(c.message))) << seen.join(u'|').toStdString();
            EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telcsop")), before);
        } else {
            ASSERT_TRUE(answer.saved) << seen.join(u'|').toStdString();
            EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telcsop")), before + 1);
            // After a save win_return() carries the id of the new group, which is used here to
            // find its two link rows.
            EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telcsop_irszam WHERE id_telcsop = ?"), {e->win_return()}), 2);
            // The blanks around the name are not stored.
            auto q = t.db.exec(QStringLiteral("SELECT telcsopnev, id_ceg FROM telcsop WHERE telcsopid = ?"), {e->win_return()});
            ASSERT_TRUE(q && q->next());
            EXPECT_EQ(q->value(0).toString(), QString::fromUtf8(c.name).trimmed());
            EXPECT_EQ(q->value(1).toLongLong(), c.ceg);
        }
    }
}

TEST(qav_telcsopdef_edit, own_name_and_member_list_on_opening)
{
    groups t;
    // No irszam row has the id 99999, so this link points at a postcode that has vanished.
    const qint64 g = t.group(t.ceg1, QStringLiteral("Belváros"), {t.pc2, 99999});
    auto e = t.edit("ModRec", g);
    EXPECT_EQ(e->telcsopnev, QStringLiteral("Belváros"));
    EXPECT_EQ(e->cegid(), t.ceg1);
    // A vanished postcode shows as an empty row.
    ASSERT_EQ(e->alist.size(), 2);
    EXPECT_EQ(e->alist[0].irszam, QStringLiteral("6721"));
    EXPECT_EQ(e->alist[1], qav_telcsop_member{});
    // The vanished member gives 0 in its own place, so the ids stay aligned with the rows of
    // alist.
    EXPECT_EQ(e->aparaaktiv(), (QList<int>{int(t.pc2), 0}));
    // A cancelled pick list changes nothing.
    e->take_members(-1, {int(t.pc3)});
    // Had the -1 been taken as a confirmed choice, the list would now hold one row, that of pc3.
    EXPECT_EQ(e->alist.size(), 2);
    ui::message_recorder rec;
    // One real member is left beside the empty row, which is enough for the member rule, so the
    // save goes through without a message.
    EXPECT_TRUE(e->adatmentes().saved);
    EXPECT_TRUE(rec.messages().isEmpty());
    // The vanished postcode's link row went, the other one stayed.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telcsop_irszam WHERE id_telcsop = ? AND id_irszam = ?"), {g, 99999}), 0);
    EXPECT_EQ(t.links(g).size(), 1);
}

TEST(qav_telcsopdef_edit, link_rows_kept_removed_and_reduced)
{
    groups t;
    const qint64 g = t.group(t.ceg1, QStringLiteral("Belváros"), {t.pc1, t.pc2, t.pc3});
    // The ids are in ascending order and follow the inserts: before[0] links pc1, before[1] links
    // pc2 and before[2] links pc3.
    const QList<qint64> before = t.links(g);
    {
        auto e = t.edit("ModRec", g);
        EXPECT_TRUE(e->adatmentes().saved);
        EXPECT_EQ(t.links(g), before);  // unchanged: no row deleted or inserted
    }
    {
        auto e = t.edit("ModRec", g);
        t.members(*e, {int(t.pc1), int(t.pc3)});
        EXPECT_TRUE(e->adatmentes().saved);
        EXPECT_EQ(t.links(g), (QList<qint64>{before[0], before[2]}));  // exactly the removed one went
    }
    {
        // The group holds pc1 and pc3 at this point, so a second pc1 row makes three. Opening
        // shows the duplicate as it is, and the save reduces it, keeping the older row before[0]
        // and dropping the one added here.
        t.put("telcsop_irszam", {{"id_telcsop", g}, {"id_irszam", t.pc1}});
        auto e = t.edit("ModRec", g);
        EXPECT_EQ(e->alist.size(), 3);
        EXPECT_TRUE(e->adatmentes().saved);
        EXPECT_EQ(t.links(g), (QList<qint64>{before[0], before[2]}));  // two rows of one postcode: one
    }
    qaltin::testing::expect_no_orphans(t.db);
}

TEST(qav_telcsopdef_edit, failing_writes_leave_the_group_as_it_was)
{
    groups t;
    const qint64 g = t.group(t.ceg1, QStringLiteral("Belváros"), {t.pc1});
    // Only the insert of link rows fails; writes to telcsop are still possible. RAISE(ABORT)
    // undoes just the failing statement and leaves an open transaction standing, so the checks
    // below pass only if the save itself takes back its group write.
    const auto no_link = t.db.exec(QStringLiteral("CREATE TRIGGER no_link BEFORE INSERT ON telcsop_irszam BEGIN SELECT RAISE(ABORT, 'tele'); END"));
    ASSERT_TRUE(no_link.ok()) << no_link.error().toStdString();
    // A new group could be left behind without members, and a changed one could keep its new name
    // or lose pc1. The same three counts cover both modes.
    for (const char* mode : {"NewRec", "ModRec"}) {
        SCOPED_TRACE(mode);
        ui::message_recorder rec;
        auto e = t.edit(mode, std::string_view(mode) == "NewRec" ? t.ceg1 : g);
        e->telcsopnev = QStringLiteral("Új név");
        t.members(*e, {int(t.pc2)});
        const auto answer = e->adatmentes();
        EXPECT_FALSE(answer.saved);
        EXPECT_FALSE(answer.close);
        // A save that failed must not hand an id to the caller, so the return stays 0.
        EXPECT_EQ(e->win_return(), 0);
        EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen mentési kísérlet a telcsop táblában!")));
        // Neither a new group without members nor a renamed group that lost its member.
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telcsop")), 1);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telcsop WHERE telcsopnev = 'Belváros'")), 1);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telcsop_irszam WHERE id_telcsop = ? AND id_irszam = ?"), {g, t.pc1}), 1);
    }
    // The first trigger has to go before the second is set, so that the next failure comes from
    // the group row alone.
    const auto dropped = t.db.exec(QStringLiteral("DROP TRIGGER no_link"));
    ASSERT_TRUE(dropped.ok()) << dropped.error().toStdString();
    const auto no_group = t.db.exec(QStringLiteral("CREATE TRIGGER no_group BEFORE INSERT ON telcsop BEGIN SELECT RAISE(ABORT, 'tele'); END"));
    ASSERT_TRUE(no_group.ok()) << no_group.error().toStdString();
    ui::message_recorder rec;
    auto e = t.edit("NewRec", t.ceg1);
    e->telcsopnev = QStringLiteral("Külváros");
    t.members(*e, {int(t.pc2)});
    EXPECT_FALSE(e->adatmentes().saved);
    EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen mentési kísérlet a telcsop táblában!")));
    // The single link row is the one from the setup; none was written for the group that could not
    // be inserted.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telcsop_irszam")), 1);
}

TEST(qav_telcsopdef_edit, vanished_group_is_not_saved)
{
    groups t;
    const qint64 g = t.group(t.ceg1, QStringLiteral("Belváros"), {t.pc1});
    // Opened before the rows are deleted, so the window still holds the name and member of a group
    // that no longer exists when it saves.
    auto e = t.edit("ModRec", g);
    const auto links_gone = t.db.exec(QStringLiteral("DELETE FROM telcsop_irszam"));
    ASSERT_TRUE(links_gone.ok()) << links_gone.error().toStdString();
    const auto group_gone = t.db.exec(QStringLiteral("DELETE FROM telcsop"));
    ASSERT_TRUE(group_gone.ok()) << group_gone.error().toStdString();
    ui::message_recorder rec;
    EXPECT_FALSE(e->adatmentes().saved);
    EXPECT_EQ(rec.messages().size(), 1);
    // The member in memory must not be written back, as its link row would point at no group.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telcsop_irszam")), 0);
}

TEST(c_del_telcsopdef, refuses_a_group_that_served_areas_name)
{
    groups t;
    const QString dir = t.qav_dir();
    struct use_case {
        int rows;
        const char* count_text;
    };
    // 3 areas are counted exactly, while 12 exceed 9 and are told as "több, mint 9". The examples
    // are capped at ten: the first text lists all 3 ids, the second the first 10 of its 12.
    for (const use_case c : {use_case{3, "3"}, use_case{12, "több, mint 9"}}) {
        SCOPED_TRACE(c.rows);
        const qint64 g = t.group(t.ceg1, QStringLiteral("Csoport %1").arg(c.rows), {t.pc1, t.pc2});
        QStringList ids;
        for (int i = 0; i < c.rows; ++i)
            ids << QString::number(t.put("hal_telepules", {{"id_telcsop", g}, {"id_irszam", 0}}));
        ui::message_recorder rec;
        // -4 is the answer for a group still in use. The text is compared whole, so the ids must
        // also come in the order they were inserted.
        EXPECT_EQ(c_del_telcsopdef(dir, int(g)), -4);
        QString text = QStringLiteral("A törlésre kijelölt csoport ") + QString::fromUtf8(c.count_text)
                       + QStringLiteral(" db ellátási területhez tartozik.\r\nPéldául:\r\n");
        for (const QString& id : ids.mid(0, 10))
            text += id + QStringLiteral("\r\n");
        text += QStringLiteral("Csak akkor törölhető a csoport, ha már nem tartozik egyetlen területhez sem.\r\n");
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().first().text, text);
        // The refusal has to come before anything is deleted: both link rows are still there.
        EXPECT_EQ(t.links(g).size(), 2);
    }
    qaltin::testing::expect_no_orphans(t.db);
}

TEST(c_del_telcsopdef, deletes_a_free_group_and_leaves_the_database_as_found)
{
    groups t;
    const QString dir = t.qav_dir();
    status_log status;
    // The two early failures have their own codes: -1 for the id 0, and -2 for a folder that does
    // not exist.
    EXPECT_EQ(c_del_telcsopdef(dir, 0), -1);
    EXPECT_EQ(c_del_telcsopdef(dir + QStringLiteral("nincs/"), 5), -2);
    // Run once with the connection closed and once with it open. The routine must leave it in the
    // state it found, or a caller would lose its connection or be left with one it did not open.
    for (bool open_before : {false, true}) {
        SCOPED_TRACE(open_before);
        const qint64 g = t.group(t.ceg1, QStringLiteral("Szabad"), {t.pc1, t.pc2});
        if (open_before) {
            ASSERT_GE(dbc_qav_open(&t.ctx.radioenv), 0);
        }
        EXPECT_EQ(c_del_telcsopdef(dir, int(g)), 1);
        EXPECT_EQ(qav_dbc_is_open(t.ctx.radioenv), open_before);
        EXPECT_TRUE(t.links(g).isEmpty());
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telcsop WHERE telcsopid = ?"), {g}), 0);
        qaltin::testing::expect_no_orphans(t.db);
    }
    // The second pass leaves the connection open, so it is closed here and the failing delete
    // starts from a closed one.
    qav_dbc_close(t.ctx.radioenv);
    // A failing delete keeps the group with its members.
    const qint64 g = t.group(t.ceg1, QStringLiteral("Szabad"), {t.pc1});
    // The link rows can still be deleted, but the group cannot. The member row found afterwards
    // shows that both deletes stand or fall together.
    const auto no_del = t.db.exec(QStringLiteral("CREATE TRIGGER no_del BEFORE DELETE ON telcsop BEGIN SELECT RAISE(ABORT, 'zárva'); END"));
    ASSERT_TRUE(no_del.ok()) << no_del.error().toStdString();
    ui::message_recorder rec;
    EXPECT_EQ(c_del_telcsopdef(dir, int(g)), -5);
    EXPECT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(t.links(g).size(), 1);
    qaltin::testing::expect_no_orphans(t.db);
}

TEST(qav_telcsopdef_list, the_providers_groups_by_name)
{
    groups t;
    t.group(t.ceg1, QStringLiteral("Zugló"), {t.pc1});
    t.group(t.ceg1, QStringLiteral("Alsóváros"), {t.pc1});
    t.group(t.ceg2, QStringLiteral("Máshol"), {t.pc1});
    // The function answers with the number of groups: 2 for the first company, whose neighbour's
    // group is left out, and 0 for an id that no company has.
    EXPECT_EQ(q_qav_telcsopdef_fulllist(t.ctx.radioenv, t.ctx.cur_user, int(t.ceg1)), 2);
    EXPECT_EQ(q_qav_telcsopdef_fulllist(t.ctx.radioenv, t.ctx.cur_user, -3), 0);
    qav_list list(qav_telcsopdef_list_def(), t.ctx.radioenv, t.ctx.cur_user);
    // The provider is the query's parameter and has to be bound before database_open() runs it.
    list.binds() << int(t.ceg1);
    ASSERT_EQ(list.database_open(), 1);
    ASSERT_EQ(list.row_count(), 2);
    // Zugló was inserted first, so finding Alsóváros at the top proves the order by name. The
    // value is trimmed so that padding does not matter.
    EXPECT_EQ(list.value_at(0, QStringLiteral("telcsopnev")).toString().trimmed(), QStringLiteral("Alsóváros"));
    list.closewindow(false);
    // A provider id that the companies lack is told.
    ui::message_recorder rec;
    // An unknown id gives an empty result that tests as false, plus one message; a known id gives
    // the company's name.
    EXPECT_FALSE(qav_telcsopdef_provider(t.ctx.radioenv, 4711));
    EXPECT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(qav_telcsopdef_provider(t.ctx.radioenv, int(t.ceg2)), QStringLiteral("Második Posta Zrt."));
}

}  // namespace

namespace {

TEST(qav_hal_telepules_varosresz_edit, writes_the_part_and_refuses_a_failing_write)
{
    groups t;
    // Inserted ahead of the row under test, so the fallback to the first row further down can be
    // told from the row edited here.
    const qint64 first = t.put("hal_telepules", {{"id_irszam", t.pc2}});
    const qint64 row = t.put("hal_telepules", {{"id_irszam", t.pc1}, {"varosresz", QStringLiteral("Alsóváros")}});
    qav_hal_telepules_varosresz_logic e(t.ctx.radioenv, t.ctx.cur_user);
    ASSERT_TRUE(e.open(QStringLiteral("ModRec"), int(row)));
    EXPECT_EQ(e.irszam, QStringLiteral("6720"));
    EXPECT_EQ(e.varosresz, QStringLiteral("Alsóváros"));
    e.varosresz = QStringLiteral("Újszeged");
    ASSERT_TRUE(e.save());
    EXPECT_EQ(e.win_return(), row);
    // Reads the value back by way of the database file instead of asking the edit logic, so it
    // shows what was stored.
    EXPECT_EQ(qaltin::testing::qav_value(t.qav_file(), QStringLiteral("SELECT varosresz FROM hal_telepules WHERE id = ?"), {row}),
              QStringLiteral("Újszeged"));

    // A vanished row: the first one is shown, said once.
    ui::message_recorder rec;
    qav_hal_telepules_varosresz_logic gone(t.ctx.radioenv, t.ctx.cur_user);
    // open() answers true even though 4711 does not exist, because it falls back to another row.
    // row_id() tells which row is really being edited.
    ASSERT_TRUE(gone.open(QStringLiteral("ModRec"), 4711));
    EXPECT_EQ(gone.row_id(), first);
    EXPECT_EQ(rec.messages().size(), 1);

    // Updates of the table fail from here on, while opening still works because it just reads.
    const auto no_update = t.db.exec(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON hal_telepules BEGIN SELECT RAISE(ABORT, 'zárva'); END"));
    ASSERT_TRUE(no_update.ok()) << no_update.error().toStdString();
    qav_hal_telepules_varosresz_logic failing(t.ctx.radioenv, t.ctx.cur_user);
    ASSERT_TRUE(failing.open(QStringLiteral("ModRec"), int(row)));
    failing.varosresz = QStringLiteral("Más");
    EXPECT_FALSE(failing.save());
    EXPECT_EQ(failing.win_return(), 0);
    // The recorder already holds the message about the vanished row, so this looks for the text
    // instead of counting.
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült menteni a település részt!")));
    EXPECT_EQ(qaltin::testing::qav_value(t.qav_file(), QStringLiteral("SELECT varosresz FROM hal_telepules WHERE id = ?"), {row}),
              QStringLiteral("Újszeged"));
}

}  // namespace
