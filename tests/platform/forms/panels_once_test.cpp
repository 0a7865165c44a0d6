// Line edits and labels whose panels and texts are drawn once and copied show the same pixels
// as ones drawn by Fusion itself: in each state, the first time and from the kept images, on a plain
// background and on one that is not one colour under the box (drawn as ever); a box under a
// style sheet, and a widget of another kind, keep their own style.

#include "platform/ui/panels_once.h"
#include "platform/ui/codelist_combo.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qaltin::ui {
namespace {

// A form of boxes in the states a form shows, on its own background (a gradient when asked).
class form : public QWidget {
public:
    explicit form(bool gradient) : gradient_(gradient)
    {
        auto* rows = new QVBoxLayout(this);
        const std::function<void(QLineEdit*)> states[] = {
            [](QLineEdit*) {},
            [](QLineEdit* e) { e->setText(QStringLiteral("Győri Távközlési Kft.")); },
            [](QLineEdit* e) { e->setReadOnly(true); },
            [](QLineEdit* e) { e->setEnabled(false); },
            [](QLineEdit* e) { e->setFrame(false); },
            [](QLineEdit* e) { e->setLayoutDirection(Qt::RightToLeft); },
            [](QLineEdit* e) {
                QPalette p = e->palette();
                p.setColor(QPalette::Base, QColor(255, 250, 205));
                e->setPalette(p);
            },
        };
        for (const auto& state : states)
            for (const int width : {60, 180}) {
                auto* e = new QLineEdit(this);
                e->setFixedWidth(width);
                state(e);
                boxes.push_back(e);
                rows->addWidget(e);
            }
        const std::function<void(QLabel*)> label_states[] = {
            [](QLabel*) {},
            [](QLabel* l) { l->setAlignment(Qt::AlignRight | Qt::AlignVCenter); },
            [](QLabel* l) { l->setEnabled(false); },
            [](QLabel* l) {
                QFont f = l->font();
                f.setBold(true);
                f.setPointSize(f.pointSize() + 3);
                l->setFont(f);
            },
            [](QLabel* l) {
                QPalette p = l->palette();
                p.setColor(QPalette::WindowText, QColor(160, 20, 20));
                l->setPalette(p);
            },
            [](QLabel* l) { l->setFixedWidth(40); },  // the text runs over its box
            [](QLabel* l) { l->setMargin(3); },       // its text's box is smaller than it
            [](QLabel* l) { l->setText(QStringLiteral("<b>Partnerek</b> és <i>dolgozók</i>")); },
        };
        for (const bool enabled : {true, false})
            for (const bool is_default : {false, true}) {
                auto* b = new QPushButton(QStringLiteral("Relációs info ..."), this);
                b->setEnabled(enabled);
                b->setDefault(is_default);
                buttons.push_back(b);
                rows->addWidget(b);
                auto* t = new QToolButton(this);
                t->setText(QStringLiteral("Mentés"));
                t->setEnabled(enabled);
                t->setCheckable(true);
                t->setChecked(is_default);
                buttons.push_back(t);
                rows->addWidget(t);
            }
        for (const auto& state : label_states) {
            auto* l = new QLabel(QStringLiteral("Érvényességi idő vége: "), this);
            state(l);
            labels.push_back(l);
            rows->addWidget(l);
        }
    }
    std::vector<QLineEdit*> boxes;
    std::vector<QLabel*> labels;
    std::vector<QAbstractButton*> buttons;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (gradient_) {
            QLinearGradient g(0, 0, width(), height());
            g.setColorAt(0, QColor(200, 220, 240));
            g.setColorAt(1, QColor(250, 240, 200));
            p.fillRect(rect(), g);
        } else {
            p.fillRect(rect(), QColor(240, 240, 240));
        }
    }

private:
    bool gradient_;
};

QImage picture_of(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The window's picture with the window in front, so that two windows compared show the same
// focus whether or not the platform activates a window as it is shown.
QImage picture_in_front(QWidget& w)
{
    w.activateWindow();
    (void)QTest::qWaitForWindowActive(&w);
    return picture_of(w);
}

class panels_once : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QString::fromLatin1(QApplication::style()->metaObject()->className()) != u"QFusionStyle") {
            app_style_ = QApplication::style()->name();
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        }
        flash_ = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);  // a focused box's cursor shown alike in every picture
    }
    void TearDown() override
    {
        QApplication::setCursorFlashTime(flash_);
        if (!app_style_.isEmpty())
            QApplication::setStyle(QStyleFactory::create(app_style_));
    }
    QString app_style_;
    int flash_ = 0;
};

TEST_F(panels_once, every_state_shows_the_pixels_fusion_draws)
{
    for (const bool gradient : {false, true}) {
        form drawn(gradient), copied(gradient);
        for (QLineEdit* e : copied.boxes)
            ASSERT_TRUE(draw_panel_once(e));
        for (QLabel* l : copied.labels)
            ASSERT_TRUE(draw_panel_once(l));
        for (QAbstractButton* b : copied.buttons)
            ASSERT_TRUE(draw_panel_once(b));
        for (form* f : {&drawn, &copied}) {
            f->resize(260, 1100);
            f->show();
        }
        const QImage expected = picture_in_front(drawn);
        const long copies = copied_panels();
        EXPECT_EQ(picture_in_front(copied), expected) << "first drawn, gradient " << gradient;
        EXPECT_EQ(picture_in_front(copied), expected) << "copied from the kept images, gradient " << gradient;
        // On one colour every box and every label's plain text set in the whole label is copied
        // (its image drawn the first time), and buttons' panels besides; on a gradient none.
        if (gradient)
            EXPECT_EQ(copied_panels(), copies);
        else
            EXPECT_GT(copied_panels() - copies, 2 * long(copied.boxes.size() + copied.labels.size() - 2));
        // A box that takes the cursor shows its focus frame as Fusion draws it (the cursor
        // itself not blinking meanwhile), each window in front in turn.
        QImage focused[2];
        for (form* f : {&drawn, &copied}) {
            f->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            f->boxes[2]->setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(f->boxes[2]->hasFocus());
            focused[f == &copied] = picture_of(*f);
        }
        EXPECT_EQ(focused[1], focused[0]) << "focused, gradient " << gradient;
        EXPECT_NE(focused[0], expected) << "the focus is seen";
        EXPECT_EQ(copied.boxes[0]->sizeHint(), drawn.boxes[0]->sizeHint());
    }
}

// A code-list box, whose frame and button are drawn once and copied, shows what a plain combo
// box shows in the same states.
TEST_F(panels_once, a_code_list_box_shows_the_pixels_of_a_plain_combo_box)
{
    const std::function<void(QComboBox*)> states[] = {
        [](QComboBox*) {},
        [](QComboBox* c) { c->setCurrentIndex(1); },
        [](QComboBox* c) { c->setEnabled(false); },
        [](QComboBox* c) {
            c->setCurrentIndex(-1);
            c->setPlaceholderText(QStringLiteral("válasszon"));
        },
        [](QComboBox* c) { c->setEditable(false); },
        [](QComboBox* c) { c->setLayoutDirection(Qt::RightToLeft); },
    };
    for (const bool gradient : {false, true}) {
        QWidget plain, ours;
        for (QWidget* w : {&plain, &ours}) {
            auto* rows = new QVBoxLayout(w);
            for (const auto& state : states) {
                QComboBox* c = w == &ours ? new listitemcode_combobox(w) : new QComboBox(w);
                c->setEditable(true);
                c->addItems({QStringLiteral("Állandóhelyű (mikrohullámú összeköttetés)"), QStringLiteral("Műsorszórás")});
                state(c);
                rows->addWidget(c);
            }
            QPalette p = w->palette();
            if (gradient) {
                QLinearGradient g(0, 0, 300, 300);
                g.setColorAt(0, QColor(200, 220, 240));
                g.setColorAt(1, QColor(250, 240, 200));
                p.setBrush(QPalette::Window, g);
            } else {
                p.setColor(QPalette::Window, QColor(240, 240, 240));
            }
            w->setPalette(p);
            w->setAutoFillBackground(true);
            w->resize(320, 300);
            w->show();
        }
        // Both windows behind a third, whether or not the platform activates a window as it is
        // shown: a code list selects its text as it takes the focus, which a plain box does not.
        QWidget in_front;
        in_front.resize(10, 10);
        in_front.show();
        in_front.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&in_front));
        const long copies = copied_panels();
        const QImage expected = picture_of(plain);
        EXPECT_EQ(picture_of(ours), expected) << "first drawn, gradient " << gradient;
        EXPECT_EQ(picture_of(ours), expected) << "copied, gradient " << gradient;
        EXPECT_EQ(copied_panels() - copies, gradient ? 0 : 2 * long(std::size(states)));
    }
}

TEST_F(panels_once, a_box_under_a_style_sheet_and_another_widget_keep_their_own_style)
{
    QLineEdit sheet;
    sheet.setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid red; }"));
    QStyle* own = sheet.style();
    EXPECT_FALSE(draw_panel_once(&sheet));
    EXPECT_EQ(sheet.style(), own);
    EXPECT_FALSE(draw_panel_once(nullptr));
    QComboBox other;
    EXPECT_FALSE(draw_panel_once(&other));
}

}  // namespace
}  // namespace qaltin::ui
