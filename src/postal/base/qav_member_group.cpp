/*
 * Opens the postal database for windows and carries the save that the group windows share.
 * qav_open_tables_checked() sorts out what the user should be told and leaves the opening itself
 * to qav_open_tables(). start() fixes the mode and the ids on which adatmentes() later depends.
 * adatmentes() takes the name and the member ids from the derived class, checks them before any
 * write, then stores the group row and its member rows in one transaction.
 */
#include "postal/base/qav_member_group.h"

#include "postal/base/qav_database.h"
#include "postal/base/qav_members.h"

#include "shell/app_context.h"

#include "platform/db/alias_registry.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QFileInfo>

#include <algorithm>

namespace qaltin::postal {

// An empty `tables` asks for the file alone, as all_of() is true for an empty list. One missing
// table is enough to give nothing.
std::optional<db::database> qav_open_tables(const shell::radiokornyezet& env, const QStringList& tables)
{
    const QString file = qav_dbc_file(env);
    if (!QFileInfo::exists(file))
        return std::nullopt;
    auto db = db::database::open(file, db::database::mode::existing);
    if (!db || !std::all_of(tables.begin(), tables.end(), [&](const QString& t) { return db->table_exists(t); }))
        return std::nullopt;
    return *db;
}

std::optional<db::database> qav_open_tables_checked(const shell::radiokornyezet& env, const QString& alias,
                                                    const QStringList& tables, const QString& what)
{
    const QString problema = QStringLiteral("Probléma");
    const QString folytatas = QStringLiteral("Ezért most nem folytatom.");
    if (!alias.isEmpty() && db::alias_registry::instance().is_open(alias)) {
        ui::message(QStringLiteral("Valami használja az '%1' munkaterületet, ezért újból nem tudom megnyitni.").arg(alias) + u'\n'
                        + folytatas,
                    ui::msg_warning, problema);
        return std::nullopt;
    }
    // qav_open_tables() answers a missing file and a missing table alike, so the file is tested
    // here first to give it a message of its own.
    if (!QFileInfo::exists(qav_dbc_file(env))) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!") + u'\n' + folytatas,
                    ui::msg_warning, problema);
        return std::nullopt;
    }
    auto db = qav_open_tables(env, tables);
    if (!db)
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a ") + u'\n' + what + u'\n' + folytatas,
                    ui::msg_warning, problema);
    return db;
}

// A name the catalogue does not know fails here, before any statement reaches the database.
result<qint64> qav_insert_row(const db::database& db, const QString& table, const QVariantMap& values)
{
    const db::table_def* def = qav_table_def(table);
    if (!def)
        return result<qint64>::failure(QStringLiteral("Ismeretlen tábla: ") + table);
    return db.insert(*def, values);
}

bool qav_may_modify(const shell::dolgozo& worker)
{
    if (worker.may_modify())
        return true;
    ui::message(QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"),
                ui::msg_warning, QStringLiteral("Bocsi"));
    return false;
}

qav_member_group_core::qav_member_group_core(const shell::radiokornyezet& env, const shell::dolgozo& worker,
                                             qav_member_group_kind kind)
    : env_(env), worker_(worker), kind_(std::move(kind))
{
}

// With id 7, "NewRec" sets both whivas_id_ and cegid_ to 7, "ModRec" sets whivas_id_ to 7 and
// cegid_ to 0, and any other mode sets both to 0. adatmentes() looks for equal names under cegid_,
// so a "ModRec" window has to fill in the group's provider after this call.
void qav_member_group_core::start(const QString& mode, int id)
{
    mode_ = mode == u"NewRec" || mode == u"ModRec" ? mode : QStringLiteral("Teszt");
    whivas_id_ = mode_ == u"Teszt" ? 0 : id;
    cegid_ = mode_ == u"NewRec" ? id : 0;
}

// An empty answer keeps the window open with nothing saved; a focus value names the part to
// correct. "Teszt" closes without a save and returns before db_ is touched. The other modes need
// db_ to be filled.
qav_member_group_core::save_answer qav_member_group_core::adatmentes()
{
    if (mode_ == u"Teszt") {
        ui::status(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)"), 2000, true);
        return {false, true};
    }
    if (!may_save())
        return {};
    if (!qav_may_modify(worker_))
        return {};
    QString& text = group_name();
    const QString name = text.trimmed();
    if (const QString why = name_problem(name); !why.isEmpty()) {
        ui::status(why, 2000, true);
        return {false, false, focus::name};
    }
    // Empty rows and repeats are already gone here: list ids 0, 5, 5, 3 arrive as 5, 3. A list
    // holding just the empty row therefore counts as having no members.
    const QList<int> ids = wanted();
    if (ids.isEmpty()) {
        ui::message(kind_.no_members, ui::msg_warning, QStringLiteral("Adathiány!"));
        return {false, false, focus::members};
    }
    const db::database& db = *db_;
    const QString table = db::quote_identifier(kind_.table);
    const QString key = db::quote_identifier(kind_.key_field);
    const QString name_field = db::quote_identifier(kind_.name_field);
    // Letter case and accents count: only the very same trimmed name of the same provider is
    // taken.
    const auto same = db::read_all(db, QStringLiteral("SELECT %1, %2 FROM %3 WHERE id_ceg = ?").arg(key, name_field, table), {cegid_});
    if (!same) {
        tell_failed(kind_.table, same.error());
        return {};
    }
    // Stored names are trimmed as well, so a stored "A " blocks a new "A". In "ModRec" the group's
    // own row is passed over, otherwise saving under an unchanged name would be refused.
    for (const QVariantList& g : *same)
        if (g.value(1).toString().trimmed() == name && (mode_ != u"ModRec" || g.value(0).toInt() != whivas_id_)) {
            ui::message(kind_.same_name, ui::msg_warning, QStringLiteral("Név probléma"));
            return {};
        }
    db::transaction tx(db);
    if (!tx.active()) {
        tell_failed(kind_.table, db.last_error());
        return {};
    }
    int group = whivas_id_;
    if (mode_ == u"ModRec") {
        // A group that went meanwhile gets no member rows.
        auto up = db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, name_field, key), {name, group});
        if (!up) {
            tell_failed(kind_.table, up.error());
            return {};
        }
        if (up->numRowsAffected() < 1) {
            tx.rollback();
            ui::message(kind_.gone, ui::msg_warning, QStringLiteral("Mentési probléma"));
            return {};
        }
    } else {
        // The provider and the name are set after new_row(), so they win if the derived class
        // supplied the same fields.
        QVariantMap row = new_row();
        row[QStringLiteral("id_ceg")] = cegid_;
        row[kind_.name_field] = name;
        auto ins = qav_insert_row(db, kind_.table, row);
        if (!ins) {
            tell_failed(kind_.table, ins.error());
            return {};
        }
        // The new key is needed before the member rows are written, since it is their owner id.
        group = int(*ins);
    }
    // The member rows that stay are kept with their ids; the others and the duplicates go;
    // the new ones follow in the list's order.
    if (const outcome members = qav_write_members(db, kind_.link_table, kind_.link_owner, group, kind_.link_member, ids);
        !members) {
        tell_failed(kind_.link_table, members.error());
        return {};
    }
    if (!tx.commit()) {
        tell_failed(kind_.table, tx.error());
        return {};
    }
    // The name box and win_return_ change only after the commit, so a failed save leaves both as
    // they were.
    text = name;
    win_return_ = group;
    ui::status(kind_.saved, 1000);
    return {true, true};
}

}  // namespace qaltin::postal
