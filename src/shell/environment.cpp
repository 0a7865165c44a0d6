/*
 * Keeps named setups (directories, a default postal company, a wizard switch) as rows of the
 * radioini table in the start directory's table file, and loads, saves and deletes them. Loading,
 * saving and deleting first call open_kornyezetdbf, which creates, upgrades or repairs the table
 * and claims the alias env_radio. They then work over a connection of their own and release the
 * alias with close_kornyezetdbf. An open made while the alias is held is refused, so these steps
 * must not overlap. A load ends by checking the chosen company against the postal database, and
 * set_publicenv hands the directories to the running program.
 */
#include "shell/environment.h"

#include "shell/app_context.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

#include <array>

namespace qaltin::shell {

namespace {

// Serves as a lock within the program: open_kornyezetdbf claims it last and refuses to run while
// it is held. A path that returns after a successful open without closing would block each later
// load and save.
const QString env_alias = QStringLiteral("env_radio");
const QString setup_table = QStringLiteral("radioini");
// Holds the rows from before the latest rebuild; the next rebuild drops it to free the name.
const QString setup_old_table = QStringLiteral("radioini_old");

// Ties a column of radioini to the member that holds it and to its default, so that defaults,
// loading, saving and copying walk one list and cannot disagree about a directory.
struct dir_field {
    const char* field;
    QString radiokornyezet::*member;
    const char* fallback;
};

// The directories in the order of the setup table, with their defaults.
const std::array<dir_field, 32>& dir_fields()
{
    // Column and member names differ in places (qzdatadir fills qupla_datadir), so the pairing
    // here is what counts. A new directory needs its line, a larger array size and a column in the
    // setup schema. A size larger than the list would leave entries with null pointers, which the
    // loops would follow.
    static const std::array<dir_field, 32> fields{{
        {"be_datadir", &radiokornyezet::be_datadir, ".\\dbf_bereng\\"},
        {"be_refdir", &radiokornyezet::be_refdir, ".\\refdbf\\minta_bereng\\"},
        {"qevdatadir", &radiokornyezet::qev_datadir, ".\\dbf_qev\\"},
        {"qevrefdir", &radiokornyezet::qev_refdir, ".\\refdbf\\minta_qev\\"},
        {"dtmdir", &radiokornyezet::dtmdir, ".\\dtm\\"},
        {"isatdir", &radiokornyezet::isatdir, ".\\isatdbf\\"},
        {"koordir", &radiokornyezet::koordir, ".\\koordbf\\"},
        {"mapdir", &radiokornyezet::mapdir, ".\\mapdbf\\"},
        {"mappicdir", &radiokornyezet::mappicdir, ".\\mappic\\"},
        {"mehdir", &radiokornyezet::mehdir, ".\\meh\\"},
        {"meresdir", &radiokornyezet::meresdir, ".\\meres\\"},
        {"mikrodir", &radiokornyezet::mikrodir, ".\\mikrodbf\\"},
        {"mintadir", &radiokornyezet::mintadir, ".\\refdbf\\mintadbf\\"},
        {"musordir", &radiokornyezet::musordir, ".\\musordbf\\"},
        {"qavdirdata", &radiokornyezet::qav_dir_data, ".\\dbc_qav\\"},
        {"qavdirref", &radiokornyezet::qav_dir_ref, ".\\refdbf\\minta_qav\\"},
        {"qzdatadir", &radiokornyezet::qupla_datadir, ".\\dbf_qupla\\"},
        {"qzrefdir", &radiokornyezet::qupla_refdir, ".\\refdbf\\minta_qupla\\"},
        {"qzsetupdir", &radiokornyezet::qupla_setupdir, ".\\dbf_qupla\\setup\\"},
        {"qztmpdir", &radiokornyezet::qupla_tmpdir, ".\\dbf_qupla\\tmp\\"},
        {"refdir", &radiokornyezet::refdir, ".\\refdbf\\"},
        {"rszdir", &radiokornyezet::rszdir, ".\\rsz\\"},
        {"tmpdir", &radiokornyezet::tmpdir, ".\\tmp\\"},
        {"urhdir", &radiokornyezet::urhdir, ".\\urhdbf\\"},
        {"hcminputfx", &radiokornyezet::hcminputfxdir, "c:\\hcm\\"},
        {"hcminputlm", &radiokornyezet::hcminputlmdir, "c:\\hcm\\"},
        {"hcmexe", &radiokornyezet::hcmexedir, "c:\\hcm\\"},
        {"hcmborder", &radiokornyezet::hcmborderdir, "c:\\border\\"},
        {"hcmtopo", &radiokornyezet::hcmtopodir, "c:\\topo\\"},
        {"qubdatadir", &radiokornyezet::qubdatadir, ".\\dbc_qub\\"},
        {"qubrefdir", &radiokornyezet::qubrefdir, ".\\refdbf\\minta_qub\\"},
        {"qonsela", &radiokornyezet::qonselaexedir, "d:\\qonsela\\"},
    }};
    return fields;
}

const db::table_def& setup_def()
{
    // Built on the first call and copied out of the catalogue, which is a temporary and gone after
    // this statement. The built-in schema must declare radioini, since the pointer from table() is
    // dereferenced at once.
    static const db::table_def def =
        *db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/setup.schema")).table(setup_table);
    return def;
}

// Opens the start directory's table file; the error text on failure.
result<db::database> open_setup_file(const QString& path, bool create)
{
    // open_kornyezetdbf asks for create; the steps that follow a successful open ask for existing,
    // as the file must be there by then.
    return db::database::open(path, create ? db::database::mode::create : db::database::mode::existing);
}

// Builds the full row for write_setup, keyed by column name. Texts are trimmed here and again on
// reading, so padding around a name or path does not survive a round trip. The three jel_ flags
// are left out, because they come from the company table.
QVariantMap to_row(const radiokornyezet& env)
{
    QVariantMap row;
    row.insert(QStringLiteral("setupname"), env.setupname.trimmed());
    row.insert(QStringLiteral("defaultenv"), env.defaultenv);
    for (const auto& d : dir_fields())
        row.insert(QString::fromLatin1(d.field), (env.*d.member).trimmed());
    row.insert(QStringLiteral("qavdefceg"), env.qav_defszolgaltatocegid);
    row.insert(QStringLiteral("qavwizon"), env.qav_wizard_onoff);
    row.insert(QStringLiteral("verzioszam"), env.verzioszam.trimmed());
    return row;
}

// rec_read: the fields of a stored row into the object.
void from_row(radiokornyezet& env, const QSqlRecord& rec)
{
    // A field that the record lacks yields an invalid value, which reads as an empty text here and
    // as 0 in the toInt() calls below.
    const auto text = [&rec](const char* f) { return rec.value(QString::fromLatin1(f)).toString().trimmed(); };
    env.setupname = text("setupname");
    env.defaultenv = rec.value(QStringLiteral("defaultenv")).toInt() != 0;
    for (const auto& d : dir_fields())
        env.*d.member = text(d.field);
    env.qav_defszolgaltatocegid = rec.value(QStringLiteral("qavdefceg")).toInt();
    env.qav_wizard_onoff = rec.value(QStringLiteral("qavwizon")).toInt();
    env.verzioszam = text("verzioszam");
    // The flags of the previously loaded setup's company must not linger; chk_qavdefcegid fills
    // them again from the company's row after a load.
    env.qav_defszolgaltatoceg_jel_epsz = 0;
    env.qav_defszolgaltatoceg_jel_epszh = 0;
    env.qav_defszolgaltatoceg_jel_epsznh = 0;
}

// The rowid of the setup whose trimmed name equals `name`, or -1; the error when the table
// cannot be read (a setup not found there would otherwise be written as a new one).
result<qint64> find_setup(const db::database& db, const QString& name)
{
    // Rowid order makes the result definite when two rows carry the same trimmed name: the one
    // with the lowest rowid is taken.
    auto q = db.exec(QStringLiteral("SELECT rowid, setupname FROM radioini ORDER BY rowid"));
    if (!q)
        return result<qint64>::failure(QStringLiteral("A(z) radioini tábla nem olvasható: %1").arg(q.error()));
    // Names are compared here and not in the SQL, so that blanks on either side are ignored: a
    // stored "Alapeset  " matches "Alapeset". Case does matter.
    while (q->next())
        if (q->value(1).toString().trimmed() == name.trimmed())
            return q->value(0).toLongLong();
    // next() returns false both at the end of the rows and on a read error; lastError() tells the
    // two apart.
    if (q->lastError().isValid())
        return result<qint64>::failure(QStringLiteral("A(z) radioini tábla nem olvasható: %1").arg(q->lastError().text()));
    return qint64(-1);
}

// What a setup write that failed says: what was not stored, where, and that the stored
// setup is as it was.
QString not_saved(const QString& what, const QString& path, const QString& error)
{
    // The three texts go in with one arg() call, so a "%1" that happens to occur in a path or an
    // error text is not taken for a placeholder.
    return QStringLiteral("%1 nem menthető a(z) %2 fájl radioini táblájába, a tárolt beállítás nem változott.\r\n%3")
        .arg(what, QDir::toNativeSeparators(path), error);
}

// Forms the start of a sentence; the save methods append the name of a single value to it or use
// it alone for the whole setup.
QString setup_named(const radiokornyezet& env)
{
    return QStringLiteral("A(z) „%1” beállítás").arg(env.setupname.trimmed());
}

// The error of an open of the setup table that failed, for the message of the write.
QString open_error(const radiokornyezet& env)
{
    return env.last_open_error().isEmpty() ? QStringLiteral("A beállítótábla nem nyitható meg.") : env.last_open_error();
}

// write_to_dbf: stores the object as the row of its name; a new name becomes the default.
outcome write_setup(radiokornyezet& env, const db::database& db)
{
    // Insert, clearing of the old default and update belong together: without one commit a failure
    // in between could leave a row holding just its name, or no default at all.
    db::transaction tr(db);
    if (!tr.active())
        return outcome::failure(db.last_error());
    const result<qint64> found = find_setup(db, env.setupname);
    if (!found)
        return outcome::failure(found.error());
    qint64 rowid = *found;
    // A new name is first inserted with the name alone to obtain a rowid; the update below then
    // fills the other fields the same way as for an existing row. The default flag is set in the
    // caller's object too.
    if (rowid < 0) {
        env.defaultenv = true;
        auto ins = db.insert(setup_def(), {{QStringLiteral("setupname"), env.setupname.trimmed()}});
        if (!ins)
            return outcome::failure(ins.error());
        rowid = *ins;
    }
    // Must run before the update, which writes the flag back to this one row. Example: "Alapeset"
    // is the default and a new "Teszt" is saved; the flag of "Alapeset" drops to 0 here, then the
    // update gives "Teszt" its 1.
    if (env.defaultenv) {
        if (auto r = db.exec(QStringLiteral("UPDATE radioini SET defaultenv = 0 WHERE defaultenv <> 0")); !r)
            return outcome::failure(r.error());
    }
    auto upd = db.update(setup_def(), to_row(env), QStringLiteral("rowid = ?"), {rowid});
    if (!upd)
        return outcome::failure(upd.error());
    if (!tr.commit())
        return outcome::failure(db.last_error());
    return {};
}

// A new setup table with the object as its first setup.
outcome create_setup_table(radiokornyezet& env, const db::database& db)
{
    // The table is empty at this point, so write_setup finds no row of that name and makes the
    // object's setup the default.
    if (auto r = db.create_table(setup_def()); !r)
        return r;
    return write_setup(env, db);
}

// Rewrites one field of the object's setup row, if the row exists; `what` names the value
// in the message of a write that fails.
outcome save_one_field(radiokornyezet& env, const char* field, const QVariant& value, const QString& what)
{
    // Taken before the open, as the message of a failed open needs the path as well.
    const QString path = db::directory_tables_path(env.start_dir.isEmpty() ? QDir::currentPath() : env.start_dir);
    // No close follows a failed open: the alias was either not claimed or belongs to another
    // holder, whose claim must stay.
    if (env.open_kornyezetdbf() != u"OK")
        return outcome::failure(not_saved(what, path, open_error(env)));
    // Starts out as success and stays so when the setup has no stored row: the value then lives in
    // the object until inic_save writes the whole setup.
    outcome done;
    if (auto db = open_setup_file(path, false)) {
        const result<qint64> rowid = find_setup(*db, env.setupname);
        if (!rowid) {
            done = outcome::failure(not_saved(what, path, rowid.error()));
        } else if (*rowid >= 0) {
            // Updates a single column, so other edits of the object that are not saved yet do not
            // slip into an existing row.
            if (auto upd = db->update(setup_def(), {{QString::fromLatin1(field), value}}, QStringLiteral("rowid = ?"), {*rowid});
                !upd)
                done = outcome::failure(not_saved(what, path, upd.error()));
        }
    } else {
        done = outcome::failure(not_saved(what, path, db.error()));
    }
    // Reached on the success path and on each failure after the open, so the alias is free again
    // for the next step.
    env.close_kornyezetdbf();
    return done;
}

}  // namespace

// Turns a stored setting into a clean path with forward slashes and no closing slash. With start
// directory "C:/radio", the setting ".\dbf_qev\" becomes "./dbf_qev/", then "./dbf_qev", and is
// returned as "C:/radio/dbf_qev".
QString resolve_dir(const QString& start_dir, const QString& setting)
{
    QString s = setting.trimmed();
    // An unset directory stays empty; joined to the base it would turn into the start directory
    // itself.
    if (s.isEmpty())
        return QString();
    s.replace(u'\\', u'/');
    // Stops at one character, so that a lone "/" keeps its meaning as the root.
    while (s.size() > 1 && s.endsWith(u'/'))
        s.chop(1);
    const QString base = start_dir.isEmpty() ? QDir::currentPath() : start_dir;
    return QDir::cleanPath(QDir::isAbsolutePath(s) ? s : QDir(base).filePath(s));
}

radiokornyezet::radiokornyezet()
{
    set_default();
}

// Resets the setup's own values but leaves start_dir and the company data copied by read_from_mem
// as they are, so an object can be reset without losing its place on disk.
void radiokornyezet::set_default()
{
    setupname = QStringLiteral("Alapeset");
    defaultenv = false;
    // open_kornyezetdbf compares this with the stored version to decide on a rebuild, and to_row
    // writes it with the setup.
    verzioszam = setup_version();
    for (const auto& d : dir_fields())
        this->*d.member = QString::fromLatin1(d.fallback);
    qav_defszolgaltatocegid = 0;
    qav_defszolgaltatoceg_jel_epsz = 0;
    qav_defszolgaltatoceg_jel_epszh = 0;
    qav_defszolgaltatoceg_jel_epsznh = 0;
    qav_deforszagid_hungary = 2000;
    qav_wizard_onoff = 0;
    qav_wizard_needdatarefresh = false;
    qav_dbc_verzioszam = qav_program_version;
}

QString radiokornyezet::dir_path(const QString& setting) const
{
    return resolve_dir(start_dir, setting);
}

// Worked out afresh on each call, so a change of start_dir takes effect at the next open; an empty
// one means the current directory.
QString radiokornyezet::setup_file() const
{
    return db::directory_tables_path(start_dir.isEmpty() ? QDir::currentPath() : start_dir);
}

// Copies another object's state without touching the file. A null source brings a warning and
// false, with this object unchanged. Directories follow dir_fields(), but the other members are
// listed by hand, so a new one needs its own line here.
bool radiokornyezet::read_from_mem(const radiokornyezet* src)
{
    if (!src) {
        ui::message(QStringLiteral("Nincs megadva vagy nincs még definiálva\r\na kiindulási környezeti objektum!"),
                    ui::msg_warning, QStringLiteral("Figyelem!"));
        return false;
    }
    setupname = src->setupname.trimmed();
    defaultenv = src->defaultenv;
    for (const auto& d : dir_fields())
        this->*d.member = (src->*d.member).trimmed();
    verzioszam = src->verzioszam.trimmed();
    pr_ceg_nev = src->pr_ceg_nev;
    pr_ceg_varos = src->pr_ceg_varos;
    pr_ceg_uhsz = src->pr_ceg_uhsz;
    fh_ceg_partnerkod = src->fh_ceg_partnerkod;
    prog_verzioszam = src->prog_verzioszam;
    qav_defszolgaltatocegid = src->qav_defszolgaltatocegid;
    qav_defszolgaltatoceg_jel_epsz = src->qav_defszolgaltatoceg_jel_epsz;
    qav_defszolgaltatoceg_jel_epszh = src->qav_defszolgaltatoceg_jel_epszh;
    qav_defszolgaltatoceg_jel_epsznh = src->qav_defszolgaltatoceg_jel_epsznh;
    qav_deforszagid_hungary = src->qav_deforszagid_hungary;
    qav_wizard_onoff = src->qav_wizard_onoff;
    qav_wizard_needdatarefresh = src->qav_wizard_needdatarefresh;
    dbc_verzioszam_qev = src->dbc_verzioszam_qev;
    qub_dbc_verzioszam = src->qub_dbc_verzioszam;
    qav_dbc_verzioszam = src->qav_dbc_verzioszam;
    qupla_dbc_verzioszam = src->qupla_dbc_verzioszam;
    start_dir = src->start_dir;
    return true;
}

// Brings the setup table into a usable state and claims the alias; the caller must then call
// close_kornyezetdbf. Any answer but "OK" claims nothing: ERROR_CR_ENVDBF means the alias is
// already held, ERROR_CC_ENVDBF that creating, filling or rebuilding failed, ERROR_CO_ENVDBF that
// opening, reading or repairing failed. The reason stays in last_open_error_. Stored values are
// not loaded into the object, so edits waiting to be saved survive.
QString radiokornyezet::open_kornyezetdbf()
{
    auto& aliases = db::alias_registry::instance();
    // Cleared first, so that a text found after the call belongs to this attempt.
    last_open_error_.clear();
    if (aliases.is_open(env_alias)) {
        last_open_error_ = QStringLiteral("A környezeti változókat tartalmazó adatbázis használatban van.");
        ui::message(QStringLiteral("Jelenleg a környezeti változókat tartalmazó adatbázis\r\n"
                                   "használt, ezért nem lehet újat létrehozni!\r\n"
                                   "Előbb fejezze be a jelenlegi felhasználó program futtatását,\r\n"
                                   "és kezdje el ismét a kívánt műveletsort!"),
                    ui::msg_warning, QStringLiteral("Hiba"));
        return QStringLiteral("ERROR_CR_ENVDBF");
    }
    const QString path = setup_file();
    bool file_exists = QFileInfo::exists(path);
    if (!file_exists) {
        // A new file is made whole, with its table and first setup, before it takes its name.
        const auto made = db::database::create_file(path, [this](const db::database& db) { return create_setup_table(*this, db); });
        if (!made) {
            last_open_error_ = made.error();
            return QStringLiteral("ERROR_CC_ENVDBF");
        }
        // The file now holds a table of the current structure and its first setup, so the version
        // check and repair below can be skipped.
        if (*made == db::database::new_file::made) {
            aliases.open(env_alias);
            return QStringLiteral("OK");
        }
        file_exists = true;  // another program made it meanwhile: it is read as it is
    }
    auto opened = open_setup_file(path, true);
    if (!opened) {
        last_open_error_ = opened.error();
        return file_exists ? QStringLiteral("ERROR_CO_ENVDBF") : QStringLiteral("ERROR_CC_ENVDBF");
    }
    const db::database& db = *opened;
    if (db.table_exists(setup_table)) {
        QString stored;
        bool has_rows = false;
        // The version in the first row stands for the whole table; the rebuild below writes one
        // version into all rows.
        auto q = db.exec(QStringLiteral("SELECT verzioszam FROM radioini ORDER BY rowid LIMIT 1"));
        if (q && q->next()) {
            stored = q->value(0).toString().trimmed();
            has_rows = true;
        }
        // A table that cannot be read is not taken for an empty one, which would get a first setup.
        if (const QString why = !q ? q.error() : q->lastError().isValid() ? q->lastError().text() : QString(); !why.isEmpty()) {
            last_open_error_ = QStringLiteral("A(z) radioini tábla nem olvasható: %1").arg(why);
            return QStringLiteral("ERROR_CO_ENVDBF");
        }
        q = result<QSqlQuery>::failure(QString());  // the statement ends before the table changes
        // Versions are compared as text, character by character, so "9" ranks after "10" and
        // version texts need digits of equal width. A row with an empty version ranks before any
        // other and is rebuilt. has_rows keeps an empty table, whose stored text is empty too, out
        // of this branch.
        if (stored < verzioszam.trimmed() && has_rows) {
            // Older structure: keep the old table as radioini_old, build the new one and
            // bring every setup over, all in one step.
            db::transaction tr(db);
            outcome r;
            // A table left by an earlier rebuild would stand in the way of the rename. From here
            // on each step runs only if the one before succeeded.
            if (db.table_exists(setup_old_table))
                r = db.drop_table(setup_old_table);
            if (r) r = db.rename_table(setup_table, setup_old_table);
            if (r) r = db.create_table(setup_def());
            if (r) r = db.copy_rows(setup_old_table, setup_table);
            if (r) {
                // Copied rows may bring their old version along; without this the next open would
                // find it and rebuild again.
                auto u = db.exec(QStringLiteral("UPDATE radioini SET verzioszam = ?"), {verzioszam.trimmed()});
                if (!u)
                    r = outcome::failure(u.error());
            }
            // After a failed step the commit is not attempted. If r is still good inside the
            // block, it was the commit that failed, and the reason comes from the connection.
            if (!r || !tr.commit()) {
                last_open_error_ = r ? db.last_error() : r.error();
                return QStringLiteral("ERROR_CC_ENVDBF");
            }
        } else if (!has_rows) {
            // A setup table without rows would leave every directory empty: it gets the
            // object's own values as its first setup, as a new table does.
            if (auto r = write_setup(*this, db); !r) {
                last_open_error_ = r.error();
                return QStringLiteral("ERROR_CC_ENVDBF");
            }
        } else {
            // A table of an older program may lack fields the newer one added.
            if (auto r = db.repair_table(setup_def()); !r) {
                last_open_error_ = r.error();
                return QStringLiteral("ERROR_CO_ENVDBF");
            }
        }
    } else {
        // The new table and its first setup land together, in one wait for the disk.
        db::transaction tr(db);
        // write_setup, called from here, begins a transaction of its own on this connection while
        // tr is active; the commit of tr below completes the table and its row.
        if (auto r = create_setup_table(*this, db); !r) {
            last_open_error_ = r.error();
            return QStringLiteral("ERROR_CC_ENVDBF");
        }
        if (!tr.commit()) {
            last_open_error_ = db.last_error();
            return QStringLiteral("ERROR_CC_ENVDBF");
        }
    }
    // Claimed last, so that the failure returns above have nothing to release.
    aliases.open(env_alias);
    return QStringLiteral("OK");
}

// Releases the alias alone; connections are local to the methods that open them and end with their
// scope.
void radiokornyezet::close_kornyezetdbf()
{
    db::alias_registry::instance().close(env_alias);
}

// Loads the setup of the given name, or the one flagged as default when the name is empty. If none
// matches, the first row is loaded instead, and a name that was asked for is then answered with
// "NemTalalt". Asking for "Teszt" when just "Alapeset" is stored thus loads "Alapeset", name
// included. "ErrorInOpen" leaves the object's setup values unchanged.
QString radiokornyezet::inic_load(const QString& name)
{
    if (open_kornyezetdbf() != u"OK")
        return QStringLiteral("ErrorInOpen");
    QString answer = QStringLiteral("OK");
    if (auto db = open_setup_file(setup_file(), false)) {
        auto q = db->exec(QStringLiteral("SELECT * FROM radioini ORDER BY rowid"));
        QSqlRecord first, chosen;
        bool have_first = false, have_chosen = false;
        while (q && q->next()) {
            const QSqlRecord rec = q->record();
            // Kept as the fallback for a missing name or a table in which no row is flagged as
            // default.
            if (!have_first) {
                first = rec;
                have_first = true;
            }
            const bool match = name.isEmpty() ? rec.value(QStringLiteral("defaultenv")).toInt() != 0
                                              : rec.value(QStringLiteral("setupname")).toString().trimmed() == name.trimmed();
            if (match) {
                // Records are set aside and not loaded at once, because the object may change only
                // after the read is known to have gone through.
                chosen = rec;
                have_chosen = true;
                break;
            }
        }
        // A table read in part would load another setup than the stored default: none is loaded.
        const QString unread = !q ? q.error() : q->lastError().isValid() ? q->lastError().text() : QString();
        if (!unread.isEmpty()) {
            last_open_error_ = QStringLiteral("A(z) radioini tábla nem olvasható: %1").arg(unread);
            close_kornyezetdbf();
            return QStringLiteral("ErrorInOpen");
        }
        if (have_chosen)
            from_row(*this, chosen);
        else if (have_first)
            from_row(*this, first);
        // A missing default is not reported: with an empty name the answer stays "OK" even if the
        // first row had to stand in.
        if (!name.isEmpty() && !have_chosen)
            answer = QStringLiteral("NemTalalt");
    } else {
        last_open_error_ = db.error();
        close_kornyezetdbf();
        return QStringLiteral("ErrorInOpen");
    }
    // Must come before chk_qavdefcegid, which may save a cleared company through save_one_field;
    // that opens the setup table again and would be refused while the alias is held.
    close_kornyezetdbf();
    chk_qavdefcegid();
    return answer;
}

// Stores the whole object under its name, adding a row if the name is new. If the table did not
// exist, the open has already written this setup, and write_setup then updates the same row.
outcome radiokornyezet::inic_save()
{
    const QString path = setup_file();
    if (open_kornyezetdbf() != u"OK")
        return outcome::failure(not_saved(setup_named(*this), path, open_error(*this)));
    outcome done;
    if (auto db = open_setup_file(path, false)) {
        if (outcome w = write_setup(*this, *db); !w)
            done = outcome::failure(not_saved(setup_named(*this), path, w.error()));
    } else {
        done = outcome::failure(not_saved(setup_named(*this), path, db.error()));
    }
    close_kornyezetdbf();
    return done;
}

outcome radiokornyezet::save_qav_defszolgaltatocegid()
{
    // Writes the company number alone; chk_qavdefcegid relies on this to store the 0 of a company
    // that has vanished.
    return save_one_field(*this, "qavdefceg", qav_defszolgaltatocegid,
                          setup_named(*this) + QStringLiteral(" alapértelmezett postai szolgáltatója"));
}

outcome radiokornyezet::save_qav_wizard_onoff()
{
    return save_one_field(*this, "qavwizon", qav_wizard_onoff, setup_named(*this) + QStringLiteral(" varázsló-kapcsolója"));
}

// Deletes the row bearing the object's name; the object keeps its values. If that row was the
// default, inic_load with an empty name falls back to the first row left. If it was the last one,
// the next open writes that object's values as a first setup again.
void radiokornyezet::setup_recdel()
{
    if (open_kornyezetdbf() != u"OK")
        return;
    if (auto db = open_setup_file(setup_file(), false)) {
        const result<qint64> found = find_setup(*db, setupname);
        // A failed read also gives -1 here, so the error has to be tested before the rowid;
        // otherwise it would be reported as a setup that was not saved.
        const qint64 rowid = found ? *found : -1;
        if (!found) {
            ui::message(QStringLiteral("A beállítás nem törölhető:") + str_crlf + found.error(), ui::msg_warning,
                        QStringLiteral("Figyelem"));
        } else if (rowid >= 0) {
            if (auto del = db->exec(QStringLiteral("DELETE FROM radioini WHERE rowid = ?"), {rowid}); del)
                ui::status(QStringLiteral("Törölve!"), 2000, true);
            else
                ui::message(QStringLiteral("A beállítás nem törölhető:") + str_crlf + del.error(), ui::msg_warning,
                            QStringLiteral("Figyelem"));
        } else {
            ui::message(QStringLiteral("Nincs mentve >%1< névvel jegyzett környezeti beállítás!").arg(setupname),
                        ui::msg_warning, QStringLiteral("Figyelem"), 8000);
        }
    }
    close_kornyezetdbf();
}

// Checks that the default company still exists in the postal database and refreshes its flags; 0
// means none is chosen. A missing file or company table clears the choice in memory, while the
// stored row keeps it. A database or query that fails to open leaves the choice alone with a
// notice. A company that is not found is cleared and the 0 is stored.
void radiokornyezet::chk_qavdefcegid()
{
    if (qav_defszolgaltatocegid == 0)
        return;
    // The flags describe the chosen company, so they go back to 0 together with its number.
    const auto clear = [this] {
        qav_defszolgaltatocegid = 0;
        qav_defszolgaltatoceg_jel_epsz = 0;
        qav_defszolgaltatoceg_jel_epszh = 0;
        qav_defszolgaltatoceg_jel_epsznh = 0;
    };
    const QString file = db::container_path(dir_path(qav_dir_data), QStringLiteral("quva_qav"));
    if (!QFileInfo::exists(file)) {
        clear();
        return;
    }
    auto db = db::database::open(file, db::database::mode::existing);
    if (!db) {
        ui::message(QStringLiteral("Nem lehet ellenőrizni a postai nyilvántartásban korábban kijelölt cég meglétét, "
                                   "mert az adatbázis nem nyitható."),
                    ui::msg_info, QStringLiteral("Tájékoztatás"));
        return;
    }
    if (!db->table_exists(QStringLiteral("ceg"))) {
        clear();  // the company table is missing: as if the database were not there
        return;
    }
    auto q = db->exec(QStringLiteral("SELECT * FROM ceg WHERE cegid = ?"), {qav_defszolgaltatocegid});
    if (!q) {
        ui::message(QStringLiteral("Nem lehet ellenőrizni a postai nyilvántartásban korábban kijelölt cég meglétét, "
                                   "mert a cég tábla nem nyitható."),
                    ui::msg_info, QStringLiteral("Tájékoztatás"));
        return;
    }
    if (q->next()) {
        const QSqlRecord rec = q->record();
        // The presence of jel_epsz decides for all three fields; a company table without it gives
        // flags of 0 and not those of an earlier company.
        if (rec.indexOf(QStringLiteral("jel_epsz")) >= 0) {
            qav_defszolgaltatoceg_jel_epsz = rec.value(QStringLiteral("jel_epsz")).toInt();
            qav_defszolgaltatoceg_jel_epszh = rec.value(QStringLiteral("jel_epszh")).toInt();
            qav_defszolgaltatoceg_jel_epsznh = rec.value(QStringLiteral("jel_epsznh")).toInt();
        } else {
            qav_defszolgaltatoceg_jel_epsz = qav_defszolgaltatoceg_jel_epszh = qav_defszolgaltatoceg_jel_epsznh = 0;
        }
        return;
    }
    ui::message(QStringLiteral("A postai nyilvántartásban korábban kijelölt cég nincs benne a jelenlegi adatbázisban, "
                               "ezért ismét ki kell jelölni azt."),
                ui::msg_info, QStringLiteral("Tájékoztatás"));
    // Has to precede the save, which writes the member's current value: the 0 set here is what
    // reaches the row.
    clear();
    if (outcome saved = save_qav_defszolgaltatocegid(); !saved)
        ui::message(saved.error(), ui::msg_warning, QStringLiteral("Hiba"));
}

// Copies a part of the directories into the running program's shared paths; without a current
// context or its paths nothing happens. Later changes to this object show there only after another
// call.
void radiokornyezet::set_publicenv() const
{
    app_context* ctx = app_context::current();
    if (!ctx || !ctx->paths)
        return;
    public_paths& p = *ctx->paths;
    // The settings go over as they are, for example ".\tmp\", not resolved; start_dir is passed
    // along below as the base for relative ones. The temporary directory becomes the work
    // directory.
    p.path_workdir = tmpdir;
    p.path_refdir = refdir;
    p.path_mapdir = mapdir;
    p.path_mappicdir = mappicdir;
    p.path_dtmdir = dtmdir;
    p.path_mehdir = mehdir;
    p.path_rszdir = rszdir;
    p.path_isatdir = isatdir;
    p.path_urhdir = urhdir;
    p.path_mikrodir = mikrodir;
    p.path_koordir = koordir;
    p.path_meresdir = meresdir;
    p.path_musordir = musordir;
    p.start_dir = start_dir;
}

}  // namespace qaltin::shell
