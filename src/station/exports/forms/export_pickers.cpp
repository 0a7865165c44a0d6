/*
 * Runs two modal file pickers, one for a file to be written and one for a directory, each
 * answering the path picked or an empty text, which callers must test before using it.
 */
#include "station/exports/forms/export_pickers.h"

#include "platform/ui/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace qaltin::station {

QString choose_target_file(QWidget* parent, const QString& extension, const QString& current)
{
    const auto dialog = ui::make_file_dialog(parent, {extension, QStringLiteral("Cél file:"), QStringLiteral("Ok")});
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The suffix is added only to a name without one: with "xls", "list" becomes "list.xls", while
    // "list.txt" stays.
    dialog->setDefaultSuffix(extension);
    if (!current.isEmpty()) {
        dialog->setDirectory(QFileInfo(current).absolutePath());
        dialog->selectFile(QFileInfo(current).fileName());
    }
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

QString choose_directory(QWidget* parent, const QString& title, const QString& button, const QString& start)
{
    QFileDialog dialog(parent, title, start);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    // This option counts only in Directory mode, so the mode is set before it.
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, button);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

}  // namespace qaltin::station
