/*
 * Computes antenna gain in a wanted direction from stored patterns and writes such gains into work
 * tables. antenna_store finds a pattern by code, plane and polarisation: one header row with the
 * main gain, and points sorted by direction. The lookups turn azimuths into an angle from the main
 * beam, interpolate between points, and convert between gain and attenuation by the header's
 * a_nyereseg. The fill routines store the results, and tmpant_creat must run before tmpant_fill
 * can copy a pattern into the scratch tables. antenna() picks the routine by operation name and
 * opens a store when the caller passed none.
 */
#include "geodesy/antenna_pattern.h"

#include "geodesy/terrain/effective_height.h"
#include "geodesy/terrain/profile_statistics.h"
#include "geodesy/terrain/run_context.h"
#include "geodesy/terrain/work_tables.h"
#include "platform/db/alias_registry.h"
#include "platform/db/statement_error.h"
#include "platform/text/text.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace qaltin::geodesy {

namespace {

// A blank code stands for code 0, written as "0" right-aligned with blanks in antenna_code_width
// characters; other codes only lose their trailing blanks. The leading blanks are part of the
// code, and later steps trim on the right only.
QString empty_code_rule(const QString& akod)
{
    return text::rtrim(akod).isEmpty() ? QStringLiteral("%1").arg(0, antenna_code_width) : text::rtrim(akod);
}

// A directory of the running environment (the default setup when the routine runs alone).
QString running_dir(QString shell::radiokornyezet::*dir)
{
    shell::radiokornyezet env;
    shell::dolgozo worker;
    // The environment has to be loaded before dir_path can resolve the directory that the member
    // pointer selects.
    shell::load_form_environment(env, worker);
    return env.dir_path(env.*dir);
}

// Serves the notice text only. Whatever is neither "0" nor "1", a blank included, reads as Cross.
QString polarisation_letter(const QString& pol)
{
    if (pol == u"0")
        return QStringLiteral("V");
    if (pol == u"1")
        return QStringLiteral("F");
    return QStringLiteral("Cross");
}

QString no_pattern_notice(const QString& akod, const QString& pol)
{
    return akod + QStringLiteral(" kódú antennának nincs ") + polarisation_letter(pol)
           + QStringLiteral(" polarizációs karakterisztikája");
}

// Attenuation of a pattern at a direction: the value itself for attenuation patterns, the
// main gain less the value for gain patterns.
struct attenuation {
    bool found = false;
    double fo_g = 0;
    double db = 0;
};

// found stays false when the header or its points are missing, and db is then 0, so a caller may
// subtract it without asking. With a main gain of 12 and a_nyereseg 0, a stored 9 gives 12 - 9 = 3
// dB; with a_nyereseg 1, a stored 3 is already the attenuation.
attenuation pattern_attenuation(const antenna_store& store, const QString& akod, const QString& sik,
                                const QString& pol, double r)
{
    const auto h = store.header(akod, sik, pol);
    if (!h)
        return {};
    const auto v = pattern_value(store.points(akod, sik, pol), r);
    if (!v)
        return {};
    return {true, h->fo_g, h->a_nyereseg == 1 ? *v : h->fo_g - *v};
}

}  // namespace

// Loaded on the first call and kept until the program ends, so the returned reference stays valid
// for callers that hold on to it.
const db::catalogue& reference_catalogue()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/reference.schema"));
    return cat;
}

// The value that ties rows of antenna_irkar to their header. Padding the code keeps plane and
// polarisation at the same positions for short codes, and trailing blanks are dropped. points()
// searches with this key and tmpant_fill writes it, so a changed layout would no longer match rows
// already stored.
QString aksp_key(const QString& akod, const QString& sik, const QString& pol)
{
    return text::rtrim(text::pad(akod, antenna_code_width) + sik + pol);
}

// Opens the tables of refdir and makes sure that both the header and the points table are there.
// The store is set only when every step succeeded; otherwise code and error tell which step
// stopped. A filled error_title makes antenna() show a message box instead of a status line.
antenna_store::opening antenna_store::open(const QString& refdir)
{
    opening out;
    const QString prefix = QDir::toNativeSeparators(refdir.endsWith(u'/') ? refdir : refdir + u'/');
    auto db = db::database::open(db::directory_tables_path(refdir));
    if (!db) {
        out.code = antenna_header_unreadable;
        out.error = prefix + QStringLiteral("antenna.dbf") + QStringLiteral(" táblát nem tudtam megnyitni! Bill...");
        return out;
    }
    // Both layouts are looked up before any table is touched, so a catalogue lacking one of them
    // leaves the directory's tables as they were.
    const db::table_def* header = reference_catalogue().table(QStringLiteral("antenna"));
    const db::table_def* points = reference_catalogue().table(QStringLiteral("antenna_irkar"));
    if (!header || !points) {
        out.code = antenna_no_templates;
        out.error = QStringLiteral("Nincs a minták között antenna adatbázis!") + shell::str_crlf
                    + QStringLiteral("Szóljon a fejlesztőnek!");
        out.error_title = QStringLiteral("Figyelem");
        return out;
    }
    // Only a missing table is made: the other one keeps its rows.
    bool created = false;
    for (const db::table_def* def : {header, points}) {
        if (db->table_exists(def->name)) {
            // A table that exists only gets the tags it lacks. The pointer comparison below tells
            // which of the two tables failed.
            if (auto r = db->create_missing_tags(*def); !r) {
                out.code = def == header ? antenna_header_unreadable : antenna_points_unreadable;
                out.error = prefix + def->name + QStringLiteral(".dbf") + QStringLiteral(" táblát nem tudtam megnyitni! Bill...");
                return out;
            }
            continue;
        }
        if (auto r = db->create_table(*def); !r) {
            out.code = antenna_copy_failed;
            out.error = QStringLiteral("Nem tudtam átmásolni a minták közül az antenna adatbázisokat!") + shell::str_crlf
                        + QStringLiteral(" Ellenőrizze a könyvtárak meglétét vagy szóljon a fejlesztőnek!");
            out.error_title = QStringLiteral("Figyelem");
            return out;
        }
        created = true;
    }
    antenna_store s;
    s.db_ = *db;
    out.store = s;
    // One newly made table is enough to report antenna_store_created, even when the other one was
    // already there with rows.
    out.code = created ? antenna_store_created : antenna_store_opened;
    return out;
}

std::optional<antenna_header> antenna_store::header(const QString& akod, const QString& sik, const QString& pol) const
{
    // If several rows share code, plane and polarisation, the one with the lowest rowid is used.
    // The values below are read by position, so the column list and the indexes have to change
    // together.
    auto q = db_.exec(QStringLiteral("SELECT rowid, akod, sik, pol, anttipus, gyarto, frsav, anev, fo_g, ref_dipol, "
                                     "a_nyereseg, ehviszony, nyilasszog FROM antenna "
                                     "WHERE akod = ? AND sik = ? AND pol = ? ORDER BY rowid LIMIT 1"),
                      {text::rtrim(akod), sik, pol});
    if (!q || !q->next())
        return std::nullopt;
    antenna_header h;
    h.rowid = q->value(0).toLongLong();
    h.akod = q->value(1).toString();
    h.sik = q->value(2).toString();
    h.pol = q->value(3).toString();
    h.anttipus = q->value(4).toString();
    h.gyarto = q->value(5).toString();
    h.frsav = q->value(6).toString();
    h.anev = q->value(7).toString();
    h.fo_g = q->value(8).toDouble();
    h.ref_dipol = q->value(9).toInt();
    h.a_nyereseg = q->value(10).toInt();
    h.ehviszony = q->value(11).toDouble();
    h.nyilasszog = q->value(12).toDouble();
    return h;
}

// pattern_value relies on the ascending direction. A failed query gives the same empty list as a
// pattern without points, and callers treat both as no pattern.
QList<pattern_point> antenna_store::points(const QString& akod, const QString& sik, const QString& pol) const
{
    QList<pattern_point> out;
    auto q = db_.exec(QStringLiteral("SELECT irany, nyereseg FROM antenna_irkar WHERE aksp = ? ORDER BY irany, rowid"),
                      {aksp_key(akod, sik, pol)});
    while (q && q->next())
        out.append({q->value(0).toDouble(), q->value(1).toDouble()});
    return out;
}

// Searches by code alone, so the name comes from the first row in plane and polarisation order. An
// unknown code gives an empty text.
QString antenna_store::anev(const QString& akod) const
{
    auto q = db_.exec(QStringLiteral("SELECT anev FROM antenna WHERE akod = ? ORDER BY akod, sik, pol, rowid LIMIT 1"),
                      {text::rtrim(akod)});
    return q && q->next() ? q->value(0).toString() : QString();
}

// The angle from the main beam to the wanted direction, counted upwards through 360. With the beam
// at 350 and 10 wanted, 360 - (350 - 10) = 20. Both azimuths are expected within 0 to 360, since
// the difference is wrapped only once.
double relative_direction(double main_azimuth, double wanted_azimuth)
{
    return wanted_azimuth < main_azimuth ? 360.0 - (main_azimuth - wanted_azimuth) : wanted_azimuth - main_azimuth;
}

// Linear interpolation over points sorted by direction. No points give nullopt, and a single point
// counts for every direction.
std::optional<double> pattern_value(const QList<pattern_point>& points, double r)
{
    if (points.isEmpty())
        return std::nullopt;
    if (points.size() == 1)
        return points.first().nyereseg;
    // k ends on the first point from index 1 on that is not below r, or on the last point. Hence k
    // - 1 is always valid, and an r outside the listed directions continues the line of the
    // nearest end segment.
    qsizetype k = 1;
    while (k < points.size() - 1 && points[k].irany < r)
        ++k;
    const pattern_point& lo = points[k - 1];
    const pattern_point& hi = points[k];
    // Two points with the same direction would mean a division by zero. This pair can only come up
    // at the ends of the list, because inside it the lower point is below r and the upper one is
    // not.
    if (hi.irany == lo.irany)
        return hi.nyereseg;
    // For points 0 -> 10 and 10 -> 8, r = 5 gives 10 + (8 - 10) / 10 * 5 = 9.
    return lo.nyereseg + (hi.nyereseg - lo.nyereseg) / (hi.irany - lo.irany) * (r - lo.irany);
}

// Gain in one plane. The header supplies the main gain and the kind of pattern, the points the
// value at the relative direction; if either is missing, the answer has found = false, 0 dB and a
// notice for the user.
gain_answer ant_getantg(const antenna_store& store, const QString& akod, const QString& sik, const QString& pol,
                        double main_azimuth, double wanted_azimuth)
{
    const QString code = empty_code_rule(akod);
    const auto h = store.header(code, sik, pol);
    const auto v = h ? pattern_value(store.points(code, sik, pol), relative_direction(main_azimuth, wanted_azimuth))
                     : std::nullopt;
    if (!v)
        return {0, false, no_pattern_notice(code, pol)};
    // The reverse of pattern_attenuation: gain patterns are returned as stored, and an attenuation
    // is taken off the main gain. A main gain of 12 with a stored attenuation of 3 gives 9.
    return {h->a_nyereseg == 0 ? *v : h->fo_g - *v, true, QString()};
}

// Gain with both planes taken into account: the attenuation of plane "0" at the azimuth and of
// plane "1" at the elevation are both taken off the main gain. One plane is enough for an answer;
// the missing one then takes nothing off.
gain_answer ant_getnyereseg(const antenna_store& store, const QString& akod, const QString& pol,
                            double main_azimuth, double wanted_azimuth, double antenna_elevation,
                            double path_elevation)
{
    const QString code = empty_code_rule(akod);
    const double rv = relative_direction(main_azimuth, wanted_azimuth);
    // Directions from 90 to 270 off the beam are behind the antenna, so their vertical angle is
    // counted from 180. Behind, a path elevation of 1 and an antenna elevation of 2 give 183; in
    // front, an antenna elevation of 2 and a path elevation of 5 give 357. Adding 360 before fmod
    // keeps small negative differences positive.
    const double rf = (rv >= 90 && rv <= 270) ? 180 + path_elevation + antenna_elevation
                                              : std::fmod(360 + antenna_elevation - path_elevation, 360.0);
    const attenuation hor = pattern_attenuation(store, code, QStringLiteral("0"), pol, rv);
    const attenuation ver = pattern_attenuation(store, code, QStringLiteral("1"), pol, rf);
    if (!hor.found && !ver.found)
        return {0, false, no_pattern_notice(code, pol)};
    double g = 0;
    // The two planes may state different main gains, and the larger one is the base. With 12 as
    // the larger, 3 dB off in the horizontal and 1 dB in the vertical plane give 8.
    for (const attenuation& a : {hor, ver})
        if (a.found)
            g = std::max(g, a.fo_g);
    return {g - hor.db - ver.db, true, QString()};
}

// A fixed receiving pattern that needs no store: 0 dB up to 30 degrees off the beam, falling
// evenly to -13 at 60, and -13 beyond, alike on both sides. At 45 it is -13 * 15 / 30 = -6.5, and
// 315 gives 13 * (-15) / 30 = -6.5 as well. The pieces meet at their limits, so the overlapping
// comparisons do no harm.
double ant_getccirurh_vevoantg(double main_azimuth, double wanted_azimuth)
{
    const double r = relative_direction(main_azimuth, wanted_azimuth);
    if ((r >= 0 && r <= 30) || (r >= 330 && r <= 360))
        return 0;
    if (r >= 30 && r <= 60)
        return -13.0 * (r - 30) / 30;
    if (r >= 300 && r <= 330)
        return 13.0 * (r - 330) / 30;
    return -13;
}

// For each section in metszeth this computes the gains at its two ends and its erp, then galfa for
// each of its samples in metszet. All updates share one transaction, and a failure returns before
// the commit.
outcome meh_fill_antg(const antenna_store& store, const QString& workdir, const std::function<bool()>& interrupted)
{
    static const db::catalogue work = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/work.schema"));
    const db::table_def& heads_def = *work.table(QStringLiteral("metszeth"));
    const db::table_def& samples_def = *work.table(QStringLiteral("metszet"));
    auto db = terrain::open_directory_tables(workdir);
    if (!db)
        return outcome::failure(db.error());
    QSet<QString> told;  // a missing pattern is told once, not at every sample
    // Polarisation is fixed to "1" here. A missing pattern counts as 0 dB, so the run goes on
    // after the notice. The notice names code and polarisation but not the plane, so a code
    // lacking both planes is told once.
    const auto gain = [&](const QString& code, const char* sik, double main, double wanted) {
        const gain_answer g = ant_getantg(store, code, QLatin1String(sik), QStringLiteral("1"), main, wanted);
        if (!g.found && !told.contains(g.notice)) {
            told.insert(g.notice);
            ui::status(g.notice, 1000, true);
        }
        return g.found ? g.db : 0.0;
    };
    // Each value is fitted to the field it is written to, so the name passed here must exist in
    // that table's definition.
    const auto stored = [](const db::table_def& def, const char* field, double v) {
        return terrain::clamp_to_field(*def.field(QLatin1String(field)), v);
    };
    db::transaction tx(*db);
    if (!tx.active())
        return outcome::failure(QStringLiteral("A(z) metszeth tábla nem írható: %1").arg(db->last_error()));
    auto heads = db::read_all(*db, QStringLiteral("SELECT rowid, kod, okirany, aantkod, aantir, vantkod, vantir, pant "
                                                  "FROM metszeth ORDER BY kod, rowid"));
    if (!heads)
        return outcome::failure(heads.error());
    for (const QVariantList& h : *heads) {
        // An interruption leaves the loop but still reaches the commit: the sections finished so
        // far are kept, and the rest keep their earlier values.
        if (interrupted && interrupted())
            break;
        const double okirany = h[2].toDouble(), aantir = h[4].toDouble();
        const QString aantkod = h[3].toString();
        ui::status(terrain::whole_number_text(okirany, 3) + QStringLiteral(" irányú antenna nyereség számítása ..."), 0);
        const double agazi = gain(aantkod, "0", aantir, okirany);
        // The antenna at the far end looks back along the section, so its wanted azimuth is the
        // opposite one: a section at 270 is seen from there at 90.
        const double vgazi = gain(h[5].toString(), "0", h[6].toDouble(), std::fmod(okirany + 180, 360.0));
        // erp is pant plus the gain towards the section, and the same gain goes into both agazi
        // and aantg.
        const QVariantMap head_values{{QStringLiteral("agazi"), stored(heads_def, "agazi", agazi)},
                                      {QStringLiteral("vgazi"), stored(heads_def, "vgazi", vgazi)},
                                      {QStringLiteral("erp"), stored(heads_def, "erp", h[7].toDouble() + agazi)},
                                      {QStringLiteral("aantg"), stored(heads_def, "aantg", agazi)}};
        if (auto r = db->update(heads_def, head_values, QStringLiteral("rowid = ?"), {h[0]}); !r)
            return outcome::failure(QStringLiteral("A(z) metszeth táblába nem írható: %1").arg(r.error()));
        // Seen from the main beam, a section within 90 degrees of it goes forward.
        const double d = aantir <= okirany ? okirany - aantir : okirany - aantir + 360;
        // With the beam at 350 and a section at 10, d = 10 - 350 + 360 = 20, which is forward. A
        // section at 170 gives d = 180 and goes backward.
        const bool forward = d <= 90 || d >= 270;
        auto samples = db::read_all(*db, QStringLiteral("SELECT rowid, tfmag, alfa FROM metszet WHERE kod = ? "
                                                        "ORDER BY tav, rowid"),
                                    {h[1]});
        if (!samples)
            return outcome::failure(samples.error());
        for (const QVariantList& s : *samples) {
            double galfa = 0;
            // Samples with tfmag of 0 or less get galfa 0 without a lookup.
            if (s[1].toDouble() > 0) {
                const double alfa = s[2].toDouble();
                // Turns the sample's angle into a direction of the vertical pattern. Forward, -2
                // becomes 358; backward, it becomes 180 - (-2) = 182. The main direction passed to
                // gain is 0, so this angle is used unchanged as the relative direction.
                const double f = forward ? (alfa < 0 ? alfa + 360 : alfa) : 180 - alfa;
                galfa = gain(aantkod, "1", 0, f);
            }
            if (auto r = db->update(samples_def, {{QStringLiteral("galfa"), stored(samples_def, "galfa", galfa)}},
                                    QStringLiteral("rowid = ?"), {s[0]});
                !r)
                return outcome::failure(QStringLiteral("A(z) metszet táblába nem írható: %1").arg(r.error()));
        }
    }
    if (!tx.commit())
        return outcome::failure(QStringLiteral("A metszettáblák antennanyereségei nem menthetők: %1").arg(tx.error()));
    return {};
}

// Fills the antenna fields of a single musorh row: erp, the main gain and the attenuation at every
// tenth degree. A missing pattern is told once and counts as 0 dB, which leaves erp equal to pant
// and every attenuation at 0.
outcome musorh_fill_antg(const antenna_store& store, const QString& workdir, const QString& kod)
{
    static const db::catalogue work = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/work.schema"));
    const db::table_def& def = *work.table(QStringLiteral("musorh"));
    auto db = terrain::open_directory_tables(workdir);
    if (!db)
        return outcome::failure(db.error());
    // Without a code the first row in kod order is taken; with one, its row with the lowest rowid.
    // No row at all is a failure with its own text.
    auto head = kod.isEmpty()
                    ? db::read_all(*db, QStringLiteral("SELECT rowid, aantkod, aantpolar, aantir, pant FROM musorh ORDER BY kod, rowid LIMIT 1"))
                    : db::read_all(*db, QStringLiteral("SELECT rowid, aantkod, aantpolar, aantir, pant FROM musorh WHERE kod = ? "
                                                       "ORDER BY rowid LIMIT 1"),
                                   {kod});
    if (!head)
        return outcome::failure(QStringLiteral("A(z) musorh tábla nem olvasható: %1").arg(head.error()));
    if (head->isEmpty())
        return outcome::failure(kod.isEmpty() ? QStringLiteral("A(z) musorh tábla üres.")
                                              : QStringLiteral("A(z) musorh táblában nincs %1 kódú sor.").arg(kod));
    const QVariantList& h = head->first();
    const QString code = h[1].toString(), pol = h[2].toString();
    const double main = h[3].toDouble();
    bool told = false;
    const auto gain = [&](double wanted) {
        const gain_answer g = ant_getantg(store, code, QStringLiteral("0"), pol, main, wanted);
        if (!g.found && !told) {
            told = true;
            ui::status(g.notice, 1000, true);
        }
        return g.found ? g.db : 0.0;
    };
    const auto stored = [&def](const QString& field, double v) { return terrain::clamp_to_field(*def.field(field), v); };
    // Asking for the main azimuth itself gives relative direction 0, the base for erp and for the
    // differences below.
    const double gm = gain(main);
    QVariantMap values{{QStringLiteral("erp"), stored(QStringLiteral("erp"), h[4].toDouble() + gm)},
                       {QStringLiteral("aantfog"), stored(QStringLiteral("aantfog"), gm)},
                       {QStringLiteral("mr_anta_f"), 1}};
    // Writes 36 fields, mr_aa000 to mr_aa350, with the number padded to three digits. Directions
    // are absolute azimuths, and gain() makes them relative to the beam. With gm = 12 and a gain
    // of 9 at 90, mr_aa090 becomes 3.
    for (int d = 0; d <= 350; d += 10) {
        const QString field = QStringLiteral("mr_aa%1").arg(d, 3, 10, QLatin1Char('0'));
        values.insert(field, stored(field, gm - gain(d)));
    }
    if (auto r = db->update(def, values, QStringLiteral("rowid = ?"), {h[0]}); !r)
        return outcome::failure(QStringLiteral("A(z) musorh táblába nem írható: %1").arg(r.error()));
    return {};
}

namespace {

// The scratch tables: the store's layouts under their own names, the points' copy with the
// tag `irany` and the header's copy without tags.
std::optional<std::pair<db::table_def, db::table_def>> scratch_defs()
{
    const db::table_def* header = reference_catalogue().table(QStringLiteral("antenna"));
    const db::table_def* points = reference_catalogue().table(QStringLiteral("antenna_irkar"));
    if (!header || !points)
        return std::nullopt;
    // Copies, because the shared catalogue's definitions must keep their own names and indexes for
    // antenna_store::open.
    db::table_def h = *header, p = *points;
    h.name = QStringLiteral("tmpantenna");
    h.indexes.clear();
    p.name = QStringLiteral("tmpantenna_irkar");
    p.indexes = {db::index_def{QStringLiteral("irany"), QStringLiteral("irany")}};
    return std::pair{h, p};
}

}  // namespace

// Makes both scratch tables anew in tmpdir, dropping any left from before, so earlier contents are
// lost. Dropping, creating and the first insert belong to one transaction, and tmpant_created is
// returned only after its commit.
int tmpant_creat(const QString& tmpdir, QString* error)
{
    // The user sees only the general text; the cause is added just to the caller's error, if one
    // was passed. Every failure of the routine leaves through here, so each is shown.
    const auto fail = [error](int code, const QString& text, const QString& why) {
        ui::message(text, ui::msg_warning, QStringLiteral("Figyelem"));
        if (error)
            *error = why.isEmpty() ? text : text + shell::str_crlf + why;
        return code;
    };
    const auto defs = scratch_defs();
    if (!defs)
        return fail(tmpant_no_templates, QStringLiteral("Nincs a minták között antenna adatbázis!") + shell::str_crlf
                                             + QStringLiteral("Szóljon a fejlesztőnek!"),
                    QString());
    const QString copy_failed = QStringLiteral("Nem tudtam átmásolni a minták közül az antenna adatbázisokat!") + shell::str_crlf
                                + QStringLiteral(" Ellenőrizze a könyvtárak meglétét vagy szóljon a fejlesztőnek!");
    if (tmpdir.isEmpty() || !QDir().mkpath(tmpdir))
        return fail(tmpant_copy_failed, copy_failed, QStringLiteral("A munkakönyvtár nem hozható létre: %1").arg(tmpdir));
    auto db = terrain::open_directory_tables(tmpdir);
    if (!db)
        return fail(tmpant_copy_failed, copy_failed, db.error());
    (void)db->write_without_disk_sync();  // a scratch copy: a failure here only costs time
    db::transaction tx(*db);
    if (!tx.active())
        return fail(tmpant_copy_failed, copy_failed, db->last_error());
    for (const db::table_def* def : {&defs->first, &defs->second}) {
        if (db->table_exists(def->name))
            if (auto dropped = db->drop_table(def->name); !dropped)
                return fail(tmpant_copy_failed, copy_failed, dropped.error());
        if (auto made = db->create_table(*def); !made)
            return fail(tmpant_copy_failed, copy_failed, made.error());
    }
    // The header table starts with one blank row, which tmpant_fill then overwrites.
    if (auto row = db->insert(defs->first, {}); !row)
        return fail(tmpant_copy_failed, copy_failed, row.error());
    if (!tx.commit())
        return fail(tmpant_copy_failed, copy_failed, tx.error());
    return tmpant_created;
}

// Copies one pattern from the store into the scratch tables. Existing rows are reused in rowid
// order instead of emptying the tables, and the changes are committed together. The store is only
// read.
outcome tmpant_fill(const antenna_store& store, const QString& tmpdir, const QString& akod, const QString& sik, const QString& pol)
{
    const auto defs = scratch_defs();
    if (!defs)
        return outcome::failure(QStringLiteral("Nincs a minták között antenna adatbázis!"));
    auto db = terrain::open_directory_tables(tmpdir);
    if (!db)
        return outcome::failure(db.error());
    for (const db::table_def* def : {&defs->first, &defs->second})
        if (!db->table_exists(def->name))
            return outcome::failure(QStringLiteral("A(z) %1 tábla nincs meg: előbb a TMPANT_CREAT készíti el.").arg(def->name));
    // The header's fields as the store holds them; blanks when it has no such header.
    QVariantMap header;
    const QString code = empty_code_rule(akod);
    if (const auto h = store.header(code, sik, pol)) {
        auto row = db::read_first_map(store.database(), QStringLiteral("SELECT * FROM antenna WHERE rowid = ?"), {h->rowid});
        if (!row)
            return outcome::failure(row.error());
        // The row is read with all its columns and copied by field name, so a field the stored row
        // lacks becomes a null value rather than an error.
        const QVariantMap stored = row->value_or(QVariantMap());
        for (const db::field_def& f : defs->first.fields)
            header.insert(f.name, stored.value(f.name));
    } else {
        for (const db::field_def& f : defs->first.fields)
            header.insert(f.name, QVariant());
    }
    const QList<pattern_point> points = store.points(code, sik, pol);
    db::transaction tx(*db);
    if (!tx.active())
        return outcome::failure(db->last_error());
    const auto failed = [&](const QString& table, const QString& why) {
        return outcome::failure(QStringLiteral("A(z) %1 táblába nem írható: %2").arg(table, why));
    };
    // min(rowid) is null when the table has no rows; only then is a header inserted. Otherwise the
    // row with the lowest rowid is overwritten.
    auto first = db::read_value(*db, QStringLiteral("SELECT min(rowid) FROM tmpantenna"));
    if (!first)
        return failed(QStringLiteral("tmpantenna"), first.error());
    if (first->isNull()) {
        if (auto r = db->insert(defs->first, header); !r)
            return failed(QStringLiteral("tmpantenna"), r.error());
    } else if (auto r = db->update(defs->first, header, QStringLiteral("rowid = ?"), {*first}); !r) {
        return failed(QStringLiteral("tmpantenna"), r.error());
    }
    auto rows = db::read_all(*db, QStringLiteral("SELECT rowid FROM tmpantenna_irkar ORDER BY rowid"));
    if (!rows)
        return failed(QStringLiteral("tmpantenna_irkar"), rows.error());
    // The first points overwrite the rows already there and the rest are inserted. For 40 points
    // over 36 rows that is 36 updates and 4 inserts.
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QVariantMap values{{QStringLiteral("aksp"), aksp_key(code, sik, pol)},
                                 {QStringLiteral("irany"), points[i].irany},
                                 {QStringLiteral("nyereseg"), points[i].nyereseg}};
        if (i < rows->size()) {
            if (auto r = db->update(defs->second, values, QStringLiteral("rowid = ?"), {(*rows)[i][0]}); !r)
                return failed(QStringLiteral("tmpantenna_irkar"), r.error());
        } else if (auto r = db->insert(defs->second, values); !r) {
            return failed(QStringLiteral("tmpantenna_irkar"), r.error());
        }
    }
    // Rows beyond the new points belong to an earlier pattern and would mix with this one. For 36
    // points over 40 rows the last 4 go, and without points all of them do.
    for (qsizetype i = points.size(); i < rows->size(); ++i)
        if (auto r = db->exec(QStringLiteral("DELETE FROM tmpantenna_irkar WHERE rowid = ?"), {(*rows)[i][0]}); !r)
            return failed(QStringLiteral("tmpantenna_irkar"), r.error());
    if (!tx.commit())
        return failed(QStringLiteral("tmpantenna"), tx.error());
    return {};
}

// Runs the operation named by the first argument, with blanks around the name and its case
// ignored. Operations that need no store are answered first, then unknown names are turned away,
// and only then is a store opened. Some refusals come back as ordinary values (0 or -1) after a
// status text, while a failed store or fill gives a failed result.
result<QVariant> antenna(const QVariant& operation, const QVariantList& args, const antenna_store* open_store)
{
    if (operation.typeId() != QMetaType::QString) {
        ui::status(QStringLiteral("Rosszul paraméterezett antenna hívás!  Bill..."), 0, true, true);
        return QVariant(0);
    }
    const QString op = operation.toString().trimmed().toUpper();
    // A missing argument becomes an empty QVariant, which reads as 0 or as an empty text in the
    // conversions below.
    const auto arg = [&](int i) { return i < args.size() ? args[i] : QVariant(); };
    if (op == u"CCIRURHVEVOANTG_EIR")
        return QVariant(ant_getccirurh_vevoantg(arg(0).toDouble(), arg(1).toDouble()));
    // The code comes from the registered form routine get_akod; when the call yields no value, the
    // answer is an empty text.
    if (op == u"GET_AKOD")
        return QVariant(shell::form_registry::instance().call(QStringLiteral("get_akod"), nullptr).value_or(QString()).toString());
    // The two fill operations demand that their work areas are open and answer -1 otherwise,
    // before any store is opened.
    if (op == u"MEH_FILL_ANTG" && (!db::alias_registry::instance().is_open(QStringLiteral("proh"))
                                   || !db::alias_registry::instance().is_open(QStringLiteral("pro")))) {
        ui::status(QStringLiteral("Nincs megnyitva a PROH vagy/és PRO munkaterület!   Bill..."), 0, false, true);
        return QVariant(-1);
    }
    if (op == u"MUSORH_FILL_ANTG" && !db::alias_registry::instance().is_open(QStringLiteral("musorh"))) {
        ui::status(QStringLiteral("Nincs megnyitva a MUSORH munkaterület!   Bill..."), 0, false, true);
        return QVariant(-1);
    }
    if (op == u"TMPANT_CREAT") {
        return QVariant(tmpant_creat(running_dir(&shell::radiokornyezet::tmpdir)));
    }
    // A new operation that uses the store has to be added to this list too, otherwise it stops
    // here with 0. The last return of the function also relies on it, as only the two gain lookups
    // may get that far.
    if (op != u"ANTG_EIR" && op != u"ANTG_EIR_FULL" && op != u"GET_ANEV" && op != u"MEH_FILL_ANTG" && op != u"MUSORH_FILL_ANTG"
        && op != u"TMPANT_FILL") {
        ui::status(QStringLiteral("A kért művelet fejlesztés alatt!"), 2000);
        return QVariant(0);
    }

    // Holds the store opened for this call. open_store points into it, so it has to live until the
    // function returns.
    std::optional<antenna_store> own;
    if (!open_store) {
        auto opening = antenna_store::open(running_dir(&shell::radiokornyezet::refdir));
        if (!opening.store) {
            if (!opening.error_title.isEmpty())
                ui::message(opening.error, ui::msg_warning, opening.error_title);
            else
                ui::status(opening.error, 0, true, true);
            return result<QVariant>::failure(opening.error);
        }
        own = opening.store;
        open_store = &*own;
    }

    if (op == u"GET_ANEV")
        return QVariant(open_store->anev(arg(0).toString()));
    if (op == u"MEH_FILL_ANTG") {
        const outcome filled = meh_fill_antg(*open_store, terrain::work_dir(), terrain::megszakitas_set);
        // meh_fill_antg leaves its progress text in the status line, so it is cleared on success
        // and on failure alike.
        ui::clear_status();
        if (!filled) {
            ui::message(filled.error(), ui::msg_warning, QStringLiteral("Gond"));
            return result<QVariant>::failure(filled.error());
        }
        return QVariant(0);
    }
    if (op == u"MUSORH_FILL_ANTG") {
        // The first argument is the `kod` of the caller's current row.
        const outcome filled = musorh_fill_antg(*open_store, terrain::work_dir(), arg(0).toString().trimmed());
        if (!filled) {
            ui::message(filled.error(), ui::msg_warning, QStringLiteral("Gond"));
            return result<QVariant>::failure(filled.error());
        }
        return QVariant(0);
    }
    if (op == u"TMPANT_FILL") {
        // The pattern of the caller's current header row: code, plane and polarisation.
        const outcome filled = tmpant_fill(*open_store, running_dir(&shell::radiokornyezet::tmpdir), arg(0).toString(),
                                           arg(1).toString(), arg(2).toString());
        if (!filled) {
            ui::message(filled.error(), ui::msg_warning, QStringLiteral("Gond"));
            return result<QVariant>::failure(filled.error());
        }
        return QVariant(true);
    }
    // The two lookups take different arguments: ANTG_EIR gets code, plane, polarisation and two
    // azimuths; ANTG_EIR_FULL has no plane and adds the antenna and path elevations after the
    // azimuths.
    const gain_answer g =
        op == u"ANTG_EIR"
            ? ant_getantg(*open_store, arg(0).toString(), arg(1).toString(), arg(2).toString(), arg(3).toDouble(),
                          arg(4).toDouble())
            : ant_getnyereseg(*open_store, arg(0).toString(), arg(1).toString(), arg(2).toDouble(), arg(3).toDouble(),
                              arg(4).toDouble(), arg(5).toDouble());
    // A missing pattern is not a failed call: the result holds an empty QVariant, which a caller
    // can tell apart from a real gain of 0 dB.
    if (!g.found) {
        ui::status(g.notice, 1000, true);
        return QVariant();
    }
    return QVariant(g.db);
}

}  // namespace qaltin::geodesy
