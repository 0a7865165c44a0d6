/*
 * Converts a power between W and dBW and shows the distance that belongs to it for each band of
 * eu_bands(). Committing either power box rewrites the other and then calls compute_distances,
 * which reads the dBW box. The boxes in distances_ stand in the order of eu_bands(), and that
 * shared index ties a distance to its band.
 */
#include "geodesy/forms/w_dbw_form.h"

#include "geodesy/forms/calc_form_parts.h"
#include "geodesy/calc_logic.h"
#include "geodesy/eutavolsag.h"
#include "geodesy/forms/number_box.h"
#include "platform/message.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace qaltin::geodesy {

w_dbw_form::w_dbw_form(const QVariant& value, const QString& unit, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("w_dbw_atszamito"));
    setWindowTitle(QStringLiteral("Teljesítmény átszámítás"));

    w_ = new number_box(QStringLiteral("tb_w"), QStringLiteral("9999999.9999"), this);
    dbw_ = new number_box(QStringLiteral("tb_dbw"), QStringLiteral("9999.9999"), this);
    // An empty text accepts the value. Zero is refused along with negative powers, since dBW is a
    // logarithm: 1 W is 0 dBW, while 0 W has none.
    w_->set_check([](double w) { return w > 0 ? QString() : negative_power_warning(); });
    dbw_->set_check([](double dbw) { return dbw < dbw_typed_limit ? QString() : too_large_dbw_warning(); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Teljesítmény :"), this), 0, 0);
    grid->addWidget(w_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("   [W]         <===>        [dBW]"), this), 0, 2);
    grid->addWidget(dbw_, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Egészségügyi határérték távolsága a 63/2004 rendelet alapján [m]:"), this),
                    1, 0, 1, 4);
    int row = 2;
    for (const eu_band& band : eu_bands()) {
        auto* box = new entry_box(this);
        box->setObjectName(QStringLiteral("tb_eu_%1").arg(band.f_mhz, 0, 'f', 0));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setAlignment(Qt::AlignRight);
        box->write(QStringLiteral("0.010"));
        add_row(grid, row++, band.label, box);
        distances_.append(box);
    }
    grid->addWidget(close_button(this), row, 3, Qt::AlignRight);

    // The handlers are connected further down, so writing the start values here cannot run them.
    const power_start start = power_init(value, unit);
    if (!start.warning.isEmpty())
        ui::status(start.warning, 2000, true);
    w_->set_value(start.w);
    dbw_->set_value(start.dbw);
    compute_distances();

    // The dBW box is written before the distances are computed; the other way round they would
    // belong to the previous power.
    connect(w_, &number_box::committed, this, [this] {
        dbw_->set_value(w_to_dbw(w_->value()));
        compute_distances();
    });
    connect(dbw_, &number_box::committed, this, [this] {
        w_->set_value(dbw_to_w(dbw_->value()));
        compute_distances();
    });
}

void w_dbw_form::compute_distances()
{
    const QList<eu_band>& bands = eu_bands();
    // One message stands for the whole loop: a refusing band still gets its own text in its box,
    // and the last refusal is the one shown.
    QString refusal;
    for (int i = 0; i < bands.size(); ++i) {
        const result<double> d = eutavolsag(1, bands[i].f_mhz, dbw_->value());
        if (!d)
            refusal = d.error();
        distances_[i]->write(eutavolsag_text(d));
    }
    if (!refusal.isEmpty())
        ui::status(refusal, 2000);
}

}  // namespace qaltin::geodesy
