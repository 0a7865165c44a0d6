/*
 * Computes the corners of the plot frame and the ground rectangle it covers at the current scale.
 * The bottom-left corner, the size, the centre and map_ma are the inputs, so set_value has to
 * follow a change to one of them.
 */
#include "maps/plot/def_printer.h"

#include "platform/message.h"

namespace qaltin::maps::plot {

void def_printer::set_value()
{
    grbfx = grbax;
    grjay = grbay;
    grjax = grjfx = grbax + grdx;
    grbfy = grjfy = grbay + grdy;
    grpkx = grbax + grdx / 2;
    grpky = grbay + grdy / 2;
    // At 1:2000000, 400 * 100 / 2000000 = 0.02 units per metre.
    map_m_gdu = gdu * 100 / map_ma;
    map_bfex = map_kpex + grdy / 2 / map_m_gdu;
    map_jaex = map_kpex - grdy / 2 / map_m_gdu;
    map_bfey = map_kpey - grdx / 2 / map_m_gdu;
    map_jaey = map_kpey + grdx / 2 / map_m_gdu;
    map_dex = map_bfex - map_jaex;
    map_dey = map_jaey - map_bfey;
}

bool def_printer::set_printer(const QString& cprinter)
{
    if (cprinter == u"Qonsela_Dtm") {
        family = printername = cprinter;
        gdu = 400;
        grbax = 200;
        grbay = 150;
        grdx = 7500;
        grdy = 7500;
        fullcolor = true;
        // The other two known names change no field and only recompute.
        monocrome = false;
    } else if (cprinter != u"Qonsela_Map" && cprinter != u"Hp_Lj_BW") {
        ui::message(QStringLiteral("Nem találok ilyen printer beállítást!"), ui::msg_info,
                    QStringLiteral("Gond!"));
        return false;
    }
    set_value();
    return true;
}

}  // namespace qaltin::maps::plot
