/*
 * Opens, relates and registers the sibling databases through one shared engine, driven by a table
 * with one entry per database family. An open finds its entry by name, routine_view puts the
 * family's directories and version where the engine reads them, and open_family makes or checks
 * directories before the engine takes over. register_routines wraps these calls by family name for
 * the routine library. Refusals made here come back as negative codes, -1 meaning an unknown
 * family. Two helpers stand apart: one reserves keys in a counter table, the other formats
 * hexadecimal numbers.
 */
#include "siblings/sibling_database.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/lastkey.h"
#include "shell/qev_lifecycle.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/file_sync.h"
#include "platform/message.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace qaltin::siblings {

namespace {

using shell::str_crlf;
using shell::radiokornyezet;

// The engine reads a family's data directory, template directory and expected version
// from members of its routine environment: every family hands its own over in these three.
constexpr QString radiokornyezet::*view_datadir = &radiokornyezet::be_datadir;
constexpr QString radiokornyezet::*view_refdir = &radiokornyezet::be_refdir;
constexpr QString radiokornyezet::*view_version = &radiokornyezet::verzioszam;

// An entry has one of two sources. With env_cls set, the property names from required to tmpdir
// are read; without it the rk_ members are, and then rk_datadir and rk_refdir must be set, because
// routine_view dereferences them untested. rk_version may stay null and gives an empty version.
struct sibling_family {
    QString family;  // "QIBLOZ_DBC"
    shell::dbc_family dbc;
    // A sibling environment's class and the property names the family reads; nullptr: the
    // family reads this program's environment through the members below.
    const env_class& (*env_cls)() = nullptr;
    QString required;  // without it as a text, the class is loaded from its setup
    QString datadir, templatedir, version, tmpdir;
    QString radiokornyezet::*rk_datadir = nullptr;
    QString radiokornyezet::*rk_refdir = nullptr;
    QString radiokornyezet::*rk_version = nullptr;
    // Directories the planning family makes before its template step, with their codes.
    QList<QPair<QString radiokornyezet::*, int>> made_dirs;
    bool must_exist = false;  // no template: the container must be there
    int relation_code = 0;
    QStringList relations;  // named relation sets; empty: every name is taken
    QString relation_hint;  // second line of the refusal
};

const QString figyelem = QStringLiteral("Figyelem");

// Numbers a family's result codes upwards from first_code. With 4501 and four steps, the version
// step and success both get 4504; with 2301 and three steps, success is 2303 and the version step
// gets 0.
shell::dbc_family engine(const char* name, int first_code, int steps, const QString& version_table = QString(),
                         const QString& version_field = QString())
{
    shell::dbc_family f = shell::dbc_family_named(QString::fromLatin1(name), view_datadir, view_refdir, view_version, version_table,
                                                  version_field, first_code - 1);
    // No version-table step; the version step, when there is one, comes after the tables.
    f.code_version_table = 0;
    f.code_version = steps > 3 ? first_code + 3 : 0;
    f.success = first_code + steps - 1;
    // The sibling databases keep their keys: an upgrade is a plain copy.
    f.keep_keys = true;
    f.declined_last_line = QStringLiteral("és utána ismét próbáld megnyitni az adatbázist!");
    return f;
}

const QString copy_failed = QStringLiteral("Nem tudtam átmásolni az adatbázis mintát!");

// The family texts are set after engine() has filled dbc, since assigning its result replaces the
// whole member. Names and codes here are what callers pass in and get back, so changing one
// changes the interface.
QList<sibling_family> make_families()
{
    QList<sibling_family> out;
    {
        sibling_family f;
        f.family = QStringLiteral("QIBLOZ_DBC");
        f.dbc = engine("qibloz", 4501, 4, QStringLiteral("lastkeydbf"), QStringLiteral("dbc_verzioszam_qibloz"));
        f.dbc.texts.template_missing = QStringLiteral("Nincs a referencia könyvtárban a kiinduló") + str_crlf
                                       + QStringLiteral("minta adatbázis, ezért nem tudok indulni!");
        f.env_cls = &qibloz_kornyezet_class;
        f.required = QStringLiteral("refdir");
        f.datadir = QStringLiteral("datadir");
        f.templatedir = QStringLiteral("mintadir");
        f.version = QStringLiteral("dbc_verzioszam_qibloz");
        f.tmpdir = QStringLiteral("tmpdir");
        // No relation names are listed for this family, so sibling_dbc_relation takes every name.
        f.relation_code = 4321;
        out << f;
    }
    {
        sibling_family f;
        f.family = QStringLiteral("QUpla_DBC");
        f.dbc = engine("qupla", 2603, 4, QStringLiteral("lastkeydbf"), QStringLiteral("qupla_dbc_verzioszam"));
        // Thirty seconds, in milliseconds.
        f.dbc.question_timeout_ms = 30000;
        f.dbc.texts.question =
            QStringLiteral("A Qupla program jelenlegi verziója már újabb adatbázisra épül, mint a kijelölt könyvtárban szereplő.")
            + str_crlf + QStringLiteral("Kívánod frissíteni most?") + str_crlf + QStringLiteral("Yes- Igen frissíteni szeretnéd.")
            + str_crlf + QStringLiteral("Nem- Nem akarod frissíteni, inkább nem folytatod a megkezdett műveletet.");
        f.dbc.texts.declined =
            QStringLiteral("Kívánságodra nem konvertáltam át az QUpla adatbázist, de így a program sem tud működni megfelelően!")
            + str_crlf + QStringLiteral("Javaslom végezd el a számodra szükséges műveleteket (pl. mentés)") + str_crlf
            + QStringLiteral("és utána ismét próbáld megnyitni az adatbázist!");
        f.rk_datadir = &radiokornyezet::qupla_datadir;
        f.rk_refdir = &radiokornyezet::qupla_refdir;
        f.rk_version = &radiokornyezet::qupla_dbc_verzioszam;
        // The directory codes 2600 to 2602 lie just below the engine's first code, 2603, so a
        // failure here can be told from an engine step. The data directory must stay first:
        // open_family picks its message by comparing with the first entry's code.
        f.made_dirs = {{&radiokornyezet::qupla_datadir, 2600},
                       {&radiokornyezet::qupla_setupdir, 2601},
                       {&radiokornyezet::qupla_tmpdir, 2602}};
        out << f;
    }
    {
        sibling_family f;
        f.family = QStringLiteral("BER_DBC");
        f.dbc = engine("bereng", 2301, 3);
        f.dbc.texts.template_missing = copy_failed;
        // These are the very members the engine reads, so the copying in routine_view leaves them
        // as they are. With no rk_version the version handed over is empty, even if the given
        // environment has one.
        f.rk_datadir = &radiokornyezet::be_datadir;
        f.rk_refdir = &radiokornyezet::be_refdir;
        f.relation_code = 2321;
        f.relations = {QStringLiteral("BER_RADIOID"), QStringLiteral("BER_RENDSZAM")};
        f.relation_hint = QStringLiteral("Szóljon a fejlesztőnek!");
        out << f;
    }
    {
        sibling_family f;
        f.family = QStringLiteral("JARMU_DBC");
        f.dbc = engine("gepkocsi", 2201, 3);
        f.dbc.texts.template_missing = copy_failed;
        f.env_cls = &jarmu_kornyezet_class;
        f.required = QStringLiteral("refdir");
        f.datadir = QStringLiteral("datadir");
        f.templatedir = QStringLiteral("mintadir");
        f.tmpdir = QStringLiteral("tmpdir");
        f.relation_code = 2221;
        f.relations = {QStringLiteral("JAR_RADIOID"), QStringLiteral("JAR_RENDSZAM")};
        f.relation_hint = QStringLiteral("Kérem, szóljon a fejlesztőnek!");
        out << f;
    }
    // Both families have the same codes and property names and differ in name, class and
    // relations, so a result code does not tell which of the two was opened. The empty list of the
    // first accepts every relation, and its empty hint is therefore never shown.
    for (const auto& [family, name, cls, relations, hint] :
         {std::tuple{"FOUGY_DBC", "fougyelet", &fougyelet_kornyezet_class, QStringList(), QString()},
          std::tuple{"KONYV_DBC", "konyveles", &konyveles_kornyezet_class,
                     QStringList{QStringLiteral("KONYV_SZAMLAID"), QStringLiteral("KONYV_SORSZAM")},
                     QStringLiteral("Kérem szóljon a fejlesztőnek!")}}) {
        sibling_family f;
        f.family = QString::fromLatin1(family);
        f.dbc = engine(name, 2401, 3);
        f.env_cls = cls;
        f.required = QStringLiteral("refdir");
        f.datadir = QStringLiteral("datadir");
        // The template directory is the required property itself here, not a separate "mintadir"
        // as in the families above.
        f.templatedir = QStringLiteral("refdir");
        f.tmpdir = QStringLiteral("tmpdir");
        f.relation_code = 2321;
        f.relations = relations;
        f.relation_hint = hint;
        out << f;
    }
    {
        sibling_family f;
        f.family = QStringLiteral("QYV_DBC");
        f.dbc = engine("qimbra", 7301, 3);
        f.env_cls = &qimbra_kornyezet_class;
        // One property serves as both the test for a usable environment and the data directory.
        // templatedir stays empty, so the engine gets an empty template directory, and must_exist
        // makes open_family look for the container first.
        f.required = QStringLiteral("dir_dbc");
        f.datadir = QStringLiteral("dir_dbc");
        f.tmpdir = QStringLiteral("dir_tmp");
        f.must_exist = true;
        f.relation_code = 7321;
        out << f;
    }
    return out;
}

// Built at the first call and kept unchanged until the program ends, which is why family_of can
// hand out pointers into the list.
const QList<sibling_family>& families()
{
    static const QList<sibling_family> f = make_families();
    return f;
}

// The comparison is case-sensitive: "QUpla_DBC" is found, "QUPLA_DBC" gives nullptr.
const sibling_family* family_of(const QString& family)
{
    for (const auto& f : families())
        if (f.family == family)
            return &f;
    return nullptr;
}

// Empty when no application context exists.
QString start_directory()
{
    if (shell::app_context* ctx = shell::app_context::current())
        return ctx->radioenv.start_dir;
    return QString();
}

// The routine environment of one open: the family's directories and version in the
// engine's three members, the start and work directories as the environment has them.
radiokornyezet routine_view(const sibling_family& f, const shell::qum_arg& arg)
{
    radiokornyezet view;
    // A family without a class of its own works on a copy of the given environment, so the
    // caller's object is not changed. If the argument holds another type or a null pointer, a
    // fresh environment with just the start directory set is used.
    if (!f.env_cls) {
        const auto* given = std::get_if<const radiokornyezet*>(&arg);
        if (given && *given)
            view = **given;
        else
            view.start_dir = start_directory();
        // The engine's members are overwritten in the copy: for QUpla, be_datadir now holds the
        // value of qupla_datadir. The qupla_ members keep their values, and open_family still
        // reads them for the directories it makes.
        view.*view_datadir = view.*f.rk_datadir;
        view.*view_refdir = view.*f.rk_refdir;
        view.*view_version = f.rk_version ? view.*f.rk_version : QString();
        return view;
    }
    const kornyezet* env = nullptr;
    // The test is whether the required property holds a text, not which class the object has. A
    // missing argument, a null pointer or a property that is no text leads to loading the setup
    // below.
    if (const auto* given = std::get_if<const kornyezet*>(&arg); given && *given && (*given)->is_text(f.required))
        env = *given;
    // Declared outside the block because env may point into it until the view is filled.
    std::optional<kornyezet> own;
    if (!env) {
        own.emplace(f.env_cls());
        // Must precede inic_load, as the setup table is looked for in the start directory.
        own->start_dir = start_directory();
        // A setup that does not load leaves the class's own values: the open then answers
        // for the directories it finds.
        (void)own->inic_load();
        env = &*own;
    }
    // The directories are copied as written; relative ones are resolved later against this start
    // directory.
    view.start_dir = env->start_dir;
    view.tmpdir = env->text(f.tmpdir);
    view.*view_datadir = env->text(f.datadir);
    view.*view_refdir = f.templatedir.isEmpty() ? QString() : env->text(f.templatedir);
    view.*view_version = f.version.isEmpty() ? QString() : env->text(f.version);
    return view;
}

void directory_message(const QString& dir, const QString& why)
{
    ui::message(QStringLiteral("Nem tudtam létrehozni a(z)") + str_crlf + QDir::toNativeSeparators(dir)
                    + QStringLiteral(" könyvtárat!") + str_crlf
                    + QStringLiteral("Kérem ellenőrizze, hogy jól adta-e meg az útvonalat vagy nem system könyvtárat adott-e meg!")
                    + str_crlf + why,
                ui::msg_warning, figyelem);
}

// Does the family's own steps and then hands over to the engine. The first step that fails shows
// its message and returns its code negated, so the engine is not reached.
int open_family(const sibling_family& f, const radiokornyezet& view, const QString& prefix)
{
    // Directories are made in list order, and those already made stay when a later one fails. If
    // the second of QUpla's fails, the result is -2601 and the third is not tried.
    for (const auto& [member, code] : f.made_dirs) {
        const QString dir = view.dir_path(view.*member);
        if (const outcome made = platform::make_path(dir); !made) {
            // The first entry is the data directory and gets a text saying so; the others are
            // named by their path.
            if (code == f.made_dirs.first().second)
                ui::message(QStringLiteral("Nem tudtam létrehozni az adatbázist tartalmazó könyvtárat!") + str_crlf
                                + QStringLiteral("Kérem ellenőrizze, hogy jól adta-e meg az útvonalat vagy nem system "
                                                 "könyvtárat adott-e meg!")
                                + str_crlf + made.error(),
                            ui::msg_warning, figyelem);
            else
                directory_message(view.*member, made.error());
            return -code;
        }
    }
    if (f.must_exist) {
        const QString dir = view.dir_path(view.*view_datadir);
        // The empty directory is tested first because QDir takes an empty path as the current
        // directory, where a container of that name could be found by accident. Either the
        // engine's own file name or the plain name with ".dbc" is enough.
        if (dir.isEmpty() || (!QFileInfo::exists(shell::dbc_file(f.dbc, view))
                              && !QFileInfo::exists(QDir(dir).filePath(f.dbc.name + QStringLiteral(".dbc"))))) {
            ui::message(QStringLiteral("A megadott könyvtárban nincs qimbra adatbázis!") + str_crlf
                            + QStringLiteral("Kérem ellenőrizze, hogy jól adta-e meg az útvonalat vagy nem system "
                                             "könyvtárat adott-e meg!"),
                        ui::msg_warning, figyelem);
            // The code of the engine's create step is borrowed, although nothing is created for
            // such a family.
            return -f.dbc.code_create;
        }
    }
    return shell::dbc_open(f.dbc, view, prefix);
}

}  // namespace

int sibling_dbc_open(const QString& family, const shell::qum_arg& env, const QString& prefix)
{
    const sibling_family* f = family_of(family);
    if (!f)
        return -1;
    return open_family(*f, routine_view(*f, env), prefix);
}

int qibloz_dbc_open(const kornyezet& env, const QString& prefix)
{
    return sibling_dbc_open(QStringLiteral("QIBLOZ_DBC"), &env, prefix);
}

// The relation name selects nothing in the engine: it is not passed on, and just decides whether
// the engine's code is returned or the name is refused with a message.
int sibling_dbc_relation(const QString& family, const QString& prefix, const QString& relation)
{
    const sibling_family* f = family_of(family);
    if (!f)
        return -1;
    // Runs before the name is judged, so its effects remain even when the name is refused below.
    const int code = shell::dbc_relation(f->dbc, prefix, f->relation_code);
    // An empty name, "OFF" and "NONE" pass for every family, as does any name where the family
    // lists none. Otherwise the name must match exactly, case included.
    if (relation.isEmpty() || relation == u"OFF" || relation == u"NONE" || f->relations.isEmpty()
        || f->relations.contains(relation))
        return code;
    ui::message(QStringLiteral(">") + relation + QStringLiteral("< relációs kapcsolat még nincs leprogramozva!") + str_crlf
                    + f->relation_hint,
                ui::msg_warning, figyelem);
    return -code;
}

void register_routines()
{
    for (const auto& f : families()) {
        // Copied so that each closure owns its name and looks the entry up again at every call.
        const QString family = f.family;
        shell::qum_family_routines r;
        r.open = [family](const shell::qum_arg& env, const QString& prefix) { return sibling_dbc_open(family, env, prefix); };
        // Closing depends on the alias prefix alone, so it is the same for all families, and it
        // reports 0 whatever happened.
        r.close = [](const QString& prefix) {
            shell::dbctable_close(prefix);
            return 0;
        };
        // Families with relation code 0, such as QUpla, leave this routine unset.
        if (f.relation_code)
            r.relation = [family](const QString& prefix, const QString& relation) {
                return sibling_dbc_relation(family, prefix, relation);
            };
        shell::qum_register(family, std::move(r));
    }
}

// Reserves a key after three checks in a fixed order: the right (-12), the open table, the
// counter's name (-10). A user without the right therefore gets -12 even when the table is closed
// or the name unknown.
qint64 lastkeydbf_qibloz(const QString& alias, const QString& counter, const shell::dolgozo& worker)
{
    if (!shell::check_modify_right(worker))
        return -12;
    if (!db::alias_registry::instance().is_open(alias))
        return shell::lastkeydbf(alias, counter);  // says that no counter table is open: -1
    static const QStringList counters = {QStringLiteral("UZENETID"), QStringLiteral("SZOLGID"), QStringLiteral("GKVEZID"),
                                         QStringLiteral("USER_ID")};
    // Names are accepted in upper case only: "USER_ID" passes, "user_id" is refused.
    if (!counters.contains(counter)) {
        ui::message(QStringLiteral("Értelmezhetetlen kulcsot kért a felhasználó") + str_crlf
                        + QStringLiteral("Szóljon a fejlesztőnek!"),
                    ui::msg_warning, QStringLiteral("Sikertelen azonosító foglalás"));
        return -10;
    }
    // The shared routine is given the name in lower case, "USER_ID" becoming "user_id".
    return shell::lastkeydbf(alias, counter.toLower());
}

// 255 gives "FF" without a width, "00FF" with width 4 and "*" with width 1, so a number that does
// not fit is starred out instead of cut. A negative number gives an empty text.
QString dec2hex(qint64 number, std::optional<int> width)
{
    if (number < 0)
        return QString();
    const QString digits = QString::number(number, 16).toUpper();
    if (!width)
        return digits;
    if (*width >= digits.size())
        return digits.rightJustified(*width, u'0');
    // Reached when the digits are too many. The lower bound of 0 turns a negative width into an
    // empty text, and width 0 gives the same, since even zero has one digit.
    return QString(std::max(0, *width), u'*');
}

}  // namespace qaltin::siblings
