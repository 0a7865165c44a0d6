// The real program under a virtual X display, driven by keys as a user drives it.

#include "shell/environment.h"

#include "common/test_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qaltin;

TEST(program, quits_through_the_file_menu_with_status_zero)
{
    if (!qaltin::testing::have_program(QStringLiteral("xvfb-run")) || !qaltin::testing::have_program(QStringLiteral("xdotool")))
        GTEST_SKIP() << "xvfb-run and xdotool are needed to drive the real program";
    const QString binary = QStringLiteral(QALTIN_BINARY_DIR "/app/qaltin");
    ASSERT_TRUE(QFileInfo::exists(binary));
    qaltin::testing::temp_dir dir;
    {
        shell::radiokornyezet env;
        env.start_dir = dir.path();
        ASSERT_EQ(env.inic_load(), QStringLiteral("OK"));
        env.qav_wizard_onoff = -1;
        env.save_qav_wizard_onoff();
    }
    // Alt+F opens "Fájl", l is the hot letter of "Kilépés a programból".
    // A loaded machine may be slow to open the menu: the keys are tried again until the
    // program has ended.
    const QString script = QStringLiteral(
        "unset QT_QPA_PLATFORM\n"
        "\"$0\" & pid=$!\n"
        "win=$(xdotool search --sync --name 'Qaltin program' | head -n 1)\n"
        "sleep 1\n"
        "for try in 1 2 3 4 5 6 7 8 9 10; do\n"
        "  kill -0 $pid 2>/dev/null || break\n"
        "  xdotool windowfocus --sync \"$win\" 2>/dev/null\n"
        "  xdotool key --window \"$win\" alt+f\n"
        "  sleep $try\n"
        "  xdotool key l\n"
        "  sleep 1\n"
        "done\n"
        "( sleep 20; kill $pid 2>/dev/null ) & guard=$!\n"
        "wait $pid; status=$?\n"
        "kill $guard 2>/dev/null\n"
        "echo \"exit=$status\"\n");
    QByteArray out;
    const int rc = qaltin::testing::run_program(QStringLiteral("xvfb-run"),
                                        {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
                                         QStringLiteral("sh"), QStringLiteral("-c"), script, binary},
                                        &out, 120000, dir.path());
    EXPECT_EQ(rc, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("exit=0")) << out.toStdString();
    // The start-up made its work tables on the way.
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("tmp/tables.db"))).isFile());
}
