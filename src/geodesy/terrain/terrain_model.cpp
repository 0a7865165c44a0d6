/*
 * Turns map points into land cover, height and in-country flag by finding the tile of each point
 * and decoding one node of its files. open() chooses the storage form, resolves the index columns
 * and opens the start tile; read() then moves from tile to tile through enter_tile() and hands the
 * point to read_table() or read_raw(). The shared state holds the index, the current tile's row
 * and a short list of open tiles. read() needs a successful open() first, and read_all() takes a
 * shortcut through mapped raw files but falls back on read() for everything else.
 */
#include "geodesy/terrain/terrain_model.h"

#include "geodesy/terrain/run_context.h"
#include "platform/dbf/files.h"
#include "platform/dbf/mapped_file.h"
#include "platform/dbf/reader.h"
#include "platform/message.h"

#include <QDir>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace qaltin::geodesy::terrain {

namespace msg {
QString dtm_missing() { return QStringLiteral("!Hiba! Hiányos a DTM adatbázis!"); }
QString start_table_missing() { return QStringLiteral("!Hiba! Hiányos a terepadatbázis, vagy rossz az elérési útvonal!"); }
QString start_hdd_missing() { return QStringLiteral("!Hiba! Híányos a terepadatbázis, vagy rossz az elérési útvonal!"); }
QString files_not_opened() { return QStringLiteral("!Hiba! Nem tudtam alacsony szinten megnyitni *.hdd, *.fed  file-t!"); }
QString tile_table_missing() { return QStringLiteral("!Hiba! Hiányos a terepadatbázis!"); }
QString tile_raw_missing() { return QStringLiteral("!Hiba! Hiányos a terepadatbázis, vagy rossz az elérési útvonal!"); }
}  // namespace msg

namespace {

const QString table_index = QStringLiteral("dtmh.dbf");
const QString raw_index = QStringLiteral("dtmh_qor.dbf");
const QString raw_marker = QStringLiteral("u0605.hdd");

// The file of a tile in the terrain directory's listing; empty when it is missing. A name
// from the index that would reach outside the directory counts as missing.
QString tile_file(const dbf::directory_names& dir, const QString& base, const char* suffix)
{
    if (base.isEmpty() || base.contains(u'/') || base.contains(u'\\') || base.contains(QStringLiteral("..")))
        return QString();
    return dir.find(base + QLatin1String(suffix));
}

// Tiles that stay open after the model leaves them: a fan of profiles round a station keeps
// returning to the same few tiles, and a profile along a tile edge crosses it back and forth.
constexpr size_t kept_tiles = 4;

// A stored value as a whole number; a value beyond any integer is no value at all.
std::optional<qint64> whole_number(double d)
{
    // 9.2e18 lies just below 2^63, so the cast underneath cannot overflow; NaN and the infinities
    // fail the first test. The cast drops the fraction: 12.9 gives 12.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(d);
}

// A whole number in the text of a numeric field ("  196728", " 12.0"); blank reads as 0.
std::optional<qint64> parse_number_field(QByteArrayView bytes)
{
    const char* b = bytes.data();
    const char* e = b + bytes.size();
    while (b < e && *b == ' ')
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\0'))
        --e;
    if (b == e)
        return 0;
    qint64 v = 0;
    // The integer parse goes first because it keeps every digit exact, where a double loses some
    // beyond 2^53. Both parses must use up the whole text: "12.0" stops at the dot here and
    // becomes 12 through the double, while "12x" fails both and gives no value.
    const auto [end, ec] = std::from_chars(b, e, v);
    if (ec == std::errc() && end == e)
        return v;
    double d = 0;
    const auto [dend, dec] = std::from_chars(b, e, d);
    if (dec == std::errc() && dend == e)
        return whole_number(d);
    return std::nullopt;
}

}  // namespace

// One index row copied out, so that reads inside a tile do not touch the index again.
struct terrain_model::tile_row {
    QString szfnev;
    bool szfile = false;
    double szracs = 50;
    tile_box box;
    bool szx = false;
};

// A tile with its files open.
struct terrain_model::open_tile {
    // Either `table` with its `f_fedmag` is filled, or `hdd` and `fed` together; the read
    // functions test for the pair they need.
    int tile = 0;
    // Table tiles.
    std::unique_ptr<dbf::reader> table;
    int f_fedmag = -1;
    db::field_type fedmag_type = db::field_type::numeric;
    // Raw tiles.
    std::unique_ptr<dbf::mapped_file> hdd;
    std::unique_ptr<dbf::mapped_file> fed;
};

struct terrain_model::state {
    terrain_dirs dirs;
    dbf::directory_names dtm_files;  // the terrain directory, listed at opening
    std::unique_ptr<dbf::reader> index;
    int f_szfnev = -1, f_szfile = -1, f_szracs = -1, f_szbfeovx = -1, f_szbfeovy = -1, f_szjaeovx = -1,
        f_szjaeovy = -1, f_szx = -1;
    // The tile the index stands on.
    int tile = 0;
    // Empty after a failed entry into a tile, which makes the next read enter again instead of
    // using a row without files.
    std::optional<tile_row> row;
    // The files of the current tile (none when it has none or they failed), and the tiles
    // opened last, the most recent first.
    const open_tile* current = nullptr;
    // Held by pointer, so reordering the list moves no tile and `current` keeps pointing at the
    // same object.
    std::vector<std::unique_ptr<open_tile>> recent;

    // Makes a tile opened before the current one again; false when it is not kept.
    bool reuse(int tile_number)
    {
        const auto it = std::find_if(recent.begin(), recent.end(), [&](const auto& t) { return t->tile == tile_number; });
        if (it == recent.end())
            return false;
        // Moves the found tile to the front and shifts those before it back by one: A B C D
        // becomes C A B D when C is asked for.
        std::rotate(recent.begin(), it, it + 1);
        current = recent.front().get();
        return true;
    }
    void keep(std::unique_ptr<open_tile> t)
    {
        // The new tile enters at the front and a fifth one pushes out the last, closing its files.
        // `current` is set afterwards and so never points at the tile dropped.
        recent.insert(recent.begin(), std::move(t));
        if (recent.size() > kept_tiles)
            recent.pop_back();
        current = recent.front().get();
    }

    std::optional<tile_row> read_row(int tile_number) const
    {
        // Tile numbers count from 1, the reader's rows from 0; a number outside the index gives no
        // row.
        if (tile_number < 1 || quint32(tile_number) > index->record_count())
            return std::nullopt;
        const quint32 i = quint32(tile_number - 1);
        // A value that cannot be read counts as 0, and a flag as false, so a damaged cell does not
        // by itself fail the row.
        const auto num = [&](int f) {
            const result<QVariant> v = index->value(i, f);
            return v ? v->toDouble() : 0.0;
        };
        const auto flag = [&](int f) {
            if (f < 0)
                return false;
            const result<QVariant> v = index->value(i, f);
            return v && v->toBool();
        };
        tile_row r;
        if (const result<QVariant> v = index->value(i, f_szfnev))
            r.szfnev = v->toString().trimmed();
        r.szfile = flag(f_szfile);
        r.szracs = num(f_szracs);
        r.box = {num(f_szbfeovx), num(f_szbfeovy), num(f_szjaeovx), num(f_szjaeovy)};
        r.szx = flag(f_szx);
        return r;
    }
};

terrain_model::terrain_model(front_end fe) : front_end_(fe) {}

// Defined here because `state` is incomplete in the header, and the unique_ptr can destroy it only
// where its definition is known.
terrain_model::~terrain_model() = default;

bool terrain_model::present(const terrain_dirs& dirs)
{
    if (!dbf::find_file_nocase(dirs.dtmdir, table_index).isEmpty())
        return true;
    return !dbf::find_file_nocase(dirs.refdir, raw_index).isEmpty() &&
           !dbf::find_file_nocase(dirs.dtmdir, raw_marker).isEmpty();
}

bool terrain_model::is_open() const
{
    return s_ && s_->index;
}

int terrain_model::current_tile() const
{
    return s_ ? s_->tile : 0;
}

void terrain_model::close()
{
    s_.reset();
}

// Drops the half-built state, so that is_open() answers false after any failed opening.
terrain_status terrain_model::fail_open(int failure, QString message)
{
    close();
    return {failure, std::move(message)};
}

terrain_status terrain_model::open(const terrain_dirs& dirs)
{
    // The earlier model goes first: if this opening fails, nothing of the old one can still be
    // read.
    close();
    raw_ = false;
    if (!present(dirs)) {
        bell();
        return {code::missing, msg::dtm_missing()};
    }
    const QString table_index_path = dbf::find_file_nocase(dirs.dtmdir, table_index);
    raw_ = table_index_path.isEmpty();
    const int start_code = raw_ ? code::start_hdd : code::start_table;
    const QString start_text = raw_ ? msg::start_hdd_missing() : msg::start_table_missing();

    s_ = std::make_unique<state>();
    s_->dirs = dirs;
    s_->dtm_files = dbf::directory_names(dirs.dtmdir);
    auto index = dbf::reader::open(raw_ ? dbf::find_file_nocase(dirs.refdir, raw_index) : table_index_path);
    if (!index)
        return fail_open(start_code, start_text);
    s_->index = std::move(*index);
    const dbf::layout& l = s_->index->layout();
    s_->f_szfnev = l.field_index(QStringLiteral("szfnev"));
    s_->f_szfile = l.field_index(QStringLiteral("szfile"));
    s_->f_szracs = l.field_index(QStringLiteral("szracs"));
    s_->f_szbfeovx = l.field_index(QStringLiteral("szbfeovx"));
    s_->f_szbfeovy = l.field_index(QStringLiteral("szbfeovy"));
    s_->f_szjaeovx = l.field_index(QStringLiteral("szjaeovx"));
    s_->f_szjaeovy = l.field_index(QStringLiteral("szjaeovy"));
    s_->f_szx = l.field_index(QStringLiteral("szx"));
    // `szracs` is required of table tiles only, as raw tiles have a fixed grid. `szx` may be
    // absent in both forms, and its tiles then count as unmasked.
    if (s_->f_szfnev < 0 || s_->f_szfile < 0 || s_->f_szbfeovx < 0 || s_->f_szbfeovy < 0 || s_->f_szjaeovx < 0 ||
        s_->f_szjaeovy < 0 || (!raw_ && s_->f_szracs < 0))
        return fail_open(start_code, start_text);

    const std::optional<tile_row> row = s_->read_row(start_tile);
    if (!row)
        return fail_open(start_code, start_text);
    // The start tile's files are opened whatever its `szfile` says, so opening also proves that
    // the tile files can be reached.
    const terrain_status opened = raw_ ? open_raw_tile(*row, start_tile, true)
                                       : open_table_tile(*row, start_tile, code::start_table, msg::start_table_missing());
    if (!opened.ok())
        return fail_open(opened.code, opened.message);
    // Set only once the files are open, so the row and the current files belong to the same tile.
    s_->tile = start_tile;
    s_->row = row;
    return {};
}

// The caller passes the code and text because the same failure is reported differently for the
// start tile and for a later one.
terrain_status terrain_model::open_table_tile(const tile_row& row, int tile, int failure_code,
                                              const QString& failure_text)
{
    const QString path = tile_file(s_->dtm_files, row.szfnev, ".DBF");
    if (path.isEmpty())
        return {failure_code, failure_text};
    auto table = dbf::reader::open(path);
    if (!table)
        return {failure_code, failure_text};
    const int f = (*table)->layout().field_index(QStringLiteral("fedmag"));
    if (f < 0)
        return {failure_code, failure_text};
    auto t = std::make_unique<open_tile>();
    t->tile = tile;
    t->f_fedmag = f;
    // Remembered here so that read_table() can choose its decoding without asking the table each
    // time. It must be taken before the next line moves the table away.
    t->fedmag_type = (*table)->fields().at(f).def.type;
    t->table = std::move(*table);
    s_->keep(std::move(t));
    return {};
}

terrain_status terrain_model::open_raw_tile(const tile_row& row, int tile, bool start)
{
    const QString hdd_path = tile_file(s_->dtm_files, row.szfnev, ".hdd");
    if (hdd_path.isEmpty())
        return start ? terrain_status{code::start_hdd, msg::start_hdd_missing()}
                     : terrain_status{code::tile_raw, msg::tile_raw_missing()};
    auto hdd = dbf::mapped_file::open(hdd_path);
    const QString fed_path = tile_file(s_->dtm_files, row.szfnev, ".fed");
    // A missing ".fed" becomes a failed result and joins the branch for files that do not open;
    // only a missing ".hdd" returns earlier, with its own code.
    auto fed = fed_path.isEmpty() ? result<std::unique_ptr<dbf::mapped_file>>::failure(QString())
                                  : dbf::mapped_file::open(fed_path);
    if (!hdd || !fed) {
        const bool later_tile_text = !start || front_end_ == front_end::dtm_vez;
        // The window's wording depends on the front end and on the tile, while the returned text
        // is the same in all cases.
        ui::status(later_tile_text ? QStringLiteral("Nem tudtam megnyitni *.hdd, *.fed  file-t!")
                                   : QStringLiteral("Nem tudtam alacsony szinten megnyitni *.hdd, *.fed  file-t!"),
                   start ? 2000 : 1000, true);
        // A tile whose files do not open has no values to give: reading it on as height 0
        // would pass for real ground.
        return {start ? code::start_files : code::tile_raw, msg::files_not_opened()};
    }
    auto t = std::make_unique<open_tile>();
    t->tile = tile;
    t->hdd = std::move(*hdd);
    t->fed = std::move(*fed);
    s_->keep(std::move(t));
    return {};
}

terrain_status terrain_model::enter_tile(int tile)
{
    // Whatever happens below, the tile the model stood on is no longer the current one.
    s_->tile = tile;
    s_->row.reset();
    s_->current = nullptr;
    const std::optional<tile_row> row = s_->read_row(tile);
    if (!row)
        return raw_ ? terrain_status{code::tile_raw, msg::tile_raw_missing()}
                    : terrain_status{code::tile_table, msg::tile_table_missing()};
    // A tile without files opens nothing and still succeeds, with `current` left null. A tile
    // among the recent ones is taken from there, and only otherwise are files opened.
    if (row->szfile && !s_->reuse(tile)) {
        const terrain_status opened = raw_ ? open_raw_tile(*row, tile, false)
                                           : open_table_tile(*row, tile, code::tile_table, msg::tile_table_missing());
        if (!opened.ok())
            return opened;
    }
    // Comes last, so a tile whose files failed leaves no row behind and the next point in it tries
    // again.
    s_->row = row;
    return {};
}

point_read terrain_model::read(eov_point p)
{
    if (!is_open())
        return {{code::missing, msg::dtm_missing()}, {}};
    // A point outside the modelled area is no error: it succeeds with zeros and not in the
    // country.
    if (!in_area(p))
        return {};
    // Boxes include their edges, so a point on a shared edge stays with the current tile. With
    // regular boxes, x 256000, y 624000 is answered by tile 97 while the model stands there,
    // although tile_of() gives 8 × 13 + 5 + 1 = 110.
    if (!s_->row || !s_->row->box.contains(p)) {
        const terrain_status entered = enter_tile(tile_of(p));
        if (!entered.ok())
            return {entered, {}};
    }
    // A tile listed without files also reads as zeros with success, unlike one whose files are
    // missing.
    if (!s_->row->szfile)
        return {};
    return raw_ ? read_raw(p) : read_table(p);
}

terrain_model::raw_span terrain_model::current_span() const
{
    // A null `hdd` in the answer tells read_all() to go through read(): for table tiles, for a
    // tile without files, and where a file has no mapped bytes.
    if (!raw_ || !s_ || !s_->row || !s_->row->szfile || !s_->current || !s_->current->hdd || !s_->current->fed)
        return {};
    const open_tile& t = *s_->current;
    if (!t.hdd->mapped_bytes() || !t.fed->mapped_bytes())
        return {};
    return {s_->row->box, t.hdd->mapped_bytes(), t.hdd->size(), t.fed->mapped_bytes(), t.fed->size()};
}

terrain_status terrain_model::read_all(const std::vector<eov_point>& points, std::vector<point_values>& values)
{
    values.reserve(values.size() + points.size());
    raw_span span = current_span();
    for (const eov_point p : points) {
        // Inside the current tile's box and the area: the node's samples from the mapped files,
        // with the same bounds as read_raw; anything else the way read() goes.
        if (span.hdd && span.box.contains(p) && in_area(p)) {
            const node n = node_of(span.box, p, raw_grid);
            if (n.r >= 0 && n.c >= 0 && n.r < hdd_rows && n.c < hdd_row_nodes) {
                const qint64 h = hdd_sample_offset(n);
                const qint64 f = fed_sample_offset(n);
                // Both bytes of each sample must lie inside the file: node (0, 0) needs a ".hdd"
                // of at least 80986 + 2 = 80988 bytes. A sample that does not fit goes on to
                // read(), which reports the failure.
                if (h + 2 <= span.hdd_size && f + 2 <= span.fed_size) {
                    values.push_back(raw_values(val_int2byte(span.hdd[h], span.hdd[h + 1]), val_int2byte(span.fed[f], span.fed[f + 1])));
                    continue;
                }
            }
        }
        const point_read r = read(p);
        // Values already appended stay in the list, so its growth tells how many points were read
        // before the failure.
        if (!r.ok())
            return r.status;
        values.push_back(r.values);
        // read() may have changed the tile and closed the one the old span pointed into. Without
        // this refresh the next point could read unmapped memory.
        span = current_span();
    }
    return {};
}

point_read terrain_model::read_table(eov_point p)
{
    const point_read broken{{code::tile_table, msg::tile_table_missing()}, {}};
    const open_tile* t = s_->current;
    if (!t || !t->table)
        return broken;
    const int grid = table_grid(s_->row->szracs);
    const node n = node_of(s_->row->box, p, grid);
    // The column needs its own limit, because one too large would land in the next row's records
    // and give a wrong value. A row too large is caught by the record count below.
    if (n.r < 0 || n.c < 0 || n.c >= table_row_nodes(grid))
        return broken;
    // On the 50 m grid node (2, 5) is record 2 × 961 + 5 = 1927, on the 100 m grid 2 × 481 + 5 =
    // 967.
    const qint64 record = table_record(n, grid);
    if (record >= t->table->record_count())
        return broken;
    std::optional<qint64> stored;
    if (t->fedmag_type == db::field_type::integer) {
        const QByteArrayView b = t->table->raw(quint32(record), t->f_fedmag);
        // Joined low byte first in unsigned arithmetic, where the shift by 24 cannot overflow; the
        // outer cast restores the sign.
        if (b.size() == 4)
            stored = qint32(quint32(uchar(b[0])) | quint32(uchar(b[1])) << 8 | quint32(uchar(b[2])) << 16 |
                            quint32(uchar(b[3])) << 24);
    } else if (t->fedmag_type == db::field_type::numeric || t->fedmag_type == db::field_type::floating) {
        // Parsed straight from the record's bytes, with no QVariant made for each sample.
        stored = parse_number_field(t->table->raw(quint32(record), t->f_fedmag));
    } else if (const result<QVariant> v = t->table->value(quint32(record), t->f_fedmag)) {
        stored = whole_number(v->toDouble());
    }
    if (!stored)
        return broken;
    // An unmasked 196728 is 3 × 65536 + 120: cover 3, height 120, in the country.
    return {{}, split_fedmag(*stored, s_->row->szx)};
}

point_read terrain_model::read_raw(eov_point p)
{
    const point_read broken{{code::tile_raw, msg::tile_raw_missing()}, {}};
    const open_tile* t = s_->current;
    if (!t || !t->hdd || !t->fed)
        return broken;
    const node n = node_of(s_->row->box, p, raw_grid);
    // Rows are limited here too, since a row past the last could still fall inside the file and
    // pass for a sample.
    if (n.r < 0 || n.c < 0 || n.r >= hdd_rows || n.c >= hdd_row_nodes)
        return broken;
    // Node (1, 2) has its height at byte 80986 + 2 × (961 + 2) = 82912 and its cover at 80022 + 2
    // × (960 + 2) = 81946. A view shorter than two bytes means the file ends too early.
    const QByteArrayView h = t->hdd->view(hdd_sample_offset(n), 2);
    if (h.size() != 2)
        return broken;
    const int height = val_int2byte(uchar(h[0]), uchar(h[1]));
    const QByteArrayView f = t->fed->view(fed_sample_offset(n), 2);
    if (f.size() != 2)
        return broken;
    // Height bytes 0x88 0xFF make 256 × (255 − 256) + 136 = −120, which reads as 120 m outside the
    // country.
    return {{}, raw_values(height, val_int2byte(uchar(f[0]), uchar(f[1])))};
}

}  // namespace qaltin::geodesy::terrain
