#pragma once
// The product window `qav_ar_termek_edit`: the product's header, and its pages "Súly/km/zóna"
// (weight bands with the km and zone prices of the selected band) and "Többletszolgáltatások".
// The window wires its widgets to the working state of qav_ar_termek_edit_logic and opens the
// range, zone-and-price and extra-service dialogs and the trial km price table; "Mentés" saves
// and closes, the close button asks first.

#include "postal/prices/qav_ar_termek_edit.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qaltin::postal {

class qav_ar_termek_edit_window : public QDialog {
public:
    qav_ar_termek_edit_window(const QString& mode, int cegid, int termekid, QWidget* parent = nullptr);
    bool kileptetes() const { return kileptetes_; }
    int win_return() const { return logic_->win_return(); }
    qav_ar_termek_edit_logic& logic() { return *logic_; }
    QTableWidget* bands() const { return lst_suly_; }
    QTableWidget* km_rows() const { return lst_kmar_; }
    QTableWidget* zone_rows() const { return lst_zonaar_; }
    QTableWidget* extra_rows() const { return lst_tszolg_; }

    // The dialogs (a test puts its own answers here): the new band's upper limit, and the
    // range editor with its range, fixed limits and values.
    std::function<int(int lower, int maximum)> new_upper;
    std::function<int(int limit_min, int limit_max, bool lower_fixed, bool upper_fixed, qav_sav_values& values)> edit_range;
    // The zone-and-price dialog.
    qav_ar_termek_edit_logic::zone_dialog edit_zone;
    // The extra-service editor.
    qav_ar_termek_edit_logic::tszolg_dialog edit_tszolg;

    void band_add();
    void band_delete();
    void km_add();
    void km_delete();
    void km_modify();
    void zone_add();
    void zone_delete();
    void zone_modify();
    void tszolg_add();
    void tszolg_delete();
    void tszolg_modify();
    // "Mentés"; true when saved (the window then closes).
    bool save();

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commit_header();
    void show_bands();
    void show_prices();
    void show_extras();
    QWidget* weight_page();
    QWidget* extra_page();

    std::unique_ptr<qav_ar_termek_edit_logic> logic_;
    QLineEdit* tb_termeknev_ = nullptr;
    QComboBox* cb_termekcsoport_ = nullptr;
    QComboBox* cb_szolgaltatas_ = nullptr;
    QLineEdit* tb_atfutido_ = nullptr;
    QLineEdit* tb_merkor_sz_ = nullptr;
    QLineEdit* tb_merkor_h_ = nullptr;
    QLineEdit* tb_merkor_m_ = nullptr;
    QTableWidget* lst_suly_ = nullptr;
    QTableWidget* lst_kmar_ = nullptr;
    QTableWidget* lst_zonaar_ = nullptr;
    QTableWidget* lst_tszolg_ = nullptr;
    QPushButton* pb_suly_add_ = nullptr;
    QPushButton* pb_km_add_ = nullptr;
    bool kileptetes_ = false;
};

int qav_ar_termek_edit_run(const QString& mode, int cegid, int termekid, QWidget* parent);

}  // namespace qaltin::postal
