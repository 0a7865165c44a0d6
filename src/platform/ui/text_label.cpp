/*
 * Answers both size hints of a simple label from one cached rectangle. Each hint first tests
 * whether the label qualifies and otherwise falls back to QLabel; the cache is checked against
 * text, alignment and font on each call and dropped on font or style changes.
 */
#include "platform/ui/text_label.h"

#include "platform/ui/text_measure.h"

#include <QEvent>
#include <QPicture>
#include <QStyle>
#include <QTextDocument>

namespace qaltin::ui {

bool text_label::one_line_of_plain_text() const
{
    // Under AutoText the content decides: a text that looks like HTML is left to QLabel, and so is
    // "A & B", because of its ampersand.
    const QString t = text();
    const bool rich = textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText
                      || (textFormat() == Qt::AutoText && Qt::mightBeRichText(t));
    return !t.isEmpty() && !rich && !wordWrap() && margin() == 0 && indent() < 0 && frameWidth() == 0 && contentsMargins().isNull()
           && minimumWidth() == 0 && !t.contains(u'&') && !t.contains(u'\n')
           && !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
           && pixmap().isNull() && picture().isNull()
#if QT_CONFIG(movie)
           && !movie()
#endif
        ;
}

QSize text_label::measure() const
{
    // QLabel's own measure of such a text: its bounding rectangle in a box of 2000 pixels,
    // aligned as the label aligns it with the centring left out, then at least the minimum size.
    ensurePolished();
    const QString t = text();
    if (measured_.isValid() && measured_text_ == t && measured_alignment_ == alignment() && measured_font_ == font())
        return measured_;
    // Left and right follow the text's own direction, not the widget's: AlignLeft becomes
    // AlignRight for right-to-left text.
    const Qt::Alignment align =
        QStyle::visualAlignment(t.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    const int flags = int(align & ~(Qt::AlignVCenter | Qt::AlignHCenter));
    measured_ = remembered_box_size(*this, flags, t).expandedTo(minimumSize());
    measured_text_ = t;
    measured_alignment_ = alignment();
    measured_font_ = font();
    return measured_;
}

QSize text_label::sizeHint() const
{
    return one_line_of_plain_text() ? measure() : QLabel::sizeHint();
}

QSize text_label::minimumSizeHint() const
{
    return one_line_of_plain_text() ? measure() : QLabel::minimumSizeHint();
}

void text_label::changeEvent(QEvent* event)
{
    // The style is not among the values compared in measure(), so its change has to invalidate the
    // size here.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measured_ = QSize();
    QLabel::changeEvent(event);
}

}  // namespace qaltin::ui
