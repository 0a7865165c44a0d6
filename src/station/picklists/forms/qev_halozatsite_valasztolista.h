#pragma once
// The network and station pick list window: the owners with their networks and stations
// in one grid, the three code boxes, in "Eall" the counter-station filters. Registered by
// name; its answer is the network or station id, 0 on an empty view, -1 without a choice.

#include "station/picklists/halozatsite_list.h"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace qaltin::station::picklists {

class qev_halozatsite_valasztolista : public QDialog {
    Q_OBJECT
public:
    explicit qev_halozatsite_valasztolista(const halozatsite_call& call, QWidget* parent = nullptr);
    ~qev_halozatsite_valasztolista() override;

    bool loaded() const { return list_ != nullptr; }
    qint64 valaszsiteid() const { return valaszsiteid_; }
    halozatsite_list& list() { return *list_; }
    // A click on the option group or the base-station tick.
    void apply_filter();
    // Leaving a code box.
    void left_box(int box);
    void choose();

private:
    void fill();
    void show_current();

    std::unique_ptr<halozatsite_list> list_;
    QStandardItemModel* model_ = nullptr;
    QTableView* gvl_ = nullptr;
    QLineEdit* boxes_[3] = {};
    QButtonGroup* kodszuro_ = nullptr;
    QCheckBox* bazis_ = nullptr;
    qint64 valaszsiteid_ = -1;
    bool moving_ = false;
};

// Registers "qev_halozatsite_valasztolista" (arguments: halozatsite_call::args()).
void register_halozatsite_list();

}  // namespace qaltin::station::picklists
