#pragma once
// The sortable partner selection without its window: a work copy of the partners (name,
// partner code, tax number, town, street, the id as a ten-character text) in name order; a
// click on a column header sorts by it, ascending first, then the other way, marking the
// caption with "+" or "-" and the header green; the search box seeks on the sorted column.
// Ok answers the numeric partner id, 0 on an empty list.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QStringList>

namespace qaltin::station::picklists {

// A header's background as red, green, blue.
struct rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const rgb&) const = default;
};
inline constexpr rgb sorted_header_colour{0, 255, 0};
inline constexpr rgb header_colour{240, 240, 240};

class partner_selection {
public:
    explicit partner_selection(QList<QStringList> rows);

    static const QStringList& headers();  // the captions without a sign
    int count() const { return int(rows_.size()); }
    const QStringList& row(int i) const { return rows_.at(i); }
    int current() const { return current_; }
    void set_current(int i) { current_ = (i >= 0 && i < count()) ? i : (count() > 0 ? 0 : -1); }

    // `grid_setindex`: sorts by the column (1-based), ascending when direction >= 0; -1
    // with the message when there is no such column.
    int grid_setindex(int column, int direction = 1);
    // A header click (0-based section): descending when its caption ends in "+".
    void header_clicked(int section);
    QString caption(int section) const { return captions_.at(section); }
    rgb colour(int section) const { return section == sorted_ ? sorted_header_colour : header_colour; }
    // The first row whose sorted column begins with the text (case ignored); the row stays
    // and false without one.
    bool seek(const QString& text);
    qint64 ok() const { return current_ >= 0 ? row(current_).value(5).trimmed().toLongLong() : 0; }

private:
    QList<QStringList> rows_;
    QStringList captions_;
    int sorted_ = 0;
    int current_ = -1;
};

// `tmpsel_partner`'s rows from the registry's partners, in name order.
result<QList<QStringList>> read_partner_selection(const db::database& registry);
// The same from the registry's file (which must exist).
result<QList<QStringList>> load_partner_selection(const QString& registry_file);

}  // namespace qaltin::station::picklists
