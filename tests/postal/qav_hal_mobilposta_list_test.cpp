// The mobile-post route list without its widgets: its query gives one row per stop (a route
// without stops one row, a network entry without routes one row of nulls), by postcode; a
// route delete takes the route with its stops, both addresses of each and their windows in
// one transaction unless a closure notice names it; the network entry made on demand and
// deleted once no route is left, also from its row of nulls.

#include "qav_list_support.h"

#include "postal/lists/qav_element_list.h"
#include "postal/lists/qav_hal_mobilposta_query.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_edit_program;

namespace {

struct routes : qav_edit_program {
    qint64 h = network("1", "4");
    qint64 office = put("hal_allandohely", {{"id_halozat", network("1", "2")}, {"hely_azon", "P1"}, {"hely_neve", QStringLiteral("Szeged 1 posta")}});
    qint64 kecskemet = put("irszam", {{"irszam", "6000"}, {"varos", QStringLiteral("Kecskemét")}, {"id_megye", megye}, {"id_orszag", 2000}});
    qint64 mako = put("irszam", {{"irszam", "6900"}, {"varos", QStringLiteral("Makó")}, {"id_megye", megye}, {"id_orszag", 2000}});
    const qav_element_words& words = qav_hal_mobilposta_words();

    qint64 route(const char* number, qint64 halozat = 0) const
    {
        return put("hal_mobilposta", {{"id_halozat", halozat ? halozat : h}, {"id_allandohely", office}, {"jaratszam", number}});
    }
    // A stop with its settlement address and a window on it, and a stay address with a window
    // where a street is given.
    qint64 stop(qint64 route_id, qint64 irszamid, const QString& street = {}) const
    {
        const qint64 tel = put("cim", {{"id_irszam", irszamid}, {"uhsz", QStringLiteral("MobilPosta_Telepules")}});
        put("idokoz", {{"id_cim", tel}, {"kod_hetnap", "1"}, {"start_oo", 8}, {"stop_oo", 12}});
        qint64 tar = 0;
        if (!street.isEmpty()) {
            tar = put("cim", {{"id_irszam", irszamid}, {"uhsz", street}});
            put("idokoz", {{"id_cim", tar}, {"kod_hetnap", "1"}, {"start_oo", 9}, {"stop_oo", 10}});
        }
        return put("hal_mobilposta_tartozkodas", {{"id_mobilposta", route_id}, {"id_cim_tel", tel}, {"id_cim_tar", tar}, {"felvetel", true}});
    }
    qav_element_header header(qint64 halozat = 0) const
    {
        return {int(halozat ? halozat : h), int(ceg), QStringLiteral("Posta Kft."), QStringLiteral("1"), QString()};
    }
    // The list as its window runs it, on the network entry of the provider and category.
    std::unique_ptr<qav_list> list(const char* category = "1", qint64 halozat = 0)
    {
        auto l = std::make_unique<qav_list>(qav_element_list_def(words, header(halozat)), ctx.radioenv, ctx.cur_user);
        l->binds() << int(ceg) << QString::fromLatin1(category) << QStringLiteral("4");
        EXPECT_EQ(l->database_open(), 1);
        return l;
    }
    qint64 route_rows() const
    {
        return count(QStringLiteral("SELECT (SELECT count(*) FROM hal_mobilposta) + (SELECT count(*) FROM hal_mobilposta_tartozkodas) "
                                    "+ (SELECT count(*) FROM cim) + (SELECT count(*) FROM idokoz)"));
    }
};

QStringList column(qav_list& l, const char* field)
{
    QStringList out;
    for (int i = 0; i < l.row_count(); ++i)
        out << l.value_at(i, QString::fromLatin1(field)).toString();
    return out;
}

qint64 work_count(const qav_list& l, const QString& where)
{
    auto q = l.work().exec(QStringLiteral("SELECT count(*) FROM ew_hmobposlist WHERE ") + where);
    return q && q->next() ? q->value(0).toLongLong() : -1;
}

}  // namespace

TEST(qav_hal_mobilposta_list, one_row_per_stop_in_postcode_order)
{
    routes t;
    const qint64 a = t.route("A-1");
    t.stop(a, t.mako, QStringLiteral("Széchenyi tér 1."));
    t.stop(a, t.pc);
    t.stop(a, t.kecskemet, QStringLiteral("Rákóczi út 9."));
    const qint64 b = t.route("B-2");
    // Another provider's route is not listed.
    const qint64 other = t.company(QStringLiteral("Más Kft."), 2);
    const qint64 foreign = t.put("halozat", {{"id_ceg", other}, {"kod_hsztip", "1"}, {"kod_heltip", "4"}});
    t.stop(t.route("X-9", foreign), t.pc);

    auto l = t.list();
    ASSERT_EQ(l->row_count(), 4);
    // The route without stops first (its postcode is null), then the stops by postcode.
    EXPECT_EQ(column(*l, "irszam"), QStringList({"", "6000", "6720", "6900"}));
    EXPECT_EQ(work_count(*l, QStringLiteral("irszam IS NULL AND uhsz IS NULL AND felvetel IS NULL AND recordid IS NOT NULL")), 1);
    EXPECT_EQ(column(*l, "jaratszam"), QStringList({"B-2", "A-1", "A-1", "A-1"}));
    EXPECT_EQ(column(*l, "recordid"), QStringList({QString::number(b), QString::number(a), QString::number(a), QString::number(a)}));
    EXPECT_EQ(column(*l, "uhsz"), QStringList({"", QStringLiteral("Rákóczi út 9."), "", QStringLiteral("Széchenyi tér 1.")}));
    EXPECT_EQ(column(*l, "hely_neve"), QStringList(4, QStringLiteral("Szeged 1 posta")));
    EXPECT_EQ(column(*l, "felvetel")[1], QStringLiteral("true"));
    EXPECT_FALSE(column(*l, "megyenev")[1].isEmpty());
    l->closewindow(false);

    // A network entry without routes: one row of nulls.
    const qint64 empty = t.network("2", "4");
    auto e = t.list("2", empty);
    ASSERT_EQ(e->row_count(), 1);
    EXPECT_EQ(work_count(*e, QStringLiteral("irszam IS NULL AND jaratszam IS NULL AND uhsz IS NULL AND hely_neve IS NULL AND "
                                            "megyenev IS NULL AND felvetel IS NULL AND recordid IS NULL")),
              1);
    e->closewindow(false);
    EXPECT_EQ(q_qav_element_fulllist(t.ctx.radioenv, t.ctx.cur_user, qav_hal_mobilposta_member(), int(t.ceg), QStringLiteral("3")), 0);
}

TEST(qav_hal_mobilposta_list, route_delete_whole_or_not_at_all)
{
    struct link_case {
        const char* name;
        const char* tipus;
        bool helysito;
        bool blocks;
    };
    const QList<link_case> cases = {
        {"closed_element", "hal_mobilposta", false, true},
        {"substituting_element", "hal_mobilposta", true, true},
        {"type_with_leading_blanks", "  hal_mobilposta", false, true},
        {"an_address_of_the_same_id", "cim", true, false},
        {"no_link", nullptr, false, false},
    };
    const QString named = QStringLiteral("A törölni kívánt rekord csatolva van tájékoztatásokhoz, ezért a kért műveletet nem lehet végrehajtani!");
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.name);
        routes t;
        ui::message_recorder rec;
        const qint64 a = t.route("A-1");
        t.stop(a, t.mako, QStringLiteral("Széchenyi tér 1."));
        t.stop(a, t.pc);
        t.stop(a, t.kecskemet, QStringLiteral("Rákóczi út 9."));
        const qint64 b = t.route("B-2");
        const qint64 kept_stop = t.stop(b, t.pc, QStringLiteral("Dóm tér 1."));
        if (c.tipus) {
            const qint64 notice = t.put("hal_tajekoztatas", {{"id_halozat", t.network("1", "8")}});
            t.put("hal_tajekoztatas_helyettes", {{"id_haltaj", notice}, {"helysito", c.helysito}, {"tipus", c.tipus}, {"id_tipus", a}});
        }
        const qint64 before = t.route_rows();
        const int r = c_del_mobilposta(t.qav_dir(), t.words, int(a));
        if (c.blocks) {
            EXPECT_EQ(r, -4);
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.messages()[0].text, named);
            EXPECT_EQ(rec.messages()[0].code, ui::msg_info);
            EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Adatbázis integritás védelem"));
            EXPECT_EQ(t.route_rows(), before);
            continue;
        }
        EXPECT_EQ(r, 1);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_mobilposta WHERE id = ?"), {a}), 0);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_mobilposta_tartozkodas WHERE id_mobilposta = ?"), {a}), 0);
        // The second route keeps its stop, both its addresses and their windows.
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_mobilposta_tartozkodas WHERE id = ?"), {kept_stop}), 1);
        EXPECT_EQ(t.rows("cim"), 2);
        EXPECT_EQ(t.rows("idokoz"), 2);
        // The link of the address kind names an address the fixture never made.
        ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM hal_tajekoztatas_helyettes WHERE trim(tipus) = 'cim'")));
        qaltin::testing::expect_no_orphans(t.db);
    }

    // A failure at the last address deleted: nothing deleted, and it is said.
    routes t;
    ui::message_recorder rec;
    const qint64 a = t.route("A-1");
    t.stop(a, t.mako, QStringLiteral("Széchenyi tér 1."));
    t.stop(a, t.pc);
    const qint64 last_cim = t.count(QStringLiteral("SELECT id_cim_tel FROM hal_mobilposta_tartozkodas ORDER BY id DESC LIMIT 1"));
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE DELETE ON cim WHEN OLD.cimid = %1 "
                                         "BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END")
                              .arg(last_cim)));
    const qint64 before = t.route_rows();
    EXPECT_EQ(c_del_mobilposta(t.qav_dir(), t.words, int(a)), -5);
    EXPECT_TRUE(rec.saw(QStringLiteral("A törlés nem sikerült, az adatbázisból semmi sem törlődött.")));
    EXPECT_EQ(t.route_rows(), before);
}

TEST(qav_hal_mobilposta_list, deleting_from_the_list)
{
    routes t;
    ui::message_recorder rec(ui::id_yes);
    const qint64 a = t.route("A-1");
    t.stop(a, t.mako, QStringLiteral("Széchenyi tér 1."));
    t.stop(a, t.pc);
    const qint64 b = t.route("B-2");
    t.stop(b, t.kecskemet);
    // Without rights nothing goes.
    {
        shell::dolgozo nobody;
        nobody.jog = 0;
        qav_list refused(qav_element_list_def(t.words, t.header()), t.ctx.radioenv, nobody);
        refused.binds() << int(t.ceg) << QStringLiteral("1") << QStringLiteral("4");
        ASSERT_EQ(refused.database_open(), 1);
        refused.go_to_position(1);
        EXPECT_FALSE(refused.delete_currentrecord());
        EXPECT_EQ(rec.messages().last().title, QStringLiteral("Bocsi"));
        refused.closewindow(false);
    }
    auto l = t.list();
    ASSERT_EQ(l->row_count(), 3);
    // Deleting from the route's second row takes all its rows and stands on the first row.
    l->go_to_position(2);
    ASSERT_EQ(l->current_id().toInt(), int(a));
    rec.clear();
    EXPECT_TRUE(l->delete_currentrecord());
    EXPECT_TRUE(rec.saw(QStringLiteral("Biztosan törölni szeretnéd ezt a mobil posta járatot a hálózatból?")));
    EXPECT_EQ(l->row_count(), 1);
    EXPECT_EQ(l->current_position(), 0);
    EXPECT_EQ(l->current_id().toInt(), int(b));
    // With a row left and none current: told to choose one.
    l->set_current(0);
    rec.clear();
    EXPECT_FALSE(l->delete_currentrecord());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Előbb ki kell jelölni a törlendő sort!"));
    // The last route, then the network entry with its question; the window is to close.
    l->go_to_position(0);
    EXPECT_TRUE(l->delete_currentrecord());
    EXPECT_EQ(l->row_count(), 0);
    rec.clear();
    EXPECT_TRUE(l->delete_currentrecord());
    EXPECT_TRUE(rec.saw(QStringLiteral("Megerősíti, hogy törölni szeretné a jelengi szolgáltatás típust a cég hálózati elemei közül?")));
    EXPECT_TRUE(l->header_gone());
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatid = ?"), {t.h}), 0);
    l->closewindow(false);
}

TEST(qav_hal_mobilposta_list, network_entry_made_on_demand_and_deleted_from_its_empty_row)
{
    routes t;
    ui::message_recorder rec(ui::id_no);
    const qint64 other = t.company(QStringLiteral("Új Posta Bt."), 3);
    const auto open = [&](const QString& mode) {
        return qav_element_header_open(t.ctx.radioenv, t.ctx.cur_user, t.words, mode, int(other), QStringLiteral("1"));
    };
    const auto entries = [&] { return t.count(QStringLiteral("SELECT count(*) FROM halozat WHERE id_ceg = ? AND kod_heltip = '4'"), {other}); };
    EXPECT_FALSE(open(qav_mode_select));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Új Posta Bt. számára még nem került rögzítésre mobil posta járat egyetemes postai "
                                                     "szolgáltatás szolgáltatás területén, ezért választási lehetőség sincs."));
    EXPECT_FALSE(open(qav_mode_normal));
    EXPECT_EQ(rec.messages()[1].text,
              QStringLiteral("Úgy tűnik, hogy a(z) Új Posta Bt.\r\n még nem rendelkezik hálózati bejegyzéssel Egyetemes postai "
                             "szolgáltatás szolgáltatás területén  mobil posta kategóriában.\r\nLétrehozzam most ezt a bejegyzést az "
                             "adatbázisban? \r\n  (Nem esetén kilépek az ablakból módosítás nélkül.)"));
    EXPECT_EQ(entries(), 0);
    rec.answer_next(ui::id_yes);
    const auto made = open(qav_mode_normal);
    ASSERT_TRUE(made);
    EXPECT_EQ(entries(), 1);

    // Its list holds one row of nulls; "Töröl..." on it asks for the entry, and Yes deletes it.
    auto l = std::make_unique<qav_list>(qav_element_list_def(t.words, *made), t.ctx.radioenv, t.ctx.cur_user);
    l->binds() << int(other) << QStringLiteral("1") << QStringLiteral("4");
    ASSERT_EQ(l->database_open(), 1);
    ASSERT_EQ(l->row_count(), 1);
    l->go_to_position(0);
    rec.clear();
    rec.answer_next(ui::id_yes);
    EXPECT_TRUE(l->delete_currentrecord());
    EXPECT_TRUE(rec.saw(QStringLiteral("Megerősíti, hogy törölni szeretné a jelengi szolgáltatás típust")));
    EXPECT_TRUE(l->header_gone());
    EXPECT_EQ(entries(), 0);
    l->closewindow(false);
}
