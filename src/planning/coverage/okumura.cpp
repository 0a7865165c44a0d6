// The Okumura field-strength pass over the terrain sections: for every sample the base
// median field strength from the reference curves, the terrain and land-cover corrections,
// and the resulting field strength with the power and the antenna gains.

#include "planning/coverage/okumura.h"

#include "planning/coverage/input_para.h"
#include "planning/coverage/sections.h"

#include "geodesy/terrain/profile_statistics.h"
#include "geodesy/terrain/work_tables.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace qaltin::planning::coverage {

namespace terrain = geodesy::terrain;

namespace {

// Loaded on the first call and kept for the life of the program, so the table definitions handed
// out by pointer stay valid between calls.
const db::catalogue& okumura_catalogue()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/okumura.schema"));
    return cat;
}

// Used for messages only: it names the dbf file a reader should look for, with the platform's own
// separators.
QString table_path(const QString& refdir, const QString& table)
{
    return QDir::toNativeSeparators(QDir(refdir).filePath(table + QStringLiteral(".dbf")));
}

// Lays a reference table down from its shipped rows ("refdata/okumura/NAME.csv": the first
// line names the fields, `;` between them) where the reference directory lacks it.
outcome ensure_reference_table(const db::database& db, const QString& table)
{
    // A table that is already there is kept untouched, whatever its rows; the shipped rows never
    // overwrite or complete it.
    if (db.table_exists(table))
        return {};
    const db::table_def* def = okumura_catalogue().table(table);
    QFile f(QStringLiteral(":/refdata/okumura/%1.csv").arg(table));
    if (!def || !f.open(QIODevice::ReadOnly))
        return outcome::failure(QStringLiteral("A(z) %1 tábla sorai nem szállítottak.").arg(table));
    // Blank lines are dropped here and a carriage return at a line's end goes with the later
    // trimming, so both line-ending styles read alike.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Table and rows are committed together. A return before the commit must not leave a
    // half-filled table behind, because the existence test above would accept it on the next run.
    db::transaction tx(db);
    if (!tx.active())
        return outcome::failure(db.last_error());
    if (outcome made = db.create_table(*def); !made)
        return made;
    const QStringList names = lines.value(0).trimmed().split(u';');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Cells pair with the names of the first line by position. A short row leaves its last
        // fields out of the insert, and surplus cells are ignored.
        const QStringList cells = lines[i].trimmed().split(u';');
        QVariantMap row;
        for (qsizetype k = 0; k < names.size() && k < cells.size(); ++k)
            row.insert(names[k], cells[k]);
        if (auto added = db.insert(*def, row); !added)
            return outcome::failure(added.error());
    }
    if (!tx.commit())
        return outcome::failure(tx.error());
    return {};
}

// Every row of a table, its first columns by position.
result<QList<QVariantList>> rows_by_position(const db::database& db, const QString& table)
{
    // Row order matters to the callers: the interpolations take neighbouring rows as neighbouring
    // points, so the rows must be stored in ascending order of their argument.
    return db::read_all(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quote_identifier(table)));
}

}  // namespace

// Each limit belongs to the band above it: 100 gives jkoz160 and 300 gives jkoz450. From 1500 on
// the name is empty, which oku_fill_jb0 takes as a refusal.
QString okumura_curve_table(double freki)
{
    if (freki < 100)
        return QStringLiteral("jkoz080");
    if (freki < 300)
        return QStringLiteral("jkoz160");
    if (freki < 1500)
        return QStringLiteral("jkoz450");
    return QString();
}

// Gives the two neighbouring classes that enclose heff, a height equal to a class counting as the
// upper one: 25 and 30 both give 20 and 30. Heights up to 10 get 10 and 20, heights above 800 get
// 800 and 1000, so outside the classes the walk extrapolates.
std::pair<int, int> okumura_height_classes(double heff)
{
    static const int classes[] = {10, 20, 30, 60, 70, 100, 150, 200, 300, 450, 600, 800, 1000};
    for (size_t i = 1; i + 1 < std::size(classes); ++i)
        if (heff <= classes[i])
            return {classes[i - 1], classes[i]};
    return {800, 1000};
}

double okumura_mobile_height_gain(double vantmag, bool apply)
{
    if (!apply)
        return 0;
    // Two straight lines that meet at 3 m with a gain of 3. A height of 1.5 gives 0, 10 gives 13,
    // and anything below 1.5 gives a negative value, for example -1 at 1 m.
    return vantmag <= 3 ? (vantmag - 1.5) * 3 / 1.5 : (vantmag - 3) * 10 / 7 + 3;
}

// The correction grows as fc falls and is zero above 7. The frequency picks a column, fc picks one
// of three ranges split at 5 and 1.8, and each range is linear in fc. Column limits are strict, so
// exactly 700 falls in the column below. Variant 1 has its own constants; any other value takes
// the second set.
double okumura_land_cover_correction(double fc, double fr, int variant)
{
    if (fc > 7)
        return 0;
    if (variant == 1) {
        const int col = fr > 700 ? 0 : fr > 400 ? 1 : fr > 250 ? 2 : fr > 120 ? 3 : 4;
        static const double above5[] = {10, 8.6, 7.8, 7.0, 6.0};
        static const double base18[] = {9, 7.7, 7, 6.5, 6.0};
        static const double slope18[] = {14, 13, 12.5, 12.2, 12.2};
        static const double low[] = {22.0, 19.0, 18.0, 17.2, 16.2};
        if (fc > 5)
            return above5[col] * (7 - fc) / 2;
        if (fc > 1.8)
            return base18[col] + (5 - fc) / 3.2 * slope18[col];
        return low[col] + (1.8 - fc) / 0.8 * 5;
    }
    if (fc > 1.8) {
        const int col = fr > 700 ? 0 : fr > 300 ? 1 : fr > 120 ? 2 : 3;
        static const double base[] = {7, 6, 5, 4};
        static const double slope[] = {10, 9, 8, 7};
        if (fc > 5)
            return base[col] * (7 - fc) / 2;
        // The divisor 3.2 is the width of the range from 1.8 to 5, so the slope counts nothing at
        // 5 and fully at 1.8. With fr 450 and fc 3 this is 6 + 2 / 3.2 * 9 = 11.625.
        return base[col] + (5 - fc) / 3.2 * slope[col];
    }
    // At the densest land cover the columns split at 400 MHz.
    const double start = fr > 700 ? 17 : fr > 400 ? 15 : fr > 120 ? 13 : 11;
    return start + (1.8 - fc) / 0.8 * 3;
}

// Field strength at curve point q for the actual height, linear between the two class curves: heff
// 25 between 20 and 30 lies halfway. Both curves are indexed by the same q, so they must list the
// same distances in the same order. A height that is zero, negative or not a number takes curve A
// less 10.
double base_field_walk::height_interpolated(size_t q) const
{
    if (!(heff_ > 0))
        return a_[q].e - 10;
    return a_[q].e + (b_[q].e - a_[q].e) * (heff_ - a_[q].h) / (b_[q].h - a_[q].h);
}

// The segment index only moves forward, so calls on one walk must come with non-decreasing
// distances. It stops at the last segment, which is then extended for farther points. At least two
// curve points are needed, since r_ + 1 is read without a check.
double base_field_walk::at(double tav)
{
    while (r_ + 2 < a_.size() && tav > a_[r_ + 1].d)
        ++r_;
    const double e0 = height_interpolated(r_), e1 = height_interpolated(r_ + 1);
    return e0 + (e1 - e0) / (a_[r_ + 1].d - a_[r_].d) * (tav - a_[r_].d);
}

// Linear interpolation over points sorted by their first value. With (10, 2), (20, 4), (40, 5), x
// = 25 gives 4 + 1 / 20 * 5 = 4.25. Outside the points the end segments are extended, not held
// flat; an empty table gives 0 and a single point its own value.
double okumura_table_value(const std::vector<std::pair<double, double>>& t, double x)
{
    if (t.empty())
        return 0;
    if (t.size() == 1)
        return t[0].second;
    size_t k = 0;
    while (k + 2 < t.size() && t[k + 1].first <= x)
        ++k;
    const auto& [x0, y0] = t[k];
    const auto& [x1, y1] = t[k + 1];
    // Two points with the same argument would divide by zero; the later one's value is taken
    // instead.
    if (x1 == x0)
        return y1;
    return y0 + (y1 - y0) / (x1 - x0) * (x - x0);
}

double okumura_fine_correction(double tfmag, double hatlag, double jdh, double factor)
{
    // A window without irregularity has no crest to measure the sample against.
    if (!(jdh > 0) || factor == 0)
        return 0;
    // The sample's offset from hatlag is measured in halves of jdh, then scaled: tfmag 120, hatlag
    // 110, jdh 40 and factor 6 give 10 / 20 * 6 = 3. A sample below hatlag gets a negative
    // correction, and the result is not limited here.
    return (tfmag - hatlag) / (jdh / 2) * factor;
}

// Rows keep their table order, which the walk relies on. A class the table lacks gives an empty
// curve, and oku_fill_jb0 refuses that by its size.
curve okumura_tables::of_class(int h) const
{
    curve out;
    for (const curve_row& r : all_curves)
        if (r.h == h)
            out.push_back(r);
    return out;
}

// The error is just the path of the table that failed, whatever the cause, because the caller
// builds its message around it.
result<okumura_tables> load_okumura_tables(const QString& refdir, const QString& curve_table)
{
    auto db = terrain::open_directory_tables(refdir);
    if (!db)
        return result<okumura_tables>::failure(table_path(refdir, curve_table));
    okumura_tables out;
    for (const QString& table : {curve_table, QStringLiteral("jkdh"), QStringLiteral("jkfdh")}) {
        auto rows = ensure_reference_table(*db, table) ? rows_by_position(*db, table)
                                                       : result<QList<QVariantList>>::failure(QString());
        // Columns are read by position, three for the curves and two for the others. An empty
        // table counts as a failure; the width is checked on the first row, all rows coming from
        // the same select.
        if (!rows || rows->isEmpty() || rows->first().size() < (table == curve_table ? 3 : 2))
            return result<okumura_tables>::failure(table_path(refdir, table));
        for (const QVariantList& r : *rows) {
            if (table == curve_table)
                out.all_curves.push_back({r[0].toDouble(), r[1].toDouble(), r[2].toDouble()});
            else
                (table == u"jkdh" ? out.jkdh : out.jkfdh).emplace_back(r[0].toDouble(), r[1].toDouble());
        }
    }
    // The factor table is read as far as the Δh table reaches.
    if (out.jkfdh.size() > out.jkdh.size())
        out.jkfdh.resize(out.jkdh.size());
    return out;
}

// ---------------------------------------------------------------- the pass

std::pair<curve, curve> qupla_fbterv_inputpara::oku_jb0_to_heab(const okumura_tables& tables, double heff) const
{
    // Works from the class limits alone, so either curve can come back empty or shorter than the
    // other; the caller has to check before interpolating.
    const auto [lower, upper] = okumura_height_classes(heff);
    return {tables.of_class(lower), tables.of_class(upper)};
}

double qupla_fbterv_inputpara::oku_get_fedkorrekcio(int variant, double fedconst, double freki) const
{
    // The argument order differs between the two functions: here the variant comes first, there it
    // comes last.
    return okumura_land_cover_correction(fedconst, freki, variant);
}

// Writes jkvantmag to each head and jb0, jkdh, jkfdh and jkfed to its samples, but not the
// resulting strength. It opens no transaction of its own: after a failure or an interruption the
// earlier updates are already made, and undoing them rests with the caller's transaction.
qupla_fbterv_inputpara::pass_answer qupla_fbterv_inputpara::oku_fill_jb0()
{
    if (!prox_db_)
        return pass_answer::failed;
    const db::database& db = *prox_db_;
    auto heads = db::read_all(db, QStringLiteral("SELECT rowid, kod, freki, heff, vantmag FROM metszeth ORDER BY rowid"));
    if (!heads) {
        ui::message(heads.error(), ui::msg_warning, QStringLiteral("Gond"));
        return pass_answer::failed;
    }
    // Nothing to calculate is a success, so the caller goes on to its summing step and commits.
    if (heads->isEmpty())
        return pass_answer::done;
    // Every head of a calculation shares the first one's frequency.
    const double freki = heads->first()[2].toDouble();
    const QString curve_table = okumura_curve_table(freki);
    if (curve_table.isEmpty()) {
        ui::status(QStringLiteral("Nem értelmezhető a frekisáv!"), 0, false, true);
        return pass_answer::failed;
    }
    auto tables = load_okumura_tables(ref_dir(), curve_table);
    if (!tables) {
        ui::message(tables.error() + QStringLiteral(" file nem található!"), ui::msg_stop, QStringLiteral("Bajban vagyok!!!"));
        return pass_answer::failed;
    }
    const db::table_def& hdef = head_table();
    const db::table_def& sdef = sample_table();
    // Every stored value passes through here with its field's definition. The field name must
    // exist in the table definition, as the lookup's result is dereferenced directly.
    const auto stored = [](const db::table_def& def, const char* field, double v) {
        return terrain::clamp_to_field(*def.field(QLatin1String(field)), v);
    };
    for (const QVariantList& h : *heads) {
        // Asked once per section, so a section that has begun is finished before an interruption
        // takes effect.
        if (interrupt_requested())
            return pass_answer::interrupted;
        const QString kod = h[1].toString();
        ui::status(kod + QStringLiteral(" kódú bázis közép térerősség"), 0);
        const double heff = h[3].toDouble();
        const double jkvantmag = okumura_mobile_height_gain(h[4].toDouble(), besugpara_okumura_vhantg);
        // The gain belongs to the whole section and is kept on the head; the summing step in
        // okumura_maincalcul reads it back through the join.
        if (auto r = db.update(hdef, {{QStringLiteral("jkvantmag"), stored(hdef, "jkvantmag", jkvantmag)}},
                               QStringLiteral("rowid = ?"), {h[0]});
            !r) {
            ui::message(QStringLiteral("A(z) metszeth táblába nem írható: %1").arg(r.error()), ui::msg_warning,
                        QStringLiteral("Gond"));
            return pass_answer::failed;
        }
        const auto [a, b] = oku_jb0_to_heab(*tables, heff);
        // The walk needs two points to form a segment and reads both curves with one index, so
        // short curves or curves of different length must be stopped before it is built.
        if (a.size() < 2 || a.size() != b.size()) {
            const auto [lower, upper] = okumura_height_classes(heff);
            ui::message(QStringLiteral("A(z) %1 tábla %2 és %3 m-es görbéje hiányos, a(z) %4 kódú metszet térereje nem "
                                       "számítható!")
                            .arg(table_path(ref_dir(), curve_table))
                            .arg(lower)
                            .arg(upper)
                            .arg(kod.trimmed()),
                        ui::msg_stop, QStringLiteral("Bajban vagyok!!!"));
            return pass_answer::failed;
        }
        // A new walk for each section, since its segment index cannot go back to the near end.
        base_field_walk walk(a, b, heff);
        // The order by tav is required twice: by the forward-only walk and by the early end of the
        // loop below.
        auto samples = db::read_all(db, QStringLiteral("SELECT rowid, tav, tfmag, atlatas, jdh, hatlag, fedconst "
                                                       "FROM metszet WHERE kod = ? ORDER BY tav, rowid"),
                                    {kod});
        if (!samples) {
            ui::message(samples.error(), ui::msg_warning, QStringLiteral("Gond"));
            return pass_answer::failed;
        }
        for (const QVariantList& s : *samples) {
            const double tav = s[1].toDouble(), tfmag = s[2].toDouble();
            // With distances ascending, nothing after the first sample at 100000 or beyond can be
            // nearer, so the section ends there. A sample whose tfmag is not positive ends it too,
            // and the rows from there on are not updated.
            if (!(tfmag > 0) || !(tav < 100000))
                break;
            // Near samples need no base value: the summing step gives them a fixed strength. The
            // limit here must match the one there.
            if (tav <= 1000)
                continue;
            const double jb0 = walk.at(tav);
            // Samples at or above the atlatas limit get explicit zeros, which replace the
            // corrections an earlier run may have stored.
            double jkdh = 0, jkfdh = 0;
            if (s[3].toDouble() < besugpara_okumura_dhkor_atlatashe) {
                const double jdh = s[4].toDouble();
                jkdh = okumura_table_value(tables->jkdh, jdh);
                jkfdh = okumura_fine_correction(tfmag, s[5].toDouble(), jdh, okumura_table_value(tables->jkfdh, jdh));
            }
            // This pass always uses variant 2, so the first set of constants plays no part in its
            // results.
            const double jkfed = oku_get_fedkorrekcio(2, s[6].toDouble(), freki);
            if (auto r = db.update(sdef,
                                   {{QStringLiteral("jb0"), stored(sdef, "jb0", jb0)},
                                    {QStringLiteral("jkdh"), stored(sdef, "jkdh", jkdh)},
                                    {QStringLiteral("jkfdh"), stored(sdef, "jkfdh", jkfdh)},
                                    {QStringLiteral("jkfed"), stored(sdef, "jkfed", jkfed)}},
                                   QStringLiteral("rowid = ?"), {s[0]});
                !r) {
                ui::message(QStringLiteral("A(z) metszet táblába nem írható: %1").arg(r.error()), ui::msg_warning,
                            QStringLiteral("Gond"));
                return pass_answer::failed;
            }
        }
    }
    return pass_answer::done;
}

bool qupla_fbterv_inputpara::okumura_maincalcul()
{
    // Must come first, as it provides the connection used below. On refusal the function returns
    // before the closing step at its end.
    if (!use_metszetx_alias_prox())
        return false;
    const db::database& db = *prox_db_;
    // Starting from failed lets a transaction that did not begin fall through to the common
    // closing steps and the false answer.
    pass_answer answer = pass_answer::failed;
    {
        // The pass lands whole or not at all: a refusal or an interruption leaves the
        // sections' earlier values.
        db::transaction tx(db);
        if (!tx.active())
            ui::message(QStringLiteral("A metszettáblák nem írhatók: %1").arg(db.last_error()), ui::msg_warning,
                        QStringLiteral("Gond"));
        else if (interrupt_requested())
            answer = pass_answer::interrupted;
        else
            answer = oku_fill_jb0();
        // Asked again because a request may have come during the last section. Once the summing
        // has begun it is no longer asked, and the work runs to its commit.
        if (answer == pass_answer::done && interrupt_requested())
            answer = pass_answer::interrupted;
        if (answer == pass_answer::done) {
            ui::status(QStringLiteral("Okumura eredő térerősség számítása ..."), 0);
            const db::table_def& sdef = sample_table();
            // The sum below reads these columns by position, so the list and the indexes must
            // change together. A sample whose kod has no head is not returned and keeps its je.
            auto rows = db::read_all(db, QStringLiteral(
                                             "SELECT s.rowid, s.tav, s.jb0, s.jkfed, s.jkdh, s.jkfdh, s.jkkesel, s.jkteta, "
                                             "s.galfa, s.jkalfa, h.pant, h.jkvantmag, h.agazi "
                                             "FROM metszet s JOIN metszeth h ON h.kod = s.kod ORDER BY s.rowid"));
            // The text doubles as the stop signal: the first failed read or write ends the loop,
            // prevents the commit and becomes the one message shown.
            QString error = rows ? QString() : rows.error();
            for (qsizetype i = 0; rows && error.isEmpty() && i < rows->size(); ++i) {
                const QVariantList& r = (*rows)[i];
                const auto v = [&](int k) { return r[k].toDouble(); };
                const double tav = v(1);
                // Up to 1000 the strength is fixed at 90, from 100000 on at -50, exactly the
                // distances for which no base value is calculated. Between them the terms are
                // summed, galfa and jkalfa being subtracted: jb0 70, pant 16, jkfed 7 and zeros
                // elsewhere give 70 - 30 + 16 + 7 = 63. The terms jkkesel, jkteta, galfa, jkalfa
                // and agazi are taken as stored.
                const double je = tav <= 1000     ? 90
                                  : tav >= 100000 ? -50
                                                  : v(2) - 30.0 + v(10) + v(3) + v(4) + v(5) + v(6) + v(11) + v(7)
                                                        + v(12) - v(8) - v(9);
                if (auto w = db.update(sdef, {{QStringLiteral("je"), terrain::clamp_to_field(*sdef.field("je"), je)}},
                                       QStringLiteral("rowid = ?"), {r[0]});
                    !w)
                    error = QStringLiteral("A(z) metszet táblába nem írható: %1").arg(w.error());
            }
            if (error.isEmpty() && !tx.commit())
                error = QStringLiteral("A térerősségek nem menthetők: %1").arg(tx.error());
            if (!error.isEmpty()) {
                ui::message(error, ui::msg_warning, QStringLiteral("Gond"));
                answer = pass_answer::failed;
            }
        }
    }
    // Comes after the inner block on purpose: the transaction must have ended before the
    // connection it works on is let go.
    close_prox();
    // Cleared before the interruption notice, which would otherwise be wiped at once.
    ui::clear_status();
    if (answer == pass_answer::interrupted)
        ui::status(QStringLiteral("Az Okumura számítás megszakítva, a metszettáblák nem változtak."), 2000);
    return answer == pass_answer::done;
}

}  // namespace qaltin::planning::coverage
