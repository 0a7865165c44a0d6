/*
 * Shows the rows of a list in a grid where the user can search, change the order and pick one, as
 * a dialog or as a plain widget set into another window. Each window holds its own list, and the
 * grid's model reads the cells from it. A press on the narrow strip above the grid is turned into
 * a column, the list changes its order, and the model is reloaded. Rows move in the grid when that
 * happens, so the current record is remembered by its stored row number, read before the change
 * and looked up again after it.
 */
#include "station/registers/forms/xfind.h"

#include "platform/text/text.h"
#include "platform/message.h"

#include <QCheckBox>
#include <QDir>
#include <QColor>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station {

namespace {

// The text of a cell by the type of its field. A field without a definition falls back to the
// variant's own text, and a null logical reads as "Nem", since toBool answers false for it.
QString shown(const xf_field& f, const QVariant& v)
{
    if (!f.def)
        return v.toString();
    switch (f.def->type) {
    case db::field_type::date: return text::format_date(v.toDate());
    case db::field_type::datetime: return text::format_datetime(v.toDateTime());
    case db::field_type::logical: return v.toBool() ? QStringLiteral("Igen") : QStringLiteral("Nem");
    default: return f.def->is_number() && !v.isNull() ? QString::number(v.toDouble(), 'f', f.def->decimals) : v.toString();
    }
}

QTableView* make_grid(xfind_model* model, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("gr_xf"));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, since the windows work with a single current record.
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setFixedHeight(20);
    grid->verticalHeader()->hide();
    return grid;
}

// The caption "Index tagok: " and the read-only box beside it that shows the list's order.
struct index_tags {
    QLabel* label;
    QLineEdit* box;
};
// Both widgets are children of parent, which deletes them; the struct only hands the pointers
// back.
index_tags make_index_tags(QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("Index tagok: "), parent);
    label->setObjectName(QStringLiteral("lb_indextags"));
    label->setToolTip(QStringLiteral("Index kifejezés beállítása"));
    label->setStatusTip(QStringLiteral("Rekordok sorrendjének beállítása"));
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("indextags"));
    box->setReadOnly(true);
    return {label, box};
}

}  // namespace

// Turns an x measured on the strip into the logical column of the grid beneath it, or -1 with a
// status message when there is none. It relies on the strip and the grid sharing the same left
// edge, as the two layouts here give them.
int xfind_column_at(QTableView* grid, int x)
{
    if (x < 0 || x > grid->width()) {
        ui::status(QStringLiteral("Nem a grid-re esik a koordináta!"));
        return -1;
    }
    // The header counts from its own left edge, so the row header's width and the frame are taken
    // off first: with widths 0 and 1, x 101 asks for position 100. The header allows for sideways
    // scrolling itself and answers -1 beyond the last column.
    const int col = grid->horizontalHeader()->logicalIndexAt(x - grid->verticalHeader()->width() - grid->frameWidth());
    if (col < 0)
        ui::status(QStringLiteral("Nem header!"));
    return col;
}

// Counts the rows in the list's view. A valid parent is a cell, and the cells of a table have no
// children, hence 0.
int xfind_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(list_.view().size());
}

int xfind_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(list_.fields().size());
}

QVariant xfind_model::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The grid's row is only a position in the view, which holds stored row numbers: with a view
    // of 4, 1, 7, grid row 2 reads stored row 7.
    return shown(list_.fields()[index.column()], list_.value(list_.view()[index.row()], index.column()));
}

QVariant xfind_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section >= list_.fields().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return list_.fields()[section].caption;
    // Columns that belong to the current order are headed in red, the others in grey.
    if (role == Qt::BackgroundRole)
        return list_.is_key_field(section) ? QColor(255, 0, 0) : QColor(192, 192, 192);
    return {};
}

xfind_strip::xfind_strip(handler h, QWidget* parent) : QFrame(parent), handler_(std::move(h))
{
    setObjectName(QStringLiteral("shp_index"));
    setFixedHeight(8);
    setFrameShape(QFrame::Box);
    setToolTip(QStringLiteral("Rekord sorrend beállítás"));
    setStatusTip(QStringLiteral("Rekord sorrend beállítása, módosítása.  Bal- Új sorrend, Ctrl+Bal- Index bővítése, "
                                "Jobb- Sorrend megfordítása"));
}

// The base class is not called, so the press counts as handled and does not travel on to the
// parent widget.
void xfind_strip::mousePressEvent(QMouseEvent* event)
{
    handler_(int(event->position().x()), event->button(), event->modifiers());
}

// ---------------------------------------------------------------------------------------

xfind::xfind(xfind_list list, const xfind_para& para, qint64 current_rowid, QWidget* parent)
    : QDialog(parent), list_(std::move(list)), para_(para)
{
    setObjectName(QStringLiteral("xfind"));
    setWindowTitle(para_.xfw_title);
    const bool display = para_.xfw_jellege == xfind_kijelzo;
    // This matters only when the dialog is opened with show(); exec() blocks as a modal call
    // whatever is set here.
    setModal(para_.xfw_windowtype == 1);
    // A choosing window loses its title bar close button, leaving Ok and Esc as the visible ways
    // out; a display window keeps it, because both of those buttons are hidden there.
    if (!display)
        setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);

    auto* lb_search = new QLabel(QStringLiteral("Keresett kifejezés: "), this);
    lb_search->setObjectName(QStringLiteral("lb_searchstring"));
    searchstring_ = new QLineEdit(this);
    searchstring_->setObjectName(QStringLiteral("searchstring"));
    // textEdited fires only for the user's typing, so the setText calls elsewhere in this class
    // fill the box without starting a search.
    connect(searchstring_, &QLineEdit::textEdited, this, &xfind::on_search);
    auto [lb_index, tags_box] = make_index_tags(this);
    indextags_ = tags_box;
    casesensitive_ = new QCheckBox(QStringLiteral("Kis/Nagy betű"), this);
    casesensitive_->setObjectName(QStringLiteral("cb_casesensitive"));
    casesensitive_->setToolTip(QStringLiteral("Kis/nagy betű megkülönböztetése"));
    casesensitive_->setStatusTip(QStringLiteral("Bekapcsolva megkülönbözteti kereséskor a kis és a nagy betűket"));
    listaszukites_ = new QCheckBox(QStringLiteral("Lista szűkítés"), this);
    listaszukites_->setObjectName(QStringLiteral("cb_listaszukites"));
    listaszukites_->setStatusTip(QStringLiteral("lista opció"));
    listaszukites_->setChecked(true);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("pb_ok"));
    ok->setToolTip(QStringLiteral("Választás [Enter]"));
    ok->setStatusTip(QStringLiteral("Választás, ablak lezárása"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Written with this-> because the constructor's parameter of the same name hides the
        // method. The choice is stored before accept() closes the dialog.
        wreturn_ = this->current_rowid();
        accept();
    });
    auto* esc = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), this);
    esc->setObjectName(QStringLiteral("pb_esc"));
    esc->setToolTip(QStringLiteral("Kilépés [Esc]"));
    esc->setStatusTip(QStringLiteral("Ablak lezárása választás nélkül"));
    connect(esc, &QPushButton::clicked, this, &xfind::reject);
    auto* exp = new QPushButton(QStringLiteral("Export -> xls"), this);
    exp->setObjectName(QStringLiteral("pb_export_to_excel"));
    connect(exp, &QPushButton::clicked, this, &xfind::export_to_excel);
    ok->setVisible(!display);
    esc->setVisible(!display);
    exp->setVisible(display);

    model_ = new xfind_model(list_, this);
    grid_ = make_grid(model_, this);
    grid_->setToolTip(QStringLiteral("Választható rekordok"));
    grid_->setStatusTip(QStringLiteral("Választhazó rekordok listája"));
    auto* strip = new xfind_strip(
        [this](int x, Qt::MouseButton b, Qt::KeyboardModifiers m) {
            if (const int col = xfind_column_at(grid_, x); col >= 0)
                strip_click(col, b, m);
        },
        this);

    auto* top = new QGridLayout;
    top->addWidget(lb_search, 0, 0);
    top->addWidget(searchstring_, 0, 1);
    top->addWidget(casesensitive_, 0, 2);
    top->addWidget(listaszukites_, 0, 3);
    top->addWidget(ok, 0, 4);
    top->addWidget(esc, 0, 5);
    top->addWidget(exp, 0, 6);
    top->addWidget(lb_index, 1, 0);
    top->addWidget(indextags_, 1, 1, 1, 6);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(strip);
    layout->addWidget(grid_, 1);
    layout->setContentsMargins(5, 5, 5, 5);

    grid_->resizeColumnsToContents();
    // Must follow the fitting to contents, which would otherwise widen the columns again.
    narrow_columns();
    if (const QScreen* s = screen()) {
        const QRect r = s->availableGeometry();
        // The offsets count from the corner of the screen's usable area, and the size is a share
        // of it: 1920 by 1040 gives a window of 1881 by 915.
        setGeometry(r.x() + para_.xfw_left, r.y() + para_.xfw_top, int(r.width() * 0.98), int(r.height() * 0.88));
    }
    indextags_->setText(list_.key_captions(true));
    go_to(list_.stored_row_of(current_rowid));
    if (list_.has_order() && current_stored() >= 0)
        searchstring_->setText(list_.key_value(current_stored()));
}

// Caps the column widths; a limit of zero or less means no cap. With 300, a column of 450 shrinks
// to 300 and one of 120 stays.
void xfind::narrow_columns()
{
    if (para_.xfgr_maxcolumnwidth <= 0)
        return;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (grid_->columnWidth(c) > para_.xfgr_maxcolumnwidth)
            grid_->setColumnWidth(c, para_.xfgr_maxcolumnwidth);
}

// The stored row under the grid's cursor, or -1 when there is none. It reads the cursor through
// the list's present view, so it has to be asked before the list changes or after the model is
// reloaded and the row set again; in between it may name another record.
int xfind::current_stored() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() && i.row() < list_.view().size() ? list_.view()[i.row()] : -1;
}

qint64 xfind::current_rowid() const
{
    const int s = current_stored();
    return s >= 0 ? list_.rowid(s) : xfind_no_choice;
}

// Puts the cursor on a stored row and keeps the column, or takes column 0 when there was no
// cursor. A row missing from the view gives way to the last one: with a view of 4, 1, 7, asking
// for 9 lands on grid row 2. An empty view leaves the cursor alone.
void xfind::go_to(int stored_row)
{
    int row = int(list_.view().indexOf(stored_row));
    if (row < 0)
        row = int(list_.view().size()) - 1;
    if (row >= 0)
        grid_->setCurrentIndex(model_->index(row, std::max(0, grid_->currentIndex().column())));
}

void xfind::after_order_change(int current)
{
    // Reloaded first, because go_to asks the model for an index in the new order.
    model_->reload();
    go_to(current);
    indextags_->setText(list_.key_captions());
    if (list_.has_order() && current_stored() >= 0)
        searchstring_->setText(list_.key_value(current_stored()));
    searchstring_->setFocus();
}

void xfind::strip_click(int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const int current = current_stored();  // before the list changes its order
    const auto answer = list_.strip_click(column, button, modifiers);
    // A refusal and a change are looked at separately, so the message does not by itself stop the
    // refresh.
    if (answer.refusal)
        ui::message(answer.refusal->text, answer.refusal->code, answer.refusal->title);
    if (answer.changed)
        after_order_change(current);
}

// The list does the searching and answers the stored row to stand on; the present row is handed to
// it as the starting point. The model is reloaded before the cursor moves, since the view may have
// become shorter.
void xfind::on_search(const QString& text)
{
    const int before = current_stored();
    const auto answer = list_.search(text, casesensitive_->isChecked(), listaszukites_->isChecked(), before);
    model_->reload();
    go_to(answer.current);
    if (!answer.status.isEmpty())
        ui::status(answer.status, 2000, true);
}

// Replaces the rows of an open window. The new list goes into the member the model was built on,
// so a reload is enough and the grid keeps its model. The search box keeps its text.
void xfind::reload(xfind_list list, qint64 current_rowid)
{
    list_ = std::move(list);
    model_->reload();
    indextags_->setText(list_.key_captions(true));
    go_to(list_.stored_row_of(current_rowid));
}

// Shows a record found elsewhere. When the list does not hold it, the cursor stays where it is;
// key_text fills the search box if the list has no order or lacks the record, and an empty
// key_text leaves the box as it was.
void xfind::show_found(qint64 rowid, const QString& key_text)
{
    const int stored = list_.stored_row_of(rowid);
    if (stored >= 0)
        go_to(stored);
    if (list_.has_order() && stored >= 0)
        searchstring_->setText(list_.key_value(stored));
    else if (!key_text.isEmpty())
        searchstring_->setText(key_text);
    raise();
    grid_->setFocus();
}

// Qt also comes here for the Esc key, so each cancelled call answers xfind_no_choice, even if the
// window held an earlier choice.
void xfind::reject()
{
    wreturn_ = xfind_no_choice;
    QDialog::reject();
}

// Answers the path of the written file, or an empty string when the export failed or
// tell_excel_export answered false.
QString xfind::export_to_excel()
{
    QString replaced;
    const auto path = dbc_export_to_excel(list_, para_, &replaced);
    if (!path) {
        ui::message(path.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return QString();
    }
    return tell_excel_export(*path, replaced) ? *path : QString();
}

// Loads the table, runs the dialog until it closes and answers the chosen rowid. A failed load,
// after its message, answers the same xfind_no_choice as a cancelled dialog, so the caller cannot
// tell them apart.
qint64 xfind_choose(const db::database& db, const QString& table, const xfind_para& para,
                    const QMap<QString, QString>& captions, qint64 current_rowid, QWidget* parent)
{
    auto list = xfind_list::load(db, table, captions);
    if (!list) {
        ui::message(list.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return xfind_no_choice;
    }
    xfind w(std::move(*list), para, current_rowid, parent);
    w.exec();
    return w.wreturn();
}

// ---------------------------------------------------------------------------------------

xfind_view::xfind_view(xfind_list list, QWidget* parent) : QWidget(parent), list_(std::move(list))
{
    setObjectName(QStringLiteral("xfind_view"));
    auto [lb, tags_box] = make_index_tags(this);
    indextags_ = tags_box;
    model_ = new xfind_model(list_, this);
    grid_ = make_grid(model_, this);
    auto* strip = new xfind_strip(
        [this](int x, Qt::MouseButton b, Qt::KeyboardModifiers m) {
            if (const int col = xfind_column_at(grid_, x); col >= 0)
                strip_click(col, b, m);
        },
        this);
    strip->setToolTip(QStringLiteral("Rekord sorrend beállítás"));
    strip->setStatusTip(QStringLiteral("Rekord sorrend beállítása, módosítása"));
    auto* top = new QHBoxLayout;
    top->addWidget(lb);
    top->addWidget(indextags_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(strip);
    layout->addWidget(grid_, 1);
}

void xfind_view::strip_click(int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex cur = grid_->currentIndex();
    // Taken before the clicks below change the order, as the same grid row may hold another record
    // afterwards.
    const int stored = cur.isValid() ? list_.view()[cur.row()] : -1;
    // The list's left_click runs only for a plain left press, and a false answer means the
    // column's caption is shown as the order. A true answer joins the other buttons and modifiers
    // in the branch below, which empties the box.
    if (button == Qt::LeftButton && modifiers == Qt::NoModifier && !list_.left_click(column)) {
        indextags_->setText(list_.fields()[column].caption);
    } else {
        list_.other_click();
        indextags_->clear();
    }
    model_->reload();
    // Finds the same record in its new place, or takes the last row when it is gone or none was
    // current.
    int row = int(list_.view().indexOf(stored));
    if (row < 0)
        row = int(list_.view().size()) - 1;
    if (row >= 0)
        grid_->setCurrentIndex(model_->index(row, 0));
}

}  // namespace qaltin::station
