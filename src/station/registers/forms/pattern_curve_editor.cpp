/*
 * Shows a curve's points in a three-column grid and, in a frame below, the boxes for a new point.
 * Each row's rid is kept as Qt::UserRole data on its first cell, and header clicks and cell edits
 * read it back from there to say which point is meant. show_rows rebuilds the whole grid from the
 * caller's list, with filling_ set so that its own writes are not reported as edits. Edits, delete
 * marks and the set button leave the widget as signals; what they change is up to the listener,
 * which passes the rows in again to show the result.
 */
#include "station/registers/forms/pattern_curve_editor.h"

#include "station/registers/forms/register_frame_ui.h"

#include "platform/ui/field_delegate.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QFont>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station {

namespace {

number_edit* make_box(const curve_editor_setup::value_box& setup, QWidget* parent)
{
    auto* box = new number_edit(setup.places, setup.decimals, parent);
    box->setObjectName(setup.name);
    box->setStatusTip(setup.status_tip);
    box->setToolTip(setup.tool_tip);
    return box;
}

}  // namespace

pattern_curve_editor::pattern_curve_editor(const curve_editor_setup& setup, QWidget* parent)
    : QWidget(parent), setup_(setup)
{
    auto* vl = new QVBoxLayout(this);
    vl->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableView(this);
    grid_->setObjectName(setup.grid_name);
    if (setup.fit_columns) {
        grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid_->setMinimumWidth(290);
    }
    model_ = new QStandardItemModel(0, 3, this);
    model_->setHorizontalHeaderLabels(setup.headers);
    grid_->setModel(model_);
    // The view does not take ownership of a delegate, so the grid is made its parent. Without
    // fields Qt's default delegate stays, with no check of decimals.
    if (!setup.fields.isEmpty())
        grid_->setItemDelegate(new ui::field_delegate(setup.fields, grid_));
    if (setup.delete_marks) {
        connect(grid_->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
            if (QStandardItem* it = model_->item(row, 0))
                Q_EMIT delete_marked(it->data(Qt::UserRole).toLongLong());
        });
    }
    // itemChanged does not tell a user's edit from a change made by code, hence the filling_ test.
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* it) {
        if (filling_)
            return;
        // The rid sits on column 0 only, so it is read there whichever cell changed. An edited
        // attenuation is reported as column 1, together with the unchanged text of the point's
        // value.
        const int row = it->row();
        Q_EMIT point_edited(model_->item(row, 0)->data(Qt::UserRole).toLongLong(), it->column(),
                            model_->item(row, 0)->text(), model_->item(row, 1)->text());
    });
    vl->addWidget(grid_);

    auto* frame = new QGroupBox(QStringLiteral(" Karakterisztika szerkesztés "), this);
    auto* fl = new QFormLayout(frame);
    value_ = make_box(setup.value, frame);
    attenuation_ = make_box(setup.attenuation, frame);
    symmetric_ = new QCheckBox(setup.symmetric_text, frame);
    symmetric_->setObjectName(QStringLiteral("cb_szimmetrikus"));
    symmetric_->setChecked(true);
    auto* set = new QPushButton(QStringLiteral("Beállítás"), frame);
    set->setObjectName(QStringLiteral("pb_beallitas"));
    connect(set, &QPushButton::clicked, this, &pattern_curve_editor::set_clicked);
    fl->addRow(setup.value.label, value_);
    fl->addRow(setup.attenuation.label, attenuation_);
    if (setup.set_before_symmetric) {
        fl->addRow(set);
        fl->addRow(symmetric_);
    } else {
        fl->addRow(symmetric_);
        fl->addRow(set);
    }
    vl->addWidget(frame);
}

bool pattern_curve_editor::symmetric() const
{
    return symmetric_->isChecked();
}

void pattern_curve_editor::show_rows(const QList<curve_row>& rows, qint64 current_rid)
{
    filling_ = true;
    // Dropping the rows deletes their items and keeps the column headers.
    model_->setRowCount(0);
    int current_row = -1;
    for (const curve_row& r : rows) {
        auto* value = new QStandardItem(r.value);
        value->setData(r.rid, Qt::UserRole);
        // The attenuation cell stays editable as items are by default; the curve id never is, and
        // the value only if the setup allows it.
        value->setEditable(setup_.value_editable);
        auto* att = new QStandardItem(r.attenuation);
        auto* id = new QStandardItem(r.id);
        id->setEditable(false);
        for (QStandardItem* it : {value, att, id}) {
            it->setBackground(r.colour);
            if (r.marked) {
                QFont font = it->font();
                font.setStrikeOut(true);
                it->setFont(font);
                it->setForeground(QColor(128, 128, 128));
            }
        }
        // Taken before the append, the row count is the index this row will get: with two rows in
        // the grid the third gets index 2. A current_rid of 0 means no row is sought.
        if (current_rid != 0 && r.rid == current_rid)
            current_row = model_->rowCount();
        model_->appendRow({value, att, id});
        // Counted after the append, so numbering starts at 1. A marked row still uses up its
        // number: with the second of three marked, the headers read 1, Törölt, 3.
        auto* header = new QStandardItem(r.marked ? QStringLiteral("Törölt") : QString::number(model_->rowCount()));
        if (r.marked)
            header->setForeground(QColor(192, 0, 0));
        model_->setVerticalHeaderItem(model_->rowCount() - 1, header);
    }
    filling_ = false;
    if (setup_.fit_columns)
        grid_->resizeColumnsToContents();
    if (current_row >= 0) {
        grid_->scrollTo(model_->index(current_row, 0), QAbstractItemView::PositionAtTop);
        // NoUpdate moves the current cell to the attenuation column without changing the
        // selection.
        grid_->selectionModel()->setCurrentIndex(model_->index(current_row, 1), QItemSelectionModel::NoUpdate);
    }
}

}  // namespace qaltin::station
