/*
 * Computes two radio attenuations in dB from a distance, a frequency and two antenna heights, and
 * shows them in display-only boxes. The constructor builds the boxes and fills in a starting case.
 * From then on recompute reads the four input boxes afresh at each commit and overwrites both
 * results, so the form keeps no other state.
 */
#include "geodesy/forms/urh_aszamito_form.h"

#include "geodesy/forms/calc_form_parts.h"
#include "geodesy/calc_logic.h"
#include "geodesy/forms/number_box.h"

#include <QGridLayout>
#include <QPushButton>

namespace qaltin::geodesy {

urh_aszamito_form::urh_aszamito_form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("urh_aszamito"));
    setWindowTitle(QStringLiteral("Csillapítás számítás"));

    d_ = new number_box(QStringLiteral("tb_tavolsag"), QStringLiteral("999.99"), this);
    f_ = new number_box(QStringLiteral("tb_frekvencia"), QStringLiteral("99999.99"), this);
    h1_ = new number_box(QStringLiteral("tb_h1"), QStringLiteral("999.9"), this);
    h2_ = new number_box(QStringLiteral("tb_h2"), QStringLiteral("999.9"), this);
    szabadter_ = new number_box(QStringLiteral("tb_szabadter"), QStringLiteral("999.99"), this);
    sikfold_ = new number_box(QStringLiteral("tb_sikfold"), QStringLiteral("999.99"), this);
    // The lower bounds lie above zero because the results are logarithms, which have no value at a
    // zero distance, frequency or height.
    d_->set_range(0.01, 300);
    f_->set_range(1, 50000);
    h1_->set_range(1, 200);
    h2_->set_range(1, 200);
    szabadter_->set_display_only();
    sikfold_->set_display_only();
    d_->set_value(10.0);
    f_->set_value(450.0);
    h1_->set_value(10.0);
    h2_->set_value(5.0);

    auto* grid = new QGridLayout(this);
    add_row(grid, 0, QStringLiteral("Távolság  [km]: "), d_);
    add_row(grid, 1, QStringLiteral("Frekvencia  [MHz]: "), f_);
    add_row(grid, 2, QStringLiteral("Adóant. magassága  [m]: "), h1_);
    add_row(grid, 3, QStringLiteral("Vevőant. magassága  [m]: "), h2_);
    add_row(grid, 4, QStringLiteral("Szabadtéri csillapítás  [dB]: "), szabadter_);
    add_row(grid, 5, QStringLiteral("Síkföld feletti csillapítás  [dB]: "), sikfold_);
    grid->addWidget(close_button(this, QStringLiteral("Kilép")), 6, 1, Qt::AlignRight);

    // The two result boxes are left out, so recompute does not start itself by writing them.
    for (number_box* b : {d_, f_, h1_, h2_})
        connect(b, &number_box::committed, this, &urh_aszamito_form::recompute);
    recompute();
}

// The frequency enters the free-space value and the heights the plane-earth one; the distance
// enters both.
void urh_aszamito_form::recompute()
{
    szabadter_->set_value(szabadteri_csillapitas(d_->value(), f_->value()));
    sikfold_->set_value(sikfold_csillapitas(d_->value(), h1_->value(), h2_->value()));
}

}  // namespace qaltin::geodesy
