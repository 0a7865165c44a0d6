/*
 * Shows one postal list in a dialog, where the table model asks the list object for each cell and
 * holds no rows of its own. The list owns the current record and the sort key. Grid selection,
 * search typing and header clicks change the list first, then the window repaints from it. Since a
 * model reset drops the grid's selection, each reload is followed by putting the selection back on
 * the list's current row. Saving, deleting and picking go through the same list, which is told
 * once when the window closes. The free functions at the end open such a window inside the main
 * window or modally.
 */
#include "postal/base/forms/qav_list_window.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/db/field_rules.h"
#include "platform/message.h"
#include "platform/ui/form_host.h"
#include "platform/text/text.h"
#include "platform/ui/grid_columns.h"

#include <QApplication>

#include <memory>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

// Turns a stored value into cell text by its field type. An unknown field or a null value gives an
// empty text, which lets `data` put the column's `empty_text` in its place. A number field with 2
// decimals shows 1234.5 as 1234.50; with 0 decimals it is shown as a whole number.
QString shown(const db::field_def* f, const QVariant& v)
{
    if (!f || v.isNull() || !v.isValid())
        return QString();
    switch (f->type) {
    case db::field_type::date: return text::format_date(v.toDate());
    case db::field_type::datetime: return text::format_datetime(v.toDateTime());
    case db::field_type::logical: return v.toBool() ? QStringLiteral("Igen") : QStringLiteral("Nem");
    case db::field_type::numeric:
    case db::field_type::floating:
    case db::field_type::double_:
    case db::field_type::currency:
        return f->decimals ? QString::number(v.toDouble(), 'f', f->decimals) : QString::number(v.toLongLong());
    default: return v.toString();
    }
}

}  // namespace

// --- model

qav_list_model::qav_list_model(qav_list& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}

const QColor& qav_list_model::tabla_hbc_normal()
{
    static const QColor c(240, 240, 240);
    return c;
}

// Header colour of the columns that belong to the current sort key; `headerData` picks it by
// `is_key_field`.
const QColor& qav_list_model::tabla_hbc_aktiv()
{
    static const QColor c(222, 160, 165);
    return c;
}

// The table is flat, so a valid parent has no rows below it; Qt asks this for cells as well as for
// the root.
int qav_list_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : list_.row_count();
}

int qav_list_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(list_.def().columns.size());
}

const QColor& qav_list_model::marked_row()
{
    static const QColor c(128, 255, 255);
    return c;
}

// Only the tick column gets the user-checkable flag. Columns with `check_box` also draw a box
// through the check state in `data`, but keep the plain flags.
Qt::ItemFlags qav_list_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !list_.def().tick_field.isEmpty()
        && list_.def().columns[index.column()].field == list_.def().tick_field)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// The order of the tests matters: the tick column is answered first, so it has its box even in a
// header's empty row, then the empty row blanks the other columns, and only after that come check
// boxes, row colour and text.
QVariant qav_list_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const qav_list_column& c = list_.def().columns[index.column()];
    const qav_list_def& d = list_.def();
    const bool tick = !d.tick_field.isEmpty() && c.field == d.tick_field;
    if (tick) {
        // The tick box column: a box in every row, never painted as marked.
        if (role == Qt::CheckStateRole)
            return list_.value_at(index.row(), c.field).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        // Other roles get nothing, so neither a text nor the marked colour appears beside the box.
        return {};
    }
    // The row of a header without records holds no values: it shows none, not zeros and boxes.
    if (!d.empty_row_text.isEmpty() && list_.value_at(index.row(), d.id_field).toInt() < 1)
        return {};
    if (c.check_box) {
        // Shown, not changed: the grid is read-only.
        if (role == Qt::CheckStateRole)
            return list_.value_at(index.row(), c.field).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    // With a `mark_field` the unmarked rows are painted white explicitly, and only the value 1
    // counts as marked.
    if (role == Qt::BackgroundRole && !d.mark_field.isEmpty())
        return QBrush(list_.value_at(index.row(), d.mark_field).toInt() == 1 ? marked_row() : QColor(Qt::white));
    if (role != Qt::DisplayRole)
        return {};
    // A column whose field is not among the list's fields gives a negative index; the null field
    // then makes `shown` return an empty text instead of reading outside the field list.
    const int f = list_.field_index(c.field);
    const QVariant value = shown(f >= 0 ? &list_.fields()[f] : nullptr, list_.value_at(index.row(), c.field));
    // A value made only of spaces counts as empty here, so `empty_text` replaces it too; other
    // values keep their spaces.
    return !c.empty_text.isEmpty() && value.toString().trimmed().isEmpty() ? QVariant(c.empty_text) : value;
}

QVariant qav_list_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and section numbers outside the columns go to the base class, so the column
    // lookup below stays in range.
    if (orientation != Qt::Horizontal || section < 0 || section >= list_.def().columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const qav_list_column& c = list_.def().columns[section];
    if (role == Qt::DisplayRole)
        return c.caption;
    if (role == Qt::BackgroundRole)
        return QBrush(list_.is_key_field(c.field) ? tabla_hbc_aktiv() : tabla_hbc_normal());
    return {};
}

// A full reset, because a new order or a requery can change every row at once. The view loses its
// current row with it, so callers run `show_current` afterwards.
void qav_list_model::reload()
{
    beginResetModel();
    endResetModel();
}

void qav_list_model::repaint_headers()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// --- window

qav_list_window::qav_list_window(qav_list_def def, const QVariantList& args, QWidget* parent) : QDialog(parent)
{
    // The texts and sizes are read from `def` before it is moved into the list below; from there
    // on the definition is reached through `list_->def()`.
    setObjectName(def.window_name);
    setWindowTitle(def.caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(def.min_width, def.min_height);
    setSizeGripEnabled(true);

    // The load step: own environment and user, then the database.
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    list_ = std::make_unique<qav_list>(std::move(def), env, worker);
    if (!args.isEmpty() && args.first().typeId() == QMetaType::QString)
        list_->set_mode(args.first().toString());
    // The first argument is the place of the mode and is left out here even when it was not text.
    // The arguments "Select" and 12 set the mode to Select and leave a list holding 12.
    const QVariantList rest = args.mid(1);
    // Without a start routine the remaining arguments become bind values, and they must be in
    // place before the database is opened. With one, the routine gets them itself, but only after
    // the opening has succeeded.
    if (!list_->def().start)
        list_->binds() << rest;
    if (list_->database_open() < 0)
        kileptetes_ = true;
    else if (list_->def().start)
        list_->def().start(*list_, rest);

    const qav_list_def& d = list_->def();
    auto* layout = new QVBoxLayout(this);
    lb_tabla_sorrend_ = new QLabel(QStringLiteral("Sorrend:"), this);
    lb_tabla_sorrend_->setObjectName(QStringLiteral("lb_tabla_sorrend"));
    layout->addWidget(lb_tabla_sorrend_);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grd_list"));
    grid_->setToolTip(QStringLiteral("A szerkeszteni kívánt sorra duplát kell kattintani."));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsClickable(false);
    grid_->horizontalHeader()->setHighlightSections(false);
    // Sections are not clickable, so header presses are caught by this filter, which passes on the
    // button and the modifier keys that `header_click` needs.
    grid_->horizontalHeader()->viewport()->installEventFilter(this);
    model_ = new qav_list_model(*list_, this);
    grid_->setModel(model_);
    // Invisible columns are hidden, not left out, so a grid column number is also the index into
    // `d.columns`.
    for (int i = 0; i < d.columns.size(); ++i)
        grid_->setColumnHidden(i, !d.columns[i].visible);
    grid_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid_, 1);

    auto* bottom = buttons_ = new QHBoxLayout();
    auto* lb_search = new QLabel(QStringLiteral("Keresett kifejezés: "), this);
    lb_search->setObjectName(QStringLiteral("lb_searchstring"));
    searchstring_ = new QLineEdit(this);
    searchstring_->setObjectName(QStringLiteral("searchstring"));
    searchstring_->installEventFilter(this);
    cb_casesensitive_ = new QCheckBox(QStringLiteral("Kis/Nagy betű"), this);
    cb_casesensitive_->setObjectName(QStringLiteral("cb_casesensitive"));
    cb_casesensitive_->setStatusTip(QStringLiteral("Bekapcsolva megkülönbözteti kereséskor a kis és a nagy betűket"));
    cb_casesensitive_->setToolTip(QStringLiteral("Kis/nagy betű megkülönböztetése"));
    pb_new_ = new QPushButton(d.new_caption, this);
    pb_new_->setObjectName(QStringLiteral("pb_new"));
    pb_del_ = new QPushButton(d.del_caption, this);
    pb_del_->setObjectName(QStringLiteral("pb_del"));
    pb_select_ = new QPushButton(QStringLiteral("Kiválaszt"), this);
    pb_select_->setObjectName(QStringLiteral("pb_select_recordid"));
    pb_select_->hide();
    auto* pb_esc = new QPushButton(this);
    pb_esc->setObjectName(QStringLiteral("pb_esc"));
    pb_esc->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    pb_esc->setToolTip(QStringLiteral("Kilépés"));
    pb_tool_ = new QPushButton(d.tool_caption, this);
    pb_tool_->setObjectName(QStringLiteral("pb_tool"));
    pb_tool_->setVisible(!d.tool_form.isEmpty());
    for (QPushButton* b : {pb_new_, pb_del_, pb_select_, pb_tool_, pb_esc})
        b->setAutoDefault(false);
    bottom->addWidget(lb_search);
    bottom->addWidget(searchstring_, 1);
    bottom->addWidget(cb_casesensitive_);
    bottom->addSpacing(12);
    bottom->addWidget(pb_new_);
    bottom->addWidget(pb_del_);
    bottom->addWidget(pb_select_);
    bottom->addWidget(pb_tool_);
    bottom->addWidget(pb_esc);
    layout->addLayout(bottom);

    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& at) { grid_double_click(at.column()); });
    // Moves the list along with the grid, so that editing, picking and deleting work on the
    // selected row. An invalid index, as when the selection is cleared, leaves the list's position
    // alone.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        if (now.isValid())
            list_->go_to_position(now.row());
    });
    // `textEdited` reports typing only, so the `setText` calls that put a row's key in the box do
    // not start a search.
    connect(searchstring_, &QLineEdit::textEdited, this, [this](const QString& text) {
        list_->search(text, cb_casesensitive_->isChecked());
        show_current();
    });
    connect(pb_new_, &QPushButton::clicked, this, [this] { new_record(); });
    connect(pb_del_, &QPushButton::clicked, this, [this] { delete_currentrecord(); });
    connect(pb_select_, &QPushButton::clicked, this, [this] { edit_grd_currec(); });
    connect(pb_esc, &QPushButton::clicked, this, &QDialog::reject);
    // The tool window's answer is not used: whatever happened there, the list is queried again and
    // the rows, headers and selection are rebuilt from it.
    connect(pb_tool_, &QPushButton::clicked, this, [this] {
        shell::form_registry::instance().call(list_->def().tool_form, this, {});
        list_->requery();
        model_->reload();
        paint_headers();
        show_current();
    });

    // Set before the early return, so `sizeHint` has a value even when the opening failed. The
    // widgets above are built in that case too, so the member pointers are valid for the
    // destructor.
    opening_size_ = QSize(d.min_width, d.min_height);
    if (kileptetes_)
        return;
    // Initialisation: the mode, the headers, the size and the search box.
    if (list_->mode() == qav_mode_select && !d.select_caption.isEmpty()) {
        // The picker look needs both the Select mode and a `select_caption`. Without the caption
        // the window keeps its normal buttons, while `edit_grd_currec`, which tests the mode
        // alone, still picks.
        setWindowTitle(d.select_caption);
        pb_new_->hide();
        pb_del_->hide();
        pb_tool_->hide();
        pb_select_->show();
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(192, 192, 192));
        setPalette(p);
    }
    // Without its edit window (none, or not registered yet) the list offers no new record.
    if (d.edit_form.isEmpty() || !shell::form_registry::instance().has(d.edit_form)) {
        pb_new_->setEnabled(false);
    }
    if (!d.searchable)
        for (QWidget* w : std::initializer_list<QWidget*>{lb_search, searchstring_, cb_casesensitive_})
            w->hide();
    // A list without a delete routine offers no deletion.
    if (!d.delete_row)
        pb_del_->hide();
    paint_headers();
    // Columns as wide as their header and their rows, within the window.
    ui::fit_columns_when_shown(grid_);
    int height = d.min_height;
    if (const QWidget* main = ui::form_area() ? ui::form_area()->window() : nullptr)
        height = std::max(height, int(main->height() * 0.94));
    // At least 760 wide, and as high as 94 % of the main window unless the list's minimum is more:
    // a main window 1000 high gives 940, and a `min_height` of 960 would win over that.
    opening_size_ = QSize(std::max(d.min_width, 760), height);
    resize(opening_size_);
    show_current();
    // The box starts with the key of the current row, or with as many spaces as the sort key is
    // long when no row is current. It is selected as a whole, so the first typed letter replaces
    // it.
    if (list_->current() > 0)
        searchstring_->setText(list_->key_text(list_->current()));
    else if (!list_->key().isEmpty())
        searchstring_->setText(QString(db::sort_key_length(list_->key()), u' '));
    searchstring_->selectAll();
    searchstring_->setFocus();
}

qav_list_window::~qav_list_window()
{
    // Hidden while its rows are still there: a visible grid asks the model for its headers
    // as the dialog goes.
    hide();
    // Covers a window deleted without passing through `done`, as `qav_list_show` does after a
    // failed opening. `closed_` keeps `closewindow` from running twice.
    if (!closed_) {
        closed_ = true;
        list_->closewindow(qav_wizard_open());
    }
}

// Accepting and rejecting both end here, so the list is closed whichever way the user leaves, and
// before `exec` returns to the caller.
void qav_list_window::done(int r)
{
    if (!closed_) {
        closed_ = true;
        list_->closewindow(qav_wizard_open());
    }
    QDialog::done(r);
}

bool qav_list_window::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        const int column = grid_->horizontalHeader()->logicalIndexAt(me->position().toPoint());
        if (column >= 0)
            tabla_header_mousedown(column, me->button(), me->modifiers());
        // The press is swallowed even when it hits no column, so the header view starts no action
        // of its own from it, such as dragging a column's width.
        return true;
    }
    // In a picker Enter in the search box picks the row the search found, as the choose
    // button does (and never presses the window's default button).
    if (watched == searchstring_ && event->type() == QEvent::KeyPress && list_->mode() == qav_mode_select) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edit_grd_currec();
            return true;
        }
    }
    // Selecting is put off until the event loop runs again: when a mouse click gives the focus,
    // the press that follows the focus event sets the cursor and would undo a selection made right
    // here.
    if (watched == searchstring_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, searchstring_, [s = QPointer<QLineEdit>(searchstring_)] {
            if (s)
                s->selectAll();
        });
    return QDialog::eventFilter(watched, event);
}

// Updates are held back so that the header colours and the order label, both taken from the list's
// key, appear in one repaint.
void qav_list_window::paint_headers()
{
    setUpdatesEnabled(false);
    model_->repaint_headers();
    lb_tabla_sorrend_->setText(list_->key_captions());
    setUpdatesEnabled(true);
}

// Carries the list's position over to the grid, the opposite way to the `currentRowChanged`
// handler. Signals are blocked so that this does not call `go_to_position` back. A negative
// position means no current row and clears the selection.
void qav_list_window::show_current()
{
    const int pos = list_->current_position();
    QSignalBlocker block(grid_->selectionModel());
    if (pos < 0) {
        grid_->selectionModel()->clear();
    } else {
        const QModelIndex at = model_->index(pos, 0);
        grid_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid_->scrollTo(at);
    }
    // Needed because the view did not hear of the selection change while the signals were blocked.
    grid_->viewport()->update();
}

void qav_list_window::tabla_header_mousedown(int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const auto& columns = list_->def().columns;
    if (column < 0 || column >= columns.size() || !list_->def().sortable)
        return;
    // The list decides what the click means. A changed key recolours the headers, a redraw resets
    // the rows, and either can come without the other.
    const auto answer = list_->header_click(columns[column].field, button, modifiers);
    if (answer.key_changed)
        paint_headers();
    if (answer.redraw) {
        model_->reload();
        show_current();
    }
}

// Runs the edit window through the form registry and returns its answer as an id; 0 stands for no
// answer or for a call that was not made.
int qav_list_window::open_edit(bool new_record, const QVariant& id)
{
    const qav_list_def& d = list_->def();
    // By default a new record is called with 0 and an existing one with its id, so record 42 gives
    // a list holding 42. A definition's `edit_call` can build other arguments, and an empty list
    // from it cancels the opening.
    const QVariantList call = d.edit_call ? d.edit_call(new_record, id) : QVariantList{new_record ? QVariant(0) : id};
    if (call.isEmpty())
        return 0;
    const auto answer = shell::form_registry::instance().call(d.edit_form, this, call);
    return answer ? answer->toInt() : 0;
}

// Brings the saved record into view. An answer below 1 means nothing was saved, and then the list,
// the selection and the search box stay as they are.
void qav_list_window::after_edit(const QVariant& answer)
{
    if (answer.toInt() < 1)
        return;
    // A list without a record (none, or a header's empty row) sized its columns to nothing:
    // its first record sizes them again.
    const bool had_none = list_->row_count() == 0 || (list_->row_count() == 1 && list_->current_id().toInt() < 1);
    // The row count was looked at before this call because refreshing may change it. The list has
    // to be refreshed before the model is reset, or the grid would read the old rows.
    list_->refresh_by_id(answer);
    if (list_->def().refresh == qav_refresh::rebuild)
        paint_headers();
    model_->reload();
    if (had_none)
        ui::fit_columns(grid_);
    show_current();
    // The search box shows the saved row's key, as it shows the current row's when the list opens.
    if (list_->def().searchable && list_->current() > 0)
        searchstring_->setText(list_->key_text(list_->current()));
}

// Check box columns ignore the double click unless the definition sets `check_boxes_open`. A
// column number outside the definition is not refused but goes on to `edit_grd_currec`.
bool qav_list_window::grid_double_click(int column)
{
    const qav_list_def& d = list_->def();
    if (column >= 0 && column < d.columns.size() && d.columns[column].check_box && !d.check_boxes_open)
        return false;
    return edit_grd_currec();
}

bool qav_list_window::edit_grd_currec()
{
    const qav_list_def& d = list_->def();
    // A row without a record (a header's empty row) is neither opened nor picked.
    if (list_->current() > 0 && list_->current_id().toInt() < 1 && !d.empty_row_text.isEmpty()) {
        ui::message(d.empty_row_text, ui::msg_info, d.empty_row_title);
        return false;
    }
    // Picking comes before the edit window tests, so a list without an edit window can still be
    // picked from. The window closes even when the id is below 1, and the method then returns
    // false.
    if (list_->mode() == qav_mode_select) {
        win_return_ = list_->current_id().toInt();
        accept();
        return win_return_ >= 1;
    }
    if (!d.edit_form.isEmpty() && list_->current() <= 0 && !d.no_row_to_edit.isEmpty()) {
        ui::message(d.no_row_to_edit, ui::msg_info, QStringLiteral("Info"));
        return false;
    }
    if (d.edit_form.isEmpty() || list_->current() <= 0)
        return false;
    if (!shell::form_registry::instance().has(d.edit_form))
        return false;
    // The definition can refuse the row by its values; this window shows no message of its own
    // then.
    if (d.may_edit && !d.may_edit(list_->current_values()))
        return false;
    const int saved = open_edit(false, list_->current_id());
    after_edit(saved);
    return saved >= 1;
}

void qav_list_window::new_record()
{
    if (list_->def().edit_form.isEmpty())
        return;
    // A null id goes with a new record; without an `edit_call` the edit window gets 0 instead.
    after_edit(open_edit(true, QVariant()));
}

// The list does the deleting, and the window follows only when the row is really gone. If the
// header record went with it, nothing is left to show, so the window closes as rejected instead of
// reloading.
bool qav_list_window::delete_currentrecord()
{
    const bool gone = list_->delete_currentrecord();
    if (gone && list_->header_gone()) {
        done(QDialog::Rejected);
        return true;
    }
    if (gone) {
        model_->reload();
        show_current();
    }
    return gone;
}

// Looks for the wizard by object name among the application's existing widgets; a hidden one
// counts as well.
bool qav_wizard_open()
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == u"f_qav_wizard")
            return true;
    return false;
}

void qav_list_show(qav_list_def def, const QVariantList& args)
{
    qav_list_show(new qav_list_window(std::move(def), args));
}

// Takes the window over on each path: a failed opening deletes it at once, a modal run deletes it
// when `exec` returns, and otherwise it is handed to `show_form`.
void qav_list_show(qav_list_window* w)
{
    if (w->kileptetes()) {
        delete w;
        return;
    }
    // The menu opens its lists modal; the wizard keeps them beside itself.
    if (shell::form_registry::modal_requested()) {
        const std::unique_ptr<qav_list_window> owned(w);
        w->exec();
        return;
    }
    // The list has no minimise or maximise button inside the main window either.
    ui::form_place place;
    place.min_max = false;
    ui::show_form(w, place);
}

// The window lives on the stack, so its answer is read before it is destroyed. After a failed
// opening or a close without picking the answer is 0, the initial `win_return_`.
int qav_list_run(qav_list_def def, const QVariantList& args, QWidget* parent)
{
    qav_list_window w(std::move(def), args, parent);
    if (w.kileptetes())
        return w.win_return();
    w.exec();
    return w.win_return();
}

void qav_provider_row(QDialog* window, const QString& cegnev)
{
    auto* row = new QHBoxLayout();
    auto* box = new QLineEdit(cegnev, window);
    box->setObjectName(QStringLiteral("tb_cegnev"));
    // Shown only, as the element lists show their provider: grey, never focused, its start seen.
    box->setReadOnly(true);
    box->setEnabled(false);
    box->setCursorPosition(0);
    row->addWidget(new QLabel(QStringLiteral("Szolgáltató cégnév:"), window));
    row->addWidget(box, 1);
    // The cast relies on the window's outermost layout being a `QVBoxLayout`, as the list window's
    // constructor makes it; call this only once that layout exists. Position 0 puts the row above
    // the order label.
    static_cast<QVBoxLayout*>(window->layout())->insertLayout(0, row);
}

}  // namespace qaltin::postal
