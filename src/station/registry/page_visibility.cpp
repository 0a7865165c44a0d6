/*
 * Turns a service code into group flags and the flags into what the registry pages show, and
 * checks a few values typed there. groups_of comes first: the page functions take its result and
 * look at no other input, so a service change means calling it again and applying the new maps.
 * The captions, the period and multiplier checks and the id text stand apart and keep no state.
 */
#include "station/registry/page_visibility.h"

namespace qaltin::station::registry {

// Only exact codes count: "01" or an empty code sets no group flag. Code "1" with sub-service
// "865" sets vis_bc and tv, while "3" with "865" sets vis_lm alone.
service_groups groups_of(const QString& szolgalat, const QString& alszolgalat)
{
    service_groups g;
    g.code = szolgalat.trimmed();
    g.vis_bc = g.code == u"1";
    g.vis_mikro = g.code == u"2" || g.code == u"9";
    g.vis_lm = g.code == u"3";
    g.vis_gsm = g.code == u"4";
    g.vis_mari = g.code == u"5";
    g.vis_air = g.code == u"8";
    bool ok = false;
    const double sub = alszolgalat.trimmed().toDouble(&ok);
    g.tv = g.vis_bc && ok && sub >= 860 && sub <= 869;
    return g;
}

QHash<QString, bool> network_page_controls(const service_groups& g)
{
    QHash<QString, bool> c;
    for (const char* name : {"mozgkorzet", "mozgter", "hivomutip", "hivojel", "csatszam", "vezcsat", "szinkron"})
        c.insert(QString::fromLatin1(name), g.vis_lm);
    c.insert(QStringLiteral("felh_tip"), !g.vis_bc);
    c.insert(QStringLiteral("cont_mari"), g.vis_mari);
    c.insert(QStringLiteral("bc_netsfnid"), g.vis_bc);
    c.insert(QStringLiteral("dvbt_networkid"), g.vis_bc);
    return c;
}

// Controls tied to !vis_bc also show for a code that belongs to no group; those tied to a named
// group then stay hidden.
QHash<QString, bool> station_page_controls(const service_groups& g)
{
    QHash<QString, bool> c;
    c.insert(QStringLiteral("cont_tv"), g.tv);
    for (const char* name : {"bergyariszam", "tv_sys", "allkoordnev"})
        c.insert(QString::fromLatin1(name), g.vis_bc);
    c.insert(QStringLiteral("grd_sitekapcsolat"), g.vis_mikro || g.vis_lm);
    c.insert(QStringLiteral("cont_lm"), !g.vis_bc);
    c.insert(QStringLiteral("rxsavszkhz"), !g.vis_bc);
    for (const char* name : {"ci_hosszu", "ci_rovid", "atvsebesseg", "bithibaarany"})
        c.insert(QString::fromLatin1(name), g.vis_mikro);
    for (const char* name : {"jelzaj", "reclev_atlag", "reclev_min"})
        c.insert(QString::fromLatin1(name), g.vis_mikro || g.vis_lm);
    c.insert(QStringLiteral("cont_diversity"), g.vis_mikro);
    c.insert(QStringLiteral("cont_aeromari"), g.vis_mari || g.vis_air);
    c.insert(QStringLiteral("mozgaskor"), g.vis_lm || g.vis_gsm);
    c.insert(QStringLiteral("szolgsug"), g.vis_mikro || g.vis_lm || g.vis_gsm);
    c.insert(QStringLiteral("hivonev"), g.vis_lm || g.vis_mari || g.vis_air);
    for (const char* name : {"szolgjelleg", "felhkateg", "alldijkat"})
        c.insert(QString::fromLatin1(name), !g.vis_bc);
    return c;
}

QHash<QString, bool> cell_page_controls(const service_groups& g)
{
    QHash<QString, bool> c;
    // vis_mikro joins "2" and "9", so the satellite name has to test the code itself.
    c.insert(QStringLiteral("sat_name"), g.code == u"9");
    c.insert(QStringLiteral("erpatlag"), g.code != u"2" && g.code != u"9");
    for (const char* name : {"txsszcsill", "rxsszcsill", "rxdszcsill", "rxcsill"})
        c.insert(QString::fromLatin1(name), !g.vis_bc);
    // Not the same as !vis_bc: an unknown code hides this grid but shows the four fields above.
    c.insert(QStringLiteral("grd_freki"), g.vis_mikro || g.vis_lm || g.vis_gsm || g.vis_mari || g.vis_air);
    for (const char* name : {"erp_hor", "erp_ver", "pgf_bc", "pgf_megjegyzes"})
        c.insert(QString::fromLatin1(name), g.vis_bc);
    return c;
}

vehicle_page_state vehicle_page(const service_groups& g)
{
    vehicle_page_state v;
    v.enabled = g.vis_mari || g.vis_air;
    v.owner = v.enabled;
    v.ship = g.vis_mari;
    v.aircraft = g.vis_air;
    return v;
}

QString kerelemdate_caption(const service_groups& g)
{
    return g.vis_bc ? QStringLiteral("Érv.idő kezdete:") : QStringLiteral("Kérelem dátuma:");
}

QString erp_caption(bool rel_dbd)
{
    return rel_dbd ? QStringLiteral("ERP:") : QStringLiteral("EIRP:");
}

}  // namespace qaltin::station::registry

namespace qaltin::station::registry {

// Works by position once the dots are gone: "02.30" becomes "0230", month 2 and day 30, and is
// accepted. "03" leaves the day empty, which reads as 0 and is refused. Text that is not a number
// also reads as 0. The month is tested first, so its message wins when both are wrong.
QString check_period(const QString& mmdd)
{
    const QString digits = QString(mmdd).remove(u'.');
    if (digits.trimmed().isEmpty())
        return {};
    const int month = digits.left(2).trimmed().toInt();
    const int day = digits.mid(2, 2).trimmed().toInt();
    if (month < 1 || month > 12)
        return QStringLiteral("Helytelen hónap érték! Kérlek javítsd!");
    if (day < 1 || day > 31)
        return QStringLiteral("Helytelen nap érték! Kérlek javítsd!");
    return {};
}

bool fee_multiplier_valid(double value)
{
    // Both limits are included; a NaN fails the comparisons and is refused.
    return value >= 0 && value <= 100;
}

}  // namespace qaltin::station::registry

#include <QDateTime>

namespace qaltin::station::registry {

// A missing id prints as 0 and a missing or invalid date as empty text. The leading blanks line up
// the colons in a fixed-width font.
QString relation_info(const QVariantMap& h)
{
    const QString crlf = QStringLiteral("\r\n");
    const QDateTime stamp = h.value(QStringLiteral("rog_date")).toDateTime();
    return QStringLiteral("A hálózat adataihoz a következő azonosítók tartoznak:") + crlf
           + QStringLiteral("Hálózat azonosító /halozat.halozatid/: ") + QString::number(h.value(QStringLiteral("halozatid")).toLongLong()) + crlf
           + QStringLiteral("       Tulajdonos /halozat.pid_tulaj/: ") + QString::number(h.value(QStringLiteral("pid_tulaj")).toLongLong()) + crlf
           + QStringLiteral("   Rögzítés dátuma /halozat.rog_date/: ")
           + (stamp.isValid() ? stamp.date().toString(QStringLiteral("yyyy.MM.dd")) : QString()) + crlf
           + QStringLiteral("    Rögzítő személy /halozat.rog_uid/: ") + QString::number(h.value(QStringLiteral("rog_uid")).toLongLong()) + crlf;
}

}  // namespace qaltin::station::registry
