#pragma once
// The distance and azimuth form `tavolsag`: distance and azimuth between two EOV points,
// and the end point reached from the start point along an azimuth over a distance.

#include "geodesy/converter_logic.h"
#include "geodesy/terrain/dtmkezelo.h"

#include <QDialog>
#include <QVariantList>

#include <functional>

class QLabel;

namespace qaltin::geodesy {

class number_box;

class tavolsag_form : public QDialog {
    Q_OBJECT
public:
    // args: mode ("KpVp->TavAzi" takes start x, start y, end x, end y from the next four).
    explicit tavolsag_form(const QVariantList& args = {}, QWidget* parent = nullptr);
    ~tavolsag_form() override;

    // The coordinate converter the point labels open; answers its answer text.
    using converter_fn = std::function<QString(QWidget* parent, const converter_call& call)>;
    void set_converter(converter_fn converter) { converter_ = std::move(converter); }

    QString call_mode() const { return mode_; }
    // Distance and azimuth from the two points (also each time the form becomes active).
    void compute_distance();
    // The end point from the start point, the azimuth and the distance.
    void compute_end_point();
    // A click on a point label: the converter in mode "EOV" with that point.
    void pick_point(bool start);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString mode_ = QStringLiteral("Default");
    number_box* kpx_ = nullptr;
    number_box* kpy_ = nullptr;
    number_box* vpx_ = nullptr;
    number_box* vpy_ = nullptr;
    number_box* irany_ = nullptr;
    number_box* tav_ = nullptr;
    QLabel* kp_label_ = nullptr;
    QLabel* vp_label_ = nullptr;
    terrain::dtmkezelo dtm_;
    converter_fn converter_;
};

}  // namespace qaltin::geodesy
