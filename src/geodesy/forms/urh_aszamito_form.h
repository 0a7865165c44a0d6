#pragma once
// The attenuation form `urh_aszamito`: free-space and plane-earth attenuation from the
// distance, the frequency and the two antenna heights, recomputed whenever a box is left.

#include <QWidget>

namespace qaltin::geodesy {

class number_box;

class urh_aszamito_form : public QWidget {
    Q_OBJECT
public:
    explicit urh_aszamito_form(QWidget* parent = nullptr);

    void recompute();

private:
    number_box* d_ = nullptr;
    number_box* f_ = nullptr;
    number_box* h1_ = nullptr;
    number_box* h2_ = nullptr;
    number_box* szabadter_ = nullptr;
    number_box* sikfold_ = nullptr;
};

}  // namespace qaltin::geodesy
