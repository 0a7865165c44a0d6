#pragma once
// The postcode windows: the list `qav_irszam_list` (browse and edit, or the postcode picker of
// the element edit windows), the edit window `qav_irszam_edit` and the maintenance grid
// `qav_irszam_edit2`, which the list's "Karbantartás..." button opens.

#include "postal/base/qav_irszam.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qaltin::postal {

class qav_irszam_edit : public QDialog {
public:
    // id below 1: a new postcode.
    explicit qav_irszam_edit(int id, QWidget* parent = nullptr);
    bool kileptetes() const { return kileptetes_; }
    int win_return() const { return logic_->win_return(); }
    qav_irszam_edit_logic& logic() { return *logic_; }
    // "Mentés"; the window closes after a save.
    bool save();

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<qav_irszam_edit_logic> logic_;
    QLineEdit* tb_irszam_ = nullptr;
    QLineEdit* tb_varos_ = nullptr;
    QLineEdit* tb_varosresz_ = nullptr;
    QComboBox* co_megye_ = nullptr;
    bool kileptetes_ = false;
};

// Runs the edit window modal; the saved postcode's id, or 0.
int qav_irszam_edit_run(int id, QWidget* parent);

// The postcode picker for an element's address: "Select" standing on `current_id` (0: none),
// by settlement when `by_settlement`. The chosen `irszamid`, or 0 when nothing was chosen. The
// caller's postal database stays open and current.
int qav_irszam_pick(int current_id, bool by_settlement, QWidget* parent);

class qav_irszam_edit2 : public QDialog {
public:
    explicit qav_irszam_edit2(QWidget* parent = nullptr);
    bool kileptetes() const { return kileptetes_; }
    QTableWidget* grid() const { return grid_; }
    // Writes the grid's row through the edit window's save steps; a refused row gets its
    // stored values back.
    bool commit_row(int row);
    // Deletes the grid's row unless something uses its postcode.
    bool delete_row(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();

    std::unique_ptr<qav_irszam_edit2_logic> logic_;
    QTableWidget* grid_ = nullptr;
    bool filling_ = false;
    bool kileptetes_ = false;
};

// The postcode windows in the form registry.
void register_irszam_forms();

}  // namespace qaltin::postal
