/*
 * Fills a polygon column by column: from the smallest vertex x in steps of 1, it takes one entry
 * per edge, sorts them and joins the crossings in pairs with strokes of the canvas's pen.
 */
#include "maps/qumpoligon.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qaltin::maps {

namespace {
// Marks an edge without a crossing; sorting puts it first, so real crossings must lie above it.
constexpr double no_crossing = -32000;
}

bool between_num(double ertek, double hatar1, double hatar2)
{
    return ertek >= std::min(hatar1, hatar2) && ertek <= std::max(hatar1, hatar2);
}

int qumpoligon(map_canvas& window, const QList<QPointF>& sarok, int rgbcolor)
{
    const qsizetype n = sarok.size();
    if (n < 2)
        return -1;
    double from = sarok[0].x(), to = sarok[0].x();
    for (const QPointF& p : sarok) {
        from = std::min(from, p.x());
        to = std::max(to, p.x());
    }
    window.pen.color = QColor(rgbcolor & 0xff, (rgbcolor >> 8) & 0xff, (rgbcolor >> 16) & 0xff);
    std::vector<double> entries(static_cast<size_t>(n));
    for (double x = from; x <= to; x += 1) {
        for (qsizetype k = 0; k < n; ++k) {
            const QPointF a = sarok[k];
            const QPointF b = sarok[(k + 1) % n];
            double entry = no_crossing;
            // A vertical edge would divide by zero here.
            if (a.x() != b.x()) {
                const double y = a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
                if (between_num(y, a.y(), b.y()))
                    entry = y;
            }
            entries[size_t(k)] = entry;
        }
        std::sort(entries.begin(), entries.end());
        for (size_t i = 0; i + 1 < entries.size();) {
            if (entries[i] == no_crossing) {
                ++i;
                continue;
            }
            window.line({x, entries[i]}, {x, entries[i + 1]});
            // A vertex shared by two edges gives its y twice: 10, 10, 20, 20 draws 10 to 10, then
            // 10 to 20, and ends.
            i += entries[i] == entries[i + 1] ? 1 : 2;
        }
    }
    return 0;
}

}  // namespace qaltin::maps
