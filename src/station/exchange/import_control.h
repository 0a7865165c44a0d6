#pragma once
// `ctrl_import_xmlfile`: one import run of the exchange window. Every file of the run is read
// into the exchange database, tested for its decimal mark and mapped into the registry of
// the chosen directory in one transaction of its own: a file whose mapping fails leaves
// nothing behind, the files before it stay. Widget-free: questions and messages go through
// the platform's message interface, which tests answer; no question is asked while the
// registry's transaction is open, and what the mapping has to say is shown after it ends.

#include "station/exchange/exchange_files.h"

#include "shell/environment.h"
#include "shell/user.h"

#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace qaltin::station::exchange {

struct import_request {
    int rb_xmlfile_multiinput = 1;  // 1 one file, 2 a list
    QString xmlfile;
    QString xmlfile_multi;  // one file a line, CR LF between them
    QString qevurhdir;      // the registry's directory
    bool cb_tizedesvesszo = false;
    shell::radiokornyezet env;  // the window's environment: its temporary directory and registry
    shell::dolgozo worker;
    QDate today = QDate::currentDate();
};

struct import_run {
    bool ok = false;              // false when the run stopped early
    bool cb_tizedesvesszo = false;  // the comma option as the run leaves it
    QStringList imported;         // the files whose rows reached the registry
    QString log_path;
};

inline const QString msg_missing_xml_file = QStringLiteral(
    "Nem létező xml állományt még elég nehezen\r\n tudok beolvasni. Kérem pontosan adja meg a fájl nevét!");
inline const QString status_import_done = QStringLiteral("Konvertálások vége!");
inline const QString msg_cancelled_by_user = QStringLiteral("- Felolvasás megszakítása a felhasználó kívánságára.");

// `xmldbc_tizedesvesszoteszt`: compares the decimal mark of the first transmitter power that
// holds one with the comma option and asks when they differ. Yes flips the option; Cancel
// logs the cancel line and answers false (the file is not mapped), as does a read of the
// transmitters that fails (logged and shown with the table named).
bool xmldbc_tizedesvesszoteszt(const db::database& exchange, bool& cb_tizedesvesszo, exchange_log_sink& log);

import_run ctrl_import_xmlfile(const import_request& request);

}  // namespace qaltin::station::exchange
