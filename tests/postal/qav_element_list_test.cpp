// The parcel-locker list's logic: the header found, made on Yes (refused without rights, a
// failing insert leaving none), an unknown provider closing the list, "Select" without a
// header; the locker delete under the closure-notice check with its periods and address in
// one transaction, and the header delete only once no element names it.

#include "qav_list_support.h"

#include "postal/lists/qav_element_list.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;

namespace {

struct lockers : qav_program {
    qint64 ceg = company(QStringLiteral("Első Posta Kft.  "), 1);
    const qav_element_words& words = qav_hal_csomagautomata_words();

    std::optional<qav_element_header> open(const QString& mode, int cegid, const char* category = "1")
    {
        return qav_element_header_open(ctx.radioenv, ctx.cur_user, words, mode, cegid, QString::fromLatin1(category));
    }
    qint64 headers() const { return count(QStringLiteral("SELECT count(*) FROM halozat WHERE kod_heltip = '7'")); }
    int del(qint64 id) const { return c_del_element(qav_dir(), words, int(id)); }
    // A locker with its address and two periods.
    qint64 locker(qint64 halozat, qint64* cim_out = nullptr) const
    {
        const qint64 cim = put("cim", {{"uhsz", QStringLiteral("Fő utca 1.")}});
        put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "1"}, {"start_oo", 8}, {"stop_oo", 12}});
        put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "2"}, {"start_oo", 8}, {"stop_oo", 12}});
        if (cim_out)
            *cim_out = cim;
        return put("hal_csomagautomata", {{"id_halozat", halozat}, {"id_cim", cim}});
    }
    void fail_on(const char* table, const char* when) const
    {
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TRIGGER t_fail %1 ON %2 BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END")
                                .arg(QString::fromLatin1(when), QString::fromLatin1(table))));
    }
};

TEST(qav_element_list, header_found_made_or_refused)
{
    lockers t;
    ui::message_recorder rec(ui::id_no);
    // No, then Select without a header: nothing made, the list does not open.
    EXPECT_FALSE(t.open(qav_mode_normal, int(t.ceg)));
    EXPECT_TRUE(rec.saw(QStringLiteral("Úgy tűnik, hogy a(z) Első Posta Kft.\r\n   még nem rendelkezik hálózati bejegyzéssel "
                                       "egyetemes postai szolgáltatás szolgáltatás területén  csomagautomata kategóriában.")));
    EXPECT_FALSE(t.open(qav_mode_select, int(t.ceg)));
    EXPECT_TRUE(rec.saw(QStringLiteral("Első Posta Kft. számára még nem került rögzítésre csomag automata telephely "
                                       "egyetemes postai szolgáltatás szolgáltatás területén, ezért választási lehetőség sincs.")));
    // Yes without rights.
    t.ctx.cur_user.jog = 0;
    rec.answer_next(ui::id_yes);
    EXPECT_FALSE(t.open(qav_mode_normal, int(t.ceg)));
    EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal")));
    t.ctx.cur_user.jog = 63;
    // Yes with a failing insert: no header.
    t.fail_on("halozat", "BEFORE INSERT");
    rec.answer_next(ui::id_yes);
    EXPECT_FALSE(t.open(qav_mode_normal, int(t.ceg)));
    EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen mentési kisérlet a halozat.dbf táblában!  Kilépek.")));
    EXPECT_EQ(t.headers(), 0);
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TRIGGER t_fail")));
    // Yes: the header of provider, category 2 and type 7, then found again without asking.
    rec.answer_next(ui::id_yes);
    const auto made = t.open(qav_mode_normal, int(t.ceg), "2");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->cegnev, QStringLiteral("Első Posta Kft."));
    EXPECT_EQ(made->hsztipkod, QStringLiteral("2"));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatid = ? AND id_ceg = ? AND kod_hsztip = '2' AND kod_heltip = '7'"),
                      {made->halozatid, t.ceg}),
              1);
    rec.clear();
    const auto found = t.open(qav_mode_select, int(t.ceg), "2");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->halozatid, made->halozatid);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(qav_element_list, unknown_provider_closes_the_list)
{
    lockers t;
    ui::message_recorder rec(ui::id_yes);
    for (int cegid : {0, 101, int(t.ceg) + 50}) {
        rec.clear();
        EXPECT_FALSE(t.open(qav_mode_normal, cegid));
        EXPECT_TRUE(rec.saw(QStringLiteral("azonosítójú céget!"))) << cegid;
    }
    EXPECT_EQ(t.headers(), 0);
}

TEST(qav_element_list, locker_delete_under_the_notice_check)
{
    lockers t;
    ui::message_recorder rec;
    const qint64 h = t.put("halozat", {{"id_ceg", t.ceg}, {"kod_hsztip", "1"}, {"kod_heltip", "7"}});
    qint64 cim = 0;
    const qint64 id = t.locker(h, &cim);
    // A notice naming the locker blocks; a "cim" row of the same id does not.
    const qint64 notice = t.put("hal_tajekoztatas_helyettes", {{"tipus", QStringLiteral("hal_csomagautomata")}, {"id_tipus", id}});
    EXPECT_EQ(t.del(id), -4);
    EXPECT_TRUE(rec.saw(QStringLiteral("A törölni kívánt rekord csatolva van tájékoztatásokhoz")));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_csomagautomata")), 1);
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE hal_tajekoztatas_helyettes SET tipus = 'cim' WHERE helyettid = ?"), {notice}));

    // A failing element delete keeps the periods and the address too.
    t.fail_on("hal_csomagautomata", "BEFORE DELETE");
    rec.clear();
    EXPECT_EQ(t.del(id), -5);
    EXPECT_TRUE(rec.saw(QStringLiteral("A törlés nem sikerült, az adatbázisból semmi sem törlődött.")));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim = ?"), {cim}), 2);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE cimid = ?"), {cim}), 1);
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TRIGGER t_fail")));

    // Periods, address, element; another locker's rows stay; a vanished id deletes nothing.
    const qint64 other = t.locker(h);
    EXPECT_EQ(t.del(id), 1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim = ?"), {cim}), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE cimid = ?"), {cim}), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT id FROM hal_csomagautomata")), other);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz")), 2);
    EXPECT_EQ(t.del(id), 1);
    // A locker whose address is missing goes alone.
    const qint64 bare = t.put("hal_csomagautomata", {{"id_halozat", h}, {"id_cim", 999999}});
    EXPECT_EQ(t.del(bare), 1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz")), 2);
}

TEST(qav_element_list, header_delete_once_no_element_names_it)
{
    lockers t;
    ui::message_recorder rec;
    const qint64 h = t.put("halozat", {{"id_ceg", t.ceg}, {"kod_hsztip", "1"}, {"kod_heltip", "7"}});
    const qint64 id = t.locker(h);
    EXPECT_EQ(c_del_halozat(t.qav_dir(), t.words, int(h)), -4);
    EXPECT_EQ(t.headers(), 1);
    EXPECT_EQ(t.del(id), 1);
    t.fail_on("halozat", "BEFORE DELETE");
    EXPECT_EQ(c_del_halozat(t.qav_dir(), t.words, int(h)), -5);
    EXPECT_EQ(t.headers(), 1);
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TRIGGER t_fail")));
    EXPECT_EQ(c_del_halozat(t.qav_dir(), t.words, int(h)), 1);
    EXPECT_EQ(t.headers(), 0);
}

}  // namespace
