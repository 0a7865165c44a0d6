// The postal list window's rules on the provider list: the work table and its alias, header
// clicks and the order they build, the search by the key text, the refresh of one record and
// the delete frame.

#include "qav_list_support.h"

#include "common/hungarian_words.h"

#include "postal/base/qav_ceg.h"
#include "postal/base/qav_list.h"

#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;
using qaltin::testing::status_log;

namespace {

struct provider_list : qav_program {
    std::unique_ptr<qav_list> list;

    // Opens the list on the companies written so far.
    void open()
    {
        list = std::make_unique<qav_list>(qav_ceg_list_def(), ctx.radioenv, ctx.cur_user);
        ASSERT_EQ(list->database_open(), 1);
    }
    QStringList names()
    {
        QStringList out;
        for (int i = 0; i < list->row_count(); ++i)
            out << list->value_at(i, QStringLiteral("cegnev")).toString();
        return out;
    }
    QString current_name() { return list->current_values().value(QStringLiteral("cegnev")).toString(); }
};

TEST(qav_list, opens_on_its_work_table_and_holds_its_alias)
{
    provider_list t;
    t.company(QStringLiteral("Gamma Posta"), 3);
    t.company(QStringLiteral("alfa futár"), 1);
    t.company(QStringLiteral("Béta Kft"), 2);
    t.open();
    EXPECT_EQ(t.names(), QStringList({"alfa futár", "Béta Kft", "Gamma Posta"}));
    EXPECT_EQ(t.current_name(), QStringLiteral("alfa futár"));
    EXPECT_EQ(t.list->key_captions(), QStringLiteral("Szolgáltató cégjegyzék szerinti rövid neve"));
    EXPECT_EQ(t.list->key_text(t.list->current()), QStringLiteral("alfa futár").leftJustified(30));
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("ew_ceglist")));
    EXPECT_FALSE(qav_dbc_is_open(t.env)) << "the provider list keeps the database closed";

    // A second list while the first holds the work table.
    {
        ui::message_recorder rec;
        qav_list second(qav_ceg_list_def(), t.ctx.radioenv, t.ctx.cur_user);
        EXPECT_EQ(second.database_open(), -11);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Valami használja az 'ew_ceglist' munkaterületet, ezért újból nem "
                                                         "tudom megnyitni.\nEzért most nem folytatom."));
    }
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("ew_ceglist")));
    t.ctx.radioenv.qav_wizard_needdatarefresh = false;
    t.list->closewindow(true);
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("ew_ceglist")));
    EXPECT_TRUE(t.ctx.radioenv.qav_wizard_needdatarefresh);
}

// The list's order reads as the alphabet does, and the place of each row in it (where the
// list goes after a save) is counted by the same order.
TEST(qav_list, orders_names_in_hungarian_alphabetical_order)
{
    provider_list t;
    int id = 1;
    for (const QString& name : qaltin::testing::hungarian_names_as_stored())
        t.company(name, id++);
    t.open();
    EXPECT_EQ(t.names(), qaltin::testing::hungarian_sorted_names());
    for (int i = 0; i < t.list->row_count(); ++i)
        EXPECT_EQ(t.list->position_of(t.list->rowid_at(i)), i) << t.names().value(i).toStdString();
}

TEST(qav_list, an_empty_list_opens_and_refuses_a_delete)
{
    provider_list t;
    t.open();
    EXPECT_EQ(t.list->row_count(), 0);
    EXPECT_EQ(t.list->current(), 0);
    ui::message_recorder rec;
    EXPECT_FALSE(t.list->delete_currentrecord());
    EXPECT_TRUE(rec.saw(QStringLiteral("Előbb ki kell jelölni a törlendő sort!")));
}

TEST(qav_list, header_clicks)
{
    provider_list t;
    t.company(QStringLiteral("Alfa"), 30);
    t.company(QStringLiteral("Béta"), 10);
    t.company(QStringLiteral("Cézár"), 20);
    t.open();
    ui::message_recorder rec;
    const QString name = QStringLiteral("cegnev"), quva = QStringLiteral("quva_cegid");

    // The right button turns the order round each time; the key stays.
    const QStringList up = {"Alfa", "Béta", "Cézár"}, down = {"Cézár", "Béta", "Alfa"};
    for (const QStringList& expected : {down, up, down}) {
        const auto a = t.list->header_click(name, Qt::RightButton, Qt::NoModifier);
        EXPECT_TRUE(a.redraw);
        EXPECT_FALSE(a.key_changed);
        EXPECT_EQ(t.names(), expected);
    }
    EXPECT_TRUE(t.list->is_key_field(name));
    EXPECT_EQ(t.current_name(), QStringLiteral("Alfa")) << "the current row stays";

    // Combinations nobody taught, with a bell for the left and right buttons only.
    {
        status_log log;
        t.list->header_click(name, Qt::LeftButton, Qt::ShiftModifier);
        t.list->header_click(name, Qt::RightButton, Qt::AltModifier);
        t.list->header_click(name, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
        t.list->header_click(name, Qt::MiddleButton, Qt::NoModifier);
        const QString taught = QStringLiteral("Na erre a kombinációra még nem oktatott ki senki!");
        EXPECT_EQ(log.seen, (QList<QPair<QString, bool>>{{taught, true}, {taught, true}, {taught, true}, {taught, false}}));
    }
    EXPECT_EQ(t.names(), down);

    // Taking out the only part keeps it and orders ascending again.
    rec.clear();
    EXPECT_TRUE(t.list->header_click(name, Qt::LeftButton, Qt::ControlModifier).key_changed);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Nem hagyom a rendezést teljesen kikapcsolni, \r\nhiszen akkor hogyan "
                                                     "keresel meg bármit is?!"));
    EXPECT_EQ(t.names(), up);

    // A hidden column joins the key as "???"; a left click makes a key of it alone.
    t.list->header_click(quva, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(t.list->key_captions(), QStringLiteral("Szolgáltató cégjegyzék szerinti rövid neve+ ???"));
    t.list->header_click(quva, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(t.names(), QStringList({"Béta", "Cézár", "Alfa"}));
    EXPECT_EQ(t.list->key_text(t.list->current()), QStringLiteral("        30"));
    EXPECT_EQ(t.current_name(), QStringLiteral("Alfa")) << "the row that was current stays current";
}

TEST(qav_list, sorting_ties_keep_the_work_table_order)
{
    provider_list t;
    // The first 30 characters are the same: the query's order decides, reversed when descending.
    const QString stem = QString(30, u'X');
    t.company(stem + QStringLiteral(" második"), 2);
    t.company(stem + QStringLiteral(" első"), 1);
    t.company(QStringLiteral("Y"), 3);
    t.open();
    EXPECT_EQ(t.names(), QStringList({stem + " első", stem + " második", "Y"}));
    t.list->header_click(QStringLiteral("cegnev"), Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(t.names(), QStringList({"Y", stem + " második", stem + " első"}));
}

TEST(qav_list, search_by_the_key_text)
{
    provider_list t;
    t.company(QStringLiteral("Alfa Posta"), 1);
    t.company(QStringLiteral("Béta Futár"), 2);
    t.company(QString(40, u'G') + QStringLiteral(" Zeta"), 3);
    t.open();
    status_log log;
    struct row {
        const char* typed;
        bool case_sensitive;
        const char* found;  // the current row afterwards
        bool not_found;
    };
    const row rows[] = {
        {"béta", false, "Béta Futár", false},
        {"alfa", true, "Béta Futár", true},   // other case, told apart: the row stays
        {"ALFA", false, "Alfa Posta", false},
        {"*futár", false, "Béta Futár", false},
        {"?lfa", false, "Alfa Posta", false},
        {"*zeta", false, "Alfa Posta", true},  // past the first 30 characters
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        log.seen.clear();
        t.list->search(QString::fromUtf8(r.typed), r.case_sensitive);
        EXPECT_EQ(t.current_name(), QString::fromUtf8(r.found));
        EXPECT_EQ(log.seen.size(), r.not_found ? 1 : 0);
    }
    // On the last row, a text no key begins with keeps the row and says so.
    t.list->go_to_position(2);
    log.seen.clear();
    t.list->search(QStringLiteral("qqq"), false);
    EXPECT_EQ(t.list->current_position(), 2);
    ASSERT_EQ(log.seen.size(), 1);
    EXPECT_EQ(log.seen[0], qMakePair(QStringLiteral("Nem található ilyen kezdetű kifejezés!"), true));
    // An empty text goes back to the current row.
    t.list->search(QStringLiteral("   "), false);
    EXPECT_EQ(t.list->current_position(), 2);
}

TEST(qav_list, refresh_of_one_record)
{
    provider_list t;
    const qint64 b = t.company(QStringLiteral("Béta"), 2);
    t.open();
    const qint64 a = t.company(QStringLiteral("Alfa"), 1);
    ASSERT_EQ(t.list->refresh_by_id(a), 1);
    EXPECT_EQ(t.names(), QStringList({"Alfa", "Béta"}));
    EXPECT_EQ(t.current_name(), QStringLiteral("Alfa"));
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE ceg SET cegnev = 'Ómega' WHERE cegid = ?"), {b}));
    ASSERT_EQ(t.list->refresh_by_id(b), 1);
    EXPECT_EQ(t.names(), QStringList({"Alfa", "Ómega"}));
    EXPECT_EQ(t.list->row_count(), 2);

    ui::message_recorder rec;
    EXPECT_EQ(t.list->refresh_by_id(999), -31);
    EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen leválogatás miatt nem tudom frissíteni a táblázatot!")));
    EXPECT_EQ(t.names(), QStringList({"Alfa", "Ómega"}));
    rec.clear();
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TABLE ceg")));
    EXPECT_EQ(t.list->refresh_by_id(a), -13);
    EXPECT_TRUE(rec.saw(QStringLiteral("ceg.dbf tábla")));
}

TEST(qav_list, delete_frame)
{
    provider_list t;
    const qint64 a = t.company(QStringLiteral("Alfa"), 1);
    t.company(QStringLiteral("Béta"), 2);
    t.company(QStringLiteral("Cézár"), 3);
    t.put("halozat", {{"id_ceg", a}, {"kod_hsztip", "3"}, {"kod_heltip", "5"}});
    t.open();
    ui::message_recorder rec(ui::id_no);

    // Without the right to change, nothing is asked.
    t.list->go_to_position(0);
    {
        shell::dolgozo reader;
        reader.jog = 1;
        qav_list ro(qav_ceg_list_def(), t.ctx.radioenv, reader);
        t.list->closewindow(false);
        ASSERT_EQ(ro.database_open(), 1);
        EXPECT_FALSE(ro.delete_currentrecord());
        EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal rendelkező")));
    }
    t.open();
    // The default provider, chosen after the list opened, is refused; No keeps the company.
    t.ctx.radioenv.qav_defszolgaltatocegid = 2;
    t.list->go_to_position(1);
    rec.clear();
    EXPECT_FALSE(t.list->delete_currentrecord());
    EXPECT_TRUE(rec.saw(QStringLiteral("Az a cég nem törölhető, amelynek a szolgáltatási adatait épp kezeli!")));
    t.list->go_to_position(0);
    EXPECT_FALSE(t.list->delete_currentrecord());
    EXPECT_TRUE(rec.saw(QStringLiteral("Biztosan törölni kívánja a szolgáltató '\r\nAlfa' cég összes adatát az adatbázisból?")));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ceg")), 3);

    // Yes: the company goes with its networks and its row leaves the list.
    rec.answer_next(ui::id_yes);
    EXPECT_TRUE(t.list->delete_currentrecord());
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ceg WHERE cegid = ?"), {a}), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat")), 0);
    EXPECT_EQ(t.names(), QStringList({"Béta", "Cézár"}));
    EXPECT_EQ(t.current_name(), QStringLiteral("Béta"));

    // A cascade that fails leaves its row.
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON ceg BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    t.list->go_to_position(1);
    rec.answer_next(ui::id_yes);
    EXPECT_FALSE(t.list->delete_currentrecord());
    EXPECT_EQ(t.names(), QStringList({"Béta", "Cézár"}));
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TRIGGER keep")));

    // Deleting the last row leaves the pointer past the end.
    rec.answer_next(ui::id_yes);
    EXPECT_TRUE(t.list->delete_currentrecord());
    EXPECT_EQ(t.list->current(), 0);
    rec.clear();
    EXPECT_FALSE(t.list->delete_currentrecord());
    EXPECT_TRUE(rec.saw(QStringLiteral("Előbb ki kell jelölni a törlendő sort!")));
}

}  // namespace

namespace {

// The provider list's pieces under another work table, opened another way.
qav_list_def variant(qav_open_way way, qav_refresh refresh = qav_refresh::row)
{
    qav_list_def d = qav_ceg_list_def();
    d.window_name = QStringLiteral("proba_list");
    d.work_table = QStringLiteral("ew_probalist");
    d.structure.replace(QStringLiteral("table ew_ceglist"), QStringLiteral("table ew_probalist"));
    d.open_way = way;
    d.refresh = refresh;
    return d;
}

TEST(qav_list, ways_of_opening_the_database_and_the_callers_database_restored)
{
    provider_list t;
    t.company(QStringLiteral("Alfa"), 1);
    // The caller's database, current before the list opens.
    qaltin::testing::temp_dir other;
    auto caller = *db::database::open(other.file(QStringLiteral("masik.db")));
    auto& ws = shell::dbc_workspace::instance();
    ws.open(QStringLiteral("masik"), caller, db::catalogue());
    const QString caller_path = ws.current()->path;

    for (qav_open_way way : {qav_open_way::check_and_release, qav_open_way::reuse_when_open, qav_open_way::registered,
                             qav_open_way::query_only}) {
        SCOPED_TRACE(int(way));
        qav_list list(variant(way), t.ctx.radioenv, t.ctx.cur_user);
        ASSERT_EQ(list.database_open(), 1);
        EXPECT_EQ(list.row_count(), 1);
        // Only the registered list holds the postal database while it is open.
        EXPECT_EQ(qav_dbc_is_open(t.env), way == qav_open_way::registered);
        list.closewindow(false);
        EXPECT_FALSE(qav_dbc_is_open(t.env));
        ASSERT_NE(ws.current(), nullptr);
        EXPECT_EQ(ws.current()->path, caller_path);
    }
}

TEST(qav_list, a_query_that_fails_leaves_no_work_table_behind)
{
    provider_list t;
    qav_list_def d = variant(qav_open_way::query_only);
    d.select.replace(QStringLiteral("qav.ceg"), QStringLiteral("qav.nincs_ilyen"));
    ui::message_recorder rec;
    {
        qav_list list(d, t.ctx.radioenv, t.ctx.cur_user);
        EXPECT_EQ(list.database_open(), -21);
        EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen leválogatás miatt nem tudom folytatni a műveletet!")));
        EXPECT_FALSE(db::alias_registry::instance().is_open(d.work_table));
        EXPECT_FALSE(list.work().table_exists(d.work_table));
    }
    // The postal database missing from its directory stops a row refresh before anything changes.
    qav_list list(variant(qav_open_way::query_only), t.ctx.radioenv, t.ctx.cur_user);
    ASSERT_EQ(list.database_open(), 1);
    ASSERT_TRUE(QFile::remove(t.qav_file()));
    rec.clear();
    EXPECT_EQ(list.refresh_by_id(1), -12);
    EXPECT_TRUE(rec.saw(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!")));
    // A list of the missing database opened afresh says which file it misses.
    list.closewindow(false);
    rec.clear();
    qav_list later(variant(qav_open_way::query_only), t.ctx.radioenv, t.ctx.cur_user);
    EXPECT_EQ(later.database_open(), -21);
    EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen leválogatás miatt nem tudom folytatni a műveletet!\n")
                        + QDir::toNativeSeparators(t.qav_file()) + QStringLiteral(": A fájl vagy a könyvtár nem létezik.")))
        << (rec.messages().isEmpty() ? std::string("no box") : rec.messages().last().text.toStdString());
}

TEST(qav_list, a_rebuild_refresh_returns_to_the_initial_key)
{
    provider_list t;
    t.company(QStringLiteral("Alfa"), 2);
    t.company(QStringLiteral("Béta"), 1);
    qav_list list(variant(qav_open_way::query_only, qav_refresh::rebuild), t.ctx.radioenv, t.ctx.cur_user);
    ASSERT_EQ(list.database_open(), 1);
    ui::message_recorder rec;
    list.header_click(QStringLiteral("quva_cegid"), Qt::LeftButton, Qt::NoModifier);
    list.header_click(QStringLiteral("quva_cegid"), Qt::RightButton, Qt::NoModifier);
    const qint64 c = t.company(QStringLiteral("Cézár"), 3);
    ASSERT_EQ(list.refresh_by_id(c), 1);
    EXPECT_FALSE(list.descending());
    EXPECT_TRUE(list.is_key_field(QStringLiteral("cegnev")));
    EXPECT_FALSE(list.is_key_field(QStringLiteral("quva_cegid")));
    EXPECT_EQ(list.row_count(), 3);
    EXPECT_EQ(list.current_position(), 2);
    // An id the query no longer gives leaves the pointer past the end.
    ASSERT_EQ(list.refresh_by_id(999), 1);
    EXPECT_EQ(list.current(), 0);
}

}  // namespace
