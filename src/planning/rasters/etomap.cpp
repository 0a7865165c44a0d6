/*
 * Samples saved radial coverage profiles onto a square grid and writes the grid as an xBase pair.
 * amf_fill_a_mehfile first splits the path list into the rows of `a_mehfile`; make_raszterfiles
 * then goes through these rows, clearing the way for each output before computing it. For one row
 * the calculation's head and data tables are read into memory, and a raster_interpolator places
 * each grid point between two directions and two distances. The raster paths are fixed while the
 * rows are filled, so `emaptype` has to be set before that and kept until the build ends.
 */
#include "planning/rasters/etomap.h"

#include "geodesy/terrain/run_context.h"
#include "planning/coverage/input_para.h"
#include "platform/db/alias_registry.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"
#include "platform/system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <numbers>

namespace qaltin::planning::rasters {

namespace terrain = geodesy::terrain;

namespace {

const db::catalogue& raster_catalogue()
{
    // Loaded at the first call and kept for the rest of the run, so the table references returned
    // further down stay valid.
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/raster.schema"));
    return cat;
}

}  // namespace

void file_missing(const QString& path)
{
    ui::message(path + QStringLiteral(" file nem létezik, tehát nem tudok vele dolgozni!"), ui::msg_stop,
                QStringLiteral("File nyitási probléma"));
}

void cannot_open(const QString& path)
{
    ui::message(QStringLiteral("Megszakítom a feldolgozást, mert nem tudtam megnyitni az alábbi file-t:\r\n") + path,
                ui::msg_info, QStringLiteral("Gond"));
}

namespace {

void too_few(const char* what)
{
    // Too little data is told through the status call, not in a message box as file trouble is.
    ui::status(QString::fromUtf8(what), 0, false, true);
}

// A calculation pair, opened for reading, with the columns the raster reads.
struct calculation_pair {
    std::unique_ptr<dbf::reader> head, data;
    // Column positions, -1 for a column not found. open_calculation hands out a pair only when
    // none of them is negative, so the code using it indexes record values directly.
    int kod = -1, kpnev = -1, kpeovx = -1, kpeovy = -1, okirany = -1, oktav = -1;
    int d_kod = -1, d_tav = -1, d_je = -1, d_ce = -1;
};

// `rsz_open_fbmex`: both files must exist and open, and hold the fields read here.
std::optional<calculation_pair> open_calculation(const QString& meh_path)
{
    // Dropping the last letter turns "x.meh" into "x.me", the data table of the same calculation.
    const QString data_path = meh_path.chopped(1);
    // Both files are looked for before either is opened, so a missing data file is told as missing
    // and not as one that failed to open.
    for (const QString& p : {meh_path, data_path})
        if (!QFileInfo::exists(p)) {
            file_missing(p);
            return std::nullopt;
        }
    calculation_pair c;
    auto head = dbf::reader::open(meh_path);
    if (!head) {
        cannot_open(meh_path);
        return std::nullopt;
    }
    auto data = dbf::reader::open(data_path);
    if (!data) {
        cannot_open(data_path);
        return std::nullopt;
    }
    c.head = std::move(*head);
    c.data = std::move(*data);
    const dbf::layout& h = c.head->layout();
    const dbf::layout& d = c.data->layout();
    c.kod = h.field_index(QStringLiteral("kod"));
    c.kpnev = h.field_index(QStringLiteral("kpnev"));
    c.kpeovx = h.field_index(QStringLiteral("kpeovx"));
    c.kpeovy = h.field_index(QStringLiteral("kpeovy"));
    c.okirany = h.field_index(QStringLiteral("okirany"));
    c.oktav = h.field_index(QStringLiteral("oktav"));
    c.d_kod = d.field_index(QStringLiteral("kod"));
    c.d_tav = d.field_index(QStringLiteral("tav"));
    c.d_je = d.field_index(QStringLiteral("je"));
    c.d_ce = d.field_index(QStringLiteral("ce"));
    // A missing column is treated like a file that cannot be opened, and the message names the
    // table that lacks it.
    for (int i : {c.kod, c.kpnev, c.kpeovx, c.kpeovy, c.okirany, c.oktav})
        if (i < 0) {
            cannot_open(meh_path);
            return std::nullopt;
        }
    for (int i : {c.d_kod, c.d_tav, c.d_je, c.d_ce})
        if (i < 0) {
            cannot_open(data_path);
            return std::nullopt;
        }
    return c;
}

// The live rows of a table, read in order; nullopt (told) when one cannot be read.
std::optional<QList<QVariantList>> live_rows(const dbf::reader& r)
{
    QList<QVariantList> rows;
    for (quint32 i = 0; i < r.record_count(); ++i) {
        auto rec = r.read(i);
        // One unreadable record gives up the whole table: load_tables addresses samples by
        // position, and a gap would shift those behind it.
        if (!rec) {
            cannot_open(r.path());
            return std::nullopt;
        }
        if (!rec->deleted)
            rows.append(rec->values);
    }
    return rows;
}

// `rsz_fill_array_it_tt`: the interpolation tables of an open calculation pair.
std::optional<interpolation_tables> load_tables(const calculation_pair& c, int emaptype)
{
    ui::status(QStringLiteral("Táblázat felolvasása ..."), 0);
    const auto heads = live_rows(*c.head);
    if (!heads)
        return std::nullopt;
    if (heads->size() < 12) {
        too_few("Nagyon-nagyon kevés számítási irányt találtam!");
        return std::nullopt;
    }
    interpolation_tables t;
    t.radius = heads->first()[c.oktav].toDouble();
    // A direction's interval ends where the next one begins, which relies on the head rows being
    // in ascending `okirany`. With 0, 10, ... 350 the last interval runs from 350 to 360.01 and
    // leads back to the first direction.
    for (qsizetype k = 0; k < heads->size(); ++k) {
        t.dir_lo.push_back((*heads)[k][c.okirany].toDouble());
        t.dir_hi.push_back(k + 1 < heads->size() ? (*heads)[k + 1][c.okirany].toDouble() : 360.01);
    }
    const auto data = live_rows(*c.data);
    if (!data)
        return std::nullopt;
    // The leading run of rows with the first `kod` gives the number of samples per direction. From
    // here on the rows are addressed by position alone, so the directions must follow each other
    // in head order with equally many samples.
    const QString first_kod = heads->first()[c.kod].toString();
    qsizetype ns = 0;
    while (ns < data->size() && (*data)[ns][c.d_kod].toString() == first_kod)
        ++ns;
    if (ns < 20) {
        too_few("Nagyon-nagyon kevés szakaszpontot találtam egy-egy irányban!");
        return std::nullopt;
    }
    // 36 directions of 100 samples need 3600 rows; rows beyond that are ignored. The fixed 240
    // equals the two minimums above multiplied, 12 × 20.
    const qsizetype needed = qsizetype(t.directions()) * ns;
    if (data->size() < 240 || data->size() < needed) {
        too_few("Nagyon-nagyon kevés térerősség pontot találtam!");
        return std::nullopt;
    }
    // The distances are taken from the first direction only and serve the others too, so the
    // profiles have to share one step.
    for (qsizetype j = 0; j < ns; ++j) {
        t.dist_lo.push_back((*data)[j][c.d_tav].toDouble());
        t.dist_hi.push_back(j + 1 < ns ? (*data)[j + 1][c.d_tav].toDouble() : t.radius + 1000);
    }
    const int field = emaptype == 1 ? c.d_je : c.d_ce;
    t.values.reserve(size_t(needed + ns));
    for (qsizetype r = 0; r < needed; ++r) {
        // A requested stop ends the load without a message; the caller sees the same nullopt as
        // after a failure.
        if (terrain::megszakitas_set())
            return std::nullopt;
        t.values.push_back((*data)[r][field].toDouble());
    }
    // The copy of the first direction lets at() read row i + 1 for the last direction as well. In
    // the example of 36 × 100 samples this makes 3700 values.
    for (qsizetype j = 0; j < ns; ++j)
        t.values.push_back(t.values[size_t(j)]);
    return t;
}

// The interval of `v` among [lo, hi] pairs, going on from `k`.
size_t find_interval(const std::vector<double>& lo, const std::vector<double>& hi, double v, size_t k)
{
    // The starting index only saves steps; a value below its interval restarts the search from 0.
    // With bounds 0-10, 10-20, 20-360.01, the value 15 coming from index 2 restarts and ends at 1.
    // A value on a shared bound may stay in either neighbour, which interpolates to the same
    // result.
    if (k >= lo.size() || v < lo[k])
        k = 0;
    while (k + 1 < lo.size() && hi[k] < v)
        ++k;
    return k;
}

}  // namespace

QStringList mehfile_entries(const QString& list)
{
    QStringList entries;
    QString rest = list.trimmed();
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf(QStringLiteral("\r\n"));
        const QString entry = (end < 0 ? rest : rest.left(end)).trimmed();
        if (!entry.isEmpty())
            entries.append(entry);
        if (end < 0)
            break;
        // Trimming the remainder also swallows blank lines: "a.meh", an empty line and " b.meh"
        // give two entries. A lone LF does not separate entries.
        rest = rest.mid(end + 2).trimmed();
    }
    return entries;
}

QString raster_header_path(const QString& rszdir, const QString& file_name, int emaptype)
{
    const QString kind = emaptype == 1 ? QStringLiteral("besug") : QStringLiteral("zavar");
    // "abc.meh" becomes "abc_besug.rsh" for kind 1 and "abc_zavar.rsh" otherwise, while "abc.MEH"
    // becomes "abc.MEH.rsh" for either kind.
    if (file_name.endsWith(QStringLiteral(".meh"), Qt::CaseSensitive))
        return rszdir + file_name.chopped(4) + QLatin1Char('_') + kind + QStringLiteral(".rsh");
    return rszdir + file_name + QStringLiteral(".rsh");
}

raster_geometry raster_geometry_of(double x0, double y0, double r, double b)
{
    raster_geometry g;
    // A step of zero or less would break the divisions below; the result is the all-zero geometry,
    // whose n() is 0.
    if (b <= 0)
        return g;
    g.bont = qint64(b);
    // The start corner is the northernmost and westernmost grid point, on multiples of the step.
    // For x0 = 200050, y0 = 650030, r = 1000, b = 100 this gives bfx = 201000, bfy = 649100 and a
    // side of 2000, so n() is 20 and the raster has 441 samples.
    g.bfx = qint64(b * std::floor((x0 + r) / b));
    g.bfy = qint64(b * (std::floor((y0 - r) / b) + 1));
    g.mag = g.szel = qint64(b * std::floor(2 * r / b));
    return g;
}

double azimuth_of(double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return 0;
    // With north passed as the first argument, atan2 yields the angle counted from east,
    // anticlockwise, between -180 and 180.
    const double g = std::atan2(dx, dy) * 180 / std::numbers::pi;
    // Turns that angle into a bearing: north 90 becomes 0, east 0 becomes 90, south -90 becomes
    // 180, and west 180 becomes 450 - 180 = 270.
    return g <= 90 ? 90 - g : 450 - g;
}

int raster_interpolator::at(double dx, double dy)
{
    const double t = std::sqrt(dx * dx + dy * dy);
    // A point exactly on the radius is still interpolated. The corners of the square lie farther
    // out and get -99.
    if (t > t_.radius)
        return -99;
    const double a = azimuth_of(dx, dy);
    i_ = find_interval(t_.dir_lo, t_.dir_hi, a, i_);
    j_ = find_interval(t_.dist_lo, t_.dist_hi, t, j_);
    const size_t last = t_.samples() - 1;
    // Interpolates linearly along one direction's profile. The last sample has no successor in its
    // row, since index j + 1 would already belong to the next direction, so its value is returned
    // as it is.
    const auto along = [&](size_t i) {
        if (j_ == last)
            return t_.e(i, last);
        const double lo = t_.dist_lo[j_], hi = t_.dist_hi[j_];
        return t_.e(i, j_) + (t_.e(i, j_ + 1) - t_.e(i, j_)) * (t - lo) / (hi - lo);
    };
    const double e1 = along(i_), e2 = along(i_ + 1);
    const double lo = t_.dir_lo[i_], hi = t_.dir_hi[i_];
    // Two directions with the same bearing leave an interval of no width, where the first one's
    // value is taken instead of dividing by zero. Otherwise 40 at 10° and 46 at 20° give 41.2 at
    // 12°, stored as 41.
    const double e = hi > lo ? e1 + (e2 - e1) * (a - lo) / (hi - lo) : e1;
    return int(std::lround(e));
}

// The name must be a table of the schema, since the lookup's result is dereferenced directly.
const db::table_def& raster_schema_table(const char* name) { return *raster_catalogue().table(QLatin1String(name)); }
const db::table_def& raster_header_table() { return *raster_catalogue().table(QStringLiteral("rsh")); }
const db::table_def& raster_data_table() { return *raster_catalogue().table(QStringLiteral("rs")); }

QString qupla_etomap::rszdir() const
{
    // raster_header_path joins directory and file name without adding a separator, so the path
    // must end in one.
    QString d = oenv.dir_path(oenv.rszdir);
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

int qupla_etomap::amf_get_mehfiledarabszam() const { return int(mehfile_entries(mehfilelist).size()); }

int qupla_etomap::amf_fill_a_mehfile()
{
    const QStringList entries = mehfile_entries(mehfilelist);
    // Emptied before the list is checked, so an empty list also leaves no rows of an earlier fill
    // behind.
    a_mehfile.clear();
    if (entries.isEmpty()) {
        ui::message(QStringLiteral("Bocsi, de nem adtad meg, hogy melyik számítás eredményét kellene kirajzolnom!!!"),
                    ui::msg_stop, QStringLiteral("Rossz paraméterezés"));
        return 0;
    }
    const QString rsz = rszdir();
    for (const QString& e : entries) {
        mehfile_row row;
        const QFileInfo fi(e);
        row.meh_path = e;
        row.meh_dir = fi.path() + QLatin1Char('/');
        row.meh_name = fi.fileName();
        row.rsh_path = raster_header_path(rsz, row.meh_name, emaptype);
        // A file that is missing, empty or unreadable still gets its row, with the default station
        // name and zero coordinates, and nothing is told here. The message comes when its raster
        // is built.
        if (fi.exists())
            if (auto head = dbf::reader::open(e); head && (*head)->record_count() > 0)
                if (auto first = (*head)->read(0)) {
                    const dbf::layout& l = (*head)->layout();
                    const int n = l.field_index(QStringLiteral("kpnev")), x = l.field_index(QStringLiteral("kpeovx")),
                              y = l.field_index(QStringLiteral("kpeovy"));
                    if (n >= 0 && x >= 0 && y >= 0) {
                        row.station = first->values[n].toString();
                        row.eovx = first->values[x].toDouble();
                        row.eovy = first->values[y].toDouble();
                    }
                }
        a_mehfile.append(row);
    }
    return size_a_mehfile();
}

bool qupla_etomap::make_raszterfiles()
{
    for (int k = 1; k <= size_a_mehfile(); ++k) {
        const QString rsh = a_mehfile[k - 1].rsh_path;
        // An existing header decides: option 2 keeps the raster, option 1 asks and keeps it unless
        // the answer is yes, and other values rebuild without asking.
        if (QFileInfo::exists(rsh)) {
            if (recalculoption == 2)
                continue;
            // The question replaces a raster there already: "Nem" is preselected.
            if (recalculoption == 1
                && ui::message(QStringLiteral("Már létező raszter file-t találtam!\r\nÚjra számítsam a jelenlegi beállításokkal?"),
                               ui::msg_question_no, QStringLiteral("Mit is tegyek?"))
                       != ui::id_yes)
                continue;
        }
        // The order matters: the first call checks the target and removes the old header, the
        // second computes and writes. The first failure ends the run, leaving the rasters finished
        // so far in place.
        if (!rsz_create_rsx_dbf(rsh) || !rsz_fill_raszterfile(k))
            return false;
    }
    return true;
}

QString raster_alias(const QString& header_path)
{
    const QString name = QFileInfo(header_path).fileName();
    // The lower limit of 0 matters for names shorter than four characters, because QString::left
    // returns the whole string for a negative length.
    return name.left(std::max<qsizetype>(0, name.size() - 4));
}

bool qupla_etomap::rsz_create_rsx_dbf(const QString& header_path)
{
    if (!shell::check_modify_right(worker))
        return false;
    // The new pair opens under its stem: a table open under that name would be another one.
    if (db::alias_registry::instance().is_open(raster_alias(header_path))) {
        ui::message(QStringLiteral("Jelenleg a(z) ") + header_path
                        + QStringLiteral(" nevű raszter file-t nem lehet létrehozni,\r\nmert az ugyanilyen nevű munkaterület "
                                         "foglalt. Fejezd be az egyéb feladatokat és utána folytasd ezt!"),
                    ui::msg_info, QStringLiteral("Bocsi, de ..."));
        return false;
    }
    const auto not_made = [&](const QString& why) {
        ui::message(QStringLiteral("Nem tudtam létrehozni a(z) ") + header_path + QStringLiteral(" file-t!\r\n") + why,
                    ui::msg_stop, QStringLiteral("Gond"));
        return false;
    };
    // The data file's path is the header path less one character, so at least one must remain.
    if (header_path.size() < 2)
        return not_made(QStringLiteral("A raszter file neve nincs megadva."));
    if (const QDir dir = QFileInfo(header_path).dir(); !dir.exists())
        return not_made(QStringLiteral("A(z) %1 könyvtár nem létezik.").arg(QDir::toNativeSeparators(dir.path())));
    // The header goes first: without it the pair counts as missing until rebuilt whole.
    if (QFileInfo::exists(header_path)) {
        // errno is cleared before the removal and copied right after it, because building the
        // message may change it.
        errno = 0;
        if (!QFile::remove(header_path)) {
            const int error = errno;
            return not_made(QStringLiteral("A régi file nem törölhető: ") + platform::system_error_text(error));
        }
    }
    // No file has been created at this point; true only means that rsz_fill_raszterfile may write.
    // An old data file is still there, and only the header is gone.
    return true;
}

bool qupla_etomap::rsz_fill_raszterfile(int row)
{
    // A stop requested during an earlier raster must not end this one at its first check.
    terrain::clear_megszakitas();
    if (row < 1 || row > size_a_mehfile() || !shell::check_modify_right(worker))
        return false;
    // load_tables and raster_header_path take whatever is not 1 as the second kind, so other
    // values have to be turned away here.
    if (emaptype != 1 && emaptype != 2) {
        ui::message(QStringLiteral("Nem tudom meghatározni a kijelezni kívánt térerősség jellegét!"), ui::msg_stop,
                    QStringLiteral("Paraméter gond?"));
        return false;
    }
    mehfile_row& m = a_mehfile[row - 1];
    auto calc = open_calculation(m.meh_path);
    if (!calc)
        return false;
    // A table without records is turned into a failed read, so both cases end in the same message.
    auto first = calc->head->record_count() > 0 ? calc->head->read(0) : result<dbf::record>::failure(QString());
    if (!first) {
        cannot_open(m.meh_path);
        return false;
    }
    const double x0 = first->values[calc->kpeovx].toDouble(), y0 = first->values[calc->kpeovy].toDouble();
    const double r = first->values[calc->oktav].toDouble();
    const raster_geometry g = raster_geometry_of(x0, y0, r, map_raszterfelbontas);
    // The row is updated from the file before the tables are loaded, so these values stay in
    // `a_mehfile` even when the build fails later.
    m.station = first->values[calc->kpnev].toString();
    m.eovx = x0;
    m.eovy = y0;
    m.col8 = m.col9 = 0;
    const auto tables = load_tables(*calc, emaptype);
    if (!tables)
        return false;

    const QString data_path = m.rsh_path.chopped(1);
    // Keeps the raster's alias taken until the function returns, while both files are being
    // written.
    const db::alias_guard held(raster_alias(m.rsh_path));
    const auto not_saved = [](const QString& why) {
        ui::message(QStringLiteral("Sikertelen mentési kísérlet raszh munkaterületen! Kilépek.\r\n") + why, ui::msg_info,
                    QStringLiteral("Gond"));
        return false;
    };
    auto data = dbf::writer::create(data_path, raster_data_table());
    if (!data) {
        ui::message(QStringLiteral("Nem tudtam létrehozni a(z) ") + data_path + QStringLiteral(" file-t!\r\n") + data.error(),
                    ui::msg_stop, QStringLiteral("Gond"));
        return false;
    }
    ui::status(QStringLiteral("Elkezdtem a raszter kiszámítását, csepp türelem ..."), 0);
    // Holds a reference to the tables, so `tables` must outlive it; its search positions carry
    // over from one grid point to the next.
    raster_interpolator values(*tables);
    const qint64 n = g.n(), b = g.bont;
    // Rows run from north to south and, within a row, points from west to east, both ends
    // included. The position of a record is therefore its only coordinate: with n = 20, row 2 and
    // column 3 are record 2 × 21 + 3 = 45, counted from 0.
    for (qint64 rr = 0; rr <= n; ++rr) {
        if (terrain::megszakitas_set())
            return false;  // the data file is dropped unwritten; no header was made
        const qint64 x = g.bfx - rr * b;
        for (qint64 c = 0; c <= n; ++c) {
            const qint64 y = g.bfy + c * b;
            if (auto a = (*data)->append({qlonglong(values.at(double(x) - x0, double(y) - y0))}); !a) {
                ui::message(QStringLiteral("A(z) %1 raszter file-ba nem írható: %2").arg(data_path, a.error()),
                            ui::msg_info, QStringLiteral("Gond"));
                return false;
            }
        }
        ui::status(QStringLiteral("X magasság: ") + QString::number(g.bfx - x), 0);
    }
    // The data must be committed before the header is written below, since an existing header
    // marks the pair as complete.
    if (auto c = (*data)->commit(); !c) {
        ui::message(QStringLiteral("A(z) %1 raszter file-ba nem írható: %2").arg(data_path, c.error()), ui::msg_info,
                    QStringLiteral("Gond"));
        return false;
    }
    // The values are positional and must follow the column order of the `rsh` table. The casts cut
    // off fractions, so a station at 650030.7 is stored as 650030, while the samples were computed
    // from the exact position.
    const QVariantList header{m.station.left(30), qlonglong(x0), qlonglong(y0), g.bfx, g.bfy, g.szel, g.mag, g.bont,
                              qlonglong(map_meretarany), qlonglong(gdu), qlonglong(emaptype)};
    if (const outcome written = dbf::write_table(m.rsh_path, raster_header_table(), {header}); !written)
        return not_saved(written.error());
    ui::clear_status();
    return true;
}

}  // namespace qaltin::planning::rasters
