#pragma once
// Which fields the registry window's pages offer: a pure function of the network's service
// code, its sub-service and the current cell antenna's gain reference. Nothing is stored;
// hiding a field clears nothing.

#include <QHash>
#include <QString>

namespace qaltin::station::registry {

struct service_groups {
    bool vis_bc = false;     // broadcasting "1"
    bool vis_mikro = false;  // fixed and satellite "2", "9"
    bool vis_lm = false;     // land mobile "3"
    bool vis_gsm = false;    // GSM "4"
    bool vis_mari = false;   // maritime "5"
    bool vis_air = false;    // aeronautical "8"
    bool tv = false;         // broadcasting with a sub-service 860..869
    QString code;            // the trimmed service code
};
// Groups by the exact trimmed code, as the save chain takes them.
service_groups groups_of(const QString& szolgalat, const QString& alszolgalat);

// Control name → shown, for the controls that depend on the service (each goes with its
// label of the same stem).
QHash<QString, bool> network_page_controls(const service_groups& g);
QHash<QString, bool> station_page_controls(const service_groups& g);
QHash<QString, bool> cell_page_controls(const service_groups& g);

struct vehicle_page_state {
    bool enabled = false;
    bool owner = false;     // cont_tulaj
    bool ship = false;      // cont_ship
    bool aircraft = false;  // cont_aero
};
vehicle_page_state vehicle_page(const service_groups& g);

// "Érv.idő kezdete:" for broadcasting, "Kérelem dátuma:" otherwise.
QString kerelemdate_caption(const service_groups& g);
// "ERP:" for a dipole-relative gain, "EIRP:" otherwise.
QString erp_caption(bool rel_dbd);

}  // namespace qaltin::station::registry

namespace qaltin::station::registry {

// The yearly period boxes (month and day as "MMDD"): empty is accepted; otherwise the
// refusal's text ("Helytelen hónap érték! Kérlek javítsd!", "Helytelen nap érték! Kérlek
// javítsd!"), or an empty text when accepted. The day is not compared with the month.
QString check_period(const QString& mmdd);
// The fee multipliers take 0 to 100.
bool fee_multiplier_valid(double value);

}  // namespace qaltin::station::registry

#include <QVariantMap>

namespace qaltin::station::registry {

// The "Relációs info ..." box: the network's internal ids as the sheet holds them.
QString relation_info(const QVariantMap& ohalozat);

}  // namespace qaltin::station::registry
