#pragma once
// The postal database of a start directory of its own, with the catalogue at hand and a
// few helpers to write and read its rows.

#include "shell/qev_test_env.h"

#include "common/orphans.h"

#include "postal/base/qav_database.h"

#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace qaltin::testing {

inline db::catalogue qav_catalogue()
{
    return db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/quva_qav.schema"));
}

struct qav_start_dir : qev_start_dir {
    QString qav_dir() const { return env.dir_path(env.qav_dir_data); }
    QString qav_file() const { return db::container_path(qav_dir(), QStringLiteral("quva_qav")); }
    QString template_file() const { return db::container_path(env.dir_path(env.qav_dir_ref), QStringLiteral("quva_qav")); }
};

// The first value of a query on a database file.
inline QVariant qav_value(const QString& file, const QString& sql, const QVariantList& binds = {})
{
    auto db = db::database::open(file, db::database::mode::existing);
    if (!db)
        return QVariant();
    auto q = db->exec(sql, binds);
    return q && q->next() ? q->value(0) : QVariant();
}

// Writes a row through the catalogue's field rules and answers its key.
inline qint64 qav_put(const db::database& db, const db::catalogue& cat, const QString& table, const QVariantMap& values)
{
    const db::table_def* def = cat.table(table);
    EXPECT_NE(def, nullptr) << table.toStdString();
    if (!def)
        return 0;
    auto r = db.insert(*def, values);
    EXPECT_TRUE(r.ok()) << table.toStdString() << ": " << r.error().toStdString();
    return r ? *r : 0;
}

}  // namespace qaltin::testing
