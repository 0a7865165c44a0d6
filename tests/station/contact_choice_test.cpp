// The exchange window's sender without its widgets: the contacts offered for a company, the
// stored rows of the chosen company and contact, and a table that cannot be read, which is
// a failure naming it, never an empty choice.

#include "registry_test_env.h"

#include "station/exchange/contact_choice.h"

namespace qaltin::station::exchange {
namespace {

// An open registry with two companies and no contacts, so each test adds the contacts it needs.
// The base class sets up first because the session opens on its ctx, and the session closes before
// the base is torn down. A failed assertion in SetUp keeps the test body from running.
class contact_choice_env : public testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        ASSERT_TRUE(session.open(ctx.radioenv));
        sender = testing::put_row(session, "partner", {{"partnerkod", QStringLiteral("000300")}, {"nev", QStringLiteral("Beküldő Kft.")}});
        other = testing::put_row(session, "partner", {{"partnerkod", QStringLiteral("000400")}});
    }
    void TearDown() override
    {
        session.close();
        registry_env::TearDown();
    }
    // Another program renames the table under the open registry.
    void rename(const char* table)
    {
        // One arg fills both %1 markers. The session stays open, so its next read by the old name
        // meets a missing table.
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_old").arg(QString::fromLatin1(table))));
    }
    registry_session session{QStringLiteral("cc_")};
    // Keys returned by put_row, used below as partnerid values.
    qint64 sender = 0, other = 0;
};

TEST_F(contact_choice_env, the_company_s_contacts_in_stored_order_and_none_without_any_contact)
{
    auto empty = read_contact_choice(session.db(), sender);
    // The streamed error text is evaluated only when the assertion fails, so error() is not called
    // on a good result.
    ASSERT_TRUE(empty.ok()) << empty.error().toStdString();
    // The flag speaks for the whole registry and the list for one company. An empty list alone
    // would not tell the two situations apart.
    EXPECT_FALSE(empty->registry_has_contacts);
    EXPECT_TRUE(empty->apartdolgsel.isEmpty());

    // The spaces around the numbers are deliberate: both phones are expected trimmed and joined
    // with "; ".
    const qint64 kiss = testing::put_row(session, "partnerdolgozo", {{"partnerid", sender}, {"nev", QStringLiteral("Kiss Anna")},
                                                                     {"telefon", QStringLiteral(" 06-1-111 ")}, {"mobil", QStringLiteral("30 ")}});
    // Another company's contact stored between the sender's two, which the list has to leave out.
    testing::put_row(session, "partnerdolgozo", {{"partnerid", other}, {"nev", QStringLiteral("Idegen Ede")}});
    const qint64 nagy = testing::put_row(session, "partnerdolgozo", {{"partnerid", sender}, {"nev", QStringLiteral("Nagy Béla")}});
    auto choice = read_contact_choice(session.db(), sender);
    ASSERT_TRUE(choice.ok()) << choice.error().toStdString();
    EXPECT_TRUE(choice->registry_has_contacts);
    ASSERT_EQ(choice->apartdolgsel.size(), 2);
    EXPECT_EQ(choice->apartdolgsel[0].nev, QStringLiteral("Kiss Anna"));
    EXPECT_EQ(choice->apartdolgsel[0].phones, QStringLiteral("06-1-111; 30"));
    EXPECT_EQ(choice->apartdolgsel[0].dolgozoid, kiss);
    EXPECT_EQ(choice->apartdolgsel[1].dolgozoid, nagy);
    // A company without contacts: the registry has some, the list has none.
    auto lonely = read_contact_choice(session.db(), sender + other + 1);
    ASSERT_TRUE(lonely.ok());
    // The id asked for is the sum of both keys plus one, so it is above either and belongs to no
    // stored company.
    EXPECT_TRUE(lonely->registry_has_contacts);
    EXPECT_TRUE(lonely->apartdolgsel.isEmpty());
}

TEST_F(contact_choice_env, a_sender_row_is_the_stored_one_or_blank_when_it_is_gone)
{
    auto company = read_sender_row(session, QStringLiteral("partner"), QStringLiteral("partnerid"), sender);
    ASSERT_TRUE(company.ok()) << company.error().toStdString();
    EXPECT_EQ(company->value(QStringLiteral("nev")).toString(), QStringLiteral("Beküldő Kft."));
    EXPECT_EQ(company->value(QStringLiteral("partnerid")).toLongLong(), sender);
    auto gone = read_sender_row(session, QStringLiteral("partner"), QStringLiteral("partnerid"), 9999);
    ASSERT_TRUE(gone.ok());
    // A missing row is a success that equals the table's blank row, so ok() alone does not tell a
    // caller that the company is gone.
    EXPECT_EQ(*gone, session.blank(QStringLiteral("partner")));
}

TEST_F(contact_choice_env, an_unreadable_table_is_a_failure_naming_it)
{
    // A contact is stored before the table goes, so an empty list would be a wrong answer and not
    // merely a silent one.
    testing::put_row(session, "partnerdolgozo", {{"partnerid", sender}, {"nev", QStringLiteral("Kiss Anna")}});
    rename("partnerdolgozo");
    auto choice = read_contact_choice(session.db(), sender);
    ASSERT_FALSE(choice.ok());
    // Only the beginning is compared, since the text after the colon is the reason, which the test
    // leaves open.
    EXPECT_TRUE(choice.error().startsWith(QStringLiteral("A(z) partnerdolgozo tábla nem olvasható: "))) << choice.error().toStdString();
    // The id does not matter here, because the read fails on the table before a row could be
    // found.
    auto contact = read_sender_row(session, QStringLiteral("partnerdolgozo"), QStringLiteral("dolgozoid"), 1);
    ASSERT_FALSE(contact.ok());
    EXPECT_TRUE(contact.error().contains(QStringLiteral("partnerdolgozo tábla nem olvasható"))) << contact.error().toStdString();
    // Renamed only now, so that the failures above can come from the contacts table alone. The
    // company read must then name its own table.
    rename("partner");
    auto company = read_sender_row(session, QStringLiteral("partner"), QStringLiteral("partnerid"), sender);
    ASSERT_FALSE(company.ok());
    EXPECT_TRUE(company.error().startsWith(QStringLiteral("A(z) partner tábla nem olvasható: "))) << company.error().toStdString();
}

}  // namespace
}  // namespace qaltin::station::exchange
