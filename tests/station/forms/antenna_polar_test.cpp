// The polar diagram's window over the work table, following its slot (the geometry:
// ../antenna_polar_test.cpp).

#include "antenna_fixture.h"

#include "station/antenna/forms/polar_diagram.h"

using namespace antenna_testing;

// Puts four points in the horizontal slot, opens the diagram, then empties the slot and closes the
// diagram again by the same toggle.
TEST_F(AntennaRegister, DiagramFollowsItsSlot)
{
    reg().add_rows(slot_hor, {{0, 0}, {90, 10}, {180, 20}, {270, 10}});
    form->refresh();
    form->toggle_diagram(slot_hor);
    qupla_grafview_antdiagram* d = form->diagram(slot_hor);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Vízszintes sík"));
    EXPECT_EQ(d->irkarid(), -3);
    EXPECT_EQ(d->pairs()->size(), 4);
    reg().clear_slot(slot_hor);
    form->refresh();
    // The window stays open over the emptied slot: its id falls from -3 to 0.
    EXPECT_EQ(d->irkarid(), 0);
    EXPECT_TRUE(d->geometry_now().empty);
    form->toggle_diagram(slot_hor);
    EXPECT_EQ(form->diagram(slot_hor), nullptr);
}
