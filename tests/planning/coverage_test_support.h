#pragma once
// A running program's environment in a fresh start directory, with the work, saved-
// calculation and reference directories of the coverage calculation.

#include "common/test_support.h"
#include "shell/app_context.h"

#include <QDir>

#include <gtest/gtest.h>

namespace qaltin::planning::coverage {

struct coverage_environment {
    qaltin::testing::temp_dir start;
    shell::app_context ctx;
    coverage_environment()
    {
        ctx.radioenv.start_dir = start.path();
        ctx.cur_user.jog = 63;  // the running program's user has every right
        ctx.radioenv.tmpdir = QStringLiteral(".\\tmp\\");
        ctx.radioenv.mehdir = QStringLiteral(".\\meh\\");
        ctx.radioenv.refdir = QStringLiteral(".\\ref\\");
        for (const char* d : {"tmp", "meh", "ref"})
            EXPECT_TRUE(QDir(start.path()).mkpath(QLatin1String(d)));
    }
    QString dir(const char* name) const { return start.file(QLatin1String(name)); }
};

}  // namespace qaltin::planning::coverage
