/*
 * Checks how partners are linked to the roles of a registry sheet, with every case run on one open
 * session. The fixture stores two partners and one employee. The sheet tests then call the role
 * functions and read the outcome in two places: the id in the sheet's network or vehicle record,
 * and the partner copy the sheet keeps beside it. Messages and status lines land in the shared
 * recorder, which also gives the answers to questions, so an answer has to be queued before the
 * call that asks. The quick table edit works on stored rows, without a sheet.
 */
#include "station/registry/registry_roles.h"

#include "registry_test_env.h"

using namespace qaltin;
using namespace qaltin::station;
using namespace qaltin::station::registry;

namespace {

class RegistryRoles : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        // The base set-up runs before the session is opened, and the inserts below need the open
        // session. A failed ASSERT in SetUp keeps the test body from running at all.
        qaltin::testing::registry_env::SetUp();
        ASSERT_TRUE(session.open(ctx.radioenv));
        // Codes are stored with leading zeros to six digits, while the tests type them shorter.
        // The two names differ, so a copy taken from the wrong partner shows up.
        p12 = put(QStringLiteral("partner"), {{QStringLiteral("partnerkod"), QStringLiteral("000012")}, {QStringLiteral("nev"), QStringLiteral("Tizenkettő")}});
        p123 = put(QStringLiteral("partner"), {{QStringLiteral("partnerkod"), QStringLiteral("000123")}, {QStringLiteral("nev"), QStringLiteral("Száz")}});
        // The blanks around the two phone numbers are deliberate: the employee test expects them
        // trimmed.
        put(QStringLiteral("partnerdolgozo"), {{QStringLiteral("partnerid"), p12}, {QStringLiteral("nev"), QStringLiteral("Kiss Anna")},
                                               {QStringLiteral("telefon"), QStringLiteral(" 1-234 ")}, {QStringLiteral("mobil"), QStringLiteral("30-1 ")}});
        rec.clear();
    }
    qint64 put(const QString& table, const QVariantMap& values)
    {
        // A failed insert marks the test as failed but lets it go on with key 0, the same value
        // the tests read as "nothing linked".
        auto id = session.db().insert(session.def(table), values);
        EXPECT_TRUE(id.ok()) << id.error().toStdString();
        return id.ok() ? *id : 0;
    }
    registry_session session{QStringLiteral("fu_")};
    qint64 p12 = 0, p123 = 0;
};

}  // namespace

TEST_F(RegistryRoles, CodesLinkAndUnknownCodesBlankTheRole)
{
    registry_sheet s(session);
    // A code matches whatever number of leading zeros is typed: "12" finds 000012 and, below,
    // "0123" finds 000123.
    EXPECT_TRUE(role_by_code(s, partner_role::payer, QStringLiteral("12")));
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("pid_fizeto")).toLongLong(), p12);
    EXPECT_EQ(s.ohalfizeto.value(QStringLiteral("nev")).toString(), QStringLiteral("Tizenkettő"));
    EXPECT_TRUE(role_by_code(s, partner_role::owner, QStringLiteral("0123")));
    EXPECT_EQ(s.ohaltulaj.value(QStringLiteral("partnerkod")).toString(), QStringLiteral("000123"));
    EXPECT_FALSE(role_by_code(s, partner_role::owner, QString()));  // an empty box keeps the role
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("pid_tulaj")).toLongLong(), p123);
    // An unknown code returns false just as an empty one does, but it also sets the id to 0 and
    // blanks the partner copy. The return value alone does not tell the two cases apart.
    EXPECT_FALSE(role_by_code(s, partner_role::payer, QStringLiteral("999")));
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("pid_fizeto")).toLongLong(), 0);
    EXPECT_EQ(s.ohalfizeto.value(QStringLiteral("nev")).toString(), QString());
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ilyen partnerkód még nem létezik!")));
    EXPECT_TRUE(role_preset(s, partner_role::sender).value(QStringLiteral("tip_bekuldo")).toBool());
    // The flag may be false or absent here; a key that is not in the map also reads as false.
    EXPECT_FALSE(role_preset(s, partner_role::sender).value(QStringLiteral("tip_tulajdonos")).toBool());
}

TEST_F(RegistryRoles, APartnerEditedThroughOneRoleIsReadAgainInEvery)
{
    registry_sheet s(session);
    // Three roles share p12 and the designer holds p123, so the refresh has to reach several
    // copies and still leave the other partner's copy alone.
    for (partner_role r : {partner_role::owner, partner_role::payer, partner_role::sender})
        set_role(s, r, p12);
    set_role(s, partner_role::designer, p123);
    // The name is changed by SQL behind the sheet's back, which leaves the role copies stale until
    // refresh_partner reads them again.
    ASSERT_TRUE(session.db().exec(QStringLiteral("UPDATE partner SET nev = 'Új név' WHERE partnerid = ?"), {p12}));
    refresh_partner(s, p12);
    for (partner_role r : {partner_role::owner, partner_role::payer, partner_role::sender})
        EXPECT_EQ(record_of(s, r).value(QStringLiteral("nev")).toString(), QStringLiteral("Új név"));
    EXPECT_EQ(s.ohaltervezo.value(QStringLiteral("nev")).toString(), QStringLiteral("Száz"));
    unlink_role(s, partner_role::payer);
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("pid_fizeto")).toLongLong(), 0);
}

TEST_F(RegistryRoles, TheClerkComesFromTheSendersEmployees)
{
    registry_sheet s(session);
    // With no sender linked the call still succeeds and gives an empty list, so the result can be
    // dereferenced.
    EXPECT_TRUE(sender_employees(s)->isEmpty());
    set_role(s, partner_role::sender, p12);
    const QList<employee_row> rows = *sender_employees(s);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].nev, QStringLiteral("Kiss Anna"));
    // Phone and mobile are trimmed and joined with "; ": " 1-234 " and "30-1 " become "1-234;
    // 30-1".
    EXPECT_EQ(rows[0].phones, QStringLiteral("1-234; 30-1"));
    set_clerk(s, rows[0].dolgozoid);
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("pid_ugyintezo")).toLongLong(), rows[0].dolgozoid);
    rec.answer_next(ui::id_no);
    EXPECT_FALSE(unlink_clerk(s));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem módosítottam a csatoláson.")));
    rec.answer_next(ui::id_yes);
    EXPECT_TRUE(unlink_clerk(s));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ügyintézői csatolás törölve!")));
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("pid_ugyintezo")).toLongLong(), 0);
    rec.clear();
    // The clerk is already gone, so there is nothing to ask about: the call returns false and
    // shows one message instead. The recorder is cleared just before to make that count exact.
    EXPECT_FALSE(unlink_clerk(s));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Információ"));
}

#include "station/registry/network_table.h"

TEST_F(RegistryRoles, TheQuickTableEditWritesThroughTheFieldRules)
{
    const qint64 net = put(QStringLiteral("halozat"), {{QStringLiteral("halozatkod"), QStringLiteral("000001")}, {QStringLiteral("pid_tulaj"), p12}});
    EXPECT_EQ(*network_table_ids(session), QList<qint64>{net});
    EXPECT_TRUE(network_table_change(session, net, QStringLiteral("okiratszam"), QStringLiteral("ÚJ-1")));
    auto row = session.read_row(QStringLiteral("halozat"), QStringLiteral("halozatid"), net);
    EXPECT_EQ((*row)->value(QStringLiteral("okiratszam")).toString(), QStringLiteral("ÚJ-1"));
    rec.clear();
    // The limit is checked before anything is written: 21 characters are refused with a message,
    // and the final read still finds ÚJ-1.
    EXPECT_FALSE(network_table_change(session, net, QStringLiteral("okiratszam"), QString(21, u'x')));  // wider than the field
    EXPECT_FALSE(rec.messages().isEmpty());
    // The key column cannot be changed through the table edit.
    EXPECT_FALSE(network_table_change(session, net, QStringLiteral("halozatid"), 99));
    row = session.read_row(QStringLiteral("halozat"), QStringLiteral("halozatid"), net);
    EXPECT_EQ((*row)->value(QStringLiteral("okiratszam")).toString(), QStringLiteral("ÚJ-1"));
}

TEST_F(RegistryRoles, TheVehicleOwnerFollowsTheSameCodeRule)
{
    registry_sheet s(session);
    EXPECT_TRUE(vehicle_owner_by_code(s, QStringLiteral("12")));
    // Same three outcomes as for the network roles, but the id sits in the vehicle record and the
    // partner copy in ojarmutulaj.
    EXPECT_EQ(s.ojarmu.value(QStringLiteral("pid_tulaj")).toLongLong(), p12);
    EXPECT_EQ(s.ojarmutulaj.value(QStringLiteral("nev")).toString(), QStringLiteral("Tizenkettő"));
    EXPECT_FALSE(vehicle_owner_by_code(s, QString()));  // an empty box keeps the owner
    EXPECT_EQ(s.ojarmu.value(QStringLiteral("pid_tulaj")).toLongLong(), p12);
    rec.clear();
    EXPECT_FALSE(vehicle_owner_by_code(s, QStringLiteral("999")));
    EXPECT_EQ(s.ojarmu.value(QStringLiteral("pid_tulaj")).toLongLong(), 0);
    EXPECT_EQ(s.ojarmutulaj.value(QStringLiteral("nev")).toString(), QString());
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ilyen partnerkód még nem létezik!")));
}
