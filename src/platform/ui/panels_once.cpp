#include "platform/ui/panels_once.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>

#include <functional>

namespace qaltin::ui {

namespace {

// The key of a panel: what it is, its size and state, its palette's colours, the pixel under
// it, the device's format and the frame's settings.
class panel_key {
public:
    panel_key(int kind, const QStyleOption& o, QImage::Format format, quint32 under)
    {
        key_.reserve(32 * 4 + QPalette::NColorGroups * QPalette::NColorRoles * 4);
        for (const quint32 v : {quint32(kind), quint32(o.rect.width()), quint32(o.rect.height()), quint32(o.state),
                                quint32(o.direction), quint32(format), under})
            put(v);
        for (int group = 0; group < QPalette::NColorGroups; ++group)
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const QBrush& b = o.palette.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role));
                put(b.style() == Qt::SolidPattern ? b.color().rgba() : quint32(0x01000000u | quint32(b.style())));
            }
    }
    void put(quint32 v) { key_.append(reinterpret_cast<const char*>(&v), sizeof v); }
    const QByteArray& bytes() const { return key_; }

private:
    QByteArray key_;
};

class panel_once_style final : public QProxyStyle {
public:
    panel_once_style() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element == PE_PanelLineEdit && frame && qobject_cast<const QLineEdit*>(widget)) {
            QStyleOptionFrame at_origin(*frame);
            at_origin.rect.moveTopLeft(QPoint(0, 0));
            const auto key = [frame](panel_key& k) {
                for (const quint32 v : {quint32(frame->lineWidth), quint32(frame->midLineWidth), quint32(frame->features),
                                        quint32(frame->frameShape)})
                    k.put(v);
            };
            const auto draw = [&](QPainter* p) { QProxyStyle::drawPrimitive(element, &at_origin, p, widget); };
            if (draw_kept(element, *option, painter, key, draw))
                return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    mutable long copied = 0;

private:
    // The panel copied from a kept image where it is known to be the same; false where it
    // must be drawn.
    bool draw_kept(int kind, const QStyleOption& option, QPainter* painter, const std::function<void(panel_key&)>& settings,
                   const std::function<void(QPainter*)>& draw) const;

    static constexpr int most_kept = 512;
    mutable QHash<QByteArray, QImage> kept_;
};

bool panel_once_style::draw_kept(int kind, const QStyleOption& option, QPainter* painter,
                                 const std::function<void(panel_key&)>& settings, const std::function<void(QPainter*)>& draw) const
{
    QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return false;
    auto* device = static_cast<QImage*>(engine->paintDevice());
    if ((device->format() != QImage::Format_RGB32 && device->format() != QImage::Format_ARGB32_Premultiplied)
        || device->devicePixelRatio() != 1.0 || painter->opacity() != 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    if (option.palette.brush(QPalette::Base).style() != Qt::SolidPattern)
        return false;
    const QTransform t = painter->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy()))
        return false;
    const QRect at = option.rect.translated(qRound(t.dx()), qRound(t.dy()));
    if (at.isEmpty() || !device->rect().contains(at))
        return false;
    // The pixels under the box: one opaque colour, or the panel is drawn (over a translucent
    // pixel the copy would not blend as the drawing does).
    const quint32 under = reinterpret_cast<const quint32*>(device->constScanLine(at.top()))[at.left()];
    if (qAlpha(under) != 255)
        return false;
    for (int y = at.top(); y <= at.bottom(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(device->constScanLine(y));
        for (int x = at.left(); x <= at.right(); ++x)
            if (line[x] != under)
                return false;
    }
    panel_key key(kind, option, device->format(), under);
    settings(key);
    auto found = kept_.constFind(key.bytes());
    if (found == kept_.constEnd()) {
        // Drawn as the box's painter would draw it: on the same pixels, from a painter begun as
        // the box's was.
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
            draw(&p);
        }
        if (kept_.size() >= most_kept)
            kept_.clear();
        found = kept_.insert(key.bytes(), image);
    }
    painter->drawImage(option.rect.topLeft(), *found);
    ++copied;
    return true;
}

panel_once_style* shared_style()
{
    static QPointer<panel_once_style> style;
    if (!style) {
        style = new panel_once_style;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

bool draw_panel_once(QWidget* box)
{
    QStyle* app = QApplication::style();
    if (!box || !qobject_cast<QLineEdit*>(box) || !app
        || QString::fromLatin1(app->metaObject()->className()) != u"QFusionStyle" || !qApp->styleSheet().isEmpty()
        || !box->styleSheet().isEmpty() || box->style() != app)
        return false;
    box->setStyle(shared_style());
    return true;
}

long copied_panels()
{
    return shared_style()->copied;
}

}  // namespace qaltin::ui
