#pragma once
// The window "URH adatlapok nyomtatása": four selection fields (partner, network, document
// and station code patterns), the kinds of sheet and the preview; the print button runs one
// datasheet run (urh_adatlap.h).

#include "oldreg/reports/forms/sheet_dialog.h"
#include "oldreg/urh/reports/urh_adatlap.h"

#include <QVariantList>

class QCheckBox;
class QLineEdit;

namespace qaltin::oldreg {

class urh_adatlapnyomtatas : public sheet_dialog {
    Q_OBJECT
public:
    // args: the partner code, the network code and the document number.
    explicit urh_adatlapnyomtatas(QWidget* parent = nullptr, const QVariantList& args = {});

    QLineEdit* field(int i) const { return fields_[i]; }
    QCheckBox* box(int i) const { return boxes_[i]; }
    urh_adatlap_run make_run() const;
    bool print() override;

private:
    QLineEdit* fields_[4] = {};
    QCheckBox* boxes_[5] = {};  // partner-and-network, station, frequency, certificate, preview
};

void register_urh_report_forms();

}  // namespace qaltin::oldreg
