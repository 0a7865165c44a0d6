#pragma once
// What a run that writes files says around them: before it, a question when a file it is
// about to write exists already (No preselected), unless the user has just chosen that name
// in a save dialog, which asked already; after it, a message naming each file it wrote with
// its whole path, or that it wrote nothing.

#include <QString>
#include <QStringList>

namespace qaltin::ui {

// True when the run may go on: none of `targets` exists except `confirmed` (the name the
// user has just chosen in a save dialog; empty when none), or the user lets them be
// replaced.
bool may_replace(const QStringList& targets, const QString& confirmed = QString());

// The message of a run that has written `files` ("<what> elkészült." and the paths).
void tell_written(const QString& what, const QStringList& files, const QString& more = QString());

// The status of a run that stopped after its own message said why: "<what> nem készült el.",
// standing until the program waits for the user again.
void tell_not_written(const QString& what);

}  // namespace qaltin::ui
