#include "platform/db/database.h"

#include "platform/db/field_rules.h"
#include "platform/file_sync.h"
#include "platform/text/collation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qaltin::db {

struct database::shared_state {
    QString path;
    QString connection;
    sqlite3* handle = nullptr;  // the connection's own, for as long as it is open
    int transaction_depth = 0;
    bool closed = false;
    bool apart = false;  // a connection of its own (open_apart), in no list of open files
    // The file as the opening found it. A file removed, or replaced by another of the same
    // name, while the connection holds it stays open to the connection alone: what it commits
    // goes into a file no name leads to, lost when the connection closes. Each commit first
    // looks whether the path still names this file (one stat) and is refused when not.
    QByteArray encoded_path;
    bool identity_known = false;
    dev_t device = 0;
    ino_t inode = 0;
    enum class file_now { same, gone, replaced };
    // What the check of the last refused commit found, until its failure is told.
    file_now refused = file_now::same;
    // The statements of read and insert by their text, prepared on the connection's own
    // handle. Each is reset when it has run, so that it holds no lock and keeps no table
    // from being dropped.
    struct query {
        sqlite3_stmt* handle = nullptr;
        bool reading = false;
        // The names of its fields, taken again when the engine prepared it anew (the
        // schema changed under it).
        QStringList names;
        int named_at = -1;
        // For a whole-row insert: the affinity of each field's column (see insert_row),
        // taken again when the engine prepared the statement anew.
        QByteArray affinities;
        int affinities_at = -1;
        ~query() { sqlite3_finalize(handle); }
        // Finalised now, also while it is being read: the connection is about to close, and
        // the engine closes none that still has a statement.
        void finalize()
        {
            sqlite3_finalize(handle);
            handle = nullptr;
        }
    };
    QHash<QString, std::shared_ptr<query>> queries;
    // The statements made for a read while the kept one of its text was being read.
    std::vector<std::weak_ptr<query>> unkept;
    // The kept statements last found, by the very text they are kept under: a text that
    // shares its characters with one held here is that text (a shared text is never changed
    // in place), so a writer of many rows finds its statement without reading the text again.
    struct recent {
        QString text;
        std::weak_ptr<query> kept;
    };
    std::array<recent, 8> recently;
    std::size_t next_recent = 0;
    // The statements that write whole rows, by table, with the fields they were made for.
    struct row_statement {
        QStringList fields;
        QString text;
    };
    QHash<QString, row_statement> row_inserts, row_updates;
    void forget_statements()
    {
        for (const auto& q : std::as_const(queries))
            q->finalize();
        for (const auto& weak : unkept)
            if (const auto q = weak.lock())
                q->finalize();
        queries.clear();
        unkept.clear();
        recently = {};
    }
    ~shared_state();
};

namespace {

// A file that does not open: its fault in Hungarian for the caller, the engine's own words
// beside it in the log.
result<database> open_failure(file_fault f, const QString& path, const QString& engine_words, file_fault* fault)
{
    if (fault)
        *fault = f;
    const QString text = fault_text(f, path);
    qWarning().noquote() << text << QStringLiteral("(SQLite: %1)").arg(engine_words.simplified());
    return result<database>::failure(text);
}

QHash<QString, std::weak_ptr<database::shared_state>>& open_files()
{
    // Never destroyed: a handle kept in an object that outlives every other one (a
    // workspace made before the first connection) still finds it when it goes.
    static auto* const files = new QHash<QString, std::weak_ptr<database::shared_state>>;
    return *files;
}

// The connections still open when the application object goes are closed with it, before
// the toolkit's own connection list goes (which closes none that still has a kept statement).
void close_with_the_application()
{
    static const QCoreApplication* closing_with = nullptr;
    if (const QCoreApplication* app = QCoreApplication::instance(); app && app != closing_with) {
        qAddPostRoutine([] { database::close_all(); });
        closing_with = app;
    }
}

sqlite3* raw_handle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// The collation `hu`: lengths are in bytes of UTF-16 text.
int hungarian_order(void*, int a_bytes, const void* a, int b_bytes, const void* b)
{
    return text::hungarian_compare(QStringView(static_cast<const char16_t*>(a), a_bytes / 2),
                                   QStringView(static_cast<const char16_t*>(b), b_bytes / 2));
}

// Closes the connection of a file; handles that still hold it see it closed.
void close_state(database::shared_state& s)
{
    s.forget_statements();
    {
        QSqlDatabase db = QSqlDatabase::database(s.connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(s.connection);
    s.handle = nullptr;
    s.closed = true;
}

using file_now = database::shared_state::file_now;

// Whether the path still names the file the connection opened. Only a name that leads
// nowhere, or to another file, counts: a disk that cannot be asked now is the engine's to tell.
file_now file_now_at(const database::shared_state& s)
{
    if (!s.identity_known)
        return file_now::same;
    struct stat st {};
    if (::stat(s.encoded_path.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? file_now::gone : file_now::same;
    return st.st_dev == s.device && st.st_ino == s.inode ? file_now::same : file_now::replaced;
}

// The engine asks it before each commit of the connection; a nonzero answer turns the
// commit into a rollback.
int refuse_commit_to_another_file(void* state)
{
    auto& s = *static_cast<database::shared_state*>(state);
    s.refused = file_now_at(s);
    return s.refused == file_now::same ? 0 : 1;
}

QString file_gone_text(const QString& path, file_now now)
{
    QString text = QStringLiteral("Az adatbázis fájl eltűnt, amióta a program megnyitotta: %1").arg(QDir::toNativeSeparators(path));
    if (now == file_now::replaced)
        text += QStringLiteral("\nA helyén most egy másik fájl áll, abba sem írtam semmit.");
    return text;
}

QString nothing_saved_text()
{
    return QStringLiteral("A módosítást nem mentettem, az adatbázisba semmi nem került. Zárja be az adatbázist használó "
                          "ablakokat, tegye vissza a fájlt (például a mentésből), majd nyissa meg újra.");
}

// The words of a failed statement: the check's own, when it refused the statement's commit,
// or when the engine refused to begin writing into a file it found moved (which it tells as
// a read-only database).
QString failure_words(database::shared_state& s, const QString& engine_words)
{
    file_now refused = std::exchange(s.refused, file_now::same);
    if (refused == file_now::same && s.handle && sqlite3_extended_errcode(s.handle) == SQLITE_READONLY_DBMOVED)
        refused = file_now_at(s);
    if (refused == file_now::same)
        return engine_words;
    qWarning().noquote() << QStringLiteral("%1 (SQLite: %2)").arg(QDir::toNativeSeparators(s.path), engine_words.simplified());
    return file_gone_text(s.path, refused) + u'\n' + nothing_saved_text();
}

// Gives a file in the same directory its new name without replacing a file that another
// program made under that name meanwhile: 0, or the error number (EEXIST when it is taken).
int rename_without_replacing(const QString& from, const QString& to)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot be asked not to replace: look first.
    if (::access(t.constData(), F_OK) == 0)
        return EEXIST;
    return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

QString sql_default(const field_def& f)
{
    if (f.nullable)
        return QStringLiteral(" DEFAULT NULL");
    switch (f.type) {
    case field_type::character:
    case field_type::memo:
        return QStringLiteral(" DEFAULT ''");
    case field_type::date:
    case field_type::datetime:
    case field_type::general:
        return QString();
    default:
        return QStringLiteral(" DEFAULT 0");
    }
}

QString column_ddl(const field_def& f)
{
    if (f.autoinc)
        return quote_identifier(f.name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    return quote_identifier(f.name) + u' ' + f.sql_type() + sql_default(f);
}

}  // namespace

database::shared_state::~shared_state()
{
    forget_statements();
    if (!closed) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    if (!apart)
        open_files().remove(path);
}

QString directory_tables_path(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("tables.db"));
}

QString container_path(const QString& dir, const QString& name)
{
    return QDir(dir).filePath(name + QStringLiteral(".db"));
}

QString new_file_path(const QString& path)
{
    return path + QStringLiteral("-new");
}

QString index_name(const QString& table, const QString& tag)
{
    return table + QStringLiteral("__") + tag;
}

QString quote_identifier(const QString& name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

QVariantMap row_map(const QSqlQuery& query)
{
    QVariantMap row;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        row.insert(rec.fieldName(i), query.value(i));
    return row;
}

QString structure_report::describe() const
{
    QStringList parts;
    if (table_missing)
        parts << QStringLiteral("a tábla hiányzik");
    if (!missing_fields.isEmpty())
        parts << QStringLiteral("hiányzó mezők: %1").arg(missing_fields.join(QStringLiteral(", ")));
    if (!wrong_fields.isEmpty())
        parts << QStringLiteral("eltérő mezők: %1").arg(wrong_fields.join(QStringLiteral(", ")));
    if (!missing_tags.isEmpty())
        parts << QStringLiteral("hiányzó indexek: %1").arg(missing_tags.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral("; "));
}

result<database> database::open(const QString& file_path, mode m, file_fault* fault)
{
    return open_file(file_path, m, fault, false);
}

result<database> database::open_apart(const QString& file_path)
{
    return open_file(file_path, mode::existing, nullptr, true);
}

result<database> database::open_file(const QString& file_path, mode m, file_fault* fault, bool apart)
{
    if (fault)
        *fault = file_fault::none;
    const QFileInfo fi(file_path);
    const QString path = fi.absoluteFilePath();
    database handle;
    if (auto existing = apart ? nullptr : open_files().value(path).lock(); existing && !existing->closed) {
        handle.state_ = existing;
        return handle;
    }
    // A file that is not there, or is no file, is none the engine could open.
    const auto refused = [fault](const QString& why) {
        if (fault)
            *fault = file_fault::unopenable;
        return result<database>::failure(why);
    };
    if (m == mode::existing && !fi.exists())
        return refused(QStringLiteral("Az adatbázis nem található: %1").arg(QDir::toNativeSeparators(path)));
    if (!fi.exists() && !fi.absoluteDir().exists())
        return refused(QStringLiteral("Az adatbázis könyvtára nem létezik: %1").arg(QDir::toNativeSeparators(fi.absolutePath())));
    if (fi.exists() && !fi.isFile())
        return refused(QStringLiteral("Az adatbázis helyén nem fájl áll: %1").arg(QDir::toNativeSeparators(path)));

    // The engine keeps no figures of its memory (nothing here asks for them): each of its
    // allocations would take a lock of the whole process for them. Set before its first
    // connection; set later, the engine refuses it and counts as before.
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)uncounted;  // either way the connection works alike
    auto state = std::make_shared<shared_state>();
    state->path = path;
    state->apart = apart;
    state->connection = QStringLiteral("qaltin:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), state->connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(default_busy_timeout_ms));
        if (!db.open()) {
            const QString err = db.lastError().text();
            const int code = db.lastError().nativeErrorCode().toInt() & 0xff;
            db = QSqlDatabase();
            // Without a code of its own the engine could not make or reach the file.
            const bool no_reason = code == SQLITE_OK || code == SQLITE_ERROR;
            return open_failure(no_reason ? file_fault::unopenable : fault_of_code(code), path, err, fault);
        }
        // A file from elsewhere may carry triggers and views of its own: they may not call
        // functions with side effects outside the file.
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
        // Lists shown to people sort in Hungarian alphabetical order (ORDER BY … COLLATE hu).
        // (Should it fail, a query that asks for the order fails and says so.)
        state->handle = raw_handle(db);
        if (sqlite3* h = state->handle)
            (void)sqlite3_create_collation(h, text::hungarian_collation, SQLITE_UTF16_ALIGNED, nullptr, &hungarian_order);
        // SQLite opens lazily: reading the schema is what tells a damaged file.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString err = q.lastError().text();
            const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
            q = QSqlQuery();
            db.close();
            return open_failure(code == SQLITE_OK ? file_fault::damaged : fault_of_code(code), path, err, fault);
        }
        state->encoded_path = QFile::encodeName(path);
        if (struct stat st {}; ::stat(state->encoded_path.constData(), &st) == 0) {
            state->identity_known = true;
            state->device = st.st_dev;
            state->inode = st.st_ino;
        }
        if (sqlite3* h = state->handle)
            sqlite3_commit_hook(h, &refuse_commit_to_another_file, state.get());
    }
    if (!apart) {
        open_files().insert(path, state);
        close_with_the_application();
    }
    handle.state_ = state;
    return handle;
}

void database::close_all()
{
    const auto files = open_files();
    for (const auto& weak : files)
        if (auto s = weak.lock(); s && !s->closed)
            close_state(*s);
    open_files().clear();
}

namespace {

// The finished file under its building name takes its own (see create_file).
result<database::new_file> name_new_file(const QString& building, const QString& target, database::flush f)
{
    using answer = result<database::new_file>;
    const QString shown = QDir::toNativeSeparators(target);
    if (const int err = rename_without_replacing(building, target); err != 0) {
        QFile::remove(building);
        if (err == EEXIST)
            return database::new_file::made_elsewhere;
        return answer::failure(QStringLiteral("Az elkészült adatbázis nem kaphatja meg a nevét: %1\n%2")
                                   .arg(shown, QString::fromLocal8Bit(std::strerror(err))));
    }
    if (f == database::flush::once)
        if (const outcome synced = platform::sync_directory_of(target); !synced)
            return answer::failure(
                QStringLiteral("Az adatbázis elkészült, de a helye nem írható ki a lemezre: %1\n%2").arg(shown, synced.error()));
    return database::new_file::made;
}

}  // namespace

// The file is whole before it has its name, so that a name never stands for a half-made
// file. A file that goes to the disk (flush::once) has its directory flushed after the
// rename too, so that the name it took outlives a power cut as its contents do.
result<database::new_file> database::create_file(const QString& path, const std::function<outcome(const database&)>& fill,
                                                 flush f)
{
    using answer = result<new_file>;
    const QString target = QFileInfo(path).absoluteFilePath();
    const QString building = new_file_path(target);
    const QString shown = QDir::toNativeSeparators(target);
    // What a start killed while building left behind is never more than a draft.
    if (QFileInfo::exists(building) && !QFile::remove(building))
        return answer::failure(QStringLiteral("Egy félbemaradt létrehozás ideiglenes fájlja nem törölhető: %1")
                                   .arg(QDir::toNativeSeparators(building)));
    outcome built;
    {
        const QString cannot_make = QStringLiteral("Az adatbázis nem hozható létre: %1\n").arg(shown);
        auto db = open(building, mode::create);
        if (!db)
            return answer::failure(cannot_make + db.error());
        if (!db->exec(QStringLiteral("PRAGMA journal_mode = OFF"))
            || !db->exec(f == flush::once ? QStringLiteral("PRAGMA synchronous = FULL") : QStringLiteral("PRAGMA synchronous = OFF"))
            || !db->begin())
            built = outcome::failure(cannot_make + db->last_error());
        else if (outcome r = fill(*db); !r)
            built = r;
        // Without a journal the commit writes the pages and, when asked, flushes the file.
        else if (!db->commit())
            built = outcome::failure(QStringLiteral("Az adatbázis nem írható ki: %1\n%2").arg(shown, db->last_error()));
        if (!built && db->in_transaction())
            (void)db->rollback();  // the half-made file is removed below, whatever the rollback answers
        close_state(*db->state_);
    }
    if (!built) {
        QFile::remove(building);
        return answer::failure(built.error());
    }
    return name_new_file(building, target, f);
}

result<database::new_file> database::create_file_from_image(const QString& path, QByteArrayView image, flush f)
{
    using answer = result<new_file>;
    const QString target = QFileInfo(path).absoluteFilePath();
    const QString building = new_file_path(target);
    const QString shown = QDir::toNativeSeparators(target);
    static constexpr char magic[] = "SQLite format 3";  // with its closing zero, the file's first 16 bytes
    if (image.size() < 512 || std::memcmp(image.data(), magic, sizeof magic) != 0)
        return answer::failure(QStringLiteral("Az adatbázis nem hozható létre: %1\nA minta nem adatbázis.").arg(shown));
    if (QFileInfo::exists(building) && !QFile::remove(building))
        return answer::failure(QStringLiteral("Egy félbemaradt létrehozás ideiglenes fájlja nem törölhető: %1")
                                   .arg(QDir::toNativeSeparators(building)));
    const auto failed = [&](const QString& why) {
        QFile::remove(building);
        return answer::failure(QStringLiteral("Az adatbázis nem hozható létre: %1\n%2").arg(shown, why));
    };
    const int fd = ::open(QFile::encodeName(building).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return answer::failure(QStringLiteral("Az adatbázis nem hozható létre: %1\n%2")
                                   .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(file.errorString());
    }
    platform::file_change_point(building);
    if (const int err = platform::write_all(fd, image.data(), image.size()); err != 0)
        return failed(QString::fromLocal8Bit(std::strerror(err)));
    if (f == flush::once)
        if (const outcome synced = platform::sync_file(file); !synced)
            return failed(synced.error());
    file.close();
    platform::file_change_point(building);
    return name_new_file(building, target, f);
}

int database::open_connection_count()
{
    int n = 0;
    for (const auto& weak : open_files())
        if (auto s = weak.lock(); s && !s->closed)
            ++n;
    return n;
}

bool database::is_open() const
{
    return state_ && !state_->closed;
}

QString database::path() const
{
    return state_ ? state_->path : QString();
}

QSqlDatabase database::sql() const
{
    if (!is_open())
        return QSqlDatabase();
    return QSqlDatabase::database(state_->connection, false);
}

namespace {

// Enough for the statements of a long run; texts built with their values inside would
// otherwise pile up.
constexpr int kept_statement_limit = 128;

// The statements not being read go (a table they name was dropped or renamed).
void forget_kept(database::shared_state& s)
{
    for (auto it = s.queries.begin(); it != s.queries.end();)
        it = it.value()->reading ? std::next(it) : s.queries.erase(it);
}

}  // namespace

result<QSqlQuery> database::exec(const QString& statement, const QVariantList& binds) const
{
    if (!is_open())
        return result<QSqlQuery>::failure(QStringLiteral("Az adatbázis nincs megnyitva."));
    state_->refused = file_now::same;  // one left by a statement run past this class
    const auto failed = [this](const QString& error) {
        last_error_ = failure_words(*state_, error);
        return result<QSqlQuery>::failure(QStringLiteral("Adatbázis-hiba: %1").arg(last_error_));
    };
    QSqlQuery q(sql());
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        return failed(q.lastError().text());
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return failed(q.lastError().text());
    return q;
}

namespace {

QString sqlite_error(sqlite3* h)
{
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(h)));
}

// The UTF-8 texts bound to a statement, kept until it has run: the engine reads them where
// they are instead of copying each. A pooled store (one a thread, for the statements it runs
// one at a time) is used again by each statement: its texts are written one after another into
// blocks it keeps, so that a text costs no allocation of its own. A read has a store of its
// own, not pooled, as a handler of its rows may run statements meanwhile.
class bound_texts {
public:
    explicit bound_texts(bool pooled) : pooled_(pooled) {}
    // Room for `count` texts of the store's own (a store that is not pooled).
    void reserve(qsizetype count) { own_.reserve(size_t(count)); }
    // Every text kept so far given up: the statement that held them has run.
    void reset()
    {
        block_ = 0;
        used_ = 0;
        own_.clear();
    }
    // The text's UTF-8 bytes, kept where they are until reset; `size` their count. The bytes
    // are the toolkit's own UTF-8 of the text: a text that is not whole UTF-16 (a lone
    // surrogate) is left to the toolkit.
    const char* keep(const QString& t, int& size)
    {
        if (pooled_ && t.size() <= block_size / 3) {
            if (used_ + t.size() * 3 > block_size) {
                ++block_;
                used_ = 0;
            }
            if (block_ == blocks_.size())
                blocks_.push_back(std::make_unique<char[]>(size_t(block_size)));
            char* const start = blocks_[block_].get() + used_;
            if (const qsizetype n = utf8_of(t, start); n >= 0) {
                used_ += n;
                size = int(n);
                return start;
            }
        }
        const QByteArray& utf8 = own_.emplace_back(t.toUtf8());
        size = int(utf8.size());
        return utf8.constData();
    }

private:
    static constexpr qsizetype block_size = 64 * 1024;
    // The UTF-8 of the text written at `out` (room for three bytes a code unit); its size,
    // or -1 for a text that holds a lone surrogate.
    static qsizetype utf8_of(const QString& t, char* out)
    {
        const char16_t* p = reinterpret_cast<const char16_t*>(t.constData());
        const char16_t* const end = p + t.size();
        char* const start = out;
        while (p < end) {
            const char16_t c = *p++;
            if (c < 0x80) {
                *out++ = char(c);
            } else if (c < 0x800) {
                *out++ = char(0xc0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3f));
            } else if (c < 0xd800 || c > 0xdfff) {
                *out++ = char(0xe0 | (c >> 12));
                *out++ = char(0x80 | ((c >> 6) & 0x3f));
                *out++ = char(0x80 | (c & 0x3f));
            } else if (c < 0xdc00 && p < end && *p >= 0xdc00 && *p <= 0xdfff) {
                const char32_t u = 0x10000 + ((char32_t(c) - 0xd800) << 10) + (char32_t(*p++) - 0xdc00);
                *out++ = char(0xf0 | (u >> 18));
                *out++ = char(0x80 | ((u >> 12) & 0x3f));
                *out++ = char(0x80 | ((u >> 6) & 0x3f));
                *out++ = char(0x80 | (u & 0x3f));
            } else {
                return -1;
            }
        }
        return out - start;
    }

    bool pooled_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t block_ = 0;
    qsizetype used_ = 0;
    std::vector<QByteArray> own_;  // texts the toolkit turned into UTF-8
};

// The value bound as the toolkit's driver binds it: a null or empty value as NULL, numbers
// as numbers, a date and time in ISO form with milliseconds, anything else as its text.
// Texts go in as UTF-8, the form the files keep them in.
int bind_value(sqlite3_stmt* st, int at, const QVariant& v, bound_texts& texts)
{
    const int type = type_of(v);
    const void* data = v.constData();
    const auto text = [st, at, &texts](const QString& t) {
        // An empty text is a text, not NULL, whatever pointer the empty bytes have.
        if (t.isEmpty())
            return sqlite3_bind_text(st, at, "", 0, SQLITE_STATIC);
        int size = 0;
        const char* utf8 = texts.keep(t, size);
        return sqlite3_bind_text(st, at, utf8, size, SQLITE_STATIC);
    };
    // A value of a kind bound below (none of them a pointer) is null by its flag alone, as
    // isNull tells it; any other kind is asked.
    bool null;
    switch (type) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime: null = v.data_ptr().is_null; break;
    default: null = !v.isValid() || v.isNull();
    }
    if (null)
        return sqlite3_bind_null(st, at);
    switch (type) {
    case QMetaType::QString: {
        const QString& t = *static_cast<const QString*>(data);
        return t.isNull() ? sqlite3_bind_null(st, at) : text(t);
    }
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(data);
        return b.isNull() ? sqlite3_bind_null(st, at) : sqlite3_bind_blob(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
        return sqlite3_bind_int(st, at, *static_cast<const bool*>(data) ? 1 : 0);
    case QMetaType::Int:
        return sqlite3_bind_int(st, at, *static_cast<const int*>(data));
    case QMetaType::UInt:
        return sqlite3_bind_int64(st, at, *static_cast<const uint*>(data));
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, at, *static_cast<const qlonglong*>(data));
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(st, at, qint64(*static_cast<const qulonglong*>(data)));
    case QMetaType::Double:
        return sqlite3_bind_double(st, at, *static_cast<const double*>(data));
    case QMetaType::QDateTime: {
        const QDateTime& d = *static_cast<const QDateTime*>(data);
        return d.isValid() ? text(d.toString(Qt::ISODateWithMs)) : sqlite3_bind_null(st, at);
    }
    case QMetaType::QDate: {
        const QDate& d = *static_cast<const QDate*>(data);
        return d.isValid() ? text(v.toString()) : sqlite3_bind_null(st, at);
    }
    case QMetaType::QTime: {
        const QTime& t = *static_cast<const QTime*>(data);
        return t.isValid() ? text(t.toString(u"hh:mm:ss.zzz")) : sqlite3_bind_null(st, at);
    }
    default:
        return text(v.toString());
    }
}

// The kept query of the text on the handle, prepared on its first use; a fresh one, not
// kept, while the kept one is being read. nullptr when the text does not prepare.
std::shared_ptr<database::shared_state::query> kept_query(database::shared_state& s, sqlite3* h, const QString& statement)
{
    for (const auto& r : s.recently)
        if (r.text.constData() == statement.constData() && r.text.size() == statement.size())
            if (auto q = r.kept.lock(); q && !q->reading)
                return q;
    const auto found = s.queries.constFind(statement);
    std::shared_ptr<database::shared_state::query> q = found != s.queries.cend() ? found.value() : nullptr;
    if (q && !q->reading) {
        // Held by the text the statement is kept under, never by the caller's: a text built
        // for one call is freed with its call, not kept alive here until a later one.
        s.recently[s.next_recent] = {found.key(), q};
        s.next_recent = (s.next_recent + 1) % s.recently.size();
        return q;
    }
    auto made = std::make_shared<database::shared_state::query>();
    if (sqlite3_prepare16_v2(h, statement.utf16(), int(statement.size() * sizeof(char16_t)), &made->handle, nullptr) != SQLITE_OK ||
        !made->handle)
        return nullptr;
    if (!q) {
        if (s.queries.size() >= kept_statement_limit)
            forget_kept(s);
        s.queries.insert(statement, made);
    } else {
        std::erase_if(s.unkept, [](const std::weak_ptr<database::shared_state::query>& w) { return w.expired(); });
        s.unkept.push_back(made);
    }
    return made;
}

}  // namespace

result<qint64> database::write_row(const QString& statement, const QVariantList& binds) const
{
    const outcome done = run_kept(statement, binds);
    if (!done)
        return result<qint64>::failure(done.error());
    return qint64(sqlite3_last_insert_rowid(handle()));
}

result<int> database::change(const QString& statement, const QVariantList& binds) const
{
    const outcome done = run_kept(statement, binds);
    if (!done)
        return result<int>::failure(done.error());
    return sqlite3_changes(handle());
}

outcome database::run_kept(const QString& statement, const QVariantList& binds) const
{
    const QVariantList* row = &binds;
    return run_kept(statement, &row, 1);
}

outcome database::run_kept(const QString& statement, const QVariantList* const* rows, int count) const
{
    sqlite3* h = is_open() ? handle() : nullptr;
    if (!h)
        return outcome::failure(QStringLiteral("Az adatbázis nincs megnyitva."));
    state_->refused = file_now::same;  // one left by a statement run past this class
    // The text the toolkit gives a failed statement: the engine's words and its own.
    const auto failed = [this](const QString& error) {
        last_error_ = failure_words(*state_, error);
        return outcome::failure(QStringLiteral("Adatbázis-hiba: %1").arg(last_error_));
    };
    const auto q = kept_query(*state_, h, statement);
    if (!q)
        return failed(sqlite_error(h) + QStringLiteral(" Unable to execute statement"));
    sqlite3_stmt* st = q->handle;
    qsizetype values = 0;
    for (int k = 0; k < count; ++k)
        values += rows[k]->size();
    if (sqlite3_bind_parameter_count(st) != values)
        return failed(QStringLiteral("Parameter count mismatch"));
    // The texts stay until the thread runs its next statement: every parameter is bound again
    // before each run (their count is checked above), so the bindings are left as they are.
    thread_local bound_texts texts(true);
    texts.reset();
    int r = SQLITE_OK;
    int at = 1;
    for (int k = 0; k < count && r == SQLITE_OK; ++k)
        for (qsizetype i = 0; i < rows[k]->size() && r == SQLITE_OK; ++i)
            r = bind_value(st, at++, rows[k]->at(i), texts);
    if (r == SQLITE_OK)
        r = sqlite3_step(st);
    const QString error = r == SQLITE_DONE ? QString() : sqlite_error(h);
    sqlite3_reset(st);
    if (r != SQLITE_DONE)
        return failed(error + QStringLiteral(" Unable to fetch row"));
    return {};
}

namespace {

// Most texts of a wide row are empty: they are all one value, made once.
const QVariant& empty_text()
{
    static const QVariant empty(QString::fromUtf8("", 0));
    return empty;
}

// A column's affinity, from its declared type by the engine's own rules.
enum affinity : char { affinity_blob = 'A', affinity_text = 'B', affinity_numeric = 'C', affinity_integer = 'D', affinity_real = 'E' };

char affinity_of(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(u"INT"))
        return affinity_integer;
    if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT"))
        return affinity_text;
    if (t.contains(u"BLOB") || t.isEmpty())
        return affinity_blob;
    if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB"))
        return affinity_real;
    return affinity_numeric;
}

// Whether the engine takes the text for a number in a numeric column: blanks, a sign, digits
// with a point, an exponent with digits, blanks, and nothing else.
bool reads_as_number(const QString& t)
{
    const auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r'; };
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const char16_t* p = reinterpret_cast<const char16_t*>(t.constData());
    const char16_t* end = p + t.size();
    while (p < end && space(*p))
        ++p;
    if (p < end && (*p == u'+' || *p == u'-'))
        ++p;
    // The digits from p on, passed over.
    const auto digits = [&] {
        const char16_t* from = p;
        while (p < end && digit(*p))
            ++p;
        return p - from;
    };
    qsizetype mantissa = digits();
    if (p < end && *p == u'.') {
        ++p;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (p < end && (*p == u'e' || *p == u'E')) {
        ++p;
        if (p < end && (*p == u'+' || *p == u'-'))
            ++p;
        if (digits() == 0)
            return false;
    }
    while (p < end && space(*p))
        ++p;
    return p == end;
}

// What a read of the column answers for a value bound as bind_value binds it and stored under
// the column's affinity; nullopt where the engine's conversion is not followed here (a number
// in a text column, a text that reads as a number in a numeric one, anything but a text, a
// number or a non-empty blob), so that the row is read instead.
std::optional<QVariant> as_read(char column, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    qint64 whole = 0;
    switch (type_of(v)) {
    case QMetaType::QString: {
        const QString& t = *static_cast<const QString*>(v.constData());
        if (t.isNull())
            return QVariant(QMetaType::fromType<QString>());
        if (column >= affinity_numeric && reads_as_number(t))
            return std::nullopt;
        if (t.isEmpty())
            return empty_text();
        // A lone surrogate does not come back as it went in.
        for (const QChar c : t)
            if (c.isSurrogate())
                return QVariant(QString::fromUtf8(t.toUtf8()));
        return v;
    }
    case QMetaType::QByteArray:
        if (static_cast<const QByteArray*>(v.constData())->isNull())
            return QVariant(QMetaType::fromType<QString>());
        if (static_cast<const QByteArray*>(v.constData())->isEmpty())
            return std::nullopt;
        return v;
    case QMetaType::Bool: whole = *static_cast<const bool*>(v.constData()) ? 1 : 0; break;
    case QMetaType::Int: whole = *static_cast<const int*>(v.constData()); break;
    case QMetaType::UInt: whole = *static_cast<const uint*>(v.constData()); break;
    case QMetaType::LongLong: whole = *static_cast<const qlonglong*>(v.constData()); break;
    case QMetaType::ULongLong: whole = qint64(*static_cast<const qulonglong*>(v.constData())); break;
    case QMetaType::Double: {
        const double d = *static_cast<const double*>(v.constData());
        if (std::isnan(d))
            return QVariant(QMetaType::fromType<QString>());
        if (column == affinity_text)
            return std::nullopt;
        // A numeric column keeps a whole number as an integer, a real column too, answering it
        // as a real again.
        if (column >= affinity_numeric) {
            constexpr double two_63 = 9223372036854775808.0;
            if (d > -two_63 && d < two_63) {
                const qint64 i = qint64(d);
                if (double(i) == d && i > std::numeric_limits<qint64>::min() && i < std::numeric_limits<qint64>::max())
                    return column == affinity_real ? QVariant(double(i)) : QVariant(qlonglong(i));
            }
        }
        return QVariant(d);
    }
    default:
        return std::nullopt;
    }
    if (column == affinity_text)
        return std::nullopt;
    return column == affinity_real ? QVariant(double(whole)) : QVariant(qlonglong(whole));
}

}  // namespace

int row_view::count() const
{
    return sqlite3_column_count(statement_);
}

QString row_view::name(int i) const
{
    return names_.value(i);
}

// A column's value is taken from the statement once and read where it is: each call for a
// column of the statement itself (type, length, text) looks the column up anew. The
// statement's rows are read by one thread, so the value needs no guard of its own.
row_view::kind row_view::kind_of(int i) const
{
    sqlite3_value* v = sqlite3_column_value(statement_, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return kind::null;
    case SQLITE_TEXT:
        return sqlite3_value_bytes(v) == 0 ? kind::empty_text : kind::other;
    default:
        return kind::other;
    }
}

std::optional<qint64> row_view::integer(int i) const
{
    sqlite3_value* v = sqlite3_column_value(statement_, i);
    if (sqlite3_value_type(v) != SQLITE_INTEGER)
        return std::nullopt;
    return qint64(sqlite3_value_int64(v));
}

QVariant row_view::value(int i) const
{
    sqlite3_value* v = sqlite3_column_value(statement_, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        const void* blob = sqlite3_value_blob(v);
        return QVariant(QByteArray(static_cast<const char*>(blob), sqlite3_value_bytes(v)));
    }
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default: {
        // The file holds its texts in UTF-8: read as they are stored, the engine makes no
        // converted copy of its own.
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int bytes = sqlite3_value_bytes(v);
        if (bytes == 0)
            return empty_text();  // most texts of a wide row are empty: one value, made once
        return QVariant(QString::fromUtf8(t, bytes));
    }
    }
}

outcome database::read(const QString& statement, const QVariantList& binds, const std::function<void(const row_view&)>& on_row) const
{
    if (!is_open())
        return outcome::failure(QStringLiteral("Az adatbázis nincs megnyitva."));
    sqlite3* h = handle();
    if (!h)
        return outcome::failure(QStringLiteral("Az adatbázis nincs megnyitva."));
    const auto failed = [this](const QString& error) {
        last_error_ = error;
        return outcome::failure(QStringLiteral("Adatbázis-hiba: %1").arg(last_error_));
    };
    const std::shared_ptr<shared_state::query> q = kept_query(*state_, h, statement);
    if (!q)
        return failed(sqlite_error(h));
    sqlite3_stmt* st = q->handle;
    bound_texts texts(false);  // outlives the bindings, cleared when the read ends
    texts.reserve(binds.size());
    // Reset and unbound whatever way the read ends: a kept statement holds no lock.
    struct finished {
        shared_state::query& q;
        ~finished()
        {
            if (q.handle) {
                sqlite3_reset(q.handle);
                sqlite3_clear_bindings(q.handle);
            }
            q.reading = false;
        }
    } done{*q};
    q->reading = true;
    if (sqlite3_bind_parameter_count(st) != binds.size())
        return failed(QStringLiteral("A lekérdezés %1 értéket vár, %2 érkezett.").arg(sqlite3_bind_parameter_count(st)).arg(binds.size()));
    for (int i = 0; i < binds.size(); ++i)
        if (bind_value(st, i + 1, binds[i], texts) != SQLITE_OK)
            return failed(sqlite_error(h));
    const row_view row(st, q->names);
    for (;;) {
        const int r = sqlite3_step(st);
        if (r == SQLITE_ROW) {
            if (const int prepared = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
                prepared != q->named_at || q->names.size() != sqlite3_column_count(st)) {
                q->names.clear();
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    QString n = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(st, i)));
                    n.remove(u'"');
                    q->names.append(n.mid(n.lastIndexOf(u'.') + 1));
                }
                q->named_at = prepared;
            }
            on_row(row);
            // The connection closed from within on_row: its statements are gone.
            if (!q->handle)
                return outcome::failure(QStringLiteral("Az adatbázis nincs megnyitva."));
            continue;
        }
        if (r == SQLITE_DONE)
            return {};
        // The step's own error is told by the reset.
        sqlite3_reset(st);
        return failed(sqlite_error(h));
    }
}

bool database::set_busy_timeout(int ms) const
{
    sqlite3* h = handle();
    return h && sqlite3_busy_timeout(h, ms) == SQLITE_OK;
}

int database::kept_statement_count() const
{
    return is_open() ? static_cast<int>(state_->queries.size()) : 0;
}

bool database::table_exists(const QString& table) const
{
    // Asked for every table of a container as it opens: the statement is kept.
    bool found = false;
    (void)read(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name = ? COLLATE NOCASE"), {table},
               [&found](const row_view&) { found = true; });  // an unreadable catalogue has no table here
    return found;
}

QStringList database::tables() const
{
    QStringList out;
    auto q = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (q && q->next())
        out << q->value(0).toString();
    return out;
}

QList<field_def> database::columns(const QString& table) const
{
    QList<field_def> out;
    // Asked again and again: the statement is kept.
    (void)read(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), {table},  // as ever, an unreadable table has no columns here
               [&out](const row_view& q) {
                   field_def f = field_from_sql_type(q.value(1).toString()).value_or(field_def{});
                   f.name = q.value(0).toString();
                   if (q.value(2).toInt() > 0 && f.type == field_type::integer)
                       f.autoinc = true;
                   out << f;
               });
    return out;
}

bool database::has_column(const QString& table, const QString& column) const
{
    for (const auto& c : columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList database::tags(const QString& table) const
{
    QStringList out;
    const QString prefix = index_name(table, QString());
    (void)read(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name = ? COLLATE NOCASE "
                              "AND sql IS NOT NULL ORDER BY rowid"),
               {table}, [&](const row_view& q) {
                   const QString n = q.value(0).toString();
                   if (n.startsWith(prefix, Qt::CaseInsensitive))
                       out << n.mid(prefix.size());
               });
    return out;
}

qint64 database::row_count(const QString& table) const
{
    auto q = exec(QStringLiteral("SELECT count(*) FROM ") + quote_identifier(table));
    return q && q->next() ? q->value(0).toLongLong() : -1;
}

outcome database::create_table(const table_def& def) const
{
    QStringList cols;
    for (const auto& f : def.fields)
        cols << column_ddl(f);
    auto q = exec(QStringLiteral("CREATE TABLE ") + quote_identifier(def.name) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')');
    if (!q)
        return outcome::failure(QStringLiteral("A(z) %1 tábla nem hozható létre: %2").arg(def.name, q.error()));
    for (const auto& tag : def.indexes)
        if (auto r = create_tag(def, tag); !r)
            return r;
    if (const field_def* key = def.autoinc_field(); key && key->first_key > 1)
        if (auto r = set_next_key(def.name, key->first_key); !r)
            return r;
    return {};
}

qint64 database::next_key(const QString& table) const
{
    auto q = exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {table});
    return (q && q->next() ? q->value(0).toLongLong() : 0) + 1;
}

outcome database::set_next_key(const QString& table, qint64 next) const
{
    // SQLite keeps the largest key handed out; the next one is one above it.
    auto del = exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {table});
    auto ins = del ? exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, next - 1}) : del;
    if (!ins)
        return outcome::failure(QStringLiteral("A(z) %1 tábla kulcsszámlálója nem állítható be: %2").arg(table, ins.error()));
    return {};
}

outcome database::create_tag(const table_def& def, const index_def& tag) const
{
    auto q = exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + quote_identifier(index_name(def.name, tag.tag)) + QStringLiteral(" ON ")
                  + quote_identifier(def.name) + QStringLiteral(" (") + tag.expression + u')');
    if (!q)
        return outcome::failure(QStringLiteral("A(z) %1 tábla %2 indexe nem hozható létre: %3").arg(def.name, tag.tag, q.error()));
    return {};
}

outcome database::create_missing_tags(const table_def& def) const
{
    const QStringList have = tags(def.name);
    for (const auto& tag : def.indexes) {
        if (have.contains(tag.tag, Qt::CaseInsensitive))
            continue;
        if (auto r = create_tag(def, tag); !r)
            return r;
    }
    return {};
}

structure_report structure_report::of_columns(const table_def& def, const std::function<const field_def*(const QString&)>& column,
                                              const QStringList& tags)
{
    structure_report rep;
    for (const auto& f : def.fields) {
        const field_def* found = column(f.name);
        if (!found) {
            rep.missing_fields << f.name;
            continue;
        }
        if (found->type != f.type || (f.type != field_type::double_ && found->width != f.width)
            || found->decimals != f.decimals)
            rep.wrong_fields << QStringLiteral("%1: %2 helyett %3").arg(f.name, found->type_text(), f.type_text());
    }
    for (const auto& tag : def.indexes)
        if (!tags.contains(tag.tag, Qt::CaseInsensitive))
            rep.missing_tags << tag.tag;
    return rep;
}

structure_report database::check_table(const table_def& def) const
{
    if (!table_exists(def.name)) {
        structure_report rep;
        rep.table_missing = true;
        return rep;
    }
    const QList<field_def> have = columns(def.name);
    return structure_report::of_columns(
        def,
        [&](const QString& name) {
            const field_def* found = nullptr;
            for (const auto& c : have)
                if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                    found = &c;
            return found;
        },
        tags(def.name));
}

outcome database::repair_table(const table_def& def) const
{
    if (!table_exists(def.name))
        return create_table(def);
    const structure_report rep = check_table(def);
    for (const QString& name : rep.missing_fields) {
        const field_def* f = def.field(name);
        if (f->autoinc)
            return outcome::failure(QStringLiteral("A(z) %1 tábla kulcsmezője (%2) hiányzik, a tábla nem javítható.").arg(def.name, name));
        auto q = exec(QStringLiteral("ALTER TABLE ") + quote_identifier(def.name) + QStringLiteral(" ADD COLUMN ") + column_ddl(*f));
        if (!q)
            return outcome::failure(QStringLiteral("A(z) %1 tábla %2 mezője nem pótolható: %3").arg(def.name, name, q.error()));
    }
    return create_missing_tags(def);
}

outcome database::rename_table(const QString& from, const QString& to) const
{
    if (is_open())
        forget_kept(*state_);
    auto q = exec(QStringLiteral("ALTER TABLE ") + quote_identifier(from) + QStringLiteral(" RENAME TO ") + quote_identifier(to));
    if (!q)
        return outcome::failure(QStringLiteral("A(z) %1 tábla nem nevezhető át: %2").arg(from, q.error()));
    // The tags keep the old table's name in theirs; give them the new one.
    const QString old_prefix = index_name(from, QString());
    auto idx = exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name = ? AND sql IS NOT NULL"), {to});
    QList<QPair<QString, QString>> todo;
    while (idx && idx->next())
        todo.append({idx->value(0).toString(), idx->value(1).toString()});
    for (const auto& [name, sql_text] : todo) {
        if (!name.startsWith(old_prefix, Qt::CaseInsensitive))
            continue;
        const QString new_name = index_name(to, name.mid(old_prefix.size()));
        // The index was made under its quoted name; older files may hold it bare.
        QString sql_new = sql_text;
        QString old_form = quote_identifier(name);
        qsizetype at = sql_new.indexOf(old_form);
        QString new_form = quote_identifier(new_name);
        if (at < 0) {
            old_form = name;
            new_form = new_name;
            at = sql_new.indexOf(old_form);
        }
        if (at < 0)
            continue;
        sql_new.replace(at, old_form.size(), new_form);
        if (auto d = exec(QStringLiteral("DROP INDEX ") + quote_identifier(name)); !d)
            return outcome::failure(d.error());
        if (auto c = exec(sql_new); !c)
            return outcome::failure(c.error());
    }
    return {};
}

outcome database::drop_table(const QString& table) const
{
    if (is_open())
        forget_kept(*state_);
    auto q = exec(QStringLiteral("DROP TABLE IF EXISTS ") + quote_identifier(table));
    if (!q)
        return outcome::failure(QStringLiteral("A(z) %1 tábla nem törölhető: %2").arg(table, q.error()));
    return {};
}

outcome database::copy_rows(const QString& from, const QString& to) const
{
    const QList<field_def> src = columns(from);
    QStringList common;
    for (const auto& c : columns(to))
        for (const auto& s : src)
            if (s.name.compare(c.name, Qt::CaseInsensitive) == 0)
                common << quote_identifier(c.name);
    if (common.isEmpty())
        return {};
    const QString cols = common.join(QStringLiteral(", "));
    auto q = exec(QStringLiteral("INSERT INTO ") + quote_identifier(to) + QStringLiteral(" (") + cols + QStringLiteral(") SELECT ") + cols
                  + QStringLiteral(" FROM ") + quote_identifier(from) + QStringLiteral(" ORDER BY rowid"));
    if (!q)
        return outcome::failure(QStringLiteral("A(z) %1 tábla sorai nem másolhatók: %2").arg(from, q.error()));
    return {};
}

result<qint64> database::insert(const table_def& def, const QVariantMap& values) const
{
    QStringList cols, marks;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const field_def* f = def.field(it.key());
        if (!f)
            return result<qint64>::failure(QStringLiteral("A(z) %1 táblának nincs %2 mezője.").arg(def.name, it.key()));
        if (f->autoinc && (it.value().isNull() || it.value().toLongLong() <= 0))
            continue;  // the table assigns the key
        auto v = coerce(*f, it.value());
        if (!v)
            return result<qint64>::failure(v.error());
        cols << quote_identifier(f->name);
        marks << QStringLiteral("?");
        binds << *v;
    }
    QString stmt = QStringLiteral("INSERT INTO ") + quote_identifier(def.name);
    if (cols.isEmpty())
        stmt += QStringLiteral(" DEFAULT VALUES");
    else
        stmt += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
              + marks.join(QStringLiteral(", ")) + u')';
    auto id = write_row(stmt, binds);
    if (!id)
        return result<qint64>::failure(QStringLiteral("A(z) %1 táblába nem írható sor: %2").arg(def.name, id.error()));
    return id;
}

namespace {

// The statement that writes a whole row of the table, made again only when the table's
// fields are not those it was made for.
const QString& row_statement(QHash<QString, database::shared_state::row_statement>& kept, const table_def& def, bool update)
{
    database::shared_state::row_statement& r = kept[def.name];
    bool same = r.fields.size() == def.fields.size();
    for (qsizetype i = 0; same && i < def.fields.size(); ++i)
        same = r.fields.at(i) == def.fields.at(i).name;
    if (same && !r.text.isEmpty())
        return r.text;
    QStringList fields, cols, marks;
    for (const field_def& f : def.fields) {
        fields << f.name;
        cols << (update ? quote_identifier(f.name) + QStringLiteral(" = ?") : quote_identifier(f.name));
        marks << QStringLiteral("?");
    }
    r.fields = fields;
    r.text = update ? QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quote_identifier(def.name), cols.join(QStringLiteral(", ")))
                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quote_identifier(def.name), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return r.text;
}

}  // namespace

namespace {

// A row's values must be as many as its table's fields.
std::optional<QString> count_refused(const table_def& def, const QVariantList& values)
{
    if (values.size() == def.fields.size())
        return std::nullopt;
    return QStringLiteral("A(z) %1 tábla %2 mezőjéhez %3 érték érkezett.").arg(def.name).arg(def.fields.size()).arg(values.size());
}

// The value at `at` of a row copied whole, put as its field stores it, or the field rules'
// refusal of it. Most values of a row are already what the field stores: they stay as they
// were copied, without a result made for them or the row built value by value.
outcome put_checked(QVariant& at, const field_def& f)
{
    if (stored_as_it_stands(f, at))
        return {};
    if (stored_as_whole_number(f, at)) {
        at = QVariant(qlonglong(*static_cast<const int*>(at.constData())));
        return {};
    }
    // A yes or no is stored as 1 or 0, as coerce() stores it.
    if (f.type == field_type::logical && type_of(at) == QMetaType::Bool && !(f.nullable && at.isNull())) {
        at = QVariant(at.toBool() ? 1 : 0);
        return {};
    }
    auto v = coerce(f, at);
    if (!v)
        return outcome::failure(v.error());
    at = std::move(*v);
    return {};
}

// The row's values checked into `out` (emptied, its room kept). The autoincrement field takes
// `key` when one is given; without one, an insert whose value for it is null or not above 0
// leaves it null, for the table to assign.
outcome checked_into(const table_def& def, const QVariantList& values, QVariantList& out, qsizetype room, bool inserting,
                     const qint64* key)
{
    if (const auto refused = count_refused(def, values))
        return outcome::failure(*refused);
    out.clear();
    if (const qsizetype need = std::max(room, values.size()); out.capacity() < need)
        out.reserve(need);
    out.append(values);  // copied whole into the room kept
    QVariant* at = out.data();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const field_def& f = def.fields.at(i);
        if (f.autoinc && key) {
            at[i] = QVariant(qlonglong(*key));
        } else if (f.autoinc && inserting && (at[i].isNull() || at[i].toLongLong() <= 0)) {
            at[i] = QVariant();
            continue;
        }
        if (const outcome checked = put_checked(at[i], f); !checked)
            return checked;
    }
    return {};
}

}  // namespace

outcome database::checked_row_into(const table_def& def, const QVariantList& values, bool inserting, QVariantList& out,
                                   qsizetype room) const
{
    return checked_into(def, values, out, room, inserting, nullptr);
}

outcome database::checked_row_keyed_into(const table_def& def, const QVariantList& values, qint64 key, QVariantList& out) const
{
    return checked_into(def, values, out, 0, true, &key);
}

result<QVariantList> database::checked_row(const table_def& def, const QVariantList& values, bool inserting) const
{
    QVariantList out;
    if (const outcome checked = checked_row_into(def, values, inserting, out); !checked)
        return result<QVariantList>::failure(checked.error());
    return out;
}

result<QVariantList> database::checked_row_keyed(const table_def& def, const QVariantList& values, qint64 key) const
{
    QVariantList out;
    if (const outcome checked = checked_row_keyed_into(def, values, key, out); !checked)
        return result<QVariantList>::failure(checked.error());
    return out;
}

result<qint64> database::insert_row(const table_def& def, const QVariantList& values) const
{
    auto checked = checked_row(def, values, true);
    if (!checked)
        return result<qint64>::failure(checked.error());
    if (!is_open())
        return result<qint64>::failure(QStringLiteral("Az adatbázis nincs megnyitva."));
    auto id = write_row(row_statement(state_->row_inserts, def, false), *checked);
    if (!id)
        return result<qint64>::failure(QStringLiteral("A(z) %1 táblába nem írható sor: %2").arg(def.name, id.error()));
    return id;
}

result<qint64> database::insert_row(const table_def& def, const QVariantList& values, QVariantList& stored) const
{
    auto checked = checked_row(def, values, true);
    if (!checked)
        return result<qint64>::failure(checked.error());
    if (!is_open())
        return result<qint64>::failure(QStringLiteral("Az adatbázis nincs megnyitva."));
    const QString& statement = row_statement(state_->row_inserts, def, false);
    auto id = write_row(statement, *checked);
    if (!id)
        return result<qint64>::failure(QStringLiteral("A(z) %1 táblába nem írható sor: %2").arg(def.name, id.error()));
    // The columns' affinities, kept with the statement for as long as the table stays as it is.
    QByteArray affinities;
    const std::shared_ptr<shared_state::query> q = state_->queries.value(statement);
    const int prepared = q ? sqlite3_stmt_status(q->handle, SQLITE_STMTSTATUS_REPREPARE, 0) : -1;
    if (q && q->affinities_at == prepared && q->affinities.size() == def.fields.size()) {
        affinities = q->affinities;
    } else {
        affinities = column_affinities(def);
        if (q && !affinities.isEmpty()) {
            q->affinities = affinities;
            q->affinities_at = prepared;
        }
        if (affinities.isEmpty())
            affinities.fill(0, def.fields.size());
    }
    if (stored_from(def, *checked, *id, affinities, stored))
        return id;
    // What is not worked out here is read.
    if (const outcome r = read_back_row(def, *id, stored); !r)
        return result<qint64>::failure(r.error());
    return id;
}

QString database::row_statement_text(const table_def& def, bool update) const
{
    return is_open() ? row_statement(update ? state_->row_updates : state_->row_inserts, def, update) : QString();
}

QByteArray database::column_affinities(const table_def& def) const
{
    QHash<QString, char> declared;
    const outcome r = read(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {def.name}, [&](const row_view& v) {
        declared.insert(v.value(0).toString().toLower(), affinity_of(v.value(1).toString()));
    });
    if (!r)
        return {};
    QByteArray affinities(def.fields.size(), 0);
    for (qsizetype i = 0; i < def.fields.size(); ++i)
        affinities[i] = declared.value(def.fields.at(i).name.toLower(), 0);
    return affinities;
}

bool database::stored_from(const table_def& def, const QVariantList& checked, qint64 id, const QByteArray& affinities,
                           QVariantList& stored)
{
    stored.clear();
    stored.reserve(def.fields.size());
    for (qsizetype i = 0; i < def.fields.size(); ++i) {
        const QVariant& v = checked.at(i);
        if (def.fields.at(i).autoinc && v.isNull()) {
            stored.append(QVariant(qlonglong(id)));
            continue;
        }
        std::optional<QVariant> as = i < affinities.size() && affinities.at(i) ? as_read(affinities.at(i), v) : std::nullopt;
        if (!as)
            return false;
        stored.append(std::move(*as));
    }
    return true;
}

outcome database::read_back_row(const table_def& def, qint64 id, QVariantList& stored) const
{
    QStringList cols;
    for (const field_def& f : def.fields)
        cols << quote_identifier(f.name);
    stored.clear();
    const outcome r = read(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(cols.join(QStringLiteral(", ")), quote_identifier(def.name)),
                           {id}, [&](const row_view& v) {
                               for (int i = 0; i < v.count(); ++i)
                                   stored.append(v.value(i));
                           });
    if (!r)
        return outcome::failure(QStringLiteral("A(z) %1 táblába írt sor nem olvasható vissza: %2").arg(def.name, r.error()));
    if (stored.size() != def.fields.size())
        return outcome::failure(QStringLiteral("A(z) %1 táblába írt sor nem olvasható vissza.").arg(def.name));
    return {};
}

result<int> database::update_row(const table_def& def, const QVariantList& values, qint64 rowid) const
{
    auto checked = checked_row(def, values, false);
    if (!checked)
        return result<int>::failure(checked.error());
    if (!is_open())
        return result<int>::failure(QStringLiteral("Az adatbázis nincs megnyitva."));
    checked->append(rowid);
    auto written = write_row(row_statement(state_->row_updates, def, true), *checked);
    if (!written)
        return result<int>::failure(QStringLiteral("A(z) %1 tábla nem módosítható: %2").arg(def.name, written.error()));
    return sqlite3_changes(handle());
}

result<int> database::update(const table_def& def, const QVariantMap& values, const QString& where,
                             const QVariantList& where_binds) const
{
    QStringList sets;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const field_def* f = def.field(it.key());
        if (!f)
            return result<int>::failure(QStringLiteral("A(z) %1 táblának nincs %2 mezője.").arg(def.name, it.key()));
        auto v = coerce(*f, it.value());
        if (!v)
            return result<int>::failure(v.error());
        sets << quote_identifier(f->name) + QStringLiteral(" = ?");
        binds << *v;
    }
    if (sets.isEmpty())
        return 0;
    binds << where_binds;
    QString stmt = QStringLiteral("UPDATE ") + quote_identifier(def.name) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!where.isEmpty())
        stmt += QStringLiteral(" WHERE ") + where;
    auto changed = change(stmt, binds);
    if (!changed)
        return result<int>::failure(QStringLiteral("A(z) %1 tábla nem módosítható: %2").arg(def.name, changed.error()));
    return changed;
}

sqlite3* database::handle() const
{
    return is_open() ? state_->handle : nullptr;
}

bool database::in_transaction() const
{
    if (!is_open())
        return false;
    sqlite3* h = raw_handle(sql());
    return h ? sqlite3_get_autocommit(h) == 0 : state_->transaction_depth > 0;
}

outcome database::same_file() const
{
    if (!is_open())
        return outcome::failure(QStringLiteral("Az adatbázis nincs megnyitva."));
    if (const file_now now = file_now_at(*state_); now != file_now::same)
        return outcome::failure(file_gone_text(state_->path, now));
    return {};
}

file_fault database::write_fault() const
{
    sqlite3* h = handle();
    if (!h)
        return file_fault::unopenable;
    if (sqlite3_db_readonly(h, "main") == 1)
        return file_fault::read_only;
    if (sqlite3_get_autocommit(h) == 0)
        return file_fault::none;
    // The write lock taken and given back at once: nothing is written.
    const int code = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) {
        (void)sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        return file_fault::none;
    }
    qWarning().noquote() << QStringLiteral("%1 (SQLite: %2)").arg(QDir::toNativeSeparators(path()),
                                                                 QString::fromUtf8(sqlite3_errmsg(h)));
    const file_fault f = fault_of_code(code);
    return f == file_fault::locked ? file_fault::write_locked : f;
}

bool database::begin() const
{
    if (!is_open())
        return false;
    // SQLite ends a transaction by itself after some errors (a full disk, an I/O error);
    // the nesting count follows it, so that the next begin opens a real transaction.
    if (state_->transaction_depth > 0 && !in_transaction())
        state_->transaction_depth = 0;
    const int depth = state_->transaction_depth;
    // Nothing is begun in a file that is no longer there, so that not even its journal is
    // laid down beside the name.
    if (depth == 0)
        if (const outcome same = same_file(); !same) {
            last_error_ = same.error() + u'\n' + nothing_saved_text();
            return false;
        }
    auto q = exec(depth == 0 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT sp%1").arg(depth));
    if (q)
        ++state_->transaction_depth;
    return bool(q);
}

namespace {

// Ends the whole transaction, so that nothing of it can be written by a later commit. A
// ROLLBACK that fails as well leaves the engine inside it; the next begin() then refuses and
// says so, and nothing is written into it unseen.
void abandon_transaction(const database& db, database::shared_state& s)
{
    if (db.in_transaction())
        (void)db.exec(QStringLiteral("ROLLBACK"));  // a refusal shows at the next begin(), as said above
    s.transaction_depth = 0;
}

}  // namespace

bool database::commit() const
{
    if (!is_open() || state_->transaction_depth == 0)
        return false;
    if (!in_transaction()) {
        // Already rolled back by the engine: nothing of it is in the file.
        state_->transaction_depth = 0;
        last_error_ = QStringLiteral("A tranzakciót az adatbázis visszavonta.");
        return false;
    }
    const int depth = state_->transaction_depth - 1;
    if (depth > 0) {
        const QString sp = QStringLiteral("sp%1").arg(depth);
        if (exec(QStringLiteral("RELEASE ") + sp))
            return --state_->transaction_depth, true;
        const QString err = last_error_;
        // The savepoint's changes go; when even that fails, the whole transaction does, as an
        // outer commit would otherwise write them.
        if (exec(QStringLiteral("ROLLBACK TO ") + sp) && exec(QStringLiteral("RELEASE ") + sp))
            --state_->transaction_depth;
        else
            abandon_transaction(*this, *state_);
        last_error_ = err;
        return false;
    }
    if (exec(QStringLiteral("COMMIT"))) {
        state_->transaction_depth = 0;
        return true;
    }
    // A COMMIT that fails (another program's lock, a deferred constraint, a full disk)
    // leaves SQLite inside the transaction; undo it here, so that nothing later is
    // written into a transaction that no one will ever commit.
    const QString err = last_error_;
    abandon_transaction(*this, *state_);
    last_error_ = err;
    return false;
}

bool database::rollback() const
{
    if (!is_open() || state_->transaction_depth == 0)
        return false;
    if (!in_transaction()) {
        state_->transaction_depth = 0;
        return true;
    }
    const int depth = state_->transaction_depth - 1;
    if (depth == 0) {
        const bool ok = bool(exec(QStringLiteral("ROLLBACK")));
        state_->transaction_depth = 0;
        return ok;
    }
    if (exec(QStringLiteral("ROLLBACK TO sp%1").arg(depth)) && exec(QStringLiteral("RELEASE sp%1").arg(depth))) {
        --state_->transaction_depth;
        return true;
    }
    // A savepoint that cannot be rolled back would leave its changes to an outer commit.
    abandon_transaction(*this, *state_);
    return false;
}

outcome database::write_without_disk_sync() const
{
    if (auto q = exec(QStringLiteral("PRAGMA synchronous = OFF")); !q)
        return outcome::failure(q.error());
    return {};
}

transaction::transaction(const database& db) : db_(db), active_(db.begin()) {}

transaction::~transaction()
{
    if (active_)
        (void)db_.rollback();  // a failed one has ended the whole transaction, or the next begin() refuses
}

bool transaction::commit()
{
    if (!active_)
        return false;
    active_ = false;
    return db_.commit();
}

void transaction::rollback()
{
    if (active_) {
        active_ = false;
        (void)db_.rollback();  // a failed one has ended the whole transaction, or the next begin() refuses
    }
}

QString transaction::error() const
{
    return db_.last_error();
}

}  // namespace qaltin::db
