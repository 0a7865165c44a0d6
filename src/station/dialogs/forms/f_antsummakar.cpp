/*
 * Shows the dialog that composes two antennas into one pattern and passes the user's choices to
 * its logic object. Antenna choices and the direction option reach the logic at once, the spacing
 * when its box is left, and the turn and power only when the button is pressed, through
 * take_inputs. A successful run refreshes the calling window and leaves this dialog open.
 */
#include "station/dialogs/forms/f_antsummakar.h"

#include "station/exports/forms/dialog_parts.h"
#include "station/registers/forms/register_frame_ui.h"

#include "platform/message.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qaltin::station {

namespace {

// A display-only box: it refuses typing and stays out of the tab order, and show_antennas fills
// it.
QLineEdit* shown_box(QWidget* parent, const QString& name, int chars)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    // Upper-case names of up to 25 characters fit; an id takes its digits.
    const int width = e->fontMetrics().horizontalAdvance(QString(chars, u'N')) + 16;
    e->setMinimumWidth(width);
    // Only the short id box is held to its width; the 25-character name and type boxes may grow
    // with the dialog.
    if (chars < 25)
        e->setMaximumWidth(width);
    return e;
}

number_edit* value_box(QWidget* parent, const QString& name, int places, int decimals, double value)
{
    auto* e = new number_edit(places, decimals, parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->set_value(value);
    // Sized by a sample text, a signed value with three digits and one decimal, with two wide
    // letters as margin.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-999.9MM")));
    return e;
}

}  // namespace

// The caller is passed on to the logic by reference and must outlive the dialog. refresh_caller
// may be empty.
f_antsummakar::f_antsummakar(QWidget* parent, antenna_register& caller, std::function<void()> refresh_caller)
    : QDialog(parent), logic_(caller), refresh_caller_(std::move(refresh_caller))
{
    setObjectName(QStringLiteral("f_antsummakar"));
    setWindowTitle(QStringLiteral("Összetett karakterisztika összeállítása"));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    // Builds the same group for both antennas. The number ends the object names, and which - 1
    // indexes the box arrays.
    for (int which = 1; which <= 2; ++which) {
        const QString n = QString::number(which);
        auto* group = new QGroupBox(which == 1 ? QStringLiteral(" I. fősugárzási irány jellemzői : ")
                                               : QStringLiteral(" II. fősugárzási irány jellemzői : "),
                                    this);
        auto* g = new QGridLayout(group);
        auto* name_label = new clickable_label(QStringLiteral("Antenna név: "), group);
        name_label->setObjectName(QStringLiteral("lb_antnev") + n);
        name_label->setCursor(Qt::PointingHandCursor);
        name_label->setToolTip(QStringLiteral("Antenna választás"));
        // which is captured by value, because the loop variable is gone by the time the label is
        // clicked.
        connect(name_label, &clickable_label::clicked, this, [this, which] { choose(which); });
        antid_[which - 1] = shown_box(group, QStringLiteral("get_antid") + n, 8);
        antnev_[which - 1] = shown_box(group, QStringLiteral("get_antnev") + n, 25);
        anttipus_[which - 1] = shown_box(group, QStringLiteral("get_anttipus") + n, 25);
        g->addWidget(antid_[which - 1], 0, 0);
        g->addWidget(name_label, 0, 1);
        g->addWidget(antnev_[which - 1], 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Antenna típus: "), group), 1, 1);
        g->addWidget(anttipus_[which - 1], 1, 2);
        auto* values = new QHBoxLayout;
        number_edit* irany = value_box(group, QStringLiteral("get_irany") + n, 3, 1, 0);
        number_edit* pant = value_box(group, QStringLiteral("get_pant") + n, 3, 1, 0);
        values->addWidget(new QLabel(which == 1 ? QStringLiteral("Irány : ") : QStringLiteral("Irány: "), group));
        values->addWidget(irany);
        values->addWidget(new QLabel(QStringLiteral("Pant: "), group));
        values->addWidget(pant);
        values->addStretch();
        g->addLayout(values, 2, 1, 1, 2);
        if (which == 1) {
            irany->setEnabled(false);
            pant->setEnabled(false);
        } else {
            // Only antenna II's boxes are kept, for take_inputs to read. The power box starts at
            // 0, which counts as a given 0 dBW; the right-click value -99.9 makes the logic refuse
            // the run.
            irany2_ = irany;
            pant2_ = pant;
            // A right click: no power given.
            pant2_->set_right_click_value(-99.9);
            pant2_->setToolTip(QStringLiteral("Jobb klikk: nincs megadva"));
        }
        root->addWidget(group);
    }

    auto* option = new QGroupBox(this);
    option->setObjectName(QStringLiteral("rb_iranykoz"));
    auto* ol = new QHBoxLayout(option);
    inherited_ = new QRadioButton(QStringLiteral("Öröklődő"), option);
    inherited_->setObjectName(QStringLiteral("rb_iranykoz_1"));
    spaced_ = new QRadioButton(QStringLiteral("Meghatározott: "), option);
    spaced_->setObjectName(QStringLiteral("rb_iranykoz_2"));
    auto* buttons = new QButtonGroup(option);
    buttons->addButton(inherited_, 1);
    buttons->addButton(spaced_, 2);
    // Checking a button from code does not emit idClicked, so the constructor calls option_changed
    // itself at the end.
    inherited_->setChecked(true);
    irkoz_ = value_box(option, QStringLiteral("get_irkoz"), 2, 0, logic_.get_irkoz);
    auto* irkoz_label = new QLabel(QStringLiteral("Irányköz : "), option);
    irkoz_label->setObjectName(QStringLiteral("lb_irkoz"));
    connect(irkoz_, &number_edit::left_box, this, [this] {
        // A hidden box is not in use and an empty one holds no value to judge, so neither raises
        // the range message.
        if (!irkoz_->isVisible() || irkoz_->text().trimmed().isEmpty())
            return;
        // Typing 75 and pressing the button first takes the focus from this box: the message
        // appears, the box returns to the last accepted spacing, and refused_ makes szerkesztes
        // drop that press.
        refused_ = !logic_.set_irkoz(int(irkoz_->value()));
        if (refused_)
            irkoz_->set_value(logic_.get_irkoz);
    });
    connect(buttons, &QButtonGroup::idClicked, this, [this] { option_changed(); });
    ol->addWidget(inherited_);
    ol->addWidget(spaced_);
    ol->addWidget(irkoz_label);
    ol->addWidget(irkoz_);
    ol->addStretch();
    root->addWidget(option);

    auto* pb_szerk = new QPushButton(QStringLiteral("Szerkesztés"), this);
    pb_szerk->setObjectName(QStringLiteral("pb_szerkesztes"));
    connect(pb_szerk, &QPushButton::clicked, this, [this] { szerkesztes(); });
    auto* bar = new QHBoxLayout;
    bar->addWidget(pb_szerk);
    bar->addStretch();
    bar->addWidget(close_picture_button(this));
    root->addLayout(bar);

    // Enter in a box does not press a button.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    // Runs after the widgets exist, since option_changed finds the spacing label among the
    // children, and brings the logic's option and the visible boxes into line.
    option_changed();
    show_antennas();
}

void f_antsummakar::option_changed()
{
    const bool spaced = spaced_->isChecked();
    // These are the values the logic tests: 2 takes the fixed spacing, 1 the directions of the two
    // patterns.
    logic_.rb_iranykoz = spaced ? 2 : 1;
    irkoz_->setVisible(spaced);
    irkoz_->setEnabled(spaced);
    // Found by the object name set in the constructor; the two strings must stay the same, or the
    // label no longer follows the option.
    if (auto* label = findChild<QLabel*>(QStringLiteral("lb_irkoz")))
        label->setVisible(spaced);
}

void f_antsummakar::show_antennas()
{
    for (int which = 1; which <= 2; ++which) {
        antid_[which - 1]->setText(QString::number(logic_.antid(which)));
        antnev_[which - 1]->setText(logic_.shown_name(which));
        anttipus_[which - 1]->setText(logic_.shown_type(which));
    }
}

void f_antsummakar::choose(int which)
{
    // The answer is not needed: after a cancelled choice the records are unchanged and the boxes
    // show the same values again.
    logic_.choose(which);
    show_antennas();
}

void f_antsummakar::take_inputs()
{
    logic_.get_irany2 = irany2_->value();
    logic_.get_pant2 = pant2_->value();
    // The box's own handler skips an empty box, so the spacing is checked again here, but only
    // when the fixed spacing is selected. The fraction is cut off by the conversion to int.
    if (spaced_->isChecked() && !logic_.set_irkoz(int(irkoz_->value())))
        irkoz_->set_value(logic_.get_irkoz);
}

// Answers 0 when the press is dropped, otherwise the logic's code: 1 for success, negative for a
// failure already shown.
int f_antsummakar::szerkesztes()
{
    // A spacing refused as the press took the focus from its box: the press does not count.
    if (refused_) {
        // Cleared at once, so that only this one press is dropped.
        refused_ = false;
        return 0;
    }
    // Must come before the run, which reads the turn, power and spacing from the logic and not
    // from the boxes.
    take_inputs();
    const int r = logic_.szerkesztes();
    if (r >= 1) {
        // Calling an empty std::function would throw, hence the test.
        if (refresh_caller_)
            refresh_caller_();
        ui::bell();
    }
    return r;
}

}  // namespace qaltin::station
