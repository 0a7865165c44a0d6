/*
 * Reads the picture catalogue, works out where each picture falls on the view and supplies the
 * pictures for two kinds of window. For the newer one, picture_slots keeps loaded images by path
 * between redraws, first releasing other groups' images and then drawing the chosen group. For the
 * older one, a plain function turns the ticked groups into boxes measured in text cells and loads
 * nothing. Both use the same path, scale and overlap tests.
 */
#include "maps/layers/pictures.h"

#include "maps/layers/map_data.h"
#include "platform/db/engine_text.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/system_error.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace qaltin::maps::layers {

// Meant for a file that already failed to load: it looks at the file again and excludes causes in
// turn, so a damaged picture is what remains when the file exists and is readable. The system
// error is chosen from this look, not taken from the failed load.
QString unreadable_picture(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("A(z) „%1” kép nem található.").arg(shown);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("A(z) „%1” kép nem olvasható: %2").arg(shown, platform::system_error_text(info.isFile() ? EACCES : EISDIR));
    return QStringLiteral("A(z) „%1” fájl nem ismert formátumú vagy sérült kép.").arg(shown);
}

std::optional<QList<picture_row>> read_mappich(const QString& mappicdir)
{
    QString why;
    std::optional<db::database> db = open_with_table(mappicdir, QStringLiteral("mappich"), &why);
    if (!db) {
        // An empty `why` means that the file or the table is absent; otherwise the cause goes on a
        // second line.
        ui::status(QStringLiteral("Nem található mappich.dbf állomány!")
                       + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + db::with_engine_cause(why)),
                   2000, true);
        return std::nullopt;
    }
    result<QList<QVariantList>> rows = db::read_all(
        *db, QStringLiteral("SELECT mph_kod, mph_nev, mph_file, fullpath, mph_bfeovx, mph_bfeovy, mph_deovx, mph_deovy, "
                            "mph_marany FROM mappich ORDER BY mph_kod, rowid"));
    if (!rows) {
        ui::status(rows.error(), 2000, true);
        return std::nullopt;
    }
    QList<picture_row> out;
    // The column numbers follow the SELECT list, which has the field order of picture_row; change
    // all three together.
    for (const QVariantList& r : *rows)
        out.append({r[0].toLongLong(), r[1].toString(), r[2].toString(), r[3].toBool(), r[4].toDouble(), r[5].toDouble(),
                    r[6].toDouble(), r[7].toDouble(), r[8].toDouble()});
    return out;
}

QString picture_path(const picture_row& row, const QString& mappicdir)
{
    const QString file = row.mph_file.trimmed();
    return row.fullpath ? file : QDir(mappicdir).filePath(file);
}

// A picture reaches from its corner down by mph_deovx in x and up by mph_deovy in y. With a view
// from x 1000 to 2000, a picture at 2300 with an extent of 500 covers 1800 to 2300 and passes, as
// 2300 <= 2500.
bool overlaps_view(const picture_row& r, const map_view& v)
{
    return r.mph_bfeovx >= v.map_jaex && r.mph_bfeovx <= v.map_bfex + r.mph_deovx && r.mph_bfeovy >= v.map_bfey - r.mph_deovy &&
           r.mph_bfeovy <= v.map_jaey;
}

QRectF picture_box(const picture_row& r, const map_view& v)
{
    const QPointF corner = v.eov_to_pixel(r.mph_bfeovx, r.mph_bfeovy);
    // The axes swap: EOV y runs across the window and x along its height. At 10 metres a pixel,
    // mph_deovy 4000 and mph_deovx 3000 give a box 400 wide and 300 high.
    return QRectF(corner, QSizeF(r.mph_deovy / v.m_pixel, r.mph_deovx / v.m_pixel));
}

picture_slots::picture_slots() : load_([](const QString& path) { return QImage(path); }) {}

// Returns 0 when there is no group or catalogue, 1 when stopped, else the target's flag. An empty
// or "None" group returns before the release pass, so the slots stay as they are.
int picture_slots::bmpmap_to_scr(layer_target& t, const QString& mappicdir, const QString& mappiclist)
{
    if (mappiclist.isEmpty() || mappiclist == u"None")
        return 0;
    std::optional<QList<picture_row>> catalogue = read_mappich(mappicdir);
    if (!catalogue)
        return 0;
    const auto slot_of = [this](const QString& path) -> int {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (!slots_[i].path.isEmpty() && slots_[i].path == path)
                return int(i);
        return -1;
    };
    // Release pass: the images of the other groups go.
    for (const picture_row& r : *catalogue) {
        // Releasing comes before loading, so that the show pass can reuse the freed slots.
        if (t.stop())
            return 1;
        if (r.mph_nev.trimmed() == mappiclist || r.mph_file.trimmed().isEmpty())
            continue;
        if (const int n = slot_of(picture_path(r, mappicdir)); n >= 0) {
            slots_[size_t(n)] = slot{};
        }
    }
    // Show pass.
    for (const picture_row& r : *catalogue) {
        if (t.stop())
            return 1;
        if (r.mph_nev.trimmed() != mappiclist || r.mph_file.trimmed().isEmpty())
            continue;
        const QString path = picture_path(r, mappicdir);
        if (!QFileInfo::exists(path))
            continue;
        int n = slot_of(path);
        if (too_detailed(r.mph_marany, t.view.m_pixel) || !overlaps_view(r, t.view)) {
            // Only hidden: the image stays loaded for when the picture fits the view again. One
            // not loaded yet is not loaded for this.
            if (n >= 0)
                slots_[size_t(n)].shown = false;
            continue;
        }
        if (n < 0) {
            const auto free = std::find_if(slots_.begin(), slots_.end(), [](const slot& s) { return s.path.isEmpty(); });
            if (free == slots_.end()) {
                n = int(slots_.size());
                // The index is taken before growing: the single starting slot being full, n is 1
                // and the size becomes 11. Growing moves the slots, so no reference to one may be
                // held across it.
                slots_.resize(slots_.size() + 10);
            } else {
                n = int(free - slots_.begin());
            }
            QImage image = load_(path);
            if (image.isNull()) {
                ui::message(QStringLiteral("Sikertelen BMP kép létrehozás! Kilépek.") + QStringLiteral("\r\n") + unreadable_picture(path),
                            ui::msg_warning, QStringLiteral("Figyelem"));
                // Ends the show pass, so one call shows at most one such message; the slot found
                // stays free and the remaining pictures are not drawn.
                break;
            }
            slots_[size_t(n)] = slot{path, r, std::move(image), false};
        }
        // The calibration kept from when the image was made.
        slot& s = slots_[size_t(n)];
        s.shown = true;
        t.canvas.picture(picture_box(s.row, t.view), s.image);
    }
    return t.flag();
}

QList<qint64> ticked_groups(const QList<tick_row>& bmpview)
{
    QList<qint64> out;
    for (const tick_row& tick : bmpview) {
        // A key that is not a whole number is skipped: " 12 " gives 12, "A1" nothing.
        bool ok = false;
        const qint64 code = tick.key.trimmed().toLongLong(&ok);
        if (tick.tick == u"*" && ok)
            out << code;
    }
    return out;
}

QList<cell_picture> older_pictures(const QList<picture_row>& catalogue, const QList<tick_row>& bmpview,
                                   const QString& mappicdir, const map_view& v, QSizeF cell, QSizeF window)
{
    QList<cell_picture> out;
    if (cell.width() <= 0 || cell.height() <= 0)
        return out;
    const double rows = window.height() / cell.height(), cols = window.width() / cell.width();
    for (const qint64 code : ticked_groups(bmpview)) {
        QList<picture_row> group;
        for (const picture_row& r : catalogue)
            if (r.mph_kod == code)
                group << r;
        // The group's first row decides the scale test for the whole group.
        if (group.isEmpty() || too_detailed(group[0].mph_marany, v.m_pixel))
            continue;
        for (const picture_row& r : group) {
            const QString path = picture_path(r, mappicdir);
            if (r.mph_file.trimmed().isEmpty() || !overlaps_view(r, v) || !QFileInfo::exists(path))
                continue;
            // Offsets in cells from the view's corner: 200 metres at 2 metres a pixel and cells 20
            // high make 5 rows. They are negative for a picture starting above or left of the
            // view, which still passes the next test.
            const double row = (v.map_bfex - r.mph_bfeovx) / v.m_pixel / cell.height();
            const double col = (r.mph_bfeovy - v.map_bfey) / v.m_pixel / cell.width();
            if (!(row < rows - 1 && col < cols - 1))
                continue;
            const double height = r.mph_deovx / v.m_pixel / cell.height();
            const double width = r.mph_deovy / v.m_pixel / cell.width();
            // Exactly 3 cells is left out too. The box is shifted by a fixed 2.3 columns and 0.75
            // rows, its size unchanged: column 4 with cells 10 wide starts at pixel 63.
            if (height > 3 && width > 3)
                out.append({path, QRectF((col + 2.3) * cell.width(), (row + 0.75) * cell.height(), width * cell.width(),
                                         height * cell.height())});
        }
    }
    return out;
}

}  // namespace qaltin::maps::layers
