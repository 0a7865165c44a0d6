#pragma once
// The antenna pick lists: `antenna_grid` over the headers of the pattern store, with
// type-ahead search in the list's order, and the legacy `ant_grid` over the reference
// table `ant`. Both are the dialog form_ant_grid and answer the chosen pattern's key; the
// rows and the type-ahead are the logic of antenna_list.h.

#include "geodesy/antenna_list.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QTableView;

namespace qaltin::geodesy {

class form_ant_grid : public QDialog {
    Q_OBJECT
public:
    using kind = antenna_list_kind;
    // Lists the rows of the store's header table (antenna_grid) or of `ant` (ant_grid) in
    // the given order, starting on the row current_rowid (the first row when absent).
    form_ant_grid(kind k, const db::database& db, antenna_order order, qint64 current_rowid = 0,
                  QWidget* parent = nullptr);

    // The answer: the chosen row; for `antenna_grid` nullopt when closed without choosing,
    // for `ant_grid` the current row whichever way it was closed.
    std::optional<antenna_pick> valasz() const { return valasz_; }
    int current_row() const;
    int row_count() const { return int(rows_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void choose();
    void go_to(int row);

    kind kind_;
    QList<antenna_pick> rows_;
    std::optional<antenna_type_ahead> search_;
    QTableView* grid_ = nullptr;
    std::optional<antenna_pick> valasz_;
};

// Modal `antenna_grid`: the chosen pattern, nullopt when the user closed the list.
std::optional<antenna_pick> antenna_grid(const antenna_store& store, antenna_order order, qint64 current_rowid = 0,
                                         QWidget* parent = nullptr);
// Modal `ant_grid` over `ant` of the reference database: the key of the current row
// (empty for an empty table).
QString ant_grid(const db::database& refdb, qint64 current_rowid = 0, QWidget* parent = nullptr);
// "GET_AKOD": the first three characters of the key chosen in `ant_grid` over the running
// environment's reference directory.
QString get_akod(QWidget* parent = nullptr);

}  // namespace qaltin::geodesy
