/*
 * Builds the windows for notices of a temporary closure: the editor, two small dialogs it opens
 * while adding an element, and the list of notices. The editor window owns a logic object that
 * holds the record, the element lists and the opening periods. Controls write their edits into it,
 * and after a change the window reloads its grids and asks it again what to show. Opening can be
 * refused, so a caller tests `kileptetes()` before `exec()`. The logic is closed once, in `done()`
 * or else in the destructor. The forms are reached by name through the form registry.
 */
#include "postal/notices/forms/qav_hal_tajekoztatas_forms.h"

#include "postal/base/forms/qav_form_buttons.h"
#include "postal/base/forms/qav_irszam_forms.h"
#include "postal/base/forms/qav_list_window.h"
#include "postal/base/forms/qav_timedef_form.h"
#include "postal/edit/forms/qav_element_edit_window.h"
#include "postal/lists/forms/qav_element_list_forms.h"
#include "postal/mobile/qav_mobilposta_edit.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"
#include "platform/ui/window_teardown.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace qaltin::postal {

namespace {

// A date box whose lowest date stands for an empty date.
const QDate no_date(1900, 1, 1);



// Answers -1 when no row is current. The delete handlers pass that on unchanged, so the logic has
// to cope with a place outside its list.
int current_row(const QTableView* g)
{
    return g->currentIndex().isValid() ? g->currentIndex().row() : -1;
}


// "OK" and the close button, right-aligned.
qav_save_row ok_row(QWidget* parent)
{
    // Reuses the shared save row and only changes its wording; the tooltip is emptied because the
    // one set there belongs to a save button.
    qav_save_row r = qav_make_save_row(parent, "pb_ok");
    r.save->setText(QStringLiteral("OK"));
    r.save->setToolTip(QString());
    return r;
}

// A `QDateEdit` cannot be empty, so 1900.01.01 plays that part. The special text is a single blank
// rather than an empty string, because an empty one switches the feature off and the box would
// show the 1900 date.
QDateEdit* date_box(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy.MM.dd."));
    d->setMinimumDate(no_date);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("2026.12.27.")) + 48);
    return d;
}

// In the mask a `0` is an optional digit, so a half-filled box still counts as acceptable input
// and `editingFinished` is emitted for it. With the mask character for required digits the signal
// would be held back and the time check on leaving would not run.
QLineEdit* time_box(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    // Digits or blanks: a blank hour or minute counts as 0 when the box is left.
    b->setInputMask(QStringLiteral("00:00"));
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 24);
    return b;
}

// --- the element-type picker

class elemtipus_dialog : public QDialog {
public:
    // The title bar has no close button, so the dialog is left by "OK", the close button or Esc.
    // Only an accepted "OK" fills `chosen_`.
    elemtipus_dialog(const QString& side, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("qav_hal_tajekoztatas_get_elemtipus"));
        setWindowTitle(QStringLiteral("Elem típusának kiválasztása"));
        setModal(true);
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral(" Kérem válassza ki a hálózati elem típusát : "), this));
        types_ = new QComboBox(this);
        types_->setObjectName(QStringLiteral("cb_elemtipus"));
        types_->setMaxVisibleItems(6);
        // The caption is what the user sees; the table name travels as item data and is what the
        // dialog answers.
        for (const qav_notice_type& t : qav_elemtipus_choices(side))
            types_->addItem(t.picker_caption, t.table);
        // Nothing is preselected. "OK" without a choice therefore hands an empty string to
        // `qav_elemtipus_ok`, since the current data is then an invalid variant.
        types_->setCurrentIndex(-1);
        layout->addWidget(types_);
        auto [row, ok, close] = ok_row(this);
        layout->addLayout(row);
        // The dialog closes only when the check gives a value back; otherwise it stays open for
        // another choice.
        connect(ok, &QPushButton::clicked, this, [this] {
            if (auto chosen = qav_elemtipus_ok(types_->currentData().toString())) {
                chosen_ = *chosen;
                accept();
            }
        });
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
    }
    // Read by `qav_hal_tajekoztatas_get_elemtipus_run` after the dialog has closed but before it
    // is destroyed.
    QString chosen_;

private:
    QComboBox* types_ = nullptr;
};

// --- the other-address dialog

class egyebcim_dialog : public QDialog {
public:
    // The dialog works on the editor it is given, which must outlive it. The postcode and
    // settlement are read-only here and change through the postcode list alone, while the street
    // is typed.
    egyebcim_dialog(qav_hal_tajekoztatas_edit& editor, QWidget* parent) : QDialog(parent), logic_(editor)
    {
        setObjectName(QStringLiteral("qav_hal_tajekoztatas_get_egyebcim"));
        setWindowTitle(QStringLiteral("Egyéb helyettesítő adatainak szerkesztése"));
        setModal(true);
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        // Must come before the widgets are built: the street box below takes its first text from
        // the logic.
        logic_.open();
        auto* layout = new QVBoxLayout(this);
        auto* grid = new QGridLayout();
        lb_irszam_ = qav_pick_label(this, QStringLiteral("Irányítószám*:"), "lb_irszam", this);
        lb_varos_ = qav_pick_label(this, QStringLiteral("Település *:"), "lb_varos", this);
        tb_irszam_ = new QLineEdit(this);
        tb_irszam_->setObjectName(QStringLiteral("tb_irszam"));
        tb_irszam_->setReadOnly(true);
        tb_irszam_->setFixedWidth(tb_irszam_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
        tb_varos_ = new QLineEdit(this);
        tb_varos_->setObjectName(QStringLiteral("tb_varos"));
        tb_varos_->setReadOnly(true);
        tb_varos_->setMinimumWidth(260);
        for (QLineEdit* b : {tb_irszam_, tb_varos_})
            qav_picker_box(b, this);
        tb_uhsz_ = new QLineEdit(logic_.uhsz(), this);
        tb_uhsz_->setObjectName(QStringLiteral("tb_uhsz"));
        tb_uhsz_->setMaxLength(60);
        grid->addWidget(lb_irszam_, 0, 0);
        grid->addWidget(tb_irszam_, 0, 1);
        grid->addWidget(lb_varos_, 0, 2);
        grid->addWidget(tb_varos_, 0, 3);
        grid->addWidget(new QLabel(QStringLiteral("Utca, házszám *:"), this), 1, 0);
        grid->addWidget(tb_uhsz_, 1, 1, 1, 3);
        layout->addLayout(grid);
        auto [row, ok, close] = ok_row(this);
        layout->addLayout(row);
        show_place();
        connect(tb_uhsz_, &QLineEdit::textChanged, this, [this](const QString& v) { logic_.uhsz() = v; });
        // The street is written back first because `ok()` may have changed it. If that alters the
        // box, `textChanged` stores the same text again, which does no harm. A refused "OK" keeps
        // the dialog open and moves the focus only when the street is the reason.
        connect(ok, &QPushButton::clicked, this, [this] {
            const auto a = logic_.ok();
            tb_uhsz_->setText(logic_.uhsz());
            if (a.accepted)
                accept();
            else if (a.to == qav_hal_tajekoztatas_get_egyebcim::focus::street)
                tb_uhsz_->setFocus();
        });
        // Connected to the override, so the close button asks the same question as Esc does.
        connect(close, &QPushButton::clicked, this, &egyebcim_dialog::reject);
    }
    // Asks on every attempt to leave, whether or not something was entered; a no keeps the dialog
    // open. "OK" goes through `accept()` and is not asked.
    void reject() override
    {
        if (qav_mobilposta_leave_asked())
            QDialog::reject();
    }

protected:
    // Opens the postcode list from either box or either label. A picker event on a box is
    // swallowed even if nothing was chosen, so that the line edit does not handle it too; a click
    // on a label still goes on to the base class.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool on_box = (watched == tb_irszam_ || watched == tb_varos_) && qav_picker_event(event);
        if (on_box || ((watched == lb_irszam_ || watched == lb_varos_) && qav_left_click(event))) {
            // The second argument is true when the settlement's label or box was used and false
            // for the postcode's. An answer below 1 is dropped before it reaches the logic, and
            // the boxes are refreshed only when the logic took the new place.
            const int id = qav_irszam_pick(logic_.irszamid(), watched == lb_varos_ || watched == tb_varos_, this);
            if (id >= 1 && logic_.take_irszam(id))
                show_place();
        }
        return on_box || QDialog::eventFilter(watched, event);
    }

private:
    void show_place()
    {
        tb_irszam_->setText(logic_.irszam());
        tb_varos_->setText(logic_.varos());
    }
    postal::qav_hal_tajekoztatas_get_egyebcim logic_;
    QLabel* lb_irszam_ = nullptr;
    QLabel* lb_varos_ = nullptr;
    QLineEdit* tb_irszam_ = nullptr;
    QLineEdit* tb_varos_ = nullptr;
    QLineEdit* tb_uhsz_ = nullptr;
};

}  // namespace

// An empty string means the dialog was left without a choice; `add_element` stops on it.
QString qav_hal_tajekoztatas_get_elemtipus_run(const QString& side, QWidget* parent)
{
    elemtipus_dialog d(side, parent);
    return d.exec() == QDialog::Accepted ? d.chosen_ : QString();
}

// The address itself stays with the editor's logic. The 1 is only a sign of success, which
// `add_element` passes on in the place where other types have the picked id.
int qav_hal_tajekoztatas_get_egyebcim_run(qav_hal_tajekoztatas_edit& editor, QWidget* parent)
{
    egyebcim_dialog d(editor, parent);
    return d.exec() == QDialog::Accepted ? 1 : -1;
}

// --- the element lists of the editor

QVariant qav_notice_rows_model::data(const QModelIndex& index, int role) const
{
    // The row is checked against the present length of the list, so an index kept from before a
    // deletion yields an empty value instead of reading past the end.
    if (!index.isValid() || index.row() >= rows_.size() || role != Qt::DisplayRole)
        return {};
    const qav_notice_row& r = rows_[index.row()];
    return index.column() == 0 ? r.caption : r.description;
}

// --- the editor

qav_hal_tajekoztatas_edit_window::qav_hal_tajekoztatas_edit_window(const QVariantList& args, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qav_hal_tajekoztatas_edit"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    logic_ = std::make_unique<qav_hal_tajekoztatas_edit>(env, worker);
    // An answer below 1 means the editor must not open. The constructor then returns before
    // building a single widget, so such a window may only be destroyed, not executed.
    kileptetes_ = logic_->start(args) < 1;
    if (kileptetes_)
        return;
    setWindowTitle(logic_->caption());
    setMinimumWidth(900);
    auto* layout = new QVBoxLayout(this);

    // The dates and times, the kind and the three texts.
    auto* top = new QGridLayout();
    top->addWidget(new QLabel(QStringLiteral("Ideiglenes zárva tartás:"), this), 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Dátum"), this), 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Időpont"), this), 0, 2);
    tb_datum_tol_ = date_box(this, "tb_datum_tol");
    tb_datum_ig_ = date_box(this, "tb_datum_ig");
    tb_ido_tol_ = time_box(this, "tb_ido_tol");
    tb_ido_ig_ = time_box(this, "tb_ido_ig");
    top->addWidget(new QLabel(QStringLiteral("Kezdete *:"), this), 1, 0, Qt::AlignRight);
    top->addWidget(tb_datum_tol_, 1, 1);
    top->addWidget(tb_ido_tol_, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Vége *:"), this), 2, 0, Qt::AlignRight);
    top->addWidget(tb_datum_ig_, 2, 1);
    top->addWidget(tb_ido_ig_, 2, 2);
    cb_akadalytip_ = new QComboBox(this);
    cb_akadalytip_->setObjectName(QStringLiteral("cb_akadalytip"));
    cb_akadalytip_->addItems({QStringLiteral("Tervezett"), QStringLiteral("Nem tervezett")});
    top->addWidget(new QLabel(QStringLiteral("Akadályoztatás típusa *:"), this), 3, 0, Qt::AlignRight);
    top->addWidget(cb_akadalytip_, 3, 1, 1, 2);
    // Adds one labelled line of the upper grid; the box spans four columns, the last of which
    // stretches, so the texts use the width that the dates and times leave free.
    const auto text = [&](const QString& label, const char* name, int row) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setMaxLength(250);
        top->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight);
        top->addWidget(b, row, 1, 1, 4);
        return b;
    };
    tb_akadalyoka_ = text(QStringLiteral("Akadályoztatás oka *:"), "tb_akadalyoka", 4);
    tb_kiterjedes_ = text(QStringLiteral("Akadályoztatott egyetemes szolgáltatások köre*:"), "tb_kiterjedes", 5);
    tb_tajmod_ = text(QStringLiteral("Igénybevevők tájékoztatási módja *:"), "tb_tajmod", 6);
    top->setColumnStretch(4, 1);
    layout->addLayout(top);

    // The two element lists; the substitute beside its opening periods.
    auto* lower = new QHBoxLayout();
    // Builds one of the two element lists with its buttons and handlers; `substituting` selects
    // the side and is captured by the handlers, so both lists share `add_element` and
    // `delete_element`.
    const auto list = [&](bool substituting, const QString& caption, const char* name, const char* add_name, const char* del_name) {
        auto* box = new QGroupBox(caption, this);
        box->setObjectName(QLatin1String(name) + QStringLiteral("_box"));
        auto* row = new QHBoxLayout(box);
        auto* g = qav_grid_view(box, name);
        g->horizontalHeader()->setStretchLastSection(true);
        auto* model = new qav_notice_rows_model(logic_->rows(substituting), {QStringLiteral("Típus"), QStringLiteral("Megnevezés, leírás")}, this);
        g->setModel(model);
        g->setColumnWidth(0, g->fontMetrics().horizontalAdvance(QStringLiteral("Áll.postai szolg.")) + 24);
        // Room for three rows in the list of substituted elements and two in the other: with rows
        // 24 pixels high that is 102 against 78 pixels.
        g->setMinimumHeight(g->verticalHeader()->defaultSectionSize() * (substituting ? 2 : 3) + 30);
        row->addWidget(g, 1);
        auto* buttons = new QVBoxLayout();
        auto* add = qav_button(box, QStringLiteral("Hozzáad"), add_name);
        auto* del = qav_button(box, QStringLiteral("Töröl"), del_name);
        buttons->addWidget(add);
        buttons->addWidget(del);
        buttons->addStretch(1);
        row->addLayout(buttons);
        // The substitute's box goes into the lower row, where the opening periods are placed
        // beside it later; the other list takes the full width above.
        if (substituting)
            lower->addWidget(box, 1);
        else
            layout->addWidget(box, 1);
        connect(add, &QPushButton::clicked, this, [this, substituting] { add_element(substituting); });
        connect(del, &QPushButton::clicked, this, [this, substituting] { delete_element(substituting); });
        return std::make_tuple(g, model, add);
    };
    // The members are tied in the order of the lambda's tuple: grid, model, add button. The delete
    // button is not kept, as nothing needs it after its connection.
    std::tie(grd_helysitett_, helysitett_, pb_add_helysitett_) =
        list(false, QStringLiteral("Helyettesített elemek listája*:"), "grd_helysitett", "pb_add_helysitett", "pb_del_helysitett");
    std::tie(grd_helysito_, helysito_, pb_add_helysito_) =
        list(true, QStringLiteral("Helyettesítő elem*:"), "grd_helysito", "pb_add_helysito", "pb_del_helysito");

    // The other address's opening periods.
    cont_nyitvatartas_ = new QGroupBox(QStringLiteral(" Nyitvatartási idő * "), this);
    cont_nyitvatartas_->setObjectName(QStringLiteral("cont_nyitvatartas"));
    auto* prow = new QHBoxLayout(cont_nyitvatartas_);
    grd_nyitvatartas_ = qav_grid_view(cont_nyitvatartas_, "grd_nyitvatartas");
    grd_nyitvatartas_->horizontalHeader()->setStretchLastSection(true);
    periods_ = new qav_nyitvatartas_model(logic_->nyitvatartas, this, QStringLiteral("Nyitás"), QStringLiteral("Zárás"));
    grd_nyitvatartas_->setModel(periods_);
    // The model has more columns than the user should see; those from `shown_columns` on are
    // hidden in the view only.
    for (int c = qav_nyitvatartas_model::shown_columns; c < periods_->columnCount(); ++c)
        grd_nyitvatartas_->hideColumn(c);
    grd_nyitvatartas_->setMinimumHeight(grd_nyitvatartas_->verticalHeader()->defaultSectionSize() * 3 + 30);
    prow->addWidget(grd_nyitvatartas_, 1);
    auto* pbuttons = new QVBoxLayout();
    pb_new_period_ = qav_button(cont_nyitvatartas_, QStringLiteral("Új..."), "pb_ujidoszak");
    pb_new_period_->setToolTip(QStringLiteral("Új időszak létrehozása"));
    pb_new_period_->setStatusTip(QStringLiteral("Új időszak létrehozása a táblázatban"));
    auto* pdel = qav_button(cont_nyitvatartas_, QStringLiteral("Töröl"), "pb_delidoszak");
    pdel->setToolTip(QStringLiteral("Kiválasztott időszak törlése"));
    pdel->setStatusTip(QStringLiteral("Aktuális időszak törlése a táblázatból"));
    pbuttons->addWidget(pb_new_period_);
    pbuttons->addWidget(pdel);
    pbuttons->addStretch(1);
    prow->addLayout(pbuttons);
    lower->addWidget(cont_nyitvatartas_, 1);
    layout->addLayout(lower, 1);
    connect(pb_new_period_, &QPushButton::clicked, this, [this] { new_period(); });
    connect(pdel, &QPushButton::clicked, this, [this] { delete_period(); });

    const qav_save_row buttons = qav_make_save_row(this);
    buttons.save->setToolTip(QStringLiteral("Mentés"));
    layout->addLayout(buttons.row);
    connect(buttons.save, &QPushButton::clicked, this, [this] { save(); });
    connect(buttons.close, &QPushButton::clicked, this, &qav_hal_tajekoztatas_edit_window::reject);

    // The controls are filled before their change signals are connected below, so merely opening a
    // notice writes nothing back into the record.
    show_record();
    // Runs after the last widget is built, since it searches the children. Inputs and buttons are
    // disabled, but not the grids, which can still be scrolled, nor the close button.
    if (logic_->read_only()) {
        // A notice shown in place of a vanished one is only shown.
        for (QWidget* w : findChildren<QWidget*>())
            if (w != buttons.close && (qobject_cast<QLineEdit*>(w) || qobject_cast<QDateEdit*>(w) || qobject_cast<QComboBox*>(w)
                                       || qobject_cast<QPushButton*>(w)))
                w->setEnabled(false);
    }
    // The controls edit the record.
    const auto empty_warning = [] {
        ui::status(QStringLiteral("Nem lehet üresen hagyni ezt a mezőt, mentésig fel kell tölteni!"), 2000, true);
    };
    for (auto [box, field] : {std::pair{tb_datum_tol_, "datum_tol"}, std::pair{tb_datum_ig_, "datum_ig"}})
        connect(box, &QDateEdit::dateChanged, this, [this, field](const QDate& d) { logic_->set(field, d == no_date ? QDate() : d); });
    // Only a warning: the focus may move on and the empty value stays in the record until it is
    // filled.
    for (QDateEdit* box : {tb_datum_tol_, tb_datum_ig_})
        connect(box, &QDateEdit::editingFinished, this, [box, empty_warning] {
            if (box->date() == no_date)
                empty_warning();
        });
    for (auto [box, field] : {std::pair{tb_akadalyoka_, "akadalyoka"}, std::pair{tb_kiterjedes_, "kiterjedes"},
                              std::pair{tb_tajmod_, "tajmod"}})
        connect(box, &QLineEdit::textChanged, this, [this, field](const QString& v) { logic_->set(field, v); });
    for (QLineEdit* box : {tb_akadalyoka_, tb_kiterjedes_})
        connect(box, &QLineEdit::editingFinished, this, [box, empty_warning] {
            if (box->text().trimmed().isEmpty())
                empty_warning();
        });
    connect(cb_akadalytip_, &QComboBox::currentTextChanged, this, [this](const QString& v) { logic_->set("akadalytip", v); });
    // A time that cannot be accepted brings the user back to its box. The focus is set from a zero
    // timer because the signal can arrive while the focus is still moving away; the box is the
    // timer's context, so the call is dropped if the box is gone by then.
    for (QLineEdit* box : {tb_ido_tol_, tb_ido_ig_})
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            if (!time_left(box))
                QTimer::singleShot(0, box, [box] { box->setFocus(); });
        });
}

// Covers a window that was refused at opening or otherwise destroyed without passing through
// `done()`; `closed_` prevents a second close.
qav_hal_tajekoztatas_edit_window::~qav_hal_tajekoztatas_edit_window()
{
    ui::detach_children(this);
    if (logic_ && !closed_)
        logic_->close();
}

// The cap comes first and the minimum last, so the minimum wins: a wish of 1500 by 700 becomes
// 1300 by 660, but with a minimum width of 1320 it becomes 1320 by 660.
QSize qav_hal_tajekoztatas_edit_window::sizeHint() const
{
    return QDialog::sizeHint().boundedTo(QSize(1300, 660)).expandedTo(minimumSizeHint());
}

// Copies the record into the controls, at opening and again after a save that continues. In the
// second case the signals are connected and write the same values back.
void qav_hal_tajekoztatas_edit_window::show_record()
{
    const auto put_date = [](QDateEdit* box, const QDate& d) { box->setDate(d.isValid() ? d : no_date); };
    put_date(tb_datum_tol_, logic_->date("datum_tol"));
    put_date(tb_datum_ig_, logic_->date("datum_ig"));
    // Only the first five characters are shown, so "08:30:00" appears as "08:30".
    tb_ido_tol_->setText(logic_->text("ido_tol").left(5));
    tb_ido_ig_->setText(logic_->text("ido_ig").left(5));
    // A stored text that matches neither caption gives -1 and leaves the box without a selection.
    cb_akadalytip_->setCurrentIndex(cb_akadalytip_->findText(logic_->text("akadalytip")));
    tb_akadalyoka_->setText(logic_->text("akadalyoka"));
    tb_kiterjedes_->setText(logic_->text("kiterjedes"));
    tb_tajmod_->setText(logic_->text("tajmod"));
    set_visible();
}

// To be called after each change of the element lists. The models are reloaded before the logic is
// asked which parts to show. For the two lists only the grid is hidden, so the surrounding box
// stays in place.
void qav_hal_tajekoztatas_edit_window::set_visible()
{
    helysitett_->reload();
    helysito_->reload();
    periods_->reload();
    grd_helysitett_->setVisible(logic_->helysitett_shown());
    grd_helysito_->setVisible(logic_->helysito_shown());
    pb_add_helysito_->setVisible(logic_->helysito_add_shown());
    cont_nyitvatartas_->setVisible(logic_->periods_shown());
}

// Answers false and leaves the record as it was when the text is no acceptable time. Otherwise the
// record gets the full stored form and the box its first five characters. Used both on leaving a
// box and before saving.
bool qav_hal_tajekoztatas_edit_window::time_left(QLineEdit* box)
{
    const auto stored = qav_notice_time_left(box->text());
    if (!stored)
        return false;
    logic_->set(box == tb_ido_tol_ ? "ido_tol" : "ido_ig", *stored);
    box->setText(stored->left(5));
    return true;
}

// First the type is asked, then the element of that type, and then the logic decides whether it is
// added. Leaving the type dialog ends it without a change.
void qav_hal_tajekoztatas_edit_window::add_element(bool substituting)
{
    const QString table = qav_hal_tajekoztatas_get_elemtipus_run(substituting ? qav_side_helyettesito : qav_side_helyettesitett, this);
    if (table.isEmpty())
        return;
    int id = 0;
    // Another address is typed in rather than picked from a list, so it has its own dialog, which
    // answers 1 or -1 instead of an id.
    if (table == qav_notice_cim) {
        id = qav_hal_tajekoztatas_get_egyebcim_run(*logic_, this);
    } else {
        const qav_notice_type* type = qav_notice_type_of(table);
        if (!type || !logic_->has_choice(table))
            return;
        // The list window registered for the type runs in selection mode and answers the chosen
        // id; no answer counts as 0. Neither 0 nor -1 is filtered out here: they go to the logic's
        // `add_element`, and a false from it leaves the display untouched.
        const auto answer = shell::form_registry::instance().call(
            type->list_window, this, {qav_mode_select, logic_->picker_provider(), logic_->category()});
        id = answer ? answer->toInt() : 0;
    }
    if (!logic_->add_element(substituting, table, id))
        return;
    set_visible();
    // The last row is looked up after `set_visible()`, because the row count is right only once
    // the model has been reloaded.
    QTableView* g = substituting ? grd_helysito_ : grd_helysitett_;
    qav_grid_to(g, g->model()->rowCount() - 1);
}

// Refreshes only when the logic reports a removal; with any other answer the grid and its current
// row stay as they are.
void qav_hal_tajekoztatas_edit_window::delete_element(bool substituting)
{
    QTableView* g = substituting ? grd_helysito_ : grd_helysitett_;
    const int at = current_row(g);
    if (logic_->delete_element(substituting, at) != qav_hal_tajekoztatas_edit::list_torol::removed)
        return;
    set_visible();
    // Keeps the same place, or the new last row if the end was deleted: removing row 2 of rows 0
    // to 2 gives min(2, 1) = 1. An emptied list gives -1.
    qav_grid_to(g, std::min(at, g->model()->rowCount() - 1));
}

// The time dialog gets the logic's own list of periods to work on, so the model is reloaded
// whatever it answers. A negative answer puts the grid on row 0.
void qav_hal_tajekoztatas_edit_window::new_period()
{
    const int at = qav_timedef_run(&logic_->nyitvatartas, this);
    periods_->reload();
    qav_grid_to(grd_nyitvatartas_, at >= 0 ? at : 0);
}

// The grid is reloaded after every answer. The place is limited to the new last row only after a
// removal; otherwise the row that was current is shown again.
void qav_hal_tajekoztatas_edit_window::delete_period()
{
    const int at = current_row(grd_nyitvatartas_);
    const qav_torol done = logic_->period_torol(at);
    periods_->reload();
    qav_grid_to(grd_nyitvatartas_, done == qav_torol::removed ? std::min(at, periods_->rowCount() - 1) : at);
}

// Answers true only when the window has closed. A time that fails the check stops the save before
// the logic is called, with the focus on that box.
bool qav_hal_tajekoztatas_edit_window::save()
{
    // A time box still being typed into is judged as if left.
    for (QLineEdit* box : {tb_ido_tol_, tb_ido_ig_})
        if (!time_left(box)) {
            box->setFocus();
            return false;
        }
    using f = qav_hal_tajekoztatas_edit::notice_focus;
    const auto answer = logic_->save();
    // Goes straight to `done()`, so the question asked on leaving does not appear after a
    // completed save.
    if (answer.close) {
        done(QDialog::Accepted);
        return true;
    }
    // The record in the logic may differ from what is on screen now, so the controls are filled
    // from it again before the focus is placed.
    if (answer.continued)
        show_record();
    // Translates the logic's answer into a widget. Grids cannot be typed into, so a missing
    // element or period leads to the button that adds one.
    QWidget* to = nullptr;
    switch (answer.to) {
    case f::add_helysitett: to = pb_add_helysitett_; break;
    case f::period_new: to = pb_new_period_; break;
    case f::datum_tol: to = tb_datum_tol_; break;
    case f::datum_ig: to = tb_datum_ig_; break;
    case f::ido_tol: to = tb_ido_tol_; break;
    case f::ido_ig: to = tb_ido_ig_; break;
    case f::akadalytip: to = cb_akadalytip_; break;
    case f::akadalyoka: to = tb_akadalyoka_; break;
    case f::kiterjedes: to = tb_kiterjedes_; break;
    case f::tajmod: to = tb_tajmod_; break;
    case f::none: break;
    }
    if (to)
        to->setFocus();
    return false;
}

// Reached from the close button and from Esc. A no to the question leaves the window and its
// record untouched.
void qav_hal_tajekoztatas_edit_window::reject()
{
    ui::clear_status();
    if (qav_mobilposta_leave_asked())
        done(QDialog::Rejected);
}

// Both ways out, saved or abandoned, end here. The flag is set before the logic is closed, so
// neither a repeated call nor the destructor closes it again.
void qav_hal_tajekoztatas_edit_window::done(int r)
{
    if (!closed_) {
        closed_ = true;
        logic_->close();
    }
    QDialog::done(r);
}

// --- the list

void qav_hal_tajekoztatas_list_open(QWidget* parent, const QVariantList& args)
{
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    const qav_element_call c = qav_element_call_of(env, args);
    // The list works under one fixed alias, so it cannot be open twice. The test comes before the
    // header is read and the window built, and the user is told why nothing opens.
    if (db::alias_registry::instance().is_open(QStringLiteral("ew_htajeklist"))) {
        ui::message(QStringLiteral("Valami használja az 'ew_htajeklist' munkaterületet, ezért újból nem tudom megnyitni.") + u'\n'
                        + QStringLiteral("Ezért most nem folytatom."),
                    ui::msg_warning, QStringLiteral("Probléma"));
        return;
    }
    // Without a header there is no company or category to list for, so the function ends here
    // without opening a window.
    const auto header = qav_hal_tajekoztatas_header(env, worker, c.cegid, c.category);
    if (!header)
        return;
    // The list is modal, as the notice editor it opens.
    qav_list_window w(qav_hal_tajekoztatas_list_def(*header), {c.mode, header->cegid, header->hsztipkod, QStringLiteral("8")}, parent);
    if (w.kileptetes())
        return;
    qav_element_header_boxes(w, *header);
    w.exec();
}

// Must run before either form is called by name. The windows live on the stack of the handler, so
// a call returns only after its window has closed.
void register_notice_forms()
{
    auto& registry = shell::form_registry::instance();
    registry.add_call(QStringLiteral("qav_hal_tajekoztatas_edit"), [](QWidget* parent, const QVariantList& args) {
        qav_hal_tajekoztatas_edit_window w(args, parent);
        // A refused opening answers 0 without executing the window; otherwise the caller gets the
        // window's own return value.
        if (w.kileptetes())
            return QVariant(0);
        w.exec();
        return QVariant(w.win_return());
    });
    // The list hands nothing back to its caller, so the answer is 0 whether it was shown or
    // refused.
    registry.add_call(QStringLiteral("qav_hal_tajekoztatas_list"), [](QWidget* parent, const QVariantList& args) {
        qav_hal_tajekoztatas_list_open(parent, args);
        return QVariant(0);
    });
}

}  // namespace qaltin::postal
