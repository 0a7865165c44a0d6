#pragma once
// The pick list of both old registries, `urh_valasztolista`, without its window: an order code
// puts its table into that order with its relations and names the caption; typed characters
// look the beginning of the order's key up as the key is stored; the list opens on the row
// its table stood on (the record the caller shows); the result is the chosen
// row's record number, or -1 with the caller's table put back on its row.

#include "oldreg/work_areas.h"

#include <QList>
#include <QString>

namespace qaltin::oldreg {

// The first row of the area's order (within its filter) whose key begins with `text`: with
// `exact`, whose key is `text` (trailing blanks aside). -1 when none, or the order is none.
int find_by_beginning(work_area& area, const QString& text, bool exact);

class urh_valasztolista {
public:
    // exact: whether the search text must be the whole key; the list searches by beginnings.
    explicit urh_valasztolista(const QString& order_code, bool exact = false);

    const QString& felirat() const { return felirat_; }
    // The window caption: felirat, and the search text while there is one.
    QString caption() const;
    const QString& kifejezes() const { return kifejezes_; }
    // The table the grid shows, nullptr when the caller had none selected.
    work_area* shown() const { return shown_; }
    // Its rows in its current order, and the current one (-1 past its end).
    QList<int> rows() const;
    int current() const { return shown_ ? shown_->row() : -1; }
    void set_current(int row);

    // A typed character (code 32 or more), and Backspace.
    void type(QChar c);
    void backspace();

    // OK: the current row's record number (-1 without one); the close button and Esc: -1.
    // Either closes the list and answers valaszrecno.
    int ok();
    int cancel();

private:
    void search();
    int finish();
    QString felirat_ = QStringLiteral("Választás listából");
    QString kifejezes_;
    work_area* shown_ = nullptr;
    bool exact_;
    int valaszrecno_ = -1;
    QString old_select_;
    int old_recno_ = -1;
};

}  // namespace qaltin::oldreg
