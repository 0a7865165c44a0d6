#pragma once
// What the record windows share on screen: the binding of controls to the in-memory record,
// numeric boxes that take a comma as the decimal point, grid cells edited under their field's
// rules (field_delegate.h), the light yellow look of a modal call, and the plain pick list
// that stands in until a program part installs its own.

#include "platform/db/pick_rows.h"
#include "platform/db/schema.h"
#include "platform/ui/field_delegate.h"

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QValidator;
class QWidget;

namespace qaltin::ui {

class listitemcode_combobox;

// The entry rule of a number of `places` places before the point (the minus sign takes one)
// and `decimals` after (decimals < 0: any number): letters are refused as they are typed.
QValidator* number_validator(int places, int decimals, QObject* parent);

// A numeric box of `places` places before the point (the minus sign takes one) and
// `decimals` after; decimals < 0 means no entry mask. A comma typed without Shift, Ctrl or
// Alt enters a decimal point; a right click can put a fixed value into it.
class number_edit : public QLineEdit {
    Q_OBJECT
public:
    number_edit(int places, int decimals, QWidget* parent = nullptr);
    double value() const;
    void set_value(double v);
    void set_right_click_value(std::optional<double> v) { right_click_value_ = v; }
Q_SIGNALS:
    void left_box();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int decimals_;
    std::optional<double> right_click_value_;
};

// Binds controls to the fields of an in-memory record: load shows the record, store takes
// the controls' values back.
class record_binder {
public:
    void text(const QString& field, QLineEdit* edit, bool upper = false);
    void number(const QString& field, number_edit* edit);
    void check(const QString& field, QCheckBox* box);
    void memo(const QString& field, QPlainTextEdit* edit);
    void date(const QString& field, QLineEdit* edit);
    void combo(const QString& field, ui::listitemcode_combobox* box);
    void read_only(const QString& field, QLineEdit* edit);

    void load(const QVariantMap& record) const;
    void store(QVariantMap& record) const;
    // The control of a field, nullptr when none.
    QWidget* control(const QString& field) const;
    // Calls `edited` whenever the user changes a bound control (typing, ticking, choosing);
    // values the program puts into them do not count.
    void on_user_edit(QObject* context, const std::function<void()>& edited) const;

private:
    enum class kind { text, number, check, memo, date, combo, read_only };
    struct binding {
        QString field;
        kind k;
        QWidget* w;
    };
    std::vector<binding> bindings_;
};

// The frame of a record window that a modal call answers a key from: closing asks first
// when edits on screen would be dropped, closes the window's tables once, and ends a modal
// call accepted when it saved a record. Esc closes the same way.
class record_dialog : public QDialog {
    Q_OBJECT
public:
    // False when the window could not open (it then goes away at once).
    virtual bool opened() const = 0;
    // The key a modal call saved, 0 without a save.
    qint64 win_return() const { return win_return_; }
    // Closes, after the question about unsaved edits; the window stays when the user keeps
    // them.
    void closewindow();

protected:
    using QDialog::QDialog;
    void reject() override;
    // A call that answers a key ("NEW", "MOD"…), not the window of the menu.
    virtual bool modal_call() const = 0;
    // False when the user keeps the unsaved edits on screen.
    virtual bool may_close() = 0;
    // Takes what is left to take and closes the window's tables, as the window closes.
    virtual void closing() = 0;

    qint64 win_return_ = 0;

private:
    bool closed_ = false;
};

// A modal call of a record window: the key it saved, 0 when it was left without a save or
// could not open.
qint64 run_modal(record_dialog& form);
// A record window the menu opens, modeless; one that could not open goes away.
void show_modeless(record_dialog* form);

// A grid cell being edited inside the window: its delegate hands the text to the grid and
// closes the editor, so that no typed text is lost before a save, a step or a close.
void commit_open_cell(QWidget* window);

// A modal call: the caption with its suffix, light yellow (red 255, green 255, blue 128),
// the given controls disabled. Shown modally, the window is centred on the main window.
void apply_modal_look(QDialog* dialog, const QList<QWidget*>& disabled, const QString& caption);

// The plain pick list: a modal list captioned "Választás listából" over the table in the
// request's order, with type-ahead in its search box.
qint64 plain_pick_list(const db::pick_request& request);
// Installs the plain list as the generic pick list unless one is installed.
void install_default_pick_list();

}  // namespace qaltin::ui
