/*
 * Lets the user pick one record of a registry table in a modal grid and hands its record number
 * back. The list object owns the rows, the current record and the typed search, and the grid
 * mirrors it: a typed character goes to the list first and the grid then moves to the record the
 * list made current, while moving in the grid sets the list's current record. Confirming or
 * leaving closes the list object once, and what it answers becomes the result. The deletion prompt
 * hands its texts to the shared scope dialog.
 */
#include "oldreg/urh/forms/urh_dialogs.h"

#include "oldreg/forms/scope_dialog.h"
#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/urh/urh_torles.h"
#include "oldreg/microwave/mikro_page_fields.h"
#include "oldreg/urh/urh_page_fields.h"
#include "oldreg/urh/urh_valasztolista.h"

#include "platform/ui/form_host.h"
#include "platform/ui/grid_columns.h"

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace qaltin::oldreg {

namespace {

// The shown table's rows in its order, one column a field, headed by the field's name.
class list_model : public QAbstractTableModel {
public:
    // The row numbers are copied once here, so grid row n stands for the record rows_[n] as long
    // as the model lives. The list itself is held by reference and must outlive the model's use.
    explicit list_model(urh_valasztolista& list, QObject* parent) : QAbstractTableModel(parent), list_(list), rows_(list.rows()) {}
    int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
    int columnCount(const QModelIndex& = {}) const override
    {
        // With no table shown there are no columns, so the view has no cell to ask for.
        return list_.shown() ? int(list_.shown()->image().layout().fields.size()) : 0;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !list_.shown())
            return {};
        // The grid row is first turned into the table's own row number; the column is the field's
        // position in the layout.
        const QVariant v = list_.shown()->image().row(rows_[index.row()])[index.column()];
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("yyyy.MM.dd"));
        return v;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole || o != Qt::Horizontal || !list_.shown())
            return QAbstractTableModel::headerData(section, o, role);
        // A column is headed by its field's caption on the registry's window; a field the
        // window does not show, by its name.
        const QString field = list_.shown()->image().layout().fields[section].def.name.toLower();
        // The table's file name decides where captions are looked up: a path ending in Mikro1.dbf
        // gives "mikro1" and goes to the microwave captions, other names go to the VHF/UHF ones.
        const QString table = QFileInfo(list_.shown()->image().path()).completeBaseName().toLower();
        const QString caption = table.startsWith(u"mikro") ? mikro_field_caption(table, field) : urh_field_caption(table, field);
        return caption.isEmpty() ? field : caption;
    }
    const QList<int>& rows() const { return rows_; }

private:
    urh_valasztolista& list_;
    QList<int> rows_;
};

}  // namespace

// Builds the list before the grid, because the model reads its rows in its constructor, and ends
// with show_current() so that the list's starting record is selected when the window opens.
fvl::fvl(QWidget* parent, const QString& order_code) : QDialog(parent)
{
    setObjectName(QStringLiteral("fvl"));
    setWindowTitle(QStringLiteral("Választás listából"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setMinimumSize(485, 305);
    list_ = std::make_unique<urh_valasztolista>(order_code);
    setWindowTitle(list_->caption());

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("gvl"));
    grid_->setToolTip(QStringLiteral("Választás"));
    grid_->setStatusTip(QStringLiteral("Megfelelő rekord kiválsztása"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Keys are typed as they are stored, leading blanks included: a fixed font shows them.
    QFont fixed = grid_->font();
    fixed.setFamily(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    grid_->setFont(fixed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    auto* model = new list_model(*list_, this);
    model_ = model;
    // setModel() creates the selection model, so the connection to currentRowChanged has to come
    // after it.
    grid_->setModel(model);
    ui::fit_columns_when_shown(grid_);
    grid_->installEventFilter(this);
    // Carries a move made in the grid back to the list. When show_current() itself moved the grid,
    // this sets the record the list already holds, so the two do not chase each other.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, model](const QModelIndex& now) {
        if (now.isValid())
            list_->set_current(model->rows()[now.row()]);
    });
    connect(grid_, &QTableView::doubleClicked, this, [this] { choose(); });

    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setObjectName(QStringLiteral("pb_ok"));
    ok_->setToolTip(QStringLiteral("Kiválasztás"));
    ok_->setStatusTip(QStringLiteral("Ugrás a kiválasztott rekordra."));
    // Without auto-default the button is not pressed by Enter from elsewhere in the window; key()
    // handles Enter.
    ok_->setAutoDefault(false);
    esc_ = new QPushButton(this);
    esc_->setObjectName(QStringLiteral("pb_esc"));
    esc_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    esc_->setToolTip(QStringLiteral("Kilépés"));
    esc_->setStatusTip(QStringLiteral("Kilépés az ablakból választás nélkül"));
    esc_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, [this] { choose(); });
    connect(esc_, &QPushButton::clicked, this, [this] { reject(); });

    // The main window's width less 15 and 0.8 of its height.
    const QRect room = ui::window_room();
    // A main window of 1280 by 800 gives 1265 by 640; a small one falls back to the minimum of 485
    // by 305.
    resize(std::max(485, room.width() - 15), std::max(305, int(room.height() * 0.8)));
    show_current();
}

// Defined here because the header only declares urh_valasztolista, and unique_ptr needs the
// complete type to delete it.
fvl::~fvl() = default;

void fvl::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // There is no layout: the grid leaves a 30 pixel strip at the bottom, in which the 24 pixel
    // high buttons are kept at the right edge.
    grid_->setGeometry(0, 0, width() - 5, height() - 30);
    const int h = 24;
    ok_->setGeometry(width() - 75, height() - 26, 38, h);
    esc_->setGeometry(width() - 35, height() - 26, 30, h);
}

// Brings the grid to the list's current record. If that record is not among the rows, the
// selection stays where it was and just the title is renewed.
void fvl::show_current()
{
    const auto* model = static_cast<list_model*>(model_);
    const int at = int(model->rows().indexOf(list_->current()));
    if (at >= 0) {
        // Keeps the column the user was in; an invalid current index has column -1, which becomes
        // 0.
        const QModelIndex i = model->index(at, std::max(0, grid_->currentIndex().column()));
        grid_->setCurrentIndex(i);
        grid_->scrollTo(i);
    }
    setWindowTitle(list_->caption());
}

// Answers true when the key was used. Both the grid's event filter and the window's own key
// handler come here, so typing works wherever the focus is; arrow keys carry no text and fall
// through to the grid.
bool fvl::key(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        choose();
        return true;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (e->key() == Qt::Key_Backspace) {
        list_->backspace();
        show_current();
        return true;
    }
    const QString t = e->text();
    // Code 32 is the blank, which counts as a search character because stored keys may begin with
    // one.
    if (t.size() == 1 && t[0].unicode() >= 32 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        list_->type(t[0]);
        show_current();
        return true;
    }
    return false;
}

bool fvl::eventFilter(QObject* watched, QEvent* event)
{
    // The window takes every key before the grid does.
    if (watched == grid_ && event->type() == QEvent::KeyPress && key(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void fvl::keyPressEvent(QKeyEvent* event)
{
    if (!key(event))
        QDialog::keyPressEvent(event);
}

// Closes with the current record. closed_ makes ok() run once even if a second Enter or double
// click arrives, and a record number of 0 or less ends the dialog as rejected.
void fvl::choose()
{
    if (closed_)
        return;
    closed_ = true;
    valaszrecno_ = list_->ok();
    done(valaszrecno_ > 0 ? QDialog::Accepted : QDialog::Rejected);
}

// The Esc button, the Escape key and the window's close box meet here, as QDialog turns closing
// into reject(). The flag keeps cancel() from running on a list that is already closed.
void fvl::reject()
{
    if (!closed_) {
        closed_ = true;
        valaszrecno_ = list_->cancel();
    }
    QDialog::reject();
}

int open_urh_valasztolista(QWidget* parent, const QString& order_code)
{
    fvl list(parent, order_code);
    list.exec();
    return list.valaszrecno();
}

// The four scopes go from the widest, a partner with its networks, stations and towers, to the
// narrowest, the data of one tower.
int urh_confirm_del(QWidget* parent, const urh_karbantarto& window)
{
    return scope_confirm_del(parent, {"urh_confirm_del",
                                      urh_confirm_del_text(window),
                                      {"A partner összes hálózata, állomása, tornya", "A hálózat összes állomása és tornya",
                                       "Az állomás tornyával együtt", "A torony adatai"},
                                      scope_station,
                                      150});
}

}  // namespace qaltin::oldreg
