#pragma once
// The XML file of one identifier request (root QEZ_QUB_KER) for the exchange with the
// authority, written from the stored rows, not from the screen. The file is ISO-8859-2 as
// its declaration says (characters outside it as numeric character references) and takes
// its name only when it is complete: a failed write leaves an older file of that name as it
// was. The run writes its event log "event_azongazd_expimp.txt" in the temporary directory.

#include "platform/db/database.h"

#include <QDateTime>
#include <QString>

namespace qaltin::ident {

inline const QString kerelem_log_file_name = QStringLiteral("event_azongazd_expimp.txt");

// The name the file is written under: the file name lower-cased (the directory keeps its
// case), with one ".xml" at its end.
QString kerelem_xml_path(const QString& chosen);

// The four opening lines, each ended with CR LF, made at `now`.
QString kerelem_xml_header(const QDateTime& now);

struct kerelem_xml_run {
    bool ok = false;       // every write landed and the file took its name
    bool created = false;  // the file could be started (the log was written)
    QString log_path;
};

// xml_mainctrl without the file dialog: writes request `kerelemid` (a key no row holds
// writes an empty document) to `path`, logging to the temporary directory `tmpdir`.
kerelem_xml_run write_kerelem_xml(const db::database& db, qint64 kerelemid, const QString& path, const QString& tmpdir,
                                  const QDateTime& now = QDateTime::currentDateTime());

}  // namespace qaltin::ident
