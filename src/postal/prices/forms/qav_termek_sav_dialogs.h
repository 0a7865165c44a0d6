#pragma once
// The two range dialogs of the product window: `termek_sav_ertekszerkeszto` edits a km price
// row (or limits alone) and `termek_sav_ujhatarertek` asks for the upper limit of a new weight
// band. Both are modal and close only through "Ok" or their close button (Esc).

#include "postal/prices/qav_termek_sav.h"

#include <QDialog>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QLabel;
class QLineEdit;

namespace qaltin::postal {

class termek_sav_ertekszerkeszto : public QDialog {
public:
    // The allowed range and which limits are fixed; `values` comes in and, after "Ok", holds
    // what was accepted (after cancel it is untouched).
    termek_sav_ertekszerkeszto(int limit_min, int limit_max, bool lower_fixed, bool upper_fixed, qav_sav_values& values,
                               QWidget* parent = nullptr);
    // The accepted upper limit, or -1.
    int win_return() const { return win_return_; }
    void ok();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int limit_min_;
    int limit_max_;
    qav_sav_values& values_;
    int win_return_ = -1;
    QLineEdit* tb_also_ = nullptr;
    QLineEdit* tb_felso_ = nullptr;
    QLineEdit* tb_ar_ = nullptr;
    QLineEdit* tb_afakulcs_ = nullptr;
    QLabel* lb_unit_ = nullptr;
    QButtonGroup* kind_ = nullptr;
};

class termek_sav_ujhatarertek : public QDialog {
public:
    termek_sav_ujhatarertek(int lower, int maximum, QWidget* parent = nullptr);
    int win_return() const { return win_return_; }
    void ok();

private:
    int lower_;
    int maximum_;
    int win_return_ = -1;
    QLineEdit* tb_new_ = nullptr;
};

// "Ok" (handed back in `ok`) and the picture-only close button at the right, the close
// button rejecting the dialog.
QHBoxLayout* termek_ok_row(QDialog* d, QPushButton** ok);

int termek_sav_ertekszerkeszto_run(int limit_min, int limit_max, bool lower_fixed, bool upper_fixed, qav_sav_values& values,
                                   QWidget* parent);
int termek_sav_ujhatarertek_run(int lower, int maximum, QWidget* parent);

}  // namespace qaltin::postal
