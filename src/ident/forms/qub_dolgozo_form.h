#pragma once
// The employee form `qub_dolgozo`: one officer or representative with the partner it acts for.

#include "ident/forms/qub_frame.h"

class QMenu;

namespace qaltin::ident {

class qub_dolgozo_form : public qub_window {
    Q_OBJECT
public:
    // mode: none for the window of the menu, "NEW" with an optional partner id, or "MOD" with
    // the employee id.
    explicit qub_dolgozo_form(QWidget* parent, const QVariant& mode = {}, const QVariant& id = {});
    dolgozo_register& employees() { return static_cast<dolgozo_register&>(rules()); }
    void refresh() override;
    // The partner section: a choice from the partner list, and its shortcut menu (the items
    // enabled as the partner shown allows).
    void choose_partner();
    QMenu* partner_menu();

protected:
    bool first_record(const QVariant& id, const QString& missing_text) override;

private:
    void take_called_partner(qint64 partnerid);

    QLineEdit *partner_id_ = nullptr, *partner_nev_ = nullptr, *partner_adoszam_ = nullptr, *partner_varos_ = nullptr;
    QMenu* menu_ = nullptr;
};

qint64 open_qub_dolgozo(QWidget* parent, const QVariant& mode = {}, const QVariant& id = {});

}  // namespace qaltin::ident
