#pragma once
// Statistics of the terrain profiles in the profile work tables (`metszeth` heads and
// `metszet` samples of the work directory) that the propagation methods need: the Fresnel
// clearance of the path to each sample, the CCIR terrain irregularity Δh and effective
// antenna height, and the Okumura terrain figures (window highest, lowest and mean height,
// Δh, the land-cover constant and the average slope). Results go back into the same rows.

#include <QString>
#include <QStringList>

#include <functional>

namespace qaltin::geodesy::terrain {

// Land-cover weight of the Okumura land-cover constant.
int foszt(int fed);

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
