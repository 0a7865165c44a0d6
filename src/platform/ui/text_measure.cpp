#include "platform/ui/text_measure.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QWidget>

#include <functional>

namespace qaltin::ui {

namespace {

// What is measured: the advance, the width of the bounding rectangle, or the size of the
// rectangle of a text set in a box with flags (the flags above these two).
enum measure_kind : qint64 { advance = 0, bounding_width = 1, in_box = 2 };

QSize remembered(const QWidget& w, const QString& text, qint64 kind, const std::function<QSize(const QFontMetrics&)>& measure)
{
    // A font is told by its request and the resolution it is measured at; the texts of each
    // font and kind of measure are kept apart.
    static QHash<std::pair<QFont, qint64>, QHash<QString, QSize>> measures;
    const qint64 resolution = (qint64(w.logicalDpiX()) << 48) | (qint64(w.logicalDpiY()) << 32);
    QHash<QString, QSize>& of_font = measures[{w.font(), resolution | kind}];
    const auto known = of_font.constFind(text);
    if (known != of_font.constEnd())
        return *known;
    const QSize measured = measure(w.fontMetrics());
    of_font.insert(text, measured);
    return measured;
}

}  // namespace

int remembered_advance(const QWidget& w, const QString& text)
{
    return remembered(w, text, advance, [&](const QFontMetrics& fm) { return QSize(fm.horizontalAdvance(text), 0); }).width();
}

int remembered_bounding_width(const QWidget& w, const QString& text)
{
    return remembered(w, text, bounding_width, [&](const QFontMetrics& fm) { return QSize(fm.boundingRect(text).width(), 0); })
        .width();
}

QSize remembered_box_size(const QWidget& w, int flags, const QString& text)
{
    return remembered(w, text, in_box + (qint64(quint32(flags)) << 2),
                      [&](const QFontMetrics& fm) { return fm.boundingRect(0, 0, 2000, 2000, flags, text).size(); });
}

}  // namespace qaltin::ui
