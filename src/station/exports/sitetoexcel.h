#pragma once
// The station sheet export: the stations of the setup's registry chosen by four code
// patterns (partner, network, document, station), one row per station, cell and frequency,
// written as one Excel 2.0 worksheet with the transmitter power and the receive level in dBm.

#include "shell/environment.h"
#include "shell/user.h"

#include <QString>
#include <QVariantList>

namespace qaltin::station {

class qev_sitetoexcel {
public:
    // args: partner code, network code, document number, station code; each one given as a
    // text goes into its box.
    explicit qev_sitetoexcel(const QVariantList& args = {});

    QString partnerkod = QString(10, u' ');
    QString halozatkod = QStringLiteral("*");
    QString okiratszam = QStringLiteral("*");
    QString allomaskod = QString(10, u' ');
    QString xlsfilename;

    shell::radiokornyezet oenv;
    shell::dolgozo worker;

    // The characters the last run's sheet keeps as '?' (code page 1250 lacks them), each once.
    QString replaced;

    // "Konverzió": the number of rows written, or a negative code after its message.
    int sitetoexcel_main();
};

}  // namespace qaltin::station
