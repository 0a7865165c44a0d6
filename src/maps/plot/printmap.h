#pragma once
// A whole print of a map (`printmap_main`): the plot file written stage by stage around the
// caller's plot events, then sent raw to a printer or kept. The newer window writes
// `tmpprn_terkep.plt` in its work directory and sends it to the default printer ("DEFAULT"),
// to one chosen in the printer dialog ("PROMPT") or keeps it ("PLTFILE"); the older set
// writes a file of its own in the work directory, sends it to the port "LPT1" (the setting
// `nyomtatoportok/LPT1`: a device or file, or a printer reached through `lp`) and deletes it.
// A file that cannot be made or written, or a run the user stops, sends nothing. In the file
// mode a file there already is replaced only after the question, and the run names the file.

#include "maps/terkep2_map.h"

#include <QString>

#include <functional>
#include <optional>

namespace qaltin::maps::plot {

// How the newer window's plot reaches a printer.
struct plot_target {
    // "PROMPT": the printer chosen in the dialog; nullopt when it was cancelled.
    std::function<std::optional<QString>()> choose_printer;
    // The program that prints raw on its standard input.
    QString lp_program = QStringLiteral("lp");
};

// The newer window's plot file in the work directory.
QString plot_file_path(const QString& workdir);

// `printmap_main` of the newer window, `cprinterkimenet` "DEFAULT", "PROMPT" or "PLTFILE".
// False, after its message, when the previous file cannot be deleted, the file cannot be
// made or a write fails (the file is then removed); true otherwise.
bool printmap_main(terkep2_map& map, const QString& cprinterkimenet, const plot_target& target = {});

// `printmap_main` of the older set: the plot sent to "LPT1" when the run was not stopped,
// the file deleted in every case.
bool printmap_main_older(terkep2_map& map);

// `prnfile_to_printer`: the file sent raw to the printer `cprintername` ("DEFAULT": the
// system's default one; "PROMPT": the one chosen in the dialog, nothing when it is
// cancelled), through the sender of the program's print files, the job ended by a page
// eject (a form feed).
bool prnfile_to_printer(const QString& cprnfilename, const QString& cprintername, const plot_target& target = {});

}  // namespace qaltin::maps::plot
