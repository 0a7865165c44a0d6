#pragma once
// The VHF/UHF window's filter: conditions of a field, an operator and a value (the rows of
// the filter dialog), evaluated over the stored values of a table's rows. The value is
// compared as a value of the field's type, never put into an expression.

#include <QList>
#include <QString>
#include <QStringList>

namespace qaltin::oldreg {

class urh_karbantarto;
class table_image;

enum class filter_op { egyenlo, nem_egyenlo, kisebb, kisebb_egyenlo, nagyobb, nagyobb_egyenlo, kezdodik, tartalmaz, ures, null_erteku, kozott };

// The operators as the dialog lists them, from "Egyenlő" to "Között".
QStringList filter_op_names();

struct filter_condition {
    QString field;
    filter_op op = filter_op::egyenlo;
    QString value;
    QString value2;           // the upper bound of "Között"
    bool match_case = false;  // texts only
};

// Whether the row of the image meets every condition; a condition over a field the table
// does not have is met by no row.
bool meets(const table_image& image, int row, const QList<filter_condition>& conditions);

// The conditions as the window names them (the filter caption), e.g. "varos Egyenlő 'Győr'".
QString describe(const QList<filter_condition>& conditions);

// Sets the filter of the conditions on the window's table `alias` (none: switches it off),
// records it in `szuroalias` and `szurofeltetel`, puts the table on its first passing row in
// its order and reads the records there. False when no row passes (the filter stays, the
// records read are the empty ones at the end).
bool apply_filter(urh_karbantarto& w, const QString& alias, const QList<filter_condition>& conditions);

}  // namespace qaltin::oldreg
