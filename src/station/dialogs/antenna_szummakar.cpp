/*
 * Builds one horizontal antenna pattern out of two stored ones and installs it in the antenna
 * register's horizontal slot. szerkesztes drives the run: load reads and closes each pattern, a
 * direction list is derived from the patterns or from a fixed step, and compose sums both antennas
 * at every listed direction. The rows then go through the caller into its work database inside a
 * transaction. The chosen records, the turn, the power and the direction option are public state
 * that must be set before szerkesztes runs. Failures return negative codes after a message.
 */
#include "station/dialogs/antenna_szummakar.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace qaltin::station {

namespace {

const QString title_figyelem = QStringLiteral("Figyelem");

// Directions are compared in tenths of a degree, the precision they are stored with.
qint64 tenths(double v)
{
    // Rounds to the nearest tenth, so 359.96 gives 3600 and counts as the same direction as 360.
    return std::llround(v * 10.0);
}

double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

// The direction in [0, 360).
double in_circle(double d)
{
    // fmod keeps the sign of its first argument, so -30 stays -30 and needs the added turn to
    // become 330; 370 gives 10 directly.
    double r = std::fmod(d, 360.0);
    if (r < 0)
        r += 360.0;
    // A value a hair below 360 after the turn is 360 itself, which is 0.
    return tenths(r) >= 3600 ? 0.0 : r;
}

int fail(int code, const QString& text)
{
    ui::message(text, ui::msg_warning, title_figyelem);
    return code;
}

QString missing_antenna(qint64 id)
{
    return QStringLiteral("Nem található a(z) ") + QString::number(id) + QStringLiteral(" azonosítóval rendelkező antenna!");
}

}  // namespace

QList<pattern_point> closed_pattern(QList<pattern_point> points)
{
    // Stability matters: among equal directions the one earliest in the input stays in front, and
    // the loop below keeps only the first of each tenth.
    std::stable_sort(points.begin(), points.end(), [](const pattern_point& a, const pattern_point& b) { return a.irany < b.irany; });
    QList<pattern_point> out;
    for (const pattern_point& p : points)
        if (out.isEmpty() || tenths(out.last().irany) != tenths(p.irany))
            out.append(p);
    // An empty pattern must leave here, because last() and first() below need at least one point.
    if (out.isEmpty())
        return out;
    // Points at 0, 90, 180 and 270 get a fifth at 360 with the attenuation of the point at 0, so
    // 300 degrees has a pair around it. A last point at 365 is moved to 360 and keeps its own
    // attenuation.
    if (tenths(out.last().irany) < 3600)
        out.append({360.0, out.first().csill});
    else if (tenths(out.last().irany) > 3600)
        out.last().irany = 360.0;
    return out;
}

std::optional<double> interpolate(const QList<pattern_point>& pattern, double d)
{
    for (qsizetype j = 1; j < pattern.size(); ++j) {
        const pattern_point& a = pattern.at(j - 1);
        const pattern_point& b = pattern.at(j);
        if (d < a.irany || d > b.irany)
            continue;
        // Two points at one direction would make the slope below divide by zero.
        if (b.irany == a.irany)
            return a.csill;
        // Between (0, 0) and (10, 3), direction 4 gives 0 + 3 / 10 * 4 = 1.2 dB.
        return a.csill + (b.csill - a.csill) / (b.irany - a.irany) * (d - a.irany);
    }
    // Reached when d lies outside the points, such as 0 in a pattern that begins at 10, or when
    // there are fewer than two points. compose turns this into its outside_pattern codes.
    return std::nullopt;
}

QList<double> inherited_directions(const QList<pattern_point>& pattern1, const QList<pattern_point>& pattern2,
                                   double irany2)
{
    QList<double> out;
    QSet<qint64> seen;
    const auto add = [&](double d) {
        if (!seen.contains(tenths(d))) {
            seen.insert(tenths(d));
            out.append(d);
        }
    };
    for (const pattern_point& p : pattern1)
        add(p.irany);
    for (const pattern_point& p : pattern2)
        add(in_circle(p.irany + irany2));
    std::sort(out.begin(), out.end());
    return out;
}

QList<double> spaced_directions(int spacing)
{
    QList<double> out;
    if (spacing < 1)
        return out;
    // Spacing 10 gives 37 directions, 0 to 360. Spacing 7 gives 51 + 1 + 1 = 53: the last full
    // step is 357, and the extra one, 364, is overwritten with 360 below.
    int count = 360 / spacing + 1;
    if (360 % spacing != 0)
        ++count;
    for (int i = 0; i < count; ++i)
        out.append(double(i * spacing));
    out.last() = 360.0;
    return out;
}

double gain_dbi(const QVariantMap& antenna)
{
    // A record without these fields counts as gain 0 and not dipole-relative, since an empty
    // QVariant converts to 0 and false.
    const double g = antenna.value(QStringLiteral("nyereseg")).toDouble();
    return antenna.value(QStringLiteral("rel_dbd")).toBool() ? g + 2.15 : g;
}

// Works in decibels below 1 W, so a smaller level means a stronger direction. One direction that
// either pattern cannot answer discards the whole result.
composite_result compose(const composite_input& in)
{
    composite_result r;
    QList<double> level;
    for (double d : in.directions) {
        const std::optional<double> a1 = interpolate(in.pattern1, d);
        if (!a1)
            return {szummakar::outside_pattern1, {}};
        // Turns the direction back into antenna II's own frame: with irany2 30, direction 10 reads
        // its pattern at 340.
        const std::optional<double> a2 = interpolate(in.pattern2, in_circle(d - in.irany2));
        if (!a2)
            return {szummakar::outside_pattern2, {}};
        // Decibels must become linear powers before adding. Two equal contributions of 0 dBW give
        // s = 2 and a level of -3.01.
        const double s = std::pow(10.0, (0.0 + in.gain1 - *a1) / 10.0) + std::pow(10.0, (in.pant2 + in.gain2 - *a2) / 10.0);
        level.append(0.0 - 10.0 * std::log10(s));
    }
    // The minimum is the strongest direction and becomes 0 after the subtraction. The empty case
    // is tested because min_element would then return end().
    const double m = level.isEmpty() ? 0 : *std::min_element(level.begin(), level.end());
    for (qsizetype i = 0; i < level.size(); ++i)
        r.points.append({in.directions.at(i), round1(level.at(i) - m)});
    return r;
}

// The register is held by reference and must outlive this object. pick is public and can be
// replaced by another chooser.
qev_antenna_szummakar::qev_antenna_szummakar(antenna_register& caller) : pick(generic_pick_list()), caller_(caller) {}

qint64 qev_antenna_szummakar::antid(int which) const
{
    // An unchosen antenna is an empty map, which reads as id 0.
    return (which == 1 ? oant1 : oant2).value(QStringLiteral("antid")).toLongLong();
}

QString qev_antenna_szummakar::shown_name(int which) const
{
    return (which == 1 ? oant1 : oant2).value(QStringLiteral("nev")).toString().trimmed().toUpper().left(25);
}

QString qev_antenna_szummakar::shown_type(int which) const
{
    return (which == 1 ? oant1 : oant2).value(QStringLiteral("tipus")).toString().trimmed().toUpper().left(25);
}

bool qev_antenna_szummakar::choose(int which)
{
    pick_request req = caller_.session().pick_in(QStringLiteral("antenna"), QStringLiteral("antid"), QStringLiteral("nev"));
    req.search = shown_name(which) + shown_type(which);
    req.shown = {QStringLiteral("nev"), QStringLiteral("tipus")};
    const qint64 chosen = pick ? pick(req) : -1;
    // An id below 1 skips the read and yields an empty record, so a cancelled choice and a row no
    // longer found share the message below, while a failed read is reported separately.
    const auto record = chosen >= 1 ? caller_.session().read_row(QStringLiteral("antenna"), QStringLiteral("antid"), chosen)
                                    : result<std::optional<QVariantMap>>(std::nullopt);
    if (!record)
        return tell_read_failure(record.error());
    if (!*record) {
        ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
        return false;
    }
    take(which, **record);
    return true;
}

void qev_antenna_szummakar::take(int which, const QVariantMap& record)
{
    if (which == 1) {
        oant1 = record;
        if (antid(2) == 0)
            oant2 = record;
    } else {
        oant2 = record;
    }
}

bool qev_antenna_szummakar::set_irkoz(int spacing)
{
    // A refused value leaves the previous spacing in force.
    if (spacing < 1 || spacing > 60) {
        ui::message(QStringLiteral("A megadható irányköz 1 és 60 között lehet!"), ui::msg_warning, title_figyelem);
        return false;
    }
    get_irkoz = spacing;
    return true;
}

// Writes out only on success; each failure has already been shown when its code is returned.
int qev_antenna_szummakar::load(qint64 id, int missing_code, int no_pattern_code, QList<pattern_point>& out) const
{
    const auto record = caller_.session().read_row(QStringLiteral("antenna"), QStringLiteral("antid"), id);
    if (!record) {
        tell_read_failure(record.error());
        return szummakar::read_failed;
    }
    if (!*record)
        return fail(missing_code, missing_antenna(id));
    const QString no_pattern = no_pattern_code == szummakar::pattern1_missing
                                   ? QStringLiteral("Nincs az I. antennának vízszintes karakterisztikája!")
                                   : QStringLiteral("Nincs az II. antennának vízszintes karakterisztikája!");
    const qint64 irkarid = (*record)->value(QStringLiteral("irkarid_hor")).toLongLong();
    if (irkarid < 1)
        return fail(no_pattern_code, no_pattern);
    // The rowid order decides which of several rows at one direction comes first, and
    // closed_pattern keeps that one.
    const auto rows = db::read_all(caller_.session().db(),
                                   QStringLiteral("SELECT irany, csill FROM antennairkar WHERE irkarid = ? ORDER BY irany, rowid"), {irkarid});
    // A pattern cut short by a failed read would give a wrong composite.
    if (!rows) {
        tell_read_failure(rows.error());
        return szummakar::read_failed;
    }
    QList<pattern_point> points;
    for (const QVariantList& row : *rows)
        points.append({row.value(0).toDouble(), row.value(1).toDouble()});
    if (points.isEmpty())
        return fail(no_pattern_code, no_pattern);
    out = closed_pattern(points);
    return szummakar::ok;
}

int qev_antenna_szummakar::szerkesztes()
{
    if (antid(1) < 1 || antid(2) < 1)
        return fail(szummakar::no_antenna,
                    QStringLiteral("Az összeszerkesztéshez előbb ki kell választani mind a két antennát!"));
    // The marker for no power is -99.9; a threshold avoids comparing floating-point values for
    // equality.
    if (get_pant2 <= -99)
        return fail(szummakar::no_power, QStringLiteral("Nincs rögzítve a második antennába táplált teljesítmény!"));
    composite_input in;
    if (int code = load(antid(1), szummakar::antenna1_missing, szummakar::pattern1_missing, in.pattern1); code < 0)
        return code;
    if (int code = load(antid(2), szummakar::antenna2_missing, szummakar::pattern2_missing, in.pattern2); code < 0)
        return code;
    in.gain1 = gain_dbi(oant1);
    in.gain2 = gain_dbi(oant2);
    in.irany2 = get_irany2;
    in.pant2 = get_pant2;
    // Both patterns must be loaded by now, since the inherited directions are taken from their
    // points.
    in.directions = rb_iranykoz == 2 ? spaced_directions(get_irkoz) : inherited_directions(in.pattern1, in.pattern2, get_irany2);
    const composite_result r = compose(in);
    if (r.code == szummakar::outside_pattern1)
        return fail(r.code, QStringLiteral("Helytelen irányköz az I. antennánál"));
    if (r.code == szummakar::outside_pattern2)
        return fail(r.code, QStringLiteral("Helytelen irányköz az II. antennánál"));
    QList<std::pair<double, double>> rows;
    for (const pattern_point& p : r.points)
        rows.append({p.irany, p.csill});
    // The caller's slot and work rows change together or not at all.
    const qint64 previous = caller_.slot_id(slot_hor);
    db::transaction tx(caller_.work());
    caller_.replace_with_rows(slot_hor, rows);
    const qint64 temp = antenna_slots()[slot_hor].temp_id;
    const auto installed = caller_.points(temp);
    // The order of the conditions matters: the commit is attempted only once the rows have been
    // read back and their number matches.
    if (!installed || installed->size() != rows.size() || !tx.commit()) {
        // The work database's words, read before the rollback: the failed read's, or the commit's.
        const QString why = !installed ? installed.error() : installed->size() != rows.size() ? QString() : tx.error();
        tx.rollback();
        caller_.set_slot_id(slot_hor, previous);
        return fail(szummakar::install_failed, QStringLiteral("Nem sikerült az összetett karakterisztika átvétele!")
                                                   + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
    }
    return szummakar::ok;
}

}  // namespace qaltin::station
