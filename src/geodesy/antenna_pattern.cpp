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

QString empty_code_rule(const QString& akod)
{
    return text::rtrim(akod).isEmpty() ? QStringLiteral("%1").arg(0, antenna_code_width) : text::rtrim(akod);
}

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

const db::catalogue& reference_catalogue()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/reference.schema"));
    return cat;
}

QString aksp_key(const QString& akod, const QString& sik, const QString& pol)
{
    return text::rtrim(text::pad(akod, antenna_code_width) + sik + pol);
}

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
    out.code = created ? antenna_store_created : antenna_store_opened;
    return out;
}

std::optional<antenna_header> antenna_store::header(const QString& akod, const QString& sik, const QString& pol) const
{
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

QList<pattern_point> antenna_store::points(const QString& akod, const QString& sik, const QString& pol) const
{
    QList<pattern_point> out;
    auto q = db_.exec(QStringLiteral("SELECT irany, nyereseg FROM antenna_irkar WHERE aksp = ? ORDER BY irany, rowid"),
                      {aksp_key(akod, sik, pol)});
    while (q && q->next())
        out.append({q->value(0).toDouble(), q->value(1).toDouble()});
    return out;
}

QString antenna_store::anev(const QString& akod) const
{
    auto q = db_.exec(QStringLiteral("SELECT anev FROM antenna WHERE akod = ? ORDER BY akod, sik, pol, rowid LIMIT 1"),
                      {text::rtrim(akod)});
    return q && q->next() ? q->value(0).toString() : QString();
}

double relative_direction(double main_azimuth, double wanted_azimuth)
{
    return wanted_azimuth < main_azimuth ? 360.0 - (main_azimuth - wanted_azimuth) : wanted_azimuth - main_azimuth;
}

std::optional<double> pattern_value(const QList<pattern_point>& points, double r)
{
    if (points.isEmpty())
        return std::nullopt;
    if (points.size() == 1)
        return points.first().nyereseg;
    qsizetype k = 1;
    while (k < points.size() - 1 && points[k].irany < r)
        ++k;
    const pattern_point& lo = points[k - 1];
    const pattern_point& hi = points[k];
    if (hi.irany == lo.irany)
        return hi.nyereseg;
    return lo.nyereseg + (hi.nyereseg - lo.nyereseg) / (hi.irany - lo.irany) * (r - lo.irany);
}

gain_answer ant_getantg(const antenna_store& store, const QString& akod, const QString& sik, const QString& pol,
                        double main_azimuth, double wanted_azimuth)
{
    const QString code = empty_code_rule(akod);
    const auto h = store.header(code, sik, pol);
    const auto v = h ? pattern_value(store.points(code, sik, pol), relative_direction(main_azimuth, wanted_azimuth))
                     : std::nullopt;
    if (!v)
        return {0, false, no_pattern_notice(code, pol)};
    return {h->a_nyereseg == 0 ? *v : h->fo_g - *v, true, QString()};
}

gain_answer ant_getnyereseg(const antenna_store& store, const QString& akod, const QString& pol,
                            double main_azimuth, double wanted_azimuth, double antenna_elevation,
                            double path_elevation)
{
    const QString code = empty_code_rule(akod);
    const double rv = relative_direction(main_azimuth, wanted_azimuth);
    const double rf = (rv >= 90 && rv <= 270) ? 180 + path_elevation + antenna_elevation
                                              : std::fmod(360 + antenna_elevation - path_elevation, 360.0);
    const attenuation hor = pattern_attenuation(store, code, QStringLiteral("0"), pol, rv);
    const attenuation ver = pattern_attenuation(store, code, QStringLiteral("1"), pol, rf);
    if (!hor.found && !ver.found)
        return {0, false, no_pattern_notice(code, pol)};
    double g = 0;
    for (const attenuation& a : {hor, ver})
        if (a.found)
            g = std::max(g, a.fo_g);
    return {g - hor.db - ver.db, true, QString()};
}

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

outcome meh_fill_antg(const antenna_store& store, const QString& workdir, const std::function<bool()>& interrupted)
{
    static const db::catalogue work = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/work.schema"));
    const db::table_def& heads_def = *work.table(QStringLiteral("metszeth"));
    const db::table_def& samples_def = *work.table(QStringLiteral("metszet"));
    auto db = terrain::open_directory_tables(workdir);
    if (!db)
        return outcome::failure(db.error());
    QSet<QString> told;  // a missing pattern is told once, not at every sample
    const auto gain = [&](const QString& code, const char* sik, double main, double wanted) {
        const gain_answer g = ant_getantg(store, code, QLatin1String(sik), QStringLiteral("1"), main, wanted);
        if (!g.found && !told.contains(g.notice)) {
            told.insert(g.notice);
            ui::status(g.notice, 1000, true);
        }
        return g.found ? g.db : 0.0;
    };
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
        if (interrupted && interrupted())
            break;
        const double okirany = h[2].toDouble(), aantir = h[4].toDouble();
        const QString aantkod = h[3].toString();
        ui::status(terrain::whole_number_text(okirany, 3) + QStringLiteral(" irányú antenna nyereség számítása ..."), 0);
        const double agazi = gain(aantkod, "0", aantir, okirany);
        const double vgazi = gain(h[5].toString(), "0", h[6].toDouble(), std::fmod(okirany + 180, 360.0));
        const QVariantMap head_values{{QStringLiteral("agazi"), stored(heads_def, "agazi", agazi)},
                                      {QStringLiteral("vgazi"), stored(heads_def, "vgazi", vgazi)},
                                      {QStringLiteral("erp"), stored(heads_def, "erp", h[7].toDouble() + agazi)},
                                      {QStringLiteral("aantg"), stored(heads_def, "aantg", agazi)}};
        if (auto r = db->update(heads_def, head_values, QStringLiteral("rowid = ?"), {h[0]}); !r)
            return outcome::failure(QStringLiteral("A(z) metszeth táblába nem írható: %1").arg(r.error()));
        // Seen from the main beam, a section within 90 degrees of it goes forward.
        const double d = aantir <= okirany ? okirany - aantir : okirany - aantir + 360;
        const bool forward = d <= 90 || d >= 270;
        auto samples = db::read_all(*db, QStringLiteral("SELECT rowid, tfmag, alfa FROM metszet WHERE kod = ? "
                                                        "ORDER BY tav, rowid"),
                                    {h[1]});
        if (!samples)
            return outcome::failure(samples.error());
        for (const QVariantList& s : *samples) {
            double galfa = 0;
            if (s[1].toDouble() > 0) {
                const double alfa = s[2].toDouble();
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

result<QVariant> antenna(const QVariant& operation, const QVariantList& args, const antenna_store* open_store)
{
    if (operation.typeId() != QMetaType::QString) {
        ui::status(QStringLiteral("Rosszul paraméterezett antenna hívás!  Bill..."), 0, true, true);
        return QVariant(0);
    }
    const QString op = operation.toString().trimmed().toUpper();
    const auto arg = [&](int i) { return i < args.size() ? args[i] : QVariant(); };
    if (op == u"CCIRURHVEVOANTG_EIR")
        return QVariant(ant_getccirurh_vevoantg(arg(0).toDouble(), arg(1).toDouble()));
    if (op == u"GET_AKOD")
        return QVariant(shell::form_registry::instance().call(QStringLiteral("get_akod"), nullptr).value_or(QString()).toString());
    if (op == u"MEH_FILL_ANTG" && (!db::alias_registry::instance().is_open(QStringLiteral("proh"))
                                   || !db::alias_registry::instance().is_open(QStringLiteral("pro")))) {
        ui::status(QStringLiteral("Nincs megnyitva a PROH vagy/és PRO munkaterület!   Bill..."), 0, false, true);
        return QVariant(-1);
    }
    if (op != u"ANTG_EIR" && op != u"ANTG_EIR_FULL" && op != u"GET_ANEV" && op != u"MEH_FILL_ANTG") {
        ui::status(QStringLiteral("A kért művelet fejlesztés alatt!"), 2000);
        return QVariant(0);
    }

    std::optional<antenna_store> own;
    if (!open_store) {
        shell::radiokornyezet env;
        shell::dolgozo worker;
        shell::load_form_environment(env, worker);
        auto opening = antenna_store::open(env.dir_path(env.refdir));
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
        ui::clear_status();
        if (!filled) {
            ui::message(filled.error(), ui::msg_warning, QStringLiteral("Gond"));
            return result<QVariant>::failure(filled.error());
        }
        return QVariant(0);
    }
    const gain_answer g =
        op == u"ANTG_EIR"
            ? ant_getantg(*open_store, arg(0).toString(), arg(1).toString(), arg(2).toString(), arg(3).toDouble(),
                          arg(4).toDouble())
            : ant_getnyereseg(*open_store, arg(0).toString(), arg(1).toString(), arg(2).toDouble(), arg(3).toDouble(),
                              arg(4).toDouble(), arg(5).toDouble());
    if (!g.found) {
        ui::status(g.notice, 1000, true);
        return QVariant();
    }
    return QVariant(g.db);
}

}  // namespace qaltin::geodesy
