#pragma once
// The zone-and-price dialog `termek_zona_ertekszerkeszto` of the product window: a zone chosen
// from those offered, with its net price and VAT rate. Modal; it closes only through "Ok" or
// its close button (Esc), and touches no table.

#include "postal/prices/qav_termek_zona.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace qaltin::postal {

class termek_zona_ertekszerkeszto : public QDialog {
public:
    // `values` comes in and, after "Ok", holds the chosen zone's position, the price and the
    // VAT rate (after cancel it is untouched).
    explicit termek_zona_ertekszerkeszto(qav_zonaar_values& values, QWidget* parent = nullptr);
    // The chosen zone's position (1 or more), or -1.
    int win_return() const { return win_return_; }
    void ok();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qav_zonaar_values& values_;
    int win_return_ = -1;
    QComboBox* cmb_zonadefnev_ = nullptr;
    QLineEdit* tb_ar_ = nullptr;
    QLineEdit* tb_afakulcs_ = nullptr;
};

int termek_zona_ertekszerkeszto_run(qav_zonaar_values& values, QWidget* parent);

}  // namespace qaltin::postal
