/*
 * Keeps a marker's pixel corner and its EOV position in step: setting one side recomputes the
 * other for the view given as `frame`. Both marker types share the templates place and locate, and
 * terkep_objektum also renews its tooltip after a conversion. Without a frame the other side keeps
 * its old value until a conversion is made with one.
 */
#include "maps/map_markers.h"

#include <QFileInfo>

namespace qaltin::maps {

namespace {

template <class Marker>
void place(Marker& m, const map_view* frame)
{
    if (!frame)
        return;
    // EOV y gives the column and x the row, subtracted because rows grow downwards. At 50 m per
    // pixel, a y 5000 m right of `map_bfey` lands 100 pixels right of `bax`, plus the offset.
    m.left = qRound(frame->bax + (m.eovy - frame->map_bfey) / frame->m_pixel + m.offset_left);
    m.top = qRound(frame->bay - (m.eovx - frame->map_jaex) / frame->m_pixel + m.offset_top);
}

template <class Marker>
void locate(Marker& m, const map_view* frame)
{
    if (!frame)
        return;
    // The inverse of place. Since that rounds to whole pixels, a round trip can shift a position
    // by up to half a pixel, 25 m at 50 m per pixel.
    m.eovy = frame->m_pixel * (m.left - m.offset_left - frame->bax) + frame->map_bfey;
    m.eovx = frame->map_jaex - frame->m_pixel * (m.top - m.offset_top - frame->bay);
}

}  // namespace

terkep_objektum::terkep_objektum(QString n, const QString& cfelirat, bool lneedikon, QString cikonfile,
                                 const text_width_fn& text_width)
    : name(std::move(n)), ikon(lneedikon), ikonfile(std::move(cikonfile))
{
    // A null caption gets the default text, while an empty one stays empty.
    const QString caption = cfelirat.isNull() ? QStringLiteral("Felirat") : cfelirat;
    felirat = u' ' + caption + u' ';
    const int w = (text_width ? text_width(felirat) : 0) + 2;
    if (ikon) {
        width = label_left + w + icon_room;
        height = 29;
        if (!ikonfile.isEmpty() && !QFileInfo::exists(ikonfile))
            ikonfile.clear();
    } else {
        width = label_left + w;
        height = 19;
        ikonfile.clear();
    }
    set_tooltip();
}

void terkep_objektum::set_tooltip()
{
    tooltip = QStringLiteral("Pixel: [%1,%2]  ,   Eov: [%3,%4]")
                  .arg(left)
                  .arg(top)
                  .arg(qRound64(eovx))
                  .arg(qRound64(eovy));
}

void terkep_objektum::setpozicio_eov(double x, double y, const map_view* frame)
{
    eovx = x;
    eovy = y;
    calcul_eov_to_pixel(frame);
}

void terkep_objektum::setpozicio_pixel(int px, int py, const map_view* frame)
{
    // The caller gives the marked point; the offset leads to the marker's corner, and locate takes
    // it off again.
    left = px + offset_left;
    top = py + offset_top;
    calcul_pixel_to_eov(frame);
}

void terkep_objektum::calcul_eov_to_pixel(const map_view* frame)
{
    if (!frame)
        return;
    place(*this, frame);
    set_tooltip();
}

void terkep_objektum::calcul_pixel_to_eov(const map_view* frame)
{
    if (!frame)
        return;
    locate(*this, frame);
    set_tooltip();
}

void terkep_referenciapont::setpozicio_eov(double x, double y, const map_view* frame)
{
    eovx = x;
    eovy = y;
    calcul_eov_to_pixel(frame);
}

void terkep_referenciapont::calcul_eov_to_pixel(const map_view* frame)
{
    place(*this, frame);
}

void terkep_referenciapont::calcul_pixel_to_eov(const map_view* frame)
{
    locate(*this, frame);
}

}  // namespace qaltin::maps
