#pragma once
// The power conversion form `w_dbw_atszamito`: a power in W and in dBW, each computed from
// the other when its box is left, with the health-limit distances at six frequencies.

#include <QList>
#include <QVariant>
#include <QWidget>

namespace qaltin::geodesy {

class number_box;
class entry_box;

class w_dbw_form : public QWidget {
    Q_OBJECT
public:
    // value, unit ("W" or "dBW"); without a numeric value the form starts at 1 W.
    explicit w_dbw_form(const QVariant& value = QVariant(), const QString& unit = QStringLiteral("W"),
                        QWidget* parent = nullptr);

    // The health-limit distances of the dBW value.
    void compute_distances();

private:
    number_box* w_ = nullptr;
    number_box* dbw_ = nullptr;
    QList<entry_box*> distances_;
};

}  // namespace qaltin::geodesy
