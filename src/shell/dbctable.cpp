#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"
#include "platform/db/field_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlRecord>

#include <sqlite3.h>

namespace qaltin::shell {

namespace {

// The template of the current container in the directory, opened for one check; none when
// there is no template file or it does not open.
std::optional<dbc_template_file> open_template(const dbc_container& c, const QString& template_dir)
{
    const QString path = db::container_path(template_dir, c.name);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    auto t = db::database::open(path, db::database::mode::existing);
    if (!t)
        return std::nullopt;
    return dbc_template_of(*t, c.catalogue);
}

bool alias_open(const QString& alias)
{
    return db::alias_registry::instance().is_open(alias);
}

// A name as the engine compares names (COLLATE NOCASE): A to Z folded, nothing else.
QString engine_folded(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

// Reads the first row of a table, as every reading of it would: false when the table cannot
// be read (missing, damaged, or held by another program beyond the busy time).
bool first_row_reads(const db::database& db, const QString& table)
{
    sqlite3* h = db.handle();
    if (!h)
        return false;
    const QString sql = QStringLiteral("SELECT * FROM ") + db::quote_identifier(table) + QStringLiteral(" LIMIT 1");
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare16_v2(h, sql.utf16(), int(sql.size() * sizeof(char16_t)), &s, nullptr) != SQLITE_OK || !s) {
        sqlite3_finalize(s);
        return false;
    }
    const int stepped = sqlite3_step(s);
    sqlite3_finalize(s);
    return stepped == SQLITE_ROW || stepped == SQLITE_DONE;
}

}  // namespace

dbc_read_lock::dbc_read_lock(const db::database& db) : handle_(db.in_transaction() ? nullptr : db.handle())
{
    if (handle_ && sqlite3_exec(handle_, "BEGIN DEFERRED", nullptr, nullptr, nullptr) != SQLITE_OK)
        handle_ = nullptr;
}

dbc_read_lock::~dbc_read_lock()
{
    // Nothing was written: the connection only leaves the transaction.
    if (handle_ && !sqlite3_get_autocommit(handle_) && sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        (void)sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::optional<dbc_structure> dbc_structure::read(const db::database& db, const dbc_structure* like)
{
    // The tables with their statements, then every table's columns, then the indexes made by
    // a statement (those the engine makes for a key of its own have none): the questions
    // table_exists, columns and tags ask of one table, asked of all of them at once. Beside
    // a file read before, the columns are read only of the tables whose statements differ
    // from that file's: the columns are what the statement declares.
    static const QString tables_part = QStringLiteral("SELECT 0, name, sql, NULL, NULL FROM sqlite_master WHERE type = 'table' ");
    static const QString columns_part = QStringLiteral(
        "UNION ALL SELECT 1, m.name, p.name, p.type, p.pk FROM sqlite_master m, pragma_table_info(m.name) p "
        "WHERE m.type = 'table' ");
    static const QString indexes_part =
        QStringLiteral("UNION ALL SELECT 2, tbl_name, name, NULL, NULL FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
    static const QString whole = tables_part + columns_part + indexes_part;
    static const QString without_columns = tables_part + indexes_part;
    dbc_structure out;
    bool complete = true;
    // A file declares a few types over and over: each is parsed once for this read.
    QHash<QString, db::field_def> declared;
    const auto add_column = [&declared](table& t, const QString& name, const QString& type, bool key) {
        auto known = declared.constFind(type);
        if (known == declared.cend())
            known = declared.insert(type, db::field_from_sql_type(type).value_or(db::field_def{}));
        db::field_def f = *known;
        f.name = name;
        if (key && f.type == db::field_type::integer)
            f.autoinc = true;
        t.columns << f;
        // Where two columns fold to one name, the later one answers, as a search of them
        // all would find it.
        t.by_name.insert(f.name.toCaseFolded(), t.columns.size() - 1);
    };
    // The rows of one table come one after the other: its entry is looked up once for them.
    QString last_name;
    table* last = nullptr;
    const outcome read = db.read(like ? without_columns : whole, {}, [&](const db::row_view& q) {
        const int kind = int(q.integer(0).value_or(-1));
        const QString name = q.value(1).toString();
        if (kind == 0) {
            dbc_structure::table& t = out.tables_[engine_folded(name)];
            t.name = name;
            t.sql = q.value(2).toString();
            last = nullptr;  // the table list may grow: no entry is kept across it
            return;
        }
        if (!last || name != last_name) {
            const auto t = out.tables_.find(engine_folded(name));
            last = t == out.tables_.end() ? nullptr : &t.value();
            last_name = name;
        }
        if (!last) {
            complete = false;  // a column or an index of a table the read did not list
            return;
        }
        if (kind == 1)
            add_column(*last, q.value(2).toString(), q.value(3).toString(), q.integer(4).value_or(0) > 0);
        else
            last->indexes << q.value(2).toString();
    });
    if (!read || !complete)
        return std::nullopt;
    if (like)
        for (table& t : out.tables_) {
            const table* same = like->find(t.name);
            if (same && same->name == t.name && same->sql == t.sql && !t.sql.isEmpty()) {
                t.columns = same->columns;
                t.by_name = same->by_name;
                continue;
            }
            // As the connection reads one table's columns: one that does not read has none.
            t.columns = db.columns(t.name);
            for (qsizetype i = 0; i < t.columns.size(); ++i)
                t.by_name.insert(t.columns.at(i).name.toCaseFolded(), i);
        }
    return out;
}

const dbc_structure::table* dbc_structure::find(const QString& name) const
{
    const auto t = tables_.constFind(engine_folded(name));
    return t == tables_.cend() ? nullptr : &t.value();
}

QStringList dbc_structure::table_names() const
{
    QStringList out;
    for (const table& t : tables_)
        out << t.name;
    return out;
}

db::structure_report dbc_structure::check(const db::table_def& def) const
{
    const table* t = find(def.name);
    if (!t) {
        db::structure_report rep;
        rep.table_missing = true;
        return rep;
    }
    // A tag is an index named after its table and tag.
    const QString prefix = db::index_name(def.name, QString());
    QStringList tags;
    for (const QString& index : t->indexes)
        if (index.startsWith(prefix, Qt::CaseInsensitive))
            tags << index.mid(prefix.size());
    return db::structure_report::of_columns(
        def,
        [&](const QString& name) {
            const auto at = t->by_name.constFind(name.toCaseFolded());
            return at == t->by_name.cend() ? nullptr : &t->columns.at(*at);
        },
        tags);
}

dbc_template_file dbc_template_of(const db::database& tmpl, const db::catalogue& cat)
{
    dbc_template_file f{tmpl, {}, dbc_structure::read(tmpl)};
    QSet<QString> in_file;
    for (const QString& t : f.structure ? f.structure->table_names() : tmpl.tables())
        in_file.insert(t.toLower());
    for (const db::table_def& def : cat.tables())
        if (in_file.contains(def.name.toLower()))
            f.tables << def.name;
    return f;
}

namespace {

// The container's tables in the order of table_list; nullopt when the file's table list
// does not read (another program holds the file locked, or it is damaged).
std::optional<QStringList> listed_tables(const dbc_container& c)
{
    QStringList in_file;
    const outcome read = c.db.read(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"), {},
        [&in_file](const db::row_view& q) { in_file << q.value(0).toString(); });
    if (!read)
        return std::nullopt;
    QStringList out;
    for (const QString& t : c.catalogue.table_names())
        if (in_file.contains(t, Qt::CaseInsensitive))
            out << t;
    for (const QString& t : in_file)
        if (!out.contains(t, Qt::CaseInsensitive))
            out << t;
    return out;
}

}  // namespace

QStringList dbc_container::table_list() const
{
    return listed_tables(*this).value_or(QStringList());
}

dbc_workspace& dbc_workspace::instance()
{
    static dbc_workspace w;
    return w;
}

dbc_container& dbc_workspace::open(const QString& name, const db::database& db, const db::catalogue& cat)
{
    if (dbc_container* c = find(db.path())) {
        current_ = c->path;
        return *c;
    }
    containers_.push_back(dbc_container{name, db.path(), db, cat, {}});
    current_ = db.path();
    return containers_.back();
}

dbc_container* dbc_workspace::current()
{
    return find(current_);
}

dbc_container* dbc_workspace::find(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    for (auto& c : containers_)
        if (c.path == path)
            return c.db.is_open() ? &c : nullptr;
    return nullptr;
}

dbc_container* dbc_workspace::find_named(const QString& name)
{
    const auto named = [&name](const dbc_container& c) {
        return c.db.is_open() && QFileInfo(c.path).fileName().contains(name, Qt::CaseInsensitive);
    };
    if (dbc_container* cur = current(); cur && named(*cur))
        return cur;
    for (auto& c : containers_)
        if (named(c))
            return &c;
    return nullptr;
}

void dbc_workspace::set_current(const dbc_container* c)
{
    current_ = c ? c->path : QString();
}

void dbc_workspace::close(const QString& given)
{
    // A copy: the caller may hand in the path of the very container this erases.
    const QString path = given;
    for (auto it = containers_.begin(); it != containers_.end(); ++it) {
        if (it->path != path)
            continue;
        for (auto a = it->aliases.cbegin(); a != it->aliases.cend(); ++a)
            db::alias_registry::instance().close(a.key());
        containers_.erase(it);
        break;
    }
    if (current_ == path)
        current_.clear();
}

void dbc_workspace::close_all()
{
    while (!containers_.empty()) {
        const QString path = containers_.front().path;  // a copy: close() erases the element
        close(path);
    }
}

std::pair<dbc_container*, QString> dbc_workspace::alias_owner(const QString& alias)
{
    const QString key = alias.toLower();
    for (auto& c : containers_)
        if (auto it = c.aliases.constFind(key); it != c.aliases.cend() && c.db.is_open())
            return {&c, it.value()};
    return {nullptr, QString()};
}

std::optional<db::database> dbc_database(const QString& name)
{
    if (dbc_container* c = dbc_workspace::instance().find_named(name))
        return c->db;
    return std::nullopt;
}

bool dbctable_close(const QString& prefix)
{
    dbc_container* c = dbc_workspace::instance().current();
    if (!c)
        return true;
    for (const QString& table : c->table_list()) {
        const QString alias = (prefix + table).toLower();
        if (c->aliases.remove(alias) > 0)
            db::alias_registry::instance().close(alias);
    }
    return true;
}

bool dbctable_chkexist(const QString& data_dir, const QString& template_dir)
{
    Q_UNUSED(data_dir);  // the current container is the file of the data directory
    dbc_container* c = dbc_workspace::instance().current();
    if (!c)
        return false;
    const auto tmpl = open_template(*c, template_dir);
    return !tmpl || dbctable_chkexist(*tmpl);  // without a template nothing could be supplied
}

bool dbctable_chkexist(const dbc_template_file& tmpl)
{
    dbc_container* c = dbc_workspace::instance().current();
    if (!c)
        return false;
    // The file's structure as it is now, read once for all its tables; the columns of a
    // table declared as the template declares it are the template's.
    const std::optional<dbc_structure> now = dbc_structure::read(c->db, tmpl.structure ? &*tmpl.structure : nullptr);
    for (const QString& table : tmpl.tables) {
        const db::table_def* def = c->def(table);
        if (!def)
            continue;
        const db::structure_report rep = now ? now->check(*def) : c->db.check_table(*def);
        if (rep.table_missing || !rep.missing_fields.isEmpty() || !rep.missing_tags.isEmpty())
            return false;
    }
    return true;
}

bool dbctable_creatfromminta(const QString& data_dir, const QString& template_dir, QString* error)
{
    Q_UNUSED(data_dir);
    dbc_container* c = dbc_workspace::instance().current();
    const auto tmpl = c ? open_template(*c, template_dir) : std::nullopt;
    if (c && !tmpl) {
        if (error)
            *error = QStringLiteral("A minta adatbázis nem nyitható meg.");
        return false;
    }
    return dbctable_creatfromminta(tmpl ? *tmpl : dbc_template_file{}, error);
}

bool dbctable_creatfromminta(const dbc_template_file& tmpl, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    dbc_container* c = dbc_workspace::instance().current();
    if (!c)
        return fail(QStringLiteral("Nincs megnyitott adatbázis."));
    if (!tmpl.db.is_open())
        return fail(QStringLiteral("A minta adatbázis nem nyitható meg."));
    db::transaction tx(c->db);
    if (!tx.active())
        return fail(QStringLiteral("Az adatbázis nem zárolható a javításhoz."));
    for (const QString& table : tmpl.tables) {
        const db::table_def* def = c->def(table);
        if (!def)
            continue;
        if (c->db.table_exists(def->name)) {
            if (auto r = c->db.repair_table(*def); !r)
                return fail(r.error());
            continue;
        }
        if (auto r = c->db.create_table(*def); !r)
            return fail(r.error());
        const outcome copied = dbctable_each_row(tmpl.db, def->name, [&](const QVariantMap& row) {
            QVariantMap values;
            for (const auto& f : def->fields)
                if (row.contains(f.name.toLower()))
                    values.insert(f.name, row.value(f.name.toLower()));
            auto ins = c->db.insert(*def, values);
            return ins ? outcome() : outcome::failure(ins.error());
        });
        if (!copied)
            return fail(copied.error());
    }
    if (!tx.commit())
        return fail(c->db.last_error());
    return true;
}

bool dbctable_useshared(const QString& data_dir, const QString& prefix)
{
    Q_UNUSED(data_dir);
    dbc_container* c = dbc_workspace::instance().current();
    if (!c)
        return false;
    const dbc_read_lock lock(c->db);
    // A file whose table list does not read has no table that could be opened.
    const std::optional<QStringList> tables = listed_tables(*c);
    if (!tables)
        return false;
    for (const QString& table : *tables) {
        const QString alias = (prefix + table).toLower();
        if (alias_open(alias))
            continue;
        // Reading the table is what tells a damaged one.
        if (!first_row_reads(c->db, table))
            return false;
        db::alias_registry::instance().open(alias);
        c->aliases.insert(alias, table);
    }
    return true;
}

bool dbctable_relationoff(const QString& prefix)
{
    dbc_container* c = dbc_workspace::instance().current();
    if (!c)
        return false;
    bool all = true;
    for (const QString& table : c->table_list())
        all = alias_open(prefix + table) && all;
    return all;
}

outcome dbctable_each_row(const db::database& db, const QString& table,
                          const std::function<outcome(const QVariantMap&)>& fn)
{
    const QList<db::field_def> cols = db.columns(table);
    auto q = db.exec(QStringLiteral("SELECT * FROM ") + db::quote_identifier(table) + QStringLiteral(" ORDER BY rowid"));
    if (!q)
        return outcome::failure(q.error());
    while (q->next()) {
        const QSqlRecord rec = q->record();
        QVariantMap row;
        for (int i = 0; i < rec.count(); ++i) {
            const QString name = rec.fieldName(i).toLower();
            QVariant v = rec.value(i);
            for (const auto& col : cols)
                if (col.name.compare(name, Qt::CaseInsensitive) == 0) {
                    // A column not made from a catalogue keeps its stored value.
                    if (!(col.type == db::field_type::character && col.width == 0))
                        v = db::from_stored(col, v);
                    break;
                }
            row.insert(name, v);
        }
        if (auto r = fn(row); !r)
            return r;
    }
    return {};
}

}  // namespace qaltin::shell
