#pragma once
// The station reference registers the main menu opens ("qev_partner", "qev_berendezes",
// modeless, without arguments), and their modal calls for the station registry.

#include <QString>

class QWidget;

namespace qaltin::station {

void register_register_forms();

// "NEWCEG" or "MODCEG" + partner id → the saved partner's id, 0 without a save.
qint64 qev_partner_modal(QWidget* parent, const QString& mode, qint64 partnerid);
// "NEWBER" or "MODBER" + equipment id → the saved equipment's id, 0 without a save.
qint64 qev_berendezes_modal(QWidget* parent, const QString& mode, qint64 berid);

}  // namespace qaltin::station
