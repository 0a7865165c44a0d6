#pragma once
// What the writer's files share: rows read from the registry as field → value (a missing
// row reads as an empty map, whose fields give empty texts, zeros and false) and the
// renderings of the written numbers. A read that fails answers its error, naming the table
// it read, never an empty row in its place.

#include "platform/db/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <cstdint>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qaltin::station::exchange::writer_rows {

// The text of a read of `table` (the tables of a join: "site, cella") that failed for `why`.
QString read_failed(const QString& table, const QString& why);

// The rows of a query, its first row; `table` is what the query reads (named when it fails).
result<QList<QVariantMap>> rows(const db::database& db, const QString& table, const QString& sql,
                                const QVariantList& binds = {});
result<QVariantMap> row(const db::database& db, const QString& table, const QString& sql, const QVariantList& binds = {});
// The row of a table by its key field; empty when the key is 0 or below or not stored.
result<QVariantMap> keyed(const db::database& db, const QString& table, const QString& key_field, qint64 key);

// The first failed read of a run. Reads go through take(): the value read, or after a
// failure an empty one, with the failure kept. A run that holds one writes nothing more: it
// asks failed() before each write and at its end, and reports error().
class read_guard {
public:
    template <class T>
    T take(result<T>&& read)
    {
        if (read)
            return std::move(*read);
        if (error_.isEmpty())
            error_ = read.error();
        return T();
    }
    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }

private:
    QString error_;
};

// The places last found for names given as C strings, kept by the text's address: a run asks
// for the same few literal names row after row. A hit is taken only when the text there is
// still the name; a miss asks `find` (given the name) and keeps its answer. 2^bits slots; the
// rows that share it are read by one thread.
template <int bits>
class places_by_address {
public:
    template <class Find>
    int place_of(const char* name, Find&& find) const
    {
        remembered& slot = slots_[(reinterpret_cast<std::uintptr_t>(name) * 0x9E3779B97F4A7C15ULL) >> (64 - bits)];
        if (slot.address != name || slot.name != name) {
            slot.address = name;
            slot.name = name;
            slot.place = find(slot.name);
        }
        return slot.place;
    }

private:
    struct remembered {
        const char* address = nullptr;
        std::string name;
        int place = -1;
    };
    mutable std::array<remembered, std::size_t(1) << bits> slots_;
};

// A row as the writer reads it: its values in the columns' order, the columns' names looked
// up once per query and shared by all its rows. It reads as the map of the same row would:
// a field that is not there gives an invalid value, an empty record stands for a missing row.
class record {
public:
    struct name_hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Column names (UTF-8) → their place in the row, shared by the rows of a statement.
    struct columns {
        std::unordered_map<std::string, int, name_hash, std::equal_to<>> places;
        places_by_address<6> by_address;
        int place_of(std::string_view name) const
        {
            const auto at = places.find(name);
            return at == places.end() ? -1 : at->second;
        }
    };

    record() = default;
    bool isEmpty() const { return slots_.empty(); }
    const QVariant& value(std::string_view field) const;
    const QVariant& value(const char* field) const;
    const QVariant& value(const QString& field) const;

private:
    friend result<QList<record>> records(const db::database&, const QString&, const QString&, const QVariantList&);
    // The value of a column: most columns of a wide row hold an empty text (or NULL), and
    // those are one value shared by every row; the others are kept in values_, each column
    // holding its place there.
    static constexpr std::int16_t empty_text = -1, null_text = -2;
    const QVariant& at(int place) const;
    std::shared_ptr<const columns> columns_;
    QList<std::int16_t> slots_;  // shared between the copies of a row, as its values are
    QVariantList values_;
};

result<QList<record>> records(const db::database& db, const QString& table, const QString& sql, const QVariantList& binds = {});
result<record> first_record(const db::database& db, const QString& table, const QString& sql, const QVariantList& binds = {});
// keyed, as a record.
result<record> keyed_record(const db::database& db, const QString& table, const QString& key_field, qint64 key);

// The rows of a register that a run reaches again and again (equipment, antennas, partners),
// each read once by its key as keyed reads it. It keeps at most `limit` rows and reads again
// what it let go; a read that failed is not kept.
class keyed_rows {
public:
    keyed_rows(const db::database& db, QString table, QString key_field, int limit = 512);
    result<record> get(qint64 key);

private:
    const db::database& db_;
    QString table_, key_field_;
    int limit_;
    QHash<qint64, record> known_;
};

// The cells of a network's stations (`c`), and with them their frequencies (`f`), for
// "SELECT ... FROM " + these + " WHERE s.halozatid = ?": joined through the unique ids of
// stations and cells, so that every row comes once, as under "IN (...)", without the
// engine building a list for each query.
inline const QString network_cells = QStringLiteral("site s JOIN cella c ON c.siteid = s.siteid");
inline const QString network_frequencies = network_cells + QStringLiteral(" JOIN frekvencia f ON f.cellaid = c.cellaid");
// Rows grouped by a key field, each group in the rows' order.
QHash<qint64, QList<QVariantMap>> grouped(const QList<QVariantMap>& rows, const char* by);
QHash<qint64, QList<record>> grouped(const QList<record>& rows, const char* by);
// Rows grouped by a key field, each group ordered by the numbers of another field (the
// order an "ORDER BY" on it would give, with the engine spared the sort of whole rows).
QHash<qint64, QList<record>> grouped(const QList<record>& rows, const char* by, const char* ordered_by);

// A field's name as the maps hold it, made once per name: a run reads the same few names
// millions of times.
const QString& field_name(const char* f);

inline QString txt(const QVariantMap& r, const char* f) { return r.value(field_name(f)).toString(); }
inline double num(const QVariantMap& r, const char* f) { return r.value(field_name(f)).toDouble(); }
inline qint64 key(const QVariantMap& r, const char* f) { return r.value(field_name(f)).toLongLong(); }
inline bool flag(const QVariantMap& r, const char* f) { return r.value(field_name(f)).toInt() != 0; }
QString date_of(const QVariantMap& r, const char* f);
// A stored value as text, number or key, read in place for the types a table gives and
// converted as QVariant converts any other.
inline QString as_text(const QVariant& v)
{
    return v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : v.toString();
}
inline double as_number(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: return *static_cast<const double*>(v.constData());
    case QMetaType::LongLong: return double(*static_cast<const qlonglong*>(v.constData()));
    default: return v.toDouble();
    }
}
inline qint64 as_key(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong ? *static_cast<const qlonglong*>(v.constData()) : v.toLongLong();
}
inline QString txt(const record& r, const char* f) { return as_text(r.value(f)); }
inline double num(const record& r, const char* f) { return as_number(r.value(f)); }
inline qint64 key(const record& r, const char* f) { return as_key(r.value(f)); }
inline bool flag(const record& r, const char* f) { return r.value(f).toInt() != 0; }
QString date_of(const record& r, const char* f);

// Rounded half away from zero without decimals, as wide as it needs (10 GHz in hertz is
// written whole).
QString integer(double v);
// Fixed decimals, never cut.
QString decimals(double v, int n);
// 10^(dB/10) watts in scientific form.
QString watts_of_db(double db);

}  // namespace qaltin::station::exchange::writer_rows
