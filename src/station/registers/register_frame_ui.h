#pragma once
// The widgets the registers share: the button bar and the stepping bar, the light yellow
// look of a modal call, labels and buttons that answer a right click, numeric boxes that
// take a comma as the decimal point, the binding of controls to the in-memory record, and
// the plain pick list that stands in until the registry installs its own.

#include "station/registers/register_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QDialog;
class QPlainTextEdit;

namespace qaltin::geodesy {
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

class clickable_label : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void clicked();
    void right_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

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

// Binds controls to the fields of an in-memory record: load shows the record, store takes
// the controls' values back.
class record_binder {
public:
    void text(const QString& field, QLineEdit* edit, bool upper = false);
    void number(const QString& field, number_edit* edit);
    void check(const QString& field, QCheckBox* box);
    void memo(const QString& field, QPlainTextEdit* edit);
    void date(const QString& field, QLineEdit* edit);
    void combo(const QString& field, geodesy::listitemcode_combobox* box);
    void read_only(const QString& field, QLineEdit* edit);

    void load(const QVariantMap& record) const;
    void store(QVariantMap& record) const;
    // The control of a field, nullptr when none.
    QWidget* control(const QString& field) const;

private:
    enum class kind { text, number, check, memo, date, combo, read_only };
    struct binding {
        QString field;
        kind k;
        QWidget* w;
    };
    std::vector<binding> bindings_;
};

// The plain pick list: a modal list captioned "Választás listából" over the table in the
// request's order, with type-ahead in its search box.
qint64 plain_pick_list(const pick_request& request);
// Installs the plain list as the generic pick list unless one is installed.
void install_default_pick_lists();

}  // namespace qaltin::station
