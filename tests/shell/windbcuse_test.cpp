// The database registry: windows sharing one postal container, rows reused and grown, and
// the error codes.

#include "shell/windbcuse.h"

#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;

namespace {

// Gives each test an empty registry and one existing container in a temporary directory. The
// registry is program-wide and merely referenced here, so rows left by one test would shift the
// row numbers the next one expects; that is why it is reset both before and after.
struct windbcuse_registry : ::testing::Test {
    qaltin::testing::temp_dir dir;
    ui::message_recorder rec;
    windbcuse& reg = owindbcuse();
    QString container;  // as the postal windows name it: directory + name + ".DBC"
    // The path of the database file that really stands behind the container name.
    QString storage;

    void SetUp() override
    {
        reg.reset();
        container = dir.file(QStringLiteral("quva_qav.DBC"));
        storage = db::container_path(dir.path(), QStringLiteral("quva_qav"));
        // Opening creates the file. The handle ends with SetUp, so a test begins with the
        // container present but not held open.
        auto made = db::database::open(storage);
        ASSERT_TRUE(made.ok());
    }
    // Runs before the members are destroyed, so the registry is emptied while the temporary
    // directory still exists.
    void TearDown() override { reg.reset(); }

    // Whether this run holds the container's connection open.
    bool container_open() const
    {
        // A fresh handle joins an open connection; with none, opening counts one more.
        const int before = db::database::open_connection_count();
        // The handle lives until the return, so the count includes it. With one connection already
        // open to the container the count stays 1 and the answer is true; with none it goes from 0
        // to 1 and the answer is false. The probe's handle is then dropped again.
        auto h = db::database::open(storage, db::database::mode::existing);
        return h.ok() && db::database::open_connection_count() == before;
    }
};

}  // namespace

TEST_F(windbcuse_registry, windows_share_one_connection_until_the_last_closes)
{
    ASSERT_FALSE(container_open());
    // The prefix is QString(""), empty but not null. A null prefix counts as a missing parameter
    // and is refused with -113, as the error code cases show. The answer is the row that the
    // window and container pair occupies.
    EXPECT_EQ(reg.dbc_open(QStringLiteral("qav_ceg_list"), container, QString("")), 1);
    EXPECT_TRUE(container_open());
    const int connections = db::database::open_connection_count();
    EXPECT_EQ(reg.dbc_open(QStringLiteral("qav_irszam_list"), container, QString("")), 2);
    EXPECT_EQ(db::database::open_connection_count(), connections);  // shared, not opened again

    // The same window again: its row, one registration.
    EXPECT_EQ(reg.dbc_open(QStringLiteral("qav_ceg_list"), container, QString("")), 1);
    // One full name is split into separate columns: the directory, the file name with its
    // extension, and the bare name without it.
    EXPECT_EQ(reg.cell(1, windbcuse::awdu_col_dbcfullname), dir.file(QStringLiteral("quva_qav.DBC")));
    EXPECT_EQ(reg.cell(1, windbcuse::awdu_col_dbcjustpath), dir.path());
    EXPECT_EQ(reg.cell(1, windbcuse::awdu_col_dbcjustfname), QStringLiteral("quva_qav.DBC"));
    EXPECT_EQ(reg.cell(1, windbcuse::awdu_col_dbcname), QStringLiteral("quva_qav"));

    // Closing answers the number of the row it gave up. The second window's row still refers to
    // the container, so the connection has to survive this close and end with the next one.
    EXPECT_EQ(reg.dbc_close(QStringLiteral("qav_ceg_list"), container), 1);
    EXPECT_TRUE(container_open());
    EXPECT_TRUE(reg.database(container).has_value());
    // Although the window opened the container once more above, the first window's single close
    // was enough, so this one is the last.
    EXPECT_EQ(reg.dbc_close(QStringLiteral("qav_irszam_list"), container), 2);
    EXPECT_FALSE(container_open());
    EXPECT_FALSE(reg.database(container).has_value());
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(windbcuse_registry, rows_are_reused_lowest_first_and_the_array_grows_by_100)
{
    // Rows count from 1, so the highest usable row is 99 at the start and the first 99
    // registrations fit without growth.
    EXPECT_EQ(reg.awdu_maxrow_access(), 99);
    for (int i = 1; i <= 99; ++i)
        ASSERT_EQ(reg.reg_winname_dbcname(QStringLiteral("w%1").arg(i), container), i);
    // The hundredth name finds no free row, so the array grows from 99 to 199 and the name takes
    // the first new row.
    EXPECT_EQ(reg.reg_winname_dbcname(QStringLiteral("w100"), container), 100);
    EXPECT_EQ(reg.awdu_maxrow_access(), 199);
    // Row 100 is taken by the name that caused the growth; the rows after it must start out blank.
    EXPECT_EQ(reg.cell(101, windbcuse::awdu_col_winname), QString());

    reg.dbc_open(QStringLiteral("w3"), container, QString(""));  // row 3 already holds w3
    EXPECT_EQ(reg.dbc_close(QStringLiteral("w3"), container), 3);
    EXPECT_EQ(reg.cell(3, windbcuse::awdu_col_winname), QString());
    // Row 3 is now the lowest blank one and is preferred to row 101, the next never used. Filling
    // a gap leaves the size at 199.
    EXPECT_EQ(reg.reg_winname_dbcname(QStringLiteral("new"), container), 3);
    EXPECT_EQ(reg.awdu_maxrow_access(), 199);
}

// Goes through the refusals of register, open and close. Each has its own negative code, and a
// refusal must change neither the rows nor the connection that another window is using.
TEST_F(windbcuse_registry, error_codes)
{
    const QString missing = dir.file(QStringLiteral("nincs.DBC"));
    const struct {
        const char* what;
        // Stored as a callable so that the call happens inside the loop, after the recorder has
        // been cleared.
        std::function<int()> call;
        int code;
        const char* message;  // part of the message; empty when none is shown
        const char* title;
    } cases[] = {
        {"reg without window", [&] { return reg.reg_winname_dbcname(QString(), container); }, -101,
         "reg_winname_dbcname eljárás helytelen paraméterrel került meghívásra! Jelezze a fejlesztőnek!", "Probléma"},
        {"reg without path", [&] { return reg.reg_winname_dbcname(QStringLiteral("w"), QString()); }, -102,
         "reg_winname_dbcname eljárás helytelen paraméterrel (sRegDbcFullName) került meghívásra! Jelezze a fejlesztőnek!",
         "Probléma"},
        {"open without window", [&] { return reg.dbc_open(QString(), container, QString("")); }, -111,
         "Helytelen paraméter átadás WinDbcUse.sWinName változóban!\r\nKérem jelezze a fejlesztőnek!",
         "Probléma, WinDbcUse.Dbc_Open rutin"},
        {"open without path", [&] { return reg.dbc_open(QStringLiteral("w"), QString(), QString("")); }, -112,
         "Helytelen paraméter átadás WinDbcUse.sDbcName változóban!\r\nKérem jelezze a fejlesztőnek!",
         "Probléma, WinDbcUse.Dbc_Open rutin"},
        {"open without prefix", [&] { return reg.dbc_open(QStringLiteral("w"), container, QString()); }, -113,
         "WinDbcUse.sAliasPrefix", "Probléma, WinDbcUse.Dbc_Open rutin"},
        {"open of a missing container", [&] { return reg.dbc_open(QStringLiteral("w"), missing, QString("")); }, -114,
         "Nem található adatbázis a hivatkozott helyen és néven!\r\nKérem ellenőrizze a környezeti változók "
         "beállításait!\r\nAdatbázis helye és neve: ",
         "Probléma"},
        {"close without window", [&] { return reg.dbc_close(QString(), container); }, -121,
         "Helytelen paraméter átadás WinDbcUse.sWinName változóban!\r\nKérem jelezze a fejlesztőnek!",
         "Probléma, WinDbcUse.Dbc_Close rutin"},
        {"close without path", [&] { return reg.dbc_close(QStringLiteral("w"), QString()); }, -122,
         "Helytelen paraméter átadás WinDbcUse.sDbcName változóban!\r\nKérem jelezze a fejlesztőnek!",
         "Probléma, WinDbcUse.Dbc_Close rutin"},
        {"close of a pair never registered", [&] { return reg.dbc_close(QStringLiteral("other"), container); }, -123,
         "", ""},
    };
    // One window holds the container throughout: no failure may let go of it.
    ASSERT_EQ(reg.dbc_open(QStringLiteral("holder"), container, QString("")), 1);
    // The holder sits in row 1, so a registration wrongly left behind by a failing call would land
    // in row 2, the lowest free one. That is why the loop looks at that row after every case.
    for (const auto& c : cases) {
        rec.clear();
        EXPECT_EQ(c.call(), c.code) << c.what;
        if (*c.message) {
            ASSERT_EQ(rec.messages().size(), 1) << c.what;
            // Only a part is compared, since the message for a missing container goes on with the
            // path and the one for the prefix is given by its variable name alone.
            EXPECT_TRUE(rec.messages()[0].text.contains(QString::fromUtf8(c.message))) << c.what;
            EXPECT_EQ(rec.messages()[0].title, QString::fromUtf8(c.title)) << c.what;
            EXPECT_EQ(rec.messages()[0].code, ui::msg_warning) << c.what;
        } else {
            // Closing a pair that was never registered is reported by its code alone, without a
            // message.
            EXPECT_TRUE(rec.messages().isEmpty()) << c.what;
        }
        EXPECT_EQ(reg.cell(2, windbcuse::awdu_col_winname), QString()) << c.what << ": nothing registered";
        EXPECT_TRUE(container_open()) << c.what;
    }
    rec.clear();
    // The name is passed with blanks around it. The message has to end exactly with the path, so
    // the trailing blank must have been trimmed before the text was put together.
    reg.dbc_open(QStringLiteral("w"), QStringLiteral("  ") + missing + QStringLiteral(" "), QString(""));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.endsWith(u' ' + missing));
}

// The rows belong to the program and not to the object: a window registered through one instance
// is visible through another, and can be closed there, which also releases the connection.
TEST_F(windbcuse_registry, instances_share_the_program_wide_array)
{
    windbcuse other;
    EXPECT_EQ(other.dbc_open(QStringLiteral("qav_wizard"), container, QString("")), 1);
    EXPECT_EQ(reg.cell(1, windbcuse::awdu_col_winname), QStringLiteral("qav_wizard"));
    EXPECT_EQ(reg.dbc_close(QStringLiteral("qav_wizard"), container), 1);
    EXPECT_FALSE(container_open());
}
