#pragma once
// The contributor window: the frame's window with the company block above the address (name,
// tax number in its mask, registry number, kind in category '1', telephone) and the services
// grid below the coordinates, whose "Aktív" column the user ticks.

#include "postal/edit/forms/qav_element_edit_window.h"
#include "postal/edit/qav_kozremukodo_edit.h"

class QComboBox;

namespace qaltin::postal {

// The services work table as the grid shows it: the tick and the name, the rest hidden.
class qav_kmszolg_model : public qav_rows_model<qav_kmszolg_row> {
public:
    qav_kmszolg_model(QList<qav_kmszolg_row>& rows, QObject* parent);
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    static constexpr int shown_columns = 2;
};

class qav_kozremukodo_edit_window : public qav_element_edit_window {
public:
    // args: (category, "NewRec", header id), (category, "ModRec", contributor id) or none.
    explicit qav_kozremukodo_edit_window(const QVariantList& args, QWidget* parent = nullptr);
    qav_kozremukodo_edit& km() { return static_cast<qav_kozremukodo_edit&>(logic()); }
    QTableView* services() const { return grd_szolgaltatas_; }

protected:
    void show_record() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* tb_kmcegnev_ = nullptr;
    QLineEdit* tb_kmadoszam_ = nullptr;
    QLineEdit* tb_kmcgjszam_ = nullptr;
    QLineEdit* tb_telefon_ = nullptr;
    QComboBox* cb_kmtipus_ = nullptr;
    QTableView* grd_szolgaltatas_ = nullptr;
    qav_kmszolg_model* model_ = nullptr;
};

}  // namespace qaltin::postal
