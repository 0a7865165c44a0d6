#pragma once
// Statistics of the terrain profiles in the profile work tables (`metszeth` heads and
// `metszet` samples of the work directory) that the propagation methods need: the Fresnel
// clearance of the path to each sample, the CCIR terrain irregularity Δh and effective
// antenna height, and the Okumura terrain figures (window highest, lowest and mean height,
// Δh, the land-cover constant and the average slope). Results go back into the same rows.

#include "platform/db/schema.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace qaltin::geodesy::terrain {

// Land-cover weight of the Okumura land-cover constant.
int foszt(int fed);

// The value as a numeric field stores it: rounded to its decimals and held at the largest
// and smallest value the field's width allows ("99.9" and "-9.9" for N 4.1).
double clamp_to_field(const db::field_def& f, double v);

// One sample of a profile, in growing distance: its terrain height with the earth bulge
// (`tfmag`, 0 where the model has none), the bulge itself and the land-cover code.
struct section_sample {
    double tav = 0, tfmag = 0, felmag = 0;
    int fed = 0;
};

// The CCIR figures of one profile: the Fresnel clearance (`atlatas`) and Δh (`cdh`) of its
// first samples, up to the first later sample without terrain height, and the effective
// height of the base antenna (`heff`, the antenna height itself when no sample counts).
struct ccir_sample_figures {
    double atlatas = 0, cdh = 0;
};
struct ccir_section_figures {
    std::vector<ccir_sample_figures> samples;
    double heff = 0;
};
ccir_section_figures ccir_section(const std::vector<section_sample>& samples, double oktav, double freki,
                                  double aantmag, double vantmag);

// The Okumura window figures over heights[from … to]: the highest (at least 10 m), the
// lowest (at most 5000 m), the mean and Δh = 0.8 × (highest − lowest).
struct terrain_window_figures {
    double highest = 0, lowest = 0, mean = 0, dh = 0;
};
terrain_window_figures terrain_window(const std::vector<double>& heights, int from, int to);

// The running land-cover constant: the mean weight of the last `window` samples, of the
// samples so far while there are fewer. Samples are added in order, from position 1.
class land_cover_mean {
public:
    explicit land_cover_mean(int window) : window_(window) {}
    // fed[1 … i] the codes so far; answers the constant at position i.
    double add(const std::vector<int>& fed, int i);

private:
    int window_;
    double weights_ = 0;
};

struct profile_statistics_result {
    // false: the tables are missing, the run was stopped before it began, or a read or write
    // of the tables failed (nothing of the run is then stored)
    bool ok = false;
    QString error;             // the status text of that failure
    QStringList failed_heads;  // codes of the heads left out: a frequency below 30 MHz or no step
    bool interrupted = false;
};

// workdir: absolute. interrupted: asked before each head; by default `megszakitas`.
profile_statistics_result profile_statistics(const QString& workdir, const std::function<bool()>& interrupted = {});
// The work directory of the running program: `tmpdir` of `radioenv`, else `path_workdir`.
profile_statistics_result profile_statistics();

}  // namespace qaltin::geodesy::terrain
