#pragma once
// The window `urh_dbf_konvertalo` "Adatbázis konvertáló": the old program's directory, the
// registry's directory and the button that runs the import (urh_dbf_konvertalo.h).

#include "oldreg/vhfuhf/exchange/forms/exchange_form_parts.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QWidget>

class QLineEdit;

namespace qaltin::oldreg {

class urh_dbf_konvertalo_form : public QWidget {
    Q_OBJECT
public:
    explicit urh_dbf_konvertalo_form(QWidget* parent = nullptr);

    void convert();

    directory_picker picker;

private:
    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    QLineEdit* get_olddbfdir_ = nullptr;
    QLineEdit* get_urhdir_ = nullptr;
};

// Registers `urh_dbf_konvertalo` with the form registry.
void register_msdos_import_forms();

}  // namespace qaltin::oldreg
