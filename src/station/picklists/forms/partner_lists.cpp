/*
 * Two modal dialogs that let the user pick one row and keep the pick as a number for the caller.
 * The partner dialog holds its rows in a partner_selection, which does the ordering, the seeking
 * and the choosing, while the grid is a copy of it rebuilt by fill(). Header clicks and typed text
 * go to that list first and then to the grid, and a row picked in the grid is reported back, so
 * both stay on the same row. The employee dialog is a plain list whose answer is a position. The
 * partner dialog can also be opened by name through the form registry.
 */
#include "station/picklists/forms/partner_lists.h"

#include "shell/form_registry.h"
#include "station/picklists/forms/list_window.h"

#include "platform/message.h"
#include "platform/ui/grid_columns.h"

#include <QApplication>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station::picklists {

qev_select_partner::qev_select_partner(QList<QStringList> rows, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), list_(std::make_unique<partner_selection>(std::move(rows)))
{
    setObjectName(QStringLiteral("qev_select_partner"));
    setWindowTitle(QStringLiteral("Választás listából"));
    setModal(true);
    setFixedWidth(850);
    setMinimumHeight(350);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral(" Keresett kifejezés: "), this));
    keresendo_ = new QLineEdit(this);
    keresendo_->setObjectName(QStringLiteral("keresendo"));
    top->addWidget(keresendo_, 1);
    const ok_close buttons = make_ok_close(this, [this] { choose(); });
    top->addWidget(buttons.ok);
    top->addWidget(buttons.esc);
    layout->addLayout(top);
    model_ = new QStandardItemModel(0, 6, this);
    gvl_ = new QTableView(this);
    gvl_->setObjectName(QStringLiteral("gvl"));
    gvl_->setStatusTip(QStringLiteral("Megfelelő rekord kiválsztása"));
    gvl_->setToolTip(QStringLiteral("Választás"));
    gvl_->setModel(model_);
    gvl_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gvl_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gvl_->setSelectionMode(QAbstractItemView::SingleSelection);
    gvl_->verticalHeader()->setDefaultSectionSize(22);
    gvl_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(gvl_, 1);
    // The view does not sort by itself: the list handles the click and the grid is refilled from
    // it, so grid row i remains list row i, which the seek and the current row rely on.
    connect(gvl_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        list_->header_clicked(section);
        fill();
    });
    // The search box seeks on the sorted column.
    connect(keresendo_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (list_->seek(text))
            gvl_->setCurrentIndex(model_->index(list_->current(), 0));
        else
            ui::status(QStringLiteral("Nem található ilyen kezdetű kifejezés!"), 2000, true);
    });
    // Connected after setModel(), which gives the view a new selection model, and before the first
    // fill(), so that its row is reported too. The validity test matters during a refill: emptying
    // the model makes the current index invalid, and the list must keep its position for fill() to
    // restore.
    connect(gvl_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        if (now.isValid())
            list_->set_current(now.row());
    });
    fill();
    ui::fit_columns_when_shown(gvl_);
    // Nine tenths of the main window's height but at least 350: a height of 1000 gives 900, while
    // 300 would give 270 and so becomes 350.
    resize(850, std::max(350, int(main_room().height() * 0.9)));
    keresendo_->setFocus();
}

qev_select_partner::~qev_select_partner() = default;

// Copies the list into the grid in its present order. Setting the row count to 0 drops the rows
// but keeps the six columns, and captions and colours are read again on each call. The current row
// is selected last, once its row exists; a negative position selects nothing.
void qev_select_partner::fill()
{
    model_->setRowCount(0);
    for (int i = 0; i < list_->count(); ++i) {
        QList<QStandardItem*> items;
        for (const QString& t : list_->row(i))
            items << new QStandardItem(t);
        model_->appendRow(items);
    }
    for (int c = 0; c < 6; ++c) {
        model_->setHeaderData(c, Qt::Horizontal, list_->caption(c));
        const rgb colour = list_->colour(c);
        model_->setHeaderData(c, Qt::Horizontal, QColor(colour.r, colour.g, colour.b), Qt::BackgroundRole);
    }
    if (list_->current() >= 0)
        gvl_->setCurrentIndex(model_->index(list_->current(), 0));
}

void qev_select_partner::choose()
{
    // The answer is stored before accept(), because the caller reads it as soon as exec() returns.
    // Closing by reject does not pass here and leaves answer_ as it was.
    answer_ = list_ ? list_->ok() : 0;
    accept();
}

qev_partnerdolgozo_valasztolista::qev_partnerdolgozo_valasztolista(const QList<registry::employee_row>& apartdolgsel, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("qev_partnerdolgozo_valasztolista"));
    setWindowTitle(QStringLiteral("Választás listából"));
    setModal(true);
    setMinimumSize(485, 305);
    auto* layout = new QVBoxLayout(this);
    auto* heads = new QHBoxLayout;
    auto* name_head = new QLabel(QStringLiteral(" Dolgozó neve "), this);
    name_head->setFixedWidth(220);
    heads->addWidget(name_head);
    heads->addWidget(new QLabel(QStringLiteral(" Telefonszáma "), this), 1);
    const ok_close buttons = make_ok_close(this, [this] { choose(); });
    heads->addWidget(buttons.ok);
    heads->addWidget(buttons.esc);
    layout->addLayout(heads);
    li_dolgozo_ = new QListWidget(this);
    li_dolgozo_->setObjectName(QStringLiteral("li_dolgozo"));
    const QFontMetrics fm(li_dolgozo_->font());
    for (const registry::employee_row& e : apartdolgsel) {
        // Two columns: the name padded to the first column's width, then the phones.
        QString name = e.nev;
        // Spaces are added until the name measures at least 215 pixels, just under the 220 of its
        // heading. With a 4-pixel space, a name of 100 pixels gets 29 spaces and ends at 216; one
        // already 215 wide gets none.
        while (fm.horizontalAdvance(name) < 215)
            name += u' ';
        li_dolgozo_->addItem(name + e.phones);
    }
    layout->addWidget(li_dolgozo_, 1);
}

void qev_partnerdolgozo_valasztolista::choose()
{
    const QList<QListWidgetItem*> selected = li_dolgozo_->selectedItems();
    // The position counts from 1 so that 0 can mean no selection: the third line, row 2, answers
    // 3. Lines are added in the order of apartdolgsel, so the employee is at index answer - 1.
    answer_ = selected.isEmpty() ? 0 : li_dolgozo_->row(selected.first()) + 1;
    accept();
}

void register_partner_lists()
{
    // The first argument goes to the loader as text, empty when no argument is given. A failed
    // load is told to the user and answers -1 without opening the dialog.
    shell::form_registry::instance().add_call(QStringLiteral("qev_select_partner"), [](QWidget* parent, const QVariantList& args) {
        auto rows = load_partner_selection(args.value(0).toString());
        if (!rows) {
            ui::message(rows.error(), ui::msg_warning, QStringLiteral("Figyelem"));
            return QVariant(qint64(-1));
        }
        qev_select_partner dlg(std::move(*rows), parent);
        dlg.exec();
        return QVariant(dlg.answer());
    });
}

}  // namespace qaltin::station::picklists
