#pragma once
// The calibrated map pictures of the picture catalogue `mappich`: where a picture lies on
// the view, when it is too detailed for the scale, and the newer window's picture slots,
// whose images are made once per picture path and afterwards only moved, shown, hidden or
// released.

#include "maps/layers/vector_layers.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace qaltin::maps::layers {

struct picture_row {
    qint64 mph_kod = 0;
    QString mph_nev, mph_file;
    bool fullpath = false;
    double mph_bfeovx = 0, mph_bfeovy = 0, mph_deovx = 0, mph_deovy = 0, mph_marany = 0;
};

// The catalogue of the picture directory in `mph_kod` order; nullopt with the status text
// told when it is missing or cannot be read.
std::optional<QList<picture_row>> read_mappich(const QString& mappicdir);

// The picture file: `mph_file` without its blanks, under the picture directory unless it
// is a full path.
QString picture_path(const picture_row& row, const QString& mappicdir);
// Too detailed for the scale: the scale denominator below 2000 times the metres a pixel.
inline bool too_detailed(double mph_marany, double m_pixel) { return mph_marany / m_pixel < 2000; }
// Whether the picture overlaps the view (touching its edge counts).
bool overlaps_view(const picture_row& row, const map_view& view);
// The picture's box on the window, pixels.
QRectF picture_box(const picture_row& row, const map_view& view);

// The newer window's picture slots (`otmappic`): a slot holds a picture's path, the
// catalogue row taken when it was first shown (its calibration stays until the slot is
// freed), and its image, loaded once; the images are drawn under the vector layers.
class picture_slots {
public:
    // How an image is read from its file (a null image: it cannot be made).
    using loader = std::function<QImage(const QString&)>;
    picture_slots();
    explicit picture_slots(loader load) : load_(std::move(load)) {}

    // `bmpmap_to_scr` of the newer window: the pictures of the group `mappiclist` shown,
    // those of other groups released.
    int bmpmap_to_scr(layer_target& t, const QString& mappicdir, const QString& mappiclist);

    struct slot {
        QString path;  // empty: free
        picture_row row;
        QImage image;
        bool shown = false;
    };
    const std::vector<slot>& slots() const { return slots_; }

private:
    loader load_;
    std::vector<slot> slots_ = std::vector<slot>(1);
};

// Why the picture file gives no image, in Hungarian: a file that is not there, one that
// cannot be read, one that holds no picture of a known kind.
QString unreadable_picture(const QString& path);

// The group codes ticked in `bmpview`, in the list's order.
QList<qint64> ticked_groups(const QList<tick_row>& bmpview);

// The older window's picture boxes: the pictures of the ticked groups of `bmpview` that
// are not too detailed, overlap the view and exist, placed in text cells of `cell` size on
// a window of `window` size; those under 3 cells high or wide are left out.
struct cell_picture {
    QString path;
    QRectF box;
};
QList<cell_picture> older_pictures(const QList<picture_row>& catalogue, const QList<tick_row>& bmpview,
                                   const QString& mappicdir, const map_view& view, QSizeF cell, QSizeF window);

}  // namespace qaltin::maps::layers
