#include "shell/qev_lifecycle.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"
#include "platform/dbf/container.h"
#include "platform/file_sync.h"
#include "platform/message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace qaltin::shell {

namespace {

const QString title_warning = QStringLiteral("Figyelem");

void warn(const QString& text)
{
    ui::message(text, ui::msg_warning, title_warning);
}

// The database files this run has opened, by absolute path. One of them that is gone at a
// later opening was taken away while the program ran (deleted, or its disk went): an empty
// copy of the template in its place would hide that, and every list and sheet would then
// say there is nothing in it.
QSet<QString>& opened_this_run()
{
    static QSet<QString> files;
    return files;
}

QString unique_name()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
}

QString with_backslash(const QString& dir)
{
    return dir.endsWith(u'\\') || dir.endsWith(u'/') ? dir : dir + u'\\';
}

bool alias_open(const QString& alias)
{
    return db::alias_registry::instance().is_open(alias);
}

// Replaces `to` by `from` in one step: a reader sees the old file or the new one, never a mix.
// The directory is flushed after the rename, so that the new name outlives a power cut; when
// that fails the file is in place all the same, and the warning says so.
bool replace_file(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), ec);
    if (ec)
        return false;
    if (const outcome synced = platform::sync_directory_of(to); !synced)
        warn(QStringLiteral("A(z) %1 fájl a helyére került, de a könyvtára nem írható ki a lemezre:")
                 .arg(QDir::toNativeSeparators(to))
             + str_crlf + synced.error());
    return true;
}

// Copies a file beside its target first and renames it into place once the copy is on the
// disk, so a stopped copy or a power cut never leaves a half file under the real name.
bool copy_file(const QString& from, const QString& to)
{
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part))
        return false;
    if (QFileInfo(part).size() != QFileInfo(from).size() || !platform::sync_file(part) || !replace_file(part, to)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

// The rows of a template table: "TABLE.csv" of the family's row folder, fields separated by
// semicolons, the first line naming them.
outcome load_template_rows(const db::database& db, const db::table_def& def, const QString& folder)
{
    QFile f(folder + u'/' + def.name + QStringLiteral(".csv"));
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return outcome::failure(QStringLiteral("A minta sorai nem olvashatók: %1").arg(f.fileName()));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    const QStringList names = lines.first().trimmed().split(u';');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].trimmed().split(u';');
        QVariantMap values;
        for (qsizetype k = 0; k < names.size() && k < cells.size(); ++k)
            values.insert(names[k], cells[k]);
        if (auto r = db.insert(def, values); !r)
            return outcome::failure(r.error());
    }
    return {};
}

outcome build_template(const dbc_family& family, const db::catalogue& cat, const QString& path)
{
    const QString part = path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    QFile::remove(part);
    {
        auto db = db::database::open(part);
        if (!db)
            return outcome::failure(db.error());
        db::transaction tx(*db);
        for (const auto& def : cat.tables()) {
            if (auto r = db->create_table(def); !r)
                return r;
            if (auto r = load_template_rows(*db, def, family.rows); !r)
                return r;
        }
        if (!tx.commit())
            return outcome::failure(db->last_error());
    }
    if (!replace_file(part, path)) {
        QFile::remove(part);
        return outcome::failure(QStringLiteral("A minta adatbázis nem írható: %1").arg(QDir::toNativeSeparators(path)));
    }
    return {};
}

struct stored_version {
    bool table = false;  // the version table exists
    bool text = false;   // it has the version field and a row whose value is a text
    QString value;       // trimmed; "0" when not a text
};

stored_version read_version(const dbc_family& family, const db::database& db)
{
    stored_version v;
    v.value = QStringLiteral("0");
    v.table = db.table_exists(family.version_table);
    if (!v.table)
        return v;
    for (const auto& col : db.columns(family.version_table)) {
        if (col.name.compare(family.version_field, Qt::CaseInsensitive) != 0)
            continue;
        if (col.type != db::field_type::character && col.type != db::field_type::memo)
            return v;
        auto q = db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
                             .arg(db::quote_identifier(col.name), db::quote_identifier(family.version_table)));
        if (q && q->next() && !q->value(0).isNull() && q->value(0).typeId() == QMetaType::QString) {
            v.text = true;
            v.value = q->value(0).toString().trimmed();
        }
    }
    return v;
}

// The version the shipped template rows stamp: the version field of the first row of the
// version table's rows; empty when the rows name none.
QString shipped_version(const dbc_family& family)
{
    QFile f(family.rows + u'/' + family.version_table + QStringLiteral(".csv"));
    if (family.rows.isEmpty() || !f.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return QString();
    const qsizetype at = lines.first().trimmed().split(u';').indexOf(family.version_field);
    const QStringList cells = lines.at(1).trimmed().split(u';');
    return at >= 0 && at < cells.size() ? cells.at(at).trimmed() : QString();
}

// The template as one opening checks it: its connection, held for that opening only, and the
// tables of the catalogue it holds. `kept`: the template is the one an earlier opening checked
// (below), its tables and structure as that check read them; its connection is then opened
// only where its rows are wanted.
struct open_template {
    QString path;  // empty: the template could not be had
    dbc_template_file file;  // its connection is closed when the file did not open as a database
    bool kept = false;
    bool usable() const { return file.db.is_open() || kept; }
};

// What the last check of a template found, for the openings after it (of this thread, as its
// connections are): the file's bytes as they were then, its tables and its structure. Each
// later opening reads the file's bytes again (one plain read of a few hundred kilobytes):
// the same bytes hold the same tables, structure and version, so opening the file and reading
// its structure again (half of the registry's opening) would answer the same.
// Other bytes, a journal beside the file (the engine would roll it back on opening), another
// shipped version or a catalogue not compiled in, and the file is opened and checked afresh.
// No connection is kept: every connection to the registry's files goes as the registry closes.
struct checked_template {
    QString path;
    QString schema;   // the compiled-in catalogue it was checked against
    QString shipped;  // the version the shipped rows stamp, which the check compared
    QByteArray bytes;
    QStringList tables;
    std::optional<dbc_structure> structure;
};

thread_local std::optional<checked_template> last_checked_template;

// The file's bytes when it can be taken as it lies: no journal beside it; empty otherwise.
QByteArray template_bytes(const QString& path)
{
    for (const char* beside : {"-journal", "-wal"})
        if (QFileInfo::exists(path + QString::fromLatin1(beside)))
            return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A template laid down by an earlier program carries an older structure and older reference
// rows: a template whose version is not the one the program ships is built again, so that a
// new database and an upgrade start from today's: its version, and the fields of the
// catalogue's tables it holds. Without the catalogue only the version is compared.
bool template_outdated(const dbc_family& family, const db::catalogue* cat, const dbc_template_file& file)
{
    const db::database& tmpl = file.db;
    const QString shipped = shipped_version(family);
    if (shipped.isEmpty())
        return false;
    // A template without its version table is not told apart from a damaged one here: the
    // open answers it at its version stage.
    const stored_version v = read_version(family, tmpl);
    if (v.table && v.value != shipped)
        return true;
    // A template laid down before a table of the catalogue gained a field is laid down again,
    // so that the databases opened against it gain the field too (their rows carried).
    for (const QString& name : file.tables) {
        const db::table_def& def = *cat->table(name);
        if (file.structure && file.structure->find(name)) {
            if (!file.structure->check(def).missing_fields.isEmpty())
                return true;
            continue;
        }
        const QList<db::field_def> have = tmpl.columns(name);
        for (const db::field_def& f : def.fields)
            if (std::none_of(have.cbegin(), have.cend(),
                             [&f](const db::field_def& c) { return c.name.compare(f.name, Qt::CaseInsensitive) == 0; }))
                return true;
    }
    return false;
}

// Opens the template, laying it down again from the catalogue when it is missing or outdated.
// A template that exists but cannot be read is answered where it is used: its path comes
// back, unread. Without the catalogue a template is only taken as it is, never built.
open_template current_template(const dbc_family& family, const db::catalogue* cat, const radiokornyezet& env)
{
    const QString dir = env.dir_path(env.*family.refdir);
    const QString path = db::container_path(dir, family.name);
    const auto opened = [&]() -> open_template {
        auto db = db::database::open(path, db::database::mode::existing);
        if (!db)
            return {path, {}};
        return {path, cat ? dbc_template_of(*db, *cat) : dbc_template_file{*db, {}, std::nullopt}};
    };
    const bool keepable = cat && family.schema.startsWith(u':');
    const QString shipped = keepable ? shipped_version(family) : QString();
    if (keepable && last_checked_template && last_checked_template->path == path && last_checked_template->schema == family.schema
        && last_checked_template->shipped == shipped) {
        const QByteArray now = template_bytes(path);
        if (!now.isEmpty() && now == last_checked_template->bytes)
            return {path, dbc_template_file{{}, last_checked_template->tables, last_checked_template->structure}, true};
    }
    last_checked_template.reset();
    if (QFileInfo::exists(path)) {
        open_template t = opened();
        if (!t.file.db.is_open())
            return t;
        if (!template_outdated(family, cat, t.file)) {
            if (keepable)
                if (QByteArray bytes = template_bytes(path); !bytes.isEmpty())
                    last_checked_template =
                        checked_template{path, family.schema, shipped, std::move(bytes), t.file.tables, t.file.structure};
            return t;
        }
        // The connection goes before the file is replaced, so that the one opened after it
        // reads the new file.
    }
    if (!cat || dir.isEmpty() || !QDir().mkpath(dir) || !build_template(family, *cat, path)) {
        // Not laid down again: an outdated template that is still there serves the checks of
        // a database that exists, never as the start of a new one.
        open_template left = QFileInfo::exists(path) ? opened() : open_template{};
        left.path.clear();
        return left;
    }
    return opened();
}

QString needed_version(const dbc_family& family, const radiokornyezet& env)
{
    return (env.*family.version).trimmed();
}

bool integrity_ok(const db::database& db)
{
    auto q = db.exec(QStringLiteral("PRAGMA integrity_check"));
    return q && q->next() && q->value(0).toString() == u"ok";
}

// Closes a container and tells whether its file is free afterwards (no other part of the
// program still holds a connection to it).
bool close_and_release(const QString& path)
{
    const int before = db::database::open_connection_count();
    const bool registered = dbc_workspace::instance().find(path) != nullptr;
    dbc_workspace::instance().close(path);
    return !registered || db::database::open_connection_count() == before - 1;
}

// The old database is read through the open container, so the source itself holds no
// connection that would keep the file from being replaced.
class sqlite_old_source : public dbc_old_source {
public:
    sqlite_old_source(QString path, QString prefix) : path_(std::move(path)), prefix_(std::move(prefix)) {}
    bool has_table(const QString& table) const override
    {
        const dbc_container* c = dbc_workspace::instance().find(path_);
        return c && alias_open(prefix_ + table) && c->db.table_exists(table);
    }
    outcome each_row(const QString& table, const std::function<outcome(const QVariantMap&)>& fn) const override
    {
        const dbc_container* c = dbc_workspace::instance().find(path_);
        if (!c)
            return outcome::failure(QStringLiteral("A régi adatbázis nincs megnyitva."));
        return dbctable_each_row(c->db, table, fn);
    }

private:
    QString path_;
    QString prefix_;
};

// A container of an earlier version of the program, kept in xBase files: read through the
// codec, never written.
class dbf_old_source : public dbc_old_source {
public:
    explicit dbf_old_source(dbf::container c) : c_(std::move(c)) {}
    bool has_table(const QString& table) const override
    {
        const dbf::container_table* t = c_.table(table);
        return t && QFileInfo::exists(t->path);
    }
    outcome each_row(const QString& table, const std::function<outcome(const QVariantMap&)>& fn) const override
    {
        auto r = c_.open_table(table);
        if (!r)
            return outcome::failure(r.error());
        const dbf::reader& t = **r;
        // A table of a container keeps its long field names in the container; the table file
        // holds them cut to ten characters.
        const dbf::container_table* listed = c_.table(table);
        QStringList names;
        for (qsizetype k = 0; k < t.fields().size(); ++k)
            names << (listed && listed->fields.size() == t.fields().size() ? listed->fields[k].name
                                                                            : t.fields()[k].def.name)
                         .toLower();
        for (quint32 i = 0; i < t.record_count(); ++i) {
            auto rec = t.read(i);
            if (!rec)
                return outcome::failure(rec.error());
            if (rec->deleted)
                continue;
            QVariantMap row;
            for (qsizetype k = 0; k < t.fields().size() && k < rec->values.size(); ++k)
                row.insert(names[k], rec->values[k]);
            if (auto ok = fn(row); !ok)
                return ok;
        }
        return {};
    }

private:
    dbf::container c_;
};

// The structure version recorded in an old source's version table; "0" when there is none,
// the error when the table is there but cannot be read (an upgrade from a guessed version
// would convert the tables wrongly).
result<QString> old_source_version(const dbc_family& family, const dbc_old_source& old)
{
    QString version = QStringLiteral("0");
    if (!old.has_table(family.version_table))
        return version;
    bool first = true;
    const outcome read = old.each_row(family.version_table, [&](const QVariantMap& row) {
        const QVariant v = row.value(family.version_field.toLower());
        if (first && v.typeId() == QMetaType::QString)
            version = v.toString().trimmed();
        first = false;
        return outcome();
    });
    if (!read)
        return result<QString>::failure(
            QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(family.version_table, read.error()));
    return version;
}

QString or_default(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

QString upgrade_question(const dbc_family& family)
{
    if (!family.texts.question.isEmpty())
        return family.texts.question;
    return QStringLiteral("A program jelenlegi verziója már újabb adatbázisra épül, mint a kijelölt könyvtárban szereplő.")
           + str_crlf + QStringLiteral("Kívánod frissíteni most?") + str_crlf
           + QStringLiteral("Yes- Igen frissíteni szeretnéd.") + str_crlf
           + QStringLiteral("Nem- Nem akarod frissíteni, inkább nem folytatod a megkezdett műveletet.");
}

void declined_message(const dbc_family& family)
{
    if (!family.texts.declined.isEmpty())
        return warn(family.texts.declined);
    warn(QStringLiteral("Kívánságodra nem konvertáltam át az adatbázist, de így a program sem tud működni megfelelően!")
         + str_crlf + QStringLiteral("Javaslom végezd el a számodra szükséges műveleteket (pl. mentés)") + str_crlf
         + family.declined_last_line);
}

// Converting down would drop the data of the newer fields.
void refuse_newer(const QString& stored, const QString& needed)
{
    warn(QStringLiteral("A kijelölt könyvtárban szereplő adatbázis (%1 verzió) újabb, mint amit a program ismer (%2 verzió)!")
             .arg(stored, needed)
         + str_crlf + QStringLiteral("Régebbi szerkezetre nem alakítom vissza, mert az újabb mezők adatai elvesznének.")
         + str_crlf + QStringLiteral("Kérem használja a program újabb változatát!"));
}

bool ask_upgrade(const dbc_family& family)
{
    return ui::message(upgrade_question(family), ui::msg_question, title_warning, family.question_timeout_ms) == ui::id_yes;
}

// Fresh copy, conversion, backup, replacement and reopening. `old_path` is the open old
// container (empty for a legacy container, which is only read).
int upgrade(const dbc_family& family, const radiokornyezet& env, const QString& prefix, const QString& old_path,
            const dbc_old_source& old, const QString& old_version)
{
    const int fail = -family.code_version;
    const QString data_dir = env.dir_path(env.*family.datadir);

    radiokornyezet new_env = env;
    new_env.*family.datadir = with_backslash(env.*family.datadir) + QStringLiteral("new") + unique_name() + u'\\';
    const QString new_prefix = QStringLiteral("new_") + prefix;
    const QString new_dir = new_env.dir_path(new_env.*family.datadir);
    const QString new_file = dbc_file(family, new_env);

    if (dbc_open(family, new_env, new_prefix) <= 0) {
        dbc_workspace::instance().set_current(dbc_workspace::instance().find(old_path));
        return fail;  // the old database stays open as it was
    }

    const int converted = dbc_convert(family, new_env, new_prefix, old, old_version);
    if (converted <= 0) {
        dbc_workspace::instance().close(new_file);
        if (!old_path.isEmpty())
            dbc_workspace::instance().close(old_path);
        return fail;
    }

    ui::status(QStringLiteral("Adatbázis lezárások, biztonsági mentések ...."), 0);
    const bool old_free = old_path.isEmpty() || close_and_release(old_path);
    const bool new_free = close_and_release(new_file);
    if (!old_free || !new_free) {
        ui::clear_status();
        warn(QStringLiteral("Az adatbázist a program egy másik része még használja, ezért nem cserélhető le az "
                            "új szerkezetűre.") + str_crlf
             + QStringLiteral("A régi adatbázis változatlan maradt; zárja be a többi ablakot, és próbálja újra!"));
        return fail;
    }

    // The backup: every file of the data directory (subdirectories stay where they are).
    const QString bak_dir = QDir(data_dir).filePath(QStringLiteral("bak_") + unique_name());
    bool backed_up = QDir().mkpath(bak_dir);
    const QFileInfoList files = QDir(data_dir).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& fi : files)
        backed_up = backed_up && copy_file(fi.absoluteFilePath(), QDir(bak_dir).filePath(fi.fileName()));
    if (!backed_up) {
        ui::clear_status();
        warn(QStringLiteral("Nem tudtam biztonsági másolatot készíteni az adatbázisról, ezért nem cseréltem le!")
             + str_crlf + QStringLiteral("A régi adatbázis változatlan maradt."));
        return fail;
    }

    // The new file replaces the old one in one step; the fresh copy's other files follow.
    const QString live = dbc_file(family, env);
    if (!replace_file(new_file, live)) {
        ui::clear_status();
        warn(QStringLiteral("Nem tudtam az új szerkezetű adatbázist a régi helyére tenni!") + str_crlf
             + QStringLiteral("A régi adatbázis változatlan maradt."));
        return fail;
    }
    for (const QFileInfo& fi : QDir(new_dir).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString target = QDir(data_dir).filePath(fi.fileName());
        if (fi.fileName().endsWith(QStringLiteral("-journal")))
            continue;
        copy_file(fi.absoluteFilePath(), target);
    }
    QDir(new_dir).removeRecursively();

    const int reopened = dbc_open(family, env, prefix);
    ui::clear_status();
    return reopened;
}

// Opens (or finds) the container of the file and makes it current.
// nullptr with the reason in `why` and its fault when the file does not open as a database.
dbc_container* open_container(const dbc_family& family, const db::catalogue& cat, const QString& file, QString& why,
                              db::file_fault& fault)
{
    auto db = db::database::open(file, db::database::mode::existing, &fault);
    if (!db) {
        why = db.error();
        return nullptr;
    }
    return &dbc_workspace::instance().open(family.name, *db, cat);
}

outcome renumber(const db::database& db, const dbc_reference& ref, const QHash<qint64, qint64>& keys)
{
    if (!db.table_exists(ref.table) || !db.has_column(ref.table, ref.field))
        return {};
    auto q = db.exec(QStringLiteral("SELECT rowid, %1 FROM %2").arg(db::quote_identifier(ref.field), db::quote_identifier(ref.table)));
    if (!q)
        return outcome::failure(q.error());
    QList<QPair<qint64, qint64>> changes;
    while (q->next()) {
        const qint64 value = q->value(1).toLongLong();
        if (ref.positive_only && value <= 0)
            continue;
        const qint64 renumbered = keys.value(value, 0);
        if (renumbered != value || q->value(1).isNull())
            changes.append({q->value(0).toLongLong(), renumbered});
    }
    QSqlQuery up(db.sql());
    up.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(db::quote_identifier(ref.table), db::quote_identifier(ref.field)));
    for (const auto& [rowid, value] : changes) {
        up.addBindValue(value);
        up.addBindValue(rowid);
        if (!up.exec())
            return outcome::failure(QStringLiteral("A(z) %1 tábla %2 mezője nem számozható át.").arg(ref.table, ref.field));
    }
    return {};
}

const db::table_def& konvxref_def()
{
    static const db::table_def def = [] {
        auto cat = db::catalogue::parse(QStringLiteral("table konvxref\n tablanev C 30\n oldvalue I\n newvalue I\n"
                                                       " tag tablaold tablanev, oldvalue\n"));
        return *cat->table(QStringLiteral("konvxref"));
    }();
    return def;
}

}  // namespace

dbc_family dbc_family_named(const QString& name, QString radiokornyezet::*datadir, QString radiokornyezet::*refdir,
                            QString radiokornyezet::*version, const QString& version_table, const QString& version_field, int codes)
{
    dbc_family f;
    f.name = name;
    f.schema = QStringLiteral(":/refdata/schema/") + name + QStringLiteral(".schema");
    f.rows = QStringLiteral(":/refdata/") + name;
    f.datadir = datadir;
    f.refdir = refdir;
    f.version = version;
    f.version_table = version_table;
    f.version_field = version_field;
    f.code_create = codes + 1;
    f.code_repair = codes + 2;
    f.code_tables = codes + 3;
    f.code_version_table = codes + 4;
    f.code_version = codes + 5;
    f.success = codes + 5;
    return f;
}

int compare_versions(const QString& a, const QString& b)
{
    const QStringList pa = a.trimmed().split(u'.');
    const QStringList pb = b.trimmed().split(u'.');
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const QString x = i < pa.size() ? pa[i] : QString();
        const QString y = i < pb.size() ? pb[i] : QString();
        bool nx = false, ny = false;
        const qlonglong vx = x.toLongLong(&nx), vy = y.toLongLong(&ny);
        int c;
        if (nx && ny)
            c = vx < vy ? -1 : (vx > vy ? 1 : 0);
        else
            c = QString::compare(x, y);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

QString dbc_file(const dbc_family& family, const radiokornyezet& env)
{
    return db::container_path(env.dir_path(env.*family.datadir), family.name);
}

result<db::catalogue> dbc_catalogue(const dbc_family& family)
{
    // A catalogue compiled into the program cannot change while it runs: it is parsed once
    // (for each thread, as its tables keep the places of the names asked of them). One read
    // from a file is read at every call.
    if (!family.schema.startsWith(u':'))
        return db::catalogue::load(family.schema);
    thread_local QHash<QString, db::catalogue> parsed;
    if (const auto found = parsed.constFind(family.schema); found != parsed.cend())
        return *found;
    auto loaded = db::catalogue::load(family.schema);
    if (loaded)
        parsed.insert(family.schema, *loaded);
    return loaded;
}

QString dbc_template(const dbc_family& family, const radiokornyezet& env)
{
    const auto cat = dbc_catalogue(family);
    return current_template(family, cat ? &*cat : nullptr, env).path;
}

int dbc_open(const dbc_family& family, const radiokornyezet& env, const QString& prefix)
{
    auto cat = dbc_catalogue(family);
    if (!cat) {
        warn(cat.error());
        return -family.code_create;
    }
    const QString data_dir = env.dir_path(env.*family.datadir);
    const QString file = dbc_file(family, env);
    const auto gone = [&] {
        if (QFileInfo::exists(file) || !opened_this_run().contains(QFileInfo(file).absoluteFilePath()))
            return false;
        warn(QStringLiteral("Az adatbázis fájl eltűnt, amióta a program megnyitotta: %1").arg(QDir::toNativeSeparators(file))
             + str_crlf + QStringLiteral("Üres adatbázist nem hozok létre a helyén. Tegye vissza a fájlt (például a mentésből), majd próbálja újra."));
        return true;
    };
    // Still open, the file may have gone from its directory all the same: what is written
    // through the open connection then goes nowhere.
    if (family.code_already_open)
        if (dbc_container* open = dbc_workspace::instance().find(QFileInfo(file).absoluteFilePath())) {
            if (gone())
                return -family.code_create;
            // Another file laid down under the name: the connection still holds the old one.
            if (const outcome same = open->db.same_file(); !same) {
                warn(same.error() + str_crlf
                     + QStringLiteral("A régi fájlon nem dolgozom tovább. Zárja be az adatbázist használó ablakokat, majd nyissa meg újra."));
                return -family.code_create;
            }
            dbc_workspace::instance().set_current(open);
            return family.code_already_open;
        }

    // A container of an earlier version in xBase files and none of ours: upgraded into a
    // fresh database after the same question; the old files stay as they are (and in the backup).
    const QString legacy = QDir(data_dir).filePath(family.name + QStringLiteral(".dbc"));
    if (!QFileInfo::exists(file) && QFileInfo::exists(legacy)) {
        auto c = dbf::container::open(legacy);
        if (!c) {
            warn(c.error());
            return -family.code_repair;
        }
        const dbf_old_source old(std::move(*c));
        const result<QString> read = old_source_version(family, old);
        if (!read) {
            warn(read.error());
            return -family.code_repair;
        }
        const QString& version = *read;
        if (compare_versions(version, needed_version(family, env)) > 0) {
            refuse_newer(version, needed_version(family, env));
            return -family.code_version;
        }
        if (!ask_upgrade(family)) {
            declined_message(family);
            return -family.code_version;
        }
        return upgrade(family, env, prefix, QString(), old, version);
    }

    // The template, checked once for this opening and held while the file is made or repaired
    // from it; let go before the tables open, so that an upgrade opens it afresh.
    std::optional<open_template> tmpl;
    const auto the_template = [&]() -> const open_template& {
        if (!tmpl)
            tmpl = current_template(family, &*cat, env);
        return *tmpl;
    };

    // Create: at the first start, not where the file of an earlier opening has gone.
    if (gone())
        return -family.code_create;
    if (!QFileInfo::exists(file)) {
        if (data_dir.isEmpty() || !QDir().mkpath(data_dir)) {
            warn(QStringLiteral("Nem tudtam létrehozni az adatbázist tartalmazó könyvtárat!") + str_crlf
                 + QStringLiteral("Kérem ellenőrizze, hogy jól adta-e meg az útvonalat vagy nem system könyvtárat adott-e meg!"));
            return -family.code_create;
        }
        if (the_template().path.isEmpty()) {
            ui::message(or_default(family.texts.template_missing,
                                   QStringLiteral("Nincs a referencia könyvtárban a kiinduló") + str_crlf
                                       + QStringLiteral("minta adatbázis, ezért nem lehet tudok indulni!")),
                        ui::mb_ok, QStringLiteral("Hiba"), 15000);
            return -family.code_create;
        }
        if (!copy_file(the_template().path, file)) {
            warn(QStringLiteral("Nem tudtam átmásolni az adatbázis mintát!"));
            return -family.code_create;
        }
    }

    // Repair. A database of another version is not touched here: the upgrade builds a
    // complete copy, and a declined upgrade must leave it as it was.
    const QString repair_failed = or_default(family.texts.repair_failed,
                                             QStringLiteral(" Nem tudtam létrehozni a sérült adatbázis szerkezetet!")
                                                 + str_crlf + QStringLiteral("Nem lehet a munkát folytatni!"));
    QString why;
    db::file_fault fault = db::file_fault::none;
    dbc_container* c = open_container(family, *cat, file, why, fault);
    if (!c) {
        // Only a damaged file is spoken of as one whose structure could not be restored; a
        // file another program holds, or one out of reach, is told by its reason alone.
        warn(fault == db::file_fault::damaged ? repair_failed + str_crlf + why : why);
        return -family.code_repair;
    }
    opened_this_run().insert(QFileInfo(file).absoluteFilePath());
    const QString path = c->path;
    // A file that cannot be changed now (another program writes into it, or it is read-only)
    // is neither repaired nor upgraded: it stays as it is, and the reason is said.
    const auto unchangeable = [&] {
        const db::file_fault f = c->db.write_fault();
        if (f == db::file_fault::none)
            return false;
        dbc_workspace::instance().close(path);
        warn(db::fault_text(f, path));
        return true;
    };
    const stored_version before = read_version(family, c->db);
    if (!before.table || (before.text && before.value == needed_version(family, env))) {
        // A template that could not be had or read has nothing to supply.
        the_template();
        open_template& t = *tmpl;
        if (t.usable() && !dbctable_chkexist(t.file)) {
            if (unchangeable())
                return -family.code_repair;
            // The repair copies the template's rows: a template kept from an earlier check
            // is opened for them now.
            if (!t.file.db.is_open())
                if (auto db = db::database::open(t.path, db::database::mode::existing))
                    t.file.db = *db;
            QString why;
            bool ok = dbctable_creatfromminta(t.file, &why) && integrity_ok(c->db) && dbctable_chkexist(t.file);
            if (ok && !before.table && family.after_version_table_restored)
                ok = bool(family.after_version_table_restored(c->db));
            if (!ok) {
                dbc_workspace::instance().close(path);
                warn(repair_failed);
                return -family.code_repair;
            }
        }
    }

    tmpl.reset();

    // Tables.
    if (!dbctable_useshared(data_dir, prefix)) {
        dbc_workspace::instance().close(path);
        warn(or_default(family.texts.tables_failed, QStringLiteral("Nem tudtam megnyitni a táblákat!") + str_crlf
                                                        + QStringLiteral("Valószínűleg valamely alkalmazás használja ezeket!")));
        return -family.code_tables;
    }

    // Version.
    if (!alias_open(prefix + family.version_table)) {
        if (!family.code_version_table)
            return family.success;
        if (!family.texts.version_table_missing.isEmpty()) {
            dbc_workspace::instance().close(path);
            warn(family.texts.version_table_missing);
        }
        return -family.code_version_table;
    }
    const stored_version stored = read_version(family, c->db);
    const QString needed = needed_version(family, env);
    if (stored.text && stored.value == needed)
        return family.success;
    if (stored.text && compare_versions(stored.value, needed) > 0) {
        dbc_workspace::instance().close(path);
        refuse_newer(stored.value, needed);
        return -family.code_version;
    }
    if (unchangeable())
        return -family.code_version;
    if (!ask_upgrade(family)) {
        dbc_workspace::instance().close(path);
        declined_message(family);
        return -family.code_version;
    }
    const sqlite_old_source old(path, prefix);
    return upgrade(family, env, prefix, path, old, stored.text ? stored.value : QStringLiteral("0"));
}

int dbc_relation(const dbc_family& family, const QString& prefix, int code)
{
    auto& ws = dbc_workspace::instance();
    if (dbc_container* c = ws.current(); !c || c->name.compare(family.name, Qt::CaseInsensitive) != 0)
        if (dbc_container* named = ws.find_named(family.name))
            ws.set_current(named);
    dbctable_relationoff(prefix);
    return code;
}

int dbc_convert_containers(const dbc_family& family, const radiokornyezet& new_env, const QString& new_prefix,
                           const radiokornyezet& old_env, const QString& old_prefix)
{
    const QString old_path = QFileInfo(dbc_file(family, old_env)).absoluteFilePath();
    const dbc_container* c = dbc_workspace::instance().find(old_path);
    if (!c)
        return -2;
    const stored_version v = read_version(family, c->db);
    const sqlite_old_source old(old_path, old_prefix);
    return dbc_convert(family, new_env, new_prefix, old, v.text ? v.value : QStringLiteral("0"));
}

QStringList dbc_reference_tables(const QString& list)
{
    static const QRegularExpression separators(QStringLiteral(R"([\s,;]+)"));
    QStringList out;
    for (QString name : list.split(separators, Qt::SkipEmptyParts)) {
        name = name.toLower();
        if (name.endsWith(QStringLiteral(".dbf")))
            name.chop(4);
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

int dbc_convert(const dbc_family& family, const radiokornyezet& new_env, const QString& new_prefix,
                const dbc_old_source& old, const QString& old_version)
{
    // The cross-reference table of the work directory, made anew for each upgrade that
    // renumbers keys.
    std::optional<db::database> xref_db;
    if (!family.keep_keys) {
        const QString tmp_dir = new_env.dir_path(new_env.tmpdir);
        QString why;
        if (tmp_dir.isEmpty() || !QDir().mkpath(tmp_dir))
            why = QStringLiteral("A(z) tmp könyvtár nem hozható létre: %1").arg(QDir::toNativeSeparators(tmp_dir));
        else if (auto x = db::database::open(db::directory_tables_path(tmp_dir)); !x)
            why = x.error();
        else if (const outcome dropped = x->drop_table(konvxref_def().name); !dropped)
            why = dropped.error();
        else if (const outcome made = x->create_table(konvxref_def()); !made)
            why = made.error();
        else
            xref_db = *x;
        if (!why.isEmpty()) {
            warn(QStringLiteral("Nem tudtam létrehozni a kereszt referencia táblát a konverzióhoz!") + str_crlf + why);
            return -1;
        }
    }

    dbc_container* fresh = dbc_workspace::instance().find(dbc_file(family, new_env));
    if (!fresh)
        return -2;
    dbc_workspace::instance().set_current(fresh);
    const db::database& db = fresh->db;

    QHash<QString, QHash<qint64, qint64>> xref;
    QList<QVariantMap> xref_rows;
    const auto fail = [](const QString& why) {
        ui::clear_status();
        warn(QStringLiteral("Az adatbázis átalakítása nem sikerült, a régi adatbázis változatlan maradt.") + str_crlf + why);
        return -2;
    };

    // The template's reference tables keep their rows; so does the version table that lists them.
    QStringList reference_tables;
    if (!family.reference_list_field.isEmpty() && db.has_column(family.version_table, family.reference_list_field))
        if (auto q = db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
                                 .arg(db::quote_identifier(family.reference_list_field),
                                      db::quote_identifier(family.version_table)));
            q && q->next())
            reference_tables = dbc_reference_tables(q->value(0).toString());

    db::transaction tx(db);
    if (!tx.active())
        return fail(db.last_error());
    for (const QString& table : fresh->table_list()) {
        const db::table_def* def = fresh->def(table);
        if (!def || !alias_open(new_prefix + table) || !old.has_table(table))
            continue;  // a table only one side has keeps what it has
        const bool is_version_table = def->name.compare(family.version_table, Qt::CaseInsensitive) == 0;
        if (reference_tables.contains(def->name.toLower()) || (is_version_table && !family.reference_list_field.isEmpty()))
            continue;
        const db::field_def* autoinc = def->autoinc_field();
        const qint64 template_next = autoinc ? db.next_key(def->name) : 0;
        if (!db.exec(QStringLiteral("DELETE FROM %1").arg(db::quote_identifier(def->name))))
            return fail(db.last_error());
        ui::status(def->name + QStringLiteral(" tábla átmásolása az új szerkezetbe ..."), 0);

        QString key_field;
        for (const auto& k : family.keys)
            if (k.table.compare(def->name, Qt::CaseInsensitive) == 0)
                key_field = k.field.toLower();

        const outcome copied = old.each_row(def->name, [&](const QVariantMap& row) {
            QVariantMap values;
            for (const auto& f : def->fields)
                if (row.contains(f.name.toLower()))
                    values.insert(f.name, row.value(f.name.toLower()));
            if (family.migrate)
                family.migrate(def->name, old_version, row, values);
            if (autoinc && !family.keep_keys)
                values.remove(autoinc->name);  // the copy gets the next key of the table
            if (is_version_table)
                values.insert(family.version_field, needed_version(family, new_env));
            auto inserted = db.insert(*def, values);
            if (!inserted)
                return outcome::failure(inserted.error());
            if (!key_field.isEmpty() && row.contains(key_field)) {
                const qint64 old_key = row.value(key_field).toLongLong();
                xref[def->name.toLower()].insert(old_key, *inserted);
                xref_rows.append({{QStringLiteral("tablanev"), def->name},
                                  {QStringLiteral("oldvalue"), old_key},
                                  {QStringLiteral("newvalue"), *inserted}});
            }
            return outcome();
        });
        if (!copied)
            return fail(copied.error());
        if (autoinc && family.keep_keys) {
            auto q = db.exec(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                                 .arg(db::quote_identifier(autoinc->name), db::quote_identifier(def->name)));
            if (!q || !q->next())
                return fail(db.last_error());
            if (auto r = db.set_next_key(def->name, 1 + std::max(template_next, q->value(0).toLongLong())); !r)
                return fail(r.error());
        }
        if (is_version_table && db.row_count(def->name) == 0)
            if (auto r = db.insert(*def, {{family.version_field, needed_version(family, new_env)}}); !r)
                return fail(r.error());
    }

    if (!xref_rows.isEmpty()) {
        ui::status(QStringLiteral("Relációs kapcsolatok beállítása ..."), 0);
        for (const auto& ref : family.references) {
            if (!ref.above_version.isEmpty() && compare_versions(old_version, ref.above_version) <= 0)
                continue;
            if (!xref.contains(ref.target.toLower()) && !old.has_table(ref.target))
                continue;  // the pointed table was never copied: its keys did not change
            if (auto r = renumber(db, ref, xref.value(ref.target.toLower())); !r)
                return fail(r.error());
        }
    }
    if (family.finish)
        if (auto r = family.finish(db, old_version); !r)
            return fail(r.error());
    if (!tx.commit())
        return fail(db.last_error());
    if (!xref_db)
        return 1;

    // The record of the renumbering stays in the work directory.
    // The database is already upgraded; a record that cannot be written is said, not hidden.
    db::transaction xtx(*xref_db);
    bool written = xtx.active();
    for (qsizetype i = 0; written && i < xref_rows.size(); ++i)
        written = bool(xref_db->insert(konvxref_def(), xref_rows.at(i)));
    if (!written || !xtx.commit())
        warn(QStringLiteral("Az adatbázis átalakítása megtörtént, de a kulcsok változásainak jegyzéke (konvxref) nem menthető:")
             + str_crlf + xref_db->last_error());
    return 1;
}

}  // namespace qaltin::shell
