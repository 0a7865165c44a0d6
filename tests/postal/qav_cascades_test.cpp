/*
 * Checks that deleting a company, or one category of its networks, removes the dependent rows and
 * nothing else, and that a failed or refused delete leaves the database as it was. Each test
 * builds its rows through postal_db, calls the function under test, then reads the same database
 * file back with plain SQL. Two independent collectors carry the larger checks: owned_rows walks
 * the references down from one company, while user_rows lists what the tables really hold. A row
 * present in the second but in no company's first is an orphan. The fixture must exist before the
 * calls, because the dbc_ functions work on the tables it has opened.
 */
#include "qav_test_env.h"

#include "postal/base/qav_cascades.h"
#include "postal/base/qav_database.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_catalogue;
using qaltin::testing::qav_start_dir;
using qaltin::testing::qav_value;

namespace {

const QString crlf = QStringLiteral("\r\n");

// A fresh postal database, open under its own table names as the sharing windows hold it.
struct postal_db : qav_start_dir {
    db::catalogue cat = qav_catalogue();
    db::database db;

    // dbc_qav_open opens the tables that the dbc_ calls use; db is a further connection to the
    // same file, through which the tests write and read. The recorder lives only in this
    // constructor, so whatever opening reports stays out of the recorder a test creates
    // afterwards.
    postal_db()
    {
        ui::message_recorder quiet;
        EXPECT_EQ(dbc_qav_open(&env), 10505);
        db = *db::database::open(qav_file());
    }
    // Returns the key of the new row, which callers store in the referring column of the next row.
    // Parents therefore have to be put before their children.
    qint64 put(const char* table, const QVariantMap& values) const
    {
        return qaltin::testing::qav_put(db, cat, QString::fromLatin1(table), values);
    }
    // Gives the first column of the first row, so it also serves to read a single key or flag. A
    // query that fails or yields no row gives -1, so a check for 0 cannot pass because a table is
    // missing.
    qint64 count(const QString& sql, const QVariantList& binds = {}) const
    {
        auto q = db.exec(sql, binds);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    // An address with `intervals` weekly intervals.
    qint64 address(int intervals, const char* street = "Fő utca 1.") const
    {
        const qint64 cim = put("cim", {{"id_irszam", 1}, {"uhsz", street}});
        // The day codes run from "1" up to `intervals` as text, so address(2) makes one cim row
        // and two idokoz rows, and address(0) an address with no interval at all.
        for (int day = 1; day <= intervals; ++day)
            put("idokoz", {{"id_cim", cim}, {"kod_hetnap", QString::number(day)}, {"start_oo", 8}, {"stop_oo", 16}});
        return cim;
    }
    qint64 network(qint64 ceg, const char* category, const char* type) const
    {
        return put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", category}, {"kod_heltip", type}});
    }

    // A company with one element of every type, each with its addresses, intervals and child
    // rows, and with a zone, a product with a band and its prices, and a settlement group.
    qint64 full_company(const QString& name) const
    {
        // quva_cegid is the length of the name, so companies kept side by side need names of
        // different lengths: "Első Kft." gives 9 and "Második Kft." gives 12.
        const qint64 ceg = put("ceg", {{"cegnev", name}, {"quva_cegid", name.size()}, {"jel_epsz", 1}, {"jel_epsznh", 1}});
        const qint64 group = put("telcsop", {{"id_ceg", ceg}, {"telcsopnev", QString(name + QStringLiteral(" csoport"))}});
        put("telcsop_irszam", {{"id_telcsop", group}, {"id_irszam", 1}});
        // This element also refers to the settlement group. A category delete removes the element
        // but must keep the group, which belongs to the company itself.
        put("hal_telepules", {{"id_halozat", network(ceg, "1", "1")}, {"id_szolgal", 5}, {"id_telcsop", group}});
        const qint64 office = put("hal_allandohely", {{"id_halozat", network(ceg, "1", "2")}, {"id_cim", address(2)}, {"hely_neve", name}});
        put("hal_allandohely_szolg", {{"id_halall", office}, {"id_szolgal", 1}});
        const qint64 point = put("hal_tampont", {{"id_halozat", network(ceg, "1", "3")}, {"id_cim", address(1)}, {"id_allandohely", office}});
        put("hal_tampont_kulter", {{"id_tampont", point}, {"id_irszam", 1}, {"kulterulet", "Tanya"}});
        const qint64 route = put("hal_mobilposta", {{"id_halozat", network(ceg, "1", "4")}, {"id_allandohely", office}});
        // A stop holds two addresses of its own, in id_cim_tel and id_cim_tar, so a delete that
        // looks only for an id_cim column would leave both behind.
        put("hal_mobilposta_tartozkodas", {{"id_mobilposta", route}, {"id_cim_tel", address(1, "MobilPosta_Telepules")},
                                           {"id_cim_tar", address(1)}, {"felvetel", true}});
        // The second stop has 0 in id_cim_tar, meaning no address there; following the references
        // has to pass over it.
        put("hal_mobilposta_tartozkodas", {{"id_mobilposta", route}, {"id_cim_tel", address(2, "MobilPosta_Telepules")},
                                           {"id_cim_tar", 0}});
        put("hal_levelgyujto", {{"id_halozat", network(ceg, "1", "5")}, {"id_cim", address(1)}, {"id_allandohely", office}});
        const qint64 helper = put("hal_kozremukodo", {{"id_halozat", network(ceg, "2", "6")}, {"id_cim", address(0)}, {"id_kmtipus", 1}});
        put("hal_kozremukodo_szolg", {{"id_halkoz", helper}, {"id_szolgal", 15}});
        put("hal_csomagautomata", {{"id_halozat", network(ceg, "3", "7")}, {"id_cim", address(1)}});
        const qint64 notice = put("hal_tajekoztatas", {{"id_halozat", network(ceg, "1", "8")}, {"akadalytip", "Tervezett"}});
        // tipus names the table that id_tipus points into. This row only mentions the office,
        // which already belongs to its own network, whereas the next row points to an address that
        // nothing else refers to.
        put("hal_tajekoztatas_helyettes", {{"id_haltaj", notice}, {"helysitett", true}, {"tipus", "hal_allandohely"}, {"id_tipus", office}});
        const qint64 substitute = put("hal_tajekoztatas_helyettes",
                                      {{"id_haltaj", notice}, {"helysito", true}, {"tipus", "cim"}, {"id_tipus", address(2)}});
        // The notice and its substitute refer to each other. The notice has to exist first to give
        // the substitute its id_haltaj, so id_helyett can only be filled in afterwards.
        EXPECT_TRUE(db.exec(QStringLiteral("UPDATE hal_tajekoztatas SET id_helyett = ? WHERE id = ?"), {substitute, notice}).ok());
        put("hal_feldolgozopont", {{"id_halozat", network(ceg, "3", "9")}, {"id_cim", address(0)}});
        put("hal_ugyfelszolgalat", {{"id_halozat", network(ceg, "3", "A")}, {"id_cim", address(2)}});
        // Type "B" shares the table hal_telepules with type "1" but sits in category "3", so a
        // delete of category "1" must choose by network and not empty the table by company.
        put("hal_telepules", {{"id_halozat", network(ceg, "3", "B")}, {"id_szolgal", 21}, {"orszagos", true}});

        const qint64 zone = put("zonadef", {{"id_ceg", ceg}, {"zonadefnev", "Szomszédok"}});
        put("zonadef_orszag", {{"id_zonadef", zone}, {"id_orszag", 2001}});
        const qint64 product = put("ar_termek", {{"id_ceg", ceg}, {"termeknev", "Levél"}, {"id_tercsop", 1}, {"kod_hsztip", "1"},
                                                 {"id_szolgal", 5}});
        const qint64 band = put("ar_szolgar", {{"id_termek", product}, {"suly_ig", 50}});
        put("ar_szolgar_km", {{"id_szolgar", band}, {"km_ig", 100}, {"ar", 120}, {"kmartipus", 1}});
        // The zone price ties the price band to the company's zone, so these rows are reachable
        // along two branches, ar_termek and zonadef.
        put("ar_szolgar_zona", {{"id_szolgar", band}, {"id_zonadef", zone}, {"ar", 300}});
        put("ar_tobbletszolg", {{"id_termek", product}, {"id_tsztip", 1}, {"alapdij", 50}});
        return ceg;
    }
};

// Every row that belongs to a company, found by following the references from the company
// row, as "table:key".
QSet<QString> owned_rows(const postal_db& p, qint64 ceg)
{
    // The walk sees only what is still connected. If an element is deleted but its address stays,
    // the address is missing from this set while user_rows still lists it, and comparing the two
    // exposes it.
    QSet<QString> out;
    // Records the rows of `table` whose `where` column holds one of the owners, and returns their
    // keys to serve as owners one level down. With no owners, or with a query that fails, it adds
    // nothing and reports nothing.
    const auto keys = [&](const QString& table, const QString& key, const QString& where, const QList<qint64>& owners) {
        QList<qint64> found;
        for (const qint64 owner : owners) {
            auto q = p.db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(key, table, where), {owner});
            while (q && q->next())
                found << q->value(0).toLongLong();
        }
        for (const qint64 k : found)
            out.insert(table + u':' + QString::number(k));
        return found;
    };
    // Goes the other way, from a row to the one it refers to. It returns the ids held in a column
    // and drops 0 and NULL, which both read as 0. Nothing is recorded here: the caller still has
    // to pass the ids to keys.
    const auto field = [&](const QString& table, const QString& field, const QList<qint64>& ids) {
        QList<qint64> out_ids;
        for (const qint64 id : ids) {
            auto q = p.db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(field, table), {id});
            if (q && q->next() && q->value(0).toLongLong() > 0)
                out_ids << q->value(0).toLongLong();
        }
        return out_ids;
    };
    // The key is looked up by itself, so a company whose row is gone gives an empty list, and then
    // everything below comes out empty as well.
    const QList<qint64> company = keys(QStringLiteral("ceg"), QStringLiteral("cegid"), QStringLiteral("cegid"), {ceg});
    const QList<qint64> networks = keys(QStringLiteral("halozat"), QStringLiteral("halozatid"), QStringLiteral("id_ceg"), company);
    QList<qint64> addresses;
    for (const char* t : {"hal_telepules", "hal_allandohely", "hal_tampont", "hal_mobilposta", "hal_levelgyujto", "hal_kozremukodo",
                          "hal_csomagautomata", "hal_tajekoztatas", "hal_feldolgozopont", "hal_ugyfelszolgalat"}) {
        const QString table = QString::fromLatin1(t);
        const QList<qint64> ids = keys(table, QStringLiteral("id"), QStringLiteral("id_halozat"), networks);
        // Not every element table has its own id_cim, so the column is tested before it is read.
        if (p.db.has_column(table, QStringLiteral("id_cim")))
            addresses << field(table, QStringLiteral("id_cim"), ids);
        if (table == u"hal_allandohely")
            keys(QStringLiteral("hal_allandohely_szolg"), QStringLiteral("id"), QStringLiteral("id_halall"), ids);
        if (table == u"hal_tampont")
            keys(QStringLiteral("hal_tampont_kulter"), QStringLiteral("id"), QStringLiteral("id_tampont"), ids);
        if (table == u"hal_kozremukodo")
            keys(QStringLiteral("hal_kozremukodo_szolg"), QStringLiteral("id"), QStringLiteral("id_halkoz"), ids);
        if (table == u"hal_mobilposta") {
            const QList<qint64> stops = keys(QStringLiteral("hal_mobilposta_tartozkodas"), QStringLiteral("id"),
                                             QStringLiteral("id_mobilposta"), ids);
            addresses << field(QStringLiteral("hal_mobilposta_tartozkodas"), QStringLiteral("id_cim_tel"), stops)
                      << field(QStringLiteral("hal_mobilposta_tartozkodas"), QStringLiteral("id_cim_tar"), stops);
        }
        if (table == u"hal_tajekoztatas") {
            const QList<qint64> rows = keys(QStringLiteral("hal_tajekoztatas_helyettes"), QStringLiteral("helyettid"),
                                            QStringLiteral("id_haltaj"), ids);
            for (const qint64 r : rows) {
                // Only rows with tipus 'cim' own what id_tipus points to. Other types name an
                // element that is found through its own network.
                auto q = p.db.exec(QStringLiteral("SELECT id_tipus FROM hal_tajekoztatas_helyettes WHERE helyettid = ? AND tipus = 'cim'"), {r});
                if (q && q->next())
                    addresses << q->value(0).toLongLong();
            }
        }
    }
    // Addresses are looked up after the loop, once every element type has contributed. An id whose
    // cim row no longer exists is not recorded, and one collected twice counts once, since the
    // result is a set.
    keys(QStringLiteral("cim"), QStringLiteral("cimid"), QStringLiteral("cimid"), addresses);
    keys(QStringLiteral("idokoz"), QStringLiteral("idokozid"), QStringLiteral("id_cim"), addresses);
    const QList<qint64> groups = keys(QStringLiteral("telcsop"), QStringLiteral("telcsopid"), QStringLiteral("id_ceg"), company);
    keys(QStringLiteral("telcsop_irszam"), QStringLiteral("id"), QStringLiteral("id_telcsop"), groups);
    const QList<qint64> zones = keys(QStringLiteral("zonadef"), QStringLiteral("zonadefid"), QStringLiteral("id_ceg"), company);
    keys(QStringLiteral("zonadef_orszag"), QStringLiteral("id"), QStringLiteral("id_zonadef"), zones);
    const QList<qint64> products = keys(QStringLiteral("ar_termek"), QStringLiteral("termekid"), QStringLiteral("id_ceg"), company);
    keys(QStringLiteral("ar_tobbletszolg"), QStringLiteral("tszolgid"), QStringLiteral("id_termek"), products);
    const QList<qint64> bands = keys(QStringLiteral("ar_szolgar"), QStringLiteral("szolgarid"), QStringLiteral("id_termek"), products);
    keys(QStringLiteral("ar_szolgar_km"), QStringLiteral("id"), QStringLiteral("id_szolgar"), bands);
    keys(QStringLiteral("ar_szolgar_zona"), QStringLiteral("id"), QStringLiteral("id_szolgar"), bands);
    return out;
}

// The rows of every user table, as "table:key".
QSet<QString> user_rows(const postal_db& p)
{
    QSet<QString> out;
    for (const auto& t : p.cat.tables()) {
        const db::field_def* key = t.autoinc_field();
        // Tables without an automatic key are left out, and so is irszam, whose rows the companies
        // only refer to. A dropped table fails the query and contributes no rows.
        if (!key || t.name == u"irszam")
            continue;
        auto q = p.db.exec(QStringLiteral("SELECT %1 FROM %2").arg(key->name, t.name));
        while (q && q->next())
            out.insert(t.name + u':' + q->value(0).toString());
    }
    return out;
}

}  // namespace

TEST(qav_cascades, flags_follow_the_networks_of_a_company)
{
    postal_db p;
    const qint64 a = p.put("ceg", {{"cegnev", "Első Kft."}, {"quva_cegid", 1}, {"jel_epszh", 1}});
    const qint64 b = p.put("ceg", {{"cegnev", "Második Kft."}, {"quva_cegid", 2}, {"jel_epszh", 1}});
    p.network(a, "1", "A");
    p.network(a, "1", "2");
    p.network(a, "3", "7");
    p.network(b, "2", "5");
    ui::message_recorder rec;
    EXPECT_EQ(dbc_qav_set_ceg_szolgkat_value(nullptr, QString(), a), 2);
    // The three flags are read as the digits of one number. Company a has networks in categories
    // 1, 1 and 3, so jel_epsz is 1, jel_epszh falls from the stored 1 to 0, and jel_epsznh is 1:
    // 101.
    EXPECT_EQ(p.count(QStringLiteral("SELECT jel_epsz * 100 + jel_epszh * 10 + jel_epsznh FROM ceg WHERE cegid = ?"), {a}), 101);
    EXPECT_EQ(p.count(QStringLiteral("SELECT jel_epszh FROM ceg WHERE cegid = ?"), {b}), 1);  // only the one asked for
    EXPECT_EQ(dbc_qav_set_ceg_szolgkat_value(nullptr, QString(), 0), 3);
    EXPECT_EQ(dbc_qav_set_ceg_szolgkat_value(nullptr, QStringLiteral("xx_"), 0), 0);  // nothing open under the prefix
    EXPECT_TRUE(rec.messages().isEmpty());

    // A write that fails changes no company.
    ASSERT_TRUE(p.db.exec(QStringLiteral("UPDATE ceg SET jel_epsz = 0, jel_epszh = 1")).ok());
    // The trigger refuses updates of company b only, so an update of company a is not itself
    // blocked. It is created after the UPDATE above, which it would otherwise abort.
    ASSERT_TRUE(p.db.exec(QStringLiteral("CREATE TRIGGER no_flags BEFORE UPDATE ON ceg WHEN NEW.cegid = %1 "
                                         "BEGIN SELECT RAISE(ABORT, 'zárolt cég'); END").arg(b)).ok());
    EXPECT_EQ(dbc_qav_set_ceg_szolgkat_value(nullptr, QString(), 0), 0);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("zárolt cég")));
    EXPECT_EQ(p.count(QStringLiteral("SELECT sum(jel_epsz) + sum(jel_epszh) FROM ceg")), 2);
}

TEST(qav_cascades, category_delete_reports_what_it_deleted)
{
    postal_db p;
    const qint64 ceg = p.put("ceg", {{"cegnev", "Posta Zrt."}, {"quva_cegid", 1}, {"jel_epsz", 1}, {"jel_epsznh", 1}});
    const qint64 net = p.network(ceg, "1", "A");
    QList<qint64> addresses;
    for (int i = 0; i < 3; ++i) {
        addresses << p.address(2);
        p.put("hal_ugyfelszolgalat", {{"id_halozat", net}, {"id_cim", addresses.last()}});
    }
    const qint64 other = p.network(ceg, "3", "A");
    p.put("hal_ugyfelszolgalat", {{"id_halozat", other}, {"id_cim", p.address(1)}});

    ui::message_recorder rec;
    {  // The network table not open: nothing happens.
        // Closing the alias takes the table away from the function only; the file is unchanged and
        // p.db can still count the rows. It has to be reopened for the calls that follow.
        db::alias_registry::instance().close(QStringLiteral("halozat"));
        EXPECT_EQ(dbc_qav_del_ceg_szolgkat_hal(nullptr, QString(), ceg, QStringLiteral("1")), QStringLiteral("Hiba!") + crlf);
        db::alias_registry::instance().open(QStringLiteral("halozat"));
        EXPECT_EQ(p.count(QStringLiteral("SELECT count(*) FROM hal_ugyfelszolgalat")), 4);
    }
    {  // A delete that fails: nothing is deleted.
        // Only the intervals of the last address are locked, so deletes for the other two could go
        // through before the failure. The unchanged counts show that such work is undone: 7
        // intervals are three addresses with 2 each, plus 1 under category '3'.
        ASSERT_TRUE(p.db.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON idokoz WHEN OLD.id_cim = %1 "
                                             "BEGIN SELECT RAISE(ABORT, 'zárolt'); END").arg(addresses.last())).ok());
        EXPECT_TRUE(dbc_qav_del_ceg_szolgkat_hal(nullptr, QString(), ceg, QStringLiteral("1")).startsWith(QStringLiteral("Hiba!") + crlf));
        EXPECT_EQ(p.count(QStringLiteral("SELECT count(*) FROM hal_ugyfelszolgalat")), 4);
        EXPECT_EQ(p.count(QStringLiteral("SELECT count(*) FROM idokoz")), 7);
        EXPECT_EQ(p.count(QStringLiteral("SELECT count(*) FROM halozat")), 2);
        ASSERT_TRUE(p.db.exec(QStringLiteral("DROP TRIGGER keep")).ok());
        qaltin::testing::expect_no_orphans(p.db);
    }

    {  // An element type that names no table: its elements would stay behind, so nothing goes.
        ASSERT_TRUE(p.db.exec(QStringLiteral("UPDATE halelemtip SET halelem_table = '' WHERE heltipkod = 'A'")).ok());
        EXPECT_TRUE(dbc_qav_del_ceg_szolgkat_hal(nullptr, QString(), ceg, QStringLiteral("1")).startsWith(QStringLiteral("Hiba!") + crlf));
        EXPECT_EQ(p.count(QStringLiteral("SELECT count(*) FROM halozat")), 2);
        // The table name has to be back before the real delete below, which finds the elements of
        // type 'A' through it.
        ASSERT_TRUE(p.db.exec(QStringLiteral("UPDATE halelemtip SET halelem_table = 'hal_ugyfelszolgalat' WHERE heltipkod = 'A'")).ok());
    }

    // The two numbers count different things: 1 is the halozat row, 3 the hal_ugyfelszolgalat rows
    // under it. Addresses and intervals go too but get no line of their own.
    EXPECT_EQ(dbc_qav_del_ceg_szolgkat_hal(nullptr, QString(), ceg, QStringLiteral("1")),
              QStringLiteral("Összesen 1 darab hálózati elem került törlésre.") + crlf
                  + QStringLiteral("A törölt hálózati elemekhez tartozó törölt rekordok mennyisége:") + crlf
                  + QStringLiteral("Ügyfélszolgálat bejegyzésből 3 darab") + crlf);
    for (const qint64 cim : addresses) {
        EXPECT_EQ(p.count(QStringLiteral("SELECT count(*) FROM cim WHERE cimid = ?"), {cim}), 0);
        EXPECT_EQ(p.count(QStringLiteral("SELECT count(*) FROM idokoz WHERE id_cim = ?"), {cim}), 0);
    }
    // Category '3' and the company's flags stay.
    EXPECT_EQ(p.count(QStringLiteral("SELECT count(*) FROM hal_ugyfelszolgalat WHERE id_halozat = ?"), {other}), 1);
    EXPECT_EQ(p.count(QStringLiteral("SELECT count(*) FROM idokoz")), 1);
    // The query returns the key itself, not a count; with one network left it must be the one of
    // category '3'.
    EXPECT_EQ(p.count(QStringLiteral("SELECT halozatid FROM halozat")), other);
    EXPECT_EQ(p.count(QStringLiteral("SELECT jel_epsz FROM ceg")), 1);
    qaltin::testing::expect_no_orphans(p.db);

    EXPECT_EQ(dbc_qav_del_ceg_szolgkat_hal(nullptr, QString(), ceg, QStringLiteral("1")),
              QStringLiteral("Nem volt törölhető hálózati elem."));
    // A network without elements counts as a network; no type line follows.
    p.network(ceg, "2", "5");
    EXPECT_EQ(dbc_qav_del_ceg_szolgkat_hal(nullptr, QString(), ceg, QStringLiteral("2")),
              QStringLiteral("Összesen 1 darab hálózati elem került törlésre.") + crlf);
    // The failed calls above gave their reason in the returned text, and none of them put up a
    // message.
    EXPECT_TRUE(rec.messages().isEmpty());
    qaltin::testing::expect_no_orphans(p.db);
}

TEST(qav_cascades, category_delete_takes_every_element_type_with_its_addresses)
{
    postal_db p;
    const qint64 a = p.full_company(QStringLiteral("Első Kft."));
    const qint64 b = p.full_company(QStringLiteral("Második Kft."));
    // Taken before the delete, so that a row of the second company lost by mistake shows up as a
    // difference.
    const QSet<QString> before_b = owned_rows(p, b);
    const QString report = dbc_qav_del_ceg_szolgkat_hal(nullptr, QString(), a, QStringLiteral("1"));
    // Six of the eleven networks built by full_company are in category '1': types 1, 2, 3, 4, 5
    // and 8. The other five remain, as do the group, zone and product, which hang on the company
    // row.
    EXPECT_TRUE(report.startsWith(QStringLiteral("Összesen 6 darab hálózati elem került törlésre.") + crlf)) << report.toStdString();
    for (const char* line : {"Szolgáltatási terület bejegyzésből 1 darab", "Mobilposta bejegyzésből 1 darab",
                             "Tájékoztatás ideiglenes szünetelésről bejegyzésből 1 darab"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(line) + crlf)) << line;
    // What is left of the first company is its category '2' and '3' data; the notice's own
    // substitute address went with the notice.
    EXPECT_EQ(p.count(QStringLiteral("SELECT count(*) FROM halozat WHERE id_ceg = ?"), {a}), 5);
    EXPECT_EQ(p.count(QStringLiteral("SELECT count(*) FROM halozat WHERE id_ceg = ? AND kod_hsztip = '1'"), {a}), 0);
    EXPECT_EQ(owned_rows(p, b), before_b);
    QSet<QString> left = owned_rows(p, a) + before_b;
    EXPECT_EQ(user_rows(p), left);  // nothing orphaned
    qaltin::testing::expect_no_orphans(p.db);
}

TEST(qav_cascades, company_delete_leaves_nothing_of_it_and_all_of_the_other)
{
    postal_db p;
    const qint64 a = p.full_company(QStringLiteral("Első Kft."));
    const qint64 b = p.full_company(QStringLiteral("Második Kft."));
    const QSet<QString> rows_a = owned_rows(p, a), rows_b = owned_rows(p, b);
    // Both companies are built by the same calls and must give equally large sets, 63 rows each:
    // 11 networks, 11 elements, 11 addresses, 13 intervals and 17 others. The next check is what
    // the later ones rest on: a table that owned_rows did not follow would show up here as a
    // surplus in user_rows.
    ASSERT_EQ(rows_a.size(), rows_b.size());
    ASSERT_EQ(user_rows(p), rows_a + rows_b);  // the checker sees every row
    ASSERT_GT(rows_a.size(), 50);

    ui::message_recorder rec;
    {  // A failure at the prices: both companies stay whole.
        // The price rows lie deep in the cascade, under product and band. Comparing the full row
        // sets afterwards shows that networks, addresses and groups are also back in place, not
        // only the prices.
        ASSERT_TRUE(p.db.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON ar_szolgar_km "
                                             "BEGIN SELECT RAISE(ABORT, 'zárolt ár'); END")).ok());
        EXPECT_EQ(c_del_qav_ceg_szolgaltato(p.qav_dir(), a), -23);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("zárolt ár")));
        EXPECT_EQ(user_rows(p), rows_a + rows_b);
        ASSERT_TRUE(p.db.exec(QStringLiteral("DROP TRIGGER keep")).ok());
        qaltin::testing::expect_no_orphans(p.db);
    }

    EXPECT_EQ(c_del_qav_ceg_szolgaltato(p.qav_dir(), a), 1);
    EXPECT_EQ(owned_rows(p, a), QSet<QString>());
    // owned_rows is empty as soon as the ceg row is gone, so this comparison is the one that would
    // catch child rows left behind.
    EXPECT_EQ(user_rows(p), rows_b);
    // The single message is still the one from the failed attempt; a successful delete adds none.
    EXPECT_EQ(rec.messages().size(), 1);
    qaltin::testing::expect_no_orphans(p.db);
}

TEST(qav_cascades, company_delete_refuses_without_id_database_or_tables_and_deletes_nothing)
{
    {
        ui::message_recorder rec;
        EXPECT_EQ(c_del_qav_ceg_szolgaltato(QStringLiteral("/nincs/ilyen/"), 5), -2);
        ASSERT_EQ(rec.statuses().size(), 1);
        EXPECT_EQ(rec.statuses()[0], QStringLiteral("Nem tudtam megnyitni a törléshez az adatbázist!\r\n")
                                         + QStringLiteral("A(z) %1 adatbázis nem létezik.")
                                               .arg(QDir::toNativeSeparators(QStringLiteral("/nincs/ilyen/quva_qav.db"))));
    }
    // One refusal: the table to drop beforehand, the expected return code and the expected first
    // line of the status. Missing price or zone tables give -23, the other missing tables -3.
    struct case_ {
        const char* drop;  // the table taken away; none for the missing id
        int code;
        const char* status;
    };
    for (const case_ c : {case_{nullptr, -1, "Nem adta meg a hívó a törlendő cég egyedi azonosítóját!"},
                          case_{"hal_tampont_kulter", -3, "Sikertelen tábla nyitás miatt nem történt törlés!"},
                          case_{"telcsop", -3, "Sikertelen tábla nyitás miatt nem történt törlés!"},
                          case_{"ar_szolgar_zona", -23, "Sikertelen tábla nyitás miatt nem történt árinfó törlés!"},
                          case_{"zonadef_orszag", -23, "Sikertelen tábla nyitás miatt nem történt árinfó törlés!"}}) {
        SCOPED_TRACE(c.drop ? c.drop : "no id");
        // Each case gets a new database, since the dropped table is not put back.
        postal_db p;
        const qint64 a = p.full_company(QStringLiteral("Első Kft."));
        if (c.drop) {
            ASSERT_TRUE(p.db.drop_table(QString::fromLatin1(c.drop)).ok());
        }
        // Taken after the drop, so the rows lost with the table do not count as a difference
        // later.
        const QSet<QString> before = user_rows(p);
        ui::message_recorder rec;
        // Without a table to drop, the id passed is 0, which counts as no id, although the company
        // exists.
        EXPECT_EQ(c_del_qav_ceg_szolgaltato(p.qav_dir(), c.drop ? a : 0), c.code);
        ASSERT_EQ(rec.statuses().size(), 1);
        if (c.drop) {
            // The refusal, and on its next line the table that cannot be read.
            const QStringList said = rec.statuses()[0].split(QStringLiteral("\r\n"));
            ASSERT_EQ(said.size(), 2) << rec.statuses()[0].toStdString();
            EXPECT_EQ(said[0], QString::fromUtf8(c.status));
            EXPECT_TRUE(said[1].startsWith(QStringLiteral("A(z) %1 tábla nem olvasható").arg(QString::fromLatin1(c.drop))))
                << said[1].toStdString();
        } else {
            EXPECT_EQ(rec.statuses()[0], QString::fromUtf8(c.status));
        }
        EXPECT_EQ(user_rows(p), before);
    }
}

TEST(qav_cascades, company_without_data_loses_only_its_row)
{
    postal_db p;
    const qint64 a = p.put("ceg", {{"cegnev", "Üres Bt."}, {"quva_cegid", 9}});
    const qint64 b = p.full_company(QStringLiteral("Második Kft."));
    const QSet<QString> rows_b = owned_rows(p, b);
    // Having no networks, groups or prices is not an error: the call returns 1 just as for a full
    // company. The directory is passed with a further "/" at its end, which must not stop the
    // database from being found.
    EXPECT_EQ(c_del_qav_ceg_szolgaltato(p.qav_dir() + QStringLiteral("/"), a), 1);
    EXPECT_EQ(user_rows(p), rows_b);
    qaltin::testing::expect_no_orphans(p.db);
}
