#pragma once
// An old registry's DBF table read whole into memory: its rows, deleted flags and the orders
// of its tags. Every alias under which the file is open shares one image; a file changed on
// disk since it was read is read again before it is used. An image of a small table without
// memos keeps the bytes it was read from: a copy of it, as read (the copy shares its rows
// until one side changes them), stands for a new reading of the file while the file holds
// those bytes (see from_earlier).

#include "platform/db/schema.h"
#include "platform/dbf/layout.h"
#include "platform/result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>
#include <set>
#include <vector>

namespace qaltin::oldreg {

// A part of a tag's key: a text field as stored (padded to its width), or a number
// right-aligned in `width` characters with `decimals` decimals.
struct key_part {
    int field = -1;
    bool number = false;
    int width = 0;
    int decimals = 0;
};

struct tag {
    QString name;
    QList<key_part> parts;
};

class table_image : public std::enable_shared_from_this<table_image> {
public:
    // Reads the table; the tags are the catalogue table's, over the file's own fields.
    static result<std::shared_ptr<table_image>> load(const QString& path, const db::table_def& def);

    const QString& path() const { return path_; }
    // The path made absolute, as QFileInfo makes it; kept from the reading when the path is
    // absolute already (a relative one depends on the working directory of each question).
    QString absolute_path() const;
    const dbf::layout& layout() const { return layout_; }
    const QList<tag>& tags() const { return tags_; }
    const tag* find_tag(const QString& name) const;
    int field(const QString& name) const { return layout_.field_index(name); }
    // The fields' names in lower case, in file order (the keys of a record's values by name),
    // made at the first question after a reading: an opening that only reads never asks.
    const QStringList& lower_names() const;
    int row_count() const { return int(rows_.size()); }
    const QVariantList& row(int i) const { return rows_[i]; }
    bool deleted(int i) const { return deleted_[i]; }
    // The value a field reads as when the table stands at its end: blanks, 0, an empty date.
    QVariant blank(int field) const;
    // The key of a row under a tag, and of values of a row (one a field, in file order).
    QString key(int row, const tag& t) const { return key_of(rows_[row], t); }
    QString key_of(const QVariantList& values, const tag& t) const;
    // The visible rows in the tag's order (rows of equal key in file order) and their keys.
    // Keys are in Hungarian alphabetical order ("Ábra" between "Ablak" and "Acél", "Cs" after
    // "Cz"), so the keys that begin alike need not stand together: a search by beginning goes
    // through the keys, not by halves. An order once made follows every change of a row (a
    // binary search for its place), so a run that writes row after row and seeks between the
    // writes sorts each tag once.
    // A search by beginning asks an index of the keys in plain character order, where the
    // keys that begin alike do stand together; it is made at the first such search and follows
    // every change after, so a run that writes and seeks in turn pays a few steps a search,
    // not a walk through every key.
    struct sorted {
        QList<int> rows;
        QStringList keys;
        // The places, in order, whose keys begin with `prefix`.
        QList<int> beginning_with(const QString& prefix) const;
        // The first place whose key is not below `key`; keys.size() when there is none.
        int first_from(const QString& key) const;
        // Where the row of `key` stands (or would stand) among the rows of that key.
        qsizetype place_of(const QString& key, int row) const;
        // Keeps the order and its index in line with a row entering or leaving it.
        void insert(const QString& key, int row);
        void remove(const QString& key, int row);

    private:
        struct entry {
            QString key;
            int row;
            bool operator<(const entry& o) const
            {
                const int c = QStringView(key).compare(QStringView(o.key));
                return c < 0 || (c == 0 && row < o.row);
            }
        };
        mutable std::set<entry> by_text_;
        mutable bool by_text_made_ = false;
    };
    const sorted& sorted_by(const QString& tag_name);
    const QList<int>& order(const QString& tag_name) { return sorted_by(tag_name).rows; }
    // A visible row's place in the tag's order, -1 for a deleted or unknown row.
    qsizetype place(const QString& tag_name, int row);

    // Reads the file again when its size or time differs from what was read.
    outcome reload();
    outcome refresh_if_changed();
    // The file's size and time are those of the last reading or writing.
    bool unchanged_on_disk() const { return stamp_of(path_) == stamp_; }
    // The bytes the rows were read from: those of a small table without memos (see
    // mapped_file), empty for any other.
    const QByteArray& bytes_read() const { return bytes_; }
    // A new image of `path` under `def` made from the first of `earlier` (images as read, of
    // any files) that was read from that path under the same tags and from the bytes the file
    // holds now: it shares that image's rows and takes the file's size and time anew, as that
    // image does. Null when none was (the file is then read as any other); `which` is the
    // place of the one taken.
    static std::shared_ptr<table_image> from_earlier(const QString& path, const db::table_def& def,
                                                     const std::vector<std::shared_ptr<table_image>>& earlier,
                                                     std::size_t& which);
    // Brings the image in line with a committed change.
    void set_row(int i, const QVariantList& values);
    int append_row(const QVariantList& values);
    void set_deleted(int i, bool deleted);
    // The file's size and time after the program's own write.
    void restamp();

private:
    outcome read();
    // The key of the row under the order's tag; empty for the file's own order.
    QString order_key(const QString& tag_name, const QVariantList& values) const;
    void enter(int row);
    void leave(int row);
    QString path_;
    QString absolute_;
    db::table_def def_;
    dbf::layout layout_;
    mutable QStringList lower_names_;
    mutable bool lower_names_made_ = false;
    QList<tag> tags_;
    QList<QVariantList> rows_;
    QList<bool> deleted_;
    QHash<QString, sorted> orders_;
    // The file's size and modification time (nanoseconds since the epoch) as last seen.
    struct stamp {
        qint64 size = -1;
        qint64 modified = 0;
        bool operator==(const stamp&) const = default;
    };
    static stamp stamp_of(const QString& path);
    stamp stamp_;
    QByteArray bytes_;  // see bytes_read
};

// The key text of a number as a tag joins it.
QString number_key(double v, int width, int decimals);

}  // namespace qaltin::oldreg
