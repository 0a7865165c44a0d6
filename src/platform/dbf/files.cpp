#include "platform/dbf/files.h"

#include <QDir>
#include <QFileInfo>

namespace qaltin::dbf {

QString find_file_nocase(const QString& dir, const QString& name)
{
    // A name from a file (an index, a container) is a name: one that would lead elsewhere
    // finds nothing.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u"..")
        return QString();
    // Joined by hand: QDir::filePath takes a name that starts with ':' for a resource path.
    const QString base = QDir(dir).path() + u'/';
    if (QFileInfo::exists(base + name))
        return base + name;
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return base + e;
    return QString();
}

QString sibling_path(const QString& table_path, const QString& suffix)
{
    const QFileInfo fi(table_path);
    const QString own = fi.suffix();
    const bool upper = !own.isEmpty() && own == own.toUpper() && own != own.toLower();
    const QString name = fi.completeBaseName() + u'.' + (upper ? suffix.toUpper() : suffix.toLower());
    const QString found = find_file_nocase(fi.path(), name);
    return found.isEmpty() ? fi.path() + u'/' + name : found;
}

directory_names::directory_names(const QString& dir) : dir_(dir)
{
    for (const QString& e : dir_.entryList(QDir::Files | QDir::Hidden)) {
        exact_.insert(e);
        const QString fold = e.toCaseFolded();
        if (!folded_.contains(fold))  // the first entry of a fold, as a search finds it
            folded_.insert(fold, e);
    }
}

QString directory_names::find(const QString& name) const
{
    // Joined by hand, as above: a listed name that starts with ':' is a file here.
    if (exact_.contains(name))
        return dir_.path() + u'/' + name;
    const QString found = folded_.value(name.toCaseFolded());
    return found.isEmpty() ? QString() : dir_.path() + u'/' + found;
}

}  // namespace qaltin::dbf
