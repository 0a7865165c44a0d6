#include "platform/db/row_writer.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qaltin::db {

namespace {

// A statement given by change(), with the words of its refusal.
struct given_change {
    QString statement, table, refused;
};

struct waiting_row {
    // The table's kept text (its state stays put while the writer lives), or the change's.
    const QString* statement = nullptr;
    QVariantList binds;
    const table_def* def = nullptr;
    bool update = false;
    std::unique_ptr<given_change> change;  // of a statement given by change()
};

}  // namespace

struct row_writer::impl {
    database db;  // the caller's connection; used on the writer's thread only while rows wait
    std::mutex lock;
    std::condition_variable given, written;
    std::vector<waiting_row> waiting;
    // The rows given since the last hand-over, held by the caller's thread alone: the writer
    // takes them `batch` at a time, so that the two threads meet seldom.
    std::vector<waiting_row> gathered;
    static constexpr size_t batch = 256;
    // Rows written, freed on the caller's thread that made them at its next hand-over: freed
    // on the writer's, each of their pieces would wait for the lock of the caller's memory.
    std::vector<waiting_row> written_rows;
    // The lists of rows written, emptied on the caller's thread, their room kept for the rows
    // it gives next: a row costs no allocation of its list. Never more than the rows that may
    // wait and be gathered at once.
    std::vector<QVariantList> spare;
    static constexpr size_t spare_limit = size_t(queue_limit) + batch;
    // An empty list for a row, with room when one is spare.
    QVariantList row_list()
    {
        if (spare.empty())
            return {};
        QVariantList l = std::move(spare.back());
        spare.pop_back();
        return l;
    }
    // A row's list kept for the next row, emptied (one shared with a caller is let go).
    void keep_spare(QVariantList&& l)
    {
        if (spare.size() >= spare_limit || !l.isDetached() || l.capacity() == 0)
            return;
        l.clear();
        spare.push_back(std::move(l));
    }
    bool writing = false;  // the thread holds rows taken from `waiting`
    bool stopping = false;
    QString failure;       // the first write that failed; empty: none
    QString failed_table;  // the table of that write
    bool at_once = false;  // every row written on the caller's thread, its key the table's
    std::thread thread;

    // What the writer knows of a table, found when its first row is given.
    struct table_state {
        int key = -1;           // position of the autoincrement field; -1: none
        qint64 first = 0;       // the first key given
        qint64 next = 0;        // the next key to give
        QByteArray affinities;  // of each field's column
        QString insert, update; // the kept statements' texts
        qint64 given = 0;       // rows given (inserted or rewritten)
    };
    // Statements of the caller's own given, by the table named (in lower case).
    std::unordered_map<QString, qint64> changes;
    std::unordered_map<QString, table_state> tables;  // by the table's name in lower case; each stays put
    // The tables met so far by their definitions, with the name each was met under: a row of a
    // table met before finds its state without its name folded and hashed. The name held keeps
    // its text where it is, so a definition of that address spelling the same text is the same
    // table (one that spells another is looked up by its name).
    struct known_def {
        const table_def* def;
        QString name;
        table_state* state;
    };
    std::vector<known_def> known;

    explicit impl(const database& d) : db(d)
    {
        // A trigger may refuse a row by what it holds, or add rows of its own: its refusal is
        // told with its row, and the keys stay the table's.
        qint64 triggers = 1;
        (void)db.read(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), {},
                      [&](const row_view& v) { triggers = v.value(0).toLongLong(); });
        at_once = triggers != 0;
        thread = std::thread([this] { run(); });
    }

    void run()
    {
        std::vector<waiting_row> rows;
        for (;;) {
            {
                std::unique_lock<std::mutex> held(lock);
                given.wait(held, [this] { return !waiting.empty() || stopping; });
                if (waiting.empty())
                    return;
                rows.swap(waiting);
                writing = true;
                // Room for more while these are written.
                written.notify_all();
            }
            QString failed, failed_in;
            bool skip;
            {
                std::lock_guard<std::mutex> held(lock);
                skip = !failure.isEmpty();
            }
            for (size_t i = 0; i < rows.size() && !skip;) {
                const waiting_row& r = rows[i];
                // New rows of one table that follow each other go by one statement, as many as
                // the largest of its sizes holds. A statement of the caller's own goes alone.
                size_t run = 1;
                if (r.def && !r.update)
                    while (i + run < rows.size() && run < most_rows_a_statement && rows[i + run].def && !rows[i + run].update
                           && rows[i + run].statement == r.statement)
                        ++run;
                const size_t k = statement_rows(*r.statement, run);
                const QVariantList* given[most_rows_a_statement];
                for (size_t j = 0; j < k; ++j)
                    given[j] = &rows[i + j].binds;
                if (const outcome done = db.run_kept(k == 1 ? *r.statement : inserts_of(*r.statement, k), given, int(k)); !done) {
                    failed = !r.def    ? r.change->refused.arg(done.error())
                             : r.update ? QStringLiteral("A(z) %1 tábla nem módosítható: %2").arg(r.def->name, done.error())
                                        : QStringLiteral("A(z) %1 táblába nem írható sor: %2").arg(r.def->name, done.error());
                    failed_in = r.def ? r.def->name : r.change->table;
                    break;
                }
                i += k;
            }
            std::lock_guard<std::mutex> held(lock);
            if (written_rows.empty())
                written_rows.swap(rows);
            else
                std::move(rows.begin(), rows.end(), std::back_inserter(written_rows));
            rows.clear();
            if (!failed.isEmpty() && failure.isEmpty()) {
                failure = failed;
                failed_table = failed_in;
            }
            writing = false;
            written.notify_all();
        }
    }

    // The statement that inserts `k` rows of the one that inserts one ("INSERT INTO t (…)
    // VALUES (?, …)"), its row's marks said `k` times; made once for the writer's thread. A run
    // of rows goes by one statement of its own size: a week of opening hours (7 to 14 rows)
    // is one statement, not three.
    static constexpr size_t most_rows_a_statement = 16;
    std::vector<std::pair<QString, std::array<QString, most_rows_a_statement + 1>>> grouped;  // by the one-row statement; by k
    // The statements of several rows made so far. Past `own_sizes_made` of them a run goes by
    // the largest power of two it holds, as many statements as that takes: a file of many
    // tables would otherwise have the connection's kept statements (at most 128) pushed out.
    static constexpr int own_sizes_made = 48;
    int made = 0;
    std::array<QString, most_rows_a_statement + 1>& sizes_of(const QString& one)
    {
        auto it = std::find_if(grouped.begin(), grouped.end(), [&one](const auto& g) {
            return g.first.constData() == one.constData() && g.first.size() == one.size();
        });
        if (it == grouped.end())
            it = grouped.insert(grouped.end(), {one, {}});
        return it->second;
    }
    // How many rows of a run of `run` go by the next statement.
    size_t statement_rows(const QString& one, size_t run)
    {
        if (run == 1 || (run & (run - 1)) == 0 || made < own_sizes_made || !sizes_of(one)[run].isEmpty())
            return run;
        size_t k = 1;
        while (k * 2 <= run)
            k *= 2;
        return k;
    }
    const QString& inserts_of(const QString& one, size_t k)
    {
        QString& text = sizes_of(one)[k];
        if (text.isEmpty()) {
            ++made;
            const QString marks = one.mid(one.lastIndexOf(QStringLiteral(" VALUES ")) + 8);
            text = one;
            for (size_t j = 1; j < k; ++j)
                text += QStringLiteral(", ") + marks;
        }
        return text;
    }

    void give(waiting_row row)
    {
        gathered.push_back(std::move(row));
        if (gathered.size() >= batch)
            hand_over();
    }

    void hand_over()
    {
        if (gathered.empty())
            return;
        std::vector<waiting_row> done;
        {
            std::unique_lock<std::mutex> held(lock);
            done.swap(written_rows);
            written.wait(held, [this] { return int(waiting.size()) < queue_limit; });
            if (waiting.empty())
                waiting.swap(gathered);
            else
                std::move(gathered.begin(), gathered.end(), std::back_inserter(waiting));
        }
        gathered.clear();
        given.notify_one();
        // The written rows' values go now, while the writer writes; their lists stay for the
        // next rows (a list shared with a caller, a change's, is let go).
        for (waiting_row& r : done)
            if (!r.change)
                keep_spare(std::move(r.binds));
    }

    outcome settle()
    {
        hand_over();
        std::unique_lock<std::mutex> held(lock);
        written.wait(held, [this] { return waiting.empty() && !writing; });
        return failure.isEmpty() ? outcome{} : outcome::failure(failure);
    }

    // The table's state; its keys read (after every row given) when the table is new here.
    result<table_state*> state_of(const table_def& def)
    {
        for (const known_def& k : known)
            if (k.def == &def && k.name.constData() == def.name.constData() && k.name.size() == def.name.size())
                return k.state;
        std::erase_if(known, [&def](const known_def& k) { return k.def == &def; });
        const QString name = def.name.toLower();
        if (const auto it = tables.find(name); it != tables.end()) {
            known.push_back({&def, def.name, &it->second});
            return &it->second;
        }
        if (const outcome s = settle(); !s)
            return result<table_state*>::failure(s.error());
        table_state t;
        for (qsizetype i = 0; i < def.fields.size() && t.key < 0; ++i)
            if (def.fields.at(i).autoinc)
                t.key = int(i);
        if (t.key >= 0) {
            // The engine's own next key: one above the largest in the table or ever handed out.
            qint64 largest = -1;
            const outcome r = db.read(QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE), 0), "
                                                     "coalesce((SELECT max(rowid) FROM %1), 0))")
                                          .arg(quote_identifier(def.name)),
                                      {def.name}, [&](const row_view& v) { largest = v.value(0).toLongLong(); });
            if (!r || largest < 0)
                return result<table_state*>::failure(QStringLiteral("A(z) %1 tábla kulcsai nem olvashatók: %2").arg(def.name, r.error()));
            t.first = t.next = largest + 1;
            t.affinities = db.column_affinities(def);
            if (t.affinities.isEmpty())
                t.affinities.fill(0, def.fields.size());
            t.update = db.row_statement_text(def, true);
        }
        t.insert = db.row_statement_text(def, false);
        table_state* made = &tables.emplace(name, std::move(t)).first->second;
        known.push_back({&def, def.name, made});
        return made;
    }
};

row_writer::row_writer(const database& db) : d_(std::make_unique<impl>(db)) {}

row_writer::~row_writer()
{
    d_->hand_over();
    {
        std::lock_guard<std::mutex> held(d_->lock);
        d_->stopping = true;
    }
    d_->given.notify_one();
    d_->thread.join();
}

outcome row_writer::settle()
{
    return d_->settle();
}

void row_writer::change(const QString& table, const QString& statement, const QVariantList& binds, const QString& refused)
{
    ++d_->changes[table.toLower()];
    if (!d_->at_once) {
        waiting_row row{nullptr, binds, nullptr, false, std::make_unique<given_change>(given_change{statement, table, refused})};
        row.statement = &row.change->statement;
        d_->give(std::move(row));
        return;
    }
    // Written at once, as every row is here: a failure is answered by the next settle.
    if (const outcome s = d_->settle(); !s)
        return;
    if (const outcome done = d_->db.run_kept(statement, binds); !done) {
        std::lock_guard<std::mutex> held(d_->lock);
        d_->failure = refused.arg(done.error());
        d_->failed_table = table;
    }
}

result<qint64> row_writer::next_key(const table_def& def)
{
    auto state = d_->state_of(def);
    if (!state)
        return result<qint64>::failure(state.error());
    if (d_->at_once || (*state)->key < 0)
        return result<qint64>::failure(QStringLiteral("A(z) %1 tábla maga adja a kulcsait.").arg(def.name));
    return (*state)->next;
}

void row_writer::flush()
{
    d_->hand_over();
}

QString row_writer::failed_table() const
{
    std::lock_guard<std::mutex> held(d_->lock);
    return d_->failed_table;
}

bool row_writer::writes_at_once() const
{
    return d_->at_once;
}

qint64 row_writer::writes_to(const table_def& def) const
{
    const QString name = def.name.toLower();
    const auto given = d_->tables.find(name);
    const auto changed = d_->changes.find(name);
    return (given != d_->tables.end() ? given->second.given : 0) + (changed != d_->changes.end() ? changed->second : 0);
}

result<qint64> row_writer::insert_row(const table_def& def, const QVariantList& values, QVariantList* stored)
{
    auto state = d_->state_of(def);
    if (!state)
        return result<qint64>::failure(state.error());
    impl::table_state& t = **state;
    ++t.given;
    if (d_->at_once || t.key < 0 || values.size() != def.fields.size()) {
        if (const outcome s = d_->settle(); !s)
            return result<qint64>::failure(s.error());
        return stored ? d_->db.insert_row(def, values, *stored) : d_->db.insert_row(def, values);
    }
    QVariantList checked = d_->row_list();
    if (const outcome c = d_->db.checked_row_keyed_into(def, values, t.next, checked); !c) {
        d_->keep_spare(std::move(checked));
        return result<qint64>::failure(c.error());
    }
    const qint64 id = t.next++;
    const bool worked_out = !stored || database::stored_from(def, checked, id, t.affinities, *stored);
    d_->give({&t.insert, std::move(checked), &def, false, {}});
    if (!worked_out) {
        // What is not worked out here is read, once the row stands in the file.
        if (const outcome s = d_->settle(); !s)
            return result<qint64>::failure(s.error());
        if (const outcome r = d_->db.read_back_row(def, id, *stored); !r)
            return result<qint64>::failure(r.error());
    }
    return id;
}

outcome row_writer::insert_unkeyed(const table_def& def, const QVariantList& values)
{
    auto state = d_->state_of(def);
    if (!state)
        return outcome::failure(state.error());
    ++(*state)->given;
    if (d_->at_once || values.size() != def.fields.size() || (*state)->insert.isEmpty()) {
        if (const outcome s = d_->settle(); !s)
            return s;
        const result<qint64> id = d_->db.insert_row(def, values);
        return id ? outcome{} : outcome::failure(id.error());
    }
    QVariantList checked = d_->row_list();
    if (const outcome c = d_->db.checked_row_into(def, values, true, checked); !c) {
        d_->keep_spare(std::move(checked));
        return c;
    }
    d_->give({&(*state)->insert, std::move(checked), &def, false, {}});
    return {};
}

result<int> row_writer::update_row(const table_def& def, const QVariantList& values, qint64 rowid)
{
    auto state = d_->state_of(def);
    if (!state)
        return result<int>::failure(state.error());
    impl::table_state& t = **state;
    ++t.given;
    if (d_->at_once || t.key < 0 || rowid < t.first || rowid >= t.next) {
        if (const outcome s = d_->settle(); !s)
            return result<int>::failure(s.error());
        return d_->db.update_row(def, values, rowid);
    }
    QVariantList checked = d_->row_list();
    if (const outcome c = d_->db.checked_row_into(def, values, false, checked, values.size() + 1); !c) {
        d_->keep_spare(std::move(checked));
        return result<int>::failure(c.error());
    }
    checked.append(rowid);
    d_->give({&t.update, std::move(checked), &def, true, {}});
    return 1;
}

}  // namespace qaltin::db
