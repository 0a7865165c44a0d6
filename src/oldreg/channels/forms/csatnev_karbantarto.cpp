/*
 * Shows the channel-name table in an editable grid and passes each edit to it at once. The dialog
 * opens a session, builds the table object on it, and puts a Qt model between that object and the
 * view. Cell edits and deletion ticks reach the table through setData, while header clicks and the
 * keys that add a row change the table directly and must then reset the model. Model columns are
 * one higher than field columns, because column 0 is the deletion mark. If the session does not
 * open, the dialog stays without table and grid, and opened() must be asked before it is shown.
 */
#include "oldreg/channels/forms/csatnev_karbantarto.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/message.h"
#include "platform/ui/field_delegate.h"
#include "platform/ui/form_host.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::oldreg {

namespace {

// Both texts are UTF-8 and are decoded when the model hands them out.
struct column_text {
    const char* status;
    const char* tip;
};
// The status text and tool tip of each field column.
const column_text column_texts[] = {
    {"A felhasználó által a frekvenciapárhoz tartozó elnevezés.", "Csatorna elnevezése"},
    {"Az elnevezett csatorna adófrekvenciája.", "Adófrekvencia."},
    {"Az elnevezett csatorna vevőfrekvenciája.", "Vevőfrekvencia"},
    {"", ""},
    {"Rádiószabályzat szerinti sávszélesség 4 karaktere.", "Sávszélesség 4 karaktere"},
    {"Sáv megjelölése. U-URH, M-Mikro", "Sáv megjelölése."},
    {"Felhasználó cég megnevezése, vagy egyéb megjegyzés", "Cégnév vagy megjegyzés"},
};

// Takes a field column: 1 and 2 are afr and vfr, which stand in model columns 2 and 3.
bool is_frequency(int field_column)
{
    return field_column == 1 || field_column == 2;
}

}  // namespace

// Column 0 is the deletion mark (ticking it deletes the row), the others the table's fields.
class csatnev_model : public QAbstractTableModel {
public:
    csatnev_model(csatnev_table& t, QObject* parent) : QAbstractTableModel(parent), t_(t) {}

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : t_.row_count(); }
    // Seven fields and the deletion mark make eight columns.
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(csatnev_columns.size()) + 1; }

    QVariant data(const QModelIndex& i, int role) const override
    {
        if (!i.isValid())
            return {};
        const int c = i.column() - 1;
        // The box is always unticked: a tick deletes the row, and a refused deletion leaves it as
        // it was.
        if (c < 0)
            return role == Qt::CheckStateRole ? QVariant(Qt::Unchecked) : QVariant();
        // A column without a text falls through to the role test below and answers nothing.
        if (role == Qt::ToolTipRole && *column_texts[c].tip)
            return QString::fromUtf8(column_texts[c].tip);
        if (role == Qt::StatusTipRole && *column_texts[c].status)
            return QString::fromUtf8(column_texts[c].status);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const QVariant v = t_.value(i.row(), csatnev_columns[c]);
        // Display and edit roles get the same text, so the editor starts with the five decimals
        // that the cell shows.
        return is_frequency(c) ? QVariant(csatnev_table::frequency_text(v.toDouble())) : v;
    }

    bool setData(const QModelIndex& i, const QVariant& value, int role) override
    {
        if (!i.isValid())
            return false;
        if (i.column() == 0) {
            if (role != Qt::CheckStateRole || value.toInt() != Qt::Checked)
                return false;
            // A reset, not a row removal: dropping the last row may bring a fresh blank one at the
            // same time, so the row count can stay the same.
            beginResetModel();
            const bool done = t_.remove(i.row());
            endResetModel();
            return done;
        }
        if (role != Qt::EditRole)
            return false;
        const bool done = t_.set_value(i.row(), csatnev_columns[i.column() - 1], value);
        // Sent after a refusal too, so the view reads the cells again and shows what the table
        // holds. The row count cannot change here, since a blank row that gets stored keeps its
        // index.
        Q_EMIT dataChanged(index(i.row(), 0), index(i.row(), columnCount() - 1));
        return done;
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        if (!i.isValid())
            return Qt::NoItemFlags;
        const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Without the right neither the tick box nor an editor is offered; the table checks the
        // right again on its own when it writes.
        if (!t_.may_modify())
            return base;
        return i.column() == 0 ? base | Qt::ItemIsUserCheckable : base | Qt::ItemIsEditable;
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // Answered here because the base class would put a number over the deletion mark.
        if (o == Qt::Horizontal && section == 0)
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        if (o != Qt::Horizontal || section < 1 || section > csatnev_headers.size())
            return QAbstractTableModel::headerData(section, o, role);
        if (role == Qt::DisplayRole)
            return csatnev_headers[section - 1];
        if (role == Qt::ForegroundRole && (section == 1 || section == 2) && t_.ordered_by_user()) {
            const bool by_name = t_.current_order() == csatnev_table::order::csatnev;
            // The header that sets the order is red and the other one green. By name, section 1 is
            // red and 2 green; by frequency, section 1 gives false == false only for section 2,
            // which turns red.
            return (section == 1) == by_name ? QColor(255, 0, 0) : QColor(0, 255, 0);
        }
        return {};
    }

    // To be called after the table changed behind the model, as set_order and append_blank do, or
    // the view would keep its old row count.
    void reset() { beginResetModel(), endResetModel(); }

private:
    csatnev_table& t_;
};

csatnev_karbantarto::csatnev_karbantarto(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("csatnev_karbantarto"));
    setWindowTitle(QStringLiteral("Csatornanevek adatainak karbantartása"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(760, 460);
    // Needed first: the session takes its directories from oenv_, and the table takes its right
    // from worker_.
    shell::load_form_environment(oenv_, worker_);
    session_ = csatnev_session::open(oenv_);
    if (!session_)
        return;
    table_ = std::make_unique<csatnev_table>(session_->area(), worker_);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grid"));
    // The model belongs to the grid and is deleted with it, but it only refers to the table.
    model_ = new csatnev_model(*table_, grid_);
    grid_->setModel(model_);
    // The cells take what their fields hold: texts up to their width, frequencies with their
    // five decimals.
    QList<db::field_def> fields{db::field_def{}};
    // The list started with one empty definition for the deletion mark, so it can be indexed by
    // model column.
    for (const QString& name : csatnev_columns)
        fields.append(table_->field_def(name));
    grid_->setItemDelegate(new ui::field_delegate(fields, grid_));
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->setWordWrap(false);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->installEventFilter(this);
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 1));
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &csatnev_karbantarto::sort_by_column);
    // The selection model exists only since setModel, so this cannot be connected earlier.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [](const QModelIndex& now) {
        if (const QString text = now.data(Qt::StatusTipRole).toString(); !text.isEmpty())
            ui::status(text, 0);
    });

    auto* pb_esc = new QPushButton(QStringLiteral("Kilépés"), this);
    pb_esc->setObjectName(QStringLiteral("pb_esc"));
    pb_esc->setToolTip(QStringLiteral("Kilépés"));
    connect(pb_esc, &QPushButton::clicked, this, &QDialog::accept);
    // Escape goes through the button, so it closes the dialog with accept and not with the reject
    // that QDialog would use.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, pb_esc, &QPushButton::click);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(pb_esc);
    auto* root = new QVBoxLayout(this);
    root->addWidget(grid_, 1);
    root->addLayout(bottom);
}

// Left to QWidget, the grid would be deleted only after the members were gone. After this body the
// members go in reverse order: table_ first, then session_, which closes the alias.
csatnev_karbantarto::~csatnev_karbantarto()
{
    // The grid reads the table while it is taken down: it goes before the table.
    delete grid_;
}

// Takes a model column; the other headers do nothing. A blank row not yet stored is lost here,
// because set_order drops it.
void csatnev_karbantarto::sort_by_column(int column)
{
    if (column != 1 && column != 2)
        return;
    table_->set_order_by_user(column == 1 ? csatnev_table::order::csatnev : csatnev_table::order::avfr);
    model_->reset();
}

// Installed only once table_ exists, so table_ needs no null test. With rows 0 to 2 and the cursor
// on 2, Down adds row 3 and moves there. If a blank row already ends the grid, no second one is
// added, and a key press with a current cell goes on to the grid.
bool csatnev_karbantarto::eventFilter(QObject* watched, QEvent* event)
{
    // Moving down from the last row, or Insert anywhere, adds a blank row at the end, stored
    // once it holds something.
    if (watched == grid_ && event->type() == QEvent::KeyPress && table_->may_modify()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = grid_->currentIndex();
        const int last = model_->rowCount() - 1;
        const bool below_last = key == Qt::Key_Down && (!current.isValid() || current.row() == last);
        if ((below_last || key == Qt::Key_Insert) && !table_->is_blank_row(last)) {
            const int row = table_->append_blank();
            model_->reset();
            // An invalid index has column -1 and the deletion mark is column 0; both lead to
            // column 1. The index was copied before the reset, so its column can still be read.
            grid_->setCurrentIndex(model_->index(row, std::max(1, current.column())));
            return true;
        }
        if ((below_last || key == Qt::Key_Insert) && last >= 0 && !current.isValid()) {
            grid_->setCurrentIndex(model_->index(last, 1));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void register_channel_forms()
{
    // Modeless, as its menu entry: a window of the main window's area beside the others
    // (the table is the window's alone: a second window is refused while it is open).
    shell::form_registry::instance().add(QStringLiteral("csatnev_karbantarto"), [](QWidget*, const QVariantList&) {
        auto* form = new csatnev_karbantarto(nullptr);
        // The constructor has already shown the reason, so the form is dropped silently.
        if (!form->opened()) {
            delete form;
            return;
        }
        // Closing must destroy the form, since only its session's destructor frees the alias for
        // the next opening.
        form->setAttribute(Qt::WA_DeleteOnClose);
        ui::show_form(form);
    });
}

}  // namespace qaltin::oldreg
