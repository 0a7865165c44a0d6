#pragma once
// The registry tests' context for the registry window's data: the registry opened under
// the window's prefix, a user with every right, and the rows a test lays down.

#include "station/registers/register_frame.h"

#include "registry_test_env.h"

#include <QSqlQuery>

#include <initializer_list>
#include <utility>

namespace qaltin::testing {

class registry_sheet_env : public registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        ASSERT_TRUE(session.open(ctx.radioenv));
        worker.jog = 63;
        worker.uid = 7;
    }
    // A row written through the field rules; its new key.
    qint64 insert(const QString& table, const std::initializer_list<std::pair<const char*, QVariant>>& values)
    {
        QVariantMap m;
        for (const auto& [k, v] : values)
            m.insert(QString::fromLatin1(k), v);
        auto id = session.db().insert(session.def(table), m);
        EXPECT_TRUE(id.ok()) << id.error().toStdString();
        return id.ok() ? *id : 0;
    }
    qint64 count(const QString& sql, const QVariantList& binds = {})
    {
        auto q = session.db().exec(sql, binds);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }

    station::registry_session session{QStringLiteral("fu_")};
    shell::dolgozo worker;
};

}  // namespace qaltin::testing
