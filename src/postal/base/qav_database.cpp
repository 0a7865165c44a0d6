#include "postal/base/qav_database.h"

#include "postal/base/qav_cascades.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"

#include "platform/db/database.h"
#include "platform/message.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

namespace qaltin::postal {

using shell::radiokornyezet;
using shell::str_crlf;

namespace {

const QString chk_prefix = QStringLiteral("chk_");

// Fix-ups of a database older than 6.0.0, inside the upgrade's transaction: the category
// flags follow the networks, and the element type 'B' names its table.
outcome qav_finish(const db::database& fresh, const QString& old_version)
{
    if (shell::compare_versions(old_version, QStringLiteral("6.0.0")) >= 0)
        return {};
    if (auto flags = qav_set_category_flags(fresh, 0); !flags)
        return outcome::failure(flags.error());
    ui::message(QStringLiteral("Az új adatbázis szerkezetben a rendszer beállításokat végzett a korábban létrehozott cégek "
                               "szolgáltatási kategóriáin.")
                    + str_crlf
                    + QStringLiteral("Kérjük, ellenőrizze a 'Szolgáltatók cégadatai' menüpontban a 'Cég szolgáltatási "
                                     "kategóriái' beállításokat, mert a hálózati adatok menüpontjainak engedélyezésére is "
                                     "befolyással vannak a beállítások"),
                ui::msg_info, QStringLiteral("Tájékoztatás"));
    if (auto q = fresh.exec(QStringLiteral("UPDATE halelemtip SET halelem_table = ? WHERE heltipkod = ?"),
                            {QStringLiteral("hal_telepules"), QStringLiteral("B")});
        !q)
        return outcome::failure(q.error());
    return {};
}

shell::dbc_family make_family()
{
    shell::dbc_family f = shell::dbc_family_named(QStringLiteral("quva_qav"), &radiokornyezet::qav_dir_data, &radiokornyezet::qav_dir_ref,
                                                  &radiokornyezet::qav_dbc_verzioszam, QStringLiteral("lastkeydbf"),
                                                  QStringLiteral("dbc_verzioszam_qav"), 10500);
    f.code_already_open = 10501;
    f.keep_keys = true;
    f.reference_list_field = QStringLiteral("progadminreftable");
    // The line breaks of the repair and table messages are LF before CR, as the postal
    // windows have always shown them.
    const QString lf_cr = QStringLiteral("\n\r");
    f.texts.question = QStringLiteral("A program jelenlegi verziója már újabb adatbázisra épül, mint a kijelölt könyvtárban szereplő.")
                       + str_crlf + QStringLiteral("Kívánja frissíteni most?") + str_crlf
                       + QStringLiteral("Igen- Történjen meg a konverzió.") + str_crlf
                       + QStringLiteral("Nem- Változatlan marad az adatbázis, és nem folytatódik a megkezdett művelet.");
    f.texts.declined =
        QStringLiteral("Kérése szerint nem konvertáltam át az adatbázist, de így a program sem tud működni megfelelően!")
        + str_crlf + QStringLiteral("Javaslom végezze el az Ön számára szükséges műveleteket (pl. mentés)") + str_crlf
        + QStringLiteral("és utána ismét próbálja megnyitni az adatbázist a konverzióval!");
    f.texts.repair_failed = QStringLiteral(" Nem tudtam létrehozni/kijavítani a sérült adatbázis szerkezetet!") + lf_cr
                            + QStringLiteral("Nem lehet a munkát folytatni!");
    f.texts.tables_failed = QStringLiteral("Nem tudtam megnyitni a táblákat!") + lf_cr
                            + QStringLiteral("Valószínűleg valamely alkalmazás használja ezeket!");
    // A database whose version table cannot be opened answers -10504 without a message and
    // stays open: the caller decides.
    f.finish = qav_finish;
    return f;
}

// The caller's environment, or the default setup when there is none; empty postal
// directories get their defaults and are stored.
radiokornyezet* ready_environment(radiokornyezet* env, radiokornyezet& own)
{
    if (!env) {
        own.inic_load();
        return &own;
    }
    const bool no_data = env->qav_dir_data.trimmed().isEmpty(), no_ref = env->qav_dir_ref.trimmed().isEmpty();
    if (no_data || no_ref) {
        ui::message(QStringLiteral("Kérem, hogy állítsa be a postai adatbázis eléréshez szükséges környezeti változókat, "
                                   "könyvtárak elérési útvonalát! Most alap adatokat írok be."),
                    ui::msg_info, QStringLiteral("Beállítási problémák"));
        if (no_data)
            env->qav_dir_data = QStringLiteral(".\\dbc_qav\\");
        if (no_ref)
            env->qav_dir_ref = QStringLiteral(".\\refdbf\\minta_qav\\");
        // The defaults hold for this run either way; the message says they were not stored.
        if (outcome saved = env->inic_save(); !saved)
            ui::message(saved.error(), ui::msg_warning, QStringLiteral("Hiba"));
    }
    return env;
}

// The open of the check, closed again on success: `code`, or the open's negative answer.
int open_and_close(radiokornyezet* env, int code)
{
    const int r = dbc_qav_open(env, chk_prefix);
    if (r < 0)
        return r;
    qav_dbc_close(*env);
    return code;
}

}  // namespace

const shell::dbc_family& qav_family()
{
    static const shell::dbc_family f = make_family();
    return f;
}

QString qav_xmlimpref_template(const radiokornyezet& env)
{
    static const shell::dbc_family f = [] {
        shell::dbc_family x;
        x.name = QStringLiteral("qavxmlimpref");
        x.schema = QStringLiteral(":/refdata/schema/qavxmlimpref.schema");
        x.rows = QStringLiteral(":/refdata/quva_qav_xml");
        x.datadir = &radiokornyezet::qav_dir_ref;
        x.refdir = &radiokornyezet::qav_dir_ref;
        x.version = &radiokornyezet::qav_dbc_verzioszam;
        return x;
    }();
    return shell::dbc_template(f, env);
}

const db::table_def* qav_table_def(const QString& table)
{
    static const auto cat = shell::dbc_catalogue(qav_family());
    return cat ? cat->table(table) : nullptr;
}

QString qav_dbc_file(const radiokornyezet& env)
{
    return QFileInfo(shell::dbc_file(qav_family(), env)).absoluteFilePath();
}

bool qav_dbc_is_open(const radiokornyezet& env)
{
    return shell::dbc_workspace::instance().find(qav_dbc_file(env)) != nullptr;
}

void qav_dbc_close(const radiokornyezet& env)
{
    shell::dbc_workspace::instance().close(qav_dbc_file(env));
}

int dbc_qav_open(radiokornyezet* env_in, const QString& prefix, const QString& relation)
{
    Q_UNUSED(relation);  // the postal tables keep no relations
    radiokornyezet own;
    radiokornyezet* env = ready_environment(env_in, own);
    if (qav_dbc_is_open(*env))
        return 0;
    return qav_dbc_open(*env, prefix);
}

int qav_dbc_open(const radiokornyezet& env, const QString& prefix)
{
    const int r = shell::dbc_open(qav_family(), env, prefix);
    // The import's reference database goes with the template; the import itself says when
    // it is missing.
    if (r > 0 && qav_xmlimpref_template(env).isEmpty())
        ui::status(QStringLiteral("Az xml beolvasáshoz szükséges qavxmlimpref adatbázis nem hozható létre a QAV referencia könyvtárban."));
    return r;
}

int qav_dbc_new_struktura_konverzio(const radiokornyezet& new_env, const QString& new_prefix, const radiokornyezet& old_env,
                                    const QString& old_prefix)
{
    return shell::dbc_convert_containers(qav_family(), new_env, new_prefix, old_env, old_prefix) > 0 ? 1 : -1;
}

int dbc_qav_precheck_version(radiokornyezet* env_in, const QString& prefix)
{
    Q_UNUSED(prefix);  // the check always runs under its own prefix
    radiokornyezet own;
    radiokornyezet* env = ready_environment(env_in, own);
    if (qav_dbc_is_open(*env))
        return 0;
    const QString file = qav_dbc_file(*env);
    if (!QFileInfo::exists(file)) {
        // A container of an earlier program in xBase files is an outdated database: the open
        // offers to upgrade it.
        const QString legacy = QDir(env->dir_path(env->qav_dir_data)).filePath(QStringLiteral("quva_qav.dbc"));
        return open_and_close(env, QFileInfo::exists(legacy) ? 1213 : 1210);
    }
    bool current = false;
    {
        auto db = db::database::open(file, db::database::mode::existing);
        if (!db) {
            // The file's own reason after the message: another program's lock, a damaged file.
            ui::message(QStringLiteral("Nem lehet megnyitni az QUVA_QAV adatbázist a környezeti változóban megadott könyvtárban!")
                            + str_crlf + db.error(),
                        ui::msg_info, QStringLiteral("Probléma"));
            return -1211;
        }
        auto q = db->exec(QStringLiteral("SELECT * FROM lastkeydbf ORDER BY rowid LIMIT 1"));
        if (!q) {
            ui::message(QStringLiteral("Nem lehet megnyitni az adatbázis verzió ellenőrzéshez a lastkeydbf.dbf táblát!"),
                        ui::msg_info, QStringLiteral("Probléma"));
            return -1212;
        }
        if (q->next()) {
            const QVariant v = q->record().value(QStringLiteral("dbc_verzioszam_qav"));
            current = v.typeId() == QMetaType::QString && v.toString().trimmed() == env->qav_dbc_verzioszam.trimmed();
        }
    }
    return current ? 1214 : open_and_close(env, 1213);
}

}  // namespace qaltin::postal
