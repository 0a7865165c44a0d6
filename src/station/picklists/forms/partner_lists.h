#pragma once
// The sortable partner selection (`qev_select_partner`) and the employee list
// (`qev_partnerdolgozo_valasztolista`) windows.

#include "station/picklists/partner_selection.h"
#include "station/registry/registry_roles.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QListWidget;
class QStandardItemModel;
class QTableView;

namespace qaltin::station::picklists {

class qev_select_partner : public QDialog {
    Q_OBJECT
public:
    // The rows as the partner selection's logic read them.
    explicit qev_select_partner(QList<QStringList> rows, QWidget* parent = nullptr);
    ~qev_select_partner() override;

    partner_selection& list() { return *list_; }
    QTableView* grid() const { return gvl_; }
    // The partner id after Ok (0 on an empty list), -1 otherwise.
    qint64 answer() const { return answer_; }
    void choose();

private:
    void fill();

    std::unique_ptr<partner_selection> list_;
    QStandardItemModel* model_ = nullptr;
    QTableView* gvl_ = nullptr;
    QLineEdit* keresendo_ = nullptr;
    qint64 answer_ = -1;
};

class qev_partnerdolgozo_valasztolista : public QDialog {
    Q_OBJECT
public:
    explicit qev_partnerdolgozo_valasztolista(const QList<registry::employee_row>& apartdolgsel, QWidget* parent = nullptr);

    QListWidget* list() const { return li_dolgozo_; }
    // The 1-based row after Ok (0 when none is selected), -1 otherwise.
    int answer() const { return answer_; }
    void choose();

private:
    QListWidget* li_dolgozo_ = nullptr;
    int answer_ = -1;
};

// Registers "qev_select_partner" (argument: the registry's file); answers the partner id.
void register_partner_lists();

}  // namespace qaltin::station::picklists
