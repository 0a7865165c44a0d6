/*
 * Builds the print window from parallel name and caption arrays and turns its widgets into one
 * datasheet run. The constructor stores the widgets in fields_ and boxes_ by position, make_run
 * reads them back by the same positions into a new urh_adatlap_run, and print starts that run.
 * Positions are the sole link between caption and meaning, so reordering an array means changing
 * make_run too.
 */
#include "oldreg/urh/reports/forms/urh_adatlapnyomtatas.h"

#include "oldreg/forms/oldreg_widgets.h"

#include "platform/text/text.h"

#include <QCheckBox>
#include <QLineEdit>

namespace qaltin::oldreg {

urh_adatlapnyomtatas::urh_adatlapnyomtatas(QWidget* parent, const QVariantList& args)
    : sheet_dialog(parent, "urh_adatlapnyomtatas", "URH adatlapok nyomtatása")
{
    static const char* const names[] = {"get_pkod", "get_hkod", "get_eszam", "get_akod"};
    static const char* const captions[] = {"Partnerkód : ", "Hálózatkód : ", "Okiratszám : ", "Állomáskód : "};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = add_field(names[i], captions[i], i == 2 ? 20 : 15);
        select_on_entry(e);
        // Shorter args leave the later fields empty, and the station code takes no argument at
        // all.
        if (i < 3 && i < args.size())
            e->setText(text::rtrim(args.value(i).toString()));
        fields_[i] = e;
    }

    static const char* const box_names[] = {"cb_urhrepe", "cb_urhrepa", "cb_urhrepf", "cb_uiglap", "cb_reppreview"};
    static const char* const box_captions[] = {"Partner és hálózat adatlap", "Állomás és torony adatlap", "Frekvencia adatlap",
                                               "Üzemeltetési igazolólap", "Előnézeti kép"};
    // The last argument is true for the three datasheets and false for certificate and preview,
    // the same split as the cb_ defaults of urh_adatlap_run.
    for (int i = 0; i < 5; ++i)
        boxes_[i] = add_box(box_names[i], box_captions[i], i < 3);
    boxes_[0]->setToolTip(QStringLiteral("Partner és hálózat"));
    boxes_[3]->setToolTip(QStringLiteral("Igazolás"));
    boxes_[3]->setStatusTip(QStringLiteral("Üzemeltetési igazolólap nyomtatásának kijelölése"));
    finish({fields_[0], fields_[1]}, "pb_nyomtatas", "pb_kilepes");
}

urh_adatlap_run urh_adatlapnyomtatas::make_run() const
{
    urh_adatlap_run run;
    // The preview choice goes into the common setup of the run; the other four boxes become cb_
    // flags.
    prepare(run, boxes_[4]->isChecked());
    run.partnerkod = fields_[0]->text();
    run.halozatkod = fields_[1]->text();
    run.okiratszam = fields_[2]->text();
    run.allomaskod = fields_[3]->text();
    run.cb_urhrepe = boxes_[0]->isChecked();
    run.cb_urhrepa = boxes_[1]->isChecked();
    run.cb_urhrepf = boxes_[2]->isChecked();
    run.cb_uiglap = boxes_[3]->isChecked();
    return run;
}

bool urh_adatlapnyomtatas::print()
{
    return make_run().print();
}

void register_urh_report_forms()
{
    register_sheet_dialog<urh_adatlapnyomtatas>(QStringLiteral("urh_adatlapnyomtatas"));
}

}  // namespace qaltin::oldreg
