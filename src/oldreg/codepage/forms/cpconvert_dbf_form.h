#pragma once
// The window `cpconvert_dbf` "Kódlap beállítások": a DBF file's name, the code page it records
// and the one to record (cpconvert_dbf.h).

#include "shell/environment.h"
#include "shell/user.h"

#include <QDialog>

#include <functional>

class QLineEdit;

namespace qaltin::oldreg {

class cpconvert_dbf_form : public QDialog {
    Q_OBJECT
public:
    explicit cpconvert_dbf_form(QWidget* parent = nullptr);

    // Reads the named file's code page into the current box (`get_curcp_xxx`).
    void read_current();
    void convert();

    // The file chooser of the label (tests put in their own).
    std::function<QString(QWidget*)> chooser;

private:
    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    QLineEdit* get_dbfname_ = nullptr;
    QLineEdit* get_curcp_ = nullptr;
    QLineEdit* get_newcp_ = nullptr;
};

// Registers `cpconvert_dbf` with the form registry.
void register_codepage_forms();

}  // namespace qaltin::oldreg
