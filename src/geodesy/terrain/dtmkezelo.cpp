/*
 * Reads ground height, land cover and the in-country flag from the terrain model, for one point or
 * along straight paths, and judges radio line of sight over them. The entry calls open the model,
 * load the path into the member fields, sample it and close again; helpers pass coordinates,
 * bearing, distance and step through those fields rather than as arguments. Path profiles go
 * either to the two work tables, under a transaction that `database_close` commits, or to tables
 * the caller supplies, under a local transaction. The outcome of a call is left in `ret_valasz`
 * and `ret_message`, where a negative code means failure.
 */
#include "geodesy/terrain/dtmkezelo.h"

#include "geodesy/fedinfo.h"
#include "geodesy/terrain/run_context.h"
#include "geodesy/terrain/work_tables.h"
#include "platform/text/text.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qaltin::geodesy::terrain {

namespace {

// Whole metres in the profile tables: the nearest metre.
qint64 whole_metres(double v)
{
    return static_cast<qint64>(text::round_to(v, 0));
}

// Takes the column list from the open database itself, so inserts and updates follow the table as
// it stands there, not a fixed definition.
db::table_def table_of(const db::database& db, const QString& name)
{
    db::table_def t;
    t.name = name;
    t.fields = db.columns(name);
    return t;
}

}  // namespace

// Returns the worst clearance along the path, once against bare ground and once with land cover
// added, each as a multiple of the radius `r` at that sample. Both figures start from the defaults
// of `clearance` and can only fall in the loop. An empty profile, or a zero or negative distance
// or frequency, returns those defaults. Distances must be in the same rounding as `d_total` and
// `step`, since they are compared directly.
clearance line_of_sight(const std::vector<profile_sample>& samples, double h_tx, double h_rx, double d_total,
                        double step, double f_mhz)
{
    clearance c;
    if (samples.empty() || d_total <= 0 || f_mhz <= 0)
        return c;
    const double slope = (h_rx - h_tx) / d_total;
    // The first sample is the transmitter's own position, so the scan starts at the second.
    for (size_t i = 1; i < samples.size(); ++i) {
        const double d = samples[i].distance;
        // Stops one step short of the far end. With a 10000 m path and a 500 m step the last
        // sample judged is at 9000 m, because 9500 is not below 9500. The break relies on samples
        // being in order of distance.
        if (!(d < d_total - step))
            break;
        const double line = slope * d + h_tx;
        // This has the form of the first Fresnel zone radius for metres and MHz: zero at both
        // ends, widest midway. At 5000 m of a 10000 m path and 100 MHz the root is 5, giving about
        // 86.6 m.
        const double r = 17.3147 * std::sqrt(d * (d_total - d) / d_total / f_mhz);
        // A zero radius would divide by zero below; the negated test also skips a NaN.
        if (!(r > 0))
            continue;
        // Earth curvature raises the ground between the ends, about 1.47 m midway on a 10000 m
        // path. With the antennas at 150 m and 250 m the line there is at 200 m; ground of 120 m
        // becomes 121.47 m, and at 100 MHz the clearance is 78.53 / 86.57, about 0.91.
        const double bulge = d * (d_total - d) / 1.3333333333333333 / 12756000;
        const double terrain = samples[i].values.magassag + bulge;
        const double clutter = fedinfo_to_fedmag(samples[i].values.fedettseg);
        c.ground = std::min(c.ground, (line - terrain) / r);
        c.cover = std::min(c.cover, (line - (terrain + clutter)) / r);
    }
    // Limits how low a result can go, so a deep obstruction close to an end, where the radius is
    // small, does not give a huge negative figure.
    c.ground = std::max(c.ground, clearance_floor);
    c.cover = std::max(c.cover, clearance_floor);
    return c;
}

dtmkezelo::dtmkezelo()
{
    Init();
}

// Closing here also commits a profile whose transaction is still open.
dtmkezelo::~dtmkezelo()
{
    database_close();
}

// Picks the directories as one set: those of `radioenv` if it names a terrain directory, otherwise
// those of `paths`. The two sources are never mixed, and with neither the fields keep their
// earlier values. A missing model is signalled by the bell and the status fields; construction
// still completes.
void dtmkezelo::Init()
{
    if (const shell::app_context* ctx = shell::app_context::current()) {
        if (!ctx->radioenv.dtmdir.isEmpty()) {
            dtmdir = ctx->radioenv.dtmdir;
            refdir = ctx->radioenv.refdir;
            tmpdir = ctx->radioenv.tmpdir;
            start_dir = ctx->radioenv.start_dir;
        } else if (ctx->paths && !ctx->paths->path_dtmdir.isEmpty()) {
            dtmdir = ctx->paths->path_dtmdir;
            refdir = ctx->paths->path_refdir;
            tmpdir = ctx->paths->path_workdir;
            start_dir = ctx->paths->start_dir;
        }
    }
    if (!terrain_model::present(dirs())) {
        bell();
        ret_message = msg::dtm_missing();
        ret_valasz = code::missing;
    }
}

QString dtmkezelo::dir_of(const QString& setting) const
{
    return shell::resolve_dir(start_dir, setting);
}

terrain_dirs dtmkezelo::dirs() const
{
    return {dir_of(dtmdir), dir_of(refdir)};
}

QString dtmkezelo::profile_tables_dir() const
{
    return dir_of(tmpdir);
}

// Records the failure and hands the code back, so callers can write `return fail(...)`. Codes must
// be negative, because callers recognise failure by testing for a value below zero.
int dtmkezelo::fail(int failure, const QString& message)
{
    ret_message = message;
    ret_valasz = failure;
    return failure;
}

// For mistakes in the calling code, such as wrong arguments or tables that are not open: the
// failure is recorded as in `fail` and also shown to the user.
int dtmkezelo::developer_warning(int failure, const QString& message)
{
    fail(failure, message);
    ui::message(message + shell::str_crlf + QStringLiteral("Szólj a fejlesztőnek!"), ui::msg_warning,
                QStringLiteral("Figyelem"));
    return failure;
}

// Success returns 0 but leaves `ret_valasz` as it was; a later read or failure sets it. Each
// successful open must be paired with `database_close`.
int dtmkezelo::dtmopen_start()
{
    const terrain_status s = model_.open(dirs());
    qordtm = model_.raw_tiles() && model_.is_open();
    if (!s.ok())
        return fail(s.code, s.message);
    return 0;
}

// Ends a call: closes the model and commits the work tables if a profile was started. A failed
// commit overwrites `ret_valasz`, so callers that made a profile must read that field after this
// call, not before.
void dtmkezelo::database_close()
{
    model_.close();
    qordtm = false;
    // The profile just made is in the work tables only once this commit lands.
    if (profile_tx_ && !profile_tx_->commit())
        fail(code::header_not_saved, QStringLiteral("A terepmetszet nem menthető: %1").arg(profile_tx_->error()));
    // The transaction was built on the database object, so it has to go first.
    profile_tx_.reset();
    profile_db_.reset();
}

int dtmkezelo::char2byte_to_shortint(uchar lo, uchar hi)
{
    return val_int2byte(lo, hi);
}

// Makes one read the current point. Success also clears the message and code of an earlier
// failure; failure records its own.
int dtmkezelo::set_read(const point_read& r)
{
    // A failed read answers no values: the previous point's must not look current.
    pont_fedettseg = r.values.fedettseg;
    pont_magassag = r.values.magassag;
    pont_hun = r.values.hun;
    if (!r.ok())
        return fail(r.status.code, r.status.message);
    ret_message.clear();
    ret_valasz = 0;
    return 0;
}

// Needs the model open and `pont_eovx`, `pont_eovy` already set.
int dtmkezelo::get_fedmag()
{
    return set_read(model_.read({pont_eovx, pont_eovy}));
}

int dtmkezelo::met_pont_informacio()
{
    if (const int opened = dtmopen_start(); opened < 0)
        return opened;
    const int read = get_fedmag();
    database_close();
    return read;
}

int dtmkezelo::met_pont_informacio(double x, double y)
{
    pont_eovx = x;
    pont_eovy = y;
    return met_pont_informacio();
}

// Starts a fresh pair of work tables, dropping the profiles of the previous call. On success
// `profile_db_` and `profile_tx_` stay set for the inserts that follow; on failure both are empty,
// which `get_metszet_pont_egyirany` checks.
int dtmkezelo::cr_dtmmetszetxdbf()
{
    profile_tx_.reset();
    profile_db_.reset();
    result<db::database> opened = open_directory_tables(profile_tables_dir());
    if (!opened)
        return fail(code::header_not_saved, opened.error());
    profile_db_ = std::make_unique<db::database>(*opened);
    for (const char* name : {"dtmmetszeth", "dtmmetszet"})
        if (outcome made = recreate_table(*profile_db_, work_table(QLatin1String(name))); !made) {
            profile_db_.reset();
            return fail(code::header_not_saved, made.error());
        }
    // Begun after both tables are recreated, so this transaction covers the profile rows and not
    // the table creation.
    profile_tx_ = std::make_unique<db::transaction>(*profile_db_);
    return 0;
}

// Derives bearing and distance from the start and end points. On failure it sets the message
// alone, not the code: callers add their prefix and call `fail`.
bool dtmkezelo::calcul_kpxyvpxy_irtav()
{
    const result<distance_bearing> db = tav_irany({kpeovx, kpeovy}, {vpeovx, vpeovy});
    if (!db) {
        ret_message = db.error();
        return false;
    }
    ok_tavolsag = db->distan;
    ok_irany = db->azimut;
    return true;
}

// The reverse calculation: moves the current point to the given distance from the start along
// `ok_irany`, which must be set beforehand. The current point is unchanged if the calculation
// fails.
bool dtmkezelo::calcul_kpxyirtav_pxy(double distance)
{
    const result<eov_point> p = eovirtav_to_eov({kpeovx, kpeovy}, ok_irany, distance);
    if (!p) {
        ret_message = p.error();
        return false;
    }
    pont_eovx = p->x;
    pont_eovy = p->y;
    return true;
}

// Samples one path and stores it as a header row plus one row per sample, tied together by
// `profile_id`. It expects the model open, the work tables made, and start, bearing, distance and
// step set. The last sample becomes the current point.
int dtmkezelo::get_metszet_pont_egyirany(int profile_id)
{
    last_profile_.clear();
    if (!profile_db_)
        return fail(code::header_not_saved, QStringLiteral("Nem tudtam elmenteni a terepmetszet fejlécét!"));
    const db::table_def& head = work_table(QStringLiteral("dtmmetszeth"));
    const result<qint64> row = profile_db_->insert(head, {{QStringLiteral("dtmmethid"), profile_id},
                                                          {QStringLiteral("kpeovx"), whole_metres(kpeovx)},
                                                          {QStringLiteral("kpeovy"), whole_metres(kpeovy)},
                                                          {QStringLiteral("irany"), ok_irany},
                                                          {QStringLiteral("tavolsag"), whole_metres(ok_tavolsag)},
                                                          {QStringLiteral("lepeskoz"), whole_metres(lepeskoz)},
                                                          {QStringLiteral("kulsoid"), kulsoid}});
    if (!row)
        return fail(code::header_not_saved, QStringLiteral("Nem tudtam elmenteni a terepmetszet fejlécét!"));
    // Sampling uses the exact distance and step; rounding to whole metres applies to what is
    // stored.
    profile_run run = sample_profile(model_, {kpeovx, kpeovy}, ok_irany, ok_tavolsag, lepeskoz);
    const db::table_def& samples = work_table(QStringLiteral("dtmmetszet"));
    for (profile_sample& s : run.samples) {
        // Rounded in the sample itself, so `last_profile_` carries the same distances as the
        // table.
        s.distance = double(whole_metres(s.distance));
        const result<qint64> written =
            profile_db_->insert(samples, {{QStringLiteral("dtmmethid"), profile_id},
                                          {QStringLiteral("tavolsag"), s.distance},
                                          {QStringLiteral("fedettseg"), std::max(0, s.values.fedettseg)},
                                          {QStringLiteral("tfmag"), s.values.magassag},
                                          {QStringLiteral("hun"), s.values.hun}});
        if (!written)
            return fail(code::header_not_saved, written.error());
    }
    // Handed over after the last insert, so a failed insert leaves `last_profile_` empty.
    last_profile_ = std::move(run.samples);
    if (!last_profile_.empty()) {
        pont_eovx = last_profile_.back().point.x;
        pont_eovy = last_profile_.back().point.y;
    }
    // A run that broke off still has its samples stored up to that point, but it answers with the
    // failure and blank values.
    if (!run.ok())
        return set_read({run.status, {}});
    if (!last_profile_.empty())
        return set_read({{}, last_profile_.back().values});
    return ret_valasz;
}

// Arguments are start x, start y, end x, end y, step and an optional `kulsoid`. The first five
// must be numbers and the step above zero; a sixth that is not a number is ignored and `kulsoid`
// keeps its value. The profile is stored under id 1.
int dtmkezelo::met_pont_pont(const QVariantList& args)
{
    bool complete = args.size() >= 5;
    for (int i = 0; complete && i < 5; ++i)
        complete = is_number(args.at(i));
    if (!complete || !(args.at(4).toDouble() > 0))
        return developer_warning(code::bad_arguments,
                                 QStringLiteral("!Hiba! Rossz paraméter átadás a met_pont_pont rutinnak!"));
    kpeovx = args.at(0).toDouble();
    kpeovy = args.at(1).toDouble();
    vpeovx = args.at(2).toDouble();
    vpeovy = args.at(3).toDouble();
    lepeskoz = args.at(4).toDouble();
    if (args.size() > 5 && is_number(args.at(5)))
        kulsoid = args.at(5).toInt();
    if (const int opened = dtmopen_start(); opened < 0)
        return opened;
    if (cr_dtmmetszetxdbf() == 0) {
        if (calcul_kpxyvpxy_irtav())
            get_metszet_pont_egyirany(1);
        else
            fail(code::bad_point, QStringLiteral("!Hiba! ") + ret_message);
    }
    database_close();
    // Read after closing, so a failed commit is what the caller gets.
    return ret_valasz;
}

// Counterpart of `get_metszet_pont_egyirany` for a caller's table: no header row, and neither
// `last_profile_` nor the current coordinates change. The caller owns the transaction.
int dtmkezelo::get_metszet_ok_ppcalcult(const db::database& tables, const db::table_def& ppcalcult,
                                        const QVariant& ppcalchid)
{
    const profile_run run = sample_profile(model_, {kpeovx, kpeovy}, ok_irany, ok_tavolsag, lepeskoz);
    for (const profile_sample& s : run.samples) {
        const result<qint64> written = tables.insert(ppcalcult, {{QStringLiteral("ppcalchid"), ppcalchid},
                                                                 {QStringLiteral("tavolsag"), whole_metres(s.distance)},
                                                                 {QStringLiteral("fedettseg"), std::max(0, s.values.fedettseg)},
                                                                 {QStringLiteral("tfmag"), s.values.magassag},
                                                                 {QStringLiteral("hun"), s.values.hun}});
        if (!written)
            return fail(code::tables_not_open, written.error());
    }
    if (!run.ok())
        return set_read({run.status, {}});
    return run.samples.empty() ? ret_valasz : set_read({{}, run.samples.back().values});
}

// Rebuilds the profile of each link in `ppcalculh`, in row order, looking up both end stations in
// `allomas` and replacing the link's rows in `ppcalcult`.
int dtmkezelo::met_ppcalculh(const db::database& tables)
{
    if (!tables.is_open() || !tables.table_exists(QStringLiteral("ppcalculh")) ||
        !tables.table_exists(QStringLiteral("ppcalcult")) || !tables.table_exists(QStringLiteral("allomas")))
        return developer_warning(code::tables_not_open, QStringLiteral("!Hiba! Nincsenek megnyitva szükséges táblák!"));
    if (const int opened = dtmopen_start(); opened < 0)
        return opened;
    const db::table_def ppcalcult = table_of(tables, QStringLiteral("ppcalcult"));
    db::transaction tx(tables);
    result<QSqlQuery> links = tables.exec(
        QStringLiteral("SELECT ppcalchid, kpallid, vpallid, lepeskoz FROM ppcalculh ORDER BY rowid"));
    if (!links) {
        database_close();
        return developer_warning(code::tables_not_open, QStringLiteral("!Hiba! Nincsenek megnyitva szükséges táblák!"));
    }
    // The loop runs while this is not negative, so a failure left by an earlier call would
    // otherwise stop it before the first link.
    ret_valasz = 0;
    while (ret_valasz >= 0 && links->next()) {
        const QVariant id = links->value(0);
        struct station {
            double x = 0, y = 0;
            QString name;
        };
        // A failed query and an unknown station both come back empty, and the link is then
        // skipped.
        const auto find_station = [&](const QVariant& allomasid) -> std::optional<station> {
            result<QSqlQuery> q = tables.exec(
                QStringLiteral("SELECT eovx, eovy, allomasnev FROM allomas WHERE allomasid = ? ORDER BY rowid LIMIT 1"),
                {allomasid});
            if (!q || !q->next())
                return std::nullopt;
            return station{q->value(0).toDouble(), q->value(1).toDouble(), text::rtrim(q->value(2).toString())};
        };
        const std::optional<station> end = find_station(links->value(2));
        const std::optional<station> start = find_station(links->value(1));
        const double step = links->value(3).toDouble();
        // A link whose stations are not on file, or without a step, has no path to profile;
        // its earlier samples stay.
        if (!start || !end || !(step > 0))
            continue;
        // Clears the link's old samples in the same transaction as the new ones, so running again
        // does not duplicate them.
        if (auto del = tables.exec(QStringLiteral("DELETE FROM ppcalcult WHERE ppcalchid = ?"), {id}); !del) {
            fail(code::tables_not_open, del.error());
            break;
        }
        kpeovx = start->x;
        kpeovy = start->y;
        vpeovx = end->x;
        vpeovy = end->y;
        lepeskoz = step;
        ui::status(QStringLiteral("Terepmetszet készítés ") + start->name + QStringLiteral(" <---> ") + end->name +
                       QStringLiteral("között..."),
                   0);
        if (!calcul_kpxyvpxy_irtav()) {
            fail(code::bad_point, QStringLiteral("!Hiba! ") + ret_message);
            break;
        }
        // The result is not tested here because a failure also sets `ret_valasz`, which ends the
        // loop.
        get_metszet_ok_ppcalcult(tables, ppcalcult, id);
    }
    // The links done before a stop keep their profiles; a commit that fails says so
    // instead of reporting them as written.
    if (!tx.commit())
        fail(code::tables_not_open, QStringLiteral("A terepmetszetek nem menthetők: %1").arg(tx.error()));
    database_close();
    ui::clear_status();
    return ret_valasz;
}

// Computes the clearance for each transmitter and receiver pair of `zavreport` and writes it back
// to the pair's row. The profiles themselves go to the work tables, numbered from 1. Two
// transactions are in play: the results commit first, the profiles in `database_close`.
int dtmkezelo::zavreport_atlatas(const db::database& tables)
{
    if (!tables.is_open() || !tables.table_exists(QStringLiteral("zavreport")))
        return developer_warning(code::zavreport_not_open,
                                 QStringLiteral("!Hiba! Nincs megnyitva a szükséges zavreport.dbf tábla!"));
    if (const int opened = dtmopen_start(); opened < 0)
        return opened;
    int profiles = 0;
    if (cr_dtmmetszetxdbf() < 0) {
        database_close();
        return ret_valasz;
    }
    const db::table_def zavreport = table_of(tables, QStringLiteral("zavreport"));
    db::transaction tx(tables);
    result<QSqlQuery> pairs = tables.exec(QStringLiteral(
        "SELECT rowid, tx_eovx, tx_eovy, rx_eovx, rx_eovy, tx_allomasnev, rx_allomasnev, tx_hant, rx_hant, "
        "tx_frekvencia, rx_frekvencia FROM zavreport ORDER BY rowid"));
    if (!pairs) {
        database_close();
        return developer_warning(code::zavreport_not_open,
                                 QStringLiteral("!Hiba! Nincs megnyitva a szükséges zavreport.dbf tábla!"));
    }
    ret_valasz = 0;
    while (pairs->next()) {
        const QVariant rowid = pairs->value(0);
        const eov_point tx_p{pairs->value(1).toDouble(), pairs->value(2).toDouble()};
        const eov_point rx_p{pairs->value(3).toDouble(), pairs->value(4).toDouble()};
        const double t = std::hypot(tx_p.x - rx_p.x, tx_p.y - rx_p.y);
        clearance c;
        // Pairs 200 m apart or closer get no profile, and the default clearance is written to
        // their row.
        if (t > 200) {
            // Longer paths get coarser steps: 999 m is sampled every 50 m, 1000 m every 100 m,
            // 5000 m every 200 m, and 10000 m or more every 500 m.
            lepeskoz = t < 1000 ? 50 : t < 5000 ? 100 : t < 10000 ? 200 : 500;
            ui::status(QStringLiteral("Terepmetszet készítés ") + text::rtrim(pairs->value(5).toString()) +
                           QStringLiteral(" <---> ") + text::rtrim(pairs->value(6).toString()) +
                           QStringLiteral("között..."),
                       0);
            // The running count doubles as the profile id, so it must rise before the profile is
            // stored.
            ++profiles;
            kpeovx = tx_p.x;
            kpeovy = tx_p.y;
            vpeovx = rx_p.x;
            vpeovy = rx_p.y;
            if (!calcul_kpxyvpxy_irtav()) {
                fail(code::bad_point, QStringLiteral("!Hiba! ") + ret_message);
                break;
            }
            if (get_metszet_pont_egyirany(profiles) < 0 || last_profile_.empty())
                break;
            // `pont_magassag` now holds the ground height of the last sample, the receiver end,
            // left there by the profile call. The transmitter end comes from the first sample.
            const double h_rx = pont_magassag + pairs->value(8).toDouble();
            const double h_tx = last_profile_.front().values.magassag + pairs->value(7).toDouble();
            // The higher of the two frequencies, but at least 30, so empty or zero fields cannot
            // make `line_of_sight` return its defaults.
            const double f = std::max({pairs->value(9).toDouble(), pairs->value(10).toDouble(), 30.0});
            // Distance and step are rounded like the sample distances they are compared with.
            c = line_of_sight(last_profile_, h_tx, h_rx, double(whole_metres(ok_tavolsag)), double(whole_metres(lepeskoz)), f);
        }
        const result<int> written = tables.update(
            zavreport, {{QStringLiteral("atl43_fold"), c.ground}, {QStringLiteral("atl43_fed"), c.cover}},
            QStringLiteral("rowid = ?"), {rowid});
        if (!written) {
            fail(code::zavreport_not_open, written.error());
            break;
        }
    }
    if (!tx.commit()) {
        fail(code::zavreport_not_open, QStringLiteral("Az átlátási eredmények nem menthetők: %1").arg(tx.error()));
        database_close();
        ui::clear_status();
        return ret_valasz;
    }
    database_close();
    ui::clear_status();
    return profiles;
}

}  // namespace qaltin::geodesy::terrain
