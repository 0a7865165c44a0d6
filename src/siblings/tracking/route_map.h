#pragma once
// The newest part of the recorded route on the map window: a temporary route table in the
// work directory (one row per stored position, newest first), drawn as a red line through
// the newest points with the marker `DirectGpsPoz` on the newest. The table lives as long as
// the map is shown and starts empty each time.

#include "platform/result.h"

#include <QString>

namespace qaltin::maps {
class terkep2_map;
}

namespace qaltin::siblings::tracking {

class route_map {
public:
    ~route_map() { close(); }

    // `mapdbf_create`: a fresh route table in the work directory; false (with the status
    // texts) when it cannot be made.
    bool create(const QString& work_dir);
    // `mapdbf_close`: the table is dropped.
    void close();
    bool is_open() const { return !table_.isEmpty(); }
    const QString& table() const { return table_; }

    outcome add(qint64 uzenetid, double eovx, double eovy);
    // `drawutvonaltoscr`: kind "N" the newest 15 points, any other the newest 250.
    outcome draw(const QString& kind, maps::terkep2_map& map) const;

private:
    QString file_;
    QString table_;
};

}  // namespace qaltin::siblings::tracking
