#pragma once
// A running context of its own for the printing and channel-name tests: the registry,
// reference and work directories under a temporary start directory, every right, and a
// clean workspace of containers and aliases afterwards.

#include "common/test_support.h"
#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/qev_database.h"

#include "platform/db/alias_registry.h"
#include "platform/ui/message.h"

#include <gtest/gtest.h>

namespace qaltin::testing {

class report_env : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = dir.path() + u'/';
        ctx.radioenv.set_default();
        ctx.radioenv.qev_datadir = root + QStringLiteral("data/");
        ctx.radioenv.qev_refdir = root + QStringLiteral("ref/");
        ctx.radioenv.tmpdir = root + QStringLiteral("tmp/");
        ctx.radioenv.start_dir = dir.path();  // the code lists live in the start directory
        ctx.radioenv.dbc_verzioszam_qev = shell::qev_program_version;
        ctx.cur_user.jog = 63;
    }
    void TearDown() override
    {
        shell::dbc_workspace::instance().close_all();
        db::alias_registry::instance().close_all();
    }

    temp_dir dir;
    shell::app_context ctx;
    ui::message_recorder rec;
};

}  // namespace qaltin::testing
