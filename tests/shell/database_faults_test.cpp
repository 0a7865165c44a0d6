// The station registry and the identifier database opened while something keeps them from
// being read or changed: another program's lock (one no reader gets past, or a writer's),
// a read-only directory, a damaged file. A locked or read-only file is told as such in
// Hungarian with its path, never as damaged and never in the engine's English, and is neither
// repaired nor upgraded; a damaged one is told as damaged. Each file stays byte for byte as
// it was. (A lock makes the open wait its busy time first.)

#include "common/database_faults.h"
#include "qev_test_env.h"

#include "shell/qev_database.h"
#include "shell/qub_database.h"

#include "platform/message.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;
using qaltin::testing::db_fault_case;
using qaltin::testing::db_state;
using qaltin::testing::qev_start_dir;

namespace {

enum class kind { registry, identifiers };

struct fault_row {
    kind db;
    db_state before;
    db_fault_case fault;
    const char* says;  // the line naming the file, before its path; nullptr: it opens
};

const char* const locked = "Az adatbázist egy másik program használja (zárolja), most nem olvasható: ";
const char* const writing = "Az adatbázisba egy másik program ír (zárolja), most nem módosítható: ";
const char* const read_only = "Az adatbázis csak olvasható, nem módosítható: ";
const char* const damaged = "Az adatbázis sérült vagy nem adatbázis: ";

const fault_row rows[] = {
    {kind::registry, db_state::whole, db_fault_case::locked, locked},
    {kind::registry, db_state::table_missing, db_fault_case::write_locked, writing},
    {kind::registry, db_state::older_version, db_fault_case::write_locked, writing},
    {kind::registry, db_state::whole, db_fault_case::write_locked, nullptr},  // read while the other writes
    {kind::registry, db_state::table_missing, db_fault_case::read_only, read_only},
    {kind::registry, db_state::older_version, db_fault_case::read_only, read_only},
    {kind::registry, db_state::whole, db_fault_case::read_only, nullptr},
    {kind::registry, db_state::whole, db_fault_case::damaged, damaged},
    {kind::identifiers, db_state::whole, db_fault_case::locked, locked},
    {kind::identifiers, db_state::table_missing, db_fault_case::write_locked, writing},
    {kind::identifiers, db_state::older_version, db_fault_case::read_only, read_only},
    {kind::identifiers, db_state::whole, db_fault_case::damaged, damaged},
};

std::string row_name(const ::testing::TestParamInfo<fault_row>& info)
{
    const fault_row& r = info.param;
    return std::string(r.db == kind::registry ? "registry_" : "identifiers_") + qaltin::testing::db_state_name(r.before) + "_"
           + qaltin::testing::db_fault_name(r.fault);
}

class database_faults : public ::testing::TestWithParam<fault_row> {};

TEST_P(database_faults, are_told_in_hungarian_and_leave_the_file_as_it_was)
{
    const fault_row& r = GetParam();
    qev_start_dir s;
    const dbc_family& family = r.db == kind::registry ? qev_family() : qub_family();
    const auto open = [&] { return r.db == kind::registry ? qev_dbc_open(s.env, QString()) : qub_dbc_open(s.env, QString()); };
    const QString file = r.db == kind::registry ? s.qev_file() : s.qub_file();
    {
        ui::message_recorder quiet;
        ASSERT_GT(open(), 0);
    }
    ASSERT_NO_FATAL_FAILURE(qaltin::testing::prepare_fault_case(family, file, r.before, r.fault));
    const QByteArray bytes = qaltin::testing::read_file(file);
    ASSERT_FALSE(bytes.isEmpty());

    int answer = 0;
    ui::message_recorder rec(ui::id_yes);  // an upgrade would be agreed to
    {
        const qaltin::testing::db_fault_on fault(r.fault, file);
        if (!fault.why().empty())
            GTEST_SKIP() << fault.why();
        answer = open();
        qev_start_dir::reset_workspace();
    }
    if (!r.says) {
        EXPECT_GT(answer, 0);
        EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().first().text.toStdString();
    } else {
        EXPECT_LT(answer, 0);
        qaltin::testing::expect_one_box_naming(rec, r.fault, r.says, file);
    }
    EXPECT_EQ(qaltin::testing::read_file(file), bytes);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
}

INSTANTIATE_TEST_SUITE_P(opened, database_faults, ::testing::ValuesIn(rows), row_name);

}  // namespace
