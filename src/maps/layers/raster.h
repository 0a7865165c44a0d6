#pragma once
// The field-strength raster of a planning caller on the newer map: the caller's colour
// levels (`a_eclr`) and raster files (`a_mehfile`), the raster pair `raszh` / `rasz` read
// record by record, the drawing of each level's cells as merged runs with the transmitter,
// and the texts of the legend.

#include "maps/layers/vector_layers.h"
#include "platform/dbf/reader.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qaltin::maps::layers {

// A row of `a_eclr`.
struct eclr_level {
    bool shown = true;
    double lower = 0;
    qint64 color = 0;  // red + 256 green + 65536 blue
    double unused = 0;
    QString label;     // blank: the automatic text
    double upper = 300;
};

// An open raster pair: the header row's values and the data table.
struct raster_pair {
    double bfx = 0, bfy = 0, bont = 0, fbeovx = 0, fbeovy = 0;
    std::unique_ptr<dbf::reader> rasz;
    int terero = -1;  // the field's position in `rasz`
};

// A run of a level's cells along a raster row: the row and its first and last record
// (counted from 1).
struct cell_run {
    quint32 row = 0, first = 0, last = 0;
};
// The cells of `r` whose `terero` lies within the level's limits (inclusive), joined into
// runs of adjacent records of one row and handed over in record order, the last run too,
// a single cell as well. Stops when `stop` answers true (asked now and then) or a record
// cannot be read (told; its open run is not handed over). n: the cells a row.
void level_runs(const raster_pair& r, const eclr_level& l, const std::function<bool()>& stop,
                const std::function<void(const cell_run&, quint32 n)>& on_run);

// `rsz_open_raszx`: the header file and the data file (the header path without its last
// character). A missing or unreadable file is told as the planning classes tell it.
std::optional<raster_pair> rsz_open_raszx(const QString& header_path);

// A transmitter of `a_mehfile` (columns 5 to 7): its name and EOV position.
struct transmitter {
    QString name;
    double eovx = 0, eovy = 0;
};

// The planning caller of field-strength mode, as the map reads it.
class raster_caller {
public:
    virtual ~raster_caller() = default;
    virtual QList<eclr_level> a_eclr() const = 0;
    // Column 4 of `a_mehfile`: the raster header files.
    virtual QStringList a_mehfile_headers() const = 0;
    // Columns 5 to 7 of `a_mehfile`, for the plot's transmitter crosses.
    virtual QList<transmitter> a_mehfile_transmitters() const { return {}; }
    virtual std::optional<raster_pair> open_raster(const QString& header_path) { return rsz_open_raszx(header_path); }
    virtual void close_raster() {}
};

// A label of the legend: its text and background.
struct legend_label {
    QString text;
    QColor color;
    bool operator==(const legend_label&) const = default;
};
// `set_co_aeclr`: the labels of the first six levels.
QList<legend_label> set_co_aeclr(const QList<eclr_level>& levels);

// `drawraszter_to_scr`: every level from the last to the first, every raster file of it.
bool drawraszter_to_scr(layer_target& t, raster_caller& caller);

}  // namespace qaltin::maps::layers
