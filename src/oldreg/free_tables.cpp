/*
 * Opens, creates, links and closes two sets of tables, VHF/UHF and microwave, as work areas named
 * by a prefix and a suffix. Both sets run through the same opening and closing loops, steered by a
 * step array. The relation functions then choose the orders and parent-child links for a code such
 * as PAR_NEV, so a set must be open before they are called. The open areas live in the shared
 * workspace, and they are looked up there by name on each call. Openings and relations answer with
 * numbers, negative when the user refuses or a step fails.
 */
#include "oldreg/free_tables.h"

#include "oldreg/work_areas.h"
#include "shell/qumrutin.h"

#include "platform/db/alias_registry.h"
#include "platform/dbf/files.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace qaltin::oldreg {

namespace {

const QString crlf = QStringLiteral("\r\n");

// One table of a set with its questions. The step's results derive from `base`: with 3010, a table
// found and opened gives 3010 and a newly created one 3011. A busy work area the user wants to
// keep gives -3010, a busy plain-named area kept during creation -3011, and the other failures
// -3012.
struct step {
    const char* suffix;   // of the work area
    const char* table;    // plain name of the table
    int base;  // the channel-name table is made with the 306x codes in both families
    const char* question;
    const char* busy;     // creation: the busy plain-named work area
    const char* overwrite;
};

// The array order is the opening order. The suffix follows the caller's prefix in the work area's
// name, while the table name gives the file and the catalogue entry.
const std::array<step, 6> urh_steps{{
    {"par", "urhpar", 3010, "Megnyissam az URH partner adatokat ezen a területen?", "URHPAR munkaterület foglalt!", "Felülírhatom az új URHPar.dbf állománnyal?"},
    {"hal", "urhhal", 3020, "Megnyissam az URH hálózat adatokat ezen a területen?", "URHHAL munkaterület foglalt!", "Felülírhatom az új URHHal.dbf állománnyal?"},
    {"all", "urhall", 3030, "Megnyissam az URH állomás adatokat ezen a területen?", "URHAll munkaterület foglalt!", "Felülírhatom az új URHAll.dbf állománnyal?"},
    {"fr", "urhfr", 3040, "Megnyissam az URH frekvencia adatokat ezen a területen?", "URHFr munkaterület foglalt!", "Felülírhatom az új URHFr.dbf állománnyal?"},
    {"tor", "urhtor", 3050, "Megnyissam az URH torony adatokat ezen a területen?", "URHTor munkaterület foglalt!", "Felülírhatom az új URHTor.dbf állománnyal?"},
    {"csatnev", "csatornanev", 3060, "Megnyissam a csatornanév adatokat ezen a területen?", "CSATORNANEV munkaterület foglalt!", "Felülírhatom az új Csatornanev.dbf állománnyal?"},
}};
// The last row names the same file as the last row above, and both sets look for it in the
// reference directory.
const std::array<step, 6> mikro_steps{{
    {"par", "mikropar", 2010, "Megnyissam a mikro partner adatokat ezen a területen?", "MIKROPAR munkaterület foglalt!", "Felülírhatom az új mikropar.dbf állománnyal?"},
    {"hal", "mikrohal", 2020, "Megnyissam a mikro hálózat adatokat ezen a területen?", "MIKROHAL munkaterület foglalt!", "Felülírhatom az új mikrohal.dbf állománnyal?"},
    {"all", "mikroall", 2030, "Megnyissam a mikro állomás adatokat ezen a területen?", "MIKROALL munkaterület foglalt!", "Felülírhatom az új mikroall.dbf állománnyal?"},
    {"ant", "mikroant", 2040, "Megnyissam a mikro antenna adatokat ezen a területen?", "MIKROANT munkaterület foglalt!", "Felülírhatom az új mikroant.dbf állománnyal?"},
    {"ber", "mikrober", 2050, "Megnyissam a mikro berendezés adatokat ezen a területen?", "MIKROBER munkaterület foglalt!", "Felülírhatom az új mikrober.dbf állománnyal?"},
    {"csatnev", "csatornanev", 2060, "Megnyissam a csatornanév adatokat ezen a területen?", "CSATORNANEV munkaterület foglalt!", "Felülírhatom az új Csatornanev.dbf állománnyal?"},
}};

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Templates and new microwave tables are written with the same dialect and code page.
dbf::write_options template_options()
{
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    o.code_page = 1250;
    return o;
}

// An answer other than yes counts as no, and the callers then stop the opening.
bool ask_yes(const QString& text)
{
    return ui::message(text, ui::msg_question, QStringLiteral("Figyelem")) == ui::id_yes;
}

// Makes a missing table: a VHF/UHF table or the channel-name table as a copy of its template
// (written into the template directory first when that has none), a microwave table new.
int create_table(const step& s, registry reg, const QString& dir, const shell::radiokornyezet& env, QString& why)
{
    const bool is_csatnev = QLatin1String(s.suffix) == QLatin1String("csatnev");
    // For the channel-name table this replaces the 2060 of the microwave set, so creating it there
    // gives 3061, or -3062 on failure.
    const int base = is_csatnev ? 3060 : s.base;
    const QString plain = QString::fromLatin1(s.table);
    // This is the area named after the table itself, without the caller's prefix; open_set has
    // already dealt with the prefixed one. A no for urhhal ends the opening with -3021.
    if (workspace::instance().is_open(plain)) {
        if (!ask_yes(u8(s.busy) + crlf + u8(s.overwrite)))
            return -(base + 1);
        workspace::instance().close(plain);
    }
    // Used below without a test, so a table name added to the step arrays needs an entry in the
    // schema too.
    const db::table_def* def = oldreg_catalogue().table(plain);
    const QString target = dir + plain + QStringLiteral(".dbf");
    // A file already at the target is kept as it is and goes straight to the read check.
    if (!QFileInfo::exists(target)) {
        if (reg == registry::urh || is_csatnev) {
            const QString minta = env.dir_path(env.mintadir);
            // The template is looked up without regard to case. One written here stays in the
            // template directory, so the next creation finds and copies it.
            QString source = dbf::find_file_nocase(minta, plain + QStringLiteral(".dbf"));
            if (source.isEmpty()) {
                source = QDir(minta).filePath(plain + QStringLiteral(".dbf"));
                if (!QDir().mkpath(minta)) {
                    why = QStringLiteral("A(z) „%1” mintakönyvtár nem hozható létre.").arg(QDir::toNativeSeparators(minta));
                    return -(base + 2);
                }
                if (const outcome o = dbf::write_table(source, *def, {}, template_options()); !o) {
                    why = o.error();
                    return -(base + 2);
                }
            }
            // QFile::copy refuses to replace an existing file, which the test on the target above
            // has ruled out. The copy takes over whatever rows the template holds.
            if (!QFile::copy(source, target)) {
                why = QStringLiteral("A(z) „%1” minta nem másolható ide: „%2”.")
                          .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target));
                return -(base + 2);
            }
        } else if (const outcome o = dbf::write_table(target, *def, {}, template_options()); !o) {
            why = o.error();
            return -(base + 2);
        }
    }
    // The tags are orders built from the rows whenever the table is read: check it reads.
    if (auto img = table_image::load(target, *def); !img) {
        why = img.error();
        return -(base + 2);
    }
    // A positive result lets open_set go on and open the new file.
    return base + 1;
}

// Handles the tables one after another and stops at the first refusal or failure. Tables opened by
// earlier steps stay open then, until the set is closed.
int open_set(registry reg, const QString& dir_text, const QString& prefix, const shell::radiokornyezet& env)
{
    const auto& steps = reg == registry::urh ? urh_steps : mikro_steps;
    const QString dir = set_dir(dir_text);
    const QString refdir = set_dir(env.dir_path(env.refdir));
    int result = 0;
    // The directories whose cut-off change is undone already: the set's tables share one, and
    // each is walked once an opening.
    QStringList rolled_back;
    for (const step& s : steps) {
        const bool is_csatnev = QLatin1String(s.suffix) == QLatin1String("csatnev");
        const QString table_dir = is_csatnev ? refdir : dir;
        const QString alias = prefix + QString::fromLatin1(s.suffix);
        const QString file = QString::fromLatin1(s.table) + QStringLiteral(".dbf");
        // Starts out as the success code; the branches below replace it when the table is created
        // or something fails.
        result = s.base;
        if (workspace::instance().is_open(alias)) {
            // A no returns without the warning at the end of the loop, since the user has made the
            // choice.
            if (!ask_yes(QStringLiteral("%1 munkaterület már használt!").arg(alias) + crlf + u8(s.question)))
                return -s.base;
            workspace::instance().close(alias);
        }
        // The branches below form one chain in a fixed order: missing directory name, undoing a
        // cut-off change, making the directory, finding the table and creating it. A failure puts
        // its reason here and makes `result` negative, which skips the opening and leads to the
        // warning.
        QString why;
        QString path;
        // Directories are compared as text in the form set_dir gives them. In the VHF/UHF set the
        // first five tables share one directory and the channel names use the reference directory,
        // so two are walked, or one when both are the same.
        const bool first_of_dir = !rolled_back.contains(table_dir);
        // A change cut off in this directory is undone before its tables are read.
        if (dir_text.trimmed().isEmpty()) {
            // Not the root of the file system, as the bare separator would name.
            why = QStringLiteral("Nincs megadva az adatbázisok könyvtára.");
            result = -(s.base + 2);
        } else if (const outcome back = first_of_dir ? dbf::roll_back_journal(table_dir) : outcome{}; !back) {
            why = back.error();
            result = -(s.base + 2);
        } else if (first_of_dir && !QDir().mkpath(table_dir)) {
            why = QStringLiteral("A(z) „%1” könyvtár nem hozható létre.").arg(QDir::toNativeSeparators(table_dir));
            result = -(s.base + 2);
        } else if (path = dbf::find_file_nocase(table_dir, file); path.isEmpty()) {
            // The condition has already filled `path` if the file was found, and the chain ends
            // there with `result` still at the base. After a creation the path has to be looked up
            // again.
            result = create_table(s, reg, table_dir, env, why);
            path = dbf::find_file_nocase(table_dir, file);
        }
        if (result > 0 && first_of_dir)
            rolled_back.append(table_dir);
        if (result > 0) {
            // Both routes, found and created, meet here, and the table is opened under the
            // prefixed name with its catalogue definition.
            auto area = workspace::instance().open(alias, path, *oldreg_catalogue().table(QString::fromLatin1(s.table)));
            if (!area) {
                // A table that cannot be read is the step's failure, never a success.
                why = area.error();
                result = -(s.base + 2);
            }
        }
        if (result < 0) {
            // The Hungarian article follows the first letter of the file name: "az urhpar.dbf",
            // but "a mikropar.dbf" and "a csatornanev.dbf".
            const QString article = (reg == registry::urh && !is_csatnev) ? QStringLiteral("az") : QStringLiteral("a");
            QString text = QStringLiteral("Nem tudtam megnyitni %1 %2 állományt!").arg(article, file) + crlf
                + QStringLiteral("Hibakód: ") + QString::number(result).rightJustified(10, u' ');
            if (!why.isEmpty())
                text += crlf + why;
            ui::message(text, ui::msg_warning, QStringLiteral("Figyelem"));
            return result;
        }
    }
    // This is the last step's code alone: 3060 or 2060 when the channel-name table was found, 3061
    // when it was created. That an earlier table had to be created does not show in it.
    return result;
}

// Goes through the names of the whole set without asking which areas are open, and answers 0 in
// every case.
int close_set(registry reg, const QString& prefix)
{
    for (const step& s : reg == registry::urh ? urh_steps : mikro_steps)
        workspace::instance().close(prefix + QString::fromLatin1(s.suffix));
    return 0;
}

// A relation key: the parent's fields joined as the tags join them.
relation_key fields_key(QStringList fields)
{
    // The closure keeps its own field list, so it outlives the call that made it. It reads the
    // values from the parent area it is given each time it runs.
    return [fields = std::move(fields)](const work_area& p) {
        QString k;
        for (const QString& f : fields) {
            const int i = p.image().field(f);
            // A field the parent's table does not have adds nothing to the key.
            if (i < 0)
                continue;
            // Character values are padded to the width of their field. Without that, "A" with "BC"
            // and "AB" with "C" would join into the same key. Values of other types are written as
            // whole numbers through number_key.
            const QVariant v = p.value(f);
            const db::field_def& d = p.image().layout().fields[i].def;
            if (d.type == db::field_type::character)
                k += v.toString().leftJustified(d.width, u' ');
            else
                k += number_key(v.toDouble(), 10, 0);
        }
        return k;
    };
}

relation_key channel_key(bool with_band)
{
    // The key is `afr` followed by `vfr`, both with five decimals. The microwave relation also
    // asks for the band, the VHF/UHF one does not.
    return [with_band](const work_area& p) {
        QString k = number_key(p.value(QStringLiteral("afr")).toDouble(), 11, 5)
            + number_key(p.value(QStringLiteral("vfr")).toDouble(), 11, 5);
        // Padding before the cut makes this part four characters long whatever the value: "AM"
        // gives "AM" and two blanks, "DIGITAL" gives "DIGI".
        if (with_band)
            k += p.value(QStringLiteral("adasmod")).toString().leftJustified(9, u' ').left(4);
        return k;
    };
}

void not_programmed_message(const QString& code)
{
    ui::message(QStringLiteral(">") + code + QStringLiteral("< relációs kapcsolat még nincs leprogramozva!") + crlf
                    + QStringLiteral("Szóljon a fejlesztőnek!"),
                ui::msg_warning, QStringLiteral("Figyelem"));
}

// Stops at the first area that is missing, so the user gets one message however many tables are
// closed.
bool check_open(const QString& prefix, const QStringList& suffixes, const QString& which)
{
    for (const QString& s : suffixes) {
        if (!workspace::instance().is_open(prefix + s)) {
            ui::message(QStringLiteral("Valamelyik %1 adatbázis nincs megnyitva!").arg(which) + crlf
                            + QStringLiteral("Hibaüzenet után próbálja meg az adatbázisokat lezárni!"),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            return false;
        }
    }
    return true;
}

// The last area handled stays selected.
void relation_off(const QString& prefix, const QStringList& suffixes)
{
    for (const QString& s : suffixes) {
        // An area that is not open is passed over, so switching off also works on a partly open
        // set.
        if (work_area* a = workspace::instance().find(prefix + s)) {
            a->clear_relations();
            workspace::instance().select(a->alias());
        }
    }
}

// These are the areas that serve as parents in urh_dbf_relation; `tor` and `csatnev` appear there
// as children alone. An area that becomes a parent has to be added, or its relations would outlast
// a switch to another code.
const QStringList urh_drivers = {QStringLiteral("par"), QStringLiteral("hal"), QStringLiteral("all"), QStringLiteral("fr")};
// Serves twice: as the parents to clear and as the areas that must be open before microwave
// relations are set.
const QStringList mikro_drivers = {QStringLiteral("par"), QStringLiteral("hal"), QStringLiteral("all")};

}  // namespace

// The schema is loaded on the first call and the same object is kept for the rest of the run, so
// pointers to its table definitions stay valid.
const db::catalogue& oldreg_catalogue()
{
    static const db::catalogue c = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/oldreg.schema"));
    return c;
}

// Gives directories one form, so that a file name can be appended and two of them compared:
// "C:\adat" becomes "C:/adat/". Empty text becomes "/", which is why open_set tests the raw text
// for emptiness.
QString set_dir(const QString& dir)
{
    QString d = dir.trimmed();
    d.replace(u'\\', u'/');
    if (!d.endsWith(u'/'))
        d += u'/';
    return d;
}

int urh_dbf_open(const QString& dir, const QString& prefix, const shell::radiokornyezet& env)
{
    return open_set(registry::urh, dir, prefix, env);
}

int mikro_dbf_open(const QString& dir, const QString& prefix, const shell::radiokornyezet& env)
{
    return open_set(registry::mikro, dir, prefix, env);
}

void urh_dbf_relation_off(const QString& prefix)
{
    relation_off(prefix, urh_drivers);
}

void mikro_dbf_relation_off(const QString& prefix)
{
    relation_off(prefix, mikro_drivers);
}

int urh_dbf_relation(const QString& prefix, const QString& code)
{
    // The channel-name table is not required here; without it the relation to it is left out.
    if (!check_open(prefix, {QStringLiteral("par"), QStringLiteral("hal"), QStringLiteral("all"), QStringLiteral("fr"),
                             QStringLiteral("tor")},
                    QStringLiteral("URH")))
        return -3101;
    // Old links go before new ones are made. Otherwise a change from PAR_NEV to ALL_EHA would
    // leave `par` driving `all` while `all` drives `par`.
    urh_dbf_relation_off(prefix);
    // For these codes the clearing above was the whole task, and it counts as success.
    if (code.isEmpty() || code == u"OFF" || code == u"NONE")
        return 3101;
    auto& ws = workspace::instance();
    work_area* par = ws.find(prefix + QStringLiteral("par"));
    work_area* hal = ws.find(prefix + QStringLiteral("hal"));
    work_area* all = ws.find(prefix + QStringLiteral("all"));
    work_area* fr = ws.find(prefix + QStringLiteral("fr"));
    work_area* tor = ws.find(prefix + QStringLiteral("tor"));
    work_area* csat = ws.find(prefix + QStringLiteral("csatnev"));
    // Ties a code to the area that leads and the order that area is shown in. The other areas get
    // their orders from the branch chosen below.
    struct code_row {
        const char* code;
        const char* main;
        const char* order;
    };
    static const code_row codes[] = {
        {"PAR_PEKOD", "par", "pekod"},   {"PAR_NEV", "par", "nev"},         {"HAL_EHSZ", "hal", "ehsz"},
        {"HAL_EESZAM", "hal", "eeszam"}, {"ALL_EHSZA", "all", "ehsza"},     {"ALL_EHA", "all", "eha"},
        {"ALL_AESZAM", "all", "aeszam"}, {"FR_ADOVEVO", "fr", "adovevo"},   {"FR_VEVOADO", "fr", "vevoado"},
        {"FR_ALLOMASID", "fr", "allomasid"},
    };
    const code_row* c = nullptr;
    for (const code_row& r : codes)
        if (code == QLatin1String(r.code))
            c = &r;
    // By now the former relations are gone, so an unknown code leaves the areas unlinked. 3100
    // tells this apart from 3101 for success and -3101 for a set that is not open.
    if (!c) {
        not_programmed_message(code);
        return 3100;
    }
    const QString main = QLatin1String(c->main);
    // These two are children under every code, so their orders do not depend on the branch. A
    // child's order has to match the key its parent sends.
    tor->set_order(QStringLiteral("allomasid"));
    if (csat)
        csat->set_order(QStringLiteral("avfr"));
    // The same three parts of a licence under the field names of `hal` and of `all`. Their
    // sequence matters, because fields_key joins them as listed.
    const QStringList licence = {QStringLiteral("eekod"), QStringLiteral("ehkod"), QStringLiteral("eeszam")};
    const QStringList station_licence = {QStringLiteral("aekod"), QStringLiteral("ahkod"), QStringLiteral("aeszam")};
    // Children first, so that each relation added positions a child whose own children follow.
    auto channel = [&] {
        if (csat)
            fr->add_relation(csat, channel_key(false));
    };
    // `par` leads to its rows in both `hal` and `all` by `pekod` alone. The `hal` branch searches
    // the same `ehsza` order with three fields, so the key here covers just its front part.
    if (main == u"par") {
        par->set_order(QLatin1String(c->order));
        hal->set_order(QStringLiteral("ehsz"));
        all->set_order(QStringLiteral("ehsza"));
        fr->set_order(QStringLiteral("allomasid"));
        channel();
        all->add_relation(fr, fields_key({QStringLiteral("allomasid")}));
        all->add_relation(tor, fields_key({QStringLiteral("allomasid")}));
        par->add_relation(hal, fields_key({QStringLiteral("pekod")}));
        par->add_relation(all, fields_key({QStringLiteral("pekod")}));
        // The move comes after the relations are set, so that the children follow to the rows of
        // the first record. Selecting the main area then replaces the selection left by
        // relation_off.
        par->go_top();
        ws.select(par->alias());
    } else if (main == u"hal") {
        // `par` changes from parent to child here, so it is put in `pekod` order to be found by
        // the `eekod` of `hal`.
        hal->set_order(QLatin1String(c->order));
        par->set_order(QStringLiteral("pekod"));
        all->set_order(QStringLiteral("ehsza"));
        fr->set_order(QStringLiteral("allomasid"));
        channel();
        all->add_relation(fr, fields_key({QStringLiteral("allomasid")}));
        all->add_relation(tor, fields_key({QStringLiteral("allomasid")}));
        hal->add_relation(par, fields_key({QStringLiteral("eekod")}));
        hal->add_relation(all, fields_key(licence));
        hal->go_top();
        ws.select(hal->alias());
    } else if (main == u"all") {
        // `all` is the hub in this branch and drives the other areas directly, apart from the
        // channel names, which it reaches through `fr`.
        all->set_order(QLatin1String(c->order));
        par->set_order(QStringLiteral("pekod"));
        hal->set_order(QStringLiteral("ehsz"));
        fr->set_order(QStringLiteral("allomasid"));
        channel();
        all->add_relation(fr, fields_key({QStringLiteral("allomasid")}));
        all->add_relation(tor, fields_key({QStringLiteral("allomasid")}));
        all->add_relation(par, fields_key({QStringLiteral("aekod")}));
        all->add_relation(hal, fields_key(station_licence));
        all->go_top();
        ws.select(all->alias());
    } else {
        // The direction between `fr` and `all` is reversed: `all` is put in `allomasid` order and
        // found from `fr`. Its own relations are therefore added before `fr` is linked to it.
        fr->set_order(QLatin1String(c->order));
        par->set_order(QStringLiteral("pekod"));
        hal->set_order(QStringLiteral("ehsz"));
        all->set_order(QStringLiteral("allomasid"));
        all->add_relation(par, fields_key({QStringLiteral("aekod")}));
        all->add_relation(hal, fields_key(station_licence));
        all->add_relation(tor, fields_key({QStringLiteral("allomasid")}));
        fr->add_relation(all, fields_key({QStringLiteral("allomasid")}));
        channel();
        fr->go_top();
        ws.select(fr->alias());
    }
    return 3101;
}

int mikro_dbf_relation(const QString& prefix, const QString& code)
{
    // Only partner, network and station tables are demanded; the antenna, equipment and
    // channel-name areas are linked if they are open.
    if (!check_open(prefix, mikro_drivers, QStringLiteral("mikro")))
        return -2101;
    mikro_dbf_relation_off(prefix);
    if (code.isEmpty() || code == u"OFF" || code == u"NONE")
        return 2101;
    auto& ws = workspace::instance();
    work_area* par = ws.find(prefix + QStringLiteral("par"));
    work_area* hal = ws.find(prefix + QStringLiteral("hal"));
    work_area* all = ws.find(prefix + QStringLiteral("all"));
    work_area* ant = ws.find(prefix + QStringLiteral("ant"));
    work_area* ber = ws.find(prefix + QStringLiteral("ber"));
    work_area* csat = ws.find(prefix + QStringLiteral("csatnev"));
    // Pairs a code with the order of the leading area. Which area leads is read from the front of
    // the code further down.
    static const std::array<std::pair<const char*, const char*>, 7> codes{{{"PAR_EKOD", "ekod"}, {"PAR_NEV", "nev"},
                                                                         {"HAL_EH", "eh"}, {"HAL_ESZAM", "eszam"},
                                                                         {"ALL_EHA", "eha"}, {"ALL_AV_EHA", "av_eha"},
                                                                         {"ALL_VA_EHA", "va_eha"}}};
    const char* order = nullptr;
    for (const auto& [k, o] : codes)
        if (code == QLatin1String(k))
            order = o;
    if (!order) {
        not_programmed_message(code);
        return 2100;
    }
    // Antenna, equipment and channel names hang on `all` under every code, so they are linked
    // before the branches. That way `all` has its children when `par` or `hal` is linked to it.
    if (ant) {
        ant->set_order(QStringLiteral("anttipus"));
        all->add_relation(ant, fields_key({QStringLiteral("anttipus")}));
    }
    if (ber) {
        ber->set_order(QStringLiteral("bertipus"));
        all->add_relation(ber, fields_key({QStringLiteral("bertipus")}));
    }
    if (csat)
        all->add_relation(csat, channel_key(true));
    // `hal` and `all` use the same names for these two fields, so one list serves in both
    // directions.
    const QStringList net = {QStringLiteral("ekod"), QStringLiteral("hkod")};
    if (code.startsWith(u"PAR_")) {
        par->set_order(QLatin1String(order));
        hal->set_order(QStringLiteral("eh"));
        all->set_order(QStringLiteral("eha"));
        par->add_relation(hal, fields_key({QStringLiteral("ekod")}));
        par->add_relation(all, fields_key({QStringLiteral("ekod")}));
        par->go_top();
        ws.select(par->alias());
    } else if (code.startsWith(u"HAL_")) {
        hal->set_order(QLatin1String(order));
        par->set_order(QStringLiteral("ekod"));
        all->set_order(QStringLiteral("eha"));
        hal->add_relation(par, fields_key({QStringLiteral("ekod")}));
        hal->add_relation(all, fields_key(net));
        hal->go_top();
        // The branch for `all` needs no test of its own, since a code that is not in the table has
        // already returned 2100.
        ws.select(hal->alias());
    } else {
        all->set_order(QLatin1String(order));
        par->set_order(QStringLiteral("ekod"));
        hal->set_order(QStringLiteral("eh"));
        all->add_relation(par, fields_key({QStringLiteral("ekod")}));
        all->add_relation(hal, fields_key(net));
        all->go_top();
        ws.select(all->alias());
    }
    return 2101;
}

int urh_dbf_close(const QString& prefix)
{
    return close_set(registry::urh, prefix);
}

int mikro_dbf_close(const QString& prefix)
{
    return close_set(registry::mikro, prefix);
}

void register_routines()
{
    // Asked on each opening and not at registration, so an environment set up later is still
    // picked up. Without one, a static default takes its place, and its address stays valid after
    // the lambda returns.
    auto env_of = [] {
        const shell::radiokornyezet* e = shell::qum_rutin_oenv();
        static const shell::radiokornyezet defaults;
        return e ? e : &defaults;
    };
    shell::qum_register(QStringLiteral("URH_DBF"),
                        {[env_of](const shell::qum_arg& p2, const QString& prefix) {
                             // An argument that holds no string counts as an empty directory, and
                             // the opening then fails at the first table with -3012.
                             const QString* dir = std::get_if<QString>(&p2);
                             return urh_dbf_open(dir ? *dir : QString(), prefix, *env_of());
                         },
                         urh_dbf_close, urh_dbf_relation});
    // Registered in the same sequence as above: opening, closing, relation. Here a missing
    // directory gives -2012.
    shell::qum_register(QStringLiteral("MIKRO_DBF"),
                        {[env_of](const shell::qum_arg& p2, const QString& prefix) {
                             const QString* dir = std::get_if<QString>(&p2);
                             return mikro_dbf_open(dir ? *dir : QString(), prefix, *env_of());
                         },
                         mikro_dbf_close, mikro_dbf_relation});
}

}  // namespace qaltin::oldreg
