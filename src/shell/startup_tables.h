#pragma once
// The start-up check `kezd`: the data directories of the loaded setup exist, and the work
// and reference tables that the calculations expect are present, structured and indexed.
// It only creates what is missing, rebuilds the outdated terrain-profile head table and
// adds missing tags; it never empties a table.
//
// A directory's file that is missing altogether is copied from its image, the file as a
// first start would build it, which the build lays down with write_start_images and the
// program carries under :/start_tables/ (work.db, ref.db, musor.db, isat.db; the program and
// the tests that link qaltin_start_tables carry them). Without an image the file is built
// table by table, as the images themselves are.

#include "platform/result.h"
#include "shell/app_context.h"

#include <QString>

namespace qaltin::shell {

// Runs the check over the public directory variables. operation: empty for the full
// check, "CR_WORK_UZENET" for the message table of the work directory alone; anything
// else says "Ezt még nem tanították meg!". Answers true; a directory or table that cannot
// be made stops the check with a message (and false).
bool kezd(const public_paths& paths, const QString& operation = QString());

// The same without messages, for callers that report the error themselves.
outcome kezd_check(const public_paths& paths, const QString& operation = QString());

// Builds the images of the directories' files, table by table, into `dir` under their image
// names (an older image there is replaced).
outcome write_start_images(const QString& dir);

}  // namespace qaltin::shell
