#pragma once
// The frame both old registries' datasheet windows share: the selection fields with their note
// beside the kinds of sheet, the print and exit buttons under them, Esc for the exit. A
// window adds its fields and boxes, then finishes the frame; its print button runs its run.

#include "oldreg/reports/datasheet.h"
#include "shell/form_registry.h"

#include <QDialog>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qaltin::oldreg {

class sheet_dialog : public QDialog {
    Q_OBJECT
public:
    // The print button; answers whether a job went out.
    virtual bool print() = 0;
    // Where a run writes its job instead of the preview or the printer (tests, PDF).
    void set_pdf_file(const QString& path) { pdf_file_ = path; }

protected:
    sheet_dialog(QWidget* parent, const char* name, const char* title);

    // A selection field under its caption.
    QLineEdit* add_field(const char* name, const char* caption, int max_length);
    // A kind of sheet (or the preview) to tick.
    QCheckBox* add_box(const char* name, const char* caption, bool checked);
    // The note under the fields, the buttons and the layout; the given fields lose their
    // trailing blanks when left. Answers the print button.
    QPushButton* finish(const QList<QLineEdit*>& trimmed, const char* print_name, const char* exit_name);
    // The run's environment and where its job goes: a PDF file set wins over the preview.
    void prepare(sheet_run& run, bool preview) const;

private:
    QFormLayout* fields_ = nullptr;
    QVBoxLayout* boxes_ = nullptr;
    QString pdf_file_;
};

// The menu's opener of a datasheet window: modal, opened with the caller's codes.
template <class window>
void register_sheet_dialog(const QString& name)
{
    shell::form_registry::instance().add(name, [](QWidget* parent, const QVariantList& args) {
        window form(parent, args);
        form.exec();
    });
}

}  // namespace qaltin::oldreg
