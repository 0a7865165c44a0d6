#pragma once
// Controls the old registries' maintenance windows share: the order combo, the "OnLine
// keresés" box, a step button, a caption that opens a pick list, and the entry rules of a box (capitals, a number of so many
// digits and decimals, a date).

#include <QDate>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QComboBox;
class QPushButton;
class QWidget;

namespace qaltin::oldreg {

// The order combo with its items (UTF-8), the item shown first and its texts.
QComboBox* order_combo(QWidget* parent, const char* name, const QList<const char*>& items, int current, const QString& status,
                       const QString& tip);
// "OnLine keresés", ticked; `toggled` gets each new state.
QCheckBox* online_search_box(QWidget* parent, std::function<void(bool)> toggled);
// A button of a step group (texts in UTF-8).
QPushButton* step_button(QWidget* parent, const char* name, const char* caption, const char* tip, const char* status,
                         std::function<void()> clicked);
// A caption that opens a pick list (or runs a calculation) when clicked: underlined, with a
// pointing hand. It answers the left button, or every button when `any_button`.
QLabel* pick_caption(const QString& text, QWidget* parent, std::function<void()> clicked, bool any_button = false);
// Typed letters turn into capitals.
void upper_case_box(QLineEdit* edit);
// The box selects its whole text when it is entered, so that typing replaces it.
void select_on_entry(QLineEdit* edit);
// Takes a number of `digits` integer digits and `decimals` decimals, right-aligned.
void number_box(QLineEdit* edit, int digits, int decimals);
// Takes a date as "éééé.hh.nn".
void date_box(QLineEdit* edit);

// The number a box holds: blanks left out, a decimal comma taken as a point (0 when empty).
double box_number(const QString& text);
// The date a box holds ("éééé.hh.nn", the closing point optional): the null date when the box
// is empty, nothing when the text is no date.
std::optional<QDate> box_date(const QString& text);
// A date as a box shows it (empty for no date).
QString box_date_text(const QVariant& value);

// Each binding whose box has the focus and was typed into goes to `left` (the text reaches its
// record before the window does anything else).
template <class Binding, class Left>
void commit_focused_boxes(const QList<Binding*>& bindings, Left&& left)
{
    for (Binding* b : bindings)
        if (b->edit->hasFocus() && b->edit->isModified())
            left(*b);
}

}  // namespace qaltin::oldreg
