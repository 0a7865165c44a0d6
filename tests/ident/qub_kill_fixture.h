#pragma once
// What the killed-write tests of the identifier database share: the environment of a
// directory, the database file in it and one number read by SQL.

#include "shell/app_context.h"
#include "shell/qub_database.h"

#include "platform/db/database.h"

#include <QString>

namespace qaltin::testing::qub_kill {

inline void set_env(shell::radiokornyezet& env, const QString& root)
{
    env.set_default();
    env.start_dir = root;
    env.qubdatadir = root + QStringLiteral("/qub/");
    env.qub_dbc_verzioszam = shell::qub_program_version;
}

inline QString qub_file(const QString& root)
{
    return db::container_path(root + QStringLiteral("/qub"), QStringLiteral("azongazd"));
}

// The first column of the first row, -1 when there is none.
inline qint64 value(const db::database& db, const QString& sql)
{
    auto q = db.exec(sql);
    return q && q->next() ? q->value(0).toLongLong() : -1;
}

}  // namespace qaltin::testing::qub_kill
