/*
 * Keeps a whole DBF table in memory: its rows, their deletion flags and, for each tag asked for, a
 * sorted list of the undeleted rows. read() fills the image and drops the sorted orders;
 * sorted_by() builds one at its first use, and set_row, append_row and set_deleted then keep those
 * built in step. This works only if a row leaves an order under the same key it entered with, so
 * keys are taken from the old values before they are replaced. A stamp of size and modification
 * time shows whether the file has changed, and from_earlier avoids parsing a file whose bytes
 * equal those of an earlier image. The changing methods touch memory only; the file is not written
 * here.
 */
#include "oldreg/table_image.h"

#include "platform/text/collation.h"

#include "platform/dbf/mapped_file.h"
#include "platform/dbf/reader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace qaltin::oldreg {

QString number_key(double v, int width, int decimals)
{
    // 12.5 with width 8 and 2 decimals gives three blanks and "12.50", so the digits line up. A
    // number too long for the width is not cut and lengthens the key.
    return QString::number(v, 'f', decimals).rightJustified(width, u' ');
}

namespace {

// A part of a tag's expression: a field's name, with the width and decimals of a number.
struct expression_part {
    QString field;
    bool number = false;
    // Filled for numbers only; a text part gets its width from the table's layout in read().
    int width = 0;
    int decimals = 0;
};

// The parts of a tag's expression ("FIELD FIELD:10.2 ..."), taken apart once for every
// reading of every table that has the tag.
const QList<expression_part>& parts_of(const QString& expression)
{
    // One cache per thread, so no lock is needed. The reference returned points into it and should
    // be used before the next call, whose insertion may move the entries.
    thread_local QHash<QString, QList<expression_part>> known;
    if (const auto it = known.constFind(expression); it != known.cend())
        return *it;
    QList<expression_part> parts;
    // "FIELD:10.2" gives width 10 and 2 decimals, "FIELD:6" gives width 6 and none, and a bare
    // "FIELD" is text.
    for (const QString& token : expression.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList p = token.split(u':');
        expression_part e;
        e.field = p[0];
        if (p.size() > 1) {
            e.number = true;
            const QStringList wd = p[1].split(u'.');
            e.width = wd[0].toInt();
            e.decimals = wd.size() > 1 ? wd[1].toInt() : 0;
        }
        parts.append(e);
    }
    return *known.insert(expression, parts);
}

}  // namespace

result<std::shared_ptr<table_image>> table_image::load(const QString& path, const db::table_def& def)
{
    auto img = std::shared_ptr<table_image>(new table_image);
    img->path_ = path;
    // A relative path is left out, so absolute_path() works it out at each call against the
    // current directory of that moment.
    if (QFileInfo(path).isAbsolute())
        img->absolute_ = QFileInfo(path).absoluteFilePath();
    img->def_ = def;
    if (const outcome o = img->read(); !o)
        return result<std::shared_ptr<table_image>>::failure(o.error());
    return img;
}

table_image::stamp table_image::stamp_of(const QString& path)
{
    // Asked of the system directly: a QFileInfo's time is made local time, which asks for
    // the time zone at every question.
    if (!path.startsWith(u':')) {
        struct stat st {};
        // A file that can't be examined gets the empty stamp, not an error.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return {};
        // Both branches count in nanoseconds: seconds times 1000000000 here, milliseconds times
        // 1000000 for the Qt resource paths below, which the system call can't see.
        return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    const QFileInfo fi(path);
    return fi.exists() ? stamp{fi.size(), fi.lastModified().toMSecsSinceEpoch() * 1000000} : stamp{};
}

outcome table_image::read()
{
    // The stamp before the reading: a change made while the table is read shows at the next
    // question, never hidden behind a newer stamp.
    const stamp before = stamp_of(path_);
    // Cleared first, so that an image whose reading fails is not taken by from_earlier(), which
    // passes over empty bytes.
    bytes_.clear();
    auto r = dbf::reader::open(path_);
    if (!r)
        return outcome::failure(r.error());
    layout_ = (*r)->layout();
    lower_names_.clear();
    lower_names_made_ = false;
    rows_.clear();
    deleted_.clear();
    orders_.clear();
    tags_.clear();
    for (const db::index_def& ix : def_.indexes) {
        tag t{ix.tag, {}};
        for (const expression_part& p : parts_of(ix.expression)) {
            key_part k;
            // Keys use field numbers of the file as it is, not of the definition. An indexed field
            // missing from the file fails the whole reading.
            k.field = layout_.field_index(p.field);
            if (k.field < 0)
                return outcome::failure(dbf::file_error(path_, QStringLiteral("nincs „%1” mezője.").arg(p.field)));
            if (p.number) {
                k.number = true;
                k.width = p.width;
                k.decimals = p.decimals;
            } else {
                k.width = std::as_const(layout_.fields)[k.field].def.width;
            }
            t.parts.append(k);
        }
        tags_.append(t);
    }
    for (quint32 i = 0; i < (*r)->record_count(); ++i) {
        auto rec = (*r)->read(i);
        if (!rec)
            return outcome::failure(rec.error());
        // Deleted records are kept too, so a row's number here equals its record's number in the
        // file, counted from 0.
        rows_.append(rec->values);
        deleted_.append(rec->deleted);
    }
    // Stored only when every record has come in; a failed reading leaves the former stamp.
    stamp_ = before;
    // Memo texts live in a file of their own, so equal table bytes would not prove equal contents.
    // Such tables keep no bytes and are always parsed.
    if (!layout_.has_memo_fields())
        bytes_ = (*r)->bytes_read_whole();
    return {};
}

std::shared_ptr<table_image> table_image::from_earlier(const QString& path, const db::table_def& def,
                                                     const std::vector<std::shared_ptr<table_image>>& earlier,
                                                     std::size_t& which)
{
    // The tags must agree in order, name and expression, because the copy takes over the key parts
    // and the sorted orders made from them.
    auto same_reading = [&](const table_image& e) {
        if (e.bytes_.isEmpty() || e.path_ != path || e.def_.indexes.size() != def.indexes.size())
            return false;
        for (qsizetype i = 0; i < def.indexes.size(); ++i)
            if (e.def_.indexes[i].tag != def.indexes[i].tag || e.def_.indexes[i].expression != def.indexes[i].expression)
                return false;
        return true;
    };
    // Looked at before the file is opened, so nothing is read when no earlier image could fit.
    if (std::none_of(earlier.begin(), earlier.end(), [&](const auto& e) { return same_reading(*e); }))
        return nullptr;
    // The stamp before the bytes, as a reading takes it.
    const stamp now = stamp_of(path);
    auto file = dbf::mapped_file::open(path);
    if (!file)
        return nullptr;
    const QByteArray& bytes = (*file)->bytes_read_whole();
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        table_image& e = *earlier[i];
        if (!same_reading(e) || e.bytes_ != bytes)
            continue;
        // The earlier image gets the new stamp as well: its bytes have just proved equal to the
        // file's, even if the file was written again meanwhile.
        e.stamp_ = now;
        which = i;
        (void)e.lower_names();  // made once, shared by every copy
        // The copy brings along the orders already built, so they need no new sorting.
        return std::make_shared<table_image>(e);
    }
    return nullptr;
}

const QStringList& table_image::lower_names() const
{
    // The names stand in the layout's order, so a name's place in the list is its field number.
    // read() empties the list when the layout may have changed.
    if (!lower_names_made_) {
        for (const auto& f : layout_.fields)
            lower_names_.append(f.def.name.toLower());
        lower_names_made_ = true;
    }
    return lower_names_;
}

QString table_image::absolute_path() const
{
    return absolute_.isEmpty() ? QFileInfo(path_).absoluteFilePath() : absolute_;
}

const tag* table_image::find_tag(const QString& name) const
{
    // The pointer returned points into tags_, which read() rebuilds; don't keep it across a
    // reload.
    for (const tag& t : tags_)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QVariant table_image::blank(int f) const
{
    switch (layout_.fields[f].def.type) {
    case db::field_type::character:
    case db::field_type::memo: return QString();
    case db::field_type::logical: return false;
    // An empty date is an invalid value, unlike the empty text, false and 0.0 of the other types.
    case db::field_type::date: return QVariant();
    default: return 0.0;
    }
}

QString table_image::key_of(const QVariantList& values, const tag& t) const
{
    QString k;
    for (const key_part& p : t.parts) {
        // A list shorter than the layout is allowed: a missing value counts as 0 or as blanks.
        // "AB" in a text part of 4 followed by 7 in a number part of width 3 gives "AB", four
        // blanks and "7".
        const QVariant v = values.value(p.field);
        if (p.number)
            k += number_key(v.toDouble(), p.width, p.decimals);
        else
            k += v.toString().leftJustified(p.width, u' ');
    }
    return k;
}

// Answers places in the sorted order, ascending, not row numbers. The Hungarian order doesn't
// promise that keys with a common beginning stand together, so a second set in plain text order,
// made at the first search, finds them.
QList<int> table_image::sorted::beginning_with(const QString& prefix) const
{
    QList<int> out;
    if (!by_text_made_) {
        by_text_.clear();
        for (qsizetype i = 0; i < keys.size(); ++i)
            by_text_.insert({keys[i], rows[i]});
        by_text_made_ = true;
    }
    // The first entry not below the prefix: the prefix itself comes before any row's entry of it.
    const auto first = by_text_.lower_bound(entry{prefix, -1});
    // When many keys begin so, walking the order is cheaper than placing each of them.
    const qsizetype many = keys.size() / 16;
    auto last = first;
    qsizetype found = 0;
    while (last != by_text_.end() && found <= many && last->key.startsWith(prefix))
        ++last, ++found;
    if (found > many) {
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].startsWith(prefix))
                out.append(i);
        return out;
    }
    out.reserve(found);
    for (auto it = first; it != last; ++it)
        out.append(int(place_of(it->key, it->row)));
    // The set gave the places in plain text order; the scan above finds them ascending by itself.
    std::sort(out.begin(), out.end());
    return out;
}

// Equal keys stand by ascending row number, so key and row together have one place. With keys A,
// B, B, C and rows 4, 1, 6, 2, key B with row 3 belongs at place 2. For a row not present this is
// where it would go in, so a caller looking for a row must check what stands there.
qsizetype table_image::sorted::place_of(const QString& key, int row) const
{
    const auto less = [](const QString& a, const QString& b) { return text::hungarian_less(a, b); };
    // The run of the key's rows: most keys stand once, so the key after the first of the run
    // is asked before a second search by halves looks for the run's end.
    const auto first = std::lower_bound(keys.begin(), keys.end(), key, less);
    auto last = first;
    if (last != keys.end() && !less(key, *last)) {
        ++last;
        if (last != keys.end() && !less(key, *last))
            last = std::upper_bound(last, keys.end(), key, less);
    }
    const auto from = rows.begin() + (first - keys.begin()), to = rows.begin() + (last - keys.begin());
    return std::lower_bound(from, to, row) - rows.begin();
}

void table_image::sorted::insert(const QString& key, int row)
{
    // The place is found before either list changes, since the search needs keys and rows of equal
    // length.
    const qsizetype at = place_of(key, row);
    rows.insert(at, row);
    keys.insert(at, key);
    if (by_text_made_)
        by_text_.insert({key, row});
}

void table_image::sorted::remove(const QString& key, int row)
{
    const qsizetype at = place_of(key, row);
    // The key must be the one the row went in with; if another row stands at that place, nothing
    // is removed.
    if (at >= rows.size() || rows[at] != row)
        return;
    rows.remove(at);
    keys.remove(at);
    if (by_text_made_ && by_text_.erase(entry{key, row}) == 0)
        by_text_made_ = false;  // not where it should be: made again at the next search
}

int table_image::sorted::first_from(const QString& key) const
{
    const auto it = std::lower_bound(keys.begin(), keys.end(), key,
                                     [](const QString& a, const QString& b) { return text::hungarian_less(a, b); });
    // The start of a run of equal keys, or the number of keys when all are lower.
    return int(it - keys.begin());
}

const table_image::sorted& table_image::sorted_by(const QString& tag_name)
{
    // Orders are kept under the name as the caller spells it. The reference should not be held
    // over a call that may build another order or reload the table.
    auto it = orders_.find(tag_name);
    if (it != orders_.end())
        return *it;
    sorted o;
    const tag* t = find_tag(tag_name);
    // Indexed by row number, so deleted rows keep an empty slot that is not used.
    QList<QString> keys(rows_.size());
    for (int i = 0; i < rows_.size(); ++i) {
        if (deleted_[i])
            continue;
        o.rows.append(i);
        if (t)
            keys[i] = key(i, *t);
    }
    // The rows were gathered in ascending order, and the stable sort keeps them so among equal
    // keys, as place_of() requires. An unknown tag skips the sort: the rows stay in file order
    // with empty keys, which matches the empty key order_key() gives for it.
    if (t)
        std::stable_sort(o.rows.begin(), o.rows.end(), [&](int a, int b) { return text::hungarian_less(keys[a], keys[b]); });
    o.keys.reserve(o.rows.size());
    for (int r : o.rows)
        o.keys.append(keys[r]);
    return *orders_.insert(tag_name, o);
}

QString table_image::order_key(const QString& tag_name, const QVariantList& values) const
{
    const tag* t = find_tag(tag_name);
    return t ? key_of(values, *t) : QString();
}

qsizetype table_image::place(const QString& tag_name, int row)
{
    // Deleted rows stand in no order, so they have no place, just like numbers outside the table.
    if (row < 0 || row >= rows_.size() || deleted_[row])
        return -1;
    const sorted& o = sorted_by(tag_name);
    const qsizetype at = o.place_of(order_key(tag_name, rows_[row]), row);
    return at < o.rows.size() && o.rows[at] == row ? at : -1;
}

void table_image::enter(int row)
{
    // The row's values must already be stored, as the keys are made from them.
    for (auto it = orders_.begin(); it != orders_.end(); ++it)
        it->insert(order_key(it.key(), rows_[row]), row);
}

void table_image::leave(int row)
{
    // Must run while the row still holds its old values, or the keys made here would not find it.
    for (auto it = orders_.begin(); it != orders_.end(); ++it)
        it->remove(order_key(it.key(), rows_[row]), row);
}

outcome table_image::reload()
{
    return read();
}

outcome table_image::refresh_if_changed()
{
    if (unchanged_on_disk())
        return {};
    // The rows are replaced by the file's, so changes made in memory and not yet written are lost.
    return read();
}

void table_image::set_row(int i, const QVariantList& values)
{
    // A deleted row is in no order, so its values can change without touching any; set_deleted()
    // enters it with the new ones if it comes back.
    if (deleted_[i]) {
        rows_[i] = values;
        return;
    }
    // Only the orders whose key the change touches move the row.
    for (auto it = orders_.begin(); it != orders_.end(); ++it) {
        const QString before = order_key(it.key(), rows_[i]);
        QString after = order_key(it.key(), values);
        // Compared as exact text, not by the Hungarian order, because the prefix search stores the
        // exact key.
        if (before != after) {
            it->remove(before, i);
            it->insert(after, i);
        }
    }
    // Last, because the loop above still makes the old keys from the stored row.
    rows_[i] = values;
}

int table_image::append_row(const QVariantList& values)
{
    rows_.append(values);
    deleted_.append(false);
    const int at = int(rows_.size()) - 1;
    enter(at);
    return at;
}

void table_image::set_deleted(int i, bool deleted)
{
    // Without this a row restored twice would stand twice in every order.
    if (deleted_[i] == deleted)
        return;
    if (deleted)
        leave(i);
    deleted_[i] = deleted;
    if (!deleted)
        enter(i);
}

void table_image::restamp()
{
    // For use when the file on disk holds what the image holds, as after a write of the same rows;
    // the next refresh then doesn't read it again. A different change already in the file would go
    // unnoticed.
    stamp_ = stamp_of(path_);
}

}  // namespace qaltin::oldreg
