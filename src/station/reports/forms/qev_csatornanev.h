#pragma once
// The channel-name editor "Csatornanevek karbantartása, adataik szerkesztése": one grid over
// `csatornanev` whose every edit goes straight into the table, a button for a new or the
// next channel and the close button.

#include "station/reports/csatornanev_logic.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QDialog>

#include <memory>

class QTableView;

namespace qaltin::station {

class registry_session;
class csatornanev_model;

class qev_csatornanev : public QDialog {
    Q_OBJECT
public:
    explicit qev_csatornanev(QWidget* parent = nullptr);
    ~qev_csatornanev() override;

    bool opened() const { return table_ != nullptr; }
    // -1001 after the close button, 0 when the registry could not be opened.
    int win_return() const { return win_return_; }
    csatornanev_table* table() { return table_.get(); }

    // The button's left and right click.
    void new_channel();
    void next_channel();
    // A header click on a grid column (0 is the deletion mark).
    void sort_by_column(int column);

private:
    void focus_name(int row);

    shell::radiokornyezet oenv_;
    shell::dolgozo worker_;
    std::unique_ptr<registry_session> session_;
    std::unique_ptr<csatornanev_table> table_;
    csatornanev_model* model_ = nullptr;
    QTableView* grid_ = nullptr;
    int win_return_ = 0;
};

}  // namespace qaltin::station
