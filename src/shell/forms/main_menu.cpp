/*
 * Builds the main window's menu bar from the menu table and carries out what is picked in it. Each
 * action keeps the address of its table item in a property; refreshing a popup reads that item
 * back and asks the window's controller whether it is enabled for a freshly taken menu state.
 * Triggering an action hands the same item to the controller, which runs a command on the focused
 * document or text control, a built-in command, or a form opened by name. The table must therefore
 * stay alive and unmoved while the menu exists, and the controller must be created before any
 * popup is filled or refreshed.
 */
#include "shell/forms/main_menu.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"
#include "shell/forms/main_window.h"
#include "shell/forms/menu_document.h"
#include "shell/menu_table.h"
#include "shell/forms/settings_form.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"

#include <QAction>
#include <QApplication>

#include <algorithm>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <optional>

namespace qaltin::shell {

namespace {

const char* const item_property = "qaltin_menu_item";

// Null for an action without the property, such as a separator: the invalid QVariant converts to
// 0. The caller must test for it.
const menu_item* item_of(const QAction* action)
{
    return reinterpret_cast<const menu_item*>(action->property(item_property).value<quintptr>());
}

// Nullopt means the command is not one for a document; `enabled` and `trigger` both ask this
// first, so a new document command has to be added here to reach the form.
std::optional<document_command> document_command_of(menu_command c)
{
    switch (c) {
    case menu_command::save: return document_command::save;
    case menu_command::save_as: return document_command::save_as;
    case menu_command::revert: return document_command::revert;
    case menu_command::page_setup: return document_command::page_setup;
    case menu_command::print_preview: return document_command::print_preview;
    case menu_command::print: return document_command::print;
    default: return std::nullopt;
    }
}

// The text control a clipboard command works on.
QWidget* text_control(QWidget* w)
{
    // An editable combo box can hold the focus itself, so its inner line edit is the target; one
    // that is not editable falls through to null.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable())
        return combo->lineEdit();
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return w;
    return nullptr;
}

// The three editor classes have no common base with these operations, hence a template called with
// the concrete type.
template <class Edit>
void run_text_command(Edit* e, menu_command c)
{
    switch (c) {
    case menu_command::undo: e->undo(); break;
    case menu_command::redo: e->redo(); break;
    case menu_command::cut: e->cut(); break;
    case menu_command::copy: e->copy(); break;
    case menu_command::paste: e->paste(); break;
    // With nothing selected, `del` removes the character right of the cursor in a line edit, while
    // the text edits are left unchanged.
    case menu_command::clear:
        if constexpr (std::is_same_v<Edit, QLineEdit>)
            e->del();
        else
            e->textCursor().removeSelectedText();
        break;
    default: break;
    }
}

// Keeps track of the form the user last worked in (the menu bar takes the focus away from
// it while a popup is open) and answers the menu's actions.
class menu_controller : public QObject {
public:
    explicit menu_controller(main_window* window) : QObject(window), window_(window)
    {
        // `controller_of` and `build_main_menu` find the controller by this name. The class has no
        // Q_OBJECT, so the type given to `findChild` matches any QObject and the name alone tells
        // it apart among the window's direct children.
        setObjectName(QStringLiteral("main_menu_controller"));
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && now->window() != window_)
                last_focus_ = now;
        });
    }

    // The focused form's widget: the focus of the active window when that is not the main
    // window, otherwise the last focus outside it.
    QWidget* focused_form_widget() const
    {
        if (QWidget* f = QApplication::focusWidget(); f && f->window() != window_)
            return f;
        // A form deleted meanwhile reads as null here, and a hidden one is not used either.
        if (last_focus_ && last_focus_->isVisible())
            return last_focus_;
        return nullptr;
    }

    // The nearest document form from the focused widget upwards. `parentWidget` also crosses
    // window borders, so a dialog whose parent lies in a document form leads to that document.
    document_form* focused_document() const
    {
        for (QWidget* w = focused_form_widget(); w; w = w->parentWidget())
            if (auto* doc = dynamic_cast<document_form*>(w))
                return doc;
        return nullptr;
    }

    // The skip condition wins over everything else; then a document command needs a focused form
    // that supports it, and a form item needs a registered opener. What is left, such as exit or
    // the text commands, is enabled.
    bool enabled(const menu_item& item, const menu_state& state) const
    {
        if (is_skipped(item, state))
            return false;
        if (auto doc = document_command_of(item.command)) {
            const document_form* form = focused_document();
            return form && form->supports(*doc);
        }
        if (!item.form.isEmpty())
            return form_registry::instance().has(item.form);
        return true;
    }

    void trigger(const menu_item& item)
    {
        // Support is checked again because the focus may have moved since the last refresh. A
        // document command ends here even when no form takes it.
        if (auto doc = document_command_of(item.command)) {
            if (document_form* form = focused_document(); form && form->supports(*doc))
                form->run(*doc);
            return;
        }
        switch (item.command) {
        case menu_command::exit:
            // After the popup has closed: the exit takes the menu down.
            QMetaObject::invokeMethod(window_, &main_window::exit_sequence, Qt::QueuedConnection);
            return;
        case menu_command::wizard_switch: qav_wizard_switch(window_); return;
        case menu_command::undo:
        case menu_command::redo:
        case menu_command::cut:
        case menu_command::copy:
        case menu_command::paste:
        case menu_command::clear: edit(item.command); return;
        default: break;
        }
        if (item.form.isEmpty())
            return;
        // The arguments are worked out from the state at the moment of the pick, not from the one
        // the popup was refreshed with.
        const QVariantList args = menu_call_args(item, current_menu_state());
        if (item.modal)
            form_registry::instance().open_modal(item.form, window_, args);
        else
            form_registry::instance().open(item.form, window_, args);
    }

private:
    // The current focus is tried first, even inside the main window, and only then the last form's
    // widget. Without a text control the casts all give null and nothing happens.
    void edit(menu_command c)
    {
        QWidget* target = text_control(QApplication::focusWidget());
        if (!target)
            target = text_control(focused_form_widget());
        if (auto* line = qobject_cast<QLineEdit*>(target))
            run_text_command(line, c);
        else if (auto* text = qobject_cast<QTextEdit*>(target))
            run_text_command(text, c);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
            run_text_command(plain, c);
    }

    main_window* window_;
    // A QPointer because forms are destroyed while the controller lives on.
    QPointer<QWidget> last_focus_;
};

// Climbs from a popup through its parent menus and the menu bar to the main window; null when the
// widget is not below one.
menu_controller* controller_of(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* win = qobject_cast<main_window*>(w))
            return win->findChild<menu_controller*>(QStringLiteral("main_menu_controller"), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// Recurses into nested popups. The references to `items` outlive this call, in the trigger lambdas
// and in the property, so a temporary list must not be passed.
void fill_popup(QMenu* menu, const QList<menu_item>& items, menu_controller* controller)
{
    for (const menu_item& item : items) {
        if (item.type == menu_item::kind::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item.type == menu_item::kind::popup) {
            QMenu* sub = menu->addMenu(mnemonic_text(item.caption, item.hot));
            sub->setObjectName(item.id);
            fill_popup(sub, item.items, controller);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub] { refresh_menu(sub); });
            action = sub->menuAction();
        } else {
            action = menu->addAction(mnemonic_text(item.caption, item.hot));
            // The controller is the context object, so deleting it also drops this connection.
            QObject::connect(action, &QAction::triggered, controller, [controller, &item] { controller->trigger(item); });
        }
        action->setObjectName(item.id);
        action->setStatusTip(item.status);
        if (!item.key.isEmpty())
            action->setShortcut(QKeySequence(item.key, QKeySequence::PortableText));
        action->setProperty(item_property, QVariant::fromValue(reinterpret_cast<quintptr>(&item)));
    }
}

}  // namespace

// Hidden widgets count too, since `allWidgets` lists them.
bool qav_wizard_window_exists()
{
    // The wizard is a window of its own or a form inside the main window.
    const QWidgetList all = QApplication::allWidgets();
    return std::any_of(all.begin(), all.end(), [](const QWidget* w) { return w->objectName() == u"f_qav_wizard"; });
}

menu_state current_menu_state()
{
    menu_state s;
    // Stays a callable, so open aliases are looked up when a condition asks, whereas the window
    // fields are snapshots.
    s.alias_open = [](const QStringList& aliases) { return db::alias_registry::instance().any_open(aliases); };
    s.wizard_window = qav_wizard_window_exists();
    s.modal_nested = QApplication::activeModalWidget() != nullptr;
    // Without a running context the environment fields keep the defaults of `menu_state`.
    if (app_context* ctx = app_context::current())
        fill_environment_state(s, ctx->radioenv);
    return s;
}

// Takes in nested popups as well, each level with its own state. A popup outside a main window
// keeps its enabled states.
void refresh_menu(QMenu* popup)
{
    menu_controller* controller = controller_of(popup);
    if (!controller)
        return;
    const menu_state state = current_menu_state();
    for (QAction* action : popup->actions()) {
        if (const menu_item* item = item_of(action))
            action->setEnabled(controller->enabled(*item, state));
        if (QMenu* sub = action->menu())
            refresh_menu(sub);
    }
}

void build_main_menu(main_window* window)
{
    // The settings form belongs to the shell itself.
    form_registry& forms = form_registry::instance();
    // `add` replaces an existing entry, so an opener already registered is kept.
    if (!forms.has(QStringLiteral("qelmo_ini")))
        forms.add(QStringLiteral("qelmo_ini"), [](QWidget* parent, const QVariantList&) { open_qelmo_ini(parent); });

    // The old controller must go before the new one is made, as both carry the same name and a
    // lookup could return the old one.
    delete window->findChild<menu_controller*>(QStringLiteral("main_menu_controller"), Qt::FindDirectChildrenOnly);
    auto* controller = new menu_controller(window);

    QMenuBar* bar = window->menuBar();
    bar->clear();
    bar->show();
    for (const menu_pad& pad : main_menu_table()) {
        QMenu* menu = bar->addMenu(mnemonic_text(pad.caption, pad.hot));
        menu->setObjectName(pad.id);
        menu->menuAction()->setObjectName(pad.id);
        menu->menuAction()->setStatusTip(pad.status);
        fill_popup(menu, pad.items, controller);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { refresh_menu(menu); });
        // Sets the enabled states before the popup is first shown, since shortcuts can fire
        // without it.
        refresh_menu(menu);
    }
    // Shortcuts of bars work without the popup being shown: keep the File bars current as
    // the focus moves between forms.
    QMenu* file = bar->findChild<QMenu*>(QStringLiteral("pad_fajl"), Qt::FindDirectChildrenOnly);
    // Connected after the controller's own `focusChanged` handler, and Qt calls slots in the order
    // of connection, so `last_focus_` is already up to date when this refresh reads it.
    QObject::connect(qApp, &QApplication::focusChanged, file, [file] { refresh_menu(file); });
}

void qav_wizard_switch(QWidget* parent)
{
    const QString wizard = QStringLiteral("qav_wizard");
    app_context* ctx = app_context::current();
    if (!ctx) {
        ui::message(QStringLiteral("Nem található meg egy fontos környezeti változó a memóriában! "
                                   "Kérem jelezze a fejlesztőnek!"),
                    ui::msg_warning, QStringLiteral("Probléma"));
        form_registry::instance().open(wizard, parent);
        return;
    }
    // Set in memory before the save, which writes this field to the stored row; if the save fails,
    // the switch stays on for the current run.
    ctx->radioenv.qav_wizard_onoff = 1;
    // The wizard opens now either way; a switch that is not stored is off again at the next start.
    if (outcome saved = ctx->radioenv.save_qav_wizard_onoff(); !saved)
        ui::message(saved.error(), ui::msg_warning, QStringLiteral("Hiba"));
    form_registry::instance().open(wizard, parent);
}

}  // namespace qaltin::shell
