#include "station/exchange/exchange_database.h"

#include <QDir>
#include <QFile>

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
    db::transaction tx(d);
    if (!tx.active())
        return failed(d.last_error());
    for (const QString& table : d.tables())
        if (auto r = d.drop_table(table); !r)
            return failed(r.error());
    for (const db::table_def& t : exchange_catalogue().tables())
        if (auto r = d.create_table(t); !r)
            return failed(r.error());
    if (!tx.commit())
        return failed(tx.error());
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
                                                    .arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
        removed << QDir::toNativeSeparators(f.fileName());
    }
    // rmdir removes only an empty directory: whatever else the user keeps there stays.
    (void)QDir().rmdir(exchange_db_dir(tmpdir));
    return removed;
}

}  // namespace qaltin::station::exchange
