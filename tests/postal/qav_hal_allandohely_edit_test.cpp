// The permanent service point window without its widgets: its fifteen checks in their order,
// the name's uniqueness in its network, the categories' contacts and services, the e-mail
// form, the save of address, hours, point and service links as one transaction, the
// continuation with a copy, the links of a changed point, and the database held through the
// window registry.

#include "qav_list_support.h"

#include "postal/edit/qav_hal_allandohely_edit.h"

#include "shell/dbctable.h"
#include "shell/windbcuse.h"

#include "platform/db/alias_registry.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_edit_program;

namespace {

// The catalogue's services of permanent service points: "E" in category 1, "H" in 2, "M"
// besides them in both.
constexpr int levelfeladas_1 = 1, csomag_1 = 2, ertesitett_1 = 3, penzforgalom_1 = 4;
// Of these two, 11 satisfies the service check of category 2, while 14 alone does not.
constexpr int levelfeladas_2 = 11, csomagmegorzes_2 = 14;

// One network of the provider for each of the categories 1, 2 and 3, and one of a second provider
// in category 1, to show where a name may be repeated. The helpers work on the window object's
// copies; nothing reaches the tables before adatmentes.
struct point_edit : qav_edit_program {
    qint64 other = company(QStringLiteral("Másik Posta Kft."), 2);
    qint64 h1 = network("1", "2");
    qint64 h2 = network("2", "2");
    qint64 h3 = network("3", "2");
    qint64 other1 = put("halozat", {{"id_ceg", other}, {"kod_hsztip", "1"}, {"kod_heltip", "2"}});

    // The object is returned even when open gives the expected error code, so a test can still
    // close it and look at what is left in the registry.
    std::unique_ptr<qav_hal_allandohely_edit> edit(const QVariantList& args, int expect = 1)
    {
        auto e = std::make_unique<qav_hal_allandohely_edit>(ctx.radioenv, ctx.cur_user);
        EXPECT_EQ(e->open(args), expect);
        return e;
    }
    // This changes the window's list in memory only. An id that the list does not hold is passed
    // over silently.
    static void tick(qav_hal_allandohely_edit& e, int id, bool on = true)
    {
        for (qav_szolg_row& r : e.szolg)
            if (r.id == id)
                r.aktiv = on;
    }
    // The ids are sorted because the list itself stands in the alphabetical order of the service
    // names.
    static QList<int> ticked(const qav_hal_allandohely_edit& e)
    {
        QList<int> ids;
        for (const qav_szolg_row& r : e.szolg)
            if (r.aktiv)
                ids << r.id;
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // A new point as a person fills it in: name, contacts, postcode, street, EOV, Monday to
    // Friday 8-17, the category's first universal or substituting service ticked.
    std::unique_ptr<qav_hal_allandohely_edit> filled_new(const QString& category, qint64 network, const QString& name,
                                                         const QString& mode = qav_mode_newrec)
    {
        // The third argument depends on the mode: a new point gets the id of its network, a
        // changed one the id of the point itself.
        auto e = edit({category, mode, int(network)});
        e->element.insert(QStringLiteral("hely_neve"), name);
        e->element.insert(QStringLiteral("telefon"), QStringLiteral("+36 62 123 456"));
        // Web and e-mail are filled for category 2 alone, the one that demands them, so a category
        // 1 point also shows that it saves without them.
        if (category == u"2") {
            e->element.insert(QStringLiteral("honlap"), QStringLiteral("www.posta.hu"));
            e->element.insert(QStringLiteral("email"), QStringLiteral("info@posta.hu"));
        }
        e->element.insert(QStringLiteral("felvetel"), true);
        // The postcode is taken by the id of its row, not by its digits.
        EXPECT_TRUE(e->take_irszam(int(pc)));
        e->ocim.uhsz = QStringLiteral("Fő utca 1.");
        // The kind is chosen before the boxes are left. Both values are within the limits that the
        // save checks: 100000 lies between 43768.9 and 362939.1, and 730000 between 426361 and
        // 937507.3.
        e->ocim.koordtip = qav_koordtip_eov;
        e->koord_left(qav_koord_field::eov_x, QStringLiteral("100000"));
        e->koord_left(qav_koord_field::eov_y, QStringLiteral("730000"));
        // One period on five days makes five rows, the number the later counts of idokoz expect.
        qav_timedef_beallitas(&e->nyitvatartas, {8, 0, 17, 0}, {"1", "2", "3", "4", "5"});
        tick(*e, category == u"2" ? levelfeladas_2 : levelfeladas_1);
        return e;
    }
    // A point saved through the window, alone; its id.
    int saved(const QString& category, qint64 network, const QString& name)
    {
        // "NewRecOne" saves without a question, so the save can close at once. The result is read
        // before the window object is destroyed on return, which also releases its place in the
        // window registry for the next window.
        auto e = filled_new(category, network, name, qav_mode_newrecone);
        EXPECT_TRUE(e->adatmentes().close) << name.toStdString();
        return e->win_return();
    }
    // The sum covers the four tables a save writes. An UPDATE does not change it, so tests that
    // change an existing point must look for the new values as well.
    qint64 written() const { return rows("cim") + rows("idokoz") + rows("hal_allandohely") + rows("hal_allandohely_szolg"); }
    // A table under another name makes the statements on it fail; the same call with the names
    // swapped brings it back. The ASSERT leaves only this function, so the calling test runs on
    // after a failure.
    void rename(const char* from, const char* to) const
    {
        ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QLatin1String(from), QLatin1String(to))));
    }
};

// Everything wrong at once, then mended one step after the other: each step's message comes
// only once every earlier step is satisfied, so a check moved out of its place fails here.
TEST(qav_hal_allandohely_edit, fifteen_checks_in_their_order)
{
    point_edit t;
    // No is the standing answer to the question after a successful "NewRec" save, so that save
    // closes the window instead of going on with a copy.
    ui::message_recorder rec(ui::id_no);
    // This point is the one whose name the later duplicate step runs into.
    t.saved(QStringLiteral("2"), t.h2, QStringLiteral("Szeged 1"));
    // The rows are counted here, while the tables still have their names; the count needs two
    // tables that are renamed below.
    const qint64 before = t.written();
    auto e = t.edit({QStringLiteral("2"), qav_mode_newrec, int(t.h2)});
    // A latitude left in its box from the WGS84 kind, then EOV chosen with X out of range.
    e->ocim.koordtip = qav_koordtip_wgs84;
    // Only the latitude is given, without a longitude. The range check of the chosen EOV kind does
    // not look at it, so it stays unnoticed until the step that wants both coordinates or neither.
    e->koord_left(qav_koord_field::wgs_lati, QStringLiteral("47,5"));
    e->ocim.koordtip = qav_koordtip_eov;
    // 500000 is above the upper limit of 362939.1, while the Y below is in range, so the focus
    // must go to X.
    e->koord_left(qav_koord_field::eov_x, QStringLiteral("500000"));
    e->koord_left(qav_koord_field::eov_y, QStringLiteral("730000"));
    // Only a service that is neither universal nor substituting.
    t.tick(*e, csomagmegorzes_2);
    // The tables are renamed only after the window has opened, because opening needs them. The
    // first missing table stops the check of the name, the second stops the save after that check.
    t.rename("hal_allandohely", "hal_allandohely_el");
    t.rename("cim", "cim_el");

    using mend = std::function<void()>;
    // A step holds the answer expected now and the repair that removes just this one fault. The
    // repair must not touch a later fault, or that step would no longer see its message.
    struct step {
        const char* message;
        const char* title;
        const char* control;
        qav_element_edit::focus to;
        mend then;
    };
    const auto set = [&e](const char* field, const QString& v) { e->element.insert(QLatin1String(field), v); };
    // The name is mended to "  Szeged 1 " on purpose: it satisfies the first check, but without
    // its blanks it equals the saved point, which the duplicate step needs. That step can come
    // only after the point table has its name back, since the comparison reads it.
    const step steps[] = {
        {"A hely nevének megadása kötelező!", "Adathiány!", "tb_hely_neve", qav_element_edit::focus::none,
         [&] { set("hely_neve", QStringLiteral("  Szeged 1 ")); }},
        {"Irányítószám megadása kötelező!", "Adathiány!", "", qav_element_edit::focus::none,
         [&] { ASSERT_TRUE(e->take_irszam(int(t.pc))); }},
        {"Az 'utca, házszám' mező kitöltése kötelező!", "Adathiány!", "", qav_element_edit::focus::street,
         [&] { e->ocim.uhsz = QStringLiteral("Fő utca 2."); }},
        {"Ha megadja a koordinátát, akkor\r\n    az EOV X [43768.9 ... 362939.1] között, \r\n    az EOV Y [426361 ... 937507.3] "
         "között legyen.",
         "Adat probléma", "", qav_element_edit::focus::eov_x,
         [&] { e->koord_left(qav_koord_field::eov_x, QStringLiteral("100000")); }},
        {"A 'Telefon' mező kitöltése kötelező!", "Adathiány!", "tb_telefon", qav_element_edit::focus::none,
         [&] { set("telefon", QStringLiteral("+36 62 123 456")); }},
        {"A 'Honlap' mező kitöltése kötelező!", "Adathiány!", "tb_honlap", qav_element_edit::focus::none,
         [&] { set("honlap", QStringLiteral("www.posta.hu")); }},
        {"Az 'E-mail' mező kitöltése kötelező!", "Adathiány!", "tb_email", qav_element_edit::focus::none,
         [&] { set("email", QStringLiteral("info@posta.hu")); }},
        {"A nyitvatartási időt kötelző megadni!", "Adathiány!", "", qav_element_edit::focus::period_new,
         [&] { qav_timedef_beallitas(&e->nyitvatartas, {8, 0, 12, 0}, {"1"}); }},
        {"Az alábbi szolgáltatások közül legalább egynek aktívnak kell lennie:\r\nLevélfeladás\r\nPostacsomag feladás\r\n"
         "Értesített küldemények átvétele\r\n",
         "Adathiány!", "", qav_element_edit::focus::none, [&] { t.tick(*e, levelfeladas_2); }},
        {"Vagy mindkét koordinátát megadod, vagy egyiket sem.", "Adat probléma", "", qav_element_edit::focus::none,
         [&] { e->koord_left(qav_koord_field::wgs_lati, QString()); }},
        {"Meg kellene nyitni az adatbázist ismét. Szóljon a fejlesztőnek.", "Gond", "", qav_element_edit::focus::none,
         [&] { t.rename("hal_allandohely_el", "hal_allandohely"); }},
        {"'Szeged 1' név már korábban elmentésre került ebben a hálózatban.\r\nA duplikálás elkerülése érdekében kérem, hogy "
         "módosítsa a nevet az adatmentés előtt!",
         "Védelem...", "tb_hely_neve", qav_element_edit::focus::none, [&] { set("hely_neve", QStringLiteral("Szeged 2")); }},
        {"Meg kellenes nyitni a cim táblát ismét. Szóljon a fejlesztőnek.", "Gond", "", qav_element_edit::focus::none,
         [&] { t.rename("cim_el", "cim"); }},
    };
    // In each round the save is refused, the refusal is compared, and only then is the fault
    // mended for the next round.
    for (const step& s : steps) {
        SCOPED_TRACE(s.message);
        rec.clear();
        const auto answer = e->adatmentes();
        EXPECT_FALSE(answer.close);
        // Exactly one message shows that the save stopped at the first fault and did not go on to
        // those still waiting. The ASSERT also protects the index 0 below.
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text, QString::fromUtf8(s.message));
        EXPECT_EQ(rec.messages()[0].title, QString::fromUtf8(s.title));
        EXPECT_EQ(answer.control, QString::fromUtf8(s.control));
        EXPECT_EQ(answer.to, s.to);
        EXPECT_EQ(e->win_return(), 0);
        s.then();
    }
    // Both tables have their names back after the last steps, so they can be counted again.
    EXPECT_EQ(t.written(), before) << "a refused save writes nothing";
    // The EOV pair was kept: the other pair is 0 in the copy only once the save goes through.
    EXPECT_EQ(e->ocim.wgs_lati, 0);
    // The same window object that was refused in every round now saves; a refusal must leave it
    // usable.
    EXPECT_TRUE(e->adatmentes().close);
    EXPECT_GT(e->win_return(), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_allandohely WHERE hely_neve = 'Szeged 2' AND id_halozat = ?"), {t.h2}),
              1);
}

// The name is unique within its network only, letter case counting; a changed point keeps its
// own name. Category "1" hides and needs no web and e-mail, "2" needs both, "3" no service.
TEST(qav_hal_allandohely_edit, names_contacts_and_services_by_category)
{
    point_edit t;
    // With No as the answer, a successful "NewRec" save closes, and close can be read as "saved".
    ui::message_recorder rec(ui::id_no);
    t.saved(QStringLiteral("1"), t.h1, QStringLiteral("Szeged 1"));
    // A case starts from a valid point made by filled_new, and change spoils or alters one thing
    // in it. The network is a pointer to a member, so the table can name it without depending on a
    // particular fixture object; it is resolved with t.*p.network.
    struct point {
        const char* what;
        const char* category;
        qint64 point_edit::*network;
        const char* name;
        std::function<void(point_edit&, qav_hal_allandohely_edit&)> change;
        const char* refusal;  // nullptr: saved
    };
    const auto none = [](point_edit&, qav_hal_allandohely_edit&) {};
    // The returned function is called after this one has ended, so it holds the field's name by
    // value, not by reference.
    const auto no = [](const char* field) {
        return [field](point_edit&, qav_hal_allandohely_edit& e) { e.element.insert(QLatin1String(field), QString()); };
    };
    // The order of the cases matters because the saved points stay in the tables. "Szeged 3" in h1
    // is saved here and looked up again after the loop, and its refusal in h2 leaves that network
    // without it.
    const point points[] = {
        {"the same name in the network", "1", &point_edit::h1, "Szeged 1", none, "'Szeged 1' név már korábban elmentésre került"},
        {"blanks around it", "1", &point_edit::h1, "  Szeged 1  ", none, "'Szeged 1' név már korábban elmentésre került"},
        {"another provider's network", "1", &point_edit::other1, "Szeged 1", none, nullptr},
        {"another category of the provider", "2", &point_edit::h2, "Szeged 1", none, nullptr},
        {"in other letters", "1", &point_edit::h1, "SZEGED 1", none, nullptr},
        {"category 1 without web and e-mail", "1", &point_edit::h1, "Szeged 3", none, nullptr},
        {"category 2 without web", "2", &point_edit::h2, "Szeged 3", no("honlap"), "A 'Honlap' mező kitöltése kötelező!"},
        {"category 2 without e-mail", "2", &point_edit::h2, "Szeged 4", no("email"), "Az 'E-mail' mező kitöltése kötelező!"},
        {"category 3 without a service", "3", &point_edit::h3, "Szeged 3", none, nullptr},
        {"category 1 with only other services", "1", &point_edit::h1, "Szeged 5",
         [](point_edit&, qav_hal_allandohely_edit& e) {
             // The service ticked by filled_new is taken off first; otherwise it would satisfy the
             // check and hide that the money service does not count.
             point_edit::tick(e, levelfeladas_1, false);
             point_edit::tick(e, penzforgalom_1);
         },
         "Az alábbi szolgáltatások közül legalább egynek aktívnak kell lennie:"},
        {"category 1 with any one universal service", "1", &point_edit::h1, "Szeged 6",
         [](point_edit&, qav_hal_allandohely_edit& e) {
             // A different universal service takes the place of the usual one, so the check cannot
             // depend on the first entry alone.
             point_edit::tick(e, levelfeladas_1, false);
             point_edit::tick(e, ertesitett_1);
         },
         nullptr},
    };
    for (const point& p : points) {
        SCOPED_TRACE(p.what);
        auto e = t.filled_new(QString::fromLatin1(p.category), t.*p.network, QString::fromUtf8(p.name));
        p.change(t, *e);
        // The count is taken anew for each case, since the earlier saved cases have already added
        // points.
        const qint64 points_before = t.rows("hal_allandohely");
        rec.clear();
        const auto answer = e->adatmentes();
        if (p.refusal) {
            EXPECT_FALSE(answer.close);
            // The duplicate and service refusals in the table hold only the beginning of the
            // message, so the text is searched for and not compared as a whole.
            EXPECT_TRUE(rec.saw(QString::fromUtf8(p.refusal)));
            EXPECT_EQ(t.rows("hal_allandohely"), points_before);
        } else {
            EXPECT_TRUE(answer.close);
            EXPECT_EQ(t.rows("hal_allandohely"), points_before + 1);
        }
    }
    // Category 3 offers no service of a permanent service point.
    EXPECT_TRUE(t.edit({QStringLiteral("3"), qav_mode_newrec, int(t.h3)})->szolg.isEmpty());

    // A changed point keeps its name; taking another's is refused.
    const int id = int(t.count(QStringLiteral("SELECT id FROM hal_allandohely WHERE hely_neve = 'Szeged 3' AND id_halozat = ?"), {t.h1}));
    // A changed point is opened by its own id. The uniqueness check must leave out this row, or
    // the last save here, under the unchanged name, would be refused as a duplicate of itself.
    auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
    EXPECT_EQ(m->element.value(QStringLiteral("hely_neve")).toString(), QStringLiteral("Szeged 3"));
    m->element.insert(QStringLiteral("hely_neve"), QStringLiteral("Szeged 1"));
    // The refused window keeps its state, and the same object is mended and saved below.
    EXPECT_FALSE(m->adatmentes().close);
    EXPECT_TRUE(rec.saw(QStringLiteral("'Szeged 1' név már korábban elmentésre került ebben a hálózatban.")));
    m->element.insert(QStringLiteral("hely_neve"), QStringLiteral("Szeged 3"));
    EXPECT_TRUE(m->adatmentes().close);
    // The id stays the same, so the save updated the row instead of adding another.
    EXPECT_EQ(m->win_return(), id);
}

TEST(qav_hal_allandohely_edit, email_form)
{
    struct address {
        const char* typed;
        bool ok;
    };
    const address addresses[] = {
        {"a@b.cd", true}, {"a@b.c.de", true}, {"", true}, {"   ", true}, {" a@b.cd ", true},
        {"@b.cd", false}, {"a@.cd", false},   {"a@b.c", false}, {"abc", false}, {"a@bcd", false},
    };
    point_edit t;
    auto e = t.edit({QStringLiteral("2"), qav_mode_newrec, int(t.h2)});
    for (const address& a : addresses) {
        SCOPED_TRACE(a.typed);
        // A recorder for each address, so the number of messages belongs to this address alone.
        ui::message_recorder rec;
        EXPECT_EQ(qav_email_form_ok(QString::fromLatin1(a.typed)), a.ok);
        // The form function only judges; leaving the field must come to the same result and, on a
        // refusal, show one message.
        EXPECT_EQ(e->field_left(QStringLiteral("email"), QString::fromLatin1(a.typed)), a.ok);
        if (a.ok) {
            EXPECT_TRUE(rec.messages().isEmpty());
        } else {
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.messages()[0].text, QStringLiteral("A megadott e-mail cím formátuma nem megfelelő.\r\n"
                                                             "Kérem a javítását, vagy átmenetileg hagyja üresen!"));
            EXPECT_EQ(rec.messages()[0].code, ui::msg_info);
            EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Gond"));
        }
    }
}

// Each write of a save made to fail in turn: nothing is written, the message is the step's,
// the window's copies are as before, and the retry writes everything once.
TEST(qav_hal_allandohely_edit, a_failing_write_leaves_nothing_written)
{
    // The table and the moment are handed to fail_on to name the write that must fail. new_rec
    // decides whether the window adds a point or changes a saved one, because the two use
    // different statements.
    struct step {
        const char* table;
        const char* when;
        bool new_rec;
        const char* message;
    };
    // The later the failing write, the more has to be undone. When the link insert of a new point
    // fails, the address, its five periods and the point are already written, and all of them must
    // disappear again.
    const step steps[] = {
        {"cim", "BEFORE INSERT", true, "Nem sikerült elmenteni a cim adatait"},
        {"idokoz", "BEFORE INSERT", true, "Sikertelen mentési kísérlet az idokoz tábla új rekord felvitele során"},
        {"hal_allandohely", "BEFORE INSERT", true, "Nem sikerült elmenteni a hálózat állandó hely adatait"},
        {"hal_allandohely_szolg", "BEFORE INSERT", true,
         "Nem tudtam elmenteni a szolgáltatást az állandó helyhez!\r\nTovábbi mentést nem végzek. Javaslom, zárja be az ablakot és "
         "indítsa el az alkalmazást ismét.\r\nKérem ellenőrizze a gépén folyó egyéb tevékenységet!"},
        {"cim", "BEFORE UPDATE", false, "Nem sikerült elmenteni a cim adatait"},
        {"hal_allandohely", "BEFORE UPDATE", false, "Nem sikerült elmenteni a hálózat állandó hely adatait"},
        {"hal_allandohely_szolg", "BEFORE INSERT", false, "Kérem ellenőrizze a gépen folyó egyéb tevékenységet!"},
        {"hal_allandohely_szolg", "BEFORE DELETE", false, "Nem tudtam elmenteni a szolgáltatást az állandó helyhez!"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.table) + " " + s.when + (s.new_rec ? " new" : " changed"));
        // A fresh fixture for each step, so the exact row counts at the end are those of one
        // single point.
        point_edit t;
        ui::message_recorder rec(ui::id_no);
        std::unique_ptr<qav_hal_allandohely_edit> e;
        if (s.new_rec) {
            e = t.filled_new(QStringLiteral("1"), t.h1, QStringLiteral("Szeged 1"));
        } else {
            // The point is saved first, while the argument list is being built, and that window is
            // gone before the one under test opens.
            e = t.edit({QStringLiteral("1"), qav_mode_modrec, t.saved(QStringLiteral("1"), t.h1, QStringLiteral("Szeged 1"))});
            // The changes reach each kind of write that a changed point can fail on here: the
            // address and the point are updated, one link is deleted and another inserted.
            e->ocim.uhsz = QStringLiteral("Kossuth tér 3.");
            e->element.insert(QStringLiteral("hely_neve"), QStringLiteral("Szeged 9"));
            t.tick(*e, levelfeladas_1, false);
            t.tick(*e, csomag_1);
        }
        // The tables and the window's copies are recorded before the failure is set up, so they
        // describe the state the refused save must return to.
        const qint64 before = t.written();
        const QVariantMap element_before = e->element;
        const qav_cim_record cim_before = e->ocim;
        const auto periods_before = e->nyitvatartas;
        t.fail_on(s.table, s.when);
        rec.clear();
        EXPECT_FALSE(e->adatmentes().close);
        EXPECT_TRUE(rec.saw(QString::fromUtf8(s.message)));
        EXPECT_EQ(e->win_return(), 0);
        EXPECT_EQ(t.written(), before);
        // A changed address or name leaves the number of rows as it was, so the undone updates are
        // proved by the absence of the new values.
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE uhsz = 'Kossuth tér 3.'")), 0);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_allandohely WHERE hely_neve = 'Szeged 9'")), 0);
        // The record also holds id and id_cim. An id kept from an undone insert would name a row
        // that does not exist, and the retry would start from it.
        EXPECT_EQ(e->element, element_before);
        EXPECT_EQ(e->ocim.cimid, cim_before.cimid);
        ASSERT_EQ(e->nyitvatartas.size(), periods_before.size());
        // The periods carry ids of their own, which must go back in the same way as those of the
        // address and the point.
        for (int i = 0; i < periods_before.size(); ++i)
            EXPECT_EQ(e->nyitvatartas[i].idokozid, periods_before[i].idokozid) << i;

        t.no_failure();
        // The retry uses the same window object, without anything being entered again.
        EXPECT_TRUE(e->adatmentes().close);
        EXPECT_GT(e->win_return(), 0);
        // One address, one point and five periods, Monday to Friday: the failed attempt left no
        // second set behind.
        EXPECT_EQ(t.rows("cim"), 1);
        EXPECT_EQ(t.rows("idokoz"), 5);
        EXPECT_EQ(t.rows("hal_allandohely"), 1);
        // With a single link group_concat gives just its id: 1 for the new point, 2 for the
        // changed one, whose tick moved from service 1 to service 2.
        EXPECT_EQ(t.count(QStringLiteral("SELECT group_concat(id_szolgal) FROM hal_allandohely_szolg")),
                  s.new_rec ? levelfeladas_1 : csomag_1);
    }
}

// "NewRec", Yes: the next point is a copy under "_copy" with its own address and hours; the
// result is the last point saved. "NewRecOne" asks nothing.
TEST(qav_hal_allandohely_edit, new_points_continue_with_a_copy)
{
    point_edit t;
    ui::message_recorder rec;
    // The blanks around the name must not get into the copy's name, which is "Szeged 1_copy" and
    // not " Szeged 1 _copy".
    auto e = t.filled_new(QStringLiteral("2"), t.h2, QStringLiteral(" Szeged 1 "));
    e->element.insert(QStringLiteral("hely_azon"), QStringLiteral("P1"));
    e->ocim.hrsz = QStringLiteral("1234/5");
    // filled_new has already entered an EOV pair. With the kind changed to WGS84, only the pair of
    // the chosen kind may be stored, which is why eov_x is looked for as 0 below.
    e->ocim.koordtip = qav_koordtip_wgs84;
    e->koord_left(qav_koord_field::wgs_lati, QStringLiteral("46.2530102"));
    e->koord_left(qav_koord_field::wgs_longi, QStringLiteral("20.1414253"));
    t.tick(*e, csomagmegorzes_2);
    // The answer is set before the save, because the question comes up inside adatmentes.
    rec.answer_next(ui::id_yes);
    const auto answer = e->adatmentes();
    // close is false after a refusal too; continued is what tells that the point was saved and the
    // window now holds its copy.
    EXPECT_FALSE(answer.close);
    EXPECT_TRUE(answer.continued);
    EXPECT_EQ(answer.control, QStringLiteral("tb_hely_neve"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text,
              QStringLiteral("Az adatok rögzítésre kerültek.\r\n\nKíván további adatokat rögzíteni?\r\n\nAz ablak új adatok felvitelére "
                             "lett megnyitva, ezért Önnek az 'Igen' gomb lenyomása után lehetősége lesz új információk rögzítésére.\r\n"
                             "Az 'Igen' gomb hatására törlődik az 'utca, házszám' és a koordináta mező tartalma, mert nagy "
                             "valószínűséggel más értékkel lesz feltöltve.\r\nA nyitvatartási időt meghagyja a rendszer, azt tovább "
                             "lehet szerkeszteni.\r\n"));
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Információ"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Rekord rögzítve")));
    // The result already names the saved point while the window is open for the next one.
    const int first = e->win_return();
    ASSERT_GT(first, 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE koordtip = 2 AND wgs_lati = 46.2530102 AND eov_x = 0")), 1);

    // The copy.
    EXPECT_EQ(e->element.value(QStringLiteral("id")).toInt(), 0);
    // With both ids at 0 the next save inserts a new address and a new point instead of
    // overwriting the first ones.
    EXPECT_EQ(e->element.value(QStringLiteral("id_cim")).toInt(), 0);
    EXPECT_EQ(e->element.value(QStringLiteral("hely_neve")).toString(), QStringLiteral("Szeged 1_copy"));
    // The identifier is emptied, while contacts and the admission flag stay, as they are likely to
    // be the same for the next point.
    EXPECT_TRUE(e->element.value(QStringLiteral("hely_azon")).toString().isEmpty());
    EXPECT_EQ(e->element.value(QStringLiteral("telefon")).toString(), QStringLiteral("+36 62 123 456"));
    EXPECT_EQ(e->element.value(QStringLiteral("email")).toString(), QStringLiteral("info@posta.hu"));
    EXPECT_TRUE(e->element.value(QStringLiteral("felvetel")).toBool());
    EXPECT_EQ(e->ocim.cimid, 0);
    EXPECT_TRUE(e->ocim.uhsz.isEmpty());
    EXPECT_TRUE(e->ocim.hrsz.isEmpty());
    // The texts of the coordinate boxes are kept apart from the address record, so both have to be
    // emptied; a forgotten box would count as half a pair at the next save.
    EXPECT_EQ(e->ocim.koordtip, qav_koordtip_none);
    EXPECT_EQ(e->ocim.wgs_lati, 0);
    for (const auto f : {qav_koord_field::eov_x, qav_koord_field::eov_y, qav_koord_field::wgs_lati, qav_koord_field::wgs_longi})
        EXPECT_TRUE(e->koord_box(f).isEmpty());
    EXPECT_EQ(e->ocim.id_irszam, t.pc);
    EXPECT_EQ(t.ticked(*e), QList<int>({levelfeladas_2, csomagmegorzes_2}));
    // The five periods stay, but without their ids, so the next save writes rows for the new
    // address and leaves those of the first point alone.
    ASSERT_EQ(e->nyitvatartas.size(), 5);
    for (const qav_idokoz_row& r : e->nyitvatartas)
        EXPECT_EQ(r.idokozid, 0);

    // Saved under the copy's name, and once more; the exit then returns the last one.
    e->ocim.uhsz = QStringLiteral("Fő utca 2.");
    rec.answer_next(ui::id_yes);
    // Only the street has been filled in again. The copy brings the other required fields along,
    // and without a kind of coordinate none is demanded.
    EXPECT_TRUE(e->adatmentes().continued);
    const int second = e->win_return();
    EXPECT_GT(second, first);
    e->ocim.uhsz = QStringLiteral("Fő utca 3.");
    rec.answer_next(ui::id_yes);
    EXPECT_TRUE(e->adatmentes().continued);
    const int third = e->win_return();
    EXPECT_GT(third, second);
    // The window now holds a third copy that was never saved. Closing drops it and must not
    // disturb the result of the last save.
    e->close();
    EXPECT_EQ(e->win_return(), third);
    // Each copy adds its ending to the name before it, so the third point is "Szeged 1_copy_copy".
    // The identifier may be stored as null or as an empty text; coalesce accepts both.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_allandohely WHERE hely_neve = 'Szeged 1_copy_copy' AND coalesce(hely_azon, '') = ''")),
              1);
    EXPECT_EQ(t.rows("cim"), 3);
    // Three different addresses show that no copy shares the address of the point it came from.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(DISTINCT id_cim) FROM hal_allandohely")), 3);
    for (const int id : {first, second, third}) {
        // The hours hang on the address, not on the point, so they are reached through id_cim.
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM idokoz i JOIN hal_allandohely h ON h.id_cim = i.id_cim WHERE h.id = ?"),
                          {id}),
                  5);
        EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_allandohely_szolg WHERE id_halall = ?"), {id}), 2);
    }
    // Only the first point has the lot number; the copies were saved with it emptied.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim WHERE hrsz = '1234/5'")), 1);

    // "NewRecOne": one point, no question.
    rec.clear();
    auto one = t.filled_new(QStringLiteral("2"), t.h2, QStringLiteral("Szeged 9"), qav_mode_newrecone);
    EXPECT_TRUE(one->adatmentes().close);
    EXPECT_FALSE(rec.saw(QStringLiteral("Kíván további adatokat rögzíteni?")));
    EXPECT_EQ(t.count(QStringLiteral("SELECT id_halozat FROM hal_allandohely WHERE id = ?"), {one->win_return()}), t.h2);
}

// A changed point: its values read back (latitude and longitude with 7 decimals), its ticks
// from its links; unchanged ticks write no link row, an untick deletes exactly its row and a
// tick inserts one; a link to a service the list does not hold stays.
TEST(qav_hal_allandohely_edit, a_changed_point_and_its_links)
{
    point_edit t;
    ui::message_recorder rec;
    const int id = t.saved(QStringLiteral("1"), t.h1, QStringLiteral("Szeged 1"));
    // The identifier is written past the window, so the end of the test can show that saving a
    // changed point does not wipe it.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE hal_allandohely SET hely_azon = 'P1' WHERE id = ?"), {id}));
    // No condition is needed, as the only address is the one just saved. Eight decimals are stored
    // so that the rounding shows: 46.25301029 must appear as 46.2530103, and 20.14142538 as
    // 20.1414254.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE cim SET koordtip = 2, eov_x = 0, eov_y = 0, wgs_lati = 46.25301029, "
                                         "wgs_longi = 20.14142538")));
    // Service 21 is not in the list of this category, so the window cannot show it as ticked and
    // must not delete its link either.
    t.put("hal_allandohely_szolg", {{"id_halall", id}, {"id_szolgal", 21}});
    // The log and its triggers are created after the point and the extra link are in place, so it
    // records only what the saves below write.
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TABLE link_log (what TEXT, szolg INTEGER)")));
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER log_ins AFTER INSERT ON hal_allandohely_szolg BEGIN "
                                         "INSERT INTO link_log VALUES ('insert', new.id_szolgal); END")));
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER log_del AFTER DELETE ON hal_allandohely_szolg BEGIN "
                                         "INSERT INTO link_log VALUES ('delete', old.id_szolgal); END")));
    // Updates are logged too, because a save that rewrote unchanged links would leave the same
    // rows and go unnoticed otherwise.
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER log_upd AFTER UPDATE ON hal_allandohely_szolg BEGIN "
                                         "INSERT INTO link_log VALUES ('update', old.id_szolgal); END")));
    // Reading the log also empties it, so each block sees the writes of its own save. The rowid
    // gives the order in which they happened.
    const auto log = [&t] {
        QStringList l;
        auto q = t.db.exec(QStringLiteral("SELECT what || ' ' || szolg FROM link_log ORDER BY rowid"));
        while (q && q->next())
            l << q->value(0).toString();
        const auto cleared = t.db.exec(QStringLiteral("DELETE FROM link_log"));
        EXPECT_TRUE(cleared.ok()) << cleared.error().toStdString();
        return l;
    };

    {
        auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
        EXPECT_EQ(m->koord_box(qav_koord_field::wgs_lati), QStringLiteral("46.2530103"));
        EXPECT_EQ(m->koord_box(qav_koord_field::wgs_longi), QStringLiteral("20.1414254"));
        EXPECT_TRUE(m->element.value(QStringLiteral("felvetel")).toBool());
        ASSERT_EQ(m->szolg.size(), 4);
        // Two links are stored, but only the one whose service is in the list appears as a tick.
        EXPECT_EQ(t.ticked(*m), QList<int>({levelfeladas_1}));
        // Nothing was changed, so the save succeeds with an empty log: no insert, delete or update
        // on the links.
        EXPECT_TRUE(m->adatmentes().close);
        EXPECT_EQ(log(), QStringList());
    }
    {
        auto m = t.edit({QStringLiteral("1"), qav_mode_modrec, id});
        t.tick(*m, levelfeladas_1, false);
        t.tick(*m, ertesitett_1);
        EXPECT_TRUE(m->adatmentes().close);
        // In the list's alphabetical order: "Értesített …" before "Levélfeladás".
        EXPECT_EQ(log(), QStringList({QStringLiteral("insert 3"), QStringLiteral("delete 1")}));
    }
    // The ids are joined without a separator in ascending order: 3 and 21 give "321", read as the
    // number 321. A lost link to 21 or a leftover link to 1 would give another number.
    EXPECT_EQ(t.count(QStringLiteral("SELECT group_concat(id_szolgal, '') FROM (SELECT id_szolgal FROM hal_allandohely_szolg "
                                     "WHERE id_halall = ? ORDER BY id_szolgal)"),
                      {id}),
              321);
    EXPECT_EQ(t.count(QStringLiteral("SELECT hely_azon = 'P1' FROM hal_allandohely WHERE id = ?"), {id}), 1) << "kept unseen";
    qaltin::testing::expect_no_orphans(t.db);
}

// "ModRec" on a point that went meanwhile: the message, the first point shown and nothing
// saved over it. Without a call: "Teszt" in category "1", writing nothing.
TEST(qav_hal_allandohely_edit, a_vanished_point_and_teszt)
{
    point_edit t;
    ui::message_recorder rec;
    const int id = t.saved(QStringLiteral("1"), t.h1, QStringLiteral("Szeged 1"));
    rec.clear();
    // The id lies far beyond the only point's. open still answers 1, because the window does come
    // up, showing the first point instead.
    auto e = t.edit({QStringLiteral("1"), qav_mode_modrec, id + 100});
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Nem találom a hálózat állandó helyei között a módosítandó rekordot!\n"
                                                     "Kérlek jelezd ezt a problémát a fejlesztőnek!\n"
                                                     "Most a legelső rekordra állok, de ebből lépj ki az Esc gombbal."));
    EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Gond"));
    // The point shown is not the one asked for, so a save from here would overwrite a stranger's
    // data; read_only is what rules that out.
    EXPECT_TRUE(e->read_only());
    EXPECT_EQ(e->element.value(QStringLiteral("hely_neve")).toString(), QStringLiteral("Szeged 1"));
    e->element.insert(QStringLiteral("hely_neve"), QStringLiteral("Más név"));
    EXPECT_FALSE(e->adatmentes().close);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_allandohely WHERE hely_neve = 'Szeged 1'")), 1);
    // The window is closed before the next one opens, as both register under the same name.
    e->close();

    // The log starts only here, so the one status text expected at the end belongs to the trial
    // save.
    qaltin::testing::status_log status;
    // The empty argument list selects the trial mode and category "1", which has its four
    // services.
    auto teszt = t.edit({});
    EXPECT_EQ(teszt->mode(), qav_mode_teszt);
    EXPECT_EQ(teszt->category(), QStringLiteral("1"));
    EXPECT_EQ(teszt->szolg.size(), 4);
    const qint64 before = t.written();
    // The trial save answers like a successful one, but the result stays 0 and the row count does
    // not move.
    EXPECT_TRUE(teszt->adatmentes().close);
    EXPECT_EQ(teszt->win_return(), 0);
    EXPECT_EQ(t.written(), before);
    ASSERT_EQ(status.seen.size(), 1);
    EXPECT_EQ(status.seen[0].first, QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)"));
}

// The window holds the postal database through the registry under its own name, with every
// table under its own name. Opened while another registered window holds it, it shares the
// database and leaves it open; the last window closes it. A refusal of the registry is -14, a
// table that cannot be opened -15; the registry row is freed either way.
TEST(qav_hal_allandohely_edit, the_database_through_the_window_registry)
{
    point_edit t;
    ui::message_recorder rec;
    // The registry is held by reference, so the lookups below see the rows that the windows
    // themselves enter and free.
    auto& reg = shell::owindbcuse();
    const QString file = qav_dbc_file(t.ctx.radioenv);
    // The registry's rows count from 1, and the last one is included.
    const auto registered = [&reg](const char* window) {
        for (int row = 1; row <= reg.awdu_maxrow_access(); ++row)
            if (reg.cell(row, shell::windbcuse::awdu_col_winname) == QLatin1String(window))
                return true;
        return false;
    };
    {
        // The object is destroyed at the end of the block without a call of close, so the checks
        // after the block also show that destruction frees the registry row and closes the
        // database.
        auto e = t.edit({QStringLiteral("1"), qav_mode_newrec, int(t.h1)});
        EXPECT_TRUE(registered("f_hal_allandohely_edit"));
        EXPECT_TRUE(e->caption().startsWith(QStringLiteral("Állandó postai szolgáltatóhely adatainak szerkesztése   /Dbc: ")));
        EXPECT_TRUE(e->caption().endsWith(QStringLiteral("quva_qav.db/")));
        // The path is what follows "/Dbc: " in the caption, up to and including the final slash.
        const QString path = e->caption().section(QStringLiteral("/Dbc: "), 1);
        EXPECT_EQ(path, path.toLower()) << "the path in small letters";
        EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("hal_allandohely_szolg")));
        EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("cim")));
    }
    EXPECT_FALSE(registered("f_hal_allandohely_edit"));
    EXPECT_FALSE(qav_dbc_is_open(t.ctx.radioenv)) << "the only window closed it";
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("cim")));

    // Another registered window (the letter box's) holds it.
    ASSERT_GT(reg.dbc_open(QStringLiteral("f_hal_levelgyujto_edit"), file, QStringLiteral("")), 0);
    // The test plays the other window: its registry row is entered above, then the database is
    // opened and the tables are opened by name, so the point window finds everything ready.
    ASSERT_GE(dbc_qav_open(&t.ctx.radioenv, QString()), 0);
    ASSERT_TRUE(shell::dbctable_useshared(t.ctx.radioenv.dir_path(t.ctx.radioenv.qav_dir_data), QString()));
    {
        // A whole save runs on the shared database, not just opening and closing.
        auto e = t.filled_new(QStringLiteral("1"), t.h1, QStringLiteral("Szeged 1"), qav_mode_newrecone);
        EXPECT_TRUE(e->adatmentes().close);
        e->close();
    }
    // The point window has freed its own row, but the letter box's row still counts, so neither
    // the database nor its tables may be closed.
    EXPECT_TRUE(qav_dbc_is_open(t.ctx.radioenv)) << "still held by the letter box";
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("hal_allandohely")));
    EXPECT_FALSE(registered("f_hal_allandohely_edit"));
    // The letter box's row is given back and the database closed by hand, so the next part starts
    // with nothing open.
    reg.dbc_close(QStringLiteral("f_hal_levelgyujto_edit"), file);
    qav_dbc_close(t.ctx.radioenv);

    // A table that cannot be read, while the letter box holds the database without its tables
    // opened by name: -15, this window's row freed, the letter box's database left open.
    ASSERT_GT(reg.dbc_open(QStringLiteral("f_hal_levelgyujto_edit"), file, QStringLiteral("")), 0);
    // This time the tables are not opened by name beforehand, so the point window has to open them
    // itself and meets the one that cannot be read.
    ASSERT_GE(dbc_qav_open(&t.ctx.radioenv, QString()), 0);
    // The table is created with a working expression and given a row first. Its stored definition
    // is then changed to call a function that does not exist, so reading it fails.
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TABLE zz_serult (a, b AS (abs(a)))")));
    ASSERT_TRUE(t.db.exec(QStringLiteral("INSERT INTO zz_serult (a) VALUES (1)")));
    // SQLite accepts a direct change of sqlite_master only while this setting is on; it is
    // switched off again below.
    ASSERT_TRUE(t.db.exec(QStringLiteral("PRAGMA writable_schema = ON")));
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE zz_serult (a, b AS (nincs_ilyen(a)))' "
                                         "WHERE name = 'zz_serult'")));
    // A connection reads the schema again when its version number has changed. Raising it by one
    // makes the altered definition take effect instead of the one already loaded.
    const qint64 version = t.count(QStringLiteral("PRAGMA schema_version"));
    ASSERT_TRUE(t.db.exec(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1)));
    ASSERT_TRUE(t.db.exec(QStringLiteral("PRAGMA writable_schema = OFF")));
    // Closing comes after a failed open here, and the row must be free and the other window's
    // database still open afterwards.
    t.edit({QStringLiteral("1"), qav_mode_newrec, int(t.h1)}, -15)->close();
    EXPECT_FALSE(registered("f_hal_allandohely_edit"));
    EXPECT_TRUE(qav_dbc_is_open(t.ctx.radioenv));
    reg.dbc_close(QStringLiteral("f_hal_levelgyujto_edit"), file);
    qav_dbc_close(t.ctx.radioenv);
    // Alone, the database with that table does not open at all: -15 as well.
    t.edit({QStringLiteral("1"), qav_mode_newrec, int(t.h1)}, -15)->close();
    // With no other holder both must be gone after the failure: the registry row and the open
    // database.
    EXPECT_FALSE(registered("f_hal_allandohely_edit"));
    EXPECT_FALSE(qav_dbc_is_open(t.ctx.radioenv));

    // No database where the setup says: the registry tells it, -14.
    t.ctx.radioenv.qav_dir_data += QStringLiteral("nincs/");
    rec.clear();
    // The directory set above does not exist, so the registry refuses before a table is tried,
    // which is why the code is -14 and not -15.
    t.edit({QStringLiteral("1"), qav_mode_newrec, int(t.h1)}, -14)->close();
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem található adatbázis a hivatkozott helyen és néven!")));
    EXPECT_FALSE(registered("f_hal_allandohely_edit"));
}

}  // namespace
