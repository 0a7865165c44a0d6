// The polygon fill by vertical strokes: the strokes of a square and of a triangle's apex
// column, and a polygon too small to fill.

#include "maps/qumpoligon.h"

#include "map_support.h"

#include <gtest/gtest.h>

using namespace qaltin::maps;
using qaltin::maps::testing::recorded_line;
using qaltin::maps::testing::recording_canvas;

TEST(qumpoligon, fewer_than_two_vertices_draw_nothing)
{
    // With no vertex or only one, the call answers -1 before it touches the canvas: no line is
    // recorded and the pen keeps its black.
    recording_canvas c;
    EXPECT_EQ(qumpoligon(c, {}, 255), -1);
    EXPECT_EQ(qumpoligon(c, {{5, 5}}, 255), -1);
    EXPECT_TRUE(c.lines.isEmpty());
    EXPECT_EQ(c.pen.color, QColor(Qt::black));
}

TEST(qumpoligon, a_square_is_filled_column_by_column)
{
    recording_canvas c;
    // The colour number holds red in its lowest byte and green in the next, so 255 + 256 * 128
    // becomes (255, 128, 0).
    EXPECT_EQ(qumpoligon(c, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 255 + 256 * 128), 0);
    EXPECT_EQ(c.pen.color, QColor(255, 128, 0));
    // Both end columns are stroked, so x = 10 to 20 gives 11 lines, not 10.
    ASSERT_EQ(c.lines.size(), 11);
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(c.lines[i].from, QPointF(10 + i, 10));
        EXPECT_EQ(c.lines[i].to, QPointF(10 + i, 20));
    }
}

TEST(qumpoligon, the_apex_of_a_triangle_is_a_dot_then_a_stroke)
{
    recording_canvas c;
    EXPECT_EQ(qumpoligon(c, {{0, 10}, {10, 0}, {20, 10}}, 0), 0);
    // Two edges meet at x = 10, which gives a zero-length stroke before the full one down to the
    // base.
    QList<recorded_line> at_ten;
    for (const auto& l : c.lines)
        if (l.from.x() == 10)
            at_ten.append(l);
    ASSERT_EQ(at_ten.size(), 2);
    EXPECT_EQ(at_ten[0].from, QPointF(10, 0));
    EXPECT_EQ(at_ten[0].to, QPointF(10, 0));
    EXPECT_EQ(at_ten[1].from, QPointF(10, 0));
    EXPECT_EQ(at_ten[1].to, QPointF(10, 10));
    // The bounds may come in either order and count as inside.
    EXPECT_TRUE(between_num(5, 10, 0));
    EXPECT_TRUE(between_num(10, 10, 0));
    EXPECT_FALSE(between_num(10.5, 0, 10));
}
