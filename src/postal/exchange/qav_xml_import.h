#pragma once
// The postal XML import without its widgets: the checks of the file-name box, and
// `ctrl_import_xmlfile`, one run from the typed name to the view offer. The run never opens
// the user's postal database: it copies the postal template directory into the working
// directory "qavxmlimp" of the temporary directory, opens that copy on a connection of its
// own and reads the file into it in one transaction, so a file that fails leaves nothing of
// itself in the copy. After "Igen" to the view offer the running environment's postal
// directory and default provider point at the copy, in memory only; the setup's own values
// are kept beside it (app_context::own_setup) for the settings form.
// The working directory is the program's own: it is made empty and marked, and a run copies
// over it only while it holds nothing but the mark and the template's files. It is never the
// setup's postal data directory nor the template directory, and a copy another program holds
// is never replaced under it; one whose pages do not read (a run cut short) is replaced, and
// the log says it was damaged. The template's files are copied beside the old ones first and
// replace them only when all are whole.

#include "shell/environment.h"

#include "platform/db/engine_text.h"

#include <QString>

#include <functional>

namespace qaltin::postal {

inline const QString qav_xml_import_caption = QStringLiteral("Adatok importálása XML állományból");
inline const QString qav_xml_import_log_name = QStringLiteral("event_qav_xmlimp.txt");
inline const QString qav_xml_import_dir_name = QStringLiteral("qavxmlimp");
inline const QString qav_xml_import_ref_name = QStringLiteral("qavxmlimpref");
inline const QString qav_xml_import_notice_title = QStringLiteral("Figyelem!");
inline const QString qav_xml_import_notice_text =
    QStringLiteral("Ön az xml állományból beolvasott adatbázist tudja megtekinteni jelenleg.");

// The working directory of the environment's temporary directory, with its closing '/'.
QString qav_xml_import_dir(const shell::radiokornyezet& env);

// The box's start value: the temporary directory (resolved) + "qax_qav_halozati_" + yyyymmdd + ".xml".
QString qav_xml_import_default_name(const shell::radiokornyezet& env);

// The file-name box's checks when it is left: they only warn; the answer is the text the box
// takes (".xml" added when missing, the file name lower-cased, the directory as typed).
QString qav_xml_import_check_name(const QString& text);

// Why the working directory may not take the template's copy (empty when it may): it is the
// setup's postal data directory `own_data_dir` or the template directory itself, or it holds
// anything the program did not put there, or it holds files without the program's mark.
QString qav_xml_import_dir_problem(const QString& work_dir, const QString& ref_dir, const QString& own_data_dir);
// Marks the working directory as the program's own; false when the mark cannot be written.
bool qav_xml_import_mark_dir(const QString& work_dir);
// What the working copy `work_file` is found as: none when there is no file, when it is no
// database or one that no one holds; damaged when it is a database whose pages do not read (the
// program's own scratch, a run cut short while it was written: it is replaced); locked or
// write_locked when another connection or program holds it and keeps it past `wait_ms`, or the
// fault of its file that keeps it from being opened or locked (never replaced then).
db::file_fault qav_xml_import_copy_fault(const QString& work_file, int wait_ms = 3000);
// True when the working copy may be replaced: no fault, or damaged.
bool qav_xml_import_copy_free(const QString& work_file, int wait_ms = 3000);
extern const QString qav_xml_import_part_suffix;

class qav_xml_import {
public:
    explicit qav_xml_import(const shell::radiokornyezet& env);

    shell::radiokornyezet& env() { return env_; }
    // The lines of the form's message box `edit_infomess`.
    std::function<void(const QString&)> progress;

    // ctrl_import_xmlfile on the box's text: 1 when the file was read (and, when the user
    // agreed, the view switched); -1 when reading it failed (nothing of it kept, no view
    // offered); -1001 to -1008 and -1010 to -1012 when the run stopped before reading.
    int ctrl_import_xmlfile(const QString& box_text);
    // The user took the view offer in the last run: the form closes itself.
    bool view_switched() const { return view_switched_; }

private:
    shell::radiokornyezet env_;
    // The setup's own postal data directory (resolved), also while a view has switched the
    // running environment to the working copy.
    QString own_data_dir_;
    bool view_switched_ = false;
    void line(const QString& text);
};

}  // namespace qaltin::postal
