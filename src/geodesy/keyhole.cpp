/*
 * Decides whether a station's beam meets a border segment inside a sector of given length and
 * width. get_vanmetszespont has calcul_metszespontkoordinata intersect the two lines, then checks
 * the distance and bearing of the point found. Both work on the public fields, so the station, the
 * segment and the sector must be set before the call. The sector can be loaded with
 * get_defaultkulcslyukparameter.
 */
#include "geodesy/keyhole.h"

#include "platform/db/database.h"
#include "platform/message.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qaltin::geodesy {

namespace {

constexpr double deg = std::numbers::pi / 180.0;

// Columns of the table's first index, the order its rows are read in.
QString first_tag_order(const db::database& db, const QString& table)
{
    auto idx = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                      "AND sql IS NOT NULL ORDER BY rowid LIMIT 1"),
                       {table});
    QStringList cols;
    if (idx && idx->next()) {
        const QString name = idx->value(0).toString();
        // An index column that is an expression has no name and is skipped. The rowid added at the
        // end settles ties and is the whole order when the table has no such index.
        auto info = db.exec(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {name});
        while (info && info->next())
            if (!info->value(0).isNull())
                cols << db::quote_identifier(info->value(0).toString());
    }
    cols << QStringLiteral("rowid");
    return cols.join(QStringLiteral(", "));
}

}  // namespace

void math_kulcslyuk::calcul_metszespontkoordinata()
{
    mp_eovx = mp_eovy = 0;
    mp_van = false;
    // Turns the azimuth, clockwise from north, into an angle counterclockwise from east, so that
    // its tangent is northing over easting: azimuth 30 gives 420, then 60 degrees.
    double alpha = std::fmod(450.0 - site_azimut, 360.0);
    if (alpha < 0)
        alpha += 360.0;
    // A beam due east or west is turned by 0.01 degree, about 1.7 m at 10 km, to keep its slope
    // off zero.
    if (alpha == 0 || alpha == 180)
        alpha += 0.01;
    const double m0 = std::tan(alpha * deg);
    const double y0 = site_eovy, x0 = site_eovx;
    const double y1 = hvsz_p1_eovy, x1 = hvsz_p1_eovx;
    double y2 = hvsz_p2_eovy, x2 = hvsz_p2_eovx;
    // The nudge of 0.1 m avoids a division by zero in the slope of a border running due north.
    if (y2 == y1)
        y2 += 0.1;
    if (x2 == x1)
        x2 += 0.1;
    const double mh = (x2 - x1) / (y2 - y1);
    if (m0 == mh)
        return;
    // Solves m0 * (y - y0) + x0 = mh * (y - y1) + x1 for y. The beam counts as a full line here,
    // so a point behind the station also comes out; get_vanmetszespont drops it by its bearing.
    const double y = (m0 * y0 - x0 - mh * y1 + x1) / (m0 - mh);
    const double x = mh * y - mh * y1 + x1;
    // The border is the segment between its two ends: a meeting point on the line beyond
    // them is no meeting point.
    // It is tested along the segment's longer extent, where rounding matters least.
    constexpr double tolerance = 1e-6;
    const bool along_y = std::fabs(y2 - y1) >= std::fabs(x2 - x1);
    const double v = along_y ? y : x, a = along_y ? y1 : x1, b = along_y ? y2 : x2;
    if (v < std::min(a, b) - tolerance || v > std::max(a, b) + tolerance)
        return;
    mp_eovy = y;
    mp_eovx = x;
    mp_van = true;
}

bool math_kulcslyuk::get_vanmetszespont()
{
    calcul_metszespontkoordinata();
    if (!mp_van)
        return false;
    const double dx = mp_eovx - site_eovx;
    const double dy = mp_eovy - site_eovy;
    if (std::sqrt(dx * dx + dy * dy) > kulcs_fosug_m) {
        mp_van = false;
        return false;
    }
    double bearing;
    if (dy == 0) {
        bearing = dx > 0 ? 0 : 180;
    } else {
        // The arctangent covers the eastern half only, hence the 180 for the west: dx = 100, dy =
        // -100 gives -45, then 135, and the bearing 315.
        double b = std::atan(dx / dy) / deg;
        if (dy < 0)
            b += 180;
        bearing = std::fmod(450 - b, 360.0);
    }
    const double d = std::fabs(bearing - site_azimut);
    // The second test handles the wrap at north: with a width of 3, bearing 359.5 and azimuth 0.5
    // differ by 359, which is at least 358.5. It needs site_azimut between 0 and 360.
    mp_van = d <= kulcs_fosug_fok / 2 || d >= 360 - kulcs_fosug_fok / 2;
    return mp_van;
}

int math_kulcslyuk::get_defaultkulcslyukparameter(const QString& crefdbfpath, double nfrekimhz)
{
    const QString table = QStringLiteral("koorddefpara");
    const QString file = db::directory_tables_path(crefdbfpath);
    std::optional<db::database> db;
    if (QFileInfo::exists(file)) {
        if (auto opened = db::database::open(file, db::database::mode::existing); opened && opened->table_exists(table))
            db = *opened;
    }
    if (!db) {
        ui::message(QStringLiteral("Nem tudtam megnyitni a kulcslyuk szűrő paramétereit tartalmazó táblát a(z)") + u'\n'
                        + QDir::toNativeSeparators(crefdbfpath) + QStringLiteral(" útvonalon."),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return -1;
    }
    // Both band limits are inclusive, so a frequency on a shared limit matches two rows; the index
    // order then picks the one used.
    auto q = db->exec(QStringLiteral("SELECT korzet_m, fosug_m, fosug_fok FROM koorddefpara "
                                     "WHERE frsavmin <= ? AND ? <= frsavmax ORDER BY ")
                          + first_tag_order(*db, table) + QStringLiteral(" LIMIT 1"),
                      {nfrekimhz, nfrekimhz});
    if (q && q->next()) {
        kulcs_korzet_m = q->value(0).toDouble();
        kulcs_fosug_m = q->value(1).toDouble();
        kulcs_fosug_fok = q->value(2).toDouble();
        return 1;
    }
    kulcs_korzet_m = 100;
    kulcs_fosug_m = 500;
    kulcs_fosug_fok = 2;
    return 0;
}

}  // namespace qaltin::geodesy
