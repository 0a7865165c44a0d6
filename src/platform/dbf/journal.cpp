#include "platform/dbf/journal.h"

#include "platform/dbf/bytes.h"
#include "platform/dbf/files.h"
#include "platform/file_sync.h"
#include "platform/system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace qaltin::dbf {

namespace {

const QByteArray magic = QByteArrayLiteral("QDBFJRN1");
constexpr int max_name = 255;

// FNV-1a over an entry: an entry cut off by a crash does not pass.
quint32 checksum(const QByteArray& b)
{
    quint32 h = 2166136261u;
    for (const char c : b) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return h;
}

bool plain_name(const QString& name)
{
    return !name.isEmpty() && name.size() <= max_name && !name.contains(u'/') && !name.contains(u'\\')
        && name != u"." && name != u".." && !name.contains(QChar(0));
}

void put_name(QByteArray& out, const QString& name)
{
    const QByteArray n = name.toUtf8();
    char len[2];
    bytes::put_le16(len, quint16(n.size()));
    out.append(len, 2);
    out.append(n);
}

}  // namespace

QByteArray encode_journal(const QList<journal_entry>& entries)
{
    QByteArray out = magic;
    for (const journal_entry& e : entries) {
        QByteArray p;
        p.append(char(e.what));
        put_name(p, e.file);
        char num[8];
        bytes::put_le64(num, e.offset);
        p.append(num, 8);
        if (e.what == journal_entry::moved)
            put_name(p, e.moved_to);
        else if (e.what == journal_entry::bytes)
            p.append(e.data);
        char head[4];
        bytes::put_le32(head, quint32(p.size()));
        out.append(head, 4);
        out.append(p);
        bytes::put_le32(head, checksum(p));
        out.append(head, 4);
    }
    return out;
}

result<QList<journal_entry>> parse_journal(const QByteArray& b)
{
    using R = result<QList<journal_entry>>;
    QList<journal_entry> out;
    if (b.size() < magic.size())
        return out;  // cut off before its first entry: nothing was changed yet
    if (!b.startsWith(magic))
        return R::failure(QStringLiteral("A(z) %1 állomány nem a program naplója.").arg(QString::fromLatin1(journal_file_name)));
    qint64 pos = magic.size();
    while (pos + 8 <= b.size()) {
        const quint32 len = bytes::le32(b.constData() + pos);
        if (len > quint32(b.size() - pos - 8))
            break;  // cut off
        const QByteArray p = b.mid(pos + 4, len);
        if (bytes::le32(b.constData() + pos + 4 + len) != checksum(p))
            break;
        pos += 8 + len;
        auto bad = [] { return R::failure(QStringLiteral("A(z) %1 napló egy bejegyzése hibás.").arg(QString::fromLatin1(journal_file_name))); };
        qint64 at = 0;
        auto name = [&](QString& to) {
            if (at + 2 > p.size())
                return false;
            const int n = bytes::le16(p.constData() + at);
            at += 2;
            if (at + n > p.size())
                return false;
            to = QString::fromUtf8(p.constData() + at, n);
            at += n;
            return plain_name(to);
        };
        journal_entry e;
        if (p.isEmpty())
            return bad();
        const quint8 k = quint8(p[0]);
        if (k < journal_entry::bytes || k > journal_entry::moved)
            return bad();
        e.what = journal_entry::kind(k);
        at = 1;
        if (!name(e.file) || at + 8 > p.size())
            return bad();
        e.offset = bytes::le64s(p.constData() + at);
        at += 8;
        if (e.offset < 0)
            return bad();
        if (e.what == journal_entry::moved) {
            if (!name(e.moved_to) || at != p.size())
                return bad();
        } else if (e.what == journal_entry::bytes) {
            e.data = p.mid(at);
        } else if (at != p.size()) {
            return bad();
        }
        out.append(e);
    }
    return out;
}

QString journal_path(const QString& dir)
{
    return QDir(dir).filePath(QString::fromLatin1(journal_file_name));
}

bool has_journal(const QString& dir)
{
    return path_exists(journal_path(dir));
}

namespace {

// Index files that a committed change moved aside and had no time to remove. Every opening of
// a set asks this of each of its tables' directories, so the directory is read plainly, and a
// name is made into a text only when its bytes end as the aside name does: a name filter would
// be made into a pattern anew each time, a listing of QFileInfos costs many times the walk.
void remove_moved_aside(const QDir& d)
{
    static const QString suffix = QString::fromLatin1(index_aside_suffix);
    constexpr std::size_t suffix_length = sizeof(index_aside_suffix) - 1;
    DIR* dir = ::opendir(QFile::encodeName(d.path()).constData());
    if (!dir)
        return;
    QStringList aside;
    while (const dirent* e = ::readdir(dir)) {
        const char* raw = e->d_name;
        if (raw[0] == '.')
            continue;
        const std::size_t length = std::strlen(raw);
        QString name;
        if (std::all_of(raw, raw + length, [](char c) { return uchar(c) < 0x80; })) {
            // ASCII letters match in any case, as QString's comparison matches them.
            if (length < suffix_length
                || !std::equal(raw + length - suffix_length, raw + length, index_aside_suffix,
                               [](char a, char b) { return QChar::toCaseFolded(char16_t(a)) == QChar::toCaseFolded(char16_t(b)); }))
                continue;
            name = QString::fromLatin1(raw, qsizetype(length));
        } else {
            name = QFile::decodeName(QByteArray(raw, qsizetype(length)));
            if (!name.endsWith(suffix, Qt::CaseInsensitive))
                continue;
        }
        struct stat st {};
        if (::fstatat(::dirfd(dir), raw, &st, 0) == 0 && S_ISREG(st.st_mode))
            aside.append(name);
    }
    ::closedir(dir);
    for (const QString& name : aside)
        QFile::remove(d.filePath(name));
}

// Puts back one entry of the journal. What the file already holds is left untouched, so a
// table that the change never reached (its open or its first write refused) costs nothing,
// even when it cannot be written now.
outcome restore_entry(const QDir& d, const journal_entry& e)
{
    const QString file = d.filePath(e.file);
    auto failed = [&](const QString& why) { return outcome::failure(QStringLiteral("„%1”: %2").arg(e.file, why)); };
    if (e.what == journal_entry::moved) {
        const QString aside = d.filePath(e.moved_to);
        if (!QFileInfo::exists(aside) || QFileInfo::exists(file))
            return {};
        platform::file_change_point(aside);
        if (!QFile::rename(aside, file))
            return failed(QStringLiteral("nem kapja vissza a nevét."));
        return {};
    }
    QFile f(file);
    if (!f.exists())
        return {};  // a table of the change that was never written to
    if (e.what == journal_entry::length) {
        if (f.size() <= e.offset)
            return {};
    } else {
        if (!f.open(QIODevice::ReadOnly))
            return failed(platform::file_error_text(f));
        const bool same = f.seek(e.offset) && f.read(e.data.size()) == e.data;
        f.close();
        if (same)
            return {};
    }
    if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly))
        return failed(platform::file_error_text(f));
    platform::file_change_point(file);
    if (e.what == journal_entry::length) {
        if (!f.resize(e.offset))
            return failed(platform::file_error_text(f));
    } else if (!f.seek(e.offset) || f.write(e.data) != e.data.size()) {
        return failed(platform::file_error_text(f));
    }
    if (const outcome s = platform::sync_file(f); !s)
        return failed(s.error());
    return {};
}

}  // namespace

QString half_done_text()
{
    return QStringLiteral("A változás félig íródott ki, a táblák most nem egyeznek egymással.\r\nA program a könyvtár "
                          "következő megnyitásakor visszaállítja őket a változás előtti állapotukra (a napló addig megmarad).");
}

outcome roll_back_journal(const QString& dir)
{
    const QDir d(dir);
    const QString path = journal_path(dir);
    // Asked without a QFile: every opening of a set asks it of each of its directories.
    if (!path_exists(path)) {
        remove_moved_aside(d);
        return {};
    }
    QFile jf(path);
    auto fail = [&](const QString& what) {
        return outcome::failure(QStringLiteral("A(z) „%1” könyvtár félbeszakadt változása nem állítható vissza: %2")
                                    .arg(QDir::toNativeSeparators(dir), what));
    };
    if (!jf.open(QIODevice::ReadOnly))
        return fail(platform::file_error_text(jf));
    const auto entries = parse_journal(jf.readAll());
    jf.close();
    if (!entries)
        return fail(entries.error());
    // Every entry is tried: a file that cannot be put back now does not keep the others from
    // theirs. The journal stays until all of them are back, for the next opening to finish.
    QStringList failed;
    QStringList failed_files;
    for (qsizetype i = entries->size() - 1; i >= 0; --i) {
        const journal_entry& e = (*entries)[i];
        if (failed_files.contains(e.file))
            continue;
        if (const outcome o = restore_entry(d, e); !o) {
            failed.append(o.error());
            failed_files.append(e.file);
        }
    }
    if (!failed.isEmpty())
        return fail(QStringLiteral("nem kapta vissza régi tartalmát:\r\n%1").arg(failed.join(QStringLiteral("\r\n"))));
    platform::file_change_point(path);
    if (!QFile::remove(path))
        return fail(QStringLiteral("a napló nem törölhető."));
    if (const outcome s = platform::sync_directory(dir); !s)
        return fail(s.error());
    remove_moved_aside(d);
    return {};
}

}  // namespace qaltin::dbf
