/*
 * Merges the rasters of several stations into one summary grid that keeps the strongest value at a
 * place, and works out from it the area and the population above a limit. eps_maincalcul is the
 * way in: NEW and ADD read the rasters, merge them one by one and write the summary to disk, and
 * STAT reads it back and counts. The files in the raster directory are the state shared between
 * calls, so a summary has to be written before STAT or the population methods can answer. Grids
 * run row by row from the north-west corner, southwards from bfx and eastwards from bfy. New
 * summary files are completed under names of their own before they replace the old ones.
 */
#include "planning/rasters/summary.h"

#include "geodesy/terrain/run_context.h"
#include "maps/layers/settlements.h"
#include "planning/rasters/etomap.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/file_sync.h"
#include "platform/message.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qaltin::planning::rasters {

namespace terrain = geodesy::terrain;

// Gives the sample nearest to the point, with the edges of the rectangle counted as inside. With
// bfx = 200000 and a step of 100, x = 199960 falls to row 0 and x = 199940 to row 1.
std::optional<int> raster_grid::at(double x, double y) const
{
    if (empty() || x > bfx || x < bfx - mag || y < bfy || y > bfy + szel)
        return std::nullopt;
    const qint64 r = std::llround((bfx - x) / bont), c = std::llround((y - bfy) / bont);
    const qint64 k = r * columns() + c;
    // Rounding to the nearest sample can step past the stored ones at the edge, so the index is
    // tested as well as the coordinates.
    if (k < 0 || k >= qint64(values.size()))
        return std::nullopt;
    return values[size_t(k)];
}

// Shared edges count as contained, so a raster with the very same rectangle is merged in place,
// without building a new grid.
bool raster_grid::contains(const raster_grid& inner) const
{
    return bfx >= inner.bfx && bfy <= inner.bfy && bfx - mag <= inner.bfx - inner.mag
           && bfy + szel >= inner.bfy + inner.szel;
}

// Returns true when the rectangle was built anew as a union, which tells eps_maincalcul to work
// out the centre again. The cell size of the first raster stays that of the summary, whatever step
// the later ones have.
bool merge_raster(raster_grid& summary, const raster_grid& raster)
{
    if (summary.empty()) {
        summary = raster;
        return false;
    }
    const qint64 b = summary.bont;
    if (summary.contains(raster)) {
        // Walks the summary's cells and asks the raster for its nearest sample, so a raster with
        // another step can be merged too. Cells outside the raster give nullopt and keep their
        // value.
        for (qint64 r = 0; r < summary.rows(); ++r)
            for (qint64 c = 0; c < summary.columns(); ++c)
                if (auto v = raster.at(double(summary.bfx - r * b), double(summary.bfy + c * b))) {
                    int& s = summary.values[size_t(r * summary.columns() + c)];
                    s = std::max(s, *v);
                }
        return false;
    }
    raster_grid u;
    u.bont = b;
    u.bfx = std::max(summary.bfx, raster.bfx);
    u.bfy = std::min(summary.bfy, raster.bfy);
    const qint64 south = std::min(summary.bfx - summary.mag, raster.bfx - raster.mag);
    const qint64 east = std::max(summary.bfy + summary.szel, raster.bfy + raster.szel);
    // Rounded up to whole cells so that the union does not cut off an edge: with a step of 100 a
    // height of 10050 becomes 10100. The division is done in double, since a whole-number one
    // would drop the remainder before ceil sees it.
    u.mag = b * qint64(std::ceil(double(u.bfx - south) / double(b)));
    u.szel = b * qint64(std::ceil(double(east - u.bfy) / double(b)));
    // -99 marks a cell that neither grid covers. It lies below the -90 of count_coverage, so the
    // gaps between the rasters do not count as examined.
    u.values.assign(size_t(u.rows() * u.columns()), -99);
    for (qint64 r = 0; r < u.rows(); ++r)
        for (qint64 c = 0; c < u.columns(); ++c) {
            const double x = double(u.bfx - r * b), y = double(u.bfy + c * b);
            int& v = u.values[size_t(r * u.columns() + c)];
            // The cast gives both entries the same pointer type, without which the list's type
            // could not be deduced.
            for (const raster_grid* g : {static_cast<const raster_grid*>(&summary), &raster})
                if (auto w = g->at(x, y))
                    v = std::max(v, *w);
        }
    // The summary is still read in the loops above, so it may be replaced only here.
    summary = std::move(u);
    return true;
}

// Counts cells, not area. The limit itself counts as served: the values -99, 40 and 62 with a
// limit of 62 give one served and two examined.
coverage_counts count_coverage(const raster_grid& summary, double limit)
{
    coverage_counts c;
    for (int v : summary.values) {
        c.served += v >= limit ? 1 : 0;
        c.examined += v > -90 ? 1 : 0;
    }
    return c;
}

namespace {

// The settlements with a postcode whose point lies within the summary widened by 100 m.
std::vector<const settlement*> candidates(const raster_grid& s, const std::vector<settlement>& cities)
{
    // The pointers lead into the caller's vector, which has to stay alive and unchanged while they
    // are used.
    std::vector<const settlement*> out;
    for (const settlement& c : cities)
        if (!c.postcode.trimmed().isEmpty() && c.ex <= s.bfx + 100 && c.ex >= s.bfx - s.mag - 100
            && c.ey >= s.bfy - 100 && c.ey <= s.bfy + s.szel + 100)
            out.push_back(&c);
    return out;
}

}  // namespace

// Looks up one cell for each settlement and takes it when the value is at least the limit. The
// cell is the one whose north-west sample precedes the point, not the nearest sample as in
// raster_grid::at.
std::vector<settlement> served_settlements(const raster_grid& summary, const std::vector<settlement>& cities,
                                           double limit)
{
    std::vector<settlement> out;
    if (summary.empty())
        return out;
    const qint64 b = summary.bont;
    for (const settlement* c : candidates(summary, cities)) {
        // The candidates reach 100 m beyond the grid. To the north or west the index parts would
        // turn negative, and to the east the column would run over into the next row, so those are
        // dropped here; the south is caught by the index test below.
        if (c->ex > summary.bfx || c->ey < summary.bfy || c->ey > summary.bfy + summary.szel)
            continue;
        // Rounded down: with a step of 100 a point 170 m south of bfx and 230 m east of bfy falls
        // to row 1, column 2.
        const qint64 r = qint64(std::floor((summary.bfx - c->ex) / b)), col = qint64(std::floor((c->ey - summary.bfy) / b));
        const qint64 k = r * summary.columns() + col;
        if (k >= qint64(summary.values.size()))
            continue;
        if (summary.values[size_t(k)] >= limit)
            out.push_back(*c);
    }
    return out;
}

// Works the other way round from served_settlements: it walks the cells above the limit and looks
// for a settlement near each. Here the value must exceed the limit, so a cell exactly at it does
// not serve.
std::vector<settlement> served_settlements_by_cell(const raster_grid& summary, const std::vector<settlement>& cities,
                                                   double limit)
{
    std::vector<settlement> out;
    if (summary.empty())
        return out;
    const std::vector<const settlement*> near = candidates(summary, cities);
    std::vector<bool> counted(near.size(), false);
    // Half a cell and one metre more: a step of 100 gives 51 m, so a point on the border of two
    // cells is within reach of both.
    const double b = double(summary.bont), reach = b / 2 + 1;
    for (qint64 k = 0; k < qint64(summary.values.size()); ++k) {
        if (summary.values[size_t(k)] <= limit)
            continue;
        // The row comes from a whole-number division made before the conversion to double, the
        // column from the remainder.
        const double x = double(summary.bfx) - double(k / summary.columns()) * b;
        const double y = double(summary.bfy) + double(k % summary.columns()) * b;
        for (size_t i = 0; i < near.size(); ++i)
            if (std::fabs(near[i]->ex - x) <= reach && std::fabs(near[i]->ey - y) <= reach) {
                // Neighbouring cells can reach the same settlement, so the flag keeps its people
                // from being added twice.
                if (!counted[i]) {
                    counted[i] = true;
                    out.push_back(*near[i]);
                }
                break;
            }
    }
    return out;
}

// Expects the counts already turned into square metres; eps_maincalcul multiplies them by the
// cell's area first. The corners named are the north-west and the south-east one.
QString statistics_text(const raster_grid& s, const coverage_counts& area_m2, double limit, qint64 population)
{
    // Two decimals of a square kilometre: a rectangle of 20000 by 20000 m reads 400.00.
    const auto km2 = [](double m2) { return QString::number(m2 / 1e6, 'f', 2); };
    const QString gap = QStringLiteral("\r\n\n");
    return QStringLiteral("A vizsgált [%1,%2] / [%3,%4] sarokponttal definiált,")
               .arg(s.bfx)
               .arg(s.bfy)
               .arg(s.bfx - s.mag)
               .arg(s.bfy + s.szel)
           + QStringLiteral("\r\n") + km2(double(s.mag) * double(s.szel)) + QStringLiteral(" [km2] területű négyszögben")
           + gap + km2(double(area_m2.examined)) + QStringLiteral(" [km2] vizsgált területen") + gap
           + QString::number(limit, 'f', 2) + QStringLiteral(" [dBuV/m]-nél nagyobb térerősség") + gap
           + km2(double(area_m2.served)) + QStringLiteral(" [km2] területen várható.") + gap
           + QString::number(population) + QStringLiteral(" fő lakik a határértéknél nagyobb térerővel bíró területen.");
}

namespace {

const db::table_def& table(const char* name) { return raster_schema_table(name); }

// The header of a raster or a summary, beside its grid.
struct grid_file {
    raster_grid grid;
    qint64 kpx = 0, kpy = 0, marany = 0, etip = 0;
    double pgdu = 0;
    // The paths of the merged rasters, each ended by a line break.
    QString filenevek;
};

// A header (first row) and its data table; nullopt (told as a pair that cannot be used)
// when either is missing, unreadable, or the data do not fill the header's rectangle.
std::optional<grid_file> read_grid(const QString& header, const QString& data)
{
    // Both files are looked for before either is opened, so the message can name the one that is
    // missing.
    for (const QString& p : {header, data})
        if (!QFileInfo::exists(p)) {
            file_missing(p);
            return std::nullopt;
        }
    auto h = dbf::reader::open(header);
    if (!h || (*h)->record_count() < 1) {
        cannot_open(header);
        return std::nullopt;
    }
    auto row = (*h)->read(0);
    if (!row) {
        cannot_open(header);
        return std::nullopt;
    }
    const dbf::layout& l = (*h)->layout();
    // A column the table lacks gives an invalid QVariant, which converts to zero or an empty text.
    // A header without some columns can therefore still be read, but one without bont is turned
    // down below.
    const auto value = [&](const char* name) {
        const int i = l.field_index(QLatin1String(name));
        return i < 0 ? QVariant() : row->values[i];
    };
    grid_file g;
    g.grid.bfx = value("bfx").toLongLong();
    g.grid.bfy = value("bfy").toLongLong();
    g.grid.szel = value("szel").toLongLong();
    g.grid.mag = value("mag").toLongLong();
    g.grid.bont = value("bont").toLongLong();
    g.kpx = value("kpx").toLongLong();
    g.kpy = value("kpy").toLongLong();
    g.marany = value("marany").toLongLong();
    g.etip = value("etip").toLongLong();
    g.pgdu = value("pgdu").toDouble();
    g.filenevek = value("filenevek").toString();
    auto d = dbf::reader::open(data);
    // The step is tested before rows() and columns() are asked. The message names the file at
    // fault: the data when it did not open, otherwise the header.
    if (!d || g.grid.bont <= 0) {
        cannot_open(d ? header : data);
        return std::nullopt;
    }
    const qint64 needed = g.grid.rows() * g.grid.columns();
    // merge_raster and the counting index the samples by row and column on the strength of this
    // match, partly without a test of their own.
    if (qint64((*d)->record_count()) != needed) {
        cannot_open(data);
        return std::nullopt;
    }
    g.grid.values.reserve(size_t(needed));
    for (quint32 i = 0; i < (*d)->record_count(); ++i) {
        auto v = (*d)->value(i, 0);
        if (!v) {
            cannot_open(data);
            return std::nullopt;
        }
        g.grid.values.push_back(int(v->toLongLong()));
    }
    return g;
}

// The name is appended directly, so rszdir() has to end with a separator.
QString summary_header(const qupla_etomap& e) { return e.rszdir() + QStringLiteral("sumrszh.dbf"); }
QString summary_data(const qupla_etomap& e) { return e.rszdir() + QStringLiteral("sumrsz.dbf"); }
QString summary_cities(const qupla_etomap& e) { return e.rszdir() + QStringLiteral("sumrsz_city.dbf"); }

// A summary file while a new summary is written: the new one under a name of its own, the
// old one moved aside while the new ones take their names.
platform::replaced_file summary_file_of(const QString& target)
{
    // Works on a three-letter extension with its dot: sumrsz.dbf gives sumrsz_uj.dbf for the new
    // file and sumrsz_regi.dbf for the old one.
    const QString base = target.chopped(4);  // ".dbf" / ".fpt"
    const QString ext = target.right(4);
    return {target, base + QStringLiteral("_uj") + ext, base + QStringLiteral("_regi") + ext};
}

// The three files of the summary: samples, header and the header's memo.
QList<platform::replaced_file> summary_files(const qupla_etomap& e)
{
    // write_summary takes the first entry as the samples and the second as the header, so the
    // order is fixed. The memo bears the header's name with another extension: sumrszh.dbf goes
    // with sumrszh.fpt.
    return {summary_file_of(summary_data(e)), summary_file_of(summary_header(e)),
            summary_file_of(summary_header(e).chopped(3) + QStringLiteral("fpt"))};
}

// What a replacement cut off (a killed program) left: while one of the old files stands aside
// with its own name empty, the old summary comes back whole (one that cannot take its name
// back is told missing by the summary's read); the new files left over go.
void settle_summary(const qupla_etomap& e)
{
    platform::settle_replaced_files(summary_files(e));
}

// Writes the summary, its samples and its header, beside the old one, and puts it in the
// place of the old one only when both are whole: a failure leaves the old summary as it
// was. 0, or −10 / −11 when the header / the samples could not be written.
int write_summary(const qupla_etomap& e, const grid_file& g)
{
    const QList<platform::replaced_file> files = summary_files(e);
    const platform::replaced_file& data = files[0];
    const platform::replaced_file& head = files[1];
    // The common way out of a failure: removes the new files, finished or not, tells the reason
    // and hands the code back. The last argument turns false when the replacement could not put
    // the old files back, so the message does not claim that they stayed.
    const auto failed = [&](const QString& path, const QString& why, int code, bool old_one_stayed = true) {
        for (const platform::replaced_file& f : files)
            QFile::remove(f.fresh);
        ui::message((old_one_stayed ? QStringLiteral("A(z) %1 összegző file-t nem tudtam kiírni, az előző maradt: %2")
                                    : QStringLiteral("A(z) %1 összegző file-t nem tudtam kiírni: %2"))
                        .arg(path, why),
                    ui::msg_warning, QStringLiteral("Gond"));
        return code;
    };
    {
        // The block ends the writer's life before the files change their names.
        auto w = dbf::writer::create(data.fresh, table("sumrsz"));
        if (!w)
            return failed(data.target, w.error(), -11);
        // Written in the grid's own row order, which is the order read_grid relies on.
        for (int v : g.grid.values)
            if (auto a = (*w)->append({qlonglong(v)}); !a)
                return failed(data.target, a.error(), -11);
        // Asked before the commit, so a stop during the long writing still leaves the old summary
        // in place.
        if (terrain::megszakitas_set())
            return failed(data.target, QStringLiteral("a számítás megszakítva."), -11);
        if (auto c = (*w)->commit(); !c)
            return failed(data.target, c.error(), -11);
    }
    QList<QVariantList> rows;
    // With no raster merged the header is written without a row. read_grid turns such a summary
    // down, so a later ADD or STAT ends with -5.
    if (!g.grid.empty()) {
        // The values have to follow the columns of sumrszh: these ten, then 6 * 3 = 18 zeros, then
        // the two texts, 30 in all.
        QVariantList h{g.kpx, g.kpy, g.grid.bfx, g.grid.bfy, g.grid.szel, g.grid.mag, g.grid.bont, g.marany, g.pgdu, g.etip};
        for (int k = 0; k < 6; ++k)
            h << 0 << 0 << 0;
        h << QStringLiteral("Összegzett területre számított statisztikai adatok.") << g.filenevek;
        rows.append(h);
    }
    if (auto c = dbf::write_table(head.fresh, table("sumrszh"), rows); !c)
        return failed(head.target, c.error(), -10);
    // The new files take the old ones' places all together or not at all.
    if (const platform::replace_result r = platform::replace_files(files); !r.why.isEmpty())
        return failed(head.target, r.why, -10, r.old_ones_back);
    return 0;
}

}  // namespace

// The operation is taken without regard to case or outer spaces. NEW and ADD give 0 when done,
// STAT the served area in square metres, or 0 if there is none; negative values are failures.
qint64 qupla_etomap::eps_maincalcul(const QString& operation, double limit)
{
    // Clears a stop left from an earlier run, which would otherwise end this one at its first
    // test.
    terrain::clear_megszakitas();
    const QString op = operation.trimmed().toUpper();
    if (op.isEmpty()) {
        ui::status(QStringLiteral("Nincs hívási paraméter megadva!"));
        return -1;
    }
    if (op == QStringLiteral("NEW") || op == QStringLiteral("ADD") || op == QStringLiteral("STAT")) {
        if (!shell::check_modify_right(worker))
            return -13;
        // Comes after the check of rights, because it may rename and remove files, and before the
        // tests for existence, because it may bring the old summary back under its name.
        settle_summary(*this);
    }
    if (op == QStringLiteral("NEW") || op == QStringLiteral("ADD")) {
        grid_file sum;
        const bool fresh = op == QStringLiteral("NEW");
        // "NEW" starts from an empty summary; the old one stays until the new one is whole.
        if (!fresh) {
            if (!QFileInfo::exists(summary_header(*this)) || !QFileInfo::exists(summary_data(*this))) {
                ui::message(QStringLiteral("Nem található SUMRSZH vagy SUMRSZ állomány!"), ui::msg_warning,
                            QStringLiteral("File megnyitási hiba"));
                return -5;
            }
            auto old = read_grid(summary_header(*this), summary_data(*this));
            if (!old)
                return -5;
            sum = std::move(*old);
        }
        bool merged = false;
        for (const mehfile_row& m : a_mehfile) {
            if (terrain::megszakitas_set())
                return fresh ? -11 : 0;  // nothing of this run is written: the summary stays as it was
            auto r = read_grid(m.rsh_path, m.rsh_path.chopped(1));
            // read_grid has already told the trouble; one bad raster does not hold up the others.
            if (!r)
                continue;
            ui::status(QStringLiteral("Feldolgozás alatt: ") + m.rsh_path, 0);
            // Has to be asked before merge_raster, which fills the empty grid. These header values
            // come from the first raster, and later ones do not change them.
            const bool first = sum.grid.empty();
            if (first) {
                sum.marany = r->marany;
                sum.pgdu = r->pgdu;
                sum.etip = r->etip;
            }
            if (merge_raster(sum.grid, r->grid)) {
                // The middle of the new rectangle: bfx is the north edge, so half the height is
                // subtracted, and bfy the west edge, so half the width is added. A bfx of 250000
                // with a mag of 40000 gives 230000.
                sum.kpx = sum.grid.bfx - sum.grid.mag / 2;
                sum.kpy = sum.grid.bfy + sum.grid.szel / 2;
            }
            sum.filenevek += m.rsh_path + QStringLiteral("\r\n");
            merged = true;
        }
        ui::clear_status();
        // An ADD that found no usable raster leaves the files alone, while NEW writes even an
        // empty summary.
        if (fresh || merged) {
            // NEW passes on whether the header or the samples failed; ADD answers -5 for both.
            if (const int written = write_summary(*this, sum); written != 0)
                return fresh ? written : -5;
        }
        if (fresh) {
            // The settlements of the old summary's last count go with it.
            for (const char* f : {"sumrsz_city.dbf", "sumrsz_city.cdx"})
                if (QFileInfo::exists(rszdir() + QLatin1String(f)) && !QFile::remove(rszdir() + QLatin1String(f))) {
                    ui::message(QStringLiteral("Nem tudtam létrehozni a(z) ") + rszdir() + QLatin1String(f)
                                    + QStringLiteral(" file-t!"),
                                ui::msg_stop, QStringLiteral("Gond"));
                    return -12;
                }
            // Leaves an empty table behind, so the list of settlements matches a summary not yet
            // counted.
            if (!dbf::write_table(summary_cities(*this), table("sumrsz_city"), {}))
                return -12;
        }
        return 0;
    }
    if (op == QStringLiteral("STAT")) {
        // A limit of zero or less counts as not given.
        if (limit <= 0) {
            ui::message(QStringLiteral("Nincs megadva a térerősség határ!!!"), ui::msg_warning,
                        QStringLiteral("Művelet hiba"));
            return -4;
        }
        if (!QFileInfo::exists(summary_header(*this)) || !QFileInfo::exists(summary_data(*this)))
            return -5;
        auto sum = read_grid(summary_header(*this), summary_data(*this));
        if (!sum)
            return -5;
        ui::status(QStringLiteral("Összevont terület vizsgálata..."), 0);
        coverage_counts c = count_coverage(sum->grid, limit);
        // Called before the served area is tested, so sumrsz_city is written anew even when no
        // cell reaches the limit.
        const qint64 people = eps_get_ellatottfo_v2(limit);
        ui::clear_status();
        if (c.served <= 0)
            return 0;
        // A sample stands for a square of one step a side: with a step of 100 that is 10000 m2, so
        // 2500 served cells make 25000000 m2, or 25 km2.
        const qint64 cell = sum->grid.bont * sum->grid.bont;
        c.served *= cell;
        c.examined *= cell;
        ui::bell();
        ui::message(statistics_text(sum->grid, c, limit, people), ui::msg_info, QStringLiteral("Statisztikai eredmények"));
        return c.served;
    }
    ui::message(operation + QStringLiteral(" műveletre még nem oktatott ki a Gazdám!!!"), ui::msg_warning,
                QStringLiteral("Művelet hiba"));
    return 0;
}

// The two differ in how a settlement is matched to the grid: this one looks up the settlement's
// cell and accepts the limit itself, the other searches round the cells above the limit.
qint64 qupla_etomap::eps_get_ellatottfo_v2(double limit) { return population(limit, false); }
qint64 qupla_etomap::eps_get_ellatottfo(double limit) { return population(limit, true); }

// Besides returning the number of people it replaces the summary's settlement table with those
// found, so the table shows the latest call's limit and method. Failures give -1.
qint64 qupla_etomap::population(double limit, bool by_cell)
{
    if (!shell::check_modify_right(worker))
        return -1;
    auto sum = read_grid(summary_header(*this), summary_data(*this));
    if (!sum)
        return -1;
    // The settlements where the map keeps them (an earlier system's city.dbf is taken over
    // into them first).
    result<QList<QVariantMap>> rows_read = maps::layers::read_settlements(oenv.dir_path(oenv.mapdir));
    if (!rows_read) {
        ui::status(rows_read.error(), 2000);
        ui::message(QStringLiteral("Siketelen lakossági infó nyitás!"), ui::mb_icon_question + ui::mb_ok,
                    QStringLiteral("Gond"));
        return -1;
    }
    std::vector<settlement> cities;
    cities.reserve(size_t(rows_read->size()));
    // The values fill the settlement's members by position, so their order has to follow its
    // declaration. The postcode is not trimmed here; candidates() trims it when it looks for blank
    // ones.
    for (const QVariantMap& r : *rows_read)
        cities.push_back({r.value(QStringLiteral("city_id")).toLongLong(), r.value(QStringLiteral("city_irsz")).toString(),
                          r.value(QStringLiteral("city_nev")).toString().trimmed(),
                          r.value(QStringLiteral("city_fo")).toLongLong(), r.value(QStringLiteral("city_ex")).toDouble(),
                          r.value(QStringLiteral("city_ey")).toDouble()});
    const std::vector<settlement> served = by_cell ? served_settlements_by_cell(sum->grid, cities, limit)
                                                   : served_settlements(sum->grid, cities, limit);
    qint64 people = 0;
    QList<QVariantList> rows;
    for (const settlement& s : served) {
        people += s.population;
        // The texts are cut to 10 and 50 characters for the table; the settlement itself keeps its
        // full name for the status line.
        rows.append({s.id, s.postcode.left(10), s.name.left(50), s.population});
        ui::status(QStringLiteral("Lakosság számítás ...\r\n") + s.name + QStringLiteral(" település hozzáadva."), 0);
    }
    // A table that cannot be written makes the whole call fail, although the sum is already known,
    // so a returned number goes with a written list.
    if (auto w = dbf::write_table(summary_cities(*this), table("sumrsz_city"), rows); !w) {
        ui::message(QStringLiteral("A(z) %1 file-t nem tudtam kiírni: %2").arg(summary_cities(*this), w.error()),
                    ui::msg_warning, QStringLiteral("Gond"));
        return -1;
    }
    return people;
}

}  // namespace qaltin::planning::rasters
