#pragma once
// The window `mikro_floppyio` "Qelmo2 formátumú mikro (dbf) adatok felolvasása": the exchange
// and registry directories, the import settings and the export's partner and network codes,
// with the two runs (mikro_exchange.h) behind its buttons.

#include "oldreg/microwave/exchange/mikro_exchange.h"
#include "oldreg/vhfuhf/exchange/forms/exchange_form_parts.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace qaltin::oldreg {

class mikro_floppyio : public QWidget {
    Q_OBJECT
public:
    // partner code, network code: both optional.
    explicit mikro_floppyio(const QVariantList& args = {}, QWidget* parent = nullptr);

    void import_files();
    void export_files();

    directory_picker picker;
    // The file of a kind when the names are not fixed (tests put in their own): nullopt for
    // Cancel, empty for the skip button.
    std::function<std::optional<QString>(mikro_file)> chooser;

private:
    std::optional<QString> choose_file(mikro_file f);
    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    QLineEdit* get_qordir_ = nullptr;
    QLineEdit* get_mikrodir_ = nullptr;
    QCheckBox* cb_kotottfilenev_ = nullptr;
    QCheckBox* cb_gen_hianyzohalrek_ = nullptr;
    QCheckBox* cb_fill_xkod_ = nullptr;
    QLineEdit* fill_pkod_ = nullptr;
    QLineEdit* fill_hkod_ = nullptr;
    QLineEdit* fill_okiratszam_ = nullptr;
    QCheckBox* cb_allkod_kiosztas_ = nullptr;
    QLineEdit* get_pkod_ = nullptr;
    QLineEdit* get_hkod_ = nullptr;
};

// Registers `mikro_floppyio` with the form registry.
void register_mikro_exchange_forms();

}  // namespace qaltin::oldreg
