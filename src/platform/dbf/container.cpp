/*
 * Opens a database container, itself read as a table, and builds from its records the member
 * tables with their fields, indexes and relations. container::open reads the live records into
 * objects, decodes each one's property memo with parse_properties, then finds the tables and last
 * hangs the other objects on them by parent id. member_path settles each table's file at that
 * time, but the file is opened only by open_table. A damaged record or memo fails the whole open,
 * so no half-built container is returned.
 */
#include "platform/dbf/container.h"

#include "platform/dbf/files.h"
#include "platform/text/text.h"

#include <QDir>
#include <QSet>
#include <QtEndian>
#include <QFileInfo>

namespace qaltin::dbf {

namespace {

// The property that records a member table's file, relative to the container.
constexpr int property_path = 1;

QString container_error(const QString& path, const QString& what)
{
    return QStringLiteral("A(z) „%1” adatbázis-konténer hibás: %2").arg(path, what);
}

// A recorded path is followed only while it stays inside the container's directory: an
// absolute path, a drive, a resource path (":…") or a climb out with ".." is not.
bool stays_inside(const QString& relative)
{
    // The colon test catches drives such as "c:x.dbf", which need not count as absolute on each
    // platform.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(u':'))
        return false;
    // Cleaning first brings hidden climbs to the front: "sub/../../x.dbf" becomes "../x.dbf" and
    // is refused, while "sub/../x.dbf" becomes "x.dbf" and stays.
    const QString clean = QDir::cleanPath(relative);
    return clean != u".." && !clean.startsWith(QStringLiteral("../"));
}

// The member table's file: the recorded path when it names a table file, else the table's
// name; looked up beside the container without regard to case, and never outside its
// directory.
QString member_path(const QString& dir, const container_object& table, int code_page)
{
    QString recorded = table.property_text(property_path, code_page).trimmed();
    // Must come before stays_inside, which looks only for forward slashes: "..\x.dbf" would pass
    // it unchanged.
    recorded.replace(u'\\', u'/');
    QStringList candidates;
    if (recorded.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive) && stays_inside(recorded))
        candidates << recorded;
    // The name as a file beside the container: no separator, no drive or resource mark.
    QString own = table.name;
    // Without this a table name holding a separator could lead out of the directory, since this
    // candidate does not go through stays_inside.
    for (const QChar c : {u'/', u'\\', u':'})
        own.replace(c, u'_');
    candidates << own + QStringLiteral(".dbf");
    for (const QString& c : candidates) {
        const QFileInfo fi(QDir(dir).filePath(c));
        // The file's directory part is used as written; only the file name goes to the search that
        // disregards case.
        const QString found = find_file_nocase(fi.path(), fi.fileName());
        if (!found.isEmpty())
            return QDir::cleanPath(found);
    }
    // When no file is found the path is still filled in, from the recorded path if it was
    // accepted, so open_table can name the file it misses. The list is never empty, because the
    // table's own name was added above.
    return QDir::cleanPath(QDir(dir).filePath(candidates.first()));
}

}  // namespace

QString container_object::property_text(int id, int code_page) const
{
    const QByteArray v = properties.value(id);
    // The value is cut at its first zero byte. An id that is not there gives an empty text, and
    // code page 0 falls back to 1252.
    const qsizetype end = v.indexOf('\0');
    return text::decode(end >= 0 ? v.left(end) : v, code_page ? code_page : 1252);
}

result<QMap<int, QByteArray>> container::parse_properties(const QByteArray& memo)
{
    QMap<int, QByteArray> out;
    qsizetype pos = 0;
    while (pos < memo.size()) {
        // An entry has a 7-byte head: a little-endian length in bytes 0 to 3 and the id in byte 6.
        // This check keeps both reads below inside the memo.
        if (memo.size() - pos < 7)
            return result<QMap<int, QByteArray>>::failure(
                QStringLiteral("a tulajdonságmemó %1. bájtjánál csonka bejegyzés áll.").arg(pos + 1));
        const quint32 length = qFromLittleEndian<quint32>(memo.constData() + pos);
        // The length counts the head too, so 12 means a value of 5 bytes. Less than 7 would give a
        // negative value size, and 0 would keep the loop on the same spot forever; more than what
        // is left would run past the end.
        if (length < 7 || length > quint64(memo.size() - pos))
            return result<QMap<int, QByteArray>>::failure(
                QStringLiteral("a tulajdonságmemó %1. bájtjánál álló bejegyzés hossza (%2) hibás.").arg(pos + 1).arg(length));
        const int id = quint8(memo[pos + 6]);
        // An id that comes twice keeps its last value.
        out.insert(id, memo.mid(pos + 7, qsizetype(length) - 7));
        pos += qsizetype(length);
    }
    return out;
}

result<container> container::open(const QString& path, const read_options& options)
{
    using R = result<container>;
    // The reader lives in r until the function returns, and t below only refers to it.
    auto r = reader::open(path, options);
    if (!r)
        return R::failure(r.error());
    const reader& t = **r;
    const int id_f = t.layout().field_index(QStringLiteral("objectid"));
    const int parent_f = t.layout().field_index(QStringLiteral("parentid"));
    const int type_f = t.layout().field_index(QStringLiteral("objecttype"));
    const int name_f = t.layout().field_index(QStringLiteral("objectname"));
    const int prop_f = t.layout().field_index(QStringLiteral("property"));
    // The property field is not required: without it the objects have no properties and the tables
    // are looked up by their names.
    if (id_f < 0 || parent_f < 0 || type_f < 0 || name_f < 0)
        return R::failure(container_error(path, QStringLiteral("hiányzik az objectid, parentid, objecttype vagy objectname mező.")));

    container c;
    c.path_ = path;
    c.code_page_ = t.code_page();
    QMap<qint32, int> table_at;  // object id → index in tables_
    for (quint32 i = 0; i < t.record_count(); ++i) {
        // Deleted records are left out altogether, so a live field whose table record is deleted
        // fails below as having no parent.
        if (t.deleted(i))
            continue;
        auto rec = t.read(i);
        if (!rec)
            return R::failure(rec.error());
        container_object o;
        o.id = qint32(rec->values[id_f].toLongLong());
        o.parent_id = qint32(rec->values[parent_f].toLongLong());
        o.type = rec->values[type_f].toString().trimmed();
        o.name = rec->values[name_f].toString().trimmed();
        if (prop_f >= 0) {
            auto memo = t.memo_bytes(i, prop_f);
            if (!memo)
                return R::failure(memo.error());
            auto props = parse_properties(*memo);
            if (!props)
                return R::failure(container_error(path, QStringLiteral("a(z) „%1” objektum (%2): %3")
                                                            .arg(o.name).arg(o.id).arg(props.error())));
            o.properties = std::move(*props);
        }
        c.objects_.append(o);
    }
    const QString dir = QFileInfo(path).path();
    // Ids of all live objects, whatever their type, to tell a parent that is not a table from one
    // that does not exist.
    QSet<qint32> ids;
    for (const auto& o : std::as_const(c.objects_))
        ids.insert(o.id);
    // Tables are gathered in a pass of their own, so a field whose record stands before its
    // table's still finds it.
    for (const auto& o : std::as_const(c.objects_)) {
        if (o.type.compare(u"Table", Qt::CaseInsensitive) != 0)
            continue;
        container_table tab;
        tab.object = o;
        tab.name = o.name;
        tab.path = member_path(dir, o, c.code_page_);
        // The index is taken before the append, so it is that of the new entry. An index stays
        // right as the list grows, where a pointer could be left behind when the list moves.
        table_at.insert(o.id, int(c.tables_.size()));
        c.tables_.append(tab);
    }
    for (const auto& o : std::as_const(c.objects_)) {
        const bool is_field = o.type.compare(u"Field", Qt::CaseInsensitive) == 0;
        const bool is_index = o.type.compare(u"Index", Qt::CaseInsensitive) == 0;
        const bool is_relation = o.type.compare(u"Relation", Qt::CaseInsensitive) == 0;
        if (!is_field && !is_index && !is_relation)
            continue;
        const auto at = table_at.constFind(o.parent_id);
        if (at == table_at.cend()) {
            // Views and connections have fields too; only a parent that is missing is an error.
            if (!ids.contains(o.parent_id))
                return R::failure(container_error(path, QStringLiteral("a(z) „%1” %2 (%3) szülője (%4) nem létezik.")
                                                            .arg(o.name, o.type).arg(o.id).arg(o.parent_id)));
            continue;
        }
        // The object goes to the one list of its type; the test above leaves only these three
        // types.
        container_table& tab = c.tables_[*at];
        (is_field ? tab.fields : is_index ? tab.indexes : tab.relations).append(o);
    }
    return c;
}

const container_table* container::table(const QString& name) const
{
    // The pointer leads into tables_, so it must not outlive the container.
    for (const auto& t : tables_)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

result<std::unique_ptr<reader>> container::open_table(const QString& name, const read_options& options) const
{
    const container_table* t = table(name);
    if (!t)
        return result<std::unique_ptr<reader>>::failure(
            container_error(path_, QStringLiteral("nincs „%1” nevű táblája.").arg(name)));
    // Opening the container does not require its member files, so a missing one is reported here,
    // with both the table's name and the path that was tried.
    if (!QFileInfo::exists(t->path))
        return result<std::unique_ptr<reader>>::failure(
            container_error(path_, QStringLiteral("a(z) „%1” tábla állománya („%2”) nem található.").arg(name, t->path)));
    return reader::open(t->path, options);
}

}  // namespace qaltin::dbf
