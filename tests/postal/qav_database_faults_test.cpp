// The postal database opened, and checked before it is opened, while something keeps it from
// being read or changed: another program's lock, a read-only directory, a damaged file. A
// locked or read-only file is told as such in Hungarian with its path, never as damaged and
// never in the engine's English, and is neither repaired nor upgraded; each file stays byte
// for byte as it was. (A lock makes the open wait its busy time first.)

#include "common/database_faults.h"
#include "qav_test_env.h"

#include "postal/base/qav_database.h"

#include "platform/message.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qaltin;
using qaltin::testing::db_fault_case;
using qaltin::testing::db_state;
using qaltin::testing::qav_start_dir;

namespace {

enum class step { open, precheck };

struct fault_row {
    step by;
    db_state before;
    db_fault_case fault;
    const char* says;  // the line naming the file, before its path
};

const char* const locked = "Az adatbázist egy másik program használja (zárolja), most nem olvasható: ";
const char* const writing = "Az adatbázisba egy másik program ír (zárolja), most nem módosítható: ";

const fault_row rows[] = {
    {step::open, db_state::whole, db_fault_case::locked, locked},
    {step::open, db_state::table_missing, db_fault_case::write_locked, writing},
    {step::open, db_state::older_version, db_fault_case::read_only, "Az adatbázis csak olvasható, nem módosítható: "},
    {step::open, db_state::whole, db_fault_case::damaged, "Az adatbázis sérült vagy nem adatbázis: "},
    {step::precheck, db_state::whole, db_fault_case::locked, locked},
    {step::precheck, db_state::older_version, db_fault_case::write_locked, writing},
};

std::string row_name(const ::testing::TestParamInfo<fault_row>& info)
{
    const fault_row& r = info.param;
    return std::string(r.by == step::open ? "open_" : "precheck_") + qaltin::testing::db_state_name(r.before) + "_"
           + qaltin::testing::db_fault_name(r.fault);
}

class qav_database_faults : public ::testing::TestWithParam<fault_row> {};

TEST_P(qav_database_faults, are_told_in_hungarian_and_leave_the_file_as_it_was)
{
    const fault_row& r = GetParam();
    qav_start_dir s;
    const QString file = s.qav_file();
    {
        ui::message_recorder quiet;
        ASSERT_GT(postal::qav_dbc_open(s.env, QString()), 0);
    }
    ASSERT_NO_FATAL_FAILURE(qaltin::testing::prepare_fault_case(postal::qav_family(), file, r.before, r.fault));
    const QByteArray bytes = qaltin::testing::read_file(file);
    ASSERT_FALSE(bytes.isEmpty());

    int answer = 0;
    ui::message_recorder rec(ui::id_yes);  // an upgrade would be agreed to
    {
        const qaltin::testing::db_fault_on fault(r.fault, file);
        if (!fault.why().empty())
            GTEST_SKIP() << fault.why();
        answer = r.by == step::open ? postal::qav_dbc_open(s.env, QString()) : postal::dbc_qav_precheck_version(&s.env);
        qav_start_dir::reset_workspace();
    }
    EXPECT_LT(answer, 0);
    qaltin::testing::expect_one_box_naming(rec, r.fault, r.says, file);
    EXPECT_EQ(qaltin::testing::read_file(file), bytes);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
}

INSTANTIATE_TEST_SUITE_P(opened, qav_database_faults, ::testing::ValuesIn(rows), row_name);

}  // namespace
