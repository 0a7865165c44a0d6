#pragma once
// The map window's start parameters (`terkep_startparameter`), with their defaults: where
// the view is centred, its scale, the reference point, the window's mode, where the window
// and its control panel stand and how large the window is, and the layer switches. A caller
// may also hand over a settings object; without one the map loads the stored settings.

#include "maps/mapsetup.h"

#include <QString>

#include <optional>

namespace qaltin::maps {

struct terkep_startparameter {
    double centre_x = 200000, centre_y = 680000;  // map_kpex, map_kpey
    double scale = 2000000;                       // map_ma
    double ref_x = 200000, ref_y = 680000;        // refpont_eovx, refpont_eovy
    QString screen_print_type = QStringLiteral("N");
    int panel_left = 20, panel_top = 5;      // c_ctrl_left, c_ctrl_top
    int f_terkep_left = 100, f_terkep_top = 10;
    int width = 700, height = 500;           // f_terkep_width, f_terkep_height
    bool maximised = true;                   // f_terkep_windowstate 3
    bool eovskalaenable = true;
    QString mappiclist;
    bool citynameenable = true;
    int citynamelimit = 5000;
    std::optional<mapsetup> mapset;
};

}  // namespace qaltin::maps
