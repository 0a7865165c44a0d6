/*
 * Checks a map label that draws itself on a form and must give back the background when it moves.
 * The tests grab pictures of a small coloured form before, during and after, and compare them
 * pixel by pixel inside the label's box. The rest covers default texts, cutting at the form's edge
 * and boxes too small to be drawn.
 */
#include "siblings/forms/mappoz_felirat_old.h"

#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qaltin::siblings;

namespace {

struct holder_form {
    QWidget form;
    holder_form()
    {
        form.resize(240, 120);
        QPalette p = form.palette();
        p.setColor(QPalette::Window, QColor(30, 90, 160));
        p.setColor(QPalette::WindowText, QColor(255, 255, 0));
        form.setPalette(p);
        form.setAutoFillBackground(true);
        form.show();
    }
    QImage picture() { return form.grab().toImage(); }
};

// QRect's right and bottom are the last pixels inside, hence the <= in both loops. r must lie
// within both images.
bool same_in(const QImage& a, const QImage& b, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

}  // namespace

TEST(mappoz_felirat_old, a_move_gives_the_old_place_back_as_the_background_was)
{
    holder_form h;
    const QImage background = h.picture();
    mappoz_felirat_old label(&h.form, QStringLiteral("Kocsi 12"), 60, 40);
    const QRect old_box = label.geometry();
    // The box starts 3 pixels left of and 7 above the given point: 60 - 3 = 57, 40 - 7 = 33.
    EXPECT_EQ(old_box.topLeft(), QPoint(57, 33)) << "the plus sign sits on the point";
    const QImage drawn = h.picture();
    EXPECT_FALSE(same_in(drawn, background, old_box)) << "the label is drawn";

    label.move_to(150, 90);
    const QImage moved = h.picture();
    EXPECT_TRUE(same_in(moved, background, old_box)) << "the old place is the background again";
    EXPECT_FALSE(same_in(moved, background, label.geometry()));
    EXPECT_EQ(label.currentx(), 150);
}

TEST(mappoz_felirat_old, texts_clipping_and_boxes_too_small_to_draw)
{
    holder_form h;
    mappoz_felirat_old plain(&h.form);
    EXPECT_EQ(plain.felirat(), QStringLiteral("Üres"));
    EXPECT_EQ(plain.geometry().topLeft(), QPoint(0, 0));
    EXPECT_TRUE(plain.drawn());
    mappoz_felirat_old empty(&h.form, QString(), 40, 40);
    EXPECT_EQ(empty.felirat(), QStringLiteral("Üres felirat"));

    // Past the right edge the box is cut at the form's edge.
    mappoz_felirat_old right(&h.form, QStringLiteral("Hosszú felirat a szélen"), 230, 50);
    EXPECT_TRUE(right.drawn());
    EXPECT_EQ(right.geometry().right(), h.form.width() - 1);
    // One pixel left inside the form: not drawn, and drawn again once moved inside.
    mappoz_felirat_old edge(&h.form, QStringLiteral("X"), 3, 7);
    // On the form 240 wide the box starts at 242 - 3 = 239, the last column. The next move also
    // puts its top at 126 - 7 = 119, the last row.
    edge.move_to(h.form.width() + 2, 50);
    EXPECT_FALSE(edge.drawn());
    edge.move_to(h.form.width() + 2, h.form.height() + 6);
    EXPECT_FALSE(edge.drawn());
    edge.move_to(100, 60);
    EXPECT_TRUE(edge.drawn());
}
