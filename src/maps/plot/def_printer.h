#pragma once
// The plot frame of the map's HP-GL/2 plot (`def_printer`, each map window's `prnset`): the
// frame in plotter units (0.025 mm), and from the view's centre and scale the ground
// window of the EOV plane that the frame shows. Corner names: b/j left/right, a/f
// bottom/top, so `grbax`, `grbay` is the bottom-left corner.

#include <QString>

namespace qaltin::maps::plot {

struct def_printer {
    double grbax = 200, grbay = 120;
    double grdx = 10500, grdy = 7500;
    double grbfx = 200, grbfy = 7620;
    double grjax = 10700, grjay = 120;
    double grjfx = 10700, grjfy = 7620;
    double grpkx = 5450, grpky = 3870;
    double gdu = 400;  // plotter units per centimetre of paper
    bool monocrome = true;
    bool fullcolor = false;
    QString printername = QStringLiteral("HP LASERJET 4V");
    QString family = QStringLiteral("HP LASERJET");
    double map_kpex = 200000, map_kpey = 680000;
    double map_ma = 2000000;
    double map_m_gdu = 0.02;  // plotter units per ground metre
    double map_bfex = 387500, map_jaex = 12500, map_bfey = 417500, map_jaey = 942500;
    double map_dex = 375000, map_dey = 525000;

    // Recomputes the derived corners and the ground window.
    void set_value();
    // A named device family ("Qonsela_Dtm", "Qonsela_Map", "Hp_Lj_BW"), then set_value;
    // false after "Nem találok ilyen printer beállítást!" for any other name.
    bool set_printer(const QString& cprinter);
};

}  // namespace qaltin::maps::plot
