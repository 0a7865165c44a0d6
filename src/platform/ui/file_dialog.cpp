/*
 * Builds a Qt file chooser from a request and, in the modal call, runs it and hands back the one
 * chosen path.
 */
#include "platform/ui/file_dialog.h"

#include <QFileDialog>

namespace qaltin::ui {

// The caller owns the dialog and must let it go before the parent, which deletes its children too.
std::unique_ptr<QFileDialog> make_file_dialog(QWidget* parent, const file_request& request)
{
    auto dialog = std::make_unique<QFileDialog>(parent, request.title);
    // The system's own dialog would not take the label and the button text.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // "msi" gives "*.msi"; an extension passed with its dot would give "*..msi".
    dialog->setNameFilter(QStringLiteral("*.%1").arg(request.extension));
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);  // "QORQEV.DBC" is a .dbc file too
    if (!request.label.isEmpty())
        dialog->setLabelText(QFileDialog::FileName, request.label);
    if (!request.button.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.button);
    return dialog;
}

QString choose_file(QWidget* parent, const file_request& request)
{
    const auto dialog = make_file_dialog(parent, request);
    // An empty selection is ruled out here, since constFirst below needs an entry.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

}  // namespace qaltin::ui
