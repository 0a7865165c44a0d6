#pragma once
// The runs of the floppy exchange form: the five exchange files of a directory read into the
// VHF/UHF tables, one partner's licences written into them, and the five tables emptied.
//
// The import and the emptying are each one journaled change of the table layer: the DBF
// files are edited in place and a failure (or a killed program) leaves them as they were.
// The export writes each file under a temporary name and gives the set its names only when
// every line is written, so a failure leaves no half-written set behind. What happened is
// said through platform/message.h with the form's texts.

#include "oldreg/vhfuhf/exchange/dat_format.h"
#include "shell/environment.h"
#include "shell/user.h"

#include <QString>
#include <QStringList>

#include <array>

namespace qaltin::oldreg {

struct floppy_import_request {
    QString datdir;   // of the exchange files
    QString urhdir;   // of the VHF/UHF tables
    bool from_852 = true;
    // The lines' date form, the run's own: nothing of the program's date setting changes.
    dat_date_form dates{};
};

struct floppy_import_result {
    bool committed = false;
    std::array<int, 5> stored{};   // rows stored a file, in the order of dat_files()
    std::array<int, 5> refused{};  // lines refused a file
};

floppy_import_result floppy_import(const floppy_import_request& request, const shell::radiokornyezet& env,
                                   const shell::dolgozo& worker);

struct floppy_export_request {
    QString partner;           // normalised to the stored width: "7" stands for "   7"
    QString network_pattern;   // "*" any run, "?" one character; empty: every network
    QString document_pattern;
    QString datdir;
    QString urhdir;
    bool to_852 = true;
    bool subdirs = false;      // one subdirectory a licence
};

struct floppy_export_result {
    bool written = false;
    int stations = 0;
    QStringList dirs;  // the directories a set was written into
    QStringList files;  // every file written, with its directory
};

// A set of an earlier export in the exchange directory is replaced only after the question
// ("Nem" preselected); a finished export names every file it wrote.
floppy_export_result make_dat(const floppy_export_request& request, const shell::radiokornyezet& env);

// Empties the five tables of the directory after the question; false when nothing was emptied.
bool delete_all_urh(const QString& urhdir, const shell::radiokornyezet& env, const shell::dolgozo& worker);

// The partner code as the tables store it: right-aligned in 4 characters.
QString normalised_partner_code(const QString& typed);
// Whether a stored value matches a pattern as a whole ("*" any run, "?" one character),
// trailing blanks of both not counting; an empty pattern matches everything.
bool dat_pattern_matches(const QString& pattern, const QString& value);
// The station passes the export's network and document patterns.
bool joallomas(const QString& network_pattern, const QString& document_pattern, const QString& network,
               const QString& document);

// The subdirectory of a licence: partner code and network code filled with zeros to 4 and
// 3 characters, "_" and the unique part; characters that could leave the directory become "_".
QString licence_subdir_name(const QString& partner, const QString& network, const QString& unique);

}  // namespace qaltin::oldreg
