/*
 * Shows the rows of a pick model in a dialog and returns the chosen record's number, or -1, in a
 * plain form and in a partner form with role ticks. The model owns the filter, the current row and
 * the search; the table reads its cells straight from it and keeps no rows of its own. Hence each
 * change of filter is followed by a reload and then by showing the current row again. Typing moves
 * the model first and the grid after it, while a click in the grid moves the model, with a flag
 * keeping the two apart. Callers reach both forms through the functions registered at the end.
 */
#include "station/picklists/forms/qev_valasztolista.h"

#include "platform/message.h"
#include "station/picklists/forms/list_window.h"
#include "platform/ui/grid_columns.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station::picklists {

// The visible rows of the model, every field under its caption (its name when it has none).
class pick_table : public QAbstractTableModel {
public:
    // The model is held by reference, so cells follow its present state, while the captions are
    // fixed at construction.
    pick_table(const pick_list_model& model, QHash<QString, QString> captions, QObject* parent)
        : QAbstractTableModel(parent), model_(model), captions_(std::move(captions))
    {
    }
    // A valid parent gets no rows, as Qt expects of a flat table.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : model_.count(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(model_.columns().size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // The column number picks a field name and the name picks the value; a field the row lacks
        // gives an empty cell.
        return model_.row(index.row()).fields.value(model_.columns().at(index.column()));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // A caption cut short by a narrow column is told whole under the pointer.
        if ((role == Qt::DisplayRole || role == Qt::ToolTipRole) && o == Qt::Horizontal) {
            const QString field = model_.columns().value(section);
            return captions_.value(field, field);
        }
        return QAbstractTableModel::headerData(section, o, role);
    }
    void reload()
    {
        // The rows have already changed in the model by now; the empty reset makes the view ask
        // for them again. It also drops the view's current index, so show_row() has to follow.
        beginResetModel();
        endResetModel();
    }

private:
    const pick_list_model& model_;
    const QHash<QString, QString> captions_;
};

qev_valasztolista::qev_valasztolista(const pick_request& request, bool partner, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(partner ? QStringLiteral("qev_partner_valasztolista") : QStringLiteral("qev_valasztolista"));
    setWindowTitle(partner ? QStringLiteral("Partner kiválasztása.") : QStringLiteral("Választás listából"));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setMinimumSize(485, 305);

    auto loaded = read_pick_model(request);
    // On a failed read no widgets are built and model_ stays null, which choose() answers with -1.
    if (!loaded) {
        ui::message(loaded.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    model_ = std::make_unique<pick_list_model>(std::move(*loaded));

    auto* layout = new QVBoxLayout(this);
    if (partner) {
        auto* roles = new QHBoxLayout;
        const QHash<QString, bool> preset = preset_role_ticks(request.roles);
        for (const role_tick& t : partner_role_ticks()) {
            auto* box = new QCheckBox(t.caption, this);
            // The object name doubles as the filter key: apply_roles() reads the field back from
            // it.
            box->setObjectName(t.field);
            box->setChecked(preset.value(t.field));
            // A hidden tick still joins ticks_, so its preset goes on counting each time the
            // filter is built.
            box->setVisible(t.shown);
            ticks_ << box;
            roles->addWidget(box);
        }
        auto* szures = new QPushButton(QStringLiteral("Szűrés"), this);
        szures->setObjectName(QStringLiteral("pb_szures"));
        szures->setStatusTip(QStringLiteral("Megjelenítési opciók szerint VAGY kapcsolatban lévő szűrt adatok megjelenítése"));
        szures->setToolTip(QStringLiteral("Megjelenítés frissítése"));
        // Push buttons in a QDialog are auto-default, and Enter in the search box could otherwise
        // press this one.
        szures->setAutoDefault(false);
        roles->addWidget(szures);
        roles->addStretch();
        layout->addLayout(roles);
        connect(szures, &QPushButton::clicked, this, &qev_valasztolista::apply_roles);
    }
    auto* search = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral(" Keresett kifejezés: "), this);
    label->setObjectName(QStringLiteral("lb_keresendo"));
    keresendo_ = new QLineEdit(this);
    keresendo_->setObjectName(QStringLiteral("keresendo"));
    const ok_close buttons = make_ok_close(this, [this] { choose(); });
    // The plain list chooses on Enter; the partner list leaves Enter to the search box.
    buttons.ok->setDefault(!partner);
    buttons.ok->setAutoDefault(!partner);
    search->addWidget(label);
    search->addWidget(keresendo_, 1);
    search->addWidget(buttons.ok);
    search->addWidget(buttons.esc);
    layout->addLayout(search);

    gvl_ = new QTableView(this);
    gvl_->setObjectName(QStringLiteral("gvl"));
    gvl_->setStatusTip(QStringLiteral("Megfelelő rekord kiválsztása"));
    gvl_->setToolTip(QStringLiteral("Választás"));
    gvl_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gvl_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gvl_->setSelectionMode(QAbstractItemView::SingleSelection);
    gvl_->verticalHeader()->setDefaultSectionSize(18);
    gvl_->horizontalHeader()->setFixedHeight(18);
    // The caller's captions, else those the table's register window gives its fields.
    QHash<QString, QString> captions = field_captions(request.table);
    // Inserted last, the caller's caption replaces the register's for the same field.
    captions.insert(request.captions);
    table_ = new pick_table(*model_, captions, this);
    gvl_->setModel(table_);
    layout->addWidget(gvl_, 1);

    connect(keresendo_, &QLineEdit::textEdited, this, &qev_valasztolista::typed);
    connect(gvl_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        // Moves made by show_row() come from the model and need not be written back to it.
        if (!typing_ && now.isValid())
            model_->set_current(now.row());
    });

    // Without "nev" among the roles the ticks are preset but no filter is set here; they take
    // effect when the filter button is pressed. The filter goes in before open(), and the reload
    // after both, so the grid starts from their joint result.
    if (partner && request.roles.contains(QStringLiteral("nev")))
        model_->set_filter(role_filter(preset_role_ticks(request.roles)));
    keresendo_->setText(model_->open(request.search));
    table_->reload();
    ui::fit_columns_when_shown(gvl_);
    show_row(model_->current());

    const QSize room = main_room();
    // Nearly the full width and four fifths of the height: a room of 1920 by 1000 gives 1905 by
    // 800, with 485 by 305 as the floor.
    resize(std::max(485, room.width() - 15), std::max(305, int(room.height() * 0.8)));
    keresendo_->setFocus();
}

qev_valasztolista::~qev_valasztolista() = default;

// Brings the grid to the model's row without reporting it back. A negative row means there is
// none, and the highlight is cleared so that no old row looks chosen.
void qev_valasztolista::show_row(int row)
{
    typing_ = true;
    if (row >= 0)
        gvl_->setCurrentIndex(table_->index(row, 0));
    else
        gvl_->clearSelection();
    typing_ = false;
}

void qev_valasztolista::typed(const QString& text)
{
    const typed_text out = model_->type(text);
    show_row(model_->current());
    // Setting the text moves the cursor to the end, so an unchanged text is left alone and the
    // user can go on editing in the middle.
    if (out.text != keresendo_->text())
        keresendo_->setText(out.text);
    // A reply of "kovacs" with select_from 3 selects the last three letters, and the next key
    // typed replaces them.
    if (out.select_from >= 0)
        keresendo_->setSelection(out.select_from, int(out.text.size()) - out.select_from);
}

void qev_valasztolista::apply_roles()
{
    QHash<QString, bool> ticks;
    for (QCheckBox* box : std::as_const(ticks_))
        ticks.insert(box->objectName(), box->isChecked());
    // Filter, reload, show: the current row is asked for last, since its number refers to the
    // newly filtered rows.
    model_->set_filter(role_filter(ticks));
    table_->reload();
    show_row(model_->current());
}

void qev_valasztolista::choose()
{
    // The model decides whether there is a valid choice; any negative number closes the window as
    // a cancel.
    valaszrecno_ = model_ ? model_->ok() : -1;
    if (valaszrecno_ < 0)
        reject();
    else
        accept();
}

namespace {

qint64 run_list(const pick_request& request, bool partner)
{
    // No parent is passed, so the dialog attaches itself to the active window.
    qev_valasztolista dlg(request, partner);
    // The constructor has already shown the error, so the empty window is not opened.
    if (!dlg.loaded())
        return -1;
    dlg.exec();
    return dlg.valaszrecno();
}

}  // namespace

// The hooks take a function of the request alone, so each form gets its own function with the
// partner flag fixed.
qint64 generic_list(const pick_request& request)
{
    return run_list(request, false);
}

qint64 partner_list(const pick_request& request)
{
    return run_list(request, true);
}

// Has to run before the first call through either hook that is meant to open these windows.
void register_pick_lists()
{
    set_generic_pick_list(&generic_list);
    set_partner_pick_list(&partner_list);
}

}  // namespace qaltin::station::picklists
