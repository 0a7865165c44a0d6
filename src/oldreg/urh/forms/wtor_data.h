#pragma once
// The tower data generator "Torony adatok generálása" (form `wtor_data`) over the logic of
// urh_tor_data.h: the installation inputs, the computed values of `tmptor` (editable by
// hand), the "heff" and "ERP" calculations, the antenna choice and "Memo".

#include "oldreg/urh/urh_tor_data.h"

#include <QDialog>
#include <QHash>

class QDoubleSpinBox;
class QLineEdit;

namespace qaltin::oldreg {

class wtor_data : public QDialog {
public:
    wtor_data(QWidget* parent, const QString& muvelet, const shell::radiokornyezet& env, const urhallomas* station, urhtorony* tower,
              const QString& station_alias = QString());
    ~wtor_data() override;
    tor_data& logic() { return logic_; }
    // Shows the inputs and the `tmptor` values again.
    void refresh();

private:
    QDoubleSpinBox* input(const char* name, double lo, double hi, int decimals, double* bound);
    QLineEdit* computed(const QString& field);
    void take_inputs();
    tor_data logic_;
    QHash<QString, QLineEdit*> computed_;
    QList<std::pair<QDoubleSpinBox*, double*>> inputs_;
    QLineEdit* anev_ = nullptr;
};

// Opens the generator; false when it could not open (its status text said why).
bool tor_data_dialog(QWidget* parent, const QString& muvelet, const shell::radiokornyezet& env, const urhallomas* station,
                     urhtorony* tower);

}  // namespace qaltin::oldreg
