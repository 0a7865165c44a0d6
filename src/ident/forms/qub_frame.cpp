/*
 * Gives the record forms their common window: button bars, boxes bound to fields, and the step,
 * save and delete actions. A derived form calls start, adds its boxes, then calls refresh and
 * settled if opened_ is set. The register's record is the working copy: refresh copies it to the
 * boxes, store copies the boxes back, and settled keeps a snapshot in shown_ for modified to
 * compare with. Stepping, jumping and starting a new record ask may_drop_edits first. open_window
 * shows the finished form and, for a modal call, returns the saved key.
 */
#include "ident/forms/qub_frame.h"

#include "shell/app_context.h"

#include "platform/message.h"
#include "platform/ui/record_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::ident {

void click_label::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        Q_EMIT right_clicked(event->globalPosition().toPoint());
    else if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    QLabel::mousePressEvent(event);
}

void select_all_edit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A mouse press that brings the focus sets the cursor afterwards and would clear the
    // selection; the zero timer selects once that event is done.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

QMenu* make_link_menu(QWidget* owner, const QString& name, const link_menu_actions& actions)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(name);
    // "Új partner rögzítése", "Új ügyintéző rögzítése": the word in lower case after "Új".
    const std::pair<QString, const std::function<void()>*> items[] = {
        {actions.word + QStringLiteral(" kiválasztása listából"), &actions.choose},
        {QStringLiteral("Új ") + actions.word.toLower() + QStringLiteral(" rögzítése"), &actions.add},
        {actions.word + QStringLiteral(" adat megtekintése"), &actions.view},
        {actions.word + QStringLiteral(" kapcsolat bontása"), &actions.unlink}};
    // connect copies the function, so actions may be a temporary; with owner as the context the
    // connection ends when the owner goes.
    for (const auto& [text, action] : items)
        QObject::connect(menu->addAction(text), &QAction::triggered, owner, *action);
    return menu;
}

void enable_link_menu(QMenu* menu, bool change, bool linked, bool unlink_needs_link)
{
    // The positions are those of make_link_menu: choose, add, view, unlink. With change true and
    // linked false, choose and add are on and view is off; unlink is then on only if
    // unlink_needs_link is false.
    const QList<QAction*> items = menu->actions();
    items[0]->setEnabled(change);
    items[1]->setEnabled(change);
    items[2]->setEnabled(linked);
    items[3]->setEnabled(change && (linked || !unlink_needs_link));
}

qub_window::qub_window(QWidget* parent, const QString& name, const QString& caption)
    : ui::record_dialog(parent), caption_(caption)
{
    setObjectName(name);
    // No close box and no zoom box: the window closes through its own button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // make_bars reads the firm's name from oenv_ and adds to root_, so both are set up before it.
    shell::load_form_environment(oenv_, worker_);
    root_ = new QVBoxLayout(this);
    make_bars();
}

qub_window::~qub_window()
{
    // The destructor body runs before the members go, so the session closes while rules_ still
    // exists.
    session_.close();
}

void qub_window::make_bars()
{
    auto* top = new QHBoxLayout;
    auto* file = new QWidget(this);
    file->setObjectName(QStringLiteral("pbg_file"));
    auto* fl = new QHBoxLayout(file);
    fl->setContentsMargins(0, 0, 0, 0);
    struct button_def {
        const char* name;
        QStyle::StandardPixmap picture;
        const char* text;
        const char* tip;
        const char* status;
    };
    const button_def files[] = {
        {"pb_new", QStyle::SP_FileIcon, "", "Új adatlap", "Új, üres adatlapot helyez a képernyőre"},
        {"pb_save", QStyle::SP_DialogSaveButton, "", "Adatok mentése", "Képernyő adatainak mentése lemezre"},
        {"pb_del", QStyle::SP_TrashIcon, "", "Adatok törlése", "Adatlap törlése beállítások után"},
        {"pb_esc", QStyle::SP_DialogCloseButton, "", "Kilépés az ablakból", "Kilépés a karbantartóból mentés nélkül"},
        {"pb_print", QStyle::SP_FileDialogDetailedView, "", "Nyomtatás",
         "Bal gomb- Nyomtatás leválogatás,   Jobb- Gyors adatlap az aktuális rekordról"},
    };
    const auto make = [this](QWidget* owner, const button_def& s, bool picture) {
        auto* b = new QToolButton(owner);
        b->setObjectName(QString::fromLatin1(s.name));
        if (picture)
            b->setIcon(style()->standardIcon(s.picture));
        else
            b->setText(QString::fromUtf8(s.text));
        b->setToolTip(QString::fromUtf8(s.tip));
        b->setStatusTip(QString::fromUtf8(s.status));
        return b;
    };
    for (const button_def& s : files)
        fl->addWidget(make(file, s, true));
    auto* skip = new QWidget(this);
    skip->setObjectName(QStringLiteral("pbgr_skip"));
    auto* sl = new QHBoxLayout(skip);
    sl->setContentsMargins(0, 0, 0, 0);
    const button_def steps[] = {
        {"pb_idx_10", QStyle::SP_CustomBase, "<<", "Vissza 10 rekord", "Beállított index szerint 10-et visszalép"},
        {"pb_idx_1", QStyle::SP_CustomBase, "<", "Előző rekord", "Beállított index szerint előzre lép"},
        {"pb_idx1", QStyle::SP_CustomBase, ">", "Következő rekord", "Beállított index szerint a következőre lép"},
        {"pb_idx10", QStyle::SP_CustomBase, ">>", "Előre 10 rekord", "Beállított index szerint 10-et előre lép"},
    };
    // Runs parallel to steps: "<<" at 0 goes with -10, ">>" at 3 with 10. Each lambda copies its
    // own number, as i is gone by the time of the click.
    const int by[] = {-10, -1, 1, 10};
    for (int i = 0; i < 4; ++i) {
        auto* b = make(skip, steps[i], false);
        sl->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, n = by[i]] { leptetes(n); });
    }
    auto* firm = new QLabel(u' ' + oenv_.pr_ceg_nev.trimmed() + u' ', this);
    firm->setObjectName(QStringLiteral("lb_pr_ceg_nev"));
    top->addWidget(file);
    top->addWidget(skip);
    top->addStretch();
    top->addWidget(firm);
    root_->addLayout(top);

    // The form prints nothing.
    button("pb_print")->setEnabled(false);
    connect(button("pb_new"), &QToolButton::clicked, this, &qub_window::uj);
    connect(button("pb_save"), &QToolButton::clicked, this, [this] { (void)dbc_save(); });  // the key is for callers
    connect(button("pb_del"), &QToolButton::clicked, this, &qub_window::dbc_del_currentrecord);
    connect(button("pb_esc"), &QToolButton::clicked, this, &qub_window::closewindow);
}

QToolButton* qub_window::button(const char* name) const
{
    // The object name is the only link to a button, so a name changed in make_bars must be changed
    // at the calls as well.
    return findChild<QToolButton*>(QString::fromLatin1(name));
}

QLineEdit* qub_window::add_text(QFormLayout* form, const QString& field, const QString& caption, bool read_only)
{
    auto* box = new select_all_edit(this);
    // Two boxes carry other object names than their fields: recordid for the key field and rod_uid
    // for rog_uid. boxes_ keeps the real field name.
    box->setObjectName(field == rules_->kind().key_field ? QStringLiteral("recordid") : field == QStringLiteral("rog_uid") ? QStringLiteral("rod_uid") : field);
    const db::table_def& def = session_.def(rules_->kind().table);
    // The table's field width caps the input so that the text fits its column; a field of width 0
    // or missing from the table gets no cap here.
    for (const db::field_def& f : def.fields)
        if (f.name == field && f.width > 0 && !read_only)
            box->setMaxLength(f.width);
    box->setReadOnly(read_only || !may_change());
    QLabel* label = field == rules_->kind().order_field ? name_label() : new QLabel(caption, this);
    label->setText(caption);
    form->addRow(label, box);
    boxes_.emplace_back(field, box);
    return box;
}

QCheckBox* qub_window::add_check(QFormLayout* form, const QString& field, const QString& caption)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QStringLiteral("cb_") + field);
    box->setEnabled(may_change());
    form->addRow(QString(), box);
    boxes_.emplace_back(field, box);
    return box;
}

// The three boxes are read-only, so store leaves these fields of the record as they are.
void qub_window::add_id_row()
{
    auto* row = new QHBoxLayout;
    const std::pair<QString, QString> boxes[] = {{rules_->kind().key_field, QStringLiteral("Rec_Id: ")},
                                                 {QStringLiteral("rog_datetime"), QStringLiteral("Rög.idő: ")},
                                                 {QStringLiteral("rog_uid"), QStringLiteral("Rög.uid: ")}};
    for (const auto& [field, caption] : boxes) {
        auto* form = new QFormLayout;
        add_text(form, field, caption, true);
        row->addLayout(form);
    }
    root_->addLayout(row);
}

click_label* qub_window::name_label()
{
    // One label serves the form: it is made at the first request and handed out again after that,
    // so the click is connected just once.
    if (!name_label_) {
        name_label_ = new click_label(this);
        name_label_->setObjectName(QStringLiteral("lb_") + rules_->kind().order_field);
        connect(name_label_, &click_label::clicked, this, &qub_window::jump_by_name);
    }
    return name_label_;
}

// Takes over the register, opens the session and gets the first record; opened_ is set only when
// all of that worked. An early return leaves it alone, which tells the form's constructor not to
// fill the boxes.
void qub_window::start(std::unique_ptr<qub_register> rules, const QVariant& mode, const QVariant& id, const QString& missing_text)
{
    // Set before the session is opened, since the form goes on to build its boxes from
    // rules_->kind() even if the opening fails.
    rules_ = std::move(rules);
    mode_ = shell::parse_call_mode(mode, QStringLiteral("NEW"), QStringLiteral("MOD"));
    if (!session_.open(oenv_))
        return;
    QString title = caption_ + QStringLiteral("     /Dbc: ") + session_.container_path() + u'/';
    if (mode_ == shell::call_mode::normal) {
        setWindowTitle(title);
        if (!rules_->read_last_stored())
            return;
    } else {
        title += mode_ == shell::call_mode::new_record ? QStringLiteral("   Új felvitel!!!") : QStringLiteral("   Adat módosítás!!!");
        ui::apply_modal_look(this, {findChild<QWidget*>(QStringLiteral("pbgr_skip")), button("pb_del"), button("pb_print")}, title);
        if (!first_record(id, missing_text))
            return;
    }
    if (!may_change())
        for (const char* name : {"pb_new", "pb_save", "pb_del"})
            button(name)->setEnabled(false);
    opened_ = true;
}

bool qub_window::first_record(const QVariant& id, const QString& missing_text)
{
    if (mode_ == shell::call_mode::new_record) {
        rules_->new_record();
        return true;
    }
    // The key test comes first, so stored is not asked about an id of 0 or less; in both cases the
    // message appears and start gives up.
    const qint64 key = shell::call_key(id);
    if (key <= 0 || !rules_->stored(key)) {
        ui::message(missing_text, ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    return rules_->read(key);
}

void qub_window::refresh()
{
    const QVariantMap& r = rules_->record;
    for (const auto& [field, w] : boxes_) {
        const QVariant v = r.value(field);
        if (auto* box = qobject_cast<QCheckBox*>(w))
            box->setChecked(v.toBool());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"))
                                                             : v.toString());
    }
}

void qub_window::store()
{
    QVariantMap& r = rules_->record;
    for (const auto& [field, w] : boxes_) {
        // Read-only boxes are skipped: their text may be a formatted date, which would replace the
        // record's QDateTime with a string.
        if (auto* box = qobject_cast<QCheckBox*>(w))
            r.insert(field, box->isChecked());
        else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->isReadOnly())
            r.insert(field, edit->text());
    }
}

void qub_window::settled()
{
    shown_ = rules_->record;
}

bool qub_window::modified()
{
    // The record takes over the boxes' contents here, so it holds the edits even when the user
    // then chooses to stay.
    store();
    for (const auto& [field, w] : boxes_) {
        const QVariant now = rules_->record.value(field);
        const QVariant was = shown_.value(field);
        // Check boxes compare as booleans, so a missing value equals an unticked box; text
        // compares trimmed, so "abc" equals "abc  ".
        if (qobject_cast<QCheckBox*>(w) ? now.toBool() != was.toBool() : now.toString().trimmed() != was.toString().trimmed())
            return true;
    }
    return rules_->record.value(rules_->kind().key_field) != shown_.value(rules_->kind().key_field);
}

bool qub_window::may_drop_edits()
{
    if (!modified())
        return true;
    return ui::message(shell::unsaved_edits_question(), ui::msg_question_no, QStringLiteral("Figyelem")) == ui::id_yes;
}

void qub_window::focus_field(const QString& field)
{
    for (const auto& [f, w] : boxes_)
        if (f == field) {
            w->setFocus();
            return;
        }
}

void qub_window::leptetes(int n)
{
    // A step of 0 ends here without a question, as the test for n comes first.
    if (n == 0 || !may_drop_edits())
        return;
    rules_->step(n);
    refresh();
    settled();
}

void qub_window::jump_by_name()
{
    if (!may_drop_edits())
        return;
    if (rules_->jump_by_name()) {
        refresh();
        settled();
    }
}

void qub_window::uj()
{
    if (!may_drop_edits())
        return;
    rules_->new_record();
    refresh();
    settled();
    focus_field(QStringLiteral("nev"));
}

qint64 qub_window::dbc_save()
{
    store();
    const save_outcome out = rules_->save(worker_);
    if (!out.focus.isEmpty())
        focus_field(out.focus);
    // With a code of 0 or less nothing is settled: the boxes stay as typed, and the focus is on
    // the field the register named, if it has a box.
    if (out.code <= 0)
        return out.code;
    // The snapshot is renewed before closewindow, so that the saved values no longer count as
    // edits when the window closes; win_return_ is also set before closing.
    settled();
    if (mode_ != shell::call_mode::normal) {
        win_return_ = out.code;
        closewindow();
        return out.code;
    }
    refresh();
    ui::status(QStringLiteral("Rekord rögzítve"));
    return out.code;
}

void qub_window::dbc_del_currentrecord()
{
    store();
    // When remove answers false, the boxes and the snapshot stay as they were.
    if (rules_->remove(worker_)) {
        refresh();
        settled();
    }
}

qint64 open_window(qub_window* form)
{
    // A modeless form is handed to show_modeless and the call answers 0 at once. A modal one lives
    // until run_modal returns and is deleted here, so its key is taken out first.
    if (form->whivas_uzemmod() == shell::call_mode::normal) {
        show_modeless(form);
        return 0;
    }
    const qint64 saved = run_modal(*form);
    delete form;
    return saved;
}

}  // namespace qaltin::ident
