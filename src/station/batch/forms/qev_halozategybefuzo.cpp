/*
 * Lets the user tick networks in a table and passes the ticked ones, three identifiers and the
 * options to the merge object. Two row numberings meet here: the view's rows are what the grid
 * shows, the stored rows are what selection_ works with, and current_stored and go_to translate
 * between them. Ticks live in selection_ alone; the model writes them there and signals
 * dataChanged, which refreshes the counter. Reordering goes from the strip through strip_click,
 * typing through on_search. The result waits in wreturn_ until run has left the modal loop.
 */
#include "station/batch/forms/qev_halozategybefuzo.h"

#include "station/exports/forms/dialog_parts.h"
#include "station/registers/forms/xfind.h"

#include "platform/message.h"
#include "platform/ui/window_teardown.h"

#include <QCheckBox>
#include <QColor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station {

// The selection table's rows as the search window shows them, with the tick column and the
// ticked rows in green.
class merge_model : public xfind_model {
public:
    // Keeps a reference to the same selection whose list the base class shows, so the selection
    // must outlive the model and must not be moved once the model exists.
    merge_model(merge_selection& selection, QObject* parent) : xfind_model(selection.list(), parent), selection_(selection) {}
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags f = xfind_model::flags(index);
        // Qt's delegate toggles a check box only on a cell with this flag, so only the tick column
        // reacts to clicks.
        return index.column() == selection_.aktiv_field() ? f | Qt::ItemIsUserCheckable : f;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The grid row is a position in the ordered view, while ticks are kept by stored row. With
        // a view of {4, 0, 2}, grid row 1 asks for the tick of stored row 0.
        const int stored = selection_.list().view().at(index.row());
        if (role == Qt::BackgroundRole)
            return selection_.ticked(stored) ? QColor(0, 255, 0) : QColor(255, 255, 255);
        // The tick column answers the check state and the background and is empty for other roles,
        // so the raw field value is not drawn beside the box.
        if (index.column() == selection_.aktiv_field()) {
            if (role == Qt::CheckStateRole)
                return selection_.ticked(stored) ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        return xfind_model::data(index, role);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Returning false tells the delegate that nothing was stored; text edits and other columns
        // end here.
        if (index.column() != selection_.aktiv_field() || role != Qt::CheckStateRole)
            return false;
        selection_.set_ticked(selection_.list().view().at(index.row()), value.toInt() == Qt::Checked);
        // The whole row changes its colour.
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        return true;
    }

private:
    merge_selection& selection_;
};

namespace {

// Caps the typed length exactly but the width at 26 letters: a length of 6 gives room for 8 "M", a
// length of 31 gives 24 + 2 = 26, and longer text scrolls in the box.
QLineEdit* limited_box(const char* name, int length, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(length);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(std::min(length, 24) + 2, u'M')));
    return e;
}

}  // namespace

// The selection is moved into the member first, so the body must use selection_ and not the
// emptied parameter. The merge object is held by reference and has to outlive the dialog. The
// window hints leave a title bar without a close button, so the ways out are the buttons and Esc.
qev_halozategybefuzo::qev_halozategybefuzo(halo_osszefuzo_kozos& merge, merge_selection selection, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), merge_(merge), selection_(std::move(selection))
{
    setObjectName(QStringLiteral("f_halegybe"));
    setWindowTitle(QStringLiteral("Hálózatok összöfűzése"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top);

    auto* base = new QGroupBox(QStringLiteral(" Kiinduló hálózat azonosítói "), this);
    base->setObjectName(QStringLiteral("cont_kiindulo"));
    auto* base_form = new QFormLayout(base);
    pkod_ = limited_box("pkod", 6, this);
    pkod_->setStatusTip(QStringLiteral("Partner egyedi, 6 karakter hosszú kódja."));
    pkod_->setToolTip(pkod_->statusTip());
    // The partner code is put in form when editing ends, not on each keystroke. setText does not
    // emit editingFinished, so the handler cannot call itself, and the value filled in from merge_
    // below does not pass through it.
    connect(pkod_, &QLineEdit::editingFinished, this, [this] { pkod_->setText(merge_partner_code(pkod_->text())); });
    hkod_ = limited_box("hkod", 31, this);
    okirat_ = limited_box("okirat", 20, this);
    pkod_->setText(merge_.partnerkod);
    hkod_->setText(merge_.halozatkod);
    okirat_->setText(merge_.okiratszam);
    base_form->addRow(QStringLiteral("Partnerkód: "), pkod_);
    base_form->addRow(QStringLiteral("Hálózatkód: "), hkod_);
    base_form->addRow(QStringLiteral("Okiratszám: "), okirat_);
    top->addWidget(base);

    auto* options = new QGroupBox(this);
    options->setObjectName(QStringLiteral("rb_ujrasorszamozas"));
    auto* option_box = new QVBoxLayout(options);
    renumber_none_ = new QRadioButton(QStringLiteral("Nincs újra sorszámozás"), options);
    renumber_one_ = new QRadioButton(QStringLiteral("Új kód kiosztása egyesével"), options);
    renumber_ten_ = new QRadioButton(QStringLiteral("Új kód kiosztása 10-es csoportba"), options);
    renumber_none_->setObjectName(QStringLiteral("rb_ujrasorszamozas_0"));
    renumber_one_->setObjectName(QStringLiteral("rb_ujrasorszamozas_1"));
    renumber_ten_->setObjectName(QStringLiteral("rb_ujrasorszamozas_10"));
    // Radio buttons with the same parent exclude each other, so setting this one is enough to give
    // the group a defined start state.
    renumber_one_->setChecked(true);
    // Renumbering in groups of ten is not offered.
    renumber_ten_->setVisible(false);
    renumber_ten_->setEnabled(false);
    for (QRadioButton* b : {renumber_none_, renumber_one_, renumber_ten_})
        option_box->addWidget(b);
    delsource_ = new QCheckBox(QStringLiteral("Üres hálózat rekord törlése összefűzés után"), this);
    delsource_->setObjectName(QStringLiteral("cb_DelSourceRec"));
    delsource_->setChecked(true);
    option_box->addWidget(delsource_);
    top->addWidget(options);

    auto* right = new QFormLayout;
    n_sel_rec_ = new QLineEdit(this);
    n_sel_rec_->setObjectName(QStringLiteral("nSelRec"));
    n_sel_rec_->setReadOnly(true);
    n_sel_rec_->setMaximumWidth(n_sel_rec_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    right->addRow(QStringLiteral("Kiválasztott rekordok száma:"), n_sel_rec_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Összefűzés"), this);
    ok->setObjectName(QStringLiteral("pb_ok"));
    ok->setToolTip(QStringLiteral("Összefűzési művelet indítása."));
    // Qt presses an auto-default button when Enter is hit in a dialog. With this off, Enter in one
    // of the boxes ends the edit without starting the merge.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &qev_halozategybefuzo::osszefuzes);
    QPushButton* esc = close_picture_button(this);
    esc->setToolTip(QStringLiteral("Kilépés [Esc]"));
    esc->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(esc);
    buttons->addStretch();
    right->addRow(buttons);
    top->addLayout(right);
    top->addStretch();

    auto* search = new QHBoxLayout;
    searchstring_ = new QLineEdit(this);
    searchstring_->setObjectName(QStringLiteral("searchstring"));
    // textEdited fires for the user's typing only. The key values written with setText by the
    // constructor and show_key would start a search of their own if this were textChanged.
    connect(searchstring_, &QLineEdit::textEdited, this, &qev_halozategybefuzo::on_search);
    casesensitive_ = new QCheckBox(QStringLiteral("Kis/Nagy betű"), this);
    casesensitive_->setObjectName(QStringLiteral("cb_casesensitive"));
    indextags_ = new QLineEdit(this);
    indextags_->setObjectName(QStringLiteral("indextags"));
    indextags_->setReadOnly(true);
    search->addWidget(new QLabel(QStringLiteral("Keresett kifejezés: "), this));
    search->addWidget(searchstring_, 2);
    search->addWidget(casesensitive_);
    search->addWidget(new QLabel(QStringLiteral("Index tagok: "), this));
    search->addWidget(indextags_, 1);
    root->addLayout(search);

    model_ = new merge_model(selection_, this);
    gr_xf_ = new QTableView(this);
    gr_xf_->setObjectName(QStringLiteral("gr_xf"));
    gr_xf_->setModel(model_);
    // Ticking still works without edit triggers, because the view offers the click to the delegate
    // first. With selection off the current cell remains, and that is what current_stored reads.
    gr_xf_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gr_xf_->setSelectionMode(QAbstractItemView::NoSelection);
    gr_xf_->verticalHeader()->hide();
    gr_xf_->verticalHeader()->setDefaultSectionSize(20);
    gr_xf_->horizontalHeader()->setFixedHeight(20);
    auto* strip = new xfind_strip(
        [this](int x, Qt::MouseButton b, Qt::KeyboardModifiers m) {
            // A click beside the columns gives a negative column and is dropped, so strip_click
            // gets only real columns from here.
            if (const int col = xfind_column_at(gr_xf_, x); col >= 0)
                strip_click(col, b, m);
        },
        this);
    root->addWidget(strip);
    root->addWidget(gr_xf_, 1);
    gr_xf_->resizeColumnsToContents();
    // The selection model comes into being with setModel, so this connection has to follow it;
    // another setModel call would replace the object and lose the connection.
    connect(gr_xf_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { count_ticks(); });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { count_ticks(); });

    resize(1100, 600);
    // The base network's row is current; the search box starts with its key.
    int start = -1;
    const int id_field = selection_.list().field_index(QStringLiteral("halozatid"));
    for (int i = 0; i < int(selection_.list().view().size()) && start < 0; ++i)
        if (selection_.list().value(i, id_field).toLongLong() == merge_.halozatid)
            start = i;
    // Without a row for the base network the view's first row becomes current. An empty view
    // passes -1, which go_to turns into no move at all.
    go_to(start >= 0 ? start : (selection_.list().view().isEmpty() ? -1 : selection_.list().view().first()));
    indextags_->setText(selection_.list().key_captions());
    // Same texts as show_key, but without moving the focus to the search box. A list without an
    // order leaves the box empty.
    if (selection_.list().has_order() && current_stored() >= 0)
        searchstring_->setText(selection_.list().key_value(current_stored()));
    // Needed for the empty table: no current row changes there, so no signal would fill the
    // counter with 0.
    count_ticks();
}

// C++ destroys the members, selection_ among them, before the QWidget base deletes its child
// widgets and models. The model refers to selection_, so the children are dealt with here, while
// both still exist.
qev_halozategybefuzo::~qev_halozategybefuzo()
{
    ui::detach_children(this);
}

int qev_halozategybefuzo::run(halo_osszefuzo_kozos& merge, const registry::choice_table& table, QWidget* parent)
{
    // The rows are loaded before the dialog is built, so an unreadable table shows its message and
    // opens no window.
    auto selection = merge_selection::load(table.db, table.table, table.captions);
    if (!selection) {
        ui::message(selection.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return -1;
    }
    qev_halozategybefuzo dialog(merge, std::move(*selection), parent);
    dialog.exec();
    return dialog.wreturn();
}

int qev_halozategybefuzo::current_stored() const
{
    const QModelIndex i = gr_xf_->currentIndex();
    const auto& view = selection_.list().view();
    // The row is compared with the view's size because the grid's current index may be left from a
    // longer view; such an index counts as no current row.
    return i.isValid() && i.row() < view.size() ? view[i.row()] : -1;
}

// Reverse of current_stored: with a view of {4, 0, 2}, stored row 2 becomes grid row 2. A stored
// row that is not in the view, say 7, lands on the last row, and an empty view gives 0 - 1 = -1
// and no move. The current column is kept, or column 0 when there is none.
void qev_halozategybefuzo::go_to(int stored_row)
{
    int row = int(selection_.list().view().indexOf(stored_row));
    if (row < 0)
        row = int(selection_.list().view().size()) - 1;
    if (row >= 0)
        gr_xf_->setCurrentIndex(model_->index(row, std::max(0, gr_xf_->currentIndex().column())));
}

void qev_halozategybefuzo::count_ticks()
{
    n_sel_rec_->setText(QString::number(selection_.ticked_count()));
}

void qev_halozategybefuzo::show_key()
{
    indextags_->setText(selection_.list().key_captions());
    if (selection_.list().has_order() && current_stored() >= 0)
        searchstring_->setText(selection_.list().key_value(current_stored()));
    searchstring_->setFocus();
}

void qev_halozategybefuzo::strip_click(int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // The stored number survives a reorder, the grid row does not: if stored row 5 moves from grid
    // row 2 to grid row 0, go_to(5) still finds it.
    const int current = current_stored();  // before the rows change their order
    const auto answer = selection_.list().strip_click(column, button, modifiers);
    if (answer.refusal)
        ui::message(answer.refusal->text, answer.refusal->code, answer.refusal->title);
    // A click that changed nothing, refused or not, leaves the rows, the search text and the focus
    // as they were.
    if (!answer.changed)
        return;
    // The model has to show the new order before go_to picks a grid row in it, and show_key reads
    // the key of the row that go_to made current.
    model_->reload();
    go_to(current);
    show_key();
}

// Starts from the current stored row and gets a stored row back, which go_to translates. show_key
// is not called, as it would overwrite the text being typed.
void qev_halozategybefuzo::on_search(const QString& text)
{
    const auto answer = selection_.list().search(text, casesensitive_->isChecked(), false, current_stored(), true);
    go_to(answer.current);
    if (!answer.status.isEmpty())
        ui::status(answer.status, 2000, true);
}

void qev_halozategybefuzo::osszefuzes()
{
    int renumbering = 0;
    if (renumber_one_->isChecked())
        renumbering = 1;
    else if (renumber_ten_->isChecked())
        renumbering = 10;
    // The texts and options are handed over in this one call, and its answer becomes the result of
    // run. accept closes the dialog whatever that answer is.
    wreturn_ = selection_.confirm(merge_, pkod_->text(), hkod_->text(), okirat_->text(), renumbering, delsource_->isChecked());
    model_->reload();
    count_ticks();
    accept();
}

// Qt routes Esc here as well. Resetting the result matters when the same dialog object is shown
// again after a merge had set it.
void qev_halozategybefuzo::reject()
{
    wreturn_ = -1;
    QDialog::reject();
}

}  // namespace qaltin::station
