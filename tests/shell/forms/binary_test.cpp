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
        ASSERT_TRUE(env.save_qav_wizard_onoff().ok());
    }
    // Alt+F opens "Fájl", l is the hot letter of "Kilépés a programból". Each step waits for
    // the window it needs: the main window, then the popup of the menu (a window of its own
    // of the program without a name); a loaded machine may miss the first Alt+F, so it is
    // pressed again until the popup shows. A guard ends a program that does not quit.
    const QString script = QStringLiteral(
        "unset QT_QPA_PLATFORM\n"
        "\"$0\" & pid=$!\n"
        "( sleep 90; kill $pid 2>/dev/null ) & guard=$!\n"
        "win=$(timeout 60 xdotool search --sync --onlyvisible --name '^Qaltin program' | head -n 1)\n"
        "for try in 1 2 3 4 5; do\n"
        "  xdotool windowfocus --sync \"$win\" 2>/dev/null\n"
        "  xdotool key --window \"$win\" alt+f\n"
        "  menu=$(timeout 10 xdotool search --sync --all --onlyvisible --pid $pid --name '^$' | head -n 1)\n"
        "  [ -n \"$menu\" ] && break\n"
        "done\n"
        "xdotool key l\n"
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
