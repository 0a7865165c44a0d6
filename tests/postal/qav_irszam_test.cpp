// The postcodes: the edit window's save steps against the reference settlement names, its
// duplicate test and its writes (and their failures), the vanished postcode, and the postcode
// list's start in "Select" mode and its refresh of one row.

#include "platform/text/collation.h"
#include "qav_list_support.h"

#include "postal/base/qav_irszam.h"

#include "common/orphans.h"

#include "platform/db/alias_registry.h"

#include <QFile>

#include <set>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;

namespace {

// The fixture of the postcode tests. Each test builds its own object and writes and counts rows
// through `db`, while the logic under test gets only the environment and the user, so what a save
// stored is checked without asking that logic.
struct postcodes : qav_program {
    // Id 0 opens the window for a new postcode, any other id for a stored one. The expectation
    // also holds for an id that is gone, as the window then opens read-only; a test in which
    // `open` has to fail must build the logic itself.
    std::unique_ptr<qav_irszam_edit_logic> edit(int id)
    {
        auto e = std::make_unique<qav_irszam_edit_logic>(ctx.radioenv, ctx.cur_user);
        EXPECT_TRUE(e->open(id));
        return e;
    }
    // Writes the row directly, past the checks of the edit window, so a test can also store a
    // county or country that does not exist. The id returned is the row's irszamid. The default
    // country 2000 is the one a save stores.
    qint64 postcode(const char* code, const char* town, const char* part, int megye, int orszag = 2000) const
    {
        return put("irszam", {{"irszam", code}, {"varos", QString::fromUtf8(town)}, {"varosresz", QString::fromUtf8(part)},
                              {"id_megye", megye}, {"id_orszag", orszag}});
    }
    qint64 rows() const { return count(QStringLiteral("SELECT count(*) FROM irszam")); }
};

// One input and the answer expected. `message` need only be the start of the text shown.
struct save_case {
    const char* irszam;
    const char* varos;
    int megye;
    const char* message;  // nullptr: stored
};

// Each refused case has just one bad field, so the message shows which check stopped it; the cases
// say nothing about the order of the checks.
TEST(qav_irszam_edit, save_steps_of_a_new_postcode)
{
    postcodes t;
    // Both ends of the range belong to it: 1000 and 9999 are stored. "0999" has four digits but
    // the value 999, so it is refused like "999". An empty postcode gets its own message and not
    // the one about the range. The settlement name must match in case, "szeged" fails, but spaces
    // around it do no harm.
    const save_case cases[] = {
        {"0999", "Szeged", 20, "A mező értéke [1000 .... 9999] között lehet! Mentésig javítani kell."},
        {"999", "Szeged", 20, "A mező értéke [1000 .... 9999] között lehet! Mentésig javítani kell."},
        {"", "Szeged", 20, "Nem lehet üres az irányítószám mező!"},
        {"6729", "", 20, "Nem lehet üres település neve!"},
        {"6729", "szeged", 20, "Olyan települést adott meg, amely nem szerepel az QUVA referencia listában!"},
        {"6729", "Szeged", 0, "Meg kell adni a megyét!"},
        {"1000", " Szeged ", 20, nullptr},
        {"9999", "Szeged", 20, nullptr},
    };
    // All cases share one database and the stored ones stay in it, so the row count is taken anew
    // in each round. The two cases that are stored have different postcodes; with the same one the
    // second would be refused as a duplicate.
    for (const save_case& c : cases) {
        SCOPED_TRACE(c.irszam);
        // Set up before the window opens, so a message shown while opening would be counted too
        // and break the expected number.
        ui::message_recorder rec;
        auto e = t.edit(0);
        e->oirszam = {0, QString::fromUtf8(c.irszam), QString::fromUtf8(c.varos), QString(), c.megye, 0};
        const qint64 before = t.rows();
        const auto answer = e->adatmentes();
        if (c.message) {
            EXPECT_FALSE(answer.saved);
            ASSERT_EQ(rec.messages().size(), 1);
            // On a refusal there must be exactly one message: the save stops at the first check
            // that fails.
            EXPECT_TRUE(rec.messages().first().text.startsWith(QString::fromUtf8(c.message))) << rec.messages().first().text.toStdString();
            EXPECT_EQ(t.rows(), before);
            // 0 means that nothing was saved. After a successful save this is the irszamid of the
            // new row, which the query below uses as its key.
            EXPECT_EQ(e->win_return(), 0);
        } else {
            EXPECT_TRUE(answer.saved);
            EXPECT_TRUE(rec.messages().isEmpty());
            EXPECT_EQ(t.rows(), before + 1);
            EXPECT_GT(e->win_return(), 0);
            // Reads the row back by its key: for the input " Szeged " the stored name must have
            // lost its spaces.
            EXPECT_EQ(qaltin::testing::qav_value(t.qav_file(), QStringLiteral("SELECT varos FROM irszam WHERE irszamid = ?"),
                                                 {e->win_return()}),
                      QStringLiteral("Szeged"));
        }
    }
}

// The duplicate test looks at postcode, settlement and settlement part. It must leave out the row
// being edited, or no stored postcode could be saved again unchanged.
TEST(qav_irszam_edit, duplicates_compare_each_text_and_an_unchanged_row_passes)
{
    postcodes t;
    const qint64 ab = t.postcode("6729", "Szeged", "Béke", 20);
    {
        // An unchanged stored row finds itself and passes, stored as Hungarian.
        ui::message_recorder rec;
        // The country is moved to 2001 behind the window, so that the save has a visible effect:
        // 2000 afterwards proves that the row was really written and not just let through.
        const auto moved = t.db.exec(QStringLiteral("UPDATE irszam SET id_orszag = 2001 WHERE irszamid = ?"), {ab});
        ASSERT_TRUE(moved.ok()) << moved.error().toStdString();
        auto e = t.edit(int(ab));
        EXPECT_EQ(e->mode(), QStringLiteral("ModRec"));
        EXPECT_TRUE(e->adatmentes().saved);
        EXPECT_EQ(t.count(QStringLiteral("SELECT id_orszag FROM irszam WHERE irszamid = ?"), {ab}), 2000);
    }
    {
        ui::message_recorder rec;
        auto e = t.edit(0);
        // The spaces are on different sides of the two names. They must be cut off before the
        // comparison, otherwise this row would pass as a new one beside the stored "Szeged" and
        // "Béke".
        e->oirszam = {0, QStringLiteral("6729"), QStringLiteral(" Szeged"), QStringLiteral("Béke "), 20, 0};
        EXPECT_FALSE(e->adatmentes().saved);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().first().title, QStringLiteral("Duplikáció"));
    }
    {
        // "Szeged" + "Béke" is not "Szege" + "dBéke": the texts are not joined.
        t.put("telepuleshu_nev", {{"telephunev", "Szege"}, {"statusz", "A"}});
        ui::message_recorder rec;
        auto e = t.edit(0);
        // Joined, both rows would read "SzegedBéke" after the same 6729. "Szege" had to be put
        // among the reference names first, or the save would be refused for the settlement and
        // show nothing about duplicates.
        e->oirszam = {0, QStringLiteral("6729"), QStringLiteral("Szege"), QStringLiteral("dBéke"), 20, 0};
        EXPECT_TRUE(e->adatmentes().saved) << (rec.messages().isEmpty() ? "" : rec.messages().first().text.toStdString());
    }
}

// The template knows the country: every postcode with its settlement, settlement part and
// county, and every settlement name the postcode save accepts.
TEST(qav_irszam_template, holds_the_countrys_postcodes_and_settlements)
{
    postcodes t;
    // There are more rows than different postcodes, 3646 against 3074, so a postcode alone does
    // not identify a row; the lookups here add the settlement name.
    EXPECT_EQ(t.rows(), 3646);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(DISTINCT irszam) FROM irszam")), 3074);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(DISTINCT varos) FROM irszam")), 3164);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM telepuleshu_nev WHERE statusz = 'A'")), 3164);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM irszam i WHERE NOT EXISTS (SELECT 1 FROM telepuleshu_nev "
                                     "WHERE telephunev = i.varos)")),
              0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM irszam WHERE id_orszag <> 2000")), 0);
    qaltin::testing::expect_no_orphans(t.db);
    // The twenty numbers add up to the 3646 rows counted above, so each postcode belongs to one of
    // these counties. When the template changes, the total and the county's number must change
    // together.
    const QPair<const char*, int> per_county[] = {
        {"Budapest", 162},        {"Pest", 203},         {"Fejér", 129},        {"Komárom-Esztergom", 86},
        {"Veszprém", 242},        {"Győr-Moson-Sopron", 207}, {"Vas", 228},   {"Zala", 284},
        {"Baranya", 329},         {"Somogy", 252},       {"Tolna", 118},        {"Borsod-Abaúj-Zemplén", 400},
        {"Heves", 126},           {"Nógrád", 143},       {"Hajdú-Bihar", 107},  {"Jász-Nagykun-Szolnok", 93},
        {"Szabolcs-Szatmár-Bereg", 245}, {"Bács-Kiskun", 128}, {"Békés", 84}, {"Csongrád-Csanád", 80},
    };
    for (const auto& [county, n] : per_county)
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM irszam i JOIN megye m ON m.megyeid = i.id_megye "
                                         "WHERE m.megyenev = ?"),
                          {QString::fromUtf8(county)}),
                  n)
            << county;
    // The keys of the postcodes earlier templates shipped stay theirs.
    EXPECT_EQ(t.count(QStringLiteral("SELECT irszamid FROM irszam WHERE irszam = '1011' AND varos = 'Budapest'")), 1);
    // Here `count` reads a key, not a number of rows: 1011 Budapest has irszamid 1 and 9400 Sopron
    // has 10. Other tests build on the first of these, as a vanished postcode shows row 1.
    EXPECT_EQ(t.count(QStringLiteral("SELECT irszamid FROM irszam WHERE irszam = '9400' AND varos = 'Sopron'")), 10);
    struct pair {
        const char *irszam, *varos, *varosresz, *megye;
    };
    // Each of these must be found exactly once with all four values. An empty part stands for a
    // row without one, whether it is stored as NULL or as an empty text.
    const pair known[] = {{"4400", "Nyíregyháza", "", "Szabolcs-Szatmár-Bereg"},
                          {"2021", "Tahitótfalu", "Tótfalu", "Pest"},
                          {"1239", "Budapest", "XXIII. kerület", "Budapest"},
                          {"6720", "Szeged", "", "Csongrád-Csanád"},
                          {"9021", "Győr", "", "Győr-Moson-Sopron"},
                          {"5000", "Szolnok", "", "Jász-Nagykun-Szolnok"},
                          // counties the list names wrongly, mended from the postcode area
                          {"2045", "Törökbálint", "", "Pest"},
                          {"2151", "Fót", "", "Pest"},
                          {"9730", "Kőszeg", "", "Vas"},
                          {"2364", "Ócsa", "", "Pest"}};
    for (const pair& k : known)
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM irszam i JOIN megye m ON m.megyeid = i.id_megye WHERE "
                                         "i.irszam = ? AND i.varos = ? AND coalesce(i.varosresz, '') = ? AND m.megyenev = ?"),
                          {QString::fromUtf8(k.irszam), QString::fromUtf8(k.varos), QString::fromUtf8(k.varosresz),
                           QString::fromUtf8(k.megye)}),
                  1)
            << k.irszam << ' ' << k.varos;
}

// A clerk anywhere in the country records a postcode: a settlement of each county passes the
// reference list.
TEST(qav_irszam_template, a_postcode_of_each_county_saves)
{
    postcodes t;
    struct place {
        const char *irszam, *varos;
    };
    const place places[] = {{"1239", "Budapest"},    {"2021", "Tahitótfalu"},  {"8000", "Székesfehérvár"},
                            {"2800", "Tatabánya"},   {"8200", "Veszprém"},     {"9021", "Győr"},
                            {"9700", "Szombathely"}, {"8900", "Zalaegerszeg"}, {"7621", "Pécs"},
                            {"7400", "Kaposvár"},    {"7100", "Szekszárd"},    {"3525", "Miskolc"},
                            {"3300", "Eger"},        {"3100", "Salgótarján"},  {"4024", "Debrecen"},
                            {"5000", "Szolnok"},     {"4400", "Nyíregyháza"},  {"6000", "Kecskemét"},
                            {"5600", "Békéscsaba"},  {"6720", "Szeged"}};
    std::set<int> counties;
    for (const place& p : places) {
        SCOPED_TRACE(p.varos);
        // The county comes from the template's own row for the place, so the save is tried with
        // the id the template really uses.
        const int megye = int(t.count(QStringLiteral("SELECT id_megye FROM irszam WHERE irszam = ? AND varos = ?"),
                                      {QString::fromUtf8(p.irszam), QString::fromUtf8(p.varos)}));
        counties.insert(megye);
        ui::message_recorder rec;
        auto e = t.edit(0);
        // The part "Újtelep" sets the new row apart from the template's row with the same postcode
        // and settlement, which would otherwise make it a duplicate.
        e->oirszam = {0, QString::fromUtf8(p.irszam), QString::fromUtf8(p.varos), QStringLiteral("Újtelep"), megye, 0};
        EXPECT_TRUE(e->adatmentes().saved) << (rec.messages().isEmpty() ? "" : rec.messages().first().text.toStdString());
        // 3646 is the number of rows in the template, so a new key must lie above it.
        EXPECT_GT(e->win_return(), 3646);
    }
    // A set keeps equal ids once, so 20 entries from 20 places mean that no two of them share a
    // county.
    EXPECT_EQ(counties.size(), 20u) << "a settlement of every county";
}

// A row can be missing at two moments: when the window opens, and when it is saved after having
// opened normally. Each has its own message, and neither may write anything.
TEST(qav_irszam_edit, a_vanished_postcode_is_shown_read_only_and_a_vanished_one_at_save_is_refused)
{
    postcodes t;
    {
        ui::message_recorder rec;
        auto e = t.edit(99999);
        EXPECT_TRUE(rec.saw(QStringLiteral("Nem találom az irányítószámok között a módosítandó rekordot!")));
        EXPECT_TRUE(e->read_only());
        EXPECT_EQ(e->oirszam.irszamid, 1) << "the first row is shown";
        // The window now holds row 1, which nobody asked to edit. If the save went through, it
        // would write to that other postcode.
        EXPECT_FALSE(e->adatmentes().saved);
    }
    const qint64 id = t.postcode("6729", "Szeged", "", 20);
    ui::message_recorder rec;
    auto e = t.edit(int(id));
    // The row goes while the window holds it, as when another user deletes it. The save must
    // therefore look for it again and not rely on what it read at opening.
    const auto deleted = t.db.exec(QStringLiteral("DELETE FROM irszam WHERE irszamid = ?"), {id});
    ASSERT_TRUE(deleted.ok()) << deleted.error().toStdString();
    e->oirszam.varosresz = QStringLiteral("Új");
    EXPECT_FALSE(e->adatmentes().saved);
    EXPECT_TRUE(rec.saw(QStringLiteral("Az adatbázis már nem tartalmazza a módosítandó irányítószám rekordot")));
}

TEST(qav_irszam_edit, failing_writes_store_nothing_and_say_so)
{
    postcodes t;
    const qint64 id = t.postcode("6729", "Szeged", "", 20);
    // The trigger makes SQLite abort every insert into the table. It is created after the test's
    // own row is in, since it would refuse that one as well.
    const auto no_insert = t.db.exec(QStringLiteral("CREATE TRIGGER no_insert BEFORE INSERT ON irszam BEGIN SELECT RAISE(ABORT, 'tele'); END"));
    ASSERT_TRUE(no_insert.ok()) << no_insert.error().toStdString();
    const auto no_update = t.db.exec(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON irszam BEGIN SELECT RAISE(ABORT, 'zárva'); END"));
    ASSERT_TRUE(no_update.ok()) << no_update.error().toStdString();
    const qint64 before = t.rows();
    // 0 takes the insert and runs into the first trigger, the stored id takes the update and runs
    // into the second.
    for (int which : {0, int(id)}) {
        ui::message_recorder rec;
        auto e = t.edit(which);
        // The values pass all checks and 6730 is not stored yet, so only the trigger can be the
        // cause of the failure.
        e->oirszam = {which, QStringLiteral("6730"), QStringLiteral("Szeged"), QString(), 20, 0};
        EXPECT_FALSE(e->adatmentes().saved);
        EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült elmenteni az irányítószám adatait!")));
        EXPECT_EQ(e->win_return(), 0);
        // The record keeps the id it came with. For a new postcode that is still 0, so it does not
        // look stored after a failed insert.
        EXPECT_EQ(e->oirszam.irszamid, which);
    }
    EXPECT_EQ(t.rows(), before);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM irszam WHERE irszam = '6730'")), 0);
}

TEST(qav_irszam_edit, rights_and_a_missing_database)
{
    postcodes t;
    // Set before the window is built, as the logic gets the user in its constructor. The window
    // still opens with this value; the refusal comes at the save, although the input itself is
    // valid.
    t.ctx.cur_user.jog = 1;
    {
        ui::message_recorder rec;
        auto e = t.edit(0);
        e->oirszam = {0, QStringLiteral("6730"), QStringLiteral("Szeged"), QString(), 20, 0};
        EXPECT_FALSE(e->adatmentes().saved);
        EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal rendelkező")));
    }
    // The fixture lets go of its own connection before the file is removed, because Windows does
    // not delete a file that is open.
    t.db = {};
    QFile::remove(t.qav_file());
    ui::message_recorder rec;
    // Built by hand, because `edit` expects the opening to succeed.
    qav_irszam_edit_logic e(t.ctx.radioenv, t.ctx.cur_user);
    EXPECT_FALSE(e.open(0));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs megnyitva az 'ew_irszam' munkaterület!")));
}

// --- the list

struct picker : postcodes {
    std::unique_ptr<qav_list> list;
    // Follows the order a list needs: mode, then opening, then the start with its arguments. A
    // second call replaces the list. A failed ASSERT leaves only this function, so the test itself
    // would go on with a list that did not start.
    void open(const QString& mode, const QVariantList& args = {})
    {
        list = std::make_unique<qav_list>(qav_irszam_list_def(), ctx.radioenv, ctx.cur_user);
        list->set_mode(mode);
        ASSERT_EQ(list->database_open(), 1);
        list->def().start(*list, args);
    }
    QString current(const char* field) { return list->current_values().value(QString::fromLatin1(field)).toString(); }
};

TEST(qav_irszam_list, select_starts_on_the_id_in_the_order_asked)
{
    picker t;
    // The arguments are the id to stand on and the field to sort by. Id 0 asks for no particular
    // row, and the list then stands on the first one in that order.
    t.open(qav_mode_select, {0, QStringLiteral("irszam")});
    EXPECT_EQ(t.current("irszam"), QStringLiteral("1011"));
    EXPECT_EQ(t.list->key_captions(), QStringLiteral("Ir.szám"));

    t.open(qav_mode_select, {0, QStringLiteral("varos")});
    EXPECT_EQ(t.list->key_captions(), QStringLiteral("Település"));
    QStringList towns;
    for (int i = 0; i < t.list->row_count(); ++i)
        towns << t.list->value_at(i, QStringLiteral("varos")).toString();
    EXPECT_EQ(t.current("varos"), towns.first());
    // Many settlements occur in several rows; equal neighbours count as sorted, since neither is
    // less than the other. Sorting by character code would fail here, as it puts "Ó" after "Z".
    EXPECT_TRUE(std::is_sorted(towns.begin(), towns.end(), [](const QString& a, const QString& b) { return text::hungarian_less(a, b); }))
        << "in Hungarian alphabetical order";

    // The id decides the row and the field only the order: row 3 is current wherever its
    // settlement falls in the alphabet.
    t.open(qav_mode_select, {3, QStringLiteral("varos")});
    EXPECT_EQ(t.current("irszamid"), QStringLiteral("3"));

    t.open(qav_mode_select, {4711, QStringLiteral("irszam")});
    // Unlike id 0, an id that is not found does not fall back to the first row. Row numbers start
    // above 0, so 0 can mean "none".
    EXPECT_EQ(t.list->current(), 0) << "an unknown id leaves no row current";
    EXPECT_EQ(t.list->current_id().toInt(), 0);
}

TEST(qav_irszam_list, a_postcode_without_county_is_listed_and_refreshed)
{
    picker t;
    // County 77 and country 5555 have no rows of their own. A list that took only postcodes with a
    // match in those tables would lose this one.
    const qint64 id = t.postcode("9999", "Sehol", "", 77, 5555);
    t.open(qav_mode_normal);
    EXPECT_FALSE(qav_dbc_is_open(t.env)) << "browsing holds no database";
    t.list->set_current(t.list->first_in_order(QStringLiteral("irszamid"), int(id)));
    ASSERT_GT(t.list->current(), 0);
    EXPECT_EQ(t.current("megyenev"), QString());
    // Changed in the database behind the open list, which shows the new part only once the row is
    // refreshed.
    const auto changed = t.db.exec(QStringLiteral("UPDATE irszam SET varosresz = 'Külső' WHERE irszamid = ?"), {id});
    ASSERT_TRUE(changed.ok()) << changed.error().toStdString();
    ui::message_recorder rec;
    // 1 means that the row was read again. The list stays on it, so the checks below see the new
    // values without moving.
    EXPECT_EQ(t.list->refresh_by_id(int(id)), 1);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(t.current("varosresz"), QStringLiteral("Külső"));
    EXPECT_EQ(t.current("orszagnev"), QString());
    // Without one of the tables it reads the refresh names them all.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TABLE regio")));
    EXPECT_EQ(t.list->refresh_by_id(int(id)), -13);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().first().text,
              QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az \nirszam.dbf vagy a megye.dbf vagy a "
                             "regio.dbf vagy az orszag.dbf tábla\nEzért most nem folytatom."));
}

// Four tables can hold a postcode, and each of the four used ones is referred to from just one of
// them. If the deletion stopped looking at one table, exactly one round of the loop would fail.
TEST(qav_irszam_edit2, deletes_only_an_unused_postcode_and_saves_through_the_checks)
{
    postcodes t;
    const qint64 free = t.postcode("6725", "Szeged", "", 20);
    const qint64 used[] = {t.postcode("6726", "Szeged", "", 20), t.postcode("6727", "Szeged", "", 20),
                           t.postcode("6728", "Szeged", "", 20), t.postcode("6729", "Szeged", "", 20)};
    // The company and the network are there only as parents of the rows below, so that the search
    // for orphans at the end finds nothing the test itself left behind.
    const qint64 ceg = t.put("ceg", {{"cegnev", "Posta"}});
    const qint64 net = t.put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", "1"}, {"kod_heltip", "1"}});
    t.put("cim", {{"id_irszam", used[0]}});
    t.put("telcsop_irszam", {{"id_telcsop", t.put("telcsop", {{"id_ceg", ceg}})}, {"id_irszam", used[1]}});
    t.put("hal_tampont_kulter", {{"id_tampont", t.put("hal_tampont", {{"id_halozat", net}})}, {"id_irszam", used[2]}});
    t.put("hal_telepules", {{"id_halozat", net}, {"id_irszam", used[3]}});
    qav_irszam_edit2_logic e(t.ctx.radioenv, t.ctx.cur_user);
    ASSERT_TRUE(e.open());
    for (qint64 id : used) {
        ui::message_recorder rec;
        EXPECT_FALSE(e.remove(int(id)));
        EXPECT_TRUE(rec.saw(QStringLiteral("Az irányítószám nem törölhető")));
    }
    EXPECT_TRUE(e.remove(int(free)));
    // Four of the five are left: the refused ones are still stored and only the free one has gone.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM irszam WHERE irszamid IN (?, ?, ?, ?, ?)"),
                      {free, used[0], used[1], used[2], used[3]}),
              4);
    qaltin::testing::expect_no_orphans(t.db);
    ui::message_recorder rec;
    // A copy of the first row, with the name in the wrong case. This window must refuse it with
    // the same message as the edit window does.
    qav_irszam_record r = e.rows().first().rec;
    r.varos = QStringLiteral("budapest");
    EXPECT_FALSE(e.save(r));
    EXPECT_TRUE(rec.saw(QStringLiteral("Olyan települést adott meg")));
}

}  // namespace
