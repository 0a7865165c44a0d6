/*
 * Gathers the input of a coverage calculation for one station and stores it. The properties are
 * filled from a head record or from the station registry, where the rows are read first and
 * property_from_qorqev() then sets everything at once; they can also be written back to a head
 * record. main_bsecalcul() opens the bse database, laying it down from the reference copy where
 * there is none, adds the input row and then the station row in one transaction, and closes it.
 * Each row's new key is kept in its record object, where the next row looks for its parent.
 */
#include "planning/coverage/input_para.h"

#include "geodesy/terrain/run_context.h"
#include "platform/db/alias_registry.h"
#include "platform/db/statement_error.h"
#include "platform/file_sync.h"
#include "platform/message.h"
#include "platform/text/text.h"
#include "shell/app_context.h"
#include "shell/dbctable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace qaltin::planning::coverage {

namespace {

const QString bse_name = QStringLiteral("bse");
// Creation, checking and the opening and closing of the aliases all go through this list. Each
// name in it must be a table of the catalogue, whose answer is dereferenced untested.
const QStringList bse_tables = {QStringLiteral("bse_input"), QStringLiteral("bse_site"), QStringLiteral("bse_cella")};

const db::catalogue& bse_catalogue()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/bse.schema"));
    return cat;
}

QString text_of(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Copies a file under a temporary name, flushed, and gives it its own name in one step:
// an interrupted copy never stands under the database's name. The step that failed, and why
// on the next line.
outcome copy_file(const QString& from, const QString& to)
{
    // The switch only chooses the words. A failed flush has no sentence of its own and falls
    // through to the last return, which gives the reason alone.
    const platform::copy_result copied = platform::copy_whole(from, to);
    switch (copied.failed) {
    case platform::copy_step::none: return {};
    case platform::copy_step::copy:
        return outcome::failure(QStringLiteral("Nem másolható: %1").arg(QDir::toNativeSeparators(from)) + u'\n' + copied.why);
    case platform::copy_step::rename:
        return outcome::failure(QStringLiteral("Nem hozható létre: %1").arg(QDir::toNativeSeparators(to)) + u'\n' + copied.why);
    case platform::copy_step::sync: break;
    }
    return outcome::failure(copied.why);
}

}  // namespace

// Makes a station's name usable as a file name: control characters and those a Windows file name
// cannot hold become underscores, so "A/B:1" gives "A_B_1" and ".." gives "__".
QString meh_file_stem(const QString& station_name)
{
    QString stem = station_name.trimmed();
    for (QChar& c : stem)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'_';
    // A name of dots alone would name the directory itself or the one above it.
    if (std::all_of(stem.cbegin(), stem.cend(), [](QChar c) { return c == u'.'; }))
        stem.fill(u'_');
    // An empty name also passes the test for dots alone, but filling an empty text changes
    // nothing, so it arrives here and becomes "default".
    return stem.isEmpty() ? QStringLiteral("default") : stem;
}

qupla_fbterv_inputpara::qupla_fbterv_inputpara() { Init(); }

// Takes the running program's environment when there is one, else the stored setup. The answer is
// the caller's own object, which dtmview_para uses as well.
shell::radiokornyezet planning_environment()
{
    shell::radiokornyezet env;
    const shell::app_context* ctx = shell::app_context::current();
    // A context whose tmpdir is still empty counts as not set up, and the stored setup is read
    // instead.
    if (ctx && !ctx->radioenv.tmpdir.isEmpty())
        (void)env.read_from_mem(&ctx->radioenv);  // a running environment is always loaded: nothing to warn about
    else
        (void)env.inic_load();  // without a stored setup the defaults stay, as the program's own start has them
    return env;
}

// Run by the constructor. The directory functions below dereference oenv untested, and
// append_bse_row() asks for the right of the worker noted here before it stores anything.
void qupla_fbterv_inputpara::Init()
{
    oenv = planning_environment();
    worker = shell::running_worker();
}

QString qupla_fbterv_inputpara::work_dir() const { return oenv->dir_path(oenv->tmpdir); }
QString qupla_fbterv_inputpara::meh_dir() const { return oenv->dir_path(oenv->mehdir); }
QString qupla_fbterv_inputpara::ref_dir() const { return oenv->dir_path(oenv->refdir); }

bool qupla_fbterv_inputpara::interrupt_requested() const
{
    // A callback set by the caller takes the place of the calculation's own stop flag; the two are
    // not combined.
    return interrupted ? interrupted() : geodesy::terrain::megszakitas_set();
}

// ---------------------------------------------------------------- the head exchange

void qupla_fbterv_inputpara::fill_from_proh_memvar(const head_record& h)
{
    // A value that is no number reads as 0 and a null one as an empty text. Each property below is
    // overwritten, so nothing of an earlier station survives a sparse record.
    const auto num = [&](const char* f) { return h.value(QLatin1String(f)).toDouble(); };
    const auto txt = [&](const char* f) { return text_of(h.value(QLatin1String(f))); };
    fb_nev = txt("kpnev");
    fb_cim_varos = txt("kp_varos");
    fb_cim_utca = txt("kp_utca");
    fb_cim_hazszam = txt("kp_hazszam");
    fb_eovx = num("kpeovx");
    fb_eovy = num("kpeovy");
    fb_antmag = num("aantmag");
    fb_antid = h.value(QStringLiteral("aantid")).toLongLong();
    fb_antkod = txt("aantkod");
    fb_antazimut = num("aantir");
    fb_antelevacio = num("aantelev");
    fb_pant = num("pant");
    ml_nev = txt("vpnev");
    ml_eovx = num("vpeovx");
    ml_eovy = num("vpeovy");
    ml_antmag = num("vantmag");
    // After fill_to_proh_memvar() this field holds the higher of the two frequencies, so a pair
    // does not always come back as it went out: 450 and 460 return as 460 and 460.
    fb_freki_tx = num("freki");
    fb_freki_rx = num("freki_rx");
    calc_sugar = num("oktav");
    calc_lepeskoz = num("lepeskoz");
    calc_fstenyezo = num("fstenyezo");
    meh_filenev = txt("mehfilenev");
}

// Writes the station's fields into any record, and the settings of the calculation only into a
// record that already has a numeric kezdir.
void qupla_fbterv_inputpara::fill_to_proh_memvar(head_record& h) const
{
    h[QStringLiteral("kpnev")] = fb_nev;
    h[QStringLiteral("kp_varos")] = fb_cim_varos;
    h[QStringLiteral("kp_utca")] = fb_cim_utca;
    h[QStringLiteral("kp_hazszam")] = fb_cim_hazszam;
    h[QStringLiteral("kpeovx")] = fb_eovx;
    h[QStringLiteral("kpeovy")] = fb_eovy;
    h[QStringLiteral("aantmag")] = fb_antmag;
    h[QStringLiteral("aantid")] = fb_antid;
    h[QStringLiteral("aantkod")] = fb_antkod;
    h[QStringLiteral("aantir")] = fb_antazimut;
    h[QStringLiteral("aantelev")] = fb_antelevacio;
    h[QStringLiteral("pant")] = fb_pant;
    h[QStringLiteral("vpnev")] = ml_nev;
    h[QStringLiteral("vpeovx")] = ml_eovx;
    h[QStringLiteral("vpeovy")] = ml_eovy;
    h[QStringLiteral("vantmag")] = ml_antmag;
    // The calculations run on the higher of the two frequencies.
    h[QStringLiteral("freki")] = std::max(fb_freki_tx, fb_freki_rx);
    h[QStringLiteral("freki_rx")] = fb_freki_rx;
    h[QStringLiteral("oktav")] = calc_sugar;
    h[QStringLiteral("lepeskoz")] = calc_lepeskoz;
    h[QStringLiteral("fstenyezo")] = calc_fstenyezo;
    h[QStringLiteral("mehfilenev")] = meh_filenev;
    // kezdir serves as the mark of a record that has the calculation's fields. Texts and logical
    // values are ruled out by type because QVariant would convert them to a number too.
    const QVariant kezdir = h.value(QStringLiteral("kezdir"));
    const bool number = kezdir.isValid() && kezdir.typeId() != QMetaType::QString && kezdir.typeId() != QMetaType::Bool
                        && kezdir.canConvert<double>();
    if (!number)
        return;
    h[QStringLiteral("kezdir")] = calc_irany_start;
    h[QStringLiteral("vegir")] = calc_irany_stop;
    h[QStringLiteral("irkoz")] = calc_irany_lepeskoz;
    // The same step goes out under two names, lepeskoz above and lepkoz here; a change to one has
    // to reach the other.
    h[QStringLiteral("lepkoz")] = calc_lepeskoz;
    h[QStringLiteral("cbmetszet")] = make_terepmetszet ? 1 : 0;
    h[QStringLiteral("cbjapan")] = make_besugcalcul ? 1 : 0;
    h[QStringLiteral("cbccir")] = make_zavarcalcul ? 1 : 0;
    // Set to 1 whatever the properties say, unlike the three switches above it.
    h[QStringLiteral("cb_prodel")] = 1;
}

// ---------------------------------------------------------------- the station registry

outcome qupla_fbterv_inputpara::fill_from_qorqev(const db::database& db, const QString& dbcname,
                                                 const QString& prefix, const QString& source_kind,
                                                 const QString& first_table, qint64 id)
{
    // The rows are collected here and handed over in one piece at the end, so a failed read leaves
    // the properties as they were.
    qorqev_rows rows;
    // Puts the first row found into `into`. Finding no row is no failure: the map stays empty and
    // its fields later read as 0 or blank. Only a failed statement gives an error.
    const auto first = [&](const QString& statement, const QVariantList& binds, QVariantMap& into) -> outcome {
        auto r = db::read_first_map(db, statement, binds);
        if (!r)
            return outcome::failure(r.error());
        if (*r)
            into = **r;
        return {};
    };
    outcome o;
    // Starting from a cell, its site is found through siteid. Starting from a site, the cell with
    // the lowest rowid stands for it.
    if (first_table == u"cella") {
        o = first(QStringLiteral("SELECT * FROM cella WHERE cellaid = ? ORDER BY rowid LIMIT 1"), {id}, rows.cella);
        // Without a cell row there is no siteid, and -1 is looked up in its place.
        if (o)
            o = first(QStringLiteral("SELECT * FROM site WHERE siteid = ? ORDER BY rowid LIMIT 1"),
                      {rows.cella.value(QStringLiteral("siteid"), -1)}, rows.site);
    } else {
        o = first(QStringLiteral("SELECT * FROM site WHERE siteid = ? ORDER BY rowid LIMIT 1"), {id}, rows.site);
        if (o)
            o = first(QStringLiteral("SELECT * FROM cella WHERE siteid = ? ORDER BY rowid LIMIT 1"), {id}, rows.cella);
    }
    // The frequency and the antenna hang on the cell. Without one both lookups are left out, and
    // the frequencies and the gain come out as 0.
    if (o && !rows.cella.isEmpty())
        o = first(QStringLiteral("SELECT * FROM frekvencia WHERE cellaid = ? ORDER BY rowid LIMIT 1"),
                  {rows.cella.value(QStringLiteral("cellaid"))}, rows.frekvencia);
    if (o && !rows.cella.isEmpty())
        o = first(QStringLiteral("SELECT * FROM antenna WHERE antid = ? ORDER BY rowid LIMIT 1"),
                  {rows.cella.value(QStringLiteral("antid"))}, rows.antenna);
    // Each lookup runs only while `o` is good, so this is the error of the first one that failed.
    if (!o)
        return o;
    property_from_qorqev(dbcname, prefix, source_kind, rows);
    return {};
}

// The kind is kept with the input in id_forrastipus, while the table name chooses which row the
// search starts from.
outcome qupla_fbterv_inputpara::fill_from_qorqev_cella(const db::database& qorqev, const QString& dbcname,
                                                       const QString& prefix, qint64 cellaid)
{
    return fill_from_qorqev(qorqev, dbcname, prefix, QStringLiteral("QORQEV_CELLA"), QStringLiteral("cella"), cellaid);
}

outcome qupla_fbterv_inputpara::fill_from_qorqev_site(const db::database& qorqev, const QString& dbcname,
                                                      const QString& prefix, qint64 siteid)
{
    return fill_from_qorqev(qorqev, dbcname, prefix, QStringLiteral("QORQEV_SITE"), QStringLiteral("site"), siteid);
}

namespace {

// The container that holds the prefix's registry tables open.
result<db::database> registry_of(const QString& prefix)
{
    // The container is found by its cell table alone: prefix "x_" looks for the alias "x_cella".
    // The site, frequency and antenna tables are then read from that same container.
    const auto [container, table] = shell::dbc_workspace::instance().alias_owner(prefix + QStringLiteral("cella"));
    if (!container)
        return result<db::database>::failure(
            QStringLiteral("Az állomásnyilvántartás táblái nincsenek megnyitva (%1)!").arg(prefix));
    return container->db;
}

}  // namespace

// For callers without a connection: the prefix finds the open registry, and the overload above
// does the reading. When the registry is not open the properties stay unchanged.
outcome qupla_fbterv_inputpara::fill_from_qorqev_cella(const QString& dbcname, const QString& prefix, qint64 cellaid)
{
    auto db = registry_of(prefix);
    if (!db)
        return outcome::failure(db.error());
    return fill_from_qorqev_cella(*db, dbcname, prefix, cellaid);
}

outcome qupla_fbterv_inputpara::fill_from_qorqev_site(const QString& dbcname, const QString& prefix, qint64 siteid)
{
    auto db = registry_of(prefix);
    if (!db)
        return outcome::failure(db.error());
    return fill_from_qorqev_site(*db, dbcname, prefix, siteid);
}

void qupla_fbterv_inputpara::property_from_qorqev(const QString& dbcname, const QString& prefix,
                                                  const QString& source_kind, const qorqev_rows& rows)
{
    // The settings go back to fixed values for each station, so nothing set for the one before
    // carries over. From 0 to 350 by 10 makes 36 directions when both ends are counted.
    calc_fstenyezo = 4.0 / 3.0;
    calc_irany_lepeskoz = 10;
    calc_irany_start = 0;
    calc_irany_stop = 350;
    calc_lepeskoz = 200;
    calc_sugar = 50000;
    ml_nev = QStringLiteral("Mobil");
    ml_eovx = 0;
    ml_eovy = 0;
    ml_antmag = 2;
    fb_projekt_jellege = QStringLiteral("13");
    id_forrasdbcname = dbcname;
    id_forrasdbfnevelo = prefix;
    id_forrastipus = source_kind;

    // An empty site row gives blank texts and 0 for the coordinates and the station's number.
    const auto site = [&](const char* f) { return rows.site.value(QLatin1String(f)); };
    fb_cim_hazszam = text::rtrim(text_of(site("hazszam")));
    fb_cim_utca = text::rtrim(text_of(site("utca")));
    fb_cim_varos = text::rtrim(text_of(site("varos")));
    fb_eovx = site("eovx").toDouble();
    fb_eovy = site("eovy").toDouble();
    // Trimmed at both ends, as it goes into the project's name and the file name as well.
    const QString name = text_of(site("allomasnev")).trimmed();
    fb_nev = name;
    fb_projekt_nev = name + QStringLiteral(" számítása");
    id_allomasid = site("siteid").toLongLong();
    id_projektid = id_allomasid;
    // The parts are joined without a separator, so mehdir has to end in one. A station without a
    // name gets "default.meh".
    meh_filenev = oenv->mehdir + meh_file_stem(name) + QStringLiteral(".meh");

    // 0 when no antenna row was found, which leaves fb_pant equal to the erp. With an erp of 45
    // and a gain of 15 fb_pant becomes 30.
    const double gain = rows.antenna.value(QStringLiteral("nyereseg")).toDouble();
    const auto cella = [&](const char* f) { return rows.cella.value(QLatin1String(f)); };
    fb_antazimut = cella("azimut").toDouble();
    fb_antelevacio = cella("elevacio").toDouble();
    fb_antid = cella("antid").toLongLong();
    fb_antmag = cella("hant").toDouble();
    // The power fed to the antenna: the cell's main-direction ERP less the antenna's gain.
    fb_pant = cella("erp").toDouble() - gain;

    fb_freki_tx = rows.frekvencia.value(QStringLiteral("afr")).toDouble();
    fb_freki_rx = rows.frekvencia.value(QStringLiteral("vfr")).toDouble();
}

// ---------------------------------------------------------------- the input database

bool qupla_fbterv_inputpara::bsedbc_copyfromref()
{
    // Works in three stages: lay down the reference copy if there is none, check it against the
    // catalogue, copy it to the meh directory. The answer tells whether the target stands at the
    // end, so a failed copy over an earlier target shows its message and still answers true.
    const QString ref = db::container_path(ref_dir(), bse_name);
    QString why;  // why the reference copy is not whole
    // The reference copy ships as the catalogue: it is laid down from it where it is missing.
    if (!QFile::exists(ref)) {
        if (const outcome dir = platform::make_path(ref_dir()); !dir) {
            why = QDir::toNativeSeparators(ref_dir()) + QStringLiteral(": ") + dir.error();
        } else {
            // The tables are created inside the callback, which ends at the first that fails and
            // passes its error out through `made`.
            auto made = db::database::create_file(ref, [](const db::database& db) -> outcome {
                for (const QString& t : bse_tables)
                    if (outcome o = db.create_table(*bse_catalogue().table(t)); !o)
                        return o;
                return {};
            });
            // A failure here is only noted. The check below decides, and its message shows the
            // reason kept in `why`.
            if (!made) {
                why = made.error();
                ui::status(made.error(), 2000);
            }
        }
    }
    // A reference copy that was already there is checked as well as one just made, since it may
    // not have the fields the catalogue now asks for.
    bool complete = QFile::exists(ref);
    if (complete) {
        auto db = db::database::open(ref, db::database::mode::existing);
        complete = db.ok();
        if (!db)
            why = db.error();
        for (const QString& t : bse_tables) {
            // Also guards the pointer: after a failed opening `complete` is false, and `db` must
            // not be dereferenced.
            if (!complete)
                break;
            if (const db::structure_report checked = db->check_table(*bse_catalogue().table(t)); !checked.ok()) {
                complete = false;
                why = QStringLiteral("%1: %2").arg(t, checked.describe());
            }
        }
    }
    if (!complete) {
        ui::message(QStringLiteral("Hiányos a minta adatbázis, ezért nem tudom léltrehozni a másikat sem!")
                        + (why.isEmpty() ? QString() : u'\n' + why),
                    ui::msg_warning, QStringLiteral("Alap probléma"));
        return false;
    }
    const QString target = db::container_path(meh_dir(), bse_name);
    // The directory has to stand before the copy, which is first written under a temporary name
    // and then renamed.
    if (const outcome made = platform::make_path(meh_dir()); !made) {
        ui::message(QStringLiteral("Nem hozható létre: %1").arg(QDir::toNativeSeparators(target)) + u'\n' + made.error(), ui::msg_warning,
                    QStringLiteral("Alap probléma"));
        return false;
    }
    if (outcome copied = copy_file(ref, target); !copied) {
        ui::message(copied.error(), ui::msg_warning, QStringLiteral("Alap probléma"));
        return QFile::exists(target);
    }
    return QFile::exists(target);
}

// Answers true only when this call opened the database, so a true is to be matched by one
// bsedbc_close(). A second call on an object that has it open is refused with a message.
bool qupla_fbterv_inputpara::bsedbc_open()
{
    db::alias_registry& aliases = db::alias_registry::instance();
    // Aliases belong to the whole program, so tables opened by another object block this one too.
    if (bse_ || aliases.any_open({QStringLiteral("bse_input"), QStringLiteral("bse_site"), QStringLiteral("bse_tereph"),
                                  QStringLiteral("terepp")})) {
        ui::message(QStringLiteral("A számítási táblázatok munkaterületei foglaltak, nem tudok azonos néven mégegyet kinyitni!"),
                    ui::msg_warning, QStringLiteral("Gond"));
        return false;
    }
    const QString path = db::container_path(meh_dir(), bse_name);
    // The reference copy is fetched only when there is no file yet; an existing database keeps the
    // inputs already stored in it.
    if (!QFile::exists(path) && !bsedbc_copyfromref())
        return false;
    auto db = db::database::open(path, db::database::mode::existing);
    if (!db) {
        ui::message(db.error(), ui::msg_warning, QStringLiteral("Gond"));
        return false;
    }
    // The tables the input chain writes must be there with their fields.
    for (const QString& t : bse_tables) {
        // Checked before the first insert, so that a table with a different structure is named to
        // the user here instead of failing later in the middle of an input.
        const db::structure_report r = db->check_table(*bse_catalogue().table(t));
        if (!r.ok()) {
            ui::message(QStringLiteral("A(z) %1 tábla nem használható (%2): %3")
                            .arg(t, QDir::toNativeSeparators(path), r.describe()),
                        ui::msg_warning, QStringLiteral("Gond"));
            return false;
        }
    }
    // Set after all the checks, together with the aliases, so a refused opening leaves nothing for
    // bsedbc_close() to undo.
    bse_ = *db;
    for (const QString& t : bse_tables)
        aliases.open(t);
    return true;
}

bool qupla_fbterv_inputpara::bsedbc_close()
{
    // Without an open database the aliases are left alone, as they may be held by another object.
    if (!bse_)
        return false;
    for (const QString& t : bse_tables)
        db::alias_registry::instance().close(t);
    bse_.reset();
    return true;
}

// Stores one row and keeps it in `record` for the rows that hang on it. False comes back when the
// worker has no right to modify, when no database is open or when the insert fails; in the first
// case `record` is not touched.
bool qupla_fbterv_inputpara::append_bse_row(const QString& table, const QVariantMap& values, const QString& key,
                                            std::optional<QVariantMap>& record, const QString& failure)
{
    if (!shell::check_modify_right(worker))
        return false;
    const db::table_def& def = *bse_catalogue().table(table);
    // The record object: every field blank, then the fields of the input.
    QVariantMap row;
    // The record object gets each field except the self-numbering ones, while the insert below is
    // given only `values`.
    for (const db::field_def& f : def.fields)
        if (!f.autoinc)
            row.insert(f.name, QVariant());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    // Set before the insert, so after a failed one the record is there but has no new key;
    // main_bsecalcul() clears the input and station records for that reason.
    record = row;
    // A closed database is made to look like a failed insert. The user sees the caller's `failure`
    // text in both cases, not the error's own words.
    result<qint64> added = bse_ ? bse_->insert(def, values) : result<qint64>::failure(QString());
    if (!added) {
        ui::message(failure, ui::msg_stop, QStringLiteral("Mentési hiba"));
        return false;
    }
    // The number the insert answered goes in under the key's name, where the next row reads it. An
    // empty `key` means that no row looks for it.
    if (!key.isEmpty())
        record->insert(key, *added);
    return true;
}

bool qupla_fbterv_inputpara::bse_createnewinput()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The ba and jf corners span a square around the station, calc_sugar to each side: an fb_eovx
    // of 245800 with a radius of 50000 runs from 195800 to 295800.
    return append_bse_row(QStringLiteral("bse_input"),
                          {{QStringLiteral("inputnev"), fb_projekt_nev},
                           {QStringLiteral("tervjellege"), fb_projekt_jellege},
                           {QStringLiteral("baeovx"), fb_eovx - calc_sugar},
                           {QStringLiteral("baeovy"), fb_eovy - calc_sugar},
                           {QStringLiteral("jfeovx"), fb_eovx + calc_sugar},
                           {QStringLiteral("jfeovy"), fb_eovy + calc_sugar},
                           {QStringLiteral("calc_irany_start"), calc_irany_start},
                           {QStringLiteral("calc_irany_stop"), calc_irany_stop},
                           {QStringLiteral("calc_irany_lepeskoz"), calc_irany_lepeskoz},
                           {QStringLiteral("calc_sugar"), calc_sugar},
                           {QStringLiteral("calc_lepeskoz"), calc_lepeskoz},
                           {QStringLiteral("calc_fstenyezo"), calc_fstenyezo},
                           {QStringLiteral("ml_nev"), ml_nev},
                           {QStringLiteral("ml_antmag"), ml_antmag},
                           {QStringLiteral("rog_datetime"), now},
                           {QStringLiteral("inputdbcname"), id_forrasdbcname}},
                          QStringLiteral("inputid"), obse_input,
                          QStringLiteral("Sikertelen Bse_input.Insert művelet miatt megállok!"));
}

bool qupla_fbterv_inputpara::bse_createnewsite()
{
    // bse_createnewinput() has to come first: without its record the station goes in with a null
    // inputid.
    const QVariant inputid = obse_input ? obse_input->value(QStringLiteral("inputid")) : QVariant();
    return append_bse_row(QStringLiteral("bse_site"),
                          {{QStringLiteral("inputid"), inputid},
                           {QStringLiteral("bsesitenev"), fb_nev},
                           {QStringLiteral("varos"), fb_cim_varos},
                           {QStringLiteral("eovx"), fb_eovx},
                           {QStringLiteral("eovy"), fb_eovy},
                           {QStringLiteral("hant"), fb_antmag},
                           {QStringLiteral("outsiteid"), id_allomasid},
                           {QStringLiteral("rog_datetime"), QDateTime::currentDateTime()}},
                          QStringLiteral("bsesiteid"), obse_site,
                          QStringLiteral("Sikertelen Bse_site.Insert művelet miatt megállok!"));
}

bool qupla_fbterv_inputpara::bse_createnewcella()
{
    // Takes its parent from the station's record, so bse_createnewsite() has to have run;
    // otherwise bsesiteid is null.
    const QVariant siteid = obse_site ? obse_site->value(QStringLiteral("bsesiteid")) : QVariant();
    return append_bse_row(QStringLiteral("bse_cella"),
                          {{QStringLiteral("bsesiteid"), siteid},
                           {QStringLiteral("outcellaid"), id_cella},
                           {QStringLiteral("outantid"), fb_antid},
                           {QStringLiteral("pant"), fb_pant}},
                          QString(), obse_cella, QStringLiteral("Sikertelen Bse_cella.Insert művelet miatt megállok!"));
}

QVariant qupla_fbterv_inputpara::main_bsecalcul(const QString& operation, const QVariant&, const QVariant&,
                                                const QVariant&)
{
    // Blanks around the name and its letter case do not matter. An unknown operation answers the
    // number -1, while a known one answers true or false; as QVariant turns -1 into true, a caller
    // has to look at the value before taking it as a logical one.
    if (operation.trimmed().toUpper() != u"NEWINPUT") {
        ui::message(QStringLiteral("Még nem oktatott ki erre a műveletre e Gazdám!"), ui::msg_stop,
                    QStringLiteral("Művelet probléma"));
        return -1;
    }
    // The opening has told the user the reason already.
    if (!bsedbc_open())
        return false;
    bool ok = false;
    {
        // The input and its station land together or not at all.
        db::transaction tx(*bse_);
        // The order is fixed: the station needs the inputid that the first insert leaves in
        // obse_input. The first step that fails keeps the later ones from running.
        ok = tx.active() && bse_createnewinput() && bse_createnewsite();
        // Run before the commit, so a failed terrain section keeps the input and the station from
        // being stored too.
        if (ok && make_terepmetszet)
            ok = dtm_makemetszet();
        // The transaction's block closes before bsedbc_close() gives up the connection the
        // transaction was made on.
        if (ok && !tx.commit()) {
            ui::message(QStringLiteral("A számítás bemenő adatai nem menthetők a bse adatbázisba: %1").arg(tx.error()),
                        ui::msg_stop, QStringLiteral("Mentési hiba"));
            ok = false;
        }
    }
    if (!ok) {
        // The two records carry keys of rows that were not committed; left in place, they could be
        // taken as parents by a later row.
        obse_input.reset();
        obse_site.reset();
    }
    (void)bsedbc_close();  // it was opened above, so it closes
    return ok;
}

}  // namespace qaltin::planning::coverage
