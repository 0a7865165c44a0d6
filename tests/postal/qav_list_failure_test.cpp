// A postal pick list whose work table fails behind its back while the user ticks: the change
// that met the failure says so naming the table and lands whole or not at all, "OK" hands no
// ticks back, and the settlement group that asked keeps its stored members through its save;
// a work folder that cannot be made is told with its reason.

#include "qav_list_support.h"

#include "postal/base/qav_picklist.h"
#include "postal/base/qav_telcsop.h"

#include "common/test_support.h"
#include "platform/db/alias_registry.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;

namespace {

struct group_pick : qav_program {
    const QString table = QStringLiteral("tmp_selectirszam");
    qint64 ceg = company(QStringLiteral("Első Posta Kft."), 1);
    qint64 pc1 = postcode("6720"), pc2 = postcode("6721"), pc3 = postcode("6722");
    qint64 group = make_group();

    qint64 postcode(const char* code) const
    {
        return put("irszam", {{"irszam", code}, {"varos", QStringLiteral("Szeged")}, {"id_megye", 20}, {"id_orszag", 2000}});
    }
    qint64 make_group() const
    {
        const qint64 id = put("telcsop", {{"id_ceg", ceg}, {"telcsopnev", QStringLiteral("Belváros")}});
        put("telcsop_irszam", {{"id_telcsop", id}, {"id_irszam", pc1}});
        return id;
    }
    // The group's link rows as "link id:postcode id", in stored order.
    QStringList links() const
    {
        QStringList out;
        auto q = db.exec(QStringLiteral("SELECT id, id_irszam FROM telcsop_irszam WHERE id_telcsop = ? ORDER BY id"), {group});
        EXPECT_TRUE(q.ok()) << q.error().toStdString();
        while (q && q->next())
            out << QStringLiteral("%1:%2").arg(q->value(0).toLongLong()).arg(q->value(1).toLongLong());
        return out;
    }
};

}  // namespace

TEST(qav_pick_failure, a_failed_tick_hands_nothing_back_and_the_group_keeps_its_members)
{
    struct entry {
        const char* name;
        // Makes the work table fail (through the list's own connection, behind its rules).
        const char* breakage;
        // What the user does then, on the open list.
        std::function<void(group_pick&, qav_list&, qav_pick&)> user;
    };
    const auto row_of = [](qav_list& list, qint64 id) { return list.first_in_order(QStringLiteral("recordid"), id); };
    const entry cases[] = {
        // The second of two marked rows refuses its tick: the first must not stay ticked alone.
        {"tick refused on one row",
         "CREATE TRIGGER t_fail BEFORE UPDATE ON tmp_selectirszam WHEN NEW.recordid = %1 AND NEW.aktiv = 1 "
         "BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END",
         [row_of](group_pick& t, qav_list& list, qav_pick& pick) {
             pick.cell_mousedown(row_of(list, t.pc2), Qt::LeftButton, Qt::NoModifier);
             pick.cell_mousedown(row_of(list, t.pc3), Qt::LeftButton, Qt::ShiftModifier);
             pick.menu_choice(qav_pick::menu_entry::add_marked, row_of(list, t.pc3));
         }},
        // The tick box of a row whose write is refused.
        {"tick box refused",
         "CREATE TRIGGER t_fail BEFORE UPDATE ON tmp_selectirszam WHEN NEW.recordid = %1 "
         "BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END",
         [row_of](group_pick& t, qav_list& list, qav_pick& pick) { pick.toggle_tick(row_of(list, t.pc3)); }},
        // Renamed by another program once the user has ticked: nothing can be read back.
        {"renamed after a tick", "",
         [row_of](group_pick& t, qav_list& list, qav_pick& pick) {
             pick.toggle_tick(row_of(list, t.pc2));
             const auto moved = list.work().exec(QStringLiteral("ALTER TABLE tmp_selectirszam RENAME TO tmp_selectirszam_el"));
             ASSERT_TRUE(moved.ok()) << moved.error().toStdString();
         }},
    };
    for (const entry& c : cases) {
        SCOPED_TRACE(c.name);
        group_pick t;
        const QStringList before = t.links();
        ASSERT_EQ(before.size(), 1);

        auto edit = std::make_unique<qav_telcsopdef_edit_logic>(t.ctx.radioenv, t.ctx.cur_user);
        ASSERT_TRUE(edit->open(QStringLiteral("ModRec"), int(t.group)));
        QList<int> ids = edit->aparaaktiv();
        int answer = 0;
        ui::message_recorder rec;
        {
            qav_list list(qav_irszam_list2_def().list, t.ctx.radioenv, t.ctx.cur_user);
            list.set_mode(qav_mode_aktiv);
            ASSERT_EQ(list.database_open(), 1);
            qav_pick pick(list);
            pick.tick_ids(ids);
            if (*c.breakage) {
                const auto made = list.work().exec(QString::fromUtf8(c.breakage).arg(t.pc3));
                ASSERT_TRUE(made.ok()) << made.error().toStdString();
            }
            c.user(t, list, pick);
            answer = pick.ok(&ids);
        }
        EXPECT_TRUE(rec.saw(t.table)) << "no message names the work table";
        EXPECT_LT(answer, 1) << "the pick list handed back ticks from a work table that failed";
        edit->take_members(answer, ids);
        EXPECT_TRUE(edit->adatmentes().saved);
        EXPECT_EQ(t.links(), before);
    }
}

// The work table renamed by another program while the list is open: a move in the list that
// cannot read it (the search box, the row to stand on, the search text of the current row,
// its position) is no "not found". The list says which table, stays on its row, counts as
// incomplete, and the pick list hands nothing back.
TEST(qav_pick_failure, a_move_that_cannot_read_the_work_table_is_told_and_hands_nothing_back)
{
    const struct {
        const char* name;
        std::function<void(group_pick&, qav_list&)> move;
    } cases[] = {
        {"search", [](group_pick&, qav_list& list) { list.search(QStringLiteral("6722"), false); }},
        {"row of an id", [](group_pick& t, qav_list& list) { EXPECT_EQ(list.first_in_order(QStringLiteral("recordid"), t.pc3), 0); }},
        {"search text", [](group_pick&, qav_list& list) { EXPECT_EQ(list.key_text(list.current()), QString()); }},
        {"position", [](group_pick&, qav_list& list) { EXPECT_EQ(list.current_position(), -1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        group_pick t;
        ui::message_recorder rec;
        qav_list list(qav_irszam_list2_def().list, t.ctx.radioenv, t.ctx.cur_user);
        list.set_mode(qav_mode_aktiv);
        ASSERT_EQ(list.database_open(), 1);
        qav_pick pick(list);
        list.set_current(list.first_in_order(QStringLiteral("recordid"), t.pc1));
        const qint64 shown = list.current();
        ASSERT_GT(shown, 0);
        pick.toggle_tick(shown);
        ASSERT_TRUE(list.work_complete());
        const auto moved = list.work().exec(QStringLiteral("ALTER TABLE tmp_selectirszam RENAME TO tmp_selectirszam_el"));
        ASSERT_TRUE(moved.ok()) << moved.error().toStdString();
        rec.clear();
        c.move(t, list);
        EXPECT_TRUE(rec.saw(QStringLiteral("A(z) %1 munkatábla nem olvasható").arg(t.table))) << "no message names the work table";
        EXPECT_FALSE(rec.saw(QStringLiteral("Nem található")));
        EXPECT_EQ(list.current(), shown);
        EXPECT_FALSE(list.work_complete());
        QList<int> ids;
        EXPECT_LT(pick.ok(&ids), 1) << "the pick list handed back ticks from a work table it could not read";
    }
}

// The list's work folder or work file that cannot be laid down: the list opens nothing and
// says so, the reason in Hungarian under its own words, never a silent -21.
TEST(qav_pick_failure, a_work_folder_that_cannot_be_made_is_told_with_its_reason)
{
    const struct {
        const char* name;
        const char* blocking;  // a file, or with a slash at its end a directory, laid where the list writes
        const char* tmpdir;    // the work folder, under the start directory
        const char* reason;
    } cases[] = {
        {"a file under the folder's name", "munka", "munka", "Az útvonal egyik tagja nem könyvtár."},
        {"a file in the folder's path", "munka", "munka/tmp", "Az útvonal egyik tagja nem könyvtár."},
        {"a directory under the work file's name", "munka/tables.db/", "munka", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        group_pick t;
        const QString blocking = t.dir.file(QString::fromLatin1(c.blocking));
        if (blocking.endsWith(u'/'))
            ASSERT_TRUE(QDir().mkpath(blocking));
        else
            ASSERT_TRUE(qaltin::testing::write_file(blocking, "x"));
        t.ctx.radioenv.tmpdir = t.dir.file(QString::fromLatin1(c.tmpdir));
        ui::message_recorder rec;
        qav_list list(qav_irszam_list2_def().list, t.ctx.radioenv, t.ctx.cur_user);
        list.set_mode(qav_mode_aktiv);
        EXPECT_EQ(list.database_open(), -21);
        ASSERT_EQ(rec.messages().size(), 1);
        const QString text = rec.messages()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Sikertelen leválogatás miatt nem tudom folytatni a műveletet!\n"))) << text.toStdString();
        if (c.reason) {
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(t.ctx.radioenv.tmpdir))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.reason))) << text.toStdString();
        } else {
            EXPECT_FALSE(text.section(u'\n', 1).trimmed().isEmpty()) << "the work file's failure has no reason under it";
        }
        if (!blocking.endsWith(u'/')) {
            EXPECT_EQ(qaltin::testing::read_file(blocking), QByteArray("x"));
        }
        EXPECT_FALSE(db::alias_registry::instance().is_open(t.table));
    }
}
