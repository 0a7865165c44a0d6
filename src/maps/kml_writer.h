#pragma once
// KML files of stations for a virtual-globe viewer: the header with its line styles, one
// point placemark per station that has an EOV position, and the escaping of the texts that
// go into an element. The file is ISO-8859-2 as it declares; a character that code page
// cannot hold is written as a character reference. A file is replaced only when it has been
// written whole.

#include <QByteArray>
#include <QList>
#include <QString>

namespace qaltin::maps {

// The lines of a KML file being composed, each indented by one blank a nesting level and
// ended in CR LF.
class kml_text {
public:
    void line(int level, const QString& text)
    {
        text_ += QString(level, u' ');
        text_ += text;
        text_ += QStringLiteral("\r\n");
    }
    QString take() { return std::move(text_); }

private:
    QString text_;
};

// The head of a file: the ISO-8859-2 declaration, `kml` with the KML 2.2 and the viewer's
// extension namespaces, `Document` and the line styles "MA_Black", "MA_Red" and
// "MA_Osztas" (and "ppok" of the site links); the tail closes `Document` and `kml`.
void kml_head(kml_text& out, bool link_style);
void kml_tail(kml_text& out);
// "longitude,latitude" (8 decimals) of an EOV point (x the northing) at the height.
QString kml_lon_lat(double eovx, double eovy, double height);
// A text for an element or attribute, its XML specials as entities.
QString kml_escaped(const QString& text);
// The bytes of a composed file: ISO-8859-2 as declared, any other character as a
// character reference.
QByteArray kml_encoded(const QString& text);

// "&" → "-and-", then "<" → "-rell-", then ">" → "-relj-"; everything else as it is.
QString ge_kml_del_notallowedchar(const QString& text);

// A station as the point writer reads it: its name, its address and its EOV position
// (x the northing, y the easting).
struct kml_station {
    QString allomasnev;
    QString cim;
    double eovx = 0;
    double eovy = 0;
};

// The whole file of point placemarks, with CR LF line ends, in ISO-8859-2.
QByteArray kml_points_file(const QList<kml_station>& stations);

// A station with the sites it is linked to: its point placemark, then one "PP-" line
// placemark to each linked site.
struct kml_site {
    kml_station station;
    QList<kml_station> linked;
};
// The whole file of sites and their links, with CR LF line ends, in ISO-8859-2.
QByteArray kml_sites_file(const QList<kml_site>& sites);

// Writes a finished file in one piece, under NAME.part beside it first and then renamed to
// its name: 1 when it is there whole, -110 when it cannot be created or written. The user is
// told which, the program's text on the first line, then the file's path and the system's
// cause in Hungarian (a full disk, a read-only disk, a missing right…); an earlier file of
// the name stays as it was and no NAME.part is left (one left by a killed run is removed
// first, a link of that name itself and never what it points to).
int write_kml_file(const QString& file, const QByteArray& bytes);

// `ge_make_kml_from_dbf`: 1 when the file was written, 0 when there is no station (no
// file), -110 when the file cannot be created or written (the user is told why). The style
// is accepted and changes nothing.
int ge_make_kml_from_dbf(const QString& file, const QList<kml_station>& stations, const QString& style);

}  // namespace qaltin::maps
