/*
 * Shows a modal list of antenna rows and answers the one picked. The constructor reads the list
 * once, fills a table and keeps the picks in rows_ in parallel, so a table row number is also the
 * index of its answer. Key presses reach eventFilter before the table; they close the dialog,
 * drive the type-ahead or fall through to the table's own navigation. choose() and reject() settle
 * valasz_, which the free functions read after exec() returns, ignoring the dialog's result code.
 */
#include "geodesy/forms/antenna_grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::geodesy {

form_ant_grid::form_ant_grid(kind k, const db::database& db, antenna_order order, qint64 current_rowid,
                             QWidget* parent)
    : QDialog(parent), kind_(k)
{
    setObjectName(QStringLiteral("form_ant_grid"));
    setWindowTitle(QStringLiteral("Antenna kiválasztása listából"));
    const bool store = k == kind::antenna_grid;
    antenna_list list = read_antenna_list(k, db, order, current_rowid);
    auto* model = new QStandardItemModel(0, int(list.headers.size()), this);
    for (int c = 0; c < list.headers.size(); ++c)
        model->setHeaderData(c, Qt::Horizontal, list.headers[c]);
    for (const QStringList& cells : list.cells) {
        QList<QStandardItem*> items;
        for (const QString& t : cells)
            items << new QStandardItem(t);
        model->appendRow(items);
    }
    rows_ = list.picks;
    const int start_row = list.start_row;
    // Only antenna_grid gets a type-ahead; with search_ empty the filter passes letters on to the
    // table.
    if (store)
        search_.emplace(list.keys);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grd_lista"));
    grid_->setModel(model);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);  // the reference table is only read
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->verticalHeader()->hide();
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this] { choose(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (store) {
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("pb_ok"));
        connect(ok, &QPushButton::clicked, this, &form_ant_grid::choose);
        buttons->addWidget(ok);
    }
    auto* close = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), this);
    close->setObjectName(QStringLiteral("pb_kilep"));
    connect(close, &QPushButton::clicked, this, &form_ant_grid::reject);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(720, 420);
    // An empty list passes -1, which go_to ignores, so no row becomes current and choose() answers
    // nullopt.
    go_to(rows_.isEmpty() ? -1 : start_row);
}

int form_ant_grid::current_row() const
{
    return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
}

void form_ant_grid::go_to(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    grid_->setCurrentIndex(grid_->model()->index(row, 0));
    grid_->scrollTo(grid_->currentIndex());
}

void form_ant_grid::choose()
{
    const int row = current_row();
    // Relies on the model keeping the order of rows_; sorting the table would make this index pick
    // the wrong antenna.
    valasz_ = row >= 0 ? std::optional<antenna_pick>(rows_[row]) : std::nullopt;
    accept();
}

// Reached from the close button, from Esc and from the window's own close, because QDialog turns a
// close event into reject(). The ant_grid branch still closes the dialog, since choose() ends in
// accept().
void form_ant_grid::reject()
{
    if (kind_ == kind::ant_grid) {
        choose();  // the legacy list answers its current row however it is closed
        return;
    }
    valasz_.reset();
    QDialog::reject();
}

bool form_ant_grid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != grid_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Handled here and swallowed, so that Enter takes the current row whether or not the list has
    // an OK button.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        choose();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (!search_)
        return false;
    if (key->key() == Qt::Key_Backspace) {
        go_to(search_->backspace(current_row()));
    } else if (!key->text().isEmpty() && key->text().at(0).unicode() >= 32) {
        go_to(search_->type(key->text().at(0), current_row()));
    } else {
        return false;
    }
    // The title bar shows the state of the search, and is refreshed even when go_to found no row
    // to move to.
    setWindowTitle(search_->caption());
    return true;
}

// ---------------------------------------------------------------------------------------

std::optional<antenna_pick> antenna_grid(const antenna_store& store, antenna_order order, qint64 current_rowid,
                                         QWidget* parent)
{
    form_ant_grid form(form_ant_grid::kind::antenna_grid, store.database(), order, current_rowid, parent);
    form.exec();
    return form.valasz();
}

QString ant_grid(const db::database& refdb, qint64 current_rowid, QWidget* parent)
{
    form_ant_grid form(form_ant_grid::kind::ant_grid, refdb, antenna_order::aksp, current_rowid, parent);
    form.exec();
    const auto pick = form.valasz();
    return pick ? pick->key(3) : QString();
}

QString get_akod(QWidget* parent)
{
    auto db = open_reference_tables();
    if (!db)
        return QString();
    // The database has to stay open while the list is read, so db is held until the call returns.
    // A failed open and an empty table both give an empty text.
    return ant_grid(*db, 0, parent).left(3);
}

}  // namespace qaltin::geodesy
