// Entry point of the form tests: a QApplication on the offscreen platform, so widget tests
// run without a display, with the widget implementations of messages, progress and printing
// that the program installs at start; then every GoogleTest test. A printed sheet with a cell
// whose text does not fit fails the test that printed it. The windows' places and sizes are
// remembered in a file of the run's own, and every setting is the run's own, never the user's.

#include "common/own_settings.h"
#include "common/sanitizer_options.h"
#include "platform/report/forms/render.h"
#include "platform/ui/form_host.h"
#include "platform/ui/widget_interaction.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qaltin::testing::pass_sanitizer_options();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const qaltin::testing::own_settings settings;
    const qaltin::testing::own_start_directory start;
    QApplication app(argc, argv);
    qaltin::ui::install_widget_interaction();
    qaltin::report::refuse_unfit_cells(true);
    const QTemporaryDir memory(qaltin::testing::run_directory_template(QStringLiteral("qaltin-windows")));
    qaltin::ui::set_window_memory_file(memory.filePath(QStringLiteral("ablakok.ini")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
