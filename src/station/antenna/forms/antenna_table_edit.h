#pragma once
// The tabular edit of the antenna table from the register's tool menu. Every change of a
// cell is written at once, but only after the checks of a save (antenna_table.h); a refused
// change gets its message and the cell shows the stored value again. Rows are neither added nor deleted here: a delete must
// re-point the antenna's users, which the register's delete does.

#include "station/registers/register_frame.h"

#include <QDialog>

class QStandardItem;
class QStandardItemModel;

namespace qaltin::station {

class antenna_table_editor : public QDialog {
    Q_OBJECT
public:
    antenna_table_editor(QWidget* parent, registry_session& session);
    QStandardItemModel* model() const { return model_; }
    // Writes the edited cell's row; false (with the message) when refused.
    bool cell_changed(QStandardItem* item);

private:
    void load_row(int row, const QVariantMap& values);
    registry_session& session_;
    QStandardItemModel* model_ = nullptr;
    QStringList fields_;
    bool filling_ = false;
};

void antenna_table_edit(QWidget* parent, registry_session& session);

}  // namespace qaltin::station
