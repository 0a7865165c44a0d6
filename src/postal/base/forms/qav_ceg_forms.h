#pragma once
// The provider windows: the list `qav_ceg_list` (the postal list window over the companies),
// the edit window `qav_ceg_edit` and the default-provider dialog `qav_defszolgceg_kijelol`.

#include "postal/base/qav_ceg.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qaltin::postal {

class qav_ceg_edit : public QDialog {
public:
    // id below 1: a new company.
    explicit qav_ceg_edit(int id, QWidget* parent = nullptr);
    bool kileptetes() const { return kileptetes_; }
    int win_return() const { return logic_->win_return(); }
    qav_ceg_edit_logic& logic() { return *logic_; }
    // "Mentés" (select false) and "Mentés + Kijelölés"; the window closes after a save.
    bool save(bool select);

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take_input();

    std::unique_ptr<qav_ceg_edit_logic> logic_;
    QLineEdit* tb_cegnev_ = nullptr;
    QLineEdit* tb_quva_cegid_ = nullptr;
    QCheckBox* cb_jel_[3] = {};
    QPushButton* pb_ok_ = nullptr;
    QPushButton* pb_saveselect_ = nullptr;
    bool kileptetes_ = false;
};

// Runs the edit window modal; the saved company's id, or 0.
int qav_ceg_edit_run(int id, QWidget* parent);

class qav_defszolgceg_kijelol : public QDialog {
public:
    explicit qav_defszolgceg_kijelol(QWidget* parent = nullptr);
    ~qav_defszolgceg_kijelol() override;
    bool kileptetes() const { return kileptetes_; }
    qav_defszolgceg_logic& logic() { return *logic_; }
    // "Kijelölés"; true when the dialog closed.
    bool kijeloles();

protected:
    void done(int r) override;

private:
    std::unique_ptr<qav_defszolgceg_logic> logic_;
    QComboBox* co_ceg_ = nullptr;
    bool kileptetes_ = false;
};

// The provider windows in the form registry.
void register_ceg_forms();

}  // namespace qaltin::postal
