/*
 * Shows a provider's served areas as a list and edits one group of them in a modal dialog. The
 * list reaches the editor through the form registry, by name, and gets back a number: 1 or more is
 * the saved group's id, on which the list is rebuilt. In the editor the data lives in `logic_`:
 * the controls are filled from it, the tick box and the mode buttons write to it at once, and the
 * service choice is copied back before a picker runs or a save starts. Both windows load a form
 * environment before anything that depends on it.
 */
#include "postal/lists/forms/qav_hal_telepules_forms.h"

#include "postal/base/forms/qav_form_buttons.h"
#include "postal/base/forms/qav_picklist_window.h"
#include "postal/lists/forms/qav_element_list_forms.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"
#include "platform/ui/check_cell.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

// Serves both as the registry key and as the dialog's object name, so the list's call and the
// registration cannot drift apart.
const QString edit_form = QStringLiteral("qav_hal_telepules_edit");

// An editor that is not registered gives 0, the same as one closed without saving, and
// `after_save` ignores both.
int call_editor(QWidget* parent, const QVariantList& args)
{
    const auto answer = shell::form_registry::instance().call(edit_form, parent, args);
    return answer ? answer->toInt() : 0;
}

// The number of headers sets the number of columns. Callers end the list with an empty header for
// the id column that `fill_rows` and the width settings expect in last place.
QTableWidget* entry_table(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->horizontalHeader()->setStretchLastSection(false);
    return t;
}

// The last column holds the entry's id; it is a few pixels wide, so the id is kept as the
// item's data rather than drawn.
void fill_rows(QTableWidget* t, const QList<QStringList>& rows)
{
    // Setting the row count first drops surplus rows of an earlier fill; `setItem` then replaces
    // the items that remain. Cells beyond the table's last column are ignored.
    t->setRowCount(int(rows.size()));
    const int id_column = t->columnCount() - 1;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c <= id_column; ++c) {
            auto* item = new QTableWidgetItem(c == id_column ? QString() : rows[r][c]);
            if (c == id_column)
                item->setData(Qt::UserRole, rows[r][c]);
            t->setItem(r, c, item);
        }
}

// The grid's cells: the nationwide flag as a tick box in the middle of its cell, and the
// route number and the group id drawn as disabled cells.
class area_cells : public QStyledItemDelegate {
public:
    // Both arguments are column indexes from `column_of`; a -1 for a missing field matches no
    // cell, so the grid is then drawn without that special look.
    area_cells(int tick, QList<int> disabled, QObject* parent)
        : QStyledItemDelegate(parent), tick_(tick), disabled_(std::move(disabled))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        if (index.column() == tick_) {
            ui::paint_centred_check(painter, o, index);
            return;
        }
        if (disabled_.contains(index.column())) {
            // Only the painted copy of the option is changed. The cell stays enabled in the model,
            // so clicks on it still arrive and `edit_group` has to turn them away itself.
            o.state &= ~QStyle::State_Enabled;
            o.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
    }

private:
    int tick_;
    QList<int> disabled_;
};

// Looks a column up by its field name, so the delegate follows a change in the order of the list's
// columns.
int column_of(const qav_list_def& def, const char* field)
{
    for (int i = 0; i < def.columns.size(); ++i)
        if (def.columns[i].field == QLatin1String(field))
            return i;
    return -1;
}

// Gives the cells in the order of the headers of `lst_irszam_` and `lst_tagok_`, which both use
// it. The id comes last, right-aligned to ten characters: 1234 becomes six spaces and "1234",
// while an id of 0 or less becomes an empty text.
QList<QStringList> irszam_rows(const QList<qav_area_irszam>& list)
{
    QList<QStringList> rows;
    for (const qav_area_irszam& e : list)
        rows << QStringList{e.irszam, e.varos, e.varosresz, e.megyenev, e.regionev,
                            e.id > 0 ? QStringLiteral("%1").arg(e.id, 10) : QString()};
    return rows;
}

}  // namespace

// --- the list

qav_hal_telepules_list_window::qav_hal_telepules_list_window(const qav_element_header& header, const QVariantList& call,
                                                             QWidget* parent)
    : qav_list_window(qav_hal_telepules_list_def(header), call, parent), header_(header)
{
    qav_element_header_boxes(*this, header);
    // The editor takes the category first; a double click on the tick box or a disabled
    // column does nothing; a delete takes the whole group.
    disconnect(grid_, &QTableView::doubleClicked, this, nullptr);
    // The base window has its own handlers on these signals. They must go before the new ones are
    // connected: left in place, one click would run both, and a later disconnect would take the
    // new ones away too.
    disconnect(pb_new_, &QPushButton::clicked, this, nullptr);
    disconnect(pb_del_, &QPushButton::clicked, this, nullptr);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& at) { edit_group(at.row(), at.column()); });
    connect(pb_new_, &QPushButton::clicked, this, [this] { new_group(); });
    connect(pb_del_, &QPushButton::clicked, this, [this] { delete_group(); });
    const qav_list_def& d = list_->def();
    // A view does not own its delegate, so the grid is made its parent and deletes it.
    grid_->setItemDelegate(new area_cells(column_of(d, "orszagos"), {column_of(d, "jaratszam"), column_of(d, "csopazon")}, grid_));
}

// An id below 1 means that nothing was saved, and the list keeps its rows and current line.
// Otherwise the list's data is refreshed first, because the headers, the model and the current
// line are then redrawn from it.
void qav_hal_telepules_list_window::after_save(int id)
{
    if (id < 1)
        return;
    list_->refresh_by_id(id);
    paint_headers();
    model_->reload();
    show_current();
}

void qav_hal_telepules_list_window::new_group()
{
    if (!shell::form_registry::instance().has(edit_form))
        return;
    // The third argument depends on the mode: the network's id for "NewRec", the current line's id
    // for "ModRec".
    after_save(call_editor(this, {header_.hsztipkod, QStringLiteral("NewRec"), header_.halozatid}));
}

// Answers false, without opening anything, for a cell outside the grid or in one of the three
// columns that do not edit, and also when the editor closes without saving.
bool qav_hal_telepules_list_window::edit_group(int row, int column)
{
    const auto& columns = list_->def().columns;
    if (row < 0 || row >= list_->row_count() || column < 0 || column >= columns.size())
        return false;
    const QString field = columns[column].field;
    if (field == u"orszagos" || field == u"jaratszam" || field == u"csopazon")
        return false;
    // The clicked line must become the current one first, since the editor is called with
    // `current_id()`.
    list_->go_to_position(row);
    const int saved = call_editor(this, {header_.hsztipkod, QStringLiteral("ModRec"), list_->current_id().toInt()});
    after_save(saved);
    return saved >= 1;
}

bool qav_hal_telepules_list_window::delete_group()
{
    // The group's lines go with the current one, and no line is current afterwards.
    const bool gone = delete_currentrecord();
    // The position is reset only after a delete that took place and while the list still has its
    // header; a refused delete leaves the current line as it was.
    if (gone && !list_->header_gone()) {
        list_->set_current(0);
        show_current();
    }
    return gone;
}

void qav_hal_telepules_list_open(QWidget*, const QVariantList& args)
{
    shell::radiokornyezet env;
    shell::dolgozo worker;
    // Must come before the arguments are read: the default provider for a call without one is
    // taken from `env`.
    shell::load_form_environment(env, worker);
    // The list has no picking: every call is "Normal".
    const qav_element_call c = qav_element_call_of(env, args);
    // Held by another window: refused before the header question can write a header.
    if (db::alias_registry::instance().is_open(qav_hal_telepules_work_table)) {
        ui::message(QStringLiteral("Valami használja az '%1' munkaterületet, ezért újból nem tudom megnyitni.")
                            .arg(qav_hal_telepules_work_table)
                        + u'\n' + QStringLiteral("Ezért most nem folytatom."),
                    ui::msg_warning, QStringLiteral("Probléma"));
        return;
    }
    const auto header = qav_element_header_open(env, worker, qav_hal_telepules_words(c.category), qav_mode_normal, c.cegid,
                                                c.category);
    if (!header)
        return;
    // Built from the header rather than from the arguments; the element code follows from the
    // header's category.
    const QVariantList call{qav_mode_normal, header->cegid, header->hsztipkod, qav_hal_telepules_element(header->hsztipkod)};
    qav_list_show(new qav_hal_telepules_list_window(*header, call));
}

// --- the group editor

qav_hal_telepules_edit::qav_hal_telepules_edit(const QVariantList& args, QWidget* parent) : QDialog(parent)
{
    setObjectName(edit_form);
    setModal(true);
    // No close box: the close button asks first.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    logic_ = std::make_unique<qav_hal_telepules_edit_logic>(env, worker);
    // A negative answer from `open` marks the dialog as one not to be run. The constructor still
    // builds all its controls, so the caller has to ask `kileptetes()` before `exec()`.
    kileptetes_ = logic_->open(args.value(0).toString(), args.value(1).toString(), args.value(2).toInt()) < 0;
    setWindowTitle(logic_->caption());

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    cb_szolgaltatas_ = new QComboBox(this);
    cb_szolgaltatas_->setObjectName(QStringLiteral("cb_szolgaltatas"));
    // The order of the items matters: the service is set and read back by its position in this
    // box, not by the id stored with the item.
    for (const qav_area_service& s : logic_->services)
        cb_szolgaltatas_->addItem(s.szolgnev, s.id);
    top->addWidget(new QLabel(QStringLiteral("Szolgáltatástípus*:"), this));
    top->addWidget(cb_szolgaltatas_, 1);
    chk_orszagos_ = new QCheckBox(QStringLiteral("Országos szolgáltatás"), this);
    chk_orszagos_->setObjectName(QStringLiteral("chk_orszagos"));
    top->addWidget(chk_orszagos_);
    layout->addLayout(top);

    og_listamod_ = new QGroupBox(this);
    og_listamod_->setObjectName(QStringLiteral("og_listamod"));
    auto* modes = new QHBoxLayout(og_listamod_);
    opt_irszam_ = new QRadioButton(QStringLiteral("Település név/irányítószám alapú lista"), og_listamod_);
    opt_irszam_->setObjectName(QStringLiteral("opt_irszam"));
    opt_telcsop_ = new QRadioButton(QStringLiteral("Településcsoport alapú lista"), og_listamod_);
    opt_telcsop_->setObjectName(QStringLiteral("opt_telcsop"));
    modes_ = new QButtonGroup(this);
    // The buttons' ids are the enum's own values, so a clicked id can be cast straight back to
    // `qav_area_mode`, and `fill` can find the button for a mode.
    modes_->addButton(opt_irszam_, int(qav_area_mode::irszam));
    modes_->addButton(opt_telcsop_, int(qav_area_mode::telcsop));
    modes->addWidget(opt_irszam_);
    modes->addWidget(opt_telcsop_);
    modes->addStretch(1);
    layout->addWidget(og_listamod_);

    lst_irszam_ = entry_table(this, "lst_irszam", {QStringLiteral("Ir.szám"), QStringLiteral("Település"),
                                                   QStringLiteral("Településrész"), QStringLiteral("Megye"),
                                                   QStringLiteral("Régió"), QString()});
    layout->addWidget(lst_irszam_, 2);

    auto* groups = new QGridLayout();
    lb_telcsop_ = new QLabel(QStringLiteral("Település csoportok *:"), this);
    lst_telcsop_ = new QListWidget(this);
    lst_telcsop_->setObjectName(QStringLiteral("lst_telcsop"));
    lst_tagok_ = entry_table(this, "lst_tagok", {QStringLiteral("Ir.szám"), QStringLiteral("Település"),
                                                 QStringLiteral("Településrész"), QStringLiteral("Megye"),
                                                 QStringLiteral("Régió"), QString()});
    groups->addWidget(lb_telcsop_, 0, 0);
    groups->addWidget(lst_telcsop_, 1, 0);
    groups->addWidget(lst_tagok_, 1, 1);
    groups->setColumnStretch(1, 3);
    groups->setColumnStretch(0, 1);
    layout->addLayout(groups, 2);

    auto* lista = new QHBoxLayout();
    pb_lista_ = new QPushButton(QStringLiteral("Lista módosítása"), this);
    pb_lista_->setObjectName(QStringLiteral("pb_lista"));
    lista->addWidget(pb_lista_);
    lista->addStretch(1);
    layout->addLayout(lista);

    lb_tampont_ = new QLabel(QStringLiteral("Támpontok:"), this);
    lst_tampont_ = entry_table(this, "lst_tampont", {QStringLiteral("Posta neve"), QStringLiteral("Járat"),
                                                     QStringLiteral("Település"), QString()});
    pb_tampontlista_ = new QPushButton(QStringLiteral("Támpontlista módosítása"), this);
    pb_tampontlista_->setObjectName(QStringLiteral("pb_tampontlista"));
    layout->addWidget(lb_tampont_);
    layout->addWidget(lst_tampont_, 1);
    auto* tampont = new QHBoxLayout();
    tampont->addWidget(pb_tampontlista_);
    tampont->addStretch(1);
    layout->addLayout(tampont);

    // With the lists hidden the choices stay at the top and the buttons at the bottom.
    layout->addStretch(0);
    // In a dialog a push button is an auto-default one, and Enter could otherwise open a picker.
    for (QPushButton* b : {pb_lista_, pb_tampontlista_})
        b->setAutoDefault(false);
    const qav_save_row buttons = qav_make_save_row(this);
    pb_ment_ = buttons.save;
    QPushButton* pb_esc = buttons.close;
    layout->addLayout(buttons.row);

    // A picker gets the present ids, changes them in place and returns a result code; the window
    // passes both to the logic without judging them.
    pick_irszam = [this](QList<int>& ids) { return qav_irszam_list2_run(ids, this); };
    pick_telcsop = [this](QList<int>& ids) { return qav_telcsop_list_select_run(ids, this); };
    pick_tampont = [this](QList<int>& ids) { return qav_hal_tampont_list_select_run(ids, this); };
    // `idClicked` comes from a user's click, not from `setChecked`, so `fill` can set the mode's
    // button without coming back here.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) {
        logic_->set_list_mode(qav_area_mode(id));
        show_controls();
    });
    // `toggled` is also sent when the code changes the box, which is why `fill` blocks its
    // signals.
    connect(chk_orszagos_, &QCheckBox::toggled, this, [this](bool on) {
        logic_->orszagos = on;
        show_controls();
    });
    connect(lst_telcsop_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { show_members(lst_telcsop_->row(item)); });
    connect(pb_lista_, &QPushButton::clicked, this, [this] { lista_modositasa(); });
    connect(pb_tampontlista_, &QPushButton::clicked, this, [this] { tampontlista_modositasa(); });
    connect(pb_ment_, &QPushButton::clicked, this, [this] { save(); });
    // Goes through `reject`, as Escape does, so both ask the same question.
    connect(pb_esc, &QPushButton::clicked, this, &qav_hal_telepules_edit::reject);

    fill();
    // The lists and the close button are left enabled, so a read-only group can still be looked
    // through and its settlement groups clicked for their members.
    if (logic_->read_only())
        for (QWidget* w : std::initializer_list<QWidget*>{cb_szolgaltatas_, og_listamod_, chk_orszagos_, pb_lista_,
                                                          pb_tampontlista_, pb_ment_})
            w->setEnabled(false);
    resize(900, 640);
    cb_szolgaltatas_->setFocus();
}

// Redraws the controls from the logic. A service chosen in the box but not yet read back is
// overwritten here, so the actions that end in this call start with `read_controls`.
void qav_hal_telepules_edit::fill()
{
    // Blocked until the end of the method: otherwise a change of the tick would write to the logic
    // and rearrange the controls while they are half filled. `show_controls` is called once at the
    // end instead.
    QSignalBlocker block_check(chk_orszagos_);
    // Services count from 1 and the box from 0: service 3 selects index 2, and service 0 gives -1,
    // an empty choice.
    cb_szolgaltatas_->setCurrentIndex(logic_->service - 1);
    chk_orszagos_->setChecked(logic_->orszagos);
    // A mode without a button of its own gives null here, and the radio buttons stay as they are.
    if (QAbstractButton* b = modes_->button(int(logic_->list_mode())))
        b->setChecked(true);
    fill_rows(lst_irszam_, irszam_rows(logic_->irszamok));
    lst_telcsop_->clear();
    for (const qav_area_telcsop& t : logic_->telcsoportok)
        lst_telcsop_->addItem(t.telcsopnev);
    QList<QStringList> rows;
    for (const qav_area_tampont& t : logic_->tampontok)
        rows << QStringList{t.hely_neve, t.jaratszam, t.varos, t.id > 0 ? QString::number(t.id) : QString()};
    fill_rows(lst_tampont_, rows);
    // `lst_tagok_` is only resized here; its rows come from `show_members` and are not refilled.
    for (QTableWidget* t : {lst_irszam_, lst_tagok_, lst_tampont_}) {
        t->resizeColumnsToContents();
        // The id column is a few pixels wide.
        t->setColumnWidth(t->columnCount() - 1, 4);
        // Stops before the id column, which would otherwise be widened again. The others get at
        // least 110 pixels: a width of 80 becomes 110, one of 150 stays.
        for (int c = 0; c + 1 < t->columnCount(); ++c)
            t->setColumnWidth(c, std::max(t->columnWidth(c), 110));
    }
    show_controls();
}

// Decides from category, nationwide flag and list mode what can be seen, so it has to run after a
// change of any of them. For example, category "3" with the flag set hides the mode box, both
// kinds of list, the change button and the "Támpontok" part; clearing the flag brings back the
// mode box and the list of the mode in force.
void qav_hal_telepules_edit::show_controls()
{
    const QString cat = logic_->category();
    const bool nationwide = logic_->orszagos;
    const qav_area_mode mode = logic_->list_mode();
    chk_orszagos_->setVisible(cat == u"3");
    for (QWidget* w : std::initializer_list<QWidget*>{lb_tampont_, lst_tampont_, pb_tampontlista_})
        w->setVisible(cat == u"1");
    og_listamod_->setVisible(!nationwide);
    lst_irszam_->setVisible(!nationwide && mode == qav_area_mode::irszam);
    const bool groups = !nationwide && mode == qav_area_mode::telcsop;
    lb_telcsop_->setVisible(groups);
    lst_telcsop_->setVisible(groups);
    // The member table takes no room until it has rows; `show_members` overrides this after a
    // click.
    lst_tagok_->setVisible(groups && lst_tagok_->rowCount() > 0);
    pb_lista_->setVisible(!nationwide && mode != qav_area_mode::none);
}

// Only the service needs reading, as the flag and the mode reach the logic through their signals.
// An empty choice, index -1, gives service 0, the reverse of what `fill` does.
void qav_hal_telepules_edit::read_controls()
{
    logic_->service = cb_szolgaltatas_->currentIndex() + 1;
}

// Asks the logic for the group's members by name; a row outside the list asks with an empty name.
void qav_hal_telepules_edit::show_members(int row)
{
    const QString name = row >= 0 && row < logic_->telcsoportok.size() ? logic_->telcsoportok[row].telcsopnev : QString();
    const auto members = logic_->members_of(name);
    // The list stays empty, and says why.
    if (!members)
        ui::message(members.error(), ui::msg_warning, QStringLiteral("Gond"));
    // On an error the table is filled with no rows, so the members of the group clicked before do
    // not stay beside the new one.
    fill_rows(lst_tagok_, irszam_rows(members ? *members : QList<qav_area_irszam>()));
    lst_tagok_->resizeColumnsToContents();
    lst_tagok_->setColumnWidth(lst_tagok_->columnCount() - 1, 4);
    show_controls();
    // Must follow `show_controls`, which hides a member table without rows: after a click it is
    // shown even when empty, as long as the group list itself is in use.
    lst_tagok_->setVisible(!logic_->orszagos && logic_->list_mode() == qav_area_mode::telcsop);
}

// Works on the list of the mode in force: the logic gives the present ids, the picker changes them
// and the logic takes them over together with the picker's result. With no mode chosen it only
// redraws.
void qav_hal_telepules_edit::lista_modositasa()
{
    read_controls();
    if (logic_->list_mode() == qav_area_mode::irszam) {
        QList<int> ids = logic_->irszam_ids();
        const int r = pick_irszam(ids);
        logic_->take_irszam(r, ids);
    } else if (logic_->list_mode() == qav_area_mode::telcsop) {
        QList<int> ids = logic_->telcsop_ids();
        const int r = pick_telcsop(ids);
        logic_->take_telcsop(r, ids);
        // The members shown may belong to a group that is no longer in the list, so the table is
        // emptied until the next click.
        lst_tagok_->setRowCount(0);
    }
    fill();
}

// The same round trip as for the main list, but independent of the list mode.
void qav_hal_telepules_edit::tampontlista_modositasa()
{
    read_controls();
    QList<int> ids = logic_->tampont_ids();
    const int r = pick_tampont(ids);
    logic_->take_tampont(r, ids);
    fill();
}

// The logic checks and stores; the window follows its answer. It either closes, or stays open,
// redrawn, with the focus on the control the logic points to. The return value tells whether
// something was saved, not whether the window closed.
bool qav_hal_telepules_edit::save()
{
    read_controls();
    const auto answer = logic_->adatmentes();
    if (answer.close) {
        // Closing through `accept` bypasses `reject`, so no question about unsaved data follows a
        // save.
        QDialog::accept();
        return answer.saved;
    }
    // Comes before the focus is set, because it can show or hide the very control that is to get
    // it.
    fill();
    switch (answer.to) {
    case qav_hal_telepules_edit_logic::focus::service: cb_szolgaltatas_->setFocus(); break;
    case qav_hal_telepules_edit_logic::focus::mode: opt_irszam_->setFocus(); break;
    case qav_hal_telepules_edit_logic::focus::irszam: lst_irszam_->setFocus(); break;
    case qav_hal_telepules_edit_logic::focus::telcsop: lst_telcsop_->setFocus(); break;
    case qav_hal_telepules_edit_logic::focus::none: break;
    }
    return answer.saved;
}

void qav_hal_telepules_edit::reject()
{
    // A dialog marked not to run closes without the question. Otherwise any answer but yes leaves
    // it open with its data untouched.
    if (!kileptetes_) {
        ui::clear_status();
        if (ui::message(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?") + str_crlf, ui::msg_question,
                        QStringLiteral("Megerősítés"))
            != ui::id_yes)
            return;
    }
    QDialog::reject();
}

// --- registry

void register_hal_telepules_forms()
{
    auto& registry = shell::form_registry::instance();
    // The list is not modal and has nothing to hand back, so the answer is 0 whether or not a
    // window was shown.
    registry.add_call(QStringLiteral("qav_hal_telepules_list"), [](QWidget* parent, const QVariantList& args) {
        qav_hal_telepules_list_open(parent, args);
        return QVariant(0);
    });
    // The dialog lives only for this call, and its answer is read after `exec()` returns and
    // before it is destroyed. The 0 given when it must not run looks to the list like a group not
    // saved.
    registry.add_call(edit_form, [](QWidget* parent, const QVariantList& args) {
        qav_hal_telepules_edit w(args, parent);
        if (w.kileptetes())
            return QVariant(0);
        w.exec();
        return QVariant(w.win_return());
    });
}

}  // namespace qaltin::postal
