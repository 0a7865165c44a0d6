/*
 * Builds the small widgets and runs the modal pickers that dialogs share: the builders return
 * children owned by the parent passed in, and the pickers block until the user decides and answer
 * a path, or an empty text when nothing was picked.
 */
#include "station/exports/forms/dialog_parts.h"

#include "platform/ui/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

namespace qaltin::station {

QLineEdit* pattern_box(QWidget* parent, const QString& name, int length, const QString& value)
{
    auto* e = new QLineEdit(value, parent);
    e->setObjectName(name);
    // A starting value longer than the limit is cut here, so with length 7 an eight-character
    // value shows only its first seven.
    e->setMaxLength(length);
    return e;
}

QPushButton* close_picture_button(QDialog* dialog)
{
    auto* pb_esc = new QPushButton(dialog->style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), dialog);
    pb_esc->setObjectName(QStringLiteral("pb_esc"));
    pb_esc->setToolTip(QStringLiteral("Kilépés"));
    QObject::connect(pb_esc, &QPushButton::clicked, dialog, &QDialog::reject);
    // Esc clicks the button instead of rejecting the dialog itself, so both ways out stay one
    // path.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), dialog);
    QObject::connect(esc, &QShortcut::activated, pb_esc, &QPushButton::click);
    return pb_esc;
}

QString choose_target_file(QWidget* parent, const QString& extension, const QString& current)
{
    const auto dialog = ui::make_file_dialog(parent, {extension, QStringLiteral("Cél file:"), QStringLiteral("Ok")});
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(extension);
    // Directory and name are set apart: "C:/out/a.xls" opens "C:/out" with "a.xls" filled in.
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
    // Qt's own dialog honours the accept text set below; a native one may ignore it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, button);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString with_note(const QString& text, const QString& note)
{
    return note.isEmpty() ? text : text + QStringLiteral("\r\n") + note;
}

}  // namespace qaltin::station
