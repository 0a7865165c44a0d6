/*
 * Draws field strength rasters, each a header file with the grid's placing and a data file with
 * one value per cell. For each level the drawing opens the rasters through its caller, level_runs
 * joins neighbouring cells of that level into runs, and each run becomes one filled box. The same
 * levels also give the legend its labels.
 */
#include "maps/layers/raster.h"

#include "platform/message.h"

#include <QFileInfo>

#include <cmath>

namespace qaltin::maps::layers {

namespace {

// Compares names without regard to case and answers -1 for an absent field, which the callers must
// test before using it as an index.
int field_index(const dbf::reader& r, const char* name)
{
    const QList<dbf::field>& fields = r.fields();
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].def.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// `why` (the reader's words, or what the file lacks) on the line under the file's name.
void cannot_open(const QString& path, const QString& why)
{
    ui::message(QStringLiteral("Megszakítom a feldolgozást, mert nem tudtam megnyitni az alábbi file-t:\n") + path + u'\n' + why,
                ui::msg_info, QStringLiteral("Gond"));
}

QString missing_field(const char* name)
{
    return QStringLiteral("Hiányzik belőle a(z) %1 mező.").arg(QLatin1String(name));
}

}  // namespace

std::optional<raster_pair> rsz_open_raszx(const QString& header_path)
{
    // The data file's name is the header's without its last character: "t.abcx" leads to "t.abc".
    // Both must exist before either is opened.
    const QString data_path = header_path.left(header_path.size() - 1);
    for (const QString& p : {header_path, data_path}) {
        if (!QFileInfo::exists(p)) {
            ui::message(p + QStringLiteral(" file nem létezik, tehát nem tudok vele dolgozni!"), ui::msg_stop,
                        QStringLiteral("File nyitási probléma"));
            return std::nullopt;
        }
    }
    result<std::unique_ptr<dbf::reader>> head = dbf::reader::open(header_path);
    // Only the first record is used, so a header file without records is refused like one that
    // cannot be opened.
    if (!head || (*head)->record_count() < 1) {
        cannot_open(header_path, head ? QStringLiteral("Egyetlen sor sincs benne.") : head.error());
        return std::nullopt;
    }
    result<dbf::record> row = (*head)->read(0);
    if (!row) {
        cannot_open(header_path, row.error());
        return std::nullopt;
    }
    raster_pair pair;
    const struct {
        const char* name;
        double raster_pair::*value;
    } values[] = {{"bfx", &raster_pair::bfx}, {"bfy", &raster_pair::bfy}, {"bont", &raster_pair::bont},
                  {"fbeovx", &raster_pair::fbeovx}, {"fbeovy", &raster_pair::fbeovy}};
    // Each listed field must exist, but an empty or non-numeric value passes as 0.
    for (const auto& v : values) {
        const int i = field_index(**head, v.name);
        if (i < 0) {
            cannot_open(header_path, missing_field(v.name));
            return std::nullopt;
        }
        pair.*v.value = row->values.value(i).toDouble();
    }
    result<std::unique_ptr<dbf::reader>> data = dbf::reader::open(data_path);
    // The index is set inside the condition, and only once the file is open; the message below
    // relies on `data` to tell an unreadable file from a missing field.
    if (!data || (pair.terero = field_index(**data, "terero")) < 0) {
        cannot_open(data_path, data ? missing_field("terero") : data.error());
        return std::nullopt;
    }
    pair.rasz = std::move(*data);
    return pair;
}

QList<legend_label> set_co_aeclr(const QList<eclr_level>& levels)
{
    QList<legend_label> out;
    // Levels after the sixth get no label although they are drawn. Without a label text, limits
    // 39.6 and 54.4 give "40 <= E <= 54".
    for (qsizetype i = 0; i < std::min<qsizetype>(6, levels.size()); ++i) {
        const eclr_level& l = levels[i];
        const QString text = l.label.trimmed().isEmpty()
                                 ? QStringLiteral("%1 <= E <= %2").arg(qRound64(l.lower)).arg(qRound64(l.upper))
                                 : l.label.trimmed();
        out.append({text, rgb_color(l.color)});
    }
    return out;
}

// Takes the records as a square grid stored row by row, its side the whole part of the root of
// their count: 9 records give n = 3, and record 4 begins row 1. An empty file gives n = 0, which
// the loop condition catches before the division by n.
void level_runs(const raster_pair& r, const eclr_level& l, const std::function<bool()>& stop,
                const std::function<void(const cell_run&, quint32 n)>& on_run)
{
    const quint32 count = r.rasz->record_count();
    const quint32 n = quint32(std::sqrt(double(count)));
    std::optional<cell_run> open;
    for (quint32 rec = 1; n > 0 && rec <= count; ++rec) {
        // Asked only at each 4096th record to keep the loop quick. After a stop the open run is
        // still handed over; after a read error it is not.
        if (rec % 4096 == 0 && stop())
            break;
        result<QVariant> v = r.rasz->value(rec - 1, r.terero);
        if (!v) {
            ui::status(v.error(), 2000, true);
            return;
        }
        const double e = v->toDouble();
        // Both limits belong to the level, so a value on a limit shared by two levels is drawn in
        // both.
        if (e < l.lower || e > l.upper)
            continue;
        const quint32 row = (rec - 1) / n;
        // A run ends at a gap or a row's end: with n = 3, records 3 and 4 are consecutive but lie
        // in different rows, so they make two runs.
        if (open && (open->row != row || rec > open->last + 1)) {
            on_run(*open, n);
            open.reset();
        }
        if (open)
            open->last = rec;
        else
            open = cell_run{row, rec, rec};
    }
    // The run still open at the end is handed over like every other, a single cell too.
    if (open)
        on_run(*open, n);
}

bool drawraszter_to_scr(layer_target& t, raster_caller& caller)
{
    t.canvas.lock_updates(true);
    const QList<eclr_level> levels = caller.a_eclr();
    const QStringList files = caller.a_mehfile_headers();
    // From the last level to the first, so that where boxes overlap the lower-numbered level ends
    // on top.
    for (qsizetype level = levels.size() - 1; level >= 0; --level) {
        const eclr_level& l = levels[level];
        ui::status(QStringLiteral("Térerősség ábrázolás. Szint:%1").arg(level + 1), 0);
        const QColor color = rgb_color(l.color);
        for (const QString& file : files) {
            // Leaves only the file loop; the level loop goes on and asks again, and so the
            // clean-up at the end is reached after a stop too.
            if (t.stop())
                break;
            std::optional<raster_pair> r = caller.open_raster(file);
            if (!r)
                break;
            const double w = r->bont / t.view.m_pixel;
            t.canvas.pen = map_pen{color, 1};
            t.canvas.fill = color;
            level_runs(*r, l, [&t] { return t.stop(); }, [&](const cell_run& ru, quint32 n) {
                // Rows go down in x and columns up in y from the corner cell: with n = 3, record 5
                // lies one step from it in both. The box reaches `w` pixels past the end cells'
                // points, so with cells of 100 metres at 50 metres a pixel a single cell is 4
                // pixels square.
                const double x = r->bfx - double(ru.row) * r->bont;
                const double y1 = r->bfy + double((ru.first - 1) % n) * r->bont;
                const double y2 = r->bfy + double((ru.last - 1) % n) * r->bont;
                const QPointF a = t.px(x, y1), b = t.px(x, y2);
                t.canvas.box(QRectF(QPointF(a.x() - w, a.y() - w), QPointF(b.x() + w, b.y() + w)));
            });
            // Drawn after this file's boxes so that they do not cover the mark; the circle keeps
            // the level's fill.
            t.canvas.pen = map_pen{QColor(255, 0, 0), 3};
            t.canvas.circle(t.px(r->fbeovx, r->fbeovy), 3);
            // Pairs with each successful open_raster; the next level opens the file again.
            caller.close_raster();
        }
    }
    t.canvas.fill.reset();
    t.reset_pen();
    t.canvas.lock_updates(false);
    return true;
}

}  // namespace qaltin::maps::layers
