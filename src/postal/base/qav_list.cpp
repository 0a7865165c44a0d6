/*
 * Runs a postal list over a work table of its own: the rows are copied from the postal database
 * into a file in the temporary directory, indexed by the chosen sort key and handed out in pages.
 * database_open() comes first, since the structure, the work file and the key that the other
 * methods use are set up there; closewindow() gives everything back. The current row is kept as a
 * rowid, not as a place, so it survives a new order, while a refill needs it looked up again by
 * the record's id. Whatever changes the rows or their order goes through changed(), which drops
 * the cached pages and counts again.
 */
#include "postal/base/qav_list.h"

#include "platform/text/collation.h"

#include "postal/base/qav_database.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/windbcuse.h"

#include "platform/db/alias_registry.h"
#include "platform/db/field_rules.h"
#include "platform/db/statement_error.h"
#include "platform/file_sync.h"
#include "platform/message.h"
#include "platform/system_error.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

#include <cerrno>

namespace qaltin::postal {

namespace {

// Rows read and cached at a time. Position 130 lies on page 130 / 64 = 2, at place 130 % 64 = 2.
constexpr int page_size = 64;

const QString problem = QStringLiteral("Probléma");
const QString not_going_on = QStringLiteral("Ezért most nem folytatom.");

// Table and field names cannot be bound as parameters, so they enter the SQL text quoted.
QString quoted(const QString& name)
{
    return db::quote_identifier(name);
}

}  // namespace

// Only leaves a mark for the wizard; without a current application context nothing happens.
void qav_raise_wizard_refresh()
{
    if (auto* ctx = shell::app_context::current())
        ctx->radioenv.qav_wizard_needdatarefresh = true;
}

qav_list::qav_list(qav_list_def def, const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : def_(std::move(def)), env_(env), worker_(worker)
{
}

// Covers a list destroyed without being closed. After an explicit closewindow() this call returns
// at once.
qav_list::~qav_list()
{
    closewindow(false);
}

int qav_list::field_index(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The pointer leads into `fields_`, so it holds only until database_open() fills that list again;
// nullptr for a name the work table does not have.
const db::field_def* qav_list::field_def_of(const QString& name) const
{
    const int i = field_index(name);
    return i >= 0 ? &fields_[i] : nullptr;
}

// 1 when the list is ready. Negative answers tell the step that failed: -11 the work table is in
// use, -10 the postal database, -14 and -15 the registered opening, -21 the query or the order.
int qav_list::database_open()
{
    // Tested before anything is touched, because two lists sharing one work table would overwrite
    // each other's rows.
    if (db::alias_registry::instance().is_open(def_.work_table)) {
        ui::message(QStringLiteral("Valami használja az '%1' munkaterületet, ezért újból nem tudom megnyitni.").arg(def_.work_table)
                        + u'\n' + not_going_on,
                    ui::msg_warning, problem);
        return -11;
    }
    // Remembers the container that is current now, since the opening below can change it.
    // closewindow() makes it current again and, for some ways of opening, closes the postal
    // database only when this stayed empty.
    if (const shell::dbc_container* c = shell::dbc_workspace::instance().current())
        old_dbc_ = c->path;
    else if (def_.restores_open_postal && qav_dbc_is_open(env_))
        old_dbc_ = qav_dbc_file(env_);
    const QString file = qav_dbc_file(env_);
    // The check under "chk_"; only what it opened is closed again: a database another window
    // holds stays open.
    const auto check_and_release = [this] {
        // 0 means the database was open before the call and a positive answer that this call
        // opened it, so only the latter is closed. A negative answer left nothing to close.
        const int r = dbc_qav_open(&env_, QStringLiteral("chk_"));
        if (r > 0)
            qav_dbc_close(env_);
        return r >= 0;
    };
    switch (def_.open_way) {
    case qav_open_way::check_and_release:
        if (!check_and_release())
            return -10;
        break;
    case qav_open_way::reuse_when_open:
        if (!qav_dbc_is_open(env_) && !check_and_release())
            return -10;
        break;
    case qav_open_way::registered: {
        if (shell::owindbcuse().dbc_open(def_.window_name, file, QStringLiteral("")) < 0)
            return -14;
        // Set as soon as the registration stands, so that closewindow() takes it back even when
        // one of the next steps fails.
        registered_ = true;
        const int r = dbc_qav_open(&env_, QString());
        if (r < 0)
            return -10;
        if (!shell::dbctable_useshared(env_.dir_path(env_.qav_dir_data), QString()))
            return -15;
        break;
    }
    // Nothing is opened here; a missing postal file is reported when the query runs.
    case qav_open_way::query_only: break;
    }

    const auto not_selected = [&](const QString& why) {
        ui::message(QStringLiteral("Sikertelen leválogatás miatt nem tudom folytatni a műveletet!") + u'\n' + why, ui::msg_warning,
                    def_.failure_title);
        return -21;
    };
    auto cat = db::catalogue::parse(def_.structure);
    if (!cat)
        return not_selected(cat.error());
    // run_query() and refresh_by_id() take this table's definition without testing it, so a
    // structure that lacks it has to stop the opening here.
    if (!cat->table(def_.work_table))
        return not_selected(QStringLiteral("A(z) %1 munkatábla nincs a lista szerkezetében.").arg(def_.work_table));
    const QString tmp = env_.dir_path(env_.tmpdir);
    if (const outcome made = platform::make_path(tmp); !made)
        return not_selected(QStringLiteral("A(z) „%1” munkakönyvtár nem hozható létre:").arg(QDir::toNativeSeparators(tmp)) + u'\n'
                            + made.error());
    // Kept as long as the list, because later refills and row refreshes build their tables from
    // the same definition.
    catalogue_ = std::make_unique<db::catalogue>(*cat);
    fields_ = catalogue_->table(def_.work_table)->fields;
    auto work = db::database::open(db::directory_tables_path(tmp));
    if (!work)
        return not_selected(work.error());
    work_ = *work;
    // The work directory's file is laid down again on every run: its writes need not wait for
    // the disk. Where that cannot be set they wait for it, which loses nothing.
    (void)work_.write_without_disk_sync();
    // The work table has to exist before it can be indexed. The alias is taken only after the
    // query succeeded, so a failure here leaves none behind.
    if (const int r = run_query(binds_, def_.where); r < 0)
        return r;
    db::alias_registry::instance().open(def_.work_table);
    alias_held_ = true;

    if (!build_order(initial_key()))
        return -21;
    // Comes last because reading a row needs the sort expression, which is empty until
    // build_order() has run.
    go_to_position(0);
    return 1;
}

// Builds the key part by part, telling each step how long the key already is. A field that the
// sort rules do not accept is left out, and the rest still form a key.
QList<db::sort_part> qav_list::key_of(const QList<QPair<QString, int>>& fields) const
{
    QList<db::sort_part> key;
    for (const auto& [field, width] : fields) {
        const auto part = db::sort_key_part(field_def_of(field), db::sort_key_length(key), db::postal_sort_rules());
        if (const auto* p = std::get_if<db::sort_part>(&part)) {
            db::sort_part made = *p;
            // A given width can only shorten a part: 4 cuts a part of 50 down to 4, 60 leaves it
            // at 50, and 0 does not touch it.
            if (width > 0)
                made.width = std::min(width, made.width);
            key << made;
        }
    }
    return key;
}

QString qav_list::work_error(const QString& error) const
{
    return QStringLiteral("A(z) %1 munkatábla: ").arg(def_.work_table) + error;
}

// Marks the work table as not to be relied on and keeps the reason. `tell` is false where a
// message box would interrupt painting. The answer is false so that a caller can return it
// directly.
bool qav_list::work_failed(const QString& error, bool tell)
{
    work_complete_ = false;
    work_failure_ = error;
    if (tell)
        ui::message(QStringLiteral("Nem sikerült írni a(z) %1 munkatáblát, ezért a lista nem azt mutatja, amit kellene:")
                            .arg(def_.work_table)
                        + u'\n' + error,
                    ui::msg_warning, problem);
    return false;
}

bool qav_list::work_unreadable(const QString& error) const
{
    // Only the first failure since the last good fill shows a message; otherwise each repaint or
    // lookup on a broken table would raise another one.
    const bool first = work_complete_;
    work_complete_ = false;
    work_failure_ = error;
    if (first)
        ui::message(QStringLiteral("A(z) %1 munkatábla nem olvasható, ezért a lista nem azt mutatja, amit kellene:").arg(def_.work_table)
                        + u'\n' + error,
                    ui::msg_warning, problem);
    return false;
}

// Fills the work table anew and answers 1 or -21. The rows get new rowids, so a `current_` from
// before the call has to be looked up again by the caller.
int qav_list::run_query(const QVariantList& extra_binds, const QString& extra_where)
{
    const auto failed = [&](const QString& detail) {
        ui::message(QStringLiteral("Sikertelen leválogatás miatt nem tudom folytatni a műveletet!")
                        + (detail.isEmpty() ? QString() : u'\n' + detail),
                    ui::msg_warning, def_.failure_title);
        return -21;
    };
    const QString file = qav_dbc_file(env_);
    // Tested beforehand because SQLite's ATTACH can create a missing file, and the list would then
    // run against an empty database.
    if (!QFileInfo::exists(file))
        return failed(QDir::toNativeSeparators(file) + QStringLiteral(": ") + platform::system_error_text(ENOENT));
    // The postal database is read through the work file's connection, so that the rows go
    // from one table into the other without passing through the program.
    if (auto attached = work_.exec(QStringLiteral("ATTACH DATABASE ? AS qav"), {file}); !attached)
        return failed(attached.error());
    // The columns are listed in the structure's order and the select fills them by position.
    const db::table_def* def = catalogue_->table(def_.work_table);
    QStringList cols;
    for (const db::field_def& f : def->fields)
        cols << quoted(f.name);
    QString sql = QStringLiteral("INSERT INTO %1 (%2) ").arg(quoted(def_.work_table), cols.join(QStringLiteral(", ")))
                  + def_.select;
    if (!extra_where.isEmpty())
        sql += QStringLiteral(" WHERE ") + extra_where;
    // The insertion order becomes the rowid order, which later decides between equal keys.
    if (!def_.order_by.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + def_.order_by;
    // The table is laid down and filled in one transaction: a failure leaves the rows it
    // held before.
    QString error;
    {
        // The transaction ends with this block, before the DETACH: SQLite refuses to detach a
        // database that a transaction is still using. Each step below runs only while `error` is
        // empty, so the first failure is the one reported.
        db::transaction tx(work_);
        if (!tx.active())
            error = work_.last_error();
        if (error.isEmpty() && work_.table_exists(def_.work_table))
            if (auto dropped = work_.drop_table(def_.work_table); !dropped)
                error = dropped.error();
        if (error.isEmpty())
            if (auto made = work_.create_table(*def); !made)
                error = made.error();
        if (error.isEmpty())
            if (auto filled = work_.exec(sql, extra_binds); !filled)
                error = filled.error();
        if (error.isEmpty() && !tx.commit())
            error = tx.error();
    }
    // A postal database left attached makes the next attach fail, and that one says so.
    (void)work_.exec(QStringLiteral("DETACH DATABASE qav"));
    // On failure the old rows stand and changed() is not called, so the cached pages still fit
    // them.
    if (!error.isEmpty())
        return failed(work_error(error));
    // The rows are the query's again.
    work_complete_ = true;
    work_failure_.clear();
    changed();
    return 1;
}

// Drops the former sort index and creates one on the new key. On failure the messages are shown
// and the former key stays in force; reading by it works without an index too.
bool qav_list::build_order(const QList<db::sort_part>& key)
{
    const QString index = quoted(db::index_name(def_.work_table, QStringLiteral("sorrend")));
    // People read the lists in Hungarian alphabetical order ("Zala", "Zaláta", "Zalaújlak",
    // "Zalavég"; "Ózd" among the O's): the key text compares by it, in the index, in the
    // order and where a row's place is counted.
    const QString sql = u'(' + db::sort_key_sql(key) + QStringLiteral(") COLLATE ") + QLatin1String(text::hungarian_collation);
    auto made = work_.exec(QStringLiteral("DROP INDEX IF EXISTS ") + index);
    if (made)
        made = work_.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(index, quoted(def_.work_table), sql));
    if (!made) {
        ui::message(QStringLiteral("Nem tudom beállítani a lista sorrendjét.") + u'\n' + work_error(made.error()), ui::msg_warning,
                    problem);
        return false;
    }
    // Taken over only once the index stands. SQLite uses an expression index only where the query
    // repeats the same expression, so the later reads reuse this text instead of composing it
    // again.
    key_ = key;
    key_sql_ = sql;
    // A new key begins ascending, whatever direction the former one had.
    descending_ = false;
    changed();
    return true;
}

bool qav_list::set_order(const QList<QPair<QString, int>>& fields)
{
    // Sorting does not change rowids, so the same number still means the same record afterwards.
    const qint64 keep = current_;
    if (!build_order(key_of(fields)))
        return false;
    current_ = keep;
    return true;
}

// The first row in display order whose field equals the value. 0 stands for no such field, no such
// row or a failed read; rowids that SQLite assigns itself start at 1.
qint64 qav_list::first_in_order(const QString& field, const QVariant& value)
{
    if (field_index(field) < 0)
        return 0;
    const auto row = db::read_value(work_, QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?").arg(quoted(def_.work_table), quoted(field))
                                               + order_sql() + QStringLiteral(" LIMIT 1"),
                                    {value}, 0);
    if (!row) {
        work_unreadable(row.error());
        return 0;
    }
    return row->toLongLong();
}

// The condition goes into the statement as it is, so it has to be finished SQL. A failed read is
// returned to the caller and not told here.
result<QVariantList> qav_list::values_in_order(const QString& field, const QString& condition) const
{
    QVariantList out;
    const outcome read = work_.read(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(quoted(field), quoted(def_.work_table), condition)
                                        + order_sql(),
                                    {}, [&out](const db::row_view& row) { out << row.value(0); });
    if (!read)
        return result<QVariantList>::failure(work_error(read.error()));
    return out;
}

QString qav_list::order_sql(bool reverse) const
{
    // rowid turns along with the key, which makes the reverse an exact mirror. Two rows of equal
    // key with rowids 3 and 8 come as 3, 8 ascending and as 8, 3 descending.
    const bool desc = descending_ != reverse;
    return QStringLiteral(" ORDER BY %1 %2, rowid %2").arg(key_sql_, desc ? QStringLiteral("DESC") : QStringLiteral("ASC"));
}

// For a new set of rows or a new order: the held places are given up too. rows_changed() alone
// keeps them, so rows edited in place do not jump.
void qav_list::changed()
{
    held_.clear();
    held_at_.clear();
    rows_changed();
}

// The pages go first, since their contents may be out of date even when the count stays the same.
void qav_list::rows_changed()
{
    pages_.clear();
    auto q = work_.exec(QStringLiteral("SELECT count(*) FROM ") + quoted(def_.work_table));
    if (!q) {
        // A list whose rows cannot be counted shows none, and hands none back.
        count_ = 0;
        work_failed(work_error(q.error()));
        return;
    }
    count_ = q->next() ? q->value(0).toInt() : 0;
}

QVariantList qav_list::stored_row(const QSqlQuery& q)
{
    QVariantList row;
    // Column 0 of the query is the rowid, so field i is found at i + 1. This counts on `SELECT
    // rowid, *` giving the columns in the structure's order.
    for (int i = 0; i < fields_.size(); ++i)
        row << db::from_stored(fields_[i], q.value(i + 1));
    ++rows_read_;
    return row;
}

// Freezes the present order, so that changing a key field does not move its row until changed() is
// called. A second call keeps the places already held.
void qav_list::hold_order()
{
    if (!held_.empty() || count_ == 0)
        return;
    std::vector<qint64> rows;
    rows.reserve(size_t(count_));
    const outcome read = work_.read(QStringLiteral("SELECT rowid FROM ") + quoted(def_.work_table) + order_sql(), {},
                                    [&rows](const db::row_view& row) { rows.push_back(row.value(0).toLongLong()); });
    // Unread, the rows keep following the order: nothing is shown at a guessed place.
    if (!read) {
        work_unreadable(read.error());
        return;
    }
    // Taken over only after the whole order was read. `held_at_` is the same list turned round,
    // from rowid to place, for position_of().
    held_ = std::move(rows);
    for (size_t i = 0; i < held_.size(); ++i)
        held_at_.insert(held_[i], int(i));
}

bool qav_list::read_held_page(int page, QList<QPair<qint64, QVariantList>>& rows)
{
    const size_t from = size_t(page) * page_size;
    const size_t to = std::min(held_.size(), from + page_size);
    // A page past the end is a page without rows, not a failure.
    if (from >= to)
        return true;
    QVariantList ids;
    QStringList marks;
    for (size_t i = from; i < to; ++i) {
        ids << held_[i];
        marks << QStringLiteral("?");
    }
    // An IN query returns its rows in no promised order, so they are collected by rowid first and
    // then laid out in the held order.
    QHash<qint64, QVariantList> by_rowid;
    auto q = work_.exec(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid IN (%2)").arg(quoted(def_.work_table), marks.join(u',')), ids);
    if (!q) {
        work_failed(work_error(q.error()), false);
        return false;
    }
    while (q->next())
        by_rowid.insert(q->value(0).toLongLong(), stored_row(*q));
    if (q->lastError().isValid()) {
        work_failed(work_error(q->lastError().text()), false);
        return false;
    }
    // A row changed in place is still there: one that is not was never held.
    for (size_t i = from; i < to; ++i)
        rows.append({held_[i], by_rowid.value(held_[i])});
    return true;
}

// Looks in the cached pages first, then reads the page by the held places, and otherwise by the
// sort order. An empty row means that the position is outside the list or could not be read.
QVariantList qav_list::row_at(int pos)
{
    if (pos < 0 || pos >= count_)
        return {};
    const int page = pos / page_size;
    auto it = pages_.find(page);
    if (it == pages_.end() && !held_.empty()) {
        QList<QPair<qint64, QVariantList>> rows;
        if (!read_held_page(page, rows))
            return {};
        it = pages_.insert(page, rows);
    }
    if (it == pages_.end()) {
        QList<QPair<qint64, QVariantList>> rows;
        // Page 2 reads 64 rows after skipping 128. This gives the same rows on each call only
        // because the order ends in rowid and leaves no ties.
        auto q = work_.exec(QStringLiteral("SELECT rowid, * FROM ") + quoted(def_.work_table) + order_sql()
                                + QStringLiteral(" LIMIT ? OFFSET ?"),
                            {page_size, page * page_size});
        if (!q) {
            // Asked while the grid paints: no message here, but nothing is handed back from
            // a list that could not show its rows.
            work_failed(work_error(q.error()), false);
            return {};
        }
        while (q->next())
            rows.append({q->value(0).toLongLong(), stored_row(*q)});
        // A page cut short is not kept as the page.
        if (q->lastError().isValid()) {
            work_failed(work_error(q->lastError().text()), false);
            return {};
        }
        it = pages_.insert(page, rows);
    }
    const int at = pos % page_size;
    // The page can be shorter than the count promised, so the place is tested again.
    return at < it->size() ? it->at(at).second : QVariantList();
}

QVariant qav_list::value_at(int pos, const QString& field)
{
    const int i = field_index(field);
    const QVariantList row = row_at(pos);
    // An unknown field and a row that could not be read both give an invalid value, which converts
    // to 0 or to empty text.
    return i >= 0 && i < row.size() ? row[i] : QVariant();
}

qint64 qav_list::rowid_at(int pos)
{
    if (pos < 0 || pos >= count_)
        return 0;
    // Called for its effect on the cache: it loads the page from which the rowid is taken below.
    row_at(pos);
    const auto& page = pages_[pos / page_size];
    const int at = pos % page_size;
    return at < page.size() ? page[at].first : 0;
}

QString qav_list::key_text(qint64 rowid) const
{
    // The row's key as the sort expression makes it, so it compares like the rows of the list.
    // Empty when the row is gone or cannot be read.
    const auto key = db::read_value(work_, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(key_sql_, quoted(def_.work_table)),
                                    {rowid}, QString());
    if (!key) {
        work_unreadable(key.error());
        return QString();
    }
    return key->toString();
}

// The place of a row counted from 0, or -1 when there is no such row or it cannot be determined.
int qav_list::position_of(qint64 rowid) const
{
    if (rowid <= 0)
        return -1;
    if (!held_.empty()) {
        // The place is held; the row is still asked for, so that a table gone is told.
        const auto there = db::read_first(work_, QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(quoted(def_.work_table)), {rowid});
        if (!there) {
            work_unreadable(there.error());
            return -1;
        }
        // The held place is used even if the row's key has changed since, so it agrees with what
        // row_at() shows.
        return *there ? held_at_.value(rowid, -1) : -1;
    }
    const auto k = db::read_first(work_, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(key_sql_, quoted(def_.work_table)), {rowid});
    if (!k) {
        work_unreadable(k.error());
        return -1;
    }
    if (!*k)
        return -1;
    const QVariant key = (*k)->value(0);
    // The rows before it: those of a smaller key text, then those of the same key text stored
    // before it (each count a range of the order's index).
    const QString before = descending_ ? QStringLiteral(">") : QStringLiteral("<");
    // With the keys A (rowid 5), B (2) and B (7), row 7 has one smaller key and one equal key
    // stored earlier, so its place is 1 + 1 = 2. Descending, both comparisons turn to ">" and the
    // same row comes to 0.
    const auto n = db::read_value(work_, QStringLiteral("SELECT (SELECT count(*) FROM %1 WHERE %2 %3 ?) + "
                                                        "(SELECT count(*) FROM %1 WHERE %2 = ? AND rowid %3 ?)")
                                             .arg(quoted(def_.work_table), key_sql_, before),
                                  {key, key, rowid}, -1);
    if (!n) {
        work_unreadable(n.error());
        return -1;
    }
    return n->toInt();
}

// A position outside the list leaves no current row, since rowid_at() answers 0 for it.
void qav_list::go_to_position(int pos)
{
    current_ = rowid_at(pos);
}

QVariantMap qav_list::current_values()
{
    // The names come from the structure. Without a current row the map is empty, and current_id()
    // is then an invalid value.
    QVariantMap out;
    const int pos = current_position();
    const QVariantList row = row_at(pos);
    for (int i = 0; i < row.size() && i < fields_.size(); ++i)
        out.insert(fields_[i].name, row[i]);
    return out;
}

QVariant qav_list::current_id()
{
    return current_values().value(def_.id_field);
}

QString qav_list::key_captions() const
{
    QStringList out;
    for (const db::sort_part& p : key_) {
        // Stands in for a key field that has no visible column. For a key of postcode and
        // settlement the result reads "Ir.szám+ Település".
        QString caption = QStringLiteral("???");
        for (const qav_list_column& c : def_.columns)
            if (c.visible && c.field.compare(p.field.name, Qt::CaseInsensitive) == 0)
                caption = c.caption;
        out << caption;
    }
    return out.join(QStringLiteral("+ "));
}

// Works out the key after a click on a column and tells any refusal. Some refusals keep the
// present key, which is returned and built again; the others give nothing, and the click ends
// there.
std::optional<QList<db::sort_part>> qav_list::tabla_idx_getkey(bool add, const QString& field)
{
    const auto changed_key = db::sort_key_change(key_, field_def_of(field), add, db::postal_sort_rules());
    if (const auto* r = std::get_if<db::key_refusal>(&changed_key)) {
        ui::message(r->text, r->code, r->title);
        if (!r->keeps_key)
            return std::nullopt;
        return key_;
    }
    return std::get<QList<db::sort_part>>(changed_key);
}

qav_list::click_answer qav_list::header_click(const QString& field, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Other modifier bits, such as the keypad's, are masked out so that they cannot spoil the
    // comparisons below.
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (button == Qt::RightButton && mods == Qt::NoModifier) {
        const qint64 keep = current_;
        // Turning the direction needs no new index, because SQLite can read the same one
        // backwards. The pages and held places do have to be dropped.
        descending_ = !descending_;
        changed();
        current_ = keep;
        return {true, false};
    }
    const bool left = button == Qt::LeftButton;
    if (!(left && (mods == Qt::NoModifier || mods == Qt::ControlModifier))) {
        ui::status(QStringLiteral("Na erre a kombinációra még nem oktatott ki senki!"), 2000,
                   left || button == Qt::RightButton);
        return {};
    }
    // A plain left click starts a new key from this column; with Ctrl the column is passed on as
    // an addition to the present key.
    const auto key = tabla_idx_getkey(mods == Qt::ControlModifier, field);
    if (!key)
        return {};
    const qint64 keep = current_;
    if (!build_order(*key))
        return {};
    // When no row was current, the pointer goes to the last row of the new order.
    current_ = keep > 0 ? keep : rowid_at(count_ - 1);
    return {true, true};
}

void qav_list::search(const QString& typed, bool case_sensitive)
{
    // Trailing blanks do not count, so text of blanks alone is an empty search, which stays on the
    // current row.
    const QString text = text::rtrim(typed);
    const qint64 remembered = current_;
    if (text.isEmpty()) {
        current_ = remembered > 0 ? remembered : rowid_at(count_ - 1);
        return;
    }
    if (key_.isEmpty()) {
        ui::status(QStringLiteral("Nincs beállított rekord sorrend, így nem tudok keresni!"), 2000, true);
        return;
    }
    // The star makes it a search for a beginning: "Zala" is compared as "Zala*" with the whole key
    // text, so it matches only where the key's first field begins that way.
    const db::key_pattern pattern(text + u'*', case_sensitive);
    // The first match in the order; a read that fails is no "not found": the row stays.
    std::optional<qint64> found;
    const outcome read = work_.read(QStringLiteral("SELECT rowid, %1 FROM %2").arg(key_sql_, quoted(def_.work_table)) + order_sql(), {},
                                    [&](const db::row_view& row) {
                                        // Rows arrive in display order and the read runs to its
                                        // end; testing `found` first keeps the first match and
                                        // spares the later comparisons.
                                        if (!found && pattern.matches(row.value(1).toString()))
                                            found = row.value(0).toLongLong();
                                    });
    if (!read) {
        work_unreadable(read.error());
        current_ = remembered;
        return;
    }
    if (found) {
        current_ = *found;
        return;
    }
    // Without a match the pointer stays on the row it had. Only when there was none does it go to
    // the last row, and then without a word.
    if (remembered > 0) {
        ui::status(QStringLiteral("Nem található ilyen kezdetű kifejezés!"), 2000, true);
        current_ = remembered;
    } else {
        current_ = rowid_at(count_ - 1);
    }
}

int qav_list::requery()
{
    // The id is read before the refill, while the old row can still be found. If the record is no
    // longer in the list, the first row becomes current.
    const int r = requery_on(current_id());
    if (r > 0 && current_ == 0)
        current_ = rowid_at(0);
    return r;
}

int qav_list::requery_on(const QVariant& id)
{
    if (const int r = run_query(binds_, def_.where); r < 0)
        return r;
    // The order goes back to the initial key.
    if (!build_order(initial_key()))
        return -21;
    // The refill gave the rows new rowids, so the record is found by its id. No match leaves
    // `current_` at 0, and the answer is still 1.
    const auto row = db::read_value(work_, QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ? ORDER BY rowid LIMIT 1")
                                               .arg(quoted(def_.work_table), quoted(def_.id_field)),
                                    {id}, 0);
    if (!row)
        work_unreadable(row.error());
    current_ = row ? row->toLongLong() : 0;
    return 1;
}

// Brings one record up to date after an edit, in the way the list's definition asks for: not at
// all, by a full refill, or by its row alone. Failures of the row way are -12 for no file, -13 for
// a missing table and -31 for the query.
int qav_list::refresh_by_id(const QVariant& id)
{
    if (def_.refresh == qav_refresh::none)
        return 1;
    if (def_.refresh == qav_refresh::rebuild)
        return requery_on(id);
    const QString file = qav_dbc_file(env_);
    if (!QFileInfo::exists(file)) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!") + u'\n'
                        + not_going_on,
                    ui::msg_warning, problem);
        return -12;
    }
    {
        // Opened only to see that the tables the select reads are there, so that a missing one is
        // named before any work begins.
        auto db = db::database::open(file, db::database::mode::existing);
        for (const QString& t : def_.needed_tables)
            if (!db || !db->table_exists(t)) {
                ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az ") + u'\n'
                                + (def_.missing_tables.isEmpty() ? t + QStringLiteral(".dbf tábla") : def_.missing_tables)
                                + u'\n' + not_going_on,
                            ui::msg_warning, problem);
                return -13;
            }
    }
    // The one record, read into a table of its own and moved into the work table from there.
    const QString fresh = def_.work_table + QStringLiteral("_frissit");
    const db::table_def* def = catalogue_->table(def_.work_table);
    db::table_def fresh_def = *def;
    fresh_def.name = fresh;
    // A table for one record needs no indexes.
    fresh_def.indexes.clear();
    QStringList cols;
    for (const db::field_def& f : def->fields)
        cols << quoted(f.name);
    const QString list = cols.join(QStringLiteral(", "));
    QString sql = QStringLiteral("INSERT INTO %1 (%2) ").arg(quoted(fresh), list) + def_.select + QStringLiteral(" WHERE ");
    // The brackets keep an OR inside the list's condition from escaping the id test: `a OR b` has
    // to become `(a OR b) AND id = ?`.
    if (!def_.where.isEmpty())
        sql += QStringLiteral("(") + def_.where + QStringLiteral(") AND ");
    sql += def_.id_column + QStringLiteral(" = ? LIMIT 1");
    const auto failed = [&](const QString& detail) {
        ui::message(QStringLiteral("Sikertelen leválogatás miatt nem tudom frissíteni a táblázatot!")
                        + (detail.isEmpty() ? QString() : u'\n' + detail),
                    ui::msg_warning, QStringLiteral("Bocsi, de ..."));
        return -31;
    };
    if (auto attached = work_.exec(QStringLiteral("ATTACH DATABASE ? AS qav"), {file}); !attached)
        return failed(attached.error());
    // The row is replaced or added in one transaction: a failure leaves the rows as they were.
    QString error;
    bool found = false;
    qint64 rowid = 0;
    {
        db::transaction tx(work_);
        if (!tx.active())
            error = work_.last_error();
        if (error.isEmpty() && work_.table_exists(fresh))
            if (auto dropped = work_.drop_table(fresh); !dropped)
                error = dropped.error();
        if (error.isEmpty())
            if (auto made = work_.create_table(fresh_def); !made)
                error = made.error();
        QVariantList binds = binds_;
        // The id's placeholder stands last in the statement, so its value follows the list's own
        // binds.
        binds << id;
        if (error.isEmpty())
            if (auto read = work_.exec(sql, binds); !read)
                error = read.error();
        if (error.isEmpty()) {
            // Tells a record that does not exist, or does not meet the list's condition, from a
            // failed read. In that case the work table stays as it is, and only the helper table
            // is dropped.
            auto n = work_.exec(QStringLiteral("SELECT count(*) FROM ") + quoted(fresh));
            if (!n)
                error = n.error();
            else
                found = n->next() && n->value(0).toInt() > 0;
        }
        if (error.isEmpty() && found) {
            auto existing = work_.exec(QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ? ORDER BY rowid LIMIT 1")
                                           .arg(quoted(def_.work_table), quoted(def_.id_field)),
                                       {id});
            if (!existing) {
                error = existing.error();
            } else if (existing->next()) {
                // The row is updated where it stands and keeps its rowid, so places and selections
                // that refer to it by number stay right.
                rowid = existing->value(0).toLongLong();
                QStringList sets;
                // Each column takes its value from the helper table, for example varos = (SELECT
                // varos FROM the helper). That table holds one row, so each subselect gives one
                // value.
                for (const QString& c : cols)
                    sets << QStringLiteral("%1 = (SELECT %1 FROM %2)").arg(c, quoted(fresh));
                if (auto updated = work_.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                                  .arg(quoted(def_.work_table), sets.join(QStringLiteral(", "))),
                                              {rowid});
                    !updated)
                    error = updated.error();
            } else if (auto ins = work_.exec(
                           QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(quoted(def_.work_table), list, quoted(fresh)));
                       !ins) {
                error = ins.error();
            } else if (auto last = work_.exec(QStringLiteral("SELECT last_insert_rowid()")); !last) {
                error = last.error();
            } else {
                // last_insert_rowid belongs to the connection and speaks of its latest insert, so
                // it is asked directly after it.
                rowid = last->next() ? last->value(0).toLongLong() : 0;
            }
        }
        if (error.isEmpty())
            if (auto dropped = work_.drop_table(fresh); !dropped)
                error = dropped.error();
        if (error.isEmpty() && !tx.commit())
            error = tx.error();
    }
    // A postal database left attached makes the next attach fail, and that one says so.
    (void)work_.exec(QStringLiteral("DETACH DATABASE qav"));
    if (!error.isEmpty())
        return failed(work_error(error));
    // Reported without a detail, since no statement failed; the rows and the current row are
    // unchanged.
    if (!found)
        return failed(QString());
    changed();
    // Set after changed(), so the refreshed or added record is the current one in the new count of
    // rows.
    current_ = rowid;
    return 1;
}

// Deletes the record through the list's own hook first and only then takes its row from the work
// table, so a refused delete leaves the display unchanged.
bool qav_list::delete_currentrecord()
{
    if (!worker_.may_modify()) {
        ui::message(QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"),
                    ui::msg_warning, QStringLiteral("Bocsi"));
        return false;
    }
    const int pos = current_position();
    // The row of a header without records stands for no record.
    const bool no_record = def_.whole_record_rows && (pos < 0 || current_id().toInt() < 1);
    if (pos < 0 || no_record) {
        // With whole-record rows a list of one row whose id is below 1 counts as empty, because
        // that row shows just the header. Only an empty list may offer to delete the header
        // itself.
        const bool empty = count_ == 0 || (def_.whole_record_rows && count_ == 1 && value_at(0, def_.id_field).toInt() < 1);
        if (empty && def_.delete_header) {
            header_gone_ = def_.delete_header(*this);
            return header_gone_;
        }
        ui::message(QStringLiteral("Előbb ki kell jelölni a törlendő sort!"), ui::msg_info, QStringLiteral("Info"));
        return false;
    }
    // The hook gets the values while the row is still there. Without a hook, or when it refuses,
    // nothing is removed.
    if (!def_.delete_row || !def_.delete_row(*this, current_values()))
        return false;
    // With whole-record rows several work rows can carry one id and go together; otherwise just
    // the current row goes. The id is read now, before changed() drops the pages.
    auto gone = def_.whole_record_rows
                    ? work_.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(def_.work_table), quoted(def_.id_field)),
                                 {current_id()})
                    : work_.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(def_.work_table)), {current_});
    if (!gone) {
        // The record went; the list is made again from the database rather than show it.
        ui::message(QStringLiteral("A rekordot töröltem, de a(z) %1 munkatáblából nem tudtam kivenni, ezért a listát újra leválogatom.")
                            .arg(def_.work_table)
                        + u'\n' + gone.error(),
                    ui::msg_warning, problem);
        return requery() > 0;
    }
    // `pos` still counts from before the deletion. Of five rows, deleting place 2 puts the former
    // place 3 there, while deleting place 4 leaves nothing at 4 and so no current row.
    changed();
    if (count_ == 0 && def_.header_with_last) {
        // The header goes with its last record. The answer is true whatever the hook says, because
        // the record itself is deleted already.
        header_gone_ = def_.header_with_last(*this);
        current_ = 0;
        return true;
    }
    // The next row takes the deleted one's place; after the last row the pointer is past the end.
    current_ = def_.no_current_after_delete ? 0 : rowid_at(def_.whole_record_rows ? 0 : pos);
    return true;
}

// Gives back what database_open() took, in a form that also fits an opening that stopped halfway:
// the work table, the alias and the registration are each released only if they are there.
void qav_list::closewindow(bool wizard_open)
{
    if (closed_)
        return;
    closed_ = true;
    pages_.clear();
    // A work table left behind is laid down anew by the list's next opening.
    if (work_.is_open() && !def_.work_table.isEmpty() && work_.table_exists(def_.work_table))
        (void)work_.drop_table(def_.work_table);
    if (alias_held_)
        db::alias_registry::instance().close(def_.work_table);
    alias_held_ = false;
    switch (def_.open_way) {
    case qav_open_way::check_and_release:
    case qav_open_way::query_only: break;
    case qav_open_way::reuse_when_open:
        // A selecting window leaves the database open for whoever called it. A browsing one closes
        // it only if no container was remembered at the opening.
        if (mode_ != qav_mode_select && old_dbc_.isEmpty())
            qav_dbc_close(env_);
        break;
    case qav_open_way::registered: {
        const QString file = qav_dbc_file(env_);
        if (registered_) {
            shell::owindbcuse().dbc_close(def_.window_name, file);
            // The window's own registration is taken back first; the database is closed only when
            // no registration for that file remains.
            if (!shell::owindbcuse().database(shell::windbcuse::absolute_path(file)))
                qav_dbc_close(env_);
        }
        break;
    }
    }
    if (mode_ != qav_mode_select || def_.open_way != qav_open_way::reuse_when_open) {
        auto& ws = shell::dbc_workspace::instance();
        // The container may have been closed while the list was open, so it is searched for by
        // path and made current only if it is still there.
        if (shell::dbc_container* c = old_dbc_.isEmpty() ? nullptr : ws.find(old_dbc_))
            ws.set_current(c);
    }
    // The wizard is marked only when it is open, the list's definition asks for it and the window
    // was not merely selecting.
    if (wizard_open && def_.raises_wizard_flag && mode_ != qav_mode_select)
        qav_raise_wizard_refresh();
}

}  // namespace qaltin::postal
