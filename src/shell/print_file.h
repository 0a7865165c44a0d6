#pragma once
// `copy_prn`: sends a file that the program has written (a plot file) byte for byte to a
// printer port, in pieces of 500 bytes, with its progress in the status window; a key
// press can interrupt it (interrupt.h). A port stands for a device or file to write to,
// or for a printer reached through `lp` (raw); which one is a setting of the port.

#include <QString>

class QSettings;

namespace qaltin::shell {

struct printer_port {
    enum class kind { file, lp };
    kind type = kind::lp;
    QString target;                              // the file or device; the printer (empty: the default one)
    QString lp_program = QStringLiteral("lp");  // the print command
    bool page_eject = false;                     // a form feed ends the job (a printer's job, not a port copy)
};

// The setting of a port, key "nyomtatoportok/<port>": "file:<path>" (or a bare path) to
// write into a device or file, "lp:<printer>" or nothing to print through lp.
printer_port port_setting(const QString& port, const QSettings& settings);
// The same from the program's own settings.
printer_port port_setting(const QString& port);

// Sends the file to the port of the setting ("LPT1" unless given). True when the file
// went out, or when the user stopped it (what was sent stays sent); false, after a
// message, when the file cannot be read or the port cannot be written.
bool copy_prn(const QString& file_name, const QString& port = QStringLiteral("LPT1"));
bool copy_prn(const QString& file_name, const printer_port& port);

}  // namespace qaltin::shell
