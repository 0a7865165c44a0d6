#pragma once
// The environment object `radiokornyezet`: where every data area lives, the structure
// versions the databases must have, the default postal provider and the wizard switch.
// Its stored part is one named setup, a row of the setup table `radioini` of the start
// directory; one row is flagged as the default and is loaded at start.

#include "platform/result.h"

#include <QString>

namespace qaltin::shell {

// The structure version of the postal database `quva_qav` that this program needs: the
// default of every environment object and what the start-up stamps, so that a window run on
// its own asks for the same version as the running program.
inline const QString qav_program_version = QStringLiteral("6.2.3");

class radiokornyezet {
public:
    radiokornyezet();

    // --- identity
    QString setupname;
    bool defaultenv = false;
    QString verzioszam;

    // --- directories (texts ending in a backslash, relative to the start directory)
    QString be_datadir, be_refdir, qev_datadir, qev_refdir, dtmdir, isatdir, koordir, mapdir, mappicdir,
        mehdir, meresdir, mikrodir, mintadir, musordir, qav_dir_data, qav_dir_ref, qupla_datadir,
        qupla_refdir, qupla_setupdir, qupla_tmpdir, refdir, rszdir, tmpdir, urhdir, hcminputfxdir,
        hcminputlmdir, hcmexedir, hcmborderdir, hcmtopodir, qubdatadir, qubrefdir, qonselaexedir;

    // --- postal settings
    int qav_defszolgaltatocegid = 0;
    int qav_defszolgaltatoceg_jel_epsz = 0;
    int qav_defszolgaltatoceg_jel_epszh = 0;
    int qav_defszolgaltatoceg_jel_epsznh = 0;
    int qav_deforszagid_hungary = 2000;
    int qav_wizard_onoff = 0;
    bool qav_wizard_needdatarefresh = false;

    // --- versions, captions, firm (not stored in the setup)
    QString prog_verzioszam;
    QString dbc_verzioszam_qev = QStringLiteral("6.0.0");
    QString qub_dbc_verzioszam = QStringLiteral("1.0.0");
    QString qav_dbc_verzioszam = qav_program_version;
    QString qupla_dbc_verzioszam = QStringLiteral("1.2.4");  // the planning database's
    QString prog_caption;
    QString pr_ceg_nev, pr_ceg_varos, pr_ceg_uhsz;
    QString fh_ceg_partnerkod = QStringLiteral("480480");

    // The start directory the relative directories are resolved against; the current
    // directory unless set.
    QString start_dir;

    // The structure version of the setup table this class writes.
    static QString setup_version() { return QStringLiteral("6.1.0"); }

    void set_default();
    // Copies another loaded environment; false (with the warning) when there is none.
    bool read_from_mem(const radiokornyezet* source);
    // "OK", "NemTalalt" or "ErrorInOpen".
    QString inic_load(const QString& name = QString());
    // Stores the object as the setup row of its name, or the message of why it was not
    // stored (the stored setup is then as it was).
    outcome inic_save();
    // "OK", "ERROR_CR_ENVDBF", "ERROR_CO_ENVDBF" or "ERROR_CC_ENVDBF".
    QString open_kornyezetdbf();
    void close_kornyezetdbf();
    // Clears a default provider the postal database no longer has, and stores that (a
    // store that fails is told here).
    void chk_qavdefcegid();
    // Rewrite their one field of the setup's stored row (nothing when the setup was never
    // stored), or answer the message of why it was not stored.
    outcome save_qav_defszolgaltatocegid();
    outcome save_qav_wizard_onoff();
    void setup_recdel();
    void set_publicenv() const;

    // Absolute path of a directory setting, with '/' separators and no trailing slash.
    QString dir_path(const QString& setting) const;
    // The error text of the last failed open of the setup table (empty when it opened).
    QString last_open_error() const { return last_open_error_; }

private:
    QString setup_file() const;
    QString last_open_error_;
};

// Absolute path of a directory text such as ".\tmp\" relative to the start directory:
// backslashes become '/', the trailing separator is dropped, case is kept. Empty for an
// empty text.
QString resolve_dir(const QString& start_dir, const QString& setting);

}  // namespace qaltin::shell
