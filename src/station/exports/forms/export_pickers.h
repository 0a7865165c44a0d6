#pragma once
// The pickers of the export dialogs: the target file of an extension ("Cél file:", "Ok"),
// which need not exist yet, and a directory with a title and an accept text.

#include <QString>

class QWidget;

namespace qaltin::station {

// The chosen file with the extension added when it was left off; empty without a choice.
QString choose_target_file(QWidget* parent, const QString& extension, const QString& current);
QString choose_directory(QWidget* parent, const QString& title, const QString& button, const QString& start);

}  // namespace qaltin::station
