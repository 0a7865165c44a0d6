#pragma once
// The filter dialog of the VHF/UHF window over one table: rows of a field, an operator from
// "Egyenlő" to "Között" ("Üres" and "NULL értékű" take no value), a value and, for a text
// field, whether the case counts. The logic is urh_szuro.h.

#include "oldreg/urh/urh_szuro.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qaltin::oldreg {

class table_image;

class urh_szuro_dialog : public QDialog {
public:
    static constexpr int row_count = 4;
    urh_szuro_dialog(QWidget* parent, const table_image& image);
    // The enabled rows as conditions.
    QList<filter_condition> conditions() const;

    // A row `szuro_mezofeltetel`.
    struct row {
        QCheckBox* enabled;
        QComboBox* field;
        QComboBox* op;
        QLineEdit* value;
        QLineEdit* value2;
        QCheckBox* match_case;
    };
    const row& at(int i) const { return rows_[i]; }

private:
    void update_row(row& r);
    const table_image& image_;
    QList<row> rows_;
};

// The conditions chosen, nothing after "Mégsem".
std::optional<QList<filter_condition>> urh_szuro(QWidget* parent, const table_image& image);

}  // namespace qaltin::oldreg
