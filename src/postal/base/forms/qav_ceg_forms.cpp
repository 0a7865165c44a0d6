/*
 * Shows the window that edits one provider company and the dialog that chooses the default one,
 * and registers them by name together with the company list. The windows only move values between
 * widgets and a logic object, which loads, checks and saves. Each constructor opens its logic and
 * notes a refusal in kileptetes_, which callers must test before showing the window. After that a
 * save or a choice is either accepted, which closes the window, or refused, which leaves it open
 * with the focus where the logic or the dialog puts it.
 */
#include "postal/base/forms/qav_ceg_forms.h"

#include "postal/base/forms/qav_form_buttons.h"
#include "postal/base/forms/qav_list_window.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/message.h"
#include "platform/ui/form_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

// The name's width in the company table.
constexpr int cegnev_width = 250;

// The selection waits for the next turn of the event loop, because the mouse click that brings the
// focus would place the cursor afterwards and undo it. With the box as context the call is dropped
// if the box is destroyed first.
void select_on_entry(QLineEdit* box)
{
    QTimer::singleShot(0, box, [box] { box->selectAll(); });
}

}  // namespace

// --- edit window

qav_ceg_edit::qav_ceg_edit(int id, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_ceg_edit"));
    setModal(true);
    // No close box: the window is left through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Szolgáltató adatainak szerkesztése"));
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    logic_ = std::make_unique<qav_ceg_edit_logic>(env, worker);
    // The logic is opened before any widget exists, since the caption and the field values come
    // from it. A refusal does not stop the construction here: the widgets are still made, so the
    // member pointers are valid in either case.
    kileptetes_ = !logic_->open(id);
    if (!logic_->caption().isEmpty())
        setWindowTitle(logic_->caption());

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    tb_cegnev_ = new QLineEdit(this);
    tb_cegnev_->setObjectName(QStringLiteral("tb_cegnev"));
    tb_cegnev_->setMaxLength(cegnev_width);
    tb_cegnev_->setMinimumWidth(420);
    tb_cegnev_->installEventFilter(this);
    tb_quva_cegid_ = new QLineEdit(this);
    tb_quva_cegid_->setObjectName(QStringLiteral("tb_quva_cegid"));
    tb_quva_cegid_->setMaxLength(10);
    // The pattern also lets an empty box through, which take_input() reads as 0. Ten digits can go
    // beyond 32 bits (9999999999), so the value is read with toLongLong().
    tb_quva_cegid_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), tb_quva_cegid_));
    tb_quva_cegid_->setMaximumWidth(140);
    tb_quva_cegid_->installEventFilter(this);
    auto* name_label = new QLabel(QStringLiteral("Szolgáltató neve vagy szolgáltató cégjegyzék szerinti rövid neve *:"), this);
    name_label->setWordWrap(true);
    form->addRow(name_label, tb_cegnev_);
    form->addRow(new QLabel(QStringLiteral("QUVA szerinti azonosító *:"), this), tb_quva_cegid_);
    layout->addLayout(form);

    auto* frame = new QGroupBox(QStringLiteral("  Cég szolgáltatásainak kategóriái *  "), this);
    auto* boxes = new QVBoxLayout(frame);
    // One index serves three things: these object names, the captions of qav_categories() and the
    // record's jel flags. Reordering one means reordering all of them.
    const char* names[3] = {"cb_jel_epsz", "cb_jel_epszh", "cb_jel_epsznh"};
    for (int i = 0; i < 3; ++i) {
        cb_jel_[i] = new QCheckBox(qav_categories()[i].caption, frame);
        cb_jel_[i]->setObjectName(QLatin1String(names[i]));
        boxes->addWidget(cb_jel_[i]);
    }
    layout->addWidget(frame);

    auto* buttons = new QHBoxLayout();
    pb_ok_ = new QPushButton(QStringLiteral("Mentés"), this);
    pb_ok_->setObjectName(QStringLiteral("pb_ok"));
    pb_ok_->setToolTip(QStringLiteral("Mentés"));
    pb_saveselect_ = new QPushButton(QStringLiteral("Mentés + Kijelölés"), this);
    pb_saveselect_->setObjectName(QStringLiteral("pb_saveselect"));
    pb_saveselect_->setToolTip(
        QStringLiteral("Mentés és a cég kijelölése hálózati adatok rögzítéséhet, megtekintéséhez"));
    auto* pb_esc = qav_close_button(this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text box
    // would then press one and save.
    for (QPushButton* b : {pb_ok_, pb_saveselect_})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(pb_ok_);
    buttons->addWidget(pb_saveselect_);
    buttons->addWidget(pb_esc);
    layout->addLayout(buttons);
    connect(pb_ok_, &QPushButton::clicked, this, [this] { save(false); });
    connect(pb_saveselect_, &QPushButton::clicked, this, [this] { save(true); });
    connect(pb_esc, &QPushButton::clicked, this, &qav_ceg_edit::reject);

    // After a refused open there is no record to show; the fields stay empty and the caller
    // discards the window.
    if (kileptetes_)
        return;
    const qav_ceg_record& r = logic_->oceg;
    tb_cegnev_->setText(r.cegnev);
    tb_quva_cegid_->setText(r.quva_cegid > 0 ? QString::number(r.quva_cegid) : QStringLiteral("0"));
    for (int i = 0; i < 3; ++i)
        cb_jel_[i]->setChecked(r.jel[i] != 0);
    pb_saveselect_->setVisible(logic_->offers_select());
    // A read-only record can be looked at but not saved: the fields and both save buttons are
    // disabled, and the close button remains usable.
    if (logic_->read_only()) {
        for (QWidget* w : std::initializer_list<QWidget*>{tb_cegnev_, tb_quva_cegid_, cb_jel_[0], cb_jel_[1], cb_jel_[2]})
            w->setEnabled(false);
        pb_ok_->setEnabled(false);
        pb_saveselect_->setEnabled(false);
    }
    // Comes last so that the size fits the caption texts and the save-and-select button, which may
    // just have been hidden.
    adjustSize();
}

// Watches the two text boxes: entering one selects its text, leaving one has the logic check it.
// The check only puts a message in the status line; the focus may still move on, and the binding
// check is the one made when saving. The event is passed to the base class, so the boxes behave as
// usual.
bool qav_ceg_edit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == tb_cegnev_ || watched == tb_quva_cegid_)) {
        select_on_entry(static_cast<QLineEdit*>(watched));
    } else if (event->type() == QEvent::FocusOut) {
        QString why;
        if (watched == tb_cegnev_)
            why = qav_ceg_edit_logic::name_left(tb_cegnev_->text());
        else if (watched == tb_quva_cegid_)
            why = qav_ceg_edit_logic::authority_id_left(tb_quva_cegid_->text().toLongLong());
        if (!why.isEmpty())
            ui::status(why, 2000, true);
    }
    return QDialog::eventFilter(watched, event);
}

// Copies the fields into the logic's own record, which adatmentes() then works on. The copy
// happens before the checks, so after a refused save the record holds what was typed, not what was
// loaded.
void qav_ceg_edit::take_input()
{
    qav_ceg_record& r = logic_->oceg;
    r.cegnev = tb_cegnev_->text();
    r.quva_cegid = tb_quva_cegid_->text().toLongLong();
    for (int i = 0; i < 3; ++i)
        r.jel[i] = cb_jel_[i]->isChecked() ? 1 : 0;
}

// The order matters: the input is taken, the logic checks and stores it, and only a successful
// save closes the logic and ends the dialog. On refusal the window stays open, and the answer's
// focus value is mapped to the widget to correct; for the categories that is the first or the
// third check box.
bool qav_ceg_edit::save(bool select)
{
    take_input();
    const auto answer = logic_->adatmentes(select);
    if (answer.saved) {
        logic_->close();
        QDialog::accept();
        return true;
    }
    switch (answer.to) {
    case qav_ceg_edit_logic::focus::name: tb_cegnev_->setFocus(); break;
    case qav_ceg_edit_logic::focus::authority_id: tb_quva_cegid_->setFocus(); break;
    case qav_ceg_edit_logic::focus::first_category: cb_jel_[0]->setFocus(); break;
    case qav_ceg_edit_logic::focus::third_category: cb_jel_[2]->setFocus(); break;
    case qav_ceg_edit_logic::focus::none: break;
    }
    return false;
}

// The close button and the Esc key both arrive here. A window that was refused at opening has
// nothing to lose and ends without a question; otherwise any answer but yes keeps it open. The
// logic is closed only once leaving is certain. The base class is named explicitly because a plain
// reject() would call this method again.
void qav_ceg_edit::reject()
{
    if (kileptetes_) {
        logic_->close();
        QDialog::reject();
        return;
    }
    ui::clear_status();
    if (ui::message(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?"), ui::msg_question,
                    QStringLiteral("Megerősítés"))
        != ui::id_yes)
        return;
    logic_->close();
    QDialog::reject();
}

// The result is read from the logic, not from exec(), which only tells how the dialog ended. The
// window is a local object, so its logic still exists when win_return() is called.
int qav_ceg_edit_run(int id, QWidget* parent)
{
    qav_ceg_edit w(id, parent);
    if (w.kileptetes())
        return 0;
    w.exec();
    return w.win_return();
}

// --- default-provider dialog

qav_defszolgceg_kijelol::qav_defszolgceg_kijelol(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qav_defszolgceg_kijelol"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Kijelölés"));
    // The logic receives the address of the application's own environment, not of a copy, so the
    // context has to outlive the dialog. Without a current context it gets null.
    auto* ctx = shell::app_context::current();
    logic_ = std::make_unique<qav_defszolgceg_logic>(ctx ? &ctx->radioenv : nullptr);
    kileptetes_ = !logic_->open();
    if (!logic_->caption().isEmpty())
        setWindowTitle(logic_->caption());

    auto* layout = new QVBoxLayout(this);
    auto* info = new QLabel(QStringLiteral("Jelölje ki, hogy melyik postai szolgáltató cég adatait szeretné megtekinteni, "
                                           "szerkeszteni. ")
                                + u'\n' + QStringLiteral("   (Ez a beállítás egy újabb kijelölésig érvényes lesz.)"),
                            this);
    info->setWordWrap(true);
    layout->addWidget(info);
    co_ceg_ = new QComboBox(this);
    co_ceg_->setObjectName(QStringLiteral("co_ceg"));
    co_ceg_->setEditable(false);
    co_ceg_->setMaxVisibleItems(15);
    // The rows follow the order of aceglist(), and kijeloles() relies on that: the combo's row
    // number is used directly as an index into the list. Sorting or filtering the model alone
    // would select the wrong company.
    auto* items = new QStandardItemModel(0, 2, co_ceg_);
    for (const auto& [name, id] : logic_->aceglist())
        items->appendRow({new QStandardItem(name), new QStandardItem(QString::number(id))});
    auto* view = new QTableView(co_ceg_);
    co_ceg_->setModel(items);
    // The view takes over the combo's model here; the column widths below can be set only after
    // that, when the columns exist.
    co_ceg_->setView(view);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->setColumnWidth(0, 350);
    view->setColumnWidth(1, 10);
    view->setMinimumWidth(380);
    co_ceg_->setMinimumWidth(380);
    // A combo box selects its first row when it is given a model. Clearing that keeps the first
    // company from looking like the current default; the loop then selects the stored choice if it
    // is above 0 and in the list.
    co_ceg_->setCurrentIndex(-1);
    for (int i = 0; i < logic_->aceglist().size(); ++i)
        if (logic_->aceglist()[i].second == logic_->initial_choice() && logic_->initial_choice() > 0)
            co_ceg_->setCurrentIndex(i);
    layout->addWidget(co_ceg_);
    auto* buttons = new QHBoxLayout();
    auto* pb_kijeloles = new QPushButton(QStringLiteral("Kijelölés"), this);
    pb_kijeloles->setObjectName(QStringLiteral("pb_kijeloles"));
    pb_kijeloles->setToolTip(QStringLiteral("Cég kijelölése és az ablak bezárása."));
    auto* pb_esc = qav_close_button(this, QStringLiteral("Ablak bezárása mentés nélkül."));
    pb_kijeloles->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(pb_kijeloles);
    buttons->addWidget(pb_esc);
    layout->addLayout(buttons);
    connect(pb_kijeloles, &QPushButton::clicked, this, [this] { kijeloles(); });
    connect(pb_esc, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
}

qav_defszolgceg_kijelol::~qav_defszolgceg_kijelol()
{
    // Covers a dialog deleted without done() having run, such as one refused at opening. For a
    // dialog that ended normally this is the second close() of the same logic, so close() has to
    // bear repeated calls.
    logic_->close(qav_wizard_open());
}

bool qav_defszolgceg_kijelol::kijeloles()
{
    const int at = co_ceg_->currentIndex();
    // With nothing selected the index is -1 and the logic is asked with id 0; it decides whether
    // that is accepted.
    const int id = at >= 0 && at < logic_->aceglist().size() ? logic_->aceglist()[at].second : 0;
    if (!logic_->kijeloles(id)) {
        co_ceg_->setFocus();
        return false;
    }
    accept();
    return true;
}

// Accepting, rejecting and the title bar's close box all end in done(), so the logic is closed
// here once for every way out instead of in each handler.
void qav_defszolgceg_kijelol::done(int r)
{
    logic_->close(qav_wizard_open());
    QDialog::done(r);
}

void register_ceg_forms()
{
    auto& registry = shell::form_registry::instance();
    registry.add(QStringLiteral("qav_ceg_list"),
                 [](QWidget*, const QVariantList& args) { qav_list_show(qav_ceg_list_def(), args); });
    registry.add_call(QStringLiteral("qav_ceg_edit"), [](QWidget* parent, const QVariantList& args) {
        // Called without arguments the edit window opens with id 0, that is, for a new company.
        // The caller gets the result of qav_ceg_edit_run() back as a variant.
        return QVariant(qav_ceg_edit_run(args.isEmpty() ? 0 : args.first().toInt(), parent));
    });
    registry.add(QStringLiteral("qav_defszolgceg_kijelol"), [](QWidget*, const QVariantList&) {
        // Created on the heap because the non-modal path returns while the window is still in use.
        // The refused and the modal paths delete it themselves; after show_form() this function no
        // longer touches it.
        auto* w = new qav_defszolgceg_kijelol();
        if (w->kileptetes()) {
            delete w;
            return;
        }
        // Modal from the menu; the wizard keeps it beside itself.
        if (shell::form_registry::modal_requested()) {
            w->exec();
            delete w;
            return;
        }
        ui::show_form(w);
    });
}

}  // namespace qaltin::postal
