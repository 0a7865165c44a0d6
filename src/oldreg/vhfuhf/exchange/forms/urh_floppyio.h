#pragma once
// The floppy exchange window `urh_floppyio` "Soros URH adatok feldolgozása": the exchange and
// table directories, the conversion options, the export's partner, network and document
// boxes, and the three runs (floppy_run.h) behind its buttons.

#include "oldreg/vhfuhf/exchange/forms/exchange_form_parts.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qaltin::oldreg {

class urh_floppyio : public QWidget {
    Q_OBJECT
public:
    // partner code, network code, document number: all optional.
    explicit urh_floppyio(const QVariantList& args = {}, QWidget* parent = nullptr);

    void import_files();
    void export_files();
    void delete_all();

    // The directory picker of the two labels (tests put in their own).
    directory_picker picker;

private:
    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    QLineEdit* get_datdir_ = nullptr;
    QLineEdit* get_urhdir_ = nullptr;
    QCheckBox* cb_ccppc852win_ = nullptr;
    QCheckBox* cb_ccpwinpc852_ = nullptr;
    QLineEdit* get_pktol_ = nullptr;
    QLineEdit* get_hktol_ = nullptr;
    QLineEdit* get_esztol_ = nullptr;
    QCheckBox* cb_subdir_ = nullptr;
};

// Registers `urh_floppyio` and `dat_cpconvert` with the form registry.
void register_exchange_forms();

}  // namespace qaltin::oldreg
