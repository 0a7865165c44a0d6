#pragma once
// The opening-hours interval dialog `qav_timedef`: weekdays ticked, one start and one stop
// time, and "Beállítás" adds one row per ticked day to the caller's interval rows, in order
// and without overlaps. The caller stores the rows when it saves its element.

#include "postal/base/qav_timedef.h"

#include <QDialog>
#include <QSpinBox>
#include <QStringList>

class QCheckBox;
class QGroupBox;

namespace qaltin::postal {

// A time spinner: two digits with a leading zero, the whole content selected on entry, a
// typed value taken when it is confirmed.
class qav_two_digit_spin : public QSpinBox {
public:
    qav_two_digit_spin(const char* name, int max, int value, QWidget* parent);

protected:
    QString textFromValue(int value) const override;
    void focusInEvent(QFocusEvent* e) override;
};

// The group "Nap(ok) kijelölése" of the seven weekday boxes (`cb_nap1` … `cb_nap7`).
QGroupBox* qav_weekday_group(QWidget* parent, QCheckBox* (&boxes)[7]);
// The codes of the ticked weekday boxes, Monday first.
QStringList qav_ticked_days(QCheckBox* const (&boxes)[7]);

class qav_timedef : public QDialog {
public:
    // rows nullptr: the caller's work table is not open.
    explicit qav_timedef(QList<qav_idokoz_row>* rows, QWidget* parent = nullptr);
    // The place of the last row written, -1 when none.
    int current() const { return current_; }
    qav_timedef_times times() const;
    // "Beállítás"; true when the dialog closed.
    bool beallitas();

private:
    void adjust(qav_time_field changed);

    QList<qav_idokoz_row>* rows_;
    QCheckBox* cb_nap_[7] = {};
    QSpinBox* tb_start_oo_ = nullptr;
    QSpinBox* tb_start_pp_ = nullptr;
    QSpinBox* tb_stop_oo_ = nullptr;
    QSpinBox* tb_stop_pp_ = nullptr;
    bool adjusting_ = false;
    int current_ = -1;
};

// Runs the dialog modal over the caller's rows; answers the place of the last row written
// (-1: none), where the caller's grid stands afterwards.
int qav_timedef_run(QList<qav_idokoz_row>* rows, QWidget* parent);

}  // namespace qaltin::postal
