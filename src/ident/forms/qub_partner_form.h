#pragma once
// The partner form `qub_partner`: one partner of the identifier database with its employees.

#include "ident/forms/qub_frame.h"

class QStandardItemModel;
class QTableView;

namespace qaltin::ident {

class qub_partner_form : public qub_window {
    Q_OBJECT
public:
    // mode: none for the window of the menu, "NEW", or "MOD" with the partner id.
    explicit qub_partner_form(QWidget* parent, const QVariant& mode = {}, const QVariant& id = {});
    partner_register& partners() { return static_cast<partner_register&>(rules()); }
    void refresh() override;
    // The list's buttons: a new employee of the partner shown, the employee of the list's row.
    void dolgozo_add();
    void dolgozo_edit();

private:
    void dbc_read_select_into_tmp();

    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
};

// The partner form called by name: modeless without a mode, otherwise modal with its result.
qint64 open_qub_partner(QWidget* parent, const QVariant& mode = {}, const QVariant& id = {});

}  // namespace qaltin::ident
