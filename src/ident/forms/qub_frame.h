#pragma once
// The frame of the identifier forms: the call mode and its look, the bars of file and
// stepping buttons with their tips, the boxes bound to the record on screen, the firm label,
// the question before unsaved edits are dropped, and the result a modal call answers.

#include "ident/qub_records.h"

#include "shell/environment.h"
#include "shell/record_frame.h"
#include "shell/user.h"

#include "platform/ui/record_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QFormLayout;
class QMenu;
class QVBoxLayout;

namespace qaltin::ident {

// A label that answers a click and a right click.
class click_label : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void clicked();
    void right_clicked(const QPoint& global);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// An entry box that selects its whole content when it gets the focus.
class select_all_edit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// The four items of the shortcut menu of a linked record (a partner, an officer…): choose it
// from the list, enter a new one, view the one linked, unlink it.
struct link_menu_actions {
    QString word;  // "Partner", "Ügyintéző": the items' texts begin with it
    std::function<void()> choose, add, view, unlink;
};
QMenu* make_link_menu(QWidget* owner, const QString& name, const link_menu_actions& actions);
// Enables the items: choosing and adding when the user may change the record, viewing when a
// record is linked, unlinking when both hold (or, with unlink_needs_link false, when the user
// may change).
void enable_link_menu(QMenu* menu, bool change, bool linked, bool unlink_needs_link = true);

class qub_window : public ui::record_dialog {
    Q_OBJECT
public:
    ~qub_window() override;
    // False when the database could not be opened or a modification's record is not stored
    // (the window then closes at once).
    bool opened() const override { return opened_; }
    shell::call_mode whivas_uzemmod() const { return mode_; }
    shell::dolgozo& worker() { return worker_; }
    qub_register& rules() { return *rules_; }

    void leptetes(int n);
    // Runs the save; in a modal call a save that landed answers its key and closes.
    qint64 dbc_save();
    void dbc_del_currentrecord();
    void uj();
    void jump_by_name();
    // Shows the record on screen again.
    virtual void refresh();
    // Takes the boxes into the record.
    virtual void store();
    // True when the boxes hold edits that are not saved.
    virtual bool modified();

protected:
    qub_window(QWidget* parent, const QString& name, const QString& caption);
    bool modal_call() const override { return mode_ != shell::call_mode::normal; }
    bool may_close() override { return may_drop_edits(); }
    void closing() override { session_.close(); }

    // Opens the database and shows the first record the call asks for; `missing_text` is told
    // when a modification names a key no row holds.
    void start(std::unique_ptr<qub_register> rules, const QVariant& mode, const QVariant& id, const QString& missing_text);
    // What the call shows first in the modal modes; answers false when nothing can be shown.
    virtual bool first_record(const QVariant& id, const QString& missing_text);
    // The frame's rows: bars, firm label; the form adds its own below.
    QVBoxLayout* root() const { return root_; }
    QLineEdit* add_text(QFormLayout* form, const QString& field, const QString& caption, bool read_only = false);
    QCheckBox* add_check(QFormLayout* form, const QString& field, const QString& caption);
    // The read-only row of the key, the date of entry and the user who entered it.
    void add_id_row();
    // The label of the order field (the name, the document number): a click jumps to the
    // row the user picks in that order.
    click_label* name_label();
    // The record just shown is the one the edits are measured from.
    virtual void settled();
    // False when the user keeps unsaved edits (the question before they are dropped).
    bool may_drop_edits();
    void focus_field(const QString& field);
    bool may_change() const { return worker_.may_modify(); }
    QToolButton* button(const char* name) const;

    shell::radiokornyezet oenv_;
    shell::dolgozo worker_;
    qub_session session_;
    shell::call_mode mode_ = shell::call_mode::normal;
    bool opened_ = false;

private:
    void make_bars();

    QString caption_;
    QVBoxLayout* root_ = nullptr;
    std::unique_ptr<qub_register> rules_;
    std::vector<std::pair<QString, QWidget*>> boxes_;
    QVariantMap shown_;
    click_label* name_label_ = nullptr;
};

// A modal call answers the key it saved; the menu's window is modeless.
using ui::run_modal;
using ui::show_modeless;
// A window of the normal mode shown modeless (answers 0), of a modal mode run and then
// deleted (answers its key).
qint64 open_window(qub_window* form);

}  // namespace qaltin::ident
