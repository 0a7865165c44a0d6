#pragma once
// What the dialogs of the exports and batch tools share: the box of a code pattern, and the
// pickers of the target file of an extension ("Cél file:", "Ok"), which need not exist yet,
// and of a directory with a title and an accept text.

#include <QString>

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qaltin::station {

// A pattern box of at most length characters under its control name.
QLineEdit* pattern_box(QWidget* parent, const QString& name, int length, const QString& value);

// The close button `pb_esc` with the close picture; it and Esc leave the dialog.
QPushButton* close_picture_button(QDialog* dialog);

// The chosen file with the extension added when it was left off; empty without a choice.
QString choose_target_file(QWidget* parent, const QString& extension, const QString& current);
QString choose_directory(QWidget* parent, const QString& title, const QString& button, const QString& start);

// A run's closing text with a note on a line of its own below it (none when the note is empty).
QString with_note(const QString& text, const QString& note);

}  // namespace qaltin::station
