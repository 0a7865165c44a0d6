#pragma once
// Grid models over the registry sheet's cells and frequencies: the rows that are not
// removed, each painted in its cell's colour; edits go into the sheet's rows. And the model
// of a quick table edit, which writes each cell into the registry as it is left.

#include "station/registry/network_table.h"
#include "station/registry/registry_sheet.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>
#include <optional>
#include <vector>

namespace qaltin::station::registry {

// A number typed into a grid cell (a comma taken as the point, empty as 0); nullopt when
// it is no number.
std::optional<double> typed_number(const QVariant& value);

struct sheet_column {
    const char* header;
    const char* field;
    int decimals;  // -1 text, -2 read-only number, -3 read-only text, otherwise a number with these decimals
    int length;    // characters a text may have
    const char* help;
};

// The fields of a sheet's editable columns, for the grid's cells (ui::field_delegate): a number
// as the stored table lays it down (a column the table lacks with its own decimals), a text
// with its length; a read-only column has none.
QList<db::field_def> sheet_fields(const std::vector<sheet_column>& columns, const db::table_def& stored);

class sheet_rows_model : public QAbstractTableModel {
    Q_OBJECT
public:
    // rows: the sheet's list this model shows; accept: asked before a typed value is taken
    // (field, value), false keeps the old one.
    sheet_rows_model(QList<sheet_row>& rows, std::vector<sheet_column> columns, QObject* parent = nullptr);
    void set_accept(std::function<bool(const QString&, const QVariant&)> accept) { accept_ = std::move(accept); }
    // The background of a cell from its row (instead of the row's cell colour), an invalid
    // variant for none.
    void set_background(std::function<QVariant(const QVariantMap&, int column)> background) { background_ = std::move(background); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The sheet's row index of a grid row, -1 when none; the grid row of a sheet row.
    int sheet_index(int grid_row) const;
    int grid_row(int sheet_index) const;
    // The rows changed in the sheet: shows them again.
    void reload();

private:
    QList<sheet_row>& rows_;
    std::vector<sheet_column> columns_;
    std::vector<int> visible_;
    std::function<bool(const QString&, const QVariant&)> accept_;
    std::function<QVariant(const QVariantMap&, int)> background_;
};

// A grid of the sheet: its empty area below the rows answers a double click, and an
// editor still open hands its text to the row when asked.
class sheet_grid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    std::function<void()> on_empty_double_click;
    void commit_open_editor();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The registry window's grids: named, whole rows selected one at a time, edited on a double
// click or by typing.
void setup_grid(QTableView* grid, const QString& name);

// A whole registry table as one grid: each cell is written when it is left; the key stays.
class quick_table_model : public QAbstractTableModel {
public:
    quick_table_model(const registry_session& session, const quick_table& table, QObject* parent = nullptr);
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(ids_.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(def_.fields.size()); }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    bool setData(const QModelIndex& i, const QVariant& v, int role) override;
    qint64 id_at(int row) const { return row >= 0 && row < ids_.size() ? ids_.at(row) : 0; }
    int row_of(qint64 id) const { return int(ids_.indexOf(id)); }
    const db::table_def& def() const { return def_; }

private:
    const registry_session& session_;
    const quick_table& table_;
    const db::table_def& def_;
    QList<qint64> ids_;
    QList<QVariantMap> rows_;
};

}  // namespace qaltin::station::registry
