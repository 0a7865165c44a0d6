// The conversion of a small older microwave registry into the station registry: old tables
// made by the layer's templates with partners, networks and hop ends, converted, and the
// registry's partners, networks, sites, cells, frequencies and hop links compared; a failure
// midway that leaves the registry as it was, and its retry.

#include "station/exchange/exchange_files.h"
#include "station/exchange/exchange_schema.h"
#include "station/exchange/export_control.h"
#include "station/exchange/qelmo2_import.h"

#include "station/registry_sheet_env.h"

#include "oldreg/free_tables.h"
#include "oldreg/work_areas.h"
#include "shell/qumrutin.h"
#include "urh_support.h"

#include "common/test_support.h"
#include "geodesy/antenna_pattern.h"
#include "platform/db/statement_error.h"
#include "platform/dbf/writer.h"

#include <QDir>

using namespace qaltin;
using namespace qaltin::station::exchange;
using qaltin::testing::mikro_rows;

namespace {

// Values in more win over those in row, since insert replaces an existing key. The row is taken by
// value, so the caller's map stays as it was.
QVariantMap with(QVariantMap row, const QVariantMap& more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// A hop end of network 12/1 at (x, y) pointing to (vx, vy).
QVariantMap hop(int akod, double x, double y, double vx, double vy, double afr, double vfr, double azimuth, const char* polar,
                const QVariantMap& more = {})
{
    // Built in three layers, each overriding the one before: the template station of 12/1, the
    // usual hop values, then more. That is how a caller can change the transmission mode or even
    // move the hop end to another network.
    return with(qaltin::testing::mikro_station(12, 1, akod, afr, vfr),
                with({{"allomas", QStringLiteral("Hely%1").arg(akod)}, {"eovx", x}, {"eovy", y}, {"v_eovx", vx}, {"v_eovy", vy},
                      {"azimuth", azimuth}, {"polarizaci", polar}, {"adasmod", "28M0G7W"}, {"bertipus", "MW-X"}, {"anttipus", "PAR60"},
                      {"pado", 0.0}, {"erp", 40.0}},
                     more));
}

// Each test gets a fresh registry, an old microwave set on disk and a message recorder. A test may
// build another set and point the request at it.
class Qelmo2MikroImport : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        // Comes first because the root directory, the context and the database session used below
        // are the base class's.
        registry_sheet_env::SetUp();
        oldreg::register_routines();
        ctx.radioenv.refdir = root + QStringLiteral("refdbf/");
        ctx.radioenv.mintadir = root + QStringLiteral("minta/");
        // The event log is read back from this directory.
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("tmp")));
        ASSERT_TRUE(QDir().mkpath(ctx.radioenv.refdir));
        // The antenna reference tables are made with their real columns but no rows, so antenna
        // data can come only from the old set or the registry.
        for (const char* t : {"antenna", "antenna_irkar"})
            ASSERT_TRUE(dbf::write_table(ctx.radioenv.refdir + QLatin1String(t) + QStringLiteral(".dbf"),
                                         *geodesy::reference_catalogue().table(QLatin1String(t)), {}));
        mikrodir = root + QStringLiteral("mikro/");
        qaltin::testing::make_mikro_set(ctx.radioenv, mikrodir, fixture());
        // Made last, so it holds nothing that was said during the setup.
        said.emplace();
    }
    // Goes backwards through SetUp: the work areas are closed, the registered routines taken back,
    // and the base class cleans up last. The workspace and the routines are shared between tests
    // and would otherwise carry over.
    void TearDown() override
    {
        oldreg::workspace::instance().close_all();
        shell::qum_reset_routines();
        registry_sheet_env::TearDown();
    }

    // Two networks, of which the usual request picks only MW-1. Its seven hop ends cover an exact
    // pair, a pair slightly off, a pair facing the same way and one whose far end is not selected;
    // the eighth belongs to MW-2.
    static mikro_rows fixture()
    {
        using namespace qaltin::testing;
        mikro_rows r;
        // The trailing spaces of the name must be gone after the conversion. The registration
        // number has its dash at the 9th place, so it yields the tax number 12345678112, and the
        // postcode 1111.0 becomes the text "1111".
        r.par.append(with(mikro_partner(12, QStringLiteral("Mikro Kft.  ")), {{"kshszam", "12345678-1-12"}, {"lev_ir", 1111.0}}));
        // The same digits without dashes give no tax number.
        r.par.append(with(mikro_partner(34, QStringLiteral("Üzemeltető Bt.")), {{"kshszam", "12345678112"}}));
        // The operator code "  34" names the second partner, and the submission date is text with
        // an English month name that has to become a real date.
        r.hal.append(with(mikro_network(12, 1, QStringLiteral("MW-1")),
                          {{"okiratjel", "K"}, {"hal_jelleg", "PP"}, {"beadv_kelt", "15-jan-2002"}, {"uzemel_kod", "  34"}}));
        r.hal.append(mikro_network(12, 2, QStringLiteral("MW-2")));
        // Facing each other exactly; 5 degrees off; the same way; a far end outside the selection.
        r.all.append(hop(1, 650000, 240000, 651000, 241000, 18000, 19010, 90, "v", {{"okjellege", "P"}}));
        // Azimuths 90 and 270 differ by exactly 180 and the frequencies are swapped, so this pair
        // links without a remark. The small "v" of the first end and the "V" here count as the
        // same polarisation.
        r.all.append(hop(2, 651000, 241000, 650000, 240000, 19010, 18000, 270, "V", {{"okjellege", "P"}}));
        // Its partner points to 195. The difference is 185, five degrees off the opposite
        // direction: still linked, but logged.
        r.all.append(hop(3, 660000, 250000, 661000, 251000, 23000, 23500, 10, "H", {{"okjellege", "M"}}));
        r.all.append(hop(4, 661000, 251000, 660000, 250000, 23500, 23000, 195, "H", {{"all_o_sz_j", "FB  NP"}}));
        // Both ends of this pair point to 45, so they do not face each other; neither is linked
        // and both are logged.
        r.all.append(hop(5, 670000, 260000, 671000, 261000, 10000, 10500, 45, "V"));
        r.all.append(hop(6, 671000, 261000, 670000, 260000, 10500, 10000, 45, "V"));
        // Its far point is where station 8 of MW-2 stands, which a request for MW-1 does not bring
        // in. The designator "X" gives no bandwidth and the empty equipment type gives no
        // equipment.
        r.all.append(hop(7, 690000, 280000, 680000, 270000, 8100, 8000, 0, "V", {{"adasmod", "X"}, {"bertipus", ""}}));
        // Made without hop(), so it gets no far end, antenna or equipment type from here.
        r.all.append(with(mikro_station(12, 2, 8, 8000, 8100), {{"eovx", 680000.0}, {"eovy", 270000.0}, {"polarizaci", "V"}}));
        r.ber.append({{"bertipus", "MW-X"}, {"gyarto", "Gyártó"}, {"csa_osztas", 28000.0}});
        r.ant.append({{"anttipus", "PAR60"}, {"nyereseg", 38.0}, {"ant_gyarto", "Antennás"}});
        return r;
    }

    // Asks for the network MW-1 alone and gives its owner the new code 123456. Tests that need all
    // networks or another owner change the copy they get.
    qelmo2_request request() const
    {
        qelmo2_request r;
        r.rb_qelmo2 = 2;
        r.qelmo2_mikrodir = mikrodir;
        r.qev_datadir = root + QStringLiteral("data/");
        r.okiratszam = QStringLiteral("MW-1");
        r.partnerkod_new = QStringLiteral("123456");
        r.env = ctx.radioenv;
        r.worker = worker;
        return r;
    }
    // Gives the first row only. A failed query or an empty result both give an empty map, whose
    // values read as "" or 0; the checks for a hop end without a link count on this.
    QVariantMap row(const QString& sql, const QVariantList& binds = {})
    {
        auto q = session.db().exec(sql, binds);
        return q && q->next() ? db::row_map(*q) : QVariantMap();
    }
    // Good only while a station code occurs once. After repeated conversions the newest row has to
    // be picked by siteid.
    QVariantMap site(const QString& kod) { return row(QStringLiteral("SELECT * FROM site WHERE allomaskod = ?"), {kod}); }
    // A log that is not there reads as empty text.
    QString log_text() const { return read_event_log(root + QStringLiteral("tmp")).value_or(QString()); }
    // One line such as "partner=0 halozat=0 ..." over eight tables, so a single comparison tells
    // whether a run left any row behind and shows which table it is in.
    QString counts()
    {
        QStringList out;
        for (const char* t : {"partner", "halozat", "site", "cella", "berendezes", "antenna", "frekvencia", "sitekapcsolat"})
            out.append(QStringLiteral("%1=%2").arg(QLatin1String(t)).arg(count(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(t))));
        return out.join(u' ');
    }
    // A part of the text or of the title is enough.
    bool saw_message(const QString& part) const
    {
        for (const auto& m : said->messages())
            if (m.text.contains(part) || m.title.contains(part))
                return true;
        return false;
    }

    QString mikrodir;
    // Optional so that a test can start a new recorder after its own preparations.
    std::optional<ui::message_recorder> said;
};

TEST_F(Qelmo2MikroImport, ConvertsNetworksHopEndsAndHopLinks)
{
    // An equipment whose type only begins with the old one, and an antenna of the other
    // polarisation: neither is taken.
    ASSERT_TRUE(session.db().exec(QStringLiteral("INSERT INTO berendezes (tipus) VALUES ('MW-X LONG')")));
    // The fixture's PAR60 ends are V and H, so this row may serve the H ends, but a V one has to
    // be made beside it.
    ASSERT_TRUE(session.db().exec(QStringLiteral("INSERT INTO antenna (nev, tipus, polar) VALUES ('PAR60', 'H', 'H')")));
    const qelmo2_run run = ctrl_import_qelmo2(request());
    ASSERT_TRUE(run.ok);
    // ok and stored are separate answers: a run may end in order and still have stored nothing, as
    // the refused save further down shows. The log is printed because it holds the reason.
    ASSERT_TRUE(run.stored) << log_text().toStdString();
    // One of the two networks, and seven of the eight hop ends.
    EXPECT_EQ(run.networks, 1);
    EXPECT_EQ(run.stations, 7);

    // The owner has the data of old partner 12 but the code given in the request.
    const QVariantMap owner = row(QStringLiteral("SELECT * FROM partner WHERE partnerkod = '123456'"));
    EXPECT_EQ(owner.value("adoszam").toString(), QStringLiteral("12345678112"));
    EXPECT_EQ(owner.value("nev").toString(), QStringLiteral("Mikro Kft."));
    EXPECT_EQ(owner.value("er_lev_ir").toString(), QStringLiteral("1111"));
    // Other partners keep their old code, filled up with zeros to six places: "  34" becomes
    // 000034.
    const QVariantMap op = row(QStringLiteral("SELECT * FROM partner WHERE partnerkod = '000034'"));
    EXPECT_EQ(op.value("adoszam").toString(), QString());  // no dash at the 9th place
    const QVariantMap h = row(QStringLiteral("SELECT * FROM halozat"));
    EXPECT_EQ(h.value("pid_tulaj"), owner.value("partnerid"));
    EXPECT_EQ(h.value("pid_uzemelteto"), op.value("partnerid"));
    EXPECT_EQ(h.value("halozatkod").toString(), QStringLiteral("000001"));
    EXPECT_EQ(h.value("szolgalat").toString(), QStringLiteral("2"));
    EXPECT_EQ(h.value("alszolgalat").toString(), QStringLiteral("529"));
    EXPECT_EQ(h.value("haldijkat").toString(), QStringLiteral("7"));
    // From the text "15-jan-2002".
    EXPECT_EQ(h.value("kerelemdate").toDate(), QDate(2002, 1, 15));
    EXPECT_TRUE(h.value("ervdate").toDate().isNull());

    const QString log = log_text();
    // What is expected of one hop end: its class and nature of service, its linked far end and
    // whether the azimuth line is logged for it.
    struct c {
        const char* akod;
        const char* osztaly;
        const char* szolgjelleg;
        const char* far;  // the linked far end, "" for none
        bool azimuth_line;
    };
    // okjellege P gives FX and M gives MO; end 4 takes FB and NP from all_o_sz_j, and the ends
    // where the fixture sets neither come out as MO and CO. End 7 has no azimuth line because its
    // far end is unknown, which is logged in other words.
    for (const c& k : {c{"0001", "FX", "CO", "0002", false}, c{"0002", "FX", "CO", "0001", false}, c{"0003", "MO", "CO", "0004", true},
                       c{"0004", "FB", "NP", "0003", true}, c{"0005", "MO", "CO", "", true}, c{"0006", "MO", "CO", "", true},
                       c{"0007", "MO", "CO", "", false}}) {
        SCOPED_TRACE(k.akod);
        const QVariantMap s = site(QLatin1String(k.akod));
        EXPECT_EQ(s.value("osztaly").toString(), QLatin1String(k.osztaly));
        EXPECT_EQ(s.value("szolgjelleg").toString(), QLatin1String(k.szolgjelleg));
        // Every class here except MO counts as a base station.
        EXPECT_EQ(s.value("basestation").toBool(), QLatin1String(k.osztaly) != u"MO");
        // Follows the link from this site to its far end. Without a link the map is empty and the
        // code reads "", which is what the table holds for such ends.
        const QVariantMap far = row(QStringLiteral("SELECT f.allomaskod FROM sitekapcsolat k JOIN site f ON f.siteid = k.ellensiteid "
                                                   "WHERE k.siteid = ?"),
                                    {s.value("siteid")});
        EXPECT_EQ(far.value("allomaskod").toString(), QLatin1String(k.far));
        // The log writes the old key padded with spaces: "0003" appears as "   3". Only the last
        // digit is taken, so this works for station codes up to 9.
        const QString akod = QStringLiteral("  12;  1;   ") + QLatin1Char(k.akod[3]);
        EXPECT_EQ(log.contains(QStringLiteral("!!! Nagy különbség az azimut irányok között! A legközelebbit írtam be ellenállomásként!  "
                                              "Állomás: E;H;Á:") + akod),
                  k.azimuth_line)
            << log.toStdString();
    }
    // Two linked pairs, with one row for each direction.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat")), 4);
    // The far point of end 7 holds no converted station.
    EXPECT_TRUE(log.contains(QStringLiteral("Ismeretlen ellenállomás!  Állomás: E;H;Á:  12;  1;   7"))) << log.toStdString();

    // Bandwidth of the designator, none for one that gives none; exact equipment and antennas.
    const QVariantMap s1 = site(QStringLiteral("0001")), s7 = site(QStringLiteral("0007"));
    // 28M0 in the designator means 28.0 MHz, which is 28000 kHz.
    EXPECT_EQ(s1.value("txsavszkhz").toDouble(), 28000);
    EXPECT_EQ(s7.value("txsavszkhz").toDouble(), 0);
    EXPECT_EQ(s7.value("berid").toLongLong(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("nem állapítható meg a sávszélesség")));
    // The type has to match in full. "MW-X LONG" was not taken, and the six ends with this type
    // share the one new row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM berendezes WHERE tipus = 'MW-X'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM antenna WHERE nev = 'PAR60'")), 2);  // the H one and a new V one
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM antenna WHERE nev = 'PAR60' AND polar = 'V' AND tipus = 'V'")), 1);
    // The small "v" of the old row must arrive as "V" both in the cell and in its antenna.
    const QVariantMap c1 = row(QStringLiteral("SELECT c.polar, a.polar AS apolar FROM cella c JOIN antenna a ON a.antid = c.antid WHERE c.siteid = ?"),
                               {s1.value("siteid")});
    EXPECT_EQ(c1.value("polar").toString(), QStringLiteral("V"));
    EXPECT_EQ(c1.value("apolar").toString(), QStringLiteral("V"));
    const QVariantMap f1 = row(QStringLiteral("SELECT f.* FROM frekvencia f JOIN cella c ON c.cellaid = f.cellaid WHERE c.siteid = ?"),
                               {s1.value("siteid")});
    // The carrier is stored with the number it had in the old table. The bandwidth beside it is in
    // Hz, so the 28000 kHz of the site stands here as 28000000.
    EXPECT_EQ(f1.value("afr").toDouble(), 18000);
    EXPECT_EQ(f1.value("txsavsz").toLongLong(), 28000000);
}

// Networks of three old partners, one of them without an old partner row and first in order:
// every network belongs to the page's partner, made from the first old partner row met; a
// role whose padded code is the page's own names nobody; further partners are made once.
// Hop ends with one frequency or none, without far-end coordinates, or with their own point as
// the far end.
TEST_F(Qelmo2MikroImport, OwnerRolesFrequenciesAndMissingFarEnds)
{
    using namespace qaltin::testing;
    mikro_rows m;
    m.par.append(mikro_partner(12, QStringLiteral("Mikro Kft.")));
    m.par.append(mikro_partner(34, QStringLiteral("Üzemeltető Bt.")));
    m.par.append(mikro_partner(56, QStringLiteral("Fizető Zrt.")));
    // Partner 5 has no row in the partner table and its code sorts before 12, so this network is
    // met while no owner can be made yet.
    m.hal.append(with(mikro_network(5, 9, QStringLiteral("B-0")), {{"uzemel_kod", "  34"}}));
    // The page's code will be 34, so the operator "  34" pads to the page's own 000034 and names
    // nobody, while payer 56 and sender 12 become partners of their own.
    m.hal.append(with(mikro_network(12, 1, QStringLiteral("B-1")), {{"uzemel_kod", "  34"}, {"fizeto_kod", "  56"}, {"bekuld_kod", "  12"}}));
    m.hal.append(with(mikro_network(34, 2, QStringLiteral("B-2")), {{"uzemel_kod", "  34"}, {"fizeto_kod", "  56"}}));
    // Overrides the 12/1 that hop() sets, which puts a hop end into network 34/2.
    const QVariantMap net2 = {{"ekod", "  34"}, {"hkod", "  2"}};
    m.all.append(hop(1, 650000, 240000, 651000, 241000, 18000, 0, 90, "V"));      // transmits only
    m.all.append(hop(2, 652000, 242000, 0, 0, 0, 0, 0, "V"));                     // no frequency, no far end
    // A zero coordinate means a missing one. This end lacks x and the next lacks y, and either is
    // enough to have no far end.
    m.all.append(hop(3, 653000, 243000, 0, 243500, 13000, 13200, 0, "V"));        // no far-end x
    m.all.append(hop(4, 654000, 244000, 654500, 0, 0, 15500, 0, "V"));            // no far-end y, receives only
    // Faces end 1 from another network, with azimuths 90 and 270. Linking has to look across all
    // networks of the run, not only within one.
    m.all.append(hop(5, 651000, 241000, 650000, 240000, 0, 18000, 270, "V", net2));  // receives only
    // No equipment type is set, so this site must end up without equipment, unlike the others.
    m.all.append(with(mikro_station(5, 9, 6, 0, 0), {{"eovx", 660000.0}, {"eovy", 250000.0}, {"polarizaci", "V"}}));
    // A far end at the hop end's own point, where another hop end faces it.
    m.all.append(hop(7, 656000, 246000, 656000, 246000, 11000, 11500, 0, "V"));
    // Same point, opposite azimuth and swapped frequencies: a perfect match for the end above if
    // its own point were accepted as a far end.
    m.all.append(hop(8, 656000, 246000, 0, 0, 11500, 11000, 180, "V"));
    // Without a polarisation any antenna of the type serves.
    m.all.append(hop(9, 657000, 247000, 0, 0, 0, 0, 0, ""));
    const QString dir = root + QStringLiteral("mikro2/");
    // The set has no equipment or antenna rows, so for these the conversion has only the type
    // names in the station rows to go by.
    make_mikro_set(ctx.radioenv, dir, m);
    // Drops what was recorded so far and starts anew.
    said.emplace();
    // Equipment of the type is in the registry already, with another bandwidth.
    ASSERT_TRUE(session.db().exec(QStringLiteral("INSERT INTO berendezes (tipus, txsavszkhz) VALUES ('MW-X', 7000)")));
    // Needs no condition, as this is the only equipment row at this point.
    const qint64 mw_x = row(QStringLiteral("SELECT berid FROM berendezes")).value("berid").toLongLong();

    qelmo2_request r = request();
    r.qelmo2_mikrodir = dir;
    // An empty document number takes all networks instead of one.
    r.okiratszam.clear();
    // Pads to 000034, the code of an old partner as well. That is what makes the operator in the
    // networks the page's own partner.
    r.partnerkod_new = QStringLiteral("34");
    // The first pass creates the partners and the second finds them. Networks and hop ends are
    // stored again each time, so later queries take the newest row.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(ctrl_import_qelmo2(r).stored) << log_text().toStdString();
        // The missing owner is reported only while partner 000034 does not exist. That the line is
        // gone in the second pass also shows that the log does not keep the text of the run
        // before.
        EXPECT_EQ(log_text().contains(QStringLiteral("tulajdonos nélkül kerül be. Partnerkód: 000034")), pass == 1);
        // The page's partner 000034 and the further partners 000056 and 000012, each once.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partner")), 3);
        const QVariantMap owner = row(QStringLiteral("SELECT * FROM partner WHERE partnerkod = '000034'"));
        // The name comes from old partner 12, not from old partner 34. Network 5/9 has no partner
        // row, so the first one met is that of 12/1.
        EXPECT_EQ(owner.value("nev").toString(), QStringLiteral("Mikro Kft."));
        const QVariant payer = row(QStringLiteral("SELECT partnerid FROM partner WHERE partnerkod = '000056' AND nev = 'Fizető Zrt.'")).value("partnerid");
        // Old partner 12 is also stored under its own code, because B-1 names it as sender. The
        // same name therefore stands in two partner rows.
        const QVariant sender = row(QStringLiteral("SELECT partnerid FROM partner WHERE partnerkod = '000012' AND nev = 'Mikro Kft.'")).value("partnerid");
        // Both must exist, for an id missing here would later be compared as 0.
        ASSERT_TRUE(payer.isValid() && sender.isValid());
        struct n {
            const char* eszam;
            QVariant tulaj, uzemelteto, fizeto, bekuldo;
        };
        // Before the page's partner exists, the network first in order has no owner.
        const QVariant first_owner = pass == 1 ? QVariant(0) : owner.value("partnerid");
        // An empty value reads as 0, the id that stands for nobody. The operator is empty in each
        // row because 34 is the page's own code.
        for (const n& k : {n{"B-0", first_owner, {}, {}, {}}, n{"B-1", owner.value("partnerid"), {}, payer, sender},
                           n{"B-2", owner.value("partnerid"), {}, payer, {}}}) {
            SCOPED_TRACE(k.eszam);
            // After the second pass each document number occurs twice; the highest id is the row
            // of the current pass.
            const QVariantMap h = row(QStringLiteral("SELECT * FROM halozat WHERE okiratszam = ? ORDER BY halozatid DESC"), {QLatin1String(k.eszam)});
            EXPECT_EQ(h.value("pid_tulaj").toLongLong(), k.tulaj.toLongLong());
            EXPECT_EQ(h.value("pid_uzemelteto").toLongLong(), k.uzemelteto.toLongLong());
            EXPECT_EQ(h.value("pid_fizeto").toLongLong(), k.fizeto.toLongLong());
            EXPECT_EQ(h.value("pid_bekuldo").toLongLong(), k.bekuldo.toLongLong());
        }
    }
    // The type alone decides: the existing row with bandwidth 7000 is used although the designator
    // gives 28000.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM berendezes")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM antenna WHERE nev = 'PAR60' AND polar = 'V' AND tipus = 'V'")), 1);
    // The end without a polarisation and the whole second pass make do with the one V antenna.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM antenna")), 1);

    // The hop ends of the second run.
    const QString log = log_text();
    // What is expected of one hop end: how many frequency rows it has, the two frequencies with
    // their bandwidths, and the linked far end.
    struct f {
        const char* akod;
        int rows;
        double afr, vfr;
        qint64 txsavsz, rxsavsz;
        const char* far;
    };
    // A direction without a frequency gets no bandwidth either: end 1 has 18000 with 28000000 and
    // 0 with 0. With both frequencies missing there is no row at all.
    for (const f& k : {f{"0001", 1, 18000, 0, 28000000, 0, "0005"}, f{"0002", 0, 0, 0, 0, 0, ""}, f{"0003", 1, 13000, 13200, 28000000, 28000000, ""},
                       f{"0004", 1, 0, 15500, 0, 28000000, ""}, f{"0005", 1, 0, 18000, 0, 28000000, "0001"}, f{"0006", 0, 0, 0, 0, 0, ""},
                       f{"0007", 1, 11000, 11500, 28000000, 28000000, ""}}) {
        SCOPED_TRACE(k.akod);
        // The codes occur once for each pass, so the highest siteid picks the second one.
        const QVariant siteid =
            row(QStringLiteral("SELECT siteid FROM site WHERE allomaskod = ? ORDER BY siteid DESC"), {QLatin1String(k.akod)}).value("siteid");
        // The common tail of the count and of the row query, so both speak of the same rows.
        const QString freq = QStringLiteral("FROM frekvencia f JOIN cella c ON c.cellaid = f.cellaid WHERE c.siteid = ?");
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) ") + freq, {siteid}), k.rows);
        // Where no row is expected, the count above has already said everything.
        if (k.rows == 1) {
            const QVariantMap fr = row(QStringLiteral("SELECT f.* ") + freq, {siteid});
            EXPECT_EQ(fr.value("afr").toDouble(), k.afr);
            EXPECT_EQ(fr.value("vfr").toDouble(), k.vfr);
            EXPECT_EQ(fr.value("txsavsz").toLongLong(), k.txsavsz);
            EXPECT_EQ(fr.value("rxsavsz").toLongLong(), k.rxsavsz);
        }
        const QVariantMap far = row(QStringLiteral("SELECT f.allomaskod FROM sitekapcsolat k JOIN site f ON f.siteid = k.ellensiteid "
                                                   "WHERE k.siteid = ?"),
                                    {siteid});
        EXPECT_EQ(far.value("allomaskod").toString(), QLatin1String(k.far));
        // Compared with the id of the row put in before the first pass, so a newly made MW-X would
        // be noticed.
        EXPECT_EQ(row(QStringLiteral("SELECT berid FROM site WHERE siteid = ?"), {siteid}).value("berid").toLongLong(),
                  qstrcmp(k.akod, "0006") == 0 ? 0 : mw_x);
    }
    // Hop ends without far-end coordinates, or with their own, are passed over in silence.
    EXPECT_FALSE(log.contains(QStringLiteral("Ismeretlen ellenállomás!"))) << log.toStdString();
    // The only pair that links, 1 and 5, faces each other exactly.
    EXPECT_FALSE(log.contains(QStringLiteral("Nagy különbség")));
}

TEST_F(Qelmo2MikroImport, AFailedSecondHopEndLeavesTheRegistryAsItWas)
{
    const QString before = counts();
    // The first site goes in and the second is refused. By then the conversion has written a site
    // already, so equal counts afterwards show that the earlier rows were taken back too.
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER second_site BEFORE INSERT ON site WHEN (SELECT count(*) FROM site) >= 1 "
                                                 "BEGIN SELECT RAISE(ABORT, 'second site refused'); END")));
    const qelmo2_run run = ctrl_import_qelmo2(request());
    // The run itself ends in order; only stored tells that nothing was kept.
    EXPECT_TRUE(run.ok);
    EXPECT_FALSE(run.stored);
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(saw_message(QStringLiteral("Sikertelen site adatmentés!")));

    // Without this the retry would be refused in the same way.
    ASSERT_TRUE(session.db().exec(QStringLiteral("DROP TRIGGER second_site")));
    // Runs in the same session, so it also shows that the failure left no open transaction in the
    // way. The counts below are those of a single conversion, with nothing doubled.
    ASSERT_TRUE(ctrl_import_qelmo2(request()).stored);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 7);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat")), 4);
}

TEST_F(Qelmo2MikroImport, TheConvertedRegistryExportsToAValidExchangeFile)
{
    // The export reads what the conversion stored, so this test has nothing to say if the import
    // fails.
    ASSERT_TRUE(ctrl_import_qelmo2(request()).stored);
    export_request r;
    r.xmlfile = root + QStringLiteral("mikro.xml");
    r.tmpdir = root + QStringLiteral("tmp/");
    const export_run run = ctrl_export_xmlfile(session.db(), r);
    // Looked at before the answer of the run, because without a file the log is the most useful
    // thing to print.
    ASSERT_TRUE(QFile::exists(r.xmlfile)) << log_text().toStdString();
    EXPECT_TRUE(run.ok);
    const QByteArray xml = qaltin::testing::read_file(r.xmlfile);
    // The document number and a carrier of the converted network must both be in the file; a valid
    // but empty export would not pass.
    EXPECT_TRUE(xml.contains("MW-1") && xml.contains("18000")) << xml.left(2000).toStdString();
    // Ends the test here as skipped. The checks above have already been made and still count.
    if (!qaltin::testing::have_program(QStringLiteral("xmllint")))
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    // The schema is written out for the default version, since xmllint needs it as a file.
    const QString xsd = root + schema_file_name(default_version_index);
    ASSERT_TRUE(qaltin::testing::write_file(xsd, shipped_schema(default_version_index, default_namespace_host).toUtf8()));
    // Hides the recorder of the same name; here it collects the output of xmllint for the failure
    // text.
    QByteArray said;
    // xmllint answers 0 only when the file is well-formed and fits the schema; --noout keeps the
    // document itself out of the output.
    EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, r.xmlfile}, &said), 0)
        << said.toStdString();
}

}  // namespace
