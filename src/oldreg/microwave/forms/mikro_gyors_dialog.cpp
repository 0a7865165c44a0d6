/*
 * Puts a mikro_gyors grid into a table view and hands cell edits straight back to it. The model
 * keeps no copy of the data but works through a reference to the grid the dialog owns, so the view
 * and its model must go before that grid does. The view puts the rights message in front of
 * editing. The dialog writes an open editor's cell when it closes, which is why open_mikro_gyors
 * can ask for changes right after exec().
 */
#include "oldreg/microwave/forms/mikro_gyors_dialog.h"

#include "platform/ui/field_delegate.h"
#include "shell/user.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::oldreg {

namespace {

class gyors_model : public QAbstractTableModel {
public:
    gyors_model(mikro_gyors& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}
    int rowCount(const QModelIndex& = {}) const override { return int(grid_.rows().size()); }
    int columnCount(const QModelIndex& = {}) const override { return int(grid_.fields().size()); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const QVariant v = grid_.value(i.row(), i.column());
        // The editor gets the date itself, while the display gets text with a two-digit month and
        // day.
        if (v.typeId() == QMetaType::QDate)
            return role == Qt::EditRole ? v : QVariant(v.toDate().toString(QStringLiteral("yyyy.MM.dd")));
        // Trailing blanks are dropped for display only: "AB  " shows as "AB", and the editor still
        // receives the stored text with its blanks.
        if (v.typeId() == QMetaType::QString && role == Qt::DisplayRole) {
            QString t = v.toString();
            while (t.endsWith(u' '))
                t.chop(1);
            return t;
        }
        return v;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? QVariant(grid_.fields().value(section)) : QVariant(section + 1);
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return grid_.read_only(i.column()) ? f : f | Qt::ItemIsEditable;
    }
    bool setData(const QModelIndex& i, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        // The change is announced even when the grid refuses the value, so that the view reads the
        // cell again and shows what the grid holds.
        const bool ok = grid_.write(i.row(), i.column(), value);
        Q_EMIT dataChanged(i, i);
        return ok;
    }

private:
    mikro_gyors& grid_;
};

// The grid that answers an edit without the save right with the rights message instead of
// ignoring it.
class gyors_view : public QTableView {
public:
    gyors_view(mikro_gyors& grid, const shell::dolgozo& user, QWidget* parent)
        : QTableView(parent), grid_(grid), user_(user)
    {
    }

    using QTableView::edit;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        // The message comes only for a trigger that is enabled and that the user plainly starts an
        // edit with. Moving to another cell or clicking a selected one stays silent, as do key
        // columns; these go on to the base class, where the model's flags decide.
        if (index.isValid() && !grid_.may_write() && !grid_.key_column(index.column()) && (editTriggers() & trigger)
            && trigger != QAbstractItemView::CurrentChanged && trigger != QAbstractItemView::SelectedClicked) {
            (void)shell::check_modify_right(user_);
            return false;
        }
        return QTableView::edit(index, trigger, event);
    }

private:
    mikro_gyors& grid_;
    shell::dolgozo user_;
};

}  // namespace

mikro_gyors_dialog::mikro_gyors_dialog(QWidget* parent, work_area& area, const shell::dolgozo& user)
    : QDialog(parent), grid_(area, user)
{
    setObjectName(QStringLiteral("mikro_gyors"));
    setWindowTitle(QStringLiteral("Adatbázis egy táblájának módosítása"));
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    auto* box = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Qelmo2 mikro tábla gyors módosítása"), this);
    auto* inner = new QVBoxLayout(group);
    view_ = new gyors_view(grid_, user, group);
    view_->setObjectName(QStringLiteral("grd_gyors"));
    QFont f(QStringLiteral("Times New Roman"), 9);
    view_->setFont(f);
    // Neither setModel nor setItemDelegate takes ownership, so both objects get the view as parent
    // and are destroyed together with it.
    view_->setModel(new gyors_model(grid_, view_));
    view_->setItemDelegate(new ui::field_delegate(grid_.field_defs(), view_));
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    view_->resizeColumnsToContents();
    // An empty grid has no row to stand on and keeps no current cell.
    if (!grid_.rows().isEmpty())
        view_->setCurrentIndex(view_->model()->index(grid_.start(), 0));
    inner->addWidget(view_);
    box->addWidget(group);
    // Nearly as large as the window it was opened from.
    if (QWidget* top = parent ? parent->window() : nullptr)
        resize(top->size() * 0.95);
    else
        resize(1200, 650);
}

void mikro_gyors_dialog::commit_editor(bool close)
{
    const QModelIndex current = view_->currentIndex();
    // While a cell is being edited, indexWidget answers its editor; otherwise it is null and
    // nothing happens. Emitting commitData makes the view pass the editor's value to the model's
    // setData, and from there to the grid's write.
    if (QWidget* editor = view_->indexWidget(current)) {
        Q_EMIT view_->itemDelegateForIndex(current)->commitData(editor);
        if (close)
            Q_EMIT view_->itemDelegateForIndex(current)->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// In QDialog accept, reject and closing the visible window all end in done, so this one override
// covers each way out.
void mikro_gyors_dialog::done(int result)
{
    // Before exec() answers: the window that opened the grid asks whether a cell was written
    // and reads its record again when one was, the cell still being edited included.
    commit_editor(true);
    QDialog::done(result);
}

mikro_gyors_dialog::~mikro_gyors_dialog()
{
    // A cell being edited is written first, as a close writes it; then the grid goes, before
    // grid_, which its model and an open editor read while they are taken down.
    commit_editor(false);
    delete view_;
}

bool open_mikro_gyors(QWidget* parent, work_area& area, const shell::dolgozo& user)
{
    mikro_gyors_dialog dialog(parent, area, user);
    dialog.exec();
    // The dialog is still alive here, and done has already written the last cell, so the answer
    // includes it.
    return dialog.grid().changed();
}

}  // namespace qaltin::oldreg
