#pragma once
// The mobile-post route editor's window: the operating post office picked from its
// provider's offices, the route number, the stop panel and the settlement and stay window
// panels of the selected stop, "Mentés" and the close button; and its two dialogs, the stop
// dialog and the weekly window dialog. The windows only wire their controls to the logic of
// postal/mobile.

#include "postal/edit/forms/qav_element_edit_window.h"
#include "postal/mobile/qav_mobilposta_edit.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace qaltin::postal {

class qav_nyitvatartas_model;

// The stop grid: "Ir.szám", "Település", "Tartózkodási cím", "Felvétel", the address cells
// coloured by their address's state.
class qav_teltar_model : public QAbstractTableModel {
public:
    qav_teltar_model(QList<qav_teltar_row>& rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    QList<qav_teltar_row>& rows_;
};

class qav_mobilposta_edit_window : public QDialog {
public:
    // args: (category, "NewRec", network id), (category, "ModRec", route id) or none.
    explicit qav_mobilposta_edit_window(const QVariantList& args, QWidget* parent = nullptr);
    ~qav_mobilposta_edit_window() override;

    bool kileptetes() const { return kileptetes_; }
    int win_return() const { return logic_->win_return(); }
    qav_mobilposta_edit& logic() { return *logic_; }

    // The selected stop (-1: none) and selecting one.
    int current_stop() const;
    void select_stop(int at);
    // The buttons and the double-click.
    bool save();
    void new_stop();
    void edit_stop(int at);
    void delete_stop();
    void new_window(bool stay);
    void delete_window(bool stay);
    void pick_office();

protected:
    void reject() override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One window panel: the windows of the selected stop's address, as places in their list.
    struct panel {
        QGroupBox* box = nullptr;
        QTableView* grid = nullptr;
        qav_nyitvatartas_model* model = nullptr;
        QList<qav_idokoz_row> shown;
        QList<int> places;
    };
    QGroupBox* make_panel(panel& p, bool stay, const QString& caption, const char* name);
    // The panels show the selected stop's windows again, each from its first row.
    void refresh();
    void show_panel(panel& p, bool stay, int id_cim);

    std::unique_ptr<qav_mobilposta_edit> logic_;
    qav_teltar_model* stops_ = nullptr;
    QTableView* grd_ = nullptr;
    panel tel_, tar_;
    QLabel* lb_hely_neve_ = nullptr;
    QLabel* lb_hely_azon_ = nullptr;
    QLineEdit* tb_hely_neve_ = nullptr;
    QLineEdit* tb_hely_azon_ = nullptr;
    QLineEdit* tb_jaratszam_ = nullptr;
    QPushButton* pb_ujteltar_ = nullptr;
    QPushButton* pb_ment_ = nullptr;
    bool kileptetes_ = false;
    bool closed_ = false;
};

// The stop dialog `qav_mobilposta_teltarcimdef` over the editor's staging.
class qav_teltarcimdef_dialog : public QDialog {
public:
    qav_teltarcimdef_dialog(qav_mobilposta_edit& editor, int recordid, QWidget* parent = nullptr);
    bool kileptetes() const { return kileptetes_; }
    qav_teltarcimdef& logic() { return logic_; }
    // "OK": true when the dialog closed.
    bool ok();
    void pick_irszam(bool by_settlement);

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_record();
    void show_koordtip();

    qav_teltarcimdef logic_;
    QLabel* lb_irszam_ = nullptr;
    QLabel* lb_varos_ = nullptr;
    QLineEdit* tb_irszam_ = nullptr;
    QLineEdit* tb_varos_ = nullptr;
    QLineEdit* tb_uhsz_ = nullptr;
    QCheckBox* chk_felvetel_ = nullptr;
    QGroupBox* frm_koord_ = nullptr;
    qav_koord_block koord_block_;
    QButtonGroup* og_koordtip_ = nullptr;
    QLineEdit* koord_[4] = {};
    bool leaving_ = false;
    bool kileptetes_ = false;
};

// The weekly window dialog `qav_timedef_mobilposta` over the editor's staging.
class qav_timedef_mobilposta_dialog : public QDialog {
public:
    qav_timedef_mobilposta_dialog(qav_mobilposta_edit& editor, bool stay, int recordid, QWidget* parent = nullptr);
    bool kileptetes() const { return kileptetes_; }
    // "Beállítás": true when the dialog closed.
    bool beallitas();

private:
    void adjust(qav_time_field changed);

    qav_timedef_mobilposta logic_;
    QCheckBox* cb_nap_[7] = {};
    QSpinBox* spins_[4] = {};
    bool adjusting_ = false;
    bool kileptetes_ = false;
};

// The route editor in the form registry.
void register_mobilposta_forms();

}  // namespace qaltin::postal
