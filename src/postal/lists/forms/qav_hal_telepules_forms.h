#pragma once
// The served-area windows: the list `qav_hal_telepules_list` of one provider's served areas
// in one category (opened by the menu and the wizard) and the modal group editor
// `qav_hal_telepules_edit`, which the list opens for a new group or for the group of a line.

#include "postal/lists/qav_hal_telepules_edit.h"
#include "postal/lists/qav_hal_telepules_list.h"
#include "postal/base/forms/qav_list_window.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qaltin::postal {

class qav_hal_telepules_list_window : public qav_list_window {
public:
    qav_hal_telepules_list_window(const qav_element_header& header, const QVariantList& call, QWidget* parent = nullptr);

    // "Új terület": the editor for a new group of the network.
    void new_group();
    // A double click on the grid's cell: the editor for the line's group, except on the tick
    // box and the two disabled columns. True when a group was saved.
    bool edit_group(int row, int column);
    // "Töröl": the group of the current line.
    bool delete_group();

private:
    // The list rebuilt on the saved group's id.
    void after_save(int id);

    qav_element_header header_;
};

// Opens the list with (mode, provider id, category); the header is found or made first.
void qav_hal_telepules_list_open(QWidget* parent, const QVariantList& args);

class qav_hal_telepules_edit : public QDialog {
public:
    // (category, mode, id); without them the window runs in "Teszt".
    qav_hal_telepules_edit(const QVariantList& args, QWidget* parent = nullptr);
    bool kileptetes() const { return kileptetes_; }
    int win_return() const { return logic_->win_return(); }
    qav_hal_telepules_edit_logic& logic() { return *logic_; }

    // "Lista módosítása" and "Támpontlista módosítása" through the pickers (tests put their
    // own answers here).
    std::function<int(QList<int>& ids)> pick_irszam, pick_telcsop, pick_tampont;
    void lista_modositasa();
    void tampontlista_modositasa();
    // A click on a settlement-group name: its members in the view beside.
    void show_members(int row);
    // "Mentés"; true when something was saved.
    bool save();
    // The close button and Escape: closes after the question.
    void reject() override;

private:
    void fill();
    void show_controls();
    void read_controls();

    std::unique_ptr<qav_hal_telepules_edit_logic> logic_;
    QComboBox* cb_szolgaltatas_ = nullptr;
    QGroupBox* og_listamod_ = nullptr;
    QRadioButton* opt_irszam_ = nullptr;
    QRadioButton* opt_telcsop_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QTableWidget* lst_irszam_ = nullptr;
    QLabel* lb_telcsop_ = nullptr;
    QListWidget* lst_telcsop_ = nullptr;
    QTableWidget* lst_tagok_ = nullptr;
    QPushButton* pb_lista_ = nullptr;
    QLabel* lb_tampont_ = nullptr;
    QTableWidget* lst_tampont_ = nullptr;
    QPushButton* pb_tampontlista_ = nullptr;
    QCheckBox* chk_orszagos_ = nullptr;
    QPushButton* pb_ment_ = nullptr;
    bool kileptetes_ = false;
};

void register_hal_telepules_forms();

}  // namespace qaltin::postal
