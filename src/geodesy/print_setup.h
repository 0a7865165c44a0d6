#pragma once
// `qevkoord_print_setup`: the country code, datasheet code and output choice of a datasheet
// print, and the report run's output mode that an output code stands for.

#include <QString>

#include <optional>

namespace qaltin::geodesy {

enum class report_output {
    preview,              // shown on screen
    printer,              // straight to the printer, nothing shown
    printer_with_dialog,  // to the printer after the printer-choice dialog
};

class qevkoord_print_setup {
public:
    QString orszagkod;
    int adatlapkod = 0;
    int kimenetkod = 0;
    report_output kimenet = report_output::preview;

    // Sets kimenetkod when a code is given and derives kimenet: 2 printer, 3 printer after
    // the dialog, any other code the preview.
    void setup_kimenet(std::optional<int> nkimenetkod = std::nullopt);
};

}  // namespace qaltin::geodesy
