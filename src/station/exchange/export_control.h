#pragma once
// `ctrl_export_xmlfile`: one export run of the exchange window. The checks before anything
// is made, the link cross-reference `xmlcrossfr` filled over the chosen networks (pass 1),
// then the networks written through the SPECTRAexchange writer (pass 2): full or per-link
// applications, or cancellation and renewal requests within their validity windows, with a
// new file per network or past a size limit. Every file is written under a temporary name
// and takes its own name only when it is complete. A read or write that fails stops the run:
// nothing more is written, the file being written is removed (no half file under either
// name), split files finished before it stay, and the event log and the message say where
// it stopped and why, naming the table. The chosen action holds in every version; in per-link
// mode a network that cannot be paired stops the run with its codes. The run shows its steps
// as status texts, and the count of networks while it writes them, and stops between networks
// at the interrupt key. Widget-free: the window shows the boxes and the status text the run
// hands back.

#include "station/exchange/exchange_files.h"
#include "station/exchange/export_selection.h"
#include "station/exchange/xml_writer.h"
#include "station/rules/qev_mikrohalobonto.h"

#include "platform/db/database.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace qaltin::station::exchange {

struct export_request {
    export_settings settings;
    int wi_szurojelleg = 1;  // 1 the code patterns, 2 the ticked rows
    QString wi_partnerkod = QStringLiteral("*");
    QString wi_halozatkod = QStringLiteral("*");
    QString wi_okiratszam = QStringLiteral("*");
    QSet<qint64> ticked;  // the networks whose selection rows are ticked
    bool wi_mikrohalperlink = false;
    bool cb_fileper_halo = false;
    bool cb_fileper_size = false;
    int sp_size = 5;  // MB of 1,024,000 bytes
    QString xmlfile;
    QString tmpdir;  // holds xmlcrossfr and the event log
    QDate today = QDate::currentDate();
    std::function<QDateTime()> clock;  // the header's writing time
    // The link pairing of a fixed-service network (the registry's own without one).
    std::function<link_pairing(qint64)> pairing;
};

struct export_run {
    bool ok = false;
    QList<notice> boxes;  // message boxes, in order
    QString status;       // the last status text
    bool bell = false;
    QStringList files;    // the files written under their own names
    QString log_path;
};

inline const QString msg_waiver_needed = QStringLiteral(
    "Csak akkor lehet ilyen jellegű xml állományt generálni,\r\n ha lemond a fellebezési jogáról.\r\n"
    "Mivel ennek joghatása van, automatikusan ezt nem lehet beállítani, a felhasználónak kell megtennie.");
inline const QString status_no_pattern = QStringLiteral("Legalább egy szűrőfeltételt meg kell adni!");
inline const QString msg_nothing_ticked = QStringLiteral(
    "Sajnos egyetlen rekord sem került kijelölésre a táblázatban,\r\nígy nem ismert, hogy melyik hálózatot kell kiírni az xml állomámyba!");
inline const QString msg_file_not_created = QStringLiteral("Sajnos a megadott nevű XML file nem hozható létre!");
inline const QString msg_no_file_name = QStringLiteral("Nincs megadva az XML file neve!");
inline const QString msg_next_file_not_created = QStringLiteral("Sajnos az újabb nevű XML file nem hozható létre!\r\nFile név:");
inline const QString msg_crossref_failed = QStringLiteral("Sikertelen átmeneti xml kereszthivatkozás frekvencia tábla létrehozás!");
inline const QString status_done = QStringLiteral("Konvertálások vége!");
inline const QString status_failed = QStringLiteral("A konvertálás nem sikerült!");
inline const QString msg_registry_not_opened = QStringLiteral("Sikertelen QorQev adatbázis nyitás.");
inline const QString msg_run_failed = QStringLiteral("Az XML kiírás nem fejeződött be hibátlanul, a részleteket az esemény napló tartalmazza:");
inline const QString msg_file_dropped = QStringLiteral("A félbemaradt XML file nem készült el, törölve: ");
inline const QString msg_files_kept = QStringLiteral("A leállás előtt lezárt XML file-ok megmaradtak: ");
inline const QString msg_crossref_not_written = QStringLiteral("Sikertelen a kereszthivatkozási tábla írása: ");
inline const QString msg_pairing_failed = QStringLiteral("A hálózat linkenként nem írható ki, az XML kiírás leállt: ");
// The status texts of a run, in their order; while the networks are written the count so far
// follows the fourth on a line of its own.
inline const QString status_crossref_created = QStringLiteral("Átmenti xml kereszthivatkozási frekvencia tábla létrehozása ...");
inline const QString status_registry_opened = QStringLiteral("Saját adatbázis nyitása ...");
inline const QString status_crossref_filled = QStringLiteral("Kereszthivatkozási frekvencia táblázat feltöltése ...");
inline const QString status_networks_written = QStringLiteral("Szűrőfeltételnek megfelelő hálózatok átírása XML állományba ...");
inline const QString status_networks_count = QStringLiteral("Kiírt hálózatok: %1 / %2");
inline const QString status_closing = QStringLiteral("Adatbázisok lezárása ...");
inline const QString msg_export_interrupted = QStringLiteral("Az XML kiírást a felhasználó megszakította.");
inline const QString msg_registry_changed_meanwhile =
    QStringLiteral("A nyilvántartás a megszakítási kérdés ideje alatt megváltozott, ezért az XML kiírás leállt.");
inline const QString msg_crossref_not_filled = QStringLiteral("Sikertelen a kereszthivatkozási tábla feltöltése: ");

// A code as a part of a file name: separators, "..", wildcards and control characters
// become "_", trailing blanks go.
QString file_name_part(const QString& code);
// A frequency in MHz as whole hertz, so that equal frequencies compare equal.
qint64 hertz(double mhz);

// The networks that pass the selection rule, by id; the error names the table that could not
// be read.
result<QList<qint64>> selected_networks(const db::database& registry, const export_request& request);

// Pass 1: the cross-reference rows of the selected networks inserted into work's
// `xmlcrossfr`, in one transaction of the work file. A registry read or a row that fails
// ends it with nothing of it kept; the log and the error say which table.
outcome fill_xmlcrossfr(const db::database& registry, const db::database& work, const export_request& request,
                        const QList<qint64>& networks, exchange_log_sink& log);

// The whole run.
export_run ctrl_export_xmlfile(const db::database& registry, const export_request& request);

// The run when the registry could not be opened: the event log says so, and the message
// names the log.
export_run registry_not_opened(const export_request& request);

}  // namespace qaltin::station::exchange
