#pragma once
// The postal list window: a read-only grid over the list's work table whose model reads only
// the rows it shows, the order label, the search box, and the new, delete, pick and close
// buttons. Every postal list is this window with its own qav_list_def. Opened from the menu it
// sits inside the main window; a list opened for picking runs modal and answers its choice.

#include "postal/base/qav_list.h"

#include "shell/app_context.h"
#include "shell/environment.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qaltin::postal {

// The rows of the list in its current order, one column per grid column of the list.
class qav_list_model : public QAbstractTableModel {
public:
    qav_list_model(qav_list& list, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reload();
    void repaint_headers();

    static const QColor& tabla_hbc_normal();
    static const QColor& tabla_hbc_aktiv();
    // The background of a marked row of a pick list.
    static const QColor& marked_row();

private:
    qav_list& list_;
};

class qav_list_window : public QDialog {
public:
    // args: the call mode text first ("Normal", "Select", "Aktiv"), then the list's own.
    qav_list_window(qav_list_def def, const QVariantList& args = {}, QWidget* parent = nullptr);
    ~qav_list_window() override;

    // The exit flag: the opening failed and the window is not to be shown.
    bool kileptetes() const { return kileptetes_; }
    int win_return() const { return win_return_; }
    qav_list& list() { return *list_; }
    QTableView* grid() const { return grid_; }
    qav_list_model* model() const { return model_; }

    // A mouse button on the header of the grid's column.
    void tabla_header_mousedown(int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // Opens the current row's edit window or, when picking, takes its id; true when something
    // was chosen or saved.
    bool edit_grd_currec();
    // A double click on a cell of the column: check box cells may not react, a row without a
    // record is told, the others go to edit_grd_currec.
    bool grid_double_click(int column);
    void new_record();
    bool delete_currentrecord();

    // The size the window opens with (94 % of the main window's height).
    QSize sizeHint() const override { return opening_size_; }

protected:
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void show_current();
    void paint_headers();

private:
    void after_edit(const QVariant& answer);
    int open_edit(bool new_record, const QVariant& id);

protected:

    std::unique_ptr<qav_list> list_;
    qav_list_model* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* lb_tabla_sorrend_ = nullptr;
    QLineEdit* searchstring_ = nullptr;
    QCheckBox* cb_casesensitive_ = nullptr;
    QPushButton* pb_new_ = nullptr;
    QPushButton* pb_del_ = nullptr;
    QPushButton* pb_select_ = nullptr;
    QPushButton* pb_tool_ = nullptr;
    // The row of the search box and the buttons.
    QHBoxLayout* buttons_ = nullptr;
    bool kileptetes_ = false;
    int win_return_ = 0;
    QSize opening_size_;

private:
    bool closed_ = false;
};

// Whether the postal wizard's window is open (closing lists then raise its refresh flag).
bool qav_wizard_open();

// Opens the list inside the main window, or modal when the caller asked the form registry
// for a modal window (the menu does); a failed opening shows nothing.
void qav_list_show(qav_list_def def, const QVariantList& args);
// The same for a window made by its caller, which it takes over.
void qav_list_show(qav_list_window* w);
// Runs the list modal (picking) and answers its `win_return`.
int qav_list_run(qav_list_def def, const QVariantList& args, QWidget* parent);

// Puts "Szolgáltató cégnév:" with the provider's name in a read-only box above the window's
// other rows.
void qav_provider_row(QDialog* window, const QString& cegnev);

// Runs a provider's list modal: `prepare` tells what keeps it from opening and answers the
// provider's name, which the window shows.
template <class Window>
void qav_provider_list_run(int cegid, QWidget* parent, std::optional<QString> (*prepare)(const shell::radiokornyezet&, int))
{
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    const auto cegnev = prepare(env, cegid);
    if (!cegnev)
        return;
    Window w(cegid, *cegnev, parent);
    if (!w.kileptetes())
        w.exec();
}

}  // namespace qaltin::postal
