#pragma once
// The registry's pick list without its window: the rows of one table in the caller's order,
// the caller's filter, and the type-ahead that reaches a row by the beginning of its order
// key and completes the search box with the whole key. The answer is the chosen row's key
// (-1 without a choice); the caller's own rows and state are never touched.

#include "station/registers/register_frame.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace qaltin::station::picklists {

inline const QString msg_prefix_not_found = QStringLiteral("Nem található ilyen kezdetű kifejezés!");

// How the search box is read: the type of the order key.
enum class key_kind { text, number, date };

struct pick_entry {
    qint64 key = 0;
    QVariant order_value;  // the value of the order key
    QVariantMap fields;    // every field of the row
    bool last_stored = false;  // the table's last row in storage order
};

// What a keystroke leaves in the search box: the text and where its selection starts (the
// completion runs from there to the end; -1 when nothing is selected).
struct typed_text {
    QString text;
    int select_from = -1;
    bool found = false;
};

class pick_list_model {
public:
    using filter = std::function<bool(const QVariantMap&)>;

    pick_list_model(QStringList columns, QList<pick_entry> rows, key_kind kind);

    const QStringList& columns() const { return columns_; }
    key_kind kind() const { return kind_; }
    // The rows the filter lets through, in order.
    int count() const { return int(visible_.size()); }
    const pick_entry& row(int i) const { return all_.at(visible_.at(i)); }
    int current() const { return current_; }
    void set_current(int i) { current_ = (i >= 0 && i < count()) ? i : (count() > 0 ? 0 : -1); }

    // A new filter (empty: every row); the list goes to its first visible row.
    void set_filter(filter f);
    // Opening on the caller's value: found, the row and its text for the box; not found, the
    // first row and an empty box.
    QString open(const QVariant& start);
    // A change of the search box's text.
    typed_text type(const QString& text);
    // Ok: the key of the current row; -1 when no row is current.
    qint64 ok() const { return current_ >= 0 ? row(current_).key : -1; }

    // The order key of a row as the search box shows it.
    QString key_text(const QVariant& value) const;

private:
    int seek(const QString& text) const;

    QStringList columns_;
    QList<pick_entry> all_;
    QList<int> visible_;
    key_kind kind_;
    filter filter_;
    int current_ = -1;
};

// The captions a register window gives the fields of its table, which a pick list over that
// table heads its columns with where its caller gave none; each register's forms give theirs
// as they are registered.
void set_field_captions(const QString& table, const QHash<QString, QString>& captions);
QHash<QString, QString> field_captions(const QString& table);

// A number as the search box shows it: ten characters with as many of eight decimals as
// fit, leading blanks removed ("12.0000000", "5.00000000").
QString number_key_text(double value);

// The rows of the request's table, every field, in the order of its order field then key.
// The key kind follows the order field's declared type (text, number or date).
result<pick_list_model> read_pick_model(const pick_request& request);

// The partner list's role ticks: the seven role flags, the officer's one hidden.
struct role_tick {
    QString field;
    QString caption;
    bool shown = true;
};
const QList<role_tick>& partner_role_ticks();
// The ticks a role record presets: each flag of the record; none without a record (no `nev`).
QHash<QString, bool> preset_role_ticks(const QVariantMap& roles);
// The OR filter of the ticked roles; empty (every partner) when none is ticked.
pick_list_model::filter role_filter(const QHash<QString, bool>& ticks);

}  // namespace qaltin::station::picklists
