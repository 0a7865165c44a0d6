#pragma once
// The window "Mikro adatlapok nyomtatása": three selection fields (partner, network and
// station code patterns), the kinds of sheet and the preview; the print button runs one
// datasheet run (mikro_adatlap.h).

#include "oldreg/microwave/reports/mikro_adatlap.h"
#include "oldreg/reports/forms/sheet_dialog.h"

#include <QVariantList>

class QCheckBox;
class QLineEdit;

namespace qaltin::oldreg {

class mikro_adatlapnyomtatas : public sheet_dialog {
    Q_OBJECT
public:
    // args: the partner code and the network code as stored (leading blanks kept).
    explicit mikro_adatlapnyomtatas(QWidget* parent = nullptr, const QVariantList& args = {});

    QLineEdit* partner_field() const { return partnerkod_; }
    QLineEdit* network_field() const { return halozatkod_; }
    QLineEdit* station_field() const { return allomaskod_; }
    // The run the window's fields and boxes make.
    mikro_adatlap_run make_run() const;
    bool print() override;

private:
    QLineEdit *partnerkod_ = nullptr, *halozatkod_ = nullptr, *allomaskod_ = nullptr;
    QCheckBox *cb_halozat_ = nullptr, *cb_allomas_ = nullptr, *cb_berendezes_ = nullptr, *cb_antenna_ = nullptr,
              *cb_preview_ = nullptr;
};

void register_mikro_report_forms();

}  // namespace qaltin::oldreg
