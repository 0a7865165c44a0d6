#pragma once
// The objects a caller places on a map: the labelled marker `terkep_objektum` (a caption,
// optionally an icon to its right, and two short lines that point at the marked EOV
// position) and the reference-point image `terkep_referenciapont`. Here is where they stand
// and how large they are; the window shows them as widgets at these places.

#include "maps/map_view.h"

#include <QRect>
#include <QString>

#include <functional>

namespace qaltin::maps {

// Width of a text in pixels in the marker label's font.
using text_width_fn = std::function<int(const QString& text)>;

class terkep_objektum {
public:
    // Where the label begins inside the marker, right of the two pointing lines.
    static constexpr int label_left = 8;
    static constexpr int icon_room = 28;

    // A caption that is no text gives "Felirat"; the icon is shown when needikon is true;
    // an icon file that does not exist leaves the default icon.
    terkep_objektum(QString name, const QString& cfelirat, bool lneedikon, QString cikonfile, const text_width_fn& width);

    QString name;
    QString felirat;  // the label's caption: a blank, the text, a blank
    bool ikon = false;
    QString ikonfile;
    double eovx = -1, eovy = -1;
    int offset_left = -5, offset_top = -5;
    int left = 0, top = 0, width = 0, height = 0;
    QString tooltip;

    // setpozicio_eov: stores the EOV position and places the marker (with a frame).
    void setpozicio_eov(double x, double y, const map_view* frame);
    // setpozicio_pixel: the marker's corner at the pixel, the EOV position from it.
    void setpozicio_pixel(int px, int py, const map_view* frame);
    // The conversions do nothing without a frame (`nullptr`): the marker keeps its place.
    void calcul_eov_to_pixel(const map_view* frame);
    void calcul_pixel_to_eov(const map_view* frame);
    QRect geometry() const { return {left, top, width, height}; }

private:
    void set_tooltip();
};

// The reference point shown as an icon, its middle on the point.
class terkep_referenciapont {
public:
    double eovx = -1, eovy = -1;
    int offset_left = -16, offset_top = -16;
    int left = 0, top = 0;
    static constexpr int size = 32;
    void setpozicio_eov(double x, double y, const map_view* frame);
    void calcul_eov_to_pixel(const map_view* frame);
    void calcul_pixel_to_eov(const map_view* frame);
};

}  // namespace qaltin::maps
