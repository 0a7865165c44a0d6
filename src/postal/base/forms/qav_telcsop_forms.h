#pragma once
// The settlement-group windows: the list `qav_telcsopdef_list` of the default provider's
// groups, the edit window `qav_telcsopdef_edit` with its member postcodes, and the
// settlement-part editor `qav_hal_telepules_varosresz_edit` of a served-area row.

#include "postal/base/forms/qav_list_window.h"
#include "postal/base/forms/qav_member_group_window.h"
#include "postal/base/qav_telcsop.h"

#include <QDialog>

#include <memory>

class QLineEdit;

namespace qaltin::postal {

class qav_telcsopdef_list_window : public qav_list_window {
public:
    // The provider's name shown above the groups.
    qav_telcsopdef_list_window(int cegid, const QString& cegnev, QWidget* parent = nullptr);
};

// Runs the list of the provider's groups modal; a provider that `ceg` lacks is told and the
// list does not open.
void qav_telcsopdef_list_run(int cegid, QWidget* parent);

// The member list shows settlement, postcode, county and postcode id.
class qav_telcsopdef_edit : public qav_member_group_window {
public:
    qav_telcsopdef_edit(const QString& mode, int id, QWidget* parent = nullptr);
    qav_telcsopdef_edit_logic& logic() { return static_cast<qav_telcsopdef_edit_logic&>(core()); }

private:
    void fill() override;
};

// Runs the edit window modal; the saved group's id, or 0.
int qav_telcsopdef_edit_run(const QString& mode, int id, QWidget* parent);

class qav_hal_telepules_varosresz_edit : public QDialog {
public:
    qav_hal_telepules_varosresz_edit(const QString& mode, int id, QWidget* parent = nullptr);
    bool kileptetes() const { return kileptetes_; }
    int win_return() const { return logic_->win_return(); }
    bool save();

protected:
    void reject() override;

private:
    std::unique_ptr<qav_hal_telepules_varosresz_logic> logic_;
    QLineEdit* tb_varosresz_ = nullptr;
    bool kileptetes_ = false;
};

void register_telcsop_forms();

}  // namespace qaltin::postal
