// The widget interaction the program installs at start: message boxes with the platform's
// buttons and answers, timed boxes that close by themselves, and the status window.

#include "platform/ui/widget_interaction.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace qaltin::ui {
namespace {

// Presses the box's button with the text once the box is up.
void press_later(const QString& button_text)
{
    QTimer::singleShot(50, [button_text] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == button_text)
                        b->click();
    });
}

TEST(widget_interaction, boxes_answer_the_pressed_button_and_a_timed_box_closes_itself)
{
    widget_interaction widgets;
    press_later(QStringLiteral("Igen"));
    EXPECT_EQ(widgets.message({QStringLiteral("Mentsem?"), msg_question, QStringLiteral("Kérdés"), 0}), id_yes);
    press_later(QStringLiteral("Nem"));
    EXPECT_EQ(widgets.message({QStringLiteral("Mentsem?"), msg_question, QStringLiteral("Kérdés"), 0}), id_no);
    press_later(QStringLiteral("OK"));
    EXPECT_EQ(widgets.message({QStringLiteral("Kész."), msg_info, QStringLiteral("Üzenet"), 0}), id_ok);
    EXPECT_EQ(widgets.message({QStringLiteral("Mentsem?"), msg_question, QStringLiteral("Kérdés"), 100}), id_timeout);
}

TEST(widget_interaction, the_status_window_shows_the_text_and_closes_after_its_time)
{
    widget_interaction widgets;
    widgets.status(QStringLiteral("Rekord rögzítve"), 100, false, true);
    QPointer<QLabel> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<QLabel*>(w); l && l->text() == QStringLiteral("Rekord rögzítve"))
            shown = l;
    ASSERT_FALSE(shown.isNull());
    QApplication::processEvents();
    // Closed (and deleted with its close) once its time is up.
    EXPECT_TRUE(shown.isNull() || !shown->isVisible());
}

}  // namespace
}  // namespace qaltin::ui
