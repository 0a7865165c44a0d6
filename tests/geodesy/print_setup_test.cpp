// The output codes of the datasheet print setup.

#include "geodesy/print_setup.h"

#include <gtest/gtest.h>

namespace qaltin::geodesy {
namespace {

TEST(print_setup, output_codes)
{
    qevkoord_print_setup p;
    p.setup_kimenet(2);
    EXPECT_EQ(p.kimenet, report_output::printer);
    p.setup_kimenet(3);
    EXPECT_EQ(p.kimenet, report_output::printer_with_dialog);
    p.setup_kimenet();  // keeps the code
    EXPECT_EQ(p.kimenetkod, 3);
    EXPECT_EQ(p.kimenet, report_output::printer_with_dialog);
    p.setup_kimenet(7);
    EXPECT_EQ(p.kimenet, report_output::preview);
}

}  // namespace
}  // namespace qaltin::geodesy
