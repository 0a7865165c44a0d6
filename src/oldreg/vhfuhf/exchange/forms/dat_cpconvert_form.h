#pragma once
// The window `dat_cpconvert` "Kódlap konvertálás": the directory of the exchange files, the
// three files to convert, the current and the new code page, and the button that runs the
// conversion (dat_cpconvert.h).

#include "oldreg/vhfuhf/exchange/forms/exchange_form_parts.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace qaltin::oldreg {

class dat_cpconvert_form : public QWidget {
    Q_OBJECT
public:
    explicit dat_cpconvert_form(QWidget* parent = nullptr);

    void convert();

    directory_picker picker;

private:
    QLineEdit* get_datdir_ = nullptr;
    QCheckBox* cb_upa_ = nullptr;
    QCheckBox* cb_uen_ = nullptr;
    QCheckBox* cb_ual_ = nullptr;
    QLineEdit* get_curcp_ = nullptr;
    QLineEdit* get_newcp_ = nullptr;
};

}  // namespace qaltin::oldreg
