/*
 * Collects the three code patterns and the choice of sheets in a window and hands them to a
 * mikro_adatlap_run. The window does no table work itself: print builds a new run from the widgets
 * each time, so nothing carries over from one print to the next except what the fields and boxes
 * still show.
 */
#include "oldreg/microwave/reports/forms/mikro_adatlapnyomtatas.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace qaltin::oldreg {

mikro_adatlapnyomtatas::mikro_adatlapnyomtatas(QWidget* parent, const QVariantList& args)
    : sheet_dialog(parent, "mikro_adatlapnyomtatas", "Mikro adatlapok nyomtatása")
{
    partnerkod_ = add_field("partnerkod", "Partnerkód : ", 15);
    halozatkod_ = add_field("halozatkod", "Hálózatkód : ", 15);
    allomaskod_ = add_field("allomaskod", "Állomáskód : ", 15);
    // The arguments count by position: none leaves the fields as they are, one fills the partner,
    // two also the network. The station code is never prefilled.
    if (!args.isEmpty())
        partnerkod_->setText(args.value(0).toString());
    if (args.size() > 1)
        halozatkod_->setText(args.value(1).toString());

    cb_halozat_ = add_box("cb_halozat", "Hálózat adatlap", true);
    cb_allomas_ = add_box("cb_allomas", "Állomás adatlap", true);
    cb_berendezes_ = add_box("cb_berendezes", "Berendezés adatlap", true);
    cb_antenna_ = add_box("cb_antenna", "Antenna adatlap", true);
    cb_preview_ = add_box("cb_preview", "Előnézet ", true);
    finish({partnerkod_, halozatkod_}, "pb_print", "pb_esc")->setToolTip(QStringLiteral("Nyomtatás"));
}

mikro_adatlap_run mikro_adatlapnyomtatas::make_run() const
{
    mikro_adatlap_run run;
    prepare(run, cb_preview_->isChecked());
    // The texts go over untrimmed, because leading blanks are part of a stored code.
    run.partnerkod = partnerkod_->text();
    run.halozatkod = halozatkod_->text();
    run.allomaskod = allomaskod_->text();
    run.cb_halozat = cb_halozat_->isChecked();
    run.cb_allomas = cb_allomas_->isChecked();
    run.cb_berendezes = cb_berendezes_->isChecked();
    run.cb_antenna = cb_antenna_->isChecked();
    return run;
}

bool mikro_adatlapnyomtatas::print()
{
    return make_run().print();
}

void register_mikro_report_forms()
{
    register_sheet_dialog<mikro_adatlapnyomtatas>(QStringLiteral("mikro_adatlapnyomtatas"));
}

}  // namespace qaltin::oldreg
