/*
 * Completes, checks and applies the directories of the setup. settings_fields() ties each box to
 * the environment member it edits; complete_and_check() walks that table and writes the completed
 * text back before directory_problem() judges it. apply_settings() makes no such check, so values
 * should pass complete_and_check() first.
 */
#include "shell/settings_logic.h"

#include "shell/app_context.h"
#include "shell/environment.h"
#include "shell/startup_tables.h"

#include <QFileInfo>

namespace qaltin::shell {

const std::array<settings_field, 12>& settings_fields()
{
    using r = radiokornyezet;
    // A row's position is what settings_problem::field reports, so the order must stay that of the
    // boxes.
    static const std::array<settings_field, 12> fields{{
        {"lb_munka", "Munka: ", "get_workpath", &r::tmpdir, 200, "Átmeneti állományok könyvtára"},
        {"lb_referencia", "Referenciák: ", "get_refpath", &r::refdir, 200, "Referencia adatok könyvtára"},
        {"lb_dtm", "DTM adatok: ", "get_dtmpath", &r::dtmdir, 200, "Digitalizált terepadatok könyvtára"},
        {"lb_urh", "Qelmo2 URH adatok: ", "get_urhpath", &r::urhdir, 200, "URH adatok könyvtára"},
        {"lb_mikro", "Qelmo2 mikro adatok: ", "get_mikropath", &r::mikrodir, 200, "Mikrohullámú adatok könyvtára"},
        {"lb_qevminta", "QEV minta adatok: ", "get_qev_refdir", &r::qev_refdir, 200,
         "QEV minta adatok, üzenetek könyvtára"},
        {"lb_qevdata", "QEV-adatok: ", "get_qev_datadir", &r::qev_datadir, 200, "QEV adatok könyvtára"},
        {"lb_mintadir", "Qelmo2 minta adatbázis: ", "get_mintadir", &r::mintadir, 200,
         "Qelmo2 minta adatbázis könyvtára"},
        {"lb_qubrefdir", "QUB minta adatok: ", "get_qubrefdir", &r::qubrefdir, 200, "QUB minta adatok könyvtára"},
        {"lb_qubdatadir", "QUB-adatok: ", "get_qubdatadir", &r::qubdatadir, 200, "QUB adatok könyvtára"},
        {"lb_qav_dir_ref", "QAV minta adatok: ", "get_qav_dir_ref", &r::qav_dir_ref, 250,
         "Postai nyilvántartás referencia adatbázisának könyvtára"},
        {"lb_qav_dir_data", "QAV nyilvántartási adatok: ", "get_qav_dir_data", &r::qav_dir_data, 250,
         "Posta nyilvántartási adatok könyvtára"},
    }};
    return fields;
}

QString complete_directory(const QString& value)
{
    const QString v = value.trimmed();
    if (v.isEmpty() || v.endsWith(u'\\') || v.endsWith(u'/'))
        return v;
    // "data/x" gets a slash; "C:\work", a bare "work" and the mixed "C:\a/b" get a backslash. A
    // completed text comes back unchanged.
    const QChar sep = (v.contains(u'/') && !v.contains(u'\\')) ? u'/' : u'\\';
    return v + sep;
}

QString directory_problem(const QString& value, const settings_field& field, const QString& start_dir)
{
    QString name = QString::fromUtf8(field.label).trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    const QString v = value.trimmed();
    // A value made of separators alone, which complete_directory() leaves as it is, counts as not
    // given.
    QString bare = v;
    bare.remove(u'\\').remove(u'/');
    if (bare.trimmed().isEmpty())
        return QStringLiteral("A(z) „%1” könyvtár nincs megadva!\r\nKérem, adja meg a könyvtárat!").arg(name);
    // The closing separator counts: 200 characters typed without one become 201 once completed,
    // and are refused where the limit is 200.
    if (v.size() > field.max_length)
        return QStringLiteral("A(z) „%1” könyvtár neve legfeljebb %2 karakter lehet!").arg(name).arg(field.max_length);
    for (const QChar c : v) {
        if (c.category() == QChar::Other_Control || QStringLiteral("*?\"<>|").contains(c))
            return QStringLiteral("A(z) „%1” könyvtár nevében nem használható karakter áll: %2")
                .arg(name, c.category() == QChar::Other_Control ? QStringLiteral("vezérlőkarakter") : QString(c));
    }
    // A directory that does not exist yet is accepted; only something other than a directory in
    // its place is refused.
    const QFileInfo fi(resolve_dir(start_dir, v));
    if (fi.exists() && !fi.isDir())
        return QStringLiteral("A(z) „%1” könyvtár helyén állomány van: %2").arg(name, fi.filePath());
    return QString();
}

std::optional<settings_problem> complete_and_check(radiokornyezet& env)
{
    const auto& fields = settings_fields();
    for (int i = 0; i < int(fields.size()); ++i) {
        // A reference into env, so completed texts stay there even when a problem is returned; the
        // boxes after the failing one are then untouched.
        QString& value = env.*fields[i].member;
        value = complete_directory(value);
        if (QString problem = directory_problem(value, fields[i], env.start_dir); !problem.isEmpty())
            return settings_problem{i, problem};
    }
    return std::nullopt;
}

outcome apply_settings(const radiokornyezet& edited, app_context& ctx)
{
    // Both copies must be taken before the new values go in, as the way back after a failure
    // depends on them.
    radiokornyezet before;
    before.read_from_mem(&ctx.radioenv);
    const std::optional<public_paths> paths_before = ctx.paths;

    ctx.radioenv.read_from_mem(&edited);
    edited.set_publicenv();
    // With no public paths set there is nothing to prepare, and the new environment stays in
    // force.
    if (!ctx.paths)
        return {};
    // kezd_check() hands the error back where kezd() would show a message. What it made on disk
    // before failing stays there; only the settings in memory are put back.
    outcome made = kezd_check(*ctx.paths);
    if (!made) {
        ctx.radioenv.read_from_mem(&before);
        ctx.paths = paths_before;
    }
    return made;
}

}  // namespace qaltin::shell
