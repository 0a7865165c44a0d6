#pragma once
// A running context of its own for the station tests: the registry, reference and work
// directories under a temporary start directory (which also holds the code lists), every
// right, and a clean workspace of containers afterwards.

#include "common/orphans.h"
#include "common/test_support.h"
#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/qev_database.h"

#include "station/registers/register_frame.h"

#include "platform/message.h"

#include <gtest/gtest.h>

namespace qaltin::testing {

// A row written through the field rules of the session's table; its new key.
inline qint64 put_row(const station::registry_session& s, const char* table,
                      std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QVariantMap m;
    for (const auto& [k, v] : values)
        m.insert(QString::fromLatin1(k), v);
    return *s.db().insert(s.def(QString::fromLatin1(table)), m);
}

class registry_env : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path() + u'/';
        ctx.radioenv.set_default();
        ctx.radioenv.qev_datadir = root + QStringLiteral("data/");
        ctx.radioenv.qev_refdir = root + QStringLiteral("ref/");
        ctx.radioenv.tmpdir = root + QStringLiteral("tmp/");
        ctx.radioenv.start_dir = dir.path();  // the code lists live in the start directory
        ctx.radioenv.dbc_verzioszam_qev = shell::qev_program_version;
        ctx.cur_user.jog = 63;
    }
    void TearDown() override { shell::dbc_workspace::instance().close_all(); }
    // The registry's container, opened anew.
    db::database registry_db() const
    {
        return *db::database::open(db::container_path(dir.path() + QStringLiteral("/data"), QStringLiteral("qorqev")));
    }

    temp_dir dir;
    QString root;  // the start directory with a closing '/'
    shell::app_context ctx;
    ui::message_recorder rec;
};

}  // namespace qaltin::testing
