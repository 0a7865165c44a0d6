#include "qev_test_env.h"

#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;
using qaltin::testing::qev_start_dir;

namespace {

// The station registry open under "fu_", its file and template directory.
struct opened_registry : qev_start_dir {
    QString data, ref;
    opened_registry()
    {
        EXPECT_EQ(qev_dbc_open(env, QStringLiteral("fu_")), 2504);
        data = env.dir_path(env.qev_datadir);
        ref = env.dir_path(env.qev_refdir);
    }
    dbc_container& current() { return *dbc_workspace::instance().current(); }
};

bool open_alias(const QString& a)
{
    return db::alias_registry::instance().is_open(a);
}

}  // namespace

TEST(dbctable, a_missing_index_alone_is_missing_and_restored_alone)
{
    opened_registry r;
    dbc_container& c = r.current();
    ASSERT_TRUE(dbctable_chkexist(r.data, r.ref));
    ASSERT_TRUE(c.db.insert(*c.def(QStringLiteral("antenna")), {{"nev", "Dipól"}}).ok());
    ASSERT_TRUE(c.db.exec(QStringLiteral("DROP INDEX \"antenna__nevtipus\"")).ok());
    EXPECT_FALSE(dbctable_chkexist(r.data, r.ref));
    ASSERT_TRUE(dbctable_creatfromminta(r.data, r.ref));
    EXPECT_TRUE(dbctable_chkexist(r.data, r.ref));
    EXPECT_TRUE(c.db.tags(QStringLiteral("antenna")).contains(QStringLiteral("nevtipus")));
    EXPECT_EQ(c.db.row_count(QStringLiteral("antenna")), 1);
}

TEST(dbctable, useshared_keeps_aliases_in_use_and_close_takes_only_its_prefix)
{
    opened_registry r;
    db::alias_registry::instance().open(QStringLiteral("pk_partner"));  // another form holds it
    ASSERT_TRUE(dbctable_useshared(r.data, QStringLiteral("pk_")));
    EXPECT_TRUE(open_alias(QStringLiteral("pk_antenna")));
    EXPECT_TRUE(dbctable_relationoff(QStringLiteral("pk_")));

    EXPECT_TRUE(dbctable_close(QStringLiteral("pk_")));
    EXPECT_FALSE(open_alias(QStringLiteral("pk_antenna")));
    EXPECT_TRUE(open_alias(QStringLiteral("pk_partner")));  // not ours to close
    EXPECT_TRUE(open_alias(QStringLiteral("fu_partner")));
    EXPECT_FALSE(dbctable_relationoff(QStringLiteral("pk_")));

    EXPECT_TRUE(dbctable_close(QStringLiteral("xx_")));  // nothing open under it
    EXPECT_TRUE(open_alias(QStringLiteral("fu_partner")));
    db::alias_registry::instance().close(QStringLiteral("pk_partner"));
}

TEST(dbctable, relations_routine_finds_the_registry_among_open_databases)
{
    opened_registry r;
    ASSERT_EQ(qub_dbc_open(r.env, QString()), 8505);
    EXPECT_EQ(dbc_workspace::instance().current()->name, QStringLiteral("azongazd"));
    EXPECT_EQ(qev_dbc_relation(QStringLiteral("fu_"), QStringLiteral("OFF")), 2321);
    EXPECT_EQ(dbc_workspace::instance().current()->name, QStringLiteral("qorqev"));
    EXPECT_TRUE(dbc_database(QStringLiteral("azongazd")).has_value());
}
