#pragma once
// `qev_adatellenorzes`: the plausibility report of the fixed-service (microwave) networks
// chosen by the three code patterns, written into the exchange event log before the export
// writes anything. Every finding is one line: 15 blanks, the text and the station's name.
// The report changes nothing, and a finding stops nothing; a read that fails stops the
// report (and so the export) with the table named, before any finding it would bear on.

#include "station/exchange/exchange_files.h"

#include "platform/db/database.h"

#include <QDate>
#include <QString>

namespace qaltin::station::exchange {

// Shown while the report runs.
inline const QString status_checking = QStringLiteral("Adatok ellenőrzése ...");

// The patterns are those of the export ("*" for an empty one); today gives the latest
// commissioning year allowed (this year plus one).
outcome qev_adatellenorzes(const db::database& registry, exchange_log_sink& log, const QString& partnerkod,
                           const QString& halozatkod, const QString& okiratszam, const QDate& today = QDate::currentDate());

}  // namespace qaltin::station::exchange
