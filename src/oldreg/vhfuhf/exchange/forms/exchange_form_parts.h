#pragma once
// What the two exchange windows share: a label that opens the directory picker, a directory
// box that ends in a separator when it is left, and the Esc-bound exit button.

#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <functional>

class QPushButton;

namespace qaltin::oldreg {

// Chooses a directory starting at `start`; empty when none was chosen. Tests put in their own.
using directory_picker = std::function<QString(QWidget* parent, const QString& start)>;
QString pick_directory(QWidget* parent, const QString& start);

class picker_label : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A directory box of at most 200 characters whose text is selected on entry and ends in a
// separator when it is left.
QLineEdit* directory_box(const QString& name, const QString& text, QWidget* parent);
// Ties the label to the box: a click opens the picker (the label red meanwhile) and a chosen
// directory goes into the box with a closing separator.
void connect_picker(picker_label* label, QLineEdit* box, const directory_picker* picker);
// The exit button with the close picture, also pressed by Esc.
QPushButton* exit_button(QWidget* form, const QString& caption = QString());

}  // namespace qaltin::oldreg
