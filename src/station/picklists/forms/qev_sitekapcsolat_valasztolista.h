#pragma once
// The older counter-station list window: the caller's stations (its network's, or its
// owner's when the network is not stored) under one search box for the joined codes.
// Registered by name; its answer is the chosen station id, -1 without a choice.

#include "station/picklists/halozatsite_list.h"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace qaltin::station::picklists {

class qev_sitekapcsolat_valasztolista : public QDialog {
    Q_OBJECT
public:
    explicit qev_sitekapcsolat_valasztolista(const halozatsite_call& call, QWidget* parent = nullptr);
    ~qev_sitekapcsolat_valasztolista() override;

    bool loaded() const { return list_ != nullptr; }
    qint64 valaszsiteid() const { return valaszsiteid_; }
    sitekapcsolat_list& list() { return *list_; }
    // A change of the search box's text.
    void typed();
    void choose();

private:
    void show_row(int row);

    std::unique_ptr<sitekapcsolat_list> list_;
    QStandardItemModel* model_ = nullptr;
    QTableView* gvl_ = nullptr;
    QLineEdit* keresendo_ = nullptr;
    qint64 valaszsiteid_ = -1;
    bool moving_ = false;
};

// Registers "qev_sitekapcsolat_valasztolista" (arguments: halozatsite_call::args()).
void register_sitekapcsolat_list();

}  // namespace qaltin::station::picklists
