#pragma once
// The composite pattern window `f_antsummakar` ("Összetett karakterisztika összeállítása"):
// modal over the antenna register; the two antennas chosen by a click on their name labels,
// antenna II's direction and power, the directions of the result, and "Szerkesztés", which
// installs the pattern in the register and leaves the window open for another build.

#include "station/dialogs/antenna_szummakar.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QRadioButton;

namespace qaltin::ui {
class number_edit;
}

namespace qaltin::station {

using ui::number_edit;

class f_antsummakar : public QDialog {
    Q_OBJECT
public:
    // refresh_caller: redraws the register window after a build.
    f_antsummakar(QWidget* parent, antenna_register& caller, std::function<void()> refresh_caller);

    qev_antenna_szummakar& logic() { return logic_; }
    void choose(int which);
    // "Szerkesztés": the result of the build.
    int szerkesztes();

private:
    void show_antennas();
    void take_inputs();
    void option_changed();

    qev_antenna_szummakar logic_;
    std::function<void()> refresh_caller_;
    QLineEdit *antid_[2]{}, *antnev_[2]{}, *anttipus_[2]{};
    number_edit *irany2_ = nullptr, *pant2_ = nullptr, *irkoz_ = nullptr;
    QRadioButton *inherited_ = nullptr, *spaced_ = nullptr;
    bool refused_ = false;
};

}  // namespace qaltin::station
