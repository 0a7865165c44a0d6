#pragma once
// The two dialogs of the registry window's frequency batch operations: the confirmation of a
// pair change throughout a network (`qev_halfrekmod_input`, which writes nothing) and the
// batch insert of a pair and a link to a central station (`qev_halfrekins_input`, whose
// "Rögzít" runs the batch insert's logic and stays open for the next batch).

#include "station/batch/frequency_insert.h"
#include "station/registry/network_batch.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QTableView;

namespace qaltin::ui {
class number_edit;
}

namespace qaltin::station {

using ui::number_edit;

class qev_halfrekmod_input : public QDialog {
    Q_OBJECT
public:
    // Over the caller's list and shared values: the new pair is typed straight into them.
    qev_halfrekmod_input(registry::pair_change& change, QWidget* parent = nullptr);
    int win_return() const { return win_return_; }
    // Modal: 1 after "Ok", -1 after the close button or Esc, 0 at once without a list.
    static int run(registry::pair_change* change, QWidget* parent);

protected:
    void reject() override;

private:
    registry::pair_change& change_;
    int win_return_ = 0;
};

class qev_halfrekins_input : public QDialog {
    Q_OBJECT
public:
    qev_halfrekins_input(QList<freq_batch_cell>& cells, const freq_insert_tables& tables, double bw_tx_khz, double bw_rx_khz,
                         QWidget* parent = nullptr);
    // "Rögzít": `adatmentes` over the boxes; its answer (the dialog itself always answers 0).
    freq_insert_outcome rogzit();
    // What the boxes hold.
    freq_insert_input input() const;

private:
    void transmit_left();

    QList<freq_batch_cell>& cells_;
    freq_insert_tables tables_;
    QCheckBox *cb_ins_freq_ = nullptr, *cb_ins_sitelink_ = nullptr, *cb_folyamatosvivo_ = nullptr;
    QGroupBox *cont_freq_ = nullptr, *cont_sitelink_ = nullptr;
    number_edit *tb_freq_tx_ = nullptr, *tb_freq_rx_ = nullptr, *tb_bw_tx_ = nullptr, *tb_bw_rx_ = nullptr;
    QComboBox *co_freq_usetype_ = nullptr, *co_ellensiteid_ = nullptr;
    QTableView* grd_list_ = nullptr;
};

}  // namespace qaltin::station
