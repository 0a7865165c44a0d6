/*
 * Gives the register windows their common frame: button bars, input rows bound to a record, and
 * the course of that record from reading to closing. A window calls open_registry and add_bars
 * before start_call, which uses the rules, the mode and the bars these set. The binder stands
 * between boxes and record: commit_typed stores what the boxes hold, and refresh shows the record.
 * show_fresh keeps a copy of the record in fresh_, and modified compares with it to decide whether
 * the user must be asked before the edits are dropped.
 */
#include "station/registers/forms/register_frame_ui.h"

#include "platform/ui/codelist_combo.h"
#include "geodesy/listitemcode.h"
#include "shell/app_context.h"

#include "platform/message.h"
#include "platform/ui/form_host.h"
#include "platform/ui/record_window.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station {

// A right press is used up here and does not reach QToolButton; on a disabled button it does
// nothing.
void action_button::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (isEnabled())
            Q_EMIT right_clicked();
        return;
    }
    QToolButton::mousePressEvent(event);
}

// The signals come on the press, not on the release, and QLabel still gets the event afterwards.
void clickable_label::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        Q_EMIT right_clicked();
    else if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    QLabel::mousePressEvent(event);
}

// Tells whether the box holds a code other than the stored one. With "AB1" stored, " AB1 " gives
// false and "AB2" true; a blank box gets "AB1" back and gives false, so a code cannot be cleared
// this way.
bool partner_code_typed(QLineEdit* box, const QString& stored_code)
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty()) {
        box->setText(stored_code);
        return false;
    }
    return typed != stored_code;
}

// ---- bars

std::vector<std::pair<action_button*, int>> register_bars::steps() const
{
    // Signed record counts that leptetes passes to the rules. The outer buttons move by ten, not
    // to the ends, and the list button is left out as it does not step.
    return {{elso, -10}, {elozo, -1}, {kovetkezo, 1}, {utolso, 10}};
}

// Only creates and lays out the buttons; add_bars connects them.
register_bars make_register_bars(QWidget* parent, const bar_texts& texts)
{
    register_bars b{};
    const auto button = [parent](const char* name, const QString& text, const QString& tip, const QString& status) {
        auto* btn = new action_button(parent);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setText(text);
        btn->setToolTip(tip);
        btn->setStatusTip(status);
        return btn;
    };
    b.file_bar = new QWidget(parent);
    auto* fl = new QHBoxLayout(b.file_bar);
    fl->setContentsMargins(0, 0, 0, 0);
    b.uj = button("pb_uj", QStringLiteral("Új"), QStringLiteral("Új adatlap"), QStringLiteral("Új, üres adatlapot helyez a képernyőre"));
    b.ment = button("pb_ment", QStringLiteral("Mentés"), QStringLiteral("Adatok mentése"),
                    QStringLiteral("Képernyő adatainak mentése lemezre"));
    b.torol = button("pb_torol", QStringLiteral("Törlés"), QStringLiteral("Adatok törlése"),
                     QStringLiteral("Adatlap törlése beállítások után"));
    b.kilep = button("pb_kilep", QStringLiteral("Kilépés"), QStringLiteral("Kilépés az ablakból"),
                     QStringLiteral("Kilépés a karbantartóból mentés nélkül"));
    b.nyomtat = button("pb_nyomtat", QStringLiteral("Nyomtatás"), texts.print_tooltip, texts.print_status);
    for (auto* btn : {b.uj, b.ment, b.torol, b.kilep, b.nyomtat})
        fl->addWidget(btn);
    fl->addStretch();

    b.step_bar = new QWidget(parent);
    auto* sl = new QHBoxLayout(b.step_bar);
    sl->setContentsMargins(0, 0, 0, 0);
    // A window may give fewer than five status texts: with two, the last three buttons get an
    // empty one.
    const auto status = [&texts](int i) { return i < texts.step_status.size() ? texts.step_status[i] : QString(); };
    b.elso = button("pb_elso", QStringLiteral("<<"), QStringLiteral("Vissza 10 rekord"), status(0));
    b.elozo = button("pb_elozo", QStringLiteral("<"), QStringLiteral("Előző rekord"), status(1));
    b.lista = button("pb_lista", QStringLiteral("?"), QStringLiteral("Index szerinti lista"), status(2));
    b.kovetkezo = button("pb_kovetkezo", QStringLiteral(">"), QStringLiteral("Következő rekord"), status(3));
    b.utolso = button("pb_utolso", QStringLiteral(">>"), QStringLiteral("Előre 10 rekord"), status(4));
    for (auto* btn : {b.elso, b.elozo, b.lista, b.kovetkezo, b.utolso})
        sl->addWidget(btn);
    sl->addStretch();
    // The list button starts disabled and hidden, so a window that offers a list has to enable and
    // show it.
    b.lista->setEnabled(false);
    b.lista->setVisible(false);
    return b;
}

void apply_modal_look(QDialog* dialog, register_bars& bars, const QString& caption)
{
    // Stepping, listing, deleting and printing are handed over; the new, save and exit buttons are
    // not among them.
    ui::apply_modal_look(dialog,
                         {bars.elso, bars.elozo, bars.lista, bars.kovetkezo, bars.utolso, bars.torol, bars.nyomtat, bars.step_bar},
                         caption);
}

// ---- field rows

QWidget* add_field_row(QFormLayout* form, QWidget* owner, record_binder& binder, QVariantMap* record,
                       const field_row& row, const QStringList& code_lists, const db::table_def* table)
{
    const QString field = QString::fromLatin1(row.field);
    QWidget* w = nullptr;
    switch (row.k) {
    case field_kind::text:
    case field_kind::upper: {
        auto* e = new QLineEdit(owner);
        e->setMaxLength(row.a);
        binder.text(field, e, row.k == field_kind::upper);
        w = e;
        break;
    }
    case field_kind::number: {
        int places = row.a;
        int decimals = row.b;
        // Negative decimals ask for the size of the stored field, if the table has a numeric one
        // of this name. Its width includes the decimal point: width 8 with 3 decimals leaves 8 - 3
        // - 1 = 4 places before the point, while with 0 decimals all 8 are places. Otherwise the
        // row's own numbers stand.
        if (const db::field_def* f = table ? table->field(field) : nullptr; f && decimals < 0 && f->is_number()) {
            decimals = f->decimals;
            places = decimals > 0 ? f->width - decimals - 1 : f->width;
        }
        auto* e = new number_edit(places, decimals, owner);
        binder.number(field, e);
        w = e;
        break;
    }
    case field_kind::code: {
        auto* c = new ui::listitemcode_combobox(owner, &geodesy::read_listitemcode);
        // Here the row's second number is an index into code_lists; one out of range gives an
        // empty tag.
        c->set_tag(code_lists.value(row.b));
        // The combo reads and writes the record itself through this pointer, so the record has to
        // outlive it. The source is set before init is called.
        c->set_forrasvaltozo({[record, field] { return record->value(field); },
                              [record, field](const QVariant& v) { record->insert(field, v); }});
        c->init();
        binder.combo(field, c);
        w = c;
        break;
    }
    case field_kind::check: {
        auto* c = new QCheckBox(QString::fromUtf8(row.caption), owner);
        binder.check(field, c);
        w = c;
        break;
    }
    case field_kind::memo: {
        auto* m = new QPlainTextEdit(owner);
        binder.memo(field, m);
        w = m;
        break;
    }
    case field_kind::read_only: {
        auto* e = new QLineEdit(owner);
        binder.read_only(field, e);
        w = e;
        break;
    }
    }
    w->setObjectName(field);
    w->setStatusTip(QString::fromUtf8(row.status));
    w->setToolTip(QString::fromUtf8(row.tooltip));
    // A check box carries its caption itself, so it takes the whole row without a label.
    if (row.k == field_kind::check) {
        form->addRow(w);
    } else if (row.unit) {
        auto* line = new QHBoxLayout;
        line->addWidget(w, 1);
        auto* unit = new QLabel(QString::fromUtf8(row.unit), owner);
        unit->setObjectName(QStringLiteral("lbl_unit_") + field);
        // Units no wider than "dBW" take the same width, which keeps the boxes beside them
        // aligned.
        unit->setMinimumWidth(unit->fontMetrics().horizontalAdvance(QStringLiteral("dBW")) + 4);
        line->addWidget(unit);
        form->addRow(QString::fromUtf8(row.caption), line);
    } else if (row.caption && *row.caption) {
        // The caption is measured once (see ui::text_label); the form would make it a QLabel.
        auto* caption = new ui::text_label(QString::fromUtf8(row.caption));
        // QFormLayout sets the buddy only for labels it makes from a text, so it is set by hand
        // here.
        caption->setBuddy(w);
        form->addRow(caption, w);
    } else {
        // The empty label keeps the box in the field column; addRow with the widget alone would
        // span both columns.
        form->addRow(QString(), w);
    }
    return w;
}

// ---- register_window

register_window::register_window(QWidget* parent, const QString& name, const QString& prefix)
    : ui::record_dialog(parent), session_(prefix)
{
    setObjectName(name);
    // CustomizeWindowHint drops the default frame buttons and only the title is asked for again,
    // so there is no close button in the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    shell::load_form_environment(oenv_, worker_);
}

bool register_window::open_registry(register_rules& rules, const QVariant& mode, const QString& new_text,
                                    const QString& mod_text)
{
    // Only the address is kept: the rules must live as long as the window uses them.
    rules_ = &rules;
    mode_ = parse_call_mode(mode, new_text, mod_text);
    // The work table is tried only once the session is open. If either fails, kileptetes_ is set
    // and the caller gets false.
    kileptetes_ = !session_.open(oenv_) || !rules.create_work_table(oenv_);
    return !kileptetes_;
}

void register_window::start_call(const QString& caption, const QString& modify_suffix, const QVariant& id)
{
    // The id counts only for a modify call. Outside a modal call the window starts on whatever
    // record read_last gives.
    if (mode_ == call_mode::new_record) {
        apply_modal_look(this, bars_, caption + QStringLiteral("   Új felvitel!!!"));
        rules_->new_record();
    } else if (mode_ == call_mode::modify) {
        apply_modal_look(this, bars_, caption + modify_suffix);
        rules_->read(call_key(id));
    } else {
        rules_->read_last();
    }
    show_fresh();
}

QHBoxLayout* register_window::add_bars(QVBoxLayout* root, const bar_texts& texts)
{
    bars_ = make_register_bars(this, texts);
    auto* top = new QHBoxLayout;
    top->addWidget(bars_.file_bar);
    top->addWidget(bars_.step_bar);
    root->addLayout(top);
    // The typed text goes into the record before any bar acts on it.
    for (action_button* b : {bars_.uj, bars_.nyomtat}) {
        // Slots run in the order they were connected, so a window that connects its own action to
        // these buttons after add_bars finds the typed text already in the record.
        connect(b, &QToolButton::clicked, this, &register_window::commit_typed);
        connect(b, &action_button::right_clicked, this, &register_window::commit_typed);
    }
    connect(bars_.ment, &QToolButton::clicked, this, [this] {
        commit_typed();
        adatmentes();
    });
    connect(bars_.torol, &QToolButton::clicked, this, &register_window::delete_currentrecord);
    connect(bars_.kilep, &QToolButton::clicked, this, &register_window::closewindow);
    // The step is copied into each lambda by an init capture, as a structured binding cannot be
    // captured plainly before C++20.
    for (auto [btn, step] : bars_.steps())
        connect(btn, &QToolButton::clicked, this, [this, step = step] { leptetes(step); });
    return top;
}

void register_window::after_save()
{
    // What was just saved is no edit to ask about when the window closes.
    commit_typed();
    if (record_)
        fresh_ = *record_;
    user_edited_ = false;
    // A modal call ends with its first save: the key becomes the return value before the window
    // closes, and nothing is shown again.
    if (mode_ != call_mode::normal) {
        win_return_ = rules_->key();
        closewindow();
        return;
    }
    show_fresh();
    ui::status(QStringLiteral("Rekord rögzítve"));
}

// When remove answers false, the record stays on screen with the typed text stored in it.
void register_window::delete_currentrecord()
{
    commit_typed();
    if (rules_->remove(worker_))
        show_fresh();
}

// If the user keeps the edits, no step is made and the same record stays.
void register_window::leptetes(int step)
{
    if (!may_discard())
        return;
    rules_->step(step);
    show_fresh();
}

void register_window::show_fresh()
{
    // The boxes show the record and give it back as a save would take it: what they round
    // (a number's places, a date's form) is no edit.
    if (!edits_watched_) {
        // Set once, so that showing further records does not add the same watch again.
        edits_watched_ = true;
        binder_.on_user_edit(this, [this] { user_edited_ = true; });
    }
    // The order matters: refresh fills the boxes, commit_typed reads them back, and only then is
    // the copy taken. If a box shows 12.345 as 12.3, both record and copy hold 12.3 and do not
    // differ.
    refresh();
    commit_typed();
    if (record_)
        fresh_ = *record_;
    // Cleared last, so that a change reported while the boxes were being filled does not count as
    // the user's.
    user_edited_ = false;
}

// Stores the boxes first, so asking also updates the record. Both conditions are needed: "Buda"
// typed over and then restored sets the flag but equals fresh_, and the answer is false.
bool register_window::modified()
{
    // Typed by the user and different from what was read: a text typed back as it was, or
    // a record the program changed itself, is no edit to ask about.
    commit_typed();
    return user_edited_ && record_ && *record_ != fresh_;
}

bool register_window::may_discard()
{
    if (!modified())
        return true;
    if (ui::message(QStringLiteral("Az adatlapon el nem mentett módosítások vannak!\r\nBiztosan elveted őket?"), ui::msg_question_no,
                    QStringLiteral("Figyelem"))
        == ui::id_yes)
        return true;
    // The edits are already in the record, so refresh shows them again; user_edited_ stays set and
    // the next attempt asks again.
    refresh();
    return false;
}

void register_window::read_picked(const pick_list& pick, const pick_request& request)
{
    const qint64 chosen = pick_row(pick, request);
    // A result of 0 or below means no row was chosen, and the shown record stays.
    if (chosen > 0) {
        rules_->read(chosen);
        show_fresh();
    }
}

bool register_window::datasheet_ready(const QString& what) const
{
    // Keys start at 1; anything lower means there is no record to print, and the user is told so.
    if (rules_->key() >= 1)
        return true;
    ui::message(QStringLiteral("Nincs megadva, hogy melyik %1 adatlapot szeretnéd nyomtatni!\r\n"
                               "Kérlek, először lépj rá a megfelelőre!")
                    .arg(what),
                ui::msg_warning, QStringLiteral("Figyelem!"));
    return false;
}

void register_window::focus_control(const QString& field) const
{
    QWidget* w = binder_.control(field);
    if (!w)
        return;
    // The pages that hold the box come forward, the outermost first.
    QList<std::pair<QTabWidget*, QWidget*>> pages;
    // QTabWidget keeps its pages in an inner stacked widget, so the tabs are the page's
    // grandparent. The walk goes from the box outwards and prepends: for a box on an inner tab
    // page within an outer one, the inner pair is found first but ends up second.
    for (QWidget* child = w; child && child != this; child = child->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(child->parentWidget() ? child->parentWidget()->parentWidget() : nullptr))
            if (tabs->indexOf(child) >= 0)
                pages.prepend({tabs, child});
    for (auto [tabs, page] : pages)
        tabs->setCurrentWidget(page);
    w->setFocus();
}

// Keeps a rule from starting another while it runs, for instance when it opens a message and the
// box loses the focus. The inner call is dropped, not queued.
void register_window::field_rule(const std::function<void()>& rule)
{
    if (in_field_rule_)
        return;
    in_field_rule_ = true;
    rule();
    in_field_rule_ = false;
}

void register_window::commit_typed()
{
    // A cell editor still open in a grid is committed first, then the boxes are stored; without a
    // record only the cell is.
    ui::commit_open_cell(this);
    if (record_)
        binder_.store(*record_);
}

void register_window::watch_pages(QTabWidget* pages)
{
    // Typed text is stored before refresh, which would otherwise overwrite it with the record's
    // old values.
    connect(pages, &QTabWidget::currentChanged, this, [this] {
        commit_typed();
        refresh();
    });
}

// Sets the in_field_rule_ flag for good, so field_rule runs nothing from here on, even when
// clearing the focus sets off a box's handler. The session is closed last.
void register_window::database_close()
{
    // No box rule runs once the tables go: the box that has the cursor gives it up now,
    // not while the window's parts are being taken apart.
    in_field_rule_ = true;
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    session_.close();
}

void register_window::closing()
{
    // Stored while the session is still open, as database_close ends it.
    commit_typed();
    database_close();
}

// Trims the caption and takes off its closing colons, with the spaces before them: " Város : "
// becomes "Város". A null pointer gives an empty text.
QString caption_alone(const char* caption)
{
    QString t = QString::fromUtf8(caption ? caption : "").trimmed();
    while (t.endsWith(u':'))
        t = t.chopped(1).trimmed();
    return t;
}

QHash<QString, QString> field_captions_of(std::initializer_list<std::span<const field_row>> tables)
{
    const auto alone = [](const char* text) {
        const QString t = caption_alone(text);
        // A caption that goes on from its neighbour's starts with no capital letter.
        return !t.isEmpty() && t.front().isUpper() ? t : QString();
    };
    QHash<QString, QString> captions;
    for (const std::span<const field_row>& rows : tables)
        for (const field_row& r : rows) {
            // The caption is tried first, then the tooltip, then the status text. A field with
            // none that fits is left out, and if a field occurs in several rows, the last one that
            // yields a caption wins.
            QString c = alone(r.caption);
            if (c.isEmpty())
                c = alone(r.tooltip);
            if (c.isEmpty())
                c = alone(r.status);
            if (!c.isEmpty())
                captions.insert(QString::fromLatin1(r.field), c);
        }
    return captions;
}

}  // namespace qaltin::station
