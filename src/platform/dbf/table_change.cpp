/*
 * Keeps edited records in memory and writes them into existing tables under a journal of the old
 * bytes. Each edit finds or loads its table's staged state, takes the record as the change sees
 * it, edits a copy and stores it back, so later edits build on earlier ones. commit() first checks
 * and opens everything, then computes the new bytes together with the old ones they replace, makes
 * the journal durable, and after that touches the tables. Removing the journal is what makes the
 * change final; a failure before that goes through the roll-back.
 */
#include "platform/dbf/table_change.h"

#include "platform/dbf/bytes.h"
#include "platform/dbf/code_page.h"
#include "platform/dbf/files.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/record_encoder.h"
#include "platform/file_sync.h"
#include "platform/system_error.h"
#include "platform/text/text.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace qaltin::dbf {

namespace {

// The longest header: 255 descriptors, the terminator and the container backlink.
constexpr int max_header = header_size + 255 * descriptor_size + 1 + backlink_size;

QString change_error(const QString& path, const QString& what)
{
    // A system's reason comes without the full stop the sentences after it need.
    const QString said = what.endsWith(u'.') ? what : what + u'.';
    return QStringLiteral("A(z) „%1” DBF állomány nem módosítható: %2").arg(QDir::toNativeSeparators(path), said);
}

// A file's failure in Hungarian, asked before anything else can change the system's code.
QString file_reason(const QFileDevice& f)
{
    return platform::file_error_text(f);
}

}  // namespace

// What the change knows of one table. `records` is keyed by the record's number in the file, while
// appended[i] stands for number record_count + i; layout.record_count stays the file's own count
// until the end, so that split holds.
struct table_change::staged {
    QString path;
    QString name;
    dbf::layout layout;
    int code_page = 1250;
    qint64 size = 0;                  // the file's length when first touched
    QMap<quint32, QByteArray> records;  // new bytes of the file's records
    QList<QByteArray> appended;
    QString index_name;               // the table's index file, empty when it has none
};

// The products are taken in 64 bits, as a large table would overflow 32. With a 296-byte header
// and 10 records of 50 bytes the file needs at least 796 bytes; more is accepted, since an
// end-of-file mark usually follows. A record has at least its deleted flag, which the code here
// reads and writes as byte 0.
result<layout> editable_header(const QByteArray& head, qint64 file_size, const QString& path)
{
    auto l = parse_header(head, file_size, path);
    if (!l)
        return l;
    if (qint64(l->header_length) + qint64(l->record_count) * l->record_length > file_size)
        return result<layout>::failure(file_error(path, QStringLiteral("a rekordok nem férnek el az állományban.")));
    if (l->record_length < 1)
        return result<layout>::failure(file_error(path, QStringLiteral("a rekordhossz hibás.")));
    return l;
}

table_change::table_change(QString dir) : dir_(std::move(dir)) {}
table_change::~table_change() = default;

// The first touch reads the header and remembers the file's length; later calls for the same
// absolute path return the same object, so edits add up. The pointer stays good until commit()
// clears the list. The file is closed again on return, so it is not held between staging and
// commit.
result<table_change::staged*> table_change::table(const QString& table_path)
{
    using R = result<staged*>;
    const QFileInfo fi(table_path);
    for (const auto& t : tables_)
        if (t->path == fi.absoluteFilePath())
            return t.get();
    // The journal lies in this directory and names files without a path, so a table elsewhere
    // could not be put back from it.
    if (QDir(fi.absolutePath()) != QDir(dir_))
        return R::failure(change_error(table_path, QStringLiteral("nem a(z) „%1” könyvtárban van.").arg(QDir::toNativeSeparators(dir_))));
    QFile f(table_path);
    if (!f.open(QIODevice::ReadOnly))
        return R::failure(change_error(table_path, file_reason(f)));
    auto t = std::make_shared<staged>();
    t->path = fi.absoluteFilePath();
    t->name = fi.fileName();
    t->size = f.size();
    auto l = editable_header(f.read(max_header), t->size, table_path);
    if (!l)
        return R::failure(l.error());
    t->layout = *l;
    t->code_page = code_page_for_mark(t->layout.code_page_mark);
    if (t->code_page == 0)
        t->code_page = 1250;
    // Checked at the first touch, so a table in an unsupported page also refuses a mere deletion
    // mark.
    if (!text::code_page_supported(t->code_page))
        return R::failure(change_error(table_path, QStringLiteral("a(z) %1 kódlapon a program nem tud írni.").arg(t->code_page)));
    t->index_name = QFileInfo(find_file_nocase(dir_, fi.completeBaseName() + QStringLiteral(".cdx"))).fileName();
    // Listed after every check has passed: a table that failed one leaves no trace in the change.
    tables_.append(t);
    return t.get();
}

// Looks for the newest state of a record: among the appended ones, then the staged ones, then in
// the file. With 10 records in the file and 2 appended, index 11 is appended[1] and index 12 is
// refused.
result<QByteArray> table_change::current(staged& t, quint32 index)
{
    using R = result<QByteArray>;
    const quint32 count = t.layout.record_count;
    if (index >= count) {
        if (index - count < quint32(t.appended.size()))
            return t.appended[index - count];
        return R::failure(change_error(t.path, QStringLiteral("nincs %1. rekordja.").arg(qint64(index) + 1)));
    }
    if (auto it = t.records.constFind(index); it != t.records.constEnd())
        return *it;
    QFile f(t.path);
    // Record 3 of a table with a 296-byte header and 50-byte records starts at byte 446.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(t.layout.header_length + qint64(index) * t.layout.record_length))
        return R::failure(change_error(t.path, file_reason(f)));
    const QByteArray rec = f.read(t.layout.record_length);
    if (rec.size() != t.layout.record_length)
        return R::failure(change_error(t.path, QStringLiteral("a(z) %1. rekord nem olvasható.").arg(qint64(index) + 1)));
    return rec;
}

// Builds the whole record anew from a full list of values, keeping nothing of `rec` but its
// deleted flag; append() passes in just that one byte. After a failure `rec` is half filled, and
// both callers drop it.
outcome table_change::encode(staged& t, quint32 index, const QVariantList& values, QByteArray& rec)
{
    layout& l = t.layout;
    auto fail_text = [&](const QString& what) {
        return QStringLiteral("A(z) „%1” DBF állomány %2. rekordja nem írható. %3")
            .arg(QDir::toNativeSeparators(t.path)).arg(qint64(index) + 1).arg(what);
    };
    if (values.size() != l.fields.size())
        return outcome::failure(fail_text(QStringLiteral("%1 mezőhöz %2 érték tartozik.").arg(l.fields.size()).arg(values.size())));
    const char deleted = rec.isEmpty() ? ' ' : rec[0];
    rec.fill(' ', l.record_length);
    rec[0] = deleted;
    // A space is 0x20, so a flag byte left blank would mark the field with null bit 5 as null.
    if (l.null_flags_offset >= 0)
        std::memset(rec.data() + l.null_flags_offset, 0, size_t(l.null_flags_width));
    // Without a memo writer a memo field passes only as null in a nullable field; any other value
    // for it refuses the record.
    record_encoder e{l, t.code_page, nullptr, fail_text};
    for (int i = 0; i < l.fields.size(); ++i) {
        // The encoder would take a number from the counter, but commit() does not write the field
        // descriptors, so the advanced counter would not reach the file.
        if (l.fields[i].def.autoinc && (!values[i].isValid() || values[i].isNull()))
            return outcome::failure(fail_text(QStringLiteral("A(z) „%1” mező automatikus számlálású, értéke itt nem maradhat üres.")
                                                  .arg(l.fields[i].def.name.toLower())));
        if (const outcome o = e.encode(i, values[i], rec.data()); !o)
            return o;
    }
    return {};
}

// The index must be one that current() has accepted: nothing is checked here, and an appended
// record is replaced, not added.
void table_change::store(staged& t, quint32 index, const QByteArray& rec)
{
    const quint32 count = t.layout.record_count;
    if (index >= count)
        t.appended[index - count] = rec;
    else
        t.records.insert(index, rec);
}

// The edit works on a copy and is stored after it succeeded, so a refused edit leaves the record
// as it was staged before.
outcome table_change::change_record(const QString& table_path, quint32 index,
                                   const std::function<outcome(staged&, QByteArray&)>& edit)
{
    auto t = table(table_path);
    if (!t)
        return outcome::failure(t.error());
    auto rec = current(**t, index);
    if (!rec)
        return outcome::failure(rec.error());
    if (const outcome o = edit(**t, *rec); !o)
        return o;
    store(**t, index, *rec);
    return {};
}

outcome table_change::overwrite(const QString& table_path, quint32 index, const QVariantList& values)
{
    return change_record(table_path, index, [&](staged& t, QByteArray& rec) { return encode(t, index, values, rec); });
}

result<quint32> table_change::append(const QString& table_path, const QVariantList& values, bool deleted)
{
    using R = result<quint32>;
    auto t = table(table_path);
    if (!t)
        return R::failure(t.error());
    staged& s = **t;
    const qint64 index = qint64(s.layout.record_count) + s.appended.size();
    // The highest index allowed is 0xFFFFFFFE, which keeps the resulting record count within the
    // header's 32 bits.
    if (index >= 0xFFFFFFFFll)
        return R::failure(change_error(s.path, QStringLiteral("a tábla nem bővíthető tovább.")));
    QByteArray rec(1, deleted ? '*' : ' ');
    if (const outcome o = encode(s, quint32(index), values, rec); !o)
        return R::failure(o.error());
    s.appended.append(rec);
    return quint32(index);
}

// Touches the flag byte alone and encodes no field, so it also works on records whose memo fields
// overwrite() would refuse.
outcome table_change::set_deleted(const QString& table_path, quint32 index, bool deleted)
{
    return change_record(table_path, index, [&](staged&, QByteArray& rec) {
        rec[0] = deleted ? '*' : ' ';
        return outcome{};
    });
}

outcome table_change::commit()
{
    // Stands for success, including a commit with nothing to write, until refuse or undo replaces
    // it.
    ending_ = ending::written;
    // A table only looked at (or whose change was refused) is left as it is.
    QList<std::shared_ptr<staged>> tables;
    for (const auto& t : tables_)
        if (!t->records.isEmpty() || !t->appended.isEmpty())
            tables.append(t);
    // The staged edits are given up here whatever the outcome: after a failure the caller has to
    // stage them again.
    tables_.clear();
    if (tables.isEmpty())
        return {};
    auto refuse = [&](const QString& path, const QString& what) {
        ending_ = ending::refused;
        return outcome::failure(change_error(path, what) + QStringLiteral("\r\n") + QString::fromUtf8(nothing_changed_text));
    };
    // Writing a new journal would truncate the old one and lose the bytes needed to put that
    // earlier change back.
    if (has_journal(dir_))
        return refuse(dir_, QStringLiteral("a könyvtárban egy korábbi, félbeszakadt változás naplója van."));

    // Every table opens for writing, and every index file can be moved aside, before the
    // journal: one that cannot refuses the change while nothing is written.
    const QDir d(dir_);
    // Runs parallel to `tables`. The handles stay open from the checks to the last write, so the
    // tables are not opened a second time.
    std::vector<std::unique_ptr<QFile>> files;
    for (const auto& t : tables) {
        auto f = std::make_unique<QFile>(t->path);
        // Never made anew: a table gone since it was read refuses the change.
        if (!f->open(QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly))
            return refuse(t->path, file_reason(*f));
        // A changed length means that the record numbers and offsets staged earlier may no longer
        // fit the file.
        if (f->size() != t->size)
            return refuse(t->path, QStringLiteral("az állományt közben más is módosította."));
        if (!t->index_name.isEmpty()) {
            QFile index(d.filePath(t->index_name));
            if (!index.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
                return refuse(t->path, QStringLiteral("a(z) „%1” indexállomány nem írható: %2").arg(t->index_name, file_reason(index)));
            const QString aside = t->index_name + QString::fromLatin1(index_aside_suffix);
            // QFile::rename does not replace an existing file, so a taken name would fail in the
            // middle of the writing.
            if (QFileInfo::exists(d.filePath(aside)))
                return refuse(t->path, QStringLiteral("a(z) „%1” indexállomány nem tehető félre, a(z) „%2” név foglalt.").arg(t->index_name, aside));
        }
        files.push_back(std::move(f));
    }

    struct write {
        qint64 offset;
        QByteArray bytes;
    };
    QList<journal_entry> journal;
    QList<QList<write>> writes;
    const QDate today = QDate::currentDate();
    for (int i = 0; i < tables.size(); ++i) {
        const staged& t = *tables[i];
        QFile& f = *files[size_t(i)];
        QList<write> w;
        const layout& l = t.layout;
        // Where the records end by the header's count, normally the place of the old end-of-file
        // mark. The appended records start here and overwrite it, and a new mark closes them.
        const qint64 end = l.header_length + qint64(l.record_count) * l.record_length;
        for (auto it = t.records.constBegin(); it != t.records.constEnd(); ++it)
            w.append({l.header_length + qint64(it.key()) * l.record_length, *it});
        if (!t.appended.isEmpty()) {
            QByteArray tail;
            for (const QByteArray& r : t.appended)
                tail.append(r);
            tail.append('\x1A');
            w.append({end, tail});
            // Bytes past the old end have no former content to save; the old length is recorded
            // for them instead.
            journal.append({journal_entry::length, t.name, t.size, {}, {}});
        }
        QByteArray head(header_size, '\0');
        if (!f.seek(0) || f.read(head.data(), header_size) != header_size)
            return refuse(t.path, file_reason(f));
        // The first 8 bytes hold the version, which stays, then the date and the record count. The
        // year counts from 1900 in one byte, so 2024 is 124.
        QByteArray new_head = head.left(8);
        new_head[1] = char(today.year() - 1900 > 255 ? 255 : today.year() - 1900);
        new_head[2] = char(today.month());
        new_head[3] = char(today.day());
        bytes::put_le32(new_head.data() + 4, l.record_count + quint32(t.appended.size()));
        w.append({0, new_head});
        // Clears bit 0 and keeps the other flags, such as those for memo and container: 0x03
        // becomes 0x02.
        if (quint8(head[28]) & 0x01)
            w.append({28, QByteArray(1, char(quint8(head[28]) & ~0x01))});
        for (const write& x : w) {
            if (x.offset >= t.size)
                continue;
            // Only the part inside the old file can be saved. If the file is 797 bytes long and 51
            // bytes go to offset 796, one old byte is journalled.
            const qint64 want = qMin<qint64>(x.bytes.size(), t.size - x.offset);
            if (!f.seek(x.offset))
                return refuse(t.path, file_reason(f));
            const QByteArray old = f.read(want);
            if (old.size() != want)
                return refuse(t.path, file_reason(f));
            journal.append({journal_entry::bytes, t.name, x.offset, old, {}});
        }
        if (!t.index_name.isEmpty())
            journal.append({journal_entry::moved, t.index_name, 0, {}, t.index_name + QString::fromLatin1(index_aside_suffix)});
        writes.append(w);
    }

    // The journal reaches the disk before any table changes.
    const QString jpath = journal_path(dir_);
    {
        QFile jf(jpath);
        platform::file_change_point(jpath);
        // Unbuffered, so a full disk shows in the result of write() and not at some later flush.
        if (!jf.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return refuse(jpath, file_reason(jf));
        const QByteArray jb = encode_journal(journal);
        // A journal that was not completed is removed, or it would stand in the way of the next
        // commit. The reason is read before closing and removing can change it.
        if (jf.write(jb) != jb.size()) {
            const QString why = file_reason(jf);
            jf.close();
            QFile::remove(jpath);
            return refuse(jpath, why);
        }
        if (const outcome s = platform::sync_file(jf); !s) {
            jf.close();
            QFile::remove(jpath);
            return refuse(jpath, s.error());
        }
    }
    // The journal's name must be durable too: after a power loss, changed tables without a journal
    // to be found could not be put back.
    if (const outcome s = platform::sync_directory(dir_); !s) {
        QFile::remove(jpath);
        return refuse(jpath, s.error());
    }

    // For failures after the journal is on the disk. The tables are closed first so that the
    // roll-back works on files no longer open here; if it fails, its own error is added to the
    // text.
    auto undo = [&](const QString& path, const QString& what) {
        files.clear();
        const outcome back = roll_back_journal(dir_);
        if (back) {
            ending_ = ending::rolled_back;
            return outcome::failure(change_error(path, what) + QStringLiteral("\r\n") + QString::fromUtf8(nothing_changed_text));
        }
        ending_ = ending::half_done;
        return outcome::failure(change_error(path, what) + QStringLiteral("\r\n") + half_done_text() + QStringLiteral("\r\n") + back.error());
    };
    // The index goes aside before its table's first byte changes, so no outdated index stands
    // beside new rows. Within a table the records come first and the header after them, and each
    // table is flushed before the next begins.
    for (int i = 0; i < tables.size(); ++i) {
        const staged& t = *tables[i];
        QFile& f = *files[size_t(i)];
        if (!t.index_name.isEmpty()) {
            platform::file_change_point(d.filePath(t.index_name));
            if (!QFile::rename(d.filePath(t.index_name), d.filePath(t.index_name + QString::fromLatin1(index_aside_suffix))))
                return undo(t.path, QStringLiteral("a(z) „%1” indexállomány nem távolítható el.").arg(t.index_name));
        }
        for (const write& x : writes[i]) {
            platform::file_change_point(t.path);
            if (!f.seek(x.offset) || f.write(x.bytes) != x.bytes.size())
                return undo(t.path, file_reason(f));
        }
        if (const outcome s = platform::sync_file(f); !s)
            return undo(t.path, s.error());
    }
    files.clear();
    platform::file_change_point(jpath);
    // A journal that cannot be removed would undo the change at the next opening, so the change is
    // undone now and reported as failed.
    if (!QFile::remove(jpath))
        return undo(jpath, QStringLiteral("a napló nem törölhető."));
    // The tables are written whole and the journal is gone: what is left is only the flush of
    // the directory entry, whose failure is not the change's.
    (void)platform::sync_directory(dir_);
    // The indexes set aside are deleted after the journal is gone, because until then a roll-back
    // needs them.
    for (const auto& t : tables)
        if (!t->index_name.isEmpty())
            QFile::remove(d.filePath(t->index_name + QString::fromLatin1(index_aside_suffix)));
    return {};
}

}  // namespace qaltin::dbf
