#pragma once
// Measures of texts in a widget's font, remembered for the program's run: windows that are
// opened again measure the same captions, widths and list entries in the same fonts, and
// laying a text out costs some tens of thousands of instructions each time. Each answer is
// the one QFontMetrics gives for the widget's font at the widget's resolution.

#include <QSize>
#include <QString>

class QWidget;

namespace qaltin::ui {

// QFontMetrics::horizontalAdvance(text) in the widget's font.
int remembered_advance(const QWidget& w, const QString& text);
// QFontMetrics::boundingRect(text).width() in the widget's font.
int remembered_bounding_width(const QWidget& w, const QString& text);
// The size of QFontMetrics::boundingRect(0, 0, 2000, 2000, flags, text) in the widget's font.
QSize remembered_box_size(const QWidget& w, int flags, const QString& text);

}  // namespace qaltin::ui
