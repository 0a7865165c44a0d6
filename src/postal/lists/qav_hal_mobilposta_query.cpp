/*
 * Supplies the mobile-post list's member and fills its list pieces with a fixed structure and
 * SELECT. The member carries qav_hal_mobilposta_query_def as its own_def, so qav_element_query_def
 * hands over to it, and the condition takes the same three binds as the shared design.
 * qav_element_list_member is the lookup that finds this member besides the shared ones.
 */
#include "postal/lists/qav_hal_mobilposta_query.h"

namespace qaltin::postal {

const qav_element_member& qav_hal_mobilposta_member()
{
    // The names must be parted by exactly one space: this split keeps empty parts, so a double
    // space would add an empty column.
    static const qav_element_member m{QStringLiteral("q_qav_hal_mobilposta_fulllist"),
                                      QStringLiteral("4"),
                                      QStringLiteral("hal_mobilposta"),
                                      QStringLiteral("ew_hmobposlist"),
                                      QStringLiteral("qav_hal_mobilposta_list"),
                                      QString::fromLatin1("irszam varos hely_azon hely_neve jaratszam felvetel uhsz koordtip eov_x "
                                                          "eov_y wgs_lati wgs_longi megyenev regionev recordid")
                                          .split(u' '),
                                      &qav_hal_mobilposta_query_def};
    return m;
}

const qav_element_member* qav_element_list_member(const QString& code)
{
    if (code == qav_hal_mobilposta_member().code)
        return &qav_hal_mobilposta_member();
    return qav_element_member_of(code);
}

bool qav_hal_mobilposta_query_def(qav_list_def& def)
{
    // The work table keeps its sources' types and widths; every column may be null (the row
    // of a network entry without routes).
    def.work_table = qav_hal_mobilposta_member().work_table;
    // These fifteen columns, the member's column list and the SELECT items have to stay in one
    // order, and the first line has to name the member's work table.
    def.structure = QStringLiteral(
        "table ew_hmobposlist\n"
        "  irszam C 4 null\n"
        "  varos C 50 null\n"
        "  hely_azon C 10 null\n"
        "  hely_neve C 50 null\n"
        "  jaratszam C 30 null\n"
        "  felvetel L null\n"
        "  uhsz C 100 null\n"
        "  koordtip N 1 null\n"
        "  eov_x N 12.4 null\n"
        "  eov_y N 12.4 null\n"
        "  wgs_lati N 13.8 null\n"
        "  wgs_longi N 13.8 null\n"
        "  megyenev C 50 null\n"
        "  regionev C 50 null\n"
        "  recordid I null\n");
    def.id_field = QStringLiteral("recordid");
    // A stop brings two addresses: ct leads to the settlement, county and region, ca gives uhsz
    // and the coordinates. The id_cim_tar > 0 test stands in the join, so a stop without a stay
    // address keeps its row with empty ca columns. A route with three stops gives three rows with
    // the same recordid.
    def.select = QStringLiteral(
        "SELECT i.irszam, i.varos, a.hely_azon, a.hely_neve, e.jaratszam, t.felvetel, ca.uhsz, ca.koordtip, ca.eov_x, ca.eov_y, "
        "ca.wgs_lati, ca.wgs_longi, m.megyenev, r.regionev, e.id"
        " FROM qav.halszolgtip s"
        " LEFT JOIN qav.halozat h ON h.kod_hsztip = s.hsztipkod"
        " LEFT JOIN qav.hal_mobilposta e ON e.id_halozat = h.halozatid"
        " LEFT JOIN qav.hal_allandohely a ON a.id = e.id_allandohely"
        " LEFT JOIN qav.hal_mobilposta_tartozkodas t ON t.id_mobilposta = e.id"
        " LEFT JOIN qav.cim ct ON ct.cimid = t.id_cim_tel"
        " LEFT JOIN qav.irszam i ON i.irszamid = ct.id_irszam"
        " LEFT JOIN qav.megye m ON m.megyeid = i.id_megye"
        " LEFT JOIN qav.regio r ON r.regioid = m.id_regio"
        " LEFT JOIN qav.cim ca ON ca.cimid = t.id_cim_tar AND t.id_cim_tar > 0");
    def.where = QStringLiteral("h.id_ceg = ? AND h.kod_hsztip = ? AND h.kod_heltip = ?");
    // Ties of the Part's order go by route and stop, so that every run lists alike.
    def.order_by = QStringLiteral("i.irszam, i.varos, a.hely_azon, e.id, t.id");
    def.id_column = QStringLiteral("e.id");
    return true;
}

}  // namespace qaltin::postal
