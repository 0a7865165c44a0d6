#pragma once
// The window "Csatornanevek adatainak karbantartása": one grid over the shared channel-name
// table whose every edit goes straight into the table; the "Csat.Név" and "Adófreki" headers
// set the order. Read-only without the save right.

#include "oldreg/channels/csatnev_table.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QDialog>

#include <memory>

class QTableView;

namespace qaltin::oldreg {

class csatnev_model;

class csatnev_karbantarto : public QDialog {
    Q_OBJECT
public:
    explicit csatnev_karbantarto(QWidget* parent = nullptr);
    ~csatnev_karbantarto() override;

    bool opened() const { return table_ != nullptr; }
    csatnev_table* table() { return table_.get(); }
    QTableView* grid() const { return grid_; }
    // A header click on a grid column (0 is the deletion mark).
    void sort_by_column(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    shell::radiokornyezet oenv_;
    shell::dolgozo worker_;
    std::unique_ptr<csatnev_session> session_;
    std::unique_ptr<csatnev_table> table_;
    csatnev_model* model_ = nullptr;
    QTableView* grid_ = nullptr;
};

void register_channel_forms();

}  // namespace qaltin::oldreg
