#pragma once
// A running context of its own for the identifier tests: the identifier database under a
// temporary start directory, a user who may change it, a pick list that answers what the
// test says, and a clean workspace of containers afterwards.

#include "common/orphans.h"
#include "common/test_support.h"
#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/qub_database.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/db/pick_rows.h"
#include "platform/message.h"

#include <gtest/gtest.h>

namespace qaltin::testing {

class qub_env : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        ctx.radioenv.qubdatadir = dir.path() + QStringLiteral("/qub/");
        ctx.radioenv.qub_dbc_verzioszam = shell::qub_program_version;
        ctx.cur_user.jog = 2;
        ASSERT_EQ(shell::qub_dbc_open(ctx.radioenv, QString()), 8505);
        shell::dbc_workspace::instance().close_all();
        db::set_generic_pick_list([this](const db::pick_request& r) {
            requests.append(r);
            return picked;
        });
    }
    void TearDown() override
    {
        db::set_generic_pick_list(nullptr);
        shell::dbc_workspace::instance().close_all();
        db::alias_registry::instance().close_all();
    }
    // The database as another program sees it.
    db::database file() const
    {
        return *db::database::open(db::container_path(dir.path() + QStringLiteral("/qub"), QStringLiteral("azongazd")));
    }
    const db::catalogue& cat() const
    {
        static const db::catalogue c = *db::catalogue::load(QStringLiteral(":/refdata/schema/azongazd.schema"));
        return c;
    }
    qint64 put(const char* table, std::initializer_list<std::pair<const char*, QVariant>> values) const
    {
        QVariantMap m;
        for (const auto& [k, v] : values)
            m.insert(QString::fromLatin1(k), v);
        const auto id = file().insert(*cat().table(QString::fromLatin1(table)), m);
        EXPECT_TRUE(id.ok()) << id.error().toStdString();
        return id ? *id : 0;
    }
    qint64 count(const QString& sql, const QVariantList& binds = {}) const
    {
        auto q = file().exec(sql, binds);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    void exec(const QString& sql) const { ASSERT_TRUE(file().exec(sql).ok()) << sql.toStdString(); }
    QStringList texts() const
    {
        QStringList t;
        for (const auto& m : rec.messages())
            t << m.text;
        return t;
    }

    temp_dir dir;
    shell::app_context ctx;
    ui::message_recorder rec;
    qint64 picked = -1;  // what the pick list answers
    QList<db::pick_request> requests;
};

}  // namespace qaltin::testing
