#include "maps/forms/printer_choice.h"

#include <QPrintDialog>
#include <QPrinter>

namespace qaltin::maps {

std::optional<QString> choose_printer(QWidget* parent)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Nyomtató kiválasztása"));
    // Only the printer is asked: the plot carries its own pages.
    dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return printer.printerName();
}

}  // namespace qaltin::maps
