/*
 * Builds the buttons and grids that the postal windows share, so that they look and react alike.
 * The widgets belong to the parent passed in, while connecting the signals is left to the window.
 */
#include "postal/base/forms/qav_form_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace qaltin::postal {

QPushButton* qav_close_button(QWidget* parent, const QString& tip)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("pb_esc"));
    // The icon comes from the parent's style, so the parent must not be null here.
    b->setIcon(parent->style()->standardIcon(QStyle::SP_DialogCloseButton));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

qav_save_row qav_make_save_row(QWidget* parent, const char* save_name)
{
    qav_save_row r;
    // The layout has no parent until the window adds it to its own; the buttons have theirs from
    // the start. The stretch added first takes the spare width and pushes them to the right.
    r.row = new QHBoxLayout();
    r.save = new QPushButton(QStringLiteral("Mentés"), parent);
    r.save->setObjectName(QLatin1String(save_name));
    r.save->setToolTip(QStringLiteral("Adatok mentése"));
    r.save->setAutoDefault(false);
    r.close = qav_close_button(parent);
    r.row->addStretch(1);
    r.row->addWidget(r.save);
    r.row->addWidget(r.close);
    return r;
}

QPushButton* qav_button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QTableView* qav_grid_view(QWidget* parent, const char* name)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    // Row height follows the font: a font 16 pixels high gives rows of 22.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    return g;
}

void qav_grid_to(QTableView* g, int row)
{
    // The view must already have a model. In an empty one every row is out of range, so the
    // selection is simply cleared.
    if (row < 0 || row >= g->model()->rowCount()) {
        g->selectionModel()->clear();
        g->setCurrentIndex({});
        return;
    }
    const QModelIndex at = g->model()->index(row, 0);
    g->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    g->scrollTo(at);
}

}  // namespace qaltin::postal
