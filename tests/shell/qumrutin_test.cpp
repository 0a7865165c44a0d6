/*
 * Exercises the single entry point that takes an operation code and up to three loosely typed
 * arguments, checking the number or text it answers and how many messages it shows. A table of
 * calls covers the database operations and unknown codes, and the other tests cover a missing
 * environment, replaced routines and date formatting. Open aliases and registered routines outlive
 * a single call, so the order of calls matters and a test that registers routines has to reset
 * them.
 */
#include "qev_test_env.h"

#include "shell/qumrutin.h"

#include "platform/message.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;
using qaltin::testing::qev_start_dir;

namespace {

const QString unknown_operation = QStringLiteral("Nem értelmezhető hívási művelet a qumrutin -ben!");

}  // namespace

TEST(qumrutin, operation_codes_and_their_results)
{
    qev_start_dir s;
    const radiokornyezet* env = &s.env;
    struct row {
        const char* op;
        qum_arg p2, p3, p4;
        int result;
        int messages;
    };
    // A null text, which is a different argument from {}: the latter passes a value-initialised
    // qum_arg.
    const QString none;
    // The rows run in order and build on each other: the relation calls need the aliases opened
    // above them, and the close calls release them. Opening with OFF answers the same code as the
    // separate relation call, 2321 for QEV and 8321 for QUB, while opening without a relation
    // answers the plain open code, 2504 or 8505.
    const row rows[] = {
        {"QEV_DBC_OPEN", env, QStringLiteral("fu_"), QStringLiteral("OFF"), 2321, 0},
        {"QEV_DBC_OPEN", env, QStringLiteral("pk_"), none, 2504, 0},
        {"QEV_DBC_RELATION", QStringLiteral("fu_"), QStringLiteral("OFF"), {}, 2321, 0},
        {"QEV_DBC_CLOSE", QStringLiteral("pk_"), {}, {}, 0, 0},
        {"QEV_DBC_CLOSE és még valami", 12.0, {}, {}, 0, 0},  // a prefix that is not a text: the empty one
        {"QUB_DBC_OPEN", env, none, QStringLiteral("OFF"), 8321, 0},
        {"QUB_DBC_OPEN", env, QStringLiteral("q_"), none, 8505, 0},
        {"QUB_DBC_RELATION", none, QStringLiteral("OFF"), {}, 8321, 0},
        {"QUB_DBC_CLOSE", QStringLiteral("q_"), {}, {}, 0, 0},
        {"URH_DBF_RELATION", QStringLiteral("u_"), QStringLiteral("OFF"), {}, -3101, 1},
        {"URH_DBF_CLOSE", QStringLiteral("u_"), {}, {}, 0, 0},
        {"URH_DBF_OPEN", s.dir.path(), QStringLiteral("u_"), QStringLiteral("PAR_NEV"), -3011, 1},
        {"MIKRO_DBF_RELATION", QStringLiteral("m_"), QStringLiteral("OFF"), {}, 2101, 1},
        {"MIKRO_DBF_RELATION", QStringLiteral("m_"), QStringLiteral("ISMERETLEN"), {}, 2100, 2},
        {"MIKRO_DBF_CLOSE", QStringLiteral("m_"), {}, {}, 0, 0},
        {"QUpla_DBC_CLOSE", none, {}, {}, 0, 0},
        {"QUpla_DBC_RELATION", none, none, {}, -1, 1},  // the family has no relation operation
        {"qev_dbc_open", env, none, none, -1, 1},      // codes are case-sensitive
        {"", {}, {}, {}, -1, 1},
        {"XQEV_DBC_OPEN", env, none, none, -1, 1},
    };
    for (const row& r : rows) {
        // A new recorder for each row starts the message count at zero.
        ui::message_recorder rec;
        EXPECT_EQ(qumrutin(QString::fromUtf8(r.op), r.p2, r.p3, r.p4).toInt(), r.result) << r.op;
        EXPECT_EQ(rec.messages().size(), r.messages) << r.op;
        // Here -1 is the answer to an unknown operation; the other failing rows carry codes of
        // their own and are not held to this text.
        if (r.result == -1 && !rec.messages().isEmpty()) {
            EXPECT_EQ(rec.messages()[0].text, unknown_operation);
            EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem"));
        }
    }
    // Of the three prefixes opened in the table, fu_ is the one that no row closes.
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("fu_site")));
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("pk_site")));
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("q_qub_kerelem")));
}

TEST(qumrutin, open_without_an_environment_uses_the_default_setup)
{
    qev_start_dir s;
    const QString here = QDir::currentPath();
    // With no environment passed, the database is expected below the current directory, so that is
    // pointed at the temporary one. The setting belongs to the whole process, hence it is put back
    // before the expectations are evaluated.
    ASSERT_TRUE(QDir::setCurrent(s.dir.path()));
    ui::message_recorder rec;
    const int r = qumrutin(QStringLiteral("QEV_DBC_OPEN"), {}, QStringLiteral("fu_"), QStringLiteral("OFF")).toInt();
    QDir::setCurrent(here);
    EXPECT_EQ(r, 2321);
    EXPECT_TRUE(QFileInfo::exists(s.qev_file()));
}

TEST(qumrutin, registered_routines_replace_the_defaults_and_relate_after_opening)
{
    qev_start_dir s;
    QString seen_dir;
    // The three callables serve open, close and relation, in that order. The open routine answers
    // 3060 only if qum_rutin_oenv() is set while it runs, so the result also shows that the
    // environment is available to a registered routine.
    qum_register(QStringLiteral("URH_DBF"),
                 {[&seen_dir](const qum_arg& p2, const QString&) {
                      seen_dir = std::get<QString>(p2);
                      return qum_rutin_oenv() ? 3060 : -1;
                  },
                  [](const QString&) { return 0; },
                  [](const QString&, const QString& rel) { return rel == u"PAR_NEV" ? 3101 : 3100; }});
    EXPECT_EQ(qumrutin(QStringLiteral("URH_DBF_OPEN"), QStringLiteral("x:/urh"), QStringLiteral("u_")).toInt(), 3060);
    EXPECT_EQ(seen_dir, QStringLiteral("x:/urh"));
    // With a relation named, the relation routine's answer replaces the open's 3060: PAR_NEV gives
    // 3101, another name 3100.
    EXPECT_EQ(qumrutin(QStringLiteral("URH_DBF_OPEN"), QStringLiteral("x:/urh"), QStringLiteral("u_"), QStringLiteral("PAR_NEV")).toInt(),
              3101);
    EXPECT_EQ(qumrutin(QStringLiteral("URH_DBF_OPEN"), QStringLiteral("x:/urh"), QStringLiteral("u_"), QStringLiteral("ZZZ")).toInt(),
              3100);
    // The open routine holds a reference to the local seen_dir, so it must not stay registered
    // after this test ends. The operation table also expects the default URH_DBF answers.
    qum_reset_routines();
}

TEST(qumrutin, date_to_hungarian_text)
{
    // The day is padded to two places with a blank, so 5 has two spaces before it and 31 has one.
    EXPECT_EQ(qumrutin(QStringLiteral("DateToHunChar"), QDate(2024, 3, 5)).toString(), QStringLiteral("2024. március  5"));
    EXPECT_EQ(qumrutin(QStringLiteral("DateToHunChar"), QDate(1999, 12, 31)).toString(), QStringLiteral("1999. december 31"));
    // An invalid date and a left-out argument both give an empty text.
    EXPECT_EQ(qumrutin(QStringLiteral("DateToHunChar"), QDate()).toString(), QString());
    EXPECT_EQ(qumrutin(QStringLiteral("DateToHunChar")).toString(), QString());
}
