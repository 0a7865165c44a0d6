#pragma once
// The multi-select pick lists: postcodes, the default provider's settlement groups, its
// support points and the countries, each a postal list whose rows carry a tick and a mark. Marking follows the
// mouse (click, Shift range in the order shown, Ctrl toggle) from an anchor row; the
// right-click menu ticks the marked rows. The caller's ids go in and the ticked ids come back
// in an explicit list (`aparaaktiv`), in the order shown at "OK".

#include "postal/base/qav_list.h"

#include <QList>
#include <QString>

#include <functional>

namespace qaltin::postal {

// A pick list: its list pieces and where it differs from the others.
struct qav_pick_def {
    qav_list_def list;
    QString aktiv_caption;
    // With no rows the list refuses to open in "Select" and "Aktiv".
    bool refuses_empty = false;
    bool search_shown = true;
    // Its rows are the default provider's: the provider's id is the query's bind.
    bool by_provider = false;
};

qav_pick_def qav_irszam_list2_def();
qav_pick_def qav_telcsop_list_select_def();
qav_pick_def qav_hal_tampont_list_select_def();
// The countries of `orszag`, for the member countries of a price zone.
qav_pick_def qav_ar_zonaorszag_list_def();

inline const QString qav_no_data_text = QStringLiteral("Még nincs rögzítve olyan adat, amely a listában szerepelne.");

// The ticking and marking of an open pick list (its work table has `aktiv`, `recordid` and
// `selrecord`). Rows are named by their rowid in the work table. Each change of ticks and
// marks lands whole or not at all; one that failed is told, naming the work table, and the
// list hands no ticks back after it.
class qav_pick {
public:
    explicit qav_pick(qav_list& list) : list_(list) {}

    // Rows whose `recordid` is above 0; -1 (told) when they cannot be counted.
    int count_positive() const;
    // Ticks every row whose id is a positive element of `ids`; stands on the first row.
    void tick_ids(const QList<int>& ids);
    bool ticked(qint64 rowid) const;
    bool marked(qint64 rowid) const;
    // The tick box of a row: only the tick changes.
    void toggle_tick(qint64 rowid);

    // A mouse button on a data cell: the current row, the anchor and the marks. True when the
    // right-click menu is to open (some row is marked).
    bool cell_mousedown(qint64 rowid, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    enum class menu_entry { none, add_marked, only_marked };
    // The menu's answer for the right-clicked row (none: the menu closed without a choice).
    void menu_choice(menu_entry entry, qint64 clicked);
    // A header click: every mark goes, the current row becomes the anchor.
    void header_mousedown();
    // A change of the search text: every mark goes and the anchor is forgotten.
    void search_changed();
    qint64 anchor() const { return anchor_; }

    // "OK" in "Aktiv": the number of ticked rows; their ids in the order shown from the first
    // element on, zeros after them (the list grows to the count, never shrinks). nullptr: the
    // caller gave no list; 0 and nothing written. -1 (told, nothing written) when a write of
    // the work table failed or the ticks cannot be read.
    int ok(QList<int>* aparaaktiv);

private:
    void unmark_all();
    // The writes of one change, run in one transaction of the work table; false when they
    // failed (told).
    bool change(const std::function<outcome()>& writes);
    bool set_field(const QString& field, int value, const QList<qint64>& rowids);
    bool flip(const QString& field, qint64 rowid);
    outcome write_field(const QString& field, int value, const QList<qint64>& rowids);
    outcome write_unmark_all();
    result<QList<qint64>> marked_rows() const;

    qav_list& list_;
    qint64 anchor_ = 0;
};

}  // namespace qaltin::postal
