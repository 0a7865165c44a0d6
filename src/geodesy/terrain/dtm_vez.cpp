/*
 * Runs one terrain request, whose type number and values come in a list: a point, profiles, a grid
 * or effective heights. dtm_vez checks the list, then a procedure object opens the model,
 * recreates the work tables and writes the samples in one transaction, which finish commits.
 * Success and failure travel as text in the status of one program-wide record: a text beginning
 * with "!" is a failure, and the steps test it before going on. Each run writes to that record, so
 * the answer carries a copy. dtm_pont and dtm_heff merely build the list.
 */
#include "geodesy/terrain/dtm_vez.h"

#include "geodesy/terrain/effective_height.h"
#include "geodesy/terrain/profile.h"
#include "geodesy/terrain/run_context.h"
#include "geodesy/terrain/terrain_model.h"
#include "geodesy/terrain/work_tables.h"
#include "platform/message.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include <cmath>
#include <memory>

namespace qaltin::geodesy::terrain {

namespace {

const QString status_ok = QStringLiteral("OK");
const QString status_interrupted = QStringLiteral("MEGSZAKIT");

QString few_arguments() { return QStringLiteral("!Hiba! Kevés a megadott paraméterek száma!"); }
QString bad_type() { return QStringLiteral("!Hiba! Rossz metszettípus kérés!"); }
QString few_heff_samples() { return QStringLiteral("!Hiba: Kevés a tereppontok száma a heff számításhoz!"); }
QString not_positive() { return QStringLiteral("!Hiba! A lépésköz és a méret csak pozitív szám lehet!"); }
QString missing_table() { return QStringLiteral("!Hiba! Nincsenek megnyitva szükséges táblák!"); }

// The record outlives a run. Types other than a point leave its terrain values alone and set the
// status only, so their answer still carries the values of the last point read.
dtmret_values& program_dtmret()
{
    static dtmret_values v;
    return v;
}

// How many numeric arguments after x and y a type needs; -1 for a type that does not exist.
int numbers_needed(int type)
{
    // These are the values from index 3 on. The type that reads its points from a table needs 0
    // here because its one extra argument is a name, which dtm_vez checks separately.
    switch (type) {
    case dtm_type::point:
    case dtm_type::tables_only:
    case dtm_type::from_table:
        return 0;
    case dtm_type::two_points:
    case dtm_type::one_direction:
        return 3;
    case dtm_type::fan:
        return 5;
    case dtm_type::grid:
        return 2;
    case dtm_type::heff_fan:
        return 6;
    case dtm_type::heff_direction:
        return 4;
    default:
        return -1;
    }
}

// One call of the procedure: the open model, the work tables and the answer.
class procedure {
public:
    // An empty directory or a missing callback in the options falls back to the program's public
    // paths and its interrupt flag. The record is held by reference and must outlive the object.
    procedure(const dtm_vez_options& options, dtmret_values& ret) : ret_(ret)
    {
        interrupted_ = options.interrupted ? options.interrupted : std::function<bool()>(megszakitas_set);
        dirs_.dtmdir = options.dtmdir.isEmpty() ? public_dir(&shell::public_paths::path_dtmdir) : options.dtmdir;
        dirs_.refdir = options.refdir.isEmpty() ? public_dir(&shell::public_paths::path_refdir) : options.refdir;
        workdir_ = options.workdir.isEmpty() ? public_dir(&shell::public_paths::path_workdir) : options.workdir;
    }

    // This prefix is the one mark of failure, so each error text has to begin with it and a
    // successful status must not.
    bool failed() const { return ret_.status.startsWith(u'!'); }
    void set_status(const QString& text) { ret_.status = text; }

    bool open_model()
    {
        const terrain_status s = model_.open(dirs_);
        if (!s.ok())
            set_status(s.message);
        return s.ok();
    }

    // The work tables of the type, created afresh; the writes go in one transaction.
    bool create_tables(const QList<db::table_def>& defs)
    {
        // The first call opens the database and starts the transaction; a later one joins it. The
        // effective heights of a fan rely on this: their table is created after the profiles and
        // is committed together with them.
        if (!db_) {
            result<db::database> opened = open_directory_tables(workdir_);
            if (!opened) {
                set_status(QStringLiteral("!Hiba! ") + opened.error());
                return false;
            }
            db_ = std::make_unique<db::database>(*opened);
            tx_ = std::make_unique<db::transaction>(*db_);
        }
        for (const db::table_def& def : defs)
            if (outcome made = recreate_table(*db_, def); !made) {
                set_status(QStringLiteral("!Hiba! ") + made.error());
                return false;
            }
        return true;
    }

    bool insert(const db::table_def& def, const QVariantMap& values)
    {
        if (result<qint64> r = db_->insert(def, values); !r) {
            set_status(QStringLiteral("!Hiba! ") + r.error());
            return false;
        }
        return true;
    }

    // The profile tables hold this run's rows only once the commit lands; a commit that
    // fails is the run's error.
    void finish()
    {
        // The commit also runs after a failed or interrupted step, so the rows written up to that
        // point are kept. A point request has no transaction and just closes the model.
        if (tx_ && !tx_->commit())
            set_status(QStringLiteral("!Hiba! A terepmetszet nem menthető: ") + tx_->error());
        model_.close();
    }

    bool interrupted() const { return interrupted_(); }
    const db::database& db() const { return *db_; }

    // One profile along a direction (`me_p_eit`): its header, then its samples; a failed
    // read ends it with the read's text. The samples read are handed back.
    std::vector<profile_sample> one_direction(eov_point start, double length, double step, double direction,
                                              QString code = QString())
    {
        // Null means that no code was given, and the next one in sequence is taken. An empty but
        // non-null code is used as it is.
        if (code.isNull())
            code = next_profile_code(last_code_);
        last_code_ = code;
        if (!insert(work_table(QStringLiteral("meth")), {{QStringLiteral("mhkod"), code},
                                                         {QStringLiteral("mhkpeovx"), start.x},
                                                         {QStringLiteral("mhkpeovy"), start.y},
                                                         {QStringLiteral("mhoktav"), length},
                                                         {QStringLiteral("mhirany"), direction},
                                                         {QStringLiteral("mhlepkoz"), step}}))
            return {};
        const profile_run run = sample_profile(model_, start, direction, length, step);
        const db::table_def& met = work_table(QStringLiteral("met"));
        // A coverage below 0 is stored as 0, while the samples handed back keep the original
        // value. If a row cannot be stored, the return skips the status line below, which would
        // otherwise write OK over the error.
        for (const profile_sample& s : run.samples)
            if (!insert(met, {{QStringLiteral("mkod"), code},
                              {QStringLiteral("mtav"), s.distance},
                              {QStringLiteral("mfed"), std::max(0, s.values.fedettseg)},
                              {QStringLiteral("mmag"), s.values.magassag},
                              {QStringLiteral("mhun"), s.values.hun}}))
                return run.samples;
        // When a read fails partway, the samples before it are already stored and are returned
        // too, so a caller has to look at the status and not at whether the list is empty.
        ret_.status = run.ok() ? status_ok : run.status.message;
        return run.samples;
    }

    // A profile from a start to an end point (`me_p_p`).
    void two_points(eov_point start, eov_point end, double step, const QString& code = QString())
    {
        // The end point becomes a distance and an azimuth, and the work goes on as a profile in
        // one direction. If they cannot be computed, not even a header row is written.
        const result<distance_bearing> db = tav_irany(start, end);
        if (!db) {
            set_status(QStringLiteral("!Hiba! ") + db.error());
            return;
        }
        one_direction(start, db->distan, step, db->azimut, code);
    }

    // Keeps the samples in memory so that the effective heights can be computed without reading
    // the terrain again; the code ties the result to the profile's header row.
    struct fan_profile {
        QString code;
        double direction = 0;
        std::vector<profile_sample> samples;
    };

    // Profiles from the first direction to the last (`me_p_mit`).
    QList<fan_profile> fan(eov_point start, double length, double step, double first, double last, double dstep)
    {
        QList<fan_profile> made;
        // Each direction is computed from its index, so rounding errors do not add up. From 0 to
        // 90 by 30 there are four profiles: 0, 30, 60 and 90. A last direction below the first
        // gives none, and a step that is not positive would not end the loop, so callers check it
        // first.
        for (qint64 i = 0; first + double(i) * dstep <= last; ++i) {
            const double a = first + double(i) * dstep;
            ui::status(QStringLiteral("Metszet iránya: ") + whole_number_text(a, 3), 0);
            std::vector<profile_sample> samples = one_direction(start, length, step, a);
            // Leaves before the OK below, so the error text stays; the failed profile is not in
            // the list, though its rows may be in the tables.
            if (failed())
                return made;
            // last_code_ holds the code that one_direction has just used, so it must be read after
            // that call.
            made.append({last_code_, a, std::move(samples)});
            // Tested after the profile is complete, so an interruption does not cut one short, and
            // the profiles made so far are answered with OK.
            if (interrupted())
                break;
        }
        ret_.status = status_ok;
        return made;
    }

    point_read read(eov_point p) { return model_.read(p); }

private:
    dtmret_values& ret_;
    std::function<bool()> interrupted_;
    terrain_dirs dirs_;
    QString workdir_;
    terrain_model model_{front_end::dtm_vez};
    std::unique_ptr<db::database> db_;
    // Declared after the database so that it is destroyed first, while its connection still
    // exists.
    std::unique_ptr<db::transaction> tx_;
    // Starts out null in each run, so numbering begins again along with the recreated tables.
    QString last_code_;
};

// The index must exist in the list; a value that is not a number would come back as 0, which is
// why dtm_vez checks both beforehand.
double num(const QVariantList& args, int i)
{
    return args.at(i).toDouble();
}

// Uses no tables. On success the status stays at the OK that dtm_vez set before the run.
void point_work(procedure& call, dtmret_values& ret, eov_point p)
{
    const point_read r = call.read(p);
    // A failed read answers no values: the previous point's must not look current.
    ret.fedettseg = r.values.fedettseg;
    ret.magassag = r.values.magassag;
    ret.hun = r.values.hun;
    if (!r.ok())
        call.set_status(r.status.message);
}

void grid_work(procedure& call, eov_point centre, double side, double spacing)
{
    // A side of 1000 with a spacing of 300 gives 3 + 1 = 4 points a row, at 0, 300, 600 and 900,
    // so the last one lies 100 m short of the far edge. The table gets the same number of columns.
    const int count = static_cast<int>(std::floor(side / spacing)) + 1;
    const db::table_def def = d3d_table(count);
    if (!call.create_tables({def}))
        return;
    // The first point is the north-west corner. Rows go south, so the northing x falls with the
    // row, and columns go east, so the easting y grows.
    const double north = centre.x + side / 2;
    const double west = centre.y - side / 2;
    for (int row = 0; row < count; ++row) {
        QVariantMap values;
        for (int col = 0; col < count; ++col) {
            const point_read r = call.read({north - row * spacing, west + col * spacing});
            if (!r.ok()) {
                // An unreadable point ends the grid without its row; the complete rows north of it
                // are still committed by finish.
                call.set_status(r.status.message);
                return;
            }
            values.insert(def.fields.at(col).name, r.values.magassag);
        }
        if (!call.insert(def, values))
            return;
        // Asked once a row, after the row is stored, so an interrupted grid consists of whole
        // rows.
        if (call.interrupted()) {
            call.set_status(status_interrupted);
            return;
        }
    }
}

void table_work(procedure& call, const QString& table)
{
    // A table name cannot be bound as a value and becomes part of the statement, so only letters,
    // digits and underscores pass. The database is used right away here, which is why
    // create_tables must have succeeded before.
    static const QRegularExpression plain_name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain_name.match(table).hasMatch() || !call.db().table_exists(table)) {
        call.set_status(missing_table());
        return;
    }
    result<QSqlQuery> q = call.db().exec(QStringLiteral("SELECT kpeovx, kpeovy, vpeovx, vpeovy, lepeskoz, kod FROM ") +
                                         db::quote_identifier(table) + QStringLiteral(" ORDER BY rowid"));
    if (!q) {
        call.set_status(missing_table());
        return;
    }
    // The status is tested before the next row is fetched, so the first profile that fails ends
    // the run with its own message.
    while (!call.interrupted() && !call.failed() && q->next()) {
        const double step = q->value(4).toDouble();
        // An empty step reads as 0 and is refused. Written as a negation, the test also catches a
        // value that is not a number. Profiles of earlier rows stay.
        if (!(step > 0)) {
            call.set_status(not_positive());
            return;
        }
        // The code is cut to four characters and padded on the left, so "12" becomes two spaces
        // and "12". An empty code becomes four spaces, which is not null, so no sequence number
        // replaces it.
        call.two_points({q->value(0).toDouble(), q->value(1).toDouble()},
                        {q->value(2).toDouble(), q->value(3).toDouble()}, step,
                        q->value(5).toString().left(4).rightJustified(4, u' '));
    }
    // An error keeps its text even if an interruption was asked for as well.
    if (!call.failed() && call.interrupted())
        call.set_status(status_interrupted);
}

// `fill_heffdbf`: the effective height of each direction of the fan into `tmpheff`, and
// their mean as the status.
std::optional<double> heff_rows(procedure& call, eov_point start, double length, double antenna_height,
                                double start_distance, bool allow_negative,
                                const QList<procedure::fan_profile>& profiles)
{
    const db::table_def& def = work_table(QStringLiteral("tmpheff"));
    if (!call.create_tables({def}))
        return std::nullopt;
    QList<double> heffs;
    for (const procedure::fan_profile& p : profiles) {
        // An interruption leaves the remaining directions out, and the mean is formed from those
        // already stored.
        if (call.interrupted())
            break;
        const double heff = heff_fan_direction(p.samples, antenna_height, start_distance, allow_negative);
        // The ground height stored with a direction is that of its first sample, or 0 if the
        // profile has none.
        if (!call.insert(def, {{QStringLiteral("mhkod"), p.code},
                               {QStringLiteral("mhkpeovx"), start.x},
                               {QStringLiteral("mhkpeovy"), start.y},
                               {QStringLiteral("mhoktav"), length},
                               {QStringLiteral("mhirany"), p.direction},
                               {QStringLiteral("mhadotfmag"), p.samples.empty() ? 0 : p.samples.front().values.magassag},
                               {QStringLiteral("heffektiv"), heff},
                               {QStringLiteral("errorkod"), 0}}))
            return std::nullopt;
        heffs.append(heff);
    }
    const double mean = heff_mean(heffs);
    // A mean below -9000 is an error code and not a height. The "!" put before it makes the run a
    // failure, and dtm_vez then drops the value from the answer.
    call.set_status(mean < -9000 ? QStringLiteral("!HibaKod:") + heff_text(mean) : heff_text(mean));
    return mean;
}

}  // namespace

// Refers to the live record: the next run changes what the caller sees through it.
const dtmret_values& dtmret()
{
    return program_dtmret();
}

dtm_vez_result dtm_vez(const QVariantList& args, const dtm_vez_options& options)
{
    dtmret_values& ret = program_dtmret();
    dtm_vez_result answer;
    // Each way out goes through here, so the flag and the copied record match the final status.
    const auto done = [&]() {
        answer.ok = !ret.status.startsWith(u'!');
        answer.dtmret = ret;
        return answer;
    };
    if (args.size() < 3) {
        ret.status = few_arguments();
        return done();
    }
    ret.status = status_ok;
    const int type = args.at(0).toInt();
    const int needed = numbers_needed(type);
    // Two points need 3 more values, so the list must have at least 6 entries, with numbers at
    // indexes 1 to 5. An unknown type gives -1, raised to 0 here, so it passes this check and is
    // refused in the switch.
    bool complete = is_number(args.at(1)) && is_number(args.at(2)) && args.size() >= 3 + std::max(needed, 0);
    for (int i = 3; complete && i < 3 + needed; ++i)
        complete = is_number(args.at(i));
    if (type == dtm_type::from_table)
        complete = complete && args.size() >= 4 && args.at(3).typeId() == QMetaType::QString;
    if (!complete) {
        ret.status = few_arguments();
        return done();
    }
    // An interruption left over from an earlier run would otherwise stop this one at its first
    // test.
    clear_megszakitas();

    procedure call(options, ret);
    if (!call.open_model())
        return done();

    const eov_point p{num(args, 1), num(args, 2)};
    // Guards the steps and sizes that are divided by or added up in loops; the indexes are
    // positions in the argument list.
    const auto positive = [&](std::initializer_list<int> indexes) {
        for (int i : indexes)
            if (!(num(args, i) > 0)) {
                call.set_status(not_positive());
                return false;
            }
        return true;
    };
    const QList<db::table_def> profile_tables{work_table(QStringLiteral("meth")), work_table(QStringLiteral("met"))};
    switch (type) {
    case dtm_type::point:
        point_work(call, ret, p);
        break;
    case dtm_type::two_points:
        // In this and the following cases the values are checked before the tables are created, so
        // a refused request leaves the previous run's tables as they were.
        if (positive({5}) && call.create_tables(profile_tables))
            call.two_points(p, {num(args, 3), num(args, 4)}, num(args, 5));
        break;
    case dtm_type::one_direction:
        if (positive({4}) && call.create_tables(profile_tables))
            call.one_direction(p, num(args, 3), num(args, 4), num(args, 5));
        break;
    case dtm_type::fan:
        if (positive({4, 7}) && call.create_tables(profile_tables))
            call.fan(p, num(args, 3), num(args, 4), num(args, 5), num(args, 6), num(args, 7));
        break;
    case dtm_type::tables_only:
        if (call.create_tables(profile_tables))
            ui::status(QStringLiteral("Fejlesztés alatt ...     Bill."), 0);
        break;
    case dtm_type::grid:
        if (positive({3, 4}))
            grid_work(call, p, num(args, 3), num(args, 4));
        break;
    case dtm_type::from_table:
        if (call.create_tables(profile_tables))
            table_work(call, args.at(3).toString());
        break;
    case dtm_type::heff_fan: {
        if (!positive({4, 7}) || !call.create_tables(profile_tables))
            break;
        const bool has_start = args.size() > 10 && is_number(args.at(10));
        const double start_distance = has_start ? num(args, 10) : heff_default_start;
        // The flag for negative heights counts only if a start distance is given too; without one
        // the default distance applies and negative heights are not allowed.
        const bool allow_negative = has_start && args.size() > 11 && is_number(args.at(11)) && num(args, 11) != 0;
        const auto profiles = call.fan(p, num(args, 3), num(args, 4), num(args, 5), num(args, 6), num(args, 7));
        // After a failed fan no heights are computed, since their status text would replace the
        // error.
        if (!call.failed())
            answer.heff = heff_rows(call, p, num(args, 3), num(args, 8), start_distance, allow_negative, profiles);
        break;
    }
    case dtm_type::heff_direction: {
        if (!positive({4}) || !call.create_tables(profile_tables))
            break;
        const std::vector<profile_sample> samples = call.one_direction(p, num(args, 3), num(args, 4), num(args, 5));
        if (call.failed())
            break;
        answer.heff = heff_one_direction(samples, num(args, 6));
        // On success the status is the height itself as text instead of OK. Too few samples give
        // no height and an error text.
        call.set_status(answer.heff ? heff_text(*answer.heff) : few_heff_samples());
        break;
    }
    default:
        call.set_status(bad_type());
    }
    // Runs for each type, also after an error, and may itself turn the status into a failure.
    call.finish();
    // Tested after the commit, so that a height whose tables could not be saved is not handed out
    // beside a failure.
    if (type == dtm_type::heff_fan || type == dtm_type::heff_direction)
        if (ret.status.startsWith(u'!'))
            answer.heff.reset();
    return done();
}

dtm_vez_result dtm_pont(eov_point p, const dtm_vez_options& options)
{
    return dtm_vez({dtm_type::point, p.x, p.y}, options);
}

// The order of the list must match the indexes dtm_vez reads: length 3, step 4, direction 5,
// antenna height 6. Unlike dtm_pont, this call recreates the two profile tables and leaves its
// profile in them.
dtm_vez_result dtm_heff(eov_point p, double length, double step, double direction, double antenna_height,
                        const dtm_vez_options& options)
{
    return dtm_vez({dtm_type::heff_direction, p.x, p.y, length, step, direction, antenna_height,
                    QStringLiteral("CCIR")},
                   options);
}

}  // namespace qaltin::geodesy::terrain
