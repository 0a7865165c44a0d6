#pragma once
// The three key-change dialogs of the old registries' maintenance windows: `conf_pa` (partner
// code), `conf_en` (licence key) and `conf_al` (station key). Each shows the caller's
// variables as its initial state and writes the choice back into them only on "Változások
// rögzítése"; it ends only through its three buttons (Escape is "Kilép").

#include "oldreg/urh/urh_rogzites.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;

namespace qaltin::oldreg {

class conf_dialog : public QDialog {
public:
    conf_dialog(QWidget* parent, key_change_kind kind, const QString& new_key, const QString& old_key, key_change_vars& vars);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void finish(int vreturn);
    key_change_kind kind_;
    key_change_vars& vars_;
    QCheckBox* vossz_ = nullptr;
    QCheckBox* vakt_ = nullptr;
    QCheckBox* vdup_ = nullptr;
    QButtonGroup* hkut_ = nullptr;
    QButtonGroup* akut_ = nullptr;
};

void conf_pa(QWidget* parent, const QString& new_key, const QString& old_key, key_change_vars& vars);
void conf_en(QWidget* parent, const QString& new_key, const QString& old_key, key_change_vars& vars);
void conf_al(QWidget* parent, const QString& new_key, const QString& old_key, key_change_vars& vars);

// The dialogs as the save calls them.
key_change_dialog conf_dialogs(QWidget* parent);

}  // namespace qaltin::oldreg
