/*
 * Implements the settlement group list, the group's edit window and the settlement-part editor,
 * and registers all three by name. The edit window leaves saving and closing to the shared member
 * group window and supplies the captions, the pick list and the table contents, which fill()
 * copies from the logic's alist. The settlement-part editor builds its own form, hands the typed
 * text to its logic on save and asks before it is left unsaved. The registered callbacks unpack
 * the arguments and run the windows; an editor that refuses to open answers 0.
 */
#include "postal/base/forms/qav_telcsop_forms.h"

#include "postal/base/forms/qav_form_buttons.h"
#include "postal/base/forms/qav_picklist_window.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/message.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

// True only for a yes; with any other answer the caller leaves its window open.
bool close_without_saving()
{
    ui::clear_status();
    return ui::message(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?"), ui::msg_question,
                       QStringLiteral("Megerősítés"))
           == ui::id_yes;
}

// The changes are made on a local copy, so the definition that other callers get from
// qav_telcsopdef_list_def keeps its own settings.
qav_list_def telcsopdef_def()
{
    qav_list_def d = qav_telcsopdef_list_def();
    d.searchable = false;
    d.sortable = false;
    return d;
}

}  // namespace

// --- list

qav_telcsopdef_list_window::qav_telcsopdef_list_window(int cegid, const QString& cegnev, QWidget* parent)
    : qav_list_window(telcsopdef_def(), {qav_mode_normal, cegid}, parent)
{
    // The groups are chosen by cegid, passed to the base after the mode; cegnev is used only for
    // the row shown here.
    qav_provider_row(this, cegnev);
    lb_tabla_sorrend_->hide();
}

void qav_telcsopdef_list_run(int cegid, QWidget* parent)
{
    qav_provider_list_run<qav_telcsopdef_list_window>(cegid, parent, &qav_telcsopdef_provider);
}

// --- edit window

qav_telcsopdef_edit::qav_telcsopdef_edit(const QString& mode, int id, QWidget* parent)
    : qav_member_group_window(&logic_of<qav_telcsopdef_edit_logic>, mode, id,
                              {QStringLiteral("qav_telcsopdef_edit"), QStringLiteral("Településcsoport adatainak szerkesztése"),
                               QStringLiteral("tb_telcsopnev"), 50, QStringLiteral("Csoport neve :"), QStringLiteral("lst_irszam"),
                               {QStringLiteral("Település"), QStringLiteral("Ir.szám"), QStringLiteral("Megye"), QString()},
                               false, QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?"),
                               &qav_telcsopdef_edit_logic::name_left},
                              parent)
{
    // The pick list is opened with this window as its parent and changes ids in place; its return
    // value goes back to the caller of pick unchanged.
    pick = [this](QList<int>& ids) { return qav_irszam_list2_run(ids, this); };
    // A virtual call in the base constructor would not reach this class's override, so the first
    // filling has to be done here.
    fill();
    resize(520, 480);
}

// Rewrites the whole table from the logic's rows. A smaller row count drops the surplus lines and
// setItem deletes the item it replaces, so it can be called again after each change of the
// members.
void qav_telcsopdef_edit::fill()
{
    const auto& rows = logic().alist;
    lst_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const qav_telcsop_member& m = rows[i];
        // The order must match the headers given in the constructor. A postcode id of 0 or less is
        // shown as an empty cell, 417 as "417".
        const QStringList texts = {m.varos, m.irszam, m.megyenev, m.irszamid > 0 ? QString::number(m.irszamid) : QString()};
        for (int c = 0; c < texts.size(); ++c)
            lst_->setItem(i, c, new QTableWidgetItem(texts[c]));
    }
    lst_->resizeColumnsToContents();
    lst_->horizontalHeader()->setStretchLastSection(false);
    // Runs after the fitting to contents, which would otherwise undo it. The settlement column is
    // at least 220 wide: a fitted 150 becomes 220, a fitted 300 stays.
    lst_->setColumnWidth(0, std::max(lst_->columnWidth(0), 220));
    lst_->setColumnWidth(3, 40);
}

int qav_telcsopdef_edit_run(const QString& mode, int id, QWidget* parent)
{
    return qav_member_group_run<qav_telcsopdef_edit>(mode, id, parent);
}

// --- settlement-part editor

qav_hal_telepules_varosresz_edit::qav_hal_telepules_varosresz_edit(const QString& mode, int id, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("qav_hal_telepules_varosresz_edit"));
    setModal(true);
    // With only the title hint there is no close box. The window is left by saving, by the close
    // button or by Esc, and the last two run reject().
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Település rész szerkesztése"));
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    logic_ = std::make_unique<qav_hal_telepules_varosresz_logic>(env, worker);
    // A failed open does not stop the construction: the widgets are still built. The caller has to
    // test kileptetes() before exec.
    kileptetes_ = !logic_->open(mode, id);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    auto* tb_irszam = new QLineEdit(logic_->irszam, this);
    tb_irszam->setObjectName(QStringLiteral("tb_irszam"));
    // Postcode and settlement are for reading only; the settlement part, up to 30 characters, is
    // the one field that save() takes back.
    tb_irszam->setReadOnly(true);
    auto* tb_varos = new QLineEdit(logic_->varos, this);
    tb_varos->setObjectName(QStringLiteral("tb_varos"));
    tb_varos->setReadOnly(true);
    tb_varosresz_ = new QLineEdit(logic_->varosresz, this);
    tb_varosresz_->setObjectName(QStringLiteral("tb_varosresz"));
    tb_varosresz_->setMaxLength(30);
    form->addRow(new QLabel(QStringLiteral("Irányítószám *:"), this), tb_irszam);
    form->addRow(new QLabel(QStringLiteral("Település *:"), this), tb_varos);
    form->addRow(new QLabel(QStringLiteral("Település rész :"), this), tb_varosresz_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout();
    auto* pb_ok = new QPushButton(QStringLiteral("Mentés"), this);
    pb_ok->setObjectName(QStringLiteral("pb_ok"));
    pb_ok->setToolTip(QStringLiteral("Mentés, majd az ablak bezárása."));
    pb_ok->setAutoDefault(false);
    auto* pb_esc = qav_close_button(this, QStringLiteral("Ablak bezárása mentés nélkül."));
    buttons->addStretch(1);
    buttons->addWidget(pb_ok);
    buttons->addWidget(pb_esc);
    layout->addLayout(buttons);
    connect(pb_ok, &QPushButton::clicked, this, [this] { save(); });
    connect(pb_esc, &QPushButton::clicked, this, &qav_hal_telepules_varosresz_edit::reject);
    tb_varos->setMinimumWidth(300);
    adjustSize();
}

// The logic saves its own field, so the box's text is copied there first. If the save fails the
// window stays open with the typed text. After a successful save it closes, and the answer tells
// whether the logic holds an id above 0.
bool qav_hal_telepules_varosresz_edit::save()
{
    logic_->varosresz = tb_varosresz_->text();
    if (!logic_->save())
        return false;
    QDialog::accept();
    return logic_->win_return() > 0;
}

// A window whose logic did not open has nothing to lose and closes without the question. Otherwise
// anything but a yes keeps it open.
void qav_hal_telepules_varosresz_edit::reject()
{
    if (!kileptetes_ && !close_without_saving())
        return;
    QDialog::reject();
}

// --- registry

void register_telcsop_forms()
{
    auto& registry = shell::form_registry::instance();
    // The menu and the wizard give the mode and the default provider's id; the provider
    // always comes from the environment.
    registry.add(QStringLiteral("qav_telcsopdef_list"), [](QWidget* parent, const QVariantList&) {
        // The environment is loaded at each opening, not at registration, so a default provider
        // changed meanwhile is used the next time.
        shell::radiokornyezet env;
        shell::dolgozo worker;
        shell::load_form_environment(env, worker);
        qav_telcsopdef_list_run(env.qav_defszolgaltatocegid, parent);
    });
    // ("NewRec", provider) or ("ModRec", group); the list gives a group id alone, 0 for a new
    // group of the default provider.
    registry.add_call(QStringLiteral("qav_telcsopdef_edit"), [](QWidget* parent, const QVariantList& args) {
        // The type of the first argument decides: a string is the mode and the second value its
        // id, so ("ModRec", 45) edits group 45. A missing second value counts as 0.
        if (!args.isEmpty() && args.first().typeId() == QMetaType::QString)
            return QVariant(qav_telcsopdef_edit_run(args.first().toString(), args.value(1).toInt(), parent));
        // A bare number is a group id: 45 opens "ModRec" for group 45. With 0 or no argument the
        // code goes on to "NewRec", where the id passed is the provider's and not a group's.
        const int id = args.value(0).toInt();
        if (id > 0)
            return QVariant(qav_telcsopdef_edit_run(QStringLiteral("ModRec"), id, parent));
        shell::radiokornyezet env;
        shell::dolgozo worker;
        shell::load_form_environment(env, worker);
        return QVariant(qav_telcsopdef_edit_run(QStringLiteral("NewRec"), env.qav_defszolgaltatocegid, parent));
    });
    registry.add_call(QStringLiteral("qav_hal_telepules_varosresz_edit"), [](QWidget* parent, const QVariantList& args) {
        // value() gives an empty mode and id 0 for missing arguments, so a short list does not
        // fail here; the logic's open() decides.
        qav_hal_telepules_varosresz_edit w(args.value(0).toString(), args.value(1).toInt(), parent);
        if (w.kileptetes())
            return QVariant(0);
        w.exec();
        return QVariant(w.win_return());
    });
}

}  // namespace qaltin::postal
