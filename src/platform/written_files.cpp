/*
 * Builds the Hungarian texts shown around a run's file writing and passes them to message or
 * status. Paths go through one helper, so the question before the run and the report after it
 * spell a file alike. Nothing here writes or deletes a file; the caller acts on the returned bool.
 */
#include "platform/written_files.h"

#include "platform/message.h"

#include <QDir>
#include <QFileInfo>

namespace qaltin::ui {

namespace {

// widget_interaction::message turns each pair into a bare line feed before showing the text.
const QString crlf = QStringLiteral("\r\n");

QString shown_path(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

bool same_file(const QString& a, const QString& b)
{
    // Absolute paths let a relative and a full spelling match; an empty name matches nothing, so
    // the default confirmed exempts no target.
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}  // namespace

bool may_replace(const QStringList& targets, const QString& confirmed)
{
    // Blank targets are skipped, and a file given twice is listed once, which keeps the singular
    // wording.
    QStringList existing;
    for (const QString& t : targets)
        if (!t.trimmed().isEmpty() && QFileInfo::exists(t) && !same_file(t, confirmed) && !existing.contains(shown_path(t)))
            existing.append(shown_path(t));
    if (existing.isEmpty())
        return true;
    const QString text = (existing.size() == 1 ? QStringLiteral("A következő fájl már létezik:")
                                               : QStringLiteral("A következő fájlok már léteznek:"))
                         + crlf + existing.join(crlf) + crlf
                         + (existing.size() == 1 ? QStringLiteral("Felülírja?") : QStringLiteral("Felülírja őket?"));
    // Any answer but id_yes, a timeout included, refuses.
    return message(text, msg_question_no, QStringLiteral("Figyelem")) == id_yes;
}

void tell_written(const QString& what, const QStringList& files, const QString& more)
{
    QStringList shown;
    for (const QString& f : files)
        shown.append(shown_path(f));
    QString text = what + QStringLiteral(" elkészült.");
    if (shown.isEmpty())
        text += crlf + QStringLiteral("Nem íródott ki fájl.");
    else
        text += crlf + (shown.size() == 1 ? QStringLiteral("A kiírt fájl:") : QStringLiteral("A kiírt fájlok:")) + crlf
                + shown.join(crlf);
    if (!more.isEmpty())
        text += crlf + more;
    message(text, msg_info, QStringLiteral("Információ"));
}

void tell_not_written(const QString& what)
{
    status(what + QStringLiteral(" nem készült el."), 0);
}

}  // namespace qaltin::ui
