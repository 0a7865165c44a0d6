/*
 * Shows the channel rows in an editable grid and passes edits, deletion ticks and button clicks to
 * `csatornanev_table`, which does the writing. The model stores no rows: it reads them from the
 * table on demand, so whatever adds, removes or reorders rows there must be followed by a model
 * reset before a new index is used. Table, model and grid exist only when the registry session
 * opened, so `opened()` must be true before the channel and sorting methods are called.
 */
#include "station/reports/forms/qev_csatornanev.h"

#include "station/registers/forms/register_frame_ui.h"

#include "station/registers/register_frame.h"

#include "shell/app_context.h"

#include "platform/message.h"
#include "platform/ui/form_host.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station {

namespace {

// The mark column comes first, so grid column i belongs to entry i - 1 of `csatornanev_columns`
// and `csatornanev_captions`.
const QStringList headers = QStringList{QStringLiteral("Törlés")} + csatornanev_captions;

}  // namespace

// The grid's model: column 0 is the deletion mark (ticking it deletes the row), the others
// the fields of the table.
class csatornanev_model : public QAbstractTableModel {
public:
    explicit csatornanev_model(csatornanev_table& t, QObject* parent) : QAbstractTableModel(parent), t_(t) {}

    // Cells have no children, so a valid parent has no rows.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : t_.row_count(); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(headers.size()); }

    QVariant data(const QModelIndex& i, int role) const override
    {
        if (!i.isValid())
            return {};
        // The box is always shown empty: a tick deletes the row at once, and a refused deletion
        // leaves it unticked.
        if (i.column() == 0)
            return role == Qt::CheckStateRole ? QVariant(Qt::Unchecked) : QVariant();
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const QString field = csatornanev_columns[i.column() - 1];
        const QVariant v = t_.row(i.row()).value(field);
        // Six decimals show a megahertz value down to the hertz: 145.6125 appears as "145.612500",
        // both in the cell and in its editor.
        if (field == u"afr" || field == u"vfr")
            return QString::number(v.toDouble(), 'f', 6);
        return v;
    }

    bool setData(const QModelIndex& i, const QVariant& value, int role) override
    {
        if (!i.isValid())
            return false;
        if (i.column() == 0) {
            // Only a change to ticked deletes; other roles and states are turned away.
            if (role != Qt::CheckStateRole || value.toInt() != Qt::Checked)
                return false;
            // Whether the row goes is known only after `remove` answers, so the whole model is
            // reset instead of announcing a row removal beforehand.
            beginResetModel();
            const bool done = t_.remove(i.row());
            endResetModel();
            return done;
        }
        if (role != Qt::EditRole)
            return false;
        const QString field = csatornanev_columns[i.column() - 1];
        QVariant v = value;
        if (field == u"txadasmod")
            v = value.toString().toUpper();
        // A decimal comma is accepted: "145,6125" is passed on as "145.6125".
        if (field == u"afr" || field == u"vfr")
            v = value.toString().replace(u',', u'.');
        const bool done = t_.set_value(i.row(), field, v);
        // Sent after a refusal too, so the view draws the value the table still holds.
        Q_EMIT dataChanged(i, i);
        return done;
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        if (!i.isValid())
            return Qt::NoItemFlags;
        // The mark can be ticked but neither selected nor edited as text.
        if (i.column() == 0)
            return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || section < 0 || section >= headers.size())
            return QAbstractTableModel::headerData(section, o, role);
        if (role == Qt::DisplayRole)
            return headers[section];
        if (role == Qt::ForegroundRole && (section == 1 || section == 2)) {
            const bool by_name = t_.current_order() == csatornanev_table::order::csatnev;
            // The column that sorts the list is red, the other green. In frequency order `by_name`
            // is false, so section 2 gives false == false and turns red, while section 1 turns
            // green.
            const bool active = (section == 1) == by_name;
            return active ? QColor(255, 0, 0) : QColor(0, 255, 0);
        }
        return {};
    }

    // For changes made directly on the table, outside `setData`.
    void reset() { beginResetModel(), endResetModel(); }

private:
    csatornanev_table& t_;
};

qev_csatornanev::qev_csatornanev(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qev_csatornanev"));
    setWindowTitle(QStringLiteral("Csatornanevek karbantartása, adataik szerkesztése"));
    setModal(true);
    // The title bar carries no close button, so the window is left through `pb_esc` or the Escape
    // key.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(788, 476);
    // Takes 95% of the available height but at least 476: a room of 1000 gives 950, one of 400
    // still gives 476.
    resize(788, std::max(476, int(ui::window_room().height() * 0.95)));
    // Must run before the session is opened, which takes `oenv_`, and before the table is given
    // `worker_` for its rights checks.
    shell::load_form_environment(oenv_, worker_);

    session_ = std::make_unique<registry_session>(QStringLiteral("cs_"));
    // Without the registry the window stays bare: no table, grid or buttons are made and
    // `win_return_` remains 0.
    if (!session_->open(oenv_)) {
        session_.reset();
        return;
    }
    table_ = std::make_unique<csatornanev_table>(session_->db(), session_->def(QStringLiteral("csatornanev")), worker_);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("gr"));
    model_ = new csatornanev_model(*table_, grid_);
    grid_->setModel(model_);
    // The cells take what their fields can hold: no letters in a frequency.
    QList<db::field_def> fields{db::field_def{}};
    // The list already holds an empty entry for the mark column, so its indexes match the grid
    // columns: csatnev is 1, afr is 2. A field without a definition also gets an empty entry,
    // which keeps the later ones in place.
    for (const QString& name : csatornanev_columns) {
        const db::field_def* f = session_->def(QStringLiteral("csatornanev")).field(name);
        fields.append(f ? *f : db::field_def{});
    }
    grid_->setItemDelegate(new field_delegate(fields, grid_));
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->horizontalHeader()->setSectionsClickable(true);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &qev_csatornanev::sort_by_column);

    auto* pb_newrec = new QPushButton(QStringLiteral("Új rekord hozzáadása"), this);
    pb_newrec->setObjectName(QStringLiteral("pb_newrec"));
    pb_newrec->setToolTip(QStringLiteral("Bal- Üres rekord ,  Jobb- Duplikálás"));
    pb_newrec->setStatusTip(QStringLiteral("Új rekord hozzáadása a listához.  Bal- Üres rekord ,  Jobb- Duplikálás"));
    // Turns a right click into the `customContextMenuRequested` signal, which adds the next
    // channel.
    pb_newrec->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pb_newrec, &QPushButton::clicked, this, &qev_csatornanev::new_channel);
    connect(pb_newrec, &QPushButton::customContextMenuRequested, this, &qev_csatornanev::next_channel);

    auto* pb_esc = new QPushButton(QStringLiteral("Kilépés"), this);
    pb_esc->setObjectName(QStringLiteral("pb_esc"));
    connect(pb_esc, &QPushButton::clicked, this, [this] {
        win_return_ = -1001;
        accept();
    });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape goes through the button so that `win_return_` becomes -1001; the dialog's own Escape
    // handling would reject and leave it 0.
    connect(esc, &QShortcut::activated, pb_esc, &QPushButton::click);

    auto* lb = new QLabel(u' ' + oenv_.pr_ceg_nev + u' ', this);
    lb->setObjectName(QStringLiteral("lb_pr_ceg_nev"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(pb_newrec);
    bottom->addStretch();
    bottom->addWidget(lb);
    bottom->addStretch();
    bottom->addWidget(pb_esc);
    auto* root = new QVBoxLayout(this);
    root->addWidget(grid_, 1);
    root->addLayout(bottom);
}

qev_csatornanev::~qev_csatornanev() = default;

void qev_csatornanev::focus_name(int row)
{
    // A refused insertion gives -1, and the cursor is then not placed.
    if (row < 0)
        return;
    const QModelIndex i = model_->index(row, 1);
    grid_->setCurrentIndex(i);
    grid_->scrollTo(i);
    grid_->setFocus();
}

void qev_csatornanev::new_channel()
{
    const int row = table_->add_new();
    // The table has re-read its rows by now; the reset lets the model accept the new row's index.
    model_->reset();
    focus_name(row);
}

void qev_csatornanev::next_channel()
{
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return;
    // The new channel follows the row under the cursor, read before the reset clears the current
    // cell.
    const int row = table_->add_next(current.row());
    model_->reset();
    if (row < 0)
        return;
    focus_name(row);
    ui::status(QStringLiteral("Új csatorna bejegyezve!"), 2000, true);
}

void qev_csatornanev::sort_by_column(int column)
{
    // Only the name and transmit frequency headers sort; clicks on the others change nothing.
    if (column != 1 && column != 2)
        return;
    table_->set_order(column == 1 ? csatornanev_table::order::csatnev : csatornanev_table::order::avfr);
    // The reset also redraws the header, whose colours follow the new order.
    model_->reset();
}

}  // namespace qaltin::station
