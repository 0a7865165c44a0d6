// The legend window "E->Szín": its labels from the level table (bounds, colour, only the
// levels that are on), their names while there is no table, and the window's kind.

#include "maps/forms/eclr_scx.h"
#include "maps/forms/maps_forms.h"
#include "shell/form_registry.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qaltin::maps;

namespace {

// Shows the legend window over different level tables and compares its six labels with the
// expected texts, visibility and colours, which are matched by index; a second test opens it
// through the form registry. A missing table reaches the window as a null pointer and an empty one
// as an empty list, and both leave the labels' names standing. Colours are read from a grabbed
// picture, so the window has to be exposed first.
struct legend_case {
    const char* why;
    std::optional<QList<eclr_set_row>> table;
    QStringList texts;
    QList<bool> visible;
    QList<QColor> colours;  // empty: the labels keep the window's colour
};

}  // namespace

TEST(EclrScx, TheLabelsShowTheLevelsThatAreOn)
{
    const QStringList names = {"lb1", "lb2", "lb3", "lb4", "lb5", "lb6"};
    const QList<bool> all(6, true);
    // A row is the on flag, the colour, the lower and the upper bound. Red is the colour's low
    // byte, then green, then blue: 255 + 256 * 200 gives (255, 200, 0). Bounds are shown as whole
    // numbers three wide, so 25.4 becomes " 25", and a null one reads as 0.
    const QList<eclr_set_row> levels = {{1, 255, 70, 300},          {1, 255 + 256 * 200, 55, 70}, {0, 256 * 160, 40, 55},
                                        {1, 65536 * 255, 25.4, 40}, {1, 0, 8, 25},                {0, 0, QVariant(), QVariant()}};
    // A null lower bound brings back the names only when it is in the first row; in the last of
    // the six levels it just gives "  0....  0".
    const legend_case cases[] = {
        {"no table", std::nullopt, names, all, {}},
        {"an empty table", QList<eclr_set_row>{}, names, all, {}},
        {"no lower bound in the first row", QList<eclr_set_row>{{1, 255, QVariant(), 300}}, names, all, {}},
        {"six levels",
         levels,
         {" 70....300", " 55.... 70", " 40.... 55", " 25.... 40", "  8.... 25", "  0....  0"},
         {true, true, false, true, true, false},
         {QColor(255, 0, 0), QColor(255, 200, 0), QColor(0, 160, 0), QColor(0, 0, 255), QColor(0, 0, 0), QColor(0, 0, 0)}},
        {"fewer rows than labels: the rest are off",
         QList<eclr_set_row>{{1, 255, 120, 300}},
         {"120....300", "  0....  0", "  0....  0", "  0....  0", "  0....  0", "  0....  0"},
         {true, false, false, false, false, false},
         {QColor(255, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0)}},
    };
    for (const legend_case& c : cases) {
        form_eclr_view w(nullptr, c.table ? &*c.table : nullptr);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w)) << c.why;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("E->Szín"));
        EXPECT_TRUE(w.isModal());
        EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_GE(w.minimumWidth(), 80);
        const QImage shot = w.grab().toImage();
        for (int i = 0; i < 6; ++i) {
            auto* l = w.findChild<QLabel*>(QStringLiteral("lb%1").arg(i + 1));
            ASSERT_NE(l, nullptr) << c.why << i;
            EXPECT_EQ(l->text(), c.texts[i]) << c.why << i;
            EXPECT_EQ(l->isVisible(), c.visible[i]) << c.why << i;
            // A hidden label paints nothing, so its colour in the list only keeps the indexes in
            // step.
            if (!c.colours.isEmpty() && c.visible[i]) {
                // The colour is painted: a pixel at the label's right end, past its text.
                const QPoint at = l->geometry().topRight() + QPoint(-1, l->height() / 2);
                // The label's place is in logical units and the picture in device pixels: at a
                // ratio of 2 the point (60, 10) is read at (120, 20).
                EXPECT_EQ(shot.pixelColor(at * shot.devicePixelRatio()), c.colours[i]) << c.why << i;
            }
            if (c.visible[i])
                EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << c.why << i;
        }
    }
}

TEST(EclrScx, OpensByNameAsAModalWindow)
{
    register_forms();
    QString title;
    // Queued before open, which does not return while the modal window is up. The timer fires in
    // that window's event loop, notes the title and closes it; without the close the test would
    // hang.
    QTimer::singleShot(0, [&title] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            title = w->windowTitle();
            w->close();
        }
    });
    EXPECT_TRUE(qaltin::shell::form_registry::instance().open(QStringLiteral("eclr_scx"), nullptr));
    EXPECT_EQ(title, QStringLiteral("E->Szín"));
}
