#pragma once
// The microwave registry's datasheet run without its widgets: the stations whose partner,
// network and station codes match three patterns, read from the microwave tables opened once
// more under "mr", give per network a partner-and-network sheet followed by the sheets of its
// stations, then one sheet per antenna type and per equipment type they use; the sheets go as
// one job to the preview, the printer or a PDF file. A key press asks whether to stop.

#include "oldreg/reports/datasheet.h"
#include "platform/report/layout.h"
#include "shell/environment.h"

#include <QString>
#include <QStringList>

namespace qaltin::oldreg {

report::layout mikro_adatlap_parhal();
report::layout mikro_adatlap_allomas();
report::layout mikro_adatlap_antenna();
report::layout mikro_adatlap_berendezes();

class mikro_adatlap_run : public sheet_run {
public:
    mikro_adatlap_run() { preview = true; }

    QString partnerkod, halozatkod, allomaskod;
    bool cb_halozat = true, cb_allomas = true, cb_berendezes = true, cb_antenna = true;

    // The printing of the print button; answers whether a job went out.
    bool print();
};

// The microwave window's quick print: one sheet of the active page's record straight to the
// printer (or into a PDF file), through tables opened once more under "mr" and closed again;
// the work area selected before is selected again. Codes are given as stored.
enum class quick_page { partner, network, station, equipment, antenna };
struct quick_print_key {
    QString ekod, hkod, akod, bertipus, anttipus;
};
bool mikro_quick_print(quick_page page, const quick_print_key& key, const shell::radiokornyezet& env,
                       const QString& pdf_file = QString());

}  // namespace qaltin::oldreg
