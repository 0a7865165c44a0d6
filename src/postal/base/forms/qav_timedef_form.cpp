/*
 * Shows the dialog that turns ticked weekdays and one start and stop time into interval rows in
 * the caller's list. Each change of a time box goes through adjust(), which has all four values
 * corrected together and writes them back. The set button passes the caller's rows, the times and
 * the ticked day codes to qav_timedef_beallitas, and the dialog closes only when that succeeds.
 * The weekday helpers are free functions that share one order of seven boxes, which ties each box
 * to its entry in qav_weekdays().
 */
#include "postal/base/forms/qav_timedef_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::postal {

qav_two_digit_spin::qav_two_digit_spin(const char* name, int max, int value, QWidget* parent) : QSpinBox(parent)
{
    setObjectName(QLatin1String(name));
    setRange(0, max);
    setValue(value);
    // Without this, typing 17 would first report 1, and adjust() would correct the other boxes to
    // a half-typed hour.
    setKeyboardTracking(false);
    setAlignment(Qt::AlignRight);
}

// Pads to two digits: 7 is shown as "07", 17 as "17".
QString qav_two_digit_spin::textFromValue(int value) const
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

void qav_two_digit_spin::focusInEvent(QFocusEvent* e)
{
    QSpinBox::focusInEvent(e);
    // Selecting waits for the next turn of the event loop, because a mouse press that gives the
    // focus would place the cursor afterwards and clear the selection.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

qav_timedef::qav_timedef(QList<qav_idokoz_row>* rows, QWidget* parent) : QDialog(parent), rows_(rows)
{
    setObjectName(QStringLiteral("w_def_idoszak"));
    setModal(true);
    // No close box: the dialog is left through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Időszak/Nyitvatartási idő megadása"));
    auto* layout = new QHBoxLayout(this);

    layout->addWidget(qav_weekday_group(this, cb_nap_));

    auto* right = new QVBoxLayout();
    auto* limits = new QGroupBox(QStringLiteral("  Időszak határértékei  "), this);
    auto* grid = new QGridLayout(limits);
    tb_start_oo_ = new qav_two_digit_spin("tb_start_oo", 23, 8, limits);
    tb_start_pp_ = new qav_two_digit_spin("tb_start_pp", 59, 0, limits);
    // The stop hour goes up to 24, so an interval can end at midnight; the start hour ends at 23.
    // The dialog opens at 08:00 to 17:00.
    tb_stop_oo_ = new qav_two_digit_spin("tb_stop_oo", 24, 17, limits);
    tb_stop_pp_ = new qav_two_digit_spin("tb_stop_pp", 59, 0, limits);
    grid->addWidget(new QLabel(QStringLiteral("óra") + QString(10, u' ') + QStringLiteral("perc"), limits), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral(" Kezdete "), limits), 1, 0);
    grid->addWidget(tb_start_oo_, 1, 1);
    grid->addWidget(tb_start_pp_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("óra") + QString(10, u' ') + QStringLiteral("perc"), limits), 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral(" Befejezése "), limits), 3, 0);
    grid->addWidget(tb_stop_oo_, 3, 1);
    grid->addWidget(tb_stop_pp_, 3, 2);
    right->addWidget(limits);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout();
    auto* pb_ok = new QPushButton(QStringLiteral("Beállítás"), this);
    pb_ok->setObjectName(QStringLiteral("pb_ok"));
    auto* pb_esc = new QPushButton(this);
    pb_esc->setObjectName(QStringLiteral("pb_esc"));
    pb_esc->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    pb_ok->setAutoDefault(false);
    pb_esc->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(pb_ok);
    buttons->addWidget(pb_esc);
    right->addLayout(buttons);
    layout->addLayout(right);

    // Connected only after the boxes have their opening values, so building the dialog does not
    // run adjust(). The field tells which box changed.
    const auto on = [this](QSpinBox* box, qav_time_field f) {
        connect(box, &QSpinBox::valueChanged, this, [this, f] { adjust(f); });
    };
    on(tb_start_oo_, qav_time_field::start_oo);
    on(tb_start_pp_, qav_time_field::start_pp);
    on(tb_stop_oo_, qav_time_field::stop_oo);
    on(tb_stop_pp_, qav_time_field::stop_pp);
    connect(pb_ok, &QPushButton::clicked, this, [this] { beallitas(); });
    connect(pb_esc, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
}

// The enabled state of the stop minutes is part of the answer, because adjust() passes it to the
// rule and sets it again from the result.
qav_timedef_times qav_timedef::times() const
{
    return {tb_start_oo_->value(), tb_start_pp_->value(), tb_stop_oo_->value(), tb_stop_pp_->value(),
            tb_stop_pp_->isEnabled()};
}

void qav_timedef::adjust(qav_time_field changed)
{
    // setValue below emits valueChanged again. Without this guard the first corrected box would
    // start another round while the others still hold their old values.
    if (adjusting_)
        return;
    adjusting_ = true;
    qav_timedef_times t = times();
    qav_timedef_adjust(t, changed);
    tb_start_oo_->setValue(t.start_oo);
    tb_start_pp_->setValue(t.start_pp);
    tb_stop_oo_->setValue(t.stop_oo);
    tb_stop_pp_->setValue(t.stop_pp);
    tb_stop_pp_->setEnabled(t.stop_pp_enabled);
    adjusting_ = false;
}

// The boxes belong to the group through Qt's parent link and the array only points to them. Index
// and name differ by one: boxes[0] is cb_nap1.
QGroupBox* qav_weekday_group(QWidget* parent, QCheckBox* (&boxes)[7])
{
    auto* days = new QGroupBox(QStringLiteral("Nap(ok) kijelölése"), parent);
    auto* day_boxes = new QVBoxLayout(days);
    for (int i = 0; i < 7; ++i) {
        boxes[i] = new QCheckBox(qav_weekdays()[i].nap, days);
        boxes[i]->setObjectName(QStringLiteral("cb_nap%1").arg(i + 1));
        day_boxes->addWidget(boxes[i]);
    }
    return days;
}

// The codes follow the order of the boxes, not of the clicks: with boxes 0 and 2 ticked, the codes
// of entries 0 and 2. No tick gives an empty list.
QStringList qav_ticked_days(QCheckBox* const (&boxes)[7])
{
    QStringList days;
    for (int i = 0; i < 7; ++i)
        if (boxes[i]->isChecked())
            days << qav_weekdays()[i].code;
    return days;
}

// On a refusal the dialog stays open with its times and ticks, so the clerk can correct them and
// press again. rows_ is passed on even when it is nullptr.
bool qav_timedef::beallitas()
{
    if (!qav_timedef_beallitas(rows_, times(), qav_ticked_days(cb_nap_), &current_))
        return false;
    accept();
    return true;
}

// The dialog object outlives exec(), so the place can still be read after closing. It stays at -1
// if the dialog is left without the set button.
int qav_timedef_run(QList<qav_idokoz_row>* rows, QWidget* parent)
{
    qav_timedef w(rows, parent);
    w.exec();
    return w.current();
}

}  // namespace qaltin::postal
