// The widget interaction the program installs at start: message boxes with the platform's
// buttons and answers, timed boxes that close by themselves, and the status window.

#include "platform/ui/widget_interaction.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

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

QLabel* status_label()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(status_window_name))
            return qobject_cast<QLabel*>(w);
    return nullptr;
}

// Lets the event loop sleep as the program's does between a person's actions.
void wait_idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Records the paint events of a window: the clock's time and, for the tip, its text then.
class paint_recorder : public QObject {
public:
    explicit paint_recorder(const qint64& clock) : clock_(clock) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            times.append(clock_);
            if (auto* label = qobject_cast<QLabel*>(watched))
                texts.append(label->text());
        }
        return false;
    }
    QList<qint64> times;
    QStringList texts;

private:
    const qint64& clock_;
};

// A run that holds the event loop for five seconds of its clock and sets its progress every
// tenth of a second, while the window under the tip has something to redraw at each step.
TEST(widget_interaction, a_long_run_s_status_is_painted_as_it_is_set_and_the_windows_under_it_a_few_times_a_second)
{
    widget_interaction widgets;
    qint64 clock = 0;
    set_status_clock([&clock] { return clock; });
    QWidget under;
    under.resize(200, 100);
    under.show();
    QApplication::processEvents();
    paint_recorder under_paints(clock);
    under.installEventFilter(&under_paints);

    std::unique_ptr<paint_recorder> tip_paints;
    const int steps = 50;
    for (int i = 0; i < steps; ++i) {
        clock += 100;
        under.update();
        const QString text = QStringLiteral("Felolvasva: %1 %").arg(i * 2);
        widgets.status(text, 0, false, false);
        if (!tip_paints) {
            tip_paints = std::make_unique<paint_recorder>(clock);
            QLabel* tip = status_label();
            ASSERT_NE(tip, nullptr);
            tip->installEventFilter(tip_paints.get());
            tip->repaint();  // the first text's paint, which came before the recorder
        }
        // Painted before the run takes its next step, with the text it was given.
        ASSERT_FALSE(tip_paints->texts.isEmpty()) << i;
        EXPECT_EQ(tip_paints->texts.last(), text);
        EXPECT_EQ(tip_paints->times.last(), clock);
    }
    // Once a second at the least: every step's text was painted.
    EXPECT_GE(tip_paints->times.size(), steps);
    // The window under it is redrawn a few times a second of the run, not at every step.
    ASSERT_FALSE(under_paints.times.isEmpty());
    EXPECT_LE(under_paints.times.size(), steps * 100 / status_paint_interval_ms + 1);
    qint64 before = 0;
    for (qint64 t : under_paints.times) {
        EXPECT_LE(t - before, status_paint_interval_ms + 100);
        before = t;
    }
    EXPECT_LE(clock - before, status_paint_interval_ms + 100);
    widgets.clear_status();
    set_status_clock(nullptr);
}

// Records the regions a window paints.
class region_recorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

// A run that holds the event loop sets one tip after another, and at last clears it: one tip
// is on the screen, with the latest text, and what an earlier, wider tip covered beside it (or
// the cleared tip covered) is painted again in the window under it before the run goes on.
TEST(widget_interaction, a_new_tip_replaces_the_one_shown_and_what_it_no_longer_covers_is_painted)
{
    widget_interaction widgets;
    qint64 clock = 0;  // the run's steps come at once: the pace lets no queued paint run
    set_status_clock([&clock] { return clock; });
    QWidget under;
    under.setGeometry(QGuiApplication::primaryScreen()->geometry());
    under.show();
    QApplication::processEvents();
    region_recorder paints;
    under.installEventFilter(&paints);

    const auto tips_shown = [] {
        QList<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() == Qt::ToolTip)
                shown.append(w);
        return shown;
    };
    const auto in_under = [&under](const QRegion& global) { return global.translated(-under.mapToGlobal(QPoint(0, 0))); };
    const QStringList texts = {QStringLiteral("Már létező xml fájl név került megadásra, a meglévő felülíródik!"),
                               QStringLiteral("Adatbázis nyitása ..."), QStringLiteral("Hálózatok átírása XML állományba ...")};
    QRect before;
    int uncovered = 0;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        paints.painted = QRegion();
        widgets.status(text, 0, false, false);
        const QList<QWidget*> shown = tips_shown();
        ASSERT_EQ(shown.size(), 1) << "one tip on the screen";
        auto* tip = qobject_cast<QLabel*>(shown.constFirst());
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->text(), text);
        const QRegion left = QRegion(before).subtracted(QRegion(tip->geometry()));
        uncovered += left.isEmpty() ? 0 : 1;
        EXPECT_EQ(paints.painted.intersected(in_under(left)), in_under(left)) << "the earlier tip's place beside the new one";
        before = tip->geometry();
    }
    EXPECT_GE(uncovered, 1) << "a narrower tip came after a wider one";
    paints.painted = QRegion();
    widgets.clear_status();
    EXPECT_TRUE(tips_shown().isEmpty());
    EXPECT_EQ(paints.painted.intersected(in_under(QRegion(before))), in_under(QRegion(before))) << "the cleared tip's place";
    set_status_clock(nullptr);
}

// A text without a time stays while its run works and goes once the program waits for the
// user again; a timed text that came before it does not take it away.
TEST(widget_interaction, a_status_without_a_time_goes_after_its_run_and_an_earlier_time_does_not_close_it)
{
    widget_interaction widgets;
    widgets.status(QStringLiteral("Rekord rögzítve"), 50, false, false);
    widgets.status(QStringLiteral("Számítási hiba 3"), 0, false, false);
    QLabel* tip = status_label();
    ASSERT_NE(tip, nullptr);
    QApplication::processEvents();  // the run's own polls
    EXPECT_TRUE(tip->isVisible());
    // Idle past the earlier text's time: the later one is still there to be read.
    wait_idle(200);
    tip = status_label();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), QStringLiteral("Számítási hiba 3"));
    wait_idle(status_linger_ms + 300);
    tip = status_label();
    EXPECT_TRUE(!tip || !tip->isVisible());
}

// The program installs its interaction at start (as the test's main does): every window
// shows the program's icon, not the toolkit's.
TEST(widget_interaction, every_window_shows_the_program_s_icon)
{
    const QImage own = program_icon().pixmap(32, 32).toImage();
    ASSERT_FALSE(own.isNull());
    QDialog dialog;
    QMessageBox box;
    QMainWindow main;
    QMdiArea area;
    QMdiSubWindow* sub = area.addSubWindow(new QWidget);
    for (QWidget* w : std::initializer_list<QWidget*>{&dialog, &box, &main, sub})
        EXPECT_EQ(w->windowIcon().pixmap(32, 32).toImage(), own) << w->metaObject()->className();
}

}  // namespace
}  // namespace qaltin::ui
