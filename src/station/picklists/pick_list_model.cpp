/*
 * Holds the rows of a pick list, the view a filter leaves of them, and the search that follows the
 * typing. read_pick_model turns a request into a model and picks the key kind, which decides how
 * values are shown and compared. open() places the list on a start value, then type() moves it
 * with each typed text; both go through seek() and change current_. The role functions turn
 * partner ticks into a filter for the same model, and field captions are kept per table for the
 * whole process.
 */
#include "station/picklists/pick_list_model.h"
#include "platform/text/collation.h"

#include "platform/db/database.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QSqlError>
#include <QSqlRecord>

#include <cmath>

namespace qaltin::station::picklists {

pick_list_model::pick_list_model(QStringList columns, QList<pick_entry> rows, key_kind kind)
    : columns_(std::move(columns)), all_(std::move(rows)), kind_(kind)
{
    set_filter({});
}

// An empty filter shows every row. Positions in the view change here, so the current row goes back
// to the first, or to -1 if nothing is left.
void pick_list_model::set_filter(filter f)
{
    filter_ = std::move(f);
    visible_.clear();
    for (int i = 0; i < all_.size(); ++i)
        if (!filter_ || filter_(all_.at(i).fields))
            visible_.append(i);
    current_ = visible_.isEmpty() ? -1 : 0;
}

// Fills the number up with decimals to a width of ten: 12.5 has two whole digits, leaving room for
// the point and seven decimals, so it becomes "12.5000000". With nine or more whole digits no
// decimals are shown.
QString number_key_text(double value)
{
    const QString whole = QString::number(std::trunc(value), 'f', 0);
    const int decimals = std::clamp(10 - int(whole.size()) - 1, 0, 8);
    return QString::number(value, 'f', decimals).trimmed();
}

// The form in which a key is shown in the search box and compared for texts and dates. A date that
// cannot be read gives a null text, which callers take as no key.
QString pick_list_model::key_text(const QVariant& value) const
{
    switch (kind_) {
    case key_kind::number:
        return number_key_text(value.toDouble());
    case key_kind::date: {
        const auto d = value.typeId() == QMetaType::QDate ? std::optional<QDate>(value.toDate()) : text::parse_date(value.toString());
        return d ? text::format_date(*d) : QString();
    }
    case key_kind::text:
        break;
    }
    QString t = value.toString();
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

namespace {

// The leading number of a text, 0 when it has none.
double leading_number(const QString& text)
{
    const QString t = text.trimmed();
    int end = 0;
    bool point = false;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    // Takes a point or a comma as the decimal sign, but only once: "12,5 kg" gives 12.5, and
    // "1.2.3" stops at 1.2.
    while (end < t.size() && (t[end].isDigit() || (!point && (t[end] == QLatin1Char('.') || t[end] == QLatin1Char(','))))) {
        point = point || !t[end].isDigit();
        ++end;
    }
    QString n = t.left(end);
    n.replace(QLatin1Char(','), QLatin1Char('.'));
    return n.toDouble();
}

}  // namespace

// Returns the first match as a position in the view, or -1, and leaves the current row alone.
// Texts match by their beginning, numbers by value and dates only as a whole.
int pick_list_model::seek(const QString& text) const
{
    for (int i = 0; i < count(); ++i) {
        const QVariant& v = row(i).order_value;
        switch (kind_) {
        case key_kind::text:
            if (key_text(v).startsWith(text, Qt::CaseInsensitive))
                return i;
            break;
        case key_kind::number:
            // Compares with a small tolerance because both sides are floating point. Text without
            // a number counts as 0 and so finds a row whose value is 0.
            if (std::abs(v.toDouble() - leading_number(text)) < 1e-9)
                return i;
            break;
        case key_kind::date:
            if (key_text(v) == text)
                return i;
            break;
        }
    }
    return -1;
}

QString pick_list_model::open(const QVariant& start)
{
    QString text;
    if (kind_ == key_kind::text) {
        text = key_text(start);
    } else if (kind_ == key_kind::number) {
        text = start.toString().trimmed().isEmpty() ? QString() : number_key_text(start.toDouble());
    } else {
        text = key_text(start);
    }
    // An empty date text would equal the key of a row without a date, so it is not searched at
    // all.
    const int at = (kind_ == key_kind::date && text.isEmpty()) ? -1 : seek(text);
    current_ = at >= 0 ? at : (count() > 0 ? 0 : -1);
    // An empty answer means the start value was not found, and the list then stands on its first
    // row.
    return at >= 0 ? text : QString();
}

typed_text pick_list_model::type(const QString& typed)
{
    QString key = typed;
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    // A date is not read until it is whole.
    if (kind_ == key_kind::date) {
        // The typed text goes back unchanged and the current row does not move.
        if (key.size() < 10)
            return {typed, -1, false};
        const auto d = text::parse_date(key);
        key = d ? text::format_date(*d) : QString();
    }
    // A whole but unreadable date leaves a null key, which has to count as a miss rather than
    // match a row without a date.
    const int at = key.isNull() ? -1 : seek(key);
    if (at >= 0) {
        current_ = at;
        const QString whole = key_text(row(at).order_value);
        // Where the completed part begins: "kov" on "Kovács" gives 3. The minimum matters when
        // trailing spaces were typed: "Ede" followed by two spaces is five long, but the key has
        // only three characters.
        const int from = std::min<int>(int(typed.size()), int(whole.size()));
        return {whole, from, true};
    }
    // Past the table's last stored row the list goes to the last row in order, silently.
    if (current_ < 0 || row(current_).last_stored) {
        // On an empty view this gives -1 again.
        current_ = count() - 1;
        return {typed, -1, false};
    }
    ui::status(msg_prefix_not_found, 2000, true);
    return {typed, -1, false};
}

result<pick_list_model> read_pick_model(const pick_request& request)
{
    using r = result<pick_list_model>;
    if (!request.db || request.table.isEmpty())
        return r::failure(QStringLiteral("Nincs megadva a választás táblája."));
    const auto quoted = &db::quote_identifier;
    // The list reads in Hungarian alphabetical order.
    const QString order = request.then_field.isEmpty()
                              ? text::hungarian_order(quoted(request.order_field))
                              : text::hungarian_order(quoted(request.order_field)) + QStringLiteral(", ")
                                    + text::hungarian_order(quoted(request.then_field));
    // The rowid comes first, so the table's own columns start at index 1 in the loops below. The
    // key field closes the ordering and settles rows that are equal in the order fields.
    const QString sql = QStringLiteral("SELECT rowid AS qaltin_rowid, * FROM %1 ORDER BY %2, %3")
                            .arg(quoted(request.table), order, quoted(request.key_field));
    auto q = request.db->exec(sql);
    if (!q)
        return r::failure(db::statement_error(*request.db, sql, q.error()));
    const auto last = db::read_value(*request.db, QStringLiteral("SELECT max(rowid) FROM %1").arg(quoted(request.table)), {}, -1);
    if (!last)
        return r::failure(last.error());
    // An empty table has no highest rowid; -1 stands in for it.
    const qint64 last_rowid = last->isNull() ? -1 : last->toLongLong();
    QStringList columns;
    const QSqlRecord rec = q->record();
    for (int c = 1; c < rec.count(); ++c)
        columns << rec.fieldName(c);
    QList<pick_entry> rows;
    while (q->next()) {
        pick_entry e;
        for (int c = 1; c < rec.count(); ++c)
            e.fields.insert(columns.at(c - 1), q->value(c));
        e.key = e.fields.value(request.key_field).toLongLong();
        e.order_value = e.fields.value(request.order_field);
        // Marks the row by its rowid, since the alphabetical order says nothing about storage.
        // type() uses the mark to decide between a silent move and the message.
        e.last_stored = q->value(0).toLongLong() == last_rowid;
        rows.append(e);
    }
    // A list cut short by a failed read would offer fewer rows than the table holds.
    if (q->lastError().isValid())
        return r::failure(db::statement_error(*request.db, sql, QStringLiteral("Adatbázis-hiba: %1").arg(q->lastError().text())));
    // The key kind follows the order field's declared type.
    key_kind kind = key_kind::text;
    const auto info = db::read_value(*request.db, QStringLiteral("SELECT upper(type) FROM pragma_table_info(?) WHERE name = ?"),
                                     {request.table, request.order_field}, QString());
    if (!info)
        return r::failure(info.error());
    // "DATE" and types beginning with it give dates; "CHAR(6)", "MEMO", "TEXT" or no declared type
    // give texts; others, such as "INTEGER", give numbers.
    const QString type = info->toString();
    if (type.startsWith(QLatin1String("DATE")))
        kind = key_kind::date;
    else if (!type.isEmpty() && !type.startsWith(QLatin1String("CHAR")) && !type.startsWith(QLatin1String("MEMO")) && type != QLatin1String("TEXT"))
        kind = key_kind::number;
    pick_list_model model(columns, rows, kind);
    if (request.filter)
        model.set_filter(request.filter);
    return model;
}

const QList<role_tick>& partner_role_ticks()
{
    static const QList<role_tick> ticks{
        {QStringLiteral("tip_tulajdonos"), QStringLiteral("Engedély tulajdonos")},
        {QStringLiteral("tip_uzemelteto"), QStringLiteral("Üzemeltető")},
        {QStringLiteral("tip_fizeto"), QStringLiteral("Fizető")},
        {QStringLiteral("tip_bekuldo"), QStringLiteral("Beküldő")},
        {QStringLiteral("tip_ugyintezo"), QStringLiteral("Ügyintéző"), false},
        {QStringLiteral("tip_tervezo"), QStringLiteral("Tervező")},
        {QStringLiteral("tip_telephely"), QStringLiteral("Telephely tulajdonos")},
    };
    return ticks;
}

// The presence of "nev" tells a filled partner record from an empty map. With it, each tick
// follows the record's role field, and a missing field counts as off; without it, all ticks start
// on.
QHash<QString, bool> preset_role_ticks(const QVariantMap& roles)
{
    QHash<QString, bool> ticks;
    const bool preset = roles.contains(QStringLiteral("nev"));
    for (const role_tick& t : partner_role_ticks())
        ticks.insert(t.field, preset ? roles.value(t.field).toBool() : true);
    return ticks;
}

// The roles are alternatives: with two ticked, a row needs only one of them. With none ticked the
// filter is empty, which shows all rows instead of none.
pick_list_model::filter role_filter(const QHash<QString, bool>& ticks)
{
    QStringList on;
    for (const role_tick& t : partner_role_ticks())
        if (ticks.value(t.field))
            on << t.field;
    if (on.isEmpty())
        return {};
    // The list of roles is captured by copy because the filter is kept by the model after this
    // function returns.
    return [on](const QVariantMap& row) {
        for (const QString& f : on)
            if (row.value(f).toBool())
                return true;
        return false;
    };
}

namespace {

QHash<QString, QHash<QString, QString>>& captions_by_table()
{
    // Created on first use and shared by the setter and the getter below.
    static QHash<QString, QHash<QString, QString>> all;
    return all;
}

}  // namespace

// Replaces the table's earlier captions as a whole and does not merge the two sets.
void set_field_captions(const QString& table, const QHash<QString, QString>& captions)
{
    captions_by_table().insert(table, captions);
}

// A table without registered captions gives an empty hash.
QHash<QString, QString> field_captions(const QString& table)
{
    return captions_by_table().value(table);
}

}  // namespace qaltin::station::picklists
