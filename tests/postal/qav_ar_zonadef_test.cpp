// The price zones: the fixed home zone a provider without zones gets (made whole or not at
// all), the edit window's name and country rules and its member rows kept by difference, the
// save as one unit, the list's refusals for the fixed zone and its delete question, the delete
// routine's refusal naming the products that price the zone, and the country pick list.

#include "qav_list_support.h"

#include "postal/base/qav_cascades.h"
#include "postal/base/qav_picklist.h"
#include "postal/prices/qav_ar_zonadef.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;
using qaltin::testing::status_log;

namespace {

struct zones : qav_program {
    qint64 ceg1 = company(QStringLiteral("Első Posta Kft."), 1);
    qint64 ceg2 = company(QStringLiteral("Második Posta Zrt."), 2);

    qint64 zone(qint64 ceg, const QString& name, const QList<int>& countries, bool fixed = false) const
    {
        // The row is written directly, so the fixed flag can be set here at will, whereas a zone
        // saved through the edit window comes out without it.
        const qint64 id = put("zonadef", {{"id_ceg", ceg}, {"zonadefnev", name}, {"fixonlyhun", fixed}});
        for (int c : countries)
            put("zonadef_orszag", {{"id_zonadef", id}, {"id_orszag", c}});
        return id;
    }
    // A product of the provider with a band priced in each of the zones.
    qint64 product(const QString& name, const QList<qint64>& priced_zones) const
    {
        const qint64 p = put("ar_termek", {{"id_ceg", ceg1}, {"termeknev", name}});
        // Every entry gets a band of its own. Naming a zone twice gives a product that prices it
        // in two bands, which the test of the delete refusal uses.
        for (qint64 z : priced_zones) {
            const qint64 band = put("ar_szolgar", {{"id_termek", p}, {"suly_tol", 0}, {"suly_ig", 1000}});
            put("ar_szolgar_zona", {{"id_szolgar", band}, {"id_zonadef", z}, {"ar", 100}});
        }
        return p;
    }
    std::unique_ptr<qav_ar_zonadef_edit_logic> edit(const char* mode, qint64 id)
    {
        // The id means different things by mode: for "NewRec" it is the provider that gets the
        // zone, for "ModRec" the zone to be changed.
        auto e = std::make_unique<qav_ar_zonadef_edit_logic>(ctx.radioenv, ctx.cur_user);
        EXPECT_TRUE(e->open(QString::fromLatin1(mode), int(id)));
        return e;
    }
    QList<qint64> member_rows(qint64 zone) const
    {
        // These are the ids of the rows themselves, not of the countries. They show whether a save
        // kept a row or deleted it and wrote it again, which the list of countries cannot tell.
        QList<qint64> out;
        auto q = db.exec(QStringLiteral("SELECT id FROM zonadef_orszag WHERE id_zonadef = ? ORDER BY id"), {zone});
        while (q && q->next())
            out << q->value(0).toLongLong();
        return out;
    }
    QList<int> countries(qint64 zone) const
    {
        QList<int> out;
        auto q = db.exec(QStringLiteral("SELECT id_orszag FROM zonadef_orszag WHERE id_zonadef = ? ORDER BY id"), {zone});
        while (q && q->next())
            out << q->value(0).toInt();
        return out;
    }
    qint64 zones_of(qint64 ceg) const { return count(QStringLiteral("SELECT count(*) FROM zonadef WHERE id_ceg = ?"), {ceg}); }
    void fail_on(const char* table, const char* when) const
    {
        // The trigger name is fixed, so one failure can be set up at a time and has to be taken
        // away with no_failure before the next. An ASSERT that fails in here ends this helper, not
        // the test that called it.
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TRIGGER t_fail %1 ON %2 BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END")
                                .arg(QString::fromLatin1(when), QString::fromLatin1(table))));
    }
    void no_failure() const { ASSERT_TRUE(db.exec(QStringLiteral("DROP TRIGGER t_fail"))); }
    // Every text the user was told, messages and status texts.
    static QStringList told(const ui::message_recorder& rec, const status_log& status)
    {
        // Refusals may arrive as a message box or as a status text. Putting both into one list
        // lets a test ask for the text without knowing the way it came.
        QStringList seen;
        for (const auto& m : rec.messages())
            seen << m.text;
        for (const auto& s : status.seen)
            seen << s.first;
        return seen;
    }
};

TEST(qav_ar_zonadef_fixed, the_home_zone_of_a_provider_without_zones)
{
    struct fixed_case {
        const char* what;
        // What stands in the table before the list opens for ceg1.
        std::function<void(zones&)> before;
        // When no zone is expected, the name and the reference below stay null, and they are read
        // only inside the branch for a zone that was made.
        bool made;
        const char* name;
        const char* xmloutref;
    };
    // What decides is whether the provider itself has a zone; those of others do not count. Row
    // 2000 serves as a template when it carries the fixed flag, even if it belongs to another
    // provider: its name and reference are copied. Without the flag the row is ignored, and the
    // zone gets the built-in name and an empty reference.
    const fixed_case cases[] = {
        {"no zone at all", [](zones&) {}, true, "Magyarország", ""},
        {"only zones of another provider", [](zones& t) { t.zone(t.ceg2, QStringLiteral("Európa"), {2001}); }, true,
         "Magyarország", ""},
        {"an ordinary zone of its own", [](zones& t) { t.zone(t.ceg1, QStringLiteral("Európa"), {2001}); }, false, nullptr,
         nullptr},
        {"a template zone 2000",
         [](zones& t) {
             ASSERT_TRUE(t.db.exec(QStringLiteral("INSERT INTO zonadef (zonadefid, id_ceg, zonadefnev, fixonlyhun, xmloutref) "
                                                  "VALUES (2000, ?, 'Belföld', 1, 'HU-belfold')"),
                                   {t.ceg2}));
         },
         true, "Belföld", "HU-belfold"},
        {"row 2000 an ordinary zone of another provider",
         [](zones& t) {
             ASSERT_TRUE(t.db.exec(QStringLiteral("INSERT INTO zonadef (zonadefid, id_ceg, zonadefnev, fixonlyhun, xmloutref) "
                                                  "VALUES (2000, ?, 'Szomszédok', 0, 'szomszed')"),
                                   {t.ceg2}));
         },
         true, "Magyarország", ""},
    };
    for (const fixed_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts on a fresh database, because the zone made in one case would stop the
        // next from making one.
        zones t;
        c.before(t);
        // The count is taken after the preparation of the case, so the difference below is what
        // opening the list added.
        const qint64 others = t.count(QStringLiteral("SELECT count(*) FROM zonadef"));
        ui::message_recorder rec;
        ASSERT_EQ(qav_ar_zonadef_list_prepare(t.ctx.radioenv, int(t.ceg1)), QStringLiteral("Első Posta Kft."));
        EXPECT_TRUE(rec.messages().isEmpty()) << "made silently";
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef")), others + (c.made ? 1 : 0));
        if (c.made) {
            // The reference may be stored as NULL or as an empty text; coalesce makes both read
            // alike.
            auto q = t.db.exec(QStringLiteral("SELECT zonadefid, zonadefnev, fixonlyhun, coalesce(xmloutref, '') FROM zonadef "
                                              "WHERE id_ceg = ?"),
                               {t.ceg1});
            ASSERT_TRUE(q && q->next());
            EXPECT_EQ(q->value(1).toString(), QString::fromUtf8(c.name));
            EXPECT_TRUE(q->value(2).toBool());
            EXPECT_EQ(q->value(3).toString(), QString::fromUtf8(c.xmloutref));
            EXPECT_EQ(t.countries(q->value(0).toLongLong()), QList<int>{2000});
            EXPECT_FALSE(q->next()) << "exactly one zone";
        }
        // A second opening adds nothing.
        ASSERT_TRUE(qav_ar_zonadef_list_prepare(t.ctx.radioenv, int(t.ceg1)));
        // The provider now has a zone in every case, its own or the one just made, so the second
        // opening has nothing to do. The comparison after it shows that no country row points to a
        // zone that does not exist.
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef")), others + (c.made ? 1 : 0));
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef_orszag")),
                  t.count(QStringLiteral("SELECT count(*) FROM zonadef_orszag WHERE id_zonadef IN (SELECT zonadefid FROM zonadef)")));
        qaltin::testing::expect_no_orphans(t.db);
    }
}

TEST(qav_ar_zonadef_fixed, a_failed_country_insert_leaves_no_zone_and_the_list_closed)
{
    zones t;
    // The zone row goes in before its country, because the country row needs the zone's id.
    // Blocking the second insert therefore tests that the first is taken back.
    t.fail_on("zonadef_orszag", "BEFORE INSERT");
    ui::message_recorder rec;
    EXPECT_FALSE(qav_ar_zonadef_list_prepare(t.ctx.radioenv, int(t.ceg1)));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages().first().text.startsWith(QStringLiteral("Sikertelen mentési kisérlet a zonadef.dbf táblában!  Kilépek.")));
    EXPECT_EQ(rec.messages().first().title, QStringLiteral("Gond"));
    EXPECT_EQ(t.zones_of(t.ceg1), 0);
    // With the obstacle gone, the same call succeeds. A zone left over from the failed attempt
    // would have kept the provider without a proper home zone, since a provider that has a zone
    // gets none.
    t.no_failure();
    EXPECT_TRUE(qav_ar_zonadef_list_prepare(t.ctx.radioenv, int(t.ceg1)));
    EXPECT_EQ(t.zones_of(t.ceg1), 1);
}

TEST(qav_ar_zonadef_fixed, no_list_for_a_provider_the_tables_lack)
{
    zones t;
    for (int cegid : {0, 4711}) {
        SCOPED_TRACE(cegid);
        ui::message_recorder rec;
        EXPECT_FALSE(qav_ar_zonadef_list_prepare(t.ctx.radioenv, cegid));
        EXPECT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().first().title, QStringLiteral("Probléma"));
    }
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef")), 0) << "no zone for a provider that is not there";
    // A missing table is a different case from an unknown provider: the provider is there, but the
    // user is told that the price tables are not.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TABLE zonadef_orszag")));
    ui::message_recorder rec;
    EXPECT_FALSE(qav_ar_zonadef_list_prepare(t.ctx.radioenv, int(t.ceg1)));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().first().text, QStringLiteral("A környezeti változó szerinti könyvtárban nem léteznek az \n"
                                                          "árinformációs táblázatok.\nEzért most nem folytatom."));
}

TEST(qav_ar_zonadef_edit, name_and_country_rules)
{
    zones t;
    t.zone(t.ceg1, QStringLiteral("Magyarország"), {2000}, true);
    t.zone(t.ceg1, QStringLiteral("Zóna A"), {2001});
    // Fifty characters that take two bytes each in UTF-8. Reading the name back in full shows that
    // the length is counted in characters and nothing is cut at 50 bytes.
    const QString fifty = QStringLiteral("Ő").repeated(50);
    struct name_case {
        qint64 ceg;
        QString name;
        bool with_countries;
        const char* message;  // nullptr: saved
    };
    // Two names are equal when they match exactly after trimming: " Magyarország " collides with
    // the stored zone, while "zóna a" and "Zona A" differ from "Zóna A" by case and by accent and
    // are saved. The first case shows that the rule applies within one provider. Saved zones stay
    // for the cases that follow.
    const name_case cases[] = {
        {t.ceg2, QStringLiteral("Zóna A"), true, nullptr},
        {t.ceg1, QStringLiteral("Zóna A"), true, "A megadott zónanév már létezik! Nem lehet egy cégnek két azonos nevű zónája."},
        {t.ceg1, QStringLiteral(" Magyarország "), true,
         "A megadott zónanév már létezik! Nem lehet egy cégnek két azonos nevű zónája."},
        {t.ceg1, QStringLiteral("zóna a"), true, nullptr},
        {t.ceg1, QStringLiteral("Zona A"), true, nullptr},
        {t.ceg1, QStringLiteral(" Zóna B "), true, nullptr},
        {t.ceg1, fifty, true, nullptr},
        {t.ceg1, QStringLiteral("   "), true, "A zóna nevét kötelező kitölteni!"},
        {t.ceg1, QStringLiteral("Zóna C"), false, "Legalább egy országot ki kell jelölni a zónához!"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ui::message_recorder rec;
        status_log status;
        auto e = t.edit("NewRec", c.ceg);
        e->zonadefnev = c.name;
        // The first argument is the answer of the country list, here the number of ticked
        // countries; the second is the list of their ids.
        if (c.with_countries)
            e->take_members(2, {2002, 2003});
        const qint64 before = t.count(QStringLiteral("SELECT count(*) FROM zonadef"));
        const auto answer = e->adatmentes();
        const QStringList seen = zones::told(rec, status);
        if (c.message) {
            EXPECT_FALSE(answer.saved);
            // The window closes only after a save that succeeded, so after a refusal the user can
            // correct the entries.
            EXPECT_FALSE(answer.close);
            EXPECT_TRUE(seen.contains(QString::fromUtf8(c.message))) << seen.join(u'|').toStdString();
            EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef")), before);
            EXPECT_EQ(e->win_return(), 0);
        } else {
            ASSERT_TRUE(answer.saved) << seen.join(u'|').toStdString();
            EXPECT_TRUE(answer.close);
            EXPECT_TRUE(seen.contains(QStringLiteral("Rekord rögzítve")));
            auto q = t.db.exec(QStringLiteral("SELECT zonadefnev, id_ceg, fixonlyhun FROM zonadef WHERE zonadefid = ?"), {e->win_return()});
            ASSERT_TRUE(q && q->next());
            // The name is stored trimmed, and the zone belongs to the provider it was opened for
            // and is not a fixed one.
            EXPECT_EQ(q->value(0).toString(), c.name.trimmed());
            EXPECT_EQ(q->value(1).toLongLong(), c.ceg);
            EXPECT_FALSE(q->value(2).toBool());
            EXPECT_EQ(t.countries(e->win_return()), (QList<int>{2002, 2003}));
        }
    }
    // Its own unchanged name passes the test.
    const qint64 a = t.count(QStringLiteral("SELECT zonadefid FROM zonadef WHERE zonadefnev = 'Zóna A' AND id_ceg = ?"), {t.ceg1});
    auto e = t.edit("ModRec", a);
    EXPECT_EQ(e->zonadefnev, QStringLiteral("Zóna A"));
    EXPECT_EQ(e->cegid(), t.ceg1);
    ui::message_recorder rec;
    // The duplicate test has to leave out the zone being edited, or a zone could not be saved
    // again without renaming it.
    EXPECT_TRUE(e->adatmentes().saved);
    EXPECT_EQ(e->win_return(), a);
}

TEST(qav_ar_zonadef_edit, countries_by_difference_keep_their_rows)
{
    zones t;
    const qint64 z = t.zone(t.ceg1, QStringLiteral("Szomszédok"), {2001, 2002, 2003});
    // The row ids are noted before the edit, so that the rows kept can be told from rows written
    // anew.
    const QList<qint64> before = t.member_rows(z);
    auto e = t.edit("ModRec", z);
    ASSERT_EQ(e->alist.size(), 3);
    EXPECT_EQ(e->alist[0], (qav_ar_zonadef_member{QStringLiteral("Ausztria"), 2001}));
    EXPECT_EQ(e->aparaaktiv(), (QList<int>{2001, 2002, 2003}));
    // A cancelled country list and one answered with nothing ticked change nothing.
    e->take_members(-1, {2004});
    // The answer -1 stands for a cancelled list and 0 for one without a tick; the zeros are empty
    // places in the array. In neither case may the members be emptied, because a zone needs at
    // least one country.
    e->take_members(0, {0, 0, 0});
    EXPECT_EQ(e->alist.size(), 3);
    // Against the stored 2001, 2002 and 2003 this removes the first and adds 2004. The save should
    // therefore delete one row, insert one and leave two alone.
    e->take_members(3, {2002, 2003, 2004});
    ui::message_recorder rec;
    const auto answer = e->adatmentes();
    ASSERT_TRUE(answer.saved);
    EXPECT_EQ(e->win_return(), z);
    const QList<qint64> after = t.member_rows(z);
    ASSERT_EQ(after.size(), 3);
    // The first two rows after the save are the second and third from before. Had all countries
    // been deleted and inserted again, the ids would not match.
    EXPECT_EQ(after.mid(0, 2), before.mid(1, 2)) << "B and C keep their rows";
    EXPECT_GT(after[2], before[2]) << "one new row for D";
    EXPECT_EQ(t.countries(z), (QList<int>{2002, 2003, 2004}));
    qaltin::testing::expect_no_orphans(t.db);
}

TEST(qav_ar_zonadef_edit, failing_writes_leave_the_zone_as_it_was)
{
    zones t;
    const qint64 z = t.zone(t.ceg1, QStringLiteral("Szomszédok"), {2001});
    struct failure_case {
        const char* table;
        const char* when;
        const char* mode;
        const char* message;
    };
    // The cases block the insert and the delete of countries and the insert of the zone. In those
    // that block the countries, the zone row itself can be written, so the checks below depend on
    // it being undone.
    const failure_case cases[] = {
        {"zonadef_orszag", "BEFORE INSERT", "NewRec", "Sikertelen mentési kísérlet a zonadef_orszag táblában!"},
        {"zonadef_orszag", "BEFORE INSERT", "ModRec", "Sikertelen mentési kísérlet a zonadef_orszag táblában!"},
        {"zonadef_orszag", "BEFORE DELETE", "ModRec", "Sikertelen mentési kísérlet a zonadef_orszag táblában!"},
        {"zonadef", "BEFORE INSERT", "NewRec", "Sikertelen mentési kísérlet a zonadef táblában!"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.when + " " + c.mode);
        t.fail_on(c.table, c.when);
        ui::message_recorder rec;
        // The mode is compared as a string_view, since comparing two char pointers would compare
        // addresses. It also decides which id is passed, the provider or the zone.
        auto e = t.edit(c.mode, std::string_view(c.mode) == "NewRec" ? t.ceg1 : z);
        e->zonadefnev = QStringLiteral("Új név");
        // Replacing 2001 by 2002 makes a change need both a delete and an insert in the country
        // table, so each of the two triggers is certain to be reached.
        e->take_members(1, {2002});
        const auto answer = e->adatmentes();
        EXPECT_FALSE(answer.saved);
        EXPECT_FALSE(answer.close);
        // No id is handed back, so the caller cannot take the failed save for a finished one.
        EXPECT_EQ(e->win_return(), 0);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages().first().text.startsWith(QString::fromUtf8(c.message))) << rec.messages().first().text.toStdString();
        // Neither a new zone without countries nor a renamed zone that lost its country.
        EXPECT_EQ(t.zones_of(t.ceg1), 1);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef WHERE zonadefnev = 'Szomszédok'")), 1);
        EXPECT_EQ(t.countries(z), QList<int>{2001});
        t.no_failure();
    }
}

TEST(qav_ar_zonadef_edit, a_vanished_zone_is_shown_but_never_saved)
{
    zones t;
    const qint64 z = t.zone(t.ceg1, QStringLiteral("Szomszédok"), {2001});
    {
        // Gone before the window opened: told, shown empty, read-only.
        ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM zonadef_orszag")));
        // Both tables are emptied, so a later count of 0 also shows that the refused save left no
        // country without its zone.
        ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM zonadef")));
        ui::message_recorder rec;
        qav_ar_zonadef_edit_logic e(t.ctx.radioenv, t.ctx.cur_user);
        // The open succeeds even though the zone is gone; the caller learns of it from the message
        // and from the read-only state.
        ASSERT_TRUE(e.open(QStringLiteral("ModRec"), int(z)));
        EXPECT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(e.read_only());
        EXPECT_TRUE(e.zonadefnev.isEmpty());
        EXPECT_TRUE(e.alist.isEmpty());
        // The entries are filled in as if the window allowed it, so the refusal must come from the
        // save and cannot rely on disabled controls.
        e.zonadefnev = QStringLiteral("Mégis");
        e.take_members(1, {2002});
        EXPECT_FALSE(e.adatmentes().saved);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef_orszag")), 0);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef")), 0);
    }
    {
        // Gone while the window was open: the save is refused whole.
        const qint64 y = t.zone(t.ceg1, QStringLiteral("Tengerentúl"), {2005});
        // The window reads the zone while it still exists, so it is not read-only. The loss can be
        // noticed only when the save looks for the row again.
        auto e = t.edit("ModRec", y);
        ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM zonadef_orszag")));
        ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM zonadef")));
        e->take_members(1, {2002});
        // The recorder starts after the window was opened, so the one message it counts belongs to
        // the save.
        ui::message_recorder rec;
        EXPECT_FALSE(e->adatmentes().saved);
        EXPECT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef_orszag")), 0);
    }
}

TEST(qav_ar_zonadef_list, the_fixed_zone_is_refused_and_others_deleted_after_the_question)
{
    zones t;
    // Preparing the list makes the fixed zone, because the provider has none yet. The ordinary
    // zone must be added afterwards, or the fixed one would not be made.
    ASSERT_TRUE(qav_ar_zonadef_list_prepare(t.ctx.radioenv, int(t.ceg1)));
    const qint64 z = t.zone(t.ceg1, QStringLiteral("Zóna A"), {2001, 2002});
    t.zone(t.ceg2, QStringLiteral("Idegen"), {2001});
    EXPECT_EQ(q_qav_ar_zonadef_fulllist(t.ctx.radioenv, t.ctx.cur_user, int(t.ceg1)), 2);
    qav_list list(qav_ar_zonadef_list_def(), t.ctx.radioenv, t.ctx.cur_user);
    list.binds() << int(t.ceg1);
    ASSERT_EQ(list.database_open(), 1);
    ASSERT_EQ(list.row_count(), 2);
    EXPECT_EQ(list.value_at(0, QStringLiteral("zonadefnev")).toString(), QStringLiteral("Magyarország"));
    EXPECT_EQ(list.value_at(1, QStringLiteral("zonadefnev")).toString(), QStringLiteral("Zóna A"));

    list.go_to_position(0);
    {
        // The recorder would answer a question with yes. The zone still stays, so it is the
        // refusal that protects it, and the two messages are the one for editing and the one for
        // deleting.
        ui::message_recorder rec(ui::id_yes);
        EXPECT_FALSE(list.def().may_edit(list.current_values()));
        EXPECT_FALSE(list.delete_currentrecord());
        ASSERT_EQ(rec.messages().size(), 2);
        EXPECT_EQ(rec.messages()[0].text,
                  QStringLiteral("A kijelölt árzóna az QUVA által előre definiált, fix szerepű, amely nem módosítható."));
        EXPECT_EQ(rec.messages()[1].text,
                  QStringLiteral("A törölni kívánt árzóna az QUVA által előre definiált, fix szerepű, amely nem törölhető."));
        EXPECT_EQ(rec.messages()[1].title, QStringLiteral("Tájékoztatás"));
        EXPECT_EQ(t.zones_of(t.ceg1), 2);
    }
    list.go_to_position(1);
    EXPECT_TRUE(list.def().may_edit(list.current_values()));
    const QString question = QStringLiteral("Biztosan törölni kívánja 'Zóna A' elnevezésű árzónát az adatbázisból?");
    // The refused pass comes first because it needs the zone still to be there. Its country rows
    // show the outcome: both remain after no, and both are gone after yes.
    for (const int answer : {ui::id_no, ui::id_yes}) {
        SCOPED_TRACE(answer);
        ui::message_recorder rec(answer);
        EXPECT_EQ(list.delete_currentrecord(), answer == ui::id_yes);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().first().text, question);
        EXPECT_EQ(rec.messages().first().code, ui::msg_question);
        EXPECT_EQ(t.member_rows(z).isEmpty(), answer == ui::id_yes);
    }
    EXPECT_EQ(list.row_count(), 1);
    // The deleted row was the last, so the list steps back to the one before it, which is now at
    // position 0.
    EXPECT_EQ(list.current(), 0) << "no row after the last one";
    list.closewindow(false);
    qaltin::testing::expect_no_orphans(t.db);
}

TEST(c_del_ar_zonadef, refuses_a_zone_that_products_price)
{
    zones t;
    const QString dir = t.qav_dir();
    struct use_case {
        int products;
        const char* count_text;
    };
    // Up to 9 products the number is given exactly; from 10 on the text says "több, mint 9". The
    // cases 10 and 12 stand at that border and beyond it, and also show how many names are listed.
    for (const use_case c : {use_case{3, "3"}, use_case{10, "több, mint 9"}, use_case{12, "több, mint 9"}}) {
        SCOPED_TRACE(c.products);
        const qint64 z = t.zone(t.ceg1, QStringLiteral("Zóna %1").arg(c.products), {2001, 2002});
        const qint64 other = t.zone(t.ceg1, QStringLiteral("Másik %1").arg(c.products), {2003});
        // Named so that the order of the names is not the order of their rows; the first
        // product prices the zone in two bands and is named once.
        QStringList names;
        // The loop counts down, so with three products the rows are written as 03, 02, 01, while
        // prepending keeps the expected names ascending. The padding to two digits makes the order
        // of the text the order of the numbers: without it "Termék 10" would come before "Termék
        // 2".
        for (int i = c.products; i >= 1; --i) {
            const QString name = QStringLiteral("Termék %1").arg(i, 2, 10, QChar(u'0'));
            t.product(name, i == c.products ? QList<qint64>{z, z, other} : QList<qint64>{z});
            names.prepend(name);
        }
        ui::message_recorder rec;
        EXPECT_EQ(c_del_ar_zonadef(dir, int(z)), -4);
        QString text = QStringLiteral("A törlésre kijelölt árzóna ") + QString::fromUtf8(c.count_text)
                       + QStringLiteral(" db termék tartozik.\r\nPéldául:\r\n");
        // At most ten names are listed. With three products all of them appear, with twelve those
        // from 01 to 10, and the total is given by the first sentence of the text.
        for (const QString& n : names.mid(0, 10))
            text += n + QStringLiteral("\r\n");
        text += QStringLiteral("Csak akkor törölhető az árzóna, ha már nem tartozik egyetlen termékhez sem.\r\n");
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().first().text, text);
        EXPECT_EQ(rec.messages().first().title, QStringLiteral("Tájékoztatás"));
        EXPECT_EQ(t.member_rows(z).size(), 2);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef WHERE zonadefid = ?"), {z}), 1);
        // The prices are cleared with their bands and products, so that the next case counts its
        // own products. The zones stay, which does no harm because their names contain the number
        // of the case.
        ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM ar_szolgar_zona")));
        ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM ar_szolgar")));
        ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM ar_termek")));
    }
    // Prices whose product is gone still hold the zone.
    const qint64 z = t.zone(t.ceg1, QStringLiteral("Árva"), {2001});
    // No band with the id 4711 exists, so this price leads to no product. There is nothing to name
    // in the message, but deleting the zone would leave the price pointing to nothing.
    t.put("ar_szolgar_zona", {{"id_szolgar", 4711}, {"id_zonadef", z}, {"ar", 5}});
    ui::message_recorder rec;
    EXPECT_EQ(c_del_ar_zonadef(dir, int(z)), -4);
    EXPECT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(t.member_rows(z).size(), 1);
}

TEST(c_del_ar_zonadef, deletes_an_unused_zone_and_leaves_the_database_as_found)
{
    zones t;
    const QString dir = t.qav_dir();
    status_log status;
    // The two refusals come before the tables are touched: an id of 0 gives -1, and a directory
    // where the database cannot be opened gives -2 with the reason added to the text.
    EXPECT_EQ(c_del_ar_zonadef(dir, 0), -1);
    EXPECT_EQ(c_del_ar_zonadef(dir + QStringLiteral("nincs/"), 5), -2);
    ASSERT_EQ(status.seen.size(), 2);
    EXPECT_TRUE(status.seen[1].first.startsWith(QStringLiteral("Nem tudtam megnyitni a törléshez az adatbázist!\r\nA(z) ")))
        << status.seen[1].first.toStdString();
    EXPECT_TRUE(status.seen[1].second);
    // The delete has to work whether the program holds the database open or not, and must neither
    // leave it open nor close it for the program.
    for (bool open_before : {false, true}) {
        SCOPED_TRACE(open_before);
        const qint64 z = t.zone(t.ceg1, QStringLiteral("Szabad"), {2001, 2002});
        const qint64 kept = t.zone(t.ceg1, QStringLiteral("Marad"), {2001});
        // A zone without countries has nothing to delete in the second table; that must not count
        // as a failure.
        const qint64 empty = t.zone(t.ceg1, QStringLiteral("Üres"), {});
        if (open_before) {
            ASSERT_GE(dbc_qav_open(&t.ctx.radioenv), 0);
        }
        EXPECT_EQ(c_del_ar_zonadef(dir, int(z)), 1);
        EXPECT_EQ(c_del_ar_zonadef(dir, int(empty)), 1);
        EXPECT_EQ(qav_dbc_is_open(t.ctx.radioenv), open_before);
        EXPECT_TRUE(t.member_rows(z).isEmpty());
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef WHERE zonadefid IN (?, ?)"), {z, empty}), 0);
        // The kept zone shares the country 2001 with the deleted one, so this shows that the
        // country rows are chosen by zone and not by country.
        EXPECT_EQ(t.member_rows(kept).size(), 1);
        qaltin::testing::expect_no_orphans(t.db);
    }
    qav_dbc_close(t.ctx.radioenv);
    // A failing delete keeps the zone with its countries.
    const qint64 z = t.zone(t.ceg1, QStringLiteral("Szabad"), {2001});
    // The trigger blocks the zone row alone, and the country rows could be deleted. That the
    // country is still there afterwards shows that both deletes stand or fall together.
    t.fail_on("zonadef", "BEFORE DELETE");
    ui::message_recorder rec;
    EXPECT_EQ(c_del_ar_zonadef(dir, int(z)), -5);
    EXPECT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(t.member_rows(z).size(), 1);
    qaltin::testing::expect_no_orphans(t.db);
}

// A zone delete that cannot open a table it needs says which under its status text and
// deletes nothing.
TEST(c_del_ar_zonadef, a_table_that_cannot_be_opened_is_named_and_nothing_goes)
{
    for (const char* gone : {"zonadef_orszag", "ar_szolgar_zona"}) {
        SCOPED_TRACE(gone);
        zones t;
        const qint64 z = t.zone(t.ceg1, QStringLiteral("Szabad"), {2001});
        // Renaming hides the table from the routine but keeps its rows, so they can be counted
        // again once the name is restored.
        ASSERT_TRUE(t.db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO el").arg(QLatin1String(gone))));
        status_log status;
        EXPECT_EQ(c_del_ar_zonadef(t.qav_dir(), int(z)), -3);
        ASSERT_EQ(status.seen.size(), 1);
        // The expected text is put together with the same helper that describes unreadable tables,
        // and the next check makes sure that the table is really named in it. The flag true goes
        // with the status text of a refusal.
        EXPECT_EQ(status.seen[0], qMakePair(QString(QStringLiteral("Sikertelen tábla nyitás miatt nem történt törlés!\r\n")
                                                        + qav_unreadable_tables(t.db, {QString::fromLatin1(gone)})),
                                            true));
        EXPECT_TRUE(status.seen[0].first.contains(QStringLiteral("A(z) %1 tábla nem olvasható").arg(QLatin1String(gone))));
        // The name must be restored before the count below, which in the first pass reads this
        // very table.
        ASSERT_TRUE(t.db.exec(QStringLiteral("ALTER TABLE el RENAME TO %1").arg(QLatin1String(gone))));
        EXPECT_EQ(t.member_rows(z).size(), 1);
    }
}

// The country list on its own: all countries by name, ticks in and out through the id list.
struct country_list : zones {
    // The pick works on the list, so it is declared after it: members are destroyed in reverse
    // order, and the pick goes first.
    std::unique_ptr<qav_list> list;
    std::unique_ptr<qav_pick> pick;

    void open(const QList<int>& ids)
    {
        // For the same reason the old pick is dropped before its list is replaced. The mode is set
        // before the list is opened, and the ticks follow when the rows are there.
        pick.reset();
        list = std::make_unique<qav_list>(qav_ar_zonaorszag_list_def().list, ctx.radioenv, ctx.cur_user);
        list->set_mode(qav_mode_aktiv);
        ASSERT_EQ(list->database_open(), 1);
        pick = std::make_unique<qav_pick>(*list);
        pick->tick_ids(ids);
    }
    QList<int> shown(const char* field = "recordid")
    {
        // The values are read position by position in the order the list has at that moment, so
        // two calls can differ once an order is applied.
        QList<int> out;
        for (int p = 0; p < list->row_count(); ++p)
            out << list->value_at(p, QString::fromLatin1(field)).toInt();
        return out;
    }
    QList<int> where(const char* field)
    {
        QList<int> out;
        // Both lists are read in the same order, so the same index means the same row; a row
        // counts when its flag is 1.
        const QList<int> ids = shown(), flags = shown(field);
        for (int i = 0; i < ids.size(); ++i)
            if (flags[i] == 1)
                out << ids[i];
        return out;
    }
};

TEST(qav_ar_zonaorszag_list, ticks_go_in_and_come_back_in_the_order_shown)
{
    country_list t;
    t.open({});
    // The list is opened without ticks first, which gives the plain order by name. It serves below
    // as the measure for the order of the ticked countries.
    const QList<int> shown = t.shown();
    ASSERT_EQ(shown.size(), t.count(QStringLiteral("SELECT count(*) FROM orszag")));
    // The cases tick up to five countries, so the table has to offer enough rows for the loop that
    // looks for free ones.
    ASSERT_GE(shown.size(), 6);
    QStringList names;
    for (int p = 0; p < t.list->row_count(); ++p)
        names << t.list->value_at(p, QStringLiteral("orszagnev")).toString();
    EXPECT_EQ(names.first(), QStringLiteral("Ausztria"));

    struct tick_case {
        QList<int> in;
        int tick;  // further rows ticked by their box, from the first shown on
        int result;
        int size;
    };
    // Zeros in the array tick nothing. On the way back the array grows when there are more ticks
    // than places, from 2 to 5 in the first case, and otherwise keeps its size, so the second case
    // gives 2 ticks in an array of 6.
    const tick_case cases[] = {
        {{2001, 2002}, 3, 5, 5},
        {{0, 0, 0, 0, 0, 0}, 2, 2, 6},
        {{2003, 0, 0}, 0, 1, 3},
        {{0, 0}, 0, 0, 2},
    };
    for (const tick_case& c : cases) {
        SCOPED_TRACE(c.result);
        t.open(c.in);
        const QList<int> opened = t.shown();
        // Countries already ticked are passed over, since another click would take their tick
        // away. In the first case three more are ticked besides 2001 and 2002.
        for (int i = 0, done = 0; done < c.tick; ++i)
            if (!t.where("aktiv").contains(shown[i])) {
                // The row is looked up by its id, because the positions in the list need not match
                // those noted at the start.
                t.pick->toggle_tick(t.list->first_in_order(QStringLiteral("recordid"), shown[i]));
                ++done;
            }
        EXPECT_EQ(t.shown(), opened) << "a tick moves no row";
        // In the order: the ticked rows by name.
        QList<int> ticked;
        for (int id : shown)
            if (t.where("aktiv").contains(id))
                ticked << id;
        QList<int> array = c.in;
        EXPECT_EQ(t.pick->ok(&array), c.result);
        ASSERT_EQ(array.size(), c.size);
        // The chosen ids stand at the front in the order of the names, whatever the order of the
        // ticking, and the rest of the array is filled with zeros. The result says how many of
        // them count.
        EXPECT_EQ(array.mid(0, c.result), ticked);
        EXPECT_EQ(array.mid(c.result), QList<int>(c.size - c.result, 0));
        // The order is applied separately from the ticking, so rows do not jump under the mouse
        // while the user is choosing.
        t.list->apply_order();
        EXPECT_EQ(t.shown().mid(t.list->row_count() - int(ticked.size())), ticked) << "ticked rows stand last once the order is applied";
    }
}

TEST(qav_ar_zonaorszag_list, shift_range_and_only_the_marked_rows)
{
    country_list t;
    t.open({2007});
    const QList<int> shown = t.shown();
    // The tests think in places of the first order; this turns such a place into the row the pick
    // expects.
    const auto row = [&](int pos) { return t.list->first_in_order(QStringLiteral("recordid"), shown[pos]); };
    t.pick->cell_mousedown(row(1), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(t.where("selrecord"), QList<int>{shown[1]}) << "a first Shift+click marks its row";
    // The first click set the starting point, so this one marks everything from place 1 to place
    // 3, three rows in all.
    t.pick->cell_mousedown(row(3), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(t.where("selrecord"), shown.mid(1, 3));
    // The right click falls inside the marked range and leaves the marks standing, so the menu
    // choice after it applies to all three rows and not just to the one under the mouse.
    EXPECT_TRUE(t.pick->cell_mousedown(row(2), Qt::RightButton, Qt::NoModifier));
    t.pick->menu_choice(qav_pick::menu_entry::only_marked, row(2));
    QList<int> ticked = t.where("aktiv");
    // Both lists are sorted because the question is which rows are ticked, not where they stand.
    std::sort(ticked.begin(), ticked.end());
    QList<int> marked = shown.mid(1, 3);
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(ticked, marked) << "exactly the marked rows, the opening's tick gone";
    // The menu choice uses the marks up: they become ticks and are then cleared.
    EXPECT_TRUE(t.where("selrecord").isEmpty());
}

}  // namespace
