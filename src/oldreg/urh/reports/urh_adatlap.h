#pragma once
// The VHF/UHF registry's datasheet run without its widgets: the stations whose partner,
// network, document and station codes match four patterns, read from the VHF/UHF tables
// opened once more under "ur", give per network a partner-and-network sheet before the
// sheets of its stations, then the frequency sheets and the operator certificate list; the
// sheets go as one job to the preview, the printer or a PDF file. A key press asks whether
// to stop.

#include "oldreg/reports/datasheet.h"
#include "platform/report/layout.h"
#include "shell/environment.h"

#include <QString>
#include <QStringList>

namespace qaltin::oldreg {

report::layout urh_parhal();
report::layout urh_allomas();
report::layout urh_frekvencia();
report::layout urh_uzemigazolas();

// The certificate list's frequency pairs of one station: transmit/receive as 10-character
// numbers with 5 decimals, CR LF after every third pair, "|" after the others.
QString urh_adovevo(const QList<QPair<double, double>>& pairs);

class urh_adatlap_run : public sheet_run {
public:
    QString partnerkod, halozatkod, okiratszam, allomaskod;
    bool cb_urhrepe = true, cb_urhrepa = true, cb_urhrepf = true, cb_uiglap = false;

    // The print button; answers whether a job went out.
    bool print();
};

// The VHF/UHF window's quick datasheet: the record of the active page straight to the
// printer (or into a PDF file), through tables opened once more under "ur" and closed again.
// Codes are given as stored.
enum class urh_quick_page { partner, licence, station };
struct urh_quick_key {
    QString pekod, eekod, ehkod, eeszam, aekod, ahkod, aeszam, aakod;
};
bool urh_quick_print(urh_quick_page page, const urh_quick_key& key, const shell::radiokornyezet& env,
                     const QString& pdf_file = QString());

}  // namespace qaltin::oldreg
