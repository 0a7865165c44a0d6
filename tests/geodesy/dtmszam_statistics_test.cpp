// The dispatcher called without an operation runs the profile statistics of the running
// program's work directory.

#include "geodesy/dtmszam.h"

#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qaltin;

TEST(dtmszam_statistics, empty_call_reaches_the_profile_statistics)
{
    qaltin::testing::temp_dir dir;
    shell::app_context ctx;
    ctx.radioenv.start_dir = dir.path();
    ctx.radioenv.tmpdir = QStringLiteral(".\\tmp\\");
    ui::message_recorder rec;

    // No profile tables yet: a failure with its text, not an unknown operation.
    const auto missing = geodesy::dtmszam(QString());
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_NE(missing.error, QStringLiteral("Nem értelmezhető művelet DTMSZAM -ben!"));

    // Empty profile tables: nothing to compute, and the run succeeds.
    QDir(dir.path()).mkpath(QStringLiteral("tmp"));
    auto schema = db::catalogue::load(QStringLiteral(":/refdata/schema/work.schema"));
    ASSERT_TRUE(schema.ok());
    auto db = db::database::open(db::directory_tables_path(dir.file(QStringLiteral("tmp"))));
    ASSERT_TRUE(db.ok());
    for (const char* t : {"metszeth", "metszet"})
        ASSERT_TRUE(db->create_table(*schema->table(QLatin1String(t))).ok());
    const auto done = geodesy::dtmszam(QString());
    EXPECT_TRUE(done.ok) << done.error.toStdString();
}
