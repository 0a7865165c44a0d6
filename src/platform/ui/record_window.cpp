#include "platform/ui/record_window.h"

#include "platform/message.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::ui {

using db::find_pick_row;
using db::pick_list_row;
using db::pick_request;
using db::read_pick_rows;

void apply_modal_look(QDialog* dialog, const QList<QWidget*>& disabled, const QString& caption)
{
    dialog->setWindowTitle(caption);
    dialog->setModal(true);
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 128));
    dialog->setPalette(pal);
    dialog->setAutoFillBackground(true);
    for (QWidget* w : disabled)
        w->setEnabled(false);
}

// ---- the plain pick list

qint64 plain_pick_list(const pick_request& request)
{
    if (!request.db || request.table.isEmpty())
        return -1;
    QDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(QStringLiteral("Választás listából"));
    dlg.setModal(true);
    auto* layout = new QVBoxLayout(&dlg);
    auto* search = new QLineEdit(&dlg);
    search->setObjectName(QStringLiteral("tb_kereses"));
    auto* view = new QTableView(&dlg);
    view->setObjectName(QStringLiteral("grd_lista"));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto read = read_pick_rows(request);
    if (!read)
        message(read.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    const QList<pick_list_row> rows = read ? *read : QList<pick_list_row>();
    auto* model = new QStandardItemModel(0, int(request.shown.size()), &dlg);
    for (const pick_list_row& row : rows) {
        QList<QStandardItem*> items;
        for (const QString& t : row.shown)
            items << new QStandardItem(t);
        model->appendRow(items);
    }
    // The columns are headed by the fields they show and fill the list's width.
    model->setHorizontalHeaderLabels(request.shown);
    view->setModel(model);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    dlg.resize(520, 420);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(search);
    layout->addWidget(view);
    layout->addWidget(buttons);

    const auto go = [&](int row) {
        if (row >= 0 && row < rows.size()) {
            view->selectRow(row);
            search->setText(rows[row].text());
        }
    };
    const int start = find_pick_row(rows, request.search.trimmed());
    go(start >= 0 ? start : 0);
    QObject::connect(search, &QLineEdit::textEdited, &dlg, [&](const QString& text) {
        const int r = find_pick_row(rows, text);
        if (r < 0)
            status(QStringLiteral("Nem található ilyen kezdetű kifejezés!"), 2000, true);
        else
            view->selectRow(r);
    });
    QObject::connect(view, &QTableView::clicked, &dlg, [&](const QModelIndex& i) { go(i.row()); });
    QObject::connect(view, &QTableView::doubleClicked, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return -1;
    const QModelIndexList sel = view->selectionModel()->selectedRows();
    if (sel.isEmpty())
        return -1;
    return rows.value(sel.first().row()).key;
}

void install_default_pick_list()
{
    if (!db::generic_pick_list())
        db::set_generic_pick_list(plain_pick_list);
}

}  // namespace qaltin::ui
