#pragma once
// The registry's pick list window: the rows of the caller's table in its order, the search
// box that reaches a row by the beginning of its key, Ok and close. The partner variant
// adds the seven role ticks and "Szűrés". The answer is the chosen row's key, -1 without one.

#include "station/picklists/pick_list_model.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QTableView;

namespace qaltin::station::picklists {

class pick_table;

class qev_valasztolista : public QDialog {
    Q_OBJECT
public:
    qev_valasztolista(const pick_request& request, bool partner, QWidget* parent = nullptr);
    ~qev_valasztolista() override;

    bool loaded() const { return model_ != nullptr; }
    // The answer: the chosen row's key after Ok, -1 otherwise.
    qint64 valaszrecno() const { return valaszrecno_; }
    // "Szűrés": the ticked roles as the filter.
    void apply_roles();
    // Ok: the current row's key (-1 on an empty list), closes.
    void choose();

private:
    void show_row(int row);
    void typed(const QString& text);

    std::unique_ptr<pick_list_model> model_;
    pick_table* table_ = nullptr;
    QTableView* gvl_ = nullptr;
    QLineEdit* keresendo_ = nullptr;
    QList<QCheckBox*> ticks_;
    qint64 valaszrecno_ = -1;
    bool typing_ = false;
};

// The generic and the partner pick list as the registers and the registry window call them.
qint64 generic_list(const pick_request& request);
qint64 partner_list(const pick_request& request);

// Installs both in place of the registers' plain list.
void register_pick_lists();

}  // namespace qaltin::station::picklists
