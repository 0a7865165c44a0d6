/*
 * Lets the user tick rows in a table and hands the ticked ones back as field maps. The premarker
 * object holds the rows and tick states; the table model reads from it and the window's event
 * filter turns mouse presses on the tick column into calls on it. Ticks are collected only when Ok
 * is pressed. The registered call loads, runs the window and packs the result.
 */
#include "station/picklists/forms/qev_premarker.h"

#include "shell/form_registry.h"
#include "station/picklists/forms/list_window.h"

#include "platform/message.h"
#include "platform/ui/grid_columns.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station::picklists {

// A read-only view of the marker. It keeps no copy of rows or ticks, so changed() has to be called
// after the ticks change or the grid goes on showing the old ones.
class premarker_table : public QAbstractTableModel {
public:
    premarker_table(const premarker& marker, QObject* parent) : QAbstractTableModel(parent), marker_(marker) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : marker_.count(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(premarker_columns().size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Column 0 has its header in premarker_columns() like the others, but its value comes from
        // ticked() and it gives no text. The other columns look up their field in the row's map.
        if (index.column() == 0)
            return role == Qt::CheckStateRole ? QVariant(marker_.ticked(index.row()) ? Qt::Checked : Qt::Unchecked) : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        return marker_.row(index.row()).value(premarker_columns().at(index.column()).field);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role == Qt::DisplayRole && o == Qt::Horizontal)
            return premarker_columns().value(section).header;
        return QAbstractTableModel::headerData(section, o, role);
    }
    // A Shift press can change many rows, so the whole tick column is announced: with 5 rows, rows
    // 0 to 4. It is called after a press on a valid row, so the table is not empty then.
    void changed() { Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0)); }

private:
    const premarker& marker_;
};

qev_premarker::qev_premarker(const QString& tmpdir, QWidget* parent) : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("qev_premarker"));
    setWindowTitle(QStringLiteral("Művelethez elő kiválasztás"));
    setModal(true);
    setMinimumSize(700, 300);
    // A failed load leaves marker_ null and the window without widgets; loaded() reports it.
    auto rows = load_premarker_rows(tmpdir);
    if (!rows) {
        ui::message(rows.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    marker_ = std::make_unique<premarker>(std::move(*rows));

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // The rows are gathered in table order, not in the order they were ticked.
    const ok_close buttons = make_ok_close(this, [this] {
        for (int i = 0; i < marker_->count(); ++i)
            if (marker_->ticked(i))
                chosen_ << marker_->row(i);
        accept();
    });
    // The tick list's buttons carry no status texts.
    for (QPushButton* b : {buttons.ok, buttons.esc}) {
        b->setStatusTip(QString());
        b->setToolTip(QString());
    }
    bar->addStretch();
    bar->addWidget(buttons.ok);
    bar->addWidget(buttons.esc);
    layout->addLayout(bar);
    gr_ = new QTableView(this);
    gr_->setObjectName(QStringLiteral("gr"));
    table_ = new premarker_table(*marker_, this);
    gr_->setModel(table_);
    gr_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gr_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gr_->setSelectionMode(QAbstractItemView::SingleSelection);
    gr_->verticalHeader()->setDefaultSectionSize(20);
    gr_->horizontalHeader()->setStretchLastSection(true);
    // Mouse events of a table view arrive at its viewport, not at the view. The model does not
    // make the ticks user-checkable, so this filter is what toggles them.
    gr_->viewport()->installEventFilter(this);
    layout->addWidget(gr_, 1);
    ui::fit_columns_when_shown(gr_);

    connect(gr_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& before) {
                if (before.isValid())
                    marker_->leave(before.row());
            });
    resize(std::max(700, int(main_room().width() * 0.98)), std::max(300, int(main_room().height() * 0.92)));
}

qev_premarker::~qev_premarker() = default;

bool qev_premarker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gr_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        const QModelIndex at = gr_->indexAt(press->position().toPoint());
        if (at.isValid() && at.column() == 0) {
            // The marker takes plain numbers: left is 1, right 2, any other button 4. Shift counts
            // as 1 only when held alone; Ctrl+Shift gives 2.
            const int button = press->button() == Qt::LeftButton ? 1 : press->button() == Qt::RightButton ? 2 : 4;
            const Qt::KeyboardModifiers mods = press->modifiers();
            const int shift = mods == Qt::NoModifier ? 0 : mods == Qt::ShiftModifier ? 1 : 2;
            // Moving the current row first means the marker gets leave() for the previous row
            // before it handles this press.
            gr_->setCurrentIndex(at);
            marker_->multiselect(button, shift, at.row());
            table_->changed();
            // Consumed, so the view does not process the same press again; presses on other
            // columns take the normal path.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void register_premarker()
{
    shell::form_registry::instance().add_call(QStringLiteral("qev_premarker"), [](QWidget* parent, const QVariantList& args) {
        qev_premarker dlg(args.value(0).toString(), parent);
        QVariantList ticked;
        // A failed load skips exec() and ends, like Esc, in an empty list.
        if (dlg.loaded() && dlg.exec() == QDialog::Accepted)
            for (const QVariantMap& row : dlg.chosen())
                ticked << row;
        return QVariant(ticked);
    });
}

}  // namespace qaltin::station::picklists
