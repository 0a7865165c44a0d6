// The network merge without its dialog: stations (and vehicles) of the ticked networks move
// into the base network, emptied networks go when asked, renumbering follows the order the
// station rows were written, the report says what happened; an unknown partner or base
// network, a vanished network, too many stations and a failed write change nothing. The
// selection dialog's rows: ticks, the search window's key rules, the search anywhere in the key.

#include "station/registry/network_batch.h"

#include "registry_sheet_env.h"

#include <QDir>
#include <QFile>

using namespace qaltin;
using namespace qaltin::station;
using namespace qaltin::station::registry;

namespace {

// Sets up three networks for each test: base and second belong to one partner, third to another.
// They hold two, two and one stations, and second also has a vehicle. The counts expected below
// (2, 3, 5, 10001) all come from these rows, so adding a station here shifts them.
class NetworkMerge : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        owner = insert(QStringLiteral("partner"), {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        other = insert(QStringLiteral("partner"), {{"partnerkod", "000018"}, {"nev", "Béta Bt."}});
        base = insert(QStringLiteral("halozat"), {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner}});
        second = insert(QStringLiteral("halozat"), {{"halozatkod", "000102"}, {"okiratszam", "OK-2"}, {"pid_tulaj", owner}});
        third = insert(QStringLiteral("halozat"), {{"halozatkod", "000103"}, {"okiratszam", "OK-3"}, {"pid_tulaj", other}});
        // Written in this order: the renumbering follows it, not the codes.
        b1 = insert(QStringLiteral("site"), {{"halozatid", base}, {"allomaskod", "0005"}, {"allomasnev", "Öt"}});
        s1 = insert(QStringLiteral("site"), {{"halozatid", second}, {"allomaskod", "0001"}, {"allomasnev", "Egy"}});
        b2 = insert(QStringLiteral("site"), {{"halozatid", base}, {"allomaskod", "0001"}, {"allomasnev", "Alap egy"}});
        s2 = insert(QStringLiteral("site"), {{"halozatid", second}, {"allomaskod", "0003"}, {"allomasnev", "Három"}});
        t1 = insert(QStringLiteral("site"), {{"halozatid", third}, {"allomaskod", "0001"}, {"allomasnev", "Harmadik"}});
        // The vehicle hangs on the network alone, not on a station. A merge that deleted second
        // after moving only its stations would leave this row pointing at nothing.
        vehicle = insert(QStringLiteral("jarmu"), {{"halozatid", second}, {"sh_name", "Hajó"}});
        // Cleared last, so that a test can count messages from zero; the first test expects
        // exactly one.
        rec.clear();
    }
    // Fills by hand what the selection's confirm would hand over. The base is 000101 of partner
    // 000017 whether or not ids contains it, and halozatid is left for the merge to find.
    halo_osszefuzo_kozos merge_of(QList<qint64> ids, int renumbering, bool delete_emptied)
    {
        halo_osszefuzo_kozos m;
        m.registry = session.db();
        m.partnerkod = QStringLiteral("000017");
        m.halozatkod = QStringLiteral("000101");
        m.okiratszam = QStringLiteral("OK-1");
        m.a_aktivhalozatid = std::move(ids);
        // Counted from the member, because ids has already been moved from.
        m.aktivrecdarab = int(m.a_aktivhalozatid.size());
        m.ujrasorszamozas = renumbering;
        m.delsourcerec = delete_emptied;
        return m;
    }
    // Codes come in rowid order, not sorted, so a position in the list stands for a particular
    // station. A failed query gives an empty list, which fails against the non-empty lists
    // expected here.
    QStringList codes(qint64 halozatid)
    {
        QStringList out;
        auto q = session.db().exec(QStringLiteral("SELECT allomaskod FROM site WHERE halozatid = ? ORDER BY rowid"), {halozatid});
        while (q && q->next())
            out << q->value(0).toString();
        return out;
    }
    // Every station with its network and code, and every network: what a refused merge keeps.
    QString snapshot()
    {
        QString out;
        auto q = session.db().exec(QStringLiteral("SELECT siteid, halozatid, allomaskod FROM site ORDER BY siteid"));
        while (q && q->next())
            out += q->value(0).toString() + u'/' + q->value(1).toString() + u'/' + q->value(2).toString() + u';';
        // UNION ALL keeps duplicates, so second appears twice, once for its own row and once for
        // its vehicle. With a plain UNION, a vehicle moved from second to base would leave the
        // text unchanged.
        q = session.db().exec(QStringLiteral("SELECT halozatid FROM halozat UNION ALL SELECT halozatid FROM jarmu"));
        while (q && q->next())
            out += q->value(0).toString() + u';';
        return out;
    }

    qint64 owner = 0, other = 0, base = 0, second = 0, third = 0, b1 = 0, b2 = 0, s1 = 0, s2 = 0, t1 = 0, vehicle = 0;
};

}  // namespace

TEST_F(NetworkMerge, TheBaseTickedAmongOthersIsReportedAndItsStationsRenumberedInWrittenOrder)
{
    halo_osszefuzo_kozos m = merge_of({base, second, third}, 1, true);
    // The result is not a station count: it is one more than the number of networks handed in,
    // here 3 + 1. The single-network merges below return 2, even the one that moves 9999 stations.
    EXPECT_EQ(m.osszefuzes_main(), 4);
    // merge_of never sets halozatid, so this value was found by the merge itself from the partner
    // code, network code and document number.
    EXPECT_EQ(m.halozatid, base);
    EXPECT_EQ(codes(base), (QStringList{"0001", "0002", "0003", "0004", "0005"}));
    auto q = session.db().exec(QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY allomaskod"), {base});
    QList<qint64> order;
    while (q && q->next())
        order << q->value(0).toLongLong();
    // Overwriting the result destroys its QSqlQuery, so this SELECT is no longer held open on the
    // connection during the checks that follow.
    q = result<QSqlQuery>::failure(QString());
    EXPECT_EQ(order, (QList<qint64>{b1, s1, b2, s2, t1}));
    // The emptied networks are gone; the vehicle went with the stations.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 1);
    // Here count reads one number, the vehicle's network key, rather than counting rows.
    EXPECT_EQ(count(QStringLiteral("SELECT halozatid FROM jarmu WHERE jarmuid = ?"), {vehicle}), base);
    qaltin::testing::expect_no_orphans(session.db());
    ASSERT_EQ(rec.messages().size(), 1);
    // The base is listed by its key but adds nothing to the total: 2 + 1 = 3 stations moved.
    // Renumbering covers the base's own two stations as well, hence 5.
    EXPECT_EQ(rec.messages()[0].text,
              QStringLiteral("Összefűzésre váró hálózatok:\r\n%1     Alapháló\r\n%2     Hozzámásolva az alaphálóhoz. (    2db állomás)\r\n"
                             "Üresen maradt hálózat rekord(ok) törölve.\r\n%3     Hozzámásolva az alaphálóhoz. (    1db állomás)\r\n"
                             "Üresen maradt hálózat rekord(ok) törölve.\r\nÖsszesen 3 db állomás.\r\n"
                             "Újrasorszámozott állomások száma: 5")
                  .arg(base)
                  .arg(second)
                  .arg(third));
    EXPECT_EQ(rec.messages()[0].code, ui::msg_info);
    EXPECT_TRUE(rec.messages()[0].title.isEmpty());
    EXPECT_EQ(m.first_station(), b1);
}

TEST_F(NetworkMerge, WithoutRenumberingCodesStayAndEmptiedNetworksStayWhenNotToBeDeleted)
{
    halo_osszefuzo_kozos m = merge_of({second}, 0, false);
    EXPECT_EQ(m.osszefuzes_main(), 2);
    // The base network was not ticked: the stations move into it all the same.
    EXPECT_EQ(codes(base), (QStringList{"0005", "0001", "0001", "0003"}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatid = ?"), {second}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE halozatid = ?"), {second}), 0);
    qaltin::testing::expect_no_orphans(session.db());
    EXPECT_TRUE(rec.messages().last().text.endsWith(QStringLiteral("Összesen 2 db állomás.\r\nNincs újrasorszámozott állomás.")));
    // With ujrasorszamozas at 0 the call returns 0 and renumbers nothing, although the base now
    // holds code 0001 twice.
    EXPECT_EQ(m.ujrasorszamozas_main(), 0);
    // Renumbering alone: a network without stations says so; one station becomes "0001".
    m.ujrasorszamozas = 1;
    // The merge above emptied second but kept its row, which makes it the network without stations
    // needed here.
    m.halozatid = second;
    rec.clear();
    EXPECT_EQ(m.ujrasorszamozas_main(), -1);
    EXPECT_EQ(rec.messages().last().title, QStringLiteral("Gond???"));
    m.halozatid = third;
    // The 1 is the number of stations renumbered. third was not in the merged list, so it still
    // has t1, whose code was 0001 already.
    EXPECT_EQ(m.ujrasorszamozas_main(), 1);
    EXPECT_EQ(codes(third), QStringList{"0001"});
}

TEST_F(NetworkMerge, AnUnknownPartnerOrBaseNetworkAVanishedNetworkOrAFailedWriteChangesNothing)
{
    const QString before = snapshot();
    // One refused merge: change runs on a fresh, otherwise valid merge just before it starts, and
    // may alter the merge object or the database. message is only the beginning of the expected
    // text.
    struct refusal_case {
        const char* name;
        std::function<void(halo_osszefuzo_kozos&)> change;
        int code;
        const char* message;
    };
    const QList<refusal_case> cases{
        {"unknown partner", [](halo_osszefuzo_kozos& m) { m.partnerkod = QStringLiteral("000099"); }, -1,
         "A megadott partnerkód nem szerepel az adatbázisban!\r\nÖsszemásolás nem történt."},
        // The code and the document number exist, but under another owner.
        {"another owner", [](halo_osszefuzo_kozos& m) {
             // Both values belong to third, whose owner is partner 000018, while partnerkod stays
             // 000017. The partner is found but the network is not his, which gives -2 instead of
             // -1.
             m.halozatkod = QStringLiteral("000103");
             m.okiratszam = QStringLiteral("OK-3");
         },
         -2, "A megadott partnerkódhoz nem tartozik ilyen hálózatkód és okiratszám az adatbázisban!\r\nÖsszemásolás nem történt."},
        {"vanished", [this](halo_osszefuzo_kozos& m) { m.a_aktivhalozatid = {second, 9999}; }, -1,
         "A további összefűzés leállítva, mert van olyan hálózat, amelyet közben eltünt a nyilvántartásból!\r\nAz eddigi munka:\r\n"},
        {"failed write", [this](halo_osszefuzo_kozos&) {
             // This case must stay last: the trigger remains in the database and would make any
             // later renumbering fail. The ASSERT leaves only this lambda, so the loop would still
             // go on if the trigger could not be created.
             ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER spoil BEFORE UPDATE OF allomaskod ON site "
                                                          "BEGIN SELECT RAISE(ABORT, 'a lemez megtelt'); END")));
         },
         -1, "Nem sikerült az összefűzés, az adatbázis nem változott."},
    };
    for (const refusal_case& c : cases) {
        rec.clear();
        halo_osszefuzo_kozos m = merge_of({base, second}, 1, true);
        c.change(m);
        EXPECT_EQ(m.osszefuzes_main(), c.code) << c.name;
        ASSERT_FALSE(rec.messages().isEmpty()) << c.name;
        // Compared by beginning only, since the vanished network's report goes on with the work
        // done so far.
        EXPECT_TRUE(rec.messages().last().text.startsWith(QString::fromUtf8(c.message))) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
        // RAISE(ABORT) undoes just the failing statement and leaves the transaction open, so the
        // merge has to roll back itself. A transaction left open would also swallow the writes of
        // the next case.
        EXPECT_FALSE(session.db().in_transaction()) << c.name;
    }
    // The vanished network's report names what was done so far, and that it was undone.
    rec.clear();
    // Renumbering is off, so the trigger left by the last case does not fire. second comes before
    // the missing 9999, so its two stations have been moved by the time the merge stops and must
    // be put back.
    halo_osszefuzo_kozos m = merge_of({second, 9999}, 0, true);
    EXPECT_EQ(m.osszefuzes_main(), -1);
    EXPECT_EQ(rec.messages().last().title, QStringLiteral("STOP!!!"));
    EXPECT_TRUE(rec.messages().last().text.contains(QStringLiteral("Hozzámásolva az alaphálóhoz. (    2db állomás)")));
    EXPECT_TRUE(rec.messages().last().text.endsWith(QStringLiteral("Az összefűzés visszavonva, az adatbázis nem változott.")));
    qaltin::testing::expect_no_orphans(session.db());
}

TEST_F(NetworkMerge, ABaseNetworkTooLargeForFourDigitCodesIsRefusedBeforeAnythingMoves)
{
    // Adds 9997 stations to the two second already has, 9999 in all. With the base's two the
    // merged network would hold 10001, more than the codes 0001 to 9999 can number.
    ASSERT_TRUE(session.db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9997) "
                                                 "INSERT INTO site (halozatid, allomaskod) SELECT ?, '9999' FROM n"),
                                  {second}));
    const QString before = snapshot();
    halo_osszefuzo_kozos m = merge_of({second}, 1, true);
    EXPECT_EQ(m.osszefuzes_main(), -3);
    // The number reported is the size the base would have after the merge, not its present two
    // stations.
    EXPECT_TRUE(rec.saw(QStringLiteral("Az alaphálózat állomásainak száma (10001)")));
    EXPECT_EQ(snapshot(), before);
    // Without renumbering the same merge goes through.
    m.ujrasorszamozas = 0;
    EXPECT_EQ(m.osszefuzes_main(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE halozatid = ?"), {base}), 10001);
    qaltin::testing::expect_no_orphans(session.db());
}

TEST_F(NetworkMerge, TheSelectionTicksOrdersSearchesAndHandsOverTheTickedNetworksInStoredOrder)
{
    registry_sheet s(session);
    s.database_read(base, b1);
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("tmp")));
    auto table = xf_select_halozat(s, root + QStringLiteral("tmp"), true);
    ASSERT_TRUE(table.ok());
    auto loaded = merge_selection::load(table->db, table->table, table->captions);
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    merge_selection& sel = *loaded;
    xfind_list& l = sel.list();
    ASSERT_EQ(l.view().size(), 3);
    EXPECT_EQ(l.key_captions(), QStringLiteral("Part.kód + Hál.kód"));
    const int nev = l.field_index(QStringLiteral("nev"));
    const int allomasnev = l.field_index(QStringLiteral("allomasnev"));
    // A key of station name and owner name: Ctrl on the owner name takes out only that term.
    ASSERT_FALSE(l.left_click(allomasnev));
    // A click that is accepted returns no message. Ctrl on a field outside the key appends it as
    // the next term; on a field already in the key it removes it.
    ASSERT_FALSE(l.ctrl_click(nev));
    EXPECT_EQ(l.key_captions(), QStringLiteral("Állomás neve + Engedélyes neve"));
    ASSERT_FALSE(l.ctrl_click(nev));
    EXPECT_EQ(l.key_captions(), QStringLiteral("Állomás neve"));
    // Ctrl on the first of two terms leaves the second alone.
    ASSERT_FALSE(l.ctrl_click(nev));
    ASSERT_FALSE(l.ctrl_click(allomasnev));
    EXPECT_EQ(l.key_captions(), QStringLiteral("Engedélyes neve"));
    // The owner name is now the only term, and a key may not become empty, so the click is refused
    // with a message.
    const auto last = l.ctrl_click(nev);
    ASSERT_TRUE(last.has_value());
    EXPECT_TRUE(last->text.startsWith(QStringLiteral("Nem hagyom a rendezést teljesen kikapcsolni, ")));
    // The right click reverses the key last built, not the table's first tag.
    ASSERT_FALSE(l.left_click(allomasnev));
    // Reads the view afresh at each call, so it shows the current order. There is one row per
    // network, with the station of the lowest code: the base shows "Alap egy" (0001), not "Öt"
    // (0005).
    const auto names = [&] {
        QStringList out;
        for (int i : l.view())
            out << l.value(i, allomasnev).toString();
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"Alap egy", "Egy", "Harmadik"}));
    ASSERT_TRUE(l.right_click());
    EXPECT_EQ(names(), (QStringList{"Harmadik", "Egy", "Alap egy"}));
    // The search finds the text anywhere in the key, upper or lower case alike.
    auto found = l.search(QStringLiteral("RMAD"), false, false, l.view().first(), true);
    EXPECT_EQ(l.value(found.current, allomasnev).toString(), QStringLiteral("Harmadik"));
    // With the second argument true the key must begin with the text. "Harmadik" has it only from
    // its third letter, so nothing is found.
    found = l.search(QStringLiteral("RMAD"), true, false, l.view().first(), true);
    EXPECT_EQ(found.status, QStringLiteral("Nem található ilyen kezdetű kifejezés!"));

    // Ticks in any order are handed over in the table's stored order.
    for (int i : l.view())
        sel.set_ticked(i, l.value(i, l.field_index(QStringLiteral("halozatid"))).toLongLong() != second);
    EXPECT_EQ(sel.ticked_count(), 2);
    halo_osszefuzo_kozos m;
    EXPECT_EQ(sel.confirm(m, QStringLiteral("000017"), QStringLiteral("000101"), QStringLiteral("OK-1"), 1, false), 2);
    // The loop ticked along the reversed view, third before base, yet base comes first here.
    EXPECT_EQ(m.a_aktivhalozatid, (QList<qint64>{base, third}));
    EXPECT_EQ(m.aktivrecdarab, 2);
    EXPECT_EQ(m.ujrasorszamozas, 1);
    EXPECT_FALSE(m.delsourcerec);
    EXPECT_FALSE(sel.list().has_order());
    xf_dbc_close(*table);

    // Codes are padded with zeros to six digits, but an empty one stays empty and does not turn
    // into 000000.
    EXPECT_EQ(merge_partner_code(QStringLiteral("17")), QStringLiteral("000017"));
    EXPECT_EQ(merge_partner_code(QString()), QString());
    // A text that is no number replaces the two ids with ten zeros.
    m.create_a_aktivhalozatid(QStringLiteral("sok"));
    EXPECT_EQ(m.a_aktivhalozatid, QList<qint64>(10, 0));
}

// Runs the window's merge three times with one hof, the hook taking the dialog's place: answer 1
// is too few networks, -1 ends without a message, and 2 lets the merge go ahead.
TEST_F(NetworkMerge, TheWindowsMergeTicksItsNetworkAndNeedsTwoTickedNetworks)
{
    registry_sheet s(session);
    s.database_read(second, s1);
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("tmp")));
    std::unique_ptr<halo_osszefuzo_kozos> hof;
    int answer = 1;
    QString file;
    network_batch_hooks hooks;
    // The sheet stands on second while the page's fields name 000101, so the object arrives with
    // second's key but the base's code. answer is captured by reference, so each call returns the
    // value set just before it.
    hooks.merge_dialog = [&](halo_osszefuzo_kozos& m, const choice_table& t) {
        file = t.file;
        EXPECT_EQ(m.halozatid, second);
        EXPECT_EQ(m.halozatkod, QStringLiteral("000101"));  // as the page shows it
        EXPECT_EQ(m.dbfnevelo, QStringLiteral("fu_"));
        auto q = t.db.exec(QStringLiteral("SELECT halozatid FROM ") + db::quote_identifier(t.table) + QStringLiteral(" WHERE aktiv = 1"));
        EXPECT_TRUE(q && q->next() && q->value(0).toLongLong() == second);
        m.a_aktivhalozatid = {second, base};
        return answer;
    };
    const merge_base shown{QStringLiteral("000017"), QStringLiteral("000101"), QStringLiteral("OK-1")};
    const QString tmp = root + QStringLiteral("tmp");
    EXPECT_FALSE(halozat_osszefuzes(s, worker, tmp, shown, hof, hooks));
    EXPECT_TRUE(rec.saw(QStringLiteral("Legalább 2 hálózatot ki kellett volna választani az összefűzéshez.")));
    EXPECT_FALSE(QFile::exists(file));
    // hof starts out null and the first call creates the object, even though that call merges
    // nothing.
    halo_osszefuzo_kozos* first_object = hof.get();
    ASSERT_NE(first_object, nullptr);
    answer = -1;
    rec.clear();
    EXPECT_FALSE(halozat_osszefuzes(s, worker, tmp, shown, hof, hooks));
    EXPECT_TRUE(rec.messages().isEmpty());
    answer = 2;
    // Set on the kept object between two calls, so it must survive into the next one. Without
    // renumbering the base ends up with the codes 0005, 0001, 0001 and 0003.
    hof->ujrasorszamozas = 0;
    const auto target = halozat_osszefuzes(s, worker, tmp, shown, hof, hooks);
    ASSERT_TRUE(target);
    EXPECT_EQ(hof.get(), first_object);  // one object for the window's lifetime
    EXPECT_EQ(target->halozatid, base);
    // s1 and b2 both carry 0001 now, and s1, written earlier, is the one returned. Renumbering
    // would have given 0001 to b1 instead.
    EXPECT_EQ(target->siteid, s1);  // the base network's first station by code
}
