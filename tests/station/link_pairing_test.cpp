// Link pairing of fixed-service networks on a real registry: one table of networks, their
// stations and links, with the result, the pairs and the message each must give.

#include "station/registers/register_frame.h"
#include "station/rules/qev_mikrohalobonto.h"

#include "registry_test_env.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;

namespace {

struct pairing_case {
    const char* name;
    const char* service;
    QString network_code;
    // Stations by letter with their codes ("B0001" is station B with code 0001).
    QStringList stations;
    // Links "AB" (A's link to B); "A-" is a link to a station known only by its codes (-1),
    // "A0" one whose counter station an import could not resolve (0).
    QStringList links;
    int result;
    // Pairs by letter; "0" for an unknown counter end, "-" for -1.
    QStringList pairs;
    const char* message;  // the first line of the message, with the station named
    char named = 0;
};

class LinkPairing : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        session = std::make_unique<registry_session>(QStringLiteral("mh_"));
        ASSERT_TRUE(session->open(ctx.radioenv));
    }
    void TearDown() override
    {
        session.reset();
        registry_env::TearDown();
    }
    qint64 insert(const QString& table, const QVariantMap& row)
    {
        auto id = session->db().insert(session->def(table), row);
        EXPECT_TRUE(id) << table.toStdString();
        return id ? *id : 0;
    }
    // The network of a case; the ids of its stations by letter.
    qint64 make_network(const pairing_case& c)
    {
        const qint64 net = insert(QStringLiteral("halozat"), {{QStringLiteral("szolgalat"), QString::fromLatin1(c.service)},
                                                             {QStringLiteral("halozatkod"), c.network_code}});
        for (const QString& s : c.stations) {
            const QString name = s.left(1) == u"C" ? QStringLiteral("Csúcs ") : QStringLiteral(" Állomás ") + s.left(1);
            ids.insert(s.at(0), insert(QStringLiteral("site"), {{QStringLiteral("halozatid"), net},
                                                                {QStringLiteral("allomaskod"), s.mid(1)},
                                                                {QStringLiteral("allomasnev"), name}}));
        }
        for (const QString& l : c.links)
            insert(QStringLiteral("sitekapcsolat"), {{QStringLiteral("siteid"), ids.value(l.at(0))},
                                                     {QStringLiteral("ellensiteid"), id_of(l.at(1))}});
        return net;
    }
    qint64 id_of(QChar c) const { return c == u'0' ? 0 : c == u'-' ? -1 : ids.value(c); }

    std::unique_ptr<registry_session> session;
    QHash<QChar, qint64> ids;
};

const QString code25 = QString(25, u'H');

}  // namespace

TEST_F(LinkPairing, NetworksSplitIntoTheirLinks)
{
    const QList<pairing_case> cases = {
        {"both ends link", "2", "MW1", {"A0001", "B0002"}, {"AB", "BA"}, 1, {"AB"}, nullptr},
        {"one end links", "2", "MW1", {"A0001", "B0002"}, {"AB"}, 1, {"AB"}, nullptr},
        {"counter end first", "2", "MW1", {"B0001", "A0002"}, {"AB"}, 1, {"BA"}, nullptr},
        {"two links to one", "2", "MW1", {"A0001", "B0002", "C0003"}, {"AB", "CB"}, -8, {"AB"},
         "Az állomáshoz két kapcsolat is tartozik!  Szerintem.", 'C'},
        {"a chain", "2", "MW1", {"A0001", "B0002", "C0003"}, {"AB", "BC"}, 1, {"AB", "C0"}, nullptr},
        {"no links", "2", "MW1", {"A0001", "B0002"}, {}, 0, {}, nullptr},
        {"links by codes only", "2", "MW1", {"A0001", "B0002"}, {"A-", "B-"}, 2, {"A-", "B-"}, nullptr},
        {"an unresolved link", "2", "MW1", {"A0001", "B0002"}, {"A0"}, 1, {"A-", "B0"}, nullptr},
        {"code of 25", "2", code25, {"A0001", "B0002"}, {"AB"}, 1, {"AB"}, nullptr},
        {"no station", "2", "MW1", {}, {}, -5, {}, nullptr},
        {"service 9", "9", "MW1", {"A0001", "B0002"}, {"AB"}, -3, {}, nullptr},
        {"service 2 with a leading blank", " 2", "MW1", {"A0001"}, {}, -3, {}, nullptr},
        {"code of 26", "2", code25 + u'H', {"A0001", "B0002"}, {"AB"}, -4, {}, nullptr},
    };
    for (const pairing_case& c : cases) {
        SCOPED_TRACE(c.name);
        ids.clear();
        rec.clear();
        const qint64 net = make_network(c);
        const link_pairing got = qev_mikrohalobonto(QStringLiteral("mh_"), net);
        EXPECT_EQ(got.result, c.result);
        QList<link_pair> want;
        for (const QString& p : c.pairs)
            want.append({id_of(p.at(0)), id_of(p.at(1))});
        EXPECT_EQ(got.alinkpair, want);
        if (!c.message) {
            EXPECT_TRUE(rec.messages().isEmpty());
            continue;
        }
        ASSERT_EQ(rec.messages().size(), 1);
        const ui::message_request& m = rec.messages().first();
        EXPECT_EQ(m.title, QStringLiteral("Nagy a gond!"));
        EXPECT_EQ(m.code, 64);
        EXPECT_EQ(m.text, QString::fromUtf8(c.message) + QStringLiteral("\r\nÁll.kód.:0003,   Áll.név:Csúcs,   Áll.id:")
                              + QString::number(ids.value(QChar::fromLatin1(c.named))) + QStringLiteral("\r\nMost kilépek, bocsi."));
    }
}

TEST_F(LinkPairing, RefusalsComeBeforeTheStationsAreRead)
{
    const qint64 fixed = make_network({"", "2", "MW1", {"A0001", "B0002"}, {"AB"}, 1, {}, nullptr});
    const qint64 other = make_network({"", "9", "MW2", {}, {}, 0, {}, nullptr});
    const qint64 long_code = make_network({"", "2", code25 + u'X', {}, {}, 0, {}, nullptr});
    ASSERT_TRUE(session->db().exec(QStringLiteral("DROP TABLE site")));
    EXPECT_EQ(qev_mikrohalobonto(QStringLiteral("mh_"), other).result, -3);
    EXPECT_EQ(qev_mikrohalobonto(QStringLiteral("mh_"), long_code).result, -4);
    EXPECT_EQ(qev_mikrohalobonto(QStringLiteral("mh_"), 999999).result, -2);
    // The fixed-service network needs its stations, which are gone.
    EXPECT_EQ(qev_mikrohalobonto(QStringLiteral("mh_"), fixed).result, -1);
    // Tables that are not open under the prefix.
    EXPECT_EQ(qev_mikrohalobonto(QStringLiteral("zz_"), fixed).result, -1);
    EXPECT_TRUE(rec.messages().isEmpty());
}
