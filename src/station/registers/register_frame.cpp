/*
 * Carries the shared run-time parts of the registers: moving to a neighbouring record, choosing
 * the partner pick list, laying down work tables, and telling the user when one cannot be relied
 * on. A step first works out the key to go to, then lets the register's own read load it. Work
 * tables are made by one routine that returns its error and a second that shows it. Their
 * reliability hangs on a single flag: a failed write lowers it, and saving is refused until the
 * register marks the table complete again.
 */
#include "station/registers/register_frame.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/qumrutin.h"

#include "platform/db/field_rules.h"
#include "platform/db/statement_error.h"
#include "platform/file_sync.h"
#include "platform/message.h"

#include <QDir>
#include <QHash>

namespace qaltin::station {

// ---- the rules of a register

void register_rules::step_in(const db::database& db, const step_order& order, int step)
{
    const auto out = step_in_order(db, order, key(), step);
    if (!out) {
        tell_read_failure(out.error());
        return;
    }
    // Without a key there is nothing to load and only the status text is shown. After a failed
    // read the step ends here, so the status does not announce a move that the screen did not
    // follow.
    if (out->read_key && !read(*out->read_key))
        return;
    if (!out->status.isEmpty())
        ui::status(out->status);
}

// ---- pick lists

namespace {
pick_list& partner_slot()
{
    static pick_list p;
    return p;
}
}  // namespace

void set_partner_pick_list(pick_list list)
{
    partner_slot() = std::move(list);
}

pick_list partner_pick_list()
{
    // The choice is made at each call, so a generic list installed later still takes effect as
    // long as no partner list has been set.
    return partner_slot() ? partner_slot() : generic_pick_list();
}

// ---- work tables

result<db::database> create_work_table(const shell::radiokornyezet& env, const db::table_def& def)
{
    const QString dir = env.dir_path(env.tmpdir);
    if (const outcome made = platform::make_path(dir); !made)
        return result<db::database>::failure(QStringLiteral("A munkakönyvtár nem hozható létre: %1").arg(QDir::toNativeSeparators(dir))
                                             + shell::str_crlf + made.error());
    auto work = db::database::open(db::directory_tables_path(dir));
    if (!work)
        return work;
    // The work directory's tables are laid down again at every run: no write waits for the disk.
    if (auto fast = work->write_without_disk_sync(); !fast)
        return result<db::database>::failure(fast.error());
    // A table left from an earlier run goes first, so the new one starts empty and with the
    // columns of def. Only the table of this name is dropped.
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
        ui::message(QStringLiteral("Nem tudtam megnyitni az összes átmenti táblát, ezért kilépek!\r\n") + made.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"), 15000);
        return false;
    }
    // Assigned on success only: after a failure the caller's connection is still the one it passed
    // in.
    work = *made;
    return true;
}

namespace {
const QString crlf = QStringLiteral("\r\n");
}  // namespace

bool work_table_state::failed(const QString& error)
{
    // From here on ready_for_save refuses; the constant false lets check pass this result straight
    // on.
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
    // Text that does not parse or names no table gives an empty definition, without a message; of
    // several tables only the first is taken.
    return cat && !cat->tables().isEmpty() ? cat->tables().first() : db::table_def{};
}

}  // namespace qaltin::station
