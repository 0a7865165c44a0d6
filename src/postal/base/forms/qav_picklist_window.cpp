/*
 * Puts a pick list on top of the list window. Mouse presses reach the grid through the event
 * filter, go to the qav_pick that holds marks and ticks, and the grid is then reloaded to show the
 * outcome. In "Aktiv" mode the caller's ids are ticked before the first display and OK passes the
 * same list to the pick; in "Select" mode OK answers the current row's id. The constructor can
 * refuse to open by setting kileptetes_, so the runner tests that before exec.
 */
#include "postal/base/forms/qav_picklist_window.h"

#include "shell/app_context.h"

#include "platform/message.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

namespace qaltin::postal {

// The list's arguments: the mode alone, or the mode followed by the default provider's id. With
// by_provider and a default provider 12, "Aktiv" gives {"Aktiv", 12}. It is static because it runs
// while the base class is still being constructed.
QVariantList qav_picklist_window::arguments(const qav_pick_def& def, const QString& mode)
{
    QVariantList args{mode};
    if (def.by_provider) {
        // The running program's default provider; none chosen lists nothing.
        shell::radiokornyezet env;
        shell::dolgozo worker;
        shell::load_form_environment(env, worker);
        args << env.qav_defszolgaltatocegid;
    }
    return args;
}

// pick_ works on the base window's list(), which exists by the time the members are initialised.
// The id list is kept as a pointer, so it must outlive the window; with nullptr no row is ticked
// on opening.
qav_picklist_window::qav_picklist_window(qav_pick_def def, const QString& mode, QList<int>* aparaaktiv, QWidget* parent)
    : qav_list_window(def.list, arguments(def, mode), parent), pick_(list()), aparaaktiv_(aparaaktiv)
{
    choose_entry = [this](const QPoint& global) {
        QMenu menu(this);
        QAction* add = menu.addAction(QStringLiteral("Kijelölt sorok hozzáadása az aktív státuszú rekordokhoz"));
        QAction* only = menu.addAction(QStringLiteral("Csak a kijelölt sorok legyenek aktív státuszúak"));
        QAction* chosen = menu.exec(global);
        // A menu closed without a choice gives a null action, which matches neither entry and so
        // answers none.
        return chosen == add    ? qav_pick::menu_entry::add_marked
               : chosen == only ? qav_pick::menu_entry::only_marked
                                : qav_pick::menu_entry::none;
    };
    auto* pb_ok = new QPushButton(QStringLiteral("OK"), this);
    pb_ok->setObjectName(QStringLiteral("pb_ok"));
    pb_ok->setAutoDefault(false);
    // Goes just before the last item of the base window's button row: with 4 items there, the
    // index is 3.
    buttons_->insertWidget(buttons_->count() - 1, pb_ok);
    connect(pb_ok, &QPushButton::clicked, this, [this] { ok(); });
    pb_new_->hide();
    pb_del_->hide();
    pb_select_->hide();
    pb_ok->setVisible(mode != qav_mode_normal);
    // The base constructor has already refused to open, so the ticks, filter and headers below are
    // not set up.
    if (kileptetes_)
        return;

    if (mode != qav_mode_normal) {
        setWindowTitle(mode == qav_mode_aktiv ? def.aktiv_caption : def.list.select_caption);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(192, 192, 192));
        setPalette(p);
        if (def.refuses_empty) {
            // -1: the rows could not be counted, which the list has told.
            const int positive = pick_.count_positive();
            if (positive == 0)
                ui::message(qav_no_data_text, ui::msg_info, QStringLiteral("Hiányos adathalmaz"));
            // Both 0 and -1 refuse the window; the message above is for 0 alone, so a failed count
            // is not told twice.
            if (positive <= 0) {
                kileptetes_ = true;
                return;
            }
        }
    }
    // The ticks are set before the model is reloaded below, so that the first display already has
    // them.
    if (mode == qav_mode_aktiv && aparaaktiv_ && !aparaaktiv_->isEmpty())
        pick_.tick_ids(*aparaaktiv_);
    if (!def.search_shown) {
        searchstring_->hide();
        cb_casesensitive_->hide();
        lb_tabla_sorrend_->hide();
        if (auto* l = findChild<QLabel*>(QStringLiteral("lb_searchstring")))
            l->hide();
        // Without the search box the buttons keep their size at the right.
        buttons_->insertStretch(0, 1);
    }
    // A table view receives its mouse events on the viewport, so the filter has to sit there and
    // not on the grid itself.
    grid_->viewport()->installEventFilter(this);
    grid_->setColumnWidth(0, 50);
    // textEdited reports typing only. The setText at the end of the constructor therefore does not
    // count as a changed search.
    connect(searchstring_, &QLineEdit::textEdited, this, [this] {
        pick_.search_changed();
        redraw();
    });
    list().go_to_position(0);
    model_->reload();
    paint_headers();
    show_current();
    // The box opens with the current row's key text, all selected so that the first typed
    // character replaces it. Without a current row it opens empty.
    searchstring_->setText(list().current() > 0 ? list().key_text(list().current()) : QString());
    searchstring_->selectAll();
}

void qav_picklist_window::redraw()
{
    model_->reload();
    show_current();
}

void qav_picklist_window::tabla_cell_mousedown(int row, int column, Qt::MouseButton button,
                                               Qt::KeyboardModifiers modifiers, const QPoint& global)
{
    const qint64 rowid = list().rowid_at(row);
    if (rowid <= 0)
        return;
    const auto& columns = list().def().columns;
    // The tick column is found by its field name, so its place among the columns may change
    // without touching this test.
    if (column >= 0 && column < columns.size() && columns[column].field == list().def().tick_field) {
        // The tick box: the tick alone changes; the marks, the anchor and the current row stay.
        if (button == Qt::LeftButton)
            pick_.toggle_tick(rowid);
        redraw();
        return;
    }
    // A true answer asks for the menu. menu_choice is called for a dismissed menu too, with none,
    // after the beep.
    if (pick_.cell_mousedown(rowid, button, modifiers)) {
        const auto entry = choose_entry(global);
        if (entry == qav_pick::menu_entry::none)
            QApplication::beep();
        pick_.menu_choice(entry, rowid);
    }
    redraw();
}

bool qav_picklist_window::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        // A double-click picks nothing here; a press is the list's own marking.
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            const QModelIndex at = grid_->indexAt(me->position().toPoint());
            if (at.isValid())
                tabla_cell_mousedown(at.row(), at.column(), me->button(), me->modifiers(), me->globalPosition().toPoint());
        }
        // Consuming the event keeps the table view from running its own selection on top of the
        // marks.
        return true;
    }
    if (watched == grid_->horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        pick_.header_mousedown();
        const Qt::KeyboardModifiers mods = me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Modifiers outside these four, such as the keypad's, are masked out and do not prevent a
        // sort. The left button sorts alone or with Ctrl, the right one only alone;
        // Ctrl+Shift+left does not sort.
        const bool sorts = (me->button() == Qt::LeftButton && (mods == Qt::NoModifier || mods == Qt::ControlModifier))
                           || (me->button() == Qt::RightButton && mods == Qt::NoModifier);
        const int column = grid_->horizontalHeader()->logicalIndexAt(me->position().toPoint());
        if (sorts && column >= 0)
            tabla_header_mousedown(column, me->button(), me->modifiers());
        redraw();
        return true;
    }
    return qav_list_window::eventFilter(watched, event);
}

// In "Select" mode a missing current row gives 0, which stays distinct from the -1 of a window
// left without OK. In "Normal" mode nothing happens and the window stays open.
void qav_picklist_window::ok()
{
    if (list().mode() == qav_mode_select)
        result_ = list().current() > 0 ? list().current_id().toInt() : 0;
    else if (list().mode() == qav_mode_aktiv)
        result_ = pick_.ok(aparaaktiv_);
    else
        return;
    win_return_ = result_;
    accept();
}

// Both a refused window and one closed without OK give -1: the first returns before exec, the
// second keeps result_ at its starting value.
int qav_pick_run(qav_pick_def def, const QString& mode, QList<int>* aparaaktiv, QWidget* parent)
{
    qav_picklist_window w(std::move(def), mode, aparaaktiv, parent);
    if (w.kileptetes())
        return -1;
    w.exec();
    return w.result();
}

int qav_irszam_list2_run(QList<int>& aparaaktiv, QWidget* parent)
{
    return qav_pick_run(qav_irszam_list2_def(), qav_mode_aktiv, &aparaaktiv, parent);
}

int qav_telcsop_list_select_run(QList<int>& aparaaktiv, QWidget* parent)
{
    return qav_pick_run(qav_telcsop_list_select_def(), qav_mode_aktiv, &aparaaktiv, parent);
}

int qav_hal_tampont_list_select_run(QList<int>& aparaaktiv, QWidget* parent)
{
    return qav_pick_run(qav_hal_tampont_list_select_def(), qav_mode_aktiv, &aparaaktiv, parent);
}

int qav_ar_zonaorszag_list_run(QList<int>& aparaaktiv, QWidget* parent)
{
    return qav_pick_run(qav_ar_zonaorszag_list_def(), qav_mode_aktiv, &aparaaktiv, parent);
}

}  // namespace qaltin::postal
