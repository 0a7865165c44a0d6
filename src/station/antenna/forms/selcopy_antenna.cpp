/*
 * Lets the user tick antennas in a modal list and stores the ticks in the list's table. The
 * constructor reads the rows into the model, one checkable cell followed by read-only texts, and
 * the mode changes only the captions. Confirming writes the ticks back and closes the dialog with
 * 1; leaving closes it with -1 and writes nothing. The copying or deleting itself is not done
 * here: the caller acts on the returned number and the stored ticks.
 */
#include "station/antenna/forms/selcopy_antenna.h"

#include "station/antenna/antenna_imports.h"

#include "platform/message.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station {

qupla_selcopy_antenna::qupla_selcopy_antenna(QWidget* parent, db::database list, const QString& mode)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), list_(std::move(list))
{
    // Spaces and case do not matter, so " antdel " also selects the delete captions; every other
    // text, the empty default included, means copying.
    const bool del = mode.trimmed().compare(QStringLiteral("AntDel"), Qt::CaseInsensitive) == 0;
    setObjectName(QStringLiteral("qupla_selcopy_antenna"));
    setWindowTitle(del ? QStringLiteral("Törölhető antennák kijelölése") : QStringLiteral(" Másolandó antennák kijelölése"));
    setModal(true);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        resize(int(s->availableGeometry().width() * 0.98), int(s->availableGeometry().height() * 0.92));

    model_ = new QStandardItemModel(0, 11, this);
    model_->setHorizontalHeaderLabels({del ? QStringLiteral("Törlendő") : QStringLiteral("Másol"), QStringLiteral("Név"),
                                       QStringLiteral("Típus"), QStringLiteral("Variáns"), QStringLiteral("Gyártó"),
                                       QStringLiteral("D / ND"), QStringLiteral("Pol"), QStringLiteral("G"),
                                       QStringLiteral("Frek.min."), QStringLiteral("Frek.max."), QStringLiteral("Ant.Id")});
    const auto rows = read_antenna_list(list_);
    if (!rows)
        ui::message(rows.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    for (const antenna_list_row& r : rows ? *rows : QList<antenna_list_row>()) {
        QList<QStandardItem*> row;
        auto* tick = new QStandardItem;
        tick->setCheckable(true);
        tick->setEditable(false);
        tick->setCheckState(r.masol ? Qt::Checked : Qt::Unchecked);
        // The row id travels with the tick cell, so confirm can address the stored row without
        // relying on its position in the grid.
        tick->setData(r.rowid, Qt::UserRole);
        row.append(tick);
        // The texts fill the columns after the tick in the order they come, so r.shown has to
        // match the header labels above.
        for (const QString& text : r.shown) {
            auto* it = new QStandardItem(text);
            it->setEditable(false);
            row.append(it);
        }
        model_->appendRow(row);
    }

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setModel(model_);
    grid_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Only the first column's header reacts; the handler below likewise checks the column under
    // the pointer before it clears the ticks.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 0)
            tick_all(true);
    });
    connect(grid_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (grid_->horizontalHeader()->logicalIndexAt(pos) == 0)
            tick_all(false);
    });

    auto* action = new QPushButton(del ? QStringLiteral("Törlés") : QStringLiteral("Másolás"), this);
    action->setObjectName(QStringLiteral("pb_copy"));
    auto* exit = new QPushButton(QStringLiteral("Kilépés"), this);
    exit->setObjectName(QStringLiteral("pb_kilep"));
    connect(action, &QPushButton::clicked, this, &qupla_selcopy_antenna::confirm);
    connect(exit, &QPushButton::clicked, this, &qupla_selcopy_antenna::leave);

    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(action);
    bar->addWidget(exit);
    bar->addStretch();
    root->addLayout(bar);
    root->addWidget(grid_);
}

// Changes the model only; the table keeps its former ticks until confirm.
void qupla_selcopy_antenna::tick_all(bool ticked)
{
    for (int r = 0; r < model_->rowCount(); ++r)
        model_->item(r, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    // An empty list has no first row to make current.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

void qupla_selcopy_antenna::confirm()
{
    // Unticked rows are sent too, so a tick stored earlier and now removed is cleared. With three
    // rows and only the second ticked, the list holds false, true, false beside the three row ids.
    QList<std::pair<qint64, bool>> ticks;
    for (int r = 0; r < model_->rowCount(); ++r)
        ticks.append({model_->item(r, 0)->data(Qt::UserRole).toLongLong(), model_->item(r, 0)->checkState() == Qt::Checked});
    // A list whose ticks could not be written stays open: nothing is copied or deleted on
    // ticks that were not stored.
    if (const outcome written = write_antenna_ticks(list_, ticks); !written) {
        ui::message(written.error(), ui::msg_warning, QStringLiteral("Mentési hiba"));
        return;
    }
    // Set before done ends the modal loop, because run_selcopy_antenna reads it as soon as exec
    // returns.
    win_return_ = 1;
    done(QDialog::Accepted);
}

// Escape arrives here as well, through the reject override. It has to end with done: calling
// reject would lead straight back into this method without end.
void qupla_selcopy_antenna::leave()
{
    win_return_ = -1;
    done(QDialog::Rejected);
}

int run_selcopy_antenna(QWidget* parent, const db::database& list, bool delete_mode)
{
    qupla_selcopy_antenna dlg(parent, list, delete_mode ? QStringLiteral("AntDel") : QString());
    // The result of exec is not used; win_return starts at -1, so only a successful confirm yields
    // 1.
    dlg.exec();
    return dlg.win_return();
}

}  // namespace qaltin::station
