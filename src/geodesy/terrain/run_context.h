#pragma once
// What the terrain readers take from the running program: its directories, its interrupt
// flag and its bell.

#include "shell/app_context.h"

#include <QString>
#include <QVariant>

namespace qaltin::geodesy::terrain {

// The absolute path of one of the public directory variables; empty when none are declared.
QString public_dir(QString shell::public_paths::*variable);
// The work directory: `tmpdir` of `radioenv` when it is set, else `path_workdir`.
QString work_dir();

// Handles the pending events (an interrupt key asks its question), then answers whether
// `megszakitas` is set.
bool megszakitas_set();
// Clears `megszakitas` at the start of a job.
void clear_megszakitas();

void bell();

// A number argument (of a numeric type; texts and logicals are not numbers).
bool is_number(const QVariant& v);

}  // namespace qaltin::geodesy::terrain
