#include "station/registers/register_frame.h"

#include "shell/dbctable.h"
#include "shell/qumrutin.h"

#include "platform/db/field_rules.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QDir>
#include <QHash>

namespace qaltin::station {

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

// ---- registry_session

registry_session::registry_session(QString prefix) : prefix_(std::move(prefix)) {}

registry_session::~registry_session()
{
    close();
}

bool registry_session::open(const shell::radiokornyezet& env)
{
    auto& ws = shell::dbc_workspace::instance();
    if (const shell::dbc_container* c = ws.current()) {
        had_previous_ = true;
        previous_path_ = c->path;
    }
    const int code = shell::qumrutin(QStringLiteral("QEV_DBC_OPEN"), &env, prefix_, QStringLiteral("OFF")).toInt();
    if (code < 0)
        return false;
    auto [container, table] = ws.alias_owner(prefix_ + QStringLiteral("partner"));
    if (!container)
        return false;
    db_ = container->db;
    catalogue_ = container->catalogue;
    container_path_ = container->path;
    return true;
}

void registry_session::close()
{
    if (!db_.is_open())
        return;
    auto& ws = shell::dbc_workspace::instance();
    if (shell::dbc_container* c = ws.find(container_path_)) {
        ws.set_current(c);
        shell::qumrutin(QStringLiteral("QEV_DBC_CLOSE"), prefix_);
        if (!had_previous_ && c->aliases.isEmpty())
            ws.close(container_path_);
    }
    if (had_previous_)
        if (shell::dbc_container* prev = ws.find(previous_path_))
            ws.set_current(prev);
    db_ = db::database();
}

const db::table_def& registry_session::def(const QString& table) const
{
    static const db::table_def none;
    const db::table_def* d = catalogue_.table(table);
    return d ? *d : none;
}

QVariantMap registry_session::blank(const QString& table) const
{
    QVariantMap row;
    for (const db::field_def& f : def(table).fields)
        row.insert(f.name, db::blank_value(f));
    return row;
}

result<std::optional<QVariantMap>> registry_session::read_row(const QString& table, const QString& key_field, qint64 key) const
{
    using answer = result<std::optional<QVariantMap>>;
    const db::table_def& d = def(table);
    if (!d.has_field(key_field))
        return answer::failure(QStringLiteral("A(z) %1 tábla nem olvasható: nincs %2 mezője.").arg(table, key_field));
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
    QVariantMap row = blank(table);
    for (const db::field_def& f : d.fields)
        row.insert(f.name, db::from_stored(f, by_name.value(f.name.toLower())));
    return row;
}

result<QVariantMap> registry_session::row_or_blank(const QString& table, const QString& key_field, qint64 key) const
{
    if (key <= 0)
        return blank(table);
    const auto row = read_row(table, key_field, key);
    if (!row)
        return result<QVariantMap>::failure(row.error());
    return row->value_or(blank(table));
}

result<bool> registry_session::has_row(const QString& table, const QString& key_field, qint64 key) const
{
    const auto found = db::read_first(db_, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                               .arg(db::quote_identifier(table), db::quote_identifier(key_field)),
                                      {key});
    if (!found)
        return result<bool>::failure(found.error());
    return found->has_value();
}

pick_request registry_session::pick_in(const QString& table, const QString& key_field, const QString& order_field) const
{
    pick_request req;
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
    const QString dir = last ? QStringLiteral("DESC") : QStringLiteral("ASC");
    const auto key = db::read_value(db, QStringLiteral("SELECT %2 FROM %1 ORDER BY %3 LIMIT 1")
                                            .arg(db::quote_identifier(o.table), db::quote_identifier(o.key_field),
                                                 order_key(o, QString(), dir)),
                                    {}, 0);
    if (!key)
        return result<qint64>::failure(key.error());
    return key->toLongLong();
}

result<std::optional<qint64>> neighbour(const db::database& db, const step_order& o, qint64 key, bool forward)
{
    const QString cmp = forward ? QStringLiteral(">") : QStringLiteral("<");
    const QString dir = forward ? QStringLiteral("ASC") : QStringLiteral("DESC");
    const auto next = db::read_first(db, QStringLiteral("SELECT t.%2 FROM %1 t WHERE (%3) %4 (SELECT %5 FROM %1 WHERE %2 = ?) ORDER BY %6 LIMIT 1")
                                             .arg(db::quote_identifier(o.table), db::quote_identifier(o.key_field),
                                                  order_key(o, QStringLiteral("t")), cmp, order_key(o, QString()),
                                                  order_key(o, QStringLiteral("t"), dir)),
                                     {key});
    if (!next)
        return result<std::optional<qint64>>::failure(next.error());
    if (!*next)
        return std::optional<qint64>();
    return std::optional<qint64>((*next)->value(0).toLongLong());
}

}  // namespace

result<step_outcome> step_in_order(const db::database& db, const step_order& order, qint64 current_key, int step)
{
    using answer = result<step_outcome>;
    if (step == 0)
        return step_outcome{};
    const auto jump = [&](bool last, const QString& status) -> answer {
        const auto key = first_key(db, order, last);
        if (!key)
            return answer::failure(key.error());
        return step_outcome{*key, status};
    };
    bool found = false;
    if (current_key > 0) {
        const auto there = db::read_first(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                                  .arg(db::quote_identifier(order.table), db::quote_identifier(order.key_field)),
                                          {current_key});
        if (!there)
            return answer::failure(there.error());
        found = there->has_value();
    }
    if (!found)
        return jump(true, msg_unknown_id);
    if (step <= -10)
        return jump(false, msg_first_reached);
    if (step >= 10)
        return jump(true, msg_last_reached);
    const auto next = neighbour(db, order, current_key, step > 0);
    if (!next)
        return answer::failure(next.error());
    if (*next)
        return step_outcome{**next, QString()};
    return step_outcome{std::nullopt, step > 0 ? msg_at_last : msg_at_first};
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

// ---- the rules of a register

void register_rules::step_in(const db::database& db, const step_order& order, int step)
{
    const auto out = step_in_order(db, order, key(), step);
    if (!out) {
        tell_read_failure(out.error());
        return;
    }
    if (out->read_key && !read(*out->read_key))
        return;
    if (!out->status.isEmpty())
        ui::status(out->status);
}

// ---- pick lists

namespace {
pick_list& generic_slot()
{
    static pick_list p;
    return p;
}
pick_list& partner_slot()
{
    static pick_list p;
    return p;
}
}  // namespace

void set_generic_pick_list(pick_list list)
{
    generic_slot() = std::move(list);
}

void set_partner_pick_list(pick_list list)
{
    partner_slot() = std::move(list);
}

pick_list generic_pick_list()
{
    return generic_slot();
}

pick_list partner_pick_list()
{
    return partner_slot() ? partner_slot() : generic_slot();
}

result<QList<pick_list_row>> read_pick_rows(const pick_request& request)
{
    if (!request.db || request.table.isEmpty())
        return result<QList<pick_list_row>>::failure(QStringLiteral("Nincs megadva a választás táblája."));
    const auto quoted = &db::quote_identifier;
    QStringList cols{quoted(request.key_field)};
    for (const QString& f : request.shown)
        cols << quoted(f);
    // A list cut short by a failed read would offer fewer rows than the table holds.
    const QString order = request.then_field.isEmpty() ? quoted(request.order_field)
                                                       : quoted(request.order_field) + QStringLiteral(", ") + quoted(request.then_field);
    const auto read = db::read_all(*request.db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %4")
                                                    .arg(cols.join(QStringLiteral(", ")), quoted(request.table), order,
                                                         quoted(request.key_field)));
    if (!read)
        return result<QList<pick_list_row>>::failure(read.error());
    QList<pick_list_row> rows;
    for (const QVariantList& values : *read) {
        pick_list_row row{values.value(0).toLongLong(), {}};
        for (int c = 1; c < cols.size(); ++c)
            row.shown << values.value(c).toString();
        rows.append(row);
    }
    return rows;
}

int find_pick_row(const QList<pick_list_row>& rows, const QString& text)
{
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].text().startsWith(text, Qt::CaseInsensitive))
            return r;
    return -1;
}

qint64 pick_row(const pick_list& pick, const pick_request& request)
{
    const qint64 chosen = pick ? pick(request) : -1;
    if (chosen <= 0)
        ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
    return chosen;
}

// ---- work tables

result<db::database> create_work_table(const shell::radiokornyezet& env, const db::table_def& def)
{
    const QString dir = env.dir_path(env.tmpdir);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return result<db::database>::failure(QStringLiteral("A munkakönyvtár nem hozható létre: %1").arg(dir));
    auto work = db::database::open(db::directory_tables_path(dir));
    if (!work)
        return work;
    if (work->table_exists(def.name))
        if (auto dropped = work->drop_table(def.name); !dropped)
            return result<db::database>::failure(dropped.error());
    if (auto made = work->create_table(def); !made)
        return result<db::database>::failure(made.error());
    return work;
}

bool open_work_table(const shell::radiokornyezet& env, const db::table_def& def, db::database& work)
{
    auto made = create_work_table(env, def);
    if (!made) {
        ui::message(QStringLiteral("Nem tudtam megnyitni az összes átmenti táblát, ezért kilépek!"), ui::msg_warning,
                    QStringLiteral("Figyelem"), 15000);
        return false;
    }
    work = *made;
    return true;
}

namespace {
const QString crlf = QStringLiteral("\r\n");
}  // namespace

bool work_table_state::failed(const QString& error)
{
    complete_ = false;
    ui::message(QStringLiteral("Nem sikerült írni a(z) %1 munkatáblát, ezért hiányos:").arg(table_) + crlf + error
                    + crlf + QStringLiteral("Amíg a rekordot újra be nem olvasod, nem mentem el."),
                ui::msg_warning, QStringLiteral("Figyelem"));
    return false;
}

bool work_table_state::ready_for_save(const QString& what) const
{
    if (complete_)
        return true;
    ui::message(QStringLiteral("A(z) %1 munkatábla hiányos, mert egy korábbi írása nem sikerült, ezért %2 nem mentettem el.")
                        .arg(table_, what)
                    + crlf + QStringLiteral("Olvasd be újra a rekordot, és ismételd meg a módosítást!"),
                ui::msg_warning, QStringLiteral("Mentési hiba"));
    return false;
}

void work_table_state::tell_unchanged(const QString& error) const
{
    ui::message(QStringLiteral("A(z) %1 munkatábla nem vette át a módosítást, a sor maradt, ahogy volt:").arg(table_) + crlf + error,
                ui::msg_warning, QStringLiteral("Figyelem"));
}

void work_table_state::tell_not_followed(const QString& error) const
{
    ui::message(QStringLiteral("A mentés megtörtént, de a(z) %1 munkatábla nem vette át a mentett azonosítókat:").arg(table_) + crlf
                    + error + crlf + QStringLiteral("A mentett rekordot újra beolvasom."),
                ui::msg_warning, QStringLiteral("Figyelem"));
}

QString work_table_state::read_error(const QString& error) const
{
    return QStringLiteral("A(z) %1 munkatábla nem olvasható:").arg(table_) + crlf + error;
}

db::table_def parse_table_def(const QString& text)
{
    auto cat = db::catalogue::parse(text);
    return cat && !cat->tables().isEmpty() ? cat->tables().first() : db::table_def{};
}

QString field_text(const QVariantMap& record, const QString& field)
{
    return record.value(field).toString().trimmed();
}

}  // namespace qaltin::station
