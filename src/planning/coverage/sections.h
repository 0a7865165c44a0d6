#pragma once
// The layouts of the terrain-section tables and the figures of one section that the
// coverage calculation's passes compute (the passes themselves are operations of
// `qupla_fbterv_inputpara`).

#include "geodesy/terrain/profile_statistics.h"
#include "platform/db/schema.h"

#include <vector>

namespace qaltin::planning::coverage {

// `metszeth` (35 fields) and `metszet` (28 fields).
const db::table_def& head_table();
const db::table_def& sample_table();

// The earth bulge at distance tav of a section of length oktav, with earth-radius factor k.
double earth_bulge(double tav, double oktav, double k);

// The first position of the Okumura window of sample i (at distance t), for the window
// length d and the step s; never below 1 nor past i.
int okumura_window_start(int i, double t, double d, double s);

// The Okumura terrain figures of one sample.
struct okumura_terrain {
    double jhmax = 0, jhmin = 0, hatlag = 0, jdh = 0, fedconst = 0, jteta = 0;
};
// The figures of the samples of a section, from the first up to the first without terrain
// height (samples in growing distance; s the step, dhtav the window length, fedtav the
// land-cover averaging length). Empty without a step.
std::vector<okumura_terrain> okumura_terrain_pass(const std::vector<geodesy::terrain::section_sample>& samples,
                                                  double oktav, double s, double dhtav, double fedtav);

// The angle below the horizontal under which the base antenna sees a mobile antenna at each
// sample, degrees: 89 at the first, then up to the first sample without terrain height.
std::vector<double> path_angles(const std::vector<geodesy::terrain::section_sample>& samples, double aantmag,
                                double vantmag);

}  // namespace qaltin::planning::coverage
