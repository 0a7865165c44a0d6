#pragma once
// The keyhole test `math_kulcslyuk`: does a segment of the country border meet the narrow
// main-beam sector of a station along its azimuth? EOV x is the northing, y the easting,
// in metres; angles in degrees clockwise from north.

#include <QString>

namespace qaltin::geodesy {

class math_kulcslyuk {
public:
    double site_eovx = 246000, site_eovy = 646000;
    double site_azimut = 90;
    double hvsz_p1_eovx = 297605, hvsz_p1_eovy = 509163;
    double hvsz_p2_eovx = 297720, hvsz_p2_eovy = 509232;
    double kulcs_korzet_m = 1000;
    double kulcs_fosug_m = 10000;
    double kulcs_fosug_fok = 3;
    double mp_eovx = 0, mp_eovy = 0;
    bool mp_van = false;

    // Meeting point of the beam line with the border segment (the part between its two
    // ends, not the whole line through them) into mp_eovx, mp_eovy, mp_van.
    void calcul_metszespontkoordinata();
    // The keyhole test: the meeting point lies within the sector's length and width.
    bool get_vanmetszespont();
    // Loads the keyhole dimensions of the band that holds the frequency (MHz) from the
    // parameter table `koorddefpara` of the directory: 1 band found, 0 defaults used
    // (100 m, 500 m, 2 degrees), -1 table not available (with its message; the dimensions
    // keep their values).
    int get_defaultkulcslyukparameter(const QString& crefdbfpath, double nfrekimhz);
};

}  // namespace qaltin::geodesy
