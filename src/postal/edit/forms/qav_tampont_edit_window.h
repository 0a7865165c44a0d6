#pragma once
// The support-point window: the frame's window with the serving post office (picked from the
// list of its provider's permanent service points by a click on its label), the route number
// and the served-address count above the address, and the outer areas with their dialog below
// the stay periods. The outer-area dialog `qav_kulterdef` adds areas one at a time.

#include "postal/edit/forms/qav_element_edit_window.h"
#include "postal/edit/qav_tampont_edit.h"

class QLineEdit;
class QLabel;

namespace qaltin::postal {

// The outer areas as the grid shows them: postcode, settlement and the name, which is edited in
// place; the name cell coloured by the row's state.
class qav_kulter_model : public qav_rows_model<qav_kulter_row> {
public:
    qav_kulter_model(QList<qav_kulter_row>& rows, QObject* parent);
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    static constexpr int shown_columns = 3;
};

// The dialog "Külterület hozzáadása a listához", appending to `rows`.
class qav_kulterdef_dialog : public QDialog {
public:
    qav_kulterdef_dialog(const db::database& db, QList<qav_kulter_row>& rows, QWidget* parent);
    void pick_irszam(bool by_settlement);
    void beallitas();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    qav_kulterdef logic_;
    QList<qav_kulter_row>& rows_;
    QLabel* lb_irszam_ = nullptr;
    QLabel* lb_varos_ = nullptr;
    QLineEdit* tb_irszam_ = nullptr;
    QLineEdit* tb_varos_ = nullptr;
    QLineEdit* tb_varosresz_ = nullptr;
    QLineEdit* tb_megyenev_ = nullptr;
    QLineEdit* tb_kulterulet_ = nullptr;
};

class qav_tampont_edit_window : public qav_element_edit_window {
public:
    // args: (category, "NewRec", header id), (category, "ModRec", support point id) or none.
    explicit qav_tampont_edit_window(const QVariantList& args, QWidget* parent = nullptr);
    qav_tampont_edit& tp() { return static_cast<qav_tampont_edit&>(logic()); }
    QTableView* areas() const { return grd_kulter_; }
    // A click on the office's label: the permanent service point list in "Select".
    void pick_office();
    void new_area();
    void delete_area();

protected:
    void show_record() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* lb_hely_neve_ = nullptr;
    QLineEdit* tb_hely_neve_ = nullptr;
    QLineEdit* tb_jaratszam_ = nullptr;
    QLineEdit* tb_kiszolgcimdb_ = nullptr;
    QTableView* grd_kulter_ = nullptr;
    qav_kulter_model* model_ = nullptr;
};

}  // namespace qaltin::postal
