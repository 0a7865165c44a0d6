#pragma once
// The partner register window `qev_partner`: modeless from the menu, modal with "NEWCEG" or
// "MODCEG" + partner id from the station registry (answering the saved id, 0 without a save).
// Its rules and data work are partner_register's; the window only wires its controls.

#include "station/registers/partner_logic.h"
#include "station/registers/forms/register_frame_ui.h"

#include <memory>

class QTableView;
class QTabWidget;

namespace qaltin::station {

class employee_model;

class qev_partner : public register_window {
    Q_OBJECT
public:
    qev_partner(QWidget* parent, const QVariant& mode = {}, const QVariant& id = {});
    ~qev_partner() override;

    partner_register& logic() { return *logic_; }
    // The pick list the caption searches open (the registry's partner pick list by default).
    void set_pick_list(pick_list list) { pick_ = std::move(list); }

    void adatmentes() override;
    void torles() { delete_currentrecord(); }
    void uj_adatlap();
    qint64 uj_dolgozo();
    // The grid's delete mark on a row, put on or taken back.
    void mark_employee_deleted(int row);
    // Shows the record and the employees again.
    void refresh() override;

protected:
    void database_close() override;

private:
    void build();
    QLineEdit* line(const QString& field, int length, bool upper = false, const QString& tooltip = QString());
    void field_left(const QString& field);
    void search_by(const QString& field);

    std::unique_ptr<partner_register> logic_;
    pick_list pick_;

    QTabWidget* pages_ = nullptr;
    QTableView* grid_ = nullptr;
    employee_model* model_ = nullptr;
};

// The modal calls of the station registry: "NEWCEG" or "MODCEG" with a partner id; the
// saved partner's id, 0 when the window was left without saving.
qint64 qev_partner_modal(QWidget* parent, const QString& mode, qint64 partnerid);

// The captions the partner window gives the fields of `partner`, for its pick lists: an
// address field named with its address ("Telephely: Város", "Számlázási levelezési: Ir.szám"),
// as the three address pages repeat the same captions.
QHash<QString, QString> partner_field_captions();

}  // namespace qaltin::station
