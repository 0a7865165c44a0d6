/*
 * Builds the parts that pick-list dialogs have in common, so that each dialog adds just its own
 * list and answer. The widgets made here get the dialog or the given parent as their Qt parent and
 * are deleted with it.
 */
#include "station/picklists/forms/list_window.h"

#include "platform/ui/form_host.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace qaltin::station::picklists {

QSize main_room()
{
    return ui::window_room().size();
}

ok_close make_ok_close(QDialog* dlg, const std::function<void()>& ok_action)
{
    ok_close b;
    b.ok = new QPushButton(QStringLiteral("Ok"), dlg);
    b.ok->setObjectName(QStringLiteral("pb_ok"));
    b.ok->setStatusTip(QStringLiteral("Ugrás a kiválasztott rekordra."));
    b.ok->setToolTip(QStringLiteral("Kiválasztás"));
    // Push buttons in a dialog are auto-default unless told otherwise, so without this Enter in a
    // search box could press one of them.
    b.ok->setAutoDefault(false);
    b.esc = new QPushButton(dlg);
    b.esc->setObjectName(QStringLiteral("pb_esc"));
    b.esc->setIcon(dlg->style()->standardIcon(QStyle::SP_DialogCloseButton));
    b.esc->setStatusTip(QStringLiteral("Kilépés az ablakból választás nélkül"));
    b.esc->setToolTip(QStringLiteral("Kilépés"));
    b.esc->setAutoDefault(false);
    // Ok just runs ok_action, so the action itself has to close the dialog; the other button
    // rejects it directly.
    QObject::connect(b.ok, &QPushButton::clicked, dlg, ok_action);
    QObject::connect(b.esc, &QPushButton::clicked, dlg, &QDialog::reject);
    return b;
}

void frame_list_window(QDialog* dlg, const QString& name, const QString& caption, QSize least)
{
    dlg->setObjectName(name);
    dlg->setWindowTitle(caption);
    dlg->setModal(true);
    // The new hint is added to the flags already set. Changing flags hides a window that is on
    // screen, so call this before the dialog is shown.
    dlg->setWindowFlags(dlg->windowFlags() | Qt::WindowMinMaxButtonsHint);
    dlg->setMinimumSize(least);
}

QTableView* make_row_grid(QWidget* parent, QAbstractItemModel* model, int row_height)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("gvl"));
    // The view does not take ownership of the model; the caller keeps it alive as long as the grid
    // uses it.
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(row_height);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

}  // namespace qaltin::station::picklists
