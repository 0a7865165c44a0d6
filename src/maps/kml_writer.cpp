#include "maps/kml_writer.h"

#include "geodesy/foldrajzipont.h"

#include "platform/file_sync.h"
#include "platform/message.h"
#include "platform/system_error.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace qaltin::maps {

namespace {

// The height at which an EOV point is taken to WGS84 for the viewer.
constexpr double kml_height = 150;

const QString title_info = QStringLiteral("Info");

void style(kml_text& out, const char* id, const char* color, const char* width, bool label_hidden = false)
{
    out.line(2, QStringLiteral("<Style id= \"%1\">").arg(QLatin1String(id)));
    out.line(3, QStringLiteral("<LineStyle>"));
    out.line(4, QStringLiteral("<color>%1</color>").arg(QLatin1String(color)));
    out.line(4, QStringLiteral("<width>%1</width>").arg(QLatin1String(width)));
    if (label_hidden)
        out.line(4, QStringLiteral("<gx:labelVisibility>0</gx:labelVisibility>"));
    out.line(3, QStringLiteral("</LineStyle>"));
    out.line(2, QStringLiteral("</Style>"));
}

}  // namespace

void kml_head(kml_text& out, bool link_style)
{
    out.line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>"));
    out.line(0, QStringLiteral("<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">"));
    out.line(1, QStringLiteral("<Document>"));
    style(out, "MA_Black", "ff000000", "5");
    style(out, "MA_Red", "ff0000ff", "5");
    style(out, "MA_Osztas", "ff000000", "1");
    if (link_style)
        style(out, "ppok", "ff00ffff", "1", true);
}

QString kml_lon_lat(double eovx, double eovy, double height)
{
    const auto wgs = geodesy::foldrajzipont::eov_to_wgs(eovx, eovy, height);
    const double lon = wgs ? wgs->lambda : 0;
    const double lat = wgs ? wgs->fi : 0;
    return QString::number(lon, 'f', 8) + u',' + QString::number(lat, 'f', 8);
}

namespace {

// "longitude,latitude" of a station's EOV position at the viewer's height.
QString lon_lat(const kml_station& s)
{
    return kml_lon_lat(s.eovx, s.eovy, kml_height);
}

void point(kml_text& out, const kml_station& s)
{
    const QString cim = s.cim.trimmed();
    out.line(2, QStringLiteral("<Placemark>"));
    out.line(3, QStringLiteral("<name>") + ge_kml_del_notallowedchar(s.allomasnev.trimmed()) + QStringLiteral("</name>"));
    out.line(3, QStringLiteral("<description>") +
                    (cim.isEmpty() ? QStringLiteral("Fix bázisállomás") : ge_kml_del_notallowedchar(cim)) +
                    QStringLiteral("</description>"));
    out.line(3, QStringLiteral("<Point>"));
    out.line(4, QStringLiteral("<coordinates>") + lon_lat(s) + QStringLiteral("</coordinates>"));
    out.line(3, QStringLiteral("</Point>"));
    out.line(2, QStringLiteral("</Placemark>"));
}

// A site link: from the station to the linked site.
void link_line(kml_text& out, const kml_station& from, const kml_station& to)
{
    const QString a = ge_kml_del_notallowedchar(from.allomasnev.trimmed());
    const QString b = ge_kml_del_notallowedchar(to.allomasnev.trimmed());
    out.line(2, QStringLiteral("<Placemark>"));
    out.line(3, QStringLiteral("<name>PP-") + a + u'-' + b + QStringLiteral("</name>"));
    out.line(3, QStringLiteral("<description>PP ök. ") + a + u'-' + b + QStringLiteral(" között</description>"));
    out.line(3, QStringLiteral("<styleUrl>#ppok</styleUrl>"));
    out.line(3, QStringLiteral("<LineString>"));
    out.line(4, QStringLiteral("<altitudeMode>clampToGround</altitudeMode>"));
    out.line(4, QStringLiteral("<tessellate>1</tessellate>"));
    out.line(4, QStringLiteral("<coordinates>"));
    out.line(5, lon_lat(from) + QStringLiteral(",0"));
    out.line(5, lon_lat(to) + QStringLiteral(",0"));
    out.line(4, QStringLiteral("</coordinates>"));
    out.line(3, QStringLiteral("</LineString>"));
    out.line(2, QStringLiteral("</Placemark>"));
}

}  // namespace

void kml_tail(kml_text& out)
{
    out.line(1, QStringLiteral("</Document>"));
    out.line(0, QStringLiteral("</kml>"));
}

QString kml_escaped(const QString& text) { return text.toHtmlEscaped(); }

QByteArray kml_encoded(const QString& text)
{
    static QTextCodec* const codec = QTextCodec::codecForName("ISO-8859-2");
    QByteArray out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (c < 0x80)
            out.append(char(c));
        else if (codec->canEncode(one))
            out.append(codec->fromUnicode(one));
        else
            out.append("&#" + QByteArray::number(quint32(c)) + ';');
    }
    return out;
}

QString ge_kml_del_notallowedchar(const QString& text)
{
    QString out = text;
    out.replace(u'&', QStringLiteral("-and-"));
    out.replace(u'<', QStringLiteral("-rell-"));
    out.replace(u'>', QStringLiteral("-relj-"));
    return out;
}

QByteArray kml_points_file(const QList<kml_station>& stations)
{
    kml_text out;
    kml_head(out, true);
    for (const kml_station& s : stations) {
        if (s.eovy > 0)
            point(out, s);
    }
    kml_tail(out);
    return kml_encoded(out.take());
}

QByteArray kml_sites_file(const QList<kml_site>& sites)
{
    kml_text out;
    kml_head(out, true);
    for (const kml_site& site : sites) {
        if (site.station.eovy <= 0)
            continue;
        point(out, site.station);
        for (const kml_station& to : site.linked) {
            // A link to a site without a position in the country has no line.
            if (to.eovx > 1 && to.eovy > 400000)
                link_line(out, site.station, to);
        }
    }
    kml_tail(out);
    return kml_encoded(out.take());
}

namespace {

// The program's text of a failed write, then the file and the system's cause, each on a
// line of its own.
void tell_failure(const QString& text, const QString& file, int error)
{
    ui::message(text + QStringLiteral("\r\n") + QDir::toNativeSeparators(file) + QStringLiteral("\r\n")
                    + platform::system_error_text(error),
                ui::msg_warning, title_info);
}

}  // namespace

int write_kml_file(const QString& file, const QByteArray& bytes)
{
    // Straight to the descriptor, so that the code of a failure is the system's own.
    const QByteArray part = QFile::encodeName(file + QStringLiteral(".part"));
    ::unlink(part.constData());  // a leftover of a killed run (a link itself, not what it points to)
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        tell_failure(QStringLiteral("Sikertelen volt a kml file létrehozása!"), file, errno);
        return -110;
    }
    int error = platform::write_all(fd, bytes.constData(), bytes.size());
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(part.constData());
        tell_failure(QStringLiteral("Nem tudtam a teljes adatsort kiírni a kml file-ba!"), file, error);
        return -110;
    }
    // rename() replaces an older file in one step; until then it stays as it was.
    if (std::rename(part.constData(), QFile::encodeName(file).constData()) != 0) {
        error = errno;
        ::unlink(part.constData());
        tell_failure(QStringLiteral("Sikertelen volt a kml file létrehozása!"), file, error);
        return -110;
    }
    // The file stands whole under its name; its directory entry follows it to the disk
    // when the system can, and a directory that cannot be flushed changes nothing of it.
    (void)platform::sync_directory_of(file);
    return 1;
}

int ge_make_kml_from_dbf(const QString& file, const QList<kml_station>& stations, const QString& /*style*/)
{
    if (stations.isEmpty())
        return 0;
    return write_kml_file(file, kml_points_file(stations));
}

}  // namespace qaltin::maps
