#include "station/antenna/forms/selcopy_antenna.h"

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
    auto q = list_.exec(QStringLiteral("SELECT rowid, masol, nev, tipus, varians, gyarto, iranyitott, polar, nyereseg, "
                                       "frek_min, frek_max, antid FROM tmpantennalist ORDER BY rowid"));
    while (q && q->next()) {
        QList<QStandardItem*> row;
        auto* tick = new QStandardItem;
        tick->setCheckable(true);
        tick->setEditable(false);
        tick->setCheckState(q->value(1).toBool() ? Qt::Checked : Qt::Unchecked);
        tick->setData(q->value(0), Qt::UserRole);
        row.append(tick);
        for (int i = 0; i < 10; ++i) {
            auto* it = new QStandardItem(q->value(2 + i).toString());
            it->setEditable(false);
            row.append(it);
        }
        model_->appendRow(row);
    }

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setModel(model_);
    grid_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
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

void qupla_selcopy_antenna::tick_all(bool ticked)
{
    for (int r = 0; r < model_->rowCount(); ++r)
        model_->item(r, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

void qupla_selcopy_antenna::confirm()
{
    for (int r = 0; r < model_->rowCount(); ++r)
        list_.exec(QStringLiteral("UPDATE tmpantennalist SET masol = ? WHERE rowid = ?"),
                   {model_->item(r, 0)->checkState() == Qt::Checked, model_->item(r, 0)->data(Qt::UserRole)});
    win_return_ = 1;
    done(QDialog::Accepted);
}

void qupla_selcopy_antenna::leave()
{
    win_return_ = -1;
    done(QDialog::Rejected);
}

int run_selcopy_antenna(QWidget* parent, const db::database& list, bool delete_mode)
{
    qupla_selcopy_antenna dlg(parent, list, delete_mode ? QStringLiteral("AntDel") : QString());
    dlg.exec();
    return dlg.win_return();
}

}  // namespace qaltin::station
