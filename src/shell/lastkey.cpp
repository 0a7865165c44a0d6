#include "shell/lastkey.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"

#include <optional>

namespace qaltin::shell {

namespace {

constexpr int lock_attempts = 3;
constexpr int lock_wait_ms = 1000;

qint64 lock_failed()
{
    ui::message(QStringLiteral("Sikertelen azonosító foglalás!"), ui::msg_warning, QStringLiteral("Gond"));
    return -2;
}

}  // namespace

qint64 lastkeydbf(const QString& alias, const QString& counter)
{
    auto [container, table] = dbc_workspace::instance().alias_owner(alias);
    if (!container || !db::alias_registry::instance().is_open(alias)) {
        ui::message(QStringLiteral("Sajnos nincs nyitva lastkeydbf.dbf állomány!") + str_crlf
                        + QStringLiteral("Nem lehet új rekordot rögzíteni!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return -1;
    }
    const db::database& db = container->db;
    // Only a numeric field of the table is a counter; its name goes into the statement.
    QString field;
    for (const auto& col : db.columns(table))
        if (col.name.compare(counter.trimmed(), Qt::CaseInsensitive) == 0 && col.is_number())
            field = col.name;
    if (field.isEmpty()) {
        ui::message(QStringLiteral("Ismeretlen azonosító számláló: %1").arg(counter), ui::msg_warning,
                    QStringLiteral("Gond"));
        return -2;
    }

    // The write lock of the file, tried as often as the table engine retries a lock.
    if (!db.set_busy_timeout(lock_wait_ms))
        return lock_failed();
    bool locked = false;
    for (int attempt = 0; attempt < lock_attempts && !locked; ++attempt)
        locked = db.begin();
    // Every later statement of the connection waits as long as it did before.
    const bool restored = db.set_busy_timeout(db::default_busy_timeout_ms);
    if (!locked)
        return lock_failed();
    if (!restored) {
        (void)db.rollback();  // nothing is written yet: the counter stays as it was whatever the rollback answers
        return lock_failed();
    }

    const QString t = db::quote_identifier(table);
    const QString f = db::quote_identifier(field);
    // Both statements are kept with the connection: a run that adds many rows raises the
    // counter again and again. The read ends (its statement reset) before the commit.
    const auto up = db.change(QStringLiteral("UPDATE %1 SET %2 = coalesce(%2, 0) + 1 WHERE rowid = (SELECT min(rowid) FROM %1)")
                                  .arg(t, f));
    std::optional<qint64> key;
    const outcome read = up && *up == 1 ? db.read(QStringLiteral("SELECT %2 FROM %1 ORDER BY rowid LIMIT 1").arg(t, f), {},
                                                  [&key](const db::row_view& r) { key = r.value(0).toLongLong(); })
                                        : outcome::failure(QString());
    if (!read || !key) {
        (void)db.rollback();  // the raise is never committed: the counter stays as it was whatever the rollback answers
        return lock_failed();
    }
    // A commit that fails has rolled the raise back itself.
    if (!db.commit())
        return lock_failed();
    return *key;
}

qint64 lastkeydbf_qev(const QString& alias, const QString& counter)
{
    return lastkeydbf(alias, counter);
}

}  // namespace qaltin::shell
