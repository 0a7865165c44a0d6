#pragma once
// The effective-height editor window `f_heff` ("Telephely heff értékek módosítása"): modal,
// without a close box; the boxes of the four groups, the grid of the heights and the mean.
// The rules are qev_siteheff's; the window wires its controls to them.

#include "station/dialogs/siteheff_editor.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qaltin::ui {
class number_edit;
}

namespace qaltin::station {

using ui::number_edit;

class f_heff : public QDialog {
    Q_OBJECT
public:
    // call_kind: "WinUrhKar"; the caller's heights and EOV position.
    f_heff(QWidget* parent, const QVariant& call_kind, const QList<registry::heff_row>& a_siteheff,
           geodesy::eov_point caller);

    qev_siteheff& logic() { return logic_; }
    // The result: the mean on OK, -999 for none, -2002 on cancel, 0 when nothing was served.
    double win_return() const { return win_return_; }
    // The heights OK handed back (ascending direction).
    const QList<registry::heff_row>& a_siteheff() const { return a_siteheff_; }

    void addset();
    void dtmszamit();
    void accept() override;
    void reject() override;

private:
    number_edit* ranged(const QString& name, int places, int decimals, double low, double high, double value);
    // The box's value when it lies in its range; otherwise the range notice, the focus back.
    std::optional<double> checked(number_edit* box);
    bool just_refused();
    void fill_grid();
    void grid_edited(int row, int column);
    void show_mean();

    qev_siteheff logic_;
    double win_return_ = 0;
    QList<registry::heff_row> a_siteheff_;
    bool filling_ = false;
    bool refused_ = false;

    number_edit *irany_ = nullptr, *heff_ = nullptr, *fixmod_ = nullptr;
    number_edit *szakasz_ = nullptr, *lepes_ = nullptr, *iranykoz_ = nullptr;
    QCheckBox* negativ_ = nullptr;
    QLineEdit* heffatlag_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace qaltin::station
