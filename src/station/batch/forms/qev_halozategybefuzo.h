#pragma once
// The network merge's selection dialog "Hálózatok összöfűzése": the base network's three
// identifiers, the renumbering and delete options, and the networks of the selection table
// with their ticks (ticked rows green), ordered by the band over the headers and searched by
// the search window's rules. "Összefűzés" hands the ticked networks and the options to the
// merge object; the merge itself is the object's.

#include "station/batch/network_merge.h"
#include "station/registry/registry_choice.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace qaltin::station {

class merge_model;

class qev_halozategybefuzo : public QDialog {
    Q_OBJECT
public:
    // Over the selection table; the merge object's base network fills the three boxes and its
    // network's row is current.
    qev_halozategybefuzo(halo_osszefuzo_kozos& merge, merge_selection selection, QWidget* parent = nullptr);
    ~qev_halozategybefuzo() override;

    int wreturn() const { return wreturn_; }
    // Modal over the caller's selection table: the number of ticked rows after "Összefűzés",
    // -1 after cancel (or when the table cannot be read, with the message shown).
    static int run(halo_osszefuzo_kozos& merge, const registry::choice_table& table, QWidget* parent);

    const merge_selection& selection() const { return selection_; }
    // A click on the band over the column (counted from the first one).
    void strip_click(int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // The stored row that is current, -1 when none.
    int current_stored() const;
    // "Összefűzés".
    void osszefuzes();

protected:
    void reject() override;

private:
    void go_to(int stored_row);
    void count_ticks();
    void on_search(const QString& text);
    void show_key();

    halo_osszefuzo_kozos& merge_;
    merge_selection selection_;
    merge_model* model_ = nullptr;
    QTableView* gr_xf_ = nullptr;
    QLineEdit *pkod_ = nullptr, *hkod_ = nullptr, *okirat_ = nullptr;
    QLineEdit *n_sel_rec_ = nullptr, *searchstring_ = nullptr, *indextags_ = nullptr;
    QCheckBox *casesensitive_ = nullptr, *delsource_ = nullptr;
    QRadioButton *renumber_none_ = nullptr, *renumber_one_ = nullptr, *renumber_ten_ = nullptr;
    int wreturn_ = -1;
};

}  // namespace qaltin::station
