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

// Writes a finished file in one piece: 1 when it is there whole, -110 when it cannot be
// created or written (the user is told which; an earlier file of the name stays as it was).
int write_kml_file(const QString& file, const QByteArray& bytes);

// `ge_make_kml_from_dbf`: 1 when the file was written, 0 when there is no station (no
// file), -110 when the file cannot be created or written (the user is told why). The style
// is accepted and changes nothing.
int ge_make_kml_from_dbf(const QString& file, const QList<kml_station>& stations, const QString& style);

}  // namespace qaltin::maps
