/*
 * Keeps named cursors over table images and the workspace that owns them. A work area holds a row
 * number, an order, an optional filter and relations; its moves walk the order, pass over deleted
 * and filtered rows, and end in follow, which seeks the related areas anew. The workspace maps
 * aliases to areas without regard to case and lets areas on the same file share one image. It also
 * keeps a few earlier readings, so that reopening a file need not load it again.
 */
#include "oldreg/work_areas.h"

#include "platform/db/alias_registry.h"

#include <QFileInfo>

#include <algorithm>

namespace qaltin::oldreg {

work_area::work_area(QString alias, std::shared_ptr<table_image> image)
    : alias_(std::move(alias)), image_(std::move(image))
{
    // The order must be set before go_top, which uses it to find the first row.
    if (!image_->tags().isEmpty())
        order_ = image_->tags().first().name;
    go_top();
}

// Changes only the order used by later moves; the current row stays.
void work_area::set_order(const QString& tag_name)
{
    order_ = tag_name;
}

// Tested against the image each time, so an area whose row has since been deleted also counts as
// being at the end. The filter plays no part here.
bool work_area::eof() const
{
    return row_ < 0 || row_ >= image_->row_count() || image_->deleted(row_);
}

int work_area::row() const
{
    return eof() ? -1 : row_;
}

// An unknown field gives an invalid QVariant, while a known field at the end gives its blank, so
// relation keys can still be built there.
QVariant work_area::value(const QString& field) const
{
    const int f = image_->field(field);
    if (f < 0)
        return QVariant();
    return eof() ? image_->blank(f) : image_->row(row_)[f];
}

bool work_area::passes(int r) const
{
    return r >= 0 && r < image_->row_count() && !image_->deleted(r) && (!filter_ || filter_(*image_, r));
}

// `place` is a position in the order, the result a row number, or -1 when no row passes.
int work_area::first_passing(const table_image::sorted& o, qsizetype place) const
{
    for (qsizetype i = place; i < o.rows.size(); ++i)
        if (passes(o.rows[i]))
            return o.rows[i];
    return -1;
}

void work_area::go_top()
{
    bof_ = false;
    row_ = first_passing(image_->sorted_by(order_), 0);
    follow();
}

void work_area::go_bottom()
{
    bof_ = false;
    const QList<int>& o = image_->order(order_);
    row_ = -1;
    for (qsizetype i = o.size() - 1; i >= 0 && row_ < 0; --i)
        if (passes(o[i]))
            row_ = o[i];
    follow();
}

void work_area::go_end()
{
    bof_ = false;
    row_ = -1;
    follow();
}

// Moves by rows that pass, in the current order. With rows 4, 7, 2 in order and 7 filtered out,
// skip(1) from 4 reaches 2, and another skip(1) goes to the end.
void work_area::skip(int n)
{
    if (n == 0)
        return;
    const table_image::sorted& o = image_->sorted_by(order_);
    bof_ = false;
    if (n > 0) {
        if (eof())
            return;
        qsizetype at = image_->place(order_, row_);
        while (n > 0 && at >= 0) {
            do {
                ++at;
            } while (at < o.rows.size() && !passes(o.rows[at]));
            // Running past the last row sets -1, which also stops the outer loop however many
            // steps remain.
            if (at >= o.rows.size())
                at = -1;
            --n;
        }
        row_ = at >= 0 ? o.rows[at] : -1;
    } else {
        // From the end a step back reaches the last row.
        qsizetype at = eof() ? o.rows.size() : std::max<qsizetype>(image_->place(order_, row_), 0);
        int last = -1;
        while (n < 0) {
            qsizetype prev = at - 1;
            while (prev >= 0 && !passes(o.rows[prev]))
                --prev;
            if (prev < 0) {
                bof_ = true;
                break;
            }
            at = prev;
            last = o.rows[at];
            ++n;
        }
        // A step back beyond the first passing row lands on that row and leaves bof_ set, so the
        // area does not fall to the end.
        if (bof_)
            row_ = first_passing(o, 0);
        else if (last >= 0)
            row_ = last;
    }
    follow();
}

bool work_area::seek(const QString& key)
{
    // The first in order that begins with `key`; the filter may pass over it to a later one
    // of the same beginning.
    bof_ = false;
    const table_image::sorted& o = image_->sorted_by(order_);
    row_ = -1;
    // beginning_with yields positions in the order, which o.rows turns into row numbers. Without a
    // match the area is left at the end.
    for (const int at : o.beginning_with(key)) {
        const int r = o.rows[at];
        if (passes(r)) {
            row_ = r;
            break;
        }
    }
    follow();
    return row_ >= 0;
}

// Goes by the row number alone: the order and the filter are not consulted, so a row the filter
// hides can be reached.
void work_area::go_row(int r)
{
    bof_ = false;
    row_ = r >= 0 && r < image_->row_count() && !image_->deleted(r) ? r : -1;
    follow();
}

// Does not move the area; the current row may fail the new filter until the next move.
void work_area::set_filter(row_filter filter, QString condition)
{
    filter_ = std::move(filter);
    condition_ = filter_ ? std::move(condition) : QString();
}

void work_area::clear_filter()
{
    filter_ = nullptr;
    condition_.clear();
}

// Positions the child at once. The pointer is not owned, so the child's relations must be dropped
// before it goes, as workspace::close does.
void work_area::add_relation(work_area* child, relation_key key)
{
    relations_.append({child, std::move(key)});
    follow();
}

void work_area::drop_relations_to(const work_area* child)
{
    relations_.removeIf([child](const relation& r) { return r.child == child; });
}

// The child's seek ends in its own follow, so a move runs down the whole chain. Relations must
// therefore not form a ring.
void work_area::follow()
{
    for (const relation& r : relations_)
        r.child->seek(r.key(*this));
}

// Takes the filter off for the lifetime of the object; the destructor puts it back, also on an
// early return, and does not restore the row.
unfiltered::unfiltered(work_area& area) : area_(area), filter_(area.filter()), condition_(area.filter_condition())
{
    area_.clear_filter();
}

unfiltered::~unfiltered()
{
    area_.set_filter(std::move(filter_), std::move(condition_));
}

workspace& workspace::instance()
{
    static workspace w;
    return w;
}

work_area* workspace::find(const QString& alias) const
{
    auto it = areas_.constFind(alias.toLower());
    return it == areas_.constEnd() ? nullptr : it->get();
}

// Sharing the image lets a change made through one alias be seen through another on the same file.
std::shared_ptr<table_image> workspace::image_of(const QString& path) const
{
    const QString abs = QFileInfo(path).absoluteFilePath();
    for (const auto& a : areas_)
        if (a->image().absolute_path() == abs)
            return a->shared_image();
    return nullptr;
}

// Takes the image from an area already open on the file, then from a kept reading, and only then
// from the disk. The alias is closed first, so after a failure it is not open at all.
result<work_area*> workspace::open(const QString& alias, const QString& path, const db::table_def& def)
{
    using R = result<work_area*>;
    close(alias);
    std::shared_ptr<table_image> img = image_of(path);
    if (img) {
        if (const outcome o = img->refresh_if_changed(); !o)
            return R::failure(o.error());
    } else if (std::size_t at = 0; (img = table_image::from_earlier(path, def, read_, at))) {
        // Moves the reading just used to the back: from a, b, c with `at` 0 comes b, c, a. The
        // front is thus the one unused for longest, which is dropped when the store is full.
        std::rotate(read_.begin() + qsizetype(at), read_.begin() + qsizetype(at) + 1, read_.end());
    } else {
        auto loaded = table_image::load(path, def);
        if (!loaded)
            return R::failure(loaded.error());
        img = *loaded;
        if (!img->bytes_read().isEmpty()) {
            if (read_.size() >= kept_readings)
                read_.erase(read_.begin());
            // A copy is kept, since the image in use may be changed through its area.
            read_.push_back(std::make_shared<table_image>(*img));
        }
    }
    auto area = std::make_shared<work_area>(alias, img);
    areas_.insert(alias.toLower(), area);
    opened_.append(alias.toLower());
    selected_ = alias;
    db::alias_registry::instance().open(alias);
    return area.get();
}

void workspace::close(const QString& alias)
{
    auto it = areas_.find(alias.toLower());
    if (it == areas_.end())
        return;
    work_area* gone = it->get();
    // Relations hold bare pointers, so they are removed from the other areas before the area is
    // erased.
    for (const auto& a : areas_)
        a->drop_relations_to(gone);
    db::alias_registry::instance().close((*it)->alias());
    opened_.removeAll(alias.toLower());
    areas_.erase(it);
}

void workspace::drop_read_changed()
{
    std::erase_if(read_, [](const auto& k) { return !k->unchanged_on_disk(); });
}

// Counts from 1 in order of opening. Closing shifts the later ones: after a, b, c are opened and a
// is closed, number 1 is b.
work_area* workspace::numbered(int number) const
{
    return number >= 1 && number <= opened_.size() ? find(opened_[number - 1]) : nullptr;
}

void workspace::close_all()
{
    // Starts from begin() each time because close erases from the map.
    while (!areas_.isEmpty())
        close(areas_.begin().value()->alias());
}

}  // namespace qaltin::oldreg
