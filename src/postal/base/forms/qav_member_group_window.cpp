/*
 * Edits a named group and its member list in a modal dialog whose texts and object names come from
 * a look structure. The group itself lives in a logic object made by the caller's factory. The
 * name box is copied into it on saving, and member changes reach it through `take_members`. Saving
 * either closes the window or moves the focus to what the logic refused, while leaving by `reject`
 * asks first.
 */
#include "postal/base/forms/qav_member_group_window.h"

#include "postal/base/forms/qav_form_buttons.h"

#include "shell/app_context.h"

#include "platform/message.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::postal {

qav_member_group_window::qav_member_group_window(make_logic make, const QString& mode, int id,
                                                 const qav_member_group_window_look& look, QWidget* parent)
    : QDialog(parent), look_(look)
{
    setObjectName(look.object_name);
    setModal(true);
    // No close box: the window is left by its own button or Esc, both with the question.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(look.title);
    setMinimumSize(455, 440);
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    // The logic must be made and opened before the widgets, since the name box takes its text from
    // it. A refused opening only sets the flag; the widgets are still built. The member table
    // starts without rows and is not filled here.
    logic_ = make(env, worker);
    kileptetes_ = !logic_->open(mode, id);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    tb_nev_ = new QLineEdit(logic_->group_name(), this);
    tb_nev_->setObjectName(look.name_box);
    tb_nev_->setMaxLength(look.name_length);
    tb_nev_->installEventFilter(this);
    form->addRow(new QLabel(look.name_label, this), tb_nev_);
    layout->addLayout(form);
    lst_ = new QTableWidget(0, int(look.headers.size()), this);
    lst_->setObjectName(look.list_name);
    lst_->setHorizontalHeaderLabels(look.headers);
    lst_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lst_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lst_->verticalHeader()->hide();
    lst_->verticalHeader()->setDefaultSectionSize(lst_->fontMetrics().height() + 6);
    if (look.stretch_first)
        lst_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(lst_, 1);

    auto* buttons = new QHBoxLayout();
    pb_lista_ = new QPushButton(QStringLiteral("Lista módosítása"), this);
    pb_lista_->setObjectName(QStringLiteral("pb_lista"));
    auto* pb_ok = new QPushButton(QStringLiteral("Mentés"), this);
    pb_ok->setObjectName(QStringLiteral("pb_ok"));
    pb_ok->setToolTip(QStringLiteral("Mentés"));
    auto* pb_esc = qav_close_button(this, QStringLiteral("Kilépés"));
    for (QPushButton* b : {pb_lista_, pb_ok})
        b->setAutoDefault(false);
    buttons->addWidget(pb_lista_);
    buttons->addStretch(1);
    buttons->addWidget(pb_ok);
    buttons->addWidget(pb_esc);
    layout->addLayout(buttons);
    connect(pb_lista_, &QPushButton::clicked, this, [this] { lista_modositasa(); });
    connect(pb_ok, &QPushButton::clicked, this, [this] { save(); });
    connect(pb_esc, &QPushButton::clicked, this, &qav_member_group_window::reject);
    // A read-only group can still be looked at and closed, as the close button stays enabled.
    if (logic_->read_only())
        for (QWidget* w : std::initializer_list<QWidget*>{tb_nev_, pb_lista_, pb_ok})
            w->setEnabled(false);
}

// The picker gets a copy of the member ids, so the group changes only when `take_members` is given
// the result along with the picker's answer. The table is refilled whatever that answer was.
void qav_member_group_window::lista_modositasa()
{
    QList<int> ids = logic_->aparaaktiv();
    const int r = pick(ids);
    logic_->take_members(r, ids);
    fill();
}

// Selecting the name waits for the event loop, because the mouse press that gave the focus would
// otherwise clear the selection. On leaving the box, a non-empty answer from `name_left` is shown
// in the status line but does not hold the focus back.
bool qav_member_group_window::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tb_nev_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, tb_nev_, [b = tb_nev_] { b->selectAll(); });
    else if (watched == tb_nev_ && event->type() == QEvent::FocusOut && look_.name_left)
        if (const QString why = look_.name_left(tb_nev_->text()); !why.isEmpty())
            ui::status(why, 2000, true);
    return QDialog::eventFilter(watched, event);
}

bool qav_member_group_window::save()
{
    // The logic saves its own copy of the name, so the box must be written back first.
    logic_->group_name() = tb_nev_->text();
    const auto answer = logic_->adatmentes();
    if (answer.close) {
        // Closes through `accept`, so the question in `reject` is not asked. The window can close
        // without a save, which is why `saved` is returned and not simply true.
        QDialog::accept();
        return answer.saved;
    }
    if (answer.to == qav_member_group_core::focus::name)
        tb_nev_->setFocus();
    else if (answer.to == qav_member_group_core::focus::members)
        pb_lista_->setFocus();
    return false;
}

void qav_member_group_window::reject()
{
    // The question is skipped after a failed opening, as there is nothing to lose then. Any answer
    // but yes keeps the window open.
    if (!kileptetes_) {
        ui::clear_status();
        if (ui::message(look_.close_question, ui::msg_question, QStringLiteral("Megerősítés")) != ui::id_yes)
            return;
    }
    QDialog::reject();
}

}  // namespace qaltin::postal
