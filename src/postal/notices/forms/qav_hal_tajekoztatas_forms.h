#pragma once
// The closure-notice windows: the notice editor with its dates and times, texts, the lists of
// closed elements and of the substitute and the other address's opening periods; the
// element-type picker; the other-address dialog; and the notice list. The windows only wire
// their controls to the logic of postal/notices.

#include "postal/edit/forms/qav_element_edit_window.h"
#include "postal/notices/qav_hal_tajekoztatas.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qaltin::postal {

// An element list of the editor: "Típus" and "Megnevezés, leírás".
class qav_notice_rows_model : public qav_rows_model<qav_notice_row> {
public:
    using qav_rows_model::qav_rows_model;
    QVariant data(const QModelIndex& index, int role) const override;
};

class qav_hal_tajekoztatas_edit_window : public QDialog {
public:
    // args: (category, "NewRec", network id), (category, "ModRec", notice id) or none.
    explicit qav_hal_tajekoztatas_edit_window(const QVariantList& args, QWidget* parent = nullptr);
    ~qav_hal_tajekoztatas_edit_window() override;

    bool kileptetes() const { return kileptetes_; }
    int win_return() const { return logic_->win_return(); }
    qav_hal_tajekoztatas_edit& logic() { return *logic_; }

    // "Hozzáad" and "Töröl" of a list, "Új..." and "Töröl" of the periods, "Mentés".
    void add_element(bool substituting);
    void delete_element(bool substituting);
    void new_period();
    void delete_period();
    bool save();
    // A time box left: false when it keeps the focus.
    bool time_left(QLineEdit* box);
    // The window opens no taller than a 1366x768 screen leaves below the menu bar; its lists
    // take what room is left.
    QSize sizeHint() const override;

protected:
    void reject() override;
    void done(int r) override;

private:
    void show_record();
    void set_visible();

    std::unique_ptr<qav_hal_tajekoztatas_edit> logic_;
    QDateEdit* tb_datum_tol_ = nullptr;
    QDateEdit* tb_datum_ig_ = nullptr;
    QLineEdit* tb_ido_tol_ = nullptr;
    QLineEdit* tb_ido_ig_ = nullptr;
    QComboBox* cb_akadalytip_ = nullptr;
    QLineEdit* tb_akadalyoka_ = nullptr;
    QLineEdit* tb_kiterjedes_ = nullptr;
    QLineEdit* tb_tajmod_ = nullptr;
    QTableView* grd_helysitett_ = nullptr;
    QTableView* grd_helysito_ = nullptr;
    qav_notice_rows_model* helysitett_ = nullptr;
    qav_notice_rows_model* helysito_ = nullptr;
    QPushButton* pb_add_helysitett_ = nullptr;
    QPushButton* pb_add_helysito_ = nullptr;
    QPushButton* pb_new_period_ = nullptr;
    QGroupBox* cont_nyitvatartas_ = nullptr;
    QTableView* grd_nyitvatartas_ = nullptr;
    qav_nyitvatartas_model* periods_ = nullptr;
    bool kileptetes_ = false;
    bool closed_ = false;
};

// The element-type picker: the chosen table name, "" when closed.
QString qav_hal_tajekoztatas_get_elemtipus_run(const QString& side, QWidget* parent);
// The other-address dialog over the editor's address: 1 accepted, -1 closed.
int qav_hal_tajekoztatas_get_egyebcim_run(qav_hal_tajekoztatas_edit& editor, QWidget* parent);

// The notice list from the menu and the wizard: (mode, provider id, category).
void qav_hal_tajekoztatas_list_open(QWidget* parent, const QVariantList& args);

void register_notice_forms();

}  // namespace qaltin::postal
