#pragma once
// The old registries' open tables by alias. A table file open under several aliases is one
// image (table_image.h) with a record pointer, an order, relations and a filter per alias; each
// alias is also entered in the application's alias registry, where the menu and the routine
// library look. Deleted rows take part in no order, relation or search; rows outside an
// alias's filter take part in none of that alias's steps, searches or relations.
//
// A copy of the image of each of the last few files read is kept, as it was read: an opening
// of a file no alias has open takes it up (sharing its rows) when the file still holds the
// bytes it was read from, and reads the file anew otherwise. A set's tables are closed and
// opened again by every import, export and check. A kept copy is no open table: nothing finds
// it but the next opening of its file.

#include "oldreg/table_image.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace qaltin::oldreg {

class work_area;

// The text a relation looks up in its child for the parent's current row.
using relation_key = std::function<QString(const work_area& parent)>;
// Whether a (visible) row of the image passes an alias's filter.
using row_filter = std::function<bool(const table_image& image, int row)>;

class work_area {
public:
    work_area(QString alias, std::shared_ptr<table_image> image);

    const QString& alias() const { return alias_; }
    table_image& image() const { return *image_; }
    std::shared_ptr<table_image> shared_image() const { return image_; }
    const QString& order() const { return order_; }
    // Sets the order; the pointer stays on its row (at the end when it stood there).
    void set_order(const QString& tag_name);

    bool eof() const;
    // A step back from the first row of the order left the pointer on that row.
    bool bof() const { return bof_; }
    // The row the pointer stands on, -1 at the end.
    int row() const;
    // A field of the current row; blank at the end.
    QVariant value(const QString& field) const;
    void go_top();
    // The last row of the order, the end when there is none.
    void go_bottom();
    void go_end();
    // Moves `n` rows in the current order (negative: backwards): past the last row to the end,
    // before the first onto the first row with bof() set.
    void skip(int n = 1);
    // Moves to the first row in the current order whose key begins with `key`; at the end when
    // none does. Relations of this area follow.
    bool seek(const QString& key);
    // Moves to a row of the image (a visible one, whether it passes the filter or not: the
    // pointer may stand on a row the filter hides, as after a change), or to the end.
    void go_row(int row);

    // The filter: `condition` names it for the user; the pointer stays where it is.
    void set_filter(row_filter filter, QString condition);
    void clear_filter();
    bool has_filter() const { return bool(filter_); }
    const row_filter& filter() const { return filter_; }
    const QString& filter_condition() const { return condition_; }
    // A row of the image that this alias's steps, searches and relations see.
    bool passes(int row) const;

    void add_relation(work_area* child, relation_key key);
    void clear_relations() { relations_.clear(); }
    bool has_relations() const { return !relations_.isEmpty(); }
    void drop_relations_to(const work_area* child);

private:
    void follow();
    // The first row at or after `place` in the order that passes, -1 when none does.
    int first_passing(const table_image::sorted& o, qsizetype place) const;
    QString alias_;
    std::shared_ptr<table_image> image_;
    QString order_;
    int row_ = -1;
    bool bof_ = false;
    row_filter filter_;
    QString condition_;
    struct relation {
        work_area* child;
        relation_key key;
    };
    QList<relation> relations_;
};

// While it lives the area's filter is lifted: a record's read and write by key see every
// stored row, so that a row the filter hides is overwritten, never written twice, and a
// station's frequency list is never short of the rows a filter hides.
class unfiltered {
public:
    explicit unfiltered(work_area& area);
    ~unfiltered();
    unfiltered(const unfiltered&) = delete;
    unfiltered& operator=(const unfiltered&) = delete;

private:
    work_area& area_;
    row_filter filter_;
    QString condition_;
};

class workspace {
public:
    static workspace& instance();

    work_area* find(const QString& alias) const;
    bool is_open(const QString& alias) const { return find(alias) != nullptr; }
    // Opens the file under the alias in the order of its first tag, sharing the image of
    // another alias of the same file (read again when the file changed on disk).
    result<work_area*> open(const QString& alias, const QString& path, const db::table_def& def);
    void close(const QString& alias);
    void close_all();
    // The selected work area (the one an omitted alias names), nullptr when none is.
    work_area* selected() const { return find(selected_); }
    void select(const QString& alias) { selected_ = alias; }
    // The work area of a number: the open areas counted from 1 in the order they were opened.
    work_area* numbered(int number) const;
    // The image of a file open under some alias, nullptr when none.
    std::shared_ptr<table_image> image_of(const QString& path) const;
    // Lets go of the kept copies of images whose files' size or time is no longer what they
    // were read at: for a caller that has put files back behind the program and wants their
    // copies gone now, not at the files' next opening.
    void drop_read_changed();

private:
    // The copies of images as read, kept for their files' next openings, the latest used last.
    static constexpr std::size_t kept_readings = 16;
    std::vector<std::shared_ptr<table_image>> read_;
    QHash<QString, std::shared_ptr<work_area>> areas_;  // by lower-case alias
    QStringList opened_;                               // lower-case aliases in their opening order
    QString selected_;
};

}  // namespace qaltin::oldreg
