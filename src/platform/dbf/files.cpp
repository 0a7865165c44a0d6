#include "platform/dbf/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace qaltin::dbf {

bool path_exists(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u':'))
        return QFileInfo::exists(path);
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

QString find_file_nocase(const QString& dir, const QString& name)
{
    // A name from a file (an index, a container) is a name: one that would lead elsewhere
    // finds nothing.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u"..")
        return QString();
    // Joined by hand: QDir::filePath takes a name that starts with ':' for a resource path.
    // The directory as QDir's path() gives it (an empty one is ".", one trailing separator
    // dropped), without making a QDir.
    QString base = dir.isEmpty() ? QStringLiteral(".") : dir;
    if (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    base += u'/';
    if (const QString exact = base + name; path_exists(exact))
        return exact;
    if (base.startsWith(u':')) {
        // The program's resources are listed by Qt alone.
        const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        for (const QString& e : entries)
            if (e.compare(name, Qt::CaseInsensitive) == 0)
                return base + e;
        return QString();
    }
    // The directory read plainly: a listing of Qt's own asks the file system about every entry
    // and sorts them, which costs more than the tables' reads when a name is missing (a table
    // without its index file). The files (links to files too) of the name in another case; of
    // several, the first in the order of a listing by name ignoring case.
    DIR* d = ::opendir(QFile::encodeName(base).constData());
    if (!d)
        return QString();
    const bool ascii_name = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
    QString found;
    while (const dirent* e = ::readdir(d)) {
        const char* raw = e->d_name;
        const std::size_t length = std::strlen(raw);
        const bool ascii_entry = std::all_of(raw, raw + length, [](char c) { return uchar(c) < 0x80; });
        QString entry;
        if (ascii_entry && ascii_name) {
            // Letters of the ASCII range match in any case, as QString's comparison matches them.
            if (qsizetype(length) != name.size()
                || !std::equal(raw, raw + length, name.cbegin(),
                               [](char a, QChar b) { return QChar::toCaseFolded(char16_t(uchar(a))) == QChar::toCaseFolded(b.unicode()); }))
                continue;
            entry = QString::fromLatin1(raw, qsizetype(length));
        } else {
            entry = QFile::decodeName(QByteArray(raw, qsizetype(length)));
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
        }
        struct stat st {};
        if (::stat(QFile::encodeName(base + entry).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (found.isEmpty() || entry.toLower() < found.toLower() || (entry.toLower() == found.toLower() && entry < found))
            found = entry;
    }
    ::closedir(d);
    return found.isEmpty() ? QString() : base + found;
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
