// Entry point of the logic tests: a plain QCoreApplication, so they run without a display
// and without the widget library; messages and questions go to the recorder each test
// installs (without one, to the log). The run's settings are its own, never the user's.

#include "common/own_settings.h"
#include "common/sanitizer_options.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qaltin::testing::pass_sanitizer_options();
    const qaltin::testing::own_settings settings;
    const qaltin::testing::own_start_directory start;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
