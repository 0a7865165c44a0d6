#pragma once
// The file chooser of the forms: files of one extension (in any letter case), the label of
// the file name box, the text of the accept button and the window title as the caller says.

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace qaltin::ui {

struct file_request {
    QString extension;  // without the dot: "msi"
    QString label;      // of the file name box: "Beolvasandó:"
    QString button;     // the accept button: "Import"
    QString title{};    // empty: the toolkit's own "open" title
};

// The chooser set up for the request, not yet shown.
std::unique_ptr<QFileDialog> make_file_dialog(QWidget* parent, const file_request& request);
// Shows the chooser modally: the chosen file's path, empty when none was chosen.
QString choose_file(QWidget* parent, const file_request& request);

}  // namespace qaltin::ui
