/*
 * Shows the antenna table as an editable grid and writes a cell back as soon as it changes. The
 * constructor takes the columns from the table definition, reads the antennas one at a time
 * through the session and lets load_row turn each into a row of items. From then on an edit
 * travels from the model's itemChanged signal to cell_changed, which passes the value to
 * antenna_table_change, reads the row again and reloads it. The filling_ flag separates these
 * reloads from edits by the user, and the session must outlive the dialog, which holds only a
 * reference to it.
 */
#include "station/antenna/forms/antenna_table_edit.h"

#include "station/antenna/antenna_table.h"

#include "platform/message.h"
#include "platform/ui/field_delegate.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station {

namespace {

const QString t_ant = QStringLiteral("antenna");

}  // namespace

antenna_table_editor::antenna_table_editor(QWidget* parent, registry_session& session)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMaximizeButtonHint),
      session_(session)
{
    setObjectName(QStringLiteral("antenna_table_edit"));
    setWindowTitle(QStringLiteral("Adatbázis egy táblájának módosítása"));
    // A parent window of 1000 by 800 gives a dialog of 950 by 760; without a parent the size is
    // taken from the free area of the primary screen.
    if (parent && parent->window())
        resize(parent->window()->size() * 0.95);
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        resize(s->availableGeometry().size() * 0.9);
    // A column's number is its index in fields_, and both load_row and cell_changed turn it back
    // into a field name that way, so the list must not change once the model is built.
    for (const db::field_def& f : session_.def(t_ant).fields)
        fields_.append(f.name);
    model_ = new QStandardItemModel(0, int(fields_.size()), this);
    model_->setHorizontalHeaderLabels(fields_);
    const auto ids = antenna_table_ids(session_);
    if (!ids)
        ui::message(ids.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    for (const qint64 antid : ids ? *ids : QList<qint64>()) {
        const auto stored = session_.read_row(t_ant, QStringLiteral("antid"), antid);
        // The rows read so far stay; the grid says it is not whole.
        if (!stored) {
            ui::message(stored.error() + QStringLiteral("\r\n") + QStringLiteral("A táblázat nem mutatja az összes antennát."),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            break;
        }
        // The ids were listed before the rows are read, so an id may have no row by now; it gets
        // no line in the grid.
        if (!*stored)
            continue;
        const int row = model_->rowCount();
        model_->insertRow(row);
        load_row(row, **stored);
    }
    // load_row puts items into the model as well, and without the filling_ check each of them
    // would be taken for an edit, written, and loaded once more.
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* it) {
        if (!filling_)
            cell_changed(it);
    });
    auto* grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grd_antenna"));
    grid->setModel(model_);
    grid->setItemDelegate(new ui::field_delegate(session_.def(t_ant).fields, grid));
    auto* l = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Qelmo3 antenna tábla gyors módosítása"), this);
    l->addWidget(title);
    l->addWidget(grid);
}

// Builds new items for the whole row instead of altering the present ones. The model deletes an
// item it replaces, so pointers to the row's former items are invalid after this call.
void antenna_table_editor::load_row(int row, const QVariantMap& values)
{
    filling_ = true;
    const db::table_def& def = session_.def(t_ant);
    for (int c = 0; c < fields_.size(); ++c) {
        const db::field_def* f = def.field(fields_[c]);
        auto* it = new QStandardItem;
        // A logical field is shown as a check box alone: its text cannot be edited, and the check
        // state carries the value.
        if (f && f->type == db::field_type::logical) {
            it->setCheckable(true);
            it->setEditable(false);
            it->setCheckState(values.value(fields_[c]).toBool() ? Qt::Checked : Qt::Unchecked);
        } else {
            it->setText(values.value(fields_[c]).toString());
        }
        // The key stays read-only, and its raw value is kept under UserRole, where cell_changed
        // looks up which antenna the row belongs to.
        if (fields_[c] == QStringLiteral("antid")) {
            it->setEditable(false);
            it->setData(values.value(fields_[c]), Qt::UserRole);
        }
        model_->setItem(row, c, it);
    }
    filling_ = false;
}

bool antenna_table_editor::cell_changed(QStandardItem* item)
{
    const int row = item->row();
    const int antid_col = int(fields_.indexOf(QStringLiteral("antid")));
    const qint64 antid = model_->item(row, antid_col)->data(Qt::UserRole).toLongLong();
    // Read before the write, so that a row to fall back on exists if the reading afterwards fails.
    const auto stored = session_.read_row(t_ant, QStringLiteral("antid"), antid);
    if (!stored)
        return tell_read_failure(stored.error());
    if (!*stored)
        return false;
    // The field and the entered value are taken from the item here because load_row below replaces
    // it.
    const QString field = fields_[item->column()];
    const db::field_def* f = session_.def(t_ant).field(field);
    const QVariant entered = f && f->type == db::field_type::logical ? QVariant(item->checkState() == Qt::Checked)
                                                                      : QVariant(item->text());
    const bool ok = antenna_table_change(session_, antid, field, entered);
    // The row as stored now; one that cannot be read again is shown as it was before.
    const auto now = session_.read_row(t_ant, QStringLiteral("antid"), antid);
    if (!now)
        ui::message(now.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    // Reloading runs after an accepted and a refused change alike, so the cell does not keep text
    // that was merely typed.
    load_row(row, now && *now ? **now : **stored);
    return ok;
}

void antenna_table_edit(QWidget* parent, registry_session& session)
{
    antenna_table_editor editor(parent, session);
    editor.exec();
}

}  // namespace qaltin::station
