/*
 * Opens a database's tables under an alias prefix, reads their rows as field → value maps, and
 * finds the key to show next when a window steps through a table. A table_session must be opened
 * before its reads; open() borrows tables another window holds or has the routine library open
 * them, and close() treats the two cases differently. Stepping needs just a database handle:
 * step_in_order() checks that the current row is stored, asks neighbour() for the next key, and
 * turns to first_key() or last_stored_key() at an end or for a lost row. It answers a key; reading
 * the record is left to the caller.
 */
#include "shell/record_frame.h"

#include "shell/dbctable.h"
#include "shell/qumrutin.h"

#include "platform/db/field_rules.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>

namespace qaltin::shell {

// The given text is trimmed and uppercased but new_text and mod_text are not, so those must come
// in uppercase: " newceg " matches "NEWCEG", while a new_text of "NewCeg" could never match. A
// variant of another type than QString is not converted, so a number or an unset mode is normal.
call_mode parse_call_mode(const QVariant& mode, const QString& new_text, const QString& mod_text)
{
    if (mode.typeId() != QMetaType::QString)
        return call_mode::normal;
    const QString m = mode.toString().trimmed().toUpper();
    if (m == new_text)
        return call_mode::new_record;
    if (m == mod_text)
        return call_mode::modify;
    return call_mode::normal;
}

qint64 call_key(const QVariant& key)
{
    bool ok = false;
    const qint64 k = key.toLongLong(&ok);
    return ok ? k : 0;
}

QString unsaved_edits_question()
{
    return QStringLiteral("Az adatlapon el nem mentett módosítások vannak!") + QStringLiteral("\r\n")
           + QStringLiteral("Biztosan elveted őket?");
}

// ---- table_session

table_session::table_session(QString prefix, QString routine, QString probe_table)
    : prefix_(std::move(prefix)), routine_(std::move(routine)), probe_table_(std::move(probe_table))
{
}

// Closes a session that was left open; after an explicit close() the handle is already reset and
// this call does nothing.
table_session::~table_session()
{
    close();
}

bool table_session::open(const radiokornyezet& env)
{
    auto& ws = dbc_workspace::instance();
    if (reuse_open_) {
        // The probe table's alias stands for all the tables of the prefix. When no container holds
        // it, an ordinary opening follows below.
        auto [held, table] = ws.alias_owner(prefix_ + probe_table_);
        if (held) {
            // The window that holds them may hold a file gone from its directory since: a
            // form over it would show what no file keeps any more, and save into nothing.
            if (const outcome same = held->db.same_file(); !same) {
                ui::message(same.error() + QStringLiteral("\r\n")
                                + QStringLiteral("Az ablakot nem nyitom meg. Zárja be az adatbázist használó ablakokat, tegye "
                                                 "vissza a fájlt (például a mentésből), majd próbálja újra."),
                            ui::msg_warning, QStringLiteral("Figyelem"));
                return false;
            }
            borrowed_ = true;
            db_ = held->db;
            catalogue_ = held->catalogue;
            container_path_ = held->path;
            return true;
        }
    }
    // Noted before the routine runs, because the opening changes the current container. The path
    // is kept, not the pointer, since that container may be gone when close() looks for it.
    if (const dbc_container* c = ws.current()) {
        had_previous_ = true;
        previous_path_ = c->path;
    }
    const int code = qumrutin(routine_ + QStringLiteral("_OPEN"), &env, prefix_, QStringLiteral("OFF")).toInt();
    if (code < 0)
        return false;
    auto [container, table] = ws.alias_owner(prefix_ + probe_table_);
    if (!container)
        return false;
    db_ = container->db;
    catalogue_ = container->catalogue;
    container_path_ = container->path;
    return true;
}

void table_session::close()
{
    if (!db_.is_open())
        return;
    // Borrowed tables belong to the window that opened them: the session drops its handle, runs no
    // closing routine and leaves the current container as it is.
    if (borrowed_) {
        borrowed_ = false;
        db_ = db::database();
        return;
    }
    auto& ws = dbc_workspace::instance();
    // Looked up again by path; if the container is gone, only the previous one is restored. The
    // routine receives just the prefix, so the container is made current before the call.
    if (dbc_container* c = ws.find(container_path_)) {
        ws.set_current(c);
        qumrutin(routine_ + QStringLiteral("_CLOSE"), prefix_);
        // The container itself is closed only when none was current before the opening and no
        // alias is left in it, so tables open under another prefix keep it open.
        if (!had_previous_ && c->aliases.isEmpty())
            ws.close(container_path_);
    }
    if (had_previous_)
        if (dbc_container* prev = ws.find(previous_path_))
            ws.set_current(prev);
    db_ = db::database();
}

const db::table_def& table_session::def(const QString& table) const
{
    // Static because a reference to it is returned. With this empty definition an unknown table
    // needs no null check: blank() gives an empty map and read_row() fails at its has_field()
    // test.
    static const db::table_def none;
    const db::table_def* d = catalogue_.table(table);
    return d ? *d : none;
}

QVariantMap table_session::blank(const QString& table) const
{
    QVariantMap row;
    for (const db::field_def& f : def(table).fields)
        row.insert(f.name, db::blank_value(f));
    return row;
}

result<std::optional<QVariantMap>> table_session::read_row(const QString& table, const QString& key_field, qint64 key) const
{
    using answer = result<std::optional<QVariantMap>>;
    const db::table_def& d = def(table);
    if (!d.has_field(key_field))
        return answer::failure(QStringLiteral("A(z) %1 tábla nem olvasható: nincs %2 mezője.").arg(table, key_field));
    // Names cannot be bound as parameters, so they are quoted into the text and only the key is
    // bound. If several rows hold the key, the one with the lowest rowid is taken. The answer has
    // two levels: the outer one tells a failed read, the inner one a missing row.
    const auto stored = db::read_first_map(db_,
                                           QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY rowid LIMIT 1")
                                               .arg(db::quote_identifier(table), db::quote_identifier(key_field)),
                                           {key});
    if (!stored)
        return answer::failure(stored.error());
    if (!*stored)
        return std::nullopt;
    // Field names as the engine names them, whatever their case in the file.
    QHash<QString, QVariant> by_name;
    for (auto it = (*stored)->cbegin(); it != (*stored)->cend(); ++it)
        by_name.insert(it.key().toLower(), it.value());
    // The result is keyed by the catalogue's spelling. A catalogue field that the file lacks
    // reaches from_stored() as an invalid variant, and a column the catalogue does not know is
    // dropped.
    QVariantMap row = blank(table);
    for (const db::field_def& f : d.fields)
        row.insert(f.name, db::from_stored(f, by_name.value(f.name.toLower())));
    return row;
}

result<QVariantMap> table_session::row_or_blank(const QString& table, const QString& key_field, qint64 key) const
{
    if (key <= 0)
        return blank(table);
    const auto row = read_row(table, key_field, key);
    // A failed read must not become a blank row, or the window would show an existing record as
    // empty.
    if (!row)
        return result<QVariantMap>::failure(row.error());
    return row->value_or(blank(table));
}

result<bool> table_session::has_row(const QString& table, const QString& key_field, qint64 key) const
{
    const auto found = db::read_first(db_, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                               .arg(db::quote_identifier(table), db::quote_identifier(key_field)),
                                      {key});
    if (!found)
        return result<bool>::failure(found.error());
    return found->has_value();
}

db::pick_request table_session::pick_in(const QString& table, const QString& key_field, const QString& order_field) const
{
    db::pick_request req;
    // The request points at this session's own handle, so it must be used while the session lives
    // and before close() resets db_.
    req.db = &db_;
    req.table = table;
    req.alias = prefix_ + table;
    req.key_field = key_field;
    req.order_field = order_field;
    return req;
}

// ---- stepping

namespace {

// The order's sort key of table alias `t` (empty for none): every order field, a missing
// value as an empty text, then the key; with a direction, each part sorted that way.
QString order_key(const step_order& o, const QString& t, const QString& dir = QString())
{
    // With order_field nev, then_field tipus, key_field kod, alias t and DESC the result is,
    // quoting aside: coalesce(t.nev, '') DESC, coalesce(t.tipus, '') DESC, t.kod DESC. The
    // direction is repeated because SQL applies it to one term only. Without a direction the list
    // serves as a row value for comparing; there coalesce keeps rows with a NULL field from being
    // skipped, as a comparison with NULL is not true.
    const QString prefix = t.isEmpty() ? QString() : t + u'.';
    const QString after = dir.isEmpty() ? QString() : u' ' + dir;
    QStringList parts;
    for (const QString& f : {o.order_field, o.then_field})
        if (!f.isEmpty())
            parts.append(QStringLiteral("coalesce(%1%2, '')%3").arg(prefix, db::quote_identifier(f), after));
    parts.append(prefix + db::quote_identifier(o.key_field) + after);
    return parts.join(QStringLiteral(", "));
}

result<qint64> first_key(const db::database& db, const step_order& o, bool last)
{
    // Reversing every part of the sort key brings the last row to the front, so one LIMIT 1 query
    // serves both ends.
    const QString dir = last ? QStringLiteral("DESC") : QStringLiteral("ASC");
    const auto key = db::read_value(db, QStringLiteral("SELECT %2 FROM %1 ORDER BY %3 LIMIT 1")
                                            .arg(db::quote_identifier(o.table), db::quote_identifier(o.key_field),
                                                 order_key(o, QString(), dir)),
                                    {}, 0);
    if (!key)
        return result<qint64>::failure(key.error());
    return key->toLongLong();
}

// The row `distance` rows after (or before) the row of key in the order; nullopt when the
// order runs out first.
result<std::optional<qint64>> neighbour(const db::database& db, const step_order& o, qint64 key, bool forward,
                                        int distance = 1)
{
    // Going back turns both the comparison and the sort round. With the sort still ascending, the
    // first match would be the first row of the table and not the nearest one before.
    const QString cmp = forward ? QStringLiteral(">") : QStringLiteral("<");
    const QString dir = forward ? QStringLiteral("ASC") : QStringLiteral("DESC");
    // Each row's sort key is compared as a whole with the current row's, so the key decides
    // between rows with equal order fields. OFFSET skips the nearer rows: a distance of 3 gives
    // OFFSET 2, the third row. If no row holds the key, the subquery is NULL and nothing
    // qualifies, which would look like the end of the order; step_in_order() therefore checks the
    // row first.
    const auto next = db::read_first(db, QStringLiteral("SELECT t.%2 FROM %1 t WHERE (%3) %4 (SELECT %5 FROM %1 WHERE %2 = ?) ORDER BY %6 LIMIT 1 OFFSET ?")
                                             .arg(db::quote_identifier(o.table), db::quote_identifier(o.key_field),
                                                  order_key(o, QStringLiteral("t")), cmp, order_key(o, QString()),
                                                  order_key(o, QStringLiteral("t"), dir)),
                                     {key, std::max(distance, 1) - 1});
    if (!next)
        return result<std::optional<qint64>>::failure(next.error());
    if (!*next)
        return std::optional<qint64>();
    return std::optional<qint64>((*next)->value(0).toLongLong());
}

}  // namespace

const step_texts& register_step_texts()
{
    static const step_texts texts{QStringLiteral("Legelső rekordra léptem."), QStringLiteral("Legutolsó rekordra léptem."),
                                  QStringLiteral("Legelső rekordon állok."), QStringLiteral("Legutolsó rekordon állok."),
                                  QStringLiteral("Ismeretlen azonosító, ezért a legutolsó rekordra lépek."), true};
    return texts;
}

result<step_outcome> step_in_order(const db::database& db, const step_order& order, qint64 current_key, int step,
                                   const step_texts& texts)
{
    using answer = result<step_outcome>;
    if (step == 0)
        return step_outcome{};
    const auto jump = [&](bool last, const QString& status, bool bell) -> answer {
        const auto key = first_key(db, order, last);
        if (!key)
            return answer::failure(key.error());
        return step_outcome{*key, status, bell};
    };
    bool found = false;
    // A key of 0 or less stays not found without a query.
    if (current_key > 0) {
        const auto there = db::read_first(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                                  .arg(db::quote_identifier(order.table), db::quote_identifier(order.key_field)),
                                          {current_key});
        if (!there)
            return answer::failure(there.error());
        found = there->has_value();
    }
    if (!texts.tens_jump_to_ends) {
        if (!found) {
            // Last by rowid, not by the window's order, so this row may stand anywhere in that
            // order.
            const auto last = last_stored_key(db, order.table, order.key_field);
            if (!last)
                return answer::failure(last.error());
            // An empty table has no row to step to: both ends are reached at once.
            if (*last == 0)
                return step_outcome{std::nullopt, step > 0 ? texts.at_last : texts.at_first, true};
            return step_outcome{*last, texts.unknown_id, false};
        }
        // The sign gives the direction and the size the distance. On row 4 of 8, a step of 10
        // finds no tenth row after it, and the jump below answers row 8 with the bell. A step of
        // -1 on row 1 answers row 1 again.
        const auto next = neighbour(db, order, current_key, step > 0, std::abs(step));
        if (!next)
            return answer::failure(next.error());
        if (*next)
            return step_outcome{**next, QString(), false};
        return jump(step > 0, step > 0 ? texts.last_reached : texts.first_reached, true);
    }
    // An empty table also ends here, and the jump then answers key 0.
    if (!found)
        return jump(true, texts.unknown_id, false);
    // Tested before neighbour() is asked, so the jump is made and reported even when the row shown
    // is already at that end.
    if (step <= -10)
        return jump(false, texts.first_reached, false);
    if (step >= 10)
        return jump(true, texts.last_reached, false);
    // The size of the step is not passed on: from -9 to 9 it moves one row, so 5 acts like 1. At
    // an end no key is answered and the bell stays silent.
    const auto next = neighbour(db, order, current_key, step > 0);
    if (!next)
        return answer::failure(next.error());
    if (*next)
        return step_outcome{**next, QString(), false};
    return step_outcome{std::nullopt, step > 0 ? texts.at_last : texts.at_first, false};
}

result<qint64> last_stored_key(const db::database& db, const QString& table, const QString& key_field)
{
    const auto key = db::read_value(db, QStringLiteral("SELECT %2 FROM %1 ORDER BY rowid DESC LIMIT 1")
                                            .arg(db::quote_identifier(table), db::quote_identifier(key_field)),
                                    {}, 0);
    if (!key)
        return result<qint64>::failure(key.error());
    return key->toLongLong();
}

void tell_read_failure_after_write(const QString& error)
{
    ui::message(error + QStringLiteral("\r\n") + QStringLiteral("A változások az adatbázisba kerültek, csak a képernyő nem mutatja mindet."),
                ui::msg_warning, QStringLiteral("Olvasási hiba"));
}

bool tell_read_failure(const QString& error)
{
    ui::message(error + QStringLiteral("\r\n") + QStringLiteral("A műveletet nem végeztem el, semmit nem írtam."), ui::msg_warning,
                QStringLiteral("Olvasási hiba"));
    return false;
}

QString field_text(const QVariantMap& record, const QString& field)
{
    // A field the record does not hold gives an invalid variant, and so an empty text like a blank
    // field.
    return record.value(field).toString().trimmed();
}

}  // namespace qaltin::shell
