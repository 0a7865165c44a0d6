#include "station/exchange/exchange_database.h"

#include "platform/system_error.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace qaltin::station::exchange {

const db::catalogue& exchange_catalogue()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/spectraexchange.schema"));
    return cat;
}

QString exchange_db_dir(const QString& tmpdir)
{
    return QDir(tmpdir).filePath(exchange_db_dir_name);
}

QString exchange_db_path(const QString& tmpdir)
{
    return db::container_path(exchange_db_dir(tmpdir), exchange_db_name);
}

namespace {

// Lets the connection free pages without overwriting them while it lives, and then as before.
class freeing_as_is {
public:
    freeing_as_is(const db::database& d, bool wanted) : d_(d)
    {
        if (!wanted)
            return;
        if (auto q = d.exec(QStringLiteral("PRAGMA secure_delete")); q && q->next()) {
            const int before = q->value(0).toInt();
            if (d.exec(QStringLiteral("PRAGMA secure_delete = 0")))
                before_ = before;
        }
    }
    ~freeing_as_is()
    {
        if (before_)
            (void)d_.exec(*before_ == 2 ? QStringLiteral("PRAGMA secure_delete = FAST")  // "2" would be read as on
                                        : QStringLiteral("PRAGMA secure_delete = %1").arg(*before_));
    }
    freeing_as_is(const freeing_as_is&) = delete;
    freeing_as_is& operator=(const freeing_as_is&) = delete;
    bool changed() const { return before_.has_value(); }

private:
    const db::database& d_;
    std::optional<int> before_;
};

}  // namespace

result<db::database> qev_create_spexch_dbc(const QString& directory, db::file_fault* fault)
{
    const QString path = db::container_path(directory, exchange_db_name);
    auto failed = [&](const QString& reason) {
        return result<db::database>::failure(
            QStringLiteral("Az XML csere adatbázis nem hozható létre (%1): %2").arg(QDir::toNativeSeparators(path), reason));
    };
    auto opened = db::database::open(path, db::database::mode::create, fault);
    if (!opened)
        return failed(opened.error());
    const db::database& d = *opened;
    // Another program's lock or a read-only file is told as such, never by the engine's words.
    if (const db::file_fault f = d.write_fault(); f != db::file_fault::none) {
        if (fault)
            *fault = f;
        return failed(db::fault_text(f, path));
    }
    if (auto r = d.write_without_disk_sync(); !r)
        return failed(r.error());
    // The engine may be built to overwrite every page it frees: the old tables' pages would
    // then be journaled and written again, all of the last file's rows, only to be freed.
    // They are freed as they are, and the file is compacted to its empty tables after the
    // commit, so that the last file's rows leave it and the next read appends its pages
    // instead of journaling the freed ones it would reuse. Once the tables are laid down the
    // connection overwrites what it frees as it did before.
    const QStringList old_tables = d.tables();
    const freeing_as_is freeing(d, !old_tables.isEmpty());
    {
        db::transaction tx(d);
        if (!tx.active())
            return failed(d.last_error());
        for (const QString& table : old_tables)
            if (auto r = d.drop_table(table); !r)
                return failed(r.error());
        for (const db::table_def& t : exchange_catalogue().tables())
            if (auto r = d.create_table(t); !r)
                return failed(r.error());
        if (!tx.commit())
            return failed(tx.error());
    }
    // A file the compaction cannot take (another user of the connection still reading from
    // it) holds the empty tables all the same.
    if (freeing.changed())
        (void)d.exec(QStringLiteral("VACUUM"));
    return *opened;
}

result<QStringList> remove_exchange_database(const QString& tmpdir)
{
    const QString path = exchange_db_path(tmpdir);
    QStringList removed;
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile f(path + suffix);
        if (!f.exists())
            continue;
        if (!f.remove())
            return result<QStringList>::failure(QStringLiteral("A félbemaradt XML csere adatbázis nem törölhető: %1 (%2)")
                                                    .arg(QDir::toNativeSeparators(f.fileName()), platform::file_error_text(f)));
        removed << QDir::toNativeSeparators(f.fileName());
    }
    // rmdir removes only an empty directory: whatever else the user keeps there stays.
    (void)QDir().rmdir(exchange_db_dir(tmpdir));
    return removed;
}

}  // namespace qaltin::station::exchange
