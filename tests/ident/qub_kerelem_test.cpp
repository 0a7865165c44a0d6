// The identifier requests without their window: the grid's rules on the code lists, the
// save of a request with its identifiers in one transaction, stepping and deleting in
// document-number order, and the pick list of officers.

#include "ident/qub_kerelem.h"
#include "platform/db/statement_error.h"

#include "qub_test_env.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::ident;

namespace {

// The shipped lists, and two short codes the shipped rows do not have: one of a kind of the
// number ranges, and a pattern with "*".
qub_codes fixture_codes()
{
    qub_codes c;
    // Each entry is a label, a code and a third value whose meaning depends on the list. In
    // a_szolgfajta it is the type the kind belongs to, in a_korzetszam the kind that the area code
    // brings. In a_rovidkod the code is a kind and the third value a pattern. So BRS 22 of type 1
    // leads to TEL, and TEL to the label "Helyhez kötött telefon".
    c.a_azonositotipus = {{QStringLiteral("1 - Számmező (körzetszám)"), QStringLiteral("1"), QString()},
                          {QStringLiteral("2 - Rövid kód"), QStringLiteral("2"), QString()}};
    c.a_szolgfajta = {{QStringLiteral("Egyéb szolgáltatás"), QStringLiteral("EGY"), QStringLiteral("2")},
                      {QStringLiteral("Emelt díjas szolgáltatás"), QStringLiteral("EMT"), QStringLiteral("1")},
                      {QStringLiteral("Helyhez kötött telefon"), QStringLiteral("TEL"), QStringLiteral("1")},
                      {QStringLiteral("Segélyhívó"), QStringLiteral("SEG"), QStringLiteral("2")},
                      {QStringLiteral("Tudakozó"), QStringLiteral("TUD"), QStringLiteral("2")}};
    c.a_korzetszam = {{QStringLiteral("Budapest"), QStringLiteral("1"), QStringLiteral("TEL")},
                      {QStringLiteral("22 körzetszám"), QStringLiteral("22"), QStringLiteral("TEL")},
                      {QStringLiteral("90 emelt díj"), QStringLiteral("90"), QStringLiteral("EMT")}};
    c.a_rovidkod = {{QStringLiteral("1 - Segélyhívó rövid kódok"), QStringLiteral("SEG"), QStringLiteral("1??")},
                    {QStringLiteral("2 - Tudakozó rövid kódok"), QStringLiteral("TUD"), QStringLiteral("11??")},
                    {QStringLiteral("3 - Emelt rövid kódok"), QStringLiteral("EMT"), QStringLiteral("9??")},
                    {QStringLiteral("4 - Egyéb csillagos"), QStringLiteral("EGY"), QStringLiteral("13*")},
                    {QStringLiteral("5 - Ismeretlen fajta"), QStringLiteral("XXX"), QStringLiteral("14??")}};
    return c;
}

// Grid rows carry labels while the tables carry codes, so these two texts must stay equal to the
// labels of a_azonositotipus in fixture_codes(). A label that is not in the list has no code to
// save.
const QString type1 = QStringLiteral("1 - Számmező (körzetszám)");
const QString type2 = QStringLiteral("2 - Rövid kód");

}  // namespace

TEST(QubGridRules, type_brs_and_range_rules)
{
    const qub_codes codes = fixture_codes();
    const grid_rules rules(codes);
    enum class cell { tipus, brs, start, stop };
    // The before row is the state at the moment the cell is left, so it already holds the newly
    // entered value beside the old rest. "type 1 -> 2" therefore starts with type2 and the range
    // 100..200 that was typed under type 1.
    struct the_case {
        const char* what;
        cell left;
        azon_row before;
        azon_row after;
        const char* message;  // empty: none
    };
    // Only the fields the rules work on are set; the key and the planned date keep the defaults of
    // azon_row. An omitted leir is an empty description.
    const auto row = [](QString tipus, qint64 brs, qint64 start, qint64 stop, QString kind, QString leir = QString()) {
        azon_row r;
        r.tipus = tipus;
        r.brs = brs;
        r.start = start;
        r.stop = stop;
        r.szolgfajta = kind;
        r.szolgleir = leir;
        return r;
    };
    // TEL is a kind of type 1, SEG and EGY are kinds of type 2. The cases depend on this split, as
    // a kind survives a type change only when it belongs to the new type.
    const QString tel = QStringLiteral("Helyhez kötött telefon");
    const QString seg = QStringLiteral("Segélyhívó");
    const QString egy = QStringLiteral("Egyéb szolgáltatás");
    const the_case cases[] = {
        {"type 1 -> 2 zeroes the range", cell::tipus, row(type2, 0, 100, 200, QString()), row(type2, 0, 0, 0, QString()), ""},
        {"type 2 -> 1 empties the description", cell::tipus, row(type1, 0, 0, 0, QString(), "leírás"), row(type1, 0, 0, 0, QString()), ""},
        {"a kind of the other type goes with description and BRS", cell::tipus, row(type1, 112, 0, 0, seg, "x"),
         row(type1, 0, 0, 0, QString()), ""},
        {"a kind of the same type stays", cell::tipus, row(type2, 112, 0, 0, egy, "x"), row(type2, 112, 0, 0, egy, "x"), ""},
        {"type 1 BRS 22", cell::brs, row(type1, 22, 0, 0, QString()), row(type1, 22, 0, 0, tel), ""},
        {"type 1 BRS 2 is not 22", cell::brs, row(type1, 2, 0, 0, QString()), row(type1, 2, 0, 0, QString()),
         "Nem találtam ilyen körzetszámot illetve SHS számot!, Kérlek ellenőrizd!"},
        {"type 1 BRS 0", cell::brs, row(type1, 0, 0, 0, QString()), row(type1, 0, 0, 0, QString()),
         "Nem találtam ilyen körzetszámot illetve SHS számot!, Kérlek ellenőrizd!"},
        {"type 2 112", cell::brs, row(type2, 112, 0, 0, QString()), row(type2, 112, 0, 0, seg), ""},
        {"type 2 5", cell::brs, row(type2, 5, 0, 0, tel), row(type2, 5, 0, 0, tel), "Nem találtam ilyen rövid kódot!, Kérlek ellenőrizd!"},
        {"a short code of a type-1 kind", cell::brs, row(type2, 900, 0, 0, QString()), row(type2, 0, 0, 0, QString()),
         "Ilyen típusú kérlemhez nem lehet ilyen rövid kódot rendelni!"},
        {"a '*' pattern of another length", cell::brs, row(type2, 13579, 0, 0, QString()), row(type2, 13579, 0, 0, egy),
         "A beírt rövid kód nem éri el a kívánt hosszúságot!"},
        {"a short code of a kind no list holds", cell::brs, row(type2, 1400, 0, 0, seg), row(type2, 0, 0, 0, QString()), ""},
        {"stop below start, start left", cell::start, row(type1, 0, 500, 100, QString()), row(type1, 0, 500, 500, QString()), ""},
        {"stop below start, stop left", cell::stop, row(type1, 0, 500, 100, QString()), row(type1, 0, 100, 100, QString()), ""},
    };
    for (const the_case& c : cases) {
        SCOPED_TRACE(c.what);
        azon_row r = c.before;
        // Only brs_left can answer with a message. For the other three cells this stays empty,
        // which is why their cases expect "".
        std::optional<rule_message> said;
        // start_left and stop_left are static: they compare the two ends of the row and need no
        // code list, unlike the other two rules.
        switch (c.left) {
        case cell::tipus: rules.type_left(r); break;
        case cell::brs: said = rules.brs_left(r); break;
        case cell::start: grid_rules::start_left(r); break;
        case cell::stop: grid_rules::stop_left(r); break;
        }
        // No message becomes a null QString, which compares equal to the empty text of the case,
        // so silence and "" count as the same.
        EXPECT_EQ(said ? said->text : QString(), QString::fromUtf8(c.message));
        EXPECT_EQ(r.brs, c.after.brs);
        EXPECT_EQ(r.start, c.after.start);
        EXPECT_EQ(r.stop, c.after.stop);
        EXPECT_EQ(r.szolgfajta, c.after.szolgfajta);
        EXPECT_EQ(r.szolgleir, c.after.szolgleir);
    }
}

TEST(QubGridRules, codes_labels_and_patterns)
{
    const qub_codes codes = fixture_codes();
    // Codes are compared with their case, so "tel" is unknown, whereas labels are looked up
    // without regard to case. A code not found gives unknown_label, a label not found an empty
    // code.
    EXPECT_EQ(code_to_label(codes.a_szolgfajta, QStringLiteral("TEL")), QStringLiteral("Helyhez kötött telefon"));
    EXPECT_EQ(code_to_label(codes.a_szolgfajta, QStringLiteral("tel")), unknown_label);
    EXPECT_EQ(label_to_code(codes.a_szolgfajta, QStringLiteral("helyhez kötött TELEFON")), QStringLiteral("TEL"));
    EXPECT_EQ(label_to_code(codes.a_szolgfajta, QStringLiteral("nincs ilyen")), QString());
    // Leading blanks are skipped before the digits; a text that starts with anything else counts
    // as 0.
    EXPECT_EQ(leading_number(QStringLiteral(" 2 - x")), 2);
    EXPECT_EQ(leading_number(QStringLiteral("x 2")), 0);
    EXPECT_TRUE(short_code_matches(QStringLiteral("1??"), QStringLiteral("112")));
    EXPECT_FALSE(short_code_matches(QStringLiteral("1??"), QStringLiteral("1122")));
    EXPECT_TRUE(short_code_matches(QStringLiteral("13*"), QStringLiteral("13")));
    EXPECT_FALSE(short_code_matches(QStringLiteral("13*"), QStringLiteral("14")));
    // A new row is planned for today + 15 days.
    EXPECT_EQ(grid_rules::new_row(QDate(2026, 12, 20)).tervdatum, QDate(2027, 1, 4));
}

// Every test gets its own database session and a register over the small fixture lists, with
// nothing read into it yet. Tests act on the register as the window would, then look into the
// tables with count() to see what was really stored.
class QubKerelem : public qaltin::testing::qub_env {
protected:
    void SetUp() override
    {
        // The base class comes first, since the session is opened on its ctx. A failed ASSERT here
        // keeps the test body from running, so no test meets an unopened session or an empty reg.
        qub_env::SetUp();
        ASSERT_TRUE(session.open(ctx.radioenv));
        // This right is enough to save and delete; the test of the reader uses 0 and is refused.
        worker.jog = 2;
        reg = std::make_unique<kerelem_register>(session, fixture_codes());
    }
    void TearDown() override
    {
        // Reverse order of SetUp(): the register works on the session, so it goes before the
        // session is closed, and the base class is torn down last.
        reg.reset();
        session.close();
        qub_env::TearDown();
    }
    qint64 partner(const char* name) { return put("qub_partner", {{"nev", name}, {"adoszam", "1"}, {"tel_varos", "Pécs"}}); }
    // The row carries labels, as the grid would, and no key: azonid stays 0 until a save gives it
    // one.
    azon_row range_row(qint64 brs, qint64 start, qint64 stop)
    {
        azon_row r;
        r.tipus = type1;
        r.brs = brs;
        r.start = start;
        r.stop = stop;
        r.szolgfajta = QStringLiteral("Helyhez kötött telefon");
        r.tervdatum = QDate(2026, 4, 1);
        return r;
    }
    // A new request of a partner with two rows on screen.
    void two_rows()
    {
        // A failing ASSERT leaves this helper only, not the test that called it. The partner and
        // the document number set here are the two things save() insists on.
        ASSERT_TRUE(reg->take_partner(partner("Partner Kft.")));
        reg->record.insert(QStringLiteral("iratszam"), QStringLiteral("K-100"));
        reg->rows = {range_row(22, 100, 199), range_row(1, 5000, 5999)};
    }

    qub_session session;
    shell::dolgozo worker;
    std::unique_ptr<kerelem_register> reg;
};

TEST_F(QubKerelem, a_new_request_with_two_rows_is_saved_and_saved_again)
{
    two_rows();
    const save_outcome first = reg->save(worker);
    // A positive code is the key of the stored request; 0 and below mean that nothing was saved.
    ASSERT_GT(first.code, 0);
    EXPECT_EQ(reg->key(), first.code);
    // Both rows show their keys at once.
    ASSERT_EQ(reg->rows.size(), 2);
    EXPECT_GT(reg->rows[0].azonid, 0);
    EXPECT_GT(reg->rows[1].azonid, reg->rows[0].azonid);
    // The rows on screen hold labels, so finding '1' and 'TEL' in the table shows that save()
    // turned them back into codes.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_azonosito WHERE kerelemid = ? AND tipus = '1' AND szolgfajta = 'TEL'"),
                    {first.code}),
              2);
    // Old stamps make a rewrite visible: a row that the next save writes again loses its 2020
    // date, a row it leaves alone keeps it.
    exec(QStringLiteral("UPDATE qub_kerelem SET rog_datetime = '2020-01-01 10:00:00'"));
    exec(QStringLiteral("UPDATE qub_azonosito SET rog_datetime = '2020-01-01 10:00:00'"));
    // The register is read anew so that it works from the rows as they now stand in the tables.
    ASSERT_TRUE(reg->read(first.code));
    // Of four rows two remain. BRS 1 is stored and marked, so it is deleted; BRS 23 is marked
    // before it was ever stored, so it is dropped; BRS 22 is kept and BRS 24 is added.
    reg->rows[1].marked = true;
    reg->rows.append(range_row(23, 1, 2));
    reg->rows.last().marked = true;  // marked before its first save: never stored
    reg->rows.append(range_row(24, 3, 4));
    EXPECT_EQ(reg->save(worker).code, first.code);
    // The request itself did not change and keeps its old stamp, while the kept identifier is
    // written again, so no 2020 stamp is left among the identifiers.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_kerelem WHERE rog_datetime LIKE '2020-01-01%'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_azonosito WHERE rog_datetime LIKE '2020-01-01%'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_azonosito")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_azonosito WHERE brs = 23")), 0);
    EXPECT_EQ(reg->rows.size(), 2);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(QubKerelem, an_identifier_insert_failing_at_the_second_row_stores_nothing)
{
    two_rows();
    // The trigger lets the first identifier through, as the table is still empty, and aborts the
    // second. The failure thus comes when part of the save has already been written, and only a
    // rollback of the whole transaction can leave both tables empty.
    exec(QStringLiteral("CREATE TRIGGER fail_second BEFORE INSERT ON qub_azonosito WHEN (SELECT count(*) FROM qub_azonosito) >= 1 "
                        "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    // -1 stands for a failed write, unlike the 0 returned when a required field is missing.
    EXPECT_EQ(reg->save(worker).code, -1);
    ASSERT_FALSE(texts().isEmpty());
    EXPECT_TRUE(texts().last().startsWith(QStringLiteral("Sikertelen mentési kísérlet az Qub_Azonosito táblában!\r\nKilépek")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_kerelem")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_azonosito")), 0);
    // The screen keeps what the user entered, to be saved again.
    EXPECT_EQ(reg->key(), 0);
    // Keys handed out during the failed save must not stay on screen: with key and azonid back at
    // 0, the next save inserts the request and its rows instead of updating rows that do not
    // exist.
    EXPECT_EQ(reg->rows.size(), 2);
    EXPECT_EQ(reg->rows[0].azonid, 0);
    EXPECT_FALSE(rec.statuses().contains(QStringLiteral("Rekord rögzítve")));
}

TEST_F(QubKerelem, the_partner_is_asked_for_first_then_the_document_number)
{
    // Partner and document number are both missing, but save() stops at the first: one message
    // appears, and the second is given only after a partner has been taken.
    const save_outcome none = reg->save(worker);
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.focus, QStringLiteral("iratszam"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Kötelező megadni a partnert!")});
    ASSERT_TRUE(reg->take_partner(partner("P")));
    EXPECT_EQ(reg->save(worker).code, 0);
    EXPECT_EQ(texts().last(), QStringLiteral("Nem lehet üres az iratszám!"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_kerelem")), 0);
}

TEST_F(QubKerelem, a_code_no_list_holds_shows_unknown_and_is_written_back_unchanged)
{
    const qint64 p = partner("P");
    const qint64 k = put("qub_kerelem", {{"iratszam", "K-1"}, {"partnerid", p}});
    // Neither "9" nor "ZZZ" is in the fixture lists, as could be the case with rows stored under
    // other lists.
    put("qub_azonosito", {{"kerelemid", k}, {"tipus", "9"}, {"szolgfajta", "ZZZ"}, {"brs", 5}});
    put("qub_azonosito", {{"kerelemid", k}, {"tipus", "9"}, {"szolgfajta", "ZZZ"}, {"brs", 6}});
    ASSERT_TRUE(reg->read(k));
    ASSERT_EQ(reg->rows.size(), 2);
    EXPECT_EQ(reg->rows[0].tipus, unknown_label);
    EXPECT_EQ(reg->rows[0].szolgfajta, unknown_label);
    // The user changes the second row's kind only.
    reg->rows[1].szolgfajta = QStringLiteral("Tudakozó");
    ASSERT_EQ(reg->save(worker).code, k);
    // unknown_label cannot be turned into a code, so a cell still showing it must go back with the
    // code that was read. This works cell by cell: the second row gets the new kind TUD and still
    // keeps its type 9.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_azonosito WHERE tipus = '9' AND szolgfajta = 'ZZZ' AND brs = 5")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_azonosito WHERE tipus = '9' AND szolgfajta = 'TUD' AND brs = 6")), 1);
}

TEST_F(QubKerelem, deleting_the_only_request_leaves_a_blank_one_and_no_identifier)
{
    two_rows();
    ASSERT_GT(reg->save(worker).code, 0);
    // The answer is set in advance because remove() asks before it deletes.
    rec.answer_next(ui::id_yes);
    EXPECT_TRUE(reg->remove(worker));
    // With no other request to move to, the register falls back to a blank one with key 0 and no
    // rows.
    EXPECT_EQ(reg->key(), 0);
    EXPECT_TRUE(reg->rows.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_kerelem")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_azonosito")), 0);
    ASSERT_FALSE(rec.statuses().isEmpty());
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("K-100. számú kérelem törölve,\r\nA következő felolvasva"));
    qaltin::testing::expect_no_orphans(file(), cat());
}

TEST_F(QubKerelem, steps_in_document_number_order_and_reads_partner_and_persons)
{
    const qint64 p = partner("P");
    const qint64 e = put("qub_dolgozo", {{"nev", "Ügyintéző Ede"}, {"partnerid", p}, {"tip_ugyintezo", true}});
    // "B" is stored before "A", so the order of keys and the order of document numbers differ and
    // the test can tell them apart.
    const qint64 b = put("qub_kerelem", {{"iratszam", "B"}, {"partnerid", p}, {"ugyintezo", e}});
    const qint64 a = put("qub_kerelem", {{"iratszam", "A"}, {"partnerid", p}});
    // The request stored last is "A", although "B" is the last by document number. A step forward
    // from it reaches "B", whose key is lower.
    ASSERT_TRUE(reg->read_last_stored());
    EXPECT_EQ(reg->key(), a);
    reg->step(1);
    EXPECT_EQ(reg->key(), b);
    EXPECT_EQ(shell::field_text(reg->opartner, QStringLiteral("nev")), QStringLiteral("P"));
    EXPECT_EQ(shell::field_text(reg->ougyintezo, QStringLiteral("nev")), QStringLiteral("Ügyintéző Ede"));
    // A step past the end stays on the same request and says so in the status line.
    reg->step(1);
    EXPECT_EQ(reg->key(), b);
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("Az adatbázis legutolsó rekordjára léptem"));
    // "New" keeps the partner and the persons, and has no identifier.
    reg->new_record();
    EXPECT_EQ(reg->key(), 0);
    EXPECT_EQ(reg->partner_key(), p);
    EXPECT_EQ(reg->person_key(person_role::ugyintezo), e);
}

TEST_F(QubKerelem, with_no_partner_the_officer_list_shows_employees_of_no_partner)
{
    const qint64 p = partner("P");
    const qint64 free_officer = put("qub_dolgozo", {{"nev", "Szabad Ügyintéző"}, {"partnerid", 0}, {"tip_ugyintezo", true}});
    // This employee and the next each miss one condition: the first has no partner but is no
    // officer, the second is an officer but belongs to a partner. One row in the list proves that
    // both conditions are applied.
    put("qub_dolgozo", {{"nev", "Szabad Képviselő"}, {"partnerid", 0}, {"tip_kepviselo", true}});
    put("qub_dolgozo", {{"nev", "Partneré"}, {"partnerid", p}, {"tip_ugyintezo", true}});
    picked = free_officer;
    EXPECT_TRUE(reg->choose_person(person_role::ugyintezo));
    ASSERT_EQ(requests.size(), 1);
    // The recorded request is run against the database, so the check covers the rows a user would
    // see and not only the wording of the query.
    const auto shown = db::read_pick_rows(requests[0]);
    ASSERT_TRUE(shown.ok());
    ASSERT_EQ(shown->size(), 1);
    EXPECT_EQ((*shown)[0].key, free_officer);
    EXPECT_EQ(reg->person_key(person_role::ugyintezo), free_officer);
}

TEST_F(QubKerelem, without_the_right_to_change_save_and_delete_store_nothing)
{
    two_rows();
    ASSERT_GT(reg->save(worker).code, 0);
    const qint64 k = reg->key();
    shell::dolgozo reader;
    reader.jog = 0;
    // Both the request and its rows are changed on screen first, so that a save ignoring the right
    // would show up in the two counts at the end.
    reg->record.insert(QStringLiteral("iratszam"), QStringLiteral("MÁS"));
    reg->rows.append(range_row(25, 1, 1));
    EXPECT_LE(reg->save(reader).code, 0);
    // The question is answered with yes, so a refusal can only come from the missing right.
    rec.answer_next(ui::id_yes);
    EXPECT_FALSE(reg->remove(reader));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_kerelem WHERE kerelemid = ? AND iratszam = 'K-100'"), {k}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_azonosito")), 2);
}

TEST_F(QubKerelem, the_shipped_short_codes_reach_every_kind)
{
    const qub_codes shipped = qub_codes::read(dir.path());
    ASSERT_FALSE(shipped.a_rovidkod.isEmpty());
    const grid_rules rules(shipped);
    // The three codes take different ways through the patterns and must each end at another kind,
    // without a message.
    const std::pair<qint64, const char*> cases[] = {{112, "Segélyhívó"}, {1180, "Tudakozó"}, {1234, "Egyéb szolgáltatás"}};
    for (const auto& [brs, kind] : cases) {
        SCOPED_TRACE(brs);
        azon_row r;
        // The label is taken from the shipped list itself and not from type2, so the row's type is
        // known to these rules whatever the wording there is.
        r.tipus = code_to_label(shipped.a_azonositotipus, QStringLiteral("2"));
        r.brs = brs;
        EXPECT_FALSE(rules.brs_left(r).has_value());
        EXPECT_EQ(r.szolgfajta, QString::fromUtf8(kind));
    }
}

// The request's partner and person lists head every column of their table by the caption the
// forms give the field, never by the field's name.
TEST_F(QubKerelem, the_pick_lists_head_their_columns_by_captions)
{
    partner("P");
    picked = -1;
    (void)reg->choose_partner();
    (void)reg->choose_person(person_role::ugyintezo);
    (void)reg->choose_person(person_role::kepviselo);
    // The choices themselves do not matter here; each call leaves its request in requests, and
    // those are what is examined.
    ASSERT_EQ(requests.size(), 3);
    for (const db::pick_request& req : requests) {
        SCOPED_TRACE(req.table.toStdString());
        const auto fields = db::read_all(session.db(), QStringLiteral("SELECT name FROM pragma_table_info(?)"), {req.table});
        ASSERT_TRUE(fields.ok());
        // SQLite returns no rows for an unknown table, and the loop below would then pass without
        // checking anything.
        ASSERT_GT(fields->size(), 5);
        for (const QVariantList& f : *fields) {
            const QString name = f.value(0).toString();
            // A field missing from captions yields an empty text, so a column added to the table
            // without a caption fails here.
            const QString caption = req.captions.value(name);
            EXPECT_FALSE(caption.isEmpty()) << name.toStdString();
            EXPECT_NE(caption, name) << name.toStdString();
        }
        EXPECT_EQ(req.captions.value(QStringLiteral("nev")), QStringLiteral("Név"));
    }
}
