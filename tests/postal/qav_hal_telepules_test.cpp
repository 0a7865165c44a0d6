// The served areas: the list's lines per stored row (a settlement group one line per member,
// none for a network without rows), the group editor's checks in their order over one
// network with two services, its save that rewrites a group in one transaction, the
// pickers' answers, and the group delete with its question.

#include "qav_list_support.h"

#include "postal/lists/qav_hal_telepules_edit.h"
#include "postal/lists/qav_hal_telepules_list.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;

namespace {

// The expected delete questions are put together from sentences that each end with this pair, the
// last sentence included.
const QString crlf = QStringLiteral("\r\n");
// Category '1' services of kind 'B' in force, and one of category '3'.
constexpr int letters = 5;
// Ids of services that the test database already holds. The tests write them straight into
// id_szolgal, while the editor wants a position in its own list, which service_entry finds.
constexpr int parcels = 6;
constexpr int courier = 21;

// A fresh world for one test: a company and one category '1' network of type '1' without rows. The
// helpers insert straight into the tables, so a test can also store combinations that the editor's
// checks would refuse.
struct areas : qav_program {
    qint64 ceg = company(QStringLiteral("Első Posta Kft."), 1);
    // Has to stay below ceg: members are initialised in the order of their declaration, and
    // header() writes ceg into the new row.
    qint64 net = header("1", "1");

    // Inserts a new network at each call, even for a category and code that already exist. The
    // checks use this for a second network of the same kind: header("1", "1") is then another
    // network than net.
    qint64 header(const char* category, const char* code) const
    {
        return put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", category}, {"kod_heltip", code}});
    }
    // A group of rows in the network: each map one row; the group id is the first row's id.
    qint64 group(qint64 halozat, int service, const QList<QVariantMap>& rows) const
    {
        // Stays 0 until the first row is in; it tells the first row from the later ones and is the
        // return value. An empty list of rows therefore stores nothing and gives 0.
        qint64 first = 0;
        // Taken by value, because the network, service and group id are added to each map before
        // the insert.
        for (QVariantMap r : rows) {
            r.insert(QStringLiteral("id_halozat"), halozat);
            r.insert(QStringLiteral("id_szolgal"), service);
            // The first row goes in without a group id, since its own id is not known before the
            // insert. Rows from the second on carry the first row's id from the start.
            if (first)
                r.insert(QStringLiteral("csopazon"), first);
            const qint64 id = put("hal_telepules", r);
            if (!first) {
                first = id;
                // Closes the loop for the first row: with id 10 it gets csopazon 10, and the rows
                // after it are inserted with 10 as well.
                EXPECT_TRUE(db.exec(QStringLiteral("UPDATE hal_telepules SET csopazon = id WHERE id = ?"), {id}));
            }
        }
        return first;
    }
    // This and the next three build a row that names one kind of place; group() adds the network,
    // the service and the group id. A group may mix them, as postcodes with support points.
    static QVariantMap irszam(int id) { return {{QStringLiteral("id_irszam"), id}}; }
    static QVariantMap telcsop(qint64 id) { return {{QStringLiteral("id_telcsop"), id}}; }
    static QVariantMap tampont(qint64 id) { return {{QStringLiteral("id_tampont"), id}}; }
    static QVariantMap orszagos() { return {{QStringLiteral("orszagos"), true}}; }
    // The members are postcode ids. With an empty list the group exists without members, which the
    // list must still show as one line with no town.
    qint64 settlement_group(const QString& name, const QList<int>& members) const
    {
        const qint64 id = put("telcsop", {{"id_ceg", ceg}, {"telcsopnev", name}});
        for (int m : members)
            put("telcsop_irszam", {{"id_telcsop", id}, {"id_irszam", m}});
        return id;
    }
    // A support point at an address of the postcode, served by a post office of the name.
    qint64 support_point(const QString& office, const QString& route, int irszamid) const
    {
        // Each call makes two further category '1' networks, of type '2' for the post office and
        // '3' for the support point, so neither lands in net. The postcode reaches the support
        // point through its address.
        const qint64 hely = put("hal_allandohely", {{"id_halozat", header("1", "2")}, {"hely_neve", office}});
        const qint64 cim = put("cim", {{"id_irszam", irszamid}});
        return put("hal_tampont", {{"id_halozat", header("1", "3")}, {"id_cim", cim}, {"id_allandohely", hely}, {"jaratszam", route}});
    }
    // The id means a network for "NewRec" and a stored row for "ModRec"; any row of a group will
    // do for the latter. Opening is expected to give 1 even when the row no longer exists: the
    // editor then reports it and turns read-only.
    std::unique_ptr<qav_hal_telepules_edit_logic> editor(const char* category, const char* mode, qint64 id) const
    {
        auto e = std::make_unique<qav_hal_telepules_edit_logic>(ctx.radioenv, ctx.cur_user);
        EXPECT_EQ(e->open(QString::fromLatin1(category), QString::fromLatin1(mode), int(id)), 1);
        return e;
    }
    // The list of a network, built.
    std::unique_ptr<qav_list> list(qint64 halozat, const char* category)
    {
        qav_element_header h{int(halozat), int(ceg), QStringLiteral("Első Posta Kft."), QString::fromLatin1(category), QString()};
        auto l = std::make_unique<qav_list>(qav_hal_telepules_list_def(h), ctx.radioenv, ctx.cur_user);
        // Company, category and element type, in this order, and before the open, which runs the
        // query with them.
        l->binds() << int(ceg) << h.hsztipkod << qav_hal_telepules_element(h.hsztipkod);
        EXPECT_EQ(l->database_open(), 1);
        return l;
    }
    // Moves the list's current line as a side effect. Positions start at 0. A test that goes on to
    // act on the current line must set it again afterwards.
    static QVariantMap line(qav_list& l, int pos)
    {
        l.go_to_position(pos);
        return l.current_values();
    }
    // Makes the database refuse an insert or delete, for every row unless a condition narrows it.
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open, so what was
    // written before it goes away only if the tested code rolls back. The trigger has a fixed
    // name: drop it before setting another on the same database.
    void fail_on(const char* when, const char* condition = "1") const
    {
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TRIGGER t_fail %1 ON hal_telepules WHEN %2 BEGIN "
                                           "SELECT RAISE(ABORT, 'kényszerített hiba'); END")
                                .arg(QString::fromLatin1(when), QString::fromLatin1(condition))));
    }
    // Counts over all networks, so a row written to a wrong network shows too.
    qint64 rows() const { return count(QStringLiteral("SELECT count(*) FROM hal_telepules")); }
};

// Turns a service id into the editor's choice, which counts from 1: the first service gives 1. A
// service that the editor does not offer gives 0, the same value as no choice.
int service_entry(const qav_hal_telepules_edit_logic& e, int id)
{
    for (int i = 0; i < e.services.size(); ++i)
        if (e.services[i].id == id)
            return i + 1;
    return 0;
}

TEST(qav_hal_telepules_list, lines_per_stored_row)
{
    areas t;
    ui::message_recorder rec;
    // Stored as 3, 7, 4 with Szeged (3) first, while the list must show Szeged last of the three.
    // The order of the lines thus cannot come from the order of the inserts.
    const qint64 members = t.settlement_group(QStringLiteral("Dél-alföldi kör"), {3, 7, 4});
    const qint64 empty = t.settlement_group(QStringLiteral("Üres kör"), {});
    const qint64 tp = t.support_point(QStringLiteral("Szeged 1 posta"), QStringLiteral("  12"), 3);
    const qint64 g1 = t.group(t.net, letters, {areas::irszam(1), areas::irszam(2), areas::tampont(tp)});
    const qint64 g2 = t.group(t.net, parcels, {areas::telcsop(members)});
    const qint64 g3 = t.group(t.net, parcels, {areas::telcsop(empty)});
    const qint64 net3 = t.header("3", "B");
    const qint64 g4 = t.group(net3, courier, {areas::irszam(5)});
    const qint64 g5 = t.group(net3, courier, {areas::orszagos()});
    // A network with no rows, for the third count below.
    t.header("2", "1");

    // g1 gives 3 lines, one per row; g2 is a single row but gives 3, one per member; g3 has no
    // members and still gives 1. Together 7.
    EXPECT_EQ(q_qav_hal_ceg_ellatott_telepules_list(t.ctx.radioenv, t.ctx.cur_user, int(t.ceg), "1", "1"), 7);
    EXPECT_EQ(q_qav_hal_ceg_ellatott_telepules_list(t.ctx.radioenv, t.ctx.cur_user, int(t.ceg), "3", "B"), 2);
    // A network without rows gives no line at all.
    EXPECT_EQ(q_qav_hal_ceg_ellatott_telepules_list(t.ctx.radioenv, t.ctx.cur_user, int(t.ceg), "2", "1"), 0);

    auto l = t.list(t.net, "1");
    ASSERT_EQ(l->row_count(), 7);
    // Service, then town with empty values first: the group without members before the members.
    QStringList towns;
    for (int i = 0; i < 7; ++i)
        towns << t.line(*l, i).value(QStringLiteral("varos")).toString();
    EXPECT_EQ(towns, (QStringList{QStringLiteral("Budapest"), QStringLiteral("Debrecen"), QStringLiteral("Szeged"), QString(),
                                  QStringLiteral("Kecskemét"), QStringLiteral("Pécs"), QStringLiteral("Szeged")}));
    // Positions 3 to 6 are the parcels lines. A settlement group is one stored row, so its three
    // member lines repeat the same recordid, which is also the group id because that row is the
    // first of its group.
    for (int i = 3; i < 7; ++i) {
        const QVariantMap m = t.line(*l, i);
        EXPECT_EQ(m.value("szolgnev").toString(), QStringLiteral("Postacsomag kézbesítése"));
        EXPECT_EQ(m.value("csopazon").toLongLong(), i == 3 ? g3 : g2);
        EXPECT_EQ(m.value("recordid").toLongLong(), i == 3 ? g3 : g2);
        EXPECT_EQ(m.value("telcsopnev").toString(), i == 3 ? QStringLiteral("Üres kör") : QStringLiteral("Dél-alföldi kör"));
    }
    // The support point's row holds no postcode of its own; 6720 and the county come through its
    // address. The route number keeps its leading spaces here, while the editor's message about a
    // held support point shows it without them.
    const QVariantMap support = t.line(*l, 2);
    EXPECT_EQ(support.value("irszam").toString(), QStringLiteral("6720"));
    EXPECT_EQ(support.value("megyenev").toString(), QStringLiteral("Csongrád-Csanád"));
    EXPECT_EQ(support.value("jaratszam").toString(), QStringLiteral("  12"));
    EXPECT_EQ(support.value("id_tampont").toLongLong(), tp);
    EXPECT_EQ(support.value("csopazon").toLongLong(), g1);
    // A row with its own postcode has no settlement group, so that name stays empty.
    const QVariantMap budapest = t.line(*l, 0);
    EXPECT_EQ(budapest.value("varosresz").toString(), QStringLiteral("I. kerület"));
    EXPECT_EQ(budapest.value("recordid").toLongLong(), g1);
    EXPECT_EQ(budapest.value("telcsopnev").toString(), QString());

    // The nationwide line: first in its service, ticked, without places.
    l.reset();
    l = t.list(net3, "3");
    ASSERT_EQ(l->row_count(), 2);
    // g5 was stored after g4 but comes first: its town is empty, and empty towns precede the
    // others within a service.
    const QVariantMap nationwide = t.line(*l, 0);
    EXPECT_TRUE(nationwide.value("orszagos").toBool());
    EXPECT_EQ(nationwide.value("csopazon").toLongLong(), g5);
    EXPECT_EQ(nationwide.value("varos").toString(), QString());
    EXPECT_EQ(nationwide.value("id_megye").toInt(), 0);
    EXPECT_EQ(t.line(*l, 1).value("csopazon").toLongLong(), g4);
}

TEST(qav_hal_telepules_list, columns_by_category)
{
    // Gives false both for a hidden column and for a field that the words do not list at all.
    const auto shown = [](const char* category, const char* field) {
        for (const qav_element_column& c : qav_hal_telepules_words(QString::fromLatin1(category)).columns)
            if (c.field == QLatin1String(field))
                return c.visible;
        return false;
    };
    // The route number belongs to category '1' and the nationwide tick to category '3'; category
    // '2' shows neither.
    EXPECT_TRUE(shown("1", "jaratszam"));
    EXPECT_FALSE(shown("1", "orszagos"));
    EXPECT_FALSE(shown("2", "jaratszam"));
    EXPECT_FALSE(shown("2", "orszagos"));
    EXPECT_FALSE(shown("3", "jaratszam"));
    EXPECT_TRUE(shown("3", "orszagos"));
    EXPECT_TRUE(shown("2", "csopazon"));
    EXPECT_FALSE(shown("1", "recordid"));
    // The element type goes with the category. The tests create their category '3' networks with
    // 'B' for this reason, as the list is bound to this value.
    EXPECT_EQ(qav_hal_telepules_element(QStringLiteral("3")), QStringLiteral("B"));
    EXPECT_EQ(qav_hal_telepules_element(QStringLiteral("2")), QStringLiteral("1"));
}

// One case of the editor's checks: what stands in the database, what the window holds, and
// the one message the save must give (empty: every check passes). Each case also holds a
// fault that a later check would report, so a check run out of order shows.
struct check_case {
    const char* name;
    // Runs before the editor opens. It may be left empty, and the loop then skips it.
    std::function<void(areas&)> stored;
    const char* category;
    // Runs on the open editor, after the loop has chosen the letters service, so a case that needs
    // another service or none sets it here.
    std::function<void(areas&, qav_hal_telepules_edit_logic&)> window;
    QString message;
    // Takes the user's rights away before the editor is made.
    bool no_rights = false;
};

// Picks postcodes as a user would: the mode first, then the picker's answer. The ids must not be
// empty, since a count of 0 leaves the postcode list as it was.
void postcodes(qav_hal_telepules_edit_logic& e, const QList<int>& ids)
{
    e.set_list_mode(qav_area_mode::irszam);
    e.take_irszam(int(ids.size()), ids);
}
// The same for settlement groups, with one difference: here a count of 0 empties the list, which
// the case of the empty list relies on.
void groups(qav_hal_telepules_edit_logic& e, const QList<int>& ids)
{
    e.set_list_mode(qav_area_mode::telcsop);
    e.take_telcsop(int(ids.size()), ids);
}

TEST(qav_hal_telepules_edit, checks_in_their_order)
{
    // Postcode 1011 is the one with id 1, the id that the cases store and pick for this conflict.
    const QString same_postcode = QStringLiteral("Erre a szolgáltatásra már be van jegyezve azonos irányítószám, nem lehet ismét "
                                                 "elmenteni!\r\nProblémás irányítószám: 1011");
    // The mixing message is head, count with kind, tail. The count is of the stored rows of the
    // other kind, such as "2 db irányítószám" for two postcode rows.
    const QString mixing_tail = QStringLiteral(" határoz meg.\r\nMivel a két megadási mód nem keverhető az QUVA előírása "
                                               "szerint, ezért a képernyőn lévő adatsor nem menthető el.");
    const QString mixing_head = QStringLiteral("A beállított szolgáltatás típushoz korábban már mentésre került olyan terület "
                                               "definíció, amelyet ");
    // Settlement groups 1: Budapest, Debrecen; 2: Debrecen, Szeged.
    const auto two_groups = [](areas& t) {
        // The groups share the postcode with id 2, so the messages name 4024, Debrecen. As Első
        // kör is inserted first, it comes first in group_ids too.
        t.settlement_group(QStringLiteral("Első kör"), {1, 2});
        t.settlement_group(QStringLiteral("Második kör"), {2, 3});
    };
    // Looks the ids up when a case runs. They cannot be captured in the table of cases, because
    // each case gets its own database later. In the order of creation, value(1) is Második kör and
    // mid(0, 1) holds just Első kör.
    const auto group_ids = [](areas& t) {
        QList<int> ids;
        auto q = t.db.exec(QStringLiteral("SELECT telcsopid FROM telcsop ORDER BY telcsopid"));
        while (q && q->next())
            ids << q->value(0).toInt();
        return ids;
    };
    const QList<check_case> cases = {
        {"rights before a missing service", {}, "1", [](areas&, qav_hal_telepules_edit_logic& e) { e.service = 0; },
         QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"), true},
        {"service before the mode", {}, "1", [](areas&, qav_hal_telepules_edit_logic& e) { e.service = 0; },
         QStringLiteral("Nincs megadva, hogy milyen típusú szolgáltatáshoz rögzítene ellátottságot!")},
        {"mode before the lists", {}, "1", [](areas&, qav_hal_telepules_edit_logic&) {},
         QStringLiteral("Nincs megadva, hogy település vagy település csoport szerinti adatmentést kíván megvalósítani!")},
        {"support points alone, before the mixing",
         [](areas& t) { t.group(t.net, letters, {areas::telcsop(t.settlement_group(QStringLiteral("Kör"), {1}))}); }, "1",
         [](areas& t, qav_hal_telepules_edit_logic& e) {
             // Chooses the postcode mode and a support point but no postcode. The stored
             // settlement group would also give the mixing message, so the missing list has to be
             // reported first.
             e.set_list_mode(qav_area_mode::irszam);
             e.take_tampont(1, {int(t.support_point(QStringLiteral("Posta"), QStringLiteral("1"), 1))});
         },
         QStringLiteral("Nincs megadva a település lista!")},
        {"an empty settlement-group list", {}, "1", [](areas&, qav_hal_telepules_edit_logic& e) { groups(e, {}); },
         QStringLiteral("Nincs megadva a település csoport lista!")},
        {"postcodes while the service has settlement groups, before the overlap",
         [](areas& t) {
             // The first group causes the mixing message, with a count of 1. The second holds the
             // very postcode that the window lists, and would give the overlap message if that
             // check ran earlier.
             t.group(t.net, letters, {areas::telcsop(t.settlement_group(QStringLiteral("Kör"), {5}))});
             t.group(t.net, letters, {areas::irszam(1)});
         },
         "1", [](areas&, qav_hal_telepules_edit_logic& e) { postcodes(e, {1}); },
         mixing_head + QStringLiteral("1 db település csoport") + mixing_tail},
        {"settlement groups while the service has postcodes",
         [](areas& t) {
             // Two rows of one group, counted as 2 postcodes: the message counts rows and not
             // groups.
             t.group(t.net, letters, {areas::irszam(4), areas::irszam(5)});
             t.settlement_group(QStringLiteral("Kör"), {1});
         },
         "1", [group_ids](areas& t, qav_hal_telepules_edit_logic& e) { groups(e, group_ids(t)); },
         mixing_head + QStringLiteral("2 db irányítószám") + mixing_tail},
        {"the same postcode in the service, before the support point",
         [](areas& t) { t.group(t.net, letters, {areas::irszam(1), areas::tampont(t.support_point(QStringLiteral("Posta"), QStringLiteral(" 7"), 1))}); }, "1",
         [](areas& t, qav_hal_telepules_edit_logic& e) {
             // Postcode 2 is free and 1 is taken, so the check has to go beyond the first entry of
             // the list, and the message must name 1011.
             postcodes(e, {2, 1});
             // The database holds one support point, so min(id) is the one that the stored group
             // has already taken. It is the fault that a later check would report.
             e.take_tampont(1, {int(t.count(QStringLiteral("SELECT min(id) FROM hal_tampont")))});
         },
         same_postcode},
        {"the same postcode in another service", [](areas& t) { t.group(t.net, parcels, {areas::irszam(1)}); }, "1",
         [](areas&, qav_hal_telepules_edit_logic& e) { postcodes(e, {1}); }, QString()},
        {"the same postcode in another network",
         [](areas& t) { t.group(t.header("1", "1"), letters, {areas::irszam(1)}); }, "1",
         [](areas&, qav_hal_telepules_edit_logic& e) { postcodes(e, {1}); }, QString()},
        {"two listed groups sharing a member, before a nationwide row",
         [two_groups](areas& t) { two_groups(t); }, "1",
         [group_ids](areas& t, qav_hal_telepules_edit_logic& e) {
             // Both groups are picked together. They clash with each other through Debrecen, with
             // no stored group needed for it.
             groups(e, group_ids(t));
             t.group(t.net, letters, {areas::orszagos()});
         },
         QStringLiteral("Két olyan településcsoportot adott meg, amelynek van közös eleme!\r\nProblémás irányítószám, település: "
                        "4024, Debrecen\r\nÜtköző település csoportok: Első kör, Második kör\r\n")},
        {"a nationwide row before a member in another group",
         [two_groups, group_ids](areas& t) {
             // The listed Első kör shares Debrecen with the stored Második kör, so the member
             // conflict exists too. The nationwide row has to be reported before it.
             two_groups(t);
             t.group(t.net, letters, {areas::orszagos()});
             t.group(t.net, letters, {areas::telcsop(group_ids(t).value(1))});
         },
         "1",
         [group_ids](areas& t, qav_hal_telepules_edit_logic& e) { groups(e, group_ids(t).mid(0, 1)); },
         QStringLiteral("Erre a szolgáltatásra már országos bejegyzés történt, nem lehet külön település csoportot megadni!")},
        {"a member in another group's settlement group",
         [two_groups, group_ids](areas& t) {
             // The same pair as in the case above but without the nationwide row, so now the
             // shared member is what gets reported. The listed group is named first, the stored
             // one second.
             two_groups(t);
             t.group(t.net, letters, {areas::telcsop(group_ids(t).value(1))});
         },
         "1", [group_ids](areas& t, qav_hal_telepules_edit_logic& e) { groups(e, group_ids(t).mid(0, 1)); },
         QStringLiteral("Erre a szolgáltatásra már be van jegyezve azonos településcsoport/irányítószám, nem lehet ismét "
                        "elmenteni!\r\nProblémás irányítószám, település: 4024, Debrecen\r\nÜtköző településcsoportok: "
                        "Első kör, Második kör")},
        {"a postcode while the service is nationwide, the earlier row deciding",
         [](areas& t) {
             // The nationwide row gets the lower id. The second row holds the postcode picked
             // below and would by itself lead to the message about the same postcode.
             const qint64 n3 = t.header("3", "B");
             t.group(n3, courier, {areas::orszagos()});
             t.group(n3, courier, {areas::irszam(1)});
         },
         "3",
         [](areas&, qav_hal_telepules_edit_logic& e) {
             postcodes(e, {1});
             // Replaces the loop's choice of letters, as the stored rows are the courier's.
             e.service = service_entry(e, courier);
         },
         QStringLiteral("Erre a szolgáltatásra már országos bejegyzés történt, nem lehet külön irányítószámot megadni!")},
        {"nationwide while the service has a postcode group, the lists not looked at",
         [](areas& t) { t.group(t.header("3", "B"), courier, {areas::irszam(1)}); }, "3",
         [](areas&, qav_hal_telepules_edit_logic& e) {
             // No mode and no list is set. With the nationwide box ticked, the checks on them must
             // not speak up, although without it a missing mode is refused.
             e.orszagos = true;
             e.service = service_entry(e, courier);
         },
         QStringLiteral("Erre a szolgáltatásra már bejegyzés történt település vagy településcsoport szerint, ezért most nem "
                        "lehet elmenteni országos szolgáltatásként!")},
        {"nationwide twice", [](areas& t) { t.group(t.header("3", "B"), courier, {areas::orszagos()}); }, "3",
         [](areas&, qav_hal_telepules_edit_logic& e) {
             e.orszagos = true;
             e.service = service_entry(e, courier);
         },
         QStringLiteral("Erre a szolgáltatásra már országos bejegyzés történt, nem lehet ismét elmenteni!")},
        {"a support point another group holds",
         [](areas& t) { t.group(t.net, letters, {areas::irszam(5), areas::tampont(t.support_point(QStringLiteral("Győr 2 posta"), QStringLiteral("   31"), 5))}); },
         "1",
         [](areas& t, qav_hal_telepules_edit_logic& e) {
             // Postcode 1 is free, the stored group having 5, so the support point is the one
             // conflict left. Its route was stored as "   31" and the message shows 31.
             postcodes(e, {1});
             e.take_tampont(1, {int(t.count(QStringLiteral("SELECT min(id) FROM hal_tampont")))});
         },
         QStringLiteral("Erre a szolgáltatásra már be van jegyezve azonos támpont, nem lehet ismét elmenteni!\r\n"
                        "Problémás Posta, járatszám: Győr 2 posta, 31")},
    };
    // A new database for each case, so what one case stores cannot cause a conflict in the next.
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        areas t;
        if (c.stored)
            c.stored(t);
        // Read after the case has stored its rows, because a category '3' case makes its network
        // there. The result is 0 if it made none, and the editor line below then creates one.
        const qint64 net = QLatin1String(c.category) == u"3" ? t.count(QStringLiteral("SELECT coalesce(min(halozatid), 0) FROM halozat "
                                                                                      "WHERE kod_hsztip = '3'"))
                                                             : t.net;
        ui::message_recorder rec;
        // Set before the editor is made from cur_user, so the editor is opened for a user without
        // rights.
        if (c.no_rights)
            t.ctx.cur_user.jog = 0;
        auto e = t.editor(c.category, "NewRec", net ? net : t.header("3", "B"));
        e->service = service_entry(*e, letters);
        c.window(t, *e);
        // Counted after the window step, as one case stores its nationwide row there. From here on
        // the number must not change: the checks write nothing, whether they pass or refuse.
        const qint64 before = t.rows();
        const bool passed = e->checks();
        EXPECT_EQ(passed, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(rec.messages().isEmpty());
        } else {
            // Exactly one message: the first failing check ends the run, and the later fault that
            // the case holds stays unreported.
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.messages().first().text, c.message);
        }
        EXPECT_EQ(t.rows(), before);
    }
}

TEST(qav_hal_telepules_edit, save_rewrites_the_group_in_one_transaction)
{
    areas t;
    // Answers No by default, so the question about further data closes the window after the save.
    ui::message_recorder rec(ui::id_no);
    const qint64 tp = t.support_point(QStringLiteral("Posta"), QStringLiteral("4"), 1);
    auto e = t.editor("1", "NewRec", t.net);
    EXPECT_EQ(e->services.size(), 2);
    EXPECT_EQ(e->service, 1);
    e->service = service_entry(*e, letters);
    // Picked as 2, 1 so that the order shows: the first stored row must hold postcode 2, not the
    // smaller id.
    postcodes(*e, {2, 1});
    e->take_tampont(1, {int(tp)});
    const auto saved = e->adatmentes();
    EXPECT_TRUE(saved.saved);
    EXPECT_TRUE(saved.close);  // No to further data
    EXPECT_TRUE(rec.saw(QStringLiteral("Az adatok rögzítésre kerültek.\r\n\nKíván további adatokat rögzíteni?\r\n\n")));
    const int group = e->win_return();
    ASSERT_GT(group, 0);
    // The first entry's row carries its own id as the group id; the rest follow in list order.
    EXPECT_EQ(t.count(QStringLiteral("SELECT id_irszam FROM hal_telepules WHERE id = ?"), {group}), 2);
    // Two postcodes and one support point make three rows, all with the same group id, network and
    // service.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_telepules WHERE csopazon = ? AND id_halozat = ? AND id_szolgal = ?"),
                      {group, t.net, letters}),
              3);
    EXPECT_EQ(t.count(QStringLiteral("SELECT id_tampont FROM hal_telepules WHERE csopazon = ? AND id_tampont > 0"), {group}), tp);

    // The unchanged group saved again passes its own rows and gets a new id.
    auto m = t.editor("1", "ModRec", group + 2);
    EXPECT_EQ(m->csopazon(), group);
    EXPECT_EQ(m->irszamok.size(), 2);
    EXPECT_EQ(m->list_mode(), qav_area_mode::irszam);
    EXPECT_EQ(m->tampontok.value(0).hely_neve, QStringLiteral("Posta"));
    ASSERT_TRUE(m->adatmentes().close);
    // The save replaces the rows instead of updating them, so the group id changes. Whoever holds
    // the old id must take the new one from win_return().
    const int regrouped = m->win_return();
    EXPECT_GT(regrouped, group);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_telepules WHERE csopazon = ?"), {group}), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_telepules WHERE csopazon = ?"), {regrouped}), 3);
    qaltin::testing::expect_no_orphans(t.db);
    // The list stands on the new id.
    auto l = t.list(t.net, "1");
    EXPECT_EQ(l->refresh_by_id(regrouped), 1);
    EXPECT_EQ(l->current_id().toInt(), regrouped);

    // A failing second insert leaves the old group as it was.
    t.fail_on("BEFORE INSERT", "NEW.id_irszam = 1");
    rec.clear();
    auto f = t.editor("1", "ModRec", regrouped);
    f->take_irszam(3, {3, 1, 4});
    const auto failed = f->adatmentes();
    EXPECT_FALSE(failed.saved);
    EXPECT_FALSE(failed.close);
    ASSERT_FALSE(rec.messages().isEmpty());
    // The database's reason follows on the next line.
    EXPECT_EQ(rec.messages().last().text, QStringLiteral("Sikertelen mentési kísérlet a hal_telepules táblában!   Kilépék\r\n"
                                                         "A(z) hal_telepules táblába nem írható sor: Adatbázis-hiba: kényszerített hiba"));
    // A failed save hands no group id to the caller.
    EXPECT_EQ(f->win_return(), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_telepules WHERE csopazon = ?"), {regrouped}), 3);
    // Still 3 in all: the old group is back whole and the row for postcode 3 is gone.
    EXPECT_EQ(t.rows(), 3);
    // The window keeps what was picked, so the user can try again without choosing anew.
    EXPECT_EQ(f->irszamok.size(), 3);
    qaltin::testing::expect_no_orphans(t.db);
}

TEST(qav_hal_telepules_edit, nationwide_further_data_teszt_and_a_vanished_row)
{
    areas t;
    // Answers Yes by default, so after each save the editor stays open for further data.
    ui::message_recorder rec(ui::id_yes);
    const qint64 net3 = t.header("3", "B");
    auto e = t.editor("3", "NewRec", net3);
    e->service = service_entry(*e, courier);
    e->orszagos = true;
    postcodes(*e, {1, 2});  // hidden behind the box: not written
    auto saved = e->adatmentes();
    EXPECT_TRUE(saved.saved);
    EXPECT_FALSE(saved.close);  // Yes to further data
    EXPECT_EQ(saved.to, qav_hal_telepules_edit_logic::focus::service);
    // The service is cleared for the next entry, so a second save cannot repeat the first by
    // accident. The picked postcodes stay, as the next save shows.
    EXPECT_EQ(e->service, 0);
    const int nationwide = e->win_return();
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_telepules WHERE id = ? AND csopazon = id AND orszagos = 1 "
                                     "AND id_irszam = 0"),
                      {nationwide}),
              1);
    EXPECT_EQ(t.rows(), 1);
    // The same places for another service make a second group; for the same one they are refused.
    e->orszagos = false;
    // Another service of category '3'. Nothing is picked again: the postcodes 1 and 2 from before
    // become two rows, and with the nationwide row that makes 3.
    e->service = service_entry(*e, 22);
    EXPECT_TRUE(e->adatmentes().saved);
    EXPECT_EQ(t.rows(), 3);
    rec.clear();
    // Refused for the missing service, which the previous save has cleared, and not yet for the
    // postcodes.
    EXPECT_FALSE(e->adatmentes().saved);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs megadva, hogy milyen típusú szolgáltatáshoz")));
    // With the service chosen again, the check reaches the postcodes and finds the rows that this
    // same window has just saved.
    e->service = service_entry(*e, 22);
    EXPECT_FALSE(e->adatmentes().saved);
    EXPECT_TRUE(rec.saw(QStringLiteral("Erre a szolgáltatásra már be van jegyezve azonos irányítószám")));
    EXPECT_EQ(t.rows(), 3);

    // "Teszt": the checks, then the status text and nothing written.
    rec.clear();
    auto test = t.editor("", "", 0);
    EXPECT_EQ(test->mode(), QStringLiteral("Teszt"));
    EXPECT_EQ(test->category(), QStringLiteral("1"));
    test->service = 1;
    postcodes(*test, {1});
    EXPECT_TRUE(test->adatmentes().close);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)")));
    EXPECT_EQ(t.rows(), 3);

    // "ModRec" on a row that went: said, and the window saves nothing.
    rec.clear();
    auto gone = t.editor("3", "ModRec", 9999);
    EXPECT_TRUE(gone->read_only());
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem találom az hálózat települések között a módosítandó rekordot!")));
    // A service and a free postcode are set, so the refusal cannot come from a missing choice. It
    // comes from the vanished row.
    gone->service = 1;
    postcodes(*gone, {9});
    EXPECT_FALSE(gone->adatmentes().saved);
    EXPECT_EQ(t.rows(), 3);
}

TEST(qav_hal_telepules_edit, picker_answers_and_the_mode_switch)
{
    areas t;
    ui::message_recorder rec;
    const qint64 g1 = t.settlement_group(QStringLiteral("Első"), {1});
    const qint64 g2 = t.settlement_group(QStringLiteral("Második"), {2, 1});
    const qint64 tp = t.support_point(QStringLiteral("Posta"), QStringLiteral("4"), 1);
    auto e = t.editor("1", "NewRec", t.net);
    // An empty list is handed out as a single 0, not as an empty array. The same holds for
    // settlement groups and support points below.
    EXPECT_EQ(e->irszam_ids(), QList<int>{0});
    // Postcodes: N replaces in the array's order, dropping ids that went; 0 and -1 keep.
    e->take_irszam(3, {3, 99999, 1});
    ASSERT_EQ(e->irszamok.size(), 2);
    EXPECT_EQ(e->irszamok[0].irszam, QStringLiteral("6720"));
    EXPECT_EQ(e->irszam_ids(), (QList<int>{3, 1}));
    e->take_irszam(0, {0, 0});
    e->take_irszam(-1, {});
    EXPECT_EQ(e->irszam_ids(), (QList<int>{3, 1}));
    // Settlement groups and support points: -1 keeps, 0 empties.
    e->take_telcsop(2, {int(g2), int(g1)});
    EXPECT_EQ(e->telcsop_ids(), (QList<int>{int(g2), int(g1)}));
    EXPECT_EQ(e->members_of(QStringLiteral("Második"))->size(), 2);
    // Stored as 2, 1, yet 1011, which has id 1, comes first: the members do not follow the order
    // in which they were stored.
    EXPECT_EQ(e->members_of(QStringLiteral("Második"))->first().irszam, QStringLiteral("1011"));
    e->take_telcsop(-1, {});
    EXPECT_EQ(e->telcsop_ids().size(), 2);
    e->take_tampont(1, {int(tp)});
    EXPECT_EQ(e->tampontok.value(0).jaratszam, QStringLiteral("4"));
    e->take_tampont(0, {0});
    EXPECT_EQ(e->tampont_ids(), QList<int>{0});
    // Switching away from a filled list warns and keeps both lists.
    e->set_list_mode(qav_area_mode::irszam);
    EXPECT_TRUE(rec.saw(QStringLiteral("Korábban település csoportok alapján definiálta a területet.\r\nA korábbi adatokat")));
    rec.clear();
    e->set_list_mode(qav_area_mode::telcsop);
    EXPECT_TRUE(rec.saw(QStringLiteral("Korábban irányítószámok alapján definiálta a területet.")));
    EXPECT_EQ(e->irszam_ids().size(), 2);
    e->take_telcsop(0, {0, 0});
    EXPECT_EQ(e->telcsop_ids(), QList<int>{0});
    // Only the chosen list is written.
    e->service = service_entry(*e, letters);
    // The postcodes 3 and 1 are still in the window beside this group. The mode stands on
    // settlement groups, so the save must leave them out.
    e->take_telcsop(1, {int(g1)});
    rec.answer_next(ui::id_no);
    EXPECT_TRUE(e->adatmentes().saved);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_telepules WHERE id_irszam > 0")), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT id_telcsop FROM hal_telepules")), g1);
}

TEST(qav_hal_telepules_list, group_delete_with_its_question)
{
    areas t;
    ui::message_recorder rec(ui::id_yes);
    const qint64 five = t.settlement_group(QStringLiteral("Öt tag"), {1, 2, 3, 4, 5});
    // Three groups for the three forms of the question: one row, one settlement group, and
    // postcodes with support points.
    const qint64 single = t.group(t.net, letters, {areas::irszam(6)});
    const qint64 circle = t.group(t.net, parcels, {areas::telcsop(five)});
    const qint64 tp1 = t.support_point(QStringLiteral("A posta"), QStringLiteral("1"), 7);
    const qint64 tp2 = t.support_point(QStringLiteral("B posta"), QStringLiteral("2"), 8);
    const qint64 mixed = t.group(t.net, letters, {areas::irszam(7), areas::irszam(8), areas::irszam(9), areas::tampont(tp1),
                                                areas::tampont(tp2)});
    // The same group id in another network is not the list's.
    const qint64 foreign = t.put("hal_telepules", {{"id_halozat", t.header("2", "1")}, {"csopazon", mixed}, {"id_irszam", 1}});
    auto l = t.list(t.net, "1");
    // single gives 1 line, circle 5, one per member, and mixed 5, one per row. The foreign row is
    // not among them.
    ASSERT_EQ(l->row_count(), 11);
    EXPECT_EQ(qav_hal_telepules_delete_question(*l, int(single)),
              QStringLiteral("Biztosan törölni szeretnéd ezt a bejegyzést a szolgáltatási területből?") + crlf);
    // One stored row, but asked as a group. The question counts the settlement group itself, not
    // its five members or lines.
    EXPECT_EQ(qav_hal_telepules_delete_question(*l, int(circle)),
              QStringLiteral("Biztosan törölni szeretnéd ezt a csoportot a szolgáltatási területből?") + crlf
                  + QStringLiteral("A csoporthoz 1 db település csoport tartozik.") + crlf);
    EXPECT_EQ(qav_hal_telepules_delete_question(*l, int(mixed)),
              QStringLiteral("Biztosan törölni szeretnéd ezt a csoportot a szolgáltatási területből?") + crlf
                  + QStringLiteral("A csoporthoz 3 db irányítószámmal megadaott település tartozik.") + crlf
                  + QStringLiteral("Továbbá 2 db támpont is kii van jelölve.") + crlf);

    // A failing delete keeps the group and its lines.
    t.fail_on("BEFORE DELETE");
    // The delete works on the group of the current line, so a line of mixed is made current first.
    l->set_current(l->first_in_order(QStringLiteral("csopazon"), mixed));
    EXPECT_FALSE(qav_hal_telepules_delete(*l));
    EXPECT_TRUE(rec.saw(QStringLiteral("A törlés nem sikerült, az adatbázisból semmi sem törlődött.")));
    // The five rows of mixed and the foreign one, which has the same group id.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_telepules WHERE csopazon = ?"), {mixed}), 6);
    EXPECT_EQ(l->row_count(), 11);
    // The trigger refuses every delete on the table, so it has to go before the delete that should
    // succeed.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TRIGGER t_fail")));
    qaltin::testing::expect_no_orphans(t.db);

    // No: nothing. Yes: every row of the group in the list's network, all its lines, no line current.
    rec.answer_next(ui::id_no);
    EXPECT_FALSE(qav_hal_telepules_delete(*l));
    EXPECT_EQ(l->row_count(), 11);
    ASSERT_TRUE(qav_hal_telepules_delete(*l));
    // The five lines of mixed are gone from the open list without a new open: 11 - 5 = 6.
    EXPECT_EQ(l->row_count(), 6);
    EXPECT_EQ(l->current(), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_telepules WHERE csopazon = ?"), {mixed}), 1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT id FROM hal_telepules WHERE csopazon = ?"), {mixed}), foreign);
    // One stored row each for single and circle; the five lines of circle come from its one row.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_telepules WHERE csopazon IN (?, ?)"), {single, circle}), 2);
    qaltin::testing::expect_no_orphans(t.db);

    // Without a current line: the information, nothing deleted.
    rec.clear();
    // The delete above left no line current, so this call has nothing to work on and must not fall
    // back on some other line.
    EXPECT_FALSE(qav_hal_telepules_delete(*l));
    EXPECT_TRUE(rec.saw(QStringLiteral("Előbb ki kell jelölni a törlendő sort!")));
}

TEST(qav_hal_telepules_list, empty_network_offers_its_header)
{
    areas t;
    ui::message_recorder rec(ui::id_yes);
    const qint64 empty = t.header("2", "1");
    auto l = t.list(empty, "2");
    EXPECT_EQ(l->row_count(), 0);
    // With no line in the list the delete turns to the network itself. It asks, removes the
    // halozat row and marks the header as gone, so the caller can tell this from the delete of a
    // group.
    EXPECT_TRUE(qav_hal_telepules_delete(*l));
    EXPECT_TRUE(rec.saw(QStringLiteral("Megerősíti, hogy törölni szeretné a jelengi szolgáltatás típust")));
    EXPECT_TRUE(l->header_gone());
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatid = ?"), {empty}), 0);
}

TEST(qav_hal_telepules_list, missing_header_question)
{
    areas t;
    ui::message_recorder rec(ui::id_no);
    const auto words = qav_hal_telepules_words(QStringLiteral("3"));
    // The fixture has a category '1' network only, so the header of category '3' is missing and
    // the question comes up. On No there is no header to return.
    EXPECT_FALSE(qav_element_header_open(t.ctx.radioenv, t.ctx.cur_user, words, qav_mode_normal, int(t.ceg), QStringLiteral("3")));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().first().text,
              QStringLiteral("Első Posta Kft. nevű szolgáltató\r\n még nem rendelkezik hálózati bejegyzéssel egyetemes postai "
                             "szolgáltatást nem helyettesítő postai szolgáltatás szolgáltatás területén ellátott terület "
                             "kategóriában.\r\nLétrehozzam most ezt a bejegyzést az adatbázisban? \r\n  (Nem esetén az ablak "
                             "az adatok módosítása nélkül bezáródik.)"));
    rec.answer_next(ui::id_yes);
    const auto made = qav_element_header_open(t.ctx.radioenv, t.ctx.cur_user, words, qav_mode_normal, int(t.ceg), QStringLiteral("3"));
    ASSERT_TRUE(made);
    // The new network gets type 'B', the element type of category '3', so the list finds it by its
    // binds.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat WHERE halozatid = ? AND kod_heltip = 'B'"), {made->halozatid}), 1);
}

// A missing table of the served areas, or one they lean on, is told in the list's own words.
TEST(qav_hal_telepules_list, a_missing_table_is_told_in_its_words)
{
    // One table is that of the served areas itself, the other one that the list leans on. Each
    // runs on its own database, as the table is dropped for good.
    for (const char* table : {"hal_telepules", "megye"}) {
        SCOPED_TRACE(table);
        areas t;
        ui::message_recorder rec(ui::id_no);
        ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TABLE ") + QString::fromLatin1(table)));
        const auto words = qav_hal_telepules_words(QStringLiteral("3"));
        EXPECT_FALSE(qav_element_header_open(t.ctx.radioenv, t.ctx.cur_user, words, qav_mode_normal, int(t.ceg), QStringLiteral("3")));
        // The company has no category '3' network here either, but the missing table is told first
        // and the question about creating a header does not follow.
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().first().text,
                  QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a\nhálózat település és ahhoz szorosan "
                                 "csatlakozó tábla/táblák.\nEzért most nem folytatom."));
    }
}

}  // namespace

// A table that cannot be read (renamed by another program while the window is open) is no
// empty one: a check that cannot look for a conflict refuses the save, and a picked group
// that cannot be read leaves the list as it was; each says which table, nothing is written.
TEST(qav_hal_telepules_edit, a_check_or_a_pick_that_cannot_read_its_table_refuses_and_writes_nothing)
{
    const struct {
        const char* name;
        const char* table;
        std::function<void(qav_hal_telepules_edit_logic&, qint64 shared)> run;
    } cases[] = {
        // The members of the groups cannot be read: a shared member would go unseen.
        {"conflict check", "telcsop_irszam",
         [](qav_hal_telepules_edit_logic& e, qint64 shared) {
             // The pick itself still succeeds while the members cannot be read; it is the save
             // that must refuse.
             ASSERT_TRUE(e.take_telcsop(1, {int(shared)}));
             EXPECT_FALSE(e.adatmentes().saved);
         }},
        {"picked group", "telcsop",
         [](qav_hal_telepules_edit_logic& e, qint64 shared) {
             // The list must be the same after the failed pick as before it. A pick that emptied
             // the list first and read the table afterwards would be caught where something had
             // been picked.
             const QList<int> before = e.telcsop_ids();
             EXPECT_FALSE(e.take_telcsop(1, {int(shared)}));
             EXPECT_EQ(e.telcsop_ids(), before);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        areas t;
        ui::message_recorder rec(ui::id_no);
        // The stored group and the one picked below share postcode 1, so there is a real conflict
        // to miss.
        const qint64 stored = t.settlement_group(QStringLiteral("Első"), {1});
        const qint64 shared = t.settlement_group(QStringLiteral("Második"), {2, 1});
        t.group(t.net, letters, {areas::telcsop(stored)});
        const qint64 before = t.rows();
        auto e = t.editor("1", "NewRec", t.net);
        e->service = service_entry(*e, letters);
        e->set_list_mode(qav_area_mode::telcsop);
        // The conflict the check exists for, while the table can be read.
        e->take_telcsop(1, {int(shared)});
        EXPECT_FALSE(e->checks());
        EXPECT_TRUE(rec.saw(QStringLiteral("Erre a szolgáltatásra már be van jegyezve azonos településcsoport/irányítószám")));
        // Empties the list, so that what happens after the rename comes from the pick made there.
        e->take_telcsop(0, {0});

        const QString table = QString::fromLatin1(c.table);
        ASSERT_TRUE(t.db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_el").arg(table)));
        // Drops the conflict message from above, so the message looked for next can only come from
        // the step with the renamed table.
        rec.clear();
        c.run(*e, shared);
        EXPECT_TRUE(rec.saw(QStringLiteral("A(z) %1 tábla nem olvasható").arg(table))) << "no message names the table";
        ASSERT_TRUE(t.db.exec(QStringLiteral("ALTER TABLE %1_el RENAME TO %1").arg(table)));
        EXPECT_EQ(t.rows(), before);
    }
}
