#pragma once
// The main menu as data: seven pads, their popups and bars, each bar with its caption, hot
// letter, key, status text, what it does and when it is skipped. The menu builder turns
// the table into the menu bar; the tests walk the same table.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace qaltin::shell {

class radiokornyezet;

// What the skip conditions look at when a popup is about to show.
struct menu_state {
    std::function<bool(const QStringList& aliases)> alias_open;  // a table is open under one of them
    bool wizard_window = false;      // a top-level window `f_qav_wizard` exists
    bool modal_nested = false;       // a modal read is running
    int provider_id = 0;             // `qav_defszolgaltatocegid`
    int jel_epsz = 0, jel_epszh = 0, jel_epsznh = 0;
    bool postal_db = false;          // quva_qav in `qav_dir_data`
    bool postal_template = false;    // quva_qav in `qav_dir_ref`

    bool any_open(const QStringList& aliases) const { return alias_open && alias_open(aliases); }
};

// (The state of the running program, with the windows on screen, is the main menu's:
// forms/main_menu.h.)
// The part of the state that comes from an environment object.
void fill_environment_state(menu_state& s, const radiokornyezet& env);

using skip_condition = std::function<bool(const menu_state&)>;

// The toolkit commands of the File and Edit popups.
enum class menu_command {
    none,
    save, save_as, revert, page_setup, print_preview, print,
    undo, redo, cut, copy, paste, clear,
    exit, wizard_switch,
};

// The arguments a bar passes to its form, taken when the bar is chosen.
enum class call_args {
    none,                      // no arguments
    normal,                    // "Normal"
    normal_provider,           // "Normal", the default provider's id
    normal_provider_category,  // "Normal", the provider's id, the category code as text
};

struct menu_item {
    enum class kind { bar, separator, popup };
    kind type = kind::bar;
    QString id;       // objectName of the action (and of the popup's menu)
    QString caption;
    QChar hot;        // the underlined letter; null when none
    QString key;      // shortcut in portable text, e.g. "Ctrl+S"; empty when none
    QString status;   // status-bar text; empty when none
    QString form;     // the form the bar opens (for the wizard switch: the wizard form)
    call_args args = call_args::none;
    QString category;  // for normal_provider_category
    menu_command command = menu_command::none;
    bool modal = false;     // the form opens as a modal window (else modeless, beside the menu)
    skip_condition skip;    // empty: never skipped
    QList<menu_item> items;  // the popup's bars
};

struct menu_pad {
    QString id;
    QString caption;
    QChar hot;
    QString key;
    QString status;
    QList<menu_item> items;
};

const QList<menu_pad>& main_menu_table();

// The caption with '&' before its hot letter (the first occurrence, matching case).
QString mnemonic_text(const QString& caption, QChar hot);
// The call arguments of a bar on the given environment state.
QVariantList menu_call_args(const menu_item& item, const menu_state& state);
// Whether the bar is skipped now.
bool is_skipped(const menu_item& item, const menu_state& state);

}  // namespace qaltin::shell
