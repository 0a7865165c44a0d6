#include "platform/ui/panels_once.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QToolButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <cstring>
#include <functional>
#include <vector>

namespace qaltin::ui {

namespace {

// The key of a drawing: what is drawn and in what settings, then the device's format, the size
// and the pixel under it.
class drawing_key {
public:
    void put(quint32 v) { key_.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void put(const QString& s)
    {
        put(quint32(s.size()));
        key_.append(reinterpret_cast<const char*>(s.utf16()), s.size() * qsizetype(sizeof(char16_t)));
    }
    void put(const QBrush& b) { put(b.style() == Qt::SolidPattern ? b.color().rgba() : quint32(0x01000000u | quint32(b.style()))); }
    void put(const QPalette& palette)
    {
        for (int group = 0; group < QPalette::NColorGroups; ++group)
            for (int role = 0; role < QPalette::NColorRoles; ++role)
                put(palette.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
    }
    const QByteArray& bytes() const { return key_; }

private:
    QByteArray key_;
};

enum drawing_kind : quint32 { line_edit_panel = 1, label_text = 2, combo_box_frame = 3, button_panel = 4 };

// A number for each font drawn with, in the order first drawn.
quint32 font_number(const QFont& font)
{
    static QHash<QFont, quint32> numbers;
    const auto found = numbers.constFind(font);
    return found != numbers.constEnd() ? *found : *numbers.insert(font, quint32(numbers.size()));
}

long copies = 0;

// What `draw` draws in `rect`, copied from an image kept for the program's run where it is
// known to be the same; false where it must be drawn.
bool copy_kept(QPainter* painter, const QRect& rect, const std::function<void(drawing_key&)>& settings,
               const std::function<void(QPainter*)>& draw)
{
    // The images kept, at most a few megabytes of them: a window resized over and over shows
    // its boxes in ever other sizes, and the oldest are let go all at once.
    static constexpr qsizetype most_bytes = 8 * 1024 * 1024;
    static QHash<QByteArray, QImage> kept;
    static qsizetype kept_bytes = 0;
    QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return false;
    auto* device = static_cast<QImage*>(engine->paintDevice());
    if ((device->format() != QImage::Format_RGB32 && device->format() != QImage::Format_ARGB32_Premultiplied)
        || device->devicePixelRatio() != 1.0 || painter->opacity() != 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform t = painter->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy()))
        return false;
    const QRect at = rect.translated(qRound(t.dx()), qRound(t.dy()));
    if (at.isEmpty() || !device->rect().contains(at) || qsizetype(at.width()) * at.height() * 4 > most_bytes / 64)
        return false;  // a large one is drawn: it would crowd out the small ones kept
    // The pixels under it: one opaque colour, or it is drawn (over a translucent pixel the copy
    // would not blend as the drawing does).
    const quint32 under = reinterpret_cast<const quint32*>(device->constScanLine(at.top()))[at.left()];
    if (qAlpha(under) != 255)
        return false;
    static std::vector<quint32> plain_line;
    plain_line.assign(size_t(at.width()), under);
    const size_t line_bytes = size_t(at.width()) * sizeof(quint32);
    for (int y = at.top(); y <= at.bottom(); ++y)
        if (std::memcmp(reinterpret_cast<const quint32*>(device->constScanLine(y)) + at.left(), plain_line.data(), line_bytes) != 0)
            return false;
    drawing_key key;
    settings(key);
    for (const quint32 v : {quint32(device->format()), quint32(at.width()), quint32(at.height()), under})
        key.put(v);
    auto found = kept.constFind(key.bytes());
    if (found == kept.constEnd()) {
        // Drawn as the widget's painter would draw it: on the same pixels, from a painter in the
        // same state.
        QImage image(at.size(), device->format());
        image.fill(under);
        {
            QPainter p(&image);
            p.setPen(painter->pen());
            p.setBrush(painter->brush());
            p.setFont(painter->font());
            p.setRenderHints(painter->renderHints());
            p.setBackground(painter->background());
            p.setBackgroundMode(painter->backgroundMode());
            p.setLayoutDirection(painter->layoutDirection());
            draw(&p);
        }
        if (kept_bytes + image.sizeInBytes() > most_bytes) {
            kept.clear();
            kept_bytes = 0;
        }
        kept_bytes += image.sizeInBytes();
        found = kept.insert(key.bytes(), image);
    }
    painter->drawImage(rect.topLeft(), *found);
    ++copies;
    return true;
}

class panel_once_style final : public QProxyStyle {
public:
    panel_once_style() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element == PE_PanelLineEdit && frame && qobject_cast<const QLineEdit*>(widget)
            && frame->palette.brush(QPalette::Base).style() == Qt::SolidPattern) {
            QStyleOptionFrame at_origin(*frame);
            at_origin.rect.moveTopLeft(QPoint(0, 0));
            const auto key = [frame](drawing_key& k) {
                for (const quint32 v : {quint32(line_edit_panel), quint32(frame->state), quint32(frame->direction),
                                        quint32(frame->lineWidth), quint32(frame->midLineWidth), quint32(frame->features),
                                        quint32(frame->frameShape)})
                    k.put(v);
                k.put(frame->palette);
            };
            const auto draw = [&](QPainter* p) { QProxyStyle::drawPrimitive(element, &at_origin, p, widget); };
            if (copy_kept(painter, option->rect, key, draw))
                return;
        }
        // A push or tool button's panel, by its features when it has them.
        if (element == PE_PanelButtonCommand && (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget))) {
            const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            const auto draw = [&](QPainter* p) {
                // The option copied whole (a button's with its features), at the image's origin.
                const auto at_origin = [&](auto copy) {
                    copy.rect.moveTopLeft(QPoint(0, 0));
                    QProxyStyle::drawPrimitive(element, &copy, p, widget);
                };
                if (button)
                    at_origin(*button);
                else
                    at_origin(*option);
            };
            const auto key = [&](drawing_key& k) {
                for (const quint32 v : {quint32(button_panel), quint32(option->type), quint32(option->version), quint32(option->state),
                                        quint32(option->direction), button ? quint32(button->features) : 0u})
                    k.put(v);
                k.put(option->palette);
            };
            if (copy_kept(painter, option->rect, key, draw))
                return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled, const QString& text,
                      QPalette::ColorRole role) const override
    {
        // A label's text, as the style sets it with the painter's pen, font and settings, where
        // it is set in the whole of the label (a text running over its box is cut where the
        // label ends, as the image of its box cuts it).
        const QPaintDevice* on = painter->device();
        if (!text.isEmpty() && on && on->devType() == QInternal::Widget
            && static_cast<const QWidget*>(on)->rect() == rect && qobject_cast<const QLabel*>(static_cast<const QWidget*>(on))
            && painter->pen().style() == Qt::SolidLine
            && (role == QPalette::NoRole || palette.brush(role).style() == Qt::SolidPattern)) {
            const auto key = [&](drawing_key& k) {
                for (const quint32 v : {quint32(label_text), quint32(flags), quint32(enabled), quint32(role),
                                        quint32(painter->layoutDirection()), quint32(painter->renderHints()),
                                        painter->pen().color().rgba(), quint32(qRound(painter->pen().widthF() * 1024)),
                                        role == QPalette::NoRole ? 0u : palette.brush(role).color().rgba()})
                    k.put(v);
                k.put(font_number(painter->font()));
                k.put(text);
            };
            const auto draw = [&](QPainter* p) {
                QProxyStyle::drawItemText(p, QRect(QPoint(0, 0), rect.size()), flags, palette, enabled, text, role);
            };
            if (copy_kept(painter, rect, key, draw))
                return;
        }
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }

};

panel_once_style* shared_style()
{
    static QPointer<panel_once_style> style;
    if (!style) {
        style = new panel_once_style;
        style->setParent(qApp);
    }
    return style;
}

// True when the widget is drawn by the application's own Fusion style with no style sheet.
bool under_plain_fusion(const QWidget* w)
{
    QStyle* app = QApplication::style();
    return w && app && QString::fromLatin1(app->metaObject()->className()) == u"QFusionStyle" && qApp->styleSheet().isEmpty()
           && w->styleSheet().isEmpty() && w->style() == app;
}

}  // namespace

bool draw_panel_once(QWidget* box)
{
    if (!(qobject_cast<QLineEdit*>(box) || qobject_cast<QLabel*>(box) || qobject_cast<QPushButton*>(box)
          || qobject_cast<QToolButton*>(box))
        || !under_plain_fusion(box))
        return false;
    box->setStyle(shared_style());
    return true;
}

void draw_combo_box_once(QPainter& painter, const QStyleOptionComboBox& option, const QComboBox* box)
{
    if (under_plain_fusion(box) && option.palette.brush(QPalette::Base).style() == Qt::SolidPattern) {
        QStyleOptionComboBox at_origin(option);
        at_origin.rect.moveTopLeft(QPoint(0, 0));
        const auto key = [&option](drawing_key& k) {
            for (const quint32 v : {quint32(combo_box_frame), quint32(option.state), quint32(option.direction),
                                    quint32(option.editable), quint32(option.frame), quint32(option.subControls),
                                    quint32(option.activeSubControls), quint32(option.currentIcon.cacheKey()),
                                    quint32(option.currentIcon.cacheKey() >> 32), quint32(option.iconSize.width()),
                                    quint32(option.iconSize.height()), quint32(option.textAlignment)})
                k.put(v);
            k.put(option.currentText);
            k.put(option.palette);
        };
        const auto draw = [&](QPainter* p) { box->style()->drawComplexControl(QStyle::CC_ComboBox, &at_origin, p, box); };
        if (copy_kept(&painter, option.rect, key, draw))
            return;
    }
    box->style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, box);
}

long copied_panels()
{
    return copies;
}

}  // namespace qaltin::ui
