// The main window comes back where the user left it, but always within the screen's available
// area: a place kept on a larger screen, or below and right of the screen, is moved and shrunk
// onto it, and the same start twice gives the same place.

#include "platform/ui/form_host.h"
#include "shell/forms/main_window.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace qaltin;

namespace {

std::string text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The window shown as at a start, with what the last run kept.
std::unique_ptr<shell::main_window> started()
{
    auto win = std::make_unique<shell::main_window>(nullptr);
    win->show_as_left();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    QApplication::processEvents();
    return win;
}

}  // namespace

TEST(MainWindowPlace, AKeptPlaceOffTheScreenComesBackOnIt)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(room.size(), QSize(1366, 768));
    struct row {
        const char* name;
        QRect left;  // where the last run left the window
    };
    const row rows[] = {
        {"larger than the screen", QRect(0, 20, 1280, 800)},
        {"20 px lower, as large as the screen", QRect(0, 20, 1366, 768)},
        {"beyond the right and lower edges", QRect(900, 600, 800, 500)},
        {"above and left of the screen", QRect(-300, -200, 700, 500)},
        {"inside, kept as it was", QRect(100, 80, 800, 500)},
    };
    const QString before = ui::window_memory_file();
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QTemporaryDir dir;
        ui::set_window_memory_file(dir.filePath(QStringLiteral("ablakok.ini")));
        {
            shell::main_window last(nullptr);
            last.setGeometry(r.left);
            ui::remember(last.objectName(), QStringLiteral("allapot"), last.saveGeometry());
        }
        QRect first;
        {
            const auto win = started();
            first = win->frameGeometry();
            EXPECT_TRUE(room.contains(first)) << text(first) << " on " << text(room);
            if (room.contains(r.left)) {
                EXPECT_EQ(win->geometry(), r.left);
            }
        }
        const auto again = started();
        EXPECT_EQ(again->frameGeometry(), first) << "the same start twice, the same place";
    }
    ui::set_window_memory_file(before);
}
