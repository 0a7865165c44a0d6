#pragma once
// The search and list window `xfind` and the search-view container `xfind_view`: a grid
// over a prepared table with a sort strip above its headers. In search mode ("Kereso") the
// window is modal and answers the chosen row's rowid (-1 without a choice); in display mode
// ("Kijelzo") it stays open beside other windows and exports the listed rows.

#include "station/registers/xfind_list.h"
#include "station/registers/xfind_para.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QFrame>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qaltin::station {

// The listed rows of an xfind_list, headers of the key's fields in red.
class xfind_model : public QAbstractTableModel {
public:
    xfind_model(const xfind_list& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reload() { beginResetModel(); endResetModel(); }

private:
    const xfind_list& list_;
};

// The strip above the column headers whose clicks are taken as clicks on the header below.
class xfind_strip : public QFrame {
public:
    using handler = std::function<void(int x, Qt::MouseButton, Qt::KeyboardModifiers)>;
    explicit xfind_strip(handler h, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    handler handler_;
};

// The grid's column under a position of the strip above it, or -1 with the status text that
// says why ("Nem a grid-re esik a koordináta!", "Nem header!").
int xfind_column_at(QTableView* grid, int x);

class xfind : public QDialog {
public:
    // Lists the table; the row rowid current_rowid is current at start.
    xfind(xfind_list list, const xfind_para& para, qint64 current_rowid = 0, QWidget* parent = nullptr);

    qint64 wreturn() const { return wreturn_; }
    // A click on the strip over a column (the column counted from the first shown one).
    void strip_click(int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // The row that is current, as its rowid (-1 when none).
    qint64 current_rowid() const;
    const xfind_list& list() const { return list_; }
    // The display mode's export; answers the written file's path (empty on failure).
    QString export_to_excel();
    // Lists the rows anew (the listed table changed), the row rowid current.
    void reload(xfind_list list, qint64 current_rowid = 0);
    // Makes the row current and shows it: its key value in the search box (key_text when the
    // list has no order), the window in front, the grid with the focus.
    void show_found(qint64 rowid, const QString& key_text);

protected:
    void reject() override;

private:
    void on_search(const QString& text);
    void after_order_change(int current_stored_row);
    void go_to(int stored_row);
    int current_stored() const;
    void narrow_columns();

    xfind_list list_;
    xfind_para para_;
    xfind_model* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QLineEdit* searchstring_ = nullptr;
    QLineEdit* indextags_ = nullptr;
    QCheckBox* casesensitive_ = nullptr;
    QCheckBox* listaszukites_ = nullptr;
    qint64 wreturn_ = 0;
};

// Search mode: runs the window modal and answers the chosen row's rowid, or -1.
qint64 xfind_choose(const db::database& db, const QString& table, const xfind_para& para,
                    const QMap<QString, QString>& captions = {}, qint64 current_rowid = 0, QWidget* parent = nullptr);

// The search-view container: the grid, its sort strip and the caption of the ordering
// column; a plain left click over a header orders the rows by that column, any other click
// returns to the stored order.
class xfind_view : public QWidget {
public:
    xfind_view(xfind_list list, QWidget* parent = nullptr);
    void strip_click(int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    const xfind_list& list() const { return list_; }
    xfind_para oxfp;

private:
    xfind_list list_;
    xfind_model* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QLineEdit* indextags_ = nullptr;
};

}  // namespace qaltin::station
