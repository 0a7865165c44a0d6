/*
 * Runs the SQL reads behind the exchange output and hands rows back either as maps or as compact
 * records. A read that fails comes back as a failure worded by read_failed, while a read that
 * finds nothing is a success with an empty list or row. The single-row and keyed reads are built
 * on the list reads, and keyed_rows keeps their results so that a repeated key costs no query. The
 * records of one statement share one table of column places, cached per thread, and hold only
 * their own values. Grouping and value formatting work on rows already read.
 */
#include "station/exchange/xml_writer_rows.h"

#include "station/exchange/exchange_format.h"

#include "platform/text/text.h"

#include <QHash>

#include <algorithm>

#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <cmath>
#include <cstdint>

namespace qaltin::station::exchange::writer_rows {

namespace {

// Names cannot be bound as parameters, so the table and field are quoted into the text and only
// the key is bound. When several rows carry the same key, the one with the lowest rowid is taken.
QString keyed_query(const QString& table, const QString& key_field)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY rowid LIMIT 1")
        .arg(db::quote_identifier(table), db::quote_identifier(key_field));
}

// The first of the rows read; an empty row when there was none.
template <class Row>
result<Row> first_of(const result<QList<Row>>& all)
{
    if (!all)
        return result<Row>::failure(all.error());
    return all->isEmpty() ? Row() : all->first();
}

}  // namespace

// Each distinct name is converted once per thread. The returned reference stays good while the map
// grows, because an unordered_map does not move its elements on a rehash, but it must not outlive
// the thread.
const QString& field_name(const char* f)
{
    thread_local std::unordered_map<std::string, QString, record::name_hash, std::equal_to<>> names;
    auto it = names.find(std::string_view(f));
    if (it == names.end())
        it = names.emplace(f, QString::fromLatin1(f)).first;
    return it->second;
}

QString read_failed(const QString& table, const QString& why)
{
    // A query over joined tables names them all ("site, cella").
    if (table.contains(u','))
        return QStringLiteral("A(z) %1 táblák nem olvashatók: %2").arg(table, why);
    return QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(table, why);
}

result<QList<QVariantMap>> rows(const db::database& db, const QString& table, const QString& sql, const QVariantList& binds)
{
    QList<QVariantMap> out;
    // The field names are taken once: every row is a copy of a map holding them, filled in
    // the map's own order. A name given twice takes the value of its last column.
    QVariantMap blank;
    std::vector<int> in_order;
    const outcome read = db.read(sql, binds, [&](const db::row_view& q) {
        if (in_order.empty()) {
            QHash<QString, int> column;
            for (int i = 0; i < q.count(); ++i) {
                blank.insert(q.name(i), QVariant());
                column.insert(q.name(i), i);
            }
            // Turns the map's sorted order into column places: for columns "nev", "id" the map
            // runs id, nev, so in_order becomes 1, 0 and the fill below needs no lookup by name.
            in_order.reserve(blank.size());
            for (auto it = blank.cbegin(); it != blank.cend(); ++it)
                in_order.push_back(column.value(it.key()));
        }
        QVariantMap m = blank;
        auto pos = in_order.cbegin();
        for (auto it = m.begin(); it != m.end(); ++it, ++pos)
            it.value() = q.value(*pos);
        out.append(std::move(m));
    });
    // Rows gathered before the failure are dropped, so a caller never takes a partial list for a
    // whole one.
    if (!read)
        return result<QList<QVariantMap>>::failure(read_failed(table, read.error()));
    return out;
}

result<QVariantMap> row(const db::database& db, const QString& table, const QString& sql, const QVariantList& binds)
{
    return first_of(rows(db, table, sql, binds));
}

// A key of zero or less means no reference: it gives an empty row without a query, the same result
// as a key that is not found.
result<QVariantMap> keyed(const db::database& db, const QString& table, const QString& key_field, qint64 key)
{
    return key > 0 ? row(db, table, keyed_query(table, key_field), {key}) : QVariantMap();
}

namespace {
// The answer for a field the row does not have. It is an invalid QVariant, unlike a stored null,
// which is a null of type QString.
const QVariant none;
// As a read gives them (db::row_view::value).
const QVariant shared_null_text{QMetaType::fromType<QString>()};
const QVariant shared_empty_text{QString::fromUtf8("", 0)};
}  // namespace

// A slot of zero or more is an index into values_; the two markers have to be negative to be told
// apart from one. The row 7, NULL, '', 2.5 has the slots 0, null_text, empty_text, 1 and the
// values 7, 2.5.
const QVariant& record::at(int place) const
{
    const std::int16_t s = slots_.at(place);
    return s >= 0 ? values_.at(s) : s == empty_text ? shared_empty_text : shared_null_text;
}

const QVariant& record::value(std::string_view field) const
{
    // A default-made record, as returned for a missing row, has no columns, so every field of it
    // reads as none.
    if (!columns_)
        return none;
    const int place = columns_->place_of(field);
    return place < 0 ? none : at(place);
}

const QVariant& record::value(const char* field) const
{
    if (!columns_)
        return none;
    const int place = columns_->by_address.place_of(field, [&](const std::string& name) { return columns_->place_of(name); });
    return place < 0 ? none : at(place);
}

const QVariant& record::value(const QString& field) const
{
    // The column names are stored as UTF-8, so the lookup has to use the same encoding.
    const QByteArray name = field.toUtf8();
    return value(std::string_view(name.constData(), std::size_t(name.size())));
}

namespace {

// The column places of a statement's rows, made once for its names: a run reads the same
// few statements over and over. A statement whose columns changed gets them made again.
std::shared_ptr<const record::columns> columns_of(const QString& sql, const QStringList& names)
{
    struct known {
        QStringList names;  // shares the statement's own list while its columns stay
        std::shared_ptr<const record::columns> columns;
    };
    thread_local QHash<QString, known> cache;
    auto found = cache.find(sql);
    // The sharing test is a cheap pointer check that settles the usual case; the names are
    // compared one by one only when the lists are separate.
    if (found != cache.end() && (found->names.isSharedWith(names) || found->names == names))
        return found->columns;
    // A name given twice stands for its last column, as in a map of the row.
    auto made = std::make_shared<record::columns>();
    // For the names id, nev, id the place of id ends as 2.
    for (int i = 0; i < names.size(); ++i)
        made->places.insert_or_assign(names.at(i).toUtf8().toStdString(), i);
    // Dropping the whole cache is harmless to records already read: each holds its columns through
    // a shared pointer.
    if (cache.size() >= 256)
        cache.clear();
    cache.insert(sql, {names, made});
    return made;
}

}  // namespace

result<QList<record>> records(const db::database& db, const QString& table, const QString& sql, const QVariantList& binds)
{
    QList<record> out;
    std::shared_ptr<const record::columns> columns;
    const outcome read = db.read(sql, binds, [&](const db::row_view& q) {
        if (!columns)
            columns = columns_of(sql, q.names());
        record r;
        r.columns_ = columns;
        const int n = q.count();
        r.slots_.resize(n);
        std::int16_t* slot = r.slots_.data();
        // The values are gathered first and kept in one piece of their own size.
        thread_local std::vector<QVariant> gathered;
        gathered.clear();
        for (int i = 0; i < n; ++i) {
            switch (q.kind_of(i)) {
            case db::row_view::kind::empty_text:
                slot[i] = record::empty_text;
                break;
            case db::row_view::kind::null:
                slot[i] = record::null_text;
                break;
            case db::row_view::kind::other:
                // The index is taken before the value is appended, so it is the place the value is
                // about to get.
                slot[i] = std::int16_t(gathered.size());
                gathered.push_back(q.value(i));
                break;
            }
        }
        r.values_ = QVariantList(std::make_move_iterator(gathered.begin()), std::make_move_iterator(gathered.end()));
        out.append(std::move(r));
    });
    if (!read)
        return result<QList<record>>::failure(read_failed(table, read.error()));
    return out;
}

result<record> first_record(const db::database& db, const QString& table, const QString& sql, const QVariantList& binds)
{
    return first_of(records(db, table, sql, binds));
}

result<record> keyed_record(const db::database& db, const QString& table, const QString& key_field, qint64 key)
{
    return key > 0 ? first_record(db, table, keyed_query(table, key_field), {key}) : record();
}

keyed_rows::keyed_rows(const db::database& db, QString table, QString key_field, int limit)
    : db_(db), table_(std::move(table)), key_field_(std::move(key_field)), limit_(limit)
{
}

// A missing row is kept too, as an empty record, so an unknown key is queried once. A failure is
// not kept, and the next call for that key reads again. Rows changed in the database after their
// first read are not noticed while the key is kept.
result<record> keyed_rows::get(qint64 key)
{
    if (key <= 0)
        return record();
    if (auto found = known_.constFind(key); found != known_.cend())
        return found.value();
    result<record> r = keyed_record(db_, table_, key_field_, key);
    if (!r)
        return r;
    // At the limit everything is forgotten at once, which bounds the memory without tracking use.
    if (known_.size() >= limit_)
        known_.clear();
    known_.insert(key, *r);
    return r;
}

// Rows keep their read order inside a group, but the groups themselves have no order.
QHash<qint64, QList<QVariantMap>> grouped(const QList<QVariantMap>& rows, const char* by)
{
    QHash<qint64, QList<QVariantMap>> out;
    for (const QVariantMap& r : rows)
        out[key(r, by)].append(r);
    return out;
}

QHash<qint64, QList<record>> grouped(const QList<record>& rows, const char* by)
{
    QHash<qint64, QList<record>> out;
    for (const record& r : rows)
        out[key(r, by)].append(r);
    return out;
}

QHash<qint64, QList<record>> grouped(const QList<record>& rows, const char* by, const char* ordered_by)
{
    QHash<qint64, QList<record>> out = grouped(rows, by);
    // The sort is stable, so rows with equal order keys stay as they were read: keys 2, 1, 2
    // become 1, the first 2, the second 2.
    for (QList<record>& group : out)
        std::stable_sort(group.begin(), group.end(),
                         [ordered_by](const record& a, const record& b) { return key(a, ordered_by) < key(b, ordered_by); });
    return out;
}

// The stored text has to be an ISO date, with blanks around it allowed; anything else reaches
// format_date as an invalid QDate.
QString date_of(const record& r, const char* f)
{
    return format_date(QDate::fromString(txt(r, f).trimmed(), Qt::ISODate));
}

QString date_of(const QVariantMap& r, const char* f)
{
    return format_date(QDate::fromString(txt(r, f).trimmed(), Qt::ISODate));
}

QString integer(double v)
{
    return text::format_number(v, 0);
}

QString decimals(double v, int n)
{
    return format_fixed(v, n);
}

// Takes decibels relative to one watt: 0 gives 1 W, 30 gives 1000 W and -10 gives 0.1 W.
QString watts_of_db(double db)
{
    return format_watts(std::pow(10.0, db / 10.0));
}

}  // namespace qaltin::station::exchange::writer_rows
