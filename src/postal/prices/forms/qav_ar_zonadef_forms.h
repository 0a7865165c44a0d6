#pragma once
// The price-zone windows: the list `qav_ar_zonadef_list` of a provider's zones (its fixed
// zone made when it has none) and the edit window `qav_ar_zonadef_edit` with its member
// countries, which it chooses in the country list.

#include "postal/base/forms/qav_list_window.h"
#include "postal/prices/qav_ar_zonadef.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qaltin::postal {

class qav_ar_zonadef_list_window : public qav_list_window {
public:
    // The zones of the provider, whose name stands above them.
    qav_ar_zonadef_list_window(int cegid, const QString& cegnev, QWidget* parent = nullptr);
};

// Runs the provider's zone list modal; a provider that `ceg` lacks, missing price tables or a
// fixed zone that cannot be made are told and the list does not open.
void qav_ar_zonadef_list_run(int cegid, QWidget* parent);

class qav_ar_zonadef_edit : public QDialog {
public:
    qav_ar_zonadef_edit(const QString& mode, int id, QWidget* parent = nullptr);
    bool kileptetes() const { return kileptetes_; }
    int win_return() const { return logic_->win_return(); }
    qav_ar_zonadef_edit_logic& logic() { return *logic_; }
    QTableWidget* members() const { return lst_; }
    // "Lista módosítása": the country list run (a test puts its own answer here).
    void lista_modositasa();
    std::function<int(QList<int>& ids)> pick;
    // "Mentés"; the window closes after a save.
    bool save();

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();

    std::unique_ptr<qav_ar_zonadef_edit_logic> logic_;
    QLineEdit* tb_nev_ = nullptr;
    QTableWidget* lst_ = nullptr;
    QPushButton* pb_lista_ = nullptr;
    bool kileptetes_ = false;
};

// Runs the edit window modal; the saved zone's id, or 0.
int qav_ar_zonadef_edit_run(const QString& mode, int id, QWidget* parent);

}  // namespace qaltin::postal
