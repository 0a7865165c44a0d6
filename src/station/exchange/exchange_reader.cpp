#include "station/exchange/exchange_reader.h"

#include "station/exchange/exchange_database.h"
#include "station/exchange/exchange_elements.h"
#include "station/exchange/exchange_format.h"

#include "platform/db/engine_text.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/system_error.h"
#include "platform/xml/encoding_rule.h"
#include "platform/xml/xml_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <libxml/xmlstring.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qaltin::station::exchange {

namespace {


// The tables in the catalogue's order; a record element is its table's name in upper case.
enum table_id : int {
    t_application,
    t_address,
    t_billing,
    t_station,
    t_horizontal_elevation,
    t_eff_height,
    t_transmitter,
    t_equip_detail,
    t_antenna_pattern,
    t_filters,
    t_filter,
    t_frequency,
    t_sharedlink,
    t_coordinated_frequency,
    t_receiver,
    t_equip_emission,
    t_aircraft,
    t_ship,
    t_attachment,
    table_count
};

// Elements that are no table of their own.
constexpr int k_other = -1;
constexpr int k_root = -2;
constexpr int k_patterns = -3;  // ANTENNA_PATTERNS: opens a pattern group of its equipment

// The record elements whose start-tag attributes fill their record.
constexpr std::array<bool, table_count> takes_attributes = {
    true,  true,  true,  true, false, false, true,  false, false, true,
    false, true,  false, true, true,  false, true,  true,  false,
};

// Files above this size have their tags built after their rows.
constexpr qint64 rebuild_tags_above = 1024 * 1024;

struct table_info {
    const db::table_def* def = nullptr;
    QString element;                  // the record element's name
    QHash<QByteArray, int> fields;    // every field by its name
    QHash<QByteArray, int> fillable;  // C and M fields a leaf may fill, by lower-case name
    std::vector<int> widths;          // per field: C width, 0 for a memo, -1 for a key (I)
    std::vector<quint8> numbers;      // per field: a_number when a leaf of it holds a number
    // Every field, then the rowid: a row is inserted under the rowid the reader gives it, and
    // updated by it.
    QByteArray insert_sql, update_sql;
    QHash<const xmlChar*, int> name_cache;  // leaf name (interned by the parser) → fillable field

    int field(const char* name) const { return fields.value(QByteArray::fromRawData(name, int(qstrlen(name))), -1); }
};

struct record {
    int table = 0;
    std::vector<std::string> texts;
    std::vector<qint64> keys;
    qint64 rowid = 0;  // the row once stored
};

struct open_element {
    const xmlChar* name = nullptr;
    int kind = k_other;
    record* rec = nullptr;
    int leaf_field = -1;  // the parent record's field this element fills as a leaf
    bool empty = false;   // written as an empty-element tag
};

// The network's field that holds the address of a role.
const char* role_field(address_role role)
{
    switch (role) {
    case address_role::owner: return "adrid_tulajdonos";
    case address_role::operator_: return "adrid_uzemelteto";
    case address_role::payer: return "adrid_fizeto";
    case address_role::sender: return "adrid_bekuldo";
    case address_role::contact: return "adrid_ugyintezo";
    case address_role::designer: return "adrid_tervezo";
    default: return nullptr;
    }
}

QString name_text(const xmlChar* name)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(name));
}

std::string_view view(const xmlChar* s, int len)
{
    return {reinterpret_cast<const char*>(s), size_t(len)};
}

bool blank(std::string_view s)
{
    for (const char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

// The byte length of the first `chars` characters of UTF-8 text, or npos when it has no more.
size_t utf8_prefix(std::string_view s, int chars)
{
    int seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((quint8(s[i]) & 0xC0) == 0x80)
            continue;
        if (seen == chars)
            return i;
        ++seen;
    }
    return std::string_view::npos;
}

// Whether a leaf holds a number: integers, fixed decimals and watts alike, with either
// decimal mark (the mapping reads both) and an exponent where a sender writes one.
enum number_kind : quint8 { not_number = 0, a_number = 1 };

// The most whole digits a number of the registry keeps exactly: beyond it a value would come
// back other than the file wrote it (99999999999999999999 as 100000000000000000000).
constexpr int max_whole_digits = 15;

QString too_large()
{
    return QStringLiteral("nagyobb, mint amit a nyilvántartás számmezője tárol (legfeljebb %1 egészjegy)").arg(max_whole_digits);
}

// Why a numeric leaf's text, as written, is no number the registry can take; empty when it is
// one. The text is judged before any conversion, so that what is refused is what the file
// holds, and nothing the conversion made of it.
QString number_fault(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
        t.remove_suffix(1);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    // The whole part without its leading zeros, then the zeros that open the fraction.
    int whole = 0, lead_zeros = 0, digits = 0;
    bool fraction_digit = false;
    for (; i < t.size() && digit(t[i]); ++i, ++digits)
        if (whole > 0 || t[i] != '0')
            ++whole;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        for (++i; i < t.size() && digit(t[i]); ++i, ++digits)
            if (t[i] != '0')
                fraction_digit = true;
            else if (!fraction_digit)
                ++lead_zeros;
    }
    if (digits == 0)
        return QStringLiteral("nem szám");
    qint64 exponent = 0;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        const bool negative = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '-' || t[i] == '+'))
            ++i;
        const size_t first = i;
        for (; i < t.size() && digit(t[i]); ++i)
            exponent = std::min<qint64>(exponent * 10 + (t[i] - '0'), 100000);
        if (i == first)
            return QStringLiteral("nem szám");
        if (negative)
            exponent = -exponent;
    }
    if (i != t.size())
        return QStringLiteral("nem szám");
    // The power of ten of the first digit that is not zero: a zero is never too large.
    const qint64 magnitude = whole > 0 ? whole + exponent : fraction_digit ? exponent - lead_zeros : 0;
    if (magnitude > max_whole_digits)
        return too_large();
    return {};
}

// The leaf's text as the refusal quotes it: its first characters, marked when cut.
QString quoted_value(std::string_view t, bool cut)
{
    QString v = QString::fromUtf8(t.data(), qsizetype(t.size())).trimmed();
    if (v.size() > 40 || cut)
        v = v.left(40) + QStringLiteral("…");
    return v;
}

// The numeric leaves and attributes of each record element, by lower-case name: the value
// types of the element tables. A name that is a text in any of the element's forms stays a
// text.
QHash<QByteArray, number_kind> numeric_names(const QString& element)
{
    QHash<QByteArray, number_kind> out;
    QSet<QByteArray> texts;
    // The keys by which a file's records name each other (a link, a pair, a shared link, an
    // antenna described once, the sender's own ids) are matched as the texts they are.
    const auto key = [](const QString& name) {
        return name == u"Link" || name == u"Related" || name == u"ID" || name == u"EAN_ANT_IDENT_TEMP" || name.endsWith(u"_ID_SRC_EXTERN");
    };
    const auto note = [&](const QString& name, value_type type) {
        const QByteArray n = name.toLower().toUtf8();
        if (key(name))
            texts.insert(n);
        else if (type == value_type::integer || type == value_type::decimal || type == value_type::watts)
            out.insert(n, a_number);
        else
            texts.insert(n);
    };
    for (const element_def& e : elements()) {
        if (e.name != element)
            continue;
        for (const attribute_def& a : e.attributes)
            note(a.name, a.type);
        for (const item_def& i : e.items)
            if (!i.element)
                note(i.name, i.type);
    }
    for (const QByteArray& n : texts)
        out.remove(n);
    return out;
}

// The rows go into the exchange database on a thread of their own while the parser reads on.
// A large file's read is about half parsing (the decoding of its text included) and half the
// engine's inserts, and the two share nothing but the rows: the parser hands them over in
// batches, in the file's order, never more than a few batches ahead (the memory stays flat),
// and this thread alone uses the connection until finish(). The first row the engine refuses
// ends the writing; the parser learns it at its next row and stops there.
class row_writer {
public:
    row_writer(sqlite3* handle, const std::array<table_info, table_count>& tables) : handle_(handle), tables_(tables)
    {
        for (int t = 0; t < table_count; ++t) {
            // Nothing is bound yet: the first row binds every field.
            statements_[t].insert_filled.assign(tables_[t].widths.size(), 1);
            statements_[t].update_filled.assign(tables_[t].widths.size(), 1);
        }
        filling_ = std::make_unique<batch>();
        thread_ = std::thread([this] { run(); });
    }
    ~row_writer()
    {
        (void)finish();  // a reader that ended early has its own reason
        for (kept& k : statements_) {
            sqlite3_finalize(k.insert);
            sqlite3_finalize(k.update);
        }
    }
    row_writer(const row_writer&) = delete;
    row_writer& operator=(const row_writer&) = delete;

    // Hands over a row to be inserted (or updated, when it holds a rowid already); false once
    // the writer has failed.
    bool add(int table, qint64 rowid, bool update, const std::vector<std::string>& texts, const std::vector<qint64>& keys)
    {
        if (failed_.load(std::memory_order_relaxed))
            return false;
        std::string& out = filling_->bytes;
        put(out, qint32(table));
        put(out, qint32(update));
        put(out, rowid);
        const std::vector<int>& widths = tables_[table].widths;
        for (size_t i = 0; i < widths.size(); ++i) {
            if (widths[i] < 0) {
                put(out, keys[i]);
            } else {
                put(out, quint32(texts[i].size()));
                out.append(texts[i]);
            }
        }
        if (out.size() >= batch_bytes)
            hand_over();
        return true;
    }
    // Writes what is still to be written and ends the thread; the first failure, if any.
    QString finish()
    {
        if (thread_.joinable()) {
            hand_over();
            {
                const std::lock_guard lock(mutex_);
                closing_ = true;
            }
            work_.notify_one();
            thread_.join();
        }
        return failure_;
    }
    // The failure so far (empty while there is none); asked by the parser when add() refused.
    QString failure() const
    {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    struct batch {
        std::string bytes;
    };
    struct kept {
        sqlite3_stmt* insert = nullptr;
        sqlite3_stmt* update = nullptr;   // the same fields, by rowid
        std::vector<char> insert_filled;  // per field: the statement holds a text that is not blank
        std::vector<char> update_filled;
    };
    static constexpr size_t batch_bytes = 256 * 1024;
    static constexpr size_t batches_ahead = 4;

    template <class T>
    static void put(std::string& out, T v)
    {
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    template <class T>
    static T get(const char*& p)
    {
        T v;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        return v;
    }

    void hand_over()
    {
        if (filling_->bytes.empty())
            return;
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return full_.size() < batches_ahead; });
        full_.push_back(std::move(filling_));
        if (!spare_.empty()) {
            filling_ = std::move(spare_.back());
            spare_.pop_back();
        } else {
            filling_ = std::make_unique<batch>();
        }
        lock.unlock();
        work_.notify_one();
    }

    void run()
    {
        for (;;) {
            std::unique_ptr<batch> b;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [this] { return !full_.empty() || closing_; });
                if (full_.empty())
                    return;
                b = std::move(full_.front());
                full_.pop_front();
            }
            if (!failed_.load(std::memory_order_relaxed)) {
                const char* p = b->bytes.data();
                const char* const end = p + b->bytes.size();
                while (p < end)
                    if (!write(p))
                        break;
            }
            b->bytes.clear();
            {
                const std::lock_guard lock(mutex_);
                spare_.push_back(std::move(b));
            }
            room_.notify_one();
        }
    }

    // The statement of a table, prepared when it is first needed.
    sqlite3_stmt* statement(int table, bool update)
    {
        sqlite3_stmt*& s = update ? statements_[table].update : statements_[table].insert;
        if (s != nullptr)
            return s;
        const QByteArray& sql = update ? tables_[table].update_sql : tables_[table].insert_sql;
        if (sqlite3_prepare_v2(handle_, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            s = nullptr;
            fail(QStringLiteral("Az XML csere adatbázis %1 táblája nem írható: %2")
                     .arg(tables_[table].def->name, QString::fromUtf8(sqlite3_errmsg(handle_))));
        }
        return s;
    }

    bool write(const char*& p)
    {
        const int table = get<qint32>(p);
        const bool update = get<qint32>(p) != 0;
        const qint64 rowid = get<qint64>(p);
        sqlite3_stmt* s = statement(table, update);
        if (s == nullptr)
            return false;
        const std::vector<int>& widths = tables_[table].widths;
        std::vector<char>& filled = update ? statements_[table].update_filled : statements_[table].insert_filled;
        // A text is bound where it lies in the batch, which outlives the step: every text that
        // is not blank is bound again for each row, and a blank is the constant "", which stays
        // bound from one row to the next (a row binds the fields it fills and those the row
        // before it filled). So no step reads a text of an earlier batch.
        const int n = int(widths.size());
        for (int i = 0; i < n; ++i) {
            if (widths[i] < 0) {
                sqlite3_bind_int64(s, i + 1, get<qint64>(p));
            } else if (const quint32 size = get<quint32>(p); size > 0) {
                sqlite3_bind_text(s, i + 1, p, int(size), SQLITE_STATIC);
                p += size;
                filled[i] = 1;
            } else if (filled[i]) {
                sqlite3_bind_text(s, i + 1, "", 0, SQLITE_STATIC);
                filled[i] = 0;
            }
        }
        sqlite3_bind_int64(s, n + 1, rowid);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            fail(QStringLiteral("Az XML csere adatbázis %1 táblájába nem írható a sor: %2")
                     .arg(tables_[table].def->name, QString::fromUtf8(sqlite3_errmsg(handle_))));
            return false;
        }
        return true;
    }

    void fail(const QString& text)
    {
        // Read by the parser's thread only after the flag is seen set, or after the join.
        {
            const std::lock_guard lock(mutex_);
            if (failure_.isEmpty())
                failure_ = text;
        }
        failed_.store(true);
    }

    sqlite3* const handle_;
    const std::array<table_info, table_count>& tables_;
    std::array<kept, table_count> statements_;
    std::unique_ptr<batch> filling_;  // the parser's

    mutable std::mutex mutex_;
    std::condition_variable work_, room_;
    std::deque<std::unique_ptr<batch>> full_, spare_;
    bool closing_ = false;
    std::atomic<bool> failed_{false};
    QString failure_;
    std::thread thread_;
};

class reader : public platform::xml::stream_handler {
public:
    reader(const db::database& db, exchange_log_sink& log, const exchange_limits& limits)
        : db_(db), log_(log), limits_(limits)
    {
    }
    ~reader() override = default;
    reader(const reader&) = delete;
    reader& operator=(const reader&) = delete;

    exchange_read run(const QString& file_path, const QString& shown_name);

private:
    const db::database& db_;
    sqlite3* handle_ = nullptr;
    exchange_log_sink& log_;
    const exchange_limits limits_;
    std::array<table_info, table_count> tables_;
    std::array<qint64, table_count> next_rowid_{};  // each table's next row, as the engine would number it
    row_writer* writer_ = nullptr;                  // while the file is read
    QHash<const xmlChar*, int> kinds_;
    std::array<std::vector<std::unique_ptr<record>>, table_count> spare_;
    std::vector<std::unique_ptr<record>> owned_;
    std::vector<open_element> path_;
    platform::xml::xml_stream* stream_ = nullptr;

    // The file's version and the counters of its keys.
    QString version_;
    bool role_in_type_ = true;
    qint64 network_ = 0, address_ = 0, partner_group_ = 0, billing_ = 0, station_ = 0, transmitter_ = 0,
           receiver_ = 0, frequency_ = 0, filter_group_ = 0, pattern_group_ = 0, vehicle_ = 0;
    // The own key of the latest record of each table, for a child outside its parent.
    std::array<qint64, table_count> latest_{};
    qint64 rows_ = 0;

    // The text of the leaf being read: kept to the field's width (whole for a memo).
    std::string leaf_;
    size_t leaf_cap_ = 0;
    bool leaf_content_ = false;
    qint64 leaf_bytes_ = 0;  // of the leaf's whole text, kept or not
    const open_element* leaf_owner_ = nullptr;
    const xmlChar* namespace_ = nullptr;  // the root's, which every element shares
    bool root_seen_ = false;

    QString error_;

    outcome prepare();
    int kind_of(const xmlChar* name);
    record* take(int table);
    void give_back(record* r);
    record* nearest(int table) const;
    record* nearest_equipment() const;
    const open_element* enclosing_record(size_t depth) const;
    const open_element* parent_record() const { return enclosing_record(path_.size() - 1); }
    qint64 owner_key(int table, const char* key) const;
    void set_key(record* r, const char* key, qint64 value) const;
    qint64 key(const record* r, const char* key) const;
    void assign(record* r, int field, std::string_view value, const xmlChar* element, const xmlChar* leaf);
    void apply_attributes(record* r, const xmlChar* element, int nb_attributes, const xmlChar** attributes);
    // False, and the file refused at its place, when a numeric field's text is no number the
    // registry can take; `cut` when the text went on beyond what was kept of it.
    bool number_fits(const record* r, int field, std::string_view value, bool cut, const xmlChar* name);
    bool store(record* r);
    void fail(const QString& text);
    // The parser's place as the start of a refusal.
    QString here() const;
    bool root_start(const xmlChar* uri, int nb_attributes, const xmlChar** attributes);

    void start(const xmlChar* name, const xmlChar* uri, int nb_attributes, const xmlChar** attributes, bool empty) override;
    void start_record(open_element& e, int nb_attributes, const xmlChar** attributes);
    void address_start(record* a);
    void mask_form(int nb_attributes, const xmlChar** attributes);
    void end(const xmlChar* name) override;
    void characters(const xmlChar* text, int len) override;
};

// The tables as the catalogue gives them, worked out once: every run starts from a copy (the
// hashes are shared, not copied) and prepares a statement only for a table it writes, so a
// small file costs little beyond its own rows.
const std::array<table_info, table_count>* table_shapes()
{
    static const auto shapes = []() -> std::optional<std::array<table_info, table_count>> {
        const QList<db::table_def>& defs = exchange_catalogue().tables();
        if (defs.size() != table_count)
            return std::nullopt;
        std::array<table_info, table_count> out;
        for (int t = 0; t < table_count; ++t) {
            table_info& info = out[t];
            info.def = &defs[t];
            info.element = info.def->name.toUpper();
            QStringList names;
            QStringList sets;
            const QHash<QByteArray, number_kind> numeric = numeric_names(info.element);
            for (int i = 0; i < info.def->fields.size(); ++i) {
                const db::field_def& f = info.def->fields[i];
                info.fields.insert(f.name.toUtf8(), i);
                info.widths.push_back(!f.is_text() ? -1 : f.type == db::field_type::memo ? 0 : f.width);
                info.numbers.push_back(f.is_text() ? numeric.value(f.name.toLower().toUtf8(), not_number) : not_number);
                // The keys, the registry's ids and the version are the reader's own.
                if (f.is_text() && f.name != u"xml_version")
                    info.fillable.insert(f.name.toLower().toUtf8(), i);
                names << db::quote_identifier(f.name);
                sets << db::quote_identifier(f.name) + QStringLiteral(" = ?");
            }
            const QString table = db::quote_identifier(info.def->name);
            info.insert_sql = (QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u',')
                               + QStringLiteral(",rowid) VALUES (") + QStringList(names.size() + 1, QStringLiteral("?")).join(u',') + u')')
                                  .toUtf8();
            info.update_sql =
                (QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(u',') + QStringLiteral(" WHERE rowid = ?"))
                    .toUtf8();
        }
        return out;
    }();
    return shapes ? &*shapes : nullptr;
}

outcome reader::prepare()
{
    handle_ = db_.handle();
    if (handle_ == nullptr)
        return outcome::failure(QStringLiteral("Az XML csere adatbázis nincs megnyitva."));
    const auto* shapes = table_shapes();
    if (shapes == nullptr)
        return outcome::failure(QStringLiteral("Az XML csere adatbázis leírása hiányos."));
    tables_ = *shapes;
    // A row is stored under the rowid the engine would give it (one past the largest), so
    // that the reader knows it without asking the engine, which is busy on another thread.
    for (int t = 0; t < table_count; ++t) {
        const auto last = db::read_value(db_, QStringLiteral("SELECT max(rowid) FROM ") + db::quote_identifier(tables_[t].def->name));
        if (!last)
            return outcome::failure(QStringLiteral("Az XML csere adatbázis %1 táblája nem olvasható: %2").arg(tables_[t].def->name, last.error()));
        next_rowid_[t] = last->toLongLong() + 1;
    }
    return {};
}

int reader::kind_of(const xmlChar* name)
{
    if (auto it = kinds_.constFind(name); it != kinds_.cend())
        return *it;
    const QString n = name_text(name);
    int kind = k_other;
    if (n == root_element)
        kind = k_root;
    else if (n == u"ANTENNA_PATTERNS")
        kind = k_patterns;
    else
        for (int t = 0; t < table_count; ++t)
            if (n == tables_[t].element)
                kind = t;
    kinds_.insert(name, kind);
    return kind;
}

record* reader::take(int table)
{
    record* r;
    if (!spare_[table].empty()) {
        owned_.push_back(std::move(spare_[table].back()));
        spare_[table].pop_back();
        r = owned_.back().get();
        for (std::string& s : r->texts)
            s.clear();
        std::fill(r->keys.begin(), r->keys.end(), 0);
    } else {
        owned_.push_back(std::make_unique<record>());
        r = owned_.back().get();
        r->table = table;
        r->texts.resize(tables_[table].widths.size());
        r->keys.resize(tables_[table].widths.size());
    }
    r->rowid = 0;
    return r;
}

void reader::give_back(record* r)
{
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
        if (it->get() == r) {
            spare_[r->table].push_back(std::move(*it));
            owned_.erase(std::next(it).base());
            return;
        }
}

record* reader::nearest(int table) const
{
    for (auto it = path_.rbegin(); it != path_.rend(); ++it)
        if (it->kind == table && it->rec)
            return it->rec;
    return nullptr;
}

// The transmitter or receiver that a frequency, a filter or pattern group or an equipment
// detail stands in: the nearest one around it.
record* reader::nearest_equipment() const
{
    for (auto it = path_.rbegin(); it != path_.rend(); ++it)
        if ((it->kind == t_transmitter || it->kind == t_receiver) && it->rec)
            return it->rec;
    return nullptr;
}

// The record element around the element at the depth, past grouping elements; the parent
// is the one around the element just opened.
const open_element* reader::enclosing_record(size_t depth) const
{
    for (size_t i = qMin(depth, path_.size()); i-- > 0;)
        if (path_[i].kind >= 0)
            return &path_[i];
    return nullptr;
}

// The key of the record of `table` that encloses the element, else of that table's latest.
qint64 reader::owner_key(int table, const char* key_name) const
{
    if (const record* r = nearest(table))
        return key(r, key_name);
    return latest_[table];
}

void reader::set_key(record* r, const char* key_name, qint64 value) const
{
    if (r == nullptr)
        return;
    const int i = tables_[r->table].field(key_name);
    Q_ASSERT(i >= 0);
    if (i >= 0)
        r->keys[i] = value;
}

qint64 reader::key(const record* r, const char* key_name) const
{
    const int i = tables_[r->table].field(key_name);
    return i >= 0 ? r->keys[i] : 0;
}

// A value into a text field, without its trailing blanks and cut to the field's width with a
// log line.
void reader::assign(record* r, int field, std::string_view value, const xmlChar* element, const xmlChar* leaf)
{
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    const int width = tables_[r->table].widths[field];
    if (width > 0) {
        if (const size_t cut = utf8_prefix(value, width); cut != std::string_view::npos) {
            value = value.substr(0, cut);
            while (!value.empty() && value.back() == ' ')
                value.remove_suffix(1);
            log_.write(msg_value_cut.arg(width) + u'O' + name_text(element) + u'.' + name_text(leaf) + crlf);
        }
    }
    r->texts[field].assign(value);
}

bool reader::number_fits(const record* r, int field, std::string_view value, bool cut, const xmlChar* name)
{
    if (tables_[r->table].numbers[field] == not_number)
        return true;
    const QString why = cut ? too_large() : number_fault(value);
    if (why.isEmpty())
        return true;
    fail(here() + QStringLiteral("a(z) %1 elem értéke („%2”) %3").arg(name_text(name).left(80), quoted_value(value, cut), why));
    return false;
}

// Without entity substitution the parser hands over an ampersand of an attribute value (from
// "&amp;" or "&#38;") as "&#38;", and only so, since a bare "&" cannot stand in a value.
std::string_view attribute_value(const xmlChar** a, std::string& scratch)
{
    const std::string_view raw = view(a[3], int(a[4] - a[3]));
    constexpr std::string_view amp = "&#38;";
    if (raw.find(amp) == std::string_view::npos)
        return raw;
    scratch.clear();
    for (size_t i = 0; i < raw.size();) {
        if (raw.compare(i, amp.size(), amp) == 0) {
            scratch += '&';
            i += amp.size();
        } else {
            scratch += raw[i++];
        }
    }
    return scratch;
}

void reader::apply_attributes(record* r, const xmlChar* element, int nb_attributes, const xmlChar** attributes)
{
    const table_info& info = tables_[r->table];
    std::string scratch;
    for (int i = 0; i < nb_attributes; ++i) {
        const xmlChar** a = attributes + 5 * i;
        const QByteArray name = QByteArray(reinterpret_cast<const char*>(a[0])).toLower();
        const int field = info.fillable.value(name, -1);
        if (field < 0 || info.widths[field] == 0)
            continue;
        const std::string_view value = attribute_value(a, scratch);
        if (!number_fits(r, field, value, false, a[0]))
            return;
        assign(r, field, value, element, a[0]);
    }
}

bool reader::store(record* r)
{
    const bool update = r->rowid > 0;
    const qint64 rowid = update ? r->rowid : next_rowid_[r->table];
    if (!writer_->add(r->table, rowid, update, r->texts, r->keys)) {
        fail(writer_->failure());
        return false;
    }
    if (!update) {
        r->rowid = rowid;
        ++next_rowid_[r->table];
        ++rows_;
    }
    return true;
}

void reader::fail(const QString& text)
{
    if (error_.isEmpty())
        error_ = text;
    if (stream_)
        stream_->stop(text);
}

QString reader::here() const
{
    return stream_ ? stream_->here() : QStringLiteral("Az XML fájl hibás a(z) 0. sor 0. oszlopában: ");
}

// The root names the format's namespace (or none, as some writers leave it out) and one of the
// versions the program knows; a file without a version reads as the oldest.
bool reader::root_start(const xmlChar* uri, int nb_attributes, const xmlChar** attributes)
{
    const QString ns = uri ? QString::fromUtf8(reinterpret_cast<const char*>(uri)) : QString();
    const QUrl url(ns, QUrl::StrictMode);
    const bool vendor = ns.isEmpty() || (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty()
                        && url.userInfo().isEmpty() && url.port() == -1 && !url.hasQuery() && !url.hasFragment()
                        && url.path() == namespace_path);
    if (!vendor) {
        fail(here() + QStringLiteral("a gyökérelem névtere %1, nem a SPECTRAexchange névtere (%2)")
                          .arg(u'„' + ns.left(200) + u'”', vendor_namespace()));
        return false;
    }
    namespace_ = uri;
    bool has_version = false;
    for (int i = 0; i < nb_attributes; ++i)
        if (xmlStrEqual(attributes[5 * i], BAD_CAST "version") && attributes[5 * i + 2] == nullptr) {
            has_version = true;
            std::string scratch;
            const std::string_view v = attribute_value(attributes + 5 * i, scratch);
            version_ = QString::fromUtf8(v.data(), qsizetype(v.size()));
        }
    // Files older than the oldest written version have a form of their own that the mapping
    // reads; a version that is no such number, or newer than the newest, is unknown.
    QStringList known;
    for (int index = 1; known_index(index); ++index)
        known << QString::fromLatin1(version_of(index).version);
    static const QRegularExpression version_form(QStringLiteral("^\\d{1,4}\\.\\d{1,4}\\.\\d{1,4}$"));
    if (has_version && (!version_form.match(version_).hasMatch() || compare_versions(version_, known.last()) > 0)) {
        fail(here() + QStringLiteral("a fájl verziója („%1”) ismeretlen; a program a(z) %2 verziót és a(z) %3 előttieket ismeri")
                          .arg(version_.left(40), known.join(QStringLiteral(", ")), known.first()));
        return false;
    }
    role_in_type_ = version_below(version_, role_in_type_below);
    return true;
}

void reader::start(const xmlChar* name, const xmlChar* uri, int nb_attributes, const xmlChar** attributes, bool empty)
{
    if (!error_.isEmpty())
        return;
    if (nb_attributes > limits_.max_attributes) {
        fail(here() + QStringLiteral("a(z) %1 elemnek több mint %2 attribútuma van").arg(name_text(name).left(80)).arg(limits_.max_attributes));
        return;
    }
    for (int i = 0; i < nb_attributes; ++i)
        if (attributes[5 * i + 4] - attributes[5 * i + 3] > limits_.max_text) {
            fail(here() + QStringLiteral("a(z) %1 elem %2 attribútumának értéke hosszabb %3 bájtnál")
                              .arg(name_text(name).left(80), name_text(attributes[5 * i]).left(80))
                              .arg(limits_.max_text));
            return;
        }
    if (int(path_.size()) >= limits_.max_depth) {
        fail(here() + QStringLiteral("az elemek %1 szintnél mélyebben ágyazódnak egymásba").arg(limits_.max_depth));
        return;
    }
    // Every element is in the format's namespace: one of another (an XInclude) is refused.
    if (root_seen_ && !xmlStrEqual(uri, namespace_)) {
        fail(here() + QStringLiteral("a(z) %1 elem névtere („%2”) nem a SPECTRAexchange névtere")
                          .arg(name_text(name).left(80), uri ? name_text(uri).left(200) : QString()));
        return;
    }
    open_element e;
    e.name = name;
    e.kind = kind_of(name);
    e.empty = empty;
    if (path_.empty()) {
        if (e.kind != k_root) {
            fail(QStringLiteral("A fájl nem SPECTRAexchange állomány: a gyökéreleme %1, nem %2.")
                     .arg(name_text(name), root_element));
            return;
        }
        if (!root_start(uri, nb_attributes, attributes))
            return;
        root_seen_ = true;
        path_.push_back(e);
        return;
    }
    leaf_owner_ = nullptr;
    path_.push_back(e);
    open_element& top = path_.back();
    if (top.empty) {
        // Empty elements carry nothing, but for the spectrum mask of a transmitter.
        if (top.kind == t_filters)
            mask_form(nb_attributes, attributes);
        return;
    }
    if (top.kind >= 0 || top.kind == k_patterns) {
        start_record(top, nb_attributes, attributes);
        return;
    }
    // A leaf of the record around it, unless it turns out to hold elements.
    const open_element& parent = path_[path_.size() - 2];
    if (parent.rec) {
        table_info& info = tables_[parent.rec->table];
        auto it = info.name_cache.constFind(name);
        if (it == info.name_cache.cend())
            it = info.name_cache.insert(name, info.fillable.value(QByteArray(reinterpret_cast<const char*>(name)).toLower(), -1));
        top.leaf_field = *it;
    }
    leaf_.clear();
    leaf_content_ = false;
    leaf_bytes_ = 0;
    const int width = top.leaf_field >= 0 ? tables_[parent.rec->table].widths[top.leaf_field] : -1;
    // Enough bytes for one character beyond the width in any UTF-8 text; whole for a memo.
    leaf_cap_ = width == 0 ? size_t(limits_.max_text) : width > 0 ? size_t(width) * 4 + 4 : 0;
    leaf_owner_ = &top;
}

void reader::start_record(open_element& e, int nb_attributes, const xmlChar** attributes)
{
    if (e.kind == k_patterns) {
        set_key(nearest_equipment(), "antennaid", ++pattern_group_);
        return;
    }
    const int table = e.kind;
    if (table < 0 || table >= table_count)
        return;
    if (table == t_address) {
        // The address around a nested one is stored first, so that it keeps its place ahead
        // of its nested addresses; its own end stores the rest of it in place.
        if (const open_element* p = parent_record(); p && p->kind == t_address && p->rec->rowid == 0)
            if (!store(p->rec))
                return;
    }
    record* r = take(table);
    e.rec = r;
    const xmlChar* element = e.name;
    switch (table) {
    case t_application:
        set_key(r, "halozatid", ++network_);
        assign(r, tables_[table].field("xml_version"), version_.toStdString(), element, BAD_CAST "version");
        break;
    case t_address:
        set_key(r, "addressid", ++address_);
        break;
    case t_billing:
        set_key(r, "billingid", ++billing_);
        set_key(r, "addressid", owner_key(t_address, "addressid"));
        break;
    case t_station:
        set_key(r, "siteid", ++station_);
        set_key(r, "halozatid", owner_key(t_application, "halozatid"));
        break;
    case t_horizontal_elevation:
    case t_eff_height:
        set_key(r, "siteid", owner_key(t_station, "siteid"));
        break;
    case t_transmitter:
        set_key(r, "transmitterid", ++transmitter_);
        set_key(r, "siteid", owner_key(t_station, "siteid"));
        break;
    case t_receiver:
        set_key(r, "receiverid", ++receiver_);
        set_key(r, "siteid", owner_key(t_station, "siteid"));
        break;
    case t_frequency: {
        set_key(r, "frekvenciaid", ++frequency_);
        set_key(r, "siteid", owner_key(t_station, "siteid"));
        if (const record* eq = nearest_equipment())
            set_key(r, eq->table == t_transmitter ? "transmitterid" : "receiverid",
                    key(eq, eq->table == t_transmitter ? "transmitterid" : "receiverid"));
        break;
    }
    case t_sharedlink:
    case t_coordinated_frequency:
        set_key(r, "frekvenciaid", owner_key(t_frequency, "frekvenciaid"));
        break;
    case t_filters:
        set_key(r, "filtersid", ++filter_group_);
        set_key(nearest_equipment(), "filtersid", filter_group_);
        break;
    case t_filter:
        set_key(r, "filtersid", owner_key(t_filters, "filtersid"));
        break;
    case t_antenna_pattern:
        set_key(r, "antennaid", pattern_group_);
        break;
    case t_equip_detail:
    case t_equip_emission:
        if (const record* eq = nearest_equipment()) {
            const bool tx = eq->table == t_transmitter;
            const char* field = table == t_equip_detail ? (tx ? "ed_txid" : "ed_rxid") : (tx ? "eqe_txid" : "eqe_rxid");
            set_key(r, field, key(eq, tx ? "transmitterid" : "receiverid"));
        }
        break;
    case t_aircraft:
        set_key(r, "aircraftid", ++vehicle_);
        set_key(r, "halozatid", owner_key(t_application, "halozatid"));
        break;
    case t_ship:
        set_key(r, "shipid", ++vehicle_);
        set_key(r, "halozatid", owner_key(t_application, "halozatid"));
        break;
    case t_attachment:
        set_key(r, "halozatid", owner_key(t_application, "halozatid"));
        break;
    default:
        break;
    }
    if (takes_attributes[table])
        apply_attributes(r, element, nb_attributes, attributes);
    if (table == t_address)
        address_start(r);
    switch (table) {
    case t_application: latest_[table] = network_; break;
    case t_address: latest_[table] = address_; break;
    case t_station: latest_[table] = station_; break;
    case t_frequency: latest_[table] = frequency_; break;
    case t_filters: latest_[table] = filter_group_; break;
    default: break;
    }
}

// The links an address makes when it opens: below 2.2.1 its AD_TYPE attribute names the
// network's or the station's role; from 2.2.1 the record around it decides, and an address
// nested in another shares its partner group.
void reader::address_start(record* a)
{
    const qint64 id = key(a, "addressid");
    const open_element* p = parent_record();
    if (role_in_type_) {
        const QString type = QString::fromStdString(a->texts[tables_[t_address].field("ad_type")]);
        if (type == u"S") {
            set_key(nearest(t_station), "adrid_telephelycim", id);
        } else if (auto role = application_role(type, QString(), true)) {
            if (const char* field = role_field(*role))
                set_key(nearest(t_application), field, id);
        }
        return;
    }
    if (p == nullptr || p->kind != t_address)
        ++partner_group_;
    set_key(a, "unipartnerid", partner_group_);
    if (p == nullptr)
        return;
    switch (p->kind) {
    case t_station: set_key(p->rec, "adrid_telephelycim", id); break;
    case t_frequency: set_key(p->rec, "adrid_musorszolg", id); break;
    case t_aircraft:
    case t_ship: set_key(p->rec, "adrid_tulajdonos", id); break;
    default: break;
    }
}

// <FILTERS FIDE_SPECTRUM_MASK="x"/> in a transmitter: a filter group of its own that holds
// only the mask.
void reader::mask_form(int nb_attributes, const xmlChar** attributes)
{
    const open_element* p = parent_record();
    if (p == nullptr || p->kind != t_transmitter)
        return;
    bool has_mask = false;
    for (int i = 0; i < nb_attributes; ++i)
        has_mask = has_mask || xmlStrcasecmp(attributes[5 * i], BAD_CAST "FIDE_SPECTRUM_MASK") == 0;
    if (!has_mask)
        return;
    record* r = take(t_filters);
    set_key(r, "filtersid", ++filter_group_);
    latest_[t_filters] = filter_group_;
    apply_attributes(r, path_.back().name, nb_attributes, attributes);
    set_key(p->rec, "filtersid", filter_group_);
    store(r);
    give_back(r);
}

void reader::characters(const xmlChar* text, int len)
{
    if (leaf_owner_ == nullptr || !error_.isEmpty())
        return;
    const std::string_view s = view(text, len);
    leaf_bytes_ += len;
    if (leaf_bytes_ > limits_.max_text) {
        fail(here() + QStringLiteral("a(z) %1 elem szövege hosszabb %2 bájtnál").arg(name_text(leaf_owner_->name).left(80)).arg(limits_.max_text));
        return;
    }
    if (!leaf_content_ && !blank(s))
        leaf_content_ = true;
    if (leaf_.size() < leaf_cap_)
        leaf_.append(s.substr(0, leaf_cap_ - leaf_.size()));
}

void reader::end(const xmlChar*)
{
    if (!error_.isEmpty() || path_.empty())
        return;
    const open_element e = path_.back();
    const bool leaf = leaf_owner_ == &path_.back();
    leaf_owner_ = nullptr;
    path_.pop_back();
    if (e.empty)
        return;
    if (leaf) {
        if (!leaf_content_)
            return;
        const open_element& parent = path_.back();
        if (e.leaf_field < 0) {
            log_.write(msg_missing_field + u'O' + name_text(parent.name) + u'.' + name_text(e.name) + crlf);
            return;
        }
        if (!number_fits(parent.rec, e.leaf_field, leaf_, leaf_bytes_ > qint64(leaf_.size()), e.name))
            return;
        assign(parent.rec, e.leaf_field, leaf_, parent.name, e.name);
        return;
    }
    if (e.rec == nullptr)
        return;
    record* r = e.rec;
    if (!store(r))
        return;
    if (r->table == t_address && !role_in_type_) {
        // From 2.2.1 an address of the network names its role by its kind and role pair.
        const open_element* p = enclosing_record(path_.size());
        if (p && p->kind == t_application) {
            const table_info& a = tables_[t_address];
            const QString type = QString::fromStdString(r->texts[a.field("ad_type")]);
            const QString spplus = QString::fromStdString(r->texts[a.field("ad_spplus_type")]);
            if (auto role = application_role(type, spplus, false)) {
                if (const char* field = role_field(*role))
                    set_key(p->rec, field, key(r, "addressid"));
            }
        }
    }
    give_back(r);
}

exchange_read reader::run(const QString& file_path, const QString& shown_name)
{
    exchange_read out;
    // In a list of files the user must know which one was refused.
    const QString named = QStringLiteral("XML fájl: ") + QDir::toNativeSeparators(file_path);
    auto failed = [&](const QString& text) {
        out.error = named + crlf + db::with_engine_cause(text) + crlf + msg_read_failed;
        return out;
    };
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("Az XML fájl nem nyitható meg: %1 (%2)").arg(QDir::toNativeSeparators(file_path), platform::file_error_text(file))
                    + crlf + msg_read_failed;
        return out;
    }
    db::transaction tx(db_);
    if (!tx.active())
        return failed(QStringLiteral("Az XML csere adatbázis nem írható: %1").arg(db_.last_error()));
    // For a large file the tags over texts and over several fields are built once over the
    // whole tables after the rows, which is quicker than keeping them up row by row; a failure
    // rolls their removal back with the rows. A tag on one of the reader's keys is kept up as
    // the rows are written: the keys are numbered in the file's order, so it grows at its end,
    // and the writing thread does it while the parser reads on. A small file keeps them all:
    // dropping and building them would cost it more.
    const bool rebuild_tags = file.size() > rebuild_tags_above;
    const auto grows_at_end = [](const db::table_def& t, const db::index_def& i) {
        const db::field_def* f = t.field(i.expression.trimmed());
        return f != nullptr && !f->is_text();
    };
    for (const db::table_def& t : exchange_catalogue().tables())
        for (const db::index_def& i : t.indexes)
            if (!rebuild_tags)
                break;
            else if (grows_at_end(t, i))
                continue;
            else if (auto q = db_.exec(QStringLiteral("DROP INDEX IF EXISTS ") + db::quote_identifier(db::index_name(t.name, i.tag))); !q)
                return failed(QStringLiteral("Az XML csere adatbázis nem írható: %1").arg(q.error()));
    if (auto r = prepare(); !r)
        return failed(r.error());
    const qint64 size = file.size();
    // The format's text is 8-bit (ISO-8859-2 or UTF-8 as declared): a file in 16 or 32 bits
    // is some other file, and one that declares ISO-8859-2 but holds UTF-8 would be read as
    // mojibake (names that no longer match would make new partners, equipment and antennas).
    if (const auto refused = platform::xml::check_head(file.peek(4)))
        return failed(refused->text + QStringLiteral(" (%1. sor)").arg(refused->line));
    std::optional<platform::xml::latin2_checked_file> checked;
    QFile* source = &file;
    if (platform::xml::declares_latin2(file.peek(1024))) {
        checked.emplace(file_path);
        if (!checked->open(QIODevice::ReadOnly))
            return failed(QStringLiteral("Az XML fájl nem nyitható meg: %1 (%2)").arg(QDir::toNativeSeparators(file_path), platform::file_error_text(*checked)));
        source = &*checked;
    }
    if (size == 0) {
        if (!tx.commit())
            return failed(QStringLiteral("Az XML csere adatbázis nem menthető: %1").arg(tx.error()));
        out.ok = true;
        return out;
    }

    const QString name = shown_name.isEmpty() ? QFileInfo(file_path).fileName() : shown_name;
    platform::xml::xml_stream stream(*this, {std::min(limits_.max_depth, platform::xml::stream_limits{}.max_depth), limits_.max_attributes});
    stream_ = &stream;
    // Ended before the transaction: it is the only user of the connection until then.
    row_writer writer(handle_, tables_);
    writer_ = &writer;
    const platform::xml::stream_result read = stream.read(*source, name);
    stream_ = nullptr;
    // The rows are written in the file's order: a row the engine refused comes before
    // whatever stopped the parser.
    const QString written = writer.finish();
    writer_ = nullptr;
    out.version = version_;
    if (!written.isEmpty())
        return failed(written);
    // A C1 byte ended the reading as a read error: the rule's refusal says why.
    if (checked && checked->refusal)
        return failed(checked->refusal->text);
    if (!error_.isEmpty())
        return failed(error_);
    if (!read.ok())
        return failed(read.error);
    for (const db::table_def& t : exchange_catalogue().tables())
        if (auto r = rebuild_tags ? db_.create_missing_tags(t) : outcome{}; !r)
            return failed(QStringLiteral("Az XML csere adatbázis nem írható: %1").arg(r.error()));
    if (!tx.commit())
        return failed(QStringLiteral("Az XML csere adatbázis nem menthető: %1").arg(tx.error()));
    out.ok = true;
    out.rows = rows_;
    return out;
}

}  // namespace

exchange_read read_exchange_file(const db::database& db, const QString& file_path, exchange_log_sink& log,
                                 const QString& shown_name, const exchange_limits& limits)
{
    reader r(db, log, limits);
    return r.run(file_path, shown_name);
}

exchange_limits exchange_limits_setting()
{
    // The program's own settings, where the namespace's host is set too.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Qaltin"), QStringLiteral("qaltin"));
    exchange_limits limits;
    bool ok = false;
    const int mb = settings.value(QStringLiteral("spectraexchange/szoveg_korlat_mb")).toInt(&ok);
    if (ok && mb >= 1 && mb <= 1024)
        limits.max_text = qint64(mb) * 1024 * 1024;
    return limits;
}

bool xml_to_xmldbc(const QString& file_path, const QString& tmpdir, exchange_log_sink& log, const QString& shown_name)
{
    const QString dir = exchange_db_dir(tmpdir);
    if (!QDir().mkpath(dir)) {
        const QString why = QStringLiteral("Az XML csere adatbázis könyvtára nem hozható létre: %1").arg(QDir::toNativeSeparators(dir));
        log.timed(QStringLiteral("- ") + why);
        ui::message(why, ui::msg_stop);
        return false;
    }
    // A failure leaves no exchange database behind: the connection is closed first, then the
    // file goes (what the log says of it is what became of it).
    const auto drop_what_was_written = [&] {
        const result<QStringList> removed = remove_exchange_database(tmpdir);
        if (!removed)
            log.timed(QStringLiteral("- ") + removed.error());
        else
            for (const QString& f : *removed)
                log.timed(QStringLiteral("- A félbemaradt XML csere adatbázis törölve: ") + f);
        return removed.ok() ? QString() : removed.error();
    };
    QString error;
    int icon = ui::msg_stop;
    db::file_fault fault = db::file_fault::none;
    {
        auto db = qev_create_spexch_dbc(dir, &fault);
        if (!db) {
            error = db::with_engine_cause(db.error());
            // A file that could not be opened or changed (another program holds it, it is
            // read-only) had nothing written into it here, and is not this run's to remove.
            if (fault != db::file_fault::none) {
                log.timed(QStringLiteral("- ") + error);
                ui::message(error, icon);
                return false;
            }
        } else {
            const exchange_read r = read_exchange_file(*db, file_path, log, shown_name, exchange_limits_setting());
            if (r.ok)
                return true;
            error = r.error;
            icon = ui::msg_info;
        }
    }
    log.timed(QStringLiteral("- ") + error);
    const QString left = drop_what_was_written();
    ui::message(left.isEmpty() ? error : error + crlf + left, icon, icon == ui::msg_info ? msg_xml_problem_title : QString());
    return false;
}

}  // namespace qaltin::station::exchange
