#include "shell/lastkey.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"

#include <QHash>

#include <mutex>
#include <optional>

namespace qaltin::shell {

namespace {

constexpr int lock_attempts = 3;
constexpr int lock_wait_ms = 1000;

// The counter was not raised; `why` (the database's words, when it gave any) follows on the
// next line.
qint64 lock_failed(const QString& why = QString())
{
    ui::message(QStringLiteral("Sikertelen azonosító foglalás!") + (why.isEmpty() ? QString() : str_crlf + why), ui::msg_warning,
                QStringLiteral("Gond"));
    return -2;
}

qint64 unknown_counter(const QString& counter)
{
    ui::message(QStringLiteral("Ismeretlen azonosító számláló: %1").arg(counter), ui::msg_warning, QStringLiteral("Gond"));
    return -2;
}

// The counter's field by connection, table and counter: a run that adds many rows raises it
// again and again, and the table's columns are read once for them all.
std::mutex known_fields_lock;
QHash<QString, QString> known_fields;

QString known_field(const QString& known_as, bool& known)
{
    const std::lock_guard hold(known_fields_lock);
    const auto it = known_fields.constFind(known_as);
    known = it != known_fields.cend();
    return known ? *it : QString();
}

void remember_field(const QString& known_as, const QString& field)
{
    const std::lock_guard hold(known_fields_lock);
    known_fields.insert(known_as, field);
}

void forget_field(const QString& known_as)
{
    const std::lock_guard hold(known_fields_lock);
    known_fields.remove(known_as);
}

// Only a numeric field of the table is a counter; its name goes into the statement.
QString counter_field(const db::database& db, const QString& table, const QString& counter)
{
    QString field;
    for (const auto& col : db.columns(table))
        if (col.name.compare(counter.trimmed(), Qt::CaseInsensitive) == 0 && col.is_number())
            field = col.name;
    return field;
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
    const QString known_as = QString::number(quintptr(db.handle())) + u'\n' + db.path() + u'\n' + table + u'\n' +
                             counter.trimmed().toLower();
    bool known = false;
    QString field = known_field(known_as, known);
    if (!known)
        field = counter_field(db, table, counter);
    if (field.isEmpty())
        return unknown_counter(counter);

    // The write lock of the file, tried as often as the table engine retries a lock.
    if (!db.set_busy_timeout(lock_wait_ms))
        return lock_failed();
    bool locked = false;
    for (int attempt = 0; attempt < lock_attempts && !locked; ++attempt)
        locked = db.begin();
    // Every later statement of the connection waits as long as it did before.
    const bool restored = db.set_busy_timeout(db::default_busy_timeout_ms);
    if (!locked)
        return lock_failed(db.last_error());
    if (!restored) {
        (void)db.rollback();  // nothing is written yet: the counter stays as it was whatever the rollback answers
        return lock_failed();
    }

    const QString t = db::quote_identifier(table);
    // Both statements are kept with the connection: a run that adds many rows raises the
    // counter again and again. The read ends (its statement reset) before the commit.
    const auto raise = [&] {
        return db.change(QStringLiteral("UPDATE %1 SET %2 = coalesce(%2, 0) + 1 WHERE rowid = (SELECT min(rowid) FROM %1)")
                             .arg(t, db::quote_identifier(field)));
    };
    auto up = raise();
    if (!up && known) {
        // The table changed since its field was found (a failed statement changes nothing).
        field = counter_field(db, table, counter);
        if (field.isEmpty()) {
            (void)db.rollback();  // nothing is written: the counter stays as it was whatever the rollback answers
            forget_field(known_as);
            return unknown_counter(counter);
        }
        up = raise();
    }
    const QString f = db::quote_identifier(field);
    std::optional<qint64> key;
    const outcome read = up && *up == 1 ? db.read(QStringLiteral("SELECT %2 FROM %1 ORDER BY rowid LIMIT 1").arg(t, f), {},
                                                  [&key](const db::row_view& r) { key = r.value(0).toLongLong(); })
                                        : outcome::failure(up ? QString() : up.error());
    if (!read || !key) {
        (void)db.rollback();  // the raise is never committed: the counter stays as it was whatever the rollback answers
        return lock_failed(read.error());
    }
    // A commit that fails has rolled the raise back itself.
    if (!db.commit())
        return lock_failed(db.last_error());
    remember_field(known_as, field);
    return *key;
}

qint64 lastkeydbf_qev(const QString& alias, const QString& counter)
{
    return lastkeydbf(alias, counter);
}

}  // namespace qaltin::shell
