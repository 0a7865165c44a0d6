// The map window's picture: one painter draws a redraw's lines, and a pen changed between two
// lines draws the second with the new pen, as when the picture was read between them.

#include "maps/map_canvas.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace qaltin::maps;

TEST(image_canvas, every_change_of_the_pen_between_two_lines_draws_the_second_with_the_new_one)
{
    const map_pen first{QColor(255, 0, 0), 1};
    // Each case but the last differs from the first pen in one property, so a change that goes
    // unnoticed points to that property. The last changes nothing.
    const struct {
        const char* change;
        map_pen second;
    } cases[] = {
        {"colour", {QColor(0, 0, 255), 1}},
        {"width", {QColor(255, 0, 0), 4}},
        {"dots", {QColor(255, 0, 0), 1, pen_style::dotted}},
        {"xor", {QColor(255, 0, 0), 1, pen_style::solid, draw_mode::xor_pen}},
        {"none", first},
    };
    for (const auto& c : cases) {
        // Run with updates held back as well, since the pen must be followed in both states.
        for (const bool locked : {false, true}) {
            const auto draw = [&](image_canvas& canvas, bool read_between) {
                canvas.lock_updates(locked);
                canvas.pen = first;
                canvas.line({10, 10}, {90, 10});
                canvas.line({10, 10}, {10, 90});
                // Reading the picture here gives the reference to compare with: the second pen is
                // set on a canvas whose first lines are already finished.
                if (read_between)
                    (void)canvas.image();
                canvas.pen = c.second;
                canvas.line({20, 12}, {90, 80});
                // An xor pen shows its difference where it crosses something drawn, so this line
                // covers the first one from end to end.
                canvas.line({5, 10}, {95, 10});  // over the first pen's line
                canvas.lock_updates(false);
            };
            image_canvas one_painter(QSize(100, 100)), read_between(QSize(100, 100)), first_alone(QSize(100, 100));
            draw(one_painter, false);
            draw(read_between, true);
            EXPECT_EQ(one_painter.image(), read_between.image()) << c.change << (locked ? " locked" : "");
            // Guards against a false match: if the second lines were missing from both pictures,
            // these would be equal, but then also equal to this one.
            first_alone.pen = first;
            first_alone.line({10, 10}, {90, 10});
            first_alone.line({10, 10}, {10, 90});
            EXPECT_NE(one_painter.image(), first_alone.image()) << c.change;
        }
    }
}

TEST(image_canvas, the_picture_read_between_drawings_is_whole_and_drawing_goes_on_after_it)
{
    image_canvas canvas(QSize(50, 50));
    int shown = 0;
    canvas.changed = [&] { ++shown; };
    canvas.pen = map_pen{QColor(0, 0, 0), 1};
    canvas.lock_updates(true);
    canvas.line({0, 25}, {49, 25});
    EXPECT_EQ(shown, 0);
    // Reading works while updates are locked: the line is in the picture although changed has not
    // been called.
    EXPECT_EQ(canvas.image().pixelColor(25, 25), QColor(Qt::black));
    canvas.line({25, 0}, {25, 49});
    canvas.lock_updates(false);
    // Two lines drawn under the lock give a single notice, sent when it is lifted.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(canvas.image().pixelColor(25, 10), QColor(Qt::black));
    canvas.clear();
    EXPECT_EQ(canvas.image().pixelColor(25, 10), QColor(Qt::white));
    canvas.line({0, 10}, {49, 10});
    EXPECT_EQ(shown, 3);  // cleared and drawn, each shown at once
    EXPECT_EQ(canvas.image().pixelColor(30, 10), QColor(Qt::black));
}
