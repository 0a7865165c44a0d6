#pragma once
// The identifier grid of the request form: a model over the request's rows that runs the
// grid's rules when a cell is left with a new value, shades the cells that take no input
// there, and the cell editors (drop-down lists of the labels, number boxes, the date).

#include "ident/qub_kerelem.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace qaltin::ident {

enum azon_column { c_torol, c_tipus, c_brs, c_start, c_stop, c_szolgfajta, c_szolgleir, c_tervdatum, c_elozmirat, c_azonid, c_count };

class azon_model : public QAbstractTableModel {
    Q_OBJECT
public:
    azon_model(kerelem_register& reg, bool editable, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The rows changed under the model (a read, a save).
    void reload();
    // Whether the cell takes input now (the row's type decides for the range and the
    // description).
    bool cell_editable(const QModelIndex& index) const;

private:
    kerelem_register& reg_;
    bool editable_;
};

class azon_delegate : public QStyledItemDelegate {
public:
    azon_delegate(const qub_codes& codes, QObject* parent) : QStyledItemDelegate(parent), codes_(codes) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    const qub_codes& codes_;
};

}  // namespace qaltin::ident
