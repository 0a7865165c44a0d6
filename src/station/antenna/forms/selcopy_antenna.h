#pragma once
// The modal tick list `qupla_selcopy_antenna` over the antenna list `tmpantennalist`: the
// user ticks the antennas to copy (copy mode) or to delete ("AntDel"); a click on the tick
// column's header ticks every row, a right click clears every tick. The ticks are written
// back into the list's `masol` when the user confirms, all in one transaction (the list's
// logic: antenna_imports.h).

#include "platform/db/database.h"

#include <QDialog>

class QStandardItemModel;
class QTableView;

namespace qaltin::station {

class qupla_selcopy_antenna : public QDialog {
    Q_OBJECT
public:
    qupla_selcopy_antenna(QWidget* parent, db::database list, const QString& mode = {});

    int win_return() const { return win_return_; }
    void tick_all(bool ticked);
    void confirm();
    void leave();
    QStandardItemModel* model() const { return model_; }

protected:
    void reject() override { leave(); }

private:
    db::database list_;
    QStandardItemModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    int win_return_ = -1;
};

// Opens the list modally: 1 when confirmed, -1 when left.
int run_selcopy_antenna(QWidget* parent, const db::database& list, bool delete_mode);

}  // namespace qaltin::station
