#pragma once
// `text_label`: a label of one line of plain text, such as a form's caption. It is QLabel in
// every respect but its measure: QLabel lays its text out three times for its two size hints
// (the hint, the height of one line and the narrowest width), which for one line of plain text
// that does not wrap are one and the same rectangle; this label takes it once (from the
// measures remembered for the program's run, text_measure.h) and keeps it until its text,
// alignment, font or style changes. Any other label (wrapping, rich text, a
// margin, an indent, a frame, a mnemonic, selectable text, a picture, a minimum width, no
// text at all) is
// measured by QLabel itself.

#include <QFont>
#include <QLabel>

namespace qaltin::ui {

class text_label : public QLabel {
    Q_OBJECT
public:
    explicit text_label(QWidget* parent = nullptr) : QLabel(parent) {}
    explicit text_label(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // True when QLabel's three measures are the one taken here.
    bool one_line_of_plain_text() const;
    QSize measure() const;

    mutable QSize measured_;  // invalid until measured
    mutable QString measured_text_;
    mutable Qt::Alignment measured_alignment_;
    mutable QFont measured_font_;
};

}  // namespace qaltin::ui
