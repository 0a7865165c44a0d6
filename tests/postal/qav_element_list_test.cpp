// The element lists' logic: the header found, made on Yes (refused without rights, a failing
// insert leaving none), an unknown provider closing the list, "Select" without a header; each
// type's question and missing-table message; the delete checks of every type as one table,
// each type's delete order in one transaction that a forced failure leaves undone, and the
// header delete only once no element names it.

#include "qav_list_support.h"

#include "postal/lists/qav_element_list.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;

namespace {

// Fixture for locker tests: each lockers object brings its own program state from qav_program, one
// provider and shorthands for opening, counting and deleting type "7" rows, so a test can call the
// list code in one line.
struct lockers : qav_program {
    // The two trailing blanks are deliberate: the tests expect the messages and the opened header
    // to carry the name without them.
    qint64 ceg = company(QStringLiteral("Első Posta Kft.  "), 1);
    const qav_element_words& words = qav_hal_csomagautomata_words();

    // Returns an empty optional when the list does not open. It passes ctx.cur_user on each call,
    // so a test can change the rights between two opens.
    std::optional<qav_element_header> open(const QString& mode, int cegid, const char* category = "1")
    {
        return qav_element_header_open(ctx.radioenv, ctx.cur_user, words, mode, cegid, QString::fromLatin1(category));
    }
    // Counts type "7" headers of any provider and category, so a header made under the wrong
    // provider or category shows up here too.
    qint64 headers() const { return count(QStringLiteral("SELECT count(*) FROM halozat WHERE kod_heltip = '7'")); }
    // Row ids are qint64 but the delete takes an int, so the cast relies on ids staying within int
    // range, which a handful of test rows do.
    int del(qint64 id) const { return c_del_element(qav_dir(), words, int(id)); }
    // A locker with its address and two periods.
    qint64 locker(qint64 halozat, qint64* cim_out = nullptr) const
    {
        // The address goes in first because both periods and the locker store its id. The caller
        // can have that id through cim_out, to look for leftovers once the locker is gone.
        const qint64 cim = put("cim", {{"uhsz", QStringLiteral("Fő utca 1.")}});
        put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "1"}, {"start_oo", 8}, {"stop_oo", 12}});
        put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "2"}, {"start_oo", 8}, {"stop_oo", 12}});
        if (cim_out)
            *cim_out = cim;
        return put("hal_csomagautomata", {{"id_halozat", halozat}, {"id_cim", cim}});
    }
    // Makes the database refuse one kind of statement on one table; "halozat" with "BEFORE INSERT"
    // stops a header from being saved. The trigger name is fixed, so a test must drop t_fail
    // before calling this again or before expecting the statement to work.
    void fail_on(const char* table, const char* when) const
    {
        // In SQLite, RAISE(ABORT) undoes only the failing statement and leaves an open transaction
        // as it was, so earlier deletes vanish only if the tested code rolls back.
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TRIGGER t_fail %1 ON %2 BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END")
                                .arg(QString::fromLatin1(when), QString::fromLatin1(table))));
    }
};

TEST(qav_element_list, header_found_made_or_refused)
{
    lockers t;
    // The standing answer is No, so a step that wants a header made must queue a Yes with
    // answer_next just before its open.
    ui::message_recorder rec(ui::id_no);
    // No, then Select without a header: nothing made, the list does not open.
    EXPECT_FALSE(t.open(qav_mode_normal, int(t.ceg)));
    // The provider's stored trailing blanks are gone here, and three blanks precede "még"; the
    // indent differs by type and the last test covers it for all of them.
    EXPECT_TRUE(rec.saw(QStringLiteral("Úgy tűnik, hogy a(z) Első Posta Kft.\r\n   még nem rendelkezik hálózati bejegyzéssel "
                                       "egyetemes postai szolgáltatás szolgáltatás területén  csomagautomata kategóriában.")));
    EXPECT_FALSE(t.open(qav_mode_select, int(t.ceg)));
    EXPECT_TRUE(rec.saw(QStringLiteral("Első Posta Kft. számára még nem került rögzítésre csomag automata telephely "
                                       "egyetemes postai szolgáltatás szolgáltatás területén, ezért választási lehetőség sincs.")));
    // Yes without rights.
    t.ctx.cur_user.jog = 0;
    // With Yes queued, the refusal can only come from the missing rights and not from the standing
    // No.
    rec.answer_next(ui::id_yes);
    EXPECT_FALSE(t.open(qav_mode_normal, int(t.ceg)));
    EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal")));
    // The rights return before the insert is made to fail; with jog still 0 the open would be
    // refused for rights and the trigger's error would not appear.
    t.ctx.cur_user.jog = 63;
    // Yes with a failing insert: no header.
    t.fail_on("halozat", "BEFORE INSERT");
    rec.answer_next(ui::id_yes);
    EXPECT_FALSE(t.open(qav_mode_normal, int(t.ceg)));
    // The recorder has not been cleared since the start, so the failure text is the last of
    // several messages. The assertion keeps last() from being called on an empty list.
    ASSERT_FALSE(rec.messages().isEmpty());
    // The database's reason follows on the next line.
    EXPECT_EQ(rec.messages().last().text, QStringLiteral("Sikertelen mentési kisérlet a halozat.dbf táblában!  Kilépek.\r\n"
                                                         "A(z) halozat táblába nem írható sor: Adatbázis-hiba: kényszerített hiba"));
    // One count covers all four attempts so far: No, Select, Yes without rights and Yes with a
    // failing insert must each leave no header.
    EXPECT_EQ(t.headers(), 0);
    // Without this drop the next insert would fail as well.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TRIGGER t_fail")));
    // Yes: the header of provider, category 2 and type 7, then found again without asking.
    rec.answer_next(ui::id_yes);
    // Category "2" differs from the helper's default "1", so the stored row proves that the
    // category passed in is used.
    const auto made = t.open(qav_mode_normal, int(t.ceg), "2");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->cegnev, QStringLiteral("Első Posta Kft."));
    EXPECT_EQ(made->hsztipkod, QStringLiteral("2"));
    // Looks the row up by the returned id together with provider, category and type, so a header
    // that was returned but not stored, or stored with other values, gives 0.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatid = ? AND id_ceg = ? AND kod_hsztip = '2' AND kod_heltip = '7'"),
                      {made->halozatid, t.ceg}),
              1);
    // Clearing here makes the empty list below prove that the second open neither asked nor
    // complained.
    rec.clear();
    // Select mode made no header in the earlier step, so getting the same halozatid back means
    // that the existing row was found.
    const auto found = t.open(qav_mode_select, int(t.ceg), "2");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->halozatid, made->halozatid);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(qav_element_list, unknown_provider_closes_the_list)
{
    lockers t;
    // The standing answer is Yes, so if the code asked about a header for an unknown provider it
    // would try to make one, and the final count of 0 would catch it.
    ui::message_recorder rec(ui::id_yes);
    // The last id is taken relative to the provider just made, so it stays clear of that provider
    // whatever id the database gave it.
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
    // The header is written straight to the table, so this test does not depend on the opening
    // code and its question.
    const qint64 h = t.put("halozat", {{"id_ceg", t.ceg}, {"kod_hsztip", "1"}, {"kod_heltip", "7"}});
    qint64 cim = 0;
    const qint64 id = t.locker(h, &cim);
    // A notice naming the locker blocks; a "cim" row of the same id does not.
    const qint64 notice = t.put("hal_tajekoztatas_helyettes", {{"tipus", QStringLiteral("hal_csomagautomata")}, {"id_tipus", id}});
    // The result -4 means that another row still names the element; the locker must then be left
    // in place.
    EXPECT_EQ(t.del(id), -4);
    EXPECT_TRUE(rec.saw(QStringLiteral("A törölni kívánt rekord csatolva van tájékoztatásokhoz")));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_csomagautomata")), 1);
    // Only tipus changes while id_tipus keeps the locker's id, so the next deletes get past the
    // check only if it compares the kind of row as well as the number.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE hal_tajekoztatas_helyettes SET tipus = 'cim' WHERE helyettid = ?"), {notice}));

    // A failing element delete keeps the periods and the address too.
    t.fail_on("hal_csomagautomata", "BEFORE DELETE");
    rec.clear();
    // The element goes after its periods and address, so when the trigger fires those deletes have
    // already run. The counts of 2 and 1 below therefore show a rollback and not a delete that
    // never started.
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
    // This query yields an id and not a number of rows: the value read must be the other locker's.
    EXPECT_EQ(t.count(QStringLiteral("SELECT id FROM hal_csomagautomata")), other);
    // Each locker brought two periods, so 2 in all means that only the deleted locker's pair went.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz")), 2);
    // The id is already gone and the result is still 1, so a caller cannot take 1 as proof that a
    // row was removed.
    EXPECT_EQ(t.del(id), 1);
    // A locker whose address is missing goes alone.
    const qint64 bare = t.put("hal_csomagautomata", {{"id_halozat", h}, {"id_cim", 999999}});
    EXPECT_EQ(t.del(bare), 1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz")), 2);
    // The notice row made above to name an address of the locker's id is the test's own.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM hal_tajekoztatas_helyettes WHERE helyettid = ?"), {notice}));
    qaltin::testing::expect_no_orphans(t.db);
}

TEST(qav_element_list, header_delete_once_no_element_names_it)
{
    lockers t;
    ui::message_recorder rec;
    const qint64 h = t.put("halozat", {{"id_ceg", t.ceg}, {"kod_hsztip", "1"}, {"kod_heltip", "7"}});
    const qint64 id = t.locker(h);
    // The locker still names the header, so the header delete answers -4 and keeps the row.
    EXPECT_EQ(c_del_halozat(t.qav_dir(), t.words, int(h)), -4);
    EXPECT_EQ(t.headers(), 1);
    // Deleting the last element leaves its header in place; the header needs a delete of its own,
    // which can now pass the check.
    EXPECT_EQ(t.del(id), 1);
    t.fail_on("halozat", "BEFORE DELETE");
    // With nothing naming the header, the failure comes from the delete statement itself, hence -5
    // where the check gave -4.
    EXPECT_EQ(c_del_halozat(t.qav_dir(), t.words, int(h)), -5);
    EXPECT_EQ(t.headers(), 1);
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TRIGGER t_fail")));
    EXPECT_EQ(c_del_halozat(t.qav_dir(), t.words, int(h)), 1);
    EXPECT_EQ(t.headers(), 0);
    qaltin::testing::expect_no_orphans(t.db);
}

// An element of any type with its address, two periods and one row of each child table.
struct elements : qav_program {
    qint64 ceg = company(QStringLiteral("Első Posta Kft."), 1);
    // Set anew by each call of element(), so it holds the address of the latest element only.
    qint64 cim = 0;

    // Builds the rows in the order of their links: header and address, then the periods, then the
    // element, then the children that need its id. It is not const because it stores the address
    // in cim. Each call makes a header of its own, so two elements share no rows but the provider.
    qint64 element(const qav_element_words& w)
    {
        const qint64 h = put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", "1"}, {"kod_heltip", w.code}});
        cim = put("cim", {{"uhsz", QStringLiteral("Fő utca 1.")}});
        put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "1"}, {"start_oo", 8}, {"stop_oo", 12}});
        put("idokoz", {{"id_cim", cim}, {"kod_hetnap", "2"}, {"start_oo", 8}, {"stop_oo", 12}});
        // The table name comes from the type's code. The temporary byte array behind constData()
        // lives until the end of the full expression, so the pointer is valid throughout the call
        // to put.
        const qint64 id = put(qav_element_member_of(w.code)->table.toLatin1().constData(), {{"id_halozat", h}, {"id_cim", cim}});
        // Each child row gets only the column that links it to the element. A type without child
        // tables skips the loop.
        for (const auto& [table, column] : w.children)
            put(table.toLatin1().constData(), {{column, id}});
        return id;
    }
    // Every row of the tables a delete may touch, so that "nothing deleted" can be compared.
    qint64 rows(const qav_element_words& w) const
    {
        qint64 n = count(QStringLiteral("SELECT (SELECT count(*) FROM idokoz) + (SELECT count(*) FROM cim) + (SELECT count(*) FROM %1)")
                             .arg(qav_element_member_of(w.code)->table));
        for (const auto& [table, column] : w.children)
            n += count(QStringLiteral("SELECT count(*) FROM ") + table);
        return n;
    }
};

// Expects a code that the lists know. A fatal assertion needs a function returning void, so the
// check here is EXPECT_NE, with the code in its message.
const qav_element_words& words_of(const char* code)
{
    const qav_element_words* w = qav_element_words_of(QString::fromLatin1(code));
    EXPECT_NE(w, nullptr) << code;
    return *w;
}

TEST(qav_element_list, delete_checks_of_every_type)
{
    const QString notice = QStringLiteral("A törölni kívánt rekord csatolva van tájékoztatásokhoz, ezért a kért műveletet nem lehet végrehajtani!");
    const QString tampont = QStringLiteral("A törölni kívánt rekord csatolva van támponthoz, ezért a kért műveletet nem lehet végrehajtani!");
    const QString mobil = QStringLiteral("A törölni kívánt rekord csatolva van mobil posta járathoz, ezért a kért műveletet nem lehet végrehajtani!");
    const QString levelgyujto = QStringLiteral("A törölni kívánt rekord csatolva van levélgyűjtő szekrényhez, ezért a kért műveletet nem lehet végrehajtani!");
    const QString served = QStringLiteral("A törölni kívánt rekord csatolva van a szolgáltatási/ellátási területekhez, ezért a kért műveletet nem lehet végrehajtani!");
    using naming = std::tuple<const char*, const char*, const char*>;  // table, column, tipus
    // In these four the table itself holds the element's id in the named column, so tipus stays
    // empty and no such column is written for them.
    const naming by_tampont{"hal_tampont", "id_allandohely", ""};
    const naming by_mobil{"hal_mobilposta", "id_allandohely", ""};
    const naming by_levelgyujto{"hal_levelgyujto", "id_allandohely", ""};
    const naming by_area{"hal_telepules", "id_tampont", ""};
    // A notice names its element by kind and id together, so the lambda takes the kind and leaves
    // table and column fixed.
    const auto by_notice = [](const char* tipus) { return naming{"hal_tajekoztatas_helyettes", "id_tipus", tipus}; };
    // Cases with several references pin which message wins. For type "2" the notice comes before
    // tampont, then mobil, then levelgyujto. The rows are inserted in another order, such as
    // levelgyujto, mobil, tampont with tampont expected, so insertion order cannot decide. The
    // kind with two leading blanks must still match hal_tampont.
    const struct {
        const char* code;
        QList<naming> named_by;
        QString message;  // empty: the element goes
    } cases[] = {
        {"2", {by_notice("hal_allandohely")}, notice},
        {"2", {by_tampont}, tampont},
        {"2", {by_mobil}, mobil},
        {"2", {by_levelgyujto}, levelgyujto},
        {"2", {by_levelgyujto, by_mobil, by_tampont}, tampont},
        {"2", {by_levelgyujto, by_mobil}, mobil},
        {"2", {by_levelgyujto, by_notice("hal_allandohely")}, notice},
        {"2", {by_notice("cim")}, {}},
        {"3", {by_area, by_notice("  hal_tampont")}, notice},
        {"3", {by_area}, served},
        {"3", {by_notice("hal_allandohely")}, {}},
        {"5", {by_notice("hal_levelgyujto")}, notice},
        {"5", {by_notice("hal_tampont")}, {}},
        {"7", {by_notice("hal_csomagautomata")}, notice},
        // Nothing refers to these, and no closure notice can name them.
        {"9", {by_notice("hal_feldolgozopont")}, {}},
        {"6", {by_notice("hal_kozremukodo")}, {}},
        {"A", {by_notice("hal_ugyfelszolgalat")}, {}},
    };
    for (const auto& c : cases) {
        // A new program for each case keeps the naming rows of one case from blocking the next.
        elements t;
        const qav_element_words& w = words_of(c.code);
        const qint64 id = t.element(w);
        QStringList named;
        for (const auto& [table, column, tipus] : c.named_by) {
            QVariantMap row{{QString::fromLatin1(column), id}};
            // Tests the first character: an empty tipus adds no such column to the row.
            if (*tipus)
                row.insert(QStringLiteral("tipus"), QString::fromLatin1(tipus));
            t.put(table, row);
            named << QString::fromLatin1(table) + u'/' + QString::fromLatin1(tipus);
        }
        // Built after the loop because it needs the collected names; a failure in the second case
        // reads "2 named by hal_tampont/".
        SCOPED_TRACE(QStringLiteral("%1 named by %2").arg(QString::fromLatin1(c.code), named.join(u' ')).toStdString());
        ui::message_recorder rec;
        // Taken after all the rows are in place, so the later comparison sees only what the delete
        // did.
        const qint64 before = t.rows(w);
        const int r = c_del_element(t.qav_dir(), w, int(id));
        const QString element = QStringLiteral("SELECT count(*) FROM %1 WHERE id = ?").arg(qav_element_member_of(w.code)->table);
        // An empty message marks a case where nothing real names the element: the delete must
        // succeed without a word.
        if (c.message.isEmpty()) {
            EXPECT_EQ(r, 1);
            EXPECT_TRUE(rec.messages().isEmpty());
            EXPECT_EQ(t.count(element, {id}), 0);
            // The notice rows that name another kind of row than the element are the test's own.
            ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM hal_tajekoztatas_helyettes")));
            qaltin::testing::expect_no_orphans(t.db);
            continue;
        }
        EXPECT_EQ(r, -4);
        // Exactly one message, even where three tables name the element: the first match ends the
        // checks.
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().front().text, c.message);
        EXPECT_EQ(rec.messages().front().title, QStringLiteral("Adatbázis integritás védelem"));
        EXPECT_EQ(t.rows(w), before);
        qaltin::testing::expect_no_orphans(t.db);
    }
    // A table of the checks that cannot be read: said with a bell, nothing deleted.
    elements t;
    const qav_element_words& w = words_of("2");
    const qint64 id = t.element(w);
    // Dropped only after the element is in place. hal_mobilposta is among the tables that can
    // block type "2", so its check cannot be answered and the delete must not treat that as "not
    // named".
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TABLE hal_mobilposta")));
    ui::message_recorder rec;
    // This failure is expected in the status log and not as a message box; each entry holds the
    // text and whether the bell rang.
    qaltin::testing::status_log log;
    const qint64 before = t.rows(w);
    EXPECT_EQ(c_del_element(t.qav_dir(), w, int(id)), -3);
    ASSERT_EQ(log.seen.size(), 1);
    const QStringList said = log.seen.front().first.split(QStringLiteral("\r\n"));
    // Two lines are expected, the general sentence and the database's reason. The assertion guards
    // the two index accesses below.
    ASSERT_EQ(said.size(), 2) << log.seen.front().first.toStdString();
    EXPECT_EQ(said[0], QStringLiteral("Sikertelen tábla nyitás miatt nem tudom ellenőrizni, hogy a törlendő rekord "
                                      "kapcsolatban áll-e más táblával!"));
    EXPECT_TRUE(said[1].startsWith(QStringLiteral("A(z) hal_mobilposta tábla nem olvasható"))) << said[1].toStdString();
    EXPECT_TRUE(log.seen.front().second);
    EXPECT_EQ(t.rows(w), before);
}

TEST(qav_element_list, delete_order_of_every_type_in_one_transaction)
{
    // What goes, in order: the address's periods, the address, the child rows, the element.
    const struct {
        const char* code;
        const char* order;
    } cases[] = {
        {"7", "idokoz cim hal_csomagautomata"},
        {"9", "idokoz cim hal_feldolgozopont"},
        {"2", "idokoz cim hal_allandohely_szolg hal_allandohely"},
        {"5", "idokoz cim hal_levelgyujto"},
        {"3", "idokoz cim hal_tampont_kulter hal_tampont"},
        {"6", "idokoz cim hal_kozremukodo_szolg hal_kozremukodo"},
        {"A", "idokoz cim hal_ugyfelszolgalat"},
    };
    // Ties the table to the program's list of types: a type added there without a line here fails
    // at once instead of going untested.
    ASSERT_EQ(std::size(cases), size_t(qav_element_lists().size()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        elements t;
        const qav_element_words& w = words_of(c.code);
        const QString table = qav_element_member_of(w.code)->table;
        const qint64 id = t.element(w);
        const qint64 other = t.element(w);  // another element's rows stay
        // The rising key n records the sequence, so ordering by it gives back the order of the
        // deletes.
        ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TABLE dellog (n INTEGER PRIMARY KEY, t TEXT)")));
        // Child tables of other types are logged too, so a delete that strays into one would show
        // in the order. The WHEN clause logs a table once per run of deletes: two periods give one
        // "idokoz". IS NOT also holds against the NULL read from an empty log, where <> would give
        // NULL and the first delete would go unrecorded.
        for (const QString& logged : {QStringLiteral("idokoz"), QStringLiteral("cim"), QStringLiteral("hal_allandohely_szolg"),
                                      QStringLiteral("hal_tampont_kulter"), QStringLiteral("hal_kozremukodo_szolg"), table})
            ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER log_%1 AFTER DELETE ON %1 "
                                                 "WHEN (SELECT t FROM dellog ORDER BY n DESC LIMIT 1) IS NOT '%1' "
                                                 "BEGIN INSERT INTO dellog (t) VALUES ('%1'); END")
                                      .arg(logged)));
        // A forced failure of the last step: nothing is deleted, and it is said.
        ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END")
                                  .arg(table)));
        ui::message_recorder rec;
        const qint64 before = t.rows(w);
        EXPECT_EQ(c_del_element(t.qav_dir(), w, int(id)), -5);
        EXPECT_TRUE(rec.saw(QStringLiteral("A törlés nem sikerült, az adatbázisból semmi sem törlődött.")));
        EXPECT_EQ(t.rows(w), before);
        // The log triggers write inside the deleting transaction, so its rollback removes their
        // entries as well. It also means that the successful delete below starts from an empty
        // log.
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM dellog")), 0);
        ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TRIGGER t_fail")));

        EXPECT_EQ(c_del_element(t.qav_dir(), w, int(id)), 1);
        QStringList order;
        // A query that fails ends the loop at once and leaves the order empty, which the
        // comparison then reports.
        for (auto q = t.db.exec(QStringLiteral("SELECT t FROM dellog ORDER BY n")); q && q->next();)
            order << q->value(0).toString();
        EXPECT_EQ(order.join(u' '), QString::fromLatin1(c.order));
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM %1 WHERE id = ?").arg(table), {other}), 1);
        // A contributor or a processing point keeps no periods of its own, but those found
        // under its address go with the address.
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz")), 2);
        // The child rows are looked up by the deleted element's id, since the other element still
        // has its own.
        for (const auto& [child, column] : w.children)
            EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(child, column), {id}), 0);
        qaltin::testing::expect_no_orphans(t.db);
    }
}

TEST(qav_element_list, missing_header_question_and_missing_table_of_every_type)
{
    for (const qav_element_words& w : qav_element_lists()) {
        SCOPED_TRACE(w.code.toStdString());
        elements t;
        ui::message_recorder rec(ui::id_no);
        // The answer is No, so the question is the only message and no header is made; the second
        // open below therefore starts from the same state.
        EXPECT_FALSE(qav_element_header_open(t.ctx.radioenv, t.ctx.cur_user, w, qav_mode_normal, int(t.ceg), QStringLiteral("1")));
        ASSERT_EQ(rec.messages().size(), 1);
        // The letter-box, support-point, contributor and customer-service lists have one blank before "még".
        const bool one_blank = QStringLiteral("536A").contains(w.code);
        const QString indent = one_blank ? QStringLiteral(" ") : QStringLiteral("   ");
        const QString question = rec.messages().front().text;
        EXPECT_TRUE(question.contains(QStringLiteral("Első Posta Kft.\r\n%1még nem rendelkezik hálózati bejegyzéssel egyetemes").arg(indent)))
            << question.toStdString();
        // The type's own wording must follow directly after "területén " and end its line.
        EXPECT_TRUE(question.contains(QStringLiteral("szolgáltatás területén %1\r\n").arg(w.normal_missing)));

        rec.clear();
        ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TABLE ") + qav_element_member_of(w.code)->table));
        // The same call as before, now without the element's table. A single message that is not
        // the question shows that the table is checked before anything is asked.
        EXPECT_FALSE(qav_element_header_open(t.ctx.radioenv, t.ctx.cur_user, w, qav_mode_normal, int(t.ceg), QStringLiteral("1")));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().front().text, w.missing_tables + QStringLiteral("\nEzért most nem folytatom."));
        // The wording differs by type, so only the common beginning and end are checked here; the
        // full text was compared with the message just above.
        EXPECT_TRUE(w.missing_tables.startsWith(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a")));
        EXPECT_TRUE(w.missing_tables.endsWith(QStringLiteral(" szorosan csatlakozó tábla/táblák.")));
    }
}

}  // namespace
