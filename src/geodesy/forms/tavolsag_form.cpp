/*
 * Links a start point, an end point, a direction and a distance so that changing one side
 * recalculates the other. Leaving a coordinate box computes direction and distance; leaving the
 * direction or distance box computes the end point from the start point. Results are written with
 * set_value, which emits no committed signal, so the two calculations do not set each other off.
 * Clicking a point's label opens the coordinate converter and takes its answer as that point.
 */
#include "geodesy/forms/tavolsag_form.h"

#include "geodesy/forms/calc_form_parts.h"
#include "geodesy/forms/number_box.h"
#include "geodesy/dtmszam.h"
#include "geodesy/forms/geodesy_forms.h"
#include "platform/message.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace qaltin::geodesy {

namespace {

const QString eov_mask = QStringLiteral("999999.99");
constexpr double default_end_x = 239542;
constexpr double default_end_y = 652626;

}  // namespace

tavolsag_form::tavolsag_form(const QVariantList& args, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      converter_(&open_koordinatakonvertalo)
{
    setObjectName(QStringLiteral("tavolsag"));
    setWindowTitle(QStringLiteral(" Távolság és azimuth számítása"));
    setModal(true);

    kpx_ = new number_box(QStringLiteral("tb_kpeovx"), eov_mask, this);
    kpy_ = new number_box(QStringLiteral("tb_kpeovy"), eov_mask, this);
    vpx_ = new number_box(QStringLiteral("tb_vpeovx"), eov_mask, this);
    vpy_ = new number_box(QStringLiteral("tb_vpeovy"), eov_mask, this);
    irany_ = new number_box(QStringLiteral("tb_irany"), QStringLiteral("999.9999"), this);
    tav_ = new number_box(QStringLiteral("tb_tavolsag"), QStringLiteral("999999"), this);
    // The ranges bind typed values only: set_value does not test them, so caller arguments,
    // converted points and computed results go in unchecked.
    kpx_->set_range(32000, 384000);
    kpy_->set_range(400000, 999000);
    vpx_->set_range(1000, 390000);
    vpy_->set_range(400000, 999000);
    irany_->set_range(0, 360);

    kp_label_ = new QLabel(QStringLiteral("Kezdőpont Eov X/Y: "), this);
    kp_label_->setObjectName(QStringLiteral("lbl_kezdopont"));
    vp_label_ = new QLabel(QStringLiteral("Végpont Eov X/Y: "), this);
    vp_label_->setObjectName(QStringLiteral("lbl_vegpont"));
    for (QLabel* l : {kp_label_, vp_label_}) {
        l->setCursor(Qt::PointingHandCursor);
        // QLabel has no clicked signal, so the form watches the mouse events of the two labels
        // itself in eventFilter.
        l->installEventFilter(this);
    }
    auto* irany_label = new QLabel(QStringLiteral("Irány  [fok]: "), this);
    auto* tav_label = new QLabel(QStringLiteral("Távolság  [m]: "), this);

    QPushButton* close = close_button(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(kp_label_, 0, 0);
    grid->addWidget(kpx_, 0, 1);
    grid->addWidget(kpy_, 0, 2);
    grid->addWidget(vp_label_, 1, 0);
    grid->addWidget(vpx_, 1, 1);
    grid->addWidget(vpy_, 1, 2);
    grid->addWidget(irany_label, 2, 0);
    grid->addWidget(irany_, 2, 1);
    grid->addWidget(tav_label, 3, 0);
    grid->addWidget(tav_, 3, 1);
    grid->addWidget(close, 4, 2, Qt::AlignRight);

    kpx_->set_value(245800);
    kpy_->set_value(645800);
    vpx_->set_value(default_end_x);
    vpy_->set_value(default_end_y);
    irany_->set_value(0);
    tav_->set_value(0);
    // A first argument of another type is not taken as a mode, and the form then opens with its
    // default points.
    if (!args.isEmpty() && args.at(0).typeId() == QMetaType::QString)
        mode_ = args.at(0).toString();
    // After the mode come start X, start Y, end X and end Y, in the order of the array. A missing
    // or non-numeric argument becomes 0.
    if (mode_ == QStringLiteral("KpVp->TavAzi")) {
        number_box* const boxes[] = {kpx_, kpy_, vpx_, vpy_};
        for (int i = 0; i < 4; ++i)
            boxes[i]->set_value(args.value(i + 1).toDouble());
    }
    // An end Y of 0 stands for no end point. Called with the mode, 245800 and 645800 alone, the
    // form keeps that start and gets 239542 and 652626 as its end.
    if (vpy_->value() == 0) {
        vpx_->set_value(default_end_x);
        vpy_->set_value(default_end_y);
    }

    // committed also comes from a box left unchanged, so passing through one recalculates as well.
    for (number_box* b : {kpx_, kpy_, vpx_, vpy_})
        connect(b, &number_box::committed, this, &tavolsag_form::compute_distance);
    for (number_box* b : {irany_, tav_})
        connect(b, &number_box::committed, this, &tavolsag_form::compute_end_point);
    compute_distance();
}

tavolsag_form::~tavolsag_form() = default;

bool tavolsag_form::event(QEvent* event)
{
    // Coming back from another window, the converter included, refreshes direction and distance
    // from the coordinates held. The event still has to reach QDialog for its own handling.
    if (event->type() == QEvent::WindowActivate)
        compute_distance();
    return QDialog::event(event);
}

bool tavolsag_form::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first, since only then is the cast to QMouseEvent valid. Returning true
    // ends the handling of the click; other events pass on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == kp_label_ || watched == vp_label_) {
            pick_point(watched == kp_label_);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void tavolsag_form::compute_distance()
{
    dtm_.kpeovx = kpx_->value();
    dtm_.kpeovy = kpy_->value();
    dtm_.vpeovx = vpx_->value();
    dtm_.vpeovy = vpy_->value();
    // On failure the previous direction and distance stay in their boxes and the reason goes to
    // the status line.
    if (!dtm_.calcul_kpxyvpxy_irtav()) {
        ui::status(dtm_.ret_message, 2000, true);
        return;
    }
    irany_->set_value(dtm_.ok_irany);
    tav_->set_value(dtm_.ok_tavolsag);
}

void tavolsag_form::compute_end_point()
{
    // value() supplies the exact numbers, so a distance shown in whole metres still counts with
    // its fraction as long as the box was not retyped.
    const dtmszam_result r = dtmszam(QStringLiteral("KPEOV_IRTAV_TO_VP"),
                                     {kpx_->value(), kpy_->value(), irany_->value(), tav_->value()});
    // An end point the projection cannot give leaves the shown one in place.
    if (!r.ok || !r.ret_vpeovx || !r.ret_vpeovy) {
        ui::status(r.error, 2000, true);
        return;
    }
    vpx_->set_value(*r.ret_vpeovx);
    vpy_->set_value(*r.ret_vpeovy);
}

// start selects which pair of boxes supplies the converter's opening point and receives the
// answer.
void tavolsag_form::pick_point(bool start)
{
    number_box* x = start ? kpx_ : vpx_;
    number_box* y = start ? kpy_ : vpy_;
    const QString answer = converter_(this, {QStringLiteral("EOV"), x->value(), y->value()});
    // An empty answer means the converter was closed without "OK"; like an answer that does not
    // parse, it leaves the point as it was.
    if (answer.isEmpty())
        return;
    if (const std::optional<eov_point> p = parse_eov_answer(answer)) {
        x->set_value(p->x);
        y->set_value(p->y);
        // Needed because set_value emits no committed signal, so direction and distance would
        // otherwise still belong to the old point.
        compute_distance();
    }
}

}  // namespace qaltin::geodesy
