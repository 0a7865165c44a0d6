#pragma once
// The widgets the registers share: the button bar and the stepping bar, the light yellow
// look of a modal call, labels and buttons that answer a right click, the field rows of a
// register's form (bound to the in-memory record by the platform's record binder), the frame of a register window, and the plain pick list
// that stands in until the registry installs its own.

#include "station/registers/register_frame.h"

#include "platform/ui/record_window.h"
#include "platform/ui/text_label.h"

#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

class QCheckBox;
class QFormLayout;
class QHBoxLayout;
class QPlainTextEdit;
class QTabWidget;
class QValidator;
class QVBoxLayout;

namespace qaltin::ui {
class listitemcode_combobox;
}

namespace qaltin::station {

class action_button : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
Q_SIGNALS:
    void right_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class clickable_label : public ui::text_label {
    Q_OBJECT
public:
    using ui::text_label::text_label;
Q_SIGNALS:
    void clicked();
    void right_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A partner code box left: emptied, it shows the stored code again (the link stays; unlinking
// is the menu's). True when another code was typed, which the caller then takes.
bool partner_code_typed(QLineEdit* box, const QString& stored_code);

// The record binding and the number boxes are the platform's.
using ui::field_delegate;
using ui::number_edit;
using ui::number_validator;
using ui::record_binder;

struct bar_texts {
    QString print_tooltip, print_status;
    QStringList step_status;  // "<<", "<", "?", ">", ">>"; empty when the bar has none
};

// The file buttons (objectNames pb_uj, pb_ment, pb_torol, pb_kilep, pb_nyomtat) and the
// stepping buttons (pb_elso "<<", pb_elozo "<", pb_lista "?", pb_kovetkezo ">",
// pb_utolso ">>") of a register.
struct register_bars {
    action_button *uj, *ment, *torol, *kilep, *nyomtat;
    action_button *elso, *elozo, *lista, *kovetkezo, *utolso;
    QWidget* file_bar;
    QWidget* step_bar;
    // The stepping buttons with their steps.
    std::vector<std::pair<action_button*, int>> steps() const;
};
register_bars make_register_bars(QWidget* parent, const bar_texts& texts);

// A modal call: centred, light yellow, the caption with its suffix; stepping, delete and
// print disabled.
void apply_modal_look(QDialog* dialog, register_bars& bars, const QString& caption);

// ---- field rows

enum class field_kind { text, upper, number, code, check, memo, read_only };

// One field of a register's form, as its table of rows lists it.
struct field_row {
    const char* field;
    const char* caption;
    field_kind k;
    int a;  // text length or places before the point
    int b;  // decimals (-1: no entry mask), or the code list of a code row
    const char* status;
    const char* tooltip;
    const char* unit = nullptr;  // the unit label beside the box ("dB", "dBW"), none when null
};

// A caption standing alone, for a list's header: without its closing colon and blanks.
QString caption_alone(const char* caption);

// The captions of the rows' fields standing alone, for the pick lists' headers: a caption
// without its closing colon; one that reads only beside its neighbour ("ver.: ", "-") gives
// way to the row's tool tip or, failing that, its status text.
QHash<QString, QString> field_captions_of(std::initializer_list<std::span<const field_row>> tables);

// Makes the control of a row, named after its field, binds it to the field (a code row's
// box reads and writes the field of record and lists code_lists[b]) and adds it to the form
// under its caption; a tick box carries its caption itself. A number row without an entry
// mask takes the places and decimals of its field in `table` (the catalogue's), so that the
// box refuses what the field cannot hold. Answers the control.
QWidget* add_field_row(QFormLayout* form, QWidget* owner, record_binder& binder, QVariantMap* record,
                       const field_row& row, const QStringList& code_lists = {}, const db::table_def* table = nullptr);

// ---- the frame of a register window

// What the register windows share around their own controls: the call mode and the look of a
// modal call, the registry tables under the register's prefix, the bars above the window with
// save, delete, stepping and close, the pick lists that choose a record, and the key a modal
// call answers.
class register_window : public ui::record_dialog {
    Q_OBJECT
public:
    // False when the registry or the work table could not be opened (the window then
    // closes at once).
    bool opened() const override { return !kileptetes_; }
    call_mode whivas_uzemmod() const { return mode_; }
    shell::dolgozo& worker() { return worker_; }

    virtual void adatmentes() = 0;
    void delete_currentrecord();
    // A step asks first when the record on screen holds edits that were not saved.
    void leptetes(int step);
    // True when the record on screen differs from the one last read, made or saved.
    bool modified();
    // Shows the in-memory record again.
    virtual void refresh() = 0;

protected:
    // `name` is the window's objectName, `prefix` the alias prefix of its registry tables.
    register_window(QWidget* parent, const QString& name, const QString& prefix);
    bool modal_call() const override { return mode_ != call_mode::normal; }
    // Closing asks the same question as a step.
    bool may_close() override { return may_discard(); }
    void closing() override;

    // Reads the call mode ("NEWCEG"/"MODCEG"…) and opens the registry and the work table of
    // the rules; false when one of them failed (the window then closes at once).
    bool open_registry(register_rules& rules, const QVariant& mode, const QString& new_text, const QString& mod_text);
    // The record the call asks for: an empty one for a new record, the record of id for a
    // modification (both in the modal look, captioned with the mode's suffix), the last
    // stored one otherwise.
    void start_call(const QString& caption, const QString& modify_suffix, const QVariant& id);
    // Makes the bars above the window, wired to save, delete, stepping and close; answers
    // the row that holds them.
    QHBoxLayout* add_bars(QVBoxLayout* root, const bar_texts& texts);
    // A record saved: a modal call answers its key and closes, otherwise the record shows
    // again with the status "Rekord rögzítve".
    void after_save();
    // Reads and shows the row the user picks.
    void read_picked(const pick_list& pick, const pick_request& request);
    // False, with the message, when no stored record is on screen to print the datasheet
    // of; `what` names the kind ("berendezés", "antenna").
    bool datasheet_ready(const QString& what) const;
    // Puts the focus on the control of a field, when there is one, showing the page that
    // holds it first.
    void focus_control(const QString& field) const;
    // Runs the rule of a box the user has left, once: the message of a rule takes the focus
    // from the box, and that must not run the rule again under the first message.
    void field_rule(const std::function<void()>& rule);
    // The in-memory record that binder_ shows; the form names it once it has its rules.
    void bind_record(QVariantMap* record) { record_ = record; }
    // Takes what the user has typed and not yet handed over into the record: an open grid
    // cell into its grid, then every bound box into the record. Runs before a page or view
    // shows the record again, before a step, a save, a print and a close, so that no typed
    // text is lost.
    void commit_typed();
    // A change of page takes the typed text first, then shows the record again.
    void watch_pages(QTabWidget* pages);
    // The record just read, made or saved is shown and taken as the one without edits.
    void show_fresh();
    // "Az adatlapon el nem mentett módosítások vannak!" with No preselected, when the record
    // holds edits: false when the user keeps them (the boxes show them again).
    bool may_discard();
    // Closes the registry's tables; a window that holds more on them closes that first.
    virtual void database_close();

    shell::radiokornyezet oenv_;
    shell::dolgozo worker_;
    registry_session session_;
    call_mode mode_ = call_mode::normal;
    bool kileptetes_ = false;
    register_bars bars_{};
    record_binder binder_;

private:
    register_rules* rules_ = nullptr;
    QVariantMap* record_ = nullptr;
    QVariantMap fresh_;       // the record as last read, made or saved
    bool user_edited_ = false;  // the user changed a box since then
    bool edits_watched_ = false;
    bool in_field_rule_ = false;
};

// A modal call answers the key it saved; the menu's window is modeless.
using ui::run_modal;
using ui::show_modeless;

// The plain pick list (the platform's) stands in until the registry installs its own.
using ui::plain_pick_list;
inline void install_default_pick_lists()
{
    ui::install_default_pick_list();
}

}  // namespace qaltin::station
